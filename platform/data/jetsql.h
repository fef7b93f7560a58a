// The statements the system writes for Jet, in the form SQLite runs: bracketed names
// stay (SQLite reads them; one with "]]" in it goes in double quotes), string '+' becomes '||' (both give Null when a side is
// Null), #dates# and "strings" become quoted text, TOP n becomes LIMIT n, ORDER BY
// orders text in pinyin order, ":name" parameters become '?', and the Excel form of
// SELECT ... INTO is taken apart for the workbook writer.
#pragma once

#include "platform/core/types.h"

#include <functional>
#include <string>
#include <vector>

struct TJetStatement {
  std::string Sql;  // UTF-8
  // SELECT ... INTO [excel 8.0;database=F].[S]: Sql is the SELECT without INTO.
  bool IntoWorkbook = false;
  AnsiString IntoFile, IntoSheet;
  // A plain SELECT from one table: ", _rowid_" may be inserted at RowIdPos to tell the
  // records apart when they are written back.
  bool SingleTable = false;
  size_t RowIdPos = 0;
  std::vector<AnsiString> ParamNames;  // in order of the '?' marks
};

// A name in brackets, any "]" in it doubled: whatever the name, it stays one name.
AnsiString JetBracketName(const AnsiString& Name);

// IsTextColumn tells whether a column name (UTF-8, any case) is a text column of the
// database, which decides what '+' means between names.
TJetStatement TranslateJetSql(const AnsiString& Sql, const std::function<bool(const std::string&)>& IsTextColumn,
                              bool ParseParams);

// The statement (UTF-8, as SQLite runs it) with the text of the string literals after
// its WHERE left out: statements of one shape have the same result columns, which such
// literals cannot change. Empty where that is not sure: a comment, a literal or quoted
// name not ended, a SELECT after the WHERE (a subquery or a compound's next part).
std::string StatementShape(const std::string& Sql);
