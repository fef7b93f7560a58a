/*
 * Prepares contact-book databases, runs the program on them within this process, and times other
 * programs as children. MakeBenchBook generates a book, and the functions named ThroughSqlite do
 * conversion and import work on one with plain SQLite calls. StartBook is the common path of the
 * headless and desktop starts, while the copy and evict helpers control what the page cache holds.
 * Children are started through SpawnChild and answer over a pipe: RunFiguresChild collects a list
 * of figures, RunBeside measures the time up to a report. In both, the parent must close its own
 * write end before it reads, or a child's exit would not end the read.
 */
#include "bench/book.h"

#include "app/IMCode.h"
#include "app/main.h"
#include "platform/core/encoding.h"
#include "platform/data/sqlitetext.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tools/mkdb/starterdb.h"
#include "tools/xwatch/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string_view>

// Deletes Dir with all it holds, creates a starter database there and adds Book.Contacts rows. Dir
// must end with a separator, since the file name is appended directly. A fixed Book.Seed and the
// same options give the same contacts again.
AnsiString MakeBenchBook(const std::string& Dir, const TBenchBook& Book) {
  namespace fs = std::filesystem;
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  const AnsiString file = Dir + "Callmere.mdb";
  AnsiString error;
  if (!CreateStarterDatabase(file, error)) std::abort();
  sqlite3* db = nullptr;
  sqlite3_open(HostPath(file).c_str(), &db);
  // One transaction around all the inserts; otherwise SQLite would commit, and sync, for each row.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  // The column order must match the order in which values is filled below. EveryField wins over
  // Units when both are set.
  const std::string ins = GbkToUtf8(
      Book.EveryField ? "insert into book (姓名,号码1,号码2,单位,部门,职务,号码3,号码4,号码5,号码6,号码7,号码8,Email,"
                        "Homepage,备注,分组,py,fullpy) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
      : Book.Units ? "insert into book (姓名,号码1,号码2,单位,分组,py,fullpy) values (?,?,?,?,?,?,?)"
                   : "insert into book (姓名,号码1,号码2,分组,py,fullpy) values (?,?,?,?,?,?)");
  sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr);
  const char* const groups[] = {"同事", "朋友", "家人", "客户", "同学"};
  // The empty entry leaves some contacts without a unit.
  const char* const units[] = {"市第一医院", "电力公司", "", "师范大学附属中学", "税务局"};
  const char* const departments[] = {"办公室", "财务部", "技术中心", "市场部", "人力资源部", "后勤处"};
  const char* const titles[] = {"经理", "主任", "工程师", "会计", "科长", "教师", "医生"};
  const char* const remarks[] = {
      "老同学，每年春节聚会",    "项目合作方，周一至周五上班时间联系", "住在城东", "生日在十月", "介绍人：王先生",
      "常用微信联系，电话不常接"};
  std::mt19937 rng(Book.Seed);
  std::set<AnsiString> used;
  // The count rises only at the end of the body, so a duplicate name skipped by continue is drawn
  // anew and the book still reaches its full number. With UniqueNames, Contacts must not exceed
  // the number of names that can be drawn.
  for (int n = 0; n < Book.Contacts;) {
    // GBK level 1: lead bytes 0xB0 to 0xD7, whose last row ends at 0xF9 (a trail past it
    // was no character: such names stood in the book as U+FFFD, which a user's never holds).
    AnsiString name;
    for (int i = 0; i < 3; ++i) {
      const auto lead = static_cast<unsigned char>(0xB0 + rng() % 40);
      name.push_back(static_cast<char>(lead));
      name.push_back(static_cast<char>(0xA1 + rng() % (lead == 0xD7 ? 89 : 94)));
    }
    if (Book.UniqueNames && !used.insert(name).second) continue;
    auto phone = [&] {
      // The prefix 13 and nine random digits make 11 characters.
      std::string p = "13";
      while (p.size() < 11) p += static_cast<char>('0' + rng() % 10);
      return p;
    };
    // A braced list is evaluated from left to right, so the two numbers take their digits from the
    // generator in a fixed order.
    std::vector<std::string> values = {GbkToUtf8(name), phone(), phone()};
    if (Book.EveryField) {
      const std::string initials = GetPinyin(name, 4, 255);
      // Skips index 2, the empty unit, because here each field is to have a value.
      const int filledUnits[] = {0, 1, 3, 4};
      values.push_back(GbkToUtf8(units[filledUnits[rng() % 4]]));
      values.push_back(GbkToUtf8(departments[rng() % 6]));
      values.push_back(GbkToUtf8(titles[rng() % 7]));
      for (int k = 3; k <= 8; ++k) values.push_back(phone());
      // The contact's number keeps addresses distinct where initials repeat.
      values.push_back(initials + std::to_string(n) + "@mail.example.cn");
      values.push_back("http://www.example.cn/~" + initials + std::to_string(n));
      values.push_back(GbkToUtf8(remarks[rng() % 6]));
    } else if (Book.Units) {
      values.push_back(GbkToUtf8(units[rng() % 5]));
    }
    values.push_back(GbkToUtf8(groups[rng() % 5]));
    // Mode 4 gives the initials for py and mode 1 the full pinyin for fullpy, the same pairing
    // that ConvertThroughSqlite checks.
    values.push_back(GetPinyin(name, 4, 255));
    values.push_back(GetPinyin(name, 1, 255));
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // A stepped statement must be reset before it can be bound and run for the next contact.
    sqlite3_reset(st);
    ++n;
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return file;
}

// Sets both pinyin columns to NULL, the state in which ConvertThroughSqlite rewrites each row. The
// open flags lack SQLITE_OPEN_CREATE, so a missing file gives false and no new database.
bool EmptyPinyin(const std::string& File) {
  sqlite3* db = nullptr;
  const bool emptied =
      sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, "UPDATE book SET py = NULL, fullpy = NULL", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return emptied;
}

// Computes the pinyin of each name and writes back only the rows whose stored values are NULL or
// differ; on a book already converted it therefore reads everything and updates nothing. A failed
// open, update or commit aborts the process.
void ConvertThroughSqlite(const std::string& File) {
  sqlite3* db = nullptr;
  if (sqlite3_open(File.c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  sqlite3_prepare_v2(db, AnsiToUtf8("select id,姓名,fullpy,py from book").c_str(), -1, &read, nullptr);
  sqlite3_prepare_v2(db, "update book set fullpy=?,py=? where id=?", -1, &write, nullptr);
  // SQLite returns a null pointer for NULL, which becomes an empty string here, so the text alone
  // cannot tell NULL from empty.
  auto text = [&](int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(read, column));
    return std::string(t ? t : "");
  };
  while (sqlite3_step(read) == SQLITE_ROW) {
    const AnsiString name = Utf8ToAnsi(text(1));
    const std::string full = AnsiToUtf8(GetPinyin(name, 1, 255)), initials = AnsiToUtf8(GetPinyin(name, 4, 255));
    // The types are checked before the texts for two reasons: a NULL would pass as equal to an
    // empty pinyin and stay NULL, and SQLite leaves a column's type undefined once reading it as
    // text has converted it.
    if (sqlite3_column_type(read, 2) != SQLITE_NULL && sqlite3_column_type(read, 3) != SQLITE_NULL && text(2) == full &&
        text(3) == initials)
      continue;
    // SQLITE_STATIC makes SQLite keep the pointer without a copy; full and initials live until the
    // end of this pass, after the step that reads them.
    sqlite3_bind_text(write, 1, full.data(), static_cast<int>(full.size()), SQLITE_STATIC);
    sqlite3_bind_text(write, 2, initials.data(), static_cast<int>(initials.size()), SQLITE_STATIC);
    sqlite3_bind_int64(write, 3, sqlite3_column_int64(read, 0));
    if (sqlite3_step(write) != SQLITE_DONE) std::abort();
    sqlite3_reset(write);
  }
  // Both statements must be finalized before the close, which SQLite refuses while one is still
  // open.
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_close(db);
}

namespace {
// ExchangedRows reads the columns in this order and ImportThroughSqlite writes them in it, so a
// row's index means the same field in both. A change here needs the same change in kExchangedCount
// and in the number of placeholders of the insert. The id, py and fullpy are left out.
const char* const kExchanged =
    "姓名,号码1,号码2,号码3,号码4,号码5,号码6,号码7,号码8,Email,homepage,备注,单位,部门,职务,分组";
constexpr int kExchangedCount = 16;
}  // namespace

// Returns each contact as 16 UTF-8 strings. NULL and empty text both come back as an empty string,
// so the difference is lost when the rows are imported again.
TExchangedRows ExchangedRows(const std::string& File) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* read = nullptr;
  sqlite3_prepare_v2(db, AnsiToUtf8(AnsiString("select ") + kExchanged + " from book").c_str(), -1, &read, nullptr);
  TExchangedRows rows;
  while (sqlite3_step(read) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int c = 0; c < kExchangedCount; ++c) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(read, c));
      row.emplace_back(t ? t : "");
    }
  }
  sqlite3_finalize(read);
  sqlite3_close(db);
  return rows;
}

// Replaces the whole book with Rows. Each row must hold at least kExchangedCount strings, since
// they are indexed without a check. An abort before the COMMIT leaves the transaction open, and
// SQLite rolls it back when the file is next opened, so the old book remains.
void ImportThroughSqlite(const std::string& File, const TExchangedRows& Rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(File.c_str(), &db) != SQLITE_OK) std::abort();
  auto exec = [&](const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  };
  exec("BEGIN");
  exec("delete from book");
  sqlite3_stmt* write = nullptr;
  const std::string insert =
      AnsiToUtf8(AnsiString("insert into book (") + kExchanged + ") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  if (sqlite3_prepare_v2(db, insert.c_str(), -1, &write, nullptr) != SQLITE_OK) std::abort();
  for (const std::vector<std::string>& row : Rows) {
    // A savepoint nests each row in the outer transaction; its release keeps the row but commits
    // nothing to disk before the final COMMIT.
    exec("savepoint importrow");
    for (int c = 0; c < kExchangedCount; ++c)
      sqlite3_bind_text(write, c + 1, row[static_cast<size_t>(c)].data(),
                        static_cast<int>(row[static_cast<size_t>(c)].size()), SQLITE_STATIC);
    if (sqlite3_step(write) != SQLITE_DONE) std::abort();
    sqlite3_reset(write);
    exec("release importrow");
  }
  sqlite3_finalize(write);
  exec("COMMIT");
  sqlite3_close(db);
}

namespace {

// The display back end, clock and control classes are set up before StartProgram. BeforeStart runs
// between the two, so it finds them ready but no main form created by this start. False means that
// the back end or the program did not start.
bool StartBook(const std::string& Dir, bool Desktop, const std::function<void()>& BeforeStart = {}) {
  SetProgramFileName(Dir + "callmere");
  if (!UseDisplayBackend(Desktop ? "sdl" : "headless")) return false;
  // Headless runs use the manual clock, desktop runs the real one.
  UseManualClock(!Desktop);
  ResetWindowManager();
  RegisterStandardControlClasses();
  if (BeforeStart) BeforeStart();
  if (!StartProgram()) return false;
  frm_main->Show();
  frm_main->SetBounds(0, 0, 1920, 1080);
  // Handles the messages that showing and resizing have queued before the caller gets control.
  Application->ProcessMessages();
  return true;
}

// A desktop's server never resets when a program leaves (its window manager stays):
// without -noreset every start measured would first wait for that reset.
class TXServer {
 public:
  TXServer() {
    // If this variable is set, with whatever value, no server is started and DISPLAY stays as it
    // was.
    if (std::getenv("BRISQUELL_BENCH_DISPLAY")) return;
    server_.emplace(std::vector<std::string>{"-screen", "0", "3840x2160x24", "-nolisten", "tcp", "-noreset"});
    if (server_->Display().empty()) std::fprintf(stderr, "Xvfb did not start\n");
    else setenv("DISPLAY", server_->Display().c_str(), 1);
  }

 private:
  // Stays empty when an outside display is used; otherwise it owns the server for as long as this
  // object lives.
  std::optional<TXvfb> server_;
};

}  // namespace

// Overwrites callmere.ini in Dir, which must end with a separator; other settings in the file are
// lost.
void WriteWindowSize(const std::string& Dir, int Width, int Height) {
  std::FILE* ini = std::fopen((Dir + "callmere.ini").c_str(), "w");
  if (!ini) std::abort();
  std::fprintf(ini, "[Book]\nWidth=%d\nHeight=%d\nLeft=0\nTop=0\n", Width, Height);
  std::fclose(ini);
}

bool StartHeadlessBook(const std::string& Dir, const std::function<void()>& BeforeStart) {
  return StartBook(Dir, false, BeforeStart);
}

bool StartDesktopBook(const std::string& Dir) { return StartBook(Dir, true); }

// The static is built on the first call and destroyed at normal exit, so repeated calls share one
// server. It has to be called before a desktop start, which finds the server through DISPLAY.
void UseBenchXServer() { static TXServer server; }

void StopHeadlessBook() {
  frm_main->Close();
  DoneVcl();
  FinishProgram();
}

// The sync writes the copy's dirty pages out now, so that their write-back does not fall into a
// later measurement.
void CopyBookFile(const std::string& From, const std::string& To) {
  std::filesystem::copy_file(From, To, std::filesystem::copy_options::overwrite_existing);
  const int fd = open(To.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  close(fd);
}

// Drops the file from the page cache so that the next read comes from the disk. The sync must come
// first, because POSIX_FADV_DONTNEED does not discard dirty pages. A length of 0 means up to the
// end of the file; a file that cannot be opened is skipped.
void EvictFile(const std::string& File) {
  const int fd = open(File.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

void EvictBook(const std::string& Dir) {
  for (const char* name : {"Callmere.mdb", "kvt.dat"}) EvictFile(Dir + name);
}

// User and system time together: 1 s and 250000 us of user time with 0.5 s of system time give
// 1.75.
double CpuSecondsOf(const struct rusage& Usage) {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(Usage.ru_utime) + seconds(Usage.ru_stime);
}

// Reads until no write end of the pipe is open any more, or until an error, and then closes Fd,
// which the caller must not use again.
std::string ReadToEnd(int Fd) {
  std::string told;
  char buffer[256];
  for (ssize_t n; (n = read(Fd, buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
  close(Fd);
  return told;
}

// Args must include the program's name as its first entry. Entries of Env replace inherited
// variables of the same name, and the rest of the environment is passed on. CloseInChild is a
// descriptor the child shall not inherit, or negative for none. Returns the child's pid, which the
// caller has to wait for, or -1.
pid_t SpawnChild(const std::string& Program, const std::vector<std::string>& Args, const std::vector<std::string>& Env,
                 int CloseInChild) {
  std::vector<char*> envp;
  for (const std::string& e : Env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    const bool replaced = std::any_of(Env.begin(), Env.end(), [&](const std::string& n) {
      const size_t eq = n.find('=');
      // Compares whole names up to the equals sign: DISPLAY=:1 is replaced by DISPLAY=:99, but
      // DISPLAYS=1 is not.
      return v.substr(0, v.find('=')) == std::string_view(n).substr(0, eq);
    });
    if (!replaced) envp.push_back(*e);
  }
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (CloseInChild >= 0) posix_spawn_file_actions_addclose(&actions, CloseInChild);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, Program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The child's side of RunFiguresChild. The stream's default precision keeps six significant
// digits, so 1234567 is sent as 1.23457e+06. A partial write counts as failure.
bool TellFigures(int Fd, const std::vector<double>& Figures) {
  std::ostringstream line;
  for (const double f : Figures) line << f << ' ';
  line << '\n';
  const std::string text = line.str();
  return write(Fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Runs this same executable afresh with Name as argv[0] and the pipe's descriptor number as the
// last argument: Name sort, Args {5} and descriptor 4 give the command line sort 5 4. An empty
// result stands for a failed start, an abnormal end or a nonzero exit status.
std::vector<double> RunFiguresChild(const std::string& Name, std::vector<std::string> Args,
                                    const std::vector<std::string>& Env) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  Args.insert(Args.begin(), Name);
  Args.push_back(std::to_string(fds[1]));
  const pid_t pid = SpawnChild("/proc/self/exe", Args, Env, fds[0]);
  close(fds[1]);
  const std::string told = ReadToEnd(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<double> figures;
  std::istringstream in(told);
  for (double f; in >> f;) figures.push_back(f);
  return figures;
}

namespace {

// Program (beside the running one) started as a fresh process with Args, timed from the
// spawn to its report; as RunProbe tells.
double RunBeside(const char* Program, const std::vector<std::string>& Args, bool Desktop, long* PeakKB,
                 double* CpuSeconds, TProbeTyping* Typing) {
  char self[4096];
  // readlink adds no terminating zero, so one byte is kept free for it.
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return -1;
  self[len] = 0;
  const std::string probe = (std::filesystem::path(self).parent_path() / Program).string();
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string fd = std::to_string(fds[1]);
  const std::string keys = Typing ? std::to_string(Typing->Keys) : std::string();
  std::vector<std::string> env{"BRISQUELL_PROBE_FD=" + fd};
  if (Desktop) env.emplace_back("BRISQUELL_PROBE_BACKEND=sdl");
  if (!keys.empty()) env.emplace_back("BRISQUELL_PROBE_KEYS=" + keys);
  std::vector<std::string> argv{probe};
  argv.insert(argv.end(), Args.begin(), Args.end());
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = SpawnChild(probe, argv, env, fds[0]);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  // A report: its byte, then a line of figures after it.
  auto report = [&](char& done, std::string& told) {
    // Reads single bytes on purpose: a larger read could swallow the start of the second report,
    // which would then be missing from the next call. The line's newline is consumed but not
    // stored.
    done = 0;
    const bool reported = read(fds[0], &done, 1) == 1;
    for (char c = 0; reported && c != '\n' && read(fds[0], &c, 1) == 1;) told += c;
    return reported;
  };
  char done = 0, typed = 0;
  std::string told, typedTold;
  const bool reported = report(done, told);
  const auto t1 = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  // After the first search's byte, the probe's own processor time to that moment, in
  // microseconds; after the keys', that time again and its VmHWM in kB.
  const bool keysReported = Typing && reported && report(typed, typedTold);
  const auto t2 = std::chrono::steady_clock::now();
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, where getrusage would add up all the children waited
  // for; ru_maxrss is in kB on Linux.
  wait4(pid, &status, 0, &usage);
  if (PeakKB) *PeakKB = usage.ru_maxrss;
  // The probe's own figure stops at its report, so 250000 gives 0.25 s; without one, the processor
  // time of the child's whole life has to serve.
  const double cpu = told.empty() ? CpuSecondsOf(usage) : std::atof(told.c_str()) / 1e6;
  if (CpuSeconds) *CpuSeconds = cpu;
  if (keysReported) {
    Typing->Seconds = std::chrono::duration<double>(t2 - t1).count();
    char* rest = nullptr;
    Typing->CpuSeconds = std::strtod(typedTold.c_str(), &rest) / 1e6 - cpu;
    Typing->PeakKB = std::strtol(rest, nullptr, 10);
  }
  const bool typedWell = !Typing || (keysReported && typed == 'k');
  // The time counts only if the reports carried the expected bytes and the child exited with 0.
  // The output parameters may be filled even when the result is -1.
  return reported && done == 'r' && typedWell && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

double RunProbe(const std::vector<std::string>& Args, bool Desktop, long* PeakKB, double* CpuSeconds,
                TProbeTyping* Typing) {
  return RunBeside("startup_probe", Args, Desktop, PeakKB, CpuSeconds, Typing);
}

// Uses the desktop back end, with no typing and no peak memory asked for.
double RunBareWindow(int Width, int Height, bool Soft, double* CpuSeconds) {
  std::vector<std::string> args{std::to_string(Width), std::to_string(Height)};
  if (Soft) args.emplace_back("soft");
  return RunBeside("bare_window", args, true, nullptr, CpuSeconds, nullptr);
}
