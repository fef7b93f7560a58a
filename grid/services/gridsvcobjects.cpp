#include "grid/services/gridsvcobjects.h"

#include "platform/data/db.h"

// ---------------------------------------------------------------------------------
// TSTColumnFilterEh

TSTColumnFilterEh::TSTColumnFilterEh(TColumnEh* AColumn) : column_(AColumn) {}

void TSTColumnFilterEh::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TSTColumnFilterEh*>(Source)) {
    dataField_ = src->dataField_;
    SetVisible(src->visible_);
    keyField_ = src->keyField_;
    listField_ = src->listField_;
    listSource_ = src->listSource_;
    return;
  }
  TPersistent::Assign(Source);
}

void TSTColumnFilterEh::ClearFilter() {
  FilterKeyValue = Null();
  SetFilterText("");
}

void TSTColumnFilterEh::Publish(TPublisher<TSTColumnFilterEh>& p) {
  p.Prop("DataField", &TSTColumnFilterEh::DataField, &TSTColumnFilterEh::SetDataField);
  p.Prop("KeyField", &TSTColumnFilterEh::KeyField, &TSTColumnFilterEh::SetKeyField);
  p.Prop("ListField", &TSTColumnFilterEh::ListField, &TSTColumnFilterEh::SetListField);
  p.Reference("ListSource", &TSTColumnFilterEh::ListSource, &TSTColumnFilterEh::SetListSource);
  p.Prop("Visible", &TSTColumnFilterEh::Visible, &TSTColumnFilterEh::SetVisible).Default(1);
}

// ---------------------------------------------------------------------------------
// TSTDBGridEhFilter

void TSTDBGridEhFilter::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TSTDBGridEhFilter*>(Source)) {
    visible_ = src->visible_;
    local_ = src->local_;
    instantApply_ = src->instantApply_;
    instantApplySet_ = src->instantApplySet_;
    location_ = src->location_;
    return;
  }
  TPersistent::Assign(Source);
}

void TSTDBGridEhFilter::Publish(TPublisher<TSTDBGridEhFilter>& p) {
  p.Prop("Visible", &TSTDBGridEhFilter::Visible, &TSTDBGridEhFilter::SetVisible);
  p.Prop("Local", &TSTDBGridEhFilter::Local, &TSTDBGridEhFilter::SetLocal);
  p.Prop("InstantApply", &TSTDBGridEhFilter::InstantApply, &TSTDBGridEhFilter::SetInstantApply)
      .Stored([](TObject* o) { return static_cast<TSTDBGridEhFilter*>(o)->instantApplySet_; });
  p.Prop("Location", &TSTDBGridEhFilter::Location, &TSTDBGridEhFilter::SetLocation);
}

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
  if (auto* s = DownCast<TRowDetailPanelEh>(Source)) {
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
