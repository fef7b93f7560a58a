// Classic three-dimensional tabs, and their themed drawing where the look and feel wants
// the native style.
#include "cx/base/cxPCPainters.h"

#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxThemeManager.h"

#include <algorithm>

namespace {

// Tells for which orientation codes a tab's X and Y values trade places. GetTextMargins and
// GetImageExtraOffsets share it, so text and image shift along the same axes.
bool TabsPainterSwapsMargins(int ACode) { return ACode == 3 || ACode == 6 || ACode == 11; }

// Can be null, which IsNativePainting takes as a reason to draw the classic way.
HTHEME TabsPainterTheme() { return GetThemeHandle(tokTab); }

}  // namespace

TcxPCPainterClass TcxPCTabsPainter::Class() {
  // One static instance serves every call, so the pointer stays the same and the caller has
  // nothing to free.
  static const TMeta meta;
  return &meta;
}

bool TcxPCTabsPainter::TMeta::MatchesLookAndFeel(TcxLookAndFeel* ALookAndFeel) const {
  return ALookAndFeel->Kind() == lfStandard;
}

bool TcxPCTabsPainter::TMeta::IsDefaultForLookAndFeel(TcxLookAndFeel* ALookAndFeel) const {
  // Asks only for the native style, not for the kind, so this painter can be the default for a
  // look and feel that MatchesLookAndFeel turns down.
  return ALookAndFeel->NativeStyle();
}

TcxPCTabsPainter::~TcxPCTabsPainter() { FreeBackground(); }

bool TcxPCTabsPainter::IsNativePainting() {
  TcxCustomTabControl* c = Control();
  // The destroying test comes first so that a control being torn down is not asked for its look
  // and feel. The answer is worked out again on each call, and metrics and drawing both depend on
  // it: a switch between the two modes needs a new layout as well as a repaint.
  return !c->IsDestroying() && c->LookAndFeel()->NativeStyle() && ThemesAvailableForTypes({}) &&
         TabsPainterTheme() != nullptr;
}

// ---------------------------------------------------------------------------------
// Metrics

void TcxPCTabsPainter::GetTabCorrection(int AVisibleIndex, TRect& ACorrection) {
  // Inactive tabs get a zero correction. The active one gets 2 pixels on three sides but only 1 on
  // the side that faces the page.
  ACorrection = TRect();
  if (!IsTabActive(AVisibleIndex)) return;
  switch (Control()->TabSide(AVisibleIndex)) {
    case tpTop: ACorrection = TRect(-2, -2, 2, 1); break;
    case tpBottom: ACorrection = TRect(-2, -1, 2, 2); break;
    case tpLeft: ACorrection = TRect(-2, -2, 1, 2); break;
    default: ACorrection = TRect(-1, -2, 2, 2); break;
  }
}

void TcxPCTabsPainter::GetTextMargins(int AVisibleIndex, TPoint& AMargins) {
  if (!IsTabActive(AVisibleIndex)) AMargins = TPoint(2, 2);
  else AMargins = Control()->Rotate() ? TPoint(3, 4) : TPoint(4, 4);
  // The swap comes after the choice of margins: an active tab in a rotated control starts from 3,
  // 4 and ends with 4, 3 when its code is 3, 6 or 11.
  if (TabsPainterSwapsMargins(Control()->TabOrientationCode(AVisibleIndex))) std::swap(AMargins.X, AMargins.Y);
}

void TcxPCTabsPainter::GetImageExtraOffsets(int AVisibleIndex, TPoint& AOffsets) {
  AOffsets = TPoint(0, 0);
  if (!IsTabActive(AVisibleIndex) || !Control()->Rotate()) return;
  AOffsets = TabsPainterSwapsMargins(Control()->TabOrientationCode(AVisibleIndex)) ? TPoint(2, 1) : TPoint(1, 2);
}

void TcxPCTabsPainter::GetImageOffsets(int AVisibleIndex, TRect& AOffsets) {
  TcxPCStandardPainter::GetImageOffsets(AVisibleIndex, AOffsets);
  int code = Control()->TabOrientationCode(AVisibleIndex);
  if (code == 5 || code == 7 || code == 10) ++AOffsets.Bottom;
}

void TcxPCTabsPainter::GetTextOffsets(int AVisibleIndex, TRect& AOffsets) {
  TcxPCStandardPainter::GetTextOffsets(AVisibleIndex, AOffsets);
  int code = Control()->TabOrientationCode(AVisibleIndex);
  // The same codes get the same extra pixel in GetImageOffsets; change both together or text and
  // image drift apart.
  if (code == 5 || code == 7 || code == 10) ++AOffsets.Bottom;
  if (IsTabActive(AVisibleIndex) && Control()->ImageList()->GetImageSize().cx == 0) AOffsets.Top += 2;
}

TColor TcxPCTabsPainter::GetTabColor(int AVisibleIndex) {
  TcxTab* tab = Control()->VisibleTabs(AVisibleIndex);
  // A disabled tab keeps the plain face colour even while it is marked as highlighted.
  return tab->Highlighted() && tab->Enabled() ? clHighlight : clBtnFace;
}

void TcxPCTabsPainter::GetTabDrawRect(int AVisibleIndex, TRect& ARect, bool& AIntersect) {
  TcxPCStandardPainter::GetTabDrawRect(AVisibleIndex, ARect, AIntersect);
  // An empty rectangle is left alone, since one more pixel could turn a tab with nothing to draw
  // into a thin strip.
  if (!IsTabActive(AVisibleIndex) || IsRectEmpty(ARect)) return;
  // The active tab reaches one pixel further, over the page frame, and is not clipped
  // by its neighbours' area.
  switch (Control()->TabSide(AVisibleIndex)) {
    case tpTop: ++ARect.Bottom; break;
    case tpBottom: --ARect.Top; break;
    case tpLeft: ++ARect.Right; break;
    default: --ARect.Left; break;
  }
  AIntersect = false;
}

// Does more than fill AInfo: it also creates and places the navigator buttons for AButtons.
// FitSingleLine can get here twice through PrepareLine, first without buttons and then with them,
// and the later call decides what stays.
void TcxPCTabsPainter::GetTabsContainerInfo(TcxPCNavigatorButtons AButtons, TcxPCTabsContainerInfo& AInfo) {
  TcxCustomTabControl* c = Control();
  CreateNavigatorButtons(AButtons);
  const int navigatorWidth = AButtons.Empty() ? 0 : GetNavigatorAreaWidth(AButtons);
  const bool vertical = TabsAreVertical();
  AInfo.TabsRect = ControlRectLessNavigator(navigatorWidth);
  TRect rowArea = AInfo.TabsRect;
  // Two pixels on the outer side stay free of rows, which is the room the active tab's correction
  // of 2 needs.
  switch (c->TabPosition()) {
    case tpTop: rowArea.Top += 2; break;
    case tpBottom: rowArea.Bottom -= 2; break;
    case tpLeft: rowArea.Left += 2; break;
    default: rowArea.Right -= 2; break;
  }
  const int size = vertical ? c->Height() : c->Width();
  int alongStart;
  if (c->MultiLine()) {
    AInfo.LineLength = size - 4;
    alongStart = 2;
  } else {
    AInfo.LineLength = size - navigatorWidth - 2;
    // The line keeps a 2 pixel margin at the end where the first tab stands. With a width of 200
    // and a navigator of 40 at the far end, LineLength is 158 and the line covers 2 to 159. In
    // reverse order it covers 0 to 157, which leaves the margin between the line and the
    // navigator.
    alongStart = (c->IsReverseOrder() ? 0 : 2) + (NavigatorAtFarEnd() ? 0 : navigatorWidth);
  }
  if (vertical) rowArea.Top = alongStart;
  else rowArea.Left = alongStart;
  AInfo.RowArea = rowArea;
  // The rows area on the control's own tab side reaches one pixel further towards the page,
  // matching the pixel that GetTabDrawRect adds to the active tab. GetPageFrameRect allows for it.
  AInfo.TopRowsExtra = c->TabPosition() == tpTop || c->TabPosition() == tpLeft ? 1 : 0;
  AInfo.BottomRowsExtra = c->TabPosition() == tpBottom || c->TabPosition() == tpRight ? -1 : 0;
  AInfo.StacksGap = 0;
  CalculateNavigatorArea(AButtons);
  CalculateNavigatorButtonBounds(AButtons);
}

void TcxPCTabsPainter::GetPageFrameRect(TRect& ARect) {
  TcxCustomTabControl* c = Control();
  ARect = TRect(2, 2, c->Width() - 2, c->Height() - 2);
  if (c->HideTabs()) return;
  const bool vertical = TabsAreVertical();
  const bool ownSideNear = c->TabPosition() == tpTop || c->TabPosition() == tpLeft;
  if (c->TopRowCount() > 0) {
    // The frame starts 2 pixels past the last row in either case: on the tab position's own side
    // the rows area already holds one of them through TopRowsExtra, so only 1 is added here. The
    // other stack below works the same way with BottomRowsExtra.
    int edge = (vertical ? c->RowsAreaB().Right : c->RowsAreaB().Bottom) + (ownSideNear ? 1 : 2);
    if (vertical) ARect.Left = edge;
    else ARect.Top = edge;
  }
  if (c->RowCount() > c->TopRowCount()) {
    int edge = (vertical ? c->RowsAreaA().Left : c->RowsAreaA().Top) - (ownSideNear ? 2 : 1);
    if (vertical) ARect.Right = edge;
    else ARect.Bottom = edge;
  }
}

void TcxPCTabsPainter::GetDisplayRect(TRect& ARect) {
  GetPageFrameRect(ARect);
  if (!IsNativePainting()) return;
  TRect pane = ARect;
  // The theme's pane is 2 pixels larger on each side than the page frame, as in DrawPageFrame and
  // RenderBackground. If the theme cannot give a content rectangle, ARect keeps the page frame.
  InflateRect(pane, 2, 2);
  RECT content;
  if (SUCCEEDED(ThemeGetBackgroundContentRect(TabsPainterTheme(), nullptr, TABP_PANE, 1, &pane, &content)))
    ARect = TRect(content.Left, content.Top, content.Right, content.Bottom);
}

// ---------------------------------------------------------------------------------
// Drawing

void TcxPCTabsPainter::DrawTabs() {
  TcxCustomTabControl* c = Control();
  int active = -1;
  // The selected tab may be scrolled out of range. Then active stays -1 and the second loop draws
  // all the tabs in range.
  for (int i = 0; i < c->VisibleTabCount(); ++i)
    if (c->IsTabInRange(i) && IsTabActive(i)) active = i;
  // The active tab first: it overlaps its neighbours, which are clipped around it.
  if (active != -1) DrawTab(active);
  for (int i = 0; i < c->VisibleTabCount(); ++i)
    if (i != active && c->IsTabInRange(i)) DrawTab(i);
}

void TcxPCTabsPainter::DrawTabFrame(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TRect r;
  bool intersect;
  GetTabDrawRect(AVisibleIndex, r, intersect);
  TcxCanvas* canvas = Canvas();
  // The themed way only turns and places the bitmap that DrawNativeTab has prepared for this tab;
  // none of the bevel code below runs for it.
  if (IsNativePainting()) {
    TBitmap* bitmap = c->VisibleTabs(AVisibleIndex)->PaintBitmap();
    switch (c->TabOrientationCode(AVisibleIndex)) {
      case 2:
      case 4:
      case 7:
      case 11: canvas->RotateBitmap(bitmap, 1); break;
      case 3:
      case 5:
      case 8:
      case 12: canvas->RotateBitmap(bitmap, 2); break;
      default: break;
    }
    // DrawNativeTab sized the bitmap from this same rectangle, so the two have to keep using one
    // function.
    TRect target = NativeTabRect(AVisibleIndex);
    canvas->Canvas()->Draw(target.Left, target.Top, bitmap);
    DrawTabFocusRect(AVisibleIndex, TRect(target.Left + 2, target.Top + 2, target.Right - 2, target.Bottom - 2));
    // The bitmap is needed for one drawing only and is released once it is on the canvas.
    c->VisibleTabs(AVisibleIndex)->FreePaintBitmap();
    return;
  }
  const TcxTabPosition side = c->TabSide(AVisibleIndex);
  const bool active = IsTabActive(AVisibleIndex);
  canvas->SetBrushColor(GetTabColor(AVisibleIndex));
  canvas->Canvas()->FillRect(r);
  // The page side has no bevel: the tab stands on the page frame or, active, joins it.
  TcxBorders outer = cxBordersAll;
  TcxBorder pageSide = side == tpTop ? bBottom : side == tpBottom ? bTop : side == tpLeft ? bRight : bLeft;
  outer.Exclude(pageSide);
  canvas->FillBorderSides(r, clBtnHighlight, cl3DDkShadow, outer);
  // The second bevel moves in by a pixel only where the first one was drawn. On the page side it
  // stays at the edge, so the side lines run right down to the page.
  TRect inner = r;
  if (outer.Contains(bLeft)) ++inner.Left;
  if (outer.Contains(bTop)) ++inner.Top;
  if (outer.Contains(bRight)) --inner.Right;
  if (outer.Contains(bBottom)) --inner.Bottom;
  canvas->FillBorderSides(inner, cl3DLight, clBtnShadow, outer);
  if (active) {
    // The bridge over the page frame's lines between the tab's two side bevels.
    TRect bridge = r;
    // The strip is 2 pixels deep and spares the 2 pixels of bevel at either end. For a top tab at
    // 10, 5, 60, 25 it is 12, 23, 58, 25.
    switch (pageSide) {
      case bBottom: bridge = TRect(r.Left + 2, r.Bottom - 2, r.Right - 2, r.Bottom); break;
      case bTop: bridge = TRect(r.Left + 2, r.Top, r.Right - 2, r.Top + 2); break;
      case bRight: bridge = TRect(r.Right - 2, r.Top + 2, r.Right, r.Bottom - 2); break;
      default: bridge = TRect(r.Left, r.Top + 2, r.Left + 2, r.Bottom - 2); break;
    }
    canvas->SetBrushColor(clBtnFace);
    canvas->Canvas()->FillRect(bridge);
  }
  // The two outer corners cut by 2 pixels.
  const TColor background = c->Color();
  // Paints over the finished bevels, so it has to run after them. At the corner 10, 5 with steps
  // 1, 1 the pixels 10,5 and 11,5 and 10,6 take the control's colour, and 11,6 takes the bevel
  // colour to close the slanted edge.
  auto corner = [&](int x, int y, int dx, int dy, TColor diagonal) {
    canvas->SetPixel(x, y, background);
    canvas->SetPixel(x + dx, y, background);
    canvas->SetPixel(x, y + dy, background);
    canvas->SetPixel(x + dx, y + dy, diagonal);
  };
  // Right and Bottom lie just outside the rectangle, so the last pixels to paint are one less.
  const int l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
  // A corner is cut when neither of its two sides faces the page.
  if (pageSide != bTop && pageSide != bLeft) corner(l, t, 1, 1, clBtnHighlight);
  if (pageSide != bTop && pageSide != bRight) corner(rr, t, -1, 1, cl3DDkShadow);
  if (pageSide != bBottom && pageSide != bLeft) corner(l, b, 1, -1, clBtnHighlight);
  if (pageSide != bBottom && pageSide != bRight) corner(rr, b, -1, -1, cl3DDkShadow);
  DrawTabFocusRect(AVisibleIndex, TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2));
}

void TcxPCTabsPainter::RepaintTab(int AVisibleIndex, TcxPCTabNotification AKind) {
  // A change of selection alters the tab's size as well as its look, because only the active tab
  // gets a correction and the extra pixel, so it has its own repaint.
  if (AKind == tnSelectedTab) RepaintSelectedTab(AVisibleIndex);
  else TcxPCStandardPainter::RepaintTab(AVisibleIndex, AKind);
}

void TcxPCTabsPainter::DrawPageFrame() {
  if (!IsNativePainting()) {
    TcxPCStandardPainter::DrawPageFrame();
    return;
  }
  TRect pane;
  GetPageFrameRect(pane);
  InflateRect(pane, 2, 2);
  ThemeDrawBackground(TabsPainterTheme(), Canvas()->Handle(), TABP_PANE, 1, &pane);
  // Keeps later drawing in the same pass off the pane, above all the parent background that Paint
  // lays down last.
  Canvas()->ExcludeFromClip(pane);
}

void TcxPCTabsPainter::Paint() {
  if (!IsNativePainting()) {
    TcxPCStandardPainter::Paint();
    return;
  }
  // Has to come before the content, because DrawNativeTab copies the ground under a tab from this
  // picture.
  RenderBackground();
  // Releases the picture on each way out. Outside a themed paint memoryDC_ is therefore null, and
  // DrawNativeTab falls back to a flat colour.
  auto done = Finally([&] { FreeBackground(); });
  DrawContent();
  TcxCustomTabControl* c = Control();
  TRect client(0, 0, c->Width(), c->Height());
  // Drawn last, and so it fills just what the clip region still leaves open.
  ThemeDrawParentBackground(c->Handle(), Canvas()->Handle(), &client);
}

void TcxPCTabsPainter::RenderBackground() {
  // Drops a picture left from before, whose handles would otherwise be overwritten and lost.
  FreeBackground();
  TcxCustomTabControl* c = Control();
  HDC dc = Canvas()->Handle();
  memoryDC_ = CreateCompatibleDC(dc);
  // The bitmap is made from the screen's device context, since a fresh memory context holds a
  // monochrome bitmap and would yield another one. The minimum of 1 matters for the same reason:
  // GDI answers a zero size with a monochrome 1 by 1 bitmap.
  backgroundBitmap_ = CreateCompatibleBitmap(dc, std::max(c->Width(), 1), std::max(c->Height(), 1));
  previousBitmap_ = static_cast<HBITMAP>(SelectObject(memoryDC_, backgroundBitmap_));
  TRect client(0, 0, c->Width(), c->Height());
  ThemeDrawParentBackground(c->Handle(), memoryDC_, &client);
  TRect pane;
  GetPageFrameRect(pane);
  InflateRect(pane, 2, 2);
  // Same pane and same rectangle as in DrawPageFrame, laid over the parent background, so pixels
  // copied under a tab match the ones around it.
  ThemeDrawBackground(TabsPainterTheme(), memoryDC_, TABP_PANE, 1, &pane);
}

void TcxPCTabsPainter::FreeBackground() {
  if (!memoryDC_) return;
  // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
  // back first. The fields are cleared afterwards, which makes a second call do nothing.
  SelectObject(memoryDC_, previousBitmap_);
  DeleteObject(backgroundBitmap_);
  DeleteDC(memoryDC_);
  memoryDC_ = nullptr;
  backgroundBitmap_ = nullptr;
  previousBitmap_ = nullptr;
}

// The tab's full rectangle, not cut to the visible part, with the active tab's extra pixel towards
// the page. It gives both the bitmap's size and its place.
TRect TcxPCTabsPainter::NativeTabRect(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TRect r = c->VisibleTabs(AVisibleIndex)->FullRect();
  if (IsTabActive(AVisibleIndex)) {
    switch (c->TabSide(AVisibleIndex)) {
      case tpTop: ++r.Bottom; break;
      case tpBottom: --r.Top; break;
      case tpLeft: ++r.Right; break;
      default: --r.Left; break;
    }
  }
  return r;
}

void TcxPCTabsPainter::GetTabThemePartState(int AVisibleIndex, int& APart, int& AState) {
  TcxCustomTabControl* c = Control();
  const bool active = IsTabActive(AVisibleIndex);
  const int line = c->VisibleTabs(AVisibleIndex)->Line();
  const int last = c->VisibleTabCount() - 1;
  bool first, lastInLine;
  // In a single line the first tab is the first one scrolled into view, not index 0. With several
  // lines it is the one whose predecessor lies on another line.
  if (!c->MultiLine()) first = AVisibleIndex == c->FirstVisibleTab();
  else first = AVisibleIndex == 0 || c->VisibleTabs(AVisibleIndex - 1)->Line() != line;
  if (!c->MultiLine() || c->RaggedRight()) lastInLine = AVisibleIndex == last && !active;
  else lastInLine = AVisibleIndex == last || c->VisibleTabs(AVisibleIndex + 1)->Line() != line;
  // A tab that is both first and last in its line takes the left edge part.
  APart = first ? TABP_TABITEMLEFTEDGE : lastInLine ? TABP_TABITEMRIGHTEDGE : TABP_TABITEM;
  // The theme numbers its parts for the selected tab 4 above the ordinary ones:
  // TABP_TABITEMLEFTEDGE is 2 and TABP_TOPTABITEMLEFTEDGE is 6.
  if (active) APart += 4;
  AState = active ? TIS_SELECTED : AVisibleIndex == c->HotTab() ? TIS_HOT : TIS_NORMAL;
}

void TcxPCTabsPainter::DrawNativeTab(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TcxTab* tab = c->VisibleTabs(AVisibleIndex);
  const TRect r = NativeTabRect(AVisibleIndex);
  const TcxTabPosition side = c->TabSide(AVisibleIndex);
  // The theme part is drawn lying flat, as for a top tab, and turned afterwards. A left tab 24
  // wide and 80 high therefore gets a bitmap of 80 by 24.
  const bool exchanged = side == tpLeft || side == tpRight;
  const int width = exchanged ? r.Height() : r.Width();
  const int height = exchanged ? r.Width() : r.Height();
  TBitmap* bitmap = tab->PaintBitmap();
  // Going through 0 by 0 makes the next call a real resize even when the size has not changed.
  bitmap->SetSize(0, 0);
  bitmap->SetSize(width, height);
  TCanvas* canvas = bitmap->Canvas();
  // The prepared picture is used only where all rows stand at the top, since elsewhere the copied
  // ground would be turned along with the tab or belong to another side.
  if (c->TabPosition() != tpTop || (c->MultiLine() && c->ScrollOpposite()) || !memoryDC_) {
    canvas->Brush()->SetColor(c->Parent() ? c->Parent()->Color() : c->Color());
    canvas->FillRect(TRect(0, 0, width, height));
  } else {
    // The picture covers the whole control from 0, 0, so the tab's own coordinates serve as the
    // source position.
    BitBlt(canvas->Handle(), 0, 0, width, height, memoryDC_, r.Left, r.Top, SRCCOPY);
  }
  int part, state;
  GetTabThemePartState(AVisibleIndex, part, state);
  TRect item(0, 0, width, height);
  ThemeDrawBackground(TabsPainterTheme(), canvas->Handle(), part, state, &item);
  TcxCanvas* cxCanvas = Canvas();
  // DrawTabFrame turns the bitmap a second time by the same code, so the two switches have to be
  // changed together.
  switch (c->TabOrientationCode(AVisibleIndex)) {
    case 2:
    case 9: cxCanvas->RotateBitmap(bitmap, 2); break;
    case 3: cxCanvas->RotateBitmap(bitmap, 1); break;
    case 7: cxCanvas->RotateBitmap(bitmap, 3); break;
    case 4: cxCanvas->RotateBitmap(bitmap, 3, true); break;
    case 5:
    case 10: cxCanvas->RotateBitmap(bitmap, 0, true); break;
    case 6:
    case 11: cxCanvas->RotateBitmap(bitmap, 1, true); break;
    case 12: cxCanvas->RotateBitmap(bitmap, 2, true); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// Themed navigator buttons

int TcxPCTabsPainter::GetNavigatorButtonHeight() {
  return IsNativePainting() ? 17 : TcxPCStandardPainter::GetNavigatorButtonHeight();
}

int TcxPCTabsPainter::GetNavigatorButtonWidth(TcxPCNavigatorButton AButton) {
  if (!IsNativePainting()) return TcxPCStandardPainter::GetNavigatorButtonWidth(AButton);
  if (AButton != nbGoDialog) return 17;
  SIZE size;
  // A theme that fails or reports no width leaves the dialog button at 17, like the arrows.
  if (SUCCEEDED(ThemeGetPartSizeDefault(GetThemeHandle(tokSpin), nullptr, SPNP_DOWN, 1, TS_TRUE, &size)) && size.cx > 0)
    return size.cx;
  return 17;
}

void TcxPCTabsPainter::DrawNavigatorButton(TcxPCNavigatorButton AButton, const TRect& ARect) {
  if (!IsNativePainting()) {
    TcxPCStandardPainter::DrawNavigatorButton(AButton, ARect);
    return;
  }
  TcxCustomTabControl* c = Control();
  int part;
  if (AButton == nbGoDialog) part = SPNP_DOWN;
  else if (TabsAreVertical()) part = AButton == nbTopLeft ? SPNP_UP : SPNP_DOWN;
  else part = AButton == nbTopLeft ? SPNP_DOWNHORZ : SPNP_UPHORZ;
  int state;
  switch (c->NavigatorButtonState(AButton)) {
    case nbsHot: state = 2; break;
    case nbsPressed: state = 3; break;
    case nbsDisabled: state = 4; break;
    default: state = 1; break;
  }
  // A disabled control overrides whatever state the single button has.
  if (!c->Enabled()) state = 4;
  HTHEME theme = GetThemeHandle(tokSpin);
  // A part with see-through areas needs fresh ground first, or old pixels would show through.
  if (ThemeIsBackgroundPartiallyTransparent(theme, part, state))
    ThemeDrawParentBackground(c->Handle(), Canvas()->Handle(), &ARect);
  ThemeDrawBackground(theme, Canvas()->Handle(), part, state, &ARect);
}
