// The table layer of the grid views: a view of records and items over a data controller
// of its own. Items bind one field each to an editor's properties and to the layout;
// records stand for the visible rows; the filtering settings keep the recent filters.
// The view is abstract: concrete views name the item and record classes.
#pragma once

#include "cx/base/cxStorage.h"
#include "cx/data/cxData.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxNavigator.h"
#include "cx/gridviews/cxGridCustomView.h"
#include "cx/gridviews/filter/cxFilterControl.h"
#include "platform/core/formres.h"
#include "platform/core/stringlist.h"

#include <functional>
#include <vector>

// The parts point at one another in circles, as records and view data do, so the names come first.
// An inline body below can call only into classes whose full definition stands above it.
class TcxCustomGridTableView;
class TcxCustomGridTableItem;
class TcxCustomGridTableViewData;
class TcxCustomGridTableController;
class TcxCustomGridTableViewInfo;
class TcxCustomGridRecordsViewInfo;
class TcxGridTableDataCellViewInfo;
class TcxGridTableCellViewInfo;
class TcxGridItemDataBinding;
class TcxCustomGridTableFiltering;

// The view a table view's part is made for, checked before the part is built: any other
// view raises EInvalidCast, since the part works on a table view's items and records.
TcxCustomGridView* RequireTableView(TcxCustomGridView* AGridView);

// ---------------------------------------------------------------------------------
// Data controller

// The services a grid data controller offers its view's controller.
struct IcxGridDataControllerServices : IInterface {
  virtual void DoNothing() = 0;
  // False: not handled, the controller scrolls itself.
  virtual bool DoScrollRecords(bool AForward) = 0;
  // Follows the same rule as DoScrollRecords, for whole pages.
  virtual bool DoScrollPage(bool AForward) = 0;
  virtual TClass GetItemDataBindingClass() = 0;
  virtual TClass GetItemDefaultValuesProviderClass() = 0;
  virtual bool IsAtFirstRow() = 0;
  virtual bool IsAtLastRow() = 0;
  // -1: declined.
  virtual int GetScrollBarPos() = 0;
  virtual int GetScrollBarRecordCount() = 0;
  // False means that the position was not taken, and the caller has to set it in its own way.
  virtual bool SetScrollBarPos(int APos) = 0;
};

// The data side of a table view. It hands the view's items to the inherited data controller,
// receives that controller's notifications through the protected overrides, and offers scrolling
// services to the table controller. The services defined in place here decline, so a descendant
// that scrolls its data in its own way overrides them.
class TcxGridDataController : public TcxDataController,
                              public IcxGridDataControllerOwner,
                              public IcxGridDataControllerServices {
  BRI_CLASS(TcxGridDataController, TcxDataController)
 public:
  explicit TcxGridDataController(TcxCustomGridView* AGridView);
  ~TcxGridDataController() override;
  void DefineProperties(TFiler* Filer) override;

  TcxCustomGridTableView* GetTableView() const;
  // The "Data" property: a 32-bit byte count, then the controller's stream.
  void SaveStoredData(TStream* AStream);
  // Keeps the bytes until the next flush of deferred notifications.
  void LoadStoredData(TStream* AStream);
  bool HasPendingData() const { return pendingData_ != nullptr; }
  void AssignData(TcxCustomDataController* ASource);
  // ADisplayText comes by value, so the body may change it without touching the caller's string.
  TcxFilterCriteriaItem* AddItemToFilter(TcxFilterCriteriaItemList* AParent, TcxCustomGridTableItem* AItem,
                                         FilterOperatorKind AOperatorKind, const Variant& AValue,
                                         AnsiString ADisplayText, bool AReplaceExisting);

  // IcxGridDataControllerOwner
  void GetFakeComponentLinks(TList* /*AList*/) override {}
  TcxCustomGridView* GetGridView() override;
  // IcxGridDataControllerServices
  void DoNothing() override {}
  bool DoScrollRecords(bool /*AForward*/) override { return false; }
  bool DoScrollPage(bool /*AForward*/) override { return false; }
  TClass GetItemDataBindingClass() override;
  TClass GetItemDefaultValuesProviderClass() override;
  bool IsAtFirstRow() override;
  bool IsAtLastRow() override;
  // This and the next two answers decline the whole scroll bar service, so the table controller
  // works out position and count itself. A descendant should override the three together, since a
  // position means little without its count.
  int GetScrollBarPos() override { return -1; }
  int GetScrollBarRecordCount() override { return -1; }
  bool SetScrollBarPos(int /*APos*/) override { return false; }

  // Data controller overrides
  void FlushDeferredNotifications() override;
  // Takes a record index, a place in the data, while CanSelectRow takes the index of a visible
  // row. The two differ as soon as rows are sorted, filtered or grouped.
  AnsiString GetDisplayText(int ARecordIndex, int AItemIndex) override;

  static void Publish(TPublisher<TcxGridDataController>& p);

 protected:
  // Data controller overrides
  bool CanSelectRow(int ARowIndex) override;
  int GetDefaultActiveRelationIndex() override;
  int GetItemID(TObject* AItem) override;
  TClass GetSummaryItemClass() override;
  TClass GetSummaryGroupItemLinkClass() override;
  void FilterChanged() override;
  void ItemValueTypeClassChanged(int AItemIndex) override;
  // Comes in pairs with EndUpdateVirtual: a begin left without its end would leave the update
  // open.
  void BeginUpdateVirtual() override;
  void EndUpdateVirtual() override;
  TObject* GetItem(int AIndex) override;
  // Answers an int and not a bool, unlike CanEdit of an item; an override has to keep that type to
  // compile.
  int IsItemEditable(int AItemIndex) override;
  void ProviderDataUpdated() override;
  // The way to a detail has two steps: a relation and a record index give a link object, and
  // GetDetailDataController turns a link object into its data controller.
  TObject* GetDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex) override;
  TcxCustomDataController* GetDetailDataController(TObject* ALinkObject) override;
  AnsiString GetFilterItemCaption(TObject* AItem) override;
  bool GetItemSortByDisplayText(int AItemIndex, bool ADefault) override;

 private:
  void BracketView(bool ABegin);
  // The bytes LoadStoredData keeps. Null means that nothing waits, which is all HasPendingData
  // looks at.
  TMemoryStream* pendingData_ = nullptr;
  bool viewBracket_ = false;
};

// The default values an item's editor properties read.
class TcxGridDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
  BRI_CLASS(TcxGridDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TcxGridDefaultValuesProvider(TPersistent* AOwner) : TcxCustomEditDefaultValuesProvider(AOwner) {}
  bool HasDisplayFormat(bool ACurrencyCounts) override;
};

// One recently used filter value. The text is kept beside the value, so a list can show the entry
// without asking an editor to format the value again.
class TcxGridFilterMRUValueItem : public TcxMRUItem {
  BRI_CLASS(TcxGridFilterMRUValueItem, TcxMRUItem)
 public:
  TcxGridFilterMRUValueItem(const Variant& AValue, const AnsiString& ADisplayText)
      : Value(AValue), DisplayText(ADisplayText) {}
  // Gets the base type, so an implementation has to cast the other entry before it can compare the
  // value.
  bool SameAs(TcxMRUItem* AItem) override;
  Variant Value;
  AnsiString DisplayText;
};

class TcxGridFilterMRUValueItems : public TcxMRUItems {
  BRI_CLASS(TcxGridFilterMRUValueItems, TcxMRUItems)
 public:
  TcxGridFilterMRUValueItems() = default;
  // The cast is not checked: the list may hold only entries of this class. AddValue takes a value
  // and not an entry, which leaves the making of the entry to the list.
  TcxGridFilterMRUValueItem* GetItem(int Index) const { return static_cast<TcxGridFilterMRUValueItem*>(Items(Index)); }
  void AddValue(const Variant& AValue, const AnsiString& ADisplayText);
  // Newest first, as kind-6 entries.
  void FillValueList(TcxDataFilterValueList* AValueList);
};

// The link between an item and its data: value type, default values, the item's part in the filter
// and its recent filter values. This class knows no field, so its caption default is empty and its
// change notice does nothing; a binding to a real field overrides the virtual defaults.
class TcxGridItemDataBinding : public TPersistent {
  BRI_CLASS(TcxGridItemDataBinding, TPersistent)
 public:
  // The owner is the item.
  explicit TcxGridItemDataBinding(TPersistent* AItem);
  ~TcxGridItemDataBinding() override;
  void Assign(TPersistent* Source) override;

  // Virtual so that a binding that knows its field can let the field decide. StoresValueType
  // compares with this answer, so changing it also changes what is stored.
  virtual TcxValueTypeClass DefaultValueTypeClass();
  virtual void NotifyDataChanged() {}
  // A type equal to the default is not written, so after loading the item follows the default
  // again, even if that default has changed since.
  virtual bool StoresValueType() { return GetValueTypeClass() != DefaultValueTypeClass(); }
  // The parameter is cleared and not left alone, so a caller's old text cannot pass for a default
  // caption.
  virtual void DefaultCaption(AnsiString& AText) { AText.clear(); }
  virtual TcxEditRepositoryItem* DefaultRepositoryItem();
  virtual int DefaultWidth() { return 64; }

  TcxCustomGridTableItem* Item() const { return item_; }
  // Typed as a plain object: whoever sets it must know the class to cast it back to.
  TObject* Data() const { return data_; }
  void SetData(TObject* Value);
  TcxGridDefaultValuesProvider* DefaultValuesProvider() const { return provider_; }
  TcxGridFilterMRUValueItems* FilterMRUValueItems() const { return mruValues_; }
  // ValueType names the same setting by text that GetValueTypeClass answers as a class reference;
  // the text is the form that suits streams and property editors.
  AnsiString ValueType();
  void SetValueType(const AnsiString& Value);
  TcxValueTypeClass GetValueTypeClass();
  void SetValueTypeClass(TcxValueTypeClass Value);

  TcxCustomDataController* GetDataController();
  TcxDataFilterCriteria* GetFilterCriteria();
  TcxFilterCriteriaItem* GetFilterCriteriaItem();
  // Derived and not stored: an item is filtered exactly while the criteria hold an entry for it,
  // so the answer cannot drift from the filter.
  bool GetFiltered() { return GetFilterCriteriaItem() != nullptr; }
  void SetFiltered(bool Value);
  // The conversion keeps null as null: without a provider the caller gets no interface, so it must
  // check.
  IcxEditDefaultValuesProvider* GetDefaultValuesProviderInterface() { return provider_; }
  // Takes what the data controller's AddItemToFilter takes, less the item, which the binding
  // already knows.
  TcxFilterCriteriaItem* AddToFilter(TcxFilterCriteriaItemList* AParent, FilterOperatorKind AOperatorKind,
                                     const Variant& AValue, const AnsiString& ADisplayText, bool AReplaceExisting);
  // AText comes by reference, so a handler can start from the text it finds there and change only
  // part of it.
  void GetFilterValueDisplayText(const Variant& AValue, AnsiString& AText);
  // The strings get the value list's entries, each with its entry as object.
  void FillFilterValues(TStrings* AStrings, TcxDataFilterValueList* AValueList);

  static void Publish(TPublisher<TcxGridItemDataBinding>& p);

 private:
  TcxCustomGridTableItem* item_;
  // Null until SetData is called.
  TObject* data_ = nullptr;
  TcxGridDefaultValuesProvider* provider_ = nullptr;
  TcxGridFilterMRUValueItems* mruValues_ = nullptr;
};

// ---------------------------------------------------------------------------------
// Changes of the data side

class TcxGridRecordChange : public TcxCustomGridViewChange {
  // A queued change of one record, or of one item in it. The two comparisons are overridden
  // because the general rule, equal class means equal change, is too coarse for changes that carry
  // a target.
  BRI_CLASS(TcxGridRecordChange, TcxCustomGridViewChange)
 public:
  TcxGridRecordChange(TcxCustomGridView* AGridView, TcxCustomGridRecord* ARecord, int ARecordIndex,
                      TcxCustomGridTableItem* AItem)
      : TcxCustomGridViewChange(AGridView), Record(ARecord), RecordIndex(ARecordIndex), Item(AItem) {}
  void Execute() override;
  bool IsCompatibleWith(TcxCustomGridChange* AChange) override;
  // With the general rule a change for record 3 would pass as a duplicate of one for record 7, and
  // one of the two records would miss its update.
  bool IsEqual(TcxCustomGridChange* AChange) override;
  // The object is only good while the record list stands. The index beside it still names the
  // place after the list has been rebuilt.
  TcxCustomGridRecord* Record;
  int RecordIndex;
  TcxCustomGridTableItem* Item;
};

class TcxGridFocusedRecordChange : public TcxCustomGridViewChange {
  // Carries both positions as plain indexes, not as record objects, so it can wait in the queue
  // while the records are freed and made again.
  BRI_CLASS(TcxGridFocusedRecordChange, TcxCustomGridViewChange)
 public:
  TcxGridFocusedRecordChange(TcxCustomGridView* AGridView, int APrevFocusedRecordIndex, int AFocusedRecordIndex,
                             bool ANewItemRecordFocusingChanged)
      : TcxCustomGridViewChange(AGridView),
        PrevFocusedRecordIndex(APrevFocusedRecordIndex),
        FocusedRecordIndex(AFocusedRecordIndex),
        NewItemRecordFocusingChanged(ANewItemRecordFocusingChanged) {}
  void Execute() override;
  int PrevFocusedRecordIndex;
  int FocusedRecordIndex;
  // Kept apart from the indexes, because the new item record stands outside the numbered records
  // and a move to or from it may not show in them.
  bool NewItemRecordFocusingChanged;
};

// ---------------------------------------------------------------------------------
// Records

class TcxCustomGridRecord : public TObject {
  // One visible row. View data makes it from a row info of expansion, level and record index, and
  // frees it when the list is rebuilt, so nobody else may keep it for long. The base can take the
  // focus but has no cells and cannot expand; concrete row classes override those answers.
  BRI_CLASS(TcxCustomGridRecord, TObject)
 public:
  TcxCustomGridRecord(TcxCustomGridTableViewData* AViewData, const TcxRowInfo& ARowInfo, int AIndex);
  ~TcxCustomGridRecord() override;

  // DoCollapse and DoExpand ask GetExpandable before they come here. A direct call skips that
  // question, so an implementation cannot count on it.
  virtual void Collapse(bool ARecursive) = 0;
  virtual void Expand(bool ARecursive) = 0;
  // With this answer DoExpand and DoCollapse do nothing. A row class that can open overrides this
  // one and GetExpanded together.
  virtual bool GetExpandable() { return false; }
  // The base answers false whatever the Expanded field holds: a row that cannot expand is not
  // shown as expanded.
  virtual bool GetExpanded() { return false; }
  virtual bool GetDrawFocused();
  virtual bool GetDrawSelected();
  virtual bool HasCells() { return false; }
  // Goes by the place among the visible rows. A record with RecordIndex 0 that is sorted down to
  // row 5 is not the first.
  virtual bool GetIsFirst() { return Index == 0; }
  virtual bool GetIsLast();
  virtual TcxCustomGridRecord* GetParentRecord();
  virtual bool GetSelected();
  virtual bool GetVisible();
  virtual void SetSelected(bool Value);
  virtual AnsiString GetDisplayText(int AItemIndex);
  virtual int GetValueCount();
  virtual Variant GetValue(int AItemIndex);
  virtual void SetDisplayText(int AItemIndex, const AnsiString& AText);
  virtual void SetValue(int AItemIndex, const Variant& AValue);
  virtual bool CanFocus() { return true; }
  // The default null names no particular item, which leaves the whole record as the thing to
  // repaint.
  virtual void Invalidate(TcxCustomGridTableItem* AItem = nullptr);
  // The key comes by reference, so a record that used it can set it to 0 and so keep others from
  // handling it as well.
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);

  TcxCustomGridTableController* GetController();
  TcxCustomDataController* GetDataController();
  TcxCustomGridTableView* GetGridView();
  bool IsNewItemRecord();
  // A record has a view info only while it is laid out, so callers check this before they use
  // ViewInfo.
  bool HasViewInfo() const { return ViewInfo != nullptr; }
  bool IsFocused();
  void SetExpanded(bool Value);
  void SetFocused(bool Value);
  void RefreshRowInfo();
  void DoKeyPress(char& Key);

  // The place among the visible rows, counted from 0. In a sorted view the record with Index 0 can
  // have RecordIndex 5.
  int Index;
  bool Expanded = false;
  int Level = 0;
  // The place in the data; -1 until a row info supplies one.
  int RecordIndex = -1;
  // Not owned: the view data owns the record, and not the other way round.
  TcxCustomGridTableViewData* ViewData;
  TcxCustomGridCellViewInfo* ViewInfo = nullptr;
  bool KeyDownHandled = false;

 protected:
  // The guarded way in: a record that cannot expand is passed over without an error, so callers
  // can go over mixed rows without asking first.
  void DoCollapse(bool ARecursive) {
    if (GetExpandable()) Collapse(ARecursive);
  }
  void DoExpand(bool ARecursive) {
    if (GetExpandable()) Expand(ARecursive);
  }
  // Packs the three fields back into the form the constructor takes, for code that works on row
  // infos and not on records.
  TcxRowInfo RowInfo() const { return TcxRowInfo{Expanded, Level, RecordIndex}; }
};

using TcxCustomGridRecordClass = TcxCustomGridRecord* (*)(TcxCustomGridTableViewData*, const TcxRowInfo&, int);

// Owns the record objects: one slot for each visible row, and the new item record apart from them.
// Descendants name the class for a row, and this class makes, finds and frees the objects. Each
// rebuild ends the life of the old records, so code that keeps one across events must keep the
// generation as well and compare it.
class TcxCustomGridTableViewData : public TcxCustomGridViewData {
  BRI_CLASS(TcxCustomGridTableViewData, TcxCustomGridViewData)
 public:
  // The check runs while the argument is evaluated, so with a wrong view the base constructor is
  // not even entered.
  explicit TcxCustomGridTableViewData(TcxCustomGridView* AGridView)
      : TcxCustomGridViewData(RequireTableView(AGridView)) {}
  ~TcxCustomGridTableViewData() override;

  // Asked with the row's info, so a view can use one class for group rows and another for data
  // rows. The answer is a function that makes the record, as records need constructor arguments;
  // cxClassRef supplies such functions.
  virtual TcxCustomGridRecordClass GetRecordClass(const TcxRowInfo& ARowInfo) = 0;
  virtual TcxCustomGridRecordClass GetNewItemRecordClass() = 0;
  virtual void RebuildRecords(int ARowCount);
  // A view that has a row for new records overrides this and GetNewItemRecordClass together.
  virtual bool HasNewItemRecord() { return false; }

  TcxCustomGridTableView* GetTableView() const;
  int GetRecordCount() const { return static_cast<int>(records_.size()); }
  // As a const method this only looks into the slot. GetRecord is not const and so is free to make
  // the record through CreateRecord.
  TcxCustomGridRecord* GetRecordSlot(int AIndex) const;
  // Counts the times the record objects were freed: a record kept across one may share
  // its address with a new one.
  int RecordsGeneration() const { return recordsGeneration_; }
  TcxCustomGridRecord* GetRecord(int AIndex);
  TcxCustomGridRecord* GetRecordByIndex(int AIndex);
  // Takes the index in the data, where GetRecord and GetRecordByIndex take the place among the
  // visible rows. Mixing them up goes unnoticed until the rows are sorted or filtered.
  TcxCustomGridRecord* GetRecordByRecordIndex(int ARecordIndex) override;
  // With 10 records 0 to 9 are valid. The new item record has a field of its own and no place in
  // this range.
  bool IsRecordIndexValid(int AIndex) const { return AIndex >= 0 && AIndex < GetRecordCount(); }
  // Null while the view has no row for new records.
  TcxCustomGridRecord* NewItemRecord() const { return newItemRecord_; }
  void CreateNewItemRecord();
  void DestroyNewItemRecord();
  void RecreateNewItemRecord();
  // Record pointers kept anywhere are dead after this. With the generation at 4 when a pointer was
  // stored and 5 now, its holder knows not to touch it, even if the address is in use again.
  void DestroyRecords();
  // Works out the editing record anew, whereas EditingRecord gives the answer stored by the last
  // UpdateEditingRecord. The stored one can lag behind until it is updated.
  TcxCustomGridRecord* GetEditingRecord();
  TcxCustomGridRecord* EditingRecord() const { return editingRecord_; }
  void UpdateEditingRecord() { editingRecord_ = GetEditingRecord(); }
  void RefreshRecords();

 private:
  TcxCustomGridRecord* CreateRecord(int AIndex);
  // The position in the vector is the row index.
  std::vector<TcxCustomGridRecord*> records_;
  // A count and not a flag, so that several holders can each compare it with the value they
  // stored.
  int recordsGeneration_ = 0;
  TcxCustomGridRecord* newItemRecord_ = nullptr;
  TcxCustomGridRecord* editingRecord_ = nullptr;
};

// ---------------------------------------------------------------------------------
// Hit tests of the table layer

class TcxGridFilterHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridFilterHitTest, TcxCustomGridViewHitTest, 101)
 public:
  TcxGridFilterHitTest() = default;
};
class TcxGridFilterActivateButtonHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridFilterActivateButtonHitTest, TcxCustomGridViewHitTest, 102)
 public:
  TcxGridFilterActivateButtonHitTest() = default;
};
class TcxGridFilterCloseButtonHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridFilterCloseButtonHitTest, TcxCustomGridViewHitTest, 103)
 public:
  TcxGridFilterCloseButtonHitTest() = default;
};
class TcxGridFilterDropDownButtonHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridFilterDropDownButtonHitTest, TcxCustomGridViewHitTest, 104)
 public:
  TcxGridFilterDropDownButtonHitTest() = default;
};
class TcxGridFilterCustomizeButtonHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridFilterCustomizeButtonHitTest, TcxCustomGridViewHitTest, 105)
 public:
  TcxGridFilterCustomizeButtonHitTest() = default;
};

// Tells which record was hit by the view data and the row, not by a pointer, because a hit test
// can outlive the record objects.
class TcxGridRecordHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridRecordHitTest, TcxCustomGridViewHitTest, 106)
 public:
  TcxGridRecordHitTest() = default;
  static bool IsRecordHitTestClass(TClass /*AClass*/) { return true; }
  // Never the object of an earlier rebuild: the record now at the stored row.
  TcxCustomGridRecord* GetGridRecord();
  // Takes the record apart into the three fields below, so the pointer itself is not kept.
  void SetGridRecord(TcxCustomGridRecord* Value);

 private:
  TcxCustomGridTableViewData* viewData_ = nullptr;
  int recordIndex_ = -1;
  // The new item record is not in the numbered list, so a row index cannot name it and a flag has
  // to.
  bool newItemRecord_ = false;
};

// Adds the item, and so names one cell. Item is null until the cell fills in the hit test.
class TcxGridRecordCellHitTest : public TcxGridRecordHitTest {
  CX_GRID_HIT_TEST(TcxGridRecordCellHitTest, TcxGridRecordHitTest, 107)
 public:
  TcxGridRecordCellHitTest() = default;
  TcxCustomGridTableItem* Item = nullptr;
};

class TcxGridCustomizationFormHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridCustomizationFormHitTest, TcxCustomGridViewHitTest, 109)
 public:
  TcxGridCustomizationFormHitTest() = default;
};

// ---------------------------------------------------------------------------------
// Item options and styles

class TcxCustomGridTableItemCustomOptions : public TPersistent {
  BRI_CLASS(TcxCustomGridTableItemCustomOptions, TPersistent)
 public:
  // The owner is the item.
  explicit TcxCustomGridTableItemCustomOptions(TPersistent* AItem);
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;
  // Virtual, so a descendant can react to a change of its own settings before or instead of
  // passing it on.
  virtual void Changed(int AKind);
  TcxCustomGridTableItem* Item() const { return item_; }
  TcxCustomGridTableView* GetGridView() const;

 private:
  // Not owned: the item owns its settings, and they go with it.
  TcxCustomGridTableItem* item_;
};

BRI_ENUM(TcxGridItemShowEditButtons, isebDefault, isebNever, isebAlways);

// What the user may do with one item. Its eight yes/no settings start as allowed, so an item
// restricts something only when it is told to. Setters share one path, SetFlag, which takes the
// field and the kind of change to report.
class TcxCustomGridTableItemOptions : public TcxCustomGridTableItemCustomOptions {
  BRI_CLASS(TcxCustomGridTableItemOptions, TcxCustomGridTableItemCustomOptions)
 public:
  explicit TcxCustomGridTableItemOptions(TPersistent* AItem) : TcxCustomGridTableItemCustomOptions(AItem) {}
  void Assign(TPersistent* Source) override;

  bool Editing() const { return editing_; }
  void SetEditing(bool Value);
  bool Filtering() const { return filtering_; }
  void SetFiltering(bool Value);
  bool FilteringMRUItemsList() const { return filteringMRUItemsList_; }
  void SetFilteringMRUItemsList(bool Value);
  bool Focusing() const { return focusing_; }
  void SetFocusing(bool Value);
  bool AllowGrouping() const { return allowGrouping_; }
  void SetAllowGrouping(bool Value);
  bool IncSearch() const { return incSearch_; }
  void SetIncSearch(bool Value);
  bool AllowMoving() const { return allowMoving_; }
  void SetAllowMoving(bool Value);
  TcxGridItemShowEditButtons ShowEditButtons() const { return showEditButtons_; }
  void SetShowEditButtons(TcxGridItemShowEditButtons Value);
  // 0 default, 1 true, 2 false.
  Byte SortByDisplayText() const { return sortByDisplayText_; }
  void SetSortByDisplayText(Byte Value);
  bool AllowSorting() const { return allowSorting_; }
  void SetAllowSorting(bool Value);

  static void Publish(TPublisher<TcxCustomGridTableItemOptions>& p);

 private:
  // Gets the field by reference: a setter names only its field and its kind of change, and the
  // comparing, storing and reporting is written once.
  void SetFlag(bool& AField, bool Value, int AKind);
  bool editing_ = true, filtering_ = true, filteringMRUItemsList_ = true, focusing_ = true, allowGrouping_ = true,
       incSearch_ = true, allowMoving_ = true;
  // Starts at the neutral value, so the item neither forces nor forbids the buttons.
  TcxGridItemShowEditButtons showEditButtons_ = isebDefault;
  Byte sortByDisplayText_ = 0;
  bool allowSorting_ = true;
};

using TcxGridGetCellStyleEvent = TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* ARecord,
                                             TcxCustomGridTableItem* AItem, TcxStyle*& AStyle)>;

// The styles of one item. Besides a fixed style there is an event that can pick a style for each
// record.
class TcxCustomGridTableItemStyles : public TcxCustomGridStyles {
  BRI_CLASS(TcxCustomGridTableItemStyles, TcxCustomGridStyles)
 public:
  // The number belongs to this class alone: the content style is 0 here and 1 (vsContent) among
  // the view's styles, so the constants cannot be swapped.
  static constexpr int isContent = 0;
  explicit TcxCustomGridTableItemStyles(TPersistent* AItem);
  void Assign(TPersistent* Source) override;
  // Overridden because these styles are made for an item, so the view has to be reached through
  // it.
  TcxCustomGridView* GetGridView() override;
  TcxCustomGridTableItem* Item() const { return item_; }
  // Fills AParams for a cell of the record; the caller owns the structure and passes it in by
  // reference.
  virtual void GetContentParams(TcxCustomGridRecord* ARecord, TcxViewParameters& AParams);
  TcxStyle* Content() { return GetStyleValue(isContent); }
  void SetContent(TcxStyle* Value) { SetStyleValue(isContent, Value); }
  TcxGridGetCellStyleEvent OnGetContentStyle() const { return onGetContentStyle_; }
  void SetOnGetContentStyle(TcxGridGetCellStyleEvent Value);
  static void Publish(TPublisher<TcxCustomGridTableItemStyles>& p);

 protected:
  // Supplies what the style at AIndex leaves open.
  void GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) override;

 private:
  TcxCustomGridTableItem* item_;
  TcxGridGetCellStyleEvent onGetContentStyle_;
};

// ---------------------------------------------------------------------------------
// Items

using TcxGridTableDataCellCustomDrawEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo, bool& ADone)>;
using TcxGridGetDataTextEvent = TEvent<void(TcxCustomGridTableItem* Sender, int ARecordIndex, AnsiString& AText)>;
using TcxGridGetDisplayTextEvent =
    TEvent<void(TcxCustomGridTableItem* Sender, TcxCustomGridRecord* ARecord, AnsiString& AText)>;
using TcxGridGetPropertiesEvent =
    TEvent<void(TcxCustomGridTableItem* Sender, TcxCustomGridRecord* ARecord, TcxCustomEditProperties*& AProperties)>;
using TcxGridTableItemGetStoredPropertiesEvent = TEvent<void(TcxCustomGridTableItem* Sender, TStrings* AProperties)>;
using TcxGridTableItemGetStoredPropertyValueEvent =
    TEvent<void(TcxCustomGridTableItem* Sender, const AnsiString& AName, Variant& AValue)>;
using TcxGridTableItemSetStoredPropertyValueEvent =
    TEvent<void(TcxCustomGridTableItem* Sender, const AnsiString& AName, const Variant& AValue)>;
using TcxGridUserFilteringEvent =
    TEvent<void(TcxCustomGridTableItem* Sender, const Variant& AValue, const AnsiString& ADisplayText)>;
using TcxGridFilterValueDisplayTextEvent =
    TEvent<void(TcxCustomGridTableItem* Sender, const Variant& AValue, AnsiString& ADisplayText)>;
using TcxGridFilterValueListLoadedEvent = TEvent<void(TcxCustomGridTableItem* Sender, TcxDataFilterValueList* AList)>;

// An item of a table view, typically a column. It joins caption, width and visibility with a data
// binding and with editor properties, which can be its own or come from a repository item.
// Settings report through Changed with a kind. The view keeps the item's numbers, as a friend of
// this class, and the cells that show the item register with it so that they can be told when it
// goes.
class TcxCustomGridTableItem : public TcxComponent, public IcxStoredObject, public IcxRepositoryItemListener {
  BRI_CLASS(TcxCustomGridTableItem, TcxComponent)
 public:
  explicit TcxCustomGridTableItem(TComponent* AOwner);
  // Runs before the destructor, while virtual calls still reach a descendant. Leaving the view
  // belongs here, because the view calls back into the item.
  void BeforeDestruction() override;
  ~TcxCustomGridTableItem() override;
  void Assign(TPersistent* Source) override;
  // Adds data to the stream that published properties cannot express, such as the caption flag
  // handled by ReadIsCaptionAssigned and WriteIsCaptionAssigned.
  void DefineProperties(TFiler* Filer) override;
  TComponent* GetParentComponent() const override;
  // The view is the parent, so an item outside a view has none.
  bool HasParent() const override { return gridView_ != nullptr; }
  void SetParentComponent(TComponent* Value) override;
  // An item read inside a view joins it: a new item has no parent to tell it so.
  void ReadState(TComponent* ReaderParent) override;

  // IcxStoredObject
  AnsiString GetObjectName() override { return GetStoredObjectName(); }
  // The interface methods only pass on to the virtual GetStored and SetStored methods, so a
  // descendant extends the storage by overriding those, and calls through the interface follow.
  bool GetProperties(TStrings* AProperties) override { return GetStoredProperties(AProperties); }
  void GetPropertyValue(const AnsiString& AName, Variant& AValue) override { GetStoredPropertyValue(AName, AValue); }
  void SetPropertyValue(const AnsiString& AName, const Variant& AValue) override {
    SetStoredPropertyValue(AName, AValue);
  }
  // IcxRepositoryItemListener
  void ItemRemoved(TcxEditRepositoryItem* Sender) override { RepositoryItemRemoved(Sender); }
  // A change in a shared repository item ends in the same place as a change of the item's own
  // properties: this calls RepositoryItemPropertiesChanged, and that calls the PropertiesChanged
  // without arguments.
  void PropertiesChanged(TcxEditRepositoryItem* /*Sender*/) override { RepositoryItemPropertiesChanged(); }

  virtual void RepositoryItemPropertiesChanged() { PropertiesChanged(); }
  virtual AnsiString GetStoredObjectName();
  virtual bool GetStoredProperties(TStrings* AProperties);
  virtual void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue);
  virtual void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue);
  virtual int CalculateBestFitWidth();
  virtual bool SupportsFeature2();
  virtual bool CanEdit();
  // ACheckCustomizing tells the user's permission apart from the item's ability. IsFilterable asks
  // with false, for the ability alone.
  virtual bool CanFilter(bool ACheckCustomizing);
  virtual bool ShowsFilterMRUValues();
  virtual bool CanFocus(TcxCustomGridRecord* ARecord);
  virtual bool CanGroup();
  virtual bool CanHide();
  // An item class of fixed width needs to override HasFixedWidth only; this answer follows.
  virtual bool CanHorzSize() { return !HasFixedWidth(); }
  virtual bool CanIncSearch();
  virtual bool CanInitEditing();
  virtual bool CanMove();
  virtual bool CanScroll() { return true; }
  virtual bool CanSort();
  virtual void CaptionChanged();
  virtual void Changed(int AKind);
  virtual void DataChanged();
  virtual void ForceWidth(int Value);
  // A hook of its own, so a descendant can keep an item off the display for other reasons without
  // touching the Visible setting.
  virtual bool GetActuallyVisible() { return GetVisible(); }
  virtual int GetBestFitWidth();
  virtual void GetEditValue(Variant& AValue);
  virtual bool IsFilterable() { return CanFilter(false); }
  virtual void DoGetFilterValueDisplayText(const Variant& AValue, AnsiString& AText);
  virtual bool IsWidthForced();
  virtual bool GetHidden() { return hidden_; }
  virtual bool GetCellMultiLine() { return false; }
  virtual bool GetVisible() { return visible_; }
  // A descendant can change the text shown here while the stored caption stays as it is.
  virtual void GetDisplayCaption(AnsiString& AText) { AText = Caption(); }
  // A hidden item is kept from the user: it is not offered in the customization form.
  virtual bool VisibleForCustomization() { return !GetHidden(); }
  virtual bool HasFixedWidth() { return false; }
  virtual void HiddenChanged();
  virtual void InitProperties(TcxCustomEditProperties* AProperties);
  // Only an invisible item writes the value; for a visible one nothing goes to the stream.
  virtual bool IsVisibleStored() { return !visible_; }
  virtual void PropertiesChanged();
  // Has the signature of a notify event, so that it can be attached to a properties object and
  // called when that object changes.
  virtual void PropertiesChangedHandler(TObject* Sender);
  virtual void SetEditValue(const Variant& AValue);
  virtual void SetGridView(TcxCustomGridTableView* Value);
  virtual bool ShowButtons(bool AFocused);
  virtual void ValueTypeClassChanged();
  // Asked when Options() first makes the object. A descendant's answer must derive from
  // TcxCustomGridTableItemOptions, which is the type Options() hands out; the same holds for the
  // styles and GetStylesClass.
  virtual TClass GetOptionsClass() { return TcxCustomGridTableItemOptions::StaticClass(); }
  virtual TClass GetStylesClass() { return TcxCustomGridTableItemStyles::StaticClass(); }
  virtual void GetDefaultCaption(AnsiString& AText);
  virtual int GetDefaultWidth();
  virtual void InitStyle(TcxCustomEditStyle* AStyle, const TcxViewParameters& AParams, bool AFocused);
  virtual void DoGetDataText(int ARecordIndex, AnsiString& AText);
  virtual void DoGetDisplayText(TcxCustomGridRecord* ARecord, AnsiString& AText);
  virtual void DoGetFilterValues(TcxDataFilterValueList* AValueList);
  // Gives the properties for one record. OnGetProperties gets the pointer by reference and can put
  // another object there, so cells of one item can use different editors.
  virtual TcxCustomEditProperties* DoGetProperties(TcxCustomGridRecord* ARecord);
  virtual void DoUserFiltering(const Variant& AValue, const AnsiString& ADisplayText);
  // Lets callers skip the text event when no handler is attached. Virtual, so a descendant that
  // supplies text in another way can say yes.
  virtual bool HasDataTextHandler() { return static_cast<bool>(onGetDataText_); }
  virtual void ApplyBestFit();
  virtual int CalculateDefaultCellHeight(TcxCanvas* ACanvas, TFont* AFont);
  virtual TcxCustomEditStyle* CreateEditStyle();
  void Focus() { SetFocused(true); }
  virtual void RestoreDefaults();

  // Settings
  TcxCustomGridTableView* GridView() const { return gridView_; }
  TcxGridItemDataBinding* DataBinding() const { return dataBinding_; }
  // Copies by the rules of a persistent object's setter; callers keep what they pass in.
  void SetDataBinding(TcxGridItemDataBinding* Value);
  // Stays with the item while Index changes as items are moved. FindItemByID looks an item up by
  // this number.
  int ID() const { return id_; }
  int Index() const { return index_; }
  void SetIndex(int Value);
  // The place among the visible items, -1 while the item has none there.
  int VisibleIndex() const { return visibleIndex_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  AnsiString Caption();
  void SetCaption(const AnsiString& Value);
  bool IsCaptionAssigned() const { return isCaptionAssigned_; }
  // Sets the flag and nothing else: no change is reported, and the caption text stays as it is.
  void SetIsCaptionAssigned(bool Value) { isCaptionAssigned_ = Value; }
  int Width();
  void SetWidth(int Value);
  bool IsWidthAssigned() const { return isWidthAssigned_; }
  // Like the caption's flag, this is a plain store without a report, so a caller that needs a new
  // layout has to ask for it.
  void SetIsWidthAssigned(bool Value) { isWidthAssigned_ = Value; }
  int MinWidth();
  void SetMinWidth(int Value);
  int BestFitMaxWidth() const { return bestFitMaxWidth_; }
  void SetBestFitMaxWidth(int Value);
  bool Hidden() const { return hidden_; }
  void SetHidden(bool Value);
  Byte LayoutSettingA() const { return layoutSettingA_; }
  void SetLayoutSettingA(Byte Value);
  Byte LayoutSettingB() const { return layoutSettingB_; }
  void SetLayoutSettingB(Byte Value);
  // There is no setter: only the item and its friend, the view, can write this.
  bool VisibleBeforeGrouping() const { return visibleBeforeGrouping_; }
  // Group index, sort index and sort order have no field in the item, as they belong to the data.
  // While items load, the view collects such positions in its pending lists, since an index may
  // refer to neighbours not yet read.
  int GroupIndex();
  void SetGroupIndex(int Value);
  int SortIndex();
  void SetSortIndex(int Value);
  TcxDataSortOrder SortOrder();
  void SetSortOrder(TcxDataSortOrder Value);
  // Pointer-sized: a layout view keeps the item it was made from here.
  NativeInt Tag() const { return tag_; }
  void SetTag(NativeInt Value);
  // Made on first use: a constructor cannot ask a descendant for its classes.
  TcxCustomGridTableItemOptions* Options();
  // Copies the settings into the item's own object; the one passed in stays with the caller.
  // SetStyles works in the same way.
  void SetOptions(TcxCustomGridTableItemOptions* Value) { Options()->Assign(Value); }
  TcxCustomGridTableItemStyles* Styles();
  void SetStyles(TcxCustomGridTableItemStyles* Value) { Styles()->Assign(Value); }

  // Editor properties
  TClass PropertiesClass() const { return propertiesClass_; }
  // The class decides which properties object the item needs, so setting another class means
  // replacing the object and not changing it. SetPropertiesClassName does the same by name.
  void SetPropertiesClass(TClass Value);
  AnsiString PropertiesClassName() const;
  void SetPropertiesClassName(const AnsiString& Value);
  TcxCustomEditProperties* Properties() const { return properties_; }
  void SetProperties(TcxCustomEditProperties* Value);
  // A repository item is shared among items and is not owned here. The item listens to it through
  // IcxRepositoryItemListener for changes and for its removal.
  TcxEditRepositoryItem* RepositoryItem() const { return repositoryItem_; }
  void SetRepositoryItem(TcxEditRepositoryItem* Value);
  TcxEditRepositoryItem* DefaultRepositoryItem() const { return defaultRepositoryItem_; }
  // The remembered outcome of choosing among the item's own properties, its repository item and
  // the default one. Whatever changes one of these sources has to call RefreshEffectiveProperties,
  // or cells go on with the old object.
  TcxCustomEditProperties* EffectiveProperties() const { return effectiveProperties_; }
  TcxCustomEditProperties* GetProperties();
  // The properties for one cell; the answer can differ from GetProperties where a handler picks an
  // editor for a record.
  TcxCustomEditProperties* GetPropertiesForRecord(TcxCustomGridRecord* ARecord);
  TcxCustomEditProperties* GetEditingProperties();
  void RefreshEffectiveProperties();
  TcxEditRepositoryItem* GetActualRepositoryItem();
  // Reached from ItemRemoved when a repository item goes away. A pointer to it kept beyond this
  // call would dangle.
  void RepositoryItemRemoved(TcxEditRepositoryItem* AItem);
  // Each call needs its ReleaseEditStyle: the style is shared by its users, and editStyleUseCount_
  // tells how many there are.
  TcxCustomEditStyle* GetEditStyle();
  void ReleaseEditStyle();
  // What this makes goes back through ReleaseCellViewData, not through a plain delete.
  TcxCustomEditViewData* CreateCellViewData(TcxCustomEditProperties* AProperties);
  void ReleaseCellViewData(TcxCustomEditViewData* AViewData);
  bool IsSortedByDisplayText(bool AUseProperties);

  // State
  TcxCustomGridTableController* GetController();
  TcxCustomDataController* GetDataController();
  bool IsFocused();
  bool IsEditing();
  // Lets the item's own methods, and the code they call, see that the item is going and leave out
  // work on its behalf.
  bool IsDestroying() const { return destroying_; }
  bool IsLoading();
  bool IsFirstVisible() { return visibleIndex_ == 0; }
  bool IsLastVisible();
  // Starts or ends editing of this item; the editor itself belongs to the editing controller,
  // which has one at a time.
  void SetEditing(bool Value);
  void SetFiltered(bool Value);
  void SetFocused(bool Value);
  // A cell registers here and takes itself out again. The list does not own the cells; it lets the
  // item reach those that still point at it, as ItemGone requires when the item is freed.
  void AddCellViewInfo(TcxCustomGridCellViewInfo* ACell) { cells_.Add(ACell); }
  void RemoveCellViewInfo(TcxCustomGridCellViewInfo* ACell) { cells_.Remove(ACell); }
  int GetCellViewInfoCount() const { return cells_.Count(); }

  // Events
  // Runs before the view's own handler; the view is the sender.
  TcxGridTableDataCellCustomDrawEvent OnCustomDrawCell() const { return onCustomDrawCell_; }
  void SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent Value);
  TcxGridGetDataTextEvent OnGetDataText() const { return onGetDataText_; }
  void SetOnGetDataText(TcxGridGetDataTextEvent Value);
  TcxGridGetDisplayTextEvent OnGetDisplayText() const { return onGetDisplayText_; }
  void SetOnGetDisplayText(TcxGridGetDisplayTextEvent Value);
  TcxGridGetPropertiesEvent OnGetProperties() const { return onGetProperties_; }
  void SetOnGetProperties(TcxGridGetPropertiesEvent Value);
  TcxGridTableItemGetStoredPropertiesEvent OnGetStoredProperties() const { return onGetStoredProperties_; }
  void SetOnGetStoredProperties(TcxGridTableItemGetStoredPropertiesEvent Value);
  TcxGridTableItemGetStoredPropertyValueEvent OnGetStoredPropertyValue() const { return onGetStoredPropertyValue_; }
  void SetOnGetStoredPropertyValue(TcxGridTableItemGetStoredPropertyValueEvent Value);
  TcxGridTableItemSetStoredPropertyValueEvent OnSetStoredPropertyValue() const { return onSetStoredPropertyValue_; }
  void SetOnSetStoredPropertyValue(TcxGridTableItemSetStoredPropertyValueEvent Value);
  TcxGridUserFilteringEvent OnUserFiltering() const { return onUserFiltering_; }
  void SetOnUserFiltering(TcxGridUserFilteringEvent Value);
  // Places under which a designer groups the events of Properties and of Styles; nothing
  // reads them, and they share one field.
  TNotifyEvent PropertiesEvents() const { return spareEvent_; }
  void SetPropertiesEvents(TNotifyEvent Value) { spareEvent_ = Value; }
  TcxGridFilterValueDisplayTextEvent OnFilterValueDisplayText() const { return onFilterValueDisplayText_; }
  void SetOnFilterValueDisplayText(TcxGridFilterValueDisplayTextEvent Value);
  TcxGridFilterValueListLoadedEvent OnFilterValueListLoaded() const { return onFilterValueListLoaded_; }
  void SetOnFilterValueListLoaded(TcxGridFilterValueListLoadedEvent Value);

  static void Publish(TPublisher<TcxCustomGridTableItem>& p);

 private:
  // The editing controller keeps editors for each properties object, so an editor made for
  // AProperties must go before that object does.
  void ReleaseCachedEditor(TcxCustomEditProperties* AProperties);
  // The mode the editing properties read and write the value in.
  TcxDataEditValueSource GetEditValueSource();
  // The view numbers its items: id_ and visibleIndex_ have no setter and are written by the
  // friend.
  friend class TcxCustomGridTableView;
  // The common path of the event setters. Setting the same handler again reports nothing, so
  // reloading equal settings does not cause a repaint; a setter can name a stronger kind of change
  // for an event that affects the layout.
  template <class E>
  void SetEvent(E& AField, const E& Value, int AKind = vckPlain) {
    if (AField == Value) return;
    AField = Value;
    Changed(AKind);
  }
  void RecreateProperties();
  void ReleaseDefaultRepositoryItem();
  void CellViewDataGetDisplayText(TObject* Sender, AnsiString& AText);
  void ReadIsCaptionAssigned(TReader* Reader);
  void WriteIsCaptionAssigned(TWriter* Writer);

  // Not owned, and null for an item that has not joined a view.
  TcxCustomGridTableView* gridView_ = nullptr;
  TcxGridItemDataBinding* dataBinding_ = nullptr;
  int id_ = -1;
  int index_ = -1;
  int visibleIndex_ = -1;
  bool visible_ = false;
  AnsiString caption_;
  // Needed beside the text, because an empty caption set on purpose looks the same as none at all.
  // Without an assigned caption the default one applies.
  bool isCaptionAssigned_ = false;
  int width_ = 0;
  // Tells a width that was set from one that was not; without it the default width applies,
  // whatever width_ holds.
  bool isWidthAssigned_ = false;
  int minWidth_ = 20;
  int bestFitMaxWidth_ = 0;
  bool hidden_ = false;
  Byte layoutSettingA_ = 0, layoutSettingB_ = 0;
  // Tell whether the bytes above were ever set, since 0 is also a value that can be set.
  bool layoutSettingAAssigned_ = false, layoutSettingBAssigned_ = false;
  bool visibleBeforeGrouping_ = false;
  NativeInt tag_ = 0;
  TcxCustomGridTableItemOptions* options_ = nullptr;
  TcxCustomGridTableItemStyles* styles_ = nullptr;
  TClass propertiesClass_ = nullptr;
  TcxCustomEditProperties* properties_ = nullptr;
  TcxEditRepositoryItem* repositoryItem_ = nullptr;
  TcxEditRepositoryItem* defaultRepositoryItem_ = nullptr;
  TcxCustomEditProperties* effectiveProperties_ = nullptr;
  // Shared by the callers of GetEditStyle while editStyleUseCount_ is above 0.
  TcxCustomEditStyle* editStyle_ = nullptr;
  int editStyleUseCount_ = 0;
  // Cells that show this item, not owned.
  TList cells_;
  bool destroying_ = false;
  TcxGridTableDataCellCustomDrawEvent onCustomDrawCell_;
  TcxGridGetDataTextEvent onGetDataText_;
  TcxGridGetDisplayTextEvent onGetDisplayText_;
  TcxGridGetPropertiesEvent onGetProperties_;
  TcxGridTableItemGetStoredPropertiesEvent onGetStoredProperties_;
  TcxGridTableItemGetStoredPropertyValueEvent onGetStoredPropertyValue_;
  TcxGridTableItemSetStoredPropertyValueEvent onSetStoredPropertyValue_;
  TcxGridUserFilteringEvent onUserFiltering_;
  TNotifyEvent spareEvent_;
  TcxGridFilterValueDisplayTextEvent onFilterValueDisplayText_;
  TcxGridFilterValueListLoadedEvent onFilterValueListLoaded_;
};

// ---------------------------------------------------------------------------------
// Filtering settings and recent filters

class TcxGridFilterMRUItem : public TcxMRUItem {
  // One remembered filter. It holds a copy of the criteria, so later changes to the view's filter
  // leave the entry as it was.
  BRI_CLASS(TcxGridFilterMRUItem, TcxMRUItem)
 public:
  // A copy of the criteria, made by the data controller.
  TcxGridFilterMRUItem(TcxCustomDataController* ADataController, TcxFilterCriteria* ACriteria);
  ~TcxGridFilterMRUItem() override;
  // Compares two entries of the list, while IsEqualToCriteria compares an entry with live
  // criteria, without making a copy first.
  bool SameAs(TcxMRUItem* AItem) override;
  bool IsEqualToCriteria(TcxFilterCriteria* ACriteria);
  // A new stream the caller frees.
  TMemoryStream* GetFilterStream();
  // Built from the filter at each call and not kept, so it follows the present captions of the
  // items.
  AnsiString GetCaption() { return Filter->GetFilterCaption(); }
  // Copies back into the view's criteria; the entry stays intact and can be applied again.
  void ApplyTo(TcxFilterCriteria* ACriteria) { ACriteria->AssignCriteria(Filter); }
  TcxDataFilterCriteria* Filter;
};

// The recent filters of one view, in two lists: the inherited one with the entries, and a second
// one with those worth showing. The second only points into the first, so it has to be refreshed
// when the entries or the current filter change.
class TcxGridFilterMRUItems : public TcxMRUItems {
  BRI_CLASS(TcxGridFilterMRUItems, TcxMRUItems)
 public:
  explicit TcxGridFilterMRUItems(TcxCustomGridTableFiltering* AFiltering) : filtering_(AFiltering) {}
  // An unchecked cast: only TcxGridFilterMRUItem objects belong in this list.
  TcxGridFilterMRUItem* GetItem(int Index) const { return static_cast<TcxGridFilterMRUItem*>(Items(Index)); }
  int GetVisibleItemCount() const { return visibleItems_.Count(); }
  // Index counts the visible entries only. With entries A, B and C, of which B is left out, index
  // 1 is C here and B in GetItem.
  TcxGridFilterMRUItem* GetVisibleItem(int Index) const {
    return static_cast<TcxGridFilterMRUItem*>(visibleItems_.Items(Index));
  }
  void RefreshVisibleItems();
  void AddFilter(TcxFilterCriteria* ACriteria);
  void DeleteEmptyItems();
  TcxCustomGridTableFiltering* Filtering() const { return filtering_; }

 private:
  TcxCustomGridTableFiltering* filtering_;
  // Points at entries of the inherited list and does not own them. An entry freed there must leave
  // this list too.
  TList visibleItems_;
};

using TcxGridFilterMRUItemsClass = TcxGridFilterMRUItems* (*)(TcxCustomGridTableFiltering*);

// The settings of the filter box and of the filter popups, together with the list of recent
// filters. Number and flag setters share two helpers that also report the change.
class TcxCustomGridTableFiltering : public TcxCustomGridOptions {
  BRI_CLASS(TcxCustomGridTableFiltering, TcxCustomGridOptions)
 public:
  explicit TcxCustomGridTableFiltering(TcxCustomGridView* AGridView);
  // Stands apart from the constructor because making the list needs the virtual
  // GetFilterMRUItemsClass, and a constructor would not reach a descendant's override.
  void AfterConstruction();
  ~TcxCustomGridTableFiltering() override;
  void Assign(TPersistent* Source) override;

  // Uses mruItems_ without a check, so it may be called only once the list exists; the same goes
  // for HasVisibleMRUItems.
  virtual void RefreshMRUItemsVisibility() { mruItems_->RefreshVisibleItems(); }
  virtual TcxGridFilterMRUItemsClass GetFilterMRUItemsClass();
  // Two conditions: the list must be wanted, and it must have something to show. An empty list
  // counts as none even with the setting on.
  virtual bool HasVisibleMRUItems() { return filterMRUItemsVisible_ && mruItems_->GetVisibleItemCount() > 0; }
  // Gets both counts, so an override can see whether the list appeared or vanished, as from 0 to
  // 1, or only changed its length.
  virtual void MRUVisibleCountChanged(int AOldCount, int ANewCount);

  TcxCustomGridTableView* GetTableView() const;
  TcxGridFilterMRUItems* MRUItems() const { return mruItems_; }
  void AddFilterToMRU(TcxFilterCriteria* ACriteria);
  void ApplyFilterFromBuilder();
  // Puts a remembered filter back in force; its ApplyTo does the copying.
  void ApplyMRUItem(TcxGridFilterMRUItem* AItem);
  // What opens the filter dialogs; the dialogs themselves come with the filter builder.
  void RunFilterCustomization(TcxCustomGridTableItem* AItem);

  bool ShowCustomizeButton() const { return showCustomizeButton_; }
  void SetShowCustomizeButton(bool Value);
  int ValuePopupWidth() const { return valuePopupWidth_; }
  void SetValuePopupWidth(int Value);
  bool ItemValueMRUVisible() const { return itemValueMRUVisible_; }
  void SetItemValueMRUVisible(bool Value);
  int ItemValueMRUMaxCount() const { return itemValueMRUMaxCount_; }
  void SetItemValueMRUMaxCount(int Value);
  int ValuePopupMaxRowCount() const { return valuePopupMaxRowCount_; }
  void SetValuePopupMaxRowCount(int Value);
  bool FilterMRUItemsVisible() const { return filterMRUItemsVisible_; }
  void SetFilterMRUItemsVisible(bool Value);
  int FilterMRUItemCount() const { return filterMRUItemCount_; }
  void SetFilterMRUItemCount(int Value);
  int MRUPopupMaxRowCount() const { return mruPopupMaxRowCount_; }
  void SetMRUPopupMaxRowCount(int Value);
  // 0 top, 1 bottom.
  int FilterBoxPosition() const { return filterBoxPosition_; }
  void SetFilterBoxPosition(int Value);
  // 0 never, 1 while the filter is not empty, 2 always.
  int FilterBoxVisible() const { return filterBoxVisible_; }
  void SetFilterBoxVisible(int Value);

 private:
  // Takes the field by reference and the kind of change from the setter, as SetBool does for
  // flags, so each setter stays a single call.
  void SetInt(int& AField, int Value, int AKind);
  void SetBool(bool& AField, bool Value, int AKind);
  bool showCustomizeButton_ = true;
  int valuePopupWidth_ = 0;
  bool itemValueMRUVisible_ = true;
  // The limit for the recent values of one item; whole filters have a limit of their own,
  // filterMRUItemCount_.
  int itemValueMRUMaxCount_ = 5;
  int valuePopupMaxRowCount_ = 15;
  bool filterMRUItemsVisible_ = true;
  int filterMRUItemCount_ = 10;
  int mruPopupMaxRowCount_ = 0;
  // The box starts at the bottom of the view.
  int filterBoxPosition_ = 1;
  // The box starts hidden and appears once there is a filter.
  int filterBoxVisible_ = 1;
  TcxGridFilterMRUItems* mruItems_ = nullptr;
};

// ---------------------------------------------------------------------------------
// View options, styles and bitmaps

BRI_ENUM(TcxGridDragFocusing, dfNone, dfDragOver, dfDragDrop);
// The view's setting for editor buttons, with a middle way that shows them only in the focused
// record.
BRI_ENUM(TcxGridShowEditButtons, gsebNever, gsebForFocusedRecord, gsebAlways);

// How the view reacts to keyboard and mouse. Every setting has a field, an accessor and a setter,
// and Assign has to copy each one, so a new setting needs a line there too.
class TcxCustomGridTableOptionsBehavior : public TcxCustomGridOptionsBehavior {
  BRI_CLASS(TcxCustomGridTableOptionsBehavior, TcxCustomGridOptionsBehavior)
 public:
  explicit TcxCustomGridTableOptionsBehavior(TcxCustomGridView* AGridView) : TcxCustomGridOptionsBehavior(AGridView) {}
  void Assign(TPersistent* Source) override;

// Writes the getter and declares the setter of a flag; each use needs a definition of its setter.
// CX_TABLE_BOOL(Editing, editing_) gives Editing() and SetEditing(bool). The name is undefined
// again after the last option class.
#define CX_TABLE_BOOL(Name, field)    \
  bool Name() const { return field; } \
  void Set##Name(bool Value)
  CX_TABLE_BOOL(AlwaysShowEditor, alwaysShowEditor_);
  int BestFitMaxRecordCount() const { return bestFitMaxRecordCount_; }
  void SetBestFitMaxRecordCount(int Value);
  CX_TABLE_BOOL(CellHints, cellHints_);
  CX_TABLE_BOOL(CopyCaptionsToClipboard, copyCaptionsToClipboard_);
  CX_TABLE_BOOL(DragDropText, dragDropText_);
  TcxGridDragFocusing DragFocusing() const { return dragFocusing_; }
  void SetDragFocusing(TcxGridDragFocusing Value);
  CX_TABLE_BOOL(DragHighlighting, dragHighlighting_);
  CX_TABLE_BOOL(DragOpening, dragOpening_);
  CX_TABLE_BOOL(DragScrolling, dragScrolling_);
  CX_TABLE_BOOL(GoToNextRecordFromLastCell, goToNextRecordFromLastCell_);
  CX_TABLE_BOOL(FocusCellOnTab, focusCellOnTab_);
  CX_TABLE_BOOL(FocusFirstCellOnNewRecord, focusFirstCellOnNewRecord_);
  CX_TABLE_BOOL(GoToNextCellOnEnter, goToNextCellOnEnter_);
  CX_TABLE_BOOL(ImmediateEditor, immediateEditor_);
  CX_TABLE_BOOL(IncSearch, incSearch_);
  // Points at an item of the view and does not own it. Null leaves the choice of the search item
  // open.
  TcxCustomGridTableItem* IncSearchItem() const { return incSearchItem_; }
  void SetIncSearchItem(TcxCustomGridTableItem* Value);
  CX_TABLE_BOOL(NavigatorHints, navigatorHints_);
  CX_TABLE_BOOL(MouseDragSelection, mouseDragSelection_);
  static void Publish(TPublisher<TcxCustomGridTableOptionsBehavior>& p);

 private:
  bool alwaysShowEditor_ = false;
  int bestFitMaxRecordCount_ = 0;
  bool cellHints_ = false, copyCaptionsToClipboard_ = true, dragDropText_ = false;
  TcxGridDragFocusing dragFocusing_ = dfNone;
  bool dragHighlighting_ = true, dragOpening_ = true, dragScrolling_ = true, goToNextRecordFromLastCell_ = false,
       focusCellOnTab_ = false, focusFirstCellOnNewRecord_ = false, goToNextCellOnEnter_ = false,
       immediateEditor_ = true, incSearch_ = false;
  TcxCustomGridTableItem* incSearchItem_ = nullptr;
  bool navigatorHints_ = false, mouseDragSelection_ = false;
};

// What the user may change about the items as a whole. An item has matching settings of its own
// for filtering, grouping, moving and sorting.
class TcxCustomGridTableOptionsCustomize : public TcxCustomGridOptions {
  BRI_CLASS(TcxCustomGridTableOptionsCustomize, TcxCustomGridOptions)
 public:
  explicit TcxCustomGridTableOptionsCustomize(TcxCustomGridView* AGridView) : TcxCustomGridOptions(AGridView) {}
  void Assign(TPersistent* Source) override;
  CX_TABLE_BOOL(AllowItemFiltering, allowItemFiltering_);
  CX_TABLE_BOOL(AllowItemGrouping, allowItemGrouping_);
  CX_TABLE_BOOL(CustomizeOptionA, customizeOptionA_);
  CX_TABLE_BOOL(AllowItemMoving, allowItemMoving_);
  CX_TABLE_BOOL(AllowItemSorting, allowItemSorting_);
  CX_TABLE_BOOL(CustomizeOptionB, customizeOptionB_);
  int ItemsPopupMaxRowCount() const { return itemsPopupMaxRowCount_; }
  void SetItemsPopupMaxRowCount(int Value);

 private:
  bool allowItemFiltering_ = true, allowItemGrouping_ = true, customizeOptionA_ = false, allowItemMoving_ = true,
       allowItemSorting_ = true, customizeOptionB_ = false;
  int itemsPopupMaxRowCount_ = 0;
};

// Which changes to the data the user may make. Appending alone starts switched off; the other five
// start on.
class TcxCustomGridTableOptionsData : public TcxCustomGridOptionsData {
  BRI_CLASS(TcxCustomGridTableOptionsData, TcxCustomGridOptionsData)
 public:
  explicit TcxCustomGridTableOptionsData(TcxCustomGridView* AGridView) : TcxCustomGridOptionsData(AGridView) {}
  void Assign(TPersistent* Source) override;
  CX_TABLE_BOOL(Appending, appending_);
  CX_TABLE_BOOL(CancelOnExit, cancelOnExit_);
  CX_TABLE_BOOL(Deleting, deleting_);
  CX_TABLE_BOOL(DeletingConfirmation, deletingConfirmation_);
  CX_TABLE_BOOL(Editing, editing_);
  CX_TABLE_BOOL(Inserting, inserting_);
  static void Publish(TPublisher<TcxCustomGridTableOptionsData>& p);

 private:
  bool appending_ = false, cancelOnExit_ = true, deleting_ = true, deletingConfirmation_ = true, editing_ = true,
       inserting_ = true;
};

// Focus and selection settings. The IsStored methods tell the stream which values differ from the
// defaults, so a default changed in a field below has to be changed there as well.
class TcxCustomGridTableOptionsSelection : public TcxCustomGridOptionsSelection {
  BRI_CLASS(TcxCustomGridTableOptionsSelection, TcxCustomGridOptionsSelection)
 public:
  explicit TcxCustomGridTableOptionsSelection(TcxCustomGridView* AGridView)
      : TcxCustomGridOptionsSelection(AGridView) {}
  void Assign(TPersistent* Source) override;
  // The default is true, so only false has to be written.
  virtual bool IsCellSelectStored() { return !cellSelect_; }
  virtual bool IsInvertSelectStored() { return !invertSelect_; }
  // The other way round: the default is false, so only true is written. The value comes from
  // MultiSelect() because this class has no field for it.
  virtual bool IsMultiSelectStored() { return MultiSelect(); }
  // The three setters are virtual, so a concrete view can tie other settings to these.
  virtual void SetCellSelect(bool Value);
  virtual void SetInvertSelect(bool Value);
  virtual void SetMultiSelect(bool Value);
  bool CellSelect() const { return cellSelect_; }
  // One setting under two names.
  bool HideFocusRect() const { return hideFocusRectOnExit_; }
  // Passes on to the other name's setter, so either name changes the same field and the comparing
  // and reporting happens in one place.
  void SetHideFocusRect(bool Value) { SetHideFocusRectOnExit(Value); }
  bool HideFocusRectOnExit() const { return hideFocusRectOnExit_; }
  void SetHideFocusRectOnExit(bool Value);
  CX_TABLE_BOOL(HideSelection, hideSelection_);
  bool InvertSelect() const { return invertSelect_; }
  // The data controller's mode.
  bool MultiSelect() const;
  CX_TABLE_BOOL(UnselectFocusedRecordOnExit, unselectFocusedRecordOnExit_);

  static void Publish(TPublisher<TcxCustomGridTableOptionsSelection>& p);

 private:
  bool cellSelect_ = true, hideFocusRectOnExit_ = true, hideSelection_ = false, invertSelect_ = true,
       unselectFocusedRecordOnExit_ = true;
};

// What the view shows besides its data, and how cell texts are cut or marked.
class TcxCustomGridTableOptionsView : public TcxCustomGridOptionsView {
  BRI_CLASS(TcxCustomGridTableOptionsView, TcxCustomGridOptionsView)
 public:
  explicit TcxCustomGridTableOptionsView(TcxCustomGridView* AGridView) : TcxCustomGridOptionsView(AGridView) {}
  void Assign(TPersistent* Source) override;
  CX_TABLE_BOOL(ViewOptionA, viewOptionA_);
  CX_TABLE_BOOL(CellEndEllipsis, cellEndEllipsis_);
  int CellTextMaxLineCount() const { return cellTextMaxLineCount_; }
  void SetCellTextMaxLineCount(int Value);
  CX_TABLE_BOOL(FocusRect, focusRect_);
  CX_TABLE_BOOL(ViewOptionB, viewOptionB_);
  CX_TABLE_BOOL(ViewOptionC, viewOptionC_);
  CX_TABLE_BOOL(Navigator, navigator_);
  // The pixels kept free between the navigator's buttons and the scroll bar, 50 unless set.
  int NavigatorOffset() const { return navigatorOffset_; }
  void SetNavigatorOffset(int Value);
  TcxGridShowEditButtons ShowEditButtons() const { return showEditButtons_; }
  void SetShowEditButtons(TcxGridShowEditButtons Value);
  static void Publish(TPublisher<TcxCustomGridTableOptionsView>& p);

 protected:
  // Reports a change of size, so the layout is done again and not only the painting. A view for
  // which the setting means something else overrides this.
  virtual void ViewOptionBChanged() { Changed(vckSize); }

 private:
  bool viewOptionA_ = false, cellEndEllipsis_ = false;
  int cellTextMaxLineCount_ = 0;
  bool focusRect_ = true, viewOptionB_ = false, viewOptionC_ = false, navigator_ = false;
  int navigatorOffset_ = 50;
  TcxGridShowEditButtons showEditButtons_ = gsebNever;
};
#undef CX_TABLE_BOOL

// The view's styles, numbered for the table the base class keeps. The params methods go from
// general to particular: content for a record and item, then the cell itself with its state. Each
// fills a structure of the caller.
class TcxCustomGridTableViewStyles : public TcxCustomGridViewStyles {
  BRI_CLASS(TcxCustomGridTableViewStyles, TcxCustomGridViewStyles)
 public:
  // Indexes into the base's style values. They start at 1, and 0 is not among them, so a
  // descendant has to go on from 7.
  static constexpr int vsContent = 1, vsContentEven = 2, vsContentOdd = 3, vsFilterBox = 4, vsInactive = 5,
                       vsIncSearch = 6, vsSelection = 7;
  explicit TcxCustomGridTableViewStyles(TcxCustomGridView* AGridView)
      : TcxCustomGridViewStyles(RequireTableView(AGridView)) {}
  void Assign(TPersistent* Source) override;
  virtual void GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                TcxViewParameters& AParams);
  virtual void GetItemContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                    TcxViewParameters& AParams);
  // The widest question: besides record and item it takes the cell, and AUseCellState tells
  // whether the cell's own state counts.
  virtual void GetDataCellParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                 TcxCustomGridCellViewInfo* ACellViewInfo, bool AUseCellState,
                                 TcxViewParameters& AParams);
  // Answers as for any content, and is a separate method so that a view can colour the record's
  // area in a different way from its cells.
  virtual void GetRecordContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                      TcxViewParameters& AParams) {
    GetContentParams(ARecord, AItem, AParams);
  }
  // The accessors below only give names to the numbered styles; the values themselves are kept by
  // the base class.
  TcxStyle* Content() { return GetStyleValue(vsContent); }
  void SetContent(TcxStyle* Value) { SetStyleValue(vsContent, Value); }
  TcxStyle* ContentEven() { return GetStyleValue(vsContentEven); }
  void SetContentEven(TcxStyle* Value) { SetStyleValue(vsContentEven, Value); }
  TcxStyle* ContentOdd() { return GetStyleValue(vsContentOdd); }
  void SetContentOdd(TcxStyle* Value) { SetStyleValue(vsContentOdd, Value); }
  TcxStyle* FilterBox() { return GetStyleValue(vsFilterBox); }
  void SetFilterBox(TcxStyle* Value) { SetStyleValue(vsFilterBox, Value); }
  TcxStyle* Selection() { return GetStyleValue(vsSelection); }
  void SetSelection(TcxStyle* Value) { SetStyleValue(vsSelection, Value); }
  TcxStyle* Inactive() { return GetStyleValue(vsInactive); }
  void SetInactive(TcxStyle* Value) { SetStyleValue(vsInactive, Value); }
  TcxStyle* IncSearch() { return GetStyleValue(vsIncSearch); }
  void SetIncSearch(TcxStyle* Value) { SetStyleValue(vsIncSearch, Value); }
  TcxGridGetCellStyleEvent OnGetContentStyle() const { return onGetContentStyle_; }
  void SetOnGetContentStyle(TcxGridGetCellStyleEvent Value);
  static void Publish(TPublisher<TcxCustomGridTableViewStyles>& p);

 protected:
  // Supplies the colours and the font for an index whose style leaves them open.
  void GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) override;

 private:
  TcxGridGetCellStyleEvent onGetContentStyle_;
};

// Background pictures for the content and for the filter box, numbered apart from the styles.
class TcxCustomGridTableBackgroundBitmaps : public TcxCustomGridBackgroundBitmaps {
  BRI_CLASS(TcxCustomGridTableBackgroundBitmaps, TcxCustomGridBackgroundBitmaps)
 public:
  static constexpr int bbContent = 1, bbFilterBox = 2;
  explicit TcxCustomGridTableBackgroundBitmaps(TcxCustomGridView* AGridView)
      : TcxCustomGridBackgroundBitmaps(AGridView) {}
  void Assign(TPersistent* Source) override;
  TBitmap* Content() { return GetValue(bbContent); }
  TBitmap* FilterBox() { return GetValue(bbFilterBox); }
  static void Publish(TPublisher<TcxCustomGridTableBackgroundBitmaps>& p);

 protected:
  // Translates a picture's number into that of its style. The numberings differ: the filter box is
  // 2 here and 4 (vsFilterBox) among the styles, so an index cannot be passed on as it is.
  int GetBitmapStyleIndex(int Index) override;
};

// ---------------------------------------------------------------------------------
// Handlers of the table view

// The in-place editor of the focused cell: one editor at a time, taken from a cache of
// editors kept per properties object.
class TcxGridEditingController : public TObject {
  BRI_CLASS(TcxGridEditingController, TObject)
 public:
  explicit TcxGridEditingController(TcxCustomGridTableController* AController);
  ~TcxGridEditingController() override;

  // The last of three steps around a layout. ResetEditPlacement clears the mark, the editing cell
  // calls PlaceEdit while it is calculated, and an editor that no cell placed, because its cell
  // scrolled out of sight, is hidden here.
  virtual void HideUnplacedEdit();
  // Has to run before the cells are calculated: a mark left from the last layout would keep an
  // editor on the screen without its cell.
  virtual void ResetEditPlacement() { placed_ = false; }
  virtual bool CanActivateView();
  virtual bool CanHideEditOnEditExit() { return true; }
  virtual bool HideEditOnFocusedRecordChange();
  virtual void InitEdit();
  // False means that no editor could be made ready, so the caller must not go on to show one.
  virtual bool PrepareEdit(TcxCustomGridTableItem* AItem, bool AByMouse);
  // The methods from here to EditValueChanged are handlers for the in-place editor's events. The
  // key comes by reference, so the view can use it up before the editor acts on it.
  virtual void EditAfterKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  virtual void EditChanged(TObject* Sender);
  // CanEdit comes by reference: setting it to false refuses the change the editor is about to
  // make.
  virtual void EditEditing(TObject* Sender, bool& CanEdit);
  // Moving the focus and closing the editor both lead here, so one close can arrive twice; hiding_
  // tells when a close is under way.
  virtual void EditExit(TObject* Sender);
  virtual void EditFocusChanged(TObject* Sender);
  virtual void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  virtual void EditKeyPress(TObject* Sender, char& Key);
  virtual void EditKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  virtual void EditPostEditValue(TObject* Sender);
  virtual void EditValueChanged(TObject* Sender);
  // AAccept decides what becomes of the typed value: true takes it over, false drops it.
  virtual void HideEdit(bool AAccept);
  // Takes the editor kept for these properties out of the cache; needed before the properties
  // object is freed.
  virtual void RemoveEdit(TcxCustomEditProperties* AProperties);

  TcxCustomGridTableController* Controller() const { return controller_; }
  // Can be null while an item is already being edited, so GetIsEditing goes by the item and not by
  // this.
  TcxCustomEdit* Edit() const { return edit_; }
  TcxCustomGridTableItem* EditingItem() const { return editingItem_; }
  bool GetIsEditing() const { return editingItem_ != nullptr; }
  TcxCustomEditProperties* GetEditingProperties();
  // The item's editor opens when the view and the item allow editing.
  void SetEditingItem(TcxCustomGridTableItem* Value);
  void ShowEdit(TcxCustomGridTableItem* AItem = nullptr);
  // AKey is the character that opened the editor, passed along so that the first key typed is not
  // lost.
  void ShowEditByKey(TcxCustomGridTableItem* AItem, char AKey);
  // The press that opens the editor comes with its point, so the editor can react as if it had
  // been there already.
  void ShowEditByMouse(TcxCustomGridTableItem* AItem, TShiftState AShift, int X, int Y);
  void SyncEditWithFocus();
  // Moves the editor only after MarkEditUpdateNeeded, so it can be called often without cost.
  void UpdateEditIfNeeded() {
    if (updateNeeded_) UpdateEditBounds();
  }
  void UpdateEditBounds();
  void MarkEditUpdateNeeded() { updateNeeded_ = true; }
  void ClearEditUpdateNeeded() { updateNeeded_ = false; }
  bool EditUpdateNeeded() const { return updateNeeded_; }
  void UpdateEditValue();
  void UpdateValue();
  // Called by the editing cell while it is calculated.
  void PlaceEdit(const TRect& ACellBounds);
  // Opens the editor after a delay; the item waits in editShowingItem_. StopEditShowingTimer calls
  // it off.
  void StartEditShowingTimer(TcxCustomGridTableItem* AItem);
  void StopEditShowingTimer();
  bool IsEditPlaced() const { return placed_; }
  bool ErrorOnEditExit() const { return errorOnEditExit_; }
  bool IsHiding() const { return hiding_; }
  bool IsEditingItemSetting() const { return editingItemSetting_; }
  TTimer* EditShowingTimer() const { return editShowingTimer_; }
  TcxInplaceEditList* EditList() const { return editList_; }

 private:
  void EditShowingTimerHandler(TObject* Sender);
  TcxCustomGridTableView* GetView() const;
  // Tells whether the item's cell in the focused record is the focused one, which an editor needs
  // to stand on.
  bool HasFocusedCell(TcxCustomGridTableItem* AItem);
  bool SiteFocused();

  TcxCustomGridTableController* controller_;
  // The editor in use, taken from editList_; null between edits.
  TcxCustomEdit* edit_ = nullptr;
  // Marks a close in progress. Closing moves the focus, which calls EditExit, and that must not
  // start a second close.
  bool hiding_ = false;
  TcxCustomGridTableItem* editingItem_ = nullptr;
  // Marks the span in which the editing item changes, as focus events arriving meanwhile see a
  // state that is half old and half new.
  bool editingItemSetting_ = false;
  // Keeps editors between edits, so going from cell to cell with the same properties does not make
  // a new window each time.
  TcxInplaceEditList* editList_;
  bool preparing_ = false;
  TTimer* editShowingTimer_ = nullptr;
  TcxCustomGridTableItem* editShowingItem_ = nullptr;
  bool updateNeeded_ = false;
  bool initiatingEditing_ = false;
  bool placed_ = false;
  bool errorOnEditExit_ = false;
  // The handlers found in place when the controller attached its own, kept so that they are not
  // lost.
  TNotifyEvent prevOnChange_;
  TNotifyEvent prevOnEditValueChanged_;
  TcxCustomEditData* editData_ = nullptr;
  // Set while the timer's handler runs: an object must not be freed while its own code is still on
  // the stack.
  bool inTimerHandler_ = false;
  // A timer stopped from its own handler, freed at the next start.
  TTimer* deadTimer_ = nullptr;
};

// The user's position in a table-like view: focused record and item, top record,
// incremental search, new and deleted records, paging and the scroll bar. Concrete views
// supply the arrow keys, the horizontal scrolling and the records' layout.
class TcxGridFilterMRUItemsPopup;
// Declared here only by name: the controller holds a pointer to the form and asks a virtual method
// which class to make.
class TcxCustomGridTableCustomizationForm;
using TcxCustomGridTableCustomizationFormClass =
    TcxCustomGridTableCustomizationForm* (*)(TcxCustomGridTableController* AController);

// What a drag hovering over an expandable record opens: the record, not recursively.
class TcxGridDragOpenInfoExpand : public TcxCustomGridDragOpenInfo {
  BRI_CLASS(TcxGridDragOpenInfoExpand, TcxCustomGridDragOpenInfo)
 public:
  // Notes the record's place and the generation along with the pointer, as the drag can hover long
  // enough for the data to change.
  explicit TcxGridDragOpenInfoExpand(TcxCustomGridRecord* ARecord);
  // The general rule compares classes alone. With it, going from record 3 to record 5 would look
  // like staying, and the waiting time would run on for the wrong record.
  bool Equals(TcxCustomGridDragOpenInfo* AInfo) override;
  void Run() override;
  TcxCustomGridRecord* GridRecord;

 private:
  // These three tell whether GridRecord still stands: the pointer is good only while the view
  // data's generation equals the one stored here.
  TcxCustomGridTableViewData* viewData_;
  int recordIndex_;
  int recordsGeneration_;
};

// Turns keys, mouse and scrolling into changes of focus, selection and top record. The focused
// item and the top row are kept here, but the focused record belongs to the data controller, and
// editing is left to the editing controller. Drags and mouse selection run on timers that scroll
// while the mouse rests. Concrete views add sideways movement by overriding the methods that are
// empty or answer false here.
class TcxCustomGridTableController : public TcxCustomGridController {
  BRI_CLASS(TcxCustomGridTableController, TcxCustomGridController)
 public:
  // The filter box's list of recent filters, made on first use, one per view.
  TcxGridFilterMRUItemsPopup* GetFilterMRUItemsPopup();
  // Asks without making the popup, which GetFilterMRUItemsPopup would do. Use this or
  // FilterMRUItemsPopupIfAny when no popup should come into being.
  bool HasFilterMRUItemsPopup() const { return filterMRUItemsPopup_ != nullptr; }
  TcxGridFilterMRUItemsPopup* FilterMRUItemsPopupIfAny() const { return filterMRUItemsPopup_; }
  explicit TcxCustomGridTableController(TcxCustomGridView* AGridView);
  ~TcxCustomGridTableController() override;

  // Base controller overrides
  void AfterPaint() override;
  // Runs before the view loses its active state, while its editor and selection can still be
  // settled.
  void BeforeDeactivate() override;
  void BeforePaint() override;
  void DetailActivated(TcxCustomGridView* ADetailView) override;
  void DoEnter() override;
  void DoExit() override;
  TObject* GetPatternObject(TObject* AObject) override;
  bool MayFocus() override;
  void ViewDeactivated() override;
  void ViewActivated() override;
  void UpdateViewInfo() override;
  void CancelMouseOperation() override;
  // More than the site's own focus may count, since an in-place editor has a window of its own.
  bool IsFocused() override;
  bool ShowsAllData() override;
  // The horizontal bar stays, disabled, under a shown navigator: the navigator lives in
  // its strip.
  void CalcScrollBarsParams() override;
  // There are two kinds of drag. This one and DragAndDropEnd serve the library's own drags, as of
  // a column; DragOver, DragDrop, StartDrag and EndDrag serve the platform's drags of records
  // between controls.
  void BeginDragAndDrop() override;
  void DragAndDropEnd(bool Accepted) override;
  // The last chance to settle things, such as a selection still waiting for the release, before
  // the drag takes over the mouse.
  void BeforeStartDrag() override;
  bool AllowAutoDragAt(int X, int Y) override;
  void DragDrop(TObject* Source, int X, int Y) override;
  // Accept comes by reference and tells the platform whether a drop here would be taken.
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void PaintDragImage(TcxCanvas* ACanvas, const TRect& R) override;
  void EndDrag(TObject* Target, int X, int Y) override;
  TSize GetDragImagesSize() override;
  // Switches the images on; GetDragImagesSize gives their size and PaintDragImage draws them.
  bool HasDragImages() override { return true; }
  void StartDrag(TDragObject*& ADragObject) override;
  void DoKeyDown(Word& Key, TShiftState Shift) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y) override;
  void MouseMove(TShiftState AShift, int X, int Y) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) override;

  // Operations the table controller adds
  virtual void AfterOffset();
  // Brackets a shift together with AfterOffset: what the shift would spoil on the screen is
  // settled before and brought back after it.
  virtual void BeforeOffset();
  virtual bool CanAppend();
  // ACheckOptions tells whether the view's Deleting option counts, or only whether there is
  // something that can be deleted. CanInsert has the same parameter.
  virtual bool CanDelete(bool ACheckOptions);
  virtual bool CanEdit();
  // Sets the index it already has. What matters is the check on the way: after records have gone,
  // an index beyond the end is brought back into range.
  virtual void CheckTopRecordIndex() { SetTopRecordIndex(topRecordIndex_); }
  virtual bool IsNavigatorHidden();
  virtual bool CanInsert(bool ACheckOptions);
  virtual void RefreshEditor();
  // Corrects the index in place, so an override can narrow the range further after the inherited
  // check.
  virtual void ValidateTopRecordIndex(int& AIndex);
  // Gets the previous item, which may be null; the new one is already in FocusedItem().
  virtual void FocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem);
  virtual bool CanCancelEditingOnExit();
  virtual TcxCustomGridRecord* GetFocusedRecord();
  // False: records follow one another from top to bottom, so the vertical bar moves them.
  virtual bool IsRecordsScrollHorizontal() { return false; }
  virtual int GetMaxTopRecordIndex();
  virtual int GetScrollBarOffsetBegin();
  virtual int GetScrollBarOffsetEnd();
  virtual int GetScrollBarPos();
  virtual int GetScrollBarRecordCount();
  // Counts the records that fit from ARecordIndex downwards, or upwards when ACalculateDown is
  // false. The temporary view info for such a count carries the two as FirstRecordIndex and
  // CalculateDown.
  virtual int GetPageRecordCount(int ARecordIndex, bool ACalculateDown);
  // Does nothing here, and CanScrollData answers false to match. A view that can scroll sideways
  // overrides both, or the timer would tick without effect.
  virtual void ScrollData(int /*ADirection*/) {}
  virtual void FocusRecord(TcxCustomGridRecord* ARecord);
  virtual void SetScrollBarPos(int Value);
  virtual bool CanScrollData(int /*ADirection*/) { return false; }
  // Milliseconds between two steps; the direction is passed so that a view can make one axis
  // slower.
  virtual int GetScrollDataTimeInterval(int /*ADirection*/) { return 35; }
  // A press on a selected record may be the start of dragging the whole selection. Postponing
  // keeps the selection until the release shows that it was only a click.
  virtual bool CanPostponeRecordSelection();
  // Tells whether rules for several selected records apply at all; with single selection the
  // selection simply follows the focus.
  virtual bool CanProcessMultiSelect(bool ACheckFocusedView);
  virtual bool CanProcessMultiSelectAtHitTest(TcxCustomGridHitTest* AHitTest, TShiftState AShift);
  virtual bool CanProcessMultiSelectOnKey(Word AKey, TShiftState AShift, bool AFocusedRecordChanged);
  // This class ignores the place hit. Views where a press beside the cells selects in another way
  // use it.
  virtual void DoMouseNormalSelection(TcxCustomGridHitTest* /*AHitTest*/) { DoNormalSelection(); }
  // The range runs from the anchor. AClearSelection tells whether records selected earlier are
  // dropped or kept beside it.
  virtual void DoRangeSelection(bool AClearSelection, TcxCustomGridHitTest* AData);
  virtual void DoNormalSelection();
  // Clears only the flag. postponedRecordIndex_ keeps its value, so it means something only while
  // the flag is set.
  virtual void ClearPostponedSelection() { postponedSelection_ = false; }
  virtual void InvalidateFocusedRecord();
  virtual void InvalidateSelection();
  // Sorts the keys: only those that select are passed on to DoKeyboardSelection. The focus change
  // is a parameter because an arrow key at the edge moves nothing.
  virtual bool IsKeyForMultiSelect(Word AKey, TShiftState AShift, bool AFocusedRecordChanged);
  virtual void DoKeyboardSelection(Word AKey, TShiftState AShift);
  // The press and the release share the work: what the press postpones, DoMouseUpSelection
  // finishes.
  virtual void DoMouseDownSelection(TcxCustomGridHitTest* AHitTest, TShiftState AShift);
  virtual void DoMouseUpSelection(TcxCustomGridHitTest* AHitTest, TShiftState AShift);
  // This and the next answer are limits of a view, not user settings: a view whose selection
  // cannot be pieced together says no.
  virtual bool SupportsAdditiveRangeSelection() { return true; }
  virtual bool SupportsRecordSelectionToggling() { return true; }
  // Asked for a candidate before the focus goes there, so an override can refuse the step and keep
  // the focus where it is.
  virtual bool CanFocusNextItem(int AFocusedItemIndex, int ANextItemIndex, bool AGoForward, bool AGoOnCycle,
                                bool AGoToNextRecordOnCycle);
  virtual void DoNextPage(bool ASelection);
  virtual void DoPrevPage(bool ASelection);
  virtual bool IsControllerKey(Word AKey);
  virtual void ScrollPage(bool AForward);
  virtual void ScrollRecords(bool AForward, int ACount);
  // The vertical bar over the records: the top record's position, a page of the shown ones.
  virtual void CalcVertScrollBarParams();
  // The position comes by reference: what is left in it is where the scroll bar's thumb ends up.
  void Scroll(TScrollBarKind AKind, TScrollCode ACode, int& APosition) override;
  virtual void ScrollNextPage();
  virtual void ScrollPrevPage();
  virtual void DoMouseSelectionMove(TcxCustomGridHitTest* AHitTest);
  // Called from the timer while the mouse is held still beyond the edge, so the selection goes on
  // growing without mouse moves.
  virtual void DoSelectionScroll(int ADirection);
  virtual bool GetSelectionScrollDirection(int X, int Y, int& ADirection);
  virtual void BeginMouseSelection(TcxCustomGridHitTest* AData);
  virtual bool CanBeginMouseSelection();
  // Directions: 0 none, 1 left, 2 right, 3 up, 4 down.
  virtual int GetDragScrollDirection(int X, int Y);
  // Milliseconds again; the pace of scrolling while something is dragged over the view's edge.
  virtual int GetDragScrollInterval() { return 20; }
  virtual bool IsFirstVisibleRecord(TcxCustomGridRecord* ARecord);
  virtual bool IsLastVisibleRecord(TcxCustomGridRecord* ARecord);
  // A new info the caller frees, or null.
  virtual TcxCustomGridDragOpenInfo* GetDragOpenInfo(TcxCustomGridHitTest* AHitTest);
  // The item a typed letter searches in. Null means that there is none, and typing does not
  // search.
  virtual TcxCustomGridTableItem* GetIncSearchItem();
  virtual void IncSearchKeyDown(Word& Key, TShiftState Shift);
  // A hook for views that want the form elsewhere; the rectangle is changed in place.
  virtual void AdjustCustomizationFormDefaultBounds(TRect& /*R*/) {}
  virtual TcxCustomGridTableCustomizationFormClass GetCustomizationFormClass();
  // ACycleChanged tells the caller that the search went past the end and began again, which is the
  // moment to move on to the next record.
  virtual int FindNextItem(int AFocusedItemIndex, bool AGoForward, TcxCustomGridRecord* ARecord, bool& ACycleChanged,
                           bool AGoOnCycle);
  // The text is built once for the drag and shown in its image, so this should not change during
  // the drag.
  virtual void GetDragDropText(AnsiString& AText);
  virtual void GetDragImageStyle(TcxViewParameters& AParams);
  virtual void BeforeDeleteRecords() {}
  virtual void ClearSelection();
  // AAppend chooses between a new record at the end and one inserted at the focused place.
  virtual void CreateNewRecord(bool AAppend);
  virtual void DeleteSelection();
  // Concrete views scroll horizontally.
  virtual void MakeItemVisible(TcxCustomGridTableItem* /*AItem*/) {}
  // Scrolls as far as needed for the record to show; a record that already shows needs no
  // scrolling.
  virtual void MakeRecordVisible(TcxCustomGridRecord* ARecord);
  virtual void SelectAll();
  // Master-detail steps: the custom records have no detail records to enter.
  virtual TcxCustomGridRecord* GetFirstDetailRecordToEnter(TcxCustomGridRecord* /*ARecord*/) { return nullptr; }
  virtual TcxCustomGridRecord* GetLastDetailRecordToEnter(TcxCustomGridRecord* /*ARecord*/) { return nullptr; }

  // Members other parts use
  TcxCustomGridTableView* GetTableView() const;
  TcxCustomGridTableView* GetGridView() const { return GetTableView(); }
  TcxCustomGridTableViewData* GetViewData() const;
  TcxCustomGridTableViewInfo* GetViewInfo() const;
  TcxGridEditingController* EditingController() const { return editingController_; }
  // These three ask the editing controller without a check, so they can be used only while it
  // exists.
  TcxCustomGridTableItem* GetEditingItem() const { return editingController_->EditingItem(); }
  void SetEditingItem(TcxCustomGridTableItem* Value) { editingController_->SetEditingItem(Value); }
  bool GetIsEditing() const { return editingController_->GetIsEditing(); }
  // There is no field for it here: the focus of records is kept with the data, where it survives
  // the records being made anew.
  int GetFocusedRecordIndex() const;
  // The answer tells whether the focus moved; it can be refused, for instance when the edited
  // record cannot be left.
  bool ChangeFocusedRecordIndex(int AIndex);
  TcxCustomGridTableItem* FocusedItem() const { return focusedItem_; }
  void SetFocusedItem(TcxCustomGridTableItem* Value);
  int GetFocusedItemIndex() const;
  int TopRecordIndex() const { return topRecordIndex_; }
  void SetTopRecordIndex(int Value);
  void SetInternalTopRecordIndex(int Value);
  bool GetMultiSelect() const;
  int GetSelectedRecordCount() const;
  TcxCustomGridRecord* GetSelectedRecords(int AIndex) const;
  // The search has no fields in this class. State and text are kept on the data side, and changes
  // come back through the view's SearchChanged.
  bool GetIsIncSearching() const;
  TcxCustomGridTableItem* GetIncSearchingItem() const;
  AnsiString GetIncSearchingText() const;
  void SetIncSearchingText(const AnsiString& Value);
  void CancelIncSearching();
  TcxCustomGridTableController* GetMasterController() const;
  bool Customization() const { return customization_; }
  void SetCustomization(bool Value);
  // With ASelection the records passed over are selected as with the Shift key; without it the
  // focus only moves.
  void GoToFirst(bool ASelection = false);
  void GoToLast(bool AGoIntoDetail, bool ASelection = false);
  void GoToNext(bool AGoIntoDetail, bool ASelection = false);
  void GoToPrev(bool AGoIntoDetail, bool ASelection = false);
  bool IsStart();
  bool IsFinish();
  // focusedItem_ may be null and is passed on without a check, so an override of MakeItemVisible
  // has to accept null. The same holds for MakeRecordVisible in the next line.
  void MakeFocusedItemVisible() { MakeItemVisible(focusedItem_); }
  void MakeFocusedRecordVisible() { MakeRecordVisible(GetFocusedRecord()); }
  void DoSelectAll();
  void RefreshCustomizationForm();
  // Null while the form is not open.
  TcxCustomGridTableCustomizationForm* CustomizationForm() const { return customizationForm_; }
  void GetCustomizationFormBounds(TRect& R);
  // Used instead of the default bounds when not empty.
  TRect CustomizationFormBounds;
  // Asks for the editor to be opened anew after the next paint, when the cells have their places.
  // While refreshing is not allowed the request is dropped, not kept for later.
  void PostRefreshEditor() {
    if (allowEditorRefresh_) editorRefreshPending_ = true;
  }
  bool EditorRefreshPending() const { return editorRefreshPending_; }
  void ClearEditorRefreshPending() { editorRefreshPending_ = false; }
  void SetAllowEditorRefresh(bool Value) { allowEditorRefresh_ = Value; }
  bool AllowEditorRefresh() const { return allowEditorRefresh_; }
  void SetKeyFromEditor(bool Value) { keyFromEditor_ = Value; }

  // Navigation
  // Walks indexes from AFocusedIndex; ATest accepts an index.
  static bool FindNextIndex(int AFocusedIndex, int ACount, bool AGoForward, bool AGoOnCycle,
                            const std::function<bool(int)>& ATest, int& AIndex, bool& ACycleChanged);
  // With five records and the focus on index 4, a step forward finds nothing unless AGoOnCycle is
  // set. Then it goes on at 0, and ACycleChanged reports the wrap.
  int FindNextRecordIndex(int AFocusedIndex, bool AGoForward, bool& ACycleChanged, bool AGoOnCycle);
  // The Focus methods answer whether the focus moved, so a key handler can tell a used key from
  // one at the edge.
  bool FocusNextRecord(int AFocusedRecordIndex, bool AGoForward, bool AGoIntoDetail, bool AGoOnCycle);
  bool FocusNextRecordWithSelection(int AFocusedRecordIndex, bool AGoForward, bool ASelection, bool AGoIntoDetail,
                                    bool AGoOnCycle);
  bool FocusRecordByIndexWithSelection(int AIndex, bool ASelection);
  bool FocusNextItem(int AFocusedItemIndex, bool AGoForward, bool AGoToNextRecordOnCycle, bool AGoOnCycle);
  bool FocusNextCell(bool AGoForward, bool AStopAtRecordEdge, bool AGoToNextRecordOnCycle);
  // Starts from -1, before the first item, so the step forward tries item 0 first. Items that
  // cannot take the focus are passed over.
  void FocusFirstItem() { FocusNextItem(-1, true, false, false); }
  bool FocusedRecordHasCells(bool ACheckCellSelection);
  // For moments when the top index has to be made valid but the data window must stay where it is;
  // NoDataScroll stands for that wish.
  void CheckTopRecordIndexWithoutDataScroll();

  // Selection
  void SetSelectionAnchor(int ARowIndex);
  void SetSelectionAnchorToFocused(bool ADoNormalSelection);
  void SelectFromAnchorToFocused(bool AClearSelection);
  void ToggleFocusedRecordSelection();
  void ChangeRecordSelection(TcxCustomGridRecord* ARecord, bool Value);
  // Compares the present focus with what MarkFocus stored. A mark has to be set before the step in
  // question, or the answer refers to an older one.
  bool HasFocusChangedSinceMark();
  void MarkFocus();
  void EndMouseSelection();
  // Starts the repeated scrolling in one direction; the mouse coming back inside or being released
  // ends it.
  void StartSelectionScrollTimer(int ADirection);
  void StopSelectionScrollTimer();
  // Called as the focus leaves a record, where the option to unselect it on exit has its effect.
  void CheckFocusedRecordSelectionWhenExit(TcxCustomGridRecord* ARecord);
  bool IsMouseSelecting() const { return mouseSelecting_; }
  bool IsSelectionPostponed() const { return postponedSelection_; }
  int SelectionScrollDirection() const { return selectionScrollDirection_; }
  TTimer* SelectionScrollTimer() const { return selectionScrollTimer_; }

  // Drag and drop
  // Null once the data has rebuilt the record list.
  TcxCustomGridRecord* DragHighlightedRecord() const;
  // Keeps the row and the generation beside the pointer, so that DragHighlightedRecord can tell
  // when the object is gone.
  void SetDragHighlightedRecord(TcxCustomGridRecord* Value);
  // The answer comes in two parts: true or false, and the info in AInfo, whose value on entry does
  // not matter to a caller that asks for a new one.
  bool FindDragOpenInfo(TcxCustomGridHitTest* AHitTest, TcxCustomGridDragOpenInfo*& AInfo);
  void FocusObjectAt(int X, int Y);
  void StartDragScrollTimer(int ADirection);
  void StopDragScrollTimer();
  int DragScrollDirection() const { return dragScrollDirection_; }
  TTimer* DragScrollTimer() const { return dragScrollTimer_; }
  // Uses the direction numbers of GetDragScrollDirection, with 0 to stop.
  void SetScrollDirection(int ADirection);
  int ScrollDirection() const { return scrollDirection_; }
  TTimer* ScrollDataTimer() const { return scrollDataTimer_; }
  const AnsiString& DragText() const { return dragText_; }

  TcxCustomGridTableItem* ForcingWidthItem = nullptr;
  // Set when a press should open the editor only on release, so that a drag can still begin from
  // the cell.
  bool EditOnMouseUp = false;
  // Set by an item while it changes its own visibility or position.
  TcxCustomGridTableItem* ItemBeingChanged = nullptr;
  // While set, focusing a record makes this view the grid's focused view.
  bool FocusViewOnRecordFocus = true;
  // While set, validating the top index leaves the grid-mode data window alone.
  bool NoDataScroll = false;

 protected:
  virtual TClass GetEditingControllerClass() { return TcxGridEditingController::StaticClass(); }
  // Belongs at the end of painting: by then the layout is done, and the editor can be placed over
  // its cell.
  void RefreshEditorAfterPaint() {
    if (editorRefreshPending_) RefreshEditor();
  }

 private:
  // Navigator buttons depend on the focused record and on the state of editing, so they are
  // refreshed when these change.
  void RefreshNavigatorsOfView();
  void SearchAgain(const AnsiString& AText);
  void SelectionScrollTimerHandler(TObject* Sender);
  void DragScrollTimerHandler(TObject* Sender);
  void StartScrollDataTimer();
  void StopScrollDataTimer();
  void ScrollDataTimerHandler(TObject* Sender);
  void CreateCustomizationForm();
  void DestroyCustomizationForm();
  // A timer stopped from its own tick is only disabled and freed later.
  void ReleaseDragTimer(TTimer*& ATimer);
  void FreeReleasedDragTimers();

  bool allowEditorRefresh_ = true;
  bool keyFromEditor_ = false;
  bool editorRefreshPending_ = false;
  // Guards the check of the top index, since a corrected index may scroll the data and lead back
  // to the same check.
  bool validatingTopIndex_ = false;
  bool customization_ = false;
  // Pressing a key gives a key-down and then a character. When the first has been dealt with, this
  // keeps the second from acting as well.
  bool ignoreNextKeyPress_ = false;
  TcxGridEditingController* editingController_ = nullptr;
  TcxGridFilterMRUItemsPopup* filterMRUItemsPopup_ = nullptr;
  TcxCustomGridTableItem* focusedItem_ = nullptr;
  // Pointer, row and generation belong together and are set together. A generation of -1 matches
  // no real one, as the view data counts from 0.
  TcxCustomGridRecord* dragHighlightedRecord_ = nullptr;
  int dragHighlightedIndex_ = -1;
  int dragHighlightedGeneration_ = -1;
  AnsiString dragText_;
  int dragScrollDirection_ = 0;
  TTimer* dragScrollTimer_ = nullptr;
  int scrollDirection_ = 0;
  TTimer* scrollDataTimer_ = nullptr;
  // Counts the drag timers' handlers that are running, nested ones too. While it is above 0 a
  // released timer goes to releasedDragTimers_ and is not freed.
  TUpdateCounter dragTimerTicking_;
  std::vector<TTimer*> releasedDragTimers_;
  TcxCustomGridTableCustomizationForm* customizationForm_ = nullptr;
  bool postponedSelection_ = false;
  // Meaningful only while postponedSelection_ is set.
  int postponedRecordIndex_ = -1;
  bool mouseSelecting_ = false;
  // The focus as MarkFocus found it. The record is marked by its key and not by its row, so
  // sorting or filtering in between does not look like a change.
  TcxCustomGridTableItem* markedItem_ = nullptr;
  Variant markedKey_;
  // Tells a mark without a record from one whose key happens to be empty.
  bool markedKeyAssigned_ = false;
  TPoint lastMousePos_;
  // The place where the mouse selection began; null while none is running.
  TcxCustomGridHitTest* mouseSelectionData_ = nullptr;
  int selectionScrollDirection_ = 0;
  TTimer* selectionScrollTimer_ = nullptr;
  // The row index of the first record on the screen. Changes should go through the setter, which
  // checks the range.
  int topRecordIndex_ = 0;
};

// Draws the table view in layers: the background, then the records or the text for none, the
// filter box and the navigator. Each layer is a method of its own, so a concrete view can replace
// one without the others.
class TcxCustomGridTablePainter : public TcxCustomGridPainter {
  BRI_CLASS(TcxCustomGridTablePainter, TcxCustomGridPainter)
 public:
  explicit TcxCustomGridTablePainter(TcxCustomGridView* AGridView)
      : TcxCustomGridPainter(RequireTableView(AGridView)) {}
  // AHideFocusRect tells that the old rectangle is to be removed and not drawn.
  void PaintFocusRect(const TRect& R, bool AHideFocusRect) override;
  virtual void DrawNoRecordsText();
  // Both repaint the whole view in this class.
  virtual bool CanOffset(int /*ARecordCountDelta*/, int /*DX*/, int /*DY*/) { return false; }
  virtual void PaintOffsetRecords(int /*ARecordCountDelta*/);
  virtual void PaintOffsetPixels(int /*DX*/, int /*DY*/);
  virtual void DrawFilterBox();
  virtual void DrawNavigator();
  virtual void DrawRecords();

 protected:
  void BeforePaint() override;
  void DrawBackground() override;
  void PaintContent() override;
};

// The records area of a table view; concrete views lay out their records in it. This
// one stacks records of one height from the first record shown.
class TcxCustomGridRecordsViewInfo : public TObject {
  BRI_CLASS(TcxCustomGridRecordsViewInfo, TObject)
 public:
  explicit TcxCustomGridRecordsViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo) : gridViewInfo_(AGridViewInfo) {}
  // The cells belong to this object and go with it.
  ~TcxCustomGridRecordsViewInfo() override;
  // Makes the list of cells anew, so cell pointers taken before it are dead after it.
  virtual void Calculate();
  // The shown records' data cells, painted on the view's canvas.
  virtual void Paint();
  // Counts cells and not records: three records with four items each give twelve.
  int GetCellCount() const { return cells_.Count(); }
  TcxGridTableDataCellViewInfo* GetCell(int AIndex) const {
    return static_cast<TcxGridTableDataCellViewInfo*>(cells_.Items(AIndex));
  }
  // The data cell of a shown record for an item; nil when not shown.
  TcxGridTableDataCellViewInfo* FindCell(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem) const;
  // The index does not matter here, as all records have one height. A view with rows of different
  // heights overrides this.
  virtual int GetRecordHeight(int /*ARecordIndex*/);
  // A shift by that many records: 0 when it cannot.
  virtual int CanOffset(int ARecordCountDelta) { return ARecordCountDelta; }
  // Gets the number of records to shift by, positive or negative, after CanOffset has said how far
  // the view can go.
  virtual void Offset(int ARecordCountDelta);
  // A shift by pixels; the records are laid out again.
  virtual void OffsetPixels(int /*DX*/, int /*DY*/) { Calculate(); }
  // Around a shift: concrete views keep what the shift must not lose.
  virtual void BeforeOffset() {}
  virtual void AfterOffset() {}
  virtual bool ShowsNoRecords() { return visibleCount_ == 0; }
  // How many records fit the area from the record downwards (the view info's CalculateDown)
  // or upwards; at least one.
  virtual int GetPageRecordCount(int ARecordIndex);
  int VisibleCount() const { return visibleCount_; }
  // Together with VisibleCount this is the shown range. With 10 here and a count of 5, records 10
  // to 14 are shown: record 12 has position 2, and record 15 has -1.
  int FirstRecordIndex() const { return firstRecordIndex_; }
  const TRect& Bounds() const { return bounds_; }
  TcxCustomGridTableViewInfo* GridViewInfo() const { return gridViewInfo_; }
  // The position of a shown record in the list, -1 when it is not shown.
  int GetRecordPosition(int ARecordIndex) const;

  // What a record's view info answers for its cells.
  // A press on a record's cell: the record takes the focus; true when it did.
  virtual bool RecordMouseDown(TcxCustomGridRecord* ARecord, TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                               TShiftState AShift);
  virtual bool HasCellBackgroundBitmap(TcxGridTableCellViewInfo* ACell);
  // To be asked only after HasCellBackgroundBitmap has said yes.
  virtual TBitmap* GetCellBackgroundBitmap(TcxGridTableCellViewInfo* ACell);
  virtual bool CanCellsWrap(TcxCustomGridRecord* /*ARecord*/) { return false; }
  // A hint stays inside the records area.
  virtual void GetCellBoundsForHint(TcxGridTableCellViewInfo* ACell, TRect& R);
  // The focused record's cell of the item being searched incrementally.
  virtual bool IsIncSearchCell(TcxGridTableDataCellViewInfo* ACell);
  // The press that a release on the same cell finishes.
  void RememberPress(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem, bool AWasFocused);
  // A release counts as a second click on a focused cell only when record and item are the same as
  // at the press and the cell had the focus even then.
  bool WasFocusedAtPress(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem) const;
  // Measured heights are kept until the next full calculation.
  void ResetRecordHeights() { rowHeight_ = -1; }

 private:
  // Has to come before the items or records the cells point to are freed.
  void ClearCells();
  void CreateCells();
  int MeasureRecordHeight(TcxCustomGridRecord* ARecord);
  // The common height is measured on a record that has cells; a group row, which has none, would
  // give no height.
  TcxCustomGridRecord* FirstRecordWithCells();
  TcxCustomGridTableViewInfo* gridViewInfo_;
  TList cells_;
  TList rows_;
  TRect bounds_;
  int visibleCount_ = 0;
  int firstRecordIndex_ = 0;
  // -1 means not measured yet; ResetRecordHeights goes back to it.
  int rowHeight_ = -1;
  // Written by RememberPress. The pointers serve for comparison only, since the record may be gone
  // by the time of the release.
  TcxCustomGridRecord* pressRecord_ = nullptr;
  TcxCustomGridTableItem* pressItem_ = nullptr;
  bool pressWasFocused_ = false;
};

// A strip stacked at the top or the bottom of a table view (the filter box is one). A
// part joins its view info's part list when made and leaves it when freed.
class TcxCustomGridPartViewInfo : public TcxCustomGridViewCellViewInfo {
  // A part has two layouts: a visible one that takes its strip, and an invisible one that takes no
  // room. Alignment tells at which edge it is stacked.
  BRI_CLASS(TcxCustomGridPartViewInfo, TcxCustomGridViewCellViewInfo)
 public:
  explicit TcxCustomGridPartViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo);
  ~TcxCustomGridPartViewInfo() override;
  // Left to the view info by default, which knows how much the parts before this one have taken.
  virtual void GetPartBounds(TRect& R);
  virtual void CalculateInvisible();
  virtual void CalculateVisible();
  // 0 top, 1 bottom.
  virtual int GetAlignment() = 0;
  // The part spans the view info's whole width.
  virtual bool IsAutoWidth() = 0;
  virtual bool IsListedPart() { return true; }
  using TcxCustomGridViewCellViewInfo::CalculateHeight;
  using TcxCustomGridViewCellViewInfo::CalculateWidth;
  // The owner's typed pointer, kept because the inherited one is typed for views in general.
  TcxCustomGridTableViewInfo* TableViewInfo() const { return tableViewInfo_; }
  // The room the part takes from the records. The view info adds these up for each edge.
  int Height = 0;

 private:
  TcxCustomGridTableViewInfo* tableViewInfo_;
};

class TcxGridFilterViewInfo;
using TcxGridFilterViewInfoClass = TcxGridFilterViewInfo* (*)(TcxCustomGridTableViewInfo*);

// The strip left of the horizontal scroll bar that carries the data navigator, with
// GetNavigatorOffset pixels kept free between the buttons and the scroll bar.
class TcxNavigatorSiteViewInfo : public TcxCustomGridViewCellViewInfo {
  // The navigator has no window of its own here, so this cell receives the mouse and hands it on
  // to the navigator's view info.
  BRI_CLASS(TcxNavigatorSiteViewInfo, TcxCustomGridViewCellViewInfo)
 public:
  explicit TcxNavigatorSiteViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo);
  TcxCustomGridTableViewInfo* TableViewInfo() const { return tableViewInfo_; }
  // Must reach the navigator too, or the button under the mouse would stay hot after the mouse has
  // left.
  void MouseLeave() override;
  TClass GetHitTestClass() override;
  // Needed for the buttons to light up: without hot tracking the cell would not follow the mouse.
  bool GetHotTrack() override { return true; }
  TColor GetBorderColor(TcxBorder) override { return clNone; }
  int GetBorderWidth(TcxBorder) override { return 0; }
  bool GetVisible() override;
  // Asked anew each time and not read from the bounds, because the scroll bar makes room for this
  // width before the cell is laid out.
  int GetWidth() override { return CalculateWidth(); }
  bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
  bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) override;
  bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;

 protected:
  // The height is whatever the scroll bar's strip gives; only the width is the navigator's own.
  int CalculateHeight() override { return bounds_.Height(); }
  int CalculateWidth() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  void GetViewParams(TcxGridCellViewParams& AParams) override;

 private:
  TcxCustomGridTableViewInfo* tableViewInfo_;
};
using TcxNavigatorSiteViewInfoClass = TcxNavigatorSiteViewInfo* (*)(TcxCustomGridTableViewInfo*);

// A cell that belongs to a record.
class TcxGridTableCellViewInfo : public TcxCustomGridViewCellViewInfo {
  BRI_CLASS(TcxGridTableCellViewInfo, TcxCustomGridViewCellViewInfo)
 public:
  // Neither the view info nor the record is owned. The record must outlive the cell, so cells are
  // cleared before records are freed.
  TcxGridTableCellViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo, TcxCustomGridRecord* ARecord);
  TcxCustomGridRecord* GridRecord() const { return record_; }
  TcxCustomGridTableViewInfo* TableViewInfo() const { return tableViewInfo_; }
  // Forgets the kept selection answer, as a new layout may follow a change of selection.
  void Calculate(int ALeftBound, int ATopBound, int AWidth = -1, int AHeight = -1) override;
  TClass GetHitTestClass() override;
  TColor GetBorderColor(TcxBorder) override { return clNone; }
  int GetBorderWidth(TcxBorder) override { return 0; }
  // Works the answer out anew; painting code should ask GetSelected, which keeps it.
  virtual bool CalculateSelected();
  // When true the view takes the cell as selected without further questions.
  virtual bool IsAlwaysSelected() { return false; }
  // The view draws selection only on cells that answer true.
  virtual bool SupportsSelection() { return false; }
  // CalculateSelected, kept until the next Calculate.
  bool GetSelected();
  // The record takes the press first (it focuses the record); the cell's own press
  // follows only while the cell still stands.
  bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
  // The two bitmap questions can be answered by the records area, which knows where in the record
  // the cell lies.
  bool HasBackgroundBitmap() override;
  TBitmap* GetBackgroundBitmap() override;

 protected:
  // The records area lays the cells out, so the size is the one it gave, not one of the cell's
  // own.
  int CalculateHeight() override { return bounds_.Height(); }
  int CalculateWidth() override { return bounds_.Width(); }
  void InitHitTest(TcxCustomGridHitTest* AHitTest) override;

 private:
  TcxCustomGridTableViewInfo* tableViewInfo_;
  TcxCustomGridRecord* record_;
  bool selected_ = false;
  // Says whether selected_ holds an answer; without it a kept false could not be told from none.
  bool selectedCalculated_ = false;
};

// One item's value of one record, shown through the item's editor view info.
class TcxGridTableDataCellViewInfo : public TcxGridTableCellViewInfo {
  BRI_CLASS(TcxGridTableDataCellViewInfo, TcxGridTableCellViewInfo)
 public:
  // Adds the item to the record. The cell registers with the item, which has to know its cells to
  // warn them when it goes.
  TcxGridTableDataCellViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo, TcxCustomGridRecord* ARecord,
                               TcxCustomGridTableItem* AItem);
  // Has to leave the item's list of cells, or the item would call a dead cell.
  ~TcxGridTableDataCellViewInfo() override;
  TcxCustomGridTableItem* Item() const { return item_; }
  // The item is being freed: the cell keeps nothing of it and shows nothing until the
  // records area makes its cells again.
  void ItemGone();
  // The editor's drawing data for this cell: it draws the value as the editor would, without an
  // editor window.
  TcxCustomEditViewInfo* EditViewInfo() const { return editViewInfo_; }
  // The cell's properties after the item had its chance to adjust them.
  TcxCustomEditProperties* Properties() const { return properties_; }
  TcxCustomEditProperties* GetProperties() const { return properties_; }
  void Calculate(int ALeftBound, int ATopBound, int AWidth = -1, int AHeight = -1) override;
  // The edit view info has coordinates of its own, so it must be moved along with the cell.
  void Offset(int DX, int DY) override;
  TClass GetHitTestClass() override;
  bool GetMultiLine() override;
  bool GetShowEndEllipsis() override;
  AnsiString GetText() override;
  // The cell's selection is the view's decision, for which the item matters as well as the record.
  bool CalculateSelected() override;
  bool SupportsSelection() override { return true; }
  bool GetHotTrack() override;
  void MouseLeave() override;
  bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
  bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) override;
  bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
  // Forgets values kept from the last calculation, so they are worked out again from the present
  // data.
  void ResetCalculatedValues() override;
  // Custom drawing may change colours and font. SaveParams and RestoreParams carry them to and
  // from the edit view info, which has copies of its own.
  void SaveParams(TcxGridCellViewParams& AParams) override;
  void RestoreParams(const TcxGridCellViewParams& AParams) override;
  bool HasHint() override;
  void GetCellBoundsForHint(TRect& R) override;
  // The hint belongs to the whole content area, so it stays while the mouse moves beside the text
  // but inside the cell.
  void GetHintAreaBounds(TRect& R) override { R = GetContentBounds(); }
  bool NeedShowHint(TPoint AMousePos, AnsiString& AHintText, TRect& ATextRect, bool& AIsMultiLine) override;

  // The item's view data fills the edit view info for the cell's value at the point.
  virtual void CalculateEditViewInfo(TcxCustomEditViewInfo* AEditViewInfo, TPoint AMousePos);
  // A descendant refuses here for a cell that looks like data but cannot be edited in place.
  virtual bool CanShowEdit() { return true; }
  // A press opens the editor at once only on a cell that hot-tracks or with the editor
  // always shown.
  virtual bool ShowEditOnPress();
  // Wrapping is decided for the record as a whole, so the cell's answer has to agree with the
  // records area's CanCellsWrap.
  virtual bool CanCellsWrap();
  // The value as shown, which a handler may have replaced with a text; GetValue gives the one from
  // the data.
  virtual void GetDisplayValue(Variant& AValue);
  // The editor's bounds: a pixel inside the cell, cut to the scrollable area.
  virtual void GetEditBounds(TRect& R);
  // The edit view info draws inside the borders; GetEditBounds is for the live editor and is cut
  // to the visible area.
  virtual void GetEditViewInfoBounds(TRect& R) { R = GetContentBounds(); }
  // The editor's content keeps a pixel free on each side.
  virtual void GetEditViewDataContentOffsets(TRect& R) { R = TRect(1, 1, 1, 1); }
  // Needs both the focused record and the focused item; with selection by whole records a single
  // cell may not stand out.
  virtual bool IsFocusedCell();
  // Limits the lines a tall text can take, as the view option CellTextMaxLineCount asks.
  virtual int GetMaxLineCount();
  virtual void GetValue(Variant& AValue);
  virtual bool CanDrawFocusRect();
  // Marks the part of the text that matches the search, on the view data, before it fills the edit
  // view info.
  virtual void CalculateIncSearchHighlight(TcxCustomEditViewData* AViewData);
  virtual bool IsIncSearchCell();
  // Hints come from the edit view info.
  virtual bool UseCellHint() { return false; }
  virtual void InitStyle(TcxCustomEditStyle* AStyle);
  // Not while the cell is being calculated; repaints it, recalculated when asked.
  virtual void Refresh(bool ARecalculate);

  // True only for the cell under the live editor, which should not draw its value underneath.
  bool IsEditingCell();
  // The mouse in the site's coordinates, as the edit view info needs it to find its hot button.
  TPoint GetMousePos();
  bool HasEditButtons();
  // A temporary edit view info for the point; the cell refreshes when the editor shows a
  // difference.
  void UpdateEditHotTrack(TPoint P);
  // For a repaint in the middle of a press: the pressed and hot state of the editor's buttons must
  // not be lost.
  void RefreshKeepingEditState();
  // The editing controller places its editor over this cell when it edits it.
  void PlaceEditIfEditing();
  bool IsCalculating() const { return calculating_; }
  bool WasFocusedAtPress() const { return wasFocusedAtPress_; }
  // The cell's height at a width, as the records' layout measures it.
  int MeasureHeight(int AWidth);

 protected:
  // Depends on text, font and wrapping, and the view's OnGetCellHeight handler can change it.
  int CalculateHeight() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  void GetViewParams(TcxGridCellViewParams& AParams) override;
  void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
  // The cell decides for itself: StateChanged repaints it only when the editor looks different,
  // which avoids repainting every cell the mouse crosses.
  bool InvalidateOnStateChange() override { return false; }
  void StateChanged() override;
  // The item's handler runs before the view's. True means that one of them drew the cell and the
  // normal painting is left out.
  bool CustomDraw(TcxCanvas* ACanvas) override;
  bool HasCustomDraw() override;
  // With AfterCustomDraw it brackets the handler, so changes made to the canvas do not reach the
  // next cell.
  void BeforeCustomDraw(TcxCanvas* ACanvas) override;
  void AfterCustomDraw(TcxCanvas* ACanvas) override;

 private:
  TcxCustomEditViewInfo* CreateEditViewInfo();
  // The rest of a press once the record took it, on whichever cell now shows the record.
  void ContinuePress(TMouseButton AButton, TShiftState AShift, TPoint P);
  TcxCustomGridTableItem* item_;
  TcxCustomEditProperties* properties_ = nullptr;
  TcxCustomEditViewInfo* editViewInfo_ = nullptr;
  // While set, Refresh does nothing, since handlers called from the calculation may ask for a
  // repaint and would start it over.
  bool calculating_ = false;
  // The focus as it was when the button went down. The press itself moves the focus, so the
  // release could not find this out any more.
  bool wasFocusedAtPress_ = false;
  // Set to true when the cell goes while one of its own handlers still runs.
  bool* freedFlag_ = nullptr;
};

using TcxNavigatorViewInfoClass = TcxNavigatorViewInfo* (*)(IcxNavigatorOwner* ANavigator, bool AIsInplace);

// Lays out the table view: parts at the top and the bottom, the records in what is left, the
// navigator beside the horizontal scroll bar. It also acts as the navigator's owner, answering for
// the site, the canvas and the look. A second, temporary object of this class serves to count how
// many records fit a page.
class TcxCustomGridTableViewInfo : public TcxCustomGridViewInfo, public IcxNavigatorOwner {
  BRI_CLASS(TcxCustomGridTableViewInfo, TcxCustomGridViewInfo)
 public:
  explicit TcxCustomGridTableViewInfo(TcxCustomGridView* AGridView)
      : TcxCustomGridViewInfo(RequireTableView(AGridView)) {}
  ~TcxCustomGridTableViewInfo() override;
  void CreateViewInfos() override;
  // ARecreating tells a rebuild from the end. During a rebuild the navigator's view info is kept,
  // so its buttons do not lose their state.
  void DestroyViewInfos(bool ARecreating) override;
  void Calculate() override;
  // The place for the check of the top record, since only now is it known how many records fit.
  void AfterCalculating() override;
  // The view's bounds less the parts at the top and at the bottom.
  void GetClientBounds(TRect& R) override;
  // The customization form, the parts, the records; then the inherited answer.
  TcxCustomGridHitTest* GetHitTest(TPoint P) override;
  // The customization form's hit test when the point lies on the form, else null.
  TcxCustomGridHitTest* GetCustomizationFormHitTest(TPoint P);
  // Answers a function that makes the filter box, so a view can use a box of its own class.
  virtual TcxGridFilterViewInfoClass GetFilterViewInfoClass();
  TcxGridFilterViewInfo* FilterViewInfo() const { return filterViewInfo_; }
  // The scroll bar gives up the navigator site's width on its left.
  void AdjustHScrollBarBounds(TRect& R) override;
  // The navigator site less the free offset on its right.
  virtual void GetNavigatorBounds(TRect& R);
  // The free space right of the buttons, taken by GetNavigatorBounds from the site's right edge.
  virtual int GetNavigatorOffset();
  // The strip left of the site's horizontal scroll bar.
  virtual void GetNavigatorSiteBounds(TRect& R);
  virtual TcxNavigatorSiteViewInfoClass GetNavigatorSiteViewInfoClass();
  TcxNavigatorSiteViewInfo* NavigatorSiteViewInfo() const { return navigatorSiteViewInfo_; }
  virtual TcxNavigatorViewInfoClass GetNavigatorViewInfoClass();
  // Made once and kept while the view infos are recreated.
  TcxNavigatorViewInfo* NavigatorViewInfo() const { return navigatorViewInfo_; }

  // The navigator's owner: the view's buttons on the site, drawn on the view's canvas.
  void NavigatorChanged(int AChangeType) override;
  // The navigator's own question, answered as a value; the overload with a parameter is the one to
  // override.
  TRect GetNavigatorBounds() override;
  TcxCustomNavigatorButtons* GetNavigatorButtons() override;
  TCanvas* GetNavigatorCanvas() override;
  TWinControl* GetNavigatorControl() override;
  // The navigator takes neither focus nor tab stop: the keyboard stays with the grid, and the
  // buttons are for the mouse.
  bool GetNavigatorFocused() override { return false; }
  TcxLookAndFeel* GetNavigatorLookAndFeel() override;
  TComponent* GetNavigatorOwner() override;
  bool GetNavigatorShowHint() override;
  bool GetNavigatorTabStop() override { return false; }
  // Only the buttons' enabled state is refreshed here, while RefreshNavigator is for a change of
  // their look or size.
  void RefreshNavigatorButtons() override;
  void RefreshNavigator() override;

  virtual void GetPartBounds(TcxCustomGridPartViewInfo* APart, TRect& R);
  // -1 means no fixed number, so a page has to be measured. A view with rows of known height can
  // answer at once.
  virtual int GetFixedPageRecordCount() { return -1; }
  virtual void GetRecordsAreaBounds(TRect& R);
  // The cached client bounds; an editor stays inside them.
  virtual void GetScrollableAreaBounds(TRect& R) { R = GetClientBoundsCached(); }
  // This and the next two give the same area here. They are separate because a view with a header
  // or fixed columns scrolls a different area in each direction.
  virtual void GetScrollableAreaBoundsForEdit(TRect& R) { GetScrollableAreaBounds(R); }
  virtual void GetScrollableAreaBoundsHorz(TRect& R) { GetScrollableAreaBounds(R); }
  virtual void GetScrollableAreaBoundsVert(TRect& R) { GetScrollableAreaBounds(R); }
  // Not for the temporary view info of a page calculation: changing the top record from there
  // would disturb the real view.
  virtual bool CanCheckTopRecordIndex();
  virtual bool CanOffset(int /*ARecordCountDelta*/, int /*DX*/, int /*DY*/) { return true; }
  virtual bool CanOffsetRecords(int ARecordCountDelta);
  // Shifts either by records or by pixels. Moving what is already laid out saves calculating the
  // whole view again.
  virtual void DoOffset(int ARecordCountDelta, int DX, int DY);
  // Brackets the shift of the records with AfterRecordsOffset, and passes the call to the records
  // area.
  virtual void BeforeRecordsOffset();
  virtual void AfterRecordsOffset();
  virtual void OffsetRecords(int ARecordCountDelta);
  virtual void OffsetPixels(int DX, int DY);
  // The top and bottom parts' heights, with the horizontal scroll bar's when asked.
  virtual int GetNonRecordsAreaHeight(bool AWithScrollBar);
  virtual void GetBackgroundParams(TcxViewParameters& AParams);
  // The view info owns what this makes and frees it with the other view infos.
  virtual TcxCustomGridRecordsViewInfo* CreateRecordsViewInfo() { return new TcxCustomGridRecordsViewInfo(this); }
  // The focused record's cell of the item when it is shown. Concrete views lay out their
  // cells; this one splits a shown record evenly among the visible items.
  virtual bool GetFocusedCellBounds(TcxCustomGridTableItem* AItem, TRect& R);

  TcxCustomGridTableController* GetController() const;
  TcxCustomGridTableView* GetGridView() const;
  // Can be asked before the first layout: without a records area the answer is 0.
  int GetVisibleRecordCount() const { return recordsViewInfo_ ? recordsViewInfo_->VisibleCount() : 0; }
  TcxCustomGridRecordsViewInfo* RecordsViewInfo() const { return recordsViewInfo_; }
  // Any index but -1 marks the temporary object, since a real view info leaves FirstRecordIndex
  // alone.
  bool IsPageCalculation() const { return FirstRecordIndex != -1; }
  int GetPartCount() const { return parts_.Count(); }
  TcxCustomGridPartViewInfo* GetParts(int AIndex) const {
    return static_cast<TcxCustomGridPartViewInfo*>(parts_.Items(AIndex));
  }
  // Called by the part itself as it is made, and RemovePart as it is freed, so the list does not
  // own its entries.
  void AddPart(TcxCustomGridPartViewInfo* APart) { parts_.Add(APart); }
  void RemovePart(TcxCustomGridPartViewInfo* APart) { parts_.Remove(APart); }
  // 0 and 1 are the answers of a part's GetAlignment: 0 for the top, 1 for the bottom.
  int GetPartsTopHeight() const { return GetPartsHeight(0); }
  int GetPartsBottomHeight() const { return GetPartsHeight(1); }

  // Switched off where a layout must not lead to a change of the top record and so to another
  // layout.
  bool CheckTopIndexAfterCalculation = true;
  // The direction in which records are stacked during a page calculation.
  bool CalculateDown = true;
  // Not -1 only in the temporary view info of a page calculation.
  int FirstRecordIndex = -1;
  // The navigator buttons' size, measured by the navigator view info.
  int NavigatorWidth = 0;
  int NavigatorHeight = 0;

 private:
  // Adds the heights of the parts at one edge, so a part with height 0 takes no room.
  int GetPartsHeight(int AAlignment) const;
  TcxGridFilterViewInfo* filterViewInfo_ = nullptr;
  TcxNavigatorSiteViewInfo* navigatorSiteViewInfo_ = nullptr;
  TcxNavigatorViewInfo* navigatorViewInfo_ = nullptr;
  TcxCustomGridRecordsViewInfo* recordsViewInfo_ = nullptr;
  TList parts_;
};

// ---------------------------------------------------------------------------------
// Grid popups' owners

// Whoever opens a grid popup places it and hears when it closes.
struct IcxCustomGridPopupOwner : IInterface {
  // Whether taking the owner away from an open popup also closes it.
  virtual bool ClosePopupWhenSetNil() = 0;
  // The popup places itself by this rectangle, so it has to be right at the moment of opening.
  virtual void GetOwnerBounds(TRect& R) = 0;
  // Also arrives when the popup closes by itself, through a press elsewhere, so the owner must not
  // count on having closed it.
  virtual void PopupClosed() = 0;
};

// The owner of a filter value popup names the item whose values it offers.
struct IcxGridFilterPopupOwner : IcxCustomGridPopupOwner {
  // The popup reads the item's values and filters by them; the owner only supplies the place and
  // the item.
  virtual TcxCustomGridTableItem* GetItem() = 0;
};

// ---------------------------------------------------------------------------------
// Filter box: the filter's text with its close, activate, customize and drop-down buttons

class TcxGridFilterViewInfo;
class TcxGridFilterButtonsViewInfo;

// The common base of the filter box's buttons. They sit in two groups, left before the text and
// right at the far end, and have no border unless a descendant gives itself one.
class TcxCustomGridFilterButtonViewInfo : public TcxCustomGridViewCellViewInfo {
  BRI_CLASS(TcxCustomGridFilterButtonViewInfo, TcxCustomGridViewCellViewInfo)
 public:
  explicit TcxCustomGridFilterButtonViewInfo(TcxGridFilterButtonsViewInfo* AButtonsViewInfo);
  // Left is the default; the customize and drop-down buttons go to the right.
  virtual bool IsRightAligned() { return false; }
  TcxCanvas* GetCanvas() override;
  bool GetHotTrack() override { return true; }
  bool GetVisible() override;
  TColor GetBorderColor(TcxBorder) override { return clNone; }
  int GetBorderWidth(TcxBorder) override { return 0; }
  TcxGridFilterButtonsViewInfo* ButtonsViewInfo() const { return buttonsViewInfo_; }
  // The button reaches the filter box through its button group, and from there the criteria it
  // acts on.
  TcxGridFilterViewInfo* FilterViewInfo() const;
  TcxDataFilterCriteria* GetFilter() const;
  using TcxCustomGridViewCellViewInfo::CalculateHeight;
  using TcxCustomGridViewCellViewInfo::CalculateWidth;
  using TcxCustomGridViewCellViewInfo::Click;

 protected:
  // Holding the mouse from the press on lets the button see the release wherever it happens, so a
  // release beside it does not count as a click.
  bool CaptureMouseOnPress() override { return true; }

 private:
  TcxGridFilterButtonsViewInfo* buttonsViewInfo_;
};

class TcxGridFilterCloseButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
  BRI_CLASS(TcxGridFilterCloseButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
 public:
  using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
  TClass GetHitTestClass() override { return TcxGridFilterCloseButtonHitTest::StaticClass(); }

 protected:
  int CalculateHeight() override;
  int CalculateWidth() override;
  void Click() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
};

class TcxGridFilterActivateButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
  BRI_CLASS(TcxGridFilterActivateButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
 public:
  using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
  TClass GetHitTestClass() override { return TcxGridFilterActivateButtonHitTest::StaticClass(); }

 protected:
  int CalculateHeight() override;
  int CalculateWidth() override;
  void Click() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
};

// The button with a text. Its width therefore follows the font, and it draws borders, which the
// other buttons do without.
class TcxGridFilterCustomizeButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
  BRI_CLASS(TcxGridFilterCustomizeButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
 public:
  using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
  bool IsRightAligned() override { return true; }
  // Depends on a setting of the filtering options, while the close button only needs a filter to
  // be there.
  bool GetVisible() override;
  TClass GetHitTestClass() override { return TcxGridFilterCustomizeButtonHitTest::StaticClass(); }
  AnsiString GetText() override;
  TAlignment GetAlignmentHorz() override { return taCenter; }
  TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
  TcxBorders GetBorders() override { return TcxBorders{bLeft, bTop, bRight, bBottom}; }
  // Overrides the 0 of the base class, or the borders named above would have no width.
  int GetBorderWidth(TcxBorder) override;
  void GetTextAreaBounds(TRect& R) override;

 protected:
  int CalculateHeight() override;
  int CalculateWidth() override;
  void Click() override;
  void GetViewParams(TcxGridCellViewParams& AParams) override;
  // The look of a pressed text button differs from the plain one, so a change of state needs a
  // repaint.
  void StateChanged() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
};

// A button that stays down while its list is open. It is the popup's owner: it gives the place for
// the list, and PopupClosed brings it up again.
class TcxGridFilterDropDownButtonViewInfo : public TcxCustomGridFilterButtonViewInfo, public IcxCustomGridPopupOwner {
  BRI_CLASS(TcxGridFilterDropDownButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
 public:
  using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
  // Sees to it that the clean-up in BeforeDestruction has run, and run once, however the button is
  // freed. An open list must not keep a dead owner.
  ~TcxGridFilterDropDownButtonViewInfo() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  // The list hangs on this button, so it closes when the button is taken from it.
  bool ClosePopupWhenSetNil() override { return true; }
  // The controller's list of recent filters exists.
  virtual bool IsDroppedDown();
  bool IsRightAligned() override { return true; }
  bool GetVisible() override;
  TClass GetHitTestClass() override { return TcxGridFilterDropDownButtonHitTest::StaticClass(); }
  // A check button keeps its pressed state after the mouse is released.
  bool GetIsCheck() override { return true; }
  void Calculate(int ALeftBound, int ATopBound, int AWidth = -1, int AHeight = -1) override;
  // Opens the filter's recently used list; the list itself comes with the grid popups.
  virtual void DropDown();
  // Where the list opens: under the button, its text in line with the filter text.
  void GetOwnerBounds(TRect& R) override;
  // The list closed: the button is up again.
  void PopupClosed() override;

 protected:
  int CalculateHeight() override;
  int CalculateWidth() override;
  // The opened list needs the mouse, so the button must not hold it.
  bool CaptureMouseOnPress() override { return false; }
  // Runs while the old state still stands, which lets the button see whether it is about to open
  // or to close.
  void BeforeStateChange() override;
  void StateChanged() override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
};

// Holds the filter box's buttons and places them: the left group, then the space for the text,
// then the right group.
class TcxGridFilterButtonsViewInfo : public TObject {
  BRI_CLASS(TcxGridFilterButtonsViewInfo, TObject)
 public:
  explicit TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* AOwner);
  ~TcxGridFilterButtonsViewInfo() override;
  // Virtual, so a view can add buttons. Their order of creation is their order in the list and so
  // in the box.
  virtual void CreateButtons();
  virtual void DestroyButtons();
  // Gets the whole strip; buttons that are not visible take no place in it.
  virtual void Calculate(const TRect& ABounds);
  // Asks the buttons in turn and answers null when the point is on none of them, so the filter box
  // can answer for itself.
  virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
  int GetCount() const { return buttons_.Count(); }
  TcxCustomGridFilterButtonViewInfo* GetItem(int AIndex) const {
    return static_cast<TcxCustomGridFilterButtonViewInfo*>(buttons_.Items(AIndex));
  }
  // The tallest visible button and its margins; 0 without visible buttons.
  int GetHeight();
  // Adds up the visible buttons of one side. The filter text gets what is left between the two
  // sums.
  int GetButtonsWidth(bool ARightAligned);
  int GetLeftButtonsWidth() { return GetButtonsWidth(false); }
  int GetRightButtonsWidth() { return GetButtonsWidth(true); }
  TcxGridFilterViewInfo* Owner() const { return owner_; }
  TcxGridFilterDropDownButtonViewInfo* DropDownButton() const { return dropDownButton_; }

 private:
  TcxGridFilterViewInfo* owner_;
  TList buttons_;
  // One of the buttons in the list, kept for direct access and not owned a second time.
  TcxGridFilterDropDownButtonViewInfo* dropDownButton_ = nullptr;
};

// The filter box: a strip at one edge with the filter's text and its buttons. Position and
// visibility come from the filtering settings, the text from the data controller's criteria.
class TcxGridFilterViewInfo : public TcxCustomGridPartViewInfo {
  BRI_CLASS(TcxGridFilterViewInfo, TcxCustomGridPartViewInfo)
 public:
  explicit TcxGridFilterViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo);
  ~TcxGridFilterViewInfo() override;
  virtual void GetButtonsBounds(TRect& R) { R = Bounds(); }
  // Follows FilterBoxPosition, whose 0 and 1 mean the same edges as here.
  int GetAlignment() override;
  bool IsAutoWidth() override { return true; }
  TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
  TBitmap* GetBackgroundBitmap() override;
  TClass GetHitTestClass() override { return TcxGridFilterHitTest::StaticClass(); }
  bool GetHotTrack() override;
  bool GetIsCheck() override { return true; }
  AnsiString GetText() override;
  // Leaves out the widths of both button groups, so a long filter text is cut before it runs under
  // a button.
  void GetTextAreaBounds(TRect& R) override;
  bool GetVisible() override;
  void Calculate(int ALeftBound, int ATopBound, int AWidth = -1, int AHeight = -1) override;
  // The buttons are asked before the box itself, since they lie inside its bounds and would
  // otherwise be covered.
  TcxCustomGridHitTest* GetHitTest(TPoint P) override;
  TColor GetBorderColor(TcxBorder) override { return clNone; }
  int GetBorderWidth(TcxBorder) override { return 0; }
  TcxDataFilterCriteria* GetFilter() const;
  TcxCustomGridTableFiltering* GetFiltering() const;
  TcxGridFilterButtonsViewInfo* ButtonsViewInfo() const { return buttonsViewInfo_; }
  using TcxCustomGridPartViewInfo::CalculateHeight;
  using TcxCustomGridPartViewInfo::CalculateWidth;

 protected:
  int CalculateHeight() override;
  // The box spans the client area, whatever the length of its text.
  int CalculateWidth() override { return TableViewInfo()->GetClientWidth(); }
  bool CustomDrawBackground(TcxCanvas* ACanvas) override;
  bool HasCustomDrawBackground() override;
  void GetViewParams(TcxGridCellViewParams& AParams) override;
  TcxCustomGridCellPainterClass GetPainterClass() override;
  bool MatchesHitTest(TcxCustomGridHitTest* AHitTest) override;
  void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
  // A repaint of the whole strip for each change of state would flicker; StateChanged decides what
  // is needed.
  bool InvalidateOnStateChange() override { return false; }
  void StateChanged() override;

 private:
  TcxGridFilterButtonsViewInfo* buttonsViewInfo_ = nullptr;
};

// A record's measured height, kept until the values are unassigned.
class TcxCustomGridTableViewInfoCacheItem : public TcxCustomGridViewInfoCacheItem {
  BRI_CLASS(TcxCustomGridTableViewInfoCacheItem, TcxCustomGridViewInfoCacheItem)
 public:
  using TcxCustomGridViewInfoCacheItem::TcxCustomGridViewInfoCacheItem;
  void UnassignValues(bool AKeepMaster) override {
    // The inherited values go first, then the height. The number in Height stays, and only the
    // flag says that it no longer counts.
    TcxCustomGridViewInfoCacheItem::UnassignValues(AKeepMaster);
    HeightAssigned = false;
  }
  int Height = 0;
  // Must be checked before Height is read, as 0 or an old number would look like a real height.
  bool HeightAssigned = false;
};

class TcxCustomGridTableViewInfoCache : public TcxCustomGridViewInfoCache {
  BRI_CLASS(TcxCustomGridTableViewInfoCache, TcxCustomGridViewInfoCache)
 public:
  explicit TcxCustomGridTableViewInfoCache(TcxCustomGridView* AGridView) : TcxCustomGridViewInfoCache(AGridView) {}
  TcxCustomGridViewInfoCacheItemClass GetItemClass() override {
    // The lambda captures nothing, so it can turn into the plain function pointer that a class
    // reference is.
    return [](TcxCustomGridViewInfoCache* AOwner, int AIndex) -> TcxCustomGridViewInfoCacheItem* {
      return new TcxCustomGridTableViewInfoCacheItem(AOwner, AIndex);
    };
  }
};

// ---------------------------------------------------------------------------------
// The view

using TcxGridCanSelectRecordEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* ARecord, bool& AAllow)>;
using TcxGridFocusedItemChangedEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* APrev, TcxCustomGridTableItem* AFocused)>;
using TcxGridFocusedRecordChangedEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrev, TcxCustomGridRecord* AFocused,
                bool ANewItemRecordFocusingChanged)>;
using TcxGridCustomTableViewEvent = TEvent<void(TcxCustomGridTableView* Sender)>;
using TcxGridEditingEvent = TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem, bool& AAllow)>;
using TcxGridItemFilterDialogShowEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem, bool& ADone)>;
using TcxGridFilterBuilderDialogShowEvent = TEvent<void(TcxCustomGridTableView* Sender, bool& ADone)>;
using TcxGridCellClickEvent = TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridCellViewInfo* ACellViewInfo,
                                          TMouseButton AButton, TShiftState AShift, bool& AHandled)>;
using TcxGridPartCustomDrawBackgroundEvent = TcxGridTableDataCellCustomDrawEvent;
using TcxGridCustomTableItemEvent = TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem)>;
using TcxGridEditKeyEvent = TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem,
                                        TcxCustomEdit* AEdit, Word& Key, TShiftState Shift)>;
using TcxGridEditKeyPressEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit, char& Key)>;
using TcxGridGetCellHeightEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                TcxCustomGridCellViewInfo* ACellViewInfo, int& AHeight)>;
using TcxGridGetDragDropTextEvent = TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridRecord* ARecord,
                                                TcxCustomGridTableItem* AItem, AnsiString& AText)>;
using TcxGridInitEditEvent =
    TEvent<void(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit)>;

// The view's events in the order a copy takes them.
#define CX_TABLE_VIEW_EVENTS(X)                                       \
  X(TcxGridCanSelectRecordEvent, OnCanSelectRecord)                   \
  X(TcxGridCellClickEvent, OnCellClick)                               \
  X(TcxGridCellClickEvent, OnCellDblClick)                            \
  X(TcxGridTableDataCellCustomDrawEvent, OnCustomDrawCell)            \
  X(TcxGridPartCustomDrawBackgroundEvent, OnCustomDrawPartBackground) \
  X(TNotifyEvent, OnCustomizationVisibleChanged)                      \
  X(TcxGridEditingEvent, OnEditing)                                   \
  X(TcxGridCustomTableItemEvent, OnEditChanged)                       \
  X(TcxGridEditKeyEvent, OnEditKeyDown)                               \
  X(TcxGridEditKeyPressEvent, OnEditKeyPress)                         \
  X(TcxGridEditKeyEvent, OnEditKeyUp)                                 \
  X(TcxGridCustomTableItemEvent, OnEditValueChanged)                  \
  X(TNotifyEvent, OnFilterBuilderDialogShowing)                       \
  X(TcxGridFilterBuilderDialogShowEvent, OnFilterBuilderDialogShow)   \
  X(TcxGridItemFilterDialogShowEvent, OnItemFilterDialogShow)         \
  X(TcxGridFocusedItemChangedEvent, OnFocusedItemChanged)             \
  X(TcxGridFocusedRecordChangedEvent, OnFocusedRecordChanged)         \
  X(TcxGridGetCellHeightEvent, OnGetCellHeight)                       \
  X(TcxGridGetDragDropTextEvent, OnGetDragDropText)                   \
  X(TcxGridInitEditEvent, OnInitEdit)                                 \
  X(TcxGridCustomTableViewEvent, OnSelectionChanged)                  \
  X(TNotifyEvent, OnTopRecordIndexChanged)

// Parts of the view its stored properties and children include.
constexpr int gspFilter = 1, gspSummary = 2;

using TcxCustomGridTableFilteringClass = TcxCustomGridTableFiltering* (*)(TcxCustomGridView*);
using TcxCustomGridTableOptionsCustomizeClass = TcxCustomGridTableOptionsCustomize* (*)(TcxCustomGridView*);

// The filter builder counts the filterable items; the view's own GetItemCount counts all
// of them, so the builder's count goes through a name of its own.
using TcxNavigatorControlButtonsClass = TcxNavigatorControlButtons* (*)(IcxNavigatorOwner* ANavigator);

// Keeps two counts of the same name apart. With 10 items of which 7 can be filtered, the view's
// own GetItemCount answers 10, and the filter builder, asking through its interface, gets 7.
class TcxGridTableFilterLink : public IcxFilterControl {
 public:
  // Final, so that a view which happens to declare the same signature cannot replace the builder's
  // count by mistake.
  int GetItemCount() final { return GetFilterLinkItemCount(); }

 protected:
  virtual int GetFilterLinkItemCount() = 0;
};

// The view itself: it owns the items and keeps them in order, receives the data controller's
// notifications and turns them into changes for the grid. Its virtual class methods decide which
// controller, painter, view info and options are made. It also serves the navigator as data link
// and the filter builder as source of filterable items.
class TcxCustomGridTableView : public TcxCustomGridView, public TcxGridTableFilterLink, public IcxNavigatorDataLink {
  BRI_CLASS(TcxCustomGridTableView, TcxCustomGridView)
 public:
  explicit TcxCustomGridTableView(TComponent* AOwner);
  // The clean-up in BeforeDestruction uses virtual methods, so it should run before destruction
  // begins; this call only covers the case where it has not.
  ~TcxCustomGridTableView() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void SetName(const AnsiString& NewName) override;
  void ReadState(TComponent* ReaderParent) override;
  // Hands out the items, so that a form stream writes them as children of the view.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void LevelChildrenChanged(TcxGridLevel* AChildLevel, int AOldVisibleCount, int ANewVisibleCount) override;
  bool IsControlFocused() override;
  bool GetGridTabStop() override;
  void RestoreDefaults() override;
  // Opens the span in which stored positions are collected and not applied; AfterRestoring ends
  // it.
  void BeforeRestoring() override;
  void AfterRestoring() override;
  void PrepareLayoutView(TcxCustomGridView* ALayoutView) override;
  bool HasLayoutCustomizationForm() override { return true; }

  // Items
  int GetItemCount() const { return items_.Count(); }
  TcxCustomGridTableItem* GetItem(int Index) const { return static_cast<TcxCustomGridTableItem*>(items_.Items(Index)); }
  // Index counts visible items, the number an item gives as its VisibleIndex.
  int GetVisibleItemCount() const { return visibleItems_.Count(); }
  TcxCustomGridTableItem* GetVisibleItem(int Index) const {
    return static_cast<TcxCustomGridTableItem*>(visibleItems_.Items(Index));
  }
  // A separate list, as filterable and visible are different things: a hidden item can still be
  // filtered.
  int GetFilterableItemCount() const { return filterableItems_.Count(); }
  TcxCustomGridTableItem* GetFilterableItem(int Index) const {
    return static_cast<TcxCustomGridTableItem*>(filterableItems_.Items(Index));
  }
  TcxCustomGridTableItem* FindItemByID(int AID) const;
  TcxCustomGridTableItem* CreateItem();
  // Each item leaves the view as it is freed, so the list shrinks during the loop and must not be
  // walked by a rising index.
  void ClearItems();
  int NextItemID() const { return nextItemID_; }
  // Holds back the work that each single item would cause until EndItemsLoading, when all
  // neighbours are there.
  void BeginItemsLoading();
  void EndItemsLoading();
  bool IsItemsLoading() const { return itemsLoading_; }
  // No flag of its own: the list of pending indexes exists just for the time of a restore.
  bool IsRestoring() const { return pendingIndexes_ != nullptr; }
  void RefreshFilterableItems();
  void RefreshNavigators();
  void RefreshCustomizationForm();
  // The answer tells whether AText was supplied; false leaves the display text to the data
  // controller.
  bool GetValueDisplayText(int ARecordIndex, int AItemIndex, AnsiString& AText);
  void MakeMasterRecordVisible();
  // Position lists of items loaded before their neighbours: slot i holds the item that
  // gets position i.
  void AddPendingGroupIndex(TcxCustomGridTableItem* AItem, int AIndex) { AddToOpenList(pendingGroups_, AItem, AIndex); }
  // Sort positions have their own list, as an item can be third in sorting and first in grouping.
  void AddPendingSortIndex(TcxCustomGridTableItem* AItem, int AIndex) { AddToOpenList(pendingSorts_, AItem, AIndex); }
  void AddPendingIndex(TcxCustomGridTableItem* AItem, int AIndex) { AddToOpenList(pendingIndexes_, AItem, AIndex); }

  // Handlers and settings
  TcxGridDataController* GetDataController() { return static_cast<TcxGridDataController*>(DataController()); }
  // The typed forms of the handlers the base class keeps. They hold as long as GetControllerClass
  // and its like name table classes.
  TcxCustomGridTableController* GetTableController();
  TcxCustomGridTableViewData* GetTableViewData();
  // Made with the view's other settings on first use.
  TcxCustomGridTableFiltering* Filtering() {
    CheckSubObjects();
    return filtering_;
  }
  // Copies the settings into the view's own object; the pointer is not taken over.
  void SetFiltering(TcxCustomGridTableFiltering* Value) { Filtering()->Assign(Value); }
  TcxCustomGridTableOptionsCustomize* OptionsCustomize() {
    CheckSubObjects();
    return optionsCustomize_;
  }
  void SetOptionsCustomize(TcxCustomGridTableOptionsCustomize* Value) { OptionsCustomize()->Assign(Value); }
  // The view's options as table options. The objects are made by the base class from the classes
  // named in the protected part.
  TcxCustomGridTableOptionsBehavior* TableOptionsBehavior();
  TcxCustomGridTableOptionsData* TableOptionsData();
  TcxCustomGridTableOptionsSelection* TableOptionsSelection();
  TcxCustomGridTableOptionsView* TableOptionsView();
  TcxCustomGridTableViewStyles* TableStyles();
  // A set of bits: 1 for the filter and 2 for the summary, so 3 stores both and 0 neither.
  int StoredParts() const { return storedParts_; }
  void SetStoredParts(int Value) { storedParts_ = Value; }

  // Virtual operations of the table layer
  virtual void CreateOpenItemLists();
  // Goes through the slots from 0 upwards, so that each position exists when an item is put there.
  // If an item with group index 2 was read first, it has waited in slot 2 for those in 0 and 1.
  virtual void ApplyOpenItemLists();
  // The answer goes back to the data controller, which asks CanSelectRow before it selects a row.
  virtual bool DoCanSelectRecord(int ARowIndex);
  // AFocused comes back as the outcome, so a caller can go on to another item if this one refuses
  // the focus.
  virtual void FocusItemByIndex(int AItemIndex, bool& AFocused);
  virtual int GetDefaultActiveDetailIndex();
  // Copies the visible items in either case; a view with more to offer looks at the second
  // parameter.
  virtual void GetItemsForCopy(TList* AList, bool /*ACopyAll*/) { GetVisibleItemsList(AList); }
  virtual void GetVisibleItemsList(TList* AList);
  virtual void UpdateEditingValue();
  // Joining means more than a place in the list: the item gets its ID and index, and the data
  // controller hears of it.
  virtual void AddItem(TcxCustomGridTableItem* AItem);
  // The counterpart of AddItem. Focus, editing and the search item may still point at the item and
  // have to let go of it here.
  virtual void RemoveItem(TcxCustomGridTableItem* AItem);
  // Moving one item changes the index of those between its old and new place, so all indexes are
  // worked out again.
  virtual void ChangeItemIndex(TcxCustomGridTableItem* AItem, int AIndex);
  virtual void ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible);
  virtual void RefreshVisibleItemsList();
  // A class of table items (made with their owner).
  virtual TClass GetItemClass() = 0;
  virtual TClass GetItemDataBindingClass();
  // The methods from here to SelectionChanged are where notices of the data side arrive.
  // LayoutChangedByData is the heavy one that makes the records anew; the others try to get by
  // with less.
  virtual void DataChanged();
  virtual void LayoutChangedByData();
  virtual bool DoEditing(TcxCustomGridTableItem* AItem);
  virtual void FilterChanged();
  virtual void DoFocusedItemChanged(TcxCustomGridTableItem* APrevItem, TcxCustomGridTableItem* AFocusedItem);
  // Gets row indexes, which may refer to records that no longer exist as objects.
  virtual void FocusedRecordChanged(int APrevFocusedRowIndex, int AFocusedRowIndex, bool ANewItemRecordFocusingChanged);
  virtual void ItemValueTypeClassChanged(int AItemIndex);
  virtual void RecordChanged(int ARecordIndex);
  virtual void RecordCountChanged();
  virtual void SearchChanged();
  virtual void SelectionChanged(TcxSelectionChangedInfo* AInfo);
  // Tells whether a cell may show selection at all, and DrawCellSelected whether it does now.
  // AUseViewInfo lets the cell itself have a say.
  virtual bool CanDrawCellSelected(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                   TcxCustomGridCellViewInfo* ACellViewInfo, bool AUseViewInfo);
  virtual bool DrawCellSelected(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                TcxCustomGridCellViewInfo* ACellViewInfo, bool AUseViewInfo);
  virtual bool DrawRecordActive(TcxCustomGridRecord* ARecord);
  virtual bool DrawRecordFocused(TcxCustomGridRecord* ARecord);
  virtual bool DrawRecordSelected(TcxCustomGridRecord* ARecord);
  // True means that a handler has shown its own dialog and the built-in one must not open.
  // DoItemFilterDialogShow follows the same rule.
  virtual bool DoFilterBuilderDialogShow();
  virtual bool DoItemFilterDialogShow(TcxCustomGridTableItem* AItem);
  virtual void DoSelectionChanged();
  virtual TcxCustomGridTableFilteringClass GetFilteringClass();
  virtual TcxCustomGridTableOptionsCustomizeClass GetOptionsCustomizeClass();
  // Null: a plain table view has no summaries. A view that has some names its classes here.
  virtual TClass GetSummaryItemClass() { return nullptr; }
  virtual TClass GetSummaryGroupItemLinkClass() { return nullptr; }
  // Without an item it is meant for the view as a whole, with one only for that item.
  virtual void ApplyBestFit(TcxCustomGridTableItem* AItem = nullptr);
  virtual bool CanOffset(int ARecordCountDelta);
  // A view whose records differ in height must answer false, since with true one measured height
  // stands for all.
  virtual bool IsEqualHeightRecords() { return true; }
  virtual void DoOffset(int ARecordCountDelta, int DX, int DY);
  // Set while a data cell handles a press.
  bool IsDataCellPressed() const { return dataCellPressed_; }
  void SetDataCellPressed(bool Value) { dataCellPressed_ = Value; }

  // The navigator's buttons: First 0, PriorPage 1, Prior 2, Next 3, NextPage 4, Last 5,
  // Insert 6, Delete 7, Edit 8, Post 9, Cancel 10, Refresh 11, SaveBookmark 12,
  // GotoBookmark 13, Filter 14. Paging moves one record until the table controller pages.
  static constexpr int nbFirst = 0, nbPriorPage = 1, nbPrior = 2, nbNext = 3, nbNextPage = 4, nbLast = 5, nbInsert = 6,
                       nbDelete = 7, nbEdit = 8, nbPost = 9, nbCancel = 10, nbRefresh = 11, nbSaveBookmark = 12,
                       nbGotoBookmark = 13, nbFilter = 14;
  // Gets one of the numbers above and carries out the button's action; the Can methods and IsBof,
  // IsEof decide whether the button was enabled.
  void DoAction(int AButtonIndex) override;
  // No button is ruled out here; whether one can be used now is asked separately.
  bool IsActionSupported(int /*AButtonIndex*/) override { return true; }
  bool CanDelete() override;
  bool CanEdit() override;
  bool CanInsert() override;
  bool IsActive() override;
  // Together with IsEof it greys out the buttons that would lead beyond the first or last record.
  bool IsBof() override;
  bool IsBookmarkAvailable() override;
  bool IsEditing() override;
  bool IsEof() override;
  void ClearBookmark() override;
  TcxNavigatorControlNotifier* GetNotifier() override {
    // The notifier is made with the other sub-objects, so they have to exist before it can be
    // handed out.
    CheckSubObjects();
    return navigatorNotifier_;
  }
  // The navigator buttons' link callback.
  IcxNavigatorDataLink* GetNavigatorDataLink(int /*AButtonIndex*/) { return this; }
  // The buttons of the view's own navigator, made with the handlers on first use.
  TcxNavigatorControlButtons* NavigatorButtons() {
    // Can be asked before the view's handlers were ever needed; this makes them then.
    CheckSubObjects();
    return navigatorButtons_;
  }
  void SetNavigatorButtons(TcxNavigatorControlButtons* Value);
  virtual TcxNavigatorControlButtonsClass GetNavigatorButtonsClass();
  // A design-time placeholder for the buttons' events.
  TNotifyEvent NavigatorButtonsEvents() const { return navigatorButtonsEvents_; }
  void SetNavigatorButtonsEvents(TNotifyEvent Value) { navigatorButtonsEvents_ = Value; }

  // The filter builder's link, over the filterable items.
  void GetItemCaption(int AIndex, AnsiString& ACaption) override;
  TcxFilterCriteria* GetFilterCriteria() override;
  // AIndex counts the filterable items, as in the builder's count, so it has to be looked up with
  // GetFilterableItem and not with GetItem.
  TObject* GetItemLink(int AIndex) override;
  void GetItemFieldName(int /*AIndex*/, AnsiString& AName) override { AName = ""; }
  TcxCustomEditProperties* GetItemProperties(int AIndex) override;
  TcxValueTypeClass GetItemValueType(int AIndex) override;

  // Storage and the clipboard
  void CopyToClipboard(bool ACopyAll);
  // The text CopyToClipboard puts on the clipboard.
  AnsiString GetCopyText(bool ACopyAll);

  // True means that a handler has dealt with the click and the cell leaves out its usual reaction.
  virtual bool DoCellClick(TcxCustomGridCellViewInfo* ACellViewInfo, TMouseButton AButton, TShiftState AShift);
  virtual bool DoCellDblClick(TcxCustomGridCellViewInfo* ACellViewInfo, TMouseButton AButton, TShiftState AShift);
  // ADone goes in as the state so far and comes back true when a handler has drawn the cell.
  virtual void DoCustomDrawCell(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo, bool& ADone);
  virtual void DoCustomDrawPartBackground(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo, bool& ADone);
  virtual void DoCustomizationVisibleChanged();
  virtual void DoEditChanged(TcxCustomGridTableItem* AItem);
  virtual void DoEditKeyDown(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit, Word& Key, TShiftState Shift);
  virtual void DoEditKeyPress(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit, char& Key);
  virtual void DoEditKeyUp(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit, Word& Key, TShiftState Shift);
  virtual void DoEditValueChanged(TcxCustomGridTableItem* AItem);
  virtual void DoGetCellHeight(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                               TcxCustomGridCellViewInfo* ACellViewInfo, int& AHeight);
  // Starts from the record and item at hand and lets a handler replace the text.
  virtual AnsiString DoGetDragDropText(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem);
  virtual void DoInitEdit(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit);
  virtual void DoTopRecordIndexChanged();

  // Events: each setter stores a different handler and sends the view a plain change.
#define CX_TABLE_VIEW_EVENT_ACCESS(Type, Name) \
  Type Name() const { return Name##_; }        \
  void Set##Name(Type Value) { SetViewEvent(Name##_, Value); }
  // One list of events yields both accessors and fields. X(TcxGridInitEditEvent, OnInitEdit) gives
  // OnInitEdit() and SetOnInitEdit() here and OnInitEdit_ below, so a new event needs one line in
  // the list.
  CX_TABLE_VIEW_EVENTS(CX_TABLE_VIEW_EVENT_ACCESS)
#undef CX_TABLE_VIEW_EVENT_ACCESS

  static void Publish(TPublisher<TcxCustomGridTableView>& p);

 protected:
  void CollectFakeComponentLinks(TList* AList) override;
  // Adds the names of the view's own settings to the inherited ones. Each name listed here must be
  // known to GetStoredPropertyValue and SetStoredPropertyValue, or it is stored and not restored.
  bool GetStoredProperties(TStrings* AProperties) override;
  void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
  void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
  // Restoring may meet an item that the view does not have; its stored name and class are enough
  // to make one.
  TObject* CreateStoredObject(const AnsiString& AObjectName, const AnsiString& AClassName) override;
  void GetStoredChildren(TStrings* AChildren) override;
  void DoAssignLayout(TcxCustomGridView* ALayoutView) override;
  // Paired with DestroyHandlers, as CreateOptions is with DestroyOptions; what is made in one has
  // to be freed in the other.
  void CreateHandlers() override;
  void DestroyHandlers() override;
  void CreateOptions() override;
  void DestroyOptions() override;
  // The items are copied along with the settings. AfterAssign waits for the end, when all of them
  // are there.
  void DoAssign(TcxCustomGridView* ASource) override;
  void AfterAssign() override;
  // After streaming all items and their positions are known, so the collected ones can now be
  // applied.
  void DoLoaded() override;
  void UpdateControl(TcxUpdateControlInfo* AInfo) override;
  // From here to GetStylesClass the view names the classes the base makes its parts from. An
  // answer in a descendant has to derive from the table class named here, because the typed
  // accessors cast to it.
  TcxCustomGridControllerClass GetControllerClass() override;
  TcxCustomDataControllerClass GetDataControllerClass() override;
  TcxCustomGridPainterClass GetPainterClass() override;
  TcxCustomGridViewInfoCacheClass GetViewInfoCacheClass() override;
  TcxCustomGridViewInfoClass GetViewInfoClass() override;
  TcxCustomGridBackgroundBitmapsClass GetBackgroundBitmapsClass() override;
  TcxCustomGridOptionsBehaviorClass GetOptionsBehaviorClass() override;
  TcxCustomGridOptionsDataClass GetOptionsDataClass() override;
  TcxCustomGridOptionsSelectionClass GetOptionsSelectionClass() override;
  TcxCustomGridOptionsViewClass GetOptionsViewClass() override;
  TcxCustomGridViewStylesClass GetStylesClass() override;

  // Makes each item's index agree with its place in items_, which is needed after adding, removing
  // or moving.
  void UpdateItemIndexes();
  void NotifyItemsChange(int AKind, TcxCustomGridTableItem* AItem);
  // Gives a number back when its item goes, so that the last one can be used again.
  void ReleaseItemID(int AID);
  int GetFilterLinkItemCount() override { return GetFilterableItemCount(); }

 private:
  // Gets the list pointer by reference, so it can work on the field itself. The list must be long
  // enough for AIndex first: with index 2 as the first entry, slots 0 and 1 stay empty until their
  // items come.
  static void AddToOpenList(TList*& AList, TcxCustomGridTableItem* AItem, int AIndex);
  template <class E>
  void SetViewEvent(E& AField, const E& Value) {
    // An equal handler is not a change. This keeps copying or reloading a view from sending
    // notices for nothing.
    if (AField == Value) return;
    AField = Value;
    Changed(vckPlain);
  }
#define CX_TABLE_VIEW_EVENT_FIELD(Type, Name) Type Name##_;
  // The second use of the list: a field for each event, named with an underscore at the end.
  CX_TABLE_VIEW_EVENTS(CX_TABLE_VIEW_EVENT_FIELD)
#undef CX_TABLE_VIEW_EVENT_FIELD
  TList items_;
  // A subset of items_ in the same order. It must be refreshed when an item's visibility or place
  // changes.
  TList visibleItems_;
  TList filterableItems_;
  // The ID for the next item. It goes up with each new item, so IDs do not follow the order on the
  // screen.
  int nextItemID_ = 0;
  bool itemsLoading_ = false;
  // The three lists exist only while items are loaded or restored and are null at other times.
  TList* pendingGroups_ = nullptr;
  TList* pendingSorts_ = nullptr;
  TList* pendingIndexes_ = nullptr;
  TcxCustomGridTableFiltering* filtering_ = nullptr;
  TcxCustomGridTableOptionsCustomize* optionsCustomize_ = nullptr;
  TcxNavigatorControlNotifier* navigatorNotifier_ = nullptr;
  TcxNavigatorControlButtons* navigatorButtons_ = nullptr;
  TNotifyEvent navigatorButtonsEvents_;
  int storedParts_ = 0;
  // Set while the view goes, so that items leaving it one by one do not each cause a new layout.
  bool destroyingTable_ = false;
  bool dataCellPressed_ = false;
};
