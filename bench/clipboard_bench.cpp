// The desktop's clipboard on an X server of its own (an Xvfb it starts), at the sizes the
// tests leave out and at one contact's line: a million contacts' lines copied through the
// program's own path and read whole by another program (BM_DesktopRead case 0), four
// programs reading 50 MB at once (case 1), one line read by another program (case 2);
// the program reading another program's text (BM_ReadAnotherProgram). Each beside the same
// reading served by xclip holding the same text (its readers in turn), and the reading
// also beside the plainest client's, timed in the same round: wall time, and the processor
// time of the serving process (ours, every thread; xclip's) and of the readers. And the
// contact book itself, idle while another program copies, then pasting that text
// (BM_BookBesideAnotherProgramsCopy).
#include "bench/book.h"
#include "bench/figures.h"
#include "bench/program_on_x.h"
#include "bench/xowner.h"
#include "platform/core/encoding.h"
#include "platform/host/host.h"
#include "platform/host/x11_clipboard.h"
#include "platform/win/winuser.h"
#include "tools/xwatch/xvfb.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr size_t kLarge = 50331557;  // the size four readers once got nothing of
constexpr size_t kLine = 62;         // one contact's line

// The server, named in DISPLAY for every connection of the process and its children (the
// one DISPLAY names where BRISQUELL_BENCH_DISPLAY is set).
bool Server() {
  if (std::getenv("BRISQUELL_BENCH_DISPLAY")) return std::getenv("DISPLAY") != nullptr;
  static TXvfb server({"-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
  static const bool named = !server.Display().empty() && setenv("DISPLAY", server.Display().c_str(), 1) == 0;
  return named;
}

// Contacts' lines as the grid's export writes them, 62 bytes each on the desktop, then
// ASCII to Bytes.
AnsiString Lines(size_t Bytes) {
  AnsiString text;
  text.reserve(Bytes + Bytes / 60);
  char line[96];
  for (size_t i = 0; i < Bytes / 62; ++i) {
    const int n = static_cast<int>(i % 1000000);
    std::snprintf(line, sizeof line, "联系人%06d\t138%08d\t010-%08d\t\t北京某某公司\t\r\n", n, n, n);
    text += line;
  }
  return text + AnsiString(Bytes % 62, 'x');
}

std::string Desktop(const AnsiString& Text) {
  std::string out;
  TDesktopText reader({nullptr, Text.data(), Text.size(), false});
  while (reader.Next(out, size_t(1) << 20)) {}
  return out;
}

pid_t Spawn(const std::string& Command) {
  pid_t pid = -1;
  const char* argv[] = {"sh", "-c", Command.c_str(), nullptr};
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  return pid;
}

// A process's processor seconds (its own and those of the children it waited for) once it
// ended; -1 when it failed (unless Ended, for one the caller ended).
double Reap(pid_t Pid, bool Ended = false) {
  int status = 0;
  rusage usage{};
  if (Pid < 0 || wait4(Pid, &status, 0, &usage) != Pid) return -1;
  if (!Ended && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) return -1;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Readers programs reading the clipboard at once (xclip into wc): the bytes each read,
// their processor seconds in all.
struct TReading {
  std::vector<long> Bytes;
  double Cpu = 0;
};

TReading ReadAtOnce(int Readers, const char* Selection = "clipboard", bool InTurn = false) {
  TReading r;
  std::vector<pid_t> pids;
  const std::string out = "/tmp/brisquell-clipboard-bench-" + std::to_string(getpid()) + "-";
  std::vector<double> cpus;
  for (int i = 0; i < Readers; ++i) {
    pids.push_back(Spawn(std::string("xclip -o -selection ") + Selection + " | wc -c >" + out + std::to_string(i)));
    if (InTurn) cpus.push_back(Reap(pids.back()));
  }
  for (int i = 0; i < Readers; ++i) {
    const double cpu = InTurn ? cpus[i] : Reap(pids[i]);
    r.Cpu += cpu < 0 ? 0 : cpu;
    long bytes = -1;
    std::ifstream(out + std::to_string(i)) >> bytes;
    std::remove((out + std::to_string(i)).c_str());
    r.Bytes.push_back(bytes);
  }
  return r;
}

bool AllRead(const TReading& R, size_t Size) {
  for (long b : R.Bytes)
    if (b != static_cast<long>(Size)) return false;
  return true;
}

// The references: xclip holding the text (from a file) serves Readers readings, of the
// SECONDARY selection, which no clipboard of ours watches (ours would read the copy too).
// Timed from the server's word that xclip owns it, as ours is from the word of a new
// owner; xclip's processor time from then on (its start and its file's reading left out). Read by xclip into wc (xclip serves one incremental transfer at a time, readers
// asking meanwhile wait for ever: its readers go in turn), or, Plain, by the tightest
// reading there is: a client already connected that asks once and takes the property
// whole (or piece by piece under INCR), on a thread whose processor time it counts.
struct TServed {
  double Wall = 0, ServerCpu = 0, ReadersCpu = 0;
  bool Whole = false;
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string TextFile(const std::string& Utf8) {
  const std::string file = "/tmp/brisquell-clipboard-bench-" + std::to_string(getpid()) + ".txt";
  std::ofstream(file, std::ios::binary).write(Utf8.data(), static_cast<std::streamsize>(Utf8.size()));
  return file;
}

TServed FromXclip(const std::string& Utf8, int Readers, bool Plain = false) {
  const std::string file = TextFile(Utf8);
  TOwnerWatch clock("SECONDARY");
  // The plain reader waits on a thread of its own for the word of the owner, as our
  // clipboard's thread does: both start as the word comes, and both are timed from this
  // thread's hearing of it, whose lateness they share.
  TOwnerWatch plain("SECONDARY");
  TServed s;
  std::string got;
  double readerCpu = 0;
  bool read = false;
  std::thread reader;
  if (Plain)
    reader = std::thread([&] {
      const double c0 = ThreadCpuSeconds();
      read = plain.Wait(60) && plain.Read(got, 60);
      readerCpu = ThreadCpuSeconds() - c0;
    });
  const pid_t owner = Spawn("exec xclip -i -quiet -loops " + std::to_string(Readers) + " -selection secondary " + file +
                            " >/dev/null 2>&1");
  const bool came = clock.Wait(60);
  const auto t0 = std::chrono::steady_clock::now();
  const double started = came ? CpuSecondsOfProcess(owner) : 0;
  if (Plain) {
    reader.join();
    s.Whole = came && read && got == Utf8;
    s.ReadersCpu = readerCpu;
  } else if (came) {
    const TReading r = ReadAtOnce(Readers, "secondary", true);
    s.ReadersCpu = r.Cpu;
    s.Whole = AllRead(r, Utf8.size());
  }
  s.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!came) kill(owner, SIGTERM);
  s.ServerCpu = Reap(owner, !came) - std::max(started, 0.0);
  std::remove(file.c_str());
  return s;
}

double MedianOf(const std::vector<TServed>& Rounds, double TServed::*Figure) {
  std::vector<double> figures;
  for (const TServed& s : Rounds) figures.push_back(s.*Figure);
  return Median(figures);
}

// The rounds' medians as counters: wall time and the processor time of what Cpu picks
// (the serving process's, or the reading's), ours beside the reference's (Of before the
// names of a second reference's); where Readers is set, the readers' processor time.
void Report(benchmark::State& State, const std::vector<TServed>& Ours, const std::vector<TServed>& Ref,
            double TServed::*Cpu, bool Readers, const std::string& Of = "ref_") {
  const double wall = MedianOf(Ours, &TServed::Wall), refWall = MedianOf(Ref, &TServed::Wall);
  const double cpu = MedianOf(Ours, Cpu), refCpu = MedianOf(Ref, Cpu);
  State.counters["wall_ms"] = wall * 1e3;
  State.counters["cpu_ms"] = cpu * 1e3;
  State.counters[Of + "wall_ms"] = refWall * 1e3;
  State.counters[Of + "cpu_ms"] = refCpu * 1e3;
  State.counters["x_" + Of + "wall"] = refWall > 0 ? wall / refWall : 0;
  State.counters["x_" + Of + "cpu"] = refCpu > 0 ? cpu / refCpu : 0;
  if (Readers) {
    State.counters["readers_cpu_ms"] = MedianOf(Ours, &TServed::ReadersCpu) * 1e3;
    State.counters[Of + "readers_cpu_ms"] = MedianOf(Ref, &TServed::ReadersCpu) * 1e3;
  }
  State.counters["cores"] = CoresOfThisRun();
}

// Another program's text read by ours as a paste reads it (size 0: one contact's line, as a
// number copied elsewhere and pasted into the search; 1: 50 MB), from the server's word of
// the new owner to the text in our hands, beside xclip reading it and beside the plain
// reading. First: xclip serves one reading at a time.
void BM_ReadAnotherProgram(benchmark::State& State) {
  if (!Server()) return State.SkipWithError("Xvfb did not start");
  const std::string utf8 = Desktop(Lines(State.range(0) == 0 ? kLine : kLarge));
  TX11Clipboard reader([] {});
  std::vector<TServed> ours, ref, plain;
  for (auto _ : State) {
    // The references go first every other round: a machine's speed drifts between minutes.
    if (ours.size() % 2) {
      ref.push_back(FromXclip(utf8, 1));
      plain.push_back(FromXclip(utf8, 1, true));
    }
    const std::string file = TextFile(utf8);
    std::string got;
    TOwnerWatch watch;
    const pid_t owner = Spawn("exec xclip -i -quiet -selection clipboard " + file + " >/dev/null 2>&1");
    TServed s;
    bool came = false;
    if (watch.Wait(60)) {
      const double c0 = ProcessCpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      came = reader.Read(got) == TX11Clipboard::TReadEnd::kText;
      s.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      s.ReadersCpu = ProcessCpuSeconds() - c0;
    }
    kill(owner, SIGTERM);
    s.ServerCpu = Reap(owner, true);
    std::remove(file.c_str());
    if (!came || got.size() != utf8.size()) return State.SkipWithError("the text did not come whole");
    ours.push_back(s);
    if (ref.size() < ours.size()) {
      ref.push_back(FromXclip(utf8, 1));
      plain.push_back(FromXclip(utf8, 1, true));
    }
    if (!ref.back().Whole || !plain.back().Whole) return State.SkipWithError("a reference did not read the whole text");
  }
  // Here the reading is the figure: ours against xclip's, and against the plain one's.
  Report(State, ours, ref, &TServed::ReadersCpu, false);
  Report(State, ours, plain, &TServed::ReadersCpu, false, "plain_");
}
BENCHMARK(BM_ReadAnotherProgram)
    ->ArgName("size")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Case 0: a million lines put on the window manager's clipboard, read by one program
// through the desktop back end. Case 1: our owner serving 50 MB to four programs at once.
// Case 2: one contact's line, as the desktop back end offers it, read by one program.
void BM_DesktopRead(benchmark::State& State) {
  if (!Server()) return State.SkipWithError("Xvfb did not start");
  const bool desktop = State.range(0) != 1;
  const int readers = desktop ? 1 : 4;
  const AnsiString text = Lines(State.range(0) == 0 ? size_t(1000000) * 62 : State.range(0) == 1 ? kLarge : kLine);
  const std::string utf8 = Desktop(text);
  std::unique_ptr<TX11Clipboard> owner;
  if (desktop) {
    if (!UseDisplayBackend("sdl")) return State.SkipWithError("no desktop back end");
  } else {
    owner = std::make_unique<TX11Clipboard>([] {});
  }
  std::vector<TServed> ours, ref;
  for (auto _ : State) {
    if (ours.size() % 2) ref.push_back(FromXclip(utf8, readers));
    // The text made before the clock starts, as the program has it made when it copies.
    HGLOBAL block = nullptr;
    std::shared_ptr<AnsiString> held;
    if (desktop) {
      block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
      std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
      GlobalUnlock(block);
    } else {
      held = std::make_shared<AnsiString>(text);
    }
    TServed s;
    const double c0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (desktop) {
      OpenClipboard(nullptr);
      EmptyClipboard();
      SetClipboardData(CF_TEXT, block);
      CloseClipboard();
    } else {
      owner->Offer({held, held->data(), held->size(), false});
    }
    const TReading r = ReadAtOnce(readers);
    s.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.ServerCpu = ProcessCpuSeconds() - c0;
    s.ReadersCpu = r.Cpu;
    if (!AllRead(r, utf8.size())) return State.SkipWithError("a reader did not read the whole text");
    ours.push_back(s);
    if (ref.size() < ours.size()) ref.push_back(FromXclip(utf8, readers));
    if (!ref.back().Whole) return State.SkipWithError("a reader of xclip did not read the whole text");
  }
  Report(State, ours, ref, &TServed::ServerCpu, true);
}
BENCHMARK(BM_DesktopRead)
    ->ArgName("case")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A field of a process's status (/proc/PID/status) in kB: VmHWM, VmRSS; 0 when not told.
long StatusKB(pid_t Pid, const char* Field) {
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  const std::string key = std::string(Field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// The most a process held, set back to what it holds now.
void ResetHighWater(pid_t Pid) { std::ofstream("/proc/" + std::to_string(Pid) + "/clear_refs") << "5"; }

// The contact book idle on the desktop (a fresh process each round: startup_probe on the
// desktop back end, its message loop running, a book of 1,000 contacts) while another
// program (xclip) copies Size MB of contacts' lines: the most the book held meanwhile
// above what it held before (VmHWM, set back as the copy began), and its processor time
// (every thread) from the copy until it is quiet again, beside the same span of the book
// left alone (the reference). Then the user pastes that text into the edit dialog's name
// field (Ctrl+N, Ctrl+V; the field keeps 50 characters of it): the most the book held
// through the paste above what it held before it, beside the text's own size (the
// reference: a reader holding the text once).
void BM_BookBesideAnotherProgramsCopy(benchmark::State& State) {
  if (!Server()) return State.SkipWithError("Xvfb did not start");
  const size_t bytes = static_cast<size_t>(State.range(0)) << 20;
  const std::string file = TextFile(Desktop(Lines(bytes)));
  static const std::string dir = [] {
    const std::string d = "/tmp/brisquell-clipboard-book-" + std::to_string(getpid()) + "/";
    TBenchBook book;
    book.Contacts = 1000;
    MakeBenchBook(d, book);
    return d;
  }();
  TXKeyboard keys;
  if (!keys.Ready()) return State.SkipWithError("no X server with XTEST");
  std::vector<double> idle, copyPeak, copyCpu, refCpu, refPeak, pastePeak, pasteCpu;
  auto mb = [](long Kb) { return static_cast<double>(Kb) / 1024.0; };
  for (auto _ : State) {
    TProgramOnX book("startup_probe", {dir}, {"BRISQUELL_PROBE_BACKEND=sdl", "BRISQUELL_PROBE_RUN=1"});
    if (!book.Shown() || !AwaitQuiet(book.Cpu, std::chrono::seconds(120)))
      return State.SkipWithError("the book did not start");
    const pid_t pid = book.Pid();
    idle.push_back(mb(StatusKB(pid, "VmRSS")));
    // Another program copies.
    ResetHighWater(pid);
    long before = StatusKB(pid, "VmRSS");
    double cpu = CpuSecondsOn(book.Cpu);
    const auto t0 = std::chrono::steady_clock::now();
    TOwnerWatch watch;
    const pid_t owner = Spawn("exec xclip -i -quiet -selection clipboard " + file + " >/dev/null 2>&1");
    if (!watch.Wait(120) || !AwaitQuiet(book.Cpu, std::chrono::seconds(120))) {
      kill(owner, SIGTERM);
      Reap(owner, true);
      return State.SkipWithError("the copy elsewhere did not come");
    }
    const auto span = std::chrono::steady_clock::now() - t0;
    copyPeak.push_back(mb(StatusKB(pid, "VmHWM") - before));
    copyCpu.push_back(CpuSecondsOn(book.Cpu) - cpu);
    // The book alone as long.
    ResetHighWater(pid);
    before = StatusKB(pid, "VmRSS");
    cpu = CpuSecondsOn(book.Cpu);
    std::this_thread::sleep_for(span);
    refPeak.push_back(mb(StatusKB(pid, "VmHWM") - before));
    refCpu.push_back(CpuSecondsOn(book.Cpu) - cpu);
    // The paste into a new contact's name.
    const bool opened = book.HasKeyboard(keys) && keys.Type("n", "Control_L") &&
                        AwaitQuiet(book.Cpu, std::chrono::seconds(120)).has_value();
    ResetHighWater(pid);
    before = StatusKB(pid, "VmRSS");
    cpu = CpuSecondsOn(book.Cpu);
    const bool pasted = opened && keys.Type("v", "Control_L") && AwaitQuiet(book.Cpu, std::chrono::seconds(120));
    const double peak = mb(StatusKB(pid, "VmHWM") - before);
    pasteCpu.push_back(CpuSecondsOn(book.Cpu) - cpu);
    kill(owner, SIGTERM);
    Reap(owner, true);
    // A paste that read the text held it at least once.
    if (!pasted || peak < 0.9 * mb(static_cast<long>(bytes >> 10)))
      return State.SkipWithError("the paste did not read the text");
    pastePeak.push_back(peak);
  }
  const double text = mb(static_cast<long>(bytes >> 10));
  State.counters["idle_mb"] = Median(idle);
  State.counters["copy_peak_mb"] = Median(copyPeak);
  State.counters["ref_peak_mb"] = Median(refPeak);
  State.counters["copy_cpu_ms"] = Median(copyCpu) * 1e3;
  State.counters["ref_cpu_ms"] = Median(refCpu) * 1e3;
  State.counters["paste_peak_mb"] = Median(pastePeak);
  State.counters["paste_cpu_ms"] = Median(pasteCpu) * 1e3;
  State.counters["text_mb"] = text;
  State.counters["x_text_paste_peak"] = Median(pastePeak) / text;
  State.counters["cores"] = CoresOfThisRun();
}
BENCHMARK(BM_BookBesideAnotherProgramsCopy)
    ->ArgName("mb")
    ->Arg(50)
    ->Arg(200)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
