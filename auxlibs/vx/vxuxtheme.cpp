/*
 * Loads the theme library and fills a global table of function pointers by name, with a flag that
 * says whether the load succeeded. Binding comes before the table is used, and freeing gives back
 * the reference that the load took.
 */
#include "auxlibs/vx/vxuxtheme.h"

TUxThemeEntryPoints UxTheme;
bool ThemeLibraryLoaded = false;
HMODULE ThemeLibrary = nullptr;

namespace {

// The slot's own type decides the cast, so name and slot have to belong together: the compiler
// cannot notice a mismatched pair. GetProcAddress returns null for a name the library lacks, which
// leaves that one slot null and the others usable.
template <class P>
void Bind(P& Slot, const char* Name) {
  Slot = reinterpret_cast<P>(GetProcAddress(ThemeLibrary, Name));
}

}  // namespace

void BindUxThemeLibrary() {
  // Clearing first means that a failed load leaves no pointers from an earlier binding.
  UxTheme = TUxThemeEntryPoints{};
  ThemeLibrary = LoadLibraryA("UxTheme.dll");
  ThemeLibraryLoaded = ThemeLibrary != nullptr;
  if (!ThemeLibraryLoaded) return;
  TUxThemeEntryPoints& t = UxTheme;
  Bind(t.DrawThemeEdge, "DrawThemeEdge");
  Bind(t.DrawThemeBackground, "DrawThemeBackground");
  Bind(t.DrawThemeParentBackground, "DrawThemeParentBackground");
  Bind(t.DrawThemeText, "DrawThemeText");
  Bind(t.DrawThemeIcon, "DrawThemeIcon");
  Bind(t.OpenThemeData, "OpenThemeData");
  Bind(t.CloseThemeData, "CloseThemeData");
  Bind(t.IsThemeBackgroundPartiallyTransparent, "IsThemeBackgroundPartiallyTransparent");
  Bind(t.GetThemeBackgroundContentRect, "GetThemeBackgroundContentRect");
  Bind(t.SetWindowTheme, "SetWindowTheme");
  Bind(t.SetThemeAppProperties, "SetThemeAppProperties");
  Bind(t.IsThemePartDefined, "IsThemePartDefined");
  Bind(t.GetThemeColor, "GetThemeColor");
  Bind(t.GetThemeMetric, "GetThemeMetric");
  Bind(t.GetThemeString, "GetThemeString");
  Bind(t.GetThemeBool, "GetThemeBool");
  Bind(t.GetThemeInt, "GetThemeInt");
  Bind(t.GetThemeEnumValue, "GetThemeEnumValue");
  Bind(t.GetThemePosition, "GetThemePosition");
  Bind(t.GetThemeFont, "GetThemeFont");
  Bind(t.GetThemeRect, "GetThemeRect");
  Bind(t.GetThemeFilename, "GetThemeFilename");
  Bind(t.GetThemeSysColor, "GetThemeSysColor");
  Bind(t.GetThemeSysColorBrush, "GetThemeSysColorBrush");
  Bind(t.GetThemeSysBool, "GetThemeSysBool");
  Bind(t.IsThemeActive, "IsThemeActive");
  Bind(t.IsAppThemed, "IsAppThemed");
  Bind(t.GetWindowTheme, "GetWindowTheme");
  Bind(t.EnableThemeDialogTexture, "EnableThemeDialogTexture");
  Bind(t.IsThemeDialogTextureEnabled, "IsThemeDialogTextureEnabled");
  Bind(t.EnableTheming, "EnableTheming");
  Bind(t.GetCurrentThemeName, "GetCurrentThemeName");
  Bind(t.GetThemePartSize, "GetThemePartSize");
}

void FreeUxThemeLibrary() {
  if (!ThemeLibrary) return;
  FreeLibrary(ThemeLibrary);
  // With the handle null, a second call returns at the test above instead of freeing twice.
  ThemeLibrary = nullptr;
}
