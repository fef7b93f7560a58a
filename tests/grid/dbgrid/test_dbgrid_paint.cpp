// Cell painting: the drawing events, alternating row colours, the indicator's row states
// and record numbers, check boxes, see-through cell buttons, repeated values hidden, the
// kept background of the current cell, title images and footers.
#include "tests/support/grid/dbgrid_fixture.h"
#include "tests/support/grid/grid_access.h"

#include <map>

namespace dbgridtest {
namespace {

// Records the row-state image the indicator draws.
class TIndicatorSpyGrid : public TDBGridEh {
 public:
  explicit TIndicatorSpyGrid(TComponent* AOwner) : TDBGridEh(AOwner) {}
  void PaintIndicatorImage(int Kind, int DY, int DX, const TRect& R) override {
    // Recorded before the inherited drawing, which still runs so that the screen looks as usual.
    // The list keeps growing until a test clears it.
    kinds.push_back(Kind);
    TDBGridEh::PaintIndicatorImage(Kind, DY, DX, R);
  }
  std::vector<int> kinds;
};

class Painting : public DBGridTest {
 protected:
  // Names and numbers in a grid of its own default columns.
  void NamesGrid(const std::vector<const char*>& names) {
    MemData({{"name", ftString, 20}, {"n", ftInteger, 0}});
    int i = 0;
    // The number column counts from 1 in the order of the names.
    for (const char* n : names) AddRow({Variant(AnsiString(n)), Variant(++i)});
    // Back to the first record, so the first data row is the current one when the grid opens.
    mem->First();
    NewGrid();
    grid->SetDataSource(memSrc);
  }
  // A pixel near the bottom right of a cell, away from its text.
  TColor Background(int ACol, int ARow) {
    const TRect r = ScreenCell(ACol, ARow);
    return Pixel(r.Right - 3, r.Bottom - 2);
  }
};

TEST_F(Painting, DrawEventsFollowTheDefaultDrawingOfEveryDataCell) {
  NamesGrid({"a", "b", "c"});
  int columnCells = 0, dataCells = 0;
  grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumnEh*, TGridDrawState) { ++columnCells; };
  grid->OnDrawDataCell = [&](TObject*, const TRect&, TField*, TGridDrawState) { ++dataCells; };
  PaintNow();
  // Two columns by three rows, one call for each data cell.
  EXPECT_EQ(columnCells, 6);
  EXPECT_EQ(dataCells, 6) << "default columns: both events";
  grid->SetDefaultDrawing(false);
  columnCells = dataCells = 0;
  PaintNow();
  EXPECT_EQ(columnCells, 6) << "also without the default drawing";
  // Columns made by the user are not the data set's default: only the column event.
  grid->SetDefaultDrawing(true);
  // Adding a column by hand drops the two default ones, so the next paint has one column by three
  // rows and 3 calls.
  grid->Columns()->Add()->SetFieldName("name");
  columnCells = dataCells = 0;
  PaintNow();
  EXPECT_EQ(columnCells, 3);
  EXPECT_EQ(dataCells, 0);
}

TEST_F(Painting, RowsAlternateTheirColourByRecordNumberUnlessTheColumnHasItsOwn) {
  NamesGrid({"a", "b", "c", "d"});
  grid->SetOddRowColor(clYellow);
  grid->SetEvenRowColor(clAqua);
  // Columns item 1 is grid column 2, because the indicator takes column 0.
  grid->Columns()->GetColumn(1)->SetColor(clSilver);
  // No highlight of the current cell in the way.
  grid->SetOptionsEh(grid->OptionsEh() - TDBGridEhOptions{dghHighlightFocus});
  PaintNow();
  const int top = grid->GetTopDataOffset();
  for (int r = 0; r < 4; ++r) {
    // Record numbers start at 1: r = 0 is record 1, odd and yellow; r = 1 is record 2, even and
    // aqua.
    EXPECT_EQ(Background(1, top + r), r % 2 == 0 ? clYellow : clAqua) << r;
    EXPECT_EQ(Background(2, top + r), clSilver) << r;
  }
}

TEST_F(Painting, TheIndicatorShowsTheRowStateAndRecordNumbers) {
  MemData({{"name", ftString, 20}});
  AddRow({Variant(AnsiString("a"))});
  AddRow({Variant(AnsiString("b"))});
  mem->First();
  form = new TForm(Application);
  form->SetBounds(30, 30, 540, 360);
  // Built by hand to get the spy class. It is stored in the fixture's grid member so that the
  // painting and cell helpers work on it.
  auto* spy = new TIndicatorSpyGrid(form);
  grid = spy;
  grid->SetParent(form);
  grid->SetBounds(0, 0, 500, 300);
  form->Show();
  Pump();
  grid->SetDataSource(memSrc);
  struct Case {
    const char* what;
    std::function<void()> act;
    int kind;
  } cases[] = {
      {"browsing", [] {}, 0},
      {"editing", [&] { mem->Edit(); }, 2},
      {"inserting", [&] { mem->Insert(); }, 3},
  };
  for (const Case& c : cases) {
    // Ends the edit or insert of the case before, so each case starts from browsing.
    if (mem->State() != dsBrowse) mem->Cancel();
    c.act();
    // Cleared after the action, so that only images drawn from here on count. A list with a single
    // entry then proves that no other row got one.
    spy->kinds.clear();
    PaintNow();
    EXPECT_EQ(spy->kinds, std::vector<int>{c.kind}) << c.what << ": one image, on the current row only";
  }
  // Record numbers: the inserted row has none, the others theirs.
  grid->SetOptionsEh(grid->OptionsEh() + TDBGridEhOptions{dghShowRecNo});
  PaintNow();
  const int top = grid->GetTopDataOffset();
  auto numberInk = [&](int row) {
    TRect r = ScreenCell(0, row);
    r.Right -= 9;  // the image area
    // Keeps the cell's border lines out of the ink count.
    InflateRect(r, -1, -1);
    return DarkInk(r);
  };
  const int inserted = grid->Row();
  EXPECT_EQ(numberInk(inserted), 0);
  // Takes a row other than the inserted one: the first data row, or the second if the insert is at
  // the top.
  EXPECT_GT(numberInk(inserted == top ? top + 1 : top), 0);
  mem->Cancel();
}

TEST_F(Painting, ABooleanColumnShowsACentredCheckBoxAndNoText) {
  MemData({{"flag", ftBoolean, 0}});
  AddRow({Variant(true)});
  AddRow({Variant(false)});
  mem->First();
  NewGrid();
  grid->SetDataSource(memSrc);
  TColumnEh* c = grid->Columns()->GetColumn(0);
  ASSERT_EQ(c->GetColumnType(), ckCheckBox);
  // Wide enough to leave room beside the centred box, where text would show.
  c->SetWidth(60);
  // The current cell's highlight would be counted as ink.
  grid->SetOptionsEh(grid->OptionsEh() - TDBGridEhOptions{dghHighlightFocus});
  PaintNow();
  const int top = grid->GetTopDataOffset();
  const int g = CheckBoxGlyphSize();
  auto inks = [&](int row) {
    const TRect cell = ScreenCell(1, row);
    // Only Left and Top of this rectangle are used. With a cell from 0 to 60 and a glyph of 13,
    // the box starts at 23, its inside runs from 25 to 34, past the frame, and the area searched
    // for text from 1 to 22.
    const TRect box((cell.Left + cell.Right - g) / 2, (cell.Top + cell.Bottom - g) / 2, 0, 0);
    const TRect inside(box.Left + 2, box.Top + 2, box.Left + g - 2, box.Top + g - 2);
    const TRect leftOfBox(cell.Left + 1, cell.Top + 1, box.Left - 1, cell.Bottom - 1);
    return std::pair<int, int>(DarkInk(inside), DarkInk(leftOfBox));
  };
  const auto checked = inks(top), clear = inks(top + 1);
  // Both boxes have the same frame, so the extra ink in the checked one is its mark.
  EXPECT_GT(checked.first, clear.first) << "the tick";
  EXPECT_EQ(checked.second, 0) << "no text beside the box";
  EXPECT_EQ(clear.second, 0);
}

TEST_F(Painting, CheckBoxesAndCellButtonsAreCopiesOfTheCachedFaces) {
  MemData({{"flag", ftBoolean, 0}});
  AddRow({Variant(true)});
  mem->First();
  NewGrid();
  grid->SetDataSource(memSrc);
  grid->Columns()->GetColumn(0)->SetWidth(60);
  grid->SetOptionsEh(grid->OptionsEh() - TDBGridEhOptions{dghHighlightFocus});
  // The cache is shared, so faces left by earlier painting are dropped before counting.
  FlushButtonFaceCache();
  PaintNow();
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 1) << "one face for the check box";
  // The box on the screen is the painter's face, pixel for pixel.
  const int gw = StdCheckBoxWidth, gh = StdCheckBoxHeight;
  const TRect cell = ScreenCell(1, grid->GetTopDataOffset());
  const int x0 = (cell.Left + cell.Right - gw) / 2, y0 = (cell.Top + cell.Bottom - gh) / 2;
  auto* face = new TBitmap;
  face->SetSize(gw, gh);
  // The background is read from an empty corner of the cell on the screen, so that face pixels
  // showing the background match as well.
  DrawEditButtonFace(face->Canvas(), TRect(0, 0, gw, gh), Pixel(cell.Left + 2, cell.Bottom - 2), bfkCheckBox, 0,
                     grid->Flat(), false, true, 1);
  int differ = 0;
  for (int y = 0; y < gh; ++y)
    for (int x = 0; x < gw; ++x) differ += Pixel(x0 + x, y0 + y) != face->Canvas()->Pixels(x, y);
  face->Free();
  EXPECT_EQ(differ, 0);
  // Painting again copies the same face.
  PaintNow();
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 1);
}

TEST_F(Painting, CellButtonsAreOpaqueOnTheFocusedCellAndFaintElsewhere) {
  NamesGrid({"a", "b", "c"});
  TColumnEh* c = grid->Columns()->GetColumn(0);
  c->SetButtonStyle(cbsEllipsis);
  // Without this the rows that are not current might show no button to compare.
  c->SetAlwaysShowEditButton(true);
  grid->SetFocus();
  Pump();
  const int top = grid->GetTopDataOffset();
  ASSERT_EQ(grid->Row(), top);
  PaintNow();
  // The middle of the button face, left of the dots.
  auto face = [&](int row) {
    const TRect r = ScreenCell(1, row);
    // The button sits at the right end of the cell, so this is 2 pixels inside its left edge.
    const int x = r.Right - TDBGridEhTestAccess::EditButtonWidth(grid) + 2;
    return Pixel(x, (r.Top + r.Bottom) / 2);
  };
  const TColor focused = face(top), other = face(top + 1);
  EXPECT_EQ(focused, static_cast<TColor>(ColorToRGB(clBtnFace)));
  EXPECT_NE(other, focused);
  // The low byte of a TColor is red. With a face of 192 on white, one fifth face and four fifths
  // white give about 242, clearly lighter than the opaque button.
  EXPECT_GT(other & 0xFF, focused & 0xFF) << "80 percent of the white cell shows through";
  // The shared buffer of see-through buttons only grows.
  TBitmap* b = GetGridBufferBitmap(1, 1);
  // Asking for 1 by 1 returns the buffer as painting left it. The width is saved before the next
  // call enlarges it: w + 5 must grow it, and a small request after that must not shrink it.
  const int w = b->Width();
  EXPECT_GE(w, grid->ClientWidth());
  EXPECT_EQ(GetGridBufferBitmap(w + 5, 1)->Width(), w + 5);
  EXPECT_EQ(GetGridBufferBitmap(1, 1)->Width(), w + 5);
}

TEST_F(Painting, RepeatedValuesAreShownOnce) {
  NamesGrid({"a", "a", "a", "b", "a"});
  TColumnEh* c = grid->Columns()->GetColumn(0);
  c->SetHideDuplicates(true);
  std::map<int, AnsiString> shown;
  grid->OnDrawColumnCell = [&](TObject*, const TRect&, int DataCol, TColumnEh*, TGridDrawState) {
    // Takes the text as the grid is about to show it, after repeats are blanked, keyed by grid
    // row.
    if (DataCol == 0) shown[TDBGridEhTestAccess::CellParams(grid)->Row] = TDBGridEhTestAccess::CellParams(grid)->Text;
  };
  PaintNow();
  const int top = grid->GetTopDataOffset();
  // A value is compared only with the row directly above, so the last "a" shows again after "b".
  const std::vector<AnsiString> expected = {"a", "", "", "b", "a"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(shown[top + r], expected[static_cast<size_t>(r)]) << r;
  EXPECT_EQ(mem->FieldByName("name")->AsString(), "a") << "the current record is given back";
  // Painting the rows reads other records, so the data set must be back on the first one
  // afterwards.
  EXPECT_EQ(mem->RecNo(), 1);
}

TEST_F(Painting, AKeptBackgroundSurvivesTheCurrentCellHighlight) {
  NamesGrid({"a", "b"});
  grid->SetFocus();
  Pump();
  const int top = grid->GetTopDataOffset();
  bool keep = false;
  // Sets yellow for every data cell; keep is read at each paint and decides whether the highlight
  // may cover it on the current cell.
  grid->OnAdvDrawDataCell = [&](TCustomDBGridEh*, TGridCoord, TGridCoord, TColumnEh*, const TRect&,
                                TColCellParamsEh* Params, bool&) {
    Params->Background = clYellow;
    Params->KeepBackground = keep;
  };
  PaintNow();
  EXPECT_EQ(Background(1, top), static_cast<TColor>(ColorToRGB(clHighlight)));
  EXPECT_EQ(Background(1, top + 1), clYellow);
  keep = true;
  PaintNow();
  EXPECT_EQ(Background(1, top), clYellow);
}

TEST_F(Painting, ATitleWithAnImageShowsNoCaption) {
  NamesGrid({"a"});
  auto* images = new TImageList(form);
  images->SetWidth(8);
  images->SetHeight(8);
  auto* red = new TBitmap;
  red->SetWidth(8);
  red->SetHeight(8);
  red->Canvas()->Brush()->SetColor(clRed);
  red->Canvas()->FillRect(TRect(0, 0, 8, 8));
  images->Add(red, nullptr);
  // The image list holds its own copy, so the bitmap can go.
  red->Free();
  TColumnEh* c = grid->Columns()->GetColumn(0);
  c->Title()->SetCaption("Caption");
  PaintNow();
  TRect title = ScreenCell(1, 0);
  InflateRect(title, -2, -2);
  // Shows that the caption leaves dark pixels here, without which finding none later would prove
  // nothing.
  EXPECT_GT(DarkInk(title), 0);
  grid->SetTitleImages(images);
  c->Title()->SetImageIndex(0);
  PaintNow();
  int reds = 0, others = 0;
  for (int y = title.Top; y < title.Bottom; ++y)
    for (int x = title.Left; x < title.Right; ++x) {
      const TColor p = Pixel(x, y);
      // Red is tested first because its channels add up to 255, below the limit of 288 (3 * 0x60),
      // so it would otherwise count as dark caption ink.
      if (p == clRed) ++reds;
      else others += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 3 * 0x60;
    }
  // All 8 by 8 pixels, so the image is neither clipped, stretched nor drawn twice.
  EXPECT_EQ(reds, 64);
  EXPECT_EQ(others, 0) << "no caption";
}

TEST_F(Painting, FooterCellsShowTheirTextsAndTheirEvents) {
  NamesGrid({"a", "b"});
  grid->SetFooterRowCount(2);
  TColumnEh* c = grid->Columns()->GetColumn(0);
  c->Footer()->SetValueType(fvtStaticText);
  c->Footer()->SetValue("total");
  auto* second = static_cast<TColumnFooterEh*>(c->Footers()->Add());
  second->SetValueType(fvtFieldValue);
  second->SetFieldName("name");
  EXPECT_EQ(c->FooterForRow(0), second) << "the first footer row shows the first Footers item";
  // Footers has a single item, so the second footer row falls back to the column's own Footer.
  EXPECT_EQ(c->FooterForRow(1), c->Footer());
  std::vector<AnsiString> texts;
  // Text arrives already worked out for the cell. Background is passed by reference, and the
  // colour set here must reach the screen.
  grid->OnGetFooterParams = [&](TObject*, int DataCol, int, TColumnEh*, TFont*, TColor& Background, TAlignment&,
                                TGridDrawState, AnsiString& Text) {
    if (DataCol != 0) return;
    texts.push_back(Text);
    Background = clLime;
  };
  int drawn = 0;
  grid->OnDrawFooterCell = [&](TObject*, int, int, TColumnEh*, const TRect&, TGridDrawState) { ++drawn; };
  PaintNow();
  // Top to bottom: the name of the current record, then the static text, each asked for once per
  // paint.
  EXPECT_EQ(texts, (std::vector<AnsiString>{"a", "total"}));
  // Two columns by two footer rows.
  EXPECT_EQ(drawn, 4);
  EXPECT_EQ(Background(1, grid->RowCount() + 1), clLime);
}

}  // namespace
}  // namespace dbgridtest
