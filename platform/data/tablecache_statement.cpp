/*
 * Turns the text of a SELECT into a TSelect in two steps. Lex cuts the whole text into tokens
 * closed by tkEnd, and TParser walks them once by recursive descent, looking one token ahead and
 * storing what it meets in the caller's TSelect. The first thing outside the served form ends the
 * work with false, and the TSelect may by then be partly filled. Columns are left as names, their
 * Col and Cols not set here.
 */
#include "platform/data/tablecache_statement.h"

#include "platform/data/sqlitetext.h"

#include <utility>

using namespace tablecache;

namespace {

// A tkWord may be a keyword, a tkName (quoted) may not. tkOther takes numbers and the remaining
// punctuation, which pass in the select list and fail the parse after it.
enum TTokKind { tkEnd, tkWord, tkName, tkString, tkOther, tkLParen, tkRParen, tkComma, tkDot, tkSemi, tkConcat, tkEq };

struct TTok {
  TTokKind Kind;
  std::string Text;  // names unquoted, strings without their quotes
};

// Bytes from 0x80 up count, so a UTF-8 name in Chinese stays one word.
bool IsIdentByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}
// Quoted text up to the closing quote, a doubled quote standing for itself.
bool TakeQuoted(const std::string& s, size_t& i, char close, std::string& out) {
  for (++i; i < s.size(); ++i) {
    if (s[i] != close) {
      out += s[i];
      continue;
    }
    // A bracketed name has no doubled form: its first ] ends it. With the other quotes, 'it''s'
    // gives it's.
    if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
      out += close;
      ++i;
      continue;
    }
    ++i;
    return true;
  }
  return false;
}

bool Lex(const std::string& s, std::vector<TTok>& out) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '\'') {
      TTok t{tkString, {}};
      if (!TakeQuoted(s, i, '\'', t.Text)) return false;
      out.push_back(std::move(t));
    } else if (c == '"' || c == '`' || c == '[') {
      TTok t{tkName, {}};
      if (!TakeQuoted(s, i, c == '[' ? ']' : static_cast<char>(c), t.Text)) return false;
      out.push_back(std::move(t));
    } else if (IsIdentByte(c)) {
      const size_t b = i;
      while (i < s.size() && IsIdentByte(static_cast<unsigned char>(s[i]))) ++i;
      // A run that starts with a digit, as 12 or 1a, can be neither a name nor a keyword.
      out.push_back({c >= '0' && c <= '9' ? tkOther : tkWord, s.substr(b, i - b)});
    } else if (c == '|' && i + 1 < s.size() && s[i + 1] == '|') {
      out.push_back({tkConcat, "||"});
      i += 2;
    } else if (c == '=') {
      i += (i + 1 < s.size() && s[i + 1] == '=') ? 2 : 1;
      out.push_back({tkEq, "="});
    } else {
      const TTokKind k = c == '('   ? tkLParen
                         : c == ')' ? tkRParen
                         : c == ',' ? tkComma
                         : c == '.' ? tkDot
                         : c == ';' ? tkSemi
                                    : tkOther;
      out.push_back({k, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  // Peek reads without a bounds check: the parser does not step past tkEnd, so this token keeps p_
  // inside the list.
  out.push_back({tkEnd, {}});
  return true;
}

class TParser {
 public:
  explicit TParser(std::vector<TTok> t) : t_(std::move(t)) {}

  bool Parse(TSelect& q) {
    if (!Kw("SELECT")) return false;
    q.Distinct = Kw("DISTINCT");
    // The select list is the prepared statement's to describe.
    for (int depth = 0;;) {
      const TTok& x = Peek();
      if (x.Kind == tkEnd) return false;
      // A FROM inside parentheses belongs to the list: in SELECT (SELECT 1 FROM a) FROM b the
      // first is met at depth 1, and the table is b.
      if (depth == 0 && IsKw(x, "FROM")) break;
      if (x.Kind == tkLParen) ++depth;
      if (x.Kind == tkRParen) --depth;
      ++p_;
    }
    ++p_;
    if (!Name(q.Table)) return false;
    if (Peek().Kind == tkDot) {
      // The name just read was the schema: main.Book is taken as Book, another schema is refused.
      if (!SameAscii(q.Table, "main")) return false;
      ++p_;
      if (!Name(q.Table)) return false;
    }
    if (Kw("WHERE")) {
      q.HasWhere = true;
      if (!Or(q.Where)) return false;
    }
    if (Kw("ORDER")) {
      if (!Kw("BY")) return false;
      do {
        TOrderTerm term;
        if (!Column(term.Name)) return false;
        if (Kw("COLLATE")) {
          std::string coll;
          if (!Name(coll) || !SameAscii(coll, PinyinCollation)) return false;
        } else {
          // Without the pinyin order the column's own collation would sort.
          return false;
        }
        if (Kw("DESC")) term.Desc = true;
        else Kw("ASC");
        q.Order.push_back(std::move(term));
      } while (Take(tkComma));
    }
    while (Take(tkSemi)) {}
    // Whatever is left, such as LIMIT or a second statement, refuses the whole text rather than
    // being ignored.
    return Peek().Kind == tkEnd;
  }

 private:
  const TTok& Peek() const { return t_[p_]; }
  static bool IsKw(const TTok& x, const char* w) { return x.Kind == tkWord && SameAscii(x.Text, w); }
  bool Kw(const char* w) {
    if (!IsKw(Peek(), w)) return false;
    ++p_;
    return true;
  }
  bool Take(TTokKind k) {
    if (Peek().Kind != k) return false;
    ++p_;
    return true;
  }
  bool Name(std::string& out) {
    const TTok& x = Peek();
    if (x.Kind != tkWord && x.Kind != tkName) return false;
    out = x.Text;
    ++p_;
    return true;
  }
  // A column of the one table: never qualified, never a keyword of these statements.
  bool Column(std::string& out) {
    // Just an unquoted word is held against the list, so a column quoted as "order" passes.
    const TTok& x = Peek();
    for (const char* kw :
         {"SELECT", "FROM",   "WHERE", "AND", "OR",   "NOT",  "LIKE",    "ORDER", "BY",     "COLLATE", "ASC",
          "DESC",   "ESCAPE", "IS",    "IN",  "NULL", "GLOB", "BETWEEN", "CASE",  "EXISTS", "TRUE",    "FALSE"})
      if (IsKw(x, kw)) return false;
    if (!Name(out)) return false;
    // A dot or parenthesis next means the name was a qualifier or a function, as in lower(Name).
    return Peek().Kind != tkDot && Peek().Kind != tkLParen;
  }
  // AND binds tighter because Or reads its operands through And: a = 'x' OR b = 'y' AND c = 'z'
  // gives kOr with the kids a and kAnd(b, c). A lone operand is moved up as it is, so a finished
  // kOr or kAnd has at least two kids.
  bool Or(TCond& c) {
    TCond first;
    if (!And(first)) return false;
    if (!IsKw(Peek(), "OR")) {
      c = std::move(first);
      return true;
    }
    c.Kind = TCond::kOr;
    c.Kids.push_back(std::move(first));
    while (Kw("OR")) {
      TCond next;
      if (!And(next)) return false;
      c.Kids.push_back(std::move(next));
    }
    return true;
  }
  bool And(TCond& c) {
    TCond first;
    if (!Primary(first)) return false;
    if (!IsKw(Peek(), "AND")) {
      c = std::move(first);
      return true;
    }
    c.Kind = TCond::kAnd;
    c.Kids.push_back(std::move(first));
    while (Kw("AND")) {
      TCond next;
      if (!Primary(next)) return false;
      c.Kids.push_back(std::move(next));
    }
    return true;
  }
  bool Primary(TCond& c) {
    if (Take(tkLParen)) return Or(c) && Take(tkRParen);
    std::string name;
    if (!Column(name)) return false;
    c.Names.push_back(name);
    while (Take(tkConcat)) {
      if (!Column(name)) return false;
      c.Names.push_back(name);
    }
    if (Kw("LIKE")) c.Kind = TCond::kLike;
    else if (Take(tkEq)) c.Kind = TCond::kEq;
    else return false;
    if (Peek().Kind != tkString) return false;
    c.Text = Peek().Text;
    ++p_;
    // Either word would change how the literal compares, and TCond has no field to carry that.
    return !IsKw(Peek(), "ESCAPE") && !IsKw(Peek(), "COLLATE");
  }

  std::vector<TTok> t_;
  size_t p_ = 0;
};
}  // namespace

// Query should come in fresh: the parser appends to Order and sets HasWhere without resetting them
// first.
bool tablecache::ParseSelect(const std::string& Sql, TSelect& Query) {
  std::vector<TTok> toks;
  if (!Lex(Sql, toks)) return false;
  return TParser(std::move(toks)).Parse(Query);
}
