// A database checked apart from the program's connections: on a read-only connection of
// its own, from any thread, so that a start-up can check a book while it does other work.
#pragma once

#include "platform/core/types.h"

#include <initializer_list>

struct sqlite3;

// Whether FileName opens as a database whose own check of every page (pragma
// quick_check) finds nothing and whose Tables' rows count. False on anything else: the
// caller then checks through its own connection, which says why.
bool DatabaseSoundApart(const AnsiString& FileName, std::initializer_list<const char*> Tables);

// The same in two steps: the file is opened at once, so that it may take another name
// before it is checked (on any one thread).
class TDatabaseCheckApart {
 public:
  explicit TDatabaseCheckApart(const AnsiString& FileName);
  ~TDatabaseCheckApart();
  TDatabaseCheckApart(const TDatabaseCheckApart&) = delete;
  TDatabaseCheckApart& operator=(const TDatabaseCheckApart&) = delete;
  bool Sound(std::initializer_list<const char*> Tables);

 private:
  sqlite3* db_;
};
