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
  bool called = false;  // the first helper has called the others (with m_ held)
  int Left() const { return std::max(0, count - next.load()); }
  // Takes parts until none is left.
  void Work() {
    for (int i; (i = next.fetch_add(1)) < count;) {
      (*part)(i);
      done.fetch_add(1);
    }
  }
};

// A job calls one helper; the first helper to come calls as many more as the parts it
// finds left can use. Work that this thread ends before a helper is up wakes no other,
// and a helper is started only when one is called and none waits: each woken helper
// costs the other processors a wake and its share of the job's memory brought over,
// which small parts do not pay for.
class TSideHelpers {
 public:
  TSideHelpers() : most_(std::min(kSideHelpers, UsableCores() - 1)) {}

  void Run(int count, const std::function<void(int)>& part) {
    std::unique_lock<std::mutex> busy(running_, std::try_to_lock);
    if (!busy.owns_lock()) {
      for (int i = 0; i < count; ++i) part(i);
      return;
    }
    TSideJob job;
    job.count = count;
    job.part = &part;
    unsigned start;
    {
      std::lock_guard<std::mutex> l(m_);
      job_ = &job;
      ++generation_;
      calls_ = 0;  // a call a helper did not take in time belongs to the last job
      start = Call(1);
    }
    Start(start);
    job.Work();
    // The job lives on this stack: no helper may hold it once this returns.
    std::unique_lock<std::mutex> l(m_);
    finished_.wait(l, [&] { return job.done.load() == count && active_ == 0; });
    job_ = nullptr;
  }

 private:
  // With m_ held: calls up to Wanted helpers, waiting ones first; answers how many are
  // to be started (Start, after m_ is let go, as a thread's start takes a while).
  unsigned Call(unsigned Wanted) {
    unsigned start = 0;
    for (; Wanted > 0; --Wanted) {
      if (waiting_ > calls_) {
        ++calls_;
        wake_.notify_one();
      } else if (started_ < most_) {
        ++calls_;
        ++started_;
        ++start;
      } else {
        break;
      }
    }
    return start;
  }

  void Start(unsigned Count) {
    for (; Count > 0; --Count) {
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (const std::system_error&) {
        // No more helpers: the caller does more itself.
        std::lock_guard<std::mutex> l(m_);
        calls_ -= Count;
        started_ -= Count;
        most_ = started_;
        return;
      }
    }
  }

  void Serve() {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      ++waiting_;
      wake_.wait(l, [&] { return calls_ > 0 && generation_ != seen; });
      --waiting_;
      --calls_;
      seen = generation_;
      TSideJob* job = job_;
      if (!job || job->Left() == 0) continue;
      // The first to come calls the others the parts left can use; one part is its own.
      const unsigned start = job->called ? 0 : Call(static_cast<unsigned>(job->Left() - 1));
      job->called = true;
      ++active_;
      l.unlock();
      Start(start);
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
  unsigned most_;         // helpers at most
  unsigned started_ = 0;  // helpers started
  unsigned waiting_ = 0;  // helpers waiting for a call
  unsigned calls_ = 0;    // calls no helper has taken yet
};

}  // namespace

void RunPartsSideBySide(int Count, const std::function<void(int)>& Part) {
  if (Count <= 1) {
    if (Count == 1) Part(0);
    return;
  }
  // Never freed: the helpers wait on it until the program ends.
  static TSideHelpers* helpers = new TSideHelpers();
  helpers->Run(Count, Part);
}

void RunRowsSideBySide(int Top, int Bottom, const std::function<void(int Part, int Top, int Bottom)>& Rows) {
  const int height = Bottom - Top;
  RunPartsSideBySide(kRowParts,
                     [&](int i) { Rows(i, Top + height * i / kRowParts, Top + height * (i + 1) / kRowParts); });
}
