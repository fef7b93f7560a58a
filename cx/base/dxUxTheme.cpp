/*
 * Loads UxTheme.dll at start-up on Windows 5.1 or later and looks up each entry point by name into
 * a function pointer. One macro list yields the definitions, the binding and the clearing, so a
 * name added there is handled in all three. The Theme functions go through Forward, which answers
 * a failure value when the pointer is null, so they can be called with no library loaded. The
 * pointers are bound when the unit starts and cleared when it ends.
 */
#include "cx/base/dxUxTheme.h"

#include "platform/core/units.h"
#include "platform/shell/modules.h"
#include "platform/winctrls/winctrls.h"

// The entry points in the order they are bound. (The formatter lays this list out
// differently each time it runs, so it is kept as written.)
// clang-format off
#define DX_UXTHEME_ENTRY_POINTS(X) \
  X(CloseThemeData) \
  X(DrawThemeBackground) \
  X(DrawThemeEdge) \
  X(DrawThemeIcon) \
  X(DrawThemeParentBackground) \
  X(DrawThemeText) \
  X(EnableThemeDialogTexture) \
  X(GetCurrentThemeName) \
  X(GetThemeAppProperties) \
  X(GetThemeBackgroundContentRect) \
  X(GetThemeBackgroundRegion) \
  X(GetThemeBackgroundExtent) \
  X(GetThemeBool) \
  X(GetThemeColor) \
  X(GetThemeDocumentationProperty) \
  X(GetThemeEnumValue) \
  X(GetThemeFilename) \
  X(GetThemeFont) \
  X(GetThemeInt) \
  X(GetThemeIntList) \
  X(GetThemeMargins) \
  X(GetThemeMetric) \
  X(GetThemePartSize) \
  X(GetThemePosition) \
  X(GetThemePropertyOrigin) \
  X(GetThemeRect) \
  X(GetThemeString) \
  X(GetThemeSysBool) \
  X(GetThemeSysColor) \
  X(GetThemeSysColorBrush) \
  X(GetThemeSysFont) \
  X(GetThemeSysInt) \
  X(GetThemeSysSize) \
  X(GetThemeSysString) \
  X(GetThemeTextExtent) \
  X(GetThemeTextMetrics) \
  X(GetWindowTheme) \
  X(HitTestThemeBackground) \
  X(IsAppThemed) \
  X(IsThemeActive) \
  X(IsThemePartDefined) \
  X(IsThemeBackgroundPartiallyTransparent) \
  X(IsThemeDialogTextureEnabled) \
  X(OpenThemeData) \
  X(SetThemeAppProperties) \
  X(SetWindowTheme)
// clang-format on

namespace dxUxTheme {
// The leading :: names the library's own declaration. Without it the type would be taken from the
// pointer of the same name in this namespace.
#define DX_DEFINE_ENTRY(Name) decltype(&::Name) Name = nullptr;
DX_UXTHEME_ENTRY_POINTS(DX_DEFINE_ENTRY)
#undef DX_DEFINE_ENTRY
}  // namespace dxUxTheme

namespace {

bool g_isXP = false;
HMODULE g_library = nullptr;

template <class P>
void Bind(P& Slot, const char* Name) {
  // GetProcAddress answers null for a name the library does not export, so on a system with fewer
  // entry points just those slots stay null and the rest work.
  Slot = reinterpret_cast<P>(GetProcAddress(g_library, Name));
}

void BindEntryPoints() {
// The same macro argument gives the slot and the text looked up, so a pointer cannot be bound
// under another function's name.
#define DX_BIND_ENTRY(Name) Bind(dxUxTheme::Name, #Name);
  DX_UXTHEME_ENTRY_POINTS(DX_BIND_ENTRY)
#undef DX_BIND_ENTRY
}

void ClearEntryPoints() {
#define DX_CLEAR_ENTRY(Name) dxUxTheme::Name = nullptr;
  DX_UXTHEME_ENTRY_POINTS(DX_CLEAR_ENTRY)
#undef DX_CLEAR_ENTRY
}

void InitDxUxTheme() {
  OSVERSIONINFOA info{};
  // GetVersionEx needs the structure's size filled in before the call and fails without it.
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);  // 148
  // Version 5.0 is refused, 5.1 passes by its minor number, and 6.0 passes by the major number
  // alone. A failed GetVersionEx counts as too old.
  g_isXP = GetVersionEx(&info) && (info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion != 0));
  InitCommonControls();
  if (!g_isXP) return;
  // The load may fail even on a new enough system. g_library then stays null, which is why
  // IsUxThemeLoaded is a separate question from WindowsIsXPOrNewer.
  g_library = LoadLibraryA("UxTheme.dll");
  if (g_library) BindEntryPoints();
}

void DoneDxUxTheme() {
  if (!g_library) return;
  FreeLibrary(g_library);
  g_library = nullptr;
  // The addresses point into the library just released, so they are set to null and a late call
  // through Forward fails instead of jumping there.
  ClearEntryPoints();
}

BRI_REGISTER_UNIT({3, 0}, {"dxUxTheme", &InitDxUxTheme, &DoneDxUxTheme});

// Calls a bound entry point, or answers Failed when it is not bound.
template <class F, class R, class... A>
R Forward(F* Entry, R Failed, A... Args) {
  // The return type is taken from Failed alone, so the failure value must carry it: with a bare
  // nullptr in ThemeOpenData it would be nullptr_t, to which an HTHEME does not convert.
  return Entry ? Entry(Args...) : Failed;
}

}  // namespace

bool WindowsIsXPOrNewer() { return g_isXP; }

bool IsUxThemeLoaded() { return g_library != nullptr; }

HTHEME ThemeOpenData(HWND AWindow, LPCWSTR AClassList) {
  return Forward(dxUxTheme::OpenThemeData, HTHEME(nullptr), AWindow, AClassList);
}

HRESULT ThemeCloseData(HTHEME ATheme) { return Forward(dxUxTheme::CloseThemeData, E_HANDLE, ATheme); }

HRESULT ThemeDrawBackground(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect,
                            const RECT* AClipRect) {
  return Forward(dxUxTheme::DrawThemeBackground, E_HANDLE, ATheme, DC, APartId, AStateId, ARect, AClipRect);
}

HRESULT ThemeDrawBackgroundRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect,
                                const RECT* AClipRect) {
  return ThemeDrawBackground(ATheme, DC, APartId, AStateId, ARect, AClipRect);
}

HRESULT ThemeDrawText(HTHEME ATheme, HDC DC, int APartId, int AStateId, LPCWSTR AText, int ACharCount, DWORD ATextFlags,
                      DWORD ATextFlags2, const RECT* ARect) {
  return Forward(dxUxTheme::DrawThemeText, E_HANDLE, ATheme, DC, APartId, AStateId, AText, ACharCount, ATextFlags,
                 ATextFlags2, ARect);
}

HRESULT ThemeGetBackgroundContentRect(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ABoundingRect,
                                      RECT* AContentRect) {
  return Forward(dxUxTheme::GetThemeBackgroundContentRect, E_HANDLE, ATheme, DC, APartId, AStateId, ABoundingRect,
                 AContentRect);
}

HRESULT ThemeGetPartSize(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect, THEMESIZE ASize,
                         SIZE* APartSize) {
  return Forward(dxUxTheme::GetThemePartSize, E_HANDLE, ATheme, DC, APartId, AStateId, ARect, ASize, APartSize);
}

HRESULT ThemeGetPartSizeDefault(HTHEME ATheme, HDC DC, int APartId, int AStateId, THEMESIZE ASize, SIZE* APartSize) {
  return ThemeGetPartSize(ATheme, DC, APartId, AStateId, nullptr, ASize, APartSize);
}

HRESULT ThemeGetBackgroundRegion(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ARect, HRGN* ARegion) {
  return Forward(dxUxTheme::GetThemeBackgroundRegion, E_HANDLE, ATheme, DC, APartId, AStateId, ARect, ARegion);
}

HRESULT ThemeDrawEdge(HTHEME ATheme, HDC DC, int APartId, int AStateId, const RECT* ADestRect, UINT AEdge, UINT AFlags,
                      RECT* AContentRect) {
  return Forward(dxUxTheme::DrawThemeEdge, E_HANDLE, ATheme, DC, APartId, AStateId, ADestRect, AEdge, AFlags,
                 AContentRect);
}

BOOL ThemeIsBackgroundPartiallyTransparent(HTHEME ATheme, int APartId, int AStateId) {
  return Forward(dxUxTheme::IsThemeBackgroundPartiallyTransparent, BOOL(FALSE), ATheme, APartId, AStateId);
}

HRESULT ThemeGetColor(HTHEME ATheme, int APartId, int AStateId, int APropId, COLORREF* AColor) {
  return Forward(dxUxTheme::GetThemeColor, E_HANDLE, ATheme, APartId, AStateId, APropId, AColor);
}

// FALSE when not bound, so the theme manager sees a missing entry point as themes being switched
// off.
BOOL ThemeIsActive() { return Forward(dxUxTheme::IsThemeActive, BOOL(FALSE)); }

HRESULT ThemeGetCurrentName(LPWSTR AThemeFileName, int AMaxNameChars, LPWSTR AColorBuff, int AMaxColorChars,
                            LPWSTR ASizeBuff, int AMaxSizeChars) {
  // Answers E_FAIL when not bound, where the forwarders taking a theme handle answer E_HANDLE. A
  // caller that compares against one code has to know which.
  return Forward(dxUxTheme::GetCurrentThemeName, E_FAIL, AThemeFileName, AMaxNameChars, AColorBuff, AMaxColorChars,
                 ASizeBuff, AMaxSizeChars);
}

HRESULT ThemeDrawParentBackground(HWND AWindow, HDC DC, const RECT* ARect) {
  // Drawing the parent may leave another font selected in the DC.
  HGDIOBJ font = GetCurrentObject(DC, OBJ_FONT);
  const HRESULT result = Forward(dxUxTheme::DrawThemeParentBackground, E_HANDLE, AWindow, DC, ARect);
  // Done whatever the result, so a failed call leaves the font restored as well.
  SelectObject(DC, font);
  return result;
}
