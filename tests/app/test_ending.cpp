// A session's end (a logout, a signal, the display gone) in every phase of the long
// commands: the import (the workbook's reading, the deletion before it, the rows' storing,
// the commit), the grid's export (its text, its workbook), the whole table's export (its
// measuring, its writing) and the pinyin conversion. Each is given up where the end comes,
// at the next look of its work, undone whole and told to nobody. Before, the import's
// reading and its deletion went on to their end (24 to 70 s at a million contacts) and the
// session's end was heard only between two rows.
#include "failing_writes.h"
#include "menu_fixture.h"

#include "platform/core/giveup.h"
#include "platform/data/adodb.h"
#include "platform/data/tablecache.h"
#include "platform/data/workbook.h"
#include "platform/vcl/clipbrd.h"
#include "platform/win/sessionend.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace apptest {
namespace {

namespace fs = std::filesystem;
using TNames = std::vector<AnsiString>;

// The book's contacts and the workbook's rows: enough that each phase looks several times,
// few enough that every moment runs in a fraction of a second under the sanitizers.
constexpr int kBook = 1500;
constexpr int kRows = 1000;

// The moments of a phase the end comes at: its first look, its middle one, its last.
std::vector<int> Moments(int Looks) {
  std::vector<int> at{1, (Looks + 1) / 2, Looks};
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

class EndingTest : public MenuTest {
 protected:
  void TearDown() override {
    SetGiveUpProbe(nullptr);
    ResetSessionEnd();
    MenuTest::TearDown();
  }

  // A fresh process on a book of Book contacts named 张N (their pinyin emptied when
  // Plain), with in.xls of kRows contacts named impN beside it.
  void Prepare(bool Plain = false, int Book = kBook) {
    Restart();
    ClearDir();
    ResetSessionEnd();
    // The desktop's opener, which the folder's clearing took.
    fs::create_directories(HostPath(Dir() + "bin"));
    WriteScript(Dir() + "bin/xdg-open", Dir() + "opened");
    std::vector<std::string> names;
    for (int i = 0; i < Book; ++i) names.push_back("张伟" + std::to_string(i));
    std::vector<TContact> many;
    for (const std::string& n : names) many.push_back({n.c_str(), "139"});
    MakeDatabase(many,
                 Plain ? std::vector<AnsiString>{"update book set py=null, fullpy=null"} : std::vector<AnsiString>{});
    TWorkbook book;
    TWorksheet& s = book.AddSheet("Sheet1");
    for (int k = 1; k <= 16; ++k) s.SetText(1, k, kExchangeColumns[k - 1]);
    for (int r = 0; r < kRows; ++r) {
      s.SetText(r + 2, 1, "imp" + IntToStr(r));
      s.SetText(r + 2, 2, IntToStr(r));
      s.SetText(r + 2, 12, "备注");
    }
    book.SaveToFile(Dir() + "in.xls");
    const std::string run = HostPath(Dir()) + "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    setenv("TMPDIR", run.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ASSERT_TRUE(StartBook());
    caption_ = frm_main->Caption();
  }

  // Runs Command with the session's end asked at the At-th look of the phase that Phase
  // names as each look comes (At 0: never). Answers the looks of each phase; Lingered is
  // how many came after the end was asked.
  std::map<std::string, int> Run(const std::function<void()>& Command, const std::function<std::string()>& Phase,
                                 const std::string& EndIn = "", int At = 0) {
    std::map<std::string, int> looks;
    lingered_ = 0;
    bool asked = false;
    SetGiveUpProbe([&] {
      if (asked) ++lingered_;
      const std::string phase = Phase();
      if (++looks[phase] == At && phase == EndIn) {
        RequestSessionEnd();
        asked = true;
      }
    });
    Command();
    SetGiveUpProbe(nullptr);
    return looks;
  }
  // Command ended at the first, middle and last look of each of Phases, as Looks counted
  // them in a run without an end, each time in a fresh book (Fresh); Ended checks what
  // the ending left.
  void EndAtEachMoment(const std::map<std::string, int>& Looks, const std::vector<std::string>& Phases,
                       const std::function<void()>& Fresh, const std::function<void()>& Command,
                       const std::function<std::string()>& Phase, const std::function<void()>& Ended) {
    for (const std::string& p : Phases) {
      ASSERT_GT(Looks.count(p), 0u) << p << " never looked for the end";
      for (const int at : Moments(Looks.at(p))) {
        SCOPED_TRACE(p + " at look " + std::to_string(at) + " of " + std::to_string(Looks.at(p)));
        ASSERT_NO_FATAL_FAILURE(Fresh());
        Run(Command, Phase, p, at);
        Ended();
      }
    }
  }
  // Where the main window's caption says the import is.
  std::string ImportPhase() const {
    const AnsiString c = frm_main->Caption();
    return c == caption_ ? "reading" : c == "正在删除原有记录..." ? "deleting" : "storing";
  }
  void Import() {
    answers = {IDYES, IDYES};
    Choose({frm_main->n_imp, frm_main->Excel3}, {[&] { AnswerFileDialog(Dir() + "in.xls"); }});
  }

  // The command left nothing behind: asked nothing more, the book's connection outside
  // a transaction, the window as it was, and the program ending.
  void ExpectEndedQuietly(const TNames& Asked) {
    EXPECT_EQ(messages, Asked);
    EXPECT_EQ(lingered_, 0) << "the work went on looking after the end";
    EXPECT_FALSE(frm_main->con1->InTransaction());
    EXPECT_EQ(frm_main->Caption(), caption_);
    EXPECT_TRUE(Application->Terminated());
  }
  // A search of the program's own connection, which its copy of the table answers, finds
  // the names the book's file holds, in the same order.
  void ExpectCopyAgrees() {
    auto names = [](TADOConnection* Con) {
      std::vector<AnsiString> found;
      auto* q = new TADOQuery(nullptr);
      q->SetConnection(Con);
      q->SQL()->SetText("select 姓名, 号码1, id from book order by 姓名");
      q->Open();
      for (; !q->Eof(); q->Next()) found.push_back(q->Fields()->Fields(0)->AsString());
      q->Free();
      return found;
    };
    TTableCache* copy = frm_main->con1->TableCopy();
    ASSERT_NE(copy, nullptr);
    const int served = copy->Served();
    const std::vector<AnsiString> mine = names(frm_main->con1);
    EXPECT_EQ(copy->Served(), served + 1) << "the copy did not answer";
    auto* con = new TADOConnection(nullptr);
    con->SetConnectionString("Data Source=" + DbFile());
    EXPECT_EQ(mine, names(con));
    con->Free();
  }
  // Every workbook written under the run folder (the grid's export's).
  std::vector<std::string> Workbooks() {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(HostPath(Dir()) + "run"))
      if (e.is_regular_file()) found.push_back(e.path().string());
    return found;
  }

  AnsiString caption_;
  int lingered_ = 0;
  // Where the grid's export writes its workbook, whichever folder it takes (the runtime
  // folder is put back by the menu's fixture).
  testsupport::TEnvironment tmpDir_{"TMPDIR"};
};

// The import deleting every contact first, ended in each phase at its first, middle and
// last look: the book holds what it held, no imported row and no deletion, and the
// program's copy of it for the searches agrees, over a book of many pages and, at the
// first look of the deletion and of the storing (the reading touches no contact), of no
// contact to three. The deletion empties the table at once, which no row of it tells the
// copy.
TEST_F(EndingTest, AnImportEndedInAnyPhaseIsUndoneWhole) {
  auto import = [&] { Import(); };
  auto phase = [&] { return ImportPhase(); };
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const auto looks = Run(import, phase);
  ASSERT_EQ(Count("姓名 like 'imp%'"), kRows) << "the import runs whole without an end";
  ASSERT_NO_FATAL_FAILURE(ExpectCopyAgrees());
  auto fresh = [&] { Prepare(); };
  EndAtEachMoment(looks, {"reading", "deleting", "storing"}, fresh, import, phase, [&] {
    ExpectEndedQuietly({SDeleteBeforeImport, SConfirmDeleteAll});
    EXPECT_EQ(Count("1=1"), kBook);
    EXPECT_EQ(Count("姓名 like 'imp%'"), 0);
    ExpectCopyAgrees();
  });
  // Books of no contact to three, ended at the first look of the deletion and the storing
  // (the reading touches no contact).
  for (const int book : {0, 1, 2, 3})
    for (const char* at : {"deleting", "storing"}) {
      SCOPED_TRACE(std::to_string(book) + " contacts, " + at + " at its first look");
      ASSERT_NO_FATAL_FAILURE(Prepare(false, book));
      Run(import, phase, at, 1);
      ExpectEndedQuietly({SDeleteBeforeImport, SConfirmDeleteAll});
      EXPECT_EQ(Count("1=1"), book);
      EXPECT_EQ(Count("姓名 like 'imp%'"), 0);
      ExpectCopyAgrees();
    }
}

// The end as the commit writes the book: a store that has begun is finished, the import
// kept whole, and nobody is told.
TEST_F(EndingTest, AnImportEndedInItsCommitIsKeptWhole) {
  for (const bool deleteFirst : {true, false}) {
    SCOPED_TRACE(deleteFirst ? "deleting first" : "adding");
    ASSERT_NO_FATAL_FAILURE(Prepare());
    WatchDatabaseWrites("Callmere.mdb", [](int Nth) {
      if (Nth == 1) RequestSessionEnd();
    });
    frm_main->ImportFile(Dir() + "in.xls", deleteFirst);
    WatchDatabaseWrites("", nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(frm_main->con1->InTransaction());
    EXPECT_EQ(Count("姓名 like 'imp%'"), kRows);
    EXPECT_EQ(Count("1=1"), kRows + (deleteFirst ? 0 : kBook));
  }
}

// The pinyin conversion ended at its first, middle and last look: undone whole.
TEST_F(EndingTest, APinyinConversionEndedAnywhereIsUndoneWhole) {
  auto convert = [&] { Choose({frm_main->N_Convert}); };
  auto phase = [] { return "converting"; };
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  const auto looks = Run(convert, phase);
  ASSERT_EQ(Count("py is null"), 0) << "the conversion runs whole without an end";
  auto fresh = [&] { Prepare(true); };
  EndAtEachMoment(looks, {"converting"}, fresh, convert, phase, [&] {
    ExpectEndedQuietly({SConfirmConvert});
    EXPECT_EQ(Count("py is null and fullpy is null"), kBook);
    EXPECT_FALSE(frm_main->qry->ControlsDisabled());
  });
}

// The grid's export ended while its text is made or while its workbook is written: no
// workbook is left and no spreadsheet program opened.
TEST_F(EndingTest, AGridExportEndedInAnyPhaseLeavesNoWorkbook) {
  auto phase = [] { return IsClipboardFormatAvailable(CF_TEXT) ? "workbook" : "text"; };
  auto exportGrid = [&] { Choose({frm_main->n_imp, frm_main->Excel1}); };
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const auto looks = Run(exportGrid, phase);
  ASSERT_EQ(Opened().size(), 1u) << "the export runs whole without an end";
  auto fresh = [&] { Prepare(); };
  EndAtEachMoment(looks, {"text", "workbook"}, fresh, exportGrid, phase, [&] {
    ExpectEndedQuietly({});
    EXPECT_EQ(Workbooks(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(HostPath(Dir() + "opened")));
  });
}

// The whole table's export ended while it measures the rows or writes them, over no file
// and over a workbook already there: the file is as it was, with nothing beside it.
TEST_F(EndingTest, AWholeTableExportEndedInAnyPhaseLeavesTheFileAsItWas) {
  const AnsiString out = "out.xls";
  auto phase = [&] { return fs::exists(HostPath(Dir() + out + ".new.xls.partial")) ? "writing" : "measuring"; };
  auto exportAll = [&] { Choose({frm_main->n_imp, frm_main->Excel2}, {[&] { AnswerFileDialog(Dir() + out); }}); };
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const auto looks = Run(exportAll, phase);
  ASSERT_EQ(messages, TNames{SExported}) << "the export runs whole without an end";
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "over a workbook" : "over no file");
    auto fresh = [&] {
      Prepare();
      if (there) WriteBytes(Dir() + out, {'k', 'e', 'p', 't'});
    };
    EndAtEachMoment(looks, {"measuring", "writing"}, fresh, exportAll, phase, [&] {
      ExpectEndedQuietly({});
      std::vector<std::string> files;
      for (const auto& e : fs::directory_iterator(HostPath(Dir())))
        if (e.path().filename().string().rfind("out.xls", 0) == 0) files.push_back(e.path().filename().string());
      EXPECT_EQ(files, there ? std::vector<std::string>{"out.xls"} : std::vector<std::string>{});
      if (there) {
        EXPECT_EQ(Bytes(Dir() + out), (std::vector<char>{'k', 'e', 'p', 't'}));
      }
    });
  }
}

}  // namespace
}  // namespace apptest
