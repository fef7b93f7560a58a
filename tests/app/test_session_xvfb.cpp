// The contact book as the end of a session meets it: the real program, started on an X
// server of the test's own with an enciphered book, ended by SIGTERM (a logout, a
// shutdown), SIGHUP, SIGINT or by its display going away, while it is idle, while the edit
// dialog is open, in the pinyin conversion, in an import and after a copy. The program did not handle
// any of them: the book stayed deciphered in clear on disk until the next start. Each end
// now closes the book as the user's close does: kvt.dat deciphers to every contact saved
// before, no plain copy (nor its journal) stays, and the settings are written.
#include "program_xvfb.h"

#include "tests/support/x11/xselection.h"

#include <chrono>
#include <functional>
#include <iostream>

namespace apptest {
namespace {

namespace fs = std::filesystem;

// The contacts the long commands walk, beside kContacts: enough that neither command ends
// between two looks of the test at the screen.
constexpr int kWalked = 40000;

// How the session ends. With the display the session's log may go too (the program's
// output read by the session that ended): the program's words about the lost display
// then met a pipe nobody read, and SIGPIPE killed it in the middle of its close.
enum TEnd { kTerm, kHangUp, kInterrupt, kDisplayGone, kDisplayAndLogGone };
const TEnd kEnds[] = {kTerm, kHangUp, kInterrupt, kDisplayGone, kDisplayAndLogGone};
const char* EndName(TEnd End) {
  static const char* const names[] = {"SIGTERM", "SIGHUP", "SIGINT", "the display gone",
                                      "the display and the session's log gone"};
  return names[End];
}

class SessionEndXvfb : public ProgramXvfbTest {
 protected:
  // The master book of this run: kContacts and the walked contacts (their pinyin not yet
  // made), enciphered; and a workbook of as many contacts to import, none of them there.
  // With WideUnits the walked contacts' units are 90 characters: the grid's text of every
  // contact (4.3 MB) is past the test server's request limit.
  static std::string MasterDir(bool WideUnits = false) {
    if (WideUnits) {
      static const std::string wide = MakeMaster("/session-master-wide/", AnsiString(90, 'u'));
      return wide;
    }
    static const std::string plain = MakeMaster("/session-master/", "");
    return plain;
  }
  static std::string MakeMaster(const std::string& Name, const AnsiString& Unit) {
    {
      const std::string d = RunDir() + Name;
      fs::create_directories(d);
      MakeEncipheredBook(d + "Callmere.mdb", [&](TADOConnection& con) {
        for (const TContact& c : kContacts)
          con.Execute("insert into book (姓名, 号码1, 分组, py, fullpy) values ('" + SqlText(c.Name) + "', '" +
                      c.Phone1 + "', '" + SqlText(c.Group) + "', '" + SqlText(GetPinyin(c.Name, 4, 255)) + "', '" +
                      SqlText(GetPinyin(c.Name, 1, 255)) + "')");
        for (int i = 0; i < kWalked; ++i)
          con.Execute("insert into book (姓名, 号码1, 单位, py, fullpy) values ('张" + IntToStr(i) + "', '" +
                      IntToStr(i) + "', '" + Unit + "', 'x', 'x')");
      });
      // The workbook: the walked contacts renamed, through the driver the export uses.
      const AnsiString source = d + "import.mdb";
      testsupport::CreateDatabase(source, StarterDatabaseSchema());
      auto* con = new TADOConnection(nullptr);
      con->SetConnectionString("Data Source=" + source);
      con->Open();
      con->BeginTrans();
      for (int i = 0; i < kWalked; ++i)
        con->Execute("insert into book (姓名, 号码1) values ('imp" + IntToStr(i) + "', '" + IntToStr(i) + "')");
      con->CommitTrans();
      AnsiString columns;
      for (const char* c : kExchangeColumns) columns += AnsiString(columns.empty() ? "" : ",") + c;
      con->Execute("select " + columns + " into [excel 8.0;database=" + d + "i.xls].[塔维智能电话本] from book");
      con->Free();
      return d;
    }
  }

  // The program directory as a user's: the program, the enciphered book, the workbook and
  // settings without the key only a close writes (wsMaximized), the group shown Group (0:
  // all of them).
  void Prepare(int Group = 2, bool WideUnits = false) {
    group_ = Group;
    ClearDir();
    const std::string dir = HostPath(Dir());
    for (const char* f : {"kvt.dat", "i.xls"}) fs::copy_file(MasterDir(WideUnits) + f, dir + f);
    PlaceProgram();
    WriteIni("[Book]\nQ_All=1\nWidth=700\nHeight=500\nLeft=30\nTop=40\nGroup=" + std::to_string(Group) + "\n");
  }

  // The program's words read from a pipe by the test where the session's log goes at the
  // end.
  void Launch() override {
    if (end_ != kDisplayAndLogGone) return ProgramXvfbTest::Launch();
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    logReader_ = pipeEnds[0];
    ProgramXvfbTest::Launch(pipeEnds[1]);
    close(pipeEnds[1]);
  }
  std::string MainTitle() {
    for (const TXTopWindow& w : x_->Windows())
      if (!w.Popup && w.Window == mainWindow_) return Utf8ToAnsi(w.Title);
    return std::string();
  }
  // The moments the session ends at.
  void EditDialogOpen() {
    x_->Tap("n", "Control_L");
    ASSERT_TRUE(HasKeyboard("编辑")) << Shown();
    // A name typed and not saved: the dialog ends as cancelled.
    x_->TapText("unsaved");
  }
  // A contact's name in the main window's caption.
  bool LongCommandNaming(const char* Prefix) {
    return testsupport::PollUntil([&] { return MainTitle().rfind(Prefix, 0) == 0; }, 30000);
  }
  void Converting() {
    // From the menu's end: 退出, 帮助, 访问软件主页, 关于, 设置, 拼音转换; then OK.
    ASSERT_NO_FATAL_FAILURE(Command(6));
    ASSERT_TRUE(HasKeyboard("提示")) << Shown();
    x_->Tap("Return");
    ASSERT_TRUE(LongCommandNaming("张")) << "the conversion did not run: " << MainTitle();
  }
  void ImportFileDialog() {
    // From the menu's start: 新增, 删除, 提取, 发送邮件, 访问主页, 语音报号, 导入导出; there
    // the last, 从模板导入. Both questions answered Yes: the contacts are deleted first.
    ASSERT_NO_FATAL_FAILURE(Command(-7, 1));
    const unsigned long first = NewWindowWithKeyboard(0);
    ASSERT_NE(first, 0u) << "no question";
    x_->Tap("Return");
    ASSERT_NE(NewWindowWithKeyboard(first), 0u) << "no second question";
    x_->Tap("Return");
    ASSERT_TRUE(HasKeyboard("选择导入文件(建议生成模板后将您的信息复制过来),遇空行停止")) << Shown();
  }
  void Importing() {
    ASSERT_NO_FATAL_FAILURE(ImportFileDialog());
    x_->TapText("i.xls");
    x_->Tap("Return");
    ASSERT_TRUE(LongCommandNaming("imp")) << "the import did not run: " << MainTitle();
  }

  // The session ends, a second signal following the first at once: it must start no
  // second close.
  void End(TEnd End) {
    endedAt_ = std::chrono::steady_clock::now();
    if (End == kDisplayAndLogGone) CloseLog();
    if (End == kDisplayGone || End == kDisplayAndLogGone) {
      x_->Close();
      server_->Kill();
      return;
    }
    const int signal = End == kTerm ? SIGTERM : End == kHangUp ? SIGHUP : SIGINT;
    ASSERT_EQ(kill(pid_, signal), 0);
    kill(pid_, SIGTERM);
  }
  // The program ended by itself, in good order.
  void AwaitExit() { AwaitExitSince(endedAt_); }
  void CloseLog() {
    if (logReader_ >= 0) close(logReader_);
    logReader_ = -1;
  }
  void Stop() override {
    CloseLog();
    ProgramXvfbTest::Stop();
  }

  // What the close left: no plain copy, kvt.dat whole, the settings written. Answers the
  // contacts' rows (name, py, fullpy) of the deciphered book.
  void ExpectClosed() {
    const std::string dir = HostPath(Dir());
    EXPECT_FALSE(fs::exists(dir + "Callmere.mdb")) << "the book stayed in clear";
    EXPECT_FALSE(fs::exists(dir + "Callmere.mdb-journal"));
    EXPECT_FALSE(fs::exists(dir + "Callmere.mdb-wal"));
    TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadString("Book", "wsMaximized", "none"), "0") << "the close wrote no settings";
    EXPECT_EQ(ini.ReadInteger("Book", "Group", -1), group_);
    EXPECT_EQ(ini.ReadInteger("Book", "Width", 0), 700);
    EXPECT_EQ(ini.ReadInteger("Book", "Left", 0), 30);
    EXPECT_TRUE(ini.ReadBool("Book", "Q_All", false));
    ASSERT_TRUE(DecipherFile(DatFile(), DbFile(), Key1234()));
  }
  // The book holds every contact it held before, and none other.
  void ExpectEveryContact() {
    EXPECT_EQ(Count("1=1"), static_cast<int>(kContacts.size()) + kWalked);
    for (const TContact& c : kContacts) EXPECT_EQ(Count("姓名='" + SqlText(c.Name) + "'"), 1) << c.Name;
  }

  // Each end at a moment: the program opened, brought to the moment, ended; then Check on
  // the deciphered book.
  void EachEnd(
      const std::function<void()>& Moment, const std::function<void()>& Check = [] {}) {
    for (TEnd end : kEnds) {
      SCOPED_TRACE(EndName(end));
      end_ = end;
      Prepare();
      ASSERT_NO_FATAL_FAILURE(Open());
      ASSERT_NO_FATAL_FAILURE(Moment());
      ASSERT_NO_FATAL_FAILURE(End(end));
      ASSERT_NO_FATAL_FAILURE(AwaitExit());
      ASSERT_NO_FATAL_FAILURE(ExpectClosed());
      ExpectEveryContact();
      Check();
      Stop();
      if (HasFailure()) return;
    }
  }

  TEnd end_ = kTerm;
  std::chrono::steady_clock::time_point endedAt_;
  int group_ = 2;
  int logReader_ = -1;  // the session's log where the test reads it
};

TEST_F(SessionEndXvfb, WhileIdle) {
  EachEnd([] {});
}

TEST_F(SessionEndXvfb, WhileTheEditDialogIsOpen) {
  EachEnd([&] { EditDialogOpen(); }, [&] { EXPECT_EQ(Count("姓名='unsaved'"), 0) << "the dialog saved"; });
}

// The other modal windows a user leaves open: a message box, a question, the file dialogs.
// Each ends as cancelled, nothing of its command done, the book closed.
TEST_F(SessionEndXvfb, WhileAModalWindowIsOpen) {
  struct TCase {
    const char* What;
    std::function<void()> Open;
  };
  const TCase cases[] = {
      {"the message box after a copy (提取, 全部信息)",
       [&] {
         ASSERT_NO_FATAL_FAILURE(Command(-3, 1));
         ASSERT_NE(NewWindowWithKeyboard(0), 0u) << Shown();
       }},
      {"the import's first question",
       [&] {
         ASSERT_NO_FATAL_FAILURE(Command(-7, 1));
         ASSERT_NE(NewWindowWithKeyboard(0), 0u) << Shown();
       }},
      {"the import's file dialog, the deletion asked for",
       [&] {
         ASSERT_NO_FATAL_FAILURE(ImportFileDialog());
         x_->TapText("i.xl");
       }},
      {"the settings dialog",
       [&] {
         ASSERT_NO_FATAL_FAILURE(Command(5));
         ASSERT_TRUE(HasKeyboard("设置")) << Shown();
       }},
      {"the export's save dialog",
       [&] {
         ASSERT_NO_FATAL_FAILURE(Command(-7, 3));
         ASSERT_TRUE(HasKeyboard("导出为...")) << Shown();
         x_->TapText("out.xl");
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EachEnd(c.Open, [&] {
      EXPECT_FALSE(fs::exists(HostPath(Dir()) + "out.xls"));
      EXPECT_FALSE(fs::exists(HostPath(Dir()) + "out.xl"));
    });
    if (HasFailure()) return;
  }
}

// The password asked at the start, half typed: the program ends with the book never
// deciphered, kvt.dat as it was.
TEST_F(SessionEndXvfb, WhileThePasswordIsAsked) {
  for (TEnd end : kEnds) {
    SCOPED_TRACE(EndName(end));
    end_ = end;
    Prepare();
    const std::vector<char> before = Bytes(DatFile());
    ASSERT_NO_FATAL_FAILURE(AskedThePassword());
    x_->TapText("1234");
    ASSERT_NO_FATAL_FAILURE(End(end));
    ASSERT_NO_FATAL_FAILURE(AwaitExit());
    EXPECT_FALSE(fs::exists(HostPath(DbFile()))) << "the book deciphered";
    EXPECT_TRUE(Bytes(DatFile()) == before) << "kvt.dat changed";
    Stop();
    if (HasFailure()) return;
  }
}

// The conversion ends between two contacts and is undone whole.
TEST_F(SessionEndXvfb, InThePinyinConversion) {
  EachEnd([&] { Converting(); }, [&] { EXPECT_EQ(Count("py='x' and fullpy='x'"), kWalked) << "a conversion kept"; });
}

// The import ends between two rows and is undone whole, the deletion before it too.
TEST_F(SessionEndXvfb, InAnImport) {
  EachEnd([&] { Importing(); }, [&] { EXPECT_EQ(Count("姓名 like 'imp%'"), 0); });
}

// The whole table's export, ended as soon as its file is chosen: wherever the end finds
// it, the file chosen is there whole or not at all, and nothing is left beside it.
TEST_F(SessionEndXvfb, InAnExport) {
  EachEnd(
      [&] {
        ASSERT_NO_FATAL_FAILURE(Command(-7, 3));
        ASSERT_TRUE(HasKeyboard("导出为...")) << Shown();
        x_->TapText("out.xls");
        x_->Tap("Return");
      },
      [&] {
        for (const AnsiString& name : ListDirectory(Dir(), "out.xls*", false))
          EXPECT_EQ(name, "out.xls") << "left beside the export: " << name;
      });
}

// The display gone after a copy (提取, 全部信息, the grid's export): the book was closed, and
// the process then waited for ever in the clipboard connection's close (three of three;
// none without a copy). Now it ends with the book closed and enciphered, also where the
// server goes while another program reads the grid's text a piece at a time.
TEST_F(SessionEndXvfb, TheDisplayGoneAfterACopy) {
  const struct {
    const char* Why;
    int Keys, Sub;     // the command, as Command takes it
    bool Told;         // "已提取到剪贴板!" answered first
    bool Incremental;  // another program reads the text by pieces as the server goes
  } cases[] = {
      // From the start of the 提取 submenu, wrapping upwards: 全部信息 (its last), 姓名 (its first).
      {"全部信息", -3, 1, true, false},
      {"姓名", -3, 16, false, false},
      // 导入导出's first, 导出当前表格到Excel, every group shown, the units wide. The server
      // takes 4 MB in one request at most: the grid's text goes by pieces.
      {"导出当前表格到Excel, read by pieces", -7, 4, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    end_ = kDisplayGone;
    Prepare(c.Incremental ? 0 : 2, c.Incremental);
    ASSERT_NO_FATAL_FAILURE(
        Open(c.Incremental ? std::vector<std::string>{"-maxbigreqsize", "1"} : std::vector<std::string>{}));
    ASSERT_NO_FATAL_FAILURE(Command(c.Keys, c.Sub));
    if (c.Told) {
      // "已提取到剪贴板!": the copy is on the clipboard.
      const unsigned long box = NewWindowWithKeyboard(0);
      ASSERT_NE(box, 0u) << Shown();
      x_->Tap("Return");
    }
    ASSERT_TRUE(HasKeyboard(kMainCaption)) << Shown();
    std::optional<TXRequestor> reader;
    if (c.Incremental) {
      // Asked until the export's text is the clipboard's; one piece taken, the next not.
      reader.emplace(server_->Display());
      ASSERT_TRUE(reader->Connected());
      ASSERT_TRUE(testsupport::PollUntil(
          [&] { return reader->BeginIncremental("CLIPBOARD", "UTF8_STRING", 0, testsupport::Patience(5000)); }, 30000))
          << "the grid's text did not come by pieces\n"
          << Shown();
      std::string piece;
      ASSERT_TRUE(reader->TakePiece(piece, testsupport::Patience(5000)));
      ASSERT_FALSE(piece.empty());
    }
    ASSERT_NO_FATAL_FAILURE(End(kDisplayGone));
    ASSERT_NO_FATAL_FAILURE(AwaitExit());
    ASSERT_NO_FATAL_FAILURE(ExpectClosed());
    ExpectEveryContact();
    reader.reset();
    Stop();
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace apptest
