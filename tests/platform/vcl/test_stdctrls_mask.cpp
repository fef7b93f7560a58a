// The masked edit: the mask routines, typing over the mask's places, validation on
// leaving, Esc, pasting, and double-byte characters.
#include "stdctrls_fixture.h"

#include "platform/core/sysutils.h"
#include "platform/vcl/mask.h"

namespace stdtest {
namespace {

// The mask routines are called directly here, without a window. Two tables hold the masks: one
// reads the parts of a mask back, the other lays values out by it.
TEST(MaskRoutines, FieldsAndFormatting) {
  struct Case {
    const char* mask;
    bool save;
    char blank;
    int chars;
  };
  const Case fields[] = {
      {"000-0000", true, '_', 8},      {"000-0000;0;_", false, '_', 8}, {"000;1;*", true, '*', 3},
      {"!99/99/00;1;_", true, '_', 8}, {"\\(000\\);0", false, '_', 5},  {">LL<ll", true, '_', 4},
  };
  for (const Case& c : fields) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(MaskGetMaskSave(c.mask), c.save);
    EXPECT_EQ(MaskGetMaskBlank(c.mask), c.blank);
    // Giving the whole mask's length yields the length of the text it makes. Escapes, case
    // directives and the fields after the semicolons add nothing: "\\(000\\);0" counts two
    // brackets and three digits, 5.
    EXPECT_EQ(MaskOffsetToOffset(c.mask, static_cast<int>(strlen(c.mask))), c.chars);
  }
  // Mask positions count from 1, so position 2 is the escaped 0, a plain character here and not a
  // digit's place.
  EXPECT_EQ(MaskGetCharType("\\0", 2), mcLiteral);
  EXPECT_EQ(MaskGetCharType("\\0", 1), mcDirective);
  EXPECT_EQ(MaskGetCharType("000;1;_", 4), mcFieldSeparator);
  EXPECT_EQ(MaskGetCharType("000;1;_", 5), mcField);
  EXPECT_EQ(OffsetToMaskOffset(">LL-0", 2), 4) << "directives take no place in the text";
  // The text of this mask has offsets 0 to 3, so 4 lies past its end and gives -1.
  EXPECT_EQ(OffsetToMaskOffset(">LL-0", 4), -1);

  // The date row below expects "-" where its mask has "/", so the separator is fixed before
  // formatting.
  FormatSettings().DateSeparator = '-';
  struct Fmt {
    const char* mask;
    const char* value;
    const char* text;
  };
  const Fmt formats[] = {
      {"(999)000-0000;1;_", "(01)234-5678", "(01 )234-5678"},  // stretches padded to their literals
      {"000;0;_", "12", "12 "},
      {"!000;0;_", "12", " 12"},  // blanks to the left
      {"LL-00;0;_", "AB12", "AB-12"},
      {"99/99/0000;1;_", "1-2-2024", "1 -2 -2024"},  // "/" is the date separator
      {"cccc;1;_", "张三", "张三"},
  };
  for (const Fmt& c : formats) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.text) << c.mask;
  FormatSettings().DateSeparator = '-';
}

// Make must run first in each test: until then the three control pointers are null. The second
// edit gives Tab and focus changes somewhere to go.
class MaskTest : public StdTest {
 protected:
  TForm* form = nullptr;
  TMaskEdit* edit = nullptr;
  TEdit* other = nullptr;
  std::vector<AnsiString> errors;
  void Make(const char* mask) {
    form = NewForm();
    edit = Add<TMaskEdit>(form, 10, 10, 150, 21);
    other = Add<TEdit>(form, 10, 50, 150, 21);
    edit->SetEditMask(mask);
    // Message boxes are answered with OK and their text kept, so a test can check what the user
    // would have been told.
    SetMessageBoxHandler([this](const AnsiString& text, const AnsiString&, UINT) {
      errors.push_back(text);
      return IDOK;
    });
    ShowActive(form);
    edit->SetFocus();
    Pump();
  }
  int SelStart() { return edit->SelStart(); }
};

TEST_F(MaskTest, TypingFillsThePlacesAndSkipsTheLiterals) {
  Make("000-0000;1;_");
  EXPECT_EQ(edit->EditText(), "___-____");
  EXPECT_EQ(edit->SelLength(), 8) << "entered, all is selected";
  Key(VK_HOME);
  Pump();
  EXPECT_EQ(edit->SelStart(), 0);
  EXPECT_EQ(edit->SelLength(), 1) << "the caret selects the place it will overwrite";
  int beeps = GetMessageBeepCount();
  // The refused "a" leaves the caret where it was, so the 3 still lands in the third place.
  Type(u8"12a3");
  Pump();
  EXPECT_EQ(edit->EditText(), "123-____");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1) << "a letter in a digit's place";
  EXPECT_EQ(SelStart(), 4) << "the caret jumped the literal";
  Type(u8"4567");
  Pump();
  EXPECT_EQ(edit->EditText(), "123-4567");
  EXPECT_EQ(edit->Text(), "123-4567");
  EXPECT_EQ(edit->SelLength(), 0) << "past the last place";
  Type(u8"8");
  Pump();
  EXPECT_EQ(edit->EditText(), "123-4567");
  // Backspace blanks the place before, over the literal.
  Key(VK_BACK);
  Key(VK_BACK);
  Key(VK_BACK);
  Key(VK_BACK);
  Key(VK_BACK);
  Pump();
  // Four presses clear 7, 6, 5 and 4; the fifth passes the dash and clears the 3.
  EXPECT_EQ(edit->EditText(), "12_-____");
  Key(VK_HOME);
  Key(VK_DELETE);
  Pump();
  // Delete blanks the place without pulling the later characters left.
  EXPECT_EQ(edit->EditText(), "_2_-____");
  // Without the literals saved, Text is the digits alone.
  edit->SetEditMask("000-0000;0;_");
  // The blank before the 2 becomes a space, which keeps the digit's position; the blanks after it
  // are dropped.
  EXPECT_EQ(edit->Text(), " 2");
  edit->SetText("5551234");
  EXPECT_EQ(edit->EditText(), "555-1234");
  EXPECT_EQ(edit->Text(), "5551234");
}

TEST_F(MaskTest, CaseDirectivesAndDoubleByteCharacters) {
  Make(">LL<LL;0;_");
  Type(u8"abCD");
  Pump();
  EXPECT_EQ(edit->Text(), "ABcd");
  edit->SetEditMask("cccc;0;_");
  edit->Clear();
  Key(VK_HOME);
  Type(u8"张x");
  Pump();
  // The first character fills two of the four places, one for each byte, so a single blank is
  // left.
  EXPECT_EQ(edit->EditText(), "张x_");
  EXPECT_EQ(edit->Text(), "张x");
  // A trail byte that looks like the blank character is no blank.
  edit->SetEditText("\xB0\x5F__");
  // The second byte, 0x5F, is also the code of "_". A search for blanks byte by byte would cut the
  // character in half.
  EXPECT_EQ(edit->Text(), "\xB0\x5F");
  // No room for a character of two bytes in one place.
  edit->SetEditMask("c0;0;_");
  edit->Clear();
  Key(VK_HOME);
  int beeps = GetMessageBeepCount();
  Type(u8"张");
  Pump();
  // The second place takes only a digit, so the character is refused whole, with one beep, and no
  // half of it stays.
  EXPECT_EQ(edit->EditText(), "__");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
}

TEST_F(MaskTest, LeavingWithARequiredPlaceBlankRaisesAndKeepsTheFocus) {
  Make("00-00;1;_");
  Type(u8"12");
  Pump();
  Key(VK_TAB);
  Pump();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Invalid input value.  Use escape key to abandon changes.");
  EXPECT_EQ(GetFocus(), edit->Handle());
  EXPECT_EQ(SelStart(), 3) << "the caret on the first blank place";
  // Filled, it lets the focus go.
  Type(u8"34");
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(form->ActiveControl(), other);
  EXPECT_EQ(edit->Text(), "12-34");
  // Optional places may stay blank.
  edit->SetEditMask("00-99;1;_");
  edit->SetFocus();
  edit->SetText("12");
  edit->SetModified(true);
  // Called directly, the check raises into the test rather than ending in a message box as it did
  // on Tab.
  EXPECT_NO_THROW(edit->ValidateEdit());
  edit->SetEditMask("00-00;1;_");
  // The same text now fails because the last two places have become required.
  EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
}

TEST_F(MaskTest, EscPutsBackTheTextFromBeforeTheEdit) {
  Make("0000;1;_");
  edit->SetText("1234");
  // Leaving and entering again makes "1234" the text the edit starts from, which Esc has to bring
  // back.
  other->SetFocus();
  edit->SetFocus();
  Pump();
  Key(VK_HOME);
  Type(u8"99");
  Pump();
  EXPECT_EQ(edit->Text(), "9934");
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(edit->Text(), "1234");
  EXPECT_FALSE(edit->Modified());
}

TEST_F(MaskTest, PasteFollowsTheMask) {
  Make("(000)000-0000;1;_");
  auto paste = [&](const char* text) {
    OpenClipboard(nullptr);
    EmptyClipboard();
    size_t n = strlen(text) + 1;
    // The clipboard requires movable memory. Once SetClipboardData succeeds the system owns the
    // block, so it is not freed here.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    KeyWith(VK_CONTROL, 'V');
    Pump();
  };
  paste("5551234567");
  EXPECT_EQ(edit->EditText(), "(555)123-4567");
  EXPECT_TRUE(edit->Modified());
  // Pasted literals are taken as they come; a wrong character leaves a blank.
  edit->Clear();
  Key(VK_HOME);
  paste("(01x)2");
  // Unlike a refused key, a wrong pasted character uses up its place: x leaves the third digit
  // blank, the bracket matches its literal and the 2 goes after it.
  EXPECT_EQ(edit->EditText(), "(01_)2__-____");
}

}  // namespace
}  // namespace stdtest
