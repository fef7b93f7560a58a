// The utility units: synchronisation wrappers, the unit-version registry and its shared
// memory, release detection, wide-text comparison, character tables and the type list.
#include "auxlibs/ucl/uclcharsets.h"
#include "auxlibs/ucl/uclfileutils.h"
#include "auxlibs/ucl/uclrtti.h"
#include "auxlibs/ucl/uclstrings.h"
#include "auxlibs/ucl/uclsynch.h"
#include "auxlibs/ucl/uclsysinfo.h"
#include "auxlibs/ucl/uclsysutils.h"
#include "auxlibs/ucl/uclunicode.h"
#include "auxlibs/ucl/uclunitversioning.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

// The process id keeps test runs side by side from meeting on one name. Within a process the same
// word gives the same name, which the tests use to open one object twice.
AnsiString Unique(const char* what) { return AnsiString("UclTest_") + what + "_" + IntToStr(getpid()); }

// Two wrappers on one name stand for two users of one mutex. Ownership belongs to the thread, not
// the wrapper, so the contending calls are made from other threads.
TEST(UclSynch, NamedMutexOwnershipAndWaits) {
  TUclMutex first(nullptr, false, Unique("mutex"));
  EXPECT_FALSE(first.Existed());
  TUclMutex second(nullptr, false, Unique("mutex"));
  EXPECT_TRUE(second.Existed()) << "the name is held already, and creating still succeeds";
  EXPECT_EQ(second.Name(), Unique("mutex"));

  ASSERT_EQ(first.WaitSignal(INFINITE), WaitOutcome::Signaled);
  // Both results start at values the test does not expect, so a call that never ran cannot pass.
  WaitOutcome other = WaitOutcome::Failed;
  bool released = true;
  // A wait from the owning thread would succeed at once, since a mutex may be taken again by its
  // owner. The join also makes the two results safe to read afterwards.
  std::thread([&] {
    other = second.WaitSignal(0);
    released = second.ReleaseOwnership();
  }).join();
  EXPECT_EQ(other, WaitOutcome::TimedOut);
  EXPECT_FALSE(released) << "a thread that does not own it cannot release it";
  EXPECT_TRUE(first.ReleaseOwnership());

  // This thread takes the mutex and ends without releasing it.
  std::thread([&] { second.WaitSignal(INFINITE); }).join();
  // An abandoned wait still hands over ownership, which is why the release on the next line must
  // succeed.
  EXPECT_EQ(first.WaitSignal(0), WaitOutcome::Abandoned);
  EXPECT_TRUE(first.ReleaseOwnership());
}

TEST(UclSynch, AMutexThatCannotBeMadeRaisesWithThePlatformsText) {
  try {
    // A name of 300 characters is over the platform's limit, so creation itself fails with error
    // 206.
    TUclMutex m(nullptr, false, std::string(300, 'n'));
    FAIL();
  } catch (EUclMutexError& e) {
    EXPECT_EQ(e.LastError(), ERROR_FILENAME_EXCED_RANGE);
    // The platform's code and text come first and the wrapper's own sentence follows on a second
    // line; callers that show the message get both.
    EXPECT_EQ(e.Message(), "Win32 error: The filename or extension is too long. (206)\r\nFailed to create mutex");
  }
}

// ---------------------------------------------------------------------------------

const TUnitVersionInfo kOne = {"$URL: one $", "$Revision: 1 $", "$Date: 2010-01-01 $", "lib", "", nullptr};
// Differs from kOne in its URL, revision and date, so reading the revision at an index tells which
// record is stored there.
const TUnitVersionInfo kTwo = {"$URL: two $", "$Revision: 2 $", "$Date: 2010-01-02 $", "lib", "", nullptr};

// Makes a module handle out of a small number. The tests use such handles as keys to compare, so
// no module needs to be loaded.
HINSTANCE Instance(uintptr_t n) { return reinterpret_cast<HINSTANCE>(n); }

// Writes the released instances, in order of arrival, to a vector owned by the test.
struct TRecordingProvider : TUnitVersioningProvider {
  explicit TRecordingProvider(std::vector<HINSTANCE>* told) : told_(told) {}
  void ReleaseModuleVersions(HINSTANCE Instance) override { told_->push_back(Instance); }
  std::vector<HINSTANCE>* told_;
};

TEST(UnitVersioning, ModulesKeepEachRecordOnceInRegistrationOrder) {
  TUnitVersioning r;
  r.AddVersion(Instance(1), &kOne);
  // The same record for the same module a second time must be ignored: one module, count still 1.
  r.AddVersion(Instance(1), &kOne);
  ASSERT_EQ(r.ModuleCount(), 1);
  EXPECT_EQ(r.Modules(0)->Count(), 1);
  r.AddVersion(Instance(1), &kTwo);
  EXPECT_EQ(r.Modules(0)->Count(), 2);
  EXPECT_EQ(r.Modules(0)->Items(1)->Revision(), "$Revision: 2 $");
  // The index is zero-based and follows registration, so the second record is found at 1.
  EXPECT_EQ(r.Modules(0)->FindVersion(&kTwo), 1);

  std::vector<HINSTANCE> told;
  r.RegisterProvider(new TRecordingProvider(&told));
  r.AddVersion(Instance(2), &kOne);
  ASSERT_EQ(r.ModuleCount(), 2);
  // Takes out module 2 whole; module 1 keeps its place at index 0.
  r.RemoveModule(Instance(2));
  ASSERT_EQ(r.ModuleCount(), 1);
  EXPECT_EQ(r.Modules(0)->Instance(), Instance(1));
  // Module 3 was never registered. The list does not change, but the provider is told all the
  // same, hence {2, 3} below.
  r.RemoveModule(Instance(3));
  EXPECT_EQ(told, (std::vector<HINSTANCE>{Instance(2), Instance(3)})) << "providers hear of every removal";
}

TEST(UnitVersioning, TheRegistryIsSharedThroughTheProcessesNamedBlockUntilItCloses) {
  // Makes sure the registry may be opened, whatever an earlier test left. After a close,
  // UnitVersionRegistry() returns null until this is called.
  ReopenUnitVersionRegistry();
  TUnitVersioning* r = UnitVersionRegistry();
  ASSERT_TRUE(r);
  // A second request must return the same object and not build another one.
  EXPECT_EQ(UnitVersionRegistry(), r);
  // Another module of the process finds the registry's address in the named block.
  const AnsiString shm = UnitVersioningShmName + IntToStr(GetCurrentProcessId());
  HANDLE block = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, shm.c_str());
  ASSERT_TRUE(block);
  void* view = MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  TUnitVersioning* published = nullptr;
  // The block begins with the registry's address. Copying the bytes out avoids reading the raw
  // view through a pointer of another type.
  std::memcpy(&published, view, sizeof published);
  EXPECT_EQ(published, r);
  // The view and handle must go before the registry closes. If either stayed open, this test would
  // keep the block alive and the check for its release would fail.
  UnmapViewOfFile(view);
  CloseHandle(block);

  RecordUnitVersion(Instance(7), &kOne);
  // A new module is appended, so the last entry is the one to look at, however many came before.
  EXPECT_EQ(r->Modules(r->ModuleCount() - 1)->Instance(), Instance(7));
  CloseUnitVersionRegistry();
  EXPECT_FALSE(UnitVersionRegistry());
  RecordUnitVersion(Instance(7), &kOne);  // does nothing
  // Like the record call above, this must do nothing once the registry is closed; units that end
  // after the registry unit depend on it.
  ForgetModuleVersions(Instance(7));
  EXPECT_FALSE(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, shm.c_str())) << "the block is released";
  ReopenUnitVersionRegistry();
  TUnitVersioning* fresh = UnitVersionRegistry();
  ASSERT_TRUE(fresh);
  // The reopened registry starts empty: module 7, recorded before the close, is not carried over.
  EXPECT_EQ(fresh->ModuleCount(), 0);
  CloseUnitVersionRegistry();
}

// Another user of the machine put files at the registry's names (keyed by our process's
// id, which is easily guessed) first: the registry read its address from that user's bytes,
// or the program could not start. Now it keeps a registry of its own and the files stay.
TEST(UnitVersioning, NamesAnotherUserTookFirstLeaveTheRegistryTheProcesssOwn) {
  // Giving a file to another user needs root, so under any other account the test is skipped and
  // does not fail.
  if (geteuid() != 0) GTEST_SKIP() << "makes files of another user (runs as root)";
  // These paths must match the ones the platform layer forms for named mutexes and mappings;
  // otherwise the planted files would never be met and the cases would prove nothing.
  const std::string folder = "/dev/shm/brisquell." + std::to_string(geteuid()) + ".";
  const std::string pid = std::to_string(GetCurrentProcessId());
  const struct {
    const char* What;
    std::vector<std::string> Files;
  } cases[] = {
      {"the mutex's name", {folder + "mutex." + UnitVersioningMutexName + pid}},
      {"the block's name", {folder + "map." + UnitVersioningShmName + pid}},
      {"both", {folder + "mutex." + UnitVersioningMutexName + pid, folder + "map." + UnitVersioningShmName + pid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<int> planted;
    for (const std::string& file : c.Files) {
      // O_EXCL makes the open fail if the file is already there, so each case is sure to work on a
      // file it made itself.
      const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      ASSERT_GE(fd, 0) << file;
      // An address of that user's choosing, held open as a live holder does.
      const uintptr_t bogus = 0x4141414141414141;
      ASSERT_EQ(write(fd, &bogus, sizeof bogus), static_cast<ssize_t>(sizeof bogus));
      ASSERT_EQ(fchown(fd, 65534, 65534), 0);
      // The mode given to open is narrowed by the umask (0666 under 022 becomes 0644), so it is
      // set again here to let everyone read and write.
      ASSERT_EQ(fchmod(fd, 0666), 0);
      ASSERT_EQ(flock(fd, LOCK_SH), 0);
      // The descriptor stays open through the case, because closing it would drop the shared lock
      // taken above.
      planted.push_back(fd);
    }
    ReopenUnitVersionRegistry();
    TUnitVersioning* r = UnitVersionRegistry();
    ASSERT_TRUE(r);
    // The registry must come from this process's own memory and not from the eight bytes planted
    // in the file.
    EXPECT_NE(reinterpret_cast<uintptr_t>(r), uintptr_t(0x4141414141414141));
    // The registry must also stay the same object from call to call, although its names could not
    // be used.
    EXPECT_EQ(UnitVersionRegistry(), r);
    RecordUnitVersion(Instance(7), &kOne);
    // Recording works as usual on a registry that is not shared.
    EXPECT_EQ(r->Modules(r->ModuleCount() - 1)->Instance(), Instance(7));
    CloseUnitVersionRegistry();
    for (size_t i = 0; i < planted.size(); ++i) {
      struct stat st {};
      EXPECT_EQ(fstat(planted[i], &st), 0);
      // Eight bytes were planted, so a size of 8 shows that the file was not truncated; the text
      // is printed if it was.
      EXPECT_EQ(st.st_size, 8) << "emptied";
      // Closing drops the lock, and the unlink that follows frees the path. The last case plants
      // both names again and its O_EXCL would fail on a file left over.
      close(planted[i]);
      unlink(c.Files[i].c_str());
    }
  }
}

// Two acquisitions of one name share one mapping, and the block lives until the second release.
TEST(UnitVersioning, SharedMemoryIsCountedPerName) {
  DWORD code = 0;
  void* a = AcquireSharedMemory(Unique("block"), 16, FILE_MAP_ALL_ACCESS, code);
  ASSERT_TRUE(a);
  EXPECT_EQ(code, 0u);
  // The capitals matter: a differently cased name must find the first mapping, return the same
  // address and report that it existed.
  void* b = AcquireSharedMemory(Unique("BLOCK"), 16, FILE_MAP_ALL_ACCESS, code);
  EXPECT_EQ(b, a) << "names compare without case";
  EXPECT_EQ(code, ERROR_ALREADY_EXISTS);
  // Release takes the pointer by reference and sets it to null. The copy in a still holds the
  // address and stands for the other acquisition.
  EXPECT_TRUE(ReleaseSharedMemory(b));
  EXPECT_FALSE(b);
  // Closes its handle before it returns, so that asking does not prolong the block's life.
  auto exists = [] {
    HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, Unique("block").c_str());
    if (h) CloseHandle(h);
    return h != nullptr;
  };
  EXPECT_TRUE(exists()) << "one acquisition is left";
  // Releases through a copy, because the call clears the variable it is given.
  void* c = a;
  EXPECT_TRUE(ReleaseSharedMemory(c));
  EXPECT_FALSE(exists());
  // An address that was never acquired is refused with false, whereas null, below, counts as
  // already released and gives true.
  void* unknown = &code;
  EXPECT_FALSE(ReleaseSharedMemory(unknown));
  void* none = nullptr;
  EXPECT_TRUE(ReleaseSharedMemory(none));
  try {
    // A size of zero is refused by an exception that names the block, not by a null result.
    AcquireSharedMemory(Unique("empty"), 0, FILE_MAP_ALL_ACCESS, code);
    FAIL();
  } catch (ESharedMemError& e) {
    EXPECT_EQ(e.Message(), "The MMF named \"" + Unique("empty") + "\" cannot be created empty");
  }
}

// ---------------------------------------------------------------------------------

TEST(UclSysInfo, ReleasesFromVersionFacts) {
  // The facts are filled in by hand and not read from the machine, so releases that the test host
  // could never report are covered as well.
  constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS, kNT = VER_PLATFORM_WIN32_NT;
  struct Case {
    DWORD platform, major, minor;
    // On the 9x line the service text separates editions with equal numbers: 4.0 is Windows 95 and
    // with "C" OSR2; 4.10 is Windows 98 and with "A" the second edition.
    const char* sp;
    // A newer kernel overrides the reported version. 0x4005A holds 4 in its high word and 0x5A,
    // which is 90, in its low word, so a system reporting 4.10 "A" is taken for ME, as 4.90 is.
    DWORD kernel;
    // Looked at before the architecture: 5.2 on AMD64 is Server 2003 R2 when this is set and XP
    // 64-bit when it is not.
    bool r2;
    WORD arch;
    // The product type counts only when this is true. The 6.0 row carries type 1, a workstation,
    // but has false here and so comes out as Server 2008.
    bool known;
    BYTE type;
    TWindowsRelease release;
  } cases[] = {
      {k9x, 4, 0, "", 0, false, 0, false, 0, wrWin95},
      {k9x, 4, 0, "C", 0, false, 0, false, 0, wrWin95OSR2},
      {k9x, 4, 10, "", 0, false, 0, false, 0, wrWin98},
      {k9x, 4, 10, "A", 0, false, 0, false, 0, wrWin98SE},
      {k9x, 4, 10, "A", 0x4005A, false, 0, false, 0, wrWinME},
      {k9x, 4, 90, "", 0, false, 0, false, 0, wrWinME},
      {k9x, 4, 91, "", 0, false, 0, false, 0, wrUnknown},
      {kNT, 3, 51, "", 0, false, 0, true, 1, wrNT351},
      {kNT, 3, 2, "", 0, false, 0, true, 1, wrUnknown},
      {kNT, 4, 0, "", 0, false, 0, true, 1, wrNT4},
      {kNT, 5, 2, "", 0, true, PROCESSOR_ARCHITECTURE_AMD64, true, 1, wrWin2003R2},
      {kNT, 5, 2, "", 0, false, PROCESSOR_ARCHITECTURE_AMD64, true, 1, wrWinXP64},
      {kNT, 5, 2, "", 0, false, PROCESSOR_ARCHITECTURE_INTEL, true, 1, wrWin2003},
      {kNT, 6, 0, "", 0, false, 0, false, 1, wrWinServer2008},
      {kNT, 6, 1, "", 0, false, 0, true, VER_NT_WORKSTATION, wrWin7},
      {kNT, 6, 1, "", 0, false, 0, true, VER_NT_SERVER, wrWinServer2008R2},
      {kNT, 7, 0, "", 0, false, 0, true, 1, wrUnknown},
  };
  // Starts from fresh facts for each row, so no field carries over from the row before.
  for (const Case& c : cases) {
    TWindowsVersionFacts f;
    f.PlatformId = c.platform;
    f.MajorVersion = c.major;
    f.MinorVersion = c.minor;
    f.ServiceText = c.sp;
    f.KernelProductVersion = c.kernel;
    f.ServerR2 = c.r2;
    f.NativeArchitecture = c.arch;
    f.ProductTypeKnown = c.known;
    f.ProductType = c.type;
    // The row's platform, version and service text go into the message, since the loop alone would
    // not say which row failed.
    EXPECT_EQ(WindowsReleaseOf(f), c.release) << c.platform << " " << c.major << "." << c.minor << " " << c.sp;
  }
}

TEST(UclSysInfo, FlagsOfTheDetectedRelease) {
  // Fills the global release, flags and processor figures that the checks below read.
  ReadSystemInfo();
  EXPECT_EQ(DetectWindowsRelease(), wrWin7) << "the platform stands in for an NT 6.1 workstation";
  EXPECT_EQ(WindowsRelease(), wrWin7);
  // Exactly one flag may be set among these; the loop starts at 1 and leaves entry 0 unchecked.
  for (int i = 1; i < kWindowsReleaseCount; ++i) EXPECT_EQ(WindowsReleaseFlags[i], i == wrWin7) << i;
  EXPECT_TRUE(IsWinNTPlatform);
  EXPECT_GT(ProcessorCount, 0u);
  EXPECT_GT(PageSize, 0u);

  // Writes the global flags directly. NT 3.51 sets the flag of NT 3.5 as well, but not that of NT
  // 3.1.
  SetReleaseFlags(wrNT351);
  EXPECT_TRUE(WindowsReleaseFlags[wrNT351]);
  EXPECT_TRUE(WindowsReleaseFlags[wrNT35]);
  EXPECT_FALSE(WindowsReleaseFlags[wrNT31]);
  EXPECT_TRUE(IsWinNT3);
  // Reads the real facts again, which clears the NT 3 flags and leaves the globals right for later
  // tests.
  ReadSystemInfo();
  EXPECT_FALSE(IsWinNT3);

  VS_FIXEDFILEINFO info;
  // A marker to recognise afterwards: when the read fails, the caller's structure must not have
  // been written to.
  info.dwSignature = 0x5A5A5A5A;
  EXPECT_FALSE(ReadFixedVersionInfo(ModuleFileName(nullptr), info));
  EXPECT_EQ(info.dwSignature, 0x5A5A5A5Au) << "left untouched";
  // Pins the names at indexes 10 and 11, so a change in the order of the table is noticed.
  EXPECT_EQ(std::string(VersionKeyNames[10]) + "," + VersionKeyNames[11], "SpecialBuild,PrivateBuild");
}

TEST(UclUnicode, WideTextComparesWithoutCaseOnBothPaths) {
  // The wide and the code-page comparison must agree, so the same checks run on both. Results are
  // exactly -1, 0 or 1, not just a sign.
  for (auto compare : {&CompareWideTextNT, &CompareWideTextAnsi}) {
    EXPECT_EQ(compare(u"abc", u"ABC", LOCALE_USER_DEFAULT), 0);
    EXPECT_EQ(compare(u"a", u"b", LOCALE_USER_DEFAULT), -1);
    EXPECT_EQ(compare(u"b", u"a", LOCALE_USER_DEFAULT), 1);
    // Two characters of the code page take four bytes: the second one counts.
    EXPECT_NE(compare(u"张三", u"张四", LOCALE_USER_DEFAULT), 0);
  }
  // Creates the lock that CompareWideText is used with here; the finish below destroys it and
  // clears the variable.
  StartUclUnicode();
  EXPECT_TRUE(UnicodeLoadLock);
  EXPECT_EQ(CompareWideText(u"Abc", u"aBC", LOCALE_USER_DEFAULT), 0);
  FinishUclUnicode();
  EXPECT_FALSE(UnicodeLoadLock);
  EXPECT_EQ(LocaleAnsiCodePage(LOCALE_USER_DEFAULT), 936u);
  // 0x7777 stands for a locale that yields no code page, which makes the routine fall back to the
  // system's.
  EXPECT_EQ(LocaleAnsiCodePage(0x7777), 936u) << "the system's code page when the locale gives none";
}

TEST(UclStrings, CharacterTables) {
  TUclCharTables t;
  t.Build();
  // Reflect swaps the case of a letter in both directions and leaves other characters, such as the
  // digit below, as they are.
  EXPECT_EQ(t.Reflect[static_cast<int>('a')], 'A');
  EXPECT_EQ(t.Reflect[static_cast<int>('A')], 'a');
  EXPECT_EQ(t.Reflect[static_cast<int>('1')], '1');
  EXPECT_EQ(t.Upper[static_cast<int>('z')], 'Z');
  EXPECT_TRUE(t.CharTypes[static_cast<int>(' ')] & C1_BLANK);
  EXPECT_TRUE(t.CharTypes[static_cast<int>('7')] & C1_DIGIT);
  // The index is written as a number because a char of this value may be negative where char is
  // signed, and would then point before the table.
  EXPECT_EQ(t.CharTypes[0xB0], 0) << "a lead byte alone has no class";
}

TEST(UclRTTI, ATypeIsReleasedWithTheTypesItStandsOn) {
  StartUclRTTI();
  auto* element = new TUclTypeInfo{tkEnumeration, nullptr};
  // The second field is a pointer to a pointer, so the element's address is put in a small
  // allocation of its own.
  auto* set = new TUclTypeInfo{tkSet, new TUclTypeInfo*(element)};
  RetainTypeInfo(element);
  RetainTypeInfo(element);
  // Retaining the set does not raise the element's count, which stays at 2. The second retain of
  // the element above stands for the set's use of it.
  RetainTypeInfo(set);
  EXPECT_EQ(TypeListCount(), 2);
  EXPECT_EQ(TypeInfoReferences(element), 2);
  // The set's count falls from 1 to 0, so it leaves the list and gives back one reference to its
  // element, whose count goes from 2 to 1.
  ReleaseTypeInfo(set);
  EXPECT_EQ(TypeListCount(), 1);
  EXPECT_EQ(TypeInfoReferences(element), 1);
  ReleaseTypeInfo(set);  // no longer listed: nothing happens
  // Empties the list although the element is still referenced once; the next start must find
  // nothing.
  ClearTypeList();
  StartUclRTTI();
  EXPECT_EQ(TypeListCount(), 0);
  ClearTypeList();
}

TEST(UclCharsets, TheTableKeepsItsRows) {
  EXPECT_STREQ(UclCharsetInfos[0].Name, "ASMO-708");
  EXPECT_EQ(UclCharsetInfos[0].CodePage, 708);
  // The family page is the Windows page for the same script, so it can differ from the row's own:
  // 708 belongs to 1256.
  EXPECT_EQ(UclCharsetInfos[0].FamilyCodePage, 1256);
  EXPECT_STREQ(UclCharsetInfos[kUclCharsetCount - 1].Name, "x-ansi");
  // Searches row by row with exact case. An unknown name gives an empty row, so the expectation
  // fails with a readable value.
  auto find = [](const char* name) {
    for (const TUclCharsetInfo& c : UclCharsetInfos)
      if (std::strcmp(c.Name, name) == 0) return c;
    return TUclCharsetInfo{};
  };
  EXPECT_EQ(find("GBK").CodePage, 936);
  EXPECT_EQ(find("utf-8").CodePage, 65001);
  EXPECT_EQ(find("utf-8").FamilyCodePage, 1200);
  EXPECT_EQ(find("koi8-r").FamilyCodePage, 1251);
}

}  // namespace
