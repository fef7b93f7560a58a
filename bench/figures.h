// What the benchmarks' own clocks read and how their rounds are summed up. Header-only:
// the benchmarks that link nothing of the contact book's use it too.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Seconds of processor time the whole process (every thread) has had so far.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The median of a few figures (0 for none).
inline double Median(std::vector<double> Figures) {
  if (Figures.empty()) return 0;
  std::sort(Figures.begin(), Figures.end());
  const size_t n = Figures.size();
  return n % 2 ? Figures[n / 2] : (Figures[n / 2 - 1] + Figures[n / 2]) / 2;
}

// The most memory this process held so far (its VmHWM), in kB; 0 when not told.
inline long HighWaterKB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Seconds of wall time and of processor time of the whole process (every thread).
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

// The rounds of a figure timed beside its reference: each round's costs and their
// ratio, reported by the median of the rounds as ms, cpu_ms, ref_ms, ref_cpu_ms, x_ref
// and x_ref_cpu.
struct TBesideReference {
  std::vector<double> walls, cpus, refWalls, refCpus, ratios, cpuRatios;
  size_t Rounds() const { return walls.size(); }
  void Add(const TCost& AProduct, const TCost& AReference) {
    walls.push_back(AProduct.wall);
    cpus.push_back(AProduct.cpu);
    refWalls.push_back(AReference.wall);
    refCpus.push_back(AReference.cpu);
    ratios.push_back(AProduct.wall / AReference.wall);
    cpuRatios.push_back(AProduct.cpu / std::max(AReference.cpu, 1e-9));
  }
  // A benchmark's state (its counters take the figures).
  template <class TState>
  void Report(TState& AState) const {
    AState.counters["ms"] = Median(walls) * 1e3;
    AState.counters["cpu_ms"] = Median(cpus) * 1e3;
    AState.counters["ref_ms"] = Median(refWalls) * 1e3;
    AState.counters["ref_cpu_ms"] = Median(refCpus) * 1e3;
    AState.counters["x_ref"] = Median(ratios);
    AState.counters["x_ref_cpu"] = Median(cpuRatios);
  }
};
