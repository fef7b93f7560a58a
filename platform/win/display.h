// The display back end: what the window manager tells the screen, and what a back end
// may ask of the window manager. The window manager calls only this interface, so a back
// end (platform/host) can depend on the window manager without a cycle.
#pragma once

#include "platform/win/winuser.h"

#include <functional>
#include <vector>

// A frame of the display, on the window manager's clock (GetTickCount64): what changes
// faster reaches the screen at this pace.
constexpr DWORD kDisplayFrameMs = 16;

class TDisplayBackend {
 public:
  virtual ~TDisplayBackend() = default;

  // Top-level windows. Children live inside their top-level window's surface.
  virtual void WindowCreated(HWND) {}
  virtual void WindowDestroyed(HWND) {}
  virtual void WindowShown(HWND, bool /*visible*/) {}
  // New screen rectangle; when the size changed the surface has been resized already.
  virtual void WindowMoved(HWND, const RECT& /*screenRect*/) {}
  // The order of the top-level windows changed (GetTopWindow/GetWindow give the new one).
  virtual void WindowZOrderChanged() {}
  // Window region, layered attributes, styles or title changed.
  virtual void WindowAttributesChanged(HWND) {}
  virtual void WindowActivated(HWND) {}
  // Pixels of a top-level window's surface changed inside rect (window coordinates).
  virtual void PresentWindow(HWND, const RECT& /*rect*/) {}
  // Pixels changed inside each of the rectangles, which do not overlap: one frame of
  // the window. By default each is presented on its own.
  virtual void PresentWindowRects(HWND hwnd, const std::vector<RECT>& rects) {
    for (const RECT& r : rects) PresentWindow(hwnd, r);
  }

  virtual void CursorChanged(HCURSOR) {}
  virtual void CursorMoved(POINT /*screen*/) {}  // SetCursorPos
  virtual void CaptureChanged(HWND) {}
  // The caret of a window moved, appeared or vanished (screen rectangle): where an input
  // method shows its composition.
  virtual void CaretChanged(HWND, const RECT& /*screenRect*/, bool /*visible*/) {}
  // Where the input method shows the composition and its candidates for the focus window
  // (screen rectangle): its caret, the place it asked for, the composition window, or the
  // window itself.
  virtual void CompositionPlaceChanged(HWND, const RECT& /*screenRect*/) {}
  // The window manager ended the composition (the focus moved): the input method drops it.
  virtual void CancelComposition() {}
  virtual void ClipboardChanged() {}
  // Whether another program took the desktop's clipboard since the program's last copy
  // reached it (asked at each look at the clipboard: no request to the display).
  virtual bool ClipboardTakenByDesktop() { return false; }
  // The text of another program that owns the desktop's clipboard, read now for a paste
  // as Format (CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, a NUL at its end) into a block of
  // global memory the clipboard then holds; null where it holds none the program can read,
  // TooLarge set where its text is past what the program takes.
  virtual HANDLE ReadDesktopClipboard(UINT /*Format*/, bool& /*TooLarge*/) { return nullptr; }
  virtual void Beep(UINT /*type*/) {}

  // The program is busy in one message, and the window manager has shown a frame of what
  // it changed meanwhile: the back end shows again what the desktop lost of our windows
  // since the message loop last ran (a window that covered one, a dialog closed) and hands
  // over what waits for its frame; what the user did waits for the message loop.
  virtual void BusyFrame() {}

  // Blocks until an event may have arrived or timeoutMs passed (INFINITE: no limit). The
  // back end delivers what the user did through the Inject functions of input.h.
  virtual void WaitForEvents(DWORD timeoutMs) = 0;
  // Without a wait: delivers what the desktop has sent already, as WaitForEvents does. The
  // window manager asks each time the queue is looked at (a loop that runs idle work
  // between messages never waits), so when nothing came it must cost no more than a look
  // at what was received: no request to the display, no round trip.
  virtual void PollEvents() {}
  // Any thread: a message was posted, so a wait should end.
  virtual void Wake() {}
};

// Null restores the built-in back end, which shows nothing and waits on the clock.
void SetDisplayBackend(TDisplayBackend* backend);
TDisplayBackend* GetDisplayBackend();
// The back end's start goes on on another thread: Finish, which completes it, runs on the
// calling thread before that thread next reads what the back end tells the window manager
// (the monitors, the clipboard), or when the back end itself asks for it (AwaitDisplayStart
// before it needs its start). Confirm returns once the start knows that a display answers;
// where none does, it ends the program.
void SetDisplayStartPending(std::function<void()> Finish, std::function<void()> Confirm);
// Runs the pending Finish now, on the thread that set it (elsewhere nothing happens).
void AwaitDisplayStart();
// Returns once a pending start knows that a display answers (a program that cannot go on
// without one ends here otherwise): a program calls it before it changes anything.
void ConfirmDisplayStart();

// The surface a top-level window is drawn into (null for child windows).
TSurface* GetWindowSurface(HWND topLevel);

// A cursor as a back end shows it: a standard shape (the IDC_ number), or an image.
struct TCursorShape {
  int standard = 0;  // 32512 (IDC_ARROW) ... or 0 for an image
  int width = 0, height = 0, xHotSpot = 0, yHotSpot = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, width * height; inverted pixels as black
};
bool GetCursorShape(HCURSOR cursor, TCursorShape& shape);

// The desktop clipboard changed: its text replaces ours (no ClipboardChanged back).
void HostClipboardChanged(const WideString& text);
// Another program owns the desktop's clipboard: the program's copy is dropped, and the
// text it may hold is read from the back end when a paste asks for it, for that paste
// alone (no ClipboardChanged back).
void HostClipboardTaken();
// Tells the user why a paste pasted nothing: the desktop's text is past what the program
// takes. Set by the program; runs once the paste's message has ended.
void SetClipboardTooLargeNotice(std::function<void()> Notice);

// Screens. The default is one 1920 x 1080 monitor with a 40-pixel task bar at the bottom.
struct TMonitorConfig {
  RECT rect;
  RECT work;
};
void SetScreenSize(int width, int height);
// Several monitors; the first is the primary one at (0, 0).
void SetMonitors(const std::vector<TMonitorConfig>& monitors);
