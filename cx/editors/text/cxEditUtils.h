// The drawing and metric routines behind the editors' view data and view info: edit
// buttons in each style and their contents, spin arrows, glyphs with a disabled look,
// one-pixel polylines, colour choices and the conversion between the two text-flag sets.
#pragma once

#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeelPainters.h"

class TCustomImageList;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;
class TcxEditButtonViewInfo;
enum TcxEditButtonStyle : int;

// The painter of edit buttons: the themed one for a native look when themes are
// available, else the painter of the kind.
TcxCustomLookAndFeelPainterClass GetEditButtonPainterClass(bool ANativeStyle, TcxLookAndFeelKind AKind);

// The system's hot-light colour, or blue where the platform has none.
TColor GetHotLightColor();
TColor GetSelectionBackgroundColor(bool AOffice11);
// The face of a flat (or Office 2003) button pressed or hot.
TColor GetFlatButtonFaceColor(bool APressed, bool AOffice11);

// The size of a down (or up) arrow for a button of ASize; left and right arrows turned.
TSize CalcArrowSize(const TSize& ASize, TcxArrowDirection ADirection);

// Canvas text flags to the layout flags of cxEditTextUtils and back.
uint32_t TextAlignmentToDrawFlags(TcxTextFlags AFlags);
TcxTextFlags DrawFlagsToTextAlignment(uint32_t AFlags);

// The caption without accelerator ampersands: "&x" keeps x ("&&" gives one "&"); an
// ampersand at the very end becomes "_".
AnsiString RemoveAccelChars(const AnsiString& ACaption);

bool IsBitmapUsable(TBitmap* ABitmap);
bool IsImageListUsable(TCustomImageList* AImageList);
void FillRectWithBrush(HDC ADC, const TRect& R, HBRUSH ABrush);

// A polyline through ACount + 1 points with the end pixel set; ByBrush fills each
// (horizontal or vertical) segment as a one-pixel-wide rectangle instead.
void DrawPixelPolyline(TcxCanvas* ACanvas, const TPoint* APoints, int ACount, bool AByBrush, TColor AColor);
// The four bands of AOuter around AInner (all of AOuter when AInner is empty).
void FillRectExceptInner(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, HBRUSH ABrush);
// One or two arrows of size AArrowSize, filled, centred in R (moved 1 right and down when
// pressed): the spin buttons' arrows.
void DrawEditArrows(TcxCanvas* ACanvas, int AArrowSize, const TRect& R, TColor AColor, bool APressed, int AArrowCount,
                    TcxArrowDirection ADirection);
// AGlyph without its transparent colour at (X, Y), over ABackgroundColor (clNone: the
// background stays), through ATargetBitmap when given; disabled glyphs in the disabled look.
void DrawGlyphWithState(TcxCanvas* ACanvas, int X, int Y, TBitmap* ATargetBitmap, TColor ABackgroundColor,
                        bool AEnabled, TBitmap* AGlyph);
void DrawImageListOrBitmapGlyph(TcxCanvas* ACanvas, TCustomImageList* AImageList, int AImageIndex,
                                TBitmap* ATargetBitmap, bool AEnabled, TColor ABackgroundColor, const TRect& R);

// ---------------------------------------------------------------------------------
// The editor's border, background and buttons

// The state of the "Edit" theme part for the editor: 4 disabled, 6 read-only, 5 focused,
// 2 hot, 1 normal.
int GetEditThemeState(TcxCustomEditViewData* AViewData);
// Left plus right of a button's frame: the theme's content insets or the style's.
int GetEditButtonFrameExtent(TcxEditButtonViewInfo* AButtonViewInfo);
// The width a button takes: its own (at least the frame), or from its glyph or caption,
// at least the scroll-bar height for captions, ellipses and arrows.
int GetEditButtonWidth(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButtonViewInfo, TFont* AFont);
int GetEditButtonFrameHeightExtent(TcxEditButtonStyle AStyle, bool ANativeStyle);
int GetEditButtonFrameHeightExtent(TcxCustomEditViewData* AViewData);
// The button border metrics: 3, and the height margin (4 standalone; in-place 3 native,
// 2 otherwise).
TSize GetEditButtonMetrics(TcxCustomEditViewData* AViewData);
// The margins between an editor's bounds and its client area.
TRect GetClientExtent(TcxCustomEditViewData* AViewData);
TRect GetNativeClientExtent(TcxCustomEditViewData* AViewData, TcxCanvas* ACanvas);
bool HasShadow(TcxCustomEditViewData* AViewData);
// The common first step of laying an editor out: border insets, border bounds, border
// and text colours, background.
void CalculateEditClientRect(TcxCustomEditViewData* AViewData, TcxCustomEditViewInfo* AViewInfo);
void GetEditColors(TcxCustomEditViewData* AViewData, TcxCustomEditViewInfo* AViewInfo, TColor& ABackgroundColor,
                   TColor& ATextColor);
// Border, background and buttons; ANativeContentMode 0 the theme's content, 1 the
// bounds less 3, 2 the client rectangle.
void DrawEditBackgroundAndBorder(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, bool AFill,
                                 int ANativeContentMode);
void DrawEditButton(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex);
void DrawThemedEditButton(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex, const TRect& R,
                          TcxEditButtonStyle AStyle);
void DrawEditButtonContent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex,
                           TColor AFaceColor, TColor AGlyphColor, const TRect& R);
