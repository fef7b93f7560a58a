// Declared column types of SQLite tables: the field class each one stands for (Jet's
// names and SQLite's), and the repair of text columns whose declared type SQLite reads
// as a number.
//
// SQLite gives a column an affinity from words in its declared type: Jet's MEMO, NOTE,
// HYPERLINK, STRING and GUID name none of its text words, so such a column has numeric
// affinity and text made only of digits is stored as a number ("0755" as 755, twenty
// digits as 6.22202123456789e+19). Books made before kept remarks in a MEMO column.
#pragma once

#include "platform/data/db.h"

#include <string>
#include <vector>

struct sqlite3;

// ASCII letters in upper case (other bytes as they are), and a name in double quotes for
// a statement.
std::string UpperAscii(std::string s);
std::string QuoteName(const std::string& utf8);

// The field type (and size, for strings) of a declared type; an autoincrement column is a
// counter. ftUnknown for an empty or unknown declared type.
void TypeOfDecl(const char* declared, bool autoinc, TFieldType& type, int& size);
bool IsTextType(TFieldType t);

// Whether SQLite keeps a text stored in a column of this declared type as it was given
// (text affinity, or none).
bool KeepsText(const char* declared);

// The CREATE TABLE statement (UTF-8) with " TEXT" after the declared type of each named
// column (names compare without ASCII case): "备注 MEMO" becomes "备注 MEMO TEXT", which
// keeps the field class and gives text affinity. Empty when a column is not found.
std::string WithTextAffinity(const std::string& createSql, const std::vector<std::string>& columns);

// A text column held to its declared size: its name (UTF-8) and the size.
struct TSizedColumn {
  std::string Name;
  int Size = 0;
};

// The column of a declared type that is held to a size (a VARCHAR(n), a bare TEXT, as the
// field the data sets make for it): that size, else 0 (a long text, a number...).
int HeldTextSize(const char* declared);

// The statements (UTF-8) that make a connection refuse a text longer than its column, on
// every insert and update of the table, whoever writes it: TEMP triggers, which live with
// the connection that runs them and write nothing into the file. Messages[i] (UTF-8) is
// the refusal of Columns[i]; an update refuses only a value it changes, so that a row
// already holding a longer text is still written in its other columns. Names gives the
// triggers' names, for dropping them.
std::string SizeCheckTriggers(const std::string& table, const std::vector<TSizedColumn>& columns,
                              const std::vector<std::string>& messages, std::vector<std::string>& names);

// Rebuilds every table that has a text column SQLite would store as a number, with text
// affinity for those columns: rows, numbering, indexes and triggers stay, and numbers
// stored meanwhile become their text. One transaction per table; a table that cannot be
// rebuilt (a read-only file) stays as it was. Answers the number of tables rebuilt.
int RepairTextAffinity(sqlite3* db);
