// A database checked apart from the program's connections: on a read-only connection of
// its own, from any thread, so that a start-up can check a book while it does other work.
#pragma once

#include "platform/core/types.h"

#include <initializer_list>

struct sqlite3;

class TADOConnection;

// Whether FileName opens as a database whose own check of every page (pragma
// quick_check) finds nothing and whose Tables' rows count. False on anything else: the
// caller then checks through its own connection, which says why.
bool DatabaseSoundApart(const AnsiString& FileName, std::initializer_list<const char*> Tables);

// Raises as a query's opening would where Sql cannot run on Connection (a table that is
// not there), without running it: no page beyond the schema is read.
void PrepareOnly(TADOConnection* Connection, const AnsiString& Sql);

// The same in two steps: the file is opened at once, so that it may take another name
// before it is checked (on any one thread).
class TDatabaseCheckApart {
 public:
  explicit TDatabaseCheckApart(const AnsiString& FileName);
  ~TDatabaseCheckApart();
  TDatabaseCheckApart(const TDatabaseCheckApart&) = delete;
  TDatabaseCheckApart& operator=(const TDatabaseCheckApart&) = delete;
  // Without EveryPage only the Tables' rows are counted, which reads every page of each
  // table's smallest index and none of its own.
  bool Sound(std::initializer_list<const char*> Tables, bool EveryPage = true);

 private:
  sqlite3* db_;
};
