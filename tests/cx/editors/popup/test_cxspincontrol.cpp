// The spin editor as a user drives it: buttons held repeating on the hand-driven clock,
// spin keys with and without Ctrl, the wheel, typed numbers, and the buttons' layout and
// picture in their arrangements.
#include "cx/editors/popup/cxSpinEdit.h"

#include "platform/core/sysutils.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

class SpinEdit : public popuptest::TEditorsTest {
 protected:
  TcxSpinEdit* NewSpin(int w = 120, int h = 21) {
    auto* e = new TcxSpinEdit(form);
    e->SetParent(form);
    e->SetBounds(20, 20, w, h);
    Pump();
    return e;
  }
  static void Focus(TcxCustomEdit* e) {
    e->SetFocus();
    Pump();
  }
  static TRect ButtonRect(TcxCustomEdit* e, int AKind) {
    for (TcxEditButtonViewInfo* b : e->EditViewInfo()->ButtonViewInfos)
      if (b->ButtonIndex == AKind) return b->Bounds;
    return TRect();
  }
  static TPoint Middle(TcxCustomEdit* e, int AKind) {
    const TRect r = ButtonRect(e, AKind);
    return At(e, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  static double Number(TcxSpinEdit* e) { return e->Value().AsDouble(); }
};

TEST_F(SpinEdit, HeldButtonStepsAtOnceThenAfter400ThenEvery100) {
  TcxSpinEdit* e = NewSpin();
  Focus(e);
  MoveTo(Middle(e, sbkUp));
  Press();
  EXPECT_EQ(Number(e), 1);
  Wait(399);
  EXPECT_EQ(Number(e), 1);
  Wait(1);
  EXPECT_EQ(Number(e), 2);
  Wait(100);
  EXPECT_EQ(Number(e), 3);
  Wait(100);
  EXPECT_EQ(Number(e), 4);
  Release();
  EXPECT_EQ(e->RepeatTimer(), nullptr);
  Wait(500);
  EXPECT_EQ(Number(e), 4);
  EXPECT_EQ(e->Text(), "4");
  // The down button, held and moved off: the steps stop with the pointer away.
  MoveTo(Middle(e, sbkDown));
  Press();
  EXPECT_EQ(Number(e), 3);
  MoveTo(At(e, 5, 5));  // over the text
  Wait(600);
  EXPECT_EQ(Number(e), 3);
  Release();
}

TEST_F(SpinEdit, KeysStepAndMarkTheirButtonPressed) {
  TcxSpinEdit* e = NewSpin();
  e->Properties()->SetMinValue(0);
  e->Properties()->SetMaxValue(20);
  Focus(e);
  InjectKey(VK_UP, true);
  Pump();
  EXPECT_EQ(Number(e), 1);
  EXPECT_EQ(e->PressedByKey(), sbkUp + 1);
  EXPECT_EQ(e->EditViewInfo()->ButtonViewInfos[sbkUp]->State, ebsPressed);
  InjectKey(VK_UP, false);
  Pump();
  EXPECT_EQ(e->PressedByKey(), 0);
  EXPECT_NE(e->EditViewInfo()->ButtonViewInfos[sbkUp]->State, ebsPressed);
  struct Case {
    int vk;
    bool ctrl, useCtrl;
    double after;
  } cases[] = {
      {VK_PRIOR, false, false, 11}, {VK_PRIOR, false, false, 20},  // clamped at the top
      {VK_NEXT, false, false, 10},  {VK_DOWN, false, true, 10},    // Down needs Ctrl now
      {VK_DOWN, true, true, 9},     {VK_PRIOR, false, true, 19},   // PageUp never does
  };
  for (const auto& c : cases) {
    e->Properties()->SetUseCtrlIncrement(c.useCtrl);
    if (c.ctrl) InjectKey(VK_CONTROL, true);
    Key(c.vk);
    if (c.ctrl) InjectKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(Number(e), c.after) << c.vk << " ctrl " << c.ctrl;
  }
}

TEST_F(SpinEdit, WheelAndTypedNumbers) {
  TcxSpinEdit* e = NewSpin();
  Focus(e);
  MoveTo(At(e, 5, 5));
  InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(Number(e), 1);
  InjectMouseWheel(-240);
  Pump();
  EXPECT_LT(Number(e), 1);
  // A comma types the decimal separator; letters other than E beep and are dropped.
  e->Properties()->SetValueType(vtFloat);
  e->SelectAll();
  const int beeps = GetMessageBeepCount();
  Type(u8"12,5x");
  Pump();
  EXPECT_EQ(e->Text(), AnsiString("12") + FormatSettings().DecimalSeparator + "5");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  EXPECT_DOUBLE_EQ(Number(e), 12.5);
  // Whole numbers refuse the decimal separator.
  e->Properties()->SetValueType(vtInt);
  EXPECT_FALSE(e->IsValidChar(FormatSettings().DecimalSeparator));
  EXPECT_TRUE(e->IsValidChar('e'));
  e->Properties()->SetCanEdit(false);
  EXPECT_FALSE(e->IsValidChar('5'));
}

TEST_F(SpinEdit, ButtonsLaidOutByArrangement) {
  TcxSpinEdit* e = NewSpin(160, 23);
  auto* buttons = e->Properties()->SpinButtons();
  // Vertical: up over down in one column at the right end.
  TRect up = ButtonRect(e, sbkUp), down = ButtonRect(e, sbkDown);
  EXPECT_EQ(up.Left, down.Left);
  EXPECT_EQ(up.Right, down.Right);
  EXPECT_EQ(up.Bottom, down.Top);
  EXPECT_LE(up.Height(), down.Height());
  EXPECT_LE(down.Height() - up.Height(), 1);
  // Horizontal at the right: down then up, side by side.
  buttons->SetPosition(sbpHorzRight);
  Pump();
  up = ButtonRect(e, sbkUp);
  down = ButtonRect(e, sbkDown);
  EXPECT_EQ(down.Right, up.Left);
  EXPECT_EQ(up.Width(), down.Width());
  // At both ends: down at the left, marked so, up at the right.
  buttons->SetPosition(sbpHorzLeftRight);
  Pump();
  down = ButtonRect(e, sbkDown);
  up = ButtonRect(e, sbkUp);
  EXPECT_LT(down.Right, e->Width() / 2);
  EXPECT_GT(up.Left, e->Width() / 2);
  EXPECT_TRUE(e->EditViewInfo()->ButtonViewInfos[sbkDown]->LeftAlignment);
  // Fast buttons half as wide again, outside the small ones.
  buttons->SetShowFastButtons(true);
  Pump();
  const TRect fastDown = ButtonRect(e, sbkFastDown), fastUp = ButtonRect(e, sbkFastUp);
  down = ButtonRect(e, sbkDown);
  up = ButtonRect(e, sbkUp);
  EXPECT_EQ(fastDown.Width(), (3 * down.Width() + 1) / 2);
  EXPECT_LT(fastDown.Left, down.Left);
  EXPECT_GT(fastUp.Right, up.Right);
  // The text sits between the buttons.
  const TRect text = e->EditViewInfo()->ClientRect;
  EXPECT_GE(text.Left, down.Right - 1);
  EXPECT_LE(text.Right, up.Left + 1);
}

TEST_F(SpinEdit, HotFlatButtonsShareTheirFrameLine) {
  TcxSpinEdit* e = NewSpin(160, 23);
  static_cast<TcxCustomEditStyle*>(e->GetStyle())->SetButtonStyle(btsHotFlat);
  e->Properties()->SpinButtons()->SetPosition(sbpHorzRight);
  Pump();
  const TRect up = ButtonRect(e, sbkUp), down = ButtonRect(e, sbkDown);
  EXPECT_EQ(down.Right, up.Left + 1);
  // One shadow line between them, then the faces either side.
  const int x = At(e, up.Left, 0).X;
  const int y = At(e, 0, up.Top + 2).Y;  // above the arrows
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(x, y) == ColorToRGB(clBtnShadow); });
  EXPECT_EQ(shot.At(x, y), ColorToRGB(clBtnShadow));
  EXPECT_EQ(shot.At(x - 1, y), ColorToRGB(clBtnFace));
  EXPECT_EQ(shot.At(x + 1, y), ColorToRGB(clBtnFace));
}

TEST_F(SpinEdit, ArrowsDrawnInEachButtonAndEmbossedWhenDisabled) {
  TcxSpinEdit* e = NewSpin(160, 23);
  auto inkIn = [&](const testsupport::TScreenShot& s, int kind, TColor c) {
    const TRect r = ButtonRect(e, kind);
    const TPoint a = At(e, r.Left, r.Top), b = At(e, r.Right, r.Bottom);
    return s.InkBox(TRect(a.X + 2, a.Y + 2, b.X - 2, b.Y - 2),
                    [&](int x, int y) { return s.At(x, y) == ColorToRGB(c); });
  };
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return !IsRectEmpty(inkIn(s, sbkUp, clBtnText)); });
  const TRect upArrow = inkIn(shot, sbkUp, clBtnText);
  const TRect downArrow = inkIn(shot, sbkDown, clBtnText);
  ASSERT_FALSE(IsRectEmpty(upArrow));
  ASSERT_FALSE(IsRectEmpty(downArrow));
  // The up arrow's apex row is its narrowest: one pixel on top.
  int apexInk = 0;
  for (int x = upArrow.Left; x < upArrow.Right; ++x) apexInk += shot.At(x, upArrow.Top) == ColorToRGB(clBtnText);
  EXPECT_EQ(apexInk, 1);
  e->SetEnabled(false);
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return !IsRectEmpty(inkIn(s, sbkUp, clBtnShadow)); });
  const TRect shadow = inkIn(shot, sbkUp, clBtnShadow);
  const TRect light = inkIn(shot, sbkUp, clBtnHighlight);
  ASSERT_FALSE(IsRectEmpty(shadow));
  EXPECT_EQ(light.Right, shadow.Right + 1);  // the highlight copy one pixel right and down
  EXPECT_EQ(light.Bottom, shadow.Bottom + 1);
}

TEST_F(SpinEdit, ThemedColumnHasAGapAndALineInTheBackground) {
  SetThemesEnabled(true);
  TcxSpinEdit* e = NewSpin(160, 23);
  e->GetStyle()->LookAndFeel()->SetNativeStyle(true);
  e->GetStyle()->SetColor(clYellow);
  Pump();
  auto* vi = static_cast<TcxSpinEditViewInfo*>(e->EditViewInfo());
  const TRect up = ButtonRect(e, sbkUp), down = ButtonRect(e, sbkDown);
  ASSERT_NE(vi->ButtonViewInfos[sbkUp]->ThemePartId, 0);
  EXPECT_EQ(down.Top, up.Bottom + 1);  // one pixel between them
  EXPECT_EQ(vi->DelimiterLine[0], TPoint(up.Left, up.Bottom));
  EXPECT_EQ(vi->DelimiterLine[1], TPoint(up.Right - 1, up.Bottom));
  const TPoint line = At(e, (up.Left + up.Right) / 2, up.Bottom);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(line.X, line.Y) == ColorToRGB(clYellow); });
  EXPECT_EQ(shot.At(line.X, line.Y), ColorToRGB(clYellow));
  // At both ends no line at all.
  e->Properties()->SpinButtons()->SetPosition(sbpHorzLeftRight);
  Pump();
  EXPECT_EQ(vi->DelimiterLine[0], vi->DelimiterLine[1]);
}

TEST_F(SpinEdit, ValueUnfocusedWrittenAndClampedAfterEditing) {
  TcxSpinEdit* e = NewSpin();
  e->SetEditValueProp(Variant("abc"));
  EXPECT_EQ(e->Value().AsString(), "abc");  // a string edit value comes back as it is
  e->SetValueProp(Variant("12"));           // not a number: ignored
  EXPECT_EQ(e->EditValue().AsString(), "abc");
  e->Properties()->SetValueType(vtInt);
  e->SetValueProp(Variant(7.6));
  EXPECT_EQ(e->EditValue().VType(), varInt64);
  EXPECT_EQ(e->Value().AsInt64(), 8);
  // A typed value beyond the bounds is brought back once the edit is checked.
  e->Properties()->SetMinValue(0);
  e->Properties()->SetMaxValue(5);
  e->CheckEditedValue();
  EXPECT_EQ(e->Value().AsInt64(), 5);
}

TEST_F(SpinEdit, UltraFlatPressedButtonTakesTheHighlightFrame) {
  TcxSpinEdit* e = NewSpin(160, 23);
  static_cast<TcxCustomEditStyle*>(e->GetStyle())->SetButtonStyle(btsUltraFlat);
  Pump();
  e->SetFocus();
  Pump();
  const TRect up = ButtonRect(e, sbkUp);
  MoveTo(Middle(e, sbkUp));
  Press();
  // The up button of a column: its bottom and its left side in the highlight colour.
  const TPoint left = At(e, up.Left, (up.Top + up.Bottom) / 2);
  const TPoint bottom = At(e, (up.Left + up.Right) / 2, up.Bottom - 1);
  const TPoint top = At(e, (up.Left + up.Right) / 2, up.Top);
  auto shot =
      ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(left.X, left.Y) == ColorToRGB(clHighlight); });
  EXPECT_EQ(shot.At(left.X, left.Y), ColorToRGB(clHighlight));
  EXPECT_EQ(shot.At(bottom.X, bottom.Y), ColorToRGB(clHighlight));
  EXPECT_NE(shot.At(top.X, top.Y), ColorToRGB(clHighlight));  // the top in the face colour
  Release();
}

}  // namespace
