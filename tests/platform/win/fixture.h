// Windows whose procedures log the messages a test watches, on the headless back end and
// the manual clock.
#pragma once

#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/win/imm.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/pixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wintest {

// A handler returns true when it answered the message (with result).
using THandler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;

// State shared by the window procedure and the tests. LogProc is a plain function with no pointer
// to the fixture, so what it consults and records lives here, and SetUp and TearDown replace it
// whole.
struct TWorld {
  // Entries in the order the procedure receives the messages. Watch does not clear it, so a test
  // calls Log().clear() to drop its preparations.
  std::vector<std::string> log;
  // An entry stays after its window is destroyed, so messages sent during destruction still print
  // a name.
  std::map<HWND, std::string> names;
  // Limits the log alone: an unwatched message still reaches the handler and the default
  // procedure.
  std::set<UINT> watch;
  std::map<HWND, THandler> handlers;
};

// A static inside an inline function is one object for every source file that includes this
// header, built on first use.
inline TWorld& World() {
  static TWorld w;
  return w;
}

// Null prints "0", as in "W2 WM_CAPTURECHANGED 0", and a window without an entry prints "?". The
// lookup uses find because operator[] would add empty names.
inline std::string NameOf(HWND h) {
  if (!h) return "0";
  auto it = World().names.find(h);
  return it == World().names.end() ? "?" : it->second;
}

// A message outside the table prints as its decimal number, which is how WM_DESTROYCLIPBOARD shows
// up in the clipboard test.
inline std::string MsgName(UINT m) {
  static const std::map<UINT, const char*> names = {{WM_CREATE, "WM_CREATE"},
                                                    {WM_DESTROY, "WM_DESTROY"},
                                                    {WM_MOVE, "WM_MOVE"},
                                                    {WM_SIZE, "WM_SIZE"},
                                                    {WM_ACTIVATE, "WM_ACTIVATE"},
                                                    {WM_SETFOCUS, "WM_SETFOCUS"},
                                                    {WM_KILLFOCUS, "WM_KILLFOCUS"},
                                                    {WM_ENABLE, "WM_ENABLE"},
                                                    {WM_PAINT, "WM_PAINT"},
                                                    {WM_ERASEBKGND, "WM_ERASEBKGND"},
                                                    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
                                                    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
                                                    {WM_CANCELMODE, "WM_CANCELMODE"},
                                                    {WM_SETCURSOR, "WM_SETCURSOR"},
                                                    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
                                                    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
                                                    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
                                                    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
                                                    {WM_NCCREATE, "WM_NCCREATE"},
                                                    {WM_NCDESTROY, "WM_NCDESTROY"},
                                                    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
                                                    {WM_NCHITTEST, "WM_NCHITTEST"},
                                                    {WM_NCPAINT, "WM_NCPAINT"},
                                                    {WM_NCACTIVATE, "WM_NCACTIVATE"},
                                                    {WM_KEYDOWN, "WM_KEYDOWN"},
                                                    {WM_KEYUP, "WM_KEYUP"},
                                                    {WM_CHAR, "WM_CHAR"},
                                                    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
                                                    {WM_SYSKEYUP, "WM_SYSKEYUP"},
                                                    {WM_SYSCHAR, "WM_SYSCHAR"},
                                                    {WM_TIMER, "WM_TIMER"},
                                                    {WM_HSCROLL, "WM_HSCROLL"},
                                                    {WM_VSCROLL, "WM_VSCROLL"},
                                                    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
                                                    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
                                                    {WM_LBUTTONUP, "WM_LBUTTONUP"},
                                                    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
                                                    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
                                                    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
                                                    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
                                                    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
                                                    {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
                                                    {WM_STYLECHANGING, "WM_STYLECHANGING"},
                                                    {WM_STYLECHANGED, "WM_STYLECHANGED"},
                                                    {WM_IME_STARTCOMPOSITION, "WM_IME_STARTCOMPOSITION"},
                                                    {WM_IME_COMPOSITION, "WM_IME_COMPOSITION"},
                                                    {WM_IME_ENDCOMPOSITION, "WM_IME_ENDCOMPOSITION"}};
  auto it = names.find(m);
  return it == names.end() ? std::to_string(m) : it->second;
}

// Builds "window message" and appends the parameters for the cases below; other messages keep the
// bare form. Tests compare these strings exactly, so a change of format changes their
// expectations.
inline std::string Describe(HWND h, UINT m, WPARAM w, LPARAM l) {
  std::string s = NameOf(h) + " " + MsgName(m);
  switch (m) {
    case WM_SETFOCUS:
    // wParam is the other window of the exchange: the one gaining the focus for a kill, the one
    // losing it for a set.
    case WM_KILLFOCUS: return s + " " + NameOf(reinterpret_cast<HWND>(w));
    case WM_ACTIVATE: {
      const char* st[] = {"WA_INACTIVE", "WA_ACTIVE", "WA_CLICKACTIVE"};
      // The state is in the low word because the high word carries the minimized flag. The
      // remainder keeps the index inside the array.
      return s + " " + st[LOWORD(w) % 3] + " " + NameOf(reinterpret_cast<HWND>(l));
    }
    case WM_NCACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_SHOWWINDOW:
    case WM_ENABLE: return s + " " + std::to_string(w);
    case WM_CAPTURECHANGED: return s + " " + NameOf(reinterpret_cast<HWND>(l));
    case WM_HSCROLL:
    case WM_VSCROLL: {
      static const char* codes[] = {"SB_LINEUP",     "SB_LINEDOWN", "SB_PAGEUP", "SB_PAGEDOWN", "SB_THUMBPOSITION",
                                    "SB_THUMBTRACK", "SB_TOP",      "SB_BOTTOM", "SB_ENDSCROLL"};
      // The table follows the numeric order of the SB_ codes, 0 to 8, so the low word indexes it
      // directly; the remainder bounds it.
      std::string r = s + " " + codes[LOWORD(w) % 9];
      // The high word holds a position for the two thumb codes alone.
      if (LOWORD(w) == SB_THUMBTRACK || LOWORD(w) == SB_THUMBPOSITION) r += " " + std::to_string(HIWORD(w));
      // lParam is the scroll bar control, and is zero when the bar belongs to the window itself.
      if (l) r += " " + NameOf(reinterpret_cast<HWND>(l));
      return r;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER: return s + " " + std::to_string(w);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    // The macros read signed 16-bit halves, so a point left of a capturing window prints as
    // "-250,60".
    case WM_MOUSEMOVE: return s + " " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l));
    case WM_IME_COMPOSITION: {
      // the text being composed as the window reads it, and the cursor in it
      HIMC imc = ImmGetContext(h);
      char text[64] = {};
      // The call does not terminate the text, so one byte of the zeroed buffer is kept back: at
      // most 63 bytes are written.
      ImmGetCompositionStringA(imc, GCS_COMPSTR, text, sizeof text - 1);
      // The cursor position comes back as the return value, so no buffer is passed.
      LONG cursor = ImmGetCompositionStringA(imc, GCS_CURSORPOS, nullptr, 0);
      ImmReleaseContext(h, imc);
      return s + " " + text + " " + std::to_string(cursor);
    }
  }
  return s;
}

using testsupport::WindowPixel;

// Names the window, logs the message, offers it to the handler, then falls back to the default
// procedure. Logging comes first so that messages sent while this one is handled appear after it.
inline LRESULT LogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  TWorld& world = World();
  // WM_NCCREATE arrives before CreateWindowExA returns, too early for Top or Child to have stored
  // the name, so it is taken from the title to label the creation messages.
  if (m == WM_NCCREATE && !world.names.count(h)) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(l);
    if (cs->lpszName && *cs->lpszName) world.names[h] = cs->lpszName;
  }
  if (world.watch.count(m)) world.log.push_back(Describe(h, m, w, l));
  auto it = world.handlers.find(h);
  if (it != world.handlers.end()) {
    // Works on a copy, because a handler may call On for its own window and so replace the stored
    // function while it is running.
    THandler handler = it->second;
    LRESULT r = 0;
    if (handler(h, m, w, l, r)) return r;
  }
  return DefWindowProcA(h, m, w, l);
}

// Steps run one per idle turn of a message loop, as a user would act while a modal loop
// (a scroll bar's, a move loop's) waits.
class TScript {
 public:
  explicit TScript(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    SetIdleHandler([this] {
      if (next_ >= steps_.size()) return false;
      // The index advances before the step runs, so a step that enters a message loop of its own
      // lets the next step run there instead of starting itself again.
      steps_[next_++]();
      return true;
    });
  }
  // The idle handler captured this object's address and must be gone before the object is.
  ~TScript() { SetIdleHandler(nullptr); }
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;
  // True once the last step has started, which can be before it returns.
  bool Done() const { return next_ == steps_.size(); }

 private:
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

constexpr const char* kClass = "WinTest";
// Differs from kClass by CS_DBLCLKS, without which a window gets no double-click messages.
constexpr const char* kDblClass = "WinTestDbl";

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDisplayBackend("headless");
    UseManualClock(true);
    ResetWindowManager();
    // Replaced after the window manager's reset, so anything logged during the reset is dropped
    // too.
    World() = TWorld();
    WNDCLASSA wc{};
    wc.lpfnWndProc = LogProc;
    // A class background may be a system colour index plus one; the added one keeps index 0 apart
    // from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kDblClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    ResetWindowManager();
    World() = TWorld();
  }

  // Turns the rectangle's edges into the position and size that CreateWindowExA takes. With the
  // default style the window is shown during creation, so activation messages can be logged before
  // this returns.
  HWND Top(const std::string& name, RECT r, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, DWORD ex = 0,
           HWND owner = nullptr, const char* cls = kClass) {
    HWND h = CreateWindowExA(ex, cls, name.c_str(), style, r.Left, r.Top, r.Width(), r.Height(), owner, nullptr,
                             nullptr, nullptr);
    World().names[h] = name;
    return h;
  }
  // For a child window the menu parameter carries the control's id, hence the cast of id.
  HWND Child(const std::string& name, HWND parent, RECT r, DWORD style = WS_CHILD | WS_VISIBLE, DWORD ex = 0,
             const char* cls = kClass, int id = 0) {
    HWND h = CreateWindowExA(ex, cls, name.c_str(), style, r.Left, r.Top, r.Width(), r.Height(), parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    World().names[h] = name;
    return h;
  }
  // Adds to the set; messages watched earlier stay watched.
  void Watch(std::initializer_list<UINT> msgs) { World().watch.insert(msgs); }
  void On(HWND h, THandler handler) { World().handlers[h] = std::move(handler); }
  std::vector<std::string>& Log() { return World().log; }
  void Pump() { ProcessPendingMessages(); }
  // Moves first so that the press lands at this point. The tests call Pump afterwards to have the
  // input handled.
  void Click(int x, int y, int button = VK_LBUTTON) {
    InjectMouseMove(x, y);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
  }
  void Key(int vk) {
    InjectKey(vk, true);
    InjectKey(vk, false);
  }
};

}  // namespace wintest
