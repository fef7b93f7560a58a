// Summaries of a data controller: footer summaries over every filtered record, group
// summaries for every group of every grouping level, their default formats and the
// application's own calculation in OnSummary.
#pragma once

#include "platform/core/assigned.h"
#include "platform/core/classes.h"
#include "platform/core/variant.h"

#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;
class TcxDataSummary;
class TcxDataSummaryItem;
class TcxDataSummaryItems;
class TcxDataSummaryGroup;
class TcxRecordWatch;
class TcxValueType;

using TcxDataSummaryValues = std::vector<Variant>;
using TcxDataSummaryCountValues = std::vector<int>;

BRI_ENUM(TcxSummaryKind, skNone, skSum, skMin, skMax, skCount, skAverage)
BRI_ENUM(TcxSummaryPosition, spGroup, spFooter)
BRI_ENUM(TcxSummaryOption, soNullIgnore, soSelectedRecords)
using TcxSummaryOptions = TSet<TcxSummaryOption>;

struct TcxSummaryEventArguments {
  int RecordIndex = -1;
  TcxDataSummaryItem* SummaryItem = nullptr;
};

struct TcxSummaryEventOutArguments {
  Variant Value;         // the record's value for the item
  Variant SummaryValue;  // the result so far
  int Count = 0;
  bool Done = false;  // the handler did the record's part
};

using TcxSummaryEvent = TEvent<void(TcxDataSummaryItems* ASender, const TcxSummaryEventArguments& Arguments,
                                    TcxSummaryEventOutArguments& OutArguments)>;
using TcxAfterSummaryEvent = TEvent<void(TcxDataSummary* ASender)>;
using TcxDataSummaryItemGetTextEvent =
    TEvent<void(TcxDataSummaryItem* Sender, const Variant& AValue, bool AIsFooter, AnsiString& AText)>;

// Names the item (a view's column) it belongs to, through the item's data field.
class TcxCustomDataSummaryItem : public TCollectionItem {
  BRI_CLASS(TcxCustomDataSummaryItem, TCollectionItem)
 public:
  explicit TcxCustomDataSummaryItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  void Assign(TPersistent* Source) override;

  virtual TcxCustomDataController* GetDataController() = 0;
  virtual void ItemLinkChanging(TcxCustomDataField* /*AField*/) {}

  TObject* ItemLink() const;
  void SetItemLink(TObject* Value);
  TcxCustomDataField* Field() const { return field_; }
  // Drops the field without a notice (the field is going).
  void ResetField() { field_ = nullptr; }

 protected:
  TcxCustomDataField* field_ = nullptr;
};

class TcxDataSummaryItem : public TcxCustomDataSummaryItem {
  BRI_CLASS(TcxDataSummaryItem, TcxCustomDataSummaryItem)
 public:
  explicit TcxDataSummaryItem(TCollection* ACollection) : TcxCustomDataSummaryItem(ACollection) {}
  ~TcxDataSummaryItem() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;

  // A field is set, or a group count (which needs none).
  virtual bool CanSummarize();
  virtual bool IsPositionStored();
  virtual TcxCustomDataField* GetField() { return field_; }
  // The value as text: its own Format, or the default format of its kind.
  virtual AnsiString FormatValue(const Variant& AValue, bool AIsFooter);
  TcxCustomDataController* GetDataController() override;

  const AnsiString& Format() const { return format_; }
  void SetFormat(const AnsiString& Value);
  TcxSummaryKind Kind() const { return kind_; }
  void SetKind(TcxSummaryKind Value);
  TcxSummaryPosition Position();
  void SetPosition(TcxSummaryPosition Value);
  TcxSummaryPosition StoredPosition() const { return position_; }
  TcxDataSummaryItems* SummaryItems() const;

  TcxDataSummaryItemGetTextEvent OnGetText;
  static void Publish(TPublisher<TcxDataSummaryItem>& p);

 private:
  AnsiString format_;
  TcxSummaryKind kind_ = skNone;
  TcxSummaryPosition position_ = spGroup;
};

class TcxDataSummaryItems : public TCollection {
  BRI_CLASS(TcxDataSummaryItems, TCollection)
 public:
  TcxDataSummaryItems(TcxDataSummary* ASummary, TClass AItemClass) : TCollection(AItemClass), summary_(ASummary) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  virtual TcxSummaryPosition GetItemPosition(TcxDataSummaryItem* AItem) { return AItem->StoredPosition(); }
  virtual bool IsItemPositionStored(TcxDataSummaryItem* AItem) { return AItem->StoredPosition() != spGroup; }
  // The first item on the item index's field at the position ("ItemIndex out of range").
  virtual TcxDataSummaryItem* FindItem(int AItemIndex, TcxSummaryPosition APosition);
  virtual bool MatchesOptions(TcxSummaryOptions AOptions, bool A, bool B);
  virtual void AssignEvents(TPersistent* Source);
  virtual AnsiString GetDefaultFormat(const TcxValueType* AValueType, TcxSummaryKind AKind, bool AIsFooter);
  virtual AnsiString GetGroupSummaryText(const Variant& /*AValues*/) { return AnsiString(); }

  TcxDataSummaryItem* Add() { return static_cast<TcxDataSummaryItem*>(TCollection::Add()); }
  TcxDataSummaryItem* GetItem(int AIndex) const { return static_cast<TcxDataSummaryItem*>(Items(AIndex)); }
  int IndexOfField(TcxCustomDataField* AField) const;
  TcxDataSummaryItem* ItemOfField(TcxCustomDataField* AField) const;
  TcxDataSummary* Summary() const { return summary_; }

  TcxSummaryEvent OnSummary;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TcxDataSummary* summary_;
};

class TcxDataFooterSummaryItems : public TcxDataSummaryItems {
  BRI_CLASS(TcxDataFooterSummaryItems, TcxDataSummaryItems)
 public:
  using TcxDataSummaryItems::TcxDataSummaryItems;
  TcxSummaryPosition GetItemPosition(TcxDataSummaryItem* /*AItem*/) override { return spFooter; }
  bool IsItemPositionStored(TcxDataSummaryItem* /*AItem*/) override { return false; }
};

// The items of a group level and the text a group row shows: "(" SUM=1.00, COUNT=3 ")".
class TcxDataGroupSummaryItems : public TcxDataSummaryItems {
  BRI_CLASS(TcxDataGroupSummaryItems, TcxDataSummaryItems)
 public:
  TcxDataGroupSummaryItems(TcxDataSummary* ASummary, TClass AItemClass, TcxDataSummaryGroup* AOwner)
      : TcxDataSummaryItems(ASummary, AItemClass), owner_(AOwner) {}
  TPersistent* GetOwner() override;
  AnsiString GetGroupSummaryText(const Variant& AValues) override;
  void Assign(TPersistent* Source) override;

  const AnsiString& BeginText() const { return beginText_; }
  void SetBeginText(const AnsiString& Value);
  const AnsiString& EndText() const { return endText_; }
  void SetEndText(const AnsiString& Value);
  const AnsiString& Separator() const { return separator_; }
  void SetSeparator(const AnsiString& Value);
  static void Publish(TPublisher<TcxDataGroupSummaryItems>& p);

 private:
  void Redisplay();
  AnsiString beginText_ = "(";
  AnsiString endText_ = ")";
  AnsiString separator_ = ",";
  TcxDataSummaryGroup* owner_;
};

// Ties one grouping item to its summary group.
class TcxDataSummaryGroupItemLink : public TcxCustomDataSummaryItem {
  BRI_CLASS(TcxDataSummaryGroupItemLink, TcxCustomDataSummaryItem)
 public:
  explicit TcxDataSummaryGroupItemLink(TCollection* ACollection) : TcxCustomDataSummaryItem(ACollection) {}
  TcxCustomDataController* GetDataController() override;
  // An item belongs to one summary group at most: the links of the others let it go.
  void ItemLinkChanging(TcxCustomDataField* AField) override;
};

class TcxDataSummaryGroupItemLinks : public TCollection {
  BRI_CLASS(TcxDataSummaryGroupItemLinks, TCollection)
 public:
  TcxDataSummaryGroupItemLinks(TcxDataSummaryGroup* ASummaryGroup, TClass AItemClass)
      : TCollection(AItemClass), summaryGroup_(ASummaryGroup) {}
  TPersistent* GetOwner() override;
  TcxDataSummaryGroupItemLink* Add() { return static_cast<TcxDataSummaryGroupItemLink*>(TCollection::Add()); }
  TcxDataSummaryGroupItemLink* GetItem(int AIndex) const {
    return static_cast<TcxDataSummaryGroupItemLink*>(Items(AIndex));
  }
  int IndexOfItemLink(TObject* AItemLink) const;
  int IndexOfField(TcxCustomDataField* AField) const;
  TcxDataSummaryGroupItemLink* ItemOfField(TcxCustomDataField* AField) const;
  TcxDataSummaryGroup* SummaryGroup() const { return summaryGroup_; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TcxDataSummaryGroup* summaryGroup_;
};

class TcxDataSummaryGroup : public TCollectionItem {
  BRI_CLASS(TcxDataSummaryGroup, TCollectionItem)
 public:
  explicit TcxDataSummaryGroup(TCollection* ACollection);
  ~TcxDataSummaryGroup() override;
  void Assign(TPersistent* Source) override;
  TcxDataSummaryGroupItemLinks* Links() const { return links_; }
  void SetLinks(TcxDataSummaryGroupItemLinks* Value) { links_->Assign(Value); }
  TcxDataGroupSummaryItems* SummaryItems() const { return summaryItems_; }
  void SetSummaryItems(TcxDataGroupSummaryItems* Value) { summaryItems_->Assign(Value); }
  TcxDataSummary* Summary() const;
  static void Publish(TPublisher<TcxDataSummaryGroup>& p);

 private:
  TcxDataSummaryGroupItemLinks* links_ = nullptr;
  TcxDataGroupSummaryItems* summaryItems_ = nullptr;
};

class TcxDataSummaryGroups : public TCollection {
  BRI_CLASS(TcxDataSummaryGroups, TCollection)
 public:
  explicit TcxDataSummaryGroups(TcxDataSummary* ASummary)
      : TCollection(TcxDataSummaryGroup::StaticClass()), summary_(ASummary) {}
  TPersistent* GetOwner() override;
  TcxDataSummaryGroup* Add() { return static_cast<TcxDataSummaryGroup*>(TCollection::Add()); }
  TcxDataSummaryGroup* GetItem(int AIndex) const { return static_cast<TcxDataSummaryGroup*>(Items(AIndex)); }
  // The first group whose links hold the item.
  TcxDataSummaryGroup* FindByItemLink(TObject* AItemLink) const;
  TcxDataSummary* Summary() const { return summary_; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TcxDataSummary* summary_;
};

class TcxDataSummary : public TPersistent {
  BRI_CLASS(TcxDataSummary, TPersistent)
 public:
  explicit TcxDataSummary(TcxCustomDataController* ADataController);
  static TcxDataSummary* Create(TcxCustomDataController* ADataController) {
    return new TcxDataSummary(ADataController);
  }
  void BeforeDestruction() override;
  ~TcxDataSummary() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  virtual void BeginCalc(TcxDataSummaryItems* AItems, TcxDataSummaryCountValues& ACounts,
                         TcxDataSummaryValues& AValues);
  virtual void CalcRange(TcxDataSummaryItems* AItems, int AFirstPosition, TcxDataSummaryValues& AValues,
                         TcxDataSummaryCountValues& ACounts, int ALastPosition);
  // AItemOnly: a change of display only.
  virtual void Changed(bool AItemOnly);
  virtual void DoAfterSummary();
  virtual void EndCalcValue(TcxDataSummaryItem* AItem, Variant& AValue, int ACount);
  virtual void CalcValue(TcxDataSummaryItem* AItem, int ARecordIndex, Variant& AValue, int& ACount);
  virtual Variant EndCalc(TcxDataSummaryItems* AItems, const TcxDataSummaryCountValues& ACounts,
                          TcxDataSummaryValues& AValues);
  // The record at the filtered position; -1 for one that summaries skip.
  virtual int GetRecordIndex(int APosition);
  virtual TClass GetGroupItemLinkClass();
  virtual TClass GetItemClass();
  virtual bool IsValidIndex(const Variant& AValues, int AIndex);
  virtual void DoChanged(bool AItemOnly);
  virtual void AssignEvents(TPersistent* Source);
  virtual void Calculate();
  virtual void CalcFooter();
  virtual void CalcGroups();

  void BeginUpdate();
  void EndUpdate(bool ARecalculate = true);
  // The items of a grouping level: its summary group's, or the default ones; nullptr
  // outside the levels.
  TcxDataGroupSummaryItems* GetGroupSummaryItems(int ALevel);
  // Every item and link on the field lets it go.
  virtual void RemoveField(TcxCustomDataField* AField);
  // What the controller's pipeline runs.
  void Recalculate() { Calculate(); }
  bool SelectedRecordsOnly() const { return options_.Contains(soSelectedRecords); }

  // A variant array with one value per footer item, Null without footer items.
  const Variant& FooterSummaryValues() const { return footerSummaryValues_; }
  Variant FooterSummaryValue(int AIndex) const;
  AnsiString FooterSummaryText(int AIndex);
  // A group's values (one per item of its level) and the text its row shows.
  Variant GroupSummaryValues(int AGroupIndex) const;
  AnsiString GroupSummaryText(int AGroupIndex);

  TcxCustomDataController* DataController() const { return dataController_; }
  TcxDataGroupSummaryItems* DefaultGroupSummaryItems() const { return defaultGroupSummaryItems_; }
  void SetDefaultGroupSummaryItems(TcxDataGroupSummaryItems* Value) { defaultGroupSummaryItems_->Assign(Value); }
  TcxDataFooterSummaryItems* FooterSummaryItems() const { return footerSummaryItems_; }
  void SetFooterSummaryItems(TcxDataFooterSummaryItems* Value) { footerSummaryItems_->Assign(Value); }
  TcxDataSummaryGroups* SummaryGroups() const { return summaryGroups_; }
  void SetSummaryGroups(TcxDataSummaryGroups* Value) { summaryGroups_->Assign(Value); }
  TcxSummaryOptions Options() const { return options_; }
  void SetOptions(TcxSummaryOptions Value);
  bool Destroying() const { return destroying_; }
  bool InAfterSummary() const { return inAfterSummary_; }
  bool CustomSummary() const { return customSummary_; }
  void SetCustomSummary(bool Value) { customSummary_ = Value; }
  int LockCount() const { return update_.Count(); }

  TcxAfterSummaryEvent OnAfterSummary;
  static void Publish(TPublisher<TcxDataSummary>& p);

 private:
  void PrepareSelection();
  // What an OnSummary handler did ends the calculation under way: it changed what the
  // summaries are made of, which recalculated them already (the controller is not
  // locked while it calculates) or will once the caller's lock ends. The calculation's
  // own results are then stale, and the items and groups it walks may be gone.
  bool Superseded() const;

  TcxCustomDataController* dataController_;
  TcxDataGroupSummaryItems* defaultGroupSummaryItems_ = nullptr;
  bool destroying_ = false;
  TcxDataFooterSummaryItems* footerSummaryItems_ = nullptr;
  Variant footerSummaryValues_ = Null();
  bool inAfterSummary_ = false;
  TUpdateCounter update_;
  TcxSummaryOptions options_;
  bool customSummary_ = false;
  TcxDataSummaryGroups* summaryGroups_ = nullptr;
  // During a calculation with soSelectedRecords: which records count.
  std::vector<bool> counted_;
  bool countedReady_ = false;
  // The calculation under way (Id 0: none): what it started from.
  struct TRun {
    unsigned Id = 0;
    unsigned ItemChanges = 0;
    const TcxRecordWatch* Records = nullptr;
  };
  TRun run_;
  unsigned calculations_ = 0;
  unsigned itemChanges_ = 0;  // changes that need a recalculation
};

using TcxDataSummaryClass = TcxDataSummary* (*)(TcxCustomDataController* ADataController);
