// Helper threads for work split into parts: started once, waiting between jobs.
#include "platform/core/sidebyside.h"

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::mutex g_startCoresLock;
// The processors the process had before the start was held to a few.
bool g_startHeld = false;
cpu_set_t g_allCores;

}  // namespace

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  {
    std::lock_guard<std::mutex> hold(g_startCoresLock);
    if (g_startHeld) return static_cast<unsigned>(CPU_COUNT(&g_allCores));
  }
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void HoldStartUpCores() {
  std::lock_guard<std::mutex> hold(g_startCoresLock);
  cpu_set_t all;
  CPU_ZERO(&all);
  if (g_startHeld || sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) <= int(kStartUpCores)) return;
  // The processor the system started this thread on, where little else ran, and those
  // after it among the allowed.
  const int here = std::max(sched_getcpu(), 0);
  cpu_set_t few;
  CPU_ZERO(&few);
  unsigned taken = 0;
  for (int i = 0; i < CPU_SETSIZE && taken < kStartUpCores; ++i) {
    const int cpu = (here + i) % CPU_SETSIZE;
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &few);
    ++taken;
  }
  if (sched_setaffinity(0, sizeof few, &few) != 0) return;
  g_allCores = all;
  g_startHeld = true;
}

void EndStartUpCores() {
  std::lock_guard<std::mutex> hold(g_startCoresLock);
  if (!g_startHeld) return;
  g_startHeld = false;
  // Each thread has its own set: those the start made took the few from their maker.
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(tasks))
      if (const int tid = std::atoi(e->d_name); tid > 0) sched_setaffinity(tid, sizeof g_allCores, &g_allCores);
    closedir(tasks);
  } else {
    sched_setaffinity(0, sizeof g_allCores, &g_allCores);
  }
}

namespace {

constexpr unsigned kSideHelpers = 3;

struct TSideJob {
  int count = 0;
  const std::function<void(int)>* part = nullptr;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  // Takes parts until none is left.
  void Work() {
    for (int i; (i = next.fetch_add(1)) < count;) {
      (*part)(i);
      done.fetch_add(1);
    }
  }
};

class TSideHelpers {
 public:
  TSideHelpers() {
    for (unsigned i = 0; i < std::min(kSideHelpers, UsableCores() - 1); ++i) {
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (const std::system_error&) {
        break;  // fewer helpers: the caller does more itself
      }
    }
  }

  void Run(int count, const std::function<void(int)>& part) {
    std::unique_lock<std::mutex> busy(running_, std::try_to_lock);
    if (!busy.owns_lock()) {
      for (int i = 0; i < count; ++i) part(i);
      return;
    }
    TSideJob job;
    job.count = count;
    job.part = &part;
    {
      std::lock_guard<std::mutex> l(m_);
      job_ = &job;
      ++generation_;
    }
    wake_.notify_all();
    job.Work();
    // The job lives on this stack: no helper may hold it once this returns.
    std::unique_lock<std::mutex> l(m_);
    finished_.wait(l, [&] { return job.done.load() == count && active_ == 0; });
    job_ = nullptr;
  }

 private:
  void Serve() {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      wake_.wait(l, [&] { return generation_ != seen; });
      seen = generation_;
      TSideJob* job = job_;
      if (!job) continue;
      ++active_;
      l.unlock();
      job->Work();
      l.lock();
      --active_;
      finished_.notify_all();
    }
  }

  std::mutex running_;  // one job at a time
  std::mutex m_;
  std::condition_variable wake_, finished_;
  unsigned long generation_ = 0;
  TSideJob* job_ = nullptr;
  int active_ = 0;
};

TSideHelpers& Helpers() {
  // Never freed: the helpers wait on it until the program ends.
  static TSideHelpers* helpers = new TSideHelpers();
  return *helpers;
}

}  // namespace

void PrepareSideHelpers() { Helpers(); }

void RunPartsSideBySide(int Count, const std::function<void(int)>& Part) {
  if (Count <= 1) {
    if (Count == 1) Part(0);
    return;
  }
  Helpers().Run(Count, Part);
}

void RunRowsSideBySide(int Top, int Bottom, const std::function<void(int Part, int Top, int Bottom)>& Rows) {
  const int height = Bottom - Top;
  RunPartsSideBySide(kRowParts,
                     [&](int i) { Rows(i, Top + height * i / kRowParts, Top + height * (i + 1) / kRowParts); });
}
