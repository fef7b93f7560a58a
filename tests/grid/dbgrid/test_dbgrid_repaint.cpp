// The grid paints again only what a change can alter (its cells, not the blank area right
// of and below them while that keeps its colour), and a closed data set keeps its
// vertical bar until the grid paints: the window must show after every change what a
// full repaint of the same state shows.
#include "tests/support/grid/dbgrid_fixture.h"

#include <functional>

namespace dbgridtest {
namespace {

class Repaint : public DBGridTest {
 protected:
  // Names in a grid narrower than its window, with room below the rows.
  void NamesGrid(int rows) {
    MemData({{"name", ftString, 12}, {"n", ftInteger, 0}});
    for (int i = 0; i < rows; ++i) AddRow({Variant(AnsiString("name ") + IntToStr(i)), Variant(i)});
    mem->First();
    NewGrid(500, 300);
    // Columns of its own, as the contact book's grid has.
    grid->Columns()->Add()->SetFieldName("name");
    grid->Columns()->Add()->SetFieldName("n");
    grid->SetDataSource(memSrc);
    PaintNow();
  }
  std::vector<TColor> Window() { return testsupport::TScreenShot().Pixels(testsupport::ScreenRect(grid)); }
  // What the change left to paint, painted; then the same state painted whole.
  void ExpectAsFullRepaint(const char* change) {
    Pump();
    UpdateWindow(grid->Handle());
    const std::vector<TColor> painted = Window();
    InvalidateRect(grid->Handle(), nullptr, TRUE);
    UpdateWindow(grid->Handle());
    EXPECT_TRUE(painted == Window()) << change;
  }
  void ChangeAfterChange();
  TPoint TitleCentre(int col) {
    const TRect r = ScreenCell(col, 0);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
};

TEST_F(Repaint, EveryChangeShowsWhatAFullRepaintShows) {
  for (const bool extendLines : {true, false}) {
    SCOPED_TRACE(extendLines ? "lines carried down" : "no lines below the rows");
    if (form) form->Free();
    form = nullptr;
    FreeObject(memSrc);
    FreeObject(mem);
    NamesGrid(5);
    if (!extendLines) grid->SetOptionsEh(grid->OptionsEh() - TDBGridEhOptions{dghExtendVertLines});
    ChangeAfterChange();
  }
}

void Repaint::ChangeAfterChange() {
  TColumnEh* name = grid->Columns()->GetColumn(0);
  name->Title()->SetTitleButton(true);
  grid->OnTitleBtnClick = [](TObject*, int, TColumnEh* c) { c->Title()->CycleSortMarker(true); };
  struct TChange {
    const char* Name;
    std::function<void()> Make;
  };
  const TChange changes[] = {
      {"a column narrower", [&] { name->SetWidth(40); }},
      {"a column wider than before", [&] { name->SetWidth(260); }},
      {"more rows than the window holds",
       [&] {
         for (int i = 5; i < 40; ++i) AddRow({Variant(AnsiString("more ") + IntToStr(i)), Variant(i)});
       }},
      {"scrolled down", [&] { mem->MoveBy(30); }},
      {"fewer rows",
       [&] {
         mem->Last();
         for (int i = 0; i < 36; ++i) mem->Delete();
       }},
      {"the data set closed and opened",
       [&] {
         mem->Close();
         mem->Open();
       }},
      {"the data set closed", [&] { mem->Close(); }},
      {"the data set opened", [&] { mem->Open(); }},
      {"another colour", [&] { grid->SetColor(clYellow); }},
      {"a change after the colour", [&] { name->SetWidth(120); }},
      {"a title clicked", [&] { Click(TitleCentre(1)); }},
      {"another row selected", [&] { mem->Next(); }},
      {"focus", [&] { grid->SetFocus(); }},
      {"the grid resized", [&] { grid->SetBounds(0, 0, 420, 200); }},
      {"columns wider than the grid", [&] { name->SetWidth(600); }},
      {"scrolled right", [&] { SendMessageA(grid->Handle(), WM_HSCROLL, SB_PAGERIGHT, 0); }},
      {"scrolled back left", [&] { SendMessageA(grid->Handle(), WM_HSCROLL, SB_PAGELEFT, 0); }},
      {"columns back in the grid", [&] { name->SetWidth(80); }},
  };
  for (const TChange& c : changes) {
    c.Make();
    ExpectAsFullRepaint(c.Name);
  }
}

TEST_F(Repaint, OnlyTheCellsArePaintedAgainWhileTheBlankAreaKeepsItsColour) {
  NamesGrid(3);
  grid->SetOptionsEh(grid->OptionsEh() - TDBGridEhOptions{dghExtendVertLines});
  UpdateWindow(grid->Handle());
  const TRect cells = grid->CellRect(grid->ColCount() - 1, grid->RowCount() - 1);
  grid->Invalidate();
  RECT r;
  GetUpdateRect(grid->Handle(), &r, FALSE);
  EXPECT_LE(r.Right, cells.Right + 1) << "the blank area right of the cells was painted again";
  EXPECT_LE(r.Bottom, cells.Bottom + 1) << "the blank area below the rows was painted again";
  UpdateWindow(grid->Handle());
  // A new colour is the blank area's too.
  grid->SetColor(clAqua);
  grid->Invalidate();
  UpdateWindow(grid->Handle());
  const TPoint corner = grid->ClientToScreen(TPoint(grid->ClientWidth() - 2, grid->ClientHeight() - 2));
  EXPECT_EQ(testsupport::TScreenShot().At(corner.X, corner.Y), clAqua) << "the blank area kept the old colour";
}

TEST_F(Repaint, AClosedDataSetKeepsItsVerticalBarUntilTheGridPaints) {
  AnsiString schema = "CREATE TABLE book (id INTEGER PRIMARY KEY, name VARCHAR(20));";
  for (int i = 0; i < 40; ++i) schema += "INSERT INTO book (name) VALUES ('name " + IntToStr(i) + "');";
  OpenContacts("select * from book", schema);
  NewGrid(500, 300);
  grid->SetDataSource(source);
  PaintNow();
  auto barShown = [&] { return (GetWindowLongA(grid->Handle(), GWL_STYLE) & WS_VSCROLL) != 0; };
  ASSERT_TRUE(barShown());
  const int width = grid->ClientWidth();
  qry->Close();
  EXPECT_TRUE(barShown()) << "the bar went before the grid painted";
  qry->Open();
  EXPECT_TRUE(barShown());
  EXPECT_EQ(grid->ClientWidth(), width) << "closing and opening again changed the client size";
  qry->Close();
  UpdateWindow(grid->Handle());
  EXPECT_FALSE(barShown()) << "a data set left closed kept its bar";
}

}  // namespace
}  // namespace dbgridtest
