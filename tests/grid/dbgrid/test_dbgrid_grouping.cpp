// Grouping in the grid over a real SQLite table of 1,000 contacts, driven by mouse and keys.
#include "dbgrid_fixture.h"

#include "grid/base/dragwin.h"
#include "grid/services/datasetfeatures.h"
#include "grid/services/gridlibado.h"
#include "grid/services/memtablequery.h"
#include "platform/core/owned.h"

namespace dbgridtest {
namespace {

// 1,000 contacts in four groups (分组) and five companies (单位).
const char* const kBookSchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL UNIQUE,"
    " 分组 VARCHAR(50), 单位 VARCHAR(50));"
    "INSERT INTO book (姓名, 分组, 单位) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    " SELECT '联系人' || i, CASE i % 4 WHEN 0 THEN '同事' WHEN 1 THEN '朋友' WHEN 2 THEN '家人' ELSE '客户' END,"
    " '单位' || (i % 5) FROM n;";

class Grouping : public DBGridTest {
 protected:
  void SetUp() override {
    DBGridTest::SetUp();
    testsupport::CreateDatabase(dbFile, kBookSchema);
    con1 = new TADOConnection(nullptr);
    con1->SetLoginPrompt(false);
    con1->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbFile + ";");
    con1->Open();
    book = new TADOMemQueryEh(nullptr);
    qry = book;
    book->SetConnection(con1);
    book->SetCursorType(ctStatic);
    book->SQL()->SetText("select 姓名, 分组, 单位 from book order by id");
    source = new TDataSource(nullptr);
    source->SetDataSet(book);
    book->Open();
    NewGrid(520, 400);
    grid->SetOptionsEh(grid->OptionsEh() + dghColumnMove);
    grid->DataGrouping()->SetGroupPanelVisible(true);
    grid->DataGrouping()->SetActive(true);
    grid->SetDataSource(source);
    grid->SetFocus();
    Pump();
  }

  TGridGroupDataTreeEh* Tree() { return grid->DataGrouping()->Tree(); }
  TColumnEh* Column(const char* field) { return grid->FindColumnByFieldName(field); }
  TPoint Screen(TPoint client) { return grid->ClientToScreen(client); }

  // Presses a column's title and drags it into the group panel at panel x.
  void DragTitleToPanel(const char* field, int panelX) {
    const int raw = grid->DataToRawColumn(Column(field)->Index());
    const TRect title = grid->CellRect(raw, 0);
    const TPoint from = Screen(TPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
    const TPoint to = Screen(TPoint(panelX, grid->GroupPanelHeight() / 2));
    InjectMouseMove(from.X, from.Y);
    InjectMouseButton(VK_LBUTTON, true);
    InjectMouseMove(from.X + 8, from.Y - 2);
    InjectMouseMove((from.X + to.X) / 2, (from.Y + to.Y) / 2);
    InjectMouseMove(to.X, to.Y);
    InjectMouseMove(to.X + 1, to.Y);
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
  }
  // The flat row of a node as it stands in the grid.
  int GridRowOf(TBaseTreeNodeEh* node) { return Tree()->FlatIndexOf(node) + grid->GetTopDataOffset(); }
  TGroupDataTreeNodeEh* GroupRow(const char* key, TBaseTreeNodeEh* parent = nullptr) {
    if (!parent) parent = Tree()->Root();
    for (TBaseTreeNodeEh* n : parent->Items())
      if (VarToStr(static_cast<TGroupDataTreeNodeEh*>(n)->KeyValue) == key) return static_cast<TGroupDataTreeNodeEh*>(n);
    return nullptr;
  }
  void ClickSign(TGroupDataTreeNodeEh* node) {
    const TRect r = grid->CellRect(grid->FixedCols(), GridRowOf(node));
    const int x = r.Left + (node->Level() - 1) * 18 + 9;
    Click(Screen(TPoint(x, (r.Top + r.Bottom) / 2)));
    Pump();
  }
  void GroupByGroupThenCompany() {
    DragTitleToPanel("分组", 10);
    const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
    DragTitleToPanel("单位", box.Right + 20);
  }

  TADOMemQueryEh* book = nullptr;
};

TEST_F(Grouping, DraggingTitlesOntoThePanelGroupsTheRows) {
  EXPECT_EQ(grid->GroupPanelHeight(), 30) << "an empty panel";
  DragTitleToPanel("分组", 10);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 1);
  EXPECT_EQ(grid->DataGrouping()->GetActiveGroupLevel(0)->Column()->HostColumn(), Column("分组"));
  EXPECT_FALSE(Column("分组")->Visible()) << "the grouped column is hidden";
  EXPECT_TRUE(grid->DataGrouping()->IsGroupingActive());
  EXPECT_EQ(grid->GroupIndent(), 18);
  ASSERT_EQ(Tree()->FlatNodeCount(), 4) << "one collapsed row per group";
  EXPECT_EQ(grid->RowCount(), grid->GetTopDataOffset() + 4);
  const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
  EXPECT_EQ(grid->GroupPanelHeight(), box.Bottom + 5);

  // The second title dropped after the first box becomes the second level.
  DragTitleToPanel("单位", box.Right + 20);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 2);
  EXPECT_EQ(grid->DataGrouping()->GetActiveGroupLevel(1)->Column()->HostColumn(), Column("单位"));
  EXPECT_EQ(grid->GroupIndent(), 36);
  const TRect second = grid->DataGrouping()->GetActiveGroupLevel(1)->LevelBoxRect;
  EXPECT_GT(second.Left, box.Right) << "a staircase";
  EXPECT_GT(second.Top, box.Top);

  // The second box dragged left of the first one's centre becomes the first level.
  const TPoint from = Screen(TPoint((second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2));
  const TPoint to = Screen(TPoint(box.Left + 2, (box.Top + box.Bottom) / 2));
  InjectMouseMove(from.X, from.Y);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(to.X, to.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(grid->DataGrouping()->GetActiveGroupLevel(0)->Column()->HostColumn(), Column("单位"));
  EXPECT_EQ(Tree()->FlatNodeCount(), 5) << "five companies at the top now";
}

TEST_F(Grouping, GroupRowsExpandAndCollapseByMouseAndKeys) {
  GroupByGroupThenCompany();
  ASSERT_EQ(Tree()->FlatNodeCount(), 4);
  TGroupDataTreeNodeEh* friends = GroupRow("朋友");
  ASSERT_TRUE(friends);
  ClickSign(friends);
  EXPECT_TRUE(friends->Expanded());
  EXPECT_EQ(Tree()->FlatNodeCount(), 4 + friends->Count());
  EXPECT_EQ(grid->CurrentGroupNode(), friends);
  ClickSign(friends);
  EXPECT_FALSE(friends->Expanded());

  // Keys on the current group row.
  Key(VK_RIGHT);
  Pump();
  EXPECT_TRUE(friends->Expanded()) << "Right expands without moving";
  EXPECT_EQ(grid->CurrentGroupNode(), friends);
  Key(VK_DOWN);
  Pump();
  TGroupDataTreeNodeEh* company = friends->Child(0);
  EXPECT_EQ(grid->CurrentGroupNode(), company);
  EXPECT_EQ(grid->Row(), GridRowOf(company));
  // Moving onto a group row puts the data set on the first record inside it.
  EXPECT_EQ(book->RecNo() - 1, company->Child(0)->RecordIndex);
  Key(VK_ADD);
  Pump();
  EXPECT_TRUE(company->Expanded());
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(grid->CurrentGroupNode(), company->Child(0));
  EXPECT_EQ(book->FieldByName("分组")->AsString(), "朋友");
  Key(VK_UP);
  Key(VK_SUBTRACT);
  Pump();
  EXPECT_FALSE(company->Expanded());
  Key(VK_UP);
  Key(VK_LEFT);
  Pump();
  EXPECT_FALSE(friends->Expanded());
  for (int i = 0; i < 10; ++i) Key(VK_DOWN);
  Pump();
  EXPECT_EQ(Tree()->FlatIndexOf(grid->CurrentGroupNode()), Tree()->FlatNodeCount() - 1) << "Down stops at the end";
}

TEST_F(Grouping, InsertedEditedAndDeletedRecordsMoveToTheirGroupWithoutRebuild) {
  GroupByGroupThenCompany();
  TGroupDataTreeNodeEh* friends = GroupRow("朋友");
  TGroupDataTreeNodeEh* colleagues = GroupRow("同事");
  ASSERT_TRUE(friends && colleagues);
  friends->SetExpanded(true);
  const int friendsBefore = friends->Count();

  book->Append();
  book->FieldByName("姓名")->SetAsString("新朋友");
  book->FieldByName("分组")->SetAsString("朋友");
  book->FieldByName("单位")->SetAsString("单位9");
  book->Post();
  Pump();
  EXPECT_EQ(GroupRow("朋友"), friends) << "the groups are the same nodes: no rebuild";
  EXPECT_EQ(friends->Count(), friendsBefore + 1) << "a new company group under 朋友";
  TGroupDataTreeNodeEh* newCompany = GroupRow("单位9", friends);
  ASSERT_TRUE(newCompany);
  ASSERT_EQ(newCompany->Count(), 1);
  const int newRecord = newCompany->Child(0)->RecordIndex;
  EXPECT_EQ(newRecord, 1000);

  // Edited into another group, the record follows; its emptied group goes.
  ASSERT_TRUE(book->Locate("姓名", Variant("新朋友"), {}));
  book->Edit();
  book->FieldByName("分组")->SetAsString("同事");
  book->Post();
  Pump();
  EXPECT_EQ(GroupRow("单位9", friends), nullptr);
  EXPECT_EQ(friends->Count(), friendsBefore);
  TGroupDataTreeNodeEh* moved = GroupRow("单位9", colleagues);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->Child(0)->RecordIndex, newRecord);
  EXPECT_EQ(GroupRow("同事"), colleagues);

  // Deleted, it leaves the tree and the table.
  ASSERT_TRUE(book->Locate("姓名", Variant("新朋友"), {}));
  book->Delete();
  Pump();
  EXPECT_EQ(GroupRow("单位9", colleagues), nullptr);
  EXPECT_EQ(Tree()->FindDataNode(1000), nullptr);
  EXPECT_NE(Tree()->FindDataNode(999), nullptr);
  EXPECT_EQ(GroupRow("同事"), colleagues);
}

TEST_F(Grouping, GroupedGridWithThePanelIsPainted) {
  GroupByGroupThenCompany();
  TGroupDataTreeNodeEh* friends = GroupRow("朋友");
  friends->SetExpanded(true);
  grid->Invalidate();
  PaintNow();
  const TPoint o = grid->ClientToScreen(TPoint(0, 0));
  // The panel: its background mixed towards the dark line colour, with the boxes framed.
  const TColor panel = MixColors(grid->FixedColor(), grid->LineColors()->DarkLineColor(), 85);
  EXPECT_EQ(Pixel(o.X + 2, o.Y + 2), ColorToRGB(panel));
  const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
  EXPECT_EQ(Pixel(o.X + box.Left, o.Y + (box.Top + box.Bottom) / 2), ColorToRGB(grid->LineColors()->DarkLineColor()));
  EXPECT_EQ(Pixel(o.X + box.Left + 3, o.Y + box.Bottom - 3), ColorToRGB(grid->Color()));
  // A group row: the expand sign drawn in its cell, the text after it.
  const TRect row = ScreenCell(grid->FixedCols(), GridRowOf(friends));
  EXPECT_GT(DarkInk(TRect(row.Left, row.Top, row.Left + 18, row.Bottom - 1)), 3) << "the minus sign";
  EXPECT_GT(DarkInk(TRect(row.Left + 18, row.Top, row.Left + 200, row.Bottom - 1)), 20) << "the group text";
  // A sub-group row one level down: the band of the enclosing level in its colour.
  TGroupDataTreeNodeEh* company = friends->Child(0);
  const TRect sub = ScreenCell(grid->FixedCols(), GridRowOf(company));
  EXPECT_EQ(Pixel(sub.Left + 5, sub.Top + 3), ColorToRGB(grid->DataGrouping()->GetActiveGroupLevel(0)->Color()));
}

}  // namespace
}  // namespace dbgridtest

namespace dbgridtest {
namespace {

class RowDetail : public DBGridTest {
 protected:
  void SetUp() override {
    DBGridTest::SetUp();
    OpenContacts("select 姓名, 号码1, 分组 from book order by id");
    NewGrid(500, 300);
    grid->SetDataSource(source);
    grid->RowDetailPanel()->SetActive(true);
    grid->RowDetailPanel()->SetHeight(80);
    grid->RowDetailPanel()->SetColor(clAqua);
    grid->SetFocus();
    Pump();
  }
  void ClickDetailSign(int dataRow) {
    const TRect r = ScreenCell(grid->IndicatorOffset(), grid->GetTopDataOffset() + dataRow);
    Click(TPoint(r.Left + 9, (r.Top + r.Bottom) / 2));
    Pump();
  }

 public:
  void Refuse(TCustomDBGridEh*, bool& CanDo) { CanDo = false; }
};

TEST_F(RowDetail, TheSignOpensThePanelUnderItsRowAndTheRowGrows) {
  const int top = grid->GetTopDataOffset();
  const int rowHeight = grid->RowHeights(top + 1);
  ClickDetailSign(1);
  ASSERT_TRUE(grid->RowDetailPanel()->Visible());
  EXPECT_EQ(qry->RecNo(), 2) << "its record became current";
  EXPECT_EQ(grid->RowHeights(top + 1), rowHeight + 80);
  TRowDetailPanelControlEh* box = grid->RowDetailData();
  EXPECT_TRUE(box->Visible());
  const TRect cell = grid->CellRect(grid->IndicatorOffset(), top + 1);
  EXPECT_EQ(box->Top(), cell.Top + rowHeight);
  EXPECT_EQ(box->Left(), cell.Left + 18);
  EXPECT_EQ(box->Height(), 80);

  // The open panel, painted: its colour under the row, the minus sign in the row.
  PaintNow();
  const TPoint o = grid->ClientToScreen(TPoint(0, 0));
  EXPECT_EQ(Pixel(o.X + box->Left() + box->Width() / 2, o.Y + box->Top() + 40), ColorToRGB(clAqua));
  const TRect sign = ScreenCell(grid->IndicatorOffset(), top + 1);
  EXPECT_GT(DarkInk(TRect(sign.Left, sign.Top, sign.Left + 18, sign.Top + rowHeight)), 3);

  // Refused closing keeps it open and the record where it is.
  grid->OnRowDetailPanelHide = TDBGridEhRowDetailPanelEvent(this, &RowDetail::Refuse);
  Key(VK_DOWN);
  Pump();
  EXPECT_TRUE(grid->RowDetailPanel()->Visible());
  EXPECT_EQ(qry->RecNo(), 2);
  grid->OnRowDetailPanelHide = TDBGridEhRowDetailPanelEvent();
  Key(VK_SUBTRACT);
  Pump();
  EXPECT_FALSE(grid->RowDetailPanel()->Visible());
  EXPECT_EQ(grid->RowHeights(top + 1), rowHeight);
  EXPECT_FALSE(box->Visible());
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(qry->RecNo(), 3);
}

TEST_F(RowDetail, InactiveOrEmptyNeverOpens) {
  grid->RowDetailPanel()->SetActive(false);
  ClickDetailSign(0);
  EXPECT_FALSE(grid->RowDetailPanel()->Visible());
  grid->RowDetailPanel()->SetActive(true);
  bool asked = false;
  grid->OnRowDetailPanelShow = TDBGridEhRowDetailPanelEvent([&](TCustomDBGridEh*, bool&) { asked = true; });
  qry->Close();
  qry->SQL()->SetText("select 姓名 from book where 1 = 0");
  qry->Open();
  grid->RowDetailPanel()->SetVisible(true);
  EXPECT_FALSE(grid->RowDetailPanel()->Visible());
  EXPECT_FALSE(asked) << "no event on an empty data set";
}

}  // namespace
}  // namespace dbgridtest
