// The contact book on a real X server (an Xvfb of 3840x2160 started here, or the one
// DISPLAY names when BRISQUELL_BENCH_DISPLAY is set) through the desktop back end:
// the result grid repainted and presented at 3840x2160, and the start-up of the program
// to its first search painted and presented (100,000 contacts, and 1,000,000 with every
// field filled and a hundred keys after it), each beside a bare window of the same back
// end painted and presented in the same run; work that names its progress in the
// caption row by row, beside the same work without a window; a key typed through the X
// server while the program's idle work lasts, beside a bare window's key; and one look at
// an empty queue, beside the headless back end's.
#include "app/IMCode.h"
#include "app/encrypt.h"
#include "app/main.h"
#include "bench/book.h"
#include "bench/program_on_x.h"
#include "bench/xkeyboard.h"
#include "framed/rzedit.h"
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/sidebyside.h"
#include "platform/core/sysutils.h"
#include "platform/host/host.h"
#include "platform/host/sdl.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tools/xwatch/screenwatch.h"
#include "tools/xwatch/xvfb.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kContacts = 100000;
const TFileKey kKey{1234, 5678, 9012};  // typed as "123456789012"

// The books: the grid's (its window left at the screen's size in its settings) apart from
// the start-up's, which opens at the size the bare window is given.
enum TBookKind { bkGrid, bkPlain, bkEnciphered };

std::string BookDir(TBookKind kind) {
  static const char* const names[] = {"brisquell-xbook-grid", "brisquell-xbook-plain", "brisquell-xbook-kvt"};
  return (std::filesystem::temp_directory_path() / names[kind]).string() + "/";
}

void MakeBook(TBookKind kind) {
  static std::set<TBookKind> made;
  if (!made.insert(kind).second) return;
  const std::string dir = BookDir(kind);
  const AnsiString file = MakeBenchBook(dir, {kContacts, 7, true, false});
  if (kind == bkEnciphered) {
    EncipherFile(file, dir + "kvt.dat", kKey);
    DeleteFile(file);
  }
}

// A bare window of the desktop back end, the size given: painted white and presented.
struct TBareWindow {
  SDL_Window* win;
  TBareWindow(int w, int h) : win(SDL_CreateWindow("bare", 0, 0, w, h, SDL_WINDOW_SHOWN)) {}
  ~TBareWindow() { SDL_DestroyWindow(win); }
  // Seconds for one full paint and present.
  double Paint(Uint8 shade) {
    const auto t0 = std::chrono::steady_clock::now();
    SDL_Surface* s = SDL_GetWindowSurface(win);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, shade, shade, shade));
    SDL_UpdateWindowSurface(win);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

// The result grid of the book of 100,000 in a window of the whole screen, the search "z"
// typed (names found by their initials, painted blue), repainted whole and presented:
// its paint, the copy into the display and the display's taking it. Changing: the grid's
// background alternates between two colours, so that every pixel of the grid is new to
// the display (otherwise the same picture is painted again). Counter: a bare window of the
// same size painted and presented in the same run. Shared: the pixels go through memory
// shared with the server (otherwise through SDL's window surface).
void BM_GridRepaintAndPresent4K(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  const bool shared = state.range(1) != 0;
  UseBenchXServer();
  MakeBook(bkGrid);
  SetProgramFileName(BookDir(bkGrid) + "callmere");
  ResetWindowManager();
  if (!UseDisplayBackend("sdl")) {
    state.SkipWithError(DisplayBackendError().c_str());
    return;
  }
  UseManualClock(false);
  SdlBackend().UseSharedImages(shared);
  RegisterStandardControlClasses();
  if (!StartProgram()) {
    state.SkipWithError("the start-up ended");
    return;
  }
  frm_main->Show();
  frm_main->SetBounds(0, 0, 3840, 2160);
  frm_main->edt->SetText("z");
  Application->ProcessMessages();
  RunAllIdleWork();
  const HWND grid = frm_main->DBgrid->Handle();
  TBareWindow bare(frm_main->ClientWidth(), frm_main->ClientHeight());
  double reference = 0, painting = 0;
  std::vector<double> frames;
  Uint8 shade = 0;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reference += bare.Paint(shade += 16);
    Application->ProcessMessages();
    // A changing picture: the grid's background alternates, every pixel of it new.
    if (changing) frm_main->DBgrid->SetColor(++frame % 2 ? clInfoBk : clWindow);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    InvalidateRect(grid, nullptr, TRUE);
    UpdateWindow(grid);
    painting += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The queue drained: the message loop presents what was painted.
    Application->ProcessMessages();
    frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["grid_px"] = frm_main->DBgrid->Width() * frm_main->DBgrid->Height();
  state.counters["shared"] = SdlBackend().PresentsShared(frm_main->Handle());
  state.counters["bare_ms"] = reference * 1e3 / static_cast<double>(state.iterations());
  // The grid's own paint apart from the present.
  state.counters["paint_ms"] = painting * 1e3 / static_cast<double>(state.iterations());
  if (!frames.empty()) {
    std::sort(frames.begin(), frames.end());
    state.counters["best_ms"] = frames.front() * 1e3;
    state.counters["median_ms"] = frames[frames.size() / 2] * 1e3;
  }
  frm_main->Close();
  DoneVcl();
  FinishProgram();
  SdlBackend().UseSharedImages(true);
}
BENCHMARK(BM_GridRepaintAndPresent4K)
    ->ArgNames({"changing", "shared"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The plain book of 100,000 with its pinyin empty, as an import leaves the contacts it
// adds: the conversion then writes every row.
std::string BookWithoutPinyin() {
  const std::string dir = (std::filesystem::temp_directory_path() / "brisquell-xbook-nopinyin").string() + "/";
  static bool made = false;
  if (made) return dir;
  MakeBook(bkPlain);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(BookDir(bkPlain) + "Callmere.mdb", dir + "Callmere.mdb",
                             std::filesystem::copy_options::overwrite_existing);
  if (!EmptyPinyin(dir + "Callmere.mdb")) std::abort();
  made = true;
  return dir;
}

// Work that names each contact in the window's caption as it goes: 10,000 contacts
// imported from a workbook (the book's own, exported, imported again over it), and the
// pinyin of the book of 100,000 made again (拼音转换). Window: on the X server through the
// desktop back end; otherwise the same work without a window (the headless back end).
// Screen: the main window at its default 550x400, or at 1920x1080 (as its settings keep
// it). The conversion runs on the book with its pinyin filled (nothing to write) and
// emptied (every row written, as after an import). From the command to the closing
// message and the window brought up to date.
// Counters: the process's CPU time beside the wall time, and the window's presents
// meanwhile, beside its reference in the same round and as a multiple of it: the same rows
// made through SQLite alone (ConvertThroughSqlite), or the same rows stored through SQLite
// alone (ImportThroughSqlite, which leaves the workbook's reading out). In the window,
// what the screen showed of the caption while the work ran, watched from a thread and a
// connection of their own (their processor time left out of the process's): the changes a
// second, the time to the first (the rows read before the first is named), and the
// longest time it stood still after it (the worst of the rounds).
enum TProgressWork { pwImport, pwConvert };

// When the watched picture changed between From and To (milliseconds).
struct TStillness {
  int Changes = 0;
  double FirstMs = 0;    // From to the first change (To without one)
  double LongestMs = 0;  // the longest time without a change from the first to To
};
TStillness Stillness(const std::vector<TXScreenWatch::TSeen>& Seen, std::chrono::steady_clock::time_point From,
                     std::chrono::steady_clock::time_point To) {
  auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
  TStillness r;
  auto last = From;
  for (size_t i = 1; i < Seen.size(); ++i) {
    if (Seen[i].At <= From || Seen[i].At > To) continue;
    if (r.Changes++ == 0) r.FirstMs = ms(Seen[i].At - From);
    else r.LongestMs = std::max(r.LongestMs, ms(Seen[i].At - last));
    last = Seen[i].At;
  }
  if (r.Changes == 0) r.FirstMs = ms(To - From);
  else r.LongestMs = std::max(r.LongestMs, ms(To - last));
  return r;
}

void BM_CaptionProgress(benchmark::State& state) {
  const auto work = static_cast<TProgressWork>(state.range(0));
  const bool window = state.range(1) != 0;
  const bool wide = state.range(2) != 0;
  const bool empty = state.range(3) != 0;
  UseBenchXServer();
  std::string master;
  if (work == pwConvert && empty) {
    master = BookWithoutPinyin();
  } else if (work == pwConvert) {
    MakeBook(bkPlain);
    master = BookDir(bkPlain);
  } else {
    master = (std::filesystem::temp_directory_path() / "brisquell-xbook-import").string() + "/";
    static bool made = false;
    if (!made) MakeBenchBook(master, {10000, 11, true, false});
    made = true;
  }
  const std::string dir = (std::filesystem::temp_directory_path() / "brisquell-xprogress").string() + "/";
  const AnsiString workbook = (std::filesystem::temp_directory_path() / "brisquell-xprogress.xls").string();
  std::vector<AnsiString> told;
  auto start = [&](bool desktop) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    CopyBookFile(master + "Callmere.mdb", dir + "Callmere.mdb");
    if (wide) WriteWindowSize(dir, 1920, 1080);
    SetProgramFileName(dir + "callmere");
    ResetWindowManager();
    if (!UseDisplayBackend(desktop ? "sdl" : "headless")) return false;
    UseManualClock(false);
    RegisterStandardControlClasses();
    if (!StartProgram()) return false;
    // The program's start sets its own; the messages are answered here.
    SetMessageBoxHandler([&](const AnsiString& text, const AnsiString&, UINT) {
      told.push_back(text);
      return IDOK;
    });
    frm_main->Show();
    Application->ProcessMessages();
    RunAllIdleWork();
    if (desktop) {
      // On the screen before the work starts.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (SdlBackend().PresentCount(frm_main->Handle()) == 0 && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Application->ProcessMessages();
      }
    }
    return true;
  };
  auto finish = [] {
    frm_main->Close();
    DoneVcl();
    FinishProgram();
  };
  if (work == pwImport && !FileExists(workbook)) {
    if (!start(false)) {
      state.SkipWithError("the start-up ended");
      return;
    }
    frm_main->con1->Execute(
        "select 姓名,号码1,号码2,号码3,号码4,号码5,号码6,号码7,号码8,Email,homepage,备注,单位,部门,职务,分组 "
        "into [excel 8.0;database=" +
        workbook + "].[塔维智能电话本] from book");
    finish();
  }
  double cpu = 0, wall = 0, refCpu = 0, refWall = 0, working = 0, firstMs = 0, stillMs = 0;
  int presents = 0, captions = 0;
  const std::string refFile = (std::filesystem::temp_directory_path() / "brisquell-xprogress-reference.mdb").string();
  for (auto _ : state) {
    if (!start(window)) {
      state.SkipWithError("the start-up ended");
      break;
    }
    told.clear();
    const int shown = window ? SdlBackend().PresentCount(frm_main->Handle()) : 0;
    // The caption's text as the screen shows it: the start of our caption bar (the server
    // started here runs no window manager, so our frame shows).
    std::unique_ptr<TXScreenWatch> watch;
    if (window) {
      RECT wr;
      GetWindowRect(frm_main->Handle(), &wr);
      const int client = frm_main->ClientToScreen(TPoint(0, 0)).Y;
      watch = std::make_unique<TXScreenWatch>(
          std::vector<TXRect>{TXRect{wr.Left, wr.Top, std::min<int>(320, wr.Width()), client - wr.Top}}, 2);
    }
    const double c0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (work == pwImport) frm_main->ImportFile(workbook, true);
    else frm_main->N_ConvertClick(nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    if (watch) watch->Stop();
    Application->ProcessMessages();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += ProcessCpuSeconds() - c0 - (watch ? watch->CpuSeconds() : 0);
    wall += seconds;
    if (watch) {
      const TStillness still = Stillness(watch->Seen(0), t0, t1);
      captions += still.Changes;
      working += std::chrono::duration<double>(t1 - t0).count();
      firstMs = std::max(firstMs, still.FirstMs);
      stillMs = std::max(stillMs, still.LongestMs);
    }
    if (window) presents += SdlBackend().PresentCount(frm_main->Handle()) - shown;
    state.SetIterationTime(seconds);
    finish();
    if (told.empty() || told.back().find(work == pwImport ? "10000" : "转换完毕") == AnsiString::npos) {
      state.SkipWithError("the work did not end with its message");
      break;
    }
    CopyBookFile(master + "Callmere.mdb", refFile);
    const TExchangedRows rows = work == pwImport ? ExchangedRows(refFile) : TExchangedRows();
    const double r0 = ProcessCpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    if (work == pwImport) ImportThroughSqlite(refFile, rows);
    else ConvertThroughSqlite(refFile);
    refWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    refCpu += ProcessCpuSeconds() - r0;
  }
  SetMessageBoxHandler(nullptr);
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["wall_ms"] = wall * 1e3 / n;
  state.counters["cpu_ms"] = cpu * 1e3 / n;
  state.counters["presents"] = presents / n;
  if (working > 0) {
    state.counters["captions_per_s"] = captions / working;
    state.counters["first_caption_ms"] = firstMs;
    state.counters["caption_still_ms"] = stillMs;
  }
  if (refCpu > 0) {
    state.counters["ref_wall_ms"] = refWall * 1e3 / n;
    state.counters["ref_cpu_ms"] = refCpu * 1e3 / n;
    state.counters["x_ref_cpu"] = cpu / refCpu;
    state.counters["x_ref_wall"] = wall / refWall;
  }
}
BENCHMARK(BM_CaptionProgress)
    ->ArgNames({"convert", "window", "wide", "empty"})
    ->ArgsProduct({{pwImport}, {0, 1}, {0, 1}, {0}})
    ->ArgsProduct({{pwConvert}, {0, 1}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The program on X from its exec to the first search painted and presented, 100,000
// contacts read from the disk (plain, and enciphered with the password typed at once), its
// window at the size its settings give (written before each start: 550x400, the size of a
// first start, and a user's 1900x1040), beside a bare window of the desktop back end of
// the same size on the plain surface the program's windows have, opened, painted and
// presented in the same run by a fresh process of a program of its own that loads SDL
// alone (and, apart, SDL's default window, which sets up an accelerated renderer first).
// Counters by the median of the rounds: wall and processor time (all threads, to the
// paint) of the program and of the bare window, each as a multiple of the bare window's.
void BM_StartUpOnX(benchmark::State& state) {
  UseBenchXServer();
  const bool enciphered = state.range(0) != 0;
  const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  const TBookKind kind = enciphered ? bkEnciphered : bkPlain;
  MakeBook(kind);
  const std::string dir = BookDir(kind);
  std::vector<double> books, bares, accelerated, bookCpus, bareCpus;
  for (auto _ : state) {
    double bookCpu = 0, bareCpu = 0;
    const double b = RunBareWindow(width, height, true, &bareCpu);
    const double a = RunBareWindow(width, height, false);
    WriteWindowSize(dir, width, height);
    EvictBook(dir);
    const double s = enciphered ? RunProbe({dir, "123456789012"}, true, nullptr, &bookCpu)
                                : RunProbe({dir}, true, nullptr, &bookCpu);
    if (b < 0 || a < 0 || s < 0) {
      state.SkipWithError("a probe did not come to its paint");
      return;
    }
    books.push_back(s);
    bares.push_back(b);
    accelerated.push_back(a);
    bookCpus.push_back(bookCpu);
    bareCpus.push_back(bareCpu);
    state.SetIterationTime(s);
  }
  if (books.empty()) return;
  state.counters["median_ms"] = Median(books) * 1e3;
  state.counters["bare_median_ms"] = Median(bares) * 1e3;
  state.counters["x_bare_median"] = Median(books) / Median(bares);
  state.counters["x_bare_best"] =
      *std::min_element(books.begin(), books.end()) / *std::min_element(bares.begin(), bares.end());
  state.counters["cpu_ms"] = Median(bookCpus) * 1e3;
  state.counters["bare_cpu_ms"] = Median(bareCpus) * 1e3;
  state.counters["x_bare_cpu"] = Median(bookCpus) / Median(bareCpus);
  state.counters["accelerated_bare_ms"] = Median(accelerated) * 1e3;
}
BENCHMARK(BM_StartUpOnX)
    ->ArgNames({"enciphered", "width", "height"})
    ->Args({0, 550, 400})
    ->Args({0, 1900, 1040})
    ->Args({1, 550, 400})
    ->Args({1, 1900, 1040})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// The same start on X over a book of 1,000,000 contacts with every field filled (unit,
// department, title, eight numbers, e-mail, home page and a remark besides the name, group
// and pinyin), read from the disk, and then a hundred keys typed into the search box, each
// searched and painted, the idle work between them done; beside the bare window on the
// plain surface, opened by a fresh process of its own in the same round. Counters by the
// median of the rounds: wall and processor time (all threads) to the paint, each beside
// the bare window's as a multiple; the keys' wall and processor time; the most memory the
// program held through the start-up and the keys (its VmHWM), the largest of the rounds.
void BM_StartUpOnXEveryFieldFilled(benchmark::State& state) {
  UseBenchXServer();
  const int contacts = static_cast<int>(state.range(0));
  const std::string dir = (std::filesystem::temp_directory_path() / "brisquell-xbook-every").string() + "-" +
                          std::to_string(contacts) + "/";
  static std::set<int> made;
  if (made.insert(contacts).second) MakeBenchBook(dir, {contacts, 7, true, false, true});
  std::vector<double> books, bares, bookCpus, bareCpus, keyWalls, keyCpus;
  long held = 0;
  for (auto _ : state) {
    double bookCpu = 0, bareCpu = 0;
    const double b = RunBareWindow(550, 400, true, &bareCpu);
    EvictBook(dir);
    TProbeTyping typing;
    typing.Keys = 100;
    const double s = RunProbe({dir}, true, nullptr, &bookCpu, &typing);
    if (b < 0 || s < 0) {
      state.SkipWithError("a probe did not come to its paint, or the keys to theirs");
      return;
    }
    books.push_back(s);
    bares.push_back(b);
    bookCpus.push_back(bookCpu);
    bareCpus.push_back(bareCpu);
    keyWalls.push_back(typing.Seconds);
    keyCpus.push_back(typing.CpuSeconds);
    held = std::max(held, typing.PeakKB);
    state.SetIterationTime(s);
  }
  if (books.empty()) return;
  state.counters["median_ms"] = Median(books) * 1e3;
  state.counters["bare_median_ms"] = Median(bares) * 1e3;
  state.counters["x_bare_median"] = Median(books) / Median(bares);
  state.counters["cpu_ms"] = Median(bookCpus) * 1e3;
  state.counters["bare_cpu_ms"] = Median(bareCpus) * 1e3;
  state.counters["x_bare_cpu"] = Median(bookCpus) / Median(bareCpus);
  state.counters["keys_ms"] = Median(keyWalls) * 1e3;
  state.counters["keys_cpu_ms"] = Median(keyCpus) * 1e3;
  state.counters["hwm_mb"] = static_cast<double>(held) / 1024.0;
}
// A start of a million reads for about a second: fewer rounds.
BENCHMARK(BM_StartUpOnXEveryFieldFilled)
    ->ArgName("contacts")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A key typed through the X server, and the time until Area of the screen first shows
// anything else than it showed before the key (looked at every few milliseconds), with
// the processor time the program had meanwhile. Seconds negative when it never changed.
struct TKeyToPixels {
  double Seconds = -1, CpuSeconds = 0;
  std::chrono::steady_clock::time_point Typed;
};
TKeyToPixels KeyToPixels(TXKeyboard& Keys, const char* Keysym, const TXRect& Area, clockid_t Program) {
  TKeyToPixels r;
  std::vector<uint32_t> before, now;
  if (!GrabXArea(Keys.Display(), Area, before)) return r;
  const double c0 = CpuSecondsOn(Program);
  r.Typed = std::chrono::steady_clock::now();
  if (!Keys.Type(Keysym)) return r;
  const auto end = r.Typed + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!GrabXArea(Keys.Display(), Area, now) || now == before) continue;
    r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.Typed).count();
    r.CpuSeconds = CpuSecondsOn(Program) - c0;
    break;
  }
  return r;
}

// The key typed Delay after the program showed its first picture (once its window has
// the keyboard, which may come later), and the time to the watched area's change.
TKeyToPixels KeyAfter(TProgramOnX& Program, TXKeyboard& Keys, std::chrono::milliseconds Delay) {
  const auto deadline = Program.ShownAt + std::chrono::seconds(5);
  while (!Program.HasKeyboard(Keys) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::this_thread::sleep_until(Program.ShownAt + Delay);
  return KeyToPixels(Keys, "z", Program.Watched(), Program.Cpu);
}

// The contact book on 1,000,000 contacts (the book cached) started in its real window by a
// fresh process (startup_probe, then its message loop) on the processors this one may use
// (`taskset` in front), and a key ("z") typed through the X server 50, 125 or 200 ms
// after its first search is on the screen (by the round), while its idle work lasts (on
// one core the search's preparation; the pinyin comes with the rows): from the key to the first change of the list's
// pixels, the wall time and the program's processor time meanwhile (all its threads).
// Beside it in the same round, its reference: a bare window of SDL alone (bare_window,
// the same size), whose key fills it at once, through the same path and the same delay.
// And, in the book's process, the same key again once its idle work is over (the box
// emptied first and the program quiet): a whole answer where a first key typed while the
// pinyin was still read beside was answered without it, so no reference, but what the
// idle work's end changes. Counters by
// the median of the rounds; the worst round's key; and how long the program went on
// working after the key (above 0: the key came while the idle work lasted).
void BM_KeyWhileIdleWorkOnX(benchmark::State& state) {
  UseBenchXServer();
  const std::string dir = (std::filesystem::temp_directory_path() / "brisquell-xbook-million").string() + "/";
  static bool made = false;
  if (!made) MakeBenchBook(dir, {1000000, 7, true, false});
  made = true;
  TXKeyboard keys;
  if (!keys.Ready()) {
    state.SkipWithError("no X server with XTEST");
    return;
  }
  WriteWindowSize(dir, 550, 400);
  std::vector<double> walls, cpus, bareWalls, bareCpus, overWalls, overCpus, working;
  double worst = 0;
  for (auto _ : state) {
    static const int kDelaysMs[] = {50, 125, 200};
    const std::chrono::milliseconds delay(kDelaysMs[walls.size() % 3]);
    TKeyToPixels bare, key, over;
    {
      TProgramOnX window("bare_window", {"550", "400", "soft", "keys"}, {});
      if (window.Shown()) bare = KeyAfter(window, keys, delay);
    }
    std::optional<std::chrono::steady_clock::time_point> quiet;
    {
      TProgramOnX book("startup_probe", {dir}, {"BRISQUELL_PROBE_BACKEND=sdl", "BRISQUELL_PROBE_RUN=1"});
      if (book.Shown()) key = KeyAfter(book, keys, delay);
      if (key.Seconds >= 0) quiet = AwaitQuiet(book.Cpu, std::chrono::seconds(120));
      // The box emptied (the whole list again), the program quiet, the key again.
      if (quiet && keys.Type("BackSpace") && AwaitQuiet(book.Cpu, std::chrono::seconds(120)))
        over = KeyToPixels(keys, "z", book.Watched(), book.Cpu);
    }
    if (bare.Seconds < 0 || key.Seconds < 0 || over.Seconds < 0 || !quiet) {
      state.SkipWithError("a key did not change the window it was typed into");
      return;
    }
    walls.push_back(key.Seconds);
    cpus.push_back(key.CpuSeconds);
    bareWalls.push_back(bare.Seconds);
    bareCpus.push_back(bare.CpuSeconds);
    overWalls.push_back(over.Seconds);
    overCpus.push_back(over.CpuSeconds);
    working.push_back(std::chrono::duration<double>(*quiet - key.Typed).count());
    worst = std::max(worst, key.Seconds);
    state.SetIterationTime(key.Seconds);
  }
  if (walls.empty()) return;
  state.counters["key_ms"] = Median(walls) * 1e3;
  state.counters["key_cpu_ms"] = Median(cpus) * 1e3;
  state.counters["key_worst_ms"] = worst * 1e3;
  state.counters["bare_ms"] = Median(bareWalls) * 1e3;
  state.counters["bare_cpu_ms"] = Median(bareCpus) * 1e3;
  state.counters["x_bare"] = Median(walls) / Median(bareWalls);
  state.counters["work_after_key_ms"] = Median(working) * 1e3;
  state.counters["idle_over_ms"] = Median(overWalls) * 1e3;
  state.counters["idle_over_cpu_ms"] = Median(overCpus) * 1e3;
  state.counters["cores"] = UsableCores();
}
// A start of a million and its idle work take seconds: a few rounds, one for each delay.
BENCHMARK(BM_KeyWhileIdleWorkOnX)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One look at an empty queue (PeekMessageA), as the message loop makes one between two
// pieces of idle work: on the desktop back end, a window shown on the X server and nothing
// sent (the look asks SDL's queue and the connection what they received, with no request
// to the server); beside it the same look on the headless back end, in the same run,
// which has nothing to ask.
void BM_LookAtTheQueueOnX(benchmark::State& state) {
  UseBenchXServer();
  // A plain window of the back end, shown, and what the desktop says of it taken.
  auto show = [](const char* backend) {
    ResetWindowManager();
    if (!UseDisplayBackend(backend)) return false;
    UseManualClock(false);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "LookAtTheQueue";
    RegisterClassA(&wc);
    CreateWindowExA(0, wc.lpszClassName, "look", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                    nullptr);
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < settled) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      ProcessPendingMessages();
    }
    return true;
  };
  auto look = [] {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  if (!show("sdl")) {
    state.SkipWithError(DisplayBackendError().c_str());
    return;
  }
  for (auto _ : state) look();
  const auto n = std::max<benchmark::IterationCount>(state.iterations(), 1);
  const double c0 = ProcessCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < n; ++i) look();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = ProcessCpuSeconds() - c0;
  show("headless");
  const double h0 = ProcessCpuSeconds();
  const auto w0 = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < n; ++i) look();
  const double headlessWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  const double headlessCpu = ProcessCpuSeconds() - h0;
  ResetWindowManager();
  const double per = 1e9 / static_cast<double>(n);
  state.counters["look_ns"] = wall * per;
  state.counters["look_cpu_ns"] = cpu * per;
  state.counters["headless_ns"] = headlessWall * per;
  state.counters["headless_cpu_ns"] = headlessCpu * per;
  state.counters["x_headless_cpu"] = cpu / headlessCpu;
}
BENCHMARK(BM_LookAtTheQueueOnX);

}  // namespace

BENCHMARK_MAIN();
