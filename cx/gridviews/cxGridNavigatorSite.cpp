// The navigator's strip beside the horizontal scroll bar and its place in the table view.
#include "cx/gridviews/cxGridCustomTableView.h"

namespace {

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

void TcxNavigatorSiteViewInfo::MouseLeave() { TcxCustomGridViewCellViewInfo::MouseLeave(); }

TClass TcxNavigatorSiteViewInfo::GetHitTestClass() { return TcxGridNavigatorHitTest::StaticClass(); }

bool TcxNavigatorSiteViewInfo::GetVisible() {
  return tableViewInfo_->GetGridView()->TableOptionsView()->Navigator();
}

int TcxNavigatorSiteViewInfo::CalculateWidth() {
  return tableViewInfo_->GetNavigatorOffset() + tableViewInfo_->NavigatorWidth;
}

// The navigator's buttons take presses, moves and releases once a navigator view info
// lays them out; the site answers them as handled.
bool TcxNavigatorSiteViewInfo::MouseDown(TcxCustomGridHitTest*, TMouseButton, TShiftState) { return true; }
bool TcxNavigatorSiteViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
  TcxCustomGridViewCellViewInfo::MouseMove(AHitTest, AShift);
  return true;
}
bool TcxNavigatorSiteViewInfo::MouseUp(TcxCustomGridHitTest*, TMouseButton, TShiftState) { return true; }

TcxCustomGridCellPainterClass TcxNavigatorSiteViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxNavigatorSitePainter>;
}

void TcxNavigatorSiteViewInfo::GetViewParams(TcxGridCellViewParams& AParams) { AParams.Color = clBtnFace; }

// ---------------------------------------------------------------------------------
// The table view info's side

TcxNavigatorSiteViewInfoClass TcxCustomGridTableViewInfo::GetNavigatorSiteViewInfoClass() {
  return cxClassRef<TcxNavigatorSiteViewInfoClass, TcxNavigatorSiteViewInfo>;
}

int TcxCustomGridTableViewInfo::GetNavigatorOffset() {
  return GetGridView()->TableOptionsView()->NavigatorOffset();
}

void TcxCustomGridTableViewInfo::AdjustHScrollBarBounds(TRect& R) {
  if (navigatorSiteViewInfo_ && navigatorSiteViewInfo_->GetVisible()) R.Left += navigatorSiteViewInfo_->GetWidth();
}

void TcxCustomGridTableViewInfo::GetNavigatorSiteBounds(TRect& R) {
  TcxGridSite* site = Site();
  R = site ? site->GetHScrollBarBounds() : TRect();
  R.Right = R.Left;
  if (navigatorSiteViewInfo_) R.Left -= navigatorSiteViewInfo_->GetWidth();
}

void TcxCustomGridTableViewInfo::GetNavigatorBounds(TRect& R) {
  GetNavigatorSiteBounds(R);
  R.Right -= GetNavigatorOffset();
}

void TcxCustomGridTablePainter::BeforePaint() {
  TcxCustomGridPainter::BeforePaint();
  DrawNavigator();
}

void TcxCustomGridTablePainter::DrawNavigator() {
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
  TcxNavigatorSiteViewInfo* navigatorSite = info ? info->NavigatorSiteViewInfo() : nullptr;
  if (navigatorSite && navigatorSite->GetVisible()) navigatorSite->Paint();
}
