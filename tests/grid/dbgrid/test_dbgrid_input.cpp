// The grid under the keyboard and the mouse, through the real message path: selecting
// records with Shift and by dragging (and how selected rows are painted), the auto-scroll
// beyond the data, multi-column sort marking with Ctrl, a title press that becomes a
// column move, the record steps at the end of the data, incremental search, text search
// over the columns, hints and tool tips, and the selection model itself.
#include "tests/support/grid/dbgrid_fixture.h"

#include "grid/services/gridcenter.h"
#include "platform/core/owned.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/extctrls.h"
#include "platform/win/clock.h"
#include "tests/support/grid/grid_access.h"

#include <string>
#include <vector>

namespace dbgridtest {
namespace {

class GridInput : public DBGridTest {
 protected:
  // n records: name "r1".."rn" (or the given names) and qty 1..n.
  void Open(int n, std::vector<AnsiString> names = {}) {
    MemData({{"name", ftString, 30}, {"qty", ftInteger, 0}});
    for (int i = 1; i <= n; ++i)
      AddRow({Variant(names.empty() ? "r" + IntToStr(i) : names[static_cast<size_t>(i - 1)]), Variant(i)});
    mem->First();
  }
  // A shown grid on the data, focused, on the form's active control.
  TDBGridEh* Shown(TDBGridOptions options, TDBGridEhOptions optionsEh, int w = 400, int h = 300) {
    NewGrid(w, h);
    grid->SetOptions(options);
    grid->SetOptionsEh(optionsEh);
    grid->SetDataSource(memSrc);
    SetActiveWindow(form->Handle());
    form->SetActiveControl(grid);
    grid->SetFocus();
    Pump();
    return grid;
  }
  // The centre of a cell on the screen (data row -1 is the title row).
  TPoint At(int dataCol, int dataRow, int dx = 0, int dy = 0) {
    const TRect r = ScreenCell(dataCol + grid->IndicatorOffset(), dataRow + grid->GetTopDataOffset());
    return TPoint((r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2 + dy);
  }
  std::vector<AnsiString> Selected() {
    std::vector<AnsiString> names;
    const AnsiString here = mem->Bookmark();
    for (mem->First(); !mem->Eof(); mem->Next())
      if (grid->SelectedRows()->IsCurrentRowSelected()) names.push_back(mem->FieldByName("name")->AsString());
    mem->GotoBookmark(here);
    return names;
  }
  AnsiString Current() { return mem->FieldByName("name")->AsString(); }
  // Selected cells that are not the current one take the style's pale highlight.
  static TColor SelectedColour() {
    return static_cast<TColor>(ColorToRGB(TDBGridEhStyle::PaleColor(clWindow, clHighlight, true)));
  }
  // The colour at the right end of a data row's first cell.
  TColor RowColour(int dataRow) {
    const TRect r = ScreenCell(grid->IndicatorOffset(), dataRow + grid->GetTopDataOffset());
    return Pixel(r.Right - 3, (r.Top + r.Bottom) / 2);
  }

  const TDBGridOptions kRows{dgTitles, dgIndicator, dgColLines, dgRowLines, dgRowSelect, dgMultiSelect};
  const TDBGridEhOptions kEh{dghClearSelection, dghHighlightFocus};
};

TEST_F(GridInput, ShiftAndArrowsSelectRecordsAndTheyArePaintedSelected) {
  Open(8);
  Shown(kRows, kEh);
  Press(VK_DOWN);
  ASSERT_EQ(Current(), "r2");
  for (int i = 0; i < 3; ++i) PressWith(VK_SHIFT, VK_DOWN);
  EXPECT_EQ(Selected(), (std::vector<AnsiString>{"r2", "r3", "r4", "r5"}));
  // Back toward the anchor gives the last record up again.
  PressWith(VK_SHIFT, VK_UP);
  EXPECT_EQ(Current(), "r4");
  EXPECT_EQ(Selected(), (std::vector<AnsiString>{"r2", "r3", "r4"}));
  EXPECT_EQ(grid->Selection()->SelectionType(), gstRecordBookmarks);

  PaintNow();
  EXPECT_EQ(RowColour(1), SelectedColour()) << "r2, selected";
  EXPECT_EQ(RowColour(2), SelectedColour()) << "r3, selected";
  EXPECT_EQ(RowColour(3), static_cast<TColor>(ColorToRGB(clHighlight))) << "r4, selected and current";
  EXPECT_EQ(RowColour(0), static_cast<TColor>(ColorToRGB(clWindow))) << "r1";
  EXPECT_EQ(RowColour(5), static_cast<TColor>(ColorToRGB(clWindow))) << "r6";
  // The indicator of a selected record is marked too.
  EXPECT_TRUE(TDBGridEhTestAccess::DataCellSelected(grid, 0, 1 + grid->GetTopDataOffset(), mem->Bookmark(), -1));

  // A plain move clears the selection (dghClearSelection).
  Press(VK_DOWN);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(grid->Selection()->SelectionType(), gstNon);
  // Ctrl+A selects everything.
  grid->SetEditActions({geaSelectAllEh});
  PressWith(VK_CONTROL, 'A');
  EXPECT_EQ(grid->Selection()->SelectionType(), gstAll);
}

TEST_F(GridInput, DraggingOverRowsSelectsThemAndBeyondTheDataScrolls) {
  Open(60);
  Shown(kRows, kEh);
  Down(At(0, 0));
  ASSERT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsSelectRecords);
  MoveTo(At(0, 3));
  Up();
  EXPECT_EQ(Selected(), (std::vector<AnsiString>{"r1", "r2", "r3", "r4"}));
  EXPECT_EQ(Current(), "r4");
  EXPECT_EQ(TDBGridEhTestAccess::MouseState(grid), dmsNone);
  PaintNow();
  EXPECT_EQ(RowColour(1), SelectedColour());
  EXPECT_EQ(RowColour(4), static_cast<TColor>(ColorToRGB(clWindow)));
  // Shift and a click in the indicator take every record from the anchor to the one clicked.
  AdvanceClock(1000);
  InjectKey(VK_SHIFT, true);
  Click(At(-1, 6));
  InjectKey(VK_SHIFT, false);
  Pump();
  EXPECT_EQ(Selected(), (std::vector<AnsiString>{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));

  // Held below the data: d pixels beyond it move min(d div 6, 8) records per tick, and
  // the tick comes after 200 - 15 d ms (at least 0).
  AdvanceClock(1000);
  Down(At(0, 0));
  const TRect area = TDBGridEhTestAccess::GetDataAreaRect(grid);
  const TPoint origin = grid->ClientToScreen(TPoint(0, 0));
  struct Case {
    int d, moved, period;
  } cases[] = {{5, 0, 125}, {14, 2, 0}, {48, 8, 0}};
  for (const Case& c : cases) {
    const int before = mem->RecNo();
    MoveTo(TPoint(origin.X + 30, origin.Y + area.Bottom - 1 + c.d));
    EXPECT_EQ(mem->RecNo() - before, c.moved) << c.d;
    EXPECT_EQ(TDBGridEhTestAccess::ScrollTimerPeriod(grid), c.period) << c.d;
  }
  // Each tick goes on moving while the mouse stays out.
  const int before = mem->RecNo();
  AdvanceClock(10);
  Pump();
  EXPECT_EQ(mem->RecNo() - before, 8);
  Up();
  EXPECT_FALSE(TDBGridEhTestAccess::ScrollTimerActive(grid));
  EXPECT_EQ(static_cast<int>(Selected().size()), mem->RecNo());
}

// A grid that docks by dragging: a press on its selection drags the grid itself, into a
// dock site or, dropped elsewhere, floating; its dock events fire on the way.
TEST_F(GridInput, AGridThatDocksIsDraggedByItsSelectionIntoADockSite) {
  Open(8);
  Shown(kRows, kEh, 300, 200);
  form->SetBounds(30, 30, 640, 300);
  auto* site = new TPanel(form);
  site->SetParent(form);
  site->SetAlign(alRight);
  site->SetWidth(260);
  site->SetDockSite(true);
  site->SetUseDockManager(true);
  grid->SetDragKind(dkDock);
  grid->SetDragMode(dmAutomatic);
  std::vector<std::string> events;
  grid->OnStartDock = [&](TObject* Sender, TDragDockObject*&) {
    events.push_back(Sender == grid ? "start grid" : "start ?");
  };
  grid->OnEndDock = [&](TObject*, TObject* Target, int, int) {
    events.push_back(Target == site ? "end site" : Target ? "end host" : "end none");
  };
  Pump();
  PressWith(VK_SHIFT, VK_DOWN);
  ASSERT_EQ(Selected(), (std::vector<AnsiString>{"r1", "r2"}));
  // A press on a selected row and a move: the grid goes into the site.
  const TPoint from = At(0, 1);
  Down(from);
  MoveTo(TPoint(from.X + 20, from.Y));
  const TPoint into = site->ClientToScreen(TPoint(130, 100));
  MoveTo(into);
  Up();
  EXPECT_EQ(grid->HostDockSite(), site);
  EXPECT_EQ(grid->Parent(), site);
  EXPECT_EQ(events, (std::vector<std::string>{"start grid", "end site"}));
  // Out again by its selection, dropped on the empty form: it floats.
  events.clear();
  mem->First();
  PressWith(VK_SHIFT, VK_DOWN);
  const TPoint again = At(0, 0);
  Down(again);
  MoveTo(TPoint(again.X + 20, again.Y));
  MoveTo(form->ClientToScreen(TPoint(60, 60)));
  Up();
  EXPECT_TRUE(grid->Floating());
  EXPECT_EQ(events, (std::vector<std::string>{"start grid", "end host"}));
  EXPECT_EQ(site->DockClientCount(), 0);
  // The form that owns the floating, focused grid goes at the end of the test; its exit
  // once reached the half-freed grid.
}

// A grid on an MDI child form takes the focus when asked, the frame being the active form.
TEST_F(GridInput, AGridOnAnMDIChildFormAcquiresTheFocus) {
  Open(3);
  TForm* frame = new TForm(Application);
  frame->SetBounds(20, 20, 640, 420);
  frame->SetFormStyle(fsMDIForm);
  Application->SetMainForm(frame);
  auto forget = Finally([] { Application->SetMainForm(nullptr); });
  frame->Show();
  SetActiveWindow(frame->Handle());
  Pump();
  auto* child = new TForm(Application);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(10, 10, 420, 260);
  grid = new TDBGridEh(child);
  grid->SetParent(child);
  grid->SetAlign(alClient);
  grid->SetDataSource(memSrc);
  child->Show();
  Pump();
  ASSERT_EQ(GetParent(child->Handle()), frame->ClientHandle());
  EXPECT_TRUE(TDBGridEhTestAccess::AcquireFocus(grid));
  EXPECT_EQ(GetFocus(), grid->Handle());
}

TEST_F(GridInput, CtrlClicksMarkSeveralColumnsAndSortOnceCtrlIsReleased) {
  Open(3);
  Shown({dgTitles, dgIndicator, dgColLines, dgRowLines},
        {dghAutoSortMarking, dghMultiSortMarking, dghColumnMove, dghColumnResize});
  for (int i = 0; i < 2; ++i) grid->Columns()->GetColumn(i)->Title()->SetTitleButton(true);
  int sorts = 0;
  grid->OnSortMarkingChanged = [&](TObject*) { ++sorts; };
  InjectKey(VK_CONTROL, true);
  ClickApart(At(0, -1));
  ClickApart(At(1, -1));
  EXPECT_EQ(sorts, 0);
  EXPECT_TRUE(TDBGridEhTestAccess::MultiSortPending(grid));
  EXPECT_EQ(grid->Columns()->GetColumn(0)->Title()->SortIndex(), 1);
  EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortIndex(), 2);
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(sorts, 1);
  EXPECT_FALSE(TDBGridEhTestAccess::MultiSortPending(grid));
  // A plain click keeps one marker and sorts at once.
  ClickApart(At(1, -1));
  EXPECT_EQ(sorts, 2);
  EXPECT_EQ(grid->Columns()->GetColumn(0)->Title()->SortMarker(), smNoneEh);
  EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), smUpEh);
  // A press that moves more than 3 pixels becomes a column move; 3 pixels are a click.
  const TSortMarkerEh before = grid->Columns()->GetColumn(1)->Title()->SortMarker();
  AdvanceClock(1000);
  Down(At(1, -1));
  MoveTo(At(1, -1, 3));
  EXPECT_TRUE(TDBGridEhTestAccess::MouseTracking(grid));
  MoveTo(At(1, -1, 4));
  EXPECT_FALSE(TDBGridEhTestAccess::MouseTracking(grid));
  EXPECT_EQ(grid->GridState(), gsColMoving);
  Up();
  EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->SortMarker(), before);
  EXPECT_EQ(sorts, 2);

  // Leaving the grid applies a Ctrl-marked sort as well.
  InjectKey(VK_CONTROL, true);
  ClickApart(At(0, -1));
  ::SetFocus(nullptr);
  Pump();
  InjectKey(VK_CONTROL, false);
  EXPECT_EQ(sorts, 3);
}

TEST_F(GridInput, RecordStepsAtTheEndOfTheData) {
  Open(3);
  Shown({dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs}, {dghClearSelection});
  PressWith(VK_CONTROL, VK_END);
  ASSERT_EQ(Current(), "r3");
  // Down on the last record appends; an untouched new record is not followed by another.
  Press(VK_DOWN);
  EXPECT_EQ(mem->State(), dsInsert);
  Press(VK_DOWN);
  EXPECT_EQ(mem->State(), dsInsert);
  EXPECT_EQ(mem->RecordCount(), 3);
  // Up gives the untouched record up and stays on the last one.
  Press(VK_UP);
  EXPECT_EQ(mem->State(), dsBrowse);
  EXPECT_EQ(Current(), "r3");
  // Without the append operation Down stays.
  grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh});
  Press(VK_DOWN);
  EXPECT_EQ(mem->State(), dsBrowse);
  // Tab walks the columns and, at the last, the next record's first.
  PressWith(VK_CONTROL, VK_HOME);
  Press(VK_TAB);
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 1);
  Press(VK_TAB);
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 0);
  EXPECT_EQ(Current(), "r2");
  // Ctrl+Left and Ctrl+Right go to the first and the last column.
  PressWith(VK_CONTROL, VK_RIGHT);
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 1);
  PressWith(VK_CONTROL, VK_LEFT);
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 0);
}

// The names the rows show, the current one in brackets.
std::string Rows(TDBGridEh* g) {
  TDataLink* link = g->DataLink();
  TDataSet* ds = link->DataSet();
  std::string r;
  const int active = link->ActiveRecord();
  for (int i = 0; i < link->RecordCount(); ++i) {
    link->SetActiveRecord(i);
    const std::string name = ds->FieldByName("name")->AsString();
    r += i == active ? "[" + name + "] " : name + " ";
  }
  link->SetActiveRecord(active);
  return r;
}

// A new record the user gives up (Esc, an arrow, a click elsewhere) leaves the rows where
// they were and the current record where the same key or click leaves it without one; an
// appended one, on the last record, after which it stood. (On the bottom row of a full
// grid Esc landed one row above: the record stood on had left the data set's window; a
// click below a new record landed one record further; Esc or Up on an appended record
// went back to the record it was begun from.)
TEST_F(GridInput, ANewRecordGivenUpLeavesTheRowsWhereTheyWere) {
  Open(40);
  Shown({dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs}, {}, 400, 200);
  const int visible = grid->DataLink()->RecordCount();
  ASSERT_GE(visible, 4);
  struct TPlace {
    const char* Name;
    int Downs;  // from the first record
  };
  const TPlace places[] = {{"top row", 0},
                           {"middle row", visible / 2},
                           {"bottom row", visible - 1},
                           {"bottom row, scrolled", visible + 5},
                           {"last record", 39}};
  enum TWay { wayInsert, wayAppend };
  enum TEnd { endEsc, endUp, endDown, endClickAbove, endClickBelow };
  const char* const endNames[] = {"Esc", "Up", "Down", "a click above", "a click below"};
  for (const TPlace& place : places)
    for (TWay way : {wayInsert, wayAppend})
      for (TEnd end : {endEsc, endUp, endDown, endClickAbove, endClickBelow}) {
        SCOPED_TRACE(std::string(place.Name) + (way == wayInsert ? ", Insert, " : ", Append, ") + endNames[end]);
        // (A click may have left the cell editor open, which keeps Ctrl+Home for itself.)
        auto go = [&] {
          mem->First();
          for (int i = 0; i < place.Downs; ++i) Press(VK_DOWN);
        };
        go();
        const int row = grid->DataLink()->ActiveRecord();
        if (end == endClickAbove && row == 0) continue;
        if (way == wayAppend) {
          grid->SetAllowedOperations({alopAppendEh, alopUpdateEh, alopDeleteEh});
          Press(VK_INSERT);
          grid->SetAllowedOperations({alopInsertEh, alopAppendEh, alopUpdateEh, alopDeleteEh});
        } else {
          Press(VK_INSERT);
        }
        ASSERT_EQ(mem->State(), dsInsert);
        const int newRow = grid->DataLink()->ActiveRecord();
        if (end == endClickBelow && newRow + 1 >= grid->DataLink()->RecordCount()) {
          Press(VK_ESCAPE);
          continue;
        }
        // What the user aims at: the record a click's row shows now.
        const int aim = end == endClickAbove ? newRow - 1 : newRow + 1;
        std::string aimed;
        if (end == endClickAbove || end == endClickBelow) {
          grid->DataLink()->SetActiveRecord(aim);
          aimed = mem->FieldByName("name")->AsString();
          grid->DataLink()->SetActiveRecord(newRow);
        }
        switch (end) {
          case endEsc: Press(VK_ESCAPE); break;
          case endUp: Press(VK_UP); break;
          case endDown: Press(VK_DOWN); break;
          case endClickAbove:
          case endClickBelow: ClickApart(At(0, aim)); break;
        }
        const std::string after = Rows(grid);
        ASSERT_EQ(mem->State(), way == wayAppend && end == endDown ? dsInsert : dsBrowse);
        EXPECT_EQ(mem->RecordCount(), 40);
        if (mem->State() == dsInsert) {
          Press(VK_ESCAPE);
          continue;
        }
        if (!aimed.empty()) {
          EXPECT_EQ(Current(), aimed);
          continue;
        }
        // The same steps without the new record. (Down on an inserted record only gives
        // it up, as Esc does, and so does Up on an appended one.)
        go();
        if (end == endUp && way == wayInsert) Press(VK_UP);
        if (way == wayAppend) PressWith(VK_CONTROL, VK_END);
        EXPECT_EQ(after, Rows(grid));
      }
}

TEST_F(GridInput, TypingSearchesTheCurrentColumnIncrementally) {
  Open(4, {"Apple", "Bag", "Abc", "李四"});
  Shown({dgTitles, dgIndicator, dgColLines, dgRowLines}, {dghIncSearch});
  InjectText(u"a");
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::IncSearchActive(grid));
  EXPECT_EQ(Current(), "Apple");
  EXPECT_EQ(TDBGridEhTestAccess::IncSearchText(grid), "A") << "the record's own letter case";
  InjectText(u"b");
  Pump();
  EXPECT_EQ(Current(), "Abc");
  EXPECT_EQ(TDBGridEhTestAccess::IncSearchText(grid), "Ab");
  // A character that matches nothing is dropped and the record stays.
  InjectText(u"z");
  Pump();
  EXPECT_EQ(Current(), "Abc");
  EXPECT_EQ(TDBGridEhTestAccess::IncSearchText(grid), "Ab");
  // The typed part is painted in the search colours over the cell's text.
  PaintNow();
  const TRect cell = ScreenCell(grid->IndicatorOffset(), grid->Row());
  int yellow = 0;
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Left; x < cell.Right; ++x) yellow += Pixel(x, y) == static_cast<TColor>(ColorToRGB(clYellow));
  EXPECT_GT(yellow, 20);
  // Backspace takes the last character back.
  Press(VK_BACK);
  EXPECT_EQ(TDBGridEhTestAccess::IncSearchText(grid), "A");
  // After 1500 ms without typing the search ends.
  AdvanceClock(1499);
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::IncSearchActive(grid));
  AdvanceClock(1);
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::IncSearchActive(grid));
  EXPECT_EQ(TDBGridEhTestAccess::IncSearchText(grid), "");

  // A double-byte character reaches the search as one text.
  InjectText(u"李");
  Pump();
  EXPECT_EQ(Current(), "李四");
  EXPECT_EQ(TDBGridEhTestAccess::IncSearchText(grid), "李");
  Press(VK_ESCAPE);
  EXPECT_FALSE(TDBGridEhTestAccess::IncSearchActive(grid));
  // Ctrl+F starts a search without time-out.
  PressWith(VK_CONTROL, 'F');
  EXPECT_TRUE(TDBGridEhTestAccess::IncSearchActive(grid));
  AdvanceClock(5000);
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::IncSearchActive(grid));
  InjectText(u"b");
  Pump();
  EXPECT_EQ(Current(), "Bag");
}

TEST_F(GridInput, TextSearchVisitsEveryVisibleColumnInRecordOrder) {
  MemData({{"a", ftString, 10}, {"b", ftString, 10}, {"c", ftString, 10}, {"d", ftString, 10}});
  AddRow({Variant("x1"), Variant("y1"), Variant("zz"), Variant("w1")});
  AddRow({Variant("x2"), Variant("ABC"), Variant("z2"), Variant("hid")});
  AddRow({Variant("x3"), Variant("y3"), Variant("abc"), Variant("w3")});
  mem->First();
  // Narrow: fewer columns fit than there are.
  Shown({dgTitles, dgIndicator, dgColLines, dgRowLines}, {}, 150, 200);
  grid->Columns()->GetColumn(3)->SetVisible(false);
  ASSERT_LT(grid->VisibleColumnCount(), 3);
  struct Case {
    const char* Text;
    Byte Options;
    int Direction, Match, Start;
    bool Found;
    const char* Record;
    int Column;
  } cases[] = {
      {"abc", 3, 2, 1, 1, true, "x2", 1},    // every column, whole value, case ignored
      {"ABCD", 3, 2, 0, 1, false, "x1", 0},  // nothing: the record stays
      {"abc", 0, 2, 1, 1, false, "x1", 0},   // the current column only
      {"z", 2, 1, 2, 1, true, "x1", 2},      // a column beyond the window is searched too
      {"ab", 3, 1, 0, 2, true, "x2", 1},     // down starts after the current cell
      {"x", 0, 1, 2, 1, true, "x2", 0},      // down skips the current cell
      {"", 0, 2, 2, 1, true, "x1", 0},       // an empty beginning matches the first cell looked at
  };
  for (const Case& c : cases) {
    mem->First();
    mem->MoveBy(c.Start - 1);
    grid->SetCurrentColumnIndex(0);
    const bool found = grid->LocateText("", c.Text, c.Options, c.Direction, c.Match, 0);
    EXPECT_EQ(found, c.Found) << c.Text;
    EXPECT_EQ(mem->FieldByName("a")->AsString(), c.Record) << c.Text;
    EXPECT_EQ(grid->GetCurrentColumnIndex(), c.Column) << c.Text;
  }
  // Up from the last record; and a hidden column named by the search is searched itself.
  mem->Last();
  EXPECT_TRUE(grid->LocateText("a", "x", 0, 0, 2, 0));
  EXPECT_EQ(mem->FieldByName("a")->AsString(), "x2");
  mem->First();
  EXPECT_TRUE(grid->LocateText("d", "hid", 0, 2, 1, 0));
  EXPECT_EQ(mem->FieldByName("a")->AsString(), "x2");
  EXPECT_THROW(grid->LocateText("nope", "x", 0, 2, 0, 0), Exception);
}

TEST_F(GridInput, TitleHintsAndToolTipsOfCellsTooNarrow) {
  Open(2, {"a rather long name that is cut off", "short"});
  Shown({dgTitles, dgIndicator, dgColLines, dgRowLines}, {dghFixed3D});
  grid->SetShowHint(true);
  grid->SetHint("grid hint");
  TColumnEh* name = grid->Columns()->GetColumn(0);
  name->SetWidth(60);
  name->SetToolTips(true);
  name->Title()->SetHint("Name|The name of the record");
  Application->SetHintPause(500);

  // A title's hint is a normal hint with its short part, after the hint pause.
  MoveTo(At(0, -1));
  AdvanceClock(490);
  Pump();
  EXPECT_TRUE(!Application->HintWindow() || !Application->HintWindow()->HandleAllocated());
  AdvanceClock(10);
  Pump();
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->Caption(), "Name");

  // The cut-off cell shows its whole text at once, over the cell's text (3D grid: 1 pixel up).
  MoveTo(At(0, 0));
  AdvanceClock(USER_TIMER_MINIMUM);
  Pump();
  THintWindow* tip = Application->HintWindow();
  ASSERT_TRUE(tip && tip->HandleAllocated() && IsWindowVisible(tip->Handle()));
  EXPECT_EQ(tip->Caption(), "a rather long name that is cut off");
  const TRect cell = ScreenCell(grid->IndicatorOffset(), grid->GetTopDataOffset());
  EXPECT_EQ(tip->Left(), cell.Left - 1);
  EXPECT_EQ(tip->Top(), cell.Top - 1);
  // The fitting cell below has none.
  MoveTo(At(0, 1));
  AdvanceClock(USER_TIMER_MINIMUM);
  Pump();
  EXPECT_FALSE(tip->HandleAllocated() && IsWindowVisible(tip->Handle()));

  // A handler may take the tool tip over.
  grid->OnDataHintShow = [](TCustomDBGridEh*, TPoint, TGridCoord, TPoint, TColumnEh*, TDBGridEhDataHintParams& P,
                            bool& Processed) {
    P.HintStr = "own text";
    Processed = true;
  };
  MoveTo(At(0, 0));
  AdvanceClock(USER_TIMER_MINIMUM);
  Pump();
  ASSERT_TRUE(Application->HintWindow()->HandleAllocated());
  EXPECT_EQ(Application->HintWindow()->Caption(), "own text");
}

TEST_F(GridInput, MessagesTheGridAnswersItself) {
  Open(3);
  Shown({dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgMultiSelect}, {dghPreferIncSearch});
  HWND h = grid->Handle();
  EXPECT_EQ(SendMessage(h, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_NE(SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, 0);
  EXPECT_EQ(SendMessage(h, CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0);
  mem->Edit();
  EXPECT_EQ(SendMessage(h, CM_WANTSPECIALKEY, VK_ESCAPE, 0), 1) << "Esc cancels the edit in a dialog";
  mem->Cancel();
  // With several records selectable the indicator shows the row-select cursor.
  MoveTo(At(-1, 1));
  EXPECT_EQ(::GetCursor(), RowSelectCursor);
  // A flat grid draws a one-pixel border of its own instead of the sunken edge.
  const int before = grid->ClientWidth();
  grid->SetFlat(true);
  Pump();
  EXPECT_EQ(GetWindowLong(grid->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(grid->ClientWidth(), before + 2);
}

// ---------------------------------------------------------------------------------
// The selection model

TEST_F(GridInput, RectanglesAndColumnExtensionsKeepTheirRules) {
  TDBGridEh* bare = new TDBGridEh(nullptr);
  {
    auto done = Finally([bare] { bare->Free(); });
    // A new grid selects nothing though its kind reads records; corners need data.
    EXPECT_EQ(bare->Selection()->SelectionType(), gstRecordBookmarks);
    EXPECT_FALSE(bare->Selection()->DataCellSelected(0, "x"));
    try {
      bare->Selection()->Rect()->GetBottomRow();
      FAIL();
    } catch (EInvalidGridOperationEh& e) {
      EXPECT_EQ(e.Message(), "Error in TDBGridEhSelectionRect.GetBottomRow");
    }
  }

  MemData({{"a", ftString, 5},
           {"b", ftString, 5},
           {"c", ftString, 5},
           {"d", ftString, 5},
           {"e", ftString, 5},
           {"f", ftString, 5}});
  for (int i = 0; i < 4; ++i)
    AddRow({Variant("v"), Variant("v"), Variant("v"), Variant("v"), Variant("v"), Variant("v")});
  mem->First();
  Shown({dgTitles, dgIndicator, dgColLines, dgRowLines, dgMultiSelect}, {dghClearSelection});
  // Stored columns, so that one can leave the grid.
  for (const char* f : {"a", "b", "c", "d", "e", "f"}) grid->Columns()->Add()->SetFieldName(f);
  int changes = 0;
  grid->OnSelectionChanged = [&](TObject*) { ++changes; };
  TDBGridEhSelectionRect* rect = grid->Selection()->Rect();
  const AnsiString first = mem->Bookmark();
  mem->Next();
  const AnsiString second = mem->Bookmark();
  rect->SelectCell(1, first, false);
  EXPECT_EQ(grid->Selection()->SelectionType(), gstNon) << "one cell is no rectangle";
  rect->SelectCell(2, second, true);
  EXPECT_EQ(grid->Selection()->SelectionType(), gstRectangle);
  EXPECT_TRUE(grid->Selection()->DataCellSelected(1, second));
  EXPECT_FALSE(grid->Selection()->DataCellSelected(3, first));
  EXPECT_GT(changes, 0);
  rect->SelectCell(2, second, false);
  EXPECT_EQ(grid->Selection()->SelectionType(), gstNon);

  // Columns: the anchor's state decides, and pulling an extension back restores exactly
  // what it changed.
  TDBGridEhSelectionCols* cols = grid->Selection()->Columns();
  auto selected = [&] {
    std::vector<int> ix;
    for (int i = 0; i < cols->Count(); ++i) ix.push_back(cols->Items(i)->Index());
    return ix;
  };
  auto column = [&](int i) { return grid->Columns()->GetColumn(i); };
  cols->SelectColumn(column(4), false);
  cols->ToggleColumn(column(2));
  EXPECT_EQ(selected(), (std::vector<int>{2, 4}));
  cols->ExtendToColumn(column(5));
  EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4, 5}));
  cols->ExtendToColumn(column(3));
  EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
  // An unselected anchor deselects what the extension passes, and gives it back.
  cols->ToggleColumn(column(2));
  EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
  cols->ExtendToColumn(column(4));
  EXPECT_EQ(selected(), (std::vector<int>{}));
  EXPECT_EQ(grid->Selection()->SelectionType(), gstNon);
  cols->ExtendToColumn(column(2));
  EXPECT_EQ(selected(), (std::vector<int>{3, 4}));
  // An extension never takes an invisible column.
  cols->SelectColumn(column(0), false);
  column(1)->SetVisible(false);
  cols->ExtendToColumn(column(2));
  EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
  // Columns that leave the grid leave the selection.
  column(0)->Free();
  cols->SyncWithColumns();
  ASSERT_EQ(cols->Count(), 1);
  EXPECT_EQ(cols->Items(0), column(1));

  // Records: selecting in an empty data set does nothing; the last one deselected ends the kind.
  grid->Selection()->Clear();
  grid->SelectedRows()->SelectCurrentRow(true);
  EXPECT_EQ(grid->Selection()->SelectionType(), gstRecordBookmarks);
  changes = 0;
  grid->SelectedRows()->SelectCurrentRow(false);
  EXPECT_EQ(grid->Selection()->SelectionType(), gstNon);
  EXPECT_GT(changes, 0);
  mem->EmptyDataSet();
  grid->SelectedRows()->SelectCurrentRow(true);
  EXPECT_EQ(grid->SelectedRows()->Count(), 0);
}

}  // namespace
}  // namespace dbgridtest
