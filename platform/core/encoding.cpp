#include "platform/core/encoding.h"

#include "platform/core/utf8.h"

#include <iconv.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

// One cached descriptor per direction; conversions happen on the UI thread but the
// mutex keeps the helper safe for tools and tests that use threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }

  // Converts; on an invalid input sequence calls onBad(inputPos) which appends a
  // replacement to out and returns how many input bytes to skip.
  template <typename Out, typename Bad>
  void Run(const char* in, size_t inLen, Out& out, size_t unit, Bad onBad) {
    std::lock_guard<std::mutex> lock(m_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[4096];
    const char* p = in;
    size_t left = inLen;
    while (left > 0) {
      char* o = buf;
      size_t oleft = sizeof buf;
      size_t r = iconv(cd_, const_cast<char**>(&p), &left, &o, &oleft);
      Append(out, buf, static_cast<size_t>(o - buf), unit);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        size_t skip = onBad(out, p, left);
        p += skip;
        left -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* o = buf;
    size_t oleft = sizeof buf;
    iconv(cd_, nullptr, nullptr, &o, &oleft);
    Append(out, buf, static_cast<size_t>(o - buf), unit);
  }

 private:
  template <typename Out>
  static void Append(Out& out, const char* b, size_t n, size_t unit) {
    using C = typename Out::value_type;
    for (size_t i = 0; i + unit <= n; i += unit) {
      C c;
      memcpy(&c, b + i, unit);
      out.push_back(c);
    }
  }
  iconv_t cd_;
  std::mutex m_;
};

// Made on first use and never closed: a thread that converts while the process ends (the
// clipboard's, handing the copy to a clipboard manager) found them closed by the exit
// handlers, and the first Chinese character it read crashed the program.
Converter& GbkToU16() {
  static Converter& c = *new Converter("UTF-16LE", "CP936");
  return c;
}
Converter& U16ToGbk() {
  static Converter& c = *new Converter("CP936", "UTF-16LE");
  return c;
}

}  // namespace

WideString AnsiToWide(const AnsiString& s) {
  WideString out;
  out.reserve(s.size());
  GbkToU16().Run(s.data(), s.size(), out, 2, [](WideString& o, const char* p, size_t left) {
    o.push_back(u'\xFFFD');
    // A lead byte followed by a bad trail loses only itself.
    (void)p;
    (void)left;
    return size_t(1);
  });
  return out;
}

AnsiString WideToAnsi(const WideString& s) {
  AnsiString out;
  out.reserve(s.size() * 2);
  GbkToU16();  // keep construction order stable
  U16ToGbk().Run(reinterpret_cast<const char*>(s.data()), s.size() * 2, out, 1,
                 [](AnsiString& o, const char* p, size_t left) {
                   o.push_back('?');
                   // Skip a whole surrogate pair where there is one.
                   if (left >= 4) {
                     char16_t c;
                     memcpy(&c, p, 2);
                     if (c >= 0xD800 && c <= 0xDBFF) return size_t(4);
                   }
                   return left >= 2 ? size_t(2) : left;
                 });
  return out;
}

namespace {

// What the conversion makes of each byte alone and of each lead byte with each next one:
// the one character they are, or 0. Made through the conversion itself, so that a text
// read a character at a time reads as it does.
class TAnsiChars {
 public:
  TAnsiChars() {
    for (unsigned b = 0x80; b <= 0xFF; ++b) single_[b - 0x80] = Alone(AnsiString(1, static_cast<char>(b)));
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0; trail <= 0xFF; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        pairs_[lead - 0x81][trail] = Alone(AnsiString(pair, 2));
      }
  }
  char32_t At(const unsigned char* p, const unsigned char* end, size_t& Bytes) const {
    if (p[0] >= 0x81 && p[0] <= 0xFE && end - p >= 2)
      if (const char32_t c = pairs_[p[0] - 0x81][p[1]]) {
        Bytes = 2;
        return c;
      }
    Bytes = 1;
    const char32_t c = single_[p[0] - 0x80];
    return c ? c : 0xFFFD;
  }

 private:
  static char32_t Alone(const AnsiString& Bytes) {
    const WideString w = AnsiToWide(Bytes);
    return w.size() == 1 && w[0] != u'\xFFFD' ? w[0] : 0;
  }
  char32_t single_[0x80];
  char32_t pairs_[0xFE - 0x81 + 1][0x100];
};

}  // namespace

char32_t AnsiCharAt(const unsigned char* p, const unsigned char* end, size_t& Bytes) {
  if (p[0] < 0x80) {
    Bytes = 1;
    return p[0];
  }
  // Made on first use and kept: a thread reading at exit finds it whole.
  static const auto* chars = new TAnsiChars;
  return chars->At(p, end, Bytes);
}

std::string WideToUtf8(const WideString& s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    // A lone surrogate is written as U+FFFD there.
    AppendUtf8(out, c);
  }
  return out;
}

WideString Utf8ToWide(const std::string& s) {
  WideString out;
  out.reserve(s.size());
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* const end = p + s.size();
  while (p < end) {
    const char32_t c = NextUtf8(p, end);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string AnsiToUtf8(const AnsiString& s) {
  bool ascii = true;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  return ascii ? s : WideToUtf8(AnsiToWide(s));
}

AnsiString Utf8ToAnsi(const std::string& s) {
  bool ascii = true;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  return ascii ? s : WideToAnsi(Utf8ToWide(s));
}

std::u32string WideToUcs4(const WideString& s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

TMbcsByteType ByteType(const AnsiString& s, size_t i) {
  size_t k = 0;
  while (k < i) {
    if (IsDBCSLeadByte(static_cast<unsigned char>(s[k])) && k + 1 < s.size()) k += 2;
    else k += 1;
  }
  if (k > i) return mbTrailByte;
  if (i < s.size() && IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) return mbLeadByte;
  return mbSingleByte;
}

size_t AnsiCharCount(const AnsiString& s) {
  size_t n = 0;
  for (size_t k = 0; k < s.size(); ++n) {
    if (IsDBCSLeadByte(static_cast<unsigned char>(s[k])) && k + 1 < s.size()) k += 2;
    else k += 1;
  }
  return n;
}
