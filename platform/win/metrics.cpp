// System metrics and parameters with the classic values, screens and monitors, sounds,
// and the reset that tests start from.
#include "platform/win/internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace wm {

namespace {

// Answers queries about screens, system metrics, parameters and sounds from the state behind S(),
// many of them with fixed values. Monitors sit in one vector whose first entry is the primary, and
// a monitor handle is just an encoded index into it. EnsureMonitors must run before the vector's
// front is read, because it waits for the display start and fills an empty list. SetMonitors
// carries a new layout from the vector to GDI and the desktop window, and SetScreenSize and the
// reset both go through it. kTaskBar is taken off the bottom of a screen to get its work area, so
// 1080 rows leave 1040.
constexpr int kTaskBar = 40;

// Index 0 gives 0x10000 and index 2 gives 0x10008, so the primary's handle is not null and null
// can mean "no monitor". MonitorIndex undoes this formula, and the two must change together.
HMONITOR MonitorHandle(size_t i) { return reinterpret_cast<HMONITOR>(0x10000 + i * 4); }

// Returns -1 for a value below the base, off the step of four, or past the end of the current
// list. A handle therefore goes stale when a later layout has fewer monitors.
int MonitorIndex(HMONITOR m) {
  uintptr_t v = reinterpret_cast<uintptr_t>(m);
  if (v < 0x10000 || (v - 0x10000) % 4) return -1;
  size_t i = (v - 0x10000) / 4;
  // The arithmetic checks come first, so a malformed handle is turned down without waiting; the
  // list's size is read after the wait.
  AwaitDisplayStart();
  return i < S().monitors.size() ? static_cast<int>(i) : -1;
}

void FillFont(LOGFONTA& lf, bool bold) {
  std::memset(&lf, 0, sizeof lf);
  // A negative height asks for a character height of 12 pixels; a positive one would mean the cell
  // height, internal leading included.
  lf.lfHeight = -12;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
  // Copies at most LF_FACESIZE - 1 bytes, so the last byte keeps the zero from memset and the name
  // stays terminated.
  std::strncpy(lf.lfFaceName, "宋体", LF_FACESIZE - 1);
}

// Horizontal plus vertical distance in pixels from p to the nearest pixel of r, zero inside it.
// Right and Bottom are exclusive, hence the + 1: with Right at 1920, a point at X 1920 is 1 away.
int Distance(const RECT& r, POINT p) {
  int dx = p.X < r.Left ? r.Left - p.X : p.X >= r.Right ? p.X - r.Right + 1 : 0;
  int dy = p.Y < r.Top ? r.Top - p.Y : p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0;
  return dx + dy;
}

// Takes the monitor that shares the largest area with rc. The flags matter only when no monitor
// shares any.
HMONITOR Pick(const RECT& rc, DWORD flags) {
  EnsureMonitors();
  auto& ms = S().monitors;
  size_t best = 0;
  long long bestArea = -1;
  for (size_t i = 0; i < ms.size(); ++i) {
    RECT inter;
    long long area = 0;
    // An empty rectangle intersects nothing, so when its corner lies on a monitor it counts as
    // area 1. MonitorFromPoint depends on this. The cast comes before the multiplication so that
    // the product is formed in 64 bits.
    if (IntersectRect(inter, rc, ms[i].rect)) area = static_cast<long long>(inter.Width()) * inter.Height();
    else if (rc.Width() == 0 && rc.Height() == 0 && PtInRect(ms[i].rect, rc.TopLeft())) area = 1;
    // The strict comparison keeps the earlier monitor on a tie, so a window split evenly over
    // monitors 0 and 1 belongs to 0.
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  // After the loop bestArea is 0 when nothing matched, since the first monitor replaces the
  // initial -1 even with no overlap.
  if (bestArea > 0) return MonitorHandle(best);
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
  // Flag values other than the two above end here: the monitor nearest to the centre of rc wins,
  // the earlier one on a tie.
  POINT c{(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
  int bestD = 0x7FFFFFFF;
  for (size_t i = 0; i < ms.size(); ++i) {
    int d = Distance(ms[i].rect, c);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return MonitorHandle(best);
}

}  // namespace

// After this call the list has at least one entry, which is what makes front() valid in the
// callers. A list that is already filled is left as it is.
void EnsureMonitors() {
  AwaitDisplayStart();
  TState& s = S();
  if (!s.monitors.empty()) return;
  s.monitors.push_back(TMonitor{RECT(0, 0, 1920, 1080), RECT(0, 0, 1920, 1080 - kTaskBar)});
}

RECT PrimaryWorkArea() {
  EnsureMonitors();
  return S().monitors.front().work;
}

// The bounding box of the monitors, which need not start at zero: (0, 0, 1920, 1080) with (-1280,
// 0, 0, 1024) gives Left -1280 and a width of 3200. Gaps between monitors are part of it.
RECT VirtualScreen() {
  EnsureMonitors();
  RECT r = S().monitors.front().rect;
  for (const TMonitor& m : S().monitors) UnionRect(r, r, m.rect);
  return r;
}

}  // namespace wm

using namespace wm;

// Replaces the whole layout with one monitor at the origin. Sizes are raised to at least 1, the
// work area too: a height of 30 would leave -10 rows beside the task bar and gets 1.
void SetScreenSize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  SetMonitors({TMonitorConfig{RECT(0, 0, width, height), RECT(0, 0, width, std::max(1, height - kTaskBar))}});
}

// The first entry becomes the primary. Existing handles then refer to whatever now stands at their
// index.
void SetMonitors(const std::vector<TMonitorConfig>& monitors) {
  AwaitDisplayStart();
  TState& s = S();
  s.monitors.clear();
  for (const TMonitorConfig& m : monitors) s.monitors.push_back(TMonitor{m.rect, m.work});
  // An empty argument has just emptied the list; this puts the default screen back before front()
  // is read.
  EnsureMonitors();
  RECT p = s.monitors.front().rect;
  // GDI is given the primary's size, while the desktop window below spans the whole virtual
  // screen.
  SetGdiScreenSize(p.Width(), p.Height());
  RECT vs = VirtualScreen();
  s.desktop->rect = vs;
  // The client rectangle is relative to the window, so it starts at zero even when the virtual
  // screen begins at a negative position.
  s.desktop->client = RECT(0, 0, vs.Width(), vs.Height());
}

// The lambdas put off the monitor lookup until a case calls them, so the constant answers don't
// touch the list. An unknown index gives 0, which is also a valid answer for some metrics, such as
// SM_XVIRTUALSCREEN.
int GetSystemMetrics(int index) {
  // Only the screens' figures wait for the desktop (a start that goes on apart).
  auto primary = [] {
    EnsureMonitors();
    return S().monitors.front().rect;
  };
  auto work = [] { return PrimaryWorkArea(); };
  auto vs = [] { return VirtualScreen(); };
  switch (index) {
    case SM_CXSCREEN: return primary().Width();
    case SM_CYSCREEN: return primary().Height();
    case SM_CXVSCROLL:
    // The scroll-bar sizes are live state: SPI_SETNONCLIENTMETRICS changes them and the reset sets
    // them back to 16.
    case SM_CXHSCROLL: return S().scrollWidth;
    case SM_CYHSCROLL:
    case SM_CYVSCROLL: return S().scrollHeight;
    case SM_CYVTHUMB: return S().scrollWidth;
    case SM_CXHTHUMB: return S().scrollHeight;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return work().Width();
    // Takes the caption height that SM_CYCAPTION reports off the work area: 1040 - 19 = 1021 on
    // the default screen. A new caption height has to be changed in both places.
    case SM_CYFULLSCREEN: return work().Height() - 19;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_DBCSENABLED:
    case SM_IMMENABLED: return 1;
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_ARRANGE: return 8;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    case SM_CXMAXTRACK: return vs().Width() + 12;
    case SM_CYMAXTRACK: return vs().Height() + 12;
    // The 8 is twice the SM_CXFRAME width, so a maximized window of 1928 on a 1920 work area has
    // room for a 4 pixel frame beyond each side.
    case SM_CXMAXIMIZED: return work().Width() + 8;
    case SM_CYMAXIMIZED: return work().Height() + 8;
    case SM_NETWORK: return 3;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_XVIRTUALSCREEN: return vs().Left;
    case SM_YVIRTUALSCREEN: return vs().Top;
    case SM_CXVIRTUALSCREEN: return vs().Width();
    case SM_CYVIRTUALSCREEN: return vs().Height();
    case SM_CMONITORS: EnsureMonitors(); return static_cast<int>(S().monitors.size());
    case SM_SAMEDISPLAYFORMAT: return 1;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
  }
  return 0;
}

// The action decides which type data points to, and the three setters write exactly that type or
// return FALSE for null. An action missing from the switch also returns FALSE, without setting an
// error code.
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT winIni) {
  auto setInt = [&](int v) {
    if (!data) return FALSE;
    *static_cast<int*>(data) = v;
    return TRUE;
  };
  auto setUint = [&](UINT v) {
    if (!data) return FALSE;
    *static_cast<UINT*>(data) = v;
    return TRUE;
  };
  auto setBool = [&](BOOL v) {
    if (!data) return FALSE;
    *static_cast<BOOL*>(data) = v;
    return TRUE;
  };
  switch (action) {
    case SPI_GETWORKAREA:
      if (!data) return FALSE;
      *static_cast<RECT*>(data) = PrimaryWorkArea();
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* ncm = static_cast<NONCLIENTMETRICSA*>(data);
      // The caller's cbSize says which layout it was compiled with, and both the full and the
      // shorter first form are accepted. Any other size is refused before a byte is written.
      if (!ncm || (ncm->cbSize != sizeof(NONCLIENTMETRICSA) && ncm->cbSize != NONCLIENTMETRICSA_V1_SIZE)) return FALSE;
      UINT size = ncm->cbSize;
      // Clears just the size the caller declared, so the shorter form is not overrun. This wipes
      // cbSize as well, which is why it was saved and is put back.
      std::memset(ncm, 0, size);
      ncm->cbSize = size;
      ncm->iBorderWidth = 1;
      ncm->iScrollWidth = S().scrollWidth;
      ncm->iScrollHeight = S().scrollHeight;
      ncm->iCaptionWidth = ncm->iCaptionHeight = 18;
      FillFont(ncm->lfCaptionFont, true);
      ncm->iSmCaptionWidth = 12;
      ncm->iSmCaptionHeight = 14;
      FillFont(ncm->lfSmCaptionFont, true);
      ncm->iMenuWidth = ncm->iMenuHeight = 18;
      FillFont(ncm->lfMenuFont, false);
      FillFont(ncm->lfStatusFont, false);
      FillFont(ncm->lfMessageFont, false);
      return TRUE;
    }
    case SPI_SETNONCLIENTMETRICS: {
      // Only the scroll-bar thickness is kept; the rest stays the system's.
      const auto* ncm = static_cast<const NONCLIENTMETRICSA*>(data);
      // Everything is checked before anything is stored, so a refused call leaves both thicknesses
      // as they were.
      if (!ncm || (ncm->cbSize != sizeof(NONCLIENTMETRICSA) && ncm->cbSize != NONCLIENTMETRICSA_V1_SIZE) ||
          ncm->iScrollWidth <= 0 || ncm->iScrollHeight <= 0)
        return FALSE;
      S().scrollWidth = ncm->iScrollWidth;
      S().scrollHeight = ncm->iScrollHeight;
      // Sent after the new values are stored, so a window that reads the metrics while handling
      // the message gets them.
      if (winIni & SPIF_SENDCHANGE) SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      if (!data) return FALSE;
      FillFont(*static_cast<LOGFONTA*>(data), false);
      return TRUE;
    case SPI_GETWHEELSCROLLLINES: return setUint(3);
    case SPI_GETWHEELSCROLLCHARS: return setUint(3);
    case SPI_GETKEYBOARDDELAY: return setInt(1);
    case SPI_GETKEYBOARDSPEED: return setInt(31);
    case SPI_GETDRAGFULLWINDOWS: return setBool(TRUE);
    case SPI_GETMOUSEHOVERTIME: return setUint(400);
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT: return setUint(4);
    case SPI_GETMENUSHOWDELAY: return setInt(400);
    case SPI_GETBEEP:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETICONTITLEWRAP:
    case SPI_GETSHOWIMEUI: return setBool(TRUE);
    case SPI_GETMENUDROPALIGNMENT:
    case SPI_GETSNAPTODEFAULTBUTTON:
    case SPI_GETFLATMENU:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETDROPSHADOW:
    case SPI_GETUIEFFECTS:
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETSCREENREADER:
    case SPI_GETACTIVEWINDOWTRACKING:
    case SPI_GETKEYBOARDPREF:
    case SPI_GETSCREENSAVERRUNNING: return setBool(FALSE);
    case SPI_GETCARETWIDTH:
    case SPI_GETFOCUSBORDERWIDTH:
    case SPI_GETFOCUSBORDERHEIGHT: return setUint(1);
    case SPI_GETBORDER: return setInt(1);
    case SPI_GETMOUSESPEED: return setInt(10);
    case SPI_ICONHORIZONTALSPACING:
    case SPI_ICONVERTICALSPACING: return setInt(75);
    case SPI_GETFOREGROUNDLOCKTIMEOUT: return setUint(0);
    // Zero means the default of 500 ms, the same rule as in SetDoubleClickTime.
    case SPI_SETDOUBLECLICKTIME: S().doubleClickTime = param ? param : 500; return TRUE;
  }
  return FALSE;
}

HMONITOR MonitorFromRect(const RECT* rc, DWORD flags) {
  if (!rc) return nullptr;
  return Pick(*rc, flags);
}

// Passes a rectangle of no size, which Pick treats as a point.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags) { return Pick(RECT(pt.X, pt.Y, pt.X, pt.Y), flags); }

// With a handle that names no window, the result is null for MONITOR_DEFAULTTONULL; otherwise Pick
// gets a default rectangle and decides.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  TWnd* w = Wnd(hwnd);
  if (!w) return flags == MONITOR_DEFAULTTONULL ? nullptr : Pick(RECT(), flags);
  RECT r = WindowRectScreen(w);
  // A minimized window is placed by its normal rectangle, not by the one it has while minimized.
  if (w->style & WS_MINIMIZE) r = w->normalRect;
  return Pick(r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  int i = MonitorIndex(monitor);
  // A bad handle, a null info and an unexpected cbSize share one error code, so the code alone
  // does not tell them apart.
  if (i < 0 || !info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
    SetError(ERROR_INVALID_MONITOR_HANDLE);
    return FALSE;
  }
  const TMonitor& m = S().monitors[static_cast<size_t>(i)];
  info->rcMonitor = m.rect;
  info->rcWork = m.work;
  info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
  // The larger size is the caller's statement that the buffer is a MONITORINFOEXA, which is what
  // permits the downcast. Device numbers start at 1, so index 0 is named DISPLAY1.
  if (info->cbSize == sizeof(MONITORINFOEXA)) {
    auto* ex = static_cast<MONITORINFOEXA*>(info);
    std::snprintf(ex->szDevice, sizeof ex->szDevice, "\\\\.\\DISPLAY%d", i + 1);
  }
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  EnsureMonitors();
  // Works on a copy because the callback may change the layout, which would invalidate a loop over
  // the shared vector. The handles passed still follow the indexes of the copy.
  std::vector<TMonitor> ms = S().monitors;
  for (size_t i = 0; i < ms.size(); ++i) {
    RECT r = ms[i].rect;
    // With a clip, the callback receives just the shared part of the monitor's rectangle, and
    // monitors outside the clip are skipped.
    if (clip && !IntersectRect(r, r, *clip)) continue;
    if (!proc(MonitorHandle(i), nullptr, &r, data)) return FALSE;
  }
  return TRUE;
}

UINT GetDoubleClickTime() { return S().doubleClickTime; }

BOOL SetDoubleClickTime(UINT ms) {
  S().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  S().beepCount++;
  Backend().Beep(type);
  return TRUE;
}

// Pitch and duration are ignored. The call counts in the same beepCount as MessageBeep.
BOOL Beep(DWORD, DWORD) {
  S().beepCount++;
  Backend().Beep(0xFFFFFFFF);
  return TRUE;
}

int GetMessageBeepCount() { return S().beepCount; }

// Windows go first, while the paint, class and input state they may use still exists; the other
// parts are cleared after that.
void ResetWindowManager() {
  TState& s = S();
  DestroyAllWindows();
  ResetTimersAndHooks();
  ResetInputState();
  ResetCaretAndCursors();
  ResetClipboard();
  ResetPaintState();
  ResetClasses();
  ResetIme();
  s.focus = s.active = s.capture = nullptr;
  s.appActive = false;
  s.beepCount = 0;
  s.lastError = 0;
  s.monitors.clear();
  s.scrollWidth = s.scrollHeight = 16;
  // Refills the list emptied above and brings GDI and the desktop window back to the default size
  // with it.
  SetScreenSize(1920, 1080);
  // While depth is not zero the graveyard keeps its entries, so a reset made from inside such a
  // call does not free them.
  if (s.depth == 0) s.graveyard.clear();
}
