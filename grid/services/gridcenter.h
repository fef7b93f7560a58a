// The process-wide operations centre to which every data-aware grid hands what depends
// on the kind of its data set: sorting, filtering, text search, record moving, the find
// dialog, the filter drop-down values and the indicator-title menu. Each public
// operation runs its hook when one is assigned, else its virtual default.
#pragma once

#include "grid/base/gridseh.h"
#include "platform/core/variant.h"

class TCustomDBGridEh;
class TColumnEh;
class TDataSource;
class TDataSet;
class TBMListEh;
class TPopupMenu;
class TStrings;
class TDBGridEhCenter;

class TField;
class TSTColumnFilterEh;
class TSTDBGridEhFilter;
class IDBGridEhHost;
class TGroupDataTreeNodeEh;
struct IMemTableEh;
struct IMemTableDataFieldValueListEh;
class TFont;

// What the services read of one grid column; the grid's columns implement it.
class IColumnEhHost {
 public:
  virtual ~IColumnEhHost() = default;
  virtual TColumnEh* HostColumn() = 0;
  // The index in the grid's column collection.
  virtual int HostIndex() = 0;
  virtual AnsiString HostFieldName() = 0;
  virtual TField* HostField() = 0;
  // The title's sort marker: 0 none, 1 ascending (down), 2 descending (up).
  virtual int HostSortMarker() = 0;
  virtual TSTColumnFilterEh* HostSTFilter() = 0;
  // The values of the column's filter drop-down, kept by the column until forgotten;
  // null when there are none.
  virtual IMemTableDataFieldValueListEh* HostSTFilterValueList() { return nullptr; }
  virtual void HostForgetSTFilterValueList() {}
  // The current record's text as the column shows it.
  virtual AnsiString HostDisplayText() = 0;

  // ---- what the title filter and the menus read and change (a detached column by default)
  virtual IDBGridEhHost* HostGrid() { return nullptr; }
  // The column's key list and pick list; null when it has none.
  virtual TStrings* HostKeyList() { return nullptr; }
  virtual TStrings* HostPickList() { return nullptr; }
  virtual bool HostVisible() { return true; }
  virtual void HostSetVisible(bool /*Value*/) {}
  virtual AnsiString HostTitleCaption() { return HostFieldName(); }
  virtual bool HostTitleButton() { return false; }
  // Sets the title's sort marker (0 none, 1 ascending, 2 descending) as a title click does.
  virtual void HostSetSortMarker(int /*Marker*/) {}
  // A setting of the column changed: the grid lays itself out again.
  virtual void HostChanged() {}
  // ---- what grouping reads of a column
  virtual AnsiString HostColumnName() { return AnsiString(); }
  virtual void HostGroupGetKeyValue(Variant& /*KeyValue*/) {}
  virtual void HostGroupGetKeyValueAsText(TGroupDataTreeNodeEh* /*Node*/, const Variant& /*KeyValue*/,
                                          AnsiString& /*Text*/) {}
};

// What the services need of a data-aware grid. The grid library sits above the
// services, so the grid reaches them through this interface, which it implements.
class IDBGridEhHost {
 public:
  virtual ~IDBGridEhHost() = default;
  virtual TCustomDBGridEh* HostDBGrid() = 0;
  virtual TCustomGridEh* HostBaseGrid() = 0;
  virtual TDataSource* GetDataSource() = 0;
  virtual void SetCenter(TDBGridEhCenter* Value) = 0;
  // The grid's selected-rows list (bookmarks of selected records).
  virtual TBMListEh* HostSelectedRows() = 0;
  virtual void IndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y) = 0;

  // ---- what sorting, filtering and text search read (a grid without columns by default)
  virtual bool HostSortLocal() { return false; }
  virtual TSTDBGridEhFilter* HostSTFilter() { return nullptr; }
  virtual bool HostRowSelect() { return false; }
  virtual int HostColumnCount() { return 0; }
  virtual IColumnEhHost* HostColumnAt(int /*Index*/) { return nullptr; }
  // The sort-marked columns in sort order.
  virtual int HostSortMarkedCount() { return 0; }
  virtual IColumnEhHost* HostSortMarkedAt(int /*Index*/) { return nullptr; }
  // The visible columns in display order.
  virtual int HostVisibleColumnCount() { return 0; }
  virtual IColumnEhHost* HostVisibleColumnAt(int /*Index*/) { return nullptr; }
  // The column of a field; raises "Field name '%s' not found" when none has it.
  virtual IColumnEhHost* HostColumnByFieldName(const AnsiString& FieldName);
  virtual int HostCurrentColumnIndex() { return -1; }
  virtual void HostSetCurrentColumnIndex(int /*Index*/) {}
  // The current record remembered and gone back to around a walk over the records.
  virtual void HostSaveBookmark() {}
  virtual void HostRestoreBookmark() {}

  // ---- what the title filter, its drop-down and the indicator-title menu need
  virtual TDBGridEhCenter* HostCenter() { return nullptr; }
  // The data link is active.
  virtual bool HostLinkActive();
  // The grid's filter editor is shown; re-placing it, optionally reloading its text.
  virtual bool HostFilterEditorShown() { return false; }
  virtual void HostUpdateFilterEditor(bool /*SetValue*/) {}
  // Puts a filter text into the shown filter editor.
  virtual void HostSetFilterEditorText(const AnsiString& /*Text*/) {}
  // Stores the shown filter editor's text into its column's filter.
  virtual void HostStoreFilterEditorText() {}
  virtual void HostHideFilterEditor() {}
  virtual void HostLayoutChanged() {}
  // The in-place editors show their values again (only while the grid edits).
  virtual void HostInvalidateEditors() {}
  // Applies the column filters (the grid's ApplyFilter) and clears them all.
  virtual void HostApplyFilter() {}
  virtual void HostClearFilter() {}
  // Title clicks set sort markers (dghAutoSortMarking); the markers changed.
  virtual bool HostAutoSortMarking() { return false; }
  virtual void HostSortMarkingChanged() {}
  // The column whose filter a drop-down list of this grid belongs to, or null.
  virtual IColumnEhHost* HostFilterColumnOfList(TObject* /*List*/) { return nullptr; }
  // The drop-down list of this grid closes, applying its selected entry when asked.
  virtual void HostCloseFilterPopupList(bool /*Apply*/) {}
  // The indicator title's own menu settings.
  virtual bool HostIndicatorTitleUseGlobalMenu() { return true; }
  virtual TPopupMenu* HostIndicatorTitleDropdownMenu() { return nullptr; }
  // Edit actions of the indicator-title menu (1 cut, 2 copy, 3 paste, 4 delete, 5 select
  // all): whether the grid allows one now, and running it on the selection.
  virtual bool HostEditActionEnabled(int /*Kind*/) { return false; }
  virtual void HostRunEditAction(int /*Kind*/) {}
  // ---- what grouping needs of the grid
  virtual IMemTableEh* HostMemTable() { return nullptr; }
  virtual bool HostLoading() { return false; }
  virtual bool HostDesigning() { return false; }
  virtual void HostInvalidate() {}
  virtual TFont* HostFont() { return nullptr; }
  virtual TColor HostColor() { return clWindow; }
  virtual IColumnEhHost* HostFindColumnByName(const AnsiString& /*Name*/) { return nullptr; }
  virtual void HostNotifyDesignerModified() {}
  // The grid's reaction to a change of Active (its data link re-read, the group panel).
  virtual void HostGroupingActiveChanged() {}
  // The set of active levels changed: the rows are rebuilt.
  virtual void HostGroupStructureChanged() {}
  // A level's look changed, or every row height must be recomputed.
  virtual void HostGroupingStructureChanged() {}
  // The flat list of the group tree changed.
  virtual void HostGroupingRowsChanged() {}
  virtual void HostUpdateGroupPanel() {}
  virtual int HostGroupRowHeight(TGroupDataTreeNodeEh* /*Node*/) { return 0; }
  // The height the readable record needs.
  virtual int HostCalcAutoRowHeight() { return 0; }
  virtual void HostApplyGroupNodeRowHeight(TGroupDataTreeNodeEh* /*Node*/) {}
  virtual void HostGroupNodeFreeing(TGroupDataTreeNodeEh* /*Node*/) {}
  virtual void HostDataGroupGetRowText(TGroupDataTreeNodeEh* /*Node*/, AnsiString& /*Text*/) {}
  // The row detail panel asks before it opens or closes, and is re-placed after.
  virtual void HostRowDetailPanelChanging(bool /*Show*/, bool& /*Allowed*/) {}
  virtual void HostRowDetailPanelChanged(bool /*VisibleChanged*/) {}
  // The in-memory table's record notification: Kind 0 inserted, 1 changed, 2 deleted,
  // 3 moved from OldIndex, 4 reset.
  virtual void HostMemTableRecordChanged(int /*Index*/, int /*Kind*/, int /*OldIndex*/) {}
};

// The grid of a drop-down list that a grid or one of its controls owns, or null.
IDBGridEhHost* GridOfFilterList(TObject* List);

// The data set a grid shows through its data source, or null.
TDataSet* HostDataSet(IDBGridEhHost* Grid);

BRI_ENUM(TIndicatorTitleMenuItemEh, itmVisibleColumnsEh, itmCutEh, itmCopyEh, itmPasteEh, itmDeleteEh, itmSelectAllEh)
using TIndicatorTitleMenuItemsEh = TSet<TIndicatorTitleMenuItemEh, 8>;

using TDBGridEhNotifyHook = TEvent<void(TCustomDBGridEh* Grid)>;
using TDBGridEhBuildIndicatorTitleMenu = TEvent<void(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu)>;
using TDBGridEhLocateTextHook = TEvent<bool(TCustomDBGridEh* Grid, const AnsiString& FieldName, const AnsiString& Text,
                                            Byte Options, int Direction, int MatchType, int TreeFindRange)>;
using TDBGridEhFillSTFilterListValuesEvent =
    TEvent<void(TCustomDBGridEh* Sender, TColumnEh* Column, TStrings* Items, bool& Processed)>;

// The find-text dialog's entry point: (Grid, Text, FieldName, ColumnFields, Modal). The
// dialog's unit stores it at start-up; null until then.
using TGridFindDialogProc = void (*)(TCustomDBGridEh* Grid, const AnsiString& Text, const AnsiString& FieldName,
                                     TStrings* ColumnFields, bool Modal);
extern TGridFindDialogProc GridFindDialogProc;

// The bits of a text search's Options.
constexpr Byte ltoIgnoreCase = 1;     // upper-case both sides with the locale's rules
constexpr Byte ltoAllColumns = 2;     // every visible column, not only the start column
constexpr Byte ltoDisplayedText = 4;  // the column's displayed text, not the field's
constexpr Byte ltoStopOnEsc = 16;     // stop when an Esc press waits for the grid

// Where a text search goes (Direction) and what of the cell must match (MatchType).
constexpr int ltdUp = 0;
constexpr int ltdDown = 1;
constexpr int ltdAll = 2;  // all records, from the first
constexpr int ltmAnywhere = 0;
constexpr int ltmWholeValue = 1;
constexpr int ltmBeginning = 2;

// The built-in record scan behind text search.
bool LocateTextInGrid(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text, Byte Options,
                      int Direction, int MatchType, int TreeFindRange);

class TDBGridEhCenter : public TPersistent {
  BRI_CLASS(TDBGridEhCenter, TPersistent)
 public:
  TDBGridEhCenter();
  ~TDBGridEhCenter() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  // Each operation goes to its hook when one is set, else to its Default form.

  // ---- Finding and moving records
  virtual bool LocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text, Byte Options,
                          int Direction, int MatchType, int TreeFindRange);
  virtual bool DefaultLocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text, Byte Options,
                                 int Direction, int MatchType, int TreeFindRange);
  virtual void ExecuteFindDialog(IDBGridEhHost* Grid, const AnsiString& Text, const AnsiString& FieldName, bool Modal);
  virtual bool MoveRecords(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, bool CheckOnly);
  virtual bool DefaultMoveRecords(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, bool CheckOnly);

  // ---- Filtering and sorting from the titles
  virtual void ApplyFilter(IDBGridEhHost* Grid);
  virtual void DefaultApplyFilter(IDBGridEhHost* Grid);
  virtual void ApplySorting(IDBGridEhHost* Grid);
  virtual void DefaultApplySorting(IDBGridEhHost* Grid);
  // ValueKind is the kind of the expression's values: 2 number, 3 date/time, 4 Boolean.
  virtual Byte GetDefaultSTFilterOperator(IDBGridEhHost* Grid, IColumnEhHost* Column, int ValueKind);
  virtual void FillFilterPopupList(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items);
  virtual void FillFilterValueList(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items);
  virtual void DefaultFillFilterValueList(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items);

  // ---- Clicks on the indicator title and on cells
  virtual void IndicatorTitleMouseDown(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                       int X, int Y);
  virtual void DefaultIndicatorTitleMouseDown(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button,
                                              TShiftState Shift, int X, int Y);
  virtual void DefaultBuildIndicatorTitleMenu(IDBGridEhHost* Grid, TPopupMenu*& PopupMenu);
  virtual void DefaultCellMouseClick(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                     int X, int Y);

  void RegisterGrid(IDBGridEhHost* Grid);
  void UnregisterGrid(IDBGridEhHost* Grid);
  bool IsGridRegistered(IDBGridEhHost* Grid) const;
  int GridCount() const { return static_cast<int>(gridList_.size()); }
  IDBGridEhHost* Grids(int Index) const { return ListItem(gridList_, Index); }
  void BuildIndicatorTitleMenu(IDBGridEhHost* Grid, TPopupMenu*& PopupMenu);
  void CellMouseClick(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y);

  TIndicatorTitleMenuItemsEh IndicatorTitleMenuItems{itmVisibleColumnsEh, itmCutEh,    itmCopyEh,
                                                     itmPasteEh,          itmDeleteEh, itmSelectAllEh};
  TDBGridEhNotifyHook ApplyFilterHook;
  TDBGridEhNotifyHook ApplySortingHook;
  TDBGridEhBuildIndicatorTitleMenu BuildIndicatorTitleMenuHook;
  TGridEhCellMouseEvent CellMouseClickHook;
  TGridEhCellMouseEvent IndicatorTitleMouseDownHook;
  TDBGridEhLocateTextHook LocateTextHook;
  TDBGridEhFillSTFilterListValuesEvent FillSTFilterListValuesHook;
  // A choice accepted in the filter drop-down applies the filter at once.
  bool ApplyFilterOnCloseUp = false;
  // Default operators of the title filter: number, Boolean, date/time, everything else.
  Byte DefaultSTFilterOperators[4] = {0, 0, 0, 0};
  // Grids whose data set offers IMemTableEh scroll it by rows.
  bool MemTableScrolling = true;
  // An incremental search in a numeric field compares the field's string value.
  bool NumberSearchByValue = false;

 private:
  std::vector<IDBGridEhHost*> gridList_;
};

// Made by the grid unit's start-up, freed at its exit; null outside.
extern TDBGridEhCenter* GlobalGridCenter;
