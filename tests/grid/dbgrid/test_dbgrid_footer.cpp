// Column footers with the grid's sum list: aggregates of a thousand records kept current
// through edits, footer items bound to the sum list, the footer texts by field type and
// the painted footer row.
#include "tests/support/grid/dbgrid_fixture.h"

namespace dbgridtest {
namespace {

// Each test calls Records first: it builds the table and the grid and sets amount and name, which
// are null until then. The sum list is left inactive, so a test that reads aggregates turns it on
// itself.
class Footers : public DBGridTest {
 protected:
  // n records: id 1..n, amount = id / 2 (every tenth null), a name.
  void Records(int n) {
    MemData({{"id", ftInteger, 0}, {"amount", ftFloat, 0}, {"name", ftString, 10}});
    mem->DisableControls();
    // Dividing by 2.0 keeps the halves: id 7 gives 3.5, while ids 10, 20 and so on give null. Sums
    // and averages therefore have gaps to skip.
    for (int i = 1; i <= n; ++i)
      AddRow({Variant(i), i % 10 == 0 ? Null() : Variant(i / 2.0), Variant(AnsiString("n") + IntToStr(i))});
    mem->EnableControls();
    mem->First();
    NewGrid(500, 300);
    grid->SetDataSource(memSrc);
    // Columns are added for amount and name; a test that needs id adds its own column.
    amount = grid->Columns()->Add();
    amount->SetFieldName("amount");
    name = grid->Columns()->Add();
    name->SetFieldName("name");
    grid->SetFooterRowCount(3);
    // Hooked up before a test can activate the sum list, so passes also counts the first full
    // pass.
    grid->OnSumListRecalcAll = TNotifyEvent(this, &Footers::Recalc);
  }
  void Recalc(TObject*) { ++passes; }
  // Scans strips one pixel wide from the left. A cell without ink returns r.Right, which compares
  // as further right than any text.
  int LeftmostInk(const TRect& r) {
    for (int x = r.Left; x < r.Right; ++x)
      if (DarkInk(TRect(x, r.Top, x + 1, r.Bottom)) > 0) return x;
    return r.Right;
  }
  AnsiString Text(TColumnEh* c, int row) {
    AnsiString t;
    grid->GetFooterValue(row, c, t);
    return t;
  }
  // Adds footers until index i exists, so asking for row 2 of an empty collection creates rows 0,
  // 1 and 2.
  TColumnFooterEh* FooterRow(TColumnEh* c, int i) {
    while (c->Footers()->Count() <= i) c->Footers()->Add();
    return c->Footers()->Items(i);
  }
  TColumnEh* amount = nullptr;
  TColumnEh* name = nullptr;
  int passes = 0;
};

TEST_F(Footers, SumAverageAndCountOfAThousandRecordsFollowEveryChange) {
  Records(1000);
  FooterRow(amount, 0)->SetValueType(fvtSum);
  FooterRow(amount, 1)->SetValueType(fvtAvg);
  FooterRow(amount, 2)->SetValueType(fvtCount);
  grid->SumList()->SetActive(true);
  // 1..1000 halved, less every tenth: (500500 - 50500) / 2 = 225000 over 900 values.
  EXPECT_EQ(Text(amount, 0), "225000");
  EXPECT_EQ(Text(amount, 1), "250");
  // The count takes records, the hundred with a null amount included, whereas the average above
  // divides by the 900 values.
  EXPECT_EQ(Text(amount, 2), "1000");
  // The baseline is taken after the first reads, so the comparison at the end covers just the
  // edit, the append and the delete.
  const int full = passes;

  mem->SetRecNo(10);  // a null amount becomes 50
  mem->Edit();
  // Filling a null moves both parts of the average: the sum becomes 225000 + 50 and the divisor
  // 900 + 1.
  mem->FieldByName("amount")->SetAsFloat(50);
  mem->Post();
  EXPECT_EQ(Text(amount, 0), "225050");
  EXPECT_EQ(Text(amount, 1), "249.778");  // 225050 / 901 to four decimals

  mem->Append();
  mem->FieldByName("id")->SetAsInteger(1001);
  mem->FieldByName("amount")->SetAsFloat(0.5);
  mem->Post();
  EXPECT_EQ(Text(amount, 0), "225050.5");
  EXPECT_EQ(Text(amount, 2), "1001");

  mem->SetRecNo(1);  // amount 0.5
  mem->Delete();
  EXPECT_EQ(Text(amount, 0), "225050");
  EXPECT_EQ(Text(amount, 2), "1000");
  EXPECT_EQ(passes, full) << "no full pass after the first";
}

TEST_F(Footers, EachFooterRowKeepsOneSumItemInStepWithItsSettings) {
  Records(3);
  TDBSumCollection* sums = grid->SumList()->SumCollection();
  // One footer for every row: the single Footer.
  amount->Footer()->SetValueType(fvtSum);
  // The item exists although the sum list was never activated; it comes and goes with the footer's
  // value type.
  ASSERT_EQ(sums->Count(), 1);
  TDBSum* item = amount->Footer()->SumItem();
  EXPECT_EQ(item->GroupOperation(), goSum);
  EXPECT_EQ(item->FieldName(), "amount") << "an empty footer field names the column's";
  amount->Footer()->SetValueType(fvtStaticText);
  EXPECT_EQ(sums->Count(), 0);
  EXPECT_EQ(amount->Footer()->SumItem(), nullptr);
  amount->Footer()->SetValueType(fvtCount);
  ASSERT_EQ(sums->Count(), 1);
  EXPECT_EQ(sums->Items(0)->GroupOperation(), goCount);
  // A count needs no field, so the column's name is not filled in as it is for a sum.
  EXPECT_TRUE(sums->Items(0)->FieldName().empty());
  // Renaming the column's field rebinds an aggregate without a field of its own.
  name->Footer()->SetValueType(fvtAvg);
  name->SetFieldName("id");
  EXPECT_EQ(name->Footer()->SumItem()->FieldName(), "id");
  name->Footer()->SetFieldName("amount");
  EXPECT_EQ(name->Footer()->SumItem()->FieldName(), "amount");
  // Freeing a footer frees its item.
  FooterRow(amount, 0)->SetValueType(fvtSum);
  // Three items: the count of amount's single Footer, the average of name's, and the sum of the
  // footer just added to the collection. Clearing the collection takes away the last one alone.
  EXPECT_EQ(sums->Count(), 3);
  amount->Footers()->Clear();
  EXPECT_EQ(sums->Count(), 2);
}

TEST_F(Footers, TextsFollowTheFieldTypeAndTheFormats) {
  Records(4);
  grid->SumList()->SetActive(true);
  TColumnEh* id = grid->Columns()->Add();
  id->SetFieldName("id");
  id->Footer()->SetValueType(fvtAvg);
  EXPECT_EQ(Text(id, 0), "2") << "an integer field's average as an integer (2.5 to even)";
  amount->Footer()->SetValueType(fvtSum);
  amount->Footer()->SetDisplayFormat("0.00");
  // 0.5 + 1 + 1.5 + 2 = 5, written by the footer's own format; with that format empty, the field's
  // currency setting decides below.
  EXPECT_EQ(Text(amount, 0), "5.00");
  static_cast<TFloatField*>(mem->FieldByName("amount"))->SetCurrency(true);
  amount->Footer()->SetDisplayFormat("");
  EXPECT_EQ(Text(amount, 0), CurrToStrF(Currency(5), ffCurrency, FormatSettings().CurrencyDecimals));
  name->Footer()->SetValueType(fvtCount);
  name->Footer()->SetDisplayFormat("#,##0 rows");
  EXPECT_EQ(Text(name, 0), "4 rows");
  // A missing field shows 0; the current record's value; a static text.
  EXPECT_THROW(amount->Footer()->SetFieldName("nosuch"), EDatabaseError) << "the full pass names the field";
  // The setter threw, yet the footer keeps the unknown field name, which is why the text is 0 and
  // the name is reset next.
  EXPECT_EQ(Text(amount, 0), "0");
  amount->Footer()->SetFieldName("");
  name->Footer()->SetDisplayFormat("");
  name->Footer()->SetValueType(fvtFieldValue);
  name->Footer()->SetFieldName("name");
  EXPECT_EQ(Text(name, 0), "n1");
  name->Footer()->SetValueType(fvtStaticText);
  name->Footer()->SetValue("total");
  EXPECT_EQ(Text(name, 0), "total");
}

TEST_F(Footers, TheFooterRowPaintsTheSumRightAlignedOnTheFooterColour) {
  Records(20);
  grid->SetFooterRowCount(1);
  grid->SetFooterColor(static_cast<TColor>(RGB(255, 255, 160)));
  amount->Footer()->SetValueType(fvtSum);
  grid->SumList()->SetActive(true);
  PaintNow();
  // The full row count includes the footer, so its last index is the single footer row.
  const int footerRow = grid->FullRowCount() - 1;
  const TRect cell = ScreenCell(grid->DataToRawColumn(amount->Index()), footerRow);
  // The bottom left corner lies away from the right-aligned text, so the pixel shows bare
  // background.
  EXPECT_EQ(Pixel(cell.Left + 2, cell.Bottom - 2), grid->FooterColor());
  // The sum of 0.5 .. 10 less 5 and 10: 90; written at the right of the cell.
  EXPECT_EQ(Text(amount, 0), "90");
  const TRect right(cell.Left + cell.Width() / 2, cell.Top, cell.Right, cell.Bottom);
  const TRect left(cell.Left, cell.Top, cell.Left + cell.Width() / 2, cell.Bottom);
  EXPECT_GT(DarkInk(right), 10);
  EXPECT_EQ(DarkInk(left), 0);
  const int before = LeftmostInk(cell);
  // The footer follows a change of the data.
  mem->First();
  mem->Edit();
  mem->FieldByName("amount")->SetAsFloat(1000);
  mem->Post();
  // The first amount was 0.5, so the sum is 90 - 0.5 + 1000.
  EXPECT_EQ(Text(amount, 0), "1089.5");
  PaintNow();
  EXPECT_LT(LeftmostInk(cell), before) << "the longer text starts further left";
  EXPECT_GT(LeftmostInk(cell), cell.Left);
}

TEST_F(Footers, AnInactiveSumListLeavesTheDataSetsEventsAlone) {
  Records(2);
  EXPECT_FALSE(grid->SumList()->Active());
  EXPECT_FALSE(mem->AfterPost);
  grid->SumList()->SetActive(true);
  // An active sum list hooks the data set's events to hear of changes, so AfterPost is set
  // although the test assigned no handler.
  EXPECT_TRUE(mem->AfterPost);
  grid->SetDataSource(nullptr);
  EXPECT_FALSE(mem->AfterPost) << "detaching gives the events back";
  EXPECT_EQ(grid->SumList()->DataSet(), nullptr);
}

}  // namespace
}  // namespace dbgridtest
