// The footer aggregate engine: sums, averages and counts of data-set fields over all
// records, kept current from the data set's own events (edit, insert, post, delete)
// without walking the data set again, and record numbers for data sets that cannot
// number their records themselves (virtual records).
#pragma once

#include "grid/base/bmlist.h"
#include "platform/core/classes.h"
#include "platform/core/sysutils.h"
#include "platform/core/variant.h"
#include "platform/data/db.h"

BRI_ENUM(TGroupOperation, goSum, goAvg, goCount)

class TDBSumListProducer;

// One aggregate. Values are fixed point with four decimals; a count of N is N.
class TDBSum : public TCollectionItem {
  BRI_CLASS(TDBSum, TCollectionItem)
 public:
  explicit TDBSum(TCollection* ACollection);
  void Assign(TPersistent* Source) override;

  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& Value);
  TGroupOperation GroupOperation() const { return groupOperation_; }
  void SetGroupOperation(TGroupOperation Value);
  // Whether a pass of the engine counts this item: a count, or an item with a field.
  bool TakesPart() const { return groupOperation_ == goCount || !fieldName_.empty(); }

  // The current record's share before it was edited or inserted.
  Currency EditShare;
  // Averages: records whose field is not null, and the running sum over all records.
  int NonNullCount = 0;
  Currency AverageSum;
  // The field's value before the edit (Null for an inserted record).
  Variant EditValue = Null();
  // The sum, the average or the count the footer shows.
  Currency AggregateValue;

  static void Publish(TPublisher<TDBSum>& p);

 private:
  AnsiString fieldName_;
  TGroupOperation groupOperation_ = goSum;
};

class TDBSumCollection : public TCollection {
  BRI_CLASS(TDBSumCollection, TCollection)
 public:
  explicit TDBSumCollection(TDBSumListProducer* AOwner);
  TPersistent* GetOwner() override;
  TDBSum* Items(int i) const { return static_cast<TDBSum*>(TCollection::Items(i)); }
  // The first item of the operation whose field name equals the name ignoring case.
  TDBSum* FindSum(TGroupOperation Operation, const AnsiString& FieldName) const;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TDBSumListProducer* owner_;
};

// Bookmarks of all records in data-set order, numbering the records of a data set that is
// not sequenced.
class TSLBookmarkListEh : public TBMListEh {
  BRI_CLASS(TSLBookmarkListEh, TBMListEh)
 public:
  explicit TSLBookmarkListEh(TDBSumListProducer* AProducer) : producer_(AProducer) {}
  TDataSet* GetDataSet() override;

 private:
  TDBSumListProducer* producer_;
};

class TDBSumListProducer : public TPersistent {
  BRI_CLASS(TDBSumListProducer, TPersistent)
 public:
  explicit TDBSumListProducer(TComponent* AOwner);
  ~TDBSumListProducer() override;
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return owner_; }

  // ---- settings
  bool Active() const { return active_; }
  void SetActive(bool Value);
  bool ExternalRecalc() const { return externalRecalc_; }
  void SetExternalRecalc(bool Value);
  bool VirtualRecords() const { return virtualRecords_; }
  void SetVirtualRecords(bool Value);
  TDataSet* DataSet() const { return dataSet_; }
  void AttachDataSet(TDataSet* Value);
  TDBSumCollection* SumCollection() const { return sumCollection_; }
  TComponent* Owner() const { return owner_; }
  bool DesignTimeActive() const { return designTimeActive_; }
  void SetDesignTimeActive(bool Value) { designTimeActive_ = Value; }

  // ---- state
  bool RecalcInProgress() const { return recalcInProgress_; }
  bool HooksInstalled() const { return hooksInstalled_; }
  bool PendingInsert() const { return pendingInsert_; }
  int RecordCursor() const { return recordCursor_; }
  const AnsiString& LastFilter() const { return lastFilter_; }
  bool LastFiltered() const { return lastFiltered_; }
  TSLBookmarkListEh* RecordBookmarks() const { return recordBookmarks_; }
  TDataSet* MasterSourceDataSet() const { return masterDataSet_; }

  // ---- operations
  void Engage(bool Recalculate);
  void Disengage(bool Clear);
  // The owner finished loading.
  void ActivateAfterLoad();
  // An item or the collection changed.
  void ItemsChanged();

  // ---- Record numbers of the data set
  virtual bool RecordNumbersAvailable();
  virtual int CurrentRecordNumber();
  virtual int RecordNumberOfBookmark(const AnsiString& Bookmark);
  virtual void MoveToRecordNumber(int Number);
  virtual int RecordCountForSums();

  // ---- The data set's events the sums follow
  virtual void HookDataSetEvents();
  virtual void UnhookDataSetEvents();
  virtual void HandleAfterOpen(TDataSet* DataSet);
  virtual void HandleAfterClose(TDataSet* DataSet);
  virtual void HandleAfterScroll(TDataSet* DataSet);
  virtual void HandleAfterEdit(TDataSet* DataSet);
  virtual void HandleAfterInsert(TDataSet* DataSet);
  virtual void HandleAfterPost(TDataSet* DataSet);
  virtual void HandleAfterCancel(TDataSet* DataSet);
  virtual void HandleBeforeDelete(TDataSet* DataSet);

  // ---- The sums
  virtual void ZeroSums();
  virtual void RecalculateAll();

  TNotifyEvent OnAfterRecalcAll;
  TNotifyEvent OnRecalcAll;
  TNotifyEvent SumListChanged;

 protected:
  // The engine stays out of the data set's events while its owner loads, or is designed
  // without DesignTimeActive.
  bool Suspended() const;
  void SetHooksInstalled(bool Value) { hooksInstalled_ = Value; }
  void FireChanged();

 private:
  struct TSavedHandlers {
    TDataSetNotifyEvent AfterEdit, AfterInsert, AfterOpen, AfterPost, AfterScroll, BeforeDelete, AfterClose,
        AfterCancel, MasterAfterScroll;
  };
  // The handlers installed on the data set; each calls the virtual operation.
  void DataSetAfterCancel(TDataSet* DataSet);
  void DataSetAfterClose(TDataSet* DataSet);
  void DataSetAfterEdit(TDataSet* DataSet);
  void DataSetAfterInsert(TDataSet* DataSet);
  void DataSetAfterOpen(TDataSet* DataSet);
  void DataSetAfterPost(TDataSet* DataSet);
  void DataSetAfterScroll(TDataSet* DataSet);
  void DataSetBeforeDelete(TDataSet* DataSet);
  void MasterAfterScroll(TDataSet* DataSet);
  TField* ItemField(TDBSum* Item);
  bool LiveItem(TDBSum* Item, TField*& Field);
  void PlaceBookmark(TDataSet* DataSet, const AnsiString& Bookmark);
  void ForgetInsertedBookmark();
  bool UsesVirtualRecords() const;

  TComponent* owner_;
  TDBSumCollection* sumCollection_;
  TSLBookmarkListEh* recordBookmarks_;
  TDataSet* dataSet_ = nullptr;
  TDataSet* masterDataSet_ = nullptr;
  TSavedHandlers saved_;
  AnsiString lastFilter_;
  // The bookmark appended when a record was inserted, dropped again if it is cancelled.
  AnsiString insertedBookmark_;
  int recordCursor_ = -1;
  bool active_ = false;
  bool externalRecalc_ = false;
  bool virtualRecords_ = false;
  bool designTimeActive_ = false;
  bool hooksInstalled_ = false;
  bool recalcInProgress_ = false;
  bool lastFiltered_ = false;
  bool pendingInsert_ = false;
  // What the data set's handlers do while the full pass walks it: recalculations begun
  // (a nested one's results stand), changes of the items, and moves or changes of the
  // records the pass did not make itself (it walks again).
  unsigned recalcs_ = 0, itemChanges_ = 0, walkDisturbed_ = 0;
  bool ownStep_ = false;
};

// Adds V to a fixed-point value, rounding the result to the nearest unit (ties to even).
Currency AddToCurrency(Currency C, long double V);
