// The currency editor: amounts read from texts, the characters it lets a user type, null
// and zero for empty texts, and the texts shown for values.
#include "cx/editors/popup/cxCurrencyEdit.h"

#include "platform/core/sysutils.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

class CurrencyEdit : public ::testing::Test {
 protected:
  popuptest::TSeparatorsForTest separators;
};

TEST_F(CurrencyEdit, TextsAsAmounts) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1,234.5", true, 1234.5}, {"-0.25", true, -0.25}, {"0", true, 0},
      {"1.5E3", true, 1500},     {"-", false, 0},        {"", false, 0},
      {"1e400", false, 0},       {"1e-400", false, 0},   {"abc", false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(TextToCurrencyValue(c.text, v), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

TEST_F(CurrencyEdit, CharactersTyped) {
  TcxCurrencyEditProperties p(nullptr);
  struct Case {
    bool thousands;
    const char* text;
    int selStart, selLength;
    char key;
    bool valid;
  } cases[] = {
      {false, "1.23", 4, 0, '4', false},                                    // a third decimal
      {false, "1.23", 3, 1, '4', true},                                     // replacing one keeps two
      {false, "1.5E", 4, 0, '3', true},                                     // exponent digits do not count
      {false, "", 0, 0, '-', true},                                         // a minus alone while typing
      {false, "12", 2, 0, 'x', false},   {false, "12", 2, 0, ',', true},    // the decimal separator here
      {true, "1", 1, 0, ',', true},      {false, "1.2", 0, 0, '.', false},  // two decimal separators
  };
  for (const auto& c : cases) {
    p.SetUseThousandSeparator(c.thousands);
    const char key = p.TranslateTypedChar(c.key);
    EXPECT_EQ(p.IsCharValid(c.text, c.selStart, c.selLength, key), c.valid) << c.text << " + " << c.key;
  }
  // ',' and '.' both type the decimal separator, unless ',' is the thousand separator in use.
  p.SetUseThousandSeparator(false);
  EXPECT_EQ(p.TranslateTypedChar(','), '.');
  p.SetUseThousandSeparator(true);
  EXPECT_EQ(p.TranslateTypedChar(','), ',');
  EXPECT_EQ(p.TranslateTypedChar('.'), '.');
}

TEST_F(CurrencyEdit, EmptyTextsAreNullOrZero) {
  TcxCurrencyEditProperties p(nullptr);
  p.SetNullString("(none)");
  EXPECT_TRUE(p.TextToEditValue("").IsNull());
  EXPECT_TRUE(p.TextToEditValue("-").IsNull());
  EXPECT_TRUE(p.TextToEditValue("(none)").IsNull());
  EXPECT_DOUBLE_EQ(p.TextToEditValue("2.5").AsDouble(), 2.5);
  Variant shown;
  p.PrepareDisplayValue(Null(), shown, false);
  EXPECT_EQ(shown.AsString(), "(none)");
  p.PrepareDisplayValue(Null(), shown, true);
  EXPECT_EQ(shown.AsString(), "");
  p.SetNullable(false);
  EXPECT_DOUBLE_EQ(p.TextToEditValue("").AsDouble(), 0);
  // Bounds clip only while set.
  EXPECT_DOUBLE_EQ(p.ClipAmount(50), 50);
  p.SetMaxValue(10);
  EXPECT_DOUBLE_EQ(p.ClipAmount(50), 10);
  EXPECT_DOUBLE_EQ(p.ClipAmount(-1), 0);
}

TEST_F(CurrencyEdit, FreeEditFormatStillRefusesTextsThatAreNoAmount) {
  TcxCurrencyEditProperties p(nullptr);
  p.SetEditFormat("0.00");
  EXPECT_TRUE(p.IsCharValid("12", 2, 0, 'x'));  // any character while typing
  // Once such a text silently became null.
  Variant text("12x");
  EXPECT_FALSE(p.IsDisplayTextValid(text, true));
  Variant good("12.50");
  EXPECT_TRUE(p.IsDisplayTextValid(good, true));
  Variant empty("");
  EXPECT_TRUE(p.IsDisplayTextValid(empty, true));
}

class CurrencyEditControl : public popuptest::TEditorsTest {
 protected:
  TcxCurrencyEdit* NewCurrency() {
    auto* e = new TcxCurrencyEdit(form);
    e->SetParent(form);
    e->SetBounds(20, 20, 140, 21);
    Pump();
    return e;
  }
  popuptest::TSeparatorsForTest separators;
};

TEST_F(CurrencyEditControl, TypedAmountsKeepTheirDecimals) {
  TcxCurrencyEdit* e = NewCurrency();
  NewCurrency()->SetTop(60);  // where Tab goes
  e->SetFocus();
  Pump();
  const int beeps = GetMessageBeepCount();
  Type(u8"12,345x");  // the comma types the decimal point; the third decimal and x beep
  Pump();
  EXPECT_EQ(e->Text(), "12.34");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 2);
  Key(VK_TAB);
  Pump();
  EXPECT_DOUBLE_EQ(e->Value(), 12.34);
  // Value is kept within the bounds while they are set.
  e->SetValue(50);
  EXPECT_DOUBLE_EQ(e->Value(), 50);
  e->Properties()->SetMaxValue(10);
  e->SetValue(50);
  EXPECT_DOUBLE_EQ(e->Value(), 10);
}

TEST_F(CurrencyEditControl, EmptyUnfocusedShowsTheNullString) {
  TcxCurrencyEdit* e = NewCurrency();
  e->Properties()->SetNullString("n/a");
  e->SetEditValueProp(Null());
  Pump();
  EXPECT_EQ(e->Text(), "n/a");
  const TRect r = testsupport::ScreenRect(e);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(r) > 0; });
  EXPECT_GT(shot.DarkCount(r), 0);  // the text's ink on the white face
  EXPECT_EQ(shot.At(r.Right - 4, r.Top + 4), ColorToRGB(clWindow));
}

}  // namespace
