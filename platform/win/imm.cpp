// The input method's side of the window manager: the composition of the desktop's input
// method delivered to the focus window, ended when the focus moves, shown in a window of
// its own for windows that do not draw it, and the place where the input method shows its
// candidates (the back end hears of it whenever it changes).
#include "platform/win/imm.h"

#include "platform/core/encoding.h"
#include "platform/win/internal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace wm {

namespace {

// Pixels between the composition window's client edge and its text. Painting and sizing both use
// it and must agree.
constexpr int kMargin = 2;

// What one window asked for. An entry comes into being when the window first sets or reads a form
// or has its context associated, so a window without an entry simply has the defaults.
struct TContext {
  COMPOSITIONFORM comp;
  CANDIDATEFORM cand;
  bool taken = false;
};

// State of the one composition that can be open at a time; it is open exactly while owner is not
// null.
struct TIme {
  std::unordered_map<HWND, TContext> contexts;
  HWND owner = nullptr;  // the window the composition goes to
  // True while the first WM_IME_STARTCOMPOSITION is being handled, so that a focus move made by
  // that handler does not end the composition.
  bool starting = false;
  WideString text;
  // Counted in UTF-16 units of text and kept within 0 and its length.
  int cursor = 0;
  HWND window = nullptr;  // shows the composition for an owner that does not
  // The window and rectangle last reported to the back end, kept so that an unchanged place is not
  // reported again.
  HWND placeFor = nullptr;
  RECT place;
};

TIme& I() {
  static TIme ime;
  return ime;
}

// A context handle is the window handle under another type, so there is nothing to allocate or
// free.
HWND FromContext(HIMC himc) { return reinterpret_cast<HWND>(himc); }

// Gives the entry for changing, creating it on first use; null for a dead window or one whose
// context was taken away. FindContext below creates nothing and also returns entries that are
// taken.
TContext* ContextOf(HIMC himc) {
  HWND h = FromContext(himc);
  if (!himc || !Wnd(h)) return nullptr;
  TContext& c = I().contexts[h];
  return c.taken ? nullptr : &c;
}

const TContext* FindContext(HWND h) {
  auto it = I().contexts.find(h);
  return it == I().contexts.end() ? nullptr : &it->second;
}

// Asks the window for its font with WM_GETFONT, which runs its window procedure, and falls back to
// the default GUI font. At least 1, so rectangles built from it are not empty.
int FontHeight(HWND h) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return std::max<int>(1, tm.tmHeight);
}

RECT Screen(TWnd* w, const RECT& client) {
  POINT o = ClientOrigin(w);
  return Bounds(o.X + client.Left, o.Y + client.Top, client.Width(), client.Height());
}

// Where the composition of a window starts (screen): the point it asked for, its caret,
// or its client area's corner.
RECT CompositionPoint(TWnd* w) {
  const TContext* c = FindContext(w->hwnd);
  POINT o = ClientOrigin(w);
  // A requested point wins over a requested area, and both over the caret. With the client origin
  // at (100,50), a point of (10,20) and a font 16 high, the result starts at (110,70) and is 1
  // wide and 16 high.
  if (c && (c->comp.dwStyle & (CFS_POINT | CFS_FORCE_POSITION)))
    return Bounds(o.X + c->comp.ptCurrentPos.X, o.Y + c->comp.ptCurrentPos.Y, 1, FontHeight(w->hwnd));
  if (c && (c->comp.dwStyle & CFS_RECT)) return Screen(w, c->comp.rcArea);
  const TCaret& caret = S().caret;
  if (caret.hwnd == w->hwnd) return Bounds(o.X + caret.pos.X, o.Y + caret.pos.Y, caret.width, caret.height);
  return Bounds(o.X, o.Y, 1, FontHeight(w->hwnd));
}

// Where the input method shows its candidates for the focus window.
RECT PlaceOf(TWnd* w) {
  TIme& m = I();
  const TContext* c = FindContext(w->hwnd);
  // The candidate form is the most specific wish and comes first; then the visible composition
  // window, the caret, the composition form, and last the whole client area.
  if (c && c->cand.dwStyle == CFS_EXCLUDE) return Screen(w, c->cand.rcArea);
  if (c && c->cand.dwStyle == CFS_CANDIDATEPOS) {
    POINT o = ClientOrigin(w);
    return Bounds(o.X + c->cand.ptCurrentPos.X, o.Y + c->cand.ptCurrentPos.Y, 1, 1);
  }
  if (m.owner == w->hwnd && IsWindowVisible(m.window)) return WindowRectScreen(Wnd(m.window));
  // a window that draws the composition itself keeps it at its caret
  const TCaret& caret = S().caret;
  if (caret.hwnd == w->hwnd) {
    POINT o = ClientOrigin(w);
    return Bounds(o.X + caret.pos.X, o.Y + caret.pos.Y, caret.width, caret.height);
  }
  if (c && c->comp.dwStyle != CFS_DEFAULT) return CompositionPoint(w);
  RECT rc = w->client;
  // Moved to start at 0,0 because Screen adds the client origin itself.
  OffsetRect(rc, -rc.Left, -rc.Top);
  return Screen(w, rc);
}

void UpdatePlace() {
  TIme& m = I();
  TWnd* f = Wnd(S().focus);
  // Forgetting the window makes the next focus report its place even if the rectangle is the same
  // as before.
  if (!f) {
    m.placeFor = nullptr;
    return;
  }
  RECT r = PlaceOf(f);
  if (m.placeFor == f->hwnd && m.place == r) return;
  m.placeFor = f->hwnd;
  m.place = r;
  Backend().CompositionPlaceChanged(f->hwnd, r);
}

// ---------------------------------------------------------------------------------
// The composition window

LRESULT CALLBACK_ImeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TIme& m = I();
  switch (msg) {
    // Lets the mouse through to the windows underneath, so the composition window does not get in
    // the way of clicks.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Claims the erase as done, since WM_PAINT fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
      HFONT font = m.owner ? reinterpret_cast<HFONT>(SendMessageA(m.owner, WM_GETFONT, 0, 0)) : nullptr;
      SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      AnsiString text = WideToAnsi(m.text);
      // The cursor is placed by measuring the text in front of it, converted the same way as the
      // text drawn.
      AnsiString before = WideToAnsi(m.text.substr(0, static_cast<size_t>(m.cursor)));
      TextOutA(dc, kMargin, kMargin, text.data(), static_cast<int>(text.size()));
      SIZE all{}, head{};
      GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &all);
      GetTextExtentPoint32A(dc, before.data(), static_cast<int>(before.size()), &head);
      HBRUSH ink = GetSysColorBrush(COLOR_WINDOWTEXT);
      // The underline takes the row just below the text: with text 16 high it lies at y = 2 + 16 =
      // 18.
      RECT line = Bounds(kMargin, kMargin + all.cy, all.cx, 1);
      FillRect(dc, &line, ink);
      RECT cursor = Bounds(kMargin + head.cx, kMargin, 1, all.cy);
      FillRect(dc, &cursor, ink);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterImeClass() {
  if (FindClass("IME")) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CALLBACK_ImeWndProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "IME";
  if (RegisterClassExA(&wc))
    if (TWndClass* c = FindClass("IME")) c->system = true;
}

void HideWindow() {
  TIme& m = I();
  HWND h = m.window;
  // Cleared before DestroyWindow, so code that runs during the destruction already finds no
  // composition window.
  m.window = nullptr;
  if (Wnd(h)) DestroyWindow(h);
}

// Creates the window if needed, then sizes it to the text and moves it to the composition point.
// The argument must be the current m.owner, which is looked up again after the creation.
void ShowWindowFor(TWnd* owner) {
  TIme& m = I();
  TWnd* top = TopLevelOf(owner);
  // The popup is owned by the composing window's top-level window; when that differs, it is
  // replaced by a new one.
  if (TWnd* w = Wnd(m.window); w && w->owner != top) HideWindow();
  if (!Wnd(m.window)) {
    RegisterImeClass();
    m.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "IME", "", WS_POPUP | WS_BORDER, 0,
                               0, 1, 1, H(top), nullptr, nullptr, nullptr);
    if (!m.window || !(owner = Wnd(m.owner))) return;
  }
  HWND h = m.window;
  HDC dc = GetDC(h);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(owner->hwnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  AnsiString text = WideToAnsi(m.text);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  int border = GetSystemMetrics(SM_CXBORDER);
  // The last 1 leaves room for the cursor behind the final character and for the underline below
  // the text. Text of 40 by 16 with a border of 1 gives 40 + 4 + 2 + 1 = 47 by 16 + 4 + 2 + 1 =
  // 23.
  int width = size.cx + 2 * kMargin + 2 * border + 1, height = size.cy + 2 * kMargin + 2 * border + 1;
  RECT at = CompositionPoint(owner);
  // kept on the screen the owner is on
  HMONITOR mon = MonitorFromRect(&at, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(mon, &mi);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires; a window wider than the work area then starts at its left edge.
  int x = std::clamp<int>(at.Left, mi.rcWork.Left, std::max<int>(mi.rcWork.Left, mi.rcWork.Right - width));
  int y = std::clamp<int>(at.Top, mi.rcWork.Top, std::max<int>(mi.rcWork.Top, mi.rcWork.Bottom - height));
  SetWindowPos(h, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(h, nullptr, TRUE);
}

// Pass true when the window side ends the composition and the input method must be told to drop
// it, false when the input method has ended it. The state is cleared before anything is sent, so a
// nested call returns at once.
void EndComposition(bool cancelInputMethod) {
  TIme& m = I();
  HWND owner = m.owner;
  if (!owner) return;
  m.owner = nullptr;
  m.text.clear();
  m.cursor = 0;
  HideWindow();
  if (cancelInputMethod) Backend().CancelComposition();
  if (TWnd* w = Wnd(owner)) Send(w, WM_IME_ENDCOMPOSITION, 0, 0);
  UpdatePlace();
}

// The character a WM_IME_COMPOSITION names: the last one of the composition, as its
// double-byte code.
WPARAM LastCharacter(const WideString& text) {
  if (text.empty()) return 0;
  size_t i = text.size() - 1;
  // Steps back from a low surrogate to its partner, so the pair is converted as one character.
  if (i > 0 && text[i] >= 0xDC00 && text[i] < 0xE000) --i;
  AnsiString a = WideToAnsi(text.substr(i));
  // Lead byte in the high half: bytes B0 and A1 give 0xB0A1. The casts to BYTE stop a signed char
  // from spreading its sign bit.
  if (a.size() == 2) return (static_cast<BYTE>(a[0]) << 8) | static_cast<BYTE>(a[1]);
  return a.empty() ? 0 : static_cast<BYTE>(a[0]);
}

}  // namespace

void CookComposition(TInputEvent& e) {
  // The event is marked dropped because it does not become a queued message; its messages are sent
  // directly from here.
  e.dropped = true;
  TIme& m = I();
  TDepthGuard guard;
  if (e.kind == ikCompositionEnd || e.text.empty()) {
    EndComposition(false);
    return;
  }
  TWnd* target = Wnd(S().focus);
  // The old owner gets its end message before the new focus window gets a start.
  if (m.owner && (!target || m.owner != target->hwnd)) EndComposition(false);
  if (!target || !ImmGetContext(target->hwnd)) return;
  // Set before the start message, so its handler can already read the text.
  m.text = e.text;
  m.cursor = std::clamp(e.cursor, 0, static_cast<int>(e.text.size()));
  if (!m.owner) {
    m.owner = target->hwnd;
    m.starting = true;
    Send(target, WM_IME_STARTCOMPOSITION, 0, 0);
    m.starting = false;
    // a window that hands the keyboard on as a composition starts hands it on too
    HWND now = S().focus;
    // The start handler moved the focus. The composition goes on in the new focus window with a
    // start message of its own, or ends if that window has no context.
    if (m.owner && now != m.owner) {
      if (!Wnd(now) || !ImmGetContext(now)) {
        EndComposition(true);
        return;
      }
      HideWindow();
      m.owner = now;
      Send(Wnd(now), WM_IME_STARTCOMPOSITION, 0, 0);
    }
  }
  // Null also when the start handler ended the composition.
  TWnd* owner = Wnd(m.owner);
  if (!owner) {
    m.owner = nullptr;
    return;
  }
  Send(owner, WM_IME_COMPOSITION, LastCharacter(m.text), GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS);
  UpdatePlace();
}

bool ImeComposing() { return I().owner != nullptr; }

void ImeCommitting() { EndComposition(false); }

// Called before the focus changes. The input method is told to cancel, because its text belongs to
// the window losing the focus.
void ImeFocusChanging(HWND newFocus) {
  TIme& m = I();
  if (m.owner && !m.starting && newFocus != m.owner) EndComposition(true);
}

void ImePlaceMayHaveChanged() { UpdatePlace(); }

void ImeDefaultHandling(HWND hwnd, UINT msg) {
  TIme& m = I();
  if (msg == WM_IME_ENDCOMPOSITION) {
    // An end message from a window that is not the owner must not hide the window serving the
    // current one.
    if (!m.owner || m.owner == hwnd) HideWindow();
    return;
  }
  TWnd* w = Wnd(hwnd);
  if (!w || m.owner != hwnd || m.text.empty()) return;
  ShowWindowFor(w);
  UpdatePlace();
}

// Clears whatever refers to the window. No end message is sent, as there is no window left to take
// it, but the input method is told to cancel.
void ImeWindowDestroyed(HWND hwnd) {
  TIme& m = I();
  m.contexts.erase(hwnd);
  if (m.window == hwnd) m.window = nullptr;
  if (m.placeFor == hwnd) m.placeFor = nullptr;
  if (m.owner == hwnd) {
    m.owner = nullptr;
    m.text.clear();
    HideWindow();
    Backend().CancelComposition();
  }
}

void ResetIme() { I() = TIme(); }

}  // namespace wm

using namespace wm;

HIMC ImmGetContext(HWND hwnd) {
  if (!Wnd(hwnd)) return nullptr;
  const TContext* c = FindContext(hwnd);
  return c && c->taken ? nullptr : reinterpret_cast<HIMC>(hwnd);
}

BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

// Only null or not null matters in himc: another window's handle also gives this window its own
// context back.
HIMC ImmAssociateContext(HWND hwnd, HIMC himc) {
  if (!Wnd(hwnd)) return nullptr;
  HIMC before = ImmGetContext(hwnd);
  TContext& c = I().contexts[hwnd];
  c.taken = himc == nullptr;
  if (c.taken && I().owner == hwnd) EndComposition(true);
  return before;
}

BOOL ImmAssociateContextEx(HWND hwnd, HIMC himc, DWORD flags) {
  if (!Wnd(hwnd)) return FALSE;
  ImmAssociateContext(hwnd, (flags & IACE_DEFAULT) ? reinterpret_cast<HIMC>(hwnd) : himc);
  return TRUE;
}

namespace {

// The composition string, its attributes and cursor in the form `wide` asks for.
LONG CompositionData(HIMC himc, DWORD index, void* buf, DWORD bufLen, bool wide) {
  TIme& m = I();
  if (!ContextOf(himc) || FromContext(himc) != m.owner) return IMM_ERROR_NODATA;
  std::string bytes;
  switch (index) {
    case GCS_COMPSTR:
      // For two characters of two bytes each in the A form, A gives 4 bytes and 4 attributes, W 4
      // bytes and 2 attributes. A cursor between them is 2 in A and 1 in W.
      if (wide) bytes.assign(reinterpret_cast<const char*>(m.text.data()), m.text.size() * sizeof(char16_t));
      else bytes = WideToAnsi(m.text);
      break;
    case GCS_COMPATTR: {
      size_t units = wide ? m.text.size() : WideToAnsi(m.text).size();
      bytes.assign(units, static_cast<char>(ATTR_INPUT));
      break;
    }
    case GCS_CURSORPOS: {
      size_t head = static_cast<size_t>(m.cursor);
      return static_cast<LONG>(wide ? head : WideToAnsi(m.text.substr(0, head)).size());
    }
    case GCS_RESULTSTR: return 0;
    default: return IMM_ERROR_GENERAL;
  }
  // Without a buffer the full size is returned, so callers can ask first and allocate after. A
  // short buffer gets the bytes that fit, and no terminator is added.
  if (buf && bufLen) std::memcpy(buf, bytes.data(), std::min<size_t>(bufLen, bytes.size()));
  return static_cast<LONG>(buf && bufLen ? std::min<size_t>(bufLen, bytes.size()) : bytes.size());
}

}  // namespace

LONG ImmGetCompositionStringA(HIMC himc, DWORD index, void* buf, DWORD bufLen) {
  return CompositionData(himc, index, buf, bufLen, false);
}

LONG ImmGetCompositionStringW(HIMC himc, DWORD index, void* buf, DWORD bufLen) {
  return CompositionData(himc, index, buf, bufLen, true);
}

BOOL ImmSetCompositionWindow(HIMC himc, const COMPOSITIONFORM* form) {
  TContext* c = ContextOf(himc);
  if (!c || !form) return FALSE;
  c->comp = *form;
  HWND h = FromContext(himc);
  // Moves a composition window that is already up; it does not open one for a window that draws
  // the composition itself.
  if (I().owner == h && Wnd(I().window)) ShowWindowFor(Wnd(h));
  UpdatePlace();
  return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC himc, COMPOSITIONFORM* form) {
  TContext* c = ContextOf(himc);
  if (!c || !form) return FALSE;
  *form = c->comp;
  return TRUE;
}

BOOL ImmSetCandidateWindow(HIMC himc, const CANDIDATEFORM* form) {
  TContext* c = ContextOf(himc);
  if (!c || !form || form->dwIndex != 0) return FALSE;
  c->cand = *form;
  UpdatePlace();
  return TRUE;
}

BOOL ImmGetCandidateWindow(HIMC himc, DWORD index, CANDIDATEFORM* form) {
  TContext* c = ContextOf(himc);
  // FALSE as long as the window has set no form of its own.
  if (!c || !form || index != 0 || c->cand.dwStyle == CFS_DEFAULT) return FALSE;
  *form = c->cand;
  return TRUE;
}

BOOL ImmNotifyIME(HIMC himc, DWORD action, DWORD index, DWORD) {
  if (!ContextOf(himc) || action != NI_COMPOSITIONSTR || !(index & (CPS_CANCEL | CPS_COMPLETE))) return FALSE;
  // TRUE is returned even if this window is not composing; then nothing is ended.
  if (I().owner == FromContext(himc)) EndComposition(true);
  return TRUE;
}

HWND ImmGetDefaultIMEWnd(HWND) { return Wnd(I().window) ? I().window : nullptr; }
