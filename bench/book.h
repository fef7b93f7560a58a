// A program directory holding a contact book of generated contacts, for the benchmarks
// that start the contact book on a large book.
#pragma once

#include "bench/figures.h"
#include "platform/core/sysutils.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct TBenchBook {
  int Contacts = 0;
  unsigned Seed = 1;
  // Every name once (a name drawn twice is drawn again).
  bool UniqueNames = false;
  // A work unit for every contact.
  bool Units = false;
  // Every field of every contact filled: unit, department, title, eight numbers, e-mail,
  // home page and a remark besides the name, group and pinyin.
  bool EveryField = false;
};

// Makes Dir anew with the starter database filled with Book's contacts: names of three
// common characters, two numbers starting with "13" (so the keystroke "1" finds them all),
// a group, and the pinyin the search reads. Returns the database file.
AnsiString MakeBenchBook(const std::string& Dir, const TBenchBook& Book);

// The book's pinyin emptied, as an import leaves the contacts it adds; false when it
// could not be.
bool EmptyPinyin(const std::string& File);
// The pinyin conversion's reference: the same rows' pinyin made straight through SQLite,
// in one transaction, without a data set, a window or a caption; as the conversion does,
// only the rows whose pinyin changes are written.
void ConvertThroughSqlite(const std::string& File);

// The contacts' columns a workbook exchanges (the name, eight numbers, e-mail, home page,
// remark, unit, department, title and group), as UTF-8 texts, row by row.
using TExchangedRows = std::vector<std::vector<std::string>>;
TExchangedRows ExchangedRows(const std::string& File);
// The import's reference: Rows, already in memory, stored straight through SQLite as the
// import stores them (every contact deleted first, one transaction, a savepoint a row),
// without the workbook's reading, a data set, a window or a caption.
void ImportThroughSqlite(const std::string& File, const TExchangedRows& Rows);

// The contact book of Dir started headless, as its entry starts it, its main window shown
// at 1920x1080 and its first messages handled; false when the start-up ended. The
// benchmarks' own clock runs by hand. BeforeStart runs once the window manager is new,
// just before the program starts: where a password is typed in, a message answered.
// StopHeadlessBook closes it as the user does.
bool StartHeadlessBook(const std::string& Dir, const std::function<void()>& BeforeStart = {});
void StopHeadlessBook();
// The same on the desktop back end (the X server DISPLAY names), on the program's own
// clock; StopHeadlessBook closes it.
bool StartDesktopBook(const std::string& Dir);
// An Xvfb of 3840x2160 for this run of the benchmark, DISPLAY naming it, ended with the
// run; the server DISPLAY names already when BRISQUELL_BENCH_DISPLAY is set.
void UseBenchXServer();

// The main window's size as the program keeps it in its settings (callmere.ini) in Dir, for
// its next start, written anew (nothing else a start reads is kept from the last round).
void WriteWindowSize(const std::string& Dir, int Width, int Height);

// From copied over To and written to the disk, its pages still cached: a copy left for the
// kernel to write made the first commit after it (a timed save, the conversion's end) wait
// for the whole file, 50 to 70 ms at a million contacts where SQLite's own took 2.
void CopyBookFile(const std::string& From, const std::string& To);

// Drops the book's files from the page cache, so that a start reads the book from the
// disk as the first start of the day does.
void EvictBook(const std::string& Dir);
// The file's bytes written to disk and dropped from the page cache.
void EvictFile(const std::string& File);

// Keys typed by the probe after its first search, as a user types into the search box
// (the idle work done between them, as a user's pauses let it run), and what they cost.
struct TProbeTyping {
  int Keys = 0;
  // Out: seconds and processor time of all threads for the keys, and the most memory the
  // process held from its start to its last key (its VmHWM then).
  double Seconds = 0, CpuSeconds = 0;
  long PeakKB = 0;
};

// Program started as a fresh process with Args (the first its own name) and Env
// ("NAME=value", over this process's environment), CloseInChild (when not negative) closed
// in it; its id, or -1 when it did not start. Spawned rather than forked: a forked copy of
// a large benchmark paid for its pages between the fork and the exec, in the processor
// time that is the child's figure.
pid_t SpawnChild(const std::string& Program, const std::vector<std::string>& Args, const std::vector<std::string>& Env,
                 int CloseInChild);

// What is written to Fd until its writers close it; Fd is closed after.
std::string ReadToEnd(int Fd);

// Runs startup_probe (beside the running program) as a fresh process with Args, on the
// desktop back end when Desktop: seconds from the spawn to the probe's report, negative
// when it did not report its first search (or, with Typing, its keys) or did not end
// well. PeakKB, when given, takes the most memory the process held; CpuSeconds the
// processor time of all its threads (user and system) from its start to its report, as
// the probe reads it there.
double RunProbe(const std::vector<std::string>& Args, bool Desktop, long* PeakKB = nullptr,
                double* CpuSeconds = nullptr, TProbeTyping* Typing = nullptr);

// Runs bare_window (beside the running program), the start-up's reference, in the same way:
// a window of Width x Height on the desktop back end, on SDL's plain surface when Soft.
double RunBareWindow(int Width, int Height, bool Soft, double* CpuSeconds = nullptr);

// A fresh process's figures, one line on Fd back to the benchmark that started it.
bool TellFigures(int Fd, const std::vector<double>& Figures);
// This program run again as a fresh process (Name its argv[0]) with Args and the end of a
// pipe appended, Env over this process's environment: the figures it told on that end
// (TellFigures), or none when it did not end well.
std::vector<double> RunFiguresChild(const std::string& Name, std::vector<std::string> Args,
                                    const std::vector<std::string>& Env = {});

// The user and system time of a finished child as wait4 reported it, in seconds.
double CpuSecondsOf(const struct rusage& Usage);
