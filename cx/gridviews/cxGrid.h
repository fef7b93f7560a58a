// The grid control's services that the views rely on: the change queue with its lock,
// the focused view and the active level, notifications to the grid's listeners, the
// focus flag, the designer and navigator hooks and the delayed open on drag-over; a
// view repository that holds views outside any grid control.
#pragma once

#include "cx/gridviews/cxGridCustomView.h"
#include "cx/gridviews/cxGridLevel.h"

#include <vector>

// What the grid tells its listeners. Kind 3 carries 1 when the menu key asked for the
// context popup (null for the right mouse button); kind 5 carries the key message, which
// a listener marks handled through its Result.
BRI_ENUM(TcxGridNotificationKind, gnkReserved0, gnkFocusedRecordChanged, gnkRecordCountChanged, gnkContextMenu,
         gnkCustomization, gnkKeyDown, gnkReserved6, gnkReserved7)
using TcxGridNotificationKinds = TSet<TcxGridNotificationKind>;

struct IcxGridNotificationHandler : IInterface {
  virtual TcxGridNotificationKinds NotificationKinds() = 0;
  virtual void Notify(TcxGridNotificationKind AKind, void* AData) = 0;
};

// The form designer's side of a grid control (design time only).
struct IcxGridDesigner : IInterface {
  virtual void Refresh() = 0;
  virtual void UnselectObject(TObject* AObject) = 0;
};

// The grid control's own controller: its focus and the delayed open on drag-over.
class TcxGridController : public TObject {
  BRI_CLASS(TcxGridController, TObject)
 public:
  explicit TcxGridController(TcxCustomGrid* AControl) : control_(AControl) {}
  ~TcxGridController() override;

  TcxCustomGrid* Control() const { return control_; }
  virtual void FocusChanged();
  TcxCustomGridDragOpenInfo* DragOpenInfo() const { return dragOpenInfo_; }
  TTimer* DragOpenTimer() const { return dragOpenTimer_; }
  void SetDragOpenInfo(TcxCustomGridDragOpenInfo* AInfo);
  void FinishDragOpen();

 private:
  void DragOpenTimerHandler(TObject* Sender);

  TcxCustomGrid* control_;
  TcxCustomGridDragOpenInfo* dragOpenInfo_ = nullptr;
  TTimer* dragOpenTimer_ = nullptr;
};

class TcxCustomGrid : public TcxControl {
  BRI_CLASS(TcxCustomGrid, TcxControl)
 public:
  explicit TcxCustomGrid(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomGrid() override;

  TcxGridLevel* Levels() const { return rootLevel_; }
  TcxGridLevel* ActiveLevel() const { return activeLevel_; }
  void SetActiveLevel(TcxGridLevel* Value) { GridSetActiveLevel(Value); }
  TcxCustomGridView* FocusedView() const { return focusedView_; }
  void SetFocusedView(TcxCustomGridView* Value) { GridSetFocusedView(Value); }
  // The view of the active level.
  TcxCustomGridView* ActiveView() const;
  TcxGridController* Controller() const { return controller_; }
  int ViewCount() const { return views_.Count(); }
  TcxCustomGridView* Views(int Index) const { return static_cast<TcxCustomGridView*>(views_.Items(Index)); }
  int DragOpeningWaitTime() const { return dragOpeningWaitTime_; }
  void SetDragOpeningWaitTime(int Value) { dragOpeningWaitTime_ = Value; }
  // Reports the grid focused whatever window has the focus.
  bool AlwaysFocused() const { return alwaysFocused_; }
  void SetAlwaysFocused(bool Value) { alwaysFocused_ = Value; }
  bool FocusedFlag() const { return focused_; }
  IcxGridDesigner* Designer() const { return designer_; }
  void SetDesigner(IcxGridDesigner* Value) { designer_ = Value; }
  // The tab stop the views' sites take; the grid's own window is never one.
  bool GridTabStop() const { return gridTabStop_; }
  void SetGridTabStop(bool Value);
  int ChangesCount() const { return changes_.Count(); }
  int ChangeLockCount() const { return changeLockCount_.Count(); }

  void AddListener(IcxGridNotificationHandler* AListener);
  void RemoveListener(IcxGridNotificationHandler* AListener);

  // The services of the views.
  void GridBeginUpdate() { changeLockCount_.Begin(); }
  void GridEndUpdate();
  void GridCancelUpdate();
  bool GridIsLocked() const { return changeLockCount_.Locked(); }
  void GridAddChange(TcxCustomGridChange* AChange);
  void GridExecuteChange(TcxCustomGridChange* AChange);
  void GridRemoveViewChanges(TcxCustomGridView* AView);
  void GridSetFocusedView(TcxCustomGridView* AView);
  void GridSetActiveLevel(TcxGridLevel* ALevel);
  void GridCheckFocusedView();
  void GridSendNotification(TcxGridNotificationKind AKind, void* AData);
  void GridSetFocused(bool AFocused);
  void GridNotifyDesigner();
  void GridRefreshNavigators();
  void GridSetDragOpenInfo(TcxCustomGridDragOpenInfo* AInfo) { controller_->SetDragOpenInfo(AInfo); }
  void GridFinishDragOpen() { controller_->FinishDragOpen(); }

  // Hooks the services and the levels call.
  virtual void SizeChanged();
  virtual void LayoutChanged();
  virtual void ViewLayoutChanged(TcxCustomGridView* /*AView*/) {}
  virtual void FocusedViewChanged(TcxCustomGridView* /*APrevView*/, TcxCustomGridView* /*AView*/) {}
  virtual void MakeLevelVisible(TcxGridLevel* /*ALevel*/) {}
  // The grid's own layout: the active view fills the client area.
  virtual void RecalculateLayout();
  // The navigators of the grid's views ask again which buttons are enabled.
  virtual void RefreshNavigators() {}

  bool IsFocused() override;
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

 protected:
  void Paint() override;
  void BoundsChanged() override;
  void FocusChanged() override;
  void GridChangesProcess();
  void GridCancelChanges();

 private:
  friend class TcxCustomGridView;
  void RegisterView(TcxCustomGridView* AView);
  void UnregisterView(TcxCustomGridView* AView) { views_.Remove(AView); }

  TUpdateCounter changeLockCount_;
  TList changes_;
  // The working lists of the queue being processed (nested when a change ends a lock).
  std::vector<TList*> processing_;
  TcxGridLevel* activeLevel_ = nullptr;
  TcxGridLevel* rootLevel_ = nullptr;
  TcxCustomGridView* focusedView_ = nullptr;
  bool focused_ = false;
  bool alwaysFocused_ = false;
  TcxGridController* controller_;
  int dragOpeningWaitTime_ = 800;
  TInterfaceList listeners_;
  IcxGridDesigner* designer_ = nullptr;
  TList views_;
  bool gridTabStop_ = true;
};

// A grid control that form resources place.
class TcxGrid : public TcxCustomGrid {
  BRI_CLASS(TcxGrid, TcxCustomGrid)
 public:
  explicit TcxGrid(TComponent* AOwner) : TcxCustomGrid(AOwner) {}
};

// Holds views outside any grid control.
class TcxGridViewRepository : public TComponent {
  BRI_CLASS(TcxGridViewRepository, TComponent)
 public:
  explicit TcxGridViewRepository(TComponent* AOwner) : TComponent(AOwner) {}
  ~TcxGridViewRepository() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  int Count() const { return items_.Count(); }
  TcxCustomGridView* Items(int Index) const { return static_cast<TcxCustomGridView*>(items_.Items(Index)); }
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

 private:
  friend void GridAddView(TcxGridViewRepository* ARepository, TcxCustomGridView* AView);
  friend void GridRemoveView(TcxGridViewRepository* ARepository, TcxCustomGridView* AView);
  TList items_;
};

void GridAddView(TcxGridViewRepository* ARepository, TcxCustomGridView* AView);
void GridRemoveView(TcxGridViewRepository* ARepository, TcxCustomGridView* AView);
