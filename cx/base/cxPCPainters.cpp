// The standard tab painter: metrics, content layout, navigator buttons and page frame;
// the unit's start-up registers the four painters.
#include "cx/base/cxPCPainters.h"

#include "cx/base/cxPCConsts.h"
#include "platform/core/encoding.h"
#include "platform/core/units.h"

#include <algorithm>

namespace {

// Holds the system colour until InitCxPCPainters replaces it with a fixed RGB value, so a read
// through cxPCLightBtnFaceColor before start-up gives plain clBtnFace.
TColor g_pcLightBtnFace = clBtnFace;

void InitCxPCPainters() {
  // clBtnFace is a system colour index, not a mix of channels, so it has to be resolved to RGB
  // before its red, green and blue can be taken apart.
  TColor face = ColorToRGB(clBtnFace);
  // The test keeps the sum inside a byte: 192 becomes 212, 235 becomes 255, and 236 or more is
  // held at 255 instead of wrapping round to a dark value.
  auto lighter = [](int channel) { return channel > 235 ? 255 : channel + 20; };
  g_pcLightBtnFace =
      static_cast<TColor>(RGB(lighter(GetRValue(face)), lighter(GetGValue(face)), lighter(GetBValue(face))));
  RegisterPCPainterClass(TcxPCTabsPainter::Class());
  RegisterPCPainterClass(TcxPCButtonsPainter::Class());
  RegisterPCPainterClass(TcxPCFlatButtonsPainter::Class());
  RegisterPCPainterClass(TcxPCFlatPainter::Class());
}

// Mirrors InitCxPCPainters, so a painter class added to one list has to be added to the other.
void DoneCxPCPainters() {
  UnregisterPCPainterClass(TcxPCTabsPainter::Class());
  UnregisterPCPainterClass(TcxPCButtonsPainter::Class());
  UnregisterPCPainterClass(TcxPCFlatButtonsPainter::Class());
  UnregisterPCPainterClass(TcxPCFlatPainter::Class());
}

// The standard family's metrics by StandardStyle (tabs, buttons, flat buttons).
struct TPcStandardMetrics {
  int MinTabHeight;
  int TabFrameWidth;
  // SpacingY has a second use: GetTabsContainerInfo hands it on as the gap between stacks of rows.
  int SpacingX, SpacingY;
  int ImageOffsets[2][4];  // inactive, active: left, top, right, bottom
  int TextOffsets[2][4];
  // The first index is inactive or active. The second is the space before and after the content
  // along the text, not left and top.
  int TextMargins[2][2];
  // Takes the place of TextMargins when the caption does not fit between the normal ones.
  int ShortTextMargins[2][2];
};

// The row order must follow the StandardStyle values of the painter classes, since StyleIndex is
// used as the subscript without a range check.
constexpr TPcStandardMetrics kPcStandardMetrics[3] = {
    {18, 2, 0, 0, {{6, 1, 0, 0}, {8, 1, 0, 3}}, {{5, 1, 5, -1}, {5, 1, 5, 2}}, {{2, 2}, {4, 4}}, {{2, 2}, {4, 4}}},
    {20, 4, 3, 3, {{6, -1, 0, 1}, {7, -1, 0, 1}}, {{6, 0, 4, 1}, {6, 0, 4, 1}}, {{3, 3}, {3, 3}}, {{3, 3}, {3, 3}}},
    {20, 4, 10, 3, {{6, -1, 0, 1}, {7, -1, 0, 1}}, {{6, 0, 4, 1}, {6, 0, 4, 1}}, {{2, 2}, {4, 2}}, {{2, 2}, {3, 2}}},
};

TRect PcRectOf(const int (&v)[4]) { return TRect(v[0], v[1], v[2], v[3]); }

// A rectangle laid out in the text's own orientation inside AFull, on the screen.
TRect PcMapOwnRect(const TRect& AOwn, const TRect& AFull, int ARotation) {
  switch (ARotation) {
    // The text starts at the bottom edge, so its left becomes the distance from there. With AFull
    // (0, 0, 20, 100), the own rectangle (5, 3, 45, 17) lands at (3, 55, 17, 95): 14 wide and 40
    // high.
    case 1: {  // bottom to top
      int h = AFull.Height();
      return TRect(AFull.Left + AOwn.Top, AFull.Top + h - AOwn.Right, AFull.Left + AOwn.Bottom,
                   AFull.Top + h - AOwn.Left);
    }
    // The text starts at the top edge and its upper side faces right. The same own rectangle (5,
    // 3, 45, 17) in a 20 by 100 tab lands at (3, 5, 17, 45).
    case 2: {  // top to bottom
      int w = AFull.Width();
      return TRect(AFull.Left + w - AOwn.Bottom, AFull.Top + AOwn.Left, AFull.Left + w - AOwn.Top,
                   AFull.Top + AOwn.Right);
    }
    default:
      return TRect(AFull.Left + AOwn.Left, AFull.Top + AOwn.Top, AFull.Left + AOwn.Right, AFull.Top + AOwn.Bottom);
  }
}

}  // namespace

BRI_REGISTER_UNIT({12, 1}, {"cxPCPainters", &InitCxPCPainters, &DoneCxPCPainters});

TColor cxPCLightBtnFaceColor() { return g_pcLightBtnFace; }

// The one static object is built on the first call and lives to the end of the program, so its
// address can stand for the class wherever a TcxPCPainterClass is kept.
TcxPCPainterClass TcxPCStandardPainter::Class() {
  static const TMeta meta;
  return &meta;
}

// ---------------------------------------------------------------------------------
// Metrics

int TcxPCStandardPainter::GetMinTabHeight() { return kPcStandardMetrics[StyleIndex()].MinTabHeight; }

int TcxPCStandardPainter::GetTabFrameWidth() { return kPcStandardMetrics[StyleIndex()].TabFrameWidth; }

void TcxPCStandardPainter::GetTabSpacing(TPoint& ASpacing) {
  const auto& m = kPcStandardMetrics[StyleIndex()];
  ASpacing = TPoint(m.SpacingX, m.SpacingY);
}

// The active flag picks the second row of the offsets. IsTabActive is virtual, so a painter that
// widens what counts as active also changes the offsets, and the margins below.
void TcxPCStandardPainter::GetImageOffsets(int AVisibleIndex, TRect& AOffsets) {
  AOffsets = PcRectOf(kPcStandardMetrics[StyleIndex()].ImageOffsets[IsTabActive(AVisibleIndex) ? 1 : 0]);
}

void TcxPCStandardPainter::GetTextOffsets(int AVisibleIndex, TRect& AOffsets) {
  AOffsets = PcRectOf(kPcStandardMetrics[StyleIndex()].TextOffsets[IsTabActive(AVisibleIndex) ? 1 : 0]);
}

void TcxPCStandardPainter::GetTextMargins(int AVisibleIndex, TPoint& AMargins) {
  const auto& m = kPcStandardMetrics[StyleIndex()].TextMargins[IsTabActive(AVisibleIndex) ? 1 : 0];
  AMargins = TPoint(m[0], m[1]);
}

void TcxPCStandardPainter::GetShortTextMargins(int AVisibleIndex, TPoint& AMargins) {
  const auto& m = kPcStandardMetrics[StyleIndex()].ShortTextMargins[IsTabActive(AVisibleIndex) ? 1 : 0];
  AMargins = TPoint(m[0], m[1]);
}

TColor TcxPCStandardPainter::GetBackgroundColor() { return Control()->Color(); }

// "Zg" has both a tall letter and a descender, so the height does not depend on the captions. A
// text height of 13 gives 21; a 16 pixel image without border gives 22 and wins.
int TcxPCStandardPainter::GetTabContentHeight() {
  int height = Canvas()->GetTextHeight("Zg") + 8;
  TSize image = Control()->ImageList()->GetImageSize();
  // A height of zero means there are no images, and then neither border nor padding is added.
  if (image.cy > 0) height = std::max(height, image.cy + 2 * Control()->ImageBorder() + 6);
  return height;
}

// TabHeight can raise the height but not lower it. With content of 21 and a minimum of 18, a
// TabHeight of 15 is ignored and the result is 21, while 30 gives 30.
int TcxPCStandardPainter::GetTabNormalHeight() {
  int height = std::max(GetTabContentHeight(), GetMinTabHeight());
  int tabHeight = Control()->TabHeight();
  if (tabHeight >= GetMinTabHeight() && tabHeight > height) height = tabHeight;
  return height;
}

// The floor for measured widths, with room for the image and 12 pixels of padding. A 16 pixel
// image without border needs 34, so the 42 of GetMinTabWidth holds; a 32 pixel image needs 50.
int TcxPCStandardPainter::GetMinTabNormalWidth() {
  TSize image = Control()->ImageList()->GetImageSize();
  int imagePart = image.cx > 0 ? image.cx + 2 * Control()->ImageBorder() + 6 : 0;
  return std::max(GetMinTabWidth(), imagePart + 12);
}

int TcxPCStandardPainter::GetTabNormalWidth(TcxTab* ATab) {
  // A fixed TabWidth wins outright: neither the caption nor the minimum width is looked at.
  if (Control()->TabWidth() > 0) return Control()->TabWidth();
  TSize image = Control()->ImageList()->GetImageSize();
  int width = image.cx > 0 ? image.cx + 2 * Control()->ImageBorder() + 6 : 0;
  AnsiString caption = ATab->DisplayCaption();
  // Without images, a caption 50 pixels wide gives 62, and one of 10 gives 22, which the minimum
  // then lifts to 42.
  width += (caption.empty() ? 0 : Canvas()->GetTextWidth(caption)) + 12;
  return std::max(width, GetMinTabNormalWidth());
}

bool TcxPCStandardPainter::IsTabActive(int AVisibleIndex) {
  // AVisibleIndex counts visible tabs while TabIndex is compared with the tab's own Index, so the
  // tab has to be looked up first; comparing the two numbers directly would mix two countings.
  return Control()->VisibleTabs(AVisibleIndex)->Index() == Control()->TabIndex();
}

// ---------------------------------------------------------------------------------
// Geometry

void TcxPCStandardPainter::GetPageFrameRect(TRect& ARect) {
  TcxCustomTabControl* c = Control();
  ARect = TRect(0, 0, c->Width(), c->Height());
  // With the tabs hidden, the page takes the whole control and the rows areas are not consulted.
  if (c->HideTabs()) return;
  const bool vertical = TabsAreVertical();
  // Rows past TopRowCount lie on the bottom or right side, in RowsAreaA; the top rows lie in
  // RowsAreaB. Both tests can hold at once, and then the page is trimmed on two sides.
  if (c->RowCount() > c->TopRowCount()) {
    if (vertical) ARect.Right = c->RowsAreaA().Left;
    else ARect.Bottom = c->RowsAreaA().Top;
  }
  if (c->TopRowCount() > 0) {
    if (vertical) ARect.Left = c->RowsAreaB().Right;
    else ARect.Top = c->RowsAreaB().Bottom;
  }
}

// DrawTab clips to this rectangle and RepaintSelectedTab invalidates it, so a painter that draws a
// tab beyond its visible rectangle has to widen it here for both to agree.
void TcxPCStandardPainter::GetTabDrawRect(int AVisibleIndex, TRect& ARect, bool& AIntersect) {
  ARect = Control()->VisibleTabs(AVisibleIndex)->VisibleRect();
  AIntersect = true;
}

// Position names give a side and an end. Along vertical tabs the bottom positions are the far end;
// along horizontal tabs the right ones are.
bool TcxPCStandardPainter::NavigatorAtFarEnd() const {
  TcxPCNavigatorPosition p = Control()->NavigatorPosition();
  if (Control()->TabsAreVertical()) return p == npLeftBottom || p == npRightBottom;
  return p == npRightTop || p == npRightBottom;
}

// In a control of 300 by 100 with horizontal tabs, a strip of 52 at the far end leaves (0, 0, 248,
// 100), and at the near end (52, 0, 300, 100).
TRect TcxPCStandardPainter::ControlRectLessNavigator(int AWidth) const {
  TRect r(0, 0, Control()->Width(), Control()->Height());
  const bool far = NavigatorAtFarEnd();
  if (Control()->TabsAreVertical()) {
    if (far) r.Bottom -= AWidth;
    else r.Top += AWidth;
  } else {
    if (far) r.Right -= AWidth;
    else r.Left += AWidth;
  }
  return r;
}

void TcxPCStandardPainter::GetTabsContainerInfo(TcxPCNavigatorButtons AButtons, TcxPCTabsContainerInfo& AInfo) {
  // The order of the steps matters: the buttons are listed first, then the area is placed, and
  // last the bounds are dealt out, because that step walks the list and starts from the area's
  // corner.
  CreateNavigatorButtons(AButtons);
  int width = AButtons.Empty() ? 0 : GetNavigatorAreaWidth(AButtons);
  AInfo.TabsRect = ControlRectLessNavigator(width);
  AInfo.RowArea = AInfo.TabsRect;
  // The length left for tabs along the line: a control 300 wide with both arrows and the dialog
  // button loses 20 + 20 + 12 and keeps 248.
  AInfo.LineLength = (TabsAreVertical() ? Control()->Height() : Control()->Width()) - width;
  AInfo.TopRowsExtra = 0;
  AInfo.BottomRowsExtra = 0;
  TPoint spacing;
  GetTabSpacing(spacing);
  AInfo.StacksGap = spacing.Y;
  CalculateNavigatorArea(AButtons);
  CalculateNavigatorButtonBounds(AButtons);
}

// ---------------------------------------------------------------------------------
// Navigator buttons

void TcxPCStandardPainter::CreateNavigatorButtons(TcxPCNavigatorButtons AButtons) {
  // The list is rebuilt with empty bounds, so no button can be hit or drawn in its place until
  // CalculateNavigatorButtonBounds has run.
  navigatorButtons_.clear();
  // The order runs along the line. At the far end the dialog button comes first and at the near
  // end last, so in both cases it sits next to the tabs and the arrows stay at the control's edge.
  static const TcxPCNavigatorButton kFar[] = {nbGoDialog, nbTopLeft, nbBottomRight};
  static const TcxPCNavigatorButton kNear[] = {nbTopLeft, nbBottomRight, nbGoDialog};
  for (TcxPCNavigatorButton b : NavigatorAtFarEnd() ? kFar : kNear)
    if (AButtons.Contains(b)) navigatorButtons_.push_back({b, TRect()});
}

// This is the length along the line, which for vertical tabs is the button's height on the screen.
int TcxPCStandardPainter::GetNavigatorButtonWidth(TcxPCNavigatorButton AButton) {
  if (AButton != nbGoDialog) return 20;
  return TabsAreVertical() ? 13 : 12;
}

int TcxPCStandardPainter::GetNavigatorAreaWidth(TcxPCNavigatorButtons AButtons) {
  int width = 0;
  // Counts on the button kinds having consecutive values from nbTopLeft to nbGoDialog. A full set
  // gives 52 for horizontal tabs and 53 for vertical ones.
  for (int b = nbTopLeft; b <= nbGoDialog; ++b)
    if (AButtons.Contains(static_cast<TcxPCNavigatorButton>(b)))
      width += GetNavigatorButtonWidth(static_cast<TcxPCNavigatorButton>(b));
  return width;
}

// The width runs along the line and the depth across it, so the two change places for vertical
// tabs. In a control 300 wide with top tabs and the navigator at the right, a width of 52 and a
// depth of 20 give (248, 0, 300, 20).
void TcxPCStandardPainter::CalculateNavigatorArea(TcxPCNavigatorButtons AButtons) {
  TcxCustomTabControl* c = Control();
  int width = AButtons.Empty() ? 0 : GetNavigatorAreaWidth(AButtons);
  int depth = GetNavigatorButtonHeight();
  TcxPCNavigatorPosition p = c->NavigatorPosition();
  if (!TabsAreVertical()) {
    int left = p == npRightTop || p == npRightBottom ? c->Width() - width : 0;
    int top = c->TabPosition() == tpTop ? 0 : c->Height() - depth;
    navigatorArea_ = TRect(left, top, left + width, top + depth);
  } else {
    int top = p == npLeftBottom || p == npRightBottom ? c->Height() - width : 0;
    int left = c->TabPosition() == tpLeft ? 0 : c->Width() - depth;
    navigatorArea_ = TRect(left, top, left + depth, top + width);
  }
}

// The buttons are packed without gaps in list order. In an area starting at 248, a far-end dialog
// button takes 248 to 260, nbTopLeft 260 to 280 and nbBottomRight 280 to 300.
void TcxPCStandardPainter::CalculateNavigatorButtonBounds(TcxPCNavigatorButtons) {
  const bool vertical = TabsAreVertical();
  const int depth = GetNavigatorButtonHeight();
  int position = vertical ? navigatorArea_.Top : navigatorArea_.Left;
  for (auto& b : navigatorButtons_) {
    int length = GetNavigatorButtonWidth(b.Kind);
    b.Bounds = vertical ? TRect(navigatorArea_.Left, position, navigatorArea_.Left + depth, position + length)
                        : TRect(position, navigatorArea_.Top, position + length, navigatorArea_.Top + depth);
    position += length;
  }
}

bool TcxPCStandardPainter::GetNavigatorButtonAt(int X, int Y, TcxPCNavigatorButton& AButton) {
  for (const auto& b : navigatorButtons_)
    if (PtInRect(b.Bounds, TPoint(X, Y))) {
      AButton = b.Kind;
      return true;
    }
  return false;
}

void TcxPCStandardPainter::GetGoDialogButtonBounds(TRect& ARect) {
  // Cleared first, so the caller gets an empty rectangle when the dialog button is not in the
  // list.
  ARect = TRect();
  for (const auto& b : navigatorButtons_)
    if (b.Kind == nbGoDialog) ARect = b.Bounds;
}

void TcxPCStandardPainter::GetGoDialogPopupPosition(TSize ASize, TPoint& APoint) {
  TRect button;
  GetGoDialogButtonBounds(button);
  TcxPCNavigatorPosition p = Control()->NavigatorPosition();
  bool right = p == npRightTop || p == npRightBottom;
  // The popup opens upwards when the tabs are at the bottom, or when a vertical navigator sits at
  // the bottom end; otherwise it opens below the button.
  bool above = Control()->TabPosition() == tpBottom || (TabsAreVertical() && (p == npLeftBottom || p == npRightBottom));
  // At the right the right edges are aligned, so the popup extends to the left. For a button at
  // (248, 0, 260, 20) and a popup 100 wide, X is 160 and Y is 20.
  APoint.X = right ? button.Right - ASize.cx : button.Left;
  APoint.Y = above ? button.Top - ASize.cy : button.Bottom;
}

void TcxPCStandardPainter::DrawNavigatorButtons() {
  if (Control()->NavigatorButtons().Empty()) return;
  for (const auto& b : navigatorButtons_) {
    if (!SetTabClipRect(b.Bounds, true)) continue;
    DrawNavigatorButton(b.Kind, b.Bounds);
    RestoreClipRegion();
    // Painting goes from front to back: a finished button is taken out of the clip region so that
    // what is drawn later cannot cover it. This follows the restore, so that it acts on the outer
    // region and not on the button's own clip.
    Canvas()->ExcludeFromClip(b.Bounds);
  }
}

// Nothing is drawn here. The rectangle is only invalidated, and DrawNavigatorButton asks the
// control for the current state at the next paint.
void TcxPCStandardPainter::RepaintNavigatorButton(TcxPCNavigatorButton AButton, TcxPCNavigatorButtonState) {
  for (const auto& b : navigatorButtons_)
    if (b.Kind == AButton) InvalidateRect(b.Bounds);
}

int TcxPCStandardPainter::GlyphOf(TcxPCNavigatorButton AButton) const {
  if (AButton == nbGoDialog) return 1;
  if (TabsAreVertical()) return AButton == nbTopLeft ? 0 : 1;
  return AButton == nbTopLeft ? 2 : 3;
}

void TcxPCStandardPainter::DrawGlyph(TcxPCNavigatorButton AButton, const TRect& ARect, TPoint AOffset, int ASize,
                                     TColor AColor, bool ADisabled) {
  // Corners on a small grid, scaled by ASize - 1. At size 5 the left arrow has its corners at (0,
  // 4), (4, 0) and (4, 8), so it is 5 wide and 9 high.
  static const TPoint kGlyphs[4][3] = {
      {{0, 1}, {1, 0}, {2, 1}},  // up
      {{0, 0}, {2, 0}, {1, 1}},  // down
      {{0, 1}, {1, 0}, {1, 2}},  // left
      {{0, 0}, {1, 1}, {0, 2}},  // right
  };
  const TPoint* points = kGlyphs[GlyphOf(AButton)];
  auto draw = [&](int dx, int dy, TColor color) {
    std::vector<TPoint> polygon;
    for (int i = 0; i < 3; ++i)
      polygon.emplace_back(ARect.Left + AOffset.X + dx + points[i].X * (ASize - 1),
                           ARect.Top + AOffset.Y + dy + points[i].Y * (ASize - 1));
    Canvas()->SetBrushColor(color);
    // The pen takes the fill colour as well, because the outline belongs to the glyph's size.
    Canvas()->Pen()->SetColor(color);
    Canvas()->Polygon(polygon);
  };
  if (ADisabled) {
    // The light copy, one pixel down and right, must come first so that the dark one covers all
    // but its edge, which gives the engraved look. AColor plays no part here.
    draw(1, 1, clBtnHighlight);
    draw(0, 0, clBtnShadow);
  } else {
    draw(0, 0, AColor);
  }
}

void TcxPCStandardPainter::DrawNavigatorButton(TcxPCNavigatorButton AButton, const TRect& ARect) {
  TcxCustomTabControl* c = Control();
  TcxPCNavigatorButtonState state = c->NavigatorButtonState(AButton);
  const bool pressed = state == nbsPressed;
  TcxCanvas* canvas = Canvas();
  TRect r = ARect;
  // Two one-pixel rings make the bevel. Pressing swaps the light and dark sides, and the face then
  // fills what is left two pixels inside.
  if (pressed) {
    canvas->FillBorderSides(r, clBtnShadow, clBtnHighlight, cxBordersAll);
    InflateRect(r, -1, -1);
    canvas->FillBorderSides(r, cl3DDkShadow, cl3DLight, cxBordersAll);
  } else {
    canvas->FillBorderSides(r, cl3DLight, cl3DDkShadow, cxBordersAll);
    InflateRect(r, -1, -1);
    canvas->FillBorderSides(r, clBtnHighlight, clBtnShadow, cxBordersAll);
  }
  InflateRect(r, -1, -1);
  canvas->SetBrushColor(clBtnFace);
  canvas->Canvas()->FillRect(r);
  // Offsets count from the button's corner. The left arrow at (6, 5) covers columns 6 to 10 and
  // rows 5 to 13 of a 20 by 20 button.
  TPoint offset;
  int size = 5;
  switch (GlyphOf(AButton)) {
    case 0:
    case 1: offset = TPoint(5, 7); break;
    case 2: offset = TPoint(6, 5); break;
    default: offset = TPoint(8, 5); break;
  }
  // The dialog button is shorter along the line, so its glyph is smaller: at size 4 it is 7 wide
  // and 4 high, and at (3, 8) it fills columns 3 to 9 of the 12.
  if (AButton == nbGoDialog) {
    size = 4;
    offset = TabsAreVertical() ? TPoint(6, 4) : TPoint(3, 8);
  }
  if (pressed) offset = TPoint(offset.X + 1, offset.Y + 1);
  // A disabled control shows its buttons as disabled whatever their own state is.
  bool disabled = state == nbsDisabled || !c->Enabled();
  DrawGlyph(AButton, ARect, offset, size, state == nbsHot ? ParentInfo()->HotTrackColor() : clBtnText, disabled);
}

// ---------------------------------------------------------------------------------
// Tabs

AnsiString TcxPCStandardPainter::CutCaption(const AnsiString& ACaption, int AWidth, int& ADisplayWidth) {
  TcxCanvas* canvas = Canvas();
  ADisplayWidth = canvas->GetTextWidth(cxPCDisplayCaption(ACaption));
  // A caption that fits comes back unchanged, and CalculateTabContent relies on this to tell a
  // whole caption from a cut one.
  if (ADisplayWidth <= AWidth) return ACaption;
  // An accelerator mark and its character are one unit, as is a double-byte character.
  std::vector<size_t> ends;
  // Collects the byte positions where a cut is allowed. "A&Bc" gives 1, 3 and 4, so the mark is
  // not parted from its B; a lone mark at the very end counts as one byte.
  for (size_t i = 0; i < ACaption.size();) {
    size_t length = 1;
    if (ACaption[i] == '&' && i + 1 < ACaption.size())
      length = IsDBCSLeadByte(ACaption[i + 1]) && i + 2 < ACaption.size() ? 3 : 2;
    else if (IsDBCSLeadByte(ACaption[i]) && i + 1 < ACaption.size()) length = 2;
    i += length;
    ends.push_back(i);
  }
  AnsiString ellipsis;
  // The dots are used only if at least the first unit fits beside them; in a narrower space the
  // room goes to letters alone.
  if (!ends.empty() && canvas->GetTextWidth(cxPCDisplayCaption(ACaption.substr(0, ends[0])) + "...") <= AWidth)
    ellipsis = "...";
  AnsiString cut;
  ADisplayWidth = ellipsis.empty() ? 0 : canvas->GetTextWidth(ellipsis);
  // Longer prefixes are tried until one is too wide. With letters of 10 pixels, dots of 12 and a
  // width of 45, "Options" becomes "Opt..." at 42. At a width of 15 it becomes "O", and at a
  // negative width it is empty.
  for (size_t end : ends) {
    AnsiString prefix = ACaption.substr(0, end);
    int width = canvas->GetTextWidth(cxPCDisplayCaption(prefix) + ellipsis);
    if (width > AWidth) break;
    cut = prefix;
    ADisplayWidth = width;
  }
  return cut + ellipsis;
}

void TcxPCStandardPainter::CalculateTabContent(int AVisibleIndex, TRect& AImageRect, AnsiString& AText,
                                               TRect& ATextRect) {
  TcxCustomTabControl* c = Control();
  TcxTab* tab = c->VisibleTabs(AVisibleIndex);
  TcxCanvas* canvas = Canvas();
  // Measured in the font OnDrawTabEx gives the tab.
  TFont savedFont;
  savedFont.Assign(canvas->Font());
  // Puts the canvas font back on every way out, since the tab's font is set only for measuring.
  auto restoreFont = Finally([&] { canvas->Font()->Assign(&savedFont); });
  ApplyTabFont(AVisibleIndex, canvas->Font());

  const bool native = IsNativePainting();
  const int rotation = c->TextRotation();
  const TRect full = tab->FullRect();
  // From here on the layout uses the text's own orientation, with width along the text and height
  // across it, so rotated text swaps the two sides of the tab.
  const int ownWidth = rotation != 0 ? full.Height() : full.Width();
  const int ownHeight = rotation != 0 ? full.Width() : full.Height();

  TRect imageOffsets, textOffsets;
  GetImageOffsets(AVisibleIndex, imageOffsets);
  GetTextOffsets(AVisibleIndex, textOffsets);
  TPoint extra;
  GetImageExtraOffsets(AVisibleIndex, extra);
  TcxPCPainterClass painterClass = PainterClass();
  if (painterClass->SelectsOnRelease()) {
    bool active = IsTabActive(AVisibleIndex);
    // Adding one at the top and taking one at the bottom moves centred content by a full pixel and
    // leaves its room unchanged. For rotation 2 the shift goes to the inactive tabs instead.
    if (rotation == 2 ? !active : active) {
      ++imageOffsets.Top, --imageOffsets.Bottom;
      ++textOffsets.Top, --textOffsets.Bottom;
    }
  } else if (c->Rotate()) {
    imageOffsets.Top = imageOffsets.Bottom = 0;
    textOffsets.Top = textOffsets.Bottom = 0;
  }
  int code = c->TabOrientationCode(AVisibleIndex);
  // Mirrored tabs lean the other way across the line. In a height of 22 with a 16 pixel image,
  // offsets of 1 and 3 put the image at 2, and after the swap at 4.
  if (painterClass->MirrorsContentOffsets() && (code == 5 || code == 7 || code == 10)) {
    std::swap(imageOffsets.Top, imageOffsets.Bottom);
    std::swap(textOffsets.Top, textOffsets.Bottom);
  }

  const TSize image = c->ImageList()->GetImageSize();
  const bool hasImages = image.cx > 0;
  const int border = c->ImageBorder();
  int imageTop =
      imageOffsets.Top + extra.Y + (ownHeight - imageOffsets.Top - extra.Y - imageOffsets.Bottom - image.cy) / 2;
  int textHeight = canvas->GetTextHeight("Zg");
  // Uses the height of "Zg" rather than of the caption, so that the text of tabs of equal height
  // sits on one line.
  int textTop = textOffsets.Top + (ownHeight - textOffsets.Top - textOffsets.Bottom - textHeight) / 2;

  TPoint margins;
  GetTextMargins(AVisibleIndex, margins);
  const int imagePart = hasImages ? image.cx + 2 * border + GetImageTextDistance() : 0;
  const int captionWidth = canvas->GetTextWidth(tab->DisplayCaption());
  int room = ownWidth - margins.X - margins.Y;
  // Only a caption that does not fit gets the short margins, and the room must then be worked out
  // again before the cut.
  if (captionWidth > room - imagePart) {
    GetShortTextMargins(AVisibleIndex, margins);
    room = ownWidth - margins.X - margins.Y;
  }
  int textWidth = 0;
  AText = CutCaption(tab->Caption(), room - imagePart, textWidth);
  int imageLeft = margins.X + border;
  int textLeft = margins.X + imagePart;
  // Only an uncut caption is centred; a cut one starts right after the margin and the image.
  if (AText == tab->Caption()) {
    if (!hasImages) {
      textLeft = margins.X + (room - textWidth) / 2;
    } else if (!c->Rotate()) {
      // Image and text move together as one group. With a room of 96, an image part of 22 and a
      // text of 40, both move by 17.
      int shift = (room - imagePart - textWidth) / 2;
      imageLeft += shift;
      textLeft += shift;
    } else {
      // With Rotate on, the image stays at the margin and only the text is centred in the rest.
      textLeft = margins.X + imagePart + (room - imagePart - textWidth) / 2;
    }
  }
  // Added after the centring, so it moves the image without pushing the text.
  imageLeft += extra.X;
  TRect ownImage(imageLeft, imageTop, imageLeft + image.cx, imageTop + image.cy);
  TRect ownText(textLeft, textTop, textLeft + textWidth, textTop + textHeight);
  if (native) {
    // Themed tabs are drawn into a bitmap in the text's reading orientation.
    AImageRect = ownImage;
    ATextRect = ownText;
  } else {
    AImageRect = PcMapOwnRect(ownImage, full, rotation);
    ATextRect = PcMapOwnRect(ownText, full, rotation);
  }
}

void TcxPCStandardPainter::PrepareTabContent(int AVisibleIndex, const TRect& AImageRect, const AnsiString& AText,
                                             const TRect& ATextRect) {
  // DrawTab fills this record before it calls DrawTabContent, so an override has to leave it
  // complete.
  TcxPCOutTabImageAndTextData& content = TabContent();
  content.TabVisibleIndex = AVisibleIndex;
  content.ImageRect = AImageRect;
  content.Text = AText;
  content.TextRect = ATextRect;
}

void TcxPCStandardPainter::DrawTab(int AVisibleIndex) {
  TRect r;
  bool intersect = true;
  GetTabDrawRect(AVisibleIndex, r, intersect);
  if (IsRectEmpty(r) || !SetTabClipRect(r, intersect)) return;
  {
    // The inner block ends the tab's clip before the exclusion below, also when drawing is left by
    // an exception.
    auto restore = Finally([&] { RestoreClipRegion(); });
    // A tab drawn by the owner gets neither theme, content nor frame here, but it is still
    // excluded below so that the later background does not erase it.
    if (!IsTabDrawnByOwner(AVisibleIndex)) {
      // The themed body comes first because the content and the frame go on top of it.
      if (IsNativePainting()) DrawNativeTab(AVisibleIndex);
      TRect imageRect, textRect;
      AnsiString text;
      CalculateTabContent(AVisibleIndex, imageRect, text, textRect);
      PrepareTabContent(AVisibleIndex, imageRect, text, textRect);
      Canvas()->Font()->SetColor(Control()->Font()->Color());
      DrawTabContent(GetTabColor(AVisibleIndex));
      DrawTabFrame(AVisibleIndex);
    }
  }
  Canvas()->ExcludeFromClip(r);
}

void TcxPCStandardPainter::DrawTabs() {
  TcxCustomTabControl* c = Control();
  for (int i = 0; i < c->VisibleTabCount(); ++i)
    if (c->IsTabInRange(i)) DrawTab(i);
}

void TcxPCStandardPainter::DrawTabFocusRect(int AVisibleIndex, const TRect& R) {
  TcxCustomTabControl* c = Control();
  TcxTab* tab = c->VisibleTabs(AVisibleIndex);
  if (!c->Focused() || tab->Index() != c->TabIndex() || !tab->Enabled() || !c->Enabled()) return;
  TRect focus = R;
  InflateRect(focus, -1, -1);
  Canvas()->PaintFocusFrame(focus);
}

void TcxPCStandardPainter::RepaintTab(int AVisibleIndex, TcxPCTabNotification) {
  TcxTab* tab = Control()->VisibleTabs(AVisibleIndex);
  // Vertical text is kept as a bitmap on the tab, so it has to be dropped before the repaint or
  // the old picture would be used again.
  if (Control()->IsVerticalText()) tab->FreeRotatedTextBitmap();
  InvalidateRect(tab->VisibleRect());
}

void TcxPCStandardPainter::RepaintSelectedTab(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TcxTab* tab = c->VisibleTabs(AVisibleIndex);
  if (c->IsVerticalText()) tab->FreeRotatedTextBitmap();
  TRect r;
  bool intersect;
  // Takes the drawing rectangle, not the visible one, because a painter may draw the selected tab
  // larger than its place in the row.
  GetTabDrawRect(AVisibleIndex, r, intersect);
  InvalidateRect(r);
  // The tab that was active was drawn bigger than it is now.
  if (!IsTabActive(AVisibleIndex)) InvalidateRect(tab->Row() < c->TopRowCount() ? c->RowsAreaB() : c->RowsAreaA());
}

// ---------------------------------------------------------------------------------
// Page

void TcxPCStandardPainter::DrawPageFrame() {
  TRect page;
  GetPageFrameRect(page);
  if (IsRectEmpty(page)) return;
  TcxCanvas* canvas = Canvas();
  canvas->SetBrushColor(Control()->Color());
  canvas->Canvas()->FillRect(page);
  TRect frame = page;
  // The frame lies outside the page, so its two one-pixel rings leave the page area whole. A page
  // of (0, 24, 300, 200) gets a frame of (-2, 22, 302, 202).
  InflateRect(frame, 2, 2);
  canvas->FillBorderSides(frame, clBtnHighlight, cl3DDkShadow, cxBordersAll);
  TRect inner = frame;
  InflateRect(inner, -1, -1);
  canvas->FillBorderSides(inner, cl3DLight, clBtnShadow, cxBordersAll);
  // Excludes the page together with its rings, or the background fill in Paint would wipe out
  // both.
  canvas->ExcludeFromClip(frame);
}

void TcxPCStandardPainter::Paint() {
  // The content must come before the fill. Each finished part has left the clip region, so the
  // fill reaches only what remains; in the other order it would cover the tabs and need them
  // painted twice.
  DrawContent();
  TcxCanvas* canvas = Canvas();
  canvas->SetBrushColor(GetBackgroundColor());
  canvas->Canvas()->FillRect(TRect(0, 0, Control()->Width(), Control()->Height()));
}

// ---------------------------------------------------------------------------------
// Names

AnsiString TcxPCTabsPainter::TMeta::GetStyleName() const { return cxPCText(&scxPCStyleNameTabs); }
AnsiString TcxPCButtonsPainter::TMeta::GetStyleName() const { return cxPCText(&scxPCStyleNameButtons); }
AnsiString TcxPCFlatButtonsPainter::TMeta::GetStyleName() const { return cxPCText(&scxPCStyleNameFlatButtons); }
AnsiString TcxPCFlatPainter::TMeta::GetStyleName() const { return cxPCText(&scxPCStyleNameFlat); }
