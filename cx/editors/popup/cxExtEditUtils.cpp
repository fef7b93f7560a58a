/*
 * Decides whether variants and texts can stand for numbers, and measures rectangles without going
 * negative. The variant checks look only at the type tag, while the text checks trim first and
 * then leave the conversion to the run-time library. The float check also walks the characters
 * beforehand, to refuse forms that the conversion might accept.
 */
#include "cx/editors/popup/cxExtEditUtils.h"

#include "platform/core/sysutils.h"
#include "platform/core/units.h"

#include <cmath>

int RectHeight(const TRect& R) { return R.Bottom > R.Top ? R.Bottom - R.Top : 0; }

bool IsVarEmptyOrNull(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

bool IsIntegerVarType(const Variant& V) {
  // The mask drops flags such as varByRef, so a reference to an integer counts as an integer.
  switch (VarType(V) & varTypeMask) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

bool IsFloatVarType(const Variant& V) {
  const TVarType t = VarType(V) & varTypeMask;
  // Currency counts as a float here although it is stored as a scaled integer.
  return t == varSingle || t == varDouble || t == varCurrency;
}

bool IsValidIntegerText(const AnsiString& S) {
  AnsiString s = Trim(S);
  if (s.empty()) return false;
  // A lone x after the sign marks hexadecimal digits as $ does.
  const size_t digits = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // Rewrites the prefix for TryStrToInt: -x1F becomes -$1F. A text like 0x1F has its x one place
  // later and passes unchanged.
  if (digits < s.size() && (s[digits] == 'x' || s[digits] == 'X')) s[digits] = '$';
  int value = 0;
  return TryStrToInt(s, value);
}

bool IsValidFloatText(const AnsiString& S) {
  const AnsiString s = Trim(S);
  if (s.empty()) return false;
  // With a comma as separator, 1,5 passes and 1.5 is refused at the point.
  const char separator = FormatSettings().DecimalSeparator;
  int separators = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') continue;
    if (c == separator) {
      if (++separators > 1) return false;
      continue;
    }
    if (c == '-' && i == 0) continue;
    return false;
  }
  // A lone sign or separator passes the walk but holds no number: not valid.
  long double value = 0;
  if (!TextToFloat(s, value)) return false;
  // A long double can hold more than a double, so a value that converts may still be too large.
  return std::fabs(value) <= 1.7E308L;
}

namespace {
int cxExtEditUtilsStarts = 0;
void InitCxExtEditUtils() { ++cxExtEditUtilsStarts; }
void DoneCxExtEditUtils() { --cxExtEditUtilsStarts; }
}  // namespace

BRI_REGISTER_UNIT({11, 0}, {"cxExtEditUtils", &InitCxExtEditUtils, &DoneCxExtEditUtils});
