// The data controller's filter: a criteria tree whose conditions link to the controller's
// data fields and read record values through the controller, with the Active switch; a
// change of it re-filters the controller. The value list fills a column's filter
// drop-down with the special entries and the column's distinct values.
#pragma once

#include "cx/data/cxFilter.h"

#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;
class TcxDataFilterValueList;

extern const TcxResourceString cxSFilterStringAll;        // "(全部显示)"
extern const TcxResourceString cxSFilterStringCustom;     // "(定制过滤...)"
extern const TcxResourceString cxSFilterStringBlanks;     // "(为空)"
extern const TcxResourceString cxSFilterStringNonBlanks;  // "(不为空)"

using TcxDataFilterGetValueListEvent =
    TEvent<void(TcxFilterCriteria* Sender, int AItemIndex, TcxDataFilterValueList* AValueList)>;

// A condition whose item link is a data field of the controller.
class TcxDataFilterCriteriaItem : public TcxFilterCriteriaItem {
  BRI_CLASS(TcxDataFilterCriteriaItem, TcxFilterCriteriaItem)
 public:
  using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
  static TcxFilterCriteriaItem* Create(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                       FilterOperatorKind AOperatorKind, const Variant& AValue,
                                       const AnsiString& ADisplayValue) {
    return New<TcxDataFilterCriteriaItem>(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
  }
  Variant GetDataValue(int ARecordIndex) override;
  AnsiString GetFieldCaption() override;
  AnsiString GetFieldName() override;
  // The field's item: the view's column.
  TObject* GetItemLink() override;
  TcxCustomDataField* Field() const;

 private:
  TcxCustomDataController* DataController();
};

class TcxDataFilterCriteria : public TcxFilterCriteria {
  BRI_CLASS(TcxDataFilterCriteria, TcxFilterCriteria)
 public:
  explicit TcxDataFilterCriteria(TcxCustomDataController* ADataController) : dataController_(ADataController) {}
  static TcxDataFilterCriteria* Create(TcxCustomDataController* ADataController) {
    return new TcxDataFilterCriteria(ADataController);
  }
  ~TcxDataFilterCriteria() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;
  // The binary property "Criteria": the criteria stream, stored when there is one.
  void DefineProperties(TFiler* Filer) override;

  // Owned by the caller.
  virtual TcxDataFilterValueList* CreateValueList();
  virtual bool IsFilteringActive();
  int GetIDByItemLink(TObject* AItemLink) override;
  TcxFilterCriteriaItemClass GetItemClass() override { return &TcxDataFilterCriteriaItem::Create; }
  TObject* GetItemLinkByID(int AID) override;
  TcxFilterValueListClass GetValueListClass() override;
  void DoChanged() override;
  void AssignEvents(TPersistent* Source) override;
  // A view's item stands for its data field.
  TcxFilterCriteriaItem* AddItemTo(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                   FilterOperatorKind AOperatorKind, const Variant& AValue,
                                   const AnsiString& ADisplayValue) override;
  TcxFilterCriteriaItem* FindItemByItemLink(TObject* AItemLink) override;

  bool DoFilterRecord(int ARecordIndex) { return EvaluateRecord(ARecordIndex); }
  // Every condition on the field goes.
  virtual void RemoveField(TcxCustomDataField* AField);
  bool Active() const { return active_; }
  void SetActive(bool Value);
  TcxCustomDataController* DataController() const { return dataController_; }

  TcxDataFilterGetValueListEvent OnGetValueList;
  static void Publish(TPublisher<TcxDataFilterCriteria>& p);

 private:
  TObject* FieldOfLink(TObject* AItemLink);
  void ReadCriteria(TStream* AStream) { LoadFromStream(AStream); }
  void WriteCriteria(TStream* AStream) { SaveToStream(AStream); }

  bool active_ = false;
  TcxCustomDataController* dataController_;
  bool destroyingCriteria_ = false;
};

using TcxDataFilterCriteriaClass = TcxDataFilterCriteria* (*)(TcxCustomDataController* ADataController);

// The entries a view offers for one item: "(全部显示)", "(定制过滤...)", the item's
// distinct values over all records, and "(为空)", "(不为空)" when a value is null.
class TcxDataFilterValueList : public TcxFilterValueList {
  BRI_CLASS(TcxDataFilterValueList, TcxFilterValueList)
 public:
  // Only a data filter's: the list reads its criteria as one.
  explicit TcxDataFilterValueList(TcxFilterCriteria* ACriteria);
  static TcxFilterValueList* Create(TcxFilterCriteria* ACriteria) { return new TcxDataFilterValueList(ACriteria); }
  void Load(int AItemIndex) override;
};

// The extra criteria a controller made with CreateFilterCriteria; owns them. They never
// re-filter the controller.
class TcxDataFilterList : public TObject {
  BRI_CLASS(TcxDataFilterList, TObject)
 public:
  ~TcxDataFilterList() override { Clear(); }
  void Add(TcxDataFilterCriteria* ACriteria) { items_.push_back(ACriteria); }
  void Remove(TcxDataFilterCriteria* ACriteria);
  int IndexOf(const TcxDataFilterCriteria* ACriteria) const;
  // Frees them from the last.
  void Clear();
  void RemoveField(TcxCustomDataField* AField);
  int Count() const { return static_cast<int>(items_.size()); }
  TcxDataFilterCriteria* Items(int AIndex) const { return ListItem(items_, AIndex); }

 private:
  std::vector<TcxDataFilterCriteria*> items_;
};
