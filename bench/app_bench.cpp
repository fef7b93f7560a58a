// The contact book's own routines (the file cipher and the pinyin coder), its start-up as
// a fresh process to the first search painted on a large book, plain and enciphered,
// and one search typed into the running book; headless.
#include "app/IMCode.h"
#include "app/encrypt.h"
#include "app/main.h"
#include "auxlibs/startup/auxunits.h"
#include "bench/book.h"
#include "framed/rzedit.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

namespace {

void BM_Encipher64MB(benchmark::State& state) {
  std::vector<Byte> plain(64u << 20), out(plain.size());
  std::mt19937 rng(1);
  for (Byte& b : plain) b = static_cast<Byte>(rng());
  TFileKey key{1234, 5678, 9012};
  for (auto _ : state) {
    EncipherBuffer(plain.data(), plain.size(), out.data(), key, out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_Encipher64MB)->Unit(benchmark::kMillisecond);

void BM_Decipher64MB(benchmark::State& state) {
  std::vector<Byte> plain(64u << 20), out(plain.size());
  std::mt19937 rng(2);
  for (Byte& b : plain) b = static_cast<Byte>(rng());
  TFileKey key{1234, 5678, 9012};
  for (auto _ : state) {
    DecipherBuffer(plain.data(), plain.size(), out.data(), key, out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_Decipher64MB)->Unit(benchmark::kMillisecond);

// The file cipher over a 64 MB book file on disk, durable write included (synced,
// renamed), against a durable plain copy of the same file in the same run and the same
// state, each as the program meets it: enciphering at shutdown, the book it has just used
// is in the page cache and kvt.dat is there to be replaced (the folder synced); deciphering
// at start-up, kvt.dat comes from the disk into a copy that is not there yet (the folder
// not synced). Counters: the copy's time and the cipher's speed as a multiple of the copy's.
void BM_CipherFile64MB(benchmark::State& state) {
  const bool encipher = state.range(0) != 0;
  const std::string dir = (std::filesystem::temp_directory_path() / "brisquell-cipher-64mb").string() + "/";
  std::filesystem::create_directories(dir);
  const std::string source = dir + "source", target = dir + "target", copy = dir + "copy";
  {
    std::vector<Byte> bytes(64u << 20);
    std::mt19937 rng(4);
    for (Byte& b : bytes) b = static_cast<Byte>(rng());
    TFileStream f(source, fmCreate);
    f.WriteBuffer(bytes.data(), static_cast<LongInt>(bytes.size()));
  }
  EvictFile(source);  // on disk, so that no write-back of it runs into the measures
  if (encipher)
    for (const std::string& replaced : {copy, target}) {
      // Read into the page cache on the way.
      std::filesystem::copy_file(source, replaced, std::filesystem::copy_options::overwrite_existing);
      EvictFile(replaced);
    }
  // Untimed: the state each measure starts from.
  auto prepare = [&](const std::string& written) {
    if (encipher) return;
    // Gone for good, its blocks given back before the measure starts, as a file deleted
    // long before the start-up is.
    DeleteFileDurably(written);
    EvictFile(source);
  };
  const TFileKey key{1234, 5678, 9012};
  double cipher = 0, plain = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(copy);
    auto t0 = std::chrono::steady_clock::now();
    {
      // The reference: the same file read in pieces and written durably as it is.
      TFileStream in(source, fmOpenRead);
      TDurableFileStream out(copy);
      std::vector<Byte> piece(1u << 20);
      for (int64_t left = in.Size(); left > 0;) {
        const auto n = static_cast<LongInt>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
        in.ReadBuffer(piece.data(), n);
        out.WriteBuffer(piece.data(), n);
        left -= n;
      }
      out.Commit(encipher);
    }
    plain += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    prepare(target);
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    if (encipher) EncipherFile(source, target, key);
    else DecipherFile(source, target, key, false);
    cipher += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 20));
  state.counters["copy_ms"] = plain * 1e3 / static_cast<double>(state.iterations());
  state.counters["x_copy"] = plain / cipher;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CipherFile64MB)->ArgName("encipher")->Arg(1)->Arg(0)->Iterations(8)->Unit(benchmark::kMillisecond);

// 100,000 names of two or three common characters (GBK level 1: lead 0xB0..0xD7).
std::vector<AnsiString> Names() {
  std::mt19937 rng(3);
  std::vector<AnsiString> names(100000);
  for (AnsiString& n : names) {
    int len = 2 + static_cast<int>(rng() % 2);
    for (int i = 0; i < len; ++i) {
      n.push_back(static_cast<char>(0xB0 + rng() % 40));
      n.push_back(static_cast<char>(0xA1 + rng() % 94));
    }
  }
  return names;
}

void BM_GetPinyin100k(benchmark::State& state) {
  static const std::vector<AnsiString> names = Names();
  const int flags = static_cast<int>(state.range(0));
  for (auto _ : state)
    for (const AnsiString& n : names) benchmark::DoNotOptimize(GetPinyin(n, flags, 255));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_GetPinyin100k)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

// The 100,000 names sorted as a click on the name title sorts them: in code page order
// (0) and in pinyin order (1).
void BM_SortNames100k(benchmark::State& state) {
  static const std::vector<AnsiString> names = Names();
  SetTextSortRanks(state.range(0) ? PinyinSortRanks() : std::vector<uint16_t>());
  std::vector<Variant> values(names.begin(), names.end());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<const Variant*> order;
    for (const Variant& v : values) order.push_back(&v);
    state.ResumeTiming();
    std::stable_sort(order.begin(), order.end(),
                     [](const Variant* a, const Variant* b) { return CompareFieldValues(*a, *b) < 0; });
    benchmark::DoNotOptimize(order.data());
  }
  SetTextSortRanks({});
}
BENCHMARK(BM_SortNames100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------
// Start-up on a book of 100,000 contacts

constexpr int kBookSize = 100000;
const TFileKey kKey{1234, 5678, 9012};  // typed as "123456789012"

std::string BookDir(bool enciphered, int contacts = kBookSize) {
  return (std::filesystem::temp_directory_path() / (enciphered ? "brisquell-book-kvt" : "brisquell-book-plain"))
             .string() +
         (contacts == kBookSize ? "" : "-" + std::to_string(contacts)) + "/";
}

// The program directory with the starter database and its contacts, made once.
void MakeBook(const std::string& dir, bool enciphered, int contacts = kBookSize) {
  const AnsiString file = MakeBenchBook(dir, {contacts, 7, true, false});
  if (enciphered) {
    EncipherFile(file, dir + "kvt.dat", kKey);
    DeleteFile(file);
  }
}

void FreshFramework() {
  if (!UseDisplayBackend("headless")) std::abort();
  UseManualClock(true);
  ResetWindowManager();
  RegisterStandardControlClasses();
}

// From the start of a fresh process to the main window shown with its first search
// painted, the book not in the page cache: the probe program starts the book as its entry
// does and reports through a pipe. Its shutdown (which enciphers the book again in
// enciphered mode) is outside the measure. Counters: the processor time of all the
// process's threads to its report (median of the rounds, as the wall time's median), the
// most memory the process held and the size of the book file.
void BM_StartUpToFirstSearch(benchmark::State& state) {
  const bool enciphered = state.range(0) != 0;
  const int contacts = static_cast<int>(state.range(1));
  const std::string dir = BookDir(enciphered, contacts);
  static std::set<std::pair<bool, int>> made;
  if (made.insert({enciphered, contacts}).second) MakeBook(dir, enciphered, contacts);
  long peak = 0;
  std::vector<double> walls, cpus;
  for (auto _ : state) {
    EvictBook(dir);
    long held = 0;
    double cpu = 0;
    const double seconds =
        enciphered ? RunProbe({dir, "123456789012"}, false, &held, &cpu) : RunProbe({dir}, false, &held, &cpu);
    peak = std::max(peak, held);
    if (seconds < 0) {
      state.SkipWithError("the start-up did not come to its first search");
      break;
    }
    walls.push_back(seconds);
    cpus.push_back(cpu);
    state.SetIterationTime(seconds);
  }
  state.counters["median_ms"] = Median(walls) * 1e3;
  state.counters["cpu_ms"] = Median(cpus) * 1e3;
  state.counters["rss_mb"] = static_cast<double>(peak) / 1024.0;
  state.counters["file_mb"] =
      static_cast<double>(std::filesystem::file_size(dir + (enciphered ? "kvt.dat" : "Callmere.mdb"))) / (1 << 20);
}
BENCHMARK(BM_StartUpToFirstSearch)
    ->ArgNames({"enciphered", "contacts"})
    ->Args({0, kBookSize})
    ->Args({1, kBookSize})
    ->Args({0, 1000000})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A book of every field filled (unit, department, title, eight numbers, e-mail, home
// page, remark), started as above from the disk in a fresh process that then types 100
// keys into the search box (numbers' digits and names' initials, typed and taken back, each
// searched and painted, the idle work between them done). Counters by the median of the
// rounds: the start-up's wall and processor time to its first search, the keys' wall
// and processor time, and the most memory the process held through the start-up and the
// keys (its VmHWM after the last key), the largest of the rounds.
void BM_StartUpAndHundredKeysEveryFieldFilled(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const std::string dir =
      (std::filesystem::temp_directory_path() / "brisquell-book-every").string() + "-" + std::to_string(contacts) + "/";
  static std::set<int> made;
  if (made.insert(contacts).second) MakeBenchBook(dir, {contacts, 7, true, false, true});
  std::vector<double> walls, cpus, keyWalls, keyCpus;
  long held = 0;
  for (auto _ : state) {
    EvictBook(dir);
    TProbeTyping typing;
    typing.Keys = 100;
    double cpu = 0;
    const double seconds = RunProbe({dir}, false, nullptr, &cpu, &typing);
    if (seconds < 0) {
      state.SkipWithError("the start-up did not come to its first search, or the keys to theirs");
      break;
    }
    walls.push_back(seconds);
    cpus.push_back(cpu);
    keyWalls.push_back(typing.Seconds);
    keyCpus.push_back(typing.CpuSeconds);
    held = std::max(held, typing.PeakKB);
    state.SetIterationTime(seconds);
  }
  state.counters["median_ms"] = Median(walls) * 1e3;
  state.counters["cpu_ms"] = Median(cpus) * 1e3;
  state.counters["keys_ms"] = Median(keyWalls) * 1e3;
  state.counters["keys_cpu_ms"] = Median(keyCpus) * 1e3;
  state.counters["hwm_mb"] = static_cast<double>(held) / 1024.0;
}
BENCHMARK(BM_StartUpAndHundredKeysEveryFieldFilled)
    ->ArgName("contacts")
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// What the auxiliary libraries' units add to every start and exit of the program.
void BM_AuxiliaryUnitsStartAndExit(benchmark::State& state) {
  FreshFramework();
  InitVcl();
  for (auto _ : state) {
    StartAuxiliaryUnits();
    FinishAuxiliaryUnits();
  }
  DoneVcl();
}
BENCHMARK(BM_AuxiliaryUnitsStartAndExit)->Unit(benchmark::kMicrosecond);

// One search typed into the running book ("138": a prefix every number shares).
void BM_SearchOn100k(benchmark::State& state) {
  const std::string dir = BookDir(false);
  if (!std::filesystem::exists(dir + "Callmere.mdb")) MakeBook(dir, false);
  SetProgramFileName(dir + "callmere");
  FreshFramework();
  if (!StartProgram()) {
    state.SkipWithError("the start-up ended");
    return;
  }
  const char* const texts[] = {"zs", "1381", "13"};
  frm_main->edt->SetText(texts[state.range(0)]);
  for (auto _ : state) {
    frm_main->edtChange(nullptr);
    benchmark::DoNotOptimize(frm_main->qry->RecordCount());
  }
  state.counters["rows"] = static_cast<double>(frm_main->qry->RecordCount());
  frm_main->Close();
  DoneVcl();
  FinishProgram();
}
BENCHMARK(BM_SearchOn100k)->ArgName("text")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The book of the master folder copied anew into dir, and the program started on it.
bool StartOnCopyOfBook(const std::string& master, const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(master + "Callmere.mdb", dir + "Callmere.mdb");
  SetProgramFileName(dir + "callmere");
  FreshFramework();
  return StartProgram();
}

// Importing 10,000 contacts from a workbook into the running book of 100,000 (plain),
// from the file chosen to the message that says how many were imported: the file read
// and checked whole, the contacts stored, the search run again. The workbooks are
// written by the tests' independent writer (xlwt, openpyxl) from the book's own
// template; the book is copied anew, untimed, for each import.
void BM_ImportWorkbook10k(benchmark::State& state) {
  const bool xlsx = state.range(0) != 0;
  const std::string master = BookDir(false);
  if (!std::filesystem::exists(master + "Callmere.mdb")) MakeBook(master, false);
  const std::string dir = (std::filesystem::temp_directory_path() / "brisquell-import").string() + "/";
  const std::string file = dir + (xlsx ? "in.xlsx" : "in.xls");
  auto start = [&] { return StartOnCopyOfBook(master, dir); };
  if (!start()) {
    state.SkipWithError("the start-up ended");
    return;
  }
  // The template as the book writes it, filled by the independent writer.
  frm_main->con1->Execute(
      AnsiString("select 姓名,号码1,号码2,号码3,号码4,号码5,号码6,号码7,号码8,Email,homepage,备注,单位,部门,职务,分组 "
                 "into [excel 8.0;database=") +
      dir + "tpl.xls].[塔维智能电话本导入模板] from book where 1=2");
  const std::string kept =
      std::filesystem::temp_directory_path().string() + (xlsx ? "/brisquell-in.xlsx" : "/brisquell-in.xls");
  const std::string fill = "/usr/bin/python3 '" BRISQUELL_SOURCE_DIR "/tests/app/workbooks.py' fill '" + dir +
                           "tpl.xls' '" + kept + "' 10000 1";
  if (std::system(fill.c_str()) != 0) {
    state.SkipWithError("the workbook could not be written");
    return;
  }
  std::vector<AnsiString> told;
  for (auto _ : state) {
    state.PauseTiming();
    frm_main->Close();
    DoneVcl();
    FinishProgram();
    if (!start()) {
      state.SkipWithError("the start-up ended");
      return;
    }
    std::filesystem::copy_file(kept, file);
    SetMessageBoxHandler([&](const AnsiString& text, const AnsiString&, UINT) {
      told.push_back(text);
      return IDOK;
    });
    told.clear();
    state.ResumeTiming();
    frm_main->ImportFile(file, false);
  }
  SetMessageBoxHandler(nullptr);
  if (told.size() != 1 || told[0].find("10000") == AnsiString::npos)
    state.SkipWithError("the import did not store every contact");
  state.counters["contacts"] = static_cast<double>(frm_main->qry->RecordCount());
  frm_main->Close();
  DoneVcl();
  FinishProgram();
}
BENCHMARK(BM_ImportWorkbook10k)->ArgName("xlsx")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The import of a workbook of half a megabyte whose sheet holds 450 MB of blanks (written
// by the tests' helper) into the running book of 100,000, deleting first, from the file
// chosen to the message that refuses it: it took 30 to 42 s and 1.26 GB, and is refused
// before its sheet is inflated. The peak resident size of the process is reported.
void BM_ImportCraftedWorkbook(benchmark::State& state) {
  const std::string master = BookDir(false);
  if (!std::filesystem::exists(master + "Callmere.mdb")) MakeBook(master, false);
  const std::string dir = (std::filesystem::temp_directory_path() / "brisquell-crafted").string() + "/";
  if (!StartOnCopyOfBook(master, dir)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  const std::string file = dir + "blanks.xlsx";
  const std::string write =
      "/usr/bin/python3 '" BRISQUELL_SOURCE_DIR "/tests/app/workbooks.py' blanks '" + file + "' 450";
  if (std::system(write.c_str()) != 0) {
    state.SkipWithError("the workbook could not be written");
    return;
  }
  std::vector<AnsiString> told;
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  for (auto _ : state) {
    told.clear();
    frm_main->ImportFile(file, true);
  }
  SetMessageBoxHandler(nullptr);
  if (told.size() != 1 || told[0].find("inflates beyond") == AnsiString::npos)
    state.SkipWithError("the workbook was not refused");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
  frm_main->Close();
  DoneVcl();
  FinishProgram();
}
BENCHMARK(BM_ImportCraftedWorkbook)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
