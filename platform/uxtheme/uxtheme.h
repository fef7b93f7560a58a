// Visual styles: the theme library's entry points, which the module table also offers by
// name ("UxTheme.dll"). The host draws the classic look, so themes are off: no class
// opens, every call on a theme handle fails with E_HANDLE, IsThemeActive and IsAppThemed
// answer FALSE, and the system-value calls answer the classic values. SetThemesEnabled
// switches on a small built-in style (flat, blue) whose parts and states come from one
// table, so that code written for visual styles has a look to draw with and can be
// tested on both paths.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/uxtheme/vssym32.h"
#include "platform/win/winuser.h"

using HTHEME = struct HTHEME__*;
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

struct MARGINS {
  int cxLeftWidth;
  int cxRightWidth;
  int cyTopHeight;
  int cyBottomHeight;
};
constexpr int MAX_INTLIST_COUNT = 10;
struct INTLIST {
  int iValueCount;
  int iValues[MAX_INTLIST_COUNT];
};
enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };
enum PROPERTYORIGIN { PO_STATE = 0, PO_PART = 1, PO_CLASS = 2, PO_GLOBAL = 3, PO_NOTFOUND = 4 };

// DrawThemeText's second flags; EnableThemeDialogTexture's flags; the parts of the program
// that may be themed; HitTestThemeBackground's options.
constexpr DWORD DTT_GRAYED = 0x1;
constexpr DWORD ETDT_DISABLE = 0x1, ETDT_ENABLE = 0x2, ETDT_USETABTEXTURE = 0x4,
                ETDT_ENABLETAB = ETDT_ENABLE | ETDT_USETABTEXTURE;
constexpr DWORD STAP_ALLOW_NONCLIENT = 0x1, STAP_ALLOW_CONTROLS = 0x2, STAP_ALLOW_WEBCONTENT = 0x4;
constexpr DWORD HTTB_BACKGROUNDSEG = 0x0, HTTB_FIXEDBORDER = 0x2, HTTB_CAPTION = 0x4, HTTB_RESIZINGBORDER_LEFT = 0x10,
                HTTB_RESIZINGBORDER_TOP = 0x20, HTTB_RESIZINGBORDER_RIGHT = 0x40, HTTB_RESIZINGBORDER_BOTTOM = 0x80,
                HTTB_RESIZINGBORDER = 0xF0, HTTB_SIZINGTEMPLATE = 0x100, HTTB_SYSTEMSIZINGMARGINS = 0x200;
// GetThemeDocumentationProperty's property names.
inline constexpr const char16_t* SZ_THDOCPROP_DISPLAYNAME = u"DisplayName";
inline constexpr const char16_t* SZ_THDOCPROP_CANONICALNAME = u"ThemeName";
inline constexpr const char16_t* SZ_THDOCPROP_TOOLTIP = u"ToolTip";
inline constexpr const char16_t* SZ_THDOCPROP_AUTHOR = u"author";

// Whether a style is on, and whether the program's controls are themed (a style is on and
// the program's theme properties allow controls).
BOOL IsThemeActive();
BOOL IsAppThemed();
// Which parts of the program's windows are themed; all of them at the start. Windows are
// not told: the caller sends WM_THEMECHANGED.
void SetThemeAppProperties(DWORD Flags);
DWORD GetThemeAppProperties();
// The style's file, colour scheme and size names; fails while no style is on.
HRESULT GetCurrentThemeName(LPWSTR ThemeFileName, int MaxNameChars, LPWSTR ColorBuff, int MaxColorChars,
                            LPWSTR SizeBuff, int MaxSizeChars);
HRESULT GetThemeDocumentationProperty(LPCWSTR ThemeName, LPCWSTR PropertyName, LPWSTR ValueBuff, int MaxValChars);

// The theme data of the first class of a ";"-separated list the style draws ("Button",
// "Explorer::Tab"; case does not matter); null while themes are off, for a class the style
// does not draw, or for a window whose theme SetWindowTheme switched off. A window given
// here answers GetWindowTheme with the handle.
HTHEME OpenThemeData(HWND Window, LPCWSTR ClassList);
HRESULT CloseThemeData(HTHEME Theme);
HTHEME GetWindowTheme(HWND Window);
// Empty strings for both switch the window's theme off; an IdList replaces the class list
// the window's code opens with. The window hears WM_THEMECHANGED.
HRESULT SetWindowTheme(HWND Window, LPCWSTR SubAppName, LPCWSTR SubIdList);
HRESULT EnableThemeDialogTexture(HWND Window, DWORD Flags);
BOOL IsThemeDialogTextureEnabled(HWND Window);

// Drawing. A part is drawn stretched over Rect (or at its true size where it has one),
// clipped to Clip when given.
HRESULT DrawThemeBackground(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Rect, const RECT* Clip);
HRESULT DrawThemeEdge(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* DestRect, UINT Edge, UINT Flags,
                      RECT* ContentRect);
HRESULT DrawThemeIcon(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Rect, HIMAGELIST ImageList,
                      int ImageIndex);
// Text of CharCount characters (-1 for all) with the DrawText Flags in the DC's font and
// the part's text colour (grey with DTT_GRAYED).
HRESULT DrawThemeText(HTHEME Theme, HDC DC, int PartId, int StateId, LPCWSTR Text, int CharCount, DWORD TextFlags,
                      DWORD TextFlags2, const RECT* Rect);
// Paints what the window's parent shows under Rect (the window's client coordinates, the
// whole client area when null) into DC, with themes on or off.
HRESULT DrawThemeParentBackground(HWND Window, HDC DC, const RECT* Rect);

// Measuring.
HRESULT GetThemeBackgroundContentRect(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* BoundingRect,
                                      RECT* ContentRect);
HRESULT GetThemeBackgroundExtent(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* ContentRect,
                                 RECT* ExtentRect);
// The region the part covers when drawn over Rect; the caller deletes it.
HRESULT GetThemeBackgroundRegion(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Rect, HRGN* Region);
HRESULT GetThemePartSize(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Rect, THEMESIZE Size,
                         SIZE* PartSize);
HRESULT GetThemeTextExtent(HTHEME Theme, HDC DC, int PartId, int StateId, LPCWSTR Text, int CharCount, DWORD TextFlags,
                           const RECT* BoundingRect, RECT* ExtentRect);
HRESULT GetThemeTextMetrics(HTHEME Theme, HDC DC, int PartId, int StateId, TEXTMETRICW* Metrics);
// The hit-test code (HTCLIENT, HTBORDER, HTCAPTION, HTLEFT...; HTNOWHERE outside) of a
// point of the part drawn over Rect, or of Region when one is given.
HRESULT HitTestThemeBackground(HTHEME Theme, HDC DC, int PartId, int StateId, DWORD Options, const RECT* Rect,
                               HRGN Region, POINT Test, WORD* HitTestCode);
BOOL IsThemePartDefined(HTHEME Theme, int PartId, int StateId);
BOOL IsThemeBackgroundPartiallyTransparent(HTHEME Theme, int PartId, int StateId);

// Properties of a part in a state, found in the state, the part, the class or the style
// as a whole (GetThemePropertyOrigin says where); E_PROP_ID_UNSUPPORTED, the out value
// untouched, for a property the style does not give.
HRESULT GetThemeColor(HTHEME Theme, int PartId, int StateId, int PropId, COLORREF* Color);
HRESULT GetThemeBool(HTHEME Theme, int PartId, int StateId, int PropId, BOOL* Value);
HRESULT GetThemeInt(HTHEME Theme, int PartId, int StateId, int PropId, int* Value);
HRESULT GetThemeIntList(HTHEME Theme, int PartId, int StateId, int PropId, INTLIST* IntList);
HRESULT GetThemeEnumValue(HTHEME Theme, int PartId, int StateId, int PropId, int* Value);
HRESULT GetThemeMetric(HTHEME Theme, HDC DC, int PartId, int StateId, int PropId, int* Value);
HRESULT GetThemeMargins(HTHEME Theme, HDC DC, int PartId, int StateId, int PropId, const RECT* Rect, MARGINS* Margins);
HRESULT GetThemePosition(HTHEME Theme, int PartId, int StateId, int PropId, POINT* Point);
HRESULT GetThemeRect(HTHEME Theme, int PartId, int StateId, int PropId, RECT* Rect);
HRESULT GetThemeFont(HTHEME Theme, HDC DC, int PartId, int StateId, int PropId, LOGFONTW* Font);
HRESULT GetThemeString(HTHEME Theme, int PartId, int StateId, int PropId, LPWSTR Buff, int MaxBuffChars);
HRESULT GetThemeFilename(HTHEME Theme, int PartId, int StateId, int PropId, LPWSTR FileName, int MaxBuffChars);
HRESULT GetThemePropertyOrigin(HTHEME Theme, int PartId, int StateId, int PropId, PROPERTYORIGIN* Origin);

// The system's values as the style gives them; a null theme (or themes off) answers the
// classic values (GetSysColor, GetSystemMetrics, the system's fonts).
COLORREF GetThemeSysColor(HTHEME Theme, int ColorId);
// A new brush the caller deletes; with a null theme the system's brush, which it keeps.
HBRUSH GetThemeSysColorBrush(HTHEME Theme, int ColorId);
BOOL GetThemeSysBool(HTHEME Theme, int BoolId);
int GetThemeSysSize(HTHEME Theme, int SizeId);
HRESULT GetThemeSysFont(HTHEME Theme, int FontId, LOGFONTW* Font);
HRESULT GetThemeSysInt(HTHEME Theme, int IntId, int* Value);
HRESULT GetThemeSysString(HTHEME Theme, int StringId, LPWSTR StringBuff, int MaxStringChars);

// The built-in style, on or off; every top-level window hears WM_THEMECHANGED when it
// changes.
void SetThemesEnabled(bool Enabled);
// The names GetCurrentThemeName answers while the style is on (a test may name another
// style file or colour scheme); null restores the style's own.
void SetCurrentThemeName(LPCWSTR ThemeFileName, LPCWSTR ColorName, LPCWSTR SizeName);
// How DrawThemeIcon draws an image of a list: the image-list layer above installs it.
using TThemeImageListDraw = BOOL (*)(HIMAGELIST ImageList, int Index, HDC DC, int X, int Y, UINT Style);
void SetThemeImageListDraw(TThemeImageListDraw Draw);
