// The data-aware grid: a base grid whose rows are the records of a data set reached
// through a data source and whose columns are the items of a column collection. It
// hands sorting, filtering and searching to the process-wide operations centre.
#pragma once

#include "grid/base/bmlist.h"
#include "grid/base/dbsumlist.h"
#include "grid/base/tooltipswindow.h"
#include "grid/dbgrid/dbgridcolumns.h"
#include "grid/dbgrid/dbgridehstyle.h"
#include "grid/editors/dbctrlseh.h"
#include "platform/vcl/forms.h"

class TGridDataLinkEh;
struct IMemTableEh;
class TDataSource;
class TChangeLink;
class TCustomImageList;
class TInplaceEdit;
class TPopupListboxEh;
class TInplaceFilterEditEh;

// The message the grid posts to itself for a deferred layout.
constexpr UINT WM_DEFERRED_LAYOUT_EH = WM_USER + 100;
// The grid window's timer that ends an incremental search (timer 1 is the auto-scroll).
constexpr UINT_PTR IncSearchTimerIdEh = 2;
// The width of one tree level in the indent of a tree's first column.
constexpr int TreeLevelWidthEh = 18;

// ---- selection model
// A cell of the selection: a collection index (-1 unset) and a bookmark ("" unset).
struct TDBCell {
  int Col = -1;
  AnsiString Row;
  bool Unset() const { return Col < 0 && Row.empty(); }
};

// Bookmarks of the selected records.
class TBookmarkListEh : public TBMListEh {
  BRI_CLASS(TBookmarkListEh, TBMListEh)
 public:
  explicit TBookmarkListEh(TCustomDBGridEh* AGrid) : grid_(AGrid) {}
  TDataSet* GetDataSet() override;
  void RepaintOwner() override;
  void SelectCurrentRow(bool Select) override;
  void ListChanged(TObject* Sender) override;
  void SelectionChanged() override;
  void RemoveAll() override;
  TGridRect BoundingCells();
  TCustomDBGridEh* Grid() const { return grid_; }

 private:
  TCustomDBGridEh* grid_;
};

// The selected columns, in ascending collection order.
class TDBGridEhSelectionCols : public TColumnsEhList {
  BRI_CLASS(TDBGridEhSelectionCols, TColumnsEhList)
 public:
  explicit TDBGridEhSelectionCols(TCustomDBGridEh* AGrid);
  ~TDBGridEhSelectionCols() override;
  void AddSorted(TColumnEh* Column);
  void Clear();
  void SelectColumn(TColumnEh* Column, bool Keep);
  void ToggleColumn(TColumnEh* Column);
  void ExtendToColumn(TColumnEh* Column);
  void SyncWithColumns();
  TGridRect BoundingCells();
  TColumnEh* Anchor() const { return anchor_; }
  TColumnEh* ShiftColumn() const { return shiftCol_; }

 private:
  void InvalidateColumnOf(TColumnEh* Column);
  TColumnEh* anchor_ = nullptr;
  TCustomDBGridEh* grid_;
  TColumnEh* shiftCol_ = nullptr;
  TColumnsEhList* extension_;
};

// A block of cells between two corners, by collection index and bookmark.
class TDBGridEhSelectionRect : public TObject {
  BRI_CLASS(TDBGridEhSelectionRect, TObject)
 public:
  explicit TDBGridEhSelectionRect(TCustomDBGridEh* AGrid) : grid_(AGrid) {}
  void SelectCell(int DataCol, const AnsiString& Bookmark, bool Extend);
  void Clear();
  int LeftColumnIndex();
  int RightColumnIndex();
  AnsiString TopRowBookmark();
  AnsiString GetBottomRow();
  bool CellSelected(int DataCol, const AnsiString& Bookmark);
  bool DataReady();
  TRect CellRangeClientRect(int LeftCol, const AnsiString& TopBookmark, int RightCol, const AnsiString& BottomBookmark);
  TGridRect BoundingCells();
  const TDBCell& AnchorCell() const { return anchor_; }
  const TDBCell& ShiftCell() const { return shiftCell_; }

 private:
  void CheckDataReady();
  TDBCell anchor_;
  TCustomDBGridEh* grid_;
  TDBCell shiftCell_;
};

// The grid's current selection: records, a rectangle, columns, everything or nothing.
class TDBGridEhSelection : public TObject {
  BRI_CLASS(TDBGridEhSelection, TObject)
 public:
  explicit TDBGridEhSelection(TCustomDBGridEh* AGrid);
  ~TDBGridEhSelection() override;
  TCustomDBGridEh* Grid() const { return grid_; }
  TDBGridEhSelectionType SelectionType() const { return selectionType_; }
  TDBGridEhSelectionCols* Columns() const { return columns_; }
  TDBGridEhSelectionRect* Rect() const { return rect_; }
  TBookmarkListEh* Rows() const;
  void Clear();
  void SelectAllRecords();
  void SetSelectionType(TDBGridEhSelectionType Value);
  void SetSelectionTypeRaw(TDBGridEhSelectionType Value) { selectionType_ = Value; }
  void CollapseIfEmpty();
  void LinkActiveChanged(bool Active);
  bool DataCellSelected(int DataCol, const AnsiString& Bookmark);
  TGridRect BoundingCells();
  virtual void SelectionChanged();

 private:
  TDBGridEhSelectionCols* columns_;
  TCustomDBGridEh* grid_;
  TDBGridEhSelectionRect* rect_;
  TDBGridEhSelectionType selectionType_ = gstRecordBookmarks;
};

// ---- mouse
enum TDBGridMouseStateEh : Byte {
  dmsNone = 0,
  dmsSelectRecords = 1,
  dmsSelectColumns = 2,
  dmsSelectRect = 3,
  dmsIndicatorTitleDown = 5,
  dmsMoveRecords = 7,
  dmsDragToGroupPanel = 9,
  dmsGroupLevelDown = 10
};

// What Up and Down do in row panel mode: move between records, or between the columns of
// the panel (and past its top or bottom line to the next record).
BRI_ENUM(TGridRowPanelNavKeysNavigationTypeEh, rpntRowToRowEh, rpntCellToCellEh)
// The order Tab walks the panel's columns in: their collection order, which is by place
// with columns above first; or line by line, left to right.
BRI_ENUM(TGridRowPanelTabNavigationTypeEh, rpntUpToDownPriorityEh, rpntLeftToRightPriorityEh)

// Row panel mode: each record drawn as one panel in which the columns stand on lines.
class TGridRowPanelEh : public TPersistent {
  BRI_CLASS(TGridRowPanelEh, TPersistent)
 public:
  explicit TGridRowPanelEh(TCustomDBGridEh* AGrid) : grid_(AGrid) {}
  // Only Active is taken from another row panel.
  void Assign(TPersistent* Source) override;
  bool Active() const { return active_; }
  void SetActive(bool Value);
  TGridRowPanelNavKeysNavigationTypeEh NavKeysNavigationType() const { return navKeysNavigationType_; }
  void SetNavKeysNavigationType(TGridRowPanelNavKeysNavigationTypeEh Value) { navKeysNavigationType_ = Value; }
  TGridRowPanelTabNavigationTypeEh TabNavigationType() const { return tabNavigationType_; }
  void SetTabNavigationType(TGridRowPanelTabNavigationTypeEh Value) { tabNavigationType_ = Value; }
  TCustomDBGridEh* Grid() const { return grid_; }
  static void Publish(TPublisher<TGridRowPanelEh>& p);

 private:
  bool active_ = false;
  TCustomDBGridEh* grid_;
  TGridRowPanelNavKeysNavigationTypeEh navKeysNavigationType_ = rpntRowToRowEh;
  TGridRowPanelTabNavigationTypeEh tabNavigationType_ = rpntUpToDownPriorityEh;
};

// The grid's footer aggregate engine. It is off until the grid or the user switches it
// on; while the grid is designed it never takes the data set's events over.
class TDBGridEhSumList : public TDBSumListProducer {
  BRI_CLASS(TDBGridEhSumList, TDBSumListProducer)
 public:
  explicit TDBGridEhSumList(TComponent* AOwner);
  // The vertical scroll bar can show the record position.
  bool RecNoKnown() { return RecordNumbersAvailable(); }
  void HookDataSetEvents() override;
  void UnhookDataSetEvents() override;
  static void Publish(TPublisher<TDBGridEhSumList>& p);
};

// The settings of the indicator's title cell.
class TDBGridEhIndicatorTitle : public TPersistent {
  BRI_CLASS(TDBGridEhIndicatorTitle, TPersistent)
 public:
  explicit TDBGridEhIndicatorTitle(TCustomDBGridEh* AGrid) : grid_(AGrid) {}
  bool ShowDropDownSign() const { return showDropDownSign_; }
  void SetShowDropDownSign(bool Value);
  bool TitleButton() const { return titleButton_; }
  void SetTitleButton(bool Value) { titleButton_ = Value; }
  bool UseGlobalMenu() const { return useGlobalMenu_; }
  void SetUseGlobalMenu(bool Value) { useGlobalMenu_ = Value; }
  // The grid's own menu, whose items the indicator-title menu shows after the global ones.
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* Value);
  // Pressed while its menu is shown or, without a menu, until the mouse is released.
  bool Pressed() const { return pressed_; }
  void SetPressed(bool Value) { pressed_ = Value; }
  static void Publish(TPublisher<TDBGridEhIndicatorTitle>& p);

 private:
  TCustomDBGridEh* grid_;
  TPopupMenu* dropdownMenu_ = nullptr;
  bool pressed_ = false;
  bool showDropDownSign_ = false, titleButton_ = false, useGlobalMenu_ = true;
};

struct TEmbeddedGridEh {};

// What the title painter hands to the title content painter.
struct TDBGirdDrawTitleStateEh {
  bool Down = false;
  bool MultiLine = false;
  bool Highlighted = false;
  TTextOrientationEh Orientation = tohHorizontal;
  bool Is3D = false;
  bool Themed = false;
  AnsiString Caption;
  TColor Color = clBtnFace;
  bool HasFilterButton = false;
  bool Selected = false;
  TSortMarkerEh SortMarker = smNoneEh;
  bool ShowSortIndex = false;
  TFontCharset FontCharset = 0;
  TColor FontColor = clWindowText;
  int FontSize = 8;
  AnsiString FontName;
  TFontStyles FontStyle;
};

// The grid's line colours, with the dark and the footer-area colours the layout sets.
class TDBGridLineColorsEh : public TGridLineColorsEh {
  BRI_CLASS(TDBGridLineColorsEh, TGridLineColorsEh)
 public:
  explicit TDBGridLineColorsEh(TCustomGridEh* AGrid) : TGridLineColorsEh(AGrid) {}
  void SetDarkLineColor(TColor Value) { darkLineColor_ = Value; }
  void SetContraRowAreaColor(TColor Value) { contraRowAreaColor_ = Value; }
};

class TCustomDBGridEh : public TCustomGridEh, public IDBGridEhHost, public IInplaceEditHolderEh {
  BRI_CLASS(TCustomDBGridEh, TCustomGridEh)
  // The data link, the columns and the cell editor work on the grid as parts of it.
  friend class TGridDataLinkEh;
  friend class TDBGridColumnsEh;
  friend class TColumnEh;
  friend class TDBGridInplaceEdit;
  // The selection classes and the bookmark list select, walk and repaint the grid's records.
  friend class TBookmarkListEh;
  friend class TDBGridEhSelection;
  friend class TDBGridEhSelectionCols;
  friend class TDBGridEhSelectionRect;
  // The style is told the grid's focus and takes itself out of the grid when it goes.
  friend class TDBGridEhStyle;
  // The scroll-bar settings re-lay the grid out when they change.
  friend class TDBGridEhScrollBar;
  // The footers repaint the footer rows when their values change.
  friend class TColumnFooterEh;
  // Helpers of the editor, the cells and the row panel measure the tree indent, the
  // column's own button and the panel's hot column.
  friend int TreeIndentOf(TCustomDBGridEh* Grid, TColumnEh* Column);
  friend int OwnButtonWidth(TCustomDBGridEh* Grid);
  friend TGridDrawState PanelColumnState(TCustomDBGridEh* Grid, TGridDrawState State, int ARow, TColumnEh* Column);
  // Each test program's access helper, for the state its tests assert where no public
  // operation shows it.
  friend struct TDBGridEhTestAccess;
  // Paints the tree indent for the grid and the editor from the grid's tree state.
  friend void DrawMemTreeIndent(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& C, bool LinesOnly, bool RowLines);

 public:
  explicit TCustomDBGridEh(TComponent* AOwner);
  // The embedded form: never joins a design-time notifier.
  TCustomDBGridEh(TComponent* AOwner, TEmbeddedGridEh);
  ~TCustomDBGridEh() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  // The detail container is the grid's only child in a form resource; the form reader
  // reads a child of that name into the grid's own container.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

  // ---- IDBGridEhHost
  TCustomDBGridEh* HostDBGrid() override { return this; }
  TCustomGridEh* HostBaseGrid() override { return this; }
  TDataSource* GetDataSource() override;
  void SetCenter(TDBGridEhCenter* Value) override;
  TBMListEh* HostSelectedRows() override { return selectedRows_; }
  void IndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool HostSortLocal() override { return sortLocal_; }
  TSTDBGridEhFilter* HostSTFilter() override { return stFilter_; }
  bool HostRowSelect() override { return options_.Contains(dgRowSelect); }
  int HostColumnCount() override;
  IColumnEhHost* HostColumnAt(int Index) override;
  int HostSortMarkedCount() override;
  IColumnEhHost* HostSortMarkedAt(int Index) override;
  int HostVisibleColumnCount() override;
  IColumnEhHost* HostVisibleColumnAt(int Index) override;
  IColumnEhHost* HostColumnByFieldName(const AnsiString& FieldName) override;
  int HostCurrentColumnIndex() override { return GetCurrentColumnIndex(); }
  void HostSetCurrentColumnIndex(int Index) override { SetCurrentColumnIndex(Index); }
  void HostSaveBookmark() override { SaveBookmark(); }
  void HostRestoreBookmark() override { RestoreBookmark(); }
  TDBGridEhCenter* HostCenter() override { return center_; }
  bool HostLinkActive() override;
  bool HostFilterEditorShown() override;
  void HostUpdateFilterEditor(bool SetValue) override;
  void HostSetFilterEditorText(const AnsiString& Text) override;
  void HostStoreFilterEditorText() override;
  void HostHideFilterEditor() override;
  void HostLayoutChanged() override { LayoutChanged(); }
  void HostInvalidateEditors() override;
  void HostApplyFilter() override { ApplyFilter(); }
  void HostClearFilter() override { ClearFilter(); }
  bool HostAutoSortMarking() override { return optionsEh_.Contains(dghAutoSortMarking); }
  void HostSortMarkingChanged() override { SortMarkingChanged(); }
  IColumnEhHost* HostFilterColumnOfList(TObject* List) override;
  void HostCloseFilterPopupList(bool Apply) override;
  bool HostIndicatorTitleUseGlobalMenu() override;
  TPopupMenu* HostIndicatorTitleDropdownMenu() override;
  bool HostEditActionEnabled(int Kind) override;
  void HostRunEditAction(int Kind) override;

  // ---- the title filter
  // Stores the shown filter editor's text, runs OnApplyFilter or the centre's filtering,
  // and shows the result; the left column and the filter editor stay where they were.
  void ApplyFilter();
  // Clears every column's filter text and expression.
  void ClearFilter();

 protected:
  // The grid's own filter drop-down, under a column's in-title filter button.
  void ShowTitleFilterList(TColumnEh* Column);
  void DropDownFilterList(TColumnEh* Column, const TRect& CellRect);
  // Closes the grid's own list; with Apply the selected entry runs its command.
  void CloseFilterPopupList(bool Apply);
  TPopupListboxEh* EnsureFilterPopupList();
  TPopupListboxEh* FilterPopupList() const { return filterPopupList_; }
  bool FilterListShown() const { return filterListShown_; }
  TColumnEh* FilterListColumn() const { return filterListColumn_; }
  const TRect& PressedFilterButtonRect() const { return pressedFilterButtonRect_; }
  // Fills a filter drop-down: the events, else the centre's commands and values; Width
  // grows to the widest command entry.
  void FillFilterList(TColumnEh* Column, TStrings* Items, int& Width, TWinControl* ListControl);
  // A column goes: its filter list and filter editor close first.
  void ColumnFilterGoing(TColumnEh* Column);
  void DefaultFillSTFilterList(TColumnEh* Column, TStrings* Items);

  // ---- the filter row under the titles
  // The filter row's editor, made on first use; the filter row takes the input while it
  // is shown and gives it back to the cell editor when hidden.
  virtual TInplaceFilterEditEh* CreateFilterEditor();
  virtual TWinControl* FilterEditor();
  TInplaceFilterEditEh* InplaceFilterEditor() const { return filterEditor_; }
  int FilterColumn() const { return filterColumn_; }
  virtual void ShowFilterEditor(int DataCol);
  virtual void HideFilterEditor();
  // Hides the editor and stores its text for its column; a rejected text raises.
  void CloseFilterEditor();
  virtual void StoreFilterEditorText(int Index);
  void SetFilterEditorShown(bool Show);
  // Keeps the editor over its cell after scrolling, sizing and applying; with SetValue
  // it loads the column's filter and takes the focus.
  void UpdateFilterEditor(bool SetValue);
  virtual void SetFilterEditorValue(int Index);

 public:
  IMemTableEh* HostMemTable() override { return memTable_; }
  bool HostLoading() override { return IsLoading(); }
  bool HostDesigning() override { return IsDesigning(); }
  void HostInvalidate() override;
  TFont* HostFont() override { return Font(); }
  TColor HostColor() override { return Color(); }
  IColumnEhHost* HostFindColumnByName(const AnsiString& Name) override;
  void HostGroupingActiveChanged() override;
  void HostGroupStructureChanged() override;
  void HostGroupingStructureChanged() override { GroupingStructureChanged(); }
  void HostGroupingRowsChanged() override { GroupingRowsChanged(); }
  void HostUpdateGroupPanel() override { UpdateGroupPanel(); }
  int HostGroupRowHeight(TGroupDataTreeNodeEh* Node) override { return GetGroupRowHeight(Node); }
  int HostCalcAutoRowHeight() override { return CalcAutoRowHeight(); }
  void HostApplyGroupNodeRowHeight(TGroupDataTreeNodeEh* Node) override;
  void HostGroupNodeFreeing(TGroupDataTreeNodeEh* Node) override;
  void HostDataGroupGetRowText(TGroupDataTreeNodeEh* Node, AnsiString& Text) override;
  void HostMemTableRecordChanged(int Index, int Kind, int OldIndex) override {
    MemTableRecordChanged(Index, Kind, OldIndex);
  }

  // ---- grouping of the rows (dbgrideh_grouping.cpp)
 protected:
  bool GroupingActive() const;
  // Kind 0 inserted, 1 changed, 2 deleted, 3 moved from OldIndex, 4 reset.
  virtual void MemTableRecordChanged(int Index, int Kind, int OldIndex);
  virtual void GroupingRowsChanged();
  int GetGroupRowHeight(TGroupDataTreeNodeEh* Node);
  TGroupDataTreeNodeEh* CurrentGroupNode() const { return currentGroupNode_; }
  TGroupDataTreeNodeEh* DrawingGroupNode() const { return drawingGroupNode_; }
  virtual void PaintGroupRow(TColumnEh* Column, int ARow, const TRect& ARect, TGridDrawState State, int FlatIndex);
  virtual void PaintGroupIndent(const TRect& ARect, int FlatIndex, int Level);
  void GroupRowKeyDown(Word& Key, TShiftState Shift);
  // Esc: changes cancelled, selection cleared, a mouse mode ended.
  void EscapeKeyDown();
  void GotoGroupNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor);
  void GotoNearestVisibleGroupNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor);
  void GotoGroupNodeByKey(int RecordIndex, bool Exact);
  int MoveGroupRowBy(int Distance);
  void SyncDataSetToGroupRow();
  // With grouping the new record takes the keys of the group the data set stands in.
  void InsertRecord();
  void AppendRecord();

 public:
  void SetDataGrouping(TDBGridEhDataGroupsEh* Value) { dataGrouping_->Assign(Value); }
  TEvent<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* Node, AnsiString& GroupRowText)> OnDataGroupGetRowText;

  // ---- the group panel above the titles
 protected:
  void UpdateGroupPanel();
  void CalcGroupPanelLayout();
  int GroupPanelHeight() const { return OutBoundaryData()->TopIndent(); }
  void InvalidateGroupPanel();
  virtual void PaintGroupPanel(const TRect& ARect);
  virtual void PaintGroupLevelBox(const TRect& ARect, TGridDataGroupLevelEh* Level);
  virtual void GroupPanelMouseDown(bool& Handled, TShiftState Shift, int X, int Y);
  void GroupPanelMouseUp(TShiftState Shift, int X, int Y);
  virtual void BeginGroupPanelDrag(TShiftState Shift, int X, int Y);
  void DragTitleOverGroupPanel(TShiftState Shift, int X, int Y);
  void DropTitleOnGroupPanel(TShiftState Shift, int X, bool Drop, int Y);
  // The position among the active levels a drop at X goes to, and where the move line stands.
  int GroupPanelDropIndex(int X, TPoint& LinePos, int& LineHeight);
  // The level box that the mouse is over, and whether over its filter button.
  void TrackGroupPanelHotLevel(int X, int Y);
  // The pressed box is drawn down while the mouse stays over it.
  void UpdatePressedLevelBox(int X, int Y);
  // A pressed box dragged further than 3 pixels starts a panel drag.
  void GroupLevelDownMouseMove(TShiftState Shift, int X, int Y);
  // A level box dragged out of the band into the titles: its column shows again, the level goes.
  void DissolveDraggedGroupLevel();
  // A column goes: the levels that group by it are left without a column.
  void ColumnGroupingGoing(TColumnEh* Column);
  // The in-title filter button of a title cell or a level box (Rect): its place, and
  // whether Point lies on it.
  bool PointInTitleFilterButton(TPoint Point, const TRect& ARect, TRect& ButtonRect, TColumnEh* Column);
  // 8 when Point lies on the filter button of the title cell, else 0.
  int TitleFilterButtonHitTest(TGridCoord Cell, TPoint Point, TRect& ButtonRect);
  void PaintOutBoundaryArea(const TRect& R) override;
  int DraggedLevelIndex = -1;

  // ---- row panel mode (dbgrideh_rowpanel.cpp, dbgrideh_rowpanelmouse.cpp)
  // The panel's size as the last layout placed the columns.
  int RowPanelWidth() const { return rowPanelWidth_; }
  int RowPanelHeight() const { return rowPanelHeight_; }
  // The collection index of the current column inside the panel.
  int RowPanelColumnIndex() const { return rowPanelColumnIndex_; }
  void SetRowPanelColumnIndex(int Index);
  // Scrolls the panel by pixels so that the column's data place is in view.
  void ScrollRowPanelColumnIntoView(int Index);
  // Re-indexes the columns by their place: left, then top, hidden ones first.
  void SortColumnsByPanelPosition();
  virtual void PaintRowPanelTitleCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                      const TRect& ARect, int AreaCol, int AreaRow);
  virtual void PaintRowPanelDataCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, const TRect& ARect,
                                     int AreaCol, int AreaRow);
  virtual void PaintRowPanelFooterCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                       const TRect& ARect, int AreaCol, int AreaRow);
  // The visible column under a point relative to the panel cell's top-left (its title
  // place, or its data place), lines after it included; nil when none.
  TColumnEh* PanelColumnAtPoint(TPoint P, bool InTitle);
  // The visible column whose title place holds the point, and that place in R.
  TColumnEh* RowPanelColumnAtPos(TPoint P, TRect& R, bool WithLines);
  // A client point as a point of the panel cell of grid row ARow (the scroll offset
  // counted), and a column's panel place as a client rectangle.
  TPoint RowPanelPointOf(int X, int Y, int ARow);
  // The column under a client point in grid cell Cell: in row panel mode the panel column
  // there, else the cell's column; nil when none.
  TColumnEh* ColumnAtPoint(int X, int Y, TGridCoord Cell);
  TRect RowPanelColumnRect(TColumnEh* Column, int ARow, bool Data);
  TGridOptionsEh GetSizingOptions();
  void DetectRowPanelSizingLine(int X, int Y, TGridStateEh& State, int& Index, int& Pos, int& Ofs,
                                const TGridDrawInfoEh& Info);
  bool IsRowPanelTitlePoint(int X, int Y);

 public:
  void SizingLineRange(const TGridDrawInfoEh& Info, int& From, int& To) override;
  bool HorzPixelScrolling() override;
  bool VertPixelScrolling() override;
  void ShowEditor() override;
  void HideEditor() override;
  void UpdateEditor() override;
  void CommitEditorText() override;

 protected:
  // The editor over the current column's place in the panel.
  TRect RowPanelEditorRect(int ACol, int ARow);
  // A point on the detail panel's sign in the column's place in the panel of row Cell.Y.
  bool OnRowPanelDetailButton(TColumnEh* Column, TGridCoord Cell, int X, int Y);
  // Up, Down, Left and Right move between the panel's columns.
  bool RowPanelCellToCell() const {
    return rowPanel_->Active() && rowPanel_->NavKeysNavigationType() == rpntCellToCellEh;
  }
  // Up and Down between the panel's columns; past the top or bottom line to the record
  // before or after.
  void RowPanelVertKeyDown(bool Down, TShiftState Shift);
  // Left and Right between the columns of a panel line.
  void RowPanelHorzKeyDown(bool Forward);
  // The mouse in the panel: presses and releases on titles and data.
  void RowPanelTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void RowPanelDataMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void RowPanelCellMouseDown(TColumnEh* Column, TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
  void RowPanelTitleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  void RowPanelDataMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  void RowPanelSizeOrTitleUp(TColumnEh* Column, TMouseButton Button, TShiftState Shift, int X, int Y);
  void RowPanelCellMouseUp(TColumnEh* Column, TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The sizing line under a point, found on a fresh layout.
  TGridStateEh SizingLineAt(int X, int Y, int& Index, int& Pos, int& Ofs);
  // Widens a column up to the next column right of it on its lines, or to the panel's edge.
  void StretchRowPanelColumn(int Index);
  // The width W with the sized column's edge moved onto another column's right edge when
  // it comes within 3 pixels of it.
  int SnapPanelColumnWidth(int Index, int W, int X);
  // Dragging a panel column to another place.
  bool RowPanelDragStartTest(int X, int Y);
  virtual void BeginRowPanelColumnMove(TShiftState Shift, int X, int Index, int Y);
  virtual void BeginColumnMove(TShiftState Shift, int X, const TRect& Rect, int Index, int Y);
  // A column (of grouping level Level, or -1) dragged out of the group panel goes on as
  // a panel drag, its box centred on the mouse.
  void BeginRowPanelDragOut(TColumnEh* Column, int Level, TShiftState Shift, int X, int Y);
  virtual void DragColumn(TShiftState Shift, int X, int Y);
  void RowPanelAutoScroll(int X);
  void ShowMoveMark();
  virtual void EndColumnDrag(TShiftState Shift, int X, int Y, bool Drop);
  // The highest collection index of the columns whose right edge does not pass the
  // target's, the dragged column not counted; -1 stays -1.
  int AdjustDropTarget(int Target);
  // A press in a data cell (or panel column) R: shows the editor when it is wanted there,
  // and hands a press on the edit buttons' strip to the editor's button under it.
  void PressEditButtonStrip(TColumnEh* Column, const TRect& R, int X, int Y, bool SameCell);
  int MovingColumnTarget() const { return movingColumnTarget_; }
  int MovingColumnLine() const { return movingColumnLine_; }
  const TRect& DragBoxRect() const { return dragBoxRect_; }
  TShiftState MouseDownShift() const { return mouseDownShift_; }
  // The grouping level whose box is being dragged back out of the group panel; -1 none.
  int DragOutGroupLevel = -1;

 private:
  int rowPanelWidth_ = 0, rowPanelHeight_ = 0;
  int rowPanelColumnIndex_ = 0;
  // The panel column and grid row the editor was last loaded for; -1 none.
  int rowPanelEditorCol_ = -1, rowPanelEditorRow_ = -1;
  int movingColumnTarget_ = -1, movingColumnLine_ = 0;
  TRect dragBoxRect_;
  TPoint dragBoxOffset_;
  TShiftState mouseDownShift_;
  bool designButtonDown_ = false;

  // ---- painting through a bitmap, tree nodes, cell edges and moving records by their
  //      indicator (dbgrideh_paint.cpp, dbgrideh_tree.cpp, dbgrideh_recordmove.cpp)
 protected:
  virtual bool NeedsBufferedPaint();
  // Set once a paint needed the bitmap; never cleared.
  bool BufferedPaint() const { return bufferedPaint_; }
  void PaintCellEdges(const TRect& R, bool Down, bool Highlighted, bool LeftEdge, bool RightEdge);
  // The data set's in-memory table shows its records as a tree.
  bool MemTableShowsTree();
  // 18 pixels per tree level of the readable record's node; 0 without a tree.
  int GetTreeIndent();
  virtual void PaintTreeNodeArea(int DataCol, int DataRow, const TRect& R, TGridDrawState State);
  // A press on a node's indent in the first visible column: its own slot expands or
  // collapses it, an ancestor's slot is taken without a change.
  virtual bool TreeNodeButtonClick(int X, int Y, bool TestOnly);
  virtual bool TryBeginRecordMove(int X, int Y, bool TestOnly);
  virtual bool AllowMoveRecords(int& /*FromRow*/, int& /*ToRow*/, TPoint /*P*/) { return true; }
  // The left end of the move line for a drop at grid row ARow, and the tree level there.
  virtual int CalcRecordMoveTarget(int ARow, const TPoint& P, int& Level);
  // One step of a drag: Y and the row under the pointer; scrolls while it is beyond the rows.
  virtual void RecordDragTimerMove(int Y, int ARow, const TPoint& P, TGridDrawInfoEh& Info);
  void DrawRecordMoveLine(int X, int Right);
  void HideRecordMoveLine();
  virtual void EndRecordDrag(int X, int Y, bool Drop);
  virtual bool MoveSelectedRecords(int DataRow, int TreeLevel, bool CheckOnly);
  virtual bool MoveRecords(TBMListEh* BookmarkList, int DataRow, int TreeLevel, bool CheckOnly);
  virtual bool DefaultMoveRecords(TBMListEh* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly);
  int DragSourceRow() const { return dragSourceRow_; }
  int DragTargetRow() const { return dragTargetRow_; }
  int DragTreeLevel() const { return dragTreeLevel_; }
  int DragTargetLevel() const { return dragTargetLevel_; }
  int DragLineX() const { return dragLineX_; }

  // ---- the row detail panel (dbgrideh_rowdetail.cpp)
 public:
  void HostRowDetailPanelChanging(bool Show, bool& Allowed) override;
  void HostRowDetailPanelChanged(bool VisibleChanged) override;

 protected:
  void UpdateRowDetailPanelBounds();
  // The sign strip at the left of a row's first data cell; the width it took (0: none).
  virtual int PaintRowDetailArea(int ARow, const TRect& ARect, TGridDrawState State);
  // The client point lies on the detail sign of a data cell's row.
  virtual bool IsOnDataCellButton(TMouseButton Button, TShiftState Shift, int X, int Y);
  // X and Y relative to the cell.
  virtual bool IsOnRowDetailButton(TMouseButton Button, TShiftState Shift, int X, int Y, const TRect& ACellRect,
                                   TColumnEh* Column, TGridCoord Cell);

 public:
  TRect EditorCellRect(int ACol, int ARow) override;

 protected:
  void RowDetailButtonMouseDown(TGridCoord Cell);
  // The panel's named control, else its first tab stop, takes the focus.
  void FocusRowDetailPanel();

  // ---- locks
 public:
  void BeginUpdate();
  void EndUpdate();
  void BeginLayout();
  void EndLayout();
  void UnlockLayout();
  bool AcquireLayoutLock();
  void EndLayoutDeferred();
  Byte UpdateLock() const { return static_cast<Byte>(updateLock_.Count()); }

 protected:
  Byte LayoutLock() const { return static_cast<Byte>(layoutLock_.Count()); }
  // How many full layouts have run (for the layout's own accounting).
  int LayoutCount() const { return layoutCount_; }

  // ---- accessors
 public:
  int RawToDataColumn(int ACol) const { return ACol - indicatorOffset_; }
  int DataToRawColumn(int ACol) const;
  int GetFieldCount() const;
  TField* GetFields(int Index) const;
  TField* GetCurrentField();
  int GetCurrentColumnIndex() const;
  void SetCurrentColumnIndex(int Value);
  void ClearSelection();
  Byte GetTopDataOffset();
  TCellTypeEh GetCellType(int ACol, int ARow, int& AreaCol, int& AreaRow);

 protected:
  void SelectRecordForRow(int DataRow);
  void RestoreActiveRecord();
  int GetDataRowCount();
  bool IsActiveRow(int DataRow);
  void SetRowCountKeepCurrent(int N);

 public:
  TColumnEh* FindColumnByFieldName(const AnsiString& Name);
  TColumnEh* ColumnByFieldName(const AnsiString& Name);

 protected:
  bool AnyColumnHidesDuplicates();
  int CalcIndicatorWidth();
  int CalcDefaultRowHeight();
  int CalcHeadTreeHeight(THeadTreeNode* Node);
  void InvalidateEditors();
  void WriteBackEditText();
  void FieldValueChanged(TField* Field);
  // The input method follows the current column where it stores its own settings.
  void ApplyColumnImeSettings();
  void ActivateColumnIme();
  // The character of the WM_CHAR being handled (two bytes for a double-byte one).
  AnsiString CharTextGet() const;
  void InvalidateCellRange(const TGridRect& R);
  bool FixedCellsThemed();
  bool ColumnHasFilterCell(int DataCol);
  AnsiString GetFilterCellText(int DataCol);
  int GroupIndent() const { return groupIndent_; }
  void UpdateGroupIndent();
  int AddGroupIndent(TColumnEh* Column, int AWidth);
  int RemoveGroupIndent(TColumnEh* Column, int AWidth);
  void SyncColumnResizeOptions(TDBGridOptions NewOptions, TDBGridEhOptions& NewOptionsEh);
  TDBGridEhStyle* Style() const { return style_; }
  void SetStyle(TDBGridEhStyle* Value);
  void AttachGlobalStyle();

 public:
  TDBGridEhCenter* Center() const { return center_; }
  TGridDataLinkEh* DataLink() const { return dataLink_; }

 protected:
  bool Embedded() const { return embedded_; }

 public:
  int IndicatorOffset() const { return indicatorOffset_; }

 protected:
  int IndicatorWidth() const { return indicatorWidth_; }
  int DefaultRowHeightEh() const { return defaultRowHeight_; }
  int TitleRowHeight() const { return titleRowHeight_; }
  int TitleTextMargin() const { return Flat() ? 2 : 4; }
  int EditButtonWidth() const { return editButtonWidth_; }
  int EditButtonHeight() const { return editButtonHeight_; }
  int LastVisibleColumn() const { return lastVisibleColumn_; }
  bool LayoutFromDataLink() const { return layoutFromDataLink_; }
  bool InFooterRecalc() const { return inFooterRecalc_; }

 public:
  AnsiString EditText;
  Variant EditValue = Null();
  bool AcquireFocusEnabled = true;
  // A screen context is lent to the canvas while measuring without a window.
  bool BorrowCanvasDC();
  void ReturnCanvasDC();

 protected:
  // -1 nothing, 0 the column's own button (or the title's filter button), i + 1 edit button i.
  int EditButtonAtPos(int ACol, int ARow, int X, int Y, TColumnEh* Column);
  bool CellEditButtonsShown(TColumnEh* Column, int ARow, TGridDrawState State);
  // The edit style of the column's own button: 0 none, 1 ellipsis, 2 pick list, 3 lookup,
  // 4 date, 5 up-down, 6 drop-down, 7 alternate up-down, 8 and 9 alternate drop-down.
  int ColumnButtonKind(TColumnEh* Column);
  void InvalidateIndicatorRow();
  void InvalidateFooters();
  bool IsCellSelected(int DataCol, const AnsiString& Bookmark);
  bool IndicatorRowSelected();

 public:
  virtual void GetFooterValue(int Row, TColumnEh* Column, AnsiString& Text);
  bool IsHotTrackCell(int ACol, int ARow) override;
  void TrackHotCell(int X, int Y) override;

 protected:
  // The painted text of a column cell for the current record, as the cell events leave it,
  // computed in the shared parameters so that the painted cell's own stay intact.
  AnsiString CellTextForCompare(TColumnEh* Column, int ACol, int ARow);
  int PressedTitleCol() const { return pressedTitleCol_; }
  void SetPressedTitleCol(int Value) { pressedTitleCol_ = Value; }

  // ---- rows and vertical scrolling
  int MoveRecordBy(int Distance);

 public:
  bool HasMemTable() const { return memTable_ != nullptr; }
  IMemTableEh* MemTable() const { return memTable_; }

 protected:
  void AcquireMemTable();
  bool MemTableRowScrolling();
  int SetTopRowClamped(int ARow, bool OnlyCompute);
  void ClampTopRow();
  // The smallest first scrollable cell with which the last cell still ends inside the view.
  int CalcMaxTopLeftCell(bool Rows);

 public:
  int GetVisibleDataRowCount() { return VisibleRowCount(); }

 protected:
  void SyncTableCurrentRow(int Distance);
  // After the current row changed: the editor's text and the top row of hidden duplicates.
  void RefreshAfterRowChange(int OldTop);
  void RequestFetch(bool FreshLayout);

 public:
  void StepAnchor(int Directions) override;
  void RowHeightsChanged() override;
  void MoveToCell(int ACol, int ARow, bool AMoveAnchor) override;
  bool RowSizedByMouse = false;

  // ---- keyboard
 protected:
  void MoveAndSelect(bool Select, int Distance, bool ToEnd, bool RecordMode);
  // Makes a data column current; a non-zero Direction skips invisible columns that way.
  void MoveToColumn(int Index, int Direction, bool Select);
  void FocusFieldColumn(TField* Field);
  void ClearSelectionIfWanted();
  // Copies the current column's value of the record above into the current record.
  void CopyValueFromRecordAbove();

  // ---- editor glue and hosting of editors placed on the grid
  bool IsEditorShowing();
  void RestoreCellEditor();

 public:
  bool HolderAllowsEdit(TWinControl*) override { return true; }
  // The screen point and message time of the press that opened the filter editor; the
  // time is handed out once.
  bool HolderMouseDownInfo(TPoint& Pos, LONG& Time) override;
  void HolderWndProc(TWinControl*, TMessage&) override {}
  void HolderKeyDown(TWinControl* Editor, Word& Key, TShiftState Shift) override;
  void HolderKeyPress(TWinControl* Editor, char& Key) override;
  void HolderKeyUp(TWinControl*, Word&, TShiftState) override {}

 protected:
  void InplaceEditorKeyDown(TWinControl* Sender, Word& Key, TShiftState Shift);
  // The next column with a filter cell from From, wrapping once; with Edge the search
  // starts at the last (Forward) or first column and runs inward. -1 when none.
  int NextFilterColumn(int From, bool Forward, bool Edge);

  // ---- the indicator title
  void BuildIndicatorTitleMenuFor(TPopupMenu*& PopupMenu);

  // ---- edit actions
 public:
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  bool CheckCopyAction();
  bool CheckPasteAction();
  bool CheckCutAction();
  bool CheckSelectAllAction();
  bool CheckDeleteAction();

 protected:
  bool CanEditCurrentRecord();
  void CopySelectionAction();
  void CutSelectionAction();
  void PasteAction();
  void DeleteSelectionAction();

  // ---- small cell operations
  void InvalidateTopRows();
  TRect GetCellRect(int ACol, int ARow);
  TRect CellRangeRect(int ALeft, int ATop, int ARight, int ABottom);
  int GetDataRowAreaCount();

 public:
  void SetCol(int ACol);

 protected:
  int RecNoOfDataRow(int DataRow);
  bool SelectionToggleMode() const { return selectionToggleMode_; }
  bool SelectingFromAnchor() const { return selectingFromAnchor_; }

  // ---- mouse and title clicks
  void StopTracking();
  void UpdateHotCell(int X, int Y);
  bool IsCursorInRect(const TRect& R);
  TDBGridMouseStateEh MouseState() const { return mouseState_; }
  bool MouseTracking() const { return mouseTracking_; }
  bool TitleButtonDown() const { return titleButtonDown_; }
  bool MultiSortPending() const { return multiSortPending_; }
  int PressedColumn() const { return pressedColumn_; }

  // ---- selection
  bool SelectionKindAllowed(TDBGridEhSelectionType Kind);
  TGridRect GetDataAreaCells();
  TRect GetDataAreaRect();
  void StartScrollTimer(int Period);
  void StopScrollTimer();
  bool ScrollTimerActive() const { return scrollTimerActive_; }
  int ScrollTimerPeriod() const { return scrollTimerPeriod_; }

  // ---- incremental search
  void IncSearchStep(const AnsiString& Piece, int TimeOut, int Direction);
  void StopIncSearch();
  void RestartSearchTimer();
  void StopSearchTimer();
  bool IncSearchActive() const { return incSearching_; }
  const AnsiString& IncSearchText() const { return incSearchText_; }

  // ---- hints
  void DefaultDataHint(TPoint CursorPos, TGridCoord Cell, TDBGridEhDataHintParams& Params, TColumnEh* Column);
  AnsiString HintTextOfCell(TColumnEh* Column);

 public:
  TDBGridEhHintShowPauseEvent OnHintShowPause;
  TDBGridEhDataHintShowEvent OnDataHintShow;

  // ---- fitting columns to their content
 protected:
  void OptimizeSelectedColumnsWidth(TColumnEh* Column);

 public:
  // Callers fit any list of columns, not only the selection.
  void OptimizeColumnsWidth(TColumnsEhList* ColumnsList);
  void SaveBookmark();
  void RestoreBookmark();

  // ---- properties
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions Value);
  TDBGridEhOptions OptionsEh() const { return optionsEh_; }
  void SetOptionsEh(TDBGridEhOptions Value);
  TDBGridEhAllowedOperations AllowedOperations() const { return allowedOperations_; }
  void SetAllowedOperations(TDBGridEhAllowedOperations Value) { allowedOperations_ = Value; }
  TDBGridEhAllowedSelections AllowedSelections() const { return allowedSelections_; }
  void SetAllowedSelections(TDBGridEhAllowedSelections Value);
  bool AutoFitColWidths() const { return autoFitColWidths_; }
  void SetAutoFitColWidths(bool Value);
  TColumnDefValuesEh* ColumnDefValues() const { return columnDefValues_; }
  void SetColumnDefValues(TColumnDefValuesEh* Value) { columnDefValues_->Assign(Value); }
  TDBGridColumnsEh* Columns() const { return columns_; }
  void SetColumns(TDBGridColumnsEh* Value) { columns_->Assign(Value); }
  TDBGridEhDataGroupsEh* DataGrouping() const { return dataGrouping_; }
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  bool DrawGraphicData() const { return drawGraphicData_; }
  void SetDrawGraphicData(bool Value);
  bool DrawMemoText() const { return drawMemoText_; }
  void SetDrawMemoText(bool Value);
  TDBGridEhEditActions EditActions() const { return editActions_; }
  void SetEditActions(TDBGridEhEditActions Value) { editActions_ = Value; }
  TEditButtonsShowOptionsEh EditButtonsShowOptions() const { return editButtonsShowOptions_; }
  void SetEditButtonsShowOptions(TEditButtonsShowOptionsEh Value);
  // Alternate row colours of sequenced data sets; unassigned, each is the grid colour.
  TColor EvenRowColor() const { return evenRowColorAssigned_ ? evenRowColor_ : Color(); }
  void SetEvenRowColor(TColor Value);
  TColor OddRowColor() const { return oddRowColorAssigned_ ? oddRowColor_ : Color(); }
  void SetOddRowColor(TColor Value);

 protected:
  bool EvenRowColorAssigned() const { return evenRowColorAssigned_; }
  bool OddRowColorAssigned() const { return oddRowColorAssigned_; }

 public:
  TColor FooterColor() const { return footerColor_; }
  void SetFooterColor(TColor Value);
  TFont* FooterFont() const { return footerFont_; }
  void SetFooterFont(TFont* Value) { footerFont_->Assign(Value); }
  int FooterRowCount() const { return footerRowCount_; }
  void SetFooterRowCount(int Value);
  int FrozenCols() const { return frozenCols_; }
  void SetFrozenCols(int Value);
  TDBGridEhScrollBar* HorzScrollBar() const { return horzScrollBar_; }
  TDBGridEhScrollBar* VertScrollBar() const { return vertScrollBar_; }
  TDBGridEhIndicatorTitle* IndicatorTitle() const { return indicatorTitle_; }
  int MinAutoFitWidth() const { return minAutoFitWidth_; }
  void SetMinAutoFitWidth(int Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  TRowDetailPanelEh* RowDetailPanel() const { return rowDetailPanel_; }
  void SetRowDetailPanel(TRowDetailPanelEh* Value) { rowDetailPanel_->Assign(Value); }

 protected:
  TRowDetailPanelControlEh* RowDetailData() const { return rowDetailData_; }

 public:
  int RowHeight() const { return rowHeight_; }
  void SetRowHeight(int Value);
  int RowLines() const { return rowLines_; }
  void SetRowLines(int Value);
  TGridRowPanelEh* RowPanel() const { return rowPanel_; }
  bool RowSizingAllowed() const { return rowSizingAllowed_; }
  void SetRowSizingAllowed(bool Value);
  bool SortLocal() const { return sortLocal_; }
  void SetSortLocal(bool Value) { sortLocal_ = Value; }
  TSTDBGridEhFilter* STFilter() const { return stFilter_; }
  TDBGridEhSumList* SumList() const { return sumList_; }
  TFont* TitleFont() const { return titleFont_; }
  void SetTitleFont(TFont* Value) { titleFont_->Assign(Value); }
  TCustomImageList* TitleImages() const { return titleImages_; }
  void SetTitleImages(TCustomImageList* Value);
  int TitleHeight() const { return titleHeight_; }
  void SetTitleHeight(int Value);
  int TitleLines() const { return titleLines_; }
  void SetTitleLines(int Value);
  bool UseMultiTitle() const { return useMultiTitle_; }
  void SetUseMultiTitle(bool Value);
  int VTitleMargin() const { return vTitleMargin_; }
  void SetVTitleMargin(int Value);
  int ContraColCountEh() const { return contraColCountProp_; }
  void SetContraColCountEh(int Value);

  TBookmarkListEh* SelectedRows() const { return selectedRows_; }
  TDBGridEhSelection* Selection() const { return selection_; }
  TColumnsEhList* VisibleColumns() const { return visibleColumns_; }

 protected:
  // The first visible column holds the group and tree indents and the detail panel's sign.
  bool IsFirstVisibleColumn(const TColumnEh* Column) const {
    return Column && visibleColumns_->Count() > 0 && visibleColumns_->Items(0) == Column;
  }
  // Raw grid column ACol shows the first visible column.
  bool IsFirstVisibleRawColumn(int ACol) const;

 public:
  TColumnsEhList* SortMarkedColumns() const { return sortMarkedColumns_; }

 protected:
  TColCellParamsEh* CellParams() const { return cellParams_; }
  THeadTreeNode* TitleRoot() const { return titleRoot_; }

 public:
  std::vector<LeafColumnEntry>& LeafColumns() { return leafColumns_; }

 protected:
  TCollection* DesignInfoCollection() const { return designInfoCollection_; }
  TFont* WorkFont() const { return workFont_; }
  bool FilterEditorActive() const { return filterEditorActive_; }

  // ---- Focus, editing and the current row
  virtual bool AcquireFocus();
  virtual bool IsGridFocused();
  virtual bool ShouldAlwaysShowEditor();
  virtual bool IsFilterEditorMode();
  virtual void EditButtonClick();

 public:
  virtual bool ConfirmDelete();

 protected:
  virtual void ColEnter();
  virtual void ColExit();
  virtual void CellClick(TColumnEh* Column);
  virtual void SyncCurrentRow();

  // ---- The data link: its state, its records and their order
  virtual void LinkActive(bool Value);
  virtual void DataChanged();

 public:
  virtual void LayoutChanged();

 protected:
  virtual void RecordsScrolled(int Distance);
  virtual void CollectDataSetFields(std::vector<TField*>& List);
  virtual void MapColumnsToFields();
  virtual bool DataCellSelected(int ACol, int ARow, const AnsiString& Bookmark, int DataCol);

  // ---- Parts the grid makes: its columns, their defaults and its scroll bars
  virtual TDBGridColumnsEh* CreateColumns();
  virtual TColumnDefValuesEh* CreateColumnDefValues();
  virtual TDBGridEhScrollBar* CreateScrollBar(int Kind);

  // ---- Rows: their count and heights, and scrolling
  virtual bool HasIndicator();
  virtual int TitleRowCount();
  virtual int FilterRowCount();
  virtual int CalcTitleLineHeight();
  virtual bool IsMultiTitleActive();
  virtual int GetDataRowHeight(int DataRow);
  virtual int CalcAutoRowHeight();
  virtual void ApplyRowHeight(int DataRow);
  virtual void UpdateAllRowHeights();
  virtual void ApplyPendingResize();
  virtual void UpdateRowCount();
  virtual void ApplyColumnWidths();
  virtual void UpdateHorzScrollBar();
  virtual void UpdateVertScrollBar();
  virtual void TimerScroll();
  virtual void InvalidateSelection();

  // ---- Titles, sorting, filtering, searching and grouping
  virtual void CheckTitleButton(int ACol, bool& Enabled);
  virtual void TitleBtnClick(int ACol, TColumnEh* Column);
  virtual void TitleClick(TColumnEh* Column);
  virtual void SortMarkingChanged();
  // A title button released over its column: the click, then the sort marker turns
  // (with Ctrl the sort waits for more columns).
  void TitleButtonReleased(int Index, TColumnEh* Column, TShiftState Shift);
  virtual void DefaultApplyFilter();
  virtual void DefaultApplySorting();
  virtual bool FindDialogOption() { return true; }

 public:
  virtual bool LocateText(const AnsiString& FieldName, const AnsiString& Text, Byte Options, int Direction,
                          int MatchType, int TreeFindRange);

 protected:
  virtual void BuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
  virtual void DefaultIndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void GroupingStructureChanged();
  virtual void GroupRowMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);

 public:
  void DefaultCellMouseClick(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // ---- The look the cells are painted in
 protected:
  virtual bool IsThemedDrawing(bool Flag);

  // ---- Base grid operations of the data-aware grid
 public:
  TInplaceEdit* CreateInplaceEditor() override;
  void SetEditorText(int ACol, int ARow, const AnsiString& Value) override;
  bool EditorKeyAllowed(char Key) override;
  bool EditorMayModify() override;
  bool EditorMayShow() override;
  int EditorMaxLength() override;
  AnsiString EditorMaskFor(int ACol, int ARow) override;
  AnsiString EditorTextFor(int ACol, int ARow) override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void ColWidthsChanged() override;
  void ChangeScale(int M, int D) override;
  void RefreshEditorAndHotCell() override;
  void DetectSizingLine(int X, int Y, TGridStateEh& State, int& Index, int& Pos, int& Ofs,
                        const TGridDrawInfoEh& Info) override;
  void CancelMouseOperation() override;
  bool MayEndColumnMove(int& From, int& To, TPoint MousePt) override;

 protected:
  // The operations that edit decisions use.
  bool BeginCellEdit();
  bool FieldCanModify(TField* Field);
  bool ColumnEditable(int DataCol);

 public:
  // Events
  TDBGridEhNotifyEvent OnActiveGroupingStructChanged;
  TDBGridEhAdvDrawColumnDataEvent OnAdvDrawDataCell;
  TNotifyEvent OnApplyFilter;
  TDBGridEhBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
  TDBGridEhClickEvent OnCellClick;
  TDBGridEhClickEvent OnTitleClick;
  TGridEhCellMouseEvent OnIndicatorTitleMouseDown;
  TCheckTitleEhBtnEvent OnCheckButton;
  TDBGridEhRowDetailPanelEvent OnCheckRowHaveDetailPanel, OnRowDetailPanelHide, OnRowDetailPanelShow;
  TNotifyEvent OnColEnter, OnColExit;
  TMovedEvent OnColumnMoved;
  TNotifyEvent OnColWidthsChanged;
  TDrawColumnEhCellEvent OnDrawColumnCell;
  TDrawDataCellEvent OnDrawDataCell;
  TDrawFooterCellEvent OnDrawFooterCell;
  TNotifyEvent OnEditButtonClick;
  TDBGridEhFillSTFilterListValuesEvent OnFillSTFilterListValues;
  TGetBtnEhParamsEvent OnGetBtnParams;
  TGetCellEhParamsEvent OnGetCellParams;
  TGetFooterParamsEvent OnGetFooterParams;
  TGetDBGridEhRowHeightEvent OnGetRowHeight;
  TGridMoveRecordsEventEh OnMoveRecords;
  TNotifyEvent OnSelectionChanged;
  TNotifyEvent OnSortMarkingChanged;
  TNotifyEvent OnSumListRecalcAll, OnSumListAfterRecalcAll;
  TTitleEhClickEvent OnTitleBtnClick;

  static void Publish(TPublisher<TCustomDBGridEh>& p);

 protected:
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  void CreateParams(TCreateParams& Params) override;

 public:
  void WndProc(TMessage& Message) override;

 protected:
  void InternalLayout();
  // Makes the column collection and the column defaults anew through their virtual
  // creators: a descendant with its own kinds calls it from its constructor, where the
  // grid's construction could not reach them yet.
  void RemakeColumnObjects();
  // The first layout of a window that is made runs once the window exists.
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

  // ---- Painting: the cells of every kind, their colours, texts, buttons and edges
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void LineVisibility(int ACol, int ARow, int Kind, bool& Visible, TColor& Color, bool& Flag) override;
  TGridLineColorsEh* CreateGridLineColors() override;
  void FlatChanged() override;
  virtual void DrawFlatBorder();
  virtual void DrawColumnCell(const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  virtual void DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
  virtual bool CellIs3D(int ACol, int ARow, TGridDrawState State, const TRect& R);
  virtual bool RowSelectFocusFrame();
  virtual void GetCellParams(TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State);
  virtual void GetFooterParams(int DataCol, int Row, TColumnEh* Column, TFont* AFont, TColor& Background,
                               TAlignment& Alignment, TGridDrawState State, AnsiString& Text);
  virtual bool GetHighlightColors(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, bool Highlighted,
                                  TColor& Background, TFont* AFont);
  virtual bool GetSelectedCellHighlight(int ACol, int ARow, int DataCol, int DataRow, TGridDrawState& State,
                                        TColor& Background, TFont* AFont);
  virtual bool GetCurrentRowHighlight(TColumnEh* Column, int ARow, TFont* AFont, TColor& Background,
                                      TGridDrawState State);
  virtual void PaintFilterCell(int ACol, int ARow, bool& Result, TGridDrawState State, const TRect& R, bool TitleColumn,
                               int DataCol);
  virtual void PaintIndicatorImage(int Kind, int DY, int DX, const TRect& R);
  virtual void PaintIndicatorDropDownSign(bool Highlighted, const TRect& R);
  virtual void PaintFilterActiveSign(const TRect& R, bool Highlighted);
  virtual void PaintGraphicData(TColumnEh* Column, const TRect& R);
  void PaintIndicatorCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, const TRect& ARect,
                          int AreaCol, int AreaRow);
  void PaintTitleCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, const TRect& ARect, int AreaCol,
                      int AreaRow);
  void PaintTitleContent(TColumnEh* Column, const TRect& ARect, TDBGirdDrawTitleStateEh& DrawState,
                         TGridDrawState State);
  // One call that draws what PaintTitleCell with PaintTitleContent draws.
  void PaintTitleCellArea(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, const TRect& ARect,
                          int AreaCol, int AreaRow);
  void PaintDataCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, const TRect& ARect, int AreaCol,
                     int AreaRow);
  void PaintDataCellContent(TColumnEh* Column, int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                            TColCellParamsEh* Params);
  void PaintFooterCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, const TRect& ARect,
                       int FooterIndex, int DataCol);
  // The typed text of an incremental search over the start of the current cell's text.
  void PaintIncSearchMark(TColumnEh* Column, const TRect& TextRect, int DX, int DY, const AnsiString& Text,
                          TAlignment Alignment);
  void PaintCellBackground(bool Themed, const TRect& R, bool Is3D, const TRect& Clip, bool Highlighted, bool Down);
  // Alpha is the transparency in percent (0 opaque).
  void PaintCellButton(TColumnEh* Column, TCanvas* ACanvas, int Alpha, TBitmap* Glyph, TColor Color, bool Active,
                       bool IsFlat, bool Hot, bool Pressed, const TRect& ClipRect, const TRect& ButtonRect,
                       TEditButtonStyleEh Style);
  void DrawFocusFrame(TCanvas* ACanvas, const TRect& R);
  void SetCanvasMirrored(bool Mirrored);
  void WriteCellText(TColumnEh* Column, TCanvas* ACanvas, const TRect& ARect, bool FillRect, int DX, int DY,
                     const AnsiString& Text, TAlignment Alignment, TTextLayout Layout, bool MultiLine, bool EndEllipsis,
                     int LeftMargin, int RightMargin);
  // The button-face painter, written unmirrored in a right-to-left grid.
  void PaintButtonMirrored(TCanvas* ACanvas, const TRect& ARect, TColor BackColor, TButtonFaceKindEh Kind,
                           int PressedPart, bool IsFlat, bool Hot, bool Enabled, int CheckState);

 private:
  void Construct();
  void TitleFontChanged(TObject* Sender);
  void FooterFontChanged(TObject* Sender);
  void TitleImagesChanged(TObject* Sender);
  void SumListChanged(TObject* Sender);
  void SumListRecalcAll(TObject* Sender);
  void SumListAfterRecalcAll(TObject* Sender);
  void WMDeferredLayout(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMSize(TMessage& Message);
  void TableVertScroll(int Code);
  void UpdateTableVertScrollBar();
  void ApplyVertScrollInfo(int NewMin, int NewMax, int NewPage, int NewPos);
  void UpdateTableRowCount();
  bool PaintDataCellBackground(bool Themed, bool Is3D, const TRect& R, TGridDrawState State, int ARow);
  void PaintCellButtons(TColumnEh* Column, const TRect& Strip, int ACol, int ARow, TGridDrawState State, bool Is3D,
                        TColor CellColor);
  void PaintTitleParents(TColumnEh* Column, THeadTreeNode* Leaf, const TRect& LeafRect, int ACol, bool Is3D,
                         bool Themed);
  int MeasureTitleWidth(TColumnEh* Column);
  int MeasureDataWidth(TColumnEh* Column);
  int DataMargin(TColumnEh* Column);
  bool ShowsStoredText(TColumnEh* Column);
  int MeasureStoredTexts(TDataSet* DataSet, TColumnEh* Column, int Width);
  int MeasureFooterWidths(TColumnEh* Column, int Width);
  void WMRButtonUp(TWMMouse& Message);
  void RebuildSortMarkedColumns();
  // keyboard
  void NextRecordStep(bool Select, TShiftState Shift);
  void PriorRecordStep(bool Select, TShiftState Shift);
  void TabStep(bool Forward);
  void CtrlKeyDown(Word& Key, TShiftState Shift);
  void PlainKeyDown(Word& Key, TShiftState Shift);
  void WMChar(TWMKey& Message);
  // mouse
  void DataRowMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell);
  int StepPastNewRecord(int DataRow);
  bool PointBelowParentTitles(int X, int Y, TGridCoord Cell);
  // window messages
  bool DispatchOwnMessage(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMTimer(TMessage& Message);
  void WMHScroll(TMessage& Message);
  void CMHintShow(TMessage& Message);
  void CMHintShowPause(TMessage& Message);
  int FrozenSizingLineTest(int X, int Y, int& Pos, int& Ofs, int& Column);
  void RepaintSelectionOnFocusChange();
  // the grid's own filter list
  void FilterListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FilterEditorNeedsItems();
  int FilterEditorItemCount(TObject* Sender);
  void FilterEditorDropDown(TObject* Sender);
  void FilterListClosing(TObject* Sender, bool& Accept);
  void FilterEditorCloseUp(TObject* Sender, bool Accept);
  void FilterEditorKeyPress(TObject* Sender, char& Key);
  void FilterEditorExit(TObject* Sender);
  void FilterListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FilterListKeyPress(TObject* Sender, char& Key);
  // A press on an in-title filter button opens or closes the grid's list; true when it was one.
  bool TitleFilterButtonMouseDown(TGridCoord Cell, int X, int Y);

  TDBGridEhStyle* style_ = nullptr;
  TDBGridEhCenter* center_ = nullptr;
  TGridRowPanelEh* rowPanel_ = nullptr;
  TColumnDefValuesEh* columnDefValues_ = nullptr;
  TDBGridColumnsEh* columns_ = nullptr;
  TColumnsEhList* visibleColumns_ = nullptr;
  TGridDataLinkEh* dataLink_ = nullptr;
  TFont* titleFont_ = nullptr;
  TBookmarkListEh* selectedRows_ = nullptr;
  std::vector<LeafColumnEntry> leafColumns_;
  THeadTreeNode* titleRoot_ = nullptr;
  TDBGridEhSumList* sumList_ = nullptr;
  TDBGridEhScrollBar* horzScrollBar_ = nullptr;
  TDBGridEhScrollBar* vertScrollBar_ = nullptr;
  TColumnsEhList* sortMarkedColumns_ = nullptr;
  TDBGridEhSelection* selection_ = nullptr;
  TFont* footerFont_ = nullptr;
  TColCellParamsEh* cellParams_ = nullptr;
  TSTDBGridEhFilter* stFilter_ = nullptr;
  TChangeLink* titleImagesChangeLink_ = nullptr;
  TDBGridEhIndicatorTitle* indicatorTitle_ = nullptr;
  TFont* workFont_ = nullptr;
  TDBGridEhDataGroupsEh* dataGrouping_ = nullptr;
  TList* workList_ = nullptr;
  TRowDetailPanelEh* rowDetailPanel_ = nullptr;
  TRowDetailPanelControlEh* rowDetailData_ = nullptr;
  TCollection* designInfoCollection_ = nullptr;

  TDBGridOptions options_;
  TDBGridEhOptions optionsEh_;
  TDBGridEhAllowedOperations allowedOperations_;
  TDBGridEhAllowedSelections allowedSelections_;
  TDBGridEhEditActions editActions_;
  TEditButtonsShowOptionsEh editButtonsShowOptions_;
  TCustomImageList* titleImages_ = nullptr;
  TColor footerColor_ = clWindow;
  Byte indicatorOffset_ = 1;
  TUpdateCounter updateLock_;
  TUpdateCounter layoutLock_;
  int layoutCount_ = 0;
  int indicatorWidth_ = 11;
  int defaultRowHeight_ = 17;
  int titleRowHeight_ = 17;
  int editButtonWidth_ = 16, editButtonHeight_ = 16;
  int lastVisibleColumn_ = 0;
  int groupIndent_ = 0;
  int footerRowCount_ = 0;
  int frozenCols_ = 0;
  int minAutoFitWidth_ = 0;
  int rowHeight_ = 0, rowLines_ = 0, titleHeight_ = 0, titleLines_ = 0;
  int vTitleMargin_ = 10;
  int contraColCountProp_ = 0;
  int savedActiveRecord_ = -1;
  // painting through a bitmap and moving records
  void WMPaint(TWMPaint& Message);
  bool bufferedPaint_ = false;
  int dragSourceRow_ = -1, dragTargetRow_ = -1, dragTreeLevel_ = -1, dragTargetLevel_ = -1, dragLineX_ = 0;
  AnsiString dragBookmark_;
  TGroupDataTreeNodeEh* currentGroupNode_ = nullptr;
  TGroupDataTreeNodeEh* drawingGroupNode_ = nullptr;
  std::vector<TGroupDataTreeNodeEh*> paintedGroupRows_;
  bool groupSyncing_ = false;
  TColumnEh* groupDragColumn_ = nullptr;
  int pressedGroupLevel_ = -1;
  // While a level box is painted: 1 its filter button is hot, 0 not; -1 no box.
  int groupBoxButtonState_ = -1;
  void PaintGroupBands(const TRect& ARow, int RightEdge, int FlatIndex, int Level, TColor LineColor);
  void GroupPanelMetrics(int& W, int& G, int& BoxHeight);
  bool embedded_ = false;
  bool readOnly_ = false;
  bool autoFitColWidths_ = false;
  bool drawGraphicData_ = false, drawMemoText_ = false;
  bool rowSizingAllowed_ = false;
  bool sortLocal_ = false;
  bool useMultiTitle_ = false;
  bool layoutFromDataLink_ = false;
  bool inFooterRecalc_ = false;
  bool filterEditorActive_ = false;
  TInplaceFilterEditEh* filterEditor_ = nullptr;
  int filterColumn_ = -1;
  bool filterItemsWanted_ = false;
  TPopupListboxEh* filterPopupList_ = nullptr;
  bool filterListShown_ = false;
  TColumnEh* filterListColumn_ = nullptr;
  TRect pressedFilterButtonRect_;
  bool pendingWidthChange_ = false;
  bool rowHeightsUpdatePending_ = false;
  bool multiLineRows_ = false;
  bool canvasDCBorrowed_ = false;
  HDC borrowedDC_ = nullptr;
  bool focusedForSelection_ = false;
  bool copyingParentFont_ = false;
  TPoint lastPressPos_;
  LONG lastPressTime_ = 0;
  AnsiString savedImeName_;
  TImeMode savedImeMode_ = imDontCare;

  // painting
  int indicatorRow_ = -1;
  int pressedTitleCol_ = -1;
  bool indicatorTitleDown_ = false;
  int hotEditButton_ = -1;
  bool hotOverUpperTitle_ = false;
  TColor evenRowColor_ = clWindow, oddRowColor_ = clWindow;
  bool evenRowColorAssigned_ = false, oddRowColorAssigned_ = false;
  // rows
  IMemTableEh* memTable_ = nullptr;
  TGridCoord lastTopLeft_;
  bool fetching_ = false;
  bool syncingTree_ = false;
  bool vertModeApplied_ = false;
  // The data set closed: its vertical bar is set at the next paint unless it opens first.
  bool vertBarDeferred_ = false;
  // The data set's layout changed under the layout lock: the grid takes it as the lock
  // ends (a lock let go without its layout ends in the deferred layout's).
  bool dataChangeHeld_ = false;
  TScrollBarVisibleModeEh lastVertMode_ = sbAutoShowEh;
  int extVertMax_ = 0;
  bool vertThumbSkip_ = false;
  bool recordMoveByGrid_ = false;
  bool pendingResize_ = false;
  // keyboard
  bool selectingFromAnchor_ = false;
  AnsiString selectionAnchor_;
  bool anchorWasSelected_ = false;
  bool selectionToggleMode_ = false;
  AnsiString charText_;
  bool inColExit_ = false;
  // mouse
  TDBGridMouseStateEh mouseState_ = dmsNone;
  bool mouseTracking_ = false;
  int pressedColumn_ = -1;
  bool titleButtonDown_ = false;
  TGridCoord downCell_{-1, -1};
  TPoint mouseDownPos_;
  TPoint lastMousePos_;
  TShiftState lastMouseShift_;
  bool multiSortPending_ = false;
  bool recordDragSelecting_ = false;
  bool rectDragSelecting_ = false;
  bool rightButtonColumnMove_ = false;
  bool selectionDragEnabled_ = false;
  bool selectionDragPending_ = false;
  // selection auto-scroll
  bool scrollTimerActive_ = false;
  int scrollTimerPeriod_ = -1;
  // incremental search
  bool incSearching_ = false;
  AnsiString incSearchText_;
  int incSearchTimeOut_ = -1;
  bool searchTimerActive_ = false;
  // window messages
  int borderWidth_ = 0;
  bool frozenEdge_ = true;
  // fitting
  AnsiString savedBookmark_;
  int savedBookmarkOffset_ = 0;
  TColumnEh* measureFontColumn_ = nullptr;
  // The widest stored text of a field as last measured, for as long as neither the
  // records nor the font change.
  struct TStoredWidth {
    const TDataSet* DataSet;
    uint64_t Version;
    const TField* Field;
    const void* Font;
    int CharExtra;
    UINT Reading;
    int Width;
  };
  std::vector<TStoredWidth> storedWidths_;
};

// The indent of the readable record's tree node in cell rectangle C, on the canvas's
// brush: connector lines and the node's button, 18 pixels a level; with RowLines the
// grid's row line under the indent is hidden where the tree goes on below.
void DrawMemTreeIndent(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& C, bool LinesOnly, bool RowLines);

class TDBGridEh : public TCustomDBGridEh {
  BRI_CLASS(TDBGridEh, TCustomDBGridEh)
 public:
  explicit TDBGridEh(TComponent* AOwner) : TCustomDBGridEh(AOwner) {}
  TDBGridEh(TComponent* AOwner, TEmbeddedGridEh Tag) : TCustomDBGridEh(AOwner, Tag) {}
  // Takes another panel's settings; nil while loading switches the panel on.
  void SetRowPanel(TGridRowPanelEh* Value);
  static void Publish(TPublisher<TDBGridEh>& p);
};

// Width and height of a text as the cell painter lays it out: on one line, or word-wrapped
// within the rectangle's width less Margin and 2.
TSize MeasureGridText(TCanvas* Canvas, const AnsiString& Text, const TRect& R, bool Wrap, int Margin, UINT Reading);

// Opens the find-text dialog for the grid through its operations centre, else through the
// dialog procedure registered at start-up.
void ExecuteGridFindDialog(TCustomDBGridEh* Grid, const AnsiString& Text, const AnsiString& FieldName, bool Option);

// The grid unit's start-up and exit (each runs once; a counter keeps them from running
// twice). Start-up makes the global style and centre, the images, cursors and shared
// objects; it raises EOutOfResources "Cannot load cursor resource" when a cursor is
// missing.
void InitDBGridEhUnit();
void DoneDBGridEhUnit();
// Registers the grid's component classes for form resources.
void RegisterDBGridEhClasses();
