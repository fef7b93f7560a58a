// Shared by the control classes only: window procedures, per-window state, notifications,
// colours, fonts and code page 936 text helpers.
#pragma once

#include "platform/core/encoding.h"
#include "platform/winctrls/winctrls.h"

#include <string>

namespace winctrls {

LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboLBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT MonthCalWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ToolTipsWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT TabControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT MdiClientWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------
// Per-window state, kept in the window's first extra bytes. A handler may send a
// notification whose receiver destroys the control; the state then lives on until the
// outermost handler returns, and handlers check `dead` after every notification.

struct TCtlState {
  HWND hwnd = nullptr;
  int busy = 0;
  bool dead = false;
  virtual ~TCtlState() = default;
};

constexpr int kStateBytes = static_cast<int>(sizeof(void*));

template <class T>
T* StateOf(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, 0));
}

template <class T, class Handler>
LRESULT RunProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Handler handler) {
  T* d = StateOf<T>(hwnd);
  if (!d) {
    if (msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    d = new T;
    d->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(d));
    if (StateOf<T>(hwnd) != d) {  // a class without room for the state
      delete d;
      return FALSE;
    }
  }
  struct TGuard {
    T* d;
    ~TGuard() {
      if (--d->busy == 0 && d->dead) delete d;
    }
  } guard{d};
  ++d->busy;
  if (msg == WM_NCDESTROY) {
    LRESULT r = handler(d, msg, wParam, lParam);
    SetWindowLongPtrA(hwnd, 0, 0);
    d->dead = true;
    return r;
  }
  return handler(d, msg, wParam, lParam);
}

// WM_COMMAND (id, code) to the parent; false when the control died meanwhile.
bool NotifyParent(TCtlState* d, int code);
bool NotifyWindow(TCtlState* d, HWND target, int code);

// Asks target (the parent when null) for the brush and colours of msg (WM_CTLCOLORxxx);
// the system defaults when nobody answers.
HBRUSH GetControlBrush(HWND hwnd, HDC dc, UINT msg, HWND target = nullptr);
void DefaultControlColors(HDC dc, UINT msg);
HBRUSH DefaultControlBrush(UINT msg);

// Fonts: a null font means the system font, as for a control nobody gave a font.
HFONT ActualFont(HFONT font);
struct TFontMetrics {
  int height = 16;
  int ascent = 13;
  int aveWidth = 7;
  int externalLeading = 0;
};
TFontMetrics MeasureFont(HWND hwnd, HFONT font);

// A DC of the window with the control's font selected, for measuring text.
class TMeasureDC {
 public:
  TMeasureDC(HWND hwnd, HFONT font);
  ~TMeasureDC();
  TMeasureDC(const TMeasureDC&) = delete;
  TMeasureDC& operator=(const TMeasureDC&) = delete;
  HDC dc() const { return dc_; }
  int Width(const char* text, size_t count) const;
  int Width(const std::string& s) const { return Width(s.data(), s.size()); }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_;
  bool own_;
};

// ---------------------------------------------------------------------------------
// Code page 936 text: positions are byte offsets that never fall inside a character.

inline bool IsLead(unsigned char c) { return IsDBCSLeadByte(c); }
inline bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
// Bytes of the character at p[i] (n bytes in all): 2 for a lead byte with its trail.
inline size_t CharLen(const char* p, size_t i, size_t n) {
  return IsLead(static_cast<unsigned char>(p[i])) && i + 1 < n && IsTrail(static_cast<unsigned char>(p[i + 1])) ? 2 : 1;
}
// Start of the character that holds byte pos (pos itself when it starts one).
size_t CharStart(const std::string& s, size_t pos);
size_t NextCharPos(const std::string& s, size_t pos);
size_t PrevCharPos(const std::string& s, size_t pos);
// The longest head of s of at most maxBytes that ends on a character boundary.
size_t FitBytes(const std::string& s, size_t pos, size_t maxBytes);
// Comparison that folds ASCII letters only (never a trail byte).
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
bool EqualNoCase(const std::string& a, const std::string& b);
int CompareNoCase(const std::string& a, const std::string& b);
std::string WindowText(HWND hwnd);

// ---------------------------------------------------------------------------------
// Input and state queries

inline bool KeyDown(int vk) { return GetKeyState(vk) < 0; }
bool HideAccelerators(HWND hwnd);
bool HideFocusRects(HWND hwnd);
// Visible with its ancestors and its redrawing not switched off: worth drawing right now.
bool CanDrawNow(HWND hwnd);
int WheelLines();
// The work area of the monitor that shows rc (screen coordinates).
RECT WorkAreaFor(const RECT& rc);

// Disabled text in the classic look: an embossed highlight under grey.
void DrawDisabledText(HDC dc, const char* text, int count, RECT* rc, UINT format);

// ---------------------------------------------------------------------------------
// A combo box creates its edit and its list through these so that they know their combo.

struct TComboChildInit {
  HWND combo = nullptr;
  HWND drawTarget = nullptr;  // receives WM_DRAWITEM/WM_MEASUREITEM of the list
  UINT ctlId = 0;
};
// Set by the combo box while it creates a part; read in the part's WM_NCCREATE.
extern TComboChildInit* g_comboChildInit;

// The combo's part of its edit's behaviour. Returns true when the combo used the key.
bool ComboEditKey(HWND combo, UINT msg, WPARAM wParam, LPARAM lParam);
void ComboEditFocus(HWND combo, bool gained, HWND other);

}  // namespace winctrls

// WM_PAINT (on the DC it brings, or BeginPaint's) and WM_PRINTCLIENT through one routine.
template <class PaintFn>
LRESULT PaintMessage(HWND hwnd, UINT msg, WPARAM wParam, PaintFn paint) {
  if (msg == WM_PRINTCLIENT || wParam) {
    paint(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  paint(dc);
  EndPaint(hwnd, &ps);
  return 0;
}
