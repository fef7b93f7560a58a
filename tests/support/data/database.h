// A scratch SQLite database made from a test's own schema.
#pragma once

#include "platform/core/types.h"

class TADOConnection;
class TADOQuery;
class TDataSource;

namespace testsupport {

// Creates the file and runs the statements (code page 936, separated by ';'); raises
// std::runtime_error with SQLite's message when they fail.
void CreateDatabase(const AnsiString& FileName, const AnsiString& Statements);

// The database of a test made from its schema, a connection to it, a static query of Sql
// on it with a data source, the query open. The caller frees the three.
struct TOpenedQuery {
  TADOConnection* Connection = nullptr;
  TADOQuery* Query = nullptr;
  TDataSource* Source = nullptr;
};
TOpenedQuery OpenScratchQuery(const AnsiString& FileName, const AnsiString& Schema, const AnsiString& Sql);

}  // namespace testsupport
