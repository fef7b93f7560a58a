/*
 * Groups the rows of a small in-memory table by one or two columns and checks the resulting tree
 * as text. The fixture adds a group level per column, activates the grouping and rebuilds the
 * tree, which takes its keys through the columns from whichever table row is open for reading.
 * Later edits go to the table first and are then reported to the tree, because the tree reads the
 * new values from the table. The fake host hands out the table and records the notifications that
 * come back, so tests can count rebuilds and notice freed nodes.
 */
#include "grid/services/dbgridehgrouping.h"

#include "fake_grid.h"
#include "grid/services/gridcenter.h"
#include "platform/core/owned.h"
#include "tests/support/indexes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An in-memory table of rows of values; a read makes one row readable.
class TRowsTable : public TObject, public IMemTableEh {
  BRI_CLASS(TRowsTable, TObject)
 public:
  std::vector<std::vector<Variant>> rows;
  int current = 0;
  // Minus one means that no row is open. Only one row is remembered, so a nested read would not
  // return to the outer row on leaving.
  int reading = -1;
  // Goes up on entering and down on leaving, so any value but 0 after an operation means a read
  // was left open.
  int openReads = 0;

  void RegisterEventReceiver(TObject*) override {}
  void UnregisterEventReceiver(TObject*) override {}
  int InstantReadCurRowNum() override { return current; }
  int InstantReadRowCount() override { return static_cast<int>(rows.size()); }
  int GetRecNoOfBookmark(const AnsiString&) override { return -1; }
  void InstantReadEnter(int RowNum) override {
    reading = RowNum;
    ++openReads;
  }
  void InstantReadLeave() override {
    reading = -1;
    --openReads;
  }
  void FetchRecords(int) override {}
  void SetCurRowNum(int RowNum) override { current = RowNum; }
  bool MoveRecords(const std::vector<AnsiString>&, int, int, bool) override { return false; }

  // The row opened for reading wins over the current one. Neither index is checked, so the row and
  // the column must exist.
  const Variant& Value(int Col) const { return rows[reading >= 0 ? reading : current][Col]; }
};

// A column that reads its value from the table's readable row.
class TRowsColumn : public IColumnEhHost {
 public:
  // The column number serves both as the index into a row's values and as the index reported to
  // the grid.
  TRowsColumn(TRowsTable* Table, int Col, const char* Caption) : table_(Table), col_(Col), caption_(Caption) {}
  TColumnEh* HostColumn() override { return nullptr; }
  int HostIndex() override { return col_; }
  AnsiString HostFieldName() override { return caption_; }
  TField* HostField() override { return nullptr; }
  int HostSortMarker() override { return 0; }
  TSTColumnFilterEh* HostSTFilter() override { return nullptr; }
  AnsiString HostDisplayText() override { return VarToStr(table_->Value(col_)); }
  AnsiString HostTitleCaption() override { return caption_; }
  void HostGroupGetKeyValue(Variant& KeyValue) override { KeyValue = table_->Value(col_); }

 private:
  TRowsTable* table_;
  int col_;
  AnsiString caption_;
};

class TGroupHost : public TFakeGridBase {
 public:
  IMemTableEh* HostMemTable() override { return table; }
  bool HostLinkActive() override { return true; }
  void HostGroupingRowsChanged() override { ++rowsChanged; }
  void HostGroupStructureChanged() override { ++structureChanged; }
  // Compares the pointer while the node is being freed and clears it, so a test can learn that the
  // node is gone without touching its memory.
  void HostGroupNodeFreeing(TGroupDataTreeNodeEh* Node) override {
    if (Node == watched) watched = nullptr;
  }
  TRowsTable* table = nullptr;
  int rowsChanged = 0, structureChanged = 0;
  TGroupDataTreeNodeEh* watched = nullptr;
};

struct Grouping : ::testing::Test {
  // Declared before the columns because members are initialised in order and the columns copy this
  // pointer.
  TRowsTable* table = new TRowsTable();
  TGroupHost host;
  TRowsColumn city{table, 0, "City"}, name{table, 1, "Name"};
  TDBGridEhDataGroupsEh* groups = nullptr;

  void SetUp() override {
    // The host must already answer with a table when the grouping is created on it.
    host.table = table;
    groups = new TDBGridEhDataGroupsEh(&host);
  }
  void TearDown() override {
    // The grouping goes first, while the table that its host hands out still exists.
    groups->Free();
    table->Free();
  }
  void Rows(std::initializer_list<std::pair<const char*, const char*>> rows) {
    // A null first text stands for a Null city; the second text must be given.
    for (auto& r : rows) table->rows.push_back({r.first ? Variant(r.first) : Null(), Variant(r.second)});
  }
  void GroupBy(std::initializer_list<TRowsColumn*> cols) {
    // The order of the arguments is the order of the levels, the first being the outermost.
    for (TRowsColumn* c : cols) groups->GroupLevels()->Add()->SetColumn(c);
    groups->SetActive(true);
    groups->Tree()->RebuildTree(table);
  }
  TGridGroupDataTreeEh* Tree() { return groups->Tree(); }
  // The tree as text: group keys in brackets, records by index.
  std::string Shape(TBaseTreeNodeEh* node = nullptr) {
    // Null stands for the root, so a caller can ask for the whole tree; the recursion passes group
    // nodes.
    if (!node) node = Tree()->Root();
    std::string s;
    for (TBaseTreeNodeEh* child : node->Items()) {
      auto* g = static_cast<TGroupDataTreeNodeEh*>(child);
      if (g->IsGroup()) s += VarToStr(g->KeyValue) + "[" + Shape(g) + "]";
      else s += std::to_string(g->RecordIndex);
    }
    return s;
  }
  // Lists the rows as the grid would show them, leaving out what lies in collapsed groups. A Null
  // key prints as nothing, leaving just its blank.
  std::string Flat() {
    std::string s;
    for (int i = 0; i < Tree()->FlatNodeCount(); ++i) {
      TGroupDataTreeNodeEh* n = Tree()->GetFlatNode(i);
      s += n->IsGroup() ? VarToStr(n->KeyValue) : std::to_string(n->RecordIndex);
      s += ' ';
    }
    return s;
  }
};

TEST_F(Grouping, TwoLevelsGroupInKeyOrderWithRecordsInRecordOrder) {
  Rows({{"B", "x"}, {"A", "y"}, {"B", "x"}});
  GroupBy({&city, &name});
  // Records 0 and 2 share the keys B and x and so land in one subgroup, while record 1 stands
  // alone under A and y.
  EXPECT_EQ(Shape(), "A[y[1]]B[x[02]]");
  EXPECT_EQ(table->openReads, 0);
  EXPECT_EQ(Flat(), "A B ") << "new groups start collapsed";
  // Flat row 1 is B. Opening it shows x, but x is itself collapsed, so its records stay hidden.
  Tree()->GetFlatNode(1)->SetExpanded(true);
  EXPECT_EQ(Flat(), "A B x ");
  // The new order takes effect without a call to RebuildTree, and B stays expanded at its new
  // place.
  groups->GroupLevels()->Items(0)->SetSortOrder(soDescEh);
  EXPECT_EQ(Shape(), "B[x[02]]A[y[1]]");
  EXPECT_EQ(Flat(), "B x A ");
  AnsiString text;
  groups->GroupLevels()->Items(1)->GetGroupRowText(Tree()->GetFlatNode(1), text);
  EXPECT_EQ(text, "Name: x (2)");
}

TEST_F(Grouping, NullKeysSortFirstAscendingAndLastDescending) {
  Rows({{"B", "1"}, {nullptr, "2"}, {"A", "3"}});
  // Set before the levels are built, because groups take this state when they are created.
  groups->SetDefaultStateExpanded(true);
  GroupBy({&city});
  EXPECT_EQ(Shape(), "[1]A[2]B[0]");
  EXPECT_EQ(Flat(), " 1 A 2 B 0 ");
  groups->GroupLevels()->Items(0)->SetSortOrder(soDescEh);
  EXPECT_EQ(Shape(), "B[0]A[2][1]");
}

TEST_F(Grouping, InsertsChangesAndDeletesMoveRecordsWithoutRebuild) {
  Rows({{"B", "x"}, {"A", "y"}, {"B", "z"}});
  groups->SetDefaultStateExpanded(true);
  GroupBy({&city});
  ASSERT_EQ(Shape(), "A[1]B[02]");
  TGroupDataTreeNodeEh* groupA = Tree()->GetFlatNode(0);

  // Insert at 1: records from 1 on move up, the new one joins its group.
  table->rows.insert(table->rows.begin() + 1, {Variant("A"), Variant("w")});
  Tree()->RecordInserted(1);
  EXPECT_EQ(Shape(), "A[12]B[03]");
  EXPECT_EQ(Tree()->GetFlatNode(0), groupA) << "the group node was kept";
  // The last key value of a data node is its record number, so it has to move up together with
  // RecordIndex.
  EXPECT_EQ(Tree()->FindDataNode(3)->KeyValues.back(), Variant(3));

  // A change of the key moves the record; a new key makes a new group.
  table->rows[0][0] = Variant("C");
  Tree()->RecordChanged(0);
  EXPECT_EQ(Shape(), "A[12]B[3]C[0]");
  table->rows[3][0] = Variant("A");
  Tree()->RecordChanged(3);
  EXPECT_EQ(Shape(), "A[123]C[0]") << "the emptied group B is gone";

  // Deleting the last record of a group removes the group.
  host.watched = Tree()->FindDataNode(0);
  // The row leaves the table first, then the tree is told the number it had. The records behind it
  // move down by one: 1, 2 and 3 become 0, 1 and 2.
  table->rows.erase(table->rows.begin());
  Tree()->RecordDeleted(0);
  EXPECT_EQ(Shape(), "A[012]");
  EXPECT_EQ(host.watched, nullptr) << "the grid hears of freed nodes";
  EXPECT_EQ(Flat(), "A 0 1 2 ");
  // The group row takes flat position 0, so record 2 stands at 3.
  EXPECT_EQ(Tree()->FlatIndexOfRecord(2), 3);
  EXPECT_EQ(table->openReads, 0);
}

TEST_F(Grouping, DeletingTheLastRecordRemovesEveryEmptiedParentGroup) {
  Rows({{"A", "x"}, {"B", "y"}});
  GroupBy({&city, &name});
  table->rows.erase(table->rows.begin());
  // Removing the record empties x, and removing x empties A, so both must go. The remaining record
  // 1 becomes 0.
  Tree()->RecordDeleted(0);
  EXPECT_EQ(Shape(), "B[y[0]]");
}

TEST_F(Grouping, ChangingTheSecondLevelKeepsFirstLevelGroupsAndTheirState) {
  Rows({{"B", "x"}, {"A", "y"}});
  GroupBy({&city, &name});
  TGroupDataTreeNodeEh* groupB = Tree()->GetFlatNode(1);
  groupB->SetExpanded(true);
  const int before = host.structureChanged;
  groups->GroupLevels()->Items(1)->SetColumn(&city);
  EXPECT_EQ(host.structureChanged, before + 1);
  // The fake host only counts the structure change, so the test rebuilds the tree itself.
  Tree()->RebuildTree(table);
  EXPECT_EQ(Shape(), "A[A[1]]B[B[0]]");
  // The same pointer shows that the first-level node was reused rather than made anew with an
  // equal key.
  EXPECT_EQ(Tree()->GetFlatNode(1), groupB);
  EXPECT_TRUE(groupB->Expanded());

  groups->GroupLevels()->Items(0)->SetColumn(&name);
  Tree()->RebuildTree(table);
  EXPECT_EQ(Shape(), "x[B[0]]y[A[1]]") << "a new first level rebuilds all";
}

TEST_F(Grouping, LevelsExpandAndCollapseTogether) {
  Rows({{"A", "x"}, {"A", "y"}, {"B", "x"}});
  GroupBy({&city, &name});
  EXPECT_EQ(Flat(), "A B ");
  const int before = host.rowsChanged;
  groups->GroupLevels()->Items(0)->ExpandNodes();
  EXPECT_EQ(host.rowsChanged, before + 1) << "one flat-list rebuild";
  EXPECT_EQ(Flat(), "A x y B x ");
  groups->GroupLevels()->Items(1)->ExpandNodes();
  EXPECT_EQ(Flat(), "A x 0 y 1 B x 2 ");
  // Closing the first level hides everything below it, whatever the state of the second level.
  groups->GroupLevels()->Items(0)->CollapseNodes();
  EXPECT_EQ(Flat(), "A B ");
}

// A level that reads no key groups under Null, not under the key read before it.
class TSilentColumn : public TRowsColumn {
 public:
  using TRowsColumn::TRowsColumn;
  // The argument stays as the caller passed it. Were the city key still in it, the tree would read
  // A[A[1]]B[B[0]].
  void HostGroupGetKeyValue(Variant&) override {}
};

TEST_F(Grouping, ALevelThatReadsNothingGroupsUnderNull) {
  TSilentColumn silent{table, 1, "Silent"};
  Rows({{"B", "x"}, {"A", "y"}});
  GroupBy({&city, &silent});
  EXPECT_EQ(Shape(), "A[[1]]B[[0]]");
}

TEST_F(Grouping, WithoutATableGroupingIsInactive) {
  Rows({{"A", "x"}});
  groups->GroupLevels()->Add()->SetColumn(&city);
  groups->SetActive(true);
  EXPECT_TRUE(groups->IsGroupingActive());
  host.table = nullptr;
  EXPECT_FALSE(groups->IsGroupingActive());
  // The table is put back so that the missing column alone explains the second refusal.
  host.table = table;
  groups->GroupLevels()->Items(0)->SetColumn(nullptr);
  EXPECT_FALSE(groups->IsGroupingActive()) << "no level in use";
}

// Every indexed accessor of the grouping and the operations centre called with -1, its
// count and one past. A group's children and the active levels and columns were read from
// outside their lists.
TEST_F(Grouping, EveryAccessorRefusesAnIndexOutsideItsList) {
  Rows({{"B", "x"}, {"A", "y"}, {"B", "x"}});
  GroupBy({&city, &name});
  TGroupDataTreeNodeEh* root = Tree()->GroupRoot();
  TOwned<TDBGridEhCenter> center(new TDBGridEhCenter);
  center->RegisterGrid(&host);
  // The counts are given as calls. An accessor that must refuse comes third; one that answers nil
  // has a null there and checks its answer in the fourth place.
  testsupport::CheckOutsideIndexes({
      {"group node Child", [&] { return root->Count(); }, [&](int i) { root->Child(i); }},
      {"groups GetActiveGroupLevel", [&] { return groups->ActiveGroupLevelCount(); },
       [&](int i) { groups->GetActiveGroupLevel(i); }},
      {"groups ActiveColumn", [&] { return groups->ActiveGroupLevelCount(); }, [&](int i) { groups->ActiveColumn(i); }},
      {"group levels Items", [&] { return groups->GroupLevels()->Count(); },
       [&](int i) { groups->GroupLevels()->Items(i); }},
      {"centre Grids", [&] { return center->GridCount(); }, [&](int i) { center->Grids(i); }},
      // A tree node's children and the flat rows answer nil outside them.
      {"tree node GetItem", [&] { return root->Count(); }, nullptr,
       [&](int i) { EXPECT_EQ(root->GetItem(i), nullptr); }},
      {"tree GetFlatNode", [&] { return Tree()->FlatNodeCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(Tree()->GetFlatNode(i), nullptr); }},
  });
  center->UnregisterGrid(&host);
}

// A level made in a collection of another kind was read as a grouping's.
TEST(GroupLevels, ALevelInAnotherCollectionBelongsToNoGrouping) {
  TOwned<TCollection> other(new TCollection(TGridDataGroupLevelEh::StaticClass()));
  // A collection item registers with the collection it is created in and is freed by it, so the
  // test does not free it.
  auto* level = new TGridDataGroupLevelEh(other.get());
  EXPECT_EQ(level->DataGroups(), nullptr);
}

}  // namespace
