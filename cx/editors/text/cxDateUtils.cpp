/*
 * Calendar arithmetic on months and day numbers, and conversion between editor text and TDateTime.
 * SmartTextToDate tries the localized date words with their day offset first, then the hook, and
 * last the platform or variant conversion. DateTimeToEditText goes the other way and passes
 * unmasked values to DateTimeToLocaleText. NullDate means no date in both directions: failed
 * parsing stores it, and it is shown as empty text. The words sit in one shared table that
 * LoadSmartDateWords must fill before SmartDateWord is useful; finalization empties it.
 */
#include "cx/editors/text/cxDateUtils.h"

#include "cx/editors/text/cxEditConsts.h"
#include "cx/editors/text/cxFormats.h"
#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/core/variant.h"
#include "platform/shell/kernel.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Optional; consulted only when the text starts with none of the known words.
bool (*cxSmartDateConversionHook)(const AnsiString& Text, TDateTime& Date) = nullptr;

namespace {

AnsiString g_words[cxSmartDateWordCount];

}  // namespace

void StepMonthBack(Word& Year, Word& Month) {
  if (Month <= 1) {
    Month = 12;
    --Year;
  } else {
    --Month;
  }
}

void StepMonthForward(Word& Year, Word& Month) {
  if (Month >= 12) {
    Month = 1;
    ++Year;
  } else {
    ++Month;
  }
}

// Delta may be negative and of any size in years. February 2024 with Delta -15 gives year 2023 and
// month -1, which is carried to November 2022. The result is the whole years in Delta, here -1,
// without that carry.
int ShiftMonth(Word& Year, Word& Month, int Delta) {
  int year = Year + Delta / 12;
  int month = Month + Delta % 12;
  if (month <= 0) {
    month += 12;
    --year;
  } else if (month > 12) {
    month -= 12;
    ++year;
  }
  Year = static_cast<Word>(year);
  Month = static_cast<Word>(month);
  return Delta / 12;
}

Word GetDatePart(int Part, TDateTime Date) {
  Word y, m, d;
  DecodeDate(Date, y, m, d);
  return Part == 0 ? y : Part == 1 ? m : d;
}

bool IsGregorianLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// Month must be 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int Year, int Month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return days[Month - 1] + (Month == 2 && IsGregorianLeapYear(Year) ? 1 : 0);
}

// Day 31 in February 2023 becomes 28; zero or a negative day becomes 1.
int ClampDayToMonth(int Year, int Month, int Day) {
  if (Day <= 0) return 1;
  return std::min(Day, DaysInMonth(Year, Month));
}

// The cast cuts toward zero, so the small nudge keeps a value that rounding left just short of a
// whole day from losing that day: 4.999999999995 gives 5.
int64_t DateTimeDayNumber(TDateTime Value) { return static_cast<int64_t>(Value >= 0 ? Value + 1e-11 : Value - 1e-11); }

// Going through the parts drops the date and brings the time to whole milliseconds.
TDateTime GetTimeOfDay(TDateTime Value) {
  Word h, n, s, ms;
  DecodeTime(Value, h, n, s, ms);
  return EncodeTime(h, n, s, ms);
}

void LoadSmartDateWords() {
  // The positions are fixed, because SmartDateWordToDate works by number: 3 to 9 are Sunday to
  // Saturday, 10 to 16 first to seventh, and 19 is now.
  static const TResStringRec* const words[cxSmartDateWordCount] = {
      &cxSDateToday,   &cxSDateYesterday, &cxSDateTomorrow, &cxSDateSunday, &cxSDateMonday,
      &cxSDateTuesday, &cxSDateWednesday, &cxSDateThursday, &cxSDateFriday, &cxSDateSaturday,
      &cxSDateFirst,   &cxSDateSecond,    &cxSDateThird,    &cxSDateFourth, &cxSDateFifth,
      &cxSDateSixth,   &cxSDateSeventh,   &cxSDateBOM,      &cxSDateEOM,    &cxSDateNow};
  for (int i = 0; i < cxSmartDateWordCount; ++i) g_words[i] = cxGetResourceString(*words[i]);
}

const AnsiString& SmartDateWord(int Index) { return g_words[Index]; }

void AddSmartDateWords(AnsiString& Mask, bool WithNow) {
  LoadSmartDateWords();
  AnsiString words = QuotedStr(g_words[0]);
  for (int i = 1; i < cxSmartDateWordCount; ++i)
    if (i != 19 || WithNow) words += "|" + QuotedStr(g_words[i]);
  // After a word the mask allows a plus or minus sign with one to four digits.
  Mask = "(" + Mask + ")|(" + words + ")((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
}

bool SmartDateWordToDate(const AnsiString& Text, TDateTime& Date) {
  LoadSmartDateWords();
  const AnsiString text = Trim(Text);
  std::vector<int> order(cxSmartDateWordCount);
  for (int i = 0; i < cxSmartDateWordCount; ++i) order[i] = i;
  // Longer words are tried first, so a word that begins with another one is not cut short by it.
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    if (g_words[a].size() != g_words[b].size()) return g_words[a].size() > g_words[b].size();
    return AnsiCompareText(g_words[a], g_words[b]) > 0;
  });
  int word = -1;
  for (int i : order) {
    const AnsiString& w = g_words[i];
    // An empty word would match any text, so it is skipped.
    if (!w.empty() && w.size() <= text.size() && AnsiSameText(text.substr(0, w.size()), w)) {
      word = i;
      break;
    }
  }
  if (word < 0) return cxSmartDateConversionHook ? cxSmartDateConversionHook(Text, Date) : false;

  const TDateTime today = ::Date();
  const int weekday = DayOfWeek(today);
  Word year, month, day;
  DecodeDate(today, year, month, day);
  switch (word) {
    case 0: Date = today; break;
    case 1: Date = today - 1; break;
    case 2: Date = today + 1; break;
    case 17: Date = EncodeDate(year, month, 1); break;
    case 18: Date = EncodeDate(year, month, static_cast<Word>(DaysInMonth(year, month))); break;
    case 19: Date = Now(); break;
    default:
      if (word <= 9) {
        const int k = word - 2;
        // DayOfWeek counts Sunday as 1, and so does k. On a Wednesday (4), Friday (6) is 2 days
        // ahead, Monday (2) is 7 + 2 - 4 = 5 days ahead, and Wednesday is today.
        Date = today + (k >= weekday ? k - weekday : 7 + k - weekday);
      } else {
        // Picks a day of the current week counted from Sunday: on a Wednesday, first (word 10) is
        // 4 - 1 = 3 days back.
        Date = today - (weekday - (word - 9));
      }
  }
  const AnsiString rest = Trim(text.substr(g_words[word].size()));
  if (rest.size() >= 2 && (rest[0] == '+' || rest[0] == '-')) {
    int days;
    // If what follows the sign is not a number, the word's date stands without an offset.
    if (TryStrToInt(Trim(rest.substr(1)), days)) Date += rest[0] == '+' ? days : -days;
  }
  return true;
}

bool SmartTextToDate(const AnsiString& Text, TDateTime& Date) {
  Date = NullDate;
  try {
    AnsiString text = Trim(Text);
    if (text.empty()) return false;
    TcxFormatController* controller = GetFormatController();
    if (!controller->UsePlatformDateConversion && FormatSettings().DateSeparator == '.') {
      // Only the first two dots are replaced, so 24.12.2023 10.30 becomes 24 12 2023 10.30 and the
      // dot in the time stays.
      for (int replaced = 0, i = 0; replaced < 2 && i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<size_t>(i)] == '.') {
          text[static_cast<size_t>(i)] = ' ';
          ++replaced;
        }
    }
    TDateTime value;
    if (!SmartDateWordToDate(text, value))
      value = controller->UsePlatformDateConversion ? StrToDateTime(text) : VarToDateTime(Variant(text));
    // Keeps the day number within 32 bits before it is decoded.
    if (value > -2147483648.0 && value < 2147483647.0) {
      Word year, month, day;
      DecodeDate(value, year, month, day);
      if (day > 0 && year <= 9999) {
        Date = value;
        return true;
      }
    }
  } catch (const Exception&) {}
  Date = NullDate;
  return false;
}

AnsiString DateTimeToLocaleText(TDateTime Value) {
  if (Value == NullDate) return AnsiString();
  if (GetFormatController()->UsePlatformDateConversion) return DateTimeToStr(Value);
  try {
    SYSTEMTIME st;
    DateTimeToSystemTime(Value, st);
    char buffer[100];
    // Zero means the system could not format the date, so the variant conversion is used instead.
    if (GetDateFormatA(GetThreadLocale(), DATE_SHORTDATE, &st, nullptr, buffer, sizeof buffer) == 0)
      return VarToStr(VarFromDateTime(Value));
    AnsiString text = buffer;
    // The time is added only if the value has a fraction, so a date at midnight shows without one.
    if (std::fabs(Value - std::trunc(Value)) > 0 &&
        GetTimeFormatA(GetThreadLocale(), 0, &st, nullptr, buffer, sizeof buffer))
      text += AnsiString(" ") + buffer;
    return text;
  } catch (const Exception&) {
    return AnsiString();
  }
}

void DateTimeToEditText(bool Masked, bool WithTime, AnsiString& Text, TDateTime Value) {
  if (Value == NullDate) {
    Text.clear();
  } else if (!Masked) {
    Text = DateTimeToLocaleText(Value);
  } else if (WithTime) {
    Text = FormatDateTime(GetFormatController()->DateTimeEditDisplayFormat, Value);
  } else {
    // Cuts the value to its day, so a time part cannot show up in a date-only editor.
    Text =
        FormatDateTime(GetFormatController()->DateEditDisplayFormat, static_cast<TDateTime>(DateTimeDayNumber(Value)));
  }
}

// Knows no date words and does not limit the year, unlike SmartTextToDate. A failed conversion is
// reported by the result, not by an exception.
bool TextToDateTimeOrNull(const AnsiString& Text, bool LocaleConversion, TDateTime& Date) {
  Date = NullDate;
  try {
    Date = LocaleConversion ? VarToDateTime(Variant(Text)) : StrToDateTime(Text);
    return true;
  } catch (const Exception&) {
    Date = NullDate;
    return false;
  }
}

void cxDateUtilsFinalization() {
  // Swapping with an empty string gives up the buffer too, which clear() need not do.
  for (AnsiString& w : g_words) AnsiString().swap(w);
}

namespace {

// Among the editor library's utility units, after the painting ones and before cxEdit.
BRI_REGISTER_UNIT({8, 5}, {"cxDateUtils", nullptr, &cxDateUtilsFinalization});

}  // namespace
