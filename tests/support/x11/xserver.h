// An X server of a test's own and what another process shows on it: the test starts the
// server, watches the windows of the program it started there by their titles, uses the
// server's keyboard and pointer as a user does (XTEST), and may end the server under the
// program. Reached without the platform's headers (Xlib's names clash with them).
#pragma once

#include "tools/xwatch/screenwatch.h"

#include <string>
#include <sys/types.h>
#include <vector>

// An Xvfb on a display of its own choosing, ended with the object (or by Kill).
class TXvfb {
 public:
  TXvfb();
  ~TXvfb();
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  // The display's name (":N"); empty when the server did not start.
  const std::string& Display() const { return display_; }
  // Ends the server at once, as a session's end or a crash takes a display away.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A mapped top-level window of the server, with its title (UTF-8).
struct TXTopWindow {
  unsigned long Window = 0;
  std::string Title;
  TXRect Where;
  bool Popup = false;  // override-redirect: a menu, a list, a tip
};

// A connection of the test's to a display; it is closed before the server is ended.
class TXClient {
 public:
  explicit TXClient(const std::string& Display);
  ~TXClient();
  TXClient(const TXClient&) = delete;
  TXClient& operator=(const TXClient&) = delete;
  bool Connected() const { return display_ != nullptr; }
  void Close();

  std::vector<TXTopWindow> Windows();
  // The mapped top-level window titled so (0: none), and the window the keys go to.
  unsigned long Titled(const std::string& Title, TXRect* Where = nullptr);
  unsigned long Focus();
  // A key pressed and released (an X keysym name), with a modifier ("Control_L") held
  // where one is named.
  void Tap(const char* Keysym, const char* Modifier = nullptr);
  void TapText(const std::string& Ascii);
  void Click(int X, int Y, int Button);

 private:
  void* display_ = nullptr;
};
