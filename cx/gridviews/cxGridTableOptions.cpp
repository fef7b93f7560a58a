// The settings objects of a table view: behaviour, customizing, data, selection, view
// parts, content styles and bitmaps, and the filtering settings with the recent filters.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/filter/cxFilterControlDialog.h"
#include "cx/gridviews/filter/cxFilterDialog.h"

#include "platform/core/owned.h"

#include <algorithm>

namespace {
// The common body of most setters below: compare, store, then notify the view with the given kind
// of change. An equal value returns without a notification, so writing the same settings twice
// costs no refresh. T is deduced from both the field and the value, so their types must match
// exactly or the call does not compile.
template <class T>
void SetTableOption(TcxCustomGridOptions* AOptions, T& AField, T Value, int AKind) {
  if (AField == Value) return;
  // The store comes before the notification, so whatever reacts to it reads the new value.
  AField = Value;
  AOptions->Changed(AKind);
}
}  // namespace

// ---------------------------------------------------------------------------------
// Behaviour

void TcxCustomGridTableOptionsBehavior::SetAlwaysShowEditor(bool Value) {
  SetTableOption(this, alwaysShowEditor_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetBestFitMaxRecordCount(int Value) {
  // Clamping happens before the comparison: -5 becomes 0, and if the field already holds 0 no
  // change is reported.
  SetTableOption(this, bestFitMaxRecordCount_, std::max(Value, 0), vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetCellHints(bool Value) { SetTableOption(this, cellHints_, Value, vckPlain); }
void TcxCustomGridTableOptionsBehavior::SetCopyCaptionsToClipboard(bool Value) {
  SetTableOption(this, copyCaptionsToClipboard_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetDragDropText(bool Value) {
  SetTableOption(this, dragDropText_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetDragFocusing(TcxGridDragFocusing Value) {
  SetTableOption(this, dragFocusing_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetDragHighlighting(bool Value) {
  SetTableOption(this, dragHighlighting_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetDragOpening(bool Value) {
  SetTableOption(this, dragOpening_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetDragScrolling(bool Value) {
  SetTableOption(this, dragScrolling_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetGoToNextRecordFromLastCell(bool Value) {
  SetTableOption(this, goToNextRecordFromLastCell_, Value, vckPlain);
}
// Written out rather than passed to SetTableOption because the site's wanted keys have to follow
// the option, and they must be updated before the change is announced.
void TcxCustomGridTableOptionsBehavior::SetFocusCellOnTab(bool Value) {
  if (focusCellOnTab_ == Value) return;
  focusCellOnTab_ = Value;
  // Without a site only the field is stored, and no keys are touched here.
  if (TcxGridSite* site = GetGridView()->GetSite()) {
    // Works on a copy of the key set and writes it back whole, so only the Tab entry changes and
    // other wanted keys survive.
    TcxWantedKeys keys = site->Keys();
    if (Value) keys.Include(wkTab);
    else keys.Exclude(wkTab);
    site->SetKeys(keys);
  }
  Changed(vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetFocusFirstCellOnNewRecord(bool Value) {
  SetTableOption(this, focusFirstCellOnNewRecord_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetGoToNextCellOnEnter(bool Value) {
  SetTableOption(this, goToNextCellOnEnter_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetImmediateEditor(bool Value) {
  SetTableOption(this, immediateEditor_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetIncSearch(bool Value) {
  if (incSearch_ == Value) return;
  // Switching the option off ends a search in progress. This runs before the field is cleared, so
  // the controller still sees the option on while it cancels. Switching it on needs no such step.
  if (!Value)
    if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView()))
      view->GetTableController()->CancelIncSearching();
  incSearch_ = Value;
  Changed(vckPlain);
}
// Keeps a plain pointer compared by identity; null passes through like any other value.
void TcxCustomGridTableOptionsBehavior::SetIncSearchItem(TcxCustomGridTableItem* Value) {
  SetTableOption(this, incSearchItem_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetNavigatorHints(bool Value) {
  SetTableOption(this, navigatorHints_, Value, vckPlain);
}
void TcxCustomGridTableOptionsBehavior::SetMouseDragSelection(bool Value) {
  SetTableOption(this, mouseDragSelection_, Value, vckPlain);
}

// Each name is tied to the ordinary getter and setter, so a write by name goes through the same
// comparison, side effects and notification as a direct call. BestFitMaxRecordCount,
// GoToNextRecordFromLastCell and MouseDragSelection are copied by Assign but are not registered
// here.
void TcxCustomGridTableOptionsBehavior::Publish(TPublisher<TcxCustomGridTableOptionsBehavior>& p) {
  using B = TcxCustomGridTableOptionsBehavior;
  p.Prop("AlwaysShowEditor", &B::AlwaysShowEditor, &B::SetAlwaysShowEditor).Default(0);
  p.Prop("CellHints", &B::CellHints, &B::SetCellHints).Default(0);
  p.Prop("CopyCaptionsToClipboard", &B::CopyCaptionsToClipboard, &B::SetCopyCaptionsToClipboard).Default(1);
  p.Prop("DragDropText", &B::DragDropText, &B::SetDragDropText).Default(0);
  p.Prop("DragFocusing", &B::DragFocusing, &B::SetDragFocusing).Default(dfNone);
  p.Prop("DragHighlighting", &B::DragHighlighting, &B::SetDragHighlighting).Default(1);
  p.Prop("DragOpening", &B::DragOpening, &B::SetDragOpening).Default(1);
  p.Prop("DragScrolling", &B::DragScrolling, &B::SetDragScrolling).Default(1);
  p.Prop("FocusCellOnTab", &B::FocusCellOnTab, &B::SetFocusCellOnTab).Default(0);
  p.Prop("FocusFirstCellOnNewRecord", &B::FocusFirstCellOnNewRecord, &B::SetFocusFirstCellOnNewRecord).Default(0);
  p.Prop("GoToNextCellOnEnter", &B::GoToNextCellOnEnter, &B::SetGoToNextCellOnEnter).Default(0);
  p.Prop("ImmediateEditor", &B::ImmediateEditor, &B::SetImmediateEditor).Default(1);
  p.Prop("IncSearch", &B::IncSearch, &B::SetIncSearch).Default(0);
  // The value is another object rather than a number or flag, so it is registered as a reference
  // and has no default.
  p.Reference("IncSearchItem", &B::IncSearchItem, &B::SetIncSearchItem);
  p.Prop("NavigatorHints", &B::NavigatorHints, &B::SetNavigatorHints).Default(0);
}

// Copies through the setters, so each setting that differs sends its own notification and equal
// ones stay silent. A source of another class, or null, fails the cast and copies nothing here;
// the base class receives the source in either case.
void TcxCustomGridTableOptionsBehavior::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsBehavior*>(Source)) {
    SetAlwaysShowEditor(s->AlwaysShowEditor());
    SetBestFitMaxRecordCount(s->BestFitMaxRecordCount());
    SetCellHints(s->CellHints());
    SetCopyCaptionsToClipboard(s->CopyCaptionsToClipboard());
    SetDragDropText(s->DragDropText());
    SetDragFocusing(s->DragFocusing());
    SetDragHighlighting(s->DragHighlighting());
    SetDragOpening(s->DragOpening());
    SetDragScrolling(s->DragScrolling());
    SetGoToNextRecordFromLastCell(s->GoToNextRecordFromLastCell());
    // Runs the full setter, so this view's site gains or loses the Tab key along with the flag.
    SetFocusCellOnTab(s->FocusCellOnTab());
    SetFocusFirstCellOnNewRecord(s->FocusFirstCellOnNewRecord());
    SetGoToNextCellOnEnter(s->GoToNextCellOnEnter());
    SetImmediateEditor(s->ImmediateEditor());
    // If the source has searching off and this object has it on, the setter also cancels the
    // search running in this view.
    SetIncSearch(s->IncSearch());
    SetIncSearchItem(s->IncSearchItem());
    SetNavigatorHints(s->NavigatorHints());
    SetMouseDragSelection(s->MouseDragSelection());
  }
  TcxCustomGridOptionsBehavior::Assign(Source);
}

// ---------------------------------------------------------------------------------
// Customizing, data, selection, view

void TcxCustomGridTableOptionsCustomize::SetAllowItemFiltering(bool Value) {
  // Reports vckSize, while grouping, moving and sorting below report a plain change.
  SetTableOption(this, allowItemFiltering_, Value, vckSize);
}
void TcxCustomGridTableOptionsCustomize::SetAllowItemGrouping(bool Value) {
  SetTableOption(this, allowItemGrouping_, Value, vckPlain);
}
void TcxCustomGridTableOptionsCustomize::SetCustomizeOptionA(bool Value) {
  SetTableOption(this, customizeOptionA_, Value, vckPlain);
}
void TcxCustomGridTableOptionsCustomize::SetAllowItemMoving(bool Value) {
  SetTableOption(this, allowItemMoving_, Value, vckPlain);
}
void TcxCustomGridTableOptionsCustomize::SetAllowItemSorting(bool Value) {
  SetTableOption(this, allowItemSorting_, Value, vckPlain);
}
void TcxCustomGridTableOptionsCustomize::SetCustomizeOptionB(bool Value) {
  SetTableOption(this, customizeOptionB_, Value, vckSize);
}
// A negative row count is stored as 0.
void TcxCustomGridTableOptionsCustomize::SetItemsPopupMaxRowCount(int Value) {
  SetTableOption(this, itemsPopupMaxRowCount_, std::max(Value, 0), vckPlain);
}

// The same pattern as the behaviour options: the setters do the copying, so their clamping and
// change kinds apply, and the base class is called whatever the source is.
void TcxCustomGridTableOptionsCustomize::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsCustomize*>(Source)) {
    SetAllowItemFiltering(s->AllowItemFiltering());
    SetAllowItemGrouping(s->AllowItemGrouping());
    SetCustomizeOptionA(s->CustomizeOptionA());
    SetAllowItemMoving(s->AllowItemMoving());
    SetAllowItemSorting(s->AllowItemSorting());
    SetCustomizeOptionB(s->CustomizeOptionB());
    SetItemsPopupMaxRowCount(s->ItemsPopupMaxRowCount());
  }
  TcxCustomGridOptions::Assign(Source);
}

void TcxCustomGridTableOptionsData::SetAppending(bool Value) { SetTableOption(this, appending_, Value, vckPlain); }
void TcxCustomGridTableOptionsData::SetCancelOnExit(bool Value) {
  SetTableOption(this, cancelOnExit_, Value, vckPlain);
}
// The navigators are refreshed between the store and the notification. The store must come first,
// since a refresh made earlier would still find the old permission.
void TcxCustomGridTableOptionsData::SetDeleting(bool Value) {
  if (deleting_ == Value) return;
  deleting_ = Value;
  // The cast yields null for a missing view or one that is not a table view, and the refresh is
  // then skipped while the option is still stored and reported.
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) view->RefreshNavigators();
  Changed(vckPlain);
}
void TcxCustomGridTableOptionsData::SetDeletingConfirmation(bool Value) {
  SetTableOption(this, deletingConfirmation_, Value, vckPlain);
}
// Besides refreshing the navigators as deleting and inserting do, turning editing off has to end
// an edit that is under way.
void TcxCustomGridTableOptionsData::SetEditing(bool Value) {
  if (editing_ == Value) return;
  editing_ = Value;
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) {
    // Clears the item being edited before the navigators are refreshed, so they are not updated
    // while an editor is still active. The field is already false at this point.
    if (!Value) view->GetTableController()->EditingController()->SetEditingItem(nullptr);
    view->RefreshNavigators();
  }
  Changed(vckPlain);
}
// Follows the order of SetDeleting: store, refresh the navigators, notify.
void TcxCustomGridTableOptionsData::SetInserting(bool Value) {
  if (inserting_ == Value) return;
  inserting_ = Value;
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) view->RefreshNavigators();
  Changed(vckPlain);
}

// Appending is the one setting here with a default of off; the other five default to on. Writes by
// name use the setters, so a change to Deleting, Editing or Inserting also refreshes the
// navigators.
void TcxCustomGridTableOptionsData::Publish(TPublisher<TcxCustomGridTableOptionsData>& p) {
  using D = TcxCustomGridTableOptionsData;
  p.Prop("Appending", &D::Appending, &D::SetAppending).Default(0);
  p.Prop("CancelOnExit", &D::CancelOnExit, &D::SetCancelOnExit).Default(1);
  p.Prop("Deleting", &D::Deleting, &D::SetDeleting).Default(1);
  p.Prop("DeletingConfirmation", &D::DeletingConfirmation, &D::SetDeletingConfirmation).Default(1);
  p.Prop("Editing", &D::Editing, &D::SetEditing).Default(1);
  p.Prop("Inserting", &D::Inserting, &D::SetInserting).Default(1);
}

// Up to three of these setters refresh the navigators, each only if its value differs. Copying a
// source with editing off also ends an edit active in this view.
void TcxCustomGridTableOptionsData::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsData*>(Source)) {
    SetAppending(s->Appending());
    SetCancelOnExit(s->CancelOnExit());
    SetDeleting(s->Deleting());
    SetDeletingConfirmation(s->DeletingConfirmation());
    SetEditing(s->Editing());
    SetInserting(s->Inserting());
  }
  TcxCustomGridOptionsData::Assign(Source);
}

// Keeps the controller's focused item in step with the option: turning cell selection on focuses
// the first item, turning it off leaves no item focused. The flag is stored first, so the
// controller works with the new setting already in place.
void TcxCustomGridTableOptionsSelection::SetCellSelect(bool Value) {
  if (cellSelect_ == Value) return;
  cellSelect_ = Value;
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) {
    if (Value) view->GetTableController()->FocusFirstItem();
    else view->GetTableController()->SetFocusedItem(nullptr);
  }
  Changed(vckPlain);
}
// This setter and the two after it report a layout change rather than a plain one.
void TcxCustomGridTableOptionsSelection::SetHideFocusRectOnExit(bool Value) {
  SetTableOption(this, hideFocusRectOnExit_, Value, vckLayout);
}
void TcxCustomGridTableOptionsSelection::SetHideSelection(bool Value) {
  SetTableOption(this, hideSelection_, Value, vckLayout);
}
void TcxCustomGridTableOptionsSelection::SetInvertSelect(bool Value) {
  SetTableOption(this, invertSelect_, Value, vckLayout);
}
// There is no field for this option: the data controller holds the state and is asked each time.
// Without a view or a data controller the answer is false.
bool TcxCustomGridTableOptionsSelection::MultiSelect() const {
  TcxCustomGridView* view = const_cast<TcxCustomGridTableOptionsSelection*>(this)->GetGridView();
  return view && view->DataController() && view->DataController()->GetMultiSelect();
}
// Compares against the data controller's state, so a change made there directly is taken into
// account. Turning it on needs a view that has a data controller; setting false without one
// returns at the comparison, because the getter already answers false.
void TcxCustomGridTableOptionsSelection::SetMultiSelect(bool Value) {
  if (MultiSelect() == Value) return;
  GetGridView()->DataController()->SetMultiSelect(Value);
  Changed(vckPlain);
}
void TcxCustomGridTableOptionsSelection::SetUnselectFocusedRecordOnExit(bool Value) {
  SetTableOption(this, unselectFocusedRecordOnExit_, Value, vckPlain);
}

void TcxCustomGridTableOptionsSelection::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsSelection*>(Source)) {
    SetCellSelect(s->CellSelect());
    SetHideFocusRect(s->HideFocusRect());
    SetHideSelection(s->HideSelection());
    SetInvertSelect(s->InvertSelect());
    // Reads the source's data controller and writes to this view's own, since neither options
    // object stores the flag.
    SetMultiSelect(s->MultiSelect());
    SetUnselectFocusedRecordOnExit(s->UnselectFocusedRecordOnExit());
  }
  TcxCustomGridOptionsSelection::Assign(Source);
}

void TcxCustomGridTableOptionsSelection::Publish(TPublisher<TcxCustomGridTableOptionsSelection>& p) {
  using T = TcxCustomGridTableOptionsSelection;
  // The stored test is a function called with the object, so the answer can differ from one
  // instance to another. The downcast is unchecked and relies on the publisher passing an object
  // of this class. InvertSelect and MultiSelect below work the same way.
  p.Prop("CellSelect", &T::CellSelect, &T::SetCellSelect).Stored([](TObject* o) {
    return static_cast<T*>(o)->IsCellSelectStored();
  });
  // Remains reachable by name but is marked as not stored.
  p.Prop("HideFocusRect", &T::HideFocusRect, &T::SetHideFocusRect).Stored(false);
  p.Prop("HideFocusRectOnExit", &T::HideFocusRectOnExit, &T::SetHideFocusRectOnExit).Default(1);
  p.Prop("HideSelection", &T::HideSelection, &T::SetHideSelection).Default(0);
  p.Prop("InvertSelect", &T::InvertSelect, &T::SetInvertSelect).Stored([](TObject* o) {
    return static_cast<T*>(o)->IsInvertSelectStored();
  });
  p.Prop("MultiSelect", &T::MultiSelect, &T::SetMultiSelect).Stored([](TObject* o) {
    return static_cast<T*>(o)->IsMultiSelectStored();
  });
  p.Prop("UnselectFocusedRecordOnExit", &T::UnselectFocusedRecordOnExit, &T::SetUnselectFocusedRecordOnExit).Default(1);
}

void TcxCustomGridTableOptionsView::SetViewOptionA(bool Value) { SetTableOption(this, viewOptionA_, Value, vckSize); }
void TcxCustomGridTableOptionsView::SetCellEndEllipsis(bool Value) {
  SetTableOption(this, cellEndEllipsis_, Value, vckLayout);
}
// Clamps negative line counts to 0 and reports a size change.
void TcxCustomGridTableOptionsView::SetCellTextMaxLineCount(int Value) {
  SetTableOption(this, cellTextMaxLineCount_, std::max(Value, 0), vckSize);
}
void TcxCustomGridTableOptionsView::SetFocusRect(bool Value) { SetTableOption(this, focusRect_, Value, vckLayout); }
// Does not call Changed itself: the follow-up is left to ViewOptionBChanged, which runs after the
// new value is in place and only if the value really changed.
void TcxCustomGridTableOptionsView::SetViewOptionB(bool Value) {
  if (viewOptionB_ == Value) return;
  viewOptionB_ = Value;
  ViewOptionBChanged();
}
void TcxCustomGridTableOptionsView::SetViewOptionC(bool Value) { SetTableOption(this, viewOptionC_, Value, vckLayout); }
void TcxCustomGridTableOptionsView::SetNavigator(bool Value) { SetTableOption(this, navigator_, Value, vckSize); }
// A negative offset becomes 0, so -10 on a field already at 0 changes nothing and reports nothing.
void TcxCustomGridTableOptionsView::SetNavigatorOffset(int Value) {
  SetTableOption(this, navigatorOffset_, std::max(Value, 0), vckSize);
}
void TcxCustomGridTableOptionsView::SetShowEditButtons(TcxGridShowEditButtons Value) {
  SetTableOption(this, showEditButtons_, Value, vckSize);
}

// Only five of the settings are registered here. CellTextMaxLineCount and view options A, B and C
// can be set in code and are copied by Assign, but have no published name at this level.
void TcxCustomGridTableOptionsView::Publish(TPublisher<TcxCustomGridTableOptionsView>& p) {
  using V = TcxCustomGridTableOptionsView;
  p.Prop("CellEndEllipsis", &V::CellEndEllipsis, &V::SetCellEndEllipsis).Default(0);
  p.Prop("FocusRect", &V::FocusRect, &V::SetFocusRect).Default(1);
  p.Prop("Navigator", &V::Navigator, &V::SetNavigator).Default(0);
  p.Prop("NavigatorOffset", &V::NavigatorOffset, &V::SetNavigatorOffset).Default(50);
  p.Prop("ShowEditButtons", &V::ShowEditButtons, &V::SetShowEditButtons).Default(gsebNever);
}

// Several of these setters report a size change, so copying a very different source can trigger a
// run of notifications, one for each differing value.
void TcxCustomGridTableOptionsView::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableOptionsView*>(Source)) {
    SetViewOptionA(s->ViewOptionA());
    SetCellEndEllipsis(s->CellEndEllipsis());
    SetCellTextMaxLineCount(s->CellTextMaxLineCount());
    SetFocusRect(s->FocusRect());
    SetViewOptionB(s->ViewOptionB());
    SetViewOptionC(s->ViewOptionC());
    SetNavigator(s->Navigator());
    SetNavigatorOffset(s->NavigatorOffset());
    SetShowEditButtons(s->ShowEditButtons());
  }
  TcxCustomGridOptionsView::Assign(Source);
}

// ---------------------------------------------------------------------------------
// Styles and bitmaps

void TcxCustomGridTableViewStyles::Publish(TPublisher<TcxCustomGridTableViewStyles>& p) {
  using S = TcxCustomGridTableViewStyles;
  p.Reference("Content", &S::Content, &S::SetContent);
  p.Reference("ContentEven", &S::ContentEven, &S::SetContentEven);
  p.Reference("ContentOdd", &S::ContentOdd, &S::SetContentOdd);
  p.Reference("FilterBox", &S::FilterBox, &S::SetFilterBox);
  p.Reference("Inactive", &S::Inactive, &S::SetInactive);
  p.Reference("IncSearch", &S::IncSearch, &S::SetIncSearch);
  p.Reference("Selection", &S::Selection, &S::SetSelection);
  p.Event("OnGetContentStyle", &S::OnGetContentStyle, &S::SetOnGetContentStyle);
}

// The base class copies first and this class follows, the reverse of the options objects above.
void TcxCustomGridTableViewStyles::Assign(TPersistent* Source) {
  TcxCustomGridViewStyles::Assign(Source);
  if (auto* s = dynamic_cast<TcxCustomGridTableViewStyles*>(Source)) {
    // Walks the style indices as one unbroken range, so it relies on vsContent being the lowest
    // and vsSelection the highest. A new style index placed outside that range would not be
    // copied.
    for (int i = vsContent; i <= vsSelection; ++i) SetStyleValue(i, s->GetStyleValue(i));
    SetOnGetContentStyle(s->OnGetContentStyle());
  }
}

// Notifies the view directly instead of going through SetTableOption, which takes an options
// object; this is a styles object. An equal handler returns without a notification.
void TcxCustomGridTableViewStyles::SetOnGetContentStyle(TcxGridGetCellStyleEvent Value) {
  if (onGetContentStyle_ == Value) return;
  onGetContentStyle_ = Value;
  GetGridView()->Changed(vckPlain);
}

namespace {
// The record and the item whose params a default depends on.
class TcxTableStyleData : public TObject {
  BRI_CLASS(TcxTableStyleData, TObject)
 public:
  // Made on the stack for a single call and passed along as the untyped AData argument; deriving
  // from TObject is what lets GetDefaultViewParams recover it with a dynamic cast. Both pointers
  // are borrowed and either may be null.
  TcxTableStyleData(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem) : Record(ARecord), Item(AItem) {}
  TcxCustomGridRecord* Record;
  TcxCustomGridTableItem* Item;
};
}  // namespace

// Supplies the parameters for a style index from the look and feel painter. The base class fills
// the structure first, so whatever a case leaves alone keeps the base value.
void TcxCustomGridTableViewStyles::GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) {
  TcxCustomGridViewStyles::GetDefaultViewParams(AIndex, AData, AParams);
  TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainter();
  auto* data = dynamic_cast<TcxTableStyleData*>(AData);
  switch (AIndex) {
    case vsContent:
      AParams.Color = painter->DefaultContentColor();
      AParams.TextColor = painter->DefaultContentTextColor();
      break;
    case vsContentEven:
    // Even and odd rows have no colours of their own: they resolve as ordinary content, so a
    // Content style reaches them too. AData is passed on so the record and item are not lost.
    case vsContentOdd: GetViewParams(vsContent, AData, nullptr, AParams); break;
    case vsFilterBox:
      AParams.Color = painter->DefaultFilterBoxColor();
      AParams.TextColor = painter->DefaultFilterBoxTextColor();
      break;
    case vsInactive:
    case vsSelection:
      // Starts from the cell's normal content parameters, then the next lines replace only the two
      // colours, so a selected cell keeps the rest of its own appearance. Without record data the
      // base values stay as the starting point.
      if (data) GetItemContentParams(data->Record, data->Item, AParams);
      AParams.Color = AIndex == vsInactive ? painter->DefaultInactiveColor() : painter->DefaultSelectionColor();
      AParams.TextColor =
          AIndex == vsInactive ? painter->DefaultInactiveTextColor() : painter->DefaultSelectionTextColor();
      break;
    case vsIncSearch:
      // No painter colour is taken here; both colours are left at the default marker.
      AParams.Color = clDefault;
      AParams.TextColor = clDefault;
      break;
    default: break;
  }
}

// Resolves the content style of one record in three steps: ask the event for a style, try the even
// or odd style, then fall back to the common content style. The event's style is handed to
// GetViewParams in either branch, so it takes part whichever index is chosen.
void TcxCustomGridTableViewStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                    TcxViewParameters& AParams) {
  TcxStyle* style = nullptr;
  // The event needs a record; without one it is skipped and the style stays null.
  if (ARecord && onGetContentStyle_)
    onGetContentStyle_(static_cast<TcxCustomGridTableView*>(GetGridView()), ARecord, AItem, style);
  TcxTableStyleData data(ARecord, AItem);
  if (ARecord) {
    // Parity is taken from the record's zero-remainder test: index 4 gives ContentEven, index 7
    // gives ContentOdd.
    const int parity = ARecord->Index % 2 == 0 ? vsContentEven : vsContentOdd;
    // The even or odd index is used only if a style is assigned to it. With only ContentOdd set,
    // record 7 uses it and record 4 drops through to the common content below.
    if (GetStyleValue(parity)) {
      GetViewParams(parity, &data, style, AParams);
      return;
    }
  }
  GetViewParams(vsContent, &data, style, AParams);
}

// An item answers through its own styles object, which lets it differ from the rest of the row;
// with no item the record's parameters are used.
void TcxCustomGridTableViewStyles::GetItemContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                        TcxViewParameters& AParams) {
  if (AItem) AItem->Styles()->GetContentParams(ARecord, AParams);
  else GetRecordContentParams(ARecord, AItem, AParams);
}

// Asks the view whether the cell is drawn selected and picks between two routes. An unselected
// cell goes straight to its content parameters. A selected one goes through the selection or
// inactive style, whose defaults in turn start from those same content parameters.
void TcxCustomGridTableViewStyles::GetDataCellParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                     TcxCustomGridCellViewInfo* ACellViewInfo, bool AUseCellState,
                                                     TcxViewParameters& AParams) {
  auto* view = static_cast<TcxCustomGridTableView*>(GetGridView());
  const bool selected = view->DrawCellSelected(ARecord, AItem, ACellViewInfo, AUseCellState);
  if (selected) {
    // The record and item must travel with the request, because GetDefaultViewParams needs them to
    // find the cell's content before it recolours it.
    TcxTableStyleData data(ARecord, AItem);
    GetViewParams(view->DrawRecordActive(ARecord) ? vsSelection : vsInactive, &data, nullptr, AParams);
  } else {
    GetItemContentParams(ARecord, AItem, AParams);
  }
}

// Pairs the content and filter box bitmaps with the styles of the same areas; other indices are
// left to the base class.
int TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(int Index) {
  if (Index == bbContent) return TcxCustomGridTableViewStyles::vsContent;
  if (Index == bbFilterBox) return TcxCustomGridTableViewStyles::vsFilterBox;
  return TcxCustomGridBackgroundBitmaps::GetBitmapStyleIndex(Index);
}

void TcxCustomGridTableBackgroundBitmaps::Publish(TPublisher<TcxCustomGridTableBackgroundBitmaps>& p) {
  p.Object("Content", &TcxCustomGridTableBackgroundBitmaps::Content);
  p.Object("FilterBox", &TcxCustomGridTableBackgroundBitmaps::FilterBox);
}

// Copies the two bitmaps this class adds, then passes the source to the base class, whether or not
// the cast succeeded.
void TcxCustomGridTableBackgroundBitmaps::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableBackgroundBitmaps*>(Source)) {
    SetValue(bbContent, s->GetValue(bbContent));
    SetValue(bbFilterBox, s->GetValue(bbFilterBox));
  }
  TcxCustomGridBackgroundBitmaps::Assign(Source);
}

// ---------------------------------------------------------------------------------
// Recent filters

namespace {
// The caller owns the returned stream. The owning holder frees it if saving throws, and release
// gives it up only once the contents are complete.
TMemoryStream* SaveCriteriaStream(TcxFilterCriteria* ACriteria) {
  TOwned<TMemoryStream> stream(new TMemoryStream);
  ACriteria->SaveToStream(stream.get());
  return stream.release();
}
}  // namespace

// Holds its own copy of the criteria, created by the data controller, so later edits to the filter
// passed in do not alter the remembered entry. The item owns the copy and frees it in its
// destructor.
TcxGridFilterMRUItem::TcxGridFilterMRUItem(TcxCustomDataController* ADataController, TcxFilterCriteria* ACriteria)
    : Filter(ADataController->CreateFilterCriteria()) {
  Filter->AssignCriteria(ACriteria);
}

TcxGridFilterMRUItem::~TcxGridFilterMRUItem() { FreeObject(Filter); }

// A new stream is made on each call and must be freed by the caller, as IsEqualToCriteria does
// through its holder.
TMemoryStream* TcxGridFilterMRUItem::GetFilterStream() { return SaveCriteriaStream(Filter); }

// Two filters count as equal when their saved forms match, so anything that SaveToStream writes
// takes part in the comparison. Both streams are temporary and freed on return.
bool TcxGridFilterMRUItem::IsEqualToCriteria(TcxFilterCriteria* ACriteria) {
  TOwned<TMemoryStream> mine(GetFilterStream());
  TOwned<TMemoryStream> other(SaveCriteriaStream(ACriteria));
  return MemoryStreamsEqual(mine.get(), other.get());
}

// An entry of another class, or null, is never the same.
bool TcxGridFilterMRUItem::SameAs(TcxMRUItem* AItem) {
  auto* other = dynamic_cast<TcxGridFilterMRUItem*>(AItem);
  return other && IsEqualToCriteria(other->Filter);
}

// Rebuilds the list of entries offered to the user: all remembered filters except the one equal to
// the filter in force. With four entries, one of them in force, three are visible. If there is no
// view or data controller, nothing is left out.
void TcxGridFilterMRUItems::RefreshVisibleItems() {
  // Taken before the list is cleared, since it is the only record of the previous count.
  const int oldCount = visibleItems_.Count();
  visibleItems_.Clear();
  TcxCustomGridTableView* view = filtering_->GetTableView();
  TcxFilterCriteria* current = view && view->DataController() ? view->DataController()->Filter() : nullptr;
  for (int i = 0; i < Count(); ++i)
    if (!current || !GetItem(i)->IsEqualToCriteria(current)) visibleItems_.Add(GetItem(i));
  // Only the number is compared: if one entry replaces another and the count stays the same, the
  // owner is not told.
  if (visibleItems_.Count() != oldCount) filtering_->MRUVisibleCountChanged(oldCount, visibleItems_.Count());
}

// An empty filter is not remembered. The new entry copies the criteria, so the caller keeps its
// own object, and the visible list is rebuilt because the added filter is often the one in force.
void TcxGridFilterMRUItems::AddFilter(TcxFilterCriteria* ACriteria) {
  if (ACriteria->IsEmpty()) return;
  AddItem(new TcxGridFilterMRUItem(filtering_->GetTableView()->DataController(), ACriteria));
  RefreshVisibleItems();
}

void TcxGridFilterMRUItems::DeleteEmptyItems() {
  bool deleted = false;
  // Runs from the end so that a deletion shifts only entries already examined. With entries 1 and
  // 2 of four empty, it visits 3, deletes 2, deletes 1 and still reaches 0.
  for (int i = Count() - 1; i >= 0; --i)
    if (GetItem(i)->Filter->IsEmpty()) {
      DeleteItem(i);
      deleted = true;
    }
  // One refresh after the loop is enough, and it is needed because the visible list may still
  // refer to deleted entries.
  if (deleted) RefreshVisibleItems();
}

// ---------------------------------------------------------------------------------
// Filtering settings

TcxCustomGridTableFiltering::TcxCustomGridTableFiltering(TcxCustomGridView* AGridView)
    : TcxCustomGridOptions(RequireTableView(AGridView)) {}

// Creates the list of recent filters, which the methods below use without a null check, so this
// must run before any of them.
void TcxCustomGridTableFiltering::AfterConstruction() {
  mruItems_ = GetFilterMRUItemsClass()(this);
  // A count of 5 gives room for 6 entries, the extra one being for the filter in force, which
  // RefreshVisibleItems leaves out.
  mruItems_->SetMaxCount(filterMRUItemCount_ + 1);
}

TcxCustomGridTableFiltering::~TcxCustomGridTableFiltering() { FreeObject(mruItems_); }

// Returns a factory function rather than an object; AfterConstruction calls it with this settings
// object as the owner the list reports back to.
TcxGridFilterMRUItemsClass TcxCustomGridTableFiltering::GetFilterMRUItemsClass() {
  return [](TcxCustomGridTableFiltering* AFiltering) { return new TcxGridFilterMRUItems(AFiltering); };
}

// The unchecked cast relies on the constructor, which passes the view through RequireTableView
// before accepting it.
TcxCustomGridTableView* TcxCustomGridTableFiltering::GetTableView() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView());
}

// Reports a size change only when the visible list becomes empty or stops being empty, and only
// while recent filters are shown. Going from 0 to 3 or from 2 to 0 is reported; going from 3 to 2
// is not.
void TcxCustomGridTableFiltering::MRUVisibleCountChanged(int AOldCount, int ANewCount) {
  if (filterMRUItemsVisible_ && (AOldCount == 0 || ANewCount == 0)) Changed(vckSize);
}

// Null stands for the data controller's current filter, which is how the apply methods below call
// it.
void TcxCustomGridTableFiltering::AddFilterToMRU(TcxFilterCriteria* ACriteria) {
  mruItems_->AddFilter(ACriteria ? ACriteria : GetTableView()->DataController()->Filter());
}

// Activates the filter before remembering it. RunFilterCustomization hands this to the builder
// dialog as its callback.
void TcxCustomGridTableFiltering::ApplyFilterFromBuilder() {
  GetTableView()->DataController()->Filter()->SetActive(true);
  AddFilterToMRU(nullptr);
}

// The entry is first copied into the live filter, and that filter is then added again; this also
// rebuilds the visible list, so the entry just chosen drops out of it.
void TcxCustomGridTableFiltering::ApplyMRUItem(TcxGridFilterMRUItem* AItem) {
  AItem->ApplyTo(GetTableView()->DataController()->Filter());
  AddFilterToMRU(nullptr);
}

// Picks the dialog for editing a filter. The view may take over first; otherwise a missing item or
// a complex filter leads to the builder dialog, and a single item with a simple filter leads to
// the smaller one.
void TcxCustomGridTableFiltering::RunFilterCustomization(TcxCustomGridTableItem* AItem) {
  TcxCustomGridTableView* view = GetTableView();
  if (view->DoItemFilterDialogShow(AItem)) return;
  auto* filter = view->DataController()->Filter();
  TcxCustomGrid* grid = view->GetControl();
  TcxLookAndFeel* lookAndFeel = grid ? grid->LookAndFeel() : nullptr;
  // The item dialog edits conditions of one item, so it is bypassed when there is no item or
  // IsComplexFilter says the current filter goes beyond it. The view gets a second chance to show
  // its own builder.
  if (!AItem || IsComplexFilter(filter)) {
    if (view->DoFilterBuilderDialogShow()) return;
    // The result arrives through the callback rather than a return value. It captures this object,
    // which must therefore outlive any call to it.
    ShowFilterControlDialog(view, lookAndFeel, clDefault, "", view->OnFilterBuilderDialogShowing(),
                            [this](TObject*) { ApplyFilterFromBuilder(); });
    return;
  }
  TcxGridItemDataBinding* binding = AItem->DataBinding();
  // Here the result is returned directly: the filter is activated and remembered only when the
  // dialog answers true. An item without a data binding passes a null value type.
  if (ShowFilterDialog(filter, AItem, AItem->GetProperties(), lookAndFeel,
                       binding ? binding->GetValueTypeClass() : nullptr, AItem->Caption())) {
    filter->SetActive(true);
    AddFilterToMRU(nullptr);
  }
}

// The shared form for whole-number settings: negatives become 0 before the comparison, so setting
// -1 on a field at 0 is no change.
void TcxCustomGridTableFiltering::SetInt(int& AField, int Value, int AKind) {
  SetTableOption(this, AField, std::max(Value, 0), AKind);
}

void TcxCustomGridTableFiltering::SetBool(bool& AField, bool Value, int AKind) {
  SetTableOption(this, AField, Value, AKind);
}

void TcxCustomGridTableFiltering::SetShowCustomizeButton(bool Value) {
  SetBool(showCustomizeButton_, Value, vckLayout);
}
void TcxCustomGridTableFiltering::SetValuePopupWidth(int Value) { SetInt(valuePopupWidth_, Value, vckPlain); }
void TcxCustomGridTableFiltering::SetItemValueMRUVisible(bool Value) { SetBool(itemValueMRUVisible_, Value, vckPlain); }
// Cannot use SetInt because the limit must also reach the value list of each item. The value is
// clamped first, so -3 on a limit already at 0 returns before any item is touched.
void TcxCustomGridTableFiltering::SetItemValueMRUMaxCount(int Value) {
  Value = std::max(Value, 0);
  if (Value == itemValueMRUMaxCount_) return;
  itemValueMRUMaxCount_ = Value;
  TcxCustomGridTableView* view = GetTableView();
  // Items without a data binding have no value list to limit and are passed over.
  for (int i = 0; i < view->GetItemCount(); ++i)
    if (TcxGridItemDataBinding* binding = view->GetItem(i)->DataBinding())
      binding->FilterMRUValueItems()->SetMaxCount(Value);
  Changed(vckPlain);
}
void TcxCustomGridTableFiltering::SetValuePopupMaxRowCount(int Value) {
  SetInt(valuePopupMaxRowCount_, Value, vckPlain);
}
void TcxCustomGridTableFiltering::SetFilterMRUItemsVisible(bool Value) {
  SetBool(filterMRUItemsVisible_, Value, vckSize);
}
// Keeps the list's capacity in step with the setting: 4 gives a capacity of 5, while 0 passes 0
// without the extra place.
void TcxCustomGridTableFiltering::SetFilterMRUItemCount(int Value) {
  Value = std::max(Value, 0);
  if (Value == filterMRUItemCount_) return;
  filterMRUItemCount_ = Value;
  // One more than offered: the entry of the filter in force stays but is not offered.
  mruItems_->SetMaxCount(Value > 0 ? Value + 1 : 0);
  Changed(vckPlain);
}
void TcxCustomGridTableFiltering::SetMRUPopupMaxRowCount(int Value) { SetInt(mruPopupMaxRowCount_, Value, vckPlain); }
// Accepts 0 or 1; anything outside is pulled to the nearer end, so 5 is stored as 1.
void TcxCustomGridTableFiltering::SetFilterBoxPosition(int Value) {
  SetTableOption(this, filterBoxPosition_, std::clamp(Value, 0, 1), vckLayout);
}
// Allows three values, 0 to 2, with the same clamping, and reports a size change where the
// position reports a layout change.
void TcxCustomGridTableFiltering::SetFilterBoxVisible(int Value) {
  SetTableOption(this, filterBoxVisible_, std::clamp(Value, 0, 2), vckSize);
}

// Copies the settings only; the remembered filters themselves stay with their own object. A
// matching source returns before the base class is called, so the base sees only sources of
// another class.
void TcxCustomGridTableFiltering::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxCustomGridTableFiltering*>(Source)) {
    SetShowCustomizeButton(s->ShowCustomizeButton());
    SetValuePopupWidth(s->ValuePopupWidth());
    SetItemValueMRUVisible(s->ItemValueMRUVisible());
    // Goes through the full setter, so a different limit is also pushed to the value lists of this
    // view's items.
    SetItemValueMRUMaxCount(s->ItemValueMRUMaxCount());
    SetValuePopupMaxRowCount(s->ValuePopupMaxRowCount());
    SetFilterMRUItemsVisible(s->FilterMRUItemsVisible());
    SetFilterMRUItemCount(s->FilterMRUItemCount());
    SetMRUPopupMaxRowCount(s->MRUPopupMaxRowCount());
    SetFilterBoxPosition(s->FilterBoxPosition());
    SetFilterBoxVisible(s->FilterBoxVisible());
    return;
  }
  TcxCustomGridOptions::Assign(Source);
}
