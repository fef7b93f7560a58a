// Who else on the machine reads the book: every file that holds an enciphered book's
// contacts in clear (the working copy, the engine's journal beside it, the copy a start
// checks, the grid's workbook) is the user's alone whatever the umask, and the grid's
// workbook lies in a folder only the user can enter and goes with the run. What the user
// asked for (a plain book, an export chosen in the save dialog) keeps the umask's modes.
#include "menu_fixture.h"

#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "tests/support/environment.h"
#include "tests/support/otheruser.h"
#include "tests/support/quiet_fork.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;
using testsupport::TEnvironment;
namespace fs = std::filesystem;

using testsupport::kNobody;

// The permission bits of a file or folder as it stands (not followed through a link); -1
// when there is none.
int ModeOf(const AnsiString& File) {
  struct stat st;
  return ::lstat(HostPath(File).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool OthersRead(const AnsiString& File) { return testsupport::OthersOpen(File, O_RDONLY); }

class FileModesTest : public MenuTest {
 protected:
  void TearDown() override {
    SetDurableStepHook(nullptr);
    MenuTest::TearDown();
  }
  // The shared temporary folder of the test's own, as open as the system's.
  AnsiString Tmp() { return Dir() + "tmp/"; }
  AnsiString Run() { return Dir() + "run/"; }
  // The folder the grid's workbook goes to where the desktop has no runtime folder.
  AnsiString Fallback() { return Tmp() + "塔维智能电话本-" + IntToStr(static_cast<int>(::geteuid())); }
  void MakeTmp() {
    fs::remove_all(HostPath(Tmp()));
    fs::create_directories(HostPath(Tmp()));
    ::chmod(HostPath(Tmp()).c_str(), 01777);
  }
  static void MakeFolder(const AnsiString& Folder, mode_t Mode) {
    fs::create_directories(HostPath(Folder));
    ::chmod(HostPath(Folder).c_str(), Mode);
  }
  // The grid exported by a run that is killed once it has shown it: the workbook it
  // leaves.
  AnsiString ExportInKilledRun() {
    int fds[2];
    if (::pipe(fds) != 0) return AnsiString();
    const pid_t pid = testsupport::QuietFork();
    if (pid == 0) {
      ::close(fds[0]);
      const AnsiString shown = ExportGrid();
      ::_exit(::write(fds[1], shown.data(), shown.size()) == static_cast<ssize_t>(shown.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    AnsiString shown;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(FileExists(shown)) << "left by the killed run";
    return shown;
  }
  // The grid exported to the desktop's spreadsheet: the workbook it opened, if any.
  AnsiString ExportGrid() {
    const bool before = fs::exists(HostPath(Dir() + "opened"));
    EXPECT_FALSE(before);
    Choose({frm_main->n_imp, frm_main->Excel1});
    if (!messages.empty()) return AnsiString();
    const std::vector<std::string> opened = Opened();
    EXPECT_EQ(opened.size(), 1u);
    return opened.empty() ? AnsiString() : FromHostPath(opened[0]);
  }
};

// Under the usual umask the deciphered book and its journal were 0644 (0666 under umask
// 000), read by any user with the engine's shell, and the grid's workbook 0644 in /tmp.
TEST_F(FileModesTest, WhatHoldsAnEncipheredBooksContactsInClearIsTheUsersAloneWhateverTheUmask) {
  for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
    for (const bool enciphered : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << mask << (enciphered ? ", enciphered" : ", plain"));
      Restart();
      AnswerBoxes();
      ClearDir();
      fs::create_directories(HostPath(Dir() + "bin"));
      WriteScript(Dir() + "bin/xdg-open", Dir() + "opened");
      MakeTmp();
      TEnvironment tmp("TMPDIR", HostPath(Tmp())), run("XDG_RUNTIME_DIR", std::nullopt);
      const mode_t old = ::umask(mask);
      auto restored = Finally([&] { ::umask(old); });
      // The engine makes a database 0644, a file the program writes is 0666, both less
      // the umask.
      const int usual = 0666 & ~static_cast<int>(mask), plainBook = 0644 & ~static_cast<int>(mask);
      MakeDatabase();
      if (enciphered) EncipherBook(Key1234());
      int checkMode = -1;
      bool checkRead = true;
      SetDurableStepHook([&](TDurableStep Step, const AnsiString& File) {
        if (Step != dsWritten || File.size() < 6 || File.substr(File.size() - 6) != ".check") return;
        checkMode = ModeOf(DurableTempName(File));
        checkRead = OthersRead(DurableTempName(File));
      });
      ASSERT_TRUE(enciphered ? StartWithPassword(u"1234", u"5678", u"0012") : Start());
      AnswerBoxes();
      SetDurableStepHook(nullptr);
      if (enciphered) {
        EXPECT_EQ(checkMode, 0600) << "the copy the start checks";
        EXPECT_FALSE(checkRead);
      }
      EXPECT_EQ(ModeOf(DbFile()), enciphered ? 0600 : plainBook) << "the working copy";
      EXPECT_EQ(OthersRead(DbFile()), !enciphered && (plainBook & 0044) != 0);

      // The engine's journal takes the mode of the book beside it.
      frm_main->con1->BeginTrans();
      frm_main->con1->Execute("update book set 备注='x'");
      EXPECT_EQ(ModeOf(DbFile() + "-journal"), enciphered ? 0600 : plainBook) << "the journal";
      EXPECT_EQ(OthersRead(DbFile() + "-journal"), !enciphered && (plainBook & 0044) != 0);
      frm_main->con1->RollbackTrans();

      // The grid's workbook, of a plain book too: no user asked for that file.
      messages.clear();
      const AnsiString shown = ExportGrid();
      EXPECT_EQ(messages, TNames{});
      EXPECT_EQ(ExtractFilePath(shown), IncludeTrailingPathDelimiter(Fallback()));
      EXPECT_EQ(ModeOf(shown), 0400) << "the grid's workbook, shown read-only";
      EXPECT_EQ(ModeOf(Fallback()), 0700) << "its folder";
      EXPECT_FALSE(OthersRead(shown));

      // The whole table's export, into the file the user chose.
      Choose({frm_main->n_imp, frm_main->Excel2}, {[&] { AnswerFileDialog(Dir() + "all.xls"); }});
      EXPECT_EQ(messages, TNames{SExported});
      EXPECT_EQ(ModeOf(Dir() + "all.xls"), usual) << "a file the user asked for";
    }
  }
}

// An older version's working copy beside kvt.dat, open to every user, is the user's alone
// from the start that takes it up.
TEST_F(FileModesTest, ACopyAnEarlierRunLeftOpenToOthersBecomesTheUsersAlone) {
  MakeDatabase();
  EncipherBook(Key1234());
  MakeDatabase();
  ::chmod(HostPath(DbFile()).c_str(), 0644);
  ASSERT_TRUE(StartWithPassword(u"1234", u"5678", u"0012"));
  EXPECT_EQ(messages, TNames{SRecovered});
  EXPECT_EQ(ModeOf(DbFile()), 0600);
  EXPECT_FALSE(OthersRead(DbFile()));
}

TEST_F(FileModesTest, TheGridsWorkbookGoesOnlyIntoAFolderNoOtherUserCanEnter) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  const bool root = ::geteuid() == 0;
  struct TCase {
    const char* What;
    std::function<void()> Make;
    std::optional<std::string> Runtime;
    bool UsesRuntime, Refused;
  };
  const std::string run = HostPath(Run());
  const std::string fallback = HostPath(Fallback());
  const std::vector<TCase> cases = {
      {"the desktop's runtime folder", [&] { MakeFolder(Run(), 0700); }, run, true, false},
      {"a runtime folder others may enter", [&] { MakeFolder(Run(), 0755); }, run, false, false},
      {"a runtime folder named without its root", [&] { MakeFolder(Run(), 0700); }, "run", false, false},
      {"no runtime folder", [] {}, std::nullopt, false, false},
      {"a folder of the user's own made before", [&] { MakeFolder(Fallback(), 0700); }, std::nullopt, false, false},
      {"a folder others may enter", [&] { MakeFolder(Fallback(), 0755); }, std::nullopt, false, true},
      {"a folder others may write to", [&] { MakeFolder(Fallback(), 0733); }, std::nullopt, false, true},
      {"a link to a folder of the user's own",
       [&] {
         MakeFolder(Dir() + "mine", 0700);
         fs::create_directory_symlink(HostPath(Dir() + "mine"), fallback);
       },
       std::nullopt, false, true},
      {"a file in the folder's place", [&] { std::ofstream(fallback) << "x"; }, std::nullopt, false, true},
  };
  std::vector<TCase> all = cases;
  if (root)
    all.push_back({"another user's folder",
                   [&] {
                     MakeFolder(Fallback(), 0700);
                     EXPECT_EQ(::chown(fallback.c_str(), kNobody, kNobody), 0);
                   },
                   std::nullopt, false, true});
  for (const TCase& c : all) {
    SCOPED_TRACE(c.What);
    MakeTmp();
    fs::remove_all(run);
    fs::remove_all(HostPath(Dir() + "mine"));
    c.Make();
    const int before = ModeOf(Fallback());
    TEnvironment tmp("TMPDIR", HostPath(Tmp())), runtime("XDG_RUNTIME_DIR", c.Runtime);
    messages.clear();
    const AnsiString shown = ExportGrid();
    if (c.Refused) {
      EXPECT_EQ(messages, (TNames{Format(SGridExportFolderShared, {Fallback()})}));
      EXPECT_EQ(shown, "");
      EXPECT_EQ(ModeOf(Fallback()), before) << "left as it was";
      EXPECT_EQ(ListDirectory(Fallback(), "*", false), TNames{}) << "nothing written into it";
      EXPECT_EQ(ListDirectory(Dir() + "mine", "*", false), TNames{});
      continue;
    }
    EXPECT_EQ(messages, TNames{});
    const AnsiString folder = c.UsesRuntime ? Run() : IncludeTrailingPathDelimiter(Fallback());
    EXPECT_EQ(ExtractFilePath(shown), folder);
    EXPECT_EQ(ModeOf(shown), 0400);
    EXPECT_EQ(ModeOf(ExcludeTrailingPathDelimiter(folder)), 0700);
  }
}

// The grid's workbooks were never removed: 77 were left in /tmp on one machine. Then the
// start removed the user's own files of their names in the shared folder (an export the
// user named so in the save dialog) and unmarked ones of the runtime folder.
TEST_F(FileModesTest, TheGridsWorkbooksGoAtTheCloseOrAtTheNextStartButOnesARunningProgramShows) {
  MakeTmp();
  MakeFolder(Run(), 0700);
  TEnvironment tmp("TMPDIR", HostPath(Tmp())), runtime("XDG_RUNTIME_DIR", HostPath(Run()));
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  const AnsiString first = ExportGrid(), second = ExportGrid();
  EXPECT_NE(first, second);
  EXPECT_EQ(ListDirectory(Run(), "*.xls", false).size(), 2u);
  frm_main->Close();
  EXPECT_FALSE(FileExists(first));
  EXPECT_FALSE(FileExists(second));
  EXPECT_EQ(ListDirectory(Run(), "*", false), TNames{}) << "nor their marks";

  // What a killed run left, its workbook and the temporary file of one it was writing, go
  // at the close of a run beside it.
  Restart();
  ASSERT_TRUE(StartBook());
  const AnsiString killed = ExportInKilledRun();
  ASSERT_NE(killed, "");
  const TNames left = {"塔维智能电话本-99999-2.xls.partial"};
  // What must stay: a workbook another running program shows, files no mark says are
  // this program's, a user's own files of that name in the shared folder, another user's.
  const TNames kept = {"塔维智能电话本-88888-1.xls", "塔维智能电话本-99999-1.xls", "notes.xls", "塔维智能电话本.xls"};
  const TNames shared = {"塔维智能电话本-77777-1.xls", "塔维智能电话本-77777-2.xls"};
  for (const AnsiString& name : left) std::ofstream(HostPath(Run() + name)) << "contacts";
  for (const AnsiString& name : kept) std::ofstream(HostPath(Run() + name)) << "contacts";
  std::ofstream(HostPath(Tmp() + shared[0])) << "the user's export";
  std::ofstream(HostPath(Tmp() + shared[1])) << "another user's";
  if (::geteuid() == 0) ::chown(HostPath(Tmp() + shared[1]).c_str(), kNobody, kNobody);
  TFileLock shownElsewhere;
  ASSERT_EQ(shownElsewhere.Take(Run() + kept[0]), TFileLock::lrTaken);
  frm_main->Close();
  EXPECT_FALSE(FileExists(killed));
  for (const AnsiString& name : left) EXPECT_FALSE(FileExists(Run() + name)) << AnsiToUtf8(name);
  // Nor at the next start.
  for (const bool started : {false, true}) {
    if (started) {
      Restart();
      ASSERT_TRUE(StartBook());
    }
    for (const AnsiString& name : kept) EXPECT_TRUE(FileExists(Run() + name)) << AnsiToUtf8(name);
    for (const AnsiString& name : shared) EXPECT_TRUE(FileExists(Tmp() + name)) << AnsiToUtf8(name);
  }
}

// A file the user names in the save dialog, in the shared temporary folder, where another
// user left links at the names the export writes (the name itself, the fresh workbook
// beside it and that one's temporary file), each to the user's enciphered book: whatever
// the export says, the book is never written through them. (Run as root, the folder's
// owner, the export may replace such a link; a user other than its owner is refused.)
TEST_F(FileModesTest, AnExportNeverWritesThroughAnotherUsersLinkInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "makes a link of another user (runs as root)";
  MakeDatabase();
  EncipherBook(Key1234());
  ASSERT_TRUE(StartWithPassword(u"1234", u"5678", u"0012"));
  AnswerBoxes();
  const std::string book = HostPath(DatFile());
  std::ifstream in(book, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const AnsiString name = Tmp() + "通讯录.xls";
  for (const std::vector<TMenuItem*>& command :
       {std::vector<TMenuItem*>{frm_main->n_imp, frm_main->Excel2}, {frm_main->n_imp, frm_main->N3}})
    for (const AnsiString& linked : {name, name + ".new.xls", DurableTempName(name + ".new.xls")}) {
      SCOPED_TRACE(AnsiToUtf8(command.back()->Caption() + " " + ExtractFileName(linked)));
      MakeTmp();
      fs::create_symlink(book, HostPath(linked));
      ASSERT_EQ(::lchown(HostPath(linked).c_str(), kNobody, kNobody), 0);
      messages.clear();
      Choose(command, {[&] { AnswerFileDialog(name); }});
      EXPECT_EQ(messages.size(), 1u);
      std::ifstream now(book, std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(now)), std::istreambuf_iterator<char>()), before)
          << "the book a link named was written";
    }
}

// "Stream write error: No space left on device." and "Cannot create file ..." reached the
// user in English.
TEST_F(FileModesTest, AWorkbookThatCannotBeWrittenIsToldInTheProgramsWordsAndLeavesNothing) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  struct TCase {
    const char* What;
    int Error;
    const char* Why;
    bool FolderIsAFile;
  };
  const TCase cases[] = {
      {"the disk is full", ENOSPC, "磁盘空间已满", false},
      {"the disk fails", EIO, "磁盘读写出错，磁盘可能已损坏或已拔出", false},
      {"over the quota", EDQUOT, "超出了磁盘配额", false},
      {"the temporary folder is a file", 0, "路径中有一项不是文件夹", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    MakeTmp();
    fs::remove_all(HostPath(Dir() + "afile"));
    std::ofstream(HostPath(Dir() + "afile")) << "x";
    TEnvironment tmp("TMPDIR", HostPath(c.FolderIsAFile ? Dir() + "afile" : Tmp())),
        runtime("XDG_RUNTIME_DIR", std::nullopt);
    SetDurableStepHook([&](TDurableStep Step, const AnsiString&) {
      if (Step == dsWritten && c.Error) RaiseFileError<EWriteError>(SWriteError, c.Error);
    });
    messages.clear();
    EXPECT_EQ(ExportGrid(), "");
    SetDurableStepHook(nullptr);
    EXPECT_EQ(messages, (TNames{Format(SGridExportUnwritten, {AnsiString(c.Why)})}));
    if (!c.FolderIsAFile) {
      EXPECT_EQ(ListDirectory(Fallback(), "*", false), TNames{}) << "nothing left";
    }
  }
  // The disk back, the next export goes through.
  TEnvironment tmp("TMPDIR", HostPath(Tmp())), runtime("XDG_RUNTIME_DIR", std::nullopt);
  messages.clear();
  EXPECT_NE(ExportGrid(), "");
  EXPECT_EQ(messages, TNames{});
}

}  // namespace
}  // namespace apptest
