// Grouping in the grid over a real SQLite table of 1,000 contacts, driven by mouse and keys.
#include "tests/support/grid/dbgrid_fixture.h"

#include "grid/base/dragwin.h"
#include "grid/base/inplaceedit.h"
#include "grid/services/datasetfeatures.h"
#include "grid/services/gridlibado.h"
#include "grid/services/memtablequery.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/win/clock.h"
#include "tests/support/grid/grid_access.h"

namespace dbgridtest {
namespace {

// 1,000 contacts in four groups (分组) and five companies (单位).
const char* const kBookSchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL UNIQUE,"
    " 分组 VARCHAR(50), 单位 VARCHAR(50));"
    "INSERT INTO book (姓名, 分组, 单位) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
    " SELECT '联系人' || i, CASE i % 4 WHEN 0 THEN '同事' WHEN 1 THEN '朋友' WHEN 2 THEN '家人' ELSE '客户' END,"
    " '单位' || (i % 5) FROM n;";

// A grid over a static query with grouping switched on but no level yet; the tests create levels
// by dragging titles. Because 4 and 5 share no factor, each of the four groups holds 250 records
// and all five companies, 50 records in each. The query's order by id puts contact i at record
// index i - 1, which the row and index checks count on.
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
    // The inherited qry and book point to the same query; book keeps the concrete type for this
    // class's tests.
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
    // Active without a level still shows plain rows: IsGroupingActive stays false until a level is
    // bound to a column.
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
    // Never the second press of a double click.
    AdvanceClock(1000);
    // The raw column number also counts the fixed columns at the left, which the column's own
    // index does not.
    const int raw = grid->DataToRawColumn(Column(field)->Index());
    const TRect title = grid->CellRect(raw, 0);
    const TPoint from = Screen(TPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
    // The drop is at mid-height of the panel, so panelX is what places the new level before or
    // after the existing boxes.
    const TPoint to = Screen(TPoint(panelX, TDBGridEhTestAccess::GroupPanelHeight(grid) / 2));
    InjectMouseMove(from.X, from.Y);
    InjectMouseButton(VK_LBUTTON, true);
    // The drag goes in steps: 8 pixels to turn the press into a drag, the half-way point, the
    // target, and one pixel more so that a further move is handled inside the panel before the
    // release.
    InjectMouseMove(from.X + 8, from.Y - 2);
    InjectMouseMove((from.X + to.X) / 2, (from.Y + to.Y) / 2);
    InjectMouseMove(to.X, to.Y);
    InjectMouseMove(to.X + 1, to.Y);
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
  }
  // The flat row of a node as it stands in the grid.
  int GridRowOf(TBaseTreeNodeEh* node) { return Tree()->FlatIndexOf(node) + grid->GetTopDataOffset(); }
  // Searches the direct children of parent, or the top level without one, comparing keys as text.
  // It returns null when there is no such group, which the tests use to show that a group is gone.
  TGroupDataTreeNodeEh* GroupRow(const char* key, TBaseTreeNodeEh* parent = nullptr) {
    if (!parent) parent = Tree()->Root();
    for (TBaseTreeNodeEh* n : parent->Items())
      if (VarToStr(static_cast<TGroupDataTreeNodeEh*>(n)->KeyValue) == key)
        return static_cast<TGroupDataTreeNodeEh*>(n);
    return nullptr;
  }
  void ClickSign(TGroupDataTreeNodeEh* node) {
    const TRect r = grid->CellRect(grid->FixedCols(), GridRowOf(node));
    // Each level indents its sign by 18 pixels, and 9 is the middle of that strip: level 1 is
    // clicked at Left + 9, level 2 at Left + 27. The node must be among the flat rows, since the
    // row comes from its flat index.
    const int x = r.Left + (node->Level() - 1) * 18 + 9;
    Click(Screen(TPoint(x, (r.Top + r.Bottom) / 2)));
    Pump();
  }
  void GroupByGroupThenCompany() {
    DragTitleToPanel("分组", 10);
    // The box rectangle is read after the first drop, when the level exists. Dropping 20 pixels
    // past its right edge makes the company the second level.
    const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
    DragTitleToPanel("单位", box.Right + 20);
  }

  TADOMemQueryEh* book = nullptr;
};

TEST_F(Grouping, DraggingTitlesOntoThePanelGroupsTheRows) {
  EXPECT_EQ(TDBGridEhTestAccess::GroupPanelHeight(grid), 30) << "an empty panel";
  DragTitleToPanel("分组", 10);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 1);
  EXPECT_EQ(grid->DataGrouping()->GetActiveGroupLevel(0)->Column()->HostColumn(), Column("分组"));
  EXPECT_FALSE(Column("分组")->Visible()) << "the grouped column is hidden";
  EXPECT_TRUE(grid->DataGrouping()->IsGroupingActive());
  EXPECT_EQ(TDBGridEhTestAccess::GroupIndent(grid), 18);
  // The new level starts collapsed, so the 1,000 records shrink to the four group rows.
  ASSERT_EQ(Tree()->FlatNodeCount(), 4) << "one collapsed row per group";
  EXPECT_EQ(grid->RowCount(), grid->GetTopDataOffset() + 4);
  const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
  EXPECT_EQ(TDBGridEhTestAccess::GroupPanelHeight(grid), box.Bottom + 5);

  // The second title dropped after the first box becomes the second level.
  DragTitleToPanel("单位", box.Right + 20);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 2);
  EXPECT_EQ(grid->DataGrouping()->GetActiveGroupLevel(1)->Column()->HostColumn(), Column("单位"));
  // Two levels of 18 pixels each.
  EXPECT_EQ(TDBGridEhTestAccess::GroupIndent(grid), 36);
  const TRect second = grid->DataGrouping()->GetActiveGroupLevel(1)->LevelBoxRect;
  EXPECT_GT(second.Left, box.Right) << "a staircase";
  EXPECT_GT(second.Top, box.Top);

  // The second box dragged left of the first one's centre becomes the first level.
  const TPoint from = Screen(TPoint((second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2));
  // Two pixels inside the first box's left edge is well left of its centre, which is what puts the
  // dragged level in front.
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
  // A second level adds no rows by itself, because the groups above it are collapsed.
  ASSERT_EQ(Tree()->FlatNodeCount(), 4);
  TGroupDataTreeNodeEh* friends = GroupRow("朋友");
  ASSERT_TRUE(friends);
  ClickSign(friends);
  EXPECT_TRUE(friends->Expanded());
  // Expanding shows the direct children, here five collapsed companies: 4 + 5 = 9 rows.
  EXPECT_EQ(Tree()->FlatNodeCount(), 4 + friends->Count());
  EXPECT_EQ(TDBGridEhTestAccess::CurrentGroupNode(grid), friends);
  ClickSign(friends);
  EXPECT_FALSE(friends->Expanded());

  // Keys on the current group row.
  Key(VK_RIGHT);
  Pump();
  EXPECT_TRUE(friends->Expanded()) << "Right expands without moving";
  EXPECT_EQ(TDBGridEhTestAccess::CurrentGroupNode(grid), friends);
  Key(VK_DOWN);
  Pump();
  TGroupDataTreeNodeEh* company = friends->Child(0);
  EXPECT_EQ(TDBGridEhTestAccess::CurrentGroupNode(grid), company);
  EXPECT_EQ(grid->Row(), GridRowOf(company));
  // Moving onto a group row puts the data set on the first record inside it.
  EXPECT_EQ(book->RecNo() - 1, company->Child(0)->RecordIndex);
  // The company is still collapsed, so it must be expanded before Down can reach a record row.
  Key(VK_ADD);
  Pump();
  EXPECT_TRUE(company->Expanded());
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(TDBGridEhTestAccess::CurrentGroupNode(grid), company->Child(0));
  EXPECT_EQ(book->FieldByName("分组")->AsString(), "朋友");
  // Up returns from the record row to its company, so that the minus key acts on the company and
  // not on the record.
  Key(VK_UP);
  Key(VK_SUBTRACT);
  Pump();
  EXPECT_FALSE(company->Expanded());
  // A second Up reaches the outer group, which Left then collapses, leaving the four top rows.
  Key(VK_UP);
  Key(VK_LEFT);
  Pump();
  EXPECT_FALSE(friends->Expanded());
  // Ten presses are more than the four rows left, so the selection has to stop at flat index 3.
  for (int i = 0; i < 10; ++i) Key(VK_DOWN);
  Pump();
  EXPECT_EQ(Tree()->FlatIndexOf(TDBGridEhTestAccess::CurrentGroupNode(grid)), Tree()->FlatNodeCount() - 1)
      << "Down stops at the end";
}

TEST_F(Grouping, InsertedEditedAndDeletedRecordsMoveToTheirGroupWithoutRebuild) {
  GroupByGroupThenCompany();
  TGroupDataTreeNodeEh* friends = GroupRow("朋友");
  TGroupDataTreeNodeEh* colleagues = GroupRow("同事");
  ASSERT_TRUE(friends && colleagues);
  friends->SetExpanded(true);
  // Five companies at this point; the count is of sub-groups, not of records.
  const int friendsBefore = friends->Count();

  book->Append();
  book->FieldByName("姓名")->SetAsString("新朋友");
  book->FieldByName("分组")->SetAsString("朋友");
  // The table has companies 0 to 4, so 9 forces a new sub-group instead of joining an existing
  // one.
  book->FieldByName("单位")->SetAsString("单位9");
  book->Post();
  Pump();
  EXPECT_EQ(GroupRow("朋友"), friends) << "the groups are the same nodes: no rebuild";
  EXPECT_EQ(friends->Count(), friendsBefore + 1) << "a new company group under 朋友";
  TGroupDataTreeNodeEh* newCompany = GroupRow("单位9", friends);
  ASSERT_TRUE(newCompany);
  ASSERT_EQ(newCompany->Count(), 1);
  const int newRecord = newCompany->Child(0)->RecordIndex;
  // The indexes are zero-based: the table's records take 0 to 999, so the appended one gets 1000.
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
  // The edit moves the tree node to another parent while the record stays at its place in the data
  // set, so its index is unchanged.
  EXPECT_EQ(moved->Child(0)->RecordIndex, newRecord);
  EXPECT_EQ(GroupRow("同事"), colleagues);

  // Deleted, it leaves the tree and the table.
  ASSERT_TRUE(book->Locate("姓名", Variant("新朋友"), {}));
  book->Delete();
  Pump();
  EXPECT_EQ(GroupRow("单位9", colleagues), nullptr);
  // With the record gone, 999 is the last index again; the next check makes sure that its node
  // survived the delete.
  EXPECT_EQ(Tree()->FindDataNode(1000), nullptr);
  EXPECT_NE(Tree()->FindDataNode(999), nullptr);
  EXPECT_EQ(GroupRow("同事"), colleagues);
}

TEST_F(Grouping, GroupedGridWithThePanelIsPainted) {
  GroupByGroupThenCompany();
  TGroupDataTreeNodeEh* friends = GroupRow("朋友");
  // Expanded so that a second-level row exists for the band check at the end.
  friends->SetExpanded(true);
  grid->Invalidate();
  PaintNow();
  // The level boxes are in grid client coordinates while Pixel reads the screen, so this origin is
  // added to them.
  const TPoint o = grid->ClientToScreen(TPoint(0, 0));
  // The panel: its background mixed towards the dark line colour, with the boxes framed.
  const TColor panel = MixColors(grid->FixedColor(), grid->LineColors()->DarkLineColor(), 85);
  EXPECT_EQ(Pixel(o.X + 2, o.Y + 2), ColorToRGB(panel));
  const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
  // The left edge at mid-height is the frame; the next sample, 3 pixels in from the bottom left
  // corner, is the fill, clear of the caption.
  EXPECT_EQ(Pixel(o.X + box.Left, o.Y + (box.Top + box.Bottom) / 2), ColorToRGB(grid->LineColors()->DarkLineColor()));
  EXPECT_EQ(Pixel(o.X + box.Left + 3, o.Y + box.Bottom - 3), ColorToRGB(grid->Color()));
  // A group row: the expand sign drawn in its cell, the text after it.
  const TRect row = ScreenCell(grid->FixedCols(), GridRowOf(friends));
  // The first 18 pixels hold the sign and the text starts after them. The bottom pixel row is left
  // out so that a grid line is not counted as ink.
  EXPECT_GT(DarkInk(TRect(row.Left, row.Top, row.Left + 18, row.Bottom - 1)), 3) << "the minus sign";
  EXPECT_GT(DarkInk(TRect(row.Left + 18, row.Top, row.Left + 200, row.Bottom - 1)), 20) << "the group text";
  // A sub-group row one level down: the band of the enclosing level in its colour.
  TGroupDataTreeNodeEh* company = friends->Child(0);
  const TRect sub = ScreenCell(grid->FixedCols(), GridRowOf(company));
  // A second-level row is indented by 18 pixels, so a point 5 pixels in lies in the strip of the
  // level above.
  EXPECT_EQ(Pixel(sub.Left + 5, sub.Top + 3), ColorToRGB(grid->DataGrouping()->GetActiveGroupLevel(0)->Color()));
}

TEST_F(Grouping, ANewRecordTakesTheKeysOfTheGroupItIsInsertedIn) {
  GroupByGroupThenCompany();
  TGroupDataTreeNodeEh* friends = GroupRow("朋友");
  ASSERT_TRUE(friends);
  ClickSign(friends);
  // From the expanded group, Down lands on its first company, a level 2 row that is still
  // collapsed.
  Press(VK_DOWN);
  TGroupDataTreeNodeEh* company = TDBGridEhTestAccess::CurrentGroupNode(grid);
  ASSERT_TRUE(company && company->IsGroup() && company->Level() == 2);
  EXPECT_FALSE(company->Expanded());
  // The key and the count are taken before the insert, as the values to compare with afterwards.
  const AnsiString companyKey = VarToStr(company->KeyValue);
  const int before = company->Count();

  // On a group row (as a navigator's insert button does it).
  TDBGridEhTestAccess::InsertRecord(grid);
  ASSERT_EQ(book->State(), dsInsert);
  // Both keys are there before the post, so they come from the group row and not from regrouping
  // the stored record.
  EXPECT_EQ(book->FieldByName("分组")->AsString(), "朋友");
  EXPECT_EQ(book->FieldByName("单位")->AsString(), companyKey);
  book->FieldByName("姓名")->SetAsString("新同学");
  book->Post();
  Pump();
  EXPECT_EQ(company->Count(), before + 1) << "the record is in the group it was inserted in";
  EXPECT_TRUE(company->Expanded()) << "and shown";
  // RecNo starts at 1 and the tree's record indexes at 0, hence the subtraction.
  TGroupDataTreeNodeEh* added = Tree()->FindDataNode(book->RecNo() - 1);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->Parent(), company);
  // A node inside a collapsed parent has no flat row, so an index of at least 0 proves that the
  // record is shown.
  EXPECT_GE(Tree()->FlatIndexOf(added), 0);

  // On a record row of the group, by the Insert key.
  TDBGridEhTestAccess::GotoGroupNode(grid, company->Child(0), true);
  Pump();
  // The current node must be a record row here, or the Insert key would repeat the case of the
  // group row above.
  ASSERT_FALSE(TDBGridEhTestAccess::CurrentGroupNode(grid)->IsGroup());
  Press(VK_INSERT);
  ASSERT_EQ(book->State(), dsInsert);
  book->FieldByName("姓名")->SetAsString("新邻居");
  book->Post();
  Pump();
  EXPECT_EQ(company->Count(), before + 2);

  // The database has both under the group's keys.
  TOwned<TADOQuery> check(new TADOQuery(nullptr));
  // A separate query reads the table itself, so the check does not rest on what the grid's data
  // set holds in memory.
  check->SetConnection(con1);
  check->SQL()->SetText(
      "select count(*) as n from book where 姓名 in ('新同学', '新邻居') and 分组 = '朋友' and 单位 = '" + companyKey +
      "'");
  check->Open();
  EXPECT_EQ(check->FieldByName("n")->AsInteger(), 2);
}

TEST_F(Grouping, ThreeLevelsStandAsAStaircaseAndTheBandGrows) {
  GroupByGroupThenCompany();
  // The height with two levels, kept to show that the third box makes the band taller.
  const int twoLevels = TDBGridEhTestAccess::GroupPanelHeight(grid);
  // Dropped left of the first box's centre, the title becomes the first level.
  DragTitleToPanel("姓名", 2);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 3);
  EXPECT_EQ(grid->DataGrouping()->GetActiveGroupLevel(0)->Column()->HostColumn(), Column("姓名"));
  // Names are unique, so grouping by them first gives as many top rows as there are records.
  EXPECT_EQ(Tree()->FlatNodeCount(), 1000) << "one group per name";
  EXPECT_EQ(TDBGridEhTestAccess::GroupIndent(grid), 54);
  TCanvas* c = grid->Canvas();
  c->Font()->Assign(grid->Font());
  // The layout is scaled by the font: w is the width of an "o" and g two thirds of it in whole
  // pixels, so w = 7 gives g = 4.
  const int w = c->TextWidth("o"), g = w * 2 / 3;
  const int h = c->TextHeight("Wg") + TDBGridEhTestAccess::TitleTextMargin(grid) + 3;
  TRect box[3];
  for (int i = 0; i < 3; ++i) box[i] = grid->DataGrouping()->GetActiveGroupLevel(i)->LevelBoxRect;
  // The first box starts one letter width from the left and one gap from the top; the later ones
  // are placed from their predecessor.
  EXPECT_EQ(box[0].TopLeft(), TPoint(w, g));
  for (int i = 1; i < 3; ++i) {
    // Each step goes right by the gap and down by half a box, so neighbouring boxes overlap in
    // height but not in width.
    EXPECT_EQ(box[i].Left, box[i - 1].Right + g) << i;
    EXPECT_EQ(box[i].Top, box[i - 1].Top + h / 2) << i;
    EXPECT_EQ(box[i].Height(), h);
  }
  EXPECT_EQ(TDBGridEhTestAccess::GroupPanelHeight(grid), box[2].Bottom + 5);
  EXPECT_GT(TDBGridEhTestAccess::GroupPanelHeight(grid), twoLevels);
  EXPECT_EQ(grid->CellRect(grid->IndicatorOffset(), 0).Top, TDBGridEhTestAccess::GroupPanelHeight(grid))
      << "the titles move down";

  // The elbows join the boxes in the dark line colour.
  PaintNow();
  const TPoint o = grid->ClientToScreen(TPoint(0, 0));
  const TColor dark = ColorToRGB(grid->LineColors()->DarkLineColor());
  // Three boxes have two elbows. The first sample is on the vertical stroke, which leaves the
  // box's underside w before its right edge; the second is on the horizontal stroke, g below the
  // box, towards the next one.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Pixel(o.X + box[i].Right - w, o.Y + box[i].Bottom + g / 2), dark) << i;
    EXPECT_EQ(Pixel(o.X + box[i].Right + g / 2, o.Y + box[i].Bottom + g), dark) << i;
  }
}

TEST_F(Grouping, ABoxDraggedBelowTheBandBecomesAColumnMove) {
  DragTitleToPanel("分组", 10);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 1);
  ASSERT_FALSE(Column("分组")->Visible());
  // With a title button a press may turn out to be a click, so the grid first waits in its pressed
  // state instead of dragging at once.
  Column("分组")->Title()->SetTitleButton(true);
  const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
  const TPoint from = Screen(TPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
  // The title of 姓名, at its left half: the column goes first.
  const TRect name = grid->CellRect(grid->DataToRawColumn(Column("姓名")->Index()), 0);
  const TPoint to = Screen(TPoint(name.Left + 4, (name.Top + name.Bottom) / 2));
  InjectMouseMove(from.X, from.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsGroupLevelDown) << "a box with a title button is pressed first";
  // Six pixels are enough to turn the press into a drag while the mouse is still over the band.
  InjectMouseMove(from.X + 6, from.Y);
  Pump();
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsDragToGroupPanel) << "then dragged";
  InjectMouseMove(to.X, (to.Y + from.Y) / 2);
  InjectMouseMove(to.X, to.Y);
  Pump();
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsNone);
  // The button is still down: the grid has swapped the panel drag for its ordinary column move in
  // the middle of the gesture, and the release then ends that move.
  EXPECT_EQ(grid->GridState(), gsColMoving) << "below the band it is a column move";
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_EQ(grid->DataGrouping()->GroupLevels()->Count(), 0) << "the level is gone";
  EXPECT_FALSE(grid->DataGrouping()->IsGroupingActive());
  EXPECT_TRUE(Column("分组")->Visible());
  EXPECT_EQ(Column("分组")->Index(), 0) << "moved before 姓名";
  EXPECT_EQ(TDBGridEhTestAccess::GroupIndent(grid), 0);
  // Without a level the rows are flat again, one for each of the 1,000 records.
  EXPECT_EQ(grid->RowCount(), grid->GetTopDataOffset() + 1000);
}

TEST_F(Grouping, TheBoxFilterButtonOpensTheListAndBoxesLookPressedAndHot) {
  // The filter must show in the titles before the level is made, since the box's width is checked
  // against the filter button's below.
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Pump();
  DragTitleToPanel("分组", 10);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 1);
  TColumnEh* group = Column("分组");
  group->Title()->SetTitleButton(true);
  TGridDataGroupLevelEh* level = grid->DataGrouping()->GetActiveGroupLevel(0);
  const TRect box = level->LevelBoxRect;
  TCanvas* c = grid->Canvas();
  c->Font()->Assign(grid->Font());
  // The width adds up from the caption, the text margin plus 3, another 16, and the filter button.
  EXPECT_EQ(box.Width(), c->TextWidth(group->Title()->Caption()) + TDBGridEhTestAccess::TitleTextMargin(grid) + 3 + 16 +
                             group->Title()->GetFilterButtonWidth())
      << "the box makes room for the button";
  // The button is looked up inside the box's frame, so one pixel is taken off every side first.
  TRect inner = box;
  InflateRect(inner, -1, -1);
  TRect button;
  // The call answers whether the point hits and also fills in button, the rectangle used for the
  // rest of the test.
  ASSERT_TRUE(TDBGridEhTestAccess::PointInTitleFilterButton(
      grid, TPoint(inner.Right - 4, (inner.Top + inner.Bottom) / 2), inner, button, group));
  const TPoint o = grid->ClientToScreen(TPoint(0, 0));
  TRect screenButton = button;
  OffsetRect(screenButton, o.X, o.Y);
  const TPoint onButton((screenButton.Left + screenButton.Right) / 2, (screenButton.Top + screenButton.Bottom) / 2);
  const TPoint onCaption(o.X + box.Left + 6, o.Y + (box.Top + box.Bottom) / 2);
  // Still in the band, but right of the only box, so nothing is hot.
  const TPoint away(o.X + 300, o.Y + TDBGridEhTestAccess::GroupPanelHeight(grid) / 2);

  // Hot: the button is faint away from the box, stronger over the box, solid over itself.
  auto buttonInk = [&](TPoint mouse) {
    InjectMouseMove(mouse.X, mouse.Y);
    Pump();
    PaintNow();
    return DarkInk(screenButton);
  };
  const int faint = buttonInk(away);
  // -1 means that no box is hot; otherwise the index names the level, with part 0 for the box and
  // part 1 for its button.
  EXPECT_EQ(grid->DataGrouping()->HotLevelIndex, -1);
  const int boxHot = buttonInk(onCaption);
  EXPECT_EQ(grid->DataGrouping()->HotLevelIndex, 0);
  EXPECT_EQ(grid->DataGrouping()->HotLevelPart, 0);
  const int buttonHot = buttonInk(onButton);
  EXPECT_EQ(grid->DataGrouping()->HotLevelPart, 1);
  EXPECT_LT(faint, boxHot);
  EXPECT_LE(boxHot, buttonHot);
  EXPECT_GT(buttonHot, 0);

  // The button opens the column's filter list and closes it again.
  Click(onButton);
  Pump();
  ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(TDBGridEhTestAccess::FilterListColumn(grid), group);
  // The pressed rectangle is kept in the grid's client coordinates, so it is compared with button
  // and not with screenButton.
  EXPECT_EQ(TDBGridEhTestAccess::PressedFilterButtonRect(grid), button);
  Click(onButton);
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::FilterListShown(grid));
  // The sort order is unchanged after two clicks on the button, but a single click on the box
  // itself flips it further down.
  EXPECT_EQ(level->SortOrder(), soAscEh) << "the button is no box click";

  // Pressed: the box is down while the mouse holds it over the box, up when it leaves
  // (within the 3 pixels that are no drag yet). Its top-left edge is the inner highlight
  // when up and the shadow when down.
  const TPoint edge(o.X + inner.Left, o.Y + inner.Top + 2);
  PaintNow();
  const TColor up = Pixel(edge.X, edge.Y);
  // Two pixels above the bottom edge, so moving 3 pixels down ends outside the box while the
  // distance is still too short for a drag.
  const TPoint nearBottom(onCaption.X, o.Y + box.Bottom - 2);
  auto edgeWith = [&](TPoint mouse) {
    InjectMouseMove(mouse.X, mouse.Y);
    Pump();
    PaintNow();
    return Pixel(edge.X, edge.Y);
  };
  InjectMouseMove(nearBottom.X, nearBottom.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  ASSERT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsGroupLevelDown);
  PaintNow();
  const TColor down = Pixel(edge.X, edge.Y);
  EXPECT_EQ(down, ColorToRGB(cl3DDkShadow)) << "sunken";
  EXPECT_EQ(up, ColorToRGB(clBtnHighlight)) << "raised";
  EXPECT_EQ(edgeWith(TPoint(nearBottom.X, nearBottom.Y + 3)), up) << "off the box";
  EXPECT_EQ(edgeWith(nearBottom), down) << "back on it";
  int clicks = 0;
  grid->OnTitleBtnClick = TTitleEhClickEvent([&](TObject*, int, TColumnEh*) { ++clicks; });
  // The mouse was brought back over the box before this release, so the press counts as a click on
  // it.
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsNone);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(level->SortOrder(), soDescEh) << "a click flips the order";

  // A click flips the order back; the groups follow it.
  const AnsiString lastNow = VarToStr(static_cast<TGroupDataTreeNodeEh*>(Tree()->GetFirst())->KeyValue);
  Click(onCaption);
  Pump();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(level->SortOrder(), soAscEh);
  EXPECT_EQ(VarToStr(static_cast<TGroupDataTreeNodeEh*>(Tree()->Root()->Items().back())->KeyValue), lastNow);
}

TEST_F(Grouping, RowsOfTheTableKeepTheHeightsOfTheirRecords) {
  // No level yet: one grid row per table row, each as high as its record asks.
  ASSERT_FALSE(grid->DataGrouping()->IsGroupingActive());
  TField* name = book->FieldByName("姓名");
  // The height is passed by reference and left alone for other records, which keep the normal
  // height. The handler reads the field, so the data set must stand on the measured record
  // whenever it is called.
  grid->OnGetRowHeight = TGetDBGridEhRowHeightEvent([&](TObject*, int& h) {
    if (name->AsString() == "联系人7") h = 40;
  });
  // The handler was set after the rows had been laid out, so the rows are rebuilt to ask it for
  // their heights.
  TDBGridEhTestAccess::GroupingStructureChanged(grid);
  const int top = grid->GetTopDataOffset();
  const int normal = grid->RowHeights(top);
  // Contact 7 is the seventh record, so it sits 6 rows below the first data row.
  ASSERT_EQ(grid->RowHeights(top + 6), 40);
  EXPECT_EQ(grid->RowHeights(top + 7), normal);

  // A record inserted above moves the tall row down with its record; deleted, it comes back.
  book->First();
  book->Insert();
  name->SetAsString("甲");
  book->Post();
  Pump();
  // The inserted record adds a row at the top, which shifts contact 7 from offset 6 to offset 7.
  EXPECT_EQ(grid->RowCount(), top + 1001);
  EXPECT_EQ(grid->RowHeights(top + 6), normal);
  EXPECT_EQ(grid->RowHeights(top + 7), 40);
  ASSERT_TRUE(book->Locate("姓名", Variant("甲"), {}));
  book->Delete();
  Pump();
  EXPECT_EQ(grid->RowCount(), top + 1000);
  EXPECT_EQ(grid->RowHeights(top + 6), 40);
  // A changed record takes its new height.
  ASSERT_TRUE(book->Locate("姓名", Variant("联系人7"), {}));
  book->Edit();
  // The handler compares the whole name, so the changed name no longer matches and the row must
  // fall back to the normal height.
  name->SetAsString("联系人7改");
  book->Post();
  Pump();
  EXPECT_EQ(grid->RowHeights(top + 6), normal);
}

TEST_F(Grouping, TheCurrentGroupRowIsHighlightedByFocus) {
  GroupByGroupThenCompany();
  TGroupDataTreeNodeEh* node = TDBGridEhTestAccess::CurrentGroupNode(grid);
  ASSERT_TRUE(node && node->IsGroup());
  // Repaints and then reads a point 2 pixels inside the sign's cell, which shows the row's
  // background rather than the sign.
  auto signColour = [&] {
    PaintNow();
    const TRect r = ScreenCell(grid->FixedCols(), GridRowOf(node));
    return Pixel(r.Left + 2, r.Top + 2);
  };
  ASSERT_TRUE(grid->Focused());
  EXPECT_EQ(signColour(), ColorToRGB(clHighlight));
  // Placed just below the grid, so that taking the focus does not cover any of the rows being
  // sampled.
  TEdit* other = Add<TEdit>(form, 0, grid->Height() + 2, 80, 22);
  other->SetFocus();
  Pump();
  EXPECT_EQ(signColour(), ColorToRGB(clBtnShadow)) << "unfocused, the current row";
  // Another group row is not highlighted.
  TGroupDataTreeNodeEh* next = Tree()->GetFlatNode(Tree()->FlatIndexOf(node) + 1);
  ASSERT_TRUE(next);
  const TRect r = ScreenCell(grid->FixedCols(), GridRowOf(next));
  // A row that is not current keeps the colour of its own level, whatever the focus.
  EXPECT_EQ(Pixel(r.Left + 2, r.Top + 2), ColorToRGB(next->GroupLevel->Color()));
}

TEST_F(Grouping, TheFilterButtonTakesTheRightEndAtMostHalfTheCell) {
  const int b = GetSystemMetrics(SM_CXVSCROLL);
  const int h = TDBGridEhTestAccess::EditButtonHeight(grid);
  // The raised look takes a pixel off the cell's edge, so the first cases run without it and the
  // last one measures it.
  grid->SetOptionsEh(grid->OptionsEh() - TDBGridEhOptions{dghFixed3D});
  const struct {
    TRect Cell;
    TRect Button;
  } cases[] = {
      {TRect(10, 0, 110, h), TRect(110 - b, 0, 110, h)},               // wide
      {TRect(10, 0, 10 + b, h), TRect(10 + b - b / 2, 0, 10 + b, h)},  // narrow: half
      {TRect(10, 0, 110, h + 10), TRect(110 - b, 5, 110, 5 + h)},      // tall: centred
  };
  // The button is b wide but at most half the cell. With b = 17 a cell 17 wide gives it 8 pixels,
  // and in a cell 10 pixels taller than the button it starts 5 pixels down.
  for (const auto& k : cases) {
    TRect button;
    const bool on = TDBGridEhTestAccess::PointInTitleFilterButton(grid, TPoint(k.Cell.Right - 1, k.Cell.Top + 5),
                                                                  k.Cell, button, nullptr);
    EXPECT_EQ(button, k.Button);
    EXPECT_TRUE(on);
  }
  // A raised look leaves the cell's edge to the frame.
  grid->SetOptionsEh(grid->OptionsEh() + dghFixed3D);
  TRect button;
  TDBGridEhTestAccess::PointInTitleFilterButton(grid, TPoint(0, 0), TRect(10, 0, 110, h + 2), button, nullptr);
  // One pixel goes to the frame on every side: the right edge moves from 110 to 109, and a cell of
  // h + 2 leaves exactly h for the button.
  EXPECT_EQ(button, TRect(109 - b, 1, 109, h + 1));

  // The titles answer 8 on the button only while the filter shows in them.
  const int raw = grid->DataToRawColumn(Column("姓名")->Index());
  const TRect title = grid->CellRect(raw, 0);
  const TPoint onButton(title.Right - 4, (title.Top + title.Bottom) / 2);
  // The filter is not shown yet, so the same point that answers 8 below answers 0 here.
  EXPECT_EQ(TDBGridEhTestAccess::TitleFilterButtonHitTest(grid, TGridCoord(raw, 0), onButton, button), 0);
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Pump();
  EXPECT_EQ(TDBGridEhTestAccess::TitleFilterButtonHitTest(grid, TGridCoord(raw, 0), onButton, button), 8);
  EXPECT_EQ(TDBGridEhTestAccess::TitleFilterButtonHitTest(grid, TGridCoord(raw, 0), TPoint(title.Left + 4, onButton.Y),
                                                          button),
            0);
}

TEST_F(Grouping, AFormKeepsTheGroupingAndTheDetailPanelSettings) {
  // The copy is searched for the grid by this name, so it has to be set before the form is
  // written.
  grid->SetName("DBgrid");
  // Columns of its own replace the default ones: a level of a column that went is left
  // without one.
  DragTitleToPanel("分组", 10);
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 1);
  for (int i = 0; i < book->FieldCount(); ++i)
    grid->Columns()->Add()->SetFieldName(book->Fields()->Fields(i)->FieldName());
  Pump();
  EXPECT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 0);
  EXPECT_FALSE(grid->DataGrouping()->IsGroupingActive());
  PaintNow();
  // The level that lost its column is still in the collection; clearing it lets the two new levels
  // be items 0 and 1.
  grid->DataGrouping()->GroupLevels()->Clear();
  GroupByGroupThenCompany();
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 2);
  TGridDataGroupLevelEh* second = grid->DataGrouping()->GroupLevels()->Items(1);
  // The second level gets an order and a colour of its own while the first is left alone, so the
  // copy must tell a stored colour from one taken from the parent.
  second->SetSortOrder(soDescEh);
  second->SetColor(clYellow);
  grid->RowDetailPanel()->SetActive(true);
  grid->RowDetailPanel()->SetHeight(90);
  grid->RowDetailPanel()->SetBevelKind(bkSoft);
  const std::string text = WriteComponentToText(form);
  // Looks for a stored Left from the container's entry onwards; finding none means that its
  // position was not written.
  EXPECT_EQ(text.find("Left = ", text.find("object RowDetailData")), std::string::npos)
      << "the grid places its container";

  RegisterDBGridEhClasses();
  TForm* copy = new TForm(Application);
  // Frees the copied form also when one of the assertions below leaves the test early.
  auto done = Finally([&] { copy->Free(); });
  ReadComponentFromText(copy, text, "copy");
  auto* g = dynamic_cast<TDBGridEh*>(copy->FindComponent("DBgrid"));
  ASSERT_NE(g, nullptr);
  TDBGridEhDataGroupsEh* grouping = g->DataGrouping();
  EXPECT_TRUE(grouping->Active());
  EXPECT_TRUE(grouping->GroupPanelVisible());
  ASSERT_EQ(grouping->GroupLevels()->Count(), 2);
  ASSERT_EQ(grouping->ActiveGroupLevelCount(), 2) << "levels bound by column name once loaded";
  EXPECT_EQ(grouping->GetActiveGroupLevel(0)->Column()->HostFieldName(), "分组");
  EXPECT_EQ(grouping->GetActiveGroupLevel(1)->Column()->HostFieldName(), "单位");
  EXPECT_EQ(grouping->GroupLevels()->Items(1)->SortOrder(), soDescEh);
  EXPECT_EQ(grouping->GroupLevels()->Items(1)->Color(), clYellow);
  // The first level was given no colour, so after loading it must still follow the parent.
  EXPECT_TRUE(grouping->GroupLevels()->Items(0)->ParentColor());
  EXPECT_TRUE(g->RowDetailPanel()->Active());
  EXPECT_EQ(g->RowDetailPanel()->Height(), 90);
  EXPECT_EQ(g->RowDetailPanel()->BevelKind(), bkSoft);
}

TEST_F(Grouping, KeypadKeysOnAGroupRowExpandAndCollapse) {
  GroupByGroupThenCompany();
  TGroupDataTreeNodeEh* node = TDBGridEhTestAccess::CurrentGroupNode(grid);
  ASSERT_TRUE(node && node->IsGroup());
  ASSERT_FALSE(node->Expanded());
  const struct {
    int Key;
    bool Expanded;
  } steps[] = {{VK_MULTIPLY, true}, {VK_MULTIPLY, false}, {VK_ADD, true},
               {VK_ADD, true},      {VK_SUBTRACT, false}, {VK_SUBTRACT, false}};
  // The star key toggles, while plus and minus set a state: plus on an expanded row and minus on a
  // collapsed one change nothing. The last step leaves the row collapsed for the Ctrl click.
  for (const auto& step : steps) {
    Press(step.Key);
    EXPECT_EQ(node->Expanded(), step.Expanded) << step.Key;
    EXPECT_EQ(TDBGridEhTestAccess::CurrentGroupNode(grid), node) << "the row stays current";
    EXPECT_FALSE(grid->EditorMode() && grid->InplaceEditor() && grid->InplaceEditor()->Visible())
        << "the key's character opens no editor on a group row";
  }
  EXPECT_EQ(book->State(), dsBrowse) << "no record was touched";
  // Ctrl on the sign works on the whole level.
  const TRect r = grid->CellRect(grid->FixedCols(), GridRowOf(node));
  InjectKey(VK_CONTROL, true);
  // One click on the current row's sign; with Ctrl held it expands every group of that level, as
  // the loop below checks.
  Click(Screen(TPoint(r.Left + 9, (r.Top + r.Bottom) / 2)));
  Pump();
  // Released before the checks, since an assertion that ends the test early would leave the
  // injected key down.
  InjectKey(VK_CONTROL, false);
  Pump();
  for (TBaseTreeNodeEh* n : Tree()->Root()->Items()) EXPECT_TRUE(n->Expanded());
}

}  // namespace
}  // namespace dbgridtest

namespace dbgridtest {
namespace {

// A grid over the contacts with the detail panel active but closed. The height of 80 and the aqua
// colour set here are what the tests look for in row heights and on screen. A test opens the panel
// by its sign, by key or by property, and while it is open its container lies below the record's
// own part of the row.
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
  // dataRow counts from 0 below the titles, so it is one less than the record number while the
  // grid is not scrolled. The click lands in the middle of the 18 pixel strip that holds the sign.
  void ClickDetailSign(int dataRow) {
    const TRect r = ScreenCell(grid->IndicatorOffset(), grid->GetTopDataOffset() + dataRow);
    Click(TPoint(r.Left + 9, (r.Top + r.Bottom) / 2));
    Pump();
  }

 public:
  // Public because the tests, which are derived classes, take its address as RowDetail::Refuse,
  // and C++ does not allow that for a protected member. Clearing CanDo vetoes the action.
  void Refuse(TCustomDBGridEh*, bool& CanDo) { CanDo = false; }
};

TEST_F(RowDetail, TheSignOpensThePanelUnderItsRowAndTheRowGrows) {
  const int top = grid->GetTopDataOffset();
  const int rowHeight = grid->RowHeights(top + 1);
  ClickDetailSign(1);
  ASSERT_TRUE(grid->RowDetailPanel()->Visible());
  EXPECT_EQ(qry->RecNo(), 2) << "its record became current";
  // The row grows by exactly the panel's height, so the record's own part keeps its size above the
  // container.
  EXPECT_EQ(grid->RowHeights(top + 1), rowHeight + 80);
  TRowDetailPanelControlEh* box = TDBGridEhTestAccess::RowDetailData(grid);
  EXPECT_TRUE(box->Visible());
  const TRect cell = grid->CellRect(grid->IndicatorOffset(), top + 1);
  EXPECT_EQ(box->Top(), cell.Top + rowHeight);
  // The container starts after the strip of the sign, which stays free at its left.
  EXPECT_EQ(box->Left(), cell.Left + 18);
  EXPECT_EQ(box->Height(), 80);

  // The open panel, painted: its colour under the row, the minus sign in the row.
  PaintNow();
  const TPoint o = grid->ClientToScreen(TPoint(0, 0));
  EXPECT_EQ(Pixel(o.X + box->Left() + box->Width() / 2, o.Y + box->Top() + 40), ColorToRGB(clAqua));
  const TRect sign = ScreenCell(grid->IndicatorOffset(), top + 1);
  // Limited to the record's own height, so that nothing in the panel below counts as the sign's
  // ink.
  EXPECT_GT(DarkInk(TRect(sign.Left, sign.Top, sign.Left + 18, sign.Top + rowHeight)), 3);

  // Refused closing keeps it open and the record where it is.
  grid->OnRowDetailPanelHide = TDBGridEhRowDetailPanelEvent(this, &RowDetail::Refuse);
  // Leaving the record requires the panel to close first, so a veto on closing also blocks the
  // move.
  Key(VK_DOWN);
  Pump();
  EXPECT_TRUE(grid->RowDetailPanel()->Visible());
  EXPECT_EQ(qry->RecNo(), 2);
  // An empty event takes the veto away, and the minus key can then close the panel.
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
  // A condition that is never true gives an open data set without records, unlike a closed one.
  qry->SQL()->SetText("select 姓名 from book where 1 = 0");
  qry->Open();
  grid->RowDetailPanel()->SetVisible(true);
  EXPECT_FALSE(grid->RowDetailPanel()->Visible());
  // The panel gives up before raising the event, so a handler never runs without a current record.
  EXPECT_FALSE(asked) << "no event on an empty data set";
}

TEST_F(RowDetail, TheContainerIsPlacedAndClampedAsItsSizeSays) {
  const int top = grid->GetTopDataOffset();
  ClickDetailSign(0);
  ASSERT_TRUE(grid->RowDetailPanel()->Visible());
  TRowDetailPanelControlEh* box = TDBGridEhTestAccess::RowDetailData(grid);
  const TRect cell = grid->CellRect(grid->IndicatorOffset(), top);
  const int x = cell.Left + 18;
  const int panelTop = box->Top();
  TGridDrawInfoEh info;
  // The layout supplies the right end of the last column, where a container of width 0 has to
  // stop.
  grid->ComputeLayoutInfo(info);
  const int cw = grid->ClientWidth(), ch = grid->ClientHeight();
  const struct {
    int Width, Height, ExpectWidth, ExpectHeight;
  } cases[] = {
      {0, 80, info.Horz.GridBoundary - x - grid->GridLineWidth(), 80},  // to the end of the last column
      {150, 80, 150, 80},
      {5000, 80, cw - x, 80},        // cut at the client edge
      {150, 0, 150, ch - panelTop},  // down to the bottom
      {150, 5000, 150, ch - panelTop},
  };
  // Zero means fill: width 0 runs to the last column's end and height 0 to the bottom of the
  // client area. A size of 5000 is cut there, while the left and top edges stay put.
  for (const auto& k : cases) {
    grid->RowDetailPanel()->SetWidth(k.Width);
    grid->RowDetailPanel()->SetHeight(k.Height);
    Pump();
    EXPECT_EQ(box->Left(), x) << k.Width << "x" << k.Height;
    EXPECT_EQ(box->Top(), panelTop);
    EXPECT_EQ(box->Width(), k.ExpectWidth) << k.Width << "x" << k.Height;
    EXPECT_EQ(box->Height(), k.ExpectHeight) << k.Width << "x" << k.Height;
  }
  // The row is taller by Height; the editor keeps the record's own height.
  grid->RowDetailPanel()->SetHeight(60);
  Pump();
  // The record's own height does not include the panel, so the row is this plus 60 and the cell
  // editor is exactly this high.
  const int own = TDBGridEhTestAccess::GetDataRowHeight(grid, 0);
  EXPECT_EQ(grid->RowHeights(top), own + 60);
  const TRect editor = grid->EditorCellRect(grid->IndicatorOffset(), top);
  EXPECT_EQ(editor.Height(), own);
  EXPECT_EQ(editor.Left, cell.Left + 18) << "the sign keeps its strip";
}

TEST_F(RowDetail, TheBevelIsDrawnInsideTheBorder) {
  TRowDetailPanelEh* panel = grid->RowDetailPanel();
  panel->SetBevelKind(bkTile);
  panel->SetBevelWidth(2);
  ClickDetailSign(0);
  ASSERT_TRUE(panel->Visible());
  TRowDetailPanelControlEh* box = TDBGridEhTestAccess::RowDetailData(grid);
  // The container takes the kind over from the panel, and the inner and outer cuts checked next
  // determine the order of the colours below.
  EXPECT_EQ(box->BevelKind(), bkTile);
  EXPECT_EQ(box->BevelInner(), bvRaised);
  EXPECT_EQ(box->BevelOuter(), bvLowered);
  PaintNow();
  const TPoint o = grid->ClientToScreen(TPoint(box->Left(), box->Top()));
  const int y = o.Y + box->Height() / 2;
  // The single border, two pixels of the lowered outer cut, two of the raised inner one,
  // then the panel's colour; the right side mirrors the cuts.
  const TColor left[] = {ColorToRGB(clWindowFrame),  ColorToRGB(clBtnShadow),    ColorToRGB(clBtnShadow),
                         ColorToRGB(clBtnHighlight), ColorToRGB(clBtnHighlight), ColorToRGB(clAqua)};
  // Walks inward from the left edge: one border pixel, 2 + 2 bevel pixels, then the fill at offset
  // 5.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixel(o.X + i, y), left[i]) << i;
  const int r = o.X + box->Width() - 1;
  const TColor right[] = {ColorToRGB(clWindowFrame), ColorToRGB(clBtnHighlight), ColorToRGB(clBtnHighlight),
                          ColorToRGB(clBtnShadow),   ColorToRGB(clBtnShadow),    ColorToRGB(clAqua)};
  // Walks inward from the right edge, where light and shadow swap within each cut.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Pixel(r - i, y), right[i]) << i;
  // The border takes one pixel on both sides, 2 in all; the bevel takes two cuts of 2 pixels on
  // both sides, 8 in all.
  EXPECT_EQ(box->ClientWidth(), box->Width() - 2 - 8);

  // Without a bevel kind the colour starts inside the border.
  panel->SetBevelKind(bkNone);
  Pump();
  PaintNow();
  EXPECT_EQ(Pixel(o.X + 1, y), ColorToRGB(clAqua));
  // Without a border it starts at the edge.
  panel->SetBorderStyle(bsNone);
  Pump();
  PaintNow();
  EXPECT_EQ(Pixel(o.X, y), ColorToRGB(clAqua));
}

TEST_F(RowDetail, FocusGoesIntoThePanelAndCtrlUpBringsItBack) {
  // Put into the container while the panel is closed; as the only child it is the one that gets
  // the focus when the panel is entered.
  TEdit* edit = Add<TEdit>(TDBGridEhTestAccess::RowDetailData(grid), 10, 10, 100, 22, "DetailEdit");
  ClickDetailSign(1);
  ASSERT_TRUE(grid->RowDetailPanel()->Visible());
  EXPECT_TRUE(grid->Focused());
  // With the panel open, Down goes into it instead of to the next record, so the record number
  // stays 2.
  Press(VK_DOWN);
  EXPECT_TRUE(edit->Focused()) << "Down on an open panel enters it";
  EXPECT_EQ(qry->RecNo(), 2);
  Press(VK_UP);
  EXPECT_TRUE(edit->Focused()) << "Up alone stays with the child";
  PressWith(VK_CONTROL, VK_UP);
  EXPECT_TRUE(grid->Focused()) << "Ctrl+Up returns to the grid";
  EXPECT_TRUE(grid->RowDetailPanel()->Visible());
  EXPECT_EQ(qry->RecNo(), 2);

  // Ctrl+Down opens the panel of the current record and enters it; a named control first.
  Press(VK_SUBTRACT);
  ASSERT_FALSE(grid->RowDetailPanel()->Visible());
  TEdit* second = Add<TEdit>(TDBGridEhTestAccess::RowDetailData(grid), 10, 40, 100, 22, "SecondEdit");
  // The first edit would be the natural choice, so focus on the second one shows that
  // ActiveControl takes precedence.
  grid->RowDetailPanel()->SetActiveControl(second);
  PressWith(VK_CONTROL, VK_DOWN);
  EXPECT_TRUE(grid->RowDetailPanel()->Visible());
  EXPECT_TRUE(second->Focused());
}

TEST_F(RowDetail, ARefusedCloseKeepsThePanelAndTheRecord) {
  // Two presses bring the third record up, the one whose panel is opened next, so there are
  // records above and below it to move to.
  Press(VK_DOWN);
  Press(VK_DOWN);
  ClickDetailSign(2);
  ASSERT_TRUE(grid->RowDetailPanel()->Visible());
  grid->OnRowDetailPanelHide = TDBGridEhRowDetailPanelEvent(this, &RowDetail::Refuse);
  // The line and page keys would change the record and minus would close the panel; the refusal
  // stops them all.
  for (int key : {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_SUBTRACT}) {
    Press(key);
    EXPECT_TRUE(grid->RowDetailPanel()->Visible()) << key;
    EXPECT_EQ(qry->RecNo(), 3) << key;
  }
  // A click on another row's sign does not move either.
  ClickDetailSign(0);
  EXPECT_EQ(qry->RecNo(), 3);
}

TEST_F(RowDetail, AssigningCopiesActiveOnly) {
  TOwned<TRowDetailPanelEh> other(new TRowDetailPanelEh(nullptr));
  other->SetActive(false);
  // These values all differ from the grid panel's own, so any of them being copied would show in
  // the checks below.
  other->SetHeight(33);
  other->SetWidth(77);
  other->SetBevelKind(bkFlat);
  other->SetColor(clRed);
  grid->RowDetailPanel()->Assign(other.get());
  EXPECT_FALSE(grid->RowDetailPanel()->Active());
  EXPECT_EQ(grid->RowDetailPanel()->Height(), 80);
  // SetUp gives the panel no width, so it is still 0 and not the 77 of the source.
  EXPECT_EQ(grid->RowDetailPanel()->Width(), 0);
  EXPECT_EQ(grid->RowDetailPanel()->BevelKind(), bkNone);
  EXPECT_EQ(grid->RowDetailPanel()->Color(), clAqua);
  // ParentColor makes it the grid's colour.
  grid->RowDetailPanel()->SetParentColor(true);
  EXPECT_EQ(grid->RowDetailPanel()->Color(), grid->Color());
  grid->RowDetailPanel()->SetColor(clYellow);
  // Setting a colour of its own ends the link to the grid's colour.
  EXPECT_FALSE(grid->RowDetailPanel()->ParentColor());
}

}  // namespace
}  // namespace dbgridtest
