// What the benchmarks' own clocks read and how their rounds are summed up. Header-only:
// the benchmarks that link nothing of the contact book's use it too.
#pragma once

#include <time.h>

#include <algorithm>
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
