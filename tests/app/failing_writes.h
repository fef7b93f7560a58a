// Database writes that fail on purpose: the test program's default SQLite file system
// passes every call to the system's own, but, once armed, answers the writes of chosen
// files with the error a full or failing disk gives.
#pragma once

#include <functional>
#include <string>

namespace apptest {

// From now on every write of a file whose name holds NamePart fails with Code
// (SQLITE_IOERR_WRITE: "disk I/O error"; SQLITE_FULL: "database or disk is full"), in
// connections opened after the test program started.
// With NameEnds only the files whose name ends so: the database itself, not its journal.
void FailDatabaseWrites(const std::string& NamePart, int Code, bool NameEnds = false);
void StopFailingDatabaseWrites();

// The faults a disk gives the engine's writes, and the program's words for each.
struct TDiskFault {
  const char* What;
  int Code;
  const char* Why;
};
extern const TDiskFault kDiskFaults[2];

// The next write of the file whose name ends with NameEnd fails with Code, and only that
// one: what follows a failed commit (its undoing) writes again. Stopped as the others.
void FailNextDatabaseWrite(const std::string& NameEnd, int Code);

// From now on a journal's deletion that syncs its folder after it (the last step of a
// commit) deletes the journal, then fails as that sync would, with the system's Errno:
// the change is in the book. Stopped as the others.
void FailJournalDeletionSync(int Errno);

// From now on Watcher is called before each write of a file whose name ends with NameEnd,
// with its count from 1 (on the thread that writes): the moments of a writing, found as
// the engine reaches them. An empty watcher stops.
void WatchDatabaseWrites(const std::string& NameEnd, std::function<void(int Nth)> Watcher);

// From now on Watcher is called after each deletion of a rollback journal, the last step
// of a commit, with its count from 1: the commits of a writing as the engine ends them.
// An empty watcher stops.
void WatchJournalDeletions(std::function<void(int Nth)> Watcher);

}  // namespace apptest
