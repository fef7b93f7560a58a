#include "tools/xwatch/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

TXvfb::TXvfb(const std::vector<std::string>& Args) {
  // The server chooses a free display and names it on the pipe once it listens. It never
  // resets when its last client leaves, as a desktop's server does not: a connection opened
  // just then met the reset and failed.
  int ready[2];
  if (pipe(ready) != 0) return;
  const std::string fd = std::to_string(ready[1]);
  std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str()};
  if (std::find(Args.begin(), Args.end(), "-noreset") == Args.end()) argv.push_back("-noreset");
  for (const std::string& a : Args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(ready[1]);
  std::string number;
  // A loaded machine or a sanitizer build starts it slower: the wait ends once it is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (char c = 0; pid_ > 0 && c != '\n';) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{ready[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 || read(ready[0], &c, 1) != 1) break;
    if (c >= '0' && c <= '9') number += c;
  }
  close(ready[0]);
  if (!number.empty()) display_ = ":" + number;
}

TXvfb::~TXvfb() { Kill(); }

void TXvfb::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
