// The visual-styles library bound at run time: the component library never links to it,
// so one unit loads "UxTheme.dll" at start-up, looks up every entry point it may need and
// says whether the library is there. Callers test the flag and the entry point they need.
#pragma once

#include "platform/shell/modules.h"
#include "platform/vcl/themes.h"

// One pointer per entry point, each with the signature of the function of that name
// (the platform's own where it offers one); null when the library or the entry point is
// missing.
struct TUxThemeEntryPoints {
  LONG (*DrawThemeEdge)(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*) = nullptr;
  decltype(&::DrawThemeBackground) DrawThemeBackground = nullptr;
  decltype(&::DrawThemeParentBackground) DrawThemeParentBackground = nullptr;
  decltype(&::DrawThemeText) DrawThemeText = nullptr;
  LONG (*DrawThemeIcon)(HTHEME, HDC, int, int, const RECT*, void* ImageList, int) = nullptr;
  decltype(&::OpenThemeData) OpenThemeData = nullptr;
  decltype(&::CloseThemeData) CloseThemeData = nullptr;
  decltype(&::IsThemeBackgroundPartiallyTransparent) IsThemeBackgroundPartiallyTransparent = nullptr;
  LONG (*GetThemeBackgroundContentRect)(HTHEME, HDC, int, int, const RECT*, RECT*) = nullptr;
  LONG (*SetWindowTheme)(HWND, const WideChar*, const WideChar*) = nullptr;
  decltype(&::SetThemeAppProperties) SetThemeAppProperties = nullptr;
  BOOL (*IsThemePartDefined)(HTHEME, int, int) = nullptr;
  decltype(&::GetThemeColor) GetThemeColor = nullptr;
  LONG (*GetThemeMetric)(HTHEME, HDC, int, int, int, int*) = nullptr;
  LONG (*GetThemeString)(HTHEME, int, int, int, WideChar*, int) = nullptr;
  LONG (*GetThemeBool)(HTHEME, int, int, int, BOOL*) = nullptr;
  LONG (*GetThemeInt)(HTHEME, int, int, int, int*) = nullptr;
  LONG (*GetThemeEnumValue)(HTHEME, int, int, int, int*) = nullptr;
  LONG (*GetThemePosition)(HTHEME, int, int, int, POINT*) = nullptr;
  LONG (*GetThemeFont)(HTHEME, HDC, int, int, int, void* LogFont) = nullptr;
  LONG (*GetThemeRect)(HTHEME, int, int, int, RECT*) = nullptr;
  LONG (*GetThemeFilename)(HTHEME, int, int, int, WideChar*, int) = nullptr;
  COLORREF (*GetThemeSysColor)(HTHEME, int) = nullptr;
  HBRUSH (*GetThemeSysColorBrush)(HTHEME, int) = nullptr;
  BOOL (*GetThemeSysBool)(HTHEME, int) = nullptr;
  decltype(&::IsThemeActive) IsThemeActive = nullptr;
  decltype(&::IsAppThemed) IsAppThemed = nullptr;
  HTHEME (*GetWindowTheme)(HWND) = nullptr;
  LONG (*EnableThemeDialogTexture)(HWND, DWORD) = nullptr;
  BOOL (*IsThemeDialogTextureEnabled)(HWND) = nullptr;
  LONG (*EnableTheming)(BOOL) = nullptr;
  LONG (*GetCurrentThemeName)(WideChar*, int, WideChar*, int, WideChar*, int) = nullptr;
  LONG (*GetThemePartSize)(HTHEME, HDC, int, int, const RECT*, int, SIZE*) = nullptr;
};

extern TUxThemeEntryPoints UxTheme;
extern bool ThemeLibraryLoaded;
extern HMODULE ThemeLibrary;

// Start-up: loads the library and looks the 33 names up, in order. A missing library
// leaves every pointer null and the flag false; nothing is shown.
void BindUxThemeLibrary();
// Exit: frees the library (the pointers and the flag stay as they are).
void FreeUxThemeLibrary();
