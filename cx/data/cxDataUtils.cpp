/*
 * Helpers for currency formats, date parts, week starts, text matching and ';'-separated lists,
 * followed by the data binding base. The week start builds on the system's first weekday. The
 * token reader keeps its place in the caller's position, so a list is walked by calling it again.
 * The binding passes notifications on to whichever handlers are assigned.
 */
#include "cx/data/cxDataUtils.h"

#include "platform/core/encoding.h"
#include "platform/core/locale.h"

AnsiString BuildCurrencyDisplayFormat() {
  const TFormatSettings& fs = FormatSettings();
  AnsiString digits = ",0.";
  digits.append(fs.CurrencyDecimals, '0');
  AnsiString symbol;
  const AnsiString& s = fs.CurrencyString;
  for (size_t i = 0; i < s.size();) {
    // A lead byte is copied together with its trail byte, which is therefore not tested for
    // quoting.
    if (i + 1 < s.size() && IsDBCSLeadByte(static_cast<unsigned char>(s[i]))) {
      symbol.append(s, i, 2);
      i += 2;
    } else {
      if (s[i] == ',' || s[i] == '.') symbol += AnsiString("'") + s[i] + "'";
      else symbol += s[i];
      ++i;
    }
  }
  if (symbol.empty()) return digits;
  switch (fs.CurrencyFormat) {
    case 0: return symbol + digits;
    case 1: return digits + symbol;
    case 2: return symbol + " " + digits;
    default: return digits + " " + symbol;
  }
}

TDateTime DatePartOf(TDateTime AValue) { return static_cast<TDateTime>(Trunc(AValue)); }

TDateTime TimePartOf(TDateTime AValue) { return static_cast<TDateTime>(Frac(AValue)); }

int StartOfWeekDay() {
  // The system counts 0 = Monday .. 6 = Sunday.
  int n = StrToIntDef(GetRegionalSetting(LOCALE_IFIRSTDAYOFWEEK, "0"), 0);
  // The system's 6, Sunday, becomes 7 and wraps to 0; settings out of range end as Sunday too.
  int day = n + 1;
  return day > 6 || day < 0 ? 0 : day;
}

TDateTime FirstDayOfWeekDate(TDateTime AValue) {
  int first = StartOfWeekDay();
  int day = DayOfWeek(AValue) - 1;
  // With Monday first (1), a Sunday (0) closes its week: minus 7 plus 1 goes back six days.
  if (day < first) return DatePartOf(AValue) - 7 + (first - day);
  return DatePartOf(AValue) - (day - first);
}

bool SameTextOrPrefix(const AnsiString& AText, const AnsiString& ASearchText, bool APrefixMode) {
  AnsiString a = AnsiUpperCase(AText);
  AnsiString b = AnsiUpperCase(ASearchText);
  if (b.empty()) return a.empty();
  if (!APrefixMode) return a == b;
  return a.size() >= b.size() && a.compare(0, b.size(), b) == 0;
}

AnsiString NextSemicolonToken(const AnsiString& AText, int& APos) {
  size_t start = APos < 1 ? 0 : static_cast<size_t>(APos - 1);
  if (start >= AText.size()) {
    // Beyond length + 1, so a caller's loop ends. After a trailing ';' the position is exactly
    // length + 1, which still yields one empty token.
    APos = static_cast<int>(AText.size()) + 2;
    return AnsiString();
  }
  size_t end = AText.find(';', start);
  if (end == AnsiString::npos) end = AText.size();
  APos = static_cast<int>(end) + 2;
  return Trim(AText.substr(start, end - start));
}

// ---------------------------------------------------------------------------------
// TcxCustomDataBinding

void TcxCustomDataBinding::NotifyDataChange(NativeInt AValue1, NativeInt AValue2) {
  if (OnDataChange) OnDataChange(AValue1, AValue2);
}

void TcxCustomDataBinding::NotifyDataSetChange(NativeInt AValue1, NativeInt AValue2) {
  if (OnDataSetChange) OnDataSetChange(AValue1, AValue2);
}

void TcxCustomDataBinding::NotifyUpdateData(NativeInt AValue1, NativeInt AValue2) {
  if (OnUpdateData) OnUpdateData(AValue1, AValue2);
}

void TcxCustomDataBinding::SetLinkedControl(TComponent* Value) {
  if (linkedControl_ == Value) return;
  // Stored first, so LinkedControlChanged already sees the new control.
  linkedControl_ = Value;
  LinkedControlChanged();
}
