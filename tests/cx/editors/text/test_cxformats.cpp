// The format controller: descriptions parsed from format strings, the masks and
// display formats made of them for a Chinese system, and a change of the regional
// settings or the clock reaching the listeners through the hidden window.
#include "cx/editors/text/cxFormats.h"

#include "cx/editors/text/cxDateUtils.h"
#include "cx/editors/text/cxRegExpr.h"
#include "platform/core/locale.h"
#include "platform/core/sysutils.h"
#include "platform/shell/kernel.h"
#include "platform/win/winuser.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

namespace {

// The regional settings of the system as it came, before and after each test.
void ResetLocale() {
  // The system's settings are put back first, because GetFormatSettings then reads them into
  // FormatSettings().
  ResetRegionalSettings();
  GetFormatSettings();
}

// Tests here overwrite FormatSettings(), the locale and fields of the shared controller. Each
// therefore starts from the system's own settings, and TearDown restores them and finalizes the
// formats unit, so that no test depends on the one before it.
class Formats : public ::testing::Test {
 protected:
  void SetUp() override { ResetLocale(); }
  void TearDown() override {
    ResetLocale();
    cxFormatsFinalization();
  }
};

// "Y:YYYY L:- M:M ..." for the items of a description.
AnsiString Describe(const TcxDateTimeFormatInfo& Info) {
  // Indexed by the item's kind, so the order must follow the enumeration; a kind inserted in the
  // middle would shift every name after it.
  static const char* const kinds[] = {"L", "Y", "M", "D", "H", "N", "S", "Z", "AP", "DS", "TS"};
  AnsiString s;
  for (const TcxDateTimeFormatItem& i : Info.Items) {
    if (!s.empty()) s += " ";
    s += kinds[i.Kind];
    // Items without text show their kind alone, as the date separator does: "dd/MM/yyyy" becomes
    // "D:DD DS M:MM DS Y:YYYY".
    if (!i.Data.empty()) s += ":" + i.Data;
  }
  return s;
}

AnsiString Parsed(const AnsiString& Format) {
  TcxDateTimeFormatInfo info;
  cxParseDateTimeFormat(Format, info);
  return Describe(info);
}

// The meaning of an item depends on its surroundings. An m after an hour is minutes (N), otherwise
// it is the month. The hour carries 12 or 24 in front of its letters, according to whether an
// AM/PM item is present: "h:mm:ss AMPM" gives 12H, "H:mm:ss" gives 24H. A slash or colon becomes a
// separator item, while a dash stays a literal.
TEST_F(Formats, FormatStringsParsed) {
  static const struct {
    const char* Format;
    const char* Items;
  } cases[] = {
      {"yyyy-M-d", "Y:YYYY L:- M:M L:- D:D"},
      {"dd/MM/yyyy", "D:DD DS M:MM DS Y:YYYY"},
      {"yyyy'年'M'月'd'日'", "Y:YYYY L:年 M:M L:月 D:D L:日"},
      {"yy.mmmm.d zzz", "Y:YY L:. M:MMMM L:. D:D L:  Z:ZZZ"},
      {"h:mm:ss AMPM", "H:12H TS N:NN TS S:SS L:  AP:AMPM"},
      {"H:mm:ss", "H:24H TS N:NN TS S:SS"},
      {"hh:nn a/p", "H:12HH TS N:NN L:  AP:a/p"},
      {"hh 'h' mm", "H:24HH L: h  N:NN"},                    // a quoted literal does not stop m from meaning minutes
      {"yyyy-MM-dd AM/PM", "Y:YYYY L:- M:MM L:- D:DD L: "},  // no hour: the AM/PM item goes
      {"dddd aaaa", "D:DDDD L: "},                           // a second day is ignored
      {"ddddd", "Y:YYYY L:- M:M L:- D:D"},                   // the short date
      {"c", "Y:YYYY L:- M:M L:- D:D L:  H:24H TS N:NN TS S:SS"},
      {"", "Y:YYYY L:- M:M L:- D:D L:  H:24H TS N:NN TS S:SS"},
      {"\"x\"yyyy", "L:x Y:YYYY"},
      {"gg yyyy", ""},  // an era cannot be read
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.Format), c.Items) << c.Format;
}

TEST_F(Formats, NestedFormatsStopAtTheThirdLevel) {
  // A short date that names itself would nest without end.
  FormatSettings().ShortDateFormat = "ddddd";
  // The whole description is dropped, with no partial list left behind.
  EXPECT_EQ(Parsed("ddddd"), "");
  FormatSettings().ShortDateFormat = "yyyy";
  // The chain is now three deep and ends: "dddddd" names the long date, that names the short date,
  // and the short date is "yyyy".
  FormatSettings().LongDateFormat = "ddddd";
  EXPECT_EQ(Parsed("dddddd"), "Y:YYYY");
}

TEST_F(Formats, MasksAndDisplayFormatsOfOneFormat) {
  TcxDateTimeFormatInfo date, time;
  cxParseDateTimeFormat("yyyy-M-d", date);
  // The single M and d still get two places each. In an edit mask the part after the first
  // semicolon says that literals are kept in the text, and the last part is the character shown
  // for a blank.
  EXPECT_EQ(cxStandardMask(date, fmvDate), "!9999\\-99\\-99;1; ");
  EXPECT_EQ(cxEditDisplayFormat(date), "yyyy'-'mm'-'dd");
  // Single day and month digits are doubled so that the text has a fixed width; a month name such
  // as MMM is left alone.
  EXPECT_EQ(cxDateEditFormatText("yyyy-M-d"), "yyyy-MM-dd");
  EXPECT_EQ(cxDateEditFormatText("d/M/yyyy"), "dd/MM/yyyy");
  EXPECT_EQ(cxDateEditFormatText("dd MMM yyyy"), "dd MMM yyyy");

  cxParseDateTimeFormat("h:mm:ss AMPM", time);
  EXPECT_EQ(cxStandardMask(time, fmvTime), "00:00:00\\ cccc;1;0");  // 上午 takes four bytes
  // The 12-hour clock takes 1 to 12, with or without a leading zero. The AM/PM word may be left
  // out, as the final question mark shows.
  EXPECT_EQ(cxRegExprTimeMask(time), "(0?[1-9]|1[012])\\:[0-5]?\\d\\:[0-5]?\\d' '('上午'|'下午')?");
  EXPECT_EQ(cxEditDisplayFormat(time), "hh:nn:ss' 'ampm");
  // The same description is parsed into again; its old items must be replaced, or the AM/PM part
  // would still be in the mask.
  cxParseDateTimeFormat("H:mm:ss", time);
  EXPECT_EQ(cxRegExprTimeMask(time), "([01]?\\d|2[0-3])\\:[0-5]?\\d\\:[0-5]?\\d");

  cxParseDateTimeFormat("dd/MMMM/yy", date);
  // Changed after the parse on purpose. The separator item does not store the character, so the
  // expression below picks up the space that is current when the mask is made.
  FormatSettings().DateSeparator = ' ';
  // A month written as a name can be entered as a number or as a name. The day part takes 1 to 31:
  // 10, 20 and 30 come from the second alternative, because the first needs a last digit from 1 to
  // 9.
  EXPECT_EQ(cxRegExprDateMask(date),
            "([012]?[1-9]|[123]0|31)' '((0?[1-9]|1[012])|('一月'|'二月'|'三月'|'四月'|'五月'|'六月'|'七月'|'八月'|"
            "'九月'|'十月'|'十一月'|'十二月'))' '\\d\\d");
  // The slash stays in this mask although the separator is now a space, as an edit mask itself
  // uses the slash to stand for the date separator. The description has no time items, so asking
  // for date and time yields the date alone.
  EXPECT_EQ(cxStandardMask(date, fmvDateTime), "!99/lll/99;1; ");
}

TEST_F(Formats, PositionsInTheDisplayedText) {
  TcxDateTimeFormatInfo info;
  cxParseDateTimeFormat("dd/MM/yyyy", info);
  // Two digits, a separator, two digits, a separator and four digits make 10. Positions count from
  // 1, so 0 and 11 are the first ones outside at either end.
  EXPECT_EQ(TcxFormatController::GetFormatTextLength(info), 10);
  static const struct {
    int Pos;
    bool Found;
    TcxDateTimePartKind Kind;
    int Start, Length;
  } cases[] = {{0, false, dpLiteral, 0, 0},      {1, true, dpDay, 1, 2},  {2, true, dpDay, 1, 2},
               {3, true, dpDateSeparator, 3, 1}, {7, true, dpYear, 7, 4}, {10, true, dpYear, 7, 4},
               {11, false, dpLiteral, 0, 0}};
  for (const auto& c : cases) {
    TcxFormatPartPosition p;
    ASSERT_EQ(TcxFormatController::FindFormatItemAtPos(info, c.Pos, p), c.Found) << c.Pos;
    // The position record is compared only for a hit.
    if (!c.Found) continue;
    EXPECT_EQ(p.Kind, c.Kind) << c.Pos;
    EXPECT_EQ(p.Start, c.Start) << c.Pos;
    EXPECT_EQ(p.Length, c.Length) << c.Pos;
  }
  cxParseDateTimeFormat("H:mm AMPM", info);
  TcxFormatPartPosition p;
  // Position 7 falls in the AM/PM item whether the hour is counted as one digit or two: the item
  // starts at 6 or 7 and is four long.
  ASSERT_TRUE(TcxFormatController::FindFormatItemAtPos(info, 7, p));
  EXPECT_EQ(p.Kind, dpAmPm);
  EXPECT_EQ(p.Length, 4);
  EXPECT_EQ(p.AmPmStyle, 2);
}

TEST_F(Formats, CurrencyFormats) {
  TFormatSettings& fs = FormatSettings();
  EXPECT_EQ(cxCurrencyDisplayFormat(), "￥,0.00;￥-,0.00");  // the Chinese system's own
  fs.CurrencyString = "$";
  // Layout 0 puts the symbol in front without a space, and negative layout 1 puts the minus before
  // the symbol.
  fs.CurrencyFormat = 0;
  fs.NegCurrFormat = 1;
  EXPECT_EQ(cxCurrencyDisplayFormat(), "$,0.00;-$,0.00");
  fs.CurrencyString = "Fr.";
  // Layout 3 puts the symbol behind the number after a space; negative layout 8 does the same with
  // a leading minus. The point of "Fr." comes out quoted, since a bare one would be read as the
  // decimal point.
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  fs.CurrencyDecimals = 0;
  EXPECT_EQ(cxCurrencyDisplayFormat(), ",0. Fr'.';-,0. Fr'.'");
  // The negative layouts of Windows run from 0 to 15, so 16 is the first value without one.
  fs.NegCurrFormat = 16;
  fs.CurrencyString = "";
  EXPECT_EQ(cxCurrencyDisplayFormat(), ";");
}

TEST_F(Formats, TheChineseSystemsMasks) {
  TcxFormatController* c = GetFormatController();
  // Both calls return the same object, so a field set through one pointer is seen by all users of
  // the controller.
  EXPECT_EQ(c, GetFormatController());
  EXPECT_EQ(c->FirstDayOfWeek, 1);  // Monday
  EXPECT_EQ(c->DateEditFormatText, "yyyy-MM-dd");
  EXPECT_EQ(c->DateEditDisplayFormat, "yyyy'-'mm'-'dd");
  EXPECT_EQ(c->DateTimeEditDisplayFormat, "yyyy'-'mm'-'dd' 'hh:nn:ss");
  EXPECT_EQ(c->DateMaskStandard, "!9999\\-99\\-99;1; ");
  EXPECT_EQ(c->DateMaskFromFormat, c->DateMaskStandard);
  EXPECT_EQ(c->DateTimeMaskStandard, "!9999\\-99\\-99\\ 99:99:99;1; ");
  EXPECT_EQ(c->CurrencyDisplayFormat, "￥,0.00;￥-,0.00");

  static const struct {
    const char* Text;
    bool Date, DateTime;
  } texts[] = {
      {"2024-3-15", true, false},
      {"2024-03-15", true, false},
      {"2024-三月-15", true, false},
      {"2024-十二月-31", true, false},
      {"today+3", true, true},
      {"eom-1", true, true},
      {"now", false, true},
      {"2024-3-15 13:45:00", false, true},
      {"2024-3-15 9:5:7", false, true},
      {"2024-13-1", false, false},
      {"2024-3-32", false, false},
      {"today+12345", false, false},
  };
  TcxRegExpr date, dateTime;
  date.Compile(c->DateMaskRegExpr);
  dateTime.Compile(c->DateTimeMaskRegExpr);
  for (const auto& t : texts) {
    for (auto [r, expected] : {std::pair{&date, t.Date}, std::pair{&dateTime, t.DateTime}}) {
      // The two expressions are compiled once and used for all the texts, so the state left by the
      // last text has to be cleared.
      r->Restart();
      bool all = true;
      for (size_t i = 0, size = 0; all && i < strlen(t.Text); i += size) {
        // A Chinese character takes more than one byte, so the loop advances by the size reported
        // here and not by one. The size is set before the loop's step uses it.
        TcxRegExprChar ch = cxRegExprCharAt(t.Text, i, &size);
        all = r->Feed(ch);
      }
      // Two things are needed: no character was refused, and the text is complete. The second
      // matters for "2024-3-15", which is a whole date but not yet a date and time.
      EXPECT_EQ(all && r->InFinalState(), expected) << t.Text << (r == &date ? " as a date" : " as a date and time");
    }
  }
}

TEST_F(Formats, WeeksStartWhereTheLocaleSays) {
  // Windows counts the days from Monday as 0, the controller from Sunday as 0. The result is the
  // setting plus one, modulo seven: 6 gives 0, 0 gives 1, 2 gives 3.
  for (auto [setting, first] : {std::pair{"6", 0}, std::pair{"0", 1}, std::pair{"2", 3}}) {
    ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, setting));
    GetFormatController()->Refresh();
    EXPECT_EQ(GetFormatController()->FirstDayOfWeek, first) << setting;
  }
  // The flag marks the day as chosen by the program, and Refresh then leaves it alone. The locale
  // still says "2", which would otherwise bring back 3.
  GetFormatController()->AssignedStartOfWeek = true;
  GetFormatController()->FirstDayOfWeek = 4;
  GetFormatController()->Refresh();
  EXPECT_EQ(GetFormatController()->FirstDayOfWeek, 4);
}

TEST_F(Formats, AnEraInTheDateFormatLeavesNoMask) {
  FormatSettings().ShortDateFormat = "gg yyyy-M-d";
  TcxFormatController* c = GetFormatController();
  // Refresh works from FormatSettings() as it stands and does not reload the short date from the
  // system, so the era set above is still there.
  c->Refresh();
  EXPECT_TRUE(c->ShortDateItems.Items.empty());
  EXPECT_EQ(c->DateMaskStandard, "");
  // Before, the smart words were still added around the empty date part: a mask that
  // does not compile.
  EXPECT_EQ(c->DateMaskRegExpr, "");
  EXPECT_EQ(c->DateTimeMaskRegExpr, "");
}

// ---------------------------------------------------------------------------------
// Listeners

class TSettingsListener : public IcxFormatSettingsListener {
 public:
  void FormatSettingsChanged() override {
    // Counted before the throw, so that a failing listener can still be shown to have been called.
    ++changes;
    // Read during the call, to record what the controller offers a listener at that moment and not
    // after the round is over.
    seen = GetFormatController()->DateEditFormatText;
    if (fail) throw Exception("listener failed");
  }
  int changes = 0;
  AnsiString seen;
  bool fail = false;
};

// Carries both interfaces but is registered once, through the same AddListener. Separate counters
// tell which of the two notices arrived.
class TClockListener : public TSettingsListener, public IcxSystemTimeListener {
 public:
  void SystemTimeChanged() override { ++clockChanges; }
  int clockChanges = 0;
};

class FormatListeners : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    ResetLocale();
  }
  void TearDown() override {
    // The controller and its hidden window go while the headless system is still up; the base
    // class takes that down last.
    cxFormatsFinalization();
    ResetLocale();
    THeadlessTest::TearDown();
  }
  static void Broadcast(UINT Msg, const char* Section = nullptr) {
    // SendMessage returns only after the windows have handled the message, so the counters can be
    // checked on the next line. For a settings change the last parameter names the section that
    // changed.
    SendMessageA(HWND_BROADCAST, Msg, 0, reinterpret_cast<LPARAM>(Section));
  }
};

TEST_F(FormatListeners, TheHiddenWindowLivesWhileListenersDo) {
  TcxFormatController* c = GetFormatController();
  TSettingsListener a, b;
  EXPECT_EQ(c->Window(), nullptr);
  c->AddListener(&a);
  const HWND first = c->Window();
  ASSERT_NE(first, nullptr);
  // A second registration of the same listener is ignored, so a single RemoveListener is enough to
  // take it out.
  c->AddListener(&a);
  EXPECT_EQ(c->ListenerCount(), 1);
  c->AddListener(&b);
  c->RemoveListener(&a);
  // Removing one of two listeners must not recreate the window; the handle stays the same until
  // the last one leaves.
  EXPECT_EQ(c->Window(), first);
  c->RemoveListener(&b);
  EXPECT_EQ(c->Window(), nullptr);
  // The window itself has to be destroyed, beyond the controller forgetting its handle.
  EXPECT_FALSE(IsWindow(first));
  c->AddListener(&a);
  EXPECT_NE(c->Window(), nullptr);
  EXPECT_TRUE(IsWindow(c->Window()));
  c->RemoveListener(&a);
}

TEST_F(FormatListeners, ARegionalSettingsChangeReachesTheListeners) {
  TcxFormatController* c = GetFormatController();
  TSettingsListener a, b;
  c->AddListener(&a);
  c->AddListener(&b);
  // Writing the locale tells nobody by itself; the listeners hear of it only through the broadcast
  // below.
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, "yyyy/M/d"));
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, "/"));

  Broadcast(WM_SETTINGCHANGE, "windows");  // another section
  EXPECT_EQ(a.changes, 0);
  // With updating switched off, even the right section is ignored, and the change already made to
  // the locale stays unread.
  Application->SetUpdateFormatSettings(false);
  Broadcast(WM_SETTINGCHANGE, "intl");
  EXPECT_EQ(a.changes, 0);
  Application->SetUpdateFormatSettings(true);

  Broadcast(WM_SETTINGCHANGE, "intl");
  EXPECT_EQ(a.changes, 1);
  EXPECT_EQ(b.changes, 1);
  EXPECT_EQ(a.seen, "yyyy/MM/dd");  // re-read before the listeners are told
  EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy/M/d");
  EXPECT_EQ(FormatSettings().DateSeparator, '/');
  EXPECT_EQ(c->DateMaskStandard, "!9999/99/99;1; ");
  TcxRegExpr r;
  r.Compile(c->DateMaskRegExpr);
  AnsiString accepted;
  // Filled with the part of the text the expression takes. Equality with the input shows that
  // nothing was refused, single-digit month included.
  r.FeedText("2024/3/15", accepted);
  EXPECT_EQ(accepted, "2024/3/15");
  EXPECT_TRUE(r.InFinalState());
  c->RemoveListener(&a);
  c->RemoveListener(&b);
}

TEST_F(FormatListeners, AFailingListenerKeepsNoOtherFromTheNews) {
  TcxFormatController* c = GetFormatController();
  std::vector<AnsiString> reported;
  Application->OnException = [&](TObject*, Exception* E) { reported.push_back(E->Message()); };
  TSettingsListener a, b;
  a.fail = true;
  // The failing listener is added first, so that its exception comes before the turn of b.
  c->AddListener(&a);
  c->AddListener(&b);
  Broadcast(WM_SETTINGCHANGE, "intl");
  EXPECT_EQ(a.changes, 1);
  // Before, the exception ended the notification and b kept stale formats.
  EXPECT_EQ(b.changes, 1);
  // The exception is handed to the application's handler, once and with its message, and does not
  // reach the sender of the broadcast.
  EXPECT_EQ(reported, std::vector<AnsiString>{"listener failed"});
  // The handler refers to the local vector, so it must be detached before the test returns.
  Application->OnException = nullptr;
  c->RemoveListener(&a);
  c->RemoveListener(&b);
}

TEST_F(FormatListeners, AClockChangeReachesTheClockListeners) {
  TcxFormatController* c = GetFormatController();
  TSettingsListener a;
  TClockListener b;
  c->AddListener(&a);
  c->AddListener(&b);
  Broadcast(WM_TIMECHANGE);
  EXPECT_EQ(b.clockChanges, 1);
  // A clock change is no format change: a plain settings listener hears nothing, and b is told
  // only through its clock interface.
  EXPECT_EQ(a.changes, 0);
  EXPECT_EQ(b.changes, 0);
  c->RemoveListener(&a);
  c->RemoveListener(&b);
}

}  // namespace
