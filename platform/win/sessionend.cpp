// The session's end asked from outside: a flag and a descriptor that a wait watches.
#include "platform/win/sessionend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>

namespace {

enum : int { kNotAsked, kAsked, kHandedOut };
// Read and written from a signal handler: only lock-free atomics.
std::atomic<int> g_endState{kNotAsked};
std::atomic<int> g_endFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void MakeEndFd() {
  static std::once_flag once;
  std::call_once(once, [] { g_endFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); });
}

void OnEndSignal(int) { RequestSessionEnd(); }

}  // namespace

void CatchSessionEndSignals() {
  MakeEndFd();
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // A file may be being read or written on some thread meanwhile: its calls go on.
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
  IgnoreBrokenPipes();
}

void IgnoreBrokenPipes() {
  struct sigaction now = {};
  if (sigaction(SIGPIPE, nullptr, &now) != 0 || now.sa_handler != SIG_DFL || (now.sa_flags & SA_SIGINFO)) return;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void RequestSessionEnd() {
  int expected = kNotAsked;
  if (!g_endState.compare_exchange_strong(expected, kAsked)) return;
  const int fd = g_endFd.load();
  if (fd < 0) return;
  // The code the signal interrupted reads errno after its own calls.
  const int saved = errno;
  const uint64_t one = 1;
  if (write(fd, &one, sizeof one) < 0) {
    // the counter cannot be full after one write
  }
  errno = saved;
}

bool SessionEndRequested() { return g_endState.load() != kNotAsked; }

bool TakeSessionEndNotice() {
  int expected = kAsked;
  return g_endState.compare_exchange_strong(expected, kHandedOut);
}

int SessionEndFd() {
  MakeEndFd();
  return g_endFd.load();
}

void ResetSessionEnd() {
  g_endState = kNotAsked;
  uint64_t count = 0;
  if (const int fd = g_endFd.load(); fd >= 0 && read(fd, &count, sizeof count) < 0) {
    // nothing was asked since the last reset
  }
}
