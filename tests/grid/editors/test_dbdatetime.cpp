// The date-time editor: its format grammar, reading and completing typed dates,
// stepping elements, the separator jump and the calendar, on the staff table.
#include "editors_fixture.h"

#include "platform/winctrls/commctrl.h"

namespace editorstest {
namespace {

using DateTimeEdit = EditorsTest;

// Turns both outcomes of a parse into one string, so that a single table can hold good and bad
// formats. The "mask " prefix keeps a returned mask apart from an error message.
AnsiString FormatError(const AnsiString& Format) {
  TDateTimeElementsEh els;
  AnsiString mask;
  try {
    ParseEditFormat(Format, els, mask);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "mask " + mask;
}

// In the expected masks the part after the first ';' is 1, which keeps the literals in the text,
// and the last part is the blank that stands for a place not yet filled. Lower-case letters give
// the same mask digits as upper-case ones.
TEST(DateTimeFormat, GrammarMasksAndErrors) {
  const struct {
    const char* format;
    const char* result;
  } cases[] = {
      {"DD/MM/YYYY", "mask !99/99/9999;1; "},
      {"DD.MM.YYYY", "mask !99.99.9999;1; "},
      {"dd/mm/yy", "mask !99/99/99;1; "},
      {"YYYY/MM/DD HH:NN:SS", "mask !9999/99/99 99:99:99;1; "},
      // Escaped letters are literals; letters with a meaning in masks are escaped there.
      {"\\D\\a\\y DD", "mask !D\\ay 99;1; "},
      {"\\A:NN", "mask !\\A:99;1; "},
      {"D/MM/YYYY", "Invalid datetime format element length: \"D\""},
      {"DDD", "Element in EditFormat: \"DDD\" is too long. Pos: 3"},
      {"DD/DD", "Duplicating datetime format element: \"D\""},
      {"YYY", "Invalid datetime format element length: \"Y\""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatError(c.format), c.result) << c.format;

  TDateTimeElementsEh els;
  AnsiString mask;
  ParseEditFormat("\\D\\a\\y DD/MM", els, mask);
  // Start counts from 1 in the text as shown: "Day " takes places 1 to 4, the day 5 and 6, the '/'
  // place 7, and the month begins at 8.
  EXPECT_EQ(els[dteDay].Start, 5) << "the backslashes are not shown";
  EXPECT_EQ(els[dteMonth].Start, 8);
  EXPECT_FALSE(els[dteYear].Present);
  EXPECT_EQ(DeriveDisplayFormat("\\D\\a\\y DD/MM"), "'Day 'DD/MM");
  // Literals are quoted for the display format, and an apostrophe among them is doubled: " 'x"
  // becomes "' ''x'".
  EXPECT_EQ(DeriveDisplayFormat("DD-MM 'x"), "DD'-'MM' ''x'");
  // The layout keeps one character for each shown place, with blanks for the literal "Day ", so
  // that a caret position in the text finds its element at the same index.
  EXPECT_EQ(DeriveStepLayout("\\D\\a\\y dd/mm"), "    DD/MM");
}

// The fixture's clock stands in 2026. The cases at 65 and 66 mark the edge of the window, which
// runs from 1966, 60 years back, to 2065.
TEST_F(DateTimeEdit, TwoDigitYearsFallInTheHundredYearsAroundNow) {
  EXPECT_EQ(ExpandTwoDigitYear(25), 2025);
  EXPECT_EQ(ExpandTwoDigitYear(70), 1970);
  EXPECT_EQ(ExpandTwoDigitYear(0), 2000);
  EXPECT_EQ(ExpandTwoDigitYear(66), 1966);
  EXPECT_EQ(ExpandTwoDigitYear(65), 2065);
}

TEST_F(DateTimeEdit, ShowsTheFieldInTheLocalesOrderAndRejectsAnImpossibleDate) {
  OpenStaff();
  auto* e = Editor<TDBDateTimeEditEh>("生日");
  // The locale writes years first with four digits and '-' between the parts.
  EXPECT_EQ(e->EditFormat(), "YYYY/MM/DD");
  EXPECT_EQ(e->EditText(), "2024-02-29");
  // The text shows the date alone, yet Value still carries the 08:30 of the field.
  EXPECT_EQ(e->Value().AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(8, 30, 0, 0));
  qry->Next();
  EXPECT_EQ(e->EditText(), "1999-12-31");
  qry->Next();
  // Null shows as the empty mask: blanks for the digits with the separators left standing.
  EXPECT_EQ(e->EditText(), "    -  -  ");
  EXPECT_TRUE(e->Value().IsNull());

  qry->First();
  try {
    e->SetText("2026-02-30");
    ADD_FAILURE() << "no error";
  } catch (const Exception& x) {
    EXPECT_EQ(x.Message(), "Invalid datetime: \"2026-02-30\"");
  }
  EXPECT_EQ(e->EditText(), "2024-02-29") << "the shown value stays";
  e->SetText("2026-01-05");
  EXPECT_EQ(qry->FieldByName("生日")->AsDateTime(), EncodeDate(2026, 1, 5) + EncodeTime(8, 30, 0, 0))
      << "a date editor keeps the field's time of day";
  qry->Post();
  EXPECT_EQ(Stored("生日", 1).AsDateTime(), EncodeDate(2026, 1, 5) + EncodeTime(8, 30, 0, 0));
}

TEST_F(DateTimeEdit, ArrowsStepEachElementAcrossMonthAndYearEndsAndLeapDays) {
  OpenStaff();
  auto* e = Editor<TDBDateTimeEditEh>("生日");
  Focus(e);
  // Puts the caret at a position counted from 0 with nothing selected; the element it stands in is
  // the one the next key steps. In "2024-02-29" the year is at 0 to 3, the month at 5 and 6, the
  // day at 8 and 9.
  auto at = [&](int pos) {
    e->SetSelStart(pos);
    e->SetSelLength(0);
  };
  at(9);  // in the day
  Key(VK_UP);
  Pump();
  // The day steps through 1 to 31 whatever the month, so 30 February can be shown for a while. It
  // must not be taken for a value.
  EXPECT_EQ(e->EditText(), "2024-02-30");
  EXPECT_EQ(e->SelStart(), 8);
  EXPECT_EQ(e->SelLength(), 2) << "the stepped element is selected";
  EXPECT_TRUE(e->Value().IsNull()) << "no such day while stepping";
  // From 30 the two presses give 31 and then 01.
  Key(VK_UP);
  Key(VK_UP);
  Pump();
  EXPECT_EQ(e->EditText(), "2024-02-01") << "past 31 the day starts again";
  EXPECT_EQ(e->Value().AsDateTime(), EncodeDate(2024, 2, 1));
  at(5);  // the month
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  // Each element wraps by itself: 02 goes to 01 and then to 12, and the year stays 2024. The step
  // up from 12 below leaves the year alone as well.
  EXPECT_EQ(e->EditText(), "2024-12-01") << "below January comes December";
  Key(VK_UP);
  Pump();
  EXPECT_EQ(e->EditText(), "2024-01-01");

  // The leap day stepped into a year without one: no value while stepping, the last
  // day of February when the editor is left.
  e->SetValue(VarFromDateTime(EncodeDate(2024, 2, 29)));
  at(0);
  Key(VK_UP);
  Pump();
  EXPECT_EQ(e->EditText(), "2025-02-29");
  EXPECT_TRUE(e->Value().IsNull());
  // Leaving is the step that mends the text: day 29 is cut to 28, the last one in February 2025,
  // and only then does the field get a date.
  Focus(Elsewhere());
  EXPECT_EQ(e->EditText(), "2025-02-28");
  EXPECT_EQ(qry->FieldByName("生日")->AsDateTime(), EncodeDate(2025, 2, 28) + EncodeTime(8, 30, 0, 0))
      << "the field keeps its time of day";

  // The wheel steps too.
  Focus(e);
  at(9);
  const TPoint c = CentreOf(e);
  // The pointer is put over the editor before the wheel turns. A delta of 120 is one notch and
  // steps by one; its sign gives the direction.
  InjectMouseMove(c.X, c.Y);
  InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(e->EditText(), "2025-02-29");
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(e->EditText(), "2025-02-28");
  qry->Cancel();
}

TEST_F(DateTimeEdit, ATwoDigitYearStepsWithinItsTwoDigits) {
  ShowForm();
  auto* e = Editor<TDBDateTimeEditEh>();
  e->SetEditFormat("DD/MM/YY");
  // A format of one's own moves the editor to the custom kind.
  EXPECT_EQ(e->Kind(), dtkCustomEh);
  e->SetValue(VarFromDateTime(EncodeDate(1999, 12, 31)));
  EXPECT_EQ(e->EditText(), "31-12-99");
  Focus(e);
  e->SetSelStart(6);
  e->SetSelLength(0);
  Key(VK_UP);
  Pump();
  // 99 wraps to 00, and the two digits are then read through the window around now, so the value
  // goes from 1999 to 2000 and not to 1900.
  EXPECT_EQ(e->EditText(), "31-12-00");
  EXPECT_EQ(e->Value().AsDateTime(), EncodeDate(2000, 12, 31));
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(e->EditText(), "31-12-99");
}

TEST_F(DateTimeEdit, LeavingCompletesATypedDayFromToday) {
  ShowForm();
  auto* e = Editor<TDBDateTimeEditEh>();
  e->SetEditFormat("DD/MM/YYYY");
  Focus(e);
  // Only the day is typed; the month and year come from the fixture's clock, 15 March 2026.
  Type(u8"12");
  Pump();
  Focus(Elsewhere());
  EXPECT_EQ(e->Value().AsDateTime(), EncodeDate(2026, 3, 12));
  EXPECT_EQ(e->EditText(), "12-03-2026");
  EXPECT_EQ(e->DataLink()->UnboundValue.AsDateTime(), EncodeDate(2026, 3, 12));

  // A day the month does not have becomes its last day.
  Focus(e);
  Key(VK_HOME);
  // The digits overwrite 12 and 03 and pass over the separator between them. The year 2026 is left
  // from before, and 31 April is cut to 30 April.
  Type(u8"3104");
  Pump();
  Focus(Elsewhere());
  EXPECT_EQ(e->EditText(), "30-04-2026");

  // An empty text stays Null.
  e->Clear();
  // Merely entering and leaving must not start the completion from today, or an empty field would
  // gain a date by being tabbed through.
  Focus(e);
  Focus(Elsewhere());
  EXPECT_TRUE(e->Value().IsNull());
  EXPECT_EQ(e->EditText(), "  -  -    ");
}

TEST_F(DateTimeEdit, ATypedSeparatorSelectsTheNextElement) {
  ShowForm();
  auto* e = Editor<TDBDateTimeEditEh>();
  e->SetEditFormat("DD/MM/YYYY");
  Focus(e);
  Key(VK_HOME);
  Type(u8"12-");
  Pump();
  EXPECT_EQ(e->SelStart(), 3);
  EXPECT_EQ(e->SelLength(), 2) << "the month";
  Type(u8"5-");
  Pump();
  EXPECT_EQ(e->SelStart(), 6);
  EXPECT_EQ(e->SelLength(), 4) << "the year, after a one-digit month";

  // In a time editor the time separator jumps in the editor's own layout.
  e->SetKind(dtkTimeEh);
  EXPECT_EQ(e->EditFormat(), "HH:NN:SS");
  Key(VK_HOME);
  Type(u8"9:");
  Pump();
  EXPECT_EQ(e->SelStart(), 3);
  EXPECT_EQ(e->SelLength(), 2);
}

TEST_F(DateTimeEdit, ATimeEditorKeepsTheDateOfItsField) {
  OpenStaff();
  auto* e = Editor<TDBDateTimeEditEh>("生日");
  e->SetKind(dtkTimeEh);
  EXPECT_EQ(e->EditText(), "08:30:00");
  Focus(e);
  Key(VK_HOME);
  // The six digits fill hours, minutes and seconds, passing over the colons.
  Type(u8"103000");
  Pump();
  Focus(Elsewhere());
  // The new time is joined to the date already in the field, 29 February, which this editor does
  // not show.
  EXPECT_EQ(qry->FieldByName("生日")->AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(10, 30, 0, 0));
  qry->Post();

  // Without a value the time stands on 1 January 1900.
  auto* t = Editor<TDBDateTimeEditEh>(nullptr, 10, 40);
  t->SetKind(dtkTimeEh);
  Focus(t);
  Type(u8"103000");
  Pump();
  EXPECT_EQ(t->Value().AsDateTime(), EncodeDate(1900, 1, 1) + EncodeTime(10, 30, 0, 0));
}

TEST_F(DateTimeEdit, TheCalendarPicksADayAndKeepsTheTimeOfDay) {
  OpenStaff();
  auto* e = Editor<TDBDateTimeEditEh>("生日");
  e->SetKind(dtkDateTimeEh);
  EXPECT_EQ(e->EditText(), "2024-02-29 08:30:00");
  Focus(e);
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  ASSERT_TRUE(e->CalendarDropped());
  TPopupMonthCalendarEh* cal = e->Calendar();
  EXPECT_TRUE(IsWindowVisible(cal->Handle()));
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 2, 29));
  // The main button stays pressed for as long as the calendar is open and is released when it
  // closes.
  EXPECT_TRUE(e->ButtonControl(0)->LatchedDown());
  EXPECT_TRUE(e->Focused()) << "the calendar does not take the focus";
  // Arrow keys go to the calendar; Enter takes its day.
  Key(VK_RIGHT);
  Pump();
  // The step goes over the end of the leap month: one day after 29 February 2024 is 1 March.
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 3, 1));
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(e->CalendarDropped());
  EXPECT_FALSE(IsWindowVisible(cal->Handle()));
  EXPECT_FALSE(e->ButtonControl(0)->LatchedDown());
  EXPECT_EQ(e->EditText(), "2024-03-01 08:30:00");

  // A click on a day picks it; Esc closes without a change.
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  ASSERT_TRUE(e->CalendarDropped());
  TPoint day;
  bool found = false;
  // Where a day is drawn depends on the control's own layout, so the client area is probed every 2
  // pixels until the calendar itself reports 20 March. Both loops test found, so the first hit
  // ends the search.
  for (int y = 0; y < cal->ClientHeight() && !found; y += 2)
    for (int x = 0; x < cal->ClientWidth() && !found; x += 2) {
      MCHITTESTINFO info{};
      // The control needs the size of the structure filled in before the message is sent.
      info.cbSize = sizeof info;
      info.pt = POINT(x, y);
      const UINT hit = static_cast<UINT>(SendMessageA(cal->Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
      if (hit == MCHT_CALENDARDATE && info.st.wDay == 20 && info.st.wMonth == 3) {
        day = TPoint(x, y);
        found = true;
      }
    }
  ASSERT_TRUE(found);
  // The hit test works in client coordinates, while Click takes a point on the screen.
  Click(cal->ClientToScreen(day));
  Pump();
  EXPECT_FALSE(e->CalendarDropped());
  EXPECT_EQ(e->EditText(), "2024-03-20 08:30:00");
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(e->CalendarDropped());
  EXPECT_EQ(e->EditText(), "2024-03-20 08:30:00");
  Focus(Elsewhere());
  // Picking a day changed the editor; the field is checked after the focus has left, when the
  // value has been written with its 08:30.
  EXPECT_EQ(qry->FieldByName("生日")->AsDateTime(), EncodeDate(2024, 3, 20) + EncodeTime(8, 30, 0, 0));
  qry->Cancel();
}

}  // namespace
}  // namespace editorstest
