// The navigator's strip beside the horizontal scroll bar and its place in the table view.
#include "cx/gridviews/cxGridCustomTableView.h"

namespace {

// Lays out and paints the navigator's strip left of the horizontal scroll bar and hands the mouse
// to the navigator's buttons. The strip is as wide as the navigator plus an offset. The scroll
// bar's left edge moves right by that width, and the bounds methods then measure back from that
// edge to place the strip and the buttons. When painting, the buttons come first and the strip
// fills what they left, while this painter takes the strip's own area out of the clip for whatever
// is drawn later.
class TcxNavigatorSitePainter : public TcxCustomGridCellPainter {
  BRI_CLASS(TcxNavigatorSitePainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;

 protected:
  bool ExcludeFromClipRect() override { return true; }
};

}  // namespace

TcxNavigatorSiteViewInfo::TcxNavigatorSiteViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo), tableViewInfo_(AGridViewInfo) {}

void TcxNavigatorSiteViewInfo::MouseLeave() {
  TcxCustomGridViewCellViewInfo::MouseLeave();
  // The point -1, -1 lies outside the buttons, so none stays highlighted after the mouse has left
  // the strip.
  if (TcxNavigatorViewInfo* navigator = tableViewInfo_->NavigatorViewInfo()) navigator->MouseMove(-1, -1);
}

TClass TcxNavigatorSiteViewInfo::GetHitTestClass() { return TcxGridNavigatorHitTest::StaticClass(); }

bool TcxNavigatorSiteViewInfo::GetVisible() { return tableViewInfo_->GetGridView()->TableOptionsView()->Navigator(); }

int TcxNavigatorSiteViewInfo::CalculateWidth() {
  // An offset of 2 and a navigator of 100 give a strip of 102.
  return tableViewInfo_->GetNavigatorOffset() + tableViewInfo_->NavigatorWidth;
}

// Presses, moves and releases go to the navigator's buttons; the site answers them as
// handled.
bool TcxNavigatorSiteViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton, TShiftState) {
  if (TcxNavigatorViewInfo* navigator = tableViewInfo_->NavigatorViewInfo())
    if (AHitTest) navigator->MouseDown(AHitTest->Pos.X, AHitTest->Pos.Y);
  return true;
}
bool TcxNavigatorSiteViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
  TcxCustomGridViewCellViewInfo::MouseMove(AHitTest, AShift);
  if (TcxNavigatorViewInfo* navigator = tableViewInfo_->NavigatorViewInfo())
    if (AHitTest) navigator->MouseMove(AHitTest->Pos.X, AHitTest->Pos.Y);
  return true;
}
bool TcxNavigatorSiteViewInfo::MouseUp(TcxCustomGridHitTest*, TMouseButton, TShiftState) {
  if (TcxNavigatorViewInfo* navigator = tableViewInfo_->NavigatorViewInfo()) navigator->MouseUp();
  return true;
}

TcxCustomGridCellPainterClass TcxNavigatorSiteViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxNavigatorSitePainter>;
}

void TcxNavigatorSiteViewInfo::GetViewParams(TcxGridCellViewParams& AParams) { AParams.Color = clBtnFace; }

// ---------------------------------------------------------------------------------
// The table view info's side

TcxNavigatorSiteViewInfoClass TcxCustomGridTableViewInfo::GetNavigatorSiteViewInfoClass() {
  return cxClassRef<TcxNavigatorSiteViewInfoClass, TcxNavigatorSiteViewInfo>;
}

int TcxCustomGridTableViewInfo::GetNavigatorOffset() { return GetGridView()->TableOptionsView()->NavigatorOffset(); }

void TcxCustomGridTableViewInfo::AdjustHScrollBarBounds(TRect& R) {
  // A hidden strip takes no room, and the scroll bar keeps its full width.
  if (navigatorSiteViewInfo_ && navigatorSiteViewInfo_->GetVisible()) R.Left += navigatorSiteViewInfo_->GetWidth();
}

void TcxCustomGridTableViewInfo::GetNavigatorSiteBounds(TRect& R) {
  TcxGridSite* site = Site();
  R = site ? site->GetHScrollBarBounds() : TRect();
  // The strip ends where the scroll bar begins: with the bar's left edge at 102 and a width of 102
  // it spans 0 to 102.
  R.Right = R.Left;
  if (navigatorSiteViewInfo_) R.Left -= navigatorSiteViewInfo_->GetWidth();
}

void TcxCustomGridTableViewInfo::GetNavigatorBounds(TRect& R) {
  GetNavigatorSiteBounds(R);
  // The offset is the gap between the buttons and the scroll bar, so in that example the buttons
  // end at 100.
  R.Right -= GetNavigatorOffset();
}

void TcxCustomGridTablePainter::BeforePaint() {
  TcxCustomGridPainter::BeforePaint();
  DrawNavigator();
}

void TcxCustomGridTablePainter::DrawNavigator() {
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
  TcxNavigatorSiteViewInfo* navigatorSite = info ? info->NavigatorSiteViewInfo() : nullptr;
  // Without a strip or with a hidden one the buttons are not painted either.
  if (!navigatorSite || !navigatorSite->GetVisible()) return;
  // The buttons leave their area out of the clip: the strip paints around them.
  if (TcxNavigatorViewInfo* navigator = info->NavigatorViewInfo()) navigator->Paint();
  navigatorSite->Paint();
}
