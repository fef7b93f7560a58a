#pragma once
// The report a process started by a start-up benchmark makes: the byte that stops the
// benchmark's clock, then the processor time of every thread of the process so far, in
// microseconds, and More, on a line, to the descriptor BRISQUELL_PROBE_FD names (nothing
// when it names none). Header-only: the bare window's program links nothing of ours.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

inline bool ReportToProbe(char Done, const std::string& More = std::string()) {
  const char* fd = std::getenv("BRISQUELL_PROBE_FD");
  if (!fd) return true;
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const long long micros =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  const std::string line = std::string(1, Done) + std::to_string(micros) + More + "\n";
  return write(std::atoi(fd), line.data(), line.size()) == static_cast<ssize_t>(line.size());
}
