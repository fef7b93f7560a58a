// The built-in visual style: flat faces with a dark blue outline, hot and pressed looks in
// warmer and darker tones, drawn with plain GDI.
#include "platform/vcl/themes.h"

#include "platform/win/winuser.h"

#include <algorithm>
#include <cstring>

namespace {

bool g_enabled = false;
DWORD g_appProperties = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;

enum TThemeClass { tcButton = 1, tcComboBox, tcEdit, tcExplorerBar, tcSpin, tcToolBar };

TThemeClass ClassOf(HTHEME t) { return static_cast<TThemeClass>(reinterpret_cast<uintptr_t>(t)); }

constexpr COLORREF kOutline = RGB(0, 60, 116);
constexpr COLORREF kDisabledOutline = RGB(201, 199, 186);

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void Frame(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

// A face shading from Top to Bottom, one line at a time.
void Shade(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  int h = r.Height();
  for (int y = 0; y < h; ++y) {
    auto mix = [&](int a, int b) { return a + (b - a) * y / (h > 1 ? h - 1 : 1); };
    COLORREF c = RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
                     mix(GetBValue(top), GetBValue(bottom)));
    Fill(dc, RECT(r.Left, r.Top + y, r.Right, r.Top + y + 1), c);
  }
}

void Arrow(HDC dc, const RECT& r, COLORREF c, bool up) {
  int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    Fill(dc, RECT(cx - 3 + i, y, cx + 4 - i, y + 1), c);
  }
}

void PushButton(HDC dc, const RECT& r, int state) {
  RECT face(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  switch (state) {
    case PBS_DISABLED: Fill(dc, face, RGB(245, 244, 234)); break;
    case PBS_PRESSED: Shade(dc, face, RGB(209, 204, 193), RGB(239, 237, 229)); break;
    default: Shade(dc, face, RGB(255, 255, 255), RGB(226, 223, 214)); break;
  }
  // The outline leaves the corner pixels out: the parent shows through them.
  COLORREF line = state == PBS_DISABLED ? kDisabledOutline : kOutline;
  Fill(dc, RECT(r.Left + 1, r.Top, r.Right - 1, r.Top + 1), line);
  Fill(dc, RECT(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom), line);
  Fill(dc, RECT(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), line);
  Fill(dc, RECT(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), line);
  if (state == PBS_HOT || state == PBS_DEFAULTED) {
    COLORREF rim = state == PBS_HOT ? RGB(248, 179, 48) : RGB(105, 130, 238);
    Frame(dc, face, rim);
    Frame(dc, RECT(face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1), rim);
  }
}

void SmallButton(HDC dc, const RECT& r, int state, bool up) {
  COLORREF face = RGB(193, 211, 251), glyph = RGB(77, 97, 133);
  if (state == 2) face = RGB(210, 222, 254);
  if (state == 3) face = RGB(152, 180, 248);
  if (state == 4) {
    face = RGB(244, 243, 238);
    glyph = RGB(201, 199, 186);
  }
  Fill(dc, r, face);
  Frame(dc, r, state == 4 ? kDisabledOutline : RGB(180, 200, 246));
  Arrow(dc, r, glyph, up);
}

// A check box: a square in the outline colour with a shaded face, a tick or a mixed mark.
void CheckBox(HDC dc, const RECT& r, int state) {
  const int side = std::min(r.Width(), r.Height());
  const RECT box(r.Left + (r.Width() - side) / 2, r.Top + (r.Height() - side) / 2,
                 r.Left + (r.Width() - side) / 2 + side, r.Top + (r.Height() - side) / 2 + side);
  const int look = (state - 1) % 4;  // normal, hot, pressed, disabled
  const RECT face(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
  switch (look) {
    case 1: Shade(dc, face, RGB(255, 240, 207), RGB(248, 179, 48)); break;
    case 2: Shade(dc, face, RGB(176, 176, 167), RGB(245, 244, 234)); break;
    case 3: Fill(dc, face, RGB(255, 255, 255)); break;
    default: Shade(dc, face, RGB(220, 220, 215), RGB(255, 255, 255)); break;
  }
  if (look == 1) Fill(dc, RECT(face.Left + 2, face.Top + 2, face.Right - 2, face.Bottom - 2), RGB(255, 255, 255));
  Frame(dc, box, look == 3 ? kDisabledOutline : RGB(28, 81, 128));
  const COLORREF mark = look == 3 ? kDisabledOutline : RGB(33, 161, 33);
  const int n = face.Right - face.Left;
  if (state >= CBS_MIXEDNORMAL) {
    Fill(dc, RECT(face.Left + n / 4, face.Top + n / 4, face.Right - n / 4, face.Bottom - n / 4), mark);
  } else if (state >= CBS_CHECKEDNORMAL) {
    // A tick three pixels thick: down to the lowest point, then up to the right.
    const int x0 = face.Left + n / 5, low = face.Top + n * 3 / 5, x1 = face.Left + n * 2 / 5;
    for (int x = x0; x < face.Right - n / 5; ++x) {
      const int y = x <= x1 ? low - (x1 - x) : low - (x - x1);
      Fill(dc, RECT(x, y, x + 1, y + 3), mark);
    }
  }
}

void ToolButton(HDC dc, const RECT& r, int state) {
  switch (state) {
    case TS_HOT: Shade(dc, r, RGB(255, 255, 255), RGB(225, 222, 212)); break;
    case TS_PRESSED: Shade(dc, r, RGB(225, 222, 212), RGB(240, 239, 233)); break;
    default: return;  // normal and disabled tool buttons show the bar under them
  }
  Frame(dc, r, RGB(206, 206, 195));
}

// The 13 x 13 circle of a radio button with its dot.
void RadioButton(HDC dc, const RECT& r, int state) {
  bool checked = state >= RBS_CHECKEDNORMAL;
  int look = (state - 1) % 4;
  bool disabled = look == 3;
  COLORREF face = disabled ? RGB(255, 255, 255) : look == 1 ? RGB(254, 223, 154) : look == 2 ? RGB(176, 176, 167)
                                                                                           : RGB(240, 240, 234);
  HBRUSH b = CreateSolidBrush(face);
  HPEN pen = CreatePen(PS_SOLID, 1, disabled ? kDisabledOutline : RGB(28, 81, 128));
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, pen);
  Ellipse(dc, r.Left, r.Top, r.Left + 13, r.Top + 13);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(b);
  DeleteObject(pen);
  if (checked) {
    COLORREF ink = disabled ? kDisabledOutline : RGB(33, 161, 33);
    Fill(dc, RECT(r.Left + 5, r.Top + 4, r.Left + 8, r.Top + 9), ink);
    Fill(dc, RECT(r.Left + 4, r.Top + 5, r.Left + 9, r.Top + 8), ink);
  }
}

// A group box frame with rounded corners.
void GroupBox(HDC dc, const RECT& r, int state) {
  COLORREF line = state == GBS_DISABLED ? kDisabledOutline : RGB(208, 208, 191);
  Fill(dc, RECT(r.Left + 2, r.Top, r.Right - 2, r.Top + 1), line);
  Fill(dc, RECT(r.Left + 2, r.Bottom - 1, r.Right - 2, r.Bottom), line);
  Fill(dc, RECT(r.Left, r.Top + 2, r.Left + 1, r.Bottom - 2), line);
  Fill(dc, RECT(r.Right - 1, r.Top + 2, r.Right, r.Bottom - 2), line);
  for (POINT p : {POINT(r.Left + 1, r.Top + 1), POINT(r.Right - 2, r.Top + 1), POINT(r.Left + 1, r.Bottom - 2),
                  POINT(r.Right - 2, r.Bottom - 2)})
    Fill(dc, RECT(p.X, p.Y, p.X + 1, p.Y + 1), line);
}

}  // namespace

bool ThemesEnabled() { return g_enabled && (g_appProperties & STAP_ALLOW_CONTROLS); }

BOOL IsThemeActive() { return g_enabled ? TRUE : FALSE; }
BOOL IsAppThemed() { return ThemesEnabled() ? TRUE : FALSE; }
void SetThemeAppProperties(DWORD Flags) { g_appProperties = Flags; }
DWORD GetThemeAppProperties() { return g_appProperties; }

void SetThemesEnabled(bool Enabled) {
  if (g_enabled == Enabled) return;
  g_enabled = Enabled;
  EnumWindows(
      [](HWND w, LPARAM) -> BOOL {
        SendMessageA(w, WM_THEMECHANGED, 0, 0);
        return TRUE;
      },
      0);
}

HTHEME OpenThemeData(HWND, const char* ClassList) {
  if (!ThemesEnabled() || !ClassList) return nullptr;
  static const struct {
    const char* name;
    TThemeClass cls;
  } kClasses[] = {{"BUTTON", tcButton}, {"COMBOBOX", tcComboBox}, {"EDIT", tcEdit},
                  {"EXPLORERBAR", tcExplorerBar}, {"SPIN", tcSpin}, {"TOOLBAR", tcToolBar}};
  for (const auto& k : kClasses)
    if (strcasecmp(k.name, ClassList) == 0) return reinterpret_cast<HTHEME>(static_cast<uintptr_t>(k.cls));
  return nullptr;
}

void CloseThemeData(HTHEME) {}

bool DrawThemeBackground(HTHEME Theme, HDC DC, int Part, int State, const RECT* Rect, const RECT* Clip) {
  if (!Theme || !DC || !Rect) return false;
  int saved = SaveDC(DC);
  if (Clip) IntersectClipRect(DC, Clip->Left, Clip->Top, Clip->Right, Clip->Bottom);
  bool done = true;
  switch (ClassOf(Theme)) {
    case tcButton:
      switch (Part) {
        case BP_PUSHBUTTON: PushButton(DC, *Rect, State); break;
        case BP_CHECKBOX: CheckBox(DC, *Rect, State); break;
        case BP_RADIOBUTTON: RadioButton(DC, *Rect, State); break;
        case BP_GROUPBOX: GroupBox(DC, *Rect, State); break;
        default: done = false;
      }
      break;
    case tcComboBox:
      if (Part == CP_DROPDOWNBUTTON) SmallButton(DC, *Rect, State, false);
      else done = false;
      break;
    case tcSpin: SmallButton(DC, *Rect, State, Part == SPNP_UP); break;
    case tcToolBar:
      if (Part == TP_BUTTON) ToolButton(DC, *Rect, State);
      else done = false;
      break;
    default: done = false;
  }
  RestoreDC(DC, saved);
  return done;
}

bool GetThemeColor(HTHEME Theme, int Part, int State, int PropId, COLORREF* Color) {
  if (!Theme || !Color) return false;
  (void)State;
  switch (ClassOf(Theme)) {
    case tcEdit:
      if (PropId == TMT_BORDERCOLOR) return *Color = RGB(127, 157, 185), true;
      break;
    case tcSpin:
      if (PropId == TMT_BORDERCOLOR) return *Color = RGB(180, 200, 246), true;
      break;
    case tcButton:
      if (Part == BP_GROUPBOX && PropId == TMT_TEXTCOLOR) return *Color = RGB(0, 70, 213), true;
      break;
    case tcExplorerBar:
      switch (PropId) {
        case TMT_TEXTCOLOR: return *Color = Part == 5 ? RGB(33, 93, 198) : RGB(255, 255, 255), true;
        case TMT_FILLCOLOR: return *Color = Part == 5 ? RGB(198, 211, 247) : RGB(214, 223, 247), true;
        case TMT_GRADIENTCOLOR1: return *Color = RGB(123, 162, 231), true;
      }
      break;
    default: break;
  }
  return false;
}

bool GetThemeTextExtent(HTHEME Theme, HDC DC, int, int, const char* Text, int Count, DWORD Flags,
                        const RECT* BoundingRect, RECT* ExtentRect) {
  if (!Theme || !DC || !Text || !ExtentRect) return false;
  RECT r = BoundingRect ? *BoundingRect : RECT(0, 0, 0, 0);
  DrawTextA(DC, Text, Count, &r, Flags | DT_CALCRECT);
  *ExtentRect = r;
  return true;
}

bool DrawThemeText(HTHEME Theme, HDC DC, int Part, int State, const char* Text, int Count, DWORD Flags, DWORD,
                   const RECT* Rect) {
  if (!Theme || !DC || !Text || !Rect) return false;
  COLORREF color = GetSysColor(COLOR_BTNTEXT);
  GetThemeColor(Theme, Part, State, TMT_TEXTCOLOR, &color);
  if (Part == BP_GROUPBOX && State == GBS_DISABLED) color = GetSysColor(COLOR_GRAYTEXT);
  int mode = SetBkMode(DC, TRANSPARENT);
  COLORREF old = SetTextColor(DC, color);
  RECT r = *Rect;
  DrawTextA(DC, Text, Count, &r, Flags);
  SetTextColor(DC, old);
  SetBkMode(DC, mode);
  return true;
}

bool IsThemeBackgroundPartiallyTransparent(HTHEME Theme, int Part, int) {
  return Theme && ClassOf(Theme) == tcButton && Part != 0;
}

bool DrawThemeParentBackground(HWND Window, HDC DC, const RECT* Rect) {
  HWND parent = GetParent(Window);
  if (!parent || !DC) return false;
  POINT o(0, 0);
  MapWindowPoints(Window, parent, &o, 1);
  int saved = SaveDC(DC);
  if (Rect) IntersectClipRect(DC, Rect->Left, Rect->Top, Rect->Right, Rect->Bottom);
  OffsetViewportOrgEx(DC, -o.X, -o.Y, nullptr);
  SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
  SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
  RestoreDC(DC, saved);
  return true;
}
