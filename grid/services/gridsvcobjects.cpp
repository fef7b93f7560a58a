#include "grid/services/gridsvcobjects.h"

#include "platform/data/db.h"

// ---------------------------------------------------------------------------------
// Row detail panel

TRowDetailPanelControlEh::TRowDetailPanelControlEh(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() + csAcceptsControls);
  SetBounds(Left(), Top(), 185, 41);
}

void TRowDetailPanelControlEh::Publish(TPublisher<TRowDetailPanelControlEh>&) {}

TRowDetailPanelEh::TRowDetailPanelEh(IDBGridEhHost* AGrid) : grid_(AGrid) {
  if (grid_ && grid_->HostBaseGrid()) color_ = grid_->HostBaseGrid()->FixedColor();
}

void TRowDetailPanelEh::SetVisible(bool Value) {
  if (Value == visible_) return;
  if (Value) {
    TDataSet* ds = HostDataSet(grid_);
    if (!active_ || !ds || !ds->Active() || ds->IsEmpty()) return;
  }
  bool allowed = true;
  if (grid_) grid_->HostRowDetailPanelChanging(Value, allowed);
  if (!allowed) return;
  visible_ = Value;
  if (grid_) grid_->HostRowDetailPanelChanged(true);
}

void TRowDetailPanelEh::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  if (!Value) SetVisible(false);
  if (grid_) grid_->HostRowDetailPanelChanged(false);
}

void TRowDetailPanelEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRowDetailPanelEh*>(Source)) {
    SetActive(s->Active());
    return;
  }
  TPersistent::Assign(Source);
}

void TRowDetailPanelEh::Replace() {
  if (grid_) grid_->HostRowDetailPanelChanged(false);
}

void TRowDetailPanelEh::Publish(TPublisher<TRowDetailPanelEh>& p) {
  p.Prop("Active", &TRowDetailPanelEh::Active, &TRowDetailPanelEh::SetActive);
  p.Prop("Width", &TRowDetailPanelEh::Width, &TRowDetailPanelEh::SetWidth);
  p.Prop("Height", &TRowDetailPanelEh::Height, &TRowDetailPanelEh::SetHeight).Default(120);
  p.Prop("BevelEdges", &TRowDetailPanelEh::BevelEdges, &TRowDetailPanelEh::SetBevelEdges)
      .Default(TBevelEdges{beLeft, beTop, beRight, beBottom}.Mask());
  p.Prop("BevelInner", &TRowDetailPanelEh::BevelInner, &TRowDetailPanelEh::SetBevelInner).Default(bvRaised);
  p.Prop("BevelOuter", &TRowDetailPanelEh::BevelOuter, &TRowDetailPanelEh::SetBevelOuter).Default(bvLowered);
  p.Prop("BevelKind", &TRowDetailPanelEh::BevelKind, &TRowDetailPanelEh::SetBevelKind);
  p.Prop("BevelWidth", &TRowDetailPanelEh::BevelWidth, &TRowDetailPanelEh::SetBevelWidth).Default(1);
  p.Prop("BorderStyle", &TRowDetailPanelEh::BorderStyle, &TRowDetailPanelEh::SetBorderStyle).Default(bsSingle);
  p.Prop("Color", &TRowDetailPanelEh::Color, &TRowDetailPanelEh::SetColor).NoDefault();
}

// ---------------------------------------------------------------------------------


void RegisterGridServicesClasses() { RegisterClass(TRowDetailPanelControlEh::StaticClass()); }
