// An X server of a program's own (Xvfb), for the tests and benchmarks that need a display
// nobody else uses: a display of its own choosing, never reset when its last client
// leaves (-noreset, added where Args do not name it), ended with the object or at once by
// Kill, as a session's end or a crash takes a display away.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TXvfb {
 public:
  // Args follow the display's choice (the screen, "-nolisten tcp" ...).
  explicit TXvfb(const std::vector<std::string>& Args);
  ~TXvfb();
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  // The display's name (":N"); empty when the server did not start.
  const std::string& Display() const { return display_; }
  void Kill();
  // The server's process (a test stops it to play a server that no longer answers).
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};
