// The time editor's time side: the six formats typed and spun part by part, the 12-hour
// masks built from the designators, and the texts shown for values.
#include "cx/editors/popup/cxTimeEdit.h"

#include "platform/core/sysutils.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

// English designators for the 12-hour forms, the locale's own back afterwards.
class TimeEdit : public popuptest::TEditorsTest {
 protected:
  // The base set-up runs first. The masks are rebuilt last because the 12-hour ones take their
  // letter part from the designators in force when BuildTimeEditMasks runs.
  void SetUp() override {
    TEditorsTest::SetUp();
    saved = FormatSettings();
    FormatSettings().TimeAMString = "AM";
    FormatSettings().TimePMString = "PM";
    BuildTimeEditMasks();
  }
  void TearDown() override {
    // The locale's designators go back before the rebuild. In the other order, masks made from
    // "AM" and "PM" would stay behind for later tests.
    FormatSettings() = saved;
    BuildTimeEditMasks();
    TEditorsTest::TearDown();
  }
  TFormatSettings saved;
};

// One row is a round trip: the text is parsed to seconds, and the same seconds are then formatted
// again to give the display text.
struct FormatCase {
  TcxTimeEditTimeFormat format;
  bool use24;
  const char* mask;
  const char* text;  // as typed
  // Counted from midnight: 14:05:09 is 14 * 3600 + 5 * 60 + 9 = 50709.
  int seconds;
  const char* display;
};

// The 24-hour and 12-hour rows meet in the same seconds: "14:05" and "02:05 PM" both give 50700,
// while "12 AM" is hour 0 and not hour 12.
const FormatCase kFormats[] = {
    {tfHourMinSec, true, "00:00:00;1;0", "14:05:09", 50709, "14:05:09"},
    {tfHourMin, true, "00:00;1;0", "14:05", 50700, "14:05"},
    {tfHour, true, "00;1;0", "07", 25200, "07"},  // hours alone: ":00" appended
    {tfHourMinSec, false, "00:00:00 cc;1;0", "02:05:09 PM", 50709, "02:05:09 PM"},
    {tfHourMin, false, "00:00 cc;1;0", "02:05 PM", 50700, "02:05 PM"},
    {tfHour, false, "00 cc;1;0", "12 AM", 0, "12 AM"},
};

TEST_F(TimeEdit, SixFormatsTypedBack) {
  for (const auto& c : kFormats) {
    TcxTimeEditProperties p(nullptr);
    p.SetTimeFormat(c.format);
    p.SetUse24HourFormat(c.use24);
    EXPECT_EQ(p.EditMask(), c.mask) << c.text;
    EXPECT_EQ(p.TextToSeconds(c.text), c.seconds) << c.text;
    // Starts at a value that matches none of the rows, so a conversion that returned true but left
    // it alone would fail the comparison below.
    TDateTime t = -1;
    ASSERT_TRUE(p.TextToTime(c.text, t)) << c.text;
    // A TDateTime counts days, so its fraction times 86400 gives seconds. A fraction such as 50709
    // / 86400 is not exact in binary, hence the tolerance.
    EXPECT_NEAR(t * 86400, c.seconds, 0.01) << c.text;
    Variant shown;
    // The last argument says the editor is focused, which selects the text in the form the mask
    // edits, with no date.
    p.PrepareDisplayValue(Variant(c.seconds / 86400.0), shown, true);
    EXPECT_EQ(shown.AsString(), c.display) << c.text;
  }
}

// A caret standing on a separator belongs to the part after it: in "00:00:00" caret 5 is on the
// second colon and gives the seconds. A caret behind the last character stays with the last part,
// as caret 8 does there. With a designator, caret 8 is on the space and already means the
// designator.
TEST_F(TimeEdit, PartUnderTheCaret) {
  struct Case {
    TcxTimeEditTimeFormat format;
    bool use24;
    int caret;
    int part;
  } cases[] = {
      {tfHourMinSec, true, 0, tpHour},
      {tfHourMinSec, true, 1, tpHour},
      {tfHourMinSec, true, 2, tpMin},  // just after the hour digits: the minutes
      {tfHourMinSec, true, 4, tpMin},
      {tfHourMinSec, true, 5, tpSec},
      {tfHourMinSec, true, 8, tpSec},
      {tfHourMinSec, false, 7, tpSec},
      {tfHourMinSec, false, 8, tpDesignator},
      {tfHourMin, false, 5, tpDesignator},
      {tfHourMin, true, 5, tpMin},
      {tfHour, true, 2, tpHour},
      {tfHour, false, 3, tpDesignator},
  };
  for (const auto& c : cases) {
    TcxTimeEditProperties p(nullptr);
    p.SetTimeFormat(c.format);
    p.SetUse24HourFormat(c.use24);
    EXPECT_EQ(p.GetTimePart(c.caret, 0), c.part) << int(c.format) << c.use24 << " caret " << c.caret;
  }
}

// The designator flips between AM and PM for either direction, even when the editor is not
// circular. The other parts carry into their neighbours: 08:15:00 less ten seconds is 08:14:50. A
// step across midnight is refused unless the editor is circular. It then wraps within the day:
// 23:59:30 plus a minute is 86430 seconds, less 86400 leaves 00:00:30.
TEST_F(TimeEdit, SpunPartByPart) {
  struct Case {
    bool use24, circular;
    const char* text;
    int caret, kind;
    const char* after;  // empty: the step is refused
  } cases[] = {
      {false, false, "11:30:00 AM", 9, sbkUp, "11:30:00 PM"},
      {false, false, "11:30:00 PM", 9, sbkUp, "11:30:00 AM"},
      {false, false, "11:30:00 PM", 9, sbkDown, "11:30:00 AM"},
      {false, false, "11:30:00 AM", 9, sbkDown, "11:30:00 PM"},
      {true, false, "23:59:59", 7, sbkUp, ""},
      {true, true, "23:59:59", 7, sbkUp, "00:00:00"},
      {true, true, "23:59:30", 4, sbkUp, "00:00:30"},
      {true, false, "00:00:00", 0, sbkDown, ""},
      {true, false, "08:15:00", 0, sbkFastUp, "09:15:00"},  // hours: one, not ten
      {true, false, "08:15:00", 3, sbkFastUp, "08:25:00"},
      {true, false, "08:15:00", 6, sbkFastDown, "08:14:50"},
      {true, false, "08:15:00", 3, sbkDown, "08:14:00"},
  };
  for (const auto& c : cases) {
    TcxTimeEditProperties p(nullptr);
    p.SetUse24HourFormat(c.use24);
    p.SetCircular(c.circular);
    // The spin is worked out in seconds since midnight: the text gives the start, the caret gives
    // the part, and the part with the button kind gives the increment.
    const int seconds = p.TextToSeconds(c.text);
    const int part = p.GetTimePart(c.caret, 0);
    Variant next;
    const bool moved = p.CalculateSpinValue(seconds, c.kind, p.GetTimeIncrement(part, c.kind, seconds), next);
    const std::string what = std::string(c.text) + " caret " + std::to_string(c.caret);
    // An empty expected text starts with its terminating zero, so this compares "was refused" with
    // "should be refused". It is an ASSERT because the result in next is used further down.
    ASSERT_EQ(moved, *c.after != 0) << what;
    if (!moved) continue;
    Variant shown;
    // The spin result is still in seconds, while the display takes days.
    p.PrepareDisplayValue(Variant(next.AsDouble() / 86400), shown, true);
    EXPECT_EQ(shown.AsString(), c.after) << what;
  }
}

TEST_F(TimeEdit, TwelveHourMasksFollowTheDesignators) {
  TcxTimeEditProperties p(nullptr);
  p.SetUse24HourFormat(false);
  // The base line for the changes below, with the fixture's two-letter designators giving two
  // letter places.
  EXPECT_EQ(TimeEditMask(tfHourMin, false), "00:00 cc;1;0");
  // No designators: the letter part goes.
  FormatSettings().TimeAMString = "";
  FormatSettings().TimePMString = "";
  BuildTimeEditMasks();
  EXPECT_EQ(TimeEditMask(tfHourMinSec, false), "00:00:00;1;0");
  EXPECT_EQ(TimeEditMask(tfHour, false), "00;1;0");
  // The locale's own: two double-byte characters are four positions.
  FormatSettings() = saved;
  BuildTimeEditMasks();
  // There is one "c" for each byte of the designator, since size() counts bytes: a four-byte one
  // gives "00:00:00 cccc;1;0".
  EXPECT_EQ(TimeEditMask(tfHourMinSec, false), "00:00:00 " + AnsiString(saved.TimePMString.size(), 'c') + ";1;0");
  // Properties pick a changed mask up when told the locale changed.
  p.FormatSettingsChanged();
  // The same properties object has stood through both rebuilds with its default format, so this
  // compares its mask with the one built last.
  EXPECT_EQ(p.EditMask(), TimeEditMask(tfHourMinSec, false));
}

// The date appears only when the editor is unfocused and ShowDate is on. Null gives a zero time
// while focused and an empty text otherwise.
TEST_F(TimeEdit, TextsShownForValues) {
  TcxTimeEditProperties p(nullptr);
  // The day is the whole part and the time the fraction: 36527 for the date and 14 / 24 for two in
  // the afternoon.
  const TDateTime jan2 = EncodeDate(2000, 1, 2) + EncodeTime(14, 0, 0, 0);
  struct Case {
    Variant value;
    bool focused, showDate;
    AnsiString shown;
  } cases[] = {
      {Variant(jan2), false, true, DateTimeToStr(jan2)},
      {Variant(jan2), false, false, "14:00:00"},
      {Variant(jan2), true, true, "14:00:00"},
      {Null(), true, false, "00:00:00"},
      {Null(), false, false, ""},
      {Variant("10:20:30"), false, false, "10:20:30"},
      // A text that is no time shows as it stands (it once showed the current time).
      {Variant("soon"), false, false, "soon"},
  };
  for (const auto& c : cases) {
    // One properties object serves the whole table, so each case sets ShowDate itself instead of
    // inheriting it from the case before.
    p.SetShowDate(c.showDate);
    Variant shown;
    p.PrepareDisplayValue(c.value, shown, c.focused);
    EXPECT_EQ(shown.AsString(), c.shown) << VarToStr(c.value);
  }
  // An unassigned Variant is not the same as Null: Null has a text in the table above, whereas
  // this one raises the conversion error.
  Variant shown;
  EXPECT_THROW(p.PrepareDisplayValue(Variant(), shown, false), EConvertError);  // unassigned
  EXPECT_TRUE(p.IsEditValueValid(Variant("10:20")));
  EXPECT_FALSE(p.IsEditValueValid(Variant("ten past")));
  EXPECT_TRUE(p.IsEditValueValid(Variant(0.5)));
  AnsiString error;
  bool failed = false;
  Variant text("x");
  // Validation works without an editor, here a null pointer, and still gives the message.
  // TimeKeepsTheDayAndTextsBecomeTimes passes a real editor and checks the failed flag.
  p.ValidateDisplayValue(text, error, nullptr, failed);
  EXPECT_EQ(error, "Could not convert to time");
}

}  // namespace

namespace {

class TimeEditControl : public TimeEdit {
 protected:
  // The form owns the editor, so the tests do not free it. The pump lets pending messages run
  // before a test looks at the editor.
  TcxTimeEdit* NewTimeEdit() {
    auto* e = new TcxTimeEdit(form);
    e->SetParent(form);
    e->SetBounds(20, 20, 140, 21);
    Pump();
    return e;
  }
};

// The cases are a chain, each starting from the text the one before left. At the fourth the time
// is 11:30 PM, or 23:30, and an hour more would be 24:30, so the text stays. The last adds ten
// minutes to that unchanged time.
TEST_F(TimeEditControl, DesignatorAndPartsSpunByKeys) {
  TcxTimeEdit* e = NewTimeEdit();
  e->Properties()->SetUse24HourFormat(false);
  e->SetTime(EncodeTime(11, 30, 0, 0));
  e->SetFocus();
  Pump();
  EXPECT_EQ(e->Text(), "11:30:00 AM");
  struct Case {
    int caret, vk;
    const char* after;
  } cases[] = {
      {9, VK_UP, "11:30:00 PM"},    {9, VK_UP, "11:30:00 AM"},
      {9, VK_DOWN, "11:30:00 PM"},  {0, VK_UP, "11:30:00 PM"},  // an hour on passes midnight: refused
      {3, VK_PRIOR, "11:40:00 PM"},
  };
  for (const auto& c : cases) {
    // Set again for each case, because a spin moves the selection to the part it changed.
    e->SetSelection(c.caret, 0);
    Key(c.vk);
    Pump();
    EXPECT_EQ(e->Text(), c.after) << c.caret << " " << c.vk;
  }
  // The selection shows the part spun: the second minute digit.
  EXPECT_EQ(e->SelStart(), 4);
  EXPECT_EQ(e->SelLength(), 1);
}

TEST_F(TimeEditControl, TimeKeepsTheDayAndTextsBecomeTimes) {
  TcxTimeEdit* e = NewTimeEdit();
  const TDateTime jan2 = EncodeDate(2000, 1, 2) + EncodeTime(14, 0, 0, 0);
  e->SetEditValueProp(Variant(jan2));
  e->Properties()->SetShowDate(true);
  Pump();
  EXPECT_EQ(e->Text(), DateTimeToStr(jan2));  // unfocused with the date
  e->SetTime(EncodeTime(6, 15, 0, 0));
  // SetTime replaces the fraction and leaves the day: 14:00 on the second of January becomes 06:15
  // on that same day.
  EXPECT_DOUBLE_EQ(e->EditValue().AsDouble(), EncodeDate(2000, 1, 2) + EncodeTime(6, 15, 0, 0));
  EXPECT_NEAR(e->Time() * 86400, 6 * 3600 + 15 * 60, 0.01);
  // Hours alone read with ":00"; a text that is no time is an error, not midnight.
  e->Properties()->SetTimeFormat(tfHour);
  Variant v;
  AnsiString error;
  e->DisplayValueToEditValue(Variant("07"), v, error);
  // Taking the day away leaves a fraction of a day, and times 24 that is 7 hours. The conversion
  // thus keeps the day the editor already holds.
  EXPECT_NEAR((v.AsDouble() - EncodeDate(2000, 1, 2)) * 24, 7, 1e-6);
  e->Properties()->SetTimeFormat(tfHourMinSec);
  const Variant before = e->EditValue();
  e->DisplayValueToEditValue(Variant("ab:cd:ef"), v, error);
  EXPECT_EQ(error, "Could not convert to time");
  // After a failed conversion the result is the editor's current value, so the caller gets the old
  // time along with the message.
  EXPECT_DOUBLE_EQ(v.AsDouble(), before.AsDouble());
  Variant display("ab:cd:ef");
  bool failed = false;
  error.clear();
  e->ActiveProperties()->ValidateDisplayValue(display, error, e, failed);
  EXPECT_TRUE(failed);
  // Typing in the hours: only digits that keep the hour a real one.
  e->SetFocus();
  Pump();
  e->SetSelection(0, 0);  // "06": a 1 gives 16, a 3 would give 36
  EXPECT_TRUE(e->IsValidChar('1'));
  EXPECT_FALSE(e->IsValidChar('3'));
  e->SetSelection(1, 0);
  EXPECT_FALSE(e->IsValidChar('x'));
  e->SetSelection(3, 0);
  EXPECT_FALSE(e->IsValidChar('7'));  // first minute digit
  // The text is still "06:15:00", since the conversions above wrote to v and not to the editor. A
  // 5 makes the minutes 55, while a 7 would make them 75.
  EXPECT_TRUE(e->IsValidChar('5'));
}

}  // namespace

namespace {

TEST_F(TimeEditControl, PaintedWithTheTimeAndItsSpinButtons) {
  TcxTimeEdit* e = NewTimeEdit();
  e->SetTime(EncodeTime(8, 5, 0, 0));
  Pump();
  EXPECT_EQ(e->Text(), "08:05:00");
  // The view info's rectangles are in the editor's own coordinates and the picture is in the
  // screen's, so the corners are converted before the pixels are counted.
  const TRect text = e->EditViewInfo()->ClientRect;
  const TRect up = e->EditViewInfo()->ButtonViewInfos[sbkUp]->Bounds;
  const TRect textOnScreen(At(e, text.Left, text.Top).X, At(e, text.Left, text.Top).Y, At(e, text.Right, 0).X,
                           At(e, 0, text.Bottom).Y);
  const TRect upOnScreen(At(e, up.Left, up.Top).X, At(e, up.Left, up.Top).Y, At(e, up.Right, 0).X,
                         At(e, 0, up.Bottom).Y);
  auto shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.DarkCount(textOnScreen) > 10 && s.DarkCount(upOnScreen) > 0; });
  // The wait above tests both areas together; checking them again one by one shows which of the
  // two stayed blank.
  EXPECT_GT(shot.DarkCount(textOnScreen), 10);  // the digits
  EXPECT_GT(shot.DarkCount(upOnScreen), 0);     // the up arrow
  // A point near the top right corner, clear of the digits, must show the plain window colour.
  EXPECT_EQ(shot.At(textOnScreen.Right - 2, textOnScreen.Top + 1), ColorToRGB(clWindow));
}

TEST_F(TimeEditControl, TypingTheOtherDesignatorTogglesAndBeeps) {
  TcxTimeEdit* e = NewTimeEdit();
  e->Properties()->SetUse24HourFormat(false);
  e->SetTime(EncodeTime(9, 15, 0, 0));
  e->SetFocus();
  Pump();
  e->SetSelection(9, 0);
  // The beeps are counted from here, so earlier ones do not matter. The second check expects two
  // more than this, one for each key typed.
  const int beeps = GetMessageBeepCount();
  Type(u8"p");
  Pump();
  EXPECT_EQ(e->Text(), "09:15:00 PM");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  e->SetSelection(9, 0);
  Type(u8"x");  // neither designator
  Pump();
  EXPECT_EQ(e->Text(), "09:15:00 PM");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 2);
}

}  // namespace

namespace {

// Digits typed over the mask fill the places and skip the separators; a letter has no
// place in a digit position and leaves the text as it was.
TEST_F(TimeEditControl, TimeTypedThroughItsMask) {
  TcxTimeEdit* e = NewTimeEdit();
  e->SetTime(EncodeTime(0, 0, 0, 0));
  e->SetFocus();
  Pump();
  e->SetSelection(0, 0);
  // The digits land at positions 0, 1, 3 and 4, stepping over the colon at 2. The seconds keep
  // their zeros.
  Type(u8"0930");
  Pump();
  EXPECT_EQ(e->Text(), "09:30:00");
  e->SetSelection(6, 0);
  Type(u8"x");
  Pump();
  EXPECT_EQ(e->Text(), "09:30:00");
  // The typed text is validated into the edit value first, and Time() is read after that.
  ASSERT_TRUE(e->ValidateEditValue(false));
  EXPECT_NEAR(e->Time() * 86400, 9 * 3600 + 30 * 60, 0.01);
}

}  // namespace
