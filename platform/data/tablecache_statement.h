// The statements the table copy serves, as the parser gives them: SELECT <columns> FROM
// <table> [WHERE <condition>] [ORDER BY <column> [COLLATE PINYIN] [ASC|DESC], ...], where a
// condition joins with AND, OR and parentheses the tests <column>[||<column>...] LIKE
// '<text>' and <column> = '<text>'. Shared by the copy's files only.
#pragma once

#include <strings.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tablecache {

inline bool SameAscii(const char* a, const char* b) {
  return a && std::string_view(a).size() == strlen(b) && strncasecmp(a, b, strlen(b)) == 0;
}

inline bool SameAscii(const std::string& a, const char* b) {
  const size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Names compare as SQLite compares them: ASCII letters without case.
inline bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && SameAscii(a, b.c_str());
}

struct TCond {
  enum TKind { kOr, kAnd, kLike, kEq } Kind = kOr;
  std::vector<TCond> Kids;
  std::vector<std::string> Names;  // the operand: columns joined with ||
  std::vector<int> Cols;           // ... resolved
  std::string Text;                // the literal
};

struct TOrderTerm {
  std::string Name;
  int Col = -1;
  bool Desc = false;
};

struct TSelect {
  bool Distinct = false;
  std::string Table;
  bool HasWhere = false;
  TCond Where;
  std::vector<TOrderTerm> Order;
};

// Parses a statement (UTF-8) of the form served; false for any other.
bool ParseSelect(const std::string& Sql, TSelect& Query);

}  // namespace tablecache
