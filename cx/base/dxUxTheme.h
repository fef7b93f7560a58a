// Visual styles without a load-time dependency: the theme library is loaded by name at
// start-up where the system can have it, its entry points are bound by name, and thin
// forwarders call them.
#pragma once

#include "platform/uxtheme/uxtheme.h"

// The bound entry points, each typed as the library's function of that name; null when
// the library is not loaded or lacks the name.
namespace dxUxTheme {
extern decltype(&::CloseThemeData) CloseThemeData;
extern decltype(&::DrawThemeBackground) DrawThemeBackground;
extern decltype(&::DrawThemeEdge) DrawThemeEdge;
extern decltype(&::DrawThemeIcon) DrawThemeIcon;
extern decltype(&::DrawThemeParentBackground) DrawThemeParentBackground;
extern decltype(&::DrawThemeText) DrawThemeText;
extern decltype(&::EnableThemeDialogTexture) EnableThemeDialogTexture;
extern decltype(&::GetCurrentThemeName) GetCurrentThemeName;
extern decltype(&::GetThemeAppProperties) GetThemeAppProperties;
extern decltype(&::GetThemeBackgroundContentRect) GetThemeBackgroundContentRect;
extern decltype(&::GetThemeBackgroundRegion) GetThemeBackgroundRegion;
extern decltype(&::GetThemeBackgroundExtent) GetThemeBackgroundExtent;
extern decltype(&::GetThemeBool) GetThemeBool;
extern decltype(&::GetThemeColor) GetThemeColor;
extern decltype(&::GetThemeDocumentationProperty) GetThemeDocumentationProperty;
extern decltype(&::GetThemeEnumValue) GetThemeEnumValue;
extern decltype(&::GetThemeFilename) GetThemeFilename;
extern decltype(&::GetThemeFont) GetThemeFont;
extern decltype(&::GetThemeInt) GetThemeInt;
extern decltype(&::GetThemeIntList) GetThemeIntList;
extern decltype(&::GetThemeMargins) GetThemeMargins;
extern decltype(&::GetThemeMetric) GetThemeMetric;
extern decltype(&::GetThemePartSize) GetThemePartSize;
extern decltype(&::GetThemePosition) GetThemePosition;
extern decltype(&::GetThemePropertyOrigin) GetThemePropertyOrigin;
extern decltype(&::GetThemeRect) GetThemeRect;
extern decltype(&::GetThemeString) GetThemeString;
extern decltype(&::GetThemeSysBool) GetThemeSysBool;
extern decltype(&::GetThemeSysColor) GetThemeSysColor;
extern decltype(&::GetThemeSysColorBrush) GetThemeSysColorBrush;
extern decltype(&::GetThemeSysFont) GetThemeSysFont;
extern decltype(&::GetThemeSysInt) GetThemeSysInt;
extern decltype(&::GetThemeSysSize) GetThemeSysSize;
extern decltype(&::GetThemeSysString) GetThemeSysString;
extern decltype(&::GetThemeTextExtent) GetThemeTextExtent;
extern decltype(&::GetThemeTextMetrics) GetThemeTextMetrics;
extern decltype(&::GetWindowTheme) GetWindowTheme;
extern decltype(&::HitTestThemeBackground) HitTestThemeBackground;
extern decltype(&::IsAppThemed) IsAppThemed;
extern decltype(&::IsThemeActive) IsThemeActive;
extern decltype(&::IsThemePartDefined) IsThemePartDefined;
extern decltype(&::IsThemeBackgroundPartiallyTransparent) IsThemeBackgroundPartiallyTransparent;
extern decltype(&::IsThemeDialogTextureEnabled) IsThemeDialogTextureEnabled;
extern decltype(&::OpenThemeData) OpenThemeData;
extern decltype(&::SetThemeAppProperties) SetThemeAppProperties;
extern decltype(&::SetWindowTheme) SetWindowTheme;
}  // namespace dxUxTheme

// Windows 5.1 or later (where the theme library can exist).
bool WindowsIsXPOrNewer();
bool IsUxThemeLoaded();

// Forwarders: the bound entry point with the same arguments. Callers first ask
// ThemedDrawingAvailable, ThemesAvailableForTypes or GetThemeHandle; a forwarder whose
// entry point is not bound fails (E_HANDLE, null, FALSE) rather than calling nothing.
HTHEME ThemeOpenData(HWND AWindow, LPCWSTR AClassList);
HRESULT ThemeCloseData(HTHEME ATheme);
HRESULT ThemeDrawBackground(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect,
                            const RECT* AClipRect = nullptr);
HRESULT ThemeDrawBackgroundRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect,
                                const RECT* AClipRect = nullptr);
HRESULT ThemeDrawText(HTHEME ATheme, HDC DC, int APartId, int AStateId, LPCWSTR AText, int ACharCount, DWORD ATextFlags,
                      DWORD ATextFlags2, const RECT* ARect);
HRESULT ThemeGetBackgroundContentRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ABoundingRect,
                                      RECT* AContentRect);
HRESULT ThemeGetPartSize(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect, THEMESIZE ASize,
                         SIZE* APartSize);
// The part's size with no rectangle given.
HRESULT ThemeGetPartSizeDefault(HTHEME ATheme, HDC DC, int APartId, int AStateId, THEMESIZE ASize, SIZE* APartSize);
HRESULT ThemeGetBackgroundRegion(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect, HRGN* ARegion);
HRESULT ThemeDrawEdge(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ADestRect, UINT AEdge, UINT AFlags,
                      RECT* AContentRect);
BOOL ThemeIsBackgroundPartiallyTransparent(HTHEME ATheme, int APartId, int AStateId);
HRESULT ThemeGetColor(HTHEME ATheme, int APartId, int AStateId, int APropId, COLORREF* AColor);
BOOL ThemeIsActive();
HRESULT ThemeGetCurrentName(LPWSTR AThemeFileName, int AMaxNameChars, LPWSTR AColorBuff, int AMaxColorChars,
                            LPWSTR ASizeBuff, int AMaxSizeChars);
// The parent's background under ARect; the font selected into DC survives the call.
HRESULT ThemeDrawParentBackground(HWND AWindow, HDC DC, const RECT* ARect);
