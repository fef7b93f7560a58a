// The parser of a data set's Filter text, read a token at a time into the expression
// dataset_filter.h declares.
#include "platform/data/dataset_filter.h"

#include "platform/core/encoding.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

using TExprPtr = std::shared_ptr<TDataSet::TFilterExpr>;

}  // namespace

// Recursive descent over a filter's text, with one token of lookahead held in tok_ and text_.
// Parse loads the first token; ParseOr, ParseAnd, ParseNot, ParseCmp and ParseOperand then call
// one another from the loosest binding to the tightest, parentheses leading back to ParseOr. Each
// returns a node and leaves tok_ on the first token it did not take, so a caller decides what
// follows by looking at tok_ alone. Text that fits no rule ends in Fail, which raises, so no
// partial tree is returned.
class TFilterParser {
 public:
  using E = TDataSet::TFilterExpr;
  explicit TFilterParser(const AnsiString& s) : s_(s) {}

  TExprPtr Parse() {
    Next();
    TExprPtr e = ParseOr();
    // Anything left after a whole expression is refused: "a = 1)" stops here on the bracket.
    if (tok_ != tEnd) Fail();
    return e;
  }

 private:
  enum Tok { tEnd, tIdent, tName, tString, tNumber, tDate, tOp, tLParen, tRParen, tComma };

  // Being noreturn lets the parsing code end a branch here without a value to return.
  [[noreturn]] void Fail() { DatabaseErrorFmt(SInvalidFilter, {s_}); }

  // The dot and the bytes from 0x80 up make "在...之间" a single token. Words must therefore be set
  // apart: "数量大于5" without spaces reads as one identifier.
  static bool IsWordByte(unsigned char c) { return isalnum(c) || c == '_' || c == '.' || c >= 0x80; }

  void Next() {
    while (p_ < s_.size() && static_cast<unsigned char>(s_[p_]) <= ' ') ++p_;
    // Operators and enclosed texts are appended to text_, so the last token's text has to go
    // first.
    text_.clear();
    if (p_ >= s_.size()) {
      tok_ = tEnd;
      return;
    }
    const char c = s_[p_];
    if (c == '(') {
      ++p_;
      tok_ = tLParen;
      return;
    }
    if (c == ')') {
      ++p_;
      tok_ = tRParen;
      return;
    }
    if (c == ',') {
      ++p_;
      tok_ = tComma;
      return;
    }
    if (c == '[') {
      ReadEnclosed(']');
      tok_ = tName;
      return;
    }
    if (c == '\'' || c == '"') {
      ReadEnclosed(c);
      tok_ = tString;
      return;
    }
    if (c == '#') {
      // A date has no doubled mark: the next # ends it.
      size_t e = s_.find('#', p_ + 1);
      if (e == AnsiString::npos) Fail();
      text_ = s_.substr(p_ + 1, e - p_ - 1);
      p_ = e + 1;
      tok_ = tDate;
      return;
    }
    if (c == '<' || c == '>' || c == '=') {
      text_ += c;
      ++p_;
      // A second character joins only as "=", or as ">" after "<", so "<>" and "<=" are one token
      // each.
      if (p_ < s_.size() && (s_[p_] == '=' || (c == '<' && s_[p_] == '>'))) text_ += s_[p_++];
      tok_ = tOp;
      return;
    }
    // Tested before words, since digits and the dot are word bytes too. A minus counts only right
    // before a digit; there is no minus operator.
    if (isdigit(static_cast<unsigned char>(c)) ||
        ((c == '-' || c == '.') && p_ + 1 < s_.size() && isdigit(static_cast<unsigned char>(s_[p_ + 1])))) {
      size_t b = p_++;
      auto digitAt = [&](size_t i) { return i < s_.size() && isdigit(static_cast<unsigned char>(s_[i])); };
      while (p_ < s_.size() && (digitAt(p_) || s_[p_] == '.' || s_[p_] == 'e' || s_[p_] == 'E')) {
        // An exponent takes its sign: FloatToStr writes 3E-10.
        if ((s_[p_] == 'e' || s_[p_] == 'E') && p_ + 1 < s_.size() && (s_[p_ + 1] == '-' || s_[p_ + 1] == '+') &&
            digitAt(p_ + 2))
          ++p_;
        ++p_;
      }
      text_ = s_.substr(b, p_ - b);
      tok_ = tNumber;
      return;
    }
    if (IsWordByte(static_cast<unsigned char>(c))) {
      size_t b = p_;
      while (p_ < s_.size() && IsWordByte(static_cast<unsigned char>(s_[p_]))) {
        // The second byte of a character may lie below 0x80 and be no word byte by itself, so the
        // pair is stepped over together.
        if (WholeCharacterAt(p_)) ++p_;
        ++p_;
      }
      text_ = s_.substr(b, p_ - b);
      tok_ = tIdent;
      return;
    }
    Fail();
  }

  // A lead byte at I that a second byte of the code page follows. A lead byte alone is
  // one character: before, it took the closing quote or bracket after it as its second
  // byte, and a filter that ends in one was refused inside parentheses.
  bool WholeCharacterAt(size_t I) const {
    return IsDBCSLeadByte(static_cast<unsigned char>(s_[I])) && I + 1 < s_.size() &&
           IsDBCSTrailByte(static_cast<unsigned char>(s_[I + 1]));
  }

  // The text from the opening mark at p_ to Close, a doubled Close standing for itself.
  void ReadEnclosed(char Close) {
    ++p_;
    while (true) {
      if (p_ >= s_.size()) Fail();
      if (s_[p_] == Close) {
        // 'it''s' gives it's, and [a]]b] gives a]b.
        if (p_ + 1 < s_.size() && s_[p_ + 1] == Close) {
          text_ += Close;
          p_ += 2;
          continue;
        }
        ++p_;
        return;
      }
      // Both bytes are copied at once, so that a second byte equal to the closing bracket does not
      // end the name.
      if (WholeCharacterAt(p_)) text_ += s_[p_++];
      text_ += s_[p_++];
    }
  }

  // Only a bare identifier can be a keyword: [AND] is a field and 'NULL' a text. Case is ignored.
  bool IsWord(const char* w) const { return tok_ == tIdent && SameText(text_, w); }
  bool IsAnyWord(std::initializer_list<const char*> ws) const {
    for (const char* w : ws)
      if (IsWord(w)) return true;
    return false;
  }
  // The comparison a word stands for, or null.
  const char* ComparisonWord() const {
    static const std::pair<const char*, const char*> words[] = {
        {"等于", "="}, {"不等于", "<>"}, {"小于", "<"}, {"小于等于", "<="}, {"大于", ">"}, {"大于等于", ">="}};
    for (auto [w, op] : words)
      if (IsWord(w)) return op;
    return nullptr;
  }
  static bool IsNullConst(const TExprPtr& e) { return e->kind == E::kConst && e->value.IsNull(); }

  TExprPtr Make(E::Kind k) {
    auto e = std::make_shared<E>();
    e->kind = k;
    return e;
  }

  TExprPtr ParseOr() {
    TExprPtr l = ParseAnd();
    while (IsAnyWord({"OR", "或者"})) {
      Next();
      TExprPtr e = Make(E::kOr);
      // Chains lean left: a OR b OR c becomes (a OR b) OR c.
      e->args = {l, ParseAnd()};
      l = e;
    }
    return l;
  }
  TExprPtr ParseAnd() {
    TExprPtr l = ParseNot();
    while (IsAnyWord({"AND", "并且"})) {
      Next();
      TExprPtr e = Make(E::kAnd);
      e->args = {l, ParseNot()};
      l = e;
    }
    return l;
  }
  TExprPtr ParseNot() {
    if (IsAnyWord({"NOT", "非"})) {
      Next();
      TExprPtr e = Make(E::kNot);
      // NOT takes in the whole comparison after it: NOT a = 1 negates a = 1, not a.
      e->args = {ParseNot()};
      return e;
    }
    return ParseCmp();
  }
  TExprPtr ParseCmp() {
    TExprPtr l = ParseOperand();
    if (tok_ == tOp || ComparisonWord()) {
      TExprPtr e = Make(E::kCmp);
      // The operator is taken before Next, which clears text_. Words are stored as their signs, so
      // op has one spelling for both forms.
      e->op = tok_ == tOp ? text_ : AnsiString(ComparisonWord());
      Next();
      e->args = {l, ParseOperand()};
      // Only the right side is looked at: "f <> NULL" becomes a negated kIsNull, while "NULL = f"
      // stays a comparison.
      if ((e->op == "=" || e->op == "<>") && IsNullConst(e->args[1])) {
        TExprPtr n = Make(E::kIsNull);
        n->negate = e->op == "<>";
        n->args = {l};
        return n;
      }
      return e;
    }
    // This NOT stands after the operand, as in "f NOT IN (1, 2)". With a word that is negative
    // itself the two cancel out.
    bool neg = false;
    if (IsWord("NOT")) {
      neg = true;
      Next();
    }
    if (IsWord("LIKE") || IsAnyWord({"相似", "不相似"})) {
      if (IsWord("不相似")) neg = !neg;
      Next();
      TExprPtr e = Make(E::kLike);
      e->negate = neg;
      e->args = {l, ParseOperand()};
      return e;
    }
    if (IsWord("BETWEEN") || IsAnyWord({"在...之间", "不在...之间"})) {
      if (IsWord("不在...之间")) neg = !neg;
      Next();
      TExprPtr low = ParseOperand();
      // The bounds are operands, which never take an AND, so the first AND belongs to BETWEEN and
      // a later one goes back to ParseAnd. "f BETWEEN 1 AND 5" becomes f >= 1 AND f <= 5, both
      // ends included, the two comparisons sharing the node of f.
      if (!IsAnyWord({"AND", "并且"})) Fail();
      Next();
      TExprPtr high = ParseOperand();
      TExprPtr ge = Make(E::kCmp), le = Make(E::kCmp);
      ge->op = ">=";
      ge->args = {l, low};
      le->op = "<=";
      le->args = {l, high};
      TExprPtr e = Make(E::kAnd);
      e->args = {ge, le};
      if (!neg) return e;
      TExprPtr n = Make(E::kNot);
      n->args = {e};
      return n;
    }
    if (IsWord("IN") || IsAnyWord({"包含", "不包含"})) {
      if (IsWord("不包含")) neg = !neg;
      Next();
      if (tok_ != tLParen) Fail();
      Next();
      TExprPtr e = Make(E::kIn);
      e->negate = neg;
      // The value tested is args[0] and the list follows: "f IN (1, 2)" gives f, 1, 2. An empty
      // list or a trailing comma fails in ParseOperand, which finds a bracket where a value is
      // due.
      e->args.push_back(l);
      while (true) {
        e->args.push_back(ParseOperand());
        if (tok_ == tComma) {
          Next();
          continue;
        }
        if (tok_ != tRParen) Fail();
        Next();
        break;
      }
      return e;
    }
    // A NOT already taken must be followed by one of the forms above; "f NOT IS NULL" is refused.
    if (neg) Fail();
    if (IsAnyWord({"IS", "为", "不是"})) {
      TExprPtr e = Make(E::kIsNull);
      e->negate = IsWord("不是");
      Next();
      if (IsWord("NOT")) {
        e->negate = !e->negate;
        Next();
      }
      if (!IsWord("NULL")) Fail();
      Next();
      e->args = {l};
      return e;
    }
    // An operand with no comparison stands by itself, as a bracketed expression or a lone field
    // does.
    return l;
  }
  TExprPtr ParseOperand() {
    TExprPtr e;
    switch (tok_) {
      case tLParen: {
        Next();
        e = ParseOr();
        // The closing bracket stays the current token here; the Next shared by all the cases takes
        // it.
        if (tok_ != tRParen) Fail();
        break;
      }
      case tName:
        e = Make(E::kField);
        e->name = text_;
        break;
      case tString:
        e = Make(E::kConst);
        e->value = Variant(text_);
        break;
      case tNumber: {
        e = Make(E::kConst);
        long double d;
        int64_t n;
        // Whole numbers are tried first and kept as Int64, since a double would round large ones;
        // 3.5 goes on to the second conversion.
        if (TryStrToInt64(text_, n)) e->value = Variant(static_cast<long long>(n));
        else if (TryStrToFloat(text_, d)) e->value = Variant(static_cast<double>(d));
        else Fail();
        break;
      }
      case tDate: {
        e = Make(E::kConst);
        // Month/day/year between # signs, whatever the locale, as the filter builders write.
        int m = 0, d = 0, y = 0, hh = 0, mm = 0, ss = 0;
        // Three fields are enough, the time parts staying zero when absent. "2024-01-05" stops the
        // first pattern after one field, and the second then overwrites what it stored.
        if (sscanf(text_.c_str(), "%d/%d/%d %d:%d:%d", &m, &d, &y, &hh, &mm, &ss) < 3 &&
            sscanf(text_.c_str(), "%d-%d-%d %d:%d:%d", &y, &m, &d, &hh, &mm, &ss) < 3)
          Fail();
        TDateTime dt, tm = 0;
        if (!TryEncodeDate(y, m, d, dt) || !TryEncodeTime(hh, mm, ss, 0, tm)) Fail();
        // A TDateTime counts days, the time being the fraction: noon adds 0.5.
        e->value = VarFromDateTime(dt + tm);
        break;
      }
      case tIdent:
        if (IsWord("NULL")) {
          e = Make(E::kConst);
          e->value = Null();
        } else if (IsWord("TRUE") || IsWord("FALSE")) {
          e = Make(E::kConst);
          e->value = Variant(IsWord("TRUE"));
        } else {
          e = Make(E::kField);
          e->name = text_;
        }
        break;
      // A blank filter ends here too, as its first token is tEnd.
      default: Fail();
    }
    Next();
    return e;
  }

  // Held by reference: the caller's string must outlive the parser. Nodes take their names and
  // values from text_ instead.
  const AnsiString& s_;
  size_t p_ = 0;
  Tok tok_ = tEnd;
  // The current token's text without its quotes, brackets or # signs, doubled marks already made
  // single.
  AnsiString text_;
};

std::shared_ptr<TDataSet::TFilterExpr> ParseDataSetFilter(const AnsiString& Filter) {
  return TFilterParser(Filter).Parse();
}
