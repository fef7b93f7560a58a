// Layout and rows: row heights fitted to text lines, columns fitted to the client width,
// scaling, frozen columns, the indicator width, line colours; the buffered records that
// fill the window, scrolling that moves pixels rather than repainting, row sizing; and a
// table whose every row is a grid row.
#include "tests/support/grid/dbgrid_fixture.h"

#include "grid/base/memtable.h"
#include "platform/gdi/gdi.h"
#include "tests/support/grid/grid_access.h"
#include "tests/support/rooms.h"

namespace dbgridtest {
namespace {

class Layout : public DBGridTest {
 protected:
  // A grid of n records over fields f0..f(k-1).
  void Records(int n, int k = 1) {
    std::vector<std::tuple<const char*, TFieldType, int>> fields;
    static const char* const names[] = {"f0", "f1", "f2", "f3"};
    for (int i = 0; i < k; ++i) fields.emplace_back(names[i], ftString, 10);
    MemData(fields);
    for (int r = 0; r < n; ++r) {
      std::vector<Variant> v;
      for (int i = 0; i < k; ++i) v.push_back(Variant("r" + IntToStr(r)));
      AddRow(v);
    }
    mem->First();
  }
  int TextHeight() {
    TCanvas* c = grid->Canvas();
    c->Font()->Assign(grid->Font());
    return c->TextHeight("Wg");
  }
};

TEST_F(Layout, RowHeightsFitWholeTextLines) {
  Records(3);
  NewGrid();
  grid->SetDataSource(memSrc);
  const int th = TextHeight();
  const int extra = 3 + grid->GridLineWidth();  // raised cells with row lines
  struct Case {
    int rowHeight, lines;
  } cases[] = {
      {extra + th + 2, 1},           // a little over one line rounds down
      {extra + th + th / 2 + 2, 2},  // more than half a line more rounds up
      {extra + 2 * th, 2},
  };
  for (const Case& c : cases) {
    // The option turns the height into lines and an extra, so it goes on last.
    grid->SetOptionsEh(grid->OptionsEh() - dghFitRowHeightToText);
    grid->SetRowLines(0);
    grid->SetRowHeight(c.rowHeight);
    grid->SetOptionsEh(grid->OptionsEh() + dghFitRowHeightToText);
    EXPECT_EQ(TDBGridEhTestAccess::DefaultRowHeightEh(grid), extra + c.lines * th) << c.rowHeight;
    EXPECT_EQ(grid->RowLines(), c.lines) << c.rowHeight;
    EXPECT_EQ(grid->RowHeight(), extra) << c.rowHeight;
    EXPECT_EQ(grid->RowHeights(grid->GetTopDataOffset()), extra + c.lines * th);
  }
}

TEST_F(Layout, AutoFitSharesTheClientWidthAndHonoursLimits) {
  Records(2, 3);
  NewGrid(500, 200);
  grid->SetDataSource(memSrc);
  for (int i = 0; i < 3; ++i) grid->Columns()->GetColumn(i)->SetWidth(100);
  grid->SetAutoFitColWidths(true);
  // Room for 301 pixels of columns: client less indicator, three lines and one more.
  grid->SetWidth(grid->Width() + 301 + grid->ColWidths(0) + 4 - grid->ClientWidth());
  Pump();
  auto widths = [&] {
    std::vector<int> w;
    for (int i = 0; i < 3; ++i) w.push_back(grid->Columns()->GetColumn(i)->Width());
    return w;
  };
  EXPECT_EQ(widths(), (std::vector<int>{100, 100, 101})) << "the remainder goes to the rightmost";
  grid->Columns()->GetColumn(0)->SetMaxWidth(60);
  grid->LayoutChanged();
  // The others share what is left in the next pass, rounded; the rightmost takes the rest.
  EXPECT_EQ(widths(), (std::vector<int>{60, 121, 120})) << "a limited column keeps its limit";
}

TEST_F(Layout, ScalingKeepsTheTotalWidthOfTheColumns) {
  Records(1, 3);
  NewGrid();
  grid->SetDataSource(memSrc);
  for (int i = 0; i < 3; ++i) grid->Columns()->GetColumn(i)->SetWidth(33);
  grid->ChangeScale(3, 2);
  std::vector<int> w;
  for (int i = 0; i < 3; ++i) w.push_back(grid->Columns()->GetColumn(i)->Width());
  EXPECT_EQ(w, (std::vector<int>{50, 49, 50}));
}

TEST_F(Layout, FrozenColumnsIndicatorWidthAndLineColours) {
  Records(3, 3);
  NewGrid();
  grid->SetDataSource(memSrc);
  grid->SetFrozenCols(5);
  EXPECT_EQ(grid->FixedCols(), grid->IndicatorOffset() + 2) << "one column always scrolls";
  grid->SetFrozenCols(1);
  EXPECT_EQ(grid->FixedCols(), grid->IndicatorOffset() + 1);

  mem->DisableControls();
  for (int i = 0; i < 12342; ++i) AddRow({Variant(AnsiString("x"))});
  mem->EnableControls();
  grid->SetOptionsEh(grid->OptionsEh() + dghShowRecNo);
  TCanvas* c = grid->Canvas();
  c->Font()->Assign(grid->Font());
  c->Font()->SetSize(grid->Font()->Size() - 1);
  EXPECT_EQ(grid->ColWidths(0), 11 + c->TextWidth("00000") + 2);

  EXPECT_EQ(grid->LineColors()->DarkLineColor(), clBlack);
  grid->SetFlat(true);
  grid->LayoutChanged();
  EXPECT_EQ(grid->LineColors()->DarkLineColor(), static_cast<TColor>(8421504));
}

TEST_F(Layout, AGridWithoutDataShowsOneEmptyColumnAndRow) {
  mem = new TClientDataSet(nullptr);  // closed, without fields
  memSrc = new TDataSource(nullptr);
  memSrc->SetDataSet(mem);
  NewGrid();
  grid->SetDataSource(memSrc);
  EXPECT_EQ(grid->Columns()->Count(), 1);
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->RowCount(), grid->GetTopDataOffset() + 1);
}

// ---------------------------------------------------------------------------------
// Rows of buffered records

class Rows : public Layout {
 protected:
  // A borderless grid without horizontal bar, with a 20-pixel title and 17-pixel rows.
  void FixedGeometryGrid(int clientHeight) {
    Records(30);
    NewGrid(300, clientHeight);
    grid->SetBorderStyle(bsNone);
    grid->HorzScrollBar()->SetVisible(false);
    grid->SetRowHeight(17);
    TCanvas* c = grid->Canvas();
    c->Font()->Assign(grid->TitleFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(c->Handle(), &tm);
    grid->SetTitleHeight(20 - 3 - tm.tmExternalLeading);
    grid->SetDataSource(memSrc);
    grid->SetHeight(grid->Height() + clientHeight - grid->ClientHeight());
    Pump();
  }
  TRect UpdateRect() {
    RECT r{};
    GetUpdateRect(grid->Handle(), &r, FALSE);
    return r;
  }
};

TEST_F(Rows, TheWindowHoldsAsManyRecordsAsWholeRowsFit) {
  FixedGeometryGrid(100);
  ASSERT_EQ(TDBGridEhTestAccess::TitleRowHeight(grid), 20);
  ASSERT_EQ(TDBGridEhTestAccess::DefaultRowHeightEh(grid), 17);
  EXPECT_EQ(grid->DataLink()->BufferCount(), 4) << "(100 - 21) div 18";
  EXPECT_EQ(grid->RowCount(), 5);
  grid->SetHeight(grid->Height() - 90);
  Pump();
  EXPECT_EQ(grid->DataLink()->BufferCount(), 1) << "never fewer than one";
}

TEST_F(Rows, ScrollingByARowMovesPixelsAndAJumpRepaintsAll) {
  FixedGeometryGrid(200);
  const int rows = grid->DataLink()->RecordCount();
  const int top = grid->GetTopDataOffset();
  ASSERT_GT(rows, 4);
  mem->MoveBy(rows - 1);
  PaintNow();
  // The rows painted while the data set moves (the grid updates itself at once).
  std::vector<int> painted;
  grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumnEh*, TGridDrawState) {
    painted.push_back(TDBGridEhTestAccess::CellParams(grid)->Row);
  };
  auto pixelsOf = [&](int row) {
    std::vector<TColor> v;
    const TRect r = ScreenCell(1, row);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) v.push_back(Pixel(x, y));
    return v;
  };
  const std::vector<TColor> second = pixelsOf(top + 1);
  mem->Next();  // below the last row: the window scrolls by one record
  EXPECT_EQ(grid->Row(), top + rows - 1);
  EXPECT_EQ(painted, (std::vector<int>{top + rows - 2, top + rows - 1}))
      << "the row that was current and the new one; the others moved";
  shot.emplace();
  EXPECT_EQ(pixelsOf(top), second) << "what the second row showed is now in the first";
  painted.clear();
  mem->MoveBy(rows + 1);
  UpdateWindow(grid->Handle());
  EXPECT_EQ(static_cast<int>(painted.size()), rows) << "more than a page: every row";
  EXPECT_EQ(grid->Row(), top + rows - 1);
}

TEST_F(Rows, SizingOneRowSizesThemAll) {
  FixedGeometryGrid(200);
  const int top = grid->GetTopDataOffset();
  grid->RowSizedByMouse = true;
  grid->SetRowHeights(top + 1, 30);
  EXPECT_EQ(grid->RowHeight(), 30);
  EXPECT_EQ(grid->RowLines(), 0);
  EXPECT_FALSE(grid->RowSizedByMouse);
  for (int r = top; r < grid->RowCount(); ++r) EXPECT_EQ(grid->RowHeights(r), 30) << r;
}

// A layout gives up the heights rows were given on their own, and only those: the title
// keeps its height, and rows at the default keep it.
TEST_F(Rows, ALayoutDropsTheHeightsRowsHaveOfTheirOwn) {
  FixedGeometryGrid(200);
  const int top = grid->GetTopDataOffset();
  const int title = grid->RowHeights(0), data = grid->RowHeights(top);
  ASSERT_NE(title, data);
  for (const int own : {0, data + 7}) {
    SCOPED_TRACE(own);
    if (own) grid->SetRowHeights(top + 1, own);
    grid->BeginLayout();
    grid->EndLayout();
    EXPECT_EQ(grid->RowHeights(0), title);
    for (int r = top; r < grid->RowCount(); ++r) EXPECT_EQ(grid->RowHeights(r), data) << r;
  }
}

TEST_F(Rows, APressOrAKeyOnARowMovesTheRecordWithIt) {
  FixedGeometryGrid(200);
  const int top = grid->GetTopDataOffset();
  const TRect third = ScreenCell(1, top + 2);
  InjectMouseMove((third.Left + third.Right) / 2, (third.Top + third.Bottom) / 2);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(mem->RecNo(), 3);
  EXPECT_EQ(grid->Row(), top + 2);
  InjectKey(VK_DOWN, true);
  InjectKey(VK_DOWN, false);
  Pump();
  EXPECT_EQ(mem->RecNo(), 4);
  EXPECT_EQ(grid->Row(), top + 3);
}

// ---------------------------------------------------------------------------------
// Table mode

// An in-memory data set that offers the grid every row of it.
class TFakeMemTable : public TClientDataSet, public IMemTableEh {
 public:
  explicit TFakeMemTable(TComponent* AOwner) : TClientDataSet(AOwner) {}
  void RegisterEventReceiver(TObject* Grid) override { receiver = Grid; }
  void UnregisterEventReceiver(TObject*) override { receiver = nullptr; }
  int InstantReadCurRowNum() override { return IsEmpty() ? -1 : RecNo() - 1; }
  int InstantReadRowCount() override { return RecordCount(); }
  int GetRecNoOfBookmark(const AnsiString&) override { return -1; }
  void InstantReadEnter(int RowNum) override { read.push_back(RowNum); }
  void InstantReadLeave() override {}
  void FetchRecords(int Count) override { fetched += Count; }
  bool MemTableIsTreeList() override { return false; }
  int GetTreeNodeLevel() override { return 0; }
  int GetPrevVisibleTreeNodeLevel() override { return 0; }
  int GetNextVisibleTreeNodeLevel() override { return 0; }
  bool GetTreeNodeHasChildren() override { return false; }
  bool GetTreeNodeExpanded() override { return false; }
  bool ParentHasNextSibling(int) override { return false; }
  int SetTreeNodeExpanded(int RowNum, bool) override { return RowNum; }
  void SetCurRowNum(int RowNum) override { SetRecNo(RowNum + 1); }
  bool MoveRecords(const std::vector<AnsiString>&, int, int, bool) override { return false; }

  TObject* receiver = nullptr;
  std::vector<int> read;
  int fetched = 0;
};

TEST_F(Rows, ATableShowsEveryRowAndScrollsItsTopRow) {
  auto* table = new TFakeMemTable(nullptr);
  mem = table;
  mem->FieldDefs()->Add("name", ftString, 10);
  mem->CreateDataSet();
  for (int i = 0; i < 50; ++i) AddRow({Variant("r" + IntToStr(i))});
  mem->First();
  memSrc = new TDataSource(nullptr);
  memSrc->SetDataSet(mem);
  NewGrid(300, 200);
  grid->SetDataSource(memSrc);
  ASSERT_TRUE(grid->HasMemTable());
  EXPECT_EQ(table->receiver, grid);
  const int top = grid->GetTopDataOffset();
  EXPECT_EQ(grid->RowCount(), 50 + top);
  PaintNow();
  EXPECT_FALSE(table->read.empty()) << "rows are read through the table";

  auto bar = [&] {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->Handle(), SB_VERT, &si);
    return si;
  };
  EXPECT_EQ(bar().nMin, 1);
  EXPECT_EQ(bar().nMax, 50);
  EXPECT_EQ(bar().nPos, 1);

  mem->SetRecNo(40);
  EXPECT_EQ(grid->Row(), top + 39) << "the current row follows the table";
  EXPECT_GT(grid->TopRow(), top) << "and is scrolled into view";

  grid->SetFocus();
  SendMessage(grid->Handle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(grid->TopRow(), top);
  EXPECT_EQ(bar().nPos, 1);
  SendMessage(grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->TopRow(), top + 1);
  EXPECT_EQ(mem->RecNo(), 40) << "scrolling a table leaves the record";
  SendMessage(grid->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  const int maxTop = TDBGridEhTestAccess::CalcMaxTopLeftCell(grid, true);
  EXPECT_EQ(grid->TopRow(), maxTop);
  EXPECT_EQ(TDBGridEhTestAccess::SetTopRowClamped(grid, 1000, true), maxTop);
  EXPECT_EQ(TDBGridEhTestAccess::SetTopRowClamped(grid, -5, true), top);
  EXPECT_EQ(bar().nPos, maxTop - top + 1);

  grid->SetDataSource(nullptr);
  EXPECT_FALSE(grid->HasMemTable());
  EXPECT_EQ(table->receiver, nullptr);
}

// ---------------------------------------------------------------------------------
// The vertical bar at every small size

class RowsFit : public Rows {
 protected:
  // n records over either data set: an ordinary one (the grid buffers the records that
  // fit) or the table that makes every record a grid row.
  void Open(bool table, int n) {
    mem = table ? new TFakeMemTable(nullptr) : new TClientDataSet(nullptr);
    mem->FieldDefs()->Add("f0", ftString, 10);
    mem->CreateDataSet();
    for (int r = 0; r < n; ++r) AddRow({Variant("r" + IntToStr(r))});
    mem->First();
    memSrc = new TDataSource(nullptr);
    memSrc->SetDataSet(mem);
  }
  // Room for p whole rows below the 20-pixel title, lines 1 pixel.
  static int ClientFor(int p) { return 21 + 18 * p; }
  // A grid with the fixed geometry and its data set, its window made at that size (as a
  // form opens with its grid).
  void GridOf(int p) {
    if (form) form->Free();
    form = new TForm(Application);
    form->SetBounds(30, 30, 340, ClientFor(p) + 60);
    grid = new TDBGridEh(form);
    grid->SetBorderStyle(bsNone);
    grid->SetBounds(0, 0, 300, ClientFor(p));
    grid->HorzScrollBar()->SetVisible(false);
    grid->Columns()->Add()->SetFieldName("f0");
    grid->SetRowHeight(17);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, grid->TitleFont()->Handle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    grid->SetTitleHeight(20 - 3 - tm.tmExternalLeading);
    grid->SetDataSource(memSrc);
    grid->SetParent(form);
    ASSERT_FALSE(grid->HandleAllocated());
    form->Show();
    Pump();
  }
  void SizeTo(int p) { grid->SetHeight(grid->Height() + ClientFor(p) - grid->ClientHeight()); }
  // The window's bar: shown, enabled, and whether its information has anything to scroll.
  struct TBar {
    bool shown, enabled, scrolls;
  };
  TBar Bar() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->Handle(), SB_VERT, &si);
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof sbi;
    GetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, &sbi);
    return {(GetWindowLongA(grid->Handle(), GWL_STYLE) & WS_VSCROLL) != 0, !(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE),
            ScrollRangeNeedsBar(si.nMin, si.nMax, si.nPage)};
  }
  // What n records in a client of p rows show: the rows that fit, and the bar when there
  // is something to scroll. The buffered grid's thumb stands for the record number (from
  // 1 to n, the page beyond), so it has something to scroll from two records on; the
  // table's stands for the top row, so only records that do not fit give it one.
  void ExpectFits(bool table, int n, int p, const char* how) {
    SCOPED_TRACE(std::string(table ? "table" : "buffered") + ", " + std::to_string(n) + " records, room for " +
                 std::to_string(p) + " rows, " + how);
    ASSERT_EQ(grid->ClientHeight(), ClientFor(p));
    EXPECT_EQ(grid->VisibleRowCount(), std::max(1, std::min(n, p)));
    const bool needed = table ? n > p : n >= 2;
    const TBar bar = Bar();
    EXPECT_EQ(bar.scrolls, needed);
    EXPECT_EQ(bar.shown, needed);
    EXPECT_EQ(grid->ClientWidth(), 300 - (needed ? GetSystemMetrics(SM_CXVSCROLL) : 0));
    if (std::string(how) != "cold") return;
    // Shown always, the bar is enabled by the same rule.
    grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowEh);
    EXPECT_TRUE(Bar().shown);
    EXPECT_EQ(Bar().enabled, needed) << "always shown";
    grid->VertScrollBar()->SetVisibleMode(sbAutoShowEh);
    EXPECT_EQ(Bar().shown, needed) << "shown when needed again";
  }

  // Every count of records up to 40 at every small room for rows, as a window opens with
  // them (cold) and as it is sized over them (warm), growing and shrinking.
  void WalkEveryRoom(bool table) {
    for (int n = 0; n <= 40; ++n) {
      Open(table, n);
      testsupport::WalkRoomsAround(
          n, [&](int p) { GridOf(p); }, [&](int p) { SizeTo(p); },
          [&](int p, const char* how) { ExpectFits(table, n, p, how); });
      if (HasFailure()) return;
      form->Free();
      form = nullptr;
      FreeAndNil(memSrc);
      FreeAndNil(mem);
    }
  }
};

// Two records made the grid hide its bar (page 2 = max 3 - min 1) while the window showed
// it (page <= max - min): each flip sized the grid again and the start recursed until the
// stack ran out.
TEST_F(RowsFit, TheBufferedGridShowsItsBarExactlyWhenThereIsSomethingToScroll) { WalkEveryRoom(false); }

TEST_F(RowsFit, TheTableGridShowsItsBarExactlyWhenThereIsSomethingToScroll) { WalkEveryRoom(true); }

}  // namespace
}  // namespace dbgridtest
