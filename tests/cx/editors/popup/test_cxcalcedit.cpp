// The calculator editor: its text as the calculator's display, the value it keeps when
// the calculator closes on an error, the characters it lets a user type, and the texts
// it shows for numbers.
#include "cx/editors/popup/cxCalc.h"

#include "platform/core/sysutils.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

class CalcEdit : public popuptest::TEditorsTest {
 protected:
  void SetUp() override {
    TEditorsTest::SetUp();
    saved = FormatSettings();
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ThousandSeparator = ',';
  }
  void TearDown() override {
    FormatSettings() = saved;
    TEditorsTest::TearDown();
  }
  TcxCalcEdit* NewCalcEdit() {
    auto* e = new TcxCalcEdit(form);
    e->SetParent(form);
    e->SetBounds(20, 20, 140, 21);
    Pump();
    return e;
  }
  static void Press(TcxCalcEdit* e, std::initializer_list<TcxCalcButtonKind> AButtons) {
    for (TcxCalcButtonKind b : AButtons) e->Calculator()->ButtonClick(b);
  }
  TFormatSettings saved;
};

TEST_F(CalcEdit, CalculatesInTheEditorsTextAndKeepsTheValueOnError) {
  TcxCalcEdit* e = NewCalcEdit();
  e->SetValue(12);
  e->SetFocus();
  Pump();
  e->CalculatorOpened();
  e->Calculator()->ResetOperation();
  Press(e, {cbAdd, cbNum3, cbEqual});
  EXPECT_EQ(e->Text(), "15");
  EXPECT_TRUE(e->ModifiedAfterEnter());
  e->CalculatorClosed();
  EXPECT_EQ(e->SelLength(), 2);  // AutoSelect
  // Dividing by zero shows the error; closing then keeps the value the editor had.
  e->SetValue(7);
  Pump();
  e->CalculatorOpened();
  Press(e, {cbDiv, cbNum0, cbEqual});
  EXPECT_EQ(e->Text(), "Error");
  e->CalculatorClosed();
  EXPECT_EQ(e->Text(), "7");  // once the value 0
  EXPECT_EQ(e->Value(), 7);
}

TEST_F(CalcEdit, CharactersTypedAndTextsShown) {
  TcxCalcEditProperties p(nullptr);
  struct Case {
    const char* text;
    int selStart, selLength;
    char key;
    bool valid;
  } cases[] = {
      {"", 0, 0, '-', true}, {"12", 2, 0, 'x', false}, {"12", 2, 0, '.', true}, {"1.5", 3, 0, '.', false},
      {"1", 1, 0, 'e', false},  // "1e" does not convert yet
      {"1e", 2, 0, '3', true},   {"15", 0, 2, '7', true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(p.IsCharValid(c.text, c.selStart, c.selLength, c.key), c.valid) << c.text << " + " << c.key;
  struct Shown {
    bool scientific, thousands;
    double value;
    const char* text;
  } shown[] = {
      {false, false, 1234567.5, "1234567.5"},
      {false, true, 1234567.5, "1,234,567.5"},
      {true, false, 1500, "1.5E+3"},
  };
  for (const auto& s : shown) {
    p.SetScientificFormat(s.scientific);
    p.SetUseThousandSeparator(s.thousands);
    EXPECT_EQ(p.ValueToText(s.value, true), s.text) << s.value;
  }
  EXPECT_EQ(p.ValueToText(Null(), false), "");
  // Texts back to values: empty is null, thousand separators go, other texts are invalid.
  p.SetScientificFormat(false);
  p.SetUseThousandSeparator(true);
  Variant v;
  EXPECT_TRUE(p.TextToValue("  ", v));
  EXPECT_TRUE(v.IsNull());
  EXPECT_TRUE(p.TextToValue("1,234.5", v));
  EXPECT_DOUBLE_EQ(v.AsDouble(), 1234.5);
  EXPECT_FALSE(p.TextToValue("12a", v));
  EXPECT_TRUE(v.IsNull());
  // Precision: 15 at most.
  p.SetPrecision(20);
  EXPECT_EQ(p.Precision(), 15);
}

TEST_F(CalcEdit, RefusedCharactersBeep) {
  TcxCalcEdit* e = NewCalcEdit();
  e->SetFocus();
  Pump();
  e->SelectAll();
  const int beeps = GetMessageBeepCount();
  Type(u8"-2x,5");
  Pump();
  EXPECT_EQ(e->Text(), "-2.5");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
}

}  // namespace
