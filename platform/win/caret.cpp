// The caret: one per thread, drawn by inverting the pixels under it, blinking on the clock.
#include "platform/win/internal.h"

namespace wm {

namespace {

constexpr UINT_PTR kCaretTimer = 0xFFFD;

// Inverting is its own undo: a second call with the same position, size and bitmap restores the
// pixels. Erase and Draw therefore pair each call with a change of c.on, and a call outside them
// would put the flag out of step with the screen.
void Invert() {
  TCaret& c = S().caret;
  TWnd* w = Wnd(c.hwnd);
  if (!w) return;
  HDC dc = GetDCEx(c.hwnd, nullptr, DCX_CACHE | ((w->style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0));
  if (!dc) return;
  // The value 1 is a marker for a gray caret, not a real handle, so it must not reach
  // SelectObject.
  if (c.bitmap && c.bitmap != reinterpret_cast<HBITMAP>(1)) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, c.bitmap);
    BitBlt(dc, c.pos.X, c.pos.Y, c.width, c.height, mem, 0, 0, SRCINVERT);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else if (c.bitmap) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    PatBlt(dc, c.pos.X, c.pos.Y, c.width, c.height, PATINVERT);
    SelectObject(dc, old);
  } else {
    PatBlt(dc, c.pos.X, c.pos.Y, c.width, c.height, DSTINVERT);
  }
  ReleaseDC(c.hwnd, dc);
}

void Erase() {
  TCaret& c = S().caret;
  if (c.on) {
    Invert();
    c.on = false;
  }
}

void Draw() {
  TCaret& c = S().caret;
  if (!c.on && c.hideCount == 0) {
    Invert();
    c.on = true;
  }
}

void Blink() {
  TCaret& c = S().caret;
  if (c.hideCount > 0 || !Wnd(c.hwnd)) return;
  if (c.on) Erase();
  else Draw();
}

// A caret that moves or appears is shown at once and blinks from there.
void RestartBlink() {
  TCaret& c = S().caret;
  if (c.hwnd) SetInternalTimer(c.hwnd, kCaretTimer, S().caretBlinkTime, Blink);
}

void TellBackend() {
  TCaret& c = S().caret;
  TWnd* w = Wnd(c.hwnd);
  if (!w) return;
  POINT o = ClientOrigin(w);
  Backend().CaretChanged(c.hwnd, Bounds(o.X + c.pos.X, o.Y + c.pos.Y, c.width, c.height), c.hideCount == 0);
  ImePlaceMayHaveChanged();
}

}  // namespace

// Goes through the hide count, so a caret that was already hidden stays hidden after painting: 1
// becomes 2 here and returns to 1 in CaretShowAfterPaint.
void CaretHideForPaint(TWnd* w) {
  if (S().caret.hwnd == w->hwnd) HideCaret(w->hwnd);
}

void CaretShowAfterPaint(TWnd* w) {
  if (S().caret.hwnd == w->hwnd) ShowCaret(w->hwnd);
}

void DestroyCaretOf(TWnd* w) {
  TCaret& c = S().caret;
  if (c.hwnd != w->hwnd) return;
  KillSystemTimer(c.hwnd, kCaretTimer);
  Backend().CaretChanged(c.hwnd, RECT(), false);
  c = TCaret();
}

void ResetCaretAndCursors();

}  // namespace wm

using namespace wm;

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!Wnd(hwnd)) return FALSE;
  // The old caret must be erased while its window, position and size are still stored.
  DestroyCaret();
  TCaret& c = S().caret;
  c.hwnd = hwnd;
  c.bitmap = bitmap;
  // A real bitmap's own dimensions replace the width and height passed in.
  if (bitmap && bitmap != reinterpret_cast<HBITMAP>(1)) {
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    width = bm.bmWidth;
    height = bm.bmHeight;
  }
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.pos = POINT{0, 0};
  // A new caret starts hidden. The first ShowCaret takes the count from 1 to 0 and draws; until
  // then Blink returns early.
  c.hideCount = 1;
  c.on = false;
  RestartBlink();
  return TRUE;
}

BOOL DestroyCaret() {
  TCaret& c = S().caret;
  if (!c.hwnd) return FALSE;
  Erase();
  HWND h = c.hwnd;
  KillSystemTimer(h, kCaretTimer);
  Backend().CaretChanged(h, RECT(), false);
  c = TCaret();
  ImePlaceMayHaveChanged();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  TCaret& c = S().caret;
  if (!c.hwnd) return FALSE;
  if (c.pos == POINT{x, y}) return TRUE;
  // Erase needs the old position to restore the right pixels, so it comes before the assignment.
  // With a hidden caret only the position changes.
  Erase();
  c.pos = POINT{x, y};
  Draw();
  RestartBlink();
  TellBackend();
  return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = S().caret.pos;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  TCaret& c = S().caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  // The count stops at 0, so surplus calls are not saved up against a later HideCaret.
  if (c.hideCount > 0 && --c.hideCount == 0) {
    Draw();
    RestartBlink();
    TellBackend();
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  TCaret& c = S().caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
  // Hides stack: after two, the count is 2 and two shows are needed. Only the step from 0 to 1
  // erases.
  if (c.hideCount++ == 0) {
    Erase();
    TellBackend();
  }
  return TRUE;
}

UINT GetCaretBlinkTime() { return S().caretBlinkTime; }

BOOL SetCaretBlinkTime(UINT ms) {
  // Zero selects the default of 530.
  S().caretBlinkTime = ms ? ms : 530;
  RestartBlink();
  return TRUE;
}
