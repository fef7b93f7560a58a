/*
 * Asks for the three numbers of the file key. The edit boxes take digits and pass the focus on
 * once four are typed; Button1Click then parses all three with KeyWord and fills the shared
 * FileKey only if each one passes.
 */
#include "app/U_pass.h"

#include "app/main.h"
#include "platform/core/sysutils.h"

const char* const SKeyGroupInvalid = "密码第%d组须为1至4位数字!";

namespace {

// One to four decimal digits, leading zeros allowed.
bool KeyWord(const AnsiString& Text, Word& Value) {
  // Four digits at most keep the value within 9999, which fits a Word. "0420" runs through 0, 4,
  // 42 to 420; on failure Value is left untouched.
  if (Text.empty() || Text.size() > 4) return false;
  int v = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  Value = static_cast<Word>(v);
  return true;
}

}  // namespace

void Tfrm_pass::Publish(TPublisher<Tfrm_pass>& p) {
  using C = Tfrm_pass;
  p.Field("Edit1", &C::Edit1);
  p.Field("Edit2", &C::Edit2);
  p.Field("Edit3", &C::Edit3);
  p.Field("Label3", &C::Label3);
  p.Field("Label4", &C::Label4);
  p.Field("Button1", &C::Button1);
  p.Field("Button2", &C::Button2);
  p.Method("FormShow", &C::FormShow);
  p.Method("Edit1KeyPress", &C::Edit1KeyPress);
  p.Method("Edit1Change", &C::Edit1Change);
  p.Method("Edit2Change", &C::Edit2Change);
  p.Method("Button1Click", &C::Button1Click);
}

void Tfrm_pass::FormShow(TObject*) { Edit1->SetFocus(); }

void Tfrm_pass::Edit1KeyPress(TObject*, char& Key) {
  // A Key of 0 swallows the keystroke; backspace has to pass, or typed digits could not be erased.
  if ((Key < '0' || Key > '9') && Key != '\b') Key = 0;
}

void Tfrm_pass::Edit1Change(TObject*) {
  if (Edit1->Text().size() == 4) Edit2->SetFocus();
}

void Tfrm_pass::Edit2Change(TObject*) {
  if (Edit2->Text().size() == 4) Edit3->SetFocus();
}

void Tfrm_pass::Button1Click(TObject*) {
  // Checked before anything is stored: a half-typed key never reaches FileKey.
  TEdit* boxes[] = {Edit1, Edit2, Edit3};
  Word words[3] = {};
  for (int i = 0; i < 3; ++i)
    if (!KeyWord(boxes[i]->Text(), words[i])) {
      // Keeps the dialog open, with the focus put on the first box that failed.
      SetModalResult(mrNone);
      ShowMessage(Format(SKeyGroupInvalid, {i + 1}));
      if (boxes[i]->CanFocus()) boxes[i]->SetFocus();
      return;
    }
  FileKey.M = words[0];
  FileKey.A = words[1];
  FileKey.K = words[2];
}
