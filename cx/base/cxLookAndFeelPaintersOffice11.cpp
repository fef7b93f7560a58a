// The Office 2003 look: the ultra-flat look in the Office 2003 scheme's colours (its row of
// the looks' table), with shaded headers and bitmap expand buttons.
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"
#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"

// Draws the Office 2003 look's headers, expand buttons, scroll-bar parts and panel border from the
// scheme's global colours and bitmaps, which are read at each call and not cached here.
// PaintHeaderSection goes through PaintHeader, which hands the work to the inherited painter. The
// four header colour getters serve both the shaded background and the edge pixels, so a change to
// one alters both. The expand bitmaps are shared state: PaintExpandBox writes to their corners
// before each use.
TColor TcxOffice11LookAndFeelPainter::GetHeaderGradientEndColor() const { return Office11DarkGradientColor; }

// Also the colour of the right edge in PaintHeaderFrame, not just of the bottom line.
TColor TcxOffice11LookAndFeelPainter::GetHeaderBottomEdgeColor() const { return Office11HeaderBottomEdgeColor; }

TColor TcxOffice11LookAndFeelPainter::GetHeaderLeftEdgeColor() const { return Office11HeaderLeftEdgeColor; }

// Halfway between the light and dark scheme colours, so a normal header shades from this middle
// tone to the dark one. The pure light colour appears only on hot headers.
TColor TcxOffice11LookAndFeelPainter::GetHeaderGradientStartColor() const {
  return BlendColors(Office11LightGradientColor, Office11DarkGradientColor, 50);
}

// Works in layers: background, text, then the hot underline, which therefore covers any text
// reaching the bottom two rows.
void TcxOffice11LookAndFeelPainter::PaintBackgroundAndText(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxButtonState AState,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
    const AnsiString& AText, TFont* AFont, TColor ATextColor, TColor /*ABkColor*/,
    const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsFooter) const {
  const bool hot = AState == cxbsHot;
  // A callback that returns true replaces only the background; the text and the hot underline are
  // still drawn. Without a callback, or when it returns false, the look fills the area itself.
  if (!(AOnDrawBackground && AOnDrawBackground(ACanvas, ABounds))) {
    const TColor first = hot ? Office11LightGradientColor : GetHeaderGradientStartColor();
    const TColor second = hot ? Office11LightGradientColor : GetHeaderGradientEndColor();
    if (AIsFooter) {
      Office11FillRect(ACanvas->Handle(), ABounds, first);
    } else {
      // A plain fill, then the bottom four rows shaded from the first colour to the second.
      Office11FillRect(ACanvas->Handle(), TRect(ABounds.Left, ABounds.Top, ABounds.Right, ABounds.Bottom - 3), first);
      // Overlaps the plain fill by one row, so it has to come second. With a top of 0 and a bottom
      // of 20, the fill covers rows 0 to 16 and the gradient rows 16 to 19. When hot, both colours
      // are equal and the gradient comes out flat.
      Office11GradientFill(ACanvas->Handle(), TRect(ABounds.Left, ABounds.Bottom - 4, ABounds.Right, ABounds.Bottom),
                           first, false, second);
    }
  }
  if (!AText.empty())
    PaintAlignedText(ACanvas, ATextBounds, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont,
                     ATextColor);
  // A hot header is underlined, the band reaching one pixel left of it and one row below.
  if (hot)
    Office11GradientFill(ACanvas->Handle(),
                         TRect(ABounds.Left - 1, ABounds.Bottom - 2, ABounds.Right, ABounds.Bottom + 1),
                         Office11HotColor, false, Office11HotColor2);
}

// R gives the position only: the bitmap is drawn from its top-left corner and is not stretched to
// fit.
void TcxOffice11LookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor /*AColor*/,
                                                   bool AExpanded) const {
  TBitmap* bitmap = AExpanded ? Office11ExpandButtonMinusBitmap : Office11ExpandButtonPlusBitmap;
  if (!bitmap) return;
  // The rounded corners take on what lies under them.
  TCanvas* image = bitmap->Canvas();
  // The canvas pixels must be read before the bitmap is painted over them. The corners are written
  // anew on each call, so nothing left from the previous box shows.
  image->SetPixels(0, 0,
                   BlendColors(Office11ExpandButtonTopLeftCornerColor, ACanvas->Canvas()->Pixels(R.Left, R.Top), 25));
  const TColor corner =
      BlendColors(Office11ExpandButtonCornerColor, ACanvas->Canvas()->Pixels(R.Right - 1, R.Bottom - 1), 25);
  // The positions are fixed for an image of 11 by 11 pixels, whose last row and column are 10.
  // These three corners share one colour, sampled under the bottom-right of R.
  for (const TPoint p : {TPoint(10, 10), TPoint(0, 10), TPoint(10, 0)}) image->SetPixels(p.X, p.Y, corner);
  ACanvas->PaintGraphic(R.Left, R.Top, bitmap);
}

// The frame colour is ignored because the bitmap brings its own edge; AColor is passed on, but
// PaintExpandBox ignores it too.
void TcxOffice11LookAndFeelPainter::PaintFramedBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                   TColor /*AFrameColor*/, TColor AColor) const {
  PaintExpandBox(ACanvas, R, AColor, AExpanded);
}

// Names the base painter instead of using inherited, so an override in a class between the two is
// skipped.
TcxBorders TcxOffice11LookAndFeelPainter::GetHeaderEdges(TcxNeighbors ANeighbors) const {
  return TcxCustomLookAndFeelPainter::GetHeaderEdges(ANeighbors);
}

void TcxOffice11LookAndFeelPainter::PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                                TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                                TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                                TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                const TcxDrawBackgroundEvent& /*AOnDrawBackground*/,
                                                bool AIsLast) const {
  // The callback is dropped: this look always shades its headers.
  inherited::PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert,
                         AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, AIsLast);
}

// ABorders says which sides are drawn, ANeighbors whether a side is rounded off towards an
// adjoining header. The horizontal lines come first because the right side may recolour the end of
// the top line.
void TcxOffice11LookAndFeelPainter::PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                     TcxBorders ABorders) const {
  const TColor start = GetHeaderGradientStartColor(), end = GetHeaderGradientEndColor();
  const TColor bottom = GetHeaderBottomEdgeColor(), left = GetHeaderLeftEdgeColor();
  HDC dc = ACanvas->Handle();
  // ABottom is exclusive, as in a TRect.
  auto column = [&](int X, int ATop, int ABottom, TColor AColor) {
    Office11FillRect(dc, TRect(X, ATop, X + 1, ABottom), AColor);
  };
  auto pixel = [&](int X, int Y, TColor AColor) { ACanvas->SetPixel(X, Y, AColor); };
  // The same colour as the face of a normal header, so the top line blends into it.
  if (ABorders.Contains(bTop)) Office11FillRect(dc, TRect(R.Left, R.Top, R.Right, R.Top + 1), start);
  if (ABorders.Contains(bBottom)) Office11FillRect(dc, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), bottom);
  // Each side's column first, then the pixels that round it off.
  if (ABorders.Contains(bLeft)) {
    // With rows 0 to 19, a side with a neighbour keeps the edge colour in rows 3 to 16, and a side
    // without one in rows 2 to 17. The pixels above and below take the shading's colours.
    if (ANeighbors.Contains(bLeft)) {
      column(R.Left, R.Top + 2, R.Bottom - 3, left);
      pixel(R.Left, R.Top + 2, start);
      pixel(R.Left, R.Bottom - 3, BlendColors(start, end, 25));
    } else {
      column(R.Left, R.Top + 1, R.Bottom - 2, left);
    }
    pixel(R.Left, R.Top + 1, start);
    pixel(R.Left, R.Bottom - 2, end);
  }
  if (ABorders.Contains(bRight)) {
    const int x = R.Right - 1;
    if (ANeighbors.Contains(bRight)) {
      column(x, R.Top + 2, R.Bottom - 3, bottom);
      pixel(x, R.Top + 1, start);
      pixel(x, R.Top + 2, start);
      pixel(x, R.Bottom - 3, BlendColors(start, end, 25));
      pixel(x, R.Bottom - 2, end);
    } else {
      column(x, R.Top + 1, R.Bottom - 2, bottom);
      // Softens the outer corner by mixing the edge colour with the shading, and overwrites the
      // last pixel of the top line.
      pixel(x, R.Top, BlendColors(start, bottom, 50));
      pixel(x, R.Bottom - 2, BlendColors(end, bottom, 50));
    }
  }
}

void TcxOffice11LookAndFeelPainter::PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds,
                                                       const TRect& ATextBounds, TcxNeighbors ANeighbors,
                                                       TcxBorders ABorders, TcxButtonState AState,
                                                       TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                       bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                                       TFont* AFont, TColor ATextColor, TColor ABkColor) const {
  PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
              AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, false);
  // Has to follow PaintHeader, which would otherwise paint over the inverted area.
  if (AState == cxbsPressed) InvertHeaderArea(ACanvas, ABounds);
}

// Scroll bars have no drawing of their own here: the Windows XP painter takes them when themed
// drawing is available, otherwise the standard one. The choice is made at each call, so a theme
// change shows at the next paint.
void TcxOffice11LookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                       TcxScrollBarPart APart, TcxButtonState AState) const {
  const TcxCustomLookAndFeelPainterClass painter =
      ThemedDrawingAvailable(tokScrollBar) ? TcxCustomLookAndFeelPainterClass(TcxWinXPLookAndFeelPainter::Class())
                                           : TcxStandardLookAndFeelPainter::Class();
  painter->PaintScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
}

void TcxOffice11LookAndFeelPainter::PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText,
                                                          TcxNeighbors /*ANeighbors*/,
                                                          const TcxViewParameters& AViewParams, TcxHeaderArrows AArrows,
                                                          int AArrowIndent,
                                                          const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // Leaves a one-pixel margin of R untouched by the background and the text.
  const TRect r = ShrunkRect(R, 1);
  if (!(AOnDrawBackground && AOnDrawBackground(ACanvas, r))) {
    // A brush left in another style by earlier drawing would otherwise affect the fill.
    if (ACanvas->Brush()->Style() != bsSolid) ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->SetBrushColor(AViewParams.Color);
    ACanvas->FillAreaOrTile(r, AViewParams.Bitmap);
  }
  if (!AText.empty())
    PaintAlignedText(ACanvas, r, taCenter, vaCenter, false, false, AText, AViewParams.Font, AViewParams.TextColor);
  // Drawn last, so the arrows lie over a long caption, and placed by the full R, not the shrunken
  // one.
  PaintHeaderNavigationArrows(ACanvas, R, AArrows, AArrowIndent, clWindowText);
}

void TcxOffice11LookAndFeelPainter::PaintPanelBorder(TcxCanvas* ACanvas, const TRect& R) const {
  FillFrame(ACanvas, R, DefaultColor42());
}
