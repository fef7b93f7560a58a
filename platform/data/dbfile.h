// What a database file on disk holds, told from its header without opening it. A power
// cut or a copy cut short leaves an empty or a cut file; such a file must be neither
// opened (SQLite takes an empty file for an empty database and a cut one fails later,
// query by query) nor overwritten.
#pragma once

#include "platform/core/types.h"

#include <cstddef>

enum TDatabaseFileState {
  dfMissing,  // no such file
  dfEmpty,    // no byte at all
  dfCut,      // a database whose end is missing
  dfWhole,    // a database of the length its header gives (or one SQLite will recover:
              // its rollback journal or write-ahead log is beside it)
  dfForeign   // no database of this layer: the connection will say so
};

TDatabaseFileState DatabaseFileState(const AnsiString& FileName);

// Whether Size bytes from a database file's start begin as this layer's databases do:
// the format's text and a page size it knows (at least the first 18 bytes are needed).
bool IsDatabaseHeader(const Byte* Header, size_t Size);
