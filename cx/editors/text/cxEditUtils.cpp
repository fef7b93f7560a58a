/*
 * Measures an editor and its buttons, picks their colours and paints them, with the system theme
 * when native style is on and with fixed frames otherwise. CalculateEditClientRect copies state,
 * insets and colours from the view data into the view info. DrawEditBackgroundAndBorder later
 * reads only the view info, so the calculation has to come first. It paints border and background,
 * then asks the view info to draw its buttons. DrawThemedEditButton paints a button's frame,
 * shrinks the rectangle as it goes and hands the rest to DrawEditButtonContent. The painter table
 * and the hot-light flag are the state shared between calls, and InitCxEditUtils fills both.
 */
#include "cx/editors/text/cxEditUtils.h"

#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditPaintUtils.h"
#include "cx/editors/text/cxEditTextUtils.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/vcl/imglist.h"

#include <algorithm>

namespace {

// Indexed by look-and-feel kind. Entries are null until InitCxEditUtils has run, which
// GetEditButtonPainterClass uses as its sign that the table still has to be filled.
TcxCustomLookAndFeelPainterClass g_painters[4] = {};
bool g_hotLightAvailable = false;

// Only assigns, so running it a second time, at unit start after an earlier call from
// GetEditButtonPainterClass, does no harm.
void InitCxEditUtils() {
  g_painters[lfFlat] = TcxFlatLookAndFeelPainter::Class();
  g_painters[lfStandard] = TcxStandardLookAndFeelPainter::Class();
  g_painters[lfUltraFlat] = TcxUltraFlatLookAndFeelPainter::Class();
  g_painters[lfOffice11] = TcxOffice11LookAndFeelPainter::Class();
  // Whether the system keeps a hot-light colour: wherever its colour table has one, not
  // only on the systems that first had it.
  g_hotLightAvailable = GetSysColorBrush(COLOR_HOTLIGHT) != nullptr;
}

BRI_REGISTER_UNIT({8, 3}, {"cxEditUtils", &InitCxEditUtils, nullptr});

// Right and bottom are exclusive, and an empty band is skipped, so callers can pass computed bands
// without checking them first.
void FillBand(HDC ADC, int ALeft, int ATop, int ARight, int ABottom, HBRUSH ABrush) {
  const TRect r(ALeft, ATop, ARight, ABottom);
  if (!IsRectEmpty(r)) FillRect(ADC, &r, ABrush);
}

}  // namespace

// The native painter is chosen only when themes are available; otherwise the call falls through to
// the table. A null entry triggers the initialisation, which covers calls made before the unit was
// started. AKind is used as an index unchecked, so it must be one of the four kinds the table
// holds.
TcxCustomLookAndFeelPainterClass GetEditButtonPainterClass(bool ANativeStyle, TcxLookAndFeelKind AKind) {
  if (ANativeStyle && ThemesAvailableForTypes({})) return TcxWinXPLookAndFeelPainter::Class();
  if (!g_painters[AKind]) InitCxEditUtils();
  return g_painters[AKind];
}

// TColor keeps blue in the high byte, so the fallback 0x00FF0000 is pure blue. It is also the
// answer before InitCxEditUtils has set the flag.
TColor GetHotLightColor() { return g_hotLightAvailable ? ColorToRGB(clHotLight) : static_cast<TColor>(0x00FF0000); }

TColor GetSelectionBackgroundColor(bool AOffice11) { return AOffice11 ? Office11HighlightBorderColor : clHighlight; }

TColor GetFlatButtonFaceColor(bool APressed, bool AOffice11) {
  // The two Class() calls return different types, so the cast gives the conditional a common one.
  TcxCustomLookAndFeelPainterClass painter =
      AOffice11 ? static_cast<TcxCustomLookAndFeelPainterClass>(TcxOffice11LookAndFeelPainter::Class())
                : TcxUltraFlatLookAndFeelPainter::Class();
  return painter->GetButtonFaceColor(APressed ? cxbsPressed : cxbsHot);
}

// The base is about half the smaller side and is forced odd, so that the arrow can narrow by two
// pixels a row to a one-pixel tip. For 17 x 20: (17 - 1) / 2 = 8, made 9, with depth 9 / 2 + 1 =
// 5, matching rows of 9, 7, 5, 3 and 1. Up and down arrows give 9 x 5, left and right 5 x 9. A
// zero size still gives 1 x 1.
TSize CalcArrowSize(const TSize& ASize, TcxArrowDirection ADirection) {
  int base = (std::min(ASize.cx, ASize.cy) - 1) / 2;
  if (base % 2 == 0) ++base;
  const int depth = base / 2 + 1;
  if (ADirection == adLeft || ADirection == adRight) return TSize{depth, base};
  return TSize{base, depth};
}

// The cxtl alignments are numbers within a mask, not independent bits. Right and centre together
// make 2 | 1 = 3, which is cxtlJustify, and vertical centre with bottom makes 0x30, which is
// cxtlDistributeRows. Pass at most one flag per direction to get a plain alignment.
uint32_t TextAlignmentToDrawFlags(TcxTextFlags AFlags) {
  uint32_t result = 0;
  if (AFlags & tfAlignRight) result |= cxtlAlignRight;
  if (AFlags & tfAlignHCenter) result |= cxtlAlignCenter;
  if (AFlags & tfAlignVCenter) result |= cxtlAlignVCenter;
  if (AFlags & tfAlignBottom) result |= cxtlAlignBottom;
  if (AFlags & tfSingleLine) result |= cxtlSingleLine;
  return result;
}

// Tests single bits, so cxtlJustify (3) sets both the centre and the right flag, and
// cxtlDistributeRows (0x30) both vertical ones. cxtlJustifyAll (4) has neither horizontal bit and
// comes back as no horizontal flag.
TcxTextFlags DrawFlagsToTextAlignment(uint32_t AFlags) {
  TcxTextFlags result = 0;
  if (AFlags & cxtlAlignCenter) result |= tfAlignHCenter;
  if (AFlags & cxtlAlignRight) result |= tfAlignRight;
  if (AFlags & cxtlAlignVCenter) result |= tfAlignVCenter;
  if (AFlags & cxtlAlignBottom) result |= tfAlignBottom;
  if (AFlags & cxtlSingleLine) result |= tfSingleLine;
  return result;
}

// An ampersand is dropped and the character after it is copied unexamined, so "&File" gives "File"
// and "A&&B" gives "A&B". A lone ampersand at the end becomes an underscore. The result is never
// longer than the caption, so the reserve is enough.
AnsiString RemoveAccelChars(const AnsiString& ACaption) {
  AnsiString result;
  result.reserve(ACaption.size());
  for (size_t i = 0; i < ACaption.size(); ++i) {
    if (ACaption[i] != '&') result += ACaption[i];
    else if (i + 1 < ACaption.size()) result += ACaption[++i];
    else result += '_';
  }
  return result;
}

// The null test has to stay first, as the later tests dereference the pointer. DrawGlyphWithState
// relies on this to accept a null glyph.
bool IsBitmapUsable(TBitmap* ABitmap) {
  return ABitmap && !ABitmap->Empty() && ABitmap->Width() >= 1 && ABitmap->Height() >= 1;
}

bool IsImageListUsable(TCustomImageList* AImageList) {
  return AImageList && AImageList->Width() > 0 && AImageList->Height() > 0;
}

void FillRectWithBrush(HDC ADC, const TRect& R, HBRUSH ABrush) { FillRect(ADC, &R, ABrush); }

// ACount is the index of the last point, so APoints must hold ACount + 1 points. With ACount 0 a
// single pixel is drawn; a negative count draws nothing.
void DrawPixelPolyline(TcxCanvas* ACanvas, const TPoint* APoints, int ACount, bool AByBrush, TColor AColor) {
  if (ACount < 0) return;
  HDC dc = ACanvas->Handle();
  if (!AByBrush) {
    ACanvas->Pen()->SetColor(AColor);
    ACanvas->Pen()->SetWidth(1);
    std::vector<TPoint> points(APoints, APoints + ACount + 1);
    ACanvas->Polyline(points);
    // GDI's Polyline leaves out the end pixel of the line, so it is set separately.
    ACanvas->SetPixel(APoints[ACount].X, APoints[ACount].Y, AColor);
    return;
  }
  HBRUSH brush = GetCachedSolidBrush(AColor);
  // Each segment becomes a filled rectangle, so segments must be horizontal or vertical; a slanted
  // one would fill its whole bounding box. The extra 1 gives the flat direction its thickness:
  // (2,5) to (6,5) fills x 2 to 5 on row 5, and the fill after the loop adds the last point.
  for (int i = 0; i < ACount; ++i) {
    const TPoint a = APoints[i], b = APoints[i + 1];
    FillBand(dc, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + (a.X == b.X ? 1 : 0),
             std::max(a.Y, b.Y) + (a.Y == b.Y ? 1 : 0), brush);
  }
  FillBand(dc, APoints[ACount].X, APoints[ACount].Y, APoints[ACount].X + 1, APoints[ACount].Y + 1, brush);
}

// Paints the ring between the two rectangles as four bands that do not overlap. The left and right
// bands take the full height, the top and bottom ones only the inner width. With outer (0,0,10,10)
// and inner (2,3,8,9) the top band is (2,0,8,3) and the bottom one (2,9,8,10). AInner should lie
// within AOuter, because its edges are used unclipped. An empty AInner means the whole of AOuter
// is filled.
void FillRectExceptInner(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, HBRUSH ABrush) {
  if (IsRectEmpty(AOuter) || AOuter == AInner) return;
  HDC dc = ACanvas->Handle();
  if (IsRectEmpty(AInner)) {
    FillBand(dc, AOuter.Left, AOuter.Top, AOuter.Right, AOuter.Bottom, ABrush);
    return;
  }
  FillBand(dc, AOuter.Left, AOuter.Top, AInner.Left, AOuter.Bottom, ABrush);
  FillBand(dc, AInner.Left, AOuter.Top, AInner.Right, AInner.Top, ABrush);
  FillBand(dc, AInner.Right, AOuter.Top, AOuter.Right, AOuter.Bottom, ABrush);
  FillBand(dc, AInner.Left, AInner.Bottom, AInner.Right, AOuter.Bottom, ABrush);
}

// Each arrow is AArrowSize bands deep and 2 * AArrowSize - 1 wide at its base, and several arrows
// are stacked along their direction. Two down arrows of size 4 need a box 7 wide and 8 high, which
// is centred in R.
void DrawEditArrows(TcxCanvas* ACanvas, int AArrowSize, const TRect& R, TColor AColor, bool APressed, int AArrowCount,
                    TcxArrowDirection ADirection) {
  const int a = AArrowSize;
  if (a <= 0 || AArrowCount <= 0) return;
  const bool vertical = ADirection == adUp || ADirection == adDown;
  const int boxWidth = vertical ? 2 * a - 1 : AArrowCount * a;
  const int boxHeight = vertical ? AArrowCount * a : 2 * a - 1;
  int left = R.Left + (R.Width() - boxWidth) / 2;
  int top = R.Top + (R.Height() - boxHeight) / 2;
  // A pressed button shows its content one pixel further right and down.
  if (APressed) {
    ++left;
    ++top;
  }
  HDC dc = ACanvas->Handle();
  HBRUSH brush = GetCachedSolidBrush(AColor);
  for (int n = 0; n < AArrowCount; ++n) {
    for (int k = 0; k < a; ++k) {
      // Band k of the arrow, from its apex (up, left) or from its base (down, right).
      const int half = (ADirection == adUp || ADirection == adLeft) ? k : a - 1 - k;
      if (vertical) {
        const int y = top + n * a + k;
        // The band reaches half pixels to either side of the centre column, left + a - 1. For an
        // up arrow with a = 4 and left = 10, band 1 has half = 1 and covers x 12 to 14.
        FillBand(dc, left + (a - 1) - half, y, left + (a - 1) + half + 1, y + 1, brush);
      } else {
        const int x = left + n * a + k;
        FillBand(dc, x, top + (a - 1) - half, x + 1, top + (a - 1) + half + 1, brush);
      }
    }
  }
}

// There are three ways to get the background: ATargetBitmap already holds it and is copied out
// whole after the glyph is drawn on it, ABackgroundColor is painted under the glyph, or clNone
// leaves the canvas showing through. ATargetBitmap keeps the glyph afterwards.
void DrawGlyphWithState(TcxCanvas* ACanvas, int X, int Y, TBitmap* ATargetBitmap, TColor ABackgroundColor,
                        bool AEnabled, TBitmap* AGlyph) {
  if (!IsBitmapUsable(AGlyph)) return;
  const int w = AGlyph->Width(), h = AGlyph->Height();
  const TRect source(0, 0, w, h);
  if (AEnabled) {
    if (ATargetBitmap) {
      // The glyph belongs to the caller, so its transparency setting is changed only for the draw
      // and then put back.
      const bool wasTransparent = AGlyph->Transparent();
      AGlyph->SetTransparent(true);
      ATargetBitmap->Canvas()->Draw(0, 0, AGlyph);
      AGlyph->SetTransparent(wasTransparent);
      ACanvas->Canvas()->Draw(X, Y, ATargetBitmap);
    } else if (ABackgroundColor == clNone) {
      const bool wasTransparent = AGlyph->Transparent();
      AGlyph->SetTransparent(true);
      ACanvas->Canvas()->Draw(X, Y, AGlyph);
      AGlyph->SetTransparent(wasTransparent);
    } else {
      ACanvas->Brush()->SetColor(ABackgroundColor);
      // BrushCopy replaces the glyph's transparent colour with the brush colour, so background and
      // glyph arrive in one operation.
      ACanvas->Canvas()->BrushCopy(TRect(X, Y, X + w, Y + h), AGlyph, source, AGlyph->TransparentColor());
    }
    return;
  }
  // A temporary one-image list is used because its Draw can render an image in the disabled look;
  // the false argument asks for that. The mask made from the transparent colour keeps those pixels
  // undrawn.
  TOwned<TCustomImageList> list(new TCustomImageList(w, h));
  list->AddMasked(AGlyph, AGlyph->TransparentColor());
  if (ATargetBitmap) {
    list->Draw(ATargetBitmap->Canvas(), 0, 0, 0, false);
    ACanvas->Canvas()->Draw(X, Y, ATargetBitmap);
  } else if (ABackgroundColor != clNone) {
    // Masked pixels are not painted by the list, so the background is filled first in a separate
    // bitmap and the finished picture is copied over at once.
    TOwned<TBitmap> background(new TBitmap);
    background->SetSize(w, h);
    background->Canvas()->Brush()->SetColor(ABackgroundColor);
    background->Canvas()->FillRect(source);
    list->Draw(background->Canvas(), 0, 0, 0, false);
    ACanvas->Canvas()->Draw(X, Y, background.get());
  } else {
    list->Draw(ACanvas->Canvas(), X, Y, 0, false);
  }
}

// ABackgroundColor matters only without a target bitmap. Of R only the top left corner is used;
// the size comes from the image list or the target bitmap.
void DrawImageListOrBitmapGlyph(TcxCanvas* ACanvas, TCustomImageList* AImageList, int AImageIndex,
                                TBitmap* ATargetBitmap, bool AEnabled, TColor ABackgroundColor, const TRect& R) {
  if (!IsImageListUsable(AImageList)) return;
  TBitmap* bitmap = ATargetBitmap;
  // Declared outside the block because bitmap points at it until the last draw.
  TOwned<TBitmap> scratch;
  if (!bitmap) {
    scratch.reset(new TBitmap);
    scratch->SetSize(AImageList->Width(), AImageList->Height());
    const TRect r(0, 0, AImageList->Width(), AImageList->Height());
    FillRect(scratch->Canvas()->Handle(), &r, GetCachedSolidBrush(ABackgroundColor));
    bitmap = scratch.get();
  }
  AImageList->Draw(bitmap->Canvas(), 0, 0, AImageIndex, AEnabled);
  ACanvas->Canvas()->Draw(R.Left, R.Top, bitmap);
}

// ---------------------------------------------------------------------------------
// The editor's border, background and buttons

namespace {

// Both tables are indexed by button style, so their order must follow that enumeration. The values
// are sums of both sides: left plus right here, top plus bottom in the next table.
constexpr int kButtonFrameExtents[] = {2, 4, 3, 3, 2, 2, 2};
constexpr int kButtonFrameHeightExtents[] = {0, 4, 2, 2, 2, 2, 2};
// Indexed by the button's state for the btsHotFlat style in DrawThemedEditButton. The last two
// faces differ from the normal one, which is why that style also changes its glyph colour there.
constexpr TColor kHotFlatFaceColors[] = {clBtnFace, clBtnFace, clBtnText, clBtnShadow};

// The insets of a theme part's content rectangle in a 100 x 100 rectangle.
TRect ThemeContentInsets(TdxThemedObjectKind AKind, int APart, int AState) {
  // The answer holds four margins, not a rectangle. A content rectangle of (2,2,98,97) gives
  // (2,2,2,3). Without a theme, or when the query fails, all margins are zero.
  const TRect bounds(0, 0, 100, 100);
  TRect content = bounds;
  HTHEME theme = GetThemeHandle(AKind);
  if (!theme || FAILED(ThemeGetBackgroundContentRect(theme, nullptr, APart, AState, &bounds, &content))) return TRect();
  return TRect(content.Left, content.Top, 100 - content.Right, 100 - content.Bottom);
}

// Shrinks R by the pixel just painted, so successive calls to Frame and Edge nest inwards and R
// ends as the free interior.
void Frame(TcxCanvas* ACanvas, TRect& R, TColor AColor) {
  ACanvas->FillFrameBands(R, AColor, 1);
  InflateRect(R, -1, -1);
}

void Edge(TcxCanvas* ACanvas, TRect& R, TColor ALeftTop, TColor ARightBottom) {
  ACanvas->FillBorderSides(R, ALeftTop, ARightBottom, cxBordersAll);
  InflateRect(R, -1, -1);
}

void FillSolid(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  if (!IsRectEmpty(R)) FillRect(ACanvas->Handle(), &R, GetCachedSolidBrush(AColor));
}

// Draws with a clip region narrowed to R, the previous one put back afterwards.
template <class F>
void ClippedTo(TcxCanvas* ACanvas, const TRect& R, F ADraw) {
  // RestoreDC brings back the whole device context state, so a font or text colour selected inside
  // ADraw is undone together with the clip. Intersecting can only narrow the region, so a clip set
  // by the caller stays in force.
  HDC dc = ACanvas->Handle();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
  ADraw();
  RestoreDC(dc, saved);
}

}  // namespace

// The order of the tests is the precedence: disabled wins over read-only, read-only over focused,
// focused over hot. The result is passed as the state of part 1 of the edit theme.
int GetEditThemeState(TcxCustomEditViewData* AViewData) {
  if (!AViewData->Enabled) return 4;
  if (AViewData->Properties && AViewData->Properties->ReadOnly()) return 6;
  if (AViewData->CurrentState.Contains(cstFocused)) return 5;
  if (AViewData->CurrentState.Contains(cstHot)) return 2;
  return 1;
}

int GetEditButtonFrameExtent(TcxEditButtonViewInfo* AButtonViewInfo) {
  if (AButtonViewInfo->NativeStyle) {
    const TRect insets = ThemeContentInsets(AButtonViewInfo->ComboBoxStyle ? tokComboBox : tokButton, 1, 1);
    return insets.Left + insets.Right;
  }
  return kButtonFrameExtents[AButtonViewInfo->Style];
}

// Also corrects the view info: NativeStyle is switched off when no theme handle can be had, and
// this must precede the frame query, which chooses between theme and table by that flag. A set
// Width is raised to at least the frame. A usable glyph returns its width plus frame with no
// minimum. Other kinds are at least SM_CYHSCROLL wide: with that at 17 and a frame of 4, a 20
// pixel caption gives 27 and a 5 pixel one 17.
int GetEditButtonWidth(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButtonViewInfo, TFont* AFont) {
  TcxEditButtonViewInfo* b = AButtonViewInfo;
  if (b->NativeStyle) b->NativeStyle = GetThemeHandle(b->ComboBoxStyle ? tokComboBox : tokButton) != nullptr;
  const int frame = GetEditButtonFrameExtent(b);
  if (b->Width >= 1) return std::max(b->Width, frame);
  int width = 0;
  switch (b->Kind) {
    case bkGlyph:
      if (IsBitmapUsable(b->Glyph)) return b->Glyph->Width() + frame;
      break;
    case bkText:
      if (AFont) ACanvas->SetFont(AFont);
      width = ACanvas->GetTextWidth(b->ShownCaption) + 3 + frame;
      break;
    default: break;
  }
  return std::max(width, GetSystemMetrics(SM_CYHSCROLL));
}

// The native branch measures the push button theme even for combo box buttons, unlike
// GetEditButtonFrameExtent.
int GetEditButtonFrameHeightExtent(TcxEditButtonStyle AStyle, bool ANativeStyle) {
  if (ANativeStyle) {
    const TRect insets = ThemeContentInsets(tokButton, 1, 1);
    return insets.Top + insets.Bottom;
  }
  return kButtonFrameHeightExtents[AStyle];
}

int GetEditButtonFrameHeightExtent(TcxCustomEditViewData* AViewData) {
  return GetEditButtonFrameHeightExtent(AViewData->GetButtonStyle(), AViewData->NativeStyle);
}

TSize GetEditButtonMetrics(TcxCustomEditViewData* AViewData) {
  if (!AViewData->InPlace) return TSize{3, 4};
  return TSize{3, AViewData->NativeStyle ? 3 : 2};
}

// Answers margins, not a rectangle. In-place editors take their content margins alone, with no
// border or shadow. A transparent border is tested before the missing border, so it still reserves
// its two pixels.
TRect GetClientExtent(TcxCustomEditViewData* AViewData) {
  if (AViewData->InPlace) return AViewData->ContentMargins;
  TcxCustomEditStyle* style = AViewData->Style;
  TRect result;
  if (style->TransparentBorder()) {
    result = TRect(2, 2, 2, 2);
  } else if (!style->HasBorder() || (AViewData->NativeStyle && style->BorderStyle() == ebsNone)) {
    result = TRect();
  } else if (AViewData->NativeStyle) {
    result = TRect(2, 2, 2, 2);
  } else {
    const int w = GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(style->BorderStyle()));
    const TcxBorders edges = style->Edges();
    result = TRect(edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
                   edges.Contains(bBottom) ? w : 0);
  }
  // The shadow falls to the right and below, so only those sides grow: a border of 2 on all edges
  // becomes (2,2,5,5).
  if (AViewData->HasShadow()) {
    result.Right += 3;
    result.Bottom += 3;
  }
  return result;
}

// Differs from GetClientExtent in asking the theme for its real insets when there is a border
// style. A transparent border with style ebsNone keeps two pixels a side, and ebsNone without it
// gives zero.
TRect GetNativeClientExtent(TcxCustomEditViewData* AViewData, TcxCanvas* /*ACanvas*/) {
  if (AViewData->InPlace) return AViewData->ContentMargins;
  if (!AViewData->NativeStyle) return GetClientExtent(AViewData);
  TcxCustomEditStyle* style = AViewData->Style;
  const bool transparent = style->TransparentBorder();
  if (!transparent && style->BorderStyle() == ebsNone) return TRect();
  if (style->BorderStyle() != ebsNone) return ThemeContentInsets(tokEdit, 1, 1);
  return TRect(2, 2, 2, 2);
}

bool HasShadow(TcxCustomEditViewData* AViewData) { return AViewData->Style->Shadow() && !AViewData->NativeStyle; }

// Bounds must be set beforehand, as BorderBounds is cut out of it. BorderColor is left untouched
// for in-place editors.
void CalculateEditClientRect(TcxCustomEditViewData* AViewData, TcxCustomEditViewInfo* AViewInfo) {
  AViewInfo->NativeStyle = AViewData->NativeStyle;
  AViewInfo->ThemeStateId = AViewData->NativeStyle ? GetEditThemeState(AViewData) : 0;
  // The insets have to be filled before BorderBounds is deflated by them: Bounds (0,0,100,20) with
  // insets of 2 gives (2,2,98,18).
  AViewData->GetClientExtent(AViewInfo->BorderInsets);
  AViewInfo->BorderBounds = AViewInfo->Bounds;
  DeflateRectByMargins(AViewInfo->BorderBounds, AViewInfo->BorderInsets);
  const TRect& m = AViewData->ContentMargins;
  AViewInfo->HasContentOffsets = m.Left != 0 || m.Top != 0 || m.Right != 0 || m.Bottom != 0;
  if (!AViewData->InPlace) AViewInfo->BorderColor = AViewData->GetVisibleBorderColor();
  TColor background = clWindow, text = clWindowText;
  GetEditColors(AViewData, AViewInfo, background, text);
  AViewInfo->TextColor = text;
  AViewInfo->ApplyBackgroundColor(background);
}

// Both colours are overwritten whatever the caller put in them. Only a disabled native editor asks
// the theme for a fill colour, and the style's colour stays if that query fails.
void GetEditColors(TcxCustomEditViewData* AViewData, TcxCustomEditViewInfo* /*AViewInfo*/, TColor& ABackgroundColor,
                   TColor& ATextColor) {
  TcxCustomEditStyle* style = AViewData->Style;
  ATextColor = style->TextColor();
  ABackgroundColor = style->Color();
  if (AViewData->NativeStyle && !AViewData->Enabled) {
    COLORREF fill = static_cast<COLORREF>(ColorToRGB(ABackgroundColor));
    if (SUCCEEDED(ThemeGetColor(GetThemeHandle(tokEdit), 1, GetEditThemeState(AViewData), TMT_FILLCOLOR, &fill)))
      ABackgroundColor = static_cast<TColor>(fill);
  }
}

// AFill paints the interior; without it only the ring between the content and BorderBounds is
// painted, where the mode and margins call for one. NoBackground suppresses both but not the
// border. ANativeContentMode chooses how the inside of a themed border is found and has no effect
// otherwise.
void DrawEditBackgroundAndBorder(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, bool AFill,
                                 int ANativeContentMode) {
  TcxCustomEditViewInfo* vi = AViewInfo;
  HDC dc = ACanvas->Handle();
  HBRUSH brush = GetCachedSolidBrush(vi->BackgroundColor);
  const bool hasButtons = vi->ButtonCount() > 0;
  // SaveDC never returns zero on success, so zero can stand for nothing saved.
  int savedForButtons = 0;
  // The first button decides for all. Buttons are cut out of the clip region so that the
  // background is not painted under them and then painted over, which would flicker; partially
  // transparent ones need the background beneath them.
  if (hasButtons && !vi->ButtonViewInfos[0]->PartiallyTransparent) {
    savedForButtons = SaveDC(dc);
    for (TcxEditButtonViewInfo* b : vi->ButtonViewInfos)
      ExcludeClipRect(dc, b->VisibleBounds.Left, b->VisibleBounds.Top, b->VisibleBounds.Right, b->VisibleBounds.Bottom);
  }
  if (vi->NativeStyle) {
    if (!vi->InPlace && vi->EditBorderStyle != ebsNone) {
      TRect content = vi->Bounds;
      HTHEME theme = GetThemeHandle(tokEdit);
      switch (ANativeContentMode) {
        case 0: ThemeGetBackgroundContentRect(theme, dc, 1, vi->ThemeStateId, &vi->Bounds, &content); break;
        case 1:
          InflateRect(content, -3, -3);
          content.Right = vi->ClientRect.Right - 1;
          break;
        default: content = vi->ClientRect; break;
      }
      // The content is excluded while the theme draws, so only its border reaches the screen and
      // the interior is left to the editor's own brush.
      const int saved = SaveDC(dc);
      ExcludeClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
      ThemeDrawBackground(theme, dc, 1, vi->ThemeStateId, &vi->Bounds);
      RestoreDC(dc, saved);
      if (!vi->NoBackground) {
        if (AFill) FillRect(dc, &content, brush);
        else if (ANativeContentMode != 2) FillRectExceptInner(ACanvas, content, vi->BorderBounds, brush);
      }
    } else if (!vi->NoBackground) {
      FillRect(dc, &vi->Bounds, brush);
    }
  } else {
    // Rebuilds the border's outer rectangle from BorderBounds. The shadow must follow the edges
    // that exist, so missing right and bottom edges are added only after it is drawn. With w = 2,
    // no right edge and BorderBounds (2,2,98,18), the shadow gets (0,0,98,20) and the border
    // (0,0,100,20).
    const int w = GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(vi->EditBorderStyle));
    TRect r = vi->BorderBounds;
    r.Left -= w;
    r.Top -= w;
    if (vi->Edges.Contains(bRight)) r.Right += w;
    if (vi->Edges.Contains(bBottom)) r.Bottom += w;
    if (vi->Shadow) DrawContainerShadow(ACanvas, r);
    if (!vi->Edges.Contains(bRight)) r.Right += w;
    if (!vi->Edges.Contains(bBottom)) r.Bottom += w;
    switch (vi->EditBorderStyle) {
      case ebsSingle:
      case ebsThick: ACanvas->FillFrameBands(r, vi->BorderColor, w); break;
      case ebsFlat:
        ACanvas->Paint3DEdge(r, true, true, vi->Edges);
        InflateRect(r, -1, -1);
        ACanvas->FillFrameBands(r, clBtnFace, 1);
        break;
      case ebs3D:
        ACanvas->Paint3DEdge(r, true, true, vi->Edges);
        InflateRect(r, -1, -1);
        ACanvas->FillBorderSides(r, cl3DDkShadow, cl3DLight, vi->Edges);
        break;
      default: break;
    }
    if (!vi->NoBackground) {
      // In-place editors paint up to Bounds, margins included, since no border of their own covers
      // that strip; others stay within BorderBounds.
      if (vi->InPlace) {
        if (AFill) FillRect(dc, &vi->Bounds, brush);
        else if (vi->HasContentOffsets) FillRectExceptInner(ACanvas, vi->Bounds, vi->BorderBounds, brush);
      } else if (AFill) {
        FillRect(dc, &vi->BorderBounds, brush);
      }
    }
  }
  if (!hasButtons) return;
  // The buttons were excluded from the clip region above, so it has to be restored before they can
  // be drawn.
  if (savedForButtons) RestoreDC(dc, savedForButtons);
  for (int i = 0; i < vi->ButtonCount(); ++i) {
    TcxEditButtonViewInfo* b = vi->ButtonViewInfos[i];
    // Set before the visibility test, so hidden buttons also carry the current colour.
    // DrawThemedEditButton reads it for transparent faces and margins.
    b->BackgroundColor = vi->BackgroundColor;
    if (IsRectEmpty(b->VisibleBounds)) continue;
    TRect inside;
    // A button not wholly inside BorderBounds is clipped to its visible part, so it cannot paint
    // over the border or beyond it.
    const bool outside = !(IntersectRect(inside, b->Bounds, vi->BorderBounds) && inside == b->Bounds);
    if (outside) ClippedTo(ACanvas, b->VisibleBounds, [&] { vi->DrawButton(ACanvas, i); });
    else vi->DrawButton(ACanvas, i);
  }
}

void DrawEditButton(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) {
  TcxEditButtonViewInfo* b = AViewInfo->ButtonViewInfos[AButtonVisibleIndex];
  const TcxEditButtonStyle style = b->Style;
  // A simple button shows the flat frame while it is hot or pressed.
  if (style == btsSimple && !b->NativeStyle && (b->State == ebsPressed || b->State == ebsSelected)) b->Style = btsFlat;
  // The changed style is only for this draw; the view info is kept for later ones, so the old
  // value is put back on leaving the function.
  auto restore = Finally([b, style] { b->Style = style; });
  AViewInfo->DrawNativeButton(ACanvas, AButtonVisibleIndex, b->Bounds, false);
}

// In the non-native styles each case paints its frame, shrinks r by what it painted and settles
// face and glyph colours; the shared call at the end fills the remainder and draws the content.
void DrawThemedEditButton(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex, const TRect& R,
                          TcxEditButtonStyle AStyle) {
  TcxEditButtonViewInfo* b = AViewInfo->ButtonViewInfos[AButtonVisibleIndex];
  HDC dc = ACanvas->Handle();
  if (b->NativeStyle) {
    // Maps the button's state to the theme's state number, so the order must match the state
    // enumeration. Both the combo box and push button parts use it.
    static constexpr int states[] = {4, 1, 3, 2};
    const int state = states[b->State];
    // The combo box theme part includes its own arrow, so no content is drawn on top.
    if (b->ComboBoxStyle) {
      ThemeDrawBackground(GetThemeHandle(tokComboBox), dc, 1, state, &R);
      return;
    }
    HTHEME theme = GetThemeHandle(tokButton);
    ThemeDrawBackground(theme, dc, 1, state, &R);
    TRect content = R;
    ThemeGetBackgroundContentRect(theme, dc, 1, state, &R, &content);
    DrawEditButtonContent(ACanvas, AViewInfo, AButtonVisibleIndex, 0, clBtnText, content);
    return;
  }
  TRect r = R;
  const bool pressed = b->State == ebsPressed;
  TColor face = b->Transparent ? b->BackgroundColor : clBtnFace;
  TColor glyph = clBtnText;
  switch (AStyle) {
    case bts3D:
      // Both branches use up two pixels a side, so the content area keeps its size when the button
      // is pressed.
      if (pressed) {
        Frame(ACanvas, r, clBtnShadow);
        Frame(ACanvas, r, face);
      } else {
        Edge(ACanvas, r, cl3DLight, cl3DDkShadow);
        Edge(ACanvas, r, clBtnHighlight, clBtnShadow);
      }
      break;
    case btsFlat:
      // A column of face colour separates the button from its left neighbour, then the edge takes
      // one pixel a side. R (0,0,20,18) leaves (2,1,19,17), three pixels less in width and two in
      // height.
      FillSolid(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), face);
      ++r.Left;
      if (pressed) Edge(ACanvas, r, clBtnShadow, clBtnHighlight);
      else Edge(ACanvas, r, clBtnHighlight, clBtnShadow);
      break;
    case btsSimple:
      if (!AViewInfo->Transparent) Frame(ACanvas, r, b->BackgroundColor);
      face = (!AViewInfo->Transparent || b->Transparent) ? b->BackgroundColor : clBtnFace;
      FillSolid(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), face);
      ++r.Left;
      break;
    case btsHotFlat: {
      // The button next to the text gets a full frame. The others leave out the side facing it,
      // where the neighbour's line already serves, so adjoining buttons are parted by one line and
      // not two.
      const bool edgeButton = b->LeftAlignment ? b->Rightmost : b->Leftmost;
      if (edgeButton) {
        Frame(ACanvas, r, clBtnShadow);
      } else {
        FillSolid(ACanvas, TRect(r.Left, r.Top, r.Right, r.Top + 1), clBtnShadow);
        FillSolid(ACanvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clBtnShadow);
        if (b->LeftAlignment) {
          FillSolid(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), clBtnShadow);
          ++r.Left;
        } else {
          FillSolid(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), clBtnShadow);
          --r.Right;
        }
        ++r.Top;
        --r.Bottom;
      }
      face = b->Transparent ? b->BackgroundColor : kHotFlatFaceColors[b->State];
      if (b->State == ebsDisabled || b->State == ebsNormal) glyph = clBtnText;
      else glyph = (b->Transparent && b->State == ebsSelected) ? clBtnShadow : clWindow;
      break;
    }
    case btsUltraFlat:
    case btsOffice11: {
      const bool office = AStyle == btsOffice11;
      if (b->Transparent) face = b->BackgroundColor;
      else if (b->State == ebsDisabled) face = clBtnFace;
      else if (b->State == ebsNormal) face = office ? Office11FaceColor : clBtnFace;
      else face = GetFlatButtonFaceColor(pressed, office);
      const TColor edge = GetSelectionBackgroundColor(office);
      // A hot or pressed button is framed on all sides in the selection colour. In the normal
      // state an in-place button has just a margin in the background colour, or none at all when
      // the editor is transparent.
      if (pressed || b->State == ebsSelected) {
        Frame(ACanvas, r, edge);
      } else if (b->InPlace) {
        if (!AViewInfo->Transparent) Frame(ACanvas, r, b->BackgroundColor);
      } else {
        // The side next to the text in the edge colour, the other in the face.
        const TColor leftColor = (!b->LeftAlignment && b->Leftmost) ? edge : face;
        const TColor rightColor = (b->LeftAlignment && b->Rightmost) ? edge : face;
        FillSolid(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), leftColor);
        FillSolid(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), rightColor);
        FillSolid(ACanvas, TRect(r.Left + 1, r.Top, r.Right - 1, r.Top + 1), face);
        FillSolid(ACanvas, TRect(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom), face);
        InflateRect(r, -1, -1);
      }
      break;
    }
    default: break;
  }
  DrawEditButtonContent(ACanvas, AViewInfo, AButtonVisibleIndex, face, glyph, r);
}

// R is the interior left by the frame. Most kinds are centred in it, while the down arrow takes
// its horizontal position from the button's Bounds.
void DrawEditButtonContent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex,
                           TColor AFaceColor, TColor AGlyphColor, const TRect& R) {
  TcxEditButtonViewInfo* b = AViewInfo->ButtonViewInfos[AButtonVisibleIndex];
  const bool pressed = b->State == ebsPressed;
  const bool disabled = b->State == ebsDisabled;
  const bool usableGlyph = b->Kind == bkGlyph && IsBitmapUsable(b->Glyph);
  // A themed button already has its background, and a usable glyph fills the face around itself
  // below. Filling here as well would paint those pixels twice.
  if (!b->NativeStyle && !usableGlyph) FillSolid(ACanvas, R, AFaceColor);
  switch (b->Kind) {
    case bkEllipsis: {
      // Three dots of size s with two gaps of 2 make 3 * s + 4 pixels, so 10 or 7. When pressed,
      // the group moves only if centring left an odd pixel: a width of 15 leaves 5, so the offset
      // goes from 2 to 3, while a width of 16 stays at 3.
      const int s = R.Width() > 11 ? 2 : 1;
      const int groupWidth = 3 * s + 4;
      int x = R.Left + (R.Width() - groupWidth) / 2;
      int y = R.Top + (R.Height() - s) / 2;
      if (pressed && (R.Width() - groupWidth) % 2 != 0) ++x;
      if (pressed && (R.Height() - s) % 2 != 0) ++y;
      auto dots = [&](int dx, int dy, TColor c) {
        for (int i = 0; i < 3; ++i)
          FillSolid(ACanvas, TRect(x + dx + i * (s + 2), y + dy, x + dx + i * (s + 2) + s, y + dy + s), c);
      };
      // The highlight copy, one pixel down and right, is drawn first so that the shadow copy
      // covers it and leaves an engraved look. The arrow and the text below use the same order.
      if (disabled) {
        dots(1, 1, clBtnHighlight);
        dots(0, 0, clBtnShadow);
      } else {
        dots(0, 0, AGlyphColor);
      }
      break;
    }
    case bkDown: {
      // Starts from the full button so that the arrow is centred over the frame too, less the
      // outer line of a hot-flat button at either end. An even width loses its left pixel, which
      // gives the arrow a single middle column.
      TRect r = b->Bounds;
      if (b->Style == btsHotFlat && !b->NativeStyle) {
        if (b->Leftmost) ++r.Left;
        if (b->Rightmost) --r.Right;
      }
      if (!b->InPlace) {
        r.Top = R.Top;
        r.Bottom = R.Bottom;
      }
      // Odd remainders go to the right.
      if (r.Width() % 2 == 0) ++r.Left;
      if (pressed) OffsetRect(r, 1, 1);
      TcxCustomLookAndFeelPainterClass painter = TcxCustomLookAndFeelPainter::Class();
      if (disabled) {
        TRect e = r;
        OffsetRect(e, 1, 1);
        painter->PaintDirectionArrow(ACanvas, e, adDown, clBtnHighlight);
        painter->PaintDirectionArrow(ACanvas, r, adDown, clBtnShadow);
      } else {
        painter->PaintDirectionArrow(ACanvas, r, adDown, AGlyphColor);
      }
      break;
    }
    case bkGlyph: {
      if (!usableGlyph) break;
      const int gw = b->Glyph->Width(), gh = b->Glyph->Height();
      int x = R.Left + (R.Width() - gw) / 2;
      int y = R.Top + (R.Height() - gh) / 2;
      if (pressed && (R.Width() - gw) % 2 != 0) ++x;
      if (pressed && (R.Height() - gh) % 2 != 0) ++y;
      const TRect glyphRect(x, y, x + gw, y + gh);
      // A glyph larger than R gets negative offsets from the centring, so the clip keeps it and
      // the bands around it off the frame.
      ClippedTo(ACanvas, R, [&] {
        if (b->NativeStyle) {
          DrawGlyphWithState(ACanvas, x, y, nullptr, clNone, !disabled, b->Glyph);
        } else {
          FillRectExceptInner(ACanvas, R, glyphRect, GetCachedSolidBrush(AFaceColor));
          DrawGlyphWithState(ACanvas, x, y, nullptr, AFaceColor, !disabled, b->Glyph);
        }
      });
      break;
    }
    case bkText: {
      TRect r(R.Left + 1, R.Top, R.Right - 1, R.Bottom - 1);
      OffsetRect(r, 0, b->InPlace ? -1 : 1);
      if (AViewInfo->Font) ACanvas->SetFont(AViewInfo->Font);
      HDC dc = ACanvas->Handle();
      // Transparent mode keeps the face visible between the letters; the previous mode is put back
      // after drawing.
      const int oldMode = SetBkMode(dc, TRANSPARENT);
      TColor color = b->TextColor == clDefault ? AViewInfo->TextColor : b->TextColor;
      // The hot-flat face changes in these states, so the matching glyph colour replaces even a
      // text colour set on the button.
      if (b->Style == btsHotFlat && (pressed || b->State == ebsSelected)) color = AGlyphColor;
      const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
      // DrawTextA takes a writable rectangle, so each call works on a copy. DT_NOPREFIX is not
      // among the flags, so an ampersand in Caption underlines the next character.
      auto text = [&](const TRect& at, TColor c) {
        SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(c)));
        TRect t = at;
        DrawTextA(dc, b->Caption.c_str(), static_cast<int>(b->Caption.size()), &t, flags);
      };
      if (disabled) {
        TRect e = r;
        OffsetRect(e, 1, 1);
        text(e, clBtnHighlight);
        text(r, clBtnShadow);
      } else {
        if (pressed) OffsetRect(r, 1, 1);
        text(r, color);
      }
      SetBkMode(dc, oldMode);
      break;
    }
    default: break;
  }
}
