// A criteria over a table of values in memory, and a data controller whose items have
// identifiers, names and captions, for the tests of the filters, summaries and searches.
#pragma once

#include "cx/data/cxFilter.h"
#include "tests/cx/data/controller.h"

#include <memory>
#include <string>
#include <vector>

namespace cxtest {

template <class T>
struct FreeDeleter {
  void operator()(T* p) const { FreeObject(p); }
};
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter<T>>;

// A column of the table: its name in filter texts, its caption in filter captions.
class TColumn : public TObject {
  BRI_CLASS(TColumn, TObject)
 public:
  TColumn(const char* AName, const char* ACaption) : Name(AName), Caption(ACaption) {}
  AnsiString Name, Caption;
};

class TTableCriteria;

class TTableCriteriaItem : public TcxFilterCriteriaItem {
  BRI_CLASS(TTableCriteriaItem, TcxFilterCriteriaItem)
 public:
  using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
  static TcxFilterCriteriaItem* Create(TcxFilterCriteriaItemList* AParent, TObject* AItemLink, FilterOperatorKind AKind,
                                       const Variant& AValue, const AnsiString& ADisplay) {
    return New<TTableCriteriaItem>(AParent, AItemLink, AKind, AValue, ADisplay);
  }
  Variant GetDataValue(int ARecordIndex) override;
  AnsiString GetFieldName() override {
    auto* c = dynamic_cast<TColumn*>(ItemLink());
    return c ? c->Name : AnsiString();
  }
  AnsiString GetFieldCaption() override {
    auto* c = dynamic_cast<TColumn*>(ItemLink());
    return c ? c->Caption : AnsiString();
  }
};

// Columns are identified by their place; rows hold one value per column.
class TTableCriteria : public TcxFilterCriteria {
  BRI_CLASS(TTableCriteria, TcxFilterCriteria)
 public:
  TTableCriteria() {
    for (auto [name, caption] : {std::pair{"Name", "姓名"}, {"City", "城市"}, {"Age", "年龄"}, {"Born", "生日"}})
      columns.push_back(new TColumn(name, caption));
  }
  ~TTableCriteria() override {
    for (TColumn* c : columns) c->Free();
  }
  int GetIDByItemLink(TObject* AItemLink) override {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == AItemLink) return static_cast<int>(i);
    return -1;
  }
  TObject* GetItemLinkByID(int AID) override {
    return AID >= 0 && AID < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(AID)] : nullptr;
  }
  TcxFilterCriteriaItemClass GetItemClass() override { return &TTableCriteriaItem::Create; }
  TColumn* Col(int i) const { return columns.at(static_cast<size_t>(i)); }
  // The records (by index) that pass.
  std::vector<int> Passing() {
    std::vector<int> r;
    for (size_t i = 0; i < rows.size(); ++i)
      if (EvaluateRecord(static_cast<int>(i))) r.push_back(static_cast<int>(i));
    return r;
  }
  std::vector<TColumn*> columns;
  std::vector<std::vector<Variant>> rows;
};

inline Variant TTableCriteriaItem::GetDataValue(int ARecordIndex) {
  auto* t = dynamic_cast<TTableCriteria*>(GetCriteria());
  if (!t) return Null();
  int column = t->GetIDByItemLink(ItemLink());
  return column < 0 ? Null() : t->rows.at(static_cast<size_t>(ARecordIndex)).at(static_cast<size_t>(column));
}

// Items are known by their place (the ID kept in criteria streams), their name (filter
// texts) and, in captions, their name in brackets.
class TNamedController : public TController {
  BRI_CLASS(TNamedController, TController)
 public:
  using TController::TController;
  static TNamedController* New() {
    auto* c = Create<TNamedController>(nullptr);
    c->Watch();
    return c;
  }
  // An item's ID is its column's place (100 + place): the same for the column of the
  // same name in another controller, as a view's items keep their IDs.
  int GetItemID(TObject* AItem) override {
    auto* item = dynamic_cast<TItem*>(AItem);
    for (size_t i = 0; item && i < items.size(); ++i)
      if (items[i] == item || items[i]->Name == item->Name) return static_cast<int>(i) + 100;
    return -1;
  }
  AnsiString DoGetFilterItemCaption(TObject* AItem) override {
    auto* i = dynamic_cast<TItem*>(AItem);
    return i ? i->Name : AnsiString();
  }
  AnsiString GetFilterItemCaption(TObject* AItem) override { return "[" + DoGetFilterItemCaption(AItem) + "]"; }
};

// A link object that owns the detail controller of one master record.
class TDetailLink : public TObject {
  BRI_CLASS(TDetailLink, TObject)
 public:
  ~TDetailLink() override { FreeObject(detail); }
  TcxCustomDataController* detail = nullptr;
};

// A master whose records get detail controllers of class D of their own, each told its
// relation and master record, then prepared by PrepareDetail.
template <class Base, class D>
class TMasterOf : public Base {
 public:
  using Base::Base;
  TObject* GetDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex) override {
    auto* link = new TDetailLink();
    D* detail = TcxCustomDataController::Create<D>(nullptr);
    link->detail = detail;
    detail->ChangeMasterRelation(ARelation, ARecordIndex);
    PrepareDetail(detail, ARecordIndex);
    return link;
  }
  TcxCustomDataController* GetDetailDataController(TObject* ALinkObject) override {
    auto* link = dynamic_cast<TDetailLink*>(ALinkObject);
    return link ? link->detail : nullptr;
  }
  virtual void PrepareDetail(D* /*ADetail*/, int /*AMasterRecordIndex*/) {}
};

// A value list as "kind:text" entries.
inline std::vector<std::string> Entries(const TcxFilterValueList* l) {
  std::vector<std::string> r;
  for (int i = 0; i < l->GetCount(); ++i)
    r.push_back(std::to_string(l->GetItem(i)->Kind) + ":" + l->GetItem(i)->DisplayText);
  return r;
}

}  // namespace cxtest
