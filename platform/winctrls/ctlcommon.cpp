/*
 * Common ground of the control window procedures: notifying other windows, asking for colours,
 * measuring fonts, stepping through double-byte text and reading system settings. Handlers running
 * under RunProc pass their state to the notify functions and stop when these return false. The
 * text functions all rest on CharLen, and the cursor-like ones go through CharStart, so positions
 * stay on character boundaries. Apart from the pointer a combo box sets while creating its parts,
 * nothing is kept between calls.
 */
#include "platform/winctrls/ctlcommon.h"

#include <algorithm>

namespace winctrls {

TComboChildInit* g_comboChildInit = nullptr;

// SendMessageA returns only after the receiver is done, and the receiver may destroy the control.
// Reading d->dead afterwards works because RunProc holds d while busy is above zero, so call this
// only from inside a handler.
bool NotifyWindow(TCtlState* d, HWND target, int code) {
  if (target && !d->dead) {
    HWND self = d->hwnd;
    SendMessageA(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code), reinterpret_cast<LPARAM>(self));
  }
  return !d->dead;
}

bool NotifyParent(TCtlState* d, int code) { return NotifyWindow(d, GetParent(d->hwnd), code); }

void DefaultControlColors(HDC dc, UINT msg) {
  bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
  SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
}

HBRUSH DefaultControlBrush(UINT msg) {
  bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
}

HBRUSH GetControlBrush(HWND hwnd, HDC dc, UINT msg, HWND target) {
  if (!target) target = GetParent(hwnd);
  DefaultControlColors(dc, msg);
  HBRUSH br = nullptr;
  if (target)
    br = reinterpret_cast<HBRUSH>(
        SendMessageA(target, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  // A receiver may have changed the DC's colours and still returned no brush; setting them again
  // keeps text and background matched to the default brush.
  if (!br) {
    DefaultControlColors(dc, msg);
    br = DefaultControlBrush(msg);
  }
  return br;
}

HFONT ActualFont(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// If the metrics can't be read, the defaults of TFontMetrics stay. Height and width are at least
// 1, so callers can divide by them.
TFontMetrics MeasureFont(HWND hwnd, HFONT font) {
  TMeasureDC m(hwnd, font);
  TEXTMETRICA tm{};
  TFontMetrics r;
  if (GetTextMetricsA(m.dc(), &tm)) {
    r.height = std::max<int>(1, tm.tmHeight);
    r.ascent = tm.tmAscent;
    r.aveWidth = std::max<int>(1, tm.tmAveCharWidth);
    r.externalLeading = tm.tmExternalLeading;
  }
  return r;
}

TMeasureDC::TMeasureDC(HWND hwnd, HFONT font) : hwnd_(hwnd) {
  dc_ = hwnd ? GetDC(hwnd) : nullptr;
  // Remembers where the DC came from, as a created one must be deleted and a window's one
  // released.
  own_ = dc_ == nullptr;
  if (own_) dc_ = CreateMeasureDC();
  old_ = SelectObject(dc_, ActualFont(font));
}

TMeasureDC::~TMeasureDC() {
  // The font must leave the DC first; a font still selected can't be deleted properly by its
  // owner.
  SelectObject(dc_, old_);
  if (own_) DeleteDC(dc_);
  else ReleaseDC(hwnd_, dc_);
}

int TMeasureDC::Width(const char* text, size_t count) const {
  if (!count) return 0;
  SIZE sz{};
  GetTextExtentPoint32A(dc_, text, static_cast<int>(count), &sz);
  return sz.cx;
}

// ---------------------------------------------------------------------------------
// Text

size_t CharStart(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  // A byte below 0x40 (or 0x7F) is never a trail byte, so characters restart after it.
  size_t from = pos;
  // Trail bytes overlap lead bytes and letters, so one byte can't tell what it is. Back up to a
  // sure boundary, then walk forward. For 41 B0 A1 B0 A1 and pos 4, from drops to 0, the walk
  // visits 0, 1 and 3, and 3 is returned.
  while (from > 0) {
    unsigned char c = static_cast<unsigned char>(s[from - 1]);
    if (c < 0x40 || c == 0x7F) break;
    --from;
  }
  size_t i = from;
  while (i < pos) {
    size_t n = CharLen(s.data(), i, s.size());
    if (i + n > pos) return i;
    i += n;
  }
  return i;
}

size_t NextCharPos(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  pos = CharStart(s, pos);
  return pos + CharLen(s.data(), pos, s.size());
}

size_t PrevCharPos(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  if (pos > s.size()) pos = s.size();
  return CharStart(s, pos - 1);
}

// pos must be a character start no greater than s.size(). With 61 B0 A1, pos 0 and maxBytes 2 the
// result is 1, and it is 0 when the first character alone is too wide.
size_t FitBytes(const std::string& s, size_t pos, size_t maxBytes) {
  size_t end = std::min(s.size(), pos + maxBytes);
  if (end >= s.size()) return s.size() - pos;
  return CharStart(s, end) - pos;
}

std::string WindowText(HWND hwnd) {
  int len = GetWindowTextLengthA(hwnd);
  std::string s(static_cast<size_t>(len) + 1, '\0');
  // The count actually copied decides the final size; the first length only sizes the buffer, with
  // one byte for the terminator.
  len = GetWindowTextA(hwnd, s.data(), len + 1);
  s.resize(static_cast<size_t>(std::max(0, len)));
  return s;
}

namespace {
unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
}  // namespace

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  size_t i = 0;
  while (i < prefix.size()) {
    unsigned char a = text[i], b = prefix[i];
    // Two-byte characters must match exactly, since a trail byte may look like a letter. A prefix
    // that ends in the middle of one does not match.
    if (CharLen(text.data(), i, text.size()) == 2) {
      if (a != b || i + 1 >= prefix.size() || text[i + 1] != prefix[i + 1]) return false;
      i += 2;
    } else {
      if (Fold(a) != Fold(b)) return false;
      ++i;
    }
  }
  return true;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

int CompareNoCase(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size()) {
    unsigned char x = a[i], y = b[i];
    bool dbcs = CharLen(a.data(), i, a.size()) == 2;
    if (!dbcs) {
      x = Fold(x);
      y = Fold(y);
    }
    if (x != y) return x < y ? -1 : 1;
    if (dbcs) {
      // b ends after the lead byte that both share, so a is the longer and sorts after it.
      if (i + 1 >= b.size()) return 1;
      unsigned char x2 = a[i + 1], y2 = b[i + 1];
      if (x2 != y2) return x2 < y2 ? -1 : 1;
      i += 2;
    } else {
      ++i;
    }
  }
  if (a.size() == b.size()) return 0;
  return i >= a.size() ? -1 : 1;
}

// ---------------------------------------------------------------------------------
// State queries

bool HideAccelerators(HWND hwnd) { return (SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0; }

bool HideFocusRects(HWND hwnd) { return (SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0; }

bool CanDrawNow(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }

// The setting for a page per notch is the largest UINT and comes out as -1, so callers must handle
// negative values as well as 0.
int WheelLines() {
  UINT lines = 3;
  if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
  return static_cast<int>(lines);
}

RECT WorkAreaFor(const RECT& rc) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  HMONITOR mon = MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
  if (mon && GetMonitorInfoA(mon, &mi)) return mi.rcWork;
  // Without a monitor answer, the primary monitor's work area is used.
  RECT r{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

void DrawDisabledText(HDC dc, const char* text, int count, RECT* rc, UINT format) {
  // Transparent mode keeps the grey pass from wiping out the highlight drawn one pixel lower and
  // to the right.
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
  RECT r = *rc;
  OffsetRect(&r, 1, 1);
  DrawTextA(dc, text, count, &r, format);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(dc, text, count, rc, format);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

}  // namespace winctrls
