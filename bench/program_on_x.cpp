/*
 * Starts a program that lies beside the running one, reads its first report through a pipe, and
 * later ends it, gathering whatever it wrote after that. The constructor blocks until the report's
 * line or the pipe's end, then fills in the place and the clock that AwaitQuiet can be given. End
 * drains the same pipe while the process finishes.
 */
#include "bench/program_on_x.h"

#include "bench/book.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <sstream>
#include <thread>

double CpuSecondsOn(clockid_t Clock) {
  timespec t{};
  if (clock_gettime(Clock, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::optional<std::chrono::steady_clock::time_point> AwaitQuiet(clockid_t Program, std::chrono::seconds Limit) {
  using TClock = std::chrono::steady_clock;
  const auto end = TClock::now() + Limit;
  std::deque<std::pair<TClock::time_point, double>> seen{{TClock::now(), CpuSecondsOn(Program)}};
  auto working = TClock::now();
  while (TClock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t = TClock::now();
    const double cpu = CpuSecondsOn(Program);
    if (cpu - seen.back().second > 0.002) working = t;
    seen.emplace_back(t, cpu);
    while (t - seen.front().first > std::chrono::milliseconds(500)) seen.pop_front();
    // Both tests are needed: the window must span 450 ms, and its growth must stay under 5 ms. A
    // steady 1 ms per 50 ms sample adds up to about 10 ms, so it is not quiet, though no step
    // passes the 2 ms that marks work.
    if (t - seen.front().first >= std::chrono::milliseconds(450) && cpu - seen.front().second < 0.005) return working;
  }
  return std::nullopt;
}

TProgramOnX::TProgramOnX(const char* Program, std::vector<std::string> Args, std::vector<std::string> Env) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  int fds[2];
  if (len <= 0 || pipe(fds) != 0) return;
  self[len] = 0;
  const std::string path = (std::filesystem::path(self).parent_path() / Program).string();
  Args.insert(Args.begin(), path);
  Env.push_back("BRISQUELL_PROBE_FD=" + std::to_string(fds[1]));
  pid_ = SpawnChild(path, Args, Env, fds[0]);
  // With this copy of the write end left open, a child that died unreported would keep the reads
  // below waiting forever.
  close(fds[1]);
  report_ = fds[0];
  // The report's byte, then the processor time so far and the place.
  std::string told;
  char done = 0;
  const bool reported = pid_ > 0 && read(report_, &done, 1) == 1;
  // Byte by byte up to the newline, so that anything written later stays in the pipe for End.
  for (char c = 0; reported && c != '\n' && read(report_, &c, 1) == 1;) told += c;
  ShownAt = std::chrono::steady_clock::now();
  std::istringstream in(told);
  long micros = 0;
  shown_ = reported && done == 'r' && in >> micros >> Place.x >> Place.y >> Place.w >> Place.h &&
           clock_getcpuclockid(pid_, &Cpu) == 0;
  for (long n = 0; in >> n;) More.push_back(n);
}

TProgramOnX::~TProgramOnX() { End(); }

std::string TProgramOnX::End() {
  std::string rest;
  if (pid_ <= 0) return rest;
  kill(pid_, SIGTERM);
  using TClock = std::chrono::steady_clock;
  const auto deadline = TClock::now() + std::chrono::seconds(60);
  // Read while it ends, so that a report larger than the pipe holds never stops it.
  for (bool open = report_ >= 0; open && TClock::now() < deadline;) {
    pollfd p{report_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(report_, buf, sizeof buf);
    if (n > 0) rest.append(buf, static_cast<size_t>(n));
    else open = false;
  }
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (TClock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (report_ >= 0) close(report_);
  report_ = -1;
  // A second call, such as the destructor's after an explicit End, now returns at once instead of
  // signalling an id the system may have reused.
  pid_ = -1;
  return rest;
}
