// The X server as a user meets it, reached without the platform's headers (Xlib's names
// clash with them): its screen, its pointer and keyboard (through the XTEST extension, so
// that events take the path a user's do), its input focus and its window manager.
#pragma once

#include "tools/xwatch/screenwatch.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// 0xAARRGGBB pixels of a screen rectangle, row by row; false without an X display.
bool GrabXScreen(int x, int y, int w, int h, std::vector<uint32_t>& pixels);

// The pointer moved to a screen point; a button (1 left, 4/5 wheel) pressed or released;
// a key (X keysym name, "Down", "Alt_L", "a") pressed or released. False without XTEST.
bool XPointerTo(int x, int y);
bool XButton(int button, bool down);
bool XKey(const char* keysym, bool down);

// The X window that has the input focus (0: none, 1: pointer root), and the X window of
// a desktop window.
unsigned long XFocusWindow();
unsigned long XWindowOf(SDL_Window* window);
// A mark of the oldest event the X server sent the program of a desktop window that it has
// not taken yet (0: none), the same for as long as that event waits. Asked on the
// program's thread. What the connection received is read into Xlib's queue first, as the
// program's own look at the desktop does; nothing is taken from it.
uint64_t XOldestUnreadMark(SDL_Window* window);
// The screen rectangles of the shown windows of other X clients that place themselves
// (override-redirect, such as an input method's candidate list); ours are left out.
std::vector<TXRect> XForeignPopups(const std::vector<unsigned long>& ours);
// Whether a window manager runs on the screen (it announces itself on the root window)
// and shows windows; waits up to ms for one.
bool XWindowManagerRunning(int ms = 0);

// The names of the atoms an atom-list property of a window holds (_NET_WM_STATE,
// _NET_WM_WINDOW_TYPE, _NET_WM_ALLOWED_ACTIONS); empty when it has none.
std::vector<std::string> XAtomsOf(unsigned long window, const char* property);
// The input focus to no window, as a closed window that held it leaves it without a
// window manager.
void XFocusNowhere();
// Asks the window manager to maximise a window, as its caption's button does.
bool XAskMaximize(unsigned long window);
// A window of another client over a screen rectangle, filled with an RGB colour, as a
// window that covers ours (it places itself, above every other); 0 without a display.
// XUncover takes it away.
unsigned long XCover(const TXRect& area, uint32_t rgb);
void XUncover(unsigned long window);
// Moves a window from outside the program, as a window manager or a user does.
bool XMoveTo(unsigned long window, int x, int y);
// The screen rectangle of the label that shows a managed window's caption in the window
// manager's title bar (the widest part of the bar beside its buttons); false without one.
bool XTitleLabel(unsigned long window, int& x, int& y, int& w, int& h);

// The changes of a window's property the desktop is told of from now on (PropertyNotify on
// a connection of its own, queued by the server, so none is missed however long the
// watcher waits for the processor), as a window manager learns of a new caption: what the
// window manager then draws, and when, is its own.
class TXPropertyChanges {
 public:
  TXPropertyChanges(unsigned long Window, const char* Property);
  ~TXPropertyChanges();
  TXPropertyChanges(const TXPropertyChanges&) = delete;
  TXPropertyChanges& operator=(const TXPropertyChanges&) = delete;
  // How many times the property was given a value since the watch began.
  int Count();

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0, atom_ = 0;
  int count_ = 0;
};
