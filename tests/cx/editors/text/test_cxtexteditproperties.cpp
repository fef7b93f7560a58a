// The text editor's settings: assigned values and their defaults, the value range and
// its error, number formats with thousand separators, the password echo and letter
// case, lookup-item validity, copying, streaming and the registration at start-up.
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"
#include "tests/cx/editors/text/editunits.h"

#include <gtest/gtest.h>

namespace {

// Properties that use a value range or lookup data, as descendants do.
class TRangeProperties : public TcxCustomTextEditProperties {
  BRI_CLASS(TRangeProperties, TcxCustomTextEditProperties)
 public:
  explicit TRangeProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {}
  // The overrides below read these at every call, so a test can change one on a living object and
  // see the effect in its next call.
  bool Range = true, Separators = false, Lookup = false;
  TcxTextEditingMode Mode = temEdit;
  bool UsesValueRange() override { return Range; }
  bool UsesThousandSeparator(bool) override { return Separators; }
  // Any class at all marks the properties as having lookup data, so TObject is enough. Null means
  // that there is none.
  TClass GetLookupDataClass() override { return Lookup ? TObject::StaticClass() : nullptr; }
  TcxTextEditingMode GetViewStyle() override { return Mode; }
};

class CxTextEditProperties : public TEditUnitsTest {
 protected:
  // The number tests compare literal texts with ',' and '.', so both separators are fixed here.
  // The saved settings go back before the base class tears down.
  void SetUp() override {
    TEditUnitsTest::SetUp();
    saved = FormatSettings();
    FormatSettings().ThousandSeparator = ',';
    FormatSettings().DecimalSeparator = '.';
  }
  void TearDown() override {
    FormatSettings() = saved;
    TEditUnitsTest::TearDown();
  }
  TFormatSettings saved;
};

// Separators already in the text are removed before grouping, so "1,2345" becomes "12,345". A sign
// is no digit: "-123" gets no separator. Spaces around the number, the fraction and the exponent
// stay as they are.
TEST_F(CxTextEditProperties, ThousandSeparatorsGoBeforeEveryThirdDigitOfTheIntegerPart) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1234567.5", "1,234,567.5"}, {"-1234E5", "-1,234E5"}, {"-123", "-123"},    {"123456", "123,456"},
      {"  1234 ", "  1,234 "},      {"1,2345", "12,345"},    {"+1234", "+1,234"}, {"", ""},
      {"0.12345", "0.12345"},       {"1234e-3", "1,234e-3"},
  };
  for (const Case& c : cases) {
    AnsiString text = c.text;
    InsertThousandSeparators(text);
    EXPECT_EQ(text, c.expected) << c.text;
  }
  AnsiString number = "-1,234,567.5E3";
  // The exponent is returned and also cut from the variable, which is why the number no longer has
  // it two lines further on.
  EXPECT_EQ(ExtractExponentPart(number), "E3");
  RemoveThousandSeparators(number);
  EXPECT_EQ(number, "-1234567.5");
  EXPECT_TRUE(IsNumberText("1,234.5"));
  EXPECT_FALSE(IsNumberText("1,2a"));
  // The separators are read at each call, so the change takes effect at once. The comma is now the
  // decimal mark and the digits after it stay ungrouped.
  FormatSettings().ThousandSeparator = ' ';
  FormatSettings().DecimalSeparator = ',';
  AnsiString european = "1234567,25";
  InsertThousandSeparators(european);
  EXPECT_EQ(european, "1 234 567,25");
}

TEST_F(CxTextEditProperties, AssignedValuesFallBackToTheProviderOrTheDefaults) {
  TOwned<TcxTextEditProperties> p(new TcxTextEditProperties(nullptr));
  TOwned<TcxCustomEditDefaultValuesProvider> provider(new TcxCustomEditDefaultValuesProvider(nullptr));
  EXPECT_EQ(p->MaxLength(), 0);
  // The value ends up equal to the default, yet it still counts as assigned, because the flag
  // records that it was set and not what it is.
  p->SetMaxLength(-5);
  EXPECT_EQ(p->MaxLength(), 0) << "negative lengths are stored as 0";
  EXPECT_TRUE(p->AssignedValues()->MaxLength());
  p->SetMaxLength(12);
  p->AssignedValues()->SetMaxLength(false);
  EXPECT_EQ(p->MaxLength(), 0) << "no longer assigned: the default";

  // MaxValue never goes below an assigned MinValue, and the reverse.
  p->SetMinValue(10);
  // The assigned minimum of 10 lifts the 5 to 10. Below, the maximum of 20 holds the 30 down to 20
  // in the same way. It is the value being set that gives way, never the other bound.
  p->SetMaxValue(5);
  EXPECT_EQ(p->MaxValue(), 10);
  p->SetMaxValue(20);
  p->SetMinValue(30);
  EXPECT_EQ(p->MinValue(), 20);

  // An empty display format set explicitly counts as set.
  int changes = 0;
  // The handler is attached only now, so the changes made above are not counted.
  p->OnPropertiesChanged = [&](TObject*) { ++changes; };
  p->SetDisplayFormat("");
  EXPECT_TRUE(p->AssignedValues()->DisplayFormat());
  EXPECT_EQ(changes, 1) << "one change for the value and its flag";
  // The text and its flag are both as they were, so nothing is reported a second time.
  p->SetDisplayFormat("");
  EXPECT_EQ(changes, 1);
}

TEST_F(CxTextEditProperties, AFlagIsStoredOnlyWhereTheValueItselfIsNot) {
  TOwned<TcxTextEditProperties> p(new TcxTextEditProperties(nullptr));
  // Asks the published property of that name whether it would be written for the present values.
  // An unknown name answers false too, so a false answer means something only because the same
  // name also answers true in this test.
  auto stored = [&](const char* name) {
    for (const TPropInfo& info : TcxTextEditPropertiesValues::StaticClass()->OwnProps())
      if (info.Name == name) return info.Stored(p->AssignedValues());
    return false;
  };
  EXPECT_FALSE(stored("DisplayFormat"));
  p->SetDisplayFormat("");
  EXPECT_TRUE(stored("DisplayFormat")) << "an empty format lives in its flag";
  p->SetDisplayFormat("0.00");
  EXPECT_FALSE(stored("DisplayFormat")) << "a format stores itself";
  // Zero looks the same as a maximum never set, so only the flag can keep it through streaming.
  // With 5 the value itself is written and brings the flag back.
  p->SetMaxValue(0);
  EXPECT_TRUE(stored("MaxValue"));
  p->SetMaxValue(5);
  EXPECT_FALSE(stored("MaxValue"));
}

TEST_F(CxTextEditProperties, ARangeBelowOrAtItsMinimumIsNoRange) {
  TOwned<TRangeProperties> p(new TRangeProperties(nullptr));
  Variant result;
  // Equal bounds of 5 switch the check off, so 100 passes and comes back unchanged. A maximum of
  // 10 makes a true range, and the same 100 is then refused with 10 as the nearest allowed value,
  // and -1 with 5.
  p->SetMinValue(5);
  p->SetMaxValue(5);
  EXPECT_TRUE(p->IsValueInBounds(Variant(100), result));
  EXPECT_EQ(result.AsInteger(), 100);
  Variant text = AnsiString("100");
  AnsiString error;
  bool failed = false;
  p->ValidateDisplayValue(text, error, nullptr, failed);
  EXPECT_FALSE(failed);

  p->SetMaxValue(10);
  EXPECT_FALSE(p->IsValueInBounds(Variant(100), result));
  EXPECT_EQ(result.AsDouble(), 10);
  EXPECT_FALSE(p->IsValueInBounds(Variant(-1), result));
  EXPECT_EQ(result.AsDouble(), 5);
  EXPECT_TRUE(p->IsValueInBounds(Variant(AnsiString("abc")), result)) << "only numbers are clamped";
  p->ValidateDisplayValue(text, error, nullptr, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, "Value out of bounds");
  // The flag and the error text are passed by reference, so both are cleared to keep the earlier
  // failure from being taken for a new one.
  failed = false;
  error.clear();
  Variant inside = AnsiString("7");
  p->ValidateDisplayValue(inside, error, nullptr, failed);
  EXPECT_FALSE(failed);
}

// The last argument tells whether the text is for editing. The display format then applies only if
// it is explicitly allowed; otherwise the edit format does, and without either the plain number is
// shown.
TEST_F(CxTextEditProperties, NumbersAreFormattedForDisplayAndEditing) {
  TOwned<TRangeProperties> p(new TRangeProperties(nullptr));
  Variant shown;
  p->PrepareDisplayValue(Variant(), shown, false);
  EXPECT_EQ(VarToStr(shown), "");
  p->PrepareDisplayValue(Variant(1234.5), shown, false);
  EXPECT_EQ(VarToStr(shown), "1234.5");
  p->SetDisplayFormat("0.00");
  p->PrepareDisplayValue(Variant(1234.5), shown, false);
  EXPECT_EQ(VarToStr(shown), "1234.50");
  p->PrepareDisplayValue(Variant(1234.5), shown, true);
  EXPECT_EQ(VarToStr(shown), "1234.5") << "the display format is not for editing";
  p->SetUseDisplayFormatWhenEditing(true);
  p->PrepareDisplayValue(Variant(1234.5), shown, true);
  EXPECT_EQ(VarToStr(shown), "1234.50");
  p->SetUseDisplayFormatWhenEditing(false);
  p->SetEditFormat("#,##0.0");
  p->PrepareDisplayValue(Variant(1234.5), shown, true);
  EXPECT_EQ(VarToStr(shown), "1,234.5");
  // Withdrawing the flag puts the edit format out of use. The separators in the next result
  // therefore come from the grouping of a plain number and not from "#,##0.0".
  p->AssignedValues()->SetEditFormat(false);
  p->Separators = true;
  p->PrepareDisplayValue(Variant(AnsiString("1234567")), shown, true);
  EXPECT_EQ(VarToStr(shown), "1,234,567");
  try {
    p->PrepareDisplayValue(VarFromDateTime(36526), shown, true);
    // Reached only when the call returns normally. With a value range in use, a date must raise an
    // error and not be shown as a number.
    FAIL() << "no error";
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message(), "Could not convert to numeric value");
  }
  p->Range = false;
  p->PrepareDisplayValue(VarFromDateTime(36526), shown, true);
  EXPECT_FALSE(VarToStr(shown).empty()) << "without a range any value shows as text";
}

TEST_F(CxTextEditProperties, PasswordsShowOneCharacterPerCharacterWhateverTheCase) {
  TOwned<TcxTextEditProperties> p(new TcxTextEditProperties(nullptr));
  p->SetCharCase(ecUpperCase);
  AnsiString text;
  p->GetDisplayText(Variant(AnsiString("Hello")), text);
  EXPECT_EQ(text, "HELLO");
  // The letter case is still upper, but the echo replaces each character, so nothing of the case
  // remains visible. It takes effect again once the echo is back to normal.
  p->SetEchoMode(eemPassword);
  p->GetDisplayText(Variant(AnsiString("Hello")), text);
  EXPECT_EQ(text, "*****");
  p->SetPasswordChar('#');
  p->GetDisplayText(Variant(AnsiString("密码ab")), text);
  EXPECT_EQ(text, "####") << "a double-byte character is one character";
  p->SetEchoMode(eemNormal);
  p->SetCharCase(ecLowerCase);
  p->GetDisplayText(Variant(AnsiString("AbC")), text);
  EXPECT_EQ(text, "abc");
}

TEST_F(CxTextEditProperties, OnlyItemTextsAreValidWhereTheListDecides) {
  TOwned<TRangeProperties> p(new TRangeProperties(nullptr));
  p->Range = false;
  p->Lookup = true;
  p->LookupItems()->Add("Apple");
  p->LookupItems()->Add("北京");
  struct Case {
    // The list decides in the two list modes only. There the comparison ignores case and an empty
    // text passes, so a field can be cleared. In the other two modes any text is valid.
    TcxTextEditingMode mode;
    const char* text;
    bool valid;
  } cases[] = {
      {temEdit, "Pear", true},      {temEditList, "Pear", false}, {temEditList, "apple", true},
      {temFixedList, "北京", true}, {temFixedList, "", true},     {temNoEdit, "Pear", true},
  };
  for (const Case& c : cases) {
    p->Mode = c.mode;
    // The text is passed in a variable because a valid one may be rewritten, as the upper-case
    // check at the end shows.
    Variant v = AnsiString(c.text);
    EXPECT_EQ(p->IsDisplayTextValid(v, true), c.valid) << c.text << " in mode " << int(c.mode);
  }
  p->Lookup = false;
  p->Mode = temEditList;
  Variant v = AnsiString("Pear");
  EXPECT_TRUE(p->IsDisplayTextValid(v, true)) << "without lookup data nothing is checked";
  p->SetCharCase(ecUpperCase);
  EXPECT_TRUE(p->IsDisplayTextValid(v, true));
  EXPECT_EQ(VarToStr(v), "PEAR") << "the accepted text takes the letter case";
  EXPECT_TRUE(p->IsEditValueValid(Variant(12))) << "a number is no text to check";
}

// A single view style drives three settings: the hidden cursor, the editing mode and the style of
// the buttons. Each change must also undo what the style before it did, so going back to vsNormal
// clears them.
TEST_F(CxTextEditProperties, ViewStyleSetsTheButtonsStyleAndTheCursor) {
  TOwned<TcxTextEditProperties> p(new TcxTextEditProperties(nullptr));
  EXPECT_EQ(p->ViewStyle(), vsNormal);
  EXPECT_EQ(p->GetViewStyle(), temEdit);
  p->SetViewStyle(vsHideCursor);
  EXPECT_TRUE(p->HideCursor());
  EXPECT_EQ(p->GetViewStyle(), temNoEdit);
  EXPECT_FALSE(p->IsRevertable());
  p->SetViewStyle(vsButtonsAutoWidth);
  EXPECT_EQ(p->ButtonsViewStyle(), 2);
  EXPECT_EQ(p->ViewStyle(), vsButtonsAutoWidth);
  p->SetViewStyle(vsNormal);
  EXPECT_FALSE(p->HideCursor());
  EXPECT_EQ(p->ButtonsViewStyle(), 0);
  EXPECT_EQ(p->GetFeatureFlags(), 174);
  p->Buttons()->Add();
  // One button raises the flags from 174 to 190. The difference of 16 is a single bit and the
  // others stay as they are.
  EXPECT_EQ(p->GetFeatureFlags(), 190);
}

TEST_F(CxTextEditProperties, AssignCopiesTheSettingsAndOnlyTheAssignedValues) {
  TOwned<TcxTextEditProperties> a(new TcxTextEditProperties(nullptr));
  TOwned<TcxTextEditProperties> b(new TcxTextEditProperties(nullptr));
  a->SetCharCase(ecUpperCase);
  a->SetEchoMode(eemPassword);
  a->SetPasswordChar('x');
  a->SetMaxLength(7);
  a->SetDisplayFormat("0.0");
  a->LookupItems()->Add("b");
  a->LookupItems()->Add("a");
  // The items were added as b, a. Sorting puts them in order, and the copy must carry both the
  // setting and the sorted list.
  a->SetLookupItemsSorted(true);
  a->ValidChars().set('%');
  // The source has no minimum, so this one has to vanish in the copy. Without it the check below
  // would pass even if Assign left old values alone.
  b->SetMinValue(3);
  int changes = 0;
  b->OnPropertiesChanged = [&](TObject*) { ++changes; };
  b->Assign(a.get());
  EXPECT_EQ(changes, 1) << "one change for the whole copy";
  EXPECT_EQ(b->CharCase(), ecUpperCase);
  EXPECT_EQ(b->EchoMode(), eemPassword);
  EXPECT_EQ(b->PasswordChar(), 'x');
  EXPECT_EQ(b->MaxLength(), 7);
  EXPECT_EQ(b->DisplayFormat(), "0.0");
  EXPECT_FALSE(b->AssignedValues()->MinValue()) << "a value the source did not set is not kept";
  EXPECT_TRUE(b->LookupItemsSorted());
  EXPECT_EQ(b->LookupItems()->CommaText(), "a,b");
  EXPECT_TRUE(b->ValidChars().test('%'));
}

TEST_F(CxTextEditProperties, ARegionalSettingsChangeIsReportedAsAFormatChange) {
  TOwned<TcxTextEditProperties> p(new TcxTextEditProperties(nullptr));
  bool duringFormatChange = false;
  // The state is read inside the handler because it holds only while the change is being reported
  // and is over when SendMessage returns.
  p->OnPropertiesChanged = [&](TObject*) { duringFormatChange = p->FormatChanging(); };
  // SendMessage returns only after the window has handled the message, so the handler has already
  // run at the checks. "intl" is the name Windows sends for a change of the regional settings.
  SendMessage(GetFormatController()->Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  EXPECT_TRUE(duringFormatChange);
  EXPECT_FALSE(p->FormatChanging());
}

// Nothing here registers the class: it must be in the registry before any test runs. The index is
// asserted because a missing class gives a negative one, unfit for the lookup that follows.
TEST_F(CxTextEditProperties, TheTextEditorIsRegisteredAtStartUp) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  const int i = registry->IndexOfClass(TcxTextEditProperties::StaticClass());
  ASSERT_GE(i, 0);
  EXPECT_EQ(registry->Descriptions(i), "TextEdit|Represents a single line text editor");
}

}  // namespace
