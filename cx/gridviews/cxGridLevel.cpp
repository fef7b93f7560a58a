// Levels: the tree of a grid control's views, their relations and the clones of details.
#include "cx/gridviews/cxGridLevel.h"

#include "cx/gridviews/cxGrid.h"
#include "platform/core/owned.h"

// ---------------------------------------------------------------------------------
// TcxGridLevelOptions

void TcxGridLevelOptions::Assign(TPersistent* Source) {
  // A null source or one of another type goes to the base; a matching one is copied through the
  // setters, so each value that differs notifies the grid and equal ones stay silent.
  auto* source = dynamic_cast<TcxGridLevelOptions*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  SetDetailFrameColor(source->DetailFrameColor());
  SetDetailFrameWidth(source->DetailFrameWidth());
  SetDetailTabsPosition(source->DetailTabsPosition());
}

TPersistent* TcxGridLevelOptions::GetOwner() { return level_; }

void TcxGridLevelOptions::SetDetailFrameColor(TColor Value) {
  if (detailFrameColor_ == Value) return;
  detailFrameColor_ = Value;
  // A colour moves nothing, so only the size path is taken; the frame width and the tabs position
  // ask for a new layout instead.
  level_->Changed(false);
}

void TcxGridLevelOptions::SetDetailFrameWidth(int Value) {
  // The clamp comes before the comparison: -3 given to a width of 0 becomes 0 and returns without
  // a notification.
  if (Value < 0) Value = 0;
  if (detailFrameWidth_ == Value) return;
  detailFrameWidth_ = Value;
  level_->Changed(true);
}

void TcxGridLevelOptions::SetDetailTabsPosition(TcxGridDetailTabsPosition Value) {
  if (detailTabsPosition_ == Value) return;
  detailTabsPosition_ = Value;
  level_->Changed(true);
}

// The comparison is with the level's default, not with the field's initial 1, so a root level with
// width 1 is stored and one with 0 is not. IsRoot needs a grid, so a level without one is measured
// against 1.
bool TcxGridLevelOptions::IsDetailFrameWidthStored() { return detailFrameWidth_ != (level_->IsRoot() ? 0 : 1); }

void TcxGridLevelOptions::Publish(TPublisher<TcxGridLevelOptions>& p) {
  p.Prop("DetailFrameColor", &TcxGridLevelOptions::DetailFrameColor, &TcxGridLevelOptions::SetDetailFrameColor)
      .Stored([](TObject* o) { return static_cast<TcxGridLevelOptions*>(o)->DetailFrameColor() != clDefault; });
  p.Prop("DetailFrameWidth", &TcxGridLevelOptions::DetailFrameWidth, &TcxGridLevelOptions::SetDetailFrameWidth)
      .Stored([](TObject* o) { return static_cast<TcxGridLevelOptions*>(o)->IsDetailFrameWidthStored(); });
  p.Prop("DetailTabsPosition", &TcxGridLevelOptions::DetailTabsPosition, &TcxGridLevelOptions::SetDetailTabsPosition)
      .Default(dtpNone);
}

// ---------------------------------------------------------------------------------
// TcxGridLevelStyles

TcxGridLevelStyles::TcxGridLevelStyles(TcxGridLevel* ALevel) : TcxStyles(ALevel), level_(ALevel) {}

void TcxGridLevelStyles::Assign(TPersistent* Source) {
  // The base copies its part first. The two styles and both event handlers follow only when the
  // source is a level's styles object too.
  TcxStyles::Assign(Source);
  if (auto* source = dynamic_cast<TcxGridLevelStyles*>(Source)) {
    SetTab(source->Tab());
    SetTabsBackground(source->TabsBackground());
    OnGetOwnTabStyle = source->OnGetOwnTabStyle;
    OnGetTabStyle = source->OnGetTabStyle;
  }
}

void TcxGridLevelStyles::StyleChanged(int AIndex) {
  TcxStyles::StyleChanged(AIndex);
  // A style can carry another font and so change the size of the tabs, which needs a layout and
  // not just a repaint.
  level_->Changed(true);
}

// The base fills the parameters first and the level then overrides some of them. Without a grid
// the base's font stays and the standard painter supplies the colours; the tabs background keeps
// the base's text colour.
void TcxGridLevelStyles::GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) {
  TcxStyles::GetDefaultViewParams(AIndex, AData, AParams);
  TcxCustomGrid* grid = level_->Control();
  if (grid) AParams.Font = grid->Font();
  TcxCustomLookAndFeelPainterClass painter = grid ? grid->GetPainter() : TcxStandardLookAndFeelPainter::Class();
  if (AIndex == lsTab) {
    AParams.Color = painter->DefaultTabColor();
    AParams.TextColor = painter->DefaultTabTextColor();
  } else if (AIndex == lsTabsBackground) {
    AParams.Color = painter->DefaultTabsBackgroundColor();
  }
}

void TcxGridLevelStyles::GetOwnTabStyle(TcxCustomGridRecord* AMasterRecord, TcxStyle*& AStyle) {
  if (OnGetOwnTabStyle) OnGetOwnTabStyle(level_, AMasterRecord, AStyle);
}

// Two handlers can choose the style in turn: first the one of this level, which shows the tabs,
// then the one of the tab's own level. The second gets the first one's choice by reference and so
// has the last word. The result is resolved by the tab level's styles, not by these.
void TcxGridLevelStyles::GetTabParams(TcxCustomGridRecord* AMasterRecord, TcxGridLevel* ATabLevel,
                                      TcxViewParameters& AParams) {
  TcxStyle* style = nullptr;
  if (OnGetTabStyle) OnGetTabStyle(level_, ATabLevel, style);
  ATabLevel->Styles()->GetOwnTabStyle(AMasterRecord, style);
  ATabLevel->Styles()->GetViewParams(lsTab, nullptr, style, AParams);
}

void TcxGridLevelStyles::Publish(TPublisher<TcxGridLevelStyles>& p) {
  p.Reference("Tab", &TcxGridLevelStyles::Tab, &TcxGridLevelStyles::SetTab);
  p.Reference("TabsBackground", &TcxGridLevelStyles::TabsBackground, &TcxGridLevelStyles::SetTabsBackground);
  p.Event("OnGetOwnTabStyle", &TcxGridLevelStyles::OnGetOwnTabStyle);
  p.Event("OnGetTabStyle", &TcxGridLevelStyles::OnGetTabStyle);
}

// ---------------------------------------------------------------------------------
// TcxGridLevel

TcxGridLevel::TcxGridLevel(TComponent* AOwner) : TcxComponent(AOwner), options_(new TcxGridLevelOptions(this)) {}

// Takes the level out of the tree in a fixed order: children, view, parent. The flag set at the
// end lets the steps run once, however often this is called.
void TcxGridLevel::BeforeDestruction() {
  if (!destroyingLevel_) {
    if (InDesignMode() && control_ && !control_->IsLoading() && !control_->IsDestroying() && control_->Designer())
      control_->Designer()->UnselectObject(this);
    if (!IsDestroying()) Destroying();
    // Each child removes itself from items_ through RemoveLevel while it is freed, so the walk
    // goes from the end: with three children the indexes 2, 1, 0 stay valid.
    for (int i = Count() - 1; i >= 0; --i) Items(i)->Free();
    // The view is detached, not freed. The children have gone by now, so no data relations of
    // theirs are left to remove from it.
    SetGridView(nullptr);
    if (parent_) parent_->RemoveLevel(this);
    // From here on Styles() makes no new object, so nothing is created that the destructor would
    // miss.
    destroyingLevel_ = true;
  }
  TcxComponent::BeforeDestruction();
}

TcxGridLevel::~TcxGridLevel() {
  BeforeDestructionOnce();
  FreeAndNil(styles_);
  FreeAndNil(options_);
}

void TcxGridLevel::SetName(const AnsiString& NewName) {
  TcxComponent::SetName(NewName);
  NotifyDesigner();
}

// The returned reference is a function that makes a styles object for a level. A descendant
// overrides this to have Styles() make its own class.
TcxGridLevelStylesClass TcxGridLevel::GetStylesClass() {
  return cxClassRef<TcxGridLevelStylesClass, TcxGridLevelStyles>;
}

TcxGridLevelStyles* TcxGridLevel::Styles() {
  // A level torn down before anyone asked for its styles returns null here.
  if (!styles_ && !destroyingLevel_) styles_ = GetStylesClass()(this);
  return styles_;
}

void TcxGridLevel::SetCaption(const AnsiString& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  Changed(true);
  NotifyDesigner();
}

void TcxGridLevel::SetControl(TcxCustomGrid* Value) {
  control_ = Value;
  // A view given before the level joined a grid joins it with the level.
  if (gridView_ && Value && !gridView_->GetControl()) gridView_->SetControl(Value);
  // The whole subtree follows. With a null grid the levels forget theirs, but their views are left
  // as they are, since the condition above asks for a grid.
  for (int i = 0; i < Count(); ++i) Items(i)->SetControl(Value);
}

void TcxGridLevel::SetMaxDetailHeight(int Value) {
  // A negative limit becomes 0, which CheckHeight reads as no limit.
  if (Value < 0) Value = 0;
  if (maxDetailHeight_ == Value) return;
  maxDetailHeight_ = Value;
  Changed(true);
}

// The level owns its options: a caller's object is copied, never adopted.
void TcxGridLevel::SetOptions(TcxGridLevelOptions* Value) { options_->Assign(Value); }

// Swaps the level's view: the old one is unbound, the new one bound to the grid, the level and the
// data relations, and then the focus moves. Null just detaches the old view.
void TcxGridLevel::SetGridView(TcxCustomGridView* Value) {
  if (gridView_ == Value) return;
  // A view has one level at a time, so its former level gives it up first, through this same
  // method.
  if (Value && Value->Level() && Value->Level() != this) Value->Level()->SetGridView(nullptr);
  TcxCustomGridView* old = gridView_;
  if (old) {
    old->BeginUpdate();
    auto end = Finally([old] { old->EndUpdate(); });
    // The children's relations were made by the old view's data controller, so they go while that
    // view is still the level's. The new view's controller makes them again below.
    for (int i = 0; i < Count(); ++i) RemoveDataRelation(Items(i));
    old->SetLevel(nullptr);
  }
  gridView_ = Value;
  if (Value && control_) Value->SetControl(control_);
  if (parent_) parent_->RefreshVisibleItems();
  if (Value) {
    Value->BeginUpdate();
    auto end = Finally([Value] { Value->EndUpdate(); });
    // The old controller lets go of the master relation before UpdateMasterRelation hands the
    // level's dataRelation_ to the new one.
    if (old && old->DataController()) old->DataController()->SetMasterRelation(nullptr, false);
    Value->SetLevel(this);
    // The mode is true for each level that is not a top one, which marks its view as a detail.
    UpdateMasterRelation(visible_, !IsTop());
    for (int i = 0; i < Count(); ++i) AddDataRelation(Items(i));
    Changed(false);
  }
  if (Value) {
    // The new view takes the focus if it replaces the focused view, or if it is the level's first
    // and the grid has no focused view. The old view is asked before it changes its control below.
    if ((!old && control_ && !control_->FocusedView()) || (old && old->IsFocusedView())) Value->SetFocused(true);
  } else if (old) {
    old->SetFocused(false);
  }
  // The old view goes back to the control that stores it. This comes last because the steps above
  // still need its former state.
  if (old) old->SetControl(old->StoringControl());
  NotifyDesigner();
}

void TcxGridLevel::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  // Showing connects the data before the parent, the active level and the focus are updated.
  // Hiding disconnects it only after them, at the end, so the view keeps its master relation until
  // the grid has turned away from it.
  if (Value && gridView_) UpdateMasterRelation(true, !IsTop());
  if (parent_) parent_->ChildVisibilityChanged(this);
  // SetActive(false) does nothing unless this level is the active one. Showing a level activates
  // it only if the grid has no active level, and SetActive then accepts a top level only.
  if (!Value) SetActive(false);
  else if (control_ && !control_->ActiveLevel()) SetActive(true);
  Changed(true);
  if (control_) control_->GridCheckFocusedView();
  if (!Value && gridView_) UpdateMasterRelation(false, true);
  NotifyDesigner();
}

TcxCustomGridView* TcxGridLevel::CreateClone(TcxCustomDataRelation* ARelation, int AMasterRecordIndex) {
  TcxCustomGridView* candidate = gridView_;
  auto* owner = Supports<IcxGridDataControllerOwner>(ARelation ? ARelation->GetDataController() : nullptr);
  TcxCustomGridView* master = owner ? owner->GetGridView() : nullptr;
  // The handler can name another view or set null, and it is asked even when the level has no view
  // or is hidden. The record it gets is null if the relation leads to no master view.
  if (OnGetGridView) {
    TcxCustomGridRecord* masterRecord =
        master ? master->ViewData()->GetRecordByRecordIndex(AMasterRecordIndex) : nullptr;
    OnGetGridView(this, masterRecord, candidate);
  }
  if (!candidate || !visible_ || !control_) return nullptr;
  // The clone takes the class of the candidate, which the handler may have made different from the
  // level's own view.
  TcxCustomGridView* clone = TcxCustomGridView::CreateClone(candidate->ClassType(), control_);
  clone->cloneMaster_ = master;
  clone->BeginUpdate();
  {
    // If filling the clone fails, its update is cancelled and it is freed, so no half-made view
    // stays in the grid.
    auto undo = OnFailure([&] {
      clone->CancelUpdate();
      clone->Free();
    });
    clone->AssignFromView(candidate);
    TcxCustomDataRelationList* relations = clone->DataController()->GetRelations();
    relations->BeginUpdate();
    auto endRelations = Finally([relations] { relations->EndUpdate(); });
    relations->Assign(candidate->DataController()->GetRelations());
    // The relations are copied from the pattern first; then the clone's data is bound to the one
    // master record.
    clone->DataController()->ChangeMasterRelation(ARelation, AMasterRecordIndex);
    clone->SetLevel(this);
  }
  // What the cloning itself asked for is dropped.
  clone->CancelUpdate();
  // The clone is registered with the view it was copied from, which need not be gridView_, and
  // only once it is complete.
  candidate->AddClone(clone);
  return clone;
}

void TcxGridLevel::Changed(bool ALayout) {
  if (!control_) return;
  if (ALayout) control_->LayoutChanged();
  else control_->SizeChanged();
}

void TcxGridLevel::CheckHeight(int& AHeight) {
  // With a limit of 200 a height of 350 becomes 200 and 120 stays; with a limit of 0 the 350 stays
  // too. A negative height becomes 0.
  if (AHeight < 0) AHeight = 0;
  if (maxDetailHeight_ != 0 && maxDetailHeight_ < AHeight) AHeight = maxDetailHeight_;
}

// The list keeps the order of items_ and looks at each child's own flag, not at its ancestors. It
// must be rebuilt whenever a child joins or its flag changes.
void TcxGridLevel::RefreshVisibleItems() {
  visibleItems_.Clear();
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Visible()) visibleItems_.Add(Items(i));
}

void TcxGridLevel::ChildVisibilityChanged(TcxGridLevel* AChild) {
  // The count is taken before the rebuild, because the view is told both: hiding one of two
  // visible children reports 2 and 1.
  const int oldCount = VisibleCount();
  RefreshVisibleItems();
  if (gridView_) gridView_->LevelChildrenChanged(AChild, oldCount, VisibleCount());
}

bool TcxGridLevel::IsRoot() const { return control_ && control_->Levels() == this; }

// This depends on the parent knowing its grid: under a parent without one the level does not count
// as top.
bool TcxGridLevel::IsTop() const { return parent_ && parent_->IsRoot(); }

bool TcxGridLevel::IsActive() const { return control_ && control_->ActiveLevel() == this; }

// Looks at the visible flags alone up to the root. ActuallyVisible also wants the top level to be
// active, so a detail under an inactive tab passes here and fails there.
bool TcxGridLevel::IsVisibleInChain() const {
  for (const TcxGridLevel* level = this; level; level = level->parent_)
    if (!level->visible_) return false;
  return true;
}

bool TcxGridLevel::ActuallyVisible() const {
  if (!visible_ || (IsTop() && !IsActive())) return false;
  return !parent_ || parent_->ActuallyVisible();
}

int TcxGridLevel::Index() const { return parent_ ? parent_->items_.IndexOf(this) : -1; }

TcxGridLevel* TcxGridLevel::GetFirstVisibleLevel() const {
  // A grid being destroyed gets no level, so none is made active during its teardown.
  if (VisibleCount() == 0 || (control_ && control_->IsDestroying())) return nullptr;
  return VisibleItems(0);
}

void TcxGridLevel::SetActive(bool Value) {
  // After this test a false value means that this level is the active one, so clearing the grid's
  // active level cannot switch off another.
  if (IsActive() == Value || !control_) return;
  if (Value) {
    if (IsTop()) control_->GridSetActiveLevel(this);
  } else {
    control_->GridSetActiveLevel(nullptr);
  }
}

void TcxGridLevel::AddLevel(TcxGridLevel* AChild) {
  if (AChild->parent_ == this) return;
  // Leaving the former parent also frees the data relation that parent's view had for the child.
  if (AChild->parent_) AChild->parent_->RemoveLevel(AChild);
  items_.Add(AChild);
  AChild->SetControl(control_);
  AChild->parent_ = this;
  RefreshVisibleItems();
  AddDataRelation(AChild);
  // A view given to the child before it had a place learns now whether it is a detail.
  if (!gridView_ && AChild->gridView_) AChild->UpdateMasterRelation(AChild->visible_, !AChild->IsTop());
  // The first visible child becomes active, which need not be the one just added if that one is
  // hidden.
  if (IsRoot() && control_ && !control_->ActiveLevel())
    if (TcxGridLevel* first = GetFirstVisibleLevel()) first->SetActive(true);
  Changed(true);
  NotifyDesigner();
}

void TcxGridLevel::RemoveLevel(TcxGridLevel* AChild) {
  // Walks over the children that are still running hear of the departure before the list shrinks
  // under them.
  WalkGuard().Left(items_, static_cast<void*>(AChild));
  if (items_.Remove(AChild) < 0) return;
  visibleItems_.Remove(AChild);
  AChild->parent_ = nullptr;
  RemoveDataRelation(AChild);
  // The child has lost its parent but keeps control_, through which the grid learns that its
  // active level is gone. The child itself is not freed.
  AChild->SetActive(false);
  Changed(true);
  NotifyDesigner();
}

void TcxGridLevel::AddDataRelation(TcxGridLevel* AChild) {
  // Without a view there is no controller to hold the relation; SetGridView adds it for each child
  // once a view arrives.
  if (!gridView_) return;
  AChild->dataRelation_ = gridView_->DataController()->GetRelations()->Add(AChild);
  if (AChild->gridView_)
    AChild->UpdateMasterRelation(AChild->visible_, AChild->gridView_->DataController()->IsDetailTemplate());
}

void TcxGridLevel::RemoveDataRelation(TcxGridLevel* AChild) { FreeAndNil(AChild->dataRelation_); }

// Works on this level's own view. A hidden level's view gets no relation and always the mode true,
// whatever AMode says.
void TcxGridLevel::UpdateMasterRelation(bool AVisible, bool AMode) {
  if (!gridView_ || !gridView_->DataController()) return;
  if (AVisible) gridView_->DataController()->SetMasterRelation(dataRelation_, AMode);
  else gridView_->DataController()->SetMasterRelation(nullptr, true);
}

void TcxGridLevel::NotifyDesigner() {
  if (control_) control_->GridNotifyDesigner();
}

TComponent* TcxGridLevel::GetParentComponent() const {
  // A top level names the grid as its parent, not the root level. SetParentComponent reverses this
  // by adding a level given a grid to the root.
  if (IsTop()) return control_;
  return parent_;
}

void TcxGridLevel::SetParentComponent(TComponent* Value) {
  TcxComponent::SetParentComponent(Value);
  if (auto* grid = dynamic_cast<TcxCustomGrid*>(Value)) grid->Levels()->AddLevel(this);
  else if (auto* level = dynamic_cast<TcxGridLevel*>(Value)) level->AddLevel(this);
}

void TcxGridLevel::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  TcxComponent::GetChildren(Proc, Root);
  // Only children owned by Root are reported; those of another owner are passed over.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Owner() == Root) Proc(Items(i));
}

void TcxGridLevel::Publish(TPublisher<TcxGridLevel>& p) {
  p.Prop("Caption", &TcxGridLevel::Caption, &TcxGridLevel::SetCaption);
  p.Reference("GridView", &TcxGridLevel::GridView, &TcxGridLevel::SetGridView);
  p.Prop("MaxDetailHeight", &TcxGridLevel::MaxDetailHeight, &TcxGridLevel::SetMaxDetailHeight).Default(0);
  p.Object("Options", &TcxGridLevel::Options);
  p.Object("Styles", &TcxGridLevel::Styles);
  p.Prop("Visible", &TcxGridLevel::Visible, &TcxGridLevel::SetVisible).Default(1);
  p.Event("StylesEvents", &TcxGridLevel::StylesEvents);
  p.Event("OnGetGridView", &TcxGridLevel::OnGetGridView);
}
