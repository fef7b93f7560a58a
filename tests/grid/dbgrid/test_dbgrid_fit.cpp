// Columns fitted to their content: titles (plain, with an image, a sort marker or turned),
// every record's text as the cell events leave it, check boxes, footers and limits; the
// walk over the records leaves the current record and the visible rows as they were.
#include "tests/support/grid/dbgrid_fixture.h"

namespace dbgridtest {
namespace {

class Fitting : public DBGridTest {
 protected:
  // n records named by name(i) in a grid of its default columns.
  void Names(int n, const std::function<AnsiString(int)>& name) {
    MemData({{"name", ftString, 60}, {"flag", ftBoolean, 0}});
    mem->DisableControls();
    for (int i = 0; i < n; ++i) AddRow({Variant(name(i)), Variant(i % 2 == 0)});
    mem->EnableControls();
    mem->First();
    NewGrid(400, 200);
    grid->SetDataSource(memSrc);
  }
  TColumnEh* Column() { return grid->Columns()->GetColumn(0); }
  int Width(TFont* font, const AnsiString& text) {
    TCanvas* c = grid->Canvas();
    c->Font()->Assign(font);
    return c->TextWidth(text);
  }
  int Fit() {
    Column()->OptimizeWidth();
    return Column()->Width();
  }
};

TEST_F(Fitting, TheWidestRecordOrTheTitleWins) {
  Names(20, [](int i) { return AnsiString(i == 13 ? "一个很长很长的名字" : "短"); });
  TColumnEh* c = Column();
  EXPECT_EQ(Fit(), Width(c->Font(), "一个很长很长的名字") + 4);
  c->Title()->SetCaption("A caption wider than any name in the list");
  EXPECT_EQ(Fit(), Width(c->Title()->Font(), "A caption wider than any name in the list") + 4);
  c->SetMaxWidth(100);
  EXPECT_EQ(Fit(), 100) << "the column's own limit holds";
}

// The grid's own call, open to callers, fits a list of columns as each is fitted alone.
TEST_F(Fitting, AListOfColumnsFitsAsEachAlone) {
  Names(20, [](int i) { return AnsiString(i == 7 ? "一个很长很长的名字" : "短"); });
  TColumnEh* name = Column();
  TColumnEh* flag = grid->Columns()->GetColumn(1);
  name->OptimizeWidth();
  flag->OptimizeWidth();
  const int nameAlone = name->Width(), flagAlone = flag->Width();
  name->SetWidth(10);
  flag->SetWidth(10);
  TColumnsEhList list;
  list.Add(name);
  list.Add(flag);
  grid->OptimizeColumnsWidth(&list);
  EXPECT_EQ(name->Width(), nameAlone);
  EXPECT_EQ(flag->Width(), flagAlone);
}

TEST_F(Fitting, TitlesMeasureTheirMarkerImageOrTurnedText) {
  Names(3, [](int) { return AnsiString("x"); });
  TColumnEh* c = Column();
  c->Title()->SetCaption("Title");
  const int caption = Width(c->Title()->Font(), "Title");
  EXPECT_EQ(Fit(), caption + 4);

  grid->SetOptionsEh(grid->OptionsEh() + dghAutoSortMarking);
  c->Title()->SetSortMarker(smDownEh);
  ASSERT_EQ(c->Title()->SortMarkerWidth(), 16);
  EXPECT_EQ(Fit(), caption + 18) << "4 + 16 - 2 for the marker";
  c->Title()->SetSortMarker(smNoneEh);

  c->Title()->SetOrientation(tohVertical);
  TCanvas* cv = grid->Canvas();
  cv->Font()->Assign(c->Title()->Font());
  EXPECT_EQ(Fit(), cv->TextHeight("Title") + 4) << "a turned title needs its text height";
  c->Title()->SetOrientation(tohHorizontal);

  auto* images = new TImageList(form);
  images->SetWidth(24);
  images->SetHeight(8);
  grid->SetTitleImages(images);
  c->Title()->SetImageIndex(0);
  EXPECT_EQ(Fit(), 28) << "4 + the image, whatever the caption";
}

TEST_F(Fitting, TheCellEventsTextCheckBoxesAndFootersCount) {
  Names(4, [](int i) { return "n" + IntToStr(i); });
  TColumnEh* c = Column();
  c->OnGetCellParams = [](TObject*, bool, TColCellParamsEh* Params) {
    if (Params->Text == "n2") Params->Text = "the text the event gives instead";
  };
  EXPECT_EQ(Fit(), Width(c->Font(), "the text the event gives instead") + 4);
  c->OnGetCellParams = nullptr;

  grid->SetFooterRowCount(1);
  c->Footer()->SetValueType(fvtStaticText);
  c->Footer()->SetValue("a footer longer than the names");
  EXPECT_EQ(Fit(), Width(c->Footer()->Font(), "a footer longer than the names") + 5);
  grid->SetFooterRowCount(0);

  TColumnEh* flag = grid->Columns()->GetColumn(1);
  flag->Title()->SetCaption(" ");
  flag->OptimizeWidth();
  EXPECT_EQ(flag->Width(), 4 + CheckBoxGlyphSize());
}

// Plain text columns are measured from the stored texts in place: the widths are those
// of the walk, and a record that changes, comes or goes is measured anew.
TEST_F(Fitting, StoredTextsMeasureAsTheWalkAndFollowEveryChange) {
  Names(30, [](int i) { return i == 7 ? AnsiString("tab\tinside a rather long name") : "name " + IntToStr(i); });
  mem->Append();
  mem->Post();  // a record without a name
  TColumnEh* c = Column();
  auto walked = [&] {
    // A cell event, even one that changes nothing, makes the fit walk the records.
    grid->OnGetCellParams = [](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {};
    const int w = Fit();
    grid->OnGetCellParams = nullptr;
    return w;
  };
  EXPECT_EQ(Fit(), walked());
  EXPECT_EQ(Fit(), walked()) << "measured before: the same";

  mem->First();
  mem->Edit();
  mem->FieldByName("name")->SetAsString("a name much longer than the one with the tab in it");
  mem->Post();
  EXPECT_EQ(Fit(), Width(c->Font(), "a name much longer than the one with the tab in it") + 4);
  EXPECT_EQ(Fit(), walked());
  mem->First();
  mem->Delete();
  EXPECT_EQ(Fit(), walked());
  mem->Append();
  mem->FieldByName("name")->SetAsString("张三丰的一个非常长的名字和更多的字");
  mem->Post();
  EXPECT_EQ(Fit(), Width(c->Font(), "张三丰的一个非常长的名字和更多的字") + 4);
  c->Font()->SetSize(c->Font()->Size() + 4);
  EXPECT_EQ(Fit(), walked()) << "another font measures anew";
}

TEST_F(Fitting, NothingChangesWithoutDataAndAnEmptySetFitsTheTitle) {
  MemData({{"name", ftString, 20}});
  mem->Close();
  NewGrid();
  TColumnEh* c = grid->Columns()->Add();
  c->SetFieldName("name");
  c->SetWidth(77);
  c->Title()->SetCaption("Caption");
  grid->SetDataSource(memSrc);
  c->OptimizeWidth();
  EXPECT_EQ(c->Width(), 77) << "an inactive link leaves even the title unmeasured";
  mem->Open();
  c->OptimizeWidth();
  EXPECT_EQ(c->Width(), Width(c->Title()->Font(), "Caption") + 4);
}

TEST_F(Fitting, TheWalkLeavesTheCurrentRecordAndTheVisibleRows) {
  Names(60, [](int i) { return "name " + IntToStr(i); });
  const int rows = grid->DataLink()->RecordCount();
  ASSERT_GT(rows, 3);
  mem->MoveBy(30);  // the window follows; the current record sits on its last row
  mem->MoveBy(-2);
  const int recNo = mem->RecNo(), active = grid->DataLink()->ActiveRecord(), row = grid->Row();
  int events = 0;
  grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumnEh*, TGridDrawState) { ++events; };
  Fit();
  EXPECT_EQ(mem->RecNo(), recNo);
  EXPECT_EQ(grid->DataLink()->ActiveRecord(), active);
  EXPECT_EQ(grid->Row(), row);
  EXPECT_FALSE(mem->ControlsDisabled());
  EXPECT_EQ(events, 0) << "nothing is drawn while measuring";

  // A failing read stops the walk: the position comes back and no width changes.
  const int width = Column()->Width();
  int seen = 0;
  Column()->OnGetCellParams = [&](TObject*, bool, TColCellParamsEh*) {
    if (++seen == 5) throw Exception("unreadable");
  };
  EXPECT_THROW(Fit(), Exception);
  EXPECT_EQ(mem->RecNo(), recNo);
  EXPECT_EQ(grid->DataLink()->ActiveRecord(), active);
  EXPECT_FALSE(mem->ControlsDisabled());
  EXPECT_EQ(Column()->Width(), width);
}

}  // namespace
}  // namespace dbgridtest
