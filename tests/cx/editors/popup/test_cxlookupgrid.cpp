// The lookup grid's columns, options, header sorting and keyboard over a few rows.
#include "cx/editors/popup/cxLookupGrid.h"
#include "platform/win/winuser.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

class TTestLookupGrid : public TcxCustomLookupGrid {
  BRI_CLASS(TTestLookupGrid, TcxCustomLookupGrid)
 public:
  explicit TTestLookupGrid(TComponent* AOwner) : TcxCustomLookupGrid(AOwner) {}
  void Press(WORD AKey, TShiftState AShift = {}) {
    Word key = AKey;
    KeyDown(key, AShift);
  }
  void ScrollBy(TScrollCode ACode, int& APos) { Scroll(sbVertical, ACode, APos); }
};

class LookupGrid : public popuptest::TEditorsTest {
 protected:
  TTestLookupGrid* NewGrid(int AColumns, int ARows) {
    grid = new TTestLookupGrid(form);
    grid->SetParent(form);
    for (int c = 0; c < AColumns; ++c) {
      grid->Columns()->Add()->SetValueTypeClass(TcxStringValueType::Class());
    }
    TcxCustomDataController* dc = grid->DataController();
    dc->SetRecordCount(ARows);
    for (int r = 0; r < ARows; ++r)
      for (int c = 0; c < AColumns; ++c)
        dc->SetValue(r, c, Variant(AnsiString(1, static_cast<char>('a' + (ARows - r) % 26))));
    return grid;
  }
  TcxLookupGridColumn* Column(int i) { return grid->Columns()->Items(i); }
  TTestLookupGrid* grid = nullptr;
};

TEST_F(LookupGrid, ColumnWidthsKeepTheirMinimum) {
  NewGrid(1, 0);
  TcxLookupGridColumn* c = Column(0);
  EXPECT_EQ(c->MinWidth(), 20);
  EXPECT_EQ(c->Width(), 64);
  EXPECT_FALSE(c->IsWidthAssigned());
  c->SetMinWidth(-5);
  EXPECT_EQ(c->MinWidth(), 0);
  c->SetWidth(10);
  EXPECT_EQ(c->Width(), 10);
  c->SetMinWidth(30);
  EXPECT_EQ(c->Width(), 30);
  c->SetWidth(5);
  EXPECT_EQ(c->Width(), 30);
  EXPECT_TRUE(c->IsWidthAssigned());
  c->RestoreDefaults();
  EXPECT_EQ(c->Width(), 64);
  EXPECT_EQ(c->MinWidth(), 20);
}

TEST_F(LookupGrid, HeaderClicksSortByTheirColumn) {
  NewGrid(3, 3);
  struct Step {
    int column;
    TShiftState shift;
    TcxDataSortOrder orders[3];
  } steps[] = {
      {0, {}, {soAscending, soNone, soNone}},
      {0, {}, {soDescending, soNone, soNone}},
      {1, {}, {soNone, soAscending, soNone}},              // another column sorts alone
      {2, {ssShift}, {soNone, soAscending, soAscending}},  // Shift adds to the sort
      {1, {ssCtrl}, {soNone, soNone, soAscending}},        // Ctrl removes that column only
  };
  for (const Step& s : steps) {
    grid->ChangeColumnSorting(Column(s.column), s.shift);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Column(i)->SortOrder(), s.orders[i]) << "column " << i;
  }
  // Not sortable: nothing changes.
  Column(0)->SetSorting(false);
  grid->ChangeColumnSorting(Column(0), {});
  EXPECT_EQ(Column(0)->SortOrder(), soNone);
  grid->Options()->SetColumnSorting(false);
  grid->ChangeColumnSorting(Column(1), {});
  EXPECT_EQ(Column(1)->SortOrder(), soNone);
  EXPECT_EQ(Column(2)->SortOrder(), soAscending);
}

TEST_F(LookupGrid, KeysMoveRowsOrColumns) {
  NewGrid(3, 4);
  bool accepted = false;
  int closeUps = 0;
  struct TListener : TObject {
    bool* accepted;
    int* count;
    void CloseUp(TObject*, bool AAccept) {
      *accepted = AAccept;
      ++*count;
    }
  } listener;
  listener.accepted = &accepted;
  listener.count = &closeUps;
  grid->OnCloseUp = TcxLookupListCloseUpEvent(&listener, &TListener::CloseUp);

  grid->Press(VK_RETURN);
  EXPECT_EQ(closeUps, 1);
  EXPECT_FALSE(accepted);  // no row focused

  // Row select: Home and End go to rows and no column is ever focused.
  grid->Press(VK_END);
  EXPECT_EQ(grid->FocusedRowIndex(), 3);
  grid->Press(VK_HOME);
  EXPECT_EQ(grid->FocusedRowIndex(), 0);
  grid->SetFocusedColumnIndex(1);
  EXPECT_EQ(grid->FocusedColumn(), nullptr);
  grid->Press(VK_UP);
  EXPECT_EQ(grid->FocusedRowIndex(), 0);
  grid->Press(VK_DOWN);
  grid->Press(VK_DOWN);
  EXPECT_EQ(grid->FocusedRowIndex(), 2);
  grid->Press(VK_RETURN);
  EXPECT_TRUE(accepted);

  // Cells: Home and End go to columns, Left and Right stop at the ends.
  grid->Options()->SetRowSelect(false);
  grid->Press(VK_END);
  EXPECT_EQ(grid->FocusedColumnIndex(), 2);
  EXPECT_EQ(grid->FocusedRowIndex(), 2);
  grid->Press(VK_RIGHT);
  EXPECT_EQ(grid->FocusedColumnIndex(), 2);
  grid->Press(VK_HOME);
  grid->Press(VK_LEFT);
  EXPECT_EQ(grid->FocusedColumnIndex(), 0);
  grid->Press(VK_END, {ssCtrl});
  EXPECT_EQ(grid->FocusedRowIndex(), 3);
  // Back to row select: the focused column goes.
  grid->Options()->SetRowSelect(true);
  EXPECT_EQ(grid->FocusedColumn(), nullptr);
}

TEST_F(LookupGrid, OptionsAndColumnsFollowTheirPartners) {
  NewGrid(2, 1);
  popuptest::TNotifyCounter changes;
  grid->Options()->OnChanged = changes.Event();
  grid->Options()->SetGridLines(glNone);
  grid->Options()->SetShowHeader(false);
  EXPECT_EQ(changes.count, 2);
  grid->Options()->SetAnsiSort(true);
  EXPECT_TRUE(grid->DataController()->GetOptions().Contains(dcoAnsiSort));
  EXPECT_TRUE(TcxLookupGridOptions().AnsiSort() == false);

  TcxLookupGridOptions copy;
  copy.Assign(grid->Options());
  EXPECT_EQ(copy.GridLines(), glNone);
  EXPECT_FALSE(copy.ShowHeader());

  // A repository item that goes leaves the column; its own text item draws again.
  auto* item = new TcxEditRepositoryDateItem(nullptr);
  Column(1)->SetRepositoryItem(item);
  EXPECT_EQ(Column(1)->GetRepositoryItem(), item);
  item->Free();
  EXPECT_EQ(Column(1)->RepositoryItem(), nullptr);
  EXPECT_TRUE(Is<TcxEditRepositoryTextItem>(Column(1)->GetRepositoryItem()));

  // A removed column takes its controller item and the focus with it.
  grid->Options()->SetRowSelect(false);
  grid->SetFocusedColumnIndex(1);
  Column(1)->Free();
  EXPECT_EQ(grid->DataController()->GetItemCount(), 1);
  EXPECT_EQ(grid->FocusedColumn(), nullptr);
}

}  // namespace

namespace {

TEST_F(LookupGrid, RowsAndLinesFollowTheGridLines) {
  NewGrid(2, 3);
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  struct Case {
    TcxGridLines lines;
    int extraStep;
    bool lineUnderEveryRow, lineUnderLastRow, lineRightOfLastCell, lineRightOfFirstCell;
  } cases[] = {
      {glNone, 0, false, false, false, false},
      {glBoth, 1, true, true, true, true},
      {glHorizontal, 1, true, true, true, false},
      {glVertical, 0, false, true, true, true},  // only the last data row is closed
  };
  for (const Case& c : cases) {
    grid->Options()->SetGridLines(c.lines);
    vi->Calculate();
    SCOPED_TRACE(static_cast<int>(c.lines));
    EXPECT_EQ(vi->GetRowStep(), vi->GetRowMinHeight() + c.extraStep);
    ASSERT_EQ(vi->Rows().size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
      const TcxLookupGridRowViewInfo& row = vi->Rows()[r];
      const bool last = r == 2;
      EXPECT_EQ(row.Borders.Contains(bBottom), last ? c.lineUnderLastRow : c.lineUnderEveryRow) << r;
      EXPECT_EQ(row.Borders.Contains(bRight), c.lineRightOfLastCell);
      EXPECT_EQ(row.Cells[0].Borders.Contains(bRight), c.lineRightOfFirstCell);
      if (r > 0) {
        EXPECT_EQ(row.Bounds.Top, vi->Rows()[r - 1].Bounds.Bottom);
      }
    }
  }
}

TEST_F(LookupGrid, HeaderEmptyAreasAndVisibleRows) {
  NewGrid(2, 3);
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  const TRect client = vi->GetClientBounds();
  vi->Calculate();
  const int header = vi->GetHeaderHeight();
  EXPECT_GT(header, 0);
  EXPECT_EQ(vi->RowsRect().Top, client.Top + header);
  EXPECT_EQ(vi->VisibleRowCount(), 3);
  EXPECT_FALSE(IsRectEmpty(vi->BottomEmptyRect()));
  EXPECT_TRUE(IsRectEmpty(vi->RightEmptyRect()));  // the columns share the width

  grid->Options()->SetShowHeader(false);
  vi->Calculate();
  EXPECT_EQ(vi->RowsRect().Top, client.Top);
  EXPECT_EQ(vi->HeaderRect().Height(), 0);

  // Fixed columns narrower than the grid: the header ends with them.
  for (int i = 0; i < 2; ++i) {
    Column(i)->SetWidth(40);
    Column(i)->SetFixed(true);
  }
  vi->Calculate();
  EXPECT_EQ(vi->HeaderRect().Right, client.Left + 80);
  EXPECT_EQ(vi->RightEmptyRect().Left, client.Left + 80);

  // Room for part of one row: one visible row.
  grid->SetBounds(0, 0, 250, vi->GetRowMinHeight() / 2 + 2 * vi->BorderSize());
  vi->Calculate();
  EXPECT_EQ(vi->VisibleRowCount(), 1);
}

TEST_F(LookupGrid, HeightsOfWholeRowsAndTheTopRow) {
  NewGrid(1, 3);
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  const int header = vi->GetHeaderHeight();
  const int step = vi->GetRowStep();
  struct Case {
    int height, expected;
  } cases[] = {
      {header - 1, header + step},  // smaller than the header: one row
      {header + 2 * step + step / 2, header + 2 * step},
      {header + 10 * step, header + 3 * step},  // no more rows than the data has
  };
  for (const Case& c : cases) EXPECT_EQ(grid->GetHeightForHeight(c.height), c.expected) << c.height;
  EXPECT_EQ(grid->GetHeightForRows(4), header + 4 * step);

  // Three rows and room for ten: the top row stays 0.
  for (int asked : {-4, 1, 2, 7}) {
    grid->SetTopRowIndex(asked);
    EXPECT_EQ(grid->TopRowIndex(), 0) << asked;
  }
}

}  // namespace

namespace {

TEST_F(LookupGrid, PageKeysScrollByTheVisibleRows) {
  NewGrid(1, 20);
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  grid->SetBounds(0, 0, 250, grid->GetHeightForRows(5) + 2 * grid->GetBorderSize());
  vi->Calculate();
  ASSERT_EQ(vi->VisibleRowCount(), 5);
  struct Step {
    WORD key;
    TShiftState shift;
    int focused, top;
  } steps[] = {
      {VK_DOWN, {}, 0, 0},  {VK_NEXT, {}, 4, 0},        {VK_NEXT, {}, 8, 4}, {VK_PRIOR, {}, 4, 4},
      {VK_PRIOR, {}, 0, 0}, {VK_END, {ssCtrl}, 19, 15}, {VK_UP, {}, 18, 15}, {VK_HOME, {}, 0, 0},
  };
  for (const Step& s : steps) {
    grid->Press(s.key, s.shift);
    EXPECT_EQ(grid->FocusedRowIndex(), s.focused) << s.key;
    EXPECT_EQ(grid->TopRowIndex(), s.top) << s.key;
  }
}

}  // namespace

namespace {

TEST_F(LookupGrid, TheMouseFocusesRowsSortsAndClosesUp) {
  NewGrid(2, 5);
  grid->SetBounds(10, 10, 250, 200);
  Pump();
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  vi->Calculate();
  int closeUps = 0;
  bool accepted = false;
  struct TListener : TObject {
    int* count;
    bool* accepted;
    void CloseUp(TObject*, bool AAccept) {
      ++*count;
      *accepted = AAccept;
    }
  } listener;
  listener.count = &closeUps;
  listener.accepted = &accepted;
  grid->OnCloseUp = TcxLookupListCloseUpEvent(&listener, &TListener::CloseUp);
  auto rowPoint = [&](int r) {
    const TRect& b = vi->Rows()[static_cast<size_t>(r)].Bounds;
    return grid->ClientToScreen(TPoint(b.Left + 5, (b.Top + b.Bottom) / 2));
  };
  const TRect& h = vi->Columns()[1].Bounds;
  const TPoint header = grid->ClientToScreen(TPoint((h.Left + h.Right) / 2, (h.Top + h.Bottom) / 2));

  // A press on a row and a release over it: the row is taken.
  MoveTo(rowPoint(2));
  Press();
  EXPECT_EQ(grid->FocusedRowIndex(), 2);
  Release();
  EXPECT_EQ(closeUps, 1);
  EXPECT_TRUE(accepted);

  // A press on a row and a release over the header: closed without taking it.
  MoveTo(rowPoint(3));
  Press();
  MoveTo(header);
  Release();
  EXPECT_EQ(closeUps, 2);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(grid->ScrollMode(), 0);

  // A click on a header sorts by its column and closes nothing.
  MoveTo(header);
  Press();
  Release();
  EXPECT_EQ(Column(1)->SortOrder(), soAscending);
  EXPECT_EQ(closeUps, 2);

  // As a popup, the focus follows the mouse without a press.
  grid->SetIsPopupControl(true);
  EXPECT_EQ(grid->GetBorderSize(), 0);
  vi->Calculate();
  MoveTo(rowPoint(1));
  MoveTo(rowPoint(4));
  EXPECT_EQ(grid->FocusedRowIndex(), vi->Rows()[4].RowIndex);
}

}  // namespace

namespace {

TEST_F(LookupGrid, HoldingTheMouseBelowTheRowsScrollsThem) {
  NewGrid(1, 20);
  grid->SetBounds(10, 10, 250, grid->GetHeightForRows(5) + 2 * grid->GetBorderSize());
  Pump();
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  vi->Calculate();
  const TRect& b = vi->Rows()[1].Bounds;
  MoveTo(grid->ClientToScreen(TPoint(b.Left + 5, (b.Top + b.Bottom) / 2)));
  Press();
  MoveTo(grid->ClientToScreen(TPoint(b.Left + 5, vi->VisibleRowsRect().Bottom + 20)));
  EXPECT_EQ(grid->ScrollMode(), 2);
  const int before = grid->FocusedRowIndex();
  Wait(50);
  EXPECT_GT(grid->FocusedRowIndex(), before);
  EXPECT_GT(grid->TopRowIndex(), 0);
  Release();
  EXPECT_EQ(grid->ScrollMode(), 0);
}

}  // namespace

namespace {

TEST_F(LookupGrid, TheScrollBarMovesTheTopRow) {
  NewGrid(1, 20);
  grid->SetBounds(0, 0, 250, grid->GetHeightForRows(5) + 2 * grid->GetBorderSize());
  grid->ViewInfo()->Calculate();
  struct Step {
    TScrollCode code;
    int pos, top;
  } steps[] = {
      {scLineDown, 0, 1}, {scPageDown, 0, 5}, {scLineUp, 0, 4}, {scPageUp, 0, 0},
      {scTrack, 9, 9},    {scPosition, 3, 9},  // the final position moves only a window over a dataset
      {scTrack, 40, 15},                       // no further than the last page
  };
  for (const Step& s : steps) {
    int pos = s.pos;
    grid->ScrollBy(s.code, pos);
    EXPECT_EQ(grid->TopRowIndex(), s.top) << static_cast<int>(s.code);
    EXPECT_EQ(pos, s.top);
  }
}

}  // namespace

namespace {

// The open list as the user sees it: header face, the focused row highlighted except in
// the focused cell, grid lines, and the grid's colour right of narrow columns.
TEST_F(LookupGrid, PaintsHeaderRowsLinesAndEmptyArea) {
  NewGrid(2, 3);
  const TColor gridColor = static_cast<TColor>(0x00E0F0D0);
  grid->SetColor(gridColor);
  grid->SetIsPopupControl(true);  // no border: client and screen offsets agree
  grid->SetBounds(10, 10, 200, 150);
  for (int i = 0; i < 2; ++i) {
    Column(i)->SetWidth(50);
    Column(i)->SetFixed(true);
  }
  grid->Options()->SetRowSelect(false);
  grid->SetFocusedRowIndex(1);
  grid->SetFocusedSelected(true);
  grid->SetFocusedColumnIndex(1);
  grid->ChangeColumnSorting(Column(0), {});
  Pump();
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  ASSERT_EQ(vi->Rows().size(), 3u);
  const TcxLookupGridRowViewInfo& row = vi->Rows()[1];
  ASSERT_EQ(row.RowIndex, 1);
  const TRect header = vi->Columns()[1].Bounds;
  const TPoint headerPt = At(grid, header.Left + 3, header.Top + 3);
  const TRect selected = row.Cells[0].ContentBounds;
  const TPoint selectedPt = At(grid, selected.Left + 1, selected.Bottom - 2);
  const TRect focusedCell = row.Cells[1].ContentBounds;
  const TPoint focusedPt = At(grid, focusedCell.Right - 3, focusedCell.Bottom - 3);
  const TRect plain = vi->Rows()[0].Cells[0].ContentBounds;
  const TPoint plainPt = At(grid, plain.Left + 1, plain.Bottom - 2);
  const TPoint linePt = At(grid, row.Cells[0].Bounds.Right - 1, selected.Top + 3);
  const TPoint emptyPt = At(grid, 150, 100);

  auto shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.At(selectedPt.X, selectedPt.Y) == ColorToRGB(clHighlight); });
  EXPECT_EQ(shot.At(headerPt.X, headerPt.Y), ColorToRGB(clBtnFace));
  EXPECT_EQ(shot.At(selectedPt.X, selectedPt.Y), ColorToRGB(clHighlight));
  EXPECT_EQ(shot.At(focusedPt.X, focusedPt.Y), ColorToRGB(gridColor));  // the focused cell is not highlighted
  EXPECT_EQ(shot.At(plainPt.X, plainPt.Y), ColorToRGB(gridColor));
  EXPECT_EQ(shot.At(linePt.X, linePt.Y), ColorToRGB(clBtnFace));
  EXPECT_EQ(shot.At(emptyPt.X, emptyPt.Y), ColorToRGB(gridColor));
  // The cell texts and the sort mark leave ink.
  const TPoint cellTopLeft = At(grid, plain.Left, plain.Top);
  const TRect plainOnScreen(cellTopLeft.X, cellTopLeft.Y, cellTopLeft.X + plain.Width(),
                            cellTopLeft.Y + plain.Height());
  EXPECT_NE(shot.InkBox(plainOnScreen, [&](int x, int y) { return shot.At(x, y) != ColorToRGB(gridColor); }), TRect());
  const TRect sorted = vi->Columns()[0].Bounds;
  const TPoint markTopLeft = At(grid, sorted.Right - 16, sorted.Top + 2);
  const TRect markOnScreen(markTopLeft.X, markTopLeft.Y, markTopLeft.X + 14, markTopLeft.Y + sorted.Height() - 4);
  EXPECT_NE(shot.InkBox(markOnScreen, [&](int x, int y) { return shot.At(x, y) != ColorToRGB(clBtnFace); }), TRect());
}

// Text in a date column used to raise out of the layout and leave the grid unpainted.
TEST_F(LookupGrid, ValuesTheColumnsEditorCannotShowDrawEmpty) {
  NewGrid(2, 2);
  auto* item = new TcxEditRepositoryDateItem(nullptr);
  auto freeItem = Finally([item] { item->Free(); });
  Column(1)->SetRepositoryItem(item);
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  ASSERT_NO_THROW(vi->Calculate());
  EXPECT_EQ(vi->Rows().size(), 2u);
  for (const auto& r : vi->Rows()) EXPECT_NE(r.Cells[1].EditViewInfo, nullptr);
}

}  // namespace
