/*
 * Rewrites a Jet statement as SQLite text by cutting it into tokens, changing the token texts in
 * place and joining them again. No token is added or removed on the way: a dropped part has its
 * text emptied, so positions found in the list stay valid. TOP and INTO are taken out first, then
 * literals, parameters and '+' are rewritten, then ORDER BY, and the row id position is measured
 * while the result is joined. StatementShape stands apart: it scans finished SQLite text by itself
 * and uses none of the tokens.
 */
#include "platform/data/jetsql.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/data/sqlitetext.h"

#include <cctype>
#include <cstdio>

namespace {

// tkWs also holds "--" comments, and tkOther a '#' with no second one after it. Keywords have no
// kind of their own: they are tkWord, told apart by IsWord.
enum TTokKind {
  tkWs,
  tkWord,
  tkNumber,
  tkStr,
  tkDqStr,
  tkBracket,
  tkDate,
  tkParam,
  tkOp,
  tkLParen,
  tkRParen,
  tkComma,
  tkSemi,
  tkDot,
  tkOther
};

// A token whose text was emptied keeps its kind, but no longer matches a keyword in IsWord.
struct TTok {
  TTokKind kind;
  std::string text;
};

// Bytes from 0x80 up belong to UTF-8 characters, so a Chinese name written without brackets stays
// one word.
bool IsWordChar(unsigned char c) { return isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Each byte of s goes into exactly one token, so the texts joined in order give s back. A string
// or bracket that is not closed runs to the end of s.
std::vector<TTok> Tokenize(const std::string& s) {
  std::vector<TTok> out;
  size_t i = 0;
  const size_t n = s.size();
  auto take = [&](TTokKind k, size_t len) {
    out.push_back({k, s.substr(i, len)});
    i += len;
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c <= ' ') {
      size_t j = i;
      while (j < n && static_cast<unsigned char>(s[j]) <= ' ') ++j;
      take(tkWs, j - i);
    } else if (c == '\'' || c == '"') {
      size_t j = i + 1;
      // A doubled quote stays inside the literal: 'it''s' is one token.
      while (j < n) {
        if (s[j] == static_cast<char>(c)) {
          if (j + 1 < n && s[j + 1] == static_cast<char>(c)) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      take(c == '\'' ? tkStr : tkDqStr, j - i);
    } else if (c == '[') {
      // "]]" inside the brackets is a "]" of the name.
      size_t j = i + 1;
      for (;; j += 2) {
        j = s.find(']', j);
        if (j == std::string::npos || j + 1 >= n || s[j + 1] != ']') break;
      }
      j = j == std::string::npos ? n : j + 1;
      take(tkBracket, j - i);
    } else if (c == '#') {
      size_t j = s.find('#', i + 1);
      if (j == std::string::npos) take(tkOther, 1);
      else take(tkDate, j + 1 - i);
    } else if (c == ':' && i + 1 < n && IsWordChar(static_cast<unsigned char>(s[i + 1])) &&
               !isdigit(static_cast<unsigned char>(s[i + 1]))) {
      // The character after the colon must be a word character but no digit; any other colon
      // becomes an operator token.
      size_t j = i + 1;
      while (j < n && IsWordChar(static_cast<unsigned char>(s[j]))) ++j;
      take(tkParam, j - i);
    } else if (isdigit(c) || (c == '.' && i + 1 < n && isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // Letters are taken too, which keeps "0x1F" whole; "1e-5" falls into three tokens, which
      // join unchanged.
      size_t j = i;
      while (j < n && (isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      take(tkNumber, j - i);
    } else if (IsWordChar(c)) {
      size_t j = i;
      while (j < n && IsWordChar(static_cast<unsigned char>(s[j]))) ++j;
      take(tkWord, j - i);
    } else if (c == '(') {
      take(tkLParen, 1);
    } else if (c == ')') {
      take(tkRParen, 1);
    } else if (c == ',') {
      take(tkComma, 1);
    } else if (c == ';') {
      take(tkSemi, 1);
    } else if (c == '.') {
      take(tkDot, 1);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      // A comment counts as white space, so nextSig and prevSig step over it. Its newline is left
      // for the next token and still ends the comment in the joined text.
      size_t j = s.find('\n', i);
      take(tkWs, (j == std::string::npos ? n : j) - i);
    } else {
      static const char* const two[] = {"<>", "<=", ">=", "!=", "||", "==", "<<", ">>"};
      size_t len = 1;
      for (const char* t : two)
        if (s.compare(i, 2, t) == 0) len = 2;
      take(tkOp, len);
    }
  }
  return out;
}

bool IsWord(const TTok& t, const char* w) { return t.kind == tkWord && SameText(t.text, w); }

// Undoes the doubling: "[a]]b]" gives "a]b". Text without both brackets comes back as it is, so
// plain words may be passed too.
std::string Unbracket(const std::string& s) {
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return s;
  std::string r;
  for (size_t k = 1; k + 1 < s.size(); ++k) {
    r += s[k];
    if (s[k] == ']' && s[k + 1] == ']') ++k;
  }
  return r;
}

// SQLite's brackets know no escape: a name with "]" in it goes in double quotes.
std::string SqliteName(const std::string& bracketed) {
  if (bracketed.find("]]") == std::string::npos) return bracketed;
  std::string r = "\"";
  for (char c : Unbracket(bracketed)) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// ASCII letters only: the bytes of other UTF-8 characters must stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// #month/day/year [h:nn[:ss]]# (or year-month-day) as an ISO text literal.
bool DateLiteral(const std::string& t, std::string& out) {
  std::string in = t.substr(1, t.size() - 2);
  int a = 0, b = 0, c = 0, hh = 0, mm = 0, ss = 0;
  int y, m, d;
  // The count of fields read tells the form: under 3 is not this date order, over 3 means a time
  // is there. Fields not reached stay 0, so #3/5/2024 14:30# gives '2024-03-05 14:30:00'.
  int k = sscanf(in.c_str(), "%d/%d/%d %d:%d:%d", &a, &b, &c, &hh, &mm, &ss);
  if (k >= 3) {
    m = a;
    d = b;
    y = c;
  } else {
    k = sscanf(in.c_str(), "%d-%d-%d %d:%d:%d", &a, &b, &c, &hh, &mm, &ss);
    if (k < 3) return false;
    y = a;
    m = b;
    d = c;
  }
  // Two-digit years turn at 30: 29 becomes 2029, 30 becomes 1930.
  if (y < 100) y += y < 30 ? 2000 : 1900;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  char buf[64];
  if (k > 3) snprintf(buf, sizeof buf, "'%04d-%02d-%02d %02d:%02d:%02d'", y, m, d, hh, mm, ss);
  else snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", y, m, d);
  out = buf;
  return true;
}

}  // namespace

// The name a]b becomes [a]]b], which Tokenize keeps as one token and Unbracket turns back into
// a]b.
AnsiString JetBracketName(const AnsiString& Name) {
  // The name as the characters it decodes to: bytes that are no character ("?" now)
  // could otherwise pair with a "]" after them when the statement is decoded.
  const AnsiString name = WideToAnsi(AnsiToWide(Name));
  AnsiString r = "[";
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    r += c;
    // A trail byte may be "]": it stays part of its character.
    if (IsDBCSLeadByte(static_cast<unsigned char>(c)) && i + 1 < name.size()) r += name[++i];
    else if (c == ']') r += ']';
  }
  return r + "]";
}

TJetStatement TranslateJetSql(const AnsiString& Sql, const std::function<bool(const std::string&)>& IsTextColumn,
                              bool ParseParams) {
  TJetStatement st;
  // The scan goes byte by byte, so it needs UTF-8: in code page 936 the second byte of a character
  // may equal "]" or another ASCII sign, while in UTF-8 no byte of a longer character is below
  // 0x80.
  std::vector<TTok> t = Tokenize(GbkToUtf8(Sql));
  // Gives t.size() when nothing follows, so callers must check before indexing; prevSig gives -1
  // at the start, hence its signed result.
  auto nextSig = [&](size_t i) {
    ++i;
    while (i < t.size() && t[i].kind == tkWs) ++i;
    return i;
  };
  auto prevSig = [&](size_t i) -> long {
    long j = static_cast<long>(i) - 1;
    while (j >= 0 && t[j].kind == tkWs) --j;
    return j;
  };

  size_t first = 0;
  while (first < t.size() && t[first].kind == tkWs) ++first;
  const bool isSelect = first < t.size() && IsWord(t[first], "SELECT");
  std::string limit;
  bool distinct = false;

  if (isSelect) {
    // SELECT [DISTINCT|ALL|DISTINCTROW] [TOP n]
    size_t i = nextSig(first);
    if (i < t.size() && (IsWord(t[i], "DISTINCT") || IsWord(t[i], "DISTINCTROW") || IsWord(t[i], "ALL"))) {
      // A row of a DISTINCT result may stand for several records, so the flag later rules out a
      // row id.
      distinct = !IsWord(t[i], "ALL");
      if (IsWord(t[i], "DISTINCTROW")) t[i].text = "DISTINCT";
      i = nextSig(i);
    }
    if (i < t.size() && IsWord(t[i], "TOP")) {
      size_t j = nextSig(i);
      if (j < t.size() && t[j].kind == tkNumber) {
        // The number is kept for the end of the statement: "SELECT TOP 5 a FROM b" ends in "LIMIT
        // 5". A TOP without a number after it stays as written, since it may be a column's name.
        limit = t[j].text;
        t[i].text.clear();
        t[j].text.clear();
      }
    }
    // INTO [excel 8.0;database=F].[S]
    int depth = 0;
    for (size_t k = first; k < t.size(); ++k) {
      if (t[k].kind == tkLParen) ++depth;
      else if (t[k].kind == tkRParen) --depth;
      // An INTO within parentheses is passed over. The first one outside them decides: if it is
      // not the Excel form, the loop ends with the statement unchanged.
      if (depth != 0 || !IsWord(t[k], "INTO")) continue;
      size_t b = nextSig(k);
      if (b >= t.size() || t[b].kind != tkBracket) break;
      std::string props = Unbracket(t[b].text);
      if (Lower(props).find("excel") == std::string::npos) break;
      std::string file;
      size_t pos = 0;
      // Splits the properties at ';' and each item at its first '=', so a file name may hold a '='
      // itself. "excel 8.0;database=F" yields F.
      while (pos <= props.size()) {
        size_t e = props.find(';', pos);
        if (e == std::string::npos) e = props.size();
        std::string item = props.substr(pos, e - pos);
        size_t eq = item.find('=');
        if (eq != std::string::npos && Lower(Trimmed(item.substr(0, eq))) == "database")
          file = Trimmed(item.substr(eq + 1));
        pos = e + 1;
      }
      size_t dot = nextSig(b);
      if (dot >= t.size() || t[dot].kind != tkDot) break;
      size_t sh = nextSig(dot);
      if (sh >= t.size() || (t[sh].kind != tkBracket && t[sh].kind != tkWord)) break;
      // Set only once the whole form has matched, so a partial match leaves neither the result nor
      // the tokens half changed.
      st.IntoWorkbook = true;
      st.IntoFile = Utf8ToGbk(file);
      st.IntoSheet = Utf8ToGbk(Unbracket(t[sh].text));
      for (size_t r = k; r <= sh; ++r) t[r].text.clear();
      // One space stands for the clause, so that the words on both sides of it do not run
      // together.
      t[k].text = " ";
      break;
    }
  }

  // Literals, parameters and string concatenation.
  auto isOperand = [](const TTok& x) {
    return x.kind == tkWord || x.kind == tkBracket || x.kind == tkStr || x.kind == tkDqStr || x.kind == tkNumber ||
           x.kind == tkRParen || x.kind == tkParam || x.kind == tkDate;
  };
  auto isText = [&](const TTok& x) {
    if (x.kind == tkStr || x.kind == tkDqStr) return true;
    // The callback gets the name lower-cased and without brackets. With no callback, names do not
    // count as text and only literals turn '+' into '||'.
    if (x.kind == tkWord || x.kind == tkBracket) return IsTextColumn && IsTextColumn(Lower(Unbracket(x.text)));
    return false;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    TTok& x = t[i];
    if (x.kind == tkDate) {
      std::string lit;
      if (DateLiteral(x.text, lit)) x.text = lit;
    } else if (x.kind == tkDqStr) {
      // "it's" becomes 'it''s': the outer quotes change, a doubled double quote becomes one, and a
      // single quote inside is doubled.
      std::string inner = x.text.size() >= 2 ? x.text.substr(1, x.text.size() - 2) : std::string();
      std::string r = "'";
      for (size_t k = 0; k < inner.size(); ++k) {
        if (inner[k] == '"' && k + 1 < inner.size() && inner[k + 1] == '"') ++k;
        if (inner[k] == '\'') r += '\'';
        r += inner[k];
      }
      x.text = r + "'";
      x.kind = tkStr;
    } else if (x.kind == tkParam && ParseParams) {
      // A name used twice is listed twice, which keeps the list in step with the '?' marks.
      st.ParamNames.push_back(Utf8ToGbk(x.text.substr(1)));
      x.text = "?";
    } else if (x.kind == tkOp && x.text == "+") {
      long p = prevSig(i);
      size_t n = nextSig(i);
      // With no operand before it, as in "(+1)", the '+' is a sign and stays.
      if (p < 0 || !isOperand(t[p]) || n >= t.size()) continue;
      // One text side is enough: in a + 'x' + b both signs become '||', as each has the literal
      // beside it.
      if (isText(t[p]) || isText(t[n])) x.text = "||";
    }
  }

  // ORDER BY: text in pinyin order.
  for (size_t i = 0; i < t.size(); ++i) {
    if (!IsWord(t[i], "ORDER")) continue;
    size_t by = nextSig(i);
    if (by >= t.size() || !IsWord(t[by], "BY")) continue;
    size_t s = by + 1;
    int lvl = 0;
    bool hasCollate = false;
    long last = -1;
    // Ends one sort term. The collation must stand before ASC or DESC, so "name DESC" gets it
    // after name; a term with a COLLATE of its own keeps that one.
    auto closeTerm = [&]() {
      if (last < 0 || hasCollate) return;
      if (IsWord(t[last], "ASC") || IsWord(t[last], "DESC")) {
        long before = prevSig(static_cast<size_t>(last));
        if (before > static_cast<long>(by)) t[before].text += std::string(" COLLATE ") + PinyinCollation;
      } else {
        t[last].text += std::string(" COLLATE ") + PinyinCollation;
      }
    };
    for (; s < t.size(); ++s) {
      const TTok& x = t[s];
      if (x.kind == tkLParen) ++lvl;
      else if (x.kind == tkRParen) {
        // This parenthesis was opened before the ORDER BY, so it closes the subquery the list
        // belongs to.
        if (lvl == 0) break;
        --lvl;
      } else if (lvl == 0 && (x.kind == tkSemi || IsWord(x, "LIMIT") || IsWord(x, "OFFSET") || IsWord(x, "UNION") ||
                              IsWord(x, "INTERSECT") || IsWord(x, "EXCEPT"))) {
        break;
      } else if (lvl == 0 && x.kind == tkComma) {
        // Commas inside parentheses do not get here: "f(a, b), c" is two terms, not three.
        closeTerm();
        hasCollate = false;
        last = -1;
        continue;
      }
      if (IsWord(x, "COLLATE")) hasCollate = true;
      if (x.kind != tkWs && !x.text.empty()) last = static_cast<long>(s);
    }
    closeTerm();
    i = s;
  }

  // One table, no grouping: records can be told apart by their row id.
  size_t fromIndex = t.size();
  if (isSelect && !distinct && !st.IntoWorkbook) {
    int depth = 0;
    bool ok = true;
    bool inFrom = false;
    for (size_t i = first; i < t.size() && ok; ++i) {
      const TTok& x = t[i];
      if (x.kind == tkLParen) {
        ++depth;
        // A parenthesis in the FROM part means a subquery or a grouped join, not one plain table.
        if (inFrom) ok = false;
      } else if (x.kind == tkRParen) {
        --depth;
      }
      if (depth != 0) continue;
      if (IsWord(x, "GROUP") || IsWord(x, "UNION") || IsWord(x, "INTERSECT") || IsWord(x, "EXCEPT") ||
          IsWord(x, "JOIN") || IsWord(x, "HAVING"))
        ok = false;
      // The first FROM outside parentheses is the statement's own; one in a subquery among the
      // columns is skipped by the depth test above.
      if (IsWord(x, "FROM") && fromIndex == t.size()) {
        fromIndex = i;
        inFrom = true;
      } else if (inFrom && (IsWord(x, "WHERE") || IsWord(x, "ORDER") || IsWord(x, "LIMIT") || x.kind == tkSemi)) {
        inFrom = false;
      } else if (inFrom && x.kind == tkComma) {
        ok = false;
      }
    }
    st.SingleTable = ok && fromIndex < t.size();
  }

  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    // Measured on the final text, after every rewrite before it: "SELECT a FROM t" gives 9, where
    // FROM starts. It is set even if SingleTable is false, so it means something only together
    // with that flag.
    if (i == fromIndex) st.RowIdPos = out.size();
    out += t[i].kind == tkBracket ? SqliteName(t[i].text) : t[i].text;
  }
  if (!limit.empty()) {
    // Blanks and semicolons at the end go first, as LIMIT after a ';' would fall outside the
    // statement.
    size_t e = out.size();
    while (e > 0 && (static_cast<unsigned char>(out[e - 1]) <= ' ' || out[e - 1] == ';')) --e;
    out = out.substr(0, e) + " LIMIT " + limit;
  }
  st.Sql = out;
  return st;
}

// Both b='x' and b='yy' after the WHERE become b=''. Numbers, names and letter case are kept, so
// statements that differ in these have different shapes.
std::string StatementShape(const std::string& Sql) {
  const size_t n = Sql.size();
  auto inWord = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
  };
  std::string out;
  out.reserve(n);
  bool afterWhere = false;
  int depth = 0;
  size_t i = 0;
  while (i < n) {
    const char c = Sql[i];
    if (c == '\'') {
      size_t j = i + 1;
      // A quote doubled stays in the literal.
      while (j < n && (Sql[j] != '\'' || (j + 1 < n && Sql[j + 1] == '\'' && ++j))) ++j;
      if (j >= n) return {};
      if (afterWhere) out += "''";
      else out.append(Sql, i, j + 1 - i);
      i = j + 1;
    } else if (c == '"' || c == '`' || c == '[') {
      // A doubled quote ends one name and starts another: both are kept as they are.
      const size_t j = Sql.find(c == '[' ? ']' : c, i + 1);
      if (j == std::string::npos) return {};
      out.append(Sql, i, j + 1 - i);
      i = j + 1;
    } else if ((c == '-' || c == '/') && i + 1 < n && Sql[i + 1] == (c == '-' ? '-' : '*')) {
      // A quote or a keyword inside a comment would mislead this scan, so it gives up.
      return {};
    } else if (inWord(c)) {
      size_t j = i;
      while (j < n && inWord(Sql[j])) ++j;
      std::string word = Sql.substr(i, j - i);
      for (char& w : word) w = static_cast<char>(std::toupper(static_cast<unsigned char>(w)));
      // Whole words are compared, and a WHERE in parentheses does not count: it belongs to a
      // subquery, after which the outer column list may go on.
      if (word == "WHERE" && depth == 0) afterWhere = true;
      else if (word == "SELECT" && afterWhere) return {};
      out.append(Sql, i, j - i);
      i = j;
    } else {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      out += c;
      ++i;
    }
  }
  return out;
}
