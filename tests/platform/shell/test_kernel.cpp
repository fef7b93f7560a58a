// Named mutexes and file mappings as the system's kernel objects behave: one object per
// name within the process, names that live as long as some process holds them; and the
// libraries loaded by name.
#include "platform/core/sysutils.h"
#include "platform/shell/kernel.h"
#include "platform/shell/modules.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/winuser.h"
#include "tests/support/build_kind.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string UniqueName(const char* what) {
  return std::string("BrisquellTest_") + what + "_" + std::to_string(getpid());
}

// The file of our name NAME of this KIND ("mutex", "map") in the shared-memory folder.
std::string NamedFile(const char* Kind, const std::string& Name) {
  return "/dev/shm/brisquell." + std::to_string(geteuid()) + "." + Kind + "." + Name;
}

// Runs this test program again with only the probe below, which opens the named object
// and exits with 10 when it existed, 11 when it did not and 12 when it failed.
int ProbeInChild(const std::string& kind, const std::string& name, bool keep = false, bool killed = false,
                 bool prepared = false, bool oneCore = false) {
  const std::string filter = "--gtest_filter=KernelProbe.*";
  const std::string env1 = "BRISQUELL_PROBE_KIND=" + kind, env2 = "BRISQUELL_PROBE_NAME=" + name,
                    env3 = std::string("BRISQUELL_PROBE_KEEP=") + (killed ? "kill"
                                                                   : keep ? "1"
                                                                          : "0");
  std::string env4 = "BRISQUELL_PROBE_PREPARE=1";
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, const_cast<char*>(filter.c_str()), nullptr};
  char* envp[] = {const_cast<char*>(env1.c_str()), const_cast<char*>(env2.c_str()), const_cast<char*>(env3.c_str()),
                  prepared ? env4.data() : nullptr, nullptr};
  // The child (and its reaper) take the cores of the thread that starts them.
  cpu_set_t before, one;
  sched_getaffinity(0, sizeof before, &before);
  CPU_ZERO(&one);
  CPU_SET(std::max(sched_getcpu(), 0), &one);
  if (oneCore) sched_setaffinity(0, sizeof one, &one);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe, nullptr, nullptr, argv, envp);
  if (oneCore) sched_setaffinity(0, sizeof before, &before);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KernelProbe, OpensTheNamedObjectOfTheParent) {
  const char* kind = std::getenv("BRISQUELL_PROBE_KIND");
  const char* name = std::getenv("BRISQUELL_PROBE_NAME");
  if (!kind || !name) GTEST_SKIP() << "run by the kernel tests in a child process";
  // A program may start the reaper itself, before its threads.
  if (std::getenv("BRISQUELL_PROBE_PREPARE")) {
    PrepareNamedObjects();
    std::thread([] {}).join();
  }
  HANDLE h = std::string(kind) == "mutex"
                 ? CreateMutexA(nullptr, FALSE, name)
                 : CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name);
  const int code = !h ? 12 : GetLastError() == ERROR_ALREADY_EXISTS ? 10 : 11;
  // Ending without closing leaves the name behind, as a process that crashed would.
  const std::string keep = std::getenv("BRISQUELL_PROBE_KEEP");
  if (keep == "kill") raise(SIGKILL);
  if (h && keep != "1") CloseHandle(h);
  std::_Exit(code);
}

// Started by the test below in a child of its own: memory written before the reaper
// starts, written again after it. Exits with the page faults of the second writing.
TEST(KernelProbe, WritesAfterTheReaperStarts) {
  if (!std::getenv("BRISQUELL_PROBE_WRITES")) GTEST_SKIP() << "run by the kernel tests in a child process";
  constexpr size_t kPages = 256;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* block = mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) std::_Exit(255);
  // One fault a page, as a copy on write would take it.
  madvise(block, kPages * page, MADV_NOHUGEPAGE);
  auto* bytes = static_cast<volatile char*>(block);
  for (size_t i = 0; i < kPages; ++i) bytes[i * page] = 1;
  PrepareNamedObjects();
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  for (size_t i = 0; i < kPages; ++i) bytes[i * page] = 2;
  getrusage(RUSAGE_THREAD, &after);
  std::_Exit(static_cast<int>(std::min<long>(after.ru_minflt - before.ru_minflt, 250)));
}

TEST(Kernel, AMutexNameIsSeenByAnotherProcessOnlyWhileItIsHeld) {
  const std::string name = UniqueName("mutex");
  EXPECT_EQ(ProbeInChild("mutex", name), 11);
  HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_TRUE(h);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(ProbeInChild("mutex", name), 10);
  // Within the process the name is the same object.
  HANDLE again = CreateMutexA(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(again);
  CloseHandle(h);
  EXPECT_EQ(ProbeInChild("mutex", name), 11);
  // A process that ends without closing leaves no name behind.
  EXPECT_EQ(ProbeInChild("mutex", name, true), 11);
  h = CreateMutexA(nullptr, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(h);
}

// A process killed while it held named objects left their files in the shared-memory
// folder for good (the names were per process, so nobody ever took them again). On one
// core a reaper started early ran as the pipe closed, before the dying process had let
// its names' locks go, and left them.
TEST(Kernel, AKilledProcessLeavesNothingInSharedMemory) {
  for (const bool oneCore : {false, true}) {
    SCOPED_TRACE(oneCore ? "one core" : "every core");
    const std::string name = UniqueName("killed");
    const std::string files[] = {NamedFile("mutex", name), NamedFile("map", name)};
    EXPECT_EQ(ProbeInChild("mutex", name, true, true, false, oneCore), -1) << "the probe is killed";
    EXPECT_EQ(ProbeInChild("map", name, true, true, false, oneCore), -1);
    // A reaper the program started early, before its threads and names, serves as well.
    const std::string early = UniqueName("killedearly");
    const std::string earlyFile = NamedFile("mutex", early);
    EXPECT_EQ(ProbeInChild("mutex", early, true, true, true, oneCore), -1);
    // Its reaper removes them once it has gone.
    auto left = [&] {
      return access(files[0].c_str(), F_OK) == 0 || access(files[1].c_str(), F_OK) == 0 ||
             access(earlyFile.c_str(), F_OK) == 0;
    };
    testsupport::PollUntil([&] { return !left(); }, 10000);
    EXPECT_FALSE(left());
    // A name still held by a live process stays.
    HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_TRUE(h);
    EXPECT_EQ(ProbeInChild("mutex", name, true, true, false, oneCore), -1);
    EXPECT_EQ(ProbeInChild("mutex", name), 10);
    CloseHandle(h);
  }
}

// A file of Owner's with Bytes in it at File, made under a name that is none of ours and
// linked into place with its owner, mode and lock (Held: shared, as a live holder's)
// already set, so that no reaper of a test process beside this one ever sees it at our
// name half made. Answers its descriptor; -1 where it could not be made.
int PlantFile(const std::string& File, uid_t Owner, mode_t Mode, bool Held, const std::string& Bytes) {
  char temp[] = "/dev/shm/planted.XXXXXX";
  const int fd = mkstemp(temp);
  if (fd < 0) return -1;
  const bool made = write(fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size()) &&
                    fchown(fd, Owner, Owner) == 0 && fchmod(fd, Mode) == 0 && (!Held || flock(fd, LOCK_SH) == 0) &&
                    link(temp, File.c_str()) == 0;
  unlink(temp);
  if (made) return fd;
  close(fd);
  return -1;
}

constexpr uid_t kOtherUser = 65534;

// Another user of the machine put a file at one of our names in the shared-memory folder
// first: it was taken as the object (a mapping read that user's bytes, a mutex that user
// held), or emptied as one an ended process left. It is refused, and left as it was.
TEST(Kernel, AnotherUsersFileAtOurNameIsNeverTakenNorEmptied) {
  if (geteuid() != 0) GTEST_SKIP() << "makes a file of another user (runs as root)";
  const std::string planted = "another user's!";
  struct TCase {
    const char* What;
    mode_t Mode;
    bool Held;  // that user holds it open, as a live holder of the name does
  };
  const TCase cases[] = {
      {"open to us, held by that user", 0666, true},
      {"open to us, held by nobody", 0666, false},
      {"that user's alone", 0600, false},
  };
  for (const char* kind : {"mutex", "map"})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(kind) + ", " + c.What);
      const std::string name = UniqueName("planted");
      const std::string file = NamedFile(kind, name);
      const int fd = PlantFile(file, kOtherUser, c.Mode, c.Held, planted);
      ASSERT_GE(fd, 0);
      HANDLE h = std::string(kind) == "mutex"
                     ? CreateMutexA(nullptr, FALSE, name.c_str())
                     : CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
      const DWORD error = GetLastError();
      EXPECT_FALSE(h);
      EXPECT_EQ(error, ERROR_ACCESS_DENIED);
      if (h) CloseHandle(h);
      struct stat st {};
      EXPECT_EQ(fstat(fd, &st), 0);
      EXPECT_EQ(st.st_uid, kOtherUser);
      std::string now(planted.size(), '\0');
      EXPECT_EQ(pread(fd, now.data(), now.size(), 0), static_cast<ssize_t>(now.size()));
      EXPECT_EQ(now, planted) << "emptied";
      close(fd);
      unlink(file.c_str());
    }
}

// The reaper of an ended process removed every file of our names that nobody held locked,
// another user's too: as root it removed that user's file, and under a full test run it
// took the file another test had planted.
TEST(Kernel, TheReaperLeavesAnotherUsersFileAtOurName) {
  if (geteuid() != 0) GTEST_SKIP() << "makes a file of another user (runs as root)";
  const std::string planted = "another user's!";
  struct TPlanted {
    std::string File;
    int Fd;
  };
  std::vector<TPlanted> others;
  for (const char* kind : {"mutex", "map"})
    for (const mode_t mode : {mode_t(0666), mode_t(0600)}) {
      const std::string file = NamedFile(kind, UniqueName("others") + "_" + std::to_string(mode));
      others.push_back({file, PlantFile(file, kOtherUser, mode, false, planted)});
      ASSERT_GE(others.back().Fd, 0) << file;
    }
  // Ours, as a process that ended left it: the sign that a reaper has swept since.
  const std::string ours = NamedFile("map", UniqueName("oursleft"));
  const int oursFd = PlantFile(ours, geteuid(), 0600, false, planted);
  ASSERT_GE(oursFd, 0);
  close(oursFd);
  EXPECT_EQ(ProbeInChild("mutex", UniqueName("sweeper"), true, true), -1) << "the probe is killed";
  EXPECT_TRUE(testsupport::PollUntil([&] { return access(ours.c_str(), F_OK) != 0; }, 10000)) << "no reaper swept";
  for (const TPlanted& p : others) {
    SCOPED_TRACE(p.File);
    struct stat st {};
    EXPECT_EQ(stat(p.File.c_str(), &st), 0) << "removed";
    EXPECT_EQ(st.st_uid, kOtherUser);
    std::string now(planted.size(), '\0');
    EXPECT_EQ(pread(p.Fd, now.data(), now.size(), 0), static_cast<ssize_t>(now.size()));
    EXPECT_EQ(now, planted);
    close(p.Fd);
    unlink(p.File.c_str());
  }
}

// The reaper was a fork: every page the program had written before it started was copied
// at the program's next write to it, a fault each, for as long as the program ran.
TEST(Kernel, TheReaperLeavesTheProgramsPagesUncopied) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the reaper is forked on this processor";
#endif
  const std::string filter = "--gtest_filter=KernelProbe.WritesAfterTheReaperStarts";
  std::string env = "BRISQUELL_PROBE_WRITES=1";
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, const_cast<char*>(filter.c_str()), nullptr};
  char* envp[] = {env.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe, nullptr, nullptr, argv, envp), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // A few for the code and stack the second writing itself first touches.
  EXPECT_LT(WEXITSTATUS(status), 16) << "faults writing 256 pages written before";
}

TEST(Kernel, MutexWaitsBetweenThreads) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "the owner takes it again";
  DWORD other = 0, release = 0;
  std::thread([&] {
    other = WaitForSingleObject(m, 20);
    release = ReleaseMutex(m);
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_EQ(release, static_cast<DWORD>(FALSE));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m)) << "released as often as taken";
  // A thread that ends owning the mutex abandons it to the next waiter.
  std::thread([&] { WaitForSingleObject(m, INFINITE); }).join();
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED);
}

TEST(Kernel, NamedMappingsShareTheirMemory) {
  const std::string name = UniqueName("map");
  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, name.c_str());
  ASSERT_TRUE(a);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
  ASSERT_TRUE(b);
  auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 8));
  auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(va && vb);
  EXPECT_EQ(std::memcmp(va, "\0\0\0\0\0\0\0\0", 8), 0) << "a new mapping is zero-filled";
  std::memcpy(va, "shared", 7);
  EXPECT_STREQ(vb, "shared");
  EXPECT_EQ(ProbeInChild("map", name), 10);
  CloseHandle(a);
  CloseHandle(b);
  // The views keep the object, and its name, alive.
  EXPECT_EQ(ProbeInChild("map", name), 10);
  EXPECT_TRUE(UnmapViewOfFile(va));
  EXPECT_TRUE(UnmapViewOfFile(vb));
  EXPECT_FALSE(UnmapViewOfFile(vb));
  EXPECT_EQ(ProbeInChild("map", name), 11);
  EXPECT_FALSE(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, name.c_str()))
      << "a mapping without a size";
}

TEST(Kernel, ErrorTextsAndTheLocale) {
  EXPECT_FALSE(CreateMutexA(nullptr, FALSE, std::string(300, 'x').c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(SysErrorMessage(ERROR_FILENAME_EXCED_RANGE), "The filename or extension is too long.");
  try {
    RaiseLastOSError();
    FAIL();
  } catch (EOSError& e) {
    EXPECT_EQ(e.Message(), "System Error.  Code: 206.\r\nThe filename or extension is too long.");
  }
  char cp[6] = {};
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, cp, sizeof cp), 4);
  EXPECT_STREQ(cp, "936");
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.DefaultChar[0], '?');
  EXPECT_EQ(info.MaxCharSize, 2u);
  // A double-byte character needs two bytes.
  const WideString text = u"张三";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text.data(), 2, nullptr, 0, nullptr, nullptr), 4);
  char small[3];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text.data(), 2, small, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Modules, LibrariesAndEntryPointsByName) {
  HMODULE ux = LoadLibraryA("uxtheme");
  ASSERT_TRUE(ux) << "names compare without case and get \".dll\"";
  EXPECT_EQ(GetModuleHandleA("UxTheme.dll"), ux);
  EXPECT_TRUE(GetProcAddress(ux, "OpenThemeData"));
  EXPECT_FALSE(GetProcAddress(ux, "EnableTheming"));
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(ux));
  EXPECT_FALSE(GetModuleHandleA("UxTheme.dll")) << "loaded no longer";
  EXPECT_TRUE(GetModuleHandleA("KERNEL32.DLL")) << "the kernel library is always loaded";
  EXPECT_EQ(GetModuleHandleA(nullptr), HInstance);
  EXPECT_FALSE(LoadLibraryA("nowhere.dll"));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  UnregisterModule("UxTheme.dll");
  EXPECT_FALSE(LoadLibraryA("UxTheme.dll"));
  ResetModules();
  HMODULE again = LoadLibraryA("UxTheme.dll");
  EXPECT_TRUE(again);
  FreeLibrary(again);

  char name[261];
  const DWORD n = GetModuleFileNameA(GetModuleHandleA("user32.dll"), name, sizeof name);
  EXPECT_EQ(ExtractFileName(AnsiString(name, n)), "user32.dll");
}

// The theme library's 46 entry points and the user library's screen and scroll-bar
// routines, looked up by name as code that binds them at start-up does.
TEST(Modules, TheThemeAndUserEntryPointsCodeBindsByName) {
  HMODULE ux = LoadLibraryA("UxTheme.dll");
  ASSERT_TRUE(ux);
  const char* const theme[] = {"CloseThemeData",
                               "DrawThemeBackground",
                               "DrawThemeEdge",
                               "DrawThemeIcon",
                               "DrawThemeParentBackground",
                               "DrawThemeText",
                               "EnableThemeDialogTexture",
                               "GetCurrentThemeName",
                               "GetThemeAppProperties",
                               "GetThemeBackgroundContentRect",
                               "GetThemeBackgroundRegion",
                               "GetThemeBackgroundExtent",
                               "GetThemeBool",
                               "GetThemeColor",
                               "GetThemeDocumentationProperty",
                               "GetThemeEnumValue",
                               "GetThemeFilename",
                               "GetThemeFont",
                               "GetThemeInt",
                               "GetThemeIntList",
                               "GetThemeMargins",
                               "GetThemeMetric",
                               "GetThemePartSize",
                               "GetThemePosition",
                               "GetThemePropertyOrigin",
                               "GetThemeRect",
                               "GetThemeString",
                               "GetThemeSysBool",
                               "GetThemeSysColor",
                               "GetThemeSysColorBrush",
                               "GetThemeSysFont",
                               "GetThemeSysInt",
                               "GetThemeSysSize",
                               "GetThemeSysString",
                               "GetThemeTextExtent",
                               "GetThemeTextMetrics",
                               "GetWindowTheme",
                               "HitTestThemeBackground",
                               "IsAppThemed",
                               "IsThemeActive",
                               "IsThemePartDefined",
                               "IsThemeBackgroundPartiallyTransparent",
                               "IsThemeDialogTextureEnabled",
                               "OpenThemeData",
                               "SetThemeAppProperties",
                               "SetWindowTheme"};
  EXPECT_EQ(std::size(theme), 46u);
  std::set<FARPROC> procs;
  for (const char* name : theme) {
    FARPROC p = GetProcAddress(ux, name);
    EXPECT_TRUE(p) << name;
    procs.insert(p);
  }
  EXPECT_EQ(procs.size(), 46u) << "each name its own entry point";
  // Those the controls call, each the theme library's function of that name.
  EXPECT_EQ(GetProcAddress(ux, "OpenThemeData"), ProcOf(&OpenThemeData));
  EXPECT_EQ(GetProcAddress(ux, "DrawThemeBackground"), ProcOf(&DrawThemeBackground));
  EXPECT_EQ(GetProcAddress(ux, "GetThemePartSize"), ProcOf(&GetThemePartSize));
  EXPECT_EQ(GetProcAddress(ux, "GetThemeBackgroundContentRect"), ProcOf(&GetThemeBackgroundContentRect));
  EXPECT_EQ(GetProcAddress(ux, "GetThemeColor"), ProcOf(&GetThemeColor));
  EXPECT_EQ(GetProcAddress(ux, "IsThemeActive"), ProcOf(&IsThemeActive));
  FreeLibrary(ux);

  HMODULE user = LoadLibraryA("USER32");
  ASSERT_TRUE(user);
  EXPECT_EQ(GetProcAddress(user, "GetScrollBarInfo"), ProcOf(&GetScrollBarInfo));
  EXPECT_EQ(GetProcAddress(user, "MonitorFromPoint"), ProcOf(&MonitorFromPoint));
  EXPECT_EQ(GetProcAddress(user, "GetMonitorInfoA"), ProcOf(&GetMonitorInfoA));
  // Called through the looked-up pointers, as the monitor functions' callers do.
  auto monitorFromPoint = reinterpret_cast<decltype(&MonitorFromPoint)>(GetProcAddress(user, "MonitorFromPoint"));
  auto getMonitorInfo = reinterpret_cast<decltype(&GetMonitorInfoA)>(GetProcAddress(user, "GetMonitorInfoA"));
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(getMonitorInfo(monitorFromPoint(POINT(10, 10), MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_GT(info.rcWork.Width(), 0);
  FreeLibrary(user);
}

}  // namespace

namespace {

TEST(Kernel, RegionalSettingsAndDateTexts) {
  char buffer[100];
  ASSERT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "yyyy-M-d");
  EXPECT_EQ(GetLocaleInfoA(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, nullptr, 0), 2);
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SSHORTDATE, buffer, sizeof buffer), 0);

  SYSTEMTIME st{};
  st.wYear = 2024;
  st.wMonth = 3;
  st.wDay = 5;
  st.wHour = 14;
  st.wMinute = 7;
  st.wSecond = 9;
  static const struct {
    const char* Picture;
    const char* Text;
  } dates[] = {{nullptr, "2024-3-5"},
               {"yyyy/MM/dd", "2024/03/05"},
               {"yy'年'M'月'", "24年3月"},
               {"dddd, MMMM d", "星期二, 三月 5"},
               {"'it''s' d", "it's 5"}};
  for (const auto& d : dates) {
    ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, d.Picture, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, d.Text);
  }
  ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "2024年3月5日");
  static const struct {
    const char* Picture;
    DWORD Flags;
    const char* Text;
  } times[] = {{nullptr, 0, "14:07:09"},
               {nullptr, TIME_NOSECONDS, "14:07"},
               {"tt h:mm", 0, "下午 2:07"},
               {"HH:mm:ss t", 0, "14:07:09 下"}};
  for (const auto& t : times) {
    ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, t.Flags, &st, t.Picture, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, t.Text);
  }
  char small[4];
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  st.wYear = 1600;
  EXPECT_EQ(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, sizeof buffer), 0);

  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, "yy.M.d"));
  st.wYear = 2024;
  ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "24.3.5");
  EXPECT_FALSE(SetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, "x"));
  ResetRegionalSettings();
}

}  // namespace
