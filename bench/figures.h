// What the benchmarks' own clocks read and how their rounds are summed up. Header-only:
// the benchmarks that link nothing of the contact book's use it too.
#pragma once

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Seconds of processor time the whole process (every thread) has had so far.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of wall time and of processor time of the whole process (every thread) that a
// piece of work took.
struct TCost {
  double wall = 0, cpu = 0;
};

template <class Work>
TCost CostOf(Work&& AWork) {
  const double c0 = ProcessCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  AWork();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), ProcessCpuSeconds() - c0};
}

// The median of a few figures (0 for none).
inline double Median(std::vector<double> Figures) {
  if (Figures.empty()) return 0;
  std::sort(Figures.begin(), Figures.end());
  const size_t n = Figures.size();
  return n % 2 ? Figures[n / 2] : (Figures[n / 2 - 1] + Figures[n / 2]) / 2;
}

// Rounds of a piece of work each timed beside its reference, which goes first every other
// round (a machine's speed drifts between minutes, not within a round).
struct TPairedRounds {
  std::vector<double> Walls, Cpus, RefWalls, RefCpus, Ratios, CpuRatios;
  // Times both in turn; answers the work's cost.
  template <class Work, class Reference>
  TCost Run(Work&& AWork, Reference&& AReference) {
    TCost work, ref;
    if (Walls.size() % 2) {
      ref = CostOf(AReference);
      work = CostOf(AWork);
    } else {
      work = CostOf(AWork);
      ref = CostOf(AReference);
    }
    Walls.push_back(work.wall);
    Cpus.push_back(work.cpu);
    RefWalls.push_back(ref.wall);
    RefCpus.push_back(ref.cpu);
    Ratios.push_back(work.wall / ref.wall);
    CpuRatios.push_back(work.cpu / std::max(ref.cpu, 1e-9));
    return work;
  }
  // By the median of the rounds: the work's wall and processor time (ms, cpu_ms), the
  // reference's (ref_ms, ref_cpu_ms), and the rounds' ratios (x_ref, x_ref_cpu).
  template <class Counters>
  void Tell(Counters& ACounters) const {
    ACounters["ms"] = Median(Walls) * 1e3;
    ACounters["cpu_ms"] = Median(Cpus) * 1e3;
    ACounters["ref_ms"] = Median(RefWalls) * 1e3;
    ACounters["ref_cpu_ms"] = Median(RefCpus) * 1e3;
    ACounters["x_ref"] = Median(Ratios);
    ACounters["x_ref_cpu"] = Median(CpuRatios);
  }
};

// The most memory this process held so far (its VmHWM), in kB; 0 when not told.
inline long HighWaterKB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// What this process holds now (its VmRSS), in kB; 0 when not told.
inline long ResidentKB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Seconds of processor time another running process (every thread) has had so far, as
// the kernel counts it (in clock ticks); -1 when not told. Taken when a reference's
// serving begins, it leaves out the process's start and its loading of what it serves.
inline double CpuSecondsOfProcess(int Pid) {
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string all;
  std::getline(stat, all);
  const size_t name = all.rfind(')');
  if (name == std::string::npos) return -1;
  // From the third field on: utime and stime are the 14th and 15th.
  std::istringstream rest(all.substr(name + 1));
  std::string field;
  for (int i = 3; i < 14 && rest >> field; ++i) {}
  long user = 0, system = 0;
  if (!(rest >> user >> system)) return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The processors this process may run on (fewer under taskset).
inline int CoresOfThisRun() {
  cpu_set_t cores;
  return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

// Nanoseconds of processor time (all threads) and of wall time since it was made.
struct TStopwatch {
  double Cpu0 = ProcessCpuSeconds();
  std::chrono::steady_clock::time_point Wall0 = std::chrono::steady_clock::now();
  void Tell(std::vector<double>& Figures) const {
    Figures.push_back((ProcessCpuSeconds() - Cpu0) * 1e9);
    Figures.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - Wall0).count());
  }
};

// The rounds' processor and wall times (medians, in ms) as cpu_ms and wall_ms beside the
// reference's as ref_cpu_ms and ref_wall_ms, and their ratios x_ref_cpu and x_ref_wall;
// of a part Of of the work, Of before each name's own part (ref_Ofcpu_ms, x_ref_Ofcpu).
template <class TState>
void CountTimesBesideReference(TState& State, const std::vector<double>& Cpu, const std::vector<double>& Wall,
                               const std::vector<double>& RefCpu, const std::vector<double>& RefWall,
                               const std::string& Of = std::string()) {
  State.counters[Of + "cpu_ms"] = Median(Cpu);
  State.counters[Of + "wall_ms"] = Median(Wall);
  State.counters["ref_" + Of + "cpu_ms"] = Median(RefCpu);
  State.counters["ref_" + Of + "wall_ms"] = Median(RefWall);
  State.counters["x_ref_" + Of + "cpu"] = Median(Cpu) / Median(RefCpu);
  State.counters["x_ref_" + Of + "wall"] = Median(Wall) / Median(RefWall);
}

// The ids of the records in an order, hashed into three pieces of 16 bits (which a
// figure line carries exactly): an order made in one process and a reference's made in
// another are compared so.
inline std::vector<double> OrderHash(size_t Count, const std::function<int64_t(size_t)>& IdAt) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < Count; ++i) {
    h ^= static_cast<uint64_t>(IdAt(i));
    h *= 1099511628211ull;
  }
  return {static_cast<double>(h & 0xFFFF), static_cast<double>((h >> 16) & 0xFFFF),
          static_cast<double>((h >> 32) & 0xFFFF)};
}
