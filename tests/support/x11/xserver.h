// What another process shows on an X server of a test's own (TXvfb): the windows of the
// program the test started there, read by their titles, and the server's keyboard and
// pointer used as a user does (XTEST). Reached without the platform's headers (Xlib's
// names clash with them).
#pragma once

#include "tools/xwatch/screenwatch.h"
#include "tools/xwatch/xvfb.h"

#include <string>
#include <vector>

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
