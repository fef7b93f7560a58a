// Floating-point and currency text: FloatToStrF, FormatFloat, StrToFloat and Currency.
//
// Values become decimal digits once, correctly rounded to 18 significant digits (the
// precision of the 80-bit float), and are then rounded half away from zero to what the
// format asks for. That is the framework's two-step rounding, so 2.675 shows as "2.67"
// with two decimals (its binary value is just below the half) and 0.125 as "0.13".
#include "platform/core/sysutils.h"

#include "platform/core/encoding.h"
#include "platform/core/floattext.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Shared by StrToFloat and StrToCurr, which pass the rejected text to Format for the %s.
const char SInvalidFloat[] = "'%s' is not a valid floating point value";
// Also the upper limit for the number of decimals that FormatDecimal accepts.
constexpr int kMaxDigits = 18;

// A decimal value: 0.<digits> * 10^exponent, digits without trailing zeros. No digits
// means zero.
struct DecimalRec {
  bool negative = false;
  AnsiString digits;
  // Counts the digits before the point when positive and the zeros right after it when negative:
  // 123.45 is "12345" with 3, 0.05 is "5" with -1.
  int exponent = 0;
  bool nan = false, inf = false;
};

// Restores the form the other helpers rely on. The point sits left of the digits, so dropping
// trailing zeros leaves the exponent alone: "1200" and "12" with exponent 4 are both 1200.
void StripTrailingZeros(DecimalRec& r) {
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  if (r.digits.empty()) {
    r.exponent = 0;
    r.negative = false;  // a value that rounds to zero carries no sign
  }
}

// Lets the C library do the binary to decimal conversion in scientific form and takes the printed
// text apart. 1.5 prints as 1.5 followed by zeros and e+00, which gives digits "15" and exponent
// 1.
DecimalRec FromFloat(long double v) {
  DecimalRec r;
  if (std::isnan(v)) {
    r.nan = true;
    return r;
  }
  // Taken before the infinity test so that SpecialText can tell -INF from INF; a NaN has already
  // returned without a sign.
  r.negative = std::signbit(v);
  if (std::isinf(v)) {
    r.inf = true;
    return r;
  }
  if (v == 0) {
    // Negative zero also has its sign bit set, and zero is kept unsigned here.
    r.negative = false;
    return r;
  }
  char buf[64];
  // One digit is printed before the point, so 17 after it make 18. The absolute value keeps a
  // minus out of the text, because the parsing below expects a digit first.
  std::snprintf(buf, sizeof buf, "%.*Le", kMaxDigits - 1, std::fabs(v));
  // d.ddddde[+-]x
  const char* p = buf;
  r.digits += *p++;
  if (*p == '.') ++p;
  while (*p >= '0' && *p <= '9') r.digits += *p++;
  if (*p == 'e') ++p;
  // The printed form is d.ddd while the record means 0.dddd, so the exponent grows by one.
  r.exponent = std::atoi(p) + 1;
  StripTrailingZeros(r);
  return r;
}

// The raw value counts ten-thousandths, so the conversion is exact. 12.5 has raw 125000: six
// digits less four gives exponent 2, and stripping leaves "125".
DecimalRec FromCurrency(Currency c) {
  DecimalRec r;
  int64_t raw = c.Raw();
  r.negative = raw < 0;
  // Negating in unsigned arithmetic keeps the smallest int64 valid; its magnitude does not fit in
  // a signed 64-bit value.
  uint64_t mag = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  if (mag == 0) {
    r.negative = false;
    return r;
  }
  r.digits = std::to_string(mag);
  r.exponent = static_cast<int>(r.digits.size()) - 4;
  StripTrailingZeros(r);
  return r;
}

// Keeps at most `precision` significant digits and `decimals` digits after the point,
// rounding half away from zero.
void RoundDecimal(DecimalRec& r, int precision, int decimals) {
  if (r.nan || r.inf || r.digits.empty()) return;
  // The exponent equals the number of integer digits, so exponent plus decimals is how many digits
  // the decimal limit leaves; the tighter of the two limits wins.
  long long keep = precision;
  if (static_cast<long long>(r.exponent) + decimals < keep) keep = static_cast<long long>(r.exponent) + decimals;
  if (keep >= static_cast<long long>(r.digits.size())) return;
  // The first digit lies beyond the place just after the last kept one, so the value is under half
  // a unit and becomes zero: 0.004 to one decimal gives keep -1.
  if (keep < 0) {
    r.digits.clear();
    StripTrailingZeros(r);
    return;
  }
  // With keep at 0 the first digit itself decides: 0.05 to one decimal drops the '5', finds
  // nothing to increment, and becomes "1" with exponent 0, which is 0.1.
  const bool up = r.digits[static_cast<size_t>(keep)] >= '5';
  r.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && r.digits[static_cast<size_t>(i)] == '9') r.digits[static_cast<size_t>(i--)] = '0';
    // The carry ran through all kept digits, so the number gains a place. 9.99 to one decimal goes
    // from "99" to "00" to "100" with exponent 2, which strips to "1" and reads as 10.
    if (i < 0) {
      r.digits.insert(r.digits.begin(), '1');
      ++r.exponent;
    } else {
      ++r.digits[static_cast<size_t>(i)];
    }
  }
  // Needed after dropping digits as well as after a carry; it also removes the sign of a value
  // that vanished, so -0.004 to two decimals is plain zero.
  StripTrailingZeros(r);
}

AnsiString SpecialText(const DecimalRec& r) {
  if (r.nan) return "NAN";
  return r.negative ? "-INF" : "INF";
}

// minDigits only pads with zeros and never shortens: 5 with a minimum of 2 gives "E05" or "E+05",
// and 123 keeps its three digits. A negative exponent gets its minus whatever plusSign says.
AnsiString ExponentText(int e, int minDigits, bool plusSign) {
  AnsiString d = std::to_string(e < 0 ? -static_cast<long long>(e) : e);
  if (static_cast<int>(d.size()) < minDigits) d.insert(0, static_cast<size_t>(minDigits) - d.size(), '0');
  if (e < 0) return "E-" + d;
  return plusSign ? "E+" + d : "E" + d;
}

// Integer part of a rounded value, "0" when below one.
AnsiString IntegerDigits(const DecimalRec& r) {
  if (r.exponent <= 0) return "0";
  AnsiString s = r.digits.substr(0, std::min<size_t>(r.digits.size(), static_cast<size_t>(r.exponent)));
  // Puts back the zeros that stripping removed: 1200 is stored as "12" with exponent 4 and needs
  // two more.
  s.append(static_cast<size_t>(r.exponent) - s.size(), '0');
  return s;
}

// Exactly `count` digits after the point.
AnsiString FractionDigits(const DecimalRec& r, int count) {
  AnsiString s;
  for (int i = 0; i < count; ++i) {
    // Negative for the zeros right after the point and past the end for stripped zeros; both cases
    // print '0'. For 0.05 the exponent is -1, so the first place gets '0' and the second reads
    // index 0, the '5'.
    long long k = static_cast<long long>(r.exponent) + i;  // index into digits
    s += (k >= 0 && k < static_cast<long long>(r.digits.size())) ? r.digits[static_cast<size_t>(k)] : '0';
  }
  return s;
}

// Expects bare integer digits without sign or fraction. A separator follows a digit when a nonzero
// multiple of three digits remains: in 1234567 that is after the 1 and the 4. A zero separator
// character turns grouping off.
AnsiString GroupThousands(const AnsiString& digits, char sep) {
  if (!sep) return digits;
  AnsiString r;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    r += digits[i];
    size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) r += sep;
  }
  return r;
}

// Picks plain or scientific notation after rounding, and shows no trailing zeros. It works on its
// own copy, so the caller's unrounded value survives.
AnsiString GeneralText(DecimalRec r, int precision, int expDigits) {
  const TFormatSettings& fs = FormatSettings();
  // The huge decimal count takes that limit out of play, so precision alone decides.
  RoundDecimal(r, precision, 9999);
  if (r.digits.empty()) return "0";
  AnsiString s = r.negative ? "-" : "";
  // Plain notation needs the integer digits to fit the precision and at most three zeros after the
  // point: 0.0001 has exponent -3 and stays plain, 0.00001 has -4 and becomes 1E-5.
  if (r.exponent > precision || r.exponent < -3) {
    s += r.digits[0];
    if (r.digits.size() > 1) {
      s += fs.DecimalSeparator;
      s.append(r.digits, 1, AnsiString::npos);
    }
    // Moving the point behind the first digit lowers the exponent by one.
    return s + ExponentText(r.exponent - 1, std::clamp(expDigits, 0, 4), false);
  }
  if (r.exponent <= 0) {
    s += '0';
    s += fs.DecimalSeparator;
    s.append(static_cast<size_t>(-r.exponent), '0');
    return s + r.digits;
  }
  s += IntegerDigits(r);
  if (static_cast<int>(r.digits.size()) > r.exponent) {
    s += fs.DecimalSeparator;
    s.append(r.digits, static_cast<size_t>(r.exponent), AnsiString::npos);
  }
  return s;
}

// Shows the full mantissa width, trailing zeros included: 1234.5 with precision 6 is 1.23450E+3.
// Precision must be at least 1, which FormatDecimal ensures by clamping, or there would be no
// first mantissa digit.
AnsiString ExponentFormText(DecimalRec r, int precision, int expDigits) {
  RoundDecimal(r, precision, 9999);
  AnsiString mant = r.digits;
  mant.resize(static_cast<size_t>(precision), '0');
  AnsiString s = r.negative ? "-" : "";
  s += mant[0];
  if (precision > 1) {
    s += FormatSettings().DecimalSeparator;
    s.append(mant, 1, AnsiString::npos);
  }
  // Zero has no digits and would otherwise show an exponent of -1.
  const int e = r.digits.empty() ? 0 : r.exponent - 1;
  return s + ExponentText(e, std::clamp(expDigits, 0, 4), true);
}

// Takes the formatted magnitude without a sign; the chosen layout supplies the minus or the
// parentheses.
AnsiString CurrencyText(const AnsiString& number, bool negative) {
  const TFormatSettings& fs = FormatSettings();
  const AnsiString& cs = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return number + cs;
      case 2: return cs + " " + number;
      case 3: return number + " " + cs;
      default: return cs + number;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return "(" + cs + number + ")";
    case 1: return "-" + cs + number;
    case 3: return cs + number + "-";
    case 4: return "(" + number + cs + ")";
    case 5: return "-" + number + cs;
    case 6: return number + "-" + cs;
    case 7: return number + cs + "-";
    case 8: return "-" + number + " " + cs;
    case 9: return "-" + cs + " " + number;
    case 10: return number + " " + cs + "-";
    case 11: return cs + " " + number + "-";
    case 12: return cs + " -" + number;
    case 13: return number + "- " + cs;
    case 14: return "(" + cs + " " + number + ")";
    case 15: return "(" + number + " " + cs + ")";
    // Layout 2 lands here, as does any number outside the listed ones.
    default: return cs + "-" + number;
  }
}

// maxPrecision: 18 digits for floats, 19 for currency (all of its int64).
AnsiString FormatDecimal(const DecimalRec& value, TFloatFormat format, int precision, int digits,
                         int maxPrecision = kMaxDigits) {
  if (value.nan || value.inf) return SpecialText(value);
  // In the general and exponent forms, digits is the minimum width of the exponent; in the other
  // forms it is the number of decimals.
  precision = std::clamp(precision, 1, maxPrecision);
  switch (format) {
    case ffGeneral: return GeneralText(value, precision, digits);
    case ffExponent: return ExponentFormText(value, precision, digits);
    default: break;
  }
  digits = std::clamp(digits, 0, kMaxDigits);
  DecimalRec r = value;
  RoundDecimal(r, precision, digits);
  // Too many integer digits for the precision: the general form shows the magnitude.
  if (r.exponent > precision) return GeneralText(value, precision, 0);
  const TFormatSettings& fs = FormatSettings();
  AnsiString number = IntegerDigits(r);
  // Every remaining format except ffFixed gets thousands separators.
  if (format != ffFixed) number = GroupThousands(number, fs.ThousandSeparator);
  if (digits > 0) {
    number += fs.DecimalSeparator;
    number += FractionDigits(r, digits);
  }
  // Uses the sign of the rounded value, so an amount that rounds to zero is laid out as positive.
  if (format == ffCurrency) return CurrencyText(number, r.negative);
  return r.negative ? "-" + number : number;
}

// ---------------------------------------------------------------------------------
// FormatFloat sections

struct Section {
  AnsiString text;
  bool present = false;
};

// Splits at ';' outside quotes into at most three sections.
std::vector<Section> SplitSections(const AnsiString& fmt) {
  // Starts with one section, so callers can read the first one even when the format has no ';'.
  std::vector<Section> out(1);
  out[0].present = true;
  char quote = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (quote) {
      if (c == quote) quote = 0;
      // Quotes stay in the section text because ParsePattern needs them to recognise literals. A
      // quote of the other kind inside is ordinary text.
      out.back().text += c;
    } else if (IsDBCSLeadByte(static_cast<unsigned char>(c)) && i + 1 < fmt.size()) {
      // Both bytes are copied together so that the second is not tested as a quote or separator.
      out.back().text.append(fmt, i, 2);
      ++i;
    } else if (c == '"' || c == '\'') {
      quote = c;
      out.back().text += c;
    } else if (c == ';') {
      // A third separator ends the scan; the text after it is ignored.
      if (out.size() == 3) break;
      out.emplace_back();
      out.back().present = true;
    } else {
      out.back().text += c;
    }
  }
  return out;
}

enum class TokKind { Literal, Digit, Point, Exponent };
struct Token {
  TokKind kind;
  AnsiString text;    // literal text; for Exponent the letter written
  bool zero = false;  // '0' placeholder (Digit); '+' sign (Exponent)
  int expDigits = 0;  // Exponent: minimum digits
};

// What ApplyPattern needs to know before it writes the first token. "#,##0.0#" has intPlaces 4,
// intMin 1, fracPlaces 2, fracMin 1 and thousands set.
struct Pattern {
  std::vector<Token> tokens;
  int intPlaces = 0;   // placeholders before the point
  int intMin = 0;      // of them, from the first '0' on
  int fracPlaces = 0;  // placeholders after the point
  int fracMin = 0;     // up to the last '0' after the point
  bool thousands = false;
  bool scientific = false;
};

Pattern ParsePattern(const AnsiString& s) {
  Pattern p;
  bool afterPoint = false, afterExp = false;
  bool sawIntZero = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (IsDBCSLeadByte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
      // The second byte of a double-byte character can have the value of a letter such as 'E', so
      // the pair is taken whole as literal text.
      p.tokens.push_back({TokKind::Literal, s.substr(i, 2)});
      ++i;
    } else if (c == '"' || c == '\'') {
      size_t e = s.find(c, i + 1);
      // An unclosed quote runs to the end of the section.
      if (e == AnsiString::npos) e = s.size();
      p.tokens.push_back({TokKind::Literal, s.substr(i + 1, e - i - 1)});
      i = e;
    } else if ((c == '0' || c == '#') && !afterExp) {
      p.tokens.push_back({TokKind::Digit, "", c == '0'});
      if (afterPoint) {
        ++p.fracPlaces;
        if (c == '0') p.fracMin = p.fracPlaces;
      } else {
        ++p.intPlaces;
        if (c == '0') sawIntZero = true;
        // From the first '0' on, '#' places count as well, so "0##" asks for at least three
        // integer digits.
        if (sawIntZero) ++p.intMin;
      }
    } else if (c == '.' && !afterPoint && !afterExp) {
      afterPoint = true;
      p.tokens.push_back({TokKind::Point, ""});
    } else if (c == ',' && !afterExp) {
      // A comma before the exponent switches grouping on wherever it stands, and is not itself
      // printed.
      p.thousands = true;
    } else if ((c == 'E' || c == 'e') && !afterExp && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      // An 'E' without a sign behind it is literal text, as is a second point or a digit
      // placeholder after the exponent.
      Token t{TokKind::Exponent, AnsiString(1, c), s[i + 1] == '+'};
      i += 2;
      while (i < s.size() && s[i] == '0') {
        ++t.expDigits;
        ++i;
      }
      // The loop's own increment would otherwise skip the character after the zeros.
      --i;
      t.expDigits = std::min(t.expDigits, 4);
      p.tokens.push_back(t);
      p.scientific = true;
      afterExp = true;
    } else {
      p.tokens.push_back({TokKind::Literal, AnsiString(1, c)});
    }
  }
  return p;
}

bool HasDigits(const Pattern& p) {
  for (const Token& t : p.tokens)
    if (t.kind == TokKind::Digit) return true;
  return false;
}

// Rounds a value as the pattern shows it (for picking the zero section).
DecimalRec RoundForPattern(DecimalRec r, const Pattern& p) {
  // In scientific patterns the placeholders set the significant digits, at least 1 and at most 18.
  // Otherwise only the fraction places limit the value, and the precision of 19 leaves room for
  // all digits of a currency.
  if (p.scientific) RoundDecimal(r, std::max(1, std::min(p.intPlaces + p.fracPlaces, kMaxDigits)), 9999);
  else RoundDecimal(r, kMaxDigits + 1, p.fracPlaces);
  return r;
}

// Works out the integer and fraction digits first, then walks the tokens and deals those digits
// out to the placeholders, with literals passing through in between.
AnsiString ApplyPattern(const Pattern& p, DecimalRec r, bool writeSign) {
  const TFormatSettings& fs = FormatSettings();
  r = RoundForPattern(r, p);
  AnsiString intDigits, fracDigits;
  int shownExp = 0;
  if (p.scientific) {
    const int lead = p.intPlaces;
    AnsiString all = r.digits;
    all.resize(static_cast<size_t>(std::max(lead + p.fracPlaces, 0)), '0');
    intDigits = all.substr(0, static_cast<size_t>(lead));
    fracDigits = all.substr(static_cast<size_t>(lead));
    // The mantissa has as many integer digits as the pattern has places: 12345 under "##0.0E+0"
    // becomes 123.5E+2, since exponent 5 less 3 places is 2.
    shownExp = r.digits.empty() ? 0 : r.exponent - lead;
    // Leading '#' places show no leading zeros.
    size_t strip = 0;
    while (strip < intDigits.size() && intDigits[strip] == '0' && static_cast<int>(intDigits.size() - strip) > p.intMin)
      ++strip;
    intDigits.erase(0, strip);
  } else {
    // Below one there are no integer digits rather than a "0", so "#.##" shows 0.5 as .5; the
    // padding to intMin gives "0.00" its leading zero.
    intDigits = r.exponent > 0 ? IntegerDigits(r) : AnsiString();
    fracDigits = FractionDigits(r, p.fracPlaces);
    if (static_cast<int>(intDigits.size()) < p.intMin)
      intDigits.insert(0, static_cast<size_t>(p.intMin) - intDigits.size(), '0');
  }
  while (static_cast<int>(fracDigits.size()) > p.fracMin && !fracDigits.empty() && fracDigits.back() == '0')
    fracDigits.pop_back();

  AnsiString out;
  // Written ahead of all tokens, so the minus comes before any literal prefix.
  if (writeSign && r.negative) out += '-';
  int intSeen = 0;    // integer placeholders passed
  size_t intPos = 0;  // integer digits written
  int fracSeen = 0;
  bool afterPoint = false;
  auto writeIntDigit = [&](size_t k) {
    out += intDigits[k];
    // Grouping counts the digits still to come, not the placeholders, so it holds for numbers
    // longer than the pattern.
    size_t left = intDigits.size() - 1 - k;
    if (p.thousands && !p.scientific && left > 0 && left % 3 == 0) out += fs.ThousandSeparator;
  };
  for (const Token& t : p.tokens) {
    switch (t.kind) {
      case TokKind::Literal: out += t.text; break;
      case TokKind::Digit:
        if (!afterPoint) {
          // For "000-0000" and 5551234 each place takes one digit, giving 555-1234. With 15551234
          // the first place writes two, giving 1555-1234; with fewer digits than places, the
          // leading ones write nothing.
          ++intSeen;
          // Digits are right-aligned to the places; the first place takes any excess.
          const int placesLeft = p.intPlaces - intSeen;  // places after this one
          while (intPos < intDigits.size() && static_cast<int>(intDigits.size() - intPos) > placesLeft)
            writeIntDigit(intPos++);
        } else {
          if (fracSeen < static_cast<int>(fracDigits.size())) out += fracDigits[static_cast<size_t>(fracSeen)];
          ++fracSeen;
        }
        break;
      case TokKind::Point:
        afterPoint = true;
        // Integer digits with no place before the point still belong in front of it.
        while (intPos < intDigits.size()) writeIntDigit(intPos++);
        // When trimming left no fraction, the separator goes too: "0.##" shows 5 as "5".
        if (!fracDigits.empty()) out += fs.DecimalSeparator;
        break;
      case TokKind::Exponent: {
        AnsiString e = ExponentText(shownExp, std::max(t.expDigits, 1), t.zero);
        // Keeps the case of the letter written in the pattern.
        e[0] = t.text[0];
        out += e;
        break;
      }
    }
  }
  while (intPos < intDigits.size()) writeIntDigit(intPos++);
  return out;
}

AnsiString FormatWithPattern(const AnsiString& fmt, const DecimalRec& value) {
  if (value.nan || value.inf) return SpecialText(value);
  if (fmt.empty()) return GeneralText(value, 15, 0);
  std::vector<Section> sections = SplitSections(fmt);
  // A missing or empty section yields null, which leaves the section chosen so far in force.
  auto sectionText = [&](size_t k) -> const AnsiString* {
    return k < sections.size() && !sections[k].text.empty() ? &sections[k].text : nullptr;
  };
  const AnsiString* chosen = &sections[0].text;
  bool writeSign = true;
  if (value.negative) {
    if (const AnsiString* s = sectionText(1)) {
      chosen = s;
      // The negative section expresses the sign itself: "0.00;(0.00)" shows -1.5 as (1.50).
      writeSign = false;
    }
  }
  Pattern p = ParsePattern(*chosen);
  // Zero is judged as the chosen pattern would show it, so 0.001 under "0.00" counts as zero and
  // selects the third section.
  DecimalRec rounded = RoundForPattern(value, p);
  if (rounded.digits.empty()) {
    if (const AnsiString* s = sectionText(2)) {
      chosen = s;
      p = ParsePattern(*chosen);
    }
  }
  if (!HasDigits(p)) {
    // A section of text only still shows its text (and the sign).
    AnsiString out = writeSign && rounded.negative ? "-" : "";
    for (const Token& t : p.tokens)
      if (t.kind == TokKind::Literal) out += t.text;
    return out;
  }
  // ApplyPattern receives the unrounded value and rounds it once for the final pattern.
  DecimalRec v = value;
  if (!writeSign) v.negative = false;
  return ApplyPattern(p, v, writeSign);
}

// ---------------------------------------------------------------------------------
// Parsing

// Reads blanks, a sign, digits with the decimal separator and an exponent into a form
// strtold accepts; nothing else may follow but blanks.
bool NormalizeNumber(const AnsiString& s, char decimalSep, std::string& out) {
  // Bytes are compared as unsigned so that characters from 0x80 up are not mistaken for blanks.
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  out.clear();
  if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
  int mantDigits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    out += s[i++];
    ++mantDigits;
  }
  // The separator must be the configured one: with a comma configured, "1.5" stops here and fails
  // the final check. Thousands separators are not accepted.
  if (i < n && s[i] == decimalSep) {
    out += '.';
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      out += s[i++];
      ++mantDigits;
    }
  }
  // Digits on one side of the point suffice, so "5." and ".5" pass while "." and a lone sign do
  // not.
  if (mantDigits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    // Upper case becomes lower case here; TryStrToCurr relies on that when it looks for the
    // exponent.
    out += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
    int expDigits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
      out += s[i++];
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return i == n;
}

// Divides with ties going to the even quotient; den must not be zero. Division truncates toward
// zero, so the correction steps away from it: 25000 / 10000 gives 2, 35000 / 10000 gives 4 and
// -35000 / 10000 gives -4.
int64_t RoundHalfEven(__int128 num, __int128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 q = num / den, r = num % den;
  __int128 twice = 2 * (r < 0 ? -r : r);
  if (twice > den || (twice == den && (q % 2 != 0))) q += num < 0 ? -1 : 1;
  if (q > INT64_MAX || q < INT64_MIN) throw EOverflow("Floating point overflow");
  return static_cast<int64_t>(q);
}

}  // namespace

// ---------------------------------------------------------------------------------

Currency::Currency(double v) {
  long double scaled = std::nearbyintl(static_cast<long double>(v) * 10000.0L);
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  // The upper bound is exclusive because 2^63 itself does not fit.
  if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L))
    throw EOverflow("Floating point overflow");
  raw_ = static_cast<int64_t>(scaled);
}

Currency Currency::operator*(Currency o) const {
  // Multiplying two raw values applies the scale of 10000 twice, so one is divided out: 1.5 * 2 is
  // 15000 * 20000 / 10000 = 30000. The 128-bit product cannot overflow.
  return FromRaw(RoundHalfEven(static_cast<__int128>(raw_) * o.raw_, 10000));
}

Currency Currency::operator/(Currency o) const {
  if (o.raw_ == 0) throw EZeroDivide("Floating point division by zero");
  // Scaling the dividend first keeps four decimals: 1 / 3 is 100000000 / 30000, which rounds to
  // 3333, or 0.3333.
  return FromRaw(RoundHalfEven(static_cast<__int128>(raw_) * 10000, o.raw_));
}

// Fifteen digits hide the binary error of a double, so 0.1 shows as 0.1.
AnsiString FloatToStr(long double v) { return FormatDecimal(FromFloat(v), ffGeneral, 15, 0); }

AnsiString FloatToStrF(long double v, TFloatFormat format, int precision, int digits) {
  return FormatDecimal(FromFloat(v), format, precision, digits);
}

AnsiString FloatValueText(long double v, TFloatFormat format, int precision, int digits) {
  return FormatDecimal(FromFloat(v), format, precision, digits);
}

AnsiString CurrencyValueText(Currency v, TFloatFormat format, int precision, int digits) {
  return FormatDecimal(FromCurrency(v), format, precision, digits, 19);
}

AnsiString FormatFloat(const AnsiString& fmt, long double v) { return FormatWithPattern(fmt, FromFloat(v)); }

// Shows the exact value and never in scientific form: a currency has at most 15 integer digits,
// and its smallest step, 0.0001, still has exponent -3.
AnsiString CurrToStr(Currency v) { return FormatDecimal(FromCurrency(v), ffGeneral, 19, 0, 19); }

AnsiString CurrToStrF(Currency v, TFloatFormat format, int digits) {
  // In exponent form digits means significant digits; in the other forms it is the number of
  // decimals.
  if (format == ffExponent) return FormatDecimal(FromCurrency(v), format, digits, 0, 19);
  return FormatDecimal(FromCurrency(v), format, 19, digits, 19);
}

AnsiString FormatCurr(const AnsiString& fmt, Currency v) { return FormatWithPattern(fmt, FromCurrency(v)); }

// Sets v only on success, which the callers with an uninitialised local depend on.
bool TextToFloat(const AnsiString& s, long double& v) {
  std::string norm;
  if (!NormalizeNumber(s, FormatSettings().DecimalSeparator, norm)) return false;
  errno = 0;
  char* end = nullptr;
  long double r = std::strtold(norm.c_str(), &end);
  if (end != norm.c_str() + norm.size()) return false;
  // Overflow arrives as infinity and is refused, while a number too small to represent is accepted
  // as whatever strtold returns.
  if (std::isinf(r)) return false;
  v = r;
  return true;
}

bool TryStrToFloat(const AnsiString& s, long double& v) { return TextToFloat(s, v); }

bool TryStrToFloat(const AnsiString& s, double& v) {
  long double r;
  // The range check comes before the narrowing, so a finite long double too large for a double is
  // refused.
  if (!TextToFloat(s, r) || std::fabs(r) > DBL_MAX) return false;
  v = static_cast<double>(r);
  return true;
}

long double StrToFloat(const AnsiString& s) {
  long double v;
  if (!TextToFloat(s, v)) throw EConvertError(Format(SInvalidFloat, {s}));
  return v;
}

long double StrToFloatDef(const AnsiString& s, long double def) {
  long double v;
  return TextToFloat(s, v) ? v : def;
}

bool TryStrToCurr(const AnsiString& s, Currency& v) {
  // Exact in decimal: the digits are scaled by 10^4 and the rest rounds half to even,
  // with no detour through binary floating point.
  std::string norm;
  if (!NormalizeNumber(s, FormatSettings().DecimalSeparator, norm)) return false;
  size_t i = 0;
  bool neg = false;
  if (norm[i] == '+' || norm[i] == '-') neg = norm[i++] == '-';
  std::string digits;
  long long pointPos = -1;
  for (; i < norm.size() && norm[i] != 'e'; ++i) {
    if (norm[i] == '.') pointPos = static_cast<long long>(digits.size());
    else digits += norm[i];
  }
  long long exp = 0;
  if (i < norm.size()) {
    errno = 0;
    exp = std::strtoll(norm.c_str() + i + 1, nullptr, 10);
    // Bounds the digit loop and the sums below. strtoll saturates on overflow, so the sign still
    // tells a hopelessly large value from one that is effectively zero.
    if (errno == ERANGE || exp > 100000 || exp < -100000) {
      if (exp > 0) return false;
      v = Currency();
      return true;
    }
  }
  if (pointPos < 0) pointPos = static_cast<long long>(digits.size());
  // value = 0.digits * 10^(pointPos + exp); integer part of value * 10^4 ends here:
  const long long intEnd = pointPos + exp + 4;
  __int128 q = 0;
  // One above INT64_MAX, because the most negative value has that magnitude; the sign is applied
  // later.
  const __int128 limit = static_cast<__int128>(INT64_MAX) + 1;
  for (long long k = 0; k < intEnd; ++k) {
    int d = k < static_cast<long long>(digits.size()) ? digits[static_cast<size_t>(k)] - '0' : 0;
    q = q * 10 + d;
    // Leaving as soon as the limit is passed also keeps q from overflowing when the exponent is
    // large.
    if (q > limit) return false;
  }
  // Rounding from the digits after intEnd: above, below or exactly half.
  int cmp = 0;
  if (intEnd >= 0 && intEnd < static_cast<long long>(digits.size())) {
    const char first = digits[static_cast<size_t>(intEnd)];
    bool restNonZero = digits.find_first_not_of('0', static_cast<size_t>(intEnd) + 1) != std::string::npos;
    cmp = first > '5' || (first == '5' && restNonZero) ? 1 : first == '5' ? 0 : -1;
  } else if (intEnd < 0 && digits.find_first_not_of('0') != std::string::npos) {
    // The scaled value is below a tenth here, so it can only round down.
    cmp = -1;
  } else {
    cmp = -2;  // nothing dropped
  }
  // Ties go to the even neighbour: "0.00005" gives 0, while "0.00015" has q at 1 and becomes
  // 0.0002.
  if (cmp == 1 || (cmp == 0 && (q & 1))) ++q;
  if (neg) q = -q;
  // Rounding may have pushed q past the limit, and a magnitude of exactly 2^63 fits only when
  // negative.
  if (q > INT64_MAX || q < INT64_MIN) return false;
  v = Currency::FromRaw(static_cast<int64_t>(q));
  return true;
}

Currency StrToCurr(const AnsiString& s) {
  Currency v;
  if (!TryStrToCurr(s, v)) throw EConvertError(Format(SInvalidFloat, {s}));
  return v;
}
