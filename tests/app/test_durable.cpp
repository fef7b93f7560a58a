// The book through a power cut: the start-up and the shutdown stopped or failing at each
// step of their file replacements, what a power cut leaves found and told at the next
// start, and the order of syncs, renames and deletions at shutdown as the system sees it.
#include "app_fixture.h"
#include "failing_writes.h"

#include "platform/core/streams.h"
#include "platform/data/workbook.h"
#include "tests/support/quiet_fork.h"
#include "tests/support/tempdir.h"

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string_view>

namespace apptest {
namespace {

namespace fs = std::filesystem;

TFileKey BookKey() { return TFileKey{1234, 5678, 12}; }
const std::vector<AnsiString> kAllNames = {"O'Neil", "李四", "王五", "张三"};
const std::vector<AnsiString> kAllNamesAndNew = {"O'Neil", "李四", "王五", "张三", "赵六"};

class DurableTest : public AppTest {
 protected:
  void TearDown() override {
    SetDurableStepHook(nullptr);
    AppTest::TearDown();
  }
  // The book enciphered, as an enciphered-mode run leaves it.
  void MakeEncipheredBook() {
    MakeDatabase();
    EncipherBook(BookKey());
  }
  bool StartWithKey() { return StartWithPassword(u"1234", u"5678", u"0012"); }
  // A start as the user makes it: the password asked whenever kvt.dat is there (a plain
  // copy beside it is an interrupted run's work, taken once the key fits kvt.dat).
  bool StartAsUser() { return FileExists(DatFile()) ? StartWithKey() : Start(); }
  // The names of the whole book, as a fresh start finds them.
  std::vector<AnsiString> NamesAfterRestart() {
    Restart();
    if (!StartAsUser()) return {};
    Search(u8"");
    return Names();
  }
  // Runs the action in a child process, which ends where the hook stops it (or after
  // the action): the files are left as a process that stopped there leaves them.
  static void InChild(TDurableStepHook Hook, const std::function<void()>& Action) {
    const pid_t pid = testsupport::QuietFork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SetDurableStepHook(std::move(Hook));
      Action();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // A hook that stops the process at one step of replacing one file. Before the sync a
  // power cut may lose what was written: half of the temporary file goes.
  static TDurableStepHook StopAt(TDurableStep At, const AnsiString& Target) {
    return [At, Target](TDurableStep step, const AnsiString& file) {
      if (step != At || file != Target) return;
      if (step == dsWritten) {
        const AnsiString temp = DurableTempName(file);
        ::truncate(HostPath(temp).c_str(), FileSizeOf(temp) / 2);
      }
      _exit(0);
    };
  }
  static TDurableStepHook FailAt(TDurableStep At, const AnsiString& Target) {
    return [At, Target](TDurableStep step, const AnsiString& file) {
      if (step == At && file == Target) throw EWriteError("the disk failed");
    };
  }
  // A hook that refuses the steps At of the files Which takes as the system refuses them:
  // the file named, the reason its error's.
  static TDurableStepHook Refuse(std::vector<TDurableStep> At, std::function<bool(const AnsiString&)> Which,
                                 int Error) {
    return [At, Which, Error](TDurableStep step, const AnsiString& file) {
      if (std::find(At.begin(), At.end(), step) != At.end() && Which(file))
        RaiseFileError<EFCreateError>(Format(SFCreateError, {file}), Error);
    };
  }
};

const TDurableStep kSteps[] = {dsWritten, dsSynced, dsRenamed};

// The shutdown of an enciphered book stopped, or failing, at each step of writing
// kvt.dat, and stopped after the plain copy's deletion: every restart finds the whole
// book, with the contact added in the run.
TEST_F(DurableTest, ShutdownStoppedOrFailingAtEachStepLosesNothing) {
  auto runUntilClose = [&] {
    ClearDir();
    Restart();
    MakeEncipheredBook();
    ASSERT_TRUE(StartWithKey());
    frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
  };
  for (TDurableStep step : kSteps) {
    SCOPED_TRACE(::testing::Message() << "stopped at step " << step);
    runUntilClose();
    InChild(StopAt(step, DatFile()), [] { frm_main->Close(); });
    EXPECT_TRUE(FileExists(DbFile())) << "the plain copy stays until kvt.dat is in place";
    EXPECT_EQ(NamesAfterRestart(), kAllNamesAndNew);
    // A temporary kvt.dat was left and is gone now, told; a renamed one is simply there.
    // Either way the plain copy is the interrupted run's work, taken and told.
    const std::vector<AnsiString> told = step == dsRenamed ? std::vector<AnsiString>{SRecovered}
                                                           : std::vector<AnsiString>{SUnfinishedEncipher, SRecovered};
    EXPECT_EQ(messages, told);
    EXPECT_FALSE(FileExists(DurableTempName(DatFile())));
  }
  for (TDurableStep step : kSteps) {
    SCOPED_TRACE(::testing::Message() << "failing at step " << step);
    runUntilClose();
    SetDurableStepHook(FailAt(step, DatFile()));
    // The window closed all the same and said what failed, on which file, and where the
    // book is; "the disk failed" alone left the window open on an empty grid.
    EXPECT_NO_THROW(frm_main->Close());
    SetDurableStepHook(nullptr);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(messages,
              std::vector<AnsiString>{Format(SEncipherFailed, {DatFile(), AnsiString("the disk failed"), DbFile()})});
    EXPECT_TRUE(FileExists(DbFile()));
    EXPECT_EQ(NamesAfterRestart(), kAllNamesAndNew);
    // The next start tells what the close said, not that the run ended abnormally.
    EXPECT_EQ(messages, std::vector<AnsiString>{SKeptAtClose});
  }
  {
    SCOPED_TRACE("stopped after the deletion");
    runUntilClose();
    InChild(nullptr, [] { frm_main->Close(); });
    EXPECT_FALSE(FileExists(DbFile()));
    EXPECT_EQ(NamesAfterRestart(), kAllNamesAndNew);
    EXPECT_EQ(StorageMode, 0);
  }
}

// Before, the start after a close that could not write kvt.dat said that the last run had
// not ended normally, though that close had ended and said where the book was. The start
// now says what that close said, once; a start cancelled or refused leaves it to the next,
// and a crash of the run that takes the copy is told as a crash.
TEST_F(DurableTest, TheStartAfterACloseThatCouldNotWriteKvtSaysWhatTheCloseSaid) {
  const AnsiString mark = KeptAtCloseMark(DatFile());
  ClearDir();
  Restart();
  MakeEncipheredBook();
  ASSERT_TRUE(StartWithKey());
  frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
  SetDurableStepHook(FailAt(dsSynced, DatFile()));
  frm_main->Close();
  SetDurableStepHook(nullptr);
  ASSERT_EQ(messages,
            std::vector<AnsiString>{Format(SEncipherFailed, {DatFile(), AnsiString("the disk failed"), DbFile()})});
  EXPECT_TRUE(FileExists(mark));
  const std::vector<char> dat = Bytes(DatFile()), db = Bytes(DbFile());

  Restart();
  Script({[] { Key(VK_ESCAPE); }});
  EXPECT_FALSE(Start()) << "the password dialog cancelled";
  Restart();
  EXPECT_FALSE(StartWithPassword(u"1111", u"2222", u"3333"));
  EXPECT_TRUE(FileExists(mark));
  EXPECT_EQ(Bytes(DbFile()), db);
  EXPECT_EQ(Bytes(DatFile()), dat);

  // A run that takes the copy and is killed, while the message shows or after it, each
  // from the files as the close left them.
  auto asTheCloseLeftThem = [&] {
    Restart();
    WriteBytes(DbFile(), db);
    ReplaceFileDurably(mark, nullptr, 0);
  };
  for (bool atMessage : {true, false}) {
    SCOPED_TRACE(atMessage ? "killed at the message" : "killed after the message");
    asTheCloseLeftThem();
    InChild(nullptr, [this, atMessage] {
      SetMessageBoxHandler([atMessage](const AnsiString& text, const AnsiString&, UINT) -> int {
        if (text != SKeptAtClose) _exit(3);
        if (atMessage) _exit(0);
        return IDOK;
      });
      if (!StartWithKey()) _exit(4);
    });
    EXPECT_FALSE(FileExists(mark)) << "taken by the run that was killed";
    EXPECT_EQ(NamesAfterRestart(), kAllNamesAndNew);
    EXPECT_EQ(messages, std::vector<AnsiString>{SRecovered});
  }

  asTheCloseLeftThem();
  EXPECT_EQ(NamesAfterRestart(), kAllNamesAndNew);
  EXPECT_EQ(messages, std::vector<AnsiString>{SKeptAtClose});
  EXPECT_FALSE(FileExists(mark));
  messages.clear();
  frm_main->Close();
  EXPECT_EQ(messages, std::vector<AnsiString>{});
  EXPECT_FALSE(FileExists(DbFile()));
  EXPECT_EQ(NamesAfterRestart(), kAllNamesAndNew);
  EXPECT_EQ(messages, std::vector<AnsiString>{}) << "the close that wrote kvt.dat is told nothing of";
}

// Each way a close can fail, and what the next start says. Before, a close that wrote
// kvt.dat but could not delete the plain copy left every contact in clear text without a
// word, and the next start said the run had not ended normally; so did the start after a
// close in a read-only folder, which could write no mark. Where no mark can be written the
// next start tells it from the files; a real crash is still told as one.
TEST_F(DurableTest, EachWayACloseCanFailIsToldAtTheCloseAndAtTheNextStart) {
  const AnsiString full = "磁盘空间已满", denied = "没有写入这个文件夹或文件的权限", held = "文件正在被使用",
                   readOnly = "磁盘是只读的，不能写入";
  const auto inFolder = [this](const AnsiString& file) { return ExtractFilePath(file) == Dir(); };
  const AnsiString dat = DatFile(), db = DbFile();
  // The disk turned read-only once kvt.dat was in place.
  auto readOnlyOnceWritten = [dat] {
    auto written = std::make_shared<bool>(false);
    return [written, dat](TDurableStep step, const AnsiString& file) {
      if (*written) RaiseFileError<EFCreateError>(Format(SFCreateError, {file}), EROFS);
      *written = step == dsRenamed && file == dat;
    };
  };
  const AnsiString settingsLost = Format(SSettingsNotSaved, {IniFile()});
  auto unwritten = [&](const AnsiString& why) { return Format(SEncipherFailed, {dat, why, db}); };
  auto undeleted = [&](const AnsiString& why) { return Format(SPlainCopyUndeleted, {dat, db, why}); };
  struct Case {
    const char* what;
    bool closes;                        // false: the run ends without its close
    bool changes;                       // the run adds a contact
    TDurableStepHook atClose, atStart;  // the fault at the close and at the next start
    std::vector<AnsiString> closeSays;
    bool datWritten;  // kvt.dat holds the book the close had (else it is as it was)
    std::vector<AnsiString> startSays;
    bool starts;
    std::vector<AnsiString> laterSays = {};   // the start after the close that went through
    std::vector<AnsiString> mendedSays = {};  // the start once the fault is mended (when starts is false)
  } cases[] = {
      {"kvt.dat: the disk is full",
       true,
       true,
       Refuse(
           {dsWritten}, [dat](auto& f) { return f == dat; }, ENOSPC),
       nullptr,
       {unwritten(full)},
       false,
       {SKeptAtClose},
       true},
      // That close could make no mark: it wrote its verdict into the run's mark. The start
      // in the same folder goes on with the copy, as the close said: the key is checked on
      // kvt.dat with nothing written (it refused the copy the close had kept, for want of
      // room for a second one).
      {"kvt.dat: the folder is read-only",
       true,
       true,
       Refuse({dsWritten, dsDeleting}, inFolder, EACCES),
       Refuse({dsWritten, dsDeleting}, inFolder, EACCES),
       {settingsLost, unwritten(denied)},
       false,
       {SKeptAtClose},
       true},
      {"kvt.dat: the file is held",
       true,
       true,
       Refuse(
           {dsSynced}, [dat](auto& f) { return f == dat; }, EBUSY),
       nullptr,
       {unwritten(held)},
       false,
       {SKeptAtClose},
       true},
      // The start checks the key on kvt.dat with no copy of it (one it could not delete
      // stayed in clear text).
      {"the plain copy: the folder refuses deletes",
       true,
       true,
       Refuse({dsDeleting}, inFolder, EACCES),
       Refuse({dsDeleting}, inFolder, EACCES),
       {undeleted(denied)},
       true,
       {SLeftAtClose},
       true},
      {"the plain copy: the file is held",
       true,
       true,
       Refuse(
           {dsDeleting}, [db](auto& f) { return f == db; }, EBUSY),
       nullptr,
       {undeleted(held)},
       true,
       {SLeftAtClose},
       true},
      {"the plain copy: then the disk is read-only, no mark either",
       true,
       true,
       readOnlyOnceWritten(),
       Refuse({dsWritten, dsDeleting}, inFolder, EROFS),
       {undeleted(readOnly)},
       true,
       {SLeftAtClose},
       true},
      {"no close: the run crashed", false, true, nullptr, nullptr, {}, false, {SRecovered}, true},
      // kvt.dat deciphers to the plain copy's very bytes here too.
      {"no close: a run that changed nothing crashed", false, false, nullptr, nullptr, {}, false, {SRecovered}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDir();
    Restart();
    MakeEncipheredBook();
    const std::vector<char> datBefore = Bytes(dat);
    ASSERT_TRUE(StartWithKey());
    if (c.changes) frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
    const std::vector<AnsiString> book = c.changes ? kAllNamesAndNew : kAllNames;
    if (c.closes) {
      SetDurableStepHook(c.atClose);
      EXPECT_NO_THROW(frm_main->Close());
      SetDurableStepHook(nullptr);
      EXPECT_TRUE(Application->Terminated());
    }
    EXPECT_EQ(messages, c.closeSays);
    ASSERT_TRUE(FileExists(db)) << "the book stays in the plain copy";
    const std::vector<char> plain = Bytes(db);
    if (c.datWritten || !c.changes) {
      ASSERT_TRUE(DecipherFile(dat, Dir() + "back.mdb", BookKey()));
      EXPECT_EQ(Bytes(Dir() + "back.mdb"), plain) << "kvt.dat deciphers to the plain copy's bytes";
      DeleteFile(Dir() + "back.mdb");
    }
    if (!c.datWritten) {
      EXPECT_EQ(Bytes(dat), datBefore) << "kvt.dat as it was";
    }

    Restart();
    SetDurableStepHook(c.atStart);
    EXPECT_EQ(StartWithKey(), c.starts);
    SetDurableStepHook(nullptr);
    EXPECT_EQ(messages, c.startSays);
    if (!c.starts) {
      EXPECT_EQ(Bytes(db), plain) << "nothing written";
      Restart();
      ASSERT_TRUE(StartWithKey()) << "the fault mended";
      EXPECT_EQ(messages, c.mendedSays);
    }
    Search(u8"");
    EXPECT_EQ(Names(), book);
    messages.clear();
    frm_main->Close();
    EXPECT_EQ(messages, std::vector<AnsiString>{});
    EXPECT_FALSE(FileExists(db));
    EXPECT_EQ(NamesAfterRestart(), book);
    EXPECT_EQ(messages, c.laterSays) << "a close that went through is told nothing of";
    EXPECT_FALSE(FileExists(KeptAtCloseMark(dat)));
    EXPECT_FALSE(FileExists(UndeletedAtCloseMark(db)));
  }
}

// A close that cannot write kvt.dat, stopped at each step of writing its mark or while its
// message shows, or failing to write the mark as well: the next start finds the whole book
// and tells either what the close said or, when the close was stopped before its mark was
// in place, that the run did not end normally; no mark and no temporary file of one stays.
// (A close whose mark failed was told as a crash: it now writes into the run's mark.)
TEST_F(DurableTest, ACloseThatCouldNotWriteKvtStoppedAnywhereLosesNothing) {
  const AnsiString mark = KeptAtCloseMark(DatFile());
  struct Case {
    const char* what;
    TDurableStepHook markHook;  // at each step of writing the mark
    bool killedAtMessage;
    AnsiString told;  // by the next start
  } cases[] = {
      {"stopped once the mark is written", StopAt(dsWritten, mark), false, SRecovered},
      {"stopped once the mark is synced", StopAt(dsSynced, mark), false, SRecovered},
      {"stopped once the mark is renamed", StopAt(dsRenamed, mark), false, SKeptAtClose},
      {"killed while the message shows", nullptr, true, SKeptAtClose},
      {"the mark failing too", FailAt(dsSynced, mark), false, SKeptAtClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDir();
    Restart();
    MakeEncipheredBook();
    ASSERT_TRUE(StartWithKey());
    frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
    const TDurableStepHook markHook = c.markHook;
    const AnsiString dat = DatFile();
    InChild(
        [markHook, dat](TDurableStep step, const AnsiString& file) {
          if (step == dsSynced && file == dat) throw EWriteError("the disk failed");
          if (markHook) markHook(step, file);
        },
        [&c] {
          if (c.killedAtMessage)
            SetMessageBoxHandler([](const AnsiString&, const AnsiString&, UINT) -> int { _exit(0); });
          frm_main->Close();
        });
    EXPECT_TRUE(FileExists(DbFile()));
    EXPECT_EQ(NamesAfterRestart(), kAllNamesAndNew);
    EXPECT_EQ(messages, std::vector<AnsiString>{c.told});
    EXPECT_FALSE(FileExists(mark));
    EXPECT_FALSE(FileExists(DurableTempName(mark)));
  }
}

// The start-up decipher stopped or failing at each step of writing Callmere.mdb:
// kvt.dat is never touched and the next start opens the whole book.
TEST_F(DurableTest, StartUpStoppedOrFailingAtEachStepLosesNothing) {
  for (TDurableStep step : kSteps) {
    for (bool stop : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (stop ? "stopped" : "failing") << " at step " << step);
      ClearDir();
      Restart();
      MakeEncipheredBook();
      const std::vector<char> dat = Bytes(DatFile());
      // kvt.dat is deciphered into a copy that becomes the book once it opens.
      const AnsiString copy = DatFile() + ".check";
      if (stop) {
        InChild(StopAt(step, copy), [this] { StartWithKey(); });
      } else {
        SetDurableStepHook(FailAt(step, copy));
        EXPECT_FALSE(StartWithKey());
        SetDurableStepHook(nullptr);
      }
      EXPECT_FALSE(FileExists(DbFile())) << "no plain copy that did not open";
      EXPECT_EQ(Bytes(DatFile()), dat);
      EXPECT_EQ(NamesAfterRestart(), kAllNames);
      if (stop) {
        EXPECT_EQ(messages, std::vector<AnsiString>{SUnfinishedDecipher});
      }
      EXPECT_FALSE(FileExists(copy));
      EXPECT_FALSE(FileExists(DurableTempName(copy)));
    }
  }
}

// A write the system refuses says why in the program's words: the system's English
// ("Cannot create file ...: Is a directory") was all the message gave. Here a folder
// has taken the place of kvt.dat at the close, and of the plain copy at the start.
TEST_F(DurableTest, AWriteTheSystemRefusesSaysWhyInTheProgramsWords) {
  const AnsiString why = "目标是一个文件夹";
  auto folderAt = [](const AnsiString& file) {
    DeleteFile(file);
    fs::create_directory(HostPath(file));
    std::ofstream(HostPath(file) + "/kept") << "a file in the folder";
  };
  {
    SCOPED_TRACE("at the close");
    MakeEncipheredBook();
    ASSERT_TRUE(StartWithKey());
    folderAt(DatFile());
    messages.clear();
    EXPECT_NO_THROW(frm_main->Close());
    EXPECT_EQ(messages, std::vector<AnsiString>{Format(SEncipherFailed, {DatFile(), why, DbFile()})});
    EXPECT_TRUE(FileExists(DbFile())) << "the book stays where the message says";
  }
  {
    SCOPED_TRACE("at the start");
    ClearDir();
    Restart();
    MakeEncipheredBook();
    folderAt(DbFile());
    EXPECT_FALSE(StartWithKey());
    EXPECT_EQ(messages, std::vector<AnsiString>{
                            AnsiString(SCannotConnect) +
                            Format(SCannotOpenWhy, {DatFile(), Format(SDecipherFailed, {why}), SDatUnchanged})});
  }
}

bool EndsWith(const AnsiString& Text, const AnsiString& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// A start in a folder that refuses deletes, wherever a copy of the book it deciphered is to
// go: the copy checked under a wrong key, the copy beside a left-over one, a deciphered book
// that is refused, a copy an earlier start left. Before, each stayed in clear text without a
// word; each is now named with why it stays.
TEST_F(DurableTest, ADecipheredCopyThatCannotBeDeletedIsNeverLeftUnsaid) {
  const AnsiString denied = "没有写入这个文件夹或文件的权限";
  const AnsiString check = DatFile() + ".check";
  const auto inFolder = [this](const AnsiString& file) { return ExtractFilePath(file) == Dir(); };
  auto undeleted = [&](const AnsiString& File) { return Format(SDecipheredUndeleted, {File, denied}); };
  const struct {
    const char* What;
    std::function<void()> Make;
    bool RightKey;
    bool Starts;
    AnsiString Stays;              // the copy that stays
    std::vector<AnsiString> Told;  // how each message ends
  } cases[] = {
      {"a wrong key",
       [this] { MakeEncipheredBook(); },
       false,
       false,
       check,
       {SDatUnchanged + AnsiString("\r\n") + undeleted(check)}},
      // None is written: the key is checked on kvt.dat's head.
      {"beside a left-over copy",
       [this] {
         MakeEncipheredBook();
         MakeDatabase();
       },
       true,
       true,
       AnsiString(),
       {SRecovered}},
      {"a deciphered book refused",
       [this] {
         MakeDatabase(kContacts, {"drop table fieldset"});
         EncipherBook(BookKey());
       },
       true,
       false,
       DbFile(),
       {SDatUnchanged + AnsiString("\r\n") + undeleted(DbFile())}},
      {"left by an earlier start",
       [this, check] {
         MakeEncipheredBook();
         ASSERT_TRUE(DecipherFile(DatFile(), check, BookKey()));
       },
       true,
       true,
       AnsiString(),
       {undeleted(check), SUnfinishedDecipher}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ClearDir();
    Restart();
    c.Make();
    SetDurableStepHook(Refuse({dsDeleting}, inFolder, EACCES));
    EXPECT_EQ(c.RightKey ? StartWithKey() : StartWithPassword(u"1111", u"2222", u"3333"), c.Starts);
    SetDurableStepHook(nullptr);
    ASSERT_EQ(messages.size(), c.Told.size());
    for (size_t i = 0; i < messages.size(); ++i) EXPECT_TRUE(EndsWith(messages[i], c.Told[i])) << i;
    if (!c.Stays.empty()) {
      EXPECT_TRUE(FileExists(c.Stays)) << "the copy the message names";
    }
    if (c.Starts) frm_main->Close();
  }
}

// What a power cut (or an older version's unsynced writes) can leave, found at start:
// the user is told, the good copy opens, and the broken one is kept, never destroyed.
TEST_F(DurableTest, StartUpTellsWhatAPowerCutLeftAndKeepsEveryCopy) {
  std::vector<char> plain;  // a whole plain book's bytes
  struct Case {
    const char* what;
    std::function<void()> make;
    bool asks;  // for the password
    bool started;
    int mode;
    std::vector<AnsiString> messages;
    const char* keptAside;  // the file the broken copy is kept as
  } cases[] = {
      {"empty plain copy beside kvt.dat",
       [&] {
         MakeEncipheredBook();
         WriteBytes(DbFile(), {});
       },
       true,
       true,
       0,
       {Format(SPlainCopyDamaged, {"Callmere.mdb.damaged"})},
       "Callmere.mdb.damaged"},
      {"cut plain copy beside kvt.dat",
       [&] {
         MakeEncipheredBook();
         WriteBytes(DbFile(), std::vector<char>(plain.begin(), plain.begin() + plain.size() / 2));
       },
       true,
       true,
       0,
       {Format(SPlainCopyDamaged, {"Callmere.mdb.damaged"})},
       "Callmere.mdb.damaged"},
      {"cut plain book alone",
       [&] { WriteBytes(DbFile(), std::vector<char>(plain.begin(), plain.begin() + 3000)); },
       false,
       false,
       1,
       {SPlainBookDamaged},
       nullptr},
      {"empty kvt.dat alone", [&] { WriteBytes(DatFile(), {}); }, false, false, 0, {SEncipheredBookEmpty}, nullptr},
      {"empty kvt.dat beside the plain book",
       [&] {
         MakeDatabase();
         WriteBytes(DatFile(), {});
       },
       false,
       true,
       1,
       {Format(SEncipheredCopyEmpty, {"kvt.dat.damaged"})},
       "kvt.dat.damaged"},
      {"cut kvt.dat",
       [&] {
         MakeEncipheredBook();
         std::vector<char> dat = Bytes(DatFile());
         dat.resize(dat.size() - 4096);
         WriteBytes(DatFile(), dat);
       },
       true,
       false,
       0,
       {SEncipheredBookCut},
       nullptr},
      {"a second damaged copy is kept under a new name",
       [&] {
         MakeEncipheredBook();
         WriteBytes(DbFile(), {});
         WriteBytes(DbFile() + ".damaged", {'x'});
       },
       true,
       true,
       0,
       {Format(SPlainCopyDamaged, {"Callmere.mdb.damaged2"})},
       "Callmere.mdb.damaged2"},
  };
  MakeDatabase();
  plain = Bytes(DbFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearDir();
    Restart();
    c.make();
    const bool hadDat = FileExists(DatFile()), hadDb = FileExists(DbFile());
    const std::vector<char> dat = Bytes(DatFile()), db = Bytes(DbFile());
    EXPECT_EQ(c.asks ? StartWithKey() : Start(), c.started);
    EXPECT_EQ(messages, c.messages);
    if (c.started) {
      EXPECT_EQ(StorageMode, c.mode);
      EXPECT_EQ(Names(), kAllNames);
    }
    // Nothing was destroyed: each file is where it was or kept aside, byte for byte.
    if (hadDat && (!c.keptAside || std::string(c.keptAside) != "kvt.dat.damaged")) {
      EXPECT_TRUE(FileExists(DatFile()));
      EXPECT_EQ(Bytes(DatFile()), dat);
    }
    if (c.keptAside) {
      EXPECT_EQ(Bytes(Dir() + c.keptAside), std::string(c.keptAside).starts_with("kvt") ? dat : db);
    } else if (hadDb) {
      EXPECT_EQ(Bytes(DbFile()), db);
    } else {
      EXPECT_FALSE(FileExists(DbFile())) << "no deciphered copy of a cut kvt.dat stays";
    }
  }
}

// A book that cannot be opened left its wrongly deciphered plain copy beside kvt.dat,
// killed while the wrong password's message showed or started on a damaged kvt.dat;
// every later start took it for a run's work and failed, and the plain text stayed on
// disk. kvt.dat is deciphered into a copy taken only once it opens as the book.
TEST_F(DurableTest, ABookThatDoesNotOpenLeavesNoPlainCopy) {
  MakeEncipheredBook();
  const std::vector<char> dat = Bytes(DatFile());
  // Killed while the message shows: no plain copy is there by then.
  InChild(nullptr, [this] {
    SetMessageBoxHandler([this](const AnsiString&, const AnsiString&, UINT) -> int {
      _exit(FileExists(DbFile()) || FileExists(DatFile() + ".check") ? 3 : 0);
    });
    StartWithPassword(u"1111", u"2222", u"3333");
    _exit(4);
  });
  EXPECT_FALSE(FileExists(DbFile()));
  EXPECT_EQ(NamesAfterRestart(), kAllNames);
  EXPECT_EQ(messages, std::vector<AnsiString>{}) << "the next start opens the book as any other";
  frm_main->Close();

  // kvt.dat damaged in the book's pages: the right key, a database that does not read.
  std::vector<char> damaged = dat;
  for (size_t at = 4096; at + 64 < damaged.size(); at += 4096)
    for (size_t i = 0; i < 16; ++i) damaged[at + i] = static_cast<char>(damaged[at + i] ^ 0x5A);
  WriteBytes(DatFile(), damaged);
  for (int start = 0; start < 2; ++start) {
    Restart();
    EXPECT_FALSE(StartWithKey()) << "start " << start;
    ASSERT_EQ(messages.size(), 1u);
    const AnsiString told =
        AnsiString(SCannotConnect) + "\r\n\r\n" + DatFile() + ": " + Format(SBookDamaged, {AnsiString()}).substr(0, 12);
    EXPECT_EQ(messages[0].substr(0, told.size()), told) << AnsiToUtf8(messages[0]);
    EXPECT_NE(messages[0].find(SDatUnchanged), AnsiString::npos);
    EXPECT_FALSE(FileExists(DbFile())) << "start " << start;
    EXPECT_EQ(Bytes(DatFile()), damaged);
  }

  // What an older version left that way is kept aside, and kvt.dat opens.
  WriteBytes(DatFile(), dat);
  std::vector<char> garbage(16384);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7919 % 251);
  WriteBytes(DbFile(), garbage);
  Restart();
  ASSERT_TRUE(StartWithKey());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Callmere.mdb.damaged"), AnsiString::npos) << AnsiToUtf8(messages[0]);
  EXPECT_EQ(Bytes(DbFile() + ".damaged"), garbage);
  Search(u8"");
  EXPECT_EQ(Names(), kAllNames);
}

// Damage that only the whole check finds (a page that nothing uses): the start reads the
// deciphered book without a fault, and still it is refused in kvt.dat's name, no plain
// copy staying, not even while the message shows.
TEST_F(DurableTest, ADecipheredBookIsCheckedWholeBeforeItIsTaken) {
  MakeDatabase();
  std::vector<char> db = Bytes(DbFile());
  ASSERT_GT(db.size(), 100u);
  const size_t pageSize = (static_cast<unsigned char>(db[16]) << 8 | static_cast<unsigned char>(db[17])) == 1
                              ? 65536
                              : static_cast<unsigned char>(db[16]) << 8 | static_cast<unsigned char>(db[17]);
  db.resize(db.size() + pageSize, 0);
  const uint32_t pages = static_cast<uint32_t>(db.size() / pageSize);
  for (int i = 0; i < 4; ++i) db[28 + i] = static_cast<char>(pages >> (24 - 8 * i));
  WriteBytes(DbFile(), db);
  EncipherBook(BookKey());
  const std::vector<char> dat = Bytes(DatFile());

  InChild(nullptr, [this] {
    SetMessageBoxHandler([this](const AnsiString&, const AnsiString&, UINT) -> int {
      _exit(FileExists(DbFile()) || FileExists(DatFile() + ".check") ? 3 : 0);
    });
    StartWithKey();
    _exit(4);
  });
  Restart();
  EXPECT_FALSE(StartWithKey());
  ASSERT_EQ(messages.size(), 1u);
  const AnsiString told = AnsiString(SCannotConnect) + "\r\n\r\n" + DatFile() + ": ";
  EXPECT_EQ(messages[0].substr(0, told.size()), told) << AnsiToUtf8(messages[0]);
  EXPECT_NE(messages[0].find("never used"), AnsiString::npos) << AnsiToUtf8(messages[0]);
  EXPECT_NE(messages[0].find(SDatUnchanged), AnsiString::npos);
  EXPECT_FALSE(FileExists(DbFile()));
  EXPECT_EQ(Bytes(DatFile()), dat);
}

// A run of the book killed (SIGKILL) at a moment the child finds as its writing reaches
// it: Moment() tells the parent and waits to be killed. False when the work ended first.
bool KilledAt(const std::function<void(const std::function<void()>& Moment)>& Work) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = testsupport::QuietFork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(fds[0]);
    const int told = fds[1];
    Work([told] {
      const char b = 'k';
      if (::write(told, &b, 1) != 1) _exit(5);
      for (;;) ::pause();
    });
    _exit(0);
  }
  ::close(fds[1]);
  pollfd in{fds[0], POLLIN, 0};
  char b = 0;
  // A deadline for a child that hangs, far beyond any build's pace.
  const bool reached = ::poll(&in, 1, 120000) == 1 && ::read(fds[0], &b, 1) == 1;
  ::kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ::close(fds[0]);
  return reached;
}

// What a file holds of Text's bytes, anywhere in it.
bool Holds(const AnsiString& File, const std::string& Text) {
  std::ifstream in(HostPath(File), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(Text) != std::string::npos;
}

// Killed at several moments of each writing, an enciphered and a plain book, then started
// and closed as usual: every contact is kept, and no file of the folder but the book's own
// holds a contact in clear text. Before, the engine's rollback journal beside the working
// copy, killed before its first sync, held the pages of the book in clear text: the engine
// neither rolls such a journal back nor deletes it, and the close deleted the copy alone.
TEST_F(DurableTest, AKillAtAnyMomentOfAWriteLeavesNoContactInClearTextAndLosesNone) {
  constexpr int kBook = 1000;
  std::vector<std::string> texts;
  texts.reserve(2 * kBook);
  std::vector<TContact> contacts;
  for (int i = 0; i < kBook; ++i) {
    texts.push_back(std::string("联系人") + std::to_string(10000 + i));
    texts.push_back("1390000" + std::to_string(1000 + i));
    contacts.push_back({texts[2 * i].c_str(), texts[2 * i + 1].c_str(), "", "同事"});
  }
  // Each number begins so; the import's file lies outside the folder.
  const std::string inClear = "1390000";
  const testsupport::TTempDir elsewhere;
  const AnsiString importFile = FromHostPath(elsewhere.HostDir() + "/import.xls");
  {
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("Sheet1");
    for (int k = 1; k <= 16; ++k) sheet.SetText(1, k, kExchangeColumns[k - 1]);
    for (int r = 2; r < 300; ++r) {
      sheet.SetText(r, 1, "导入" + IntToStr(r));
      sheet.SetText(r, 2, "1770000" + IntToStr(r));
    }
    book.SaveToFile(importFile);
  }
  enum TWriting { wImport, wImportAfterDeleting, wConvert, wSave, wClose };
  const struct {
    const char* What;
    TWriting Writing;
    std::vector<int> JournalWrites;  // the moments: the journal's nth write
    bool AtCommit;                   // the book's own first write, its journal synced
  } writings[] = {
      {"an import", wImport, {4}, true},
      // (The deletion empties the table without journaling its pages: the 40th write
      // came after the commit, in the wiping of the free pages.)
      {"an import after deleting every contact", wImportAfterDeleting, {4, 30}, true},
      {"the pinyin of every contact", wConvert, {4, 40}, true},
      {"a contact saved", wSave, {4}, true},
      {"the close", wClose, {}, false},
  };
  for (bool enciphered : {true, false}) {
    for (const auto& w : writings) {
      std::vector<std::pair<std::string, std::function<void(const std::function<void()>&)>>> moments;
      for (int n : w.JournalWrites)
        moments.emplace_back("journal write " + std::to_string(n), [n](const std::function<void()>& Moment) {
          WatchDatabaseWrites("Callmere.mdb-journal", [n, Moment](int nth) {
            if (nth == n) Moment();
          });
        });
      if (w.AtCommit)
        moments.emplace_back("the book's first write", [](const std::function<void()>& Moment) {
          WatchDatabaseWrites("Callmere.mdb", [Moment](int) { Moment(); });
        });
      if (w.Writing == wClose) {
        const AnsiString first = enciphered ? DatFile() : IniFile();
        moments.emplace_back("the first file written", [first](const std::function<void()>& Moment) {
          SetDurableStepHook([first, Moment](TDurableStep step, const AnsiString& file) {
            if (step == dsWritten && file == first) Moment();
          });
        });
        if (enciphered)
          moments.emplace_back("the plain copy deleted", [this](const std::function<void()>& Moment) {
            const AnsiString db = DbFile();
            SetDurableStepHook([db, Moment](TDurableStep step, const AnsiString& file) {
              if (step == dsDeleting && file == db) Moment();
            });
          });
      }
      for (const auto& [when, arm] : moments) {
        SCOPED_TRACE(::testing::Message()
                     << (enciphered ? "enciphered, " : "plain, ") << w.What << ", killed at " << when);
        ClearDir();
        Restart();
        // (A conversion writes only the pinyin that changes.)
        MakeDatabase(contacts, w.Writing == wConvert ? std::vector<AnsiString>{"update book set py='', fullpy=''"}
                                                     : std::vector<AnsiString>{});
        if (enciphered) EncipherBook(BookKey());
        const auto& armAt = arm;
        const TWriting writing = w.Writing;
        ASSERT_TRUE(KilledAt([&](const std::function<void()>& Moment) {
          if (!StartAsUser()) _exit(3);
          armAt(Moment);
          switch (writing) {
            case wImport: frm_main->ImportFile(importFile, false); break;
            case wImportAfterDeleting: frm_main->ImportFile(importFile, true); break;
            case wConvert: frm_main->N_ConvertClick(nullptr); break;
            case wSave: frm_main->con1->Execute("update book set 号码2='1' where 姓名='联系人10500'"); break;
            case wClose: frm_main->Close(); break;
          }
        })) << "the moment never came";
        Restart();
        ASSERT_TRUE(StartAsUser());
        Search(u8"");
        EXPECT_EQ(Names().size(), static_cast<size_t>(kBook)) << "every contact kept";
        frm_main->Close();
        const std::vector<AnsiString> own = enciphered ? std::vector<AnsiString>{"kvt.dat", "callmere.ini"}
                                                       : std::vector<AnsiString>{"Callmere.mdb", "callmere.ini"};
        for (const AnsiString& name : ListDirectory(Dir(), "*", false))
          if (std::find(own.begin(), own.end(), name) == own.end()) {
            EXPECT_FALSE(Holds(Dir() + name, inClear)) << AnsiToUtf8(name) << " holds contacts in clear text";
          }
        EXPECT_FALSE(Holds(DatFile(), inClear));
        EXPECT_EQ(NamesAfterRestart().size(), static_cast<size_t>(kBook));
      }
    }
  }
}

// A delete-first import stored, then the wipe of the pages its deletion freed killed, or
// failing on a full or failing disk, at each of its moments, in an enciphered and in a
// plain book: the next start wipes what is owed before the book is used, and the close
// before it writes kvt.dat; a wipe killed again at that start is finished by the start
// after. No deleted contact's name is then left in Callmere.mdb's bytes nor in kvt.dat's
// (deciphered), and the book holds what the import stored, nothing else. Before, the
// deleted contacts stayed in the free pages for good and the close enciphered them.
TEST_F(DurableTest, AWipeOfDeletedContactsCutShortIsFinishedAtTheNextStartAndClose) {
  const char* const surnames[] = {"赵", "钱", "孙", "李", "周", "吴", "郑", "王", "冯", "陈",
                                  "褚", "卫", "蒋", "沈", "韩", "杨", "朱", "秦", "尤", "许"};
  const char* const given[] = {"伟", "芳", "娜", "秀英", "敏", "静",   "丽", "强", "磊", "军",   "洋",   "勇",  "艳",
                               "杰", "娟", "涛", "明",   "超", "秀兰", "霞", "平", "刚", "桂英", "建华", "志强"};
  std::vector<std::string> names;
  for (const char* s : surnames)
    for (const char* g : given) names.push_back(std::string(s) + g);
  std::vector<TContact> contacts;
  std::vector<std::string> deleted;  // as the book's bytes hold them
  for (const std::string& n : names) {
    contacts.push_back({n.c_str(), "13900001111", "", "同学"});
    deleted.push_back(AnsiToUtf8(n));
  }
  // Remarks that name the contact again: the deleted rows fill many pages.
  const AnsiString remarks =
      "update book set 备注 = 姓名 || '，老同学，住在北京市朝阳区，电话' || 号码1 || '。' || 姓名 || '的家人也认识。'";
  const testsupport::TTempDir elsewhere;
  const AnsiString importFile = FromHostPath(elsewhere.HostDir() + "/import.xls");
  std::vector<AnsiString> imported;
  {
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("Sheet1");
    for (int k = 1; k <= 16; ++k) sheet.SetText(1, k, kExchangeColumns[k - 1]);
    for (int r = 2; r < 42; ++r) {
      imported.push_back("导入" + IntToStr(r));
      sheet.SetText(r, 1, imported.back());
      sheet.SetText(r, 2, "1770000" + IntToStr(r));
    }
    book.SaveToFile(importFile);
  }
  std::sort(imported.begin(), imported.end());
  auto nameHeld = [&](const std::vector<char>& bytes) {
    const std::string_view all(bytes.data(), bytes.size());
    for (const std::string& n : deleted)
      if (all.find(n) != std::string_view::npos) return n;
    return std::string();
  };
  auto fresh = [&](bool enciphered) {
    ClearDir();
    Restart();
    MakeDatabase(contacts, {remarks});
    if (enciphered) EncipherBook(BookKey());
  };
  auto stopWatching = [] {
    StopFailingDatabaseWrites();
    WatchJournalDeletions(nullptr);
    WatchDatabaseWrites("", nullptr);
  };
  // The moments of the wipe: once the import is stored (its journal deleted), the wipe's
  // Nth write of its journal or of the book.
  enum TWhere { wStored, wJournal, wBook };
  auto afterTheImport = [](TWhere where, int nth, const std::function<void()>& act) {
    WatchJournalDeletions([=](int deletion) {
      if (deletion != 1) return;
      if (where == wStored) return act();
      WatchDatabaseWrites(where == wJournal ? "Callmere.mdb-journal" : "Callmere.mdb", [=](int write) {
        if (write == nth) act();
      });
    });
  };

  // How many writes of the book the wipe makes, its moments found from them.
  int wipeWrites = 0;
  {
    fresh(false);
    ASSERT_TRUE(StartAsUser());
    WatchJournalDeletions([&](int deletion) {
      if (deletion == 1) WatchDatabaseWrites("Callmere.mdb", [&](int write) { wipeWrites = write; });
      if (deletion == 2) WatchDatabaseWrites("", nullptr);
    });
    frm_main->ImportFile(importFile, true);
    stopWatching();
    ASSERT_GE(wipeWrites, 8) << "the deleted contacts fill a few pages";
    Search(u8"");
    std::vector<AnsiString> shown = Names();
    std::sort(shown.begin(), shown.end());
    ASSERT_EQ(shown, imported);
    EXPECT_EQ(nameHeld(Bytes(DbFile())), "") << "the wipe that was not cut short";
    frm_main->Close();
  }
  const struct {
    const char* What;
    TWhere Where;
    int Nth;
  } moments[] = {
      {"the import stored, the wipe not begun", wStored, 0},
      {"the wipe's first write of its journal", wJournal, 1},
      {"the wipe's first write of the book", wBook, 1},
      {"halfway through the wipe's writes of the book", wBook, wipeWrites / 2},
      {"the wipe's last write of the book, its journal still there", wBook, wipeWrites},
  };
  for (const bool enciphered : {true, false}) {
    // What the next start and its close leave.
    auto checkNextStartAndClose = [&] {
      Restart();
      ASSERT_TRUE(StartAsUser());
      EXPECT_EQ(nameHeld(Bytes(DbFile())), "") << "Callmere.mdb, started";
      Search(u8"");
      std::vector<AnsiString> shown = Names();
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(shown, imported);
      frm_main->Close();
      if (enciphered) {
        EXPECT_FALSE(FileExists(DbFile()));
        const std::vector<char> dat = Bytes(DatFile());
        std::vector<char> plain(dat.size());
        ASSERT_TRUE(DecipherBuffer(reinterpret_cast<const Byte*>(dat.data()), dat.size(),
                                   reinterpret_cast<Byte*>(plain.data()), BookKey(), plain.size()));
        EXPECT_EQ(nameHeld(plain), "") << "kvt.dat, deciphered";
      } else {
        EXPECT_EQ(nameHeld(Bytes(DbFile())), "") << "Callmere.mdb, closed";
      }
    };
    for (const auto& m : moments) {
      SCOPED_TRACE(::testing::Message() << (enciphered ? "enciphered, " : "plain, ") << "killed at " << m.What);
      fresh(enciphered);
      ASSERT_TRUE(KilledAt([&](const std::function<void()>& Moment) {
        if (!StartAsUser()) _exit(3);
        afterTheImport(m.Where, m.Nth, Moment);
        frm_main->ImportFile(importFile, true);
      })) << "the moment never came";
      checkNextStartAndClose();
      if (HasFailure()) return;
    }
    {
      SCOPED_TRACE(enciphered ? "enciphered, killed again at the next start's wipe" : "plain, killed again");
      fresh(enciphered);
      ASSERT_TRUE(KilledAt([&](const std::function<void()>& Moment) {
        if (!StartAsUser()) _exit(3);
        afterTheImport(wStored, 0, Moment);
        frm_main->ImportFile(importFile, true);
      }));
      ASSERT_TRUE(KilledAt([&](const std::function<void()>& Moment) {
        WatchDatabaseWrites("Callmere.mdb", [Moment](int) { Moment(); });
        StartAsUser();
      })) << "the start wiped nothing";
      checkNextStartAndClose();
      if (HasFailure()) return;
    }
    // A disk that fails one write at a moment of the wipe (the close's wipe goes through),
    // and a full disk, on which the wipe's journal cannot grow, from the wipe on until the
    // run has closed (the engine's undoing overwrites pages the file has).
    struct TFault {
      const char* What;
      TWhere Where;
      int Nth;
      int Code;
      bool Once;
    };
    const TFault faults[] = {
        {"one write fails: the wipe's first of its journal", wJournal, 1, SQLITE_IOERR_WRITE, true},
        {"one write fails: the wipe's first of the book", wBook, 1, SQLITE_IOERR_WRITE, true},
        {"one write fails: halfway through the wipe's of the book", wBook, wipeWrites / 2, SQLITE_IOERR_WRITE, true},
        {"the disk full from the wipe until the close", wJournal, 1, SQLITE_FULL, false},
    };
    for (const TFault& f : faults) {
      SCOPED_TRACE(::testing::Message() << (enciphered ? "enciphered, " : "plain, ") << f.What);
      fresh(enciphered);
      ASSERT_TRUE(StartAsUser());
      const std::string file = f.Where == wJournal ? "Callmere.mdb-journal" : "Callmere.mdb";
      WatchJournalDeletions([=](int deletion) {
        if (deletion != 1) return;
        WatchDatabaseWrites(file, [=](int write) {
          if (write == f.Nth) FailDatabaseWrites(file, f.Code, true);
          if (write == f.Nth + 1 && f.Once) StopFailingDatabaseWrites();
        });
      });
      EXPECT_NO_THROW(frm_main->ImportFile(importFile, true));
      EXPECT_NO_THROW(frm_main->Close());
      stopWatching();
      checkNextStartAndClose();
      if (HasFailure()) return;
    }
  }
}

// A disk that is really full (a small memory file system of the test's own, where the
// machine lets the test mount one): the close cannot write kvt.dat and says the book goes
// on in the plain copy; the next start on the still full disk keeps that promise, with
// the key checked and no second copy written, and says the disk is full; once room is
// made the close enciphers the book. Before, that start refused the book with "无法解密
// (磁盘空间已满)", for it deciphered all of kvt.dat into a second copy to check the key.
TEST_F(DurableTest, ADiskFullAtTheCloseIsToldAndTheNextStartKeepsItsPromise) {
  const AnsiString disk = Dir() + "disk/";
  fs::create_directories(HostPath(disk));
  MakeEncipheredBook();
  const int64_t datSize = FileSizeOf(DatFile());
  // Room for kvt.dat, its deciphered copy and a little more, not for a second kvt.dat.
  const std::string mount = "mount -t tmpfs -o size=" + std::to_string((2 * datSize + 65536) / 1024) + "k tmpfs '" +
                            HostPath(disk) + "' 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no file system can be mounted here";
  struct TUnmount {
    std::string Dir;
    // Lazily: a run still open on it when a check fails lets go of it later.
    ~TUnmount() { std::system(("umount -l '" + Dir + "'").c_str()); }
  } unmount{HostPath(disk)};
  ASSERT_TRUE(CopyFile(DatFile(), disk + "kvt.dat", false));
  SetProgramFileName(disk + "callmere");
  ASSERT_TRUE(StartWithKey());
  frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
  // What is left is filled.
  {
    std::ofstream filler(HostPath(disk + "filler"), std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
  }
  messages.clear();
  frm_main->Close();
  const AnsiString full = "磁盘空间已满";
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), Format(SEncipherFailed, {disk + "kvt.dat", full, disk + "Callmere.mdb"}));
  ASSERT_TRUE(FileExists(disk + "Callmere.mdb"));

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start ? "the second start on the full disk" : "the first start on the full disk");
    Restart();
    ASSERT_TRUE(StartWithKey());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], start ? AnsiString(SRecovered) : SKeptAtClose);
    EXPECT_EQ(messages[1].substr(0, 12), AnsiString(SDiskTooFullToEncipher).substr(0, 12));
    EXPECT_EQ(ListDirectory(disk, "*.check*", false), std::vector<AnsiString>{}) << "no second copy";
    Search(u8"");
    EXPECT_EQ(Names(), kAllNamesAndNew);
    if (start == 0) Restart();  // a run that ends without its close, still on the full disk
  }
  DeleteFile(disk + "filler");
  messages.clear();
  frm_main->Close();
  EXPECT_EQ(messages, std::vector<AnsiString>{});
  EXPECT_FALSE(FileExists(disk + "Callmere.mdb"));
  Restart();
  ASSERT_TRUE(StartWithKey());
  EXPECT_EQ(messages, std::vector<AnsiString>{});
  Search(u8"");
  EXPECT_EQ(Names(), kAllNamesAndNew);
  frm_main->Close();
  Restart();
}

// Files the program writes beside the book, each a symbolic link put in its place, to a
// file of someone else's or to a name where none is: none is written through. Before, the
// start's mark of the run was written through its link and cut the file it named to one
// byte; the settings, the close's marks and the deciphered copy went where a link led.
TEST_F(DurableTest, NoFileOfTheProgramsOwnIsWrittenThroughALink) {
  const testsupport::TTempDir elsewhere;
  const AnsiString victims = FromHostPath(elsewhere.HostDir() + "/");
  const char* const names[] = {"Callmere.mdb.run",      "callmere.ini",      "kvt.dat.check",
                               "kvt.dat.check.partial", "kvt.dat.unwritten", "callmere.lock"};
  for (bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "links to no file" : "links to files");
    ClearDir();
    Restart();
    MakeEncipheredBook();
    for (const char* name : names) {
      const AnsiString victim = victims + name + (dangling ? ".none" : ".kept");
      if (!dangling) std::ofstream(HostPath(victim)) << "someone else's file";
      fs::create_symlink(HostPath(victim), HostPath(Dir() + name));
    }
    ASSERT_TRUE(StartWithKey());
    SetDurableStepHook(FailAt(dsSynced, DatFile()));
    frm_main->Close();
    SetDurableStepHook(nullptr);
    EXPECT_EQ(messages.back(), Format(SEncipherFailed, {DatFile(), AnsiString("the disk failed"), DbFile()}));
    for (const char* name : names) {
      SCOPED_TRACE(name);
      const AnsiString victim = victims + name + (dangling ? ".none" : ".kept");
      if (dangling) {
        EXPECT_FALSE(fs::exists(HostPath(victim))) << "made through the link";
      } else {
        std::ifstream in(HostPath(victim));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's file");
      }
    }
    EXPECT_FALSE(fs::is_symlink(HostPath(Dir() + "callmere.ini"))) << "the settings replaced the link";
    EXPECT_FALSE(fs::is_symlink(HostPath(KeptAtCloseMark(DatFile()))));
    EXPECT_EQ(NamesAfterRestart(), kAllNames);
    EXPECT_EQ(messages, std::vector<AnsiString>{SKeptAtClose});
    frm_main->Close();
  }
}

// strace of a commit and a shutdown: the commit's journal is deleted and the folder
// synced; kvt.dat is synced before it is renamed into place, the folder is synced after,
// and only then the plain copy is deleted, the folder synced once more; the settings go
// out in one synced replacement.
TEST_F(DurableTest, StraceOfAShutdownShowsSyncBeforeRenameBeforeDelete) {
  if (const char* marker = std::getenv("BRISQUELL_TRACED_SHUTDOWN")) {
    // The traced child: a run in enciphered mode and its shutdown, after the marker.
    MakeEncipheredBook();
    ASSERT_TRUE(StartWithKey());
    ::unlink(marker);
    frm_main->con1->Execute("insert into book (姓名) values ('赵六')");
    frm_main->Close();
    EXPECT_FALSE(FileExists(DbFile()));
    return;
  }
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
  // Apart from this test's folder, which the traced child makes anew.
  const testsupport::TTempDir traceDir;
  const std::string log = traceDir.HostDir() + "/strace-shutdown.log";
  const std::string marker = traceDir.HostDir() + "/strace-shutdown.marker";
  const std::string filter = std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // In the sanitizer build the leak check at exit cannot run under a tracer: it stops the
  // process's threads through ptrace itself.
  // The child works in this run's folder, where the calls below are looked for.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 BRISQUELL_TRACED_SHUTDOWN='" + marker + "' " +
                              testsupport::kRunDirVariable + "='" + RunDir() + "' strace -f -y -qq -o '" + log +
                              "' -e trace=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat '" + self +
                              "' --gtest_filter=" + filter + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> calls;
  {
    std::ifstream in(log);
    bool after = false;
    for (std::string line; std::getline(in, line);) {
      if (line.find(marker) != std::string::npos) after = true;
      else if (after && line.find("= 0") != std::string::npos) calls.push_back(line);
    }
  }
  ASSERT_FALSE(calls.empty()) << "no shutdown in " << log;
  const std::string dir = std::string(Dir()).substr(0, Dir().size() - 1);
  auto first = [&](const std::string& pattern, size_t from = 0) {
    const std::regex re(pattern);
    for (size_t i = from; i < calls.size(); ++i)
      if (std::regex_search(calls[i], re)) return i;
    return calls.size();
  };
  auto quoted = [](const std::string& s) {
    return std::regex_replace(s, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  };
  const std::string d = quoted(dir);
  const size_t synced = first("fsync\\(\\d+<" + d + "/kvt\\.dat\\.partial>\\)");
  const size_t renamed = first("rename.*\"" + d + "/kvt\\.dat\\.partial\", .*\"" + d + "/kvt\\.dat\"");
  const size_t folder = first("fsync\\(\\d+<" + d + ">\\)", renamed);
  const size_t deleted = first("unlink.*\"" + d + "/Callmere\\.mdb\"");
  ASSERT_LT(deleted, calls.size());
  EXPECT_LT(synced, renamed);
  EXPECT_LT(renamed, folder);
  EXPECT_LT(folder, deleted);
  // The deletion is synced too: after a power cut the plain copy could come back.
  EXPECT_LT(first("fsync\\(\\d+<" + d + ">\\)", deleted), calls.size())
      << "the folder is not synced after the deletion";
  // A commit of the book ends with its journal deleted and the folder synced; before, a
  // power cut right after could bring the journal back and undo the commit.
  const size_t journal = first("unlink.*\"" + d + "/Callmere\\.mdb-journal\"");
  ASSERT_LT(journal, calls.size()) << "no commit of the book";
  EXPECT_LT(journal, synced);
  ASSERT_LT(journal + 1, calls.size());
  EXPECT_TRUE(std::regex_search(calls[journal + 1], std::regex("f(data)?sync\\(\\d+<" + d + ">\\)")))
      << calls[journal + 1];
  // The settings: one replacement, synced before its rename.
  const std::regex iniRename("rename.*\"" + d + "/callmere\\.ini\"");
  EXPECT_EQ(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return std::regex_search(c, iniRename); }),
      1);
  EXPECT_LT(first("fsync\\(\\d+<" + d + "/callmere\\.ini\\.partial>\\)"),
            first("rename.*\"" + d + "/callmere\\.ini\""));
}

}  // namespace
}  // namespace apptest
