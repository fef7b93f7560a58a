// A scratch SQLite database made from a test's own schema.
#pragma once

#include "platform/core/types.h"
#include "platform/core/variant.h"

#include <functional>
#include <vector>

class TADOConnection;
class TADOQuery;
class TDataSource;

namespace testsupport {

// Creates the file and runs the statements (code page 936, separated by ';'); raises
// std::runtime_error with SQLite's message when they fail.
void CreateDatabase(const AnsiString& FileName, const AnsiString& Statements);

// Inserts ACount rows through one prepared statement (code page 936, "?" parameters) in
// one transaction, so that a large table is made in moments. AValues fills the
// parameters of row i: texts, integers, doubles or Null.
void InsertRows(const AnsiString& FileName, const AnsiString& InsertSql, int ACount,
                const std::function<void(int ARow, std::vector<Variant>& AValues)>& AValues);

// The database of a test made from its schema, a connection to it, a static query of Sql
// on it with a data source, the query open. The caller frees the three.
struct TOpenedQuery {
  TADOConnection* Connection = nullptr;
  TADOQuery* Query = nullptr;
  TDataSource* Source = nullptr;
};
TOpenedQuery OpenScratchQuery(const AnsiString& FileName, const AnsiString& Schema, const AnsiString& Sql);

}  // namespace testsupport
