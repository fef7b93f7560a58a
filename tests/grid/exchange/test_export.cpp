// What the export walks (the selection, or everything), its footer totals, the bytes of
// the delimited formats and the file it replaces.
#include "exchange_fixture.h"

#include <filesystem>
#include <fstream>

namespace exchangetest {
namespace {

class Exporting : public ExchangeTest {
 protected:
  TDBGridEh* Letters() {
    TDBGridEh* g = LettersGrid({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}, {"a4", "b4", "c4"}});
    g->SetOptions(g->Options() + dgMultiSelect);
    data = g->DataSource()->DataSet();
    return g;
  }
  AnsiString BookmarkOf(int RecNo) {
    data->SetRecNo(RecNo);
    return data->Bookmark();
  }
  std::string Text(TCustomDBGridEh* Grid, bool All = false) {
    return Export(TDBGridEhExportAsText::StaticClass(), Grid, All);
  }
  TDataSet* data = nullptr;
};

TEST_F(Exporting, TheSelectionDecidesWhatIsWritten) {
  TDBGridEh* g = Letters();
  // Nothing selected: the current cell alone, without a line break, and the position kept.
  data->SetRecNo(2);
  g->SetCurrentColumnIndex(1);
  EXPECT_EQ(Text(g), "b2");
  EXPECT_EQ(data->RecNo(), 2);
  // Records in the order they were selected.
  data->SetRecNo(3);
  g->SelectedRows()->SelectCurrentRow(true);
  data->SetRecNo(1);
  g->SelectedRows()->SelectCurrentRow(true);
  ASSERT_EQ(g->Selection()->SelectionType(), gstRecordBookmarks);
  EXPECT_EQ(Text(g), "a1\tb1\tc1\r\na3\tb3\tc3");
  // A rectangle, by its corners in any order.
  g->Selection()->Rect()->SelectCell(2, BookmarkOf(3), false);
  g->Selection()->Rect()->SelectCell(1, BookmarkOf(2), true);
  ASSERT_EQ(g->Selection()->SelectionType(), gstRectangle);
  EXPECT_EQ(Text(g), "b2\tc2\r\nb3\tc3");
  // Columns, in the grid's order.
  g->Selection()->Columns()->SelectColumn(g->Columns()->GetColumn(2), false);
  g->Selection()->Columns()->SelectColumn(g->Columns()->GetColumn(0), true);
  EXPECT_EQ(Text(g), "a1\tc1\r\na2\tc2\r\na3\tc3\r\na4\tc4");
  // Everything; hidden columns are left out.
  g->Selection()->SelectAllRecords();
  g->Columns()->GetColumn(1)->SetVisible(false);
  const std::string all = "a1\tc1\r\na2\tc2\r\na3\tc3\r\na4\tc4";
  EXPECT_EQ(Text(g), all);
  // The export-all flag ignores whatever is selected.
  g->Selection()->Rect()->SelectCell(0, BookmarkOf(1), false);
  g->Selection()->Rect()->SelectCell(0, BookmarkOf(2), true);
  EXPECT_EQ(Text(g, true), all);
  g->Selection()->Clear();
  EXPECT_EQ(Text(g, true), all);
}

TEST_F(Exporting, TitlesFootersAndTheirTotals) {
  TDBGridEh* g = SourceGrid(true);
  g->SetFooterRowCount(2);
  TColumnEh* amount = g->Columns()->GetColumn(3);
  TColumnEh* qty = g->Columns()->GetColumn(4);
  amount->Footers()->Add();
  amount->Footers()->Add();
  amount->Footers()->Items(0)->SetValueType(fvtSum);
  amount->Footers()->Items(1)->SetValueType(fvtCount);
  qty->Footers()->Add();
  qty->Footers()->Add();
  qty->Footers()->Items(0)->SetValueType(fvtStaticText);
  qty->Footers()->Items(0)->SetValue("合计");
  qty->Footers()->Items(1)->SetValueType(fvtSum);
  for (TColumnEh* c : {amount, qty}) c->Title()->SetCaption(c->FieldName() + "\t列");
  g->SetOptions(g->Options() + dgMultiSelect);
  // Two selected records: the totals cover them, not the whole table; a null adds
  // nothing to a sum but counts.
  src->SetRecNo(2);
  g->SelectedRows()->SelectCurrentRow(true);
  src->SetRecNo(3);
  g->SelectedRows()->SelectCurrentRow(true);
  const std::string text = Export(TDBGridEhExportAsText::StaticClass(), g, false);
  const std::string lines[] = {
      "id\t姓名\t备注\t\"金额\t列\"\t\"数量\t列\"\t生日\t在职",
      "2\t李四\t\"制表\t符\"\t-0.25\t0\t2001-12-31 8:30:00\tFalse",
      "3\tTom\t\"第一行\r\n第二行\"\t\t\t\t",
      "\t\t\t-0.25\t合计\t\t",
      "\t\t\t2\t0\t\t",
  };
  std::string expected;
  for (const std::string& l : lines) expected += (expected.empty() ? "" : "\r\n") + l;
  EXPECT_EQ(AnsiToUtf8(text), AnsiToUtf8(expected));
  // No records: titles and zero totals.
  src->SetFilter("id < 0");
  src->SetFiltered(true);
  const std::string empty = Export(TDBGridEhExportAsText::StaticClass(), g, true);
  EXPECT_EQ(AnsiToUtf8(empty), AnsiToUtf8(lines[0] + "\r\n\t\t\t0\t合计\t\t\r\n\t\t\t0\t0\t\t"));
}

TEST_F(Exporting, CsvQuotesEveryValueAndDoublesItsQuotes) {
  TDBGridEh* g = LettersGrid({{"a\"b", "", "x;y"}});
  g->SetCurrentColumnIndex(0);
  EXPECT_EQ(Export(TDBGridEhExportAsCSV::StaticClass(), g, false), "\"a\"\"b\"");
  // The separator is ';' whatever the locale's list separator.
  TFormatSettings& fs = FormatSettings();
  const char list = fs.ListSeparator;
  fs.ListSeparator = '|';
  EXPECT_EQ(Export(TDBGridEhExportAsCSV::StaticClass(), g), "\"a\"\"b\";\"\";\"x;y\"");
  fs.ListSeparator = list;
}

TEST_F(Exporting, UnicodeTextIsLittleEndianUtf16WithoutTerminator) {
  TDBGridEh* g = LettersGrid({{"张三", "a\tb", ""}});
  EXPECT_EQ(Export(TDBGridEhExportAsUnicodeText::StaticClass(), g), Utf16Bytes(u"张三\t\"a\tb\"\t"));
}

TEST_F(Exporting, AFailedExportLeavesTheFileItReplacesAsItWas) {
  TDBGridEh* g = Letters();
  const AnsiString file = dir.File("导出.txt");
  TOwned<TDBGridEhExportAsText> e = MakeOwned<TDBGridEhExportAsText>();
  e->SetGrid(g);
  e->SaveToFile(file, true);
  const auto read = [&] {
    std::ifstream in(HostPath(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(), "a1\tb1\tc1\r\na2\tb2\tc2\r\na3\tb3\tc3\r\na4\tb4\tc4");
  // A cell event that fails half-way through.
  int cells = 0;
  g->OnGetCellParams = TGetCellEhParamsEvent([&](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {
    if (++cells == 5) throw EDatabaseError("磁盘已满");
  });
  EXPECT_THROW(e->SaveToFile(file, true), EDatabaseError);
  EXPECT_EQ(read(), "a1\tb1\tc1\r\na2\tb2\tc2\r\na3\tb3\tc3\r\na4\tb4\tc4");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.HostDir())) ++files;
  EXPECT_EQ(files, 2u);  // the database and the file
  // The walk put the grid back.
  EXPECT_FALSE(data->ControlsDisabled());
}

}  // namespace
}  // namespace exchangetest
