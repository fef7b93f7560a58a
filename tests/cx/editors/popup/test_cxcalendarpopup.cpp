// The date editor's calendar as a user meets it: its buttons and arrows drawn in the
// look of the editor's popup, and the time editor of the date-and-time kind whose typed
// time goes with the picked day when OK is pressed.
#include "cx/editors/popup/cxDateEdit.h"

#include "platform/core/sysutils.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

class CalendarPopup : public popuptest::TEditorsTest {
 protected:
  void SetUp() override {
    TEditorsTest::SetUp();
    SetNowOverride(EncodeDate(2009, 3, 18) + EncodeTime(9, 0, 0, 0));
  }
  void TearDown() override {
    SetNowOverride(0);
    TEditorsTest::TearDown();
  }
  TcxDateEdit* NewDateEdit() {
    auto* e = new TcxDateEdit(form);
    e->SetParent(form);
    e->SetBounds(20, 20, 180, 21);
    Pump();
    return e;
  }
  TcxPopupCalendar* Drop(TcxDateEdit* e) {
    e->SetFocus();
    Pump();
    Key(VK_F4);
    Pump();
    return e->HasPopupWindow() ? e->Calendar() : nullptr;
  }
  static TPoint CentreOnScreen(TControl* c) { return c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)); }
  static TPoint DayOnScreen(TcxCustomCalendar* c, TDateTime ADate) {
    const int index = static_cast<int>(ADate - c->GetFirstVisibleDate());
    const TRect r = c->DayCellRect(index / 7, index % 7);
    return c->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
};

// Before, the buttons and arrows kept the default look whatever the editor's popup showed.
TEST_F(CalendarPopup, ButtonsAndArrowsFollowThePopupsLook) {
  struct Case {
    TcxLookAndFeelKind kind;
    TcxCustomLookAndFeelPainterClass painter;
  } cases[] = {
      {lfOffice11, TcxOffice11LookAndFeelPainter::Class()},
      {lfStandard, TcxStandardLookAndFeelPainter::Class()},
  };
  ASSERT_NE(cases[0].painter->GetButtonFaceColor(cxbsNormal), cases[1].painter->GetButtonFaceColor(cxbsNormal));
  // One editor whose look changes between two openings.
  TcxDateEdit* e = NewDateEdit();
  for (const Case& k : cases) {
    e->GetStyle()->LookAndFeel()->SetNativeStyle(false);
    e->GetStyle()->LookAndFeel()->SetKind(k.kind);
    e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5)));
    TcxPopupCalendar* c = Drop(e);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->TodayButton()->Visible());
    EXPECT_EQ(c->TodayButton()->LookAndFeel()->Kind(), k.kind);
    const TColor face = ColorToRGB(k.painter->GetButtonFaceColor(cxbsNormal));
    const TPoint button = CentreOnScreen(c->TodayButton());
    TRect arrow = c->ArrowRect(0);
    // Inside the strip the header keeps in its own colour, clear of the triangle.
    const TPoint arrowFace = c->ClientToScreen(TPoint(arrow.Left + 1, arrow.Top + 2));
    auto shot = ShotWhen([&](const testsupport::TScreenShot& s) {
      return s.At(button.X, button.Y) == face && s.At(arrowFace.X, arrowFace.Y) == face;
    });
    EXPECT_EQ(shot.At(button.X, button.Y), face) << k.kind;
    EXPECT_EQ(shot.At(arrowFace.X, arrowFace.Y), face) << k.kind;
    Key(VK_ESCAPE);
    Pump();
    ASSERT_FALSE(e->HasPopupWindow());
  }
}

// Before, the date-and-time calendar had no time editor: only the clock's time was posted.
TEST_F(CalendarPopup, TimeTypedBesideTheClockGoesWithThePickedDayOnOK) {
  TcxDateEdit* e = NewDateEdit();
  e->Properties()->SetKind(ckDateTime);
  e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(10, 30, 0, 0)));
  TcxPopupCalendar* c = Drop(e);
  ASSERT_NE(c, nullptr);
  TcxTimeEdit* time = c->TimeEdit();
  ASSERT_TRUE(time->Visible());
  ASSERT_TRUE(c->OKButton()->Visible());
  EXPECT_NEAR(time->Time() * 86400, 10 * 3600 + 30 * 60, 0.01);
  // Beside the clock, below it, inside the calendar.
  EXPECT_GE(time->Left(), c->DaysRect().Right);
  EXPECT_GE(time->Top(), c->Clock()->Top() + c->Clock()->Height());
  EXPECT_LE(time->Left() + time->Width(), c->ClientWidth());

  Click(CentreOnScreen(time));
  Pump();
  EXPECT_TRUE(time->Focused());
  Key(VK_HOME);
  Type(u8"0930");
  Pump();
  EXPECT_NEAR(time->Time() * 86400, 9 * 3600 + 30 * 60, 0.01);
  EXPECT_NEAR(c->Clock()->Time() * 86400, 9 * 3600 + 30 * 60, 0.01);  // the clock follows
  EXPECT_TRUE(e->HasPopupWindow());

  Click(DayOnScreen(c, EncodeDate(2004, 3, 17)));
  Pump();
  EXPECT_TRUE(e->HasPopupWindow());  // a day alone does not close the date-and-time kind
  Click(CentreOnScreen(c->OKButton()));
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  EXPECT_NEAR(e->EditValue().AsDouble(), EncodeDate(2004, 3, 17) + EncodeTime(9, 30, 0, 0), 1e-6);
}

}  // namespace
