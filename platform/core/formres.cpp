/*
 * Turns component trees into form text and back, and keeps the registry of embedded resources that
 * form text is loaded from. When reading, Parser builds a tree of TResObject, and FormReader
 * applies it to live components through their property tables; references between components wait
 * until the whole tree exists, and Loaded is called last. When writing, FormWriter collects such a
 * tree from the components and the Format functions print it. Properties that a class defines by
 * itself pass through TReader and TWriter, which hand over their values one at a time.
 */
#include "platform/core/formres.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/core/variant.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_set>

// ---------------------------------------------------------------------------------
// Embedded resources

namespace {

// The bytes are pointed at, not copied, so they must stay in place for as long as the entry can be
// looked up.
struct ResourceBytes {
  const unsigned char* data;
  size_t size;
};

// Upper case makes lookups ignore case. The kind comes first, so all keys of one kind share a
// prefix and stand together in the ordered maps, which ResourcesOfKind relies on.
std::string ResourceKey(const std::string& kind, const std::string& name) {
  std::string k = kind + ":" + name;
  for (char& c : k) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return k;
}

// Kept inside a function so that the map exists at its first use, even when a static initialiser
// of another file registers a resource.
std::map<std::string, ResourceBytes>& Resources() {
  static std::map<std::string, ResourceBytes> r;
  return r;
}

// Resources made when first looked for, by key; registered in Resources() once made.
std::map<std::string, std::function<std::pair<const unsigned char*, size_t>()>>& Makers() {
  static std::map<std::string, std::function<std::pair<const unsigned char*, size_t>()>> m;
  return m;
}

// The maker and its key are taken out and the entry is erased before the call, since the maker may
// look up or register resources itself. One that asks for its own resource then finds nothing
// instead of running again without end.
void MakeResource(std::map<std::string, std::function<std::pair<const unsigned char*, size_t>()>>::iterator it) {
  const auto make = std::move(it->second);
  const std::string key = it->first;
  Makers().erase(it);
  const auto [data, size] = make();
  Resources()[key] = {data, size};
}

bool SameIdent(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

void RegisterResource(const std::string& kind, const std::string& name, const unsigned char* data, size_t size) {
  const std::string key = ResourceKey(kind, name);
  // Ready bytes win over a maker still waiting under the same key, and they replace bytes
  // registered earlier.
  Makers().erase(key);
  Resources()[key] = {data, size};
}

void RegisterResourceMaker(const std::string& kind, const std::string& name,
                           std::function<std::pair<const unsigned char*, size_t>()> Make) {
  const std::string key = ResourceKey(kind, name);
  // A maker does not displace bytes already there. Of several makers registered for one key, the
  // last is kept.
  if (!Resources().count(key)) Makers()[key] = std::move(Make);
}

bool FindResourceData(const std::string& kind, const std::string& name, const unsigned char*& data, size_t& size) {
  const std::string key = ResourceKey(kind, name);
  // A waiting maker runs now and leaves its bytes in Resources(), where the lookup below finds
  // them.
  if (auto made = Makers().find(key); made != Makers().end()) MakeResource(made);
  auto it = Resources().find(key);
  if (it == Resources().end()) return false;
  data = it->second.data;
  size = it->second.size;
  return true;
}

std::vector<std::pair<const unsigned char*, size_t>> ResourcesOfKind(const std::string& kind) {
  const std::string prefix = ResourceKey(kind, "");
  // The search starts again each round, because MakeResource erases the entry and the maker may
  // change the map; an iterator carried over would no longer be valid.
  for (auto it = Makers().lower_bound(prefix); it != Makers().end() && it->first.starts_with(prefix);
       it = Makers().lower_bound(prefix))
    MakeResource(it);
  std::vector<std::pair<const unsigned char*, size_t>> r;
  // The result follows the order of the upper-cased names, not that of registration.
  for (auto it = Resources().lower_bound(prefix); it != Resources().end() && it->first.starts_with(prefix); ++it)
    r.emplace_back(it->second.data, it->second.size);
  return r;
}

// ---------------------------------------------------------------------------------
// Parser

namespace {

// Recursive descent over a text held by reference, which must outlive the parser. p_ is the next
// unread character and line_ its line. Line breaks are counted in Skip and inside binary blocks
// only, so code that passes over blanks has to use Skip, or the lines in error messages drift.
class Parser {
 public:
  Parser(const std::string& text, const std::string& file) : s_(text), file_(file) {}

  TResObject ParseRoot() {
    Skip();
    TResObject o = ParseObject();
    Skip();
    if (p_ < s_.size()) Error("text after the end of the form");
    return o;
  }

 private:
  [[noreturn]] void Error(const std::string& msg) {
    throw EParserError("Error in form resource '" + file_ + "', line " + std::to_string(line_) + ": " + msg);
  }

  void Skip() {
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '\n') {
        ++line_;
        ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else {
        break;
      }
    }
  }

  // Blanks are skipped even when the answer is no; the character itself stays unread, so a caller
  // that wants it advances p_.
  bool Peek(char c) {
    Skip();
    return p_ < s_.size() && s_[p_] == c;
  }

  void Expect(char c) {
    Skip();
    if (p_ >= s_.size() || s_[p_] != c) Error(std::string("'") + c + "' expected");
    ++p_;
  }

  static bool IdentStart(char c) { return isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IdentChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  // A dot is taken only when an identifier starts right after it: Font.Height is one name, while a
  // dot at the end stays unread.
  std::string Ident(bool dotted) {
    Skip();
    if (p_ >= s_.size() || !IdentStart(s_[p_])) Error("identifier expected");
    size_t b = p_;
    while (p_ < s_.size() &&
           (IdentChar(s_[p_]) || (dotted && s_[p_] == '.' && p_ + 1 < s_.size() && IdentStart(s_[p_ + 1]))))
      ++p_;
    return s_.substr(b, p_ - b);
  }

  // Compares without regard to case and as a whole word, so a property called Ending is not taken
  // for end. The keyword stays unread, and callers advance by its length.
  bool AtKeyword(const char* kw) {
    Skip();
    size_t n = strlen(kw);
    if (p_ + n > s_.size() || strncasecmp(s_.c_str() + p_, kw, n) != 0) return false;
    return p_ + n == s_.size() || !IdentChar(s_[p_ + n]);
  }

  // Objects, lists and collections nest no deeper than this: a text that does would
  // otherwise exhaust the stack of the parser and of the reader after it.
  static constexpr int MaxDepth = 200;
  // Counts one level for as long as it lives, whichever way the function is left. ParseObject and
  // ParseValue share the count: a property's value in the root object is at level 2.
  struct TNest {
    explicit TNest(Parser& p) : p_(p) {
      if (++p_.depth_ > MaxDepth) p_.Error("nesting too deep");
    }
    ~TNest() { --p_.depth_; }
    Parser& p_;
  };

  TResObject ParseObject() {
    TNest nest(*this);
    TResObject o;
    o.Line = line_;
    if (AtKeyword("object")) {
      p_ += 6;
    } else if (AtKeyword("inherited")) {
      p_ += 9;
      o.Inherited = true;
    } else if (AtKeyword("inline")) {
      // Read just like object. The tree keeps no mark of it, so FormatFormText writes such an
      // object with the word object.
      p_ += 6;
    } else {
      Error("'object' expected");
    }
    std::string first = Ident(false);
    // Only a colon makes the first identifier a name. Without one it is the class, and the object
    // stays unnamed.
    if (Peek(':')) {
      ++p_;
      o.Name = first;
      o.ClassName = Ident(false);
    } else {
      o.ClassName = first;
    }
    for (;;) {
      Skip();
      if (p_ >= s_.size()) Error("'end' expected");
      if (AtKeyword("end")) {
        p_ += 3;
        break;
      }
      // Children and properties may come in any order in the text, but each goes to its own list,
      // so their order relative to each other is not kept.
      if (AtKeyword("object") || AtKeyword("inherited") || AtKeyword("inline")) {
        o.Children.push_back(ParseObject());
        continue;
      }
      o.Props.push_back(ParseProperty());
    }
    return o;
  }

  TResProperty ParseProperty() {
    TResProperty pr;
    // Both callers have just skipped blanks, so this is already the line of the name.
    pr.Line = line_;
    pr.Name = Ident(true);
    Expect('=');
    pr.Value = ParseValue();
    return pr;
  }

  // The first character decides the kind, and the rest must follow suit. Lists come back here for
  // each element and collections through ParseProperty, so TNest bounds the recursion at this
  // point.
  TResValue ParseValue() {
    TNest nest(*this);
    Skip();
    TResValue v;
    v.Line = line_;
    if (p_ >= s_.size()) Error("value expected");
    char c = s_[p_];
    if (c == '\'' || c == '#') {
      v.kind = TResValue::rvString;
      v.Text = StringValue();
    } else if (c == '-' || c == '+' || isdigit(static_cast<unsigned char>(c)) || c == '$') {
      Number(v);
    } else if (c == '[') {
      ++p_;
      v.kind = TResValue::rvSet;
      while (!Peek(']')) {
        v.Set.push_back(Ident(false));
        // A comma before the closing bracket is accepted, since the loop then sees the bracket and
        // ends.
        if (Peek(',')) ++p_;
        else if (!Peek(']')) Error("',' or ']' expected");
      }
      ++p_;
    } else if (c == '(') {
      ++p_;
      v.kind = TResValue::rvList;
      while (!Peek(')')) {
        if (p_ >= s_.size()) Error("')' expected");
        v.List.push_back(ParseValue());
        // Commas between elements are optional; blanks or line breaks are enough to part them.
        if (Peek(',')) ++p_;
      }
      ++p_;
    } else if (c == '<') {
      ++p_;
      v.kind = TResValue::rvCollection;
      while (!Peek('>')) {
        if (!AtKeyword("item")) Error("'item' expected");
        p_ += 4;
        TResItem item;
        item.Line = line_;
        if (Peek('[')) {  // an item index, kept for readers of older texts
          ++p_;
          TResValue ignored;
          Number(ignored);
          Expect(']');
        }
        while (!AtKeyword("end")) {
          if (p_ >= s_.size()) Error("'end' expected");
          item.Props.push_back(ParseProperty());
        }
        p_ += 3;
        v.Items.push_back(std::move(item));
      }
      ++p_;
    } else if (c == '{') {
      ++p_;
      v.kind = TResValue::rvBinary;
      // Blanks and line breaks may fall anywhere, even between the two digits of a byte, so the
      // digits are gathered first and paired afterwards. Skip is not used here, hence the separate
      // line count.
      std::string hex;
      while (p_ < s_.size() && s_[p_] != '}') {
        char h = s_[p_++];
        if (h == '\n') ++line_;
        if (isxdigit(static_cast<unsigned char>(h))) hex.push_back(h);
        else if (!isspace(static_cast<unsigned char>(h))) Error("hexadecimal digit expected");
      }
      if (p_ >= s_.size()) Error("'}' expected");
      ++p_;
      if (hex.size() % 2) Error("odd number of hexadecimal digits");
      for (size_t i = 0; i < hex.size(); i += 2)
        v.Text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    } else if (IdentStart(c)) {
      v.kind = TResValue::rvIdent;
      // Dots are allowed so that a reference to a component of another form, Form2.Table1, is one
      // value.
      v.Text = Ident(true);
    } else {
      Error(std::string("unexpected character '") + c + "'");
    }
    return v;
  }

  // Reads the number at p_ into v: $ starts a hexadecimal integer, a point or exponent makes a
  // float, and plain digits an integer. Expects p_ at a sign, a digit or $.
  void Number(TResValue& v) {
    Skip();
    size_t b = p_;
    bool neg = false;
    if (s_[p_] == '-' || s_[p_] == '+') {
      neg = s_[p_] == '-';
      ++p_;
    }
    if (p_ < s_.size() && s_[p_] == '$') {
      ++p_;
      size_t h = p_;
      while (p_ < s_.size() && isxdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
      if (h == p_) Error("hexadecimal number expected");
      v.kind = TResValue::rvInteger;
      // Sixteen digits fill 64 bits. The value is taken as a bit pattern, so $FFFFFFFFFFFFFFFF
      // comes out as -1.
      if (p_ - h > 16) Error("invalid number '" + s_.substr(b, p_ - b) + "'");
      uint64_t u = std::stoull(s_.substr(h, p_ - h), nullptr, 16);
      v.Int = static_cast<int64_t>(neg ? 0 - u : u);
      return;
    }
    bool isFloat = false;
    // A sign inside the number counts only right after the e of an exponent, so 1-2 stops after
    // the 1.
    while (p_ < s_.size() &&
           (isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.' || s_[p_] == 'e' || s_[p_] == 'E' ||
            ((s_[p_] == '-' || s_[p_] == '+') && (s_[p_ - 1] == 'e' || s_[p_ - 1] == 'E')))) {
      if (!isdigit(static_cast<unsigned char>(s_[p_]))) isFloat = true;
      ++p_;
    }
    std::string t = s_.substr(b, p_ - b);
    // The conversions throw when there are no digits or the value is out of range; both become a
    // parser error with its line. An integer beyond 64 bits is thus refused, not turned into a
    // float.
    try {
      if (isFloat) {
        v.kind = TResValue::rvFloat;
        v.Float = std::stold(t);
      } else {
        v.kind = TResValue::rvInteger;
        v.Int = std::stoll(t);
      }
    } catch (const std::exception&) {
      Error("invalid number '" + t + "'");
    }
    // A type letter right after the digits: single, currency or date.
    if (p_ < s_.size() && strchr("sScCdD", s_[p_]) && (p_ + 1 >= s_.size() || !IdentChar(s_[p_ + 1]))) {
      v.Suffix = static_cast<char>(tolower(static_cast<unsigned char>(s_[p_++])));
      // The digits are kept as written, so that CurrencyFromLiteral can read a currency without
      // going through the float.
      v.Text = t;
    }
  }

  // 'text' fragments, #nn character codes (code points, written as UTF-8) and + between lines.
  // Fragments join only when they touch ('a'#13'b') or across a '+'; separated by blanks
  // they are separate values of a list.
  std::string StringValue() {
    std::string out;
    Skip();
    for (;;) {
      if (p_ < s_.size() && s_[p_] == '\'') {
        ++p_;
        for (;;) {
          // A fragment ends on its own line. Longer text is joined from fragments with '+'.
          if (p_ >= s_.size() || s_[p_] == '\n') Error("unterminated string");
          if (s_[p_] == '\'') {
            // Two quotes inside a fragment stand for one: 'it''s' reads as it's.
            if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
              out.push_back('\'');
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          out.push_back(s_[p_++]);
        }
      } else if (p_ < s_.size() && s_[p_] == '#') {
        ++p_;
        size_t b = p_;
        while (p_ < s_.size() && isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        if (b == p_) Error("character code expected");
        // Codes are UTF-16 units; a longer run of digits is no code at all.
        if (p_ - b > 5 || std::stoul(s_.substr(b, p_ - b)) > 0xFFFF)
          Error("invalid character code '" + s_.substr(b, p_ - b) + "'");
        unsigned code = static_cast<unsigned>(std::stoul(s_.substr(b, p_ - b)));
        out += WideToUtf8(WideString(1, static_cast<char16_t>(code)));
      } else {
        // A '+' after blanks continues the string on the next line.
        size_t save = p_;
        int saveLine = line_;
        Skip();
        if (p_ < s_.size() && s_[p_] == '+') {
          ++p_;
          Skip();
          if (p_ >= s_.size() || (s_[p_] != '\'' && s_[p_] != '#')) Error("string expected after '+'");
          continue;
        }
        // No '+' follows, so position and line go back to before the blanks. The string is
        // complete, and the caller's Skip passes over the same blanks and counts their lines once.
        p_ = save;
        line_ = saveLine;
        break;
      }
    }
    return out;
  }

  const std::string& s_;
  std::string file_;
  size_t p_ = 0;
  int depth_ = 0;
  int line_ = 1;
};

// Control characters go outside the quotes as codes: a, line feed, b becomes 'a'#10'b', which
// StringValue joins again because the fragments touch. Bytes of multi-byte characters are above
// 127 and stay inside the quotes unchanged.
std::string QuoteString(const std::string& utf8) {
  std::string out;
  bool open = false;
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32) {
      if (open) out.push_back('\'');
      open = false;
      out += "#" + std::to_string(u);
    } else {
      if (!open) out.push_back('\'');
      open = true;
      if (c == '\'') out += "''";
      else out.push_back(c);
    }
  }
  if (open) out.push_back('\'');
  // Empty text still needs its quotes, or nothing would stand after the equals sign.
  if (out.empty()) out = "''";
  return out;
}

std::string FormFloatText(long double V) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.17Lg", V);
  return buf;
}

// A long double's text that reads back as the same number: 17 digits where they do (as
// for any double), else the 21 its mantissa needs; a float still where it is whole.
std::string ExactFloatText(long double V) {
  std::string t = FormFloatText(V);
  if (std::strtold(t.c_str(), nullptr) != V) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.21Lg", V);
    t = buf;
  }
  if (t.find_first_of(".eE") == std::string::npos) t += ".0";
  return t;
}

// Below T's largest finite value and half its last step, beyond which T rounds to an
// infinity.
template <class T>
bool FloatFits(long double V) {
  const T max = std::numeric_limits<T>::max();
  // max plus half the step below it is the first value that rounds to infinity, so the comparison
  // is strict. For a float the step is 2^104 and the limit 2^128 - 2^103. A NaN fails the
  // comparison as well.
  const long double halfStep = (static_cast<long double>(max) - std::nextafter(max, T(0))) / 2;
  return std::fabs(V) < static_cast<long double>(max) + halfStep;
}

// V as a float of Size bytes is a finite number.
bool FloatHolds(long double V, unsigned Size) {
  if (Size == sizeof(float)) return FloatFits<float>(V);
  if (Size == sizeof(double)) return FloatFits<double>(V);
  return std::isfinite(V);
}

// Declared ahead because FormatValue and FormatProps call each other for the items of a
// collection.
void FormatValue(std::ostringstream& os, const TResValue& v, const std::string& indent);

void FormatProps(std::ostringstream& os, const std::vector<TResProperty>& props, const std::string& indent) {
  for (const TResProperty& p : props) {
    os << indent << p.Name << " = ";
    try {
      FormatValue(os, p.Value, indent);
    } catch (const EWriteError& e) {
      // Each level puts its own property in front, so a failure inside a collection item names the
      // way to it from the outside in.
      throw EWriteError("Property " + p.Name + ": " + e.Message());
    }
    os << "\n";
  }
}

void FormatValue(std::ostringstream& os, const TResValue& v, const std::string& indent) {
  switch (v.kind) {
    case TResValue::rvInteger:
      os << v.Int;
      if (v.Suffix) os << v.Suffix;
      break;
    case TResValue::rvFloat: {
      // Text kept by the parser, or set by the writer for currency and long doubles, is printed as
      // it stands. The number is formatted only when there is none.
      std::string t = v.Text;
      // No text reads back as an infinity or a NaN: such a value is not written at all.
      if (!std::isfinite(v.Float)) throw EWriteError("Unsupported float value: " + FormFloatText(v.Float));
      if (t.empty()) {
        char buf[64];
        snprintf(buf, sizeof buf, "%.17Lg", v.Float);
        t = buf;
        // The parser takes bare digits for an integer, so a whole float is written as 5.0.
        if (t.find_first_of(".eE") == std::string::npos) t += ".0";
      }
      os << t;
      if (v.Suffix) os << v.Suffix;
      break;
    }
    case TResValue::rvString: os << QuoteString(v.Text); break;
    case TResValue::rvIdent: os << v.Text; break;
    case TResValue::rvSet: {
      os << "[";
      for (size_t i = 0; i < v.Set.size(); ++i) os << (i ? ", " : "") << v.Set[i];
      os << "]";
      break;
    }
    case TResValue::rvList: {
      os << "(";
      // One element to a line without commas, which the parser does not need.
      for (size_t i = 0; i < v.List.size(); ++i) {
        os << "\n" << indent << "  ";
        FormatValue(os, v.List[i], indent + "  ");
      }
      os << ")";
      break;
    }
    case TResValue::rvCollection: {
      os << "<";
      for (const TResItem& item : v.Items) {
        os << "\n" << indent << "  item\n";
        FormatProps(os, item.Props, indent + "    ");
        os << indent << "  end";
      }
      os << ">";
      break;
    }
    case TResValue::rvBinary: {
      os << "{";
      static const char* hex = "0123456789ABCDEF";
      for (size_t i = 0; i < v.Text.size(); ++i) {
        // Thirty-two bytes, or 64 digits, to a line.
        if (i % 32 == 0) os << "\n" << indent << "  ";
        unsigned char b = static_cast<unsigned char>(v.Text[i]);
        os << hex[b >> 4] << hex[b & 15];
      }
      os << "}";
      break;
    }
  }
}

// Properties go before children, each level indented by two more blanks. An object without a name
// gets the class alone, the form ParseObject reads as unnamed.
void FormatObject(std::ostringstream& os, const TResObject& o, const std::string& indent) {
  os << indent << (o.Inherited ? "inherited " : "object ");
  if (!o.Name.empty()) os << o.Name << ": ";
  os << o.ClassName << "\n";
  FormatProps(os, o.Props, indent + "  ");
  for (const TResObject& c : o.Children) FormatObject(os, c, indent + "  ");
  os << indent << "end\n";
}

}  // namespace

TResObject ParseFormText(const std::string& text, const std::string& fileName) {
  Parser p(text, fileName);
  return p.ParseRoot();
}

std::string FormatFormText(const TResObject& obj) {
  std::ostringstream os;
  FormatObject(os, obj, "");
  return os.str();
}

// ---------------------------------------------------------------------------------
// Variants as form values

namespace {

constexpr int64_t kCurrencyScale = 10000;

// Works on the raw count of ten-thousandths, with no float in between. Raw 125000 splits into 12
// and 5000 and gives 12.5; raw 30000 gives 3.0, since one decimal is kept so that the text parses
// as a float.
std::string CurrencyLiteral(Currency c) {
  const int64_t raw = c.Raw();
  const uint64_t u = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  std::string frac = std::to_string(u % kCurrencyScale);
  // Restores the zeros in front that the number lost: raw 10500 leaves 500, which must become 0500
  // to read 1.05 and not 1.5.
  frac.insert(0, 4 - frac.size(), '0');
  while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
  return (raw < 0 ? "-" : "") + std::to_string(u / kCurrencyScale) + "." + frac;
}

[[noreturn]] void InvalidVariantValue() { throw EPropertyError("Invalid property value"); }

// Exact for the writer's literals; longer fractions are rounded half to even.
Currency CurrencyFromLiteral(const TResValue& v) {
  // Works on the digits the parser kept: 12.5 gives whole 12 and frac 5, which is filled up to
  // 5000 and makes raw 125000.
  const std::string& t = v.Text;
  size_t i = 0;
  const bool neg = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  uint64_t whole = 0;
  size_t digits = 0;
  for (; i < t.size() && isdigit(static_cast<unsigned char>(t[i])); ++i, ++digits) {
    whole = whole * 10 + static_cast<uint64_t>(t[i] - '0');
    // Checked after each digit, so whole neither wraps around in a long number nor overflows when
    // scaled below.
    if (whole > static_cast<uint64_t>(INT64_MAX / kCurrencyScale)) InvalidVariantValue();
  }
  uint64_t frac = 0;
  size_t fracDigits = 0;
  if (i < t.size() && t[i] == '.') {
    // Stops after four decimals. A fifth leaves i short of the end, which sends the value through
    // the float below.
    for (++i; i < t.size() && isdigit(static_cast<unsigned char>(t[i])) && fracDigits < 4; ++i, ++fracDigits)
      frac = frac * 10 + static_cast<uint64_t>(t[i] - '0');
  }
  if (i < t.size() || digits == 0) {
    // An exponent or a fifth decimal: through the float, within the currency's range.
    const long double f = v.kind == TResValue::rvInteger ? static_cast<long double>(v.Int) : v.Float;
    // Written as a negated comparison so that a NaN is refused too.
    if (!(std::fabs(f) < 922337203685477.0L)) InvalidVariantValue();
    return Currency(static_cast<double>(f));
  }
  for (; fracDigits < 4; ++fracDigits) frac *= 10;
  const uint64_t raw = whole * kCurrencyScale + frac;
  // The negative side reaches one raw unit further: 922337203685477.5808 is valid only with a
  // minus sign.
  const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + (neg ? 1 : 0);
  if (raw > limit) InvalidVariantValue();
  return Currency::FromRaw(static_cast<int64_t>(neg ? 0 - raw : raw));
}

}  // namespace

// Turns a variant into the value that form text can hold. ResValueToVariant is the way back, but
// the exact type survives only where the kind of value or a suffix tells it.
TResValue VariantToResValue(const Variant& V) {
  TResValue r;
  const TVarType t = V.VType();
  if (V.IsArray()) {
    if (VarArrayDimCount(V) != 1) throw EWriteError("Unsupported variant type: " + VarTypeAsText(t));
    r.kind = TResValue::rvList;
    // Only the elements are stored, each by a call of this function, so arrays may hold arrays.
    // The bounds are not written.
    for (int i = VarArrayLowBound(V, 1); i <= VarArrayHighBound(V, 1); ++i) r.List.push_back(VariantToResValue(V[i]));
    return r;
  }
  switch (t) {
    case varEmpty:
      r.kind = TResValue::rvIdent;
      r.Text = "Unassigned";
      break;
    case varNull:
      r.kind = TResValue::rvIdent;
      r.Text = "Null";
      break;
    case varBoolean:
      r.kind = TResValue::rvIdent;
      r.Text = V.AsBoolean() ? "True" : "False";
      break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
      // All integer widths share this kind. Reading back picks the type by the size of the number,
      // so a Byte holding 5 returns as an int variant.
      r.kind = TResValue::rvInteger;
      r.Int = V.AsInt64();
      break;
    case varSingle:
    case varDouble:
    case varDate: {
      const double d = t == varDate ? V.AsDateTime() : V.AsDouble();
      if (!std::isfinite(d)) throw EWriteError("Unsupported variant value: " + VarToStr(V));
      r.kind = TResValue::rvFloat;
      // A single goes through float, so the stored number is exactly the one the variant held.
      r.Float = t == varSingle ? static_cast<long double>(static_cast<float>(d)) : static_cast<long double>(d);
      // The letter keeps the type that the digits alone would not show; a plain double has none.
      r.Suffix = t == varSingle ? 's' : t == varDate ? 'd' : 0;
      break;
    }
    case varCurrency:
      r.kind = TResValue::rvFloat;
      // The text is what gets printed and read back; Float holds the same amount for code that
      // asks for the number.
      r.Text = CurrencyLiteral(V.AsCurrency());
      r.Float = static_cast<long double>(V.AsCurrency().Raw()) / kCurrencyScale;
      r.Suffix = 'c';
      break;
    case varString:
      r.kind = TResValue::rvString;
      r.Text = AnsiToUtf8(*V.StrData());
      break;
    case varOleStr:
      r.kind = TResValue::rvString;
      r.Text = WideToUtf8(*V.WideStrData());
      break;
    default:
      // A custom type is reduced to its natural type and written as that, so the text does not say
      // it was one: an FMTBcd variant is stored as a double.
      if (const TCustomVariantType* custom = FindCustomVariantType(t))
        return VariantToResValue(VarAsType(V, custom->NaturalType()));
      throw EWriteError("Unsupported variant type: " + VarTypeAsText(t));
  }
  return r;
}

Variant ResValueToVariant(const TResValue& V) {
  switch (V.kind) {
    case TResValue::rvIdent:
      if (SameIdent(V.Text, "Null")) return Null();
      if (SameIdent(V.Text, "Unassigned")) return Unassigned();
      if (SameIdent(V.Text, "True")) return Variant(true);
      if (SameIdent(V.Text, "False")) return Variant(false);
      InvalidVariantValue();
    case TResValue::rvInteger:
    case TResValue::rvFloat: {
      const long double f = V.kind == TResValue::rvInteger ? static_cast<long double>(V.Int) : V.Float;
      // Beyond the range of the type the number is no value of it.
      const long double limit =
          V.Suffix == 's' ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
      // The negated form also refuses a NaN. Without a suffix, or with c or d, the limit is that
      // of a double.
      if (!(std::fabs(f) <= limit)) InvalidVariantValue();
      switch (V.Suffix) {
        case 's': return Variant(static_cast<float>(f));
        case 'c': return Variant(CurrencyFromLiteral(V));
        case 'd': return VarFromDateTime(static_cast<double>(f));
        default: break;
      }
      if (V.kind == TResValue::rvFloat) return Variant(static_cast<double>(f));
      // The smaller type is preferred: 5 becomes an int, 3000000000 a long long.
      if (V.Int >= INT32_MIN && V.Int <= INT32_MAX) return Variant(static_cast<int>(V.Int));
      return Variant(static_cast<long long>(V.Int));
    }
    case TResValue::rvString: {
      // Text stays ANSI unless that would lose a character.
      WideString w = Utf8ToWide(V.Text);
      AnsiString a = WideToAnsi(w);
      // Converting there and back shows whether a character was lost; only then is the wide text
      // kept.
      if (AnsiToWide(a) == w) return Variant(std::move(a));
      return Variant(std::move(w));
    }
    case TResValue::rvList: {
      std::vector<Variant> elements;
      elements.reserve(V.List.size());
      for (const TResValue& e : V.List) elements.push_back(ResValueToVariant(e));
      return VarArrayOf(elements);
    }
    // Sets, collections and binary data have no variant form.
    default: InvalidVariantValue();
  }
}

// ---------------------------------------------------------------------------------
// TReader

TReader::TReader(const TResValue& value, TComponent* root, const std::string& fileName)
    : value_(&value), fileName_(fileName) {
  // The reader only points at the value, so the parsed tree must outlive it.
  root_ = root;
}

void TReader::Error(const std::string& msg) {
  throw EReadError("Error reading form resource '" + fileName_ + "', line " + std::to_string(value_->Line) + ": " +
                   msg);
}

// An object's DefineProperties calls this for the properties it offers. Nothing is read yet: only
// the callback whose name matches the target is kept, and the first match wins. ReadDefined
// fetches it afterwards with TakeDefined and runs it.
void TReader::DefineProperty(const std::string& Name, TReaderProc ReadData, TWriterProc, bool) {
  if (!found_ && ReadData && SameIdent(Name, target_)) {
    found_ = true;
    foundRead_ = std::move(ReadData);
    foundBinary_ = nullptr;
  }
}

// The same search for a property stored as bytes, whose callback gets a stream instead of the
// reader. Each kind clears the other, so TakeDefined hands out one callback at most.
void TReader::DefineBinaryProperty(const std::string& Name, TStreamProc ReadData, TStreamProc, bool) {
  if (!found_ && ReadData && SameIdent(Name, target_)) {
    found_ = true;
    foundBinary_ = std::move(ReadData);
    foundRead_ = nullptr;
  }
}

bool TReader::TakeDefined(const std::string& name, TReaderProc& read, TStreamProc& readBinary) {
  if (!found_ || !SameIdent(name, target_)) return false;
  read = foundRead_;
  readBinary = foundBinary_;
  return true;
}

// Returns the next value without consuming it. Outside any list that is the one value the reader
// was made for, available once. Inside, the top of the stack holds the open list and the index of
// its next element.
const TResValue& TReader::Current() {
  if (stack_.empty()) {
    if (consumed_) Error("no more values");
    return *value_;
  }
  auto& top = stack_.back();
  if (top.second >= top.first->List.size()) Error("end of list reached");
  return top.first->List[top.second];
}

const TResValue& TReader::Next() {
  // The reference stays good after the step, because it points into the parsed tree and not into
  // the stack.
  const TResValue& v = Current();
  if (stack_.empty()) consumed_ = true;
  else ++stack_.back().second;
  return v;
}

TResValue::Kind TReader::NextValue() { return Current().kind; }

// The value is consumed even when it is of the wrong kind, so code that accepts several kinds has
// to ask NextValue first.
int64_t TReader::ReadInt64() {
  const TResValue& v = Next();
  if (v.kind != TResValue::rvInteger) Error("integer expected");
  return v.Int;
}

int TReader::ReadInteger() {
  const int64_t v = ReadInt64();
  // A number beyond an Integer would come out another number.
  if (v < INT32_MIN || v > INT32_MAX) Error("integer out of range: " + std::to_string(v));
  return static_cast<int>(v);
}

long double TReader::ReadFloat() {
  const TResValue& v = Next();
  // The parser makes an integer of a number without point or exponent, so 5 must be accepted where
  // a float is wanted.
  if (v.kind == TResValue::rvInteger) return static_cast<long double>(v.Int);
  if (v.kind != TResValue::rvFloat) Error("number expected");
  return v.Float;
}

bool TReader::ReadBoolean() {
  std::string s = ReadIdent();
  if (SameIdent(s, "True")) return true;
  if (SameIdent(s, "False")) return false;
  Error("Boolean expected");
}

std::string TReader::ReadIdent() {
  const TResValue& v = Next();
  if (v.kind != TResValue::rvIdent) Error("identifier expected");
  return v.Text;
}

AnsiString TReader::ReadString() {
  const TResValue& v = Next();
  if (v.kind != TResValue::rvString) Error("string expected");
  return Utf8ToAnsi(v.Text);
}

WideString TReader::ReadWideString() {
  const TResValue& v = Next();
  if (v.kind != TResValue::rvString) Error("string expected");
  return Utf8ToWide(v.Text);
}

std::vector<std::string> TReader::ReadSet() {
  const TResValue& v = Next();
  if (v.kind != TResValue::rvSet) Error("set expected");
  return v.Set;
}

Variant TReader::ReadVariant() {
  const TResValue& v = Next();
  try {
    return ResValueToVariant(v);
  } catch (EPropertyError&) {
    Error("variant value expected");
  }
}

// The list is consumed as one value of its parent before it is opened, so the parent already
// stands at the value after it when ReadListEnd closes it.
void TReader::ReadListBegin() {
  const TResValue& v = Next();
  if (v.kind != TResValue::rvList) Error("list expected");
  stack_.emplace_back(&v, 0);
}

// Outside any list this is true, so a loop that runs until the end of the list stops at once.
bool TReader::EndOfList() {
  if (stack_.empty()) return true;
  return stack_.back().second >= stack_.back().first->List.size();
}

void TReader::ReadListEnd() {
  if (stack_.empty()) Error("not in a list");
  // Elements left over are an error, not skipped; the caller has to read the list to its end.
  if (!EndOfList()) Error("end of list expected");
  stack_.pop_back();
}

// ---------------------------------------------------------------------------------
// TWriter

TWriter::TWriter(TComponent* root) { root_ = root; }

void TWriter::DefineProperty(const std::string& Name, TReaderProc, TWriterProc WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  // WriteData calls back into the Write methods, which end in Put. Clearing first keeps an earlier
  // property out of this one. When the callback writes nothing, or leaves its list open,
  // hasResult_ stays false and no property is recorded.
  stack_.clear();
  hasResult_ = false;
  WriteData(this);
  if (!hasResult_) return;
  TResProperty p;
  p.Name = Name;
  p.Value = std::move(result_);
  defined_.push_back(std::move(p));
}

void TWriter::DefineBinaryProperty(const std::string& Name, TStreamProc, TStreamProc WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  TMemoryStream ms;
  // The callback fills a stream in memory, and its bytes become the value. With HasData set, an
  // empty stream is recorded too.
  WriteData(&ms);
  TResProperty p;
  p.Name = Name;
  p.Value.kind = TResValue::rvBinary;
  p.Value.Text.assign(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
  defined_.push_back(std::move(p));
}

// A value goes into the innermost open list. With none open it becomes the property's value and
// replaces one put there before, so several values need a list around them.
void TWriter::Put(TResValue v) {
  if (!stack_.empty()) {
    stack_.back().List.push_back(std::move(v));
  } else {
    result_ = std::move(v);
    hasResult_ = true;
  }
}

void TWriter::WriteInteger(int64_t v) {
  TResValue r;
  r.kind = TResValue::rvInteger;
  r.Int = v;
  Put(std::move(r));
}

// Text stays empty, so FormatValue prints the number with 17 significant digits.
void TWriter::WriteFloat(long double v) {
  TResValue r;
  r.kind = TResValue::rvFloat;
  r.Float = v;
  Put(std::move(r));
}

void TWriter::WriteBoolean(bool v) { WriteIdent(v ? "True" : "False"); }

void TWriter::WriteString(const AnsiString& v) {
  TResValue r;
  r.kind = TResValue::rvString;
  r.Text = AnsiToUtf8(v);
  Put(std::move(r));
}

void TWriter::WriteWideString(const WideString& v) {
  TResValue r;
  r.kind = TResValue::rvString;
  r.Text = WideToUtf8(v);
  Put(std::move(r));
}

void TWriter::WriteIdent(const std::string& v) {
  TResValue r;
  r.kind = TResValue::rvIdent;
  r.Text = v;
  Put(std::move(r));
}

void TWriter::WriteVariant(const Variant& v) { Put(VariantToResValue(v)); }

// The list is built up on the stack and reaches its parent only in WriteListEnd, complete, so
// every begin needs its end.
void TWriter::WriteListBegin() {
  TResValue r;
  r.kind = TResValue::rvList;
  stack_.push_back(std::move(r));
}

void TWriter::WriteListEnd() {
  if (stack_.empty()) throw EWriteError("Writer list not open");
  TResValue r = std::move(stack_.back());
  stack_.pop_back();
  Put(std::move(r));
}

// ---------------------------------------------------------------------------------
// Reading component trees

namespace {

// Applies a parsed tree to a live root. A reader serves a single read: apart from the fixups, the
// lists it gathers for Loaded and Undo are not emptied.
class FormReader {
 public:
  FormReader(TComponent* root, std::string file) : root_(root), file_(std::move(file)) {}

  void ReadRoot(const TResObject& o) {
    MarkLoading(root_);
    try {
      try {
        // The name in the text is taken only when the root has none yet; a name given before
        // stays.
        if (!o.Name.empty() && root_->Name().empty()) root_->SetName(Utf8ToAnsi(o.Name));
      } catch (Exception& e) {
        Fail(o.Line, "Name", e.Message());
      }
      ReadProps(root_, o.Props);
      for (const TResObject& c : o.Children) ReadChild(c, root_);
      // The root stops reading before the references are set, but is still marked as loading while
      // their setters run.
      root_->SetState(csReading, false);
      ResolveFixups();
    } catch (...) {
      Undo();
      throw;
    }
    // Runs after all properties and references are set, in the order of marking: the root first
    // and parents before their children. It is outside the try, so an exception from a Loaded does
    // not undo the form.
    for (TComponent* c : loaded_) c->Loaded();
  }

  // For one object without a component tree: nothing is marked as loading, Loaded is not called,
  // and what was set before a failure stays set.
  void ReadPropsOnly(TPersistent* obj, const std::vector<TResProperty>& props) {
    ReadProps(obj, props);
    ResolveFixups();
  }

 private:
  // A reference waiting for its target, which may come later in the text than the property that
  // names it.
  struct Fixup {
    TPersistent* obj;
    const TPropInfo* prop;
    std::string name;
    int line;
  };

  // A component marked as being read, with what it was before, so that a failed read
  // leaves it as it found it.
  void MarkLoading(TComponent* c) {
    const TComponentState state = c->ComponentState();
    loaded_.push_back(c);
    // Kept in step with loaded_, entry by entry, since Undo matches the two by index.
    before_.push_back({state.Contains(csLoading), state.Contains(csReading)});
    c->SetState(csLoading, true);
    c->SetState(csReading, true);
  }

  // After a failed read: the components it made are taken out of their owner and freed
  // (the last made first, so children go before their parents), the root's fields that
  // pointed at them (or at what they own) are cleared, and the components it found are
  // left as it found them. They would otherwise stay in the owner, loading for ever and
  // never Loaded.
  void Undo() {
    const std::unordered_set<TComponent*> created(created_.begin(), created_.end());
    // True for a component this read created and for one owned, at any depth, by such a component.
    auto made = [&created](TComponent* c) {
      for (; c; c = c->Owner())
        if (created.count(c)) return true;
      return false;
    };
    // Fields are cleared before anything is freed, because made follows Owner pointers. A field
    // that meanwhile holds something else is left alone.
    for (const auto& [field, comp] : fields_) {
      if (!made(comp) || field->Get(root_).Obj != comp) continue;
      TPropValue none;
      none.Kind = tkClass;
      field->Set(root_, none);
    }
    for (size_t i = 0; i < loaded_.size(); ++i) {
      // Skipped because it is about to be freed, alone or with its owner.
      if (made(loaded_[i])) continue;
      loaded_[i]->SetState(csLoading, before_[i].first);
      loaded_[i]->SetState(csReading, before_[i].second);
    }
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) (*it)->Free();
  }

  [[noreturn]] void Fail(int line, const std::string& prop, const std::string& msg) {
    throw EReadError("Error reading form resource '" + file_ + "', line " + std::to_string(line) +
                     (prop.empty() ? std::string() : ", property '" + prop + "'") + ": " + msg);
  }

  void ReadChild(const TResObject& o, TComponent* parent) {
    TClass cls = GetClass(o.ClassName);
    if (!cls) Fail(o.Line, "", "Class " + o.ClassName + " not found");
    if (!cls->InheritsFrom(TComponent::StaticClass())) Fail(o.Line, "", o.ClassName + " is not a component class");
    AnsiString name = Utf8ToAnsi(o.Name);
    // A component the form already made (an inherited form) is read again, not made twice.
    TComponent* comp = name.empty() ? nullptr : root_->FindComponent(name);
    // A component that made a named child of its own (a grid's detail container) has
    // it read, not made again.
    if (!comp && !name.empty() && parent != root_) comp = parent->FindComponent(name);
    // The found component may be of a class derived from the one in the text, but not of an
    // unrelated one.
    if (comp && !comp->InheritsFrom(cls)) Fail(o.Line, "", "Component " + o.Name + " is not a " + o.ClassName);
    try {
      if (!comp) {
        // The root becomes the owner at whatever depth the component stands; parent is handed to
        // ReadState instead.
        comp = static_cast<TComponent*>(cls->NewInstance(root_));
        // Recorded before naming it or anything else that can fail, so that Undo finds it.
        created_.push_back(comp);
        MarkLoading(comp);
        if (!name.empty()) comp->SetName(name);
      } else {
        MarkLoading(comp);
      }
      comp->ReadState(parent);
    } catch (Exception& e) {
      Fail(o.Line, "", e.Message());
    }
    // When the root's class has a field of this name, it is pointed at the component before the
    // properties are read. The pair is kept for Undo.
    if (!name.empty())
      if (const TPropInfo* f = FindFieldInfo(root_->ClassType(), o.Name)) {
        TPropValue v;
        v.Kind = tkClass;
        v.Obj = comp;
        try {
          f->Set(root_, v);
          fields_.push_back({f, comp});
        } catch (Exception& e) {
          Fail(o.Line, o.Name, e.Message());
        }
      }
    ReadProps(comp, o.Props);
    for (const TResObject& c : o.Children) ReadChild(c, comp);
    // Reading ends for this component once its children are done, while its loading mark stays on
    // until the whole form is read.
    comp->SetState(csReading, false);
  }

  void ReadProps(TPersistent* obj, const std::vector<TResProperty>& props) {
    for (const TResProperty& p : props) {
      try {
        SetProperty(obj, p.Name, p.Value, p.Line, p.Name);
      } catch (EReadError&) {
        // This error already carries its line and property; wrapping it again would repeat them.
        throw;
      } catch (Exception& e) {
        Fail(p.Line, p.Name, e.Message());
      }
    }
  }

  // Sets the property at path of obj; whole is the name as the text gives it (Font.Height),
  // which errors name.
  void SetProperty(TPersistent* obj, const std::string& path, const TResValue& v, int line, const std::string& whole) {
    // A dotted path is walked one step at a time: for Font.Height the object held in Font is
    // fetched, and the call is repeated on it with Height.
    size_t dot = path.find('.');
    if (dot != std::string::npos) {
      std::string head = path.substr(0, dot);
      std::string rest = path.substr(dot + 1);
      const TPropInfo* pi = GetPropInfo(obj->ClassType(), head);
      // Only an object that belongs to the property is entered. A reference points at another
      // component, whose properties are not set through it.
      if (!pi || pi->Kind != tkClass || pi->IsReference) Fail(line, whole, "Property " + head + " does not exist");
      TObject* sub = pi->Get(obj).Obj;
      auto* persistent = dynamic_cast<TPersistent*>(sub);
      if (!persistent) Fail(line, whole, "Property " + head + " holds no object");
      // Strings is not looked up as a property: Items.Strings goes straight to ReadStrings.
      // WriteProps uses the same ending for string lists.
      if (auto* strings = dynamic_cast<TStrings*>(persistent); strings && SameIdent(rest, "Strings")) {
        ReadStrings(strings, v, line, whole);
        return;
      }
      SetProperty(persistent, rest, v, line, whole);
      return;
    }
    const TPropInfo* pi = GetPropInfo(obj->ClassType(), path);
    if (!pi) {
      // A name missing from the property table may still be one the class defines in
      // DefineProperties.
      ReadDefined(obj, path, v, line, whole);
      return;
    }
    // Each case fills the member of pv that fits the kind, and the setter at the end stores it.
    // Cases that fill an existing object or queue a reference return instead.
    TPropValue pv;
    pv.Kind = pi->Kind;
    switch (pi->Kind) {
      case tkInteger:
      case tkInt64:
        if (v.kind == TResValue::rvInteger) pv.Ord = v.Int;
        else if (v.kind != TResValue::rvIdent || !IdentToInt(v.Text, pv.Ord))
          Fail(line, whole, "Invalid property value");
        // A number the property's type does not hold would come out another number.
        if (pv.Ord < pi->MinOrd || pv.Ord > pi->MaxOrd)
          Fail(line, whole, "Invalid property value " + std::to_string(pv.Ord));
        break;
      case tkChar:
      case tkWChar:
        if (v.kind == TResValue::rvInteger) {
          // A code the character does not hold would come out another character (256 as #0).
          if (v.Int < pi->MinOrd || v.Int > pi->MaxOrd)
            Fail(line, whole, "Invalid property value " + std::to_string(v.Int));
          pv.Ord = v.Int;
        } else if (v.kind == TResValue::rvString) {
          WideString w = Utf8ToWide(v.Text);
          if (pi->Kind == tkChar) {
            AnsiString a = WideToAnsi(w);
            // The text must come to a single byte, so a character that takes two bytes in the ANSI
            // code page is refused.
            if (a.size() != 1) Fail(line, whole, "Invalid property value");
            pv.Ord = static_cast<unsigned char>(a[0]);
          } else {
            if (w.size() != 1) Fail(line, whole, "Invalid property value");
            pv.Ord = w[0];
          }
        } else {
          Fail(line, whole, "Invalid property value");
        }
        break;
      case tkEnumeration: {
        if (v.kind != TResValue::rvIdent) Fail(line, whole, "Invalid property value");
        int o = GetEnumValue(pi->Enum, v.Text);
        if (o < 0) Fail(line, whole, "Invalid property value " + v.Text);
        pv.Ord = o;
        break;
      }
      case tkSet: {
        if (v.kind != TResValue::rvSet) Fail(line, whole, "Invalid property value");
        // Bit n stands for the member with ordinal n, so members 0 and 3 give 9. WriteProps takes
        // the mask apart the same way, and 64 members are the most it can hold.
        uint64_t mask = 0;
        for (const std::string& m : v.Set) {
          int o = GetEnumValue(pi->Enum, m);
          if (o < 0 || o >= 64) Fail(line, whole, "Invalid set member " + m);
          mask |= uint64_t(1) << o;
        }
        pv.Ord = static_cast<int64_t>(mask);
        break;
      }
      case tkFloat:
        if (v.kind == TResValue::rvInteger) pv.Float = static_cast<long double>(v.Int);
        else if (v.kind == TResValue::rvFloat) pv.Float = v.Float;
        else Fail(line, whole, "Invalid property value");
        // A number its type would turn into an infinity (1E309 for a double) is none it holds.
        if (!FloatHolds(pv.Float, pi->FloatSize))
          Fail(line, whole, "Invalid property value " + FormFloatText(pv.Float));
        break;
      case tkString:
      case tkLString:
        if (v.kind != TResValue::rvString) Fail(line, whole, "Invalid property value");
        pv.Str = Utf8ToAnsi(v.Text);
        break;
      case tkWString:
        if (v.kind != TResValue::rvString) Fail(line, whole, "Invalid property value");
        pv.WStr = Utf8ToWide(v.Text);
        break;
      case tkVariant: pv.Var = ResValueToVariant(v); break;
      case tkMethod: {
        if (v.kind != TResValue::rvIdent) Fail(line, whole, "Invalid property value");
        if (SameIdent(v.Text, "nil")) {
          // An empty value stands for no handler.
          pv.Method = std::any();
          break;
        }
        // Handlers are looked up in the root's class and bound to the root, whichever component
        // has the event.
        const TMethodInfo* m = FindMethod(root_->ClassType(), v.Text);
        if (!m) Fail(line, whole, "Method " + v.Text + " not found in " + root_->ClassName());
        pv.Method = m->Bind(root_);
        break;
      }
      case tkClass: {
        if (pi->IsReference) {
          if (v.kind != TResValue::rvIdent) Fail(line, whole, "Invalid property value");
          if (SameIdent(v.Text, "nil")) {
            pv.Obj = nullptr;
            break;
          }
          fixups_.push_back({obj, pi, v.Text, line});
          return;
        }
        // A collection or string list is filled in place and not replaced, so the getter is enough
        // and no setter is needed.
        TObject* sub = pi->Get(obj).Obj;
        if (auto* coll = dynamic_cast<TCollection*>(sub); coll && v.kind == TResValue::rvCollection) {
          ReadCollection(coll, v);
          return;
        }
        if (auto* strings = dynamic_cast<TStrings*>(sub); strings && v.kind == TResValue::rvList) {
          ReadStrings(strings, v, line, whole);
          return;
        }
        Fail(line, whole, "Invalid property value");
      }
      default: Fail(line, whole, "Unsupported property type");
    }
    if (!pi->Set) Fail(line, whole, "Property is read-only");
    pi->Set(obj, pv);
  }

  void ReadStrings(TStrings* strings, const TResValue& v, int line, const std::string& path) {
    if (v.kind != TResValue::rvList) Fail(line, path, "Invalid property value");
    strings->BeginUpdate();
    // The guard ends the update on each way out, also when an element that is not a string fails
    // halfway.
    auto done = Finally([&] { strings->EndUpdate(); });
    strings->Clear();
    for (const TResValue& e : v.List) {
      if (e.kind != TResValue::rvString) Fail(e.Line, path, "String expected");
      strings->Add(Utf8ToAnsi(e.Text));
    }
  }

  void ReadCollection(TCollection* coll, const TResValue& v) {
    coll->BeginUpdate();
    auto done = Finally([&] { coll->EndUpdate(); });
    // Items are made anew from the text, so a collection filled by an ancestor's form is replaced,
    // not merged.
    coll->Clear();
    for (const TResItem& item : v.Items) {
      TCollectionItem* ci = coll->Add();
      ReadProps(ci, item.Props);
    }
  }

  // Asks the object itself: DefineProperties offers its extra properties to the reader, which
  // keeps the callback for this name. The callback then runs on the same reader, still at its
  // first value, because offering consumes nothing.
  void ReadDefined(TPersistent* obj, const std::string& name, const TResValue& v, int line, const std::string& whole) {
    TReader reader(v, root_, file_);
    reader.SetDefineTarget(name);
    obj->DefineProperties(&reader);
    TReaderProc read;
    TStreamProc readBinary;
    if (!reader.TakeDefined(name, read, readBinary)) Fail(line, whole, "Property " + name + " does not exist");
    if (read) {
      read(&reader);
    } else if (readBinary) {
      if (v.kind != TResValue::rvBinary) Fail(line, whole, "Binary data expected");
      TMemoryStream ms;
      if (!v.Text.empty()) ms.WriteBuffer(v.Text.data(), static_cast<int64_t>(v.Text.size()));
      // Writing left the stream at its end, and the callback is to read from the start.
      ms.SetPosition(0);
      readBinary(&ms);
    }
  }

  // A plain name is the root itself or a component found in it. Form2.Table1 is searched through
  // the root's owner, so the other form must already exist there. Returns null when nothing is
  // found, which ResolveFixups reports as an error.
  TComponent* FindReference(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
      if (SameIdent(name, AnsiToUtf8(root_->Name()))) return root_;
      return root_->FindComponent(Utf8ToAnsi(name));
    }
    // Owner.Name: a component of the root's owner's tree (another form).
    std::string ownerName = name.substr(0, dot);
    std::string compName = name.substr(dot + 1);
    TComponent* top = root_->Owner();
    if (!top) return nullptr;
    TComponent* owner = top->FindComponent(Utf8ToAnsi(ownerName));
    return owner ? owner->FindComponent(Utf8ToAnsi(compName)) : nullptr;
  }

  // Runs when all components exist, so their order in the text does not matter. The first name not
  // found stops it with an error, and ReadRoot then undoes the read.
  void ResolveFixups() {
    for (const Fixup& f : fixups_) {
      TComponent* target = FindReference(f.name);
      if (!target) Fail(f.line, f.prop->Name, "Unresolved reference to " + f.name);
      TPropValue pv;
      pv.Kind = tkClass;
      pv.Obj = target;
      try {
        f.prop->Set(f.obj, pv);
      } catch (Exception& e) {
        Fail(f.line, f.prop->Name, e.Message());
      }
    }
    fixups_.clear();
  }

  TComponent* root_;
  std::string file_;
  // In the order of marking, found components as well as created ones.
  std::vector<TComponent*> loaded_;
  std::vector<std::pair<bool, bool>> before_;  // csLoading and csReading of loaded_ before the read
  // Only the components this read made, which are those Undo frees.
  std::vector<TComponent*> created_;
  // Fields of the root set by this read, each with the component it was given.
  std::vector<std::pair<const TPropInfo*, TComponent*>> fields_;
  std::vector<Fixup> fixups_;
};

// ---------------------------------------------------------------------------------
// Writing

class FormWriter {
 public:
  explicit FormWriter(TComponent* root) : root_(root) {}

  // Writes one component and, through GetChildren, calls itself for each child that the component
  // reports.
  TResObject WriteObject(TComponent* comp) {
    TResObject o;
    o.Name = AnsiToUtf8(comp->Name());
    o.ClassName = comp->ClassName();
    // What the component stores may depend on whether it is being written.
    const bool wasWriting = comp->ComponentState().Contains(csWriting);
    comp->SetState(csWriting, true);
    // Puts the mark back to what it was, also when a property raises an error.
    auto done = Finally([&] { comp->SetState(csWriting, wasWriting); });
    WriteProps(comp, "", o.Props);
    comp->GetChildren([&](TComponent* child) { o.Children.push_back(WriteObject(child)); }, root_);
    return o;
  }

  // prefix is the path so far: the properties of a sub-object go into the same flat list as
  // Font.Height, which SetProperty takes apart again.
  void WriteProps(TPersistent* obj, const std::string& prefix, std::vector<TResProperty>& out) {
    for (const TPropInfo* pi : GetPropList(obj->ClassType())) {
      // A stored rule decides alone: what it stores is written even when it equals the
      // default. Without one, a value equal to the declared default is left out, and a
      // property without a declared default is always written.
      if (pi->Stored && !pi->Stored(obj)) continue;
      // A component's name is already in its object header. In a collection item or a sub-object,
      // Name is an ordinary property and is written.
      if (SameIdent(pi->Name, "Name") && prefix.empty() && Is<TComponent>(obj)) continue;
      std::string name = prefix + pi->Name;
      TPropValue pv = pi->Get(obj);
      const bool ruled = static_cast<bool>(pi->Stored);
      TResValue v;
      switch (pi->Kind) {
        case tkInteger:
        case tkInt64:
        case tkChar:
        case tkWChar:
          if (!pi->Set || (!ruled && pi->Default && *pi->Default == pv.Ord)) continue;
          // Characters are written as their codes, which SetProperty accepts as well as text.
          v.kind = TResValue::rvInteger;
          v.Int = pv.Ord;
          break;
        case tkEnumeration:
          if (!pi->Set || (!ruled && pi->Default && *pi->Default == pv.Ord)) continue;
          v.kind = TResValue::rvIdent;
          v.Text = GetEnumName(pi->Enum, static_cast<int>(pv.Ord));
          break;
        case tkSet:
          if (!pi->Set || (!ruled && pi->Default && *pi->Default == pv.Ord)) continue;
          v.kind = TResValue::rvSet;
          for (int i = 0; i < 64; ++i)
            if (static_cast<uint64_t>(pv.Ord) & (uint64_t(1) << i)) v.Set.push_back(GetEnumName(pi->Enum, i));
          break;
        case tkFloat:
          // For floats the default is zero and for strings empty text; a declared default is not
          // consulted.
          if (!pi->Set || (!ruled && pv.Float == 0)) continue;
          v.kind = TResValue::rvFloat;
          v.Float = pv.Float;
          // Only a type wider than a double needs its own text, as 17 digits are enough for a
          // double. Infinities and NaN get none, and FormatValue refuses them.
          if (pi->FloatSize > sizeof(double) && std::isfinite(pv.Float)) v.Text = ExactFloatText(pv.Float);
          break;
        case tkString:
        case tkLString:
          if (!pi->Set || (!ruled && pv.Str.empty())) continue;
          v.kind = TResValue::rvString;
          v.Text = AnsiToUtf8(pv.Str);
          break;
        case tkWString:
          if (!pi->Set || (!ruled && pv.WStr.empty())) continue;
          v.kind = TResValue::rvString;
          v.Text = WideToUtf8(pv.WStr);
          break;
        case tkVariant: {
          if (!pi->Set) continue;
          const Variant* var = std::any_cast<Variant>(&pv.Var);
          const Variant value = var ? *var : Variant();
          // Unassigned and Null are the default unless the class decides what it stores.
          if (!pi->Stored && (value.IsEmpty() || value.IsNull())) continue;
          v = VariantToResValue(value);
          break;
        }
        case tkMethod: {
          if (!pi->MethodIdentity) continue;
          auto id = pi->MethodIdentity(obj);
          // Reading binds handlers to the root, so one that belongs to another object is left out.
          if (!id.first || id.first != static_cast<const void*>(root_)) continue;
          std::string method = MethodName(id.second);
          if (method.empty()) continue;
          v.kind = TResValue::rvIdent;
          v.Text = method;
          break;
        }
        case tkClass: {
          if (pi->IsReference) {
            auto* c = dynamic_cast<TComponent*>(pv.Obj);
            if (!c || c->Name().empty()) continue;
            v.kind = TResValue::rvIdent;
            v.Text = AnsiToUtf8(c->Name());
            // The owner's name goes in front only when the target belongs to some other named
            // component: Form2.Table1, the shape FindReference looks up.
            if (c->Owner() && c->Owner() != root_ && c != root_ && !c->Owner()->Name().empty())
              v.Text = AnsiToUtf8(c->Owner()->Name()) + "." + v.Text;
            break;
          }
          if (!pv.Obj) continue;
          if (auto* coll = dynamic_cast<TCollection*>(pv.Obj)) {
            if (coll->Count() == 0) continue;
            v.kind = TResValue::rvCollection;
            for (int i = 0; i < coll->Count(); ++i) {
              TResItem item;
              // An item starts with an empty prefix, because its properties stand in a list of
              // their own.
              WriteProps(coll->Items(i), "", item.Props);
              v.Items.push_back(std::move(item));
            }
            break;
          }
          if (auto* strings = dynamic_cast<TStrings*>(pv.Obj)) {
            if (strings->Count() == 0) continue;
            v.kind = TResValue::rvList;
            for (int i = 0; i < strings->Count(); ++i) {
              TResValue e;
              e.kind = TResValue::rvString;
              e.Text = AnsiToUtf8(strings->Strings(i));
              v.List.push_back(std::move(e));
            }
            // Added here and not at the end of the loop, because the name gets the ending
            // .Strings.
            out.push_back({name + ".Strings", std::move(v), 0});
            continue;
          }
          if (auto* sub = dynamic_cast<TPersistent*>(pv.Obj)) {
            // Owned components (sub-components) store themselves elsewhere.
            if (auto* sc = dynamic_cast<TComponent*>(sub); sc && sc->Owner() == root_) continue;
            WriteProps(sub, name + ".", out);
          }
          continue;
        }
        default: continue;
      }
      out.push_back({name, std::move(v), 0});
    }
    // Properties the class defines itself follow those of the table. They carry the prefix too, so
    // a sub-object's data finds its way back to it.
    TWriter writer(root_);
    obj->DefineProperties(&writer);
    for (TResProperty& p : writer.TakeDefined()) {
      p.Name = prefix + p.Name;
      out.push_back(std::move(p));
    }
  }

 private:
  // Finds the name by comparing the stored code bytes, from the root's class up through its
  // ancestors. An empty result makes the caller leave the event out.
  std::string MethodName(const std::array<unsigned char, 16>& code) {
    for (TClass k = root_->ClassType(); k; k = k->Parent)
      for (const TMethodInfo& m : k->OwnMethods())
        if (m.Code == code) return m.Name;
    return std::string();
  }

  TComponent* root_;
};

}  // namespace

void ReadComponentFromText(TComponent* Root, const std::string& text, const std::string& fileName) {
  // The text is parsed to its end before the root is touched, so a syntax error leaves the
  // components as they were.
  TResObject o = ParseFormText(text, fileName);
  FormReader r(Root, fileName);
  r.ReadRoot(o);
}

void ReadComponentRes(TComponent* Root, const std::string& resourceName) {
  const unsigned char* data;
  size_t size;
  if (!FindResourceData("FORM", resourceName, data, size))
    throw EResNotFound("Resource " + resourceName + " not found");
  ReadComponentFromText(Root, std::string(reinterpret_cast<const char*>(data), size), resourceName);
}

// Reads the forms of the classes from just below RootAncestor down to the root's own, ancestors
// first, so that a descendant's form finds the inherited components and changes them. Each is a
// full read of its own, with Loaded at its end. Classes without a form are passed over, and the
// result is false when none had one.
bool InitInheritedComponent(TComponent* Root, TClass RootAncestor) {
  std::vector<TClass> chain;
  for (TClass k = Root->ClassType(); k && k != RootAncestor; k = k->Parent) chain.push_back(k);
  bool any = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const unsigned char* data;
    size_t size;
    if (FindResourceData("FORM", (*it)->Name, data, size)) {
      ReadComponentFromText(Root, std::string(reinterpret_cast<const char*>(data), size), (*it)->Name);
      any = true;
    }
  }
  return any;
}

std::string WriteComponentToText(TComponent* Root) {
  FormWriter w(Root);
  return FormatFormText(w.WriteObject(Root));
}

void ReadPropertiesFromText(TPersistent* Obj, TComponent* Root, const std::string& text, const std::string& fileName) {
  // The text is the body of an object: wrap it so the parser sees one.
  // The text's first line is the header's line, so that errors name the text's lines.
  TResObject o = ParseFormText("object _: _ " + text + "\nend\n", fileName);
  // Only the properties are applied, so the placeholder name and class of the wrapper are never
  // looked up.
  FormReader r(Root, fileName);
  r.ReadPropsOnly(Obj, o.Props);
}
