#include "app/main.h"

#include "app/IMCode.h"
#include "app/U_Edit.h"
#include "app/U_pass.h"
#include "app/U_sele.h"
#include "app/lib_kvt.h"
#include "auxlibs/startup/auxunits.h"
#include "framed/framed.h"
#include "framed/rzbutton.h"
#include "framed/rzcmbobx.h"
#include "framed/rzedit.h"
#include "grid/dialogs/griddialogs.h"
#include "grid/editors/dbctrlseh.h"
#include "grid/exchange/gridclipactions.h"
#include "grid/lookup/popupdatagrideh.h"
#include "grid/services/gridlibado.h"
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/core/readahead.h"
#include "platform/core/sidebyside.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/data/dbfile.h"
#include "platform/data/sidecheck.h"
#include "platform/data/sqlitetext.h"
#include "platform/data/tablecache.h"
#include "platform/dbctrls/dbctrls.h"
#include "platform/gdi/fontstart.h"
#include "platform/shell/kernel.h"
#include "platform/vcl/menus.h"
#include "platform/win/display.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

int StorageMode = 9;
AnsiString AppDir;
TIniFile* SettingsIni = nullptr;
TFileKey FileKey;
bool ShowAllWhenEmpty = false;
bool AutoFitColumns = false;
AnsiString EditTarget;
Tfrm_main* frm_main = nullptr;

const char* const kNewContact = "新建";
const char* const SNoDataFile = "数据文件(kvt.dat或Callmere.mdb)不存在!";
const char* const SCannotConnect = "无法连接数据库,可能是解密文件有误!";
const char* const SUnfinishedEncipher = "上次退出时加密没有完成(可能是断电所致)。通讯录完好地保存在 Callmere.mdb 中。";
const char* const SUnfinishedDecipher = "上次启动时解密没有完成(可能是断电所致)。通讯录完好地保存在 kvt.dat 中。";
const char* const SPlainCopyDamaged =
    "Callmere.mdb 不完整(可能是断电所致),已改名为 %s 保留。现在打开加密的通讯录 kvt.dat。";
const char* const SPlainBookDamaged = "Callmere.mdb 不完整(可能是断电所致),无法打开。文件没有任何改动。";
const char* const SEncipheredCopyEmpty = "kvt.dat 是空的(可能是断电所致),已改名为 %s 保留。现在打开 Callmere.mdb。";
const char* const SEncipheredBookEmpty = "kvt.dat 是空的(可能是断电所致),无法打开。文件没有任何改动。";
const char* const SEncipheredBookCut = "kvt.dat 不完整(可能是断电所致),无法打开。文件没有任何改动。";
const char* const SRecovered = "上次程序没有正常退出，已继续使用当时的工作数据(Callmere.mdb)，退出时将重新加密保存。";
const char* const SUnwrittenAtClose = "上次退出时无法写入加密的通讯录 kvt.dat，通讯录保存在工作数据 Callmere.mdb 中。";
const char* const SUndeletedAtClose = "上次退出时通讯录已加密保存到 kvt.dat，但无法删除未加密的工作数据 Callmere.mdb。";
const char* const SGoesOnWithCopy = "已继续使用它，退出时将重新加密保存。";
const AnsiString SKeptAtClose = AnsiString(SUnwrittenAtClose) + SGoesOnWithCopy;
const AnsiString SLeftAtClose = AnsiString(SUndeletedAtClose) + SGoesOnWithCopy;
const char* const SSettingsNotSaved = "设置文件 %s 无法写入,窗口位置和分组等设置没有保存。";
const char* const SSettingsRefused =
    "设置文件 %s 不是一个文件,无法读取和写入。现在使用默认设置,窗口位置和分组等设置不会保存。";
const char* const SCannotOpenWhy = "\r\n\r\n%s: %s\r\n%s";
const char* const SBookNotADatabase = "它不是通讯录的数据库文件 (%s)。";
const char* const SBookDamaged = "数据库已损坏 (%s)。";
const char* const SBookWithoutTables = "其中没有通讯录的表 book 和 fieldset (%s)。";
const char* const SWrongKey = "用这个密码解密后不是数据库，密码可能不对。";
const char* const SDecipherFailed = "无法解密 (%s)。";
const char* const SFileUnchanged = "文件没有任何改动。";
const char* const SDatUnchanged = "kvt.dat 没有任何改动。";
const char* const SLeftoverUnopened =
    "上次程序留下的工作数据 Callmere.mdb 无法打开 (%s)，已改名为 %s 保留。现在打开加密的通讯录 kvt.dat。";
const char* const SEncipherFailed =
    "无法写入加密的通讯录 %s (%s)。\r\n"
    "通讯录以明文完好地保存在 %s 中，下次启动并输入密码后将继续使用它，退出时再加密。";
const char* const SDecipheredUndeleted = "无法删除解密时写下的文件 %s (%s)，其中的通讯录仍以明文留在磁盘上。";
const char* const SBookInUse =
    "这个文件夹中的通讯录已经由另一个正在运行的电话本打开，不能同时打开两次。请使用已经打开的那个窗口。"
    "这次启动没有改动任何文件。";
const char* const SDiskTooFullToEncipher =
    "磁盘空间已满: 退出时把通讯录加密保存到 kvt.dat 需要 %s，磁盘上只剩 %s。"
    "请在退出前腾出磁盘空间，否则通讯录仍将以明文保存在 Callmere.mdb 中。";
const char* const SJournalUnsettled = "数据库的回滚日志 %s 无法回滚到通讯录中";
const char* const kBookLockFile = "callmere.lock";
const char* const SPlainFileUndeleted = "无法删除文件 %s (%s)，其中的通讯录仍以明文留在磁盘上。";
const char* const SPlainCopyUndeleted =
    "通讯录已加密保存到 %s，但无法删除未加密的工作数据 %s (%s)，其中的通讯录仍以明文留在磁盘上。\r\n"
    "下次启动并输入密码后将继续使用它，退出时再加密并删除。";

namespace {

const char* const kAllGroups = "全部";
const char* const kGroupField = "分组";
const char* const kGroupsSql = "select distinct 分组 from book";

// The check of a book on a thread and a connection of its own, while the start goes on:
// every page of a deciphered book, the pages of a plain book's indexes (see
// BookProblemOf). Whoever leaves waits for it. The file is opened at once and may be
// renamed meanwhile.
class TBookCheckApart {
 public:
  TBookCheckApart(const AnsiString& DbFile, bool EveryPage)
      : check_(DbFile), checker_([this, EveryPage] {
          sound_ = check_.Sound({"book", "fieldset"}, EveryPage);
        }) {}
  ~TBookCheckApart() {
    if (checker_.joinable()) checker_.join();
  }
  bool Sound() {
    if (checker_.joinable()) checker_.join();
    return sound_;
  }

 private:
  bool sound_ = false;
  TDatabaseCheckApart check_;
  std::thread checker_;  // last: starts once the fields it uses exist
};

AnsiString g_programFile;

// Held for the run, so that a second run on the same book knows of it; the system lets go
// of it when the run ends, however it ends.
TFileLock g_bookLock;

// The database header's bytes that tell whether a key fits (see KeyProblem).
constexpr size_t kDatabaseHeaderBytes = 18;

// The book's table read ahead on threads of its own with the columns the first search
// shows and orders by and the group list reads, for the first search to take, and the
// group list's rows found meanwhile. The pinyin columns every typed text searches come
// with them in a book that is not large: read apart after the first paint, they cost a
// second pass over the table on the thread that answers the keys. On one core, where
// nothing reads beside the start, the copy's first reading takes them whatever the book's
// size.
void ReadBookAhead(const AnsiString& File) {
  std::vector<std::string> columns, pinyin = {"fullpy", "py"};
  // In UTF-8 as written: the first conversion of a text loads its tables, which the start
  // needs later, not here.
  for (const char8_t* name : {u8"id", u8"姓名", u8"分组"}) columns.emplace_back(reinterpret_cast<const char*>(name));
  TTableCache::ReadAhead(HostPath(File), "book", columns, "select Field_Name from FieldSet where iFDisp", {columns[1]},
                         {columns[2]}, pinyin);
}

// Start-ups so far: work queued by one start is not done for another.
int g_runs = 0;

// The search data a typed text needs, made in the idle time of the start Run, a piece for
// each test of the search. While a large book's pinyin is still being read apart, the
// piece only waits a few milliseconds for it and comes again: made then, it waited for the
// whole reading, and so did a key typed meanwhile.
void PrepareSearchOnceRead(int Run) {
  if (!frm_main || g_runs != Run || !frm_main->Started()) return;
  TTableCache* copy = frm_main->con1 ? frm_main->con1->TableCopy() : nullptr;
  if (copy && copy->ReadingApart(2)) {
    DeferIdleWork([Run] { PrepareSearchOnceRead(Run); });
    return;
  }
  for (const AnsiString& sql : frm_main->PreparingSearches())
    DeferIdleWork([Run, sql] {
      if (frm_main && g_runs == Run && frm_main->Started()) frm_main->PrepareSearch(sql);
    });
}

// The search run again: a contact the user moved to in the part shown stays the current
// one in the whole answer, which holds it too (the first row is no choice: the whole
// answer's first row is then current).
void SearchAgainKeepingTheContact() {
  TADOQuery* q = frm_main->qry;
  const bool moved = q->Active() && !q->IsEmpty() && q->RecNo() > 1;
  const Variant id = moved ? q->FieldByName("id")->Value() : Variant();
  frm_main->edtChange(nullptr);
  if (moved && q->Active()) q->Locate("id", id, TLocateOptions());
}

// A search answered while a large book's pinyin was still being read apart showed the
// contacts found without it, rather than waiting for the reading: once the pinyin is read
// the search runs again, as a key would, and finds them all. Not while a dialog or a menu
// acts on the contact shown, which the search would move.
bool g_searchAgainQueued = false;
void SearchAgainOnceRead(int Run) {
  if (!frm_main || g_runs != Run || !frm_main->Started() || !frm_main->AnsweredInPart()) {
    g_searchAgainQueued = false;
    return;
  }
  TTableCache* copy = frm_main->con1 ? frm_main->con1->TableCopy() : nullptr;
  const bool reading = copy && copy->ReadingApart(2);
  const bool busy = !reading && (Application->ModalLevel() > 0 || !PopupMenuWindows().empty());
  // (A few milliseconds a piece, as the reading's own wait: the loop does not spin.)
  if (busy) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  if (reading || busy) {
    DeferIdleWork([Run] { SearchAgainOnceRead(Run); });
    return;
  }
  g_searchAgainQueued = false;
  SearchAgainKeepingTheContact();
}

// A free name beside a damaged file, under which it is kept.
AnsiString AsideName(const AnsiString& File) {
  AnsiString name = File + ".damaged";
  for (int i = 2; FileExists(name) || DirectoryExists(name); ++i) name = File + ".damaged" + IntToStr(i);
  return name;
}

// The errors of a file operation a user can act on, in Chinese.
struct TDiskErrorText {
  int Code;
  const char* Text;
};
constexpr TDiskErrorText kDiskErrorTexts[] = {
    {ENOSPC, "磁盘空间已满"},
    {EDQUOT, "超出了磁盘配额"},
    {EROFS, "磁盘是只读的，不能写入"},
    {EACCES, "没有写入这个文件夹或文件的权限"},
    {EPERM, "系统不允许这个操作"},
    {EIO, "磁盘读写出错，磁盘可能已损坏或已拔出"},
    {EFBIG, "文件太大，超出了磁盘允许的大小"},
    {ENOENT, "文件或文件夹不存在"},
    {ENOTDIR, "路径中有一项不是文件夹"},
    {EISDIR, "目标是一个文件夹"},
    {ENAMETOOLONG, "文件名太长"},
    {EMFILE, "程序打开的文件太多"},
    {ENFILE, "系统打开的文件太多"},
    {EBUSY, "文件正在被使用"},
    {ETXTBSY, "文件正在被使用"},
    {ENOMEM, "内存不足"},
};

// The database's words for the failures of a write a user can act on, and the system's
// error each comes of.
struct TDatabaseError {
  const char* Words;
  int Code;
};
constexpr TDatabaseError kDatabaseErrors[] = {
    {"database or disk is full", ENOSPC}, {"disk I/O error", EIO},   {"attempt to write a readonly database", EACCES},
    {"database is locked", EBUSY},        {"out of memory", ENOMEM},
};

bool EndsWith(const AnsiString& Text, const AnsiString& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

// The same for a failure the system answered with errno Code alone.
AnsiString DiskErrorReason(int Code) {
  for (const TDiskErrorText& reason : kDiskErrorTexts)
    if (reason.Code == Code) return reason.Text;
  return FromHostPath(std::strerror(Code));
}

// The copy of kvt.dat a start deciphers and checks before it takes it as the book.
AnsiString CheckName(const AnsiString& DatFile) { return DatFile + ".check"; }

// A database file and the files the engine writes beside it while it changes it: the
// rollback journal, which holds the pages a change replaces (in clear text, before the
// engine ever syncs it), and the log and its index of the other journal mode. Each holds
// the book as the file itself does.
std::vector<AnsiString> WithEngineFiles(const AnsiString& File) {
  return {File, File + "-journal", File + "-wal", File + "-shm"};
}

// Whether the engine would still take something from a file beside a database: a journal
// whose header it has synced (a hot one, rolled back at the next opening; until its first
// sync the header is zeros and the engine neither rolls it back nor deletes it), a log
// with frames.
bool EngineStillNeeds(const AnsiString& SideFile) {
  const int64_t size = FileSizeOf(SideFile);
  if (size <= 0) return false;
  if (EndsWith(SideFile, "-shm")) return false;
  if (EndsWith(SideFile, "-wal")) return true;
  try {
    TFileStream in(SideFile, fmOpenRead);
    char head[8] = {};
    in.ReadBuffer(head, static_cast<LongInt>(std::min<int64_t>(sizeof head, size)));
    return std::any_of(std::begin(head), std::end(head), [](char c) { return c != 0; });
  } catch (Exception&) {
    return true;
  }
}

// Deletes a file that holds the book in clear text, with the engine's files beside it;
// where one stays (a folder that refuses deletes), which and why is told (after Told, when
// given; else in a message of its own), never left unsaid. False when one stays.
bool DeletePlainText(const AnsiString& File, AnsiString* Told = nullptr) {
  bool gone = true;
  for (const AnsiString& f : WithEngineFiles(File)) {
    if (DeleteFileDurably(f)) continue;
    const int error = errno;
    if (!FileExists(f)) continue;
    const AnsiString note = Format(f == File ? SDecipheredUndeleted : SPlainFileUndeleted, {f, DiskErrorReason(error)});
    if (Told) *Told += "\r\n" + note;
    else ShowMessage(note);
    gone = false;
  }
  return gone;
}

// The engine's files beside an open book that it no longer needs (see EngineStillNeeds):
// a run killed before its journal's first sync left one, with pages of the book, which the
// engine leaves there for good. Called only once the engine has opened the book and rolled
// back what it needed. In clear text beside kvt.dat they are told as the plain copy is
// where they stay (Tell).
void DropSpentEngineFiles(const AnsiString& DbFile, bool Tell) {
  const std::vector<AnsiString> files = WithEngineFiles(DbFile);
  for (auto f = files.begin() + 1; f != files.end(); ++f) {
    if (!FileExists(*f) || EngineStillNeeds(*f)) continue;
    if (EndsWith(*f, "-shm") && EngineStillNeeds(DbFile + "-wal")) continue;
    if (DeleteFileDurably(*f) || !FileExists(*f) || !Tell) continue;
    ShowMessage(Format(SPlainFileUndeleted, {*f, DiskErrorReason(errno)}));
  }
}

// The book made whole in its own file before it is enciphered: a journal the engine still
// needs (left by a rollback that failed) is rolled back by an opening, which a read
// makes. Raises when one is still needed after that: enciphered without it, the book in
// kvt.dat would be a damaged one.
void SettleBook(const AnsiString& DbFile) {
  const std::vector<AnsiString> files = WithEngineFiles(DbFile);
  auto needed = [&] { return std::any_of(files.begin() + 1, files.end(), EngineStillNeeds); };
  if (!needed()) return;
  {
    TOwned<TADOConnection> con(new TADOConnection(nullptr));
    con->SetConnectionString("Data Source=" + DbFile);
    con->Open();
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(con.get());
    q->SQL()->SetText("select count(*) from sqlite_master");
    q->Open();
  }
  if (needed()) throw Exception(Format(SJournalUnsettled, {DbFile + "-journal"}));
}

// The run's mark (RunMark), made by a start that takes the plain copy as the book: one
// byte, kRunGoesOn while the run goes on. A close that can make no mark of its own (a
// folder that takes no new file, though the files in it may still be written) writes what
// it could not do into it where it lies: without it, the next start in a folder that took
// writes again told that close as a crash.
constexpr char kRunGoesOn = 'R', kRunUnwritten = 'U', kRunUndeleted = 'D';

void MarkRun(const AnsiString& DbFile) {
  try {
    WriteFileInPlace(RunMark(DbFile), &kRunGoesOn, 1);
  } catch (Exception&) {
    // Without it a close that can make no mark is told as a crash: the book is the same.
  }
}

// The byte of the run's mark, 0 when there is none.
char RunVerdict(const AnsiString& DbFile) {
  const AnsiString mark = RunMark(DbFile);
  // (Only a plain file: the opening of a pipe waits.)
  if (!FileExists(mark) || IsNoPlainFile(mark)) return 0;
  try {
    TFileStream in(mark, fmOpenRead);
    char verdict = 0;
    return in.Read(&verdict, 1) == 1 ? verdict : 0;
  } catch (Exception&) {
    return 0;
  }
}

// A mark is an empty file: a disk too full for kvt.dat still takes one. Where none can be
// made, Verdict goes into the run's mark.
void MarkAtClose(const AnsiString& Mark, const AnsiString& DbFile, char Verdict) {
  try {
    ReplaceFileDurably(Mark, nullptr, 0, true, false);
    return;
  } catch (Exception&) {}
  const AnsiString run = RunMark(DbFile);
  if (!FileExists(run) || IsNoPlainFile(run)) return;
  try {
    WriteFileInPlace(run, &Verdict, 1);
  } catch (Exception&) {
    // Without either the next start tells what the close left from the files where it
    // can, or takes the copy as a crashed run's: the book is the same.
  }
}

// What the last close of an enciphered book left beside it: nothing it could not do (the
// run ended without its close), kvt.dat unwritten, or the plain copy undeleted.
enum TLeftAtClose { lcNothing, lcUnwritten, lcUndeleted };

// Told from the mark that close left, or the verdict it wrote into the run's mark.
TLeftAtClose WhatTheCloseLeft(const AnsiString& DbFile, const AnsiString& DatFile) {
  if (FileExists(KeptAtCloseMark(DatFile))) return lcUnwritten;
  if (FileExists(UndeletedAtCloseMark(DbFile))) return lcUndeleted;
  switch (RunVerdict(DbFile)) {
    case kRunUnwritten: return lcUnwritten;
    case kRunUndeleted: return lcUndeleted;
    default: return lcNothing;
  }
}

// The words for a book that does not open, then the file, why, and what was kept.
AnsiString CannotOpen(const AnsiString& File, const AnsiString& Why, const AnsiString& Kept) {
  return AnsiString(SCannotConnect) + Format(SCannotOpenWhy, {File, Why, Kept});
}

// Why an open connection's database does not serve as the book, in the user's words
// (empty: it does): the book's two tables must be there and, with Full, every page must
// read. The full check reads and checks the whole file, which costs a start several
// times its reading; a start on a plain book has the tables' rows counted apart instead
// (TBookCheckApart), which walks every page of their smallest index, the pages the start's
// own reading of the table does not read, and leaves the whole check to the moment a page
// does not read. Counted here, they kept the start waiting for the disk.
AnsiString BookProblemOf(TADOConnection* Connection, bool Full) {
  TOwned<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(Connection);
  if (Full) {
    try {
      q->SQL()->SetText("pragma quick_check");
      q->Open();
      const AnsiString verdict = q->IsEmpty() ? AnsiString() : q->Fields()->Fields(0)->AsString();
      if (!SameText(verdict, "ok")) return Format(SBookDamaged, {verdict});
    } catch (Exception& e) {
      return Format(SBookDamaged, {e.Message()});
    }
  }
  try {
    // The statement that counts, prepared: its error names the table that is missing.
    for (const char* table : {"book", "fieldset"}) PrepareOnly(Connection, AnsiString("select count(*) from ") + table);
  } catch (Exception& e) {
    return Format(SBookWithoutTables, {e.Message()});
  }
  return AnsiString();
}

AnsiString BookProblem(const AnsiString& File) {
  TOwned<TADOConnection> con(new TADOConnection(nullptr));
  con->SetConnectionString("Data Source=" + File);
  try {
    con->Open();
  } catch (Exception& e) {
    return Format(SBookNotADatabase, {e.Message()});
  }
  return BookProblemOf(con.get(), true);
}

// Deciphers kvt.dat into its check file and answers what to tell when that is not the
// book (empty: it is, and the check file stays for the caller). A check file that is no
// book goes at once: no plain copy that did not open ever stays on disk. Only the
// database's header is checked here (a wrong key shows there); the caller then checks the
// rest before the book is used. The book's table is read ahead, and its whole check
// started in Apart, on the deciphered bytes while they are synced and renamed.
AnsiString DecipherAndCheck(const AnsiString& DatFile, TFileKey Key, std::optional<TBookCheckApart>* Apart) {
  const AnsiString check = CheckName(DatFile);
  AnsiString told;
  // The rows are taken only from the same file unchanged, under whatever name; those of
  // a copy that is refused are dropped with the start, and its check ends unheard.
  const TWrittenEvent readAhead = [Apart](const AnsiString& Written) {
    if (DatabaseFileState(Written) != dfWhole) return;
    ReadBookAhead(Written);
    Apart->emplace(Written, true);
  };
  try {
    // The check file's name is never taken as the book (a start deletes it) and the book's
    // name comes with a folder sync of its own: its bytes must be on disk before that
    // rename, its own name need not be.
    DecipherFile(DatFile, check, Key, false, readAhead);
    switch (DatabaseFileState(check)) {
      // The right key on a cut kvt.dat: the database's own header says it is cut.
      case dfCut: told = SEncipheredBookCut; break;
      case dfWhole: break;
      default: told = CannotOpen(DatFile, SWrongKey, SDatUnchanged); break;
    }
  } catch (Exception& e) {
    // kvt.dat unreadable or the directory not writable.
    told = CannotOpen(DatFile, Format(SDecipherFailed, {DiskErrorReason(e)}), SDatUnchanged);
  }
  if (!told.empty()) DeletePlainText(check, &told);
  return told;
}

// A file's size as a user reads it: KB below a megabyte, MB above, rounded up.
AnsiString SizeText(int64_t Bytes) {
  constexpr int64_t kKB = 1024, kMB = 1024 * kKB;
  return Bytes < kMB ? IntToStr((Bytes + kKB - 1) / kKB) + " KB" : IntToStr((Bytes + kMB - 1) / kMB) + " MB";
}

// Whether the key fits kvt.dat, told as DecipherAndCheck tells it, with nothing written:
// beside a copy a run kept, whose every contact the close enciphers under this key, the
// key is all kvt.dat is asked. A second whole copy of the book for it asked the disk for
// room that a close which found the disk full had not had, and a start on that disk
// refused the copy it had promised to go on with. The database's own header text and
// page size are what a wrong key never gives.
AnsiString KeyProblem(const AnsiString& DatFile, TFileKey Key) {
  try {
    const std::vector<Byte> head = DecipherHead(DatFile, Key, kDatabaseHeaderBytes);
    if (!IsDatabaseHeader(head.data(), head.size())) return CannotOpen(DatFile, SWrongKey, SDatUnchanged);
  } catch (Exception& e) {
    return CannotOpen(DatFile, Format(SDecipherFailed, {DiskErrorReason(e)}), SDatUnchanged);
  }
  return AnsiString();
}

// What an interrupted run or a power cut can leave beside the book, told plainly. No
// file that may hold the book is destroyed: a broken copy is kept aside under another
// name when the other copy is there to open, and left alone when it is not. False when
// nothing can be opened.
bool CheckBookFiles(const AnsiString& DbFile, const AnsiString& DatFile) {
  const TDatabaseFileState plain = DatabaseFileState(DbFile);
  const int64_t datSize = FileSizeOf(DatFile);
  // A replacement that did not finish left its temporary file; the file it was to
  // replace is as it was before. At shutdown the plain book is deleted only once
  // kvt.dat is in place, so the temporary copy holds nothing the plain book does not.
  if (FileExists(DurableTempName(DatFile)) && plain == dfWhole) {
    DeleteFile(DurableTempName(DatFile));
    ShowMessage(SUnfinishedEncipher);
  }
  // The start-up decipher writes nothing kvt.dat does not hold: neither the copy it
  // checks nor an older version's unfinished plain book is ever taken as the book.
  bool unfinished = false;
  for (const AnsiString& f : {DurableTempName(DbFile), CheckName(DatFile), DurableTempName(CheckName(DatFile))}) {
    if (!FileExists(f) && !FileExists(f + "-journal")) continue;
    unfinished = true;
    DeletePlainText(f);
  }
  // A mark the close did not finish tells nothing: that close was cut short as a crash is.
  for (const AnsiString& mark : {KeptAtCloseMark(DatFile), UndeletedAtCloseMark(DbFile)})
    DeleteFile(DurableTempName(mark));
  if (unfinished && datSize > 0 && plain == dfMissing) ShowMessage(SUnfinishedDecipher);
  // The engine's files of a book that is gone belong to no book; a journal among them
  // would be rolled back into the next copy deciphered under the book's name.
  if (plain == dfMissing)
    for (const AnsiString& f : WithEngineFiles(DbFile))
      if (FileExists(f)) DeletePlainText(f);
  if (plain == dfEmpty || plain == dfCut) {
    if (datSize <= 0) {
      ShowMessage(SPlainBookDamaged);
      return false;
    }
    const AnsiString aside = AsideName(DbFile);
    if (!RenameFile(DbFile, aside)) {
      ShowMessage(SPlainBookDamaged);
      return false;
    }
    ShowMessage(Format(SPlainCopyDamaged, {ExtractFileName(aside)}));
  } else if (datSize == 0) {
    if (plain == dfMissing) {
      ShowMessage(SEncipheredBookEmpty);
      return false;
    }
    const AnsiString aside = AsideName(DatFile);
    if (RenameFile(DatFile, aside)) ShowMessage(Format(SEncipheredCopyEmpty, {ExtractFileName(aside)}));
  }
  return true;
}

// A fresh process's state, so that every start begins alike.
void ResetState() {
  StorageMode = 9;
  AppDir.clear();
  FreeAndNil(SettingsIni);
  g_bookLock.Release();
  FileKey = TFileKey{};
  ShowAllWhenEmpty = false;
  AutoFitColumns = false;
  EditTarget.clear();
  frm_main = nullptr;
}

}  // namespace

// The platform ends the message of a file it could not write with the system's text of
// the error (": No space left on device"); the database gives its own words, which may end
// with a full stop.
namespace {

// Empty for a failure that is none of the disk's (a row the database refused).
AnsiString KnownDiskErrorReason(const Exception& E) {
  const AnsiString& message = E.Message();
  for (const TDiskErrorText& reason : kDiskErrorTexts)
    if (EndsWith(message, ": " + FromHostPath(std::strerror(reason.Code)))) return reason.Text;
  const AnsiString words = EndsWith(message, ".") ? message.substr(0, message.size() - 1) : message;
  for (const TDatabaseError& error : kDatabaseErrors)
    if (EndsWith(words, error.Words)) return DiskErrorReason(error.Code);
  return AnsiString();
}

}  // namespace

AnsiString DiskErrorReason(const Exception& E) {
  const AnsiString reason = KnownDiskErrorReason(E);
  return reason.empty() ? E.Message() : reason;
}

bool IsDiskFailure(const Exception& E) { return !KnownDiskErrorReason(E).empty(); }

AnsiString QuotedInMessage(const AnsiString& Value) {
  // Sixty-four characters of Chinese, more than a name the book keeps: a name of 32,767
  // quoted whole made a box many screens high.
  constexpr size_t kQuotedBytes = 128;
  if (Value.size() <= kQuotedBytes) return Value;
  size_t end = 0;
  while (end < Value.size()) {
    const size_t next = end + (IsDBCSLeadByte(static_cast<unsigned char>(Value[end])) ? 2 : 1);
    if (next > kQuotedBytes) break;
    end = next;
  }
  return Value.substr(0, end) + "…";
}

const char* const SStoredDiskFailed =
    "%s\r\n\r\n改动已经保存在通讯录中，但磁盘随后报告了错误 "
    "(%s)。请检查磁盘，并及早备份数据文件(kvt.dat或callmere.mdb)。";

AnsiString UnsyncedCommitReason(TADOConnection* Connection) {
  const AnsiString reported = Connection ? Connection->TakeUnsyncedCommit() : AnsiString();
  return reported.empty() ? reported : DiskErrorReason(Exception(reported));
}

AnsiString KeptAtCloseMark(const AnsiString& DatFile) { return DatFile + ".unwritten"; }

AnsiString UndeletedAtCloseMark(const AnsiString& DbFile) { return DbFile + ".undeleted"; }

AnsiString RunMark(const AnsiString& DbFile) { return DbFile + ".run"; }

AnsiString GetAppDir() {
  AnsiString name = g_programFile.empty() ? ParamStr0() : g_programFile;
  while (!name.empty() && name.back() != PathDelim) name.pop_back();
  return name;
}

void SetProgramFileName(const AnsiString& FileName) { g_programFile = FileName; }

AnsiString SqlText(const AnsiString& Text) {
  // A GBK trail byte is never a quote, so the bytes can be scanned one by one.
  AnsiString r;
  r.reserve(Text.size());
  for (char c : Text) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r;
}

AnsiString FieldIdent(const AnsiString& Name) {
  if (Trim(Name).empty()) return AnsiString();
  for (unsigned char c : Name)
    if (c < 32 || c == '[' || c == ']') return AnsiString();
  return "[" + Name + "]";
}

TShortQuery OpenShortQuery(const AnsiString& Sql) {
  TShortQuery q(new TADOQuery(nullptr));
  q->SetConnection(frm_main->con1);
  q->SQL()->SetText(Sql);
  q->Open();
  return q;
}

void BeginStartUp() {
  // First: the threads the start makes take the few processors from this one.
  HoldStartUpCores();
  // The book's names in the order of their pinyin, as a Chinese system sorts them; the
  // book read ahead is sorted so. Made once: a program's entry and its start-up both ask.
  static const std::vector<uint16_t> ranks = PinyinSortRanks();
  SetTextSortRanks(ranks);
  const AnsiString dir = GetAppDir();
  // A plain book alone is the book this start opens: its table is read meanwhile too.
  // First: the rest of the start waits for that reading, so it begins before anything
  // else that can run beside it.
  if (!FileExists(dir + "kvt.dat") && FileExists(dir + "Callmere.mdb")) ReadBookAhead(dir + "Callmere.mdb");
  PrepareNamedObjects();
  // The fonts' configuration is read, and the book comes from the disk, while the display
  // and the framework start.
  PrepareFontsAhead();
  for (const char* name : {"Callmere.mdb", "kvt.dat"}) ReadFileAhead(dir + name);
}

void StartLibraryUnits() {
  StartAuxiliaryUnits();
  RegisterDataClasses();
  RegisterDBCtrlsClasses();
  RegisterFramedClasses();
  InitDBGridEhUnit();
  InitDBLookupGridsEhUnit();
  RegisterDBCtrlsEhClasses();
  InitGridLibADOUnit();
  InitGridExchangeUnit();
  InitGridDialogs();
  RegisterDBGridEhClasses();
  // The units of the libraries the program links, after those it starts by name.
  StartRegisteredUnits();
}

bool StartProgram() {
  BeginStartUp();
  // The first idle time comes once the window is painted: from then on the program's
  // threads (the search's helpers) have every processor again.
  DeferIdleWork([] { EndStartUpCores(); });
  InitVcl();
  StartLibraryUnits();
  ResetState();
  Application->Initialize();
  Application->SetTitle("Brisquell");
  SetClipboardTooLargeNotice([] { ShowMessage(SPasteTooLarge); });
  // The desktop may still be starting: the book's files are left alone where none answers.
  ConfirmDisplayStart();
  Application->CreateForm<Tfrm_main>();
  return frm_main && frm_main->Started();
}

void FinishProgram() {
  g_bookLock.Release();
  FinishRegisteredUnits();
  DoneDBLookupGridsEhUnit();
  DoneDBGridEhUnit();
  FinishFramedUnits();
  FinishAuxiliaryUnits();
}

// ---------------------------------------------------------------------------------

Tfrm_main::Tfrm_main(TComponent* AOwner) : TForm(AOwner) {
  // The other windows reach the main window while its creation handler still runs.
  frm_main = this;
}

Tfrm_main::~Tfrm_main() {
  BeforeDestructionOnce();
  if (frm_main == this) frm_main = nullptr;
}

void Tfrm_main::Publish(TPublisher<Tfrm_main>& p) {
  using C = Tfrm_main;
  p.Field("cb_group", &C::cb_group);
  p.Field("edt", &C::edt);
  p.Field("btn_save", &C::btn_save);
  p.Field("DBgrid", &C::DBgrid);
  p.Field("con1", &C::con1);
  p.Field("qry", &C::qry);
  p.Field("ds1", &C::ds1);
  p.Field("SaveDialog", &C::SaveDialog);
  p.Field("OpD", &C::OpD);
  p.Field("PopupMenu", &C::PopupMenu);
  p.Field("n_xm", &C::n_xm);
  p.Field("n_dw", &C::n_dw);
  p.Field("N_bm", &C::N_bm);
  p.Field("N_zw", &C::N_zw);
  p.Field("N_1", &C::N_1);
  p.Field("N_2", &C::N_2);
  p.Field("N_3", &C::N_3);
  p.Field("N_4", &C::N_4);
  p.Field("n_5", &C::n_5);
  p.Field("n_6", &C::n_6);
  p.Field("n_7", &C::n_7);
  p.Field("n_8", &C::n_8);
  p.Field("n_email", &C::n_email);
  p.Field("N_homepage", &C::N_homepage);
  p.Field("N_bz", &C::N_bz);
  p.Field("N_HM1", &C::N_HM1);
  p.Field("N_HM2", &C::N_HM2);
  p.Field("N_HM3", &C::N_HM3);
  p.Field("N_HM4", &C::N_HM4);
  p.Field("N_HM5", &C::N_HM5);
  p.Field("N_HM6", &C::N_HM6);
  p.Field("N_HM7", &C::N_HM7);
  p.Field("N_HM8", &C::N_HM8);
  p.Field("N_New", &C::N_New);
  p.Field("N_del", &C::N_del);
  p.Field("N6", &C::N6);
  p.Field("N_SendEmail", &C::N_SendEmail);
  p.Field("N10", &C::N10);
  p.Field("N_Convert", &C::N_Convert);
  p.Field("N_set", &C::N_set);
  p.Field("N_about", &C::N_about);
  p.Field("N1", &C::N1);
  p.Field("N_help", &C::N_help);
  p.Field("N_exit", &C::N_exit);
  p.Field("n_imp", &C::n_imp);
  p.Field("Excel1", &C::Excel1);
  p.Field("Excel2", &C::Excel2);
  p.Field("N3", &C::N3);
  p.Field("Excel3", &C::Excel3);
  p.Method("N_NewClick", &C::N_NewClick);
  p.Method("N_delClick", &C::N_delClick);
  p.Method("n_xmClick", &C::n_xmClick);
  p.Method("N6Click", &C::N6Click);
  p.Method("N_SendEmailClick", &C::N_SendEmailClick);
  p.Method("N10Click", &C::N10Click);
  p.Method("N_HM1Click", &C::N_HM1Click);
  p.Method("N_ConvertClick", &C::N_ConvertClick);
  p.Method("N_setClick", &C::N_setClick);
  p.Method("N_aboutClick", &C::N_aboutClick);
  p.Method("N1Click", &C::N1Click);
  p.Method("N_helpClick", &C::N_helpClick);
  p.Method("N_exitClick", &C::N_exitClick);
  p.Method("Excel1Click", &C::Excel1Click);
  p.Method("Excel2Click", &C::Excel2Click);
  p.Method("N3Click", &C::N3Click);
  p.Method("Excel3Click", &C::Excel3Click);
  p.Method("FormCreate", &C::FormCreate);
  p.Method("FormShow", &C::FormShow);
  p.Method("FormResize", &C::FormResize);
  p.Method("FormClose", &C::FormClose);
  p.Method("edtChange", &C::edtChange);
  p.Method("edtDblClick", &C::edtDblClick);
  p.Method("cb_groupChange", &C::cb_groupChange);
  p.Method("btn_saveClick", &C::btn_saveClick);
  p.Method("qryAfterOpen", &C::qryAfterOpen);
  p.Method("qryBeforeClose", &C::qryBeforeClose);
  p.Method("DBgridDrawColumnCell", &C::DBgridDrawColumnCell);
  p.Method("DBgridDblClick", &C::DBgridDblClick);
}

void Tfrm_main::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_SYSCOMMAND) SysCommandMessage(Message);
  else TForm::Dispatch(Message);
}

void Tfrm_main::SysCommandMessage(TMessage& Message) {
  // Every way of maximising comes here first, so the restored bounds are kept. A settings
  // file that cannot be written never stops the window from growing; the close says so.
  if ((Message.WParam & 0xFFF0) == SC_MAXIMIZE && SettingsIni) {
    try {
      SaveWindowBounds();
    } catch (Exception&) {}
  }
  TForm::Dispatch(Message);
}

void Tfrm_main::SaveWindowBounds() {
  SettingsIni->WriteInteger("Book", "Width", Width());
  SettingsIni->WriteInteger("Book", "Height", Height());
  SettingsIni->WriteInteger("Book", "Top", Top());
  SettingsIni->WriteInteger("Book", "Left", Left());
}

// ---------------------------------------------------------------------------------
// Start-up and shutdown

void Tfrm_main::FormCreate(TObject*) {
  gridWndProc_ = DBgrid->WindowProc;
  DBgrid->WindowProc = TWndMethod(this, &Tfrm_main::DBgridWndProc);
  if (StartUp()) return;
  g_bookLock.Release();
  Application->Terminate();
}

bool Tfrm_main::StartUp() {
  // Rows read ahead that the first search did not take are not kept.
  auto readAheadDone = Finally([] { TTableCache::DropReadAhead(); });
  AppDir = GetAppDir();
  // Bare names would depend on the working directory; the program directory is meant.
  const AnsiString dbFile = AppDir + "Callmere.mdb";
  const AnsiString datFile = AppDir + "kvt.dat";
  // Before anything of the book is looked at: a second run on it takes a working copy the
  // first one uses for a crash's, and writes beside it.
  if (g_bookLock.Take(AppDir + kBookLockFile) == TFileLock::lrHeldElsewhere) {
    ShowMessage(SBookInUse);
    return false;
  }
  // The export's default folder is the program's.
  RemoveExportLeftovers(AppDir);
  RemoveGridExports();
  if (!CheckBookFiles(dbFile, datFile)) return false;
  if (FileExists(datFile)) StorageMode = 0;
  // Beside kvt.dat a plain copy is what an enciphered run left when it ended without its
  // close: the book stays enciphered, and that copy, holding the run's work, is used.
  bool leftover = StorageMode == 0 && FileExists(dbFile);
  // A copy an earlier version left may be open to every user of the machine: from now
  // on it is the user's alone, as a copy deciphered now is.
  if (leftover)
    for (const AnsiString& f : WithEngineFiles(dbFile)) MakeOwnerOnly(f);
  if (!leftover && FileExists(dbFile)) StorageMode = 1;
  if (StorageMode == 9) {
    ShowMessage(SNoDataFile);
    return false;
  }

  // The deciphered book's whole check runs beside the start's reading and is waited for
  // before the start ends: the window never shows, and nothing is written to, a book that
  // does not check. Until then kvt.dat is untouched; a crash meanwhile leaves the copy
  // beside it, which the next start checks whole as any left-over copy.
  std::optional<TBookCheckApart> checkApart;
  if (StorageMode == 0) {
    TModalResult result;
    {
      TOwned<Tfrm_pass> pass(TCustomForm::Create<Tfrm_pass>(Application));
      result = pass->ShowModal();
    }
    if (result != mrOk) return false;
    // kvt.dat is deciphered into a copy that becomes the book only once it opens as one.
    // Beside a left-over copy the key is checked on kvt.dat even so: a wrong one would
    // encipher the book at the close under a key nobody knows.
    AnsiString told = leftover ? KeyProblem(datFile, FileKey) : DecipherAndCheck(datFile, FileKey, &checkApart);
    if (leftover) {
      if (told.empty()) {
        // A left-over copy that does not open is no run's work: it is kept aside, and
        // kvt.dat opened as at any start.
        const AnsiString why = BookProblem(dbFile);
        if (!why.empty()) {
          const AnsiString aside = AsideName(dbFile);
          if (!RenameFile(dbFile, aside)) {
            ShowMessage(CannotOpen(dbFile, why, SFileUnchanged));
            return false;
          }
          ShowMessage(Format(SLeftoverUnopened, {why, ExtractFileName(aside)}));
          leftover = false;
          told = DecipherAndCheck(datFile, FileKey, &checkApart);
        }
      }
    }
    if (!told.empty()) {
      ShowMessage(told);
      return false;
    }
    // The marks belong to the copy the close kept: they go before that copy is used, or
    // before kvt.dat is deciphered into a new one, so that a crash from here on is told
    // as a crash.
    const TLeftAtClose left = leftover ? WhatTheCloseLeft(dbFile, datFile) : lcNothing;
    for (const AnsiString& mark : {KeptAtCloseMark(datFile), UndeletedAtCloseMark(dbFile)}) DeleteFileDurably(mark);
    MarkRun(dbFile);
    if (leftover)
      ShowMessage(left == lcUnwritten ? SKeptAtClose : left == lcUndeleted ? SLeftAtClose : AnsiString(SRecovered));
    if (!leftover) {
      // The deciphered file stays the same file under the book's name.
      try {
        RenameFileDurably(CheckName(datFile), dbFile);
      } catch (Exception& e) {
        AnsiString told = CannotOpen(datFile, Format(SDecipherFailed, {DiskErrorReason(e)}), SDatUnchanged);
        DeletePlainText(CheckName(datFile), &told);
        DeleteFile(RunMark(dbFile));
        ShowMessage(told);
        return false;
      }
    }
    // The close writes kvt.dat anew beside the old one: a disk without room for it is
    // told now, while the user can still make room, not only once the close has failed.
    const int64_t room = DiskFreeSpace(AppDir), need = FileSizeOf(dbFile);
    if (room >= 0 && room < need) ShowMessage(Format(SDiskTooFullToEncipher, {SizeText(need), SizeText(room)}));
  }

  con1->Close();
  con1->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbFile +
                            ";Persist Security Info=false;Jet OLEDB:Database Password=");
  AnsiString why;
  try {
    con1->Open();
  } catch (Exception& e) {
    why = Format(SBookNotADatabase, {e.Message()});
  }
  // A deciphered book, and a copy a crashed run left, were checked whole before they
  // were taken; a plain book has its tables looked up here, its indexes read apart and the
  // rows of its table read by the group list and the first search, which call for the
  // whole check when a page does not read.
  if (why.empty() && StorageMode == 1) {
    why = BookProblemOf(con1, false);
    // A schema whose pages do not read fails as a missing table would: the whole check
    // tells which.
    if (!why.empty()) why = BookProblemOf(con1, true);
  }
  if (why.empty()) DropSpentEngineFiles(dbFile, StorageMode == 0);
  const bool deciphered = StorageMode == 0 && !leftover;
  // A deciphered book is refused in kvt.dat's name; no copy that does not serve stays
  // beside it, not even while the message shows. A left-over copy is the user's work.
  auto refuse = [&](const AnsiString& Why) {
    started_ = false;
    if (deciphered) {
      FreeAndNil(con1);
      AnsiString told = CannotOpen(datFile, Why, SDatUnchanged);
      if (DeletePlainText(dbFile, &told)) DeleteFile(RunMark(dbFile));
      ShowMessage(told);
    } else {
      ShowMessage(CannotOpen(dbFile, Why, SFileUnchanged));
      FreeAndNil(con1);
    }
    return false;
  };
  if (!why.empty()) return refuse(why);
  if (deciphered && !checkApart) checkApart.emplace(dbFile, true);
  if (StorageMode == 1) checkApart.emplace(dbFile, false);
  // A check that finds anything is told in the words of the program's own check.
  auto problemApart = [&] { return checkApart && !checkApart->Sound() ? BookProblemOf(con1, true) : AnsiString(); };
  // The deleted contacts an earlier run's wipe of the freed pages left (a kill, a full
  // disk) are wiped now, before the book is used: once it is known sound, as the wipe
  // writes into it, and with nothing reading it beside, whose hold would stall the wipe.
  if (con1->WipeOwed()) {
    if (const AnsiString damaged = problemApart(); !damaged.empty()) return refuse(damaged);
    TTableCache::DropReadAhead();
    con1->WipeFreePages();
  }
  // From here on the book is open and the shutdown must close (and encipher) it.
  started_ = true;

  try {
    SetDoubleBuffered(true);
    SettingsIni = new TIniFile(AppDir + "callmere.ini");
    // Replaced whole where a link lies in its place, never written through it.
    SettingsIni->SetFollowLinks(false);
    // A folder or a pipe under the settings file's name is neither read nor written: the
    // start takes the defaults and says so, once (the close does not say it again).
    settingsRefused_ = IsNoPlainFile(SettingsIni->FileName());
    if (settingsRefused_) ShowMessage(Format(SSettingsRefused, {SettingsIni->FileName()}));
    SetupMenuCaptions();
    ShowAllWhenEmpty = SettingsIni->ReadBool("Book", "Q_All", true);
    AutoFitColumns = SettingsIni->ReadBool("Book", "OptimizeWidth", true);
    ReadGridFontFromIni(SettingsIni, DBgrid, "BOOK");

    int w = SettingsIni->ReadInteger("Book", "Width", 550);
    int h = SettingsIni->ReadInteger("Book", "Height", 400);
    int t = SettingsIni->ReadInteger("Book", "Top", 20);
    int l = SettingsIni->ReadInteger("Book", "Left", 20);
    // The screen's figures wait for the desktop's start and the first search for the rows
    // read ahead; the first paint's faces are made ready before them, and the paint no
    // longer waits for them after.
    PrepareGlyphsAhead();
    const int sw = Screen->Width(), sh = Screen->Height();
    if (w < 550) w = 550;
    if (h < 400) h = 400;
    if (w > sw) w = sw;
    if (h > sh) h = sh;
    if (t < 0) t = 0;
    if (l < 0) l = 0;
    if (l > sw) l = 0;
    if (t > sh) t = 0;
    SetBounds(l, t, w, h);
    if (SettingsIni->ReadBool("Book", "wsMaximized", false)) SetWindowState(wsMaximized);
    // The window's surface and its double buffer are made once the rows are in: their
    // memory is made ready while the first search waits for the rows. (A maximised
    // window's size is the desktop's to tell, later.)
    else PrepareSurfacesAhead(Width(), Height(), 2);
    // The columns are fitted to the rows side by side.
    PrepareSideHelpers();

    int g = SettingsIni->ReadInteger("Book", "Group", 0);
    if (g < 0) g = 0;
    if (g == 0) {
      // All groups: the first search does not depend on the group list, which is read
      // after it from the table the search has just read into the connection's copy.
      cb_group->Items()->Clear();
      cb_group->Items()->Add(kAllGroups);
      cb_group->SetItemIndex(0);
      if (TTableCache* copy = con1 ? con1->TableCopy() : nullptr) copy->ReadAlso("book", {GbkToUtf8(kGroupField)});
      edtChange(nullptr);
      AddGroups();
    } else {
      LoadGroups();
      if (g > cb_group->Items()->Count() - 1) g = 0;
      cb_group->SetItemIndex(g);
      edtChange(nullptr);
    }
    // Once the window is painted, the search data a typed text needs is made while the
    // user looks, so that the first keystroke does not wait for it.
    const int run = ++g_runs;
    DeferIdleWork([run] { PrepareSearchOnceRead(run); });
    DeferIdleWork([] { DropSurfacesAhead(); });
  } catch (Exception& e) {
    // A book whose pages do not read is named at once, as at a failed opening, and
    // left as it is.
    const AnsiString damaged = StorageMode == 1 ? BookProblemOf(con1, true)
                               : deciphered     ? problemApart()
                                                : AnsiString();
    if (!damaged.empty()) return refuse(damaged);
    // As a failing creation handler is reported: the window still opens on the book.
    Application->HandleException(this, &e);
  }
  if (const AnsiString damaged = problemApart(); !damaged.empty()) return refuse(damaged);
  return true;
}

void Tfrm_main::FormShow(TObject*) {
  if (edt->CanFocus()) edt->SetFocus();
  SetupGridColumns();
}

void Tfrm_main::FormResize(TObject*) {
  // Resizes arrive while the form is still being read.
  if (!edt || !btn_save || !cb_group || !DBgrid) return;
  const int cw = ClientWidth(), ch = ClientHeight();
  edt->SetWidth(cw - btn_save->Width() - cb_group->Width() - 54);
  btn_save->SetLeft(cw - btn_save->Width() - 12);
  DBgrid->SetWidth(cw - 24);
  DBgrid->SetHeight(ch - 87);
}

void Tfrm_main::SaveSettings() {
  // The values of the close replace the file once, together.
  SettingsIni->BeginUpdate();
  auto written = Finally([&] { SettingsIni->EndUpdate(); });
  const bool maximized = WindowState() == wsMaximized;
  SettingsIni->WriteBool("Book", "wsMaximized", maximized);
  // A maximised window keeps the bounds saved when it grew.
  if (!maximized) SaveWindowBounds();
  SettingsIni->WriteInteger("Book", "Group", cb_group->ItemIndex());
}

void Tfrm_main::FormClose(TObject*, TCloseAction&) {
  if (!started_) return;
  con1->Close();
  // The settings are worth less than the book: a settings file that cannot be written
  // costs them, never the close nor the enciphering below.
  if (SettingsIni) {
    try {
      SaveSettings();
    } catch (Exception&) {
      if (!settingsRefused_ || !IsNoPlainFile(SettingsIni->FileName()))
        ShowMessage(Format(SSettingsNotSaved, {SettingsIni->FileName()}));
    }
  }
  if (StorageMode != 1) {
    // kvt.dat is synced and in place before the plain copy goes; a failure raises
    // before the deletion, so the book is never lost, and the next start takes the
    // plain copy as this run's work.
    const AnsiString dbFile = AppDir + "Callmere.mdb", datFile = AppDir + "kvt.dat";
    // Marked before the messages: the next start tells what this close said.
    bool enciphered = false;
    try {
      SettleBook(dbFile);
      enciphered = EncipherFile(dbFile, datFile, FileKey);
    } catch (Exception& e) {
      MarkAtClose(KeptAtCloseMark(datFile), dbFile, kRunUnwritten);
      ShowMessage(Format(SEncipherFailed, {datFile, DiskErrorReason(e), dbFile}));
    }
    // A plain copy that stays, or a file of the engine's beside it, holds contacts in
    // clear text: the user is told which and why.
    for (const AnsiString& plain : enciphered ? WithEngineFiles(dbFile) : std::vector<AnsiString>{}) {
      if (DeleteFileDurably(plain)) continue;
      const int error = errno;
      if (!FileExists(plain)) continue;
      MarkAtClose(UndeletedAtCloseMark(dbFile), dbFile, kRunUndeleted);
      ShowMessage(Format(SPlainCopyUndeleted, {datFile, plain, DiskErrorReason(error)}));
    }
    // The run's mark goes with the copy it marked.
    if (!FileExists(dbFile)) DeleteFile(RunMark(dbFile));
  }
  // The grid's workbooks hold the contacts in clear, of a plain book too.
  RemoveGridExports();
  started_ = false;
  g_bookLock.Release();
}

// ---------------------------------------------------------------------------------
// The search

bool Tfrm_main::FieldSetKept() {
  const std::array<int64_t, 4> stamp = con1 ? con1->ChangeStamp() : std::array<int64_t, 4>{};
  if (stamp[0] <= 0) return false;
  if (stamp != fieldSet_.Stamp) {
    fieldSet_ = TFieldSetKept();
    fieldSet_.Stamp = stamp;
  }
  return true;
}

std::vector<AnsiString> Tfrm_main::ShownFieldNames(bool InShowOrder) {
  const bool kept = FieldSetKept();
  if (kept && fieldSet_.Read[InShowOrder]) return fieldSet_.Names[InShowOrder];
  TShortQuery q = OpenShortQuery(InShowOrder ? "select Field_Name from FieldSet  where iFDisp order by show_order"
                                             : "select Field_Name from FieldSet where iFDisp");
  std::vector<AnsiString> names;
  for (; !q->Eof(); q->Next()) names.push_back(q->FieldByName("Field_Name")->AsString());
  if (kept) {
    fieldSet_.Names[InShowOrder] = names;
    fieldSet_.Read[InShowOrder] = true;
  }
  return names;
}

std::vector<Tfrm_main::TShownField> Tfrm_main::ShownColumns() {
  const bool kept = FieldSetKept();
  if (kept && fieldSet_.Read[2]) return fieldSet_.Columns;
  TShortQuery q = OpenShortQuery("select field_name,DispName,width from fieldset where IFDisp");
  std::vector<TShownField> columns;
  for (; !q->Eof(); q->Next()) {
    TShownField c;
    TField* name = q->FieldByName("field_name");
    c.NameIsText = name->AsVariant().StrData() != nullptr;
    c.Name = name->AsString();
    c.DispName = q->FieldByName("DispName")->AsString();
    // A width that is no number is reported where it is read for the column.
    try {
      c.Width = q->FieldByName("width")->AsInteger();
    } catch (...) {
      c.WidthError = std::current_exception();
    }
    columns.push_back(std::move(c));
  }
  if (kept) {
    fieldSet_.Columns = columns;
    fieldSet_.Read[2] = true;
  }
  return columns;
}

AnsiString Tfrm_main::BuildSelectList() {
  AnsiString list;
  for (const AnsiString& field : ShownFieldNames(true)) {
    const AnsiString name = FieldIdent(field);
    if (!name.empty()) list += name + ",";
  }
  return list + "id ";
}

const char* const SSearchTooLong = "要搜索的文字太长 (%d 个字)，无法搜索。请输入较短的文字。";

namespace {

// The longest pattern the database's LIKE takes, in its UTF-8 bytes (the engine's own
// bound): past it the engine answered "LIKE or GLOB pattern too complex." in English.
constexpr size_t kLongestLikePattern = 50000;

}  // namespace

int64_t Tfrm_main::LongestSearchedText() {
  AnsiString lengths = "max(coalesce(length(fullpy),0)+coalesce(length(py),0))";
  for (const AnsiString& field : ShownFieldNames(false))
    if (const AnsiString name = FieldIdent(field); !name.empty()) lengths += ",max(coalesce(length(" + name + "),0))";
  TShortQuery q = OpenShortQuery("select " + lengths + " from book");
  int64_t longest = 0;
  for (int i = 0; i < q->FieldCount(); ++i) longest = std::max<int64_t>(longest, q->Fields()->Fields(i)->AsInteger());
  return longest;
}

AnsiString Tfrm_main::BuildSearchSql(const AnsiString& T, bool* TooLong) {
  const AnsiString list = BuildSelectList();
  const bool allGroups = cb_group->ItemIndex() == 0;
  const AnsiString group = SqlText(cb_group->Text());
  // A text longer than every stored one finds nobody, and is answered so at once; one a
  // long remark could still hold is beyond what the database searches for: it finds
  // nobody either, and the caller tells why.
  if (AnsiToUtf8(T).size() + 2 > kLongestLikePattern) {
    if (TooLong) *TooLong = static_cast<int64_t>(AnsiCharCount(T)) <= LongestSearchedText();
    return "select " + list + "from book where 1=2";
  }
  if (!Trim(T).empty()) {
    const AnsiString text = SqlText(T);
    AnsiString cond;
    for (const AnsiString& field : ShownFieldNames(false)) {
      const AnsiString name = FieldIdent(field);
      if (!name.empty()) cond += " (" + name + " like '%" + text + "%') or ";
    }
    cond.resize(cond.size() >= 4 ? cond.size() - 4 : 0);
    const AnsiString upper = UpperCase(text);
    if (allGroups)
      return "select " + list + "from book where (fullpy+py like '%" + upper + "%') or " + cond + " order by 姓名";
    return "select " + list + "from book where ((fullpy+py like '%" + upper + "%') or " + cond + ") and (分组='" +
           group + "') order by 姓名";
  }
  if (ShowAllWhenEmpty) {
    if (allGroups) return "select " + list + "from book order by 姓名";
    return "select " + list + "from book where 分组='" + group + "' order by 姓名";
  }
  return "select " + list + "from book where 1=2";
}

bool Tfrm_main::PartFindsNobody(const AnsiString& Sql) {
  TTableCache* copy = con1 ? con1->TableCopy() : nullptr;
  if (!copy || !copy->ReadingApart()) return false;
  try {
    TShortQuery q(new TADOQuery(nullptr));
    q->SetConnection(con1);
    q->SQL()->SetText(Sql);
    q->SetAnswerInPart(true);
    q->Open();
    return q->AnsweredInPart() && q->IsEmpty();
  } catch (Exception&) {
    // The search itself will say what is wrong.
    return false;
  }
}

void Tfrm_main::edtChange(TObject*) {
  // The search writes nothing: the stamp read first serves the fieldset's rows, the
  // statement's run and the grid's columns, each reading of it a read transaction.
  TADOConnection::TStampHold sameStamp(con1);
  const AnsiString text = edt->Text();
  bool tooLong = false;
  const AnsiString sql = BuildSearchSql(text, &tooLong);
  auto toldTooLong = Finally([&] {
    if (tooLong) ShowMessage(Format(SSearchTooLong, {static_cast<int>(AnsiCharCount(text))}));
  });
  auto searched = [&](bool Empty) {
    btn_save->SetVisible(Empty && !Trim(text).empty());
    edt->Font()->SetName("Arial");
    edt->Font()->SetCharset(ANSI_CHARSET);
  };
  // A key as the list of a large book appears does not wait for its pinyin: it shows the
  // contacts found without it, then all once it is read. A part that finds nobody says
  // nothing of the whole (it showed an empty list, and the whole answer came a second
  // later): the list shown stays as it is, its order and its current contact, until then.
  if (qry->Active() && !qry->IsEmpty() && PartFindsNobody(sql)) {
    AnswerWholeOnceRead(true);
    searched(false);
    return;
  }
  // A search that finds no data set open leaves the grid as any closed data set does.
  auto closedGrid = OnFailure([&] {
    if (!qry->Active()) DropOwnColumns();
  });
  auto search = [&](bool InPart) {
    searchClosing_ = true;
    {
      auto closed = Finally([&] { searchClosing_ = false; });
      qry->Close();
    }
    qry->SQL()->SetText(sql);
    qry->SetAnswerInPart(InPart);
    qry->Open();
  };
  search(true);
  // With no list to keep, the whole answer is waited for.
  if (qry->AnsweredInPart() && qry->IsEmpty()) search(false);
  AnswerWholeOnceRead(qry->AnsweredInPart());
  searched(qry->IsEmpty());
}

void Tfrm_main::AnswerWholeOnceRead(bool InPart) {
  answeredInPart_ = InPart;
  if (InPart && !std::exchange(g_searchAgainQueued, true)) DeferIdleWork([run = g_runs] { SearchAgainOnceRead(run); });
}

std::vector<AnsiString> Tfrm_main::PreparingSearches() {
  // A text found nowhere: each searched column is prepared, no row is made. A test a
  // search: one search of them all was one piece of 20-60 ms at a million contacts, which
  // a key typed meanwhile waited for. Each reads the pinyin as every search does, so that
  // no index holds all it reads (SQLite, not the book's copy, answers such a statement).
  std::vector<AnsiString> sqls;
  try {
    const AnsiString head = "select " + BuildSelectList() + ",fullpy from book where ";
    const AnsiString tail = " like '%\x7f%') order by 姓名";
    sqls.push_back(head + "(fullpy+py" + tail);
    for (const AnsiString& field : ShownFieldNames(false))
      if (const AnsiString name = FieldIdent(field); !name.empty()) sqls.push_back(head + "(" + name + tail);
  } catch (Exception&) {
    // The search itself will say what is wrong.
  }
  return sqls;
}

void Tfrm_main::PrepareSearch(const AnsiString& Sql) {
  try {
    TShortQuery q = OpenShortQuery(Sql);
  } catch (Exception&) {
    // The search itself will say what is wrong.
  }
}

void Tfrm_main::edtDblClick(TObject*) { edt->Clear(); }

void Tfrm_main::cb_groupChange(TObject*) { edtChange(nullptr); }

void Tfrm_main::LoadGroups() {
  cb_group->Items()->Clear();
  cb_group->Items()->Add(kAllGroups);
  AddGroups();
}

void Tfrm_main::AddGroups() {
  TShortQuery q = OpenShortQuery(kGroupsSql);
  for (; !q->Eof(); q->Next()) {
    const AnsiString g = q->Fields()->Fields(0)->AsString();
    if (!g.empty()) cb_group->Items()->Add(g);
  }
}

void Tfrm_main::btn_saveClick(TObject*) {
  auto refresh = Finally([&] { edtChange(nullptr); });
  TModalResult chosen;
  {
    TOwned<Tfrm_sele> sele(TCustomForm::Create<Tfrm_sele>(nullptr));
    chosen = sele->ShowModal();
  }
  if (chosen == mrOk) {
    // The edit dialog's labels paste it into a number field with a double-click.
    edt->SelectAll();
    edt->CopyToClipboard();
    TOwned<Tfrm_edit> edit(TCustomForm::Create<Tfrm_edit>(nullptr));
    edit->ShowModal();
  }
}
