// The spreadsheet automation stand-in: a workbook from the clipboard shown to the user,
// and the cells of an opened workbook.
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/data/workbook.h"
#include "platform/excel/excel.h"
#include "platform/shell/shellapi.h"
#include "platform/win/winuser.h"
#include "tests/support/build_kind.h"
#include "tests/support/environment.h"
#include "tests/support/otheruser.h"
#include "tests/support/quiet_fork.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::vector<std::vector<std::string>> g_spawned;
bool Record(const std::vector<std::string>& argv) {
  g_spawned.push_back(argv);
  return true;
}

// The grid's workbooks go to a runtime folder of the test's own, beside a shared
// temporary folder of its own.
class Excel : public ::testing::Test {
 protected:
  static constexpr const char* kBase = "塔维智能电话本";
  void SetUp() override {
    g_spawned.clear();
    SetSpawnHook(&Record);
    // A folder of each test's own: ctest runs this program's tests side by side, and one's
    // Clear emptied the folder the other was writing into.
    ::chmod(scratch_.HostDir().c_str(), 0755);
    dir_ = IncludeTrailingPathDelimiter(scratch_.Dir());
    Clear();
    ::setenv("XDG_RUNTIME_DIR", HostPath(Run()).c_str(), 1);
    ::setenv("TMPDIR", HostPath(Tmp()).c_str(), 1);
  }
  void TearDown() override {
    RemoveShownWorkbooks(kBase);
    SetSpawnHook(nullptr);
  }
  AnsiString Run() { return dir_ + "run/"; }
  AnsiString Tmp() { return dir_ + "tmp/"; }
  void Clear() {
    namespace fs = std::filesystem;
    for (const AnsiString& d : {Run(), Tmp()}) {
      fs::remove_all(HostPath(d));
      fs::create_directories(HostPath(d));
    }
    ::chmod(HostPath(Run()).c_str(), 0700);
    ::chmod(HostPath(Tmp()).c_str(), 01777);
  }
  testsupport::TTempDir scratch_;
  AnsiString dir_;
  testsupport::TEnvironment run_{"XDG_RUNTIME_DIR"}, tmp_{"TMPDIR"};
};

void PutClipboardText(const AnsiString& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

TEST_F(Excel, GridExportPastesTheClipboardAndShowsTheWorkbook) {
  std::unique_ptr<TExcelApplication> xl(CreateExcelApplication("Excel.Application"));
  xl->SetCaption("塔维智能电话本");
  xl->WorkBooksAdd(xlWBATWorksheet);
  xl->WorkBooks(1)->WorkSheets(1).SetName("塔维智能电话本");
  PutClipboardText("姓名\t手机\t\r\n张三\t0138\t\r\n");
  xl->WorkBooks(1)->WorkSheets("塔维智能电话本").Paste();
  TExcelWorksheet s = xl->ActiveSheet();
  EXPECT_EQ(s.Cells(1, 1), "姓名");
  EXPECT_EQ(s.Cells(2, 2), "0138");  // numbers keep their leading zero
  EXPECT_EQ(s.Cells(2, 3), "");
  xl->SetVisible(true);
  ASSERT_EQ(g_spawned.size(), 1u);
  ASSERT_EQ(g_spawned[0].size(), 2u);
  AnsiString written = FromHostPath(g_spawned[0][1]);
  TWorkbook back = TWorkbook::LoadFromFile(written);
  EXPECT_EQ(back.Sheet(0).Name(), "塔维智能电话本");
  EXPECT_EQ(back.Sheet(0).Text(2, 1), "张三");
  EXPECT_THROW(CreateExcelApplication("Word.Application"), EOleError);
}

// A paste of more lines than an .xls sheet holds could not be written, and its cells took
// a gigabyte at a million lines: it is written from its text, on further sheets under its
// first line. A paste read back through Cells is cells as before.
TEST_F(Excel, APastePastASheetGoesOnFurtherSheetsUnderItsFirstLine) {
  AnsiString text = "姓名\t手机\t\r\n";
  for (int i = 1; i <= 65536; ++i) text += "人" + IntToStr(i) + "\t" + IntToStr(i) + "\t\r\n";
  std::unique_ptr<TExcelApplication> xl(CreateExcelApplication("Excel.Application"));
  xl->SetCaption("塔维智能电话本");
  xl->WorkBooksAdd(xlWBATWorksheet);
  xl->WorkBooks(1)->WorkSheets(1).SetName("塔维智能电话本");
  PutClipboardText(text);
  xl->WorkBooks(1)->WorkSheets("塔维智能电话本").Paste();
  xl->SetVisible(true);
  ASSERT_EQ(g_spawned.size(), 1u);
  AnsiString written = FromHostPath(g_spawned[0][1]);
  TWorkbook back = TWorkbook::LoadFromFile(written);
  ASSERT_EQ(back.SheetCount(), 2);
  EXPECT_EQ(back.Sheet(0).RowCount(), 65536);
  EXPECT_EQ(back.Sheet(0).Text(65536, 1), "人65535");
  EXPECT_EQ(back.Sheet(1).Name(), "塔维智能电话本 (2)");
  EXPECT_EQ(back.Sheet(1).Cells().size(), 4u);
  EXPECT_EQ(back.Sheet(1).Text(1, 2), "手机");
  EXPECT_EQ(back.Sheet(1).Text(2, 1), "人65536");
  EXPECT_EQ(back.Sheet(1).Text(2, 2), "65536");

  // Read through Cells, the paste is cells: a second paste lands on them.
  xl->WorkBooksAdd(xlWBATWorksheet);
  PutClipboardText("a\tb\r\n\r\nc");
  xl->WorkBooks(2)->WorkSheets(1).Paste();
  EXPECT_EQ(xl->ActiveSheet().Cells(1, 2), "b");
  EXPECT_EQ(xl->ActiveSheet().Cells(3, 1), "c");
  PutClipboardText("x");
  xl->WorkBooks(2)->WorkSheets(1).Paste();
  EXPECT_EQ(xl->ActiveSheet().Cells(1, 1), "x");
  EXPECT_EQ(xl->ActiveSheet().Cells(1, 2), "b");
}

TEST_F(Excel, ImportReadsCellsOfTheOpenedWorkbooksFirstSheet) {
  TWorkbook b;
  b.AddSheet("塔维智能电话本导入模板").SetText(2, 1, "李四");
  b.Sheet(0).SetNumber(2, 2, 13900000000.0);
  b.AddSheet("其他").SetText(1, 1, "x");
  b.SaveToFile(dir_ + "模板.xls");
  std::unique_ptr<TExcelApplication> xl(CreateExcelApplication("Excel.Application"));
  xl->WorkBooksOpen(dir_ + "模板.xls");
  EXPECT_EQ(xl->ActiveSheet().Cells(2, 1), "李四");
  EXPECT_EQ(xl->ActiveSheet().Cells(2, 2), "13900000000");
  EXPECT_EQ(xl->ActiveSheet().Cells(3, 1), "");
  xl->WorkBooksClose();
  xl->Quit();
  EXPECT_THROW(xl->ActiveSheet(), EOleError);
  EXPECT_THROW(xl->WorkBooksOpen(dir_ + "missing.xls"), EOleError);
}

// The grid's workbooks as the desktop's spreadsheet is given them, and what else stands
// under their names in the runtime folder and in the shared one.
class ShownWorkbooks : public Excel {
 protected:
  // The grid's text shown as a new workbook: the file the spreadsheet was given.
  static AnsiString Show() {
    g_spawned.clear();
    std::unique_ptr<TExcelApplication> xl(CreateExcelApplication("Excel.Application"));
    xl->SetCaption(kBase);
    xl->WorkBooksAdd(xlWBATWorksheet);
    xl->WorkBooks(1)->WorkSheets(1).SetName(kBase);
    PutClipboardText("姓名\t手机\t\r\n张三\t13800138000\t\r\n");
    xl->WorkBooks(1)->WorkSheets(kBase).Paste();
    xl->SetVisible(true);
    return g_spawned.size() == 1 ? FromHostPath(g_spawned[0].back()) : AnsiString();
  }
  // The same in a run that is killed once it has shown it: the workbook it leaves.
  AnsiString ShowInKilledRun() {
    const std::vector<AnsiString> before = ListDirectory(Run(), AnsiString(kBase) + "-*.xls", false);
    const pid_t pid = testsupport::QuietFork();
    if (pid == 0) ::_exit(Show().empty() ? 1 : 0);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const AnsiString& name : ListDirectory(Run(), AnsiString(kBase) + "-*.xls", false))
      if (std::find(before.begin(), before.end(), name) == before.end()) return Run() + name;
    ADD_FAILURE() << "the killed run showed nothing";
    return AnsiString();
  }
  // Every name in a folder, the hidden ones too.
  static std::vector<AnsiString> Everything(const AnsiString& Dir) {
    std::vector<AnsiString> names;
    for (const auto& e : std::filesystem::directory_iterator(HostPath(Dir)))
      names.push_back(FromHostPath(e.path().filename().string()));
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Content(const AnsiString& File) {
    std::ifstream in(HostPath(File), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static int ModeOf(const AnsiString& File) {
    struct stat st;
    return ::lstat(HostPath(File).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  }
  // Waits until the file system's clock has passed File's last change, as a user's save
  // comes well after the workbook is shown: a file system stamps times in ticks of a few
  // milliseconds, and a change within the tick of the show would carry its times.
  void AfterItsLastChange(const AnsiString& File) {
    struct stat shown {
    }, probe{};
    ASSERT_EQ(::lstat(HostPath(File).c_str(), &shown), 0);
    const std::string tick = HostPath(dir_ + "tick");
    auto later = [](const timespec& a, const timespec& b) {
      return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    EXPECT_TRUE(testsupport::PollUntil(
        [&] {
          std::ofstream(tick) << "x";
          return ::stat(tick.c_str(), &probe) == 0 && later(probe.st_mtim, shown.st_ctim);
        },
        5000));
  }
};

// The run's close deleted the grid's workbook without a word, and the next start its kin,
// after the user had saved into it in the spreadsheet (whose Ctrl+S writes to the file it
// opened): the user's work was gone. Shown read-only, its Save asks where; a workbook
// changed all the same (the spreadsheet replaces a read-only file it is told to write, as
// its conversion does) is the user's and stays, at the close and at the next start.
TEST_F(ShownWorkbooks, AWorkbookTheUserSavedIntoStaysAndAnUnchangedOneGoes) {
  namespace fs = std::filesystem;
  const std::string saved = "the user's own work";
  const bool root = ::geteuid() == 0;
  const struct {
    const char* What;
    std::function<void(const AnsiString&)> Change;  // none: left as shown
    bool Kept;
    bool RootOnly = false;
  } changes[] = {
      {"left as it was shown", nullptr, false},
      {"saved as the spreadsheet saves, a new file renamed over it",
       [&](const AnsiString& f) {
         std::ofstream(HostPath(f + ".tmp"), std::ios::binary) << saved;
         ::chmod(HostPath(f + ".tmp").c_str(), 0400);
         fs::rename(HostPath(f + ".tmp"), HostPath(f));
       },
       true},
      {"written in place, once the user made it writable",
       [&](const AnsiString& f) {
         ::chmod(HostPath(f).c_str(), 0600);
         std::ofstream(HostPath(f), std::ios::binary) << saved;
       },
       true},
      // Only the superuser writes a read-only file as it stands.
      {"written in place as it stands, to the same size",
       [&](const AnsiString& f) {
         std::string same = Content(f);
         same.replace(same.size() - saved.size(), saved.size(), saved);
         const int fd = ::open(HostPath(f).c_str(), O_WRONLY);
         EXPECT_GE(fd, 0);
         EXPECT_EQ(::pwrite(fd, same.data(), same.size(), 0), static_cast<ssize_t>(same.size()));
         ::close(fd);
       },
       true, true},
      {"made writable only", [](const AnsiString& f) { ::chmod(HostPath(f).c_str(), 0600); }, true},
      {"deleted by the user", [](const AnsiString& f) { fs::remove(HostPath(f)); }, false},
  };
  for (const bool killed : {false, true})
    for (const auto& c : changes) {
      SCOPED_TRACE(::testing::Message() << c.What
                                        << (killed ? ", the run killed, at the next start" : ", at the close"));
      if (c.RootOnly && !root) continue;
      const AnsiString shown = killed ? ShowInKilledRun() : Show();
      ASSERT_NE(shown, "");
      EXPECT_EQ(ExtractFilePath(shown), Run());
      EXPECT_EQ(ModeOf(shown), 0400) << "shown read-only";
      if (c.Change) {
        AfterItsLastChange(shown);
        c.Change(shown);
      }
      const std::string before = Content(shown);
      RemoveShownWorkbooks(kBase);
      if (c.Kept) {
        EXPECT_EQ(Everything(Run()), std::vector<AnsiString>{ExtractFileName(shown)}) << "without its mark";
        EXPECT_EQ(Content(shown), before);
      } else {
        EXPECT_EQ(Everything(Run()), std::vector<AnsiString>{});
      }
      // Kept once, kept for good.
      RemoveShownWorkbooks(kBase);
      EXPECT_EQ(fs::exists(HostPath(shown)), c.Kept);
      fs::remove(HostPath(shown));
    }
}

// Only what this program can show it made goes: a workbook it marked, that stands as it
// was written. Before, the start deleted the user's own files of the workbooks' name in
// the shared temporary folder (an export the user named so through the save dialog).
TEST_F(ShownWorkbooks, NothingElseOfTheirNameIsRemoved) {
  namespace fs = std::filesystem;
  const AnsiString victim = dir_ + "victim.xls";
  std::ofstream(HostPath(victim)) << "kept";
  auto file = [](const AnsiString& Name, const char* Content) {
    std::ofstream(HostPath(Name)) << Content;
    return Name;
  };
  const struct {
    const char* What;
    std::function<AnsiString()> Make;  // the name that must stand
  } cases[] = {
      {"a user's export under that name in the shared folder",
       [&] { return file(Tmp() + "塔维智能电话本-77777-1.xls", "exported"); }},
      {"another user's file of that name in the shared folder",
       [&] {
         const AnsiString f = file(Tmp() + "塔维智能电话本-77777-2.xls", "another user's");
         if (::geteuid() == 0) {
           EXPECT_EQ(::chown(HostPath(f).c_str(), testsupport::kNobody, testsupport::kNobody), 0);
         }
         return f;
       }},
      {"an unmarked workbook of an earlier version",
       [&] { return file(Run() + "塔维智能电话本-99999-1.xls", "contacts"); }},
      {"a file in a mark's place that is no mark",
       [&] {
         file(Run() + ".塔维智能电话本-99999-2.xls.shown", "notes");
         return file(Run() + "塔维智能电话本-99999-2.xls", "contacts");
       }},
      {"a link in a shown workbook's place",
       [&] {
         const AnsiString shown = ShowInKilledRun();
         fs::remove(HostPath(shown));
         fs::create_symlink(HostPath(victim), HostPath(shown));
         return shown;
       }},
      {"a folder in a shown workbook's place",
       [&] {
         const AnsiString shown = ShowInKilledRun();
         fs::remove(HostPath(shown));
         fs::create_directory(HostPath(shown));
         return shown;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Clear();
    const AnsiString kept = c.Make();
    // Beside it, what a killed run left as it was, which goes.
    const AnsiString left = ShowInKilledRun();
    struct stat before, after;
    ASSERT_EQ(::lstat(HostPath(kept).c_str(), &before), 0);
    RemoveShownWorkbooks(kBase);
    ASSERT_EQ(::lstat(HostPath(kept).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_FALSE(fs::exists(HostPath(left)));
    EXPECT_EQ(Content(victim), "kept");
  }

  // A workbook a running program shows, at another's start: it stays with its mark, so
  // that the program that shows it removes it at its close.
  Clear();
  const AnsiString shown = Show();
  const pid_t pid = testsupport::QuietFork();
  if (pid == 0) {
    RemoveShownWorkbooks(kBase);
    ::_exit(0);
  }
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  EXPECT_TRUE(fs::exists(HostPath(shown)));
  RemoveShownWorkbooks(kBase);
  EXPECT_EQ(Everything(Run()), std::vector<AnsiString>{});
}

}  // namespace
