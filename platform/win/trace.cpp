// The message trace's lines: the event, the message by name, the window by handle, class
// and text, the parameters.
#include "platform/win/trace.h"

#include "platform/win/internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace wm {

// BRISQUELL_TRACE=1 in the environment switches the message trace on from the start (any
// other value, or none, leaves it off).
bool g_trace = [] {
  const char* v = std::getenv("BRISQUELL_TRACE");
  return v && std::strcmp(v, "1") == 0;
}();

namespace {

// Messages posted from other threads are traced without reading the windows, which belong
// to the user-interface thread.
const std::thread::id g_uiThread = std::this_thread::get_id();
// g_uiThread is filled during static initialization, so the thread that loads the program counts
// as the user-interface thread. The functions below ask here before they read the window table or
// the shared state.
bool OnUiThread() { return std::this_thread::get_id() == g_uiThread; }

// The longest result, "0x" with 16 digits and the closing zero, takes 19 of the 24 bytes. 255
// gives "0xff".
std::string Hex(uintptr_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
  return b;
}

const char* KnownName(UINT m) {
// The macro makes the case label and the text from one word, so a name cannot drift from its
// value. Two names with the same value would be a duplicate case and fail to compile.
#define N(x) \
  case x: return #x
  // clang-format off
  switch (m) {
    N(WM_NULL); N(WM_CREATE); N(WM_DESTROY); N(WM_MOVE); N(WM_SIZE); N(WM_ACTIVATE); N(WM_SETFOCUS);
    N(WM_KILLFOCUS); N(WM_ENABLE); N(WM_SETREDRAW); N(WM_SETTEXT); N(WM_GETTEXT); N(WM_GETTEXTLENGTH);
    N(WM_PAINT); N(WM_CLOSE); N(WM_QUERYENDSESSION); N(WM_QUIT); N(WM_ERASEBKGND); N(WM_SYSCOLORCHANGE);
    N(WM_SHOWWINDOW); N(WM_SETTINGCHANGE); N(WM_ACTIVATEAPP); N(WM_FONTCHANGE); N(WM_TIMECHANGE);
    N(WM_CANCELMODE); N(WM_SETCURSOR); N(WM_MOUSEACTIVATE); N(WM_CHILDACTIVATE); N(WM_GETMINMAXINFO);
    N(WM_NEXTDLGCTL); N(WM_DRAWITEM); N(WM_MEASUREITEM); N(WM_DELETEITEM); N(WM_SETFONT); N(WM_GETFONT);
    N(WM_WINDOWPOSCHANGING); N(WM_WINDOWPOSCHANGED); N(WM_COPYDATA); N(WM_NOTIFY); N(WM_HELP);
    N(WM_CONTEXTMENU); N(WM_STYLECHANGING); N(WM_STYLECHANGED); N(WM_GETICON); N(WM_SETICON);
    N(WM_NCCREATE); N(WM_NCDESTROY); N(WM_NCCALCSIZE); N(WM_NCHITTEST); N(WM_NCPAINT); N(WM_NCACTIVATE);
    N(WM_GETDLGCODE); N(WM_SYNCPAINT); N(WM_NCMOUSEMOVE); N(WM_NCLBUTTONDOWN); N(WM_NCLBUTTONUP);
    N(WM_NCLBUTTONDBLCLK); N(WM_NCRBUTTONDOWN); N(WM_NCRBUTTONUP); N(WM_KEYDOWN); N(WM_KEYUP); N(WM_CHAR);
    N(WM_DEADCHAR); N(WM_SYSKEYDOWN); N(WM_SYSKEYUP); N(WM_SYSCHAR); N(WM_IME_STARTCOMPOSITION);
    N(WM_IME_ENDCOMPOSITION); N(WM_IME_COMPOSITION); N(WM_INITDIALOG); N(WM_COMMAND); N(WM_SYSCOMMAND);
    N(WM_TIMER); N(WM_HSCROLL); N(WM_VSCROLL); N(WM_INITMENU); N(WM_INITMENUPOPUP); N(WM_SYSTIMER);
    N(WM_MENUSELECT); N(WM_MENUCHAR); N(WM_ENTERIDLE); N(WM_UNINITMENUPOPUP); N(WM_CHANGEUISTATE);
    N(WM_UPDATEUISTATE); N(WM_QUERYUISTATE); N(WM_CTLCOLORMSGBOX); N(WM_CTLCOLOREDIT); N(WM_CTLCOLORLISTBOX);
    N(WM_CTLCOLORBTN); N(WM_CTLCOLORDLG); N(WM_CTLCOLORSCROLLBAR); N(WM_CTLCOLORSTATIC); N(WM_MOUSEMOVE);
    N(WM_LBUTTONDOWN); N(WM_LBUTTONUP); N(WM_LBUTTONDBLCLK); N(WM_RBUTTONDOWN); N(WM_RBUTTONUP);
    N(WM_RBUTTONDBLCLK); N(WM_MBUTTONDOWN); N(WM_MBUTTONUP); N(WM_MBUTTONDBLCLK); N(WM_MOUSEWHEEL);
    N(WM_MOUSEHWHEEL); N(WM_PARENTNOTIFY); N(WM_ENTERMENULOOP); N(WM_EXITMENULOOP); N(WM_SIZING);
    N(WM_CAPTURECHANGED); N(WM_MOVING); N(WM_ENTERSIZEMOVE); N(WM_EXITSIZEMOVE); N(WM_IME_SETCONTEXT);
    N(WM_IME_NOTIFY); N(WM_IME_CHAR); N(WM_MOUSEHOVER); N(WM_MOUSELEAVE); N(WM_CUT); N(WM_COPY); N(WM_PASTE);
    N(WM_CLEAR); N(WM_UNDO); N(WM_RENDERFORMAT); N(WM_RENDERALLFORMATS); N(WM_DESTROYCLIPBOARD);
    N(WM_PRINT); N(WM_PRINTCLIENT); N(WM_THEMECHANGED); N(WM_CLIPBOARDUPDATE);
  }
  // clang-format on
#undef N
  // Null sends MessageName on to the number ranges.
  return nullptr;
}

// Tries the fixed names first, then the ranges from low to high: 0x405 becomes "WM_USER+0x5" and
// 0x8002 "WM_APP+0x2". A number that fits nowhere is printed in hex.
std::string MessageName(UINT m) {
  if (const char* n = KnownName(m)) return n;
  if (m >= WM_USER && m < WM_APP) return "WM_USER+" + Hex(m - WM_USER);
  if (m >= WM_APP && m < 0xC000) return "WM_APP+" + Hex(m - WM_APP);
  const auto& registered = S().registeredMessages;
  // Registered messages count up from 0xC000, so 0xC002 is entry 2 of the table. The thread test
  // must stay ahead of size(): another thread then never looks into a table that may be growing,
  // and prints the number instead.
  if (m >= 0xC000 && OnUiThread() && m - 0xC000 < registered.size()) return "\"" + registered[m - 0xC000] + "\"";
  return Hex(m);
}

std::string HookName(int id) {
  switch (id) {
    case WH_MSGFILTER: return "WH_MSGFILTER";
    case WH_KEYBOARD: return "WH_KEYBOARD";
    case WH_GETMESSAGE: return "WH_GETMESSAGE";
    case WH_CALLWNDPROC: return "WH_CALLWNDPROC";
    case WH_CBT: return "WH_CBT";
    case WH_MOUSE: return "WH_MOUSE";
    case WH_CALLWNDPROCRET: return "WH_CALLWNDPROCRET";
  }
  return "hook " + std::to_string(id);
}

// A window by its handle, class and the start of its text; read from the window's record,
// so that tracing sends no message of its own.
std::string WindowName(HWND h) {
  if (!h) return "0";
  std::string s = Hex(reinterpret_cast<uintptr_t>(h));
  // The handle is just a number and can be printed on any thread; the lookup and the record below
  // may be read only on the user-interface thread.
  if (!OnUiThread()) return s;
  TWnd* w = AnyWnd(h);
  // A line may name a window that has already been destroyed, so a failed lookup is a normal
  // outcome here.
  if (!w) return s + " (gone)";
  if (w->cls) s += " " + w->cls->name;
  if (!w->text.empty()) s += " \"" + w->text.substr(0, 32) + "\"";
  return s;
}

// One line, indented by how many window procedures and hooks run below it; written whole.
void Line(const std::string& s) {
  // Other threads get no indent, since the depth describes the user-interface thread's calls. The
  // floor of 0 matters because a negative depth cast to size_t would ask for an enormous string.
  // Depth 3 indents by 6 spaces.
  const int depth = OnUiThread() ? std::max(0, S().depth) : 0;
  const std::string line = "trace: " + std::string(2 * static_cast<size_t>(depth), ' ') + s + "\n";
  // A single fwrite holds the stream's lock for the whole line, so lines from several threads do
  // not mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void TraceMessage(const char* what, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The cast to unsigned prints a negative lParam as its bit pattern, so -1 shows as a row of f
  // digits.
  Line(std::string(what) + " " + MessageName(msg) + " to " + WindowName(hwnd) + " w=" + Hex(wParam) +
       " l=" + Hex(static_cast<uintptr_t>(lParam)));
}

void TraceHook(int id, int code, WPARAM wParam, LPARAM lParam) {
  // A negative code tells a hook to pass the call on without processing it. The branches that read
  // a structure through lParam therefore require code >= 0 and a non-null pointer; otherwise the
  // raw parameters are printed, except for WH_MOUSE.
  std::string s = "hook " + HookName(id) + " code=" + std::to_string(code);
  // The message the hook is told of, where the hook's arguments carry one.
  if (code >= 0 && lParam && id == WH_CALLWNDPROC) {
    const auto* c = reinterpret_cast<const CWPSTRUCT*>(lParam);
    s += " " + MessageName(c->message) + " to " + WindowName(c->hwnd);
  } else if (code >= 0 && lParam && id == WH_CALLWNDPROCRET) {
    // This hook runs after the window procedure, so its structure also carries the procedure's
    // result.
    const auto* c = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    s += " " + MessageName(c->message) + " to " + WindowName(c->hwnd) +
         " result=" + Hex(static_cast<uintptr_t>(c->lResult));
  } else if (code >= 0 && lParam && (id == WH_GETMESSAGE || id == WH_MSGFILTER)) {
    const auto* m = reinterpret_cast<const MSG*>(lParam);
    s += " " + MessageName(m->message) + " to " + WindowName(m->hwnd);
  } else if (id == WH_MOUSE) {
    // A mouse hook gets the message number in wParam itself, so nothing is read through lParam.
    s += " " + MessageName(static_cast<UINT>(wParam));
  } else {
    s += " w=" + Hex(wParam) + " l=" + Hex(static_cast<uintptr_t>(lParam));
  }
  Line(s);
}

void TraceHookChange(const char* what, int id, uintptr_t handle) {
  Line(std::string("hook ") + what + " " + HookName(id) + " " + Hex(handle));
}

void TraceChange(const char* what, HWND from, HWND to) {
  // A null handle on either side prints as 0, which is how gaining from nobody or losing to nobody
  // appears.
  Line(std::string(what) + " " + WindowName(from) + " -> " + WindowName(to));
}

}  // namespace wm

void SetMessageTrace(bool On) { wm::g_trace = On; }
bool MessageTraceOn() { return wm::g_trace; }
