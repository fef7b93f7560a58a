// The view: its handlers and settings, change requests, update locking, focus, and the
// synchronization of a pattern with its clones.
#include "cx/gridviews/cxGridCustomView.h"

#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridLevel.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

// ---------------------------------------------------------------------------------
// Creation and destruction

TcxCustomGridView::TcxCustomGridView(TComponent* AOwner) : TcxControlChildComponent(AOwner) { synchronization_ = true; }

// Makes a view of the given class for the grid. The component owner is the grid's own owner, while
// the grid itself becomes the view's control.
TcxCustomGridView* TcxCustomGridView::CreateClone(TClass AViewClass, TcxCustomGrid* AGrid) {
  auto* view = As<TcxCustomGridView>(AViewClass->NewInstance(AGrid->Owner()));
  {
    // The guard frees the half-built view if creating its parts or attaching it to the grid
    // throws. Its scope ends before the style is set, so a finished view is returned untouched.
    auto undo = OnFailure([&] { view->Free(); });
    // The parts are built before SetControl so that the grid registers a view which already has
    // its handlers and options.
    view->CheckSubObjects();
    view->SetControl(AGrid);
  }
  view->SetStyle(csTransient, true);
  return view;
}

// Builds options and handlers once, on first demand. Once destruction has begun it does nothing,
// so a late accessor call cannot bring freed parts back to life.
void TcxCustomGridView::CheckSubObjects() {
  if (subObjectsCreated_ || destroyingView_) return;
  // Set before anything is created: a part that asks the view for another part while being built
  // gets the field as it stands, possibly null, instead of starting the creation again.
  subObjectsCreated_ = true;
  CreateOptions();
  CreateHandlers();
}

void TcxCustomGridView::CreateOptions() {
  backgroundBitmaps_ = GetBackgroundBitmapsClass()(this);
  optionsBehavior_ = GetOptionsBehaviorClass()(this);
  optionsData_ = GetOptionsDataClass()(this);
  optionsSelection_ = GetOptionsSelectionClass()(this);
  optionsView_ = GetOptionsViewClass()(this);
  styles_ = GetStylesClass()(this);
}

// Frees the settings in reverse order of creation. The styles are a font listener of the grid and
// must be taken off that list first, or the grid would keep a pointer to a freed object.
void TcxCustomGridView::DestroyOptions() {
  if (grid_ && styles_) grid_->RemoveFontListener(styles_);
  FreeAndNil(styles_);
  FreeAndNil(optionsView_);
  FreeAndNil(optionsSelection_);
  FreeAndNil(optionsData_);
  FreeAndNil(optionsBehavior_);
  FreeAndNil(backgroundBitmaps_);
  options_.Clear();
}

// Each handler is stored in its field before its AfterConstruction runs, so code called from there
// can already reach the handler through the view. The handlers created later are still null at
// that moment.
void TcxCustomGridView::CreateHandlers() {
  controller_ = GetControllerClass()(this);
  controller_->AfterConstruction();
  dataController_ = GetDataControllerClass()(this);
  dataController_->AfterConstruction();
  ConnectDataController();
  painter_ = GetPainterClass()(this);
  painter_->AfterConstruction();
  viewData_ = GetViewDataClass()(this);
  viewData_->AfterConstruction();
  viewInfo_ = GetViewInfoClass()(this);
  viewInfo_->AfterConstruction();
  viewInfoCache_ = GetViewInfoCacheClass()(this);
  viewInfoCache_->AfterConstruction();
}

void TcxCustomGridView::ConnectDataController() {
  dataController_->OnUpdateControl = TcxUpdateControlEvent(this, &TcxCustomGridView::DoUpdateControl);
}

// Takes the handlers down with the data controller first, while the view info, painter and
// controller still exist. Its update event is cut beforehand so that its destruction does not call
// back into the view.
void TcxCustomGridView::DestroyHandlers() {
  if (dataController_) dataController_->OnUpdateControl = nullptr;
  // Raised before the free because detail views may be destroyed along with the data controller.
  // Their DetachFromMasterRecord sees this flag and leaves the dying relations alone.
  freeingDataController_ = true;
  FreeAndNil(dataController_);
  FreeAndNil(viewInfoCache_);
  // Undoes the InsertComponent done by SetControl while the view info can still hand out the site.
  // A site owned by some other component is left where it is.
  if (viewInfo_ && viewInfo_->Site() && grid_ && viewInfo_->Site()->Owner() == grid_)
    grid_->RemoveComponent(viewInfo_->Site());
  FreeAndNil(viewInfo_);
  FreeAndNil(viewData_);
  FreeAndNil(painter_);
  FreeAndNil(controller_);
}

// The body runs once, however often the method is called. The order matters: outside holders let
// go first, then handlers and options are freed, and the control is dropped last because the
// earlier steps still need grid_.
void TcxCustomGridView::BeforeDestruction() {
  if (!destroyingView_) {
    if (!ComponentState().Contains(csDestroying)) Destroying();
    // Focus is given up before destroyingView_ is set, while the accessors can still supply the
    // parts that a deactivation uses.
    SetFocused(false);
    destroyingView_ = true;
    if (patternGridView_ && !IsPattern()) patternGridView_->RemoveClone(this);
    DetachFromMasterRecord();
    // The level is cleared only if it still shows this view; it may have been given another one
    // meanwhile.
    if (level_ && level_->GridView() == this) level_->SetGridView(nullptr);
    if (repository_) GridRemoveView(repository_, this);
    // Whatever holds the view, no queued change may outlive it.
    if (grid_) grid_->GridRemoveViewChanges(this);
    DestroyHandlers();
    DestroyOptions();
    // Clones outlive their pattern and from here on count as their own pattern, see
    // GetPatternGridView. The pointers are reset directly because RemoveClone would shrink the
    // list during the loop.
    for (int i = 0; i < clones_.Count(); ++i) GetClone(i)->patternGridView_ = nullptr;
    clones_.Clear();
    ClearViewLinks();
    // With viewInfo_ and styles_ already null, the detaching part of SetControl comes down to
    // unregistering the view from the grid.
    SetControl(nullptr);
  }
  TcxControlChildComponent::BeforeDestruction();
}

TcxCustomGridView::~TcxCustomGridView() { BeforeDestructionOnce(); }

// Looks through the stored detail objects of all master records for the links to this view and
// clears them. The cost grows with the number of master records, and a view without a master
// returns at once.
void TcxCustomGridView::DetachFromMasterRecord() {
  // While the master's data controller goes it frees its clones itself, and its
  // relations may be gone already.
  if (!cloneMaster_ || cloneMaster_->freeingDataController_ || !cloneMaster_->dataController_) return;
  TcxCustomDataController* master = cloneMaster_->dataController_;
  TcxCustomDataRelationList* relations = master->GetRelations();
  // A clone freed by someone else than its master record must not be freed again there.
  for (int r = 0; r < master->GetRecordCount(); ++r)
    if (TcxDetailObject* detail = relations->GetStoredDetailObject(r))
      for (int i = 0; i < detail->InfoCount(); ++i)
        if (TcxDetailInfoObject* info = detail->GetInfoObject(i); info && info->LinkObject == this)
          info->LinkObject = nullptr;
}

// ---------------------------------------------------------------------------------
// Handlers and settings

TcxCustomGridController* TcxCustomGridView::Controller() {
  // This and the following accessors create the parts on first use. The result can still be null
  // while the parts are being built or once the view is being destroyed.
  CheckSubObjects();
  return controller_;
}
TcxCustomDataController* TcxCustomGridView::DataController() {
  CheckSubObjects();
  return dataController_;
}
TcxCustomGridPainter* TcxCustomGridView::Painter() {
  CheckSubObjects();
  return painter_;
}
TcxCustomGridViewData* TcxCustomGridView::ViewData() {
  CheckSubObjects();
  return viewData_;
}
TcxCustomGridViewInfo* TcxCustomGridView::ViewInfo() {
  CheckSubObjects();
  return viewInfo_;
}
TcxCustomGridViewInfoCache* TcxCustomGridView::ViewInfoCache() {
  CheckSubObjects();
  return viewInfoCache_;
}
TcxCustomGridBackgroundBitmaps* TcxCustomGridView::BackgroundBitmaps() {
  CheckSubObjects();
  return backgroundBitmaps_;
}
TcxCustomGridOptionsBehavior* TcxCustomGridView::OptionsBehavior() {
  CheckSubObjects();
  return optionsBehavior_;
}
TcxCustomGridOptionsData* TcxCustomGridView::OptionsData() {
  CheckSubObjects();
  return optionsData_;
}
TcxCustomGridOptionsSelection* TcxCustomGridView::OptionsSelection() {
  CheckSubObjects();
  return optionsSelection_;
}
TcxCustomGridOptionsView* TcxCustomGridView::OptionsView() {
  CheckSubObjects();
  return optionsView_;
}
TcxCustomGridViewStyles* TcxCustomGridView::Styles() {
  CheckSubObjects();
  return styles_;
}

void TcxCustomGridView::SetBackgroundBitmaps(TcxCustomGridBackgroundBitmaps* Value) {
  BackgroundBitmaps()->Assign(Value);
}
void TcxCustomGridView::SetOptionsBehavior(TcxCustomGridOptionsBehavior* Value) { OptionsBehavior()->Assign(Value); }
void TcxCustomGridView::SetOptionsData(TcxCustomGridOptionsData* Value) { OptionsData()->Assign(Value); }
void TcxCustomGridView::SetOptionsSelection(TcxCustomGridOptionsSelection* Value) { OptionsSelection()->Assign(Value); }
void TcxCustomGridView::SetOptionsView(TcxCustomGridOptionsView* Value) { OptionsView()->Assign(Value); }
void TcxCustomGridView::SetStyles(TcxCustomGridViewStyles* Value) { Styles()->Assign(Value); }

// The class getters decide which types CreateOptions and CreateHandlers instantiate; here they
// name the base classes.
TcxCustomGridViewInfoCacheClass TcxCustomGridView::GetViewInfoCacheClass() {
  return cxClassRef<TcxCustomGridViewInfoCacheClass, TcxCustomGridViewInfoCache>;
}
TcxCustomGridBackgroundBitmapsClass TcxCustomGridView::GetBackgroundBitmapsClass() {
  return cxClassRef<TcxCustomGridBackgroundBitmapsClass, TcxCustomGridBackgroundBitmaps>;
}
TcxCustomGridOptionsBehaviorClass TcxCustomGridView::GetOptionsBehaviorClass() {
  return cxClassRef<TcxCustomGridOptionsBehaviorClass, TcxCustomGridOptionsBehavior>;
}
TcxCustomGridOptionsDataClass TcxCustomGridView::GetOptionsDataClass() {
  return cxClassRef<TcxCustomGridOptionsDataClass, TcxCustomGridOptionsData>;
}
TcxCustomGridOptionsSelectionClass TcxCustomGridView::GetOptionsSelectionClass() {
  return cxClassRef<TcxCustomGridOptionsSelectionClass, TcxCustomGridOptionsSelection>;
}
TcxCustomGridOptionsViewClass TcxCustomGridView::GetOptionsViewClass() {
  return cxClassRef<TcxCustomGridOptionsViewClass, TcxCustomGridOptionsView>;
}
TcxCustomGridViewStylesClass TcxCustomGridView::GetStylesClass() {
  return cxClassRef<TcxCustomGridViewStylesClass, TcxCustomGridViewStyles>;
}

// The list serves NotifyOptions and holds plain pointers. DestroyOptions frees the settings
// through their own fields and then merely empties it.
void TcxCustomGridView::AddOptions(TcxCustomGridOptions* AOptions) { options_.Add(AOptions); }
void TcxCustomGridView::RemoveOptions(TcxCustomGridOptions* AOptions) { options_.Remove(AOptions); }

void TcxCustomGridView::NotifyOptions(TComponent* AComponent, TOperation AOperation) {
  // plain loop: the view's own options, which only drop their references to the component.
  for (int i = 0; i < options_.Count(); ++i)
    static_cast<TcxCustomGridOptions*>(options_.Items(i))->Notification(AComponent, AOperation);
}

// Ties a link to the view in both directions. The link belongs to the caller and must stay alive
// until it is removed or the view clears it.
void TcxCustomGridView::AddViewLink(TcxGridViewLink* ALink) {
  ALink->GridView = this;
  viewLinks_.Add(ALink);
}

void TcxCustomGridView::RemoveViewLink(TcxGridViewLink* ALink) { viewLinks_.Remove(ALink); }

// Tells the link holders that the view is going by nulling their pointers, so they neither use the
// view nor try to unregister from it later.
void TcxCustomGridView::ClearViewLinks() {
  for (int i = 0; i < viewLinks_.Count(); ++i) static_cast<TcxGridViewLink*>(viewLinks_.Items(i))->GridView = nullptr;
  viewLinks_.Clear();
}

// Lets code that calls out of the view find out afterwards whether the view survived:
// link_.GridView turns null when the view is destroyed. The link is part of the guard and leaves
// the view's list with it.
TcxGridViewGuard::TcxGridViewGuard(TcxCustomGridView* AView) { AView->AddViewLink(&link_); }

TcxGridViewGuard::~TcxGridViewGuard() {
  if (link_.GridView) link_.GridView->RemoveViewLink(&link_);
}

// ---------------------------------------------------------------------------------
// Component framework

void TcxCustomGridView::Assign(TPersistent* Source) {
  // A source that is no grid view is left to the inherited method.
  auto* source = dynamic_cast<TcxCustomGridView*>(Source);
  if (!source) {
    TcxControlChildComponent::Assign(Source);
    return;
  }
  // The setters below each raise their own change; the lock gathers them until everything has been
  // copied.
  BeginUpdate();
  auto end = Finally([this] { EndUpdate(); });
  // The data controller is taken over before the view's settings, and its own settings follow
  // after them.
  AssignDataController(source);
  DoAssign(source);
  AssignDataControllerSettings(source);
}

void TcxCustomGridView::AssignDataController(TcxCustomGridView* ASource) {
  DataController()->Assign(ASource->DataController());
}

void TcxCustomGridView::AssignDataControllerSettings(TcxCustomGridView* ASource) {
  DataController()->Assign(ASource->DataController());
}

// Copies through the setters, so a value that is already equal causes no change. Callers should
// hold an update lock, as Assign does, since each differing value calls Changed.
void TcxCustomGridView::DoAssign(TcxCustomGridView* ASource) {
  BackgroundBitmaps()->Assign(ASource->BackgroundBitmaps());
  SetDragMode(ASource->DragMode());
  OptionsBehavior()->Assign(ASource->OptionsBehavior());
  OptionsData()->Assign(ASource->OptionsData());
  OptionsSelection()->Assign(ASource->OptionsSelection());
  OptionsView()->Assign(ASource->OptionsView());
  SetPopupMenu(ASource->PopupMenu());
  Styles()->Assign(ASource->Styles());
  // Takes effect only when this view is a pattern; SetSynchronization ignores the call on others.
  SetSynchronization(ASource->Synchronization());
  SetOnDblClick(ASource->OnDblClick());
  SetOnDragDrop(ASource->OnDragDrop());
  SetOnDragOver(ASource->OnDragOver());
  SetOnEndDrag(ASource->OnEndDrag());
  SetOnKeyDown(ASource->OnKeyDown());
  SetOnKeyPress(ASource->OnKeyPress());
  SetOnKeyUp(ASource->OnKeyUp());
  SetOnMouseDown(ASource->OnMouseDown());
  SetOnMouseMove(ASource->OnMouseMove());
  SetOnMouseUp(ASource->OnMouseUp());
  SetOnMouseWheel(ASource->OnMouseWheel());
  SetOnMouseWheelDown(ASource->OnMouseWheelDown());
  SetOnMouseWheelUp(ASource->OnMouseWheelUp());
  SetOnStartDrag(ASource->OnStartDrag());
  SetOnGetStoredProperties(ASource->OnGetStoredProperties());
  SetOnGetStoredPropertyValue(ASource->OnGetStoredPropertyValue());
  SetOnSetStoredPropertyValue(ASource->OnSetStoredPropertyValue());
  AfterAssign();
}

void TcxCustomGridView::Loaded() {
  // The inherited call comes first because it ends the loading state. Until then AddChange would
  // throw away the size change that DoLoaded requests.
  TcxControlChildComponent::Loaded();
  DoLoaded();
  DataController()->FlushDeferredNotifications();
  AfterAssign();
}

void TcxCustomGridView::DoLoaded() { SizeChanged(false, false); }

void TcxCustomGridView::Notification(TComponent* AComponent, TOperation Operation) {
  TcxControlChildComponent::Notification(AComponent, Operation);
  NotifyOptions(AComponent, Operation);
}

void TcxCustomGridView::SetName(const AnsiString& NewName) {
  TcxControlChildComponent::SetName(NewName);
  if (grid_) grid_->GridNotifyDesigner();
}

// The data controller contributes only if it implements the owner interface, and the styles only
// while they exist.
void TcxCustomGridView::CollectFakeComponentLinks(TList* AList) {
  TcxControlChildComponent::CollectFakeComponentLinks(AList);
  if (auto* owner = Supports<IcxGridDataControllerOwner>(DataController())) owner->GetFakeComponentLinks(AList);
  if (Styles()) Styles()->GetFakeComponentLinks(AList);
}

// A detail view also counts as being destroyed when its master is, and the question climbs the
// whole chain of masters. The field is read directly so that merely asking does not create the
// parts.
bool TcxCustomGridView::IsDestroying() {
  if (TcxControlChildComponent::IsDestroying() || destroyingView_) return true;
  if (!dataController_ || !dataController_->IsDetail()) return false;
  TcxCustomGridView* master = GetMasterGridView();
  return master && master->IsDestroying();
}

// Moves the view from one control to another, or detaches it when Value is null. The old control
// is released completely before the inherited call replaces it, since Control() and grid_ still
// refer to it until then.
void TcxCustomGridView::SetControl(TcxControl* Value) {
  if (Value == Control()) return;
  if (TcxControl* old = Control()) {
    // The fields are used instead of the accessors here: a view without parts has nothing to
    // detach, and none should be created for it.
    if (styles_) old->RemoveFontListener(styles_);
    TcxGridSite* site = viewInfo_ ? viewInfo_->Site() : nullptr;
    if (site && site->Owner() == old) old->RemoveComponent(site);
    if (grid_) grid_->UnregisterView(this);
  }
  TcxControlChildComponent::SetControl(Value);
  // Stays null for a control that is not a grid. Changes are then executed at once instead of
  // being queued, see AddChange.
  grid_ = dynamic_cast<TcxCustomGrid*>(Value);
  if (!Value) return;
  // The first control becomes the parent for storing and remains so when the view later moves to
  // another one. A view held by a repository gets no storing control.
  if (!storingControl_ && !repository_) storingControl_ = Value;
  if (grid_) grid_->RegisterView(this);
  // GetSite creates the parts if they are still missing. The control becomes the site's owner only
  // if the site has none yet.
  if (TcxGridSite* site = GetSite(); site && !site->Owner()) Value->InsertComponent(site);
  if (Styles()) Value->AddFontListener(Styles());
}

// Updating and Updated form a pair: the lock taken here is released at the end of Updated, so both
// inherited calls run inside it.
void TcxCustomGridView::Updating() {
  BeginUpdate();
  TcxControlChildComponent::Updating();
}

void TcxCustomGridView::Updated() {
  TcxControlChildComponent::Updated();
  EndUpdate();
}

// The storing control takes precedence over the repository; the result is null when the view has
// neither.
TComponent* TcxCustomGridView::GetParentComponent() const {
  if (storingControl_) return storingControl_;
  return repository_;
}

bool TcxCustomGridView::HasParent() const { return storingControl_ || repository_; }

void TcxCustomGridView::SetParentComponent(TComponent* Value) {
  TcxControlChildComponent::SetParentComponent(Value);
  if (auto* repository = dynamic_cast<TcxGridViewRepository*>(Value)) GridAddView(repository, this);
}

void TcxCustomGridView::ReadState(TComponent* ReaderParent) {
  // A view without a parent accepts the reader's parent only if that is a grid or a repository;
  // any other case is handled by the inherited method.
  if (!HasParent() && (Is<TcxCustomGrid>(ReaderParent) || Is<TcxGridViewRepository>(ReaderParent)))
    SetParentComponent(ReaderParent);
  else TcxControlChildComponent::ReadState(ReaderParent);
}

// ---------------------------------------------------------------------------------
// Published settings kept by the site

TDragMode TcxCustomGridView::DragMode() { return GetSite()->DragMode(); }

// The site holds the value, and the view only reports a real difference. A plain change requests
// no layout or size work, just synchronization.
void TcxCustomGridView::SetDragMode(TDragMode Value) {
  if (GetSite()->DragMode() == Value) return;
  GetSite()->SetDragMode(Value);
  Changed(vckPlain);
}

TComponent* TcxCustomGridView::PopupMenu() { return GetSite()->PopupMenu(); }

void TcxCustomGridView::SetPopupMenu(TComponent* Value) {
  if (GetSite()->PopupMenu() == Value) return;
  GetSite()->SetPopupMenu(Value);
  Changed(vckPlain);
}

// A clone answers with its pattern's flag, so a pattern and its clones cannot disagree.
bool TcxCustomGridView::Synchronization() const {
  return patternGridView_ ? patternGridView_->synchronization_ : synchronization_;
}

void TcxCustomGridView::SetSynchronization(bool Value) {
  // Only a pattern can switch the flag. On a clone or an ordinary view the call has no effect.
  if (!IsPattern() || synchronization_ == Value) return;
  synchronization_ = Value;
  // Switching on passes the settings to the clones, at once or when the update lock ends.
  // Switching off also drops a request that was still waiting for that end.
  if (Value) NotifySynchronization(true);
  else synchronizationRequested_ = false;
}

// The site keeps the view's control events; a setter that changes one is a plain change.
#define CX_GRID_VIEW_SITE_EVENT(Name, Type)                  \
  Type TcxCustomGridView::Name() { return GetSite()->Name; } \
  void TcxCustomGridView::Set##Name(Type Value) {            \
    if (GetSite()->Name == Value) return;                    \
    GetSite()->Name = Value;                                 \
    Changed(vckPlain);                                       \
  }

// The macro uses the name for the view's accessor and for the site's member alike, so both must be
// spelled the same.
CX_GRID_VIEW_SITE_EVENT(OnDblClick, TNotifyEvent)
CX_GRID_VIEW_SITE_EVENT(OnDragDrop, TDragDropEvent)
CX_GRID_VIEW_SITE_EVENT(OnDragOver, TDragOverEvent)
CX_GRID_VIEW_SITE_EVENT(OnEndDrag, TEndDragEvent)
CX_GRID_VIEW_SITE_EVENT(OnKeyDown, TKeyEvent)
CX_GRID_VIEW_SITE_EVENT(OnKeyPress, TKeyPressEvent)
CX_GRID_VIEW_SITE_EVENT(OnKeyUp, TKeyEvent)
CX_GRID_VIEW_SITE_EVENT(OnMouseDown, TMouseEvent)
CX_GRID_VIEW_SITE_EVENT(OnMouseMove, TMouseMoveEvent)
CX_GRID_VIEW_SITE_EVENT(OnMouseUp, TMouseEvent)
CX_GRID_VIEW_SITE_EVENT(OnMouseWheel, TMouseWheelEvent)
CX_GRID_VIEW_SITE_EVENT(OnMouseWheelDown, TMouseWheelUpDownEvent)
CX_GRID_VIEW_SITE_EVENT(OnMouseWheelUp, TMouseWheelUpDownEvent)
CX_GRID_VIEW_SITE_EVENT(OnStartDrag, TStartDragEvent)
#undef CX_GRID_VIEW_SITE_EVENT

void TcxCustomGridView::SetOnGetStoredProperties(TcxGridViewGetStoredPropertiesEvent Value) {
  // Unlike the control events above, the three stored property events are kept in the view itself.
  if (onGetStoredProperties_ == Value) return;
  onGetStoredProperties_ = Value;
  Changed(vckPlain);
}

void TcxCustomGridView::SetOnGetStoredPropertyValue(TcxGridViewGetStoredPropertyValueEvent Value) {
  if (onGetStoredPropertyValue_ == Value) return;
  onGetStoredPropertyValue_ = Value;
  Changed(vckPlain);
}

void TcxCustomGridView::SetOnSetStoredPropertyValue(TcxGridViewSetStoredPropertyValueEvent Value) {
  if (onSetStoredPropertyValue_ == Value) return;
  onSetStoredPropertyValue_ = Value;
  Changed(vckPlain);
}

// ---------------------------------------------------------------------------------
// Derived queries

TcxGridSite* TcxCustomGridView::GetSite() {
  CheckSubObjects();
  // Null while the view has no view info, which is the case during its creation and after
  // DestroyHandlers.
  return viewInfo_ ? viewInfo_->Site() : nullptr;
}

bool TcxCustomGridView::IsPattern() {
  TcxCustomDataController* dc = DataController();
  return dc && dc->IsDetailTemplate();
}

bool TcxCustomGridView::IsDetail() {
  TcxCustomDataController* dc = DataController();
  return dc && dc->IsDetail();
}

// Finds the master through the data controllers. The result is null for a view that is no detail,
// and for a master data controller that does not belong to a grid view.
TcxCustomGridView* TcxCustomGridView::GetMasterGridView() {
  if (!IsDetail()) return nullptr;
  auto* owner = Supports<IcxGridDataControllerOwner>(DataController()->GetMasterDataController());
  return owner ? owner->GetGridView() : nullptr;
}

int TcxCustomGridView::GetMasterRecordIndex() {
  TcxCustomDataController* dc = DataController();
  return dc ? dc->GetMasterRecordIndex() : -1;
}

// Turns the master record into the row it has in the master data controller, as the two orders may
// differ. The result is -1 without a master record or a master.
int TcxCustomGridView::GetMasterGridRecordIndex() {
  const int record = GetMasterRecordIndex();
  if (record == -1) return -1;
  TcxCustomDataController* master = DataController()->GetMasterDataController();
  return master ? master->GetRowIndexByRecordIndex(record, false) : -1;
}

TcxCustomGridView* TcxCustomGridView::GetPatternGridView() { return patternGridView_ ? patternGridView_ : this; }

bool TcxCustomGridView::IsMaster() { return level_ && level_->VisibleCount() > 0; }

bool TcxCustomGridView::IsFocusedView() { return grid_ && grid_->FocusedView() == this; }

// Climbs from master to master. With A over B over C, C finds A at the second step; A is not a
// detail of itself because the search starts at its master. The limit of 256 steps ends the walk
// if the chain should loop.
bool TcxCustomGridView::IsDetailOf(TcxCustomGridView* AView) {
  int depth = 0;
  for (TcxCustomGridView* m = GetMasterGridView(); m && depth < 256; m = m->GetMasterGridView(), ++depth)
    if (m == AView) return true;
  return false;
}

// At design time synchronization is on regardless of the flag; otherwise the pattern's flag
// decides.
bool TcxCustomGridView::IsSynchronizable() {
  return GetPatternGridView()->synchronization_ || ComponentState().Contains(csDesigning);
}

// ---------------------------------------------------------------------------------
// Virtual answers

bool TcxCustomGridView::CanFocus() { return IsVisibleFor(level_ && level_->IsVisibleInChain()); }

bool TcxCustomGridView::GetGridTabStop() { return grid_ && grid_->GridTabStop(); }

// A pattern is not visible by the rule in IsVisibleFor, yet it has to process changes, so it is
// admitted separately. Without a grid the answer is false.
bool TcxCustomGridView::CanProcessChanges() { return (GetVisible() || IsPattern()) && grid_; }

// CanFocus and GetVisible share this rule and differ only in the level test they pass in. A
// pattern is not visible, a detail view is visible if its master shows it, and other views follow
// their level.
bool TcxCustomGridView::IsVisibleFor(bool ALevelVisible) {
  if (!ALevelVisible || IsPattern()) return false;
  if (IsDetail()) {
    TcxCustomGridView* master = GetMasterGridView();
    return master && master->IsDetailVisible(this);
  }
  return true;
}

bool TcxCustomGridView::IsControlFocused() { return grid_ && grid_->IsFocused(); }

bool TcxCustomGridView::GetVisible() { return !IsDestroying() && IsVisibleFor(level_ && level_->ActuallyVisible()); }

void TcxCustomGridView::ActiveChanged(bool AActive) {
  if (AActive) {
    // The data controller is brought up to date before the controller learns of the activation, so
    // the controller works on current data.
    DataController()->SyncOnActivation();
    Controller()->ViewActivated();
  } else {
    Controller()->ViewDeactivated();
  }
}

// Here the call is just handed down through the clones; a view without clones does nothing.
void TcxCustomGridView::RefreshClones() {
  for (int i = 0; i < GetCloneCount(); ++i) GetClone(i)->RefreshClones();
}

void TcxCustomGridView::SetLevel(TcxGridLevel* Value) {
  if (level_ == Value) return;
  level_ = Value;
  // Uses the view info only if it already exists, so assigning a level does not create the parts.
  if (TcxGridSite* site = viewInfo_ ? viewInfo_->Site() : nullptr) site->UpdateTabStopFromLevel();
}

void TcxCustomGridView::UpdateSiteTabStop(bool AAllow) {
  if (TcxGridSite* site = GetSite()) site->SetTabStop(AAllow && GetGridTabStop());
}

// AKeepMaster matters only for a size change; a layout change does not take it.
void TcxCustomGridView::BoundsChanged(bool AUpdateViewOnly, bool AKeepMaster) {
  if (HasSizeChanges()) SizeChanged(AUpdateViewOnly, AKeepMaster);
  else LayoutChanged(AUpdateViewOnly);
}

// ---------------------------------------------------------------------------------
// Stored properties

AnsiString TcxCustomGridView::GetStoredObjectName() { return storingName_.empty() ? Name() : storingName_; }

bool TcxCustomGridView::GetStoredProperties(TStrings* AProperties) {
  if (onGetStoredProperties_) onGetStoredProperties_(this, AProperties);
  return true;
}

void TcxCustomGridView::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
  if (onGetStoredPropertyValue_) onGetStoredPropertyValue_(this, AName, AValue);
}

void TcxCustomGridView::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
  if (onSetStoredPropertyValue_) onSetStoredPropertyValue_(this, AName, AValue);
}

void TcxCustomGridView::DeleteStoredObject(const AnsiString& /*AObjectName*/, TObject* AObject) { FreeObject(AObject); }

void TcxCustomGridView::AssignLayout(TcxCustomGridView* ALayoutView) {
  BeginUpdate();
  auto end = Finally([this] { EndUpdate(); });
  DoAssignLayout(ALayoutView);
}

// ---------------------------------------------------------------------------------
// Change requests

void TcxCustomGridView::Changed(int AKind) {
  // The lock brings the requested change and the synchronization into one update.
  BeginUpdate();
  auto end = Finally([this] { EndUpdate(); });
  if (AKind == vckLayout) LayoutChanged(true);
  else if (AKind == vckSize) SizeChanged(false, false);
  // The view is locked here, so this can only record the request; EndUpdate carries it out with
  // the outermost lock. Three setters called between one BeginUpdate and EndUpdate thus lead to a
  // single synchronization.
  NotifySynchronization(true);
}

bool TcxCustomGridView::LayoutChanged(bool AForThisView) {
  return AddChange(new TcxGridLayoutChange(AForThisView ? this : nullptr));
}

bool TcxCustomGridView::SizeChanged(bool AUpdateViewOnly, bool AKeepMaster) {
  // Without a grid there is nothing beyond the view to update, so the change is limited to the
  // view.
  return AddChange(new TcxGridSizeChange(this, AKeepMaster, AUpdateViewOnly || !grid_));
}

bool TcxCustomGridView::ViewChanged() { return AddChange(TcxGridViewChange::CreateWhole(this)); }

bool TcxCustomGridView::InvalidateRect(const TRect& R) {
  if (IsRectEmpty(R)) return false;
  return AddChange(new TcxGridViewChange(this, R));
}

// Takes over the change object: callers must not use or free it after the call, whatever the
// result. False means that the change was dropped.
bool TcxCustomGridView::AddChange(TcxCustomGridChange* AChange) {
  // Changes raised while the view loads, dies or calculates its layout are discarded, not kept for
  // later.
  if (IsLoading() || IsDestroying() || !viewInfo_ || viewInfo_->IsCalculating()) {
    AChange->Free();
    return false;
  }
  if (grid_) {
    grid_->GridAddChange(AChange);
  } else {
    AChange->SetControl(nullptr);
    // Without a grid there is no queue. The change runs immediately and is freed even if it
    // throws.
    auto free = Finally([AChange] { AChange->Free(); });
    AChange->Execute();
  }
  return true;
}

// ---------------------------------------------------------------------------------
// Update locking

void TcxCustomGridView::BeginUpdate() {
  // Locks the grid, the view and the data controller, in this order. Each call needs one EndUpdate
  // or CancelUpdate, which release the three in reverse.
  if (grid_) grid_->GridBeginUpdate();
  update_.Begin();
  if (TcxCustomDataController* dc = DataController()) dc->BeginUpdate();
}

void TcxCustomGridView::EndUpdate() {
  // The grid is remembered because releasing the other locks can run code that changes grid_; the
  // unlock must reach the same grid. Being declared first, it also runs last.
  TcxCustomGrid* grid = grid_;
  auto unlockGrid = Finally([grid] {
    if (grid) grid->GridEndUpdate();
  });
  if (TcxCustomDataController* dc = DataController()) dc->EndUpdate();
  if (update_.Locked()) {
    // The lock goes even when the synchronization fails: a view must not stay locked.
    auto unlock = Finally([this] { update_.End(); });
    // A count of 1 means that the outermost lock is about to go. The synchronization runs while
    // that lock is still held, so a pattern's own BeginUpdate and EndUpdate inside it go from 1 to
    // 2 and back and do not get here a second time.
    if (update_.Count() == 1 && synchronizationRequested_) NotifySynchronization(false);
  }
}

void TcxCustomGridView::CancelUpdate() {
  TcxCustomGrid* grid = grid_;
  auto unlockGrid = Finally([grid] {
    if (grid) grid->GridCancelUpdate();
  });
  // The data controller has no cancelling counterpart here; its lock is ended normally to keep its
  // count balanced.
  if (TcxCustomDataController* dc = DataController()) dc->EndUpdate();
  if (update_.End()) synchronizationRequested_ = false;
}

// ---------------------------------------------------------------------------------
// Focus, clones and synchronization

void TcxCustomGridView::SetFocused(bool Value) {
  // Passing false to a view that is not focused does nothing, so it cannot take the focus away
  // from another view.
  if (!grid_ || Value == IsFocusedView()) return;
  grid_->GridSetFocusedView(Value ? this : nullptr);
}

void TcxCustomGridView::AddClone(TcxCustomGridView* AClone) {
  // Adding the same clone twice keeps one entry, so it is synchronized once per pass.
  if (clones_.IndexOf(AClone) < 0) clones_.Add(AClone);
  AClone->patternGridView_ = this;
}

void TcxCustomGridView::RemoveClone(TcxCustomGridView* AClone) {
  clones_.Remove(AClone);
  AClone->patternGridView_ = nullptr;
}

// Sends this view's settings on: a pattern to its clones, any other view to its pattern. Nothing
// is sent while settings are being received, as they would go straight back, nor while newer ones
// are pending, as this view's own are outdated then.
void TcxCustomGridView::NotifySynchronization(bool AMayPostpone) {
  if (IsLoading() || IsDestroying() || !grid_ || !IsSynchronizable() || assigningFromView_ || synchronizationPending_)
    return;
  if (AMayPostpone && update_.Locked()) {
    synchronizationRequested_ = true;
    return;
  }
  // Stops the echo. When clone A changes, the pattern takes its settings and passes them to all
  // clones, A included; A finds this flag set in SynchronizeFrom and returns.
  synchronizing_ = true;
  auto done = Finally([this] {
    synchronizing_ = false;
    synchronizationRequested_ = false;
  });
  if (IsPattern()) {
    BeginUpdate();
    auto end = Finally([this] { EndUpdate(); });
    // A clone may go while it takes the settings: the list is read afresh each time.
    for (int i = 0; i < GetCloneCount(); ++i) GetClone(i)->SynchronizeFrom(this);
  } else {
    // A view without a pattern gets itself here, and the flag set above makes that call return at
    // once.
    GetPatternGridView()->SynchronizeFrom(this);
  }
}

void TcxCustomGridView::SynchronizeFrom(TcxCustomGridView* ASource) {
  if (!IsSynchronizable() || synchronizing_ || assigningFromView_) return;
  // Only a view that is neither a pattern nor visible may wait, and only if the option allows it.
  // A pattern has to take the settings at once because the other clones get them from it.
  if (!OptionsBehavior()->PostponedSynchronization() || IsPattern() || GetVisible()) {
    // Declared before the lock and therefore run after EndUpdate: a pending flag from an earlier
    // call still keeps this view from sending settings back while the lock is released.
    auto clearPending = Finally([this] { synchronizationPending_ = false; });
    BeginUpdate();
    auto end = Finally([this] { EndUpdate(); });
    AssignFromView(ASource);
    // The lock is held, so this records a request, and the EndUpdate that follows passes the
    // settings on to the clones.
    if (IsPattern()) NotifySynchronization(true);
  } else {
    // Nothing is copied; the mark also keeps this view from sending its outdated settings until a
    // later SynchronizeFrom brings in the current ones.
    synchronizationPending_ = true;
  }
}

void TcxCustomGridView::AssignFromView(TcxCustomGridView* ASource) {
  // The setters called by Assign end in NotifySynchronization, which this flag silences. It is
  // cleared even if the assignment throws, or the view would stay cut off from synchronization.
  assigningFromView_ = true;
  auto done = Finally([this] { assigningFromView_ = false; });
  Assign(ASource);
}

// ---------------------------------------------------------------------------------
// Published

void TcxCustomGridView::Publish(TPublisher<TcxCustomGridView>& p) {
  p.Prop("DragMode", &TcxCustomGridView::DragMode, &TcxCustomGridView::SetDragMode).Default(dmManual);
  p.Reference("PopupMenu", &TcxCustomGridView::PopupMenu, &TcxCustomGridView::SetPopupMenu);
  // The default has to agree with the constructor, which switches synchronization on.
  p.Prop("Synchronization", &TcxCustomGridView::Synchronization, &TcxCustomGridView::SetSynchronization).Default(1);
  // The events are set through the same setters as in code. While the view is loading, AddChange
  // and NotifySynchronization both decline, so reading them starts no layout or synchronization.
  p.Event("OnDblClick", &TcxCustomGridView::OnDblClick, &TcxCustomGridView::SetOnDblClick);
  p.Event("OnDragDrop", &TcxCustomGridView::OnDragDrop, &TcxCustomGridView::SetOnDragDrop);
  p.Event("OnDragOver", &TcxCustomGridView::OnDragOver, &TcxCustomGridView::SetOnDragOver);
  p.Event("OnEndDrag", &TcxCustomGridView::OnEndDrag, &TcxCustomGridView::SetOnEndDrag);
  p.Event("OnKeyDown", &TcxCustomGridView::OnKeyDown, &TcxCustomGridView::SetOnKeyDown);
  p.Event("OnKeyPress", &TcxCustomGridView::OnKeyPress, &TcxCustomGridView::SetOnKeyPress);
  p.Event("OnKeyUp", &TcxCustomGridView::OnKeyUp, &TcxCustomGridView::SetOnKeyUp);
  p.Event("OnMouseDown", &TcxCustomGridView::OnMouseDown, &TcxCustomGridView::SetOnMouseDown);
  p.Event("OnMouseMove", &TcxCustomGridView::OnMouseMove, &TcxCustomGridView::SetOnMouseMove);
  p.Event("OnMouseUp", &TcxCustomGridView::OnMouseUp, &TcxCustomGridView::SetOnMouseUp);
  p.Event("OnMouseWheel", &TcxCustomGridView::OnMouseWheel, &TcxCustomGridView::SetOnMouseWheel);
  p.Event("OnMouseWheelDown", &TcxCustomGridView::OnMouseWheelDown, &TcxCustomGridView::SetOnMouseWheelDown);
  p.Event("OnMouseWheelUp", &TcxCustomGridView::OnMouseWheelUp, &TcxCustomGridView::SetOnMouseWheelUp);
  p.Event("OnStartDrag", &TcxCustomGridView::OnStartDrag, &TcxCustomGridView::SetOnStartDrag);
  p.Event("OnGetStoredProperties", &TcxCustomGridView::OnGetStoredProperties,
          &TcxCustomGridView::SetOnGetStoredProperties);
  p.Event("OnGetStoredPropertyValue", &TcxCustomGridView::OnGetStoredPropertyValue,
          &TcxCustomGridView::SetOnGetStoredPropertyValue);
  p.Event("OnSetStoredPropertyValue", &TcxCustomGridView::OnSetStoredPropertyValue,
          &TcxCustomGridView::SetOnSetStoredPropertyValue);
  p.Event("DataControllerEvents", &TcxCustomGridView::DataControllerEvents,
          &TcxCustomGridView::SetDataControllerEvents);
  p.Event("StylesEvents", &TcxCustomGridView::StylesEvents, &TcxCustomGridView::SetStylesEvents);
}
