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
  popuptest::TSeparatorsForTest separators;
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
      {"", 0, 0, '-', true},     {"12", 2, 0, 'x', false}, {"12", 2, 0, '.', true},
      {"1.5", 3, 0, '.', false}, {"1", 1, 0, 'e', false},  // "1e" does not convert yet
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

namespace {

TEST_F(CalcEdit, PaintedWithItsNumber) {
  TcxCalcEdit* e = NewCalcEdit();
  e->SetValue(1234.5);
  Pump();
  EXPECT_EQ(e->Text(), "1234.5");
  const TRect r = testsupport::ScreenRect(e);
  const TRect inside(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(inside) > 10; });
  EXPECT_GT(shot.DarkCount(inside), 10);
  // Left-aligned text: the right half of the box up to the drop-down button stays the
  // window colour.
  TcxCustomEditViewInfo* vi = e->EditViewInfo();
  ASSERT_EQ(vi->ButtonCount(), 1);
  const int buttonLeft = e->ClientToScreen(TPoint(vi->ButtonViewInfos[0]->Bounds.Left, 0)).X;
  const TRect blank((inside.Left + inside.Right) / 2 + 10, inside.Top, buttonLeft - 1, inside.Bottom);
  EXPECT_EQ(shot.DarkCount(blank), 0);
  EXPECT_EQ(shot.At(blank.Right - 2, blank.Top + 1), ColorToRGB(clWindow));
}

// Before, the popup calculator always drew its buttons with the standard painter.
TEST_F(CalcEdit, PopupCalculatorButtonsFollowThePopupLookAndFeel) {
  TcxCalcEdit* e = NewCalcEdit();
  TcxLookAndFeel* lf = e->GetStyle()->LookAndFeel();
  lf->SetNativeStyle(false);
  const struct {
    TcxLookAndFeelKind kind;
    TcxCustomLookAndFeelPainterClass painter;
  } cases[] = {{lfFlat, TcxFlatLookAndFeelPainter::Class()},
               {lfUltraFlat, TcxUltraFlatLookAndFeelPainter::Class()},
               {lfOffice11, TcxOffice11LookAndFeelPainter::Class()},
               {lfStandard, TcxStandardLookAndFeelPainter::Class()}};
  for (const auto& c : cases) {
    lf->SetKind(c.kind);
    Pump();
    EXPECT_EQ(e->Calculator()->GetLookAndFeelPainterClass(), c.painter) << static_cast<int>(c.kind);
  }
}

}  // namespace

namespace {

// The popup driven by keys: F4 opens it, digits and operators calculate in the editor's
// text, "=" keeps it open unless QuickClose, Enter closes it, and the result is the value.
TEST_F(CalcEdit, PopupUsedByKeysPostsTheResultAfterClosing) {
  TcxCalcEdit* e = NewCalcEdit();
  struct Case {
    bool quickClose;
    const char8_t* typed;
    int closeKey;  // 0: "=" closed it already
    double value;
  } cases[] = {
      {false, u8"2+3*4=", VK_RETURN, 20},
      {true, u8"9-5=", 0, 4},
      {false, u8"5/0=", VK_ESCAPE, 8},  // the error leaves the value it had
  };
  for (const auto& c : cases) {
    e->Properties()->SetQuickClose(c.quickClose);
    e->SetValue(8);
    e->SetFocus();
    Pump();
    Key(VK_F4);
    Pump();
    ASSERT_TRUE(e->HasPopupWindow());
    EXPECT_EQ(e->Calculator()->Parent(), e->PopupWindow());
    Type(c.typed);
    Pump();
    EXPECT_EQ(e->HasPopupWindow(), !c.quickClose) << c.value;
    if (c.closeKey) Key(c.closeKey);
    Pump();
    EXPECT_FALSE(e->HasPopupWindow()) << c.value;
    EXPECT_DOUBLE_EQ(e->Value(), c.value);
  }
  // Alt+Down opens it too; Alt+Up closes it.
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  EXPECT_TRUE(e->HasPopupWindow());
  KeyWith(VK_MENU, VK_UP);
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
}

TEST_F(CalcEdit, AReadOnlyEditorDropsNoCalculator) {
  TcxCalcEdit* e = NewCalcEdit();
  e->Properties()->SetReadOnly(true);
  e->SetFocus();
  Pump();
  Key(VK_F4);
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
}

}  // namespace

namespace {

TEST_F(CalcEdit, TheDisplayFormatHoldsOnlyWhileUnfocused) {
  TcxCalcEdit* e = NewCalcEdit();
  TcxTextEdit* other = new TcxTextEdit(form);
  other->SetParent(form);
  other->SetBounds(20, 80, 100, 21);
  e->Properties()->SetDisplayFormat("0.00");
  e->SetValue(3);
  Pump();
  EXPECT_EQ(e->Text(), "3.00");
  e->SetFocus();
  Pump();
  EXPECT_EQ(e->Text(), "3");
  other->SetFocus();
  Pump();
  EXPECT_EQ(e->Text(), "3.00");
}

}  // namespace
