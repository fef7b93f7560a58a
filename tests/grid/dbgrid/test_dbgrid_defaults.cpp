// The grid-wide column defaults, the drop-down box settings of a column without its
// drop-down grid, and stored widths and column order read back through the column
// interceptors.
#include "tests/support/grid/dbgrid_fixture.h"

#include "platform/core/owned.h"

namespace dbgridtest {
namespace {

// Fixture for column settings. A test calls ThreeColumns or NewGrid first, because the other
// helpers work on the grid these create.
class ColumnDefaults : public DBGridTest {
 protected:
  // Three stored columns a, b, c over a data set with those fields.
  void ThreeColumns() {
    MemData({{"a", ftString, 10}, {"b", ftString, 10}, {"c", ftString, 10}});
    NewGrid();
    // The columns are added by field name before the data source is attached, so their order a, b,
    // c comes from this loop.
    for (const char* n : {"a", "b", "c"}) grid->Columns()->Add()->SetFieldName(n);
    grid->SetDataSource(memSrc);
  }
  // Joins the field names in column index order, so "cab" means that c stands first.
  AnsiString Order() {
    AnsiString r;
    for (int i = 0; i < grid->Columns()->Count(); ++i) r += grid->Columns()->GetColumn(i)->FieldName();
    return r;
  }
  // Feeds one "Name=value" line to the target the way stored properties are read. The list is
  // freed on return, and the result tells whether the read succeeded.
  bool Read(TObject* target, const char* line) {
    TOwned<TStringList> values(new TStringList);
    values->Add(line);
    return ReadPropertiesIntercepted(target, values.get());
  }
};

TEST_F(ColumnDefaults, UnassignedTitleAlignmentFollowsTheMultiTitleSwitch) {
  NewGrid();
  TColumnTitleDefValuesEh* t = grid->ColumnDefValues()->Title();
  EXPECT_EQ(taLeftJustify, t->Alignment());
  grid->SetUseMultiTitle(true);
  EXPECT_EQ(taCenter, t->Alignment());
  grid->SetUseMultiTitle(false);
  EXPECT_EQ(taLeftJustify, t->Alignment());
  // Two switches have changed the alignment read, yet it still counts as unassigned. Only the
  // explicit set below fixes it against the next switch.
  EXPECT_FALSE(t->AlignmentAssigned());
  t->SetAlignment(taRightJustify);
  grid->SetUseMultiTitle(true);
  EXPECT_EQ(taRightJustify, t->Alignment());
  EXPECT_EQ(grid->FixedColor(), t->Color());
}

TEST_F(ColumnDefaults, CopyingDefaultsCopiesAssignedTitleValuesOnly) {
  NewGrid();
  TColumnDefValuesEh source(grid);
  TColumnDefValuesEh target(grid);
  // Copying an untouched title must not turn its computed color and alignment into assigned
  // values, or the target would stop following its grid.
  target.Title()->Assign(source.Title());
  EXPECT_FALSE(target.Title()->ColorAssigned());
  EXPECT_FALSE(target.Title()->AlignmentAssigned());
  source.Title()->SetColor(clRed);
  source.SetAutoDropDown(true);
  source.SetAlwaysShowEditButton(true);
  // Layout, HighlightRequired and the footer's settings stay behind.
  source.SetLayout(tlBottom);
  source.SetHighlightRequired(true);
  source.Footer()->SetToolTips(true);
  target.Assign(&source);
  EXPECT_TRUE(target.Title()->ColorAssigned());
  EXPECT_EQ(clRed, target.Title()->Color());
  EXPECT_TRUE(target.AutoDropDown());
  EXPECT_TRUE(target.AlwaysShowEditButton());
  EXPECT_EQ(tlTop, target.Layout());
  EXPECT_FALSE(target.HighlightRequired());
  EXPECT_FALSE(target.Footer()->ToolTips());
}

TEST_F(ColumnDefaults, ADropDownBoxWithoutItsGridReadsEmpty) {
  NewGrid();
  TColumnDropDownBoxEh* box = grid->Columns()->Add()->DropDownBox();
  EXPECT_EQ(nullptr, box->Columns());
  EXPECT_EQ(nullptr, box->ColumnDefValues());
  EXPECT_TRUE(box->Options().Empty());
  EXPECT_FALSE(box->SortLocal());
  // With no drop-down grid to hold it, the value set is dropped and the next read is still false.
  box->SetSortLocal(true);
  EXPECT_FALSE(box->SortLocal());
  EXPECT_TRUE(box->AutoFitColWidths());
  TColumnDropDownBoxEh loose(nullptr);
  loose.SetOptions({dlgRowLinesEh});
  EXPECT_TRUE(loose.Options().Empty());
}

TEST_F(ColumnDefaults, AStoredWidthOfAFittedGridChangesOnlyTheBaseWidth) {
  ThreeColumns();
  TColumnEh* b = grid->Columns()->GetColumn(1);
  ASSERT_TRUE(Read(b, "Width=90"));
  EXPECT_EQ(90, b->Width());
  grid->SetAutoFitColWidths(true);
  Pump();
  // Taken after the pump, as the fitted width that the second read must leave alone: 33 goes to
  // AutoFitBaseWidth, while Width stays as shown.
  const int shown = b->Width();
  ASSERT_TRUE(Read(b, "Width=33"));
  EXPECT_EQ(33, b->AutoFitBaseWidth);
  EXPECT_EQ(shown, b->Width());
}

TEST_F(ColumnDefaults, TheStoredColumnOrderMovesColumnsOneByOne) {
  ThreeColumns();
  TColumnsEhPropertyInterceptor reader;
  reader.Create(grid->Columns());
  EXPECT_EQ("\"a\",\"b\",\"c\"", reader.ColumnsIndex());
  struct {
    const char* stored;
    const char* order;
  } cases[] = {
      {"ColumnsIndex=\"c\",\"a\",\"b\"", "cab"},
      // An unknown name keeps its place in the list; letter case must match.
      {"ColumnsIndex=\"x\",\"b\"", "abc"},
      {"ColumnsIndex=\"B\",\"c\"", "acb"},
  };
  for (const auto& c : cases) {
    // Each case starts again from abc, so no case depends on the one before. In the second, "x"
    // uses up index 0 and b is already at 1; in the third, "B" matches nothing and c moves to 1,
    // giving acb.
    ASSERT_TRUE(Read(grid->Columns(), "ColumnsIndex=a,b,c"));
    ASSERT_EQ("abc", Order());
    ASSERT_TRUE(Read(grid->Columns(), c.stored));
    EXPECT_EQ(c.order, Order()) << c.stored;
  }
}

}  // namespace
}  // namespace dbgridtest
