// What the standard, flat and ultra-flat looks draw in ways of their own; their values
// and frames are their rows of the looks' table.
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"

// ---------------------------------------------------------------------------------
// Standard

void TcxStandardLookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor,
                                                   bool AExpanded) const {
  // A raised button: its outer edge, a shadow inside on the right and bottom, the face.
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillBorderSides(R, clBtnHighlight, cl3DDkShadow, cxBordersAll);
  TRect r = ShrunkRect(R, 1);
  ACanvas->FillBorderSides(r, clNone, clBtnShadow, TcxBorders{bRight, bBottom});
  // The shadow fills the last column and row of the inner rectangle, so the face has to stop one
  // pixel short of them. A box of 12 by 12 shrinks to 10 by 10 and then to 9 by 9, an odd size
  // with a middle row and column for the sign.
  --r.Right;
  --r.Bottom;
  // clDefault stands for "no colour given" and becomes the button face; any other value is used as
  // it is.
  FillRectColor(ACanvas, r, AColor == clDefault ? clBtnFace : AColor);
  PaintExpandSign(ACanvas, r, AExpanded, clBtnText);
  // This has to come last: once the box is out of the clip region, background painted later leaves
  // it alone, but so would any further drawing of the box itself.
  ACanvas->ExcludeFromClip(R);
}

// Hands the work to the flat painter's object, so whatever that painting takes from Look() comes
// from the flat row of the table and not from the standard one.
void TcxStandardLookAndFeelPainter::PaintGroupExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                        TcxButtonState AState) const {
  TcxFlatLookAndFeelPainter::Class()->PaintGroupExpandBox(ACanvas, R, AExpanded, AState);
}

// Draws the whole edge first and then recolours single pixels at the joints, so the order matters.
// Only left and right neighbours count, and the pixels are set whether or not ABorders holds that
// side.
void TcxStandardLookAndFeelPainter::PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                     TcxBorders ABorders) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillBorderSides(R, clBtnHighlight, clBtnShadow, ABorders);
  // Where headers adjoin, their edges run into each other.
  if (ANeighbors.Contains(bLeft)) {
    // Bottom is exclusive, so Bottom - 2 is the row just above the bottom edge. In a header from 0
    // to 20 the face colour goes to rows 1 and 18 of the first column, which shortens the vertical
    // line at both ends.
    ACanvas->SetPixel(R.Left, R.Top + 1, clBtnFace);
    ACanvas->SetPixel(R.Left, R.Bottom - 2, clBtnFace);
  }
  if (ANeighbors.Contains(bRight)) {
    // The corner pixel takes the highlight so that the light top line runs on to the header at the
    // right instead of stopping at the dark edge.
    ACanvas->SetPixel(R.Right - 1, R.Top, clBtnHighlight);
    ACanvas->SetPixel(R.Right - 1, R.Top + 1, clBtnFace);
    ACanvas->SetPixel(R.Right - 1, R.Bottom - 2, clBtnFace);
  }
}

// Gives up the last column and row before the inherited drawing, which leaves room for the pressed
// shift: 0..13 becomes 0..12, and pressed 1..13, still inside R.
void TcxStandardLookAndFeelPainter::PaintPlusMark(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  TRect r = R;
  --r.Right;
  --r.Bottom;
  if (AState == cxbsPressed) OffsetRect(r, 1, 1);
  inherited::PaintPlusMark(ACanvas, r, AState);
}

// Paints one side of a tab's frame, the one named by ABandSide, as a filled band. ABorders tells
// which sides the tab has, and the band is cut back where it would run into them, so that corners
// look rounded. A right band of a vertical tab and a bottom band of a horizontal one keep the full
// rectangle.
void TcxStandardLookAndFeelPainter::PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide,
                                                  TcxBorders ABorders, bool AVertical) const {
  TRect r = R;
  if (AVertical) {
    if (ABandSide == bLeft) {
      // The left band gives up two pixels at an end that has a border and one at an end without.
      // With rows 0 to 20 and only a top border, the fill covers rows 2 to 18.
      r.Top += ABorders.Contains(bTop) ? 2 : 1;
      r.Bottom -= ABorders.Contains(bBottom) ? 2 : 1;
      // These pixels lie one column in, just beyond each end of the shortened band, and form the
      // corners. They depend on r being trimmed already: in the example above they fall on rows 1
      // and 19, as r.Bottom is the first row after the fill.
      ACanvas->SetPixel(r.Left + 1, r.Top - 1, clBtnHighlight);
      ACanvas->SetPixel(r.Left + 1, r.Bottom, clBtnHighlight);
    } else if (ABandSide != bRight && ABorders.Contains(bLeft)) {
      // The top and bottom bands of a vertical tab leave the first column free when the tab has a
      // left border.
      ++r.Left;
    }
  } else if (ABandSide == bTop) {
    // The top line loses a pixel at each end, and the two corner pixels go one row lower, in the
    // columns it gave up. For columns 0 to 50 the line covers 1 to 48 and the pixels are in
    // columns 0 and 49.
    InflateRect(r, -1, 0);
    ACanvas->SetPixel(r.Left - 1, R.Top + 1, clBtnHighlight);
    ACanvas->SetPixel(r.Right, R.Top + 1, clBtnHighlight);
  } else if (ABandSide != bBottom) {
    // The side bands of a horizontal tab skip two rows at the top: one for the top line and one
    // for its corner pixels.
    if (ABorders.Contains(bTop)) r.Top += 2;
    if (ABorders.Contains(bBottom)) --r.Bottom;
  }
  // One side is dark, as if lit from the top left: the bottom for a vertical tab, the right for a
  // horizontal one. The others take the highlight.
  const bool farSide = ABandSide == (AVertical ? bBottom : bRight);
  FillRectColor(ACanvas, r, farSide ? clBtnShadow : clBtnHighlight);
}

namespace {

// The border of a classic scroll-bar button and of the thumb, and of a pressed button.
const TcxLookFrame kScrollButtonBorder = Frame({clBtnFace, cl3DDkShadow}, kRaised);
// A Band has one colour on all four sides, so a pressed button shows no raised edge. It has two
// bands, as the normal border has, and so covers the same pixels.
const TcxLookFrame kPressedScrollButtonBorder = Frame(Band(clBtnShadow), Band(clBtnFace));

}  // namespace

// Draws arrows through the system's own frame control and puts this look's border over it; the
// thumb and the page areas need no system drawing. Nothing is painted when PrepareScrollBarPart
// returns false.
void TcxStandardLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                       TcxScrollBarPart APart, TcxButtonState AState) const {
  if (!PrepareScrollBarPart(R, APart, AState)) return;
  const bool pressed = AState == cxbsPressed;
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown: {
      // The order up, down, left, right is what ScrollBarArrowDirection's result indexes; the two
      // have to change together.
      static constexpr UINT kArrows[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
      UINT kind = kArrows[ScrollBarArrowDirection(AHorizontal, APart)];
      if (AState == cxbsDisabled) kind |= DFCS_INACTIVE;
      if (pressed) kind |= DFCS_FLAT;
      // DrawFrameControl takes a rectangle it may write to, so it gets a copy. The copy is also
      // what moves a pixel right and down for a pressed button, while R stays in place for the
      // border.
      TRect r = R;
      if (pressed) OffsetRect(r, 1, 1);
      DrawFrameControl(ACanvas->Handle(), &r, DFC_SCROLL, kind);
      // The border goes on after the system control, at the unshifted R. It replaces the edge the
      // control drew and covers the first row and column that the pressed shift left bare; in the
      // reverse order the control would paint over it.
      PaintLookFrame(ACanvas, R, pressed ? kPressedScrollButtonBorder : kScrollButtonBorder, AState);
      break;
    }
    case sbpThumbnail:
      PaintLookFrame(ACanvas, R, kScrollButtonBorder, AState);
      // The inset has to equal the two bands of kScrollButtonBorder, which is the standard row's
      // ButtonFrameWidth. The normal state is asked for whatever AState is, since a default
      // button's frame is wider.
      FillRectColor(ACanvas, ShrunkRect(R, GetButtonFrameWidth(cxbsNormal)), clBtnFace);
      break;
    case sbpPageUp:
    // Both page areas are painted alike; only the state makes a difference.
    case sbpPageDown: PaintScrollBarPage(ACanvas, R, AState); break;
    default: break;
  }
}

void TcxStandardLookAndFeelPainter::PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText,
                                                          TcxNeighbors ANeighbors, const TcxViewParameters& AViewParams,
                                                          TcxHeaderArrows AArrows, int AArrowIndent,
                                                          const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // A black frame on the sides where no other header adjoins.
  TcxBorders sides = cxBordersAll;
  // The top and bottom lines are there in every case. A header with neighbours on both sides gets
  // just those two, so no double black line appears between headers.
  if (ANeighbors.Contains(bLeft)) sides -= bLeft;
  if (ANeighbors.Contains(bRight)) sides -= bRight;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillFrameBands(R, clBlack, 1, sides);
  // The content is measured with the same sides as the black frame, so it reaches up to the
  // neighbour where no line was drawn.
  const TRect content = GetHeaderContentBounds(R, sides);
  PaintHeader(ACanvas, content, content, ANeighbors, cxBordersAll, cxbsNormal, taCenter, vaCenter, false, false, AText,
              AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false);
  // The arrows come after the header, whose background would otherwise cover them, and are placed
  // within the full R rather than the content.
  PaintHeaderNavigationArrows(ACanvas, R, AArrows, AArrowIndent, clWindowText);
}

// ---------------------------------------------------------------------------------
// Flat

void TcxFlatLookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor,
                                               bool AExpanded) const {
  // Frame and face both come from the button painting, and AColor is passed on unchanged, with
  // clDefault left for PaintButton to resolve.
  PaintButton(ACanvas, R, "", cxbsNormal, true, AColor, clDefault);
  // The inset of 1 matches the flat row's ButtonFrameWidth. Its box size of 11 leaves 9 by 9 for
  // the sign, the same as in the standard look.
  PaintExpandSign(ACanvas, ShrunkRect(R, 1), AExpanded, clBtnText);
  ACanvas->ExcludeFromClip(R);
}

// The flat look draws these as the standard one.

void TcxFlatLookAndFeelPainter::PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                 TcxBorders ABorders) const {
  TcxStandardLookAndFeelPainter::Class()->PaintHeaderFrame(ACanvas, R, ANeighbors, ABorders);
}

void TcxFlatLookAndFeelPainter::PaintPlusMark(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  TcxStandardLookAndFeelPainter::Class()->PaintPlusMark(ACanvas, R, AState);
}

void TcxFlatLookAndFeelPainter::PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide,
                                              TcxBorders ABorders, bool AVertical) const {
  // The standard drawing uses system colours and fixed pixel counts only, so nothing from the flat
  // row is lost by going through the other painter.
  TcxStandardLookAndFeelPainter::Class()->PaintTabFrame(ACanvas, R, ABandSide, ABorders, AVertical);
}

void TcxFlatLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                   TcxScrollBarPart APart, TcxButtonState AState) const {
  // Flat and ultra-flat share this routine and differ only in the last argument, true here and
  // false there.
  PaintScrollBarPartAsButton(ACanvas, AHorizontal, R, APart, AState, true);
}

// ---------------------------------------------------------------------------------
// Ultra-flat

TRect TcxUltraFlatLookAndFeelPainter::GetButtonGroupFrameWidths(int AButtonCount, int AButtonIndex) const {
  // The rectangle holds four widths, not a position. They match what PaintButtonInState leaves
  // free and frames: one empty pixel above and below plus a line, and one more empty pixel at the
  // outer ends. In a group of three, the left and right widths are 2 and 1, 1 and 1, then 1 and 2.
  TRect result(1, 2, 1, 2);
  if (AButtonIndex == 0) result.Left = 2;
  else if (AButtonIndex == AButtonCount - 1) result.Right = 2;
  return result;
}

// A glyph chosen by the mapped state is the normal one, even on a pressed or disabled button.
TcxButtonState TcxUltraFlatLookAndFeelPainter::MapButtonGlyphState(TcxButtonState) const { return cxbsNormal; }

// Paints one button of a group in two manners: normal and disabled ones get a full frame in
// AFrameColor, the other states only lines towards their neighbours, in the hot edge colour. Each
// step narrows r, so the face filled at the end never covers a line.
void TcxUltraFlatLookAndFeelPainter::PaintButtonInState(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                        int AButtonCount, int AButtonIndex, TColor AFrameColor) const {
  TRect r = R;
  // Keeps the top and bottom rows free; the next two lines do the same for the outer ends of the
  // group.
  InflateRect(r, 0, -1);
  if (AButtonIndex == 0) ++r.Left;
  if (AButtonIndex == AButtonCount - 1) --r.Right;
  if (AState == cxbsNormal || AState == cxbsDisabled) {
    FillFrame(ACanvas, r, AFrameColor);
    r = ShrunkRect(r, 1);
  } else {
    // Buttons in hot, pressed or default states are set apart by single lines.
    if (AButtonIndex > 0) {
      // A middle button spanning columns 0 to 20 gets lines in columns 0 and 19 and a face from 1
      // to 18. The first button has no line on its left, nor the last on its right.
      FillRectColor(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), GetHotEdgeColor());
      ++r.Left;
    }
    if (AButtonIndex < AButtonCount - 1) {
      FillRectColor(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), GetHotEdgeColor());
      --r.Right;
    }
  }
  FillRectColor(ACanvas, r, GetButtonFaceColor(AState));
}

void TcxUltraFlatLookAndFeelPainter::PaintButtonOutline(TcxCanvas* ACanvas, const TRect& R, bool ADark,
                                                        bool AHot) const {
  // ADark wins over AHot when both are set.
  FillFrame(ACanvas, R, ADark ? clBtnText : AHot ? GetHotEdgeColor() : clBtnShadow);
}

void TcxUltraFlatLookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor,
                                                    bool AExpanded) const {
  FillFrame(ACanvas, R, clBtnShadow);
  const TRect r = ShrunkRect(R, 1);
  // Unlike the standard box this one has no inner shadow, so the face fills everything inside the
  // frame.
  FillRectColor(ACanvas, r, AColor == clDefault ? clBtnFace : AColor);
  PaintExpandSign(ACanvas, r, AExpanded, clBtnText);
  ACanvas->ExcludeFromClip(R);
}

// Leaves out the left and top edges where a header adjoins, because PaintHeaderFrame draws right
// and bottom edges in every case. The neighbour's line then serves both headers and the border
// stays one pixel wide.
TcxBorders TcxUltraFlatLookAndFeelPainter::GetHeaderEdges(TcxNeighbors ANeighbors) const {
  TcxBorders result = cxBordersAll;
  if (ANeighbors.Contains(bLeft)) result -= bLeft;
  if (ANeighbors.Contains(bTop)) result -= bTop;
  return result;
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors,
                                                      TcxBorders ABorders) const {
  ACanvas->Brush()->SetStyle(bsSolid);
  // On sets, * is the intersection and + the union, with * done first. ABorders thus decides only
  // about left and top: given top alone, the result is top, right and bottom; given none, right
  // and bottom.
  ACanvas->FillFrameBands(R, clBtnText, 1, ABorders * TcxBorders{bLeft, bTop} + TcxBorders{bRight, bBottom});
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderPlain(TcxCanvas* ACanvas, const TRect& ABounds,
                                                      const TRect& ATextBounds, TcxNeighbors ANeighbors,
                                                      TcxBorders ABorders, TcxButtonState AState,
                                                      TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                      bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                                      TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                      const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The background is painted before the frame, which lies within the same bounds and would be
  // covered otherwise.
  PaintBackgroundAndText(ACanvas, ABounds, ShrunkRect(ATextBounds, 1), AState, AAlignmentHorz, AAlignmentVert,
                         AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
  PaintHeaderFrame(ACanvas, ShrunkRect(ABounds, 1), ANeighbors, ABorders);
}

void TcxUltraFlatLookAndFeelPainter::PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds,
                                                               const TRect& ATextBounds, TcxButtonState AState,
                                                               TAlignment AAlignmentHorz,
                                                               TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                               bool AShowEndEllipsis, const AnsiString& AText,
                                                               TFont* AFont, TColor ATextColor, TColor ABkColor) const {
  // Hot, pressed and disabled sections take the button face of their state in place of the
  // caller's colour; normal and default ones keep it. Only the local copy of the parameter
  // changes.
  if (AState == cxbsHot || AState == cxbsPressed || AState == cxbsDisabled) ABkColor = GetButtonFaceColor(AState);
  inherited::PaintHeaderSectionContent(ACanvas, ABounds, ATextBounds, AState, AAlignmentHorz, AAlignmentVert,
                                       AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor);
}

// Fills one side of the tab as a plain band without rounded corners, and so has no use for the
// tab's other borders.
void TcxUltraFlatLookAndFeelPainter::PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide,
                                                   TcxBorders /*ABorders*/, bool AVertical) const {
  TRect r = R;
  const bool farSide = ABandSide == (AVertical ? bBottom : bRight);
  // The right band of a horizontal tab ends one frame width early; with a width of 1, a band
  // ending at 20 is filled up to 19.
  if (farSide && !AVertical) r.Bottom -= GetTabFrameWidth(AVertical);
  FillRectColor(ACanvas, r, farSide ? GetTabEdgeDarkColor() : GetTabEdgeColor());
}

void TcxUltraFlatLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                        TcxScrollBarPart APart, TcxButtonState AState) const {
  PaintScrollBarPartAsButton(ACanvas, AHorizontal, R, APart, AState, false);
}

// The state serves twice: it picks the entry, and it goes to LookColor for entries whose colour
// itself depends on a state.
TColor TcxUltraFlatLookAndFeelPainter::GetButtonEdgeColor(TcxButtonState AState) const {
  return LookColor(Look().ButtonEdge[AState], AState);
}

// The edge colours are read from Look() at each call and not stored, so they follow the row in use
// and any entry worked out at run time.
TColor TcxUltraFlatLookAndFeelPainter::GetTabEdgeColor() const { return LookColor(Look().TabEdge); }

TColor TcxUltraFlatLookAndFeelPainter::GetTabEdgeDarkColor() const { return LookColor(Look().TabEdgeDark); }

TColor TcxUltraFlatLookAndFeelPainter::GetHotEdgeColor() const { return LookColor(Look().HotEdge); }
