/*
 * Converts decimal numbers of up to 64 digits between their packed form and text, doubles,
 * integers and currency, and lets variants hold them. The work is done on Dec, an unpacked string
 * of digits with a scale: Decode unpacks a TBcd into it, Encode fits and packs it again, and
 * rounding, comparing and rendering see only Dec. A value that does not fit raises
 * EBcdOverflowException, which the variant type turns into EVariantError and TryStrToBcd into
 * false; BCDToCurr reports it by its result.
 */
#include "platform/core/fmtbcd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const TBcd NullBcd = {0, 0, {0}};

namespace {

const char SInvalidBcdValue[] = "'%s' is not a valid BCD value";
const char SBcdOverflow[] = "BCD overflow";
constexpr int kMaxPlaces = 63;  // six bits of SignSpecialPlaces

// value = digits * 10^-scale; digits without leading zeros, empty for zero.
struct Dec {
  bool neg = false;
  std::string digits;
  // 12.5 is digits 125 with scale 1, 0.05 is digits 5 with scale 2, so the scale may exceed the
  // number of digits.
  int scale = 0;
};

// Gives each value a single form. Trailing zeros go only while they are decimals: 1.50 becomes 15
// with scale 1, but 100 keeps its zeros. Zero loses scale and sign, so -0 and 0 are the same
// afterwards.
void Normalize(Dec& d) {
  size_t lead = d.digits.find_first_not_of('0');
  d.digits.erase(0, lead == std::string::npos ? d.digits.size() : lead);
  while (d.scale > 0 && !d.digits.empty() && d.digits.back() == '0') {
    d.digits.pop_back();
    --d.scale;
  }
  if (d.digits.empty()) {
    d.scale = 0;
    d.neg = false;
  }
}

// Adds one unit at the last digit (magnitude only).
void Increment(std::string& digits) {
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  // Nines carry into a new first digit, 999 to 1000, and so does an empty string: 0.6 rounded to
  // no decimals has lost its only digit and becomes 1.
  if (i < 0) digits.insert(digits.begin(), '1');
  else ++digits[i];
}

// Rounds half away from zero to `places` decimals; a negative count rounds to tens,
// hundreds and so on.
void RoundToScale(Dec& d, int places) {
  // Missing decimals are not filled up here; Render and BCDToCurr add the zeros they need.
  if (d.scale <= places) return;
  int drop = d.scale - places;
  bool up = false;
  if (drop <= static_cast<int>(d.digits.size())) {
    up = d.digits[d.digits.size() - drop] >= '5';
    d.digits.resize(d.digits.size() - drop);
  } else {
    // More places are dropped than there are digits, so the value is below a tenth of the last
    // kept place and rounds to zero.
    d.digits.clear();
  }
  d.scale = places;
  if (up) Increment(d.digits);
  // Rounding to tens or more leaves a negative scale, which is written out as zeros: 1251 to -2
  // places gives 13, then 1300.
  if (d.scale < 0) {
    if (!d.digits.empty()) d.digits.append(static_cast<size_t>(-d.scale), '0');
    d.scale = 0;
  }
  Normalize(d);
}

int IntDigits(const Dec& d) { return static_cast<int>(d.digits.size()) - d.scale; }

// Fits the value into 64 digits: decimals give way first; integer digits never do.
void Fit(Dec& d) {
  Normalize(d);
  if (IntDigits(d) > MaxFMTBcdFractionSize) throw EBcdOverflowException(SBcdOverflow);
  // Decimals get what the integer digits leave of the 64, and 63 at most: ten integer digits leave
  // 54.
  int places = std::min(kMaxPlaces, MaxFMTBcdFractionSize - std::max(IntDigits(d), 0));
  RoundToScale(d, places);
  // Rounding can carry into a 65th integer digit: 64 nines followed by .5 pass the first check and
  // fail here.
  if (IntDigits(d) > MaxFMTBcdFractionSize) throw EBcdOverflowException(SBcdOverflow);
}

// Precision is capped at 64 and the decimals at the precision, so counts out of range in the
// record neither read past Fraction nor give more decimals than digits.
Dec Decode(const TBcd& b) {
  Dec d;
  int precision = std::min<int>(b.Precision, MaxFMTBcdFractionSize);
  int places = std::min(b.SignSpecialPlaces & 0x3F, precision);
  d.digits.reserve(precision);
  for (int i = 0; i < precision; ++i) {
    int nibble = (i % 2 == 0) ? b.Fraction[i / 2] >> 4 : b.Fraction[i / 2] & 0x0F;
    d.digits += static_cast<char>('0' + std::min(nibble, 9));  // a damaged nibble reads as 9
  }
  d.scale = places;
  d.neg = (b.SignSpecialPlaces & 0x80) != 0;
  Normalize(d);
  return d;
}

TBcd Encode(Dec d) {
  Fit(d);
  std::string all = d.digits;
  // Zeros after the point count as stored digits: 0.05 is packed as 05 with Precision 2. Without
  // them Decode would cap the decimals at 1 and read 0.5.
  if (IntDigits(d) < 0) all.insert(0, static_cast<size_t>(-IntDigits(d)), '0');
  if (all.empty()) all = "0";
  TBcd b = NullBcd;
  b.Precision = static_cast<Byte>(all.size());
  b.SignSpecialPlaces = static_cast<Byte>(d.scale | (d.neg ? 0x80 : 0));
  for (size_t i = 0; i < all.size(); ++i) {
    Byte nibble = static_cast<Byte>(all[i] - '0');
    b.Fraction[i / 2] |= (i % 2 == 0) ? static_cast<Byte>(nibble << 4) : nibble;
  }
  return b;
}

// Magnitudes compared; both normalised.
int CompareMagnitude(const Dec& a, const Dec& b) {
  int ia = IntDigits(a), ib = IntDigits(b);
  // Zero is settled first, because its integer length of 0 would rank it above 0.05, whose length
  // is -1.
  if (a.digits.empty() || b.digits.empty()) return a.digits.empty() == b.digits.empty() ? 0 : a.digits.empty() ? -1 : 1;
  if (ia != ib) return ia < ib ? -1 : 1;
  int c = a.digits.compare(b.digits);  // same integer length: digit by digit, shorter first
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Either separator is taken as the decimal point.
bool Parse(const AnsiString& text, Dec& d, char sep) {
  AnsiString s = Trim(text);
  size_t i = 0, n = s.size();
  d = Dec();
  if (i < n && (s[i] == '-' || s[i] == '+')) d.neg = s[i++] == '-';
  bool any = false, point = false;
  for (; i < n; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      d.digits += c;
      if (point) ++d.scale;
      any = true;
      if (d.digits.size() > 4096) return false;  // no number of this library is that long
    } else if ((c == sep || c == '.') && !point) {
      point = true;
    } else {
      // Anything else, a second separator included, ends the digits; if it starts no exponent, the
      // check that the whole text was used rejects it.
      break;
    }
  }
  if (!any) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) eneg = s[i++] == '-';
    int e = 0;
    bool edigit = false;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
      edigit = true;
      // Further digits are consumed but no longer counted, so e cannot overflow.
      if (e < 100000) e = e * 10 + (s[i] - '0');
    }
    if (!edigit) return false;
    d.scale += eneg ? e : -e;
  }
  if (i != n) return false;
  if (d.scale < 0) {
    // Checked before the zeros are written, so that a huge exponent cannot demand the memory for
    // them. Zero with such an exponent is still zero. This raises instead of returning false, so
    // TryStrToBcd keeps Parse inside its try.
    if (static_cast<int64_t>(d.digits.size()) - d.scale > 4096) {
      Normalize(d);
      if (!d.digits.empty()) throw EBcdOverflowException(SBcdOverflow);
      return true;
    }
    d.digits.append(static_cast<size_t>(-d.scale), '0');
    d.scale = 0;
  }
  Normalize(d);
  return true;
}

// Negative decimals keep those the value has. Otherwise they are padded or cut to that count
// without rounding, so callers round first, as BcdToStrF does.
AnsiString Render(const Dec& d, int decimals, bool thousands) {
  const TFormatSettings& fs = FormatSettings();
  std::string all = d.digits;
  int id = IntDigits(d);
  // Ensures one digit before the point: 0.05 becomes 005 and splits into 0 and 05.
  if (id <= 0) all.insert(0, static_cast<size_t>(1 - id), '0');
  std::string ip = all.substr(0, all.size() - d.scale);
  std::string fp = all.substr(all.size() - d.scale);
  if (decimals >= 0) fp.resize(static_cast<size_t>(decimals), '0');
  if (thousands && fs.ThousandSeparator) {
    std::string g;
    for (size_t k = 0; k < ip.size(); ++k) {
      if (k > 0 && (ip.size() - k) % 3 == 0) g += fs.ThousandSeparator;
      g += ip[k];
    }
    ip = g;
  }
  AnsiString r = d.neg && !d.digits.empty() ? "-" : "";
  r += ip;
  if (!fp.empty()) r += fs.DecimalSeparator + fp;
  return r;
}

class TFMTBcdVariantType : public TCustomVariantType {
 public:
  TFMTBcdVariantType() : TCustomVariantType("FMTBcdVariantType") {}

  static TBcd Of(const Variant& v) { return VarCustomRecord<TBcd>(v); }

  Variant CastTo(const Variant& Source, TVarType AVarType) const override {
    TBcd b = Of(Source);
    try {
      switch (AVarType) {
        case varString:
        case varOleStr: return Variant(BcdToStr(b));
        case varCurrency: {
          Currency c;
          if (!BCDToCurr(b, c)) throw EBcdOverflowException(SBcdOverflow);
          return Variant(c);
        }
        case varBoolean: return Variant(!Decode(b).digits.empty());
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64: return Variant(static_cast<long long>(BcdToInt64(b)));
        default: return Variant(BcdToDouble(b));
      }
    } catch (const EBcdException&) {
      throw EVariantError(Format(SVarTypeConvertOverflow, {Name(), VarTypeAsText(AVarType)}));
    }
  }

  Variant CastFrom(const Variant& Source) const override {
    TVarType t = Source.VType();
    TBcd b;
    try {
      switch (t) {
        case varEmpty: b = IntegerToBcd(0); break;
        case varBoolean: b = IntegerToBcd(Source.AsBoolean() ? -1 : 0); break;
        case varSmallint:
        case varInteger:
        case varShortInt:
        case varByte:
        case varWord:
        case varLongWord:
        case varInt64: b = IntegerToBcd(Source.AsInt64()); break;
        case varCurrency: b = CurrToBcd(Source.AsCurrency()); break;
        case varSingle:
        case varDouble:
        case varDate: b = DoubleToBcd(Source.AsDouble()); break;
        case varString:
        case varOleStr:
          if (!TryStrToBcd(Source.AsString(), b))
            throw EVariantError(Format(SVarTypeCouldNotConvert, {VarTypeAsText(t), Name()}));
          break;
        default:
          if (t == VarType()) return Source;
          if (!IsCustomVarType(t)) throw EVariantError(Format(SVarTypeCouldNotConvert, {VarTypeAsText(t), Name()}));
          // Another custom type comes in through a double and so keeps 15 significant digits.
          b = DoubleToBcd(Source.AsDouble());
          break;
      }
    } catch (const EBcdException&) {
      throw EVariantError(Format(SVarTypeConvertOverflow, {VarTypeAsText(t), Name()}));
    }
    return VarFMTBcdCreate(b);
  }

  TVariantRelationship Compare(const Variant& Left, const Variant& Right) const override {
    TBcd r = Right.VType() == VarType() ? Of(Right) : Of(CastFrom(Right));
    int c = BcdCompare(Of(Left), r);
    return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
  }

  // VariantToResValue converts to this type, so a form stores such a variant as a double.
  TVarType NaturalType() const override { return varDouble; }
};

const TFMTBcdVariantType& BcdType() {
  static const TFMTBcdVariantType type;
  return type;
}

}  // namespace

TVarType VarFMTBcd() { return BcdType().VarType(); }
bool VarIsFMTBcd(const Variant& V) { return V.VType() == VarFMTBcd(); }
Variant VarFMTBcdCreate(const TBcd& ABcd) { return Variant::MakeCustom(VarFMTBcd(), &ABcd, sizeof ABcd); }
Variant VarFMTBcdCreate(const AnsiString& AValue) { return VarFMTBcdCreate(StrToBcd(AValue)); }
Variant VarFMTBcdCreate(double AValue) { return VarFMTBcdCreate(DoubleToBcd(AValue)); }

TBcd VarToBcd(const Variant& V) {
  if (VarIsFMTBcd(V)) return TFMTBcdVariantType::Of(V);
  return TFMTBcdVariantType::Of(VarAsType(V, VarFMTBcd()));
}

int BcdCompare(const TBcd& A, const TBcd& B) {
  Dec a = Decode(A), b = Decode(B);
  // Decode never returns a negative zero, so differing signs settle the order.
  if (a.neg != b.neg) return a.neg ? -1 : 1;
  int c = CompareMagnitude(a, b);
  return a.neg ? -c : c;
}

bool IsBcdNegative(const TBcd& ABcd) { return Decode(ABcd).neg; }

int BcdPrecision(const TBcd& ABcd) {
  Dec d = Decode(ABcd);
  // 0.05 has one significant digit but two decimals, and gives 2.
  return std::max(static_cast<int>(d.digits.size()), d.scale);
}

int BcdScale(const TBcd& ABcd) { return Decode(ABcd).scale; }

AnsiString BcdToStr(const TBcd& ABcd) { return Render(Decode(ABcd), -1, false); }

AnsiString BcdToStrF(const TBcd& ABcd, TFloatFormat Format, int Precision, int Digits) {
  Dec d = Decode(ABcd);
  switch (Format) {
    case ffGeneral:
      // The scale is lowered by the surplus digits: 1234.5 at Precision 3 has two too many, goes
      // to scale -1 and gives 1230.
      if (Precision > 0 && static_cast<int>(d.digits.size()) > Precision)
        RoundToScale(d, d.scale - (static_cast<int>(d.digits.size()) - Precision));
      return Render(d, -1, false);
    case ffFixed:
    case ffNumber:
      Digits = std::clamp(Digits, 0, kMaxPlaces);
      RoundToScale(d, Digits);
      return Render(d, Digits, Format == ffNumber);
    default: return FloatToStrF(BcdToDouble(ABcd), Format, Precision, Digits);
  }
}

bool TryStrToBcd(const AnsiString& AValue, TBcd& ABcd) {
  Dec d;
  try {
    if (!Parse(AValue, d, FormatSettings().DecimalSeparator)) return false;
    ABcd = Encode(d);
  } catch (const EBcdException&) {
    return false;
  }
  return true;
}

TBcd StrToBcd(const AnsiString& AValue) {
  Dec d;
  if (!Parse(AValue, d, FormatSettings().DecimalSeparator)) throw EBcdException(Format(SInvalidBcdValue, {AValue}));
  return Encode(d);
}

TBcd DoubleToBcd(double AValue) {
  if (!std::isfinite(AValue)) throw EBcdOverflowException(SBcdOverflow);
  char buf[64];
  // One digit before the point and 14 after make 15, so 0.1 becomes exactly 0.1 and not its longer
  // binary value.
  std::snprintf(buf, sizeof buf, "%.14e", AValue);
  Dec d;
  std::string s = buf;
  for (char& c : s)
    if (c == ',') c = '.';  // a host locale's separator
  if (!Parse(s, d, '.')) throw EBcdOverflowException(SBcdOverflow);
  return Encode(d);
}

double BcdToDouble(const TBcd& ABcd) {
  Dec d = Decode(ABcd);
  if (d.digits.empty()) return 0;
  // Written without a decimal separator, -12.5 as -125e-1, so the host locale does not affect
  // strtod.
  std::string s = (d.neg ? "-" : "") + d.digits + "e" + std::to_string(-d.scale);
  return std::strtod(s.c_str(), nullptr);
}

TBcd IntegerToBcd(int64_t AValue) {
  Dec d;
  d.neg = AValue < 0;
  // Negated as unsigned, because the magnitude of the smallest Int64 does not fit an Int64.
  uint64_t m = d.neg ? 0 - static_cast<uint64_t>(AValue) : static_cast<uint64_t>(AValue);
  d.digits = std::to_string(m);
  return Encode(d);
}

int64_t BcdToInt64(const TBcd& ABcd) {
  Dec d = Decode(ABcd);
  RoundToScale(d, 0);
  if (d.digits.size() > 19) throw EBcdOverflowException(SBcdOverflow);
  unsigned __int128 m = 0;
  for (char c : d.digits) m = m * 10 + static_cast<unsigned>(c - '0');
  unsigned __int128 limit = d.neg ? (unsigned __int128)INT64_MAX + 1 : (unsigned __int128)INT64_MAX;
  if (m > limit) throw EBcdOverflowException(SBcdOverflow);
  return d.neg ? static_cast<int64_t>(0 - static_cast<uint64_t>(m)) : static_cast<int64_t>(m);
}

TBcd CurrToBcd(Currency AValue) {
  Dec d;
  int64_t raw = AValue.Raw();
  d.neg = raw < 0;
  uint64_t m = d.neg ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  d.digits = std::to_string(m);
  d.scale = 4;
  return Encode(d);
}

bool BCDToCurr(const TBcd& ABcd, Currency& AValue) {
  Dec d = Decode(ABcd);
  RoundToScale(d, 4);
  // Brings the digits to ten-thousandths, the raw unit of a Currency: 12.5 is 125 with scale 1 and
  // becomes 125000.
  d.digits.append(static_cast<size_t>(4 - d.scale), '0');
  if (d.digits.size() > 19) return false;
  unsigned __int128 m = 0;
  for (char c : d.digits) m = m * 10 + static_cast<unsigned>(c - '0');
  unsigned __int128 limit = d.neg ? (unsigned __int128)INT64_MAX + 1 : (unsigned __int128)INT64_MAX;
  if (m > limit) return false;
  int64_t raw = d.neg ? static_cast<int64_t>(0 - static_cast<uint64_t>(m)) : static_cast<int64_t>(m);
  AValue = Currency::FromRaw(raw);
  return true;
}
