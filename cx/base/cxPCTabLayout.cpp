// The tab control's layout: normal sizes, lines, rows and the rows areas.
#include "cx/base/cxPC.h"

#include "cx/base/cxPCConsts.h"

#include <algorithm>

void TcxCustomTabControl::RelayoutTabs() {
  // The relayouting_ flag stops a layout that is set off again from within, for instance while the
  // control realigns.
  if (IsLoading() || IsDestroying() || relayouting_ || !painter_) return;
  {
    relayouting_ = true;
    auto done = Finally([&] { relayouting_ = false; });
    int minWidth = painter_->GetMinTabNormalWidth();
    // Raises the stored limit itself, not a copy. Zero means no limit and is left alone.
    if (maxRotatedTabWidth_ > 0 && maxRotatedTabWidth_ < minWidth) maxRotatedTabWidth_ = minWidth;
    ClearRotatedTextBitmaps();
    CalculateTabs();
    for (int i = 0; i < VisibleTabCount(); ++i) {
      TcxTab* tab = VisibleTabs(i);
      if (tab->RealImageIndex() != -1 && tab->IsShown()) painter_->RepaintTab(i, tnContent);
    }
    TCustomImageList* images = Images();
    // In native painting the images stay unrotated, because DrawTabFrame turns the whole tab
    // bitmap.
    if (images && images->Count() > 0) imageList_->SetRotation(painter_->IsNativePainting() ? 0 : TextRotation());
    Realign();
    Invalidate();
    UpdateSelectedVisibleIndex();
  }
  // Stands outside the block so that the flag is already reset and the hot tab is looked up in the
  // finished layout.
  UpdateHotTrack();
}

void TcxCustomTabControl::CalculateTabs() {
  const int visibleCount = VisibleTabCount();
  rowsAreaA_ = TRect();
  rowsAreaB_ = TRect();
  // An empty control leaves -1 here, since the next line clamps to the count minus one. Once there
  // are tabs again the first one is taken.
  if (firstVisibleTab_ == -1 && visibleCount > 0) firstVisibleTab_ = 0;
  if (firstVisibleTab_ > visibleCount - 1) firstVisibleTab_ = visibleCount - 1;
  lastVisibleTab_ = firstVisibleTab_;
  if (hotTab_ >= visibleCount) hotTab_ = -1;
  if (pressedTab_ >= visibleCount) pressedTab_ = -1;
  if (focusedTab_ >= visibleCount) focusedTab_ = -1;
  rowCount_ = 0;
  topRowCount_ = 0;
  if (tabIndex_ > tabs_->Count() - 1) tabIndex_ = tabs_->Count() - 1;
  // Tabs inserted or removed before the selected one moved its position: the rows are
  // ordered around where it is now.
  selectedVisibleIndex_ = -1;
  // If the selected tab is not visible, the position that Find leaves behind is still used, as
  // long as it is in range. With three visible tabs a position of 3 becomes 2.
  if (tabIndex_ != -1 && !visibleTabList_->Find(tabIndex_, selectedVisibleIndex_) &&
      selectedVisibleIndex_ >= visibleCount)
    selectedVisibleIndex_ = visibleCount - 1;
  if (visibleCount == 0) {
    // Nothing to scroll: no navigator buttons are drawn over an empty strip.
    navigatorButtons_.Clear();
    return;
  }
  CalculateTabNormalSizes();
  if (multiLine_) CalculateMultiLine();
  else CalculateSingleLine();
}

// Measures hidden tabs too. It also undoes the cut or stretched widths that CalculateMultiLine
// stored last time, so each layout starts from natural widths. The font has to be on the canvas
// before the painter measures.
void TcxCustomTabControl::CalculateTabNormalSizes() {
  if (tabs_->Count() == 0)
    cxPCError("TcxCustomTabControl", "CalculateTabNormalSizes", cxPCText(&scxPCTabCountEqualsZero));
  GetActiveCanvas()->Font()->Assign(Font());
  tabs_->TabNormalHeight = painter_->GetTabNormalHeight();
  for (int i = 0; i < tabs_->Count(); ++i) {
    TcxTab* tab = tabs_->Tabs(i);
    tab->SetNormalWidth(painter_->GetTabNormalWidth(tab));
  }
}

// Must succeed before PlaceLine, which works from lineCursor_. When there is no room it returns
// false and the cursor keeps its old values.
bool TcxCustomTabControl::PrepareLine(TcxPCNavigatorButtons AButtons) {
  navigatorButtons_ = AButtons;
  painter_->GetTabsContainerInfo(AButtons, tabsContainer_);
  const int lineLength = tabsContainer_.LineLength;
  if (lineLength <= 0) return false;
  TPoint spacing, minPart;
  painter_->GetTabSpacing(spacing);
  painter_->GetMinTabVisiblePart(minPart);
  lineCursor_.Gap = rotate_ ? spacing.Y : spacing.X;
  lineCursor_.MinVisiblePart = rotate_ ? minPart.Y : minPart.X;
  int start = TabsAreVertical() ? tabsContainer_.RowArea.Top : tabsContainer_.RowArea.Left;
  if (IsReverseOrder()) {
    // Start and Limit are both inside the line. With start 2 and length 158 the cursor runs from 2
    // to 159, or in reverse order from 159 down to 2.
    lineCursor_.Start = start + lineLength - 1;
    lineCursor_.Step = -1;
    lineCursor_.Limit = start;
  } else {
    lineCursor_.Start = start;
    lineCursor_.Step = 1;
    lineCursor_.Limit = start + lineLength - 1;
  }
  return true;
}

// Places the tabs along the line only; CalculatePositionsAndAreas sets the other coordinate. Each
// call overwrites lastVisibleTab_ and lastTabFullyShown_, so after several tries the last call has
// to be the one that counts.
TcxPCPlacedLine TcxCustomTabControl::PlaceLine(int AFirst, int ALast) {
  const int count = VisibleTabCount();
  std::vector<int> extents(count), positions(count);
  const bool vertical = TabsAreVertical();
  for (int i = 0; i < count; ++i) {
    extents[i] = TabExtent(i);
    TPoint p = VisibleTabs(i)->Position();
    positions[i] = vertical ? p.Y : p.X;
  }
  TcxPCPlacedLine line = PlaceTabLine(lineCursor_, extents, AFirst, ALast, positions);
  for (int i = AFirst; i <= line.LastPlaced; ++i) {
    TcxTab* tab = VisibleTabs(i);
    TPoint p = tab->Position();
    if (vertical) p.Y = positions[i];
    else p.X = positions[i];
    tab->SetPosition(p);
  }
  lastTabFullyShown_ = line.LastTabFullyShown;
  lastVisibleTab_ = line.LastPlaced;
  return line;
}

bool TcxCustomTabControl::FitSingleLine() {
  const int last = VisibleTabCount() - 1;
  auto fitsToTheEnd = [last](const TcxPCPlacedLine& ALine) {
    return ALine.Fits && ALine.LastTabFullyShown && ALine.LastPlaced == last;
  };
  int first = firstVisibleTab_;
  // First try: all tabs from the start, with no navigator taking up room. If that works, the strip
  // is scrolled back to its beginning.
  firstVisibleTab_ = 0;
  if (!PrepareLine({})) {
    firstVisibleTab_ = first;
    return false;
  }
  if (fitsToTheEnd(PlaceLine(0, last))) return true;
  firstVisibleTab_ = first;
  TcxPCNavigatorButtons buttons;
  // The arrows are left out only if the dialog button is there to replace them, so a strip that is
  // too long keeps some way to reach its tabs.
  if (!(options_.Contains(pcoNoArrows) && options_.Contains(pcoGoDialog))) {
    buttons.Include(nbTopLeft);
    buttons.Include(nbBottomRight);
  }
  if (options_.Contains(pcoGoDialog)) buttons.Include(nbGoDialog);
  if (!PrepareLine(buttons)) return false;
  if (fitsToTheEnd(PlaceLine(firstVisibleTab_, last))) {
    // Fills space left free at the end by scrolling back as far as the last tab still fits. With
    // tabs of 50, no gap and a length of 220, a first tab of 8 out of 0 to 9 goes back to 6; 5
    // would need 250. The failed try has moved the tabs, so they are placed once more.
    while (firstVisibleTab_ > 0) {
      --firstVisibleTab_;
      if (!fitsToTheEnd(PlaceLine(firstVisibleTab_, last))) {
        ++firstVisibleTab_;
        PlaceLine(firstVisibleTab_, last);
        break;
      }
    }
  }
  return true;
}

void TcxCustomTabControl::CalculateSingleLine() {
  rowCount_ = 1;
  topRowCount_ = tabPosition_ == tpTop || tabPosition_ == tpLeft ? 1 : 0;
  if (!FitSingleLine()) return;
  for (int b = nbTopLeft; b <= nbGoDialog; ++b) {
    auto button = static_cast<TcxPCNavigatorButton>(b);
    // A button that is not shown loses its hot and pressed state, or it would come back with it
    // later.
    if (navigatorButtons_.Contains(button)) continue;
    hotNavigatorButton_.Exclude(button);
    pressedNavigatorButtons_.Exclude(button);
    navigatorButtonStates_[button] = nbsNormal;
  }
  UpdateNavigatorButtons();
  for (int i = firstVisibleTab_; i <= lastVisibleTab_; ++i) {
    VisibleTabs(i)->SetLine(0);
    VisibleTabs(i)->SetRow(0);
  }
  // The order is fixed: rotated row height depends on the tabs just placed, and positions need
  // both the height and the row order.
  CalculateRowHeight();
  CalculateRowOrder();
  CalculatePositionsAndAreas();
}

void TcxCustomTabControl::CalculateMultiLine() {
  hotNavigatorButton_.Clear();
  pressedNavigatorButtons_.Clear();
  for (auto& state : navigatorButtonStates_) state = nbsNormal;
  StopScrollTimer();
  if (!PrepareLine({})) return;
  const int count = VisibleTabCount();
  const int lineLength = tabsContainer_.LineLength;
  std::vector<int> extents(count);
  for (int i = 0; i < count; ++i) extents[i] = TabExtent(i);
  bool cutLongTabs = !rotate_ && painter_->GetMinTabNormalWidth() < lineLength;
  std::vector<int> lines =
      DistributeTabsToLines(extents, lineLength, lineCursor_.Gap, cutLongTabs, !(rotate_ && raggedRight_));
  // The last tab is on the last line. CalculateTabs has already returned when there are no visible
  // tabs, so the list is not empty.
  rowCount_ = lines.back() + 1;
  for (int i = 0; i < count; ++i) {
    TcxTab* tab = VisibleTabs(i);
    tab->SetLine(lines[i]);
    // Stores the widths back, because long tabs may have been cut to the line length.
    if (!rotate_) tab->SetNormalWidth(extents[i]);
  }
  firstVisibleTab_ = 0;
  if (rowCount_ == 1) {
    // One line is never stretched.
    if (!FitSingleLine()) return;
  } else {
    TcxPCLineIndexBoundsArray bounds = LineBoundsOf(lines);
    if (!rotate_ && !raggedRight_) {
      StretchLines(extents, bounds, lineLength, lineCursor_.Gap);
      for (int i = 0; i < count; ++i) VisibleTabs(i)->SetNormalWidth(extents[i]);
    }
    for (const auto& b : bounds) PlaceLine(b.First, b.Last);
    // PlaceLine left the end of its own line here, but with several lines all visible tabs count
    // as shown.
    lastVisibleTab_ = count - 1;
  }
  CalculateRowHeight();
  CalculateRowOrder();
  CalculatePositionsAndAreas();
}

void TcxCustomTabControl::CalculateRowHeight() {
  if (!rotate_) {
    rowHeight_ = tabs_->TabNormalHeight;
    return;
  }
  int first = multiLine_ ? 0 : firstVisibleTab_;
  int last = multiLine_ ? VisibleTabCount() - 1 : lastVisibleTab_;
  int height = 0;
  // Rotated tabs stand across the line, so the widest one sets the height. Widths of 60, 95 and 80
  // give 95, or 70 if that is the limit.
  for (int i = std::max(first, 0); i <= last; ++i) height = std::max(height, VisibleTabs(i)->NormalWidth());
  if (maxRotatedTabWidth_ > 0 && maxRotatedTabWidth_ < height) height = maxRotatedTabWidth_;
  rowHeight_ = height;
}

void TcxCustomTabControl::CalculateRowOrder() {
  const bool topToBottom = options_.Contains(pcoTopToBottomText);
  bool fromFarSide;
  if (TabsAreVertical()) fromFarSide = (!rotate_ && topToBottom) != (tabPosition_ == tpRight);
  else fromFarSide = (rotate_ && !topToBottom) != (tabPosition_ == tpBottom);
  const int first = multiLine_ ? 0 : std::max(firstVisibleTab_, 0);
  const int last = multiLine_ ? VisibleTabCount() - 1 : lastVisibleTab_;
  for (int i = first; i <= last; ++i) {
    TcxTab* tab = VisibleTabs(i);
    tab->SetRow(fromFarSide ? rowCount_ - tab->Line() - 1 : tab->Line());
  }
  topRowCount_ = rowCount_;
  if (selectedVisibleIndex_ != -1 && PainterClass()->MovesSelectedRow()) {
    int selectedRow = IsTabInRange(selectedVisibleIndex_) ? VisibleTabs(selectedVisibleIndex_)->Row() : 0;
    if (scrollOpposite_) {
      // The rows up to the selected one stay on the near side and the rest move across the page.
      topRowCount_ = selectedRow + 1;
    } else {
      for (int i = first; i <= last; ++i) {
        TcxTab* tab = VisibleTabs(i);
        // Turns the rows in a circle until the selected one is next to the page. With three rows
        // and row 0 selected, rows 0, 1, 2 become 2, 0, 1. Adding rowCount_ keeps the value from
        // going negative.
        tab->SetRow((tab->Row() + rowCount_ - selectedRow - 1) % rowCount_);
      }
    }
  }
  if (tabPosition_ == tpBottom || tabPosition_ == tpRight) {
    for (int i = first; i <= last; ++i) {
      TcxTab* tab = VisibleTabs(i);
      // Up to here the rows are numbered towards the page. For bottom and right tabs the page is
      // on the other side, so rows and stack size are mirrored.
      tab->SetRow(rowCount_ - tab->Row() - 1);
    }
    topRowCount_ = rowCount_ - topRowCount_;
  }
}

void TcxCustomTabControl::CalculatePositionsAndAreas() {
  TPoint spacing;
  painter_->GetTabSpacing(spacing);
  const int rowGap = rotate_ ? spacing.X : spacing.Y;
  const TcxPCTabsContainerInfo& c = tabsContainer_;
  const bool vertical = TabsAreVertical();
  const int acrossStart = vertical ? c.RowArea.Left : c.RowArea.Top;
  const int acrossEnd = vertical ? c.RowArea.Right : c.RowArea.Bottom;
  const int first = multiLine_ ? 0 : std::max(firstVisibleTab_, 0);
  const int last = multiLine_ ? VisibleTabCount() - 1 : lastVisibleTab_;
  for (int i = first; i <= last; ++i) {
    TcxTab* tab = VisibleTabs(i);
    int r = tab->Row();
    // The first stack counts from the start, the second back from the end. With a RowArea from 2
    // to 200, three rows of 20, no gap and one top row, the rows start at 2, 160 and 180.
    int across = r < topRowCount_ ? r * (rowHeight_ + rowGap) + acrossStart
                                  : acrossEnd - (rowCount_ - r) * rowHeight_ - (rowCount_ - r - 1) * rowGap;
    TPoint p = tab->Position();
    if (vertical) p.X = across;
    else p.Y = across;
    tab->SetPosition(p);
  }
  const int tabsAcrossStart = vertical ? c.TabsRect.Left : c.TabsRect.Top;
  const int tabsAcrossEnd = vertical ? c.TabsRect.Right : c.TabsRect.Bottom;
  const int alongStart = vertical ? c.TabsRect.Top : c.TabsRect.Left;
  const int alongEnd = vertical ? c.TabsRect.Bottom : c.TabsRect.Right;
  int areaBEnd = std::min(tabsAcrossEnd, (rowHeight_ + rowGap) * topRowCount_ + acrossStart + c.TopRowsExtra - rowGap);
  int areaAStart = std::max(
      tabsAcrossStart, acrossEnd + rowGap + c.BottomRowsExtra - (rowCount_ - topRowCount_) * (rowHeight_ + rowGap));
  // In a control too small for both stacks the areas would overlap. The stack on the tab
  // position's own side keeps its space and the other one gives way.
  if (topRowCount_ > 0 && topRowCount_ < rowCount_) {
    if (tabPosition_ == tpTop || tabPosition_ == tpLeft)
      areaAStart = std::max(areaAStart, std::min(areaBEnd + c.StacksGap, tabsAcrossEnd));
    else areaBEnd = std::min(areaBEnd, std::max(areaAStart - c.StacksGap, tabsAcrossStart));
  }
  if (vertical) {
    rowsAreaB_ = TRect(tabsAcrossStart, alongStart, areaBEnd, alongEnd);
    rowsAreaA_ = TRect(areaAStart, alongStart, tabsAcrossEnd, alongEnd);
  } else {
    rowsAreaB_ = TRect(alongStart, tabsAcrossStart, alongEnd, areaBEnd);
    rowsAreaA_ = TRect(alongStart, areaAStart, alongEnd, tabsAcrossEnd);
  }
}

// Enough when only the selection changes: lines, widths and places along the line are reused from
// the last full layout. No rows means there is nothing to reuse.
void TcxCustomTabControl::ReorderRows() {
  if (rowCount_ == 0 || VisibleTabCount() == 0) return;
  CalculateRowOrder();
  CalculatePositionsAndAreas();
}

// Only picks a new firstVisibleTab_; the tabs do not move until the next layout.
void TcxCustomTabControl::MakeTabVisible(int AVisibleIndex) {
  if (multiLine_ || AVisibleIndex < 0 || AVisibleIndex >= VisibleTabCount()) return;
  if (AVisibleIndex < firstVisibleTab_) {
    firstVisibleTab_ = AVisibleIndex;
    return;
  }
  if (AVisibleIndex < lastVisibleTab_ || (AVisibleIndex == lastVisibleTab_ && lastTabFullyShown_)) return;
  firstVisibleTab_ = AVisibleIndex;
  const int lineLength = tabsContainer_.LineLength;
  if (lineLength <= 0) return;
  int sum = TabExtent(AVisibleIndex) + lineCursor_.Gap;
  // Steps back from the wanted tab while the earlier ones still fit, so it ends up last in the
  // strip. With length 158, no gap and tabs of 50, asking for tab 7 gives 5 as the first.
  while (firstVisibleTab_ > 0) {
    int next = sum + TabExtent(firstVisibleTab_ - 1) + lineCursor_.Gap;
    if (next > lineLength) break;
    sum = next;
    --firstVisibleTab_;
  }
}

int TcxCustomTabControl::GetTabAtPoint(int X, int Y) {
  const TPoint p(X, Y);
  for (int i = 0; i < VisibleTabCount(); ++i) {
    if (!IsTabInRange(i)) continue;
    TRect r = VisibleTabs(i)->VisibleRect();
    // The rectangle is the quick test, and the painter then decides by the tab's shape. If two
    // tabs accept the point, the lower index wins.
    if (PtInRect(r, p) && painter_->TabHitTest(i, X, Y)) return i;
  }
  return -1;
}

bool TcxCustomTabControl::CanScrollBack() const { return firstVisibleTab_ > 0; }

bool TcxCustomTabControl::CanScrollForward() const {
  const int last = VisibleTabCount() - 1;
  // A last tab that is cut off can be scrolled further only while another tab stands before it;
  // alone in the strip, it gains nothing. With no tabs all the indices are -1 and the result is
  // false.
  return lastVisibleTab_ < last ||
         (lastVisibleTab_ == last && !lastTabFullyShown_ && lastVisibleTab_ != firstVisibleTab_);
}
