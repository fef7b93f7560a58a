// Start-up with its storage modes, the password dialog, the settings file and shutdown.
#include "app/U_Set.h"
#include "app/encrypt.h"
#include "app_fixture.h"
#include "auxlibs/startup/auxunits.h"
#include "auxlibs/ucl/uclunits.h"
#include "auxlibs/ucl/uclunitversioning.h"
#include "auxlibs/vx/vxclass.h"
#include "failing_writes.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/data/tablecache.h"
#include "tests/support/quiet_fork.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace apptest {
namespace {

// Every file of a folder with its bytes.
std::map<AnsiString, std::vector<char>> FolderBytes(const AnsiString& Dir) {
  std::map<AnsiString, std::vector<char>> files;
  for (const AnsiString& name : ListDirectory(Dir, "*", false)) {
    std::ifstream in(HostPath(Dir + name), std::ios::binary);
    files[name] = std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

const char* const kSecondRunDir = "BRISQUELL_SECOND_RUN_DIR";
const char* const kSecondRunOut = "BRISQUELL_SECOND_RUN_OUT";

// Two runs of one book: the second, a process of its own (this program again, on this
// test alone), started while the first is idle, in a dialog, and in the middle of the
// pinyin conversion's writing, plain and enciphered. Before, the second took the first
// one's working copy for a crash's leftover, its writes were refused in the database's
// English words, and its close said the book was kept in a file no longer there. It now
// says that another run has the book open and ends with every file of the folder as it
// was; the first goes on and closes as if alone. A first run killed holds nothing: the
// next run starts, and a leftover is told as a crash's.
TEST_F(AppTest, ASecondRunOfTheBookSaysSoAndTouchesNothing) {
  if (const char* dir = std::getenv(kSecondRunDir)) {
    // The second run: whether it started and what it said, one message a line.
    SetProgramFileName(AnsiString(dir) + "callmere");
    const bool started =
        FileExists(AnsiString(dir) + "kvt.dat") ? StartWithPassword(u"1234", u"5678", u"0012") : Start();
    std::ofstream out(std::getenv(kSecondRunOut), std::ios::binary);
    out << (started ? "started" : "ended") << "\n";
    for (const AnsiString& m : messages) out << m << "\n";
    if (started) frm_main->Close();
    return;
  }
  const testsupport::TTempDir outDir;
  const std::string outFile = outDir.HostDir() + "/second-run.txt";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The second run while the first waits where it is; the folder as it was around it. (The
  // second's own scratch folder is of a run of its own.)
  auto secondRun = [&] {
    const auto before = FolderBytes(Dir());
    const std::string command = std::string(kSecondRunDir) + "='" + HostPath(Dir()) + "' " + kSecondRunOut + "='" +
                                outFile + "' '" + self +
                                "' --gtest_filter=AppTest.ASecondRunOfTheBookSaysSoAndTouchesNothing >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(outFile, std::ios::binary);
    std::vector<std::string> said;
    for (std::string line; std::getline(in, line);) said.push_back(line);
    EXPECT_EQ(said, (std::vector<std::string>{"ended", SBookInUse}));
    EXPECT_TRUE(FolderBytes(Dir()) == before) << "the second run changed the folder";
  };
  const std::vector<AnsiString> book = {"O'Neil", "李四", "王五", "张三"};
  for (bool enciphered : {true, false}) {
    auto startFirst = [&] {
      Restart();
      ClearDir();
      MakeDatabase(kContacts, {"update book set py='', fullpy=''"});
      if (enciphered) EncipherBook(Key1234());
      return enciphered ? StartWithPassword(u"1234", u"5678", u"0012") : Start();
    };
    auto closeFirst = [&](const std::vector<AnsiString>& said) {
      EXPECT_EQ(messages, said) << "the first run went on as if alone";
      Search(u8"");
      EXPECT_EQ(Names(), book);
      messages.clear();
      frm_main->Close();
      EXPECT_EQ(messages, std::vector<AnsiString>{});
      EXPECT_EQ(FileExists(DbFile()), !enciphered);
    };
    {
      SCOPED_TRACE(enciphered ? "enciphered, the first idle" : "plain, the first idle");
      ASSERT_TRUE(startFirst());
      secondRun();
      closeFirst({});
    }
    {
      SCOPED_TRACE(enciphered ? "enciphered, the first in a dialog" : "plain, the first in a dialog");
      ASSERT_TRUE(startFirst());
      Script({secondRun, [] { Click(CentreOf(Up<Tfrm_set>()->btn_cancel)); }});
      frm_main->N_setClick(nullptr);
      closeFirst({});
    }
    {
      SCOPED_TRACE(enciphered ? "enciphered, the first converting" : "plain, the first converting");
      ASSERT_TRUE(startFirst());
      bool ran = false;
      WatchDatabaseWrites("Callmere.mdb-journal", [&](int nth) {
        if (nth == 4) secondRun();
        ran = ran || nth == 4;
      });
      frm_main->N_ConvertClick(nullptr);
      WatchDatabaseWrites("", nullptr);
      EXPECT_TRUE(ran) << "the conversion's writing reached the moment";
      closeFirst({SConfirmConvert, SConverted});
    }
    {
      SCOPED_TRACE(enciphered ? "enciphered, the first killed" : "plain, the first killed");
      Restart();
      ClearDir();
      MakeDatabase();
      if (enciphered) EncipherBook(Key1234());
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      const pid_t pid = testsupport::QuietFork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        const bool started = enciphered ? StartWithPassword(u"1234", u"5678", u"0012") : Start();
        const char b = started ? 's' : 'e';
        if (::write(fds[1], &b, 1) != 1) _exit(5);
        for (;;) ::pause();
      }
      ::close(fds[1]);
      char b = 0;
      pollfd in{fds[0], POLLIN, 0};
      EXPECT_TRUE(::poll(&in, 1, 120000) == 1 && ::read(fds[0], &b, 1) == 1 && b == 's') << "the first run started";
      ::close(fds[0]);
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      Restart();
      ASSERT_TRUE(enciphered ? StartWithPassword(u"1234", u"5678", u"0012") : Start());
      closeFirst(enciphered ? std::vector<AnsiString>{SRecovered} : std::vector<AnsiString>{});
    }
  }
}

// A plain copy beside kvt.dat is what an enciphered run left when it ended without its
// close: the book stays enciphered, asks its key, and the copy's work is kept.
TEST_F(AppTest, APlainCopyLeftBesideKvtIsUsedUnderTheKeyAndEncipheredAgain) {
  MakeDatabase();
  EncipherBook(Key1234());
  const std::vector<char> dat = Bytes(DatFile());
  // The interrupted run had added 赵六.
  MakeDatabase(kContacts, {"insert into book (姓名) values ('赵六')"});
  const std::vector<char> work = Bytes(DbFile());

  // A wrong key or a cancelled dialog ends the start with both files as they were.
  Script(
      {[] { InjectText(u"1111"); }, [] { InjectText(u"2222"); }, [] { InjectText(u"3333"); }, [] { Key(VK_RETURN); }});
  EXPECT_FALSE(Start());
  EXPECT_EQ(messages, (std::vector<AnsiString>{AnsiString(SCannotConnect) +
                                               Format(SCannotOpenWhy, {DatFile(), SWrongKey, SDatUnchanged})}));
  EXPECT_EQ(Bytes(DbFile()), work);
  EXPECT_EQ(Bytes(DatFile()), dat);
  EXPECT_FALSE(FileExists(DatFile() + ".check"));
  Restart();
  Script({[] { Key(VK_ESCAPE); }});
  EXPECT_FALSE(Start());
  EXPECT_EQ(Bytes(DbFile()), work);

  Restart();
  ASSERT_TRUE(StartWithPassword(u"1234", u"5678", u"0012"));
  EXPECT_EQ(StorageMode, 0);
  EXPECT_EQ(messages, (std::vector<AnsiString>{SRecovered}));
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"O'Neil", "李四", "王五", "张三", "赵六"}));
  frm_main->Close();
  EXPECT_FALSE(FileExists(DbFile()));
  EXPECT_FALSE(FileExists(DatFile() + ".check"));
  ASSERT_TRUE(DecipherFile(DatFile(), Dir() + "back.mdb", Key1234()));
  EXPECT_EQ(Bytes(Dir() + "back.mdb"), work);
}

TEST_F(AppTest, EncipheredBookOpensWithTheRightKeyAndIsEncipheredAgainAtClose) {
  MakeDatabase();
  EncipherBook(Key1234());
  ASSERT_TRUE(StartWithPassword(u"1234", u"5678", u"0012"));
  EXPECT_EQ(StorageMode, 0);
  EXPECT_EQ(FileKey.M, 1234);
  EXPECT_EQ(FileKey.A, 5678);
  EXPECT_EQ(FileKey.K, 12) << "leading zeros are allowed";
  EXPECT_EQ(Names().size(), 4u);
  // A change of this run must reach kvt.dat.
  frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
  frm_main->con1->Close();
  const std::vector<char> closed = Bytes(DbFile());
  frm_main->Close();
  EXPECT_FALSE(FileExists(DbFile()));
  ASSERT_TRUE(DecipherFile(DatFile(), Dir() + "back.mdb", Key1234()));
  EXPECT_EQ(Bytes(Dir() + "back.mdb"), closed);
  EXPECT_TRUE(messages.empty());
}

// The first search of a plain start and of an enciphered one (its book deciphered in one
// go or in parts side by side, as a large book is) is answered from the book read while
// the start went on, in the book's order; on one core nothing is read beside the start
// (the test failed on such a machine) and the search reads the book itself.
TEST_F(AppTest, TheFirstSearchTakesTheBookReadAheadPlainOrEnciphered) {
  for (const unsigned cores : {2u, 1u})
    for (const int parts : {-1, 0, 3}) {
      const bool enciphered = parts >= 0;
      SCOPED_TRACE((enciphered ? "enciphered in " + std::to_string(parts) + " parts" : std::string("plain")) +
                   ", cores " + std::to_string(cores));
      Restart();
      ClearDir();
      MakeDatabase();
      if (enciphered) EncipherBook(Key1234());
      const int taken = TTableCache::ReadAheadsTaken();
      TTableCache::AssumeCores(cores);
      UseDecipherParts(std::max(parts, 0));
      const bool started = enciphered ? StartWithPassword(u"1234", u"5678", u"0012") : Start();
      UseDecipherParts(0);
      ASSERT_TRUE(started);
      EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken + (cores > 1 ? 1 : 0));
      EXPECT_EQ(Names(), (std::vector<AnsiString>{"O'Neil", "李四", "王五", "张三"}));
      frm_main->Close();
      TTableCache::AssumeCores(0);
    }
}

// A book of exactly two contacts could not be opened: the grid hid its vertical bar where
// the window showed it, each flip sized the grid again, and every start died when the
// stack ran out (an enciphered book's working copy left in the clear). Small books and a
// large one, plain at two window sizes and enciphered, open with every name and close.
class SmallBookTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(SmallBookTest, OpensWithEveryNameAndClosesAgain) {
  const int n = GetParam();
  std::vector<AnsiString> names;
  for (int i = 0; i < n; ++i) names.push_back(Format("c%.2d", {i}));
  std::vector<TContact> contacts;
  for (const AnsiString& name : names) contacts.push_back({name.c_str()});
  struct Case {
    const char* how;
    bool enciphered;
    int width, height;
  } cases[] = {{"plain", false, 550, 400}, {"plain, larger", false, 1000, 760}, {"enciphered", true, 640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Restart();
    ClearDir();
    MakeDatabase(contacts);
    if (c.enciphered) EncipherBook(Key1234());
    WriteIni(Format("[Book]\nWidth=%d\nHeight=%d\n", {c.width, c.height}));
    ASSERT_TRUE(c.enciphered ? StartWithPassword(u"1234", u"5678", u"0012") : Start());
    EXPECT_EQ(frm_main->Height(), c.height);
    EXPECT_EQ(Names(), names);
    // The bar's thumb stands for the record number: something to scroll from two on.
    TDBGridEh* grid = frm_main->DBgrid;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->Handle(), SB_VERT, &si);
    const bool shown = (GetWindowLongA(grid->Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
    EXPECT_EQ(shown, n >= 2);
    EXPECT_EQ(ScrollRangeNeedsBar(si.nMin, si.nMax, si.nPage), shown);
    EXPECT_EQ(grid->DataLink()->RecordCount(), std::min(n, grid->DataLink()->BufferCount()));
    frm_main->Close();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(FileExists(DbFile()), !c.enciphered) << "the working copy is enciphered again";
    if (c.enciphered) {
      ASSERT_TRUE(DecipherFile(DatFile(), DbFile(), Key1234()));
      EXPECT_EQ(Count("1=1"), n);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Contacts, SmallBookTest, ::testing::Values(0, 1, 2, 3, 40));

// Each start-up that ends before the book opens: its message, and what stays on disk.
TEST_F(AppTest, StartUpsThatEndQuitWithTheirMessage) {
  struct Case {
    const char* what;
    bool plain, dat;    // files made before the start
    bool garbagePlain;  // Callmere.mdb is no database
    std::vector<std::function<void()>> steps;
    std::vector<AnsiString> messages;  // how each message starts
    bool dbAfter;
  } cases[] = {
      {"no data file", false, false, false, {}, {SNoDataFile}, false},
      {"wrong password",
       false,
       true,
       false,
       {[] { InjectText(u"1111"); }, [] { InjectText(u"2222"); }, [] { InjectText(u"3333"); }, [] { Key(VK_RETURN); }},
       {AnsiString(SCannotConnect) + Format(SCannotOpenWhy, {DatFile(), SWrongKey, SDatUnchanged})},
       false},
      {"password dialog cancelled", false, true, false, {[] { Key(VK_ESCAPE); }}, {}, false},
      {"plain file unreadable: kept",
       true,
       false,
       true,
       {},
       {AnsiString(SCannotConnect) + "\r\n\r\n" + DbFile() + ": " +
        Format(SBookNotADatabase, {AnsiString()}).substr(0, 12)},
       true},
  };
  for (const Case& c : cases) {
    ClearDir();
    Restart();
    std::vector<char> dat;
    if (c.dat) {
      MakeDatabase();
      EncipherBook(Key1234());
      dat = Bytes(DatFile());
    }
    if (c.plain) WriteBytes(DbFile(), std::vector<char>(4096, 'x'));
    Script(c.steps);
    EXPECT_FALSE(Start()) << c.what;
    ASSERT_EQ(messages.size(), c.messages.size()) << c.what;
    for (size_t i = 0; i < messages.size(); ++i)
      EXPECT_EQ(messages[i].substr(0, c.messages[i].size()), c.messages[i]) << c.what;
    EXPECT_EQ(FileExists(DbFile()), c.dbAfter) << c.what;
    if (c.dat) {
      EXPECT_EQ(Bytes(DatFile()), dat) << c.what << ": kvt.dat is never touched by a failed start";
    }
    EXPECT_FALSE(frm_main && frm_main->Visible()) << c.what;
  }
}

// A plain book that opens but is not the book, or whose pages do not read, started with
// the window on an empty grid and a database's English words ("no such table: fieldSet.",
// then an exit with status 1; "database disk image is malformed."). The start says what
// failed, on which file, and that the file is as it was.
TEST_F(AppTest, APlainBookThatDoesNotServeSaysWhyAndStaysAsItWas) {
  // Enough contacts for the book's table and its name index to fill pages of their own.
  auto makeMany = [this] {
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("联系人" + std::to_string(i));
    std::vector<TContact> many;
    for (const std::string& n : names) many.push_back({n.c_str(), "13800000000"});
    MakeDatabase(many);
  };
  const struct {
    const char* what;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"no fieldset", [this] { MakeDatabase(kContacts, {"drop table fieldset"}); }, SBookWithoutTables},
      {"no book", [this] { MakeDatabase(kContacts, {"drop table book"}); }, SBookWithoutTables},
      {"a page that does not read",
       [this, makeMany] {
         makeMany();
         std::vector<char> bytes = Bytes(DbFile());
         for (size_t at = 2 * 4096; at + 4096 < bytes.size(); at += 4096)
           std::fill_n(bytes.begin() + static_cast<long>(at), 64, '\x5A');
         WriteBytes(DbFile(), bytes);
       },
       SBookDamaged},
      // Before: the start read only the table's own pages, so the book opened and every
      // later insert or change of a name failed on the damaged index.
      {"a page of the name index that does not read",
       [this, makeMany] {
         makeMany();
         sqlite3* db = nullptr;
         sqlite3_stmt* st = nullptr;
         ASSERT_EQ(sqlite3_open_v2(HostPath(DbFile()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
         sqlite3_prepare_v2(db, "select rootpage from sqlite_master where type = 'index' and tbl_name = 'book'", -1,
                            &st, nullptr);
         ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
         const long root = sqlite3_column_int(st, 0);
         sqlite3_finalize(st);
         sqlite3_close(db);
         std::vector<char> bytes = Bytes(DbFile());
         std::fill_n(bytes.begin() + (root - 1) * 4096, 64, '\x5A');
         WriteBytes(DbFile(), bytes);
       },
       SBookDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDir();
    Restart();
    c.make();
    const std::vector<char> before = Bytes(DbFile());
    EXPECT_FALSE(Start());
    ASSERT_EQ(messages.size(), 1u);
    const AnsiString told =
        AnsiString(SCannotConnect) + "\r\n\r\n" + DbFile() + ": " + Format(c.why, {AnsiString()}).substr(0, 12);
    EXPECT_EQ(messages[0].substr(0, told.size()), told) << AnsiToUtf8(messages[0]);
    EXPECT_NE(messages[0].find(SFileUnchanged), AnsiString::npos);
    EXPECT_EQ(Bytes(DbFile()), before);
    EXPECT_FALSE(frm_main && frm_main->Visible());
  }
}

TEST_F(AppTest, PasswordDialogTakesDigitsOnlyAndStaysOpenUntilEveryBoxHoldsANumber) {
  MakeDatabase();
  EncipherBook(Key1234());
  Tfrm_pass* p = nullptr;
  Script({
      [&] {
        p = Up<Tfrm_pass>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Caption(), "Password");
        EXPECT_EQ(p->ActiveControl(), p->Edit1);
        InjectText(u"1a2b");
      },
      [&] {
        EXPECT_EQ(p->Edit1->Text(), "12") << "letters are discarded";
        Key(VK_BACK);
      },
      [&] {
        EXPECT_EQ(p->Edit1->Text(), "1");
        InjectText(u"234");
      },
      [&] {
        EXPECT_EQ(p->ActiveControl(), p->Edit2) << "four digits move on";
        Key(VK_RETURN);
      },
      [&] {
        EXPECT_EQ(messages, (std::vector<AnsiString>{Format(SKeyGroupInvalid, {2})})) << "the empty box is named";
        EXPECT_TRUE(p->Visible());
        EXPECT_EQ(p->ActiveControl(), p->Edit2);
        // Text that arrived past the key filter (pasted) is refused the same way.
        p->Edit2->SetText("56x8");
        p->Edit3->SetText("12");
        Key(VK_RETURN);
      },
      [&] {
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_TRUE(p->Visible());
        EXPECT_EQ(FileKey.M, 0) << "nothing of a refused key is stored";
        p->Edit2->SetText("5678");
        Key(VK_RETURN);
      },
  });
  ASSERT_TRUE(Start());
  EXPECT_EQ(StorageMode, 0);
  EXPECT_EQ(FileKey.K, 12);
  EXPECT_EQ(Names().size(), 4u);
}

struct SettingsCase {
  const char* name;
  const char* ini;               // "" for no settings file
  int left, top, width, height;  // -1: the screen's width or height
  bool maximized;
  int group;
};

class SettingsTest : public AppTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsTest, WindowAndGroupFollowTheSettingsFileWithinBounds) {
  const SettingsCase& c = GetParam();
  MakeDatabase();
  if (*c.ini) WriteIni(c.ini);
  ASSERT_TRUE(Start());
  const int sw = Screen->Width(), sh = Screen->Height();
  EXPECT_EQ(frm_main->WindowState() == wsMaximized, c.maximized);
  if (!c.maximized) {
    EXPECT_EQ(frm_main->Left(), c.left);
    EXPECT_EQ(frm_main->Top(), c.top);
    EXPECT_EQ(frm_main->Width(), c.width < 0 ? sw : c.width);
    EXPECT_EQ(frm_main->Height(), c.height < 0 ? sh : c.height);
  }
  EXPECT_EQ(frm_main->cb_group->ItemIndex(), c.group);
  EXPECT_EQ(frm_main->cb_group->Items()->Strings(0), "全部");
}

INSTANTIATE_TEST_SUITE_P(
    Ini, SettingsTest,
    ::testing::Values(SettingsCase{"missing", "", 20, 20, 550, 400, false, 0},
                      SettingsCase{"too_small_and_negative", "[Book]\nWidth=300\nHeight=200\nLeft=-50\nTop=-1\n", 0, 0,
                                   550, 400, false, 0},
                      SettingsCase{"beyond_the_screen", "[book]\nWidth=99999\nHeight=99999\nLeft=99999\nTop=99999\n", 0,
                                   0, -1, -1, false, 0},
                      SettingsCase{"kept", "[BOOK]\nWidth=640\nHeight=480\nLeft=33\nTop=44\nGroup=2\n", 33, 44, 640,
                                   480, false, 2},
                      SettingsCase{"group_past_the_list", "[Book]\nGroup=7\n", 20, 20, 550, 400, false, 0},
                      SettingsCase{"group_negative", "[Book]\nGroup=-2\n", 20, 20, 550, 400, false, 0},
                      SettingsCase{"maximized", "[Book]\nwsMaximized=1\n", 0, 0, 0, 0, true, 0}),
    [](const ::testing::TestParamInfo<SettingsCase>& i) { return std::string(i.param.name); });

TEST_F(AppTest, MissingSettingsGiveTheDefaultsAndTheLayoutFollowsTheWindow) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ShowAllWhenEmpty);
  EXPECT_TRUE(AutoFitColumns);
  TFont* font = frm_main->DBgrid->Font();
  EXPECT_EQ(font->Name(), "宋体");
  EXPECT_EQ(font->Size(), 9);
  EXPECT_EQ(font->Color(), 0);
  EXPECT_TRUE(font->Style().Empty());
  EXPECT_EQ(AppDir, Dir());
  EXPECT_FALSE(frm_main->btn_save->Visible());
  EXPECT_EQ(frm_main->ActiveControl(), frm_main->edt) << "the search box has the focus";
  // The search box and the result take up what the window gives them.
  const int cw = frm_main->ClientWidth(), ch = frm_main->ClientHeight();
  EXPECT_EQ(frm_main->edt->Width(), cw - 74 - 160 - 54);
  EXPECT_EQ(frm_main->btn_save->Left(), cw - 74 - 12);
  EXPECT_EQ(frm_main->DBgrid->Width(), cw - 24);
  EXPECT_EQ(frm_main->DBgrid->Height(), ch - 87);
  // Menu items follow fieldset: captions of displayed fields, hidden items of the others.
  EXPECT_EQ(frm_main->n_xm->Caption(), "姓名");
  EXPECT_EQ(frm_main->N_1->Caption(), "手机");
  EXPECT_EQ(frm_main->N_HM1->Caption(), "手机");
  EXPECT_FALSE(frm_main->N_bm->Visible());
  EXPECT_FALSE(frm_main->N_HM4->Visible());
  EXPECT_TRUE(frm_main->N_3->Visible());
}

TEST_F(AppTest, OptionsAndGridFontAreReadFromTheSettingsFile) {
  MakeDatabase();
  WriteIni(
      "[book]\nQ_All=0\nOptimizeWidth=0\nDBgrid_FontName=Arial\nDBgrid_FontSize=12\n"
      "DBgrid_FontColor=255\nDBgrid_FontStyle=fsItalic\n");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ShowAllWhenEmpty);
  EXPECT_FALSE(AutoFitColumns);
  EXPECT_TRUE(Names().empty()) << "an empty box lists nobody";
  EXPECT_FALSE(frm_main->btn_save->Visible());
  TFont* font = frm_main->DBgrid->Font();
  EXPECT_EQ(font->Name(), "Arial");
  EXPECT_EQ(font->Size(), 12);
  EXPECT_EQ(font->Color(), 255);
  EXPECT_EQ(font->Style(), TFontStyles{fsItalic});
}

TEST_F(AppTest, ShutdownKeepsTheRestoredBoundsOfAMaximisedWindow) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  frm_main->SetBounds(30, 40, 600, 450);
  frm_main->cb_group->SetItemIndex(2);
  // A double-click on the caption asks with the low bits set.
  SendMessageA(frm_main->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE | 2, 0);
  Pump();
  EXPECT_EQ(frm_main->WindowState(), wsMaximized);
  EXPECT_EQ(SettingsIni->ReadInteger("Book", "Width", 0), 600) << "saved before the window grew";
  frm_main->Close();
  {
    TIniFile ini(IniFile());
    EXPECT_TRUE(ini.ReadBool("Book", "wsMaximized", false));
    EXPECT_EQ(ini.ReadInteger("Book", "Left", 0), 30);
    EXPECT_EQ(ini.ReadInteger("Book", "Top", 0), 40);
    EXPECT_EQ(ini.ReadInteger("Book", "Height", 0), 450);
    EXPECT_EQ(ini.ReadInteger("Book", "Group", 0), 2);
  }
  // The next run maximises again, over the same restored bounds.
  Restart();
  ASSERT_TRUE(Start());
  EXPECT_EQ(frm_main->WindowState(), wsMaximized);
  EXPECT_EQ(frm_main->cb_group->ItemIndex(), 2);
  SendMessageA(frm_main->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_EQ(frm_main->BoundsRect(), TRect(30, 40, 630, 490));
  frm_main->Close();
  TIniFile ini(IniFile());
  EXPECT_FALSE(ini.ReadBool("Book", "wsMaximized", true));
  EXPECT_EQ(ini.ReadInteger("Book", "Width", 0), 600);
}

// While a step of the program runs, a writer is brought to a pipe at the file's name now and
// then, which lets a reader that waits for one go on (as it ends); Waited tells whether one
// did.
class TPipeWatch {
 public:
  explicit TPipeWatch(const AnsiString& File) : path_(HostPath(File)), watch_([this] { Watch(); }) {}
  ~TPipeWatch() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    ended_.notify_all();
    watch_.join();
  }
  bool Waited() const { return waited_; }

 private:
  void Watch() {
    std::unique_lock<std::mutex> hold(lock_);
    // A step that reads without waiting holds the pipe open for a moment only.
    for (auto wait = std::chrono::seconds(3); !ended_.wait_for(hold, wait, [this] { return done_; });
         wait = std::chrono::seconds(1)) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      waited_ = true;
      ::close(fd);
    }
  }
  std::string path_;
  std::mutex lock_;
  std::condition_variable ended_;
  bool done_ = false;
  std::atomic<bool> waited_{false};
  std::thread watch_;
};

// A folder or a pipe under the settings file's name. The pipe stopped the start: its
// reading waited for a writer. The folder was read as no settings without a word. Now the
// start takes the defaults and says that the settings are neither read nor kept, once:
// maximising (which writes the bounds first) grows the window, the close neither says it
// again nor replaces the folder or the pipe, and kvt.dat gets this run's state and the
// plain copy goes, as at any close.
TEST_F(AppTest, AFolderOrAPipeForTheSettingsFileIsRefusedAtTheStartAndBlocksNothing) {
  for (const bool pipe : {false, true})
    for (const bool enciphered : {false, true}) {
      SCOPED_TRACE(std::string(pipe ? "a pipe" : "a folder") + (enciphered ? ", enciphered" : ", plain"));
      Restart();
      ClearDir();
      MakeDatabase();
      if (enciphered) EncipherBook(Key1234());
      if (pipe) ASSERT_EQ(::mkfifo(HostPath(IniFile()).c_str(), 0600), 0);
      else std::filesystem::create_directory(HostPath(IniFile()));
      auto watched = [&](const std::function<void()>& Step) {
        TPipeWatch watch(IniFile());
        Step();
        return !watch.Waited();
      };
      bool started = false;
      EXPECT_TRUE(watched([&] { started = enciphered ? StartWithPassword(u"1234", u"5678", u"0012") : Start(); }))
          << "the start waited on the pipe";
      ASSERT_TRUE(started);
      EXPECT_EQ(messages, std::vector<AnsiString>{Format(SSettingsRefused, {IniFile()})});
      EXPECT_EQ(frm_main->BoundsRect(), TRect(20, 20, 570, 420));
      EXPECT_TRUE(ShowAllWhenEmpty);
      EXPECT_TRUE(AutoFitColumns);
      EXPECT_EQ(frm_main->cb_group->ItemIndex(), 0);
      frm_main->cb_group->SetItemIndex(1);
      EXPECT_TRUE(watched([] {
        SendMessageA(frm_main->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        Pump();
      })) << "maximising waited on the pipe";
      EXPECT_EQ(frm_main->WindowState(), wsMaximized);
      frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
      frm_main->con1->Close();
      const std::vector<char> closed = Bytes(DbFile());
      EXPECT_TRUE(watched([] { frm_main->Close(); })) << "the close waited on the pipe";
      EXPECT_TRUE(Application->Terminated());
      EXPECT_EQ(messages.size(), 1u) << "told once";
      struct stat st {};
      ASSERT_EQ(::stat(HostPath(IniFile()).c_str(), &st), 0);
      EXPECT_TRUE(pipe ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode)) << "left as it was";
      EXPECT_EQ(FileExists(DbFile()), !enciphered) << "the plain copy stayed on disk";
      if (enciphered) {
        ASSERT_TRUE(DecipherFile(DatFile(), Dir() + "back.mdb", Key1234()));
        EXPECT_EQ(Bytes(Dir() + "back.mdb"), closed);
      }
    }
}

// The process that showed a hint ends cleanly: the hint window is freed once, with the
// application.
TEST_F(AppTest, ProcessEndsCleanlyAfterAHintWasShown) {
  MakeDatabase();
  EXPECT_EXIT(
      {
        if (!Start()) std::_Exit(3);
        const TPoint p = CentreOf(frm_main->edt);
        InjectMouseMove(p.X, p.Y);
        Pump();
        AdvanceClock(static_cast<DWORD>(Application->HintPause()) + 10);
        Pump();
        THintWindow* hint = Application->HintWindow();
        if (!hint || !hint->HandleAllocated() || !IsWindowVisible(hint->Handle())) std::_Exit(4);
        frm_main->Close();
        EndProcess();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The auxiliary libraries' units run from before the main window to after the exit.
TEST_F(AppTest, TheAuxiliaryUnitsStartBeforeTheBookAndEndAfterIt) {
  MakeDatabase();
  std::vector<std::string> trace;
  SetUnitTrace([&](const char* unit, bool starting) {
    const std::string name = unit;
    if (name == "UclResources" || name == "CnObjectLists") trace.push_back((starting ? "+" : "-") + name);
    if (starting && name == "UclResources") {
      EXPECT_FALSE(frm_main) << "before the main window";
    }
  });
  ASSERT_TRUE(Start());
  ASSERT_TRUE(VxApplication);
  ASSERT_TRUE(UnitVersionRegistry());
  EXPECT_EQ(UnitVersionRegistry()->Modules(0)->Count(), kUclUnitCount);
  EXPECT_EQ(VxApplication->TimerPool()->MinInterval(), 50);
  frm_main->Close();
  EndProcess();
  SetUnitTrace(nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"+UclResources", "+CnObjectLists", "-CnObjectLists", "-UclResources"}));
  EXPECT_FALSE(VxApplication);
  EXPECT_FALSE(UnitVersionRegistry());
}

}  // namespace
}  // namespace apptest
