// The theme library's entry points over the built-in style's table.
#include "platform/uxtheme/uxtheme.h"

#include "platform/uxtheme/themetable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace uxtheme;

namespace {

// The master switch. While it is false, ClassOf refuses every handle, so drawing and property
// reads through a theme fail with E_HANDLE and OpenThemeData opens nothing. SetThemesEnabled flips
// it and tells the windows.
bool g_enabled = false;
// Of these flags, the code below tests STAP_ALLOW_CONTROLS alone, through IsAppThemed. Clearing it
// stops new themes from being opened, but a handle opened earlier goes on drawing, because ClassOf
// looks at g_enabled only.
DWORD g_appProperties = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;
// Draws one image of an image list for DrawThemeIcon. It stays null until SetThemeImageListDraw
// supplies it, and until then DrawThemeIcon answers E_NOTIMPL.
TThemeImageListDraw g_drawImage = nullptr;

constexpr const char16_t* kFileName = u"Brisquell.msstyles";
constexpr const char16_t* kColorName = u"NormalColor";
constexpr const char16_t* kSizeName = u"NormalSize";
std::u16string g_fileName = kFileName, g_colorName = kColorName, g_sizeName = kSizeName;

// Window properties: the theme last opened for the window, SetWindowTheme's switch and
// class list (an index into the interned lists), the dialog texture flags.
constexpr const char* kPropTheme = "BriUxTheme";
constexpr const char* kPropOff = "BriUxThemeOff";
constexpr const char* kPropIdList = "BriUxThemeIdList";
constexpr const char* kPropTexture = "BriUxThemeTexture";
// Lists are only ever appended here, never removed or reordered: windows hold positions in this
// vector as property values, and a removal would make those point at another window's list.
std::vector<std::u16string>& IdLists() {
  static std::vector<std::u16string> lists;
  return lists;
}

// A theme handle is the address of a class in the static table, so there is nothing to allocate or
// count. The handle is compared with each entry before use and never dereferenced first; a stale
// or foreign value therefore yields null instead of a bad read.
const TClassDef* ClassOf(HTHEME t) {
  if (!t || !g_enabled) return nullptr;
  for (const TClassDef& c : Classes())
    if (reinterpret_cast<HTHEME>(const_cast<TClassDef*>(&c)) == t) return &c;
  return nullptr;
}

// What Find leaves for the rest of a call. Part may be used without a test only after a successful
// Find with NeedsPart true; otherwise part 0 leaves it null.
struct TRef {
  const TClassDef* Class = nullptr;
  const TPartDef* Part = nullptr;  // null for part 0, the class itself
  int State = 0;
};

// The class, part and state a call names: E_HANDLE for a theme that is not open, E_INVALIDARG
// for a part or state the class does not have (or part 0 where a part is needed).
HRESULT Find(HTHEME Theme, int PartId, int StateId, TRef& Ref, bool NeedsPart) {
  Ref.Class = ClassOf(Theme);
  if (!Ref.Class) return E_HANDLE;
  Ref.State = StateId;
  // Part 0 succeeds here without a check of the state, since a class has no states to compare it
  // with.
  if (PartId == 0) return NeedsPart ? E_INVALIDARG : S_OK;
  Ref.Part = FindPart(*Ref.Class, PartId);
  // State 0 is valid for every part and stands for the part's own values. A part with 4 states
  // thus accepts 0 to 4 and refuses 5 and -1.
  if (!Ref.Part || StateId < 0 || StateId > Ref.Part->States) return E_INVALIDARG;
  return S_OK;
}

// Folds ASCII letters only, so name comparisons do not depend on the locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

// Takes the first name in the list that the style knows, so the caller's order is its preference.
// "Foo;Explorer::Button" tries "Foo", finds no such class, then cuts the second name to "Button"
// and looks that up. Null when no name matches.
const TClassDef* ClassNamed(std::u16string_view list) {
  while (!list.empty()) {
    const size_t semi = list.find(u';');
    std::u16string_view name = list.substr(0, semi);
    list = semi == std::u16string_view::npos ? std::u16string_view() : list.substr(semi + 1);
    const size_t scope = name.rfind(u"::");  // "SubApp::Class": the style has no sub-applications
    // The scope goes before the blanks are trimmed, so that a blank right after "::" is removed as
    // well.
    if (scope != std::u16string_view::npos) name = name.substr(scope + 2);
    while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
    for (const TClassDef& c : Classes())
      if (SameName(name, c.Name)) return &c;
  }
  return nullptr;
}

HRESULT CopyText(std::u16string_view s, LPWSTR buff, int max) {
  if (!buff || max <= 0) return E_INVALIDARG;
  // max counts the terminator, and a text that is too long is cut without an error: "NormalColor"
  // with max 7 gives n = min(11, 6) = 6, so "Normal" and the terminator are written and S_OK is
  // returned.
  const size_t n = std::min(s.size(), static_cast<size_t>(max - 1));
  std::copy_n(s.begin(), n, buff);
  buff[n] = u'\0';
  return S_OK;
}

// A colour of the look, the class or the style as a whole, with where it was found.
COLORREF FindColor(const TRef& r, int prop, PROPERTYORIGIN* origin) {
  // Every way out passes through here, so the origin, when asked for, is always set along with the
  // colour, even for a colour that was not found.
  auto found = [&](COLORREF c, PROPERTYORIGIN o) {
    if (origin) *origin = o;
    return c;
  };
  // The search goes from the narrowest level to the widest: the state's look, the class, then the
  // defaults of the whole style. A kNone at one level means "ask the next one". A text colour
  // missing from both look and class ends as the system's button text colour with PO_GLOBAL.
  if (r.Part) {
    const TLook& k = LookOf(*r.Part, r.State);
    COLORREF c = kNone;
    switch (prop) {
      case TMT_FILLCOLOR: c = k.Fill; break;
      // A look with Fill alone is a solid colour, so it reports no first gradient colour of its
      // own; the class may still give one.
      case TMT_GRADIENTCOLOR1: c = k.Fill2 != kNone ? k.Fill : kNone; break;
      case TMT_GRADIENTCOLOR2: c = k.Fill2; break;
      case TMT_BORDERCOLOR: c = k.Border; break;
      case TMT_TEXTCOLOR: c = k.Text; break;
      case TMT_GLYPHTEXTCOLOR: c = k.Glyph; break;
      case TMT_ACCENTCOLORHINT: c = k.Accent; break;
    }
    // kNone is tested on the table value before it is resolved. State 0 reads the first look but
    // counts as the part's own value, hence PO_PART.
    if (c != kNone) return found(Resolve(c), r.State > 0 ? PO_STATE : PO_PART);
  }
  COLORREF c = kNone;
  switch (prop) {
    case TMT_BORDERCOLOR: c = r.Class->Border; break;
    case TMT_FILLCOLOR: c = r.Class->Fill; break;
    case TMT_TEXTCOLOR: c = r.Class->Text; break;
    case TMT_GRADIENTCOLOR1: c = r.Class->Gradient1; break;
    case TMT_GRADIENTCOLOR2: c = r.Class->Gradient2; break;
  }
  if (c != kNone) return found(Resolve(c), PO_CLASS);
  // The edge colours appear at this level only, so edges come out in the system's colours whatever
  // the class or part.
  switch (prop) {
    case TMT_TEXTCOLOR: c = Sys(COLOR_BTNTEXT); break;
    case TMT_EDGELIGHTCOLOR: c = Sys(COLOR_3DLIGHT); break;
    case TMT_EDGEHIGHLIGHTCOLOR: c = Sys(COLOR_BTNHIGHLIGHT); break;
    case TMT_EDGESHADOWCOLOR: c = Sys(COLOR_BTNSHADOW); break;
    case TMT_EDGEDKSHADOWCOLOR: c = Sys(COLOR_3DDKSHADOW); break;
    case TMT_EDGEFILLCOLOR: c = Sys(COLOR_BTNFACE); break;
    case TMT_TRANSPARENTCOLOR: c = RGB(255, 0, 255); break;
  }
  if (c != kNone) return found(Resolve(c), PO_GLOBAL);
  return found(kNone, PO_NOTFOUND);
}

// Whether the part draws a line in its look's border colour.
bool DrawsBorder(const TPartDef& p, const TLook& k) {
  switch (p.Paint) {
    case TPaint::None:
    case TPaint::Fill:
    case TPaint::Glyph: return false;
    // A tool button without a fill paints no face or frame, so a border colour in such a look does
    // not count.
    case TPaint::ToolButton: return k.Border != kNone && k.Fill != kNone;
    default: return k.Border != kNone;
  }
}

// Whether the part fills its background with its look's fill colour.
bool FillsBackground(const TPartDef& p, const TLook& k) {
  switch (p.Paint) {
    case TPaint::None:
    case TPaint::GroupBox:
    case TPaint::Glyph:
    case TPaint::Separator: return false;
    default: return k.Fill != kNone;
  }
}

// The part's own values other than colours; false when it has no such property.
bool FindInt(const TRef& r, int prop, int& value) {
  if (!r.Part) return false;
  const TPartDef& p = *r.Part;
  const TLook& k = LookOf(p, r.State);
  switch (prop) {
    case TMT_IMAGECOUNT: value = p.States; return true;
    case TMT_BORDERSIZE:
      if (!DrawsBorder(p, k)) return false;
      value = 1;
      return true;
    case TMT_TRANSPARENT: value = p.Transparent; return true;
    // True for a group box with a border colour: it draws the line, and FillsBackground denies a
    // fill for that kind even when the look holds a fill colour.
    case TMT_BORDERONLY: value = DrawsBorder(p, k) && !FillsBackground(p, k); return true;
    case TMT_BGFILL: value = FillsBackground(p, k); return true;
    case TMT_AUTOSIZE: value = p.DrawsTrueSize; return true;
    case TMT_BGTYPE: value = p.Paint == TPaint::None ? BT_NONE : BT_BORDERFILL; return true;
    case TMT_BORDERTYPE:
      // Both cut shapes, CutCorners and CutTop, are reported as round rectangles, the nearest of
      // the three border types used here.
      value = p.Shape == TShape::Ellipse ? BT_ELLIPSE : p.Shape == TShape::Rect ? BT_RECT : BT_ROUNDRECT;
      return true;
    case TMT_FILLTYPE: value = k.Fill2 != kNone ? FT_VERTGRADIENT : FT_SOLID; return true;
    case TMT_SIZINGTYPE:
      // The radio button is named apart because its circle keeps a fixed size in any rectangle,
      // whatever its DrawsTrueSize flag says.
      value = p.DrawsTrueSize || p.Paint == TPaint::RadioButton ? ST_TRUESIZE : ST_STRETCH;
      return true;
  }
  return false;
}

bool IsBoolProp(int prop) {
  return prop == TMT_TRANSPARENT || prop == TMT_AUTOSIZE || prop == TMT_BORDERONLY || prop == TMT_BGFILL;
}
bool IsIntProp(int prop) { return prop == TMT_IMAGECOUNT || prop == TMT_BORDERSIZE; }
// A range test, which relies on the enumeration properties having consecutive ids from TMT_BGTYPE
// to TMT_SIZINGTYPE. An id inside the range that FindInt does not handle still ends as not found.
bool IsEnumProp(int prop) { return prop >= TMT_BGTYPE && prop <= TMT_SIZINGTYPE; }

bool FindMargins(const TRef& r, int prop, MARGINS& m) {
  if (!r.Part) return false;
  switch (prop) {
    case TMT_CONTENTMARGINS: m = r.Part->Content; return true;
    case TMT_CAPTIONMARGINS:
      if (!r.Part->Text) return false;
      m = r.Part->Content;
      return true;
    case TMT_SIZINGMARGINS: {
      // The only part of the drawing that must not stretch is the one-pixel line, so the sizing
      // margins are 1 on each side with a border and 0 without.
      const int b = DrawsBorder(*r.Part, LookOf(*r.Part, r.State)) ? 1 : 0;
      m = {b, b, b, b};
      return true;
    }
  }
  return false;
}

bool FindSize(const TRef& r, int prop, SIZE& s) {
  if (!r.Part) return false;
  // Any other property leaves the size at 0 x 0, which the next line reports as not found. One
  // positive dimension is enough, so a part may fix its width or height alone.
  s = prop == TMT_MINSIZE ? r.Part->Min : prop == TMT_NORMALSIZE ? r.Part->True : SIZE{};
  return s.cx > 0 || s.cy > 0;
}

// The system's fonts by their theme ids; false for another id.
bool SystemFont(int id, LOGFONTW& font) {
  NONCLIENTMETRICSA m{};
  // The call needs the structure's size filled in beforehand; it tells the system which layout the
  // caller expects.
  m.cbSize = sizeof m;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) return false;
  switch (id) {
    case TMT_CAPTIONFONT: font = WideLogFont(m.lfCaptionFont); return true;
    case TMT_SMALLCAPTIONFONT: font = WideLogFont(m.lfSmCaptionFont); return true;
    case TMT_MENUFONT: font = WideLogFont(m.lfMenuFont); return true;
    case TMT_STATUSFONT: font = WideLogFont(m.lfStatusFont); return true;
    case TMT_MSGBOXFONT:
    case TMT_ICONTITLEFONT: font = WideLogFont(m.lfMessageFont); return true;
  }
  return false;
}

// One ring of an edge: the bottom and right lines own the corners they share with the
// top and left ones; the rectangle shrinks by the sides drawn.
void EdgeRing(HDC dc, RECT& r, COLORREF tl, COLORREF br, UINT sides) {
  auto fill = [&](const RECT& x, COLORREF c) {
    // A small rectangle can be used up by an earlier ring; its empty or inverted strips are
    // skipped.
    if (x.Width() <= 0 || x.Height() <= 0) return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &x, b);
    DeleteObject(b);
  };
  if (sides & BF_BOTTOM) fill(RECT(r.Left, r.Bottom - 1, r.Right, r.Bottom), br);
  if (sides & BF_RIGHT) fill(RECT(r.Right - 1, r.Top, r.Right, r.Bottom), br);
  if (sides & BF_TOP) fill(RECT(r.Left, r.Top, r.Right - ((sides & BF_RIGHT) ? 1 : 0), r.Top + 1), tl);
  if (sides & BF_LEFT) fill(RECT(r.Left, r.Top, r.Left + 1, r.Bottom - ((sides & BF_BOTTOM) ? 1 : 0)), tl);
  // The sides move only after all four lines are drawn, because each line is computed from the
  // rectangle as it came in.
  if (sides & BF_LEFT) ++r.Left;
  if (sides & BF_TOP) ++r.Top;
  if (sides & BF_RIGHT) --r.Right;
  if (sides & BF_BOTTOM) --r.Bottom;
}

}  // namespace

BOOL IsThemeActive() { return g_enabled ? TRUE : FALSE; }
BOOL IsAppThemed() { return g_enabled && (g_appProperties & STAP_ALLOW_CONTROLS) ? TRUE : FALSE; }
void SetThemeAppProperties(DWORD Flags) { g_appProperties = Flags; }
DWORD GetThemeAppProperties() { return g_appProperties; }

void SetThemesEnabled(bool Enabled) {
  if (g_enabled == Enabled) return;
  // Set before the messages go out: SendMessage runs each window's handler at once, and a handler
  // that reopens its theme must already see the new state. Calls that change nothing return above
  // and send no messages.
  g_enabled = Enabled;
  EnumWindows(
      [](HWND w, LPARAM) -> BOOL {
        SendMessageA(w, WM_THEMECHANGED, 0, 0);
        return TRUE;
      },
      0);
}

// A null name brings back that name's default. This changes only what GetCurrentThemeName reports;
// the table that is drawn stays the same and no window is told.
void SetCurrentThemeName(LPCWSTR ThemeFileName, LPCWSTR ColorName, LPCWSTR SizeName) {
  g_fileName = ThemeFileName ? ThemeFileName : kFileName;
  g_colorName = ColorName ? ColorName : kColorName;
  g_sizeName = SizeName ? SizeName : kSizeName;
}

void SetThemeImageListDraw(TThemeImageListDraw Draw) { g_drawImage = Draw; }

HRESULT GetCurrentThemeName(LPWSTR ThemeFileName, int MaxNameChars, LPWSTR ColorBuff, int MaxColorChars,
                            LPWSTR SizeBuff, int MaxSizeChars) {
  // Each of the three buffers is optional; a null one is passed over.
  if (!g_enabled) return E_PROP_ID_UNSUPPORTED;
  if (ThemeFileName) CopyText(g_fileName, ThemeFileName, MaxNameChars);
  if (ColorBuff) CopyText(g_colorName, ColorBuff, MaxColorChars);
  if (SizeBuff) CopyText(g_sizeName, SizeBuff, MaxSizeChars);
  return S_OK;
}

HRESULT GetThemeDocumentationProperty(LPCWSTR ThemeName, LPCWSTR PropertyName, LPWSTR ValueBuff, int MaxValChars) {
  if (!ThemeName || !PropertyName) return E_POINTER;
  // The document of the built-in style's file, whether or not the style is on.
  if (!SameName(ThemeName, kFileName)) return E_INVALIDARG;
  static constexpr struct {
    const char16_t* Name;
    const char16_t* Value;
  } kDoc[] = {{u"DisplayName", u"Brisquell"},
              {u"ThemeName", u"Brisquell"},
              {u"ToolTip", u"The built-in style: flat faces with a dark blue outline"},
              {u"author", u"Brisquell"}};
  for (const auto& d : kDoc)
    if (SameName(PropertyName, d.Name)) return CopyText(d.Value, ValueBuff, MaxValChars);
  return E_PROP_ID_UNSUPPORTED;
}

HTHEME OpenThemeData(HWND Window, LPCWSTR ClassList) {
  if (!IsAppThemed() || !ClassList) return nullptr;
  std::u16string_view list = ClassList;
  if (Window) {
    if (GetPropA(Window, kPropOff)) return nullptr;
    // Positions are stored from 1, because GetPropA gives null, that is 0, for a window without
    // the property. The window's own list replaces the caller's ClassList entirely; it is not
    // merged with it.
    if (auto i = reinterpret_cast<uintptr_t>(GetPropA(Window, kPropIdList)); i > 0 && i <= IdLists().size())
      list = IdLists()[i - 1];
  }
  const TClassDef* c = ClassNamed(list);
  if (!c) return nullptr;
  HTHEME t = reinterpret_cast<HTHEME>(const_cast<TClassDef*>(c));
  // Remembered for GetWindowTheme. The last successful open wins; a list with no known class
  // returns above and leaves the earlier handle in place.
  if (Window && IsWindow(Window)) SetPropA(Window, kPropTheme, t);
  return t;
}

// Nothing is released, since handles point into the static table. The table is searched directly
// and not through ClassOf, so a window can still close its theme after the style has been switched
// off.
HRESULT CloseThemeData(HTHEME Theme) {
  for (const TClassDef& c : Classes())
    if (reinterpret_cast<HTHEME>(const_cast<TClassDef*>(&c)) == Theme) return S_OK;
  return E_HANDLE;
}

HTHEME GetWindowTheme(HWND Window) {
  if (!IsAppThemed() || !Window || !IsWindow(Window)) return nullptr;
  HTHEME t = static_cast<HTHEME>(GetPropA(Window, kPropTheme));
  // The property can outlive the style being switched off, so the remembered handle is checked
  // again before it is given out.
  return ClassOf(t) ? t : nullptr;
}

HRESULT SetWindowTheme(HWND Window, LPCWSTR SubAppName, LPCWSTR SubIdList) {
  if (!Window || !IsWindow(Window)) return E_HANDLE;
  // Two empty strings, as opposed to null ones, switch theming off for the window. Any other call
  // clears that switch, so passing two nulls returns the window to its default look.
  const bool off = SubAppName && SubIdList && !*SubAppName && !*SubIdList;
  if (off) SetPropA(Window, kPropOff, reinterpret_cast<HANDLE>(1));
  else RemovePropA(Window, kPropOff);
  if (SubIdList && *SubIdList) {
    auto& lists = IdLists();
    // An equal list is reused, so repeated calls with the same text do not grow the vector. The
    // first list ever stored gives the property value 1, the second 2.
    auto it = std::find(lists.begin(), lists.end(), std::u16string_view(SubIdList));
    if (it == lists.end()) it = lists.insert(lists.end(), SubIdList);
    SetPropA(Window, kPropIdList, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(it - lists.begin() + 1)));
  } else {
    RemovePropA(Window, kPropIdList);
  }
  // The old handle must go before the message: a handler typically opens its theme again, which
  // sets this property, and removing it afterwards would throw the new handle away.
  RemovePropA(Window, kPropTheme);
  SendMessageA(Window, WM_THEMECHANGED, 0, 0);
  return S_OK;
}

HRESULT EnableThemeDialogTexture(HWND Window, DWORD Flags) {
  if (!Window || !IsWindow(Window)) return E_HANDLE;
  // Disable wins when both flags are given; with neither of them the window's setting stays as it
  // was.
  if (Flags & ETDT_DISABLE) RemovePropA(Window, kPropTexture);
  else if (Flags & ETDT_ENABLE) SetPropA(Window, kPropTexture, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Flags)));
  return S_OK;
}

BOOL IsThemeDialogTextureEnabled(HWND Window) {
  if (!IsAppThemed() || !Window || !IsWindow(Window)) return FALSE;
  return (reinterpret_cast<uintptr_t>(GetPropA(Window, kPropTexture)) & ETDT_ENABLE) ? TRUE : FALSE;
}

HRESULT DrawThemeBackground(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Rect, const RECT* Clip) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, true); FAILED(hr)) return hr;
  if (!DC || !Rect) return E_POINTER;
  // Saving and restoring the DC undoes the clip and any state the painter changes, so the caller
  // gets its DC back as it was.
  const int saved = SaveDC(DC);
  if (Clip) IntersectClipRect(DC, Clip->Left, Clip->Top, Clip->Right, Clip->Bottom);
  PaintPart(DC, *r.Part, StateId, *Rect);
  RestoreDC(DC, saved);
  return S_OK;
}

HRESULT DrawThemeEdge(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* DestRect, UINT Edge, UINT Flags,
                      RECT* ContentRect) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, false); FAILED(hr)) return hr;
  if (!DC || !DestRect) return E_POINTER;
  if (Flags & BF_DIAGONAL) return E_NOTIMPL;
  // Part 0 is allowed here, as the colours do not depend on a part. FindColor always has a value
  // for these five properties.
  auto color = [&](int prop) { return FindColor(r, prop, nullptr); };
  const COLORREF light = color(TMT_EDGELIGHTCOLOR), highlight = color(TMT_EDGEHIGHLIGHTCOLOR),
                 shadow = color(TMT_EDGESHADOWCOLOR), dark = color(TMT_EDGEDKSHADOWCOLOR),
                 fill = color(TMT_EDGEFILLCOLOR);
  const UINT sides = Flags & BF_RECT;
  RECT rc = *DestRect;
  const bool flat = Flags & (BF_FLAT | BF_MONO);
  // Flat and mono edges use one colour for all four sides: the shadow colour for flat, the darker
  // one for mono.
  const COLORREF flatLine = (Flags & BF_MONO) ? dark : shadow;
  // The outer ring comes first and shrinks rc, so the inner ring lands just inside it. A raised
  // edge with both rings and all sides on (0, 0, 20, 20) draws at 0 and at 1, and leaves (2, 2,
  // 18, 18) as the middle and the content rectangle.
  if (Edge & BDR_OUTER) {
    if (flat) EdgeRing(DC, rc, flatLine, flatLine, sides);
    else if (Edge & BDR_RAISEDOUTER) EdgeRing(DC, rc, light, dark, sides);
    else EdgeRing(DC, rc, shadow, highlight, sides);
  }
  if (Edge & BDR_INNER) {
    // A flat edge still spends a ring here, painted in the fill colour, so its content rectangle
    // matches that of a raised or sunken edge.
    if (flat) EdgeRing(DC, rc, fill, fill, sides);
    else if (Edge & BDR_RAISEDINNER) EdgeRing(DC, rc, highlight, shadow, sides);
    else EdgeRing(DC, rc, dark, light, sides);
  }
  if ((Flags & BF_MIDDLE) && rc.Width() > 0 && rc.Height() > 0) {
    HBRUSH b = CreateSolidBrush(fill);
    FillRect(DC, &rc, b);
    DeleteObject(b);
  }
  if (ContentRect) *ContentRect = rc;
  return S_OK;
}

HRESULT DrawThemeIcon(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Rect, HIMAGELIST ImageList,
                      int ImageIndex) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, true); FAILED(hr)) return hr;
  if (!DC || !Rect || !ImageList) return E_POINTER;
  if (!g_drawImage) return E_NOTIMPL;
  constexpr UINT kTransparent = 0x0001;  // ILD_TRANSPARENT
  // Only the rectangle's top-left corner is handed on; its width and height do not affect the
  // call.
  return g_drawImage(ImageList, ImageIndex, DC, Rect->Left, Rect->Top, kTransparent) ? S_OK : E_INVALIDARG;
}

HRESULT DrawThemeText(HTHEME Theme, HDC DC, int PartId, int StateId, LPCWSTR Text, int CharCount, DWORD TextFlags,
                      DWORD TextFlags2, const RECT* Rect) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, false); FAILED(hr)) return hr;
  if (!DC || !Text || !Rect) return E_POINTER;
  // A text colour is always found, because the style-wide default stands behind the look and the
  // class. The font is not chosen here: the text uses whatever the caller has selected into the
  // DC.
  const COLORREF color = (TextFlags2 & DTT_GRAYED) ? GetSysColor(COLOR_GRAYTEXT) : FindColor(r, TMT_TEXTCOLOR, nullptr);
  const int mode = SetBkMode(DC, TRANSPARENT);
  const COLORREF old = SetTextColor(DC, color);
  // A copy, since DrawTextW takes a rectangle it may write to (with DT_CALCRECT, for one) and the
  // caller's is const.
  RECT rc = *Rect;
  DrawTextW(DC, Text, CharCount, &rc, TextFlags);
  SetTextColor(DC, old);
  SetBkMode(DC, mode);
  return S_OK;
}

HRESULT DrawThemeParentBackground(HWND Window, HDC DC, const RECT* Rect) {
  HWND parent = Window ? GetParent(Window) : nullptr;
  if (!parent) return E_HANDLE;
  if (!DC) return E_POINTER;
  // Becomes the window's client origin in the parent's coordinates. For a child at (30, 40) the
  // viewport moves by (-30, -40), so what the parent paints at (30, 40) lands on the child's (0,
  // 0).
  POINT o(0, 0);
  MapWindowPoints(Window, parent, &o, 1);
  const int saved = SaveDC(DC);
  // Rect is in the child's coordinates, so the clip must be set before the origin moves;
  // afterwards the same numbers would mean a place in the parent.
  if (Rect) IntersectClipRect(DC, Rect->Left, Rect->Top, Rect->Right, Rect->Bottom);
  OffsetViewportOrgEx(DC, -o.X, -o.Y, nullptr);
  // Background first, then the parent's client content over it; in the other order the erase would
  // cover the content.
  SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
  SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
  RestoreDC(DC, saved);
  return S_OK;
}

namespace {

// The rectangle In moved inwards (Sign 1) or outwards (Sign -1) by the part's content margins.
HRESULT ByContentMargins(HTHEME Theme, int PartId, int StateId, const RECT* In, RECT* Out, int Sign) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, false); FAILED(hr)) return hr;
  if (!In || !Out) return E_POINTER;
  // Part 0 has no margins, so its rectangle comes back unchanged. With margins of 3 all round, (0,
  // 0, 50, 20) becomes (3, 3, 47, 17) for Sign 1, and Sign -1 turns that back into (0, 0, 50, 20).
  // The result is built whole before it is stored, so In and Out may be the same rectangle.
  const MARGINS m = r.Part ? r.Part->Content : MARGINS{};
  *Out = RECT(In->Left + Sign * m.cxLeftWidth, In->Top + Sign * m.cyTopHeight, In->Right - Sign * m.cxRightWidth,
              In->Bottom - Sign * m.cyBottomHeight);
  return S_OK;
}

}  // namespace

HRESULT GetThemeBackgroundContentRect(HTHEME Theme, HDC, int PartId, int StateId, const RECT* BoundingRect,
                                      RECT* ContentRect) {
  return ByContentMargins(Theme, PartId, StateId, BoundingRect, ContentRect, 1);
}

HRESULT GetThemeBackgroundExtent(HTHEME Theme, HDC, int PartId, int StateId, const RECT* ContentRect,
                                 RECT* ExtentRect) {
  return ByContentMargins(Theme, PartId, StateId, ContentRect, ExtentRect, -1);
}

// The region is newly made for each call and belongs to the caller, who deletes it.
HRESULT GetThemeBackgroundRegion(HTHEME Theme, HDC, int PartId, int StateId, const RECT* Rect, HRGN* Region) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, true); FAILED(hr)) return hr;
  if (!Rect || !Region) return E_POINTER;
  *Region = ShapeRegion(*r.Part, *Rect);
  return S_OK;
}

HRESULT GetThemePartSize(HTHEME Theme, HDC, int PartId, int StateId, const RECT* Rect, THEMESIZE Size, SIZE* PartSize) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, true); FAILED(hr)) return hr;
  if (!PartSize) return E_POINTER;
  const TPartDef& p = *r.Part;
  const SIZE margins{p.Content.cxLeftWidth + p.Content.cxRightWidth, p.Content.cyTopHeight + p.Content.cyBottomHeight};
  // Each size falls back on the one before: no minimum means the sum of the content margins, no
  // true size means the minimum. Margins of 4 left and right and 3 above and below, with neither
  // size given, make 8 x 6 for both TS_MIN and TS_TRUE.
  const SIZE min = p.Min.cx > 0 || p.Min.cy > 0 ? p.Min : margins;
  const SIZE truth = p.True.cx > 0 || p.True.cy > 0 ? p.True : min;
  switch (Size) {
    case TS_MIN: *PartSize = min; return S_OK;
    case TS_TRUE: *PartSize = truth; return S_OK;
    case TS_DRAW:
      // With a rectangle the answer is what would really be covered in it, which for a true-size
      // part can be less than the rectangle. Without one, the true size stands in.
      if (Rect) {
        const RECT d = DrawnRect(p, *Rect);
        *PartSize = SIZE{d.Width(), d.Height()};
      } else {
        *PartSize = truth;
      }
      return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT GetThemeTextExtent(HTHEME Theme, HDC DC, int PartId, int StateId, LPCWSTR Text, int CharCount, DWORD TextFlags,
                           const RECT* BoundingRect, RECT* ExtentRect) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, false); FAILED(hr)) return hr;
  if (!DC || !Text || !ExtentRect) return E_POINTER;
  RECT rc = BoundingRect ? *BoundingRect : RECT(0, 0, 0, 0);
  // DT_CALCRECT makes this a measurement: nothing is drawn and rc is adjusted to the text. The
  // bounding rectangle matters mainly for its width, where the flags ask for word breaks.
  DrawTextW(DC, Text, CharCount, &rc, TextFlags | DT_CALCRECT);
  *ExtentRect = rc;
  return S_OK;
}

HRESULT GetThemeTextMetrics(HTHEME Theme, HDC DC, int PartId, int StateId, TEXTMETRICW* Metrics) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, false); FAILED(hr)) return hr;
  if (!DC || !Metrics) return E_POINTER;
  return GetTextMetricsW(DC, Metrics) ? S_OK : E_FAIL;
}

HRESULT HitTestThemeBackground(HTHEME Theme, HDC, int PartId, int StateId, DWORD Options, const RECT* Rect, HRGN Region,
                               POINT Test, WORD* HitTestCode) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, true); FAILED(hr)) return hr;
  if (!Rect || !HitTestCode) return E_POINTER;
  const TPartDef& p = *r.Part;
  // A region passed in stays the caller's and replaces the part's own shape; only the one made
  // here is deleted.
  HRGN shape = Region ? Region : ShapeRegion(p, *Rect);
  const bool inside = PtInRegion(shape, Test.X, Test.Y);
  if (!Region) DeleteObject(shape);
  // A miss is a valid answer, so it returns S_OK with HTNOWHERE.
  if (!inside) {
    *HitTestCode = HTNOWHERE;
    return S_OK;
  }
  // Edges are measured from the rectangle the part really covers, which may be smaller than Rect.
  const RECT d = DrawnRect(p, *Rect);
  int m = DrawsBorder(p, LookOf(p, StateId)) ? 1 : 0;
  // The one metric, the width of a sizing frame, serves all four sides.
  if (Options & HTTB_SYSTEMSIZINGMARGINS) m = GetSystemMetrics(SM_CXSIZEFRAME);
  // Right and bottom are exclusive, hence >=. In (0, 0, 100, 30) with a margin of 1, x = 0 is on
  // the left edge and x = 99 on the right.
  const bool left = Test.X < d.Left + m, right = Test.X >= d.Right - m, top = Test.Y < d.Top + m,
             bottom = Test.Y >= d.Bottom - m;
  const bool sizeLeft = left && (Options & HTTB_RESIZINGBORDER_LEFT),
             sizeRight = right && (Options & HTTB_RESIZINGBORDER_RIGHT),
             sizeTop = top && (Options & HTTB_RESIZINGBORDER_TOP),
             sizeBottom = bottom && (Options & HTTB_RESIZINGBORDER_BOTTOM);
  LRESULT code = HTCLIENT;
  // Corners are tried before plain sides, and a corner needs the resizing option of both its
  // sides. A point on an edge without its option falls through to the caption test, then to
  // HTBORDER. The caption band is as high as the top content margin.
  if (sizeTop) code = sizeLeft ? HTTOPLEFT : sizeRight ? HTTOPRIGHT : HTTOP;
  else if (sizeBottom) code = sizeLeft ? HTBOTTOMLEFT : sizeRight ? HTBOTTOMRIGHT : HTBOTTOM;
  else if (sizeLeft) code = HTLEFT;
  else if (sizeRight) code = HTRIGHT;
  else if ((Options & HTTB_CAPTION) && Test.Y < d.Top + p.Content.cyTopHeight) code = HTCAPTION;
  else if (left || right || top || bottom) code = HTBORDER;
  *HitTestCode = static_cast<WORD>(code);
  return S_OK;
}

BOOL IsThemePartDefined(HTHEME Theme, int PartId, int StateId) {
  // Part 0 counts as not defined here, and a state outside the part's range makes the answer FALSE
  // too.
  TRef r;
  return SUCCEEDED(Find(Theme, PartId, StateId, r, true)) ? TRUE : FALSE;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME Theme, int PartId, int StateId) {
  TRef r;
  if (FAILED(Find(Theme, PartId, StateId, r, true))) return FALSE;
  return r.Part->Transparent ? TRUE : FALSE;
}

namespace {

// A property read: the theme, part and state found, the value's place given, the property
// looked up by Look (false: the style does not give it), the value written only when found.
template <class T, class F>
HRESULT ReadProperty(HTHEME Theme, int PartId, int StateId, T* Out, F Look) {
  TRef r;
  if (HRESULT hr = Find(Theme, PartId, StateId, r, false); FAILED(hr)) return hr;
  if (!Out) return E_POINTER;
  // The value is gathered in a local, so a failed read leaves the caller's variable untouched even
  // if Look has written something.
  T v{};
  if (!Look(r, v)) return E_PROP_ID_UNSUPPORTED;
  *Out = v;
  return S_OK;
}

HRESULT ReadInt(HTHEME Theme, int PartId, int StateId, int PropId, int* Value, bool (*Kind)(int)) {
  return ReadProperty(Theme, PartId, StateId, Value,
                      [&](const TRef& r, int& v) { return Kind(PropId) && FindInt(r, PropId, v); });
}

// What the style keeps none of (lists, texts, file names): found never.
bool NotKept(const TRef&, char16_t&) { return false; }

}  // namespace

HRESULT GetThemeColor(HTHEME Theme, int PartId, int StateId, int PropId, COLORREF* Color) {
  return ReadProperty(Theme, PartId, StateId, Color, [&](const TRef& r, COLORREF& c) {
    c = FindColor(r, PropId, nullptr);
    // An RGB value is never kNone, so kNone can serve as the sign that no level gave the colour.
    return c != kNone;
  });
}

HRESULT GetThemeBool(HTHEME Theme, int PartId, int StateId, int PropId, BOOL* Value) {
  return ReadInt(Theme, PartId, StateId, PropId, Value, &IsBoolProp);
}

HRESULT GetThemeInt(HTHEME Theme, int PartId, int StateId, int PropId, int* Value) {
  return ReadInt(Theme, PartId, StateId, PropId, Value, &IsIntProp);
}

HRESULT GetThemeEnumValue(HTHEME Theme, int PartId, int StateId, int PropId, int* Value) {
  return ReadInt(Theme, PartId, StateId, PropId, Value, &IsEnumProp);
}

HRESULT GetThemeMetric(HTHEME Theme, HDC, int PartId, int StateId, int PropId, int* Value) {
  // Metrics are integers sized for the screen: the style is drawn at 96 dots per inch.
  return ReadInt(Theme, PartId, StateId, PropId, Value, &IsIntProp);
}

HRESULT GetThemeIntList(HTHEME Theme, int PartId, int StateId, int, INTLIST* IntList) {
  return ReadProperty(Theme, PartId, StateId, IntList, [](const TRef&, INTLIST&) { return false; });  // none kept
}

HRESULT GetThemeMargins(HTHEME Theme, HDC, int PartId, int StateId, int PropId, const RECT*, MARGINS* Margins) {
  return ReadProperty(Theme, PartId, StateId, Margins,
                      [&](const TRef& r, MARGINS& m) { return FindMargins(r, PropId, m); });
}

HRESULT GetThemePosition(HTHEME Theme, int PartId, int StateId, int PropId, POINT* Point) {
  return ReadProperty(Theme, PartId, StateId, Point, [&](const TRef& r, POINT& p) {
    SIZE s{};
    // Sizes are handed out as points, x for the width and y for the height. FindSize accepts
    // TMT_MINSIZE and TMT_NORMALSIZE only.
    if (!FindSize(r, PropId, s)) return false;
    p = POINT(s.cx, s.cy);
    return true;
  });
}

HRESULT GetThemeRect(HTHEME Theme, int PartId, int StateId, int PropId, RECT* Rect) {
  return ReadProperty(Theme, PartId, StateId, Rect, [&](const TRef& r, RECT& rc) {
    SIZE s{};
    // The default pane is the part's true size placed at the origin; a part without a true size
    // has none.
    if (PropId != TMT_DEFAULTPANESIZE || !FindSize(r, TMT_NORMALSIZE, s)) return false;
    rc = RECT(0, 0, s.cx, s.cy);
    return true;
  });
}

HRESULT GetThemeFont(HTHEME Theme, HDC, int PartId, int StateId, int PropId, LOGFONTW* Font) {
  // Parts that carry text have the style's font: the system's message font.
  return ReadProperty(Theme, PartId, StateId, Font, [&](const TRef& r, LOGFONTW& f) {
    return PropId == TMT_FONT && r.Part && r.Part->Text && SystemFont(TMT_MSGBOXFONT, f);
  });
}

HRESULT GetThemeString(HTHEME Theme, int PartId, int StateId, int, LPWSTR Buff, int MaxBuffChars) {
  // A buffer without room is passed as null, so it is refused with E_POINTER just like a missing
  // one.
  return ReadProperty(Theme, PartId, StateId, MaxBuffChars > 0 ? Buff : nullptr, &NotKept);
}

HRESULT GetThemeFilename(HTHEME Theme, int PartId, int StateId, int, LPWSTR FileName, int MaxBuffChars) {
  // The style is drawn, not read from image files.
  return ReadProperty(Theme, PartId, StateId, MaxBuffChars > 0 ? FileName : nullptr, &NotKept);
}

HRESULT GetThemePropertyOrigin(HTHEME Theme, int PartId, int StateId, int PropId, PROPERTYORIGIN* Origin) {
  return ReadProperty(Theme, PartId, StateId, Origin, [&](const TRef& r, PROPERTYORIGIN& o) {
    int v = 0;
    MARGINS m{};
    SIZE s{};
    o = PO_NOTFOUND;
    // The lookups run only to learn whether the property exists; their values are dropped. Colours
    // fill in the origin themselves, as they alone can come from a state, the class or the style's
    // defaults.
    if (PropId >= TMT_BORDERCOLOR && PropId <= TMT_ACCENTCOLORHINT) FindColor(r, PropId, &o);
    else if (FindInt(r, PropId, v) || FindMargins(r, PropId, m) || FindSize(r, PropId, s)) o = PO_PART;
    else if (PropId == TMT_FONT && r.Part && r.Part->Text) o = PO_GLOBAL;
    // Always true: an unknown property is a successful answer of PO_NOTFOUND and not an error.
    return true;
  });
}

COLORREF GetThemeSysColor(HTHEME, int ColorId) { return GetSysColor(ColorId); }

HBRUSH GetThemeSysColorBrush(HTHEME Theme, int ColorId) {
  // Without an open theme this is the system's shared brush; with one, a new brush is made that
  // the caller owns.
  if (!ClassOf(Theme)) return GetSysColorBrush(ColorId);
  return CreateSolidBrush(GetThemeSysColor(Theme, ColorId));
}

BOOL GetThemeSysBool(HTHEME, int) { return FALSE; }  // flat menus and the other switches are off

int GetThemeSysSize(HTHEME, int SizeId) { return GetSystemMetrics(SizeId); }

HRESULT GetThemeSysFont(HTHEME, int FontId, LOGFONTW* Font) {
  if (!Font) return E_POINTER;
  // Filled apart from the caller's structure, which changes only on success. No open theme is
  // needed, since the fonts are the system's.
  LOGFONTW f{};
  if (!SystemFont(FontId, f)) return E_INVALIDARG;
  *Font = f;
  return S_OK;
}

HRESULT GetThemeSysInt(HTHEME Theme, int IntId, int* Value) {
  if (!ClassOf(Theme)) return E_HANDLE;
  if (!Value) return E_POINTER;
  if (IntId != TMT_MINCOLORDEPTH) return E_PROP_ID_UNSUPPORTED;
  *Value = 16;
  return S_OK;
}

HRESULT GetThemeSysString(HTHEME Theme, int, LPWSTR StringBuff, int MaxStringChars) {
  if (!ClassOf(Theme)) return E_HANDLE;
  if (!StringBuff || MaxStringChars <= 0) return E_POINTER;
  return E_PROP_ID_UNSUPPORTED;  // the style names no style sheets
}
