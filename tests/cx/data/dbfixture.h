// Data-set controllers over real SQLite tables through the ADO layer: a contact book of
// 100,000 contacts in 50 groups, made once for the test program, and a controller whose
// items are bound by field name.
#pragma once

#include "cx/data/cxDBData.h"
#include "tests/cx/data/controller.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"

#include <memory>
#include <string>
#include <vector>

namespace cxtest {

// Builds the contact book once per test program and gives each test its own connection, queries
// and data sources on it. BookDir makes the file on first use, TContactBook opens it, and
// TDBController shows a query's fields as columns found again by field name. The usual order is
// Query, SourceOf, then a controller with its columns and that source. The file is shared by the
// whole program, so a test that writes to it changes what later tests read.
constexpr int kContacts = 100000;
// Each group has 1998 contacts: 2000 by the cycle, less 2 of the 100 whose id is a multiple of
// 997.
constexpr int kGroups = 50;

// The last name holds an apostrophe, which has to be doubled inside a quoted SQL text.
inline const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "O'Neil"};

// id 1..100000; grp (id - 1) % 50 + 1, none for every 997th; age 18 + id % 60; note Null
// for every third contact.
inline const testsupport::TTempDir& BookDir() {
  static testsupport::TTempDir dir;
  // The static's initializer runs the lambda on the first call only; later calls go straight to
  // the return. The directory is declared first because the lambda uses it.
  static const bool made = [] {
    const AnsiString file = dir.File("book.mdb");
    testsupport::CreateDatabase(
        file,
        "create table contacts (id integer primary key, name varchar(50) not null, grp integer, phone varchar(20), "
        "city varchar(20), age integer, note varchar(50), born datetime);"
        "create index contacts_grp on contacts(grp, id);"
        "create table groups (gid integer primary key, gname varchar(20));");
    testsupport::InsertRows(file, "insert into contacts values (?,?,?,?,?,?,?,?)", kContacts,
                            [](int i, std::vector<Variant>& v) {
                              // Ids start at 1 while i starts at 0. Id 1 gets group 1, phone
                              // 13810000001, city 上海, age 19 and note 备注1; id 997 has a Null
                              // group.
                              const int id = i + 1;
                              v = {Variant(id),
                                   Variant("联系人" + IntToStr(id)),
                                   id % 997 == 0 ? Null() : Variant((id - 1) % kGroups + 1),
                                   Variant("138" + IntToStr(10000000 + id)),
                                   Variant(kCities[id % 6]),
                                   Variant(18 + id % 60),
                                   id % 3 == 0 ? Null() : Variant("备注" + IntToStr(id % 7)),
                                   Variant(40000.0 + id % 400)};
                            });
    // Two groups more than the contacts use, so 51 and 52 are empty.
    testsupport::InsertRows(file, "insert into groups values (?,?)", kGroups + 2, [](int i, std::vector<Variant>& v) {
      v = {Variant(i + 1), Variant("分组" + IntToStr(i + 1))};
    });
    return true;
  }();
  (void)made;
  return dir;
}

// A connection to the book, and queries on it with their data sources; all freed with it.
struct TContactBook {
  TOwned<TADOConnection> connection{new TADOConnection(nullptr)};
  std::vector<TOwned<TDataSource>> sources;
  std::vector<TOwned<TDataSet>> sets;

  TContactBook() {
    // Keeps Open from asking for a user name and password in a dialog, which would stall a test
    // run.
    connection->SetLoginPrompt(false);
    connection->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + BookDir().File("book.mdb") + ";");
    connection->Open();
  }
  ~TContactBook() {
    // Sources point at the data sets, so they go first; left to member order, the sets would go
    // before them. The connection is declared first and so is destroyed last, after the queries
    // that use it.
    sources.clear();
    sets.clear();
  }
  // The book owns the query, so callers must not free it. Pass false for AOpen to set more on the
  // query before opening it.
  template <class Q = TADOQuery>
  Q* Query(const AnsiString& ASql, bool AOpen = true) {
    auto* q = new Q(nullptr);
    q->SetConnection(connection.get());
    q->SetCursorType(ctStatic);
    q->SQL()->SetText(ASql);
    // Stored before Open, so a query whose SQL fails is still freed with the book.
    sets.emplace_back(q);
    if (AOpen) q->Open();
    return q;
  }
  // The book owns the source but does not take over the data set, which may come from elsewhere.
  TDataSource* SourceOf(TDataSet* ADataSet) {
    auto* s = new TDataSource(nullptr);
    s->SetDataSet(ADataSet);
    sources.emplace_back(s);
    return s;
  }
};

class TDBController : public TcxDBDataController {
  BRI_CLASS(TDBController, TcxDBDataController)
 public:
  explicit TDBController(TComponent* AOwner = nullptr) : TcxDBDataController(AOwner) {}
  ~TDBController() override {
    for (TItem* i : items) i->Free();
  }
  // Unlike TController::New, this does not call Watch, so the log stays empty until a test does.
  static TDBController* New() { return Create<TDBController>(nullptr); }

  TObject* GetItem(int AIndex) override { return items.at(static_cast<size_t>(AIndex)); }
  // The ID is the item's place, found by identity and not by name; an item that is not here gives
  // -1.
  int GetItemID(TObject* AItem) override {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == AItem) return static_cast<int>(i);
    return -1;
  }

  // The field name also becomes the item's name, which is what Item, Focused and Column search
  // for. Columns may be added before the data source is set.
  int AddColumn(const char* AFieldName) {
    items.push_back(new TItem(AFieldName));
    AddItem(items.back());
    int index = static_cast<int>(items.size()) - 1;
    ChangeFieldName(index, AFieldName);
    return index;
  }
  // With two columns on one field the first is found; an unknown name gives -1.
  int Item(const char* AFieldName) const {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->Name == AFieldName) return static_cast<int>(i);
    return -1;
  }
  // The column's value in the focused record.
  Variant Focused(const char* AFieldName) { return GetValue(GetFocusedRecordIndex(), Item(AFieldName)); }
  // The column's values in row order.
  std::vector<Variant> Column(const char* AFieldName) {
    std::vector<Variant> r;
    // Group rows are not skipped: each adds the value of the record its row info names, so the
    // result matches the records one to one only without grouping.
    for (int row = 0; row < GetRowCount(); ++row) r.push_back(GetValue(GetRowInfo(row).RecordIndex, Item(AFieldName)));
    return r;
  }

  std::vector<std::string> log;
  // Only notices to the view are logged here, not the data, edit or sorting events that
  // TController also records.
  void Watch() {
    OnUpdateControl = [this](TcxUpdateControlInfo* info) { log.push_back(TController::Describe(info)); };
  }
  std::vector<TItem*> items;
};

template <class T>
using Own = TOwned<T>;

// Null becomes -1, so a real -1 cannot be told from it; the group of contact 997 reads as -1.
inline std::vector<int> Ints(const std::vector<Variant>& AValues) {
  std::vector<int> r;
  for (const Variant& v : AValues) r.push_back(v.IsNull() ? -1 : v.AsInteger());
  return r;
}

}  // namespace cxtest
