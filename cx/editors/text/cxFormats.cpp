/*
 * Turns the locale's date, time and currency settings into part lists, input masks,
 * regular-expression masks and display formats. A format string goes through the parser into a
 * TcxDateTimeFormatInfo, and the mask, display and position functions walk that same list, which
 * keeps their texts aligned. The controller's Refresh runs this chain and leaves the results in
 * its public fields. Its hidden window exists while there are listeners; on a regional settings
 * message it reloads the settings, refreshes and only then notifies. The first controller
 * constructed registers itself as the shared one, and the unit's exit code frees it.
 */
#include "cx/editors/text/cxFormats.h"

#include "cx/editors/text/cxDateUtils.h"
#include "platform/core/encoding.h"
#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/shell/kernel.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstring>

namespace {

// Set by Refresh when empty, and cleared by the destructor or the exit code.
TcxFormatController* g_controller = nullptr;

// Size in bytes of the character at I.
size_t CharSize(const AnsiString& S, size_t I) {
  // A lead byte that ends the string counts as one byte, so loops stepping by this size never run
  // past the end.
  return I + 1 < S.size() && IsDBCSLeadByte(static_cast<unsigned char>(S[I])) ? 2 : 1;
}

// Literal text of a regular-expression mask: in apostrophes, an apostrophe doubled.
AnsiString QuotedLiteral(const AnsiString& S) { return QuotedStr(S); }

// A separator of the locale in a regular-expression mask.
AnsiString SeparatorMask(char Separator) {
  // No separator adds nothing, a space is quoted and another character is escaped: '.' becomes \.
  // and so matches just a dot.
  if (Separator == '\0') return AnsiString();
  if (Separator == ' ') return "' '";
  return AnsiString("\\") + Separator;
}

size_t LongerAmPm() { return std::max(FormatSettings().TimeAMString.size(), FormatSettings().TimePMString.size()); }

// Case is ignored because the parser stores this marker as the format spells it, so "a/p" arrives
// here unchanged.
bool IsAP(const AnsiString& Data) { return SameText(Data, "A/P"); }
bool IsAMPMSlash(const AnsiString& Data) { return SameText(Data, "AM/PM"); }

// Width of an item in the edit text, in bytes. It has to agree with cxStandardMask and
// cxEditDisplayFormat: names take 3 even for "MMMM", numbers take 2, and milliseconds take 0
// because neither function writes them.
int DisplayedLength(const TcxDateTimeFormatItem& Item) {
  switch (Item.Kind) {
    case dpLiteral: return static_cast<int>(Item.Data.size());
    case dpYear: return Item.Data == "YY" ? 2 : 4;
    case dpMonth:
    case dpDay: return Item.Data.size() > 2 ? 3 : 2;
    case dpHour:
    case dpMinute:
    case dpSecond: return 2;
    case dpAmPm: return IsAP(Item.Data) ? 1 : IsAMPMSlash(Item.Data) ? 2 : static_cast<int>(LongerAmPm());
    case dpDateSeparator:
    case dpTimeSeparator: return 1;
    default: return 0;
  }
}

// Fills one description from a format and the locale formats it refers to. Nested formats run
// through the same object, so the item list and lastLetter_ continue across them.
class TFormatParser {
 public:
  explicit TFormatParser(TcxDateTimeFormatInfo& Info) : info_(Info) {}

  bool Parse(const AnsiString& F, int Depth) {
    const TFormatSettings& fs = FormatSettings();
    bool hourSeen = false, amPmSeen = false;
    // Expands a locale format in place. Formats at depth 0 and 1 may expand further; at depth 2 a
    // reference is skipped and counts as success, which ends a locale format that refers to
    // itself.
    auto nested = [&](const AnsiString& format) {
      return Depth >= 2 || Parse(format.empty() ? "C" : format, Depth + 1);
    };
    for (size_t i = 0; i < F.size();) {
      const char raw = F[i];
      // Copied whole, because the second byte of such a character can equal a format letter.
      if (CharSize(F, i) == 2) {
        Literal(F.substr(i, 2));
        i += 2;
        continue;
      }
      const char c = UpCase(raw);
      // Length of the run of the same character, case included: "Mm" is two runs of one.
      size_t n = 1;
      while (i + n < F.size() && F[i + n] == raw) ++n;
      auto take = [&](size_t count) { return F.substr(i, count); };
      switch (c) {
        case '"':
        case '\'': {
          // Without a closing quote the rest of the format is literal.
          const size_t close = F.find(raw, i + 1);
          Literal(F.substr(i + 1, close == AnsiString::npos ? AnsiString::npos : close - i - 1));
          i = close == AnsiString::npos ? F.size() : close + 1;
          continue;
        }
        case '/':
          // Stored without data: the mask functions look the character up in the settings or write
          // the generic one.
          Add(dpDateSeparator, "");
          i += 1;
          continue;
        case ':':
          Add(dpTimeSeparator, "");
          i += 1;
          continue;
        case 'A':
          // Four A's are tested before three, or "AAAA" would be read as the short day name plus a
          // stray letter.
          if (SameText(take(5), "AM/PM")) {
            Add(dpAmPm, take(5)), i += 5, amPmSeen = true;
          } else if (SameText(take(3), "A/P")) {
            Add(dpAmPm, take(3)), i += 3, amPmSeen = true;
          } else if (SameText(take(4), "AMPM")) {
            Add(dpAmPm, "AMPM"), i += 4, amPmSeen = true;
          } else if (SameText(take(4), "AAAA")) {
            Add(dpDay, "DDDD"), i += 4;
          } else if (SameText(take(3), "AAA")) {
            Add(dpDay, "DDD"), i += 3;
          } else {
            Literal(AnsiString(1, raw)), i += 1;
            continue;
          }
          break;
        case 'C':
          if (!nested(fs.ShortDateFormat)) return false;
          Literal(" ");
          if (!nested(fs.LongTimeFormat)) return false;
          i += 1;
          break;
        case 'D':
          // One to four letters are a day, five the short date format, six or more the long one.
          if (n <= 4) Add(dpDay, AnsiString(n, 'D'));
          else if (!nested(n == 5 ? fs.ShortDateFormat : fs.LongDateFormat)) return false;
          i += n;
          break;
        case 'E':
        case 'Y':
          // One or two letters give "YY", three or more "YYYY".
          Add(dpYear, n > 2 ? "YYYY" : "YY");
          i += n;
          break;
        case 'G': return false;
        case 'H':
          Add(dpHour, AnsiString(std::min<size_t>(n, 2), 'H'));
          hourSeen = true;
          i += n;
          break;
        case 'M':
          // M means minutes when the last format letter was H. Separators and literals do not
          // touch lastLetter_, so "hh:mm" gives minutes while the "MM" of "dd/MM" gives a month.
          if (lastLetter_ == 'H') Add(dpMinute, AnsiString(std::min<size_t>(n, 2), 'N'));
          else Add(dpMonth, AnsiString(std::min<size_t>(n, 4), 'M'));
          i += n;
          break;
        case 'N':
          Add(dpMinute, AnsiString(std::min<size_t>(n, 2), 'N'));
          i += n;
          break;
        case 'S':
          Add(dpSecond, AnsiString(std::min<size_t>(n, 2), 'S'));
          i += n;
          break;
        case 'T':
          if (!nested(n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat)) return false;
          i += n;
          break;
        case 'Z':
          Add(dpMillisecond, AnsiString(std::min<size_t>(n, 3), 'Z'));
          i += n;
          break;
        default:
          Literal(AnsiString(1, raw));
          i += 1;
          continue;
      }
      lastLetter_ = c;
    }
    // Only a level that has an hour itself decides. An outer format without one keeps what a
    // nested time format found.
    if (hourSeen) twelveHours_ = amPmSeen;
    return true;
  }

  bool TwelveHours() const { return twelveHours_; }

 private:
  void Add(TcxDateTimePartKind Kind, const AnsiString& Data) {
    // The first item of a kind wins and later ones are dropped: "ddd dd" keeps just "DDD".
    // Separators may repeat, as in "dd/MM/yyyy".
    if (Kind != dpDateSeparator && Kind != dpTimeSeparator && info_.HasItemOfKind[Kind]) return;
    info_.Items.push_back({Kind, Data});
    info_.HasItemOfKind[Kind] = true;
  }
  void Literal(const AnsiString& Text) {
    if (Text.empty()) return;
    // Neighbouring literals are joined, so a run of literal text is one item and one position
    // range.
    if (!info_.Items.empty() && info_.Items.back().Kind == dpLiteral) {
      info_.Items.back().Data += Text;
      return;
    }
    info_.Items.push_back({dpLiteral, Text});
    info_.HasItemOfKind[dpLiteral] = true;
  }

  TcxDateTimeFormatInfo& info_;
  char lastLetter_ = 0;
  bool twelveHours_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------
// Format descriptions and what is made of them

bool cxParseDateTimeFormat(const AnsiString& Format, TcxDateTimeFormatInfo& Info) {
  // The description may still hold an earlier parse, as the controller's fields do on each
  // Refresh.
  Info = TcxDateTimeFormatInfo();
  TFormatParser parser(Info);
  if (!parser.Parse(Format.empty() ? "C" : Format, 0)) {
    Info = TcxDateTimeFormatInfo();
    return false;
  }
  auto find = [&](TcxDateTimePartKind kind) {
    return std::find_if(Info.Items.begin(), Info.Items.end(), [kind](const auto& i) { return i.Kind == kind; });
  };
  if (Info.HasItemOfKind[dpHour]) {
    // The hour item carries the clock in front: "h:mm AM/PM" gives "12H", "HH:mm" gives "24HH".
    // cxRegExprTimeMask reads these two characters.
    find(dpHour)->Data.insert(0, parser.TwelveHours() ? "12" : "24");
  } else if (Info.HasItemOfKind[dpAmPm]) {
    // An AM/PM marker without an hour has nothing to qualify. The flag is reset with it to stay in
    // step with the items.
    Info.Items.erase(find(dpAmPm));
    Info.HasItemOfKind[dpAmPm] = false;
  }
  return true;
}

// Builds an edit mask with its two trailing fields: "dd/MM/yyyy" gives "!99/99/9999;1; ", and
// "HH:mm:ss" as fmvTime gives "00:00:00;1;0". An empty description gives an empty mask.
AnsiString cxStandardMask(const TcxDateTimeFormatInfo& Info, TcxFormatMaskVariant Variant) {
  if (Info.Items.empty()) return AnsiString();
  const bool time = Variant == fmvTime;
  AnsiString mask = time ? "" : "!";
  for (const TcxDateTimeFormatItem& item : Info.Items) {
    switch (item.Kind) {
      case dpLiteral:
        // Each literal character gets its own backslash, or a letter or digit with a meaning in
        // masks would act as a code. A double-byte character gets one for both bytes.
        for (size_t i = 0, n; i < item.Data.size(); i += n) {
          n = CharSize(item.Data, i);
          mask += "\\" + item.Data.substr(i, n);
        }
        break;
      case dpYear: mask += item.Data == "YY" ? "99" : "9999"; break;
      case dpMonth:
      case dpDay: mask += item.Data.size() > 2 ? "lll" : "99"; break;
      case dpHour:
      case dpMinute:
      case dpSecond: mask += time ? "00" : "99"; break;
      case dpAmPm:
        mask += IsAP(item.Data)          ? AnsiString("c")
                : IsAMPMSlash(item.Data) ? AnsiString("cc")
                                         : AnsiString(LongerAmPm(), 'c');
        break;
      case dpDateSeparator: mask += "/"; break;
      case dpTimeSeparator: mask += ":"; break;
      default: break;
    }
  }
  return mask + (time ? ";1;0" : ";1; ");
}

AnsiString cxRegExprDateMask(const TcxDateTimeFormatInfo& Info) {
  const TFormatSettings& fs = FormatSettings();
  AnsiString mask;
  for (const TcxDateTimeFormatItem& item : Info.Items) {
    switch (item.Kind) {
      case dpLiteral: mask += QuotedLiteral(item.Data); break;
      case dpYear: mask += item.Data == "YY" ? "\\d\\d" : "\\d\\d\\d\\d"; break;
      // A month may be typed as a number or a name. The long names are accepted for "MMMM", the
      // short ones otherwise.
      case dpMonth: {
        mask += "((0?[1-9]|1[012])|(";
        const AnsiString* names = item.Data.size() == 4 ? fs.LongMonthNames : fs.ShortMonthNames;
        for (int m = 0; m < 12; ++m) mask += (m ? "|" : "") + QuotedLiteral(names[m]);
        mask += "))";
        break;
      }
      // The first branch takes 1 to 9, with or without a leading zero, 11 to 19 and 21 to 29; the
      // others add 10, 20, 30 and 31. "00" does not match.
      case dpDay: mask += "([012]?[1-9]|[123]0|31)"; break;
      case dpDateSeparator: mask += SeparatorMask(fs.DateSeparator); break;
      default: break;
    }
  }
  return mask;
}

AnsiString cxRegExprTimeMask(const TcxDateTimeFormatInfo& Info) {
  const TFormatSettings& fs = FormatSettings();
  AnsiString mask;
  for (const TcxDateTimeFormatItem& item : Info.Items) {
    switch (item.Kind) {
      case dpLiteral: mask += QuotedLiteral(item.Data); break;
      // The prefix from cxParseDateTimeFormat picks 1 to 12 or 0 to 23.
      case dpHour: mask += item.Data.compare(0, 2, "12") == 0 ? "(0?[1-9]|1[012])" : "([01]?\\d|2[0-3])"; break;
      case dpMinute:
      case dpSecond: mask += "[0-5]?\\d"; break;
      case dpAmPm:
        mask += "(";
        if (IsAP(item.Data)) mask += "A|P";
        else if (IsAMPMSlash(item.Data)) mask += "AM|PM";
        else mask += QuotedLiteral(fs.TimeAMString) + "|" + QuotedLiteral(fs.TimePMString);
        mask += ")?";
        break;
      case dpTimeSeparator: mask += SeparatorMask(fs.TimeSeparator); break;
      default: break;
    }
  }
  return mask;
}

// Normalizes each part to the fixed width the mask uses: "d/M/yyyy" becomes "dd/mm/yyyy". Minutes
// are written "nn" so that they cannot be taken for a month.
AnsiString cxEditDisplayFormat(const TcxDateTimeFormatInfo& Info) {
  AnsiString format;
  for (const TcxDateTimeFormatItem& item : Info.Items) {
    switch (item.Kind) {
      case dpLiteral: format += QuotedLiteral(item.Data); break;
      case dpYear:
      case dpAmPm: format += LowerCase(item.Data); break;
      case dpMonth: format += item.Data.size() > 2 ? "mmm" : "mm"; break;
      case dpDay: format += item.Data.size() > 2 ? "ddd" : "dd"; break;
      case dpHour: format += "hh"; break;
      case dpMinute: format += "nn"; break;
      case dpSecond: format += "ss"; break;
      case dpDateSeparator: format += "/"; break;
      case dpTimeSeparator: format += ":"; break;
      default: break;
    }
  }
  return format;
}

// Returns the positive and negative sections joined by a semicolon. With "$", two decimals and
// both formats 0 the result is "$,0.00;($,0.00)".
AnsiString cxCurrencyDisplayFormat() {
  const TFormatSettings& fs = FormatSettings();
  const AnsiString n = ",0." + AnsiString(fs.CurrencyDecimals, '0');
  AnsiString s;
  for (size_t i = 0, size; i < fs.CurrencyString.size(); i += size) {
    size = CharSize(fs.CurrencyString, i);
    const AnsiString c = fs.CurrencyString.substr(i, size);
    // A comma or point in the currency string is quoted, or it would act as a thousands or decimal
    // mark: "kr." becomes "kr'.'".
    s += c == "," || c == "." ? "'" + c + "'" : c;
  }
  AnsiString positive;
  if (!s.empty()) {
    switch (fs.CurrencyFormat) {
      case 0: positive = s + n; break;
      case 1: positive = n + s; break;
      case 2: positive = s + " " + n; break;
      case 3: positive = n + " " + s; break;
      default: break;
    }
  }
  // Indexed by NegCurrFormat, with n for the number and s for the currency string; other
  // characters are copied. Entry 8, "-n s", gives "-,0.00 $".
  static const char* const negative[16] = {"(sn)", "-sn",  "s-n",  "sn-",  "(ns)", "-ns",  "n-s",   "ns-",
                                           "-n s", "-s n", "n s-", "s n-", "s -n", "n- s", "(s n)", "(n s)"};
  AnsiString neg;
  if (fs.NegCurrFormat < 16)
    for (const char* p = negative[fs.NegCurrFormat]; *p; ++p) neg += *p == 'n' ? n : *p == 's' ? s : AnsiString(1, *p);
  return positive + ";" + neg;
}

// Doubles a d or M that stands alone, so "d/M/yyyy" becomes "dd/MM/yyyy". Longer runs such as
// "MMM" stay as they are.
AnsiString cxDateEditFormatText(const AnsiString& ShortDateFormat) {
  const AnsiString& f = ShortDateFormat;
  AnsiString out;
  for (size_t i = 0, size; i < f.size(); i += size) {
    size = CharSize(f, i);
    const char c = f[i];
    if (size == 1 && (c == 'd' || c == 'M') && (i == 0 || f[i - 1] != c) && (i + 1 >= f.size() || f[i + 1] != c))
      out += c;
    out.append(f, i, size);
  }
  return out;
}

// ---------------------------------------------------------------------------------
// The controller

TcxFormatController::TcxFormatController() { Refresh(); }

TcxFormatController::~TcxFormatController() {
  if (window_) DeallocateHWnd(window_);
  if (g_controller == this) g_controller = nullptr;
}

void TcxFormatController::Refresh() {
  // Registration happens here, and GetFormatController relies on it.
  if (!g_controller) g_controller = this;
  const TFormatSettings& fs = FormatSettings();
  if (!AssignedCurrencyFormat) CurrencyDisplayFormat = cxCurrencyDisplayFormat();
  if (!AssignedStartOfWeek) {
    char value[8] = "0";
    GetLocaleInfoA(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, value, sizeof value);
    // Windows counts from 0 for Monday, this field from 0 for Sunday: 0 becomes 1, and 6 becomes 7
    // % 7 = 0. The preset "0" stands if the locale call fails.
    FirstDayOfWeek = static_cast<Byte>((StrToIntDef(value, 0) + 1) % 7);
  }
  cxParseDateTimeFormat(fs.ShortDateFormat, ShortDateItems);
  cxParseDateTimeFormat(fs.LongTimeFormat, LongTimeItems);
  cxParseDateTimeFormat(fs.ShortDateFormat + " " + fs.LongTimeFormat, DateTimeItems);
  DateMaskFromFormat = cxStandardMask(ShortDateItems, fmvDate);
  if (!AssignedStandardDateEditMask) DateMaskStandard = DateMaskFromFormat;
  // A date format that cannot be read leaves its masks empty, smart words and all:
  // words around an empty date part would not compile.
  const AnsiString dateMask = cxRegExprDateMask(ShortDateItems);
  if (!AssignedRegExprDateEditMask) {
    DateMaskRegExpr = dateMask;
    if (!dateMask.empty()) AddSmartDateWords(DateMaskRegExpr, false);
  }
  if (!AssignedRegExprDateTimeEditMask) {
    DateTimeMaskRegExpr = dateMask;
    if (!dateMask.empty()) {
      // The time is an optional group, so a date alone also matches.
      DateTimeMaskRegExpr += "' '(" + cxRegExprTimeMask(LongTimeItems) + ")?";
      AddSmartDateWords(DateTimeMaskRegExpr, true);
    }
  }
  if (!AssignedStandardDateTimeEditMask) DateTimeMaskStandard = cxStandardMask(DateTimeItems, fmvDateTime);
  DateEditDisplayFormat = cxEditDisplayFormat(ShortDateItems);
  DateTimeEditDisplayFormat = cxEditDisplayFormat(DateTimeItems);
  DateEditFormatText = cxDateEditFormatText(fs.ShortDateFormat);
}

// Adds up the item widths until one covers the 1-based Pos. In "dd/MM/yyyy" position 4 passes the
// day (1 to 2) and the separator (3) and finds the month with Start 4, Length 2. Past the end the
// result is false and Part is untouched.
bool TcxFormatController::FindFormatItemAtPos(const TcxDateTimeFormatInfo& Info, int Pos, TcxFormatPartPosition& Part) {
  if (Pos < 1) return false;
  int start = 1;
  for (const TcxDateTimeFormatItem& item : Info.Items) {
    const int length = DisplayedLength(item);
    if (start + length > Pos) {
      Part.Kind = item.Kind;
      Part.Start = start;
      Part.Length = length;
      // 0 also stands for parts other than AM/PM, so test Kind first.
      Part.AmPmStyle = item.Kind != dpAmPm ? 0 : IsAP(item.Data) ? 0 : IsAMPMSlash(item.Data) ? 1 : 2;
      return true;
    }
    start += length;
  }
  return false;
}

int TcxFormatController::GetFormatTextLength(const TcxDateTimeFormatInfo& Info) {
  int length = 0;
  for (const TcxDateTimeFormatItem& item : Info.Items) length += DisplayedLength(item);
  return length;
}

// Null and repeated listeners are ignored. The list holds plain pointers, so a listener must
// remove itself before it dies.
void TcxFormatController::AddListener(IcxFormatSettingsListener* Listener) {
  if (!Listener || std::find(listeners_.begin(), listeners_.end(), Listener) != listeners_.end()) return;
  if (listeners_.empty()) window_ = AllocateHWnd(TWndMethod(this, &TcxFormatController::HandleMessage));
  listeners_.push_back(Listener);
}

void TcxFormatController::RemoveListener(IcxFormatSettingsListener* Listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), Listener);
  if (it == listeners_.end()) return;
  // Called while the listener is still in the list, so that a running Notify learns of the removal
  // before the positions shift.
  walks_.Left(listeners_, Listener);
  listeners_.erase(it);
  if (listeners_.empty() && window_) {
    DeallocateHWnd(window_);
    window_ = nullptr;
  }
}

// Tells the listeners in their order. A listener that raises is reported and the rest
// are still told (before, one failing editor left all after it with stale formats); one
// that left the list meanwhile is skipped.
template <class F>
void TcxFormatController::Notify(F Tell) {
  TGoneWatch alive(walks_);
  WalkNotified(walks_, listeners_, [&](IcxFormatSettingsListener* listener) {
    try {
      Tell(listener);
    } catch (Exception& e) {
      // A listener may have freed the controller, which then must not be passed on as the sender.
      if (Application) Application->HandleException(alive.Gone() ? nullptr : this, &e);
    }
  });
}

void TcxFormatController::HandleMessage(TMessage& Message) {
  try {
    // Only a change of the "intl" section counts, and LParam is tested for null before it is read
    // as text. Without an Application the update is made.
    if (Message.Msg == WM_SETTINGCHANGE && Message.WParam == 0 && Message.LParam &&
        std::strcmp(reinterpret_cast<const char*>(Message.LParam), "intl") == 0 &&
        (!Application || Application->UpdateFormatSettings())) {
      // The order matters: the settings are reloaded, the fields computed from them, and then the
      // listeners read the fields.
      GetFormatSettings();
      Refresh();
      Notify([](IcxFormatSettingsListener* l) { l->FormatSettingsChanged(); });
      Message.Result = 0;
      return;
    }
    if (Message.Msg == WM_TIMECHANGE) {
      Notify([](IcxFormatSettingsListener* l) {
        // Clock changes interest just the listeners that also implement this second interface.
        if (auto* t = Supports<IcxSystemTimeListener>(l)) t->SystemTimeChanged();
      });
      Message.Result = 0;
      return;
    }
    Message.Result = DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
  } catch (Exception& e) {
    // An exception must not leave a window procedure, so it is reported here.
    if (Application) Application->HandleException(this, &e);
  }
}

TcxFormatController* GetFormatController() {
  // The result is not kept because the constructor's Refresh stores the object in g_controller.
  if (!g_controller) new TcxFormatController();
  return g_controller;
}

void cxFormatsFinalization() {
  TcxFormatController* c = g_controller;
  // Cleared first, so the global does not lead to a controller being destroyed.
  g_controller = nullptr;
  FreeObject(c);
}

namespace {

// Among the editor library's utility units, after the painting ones and before cxEdit.
BRI_REGISTER_UNIT({8, 4}, {"cxFormats", nullptr, &cxFormatsFinalization});

}  // namespace
