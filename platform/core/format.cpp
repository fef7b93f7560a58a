// Format: the framework's printf with its own specifiers and argument kinds.
#include "platform/core/sysutils.h"

#include "platform/core/encoding.h"
#include "platform/core/floattext.h"

#include <algorithm>
#include <climits>

namespace {

// "Format '%s' invalid or incompatible with argument", built by hand: the message must
// not go through Format itself.
[[noreturn]] void FormatError(const AnsiString& fmt) {
  AnsiString msg = "Format '";
  msg.append(fmt);
  msg.append("' invalid or incompatible with argument");
  throw EConvertError(msg);
}

AnsiString UnsignedDecimal(uint64_t u) { return std::to_string(u); }

// Widths and precisions beyond this are no format but a mistake or hostile text; taken
// literally they would pad or fill gigabytes.
constexpr int MaxFormatWidth = 65535;

}  // namespace

AnsiString Format(const AnsiString& fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, std::vector<TVarRec>(args));
}

AnsiString Format(const AnsiString& fmt, const std::vector<TVarRec>& args) {
  AnsiString out;
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= args.size()) FormatError(fmt);
    return args[argIndex++];
  };
  // A number in the specifier, or "*" taking an integer argument; -1 when absent.
  auto readNumber = [&]() -> int {
    if (i < n && fmt[i] == '*') {
      ++i;
      const TVarRec& a = nextArg();
      if (a.VType() != TVarRec::vtInteger && a.VType() != TVarRec::vtInt64) FormatError(fmt);
      int64_t v = a.AsInt();
      return v < 0 ? -1 : static_cast<int>(std::min<int64_t>(v, INT_MAX));
    }
    if (i >= n || fmt[i] < '0' || fmt[i] > '9') return -1;
    int64_t v = 0;
    while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
      v = std::min<int64_t>(v * 10 + (fmt[i] - '0'), INT_MAX);
      ++i;
    }
    return static_cast<int>(v);
  };

  while (i < n) {
    char c = fmt[i];
    if (c != '%') {
      // '%' is below every trail byte of code page 936, so bytes can be copied one by one.
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= n) FormatError(fmt);
    if (fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    int first = readNumber();
    if (i < n && fmt[i] == ':') {
      ++i;
      if (first < 0) first = 0;
      argIndex = static_cast<size_t>(first);
      first = -1;
    }
    bool left = false;
    int width = first;
    if (width < 0) {
      if (i < n && fmt[i] == '-') {
        left = true;
        ++i;
      }
      width = readNumber();
    }
    int prec = -1;
    if (i < n && fmt[i] == '.') {
      ++i;
      prec = readNumber();
      if (prec < 0) prec = 0;
    }
    if (i >= n || width > MaxFormatWidth || prec > MaxFormatWidth) FormatError(fmt);
    char type = UpCase(fmt[i++]);
    const TVarRec& a = nextArg();
    const auto kind = a.VType();
    AnsiString text;
    switch (type) {
      case 'D':
      case 'U': {
        if (kind != TVarRec::vtInteger && kind != TVarRec::vtInt64) FormatError(fmt);
        int64_t v = a.AsInt();
        bool neg = false;
        AnsiString digits;
        if (type == 'U') {
          // Unsigned view of the argument's own width.
          uint64_t u = kind == TVarRec::vtInteger ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
          digits = UnsignedDecimal(u);
        } else {
          neg = v < 0;
          digits = UnsignedDecimal(neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        }
        if (prec > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
        text = neg ? "-" + digits : digits;
        break;
      }
      case 'X': {
        if (kind != TVarRec::vtInteger && kind != TVarRec::vtInt64) FormatError(fmt);
        int64_t v = kind == TVarRec::vtInteger ? static_cast<int64_t>(static_cast<uint32_t>(a.AsInt())) : a.AsInt();
        text = IntToHex(v, prec < 0 ? 0 : prec);
        break;
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M': {
        if (kind != TVarRec::vtExtended && kind != TVarRec::vtCurrency) FormatError(fmt);
        // E and G: the precision is significant digits (15 by default), with three
        // exponent digits. F, N and M: all the digits the value holds, and the
        // precision is the decimals.
        TFloatFormat ff;
        int precision, digits;
        switch (type) {
          case 'E':
            ff = ffExponent;
            precision = prec < 0 ? 15 : prec;
            digits = 3;
            break;
          case 'G':
            ff = ffGeneral;
            precision = prec < 0 ? 15 : prec;
            digits = 3;
            break;
          case 'F':
            ff = ffFixed;
            precision = 19;
            digits = prec < 0 ? 2 : prec;
            break;
          case 'N':
            ff = ffNumber;
            precision = 19;
            digits = prec < 0 ? 2 : prec;
            break;
          default:
            ff = ffCurrency;
            precision = 19;
            digits = prec < 0 ? FormatSettings().CurrencyDecimals : prec;
            break;
        }
        text = kind == TVarRec::vtCurrency ? CurrencyValueText(Currency::FromRaw(a.AsInt()), ff, precision, digits)
                                           : FloatValueText(a.AsFloat(), ff, precision, digits);
        break;
      }
      case 'P': {
        if (kind != TVarRec::vtPointer) FormatError(fmt);
        text = IntToHex(a.AsInt(), static_cast<int>(sizeof(void*) * 2));
        break;
      }
      case 'S': {
        switch (kind) {
          case TVarRec::vtString: text = a.AsString(); break;
          case TVarRec::vtChar: text = AnsiString(1, static_cast<char>(a.AsInt())); break;
          case TVarRec::vtWideString: text = WideToAnsi(a.AsWide()); break;
          case TVarRec::vtWideChar: text = WideToAnsi(WideString(1, static_cast<char16_t>(a.AsInt()))); break;
          default: FormatError(fmt);
        }
        if (prec >= 0 && static_cast<size_t>(prec) < text.size()) text.resize(static_cast<size_t>(prec));
        break;
      }
      default: FormatError(fmt);
    }
    if (width > static_cast<int>(text.size())) {
      AnsiString pad(static_cast<size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}
