// The masked editor driven as a user drives it: typing, Backspace and Delete in the
// middle, pasting and the caret, for a fixed-position mask, a telephone number and an
// e-mail address; its settings and how it shows and checks values.
#include "cx/editors/text/cxMaskEdit.h"

#include "cx/data/cxVariants.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// The provider of a field with an edit mask of its own.
class TFieldMaskProvider : public TcxCustomEditDefaultValuesProvider {
  BRI_CLASS(TFieldMaskProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TFieldMaskProvider(TPersistent* AOwner) : TcxCustomEditDefaultValuesProvider(AOwner) {}
  // A fixed text, so an EditMask of 000 on properties that were given no mask can only have come
  // from this provider.
  AnsiString DefaultEditMask() override { return "000"; }
};

// Builds masked editors on a form, feeds them keys, text and the clipboard, and reads them back
// through Shown. FormatSettings is shared state, so it is saved before DateSeparator is pinned to
// the slash the masks use, and put back afterwards. The tests pump after input and before they
// look at the editor.
class CxMaskEdit : public TEditFormTest {
 protected:
  void SetUp() override {
    TEditFormTest::SetUp();
    saved_ = FormatSettings();
    FormatSettings().DateSeparator = '/';
  }
  void TearDown() override {
    FormatSettings() = saved_;
    TEditFormTest::TearDown();
  }
  // The kind goes in before the mask: a later switch from an expression to the standard kind would
  // clear the mask, and SetEditMask checks the text against the kind in force. A different y puts
  // a second editor below the first.
  TcxMaskEdit* Editor(TcxEditMaskKind AKind, const AnsiString& AMask, int y = 10) {
    auto* e = new TcxMaskEdit(form);
    e->SetParent(form);
    e->SetBounds(10, y, 200, 21);
    e->Properties()->SetMaskKind(AKind);
    e->Properties()->SetEditMask(AMask);
    Pump();
    return e;
  }
  void Focus(TcxCustomTextEdit* e) {
    e->SetFocus();
    Pump();
  }
  static void Keys(int vk, int times) {
    for (int i = 0; i < times; ++i) Key(vk);
    Pump();
  }
  // The text with the selection in brackets, or the caret as |.
  static AnsiString Shown(TcxCustomMaskEdit* e) {
    AnsiString text;
    e->GetDisplayText(text);
    const int s = e->SelStart(), l = e->SelLength();
    // A standard mask shows its caret as a selection of one place, which comes out as [_]. The bar
    // appears when nothing is selected, as at the end of the text.
    if (l == 0) return text.substr(0, static_cast<size_t>(s)) + "|" + text.substr(static_cast<size_t>(s));
    return text.substr(0, static_cast<size_t>(s)) + "[" + text.substr(static_cast<size_t>(s), static_cast<size_t>(l)) +
           "]" + text.substr(static_cast<size_t>(s + l));
  }
  // Goes through the real clipboard and Ctrl+V, so whatever the clipboard held before is replaced.
  static void Paste(const AnsiString& AText) {
    Clipboard()->SetAsText(AText);
    KeyWith(VK_CONTROL, 'V');
    Pump();
  }

 private:
  TFormatSettings saved_;
};

TEST_F(CxMaskEdit, TheMaskEditorIsRegisteredAtStartUp) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  const int i = registry->IndexOfClass(TcxMaskEditProperties::StaticClass());
  // An assertion that ends the test, because i is used as an index into the descriptions below and
  // must not be negative there.
  ASSERT_GE(i, 0);
  EXPECT_EQ(registry->Descriptions(i), "MaskEdit|Represents a generic masked edit control.");
}

TEST_F(CxMaskEdit, StandardMaskTypedEditedAndPasted) {
  // The mask has three fields: the pattern, 1 to keep the literals in the value, and _ as the
  // blank.
  TcxMaskEdit* e = Editor(emkStandard, "00/00;1;_");
  // A second editor gives Tab somewhere to go; the edit value is read at the end, after the focus
  // has left the first one.
  Editor(emkStandard, "", 40);
  Focus(e);
  Key(VK_HOME);
  Pump();
  EXPECT_EQ(Shown(e), "[_]_/__");
  Type(u8"123");
  Pump();
  EXPECT_EQ(Shown(e), "12/3[_]") << "the caret skips the separator";
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(Shown(e), "12/[_]_");
  Type(u8"34");
  Pump();
  EXPECT_EQ(Shown(e), "12/34|");
  // Delete in the middle blanks the place; typing there overwrites it.
  Keys(VK_LEFT, 3);
  // The places are at 0, 1, 3 and 4. Three steps from the end go to 4, to 3 and then over the
  // slash to 1.
  EXPECT_EQ(Shown(e), "1[2]/34");
  Key(VK_DELETE);
  Pump();
  EXPECT_EQ(Shown(e), "1[_]/34");
  Type(u8"x9");
  Pump();
  EXPECT_EQ(Shown(e), "19/[3]4") << "a letter is dropped, the digit overwrites";
  Key(VK_HOME);
  Pump();
  // The pasted digits bring no slash of their own; the mask supplies it, so 0807 from the first
  // place becomes 08/07.
  Paste("0807");
  EXPECT_EQ(e->Text(), "08/07");
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(VarToStr(e->EditValue()), "08/07");
}

TEST_F(CxMaskEdit, TelephoneNumberWithForcedLiterals) {
  // The brackets and the dash are escaped literals that this kind fills in itself. Focus alone
  // shows the opening bracket, and ten typed digits make thirteen characters.
  TcxMaskEdit* e = Editor(emkRegExprEx, "\\(\\d\\d\\d\\)\\d\\d\\d-\\d\\d\\d\\d");
  Focus(e);
  EXPECT_EQ(Shown(e), "(|");
  Type(u8"5551234567");
  Pump();
  EXPECT_EQ(Shown(e), "(555)123-4567|");
  // Left over the forced literal, then Backspace takes the digit before it with it; the
  // rest no longer fits and goes.
  Keys(VK_LEFT, 5);
  // Five steps cover six characters: the four last digits one by one, then the dash together with
  // the 3 before it.
  EXPECT_EQ(Shown(e), "(555)12|3-4567");
  Key(VK_DELETE);
  Pump();
  EXPECT_EQ(Shown(e), "(555)12|");
  Type(u8"9");
  Pump();
  EXPECT_EQ(Shown(e), "(555)129-|");
  // The dash was added by the mask after the 9, so one Backspace removes both and the text is back
  // to where it was before the 9.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(Shown(e), "(555)12|");
  // The leading literal cannot be deleted.
  const int beeps = GetMessageBeepCount();
  Key(VK_HOME);
  Key(VK_DELETE);
  Pump();
  EXPECT_EQ(e->Text(), "(555)12");
  e->Properties()->SetBeepOnError(true);
  Key(VK_DELETE);
  Pump();
  // The first Delete at the start was made with BeepOnError off and adds nothing to the count, so
  // just the second one is heard.
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  Key(VK_END);
  Pump();
  // Pasted text goes through the mask as it stands: the digits after a missing literal
  // are dropped.
  Paste("3000");
  EXPECT_EQ(e->Text(), "(555)123-");
  // With the dash now in the text the three zeros fit. One digit is still wanting, so the text
  // stays invalid until the last 0 is typed.
  Paste("000");
  EXPECT_EQ(e->Text(), "(555)123-000");
  EXPECT_FALSE(e->Mode()->IsTextValid(e->Text()));
  Type(u8"0");
  Pump();
  EXPECT_TRUE(e->Mode()->IsTextValid(e->Text()));
}

TEST_F(CxMaskEdit, EmailAddressRefusesWhatCannotFit) {
  TcxMaskEdit* e = Editor(emkRegExpr, "\\w+(\\.\\w+)*@\\w+(\\.\\w+)+");
  Editor(emkStandard, "", 40);
  e->Properties()->SetBeepOnError(true);
  Focus(e);
  const int beeps = GetMessageBeepCount();
  // Two characters are refused, the second @ and the second dot, each with its own beep. The rest
  // goes in as typed.
  Type(u8"ann@@mail..com");
  Pump();
  EXPECT_EQ(Shown(e), "ann@mail.com|");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 2);
  Keys(VK_LEFT, 9);
  EXPECT_EQ(Shown(e), "ann|@mail.com");
  Type(u8"ie");
  Pump();
  EXPECT_EQ(Shown(e), "annie|@mail.com");
  Key(VK_BACK);
  Key(VK_DELETE);
  Pump();
  // Without the @ the rest still reads as part of the name, since mail.com fits the first word and
  // its dotted repeats. Nothing is cut here, unlike in the telephone number.
  EXPECT_EQ(Shown(e), "anni|mail.com");
  Type(u8"@");
  Pump();
  EXPECT_EQ(Shown(e), "anni@|mail.com");
  Key(VK_END);
  Pump();
  // The last group of the expression repeats, so .cn is taken as one more dotted part after .com.
  Paste(".cn");
  EXPECT_EQ(Shown(e), "anni@mail.com.cn|");
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(VarToStr(e->EditValue()), "anni@mail.com.cn");
}

TEST_F(CxMaskEdit, DoubleByteCharactersStayWhole) {
  // Expected texts are written in UTF-8 and converted to the ANSI text the editor holds, where
  // each of these Chinese characters takes two bytes.
  auto gbk = [](const char8_t* utf8) { return Utf8ToAnsi(reinterpret_cast<const char*>(utf8)); };
  TcxMaskEdit* e = Editor(emkRegExprEx, "'ID:'.+");
  Focus(e);
  Key(VK_END);
  Type(u8"张三");
  Pump();
  EXPECT_EQ(e->Text(), gbk(u8"ID:张三"));
  // One Backspace has to take both bytes of the last character, otherwise the a would follow a
  // stray lead byte.
  Key(VK_BACK);
  Type(u8"a");
  Pump();
  EXPECT_EQ(e->Text(), gbk(u8"ID:张a"));
  TcxMaskEdit* r = Editor(emkRegExpr, "\\w.", 40);
  Focus(r);
  // The expression has room for two characters. The double-byte one fills the dot as a whole, and
  // the y finds no place left.
  Type(u8"x张y");
  Pump();
  EXPECT_EQ(r->Text(), gbk(u8"x张"));
  Key(VK_BACK);
  Type(u8"三");
  Pump();
  EXPECT_EQ(r->Text(), gbk(u8"x三"));
  // A place of a fixed-position mask takes no half of a character.
  TcxMaskEdit* s = Editor(emkStandard, "CCC", 70);
  Focus(s);
  Key(VK_HOME);
  Type(u8"张b");
  Pump();
  // The b lands on the first place, which shows that the refused character used up none.
  EXPECT_EQ(Shown(s), "b[_]_");
}

TEST_F(CxMaskEdit, AnInvalidTextFailsValidation) {
  TcxMaskEdit* e = Editor(emkRegExpr, "\\d\\d\\d");
  Focus(e);
  Type(u8"12");
  Pump();
  AnsiString error;
  bool failed = false;
  Variant value(e->Text());
  // The outcome comes back in error and failed. 12 is a possible beginning of three digits, so
  // typing accepts it, but it is not complete and validation refuses it.
  e->ActiveProperties()->ValidateDisplayValue(value, error, e, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, "The edit value is invalid");
  e->Properties()->SetIgnoreMaskBlank(true);
  // The flag is passed by reference and still holds true from the first call, so it is cleared
  // before the second. With IgnoreMaskBlank on, the same 12 passes.
  failed = false;
  e->ActiveProperties()->ValidateDisplayValue(value, error, e, failed);
  EXPECT_FALSE(failed);
}

TEST_F(CxMaskEdit, CaretKeysOfAMaskedEditor) {
  TcxMaskEdit* e = Editor(emkStandard, "(000)000");
  Focus(e);
  Key(VK_END);
  Pump();
  KeyWith(VK_CONTROL, VK_LEFT);
  Pump();
  EXPECT_EQ(Shown(e), "([_]__)___") << "Ctrl+Left is Home";
  Key(VK_DOWN);
  Key(VK_UP);
  Pump();
  EXPECT_EQ(Shown(e), "([_]__)___");
  // The places of the first group are at 1, 2 and 3. The third step crosses the closing bracket to
  // the place at 5.
  Keys(VK_RIGHT, 3);
  EXPECT_EQ(Shown(e), "(___)[_]__");
}

TEST_F(CxMaskEdit, CutBlanksThePlacesAndShiftDeleteIsBackspace) {
  TcxMaskEdit* e = Editor(emkStandard, "00/00");
  Focus(e);
  Key(VK_HOME);
  Type(u8"1234");
  Pump();
  // Starts at 1 with length 3, which covers 2/3. Cutting copies the slash along with the digits
  // but blanks the digits alone, and the caret rests on the first blanked place.
  e->SetSelection(1, 3);
  Pump();
  KeyWith(VK_CONTROL, 'X');
  Pump();
  EXPECT_EQ(Clipboard()->AsText(), "2/3");
  EXPECT_EQ(Shown(e), "1[_]/_4");
  Key(VK_END);
  // End leaves the caret behind the 4, and the key blanks that 4 because it acts on the place
  // before the caret.
  KeyWith(VK_SHIFT, VK_DELETE);
  Pump();
  EXPECT_EQ(Shown(e), "1_/_[_]");
}

TEST_F(CxMaskEdit, UnfocusedStandardMaskShowsTheEditValue) {
  TcxMaskEdit* e = Editor(emkStandard, "00/00;1;_");
  Editor(emkStandard, "", 40);
  e->SetEditValueProp(Variant(AnsiString("1")));
  Pump();
  EXPECT_EQ(e->Text(), "1 /  ") << "blanks as spaces";
  Focus(e);
  AnsiString shown;
  e->GetDisplayText(shown);
  EXPECT_EQ(shown, "1_/__");
  e->Properties()->SetAlwaysShowBlanksAndLiterals(true);
  Variant display;
  // With the setting on, the display value built from 1 already has the underscores that otherwise
  // came with the focus.
  e->ActiveProperties()->PrepareDisplayValue(Variant(AnsiString("1")), display, false);
  EXPECT_EQ(VarToStr(display), "1_/__");
}

TEST_F(CxMaskEdit, MaskSettings) {
  TOwned<TcxMaskEditProperties> p(new TcxMaskEditProperties(nullptr));
  EXPECT_TRUE(p->ValidateOnEnter());
  // Upper case forces case-insensitive matching.
  p->SetCharCase(ecUpperCase);
  EXPECT_TRUE(p->CaseInsensitive());
  // Turning the setting off does not show while the letter case is upper: the getter goes on
  // answering true.
  p->SetCaseInsensitive(false);
  EXPECT_TRUE(p->CaseInsensitive());
  // A masked editor keeps no maximum length.
  p->SetEditMask("000");
  p->SetMaxLength(5);
  EXPECT_EQ(p->MaxLength(), 0);
  EXPECT_FALSE(p->UseLookupData()) << "a masked editor never completes from lookup items";
  // A bad mask raises before it is stored.
  p->SetMaskKind(emkRegExpr);
  p->SetEditMask("\\d+");
  EXPECT_THROW(p->SetEditMask("(\\d"), EcxMaskEditError);
  EXPECT_EQ(p->EditMask(), "\\d+");
  p->SetEditMask("  ");
  EXPECT_FALSE(p->IsMasked()) << "blanks are no mask";
  // Assigned settings carry the mask with them.
  TOwned<TcxMaskEditProperties> q(new TcxMaskEditProperties(nullptr));
  p->SetEditMask("\\d\\d");
  q->Assign(p.get());
  EXPECT_EQ(q->MaskKind(), emkRegExpr);
  EXPECT_EQ(q->EditMask(), "\\d\\d");
  // Display without an editor follows the kind and the mask in effect.
  auto display = [&](const char* AValue) {
    Variant v;
    q->PrepareDisplayValue(Variant(AnsiString(AValue)), v, false);
    return VarToStr(v);
  };
  // The x is dropped, 1 and 2 fill the two places and the 3 has nowhere to go.
  EXPECT_EQ(display("1x23"), "12");
  q->SetMaskKind(emkRegExprEx);
  q->SetEditMask("\\d\\d-\\d\\d");
  EXPECT_EQ(display("12"), "12-");
  q->SetMaskKind(emkStandard);
  q->SetEditMask("00-00;0");
  // The 0 after the semicolon leaves literals out of the value, and the full value is shown
  // without its dash too. Once blanks and literals are always shown, 12 gets the dash and two
  // blanks.
  EXPECT_EQ(display("1234"), "1234");
  q->SetAlwaysShowBlanksAndLiterals(true);
  EXPECT_EQ(display("12"), "12-__");
}

TEST_F(CxMaskEdit, ABlankStandardMaskTakesTheFieldsMask) {
  TOwned<TcxMaskEditProperties> p(new TcxMaskEditProperties(nullptr));
  TOwned<TFieldMaskProvider> field(new TFieldMaskProvider(nullptr));
  p->SetDefaultValuesProvider(field.get());
  EXPECT_EQ(p->EditMask(), "000");
  EXPECT_TRUE(p->IsMasked());
  p->SetMaskKind(emkRegExpr);
  EXPECT_FALSE(p->IsMasked()) << "a regular expression has no field mask";
  // The provider was declared after the properties and is destroyed before them, so it is detached
  // while both still exist.
  p->SetDefaultValuesProvider(nullptr);
}

TEST_F(CxMaskEdit, ABlankMaskIsAPlainTextEditor) {
  TcxMaskEdit* e = Editor(emkStandard, "  \t ");
  Focus(e);
  Type(u8"a1 b");
  Keys(VK_LEFT, 2);
  // From behind the b two steps lead to the gap after the 1. Backspace removes that 1 and closes
  // the text up, where a standard mask would have left a blank.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(Shown(e), "a| b");
}

TEST_F(CxMaskEdit, ChangingTheKindKeepsOrClearsTheMask) {
  TcxMaskEdit* e = Editor(emkRegExpr, "\\d+");
  // Both expression kinds read the same syntax, so the mask survives this change.
  e->Properties()->SetMaskKind(emkRegExprEx);
  Pump();
  EXPECT_EQ(e->Properties()->EditMask(), "\\d+");
  EXPECT_EQ(e->Mode()->GetKind(), emkRegExprEx);
  e->Properties()->SetMaskKind(emkStandard);
  Pump();
  EXPECT_EQ(e->Properties()->EditMask(), "") << "the standard syntax differs";
  EXPECT_EQ(e->Mode()->GetKind(), emkStandard);
  // A kind and a mask assigned together both stay.
  e->Properties()->BeginPersistentUpdate();
  e->Properties()->SetMaskKind(emkRegExpr);
  e->Properties()->SetEditMask("\\d\\d");
  e->Properties()->EndPersistentUpdate();
  Pump();
  EXPECT_EQ(e->Properties()->EditMask(), "\\d\\d");
  EXPECT_EQ(e->Mode()->GetKind(), emkRegExpr);
  // A standard mask taken along into a regular expression that it is not: no mask, and
  // nothing raised while the editor updates.
  e->Properties()->BeginPersistentUpdate();
  e->Properties()->SetMaskKind(emkStandard);
  e->Properties()->SetEditMask("(00");
  e->Properties()->SetMaskKind(emkRegExpr);
  // The text (00 is usable as a standard mask but is an unclosed group as an expression. Outside
  // an update SetEditMask raises on such a text; here the end of the update leaves the properties
  // unmasked instead.
  EXPECT_NO_THROW(e->Properties()->EndPersistentUpdate());
  Pump();
  EXPECT_FALSE(e->Properties()->IsMasked());
}

}  // namespace
