// The date editor: texts checked in each input kind with what an unreadable text
// becomes, the time of day a date-only editor keeps, the range, the defaults that
// follow the kind, and its calendar's look and time editor as a user meets them.
#include "cx/editors/popup/cxDateEdit.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

class DateEdit : public popuptest::TEditorsTest {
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
    e->SetBounds(20, 20, 160, 21);
    Pump();
    return e;
  }
  // A focused editor holding the date, its calendar dropped by F4.
  TcxPopupCalendar* DroppedCalendar(TcxDateEdit* e, TDateTime ADate) {
    e->SetEditValueProp(Variant(ADate));
    e->SetFocus();
    Pump();
    Key(VK_F4);
    Pump();
    return e->HasPopupWindow() ? e->Calendar() : nullptr;
  }
  // The edit value a typed text ends as, or the error text.
  static AnsiString Checked(TcxDateEdit* e, const AnsiString& AText, Variant& AValue) {
    Variant display(AText);
    AnsiString error;
    bool failed = false;
    e->ActiveProperties()->ValidateDisplayValue(display, error, e, failed);
    if (failed) return error;
    AnsiString unused;
    e->DisplayValueToEditValue(display, AValue, unused);
    return AnsiString();
  }
};

TEST_F(DateEdit, TextsInEachInputKindAndTheirErrors) {
  const TDateTime mar6 = EncodeDate(2004, 3, 6);
  const TDateTime today = EncodeDate(2009, 3, 18);
  struct Case {
    TcxInputKind kind;
    TDateOnError onError;
    const char* text;
    const char* error;  // empty: no error
    TDateTime value;    // NullDate: null
  } cases[] = {
      {ikStandard, deNoChange, "2004-3-6", "", mar6},
      {ikMask, deNoChange, "2004-3-6", "", mar6},
      {ikRegExpr, deNoChange, "2004-3-6", "", mar6},
      {ikStandard, deNoChange, "today", "", today},
      {ikRegExpr, deNoChange, "xyz", "Invalid Date", NullDate},
      {ikMask, deToday, "xyz", "", today},
      {ikStandard, deNull, "xyz", "", NullDate},
      {ikStandard, deNoChange, "", "", NullDate},
  };
  for (const auto& c : cases) {
    TcxDateEdit* e = NewDateEdit();
    e->Properties()->SetSaveTime(false);
    e->Properties()->SetInputKind(c.kind);
    e->Properties()->SetDateOnError(c.onError);
    Variant v;
    const AnsiString error = Checked(e, c.text, v);
    EXPECT_EQ(error, c.error) << c.text << " kind " << int(c.kind);
    if (!error.empty()) continue;
    if (c.value == NullDate) EXPECT_TRUE(v.IsNull()) << c.text;
    else EXPECT_DOUBLE_EQ(v.AsDouble(), c.value) << c.text << " kind " << int(c.kind);
  }
  // With an error the old text comes back.
  TcxDateEdit* e = NewDateEdit();
  e->SetDate(mar6);
  Pump();
  const AnsiString before = e->Text();
  Variant display("xyz");
  AnsiString error;
  bool failed = false;
  e->ActiveProperties()->ValidateDisplayValue(display, error, e, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(display.AsString(), before);
}

TEST_F(DateEdit, RangeAndSavedTime) {
  TcxDateEdit* e = NewDateEdit();
  // A date-only editor keeps 10:30 when another day is typed, and without SaveTime drops it.
  e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(10, 30, 0, 0)));
  Variant v;
  EXPECT_EQ(Checked(e, "2004-3-6", v), "");
  EXPECT_DOUBLE_EQ(v.AsDouble(), EncodeDate(2004, 3, 6) + EncodeTime(10, 30, 0, 0));
  // Cleared: the saved time on day 0, not null.
  EXPECT_EQ(Checked(e, "", v), "");
  EXPECT_NEAR(v.AsDouble(), EncodeTime(10, 30, 0, 0), 1e-9);
  e->Properties()->SetSaveTime(false);
  e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(10, 30, 0, 0)));
  EXPECT_EQ(Checked(e, "2004-3-6", v), "");
  EXPECT_DOUBLE_EQ(v.AsDouble(), EncodeDate(2004, 3, 6));
  // Dates before 1899-12-30 take the time by subtraction.
  e->Properties()->SetSaveTime(true);
  e->SetSavedTime(0.25);
  e->SetDate(EncodeDate(1899, 12, 20));
  EXPECT_DOUBLE_EQ(e->EditValue().AsDouble(), EncodeDate(1899, 12, 20) - 0.25);
  // Outside the range: the bounds' error, and the edited value is brought in.
  e->Properties()->SetMinDate(EncodeDate(2000, 1, 1));
  e->Properties()->SetMaxDate(EncodeDate(2000, 12, 31));
  EXPECT_EQ(Checked(e, "2004-3-6", v), "Value out of bounds");
  e->SetDate(EncodeDate(2004, 3, 6));
  e->CheckEditedValue();
  EXPECT_DOUBLE_EQ(std::trunc(e->Date()), EncodeDate(2000, 12, 31));
}

TEST_F(DateEdit, DefaultsFollowTheKindUntilAssigned) {
  TcxDateEditProperties p(nullptr);
  EXPECT_EQ(p.InputKind(), ikRegExpr);
  EXPECT_EQ(p.DateButtons(), (TDateButtons{btnClear, btnToday}));
  p.SetKind(ckDateTime);
  EXPECT_EQ(p.InputKind(), ikMask);
  EXPECT_EQ(p.DateButtons(), (TDateButtons{btnClear, btnNow}));
  p.SetInputKind(ikStandard);
  p.SetKind(ckDate);
  EXPECT_EQ(p.InputKind(), ikStandard);
  Variant shown;
  EXPECT_THROW(p.PrepareDisplayValue(Variant("never"), shown, false), EConvertError);
  p.PrepareDisplayValue(Null(), shown, false);
  EXPECT_EQ(shown.AsString(), "");
}

TEST_F(DateEdit, TypedDateBecomesTheValue) {
  TcxDateEdit* e = NewDateEdit();
  NewDateEdit()->SetTop(60);  // where Tab goes
  e->Properties()->SetInputKind(ikStandard);
  e->SetFocus();
  Pump();
  Type(u8"2004-3-6");
  Key(VK_TAB);
  Pump();
  EXPECT_DOUBLE_EQ(std::trunc(e->Date()), EncodeDate(2004, 3, 6));
  const TRect r = testsupport::ScreenRect(e);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(r) > 10; });
  EXPECT_GT(shot.DarkCount(r), 10);  // the date's ink
}

TEST_F(DateEdit, DayPickedInTheCalendarKeepsTheStartingTime) {
  TcxDateEdit* e = NewDateEdit();
  e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(10, 30, 0, 0)));
  struct Case {
    bool saveTime;
    TDateTime picked, value;  // NullDate: cleared, null
  } cases[] = {
      {true, EncodeDate(2004, 3, 9), EncodeDate(2004, 3, 9) + EncodeTime(10, 30, 0, 0)},
      {false, EncodeDate(2004, 3, 10), EncodeDate(2004, 3, 10)},
      {true, NullDate, NullDate},
  };
  for (const auto& c : cases) {
    e->Properties()->SetSaveTime(c.saveTime);
    e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(10, 30, 0, 0)));
    e->SetupCalendar();
    EXPECT_DOUBLE_EQ(e->Calendar()->SelectDate(), EncodeDate(2004, 3, 5));  // the whole day selected
    e->Calendar()->SetSelectDate(c.picked);
    e->CalendarDateChanged(e->Calendar());
    if (c.value == NullDate) EXPECT_TRUE(e->EditValue().IsNull());
    else EXPECT_DOUBLE_EQ(e->EditValue().AsDouble(), c.value) << c.saveTime;
  }
  // An editor without a date starts the calendar on today.
  e->SetEditValueProp(Null());
  e->SetupCalendar();
  EXPECT_DOUBLE_EQ(e->Calendar()->SelectDate(), EncodeDate(2009, 3, 18));
}

}  // namespace

namespace {

// The calendar's screen point of a shown day.
TPoint DayOnScreen(TcxCustomCalendar* c, TDateTime ADate) {
  const int index = static_cast<int>(ADate - c->GetFirstVisibleDate());
  const TRect r = c->DayCellRect(index / 7, index % 7);
  return c->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

TEST_F(DateEdit, CalendarDroppedByF4PicksADayAndCloses) {
  TcxDateEdit* e = NewDateEdit();
  e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(10, 30, 0, 0)));
  e->SetFocus();
  Pump();
  Key(VK_F4);
  Pump();
  ASSERT_TRUE(e->HasPopupWindow());  // opening returned at once
  TcxPopupCalendar* c = e->Calendar();
  EXPECT_EQ(c->Parent(), e->PopupWindow());
  EXPECT_TRUE(c->Visible());
  EXPECT_DOUBLE_EQ(c->SelectDate(), EncodeDate(2004, 3, 5));
  Click(DayOnScreen(c, EncodeDate(2004, 3, 17)));
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  EXPECT_DOUBLE_EQ(e->EditValue().AsDouble(), EncodeDate(2004, 3, 17) + EncodeTime(10, 30, 0, 0));
  EXPECT_TRUE(e->Focused());
}

TEST_F(DateEdit, CalendarCloseKeysLeaveTheDateAndEnterPicksTheSelection) {
  TcxDateEdit* e = NewDateEdit();
  const TDateTime start = EncodeDate(2004, 3, 5);
  struct Case {
    int modifier, vk;
    TDateTime value;
  } cases[] = {
      {0, VK_ESCAPE, start},
      {VK_MENU, VK_UP, start},
      {0, VK_F4, start},
      {0, VK_RETURN, start + 1},  // Right moved the selection a day on
  };
  for (const auto& k : cases) {
    e->SetEditValueProp(Variant(start));
    e->SetFocus();
    Pump();
    KeyWith(VK_MENU, VK_DOWN);
    Pump();
    ASSERT_TRUE(e->HasPopupWindow()) << k.vk;
    Key(VK_RIGHT);
    Pump();
    if (k.modifier) KeyWith(k.modifier, k.vk);
    else Key(k.vk);
    Pump();
    EXPECT_FALSE(e->HasPopupWindow()) << k.vk;
    EXPECT_DOUBLE_EQ(e->Date(), k.value) << k.vk;
  }
}

}  // namespace

namespace {

TEST_F(DateEdit, TheInputKindPicksTheLocalesMask) {
  TcxDateEdit* e = NewDateEdit();
  TcxCustomDateEditProperties* p = e->Properties();
  TcxFormatController* formats = GetFormatController();
  struct Case {
    TcxCalendarKind kind;
    int inputKind;  // -1: the kind's default
    TcxEditMaskKind maskKind;
    AnsiString mask;
  } cases[] = {
      {ckDate, -1, emkRegExprEx, formats->DateMaskRegExpr},
      {ckDateTime, -1, emkStandard, formats->DateTimeMaskStandard},
      {ckDate, ikMask, emkStandard, formats->DateMaskStandard},
      {ckDateTime, ikRegExpr, emkRegExprEx, formats->DateTimeMaskRegExpr},
      {ckDate, ikStandard, emkRegExprEx, AnsiString()},
  };
  for (const auto& c : cases) {
    p->AssignedValues()->SetInputKind(false);
    p->SetKind(c.kind);
    if (c.inputKind >= 0) p->SetInputKind(static_cast<TcxInputKind>(c.inputKind));
    EXPECT_EQ(static_cast<TcxCustomMaskEditProperties*>(p)->IsMasked(), !c.mask.empty())
        << c.kind << " " << c.inputKind;
    if (c.mask.empty()) continue;
    EXPECT_EQ(p->MaskKind(), c.maskKind) << c.kind << " " << c.inputKind;
    EXPECT_EQ(p->EditMask(), c.mask) << c.kind << " " << c.inputKind;
  }
}

// A locale whose mask does not compile (a short date format with a lead byte of the code
// page before a quote, which is no character of it; a date separator that is a digit)
// made the date editor raise when made: now it has no mask, and typed dates still read.
TEST_F(DateEdit, ALocaleMaskThatDoesNotCompileLeavesNoMask) {
  const TFormatSettings saved = FormatSettings();
  auto restore = Finally([&] {
    FormatSettings() = saved;
    GetFormatController()->Refresh();
  });
  struct Case {
    const char* format;
    char separator;
  } cases[] = {{"yyyy-M-d\x81'", '-'}, {"yyyy/M/d", '8'}};
  for (const Case& c : cases) {
    FormatSettings().ShortDateFormat = c.format;
    FormatSettings().DateSeparator = c.separator;
    GetFormatController()->Refresh();
    for (TcxCalendarKind kind : {ckDate, ckDateTime}) {
      TcxDateEdit* e = nullptr;
      ASSERT_NO_THROW({
        e = NewDateEdit();
        e->Properties()->SetKind(kind);
        e->Properties()->SetInputKind(ikRegExpr);
      }) << c.format;
      EXPECT_FALSE(static_cast<TcxCustomMaskEditProperties*>(e->Properties())->IsMasked()) << c.format;
      Variant v;
      EXPECT_EQ(Checked(e, "today", v), "") << c.format;
      EXPECT_EQ(VarToDateTime(v), EncodeDate(2009, 3, 18)) << c.format;
    }
  }
}

}  // namespace

namespace {

// The 1-based start of the first item of a kind in the locale's date-and-time text.
int ItemStart(TcxDateTimePartKind AKind) {
  const TcxDateTimeFormatInfo& items = GetFormatController()->DateTimeItems;
  for (int p = 1; p <= TcxFormatController::GetFormatTextLength(items); ++p) {
    TcxFormatPartPosition part;
    if (TcxFormatController::FindFormatItemAtPos(items, p, part) && part.Kind == AKind) return part.Start;
  }
  return 0;
}

TEST_F(DateEdit, DigitsTypedInTheTimeKeepARealTime) {
  if (GetFormatController()->DateTimeItems.HasItemOfKind[dpAmPm]) GTEST_SKIP() << "a 12-hour locale";
  const int hour = ItemStart(dpHour), minute = ItemStart(dpMinute);
  ASSERT_GT(hour, 0);
  ASSERT_GT(minute, 0);
  TcxDateEdit* e = NewDateEdit();
  e->Properties()->SetKind(ckDateTime);
  struct Case {
    Word startHour;
    int position;  // 1-based
    const char8_t* typed;
    const char* part;  // the two digits afterwards
  } cases[] = {
      {23, hour, u8"3", "03"},      // above the first digit of 23: "0" and the digit
      {23, hour, u8"1", "13"},      // 13 is an hour: typed as it is
      {19, hour, u8"2", "20"},      // 29 is none: the digit and "0"
      {23, hour + 1, u8"9", "09"},  // 29 is none: the first place becomes "0"
      {23, minute, u8"7", "07"},    // above 5
      {23, minute, u8"0", "05"},    // a real minute: typed as it is
  };
  for (const auto& c : cases) {
    e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(c.startHour, 45, 0, 0)));
    e->SetFocus();
    Pump();
    e->SetSelection(c.position - 1, 1);
    Type(c.typed);
    Pump();
    EXPECT_EQ(e->Text().substr(c.position - 1 - (c.position == hour + 1 ? 1 : 0), 2), c.part)
        << e->Text() << " at " << c.position;
  }
}

}  // namespace

namespace {

TEST_F(DateEdit, DeletedTimeDigitsBecomeZerosAndDateDigitsBlanks) {
  const int minute = ItemStart(dpMinute), day = ItemStart(dpDay);
  ASSERT_GT(minute, 0);
  ASSERT_GT(day, 0);
  TcxDateEdit* e = NewDateEdit();
  e->Properties()->SetKind(ckDateTime);
  EXPECT_TRUE(Is<TcxDateEditMaskStandardMode>(e->Mode()));
  struct Case {
    int position;
    const char* part;
  } cases[] = {{minute, "00"}, {day, "  "}};
  for (const auto& c : cases) {
    e->SetEditValueProp(Variant(EncodeDate(2004, 3, 15) + EncodeTime(23, 45, 0, 0)));
    e->SetFocus();
    Pump();
    e->SetSelection(c.position - 1, 2);
    Key(VK_DELETE);
    Pump();
    EXPECT_EQ(e->Text().substr(c.position - 1, 2), c.part) << e->Text();
  }
}

}  // namespace

namespace {

TEST_F(DateEdit, AnEmptyDateAndTimeBoxShowsMidnightWhileFocused) {
  TcxDateEdit* e = NewDateEdit();
  e->Properties()->SetKind(ckDateTime);
  e->SetEditValueProp(Null());
  e->SetFocus();
  Pump();
  AnsiString zero;
  DateTimeToEditText(true, true, zero, 0);
  const size_t n = TcxFormatController::GetFormatTextLength(GetFormatController()->LongTimeItems);
  ASSERT_GE(e->Text().size(), n);
  EXPECT_EQ(e->Text().substr(e->Text().size() - n), zero.substr(zero.size() - n));
  EXPECT_EQ(Trim(e->Text().substr(0, e->Text().size() - n)).find_first_of("0123456789"), AnsiString::npos)
      << "no date yet";
}

}  // namespace

namespace {

// The locale's long time with a designator while it lives.
struct TTwelveHourLocale {
  TFormatSettings saved = FormatSettings();
  TTwelveHourLocale() {
    FormatSettings().LongTimeFormat = "hh:nn:ss AMPM";
    FormatSettings().TimeAMString = "AM";
    FormatSettings().TimePMString = "PM";
    GetFormatController()->Refresh();
  }
  ~TTwelveHourLocale() {
    FormatSettings() = saved;
    GetFormatController()->Refresh();
  }
};

TEST_F(DateEdit, TwelveHourClockTypingInHoursAndTheDesignator) {
  TTwelveHourLocale twelve;
  ASSERT_TRUE(GetFormatController()->DateTimeItems.HasItemOfKind[dpAmPm]);
  const int hour = ItemStart(dpHour), designator = ItemStart(dpAmPm);
  ASSERT_GT(hour, 0);
  ASSERT_GT(designator, 0);
  TcxDateEdit* e = NewDateEdit();
  e->Properties()->SetKind(ckDateTime);
  struct Case {
    int position;
    const char8_t* typed;
    const char* part;  // the text there afterwards
  } cases[] = {
      {hour, u8"1", "10"},            // 17 is no 12-hour hour: the digit and "0"
      {designator, u8"p", "PM"},      // the other form written whole
      {designator, u8"x", "AM"},      // no designator's letter: refused
      {designator + 1, u8"x", "AM"},  // only the letter already there
  };
  for (const auto& c : cases) {
    e->SetEditValueProp(Variant(EncodeDate(2004, 3, 5) + EncodeTime(7, 45, 0, 0)));
    e->SetFocus();
    Pump();
    ASSERT_EQ(e->Text().substr(hour - 1, 2), "07") << e->Text();
    e->SetSelection(c.position - 1, 1);
    Type(c.typed);
    Pump();
    const int at = c.position == designator + 1 ? designator : c.position;
    EXPECT_EQ(e->Text().substr(at - 1, 2), c.part) << e->Text() << " at " << c.position;
  }
}

}  // namespace

namespace {

TEST_F(DateEdit, ADragLeavingTheCalendarGivesTheEditorsDateBack) {
  TcxDateEdit* e = NewDateEdit();
  TcxPopupCalendar* c = DroppedCalendar(e, EncodeDate(2004, 3, 5));
  ASSERT_NE(c, nullptr);
  MoveTo(DayOnScreen(c, EncodeDate(2004, 3, 10)));
  Press();
  MoveTo(DayOnScreen(c, EncodeDate(2004, 3, 11)));
  EXPECT_DOUBLE_EQ(c->SelectDate(), EncodeDate(2004, 3, 11));  // the drag's day
  MoveTo(c->ClientToScreen(TPoint(c->Width() + 20, c->Height() / 2)));
  EXPECT_DOUBLE_EQ(c->SelectDate(), EncodeDate(2004, 3, 5));
  Release();
  Pump();
  EXPECT_DOUBLE_EQ(e->Date(), EncodeDate(2004, 3, 5));  // nothing picked
}

}  // namespace

namespace {

// Before, the calendar's titles stayed lit after the popup closed under the cursor.
TEST_F(DateEdit, CalendarTitlesLightOnlyWhileThePopupIsOpen) {
  TcxDateEdit* e = NewDateEdit();
  TcxPopupCalendar* c = DroppedCalendar(e, EncodeDate(2004, 3, 5));
  ASSERT_NE(c, nullptr);
  const TRect title = c->MonthTitleRect();
  const TPoint over = c->ClientToScreen(TPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
  MoveTo(over);
  c->UpdateHotTrack();
  EXPECT_EQ(c->HotRegion(), 1);
  Key(VK_ESCAPE);
  Pump();
  ASSERT_FALSE(e->HasPopupWindow());
  EXPECT_EQ(c->HotRegion(), 0);
  c->UpdateHotTrack();
  EXPECT_EQ(c->HotRegion(), 0);
}

}  // namespace

namespace {

TPoint CentreOnScreen(TControl* c) { return c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)); }

// Before, the buttons and arrows kept the default look whatever the editor's popup showed.
TEST_F(DateEdit, ButtonsAndArrowsFollowThePopupsLook) {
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
    TcxPopupCalendar* c = DroppedCalendar(e, EncodeDate(2004, 3, 5));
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
TEST_F(DateEdit, TimeTypedBesideTheClockGoesWithThePickedDayOnOK) {
  TcxDateEdit* e = NewDateEdit();
  e->Properties()->SetKind(ckDateTime);
  TcxPopupCalendar* c = DroppedCalendar(e, EncodeDate(2004, 3, 5) + EncodeTime(10, 30, 0, 0));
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
