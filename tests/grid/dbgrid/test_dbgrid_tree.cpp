// The grid over the tree of an in-memory query, records dragged by their indicator (over
// the data link's buffer, over a table, in a tree), painting through a bitmap and the 3D
// cell edges: real SQLite tables, driven by mouse and keys, timers on the manual clock.
#include "tests/support/grid/dbgrid_fixture.h"

#include "grid/base/dragwin.h"
#include "grid/dbgrid/dbgridinplace.h"
#include "grid/services/datasetfeatures.h"
#include "grid/services/gridlibado.h"
#include "grid/services/memtablequery.h"
#include "platform/core/owned.h"
#include "platform/win/clock.h"
#include "tests/support/grid/grid_access.h"
#include "tests/support/grid/org_tree.h"

namespace dbgridtest {
namespace {

// Thirty contacts, more than the grid shows at once.
const char* const kManySchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL, 号码1 VARCHAR(50));"
    "INSERT INTO book (姓名, 号码1) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)"
    " SELECT 'c' || i, '555' || i FROM n;";

// A grid whose records can be dragged by their indicator, and the mouse that drags them.
class RecordDrag : public DBGridTest {
 protected:
  void ShowGrid(int w, int h) {
    NewGrid(w, h);
    grid->SetDataSource(source);
    grid->SetOptionsEh(grid->OptionsEh() + dghRecordMoving);
    grid->SetFocus();
    Pump();
  }
  int Top() { return grid->GetTopDataOffset(); }
  // A screen point dx pixels into a cell of the first data column (the indicator for
  // dx < 0), in the middle of a data row.
  TPoint At(int dataRow, int dx) {
    const TRect r = ScreenCell(grid->IndicatorOffset(), Top() + dataRow);
    return TPoint(r.Left + dx, (r.Top + r.Bottom) / 2);
  }
  TPoint Indicator(int dataRow) { return At(dataRow, -grid->ColWidths(0) / 2); }
  void Release() {
    Up();
    // The next press is no double click.
    AdvanceClock(1000);
  }
  void DragAndDrop(TPoint from, TPoint to) {
    Down(from);
    MoveTo(TPoint(from.X, (from.Y + to.Y) / 2));
    MoveTo(to);
    Release();
  }
  // The move line's left end in the grid's client coordinates.
  int LineLeft() { return grid->ScreenToClient(SharedGridMoveLine()->BoundsRect().TopLeft()).X; }
  std::string Names(const char* field) {
    std::string s;
    for (qry->First(); !qry->Eof(); qry->Next()) s += qry->FieldByName(field)->AsString() + ";";
    return s;
  }
};

// ---------------------------------------------------------------------------------
// Over the data link's buffer

class BufferDrag : public RecordDrag {
 protected:
  void SetUp() override {
    RecordDrag::SetUp();
    // The grid centre moves the records of an ADO query, as in the contact book.
    InitDatasetFeaturesRegistry();
    InitGridLibADOUnit();
  }
  void TearDown() override {
    RecordDrag::TearDown();
    FreeDatasetFeaturesRegistry();
  }
};

TEST_F(BufferDrag, ARecordDraggedByItsIndicatorMovesToTheDropRow) {
  OpenContacts("select 姓名, 号码1 from book order by id");
  ShowGrid(500, 300);
  // A press on a data cell never starts a drag.
  Down(At(2, 10));
  MoveTo(At(0, 10));
  EXPECT_NE(TDBGridEhTestAccess::MouseState(grid), dmsMoveRecords);
  Release();
  EXPECT_EQ(Names("姓名"), "张三;李四;Tom;");

  // Dropped where it started, it stays.
  int moves = 0;
  grid->OnMoveRecords = [&](TObject*, TBMListEh* List, int ToRecNo, int TreeLevel, bool CheckOnly) {
    if (!CheckOnly) ++moves;
    return TDBGridEhTestAccess::DefaultMoveRecords(grid, List, ToRecNo, TreeLevel, CheckOnly);
  };
  DragAndDrop(Indicator(1), TPoint(Indicator(1).X, Indicator(1).Y + 2));
  EXPECT_EQ(moves, 0);

  Down(Indicator(2));
  MoveTo(TPoint(Indicator(2).X, (Indicator(2).Y + Indicator(0).Y) / 2));
  MoveTo(Indicator(0));
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsMoveRecords);
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), Top());
  EXPECT_TRUE(SharedGridMoveLine()->Visible()) << "the move line shows the target";
  EXPECT_TRUE(TDBGridEhTestAccess::ScrollTimerActive(grid));
  Release();
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsNone);
  EXPECT_FALSE(SharedGridMoveLine()->Visible());
  EXPECT_FALSE(TDBGridEhTestAccess::ScrollTimerActive(grid));
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(Names("姓名"), "Tom;张三;李四;");

  // Esc ends a drag without a drop.
  Down(Indicator(0));
  MoveTo(Indicator(2));
  Press(VK_ESCAPE);
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsNone);
  EXPECT_FALSE(SharedGridMoveLine()->Visible());
  Release();
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(Names("姓名"), "Tom;张三;李四;");
}

TEST_F(BufferDrag, WithRecordSelectionOnlyASelectedRecordIsDraggedAndOnlyWithoutShiftKeys) {
  OpenContacts("select 姓名, 号码1 from book order by id");
  ShowGrid(500, 300);
  grid->SetOptions(grid->Options() + dgMultiSelect);
  // An unselected record's indicator selects it.
  Down(Indicator(2));
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsSelectRecords);
  Release();
  ASSERT_EQ(grid->SelectedRows()->Count(), 1);
  // With a shift key held the press selects again.
  InjectKey(VK_SHIFT, true);
  Down(Indicator(2));
  EXPECT_NE(TDBGridEhTestAccess::MouseState(grid), dmsMoveRecords);
  Release();
  InjectKey(VK_SHIFT, false);
  Pump();
  ASSERT_EQ(grid->SelectedRows()->Count(), 1);
  // Pressed alone, the selected record is dragged.
  Down(Indicator(2));
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsMoveRecords);
  MoveTo(Indicator(1));
  MoveTo(Indicator(0));
  Release();
  EXPECT_EQ(Names("姓名"), "Tom;张三;李四;");
}

TEST_F(BufferDrag, HoldingThePointerBelowTheRowsScrollsOneRecordATick) {
  OpenContacts("select 姓名, 号码1 from book order by id", kManySchema);
  ShowGrid(300, 200);
  ASSERT_LT(grid->RowCount() - Top(), 20);
  Down(Indicator(1));
  const TPoint below(Indicator(1).X, grid->ClientToScreen(TPoint(0, grid->ClientHeight())).Y + 20);
  MoveTo(below);
  EXPECT_EQ(TDBGridEhTestAccess::RecNoOfDataRow(grid, 0), 1) << "a move alone does not scroll";
  for (int tick = 1; tick <= 3; ++tick) {
    AdvanceClock(60);
    Pump();
    EXPECT_EQ(TDBGridEhTestAccess::RecNoOfDataRow(grid, 0), 1 + tick) << tick;
    EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), grid->RowCount() - 1) << tick;
  }
  // Back over the second row, which shows c5 now: the dragged record went off the top,
  // so c2 goes after c5.
  MoveTo(Indicator(1));
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), Top() + 1);
  EXPECT_LT(TDBGridEhTestAccess::DragSourceRow(grid), Top());
  Release();
  EXPECT_EQ(Names("姓名").substr(0, 18), "c1;c3;c4;c5;c2;c6;");
}

TEST_F(BufferDrag, WhenOnMoveRecordsRefusesATargetTheMoveLineStaysOnTheLastAcceptedOne) {
  OpenContacts("select 姓名, 号码1 from book order by id");
  ShowGrid(500, 300);
  std::vector<std::pair<int, bool>> asked;
  grid->OnMoveRecords = [&](TObject*, TBMListEh*, int ToRecNo, int, bool CheckOnly) {
    asked.emplace_back(ToRecNo, CheckOnly);
    return ToRecNo != 2;
  };
  Down(Indicator(2));
  MoveTo(Indicator(0));
  ASSERT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), Top());
  const TRect line = SharedGridMoveLine()->BoundsRect();
  MoveTo(Indicator(1));
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), Top()) << "record 2 is refused";
  EXPECT_EQ(SharedGridMoveLine()->BoundsRect(), line);
  Release();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), std::make_pair(1, false)) << "the drop goes to the accepted target";
}

// ---------------------------------------------------------------------------------
// Over an in-memory table

class TableDrag : public RecordDrag {
 protected:
  // The query of the fixture becomes an in-memory query on the same database.
  TADOMemQueryEh* OpenTable(const AnsiString& sql, const AnsiString& schema) {
    OpenContacts("select 1", schema);
    qry->Free();
    table = new TADOMemQueryEh(nullptr);
    qry = table;
    table->SetConnection(con1);
    table->SetCursorType(ctStatic);
    table->SQL()->SetText(sql);
    source->SetDataSet(table);
    return table;
  }
  TADOMemQueryEh* table = nullptr;
};

TEST_F(TableDrag, ARecordDraggedBelowTheRowsScrollsTheViewARowATickAndTakesItsPlace) {
  OpenTable("select 姓名, 号码1 from book order by id", kManySchema)->Open();
  ShowGrid(300, 200);
  ASSERT_TRUE(grid->HasMemTable());
  Down(Indicator(1));
  MoveTo(Indicator(3));
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), Top() + 3);
  const TPoint below(Indicator(1).X, grid->ClientToScreen(TPoint(0, grid->ClientHeight())).Y + 20);
  MoveTo(below);
  const int top = grid->TopRow();
  for (int tick = 1; tick <= 2; ++tick) {
    AdvanceClock(60);
    Pump();
    EXPECT_EQ(grid->TopRow(), top + tick) << tick;
  }
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), info.Vert.LastFullVisibleCell);
  const int target = TDBGridEhTestAccess::DragTargetRow(grid) - Top();
  Release();
  // c2 goes after the record that was in the last full row.
  std::string names = Names("姓名");
  const std::string before = "c" + std::to_string(target + 1) + ";c2;";
  EXPECT_NE(names.find(before), std::string::npos) << names;
  EXPECT_EQ(names.substr(0, 6), "c1;c3;");
}

// ---------------------------------------------------------------------------------
// In a tree

class TreeGrid : public TableDrag {
 protected:
  void SetUp() override {
    TableDrag::SetUp();
    OpenTable("select id, 名称, pid from org order by id", orgtree::kOrgSchema);
    table->SetTreeKeyField("id");
    table->SetTreeParentField("pid");
    table->SetTreeView(true);
    table->Open();
    NewGrid(400, 300);
    grid->Columns()->Add()->SetFieldName("名称");
    grid->Columns()->Add()->SetFieldName("pid");
    grid->Columns()->GetColumn(0)->SetWidth(150);
    grid->SetDataSource(source);
    grid->SetOptionsEh(grid->OptionsEh() + dghRecordMoving);
    grid->SetFocus();
    Pump();
    grid->OnCellClick = [this](TColumnEh*) { ++clicks; };
  }
  void ClickAt(TPoint p) {
    Click(p);
    Pump();
    AdvanceClock(1000);
  }
  std::string Shown() { return orgtree::Shown(table); }
  AnsiString Current() { return table->FieldByName("名称")->AsString(); }
  AnsiString ParentInDatabase(const AnsiString& name) { return orgtree::ParentInDatabase(con1, name); }
  // The left edge of the first data column in client coordinates.
  int Left() { return grid->CellRect(grid->IndicatorOffset(), 0).Left; }
  int clicks = 0;
  const std::string all = "总部1 销售部2 张三3 李四3 技术部2 王五3 分部1";
};

TEST_F(TreeGrid, ANodesButtonExpandsAndCollapsesItAndAnAncestorsSlotOnlyTakesThePress) {
  ASSERT_TRUE(TDBGridEhTestAccess::MemTableShowsTree(grid));
  ASSERT_EQ(Shown(), all);
  table->SetRecNo(7);
  Pump();
  ASSERT_EQ(Current(), "分部");
  // 销售部's own slot is the second: its button.
  ClickAt(At(1, 27));
  EXPECT_EQ(Shown(), "总部1 销售部2 技术部2 王五3 分部1");
  EXPECT_EQ(grid->RowCount() - Top(), 5);
  EXPECT_EQ(Current(), "分部") << "the current record stays although its row number changed";
  EXPECT_EQ(grid->Row(), Top() + 4);
  ClickAt(At(1, 27));
  EXPECT_EQ(Shown(), all);
  EXPECT_EQ(grid->RowCount() - Top(), 7);
  // 张三's first two slots belong to 总部 and 销售部.
  ClickAt(At(2, 5));
  ClickAt(At(2, 30));
  EXPECT_EQ(Shown(), all);
  EXPECT_EQ(Current(), "分部");
  EXPECT_EQ(clicks, 0) << "a press on the indent is no click on the cell";
  ClickAt(At(2, 80));
  EXPECT_EQ(Current(), "张三");
  EXPECT_EQ(clicks, 1);
  // Collapsing the branch of the current record makes its node current.
  ClickAt(At(1, 27));
  EXPECT_EQ(Shown(), "总部1 销售部2 技术部2 王五3 分部1");
  EXPECT_EQ(Current(), "销售部");
  EXPECT_EQ(grid->Row(), Top() + 1);
}

TEST_F(TreeGrid, TheIndentOfALevelOneNodeIsOneSlotThatHidesTheRowLineUnderIt) {
  const TColor window = ColorToRGB(grid->Color());
  PaintNow();
  EXPECT_TRUE(TDBGridEhTestAccess::BufferedPaint(grid)) << "tree lines over row lines";
  const TRect c = ScreenCell(grid->IndicatorOffset(), Top());
  const TColor line = Pixel(c.Left + 60, c.Bottom);
  ASSERT_NE(line, window) << "the row line under 总部";
  for (int x : {0, 3, 14, 16}) EXPECT_EQ(Pixel(c.Left + x, c.Bottom), window) << x;
  EXPECT_EQ(Pixel(c.Left + 17, c.Bottom), RGB(192, 192, 192)) << "the indent's end";
  EXPECT_EQ(Pixel(c.Left + 18, c.Bottom), line);
  EXPECT_GT(DarkInk(TRect(c.Left, c.Top, c.Left + 18, c.Bottom)), 2) << "总部's button";
  // 张三's text stands after three slots of grey connector lines.
  const TRect z = ScreenCell(grid->IndicatorOffset(), Top() + 2);
  EXPECT_EQ(DarkInk(TRect(z.Left, z.Top, z.Left + 54, z.Bottom)), 0);
  EXPECT_GT(DarkInk(TRect(z.Left + 54, z.Top, z.Right, z.Bottom)), 10);

  // Without the tree nothing is indented, and the grid goes on painting through a bitmap.
  table->SetTreeView(false);
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::NeedsBufferedPaint(grid));
  PaintNow();
  EXPECT_TRUE(TDBGridEhTestAccess::BufferedPaint(grid));
  EXPECT_EQ(Pixel(c.Left + 3, c.Bottom), line);
  EXPECT_GT(DarkInk(TRect(z.Left, z.Top, z.Left + 54, z.Bottom)), 10);
}

// A fitted first column makes room for the deepest node shown, and only for those shown.
TEST_F(TreeGrid, AFittedFirstColumnHoldsTheDeepestShownNodeAfterItsIndent) {
  TColumnEh* names = grid->Columns()->GetColumn(0);
  TCanvas* c = grid->Canvas();
  c->Font()->Assign(names->Font());
  auto widest = [&](std::initializer_list<std::pair<const char*, int>> shown) {
    int w = 0;
    for (auto [name, level] : shown) w = std::max(w, c->TextWidth(name) + 18 * level + 4);
    return w;
  };
  names->OptimizeWidth();
  EXPECT_EQ(names->Width(),
            widest({{"总部", 1}, {"销售部", 2}, {"张三", 3}, {"李四", 3}, {"技术部", 2}, {"王五", 3}, {"分部", 1}}));
  ClickAt(At(1, 27));  // 销售部 collapsed
  ClickAt(At(2, 27));  // 技术部 collapsed
  ASSERT_EQ(Shown(), "总部1 销售部2 技术部2 分部1");
  names->OptimizeWidth();
  EXPECT_EQ(names->Width(), widest({{"总部", 1}, {"销售部", 2}, {"技术部", 2}, {"分部", 1}}));
}

TEST_F(TreeGrid, ARecordDraggedUpBecomesAChildOfTheNodeAboveAndItsParentIsWritten) {
  table->SetRecNo(7);
  DragAndDrop(Indicator(5), Indicator(2));
  EXPECT_EQ(Shown(), "总部1 销售部2 王五3 张三3 李四3 技术部2 分部1");
  EXPECT_EQ(ParentInDatabase("王五"), "2");
  EXPECT_EQ(Current(), "分部");
}

TEST_F(TreeGrid, DraggingRightDeepensTheDropEvery18PixelsButNeverTwoLevelsBelowTheNodeAbove) {
  struct Step {
    int dx, level;
  };
  // 分部 over 技术部 (above it 李四, level 3): from 技术部's level down to level 4.
  Down(Indicator(6));
  const int lineOffset = LineLeft() - TDBGridEhTestAccess::DragLineX(grid);
  for (const Step& s : {Step{10, 2}, Step{40, 2}, Step{59, 3}, Step{80, 4}, Step{200, 4}}) {
    MoveTo(At(4, s.dx));
    EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), Top() + 4) << s.dx;
    EXPECT_EQ(TDBGridEhTestAccess::DragTargetLevel(grid), s.level) << s.dx;
    EXPECT_EQ(TDBGridEhTestAccess::DragLineX(grid), Left() + 18 * s.level) << s.dx;
    EXPECT_EQ(LineLeft(), TDBGridEhTestAccess::DragLineX(grid) + lineOffset)
        << s.dx << ": the move line starts at the level";
  }
  Press(VK_ESCAPE);
  Release();
  EXPECT_EQ(Shown(), all) << "Esc drops nothing";
  // 销售部 over 王五 (below it 分部, level 1): from level 1 to one level below 王五.
  Down(Indicator(1));
  for (const Step& s : {Step{10, 1}, Step{40, 2}, Step{59, 3}, Step{80, 4}, Step{200, 4}}) {
    MoveTo(At(5, s.dx));
    EXPECT_EQ(TDBGridEhTestAccess::DragTargetLevel(grid), s.level) << s.dx;
  }
  MoveTo(At(5, 40));
  Release();
  EXPECT_EQ(Shown(), "总部1 技术部2 王五3 销售部2 张三3 李四3 分部1");
  EXPECT_EQ(ParentInDatabase("销售部"), "1");
  // 分部 dragged far right over 李四 goes one level below 张三, shown above it.
  DragAndDrop(Indicator(6), At(5, 200));
  EXPECT_EQ(Shown(), "总部1 技术部2 王五3 销售部2 张三3 分部4 李四3");
  EXPECT_EQ(ParentInDatabase("分部"), "3");
}

TEST_F(TreeGrid, ADropOnItsOwnRowAtAnotherLevelMovesTheRecordAndAnOwnBranchIsRefused) {
  // 技术部 one level deeper on its own row: after 李四 under 销售部.
  Down(Indicator(4));
  MoveTo(At(4, 60));
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), TDBGridEhTestAccess::DragSourceRow(grid));
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetLevel(grid), 3);
  Release();
  EXPECT_EQ(Shown(), "总部1 销售部2 张三3 李四3 技术部3 王五4 分部1");
  EXPECT_EQ(ParentInDatabase("技术部"), "2");
  // 销售部 cannot go beside its own child: the move line stays on its own row.
  Down(Indicator(1));
  MoveTo(Indicator(2));
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), Top() + 1);
  Release();
  EXPECT_EQ(Shown(), "总部1 销售部2 张三3 李四3 技术部3 王五4 分部1");
}

TEST_F(TreeGrid, TheCellEditorLeavesTheIndentToTheNodeAndItsButton) {
  table->SetRecNo(2);
  Pump();
  Press(VK_F2);
  auto* editor = dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor());
  ASSERT_TRUE(editor && editor->Visible());
  EXPECT_EQ(editor->TextRect().Left, 2 + 36 + 1) << "销售部's two slots and a pixel";
  InvalidateRect(editor->Handle(), nullptr, TRUE);
  UpdateWindow(editor->Handle());
  shot.emplace();
  const TPoint origin = editor->ClientToScreen(TPoint(0, 0));
  EXPECT_GT(DarkInk(TRect(origin.X + 18, origin.Y, origin.X + 36, origin.Y + editor->Height())), 2) << "the button";
  ClickAt(editor->ClientToScreen(TPoint(27, editor->Height() / 2)));
  EXPECT_EQ(Shown(), "总部1 销售部2 技术部2 王五3 分部1");
  EXPECT_EQ(Current(), "销售部");
}

TEST_F(TreeGrid, WhileTheViewScrollsUpTheDropLevelIsThatOfTheRowAimedAt) {
  grid->SetBounds(0, 0, 400, 110);
  table->Last();
  Pump();
  const int first = grid->TopRow();
  ASSERT_GT(first, Top() + 1) << "the last rows are in view";
  Down(Indicator(6));
  const TRect title = ScreenCell(grid->IndicatorOffset(), 0);
  MoveTo(TPoint(title.Left + 5, (title.Top + title.Bottom) / 2));
  AdvanceClock(60);
  Pump();
  EXPECT_EQ(grid->TopRow(), first - 1);
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetRow(grid), first - 1);
  table->InstantReadEnter(first - 1 - Top());
  const int level = table->GetTreeNodeLevel();
  table->InstantReadLeave();
  EXPECT_EQ(TDBGridEhTestAccess::DragTargetLevel(grid), level);
  EXPECT_EQ(TDBGridEhTestAccess::DragLineX(grid), Left() + 18 * level);
  Press(VK_ESCAPE);
  Release();
}

// ---------------------------------------------------------------------------------
// Painting through a bitmap and cell edges

class BufferedPainting : public DBGridTest {};

TEST_F(BufferedPainting, OnceAGridPaintedThroughABitmapItGoesOnDoingSo) {
  OpenContacts("select 姓名, 号码1 from book order by id");
  NoBufferedPaint = true;
  NewGrid(500, 300);
  grid->SetDataSource(source);
  grid->SetUseMultiTitle(true);
  PaintNow();
  EXPECT_FALSE(TDBGridEhTestAccess::BufferedPaint(grid))
      << "while the unit forbids it no grid starts painting through a bitmap";
  NoBufferedPaint = false;
  PaintNow();
  EXPECT_TRUE(TDBGridEhTestAccess::BufferedPaint(grid));
  grid->SetUseMultiTitle(false);
  PaintNow();
  EXPECT_FALSE(TDBGridEhTestAccess::NeedsBufferedPaint(grid));
  EXPECT_TRUE(TDBGridEhTestAccess::BufferedPaint(grid));
  EXPECT_GT(DarkInk(ScreenCell(grid->IndicatorOffset(), grid->GetTopDataOffset())), 10) << "张三 is painted";
}

class CellEdges : public DBGridTest {};

TEST_F(CellEdges, ARaisedFooterHasOneClosedFrameAndAFlatOneNoEdgeAtTheBottom) {
  OpenContacts("select 姓名, 号码1 from book order by id");
  NewGrid(500, 300);
  grid->SetDataSource(source);
  grid->SetFooterRowCount(1);
  grid->SetFooterColor(clYellow);
  grid->SetOptionsEh(grid->OptionsEh() + dghFooter3D);
  Pump();
  const TColor face = ColorToRGB(clYellow), light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  PaintNow();
  const TRect r = ScreenCell(grid->IndicatorOffset(), grid->RowCount());
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  EXPECT_EQ(Pixel(mx, r.Top), light);
  EXPECT_EQ(Pixel(r.Left, my), light);
  EXPECT_EQ(Pixel(mx, r.Bottom - 1), shadow);
  EXPECT_EQ(Pixel(r.Right - 1, my), shadow);
  EXPECT_EQ(Pixel(mx, my - 3), face);

  grid->SetFlat(true);
  Pump();
  PaintNow();
  const TRect f = ScreenCell(grid->IndicatorOffset(), grid->RowCount());
  const int fx = (f.Left + f.Right) / 2, fy = (f.Top + f.Bottom) / 2;
  EXPECT_EQ(Pixel(fx, f.Top), light);
  EXPECT_EQ(Pixel(f.Left, fy), light);
  EXPECT_EQ(Pixel(fx, f.Bottom - 1), face) << "no edge on the bottom";
  EXPECT_EQ(Pixel(f.Right - 1, fy), face) << "nor on the right";
}

}  // namespace
}  // namespace dbgridtest
