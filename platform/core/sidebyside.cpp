// Helper threads for work split into parts: started once, waiting between jobs.
#include "platform/core/sidebyside.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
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
