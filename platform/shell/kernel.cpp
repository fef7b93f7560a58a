// Kernel objects on POSIX shared memory and pthread mutexes; the system's figures from
// the host.
#include "platform/shell/kernel.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>

namespace {

DWORD ErrnoToError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE: return 4;
    case ENOSPC: return 112;
    default: return ERROR_INVALID_PARAMETER;
  }
}

enum TObjectKind { okMutex, okMapping };

// One kernel object of this process: a mutex or a block of memory, with the shared
// lock on its name that keeps the name alive for other processes.
struct TKernelObject {
  TObjectKind Kind;
  std::string ShmName;  // empty: unnamed
  int Fd = -1;          // the named object (both kinds) or the unnamed memory
  size_t Size = 0;
  pthread_mutex_t Mutex;

  explicit TKernelObject(TObjectKind kind) : Kind(kind) {
    if (kind != okMutex) return;
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&Mutex, &a);
    pthread_mutexattr_destroy(&a);
  }
  ~TKernelObject() {
    if (Fd >= 0) {
      // The last holder anywhere removes the name.
      if (!ShmName.empty() && flock(Fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(ShmName.c_str());
      close(Fd);
    }
  }
  TKernelObject(const TKernelObject&) = delete;
  TKernelObject& operator=(const TKernelObject&) = delete;
};

// A mutex that a thread still owns must outlive the thread's list of robust mutexes.
void DisposeObject(TKernelObject* o) {
  if (o->Kind == okMutex) {
    while (pthread_mutex_unlock(&o->Mutex) == 0) {}
    int r = pthread_mutex_trylock(&o->Mutex);
    if (r == EOWNERDEAD) pthread_mutex_consistent(&o->Mutex);
    if (r != 0 && r != EOWNERDEAD) {
      // Another thread owns it: the memory stays, the name goes.
      if (o->Fd >= 0) {
        if (!o->ShmName.empty() && flock(o->Fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(o->ShmName.c_str());
        close(o->Fd);
        o->Fd = -1;
      }
      return;
    }
    pthread_mutex_unlock(&o->Mutex);
    pthread_mutex_destroy(&o->Mutex);
  }
  delete o;
}

using TObjectRef = std::shared_ptr<TKernelObject>;

struct THandleRec {
  TObjectRef Object;
};

struct TView {
  size_t Size;
  TObjectRef Object;
};

struct TKernelState {
  std::mutex Lock;
  std::map<std::string, std::weak_ptr<TKernelObject>> Names;
  std::set<THandleRec*> Handles;
  std::map<const void*, TView> Views;
};

TKernelState& K() {
  static TKernelState* s = new TKernelState;  // lives until the process ends
  return *s;
}

// The names of this user's objects in the shared-memory folder begin with this.
std::string NamePrefix() { return "brisquell." + std::to_string(geteuid()) + "."; }

std::string ShmNameOf(TObjectKind kind, const char* name) {
  std::string r = "/" + NamePrefix() + (kind == okMutex ? "mutex." : "map.");
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(*p));
      r += hex;
    } else {
      r += *p;
    }
  }
  return r;
}

bool SameInode(int fd, const std::string& shmName) {
  int again = shm_open(shmName.c_str(), O_RDWR, 0600);
  if (again < 0) return false;
  struct stat a {
  }, b{};
  bool same = fstat(fd, &a) == 0 && fstat(again, &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
  close(again);
  return same;
}

// The reaper shares this process's memory where it can (below): it makes system calls
// of its own, which leave errno, the thread-local of the thread that started it, alone.
#if defined(__x86_64__)
#define BRISQUELL_SHARED_REAPER 1
inline __attribute__((always_inline)) long ReaperCall(long n, long a = 0, long b = 0, long c = 0) {
  long r;
  asm volatile("syscall" : "=a"(r) : "a"(n), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return r;
}
#else
// Elsewhere the reaper is forked (below), and errno its own.
#define BRISQUELL_SHARED_REAPER 0
inline long ReaperCall(long n, long a = 0, long b = 0, long c = 0) {
  const long r = syscall(n, a, b, c);
  return r < 0 ? -errno : r;
}
#endif

// What the reaper needs, in memory of its own: the parent may change or free its own
// meanwhile.
struct TReaperArgs {
  int Wait;     // the read end of the pipe whose write end lives as long as the parent
  long Parent;  // its process id
  uid_t Uid;    // the user whose names these are
  size_t PrefixLength;
  char Prefix[64];
};

// Removes every name of this user that no process holds any more. System calls only,
// unchecked by the sanitizers: it runs in a process that shares the memory of one whose
// threads run on, or was forked from one whose other threads may hold any lock.
__attribute__((no_sanitize("address", "undefined"))) void SweepNames(const TReaperArgs& a) {
  const long dir =
      ReaperCall(SYS_openat, AT_FDCWD, reinterpret_cast<long>("/dev/shm"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buf[8192];
  for (;;) {
    const long n = ReaperCall(SYS_getdents64, dir, reinterpret_cast<long>(buf), sizeof buf);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      struct TEntry {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const auto* e = reinterpret_cast<const TEntry*>(buf + at);
      at += e->reclen;
      size_t same = 0;
      while (same < a.PrefixLength && e->name[same] == a.Prefix[same]) ++same;
      if (same < a.PrefixLength) continue;
      const long fd =
          ReaperCall(SYS_openat, dir, reinterpret_cast<long>(e->name), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) continue;
      // Another user may have put a file at a name of ours (the folder is everyone's), which
      // nobody holds locked: it is that user's, not one our ended processes left, and as
      // root the reaper removed it.
      struct stat st {};
      if (ReaperCall(SYS_fstat, fd, reinterpret_cast<long>(&st)) == 0 && st.st_uid == a.Uid &&
          ReaperCall(SYS_flock, fd, LOCK_EX | LOCK_NB) == 0)
        ReaperCall(SYS_unlinkat, dir, reinterpret_cast<long>(e->name), 0);
      ReaperCall(SYS_close, fd);
    }
  }
  ReaperCall(SYS_close, dir);
}

// The reaper: it keeps only its end of the pipe, waits for the parent to end (the pipe's
// other end closes with it), then removes the names nobody holds.
__attribute__((no_sanitize("address", "undefined"))) int RunReaper(void* Args) {
  const TReaperArgs& a = *static_cast<const TReaperArgs*>(Args);
  ReaperCall(SYS_close_range, 0, a.Wait - 1, 0);
  ReaperCall(SYS_close_range, a.Wait + 1, ~0u, 0);
  ReaperCall(SYS_setsid);  // a terminal's Ctrl-C ends the program, not its reaper
  for (char c;;) {
    const long got = ReaperCall(SYS_read, a.Wait, reinterpret_cast<long>(&c), 1);
    if (got == 0 || (got < 0 && got != -EINTR)) break;
  }
  // The pipe's end may close before the parent's other files have let their locks go (a
  // dying process releases its files last to first): on one core the woken reaper ran at
  // once, found the names still locked and left them. The parent has let everything go
  // once this process is no longer its child.
  for (int waited = 0; ReaperCall(SYS_getppid) == a.Parent && waited < 5000; ++waited) {
    struct timespec ms {
      0, 1000000
    };
    ReaperCall(SYS_nanosleep, reinterpret_cast<long>(&ms), 0);
  }
  SweepNames(a);
  ReaperCall(SYS_exit_group, 0);
  return 0;
}

// A process killed while it holds named objects cannot remove their names from the
// shared-memory folder. With its first name it starts a small process of its own that
// waits for it to end and then removes the names nobody holds. Called with the lock held,
// before the first name is opened (a lock on a name is shared with a process started
// while it is held). The reaper is this process's own child, never waited for: it ends
// only after this process has, and is then an orphan that the system reaps. (Forked twice
// and the middle one waited for, the start waited 10 to 30 ms for two forks and an exit,
// before any of its threads began.)
// It shares this process's memory rather than a copy of it: a forked reaper made every
// page this process had written before the fork a copy at its next write, and the fork
// itself copied the page tables, for as long as the program ran. Sharing, it runs on a
// small stack of its own with every signal blocked (no handler of ours runs on it) and
// makes only system calls; a system that refuses the sharing (a checker that emulates
// the calls) gets the forked reaper.
void StartNameReaper() {
  static bool started = false;
  if (started) return;
  started = true;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  const std::string prefix = NamePrefix();
  constexpr size_t kStack = size_t(64) << 10;
  // Never unmapped: the reaper uses it until after this process has ended.
  void* stack = mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED || prefix.size() >= sizeof(TReaperArgs::Prefix)) {
    if (stack != MAP_FAILED) munmap(stack, kStack);
    close(pipeFds[0]);
    close(pipeFds[1]);
    return;
  }
  auto* args = new (stack) TReaperArgs{pipeFds[0], static_cast<long>(getpid()), geteuid(), prefix.size(), {}};
  std::memcpy(args->Prefix, prefix.data(), prefix.size());
  pid_t child = -1;
  if (BRISQUELL_SHARED_REAPER) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    child = clone(RunReaper, static_cast<char*>(stack) + kStack, CLONE_VM | SIGCHLD, args);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  if (child < 0) {
    child = fork();
    if (child == 0) RunReaper(args);
    // The forked reaper has a copy of its own.
    munmap(stack, kStack);
  }
  close(pipeFds[0]);
  // The write end stays open as long as this process lives.
  if (child < 0) close(pipeFds[1]);
}

// Opens (Create: or creates) the named object of this kind. Existed tells whether some
// holder had it already. Null with the error set on failure. Called with the lock held.
TObjectRef OpenNamed(TObjectKind kind, const char* name, bool create, size_t size, bool& existed) {
  TKernelState& k = K();
  const std::string key = std::string(kind == okMutex ? "m:" : "f:") + name;
  auto it = k.Names.find(key);
  if (it != k.Names.end()) {
    if (TObjectRef o = it->second.lock()) {
      existed = true;
      return o;
    }
  }
  if (std::strlen(name) > 260) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const std::string shm = ShmNameOf(kind, name);
  // Before any name is open here: the reaper must hold no lock of ours.
  StartNameReaper();
  for (;;) {
    int fd = shm_open(shm.c_str(), O_RDWR | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
      SetLastError(ErrnoToError(errno));
      return nullptr;
    }
    // The shared-memory folder is everyone's: another user may have put a file at a name
    // of ours first, open to us. Taken, its bytes were the object's (a mapping read what
    // that user wrote, a mutex was held by that user) or it was emptied as one left by
    // an ended process. Our names are our own, as a session's names are.
    struct stat own {};
    if (fstat(fd, &own) != 0 || own.st_uid != geteuid()) {
      close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Nobody holds the name: whatever is there was left by a process that ended.
      if (!SameInode(fd, shm)) {
        close(fd);
        continue;
      }
      if (!create) {
        shm_unlink(shm.c_str());
        close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        SetLastError(ErrnoToError(errno));
        close(fd);
        return nullptr;
      }
      flock(fd, LOCK_SH);
      // Between the two locks another process may have taken the name for a stale one.
      if (!SameInode(fd, shm)) {
        close(fd);
        continue;
      }
      existed = false;
    } else {
      flock(fd, LOCK_SH);
      if (!SameInode(fd, shm)) {
        close(fd);
        continue;
      }
      existed = true;
    }
    TObjectRef o(new TKernelObject(kind), DisposeObject);
    o->ShmName = shm;
    o->Fd = fd;
    struct stat st {};
    o->Size = fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : size;
    k.Names[key] = o;
    return o;
  }
}

HANDLE NewHandle(TObjectRef o) {
  auto* h = new THandleRec{std::move(o)};
  K().Handles.insert(h);
  return h;
}

// The object of a handle of the given kind, or null with ERROR_INVALID_HANDLE.
TObjectRef ObjectOf(HANDLE h, TObjectKind kind) {
  TKernelState& k = K();
  std::lock_guard<std::mutex> g(k.Lock);
  auto* rec = static_cast<THandleRec*>(h);
  if (!k.Handles.count(rec) || rec->Object->Kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return rec->Object;
}

}  // namespace

void PrepareNamedObjects() {
  std::lock_guard<std::mutex> g(K().Lock);
  StartNameReaper();
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL CloseHandle(HANDLE Object) {
  TObjectRef last;
  {
    TKernelState& k = K();
    std::lock_guard<std::mutex> g(k.Lock);
    auto* rec = static_cast<THandleRec*>(Object);
    if (!k.Handles.erase(rec)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    last = std::move(rec->Object);
    delete rec;
  }
  return TRUE;
}

HANDLE CreateMutexA(const SECURITY_ATTRIBUTES*, BOOL InitialOwner, LPCSTR Name) {
  TObjectRef o;
  bool existed = false;
  {
    TKernelState& k = K();
    std::lock_guard<std::mutex> g(k.Lock);
    if (Name && *Name) {
      o = OpenNamed(okMutex, Name, true, 0, existed);
      if (!o) return nullptr;
    } else {
      o = TObjectRef(new TKernelObject(okMutex), DisposeObject);
    }
  }
  if (InitialOwner && !existed) pthread_mutex_lock(&o->Mutex);
  HANDLE h;
  {
    std::lock_guard<std::mutex> g(K().Lock);
    h = NewHandle(std::move(o));
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReleaseMutex(HANDLE Mutex) {
  TObjectRef o = ObjectOf(Mutex, okMutex);
  if (!o) return FALSE;
  if (pthread_mutex_unlock(&o->Mutex) != 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds) {
  TObjectRef o = ObjectOf(Handle, okMutex);
  if (!o) return WAIT_FAILED;
  int r;
  if (Milliseconds == INFINITE) {
    r = pthread_mutex_lock(&o->Mutex);
  } else if (Milliseconds == 0) {
    r = pthread_mutex_trylock(&o->Mutex);
  } else {
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += Milliseconds / 1000;
    until.tv_nsec += static_cast<long>(Milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    r = pthread_mutex_timedlock(&o->Mutex, &until);
  }
  switch (r) {
    case 0: return WAIT_OBJECT_0;
    case EOWNERDEAD: pthread_mutex_consistent(&o->Mutex); return WAIT_ABANDONED;
    case EBUSY:
    case ETIMEDOUT: return WAIT_TIMEOUT;
    default: SetLastError(ErrnoToError(r)); return WAIT_FAILED;
  }
}

// ---------------------------------------------------------------------------------

HANDLE CreateFileMappingA(HANDLE File, const SECURITY_ATTRIBUTES*, DWORD Protect, DWORD MaximumSizeHigh,
                          DWORD MaximumSizeLow, LPCSTR Name) {
  if (File != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  (void)Protect;
  const size_t size = (static_cast<size_t>(MaximumSizeHigh) << 32) | MaximumSizeLow;
  TKernelState& k = K();
  std::lock_guard<std::mutex> g(k.Lock);
  bool existed = false;
  TObjectRef o;
  if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Name && *Name) {
    o = OpenNamed(okMapping, Name, true, size, existed);
    if (!o) return nullptr;
  } else {
    int fd = memfd_create("brisquell-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      SetLastError(ErrnoToError(errno));
      if (fd >= 0) close(fd);
      return nullptr;
    }
    o = TObjectRef(new TKernelObject(okMapping), DisposeObject);
    o->Fd = fd;
    o->Size = size;
  }
  HANDLE h = NewHandle(std::move(o));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR Name) {
  if (!Name || !*Name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  TKernelState& k = K();
  std::lock_guard<std::mutex> g(k.Lock);
  bool existed = false;
  TObjectRef o = OpenNamed(okMapping, Name, false, 0, existed);
  if (!o) return nullptr;
  return NewHandle(std::move(o));
}

LPVOID MapViewOfFile(HANDLE Mapping, DWORD DesiredAccess, DWORD OffsetHigh, DWORD OffsetLow, size_t Bytes) {
  TObjectRef o = ObjectOf(Mapping, okMapping);
  if (!o) return nullptr;
  const off_t offset = static_cast<off_t>((static_cast<uint64_t>(OffsetHigh) << 32) | OffsetLow);
  if (Bytes == 0) {
    if (static_cast<size_t>(offset) >= o->Size) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    Bytes = o->Size - static_cast<size_t>(offset);
  }
  int prot = PROT_READ;
  int flags = MAP_SHARED;
  if (DesiredAccess == FILE_MAP_COPY) {
    prot |= PROT_WRITE;
    flags = MAP_PRIVATE;
  } else if (DesiredAccess & FILE_MAP_WRITE) {
    prot |= PROT_WRITE;
  }
  void* p = mmap(nullptr, Bytes, prot, flags, o->Fd, offset);
  if (p == MAP_FAILED) {
    SetLastError(ErrnoToError(errno));
    return nullptr;
  }
  std::lock_guard<std::mutex> g(K().Lock);
  K().Views[p] = TView{Bytes, std::move(o)};
  return p;
}

BOOL UnmapViewOfFile(LPCVOID View) {
  TObjectRef last;
  {
    TKernelState& k = K();
    std::lock_guard<std::mutex> g(k.Lock);
    auto it = k.Views.find(View);
    if (it == k.Views.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    munmap(const_cast<void*>(View), it->second.Size);
    last = std::move(it->second.Object);
    k.Views.erase(it);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------

void InitializeCriticalSection(CRITICAL_SECTION* Section) { Section->Impl = new std::recursive_mutex; }

void DeleteCriticalSection(CRITICAL_SECTION* Section) {
  delete static_cast<std::recursive_mutex*>(Section->Impl);
  Section->Impl = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* Section) { static_cast<std::recursive_mutex*>(Section->Impl)->lock(); }

void LeaveCriticalSection(CRITICAL_SECTION* Section) { static_cast<std::recursive_mutex*>(Section->Impl)->unlock(); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* Section) {
  return static_cast<std::recursive_mutex*>(Section->Impl)->try_lock() ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------

AnsiString SysErrorMessage(DWORD Code) {
  switch (Code) {
    case 0: return "The operation completed successfully.";
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 4: return "The system cannot open the file.";
    case 5: return "Access is denied.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough storage is available to process this command.";
    case 87: return "The parameter is incorrect.";
    case 112: return "There is not enough space on the disk.";
    case 122: return "The data area passed to a system call is too small.";
    case 126: return "The specified module could not be found.";
    case 127: return "The specified procedure could not be found.";
    case 183: return "Cannot create a file when that file already exists.";
    case 206: return "The filename or extension is too long.";
    case 288: return "Attempt to release mutex not owned by caller.";
    case 1004: return "Invalid flags.";
    case 1400: return "Invalid window handle.";
    case 1813: return "The specified resource type cannot be found in the image file.";
    default: return AnsiString();
  }
}

void RaiseLastOSError() {
  const DWORD code = GetLastError();
  if (code == 0) throw EOSError("A call to an OS function failed");
  throw EOSError(Format("System Error.  Code: %d.\r\n%s", {static_cast<int>(code), SysErrorMessage(code)}), code);
}

// ---------------------------------------------------------------------------------

namespace {

std::string AccountName() {
  if (const char* u = std::getenv("USER"); u && *u) return u;
  passwd pw{}, *res = nullptr;
  char buf[1024];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name) return res->pw_name;
  return std::string();
}

std::string HomeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  passwd pw{}, *res = nullptr;
  char buf[1024];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir) return res->pw_dir;
  return "/";
}

// Copies Text with its terminator when it fits; the length, or the size needed.
UINT CopyOut(const AnsiString& Text, LPSTR Buffer, UINT Size) {
  if (!Buffer || Size < Text.size() + 1) return static_cast<UINT>(Text.size() + 1);
  std::memcpy(Buffer, Text.c_str(), Text.size() + 1);
  return static_cast<UINT>(Text.size());
}

}  // namespace

BOOL GetUserNameA(LPSTR Buffer, DWORD* Size) {
  if (!Size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const AnsiString name = Utf8ToAnsi(AccountName());
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const DWORD need = static_cast<DWORD>(name.size() + 1);
  if (!Buffer || *Size < need) {
    *Size = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(Buffer, name.c_str(), need);
  *Size = need;
  return TRUE;
}

UINT GetSystemDirectoryA(LPSTR Buffer, UINT Size) {
  std::string dir = "/usr/lib";
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&std::strlen), &info) && info.dli_fname) {
    std::string f = info.dli_fname;
    size_t p = f.rfind('/');
    if (p != std::string::npos && p > 0) dir = f.substr(0, p);
  }
  return CopyOut(FromHostPath(dir), Buffer, Size);
}

UINT GetWindowsDirectoryA(LPSTR Buffer, UINT Size) {
  std::string dir;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') dir = x;
  else dir = HomeDir() + "/.config";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return CopyOut(FromHostPath(dir), Buffer, Size);
}

BOOL QueryPerformanceFrequency(int64_t* Frequency) {
  *Frequency = 1000000000;
  return TRUE;
}

BOOL QueryPerformanceCounter(int64_t* Count) {
  *Count =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* Info) {
  std::memset(Info, 0, sizeof *Info);
#if defined(__x86_64__)
  Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  Info->dwProcessorType = 8664;
#elif defined(__i386__)
  Info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  Info->dwProcessorType = 586;
#else
  Info->wProcessorArchitecture = 0xFFFF;  // unknown
#endif
  const long page = sysconf(_SC_PAGESIZE);
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  Info->dwPageSize = static_cast<DWORD>(page > 0 ? page : 4096);
  // Views of a mapping may start at any page.
  Info->dwAllocationGranularity = Info->dwPageSize;
  Info->dwNumberOfProcessors = static_cast<DWORD>(cpus > 0 ? cpus : 1);
  Info->dwActiveProcessorMask =
      Info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << Info->dwNumberOfProcessors) - 1;
  Info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
  Info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFFFFFEFFFFull));
}

void GetNativeSystemInfo(SYSTEM_INFO* Info) { GetSystemInfo(Info); }

// ---------------------------------------------------------------------------------

namespace {

// The ANSI code page of a locale, 0 for one this system does not know.
UINT AnsiCodePageOf(LCID Locale) {
  switch (Locale) {
    case 0:
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
    case 0x0804:  // Chinese (PRC)
      return 936;
    case 0x0409:  // English (United States)
      return 1252;
    default: return 0;
  }
}

}  // namespace

namespace {

// Copies a value with its terminator as the locale functions do.
int CopyLocaleText(const AnsiString& value, LPSTR Data, int Size) {
  const int need = static_cast<int>(value.size() + 1);
  if (Size == 0) return need;
  if (!Data || Size < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(Data, value.c_str(), static_cast<size_t>(need));
  return need;
}

// Counts the run of C starting at I (at most Max).
size_t RunOf(const AnsiString& f, size_t i, size_t max = 8) {
  size_t n = 1;
  while (i + n < f.size() && f[i + n] == f[i] && n < max) ++n;
  return n;
}

AnsiString TwoDigits(int v, bool pad) { return (pad && v < 10 ? "0" : "") + IntToStr(v); }

// A date or time picture of the locale functions filled from st.
AnsiString FormatPicture(const AnsiString& f, const SYSTEMTIME& st, bool date) {
  AnsiString out;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (IsDBCSLeadByte(static_cast<unsigned char>(c)) && i + 1 < f.size()) {
      out.append(f, i, 2);
      i += 2;
      continue;
    }
    if (c == '\'') {
      size_t j = i + 1;
      for (; j < f.size(); ++j) {
        if (f[j] == '\'') {
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            out += '\'';
            ++j;
            continue;
          }
          break;
        }
        out += f[j];
      }
      if (j == i + 1 && j < f.size()) out += '\'';  // '' outside a quote
      i = j + 1;
      continue;
    }
    const size_t n = RunOf(f, i);
    const int dow = (st.wDayOfWeek + 6) % 7;  // the names count from Monday
    if (date && c == 'd') {
      if (n <= 2) out += TwoDigits(st.wDay, n == 2);
      else out += GetRegionalSetting((n == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + static_cast<DWORD>(dow));
    } else if (date && c == 'M') {
      if (n <= 2) out += TwoDigits(st.wMonth, n == 2);
      else out += GetRegionalSetting((n == 3 ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + st.wMonth - 1u);
    } else if (date && c == 'y') {
      out += n <= 2 ? TwoDigits(st.wYear % 100, n == 2) : IntToStr(st.wYear);
    } else if (date && c == 'g') {
      // no eras in this calendar
    } else if (!date && (c == 'h' || c == 'H')) {
      int hour = st.wHour;
      if (c == 'h') hour = hour % 12 == 0 ? 12 : hour % 12;
      out += TwoDigits(hour, n >= 2);
    } else if (!date && c == 'm') {
      out += TwoDigits(st.wMinute, n >= 2);
    } else if (!date && c == 's') {
      out += TwoDigits(st.wSecond, n >= 2);
    } else if (!date && c == 't') {
      const AnsiString mark = GetRegionalSetting(st.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359);
      out += n == 1 ? Copy(mark, 1, mark.size() && IsDBCSLeadByte(static_cast<unsigned char>(mark[0])) ? 2 : 1) : mark;
    } else {
      out.append(n, c);
    }
    i += n;
  }
  return out;
}

// The given time, or the current one.
SYSTEMTIME GivenOrNow(const SYSTEMTIME* Time) {
  SYSTEMTIME st;
  if (Time) st = *Time;
  else DateTimeToSystemTime(Now(), st);
  return st;
}

}  // namespace

int GetLocaleInfoA(LCID Locale, DWORD Type, LPSTR Data, int Size) {
  const UINT cp = AnsiCodePageOf(Locale);
  if (!cp) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AnsiString value;
  switch (Type) {
    case LOCALE_IDEFAULTANSICODEPAGE: value = std::to_string(cp); break;
    case LOCALE_IDEFAULTCODEPAGE: value = cp == 936 ? "936" : "437"; break;
    default:
      if (cp != 936 || !FindRegionalSetting(Type, value)) {
        SetLastError(1004);  // ERROR_INVALID_FLAGS
        return 0;
      }
  }
  return CopyLocaleText(value, Data, Size);
}

BOOL SetLocaleInfoA(LCID Locale, DWORD Type, LPCSTR Data) {
  AnsiString old;
  if (AnsiCodePageOf(Locale) != 936 || !Data || !FindRegionalSetting(Type, old)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetRegionalSetting(Type, Data);
  return TRUE;
}

LCID GetThreadLocale() { return 0x0804; }

int GetDateFormatA(LCID Locale, DWORD Flags, const SYSTEMTIME* Date, LPCSTR Format, LPSTR DateStr, int Size) {
  SYSTEMTIME st = GivenOrNow(Date);
  TDateTime probe;
  if (AnsiCodePageOf(Locale) != 936 || st.wYear < 1601 || !TryEncodeDate(st.wYear, st.wMonth, st.wDay, probe)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  st.wDayOfWeek = static_cast<Word>(DayOfWeek(probe) - 1);
  const AnsiString picture =
      Format ? AnsiString(Format) : GetRegionalSetting(Flags & DATE_LONGDATE ? LOCALE_SLONGDATE : LOCALE_SSHORTDATE);
  return CopyLocaleText(FormatPicture(picture, st, true), DateStr, Size);
}

int GetTimeFormatA(LCID Locale, DWORD Flags, const SYSTEMTIME* Time, LPCSTR Format, LPSTR TimeStr, int Size) {
  SYSTEMTIME st = GivenOrNow(Time);
  if (AnsiCodePageOf(Locale) != 936 || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AnsiString picture = Format ? AnsiString(Format) : GetRegionalSetting(LOCALE_STIMEFORMAT);
  if (Flags & TIME_NOSECONDS) {
    // The seconds and the separator before them go.
    const size_t s = picture.find('s');
    if (s != AnsiString::npos) {
      size_t from = s;
      while (from > 0 && picture[from - 1] != 'm' && picture[from - 1] != 'h' && picture[from - 1] != 'H') --from;
      size_t to = s;
      while (to < picture.size() && picture[to] == 's') ++to;
      picture.erase(from, to - from);
    }
  }
  return CopyLocaleText(FormatPicture(picture, st, false), TimeStr, Size);
}

UINT GetACP() { return 936; }

BOOL GetCPInfo(UINT CodePage, CPINFO* Info) {
  if ((CodePage != CP_ACP && CodePage != 936) || !Info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(Info, 0, sizeof *Info);
  Info->MaxCharSize = 2;
  Info->DefaultChar[0] = '?';
  Info->LeadByte[0] = 0x81;
  Info->LeadByte[1] = 0xFE;
  return TRUE;
}

BOOL GetStringTypeExA(LCID, DWORD InfoType, LPCSTR Source, int Count, WORD* CharType) {
  if (InfoType != CT_CTYPE1 || !Source || !CharType) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Count < 0) Count = static_cast<int>(std::strlen(Source)) + 1;
  for (int i = 0; i < Count; ++i) {
    const unsigned char c = static_cast<unsigned char>(Source[i]);
    WORD t = 0;
    if (c < 0x80) {
      t = C1_DEFINED;
      if (std::isupper(c)) t |= C1_UPPER | C1_ALPHA;
      if (std::islower(c)) t |= C1_LOWER | C1_ALPHA;
      if (std::isdigit(c)) t |= C1_DIGIT;
      if (std::isspace(c)) t |= C1_SPACE;
      if (std::ispunct(c)) t |= C1_PUNCT;
      if (std::iscntrl(c)) t |= C1_CNTRL;
      if (c == ' ' || c == '\t') t |= C1_BLANK;
      if (std::isxdigit(c)) t |= C1_XDIGIT;
    }
    CharType[i] = t;
  }
  return TRUE;
}

namespace {

int CompareResult(int c) { return c < 0 ? CSTR_LESS_THAN : c > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL; }

template <class S>
S Counted(const typename S::value_type* p, int n) {
  if (n < 0) return S(p);
  return S(p, static_cast<size_t>(n));
}

}  // namespace

int CompareStringA(LCID, DWORD Flags, LPCSTR String1, int Count1, LPCSTR String2, int Count2) {
  if (!String1 || !String2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const AnsiString a = Counted<AnsiString>(String1, Count1), b = Counted<AnsiString>(String2, Count2);
  return CompareResult(Flags & NORM_IGNORECASE ? AnsiCompareText(a, b) : AnsiCompareStr(a, b));
}

int CompareStringW(LCID, DWORD Flags, const WideChar* String1, int Count1, const WideChar* String2, int Count2) {
  if (!String1 || !String2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WideString a = Counted<WideString>(String1, Count1), b = Counted<WideString>(String2, Count2);
  return CompareResult(Flags & NORM_IGNORECASE ? WideCompareText(a, b) : WideCompareStr(a, b));
}

int WideCharToMultiByte(UINT CodePage, DWORD, const WideChar* Source, int Count, LPSTR Dest, int DestSize, LPCSTR,
                        BOOL* UsedDefaultChar) {
  if ((CodePage != CP_ACP && CodePage != 936) || !Source || DestSize < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WideString src = Count < 0 ? WideString(Source) : WideString(Source, static_cast<size_t>(Count));
  AnsiString out = WideToAnsi(src);
  if (UsedDefaultChar) {
    *UsedDefaultChar = FALSE;
    for (WideChar c : src)
      if (c != u'?' && WideToAnsi(WideString(1, c)) == "?") *UsedDefaultChar = TRUE;
  }
  if (Count < 0) out.push_back('\0');
  const int need = static_cast<int>(out.size());
  if (DestSize == 0) return need;
  if (!Dest || DestSize < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(Dest, out.data(), out.size());
  return need;
}
