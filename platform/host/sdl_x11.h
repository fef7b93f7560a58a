// What the SDL back end asks of Xlib itself on an X server (kept apart: Xlib's names clash
// with the window manager's).
#pragma once

#include <SDL.h>

#include <string>

// A connection to the X server that DISPLAY names, or null when it does not answer. Kept
// until another connection is open: a server whose last client leaves may reset itself
// first, which the next connection then waits for.
void* OpenX11Display();
void CloseX11Display(void* Display);

// Shows a window that must not take the keyboard from the window the user is typing in.
// SDL hands the X input focus to every window it shows when no window manager runs; the
// focus goes back where it was. Elsewhere than on X the window is just shown.
void ShowWithoutFocus(SDL_Window* window);

// X errors are recorded (and written to stderr) and the program goes on; Xlib's own
// handler ends the program with status 1. Installed once SDL has its connections, as the
// default of the connections that name no handlers of their own (x11_errors.h). A
// connection lost (the X server gone, the session over) asks for the session's end; on
// the connection that KeepRunningWithoutX11 names the program then goes on to its close,
// where Xlib's own handler would have ended it inside the call that found the loss.
void InstallX11ErrorHandler();
void KeepRunningWithoutX11(void* Display);
// Runs Pump, a call into SDL that reads the desktop's events (SDL_PollEvent,
// SDL_PumpEvents, a clipboard read that waits for its answer) or waits for one (a window
// shown or hidden waits for the server to say so), and answers whether it ended by
// itself. Where the connection KeepRunningWithoutX11 names was lost before, Pump is not
// run; where it is lost inside, the call is left at once and false answered. SDL went on
// handling the events it had read with the empty replies of the lost server and crashed
// (its keyboard's modifier map read through a null), and its waits for an event of a lost
// server never ended. Pump must hold nothing that needs a destructor (it is left without
// unwinding).
bool RunSdlPump(void (*Pump)(void*), void* Arg);
template <class F>
bool RunSdlPump(F& Pump) {
  return RunSdlPump([](void* p) { (*static_cast<F*>(p))(); }, &Pump);
}
// Whether an X connection was lost: nothing more may be asked of the server.
bool X11DisplayGone();
// The X errors recorded since the start, and the last one in words.
int X11ErrorCount();
std::string LastX11Error();

// The X connection of a window (any of ours shares it): an opaque display and the file
// descriptor to wait on; null and -1 elsewhere than on X.
struct TX11Connection {
  void* Display = nullptr;
  int Fd = -1;
};
TX11Connection X11ConnectionOf(SDL_Window* window);
// Waits until the connection has events to read (or holds some read already), WakeFd or
// EndFd is readable, or TimeoutMs passed (negative: no limit). Pending requests go out
// first.
void WaitForX11(const TX11Connection& Connection, int WakeFd, int EndFd, int TimeoutMs);
// Whether the connection holds events not yet taken: read along with a reply, or waiting
// in the socket (read now, without a wait or a request). False before it is known.
bool X11EventsReceived(const TX11Connection& Connection);

// Without a window manager nobody moves the X input focus: the window takes it (once it
// is on the screen). False where a window manager runs or not on X.
bool FocusWithoutWindowManager(SDL_Window* window);
// Whether the desktop draws the frames of the windows it shows: a window manager runs on
// the window's X server. Elsewhere than on X, true.
bool DesktopDrawsFrames(SDL_Window* window);
// Whether the window manager shows the window maximised (_NET_WM_STATE).
bool DesktopMaximized(SDL_Window* window);
// Tells the window manager, before the window is first shown, that it is a dialog: one
// with neither a minimise nor a maximise button (where the manager offers a dialog
// minimise regardless, it is told of a kind of window it offers neither).
void MarkAsDialog(SDL_Window* window);

// A window's pixels in memory shared with a local X server (MIT-SHM): written in place
// and handed over without going through the socket. None (null) where the server lacks
// the extension, the connection is not local, the window's pixels are not 32-bit
// 0x00RRGGBB or the segment cannot be attached: the caller presents as before.
struct TX11SharedImage;
TX11SharedImage* CreateX11SharedImage(SDL_Window* window, int width, int height);
// Asks nothing of a server that was lost; frees what is the program's all the same.
void DestroyX11SharedImage(TX11SharedImage* image);
// The pixels as a surface of SDL_PIXELFORMAT_RGB888 (the image's own; not to be freed),
// once the server has taken what was handed over before: never written while it reads.
SDL_Surface* X11SharedPixels(TX11SharedImage* image);
// Hands the areas over and returns while the server copies them.
void PutX11SharedImage(TX11SharedImage* image, const SDL_Rect* rects, int count);
// A round trip: the server has taken everything handed over.
void SyncX11SharedImage(TX11SharedImage* image);
