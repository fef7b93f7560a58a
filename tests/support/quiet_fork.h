// A fork of a test process whose program runs threads of its own (the book's check and
// read-ahead, the side-by-side helpers), made once every other thread sleeps: a thread
// running at the fork may hold a lock the child then waits on for ever. The sanitizers'
// allocator keeps no guard across a fork: on a busy machine the child of a sanitized run
// hung in an allocation, its lock held at the fork by another thread of the parent.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

// Whether every thread but the caller sleeps (waits in the system, interruptibly).
inline bool OtherThreadsSleep() {
  const std::string self = std::to_string(::syscall(SYS_gettid));
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    if (task.path().filename() == self) continue;
    std::ifstream in(task.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const size_t name = stat.rfind(')');
    // A thread that ended meanwhile has no stat left to read.
    if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'S') return false;
  }
  return true;
}

// fork() once the other threads have slept on two looks in a row, the caller giving way
// between them, or after 30 seconds whatever they do. Standard streams are flushed first,
// so that nothing buffered is written twice.
inline pid_t QuietFork() {
  std::fflush(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int calm = 0; calm < 2 && std::chrono::steady_clock::now() < deadline;) {
    calm = OtherThreadsSleep() ? calm + 1 : 0;
    if (calm < 2) std::this_thread::yield();
  }
  return ::fork();
}

}  // namespace testsupport
