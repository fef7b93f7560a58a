// The data controller bound to a data set through a data source: its provider, which
// turns the controller's navigation and editing into data-set calls and the data set's
// events (through its data link) into controller notices; the mode controller with grid
// mode, where the controller's storage mirrors only the link's window of records and the
// selection is kept as bookmarks; and the controller with its data-set fields, key
// fields, master-detail key fields and the filter pushed into the data set.
//
// Loaded mode copies every record into the storage, and the controller sorts, groups and
// filters them itself. Grid mode keeps a window of GridModeBufferCount records (100 when
// 0) and leaves the order and the filter to the data set.
#pragma once

#include "cx/data/cxCustomData.h"
#include "cx/data/cxDB.h"
#include "cx/data/cxDBFilter.h"

#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/data/db.h"

#include <vector>

class TcxDBDataController;
class TcxDBDataField;
class TcxDBDataModeController;
class TcxDBDataProvider;

using TcxDBDataModeControllerDetailFirstEvent =
    TEvent<void(TcxDBDataModeController* Sender, TDataSet* ADataSet, const AnsiString& AMasterDetailKeyFieldNames,
                const Variant& AMasterDetailKeyValues, bool& AReopened)>;
using TcxDBDataModeControllerDetailIsCurrentQueryEvent =
    TEvent<bool(TcxDBDataModeController* Sender, TDataSet* ADataSet, const AnsiString& AMasterDetailKeyFieldNames,
                const Variant& AMasterDetailKeyValues)>;
using TcxDBDataFilterBeforeChangeEvent =
    TEvent<void(TObject* Sender, TDataSet* ADataSet, const AnsiString& AFilterText)>;
using TcxDBDataFilterFormatFilterTextValueEvent =
    TEvent<void(TObject* Sender, const Variant& AValue, AnsiString& ADisplayValue)>;
using TcxDBDataDetailHasChildrenEvent =
    TEvent<void(TcxDBDataController* Sender, int ARecordIndex, int ARelationIndex,
                const AnsiString& ADetailKeyFieldNames, const Variant& AMasterKeyValues, bool& HasChildren)>;

// ---------------------------------------------------------------------------------
// Mode controller

class TcxDBDataModeController : public TPersistent {
  BRI_CLASS(TcxDBDataModeController, TPersistent)
 public:
  explicit TcxDBDataModeController(TcxDBDataController* ADataController) : dataController_(ADataController) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  virtual bool DoDetailIsCurrentQuery(const AnsiString& AMasterDetailKeyFieldNames,
                                      const Variant& AMasterDetailKeyValues);
  // Whether the data set was opened again.
  virtual bool DoDetailFirst(const AnsiString& AMasterDetailKeyFieldNames, const Variant& AMasterDetailKeyValues);

  bool DetailInSQLMode() const { return detailInSQLMode_; }
  void SetDetailInSQLMode(bool Value) { detailInSQLMode_ = Value; }
  bool DetailInSyncMode() const { return detailInSyncMode_; }
  void SetDetailInSyncMode(bool Value) { detailInSyncMode_ = Value; }
  bool GridMode() const { return gridMode_; }
  void SetGridMode(bool Value);
  int GridModeBufferCount() const { return gridModeBufferCount_; }
  void SetGridModeBufferCount(int Value);
  bool SmartRefresh() const { return smartRefresh_; }
  void SetSmartRefresh(bool Value);
  bool SyncInsert() const { return syncInsert_; }
  void SetSyncInsert(bool Value) { syncInsert_ = Value; }
  bool SyncMode() const { return syncMode_; }
  void SetSyncMode(bool Value);
  TcxDBDataController* DataController() const { return dataController_; }

  TcxDBDataModeControllerDetailFirstEvent OnDetailFirst;
  TcxDBDataModeControllerDetailIsCurrentQueryEvent OnDetailIsCurrentQuery;
  static void Publish(TPublisher<TcxDBDataModeController>& p);

 private:
  TcxDBDataController* dataController_;
  bool detailInSQLMode_ = false;
  bool detailInSyncMode_ = true;
  bool gridMode_ = false;
  int gridModeBufferCount_ = 0;
  bool smartRefresh_ = false;
  bool syncInsert_ = true;
  bool syncMode_ = true;
};

// ---------------------------------------------------------------------------------
// Detail filter adapter

// How a detail data set comes to the records of its master: a query with a parameter of
// the key field names is opened again with the master's key values (SQL mode); any other
// data set is positioned on the first record of the key values.
class TcxDBProviderDetailFilterAdapter : public TcxDBAdapterItem {
  BRI_CLASS(TcxDBProviderDetailFilterAdapter, TcxDBAdapterItem)
 public:
  // The data set's published "Params" holds the parameter with that value.
  virtual bool IsCurrentQuery(TDataSet* ADataSet, const AnsiString& AParamName, const Variant& AValue);
  virtual void ReopenQuery(TDataSet* ADataSet, const AnsiString& AParamName, const Variant& AValue, bool& AReopened);
  virtual void DetailFirst(TDataSet* ADataSet, const AnsiString& AMasterDetailKeyFieldNames,
                           const Variant& AMasterDetailKeyValues, bool& AReopened, bool ASQLMode);
};

// The data set's published "Params", or null.
TParams* GetDataSetParams(TDataSet* ADataSet);

// ---------------------------------------------------------------------------------
// Data link

class TcxDBDataLink : public TDataLink {
  BRI_CLASS(TcxDBDataLink, TDataLink)
 public:
  explicit TcxDBDataLink(TcxDBDataProvider* AProvider) : provider_(AProvider) { SetVisualControl(true); }
  TcxDBDataProvider* Provider() const { return provider_; }
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

 protected:
  friend class TcxDBDataProvider;
  void ActiveChanged() override;
  void DataEvent(TDataEvent Event, NativeInt Info) override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  bool ControllerGone() const;
  TcxDBDataProvider* provider_;
  bool layoutChanged_ = false;
};

// ---------------------------------------------------------------------------------
// Provider

class TcxDBDataProvider : public TcxCustomDataProvider {
  BRI_CLASS(TcxDBDataProvider, TcxCustomDataProvider)
 public:
  explicit TcxDBDataProvider(TcxCustomDataController* AOwner);
  static TcxCustomDataProvider* Create(TcxCustomDataController* AOwner) { return new TcxDBDataProvider(AOwner); }
  void BeforeDestruction() override;
  ~TcxDBDataProvider() override;

  // State
  bool IsCustomDataSourceSupported() override { return false; }
  bool IsGridMode() override;
  bool IsActive() override;
  bool IsOtherInsert() override;
  bool IsSyncMode() override;
  bool IsDataAvailable() override;
  bool HasFields() override;
  bool IsBOF() override;
  bool IsEOF() override;
  bool IsEditing() override;
  bool IsInserting() override;
  bool IsModified() override;
  bool IsGridModeUpdating() override;

  // Navigation
  void CheckLoadedRecord(int ARecordIndex) override;
  void First() override;
  void Prev() override;
  void Next() override;
  void Last() override;
  void MoveBy(int ADistance) override;
  void Scroll(int ADistance) override;
  void SavePos() override;
  void RestorePos() override;

  // Edit cycle
  bool CanModify() override;
  bool CanDelete() override;
  bool StartEditing(int ARecordIndex) override;
  void Append() override;
  void Insert() override;
  void Edit() override;
  void Cancel() override;
  void Post() override;
  void Delete() override;
  void DeleteRecords(const std::vector<int>& AList) override;
  void DeleteSelection() override;
  void GetEditValue(int ARecordIndex, TcxCustomDataField* AField, Variant& AValue,
                    TcxDataEditValueSource AEditValueSource) override;
  bool SetEditValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue,
                    TcxDataEditValueSource AEditValueSource) override;
  void SetValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue) override;
  void InitInsertingRecord(int ARecordIndex, const TcxDataSummaryValues& AGroupValues) override;
  void PostEditingData() override;
  void BeginLocating() override;
  void EndLocating() override;
  void Freeze() override;
  void Unfreeze() override;
  bool DeferFocusedRow(int ARowIndex) override;
  void RowsSettled() override;

  // Records
  AnsiString GetBufferDisplayText(int ARecordIndex, TcxCustomDataField* AField) override;
  Variant GetBufferValue(int ARecordIndex, TcxCustomDataField* AField) override;
  int GetFocusedRecordIndex() override;
  TcxValueDefReaderClass GetValueDefReaderClass() override;
  bool LoadRecordsInPlace() override;
  void UpdateGridModeBuffer() override;
  bool GetDetailHasChildren(int ARecordIndex, int ARelationIndex) override;

  // Told from outside
  void ActiveChanged(bool AActive) override;
  void SyncFocusedRecord(int ADistance) override;
  void LayoutChanged(int AChanges) override;

  virtual bool IsBookmarkValid(const TBookmarkStr& ABookmark);
  virtual int CompareBookmarks(const TBookmarkStr& AItem1, const TBookmarkStr& AItem2);
  virtual void RecordChangedNotify(TField* AField);

  TcxDBDataController* DBDataController() const;
  TcxDBDataLink* DataLink() const { return dataLink_; }
  TDataSet* DataSet() const { return dataLink_->DataSet(); }
  int CurrentRecordIndex() const { return currentRecordIndex_; }
  void SetCurrentRecordIndex(int Value) { currentRecordIndex_ = Value; }
  bool InProviderLocate() const { return IsLocating(); }
  bool SmartRefreshing();
  bool IsDataSetCurrent() const { return dataSetCurrent_; }
  void SetDataSetCurrent(bool Value);
  bool InFirst() const { return inFirst_; }
  bool InInsert() const { return inInsert_; }
  bool IsIncrementalSearching() const { return incrementalSearching_; }
  void SetIncrementalSearching(bool Value) { incrementalSearching_ = Value; }
  bool PostLocate() const { return postLocate_; }
  void SetPostLocate(bool Value) { postLocate_ = Value; }
  bool FieldsRecreatedAfterFirst() const { return FieldsRecreated(); }
  void NoteFieldsRecreated() { fieldsRecreated_ = true; }
  void ResetUpdatingIndexes();
  // The bookmark of a buffer row (the link's window), read with the row made active.
  TBookmarkStr GetBookmarkOfRow(int ARowIndex);
  // The grid-mode incremental search over the data set; AForward: towards the end.
  bool LocateText(TcxCustomDataField* AField, const AnsiString& AText, bool AForward, bool ANext);

  // The providers that share a data set (the process-wide list, in creation order).
  static std::vector<TcxDBDataProvider*> ProvidersOf(TDataSet* ADataSet);
  // Another provider on the data set holds a lock, notifies, or locates (the last only
  // with key navigation or in grid mode); it is reported through ABusy.
  bool IsOtherBusy(bool ALocatingCounts, TcxDBDataProvider** ABusy = nullptr);
  // Asks to hear when the other provider's change is checked.
  void AddListener(TcxDBDataProvider* AProvider);
  void RemoveListener(TcxDBDataProvider* AProvider);
  void NotifyListeners();

  // The controller's own work on the data set: answering its events, reloading the
  // records, finding one, moving. Meanwhile the data set's scroll events are held, the
  // controls it disabled stay so, and a row a handler focuses waits; when the work is
  // done and the controller's rows are up to date, the controls are told, the row is
  // focused and the data set tells its scroll once.
  void BeginWork();
  void EndWork();
  template <class F>
  decltype(auto) AsWork(F AProc) {
    BeginWork();
    auto end = Finally([this] { EndWork(); });
    return AProc();
  }

 private:
  friend class TcxDBDataLink;
  friend class TcxDBDataController;
  void InsertThrough(bool AAppend);
  // A locate of the controller's own, around its call into the data set: a row a handler
  // of that call focuses waits for it. A client's locate (a lookup editor holds one while
  // its list is open) is none: the rows the client itself focuses meanwhile are its
  // choice, and go to the data set at once.
  template <class F>
  decltype(auto) AsOwnLocate(F AProc) {
    BeginLocating();
    ownLocates_.Begin();
    auto end = Finally([this] {
      ownLocates_.End();
      EndLocating();
    });
    return AProc();
  }
  // The data set brought to the record ARecordIndex (keys tell where it stands): the
  // details of one master share theirs, and another may have moved it since this one's
  // row was focused. False when the record is not found there.
  bool BringDataSetTo(int ARecordIndex);
  // Where a detail's new record goes: false to insert it where the data set now stands,
  // true to append it at the data set's end.
  bool PlaceDetailRecord(bool AAppend);
  // The data set stands on a record of this detail's master record (always true outside
  // a detail).
  bool OnOwnDetailRecords();
  void CopyInsertedRecord();
  void TakeDataSetInsert();
  void UpdateEditingRecord();
  bool IsDetailAtEOF();
  TDataSet* CheckedDataSet() const;
  // Runs AProc with the link's active record switched to the buffer row.
  template <class F>
  auto WithActiveRow(int ARow, F AProc) -> decltype(AProc());
  void LinkDataSetChanged();
  void LinkEditingChanged();
  // Ends what the controller's work left waiting, once nothing is under way.
  void FinishWork();
  // The data set the waiting belongs to becomes ADataSet; the former one gets back at once
  // what it is owed.
  void AdoptWorkDataSet(TDataSet* ADataSet);
  void EnableOwedControls();
  // A change the link is told after the controls were disabled: true when it is taken
  // here, with the records as the controller last read them (only the cursor may have
  // moved), or kept while the owed enables tell the controls.
  bool TakeChangeAfterDisable(bool AWasDisabled, bool ALayout);
  // The records are read again, or, while an edit is open, once it has ended.
  void ReloadAfterChange();
  // The records read again where they lie in the data set, its open edit or insert kept:
  // false when they cannot be (see CanLoadRecordsInPlace) and a walk must wait for it.
  bool ReloadInPlace();
  bool CanLoadRecordsInPlace();
  // The controller stands where the data set's cursor does, and an open edit of the data
  // set is the controller's edit of that record.
  void FollowCursor();
  // The focus of a loaded controller on the record the data set stands on (FollowCursor's
  // first part).
  void FollowCursorPosition();
  // The data set's insert is the controller's already.
  bool InsertTaken();
  void BeginDataSetEdit();
  // The values of ARecord as read are kept before an edit's copy overwrites them.
  void KeepReadValues(int ARecord);
  // The rows and values copied from the data set's edits since the records were read
  // are put back, when the data set holds no other records than those read and stands in
  // an edit: the controller then takes that edit afresh.
  void UndoCopies();
  // Forgets the copies; AKept false when the internal records that held the values are
  // gone already.
  void ForgetCopies(bool AKept = true);
  void FocusPendingRows();
  void ReleaseScrolls();

  TcxDBDataLink* dataLink_;
  TWalkGuard walks_;
  std::vector<TcxDBDataProvider*> listeners_;
  int updatingRecordIndex_ = cxNullEditingRecordIndex;
  int updatingNewRecordIndex_ = -1;
  bool updatingRecordIsInserting_ = false;
  int prevFocusedRecordIndex_ = -1;
  TBookmarkStr savePosBookmark_;
  int savePosActiveRecord_ = 0;
  bool savePosBof_ = false;
  bool savePosEof_ = false;
  bool savePosValid_ = false;
  int currentRecordIndex_ = 0;
  bool inFirst_ = false;
  bool inInsert_ = false;
  bool insertingFlag_ = false;
  bool inCanInitEditing_ = false;
  bool inNotify_ = false;
  bool inGridModeBufferUpdate_ = false;
  bool inSetDataSource_ = false;
  bool dataSetCurrent_ = false;
  bool incrementalSearching_ = false;
  bool postLocate_ = false;
  TUpdateCounter work_;
  TDataSet* workDataSet_ = nullptr;  // whose scrolls are held and controls owed
  bool scrollsHeld_ = false;
  int owedEnables_ = 0;  // DisableControls of walks not yet undone
  // While the owed enables tell the controls: a change of the records told to this
  // provider's link waits until they are told.
  bool telling_ = false;
  bool changedWhileTelling_ = false;
  uint64_t seenStoreVersion_ = 0;  // the data set's records as the controller last read them
  // The storage holds a record of an insert, which the data set may since have dropped,
  // or values of an edit, which it may since have cancelled.
  bool insertCopied_ = false;
  bool editCopied_ = false;
  // Those copies since the records were read, in the order made, to be put back when the
  // controls come back over an edit of the data set (which a reading would end): a new
  // record's row (Saved 0), or a record's values as read, kept in the internal record Saved.
  struct TCopy {
    int Record;
    int Saved;
  };
  std::vector<TCopy> copies_;
  // The records changed under an open edit: they are read again once it ends.
  bool reloadOwed_ = false;
  bool loadInPlace_ = false;  // the records being read are read where they lie
  bool focusPending_ = false;
  int pendingFocusRow_ = -1;
  TUpdateCounter ownLocates_;        // AsOwnLocate's, of all the locates under way
  bool editEndedInLocate_ = false;   // the locate's check of the data set posted or cancelled
  uint64_t locateStoreVersion_ = 0;  // the data set's records as the locate found them
  bool finishingWork_ = false;
  // This provider's insert, of which the data set has yet to tell, and whether it was asked
  // as an append (which a detail's place may run as an insert).
  bool insertOwed_ = false;
  bool appendRequested_ = false;
};

// ---------------------------------------------------------------------------------
// Grid-mode selection: the bookmarks of the selected records, in the data set's order,
// beside the base entries one for one.

class TcxDBDataSelection : public TcxDataSelection {
  BRI_CLASS(TcxDBDataSelection, TcxDataSelection)
 public:
  explicit TcxDBDataSelection(TcxCustomDataController* ADataController);
  static TcxDataSelection* Create(TcxCustomDataController* ADataController) {
    return new TcxDBDataSelection(ADataController);
  }
  ~TcxDBDataSelection() override;
  void ClearAnchor() override;
  void InternalAdd(int AIndex, int ARowIndex, int ALevel, int ARecordIndex) override;
  void InternalClear() override;
  void InternalDelete(int AIndex) override;
  bool FindByRowIndex(int ARowIndex, int& AIndex) const override;

  // Where the bookmark is, or would go (false).
  bool FindBookmark(const TBookmarkStr& ABookmark, int& AIndex) const;
  int BookmarkCount() const { return bookmarks_->Count(); }
  TBookmarkStr Bookmark(int AIndex) const { return bookmarks_->Strings(AIndex); }
  const TBookmarkStr& AnchorBookmark() const { return anchorBookmark_; }
  void SetAnchor(int ARowIndex);
  void SelectAll();
  void SelectFromAnchor(int ARowIndex, bool AKeepSelection);
  // Drops the bookmarks that are empty or no longer valid.
  void CheckAfterRefresh();
  bool InSelectAll() const { return inSelectAll_; }

 private:
  bool IsGridMode() const;
  TcxDBDataProvider* Provider() const;
  void InsertBookmark(const TBookmarkStr& ABookmark);
  template <class F>
  void WalkBookmarks(bool AFreeze, F AWalk);
  void ResetEntries();

  TStringList* bookmarks_;
  TBookmarkStr anchorBookmark_;
  bool inSelectAll_ = false;
};

// ---------------------------------------------------------------------------------
// Value reader of loaded mode: the values of the data set's current record.

class TcxValueDefDBReader : public TcxValueDefReader {
  BRI_CLASS(TcxValueDefDBReader, TcxValueDefReader)
 public:
  TcxValueDefDBReader() = default;
  AnsiString ReadDisplayText(TcxValueDef* AValueDef) override;
  Variant ReadValue(TcxValueDef* AValueDef) override;
  bool IsInternalDef(TcxValueDef* AValueDef) override;
};

// ---------------------------------------------------------------------------------
// Data fields, relations, criteria, summary items

// A field bound by name to a field of the data set. Several names, or a lookup field,
// give one sub field per name; a field whose name another field already binds refers to
// that field.
class TcxDBDataField : public TcxCustomDataField {
  BRI_CLASS(TcxDBDataField, TcxCustomDataField)
 public:
  // Only a data-set controller's list takes one: the field reads its controller as one.
  explicit TcxDBDataField(TcxCustomDataFieldList* AFieldList);
  static TcxCustomDataField* Create(TcxCustomDataFieldList* AFieldList) { return new TcxDBDataField(AFieldList); }
  ~TcxDBDataField() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  bool CanEdit(int AMode) override;
  bool IsUnbound() override;
  bool IsInternalValue() override;
  void Reassign(TcxCustomDataField* ASource) override;
  void RemoveNotification(TComponent* AComponent) override;

  // The bound field, through the reference chain.
  TField* Field() const;
  void SetField(TField* Value);
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& Value) { fieldName_ = Value; }
  TcxDBDataField* ParentField() const { return parentField_; }
  int FieldCount() const;
  TcxDBDataField* Fields(int AIndex) const;
  void AddField(TcxDBDataField* AField);
  void ClearFields();
  bool IsLookup() const;
  // The bound fields of the sub fields (or of the field itself when it has none).
  void GetTFields(TcxFieldList& AList) const;
  TcxDBDataController* DBDataController() const;

 private:
  friend class TcxDBDataController;
  TcxDBDataField* Own() const;
  TcxDBDataController* LiveDBDataController() const;
  TField* field_ = nullptr;
  AnsiString fieldName_;
  TcxDBDataField* parentField_ = nullptr;
  std::vector<TcxDBDataField*> fields_;
};

class TcxDBDataRelation : public TcxCustomDataRelation {
  BRI_CLASS(TcxDBDataRelation, TcxCustomDataRelation)
 public:
  using TcxCustomDataRelation::TcxCustomDataRelation;
  static TcxCustomDataRelation* Create(TcxCustomDataRelationList* ARelationList, TObject* AItem) {
    return new TcxDBDataRelation(ARelationList, AItem);
  }
  ~TcxDBDataRelation() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void RemoveDataField(TcxCustomDataField* ADataField) override;
  virtual bool HasMasterLink();
  // The master controller's key values of a master record over the master key fields;
  // Null without a link.
  Variant GetMasterRecordKeyValues(int AMasterRecordIndex);
  // The master key field follows the detail's master key field names.
  void UpdateMasterKeyField();
  TcxDBDataField* MasterKeyField() const { return masterKeyField_; }
  TcxDBDataController* DetailController() const;

 private:
  TcxDBDataField* masterKeyField_ = nullptr;
};

class TcxDBDataFilterCriteriaItem : public TcxDataFilterCriteriaItem {
  BRI_CLASS(TcxDBDataFilterCriteriaItem, TcxDataFilterCriteriaItem)
 public:
  using TcxDataFilterCriteriaItem::TcxDataFilterCriteriaItem;
  static TcxFilterCriteriaItem* Create(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                       FilterOperatorKind AOperatorKind, const Variant& AValue,
                                       const AnsiString& ADisplayValue) {
    return New<TcxDBDataFilterCriteriaItem>(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
  }
  TcxFilterOperatorClass GetFilterOperatorClass() override;
};

class TcxDBDataFilterCriteria : public TcxDataFilterCriteria {
  BRI_CLASS(TcxDBDataFilterCriteria, TcxDataFilterCriteria)
 public:
  // Only a data-set controller's: the filter reads its controller as one.
  explicit TcxDBDataFilterCriteria(TcxCustomDataController* ADataController);
  static TcxDataFilterCriteria* Create(TcxCustomDataController* ADataController) {
    return new TcxDBDataFilterCriteria(ADataController);
  }
  void Assign(TPersistent* Source) override;
  void AssignEvents(TPersistent* Source) override;
  void RestoreDefaults() override;
  void FormatFilterTextValue(TcxFilterCriteriaItem* AItem, const Variant& AValue, AnsiString& AText) override;
  bool IsFilteringActive() override;
  void DoChanged() override;
  TcxFilterCriteriaItemClass GetItemClass() override { return &TcxDBDataFilterCriteriaItem::Create; }

  bool AutoDataSetFilter() const { return autoDataSetFilter_; }
  void SetAutoDataSetFilter(bool Value);
  bool IgnoreOrigin() const { return ignoreOrigin_; }
  void SetIgnoreOrigin(bool Value);
  // AutoDataSetFilter with a data set, outside smart refresh.
  bool IsDataSetFilterInUse();
  TcxDBDataController* DBDataController() const;

  TcxDBDataFilterBeforeChangeEvent OnBeforeChange;
  TcxDBDataFilterFormatFilterTextValueEvent OnFormatFilterTextValue;
  static void Publish(TPublisher<TcxDBDataFilterCriteria>& p);

 private:
  void ApplyToDataSet();
  bool autoDataSetFilter_ = false;
  bool ignoreOrigin_ = true;
};

class TcxDBDataSummaryItem : public TcxDataSummaryItem {
  BRI_CLASS(TcxDBDataSummaryItem, TcxDataSummaryItem)
 public:
  explicit TcxDBDataSummaryItem(TCollection* ACollection) : TcxDataSummaryItem(ACollection) {}
  ~TcxDBDataSummaryItem() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;
  TcxCustomDataField* GetField() override;
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& Value);
  TcxDBDataField* DataField() const { return dataField_; }
  // The field went with the controller's fields.
  void ForgetDataField() { dataField_ = nullptr; }
  static void Publish(TPublisher<TcxDBDataSummaryItem>& p);

 private:
  AnsiString fieldName_;
  TcxDBDataField* dataField_ = nullptr;
};

// ---------------------------------------------------------------------------------
// The controller

class TcxDBDataController : public TcxCustomDataController {
  BRI_CLASS(TcxDBDataController, TcxCustomDataController)
 public:
  explicit TcxDBDataController(TComponent* AOwner) : TcxCustomDataController(AOwner) {}
  void AfterConstruction() override;
  void BeforeDestruction() override;
  ~TcxDBDataController() override;
  void Assign(TPersistent* Source) override;

  // Overrides of the base
  bool IsBookmarkAvailable() const override;
  bool IsBookmarkRow(int ARowIndex) override;
  void FlushDeferredNotifications() override;
  bool ExecuteAction(TObject* Action) override;
  bool UpdateAction(TObject* Action) override;
  void ChangeValueTypeClass(int AItemIndex, TcxValueTypeClass AValueTypeClass) override;
  Variant GetRecordId(int ARecordIndex) override;
  void RefreshExternalData() override;
  void ChangeMasterRelation(TcxCustomDataRelation* ARelation, int AMasterRecordIndex) override;
  void ForEachRow(bool ASelectedOnly, TcxDataControllerEachRowProc AProc, void* AData) override;
  Variant GetRecordIndexValue(int ARecordIndex) override;
  int GetSelectedRowIndex(int AIndex) const override;
  int GetSelectionAnchorRowIndex() const override;
  bool HasSelectionAnchor() const override;
  void SelectAll() override;
  void SelectFromAnchor(int ARowIndex, bool AKeepSelection) override;
  void SetSelectionAnchor(int ARowIndex) override;

  // Added virtual operations
  virtual void DataSetSynchronized() {}

  // For other subsystems
  TDataSource* GetDataSource() const;
  void SetDataSource(TDataSource* Value);
  TDataSet* GetDataSet() const;
  int GetDataSetRecordCount() const;
  int GetDataSetRecNo() const;
  void SetDataSetRecNo(int Value);
  bool IsDataSetSequenced() const;
  const AnsiString& KeyFieldNames() const { return keyFieldNames_; }
  void SetKeyFieldNames(const AnsiString& Value);
  const AnsiString& DetailKeyFieldNames() const { return detailKeyFieldNames_; }
  void SetDetailKeyFieldNames(const AnsiString& Value);
  const AnsiString& MasterKeyFieldNames() const { return masterKeyFieldNames_; }
  void SetMasterKeyFieldNames(const AnsiString& Value);
  void ChangeFieldName(int AItemIndex, const AnsiString& AFieldName);
  TField* GetItemField(int AItemIndex);
  AnsiString GetItemFieldName(int AItemIndex);
  int FindRecordIndexByKey(const Variant& AKeyFieldValues);
  bool LocateByKey(const Variant& AKeyFieldValues);
  TBookmarkStr GetSelectedBookmark(int AIndex);
  TBookmarkStr GetSelectionAnchorBookmark();

  TcxDBDataModeController* DataModeController() const { return dataModeController_; }
  TcxDBDataProvider* DBProvider() const { return static_cast<TcxDBDataProvider*>(Provider()); }
  TcxDBDataFilterCriteria* DBFilter() const { return static_cast<TcxDBDataFilterCriteria*>(Filter()); }
  TcxDBDataField* KeyField() const { return keyField_; }
  // The key field's bound fields; "Key Field not found" for a name without one.
  void GetKeyTFields(TcxFieldList& AList);
  // The data set's current values of the key fields.
  Variant GetKeyFieldsValues();
  const Variant& MasterDetailKeyValues() const { return masterDetailKeyValues_; }
  // The data set's fields named by the detail key field names.
  const TcxFieldList& MasterDetailKeyFields();
  Variant GetMasterDetailKeyValuesOfDataSet();
  bool IsDetailMode() const;
  bool IsSQLDetail();
  bool InCheckCurrentQuery() const { return inCheckCurrentQuery_; }
  // Is the data set at the record this detail's master-detail key values name?
  void CheckCurrentQuery();
  bool InResetDataSetPos() const { return inResetDataSetPos_; }
  // The record whose keys are the data set's current ones becomes the current record.
  void ResetDataSetCurrent();
  bool Loaded() const { return loaded_; }
  void SetLoadedFlag(bool Value) { loaded_ = Value; }
  // Fields are being unbound (the data set closed without persistent fields).
  bool ReleasingFields() const { return resetDataSetFields_; }
  void ReleaseFieldBindings();
  bool InUnboundCopy() const { return inUnboundCopy_; }
  // Items bound to a field, rebound by name.
  TcxDBDataField* FindFieldByName(const AnsiString& AName, TcxDBDataField* AExcept);

  TcxDBDataDetailHasChildrenEvent OnDetailHasChildren;

 protected:
  // Classes
  TcxCustomDataProviderClass GetDataProviderClass() override { return &TcxDBDataProvider::Create; }
  TcxDataSelectionClass GetDataSelectionClass() override { return &TcxDBDataSelection::Create; }
  TcxCustomDataFieldClass GetFieldClass() override { return &TcxDBDataField::Create; }
  TcxDataFilterCriteriaClass GetFilterCriteriaClass() override { return &TcxDBDataFilterCriteria::Create; }
  TcxCustomDataRelationClass GetRelationClass() override { return &TcxDBDataRelation::Create; }
  TClass GetSummaryItemClass() override { return TcxDBDataSummaryItem::StaticClass(); }

  // Overrides of the base
  bool CanChangeDetailExpanding(int ARecordIndex, bool AExpanded) override;
  bool CanFocusRecord(int ARecordIndex) override;
  void CheckBrowseMode() override;
  bool CanChangeFocusedRow() override;
  void ShiftDetailsAfterDelete(int ARecordIndex) override;
  bool GridModeLocateText(const AnsiString& AText, bool AForward, bool ANext) override;
  int DoGetFocusedRecordIndex() override;
  void GetKeyFields(std::vector<TcxCustomDataField*>& AList) override;
  bool IsKeyNavigation() override;
  bool IsBookmarkInvalid(int ARecordIndex) override;
  void DoClearBookmark() override;
  void DoGotoBookmark() override;
  bool DoSaveBookmark() override;
  bool CanUseProviderValue(TcxCustomDataField* AField) override;
  bool NeedsStructureUpdate() override { return true; }
  bool IsRecordCopyForced() override;
  void StructureChanged() override;
  bool IsGridModeUpdating() override;
  void DetailChangesChecked() override;
  void UpdateFieldLink(TcxCustomDataField* AField) override;
  void UpdateFieldLinks() override;
  void UpdateField(TComponent* AComponent) override;
  void RestructureData() override;
  void SyncFocusedRow() override;
  void NotifyMasterOfChange(TcxCustomDataRelation* ARelation) override;
  Variant GetGroupingValue(int ARecordIndex, TcxCustomDataField* AField) override;
  Variant GetFilterDataValue(int ARecordIndex, TcxCustomDataField* AField) override;
  bool FocusSelectedRow(int ASelectionIndex) override;
  void SyncMasterPos() override;
  AnsiString DoGetFilterItemCaption(TObject* AItem) override;
  void RecordLoaded(int ARecordIndex) override;
  void ResetInternalRecords(TObject* Sender) override;

  // Added virtual operations
  virtual void DataSetCurrentChanged(bool /*AIsCurrent*/) {}
  virtual void DataSourceChanged() {}
  virtual void InitInsertedRecord(int /*ARecordIndex*/) {}
  virtual int GetDefaultGridModeBufferCount() { return 100; }
  virtual void DoDataSetChanged() { DataChanged(dcRecord, -1, -1); }
  virtual int FindRecordByKeyProc(const std::vector<Variant>& AKeyValues);
  virtual bool LocateDataSetRecord(int ARecordIndex);
  virtual TcxDBProviderDetailFilterAdapter* GetDetailFilterAdapter();
  // The view focuses the item of a field the data set asks to focus; false here.
  virtual bool FocusItem(int /*AItemIndex*/) { return false; }

  void SetFieldNames(TcxDBDataField* AField, const AnsiString& ANames, bool AIsLookupKeys);
  void BindField(TcxDBDataField* AField, bool ASubFieldsOnly);
  void AdaptField(TcxDBDataField* AField, TField* ANewField);

 private:
  friend class TcxDBDataProvider;
  friend class TcxDBDataLink;
  friend class TcxDBDataField;
  friend class TcxDBDataRelation;
  friend class TcxDBDataSummaryItem;
  friend class TcxDBDataModeController;            // a change of grid mode restructures the data
  friend class TcxDBDataFilterCriteria;            // the data-set filter leaves the edit and syncs a detail first
  friend class TcxCustomDataControllerTestAccess;  // each test program's reach into the hooks
  void UpdateKeyField();
  void ClearMasterDetailKeyFields();
  void FreeKeyField();
  bool RecordHasKeyValues(int ARecordIndex, const std::vector<TcxCustomDataField*>& AKeys,
                          const std::vector<Variant>& AKeyValues);
  // A provider locate of the controller's own (TcxDBDataProvider::AsOwnLocate) that also
  // holds the controller's own count, as BeginProviderLocate does.
  template <class F>
  decltype(auto) InOwnLocate(F AProc);
  // The grid-mode window read again after the cursor moved far, and the focus with it.
  void ResyncGridModeData();
  void SyncMasterPosition();
  // A lookup field's value for grouping and filtering: what its key fields hold.
  bool LookupKeyValues(int ARecordIndex, TcxDBDataField* AField, Variant& AValue);

  TcxDBDataModeController* dataModeController_ = nullptr;
  AnsiString keyFieldNames_;
  TcxDBDataField* keyField_ = nullptr;
  AnsiString detailKeyFieldNames_;
  AnsiString masterKeyFieldNames_;
  TcxFieldList masterDetailKeyFields_;
  bool masterDetailKeyFieldsBuilt_ = false;
  TComponent* keyFieldsNotifier_ = nullptr;
  Variant masterDetailKeyValues_;
  TBookmarkStr gridModeBookmark_;
  bool loaded_ = false;
  bool inResetDataSetPos_ = false;
  bool inCheckBrowseMode_ = false;
  bool inCheckCurrentQuery_ = false;
  bool updatingDataSetPos_ = false;
  bool resetDataSetFields_ = false;
  bool lockOnAfterSummary_ = false;
  bool inUnboundCopy_ = false;
};

// The detail-filter adapter list of the unit: made at start-up with the adapter for
// TDataSet, freed at exit.
TcxDBAdapterList* DetailFilterAdapters();
void cxDBDataInitialization();
void cxDBDataFinalization();
