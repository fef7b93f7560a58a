#include "platform/host/sdl_x11.h"

#include "platform/core/pages.h"
#include "platform/host/x11_errors.h"
#include "platform/win/sessionend.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <setjmp.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

std::mutex g_errorLock;
int g_errors = 0;
std::string g_lastError;

bool RecordError(void* d, const TX11Error& e) {
  char what[256] = "";
  XGetErrorText(static_cast<Display*>(d), e.Code, what, sizeof what);
  char line[512];
  std::snprintf(line, sizeof line, "X error: %s (request %d.%d, resource 0x%lx)", what, e.Request, e.Minor, e.Resource);
  {
    std::lock_guard<std::mutex> lock(g_errorLock);
    ++g_errors;
    g_lastError = line;
  }
  std::fprintf(stderr, "%s\n", line);
  return true;
}

bool IgnoreError(void*, const TX11Error&) { return true; }

std::atomic<bool> g_displayGone{false};

void NoteDisplayGone(void*) {
  if (!g_displayGone.exchange(true))
    std::fprintf(stderr, "The connection to the X server was lost: the program ends as at the end of its session.\n");
  RequestSessionEnd();
}

// Where RunSdlPump runs a pump on this thread, the place it leaves it for; the connection
// lost there.
thread_local sigjmp_buf* t_pumpExit = nullptr;
thread_local Display* t_lostInPump = nullptr;

// Xlib calls it once the handler above returned; where it returns, the connection's
// calls fail from then on rather than end the program. Inside SDL's pump it does not
// return (RunSdlPump). No C++ frame lies between: Xlib's and SDL's own are C.
void GoOnWithoutDisplay(Display* d, void*) {
  if (sigjmp_buf* exit = t_pumpExit) {
    t_pumpExit = nullptr;
    t_lostInPump = d;
    siglongjmp(*exit, 1);
  }
}

// A property of 32-bit items (atoms or windows); empty when absent.
std::vector<unsigned long> Property32(Display* d, Window w, const char* name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data && format == 32)
    items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) XFree(data);
  return items;
}

// A window manager announces itself on the root window with a window of its own that
// names itself the same way; one that ended may have left the root's property behind.
// That window (0: no window manager runs), and the name the manager gives on it.
Window WindowManagerWindow(Display* d, std::string* Name = nullptr) {
  const std::vector<unsigned long> check = Property32(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty()) return 0;
  XSync(d, False);
  TX11ErrorRoute ignored(d, IgnoreError);
  const std::vector<unsigned long> self = Property32(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (Name && !self.empty() && self[0] == check[0]) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, check[0], XInternAtom(d, "_NET_WM_NAME", False), 0, 64, False,
                           XInternAtom(d, "UTF8_STRING", False), &actual, &format, &count, &after, &data) == Success &&
        data && format == 8)
      Name->assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
  }
  XSync(d, False);
  return !self.empty() && self[0] == check[0] ? check[0] : 0;
}

bool WindowManagerRuns(Display* d) { return WindowManagerWindow(d) != 0; }

}  // namespace

void ShowWithoutFocus(SDL_Window* window) {
  Display* d = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, d, xwindow)) {
    SDL_ShowWindow(window);
    return;
  }
  Window before = 0;
  int revert = RevertToParent;
  XGetInputFocus(d, &before, &revert);
  SDL_ShowWindow(window);
  Window now = 0;
  int nowRevert = 0;
  XGetInputFocus(d, &now, &nowRevert);
  if (now == xwindow && before != now) {
    XSetInputFocus(d, before, revert, CurrentTime);
    XFlush(d);
  }
}

void* OpenX11Display() {
  // As SDL's start does, and before any other call of Xlib, as Xlib asks.
  XInitThreads();
  return XOpenDisplay(nullptr);
}

void CloseX11Display(void* Display) {
  if (Display) XCloseDisplay(static_cast<::Display*>(Display));
}

void InstallX11ErrorHandler() {
  SetDefaultX11Handlers(RecordError, NoteDisplayGone);
  // A write to a display that is gone must reach NoteDisplayGone, not end the program.
  IgnoreBrokenPipes();
}

void KeepRunningWithoutX11(void* Display) {
  if (Display) XSetIOErrorExitHandler(static_cast<::Display*>(Display), GoOnWithoutDisplay, nullptr);
}

bool RunSdlPump(void (*Pump)(void*), void* Arg) {
  if (g_displayGone) return false;
  sigjmp_buf exit;
  if (sigsetjmp(exit, 0) != 0) {
    // Xlib holds the connection's lock of the caller's (XLockDisplay) for its error
    // handlers and gives it back only where they return: given back here, a later call on
    // the connection from another thread does not wait for it for ever.
    XUnlockDisplay(t_lostInPump);
    t_lostInPump = nullptr;
    return false;
  }
  t_pumpExit = &exit;
  Pump(Arg);
  t_pumpExit = nullptr;
  return true;
}

bool X11DisplayGone() { return g_displayGone; }

int X11ErrorCount() {
  std::lock_guard<std::mutex> lock(g_errorLock);
  return g_errors;
}

std::string LastX11Error() {
  std::lock_guard<std::mutex> lock(g_errorLock);
  return g_lastError;
}

TX11Connection X11ConnectionOf(SDL_Window* window) {
  Display* d = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, d, xwindow)) return {};
  return TX11Connection{d, ConnectionNumber(d)};
}

void WaitForX11(const TX11Connection& Connection, int WakeFd, int EndFd, int TimeoutMs) {
  if (auto* d = static_cast<Display*>(Connection.Display)) {
    XFlush(d);
    // Events another call read along with its reply wait in the queue, not the socket.
    if (XEventsQueued(d, QueuedAlready) > 0) return;
  }
  pollfd fds[3];
  nfds_t n = 0;
  if (Connection.Fd >= 0) fds[n++] = pollfd{Connection.Fd, POLLIN, 0};
  if (WakeFd >= 0) fds[n++] = pollfd{WakeFd, POLLIN, 0};
  if (EndFd >= 0) fds[n++] = pollfd{EndFd, POLLIN, 0};
  poll(fds, n, TimeoutMs);
}

bool X11EventsReceived(const TX11Connection& Connection) {
  auto* d = static_cast<Display*>(Connection.Display);
  return d && XEventsQueued(d, QueuedAfterReading) > 0;
}

bool FocusWithoutWindowManager(SDL_Window* window) {
  Display* d = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, d, xwindow) || WindowManagerRuns(d)) return false;
  XWindowAttributes a;
  // A window not yet on the screen takes the focus as SDL shows it.
  if (!XGetWindowAttributes(d, xwindow, &a) || a.map_state != IsViewable) return true;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus != xwindow) {
    XSetInputFocus(d, xwindow, RevertToParent, CurrentTime);
    XFlush(d);
  }
  return true;
}

bool DesktopDrawsFrames(SDL_Window* window) {
  Display* d = nullptr;
  Window xwindow = 0;
  return !X11Of(window, d, xwindow) || WindowManagerRuns(d);
}

bool DesktopMaximized(SDL_Window* window) {
  Display* d = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, d, xwindow)) return false;
  const Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  bool v = false, h = false;
  for (unsigned long a : Property32(d, xwindow, "_NET_WM_STATE", XA_ATOM)) {
    v = v || a == vert;
    h = h || a == horz;
  }
  return v && h;
}

void MarkAsDialog(SDL_Window* window) {
  Display* d = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, d, xwindow)) return;
  // Openbox offers every dialog minimise, whatever the Motif hints below say, and a dialog
  // minimised takes its owners along: a screen without a task bar is left empty. To a
  // toolbar it offers neither minimise nor maximise, and frames it with its title and
  // gives it the keyboard all the same. It takes the first type of the list it knows;
  // others see the dialog.
  std::string manager;
  std::vector<Atom> types;
  if (WindowManagerWindow(d, &manager) && manager == "Openbox")
    types.push_back(XInternAtom(d, "_NET_WM_WINDOW_TYPE_TOOLBAR", False));
  types.push_back(XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False));
  XChangeProperty(d, xwindow, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(types.data()), static_cast<int>(types.size()));
  // The Motif hints: what the frame offers (flags functions | decorations). Move, close
  // and a sizing border where the window sizes; never minimise or maximise.
  const bool sizes = (SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) != 0;
  unsigned long hints[5] = {1 | 2, 4 | 32 | (sizes ? 2u : 0u), 2 | 8 | 16 | (sizes ? 4u : 0u), 0, 0};
  const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  XChangeProperty(d, xwindow, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(d);
}

struct TX11SharedImage {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  SDL_Surface* surface = nullptr;
  bool attached = false;
  bool pending = false;       // handed over; the server may still be reading
  unsigned long lastPut = 0;  // the request that handed over last
};

namespace {

// Memory is shared only over a local socket; a remote server would read another machine's.
bool LocalX11Connection(Display* d) {
  const char* name = DisplayString(d);
  return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

void DestroyX11SharedImage(TX11SharedImage* s) {
  if (!s) return;
  if (s->surface) SDL_FreeSurface(s->surface);
  // A lost server keeps nothing of ours to let go of.
  if (s->attached && !g_displayGone) {
    XShmDetach(s->display, &s->segment);
    XSync(s->display, False);
  }
  if (s->gc) XFreeGC(s->display, s->gc);
  if (s->image) {
    s->image->data = nullptr;  // the segment is not Xlib's to free
    XDestroyImage(s->image);
  }
  if (s->segment.shmaddr && s->segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(s->segment.shmaddr);
  if (s->segment.shmid >= 0 && !s->attached) shmctl(s->segment.shmid, IPC_RMID, nullptr);
  delete s;
}

TX11SharedImage* CreateX11SharedImage(SDL_Window* window, int width, int height) {
  Display* d = nullptr;
  Window xwindow = 0;
  if (width <= 0 || height <= 0 || !X11Of(window, d, xwindow) || !LocalX11Connection(d) || !XShmQueryExtension(d))
    return nullptr;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, xwindow, &a) || (a.depth != 24 && a.depth != 32) || a.visual->red_mask != 0xFF0000 ||
      a.visual->green_mask != 0xFF00 || a.visual->blue_mask != 0xFF)
    return nullptr;
  auto* s = new TX11SharedImage;
  s->display = d;
  s->window = xwindow;
  s->segment.shmid = -1;
  s->image = XShmCreateImage(d, a.visual, a.depth, ZPixmap, nullptr, &s->segment, width, height);
  if (!s->image || s->image->bits_per_pixel != 32 || s->image->byte_order != LSBFirst) {
    DestroyX11SharedImage(s);
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(s->image->bytes_per_line) * static_cast<size_t>(height);
  s->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s->segment.shmid < 0) {
    DestroyX11SharedImage(s);
    return nullptr;
  }
  s->segment.shmaddr = static_cast<char*>(shmat(s->segment.shmid, nullptr, 0));
  if (s->segment.shmaddr == reinterpret_cast<char*>(-1)) {
    DestroyX11SharedImage(s);
    return nullptr;
  }
  // The first present writes every pixel of a new image.
  FaultInForWriting(s->segment.shmaddr, bytes);
  s->image->data = s->segment.shmaddr;
  s->segment.readOnly = False;
  // A server that cannot reach the segment answers the attach with an error.
  XSync(d, False);
  bool refused = false;
  Status ok = 0;
  {
    TX11ErrorRoute noted(d, [&refused](void*, const TX11Error&) { return refused = true; });
    ok = XShmAttach(d, &s->segment);
    XSync(d, False);
  }
  s->attached = ok && !refused;
  // Marked for removal now: the segment goes when both sides let it go, even after a crash.
  shmctl(s->segment.shmid, IPC_RMID, nullptr);
  s->segment.shmid = -1;
  if (!s->attached) {
    DestroyX11SharedImage(s);
    return nullptr;
  }
  s->gc = XCreateGC(d, xwindow, 0, nullptr);
  s->surface = SDL_CreateRGBSurfaceWithFormatFrom(s->segment.shmaddr, width, height, 32, s->image->bytes_per_line,
                                                  SDL_PIXELFORMAT_RGB888);
  if (!s->gc || !s->surface) {
    DestroyX11SharedImage(s);
    return nullptr;
  }
  return s;
}

SDL_Surface* X11SharedPixels(TX11SharedImage* s) {
  if (s->pending) {
    // The server has read the image once it has answered a later request on this
    // connection (another window's round trip, an event): no round trip of our own then.
    if (static_cast<long>(LastKnownRequestProcessed(s->display) - s->lastPut) < 0) XSync(s->display, False);
    s->pending = false;
  }
  return s->surface;
}

void PutX11SharedImage(TX11SharedImage* s, const SDL_Rect* rects, int count) {
  for (int i = 0; i < count; ++i)
    XShmPutImage(s->display, s->window, s->gc, s->image, rects[i].x, rects[i].y, rects[i].x, rects[i].y,
                 static_cast<unsigned>(rects[i].w), static_cast<unsigned>(rects[i].h), False);
  if (count > 0) s->lastPut = NextRequest(s->display) - 1;
  s->pending = s->pending || count > 0;
  XFlush(s->display);
}

void SyncX11SharedImage(TX11SharedImage* s) {
  XSync(s->display, False);
  s->pending = false;
}
