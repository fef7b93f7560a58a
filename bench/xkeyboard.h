// The X server's keyboard and mouse as a user's hand meets them: keys and clicks through the
// XTEST extension, so that they take the path a user's do, on a connection of its own. Reached without the
// platform's headers (Xlib's names clash with them).
#pragma once

class TXKeyboard {
 public:
  // The server DISPLAY names.
  TXKeyboard();
  ~TXKeyboard();
  TXKeyboard(const TXKeyboard&) = delete;
  TXKeyboard& operator=(const TXKeyboard&) = delete;
  // Connected, and the server has XTEST.
  bool Ready() const { return ready_; }
  // The connection (an Xlib display), for GrabXArea.
  void* Display() const { return display_; }
  // Whether keys go to the window shown at a screen point: the top-level window there has
  // the input focus.
  bool FocusAt(int X, int Y);
  // A key (an X keysym name: "z", "BackSpace") pressed and released, with Modifier
  // ("Control_L") held where one is named, all on their way to the server when it returns;
  // false when the server has no such key.
  bool Type(const char* Keysym, const char* Modifier = nullptr);
  // The pointer moved to a screen point, on its way to the server when it returns.
  bool MoveTo(int X, int Y);
  // Whether the pointer stands at a screen point once the server has done every request
  // sent before (a round trip): after MoveTo, the motion is among the events of the
  // window below, ahead of whatever is sent next.
  bool PointerAt(int X, int Y);
  // The left button pressed and released where the pointer is, both on their way.
  bool Click();

 private:
  void* display_ = nullptr;
  bool ready_ = false;
};
