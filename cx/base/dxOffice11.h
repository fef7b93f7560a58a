// The colours of the Office 2003 look: from the table of the Luna colour scheme when that
// visual style is active, otherwise blended from the system colours; the two expand-button
// bitmaps and the gradient fill of its headers.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/vcl/graphics.h"

#include <cstdint>

// 0 no Luna scheme, 1 "NORMALCOLOR", 2 "HOMESTEAD", 3 "METALLIC".
using TdxOffice11Scheme = uint8_t;

extern TColor Office11FaceColor;
extern TColor Office11TabColor;
extern TColor Office11LightGradientColor;
extern TColor Office11DarkGradientColor;
extern TColor Office11HeaderBottomEdgeColor;
extern TColor Office11HeaderLeftEdgeColor;
extern TColor Office11FilterBoxColor;
extern TColor Office11FilterBoxTextColor;
extern TColor Office11HighlightBorderColor;
extern TColor Office11HotColor;
extern TColor Office11HotColor2;
extern TColor Office11PressedColor;
extern TColor Office11TextColor;
extern TColor Office11GrayTextColor;
extern TColor Office11ShadowFaceColor;
extern TColor Office11BorderColor;
extern TColor Office11Color25;
extern TColor Office11Color38;
extern TColor Office11Color42;
extern TColor Office11Color43;

// Made with the first reference and freed with the last; null in between.
extern TBitmap* Office11ExpandButtonMinusBitmap;
extern TBitmap* Office11ExpandButtonPlusBitmap;
// Blended (25 %) into the corner pixels of the expand button before it is drawn.
constexpr TColor Office11ExpandButtonTopLeftCornerColor = static_cast<TColor>(RGB(158, 174, 191));
constexpr TColor Office11ExpandButtonCornerColor = static_cast<TColor>(RGB(46, 70, 95));

// The first reference computes the colours and loads the bitmaps.
void AddOffice11Ref();
// The last release frees the bitmaps.
void ReleaseOffice11Ref();
int Office11RefCount();
// Computes the colours again; while referenced, the bitmaps are loaded afresh.
void RefreshOffice11Colors();

TdxOffice11Scheme DetectLunaColorScheme();
void ComputeOffice11Colors();
TdxOffice11Scheme GetOffice11Scheme();
bool IsOffice11LunaScheme();

// AP percent of A and the rest of B, channel by channel, as the screen shows it. The
// grid toolkit has a routine of this name too: the unit's own keeps it apart in a program
// that links both.
namespace dxOffice11 {
TColor BlendColors(TColor A, TColor B, int AP);
}
using dxOffice11::BlendColors;
// The button face, highlight and window colours mixed by signed percentages.
TColor BlendSystemColorsDirect(int AP1, int AP2, int AP3);
TColor Office11NearestColor(TColor AColor);

// At most 256 bands from AColor1 to AColor2, left to right (AHorizontal) or top to bottom.
void Office11GradientFill(HDC DC, const TRect& ARect, TColor AColor1, bool AHorizontal, TColor AColor2);
void Office11FillRect(HDC DC, const TRect& ARect, TColor AColor);
