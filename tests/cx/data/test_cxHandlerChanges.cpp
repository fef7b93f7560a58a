// Handlers that change the records while the controller walks them: the filter's
// handler as the records are judged, the delete handlers as a list of records is deleted.
// Each ends as if the handler's change had been made before the walk began.
#include "cx/data/cxCustomData.h"

#include "tests/cx/data/controller.h"
#include "tests/cx/data/dbfixture.h"
#include "tests/support/data/handlers.h"

#include "platform/data/db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace handlerchanges {

using cxtest::TController;

// Records with a key that names each one whatever its index, and a group.
struct TKeyed {
  cxtest::Own<TController> c{TController::New()};
  int key = c->AddColumn("key", TcxIntegerValueType::Class());
  int grp = c->AddColumn("grp", TcxIntegerValueType::Class());

  explicit TKeyed(int ACount) {
    std::vector<std::vector<Variant>> rows;
    for (int k = 0; k < ACount; ++k) rows.push_back({Variant(k), Variant(k % 2)});
    c->Load(rows);
    TcxDataSummaryItem* sum = c->Summary()->FooterSummaryItems()->Add();
    sum->SetItemLink(c->items[static_cast<size_t>(key)]);
    sum->SetKind(skSum);
  }
  int Key(int ARecord) {
    const Variant v = c->GetValue(ARecord, key);
    return v.IsNull() ? -1 : v.AsInteger();
  }
  int IndexOfKey(int AKey) {
    for (int r = 0; r < c->GetRecordCount(); ++r)
      if (Key(r) == AKey) return r;
    return -1;
  }
  void Append(int AKey) { c->SetValue(c->AppendRecord(), key, Variant(AKey)); }
  void DeleteKey(int AKey) {
    if (IndexOfKey(AKey) >= 0) c->DeleteRecord(IndexOfKey(AKey));
  }
  // What the user sees: the rows, and the footer's sum.
  std::vector<std::string> Shown() {
    std::vector<std::string> r = c->Rows(key);
    r.push_back("sum " + VarToStr(c->Summary()->FooterSummaryValue(0)));
    return r;
  }
};

struct TChange {
  const char* Name;
  // Made on the records of Keyed; AJudged is the record being judged, -1 outside a walk.
  std::function<void(TKeyed&, int AJudged)> Make;
};

const std::vector<TChange>& FilterChanges() {
  static const std::vector<TChange> changes{
      {"changes nothing", [](TKeyed&, int) {}},
      {"deletes the record it judges",
       [](TKeyed& k, int r) {
         if (r >= 0) k.c->DeleteRecord(r);
         else k.DeleteKey(2);
       }},
      {"deletes a later record", [](TKeyed& k, int) { k.DeleteKey(4); }},
      {"deletes an earlier record", [](TKeyed& k, int) { k.DeleteKey(0); }},
      {"appends past the list's capacity",
       [](TKeyed& k, int) {
         for (int i = 0; i < 40; ++i) k.Append(100 + i);
       }},
      {"inserts a record first",
       [](TKeyed& k, int) {
         k.c->InsertRecord(0);
         k.c->SetValue(0, k.key, Variant(50));
       }},
      {"deletes every record", [](TKeyed& k, int) { k.c->SetRecordCount(0); }},
      {"deletes every record and appends one",
       [](TKeyed& k, int) {
         k.c->SetRecordCount(0);
         k.Append(7);
       }},
  };
  return changes;
}

// Keys divisible by 3 are hidden; a record without a key is shown.
bool Accepts(TKeyed& k, int ARecord) { return k.Key(ARecord) % 3 != 0 || k.Key(ARecord) < 0; }

using TLayout = std::function<void(TKeyed&)>;

const std::vector<std::pair<const char*, TLayout>>& Layouts() {
  static const std::vector<std::pair<const char*, TLayout>> layouts{
      {"unsorted", [](TKeyed&) {}},
      {"sorted descending", [](TKeyed& k) { k.c->ChangeSorting(k.key, soDescending); }},
      {"grouped",
       [](TKeyed& k) {
         k.c->SetOptions(k.c->GetOptions() + dcoGroupsAlwaysExpanded);
         k.c->Groups()->ChangeGroupIndex(k.grp, 0);
       }},
  };
  return layouts;
}

// Before: the judged indexes stood for other records or none after the handler's change,
// so a row showed a deleted record ("RecordIndex out of range" on reading it), records
// appended were never shown, and the footer kept the sum of the records before.
TEST(HandlerChanges, RecordsTheFilterHandlerChangesAreJudgedAsTheyNowStand) {
  for (const auto& [layoutName, layout] : Layouts())
    for (int count : {0, 1, 2, 3, 6}) {
      for (const TChange& change : FilterChanges()) {
        SCOPED_TRACE(std::string(layoutName) + ", " + std::to_string(count) + " records, a handler that " +
                     change.Name);
        TKeyed expected(count);
        layout(expected);
        const bool acts = count > 2;  // the handler acts on the record with key 2
        if (acts) change.Make(expected, -1);
        expected.c->SetOnFilterRecord(
            [&](TcxCustomDataController*, int r, bool& accept) { accept = Accepts(expected, r); });

        TKeyed k(count);
        layout(k);
        bool acted = false;
        k.c->SetOnFilterRecord([&](TcxCustomDataController*, int r, bool& accept) {
          accept = Accepts(k, r);
          if (!acted && k.Key(r) == 2) {
            acted = true;
            change.Make(k, r);
          }
        });
        EXPECT_EQ(acted, acts);
        EXPECT_EQ(k.Shown(), expected.Shown());
        EXPECT_EQ(k.c->GetRecordCount(), expected.c->GetRecordCount());
      }
    }
}

// Before: records the application's comparison added or deleted while the order was made
// left the rows on records that were gone ("List index out of bounds" out of the sort),
// and records it appended were not shown.
TEST(HandlerChanges, RecordsTheCompareHandlerChangesAreOrderedAsTheyNowStand) {
  auto byValue = [](const Variant& A, const Variant& B) {
    const int a = A.IsNull() ? -1 : A.AsInteger(), b = B.IsNull() ? -1 : B.AsInteger();
    return a < b ? -1 : a > b ? 1 : 0;
  };
  const std::vector<std::pair<const char*, TLayout>> layouts{
      {"sorted descending", [](TKeyed& k) { k.c->ChangeSorting(k.key, soDescending); }},
      {"grouped",
       [](TKeyed& k) {
         k.c->SetOptions(k.c->GetOptions() + dcoGroupsAlwaysExpanded);
         k.c->Groups()->ChangeGroupIndex(k.grp, 0);
       }},
  };
  for (const auto& [layoutName, layout] : layouts)
    for (int count : {0, 1, 2, 3, 6}) {
      for (const TChange& change : FilterChanges()) {
        SCOPED_TRACE(std::string(layoutName) + ", " + std::to_string(count) + " records, a handler that " +
                     change.Name);
        TKeyed expected(count);
        const bool acts = count > 2;  // the handler acts when it compares the record with key 2
        if (acts) change.Make(expected, -1);
        expected.c->OnCompare = [&](TcxCustomDataController*, int, int, int, const Variant& A, const Variant& B,
                                    int& r) { r = byValue(A, B); };
        layout(expected);

        TKeyed k(count);
        bool acted = false;
        k.c->OnCompare = [&](TcxCustomDataController*, int a, int b, int, const Variant& A, const Variant& B, int& r) {
          r = byValue(A, B);
          if (acted || (k.Key(a) != 2 && k.Key(b) != 2)) return;
          acted = true;
          change.Make(k, k.Key(a) == 2 ? a : b);
        };
        layout(k);
        EXPECT_EQ(acted, acts);
        EXPECT_EQ(k.Shown(), expected.Shown());
      }
    }
}

// A handler that changes the records at every call never leaves a pass unchanged: the
// judging, the order and the groups are made again once, and then end, each row on a
// record that is still there.
TEST(HandlerChanges, HandlersThatChangeTheRecordsAtEveryCallEnd) {
  const std::vector<TChange> changes{
      {"appends a record", [](TKeyed& k, int) { k.Append(500); }},
      {"deletes the last record",
       [](TKeyed& k, int) {
         if (k.c->GetRecordCount() > 0) k.c->DeleteRecord(k.c->GetRecordCount() - 1);
       }},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    TKeyed k(6);
    int calls = 0;
    k.c->SetOnFilterRecord([&](TcxCustomDataController*, int r, bool& accept) {
      accept = Accepts(k, r);
      if (++calls < 100) change.Make(k, r);
    });
    EXPECT_LT(calls, 100);
    for (int row = 0; row < k.c->GetRowCount(); ++row)
      EXPECT_LT(k.c->GetRowInfo(row).RecordIndex, k.c->GetRecordCount());
    (void)k.Shown();
  }
  TKeyed k(6);
  int calls = 0;
  k.c->OnCompare = [&](TcxCustomDataController*, int, int, int, const Variant& A, const Variant& B, int& r) {
    r = A.AsInteger() - B.AsInteger();
    if (++calls < 1000) k.Append(500);
  };
  k.c->ChangeSorting(k.key, soAscending);
  EXPECT_LT(calls, 1000);
  (void)k.Shown();
}

// A handler that writes into each record it judges is no change of the records: the
// judging does not start over for it, and ends.
TEST(HandlerChanges, AFilterHandlerThatWritesEveryRecordItJudgesEnds) {
  TKeyed k(6);
  int calls = 0;
  k.c->SetOnFilterRecord([&](TcxCustomDataController* dc, int r, bool& accept) {
    ++calls;
    dc->SetValue(r, k.grp, Variant(9));
    accept = Accepts(k, r);
  });
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(k.c->Rows(k.key), (std::vector<std::string>{"1", "2", "4", "5"}));
  EXPECT_EQ(k.c->Rows(k.grp), (std::vector<std::string>{"9", "9", "9", "9"}));
}

// A data-set controller's handler that changes the data set behind it: the data set
// reloads the controller's records under the walk.
// Before: a delete or a filter of the data set left rows of records that were gone
// ("RecordIndex out of range"), and a record appended to it was not shown.
TEST(HandlerChanges, ADataSetChangedByTheFilterHandlerIsFilteredAsItNowStands) {
  using namespace cxtest;
  testsupport::THookedData data;
  Own<TDBController> c{TDBController::New()};
  for (const char* name : {"id", "name", "label"}) c->AddColumn(name);
  c->SetKeyFieldNames("id");
  c->SetDataSource(data.Source);
  std::vector<testsupport::THandlerAction> actions = testsupport::HandlerActions();
  actions.push_back({"deletes", [](TDataSet* d) { d->Delete(); }});
  actions.push_back({"appends", [](TDataSet* d) { d->AppendRecord({Variant(50), Variant("新")}); }});
  actions.push_back({"deletes every record", [](TDataSet* d) {
                       d->First();
                       while (!d->Eof()) d->Delete();
                     }});
  for (const testsupport::THandlerAction& action : actions) {
    SCOPED_TRACE(action.Name);
    data.Reset();
    bool acted = false;
    c->SetOnFilterRecord([&](TcxCustomDataController* dc, int r, bool& accept) {
      accept = dc->GetValue(r, c->Item("id")).AsInteger() != 3;
      if (!acted) {
        acted = true;
        action.Do(data.DataSet);
      }
    });
    std::multiset<int> shown, held;
    for (const Variant& v : c->Column("id")) shown.insert(v.AsInteger());
    for (int id : data.Ids())
      if (id != 3) held.insert(id);
    EXPECT_EQ(shown, held);
    EXPECT_EQ(c->GetRecordCount(), data.DataSet->Active() ? data.DataSet->RecordCount() : 0);
    c->SetOnFilterRecord(nullptr);
  }
}

// The footer's and every group's summary texts, as the rows show them.
std::vector<std::string> Summaries(TController* c) {
  std::vector<std::string> r;
  TcxDataSummary* s = c->Summary();
  for (int i = 0; i < s->FooterSummaryItems()->Count(); ++i) r.push_back("footer " + s->FooterSummaryText(i));
  for (int g = 0; g < c->DataControllerInfo()->Groups()->ItemCount(); ++g)
    r.push_back("group " + s->GroupSummaryText(g));
  return r;
}

// Before: the handler's change recalculated the summaries inside the calculation under
// way, which then wrote its own stale results over them (a footer summing records that
// were gone); one that cleared the summary items had the calculation read the freed item.
TEST(HandlerChanges, SummariesShowTheRecordsAsTheOnSummaryHandlerLeftThem) {
  const std::vector<TChange> changes{
      {"deletes the record it sums", [](TKeyed& k, int r) { k.c->DeleteRecord(r); }},
      {"deletes the last record", [](TKeyed& k, int) { k.c->DeleteRecord(k.c->GetRecordCount() - 1); }},
      {"deletes the first record", [](TKeyed& k, int) { k.c->DeleteRecord(0); }},
      {"appends past the list's capacity",
       [](TKeyed& k, int) {
         for (int i = 0; i < 40; ++i) k.Append(100 + i);
       }},
      {"deletes every record", [](TKeyed& k, int) { k.c->SetRecordCount(0); }},
      {"writes into a record", [](TKeyed& k, int) { k.c->SetValue(0, k.key, Variant(70)); }},
      {"ungroups", [](TKeyed& k, int) { k.c->Groups()->ChangeGroupIndex(k.grp, -1); }},
      {"clears the group summary items", [](TKeyed& k, int) { k.c->Summary()->DefaultGroupSummaryItems()->Clear(); }},
  };
  // The calculation runs inside the controller's recalculation after a change, or when a
  // caller asks for it holding the controller's lock.
  for (bool locked : {false, true})
    for (bool inGroups : {false, true})
      for (int act : {1, 3, 6})  // the first, a middle and the last record of six
        for (const TChange& change : changes) {
          SCOPED_TRACE(std::string(locked ? "asked under a lock, " : "after a change, ") +
                       (inGroups ? "group items, " : "footer items, ") + "call " + std::to_string(act) +
                       ", a handler that " + change.Name);
          TKeyed k(6);
          k.c->SetOptions(k.c->GetOptions() + dcoGroupsAlwaysExpanded);
          k.c->Groups()->ChangeGroupIndex(k.grp, 0);
          TcxDataSummaryItem* g = k.c->Summary()->DefaultGroupSummaryItems()->Add();
          g->SetItemLink(k.c->items[static_cast<size_t>(k.key)]);
          g->SetKind(skSum);
          int calls = 0;
          TcxDataSummaryItems* told =
              inGroups ? static_cast<TcxDataSummaryItems*>(k.c->Summary()->DefaultGroupSummaryItems())
                       : k.c->Summary()->FooterSummaryItems();
          told->OnSummary = [&](TcxDataSummaryItems*, const TcxSummaryEventArguments& a, TcxSummaryEventOutArguments&) {
            if (++calls == act) change.Make(k, a.RecordIndex);
          };
          if (locked) {
            k.c->BeginUpdate();
            k.c->Summary()->Recalculate();
            k.c->EndUpdate();
          } else {
            k.c->SetValue(1, k.key, Variant(11));
          }
          EXPECT_GE(calls, act);
          const std::vector<std::string> shown = Summaries(k.c.get());
          if (k.c->Summary()->DefaultGroupSummaryItems()->Count() > 0)
            k.c->Summary()->DefaultGroupSummaryItems()->OnSummary = nullptr;
          k.c->Summary()->FooterSummaryItems()->OnSummary = nullptr;
          k.c->Summary()->Recalculate();
          EXPECT_EQ(shown, Summaries(k.c.get()));
        }
}

// A data-set controller deletes its selected records through the data set, whose
// AfterDelete handler may move it, delete or add records.
// Before: without key fields each record was reached by its distance from the one deleted
// before it, so a handler that moved the data set or changed the records before it made
// the walk delete other records than those selected.
TEST(HandlerChanges, DataSetDeleteHandlersLoseNoUnselectedRecord) {
  using namespace cxtest;
  struct TAction {
    const char* Name;
    std::function<void(TDataSet*)> Do;
    std::function<void(std::vector<int>&)> Model;
  };
  int nextId = 100;
  const TAction actions[] = {
      {"reads", [](TDataSet* d) { (void)d->FieldByName("id")->AsInteger(); }, [](std::vector<int>&) {}},
      {"moves to the first record", [](TDataSet* d) { d->First(); }, [](std::vector<int>&) {}},
      {"moves to the last record", [](TDataSet* d) { d->Last(); }, [](std::vector<int>&) {}},
      {"deletes the first record",
       [](TDataSet* d) {
         d->First();
         d->Delete();
       },
       [](std::vector<int>& ids) { ids.erase(ids.begin()); }},
      {"deletes the last record",
       [](TDataSet* d) {
         d->Last();
         d->Delete();
       },
       [](std::vector<int>& ids) { ids.pop_back(); }},
      {"appends a record",
       [&](TDataSet* d) {
         d->AppendRecord({Variant(nextId), Variant("新")});
       },
       [&](std::vector<int>& ids) { ids.push_back(nextId++); }},
  };
  for (bool keys : {false, true})
    for (const std::vector<int>& rows : std::vector<std::vector<int>>{{0}, {5}, {1, 3}, {2, 4}, {0, 1, 2, 3, 4, 5}})
      for (const TAction& action : actions) {
        SCOPED_TRACE(std::string(keys ? "key fields, " : "no key fields, ") + std::to_string(rows.size()) +
                     " rows from " + std::to_string(rows[0]) + ", a handler that " + action.Name);
        testsupport::THookedData data(6);
        Own<TDBController> c{TDBController::New()};
        for (const char* name : {"id", "name", "label"}) c->AddColumn(name);
        if (keys) c->SetKeyFieldNames("id");
        c->SetDataSource(data.Source);
        c->SetMultiSelect(true);
        for (int row : rows) c->ChangeRowSelection(row, true);
        std::vector<int> model = data.Ids();
        // The focused row is selected too.
        std::set<int> selected;
        for (int i = 0; i < c->GetSelectedCount(); ++i)
          selected.insert(c->GetValue(c->GetRowInfo(c->GetSelectedRowIndex(i)).RecordIndex, c->Item("id")).AsInteger());
        // The handler acts on the first delete and on every third after it.
        int deletes = 0;
        data.DataSet->AfterDelete = [&](TDataSet* d) {
          if (deletes++ % 3 != 0) return;
          if (d->IsEmpty()) return;
          const std::vector<int> before = data.Ids();
          action.Do(d);
          std::vector<int> ids = before;
          action.Model(ids);
          // What the handler deleted or added, in the model that still holds every record.
          for (int id : before)
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
              model.erase(std::find(model.begin(), model.end(), id));
          for (int id : ids)
            if (std::find(before.begin(), before.end(), id) == before.end()) model.push_back(id);
        };
        c->DeleteSelection();
        data.DataSet->AfterDelete = nullptr;
        std::vector<int> expected;
        for (int id : model)
          if (!selected.count(id)) expected.push_back(id);
        EXPECT_EQ(data.Ids(), expected);
      }
}

// Before: a handler that deleted a record below those still to go shifted them, and the
// walk deleted the record beside each instead (an unselected record was lost); one that
// deleted the record it was told of made the walk delete the next record in its place.
TEST(HandlerChanges, DeleteHandlersThatChangeTheRecordsLoseNoOtherRecord) {
  // Random sizes and selections, and handlers on either event that delete, insert or
  // append at random, against a list of the keys.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int count = below(13);
    TKeyed k(count);
    std::vector<int> model;
    for (int i = 0; i < count; ++i) model.push_back(i);
    k.c->SetMultiSelect(true);
    std::set<int> selected;
    for (int row = 0; row < count; ++row)
      if (below(3) == 0) {
        k.c->ChangeRowSelection(row, true);
        selected.insert(row);
      }
    int nextKey = 1000;
    auto act = [&](int ATold) {
      const int records = k.c->GetRecordCount();
      switch (below(6)) {
        case 0:
          if (records > 0) {
            const int r = below(records);
            model.erase(std::find(model.begin(), model.end(), k.Key(r)));
            k.c->DeleteRecord(r);
          }
          break;
        case 1:
          if (ATold >= 0) {
            model.erase(std::find(model.begin(), model.end(), k.Key(ATold)));
            k.c->DeleteRecord(ATold);
          }
          break;
        case 2: {
          // Before the record now at the place, or after the last one; the model still
          // holds the selected records the walk has deleted so far.
          const int r = below(records + 1);
          auto at = r < records   ? std::find(model.begin(), model.end(), k.Key(r))
                    : records > 0 ? std::find(model.begin(), model.end(), k.Key(records - 1)) + 1
                                  : model.end();
          model.insert(at, nextKey);
          k.c->InsertRecord(r);
          k.c->SetValue(r, k.key, Variant(nextKey++));
          break;
        }
        case 3:
          model.push_back(nextKey);
          k.Append(nextKey++);
          break;
        default: break;
      }
    };
    const bool before = below(2) == 0;
    if (before) k.c->OnBeforeDelete = [&](TcxCustomDataController*, int r) { act(r); };
    else k.c->OnAfterDelete = [&](TcxCustomDataController*) { act(-1); };
    // The walk deletes the selected records wherever they are by then.
    std::set<int> selectedKeys(selected.begin(), selected.end());
    auto deletesOwn = [&] {
      std::vector<int> kept;
      for (int key : model)
        if (!selectedKeys.count(key)) kept.push_back(key);
      model = kept;
    };
    k.c->DeleteSelection();
    deletesOwn();
    std::vector<int> keys;
    for (int r = 0; r < k.c->GetRecordCount(); ++r) keys.push_back(k.Key(r));
    ASSERT_EQ(keys, model) << (before ? "OnBeforeDelete" : "OnAfterDelete");
  }
}

}  // namespace handlerchanges
