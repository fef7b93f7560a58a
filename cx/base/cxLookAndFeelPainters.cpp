/*
 * Paints the parts of grid-like controls (buttons, headers, footers, check boxes, scroll bars,
 * splitters and indicators) from a table of numbers, colours and frames that Look() returns. Most
 * paint methods draw a frame through PaintLookFrame, shrink the rectangle by a width from the same
 * table, then fill the inside and put a glyph or text on top. Colours go through LookColor, which
 * may lead back to the colour getters, so a table entry can borrow the colour of another part. The
 * methods keep no state of their own but share the canvas, whose brush, pen and font they change;
 * those that clear the brush or give it a pattern set it back to solid at the end. Some paint
 * methods are empty here and draw nothing.
 */
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/imglist.h"

// Just three numbers have a kind of their own; 1, 3 and whatever lies above 4 fall back to
// lfStandard, so an unknown number still gives a usable kind.
TcxLookAndFeelKind StyleNumberToKind(uint8_t AStyleNumber) {
  switch (AStyleNumber) {
    case 0: return lfFlat;
    case 2: return lfUltraFlat;
    case 4: return lfOffice11;
    default: return lfStandard;
  }
}

namespace {

// An odd extent has one middle pixel, which gives triangles a sharp, centred apex. 7 stays 7, 8
// becomes 9 and 0 becomes 1, so a result made from a non-negative value is at least 1.
int MakeOdd(int AValue) { return AValue % 2 == 0 ? AValue + 1 : AValue; }

// A triangle of base ABase (odd) and height ABase div 2 + 1 pointing in ADirection,
// centred in R.
std::vector<TPoint> TrianglePoints(const TRect& R, TcxArrowDirection ADirection, int ABase) {
  // With this height the sides run at 45 degrees, one pixel in from each end per row: a base of 7
  // gives rows of 7, 5, 3 and 1, which is height 4.
  const int h = ABase / 2 + 1;
  if (ADirection == adUp || ADirection == adDown) {
    // MulDiv rounds a half up where plain division cuts it off, so a leftover odd pixel goes above
    // the triangle rather than below. For a 16 by 16 rectangle at the origin with base 7 pointing
    // down, x is 4, y is 6 and the apex is 7, giving (4,6), (10,6) and (7,9).
    const int x = (R.Left + R.Right - ABase) / 2, y = MulDiv(R.Top + R.Bottom - h, 1, 2);
    const int apex = x + ABase / 2;
    if (ADirection == adUp) return {{apex, y}, {x + ABase - 1, y + h - 1}, {x, y + h - 1}};
    return {{x, y}, {x + ABase - 1, y}, {apex, y + h - 1}};
  }
  // The sideways case swaps the axes: the base now runs along y and the height along x, so the
  // rounding by MulDiv moves to x.
  const int x = MulDiv(R.Left + R.Right - h, 1, 2), y = (R.Top + R.Bottom - ABase) / 2;
  const int apex = y + ABase / 2;
  if (ADirection == adLeft) return {{x, apex}, {x + h - 1, y}, {x + h - 1, y + ABase - 1}};
  return {{x, y}, {x + h - 1, apex}, {x, y + ABase - 1}};
}

// Pen and brush get the same colour so that the outline belongs to the shape. The points are
// therefore the outermost painted pixels, which is why TrianglePoints subtracts 1 from its far
// corners. Both colours stay set on the canvas afterwards.
void PaintPolygon(TcxCanvas* ACanvas, const std::vector<TPoint>& APoints, TColor AColor) {
  if (ACanvas->Brush()->Style() != bsSolid) ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AColor);
  ACanvas->Pen()->SetColor(AColor);
  ACanvas->Polygon(APoints);
}

// LineTo leaves out the end pixel, so callers pass an end one step past the last pixel they want.
// It also leaves the pen position at the end, and several callers carry on from there with a
// further LineTo.
void PaintLine(TcxCanvas* ACanvas, int X1, int Y1, int X2, int Y2) {
  ACanvas->MoveTo(X1, Y1);
  ACanvas->LineTo(X2, Y2);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Helpers

void TcxCustomLookAndFeelPainter::FillRectColor(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  // A caller may have left the brush clear or patterned, and then FillRect would not give a plain
  // area of AColor. The brush stays solid and in AColor afterwards.
  if (ACanvas->Brush()->Style() != bsSolid) ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->SetBrushColor(AColor);
  ACanvas->Canvas()->FillRect(R);
}

void TcxCustomLookAndFeelPainter::FillFrame(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  if (ACanvas->Brush()->Style() != bsSolid) ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->FillFrameBands(R, AColor, 1);
}

// Draws a minus when expanded and adds the upright bar to make a plus when collapsed. Both bars
// take their length from the width, so R is expected to be square.
void TcxCustomLookAndFeelPainter::PaintExpandSign(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) {
  // Taking 4 off the width leaves two pixels free at either end, one for the box frame and one as
  // a gap. A box 9 wide gives arm 2 and centre 4, so the bar covers pixels 2 to 6.
  const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2, arm = (R.Width() - 4) / 2;
  FillRectColor(ACanvas, TRect(cx - arm, cy, cx + arm + 1, cy + 1), AColor);
  if (!AExpanded) FillRectColor(ACanvas, TRect(cx, cy - arm, cx + 1, cy + arm + 1), AColor);
}

void TcxCustomLookAndFeelPainter::PaintArrowTriangle(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection,
                                                     TColor AColor) {
  // The extent is the side that the triangle's base lies along; the base is about half of it. A
  // width of 16 gives (16 - 1) / 2 = 7, which stays 7, and a width of 17 gives 8, which becomes 9.
  const int extent = ADirection == adUp || ADirection == adDown ? R.Width() : R.Height();
  PaintPolygon(ACanvas, TrianglePoints(R, ADirection, MakeOdd((extent - 1) / 2)), AColor);
}

// The horizontal and vertical flags are looked up by enum value, so the order of the two tables
// has to follow the order of the enum members: left, right, centre and top, bottom, centre. A
// value outside the enums would read past the tables.
TcxTextFlags TcxCustomLookAndFeelPainter::AlignmentTextFlags(TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                             bool AMultiLine, bool AShowEndEllipsis) {
  static constexpr TcxTextFlags kHorz[] = {tfAlignLeft, tfAlignRight, tfAlignHCenter};
  static constexpr TcxTextFlags kVert[] = {tfAlignTop, tfAlignBottom, tfAlignVCenter};
  return kHorz[AAlignmentHorz] | kVert[AAlignmentVert] | (AMultiLine ? tfWordBreak : tfSingleLine) |
         (AShowEndEllipsis ? tfShowEndEllipsis : 0);
}

void TcxCustomLookAndFeelPainter::PaintAlignedText(TcxCanvas* ACanvas, const TRect& R, TAlignment AAlignmentHorz,
                                                   TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                   bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                   TColor ATextColor) {
  // A clear brush keeps the text from filling its own background over what was painted before. It
  // is set back to solid at the end so that later painting starts from a solid brush.
  ACanvas->Brush()->SetStyle(bsClear);
  // Without a font the one already on the canvas is used. The colour is set after the font so that
  // ATextColor is the one the text is drawn in.
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  ACanvas->DrawText(AText, R, AlignmentTextFlags(AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis));
  ACanvas->Brush()->SetStyle(bsSolid);
}

TColor TcxCustomLookAndFeelPainter::DefaultColorOf(TcxPainterColor AColor) const {
  return LookColor(Look().Colors[AColor]);
}

// Resolves a table entry in three steps: a Read function wins, then a reference to another colour,
// then the plain value. References go back through the getters, which call LookColor again with
// their own entry, so the table must not hold an entry that leads back to itself; the recursion
// would not end.
TColor TcxCustomLookAndFeelPainter::LookColor(const TcxLookColor& AColor, TcxButtonState AState) const {
  if (AColor.Read) return AColor.Read();
  switch (AColor.Ref) {
    case TcxLookColorRef::None: return AColor.Value;
    // The state travels along with the reference. A frame edge that refers to the button face
    // while AState is cxbsPressed ends up with the entry ButtonFace[cxbsPressed].
    case TcxLookColorRef::ButtonFace: return GetButtonFaceColor(AState);
    case TcxLookColorRef::ButtonGlyph: return GetButtonGlyphColor(AState);
    case TcxLookColorRef::CheckBoxFace: return GetCheckBoxFaceColor(AState);
    case TcxLookColorRef::FooterSeparator: return GetFooterSeparatorColor();
    case TcxLookColorRef::Color42: return DefaultColor42();
    case TcxLookColorRef::ButtonEdge: return LookColor(Look().ButtonEdge[AState], AState);
    case TcxLookColorRef::TabEdge: return LookColor(Look().TabEdge, AState);
  }
  return AColor.Value;
}

// Draws the frame's rings from the outside in, one pixel each, and returns the rectangle left
// inside them. Two rings on (0,0,20,20) return (2,2,18,18). ABorders limits which sides are drawn,
// yet the result shrinks on all four sides regardless.
TRect TcxCustomLookAndFeelPainter::PaintLookFrame(TcxCanvas* ACanvas, const TRect& R, const TcxLookFrame& AFrame,
                                                  TcxButtonState AState, TcxBorders ABorders) const {
  TRect r = R;
  if (ACanvas->Brush()->Style() != bsSolid) ACanvas->Brush()->SetStyle(bsSolid);
  for (int i = 0; i < AFrame.Count; ++i) {
    const TColor leftTop = LookColor(AFrame.Edges[i].LeftTop, AState);
    const TColor rightBottom = LookColor(AFrame.Edges[i].RightBottom, AState);
    TcxBorders sides = ABorders;
    // clNone stands for "leave these sides as they are". The ring still takes up its pixel, so an
    // undrawn ring works as a transparent gap.
    if (leftTop == clNone) sides -= TcxBorders{bLeft, bTop};
    if (rightBottom == clNone) sides -= TcxBorders{bRight, bBottom};
    ACanvas->FillBorderSides(r, leftTop, rightBottom, sides);
    r = ShrunkRect(r, 1);
  }
  return r;
}

// The pressed state picks a different pattern bitmap. The bitmap has to be taken off the brush and
// the style set back to solid afterwards, or later fills would go on using the pattern.
void TcxCustomLookAndFeelPainter::PaintScrollBarPage(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  ACanvas->Brush()->SetBitmap(cxScrollBarPattern(AState == cxbsPressed));
  ACanvas->Canvas()->FillRect(R);
  ACanvas->Brush()->SetBitmap(nullptr);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Paints a scroll bar part with the ordinary button methods: line buttons get a button and an
// arrow, the thumb just the button, and the page areas the pattern. Nothing is painted when
// PrepareScrollBarPart returns false, nor for parts the switch does not name.
void TcxCustomLookAndFeelPainter::PaintScrollBarPartAsButton(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                             TcxScrollBarPart APart, TcxButtonState AState,
                                                             bool AShrink) const {
  if (!PrepareScrollBarPart(R, APart, AState)) return;
  switch (APart) {
    case sbpLineUp:
    case sbpLineDown:
    case sbpThumbnail: {
      PaintButton(ACanvas, R, "", AState, true, clDefault, clDefault);
      // AShrink lays the arrow out inside the button frame, which makes it smaller, since
      // PaintDirectionArrow sizes it from the rectangle it is given. The frame width of the normal
      // state is used in every state, so the arrow keeps its size when the state changes.
      const TRect r = AShrink ? ShrunkRect(R, GetButtonFrameWidth(cxbsNormal)) : R;
      if (APart != sbpThumbnail) PaintButtonArrowGlyph(ACanvas, r, AState, ScrollBarArrowDirection(AHorizontal, APart));
      break;
    }
    case sbpPageUp:
    case sbpPageDown: PaintScrollBarPage(ACanvas, R, AState); break;
    default: break;
  }
}

// Paints the left and right arrows with their tips towards the outer edges. AIndent places the
// upright edge of each arrow, and the tip reaches c / 2 + 1 pixels further out from it, so a small
// indent lets the tip pass the edge of R.
void TcxCustomLookAndFeelPainter::PaintHeaderNavigationArrows(TcxCanvas* ACanvas, const TRect& R,
                                                              TcxHeaderArrows AArrows, int AIndent,
                                                              TColor AColor) const {
  TRect r = R;
  r.Top += GetControlBorderWidth();
  InflateRect(r, 0, -1);
  // The arrow takes c + 2 rows, and an odd c gives it one middle row for the tip. With R 20 high
  // at the origin and a border of 2, r runs from 3 to 19, c goes from 8 to 9 and y0 is 5: the
  // arrow covers rows 5 to 15 with its tip in row 10.
  int c = r.Height() / 2;
  if (c % 2 == 0) ++c;
  const int y0 = (r.Top + r.Bottom - c) / 2 - 1;
  // The arrows are bit flags, so both may be painted in one call.
  if (AArrows & haLeft) {
    const int x0 = r.Left + AIndent - 1;
    PaintPolygon(ACanvas, {{x0, y0}, {x0, y0 + c + 1}, {x0 - (c / 2 + 1), y0 + c / 2 + 1}}, AColor);
  }
  if (AArrows & haRight) {
    const int x0 = r.Right - AIndent + 1;
    PaintPolygon(ACanvas, {{x0, y0}, {x0, y0 + c + 1}, {x0 + c / 2 + 1, y0 + c / 2 + 1}}, AColor);
  }
}

// Draws the outline of a sort triangle as one connected path: right edge, base, left edge. The
// sign s mirrors the path vertically, so y is always the row of the apex and the base lies h - 1
// rows away from it, below for ascending and above for descending.
void TcxCustomLookAndFeelPainter::PaintSortMarkGlyph(TcxCanvas* ACanvas, const TRect& R, bool AAscendingSorting,
                                                     TColor ALightColor, TColor ADarkColor) const {
  const TSize size = GetSortMarkSize();
  const int w = size.cx, h = size.cy, s = AAscendingSorting ? 1 : -1;
  const bool even = w % 2 == 0;
  // An even width has no middle column, so the apex becomes two pixels wide, at x and x + 1. Width
  // 8 gives a = 4 and b = 3 and spans x - 3 to x + 4; width 7 gives 3 and 3 and spans x - 3 to x +
  // 3.
  const int x = (R.Left + R.Right) / 2 - (even ? 1 : 0);
  // Both directions cover the same rows. With R 16 high at the origin and h = 7, ascending starts
  // at row 4 with its base in row 10, while descending starts at row 10 with its base in row 4.
  const int y = AAscendingSorting ? (R.Top + R.Bottom - h) / 2 : (R.Top + R.Bottom + h) / 2 - 1;
  const int a = w / 2, b = a - (even ? 1 : 0);
  ACanvas->Pen()->SetColor(ALightColor);
  // The right edge, doubled.
  PaintLine(ACanvas, x + a, y + s * (h - 2), x + a - b, y);
  ACanvas->LineTo(x + a, y + s * (h - 1));
  // The base is light when ascending and dark when descending, so the pen changes before or after
  // the base line. Either way the right edge is light and the left edge dark. The calls cannot be
  // reordered, as each LineTo starts where the last one ended.
  if (!AAscendingSorting) ACanvas->Pen()->SetColor(ADarkColor);
  ACanvas->LineTo(x - b, y + s * (h - 1));
  if (AAscendingSorting) ACanvas->Pen()->SetColor(ADarkColor);
  // The left edge, doubled.
  ACanvas->LineTo(x, y);
  ACanvas->LineTo(x - b, y + s * (h - w % 2));
}

// ---------------------------------------------------------------------------------
// Glyphs, text and footer bounds

void TcxCustomLookAndFeelPainter::PaintDownArrowGlyph(TcxCanvas* ACanvas, const TRect& R, TColor AColor) const {
  // The base is half the width, made odd: a width of 15 gives 7. The height of R plays no part in
  // the size, just in the centring.
  PaintPolygon(ACanvas, TrianglePoints(R, adDown, MakeOdd(R.Width() / 2)), AColor);
}

void TcxCustomLookAndFeelPainter::PaintBackgroundAndText(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxButtonState /*AState*/,
    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
    const AnsiString& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground, bool /*AIsFooter*/) const {
  // The callback returns true when it has painted the background itself. Without a callback, or
  // when it returns false, the plain fill takes its place.
  if (!(AOnDrawBackground && AOnDrawBackground(ACanvas, ABounds))) FillRectColor(ACanvas, ABounds, ABkColor);
  // With empty text the font and text colour are not touched, which lets callers without text pass
  // a null font and clNone.
  if (!AText.empty())
    PaintAlignedText(ACanvas, ATextBounds, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont,
                     ATextColor);
}

TRect TcxCustomLookAndFeelPainter::GetFooterCellContentBounds(const TRect& ABounds) const {
  return ShrunkRect(ABounds, GetFooterCellFrameWidth());
}

// Text keeps two more pixels of distance on each side than the cell background, which itself lies
// inside the cell frame.
TRect TcxCustomLookAndFeelPainter::GetFooterCellTextBounds(const TRect& ABounds) const {
  return ShrunkRect(GetFooterCellContentBounds(ABounds), 2);
}

uint8_t TcxCustomLookAndFeelPainter::GetStyleNumber() const { return Look().StyleNumber; }

TColor TcxCustomLookAndFeelPainter::DefaultColor36(int /*AParam1*/, int /*AParam2*/) const { return DefaultColor24(); }

// ---------------------------------------------------------------------------------
// Buttons

void TcxCustomLookAndFeelPainter::PaintDirectionArrow(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection,
                                                      TColor AColor) const {
  TRect r = R;
  const int w = r.Width(), h = r.Height();
  // Trims the longer side so that the arrow is sized by the shorter one and stays centred. The
  // halving cuts off, so an odd difference leaves one pixel: 20 by 11 loses 4 at either end and
  // becomes 12 by 11.
  if (w > h) InflateRect(r, -(w - h) / 2, 0);
  else InflateRect(r, 0, -(h - w) / 2);
  PaintArrowTriangle(ACanvas, r, ADirection, AColor);
}

void TcxCustomLookAndFeelPainter::PaintArrowButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                   TcxArrowDirection ADirection, bool ADrawButton) const {
  // Without the button just the face colour is laid down, with no frame. The arrow then uses the
  // whole of R in both cases and does not move when pressed, unlike the one from
  // PaintButtonArrowGlyph.
  if (ADrawButton) PaintPlainButton(ACanvas, R, AState);
  else FillRectColor(ACanvas, R, GetButtonFaceColor(AState));
  PaintArrowTriangle(ACanvas, R, ADirection, GetButtonGlyphColor(AState));
}

// The fill covers all of R, so the frame has to come second. Where the frame leaves sides undrawn,
// the face colour shows through.
void TcxCustomLookAndFeelPainter::PaintPlainButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  FillRectColor(ACanvas, R, GetButtonFaceColor(AState));
  PaintButtonFrame(ACanvas, R, AState);
}

void TcxCustomLookAndFeelPainter::PaintButtonArrowGlyph(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                        TcxArrowDirection ADirection) const {
  TRect r = R;
  if (AState == cxbsPressed) OffsetRect(r, GetPressedCaptionShift(), GetPressedCaptionShift());
  if (AState == cxbsDisabled) {
    // A disabled arrow looks engraved: a highlight copy goes one pixel to the lower right, then
    // the shadow copy over it. In the reverse order the highlight would cover the darker arrow.
    TRect embossed = r;
    OffsetRect(embossed, 1, 1);
    PaintDirectionArrow(ACanvas, embossed, ADirection, clBtnHighlight);
    PaintDirectionArrow(ACanvas, r, ADirection, clBtnShadow);
  } else {
    PaintDirectionArrow(ACanvas, r, ADirection, GetButtonGlyphColor(AState));
  }
}

int TcxCustomLookAndFeelPainter::GetControlBorderWidth() const { return Look().ControlBorderWidth; }

void TcxCustomLookAndFeelPainter::PaintControlBorder(TcxCanvas* ACanvas, const TRect& R) const {
  PaintLookFrame(ACanvas, R, Look().ControlBorder, cxbsNormal);
}

// The default button may have a frame of its own width; the other states share one. The width is a
// table value separate from the number of rings in ButtonFrame, and PaintButton fills everything
// inside it, so a width below the ring count would paint over the inner rings.
int TcxCustomLookAndFeelPainter::GetButtonFrameWidth(TcxButtonState AState) const {
  return AState == cxbsDefault ? Look().DefaultButtonFrameWidth : Look().ButtonFrameWidth;
}

TColor TcxCustomLookAndFeelPainter::GetButtonFaceColor(TcxButtonState AState) const {
  return LookColor(Look().ButtonFace[AState], AState);
}

// A button too small for the indent would leave an empty focus rectangle, so the whole of R is
// returned instead.
TRect TcxCustomLookAndFeelPainter::GetButtonFocusBounds(const TRect& R) const {
  const TRect r = ShrunkRect(R, Look().ButtonFocusIndent);
  return IsRectEmpty(r) ? R : r;
}

// The TRect holds four frame widths, one for each side, and not a position.
TRect TcxCustomLookAndFeelPainter::GetButtonGroupFrameWidths(int /*AButtonCount*/, int /*AButtonIndex*/) const {
  const int w = GetButtonFrameWidth(cxbsNormal);
  return TRect(w, w, w, w);
}

int TcxCustomLookAndFeelPainter::GetButtonCaptionIndent() const { return Look().ButtonCaptionIndent; }

int TcxCustomLookAndFeelPainter::GetPressedCaptionShift() const { return Look().PressedCaptionShift; }

TColor TcxCustomLookAndFeelPainter::GetButtonGlyphColor(TcxButtonState AState) const {
  return LookColor(Look().ButtonGlyph[AState], AState);
}

// The state passes through unchanged here. PaintFilterCloseButton asks this method, rather than
// looking at the state itself, whether to shift its cross.
TcxButtonState TcxCustomLookAndFeelPainter::MapButtonGlyphState(TcxButtonState AState) const { return AState; }

// Paints the frame, then the face inside it, then the caption in whatever font the canvas has.
// clDefault for either colour means the look's colour for AState. An empty caption ends the work
// early, which is how other methods use this as a bare button.
void TcxCustomLookAndFeelPainter::PaintButton(TcxCanvas* ACanvas, const TRect& R, const AnsiString& ACaption,
                                              TcxButtonState AState, bool ADrawBorder, TColor AColor,
                                              TColor ATextColor) const {
  TRect r = R;
  if (ADrawBorder) {
    PaintButtonFrame(ACanvas, r, AState);
    r = ShrunkRect(r, GetButtonFrameWidth(AState));
  }
  FillRectColor(ACanvas, r, AColor == clDefault ? GetButtonFaceColor(AState) : AColor);
  if (ACaption.empty()) return;
  // These two steps adjust the height the caption is centred in. An interior of 19 rows drops to
  // 18 and stays there, while 17 drops to 16 and then gains a row at the top, which moves the
  // caption slightly up in low buttons.
  if (r.Height() % 2 != 0) --r.Bottom;
  if (r.Height() < 18) --r.Top;
  if (AState == cxbsPressed) OffsetRect(r, GetPressedCaptionShift(), GetPressedCaptionShift());
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->Font()->SetColor(ATextColor == clDefault ? GetButtonGlyphColor(AState) : ATextColor);
  // The last argument is false for a disabled button, telling DrawText to draw the caption as
  // disabled text.
  ACanvas->DrawText(ACaption, r, tfAlignHCenter | tfAlignVCenter | tfSingleLine | tfShowPrefix, AState != cxbsDisabled);
  ACanvas->Brush()->SetStyle(bsSolid);
}

void TcxCustomLookAndFeelPainter::PaintButtonInState(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                     int /*AButtonCount*/, int /*AButtonIndex*/,
                                                     TColor /*AFrameColor*/) const {
  PaintButton(ACanvas, R, "", AState, true, clDefault, clDefault);
}

void TcxCustomLookAndFeelPainter::PaintButtonFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  PaintLookFrame(ACanvas, R, Look().ButtonFrame[AState], AState);
}

void TcxCustomLookAndFeelPainter::PaintButtonOutline(TcxCanvas*, const TRect&, bool, bool) const {}

// ---------------------------------------------------------------------------------
// Expand boxes and check boxes

void TcxCustomLookAndFeelPainter::PaintExpandBox(TcxCanvas*, const TRect&, TColor, bool) const {}

bool TcxCustomLookAndFeelPainter::PaintsExpandBoxFirst() const { return Look().PaintsExpandBoxFirst; }

void TcxCustomLookAndFeelPainter::PaintGroupExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                      TcxButtonState AState) const {
  PaintButton(ACanvas, R, "", AState, true, clDefault, clDefault);
  // Two chevrons of two rows each, seven and five pixels wide, pointing up when expanded.
  ACanvas->Pen()->SetColor(GetButtonGlyphColor(AState));
  // The glyph block is 7 wide and 8 high, centred in R. The sign d turns the strokes over: with 1
  // they rise to the apex, with -1 they fall to it.
  const int x0 = (R.Left + R.Right - 7) / 2, y0 = (R.Top + R.Bottom - 8) / 2, d = AExpanded ? 1 : -1;
  // The rows form two pairs four apart, one pair for each chevron, and the two strokes of a pair
  // make it two pixels thick.
  for (const int row : {y0, y0 + 1, y0 + 4, y0 + 5}) {
    const int second = (row - y0) % 4;
    // f is the number of pixels cut from each end of a stroke. The full stroke covers x0 to x0 + 6
    // and the short one x0 + 1 to x0 + 5; the full one comes first in a pair when expanded and
    // second when collapsed, so the short one lies on the inner side of the bend.
    const int f = AExpanded ? second : 1 - second;
    const int y = AExpanded ? row + 3 : row;
    PaintLine(ACanvas, x0 + f, y - d * f, x0 + 3, y - 3 * d);
    ACanvas->LineTo(x0 + 7 - f, y + d * (1 - f));
  }
}

void TcxCustomLookAndFeelPainter::PaintFramedBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                                                 TColor AColor) const {
  FillFrame(ACanvas, R, AFrameColor);
  // clDefault leaves the inside unpainted, so the background already there stays visible behind
  // the sign.
  if (AColor != clDefault) FillRectColor(ACanvas, ShrunkRect(R, 1), AColor);
  PaintExpandSign(ACanvas, R, AExpanded, clBtnText);
}

int TcxCustomLookAndFeelPainter::GetExpandBoxSize() const { return Look().ExpandBoxSize; }

int TcxCustomLookAndFeelPainter::GetGroupExpandBoxSize() const { return Look().GroupExpandBoxSize; }

bool TcxCustomLookAndFeelPainter::TracksHotButtons() const { return Look().TracksHotButtons; }

// PtInRect counts the left and top edges as inside and the right and bottom edges as outside,
// which matches the pixels a fill of R covers.
bool TcxCustomLookAndFeelPainter::HitTestGroupExpandBox(const TRect& R, const TPoint& P) const {
  return PtInRect(R, P);
}

int TcxCustomLookAndFeelPainter::GetSmallExpandBoxSize() const { return Look().SmallExpandBoxSize; }

int TcxCustomLookAndFeelPainter::GetCheckBoxFrameWidth() const { return Look().CheckBoxFrameWidth; }

TColor TcxCustomLookAndFeelPainter::GetCheckBoxFaceColor(TcxButtonState AState) const {
  return LookColor(Look().CheckBoxFace[AState], AState);
}

// Fills the inside of the box and draws the tick on it. R is the area within the frame, as
// PaintCheckBox passes it.
void TcxCustomLookAndFeelPainter::PaintCheckBoxFace(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                    bool AChecked, TColor AMarkColor) const {
  FillRectColor(ACanvas, R, GetCheckBoxFaceColor(AState));
  if (!AChecked) return;
  // A tick three pixels thick.
  const int w = R.Width() - 2, h = R.Height() - 4, cx = (R.Left + R.Right) / 2 - 1;
  ACanvas->Pen()->SetColor(AMarkColor);
  // Three copies of the stroke, each a row lower, give the thickness. For a 9 by 9 area at the
  // origin w is 7, h is 5 and cx is 3: the first copy goes from (1,3) down to (3,5) and up to
  // (7,1), and the third reaches row 7, which leaves one pixel free all round.
  for (int d = 0; d < 3; ++d) {
    const int y = (R.Top + R.Bottom + h) / 2 - 2 + d;
    PaintLine(ACanvas, cx - w / 2 + 1, y - h / 2, cx, y);
    ACanvas->LineTo(cx + w / 2 + 2, y - h);
  }
}

void TcxCustomLookAndFeelPainter::PaintCheckBoxFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  PaintLookFrame(ACanvas, R, Look().CheckBoxFrame, AState);
}

void TcxCustomLookAndFeelPainter::PaintCheckBox(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                bool AChecked) const {
  PaintCheckBoxFrame(ACanvas, R, AState);
  PaintCheckBoxFace(ACanvas, ShrunkRect(R, GetCheckBoxFrameWidth()), AState, AChecked,
                    AState == cxbsDisabled ? clGrayText : clBtnText);
}

// ---------------------------------------------------------------------------------
// Headers and header-control sections

void TcxCustomLookAndFeelPainter::PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                              TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                              TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                              bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                              TFont* AFont, TColor ATextColor, TColor ABkColor,
                                              const TcxDrawBackgroundEvent& AOnDrawBackground, bool /*AIsLast*/) const {
  PaintHeaderFrame(ACanvas, ABounds, ANeighbors, ABorders);
  PaintBackgroundAndText(ACanvas, GetHeaderContentBounds(ABounds, ABorders), ATextBounds, AState, AAlignmentHorz,
                         AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
                         AOnDrawBackground, false);
}

// Here a plain header is the same as an ordinary one; the call just passes false for the
// last-header flag.
void TcxCustomLookAndFeelPainter::PaintHeaderPlain(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                                   TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                                   TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                   bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                                   TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                   const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
              AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

void TcxCustomLookAndFeelPainter::PaintHeaderFrame(TcxCanvas*, const TRect&, TcxNeighbors, TcxBorders) const {}

void TcxCustomLookAndFeelPainter::InvertHeaderArea(TcxCanvas* ACanvas, const TRect& R) const { ACanvas->InvertArea(R); }

// Sections differ from headers in that their frame and content bounds depend on the button state.
// The text bounds go on unshifted, because PaintHeaderSectionContent applies the pressed offset;
// doing it here as well would move the text twice.
void TcxCustomLookAndFeelPainter::PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                                     TcxNeighbors /*ANeighbors*/, TcxBorders ABorders,
                                                     TcxButtonState AState, TAlignment AAlignmentHorz,
                                                     TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                     bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                     TColor ATextColor, TColor ABkColor) const {
  PaintHeaderSectionFrame(ACanvas, ABounds, AState, ABorders);
  PaintHeaderSectionContent(ACanvas, GetSectionContentBounds(ABounds, AState), ATextBounds, AState, AAlignmentHorz,
                            AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor);
}

void TcxCustomLookAndFeelPainter::PaintHeaderSectionFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                          TcxBorders ABorders) const {
  PaintLookFrame(ACanvas, R, Look().SectionFrame[AState], AState, ABorders);
}

void TcxCustomLookAndFeelPainter::PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds,
                                                            const TRect& ATextBounds, TcxButtonState AState,
                                                            TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                            bool AMultiLine, bool AShowEndEllipsis,
                                                            const AnsiString& AText, TFont* AFont, TColor ATextColor,
                                                            TColor ABkColor) const {
  FillRectColor(ACanvas, ABounds, ABkColor);
  PaintHeaderSectionText(ACanvas, GetSectionTextBounds(ATextBounds, AState), AState, AAlignmentHorz, AAlignmentVert,
                         AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor);
}

void TcxCustomLookAndFeelPainter::PaintHeaderSectionText(TcxCanvas* ACanvas, const TRect& ATextBounds,
                                                         TcxButtonState AState, TAlignment AAlignmentHorz,
                                                         TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                         bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                         TColor ATextColor) const {
  if (AText.empty()) return;
  // Disabled text is engraved like the disabled arrow: first a highlight copy one pixel to the
  // lower right, then the text itself in the shadow colour. The caller's ATextColor is dropped in
  // this case.
  if (AState == cxbsDisabled) {
    TRect embossed = ATextBounds;
    OffsetRect(embossed, 1, 1);
    PaintAlignedText(ACanvas, embossed, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont,
                     clBtnHighlight);
    ATextColor = clBtnShadow;
  }
  PaintAlignedText(ACanvas, ATextBounds, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont,
                   ATextColor);
}

void TcxCustomLookAndFeelPainter::PaintSortMark(TcxCanvas* ACanvas, const TRect& R, bool AAscendingSorting) const {
  const TColor light = LookColor(Look().SortMarkLight), dark = LookColor(Look().SortMarkDark);
  // A look without sort marks has clNone as its light colour, and then nothing is drawn, whatever
  // the dark colour is.
  if (light != clNone) PaintSortMarkGlyph(ACanvas, R, AAscendingSorting, light, dark);
}

TcxBorders TcxCustomLookAndFeelPainter::GetHeaderEdges(TcxNeighbors /*ANeighbors*/) const { return cxBordersAll; }

int TcxCustomLookAndFeelPainter::GetHeaderFrameWidth() const { return Look().HeaderFrameWidth; }

namespace {

// R grown (or shrunk for a negative AWidth) by AWidth on ASides.
TRect GrowSides(TRect R, TcxBorders ASides, int AWidth) {
  if (ASides.Contains(bLeft)) R.Left -= AWidth;
  if (ASides.Contains(bTop)) R.Top -= AWidth;
  if (ASides.Contains(bRight)) R.Right += AWidth;
  if (ASides.Contains(bBottom)) R.Bottom += AWidth;
  return R;
}

}  // namespace

// Grows R on the sides that are in ABorders but that GetHeaderEdges does not list for these
// neighbours. As GetHeaderEdges here returns all sides, the difference is empty and R comes back
// unchanged; were the left side not listed, a frame width of 1 would move a Left of 10 to 9.
TRect TcxCustomLookAndFeelPainter::ExpandHeaderBounds(const TRect& R, TcxNeighbors ANeighbors,
                                                      TcxBorders ABorders) const {
  return GrowSides(R, ABorders - GetHeaderEdges(ANeighbors), GetHeaderFrameWidth());
}

// The negative width turns growing into shrinking. Sides without a border keep their place, so the
// background reaches the edge there.
TRect TcxCustomLookAndFeelPainter::GetHeaderContentBounds(const TRect& R, TcxBorders ABorders) const {
  return GrowSides(R, ABorders, -GetHeaderFrameWidth());
}

bool TcxCustomLookAndFeelPainter::QueryFlag98() const { return Look().QueryFlag98; }

// Adds the frame at top and bottom and four pixels of room around the text: a font height of 13
// with a frame of 1 gives 19.
int TcxCustomLookAndFeelPainter::CalcHeaderHeight(int AFontHeight) const {
  return AFontHeight + 2 * GetHeaderFrameWidth() + 4;
}

int TcxCustomLookAndFeelPainter::GetSectionFrameWidth(TcxButtonState AState) const {
  return AState == cxbsPressed ? Look().PressedSectionFrameWidth : Look().SectionFrameWidth;
}

// A pressed section moves its text by one pixel to the lower right without changing its size, so
// wrapping and ellipsis stay the same.
TRect TcxCustomLookAndFeelPainter::GetSectionTextBounds(const TRect& R, TcxButtonState AState) const {
  TRect r = R;
  if (AState == cxbsPressed) OffsetRect(r, 1, 1);
  return r;
}

// All four sides shrink, whichever borders are drawn, in contrast to GetHeaderContentBounds. The
// pressed state may have a frame width of its own.
TRect TcxCustomLookAndFeelPainter::GetSectionContentBounds(const TRect& R, TcxButtonState AState) const {
  return ShrunkRect(R, GetSectionFrameWidth(AState));
}

// Measures on a screen canvas, so no target canvas is needed; without a font the text is measured
// in the font that canvas starts with.
int TcxCustomLookAndFeelPainter::CalcHeaderWidth(TcxBorders ABorders, TFont* AFont, const AnsiString& AText) const {
  TcxScreenCanvas canvas;
  if (AFont) canvas.SetFont(AFont);
  // The 4 is room around the text. With both borders the two frame steps below cancel out, so a
  // text 50 wide gives 54; with just the left one and a frame of 1 it gives 55.
  int result = canvas.GetTextWidth(AText) + 4;
  // The right frame is taken off, not added: as the looks have always measured.
  if (ABorders.Contains(bLeft)) result += GetHeaderFrameWidth();
  if (ABorders.Contains(bRight)) result -= GetHeaderFrameWidth();
  return result;
}

bool TcxCustomLookAndFeelPainter::TracksHotHeaders() const { return Look().TracksHotHeaders; }

// The width is fixed while the height follows the mark, so the room kept for the mark does not
// change with its width.
TSize TcxCustomLookAndFeelPainter::GetSortMarkAreaSize() const { return {16, GetSortMarkSize().cy}; }

TSize TcxCustomLookAndFeelPainter::GetSortMarkSize() const { return Look().SortMarkSize; }

// ---------------------------------------------------------------------------------
// Footers, filter box buttons and small buttons

void TcxCustomLookAndFeelPainter::PaintFooterCell(TcxCanvas* ACanvas, const TRect& R, TAlignment AAlignmentHorz,
                                                  TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                  const AnsiString& AText, TFont* AFont, TColor ATextColor,
                                                  TColor ABkColor,
                                                  const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The frame goes first and the background then fills the area inside it.
  // GetFooterCellContentBounds must therefore leave out as many pixels as the frame has rings, or
  // the fill would cover part of it.
  PaintFooterCellFrame(ACanvas, R);
  PaintBackgroundAndText(ACanvas, GetFooterCellContentBounds(R), GetFooterCellTextBounds(R), cxbsDefault,
                         AAlignmentHorz, AAlignmentVert, AMultiLine, false, AText, AFont, ATextColor, ABkColor,
                         AOnDrawBackground, true);
}

TcxBorders TcxCustomLookAndFeelPainter::GetFooterCellEdges() const {
  return TcxBorders::FromMask(Look().FooterCellEdges);
}

int TcxCustomLookAndFeelPainter::GetFooterFrameWidth() const { return Look().FooterFrameWidth; }

int TcxCustomLookAndFeelPainter::GetFooterCellFrameWidth() const { return Look().FooterCellFrameWidth; }

int TcxCustomLookAndFeelPainter::GetFooterCellSpacing() const { return Look().FooterCellSpacing; }

bool TcxCustomLookAndFeelPainter::QueryFlag112() const { return Look().QueryFlag112; }

TColor TcxCustomLookAndFeelPainter::GetFooterSeparatorColor() const { return LookColor(Look().FooterSeparatorColor); }

int TcxCustomLookAndFeelPainter::GetFooterSeparatorWidth() const { return 1; }

void TcxCustomLookAndFeelPainter::PaintFooterFrame(TcxCanvas* ACanvas, const TRect& R) const {
  PaintLookFrame(ACanvas, R, Look().FooterFrame, cxbsNormal);
}

void TcxCustomLookAndFeelPainter::PaintFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const {
  PaintLookFrame(ACanvas, R, Look().FooterCellFrame, cxbsNormal);
}

void TcxCustomLookAndFeelPainter::PaintFooterSeparator(TcxCanvas* ACanvas, const TRect& R) const {
  FillRectColor(ACanvas, R, GetFooterSeparatorColor());
}

void TcxCustomLookAndFeelPainter::PaintFilterActivateButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                            bool AChecked) const {
  PaintCheckBox(ACanvas, R, AState, AChecked);
}

void TcxCustomLookAndFeelPainter::PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R,
                                                         TcxButtonState AState) const {
  PaintButtonFrame(ACanvas, R, AState);
  // The fill keeps to the normal frame width in every state, so the face does not change size with
  // the state.
  FillRectColor(ACanvas, ShrunkRect(R, GetButtonFrameWidth(cxbsNormal)), GetButtonFaceColor(AState));
  // A cross two pixels thick.
  int size = GetFilterButtonExtent().cx / 2;
  // An odd size gives the two strokes a common middle pixel. A button extent of 16 gives 8, which
  // becomes 7.
  if (size % 2 == 0) --size;
  // The shift asks for the mapped state, while the frame and the colours above and below use
  // AState directly.
  const int shift = MapButtonGlyphState(AState) == cxbsPressed ? 1 : 0;
  const int x = (R.Left + R.Right - size) / 2 + shift, y = (R.Top + R.Bottom - size) / 2 + shift;
  ACanvas->Pen()->SetColor(GetButtonGlyphColor(AState));
  for (int d = 0; d < 2; ++d) {
    PaintLine(ACanvas, x + d, y, x + d + size, y + size);
    // This stroke runs upwards and ends at y - 1 because the end pixel is not drawn; its last
    // pixel is in row y, level with the start of the other stroke.
    PaintLine(ACanvas, x + d, y + size - 1, x + d + size, y - 1);
  }
}

void TcxCustomLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                            bool AIsFilterActive) const {
  const TcxPainterLook& look = Look();
  const TColor face = LookColor(look.FilterDropDownFace, AState);
  // clNone as the face colour means that the look has no such button, so not even the frame is
  // drawn.
  if (face == clNone) return;
  const TRect r = PaintLookFrame(ACanvas, R, look.FilterDropDownFrame[AState], AState);
  FillRectColor(ACanvas, r, face);
  // An active filter turns the arrow blue instead of the look's glyph colour, which marks the
  // column as filtered. The arrow is sized from the area inside the frame that PaintLookFrame
  // returned.
  PaintDownArrowGlyph(ACanvas, r, AIsFilterActive ? clBlue : LookColor(look.FilterDropDownGlyph, AState));
}

TSize TcxCustomLookAndFeelPainter::GetFilterActivateButtonExtent() const { return Look().FilterActivateButtonExtent; }

TSize TcxCustomLookAndFeelPainter::GetFilterButtonExtent() const { return Look().FilterButtonExtent; }

TSize TcxCustomLookAndFeelPainter::GetButtonSize123() const { return Look().ButtonSize123; }

bool TcxCustomLookAndFeelPainter::QueryFlag124() const { return Look().QueryFlag124; }

TSize TcxCustomLookAndFeelPainter::GetButtonSize125() const { return Look().ButtonSize125; }

TSize TcxCustomLookAndFeelPainter::GetButtonSize126() const { return Look().ButtonSize126; }

TSize TcxCustomLookAndFeelPainter::GetButtonSize127() const { return Look().ButtonSize127; }

TSize TcxCustomLookAndFeelPainter::GetButtonSize128() const { return Look().ButtonSize128; }

TSize TcxCustomLookAndFeelPainter::GetButtonSize129() const { return Look().ButtonSize129; }

void TcxCustomLookAndFeelPainter::PaintPlusButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  PaintButtonFrame(ACanvas, R, AState);
  const TRect r = ShrunkRect(R, GetButtonFrameWidth(cxbsNormal));
  FillRectColor(ACanvas, r, GetButtonFaceColor(AState));
  PaintPlusMark(ACanvas, r, AState);
}

// Draws the plus twice, the two copies one pixel apart, so its bars are two pixels thick. When
// enabled both copies have the same colour and look like one thick plus; when disabled the
// highlight and shadow colours make it look engraved.
void TcxCustomLookAndFeelPainter::PaintPlusMark(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  const bool disabled = AState == cxbsDisabled;
  // The row and column of the plus of r.
  auto row = [](const TRect& r) { return r.Top + r.Height() / 2 - 1; };
  auto column = [](const TRect& r) { return r.Left + r.Width() / 2 - 1; };
  auto plus = [&](const TRect& r, TColor AColor) {
    ACanvas->Pen()->SetColor(AColor);
    PaintLine(ACanvas, r.Left, row(r), r.Right - 1, row(r));
    PaintLine(ACanvas, column(r), r.Top, column(r), r.Bottom - 1);
  };
  // The light plus one pixel lower right, reaching one pixel before its left and top ends.
  TRect r = ShrunkRect(R, 1);
  // With R 11 by 11 at the origin, r is now (2,2,11,11) and the light bars lie in row 5 and column
  // 5. They cover pixels 2 to 9, and the two single pixels extend them to 1.
  OffsetRect(r, 1, 1);
  const TColor light = disabled ? clBtnHighlight : DefaultMarkColor();
  plus(r, light);
  ACanvas->SetPixel(r.Left - 1, row(r), light);
  ACanvas->SetPixel(column(r), r.Top - 1, light);
  // The dark plus over it, its last pixels light.
  OffsetRect(r, -1, -1);
  // In the same example r is back at (1,1,10,10) and the dark bars lie in row 4 and column 4,
  // covering pixels 1 to 8, with pixel 9 in the light colour. The dark copy must come second,
  // since the bars of the two copies cross each other.
  plus(r, disabled ? clBtnShadow : DefaultMarkColor());
  ACanvas->SetPixel(r.Right - 1, row(r), light);
  ACanvas->SetPixel(column(r), r.Bottom - 1, light);
}

void TcxCustomLookAndFeelPainter::PaintBitmapButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                    int AGlyphIndex, TColor /*ABkColor*/) const {
  PaintButtonFrame(ACanvas, R, AState);
  const TRect r = ShrunkRect(R, GetButtonFrameWidth(cxbsNormal));
  FillRectColor(ACanvas, r, GetButtonFaceColor(AState));
  TBitmap* glyph = cxAutoHideGlyph(AGlyphIndex);
  // Without a glyph for the index the result is an empty button with its frame and face.
  if (!glyph) return;
  // The glyph moves by a fixed pixel when pressed, independent of GetPressedCaptionShift.
  const int shift = AState == cxbsPressed ? 1 : 0;
  ACanvas->PaintGraphic(r.Left + (r.Width() - glyph->Width()) / 2 + shift,
                        r.Top + (r.Height() - glyph->Height()) / 2 + shift, glyph);
}

// ---------------------------------------------------------------------------------
// Tabs, indicators, scroll bars and the rest

void TcxCustomLookAndFeelPainter::PaintTab(TcxCanvas*, const TRect&, TcxBorders, const AnsiString&, TcxButtonState,
                                           bool, TFont*, TColor, int) const {}

void TcxCustomLookAndFeelPainter::PaintTabFrame(TcxCanvas*, const TRect&, TcxBorder, TcxBorders, bool) const {}

// Draws just the sides in ABorders, so the caller chooses which edges of the tab area get a line.
void TcxCustomLookAndFeelPainter::PaintTabsBase(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                bool /*AVertical*/) const {
  PaintLookFrame(ACanvas, R, Look().TabsBase, cxbsNormal, ABorders);
}

int TcxCustomLookAndFeelPainter::QueryValue136() const { return Look().QueryValue136; }

int TcxCustomLookAndFeelPainter::QueryValue137() const { return Look().QueryValue137; }

int TcxCustomLookAndFeelPainter::GetTabFrameWidth(bool /*AVertical*/) const { return Look().TabFrameWidth; }

namespace {

void PaintIndicatorImage(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind) {
  // The top bit of the kind does not affect the picture, and kind 0 means none. Kind 3 and kind
  // 0x83 both give index 2, while 0 gives -1 and is turned away below.
  const int index = (AKind & 0x7F) - 1;
  TImageList* images = cxIndicatorImages();
  // The image list may be absent or hold fewer pictures than there are kinds; the cell then stays
  // without an image.
  if (index < 0 || !images || index >= images->Count()) return;
  images->Draw(ACanvas->Canvas(), (R.Left + R.Right - images->Width()) / 2, (R.Top + R.Bottom - images->Height()) / 2,
               index);
}

}  // namespace

void TcxCustomLookAndFeelPainter::PaintIndicatorCell(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                     TColor ABkColor,
                                                     const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // An indicator cell is a header without text, so the null font and clNone are mere placeholders.
  // The borders are asked for as if there were neighbours above and below, while the header itself
  // is told of none.
  PaintHeader(ACanvas, R, R, TcxNeighbors(), GetHeaderEdges(TcxNeighbors{bTop, bBottom}), cxbsNormal, taLeftJustify,
              vaTop, false, false, "", nullptr, clNone, ABkColor, AOnDrawBackground, false);
  // The image comes last because the header has just filled the background of the whole cell.
  PaintIndicatorImage(ACanvas, R, AKind);
}

void TcxCustomLookAndFeelPainter::PaintIndicatorCellPlain(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                          TColor ABkColor,
                                                          const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // The plain form asks for all four borders and does not consult GetHeaderEdges.
  PaintHeaderPlain(ACanvas, R, R, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false, "",
                   nullptr, clNone, ABkColor, AOnDrawBackground);
  PaintIndicatorImage(ACanvas, R, AKind);
}

bool TcxCustomLookAndFeelPainter::QueryFlag141() const { return Look().QueryFlag141; }

void TcxCustomLookAndFeelPainter::PaintScrollBarPart(TcxCanvas*, bool, const TRect&, TcxScrollBarPart,
                                                     TcxButtonState) const {}

void TcxCustomLookAndFeelPainter::PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText,
                                                        TcxNeighbors ANeighbors, const TcxViewParameters& AViewParams,
                                                        TcxHeaderArrows AArrows, int AArrowIndent,
                                                        const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // R serves as both the cell and the text bounds, so the text is centred in the whole cell and
  // may run under the arrows, which are painted after it.
  PaintHeader(ACanvas, R, R, ANeighbors, GetHeaderEdges(ANeighbors), cxbsNormal, taCenter, vaCenter, false, false,
              AText, AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false);
  PaintHeaderNavigationArrows(ACanvas, R, AArrows, AArrowIndent, clWindowText);
}

void TcxCustomLookAndFeelPainter::PaintPanelBorder(TcxCanvas* ACanvas, const TRect& R) const {
  PaintControlBorder(ACanvas, R);
}

void TcxCustomLookAndFeelPainter::PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                                                const TcxViewParameters& AViewParams) const {
  PaintSplitterBands(ACanvas, R, AHorizontal, Look().Splitter, AViewParams);
}

// Draws each band as a pair of one-pixel lines on the two long sides, working inwards, then fills
// what is left with the view's bitmap or colour. A look without bands paints nothing at all, not
// even the fill.
void TcxCustomLookAndFeelPainter::PaintSplitterBands(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                                                     const TcxLookFrame& ABands,
                                                     const TcxViewParameters& AViewParams) const {
  if (ABands.Count == 0) return;
  TRect r = R;
  for (int i = 0; i < ABands.Count; ++i) {
    // The first colour goes to the top line of a horizontal splitter or the left line of an
    // upright one, the second to the opposite side. One band on (0,0,100,6) paints rows 0 and 5
    // and leaves (-1,1,101,5) for the fill.
    const TColor first = LookColor(ABands.Edges[i].LeftTop), second = LookColor(ABands.Edges[i].RightBottom);
    if (AHorizontal) {
      FillRectColor(ACanvas, TRect(r.Left, r.Top, r.Right, r.Top + 1), first);
      FillRectColor(ACanvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), second);
      // Grows along the splitter by one, as the looks have always drawn it.
      InflateRect(r, 1, -1);
    } else {
      FillRectColor(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), first);
      FillRectColor(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), second);
      InflateRect(r, -1, 1);
    }
  }
  // The brush is already solid here because at least one band has gone through FillRectColor, so
  // just the colour has to be set for the case without a bitmap.
  ACanvas->SetBrushColor(AViewParams.Color);
  ACanvas->FillAreaOrTile(r, AViewParams.Bitmap);
}
