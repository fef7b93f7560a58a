// Flat tabs: rows on bands of the light button face, the active tab outlined and joined
// to the page.
#include "cx/base/cxPCPainters.h"

#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxThemeManager.h"

#include <algorithm>

namespace {

// With the 4-pixel gap, navigator buttons repeat every 17 pixels.
constexpr int kFlatButtonSize = 13;
constexpr int kFlatButtonGap = 4;
constexpr int kFlatEdgeIndent = 6;

bool FlatPainterCodeWithoutTopBottom(int ACode) { return ACode == 5 || ACode == 7 || ACode == 10; }

}  // namespace

TcxPCPainterClass TcxPCFlatPainter::Class() {
  static const TMeta meta;
  return &meta;
}

// A matching kind is still turned down when the look and feel asks for native style and themes are
// available for tabs.
bool TcxPCFlatPainter::TMeta::MatchesLookAndFeel(TcxLookAndFeel* ALookAndFeel) const {
  TcxLookAndFeelKind kind = ALookAndFeel->Kind();
  if (kind != lfFlat && kind != lfUltraFlat && kind != lfOffice11) return false;
  return !(ALookAndFeel->NativeStyle() && ThemesAvailableForTypes({tokTab}));
}

// ---------------------------------------------------------------------------------
// Metrics

TColor TcxPCFlatPainter::GetTabColor(int AVisibleIndex) {
  TcxTab* tab = Control()->VisibleTabs(AVisibleIndex);
  if (tab->Highlighted()) return clHighlight;
  // The current tab has the same colour as the page filled by DrawPageFrame, and other tabs the
  // colour of the band behind them.
  return tab->Index() == Control()->TabIndex() ? clBtnFace : cxPCLightBtnFaceColor();
}

void TcxPCFlatPainter::GetTabSpacing(TPoint& ASpacing) { ASpacing = Control()->Rotate() ? TPoint(6, 1) : TPoint(1, 6); }

// TabHeight less 4 can raise the height but not lower it. With content 17 and minimum 15, a
// TabHeight of 25 gives 21, while 18 gives 14 and is ignored.
int TcxPCFlatPainter::GetTabNormalHeight() {
  int height = std::max(GetTabContentHeight(), GetMinTabHeight());
  int tabHeight = Control()->TabHeight() - 4;
  if (tabHeight >= GetMinTabHeight() && tabHeight > height) height = tabHeight;
  return height;
}

int TcxPCFlatPainter::GetMinTabNormalWidth() {
  TSize image = Control()->ImageList()->GetImageSize();
  return image.cx > 0 ? image.cx + 2 * Control()->ImageBorder() + 4 : 0;
}

// A positive TabWidth fixes the width, though not below the room an image needs. Otherwise image
// and caption add up: a 16-pixel image without border and a 30-pixel caption give 20 + 39 = 59.
// With no image and no caption the width is 12.
int TcxPCFlatPainter::GetTabNormalWidth(TcxTab* ATab) {
  if (Control()->TabWidth() > 0) return std::max<int>(Control()->TabWidth(), GetMinTabNormalWidth());
  TSize image = Control()->ImageList()->GetImageSize();
  int width = image.cx > 0 ? image.cx + 2 * Control()->ImageBorder() + 4 : 0;
  AnsiString caption = ATab->DisplayCaption();
  width += caption.empty() ? 12 : Canvas()->GetTextWidth(caption) + 9;
  return std::max(width, GetMinTabNormalWidth());
}

// The values are added to the edges, so the active tab grows by one pixel on each side. DrawTabs
// and GetTabsContainerInfo leave room for that growth.
void TcxPCFlatPainter::GetTabCorrection(int AVisibleIndex, TRect& ACorrection) {
  ACorrection = IsTabActive(AVisibleIndex) ? TRect(-1, -1, 1, 1) : TRect();
}

void TcxPCFlatPainter::GetImageOffsets(int AVisibleIndex, TRect& AOffsets) {
  // The active tab's extra pixel equals the pixel by which GetTabCorrection moves its left edge
  // out.
  AOffsets = IsTabActive(AVisibleIndex) ? TRect(3, 0, 0, 0) : TRect(2, 0, 0, 0);
}

void TcxPCFlatPainter::GetTextOffsets(int AVisibleIndex, TRect& AOffsets) {
  const bool active = IsTabActive(AVisibleIndex);
  AOffsets = active ? TRect(6, 2, 3, 0) : TRect(5, 2, 3, 0);
  if (FlatPainterCodeWithoutTopBottom(Control()->TabOrientationCode(AVisibleIndex))) AOffsets.Top = AOffsets.Bottom = 0;
  // With images, the left offset comes to 7 in both states: 6 + 1 when active, 5 + 2 when not.
  if (Control()->ImageList()->GetImageSize().cx > 0) AOffsets.Left += active ? 1 : 2;
}

void TcxPCFlatPainter::GetTextMargins(int AVisibleIndex, TPoint& AMargins) {
  AMargins = IsTabActive(AVisibleIndex) ? TPoint(3, 3) : TPoint(2, 2);
}

// ---------------------------------------------------------------------------------
// Geometry

int TcxPCFlatPainter::GetNavigatorAreaWidth(TcxPCNavigatorButtons AButtons) {
  int count = 0;
  for (int b = nbTopLeft; b <= nbGoDialog; ++b)
    if (AButtons.Contains(static_cast<TcxPCNavigatorButton>(b))) ++count;
  // The area has one spare pixel at each end: two buttons take 1 + 13 + 4 + 13 + 1 = 32, which is
  // 17 * 2 - 2. CalculateNavigatorButtonBounds relies on this when it starts one pixel in.
  return count == 0 ? 0 : (kFlatButtonSize + kFlatButtonGap) * count - 2;
}

// Splits the control between tabs and navigator. At width 300 with two buttons at the far end, the
// row area runs from 6 to 262, which agrees with LineLength: 300 - 12 - 32 = 256. The navigator
// width is taken from the end where the buttons sit.
void TcxPCFlatPainter::GetTabsContainerInfo(TcxPCNavigatorButtons AButtons, TcxPCTabsContainerInfo& AInfo) {
  TcxCustomTabControl* c = Control();
  CreateNavigatorButtons(AButtons);
  const int navigatorWidth = GetNavigatorAreaWidth(AButtons);
  const bool vertical = TabsAreVertical();
  const bool far = NavigatorAtFarEnd();
  TRect rowArea(0, 0, c->Width(), c->Height());
  switch (c->TabPosition()) {
    // The 3 pixels kept free at the tab side match the margin that RowBand adds around a row.
    case tpTop: rowArea.Top += 3; break;
    case tpBottom: rowArea.Bottom -= 3; break;
    case tpLeft: rowArea.Left += 3; break;
    default: rowArea.Right -= 3; break;
  }
  TRect tabsRect = rowArea;
  if (vertical) {
    rowArea.Top += kFlatEdgeIndent + (far ? 0 : navigatorWidth);
    rowArea.Bottom -= kFlatEdgeIndent + (far ? navigatorWidth : 0);
    // TabsRect is one pixel longer than the row area at both ends, room for the enlarged active
    // tab. The second switch adds the same pixel on the tab side.
    tabsRect.Top = rowArea.Top - 1;
    tabsRect.Bottom = rowArea.Bottom + 1;
  } else {
    rowArea.Left += kFlatEdgeIndent + (far ? 0 : navigatorWidth);
    rowArea.Right -= kFlatEdgeIndent + (far ? navigatorWidth : 0);
    tabsRect.Left = rowArea.Left - 1;
    tabsRect.Right = rowArea.Right + 1;
  }
  switch (c->TabPosition()) {
    case tpTop: --tabsRect.Top; break;
    case tpBottom: ++tabsRect.Bottom; break;
    case tpLeft: --tabsRect.Left; break;
    default: ++tabsRect.Right; break;
  }
  AInfo.RowArea = rowArea;
  AInfo.TabsRect = tabsRect;
  AInfo.LineLength = (vertical ? c->Height() : c->Width()) - 2 * kFlatEdgeIndent - navigatorWidth;
  AInfo.TopRowsExtra = c->TabPosition() == tpTop || c->TabPosition() == tpLeft ? 1 : 0;
  AInfo.BottomRowsExtra = c->TabPosition() == tpBottom || c->TabPosition() == tpRight ? -1 : 0;
  TPoint spacing;
  GetTabSpacing(spacing);
  // This gives 5 normally and 0 with Rotate, where the Y spacing is 1.
  AInfo.StacksGap = spacing.Y - 1;
  // The area must be computed before the button bounds, which are laid out from navigatorArea_.
  CalculateNavigatorArea(AButtons);
  CalculateNavigatorButtonBounds(AButtons);
}

void TcxPCFlatPainter::CalculateNavigatorArea(TcxPCNavigatorButtons AButtons) {
  TcxCustomTabControl* c = Control();
  const int width = GetNavigatorAreaWidth(AButtons);
  const bool far = NavigatorAtFarEnd();
  // Across: 6 to 19 pixels from the tab-side edge; along: inside the line's end indent.
  int acrossStart;
  switch (c->TabPosition()) {
    case tpTop: acrossStart = kFlatEdgeIndent; break;
    case tpBottom: acrossStart = c->Height() - kFlatEdgeIndent - kFlatButtonSize; break;
    case tpLeft: acrossStart = kFlatEdgeIndent; break;
    default: acrossStart = c->Width() - kFlatEdgeIndent - kFlatButtonSize; break;
  }
  if (TabsAreVertical()) {
    // At the far end the area is placed back from the edge by its own width, so it still ends 6
    // pixels short of the control's edge.
    int top = far ? c->Height() - kFlatEdgeIndent - width : kFlatEdgeIndent;
    navigatorArea_ = TRect(acrossStart, top, acrossStart + kFlatButtonSize, top + width);
  } else {
    int left = far ? c->Width() - kFlatEdgeIndent - width : kFlatEdgeIndent;
    navigatorArea_ = TRect(left, acrossStart, left + width, acrossStart + kFlatButtonSize);
  }
}

void TcxPCFlatPainter::CalculateNavigatorButtonBounds(TcxPCNavigatorButtons) {
  const bool vertical = TabsAreVertical();
  int position = (vertical ? navigatorArea_.Top : navigatorArea_.Left) + 1;
  // Buttons are placed in list order, and the set passed in is not consulted; navigatorButtons_
  // must be up to date before this runs.
  for (auto& b : navigatorButtons_) {
    b.Bounds = vertical ? TRect(navigatorArea_.Left, position, navigatorArea_.Right, position + kFlatButtonSize)
                        : TRect(position, navigatorArea_.Top, position + kFlatButtonSize, navigatorArea_.Bottom);
    position += kFlatButtonSize + kFlatButtonGap;
  }
}

void TcxPCFlatPainter::DrawNavigatorButton(TcxPCNavigatorButton AButton, const TRect& ARect) {
  TcxCustomTabControl* c = Control();
  TcxPCNavigatorButtonState state = c->NavigatorButtonState(AButton);
  TcxCanvas* canvas = Canvas();
  TRect face = ARect;
  // Hot buttons are raised and pressed ones sunken, with the face inset by the one-pixel border.
  // In other states the button takes the band's colour and has no border.
  if (state == nbsHot || state == nbsPressed) {
    if (state == nbsHot) canvas->FillBorderSides(ARect, cl3DLight, cl3DDkShadow, cxBordersAll);
    else canvas->FillBorderSides(ARect, cl3DDkShadow, cl3DLight, cxBordersAll);
    InflateRect(face, -1, -1);
    canvas->SetBrushColor(clBtnFace);
  } else {
    canvas->SetBrushColor(cxPCLightBtnFaceColor());
  }
  canvas->Canvas()->FillRect(face);
  TPoint offset;
  switch (GlyphOf(AButton)) {
    case 0: offset = TPoint(2, 5); break;
    case 1: offset = TPoint(2, 3); break;
    case 2: offset = TPoint(5, 2); break;
    default: offset = TPoint(3, 2); break;
  }
  int size = 5;
  // This button replaces both the size and the offset chosen above, and its glyph moves down one
  // pixel while pressed.
  if (AButton == nbGoDialog) {
    size = 4;
    offset = TPoint(3, state == nbsPressed ? 5 : 4);
  }
  // A disabled control shows its navigator glyphs as disabled whatever the button's own state.
  bool disabled = state == nbsDisabled || !c->Enabled();
  DrawGlyph(AButton, ARect, offset, size, state == nbsPressed ? clBtnHighlight : clBtnText, disabled);
}

// Starts from the whole control and cuts off the rows on either side; hidden tabs take nothing.
// The gap is 2 pixels on the side given by TabPosition and 5 on the opposite one: with top rows
// ending at 24, the page starts at 26 for tpTop and at 29 for tpBottom.
void TcxPCFlatPainter::GetDisplayRect(TRect& ARect) {
  TcxCustomTabControl* c = Control();
  ARect = TRect(0, 0, c->Width(), c->Height());
  const TcxTabPosition position = c->TabPosition();
  const bool vertical = TabsAreVertical();
  const bool ownSideNear = position == tpTop || position == tpLeft;
  if (!c->HideTabs()) {
    if (c->TopRowCount() > 0) {
      int edge = (vertical ? c->RowsAreaB().Right : c->RowsAreaB().Bottom) + (ownSideNear ? 2 : 5);
      (vertical ? ARect.Left : ARect.Top) = edge;
    }
    if (c->RowCount() > c->TopRowCount()) {
      int edge = (vertical ? c->RowsAreaA().Left : c->RowsAreaA().Top) - (ownSideNear ? 5 : 2);
      (vertical ? ARect.Right : ARect.Bottom) = edge;
    }
  }
  if (c->ShowFrame()) {
    // The frame costs one pixel per side, except on the side of visible tabs, where DrawPageFrame
    // draws no outline.
    if (c->HideTabs() || position != tpLeft) ++ARect.Left;
    if (c->HideTabs() || position != tpTop) ++ARect.Top;
    if (c->HideTabs() || position != tpRight) --ARect.Right;
    if (c->HideTabs() || position != tpBottom) --ARect.Bottom;
  }
}

// ---------------------------------------------------------------------------------
// Drawing

void TcxPCFlatPainter::DrawPageFrame() {
  TcxCustomTabControl* c = Control();
  TRect r;
  GetDisplayRect(r);
  const TcxTabPosition position = c->TabPosition();
  TcxBorders outline;
  if (c->ShowFrame()) {
    // Growing by one brings the outline back around the display rectangle. The tab side moves one
    // pixel more, closing the 2-pixel gap to the rows: for tpTop, a page top of 26 becomes 24.
    InflateRect(r, 1, 1);
    if (!c->HideTabs()) {
      switch (position) {
        case tpTop: --r.Top; break;
        case tpBottom: ++r.Bottom; break;
        case tpLeft: --r.Left; break;
        default: ++r.Right; break;
      }
    }
    outline = cxBordersAll;
    // No outline on the tab side, so that the active tab can run into the page without a line
    // between them.
    if (!c->HideTabs())
      outline.Exclude(position == tpTop ? bTop : position == tpBottom ? bBottom : position == tpLeft ? bLeft : bRight);
  }
  if (IsRectEmpty(r)) return;
  TcxCanvas* canvas = Canvas();
  canvas->SetBrushColor(clBtnFace);
  canvas->Canvas()->FillRect(r);
  if (!outline.Empty()) canvas->FillBorderSides(r, clBtnHighlight, clBtnShadow, outline);
  // Anything drawn on this canvas afterwards leaves the page alone.
  canvas->ExcludeFromClip(r);
}

// The band spans the full length of the control and reaches 3 pixels past the row on both sides.
// DrawTabs uses those pixels for the page line and the strip.
TRect TcxPCFlatPainter::RowBand(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TRect normal = c->VisibleTabs(AVisibleIndex)->NormalRect();
  if (TabsAreVertical()) return TRect(normal.Left - 3, 0, normal.Right + 3, c->Height());
  return TRect(0, normal.Top - 3, c->Width(), normal.Bottom + 3);
}

// Paints each line from front to back: tabs, separators, page line and strip, then the band behind
// them. The band fill covers the whole row, so whatever must stay visible has to be out of the
// clip by then; moving the fill earlier would need a different scheme.
void TcxPCFlatPainter::DrawTabs() {
  TcxCustomTabControl* c = Control();
  TcxCanvas* canvas = Canvas();
  const bool vertical = TabsAreVertical();
  const TcxTabPosition position = c->TabPosition();
  // These are the two colours DrawTabFrame uses for the active tab's outline, so that outline and
  // the page line look continuous.
  const TColor pageLine = position == tpTop || position == tpLeft ? clWhite : clBtnText;
  int i = 0;
  while (i < c->VisibleTabCount()) {
    if (!c->IsTabInRange(i)) {
      ++i;
      continue;
    }
    // One line: the tabs in range that share the line of tab i.
    int last = i;
    while (last + 1 < c->VisibleTabCount() && c->IsTabInRange(last + 1) &&
           c->VisibleTabs(last + 1)->Line() == c->VisibleTabs(i)->Line())
      ++last;
    for (int k = i; k <= last; ++k) DrawTab(k);
    // A one-pixel separator in the gap between neighbouring inactive tabs.
    for (int k = i; k < last; ++k) {
      // An active tab brings its own outline and has grown into the gap, so no separator is drawn
      // beside it.
      if (IsTabActive(k) || IsTabActive(k + 1)) continue;
      TRect a = c->VisibleTabs(k)->VisibleRect(), b = c->VisibleTabs(k + 1)->VisibleRect();
      if (IsRectEmpty(a) || IsRectEmpty(b)) continue;
      // Taking the smaller end and the larger start finds the gap whichever tab comes first: 10 to
      // 60 and 61 to 100 give 60 to 61.
      TRect separator = vertical ? TRect(a.Left, std::min(a.Bottom, b.Bottom), a.Right, std::max(a.Top, b.Top))
                                 : TRect(std::min(a.Right, b.Right), a.Top, std::max(a.Left, b.Left), a.Bottom);
      canvas->SetBrushColor(clBtnShadow);
      canvas->Canvas()->FillRect(separator);
      canvas->ExcludeFromClip(separator);
    }
    // The band: a line and a strip of the button face on the page side, the rest the
    // light button face.
    TRect band = RowBand(i);
    const bool onNearSide = c->VisibleTabs(i)->Row() < c->TopRowCount();
    TRect line, strip;
    if (vertical) {
      // The line lies directly against the row, where the active tab's extra pixel covers it and
      // opens the tab to the page. The horizontal case works the same way: a row from 6 to 24 has
      // its band from 3 to 27, the line at 24 and the strip from 25 to 27, while the active tab
      // reaches 25.
      int x = onNearSide ? band.Right - 3 : band.Left + 2;
      line = TRect(x, band.Top, x + 1, band.Bottom);
      strip = onNearSide ? TRect(band.Right - 2, band.Top, band.Right, band.Bottom)
                         : TRect(band.Left, band.Top, band.Left + 2, band.Bottom);
    } else {
      int y = onNearSide ? band.Bottom - 3 : band.Top + 2;
      line = TRect(band.Left, y, band.Right, y + 1);
      strip = onNearSide ? TRect(band.Left, band.Bottom - 2, band.Right, band.Bottom)
                         : TRect(band.Left, band.Top, band.Right, band.Top + 2);
    }
    canvas->SetBrushColor(pageLine);
    canvas->Canvas()->FillRect(line);
    canvas->SetBrushColor(clBtnFace);
    canvas->Canvas()->FillRect(strip);
    canvas->ExcludeFromClip(line);
    canvas->ExcludeFromClip(strip);
    canvas->SetBrushColor(cxPCLightBtnFaceColor());
    canvas->Canvas()->FillRect(band);
    canvas->ExcludeFromClip(band);
    // The next pass starts after the whole line, so its band is painted once.
    i = last + 1;
  }
}

void TcxPCFlatPainter::DrawTabFrame(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TRect r;
  bool intersect;
  GetTabDrawRect(AVisibleIndex, r, intersect);
  TcxCanvas* canvas = Canvas();
  const TColor color = GetTabColor(AVisibleIndex);
  canvas->SetBrushColor(color);
  canvas->Canvas()->FillRect(r);
  if (IsTabActive(AVisibleIndex)) {
    canvas->FillBorderSides(r, clWhite, clBtnText, cxBordersAll);
    // The side facing the page in the tab's own colour: the tab joins the page.
    TRect join;
    switch (c->TabSide(AVisibleIndex)) {
      // The join stops one pixel short of both corners, so the outline's side lines still run down
      // to the page edge. It must follow FillBorderSides, which has just drawn a line there.
      case tpTop: join = TRect(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom); break;
      case tpBottom: join = TRect(r.Left + 1, r.Top, r.Right - 1, r.Top + 1); break;
      case tpLeft: join = TRect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1); break;
      default: join = TRect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1); break;
    }
    canvas->SetBrushColor(color);
    canvas->Canvas()->FillRect(join);
  }
  // The focus mark is kept one pixel inside, clear of the outline.
  DrawTabFocusRect(AVisibleIndex, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
}

void TcxPCFlatPainter::RepaintTab(int AVisibleIndex, TcxPCTabNotification AKind) {
  // A change of selection takes its own repaint path; other notifications get the standard
  // treatment.
  if (AKind == tnSelectedTab) RepaintSelectedTab(AVisibleIndex);
  else TcxPCStandardPainter::RepaintTab(AVisibleIndex, AKind);
}
