// Row panel mode over a real SQLite table, driven by the mouse and the keys: the columns
// placed on lines and painted in each record's panel, panel columns dragged to another
// place and line, their width and line count sized in the title panel, a double click
// that stretches a column, title clicks that sort, data presses, the keys between panel
// columns, and the panel scrolled while a column is dragged past the grid's edge.
#include "tests/support/grid/dbgrid_fixture.h"
#include "tests/support/grid/filter_fixture.h"

#include "grid/base/dragwin.h"
#include "grid/base/inplaceedit.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/filtereditor.h"
#include "grid/services/gridlibado.h"
#include "grid/services/memtablequery.h"
#include "platform/core/owned.h"
#include "platform/win/clock.h"
#include "tests/support/grid/grid_access.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace dbgridtest {
namespace {

class RowPanel : public DBGridTest {
 protected:
  // The people with four stored columns: A 姓名, B 号码1, C 分组, D 年龄. Without a
  // layout A (line 0, 100 wide), B (line 1, 60 wide) and C (lines 0 and 1, 50 wide)
  // make the panel of the example: A and B at the left, C right of A.
  void Open(int w = 500, int h = 300, const std::vector<const char*>& fields = {"姓名", "号码1", "分组"}) {
    InitGridLibADOUnit();
    if (!qry) OpenContacts("select id, 姓名, 号码1, 分组, 年龄 from book order by id", kPeopleSchema);
    qry->First();
    if (!form) NewGrid(w, h);
    for (const char* f : fields) grid->Columns()->Add()->SetFieldName(f);
    if (TColumnEh* a = Col("A")) a->SetWidth(100);
    if (TColumnEh* b = Col("B")) {
      b->SetWidth(60);
      b->SetInRowLinePos(1);
    }
    if (TColumnEh* c = Col("C")) {
      c->SetWidth(50);
      c->SetInRowLineHeight(2);
    }
    if (TColumnEh* d = Col("D")) d->SetWidth(40);
    grid->SetDataSource(source);
    grid->RowPanel()->SetActive(true);
    SetActiveWindow(form->Handle());
    form->SetActiveControl(grid);
    grid->SetFocus();
    Pump();
  }
  // The grid goes, for the next case to show its own on the same data.
  void Reset() { FreeAndNil(form); }
  TColumnEh* Col(const std::string& tag) {
    static const std::map<std::string, const char*> fields{{"A", "姓名"}, {"B", "号码1"}, {"C", "分组"}, {"D", "年龄"}};
    return grid->FindColumnByFieldName(fields.at(tag));
  }
  std::string Tag(TColumnEh* c) {
    for (const char* t : {"A", "B", "C", "D"})
      if (Col(t) == c) return t;
    return "?";
  }
  std::string Current() { return Tag(grid->Columns()->GetColumn(grid->GetCurrentColumnIndex())); }
  // Each panel line's visible columns from left to right: "0:A C|1:B C".
  std::string Lines() {
    std::vector<TColumnEh*> cols;
    int lines = 0;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
      TColumnEh* c = grid->Columns()->GetColumn(i);
      if (!c->Visible()) continue;
      cols.push_back(c);
      lines = std::max(lines, c->InRowLastLine() + 1);
    }
    std::sort(cols.begin(), cols.end(),
              [](TColumnEh* a, TColumnEh* b) { return a->TitlePlacement.Left < b->TitlePlacement.Left; });
    std::string s;
    for (int l = 0; l < lines; ++l) {
      s += (l ? "|" : "") + std::to_string(l) + ":";
      std::string names;
      for (TColumnEh* c : cols)
        if (c->InRowLinePos() <= l && l <= c->InRowLastLine()) names += (names.empty() ? "" : " ") + Tag(c);
      s += names;
    }
    return s;
  }
  int Step() { return TDBGridEhTestAccess::CalcTitleLineHeight(grid) + grid->GridLineWidth(); }
  int Top() { return grid->GetTopDataOffset(); }
  // The screen point at (px, py) of the panel of grid row ARow.
  TPoint At(int ARow, int px, int py) {
    const TRect cell = grid->CellRect(grid->IndicatorOffset(), ARow);
    return grid->ClientToScreen(TPoint(cell.Left - grid->LeftColOffset() + px, cell.Top + py));
  }
  // Presses a column's title 10 pixels into it and 5 below its top, starts the drag and
  // moves to panel point (x, y) of the title panel.
  void DragTitle(TColumnEh* c, int x, int y) {
    const TRect t = c->TitlePlacement;
    const TPoint from = At(0, t.Left + 10, t.Top + 5);
    AdvanceClock(1000);
    Down(from);
    MoveTo(TPoint(from.X + 5, from.Y));
    MoveTo(At(0, x, y));
  }
};

TEST_F(RowPanel, ColumnsStandOnTwoLinesInEachRecordsPanel) {
  OpenContacts("select 姓名, 号码1, 分组 from book order by id");
  NewGrid(500, 300);
  grid->SetDataSource(source);
  Pump();
  TColumnEh* name = grid->FindColumnByFieldName("姓名");
  TColumnEh* phone = grid->FindColumnByFieldName("号码1");
  TColumnEh* group = grid->FindColumnByFieldName("分组");
  name->SetWidth(100);
  phone->SetWidth(60);
  phone->SetInRowLinePos(1);
  group->SetWidth(50);
  group->SetInRowLineHeight(2);
  grid->RowPanel()->SetActive(true);
  Pump();

  const int lh = TDBGridEhTestAccess::CalcTitleLineHeight(grid);
  const int lw = grid->GridLineWidth();
  EXPECT_EQ(name->TitlePlacement, TRect(0, 0, 100, lh));
  EXPECT_EQ(phone->TitlePlacement, TRect(0, lh + lw, 60, 2 * lh + lw));
  EXPECT_EQ(group->TitlePlacement, TRect(100 + lw, 0, 150 + lw, 2 * (lh + lw) - 1));
  EXPECT_EQ(TDBGridEhTestAccess::RowPanelWidth(grid), 150 + lw);
  EXPECT_EQ(TDBGridEhTestAccess::RowPanelHeight(grid), 2 * (lh + lw) - 1);
  const int top = grid->GetTopDataOffset();
  EXPECT_EQ(grid->RowHeights(top), TDBGridEhTestAccess::RowPanelHeight(grid)) << "a record is as high as its panel";
  EXPECT_EQ(grid->RowHeights(0), TDBGridEhTestAccess::RowPanelHeight(grid)) << "so are the titles";
  EXPECT_EQ(grid->ColWidths(grid->IndicatorOffset()), TDBGridEhTestAccess::RowPanelWidth(grid));

  PaintNow();
  EXPECT_TRUE(TDBGridEhTestAccess::BufferedPaint(grid)) << "row panel mode paints through a bitmap";
  // The second record: its number on the second line, its name on the first, the group
  // beside both.
  const TRect cell = ScreenCell(grid->IndicatorOffset(), top + 1);
  const TRect nameArea(cell.Left, cell.Top, cell.Left + 100, cell.Top + lh);
  const TRect phoneArea(cell.Left, cell.Top + lh + lw, cell.Left + 60, cell.Top + 2 * lh + lw);
  EXPECT_GT(DarkInk(nameArea), 10) << "李四";
  EXPECT_GT(DarkInk(phoneArea), 10) << "5550000";
  EXPECT_GT(DarkInk(TRect(cell.Left + 101 + lw, cell.Top, cell.Left + 150, cell.Bottom)), 10) << "朋友";
  // The line between the name and the number: paler on a panel of two lines, in the light
  // line colour on the current record.
  const TColor light = grid->LineColors()->LightLineColor();
  EXPECT_EQ(Pixel(cell.Left + 70, cell.Top + lh), ColorToRGB(BlendColors(light, clWindow, 66)));
  const TRect current = ScreenCell(grid->IndicatorOffset(), top);
  EXPECT_EQ(Pixel(current.Left + 70, current.Top + lh), ColorToRGB(light));
}

TEST_F(RowPanel, HiddenColumnsKeepTheirLinesAndTheOrderFollowsThePlaces) {
  auto order = [&] {
    std::string s;
    for (int i = 0; i < grid->Columns()->Count(); ++i) s += Tag(grid->Columns()->GetColumn(i));
    return s;
  };
  Open(500, 300, {"分组", "号码1", "姓名", "年龄"});
  // Added in the order C, B, A, D: C takes the left of both lines, B and A follow on
  // theirs, and the collection is ordered by place, left first, then top.
  EXPECT_EQ(Lines(), "0:C A D|1:C B");
  EXPECT_EQ(order(), "CABD");
  Reset();

  // A (line 0, 100) and B (line 1, 60) at the left, C over both lines after them, D on
  // line 1 after C.
  Open(500, 300, {"姓名", "号码1", "分组", "年龄"});
  Col("D")->SetInRowLinePos(1);
  Pump();
  EXPECT_EQ(Lines(), "0:A C|1:B C D");
  // Hidden, the two-line column takes no width, yet both its lines go on where the
  // longer one ended: D on line 1 starts where A ends, not where B does.
  TColumnEh* c = Col("C");
  c->SetVisible(false);
  Pump();
  const int lw = grid->GridLineWidth();
  EXPECT_EQ(Col("D")->TitlePlacement.Left, 100 + lw);
  EXPECT_EQ(c->TitlePlacement.Width(), 0);
  EXPECT_EQ(order(), "ABCD") << "hidden before visible on the same place";

  // Fitting to the client: the panel fills the width, and a second layout changes nothing.
  grid->SetAutoFitColWidths(true);
  Pump();
  const int avail = grid->ClientWidth() - grid->ColWidths(0) - 1;
  EXPECT_EQ(TDBGridEhTestAccess::RowPanelWidth(grid) + lw, avail);
  const int a = Col("A")->Width(), d = Col("D")->Width();
  EXPECT_GT(a, 100);
  grid->LayoutChanged();
  EXPECT_EQ(Col("A")->Width(), a);
  EXPECT_EQ(Col("D")->Width(), d);
}

// Each case drags a column's title to a panel point and drops it there.
TEST_F(RowPanel, ADraggedColumnDropsAfterTheColumnLeftOfTheMouseOnTheLineOfItsBox) {
  struct Case {
    const char* column;
    int line;           // the line the box's top is dragged to
    const char* after;  // the column whose right edge the mouse goes 4 pixels past; "" the panel's left
    const char* lines;
  } cases[] = {
      // After A on line 0: the column that was after A's place itself is not counted.
      {"B", 0, "A", "0:A B C|1:C"},
      {"A", 1, "B", "0:C|1:B A C"},
      {"C", 0, "", "0:C A|1:C B"},
      // Right of its own right edge: its own place, nothing changes.
      {"C", 0, "C", "0:A C|1:B C"},
  };
  for (const Case& k : cases) {
    Open();
    ASSERT_EQ(Lines(), "0:A C|1:B C");
    TColumnEh* c = Col(k.column);
    const std::string after = k.after;
    const int x = after.empty() ? 2 : Col(after)->TitlePlacement.Right + 4;
    DragTitle(c, x, k.line * Step() + 5);
    EXPECT_EQ(grid->GridState(), gsColMoving) << k.column;
    EXPECT_TRUE(SharedGridDragBox()->Visible());
    EXPECT_TRUE(SharedGridMoveLine()->Visible());
    Up();
    EXPECT_EQ(grid->GridState(), gsNormal);
    EXPECT_FALSE(SharedGridDragBox()->Visible());
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    EXPECT_EQ(Lines(), k.lines) << k.column << " after " << k.after << " on line " << k.line;
    Reset();
  }
}

TEST_F(RowPanel, EscapeCancelsADragAndTheGroupPanelTakesADraggedColumn) {
  Open();
  DragTitle(Col("B"), Col("A")->TitlePlacement.Right + 4, 5);
  Press(VK_ESCAPE);
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_FALSE(SharedGridDragBox()->Visible());
  Up();
  EXPECT_EQ(Lines(), "0:A C|1:B C");

  grid->DataGrouping()->SetGroupPanelVisible(true);
  Pump();
  DragTitle(Col("C"), 10, 5);
  const TPoint panel = grid->ClientToScreen(TPoint(40, TDBGridEhTestAccess::GroupPanelHeight(grid) / 2));
  MoveTo(panel);
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsDragToGroupPanel);
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_FALSE(SharedGridDragBox()->Visible()) << "the move line alone shows the place in the group panel";
  Up();
  ASSERT_EQ(grid->DataGrouping()->GroupLevels()->Count(), 1);
  EXPECT_FALSE(Col("C")->Visible()) << "grouped by, the column leaves the panel";
  EXPECT_EQ(Lines(), "0:A|1:B");
}

TEST_F(RowPanel, SizingAColumnsWidthSnapsToAnotherRightEdge) {
  struct Case {
    const char* column;
    int bWidth;  // B's width before
    int dx;
    int modifier;  // held over press and release; 0 none
    int a, b;      // widths after
  } cases[] = {
      {"B", 60, 38, 0, 100, 100},          // 2 pixels short of A's edge: snapped onto it
      {"B", 60, 38, VK_CONTROL, 100, 98},  // Ctrl: no snapping
      {"A", 100, 20, 0, 120, 120},         // B ends where A ends and goes with it
      {"A", 100, 20, VK_SHIFT, 120, 100},  // Shift: A alone
      {"A", 100, -99, 0, 100, 100},        // 1 pixel wide is too narrow
  };
  for (const Case& k : cases) {
    Open();
    Col("B")->SetWidth(k.bWidth);
    Pump();
    TColumnEh* c = Col(k.column);
    const TRect t = c->TitlePlacement;
    const TPoint from = At(0, t.Right, t.Top + 5);
    if (k.modifier) InjectKey(k.modifier, true);
    AdvanceClock(1000);
    Down(from);
    EXPECT_EQ(grid->GridState(), gsColSizing) << k.column;
    MoveTo(TPoint(from.X + k.dx, from.Y));
    Up();
    if (k.modifier) InjectKey(k.modifier, false);
    Pump();
    EXPECT_EQ(grid->GridState(), gsNormal);
    EXPECT_EQ(Col("A")->Width(), k.a) << k.column << " by " << k.dx << " with " << k.modifier;
    EXPECT_EQ(Col("B")->Width(), k.b) << k.column << " by " << k.dx << " with " << k.modifier;
    Reset();
  }
}

TEST_F(RowPanel, SizingALinesCountMovesTheColumnsEndingOnTheSameLine) {
  struct Case {
    const char* column;
    int lines;  // dragged by this many line heights
    bool shift;
    int a, b, c;  // line counts after
  } cases[] = {
      {"C", 1, false, 1, 2, 3},   // B ends on C's last line and grows with it
      {"C", 1, true, 1, 1, 3},    // Shift: C alone
      {"A", -1, false, 1, 1, 2},  // no lines left: nothing changes
      {"A", 2, false, 3, 1, 2},
  };
  for (const Case& k : cases) {
    Open();
    grid->SetRowSizingAllowed(true);
    Pump();
    TColumnEh* c = Col(k.column);
    const TRect t = c->TitlePlacement;
    const TPoint from = At(0, t.Left + t.Width() / 2, t.Bottom - 1);
    if (k.shift) InjectKey(VK_SHIFT, true);
    AdvanceClock(1000);
    Down(from);
    EXPECT_EQ(grid->GridState(), gsRowSizing) << k.column;
    MoveTo(TPoint(from.X, from.Y + k.lines * TDBGridEhTestAccess::CalcTitleLineHeight(grid)));
    Up();
    if (k.shift) InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(Col("A")->InRowLineHeight(), k.a) << k.column << " by " << k.lines << (k.shift ? " with Shift" : "");
    EXPECT_EQ(Col("B")->InRowLineHeight(), k.b) << k.column << " by " << k.lines << (k.shift ? " with Shift" : "");
    EXPECT_EQ(Col("C")->InRowLineHeight(), k.c) << k.column << " by " << k.lines << (k.shift ? " with Shift" : "");
    EXPECT_EQ(grid->RowHeights(Top()), TDBGridEhTestAccess::RowPanelHeight(grid));
    Reset();
  }
}

TEST_F(RowPanel, ADoubleClickOnARightEdgeStretchesTheColumn) {
  Open(500, 300, {"姓名", "号码1", "分组", "年龄"});
  Col("D")->SetInRowLinePos(2);
  Pump();
  ASSERT_EQ(Lines(), "0:A C|1:B C|2:D");
  const int lw = grid->GridLineWidth();
  // B stops at C, which starts after it on line 1; D on a line of its own reaches the
  // panel's right edge.
  for (const char* tag : {"B", "D"}) {
    const TRect t = Col(tag)->TitlePlacement;
    const TPoint p = At(0, t.Right, t.Top + 5);
    AdvanceClock(1000);
    Click(p);
    Click(p);
    Pump();
  }
  EXPECT_EQ(Col("B")->TitlePlacement.Right, Col("C")->TitlePlacement.Left - lw);
  EXPECT_EQ(Col("B")->Width(), 100);
  EXPECT_EQ(Col("D")->TitlePlacement.Right, TDBGridEhTestAccess::RowPanelWidth(grid));
  EXPECT_EQ(Lines(), "0:A C|1:B C|2:D");
}

TEST_F(RowPanel, ATitleClickSortsByThatColumn) {
  Open(500, 300, {"姓名", "号码1", "分组", "年龄"});
  grid->SetOptionsEh(grid->OptionsEh() + dghAutoSortMarking - dghColumnMove);
  grid->SetSortLocal(true);
  for (int i = 0; i < grid->Columns()->Count(); ++i) grid->Columns()->GetColumn(i)->Title()->SetTitleButton(true);
  int clicks = 0;
  grid->OnTitleBtnClick = [&](TObject*, int, TColumnEh*) { ++clicks; };
  auto ages = [&] {
    std::vector<int> v;
    for (qry->First(); !qry->Eof(); qry->Next())
      if (!qry->FieldByName("年龄")->IsNull()) v.push_back(qry->FieldByName("年龄")->AsInteger());
    return v;
  };
  TColumnEh* d = Col("D");
  const TRect t = d->TitlePlacement;
  ClickApart(At(0, t.Left + t.Width() / 2, t.Top + 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(d->Title()->SortMarker(), smDownEh);
  EXPECT_EQ(ages(), (std::vector<int>{25, 28, 30, 35, 41}));
  ClickApart(At(0, t.Left + t.Width() / 2, t.Top + 5));
  EXPECT_EQ(d->Title()->SortMarker(), smUpEh);
  EXPECT_EQ(ages(), (std::vector<int>{41, 35, 30, 28, 25}));
  // A press that leaves the title before the release is no click.
  AdvanceClock(1000);
  Down(At(0, t.Left + 5, t.Top + 5));
  MoveTo(At(Top(), t.Left + 5, t.Top + 5));
  Up();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(d->Title()->SortMarker(), smUpEh);
}

TEST_F(RowPanel, ADataPressMakesItsRecordAndColumnCurrentAndTheEditorTakesTheColumnsPlace) {
  Open(500, 300, {"姓名", "号码1", "年龄", "分组"});
  // D hidden between A and C on line 0: its empty place lies where C begins.
  Col("D")->SetVisible(false);
  Pump();
  ASSERT_EQ(Lines(), "0:A C|1:B C");
  TColumnEh* b = Col("B");
  ClickApart(At(Top() + 2, b->TitlePlacement.Left + 10, b->TitlePlacement.Top + 5));
  EXPECT_EQ(qry->RecNo(), 3);
  EXPECT_EQ(Current(), "B");
  TColumnEh* c = Col("C");
  ClickApart(At(Top() + 1, c->DataPlacementLeft + 1, 5));
  EXPECT_EQ(qry->RecNo(), 2);
  EXPECT_EQ(Current(), "C") << "a hidden column is never pressed";

  // A second press on the current cell opens the editor over that column only.
  ClickApart(At(Top() + 1, c->DataPlacementLeft + 10, 5));
  TInplaceEdit* e = grid->InplaceEditor();
  ASSERT_TRUE(e && e->Visible());
  EXPECT_EQ(e->BoundsRect(), TDBGridEhTestAccess::RowPanelColumnRect(grid, c, Top() + 1, true));
  EXPECT_EQ(e->Text(), qry->FieldByName("分组")->AsString());
  // Painted: the current column of the current record in the highlight, the others not.
  grid->SetEditorMode(false);
  grid->SetFocus();
  Pump();
  PaintNow();
  const TRect row = ScreenCell(grid->IndicatorOffset(), grid->Row());
  EXPECT_EQ(Pixel(row.Left + c->DataPlacementLeft + c->DataPlacementWidth - 3, row.Bottom - 4),
            ColorToRGB(clHighlight));
  EXPECT_EQ(Pixel(row.Left + 95, row.Top + 3), ColorToRGB(clWindow));
}

TEST_F(RowPanel, APressInThePanelsFilterRowEditsThatColumnsFilterThere) {
  Open();
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocal(true);
  Pump();
  const int row = Top() - 1;
  ASSERT_EQ(grid->RowHeights(row), TDBGridEhTestAccess::RowPanelHeight(grid)) << "the filter row is a panel too";
  TColumnEh* c = Col("C");
  ClickApart(At(row, c->TitlePlacement.Left + 10, 5));
  TInplaceFilterEditEh* e = TDBGridEhTestAccess::InplaceFilterEditor(grid);
  ASSERT_TRUE(e && e->Visible());
  EXPECT_EQ(TDBGridEhTestAccess::FilterColumn(grid), c->Index());
  const TRect place = TDBGridEhTestAccess::RowPanelColumnRect(grid, c, row, false);
  EXPECT_EQ(e->Left(), place.Left + 1);
  EXPECT_EQ(e->Top(), place.Top);
  Type(u8"同事");
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(qry->RecordCount(), 2);
}

// The in-title filter list drops from the column's own place, not from the whole panel.
TEST_F(RowPanel, AColumnsFilterListDropsFromItsPlaceInTheTitlePanel) {
  Open();
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Pump();
  TColumnEh* c = Col("C");
  TColumnEh* a = Col("A");
  TDBGridEhTestAccess::ShowTitleFilterList(grid, c);
  ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  TRect list;
  GetWindowRect(TDBGridEhTestAccess::FilterPopupList(grid)->Handle(), &list);
  const TPoint origin = grid->ClientToScreen(TPoint(0, 0));
  EXPECT_EQ(list.Left, origin.X + TDBGridEhTestAccess::RowPanelColumnRect(grid, c, 0, false).Left)
      << "C stands right of A";
  TDBGridEhTestAccess::ShowTitleFilterList(grid, a);
  GetWindowRect(TDBGridEhTestAccess::FilterPopupList(grid)->Handle(), &list);
  const TRect place = TDBGridEhTestAccess::RowPanelColumnRect(grid, a, 0, false);
  EXPECT_EQ(list.Left, origin.X + place.Left);
  EXPECT_GE(list.Top, origin.Y + place.Bottom);
  EXPECT_LT(list.Top, origin.Y + grid->CellRect(grid->IndicatorOffset(), 0).Bottom) << "A is on the first line only";
}

TEST_F(RowPanel, KeysMoveBetweenThePanelsColumns) {
  Open(500, 300, {"姓名", "号码1", "年龄", "分组"});
  Col("D")->SetInRowLinePos(1);
  Pump();
  // A (0..100) and C (102..152) on line 0; B (0..60) and D (61..101) on line 1.
  ASSERT_EQ(Lines(), "0:A C|1:B D C");
  grid->RowPanel()->SetNavKeysNavigationType(rpntCellToCellEh);
  struct Step {
    int key;
    const char* column;
    int record;
  } steps[] = {
      {VK_RIGHT, "C", 1}, {VK_LEFT, "A", 1},  {VK_DOWN, "B", 1},
      {VK_RIGHT, "D", 1}, {VK_RIGHT, "D", 1},  // nothing right of D on its line
      {VK_DOWN, "A", 2},                       // past the bottom line: the next record's top line under D
      {VK_UP, "D", 1},                         // and back: the bottom line under A's run from D
      {VK_UP, "A", 1},    {VK_UP, "A", 1},     // the first record: nothing above
  };
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(Current(), s.column) << s.key;
    EXPECT_EQ(qry->RecNo(), s.record) << s.key;
  }
  // Tab: by collection order (places, those above first), or line by line.
  const char* upToDown[] = {"B", "D", "C", "A"};
  for (const char* t : upToDown) {
    Press(VK_TAB);
    EXPECT_EQ(Current(), t);
  }
  EXPECT_EQ(qry->RecNo(), 2);
  grid->RowPanel()->SetTabNavigationType(rpntLeftToRightPriorityEh);
  const char* leftToRight[] = {"C", "B", "D", "A"};
  for (const char* t : leftToRight) {
    Press(VK_TAB);
    EXPECT_EQ(Current(), t);
  }
  EXPECT_EQ(qry->RecNo(), 3);
}

TEST_F(RowPanel, DraggingPastTheLeftEdgeScrollsThePanelEveryTick) {
  Open(300, 300, {"姓名", "号码1", "分组"});
  // Three columns of 200 on one line: wider than the grid.
  for (const char* t : {"A", "B", "C"}) {
    Col(t)->SetInRowLinePos(0);
    Col(t)->SetInRowLineHeight(1);
    Col(t)->SetWidth(200);
  }
  Pump();
  ASSERT_EQ(Lines(), "0:A B C");
  Press(VK_END);
  ASSERT_EQ(Current(), "C");
  const int offset = grid->LeftColOffset();
  ASSERT_GT(offset, 300) << "the last column scrolled into view";

  // B's title is pressed near its left end and dragged to the grid's left edge.
  TColumnEh* b = Col("B");
  const int x = std::max(b->TitlePlacement.Left, offset) + 15;
  const TPoint from = At(0, x, 5);
  AdvanceClock(1000);
  Down(from);
  MoveTo(TPoint(from.X - 5, from.Y));
  const TPoint edge = grid->ClientToScreen(TPoint(1, 5));
  MoveTo(edge);
  const int half = grid->HorzScrollStep() / 2;
  EXPECT_EQ(grid->LeftColOffset(), offset - half);
  EXPECT_EQ(TDBGridEhTestAccess::ScrollTimerPeriod(grid), 60);
  for (int tick = 2; tick <= 4; ++tick) {
    AdvanceClock(60);
    Pump();
    EXPECT_EQ(grid->LeftColOffset(), offset - tick * half) << tick;
  }
  // Back inside, the scrolling stops.
  MoveTo(grid->ClientToScreen(TPoint(150, 5)));
  EXPECT_FALSE(TDBGridEhTestAccess::ScrollTimerActive(grid));
  const int stopped = grid->LeftColOffset();
  AdvanceClock(200);
  Pump();
  EXPECT_EQ(grid->LeftColOffset(), stopped);
  Up();
  EXPECT_EQ(grid->GridState(), gsNormal);
}

// Grouping over an in-memory query: the panel makes room for the group indent.
TEST_F(RowPanel, AColumnDraggedIntoTheGroupPanelAndBackOutGroupsAndUngroups) {
  testsupport::CreateDatabase(dbFile, kPeopleSchema);
  con1 = new TADOConnection(nullptr);
  con1->SetLoginPrompt(false);
  con1->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbFile + ";");
  con1->Open();
  auto* mem = new TADOMemQueryEh(nullptr);
  qry = mem;
  mem->SetConnection(con1);
  mem->SetCursorType(ctStatic);
  mem->SQL()->SetText("select id, 姓名, 号码1, 分组, 年龄 from book order by id");
  source = new TDataSource(nullptr);
  source->SetDataSet(mem);
  mem->Open();
  NewGrid(500, 400);
  grid->DataGrouping()->SetGroupPanelVisible(true);
  grid->DataGrouping()->SetActive(true);
  Open();
  ASSERT_EQ(Lines(), "0:A C|1:B C");

  DragTitle(Col("C"), 10, 5);
  MoveTo(grid->ClientToScreen(TPoint(20, TDBGridEhTestAccess::GroupPanelHeight(grid) / 2)));
  Up();
  ASSERT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 1);
  EXPECT_EQ(TDBGridEhTestAccess::GroupIndent(grid), 18);
  EXPECT_EQ(Lines(), "0:A|1:B");
  // The columns at the panel's left edge: titles over the indent, data after it.
  for (const char* t : {"A", "B"}) {
    EXPECT_EQ(Col(t)->TitlePlacement.Left, 0) << t;
    EXPECT_EQ(Col(t)->TitlePlacement.Width(), Col(t)->Width() + 18) << t;
    EXPECT_EQ(Col(t)->DataPlacementLeft, 18) << t;
  }
  EXPECT_EQ(TDBGridEhTestAccess::RowPanelWidth(grid), 118);
  // Four groups, each a group row painted across the panel.
  ASSERT_EQ(grid->DataGrouping()->Tree()->FlatNodeCount(), 4);
  PaintNow();
  EXPECT_GT(DarkInk(ScreenCell(grid->IndicatorOffset(), Top())), 10);

  // The level's box dragged back into the titles, after A on line 0: the box comes out
  // centred on the mouse, its top half a box (of two lines) above it.
  const TRect box = grid->DataGrouping()->GetActiveGroupLevel(0)->LevelBoxRect;
  AdvanceClock(1000);
  Down(grid->ClientToScreen(TPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2)));
  MoveTo(At(0, 40, 5));
  EXPECT_EQ(grid->GridState(), gsColMoving);
  MoveTo(At(0, Col("A")->TitlePlacement.Right + 4, Col("C")->TitlePlacement.Height() / 2 + 5));
  Up();
  EXPECT_EQ(grid->DataGrouping()->ActiveGroupLevelCount(), 0);
  EXPECT_TRUE(Col("C")->Visible());
  EXPECT_EQ(TDBGridEhTestAccess::GroupIndent(grid), 0);
  EXPECT_EQ(Lines(), "0:A C|1:B C");
}

TEST_F(RowPanel, TheSettingsCopyOnlyTheModeAndRefuseOtherObjects) {
  Open();
  auto other = MakeOwned<TGridRowPanelEh>(nullptr);
  other->SetNavKeysNavigationType(rpntCellToCellEh);
  other->SetTabNavigationType(rpntLeftToRightPriorityEh);
  grid->SetRowPanel(other.get());
  EXPECT_FALSE(grid->RowPanel()->Active()) << "the other panel is off";
  EXPECT_EQ(grid->RowPanel()->NavKeysNavigationType(), rpntRowToRowEh);
  EXPECT_EQ(grid->RowPanel()->TabNavigationType(), rpntUpToDownPriorityEh);
  EXPECT_THROW(grid->SetRowPanel(nullptr), EConvertError);
  EXPECT_THROW(grid->RowPanel()->Assign(grid->TitleFont()), EConvertError);
}

}  // namespace
}  // namespace dbgridtest
