// How the component library puts a picture into a rectangle: at its own size, centred,
// stretched (freely, by one side, or fitted), or tiled; copied plainly, through a mask,
// by colour key or with the transparent brush copy; optionally clipped and with its
// palette realised. Around it: rectangle routines and small bitmap utilities.
#pragma once

#include "platform/vcl/graphics.h"

#include <initializer_list>

BRI_ENUM(TVxAlignment, agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight, agBottomLeft,
         agBottomCenter, agBottomRight)

// Draw flags, combined by the callers.
constexpr Word vdfClip = 0x0001;  // clip to the target rect moved by the clip offset
constexpr Word vdfCenter = 0x0008;
constexpr Word vdfStretch = 0x0010;
constexpr Word vdfKeepHeight = 0x0200;  // with vdfStretch: target height, width in proportion
constexpr Word vdfKeepWidth = 0x0400;   // with vdfStretch: target width, height in proportion
constexpr Word vdfFit = 0x0600;         // with vdfStretch: the whole picture, aspect kept
constexpr Word vdfTile = 0x0020;
constexpr Word vdfTransparent = 0x0040;  // the given colour is not drawn
constexpr Word vdfBrushCopy = 0x0080;    // the picture's transparent colour becomes the brush
constexpr Word vdfMasked = 0x0100;       // a monochrome mask canvas comes with the picture
constexpr Word vdfRealizePalette = 0x1000;

// Places the SourceRect part of Source into TargetRect and answers the placed rectangle
// in Drawn (the whole target when the placement has no area; empty when the target is
// empty). MaskOrBitmap is the mask canvas (vdfMasked) or the transparent bitmap
// (vdfBrushCopy), else null.
void DrawBitmapInRect(TCanvas* Target, const TRect& TargetRect, TCanvas* Source, TRect& Drawn,
                      TPersistent* MaskOrBitmap, HPALETTE Palette, TColor Color, Word Flags, const TRect& SourceRect);
// With vdfClip, clipped to TargetRect moved right by the low and down by the high 16 bits
// of ClipOffset.
void DrawBitmapClipped(TCanvas* Target, const TRect& TargetRect, TCanvas* Source, TPersistent* MaskOrBitmap,
                       TColor Color, uint32_t ClipOffset, Word Flags, const TRect& SourceRect);
// The whole bitmap; a bitmap whose canvas stands at pen x -1 is not drawn.
void DrawBitmapExt(TCanvas* Target, const TRect& TargetRect, TBitmap* Bitmap, TRect& Drawn, TColor Color, Word Flags);
void DrawBitmapOffset(TCanvas* Target, const TRect& TargetRect, TBitmap* Bitmap, TColor Color, uint32_t ClipOffset,
                      Word Flags);

// The mask ANDed in, then the image ORed over it.
void MaskedCopy(TCanvas* Target, const TRect& Dest, TCanvas* Mask, TCanvas* Image, const TRect& Source);
// Image gets the source part with the key colour blackened; Mask a monochrome mask that
// is white where the key colour was.
void MakeTransparentPair(TCanvas* Source, const TRect& SourceRect, TBitmap* Mask, TColor Color, TBitmap* Image);
// The bitmap takes the rect's size and the colour.
void FillBitmap(TBitmap* Bitmap, const TRect& Rect, TColor Color);

// The frame thickness of a border style: 0 for none, 1 for the single ones (1, 11, 12),
// 2 for the rest.
int BorderStyleWidth(int Style);
TRect AlignRect(TVxAlignment Alignment, const TRect& Inner, const TRect& Outer);
// The picture scaled to fit the target, aspect kept, at the target's top-left.
TRect FitRect(const TRect& Picture, const TRect& Target);
TSize RectSize(const TRect& Rect);
int MaxOfIntegers(std::initializer_list<int> Values);
int MinOfIntegers(std::initializer_list<int> Values);
double MinOfReals(std::initializer_list<double> Values);

// The border-style names: "", "nbsWin31", "nbsWin40".
extern AnsiString VxBorderStyleNames[3];
void StartVxBorderStyles();
void FinishVxBorderStyles();
