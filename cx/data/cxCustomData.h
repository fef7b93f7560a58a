// The view-independent data controller: its provider, data fields and master-detail
// relations, the sorting and grouping lists with the groups, focus, expansion and
// selection, the controller info that turns records into rows through one recalculation
// pipeline, and the controller itself with its records, items, editing and change notices.
//
// Four kinds of index are kept apart: item index (a view's column), record index (a record
// of the storage; negative for internal records), record-list position (a place in the
// filtered, sorted list) and row index (what a view shows: group rows and record rows).
#pragma once

#include "cx/data/cxCustomDataFilter.h"
#include "cx/data/cxCustomDataKeys.h"
#include "cx/data/cxCustomDataSearch.h"
#include "cx/data/cxCustomDataSummary.h"
#include "cx/data/cxDataConsts.h"
#include "cx/data/cxDataStorage.h"

#include "platform/core/classes.h"
#include "platform/core/owned.h"

#include <utility>
#include <vector>

BRI_EXCEPTION(EcxInvalidDataControllerOperation, Exception)

// No record: distinct from -1, since negative record indexes are internal records.
constexpr int cxNullEditingRecordIndex = -2147483647;

class TcxCustomDataController;
class TcxCustomDataControllerInfo;
class TcxCustomDataField;
class TcxCustomDataFieldList;
class TcxCustomDataProvider;
class TcxCustomDataRelation;
class TcxCustomDataRelationList;
class TcxDataSelection;

BRI_ENUM(TcxDataSortOrder, soNone, soAscending, soDescending)
// What a data change was: one value, one whole record, a new record, a deleted record,
// everything.
BRI_ENUM(TcxDataChange, dcField, dcRecord, dcNew, dcDeleted, dcTotal)
// Where an edit value comes from or goes to.
BRI_ENUM(TcxDataEditValueSource, evsValue, evsText, evsKey)
BRI_ENUM(TcxDataControllerOption, dcoAnsiSort, dcoCaseInsensitive, dcoAssignGroupingValues, dcoAssignMasterDetailKeys,
         dcoSaveExpanding, dcoSortByDisplayText, dcoFocusTopRowAfterSorting, dcoGroupsAlwaysExpanded, dcoImmediatePost,
         dcoInsertOnNewItemRowFocusing)
using TcxDataControllerOptions = TSet<TcxDataControllerOption, 16>;

// The notices a controller owes its view (a 16-bit set).
using TcxDataControllerChanges = uint16_t;
constexpr TcxDataControllerChanges dccLayout = 1;
constexpr TcxDataControllerChanges dccData = 2;
constexpr TcxDataControllerChanges dccFocus = 4;
constexpr TcxDataControllerChanges dccSelection = 8;
constexpr TcxDataControllerChanges dccItemLayout = 16;
constexpr TcxDataControllerChanges dccSummary = 32;
constexpr TcxDataControllerChanges dccSearch = 64;
constexpr TcxDataControllerChanges dccSorting = 128;
constexpr TcxDataControllerChanges dccGrouping = 256;
constexpr TcxDataControllerChanges dccSyncMasterRecord = 512;
constexpr TcxDataControllerChanges dccBookmark = 1024;
constexpr TcxDataControllerChanges dccUpdateRecord = 2048;

// What a controller's provider allows (GetEditOperations), a set.
constexpr int dceoAppend = 1;
constexpr int dceoDelete = 2;
constexpr int dceoEdit = 4;
constexpr int dceoInsert = 8;
constexpr int dceoShowEdit = 16;  // the provider is not active or keeps in step

// The edit under way (GetEditState), a set: inserting or else editing, and with either
// whether it is changing and whether it was modified; none when idle.
constexpr int dceInsert = 1;
constexpr int dceEdit = 2;
constexpr int dceChanging = 4;
constexpr int dceModified = 8;

// What a layout change (LayoutChanged) covers, a set: the layout, and the structure,
// whose fields are then linked again.
constexpr int dlcLayout = 1;
constexpr int dlcStructure = 2;

// A data controller's place under a master (GetDetailRole).
constexpr int drNone = 0;      // no master relation and not a pattern
constexpr int drTemplate = 1;  // the settings the per-record details copy; loads no data
constexpr int drDetail = 2;    // the detail of one master record

using TcxDataSummaryValues = std::vector<Variant>;
// Opaque values a provider-mode data source chooses for its records and items.
using TcxDataRecordHandle = void*;
using TcxDataItemHandle = void*;

// A row as a view reads it: for a group row the first record under the group and the
// group's level; for a record row the number of grouping levels.
struct TcxRowInfo {
  bool Expanded = false;
  int Level = 0;
  int RecordIndex = -1;
};

// ---------------------------------------------------------------------------------
// Change notices

class TcxUpdateControlInfo : public TObject {
  BRI_CLASS(TcxUpdateControlInfo, TObject)
};

class TcxFocusedRecordChangedInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxFocusedRecordChangedInfo, TcxUpdateControlInfo)
 public:
  TcxFocusedRecordChangedInfo(int AFocusedRecordIndex, int APrevFocusedRecordIndex, int AFocusedRowIndex,
                              int APrevFocusedRowIndex, bool ANewItemRowFocusingChanged)
      : FocusedRecordIndex(AFocusedRecordIndex),
        PrevFocusedRecordIndex(APrevFocusedRecordIndex),
        FocusedRowIndex(AFocusedRowIndex),
        PrevFocusedRowIndex(APrevFocusedRowIndex),
        NewItemRowFocusingChanged(ANewItemRowFocusingChanged) {}
  int FocusedRecordIndex, PrevFocusedRecordIndex, FocusedRowIndex, PrevFocusedRowIndex;
  bool NewItemRowFocusingChanged;
};

class TcxFocusedRowChangedInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxFocusedRowChangedInfo, TcxUpdateControlInfo)
 public:
  TcxFocusedRowChangedInfo(int AFocusedRowIndex, int APrevFocusedRowIndex)
      : FocusedRowIndex(AFocusedRowIndex), PrevFocusedRowIndex(APrevFocusedRowIndex) {}
  int FocusedRowIndex, PrevFocusedRowIndex;
};

class TcxLayoutChangedInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxLayoutChangedInfo, TcxUpdateControlInfo)
};

class TcxUpdateRecordInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxUpdateRecordInfo, TcxUpdateControlInfo)
 public:
  explicit TcxUpdateRecordInfo(int ARecordIndex) : RecordIndex(ARecordIndex) {}
  int RecordIndex;
};

class TcxDataChangedInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxDataChangedInfo, TcxUpdateControlInfo)
 public:
  TcxDataChangedInfo(TcxDataChange AKind, int AItemIndex, int ARecordIndex)
      : Kind(AKind), ItemIndex(AItemIndex), RecordIndex(ARecordIndex) {}
  TcxDataChange Kind;
  int ItemIndex, RecordIndex;
};

class TcxBookmarkChangedInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxBookmarkChangedInfo, TcxUpdateControlInfo)
};

// The rows whose selection changed; none means all.
class TcxSelectionChangedInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxSelectionChangedInfo, TcxUpdateControlInfo)
 public:
  int GetCount() const { return static_cast<int>(rowIndexes_.size()); }
  int GetRowIndex(int AIndex) const { return ListItem(rowIndexes_, AIndex); }
  void AddRowIndex(int ARowIndex) { rowIndexes_.push_back(ARowIndex); }

 private:
  std::vector<int> rowIndexes_;
};

class TcxSearchChangedInfo : public TcxUpdateControlInfo {
  BRI_CLASS(TcxSearchChangedInfo, TcxUpdateControlInfo)
};

// ---------------------------------------------------------------------------------
// Events

using TcxDataControllerNotifyEvent = TEvent<void(TcxCustomDataController* ADataController)>;
using TcxDataDetailExpandedEvent = TEvent<void(TcxCustomDataController* ADataController, int ARecordIndex)>;
using TcxDataFilterRecordEvent = TEvent<void(TcxCustomDataController* ADataController, int ARecordIndex, bool& Accept)>;
using TcxDataControllerCompareEvent =
    TEvent<void(TcxCustomDataController* ADataController, int ARecordIndex1, int ARecordIndex2, int AItemIndex,
                const Variant& V1, const Variant& V2, int& Compare)>;
using TcxDataDetailExpandingEvent =
    TEvent<void(TcxCustomDataController* ADataController, int ARecordIndex, bool& AAllow)>;
using TcxDataRecordChangedEvent =
    TEvent<void(TcxCustomDataController* ADataController, int ARecordIndex, int AItemIndex)>;
using TcxUpdateControlEvent = TEvent<void(TcxUpdateControlInfo* AInfo)>;

// ---------------------------------------------------------------------------------
// Data fields

class TcxCustomDataField : public TObject {
  BRI_CLASS(TcxCustomDataField, TObject)
 public:
  explicit TcxCustomDataField(TcxCustomDataFieldList* AFieldList);
  static TcxCustomDataField* Create(TcxCustomDataFieldList* AFieldList) { return new TcxCustomDataField(AFieldList); }
  void BeforeDestruction() override;
  ~TcxCustomDataField() override;

  virtual void Reassign(TcxCustomDataField* ASource);
  virtual void RemoveNotification(TComponent* /*AComponent*/) {}
  // Whether the field can be edited in a mode that IsItemEditable answers.
  virtual bool CanEdit(int AMode);
  virtual bool IsUnbound() { return false; }
  virtual bool IsInternalValue() { return isInternal_; }

  void BeginRecreateData();
  void EndRecreateData();
  int Index() const;
  void SetIndex(int Value);
  TcxCustomDataController* DataController() const;
  TcxCustomDataController* Notifier() const { return DataController(); }
  TcxCustomDataFieldList* FieldList() const { return fieldList_; }
  TObject* Item() const { return item_; }
  void SetItem(TObject* Value) { item_ = Value; }
  bool IsInternal() const { return isInternal_; }
  void SetIsInternal(bool Value);
  TcxValueDef* GetValueDef() const;
  TcxValueTypeClass GetValueTypeClass() const;
  void SetValueTypeClass(TcxValueTypeClass Value);
  bool IsTextStored() const;
  void SetTextStored(bool Value);
  TcxCustomDataField* ReferenceField() const { return referenceField_; }
  void SetReferenceField(TcxCustomDataField* Value);
  bool NeedConversion() const { return needConversion_; }
  void SetNeedConversion(bool Value) { needConversion_ = Value; }
  // -1 stored values, 1 values, 2 display texts: set only while sorting or grouping.
  int ConversionMark() const { return conversionMark_; }
  void SetConversionMark(int Value) { conversionMark_ = Value; }
  bool Visited() const { return visited_; }
  void SetVisited(bool Value) { visited_ = Value; }
  void NotifyLayoutChanged();

 private:
  friend class TcxCustomDataFieldList;
  TcxDataStorage* DataStorage() const;
  TcxCustomDataField* ChainEnd() const;

  TcxCustomDataFieldList* fieldList_;
  bool isInternal_ = false;
  TObject* item_ = nullptr;
  TUpdateCounter recreateLock_;
  bool needConversion_ = false;
  int conversionMark_ = 0;
  bool visited_ = false;
  TcxCustomDataField* referenceField_ = nullptr;
  bool textStored_ = false;
  TcxValueDef* valueDef_ = nullptr;
  TcxValueTypeClass valueTypeClass_ = nullptr;
};

using TcxCustomDataFieldClass = TcxCustomDataField* (*)(TcxCustomDataFieldList* AFieldList);

// Every field that is an item before every internal field.
class TcxCustomDataFieldList : public TObject {
  BRI_CLASS(TcxCustomDataFieldList, TObject)
 public:
  explicit TcxCustomDataFieldList(TcxCustomDataController* ADataController) : dataController_(ADataController) {}
  ~TcxCustomDataFieldList() override;
  virtual void RemoveNotification(TComponent* AComponent);

  void Add(TcxCustomDataField* AField);
  void RemoveField(TcxCustomDataField* AField);
  TcxCustomDataField* FindByItem(TObject* AItem) const;
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TcxCustomDataField* Items(int Index) const;
  int ItemCount() const { return Count() - internalCount_; }
  int IndexOf(const TcxCustomDataField* AField) const;
  void Move(int ACurIndex, int ANewIndex);
  TcxCustomDataController* DataController() const { return dataController_; }
  bool FieldDestroyed() const { return fieldDestroyed_; }
  void SetFieldDestroyed(bool Value) { fieldDestroyed_ = Value; }
  void RecountInternal();

 private:
  friend class TcxCustomDataField;
  TcxCustomDataController* dataController_;
  bool fieldDestroyed_ = false;
  int internalCount_ = 0;
  TWalkGuard walks_;
  std::vector<TcxCustomDataField*> items_;
};

// ---------------------------------------------------------------------------------
// Master-detail

class TcxDetailInfoObject : public TObject {
  BRI_CLASS(TcxDetailInfoObject, TObject)
 public:
  ~TcxDetailInfoObject() override { FreeObject(LinkObject); }
  TObject* LinkObject = nullptr;  // owned
  bool HasChanges = false;
};

// A master record's detail state: one link object per relation and its expansion.
class TcxDetailObject : public TObject {
  BRI_CLASS(TcxDetailObject, TObject)
 public:
  ~TcxDetailObject() override { ClearInfoObjects(); }
  void ClearInfoObjects();
  bool ClearChangedMarks();
  void FreeInfoObject(int AIndex);
  void SetInfoCount(int ACount);
  TcxDetailInfoObject* GetInfoObject(int AIndex) const;
  int InfoCount() const { return static_cast<int>(infoObjects_.size()); }
  bool IsEmpty() const;
  TObject* LinkObjectAt(int AIndex) const;
  void StoreLinkObject(int AIndex, TObject* ALinkObject);
  int ActiveRelationIndex = -1;
  bool Expanded = false;

 private:
  std::vector<TcxDetailInfoObject*> infoObjects_;
};

class TcxCustomDataRelation : public TObject {
  BRI_CLASS(TcxCustomDataRelation, TObject)
 public:
  TcxCustomDataRelation(TcxCustomDataRelationList* ARelationList, TObject* AItem);
  static TcxCustomDataRelation* Create(TcxCustomDataRelationList* ARelationList, TObject* AItem) {
    return new TcxCustomDataRelation(ARelationList, AItem);
  }
  ~TcxCustomDataRelation() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  virtual void RemoveDataField(TcxCustomDataField* /*ADataField*/) {}
  virtual void AssignRelation(TcxCustomDataRelation* /*ASource*/) {}
  void Changed();
  TcxCustomDataController* GetDataController() const;
  int Index() const;
  TcxCustomDataController* DetailDataController() const { return detailDataController_; }
  void SetDetailDataController(TcxCustomDataController* Value) { detailDataController_ = Value; }
  TObject* Item() const { return item_; }
  TcxCustomDataRelationList* RelationList() const { return relationList_; }

 private:
  TcxCustomDataController* detailDataController_ = nullptr;
  TObject* item_;
  TcxCustomDataRelationList* relationList_;
};

using TcxCustomDataRelationClass = TcxCustomDataRelation* (*)(TcxCustomDataRelationList*, TObject*);

class TcxCustomDataRelationList : public TObject {
  BRI_CLASS(TcxCustomDataRelationList, TObject)
 public:
  explicit TcxCustomDataRelationList(TcxCustomDataController* ADataController) : dataController_(ADataController) {}
  ~TcxCustomDataRelationList() override;

  TcxCustomDataRelation* Add(TObject* AItem);
  void Assign(TcxCustomDataRelationList* ASource);
  void BeginUpdate() { update_.Begin(); }
  void EndUpdate();
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TcxCustomDataRelation* Items(int Index) const;
  TcxCustomDataRelation* FindByItem(TObject* AItem) const;
  int IndexOf(const TcxCustomDataRelation* ARelation) const;
  void Changed(TcxCustomDataRelation* ARelation);
  TcxDetailObject* GetStoredDetailObject(int ARecordIndex);
  TcxDetailObject* GetDetailObject(int ARecordIndex);
  bool HasLinkObjects(int ARecordIndex, int ARelationIndex);
  bool ClearDetailObject(int ARecordIndex, int ARelationIndex);
  bool NoDetailControllers();
  void RemoveDataField(TcxCustomDataField* ADataField);
  TcxCustomDataController* DataController() const { return dataController_; }
  TcxCustomDataField* DetailObjectField() const { return detailObjectField_; }

 private:
  friend class TcxCustomDataRelation;
  void Update(TcxCustomDataRelation* ARelation);
  void StoreDetailObject(int ARecordIndex, TcxDetailObject* AObject);
  void DetachLinkDetails(TcxDetailObject* AObject);

  TcxCustomDataController* dataController_;
  TcxCustomDataField* detailObjectField_ = nullptr;
  std::vector<TcxCustomDataRelation*> items_;
  TUpdateCounter update_;
};

// ---------------------------------------------------------------------------------
// Provider

class TcxProviderDataSource;

using TcxValueDefReaderClass = TcxValueDefReader* (*)();

// Reaches, edits and watches the records of one data controller. The base class serves
// unbound mode (records in the controller's storage) and provider mode (records in a
// TcxProviderDataSource; the storage keeps one row per source record with its handle).
class TcxCustomDataProvider : public TObject {
  BRI_CLASS(TcxCustomDataProvider, TObject)
 public:
  explicit TcxCustomDataProvider(TcxCustomDataController* AOwner);
  static TcxCustomDataProvider* Create(TcxCustomDataController* AOwner) { return new TcxCustomDataProvider(AOwner); }
  ~TcxCustomDataProvider() override;

  // State
  virtual void Sort();
  virtual bool IsCustomDataSourceSupported() { return true; }
  virtual bool IsCustomSorting();
  virtual bool IsGridMode() { return false; }
  virtual bool IsActive() { return false; }
  virtual bool IsOtherInsert() { return false; }
  virtual bool IsRecordIdSupported();
  virtual bool IsSyncMode() { return false; }
  virtual bool IsDataAvailable() { return customDataSource_ != nullptr; }
  virtual bool HasFields() { return false; }
  virtual bool IsBOF() { return true; }
  virtual bool IsChanging() { return changing_; }
  virtual bool IsEditing() { return editingRecordIndex_ != cxNullEditingRecordIndex; }
  virtual bool IsEOF() { return true; }
  virtual bool IsGridModeUpdating() { return false; }
  virtual bool IsInserting() { return IsEditing() && inserting_; }
  virtual bool IsModified() { return modified_; }
  virtual bool IsImmediatePostRequired() { return !CanModify(); }

  // Navigation (grid mode)
  virtual void CheckLoadedRecord(int /*ARecordIndex*/) {}
  virtual void First() { fieldsRecreated_ = false; }
  virtual void Prev() {}
  virtual void Next() {}
  virtual void Last() {}
  virtual void MoveBy(int /*ADistance*/) {}
  virtual void Scroll(int /*ADistance*/) {}
  virtual void SavePos() {}
  virtual void RestorePos() {}

  // Edit cycle
  virtual bool CanAppend() { return CanModify(); }
  virtual bool CanDelete();
  virtual bool StartEditing(int ARecordIndex);
  virtual bool CanInsert() { return CanModify(); }
  virtual bool CanModify() { return true; }
  virtual void Append() { InsertRecord(true); }
  virtual void Cancel();
  virtual void UpdateData();
  virtual void Delete();
  virtual void DeleteRecords(const std::vector<int>& AList);
  virtual void DeleteSelection();
  virtual void Edit() { DoEdit(); }
  virtual void GetEditValue(int ARecordIndex, TcxCustomDataField* AField, Variant& AValue,
                            TcxDataEditValueSource AEditValueSource);
  virtual void Insert() { InsertRecord(false); }
  virtual void Post();
  virtual void PostEditingData();
  virtual bool SetEditValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue,
                            TcxDataEditValueSource AEditValueSource);
  virtual void BeginDeleting();
  virtual void EndDeleting();
  virtual void SetValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue);
  virtual void InitInsertingRecord(int ARecordIndex, const TcxDataSummaryValues& AGroupValues);
  virtual void BeginEdit();
  virtual void InsertRecord(bool AAppend);
  virtual void ResetChanging() { changing_ = false; }
  virtual void ResetEditing();
  virtual void ResetModified() { modified_ = false; }
  virtual void SetChanging() { changing_ = true; }
  virtual void DoEdit() { BeginEdit(); }
  virtual void SetModified() { modified_ = true; }
  virtual void BeginLocating() { locateCount_.Begin(); }
  virtual void EndLocating() { locateCount_.End(); }
  virtual void Freeze() { freezeCount_.Begin(); }
  virtual void Unfreeze() { freezeCount_.End(); }
  // A row focused while the provider is busy with the source may have to wait until it
  // is done; true when it waits.
  virtual bool DeferFocusedRow(int /*ARowIndex*/) { return false; }
  // The controller's rows are up to date and nothing locks them: what waited for that
  // may go on.
  virtual void RowsSettled() {}

  // Records
  virtual int AppendRecord();
  virtual void DeleteRecord(int ARecordIndex);
  virtual bool GetDetailHasChildren(int ARecordIndex, int ARelationIndex);
  virtual AnsiString GetDisplayText(int ARecordIndex, TcxCustomDataField* AField);
  virtual AnsiString GetBufferDisplayText(int /*ARecordIndex*/, TcxCustomDataField* /*AField*/) { return AnsiString(); }
  virtual Variant GetBufferValue(int /*ARecordIndex*/, TcxCustomDataField* /*AField*/) { return Null(); }
  virtual Variant GetRecordId(int ARecordIndex);
  virtual int GetFocusedRecordIndex() { return -1; }
  virtual Variant GetValue(int ARecordIndex, TcxCustomDataField* AField);
  virtual TcxValueDefReaderClass GetValueDefReaderClass();
  // Appends every record without moving the source's cursor, where it can (a walk would
  // end an edit open on it); false leaves the reading to the walk.
  virtual bool LoadRecordsInPlace() { return false; }
  virtual int InsertRecordAt(int ARecordIndex);
  virtual void UpdateGridModeBuffer() {}
  virtual int CompareValues(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField);
  virtual int CustomCompare(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField);
  virtual void SetDisplayText(int /*ARecordIndex*/, TcxCustomDataField* /*AField*/, const AnsiString& /*AText*/) {}
  virtual void SetRecordCount(int ACount);
  virtual void SetValueToSource(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue);

  // Told from outside
  virtual void ActiveChanged(bool AActive);
  virtual void DataChanged(TcxDataChange AChange, int AItemIndex, int ARecordIndex);
  // ADistance: how far the source's cursor moved, 0 when unknown.
  virtual void SyncFocusedRecord(int ADistance = 0);
  virtual void LayoutChanged(int AChanges);

  void LoadRecordHandles();
  void SetCustomDataSource(TcxProviderDataSource* Value);
  void SaveRecord(int ARecordIndex);
  void FreeSavedRecord();

  TcxCustomDataController* DataController() const { return dataController_; }
  TcxProviderDataSource* CustomDataSource() const { return customDataSource_; }
  // Whether the controller is inside the update of its structure (its records reloaded).
  bool InStructureUpdate() const;
  int EditingRecordIndex() const { return editingRecordIndex_; }
  int PrevEditingNeighbour() const { return prevNeighbour_; }
  int NextEditingNeighbour() const { return nextNeighbour_; }
  int InsertedRecordIndex() const { return insertedRecordIndex_; }
  void SetInsertedRecordIndex(int Value) { insertedRecordIndex_ = Value; }
  int SavedRecordIndex() const { return savedRecordIndex_; }
  bool IsLocating() const { return locateCount_.Locked(); }
  bool IsFrozen() const { return freezeCount_.Locked(); }
  bool ActiveChanging() const { return activeChanging_; }
  bool FieldsRecreated() const { return fieldsRecreated_; }
  bool DataChangedLocked() const { return dataChangedLocked_; }
  bool InInserting() const { return inInserting_; }
  bool LoadAllNeeded() const { return loadAll_; }
  void SetLoadAllNeeded(bool Value) { loadAll_ = Value; }
  // The source's handle of a record and the record of a handle (-1 when absent).
  TcxDataRecordHandle GetRecordHandleByIndex(int ARecordIndex);
  int GetRecordIndexByHandle(TcxDataRecordHandle AHandle);
  int AddRecordHandle(TcxDataRecordHandle AHandle);
  TcxDataItemHandle GetItemHandle(TcxCustomDataField* AField);
  // The record being edited left the storage: no record is being edited.
  void ForgetEditingRecord() { editingRecordIndex_ = prevNeighbour_ = nextNeighbour_ = cxNullEditingRecordIndex; }
  // The internal records were cleared under the provider.
  void ForgetInternalRecords();

 protected:
  bool activeChanging_ = false;
  bool changing_ = false;
  TcxProviderDataSource* customDataSource_ = nullptr;
  bool dataChangedLocked_ = false;
  TcxCustomDataController* dataController_;
  int editingRecordIndex_ = cxNullEditingRecordIndex;
  int prevNeighbour_ = cxNullEditingRecordIndex;
  int nextNeighbour_ = cxNullEditingRecordIndex;
  int insertedRecordIndex_ = -1;
  bool inUpdateData_ = false;
  TUpdateCounter locateCount_;
  TUpdateCounter freezeCount_;
  bool modified_ = false;
  bool fieldsRecreated_ = false;
  int savedRecordIndex_ = 0;
  bool inInserting_ = false;
  bool inserting_ = false;
  bool loadAll_ = false;

 private:
  TcxProviderDataSource* Source();
};

using TcxCustomDataProviderClass = TcxCustomDataProvider* (*)(TcxCustomDataController* AOwner);

// What a user object implements to serve provider mode. The provider registers itself as
// the calling one right before every call, so one source can serve several providers.
class TcxProviderDataSource : public TObject {
  BRI_CLASS(TcxProviderDataSource, TObject)
 public:
  TcxProviderDataSource() = default;
  ~TcxProviderDataSource() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  virtual TcxDataRecordHandle AppendRecord() { return nullptr; }
  virtual void Sort() {}
  virtual void DeleteRecord(TcxDataRecordHandle /*ARecordHandle*/) {}
  virtual bool GetDetailHasChildren(int /*ARecordIndex*/, int /*ARelationIndex*/) { return false; }
  virtual AnsiString GetDisplayText(TcxDataRecordHandle ARecordHandle, TcxDataItemHandle AItemHandle);
  // A pointer to the stored value, as the value type's CompareData takes it; False: Null.
  virtual bool GetValueData(TcxDataRecordHandle /*ARecordHandle*/, TcxDataItemHandle /*AItemHandle*/,
                            const void*& /*AData*/) {
    return false;
  }
  virtual TcxDataItemHandle GetItemHandle(int AItemIndex);
  virtual bool IsInsertSupported() { return false; }
  virtual Variant GetRecordId(TcxDataRecordHandle /*ARecordHandle*/) { return Null(); }
  virtual Variant GetValue(TcxDataRecordHandle /*ARecordHandle*/, TcxDataItemHandle /*AItemHandle*/) { return Null(); }
  virtual TcxDataRecordHandle InsertRecord(TcxDataRecordHandle /*ABeforeRecordHandle*/) { return nullptr; }
  virtual bool IsCustomSorting() { return false; }
  virtual bool IsNativeCompare() { return false; }
  virtual bool IsCustomCompare() { return false; }
  virtual bool IsRecordIdSupported() { return false; }
  // Hands every record's handle over with AddRecordHandle.
  virtual void LoadRecordHandles() {}
  virtual int CompareValues(TcxDataRecordHandle /*A*/, TcxDataRecordHandle /*B*/, TcxDataItemHandle /*AItemHandle*/) {
    return 0;
  }
  virtual void SetRecordCount(int /*ACount*/) {}
  virtual void SetValue(TcxDataRecordHandle /*ARecordHandle*/, TcxDataItemHandle /*AItemHandle*/,
                        const Variant& /*AValue*/) {}

  // The provider calling now (or the first one attached) and its controller.
  TcxCustomDataProvider* CurrentProvider() const { return currentProvider_ ? currentProvider_ : provider_; }
  TcxCustomDataController* DataController() const;
  void AddRecordHandle(TcxDataRecordHandle AHandle);
  int ProviderCount() const { return static_cast<int>(providers_.size()); }
  // Tells every attached controller that its data changed as a whole.
  void DataChanged();

 private:
  friend class TcxCustomDataProvider;
  TcxCustomDataProvider* currentProvider_ = nullptr;
  TcxCustomDataProvider* provider_ = nullptr;
  TWalkGuard walks_;
  std::vector<TcxCustomDataProvider*> providers_;
};

// ---------------------------------------------------------------------------------
// Sorting and grouping lists, groups, focus, expansion, selection

// The list quicksort of record lists and groups: Hoare partition around the value of the
// middle element. Not stable (callers add a final tie-break); the bounds are guarded, so a
// comparer that contradicts itself cannot run off the list.
template <class T, class Compare>
void cxQuickSortList(std::vector<T>& AList, int ALeft, int ARight, Compare& ACompare) {
  while (ALeft < ARight) {
    int i = ALeft, j = ARight;
    T pivot = AList[static_cast<size_t>((ALeft + ARight) / 2)];
    do {
      while (i < ARight && ACompare(AList[static_cast<size_t>(i)], pivot) < 0) ++i;
      while (j > ALeft && ACompare(AList[static_cast<size_t>(j)], pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(AList[static_cast<size_t>(i)], AList[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (ALeft < j) cxQuickSortList(AList, ALeft, j, ACompare);
    ALeft = i;
  }
}

struct TcxDataSortInfo {
  TcxCustomDataField* Field = nullptr;
  TcxDataSortOrder SortOrder = soNone;
};

class TcxSortingFieldList : public TObject {
  BRI_CLASS(TcxSortingFieldList, TObject)
 public:
  virtual void ChangeSorting(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder);
  void Add(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder);
  void Insert(int AIndex, TcxCustomDataField* AField, TcxDataSortOrder ASortOrder);
  void Delete(int AIndex);
  void Remove(TcxCustomDataField* AField);
  void Move(int ACurIndex, int ANewIndex);
  void SetSortOrder(int AIndex, TcxDataSortOrder ASortOrder);
  void Clear();
  int Find(const TcxCustomDataField* AField) const;
  TcxDataSortOrder GetSortOrder(const TcxCustomDataField* AField) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TcxDataSortInfo GetItem(int AIndex) const;
  const TcxDataSortInfo& Item(int AIndex) const { return ListItem(items_, AIndex); }
  void CheckField(TcxCustomDataField* AField);
  void AppendMissing(TcxSortingFieldList* AList);
  void ChangeGroupIndex(TcxCustomDataField* AField, int AIndex);
  TNotifyEvent OnChanged;

 protected:
  void Changed();

 private:
  std::vector<TcxDataSortInfo> items_;
};

class TcxGroupingFieldList : public TcxSortingFieldList {
  BRI_CLASS(TcxGroupingFieldList, TcxSortingFieldList)
 public:
  // A grouping field is always sorted: soNone counts as soAscending.
  void ChangeSorting(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder) override;
  void SyncSortOrders(TcxSortingFieldList* ASortingList);
};

struct TcxDataGroupInfo {
  int RowIndex = 0;
  bool Expanded = false;
  int Level = 0;
  // Non-leaf groups: item indexes of the children; leaf groups: record-list positions.
  int BeginRecordListIndex = 0;
  int EndRecordListIndex = 0;
  Variant SummaryValues;
  // The grouping value when the groups were built: a change of the group's first record
  // cannot make the group answer for another one before it is rebuilt.
  Variant Value;
};

// The group tree as a flat pre-order list of groups with row numbers.
class TcxDataGroups : public TObject {
  BRI_CLASS(TcxDataGroups, TObject)
 public:
  int ChildCount(int AGroupIndex) const;
  int ChildGroupIndex(int AGroupIndex, int AIndex) const;
  int ChildRecordListIndex(int AGroupIndex, int AIndex) const;
  int GroupIndexByRowIndex(int ARowIndex) const;
  int LevelOf(int AGroupIndex) const;
  int FindByRowIndex(int ARowIndex, int& ALastBefore) const;
  int LeafGroupByPosition(int ARecordListIndex, int ALevel) const;
  // The leaf group whose records include the position, -1 when none.
  int LeafGroupOfPosition(int ARecordListIndex) const;
  int ParentOf(int AGroupIndex) const;
  bool ExpandParents(int AGroupIndex, bool AIncludeSelf);
  void SetAllExpanded(bool Value);
  int RowCount() const;
  // The record-list position of a row's first record.
  void GetRowInfo(int ARowIndex, TcxRowInfo& ARowInfo, int& ARecordListIndex) const;
  void SortBySummary();
  void AddField(TcxCustomDataField* AField) { fields_.push_back(AField); }
  TcxDataGroupInfo& AddGroup();
  void Clear();
  TcxCustomDataField* Field(int ALevel) const { return ListItem(fields_, ALevel); }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TcxDataGroupInfo& Item(int AIndex) { return ListItem(items_, AIndex); }
  const TcxDataGroupInfo& Item(int AIndex) const { return ListItem(items_, AIndex); }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  bool IsLeaf(int AGroupIndex) const { return Item(AGroupIndex).Level == FieldCount() - 1; }
  void RebuildRowIndexes();
  // Indexes the leaf groups by position once the groups are built.
  void IndexPositions(int ARecordListCount);
  int SummaryItemIndex = -1;
  TcxDataSortOrder SummarySortOrder = soNone;

 private:
  std::vector<TcxCustomDataField*> fields_;
  std::vector<TcxDataGroupInfo> items_;
  std::vector<int> leafOfPosition_;
};

class TcxDataFocusingInfo : public TObject {
  BRI_CLASS(TcxDataFocusingInfo, TObject)
 public:
  explicit TcxDataFocusingInfo(TcxCustomDataControllerInfo* AInfo) : dataControllerInfo_(AInfo) {}
  void Assign(TcxDataFocusingInfo* ASource);
  void Clear();
  bool IsEqual(TcxDataFocusingInfo* AInfo) const;
  void UpdateFromProvider();
  bool Changed = false;
  int Level = -1;
  bool PrevNewItemRowFocused = false;
  int PrevRecordIndex = -1;
  int RecordIndex = -1;
  int RowIndex = -1;

 private:
  TcxCustomDataControllerInfo* dataControllerInfo_;
};

struct TcxDataExpandingInfo {
  int Level = 0;
  Variant Value;
  Byte State = 0;  // 1 was expanded, 2 was selected
};

class TcxDataExpandingInfos : public TObject {
  BRI_CLASS(TcxDataExpandingInfos, TObject)
 public:
  void AddField(TcxCustomDataField* AField);
  void AddEntry(int ALevel, const Variant& AValue, Byte AState) { entries_.push_back({ALevel, AValue, AState}); }
  void CheckField(TcxCustomDataField* AField);
  void Clear();
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TcxCustomDataField* Field(int AIndex) const { return ListItem(fields_, AIndex); }
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  const TcxDataExpandingInfo& Entry(int AIndex) const { return ListItem(entries_, AIndex); }
  Byte SaveStates = 0;  // 1 expansion saved, 2 selection saved

 private:
  std::vector<TcxCustomDataField*> fields_;
  std::vector<TcxDataExpandingInfo> entries_;
};

struct TcxDataSelectionInfo {
  int Level = 0;        // -1 for a group row
  int RecordIndex = 0;  // the group item index for a group row
  int RowIndex = 0;
};

class TcxDataSelection : public TObject {
  BRI_CLASS(TcxDataSelection, TObject)
 public:
  explicit TcxDataSelection(TcxCustomDataController* ADataController) : dataController_(ADataController) {}
  static TcxDataSelection* Create(TcxCustomDataController* ADataController) {
    return new TcxDataSelection(ADataController);
  }
  virtual void ClearAnchor() { AnchorRowIndex = -1; }
  virtual void InternalAdd(int AIndex, int ARowIndex, int ALevel, int ARecordIndex);
  virtual void InternalClear();
  virtual void InternalDelete(int AIndex);
  virtual void ResizeEntries(int ACount);
  virtual void Add(int AIndex, int ARowIndex, int ALevel, int ARecordIndex);
  virtual bool FindByRowIndex(int ARowIndex, int& AIndex) const;

  void Delete(int AIndex);
  void Clear();
  void ClearAll();
  bool IsRowSelected(int ARowIndex) const;
  int FindDataRow(int ARecordIndex) const;
  int FindGroupRow(int AGroupIndex) const;
  bool IsRecordSelected(int ARecordIndex) const { return FindDataRow(ARecordIndex) >= 0; }
  void Sort();
  void DropMissingRecords(const std::vector<int>& ARecordList);
  int GetCount() const { return static_cast<int>(items_.size()); }
  const TcxDataSelectionInfo& GetItem(int AIndex) const { return ListItem(items_, AIndex); }
  TcxDataSelectionInfo& ItemRef(int AIndex) { return ListItem(items_, AIndex); }
  TcxCustomDataController* DataController() const { return dataController_; }
  int AnchorRowIndex = -1;
  TNotifyEvent OnChanged;

 protected:
  void Changed();

 private:
  TcxCustomDataController* dataController_;
  std::vector<TcxDataSelectionInfo> items_;
};

using TcxDataSelectionClass = TcxDataSelection* (*)(TcxCustomDataController* ADataController);

// Grouping by item index, for the layers above.
class TcxDataControllerGroups : public TObject {
  BRI_CLASS(TcxDataControllerGroups, TObject)
 public:
  explicit TcxDataControllerGroups(TcxCustomDataController* ADataController) : dataController_(ADataController) {}
  void ChangeGroupIndex(int AItemIndex, int AGroupIndex);
  int GetGroupingItemCount() const;
  int GetGroupingItemIndex(int ALevel) const;
  int GetItemGroupIndex(int AItemIndex) const;
  int GetChildCount(int AGroupIndex) const;
  int GetChildGroupIndex(int AGroupIndex, int AIndex) const;
  int GetChildRecordIndex(int AGroupIndex, int AIndex) const;
  int GetGroupIndexByRowIndex(int ARowIndex) const;
  int GetLevel(int AGroupIndex) const;
  void GetRecordIndexes(int ARowIndex, std::vector<int>& AList) const;

 private:
  TcxDataGroups* Groups() const;
  TcxCustomDataController* dataController_;
};

// ---------------------------------------------------------------------------------
// Controller info: records into rows

// Pending work of the recalculation pipeline (a 16-bit set).
constexpr uint16_t dciData = 1;
constexpr uint16_t dciGrouping = 2;
constexpr uint16_t dciSorting = 4;
constexpr uint16_t dciFocusedRow = 8;
constexpr uint16_t dciItem = 16;
constexpr uint16_t dciExpanding = 32;
constexpr uint16_t dciProviderFocus = 64;
constexpr uint16_t dciSelection = 128;
constexpr uint16_t dciSummary = 256;
constexpr uint16_t dciFocusMarked = 512;

class TcxCustomDataControllerInfo : public TObject {
  BRI_CLASS(TcxCustomDataControllerInfo, TObject)
 public:
  explicit TcxCustomDataControllerInfo(TcxCustomDataController* ADataController);
  ~TcxCustomDataControllerInfo() override;

  virtual void CheckSelection();
  virtual void Update();

  // Locking and marks
  void BeginUpdate() { update_.Begin(); }
  void EndUpdate();
  void CheckUpdate();
  bool IsLocked() const { return update_.Locked() || inUpdate_; }
  // ARecordIndex: the one record whose values changed, -1 when it may be any.
  void DataChanged(int ARecordIndex = -1);
  void UpdateFocusFromProvider();
  void SummaryChanged(bool ARedrawOnly);
  void ExpandingChanged();
  void MarkFocusChanged(bool APrevChanged);
  uint16_t Marks() const { return marks_; }

  // Fields
  void RemoveField(TcxCustomDataField* AField);
  void UpdateField(TcxCustomDataField* AField);

  // Sorting and grouping
  void ChangeSortIndex(TcxCustomDataField* AField, int AIndex);
  void ChangeSorting(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder);
  void ClearSorting(bool AKeepGroupedItems);
  void ChangeGroupIndex(TcxCustomDataField* AField, int AIndex);

  // Rows
  int GetRowCount() const;
  void CheckRowIndex(int ARowIndex) const;
  TcxRowInfo GetRowInfo(int ARowIndex) const;
  int GetRowIndexByRecordIndex(int ARecordIndex, bool AMakeVisible);
  int GetNearestRowIndex(int ARowIndex) const;
  int GetRecordListCount() const { return static_cast<int>(recordList_.size()); }
  int GetRecordIndexByPosition(int APosition) const;
  int GetPositionOfRecord(int ARecordIndex) const;
  bool IsGrouped() const { return groups_->ItemCount() > 0; }
  bool GroupsAlwaysExpanded() const;

  // Selection
  void ChangeRowSelection(int ARowIndex, bool ASelection);
  void ClearSelection();
  void ClearSelectionAnchor();
  int GetSelectedCount() const;
  int GetSelectedRowIndex(int AIndex) const;
  bool IsRowSelected(int ARowIndex) const;

  // Focus
  void ChangeFocusedRowIndex(int ARowIndex);
  void ResetFocusing(int ARowIndex);
  int GetFocusedRowIndex() const { return focusingInfo_->RowIndex; }
  int GetFocusedRecordIndex() const;
  int GetPrevFocusedRowIndex() const { return prevFocusingInfo_->RowIndex; }
  int GetPrevFocusedRecordIndex() const { return prevFocusingInfo_->RecordIndex; }
  bool PrevFocusChanged() const { return prevFocusingInfo_->Changed; }
  bool CanFocusRow(int ARowIndex);
  void ChangeFocusedRow(int ARowIndex, bool AForce);
  // The notice has reported the focus: the previous focus becomes the current one.
  void CommitPrevFocus() { prevFocusingInfo_->Assign(focusingInfo_); }

  TcxCustomDataController* DataController() const { return dataController_; }
  TcxDataGroups* Groups() const { return groups_; }
  TcxDataExpandingInfos* ExpandingInfos() const { return expandingInfos_; }
  TcxDataFocusingInfo* FocusingInfo() const { return focusingInfo_; }
  TcxDataFocusingInfo* PrevFocusingInfo() const { return prevFocusingInfo_; }
  TcxGroupingFieldList* GroupingFieldList() const { return groupingFieldList_; }
  TcxSortingFieldList* SortingFieldList() const { return sortingFieldList_; }
  TcxSortingFieldList* TotalSortingFieldList() const { return totalSortingFieldList_; }
  TcxDataSelection* Selection() const { return selection_; }
  const std::vector<int>& RecordList() const { return recordList_; }
  bool Focusing() const { return focusing_; }

 private:
  void GroupingChanged(TObject* Sender);
  void SortingChanged(TObject* Sender);
  void SelectionChanged(TObject* Sender);
  // True when what judged the records changed them meanwhile.
  bool Filter();
  void Sort();
  void Group();
  void PrepareConversion(bool APrepare);
  void FocusTopRowAfterSorting();
  void SaveExpanding();
  void RestoreExpanding();
  int FindSavedGroup(const std::vector<int>& AChildren, int& ACursor, int ALevel, const Variant& AValue);
  void RemapSelection();
  void RefindFocusedRow();
  int RowOfFocusedRecord(bool AMakeVisible);
  int RowOfRecordNearestVisible(int ARecordIndex, int ALevel);
  bool RowShowsRecord(int ARowIndex, int ARecordIndex, int ALevel) const;
  void RederiveFocus();
  void Notify();
  void BuildRecordList();
  // The stored keys of the sort entries, compared without the controller where
  // CanCompareBySortKeys allows: a sort and the grouping after it then read compact
  // elements in place instead of record buffers.
  struct TSortKeyColumn {
    int kind = 0;  // 0 ask the controller; 1 no values; 2 integers; 3 doubles; 4 texts; 5 other
    const TcxValueType* type = nullptr;
    int offset = 0;
    bool buffered = false;
  };
  static constexpr int kDecoratedKeys = 3;
  // A record with the keys of the leading entries, each an unsigned number in the order of
  // its values: an integer with its sign bit flipped, or a text's first eight bytes.
  // A text's next word orders what follows them: its next seven bytes, then a code in
  // the low byte for no text (2) and the lengths up to 15 (3 to 18: of two texts with
  // the same bytes the shorter is a prefix of the longer), 19 for longer texts, whose
  // order is then open.
  static constexpr uint64_t kLongText = 19;
  struct TSortElement {
    uint64_t key[kDecoratedKeys];
    uint64_t next[kDecoratedKeys];
    uint8_t state[kDecoratedKeys];  // 0 no buffer, 1 Null, 2 a value
    int record;
    // A longer text's value, read again before each sort: ties on the first bytes compare
    // it without finding the record's buffer twice per comparison.
    const void* ref[kDecoratedKeys];
  };
  // An element packed for the sort itself: the leading entries' keys as words that order
  // as unsigned numbers, a descending entry's inverted. Equal words decide nothing more
  // when the top bit of the position says so (a text longer than the words hold, or
  // entries left out); otherwise only the record indexes are left to compare.
  static constexpr int kPackedWords = 4;
  static constexpr uint32_t kPackedOpen = 0x80000000u;
  struct TPackedElement {
    uint64_t word[kPackedWords];
    uint32_t position;  // in elements_
    int record;
  };
  // AComplete: every entry is packed, so that the words and the record indexes decide.
  bool PackElements(std::vector<TPackedElement>& AList, bool& AComplete) const;
  // Two elements of equal words.
  int ComparePackedTie(const TPackedElement& A, const TPackedElement& B);
  const TSortElement& ElementAt(int APosition) const {
    return elements_[elementsOrder_[static_cast<size_t>(APosition)]];
  }
  void OrderElementsInPlace();
  void RefreshLongTextRefs();
  void PrepareSortKeys();
  void ReadKey(const TSortKeyColumn& ACol, int ARecord, uint64_t& ABits, const void*& ARef, uint64_t& ANext,
               uint8_t& AState) const;
  void Decorate(int ARecord, TSortElement& AElement) const;
  void DecorateRecordList();
  void UpdateElements();
  int CompareBySortEntry(int AEntry, int A, int B);
  int CompareEntryKeys(int AEntry, const TSortElement& A, const TSortElement& B);
  int CompareElements(const TSortElement& A, const TSortElement& B);
  int LeafOfRecordPosition(int APosition) const { return groups_->LeafGroupOfPosition(APosition); }
  // The row of the record at a record-list position; with AShownOnly -1 while its group
  // is collapsed or hidden.
  int RowOfPosition(int APosition, bool AShownOnly) const;
  Variant GroupValue(int AGroupIndex);

  uint16_t marks_ = 0;
  TcxCustomDataController* dataController_;
  TcxDataGroups* groups_;
  TcxDataExpandingInfos* expandingInfos_;
  bool expanding_ = false;
  bool focusing_ = false;
  TcxDataFocusingInfo* focusingInfo_;
  TcxGroupingFieldList* groupingFieldList_;
  TUpdateCounter update_;
  TcxDataFocusingInfo* prevFocusingInfo_;
  std::vector<int> recordList_;
  TcxDataSelection* selection_;
  TcxSortingFieldList* sortingFieldList_;
  TcxSortingFieldList* totalSortingFieldList_;
  bool inUpdate_ = false;
  // While the order and the groups are made: whether the records changed meanwhile.
  const TcxRecordWatch* orderWatch_ = nullptr;
  // The sorted order of the last recalculation, when it held every record: a change of
  // one record re-sorts it in linear time.
  std::vector<int> lastSortedList_;
  int lastSortedRecordCount_ = -1;
  std::vector<TSortKeyColumn> sortKeys_;
  bool sortKeysReady_ = false;
  int decorated_ = 0;
  bool decoratedText_[kDecoratedKeys] = {};
  bool decoratedDescending_[kDecoratedKeys] = {};
  // The record list decorated, in its order. It outlives a recalculation: when only one
  // record changed since, the next one decorates that record alone.
  std::vector<TSortElement> elements_;
  // The element of each record-list position: a packed sort reorders these alone.
  std::vector<uint32_t> elementsOrder_;
  // Kept from sort to sort: made anew, its memory was most of a sort's time.
  std::vector<TPackedElement> packed_;
  bool elementsReady_ = false;                // elements_ follows the record list, through elementsOrder_
  std::vector<TSortKeyColumn> elementsKeys_;  // what elements_ holds keys of
  std::vector<TcxCustomDataField*> elementsFields_;
  int elementsDecorated_ = 0;
  static constexpr int kNoRecordChanged = -2;
  int changedRecord_ = kNoRecordChanged;  // since the last recalculation; -1 any
  int updateChangedRecord_ = -1;
  // The edited record keeps its place while it changes: it sorts as its next row (the
  // proxy), or after everything in the last row.
  int editedRecord_ = cxNullEditingRecordIndex;
  bool editedLast_ = false;
  TSortElement proxy_{};
};

// ---------------------------------------------------------------------------------
// The controller

class TcxDataControllerNotifier : public TComponent {
  BRI_CLASS(TcxDataControllerNotifier, TComponent)
 public:
  explicit TcxDataControllerNotifier(TcxCustomDataController* ADataController)
      : TComponent(nullptr), dataController_(ADataController) {}
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TcxCustomDataController* dataController_;
};

class TNotifyEventItem : public TObject {
  BRI_CLASS(TNotifyEventItem, TObject)
 public:
  TNotifyEventItem(TObject* AObject, TNotifyEvent AEvent) : Object(AObject), Event(AEvent) {}
  TObject* Object;
  TNotifyEvent Event;
};

// Watches a controller through PostEditing: cleared when the controller goes.
class TcxDataListenerLink : public TObject {
  BRI_CLASS(TcxDataListenerLink, TObject)
 public:
  explicit TcxDataListenerLink(TcxCustomDataController* ADataController) : DataController(ADataController) {}
  TcxCustomDataController* DataController;
};

// Reads a record's values through its controller, for copying records.
class TcxValueDefRecordReader : public TcxValueDefReader {
  BRI_CLASS(TcxValueDefRecordReader, TcxValueDefReader)
 public:
  TcxValueDefRecordReader(TcxCustomDataController* ADataController, int ARecordIndex)
      : dataController_(ADataController), recordIndex_(ARecordIndex) {}
  AnsiString ReadDisplayText(TcxValueDef* AValueDef) override;
  Variant ReadValue(TcxValueDef* AValueDef) override;
  bool IsInternalDef(TcxValueDef* AValueDef) override;

 private:
  TcxCustomDataController* dataController_;
  int recordIndex_;
};

using TcxDataControllerEachRowProc = void (*)(void* AData, int ARowIndex, const TcxRowInfo& ARowInfo);
using TcxDataControllerEachDetailProc = void (*)(void* AData, TcxCustomDataController* ADataController);

class TcxCustomDataController : public TPersistent {
  BRI_CLASS(TcxCustomDataController, TPersistent)
  friend class TcxDataControllerSearch;  // the search state is the controller's
  // The data layer's own classes work the controller from inside, through its hooks:
  friend class TcxCustomDataControllerInfo;         // the recalculation compares, filters and sets the change flags
  friend class TcxCustomDataProvider;               // the edit cycle fires the edit events and reports the changes
  friend class TcxProviderDataSource;               // a custom source hands its records over
  friend class TcxCustomDataField;                  // a field asks whether the provider holds its values
  friend class TcxCustomDataFieldList;              // a removed field's references are dropped
  friend class TcxCustomDataRelation;               // a relation reaches its detail controllers
  friend class TcxCustomDataRelationList;           // detail objects get their internal field and relations
  friend class TcxDataControllerGroups;             // grouping requests check the item and mark the change
  friend class TcxDataFocusingInfo;                 // the focus takes the provider's focused record
  friend class TcxDataControllerNotifier;           // removed components reach the fields
  friend class TcxValueDefRecordReader;             // reads another record's values as the storage does
  friend class TcxDataFilterCriteria;               // a changed filter refilters the controller
  friend class TcxDataFilterCriteriaItem;           // a condition reads the values and captions it compares
  friend class TcxDataFilterValueList;              // the value list reads an item's filter values
  friend class TcxDataSummary;                      // the summaries read values and defer their event while loading
  friend class TcxCustomDataSummaryItem;            // a summary item finds its item in another controller
  friend class TcxDataSummaryItem;                  // a summary item ends the group sorting by it
  friend class TcxDataSummaryItems;                 // summary items check the items they name
  friend class TcxKeys;                             // key values are read through the key fields
  friend class TcxSaveObject;                       // expansion and selection are saved by key values
  friend class TcxDataControllerLocateObject;       // a locate compares records as a sort does
  friend class TcxDataControllerGroupLocateObject;  // a group locate marks itself for the comparisons
  friend class TcxDBDataProvider;                  // the data-set provider keeps the controller in step with the cursor
  friend class TcxDBDataFilterCriteria;            // the data-set filter checks the controller's state first
  friend class TcxDBDataRelation;                  // a detail reads its master's key values
  friend class TcxCustomDataControllerTestAccess;  // each test program's reach into the hooks

 public:
  explicit TcxCustomDataController(TComponent* AOwner);
  // A controller is made with Create: its objects come from the class answers of the
  // most derived class, so construction finishes in AfterConstruction.
  template <class C, class... A>
  static C* Create(A&&... Args) {
    C* c = new C(std::forward<A>(Args)...);
    auto undo = OnFailure([c] { c->Free(); });
    c->AfterConstruction();
    return c;
  }
  virtual void AfterConstruction();
  void BeforeDestruction() override;
  ~TcxCustomDataController() override;

  void Assign(TPersistent* Source) override;

  // What may be edited, and the edit under way
  virtual int GetEditOperations();
  virtual int GetEditState();

  // Updates
  virtual TcxDataFilterCriteria* CreateFilterCriteria();
  virtual void AddItem(TObject* AItem);
  virtual bool RefreshIfItemSorted(int AItemIndex);
  virtual void FlushDeferredNotifications();
  virtual void RemoveItem(TObject* AItem);
  virtual void UpdateItemIndexes();
  virtual bool ExecuteAction(TObject* /*Action*/) { return false; }
  virtual bool UpdateAction(TObject* /*Action*/) { return false; }

  // Item settings
  virtual void ChangeItemTextStored(int AItemIndex, bool AStored);
  virtual void ChangeValueTypeClass(int AItemIndex, TcxValueTypeClass AValueTypeClass);
  virtual int GetItemCount();
  virtual bool GetItemTextStored(int AItemIndex);

  // Records
  virtual AnsiString GetDisplayText(int ARecordIndex, int AItemIndex);
  virtual int GetRecordCount();
  virtual Variant GetRecordId(int ARecordIndex);
  virtual Variant GetValue(int ARecordIndex, int AItemIndex);
  virtual void SetDisplayText(int ARecordIndex, int AItemIndex, const AnsiString& AText);
  virtual void SetRecordCount(int ARecordCount);
  virtual void SetValue(int ARecordIndex, int AItemIndex, const Variant& AValue);
  int AppendRecord();
  void InsertRecord(int ARecordIndex);
  void DeleteRecord(int ARecordIndex);

  // Editing
  virtual void Append();
  virtual void Cancel();
  virtual bool StartItemEditing(int AItemIndex);
  virtual void DeleteFocused();
  virtual void DeleteSelection();
  virtual void Edit();
  virtual Variant GetEditValue(int AItemIndex, TcxDataEditValueSource AEditValueSource);
  virtual void Insert();
  virtual void PostEditing();
  virtual void UpdateData();
  virtual void RefreshExternalData() {}
  virtual bool SetEditValue(int AItemIndex, const Variant& AValue, TcxDataEditValueSource AEditValueSource);
  virtual int GetEditingRecordIndex();
  virtual int GetNewItemRecordIndex();

  // Master-detail
  TcxCustomDataController* GetMasterDataController() const;
  int GetMasterRecordIndex() const { return masterRecordIndex_; }
  TcxCustomDataRelation* GetMasterRelation() const { return masterRelation_; }
  bool IsDetail() const { return masterRelation_ != nullptr; }
  bool IsDetailTemplate() const { return GetDetailRole() == drTemplate; }
  TcxCustomDataController* GetRootDataController();
  TcxCustomDataController* GetPatternDataController();
  TObject* GetDetailLinkObjectOf(int ARecordIndex, int ARelationIndex);
  TcxCustomDataController* GetDetailDataControllerOf(int ARecordIndex, int ARelationIndex);
  virtual void ChangeMasterRelation(TcxCustomDataRelation* ARelation, int AMasterRecordIndex);
  void SetMasterRelation(TcxCustomDataRelation* ARelation, bool AIsPattern);
  void SetIsPattern(bool Value);
  void DetailDataChanged(TObject* ARelationItem);
  void ClearDetailLinkObjects();
  void ClearDetailsChangedMarks();
  bool GetNoPattern() const { return noPattern_; }
  void SetNoPattern(bool Value) { noPattern_ = Value; }

  // Rows, focus and selection
  int GetRowCount() const { return info_->GetRowCount(); }
  TcxRowInfo GetRowInfo(int ARowIndex) const { return info_->GetRowInfo(ARowIndex); }
  int GetRowIndexByRecordIndex(int ARecordIndex, bool AMakeVisible);
  int GetFilteredRecordCount() const { return info_->GetRecordListCount(); }
  int GetFilteredRecordIndex(int APosition) const { return info_->GetRecordIndexByPosition(APosition); }
  bool ChangeFocusedRowIndex(int ARowIndex);
  void ChangeFocusedRecordIndex(int ARecordIndex);
  int GetFocusedRowIndex() const { return info_->GetFocusedRowIndex(); }
  int GetFocusedRecordIndex() const { return info_->GetFocusedRecordIndex(); }
  void SetNewItemRowFocused(bool Value);
  bool NewItemRowFocused() const { return newItemRowFocused_; }
  bool NewItemRowShown() const { return newItemRowShown_; }
  void SetNewItemRowShown(bool Value) { newItemRowShown_ = Value; }
  bool GetMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool Value);
  void ChangeRowSelection(int ARowIndex, bool ASelection);
  void ClearSelection() { info_->ClearSelection(); }
  int GetSelectedCount() const;
  virtual int GetSelectedRowIndex(int AIndex) const;
  bool IsRowSelected(int ARowIndex) const;
  void SetFocusedSelected(bool Value);
  bool FocusedSelected() const { return focusedSelected_; }
  void ChangeSorting(int AItemIndex, TcxDataSortOrder ASortOrder);
  void ChangeSortIndex(int AItemIndex, int ASortIndex);
  void ClearSorting(bool AKeepGroupedItems);
  TcxDataSortOrder GetItemSortOrder(int AItemIndex) const;
  int GetItemSortIndex(int AItemIndex) const;
  virtual bool IsBookmarkAvailable() const { return bookmarkRecordIndex_ != -1; }
  bool IsIncrementalFiltering() const { return incrementalFilterField_ && !incrementalFilterText_.empty(); }

  // Rows, navigation, selection, bookmark, incremental filter, locating and details of
  // master records (cxCustomDataRows.cpp).
  // A group row answers for its grouping item: AItemIndex becomes that item.
  AnsiString GetRowDisplayText(const TcxRowInfo& ARowInfo, int& AItemIndex);
  Variant GetRowValue(const TcxRowInfo& ARowInfo, int AItemIndex);
  // Every row, or every selected row in selection order.
  virtual void ForEachRow(bool ASelectedOnly, TcxDataControllerEachRowProc AProc, void* AData);
  int GetNearestRowIndex(int ARowIndex) const { return info_->GetNearestRowIndex(ARowIndex); }
  // -1 for a record the filter hides.
  int GetRecordListPosition(int ARecordIndex) const { return info_->GetPositionOfRecord(ARecordIndex); }
  int GetLastRecordIndex();
  void GotoFirst();
  void GotoLast();
  void GotoNext();
  void GotoPrev();
  void MoveBy(int ADistance);
  void Scroll(int ADistance);
  bool IsBOF();
  bool IsEOF();
  void FocusFirstRowIfNone();
  // A view became the focused one (nothing here).
  virtual void SyncOnActivation() {}
  // What identifies a record across data changes: here its index.
  virtual Variant GetRecordIndexValue(int ARecordIndex) { return Variant(ARecordIndex); }
  virtual void SelectAll();
  void SelectRows(int AStartRowIndex, int AEndRowIndex);
  virtual void SelectFromAnchor(int ARowIndex, bool AKeepSelection);
  virtual void SetSelectionAnchor(int ARowIndex);
  virtual int GetSelectionAnchorRowIndex() const { return info_->Selection()->AnchorRowIndex; }
  virtual bool HasSelectionAnchor() const { return GetSelectionAnchorRowIndex() != -1; }
  void SyncSelectionWithFocus();
  void SelectFocusedRowOnly();
  // Asking for it clears the selection anchor.
  TcxDataSelection* GetSelection();
  // The first record that passes, -1 when none does.
  int SetIncrementalFilter(int AItemIndex, const AnsiString& AText);
  void ResetIncrementalFilter();
  bool ChangeIncrementalFilterText(const AnsiString& AText);
  const AnsiString& GetIncrementalFilterText() const { return incrementalFilterText_; }
  void SaveBookmark();
  void GotoBookmark();
  void ClearBookmark();
  virtual bool IsBookmarkRow(int ARowIndex);
  // Over record-list positions from AStartPosition; the record found, -1 when none.
  int LocateByText(int AStartPosition, int AItemIndex, bool AForward, bool AWrap, bool APartial,
                   const AnsiString& AText);
  bool GetDetailExpanding(int ARecordIndex);
  bool ChangeDetailExpanding(int ARecordIndex, bool AExpanded);
  int GetDetailActiveRelationIndex(int ARecordIndex);
  void ChangeDetailActiveRelationIndex(int ARecordIndex, int ARelationIndex);
  // -1: every relation.
  void ClearDetailLinkObject(int ARecordIndex, int ARelationIndex);
  bool HasDetailLinkObject(int ARecordIndex, int ARelationIndex);
  void CollapseDetails();
  // Every detail controller of the relation, reached from the root master.
  void ForEachDetail(TcxCustomDataRelation* ARelation, TcxDataControllerEachDetailProc AProc, void* AData);

  // What the filter, the summaries and the key save ask of the controller.
  TObject* GetGroupSortingSummaryItem() const { return groupSortingSummaryItem_; }
  // Groups ordered by the values of one group summary item (nullptr: by their own values).
  void SetGroupSummarySorting(TObject* AItem, TcxDataSortOrder ASortOrder);

  // The "DataController1" stream of the records (cxCustomDataStream.cpp).
  void SaveToStream(TStream* AStream);
  void LoadFromStream(TStream* AStream);

  // Non-virtual operations
  void BeginUpdate();
  void EndUpdate();
  void BeginFullUpdate();
  void EndFullUpdate();
  void AddDataChangedListener(TObject* AObject, TNotifyEvent AEvent);
  void RemoveDataChangedListener(TObject* AObject, TNotifyEvent AEvent);
  void LockForClient() { clientLockCount_.Begin(); }
  void UnlockForClient() { clientLockCount_.End(); }
  bool IsClientLocked() const { return clientLockCount_.Locked(); }
  void BeginProviderLocate();
  void EndProviderLocate();
  TcxValueTypeClass GetItemValueTypeClass(int AItemIndex);
  void Refresh() { DoRefresh(); }
  TcxDataControllerOptions GetOptions() const { return options_; }
  void SetOptions(TcxDataControllerOptions Value);
  bool IsEditing();
  bool IsNewItemRowEditing();
  bool IsGridMode();
  TcxCustomDataRelationList* GetRelations();
  void SetOnFilterRecord(TcxDataFilterRecordEvent Value);
  TcxDataFilterRecordEvent OnFilterRecord() const { return onFilterRecord_; }

  TComponent* Owner() const { return owner_; }
  TcxCustomDataProvider* Provider() const { return provider_; }
  TcxDataStorage* DataStorage() const { return dataStorage_; }
  TcxCustomDataControllerInfo* DataControllerInfo() const { return info_; }
  TcxCustomDataFieldList* Fields() const { return fields_; }
  TcxDataControllerGroups* Groups() const { return groups_; }
  TcxDataFilterCriteria* Filter() const { return filter_; }
  void SetFilter(TcxDataFilterCriteria* Value) { filter_->Assign(Value); }
  TcxDataSummary* Summary() const { return summary_; }
  void SetSummary(TcxDataSummary* Value) { summary_->Assign(Value); }
  TcxDataControllerSearch* Search() const { return search_; }
  void SetFieldLinksLocked(bool Value);

  // Events
  TcxDataControllerNotifyEvent OnAfterCancel, OnAfterDelete, OnAfterInsert, OnAfterPost, OnBeforeCancel, OnBeforeInsert,
      OnBeforePost;
  TcxDataDetailExpandedEvent OnBeforeDelete, OnNewRecord, OnDetailCollapsed, OnDetailExpanded;
  TcxDataControllerCompareEvent OnCompare;
  TNotifyEvent OnDataChanged, OnGroupingChanged, OnSortingChanged;
  TcxDataDetailExpandingEvent OnDetailCollapsing, OnDetailExpanding;
  TcxDataRecordChangedEvent OnRecordChanged;
  // Set by the view: every notice goes through it.
  TcxUpdateControlEvent OnUpdateControl;

 protected:
  // Creation hooks and classes
  virtual TcxCustomDataField* CreateInternalField();
  virtual TcxCustomDataField* CreateField();
  virtual void LoadData();
  virtual int GetCurrentRecordIndex();
  virtual TcxCustomDataProviderClass GetDataProviderClass() { return &TcxCustomDataProvider::Create; }
  virtual TcxDataSelectionClass GetDataSelectionClass() { return &TcxDataSelection::Create; }
  virtual TcxCustomDataFieldClass GetFieldClass() { return &TcxCustomDataField::Create; }
  virtual TcxDataFilterCriteriaClass GetFilterCriteriaClass() { return &TcxDataFilterCriteria::Create; }
  virtual TcxCustomDataRelationClass GetRelationClass() { return &TcxCustomDataRelation::Create; }
  virtual TcxDataSummaryClass GetSummaryClass() { return &TcxDataSummary::Create; }

  // Permissions and hooks
  virtual bool CanChangeDetailExpanding(int ARecordIndex, bool AExpanded);
  virtual bool CanFocusRecord(int ARecordIndex);
  virtual bool CanSelectRow(int /*ARowIndex*/) { return true; }
  virtual void CheckBookmark(int ARecordIndex);
  virtual void CheckBrowseMode() {}
  virtual void ResetEditingIfDeleted(int ARecordIndex);
  virtual bool CanChangeFocusedRow() { return true; }
  virtual void LoadRecord(int ASourceRecordIndex, int ATargetRecordIndex);
  virtual void ShiftDetailsAfterInsert(int ARecordIndex);
  virtual void ShiftDetailsAfterDelete(int ARecordIndex);
  virtual void DeleteRecordData(int ARecordIndex);

  // Events
  virtual void DoAfterCancel();
  virtual void DoAfterDelete();
  virtual void DoAfterInsert();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoBeforeDelete(int ARecordIndex);
  virtual void DoBeforeInsert();
  virtual void DoBeforePost();
  virtual bool DoFilterRecord(int ARecordIndex);
  virtual bool IsFilterRecordEventAssigned() { return static_cast<bool>(onFilterRecord_); }
  virtual void DoNewRecord(int ARecordIndex);
  virtual void DoDataChanged();
  virtual void DoDetailExpanding(int ARecordIndex, bool& AAllow);
  virtual void DoDetailExpanded(int ARecordIndex);
  virtual void DoDetailCollapsing(int ARecordIndex, bool& AAllow);
  virtual void DoDetailCollapsed(int ARecordIndex);

  // Values and items
  virtual bool MatchesIncrementalFilter(int ARecordIndex);
  virtual void RecordLoaded(int /*ARecordIndex*/) {}
  virtual TObject* FindItemByID(int AID);
  virtual int GetDefaultActiveRelationIndex() { return 0; }
  virtual AnsiString GetRecordDisplayText(int ARecordIndex, TcxCustomDataField* AField);
  virtual int GetItemID(TObject* /*AItem*/) { return -1; }
  virtual Variant GetKeyValues(int ARecordIndex, const std::vector<TcxCustomDataField*>& AKeyFields);
  virtual Variant GetRecordValue(int ARecordIndex, TcxCustomDataField* AField);
  virtual void GetKeyFields(std::vector<TcxCustomDataField*>& /*AList*/) {}
  virtual int GetProviderFocusedRecordIndex();
  virtual int DoGetFocusedRecordIndex() { return GetFocusedRecordIndex(); }

  // Mode queries
  virtual bool CanUseProviderValue(TcxCustomDataField* AField);
  virtual bool IsDestroying();
  virtual bool IsSingleSelect() { return !multiSelect_; }
  virtual bool IsImmediatePost();
  virtual bool IsKeyNavigation();
  virtual bool IsLoading();
  virtual bool NeedsStructureUpdate();
  virtual bool IsProviderMode();
  virtual bool IsInternalLoading() { return false; }
  virtual bool IsRecordCopyForced() { return false; }
  virtual bool IsUnboundMode();

  // Structure
  virtual void StructureChanged();
  virtual bool IsGridModeUpdating();
  virtual void DetailChangesChecked() {}
  virtual void UpdateFieldLink(TcxCustomDataField* /*AField*/) {}
  virtual void CopyValueToProvider(TcxValueDef* AValueDef, int AStorageRecordIndex, int AProviderRecordIndex);
  virtual void UpdateField(TComponent* AComponent);
  virtual void RestructureData();
  virtual bool NeedsProviderFocusSync() { return false; }
  virtual void CheckDetailChanges();
  virtual void UpdateFieldLinks();
  virtual void SyncFocusedRow();
  virtual void NotifyMasterOfChange(TcxCustomDataRelation* ARelation);
  virtual bool IsRecordIdKept() { return false; }
  virtual void ResetInternalRecords(TObject* Sender);
  virtual void RemoveFieldReferences(TcxCustomDataField* AField);
  virtual void FilterChanged();
  virtual void SummaryChanged(bool ARedrawOnly);
  virtual void ActiveChanged(bool AActive);
  virtual void DataChanged(TcxDataChange AChange, int AItemIndex, int ARecordIndex);
  virtual void LayoutChanged(int AChanges);
  virtual void DoFocusedRowChanged(int /*ARowIndex*/) {}
  virtual void ItemValueTypeClassChanged(int /*AItemIndex*/) {}
  virtual void NotifyControl(TcxUpdateControlInfo* AUpdateControlInfo);

  // Comparison
  virtual AnsiString GetSearchDisplayText(int ARecordIndex, int AItemIndex) {
    return GetDisplayText(ARecordIndex, AItemIndex);
  }
  virtual AnsiString GetFilterDisplayText(int ARecordIndex, int AItemIndex) {
    return GetDisplayText(ARecordIndex, AItemIndex);
  }
  virtual int CompareRecords(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField);
  virtual int CompareRecordIndexes(int ARecordIndex1, int ARecordIndex2);
  virtual int CompareRecordsBySortField(int ARecordIndex1, int ARecordIndex2, const TcxDataSortInfo& ASortInfo);
  virtual Variant GetSortingValue(int ARecordIndex, TcxCustomDataField* AField);
  virtual bool NeedConversionForSort(TcxCustomDataField* AField);
  virtual bool NeedsTextCompare(int AItemIndex);
  virtual bool NeedsAnsiOrCaseCompare(TcxCustomDataField* AField);
  virtual bool IsSortByDisplayText(TcxCustomDataField* AField);
  // Whether a sort may compare the field's stored values itself, as CompareRecords would
  // (no conversion, no OnCompare, records in the storage). A descendant that compares
  // otherwise in CompareRecords or CompareRecordsBySortField answers false.
  virtual bool CanCompareBySortKeys(TcxCustomDataField* AField);
  virtual bool GetItemSortByDisplayText(int /*AItemIndex*/, bool ADefault) { return ADefault; }
  // Two sorting values of a field, as CompareRecords compares them once converted.
  int CompareSortingValues(TcxCustomDataField* AField, const Variant& V1, const Variant& V2);

  // Provider bracketing
  void FreezeProvider();
  void UnfreezeProvider();
  virtual int AppendRecordFromReader(TcxValueDefReader* AReader);
  int AppendRecordFromHandle(TcxDataRecordHandle AHandle);
  virtual void UpdateGroupSummarySorting();
  virtual bool IsGroupSortedBySummary() { return groupSortingSummaryItem_ != nullptr; }

  // Updates
  virtual void BeginUpdateVirtual();
  virtual void EndUpdateVirtual();

  // Item settings
  virtual void ChangeItemNeedsConversion(int AItemIndex, bool ANeedConversion);
  virtual TObject* GetItem(int AIndex) = 0;
  virtual bool GetItemNeedsConversion(int AItemIndex);

  // Records
  virtual Variant GetGroupingValue(int ARecordIndex, TcxCustomDataField* AField) {
    return GetRecordValue(ARecordIndex, AField);
  }
  virtual void GetGroupingValues(int ARecordIndex, TcxDataSummaryValues& AValues);
  virtual void DoRefresh();

  // Editing
  virtual AnsiString GetRecordExtraText(int /*ARecordIndex*/) { return AnsiString(); }
  // The mode the item is edited in (as the editor properties' HasTextualValue answers for
  // the focused state: 0 a value, 1 a text, 2 a lookup field's key); its field decides
  // whether it can be edited so.
  virtual int IsItemEditable(int /*AItemIndex*/) { return 1; }
  virtual void ProviderDataUpdated() {}
  // The new-item row's record without making one: 0 when there is none.
  int NewItemRecordIndex() const { return newItemRecordIndex_; }
  void DeleteRecordList(std::vector<int> AList);
  // Fills a storage record with another record's values (internal ones stay).
  void ReadRecordValues(int ASourceRecordIndex, int ATargetRecordIndex);

  // Master-detail
  int GetDetailRole() const;
  virtual TObject* GetDetailLinkObject(TcxCustomDataRelation* /*ARelation*/, int /*ARecordIndex*/) { return nullptr; }
  virtual TcxCustomDataController* GetDetailDataController(TObject* /*ALinkObject*/) { return nullptr; }
  void ForEachDetailController(int ARecordIndex, void (*AProc)(TcxCustomDataController* ADetail, void* AData),
                               void* AData);

  // Rows, focus and selection
  void SetFocusedSelectedFlag(bool Value) { focusedSelected_ = Value; }
  virtual bool FocusSelectedRow(int ASelectionIndex);
  virtual void SavePos() { provider_->SavePos(); }
  virtual void RestorePos() { provider_->RestorePos(); }
  // A detail of a data set checks its master's position (nothing here).
  virtual void SyncMasterPos() {}
  virtual bool DoSaveBookmark();
  virtual void DoGotoBookmark();
  virtual void DoClearBookmark() { bookmarkRecordIndex_ = -1; }
  virtual bool IsBookmarkInvalid(int ARecordIndex);
  int BookmarkRecordIndex() const { return bookmarkRecordIndex_; }
  // The data-set controller searches its data set; nothing here.
  virtual bool GridModeLocateText(const AnsiString& /*AText*/, bool /*AForward*/, bool /*ANext*/) { return false; }

  // What the filter, the summaries and the key save ask of the controller.
  virtual Variant GetFilterDataValue(int ARecordIndex, TcxCustomDataField* AField) {
    return GetRecordValue(ARecordIndex, AField);
  }
  virtual AnsiString GetFilterItemCaption(TObject* /*AItem*/) { return AnsiString(); }
  virtual AnsiString DoGetFilterItemCaption(TObject* /*AItem*/) { return AnsiString(); }
  virtual TClass GetSummaryItemClass() { return TcxDataSummaryItem::StaticClass(); }
  virtual TClass GetSummaryGroupItemLinkClass() { return TcxDataSummaryGroupItemLink::StaticClass(); }
  // The item of this controller with the same ID as AItem.
  virtual TObject* FindSameItem(TObject* AItem) { return AItem ? FindItemByID(GetItemID(AItem)) : nullptr; }
  TcxDataFilterList* FilterList() const { return filterList_; }
  void SetAfterSummaryDeferred(bool Value) { afterSummaryDeferred_ = Value; }
  bool CreatingLinkObject() const { return creatingLinkObject_; }

  // Change delivery, structure and the recalculation's flags
  void Change(TcxDataControllerChanges AChanges);
  void CheckChanges();
  void UpdateStructure(bool AForceFields);
  void RefreshStructure(bool AForceFields);
  void LoadAll();
  void BeforeUpdate();
  void RefreshSingleSelection();
  void CheckRecordRange(int ARecordIndex);
  void CheckItemRange(int AItemIndex);
  TcxCustomDataField* FieldOfItemIndex(int AItemIndex);
  int GetRecordHandleFieldIndex() const;
  TcxCustomDataField* RecordHandleField() const { return recordHandleField_; }
  int RecordToFocusAfterDelete() const { return recordToFocusAfterDelete_; }
  void SetRecordToFocusAfterDelete(int Value) { recordToFocusAfterDelete_ = Value; }
  bool MultipleDeleting() const { return multipleDelete_; }
  void SetMultipleDeleting(bool Value) { multipleDelete_ = Value; }
  bool Notifying() const { return notifying_; }
  bool GroupingChangedFlag() const { return groupingChanged_; }
  void SetGroupingChangedFlag(bool Value) { groupingChanged_ = Value; }
  bool SortingChangedFlag() const { return sortingChanged_; }
  void SetSortingChangedFlag(bool Value) { sortingChanged_ = Value; }
  bool FocusFirstRowFlag() const { return focusFirstRow_; }
  void SetFocusFirstRowFlag(bool Value) { focusFirstRow_ = Value; }
  bool TopRowAfterLoadFlag() const { return topRowAfterLoad_; }
  void SetTopRowAfterLoadFlag(bool Value) { topRowAfterLoad_ = Value; }
  bool FilterChangedFlag() const { return filterChanged_; }
  void SetFilterChangedFlag(bool Value) { filterChanged_ = Value; }
  bool GroupLocating() const { return groupLocate_; }
  void SetGroupLocating(bool Value) { groupLocate_ = Value; }
  bool SelectionCheckFlag() const { return selectionCheck_; }
  void SetSelectionCheckFlag(bool Value) { selectionCheck_ = Value; }
  bool ChangesPending() const { return changes_ != 0; }

  void DeliverChanges();
  void ResetPendingChange();
  int CompareStoredValues(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField);
  int CompareStrings(const AnsiString& A, const AnsiString& B);
  // One setting of an item's field; the info hears of a change. Answers whether it changed.
  template <class V>
  bool ChangeFieldSetting(int AItemIndex, V (TcxCustomDataField::*Get)() const, void (TcxCustomDataField::*Set)(V),
                          V AValue);

  // Fields, in the order of the design's field table.
  bool active_ = false;
  bool afterSummaryDeferred_ = false;
  int bookmarkRecordIndex_ = -1;
  bool dataChangedDeferred_ = false;
  TUpdateCounter clientLockCount_;
  TcxDataControllerChanges changes_ = 0;
  bool filterChanged_ = false;
  bool creatingLinkObject_ = false;
  TWalkGuard walks_;
  std::vector<TNotifyEventItem*> listeners_;
  bool noPattern_ = false;
  TcxCustomDataControllerInfo* info_ = nullptr;
  TcxDataStorage* dataStorage_ = nullptr;
  bool destroying_ = false;
  bool groupingChanged_ = false;
  bool topRowAfterLoad_ = false;
  TcxDataControllerGroups* groups_ = nullptr;
  TcxCustomDataFieldList* fields_ = nullptr;
  TcxDataFilterCriteria* filter_ = nullptr;
  bool focusFirstRow_ = false;
  TcxDataFilterList* filterList_ = nullptr;
  bool focusedSelected_ = true;
  TcxCustomDataField* incrementalFilterField_ = nullptr;
  AnsiString incrementalFilterText_;
  TcxCustomDataField* searchField_ = nullptr;
  bool searching_ = false;
  AnsiString searchText_;
  bool multipleDelete_ = false;
  bool selectionCheck_ = false;
  bool notifying_ = false;
  bool inSortingChangedEvent_ = false;
  bool groupLocate_ = false;
  bool detailTemplate_ = false;
  bool pattern_ = false;
  bool loading_ = false;
  std::vector<TcxDataListenerLink*> listenerLinks_;
  TUpdateCounter locateCount_;
  TUpdateCounter fieldLinksLock_;
  bool fieldLinksPending_ = false;
  int newItemRecordIndex_ = 0;
  bool newItemRowFocused_ = false;
  int masterRecordIndex_ = -1;
  TcxCustomDataRelation* masterRelation_ = nullptr;
  bool multiSelect_ = false;
  TcxDataControllerNotifier* notifier_ = nullptr;
  TcxDataControllerOptions options_;
  TComponent* owner_;
  int prevSelectedCount_ = 0;
  int prevSingleSelectedRow_ = -1;
  TcxCustomDataProvider* provider_ = nullptr;
  TcxCustomDataField* recordHandleField_ = nullptr;
  bool retryingLinkObject_ = false;
  TcxCustomDataRelationList* relations_ = nullptr;
  TcxSaveObject* saveObject_ = nullptr;
  TUpdateCounter fullUpdateCount_;
  TcxDataControllerSearch* search_ = nullptr;
  int selectedCount_ = 0;
  int singleSelectedRow_ = -1;
  TObject* groupSortingSummaryItem_ = nullptr;
  bool sortingChanged_ = false;
  bool structureUpdatePending_ = false;
  bool restructurePending_ = false;
  TcxDataSummary* summary_ = nullptr;
  TcxDataSortOrder groupSortingOrder_ = soNone;
  bool inUpdateStructure_ = false;
  bool refreshAgain_ = false;  // the records changed while they were read
  void RefreshStructureOnce(bool AForceFields);
  bool newItemRowShown_ = false;
  TcxDataFilterRecordEvent onFilterRecord_;
  TcxDataChange pendingChangeKind_ = dcTotal;
  int pendingChangeItem_ = -1;
  int pendingChangeRecord_ = -1;
  bool providerSync_ = false;
  int recordToFocusAfterDelete_ = -1;
  bool delivering_ = false;
};
