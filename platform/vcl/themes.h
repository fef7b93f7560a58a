// Visual styles. The host draws the classic look, so themes are off; a small built-in
// style (flat, blue) can be switched on, so that code written for visual styles has a
// look to draw with and can be tested on both paths.
#pragma once

#include "platform/vcl/graphics.h"

using HTHEME = struct HTHEME__*;

// Theme properties read by GetThemeColor.
constexpr int TMT_BORDERCOLOR = 3801, TMT_FILLCOLOR = 3802, TMT_TEXTCOLOR = 3803, TMT_GRADIENTCOLOR1 = 3810;

// Parts and states of the classes the controls draw.
constexpr int BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3, BP_GROUPBOX = 4;
constexpr int PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5;
constexpr int CP_DROPDOWNBUTTON = 1;
constexpr int CBXS_NORMAL = 1, CBXS_HOT = 2, CBXS_PRESSED = 3, CBXS_DISABLED = 4;
constexpr int SPNP_UP = 1, SPNP_DOWN = 2;
constexpr int DNS_NORMAL = 1, DNS_HOT = 2, DNS_PRESSED = 3, DNS_DISABLED = 4;
// Check boxes: unchecked, checked and mixed, each normal, hot, pressed, disabled (1..12);
// radio buttons: unchecked and checked (1..8); group boxes: normal and disabled.
constexpr int CBS_UNCHECKEDNORMAL = 1, CBS_UNCHECKEDHOT = 2, CBS_UNCHECKEDPRESSED = 3, CBS_UNCHECKEDDISABLED = 4,
              CBS_CHECKEDNORMAL = 5, CBS_CHECKEDHOT = 6, CBS_CHECKEDPRESSED = 7, CBS_CHECKEDDISABLED = 8,
              CBS_MIXEDNORMAL = 9, CBS_MIXEDHOT = 10, CBS_MIXEDPRESSED = 11, CBS_MIXEDDISABLED = 12;
constexpr int RBS_UNCHECKEDNORMAL = 1, RBS_CHECKEDNORMAL = 5;
constexpr int GBS_NORMAL = 1, GBS_DISABLED = 2;
// "TOOLBAR"
constexpr int TP_BUTTON = 1;
constexpr int TS_NORMAL = 1, TS_HOT = 2, TS_PRESSED = 3, TS_DISABLED = 4;

// Whether visual styles are in use now: the style is on and the program lets its
// controls be themed.
bool ThemesEnabled();
// Switches the built-in style on or off; top-level windows hear WM_THEMECHANGED.
void SetThemesEnabled(bool Enabled);

// The style is on (whatever the program allows), and the program's controls draw with it.
BOOL IsThemeActive();
BOOL IsAppThemed();
// Which parts of the program's windows are themed; all of them at the start. Windows
// are not told: the caller sends WM_THEMECHANGED.
constexpr DWORD STAP_ALLOW_NONCLIENT = 0x1, STAP_ALLOW_CONTROLS = 0x2, STAP_ALLOW_WEBCONTENT = 0x4;
void SetThemeAppProperties(DWORD Flags);
DWORD GetThemeAppProperties();

// Theme data of a window class name ("BUTTON", "COMBOBOX", "EDIT", "EXPLORERBAR",
// "SPIN", "TOOLBAR"); null while themes are off or for a class the style does not draw.
HTHEME OpenThemeData(HWND Window, const char* ClassList);
void CloseThemeData(HTHEME Theme);
bool DrawThemeBackground(HTHEME Theme, HDC DC, int Part, int State, const RECT* Rect, const RECT* Clip);
// False (Color untouched) for a property the style does not define.
bool GetThemeColor(HTHEME Theme, int Part, int State, int PropId, COLORREF* Color);
bool IsThemeBackgroundPartiallyTransparent(HTHEME Theme, int Part, int State);
// The size of Text (Count bytes, -1 for all) drawn with the DrawText Flags in the DC's
// font, and the drawing itself in the colour the style gives the part's text.
bool GetThemeTextExtent(HTHEME Theme, HDC DC, int Part, int State, const char* Text, int Count, DWORD Flags,
                        const RECT* BoundingRect, RECT* ExtentRect);
bool DrawThemeText(HTHEME Theme, HDC DC, int Part, int State, const char* Text, int Count, DWORD Flags,
                   DWORD Flags2, const RECT* Rect);
// Paints what the window's parent shows under Rect (window coordinates) into DC.
bool DrawThemeParentBackground(HWND Window, HDC DC, const RECT* Rect);
