// Dates and times: TDateTime arithmetic, FormatDateTime and the parsing of dates and times.
#include "platform/core/sysutils.h"

#include "platform/core/encoding.h"

#include <ctime>

namespace {

const char SDateEncodeError[] = "Invalid argument to date encode";
const char STimeEncodeError[] = "Invalid argument to time encode";
const char SInvalidDate[] = "'%s' is not a valid date";
const char SInvalidTime[] = "'%s' is not a valid time";
const char SInvalidDateTime[] = "'%s' is not a valid date and time";

const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Zero means no override, so SetNowOverride(0) returns to the host clock.
TDateTime gNowOverride = 0;

// Days since 0001-01-01 (day 1) and milliseconds into the day. The time of a negative
// date counts forward from that date's midnight, so the fraction is taken without sign.
struct TimeStamp {
  int64_t date;
  int64_t msec;
};

// Splits a date into whole days and milliseconds. For -1.25 the whole part is -1 and the fraction
// 0.25, which is 06:00 on the day before day zero, not 18:00 two days before it. The range test is
// written negated because a comparison with a NaN is false, and that case has to take the early
// return too.
TimeStamp ToTimeStamp(TDateTime d) {
  // Far outside the calendar (or not a number): decodes to zeros rather than overflowing.
  if (!(std::fabs(d) < 1e8)) return {0, 0};
  long double whole = std::truncl(d);
  long double ms = std::nearbyintl(std::fabs(static_cast<long double>(d) - whole) * MSecsPerDay);
  TimeStamp ts{static_cast<int64_t>(whole) + static_cast<int64_t>(DateDelta), static_cast<int64_t>(ms)};
  // A fraction a hair below one rounds to a whole day: that is midnight of the next day.
  if (ts.msec >= static_cast<int64_t>(MSecsPerDay)) {
    ts.msec -= static_cast<int64_t>(MSecsPerDay);
    ++ts.date;
  }
  return ts;
}

// Date and time joined as the framework stores them: for negative dates the time is
// subtracted so that its fraction still reads as the time of day.
TDateTime ComposeDateTime(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Peels off cycles of 400, 100, 4 and 1 years, whose lengths are 146097, 36524, 1461 and 365 days,
// then walks the months. It works on a zero-based day, so that the last day of a cycle stays
// inside it. Day numbers out of range give 0 for all three parts instead of an error.
void DecodeDays(int64_t days, Word& year, Word& month, Word& day) {
  if (days <= 0 || days > 3652059) {  // outside 0001-01-01 .. 9999-12-31
    year = month = day = 0;
    return;
  }
  int64_t t = days - 1;
  int64_t y = 1;
  y += 400 * (t / 146097);
  t %= 146097;
  int64_t c = t / 36524;
  if (c == 4) c = 3;  // the last day of a 400-year cycle
  y += 100 * c;
  t -= c * 36524;
  y += 4 * (t / 1461);
  t %= 1461;
  int64_t k = t / 365;
  // The last day of a leap year has t = 1460, and 1460 / 365 is 4, one year too many. Held at 3,
  // it leaves t = 365, the 366th day of the fourth year, which the leap row of the month table
  // reads as 31 December.
  if (k == 4) k = 3;
  y += k;
  t -= k * 365;
  const int* md = kMonthDays[IsLeapYear(static_cast<int>(y)) ? 1 : 0];
  int m = 0;
  while (t >= md[m]) t -= md[m++];
  year = static_cast<Word>(y);
  month = static_cast<Word>(m + 1);
  day = static_cast<Word>(t + 1);
}

TDateTime HostNow() {
  // <chrono> cannot be compiled with the narrow code page of this system.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  const int ms = static_cast<int>(ts.tv_nsec / 1000000);
  // tm_year counts from 1900 and tm_mon from 0. The seconds are held at 59 because localtime_r may
  // report 60 for a leap second, which EncodeTime would reject with an exception.
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         EncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), ms);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

// Leaves d untouched when it returns false. The checks on month run before DaysInAMonth is
// compared with the day, and they also keep the month loop within its table.
bool TryEncodeDate(int year, int month, int day, TDateTime& d) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  const int* md = kMonthDays[IsLeapYear(year) ? 1 : 0];
  int64_t days = day;
  for (int m = 0; m < month - 1; ++m) days += md[m];
  int64_t y = year - 1;
  // Days of the full years before this one, with a leap day each fourth year except centuries not
  // divisible by 400. For 2024-03-01 the months give 31 + 29 + 1 = 61 and the 2023 full years
  // 738395 + 505 - 20 + 5 = 738885, together day 738946 before DateDelta is taken off.
  days += y * 365 + y / 4 - y / 100 + y / 400;
  d = static_cast<TDateTime>(days - static_cast<int64_t>(DateDelta));
  return true;
}

// The hour stops at 23 and the second at 59, so the result is at least 0 and below 1 and can't
// spill into the next day. t is set only on success.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& t) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
  t = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError(SDateEncodeError);
  return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(STimeEncodeError);
  return t;
}

void DecodeDate(TDateTime d, Word& year, Word& month, Word& day) { DecodeDays(ToTimeStamp(d).date, year, month, day); }

void DecodeTime(TDateTime d, Word& hour, Word& min, Word& sec, Word& msec) {
  int64_t ms = ToTimeStamp(d).msec;
  hour = static_cast<Word>(ms / 3600000);
  min = static_cast<Word>(ms / 60000 % 60);
  sec = static_cast<Word>(ms / 1000 % 60);
  msec = static_cast<Word>(ms % 1000);
}

void DecodeDateTime(TDateTime d, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec) {
  DecodeDate(d, year, month, day);
  DecodeTime(d, hour, min, sec, msec);
}

int DayOfWeek(TDateTime d) {
  int64_t days = ToTimeStamp(d).date;
  // Day 1, 0001-01-01, is a Monday, so the remainder is 0 for a Sunday and the answer 1. Day
  // 738946 (2024-03-01) leaves 5 and answers 6, a Friday. In C++ the remainder of a negative day
  // is negative or zero, hence the correction that follows.
  int r = static_cast<int>(days % 7);
  if (r < 0) r += 7;
  return r + 1;
}

void DateTimeToSystemTime(TDateTime d, TSystemTime& st) {
  DecodeDateTime(d, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  // TSystemTime counts weekdays from 0 for Sunday, DayOfWeek from 1.
  st.wDayOfWeek = static_cast<Word>(DayOfWeek(d) - 1);
}

// Raises EConvertError when a field is out of range; wDayOfWeek is not looked at. The time is
// subtracted from a negative date for the same reason as in ComposeDateTime.
TDateTime SystemTimeToDateTime(const TSystemTime& st) {
  const TDateTime date = EncodeDate(st.wYear, st.wMonth, st.wDay);
  const TDateTime time = EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  return date >= 0 ? date + time : date - time;
}

TDateTime IncMonth(TDateTime d, int months) {
  Word y, m, dd;
  DecodeDate(d, y, m, dd);
  // Months counted from zero, so that division carries the year. From 2024-01-31, one month more
  // gives 24289, which is year 2024 and remainder 1, February; the day is then cut from 31 to 29.
  // One month less gives 24287, December 2023. A result outside years 1 to 9999 makes EncodeDate
  // raise.
  int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
  int ny = static_cast<int>(total / 12), nm = static_cast<int>(total % 12) + 1;
  int nd = std::min<int>(dd, DaysInAMonth(ny, nm));
  TDateTime date = EncodeDate(ny, nm, nd);
  // The time of day is taken without sign and joined again by ComposeDateTime, since the new date
  // may lie on the other side of day zero.
  long double frac = std::fabs(static_cast<long double>(d) - std::truncl(d));
  return ComposeDateTime(date, static_cast<TDateTime>(frac));
}

void SetNowOverride(TDateTime t) { gNowOverride = t; }

TDateTime Now() { return gNowOverride != 0 ? gNowOverride : HostNow(); }

// Goes through the calendar rather than truncating, so a time within half a millisecond of
// midnight counts as the next day, as it does when decoded.
TDateTime Date() {
  Word y, m, d;
  DecodeDate(Now(), y, m, d);
  return EncodeDate(y, m, d);
}

TDateTime Time() {
  TDateTime n = Now();
  return std::fabs(n - std::trunc(n));
}

// ---------------------------------------------------------------------------------
// FormatDateTime

namespace {

// Widens only: a number longer than width is kept whole.
AnsiString Pad(int v, int width) {
  AnsiString s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

bool StartsWithNoCase(const AnsiString& s, size_t i, const char* what) {
  for (size_t k = 0; what[k]; ++k) {
    if (i + k >= s.size() || UpCase(s[i + k]) != UpCase(what[k])) return false;
  }
  return true;
}

// Whether an am/pm marker follows the hour, which makes it a 12-hour clock. The look
// ends at the next 'a' or 'h' outside quotes, so a marker written before the hour
// does not count.
bool HasAmPm(const AnsiString& fmt, size_t from) {
  char quote = 0;
  for (size_t i = from; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    // The second byte of a double-byte character can have the code of an ASCII letter, so both
    // bytes are stepped over before letters are looked at.
    if (IsDBCSLeadByte(static_cast<unsigned char>(c)) && i + 1 < fmt.size()) {
      ++i;
      continue;
    }
    const char u = UpCase(c);
    if (c == '"' || c == '\'') quote = c;
    else if (u == 'H') return false;
    else if (u == 'A')
      return StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p") || StartsWithNoCase(fmt, i, "ampm");
  }
  return false;
}

struct DateParts {
  Word year, month, day, hour, min, sec, msec;
  int dow;  // 1 = Sunday
};

// Walks the format once, turning each run of a letter into one field and copying what it does not
// know. Formats held in the settings are expanded by calling itself with level + 1, so fields of a
// nested format are appended to the same output.
void AppendFormatted(AnsiString& out, const AnsiString& fmt, const DateParts& p, int level) {
  if (level >= 3) return;  // a format that names itself (through 'c' or 't') stops here
  const TFormatSettings& fs = FormatSettings();
  char last = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  // Measures the run of one letter, in either case, and moves i past it; cases that look ahead
  // afterwards start behind the run.
  auto count = [&](char upper) {
    size_t k = i;
    while (k < n && UpCase(fmt[k]) == upper) ++k;
    int c = static_cast<int>(k - i);
    i = k;
    return c;
  };
  while (i < n) {
    char c = fmt[i];
    if (IsDBCSLeadByte(static_cast<unsigned char>(c)) && i + 1 < n) {
      out.append(fmt, i, 2);
      i += 2;
      continue;
    }
    char t = UpCase(c);
    if (t >= 'A' && t <= 'Z') {
      // An M whose preceding letter field was the hour means minutes: in "hh:mm" the colon is no
      // letter and leaves last at H. Quoted text does not change last either, since its letters
      // are not visited here.
      if (t == 'M' && last == 'H') t = 'N';
      last = t;
    }
    switch (t) {
      case 'Y': {
        int k = count('Y');
        // One or two letters give the year modulo 100, three or more at least four digits: 2024
        // becomes 24 or 2024.
        out += k <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
        break;
      }
      case 'M': {
        int k = count('M');
        // Month 0, which a date outside the calendar decodes to, prints as a number but adds no
        // name, as it would index before the name tables.
        if (k == 1) out += std::to_string(p.month);
        else if (k == 2) out += Pad(p.month, 2);
        else if (p.month >= 1 && p.month <= 12)
          out += k == 3 ? fs.ShortMonthNames[p.month - 1] : fs.LongMonthNames[p.month - 1];
        break;
      }
      case 'D': {
        int k = count('D');
        switch (k) {
          case 1: out += std::to_string(p.day); break;
          case 2: out += Pad(p.day, 2); break;
          case 3: out += fs.ShortDayNames[p.dow - 1]; break;
          case 4: out += fs.LongDayNames[p.dow - 1]; break;
          case 5: AppendFormatted(out, fs.ShortDateFormat, p, level + 1); break;
          default: AppendFormatted(out, fs.LongDateFormat, p, level + 1); break;
        }
        break;
      }
      case 'H': {
        int k = count('H');
        // i already stands behind the hour letters here; otherwise HasAmPm would stop at this very
        // 'h' and answer false. On the 12-hour clock, hour 0 is written 12 and hour 15 is written
        // 3.
        const bool twelve = HasAmPm(fmt, i);
        int h = p.hour;
        if (twelve) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += k == 1 ? std::to_string(h) : Pad(h, 2);
        break;
      }
      case 'N': {
        // Counted as either letter: "hh:mm" reaches here on 'm'.
        size_t k = i;
        while (k < n && (UpCase(fmt[k]) == UpCase(fmt[i]))) ++k;
        int cnt = static_cast<int>(k - i);
        i = k;
        out += cnt == 1 ? std::to_string(p.min) : Pad(p.min, 2);
        break;
      }
      case 'S': {
        int k = count('S');
        out += k == 1 ? std::to_string(p.sec) : Pad(p.sec, 2);
        break;
      }
      case 'Z': {
        int k = count('Z');
        out += k == 1 ? std::to_string(p.msec) : Pad(p.msec, 3);
        break;
      }
      case 'T': {
        int k = count('T');
        AppendFormatted(out, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, level + 1);
        break;
      }
      case 'C': {
        // Called only to step over the run; any number of c's means the same.
        count('C');
        AppendFormatted(out, fs.ShortDateFormat, p, level + 1);
        // At exactly midnight the time is left out. Milliseconds are not asked about, so half a
        // second past midnight also prints the date alone.
        if (p.hour || p.min || p.sec) {
          out += ' ';
          AppendFormatted(out, fs.LongTimeFormat, p, level + 1);
        }
        break;
      }
      case 'A': {
        const bool pm = p.hour >= 12;
        if (StartsWithNoCase(fmt, i, "am/pm")) {
          // The case of the format's own letters decides the case of the output.
          out += pm ? fmt.substr(i + 3, 2) : fmt.substr(i, 2);
          i += 5;
        } else if (StartsWithNoCase(fmt, i, "a/p")) {
          out += pm ? fmt[i + 2] : fmt[i];
          i += 3;
        } else if (StartsWithNoCase(fmt, i, "ampm")) {
          // This form takes the locale's own texts, unlike the two above, which copy letters from
          // the format.
          out += pm ? fs.TimePMString : fs.TimeAMString;
          i += 4;
        } else {
          out += c;
          ++i;
        }
        break;
      }
      case '/':
        out += fs.DateSeparator;
        ++i;
        break;
      case ':':
        out += fs.TimeSeparator;
        ++i;
        break;
      case '"':
      case '\'': {
        // A quote of the other kind inside is ordinary text. Without a closing quote, the rest of
        // the format is copied as it stands.
        size_t e = fmt.find(c, i + 1);
        if (e == AnsiString::npos) e = n;
        out.append(fmt, i + 1, e - i - 1);
        i = e < n ? e + 1 : n;
        break;
      }
      default:
        out += c;
        ++i;
        break;
    }
  }
}

DateParts PartsOf(TDateTime d) {
  DateParts p{};
  DecodeDateTime(d, p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
  p.dow = DayOfWeek(d);
  return p;
}

}  // namespace

// An empty format means "c", the short date followed by the long time.
AnsiString FormatDateTime(const AnsiString& fmt, TDateTime d) {
  AnsiString out;
  AppendFormatted(out, fmt.empty() ? AnsiString("c") : fmt, PartsOf(d), 0);
  return out;
}

AnsiString DateToStr(TDateTime d) { return FormatDateTime("ddddd", d); }
AnsiString TimeToStr(TDateTime d) { return FormatDateTime("tt", d); }
AnsiString DateTimeToStr(TDateTime d) { return FormatDateTime("c", d); }

// ---------------------------------------------------------------------------------
// Parsing

namespace {

// A cursor over the text. Its readers skip leading blanks first and keep that skip even when they
// fail, so a caller that wants to go back must save pos itself. The string is held by reference
// and has to outlive the scanner.
struct Scanner {
  const AnsiString& s;
  size_t pos = 0;

  void Blanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  bool AtEnd() const { return pos >= s.size(); }
  // Up to four digits; reports how many were read.
  bool Number(int& v, int& digits) {
    Blanks();
    size_t start = pos;
    v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 4) v = v * 10 + (s[pos++] - '0');
    // The limit of four keeps v at 9999 at most. Of "12345" it reads 1234 and leaves the 5 for the
    // next reader.
    digits = static_cast<int>(pos - start);
    return digits > 0;
  }
  bool Char(char c) {
    Blanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // A separator character; with AllowBlank, blanks alone between two parts serve too
  // (15 3 2024), as the locale's conversion takes them.
  bool DateSep(bool AllowBlank = false, bool* UsedBlank = nullptr) {
    // Comparing with this start tells whether blanks were skipped, which is what lets blanks alone
    // count as a separator.
    const size_t start = pos;
    Blanks();
    if (pos >= s.size()) return false;
    char c = s[pos];
    if (c == FormatSettings().DateSeparator || c == '/' || c == '-' || c == '.') {
      ++pos;
      if (UsedBlank) *UsedBlank = false;
      return true;
    }
    if (AllowBlank && pos > start) {
      if (UsedBlank) *UsedBlank = true;
      return true;
    }
    return false;
  }
  bool Text(const AnsiString& t) {
    Blanks();
    // An empty text is refused: it would match anywhere, and an empty AM text in the settings
    // would turn every time into a morning one.
    if (t.empty() || pos + t.size() > s.size()) return false;
    if (!AnsiSameText(s.substr(pos, t.size()), t)) return false;
    pos += t.size();
    return true;
  }
};

enum DateOrder { doMDY, doDMY, doYMD };

// The first y, m or d outside quotes decides, so "M/d/yyyy" is month first. With none of them, or
// with an unclosed quote before them, the year comes first.
DateOrder OrderOf(const AnsiString& fmt) {
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = UpCase(fmt[i]);
    if (IsDBCSLeadByte(static_cast<unsigned char>(fmt[i])) && i + 1 < fmt.size()) {
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t e = fmt.find(fmt[i], i + 1);
      if (e == AnsiString::npos) break;
      i = e;
      continue;
    }
    if (c == 'Y') return doYMD;
    if (c == 'M') return doMDY;
    if (c == 'D') return doDMY;
  }
  return doYMD;
}

// A number, or a month of the locale by its long or short name (the longest that
// fits), as the locale's date conversion reads 2024-三月-15.
bool NumberOrMonth(Scanner& sc, int& v, int& digits, bool& name) {
  name = false;
  if (sc.Number(v, digits)) return true;
  const TFormatSettings& fs = FormatSettings();
  // Looking for the longest match keeps "Mar" from winning over "March" and leaving "ch" unread.
  // An empty name can't match, as its size does not exceed 0. The failed Number call has already
  // moved pos over the blanks to the first letter.
  size_t best = 0;
  for (int m = 0; m < 12; ++m)
    for (const AnsiString* n : {&fs.LongMonthNames[m], &fs.ShortMonthNames[m]})
      if (n->size() > best && sc.pos + n->size() <= sc.s.size() && AnsiSameText(sc.s.substr(sc.pos, n->size()), *n)) {
        best = n->size();
        v = m + 1;
      }
  if (!best) return false;
  sc.pos += best;
  digits = 0;
  name = true;
  return true;
}

// Reads two or three parts and assigns them by the order of the locale's short date. A part that
// names a month settles the month whatever that order is, and a missing year is taken from today.
// Nothing after the date is checked here; callers decide what may follow.
bool ScanDate(Scanner& sc, TDateTime& out) {
  const TFormatSettings& fs = FormatSettings();
  int n1, n2, n3, l1, l2, l3;
  bool name1, name2, name3 = false;
  bool blank = false;
  if (!NumberOrMonth(sc, n1, l1, name1) || !sc.DateSep(true, &blank) || !NumberOrMonth(sc, n2, l2, name2)) return false;
  Word cy, cm, cd;
  DecodeDate(Date(), cy, cm, cd);
  int y, m, d, yearDigits;
  const DateOrder order = OrderOf(fs.ShortDateFormat);
  const size_t save = sc.pos;
  // A date written with blanks goes on with blanks; after a separator character, a
  // blank ends the date (2024-3-15 8:05).
  if (sc.DateSep(blank) && NumberOrMonth(sc, n3, l3, name3)) {
    if (name1 + name2 + name3 > 1) return false;
    if (name1 || name2 || name3) {
      // The named month; the other two in their order, the year first where the
      // locale writes it first.
      int a, la, b, lb;
      if (name1) m = n1, a = n2, la = l2, b = n3, lb = l3;
      else if (name2) m = n2, a = n1, la = l1, b = n3, lb = l3;
      else m = n3, a = n1, la = l1, b = n2, lb = l2;
      if (order == doYMD) y = a, yearDigits = la, d = b;
      else d = a, y = b, yearDigits = lb;
    } else {
      switch (order) {
        case doMDY:
          m = n1;
          d = n2;
          y = n3;
          yearDigits = l3;
          break;
        case doDMY:
          d = n1;
          m = n2;
          y = n3;
          yearDigits = l3;
          break;
        default:
          y = n1;
          m = n2;
          d = n3;
          yearDigits = l1;
          break;
      }
    }
    // Places a short year in the hundred years that begin at base. With the current year 2024 and
    // a window of 50, base is 1974: 80 becomes 1980, while 30 first becomes 1930, lies below base
    // and moves to 2030. With a window of 0 it stays in the current century. The digits written
    // are counted, not the value, so "0030" remains the year 30.
    if (yearDigits <= 2) {
      const int base = cy - fs.TwoDigitYearCenturyWindow;
      y += base / 100 * 100;
      if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
  } else {
    // The attempt at a third part may have consumed blanks or a separator. Going back leaves "3-15
    // 8:05" at the blank before the time, and lets the callers' end check reject a trailing
    // separator as in "3/15/".
    sc.pos = save;
    y = cy;
    if (name1 && name2) return false;
    if (name1 || name2) {
      m = name1 ? n1 : n2;
      d = name1 ? n2 : n1;
    } else if (order == doDMY) {
      d = n1;
      m = n2;
    } else {
      // Without a year, a year-first locale reads month before day as well.
      m = n1;
      d = n2;
    }
  }
  // Ranges are checked only here, so a 13th month or a 30 February read above fails at this point.
  return TryEncodeDate(y, m, d, out);
}

bool ScanTime(Scanner& sc, TDateTime& out) {
  const TFormatSettings& fs = FormatSettings();
  // Answers the hours to add, 0 or 12, or -1 when no marker stands here. The English texts are
  // accepted beside the locale's.
  auto ampm = [&]() -> int {
    if (sc.Text(fs.TimeAMString) || sc.Text("AM")) return 0;
    if (sc.Text(fs.TimePMString) || sc.Text("PM")) return 12;
    return -1;
  };
  // The marker may stand before the hour or after the time; the second look further down is made
  // only when this one finds nothing.
  int base = ampm();
  int h, m = 0, s = 0, ms = 0, l;
  if (!sc.Number(h, l)) return false;
  // A colon is accepted even where the locale separates with something else.
  auto sep = [&]() { return sc.Char(fs.TimeSeparator) || (fs.TimeSeparator != ':' && sc.Char(':')); };
  if (sep()) {
    if (!sc.Number(m, l)) return false;
    if (sep()) {
      if (!sc.Number(s, l)) return false;
      if (sc.Char(fs.DecimalSeparator) && !sc.Number(ms, l)) return false;
    }
  }
  if (base < 0) base = ampm();
  if (base >= 0) {
    // With a marker the hour must be 1 to 12. Twelve counts as 0 before the base is added: 12 AM
    // gives 0, 12 PM gives 12 and 3 PM gives 15.
    if (h == 0 || h > 12) return false;
    if (h == 12) h = 0;
    h += base;
  }
  // Lets callers test AtEnd directly after a time; after ScanDate they skip trailing blanks
  // themselves.
  sc.Blanks();
  return TryEncodeTime(h, m, s, ms, out);
}

}  // namespace

// Goes through a local value, so d keeps its old content when the date is invalid or followed by
// other text.
bool TryStrToDate(const AnsiString& s, TDateTime& d) {
  Scanner sc{s};
  TDateTime v;
  if (!ScanDate(sc, v)) return false;
  sc.Blanks();
  if (!sc.AtEnd()) return false;
  d = v;
  return true;
}

bool TryStrToTime(const AnsiString& s, TDateTime& d) {
  Scanner sc{s};
  TDateTime v;
  if (!ScanTime(sc, v) || !sc.AtEnd()) return false;
  d = v;
  return true;
}

bool TryStrToDateTime(const AnsiString& s, TDateTime& d) {
  Scanner sc{s};
  TDateTime date, time = 0;
  // A date may stand alone, which means midnight, or be followed by a time. When either reading
  // fails, the whole text is tried again from its start as a time: "8:05" has no date separator
  // after the 8, so it ends up there and yields a bare fraction of a day.
  if (ScanDate(sc, date)) {
    sc.Blanks();
    if (sc.AtEnd() || (ScanTime(sc, time) && sc.AtEnd())) {
      d = ComposeDateTime(date, time);
      return true;
    }
  }
  return TryStrToTime(s, d);
}

TDateTime StrToDate(const AnsiString& s) {
  TDateTime d;
  if (!TryStrToDate(s, d)) throw EConvertError(Format(SInvalidDate, {s}));
  return d;
}

TDateTime StrToTime(const AnsiString& s) {
  TDateTime d;
  if (!TryStrToTime(s, d)) throw EConvertError(Format(SInvalidTime, {s}));
  return d;
}

TDateTime StrToDateTime(const AnsiString& s) {
  TDateTime d;
  if (!TryStrToDateTime(s, d)) throw EConvertError(Format(SInvalidDateTime, {s}));
  return d;
}

TDateTime StrToDateDef(const AnsiString& s, TDateTime def) {
  TDateTime d;
  return TryStrToDate(s, d) ? d : def;
}
