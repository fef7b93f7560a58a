// Colour maths, theme and version queries, and the font and text routines.
#include "framed/rzcommon.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Converts, shades and mixes colours, picks theme and scheme colours, tests the Windows version,
// and makes and measures fonts. The lightness routines share one path: RgbToHsl resolves a system
// colour and scales hue, saturation and lightness to 0..240, the caller alters a value, and
// HslToRgb builds a colour again. RzCommonStartUp sets the display flag and XpColorScheme; the
// scheme routines read the latter as a row of XpSchemeColors, so they reflect the detected scheme
// only after it has run. The table of colour names is filled by a static object during static
// initialisation.
bool FullColorDisplay = false;
// Row of XpSchemeColors in use. The scheme routines check that it is at most 2 before they index
// with it.
Byte XpColorScheme = 0;
const int KeySearchResetDelay = 1500;

// Rows follow XpColorScheme; the columns are light, middle and dark, as the scheme routines read
// them. Blue is in the high byte and red in the low one, so 0xFFEFE3 is red E3, green EF, blue FF.
const TColor XpSchemeColors[3][3] = {
    {0xFFEFE3, 0xEABB99, 0xBF7F57},
    {0xEDFFFF, 0x92C7B8, 0x77A17F},
    {0xFFF9F9, 0xD0BCBD, 0xB19F9F},
};

// Has to stand above g_colorNames: objects in one source file are constructed in order of
// definition and destroyed in reverse, and that object writes the names in its constructor and
// clears them in its destructor.
TColorData ColorNameTable[ColorNameCount];

namespace {

// Red is the low byte, as in a COLORREF. These read the raw bits, so a system colour must go
// through ColorToRGB first, or its index would be taken for red.
int R(TColor c) { return c & 0xFF; }
int G(TColor c) { return (c >> 8) & 0xFF; }
int B(TColor c) { return (c >> 16) & 0xFF; }
// The channels are not masked and must already lie in 0..255; a red of 256 would spill into green.
TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }
// Halves round to even, as the framework's Round does, so that shades worked out here
// match the framework's to the channel.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Fills ColorNameTable as it is constructed: 40 fixed colours first, then 30 system colours.
// ColorNameCount must be at least 70, since nothing checks the running index against it.
struct TColorNames {
  TColorNames() {
    static const struct {
      TColor color;
      const char* name;
    } kNamed[] = {
        {0x000000, "Black"},
        {0x003399, "Brown"},
        {0x003333, "Olive Green"},
        {0x003300, "Dark Green"},
        {0x663300, "Dark Teal"},
        {0x800000, "Dark Blue"},
        {0x993333, "Indigo"},
        {0x333333, "Gray 80%"},
        {0x000080, "Dark Red"},
        {0x0066FF, "Orange"},
        {0x008080, "Dark Yellow"},
        {0x008000, "Green"},
        {0x808000, "Teal"},
        {0xFF0000, "Blue"},
        {0x996666, "Blue Gray"},
        {0x808080, "Gray 50%"},
        {0x0000FF, "Red"},
        {0x0099FF, "Light Orange"},
        {0x00CC99, "Lime"},
        {0x669933, "Sea Green"},
        {0x999933, "Aqua"},
        {0xFF6633, "Light Blue"},
        {0x800080, "Violet"},
        {0x999999, "Gray 40%"},
        {0xFF00FF, "Pink"},
        {0x00CCFF, "Gold"},
        {0x00FFFF, "Yellow"},
        {0x00FF00, "Bright Green"},
        {0xFFFF00, "Turquoise"},
        {0xFFCC00, "Sky Blue"},
        {0x663399, "Plum"},
        {0xC0C0C0, "Gray 25%"},
        {0xCC99FF, "Rose"},
        {0x99CCFF, "Tan"},
        {0x99FFFF, "Light Yellow"},
        {0xCCFFCC, "Light Green"},
        {0xFFFFCC, "Light Turquoise"},
        {0xFFCC99, "Pale Blue"},
        {0xFF99CC, "Lavender"},
        {0xFFFFFF, "White"},
    };
    // Position matters: entry k names system colour k up to 24 and k + 1 after that, so "Hot
    // Light" at position 25 stands for colour 26. A name inserted in the middle would shift all
    // that follow.
    static const char* const kSystem[] = {"Scroll Bar",
                                          "Background",
                                          "Active Caption",
                                          "Inactive Caption",
                                          "Menu",
                                          "Window",
                                          "Window Frame",
                                          "Menu Text",
                                          "Window Text",
                                          "Caption Text",
                                          "Active Border",
                                          "Inactive Border",
                                          "App WorkSpace",
                                          "Highlight",
                                          "Highlight Text",
                                          "Button Face",
                                          "Button Shadow",
                                          "Gray Text",
                                          "Button Text",
                                          "Inactive Caption Text",
                                          "Button Highlight",
                                          "3D Dark Shadow",
                                          "3D Light",
                                          "Info Text",
                                          "Info Background",
                                          "Hot Light",
                                          "Gradient Active Caption",
                                          "Gradient Inactive Caption",
                                          "Menu Highlight",
                                          "Menu Bar"};
    int i = 0;
    for (const auto& n : kNamed) ColorNameTable[i++] = {n.color, n.name};
    // System colours 0..24 and 26..30: colour 25 has no entry.
    for (int k = 0; k < 30; ++k) {
      int index = k < 25 ? k : k + 1;
      // A high byte of 0xFF marks an index of a system colour instead of an RGB value: k = 29
      // gives 0xFF00001E, "Menu Bar".
      ColorNameTable[i++] = {static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)), kSystem[k]};
    }
  }
  ~TColorNames() {
    for (auto& e : ColorNameTable) e.Name.clear();
  }
};

TColorNames g_colorNames;

}  // namespace

void RzCommonStartUp() {
  // Both values are snapshots; a later change of display mode or scheme is not seen until this
  // runs again.
  FullColorDisplay = DisplayHasFullColor();
  XpColorScheme = DetectXpColorScheme();
}

// ---------------------------------------------------------------------------------
// Colour maths

void RgbToHsl(TColor Color, Byte& H, Byte& S, Byte& L) {
  TColor c = ColorToRGB(Color);
  double r = R(c) / 255.0, g = G(c) / 255.0, b = B(c) / 255.0;
  double mx = std::max(r, g), mn = std::min(r, g);
  if (b > mx) mx = b;
  if (b < mn) mn = b;
  double l = (mx + mn) / 2, h = 0, s = 0;
  // Equal channels are a grey: hue and saturation stay 0, and the divisions by d are avoided.
  if (mx != mn) {
    double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // mx is a copy of one of the three, so the exact comparison is sound. Blue, 0xFF0000, gives h
    // = 0 + 4, and 4 / 6 of 240 makes H 160, with S 240 and L 120.
    if (r == mx) h = (g - b) / d;
    else if (g == mx) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h /= 6;
    // With red largest and blue above green, h comes out negative: 0xFF00FF gives -1 / 6, which
    // wraps to 5 / 6, H 200.
    if (h < 0) h += 1;
  }
  H = static_cast<Byte>(RoundEven(h * 240));
  S = static_cast<Byte>(RoundEven(s * 240));
  L = static_cast<Byte>(RoundEven(l * 240));
}

Byte HueOf(TColor Color) {
  Byte h, s, l;
  RgbToHsl(Color, h, s, l);
  return h;
}

TColor HslToRgb(Byte H, Byte S, Byte L) {
  // v becomes the largest channel and m the smallest; the third lies between them, rising (mid1)
  // or falling (mid2) with the fraction f inside the sextant. H 0, S 240, L 120 gives v = 1, m =
  // 0, f = 0 and so pure red, 0x0000FF.
  double h = H / 239.0, s = S / 240.0, l = L / 240.0;
  double v = l < 0.5 ? l * (1 + s) : l + s - l * s;
  // Black; returning here also keeps the division by v below from dividing by zero.
  if (v <= 0) return 0;
  double m = 2 * l - v, sv = (v - m) / v, h6 = 6 * h;
  int sextant = static_cast<int>(h6);
  double f = h6 - sextant, vsf = v * sv * f, mid1 = m + vsf, mid2 = v - vsf;
  double r, g, b;
  switch (sextant) {
    case 0: r = v, g = mid1, b = m; break;
    case 1: r = mid2, g = v, b = m; break;
    case 2: r = m, g = v, b = mid1; break;
    case 3: r = m, g = mid2, b = v; break;
    case 4: r = mid1, g = m, b = v; break;
    case 5: r = v, g = m, b = mid2; break;
    // Reached when H is 239 or more: h6 is then at least 6, one full turn, and the hue is treated
    // as sextant 0 again.
    default: r = v, g = mid1, b = m; break;
  }
  // L may exceed 240, as TintColor allows up to 255. The channels then come out at 1 or more, and
  // these caps turn them into white instead of letting 255 * r overflow its byte.
  r = std::min(r, 1.0);
  g = std::min(g, 1.0);
  b = std::min(b, 1.0);
  return Rgb(RoundEven(255 * r), RoundEven(255 * g), RoundEven(255 * b));
}

TColor ShadeColor(TColor Color, Byte Amount) {
  Byte h, s, l;
  RgbToHsl(Color, h, s, l);
  // The subtraction is done in int and stopped at 0; in a Byte, 10 - 30 would wrap to 236 and
  // lighten the colour. White shaded by 20 has L 220 and gives 0xEAEAEA.
  return HslToRgb(h, s, static_cast<Byte>(std::max(0, l - Amount)));
}

TColor TintColor(TColor Color, Byte Amount) {
  Byte h, s, l;
  RgbToHsl(Color, h, s, l);
  // Capped at 255 so that the Byte does not wrap to a dark value; anything above 240 is white
  // after HslToRgb. Black tinted by 30 gives 0x202020.
  return HslToRgb(h, s, static_cast<Byte>(std::min(255, l + Amount)));
}

TColor ShiftColorLightness(TColor Color, int Amount) {
  // The magnitude is passed as a Byte, so Amount should stay within -255..255; 300 would act as
  // 44.
  if (Amount < 0) return ShadeColor(Color, static_cast<Byte>(-Amount));
  if (Amount > 0) return TintColor(Color, static_cast<Byte>(Amount));
  return Color;
}

TColor BlendByAlpha(TColor ForeColor, TColor BackColor, Byte Alpha) {
  TColor f = ColorToRGB(ForeColor), b = ColorToRGB(BackColor);
  // Alpha is the weight of ForeColor: 255 gives it alone, 0 gives BackColor alone. At 51, a is
  // 0.2, and channels of 200 and 100 mix to 120.
  float a = Alpha / 255.0f;
  auto mix = [a](int fc, int bc) { return static_cast<int>(std::nearbyint(fc * a + (1 - a) * bc)); };
  return Rgb(mix(R(f), R(b)), mix(G(f), G(b)), mix(B(f), B(b)));
}

TColor XorColors(TColor A, TColor B_) {
  // System colours are resolved first so that real channels are combined, not indexes. Applying
  // the same B_ twice gives back the resolved A.
  TColor a = ColorToRGB(A), b = ColorToRGB(B_);
  return Rgb(R(a) ^ R(b), G(a) ^ G(b), B(a) ^ B(b));
}

bool ColorsNearlyEqual(TColor A, TColor B_) {
  Byte h1, s1, l1, h2, s2, l2;
  RgbToHsl(A, h1, s1, l1);
  RgbToHsl(B_, h2, s2, l2);
  // Saturation is left out of the test, so a muted and a vivid colour of like hue and lightness
  // count as nearly equal.
  return std::abs(h1 - h2) < 20 && std::abs(l1 - l2) < 60;
}

TColor OppositeHueColor(TColor Color, Byte Lightness) {
  int h = HueOf(Color);
  // Half the hue circle is 120 steps. Choosing the direction by the current side keeps the result
  // in 0..239: 160 becomes 40, and 0 becomes 120. A grey has hue 0 and is handled like red.
  h = h >= 120 ? h - 120 : h + 120;
  return HslToRgb(static_cast<Byte>(h), 240, Lightness);
}

// ---------------------------------------------------------------------------------
// Theme, scheme and platform queries

TColor ThemedPartColor(Byte Kind) {
  if (!ThemesEnabled()) return clBtnFace;
  static const struct {
    LPCWSTR cls;
    int part, state, prop;
  } kParts[] = {{u"EDIT", 0, 2, TMT_BORDERCOLOR},           {u"EXPLORERBAR", 5, 1, TMT_TEXTCOLOR},
                {u"EXPLORERBAR", 9, 1, TMT_TEXTCOLOR},      {u"EXPLORERBAR", 5, 1, TMT_FILLCOLOR},
                {u"EXPLORERBAR", 0, 2, TMT_GRADIENTCOLOR1}, {u"EXPLORERBAR", 12, 1, TMT_FILLCOLOR},
                {u"BUTTON", BP_GROUPBOX, 1, TMT_TEXTCOLOR}, {u"SPIN", 0, 2, TMT_BORDERCOLOR}};
  // Kind is unsigned, so this one test bounds the index; values from 8 up answer white.
  if (Kind >= std::size(kParts)) return 0xFFFFFF;
  const auto& k = kParts[Kind];
  // The query's result is not examined: a failed query answers black.
  COLORREF c = 0;
  HTHEME t = OpenThemeData(nullptr, k.cls);
  GetThemeColor(t, k.part, k.state, k.prop, &c);
  CloseThemeData(t);
  return static_cast<TColor>(c);
}

void SchemeGradientColors(TRzGradientColorStyle Style, TColor& Light, TColor& Middle) {
  if (Style == gcsMSOffice && ThemesEnabled()) {
    // For a scheme above 2 neither argument is written, so callers should set both beforehand.
    if (XpColorScheme <= 2) {
      Light = XpSchemeColors[XpColorScheme][0];
      Middle = XpSchemeColors[XpColorScheme][1];
    }
  } else {
    Light = clWindow;
    Middle = ShadeColor(clBtnFace, 10);
  }
}

TColor SchemeDarkColor(TRzGradientColorStyle Style) {
  if (Style == gcsMSOffice && ThemesEnabled())
    return XpColorScheme <= 2 ? XpSchemeColors[XpColorScheme][2] : clBtnShadow;
  // The system colour is resolved on each call, so the shade follows the user's current colours.
  return TintColor(clBtnShadow, 30);
}

void SchemeGroupColors(TRzGradientColorStyle Style, TColor& A, TColor& B_, TColor& C) {
  if (Style == gcsMSOffice && ThemesEnabled()) {
    if (XpColorScheme <= 2) {
      // The outer two colours are the same middle tone here, with the light tone between them;
      // without the Office style they differ, shaded by 20 and 40.
      A = XpSchemeColors[XpColorScheme][1];
      B_ = XpSchemeColors[XpColorScheme][0];
      C = XpSchemeColors[XpColorScheme][1];
    }
  } else {
    A = ShadeColor(clBtnFace, 20);
    B_ = clWindow;
    C = ShadeColor(clBtnFace, 40);
  }
}

bool DisplayHasFullColor() {
  HDC dc = GetDC(nullptr);
  bool full = false;
  auto done = Finally([&] { ReleaseDC(nullptr, dc); });
  // GetDeviceCaps reports -1 when the device has more than 8 bits per pixel, that is, no
  // palette-sized count. The guard above releases the screen DC on every way out.
  full = GetDeviceCaps(dc, NUMCOLORS) == -1;
  return full;
}

Byte DetectXpColorScheme(const AnsiString& ColorName) {
  // Upper-casing makes the match ignore case: "HomeStead" gives 1. Any other name falls to row 0.
  AnsiString name = UpperCase(ColorName);
  if (name == "HOMESTEAD") return 1;
  if (name == "METALLIC") return 2;
  return 0;
}

Byte DetectXpColorScheme() { return DetectXpColorScheme(AnsiString()); }

namespace {

bool SystemVersion(DWORD& platform, DWORD& major, DWORD& minor) {
  OSVERSIONINFOA info{};
  // GetVersionExA requires the size to be set before the call. The outputs are written only on
  // success, so callers must test the result before they use them.
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return false;
  platform = info.dwPlatformId;
  major = info.dwMajorVersion;
  minor = info.dwMinorVersion;
  return true;
}

bool AtLeast(DWORD major, DWORD minor, DWORD wantMajor, DWORD wantMinor) {
  // The minor number counts only when the majors are equal: 6.0 is at least 5.1, though 0 is below
  // 1.
  return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

}  // namespace

bool OsVersionIs(TOsRelease Release, DWORD PlatformId, DWORD Major, DWORD Minor) {
  bool nt = PlatformId == VER_PLATFORM_WIN32_NT, w9x = PlatformId == VER_PLATFORM_WIN32_WINDOWS;
  switch (Release) {
    case osrWin95: return w9x && Major <= 4 && Minor == 0;
    // The test is <= 4, so earlier NT releases such as 3.51 count as NT4 too.
    case osrWinNT4: return nt && Major <= 4;
    case osrWin98: return w9x && Major <= 4 && Minor == 10;
    case osrWinMe: return w9x && Major <= 4 && Minor == 90;
    case osrWin2000: return nt && Major == 5 && Minor == 0;
    case osrWinXP: return nt && Major == 5 && Minor == 1;
    case osrWin2003: return nt && Major == 5 && Minor == 2;
    case osrWinVista: return nt && Major == 6 && Minor == 0;
    case osrWin7: return nt && Major == 6 && Minor == 1;
  }
  return false;
}

bool OsVersionAtLeast(TOsRelease Release, DWORD PlatformId, DWORD Major, DWORD Minor) {
  bool nt = PlatformId == VER_PLATFORM_WIN32_NT, w9x = PlatformId == VER_PLATFORM_WIN32_WINDOWS;
  switch (Release) {
    case osrWin95: return (w9x || nt) && Major >= 4;
    case osrWinNT4: return nt && Major >= 4;
    // The 9x releases also accept NT, by number alone: NT 5.0 is at least Me (4.90), while NT 4.0
    // is not. The NT releases in this switch reject a 9x system whatever its number.
    case osrWin98: return (w9x || nt) && AtLeast(Major, Minor, 4, 10);
    case osrWinMe: return (w9x || nt) && AtLeast(Major, Minor, 4, 90);
    case osrWin2000: return nt && Major >= 5;
    case osrWinXP: return nt && AtLeast(Major, Minor, 5, 1);
    case osrWin2003: return nt && AtLeast(Major, Minor, 5, 2);
    case osrWinVista: return nt && Major >= 6;
    case osrWin7: return nt && AtLeast(Major, Minor, 6, 1);
  }
  return false;
}

bool OsVersionIs(TOsRelease Release) {
  DWORD p, ma, mi;
  // The && keeps the unset numbers from being read when the query fails; the answer is then false.
  return SystemVersion(p, ma, mi) && OsVersionIs(Release, p, ma, mi);
}

bool OsVersionAtLeast(TOsRelease Release) {
  DWORD p, ma, mi;
  return SystemVersion(p, ma, mi) && OsVersionAtLeast(Release, p, ma, mi);
}

// ---------------------------------------------------------------------------------
// Font and text routines

HFONT CreateAngledFont(TFont* Font, int Angle) {
  LOGFONTA lf;
  // Zeroing also leaves a terminator at the end of lfFaceName, since the strncpy below copies at
  // most one byte less than its size.
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = Font->Height();
  lf.lfWidth = 0;
  // GDI counts escapement in tenths of a degree, so an Angle of 45 becomes 450.
  lf.lfEscapement = Angle * 10;
  lf.lfOrientation = 0;
  TFontStyles st = Font->Style();
  lf.lfWeight = st.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = st.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = st.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = st.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = Font->Charset();
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  switch (Font->Pitch()) {
    case fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    case fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
  }
  AnsiString face = Font->Name();
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
  // The caller owns the font and must free it with DeleteObject.
  return CreateFontIndirectA(&lf);
}

namespace {

TEXTMETRICA MetricsOf(TFont* Font) {
  TEXTMETRICA tm;
  // If the query fails the metrics stay zero, so FontIsTrueType answers false and FontLineHeight
  // 2.
  std::memset(&tm, 0, sizeof tm);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  GetTextMetricsA(dc, &tm);
  // The old object goes back before the DC is released, so that the font is not left selected in
  // it.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm;
}

}  // namespace

bool FontIsTrueType(TFont* Font) { return (MetricsOf(Font).tmPitchAndFamily & TMPF_TRUETYPE) != 0; }

int FontLineHeight(TFont* Font) { return MetricsOf(Font).tmHeight + 2; }

bool IsDbcsLeadByte(char Ch) { return IsDBCSLeadByte(static_cast<unsigned char>(Ch)); }

// The cast maps chars with the high bit set to 128..255; where char is signed they would otherwise
// be negative.
bool CharIsInSet(char Ch, const TSysCharSet& Set) { return Set.Contains(static_cast<unsigned char>(Ch)); }

AnsiString StripAccelerators(const AnsiString& Caption) {
  AnsiString out;
  size_t n = Caption.size();
  // Needed because n - 1 below would wrap for an empty caption.
  if (n == 0) return out;
  // Stops one short so that the look-ahead stays inside the text; the last character is added
  // after the loop. "&File" gives "File", and "A&&B" gives "A&B".
  for (size_t i = 0; i + 1 < n; ++i) {
    char c = Caption[i];
    // A doubled mark yields one; each mark is visited, so the second of a pair is
    // dropped unless a third follows it.
    if (c != '&' || Caption[i + 1] == '&') out += c;
  }
  out += Caption[n - 1];
  return out;
}

int DrawTextString(TCanvas* Canvas, const AnsiString& Text, TRect& Rect, UINT Format) {
  // A length of -1 makes the API read up to the terminator. With DT_CALCRECT in Format nothing is
  // drawn and Rect is resized to the text.
  return DrawTextA(Canvas->Handle(), Text.c_str(), -1, &Rect, Format);
}

LRESULT SendTextMessage(HWND Handle, UINT Msg, WPARAM WParam, const AnsiString& Text) {
  // SendMessageA returns only after the message is handled, so the pointer stays valid for the
  // call; a receiver must not keep it.
  return SendMessageA(Handle, Msg, WParam, reinterpret_cast<LPARAM>(Text.c_str()));
}

void NotifyDesignerModified(TControl*) {
  // No form designer runs in this system.
}
