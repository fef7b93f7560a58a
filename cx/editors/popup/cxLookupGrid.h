// A small grid of a data controller's rows in columns, the list of the lookup editors.
// Each column's cells take the settings of its repository item, or of a text item of its
// own. Layout and drawing belong to the grid's view info and painter.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxGraphics.h"
#include "cx/data/cxData.h"
#include "cx/editors/popup/cxEditRepositoryItems.h"
#include "cx/editors/popup/cxLookupEdit.h"
#include "cx/editors/popup/cxLookupGridViewInfo.h"
#include "platform/vcl/extctrls.h"

// Declares a grid control, its columns, its options and the data controller whose items are those
// columns. Options and columns hold the settings and know their grid, while the grid ties them to
// a view info that turns them into rectangles and a painter that draws these. Top row, focused
// column and scroll mode are fields of the grid, but the view info takes the focused row from the
// data controller. Virtual class getters let a descendant swap the column, collection, controller,
// view info and painter classes. The grid keeps a lock counter beside a set of pending change
// bits, so settings can be changed in batches between BeginUpdate and EndUpdate.
class TcxCustomLookupGrid;
class TcxLookupGridColumn;

class TcxLookupGridOptions : public TPersistent {
  BRI_CLASS(TcxLookupGridOptions, TPersistent)
 public:
  // AGrid may be left null, so an options object can exist without a grid; code that goes through
  // Grid() has to allow for that.
  explicit TcxLookupGridOptions(TcxCustomLookupGrid* AGrid = nullptr) : grid_(AGrid) {}
  void Assign(TPersistent* Source) override;

  // AnsiSort and CaseInsensitive have no field here. They go through an option flag of the data
  // controller, unlike the settings below, which are stored in this object.
  bool AnsiSort() const { return GetDataControllerOption(dcoAnsiSort); }
  void SetAnsiSort(bool Value) { SetDataControllerOption(dcoAnsiSort, Value); }
  bool CaseInsensitive() const { return GetDataControllerOption(dcoCaseInsensitive); }
  void SetCaseInsensitive(bool Value) { SetDataControllerOption(dcoCaseInsensitive, Value); }
  bool ColumnSorting() const { return columnSorting_; }
  // Stored without a change notification.
  void SetColumnSorting(bool Value) { columnSorting_ = Value; }
  TcxGridLines GridLines() const { return gridLines_; }
  // Grid lines belong to the layout as well as the drawing: the view info adds a horizontal line
  // to the row step and takes a vertical one out of the cell's content width, so a new value needs
  // a new layout.
  void SetGridLines(TcxGridLines Value);
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool Value);
  bool ShowHeader() const { return showHeader_; }
  // Hiding the header gives it a height of 0, yet the columns are still laid out, because the rows
  // take their left and right edges from them.
  void SetShowHeader(bool Value);

  // Set by the lookup combo box's settings.
  TNotifyEvent OnChanged;

  TcxCustomLookupGrid* Grid() const { return grid_; }
  TPersistent* GetOwner() override;
  static void Publish(TPublisher<TcxLookupGridOptions>& p);

 protected:
  virtual void Changed();

 private:
  bool GetDataControllerOption(TcxDataControllerOption AOption) const;
  void SetDataControllerOption(TcxDataControllerOption AOption, bool Value);

  TcxCustomLookupGrid* grid_;
  bool columnSorting_ = true;
  TcxGridLines gridLines_ = glBoth;
  bool rowSelect_ = true;
  bool showHeader_ = true;
};

// Display formats count as defined when the controller keeps the texts of the column
// that owns the provider.
bool LookupGridColumnHasDisplayFormat(TPersistent* AProviderOwner);

// The view info attaches a column's provider to the edit properties just for one measurement or
// one cell calculation and then sets it back to null. Several columns can name the same repository
// item, so its properties must not stay tied to one of them.
class TcxLookupGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
  BRI_CLASS(TcxLookupGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TcxLookupGridDefaultValuesProvider(TPersistent* AOwner) : TcxCustomEditDefaultValuesProvider(AOwner) {}
  bool HasDisplayFormat(bool ACurrencyCounts) override;
};

// A column listens to repository items, because the settings that size and draw its cells may live
// in an item that other columns or editors use too.
class TcxLookupGridColumn : public TCollectionItem, public IcxRepositoryItemListener {
  BRI_CLASS(TcxLookupGridColumn, TCollectionItem)
 public:
  static constexpr int DefaultMinWidth = 20;
  static constexpr int DefaultWidth = 64;

  explicit TcxLookupGridColumn(TCollection* ACollection);
  void BeforeDestruction() override;
  ~TcxLookupGridColumn() override;
  void Assign(TPersistent* Source) override;
  void SetIndex(int Value) override;
  virtual void RestoreDefaults();

  // The flag decides, not the text: with captionAssigned_ set, even an empty caption_ is returned.
  // Without it GetDefaultCaption is asked at each call, so a descendant's default may change over
  // time.
  AnsiString Caption() { return captionAssigned_ ? caption_ : GetDefaultCaption(); }
  void SetCaption(const AnsiString& Value);
  bool IsCaptionAssigned() const { return captionAssigned_; }
  bool Fixed() const { return fixed_; }
  void SetFixed(bool Value);
  TAlignment HeaderAlignment() const { return headerAlignment_; }
  void SetHeaderAlignment(TAlignment Value);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int Value);
  bool Sorting() const { return sorting_; }
  // Stored without a notification; the view info does not read this flag, so the layout stays
  // valid.
  void SetSorting(bool Value) { sorting_ = Value; }
  // No field of the column holds the order. It is asked for anew, and the view info copies it at
  // each layout to decide on the sort mark.
  TcxDataSortOrder SortOrder();
  void SetSortOrder(TcxDataSortOrder Value);
  TcxEditRepositoryItem* RepositoryItem() const { return repositoryItem_; }
  void SetRepositoryItem(TcxEditRepositoryItem* Value);
  // Only the default width is raised to the minimum here. With no width assigned and the default
  // of 64, a minimum of 20 gives 64 and a minimum of 80 gives 80. An assigned width is returned as
  // stored, and the view info hands the minimum to the width calculation separately.
  int Width() { return widthAssigned_ ? width_ : ConstrainWidth(GetDefaultWidth()); }
  void SetWidth(int Value);
  bool IsWidthAssigned() const { return widthAssigned_; }

  TcxCustomLookupGrid* Grid() const;
  // Made on first use: a constructor cannot ask a descendant for its class.
  TcxCustomEditDefaultValuesProvider* DefaultValuesProvider();
  // The item whose settings draw the cells: the assigned one, else the column's own text item.
  TcxEditRepositoryItem* GetRepositoryItem();
  // The result can be shared with other users of the same repository item, so whatever is set on
  // it for this column has to be undone afterwards.
  TcxCustomEditProperties* GetProperties() { return GetRepositoryItem()->Properties(); }
  TcxValueTypeClass GetValueTypeClass();
  void SetValueTypeClass(TcxValueTypeClass Value);
  int ConstrainWidth(int AWidth) const { return std::max(AWidth, minWidth_); }

  // IcxRepositoryItemListener
  void ItemRemoved(TcxEditRepositoryItem* Sender) override;
  void PropertiesChanged(TcxEditRepositoryItem* Sender) override;

  static void Publish(TPublisher<TcxLookupGridColumn>& p);

 protected:
  virtual AnsiString GetDefaultCaption() { return AnsiString(); }
  // A descendant may return any width here; Width() applies the minimum to it.
  virtual int GetDefaultWidth() { return DefaultWidth; }
  // The item that draws the cells when none is assigned.
  virtual TcxEditRepositoryItem* GetDefaultRepositoryItem();
  virtual TClass GetDefaultValuesProviderClass() { return TcxLookupGridDefaultValuesProvider::StaticClass(); }
  // False reports this one column, so the collection's Update receives it as the item; true would
  // report the whole collection.
  void ColumnChanged() { Changed(false); }

 private:
  AnsiString caption_;
  bool captionAssigned_ = false;
  bool fixed_ = false;
  TAlignment headerAlignment_ = taLeftJustify;
  int minWidth_ = DefaultMinWidth;
  bool sorting_ = true;
  TcxEditRepositoryItem* repositoryItem_ = nullptr;
  TcxEditRepositoryItem* internalItem_ = nullptr;
  TcxCustomEditDefaultValuesProvider* defaultValuesProvider_ = nullptr;
  // Width() ignores this value until widthAssigned_ is set.
  int width_ = DefaultWidth;
  bool widthAssigned_ = false;
};

class TcxLookupGridColumns : public TCollection {
  BRI_CLASS(TcxLookupGridColumns, TCollection)
 public:
  // AColumnClass must be TcxLookupGridColumn or a descendant, because Add and Items cast their
  // results without a check.
  TcxLookupGridColumns(TcxCustomLookupGrid* AGrid, TClass AColumnClass) : TCollection(AColumnClass), grid_(AGrid) {}
  explicit TcxLookupGridColumns(TPersistent* AGrid);
  void BeginUpdate() override;
  void EndUpdate() override;
  void RestoreDefaults();
  TcxLookupGridColumn* Add() { return static_cast<TcxLookupGridColumn*>(TCollection::Add()); }
  TcxLookupGridColumn* Items(int Index) const { return static_cast<TcxLookupGridColumn*>(TCollection::Items(Index)); }
  TcxCustomLookupGrid* Grid() const { return grid_; }
  TPersistent* GetOwner() override;

 protected:
  // Item is the one column that changed, or null when the change concerns the collection as a
  // whole, as after an insertion or a deletion.
  void Update(TCollectionItem* Item) override;

 private:
  TcxCustomLookupGrid* grid_ = nullptr;
};

// Its items are the grid's columns.
class TcxLookupGridDataController : public TcxDataController {
  BRI_CLASS(TcxLookupGridDataController, TcxDataController)
 public:
  explicit TcxLookupGridDataController(TComponent* AOwner) : TcxDataController(AOwner) {}
  TcxCustomLookupGrid* Grid() const;

 protected:
  // AIndex is a column index. The view info reads values and display texts with the cell's column
  // index as the item index, so both orders have to agree.
  TObject* GetItem(int AIndex) override;
};

BRI_ENUM(TcxLookupGridHitKind, lgkNone, lgkHeader, lgkRow)

struct TcxLookupGridHitInfo {
  // Starts as a miss: no kind, and -1 for both indexes, a value that no row or column has.
  TcxLookupGridHitKind Kind = lgkNone;
  int RowIndex = -1;
  int ColumnIndex = -1;
};

// Change bits: 1, 2 and 4 ask for a relayout.
using TcxLookupGridChanges = int;

class TcxCustomLookupGrid : public TcxControl {
  BRI_CLASS(TcxCustomLookupGrid, TcxControl)
 public:
  explicit TcxCustomLookupGrid(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomLookupGrid() override;

  // Made on first use: a constructor cannot ask a descendant for their classes.
  TcxLookupGridColumns* Columns();
  // Copies the settings into the grid's own collection, which is made first if needed. Value stays
  // with the caller.
  void SetColumns(TcxLookupGridColumns* Value) { Columns()->Assign(Value); }
  TcxLookupGridOptions* Options() const { return options_; }
  void SetOptions(TcxLookupGridOptions* Value) { options_->Assign(Value); }
  TcxCustomDataController* DataController();

  virtual void AddColumnItem(TcxLookupGridColumn* AColumn);
  virtual void Changed(TcxLookupGridChanges AChanges);
  virtual void ChangeColumnSorting(TcxLookupGridColumn* AColumn, TShiftState AShift);
  virtual TClass GetColumnClass() { return TcxLookupGridColumn::StaticClass(); }
  virtual TClass GetColumnsClass() { return TcxLookupGridColumns::StaticClass(); }
  virtual TClass GetDataControllerClass() { return TcxLookupGridDataController::StaticClass(); }
  virtual bool HasMoreDataBefore();
  virtual bool HasMoreDataAfter();
  virtual TClass GetViewInfoClass() { return TcxLookupGridViewInfo::StaticClass(); }
  virtual TClass GetPainterClass() { return TcxLookupGridPainter::StaticClass(); }
  virtual TcxCustomLookAndFeelPainterClass GetLookAndFeelPainterClass() { return LookAndFeel()->GetPainter(); }
  virtual void CreateViewInfoAndPainter();
  virtual void DestroyViewInfoAndPainter();
  virtual void InvalidateFocusedRow() { InvalidateRow(FocusedRowIndex(), false); }
  virtual void InvalidateRow(int ARowIndex, bool ARecalc);
  virtual void SelectionChanged(TcxSelectionChangedInfo* AInfo);
  virtual bool IsPopupControl() { return isPopupControl_; }
  virtual void RemoveColumn(TcxLookupGridColumn* AColumn);
  virtual void LayoutChanged();
  virtual void DataChanged();
  virtual void LayoutChangedNotice() { UpdateScrollAndLayout(); }
  virtual void DoClick();
  virtual void DoCloseUp(bool AAccept);
  virtual void DoFocusedRowChanged();
  virtual void FocusedRowChanged(int APrevFocusedRowIndex, int AFocusedRowIndex);
  virtual void UpdateScrollAndLayout();
  virtual void DataControllerNotify(TcxUpdateControlInfo* AInfo);
  virtual void SetFocusedSelected(bool ASelected);
  virtual void CellMouseDown(int ARowIndex, int AColumnIndex, TShiftState AShift);
  // 0 none, 1 up, 2 down: the rows scroll while the mouse is held above or below them.
  virtual void SetScrollMode(int AMode);

  TcxLookupGridHitInfo GetHitInfo(const TPoint& P);
  // Points over the header or the empty areas do not count.
  bool IsPointOverRow(const TPoint& P) { return GetHitInfo(P).Kind == lgkRow; }
  int ScrollMode() const { return scrollMode_; }
  // Set while the popup opens: the first mouse move does not move the focus.
  bool PopupMouseMoveLocked() const { return popupMouseMoveLocked_; }
  void SetPopupMouseMoveLocked(bool Value) { popupMouseMoveLocked_ = Value; }
  // One tick of the scroll timer.
  void ScrollTimerTick(TObject* Sender);

  // The lock is a counter, so calls may nest, and each one needs its EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  void CheckChanges();
  bool IsUpdateLocked() const { return update_.Locked(); }
  int FocusedRowIndex();
  void SetFocusedRowIndex(int Value);
  TcxLookupGridColumn* FocusedColumn() const { return focusedColumn_; }
  void SetFocusedColumn(TcxLookupGridColumn* Value);
  // With no focused column the -1 matches no cell, so the view info paints the whole focused and
  // selected row in the selection colour. With one, that column's cell keeps the content colours.
  int FocusedColumnIndex() const { return focusedColumn_ ? focusedColumn_->Index() : -1; }
  void SetFocusedColumnIndex(int Value);
  void SetIsPopupControl(bool Value);
  // The first row of a normal layout. While the view info tries out other top rows it uses an
  // index of its own and leaves this one alone.
  int TopRowIndex() const { return topRowIndex_; }
  void SetTopRowIndex(int Value);
  bool IsRowVisible(int ARowIndex);
  void MakeRowVisible(int ARowIndex);
  void MakeFocusedRowVisible();
  void ScrollPageUp();
  void ScrollPageDown();
  // Rows of the drop-down: a height of whole rows under the header.
  int GetHeightForRows(int ARowCount);
  int GetHeightForHeight(int AHeight);
  // Made on first use, of the class the grid names.
  TcxLookupGridViewInfo* ViewInfo();
  TcxLookupGridPainter* Painter();
  // A popup grid reports 0 without asking the painter, and the painter then neither draws a border
  // nor clips to the client area.
  int GetBorderSize() override {
    return isPopupControl_ ? 0 : Painter()->LookAndFeelPainter()->GetControlBorderWidth();
  }

  TcxLookupListCloseUpEvent OnCloseUp;
  TNotifyEvent OnClick;
  TNotifyEvent OnFocusedRowChanged;
  TNotifyEvent OnDataChanged;

  static void Publish(TPublisher<TcxCustomLookupGrid>& p);

 protected:
  void Paint() override;
  // Key is passed by reference, so a handler can set it to 0 to stop further handling.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool AllowUnfocusedMouseDown() override { return true; }
  void BoundsChanged() override;
  void FontChanged() override;
  void FocusChanged() override;
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override;
  void CalcScrollBarsParams() override;
  // AScrollPos is passed by reference, so the position the scroll bar ends up with can be
  // corrected here.
  void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
  void CancelMouseOperation() override;
  void Loaded() override;
  // Up and Down: the row above or below, focused and marked selected.
  void FocusAdjacentRow(bool ADown);
  // Page Up and Page Down: to the top or last visible row, a page further when there.
  void FocusPageUp();
  void FocusPageDown();

 private:
  TcxLookupGridColumns* columns_ = nullptr;
  TcxLookupGridOptions* options_ = nullptr;
  TcxCustomDataController* dataController_ = nullptr;
  void CheckTopRowIndex(int& AIndex);
  void SetTopRowIndexInternal(int AIndex, bool AWithoutLayout);

  TcxLookupGridViewInfo* viewInfo_ = nullptr;
  TcxLookupGridPainter* painter_ = nullptr;
  TcxLookupGridColumn* focusedColumn_ = nullptr;
  int topRowIndex_ = 0;
  TUpdateCounter update_;
  TcxLookupGridChanges pendingChanges_ = 0;
  bool isPopupControl_ = false;
  bool rowPressed_ = false;
  bool popupMouseMoveLocked_ = false;
  int scrollMode_ = 0;
  TTimer* scrollTimer_ = nullptr;
};
