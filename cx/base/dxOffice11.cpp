/*
 * Keeps a set of global colours and two expand-button bitmaps, and paints solid and gradient
 * rectangles. ComputeOffice11Colors detects the active Windows visual style, then fills each
 * colour variable from a fixed table for a recognised Luna scheme or from system colours
 * otherwise. The bitmaps follow a reference count: the first reference computes the colours and
 * loads them, the last release frees them. After a theme or system colour change the variables
 * stay stale until RefreshOffice11Colors or ComputeOffice11Colors runs. The drawing routines use
 * none of this state, only the colours they are given.
 */
#include "cx/base/dxOffice11.h"
#include "platform/core/owned.h"

#include "cx/base/cxGraphics.h"
#include "cx/base/dxThemeManager.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/shell/modules.h"

#include <algorithm>

// These are zero, which is black, until ComputeOffice11Colors first runs, and they keep their last
// values after the final release.
TColor Office11FaceColor;
TColor Office11TabColor;
TColor Office11LightGradientColor;
TColor Office11DarkGradientColor;
TColor Office11HeaderBottomEdgeColor;
TColor Office11HeaderLeftEdgeColor;
TColor Office11FilterBoxColor;
TColor Office11FilterBoxTextColor;
TColor Office11HighlightBorderColor;
TColor Office11HotColor;
TColor Office11HotColor2;
TColor Office11PressedColor;
TColor Office11TextColor;
TColor Office11GrayTextColor;
TColor Office11ShadowFaceColor;
TColor Office11BorderColor;
TColor Office11Color25;
TColor Office11Color38;
TColor Office11Color42;
TColor Office11Color43;

TBitmap* Office11ExpandButtonMinusBitmap = nullptr;
TBitmap* Office11ExpandButtonPlusBitmap = nullptr;

namespace {

TdxOffice11Scheme g_scheme = 0;
// Set together with g_scheme, and true only when g_scheme is 1 to 3, so it guards every table
// lookup.
bool g_luna = false;
int g_refCount = 0;

// The entries of the schemes' 37-colour rows that the colour variables read.
struct TSchemeEntry {
  // The key SchemeColor searches for, not a position: the numbers have gaps, so a row can be added
  // anywhere in the table.
  int Entry;
  COLORREF Colors[3];  // schemes 1, 2, 3
};
constexpr TSchemeEntry kSchemeTable[] = {
    {0, {RGB(221, 236, 254), RGB(244, 247, 222), RGB(243, 244, 250)}},
    {1, {RGB(129, 169, 226), RGB(183, 198, 145), RGB(153, 151, 181)}},
    {2, {RGB(158, 190, 245), RGB(217, 217, 167), RGB(215, 215, 229)}},
    {3, {RGB(195, 218, 249), RGB(242, 240, 228), RGB(243, 243, 247)}},
    {4, {RGB(0, 53, 145), RGB(96, 119, 107), RGB(118, 116, 146)}},
    {11, {RGB(123, 164, 224), RGB(181, 196, 143), RGB(147, 145, 176)}},
    {14, {RGB(106, 140, 203), RGB(96, 128, 88), RGB(110, 109, 143)}},
    {15, {RGB(241, 249, 255), RGB(244, 247, 222), RGB(255, 255, 255)}},
    {16, {RGB(42, 102, 201), RGB(116, 134, 94), RGB(122, 121, 153)}},
    {18, {RGB(0, 45, 150), RGB(117, 141, 94), RGB(124, 124, 148)}},
    {21, {RGB(0, 0, 128), RGB(63, 93, 56), RGB(75, 75, 111)}},
    {22, {RGB(255, 244, 204), RGB(255, 244, 204), RGB(255, 244, 204)}},
    {23, {RGB(255, 208, 145), RGB(255, 208, 145), RGB(255, 208, 145)}},
    {24, {RGB(255, 211, 142), RGB(255, 211, 142), RGB(255, 211, 142)}},
    {30, {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)}},
    {31, {RGB(141, 141, 141), RGB(141, 141, 141), RGB(141, 141, 141)}},
    {32, {RGB(190, 218, 251), RGB(175, 186, 145), RGB(229, 229, 235)}},
    {33, {RGB(251, 230, 148), RGB(251, 230, 148), RGB(251, 230, 148)}},
    {34, {RGB(196, 218, 250), RGB(242, 241, 228), RGB(243, 243, 247)}},
    {35, {RGB(0, 45, 150), RGB(96, 128, 88), RGB(124, 124, 148)}},
};

// Needs g_scheme to be 1, 2 or 3, because scheme 0 would index before the array. An entry that has
// no row gives black.
TColor SchemeColor(int AEntry) {
  for (const TSchemeEntry& e : kSchemeTable)
    if (e.Entry == AEntry) return static_cast<TColor>(e.Colors[g_scheme - 1]);
  return clBlack;
}

TColor Rgb(TColor AColor) { return ColorToRGB(AColor); }

void FreeResources() {
  FreeAndNil(Office11ExpandButtonMinusBitmap);
  FreeAndNil(Office11ExpandButtonPlusBitmap);
}

// The caller owns the bitmap. If loading throws, the guard frees it before the exception leaves.
TBitmap* LoadBitmap(const char* AName) {
  auto* b = new TBitmap;
  {
    auto undo = OnFailure([&] { b->Free(); });
    b->LoadFromResourceName(HInstance, AName);
  }
  return b;
}

void LoadResources() {
  // Freeing first lets a refresh reload without leaking the previous pair.
  FreeResources();
  Office11ExpandButtonMinusBitmap = LoadBitmap("DXEXPANDBUTTON_MINUS");
  Office11ExpandButtonPlusBitmap = LoadBitmap("DXEXPANDBUTTON_PLUS");
}

// The channel at bit AShift of a colour already resolved to RGB.
int Channel(TColor AColor, int AShift) { return (static_cast<int>(AColor) >> AShift) & 0xFF; }

}  // namespace

// Gives 0 for every case but the three known schemes: no themes, a failed query, another style
// file or an unknown colour name.
TdxOffice11Scheme DetectLunaColorScheme() {
  if (!ThemesAvailableForTypes({})) return 0;
  char16_t fileName[1024], colorName[1024], sizeName[1024];
  if (FAILED(ThemeGetCurrentName(fileName, 1024, colorName, 1024, sizeName, 1024))) return 0;
  // The theme name arrives as a full path, so only the part after the last slash is compared, in
  // upper case to ignore letter case.
  WideString file = fileName;
  const size_t slash = file.find_last_of(u"\\/");
  if (slash != WideString::npos) file.erase(0, slash + 1);
  if (WideUpperCase(file) != u"LUNA.MSSTYLES") return 0;
  const WideString scheme = WideUpperCase(colorName);
  if (scheme == u"NORMALCOLOR") return 1;
  if (scheme == u"HOMESTEAD") return 2;
  if (scheme == u"METALLIC") return 3;
  return 0;
}

void ComputeOffice11Colors() {
  g_scheme = DetectLunaColorScheme();
  g_luna = ThemesAvailableForTypes({}) && g_scheme != 0;
  // The Luna source, or the blend from the system colours.
  auto pick = [](auto luna, auto otherwise) { return g_luna ? luna() : otherwise(); };
  // These helpers return callables rather than colours, so pick evaluates just the chosen side.
  // That matters for entry, since SchemeColor must not run when no Luna scheme is active.
  auto entry = [](int e) { return [e] { return SchemeColor(e); }; };
  auto sys = [](TColor c) { return [c] { return Rgb(c); }; };
  auto blend = [](TColor a, TColor b, int p) { return [=] { return BlendColors(a, b, p); }; };
  auto light = [](int p1, int p2, int p3) {
    return [=] { return Office11NearestColor(BlendSystemColorsDirect(p1, p2, p3)); };
  };
  Office11FaceColor = pick(entry(2), sys(clBtnFace));
  Office11TabColor = pick(entry(3), blend(clBtnFace, clWindow, 20));
  Office11LightGradientColor = pick(entry(0), blend(clBtnFace, clWindow, 22));
  Office11DarkGradientColor = pick(entry(1), blend(clBtnFace, clWindow, 96));
  Office11HeaderBottomEdgeColor = pick(entry(14), blend(clBtnShadow, clWindow, 70));
  Office11HeaderLeftEdgeColor = pick(entry(15), sys(clWhite));
  Office11FilterBoxColor = pick(entry(16), sys(clBtnShadow));
  Office11FilterBoxTextColor = pick(sys(clWhite), sys(clBtnHighlight));
  Office11HighlightBorderColor = pick(entry(21), sys(clHighlight));
  Office11HotColor = pick(entry(22), light(-2, 30, 72));
  Office11HotColor2 = pick(entry(23), light(-2, 30, 72));
  Office11PressedColor = pick(entry(24), light(14, 44, 40));
  Office11TextColor = pick(entry(30), sys(clBtnText));
  Office11GrayTextColor = pick(entry(31), sys(clGrayText));
  // In scheme 1 this mixes (0, 53, 145) and (123, 164, 224) half and half to (62, 109, 185),
  // before matching to the screen.
  Office11ShadowFaceColor =
      pick([] { return BlendColors(SchemeColor(4), SchemeColor(11), 50); }, blend(clBtnShadow, clBtnFace, 50));
  Office11BorderColor = pick(entry(18), sys(clBtnShadow));
  Office11Color25 = pick(entry(32), sys(clBtnFace));
  Office11Color38 = pick(entry(33), [] { return BlendSystemColorsDirect(41, 11, 48); });
  Office11Color42 = pick(entry(35), sys(clBtnShadow));
  Office11Color43 = pick(entry(34), sys(clBtnFace));
}

TdxOffice11Scheme GetOffice11Scheme() { return g_scheme; }

bool IsOffice11LunaScheme() { return g_luna; }

void AddOffice11Ref() {
  if (g_refCount == 0) {
    ComputeOffice11Colors();
    LoadResources();
  }
  // Counted only after loading succeeds, so if loading throws, the count stays 0 and the next call
  // tries again.
  ++g_refCount;
}

void ReleaseOffice11Ref() {
  // A surplus release is ignored, which keeps the count from going negative and the next first
  // reference working.
  if (g_refCount == 0) return;
  if (--g_refCount == 0) FreeResources();
}

int Office11RefCount() { return g_refCount; }

void RefreshOffice11Colors() {
  ComputeOffice11Colors();
  // Reloading replaces both bitmap objects, so pointers copied from the globals earlier are no
  // longer valid. With no references nothing is loaded, since no release would follow to free it.
  if (g_refCount > 0) LoadResources();
}

TColor dxOffice11::BlendColors(TColor A, TColor B, int AP) {
  // System colours are indexes, not channel values, so both are resolved before being split.
  const TColor a = Rgb(A), b = Rgb(B);
  auto mix = [&](int shift) {
    // MulDiv rounds each share separately, so the sum can pass 255: white with white at 50 gives
    // 128 + 128 = 256, which the byte cast would turn into 0 without the cap.
    return static_cast<BYTE>(
        std::min(MulDiv(Channel(a, shift), AP, 100) + MulDiv(Channel(b, shift), 100 - AP, 100), 255));
  };
  return Office11NearestColor(static_cast<TColor>(RGB(mix(0), mix(8), mix(16))));
}

TColor BlendSystemColorsDirect(int AP1, int AP2, int AP3) { return BlendSystemColors(AP1, AP2, AP3); }

TColor Office11NearestColor(TColor AColor) { return GetNearestScreenColor(AColor); }

void Office11FillRect(HDC DC, const TRect& ARect, TColor AColor) {
  RECT r = ARect;
  // A GDI brush needs a real RGB value, hence the conversion. The brush is made and deleted on
  // each call, so none outlives it.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(Rgb(AColor)));
  FillRect(DC, &r, brush);
  DeleteObject(brush);
}

// Equal colours need one fill. Otherwise the rectangle is cut into bands of one flat colour each,
// and an empty or inverted extent draws nothing.
void Office11GradientFill(HDC DC, const TRect& ARect, TColor AColor1, bool AHorizontal, TColor AColor2) {
  const TColor c1 = Rgb(AColor1), c2 = Rgb(AColor2);
  if (c1 == c2) {
    Office11FillRect(DC, ARect, c1);
    return;
  }
  const int extent = AHorizontal ? ARect.Width() : ARect.Height();
  const int bands = std::min(extent, 256);
  if (bands <= 0) return;
  const int nearEdge = AHorizontal ? ARect.Left : ARect.Top;
  const int farEdge = AHorizontal ? ARect.Right : ARect.Bottom;
  int start = nearEdge;
  for (int i = 0; i < bands && start < farEdge; ++i) {
    // Each end is measured from the near edge, so rounding does not build up and the last band
    // ends exactly on the far edge. With an extent of 300 and 256 bands the first ends are 1, 2
    // and 4 pixels in.
    const int end = nearEdge + MulDiv(i + 1, extent, bands);
    // One band takes the first colour: MulDiv by zero would answer -1 and shift it.
    auto channel = [&](int shift) {
      const int from = Channel(c1, shift), to = Channel(c2, shift);
      // Dividing by bands - 1 makes the first band exactly the first colour and the last band
      // exactly the second.
      return static_cast<BYTE>(bands == 1 ? from : from + MulDiv(i, to - from, bands - 1));
    };
    if (end > start) {
      TRect band =
          AHorizontal ? TRect(start, ARect.Top, end, ARect.Bottom) : TRect(ARect.Left, start, ARect.Right, end);
      Office11FillRect(DC, band, static_cast<TColor>(RGB(channel(0), channel(8), channel(16))));
    }
    // FillRect leaves out the right and bottom edges, so the next band starts at this end without
    // gap or overlap.
    start = end;
  }
}
