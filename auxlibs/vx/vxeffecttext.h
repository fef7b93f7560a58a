// Captions drawn with the effects of a 3D or FX caption: the text several times at small
// offsets in light, shadow and text colours (sunken, raised, shadowed, outlined,
// extruded), optionally turned, with extra character spacing, and greyed or embossed
// when the control is disabled; and the space such a caption needs.
#pragma once

#include "auxlibs/vx/vxcaption.h"
#include "auxlibs/vx/vxgraphics.h"

// State flags of the control that draws.
constexpr Byte vesEnabled = 0x02;
constexpr Byte vesDisabledSunken = 0x04;  // under dsAuto a disabled caption is sunken
constexpr Byte vesClip = 0x08;            // clip to the clip rectangle

// 0 no caption or a 3D caption, 1 an FX caption, 2 a turned FX caption.
int EffectKind(TVx3DCaption* Caption);

// Draws Text into TextRect with the DT_ Format flags; nothing for an empty text or
// rect. The canvas keeps its font.
void DrawEffectText(TCanvas* Canvas, const AnsiString& Text, TVx3DCaption* Caption, const TRect* ClipRect, Byte State,
                    UINT Format, const TRect& TextRect);
// Sets Rect to the space the caption needs, plus 2 * (Margin + 1) to the right and
// bottom. A turned FX caption also gets the text position that centres it.
void MeasureEffectText(TCanvas* Canvas, const AnsiString& Text, TVx3DCaption* Caption, UINT Format, int Margin,
                       bool Prefix, bool WordWrap, TFont* Font, TRect& Rect);
void MeasureEffectTextOnScreen(const AnsiString& Text, TVx3DCaption* Caption, UINT Format, int Margin, bool Prefix,
                               bool WordWrap, TFont* Font, TRect& Rect);
// The measured text placed in Bounds by Alignment.
void AlignEffectText(TVxAlignment Alignment, const AnsiString& Text, TVx3DCaption* Caption, TRect& Rect, UINT Format,
                     bool Prefix, bool WordWrap, TFont* Font, const TRect& Bounds);
// Grows the right and bottom edges by the space the caption's effect adds.
void AdjustRectForEffect(TVx3DCaption* Caption, TRect& Rect);
// The bounding box of Rect turned by Angle degrees about its centre, moved to the
// origin; angle 0 leaves Rect as it is.
void RotatedBounds(TRect& Rect, int Angle);
