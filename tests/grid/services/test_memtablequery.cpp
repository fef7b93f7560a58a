// The in-memory query as a tree over a real SQLite table: the answers the grid asks of
// it, collapsing, moving records in the tree (written to the database) and in the order.
#include "grid/services/memtablequery.h"

#include "platform/core/owned.h"
#include "platform/data/adodb.h"
#include "tests/support/data/database.h"
#include "tests/support/grid/org_tree.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rows form a tree in id order: 总部 holds 销售部 (张三, 李四) and 技术部 (王五), and 分部 stands beside 总部.
// Shown writes each visible name followed by its level.
class TreeQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto opened = testsupport::OpenScratchQuery(file, orgtree::kOrgSchema, "select 1");
    con = opened.Connection;
    // Only the connection is kept from the helper; its query and data source make way for the tree
    // query under test.
    opened.Query->Free();
    opened.Source->Free();
    q = new TADOMemQueryEh(nullptr);
    q->SetConnection(con);
    q->SetCursorType(ctStatic);
    q->SQL()->SetText("select id, 名称, pid from org order by id");
    q->SetTreeKeyField("id");
    q->SetTreeParentField("pid");
    q->SetTreeView(true);
    q->Open();
  }
  void TearDown() override {
    // The query goes first because it still uses the connection.
    FreeObject(q);
    FreeObject(con);
  }

  std::string Shown() { return orgtree::Shown(q); }
  AnsiString Mark(int row) {
    q->InstantReadEnter(row);
    auto leave = Finally([&] { q->InstantReadLeave(); });
    // The bookmark is taken before the guard leaves the row, as the return value is evaluated
    // ahead of the destructors.
    return q->Bookmark();
  }
  AnsiString CurrentName() { return q->FieldByName("名称")->AsString(); }
  AnsiString ParentInDatabase(const AnsiString& name) { return orgtree::ParentInDatabase(con, name); }

  testsupport::TTempDir dir;
  // Initialised from dir, so it must stay declared after it.
  AnsiString file = dir.File("org.db");
  TADOConnection* con = nullptr;
  TADOMemQueryEh* q = nullptr;
};

TEST_F(TreeQuery, EveryShownRecordAnswersItsPlaceInTheTree) {
  // Level, previous and next levels, children, and whether the branch goes on below at
  // levels 1, 2, 3 ("y" yes, "n" no).
  struct Row {
    const char* name;
    // Zero stands for no neighbour: before the first row and after the last one.
    int level, prev, next;
    bool children;
    const char* goesOn;
  };
  const Row rows[] = {{"总部", 1, 0, 2, true, "y"},    {"销售部", 2, 1, 3, true, "yy"}, {"张三", 3, 2, 3, false, "yyy"},
                      {"李四", 3, 3, 2, false, "yyn"}, {"技术部", 2, 3, 3, true, "yn"}, {"王五", 3, 2, 1, false, "ynn"},
                      {"分部", 1, 3, 0, false, "n"}};
  ASSERT_TRUE(q->MemTableIsTreeList());
  ASSERT_EQ(q->InstantReadRowCount(), 7);
  for (int i = 0; i < 7; ++i) {
    const Row& r = rows[i];
    q->InstantReadEnter(i);
    EXPECT_EQ(q->FieldByName("名称")->AsString(), r.name);
    EXPECT_EQ(q->GetTreeNodeLevel(), r.level) << r.name;
    EXPECT_EQ(q->GetPrevVisibleTreeNodeLevel(), r.prev) << r.name;
    EXPECT_EQ(q->GetNextVisibleTreeNodeLevel(), r.next) << r.name;
    EXPECT_EQ(q->GetTreeNodeHasChildren(), r.children) << r.name;
    if (r.children) {
      EXPECT_TRUE(q->GetTreeNodeExpanded()) << r.name << ": nodes start expanded";
    }
    std::string goesOn;
    // Letter n tells whether the ancestor at level n has a later sibling. For 李四 it is "yyn": 分部
    // follows 总部, 技术部 follows 销售部, and nothing follows 李四.
    for (int level = 1; level <= r.level; ++level) goesOn += q->ParentHasNextSibling(level) ? 'y' : 'n';
    EXPECT_EQ(goesOn, r.goesOn) << r.name;
    q->InstantReadLeave();
  }
  q->SetTreeView(false);
  EXPECT_FALSE(q->MemTableIsTreeList());
  EXPECT_EQ(q->InstantReadRowCount(), 7);
}

TEST_F(TreeQuery, CollapsingHidesTheBranchAndNamesTheRecordToGoToOnlyWhenTheCurrentOneGoes) {
  q->SetRecNo(3);
  ASSERT_EQ(CurrentName(), "张三");
  // Rows passed in count from 0, while record numbers count from 1: row 1 and the answer 2 are
  // both 销售部. An answer of 0 means the current record stays visible.
  EXPECT_EQ(q->SetTreeNodeExpanded(1, false), 2) << "张三 goes: 销售部 is the record to go to";
  EXPECT_EQ(Shown(), "总部1 销售部2 技术部2 王五3 分部1");
  q->InstantReadEnter(1);
  EXPECT_TRUE(q->GetTreeNodeHasChildren());
  EXPECT_FALSE(q->GetTreeNodeExpanded());
  q->InstantReadLeave();

  q->SetRecNo(5);
  ASSERT_EQ(CurrentName(), "分部");
  EXPECT_EQ(q->SetTreeNodeExpanded(2, false), 0) << "技术部 is above the current record";
  EXPECT_EQ(CurrentName(), "分部");
  // The record stays current but its number drops from 5 to 4, because 王五 above it is now hidden.
  EXPECT_EQ(q->RecNo(), 4);
  EXPECT_EQ(Shown(), "总部1 销售部2 技术部2 分部1");

  // The collapsed nodes stay collapsed when the query opens again.
  q->Close();
  q->Open();
  EXPECT_EQ(Shown(), "总部1 销售部2 技术部2 分部1");
  EXPECT_EQ(q->SetTreeNodeExpanded(1, true), 0);
  // Opening 销售部 brought back two rows, so 技术部 has moved from row 2 to row 4.
  EXPECT_EQ(q->SetTreeNodeExpanded(4, true), 0);
  EXPECT_EQ(Shown(), "总部1 销售部2 张三3 李四3 技术部2 王五3 分部1");
}

TEST_F(TreeQuery, LoopsAndUnknownParentsStandAtTheTop) {
  // 王五 already has 5 as its parent, so the two records now point at each other. 王五 is shown at the
  // top with 技术部 below it, and neither is lost.
  con->Execute("UPDATE org SET pid = 6 WHERE id = 5");
  con->Execute("UPDATE org SET pid = 99 WHERE id = 7");
  q->Requery();
  EXPECT_EQ(Shown(), "总部1 销售部2 张三3 李四3 王五1 技术部2 分部1");
}

TEST_F(TreeQuery, EditingAParentOrDeletingANodeReshapesTheTree) {
  q->SetRecNo(6);
  ASSERT_EQ(CurrentName(), "王五");
  q->Edit();
  q->FieldByName("pid")->SetValue(Variant(7));
  q->Post();
  EXPECT_EQ(Shown(), "总部1 销售部2 张三3 李四3 技术部2 分部1 王五2");
  EXPECT_EQ(CurrentName(), "王五");
  q->SetRecNo(2);
  // The children of 销售部 are not deleted with it. Their parent id no longer exists, so they rise to
  // level 1.
  q->Delete();
  EXPECT_EQ(Shown(), "总部1 技术部2 张三1 李四1 分部1 王五2");
}

TEST_F(TreeQuery, ARecordMovedInTheTreeGetsItsNewParentInTheDatabase) {
  q->SetRecNo(7);
  // 王五 dropped before 张三 at 张三's level: the first child of 销售部.
  ASSERT_TRUE(q->MoveRecords({Mark(5)}, 3, 3, true));
  // The last argument true only asks whether the move is possible; false carries it out.
  ASSERT_TRUE(q->MoveRecords({Mark(5)}, 3, 3, false));
  EXPECT_EQ(Shown(), "总部1 销售部2 王五3 张三3 李四3 技术部2 分部1");
  EXPECT_EQ(CurrentName(), "分部") << "the current record stays";
  EXPECT_EQ(ParentInDatabase("王五"), "2");
  q->Close();
  q->Open();
  // Only the parent is stored, not the place among siblings, so after reopening 王五 follows 李四 in
  // id order.
  EXPECT_EQ(Shown(), "总部1 销售部2 张三3 李四3 王五3 技术部2 分部1");
}

TEST_F(TreeQuery, MovesIntoTheirOwnBranchOrTooDeepAreRefused) {
  struct Case {
    // The row counts from 0 and the target from 1. A record moving down lands after the target,
    // one moving up lands before it: 分部 sent to 5 comes to stand right after 李四. As 李四 is at level
    // 3, level 4 makes it a child and level 5 would skip a level.
    int row, toRecNo, level;
    bool possible;
  };
  const Case cases[] = {
      {1, 3, 3, false},  // 销售部 after its child 张三: under itself
      {1, 4, 4, false},  // 销售部 under its child 李四
      {6, 5, 5, false},  // 分部 two levels below 李四
      {6, 5, 4, true},   // 分部 under 李四
      {6, 5, 0, false},  // no level
      {0, 7, 1, true},   // 总部 after 分部
  };
  for (const Case& c : cases)
    EXPECT_EQ(q->MoveRecords({Mark(c.row)}, c.toRecNo, c.level, true), c.possible)
        << c.row << " to " << c.toRecNo << " at " << c.level;
  EXPECT_EQ(Shown(), "总部1 销售部2 张三3 李四3 技术部2 王五3 分部1") << "checking moves nothing";
  EXPECT_EQ(ParentInDatabase("分部"), "");
}

TEST_F(TreeQuery, ARecordMovedUnderACollapsedNodeOpensIt) {
  // Row 4 is 技术部; closing it hides only 王五 below, so 技术部 is still record 5 in the move.
  ASSERT_EQ(q->SetTreeNodeExpanded(4, false), 0);
  // 张三 dropped after 技术部 one level deeper: its first child.
  ASSERT_TRUE(q->MoveRecords({Mark(2)}, 5, 3, false));
  EXPECT_EQ(Shown(), "总部1 销售部2 李四3 技术部2 张三3 王五3 分部1");
  EXPECT_EQ(ParentInDatabase("张三"), "5");
}

TEST_F(TreeQuery, WithoutTheTreeRecordsTakeTheirPlaceInTheOrderShown) {
  q->SetTreeView(false);
  auto names = [&] {
    std::string s;
    for (int i = 0; i < q->InstantReadRowCount(); ++i) {
      q->InstantReadEnter(i);
      s += q->FieldByName("名称")->AsString() + ";";
      q->InstantReadLeave();
    }
    return s;
  };
  // Down: after the target row; up: before it.
  ASSERT_TRUE(q->MoveRecords({Mark(0)}, 3, -1, false));
  EXPECT_EQ(names(), "销售部;张三;总部;李四;技术部;王五;分部;");
  // Both records keep their order and land before 张三, which is record 2 at this point. Level -1 is
  // passed because there is no tree.
  ASSERT_TRUE(q->MoveRecords({Mark(5), Mark(6)}, 2, -1, false));
  EXPECT_EQ(names(), "销售部;王五;分部;张三;总部;李四;技术部;");
  EXPECT_EQ(ParentInDatabase("王五"), "5") << "the order is not written";
  q->SetSort("名称 ASC");
  EXPECT_FALSE(q->MoveRecords({Mark(0)}, 3, -1, true)) << "a sorted query keeps its sort order";
  q->SetSort("");
  // Reading the data again returns the rows in id order and drops the moves made in memory.
  q->Requery();
  EXPECT_EQ(names(), "总部;销售部;张三;李四;技术部;王五;分部;");
}

}  // namespace
