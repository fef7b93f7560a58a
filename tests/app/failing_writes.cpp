// A file system under SQLite made the default at the test program's start: each file it
// opens wraps the system file system's own, every call passed on but the writes of the
// files chosen while armed.
#include "failing_writes.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

std::mutex g_lock;
std::string g_namePart;
bool g_nameEnds = false;
std::atomic<int> g_code{0};
std::string g_watchedEnd;
std::function<void(int)> g_watcher;
int g_watched = 0;

bool NameEndsWith(const std::string& name, const std::string& end) {
  return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_failing;

struct TWrapped {
  sqlite3_file Base;
  const char* Name;  // as SQLite keeps it until the file closes; null for a temporary file
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

TWrapped* Of(sqlite3_file* f) { return reinterpret_cast<TWrapped*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->Real(); }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); }
// Chosen at each write: the book's connection is opened before a test arms.
bool Chosen(sqlite3_file* f) {
  const char* name = Of(f)->Name;
  std::lock_guard<std::mutex> hold(g_lock);
  if (!name || g_namePart.empty()) return false;
  return g_nameEnds ? NameEndsWith(name, g_namePart) : std::string(name).find(g_namePart) != std::string::npos;
}

// The watcher is called without the lock held: it may stop the process, or watch anew.
void Watch(sqlite3_file* f) {
  const char* name = Of(f)->Name;
  std::function<void(int)> watcher;
  int nth = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!name || !g_watcher || !NameEndsWith(name, g_watchedEnd)) return;
    watcher = g_watcher;
    nth = ++g_watched;
  }
  watcher(nth);
}

int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  Watch(f);
  const int code = g_code;
  if (code && Chosen(f)) return code;
  return Real(f)->pMethods->xWrite(Real(f), p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
  // Pages read from a mapping are never written through it.
  return Real(f)->pMethods->xFetch(Real(f), at, n, p);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

// One table of methods for each version the system's files come with.
sqlite3_io_methods MethodsOf(int Version) {
  sqlite3_io_methods m{};
  m.iVersion = Version;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  if (Version >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (Version >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}

const sqlite3_io_methods* Methods(int Version) {
  static const sqlite3_io_methods byVersion[] = {MethodsOf(1), MethodsOf(2), MethodsOf(3)};
  return &byVersion[Version < 1 ? 0 : Version > 3 ? 2 : Version - 1];
}

int Open(sqlite3_vfs*, const char* Name, sqlite3_file* f, int flags, int* outFlags) {
  TWrapped* w = Of(f);
  w->Base.pMethods = nullptr;
  w->Name = Name;
  const int rc = g_system->xOpen(g_system, Name, w->Real(), flags, outFlags);
  if (rc != SQLITE_OK || !w->Real()->pMethods) return rc;
  w->Base.pMethods = Methods(w->Real()->pMethods->iVersion);
  return rc;
}

std::atomic<int> g_deleteSyncError{0};
std::function<void(int)> g_deletionWatcher;
int g_deletions = 0;

// After a journal's deletion: the commit it ended is stored.
void JournalDeleted() {
  std::function<void(int)> watcher;
  int nth = 0;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_deletionWatcher) return;
    watcher = g_deletionWatcher;
    nth = ++g_deletions;
  }
  watcher(nth);
}

// The other calls reach the system's file system as its own, but a journal's deletion
// whose folder sync is to fail: deleted, then answered as the system's file system
// answers a failed sync of the folder, errno saying why.
int Delete(sqlite3_vfs*, const char* Name, int syncDir) {
  const int error = g_deleteSyncError;
  const bool journal = Name && NameEndsWith(Name, "-journal");
  if (!error || !syncDir || !journal) {
    const int rc = g_system->xDelete(g_system, Name, syncDir);
    if (rc == SQLITE_OK && journal) JournalDeleted();
    return rc;
  }
  const int rc = g_system->xDelete(g_system, Name, 0);
  if (rc != SQLITE_OK) return rc;
  errno = error;
  return SQLITE_IOERR_DIR_FSYNC;
}
int Access(sqlite3_vfs*, const char* Name, int flags, int* out) {
  return g_system->xAccess(g_system, Name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* Name, int n, char* out) {
  return g_system->xFullPathname(g_system, Name, n, out);
}

// Made the default before any test opens a database.
const bool g_installed = [] {
  sqlite3_initialize();
  g_system = sqlite3_vfs_find(nullptr);
  g_failing = *g_system;
  g_failing.pNext = nullptr;
  g_failing.szOsFile = static_cast<int>(sizeof(TWrapped)) + g_system->szOsFile;
  g_failing.zName = "failing-writes";
  g_failing.xOpen = Open;
  g_failing.xDelete = Delete;
  g_failing.xAccess = Access;
  g_failing.xFullPathname = FullPathname;
  return sqlite3_vfs_register(&g_failing, 1) == SQLITE_OK;
}();

}  // namespace

namespace apptest {

void FailDatabaseWrites(const std::string& NamePart, int Code, bool NameEnds) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_namePart = NamePart;
    g_nameEnds = NameEnds;
  }
  g_code = Code;
}

void WatchDatabaseWrites(const std::string& NameEnd, std::function<void(int Nth)> Watcher) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_watchedEnd = NameEnd;
  g_watcher = std::move(Watcher);
  g_watched = 0;
}

void WatchJournalDeletions(std::function<void(int Nth)> Watcher) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_deletionWatcher = std::move(Watcher);
  g_deletions = 0;
}

void StopFailingDatabaseWrites() {
  g_code = 0;
  g_deleteSyncError = 0;
}

void FailJournalDeletionSync(int Errno) { g_deleteSyncError = Errno; }

const TDiskFault kDiskFaults[2] = {
    {"the disk fails", SQLITE_IOERR_WRITE, "磁盘读写出错，磁盘可能已损坏或已拔出"},
    {"the disk is full", SQLITE_FULL, "磁盘空间已满"},
};

void FailNextDatabaseWrite(const std::string& NameEnd, int Code) {
  FailDatabaseWrites(NameEnd, Code, true);
  WatchDatabaseWrites(NameEnd, [](int nth) {
    if (nth == 2) StopFailingDatabaseWrites();
  });
}

}  // namespace apptest
