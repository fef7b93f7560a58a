// The desktop's clipboard on an X server of its own (an Xvfb it starts), at the sizes the
// tests leave out: a million contacts' lines copied through the program's own path and
// read whole by another program (case 0); four programs reading 50 MB at once (case 1);
// the program reading another program's 50 MB (case 2). Each beside the same reading
// served by xclip holding the same text (its readers in turn), timed in the same round:
// wall time, and the processor time of the serving process (ours, every thread; xclip's)
// and of the readers.
#include "bench/figures.h"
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
#include <unistd.h>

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

// The server, named in DISPLAY for every connection of the process and its children (the
// one DISPLAY names where BRISQUELL_BENCH_DISPLAY is set).
bool Server() {
  if (std::getenv("BRISQUELL_BENCH_DISPLAY")) return std::getenv("DISPLAY") != nullptr;
  static TXvfb server({"-screen", "0", "640x480x24", "-nolisten", "tcp"});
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

// The reference: xclip holding the text (from a file) serves Readers readings, of the
// SECONDARY selection, which no clipboard of ours watches (ours would read the copy too).
// xclip serves one incremental transfer at a time (readers asking meanwhile wait for
// ever): its readers go in turn.
struct TServed {
  double Wall = 0, ServerCpu = 0, ReadersCpu = 0;
  bool Whole = false;
};

TServed FromXclip(const std::string& Utf8, int Readers) {
  const std::string file = "/tmp/brisquell-clipboard-bench-" + std::to_string(getpid()) + ".txt";
  std::ofstream(file, std::ios::binary).write(Utf8.data(), static_cast<std::streamsize>(Utf8.size()));
  const unsigned long before = ClipboardOwner("SECONDARY");
  const pid_t owner = Spawn("exec xclip -i -quiet -loops " + std::to_string(Readers) + " -selection secondary " + file +
                            " >/dev/null 2>&1");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ClipboardOwner("SECONDARY") == before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  TServed s;
  const auto t0 = std::chrono::steady_clock::now();
  const TReading r = ReadAtOnce(Readers, "secondary", true);
  s.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  s.ReadersCpu = r.Cpu;
  s.ServerCpu = Reap(owner);
  s.Whole = AllRead(r, Utf8.size());
  std::remove(file.c_str());
  return s;
}

// The rounds' medians as counters: wall time and the processor time of what Cpu picks
// (the serving process's, or the reading's), ours beside the reference's; and where
// Readers is set, the readers' processor time.
void Report(benchmark::State& State, const std::vector<TServed>& Ours, const std::vector<TServed>& Ref,
            double TServed::*Cpu, bool Readers) {
  auto median = [&](const std::vector<TServed>& Rounds, double TServed::*Figure) {
    std::vector<double> figures;
    for (const TServed& s : Rounds) figures.push_back(s.*Figure);
    return Median(figures);
  };
  const double wall = median(Ours, &TServed::Wall), refWall = median(Ref, &TServed::Wall);
  const double cpu = median(Ours, Cpu), refCpu = median(Ref, Cpu);
  State.counters["wall_ms"] = wall * 1e3;
  State.counters["cpu_ms"] = cpu * 1e3;
  State.counters["ref_wall_ms"] = refWall * 1e3;
  State.counters["ref_cpu_ms"] = refCpu * 1e3;
  State.counters["x_ref_wall"] = refWall > 0 ? wall / refWall : 0;
  State.counters["x_ref_cpu"] = refCpu > 0 ? cpu / refCpu : 0;
  if (Readers) {
    State.counters["readers_cpu_ms"] = median(Ours, &TServed::ReadersCpu) * 1e3;
    State.counters["ref_readers_cpu_ms"] = median(Ref, &TServed::ReadersCpu) * 1e3;
  }
}

// Case 2: another program's 50 MB read by ours, beside xclip reading it. First: xclip
// serves one reading at a time, and the desktop back end's clipboard, once a case below
// started it, reads each copy too.
void BM_ReadAnotherProgram(benchmark::State& State) {
  if (!Server()) return State.SkipWithError("Xvfb did not start");
  const std::string utf8 = Desktop(Lines(kLarge));
  TX11Clipboard reader([] {});
  std::vector<TServed> ours, ref;
  for (auto _ : State) {
    // Served twice by xclip: once to us, once to xclip itself.
    const std::string file = "/tmp/brisquell-clipboard-bench-" + std::to_string(getpid()) + ".txt";
    std::ofstream(file, std::ios::binary).write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    std::string got;
    while (reader.TakeRead(got)) {}
    const pid_t owner = Spawn("exec xclip -i -quiet -selection clipboard " + file + " >/dev/null 2>&1");
    TServed s;
    const double c0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const auto deadline = t0 + std::chrono::seconds(120);
    bool came = false;
    while (!(came = reader.TakeRead(got)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.ReadersCpu = ProcessCpuSeconds() - c0;
    kill(owner, SIGTERM);
    s.ServerCpu = Reap(owner, true);
    std::remove(file.c_str());
    if (!came || got.size() != utf8.size()) return State.SkipWithError("the text did not come whole");
    ours.push_back(s);
    ref.push_back(FromXclip(utf8, 1));
  }
  // Here the reading is the figure: ours against xclip's.
  Report(State, ours, ref, &TServed::ReadersCpu, false);
}
BENCHMARK(BM_ReadAnotherProgram)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Case 0: a million lines put on the window manager's clipboard, read by one program
// through the desktop back end. Case 1: our owner serving 50 MB to four programs at once.
void BM_DesktopRead(benchmark::State& State) {
  if (!Server()) return State.SkipWithError("Xvfb did not start");
  const bool million = State.range(0) == 0;
  const int readers = million ? 1 : 4;
  const AnsiString text = Lines(million ? size_t(1000000) * 62 : kLarge);
  const std::string utf8 = Desktop(text);
  std::unique_ptr<TX11Clipboard> owner;
  if (million) {
    if (!UseDisplayBackend("sdl")) return State.SkipWithError("no desktop back end");
  } else {
    owner = std::make_unique<TX11Clipboard>([] {});
  }
  std::vector<TServed> ours, ref;
  for (auto _ : State) {
    TServed s;
    const double c0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (million) {
      OpenClipboard(nullptr);
      EmptyClipboard();
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
      std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      SetClipboardData(CF_TEXT, block);
      CloseClipboard();
    } else {
      auto held = std::make_shared<AnsiString>(text);
      owner->Offer({held, held->data(), held->size(), false});
    }
    const TReading r = ReadAtOnce(readers);
    s.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.ServerCpu = ProcessCpuSeconds() - c0;
    s.ReadersCpu = r.Cpu;
    if (!AllRead(r, utf8.size())) return State.SkipWithError("a reader did not read the whole text");
    ours.push_back(s);
    ref.push_back(FromXclip(utf8, readers));
    if (!ref.back().Whole) return State.SkipWithError("a reader of xclip did not read the whole text");
  }
  Report(State, ours, ref, &TServed::ServerCpu, true);
}
BENCHMARK(BM_DesktopRead)->ArgName("case")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
