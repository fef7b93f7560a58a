// The table view's own data navigator: its buttons on the view, the navigator view info
// the view info owns and answers for, and its layout in the navigator site's strip.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"

// ---------------------------------------------------------------------------------
// The buttons on the view

TcxNavigatorControlButtonsClass TcxCustomGridTableView::GetNavigatorButtonsClass() {
  return cxClassRef<TcxNavigatorControlButtonsClass, TcxNavigatorControlButtons>;
}

void TcxCustomGridTableView::SetNavigatorButtons(TcxNavigatorControlButtons* Value) {
  if (Value) NavigatorButtons()->Assign(Value);
}

// ---------------------------------------------------------------------------------
// The view info as the navigator's owner

TcxNavigatorViewInfoClass TcxCustomGridTableViewInfo::GetNavigatorViewInfoClass() {
  return cxClassRef<TcxNavigatorViewInfoClass, TcxNavigatorViewInfo>;
}

void TcxCustomGridTableViewInfo::NavigatorChanged(int AChangeType) {
  // Kind 0 is a plain change, 1 a layout change; the enabled states repaint themselves.
  static constexpr int kinds[] = {vckPlain, vckLayout};
  if (AChangeType < 0 || AChangeType > 1) return;
  GetGridView()->Changed(kinds[AChangeType]);
}

TRect TcxCustomGridTableViewInfo::GetNavigatorBounds() {
  TRect r;
  GetNavigatorBounds(r);
  return r;
}

TcxCustomNavigatorButtons* TcxCustomGridTableViewInfo::GetNavigatorButtons() {
  return GetGridView()->NavigatorButtons();
}

TCanvas* TcxCustomGridTableViewInfo::GetNavigatorCanvas() {
  TcxCanvas* canvas = GetCanvas();
  return canvas ? canvas->Canvas() : nullptr;
}

TWinControl* TcxCustomGridTableViewInfo::GetNavigatorControl() { return Site(); }

TcxLookAndFeel* TcxCustomGridTableViewInfo::GetNavigatorLookAndFeel() {
  TcxCustomGrid* grid = GetGridView()->GetControl();
  return grid ? grid->LookAndFeel() : nullptr;
}

TComponent* TcxCustomGridTableViewInfo::GetNavigatorOwner() { return GetGridView(); }

bool TcxCustomGridTableViewInfo::GetNavigatorShowHint() {
  return GetGridView()->TableOptionsBehavior()->NavigatorHints();
}

void TcxCustomGridTableViewInfo::RefreshNavigatorButtons() {
  if (navigatorViewInfo_) navigatorViewInfo_->CheckButtonsEnabled();
}

void TcxCustomGridTableViewInfo::RefreshNavigator() {
  TcxCustomGridTableView* view = GetGridView();
  if (view->IsPattern() || !navigatorViewInfo_) return;
  navigatorViewInfo_->MakeDirty();
  int width = 0, height = NavigatorHeight;
  navigatorViewInfo_->CalculateSize(width, height);
  if (width == NavigatorWidth) view->ViewChanged();
  else view->LayoutChanged();
}

// ---------------------------------------------------------------------------------
// The strip under the records

void TcxCustomGridTableController::CalcScrollBarsParams() {
  TcxCustomGridController::CalcScrollBarsParams();
  CalcVertScrollBarParams();
  // The custom view scrolls nothing sideways; concrete views give the bar its range.
  if (TcxGridSite* site = GetSite()) site->SetScrollBarInfo(sbHorizontal, 0, 0, 1, 1, 0, true, IsNavigatorHidden());
}
