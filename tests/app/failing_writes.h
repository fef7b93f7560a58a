// Database writes that fail on purpose: the test program's default SQLite file system
// passes every call to the system's own, but, once armed, answers the writes of chosen
// files with the error a full or failing disk gives.
#pragma once

#include <string>

namespace apptest {

// From now on every write of a file whose name holds NamePart fails with Code
// (SQLITE_IOERR_WRITE: "disk I/O error"; SQLITE_FULL: "database or disk is full"), in
// connections opened after the test program started.
void FailDatabaseWrites(const std::string& NamePart, int Code);
void StopFailingDatabaseWrites();

}  // namespace apptest
