#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/data/workbook.h"
#include "platform/data/workbook_io.h"
#include "tests/platform/data/xlsx_fixture.h"
#include "tests/support/quiet_fork.h"
#include "tests/support/tempdir.h"
#include "tests/support/utf8_forms.h"

#include <freexl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class WorkbookTest : public ::testing::Test {
 protected:
  // A file name of the system (code page 936) inside the temporary directory.
  AnsiString File(const AnsiString& name) const { return tmp_.File(name); }

  static void WriteBytes(const AnsiString& file, const std::vector<Byte>& bytes) {
    std::ofstream out(HostPath(file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<Byte> ReadBytes(const AnsiString& file) {
    std::ifstream in(HostPath(file), std::ios::binary);
    return std::vector<Byte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  testsupport::TTempDir tmp_;
  fs::path dir_ = tmp_.HostDir();
};

// A cell as freexl sees it, for comparisons made without our reader.
struct TRawCell {
  int Type;
  double Number;
  std::string Utf8;
};

struct TRawSheet {
  std::string Name;
  unsigned Rows = 0;
  unsigned short Cols = 0;
  std::map<std::pair<int, int>, TRawCell> Cells;
};

std::vector<TRawSheet> ReadWithFreexl(const AnsiString& file) {
  const void* h = nullptr;
  std::vector<TRawSheet> out;
  int rc = freexl_open(HostPath(file).c_str(), &h);
  EXPECT_EQ(rc, FREEXL_OK);
  if (rc != FREEXL_OK) {
    freexl_close(h);
    return out;
  }
  unsigned count = 0;
  freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
  for (unsigned i = 0; i < count; ++i) {
    TRawSheet s;
    const char* name = nullptr;
    freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name);
    s.Name = name ? name : "";
    freexl_select_active_worksheet(h, static_cast<unsigned short>(i));
    freexl_worksheet_dimensions(h, &s.Rows, &s.Cols);
    for (unsigned r = 0; r < s.Rows; ++r)
      for (unsigned c = 0; c < s.Cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, r, static_cast<unsigned short>(c), &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
          continue;
        TRawCell cell{v.type, 0, {}};
        if (v.type == FREEXL_CELL_INT) cell.Number = v.value.int_value;
        else if (v.type == FREEXL_CELL_DOUBLE) cell.Number = v.value.double_value;
        else cell.Utf8 = v.value.text_value;
        s.Cells[{static_cast<int>(r) + 1, static_cast<int>(c) + 1}] = cell;
      }
    out.push_back(std::move(s));
  }
  freexl_close(h);
  return out;
}

// The raw freexl view must match the model cell for cell.
void ExpectSameAsFreexl(const TWorkbook& book, const std::vector<TRawSheet>& raw) {
  ASSERT_EQ(raw.size(), static_cast<size_t>(book.SheetCount()));
  for (int i = 0; i < book.SheetCount(); ++i) {
    const TWorksheet& s = book.Sheet(i);
    EXPECT_EQ(raw[i].Name, AnsiToUtf8(s.Name()));
    ASSERT_EQ(raw[i].Cells.size(), s.Cells().size()) << s.Name();
    for (const auto& [pos, cell] : s.Cells()) {
      auto it = raw[i].Cells.find(pos);
      ASSERT_NE(it, raw[i].Cells.end()) << pos.first << "," << pos.second;
      if (cell.Kind == ckText) {
        EXPECT_EQ(it->second.Type, FREEXL_CELL_SST_TEXT);
        EXPECT_EQ(it->second.Utf8, AnsiToUtf8(cell.Text)) << pos.first << "," << pos.second;
      } else {
        EXPECT_TRUE(it->second.Type == FREEXL_CELL_DOUBLE || it->second.Type == FREEXL_CELL_INT);
        EXPECT_EQ(it->second.Number, cell.Number);
      }
    }
  }
}

void ExpectSameCells(const TWorkbook& a, const TWorkbook& b) {
  ASSERT_EQ(a.SheetCount(), b.SheetCount());
  for (int i = 0; i < a.SheetCount(); ++i) {
    EXPECT_EQ(a.Sheet(i).Name(), b.Sheet(i).Name());
    const auto& ca = a.Sheet(i).Cells();
    const auto& cb = b.Sheet(i).Cells();
    EXPECT_EQ(ca.size(), cb.size()) << "sheet " << i;
    int reported = 0;
    for (const auto& [pos, cell] : ca) {
      auto it = cb.find(pos);
      if ((it == cb.end() || !(it->second == cell)) && reported++ < 5)
        ADD_FAILURE() << "sheet " << i << " cell (" << pos.first << ", " << pos.second
                      << "): " << AnsiToUtf8(cell.AsText()).substr(0, 60) << " | "
                      << (it == cb.end() ? "absent" : AnsiToUtf8(it->second.AsText()).substr(0, 60));
    }
  }
}

const char* const Headings[16] = {"姓名",  "号码1", "号码2",    "号码3", "号码4", "号码5", "号码6", "号码7",
                                  "号码8", "Email", "homepage", "备注",  "单位",  "部门",  "职务",  "分组"};

// A Chinese text of n characters that differs with 'seed'.
AnsiString ChineseText(int n, int seed) {
  static const char* const chars[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄",
                                      "电", "话", "本", "智", "能", "塔", "维", "号"};
  AnsiString s;
  for (int i = 0; i < n; ++i) s += chars[(i * 7 + seed) % 16];
  return s + IntToStr(seed);
}

// ---------------------------------------------------------------------------------

TEST_F(WorkbookTest, TwoSheetsRoundTripThroughFreexl) {
  TWorkbook book;
  TWorksheet& contacts = book.AddSheet("塔维智能电话本");
  for (int c = 0; c < 16; ++c) contacts.SetText(1, c + 1, Headings[c]);
  contacts.SetText(2, 1, "张三");
  contacts.SetText(2, 2, "13800138000");  // a number kept as text keeps its form
  contacts.SetNumber(2, 3, 13800138000.0);
  contacts.SetText(2, 10, "zhang@example.com");
  contacts.SetText(2, 11, "Café crème");  // Latin-1: one byte a character
  contacts.SetText(2, 12, "￥5 备注");
  contacts.SetText(2, 16, "同事");
  contacts.SetText(3, 1, "Smith");
  contacts.SetNumber(3, 2, -12.375);
  contacts.SetNumber(3, 3, 0);
  contacts.SetNumber(3, 4, 1e-300);
  // Continued from the SST record into a CONTINUE record. freexl reads no text that runs
  // over more than two records; longer ones are checked with our reader below.
  AnsiString longText = ChineseText(4000, 1) + "end";
  contacts.SetText(3, 12, longText);
  contacts.SetText(5, 1, "张三");  // a repeated string, and row 4 left empty
  TWorksheet& second = book.AddSheet("导入模板 (2)");
  second.SetText(7, 200, "远处的格子");
  second.SetNumber(300, 256, 42);  // the last column of an .xls sheet

  AnsiString file = File("通讯录.xls");
  book.SaveToFile(file);

  std::vector<Byte> bytes = ReadBytes(file);
  ASSERT_GE(bytes.size(), 512u * 9);
  EXPECT_EQ(bytes.size() % 512, 0u);

  ExpectSameAsFreexl(book, ReadWithFreexl(file));
  TWorkbook back = TWorkbook::LoadFromFile(file);
  ExpectSameCells(book, back);
  EXPECT_EQ(back.Sheet(0).Text(3, 12), longText);
  EXPECT_EQ(back.Sheet(0).Text(2, 3), "13800138000");
  EXPECT_EQ(back.Sheet(0).Text(4, 1), "");
  EXPECT_EQ(back.FindSheet("导入模板 (2)"), &back.Sheet(1));
}

// Enough distinct strings for the shared string table to need many CONTINUE records,
// with strings split at the record boundaries in both of their storage forms.
TEST_F(WorkbookTest, LongSheetOfChineseTextSplitsSharedStrings) {
  TWorkbook book;
  TWorksheet& s = book.AddSheet("塔维智能电话本");
  for (int r = 1; r <= 5000; ++r) {
    s.SetText(r, 1, ChineseText(3 + r % 41, r));
    s.SetText(r, 2, "latin-" + IntToStr(r * 7919) + AnsiString(r % 29, 'x'));
    s.SetNumber(r, 3, r * 1.5);
  }
  AnsiString file = File("long.xls");
  book.SaveToFile(file);

  // Walk the records: the SST must continue, and every EXTSST bucket must point at the
  // header of the string it indexes.
  std::vector<Byte> bytes = ReadBytes(file);
  auto u16 = [&](size_t at) { return unsigned(bytes[at] | (bytes[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at) | (u16(at + 2) << 16)); };
  const size_t base = 512;  // the workbook stream begins at sector 0
  size_t at = base, continues = 0;
  std::vector<std::pair<uint32_t, unsigned>> buckets;
  unsigned perBucket = 0;
  for (;;) {
    unsigned type = u16(at), len = u16(at + 2);
    ASSERT_LE(len, 8224u);
    if (type == 0x003C) ++continues;
    if (type == 0x00FF) {
      perBucket = u16(at + 4);
      for (unsigned k = 0; k + 8 <= len - 2; k += 8) buckets.push_back({u32(at + 6 + k), u16(at + 10 + k)});
    }
    at += 4 + len;
    if (type == 0x000A) break;
  }
  EXPECT_GT(continues, 10u);
  ASSERT_FALSE(buckets.empty());
  // Unique strings in order of first use: row by row, column 1 then 2.
  for (size_t b = 0; b < buckets.size(); ++b) {
    size_t index = b * perBucket;
    int row = static_cast<int>(index / 2) + 1;
    AnsiString expected = s.Text(row, index % 2 ? 2 : 1);
    size_t pos = base + buckets[b].first;
    EXPECT_EQ(u16(pos), AnsiToWide(expected).size()) << "bucket " << b;
    EXPECT_EQ(bytes[pos + 2], index % 2 ? 0 : 1) << "bucket " << b;
  }

  ExpectSameAsFreexl(book, ReadWithFreexl(file));
  ExpectSameCells(book, TWorkbook::LoadFromFile(file));
}

// Past 109 FAT sectors the compound file needs DIFAT sectors.
TEST_F(WorkbookTest, LargeWorkbookUsesDifat) {
  TWorkbook book;
  TWorksheet& s = book.AddSheet("大表");
  for (int r = 1; r <= 40000; ++r)
    for (int c = 1; c <= 3; ++c) s.SetText(r, c, ChineseText(40, r * 3 + c));
  AnsiString file = File("big.xls");
  book.SaveToFile(file);
  EXPECT_GT(FileSizeOf(file), 109LL * 128 * 512);

  const void* h = nullptr;
  ASSERT_EQ(freexl_open_info(HostPath(file).c_str(), &h), FREEXL_OK);
  unsigned fatEntries = 0;
  freexl_get_info(h, FREEXL_CFBF_FAT_COUNT, &fatEntries);
  freexl_close(h);
  EXPECT_GT(fatEntries, 109u * 128);

  TWorkbook back = TWorkbook::LoadFromFile(file);
  ExpectSameCells(book, back);
}

TEST_F(WorkbookTest, PasteSplitsTabsAndLines) {
  TWorksheet s("Sheet1");
  // As the grid export puts it: every item followed by TAB, every line ended by CR LF.
  s.PasteText("姓名\t号码1\t\r\n张三\t\t010-1234\t\r\nLF\tonly\nCR\r\t\tlast");
  EXPECT_EQ(s.Text(1, 1), "姓名");
  EXPECT_EQ(s.Text(1, 2), "号码1");
  EXPECT_EQ(s.Cell(1, 3).Kind, ckEmpty);
  EXPECT_EQ(s.Text(2, 1), "张三");
  EXPECT_EQ(s.Cell(2, 2).Kind, ckEmpty);
  EXPECT_EQ(s.Text(2, 3), "010-1234");  // text stays text: the leading zero survives
  EXPECT_EQ(s.Text(3, 2), "only");
  EXPECT_EQ(s.Text(4, 1), "CR");
  EXPECT_EQ(s.Text(5, 3), "last");
  EXPECT_EQ(s.RowCount(), 5);
  EXPECT_EQ(s.ColCount(), 3);

  TWorksheet t("Sheet1");
  t.PasteText("a\tb\r\n", 3, 2);
  EXPECT_EQ(t.Text(3, 2), "a");
  EXPECT_EQ(t.Text(3, 3), "b");
  EXPECT_EQ(t.RowCount(), 3);  // the final line break adds no row
  EXPECT_EQ(t.Cells().size(), 2u);
}

TEST_F(WorkbookTest, CellsAndSheetNamesAreChecked) {
  TWorksheet s("Sheet1");
  s.SetNumber(1, 1, 3);
  EXPECT_EQ(s.Text(1, 1), "3");
  s.SetNumber(1, 1, 2.5);
  EXPECT_EQ(s.Text(1, 1), "2.5");
  s.SetText(1, 1, "");
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_THROW(s.SetNumber(1, 1, std::nan("")), EWorkbookError);
  EXPECT_THROW(s.SetNumber(1, 1, INFINITY), EWorkbookError);
  EXPECT_THROW(s.SetText(0, 1, "x"), EWorkbookError);
  EXPECT_THROW(s.Cell(1, 0), EWorkbookError);

  const char* const bad[] = {
      "",    "a:b", "a/b", "a\\b", "a?b",
      "a*b", "[a]", "'a",  "a'",   "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二"};
  for (const char* name : bad) EXPECT_THROW(TWorksheet{name}, EWorkbookError) << name;
  TWorksheet ok("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一");  // 31
  EXPECT_NO_THROW(ok.SetName("Jo's list"));

  TWorkbook book;
  EXPECT_THROW(book.SaveToBytes(), EWorkbookError);  // no sheet
  book.AddSheet("Sheet1");
  EXPECT_THROW(book.AddSheet("SHEET1"), EWorkbookError);
  book.AddSheet("Sheet2").SetText(65537, 1, "too low");
  EXPECT_THROW(book.SaveToBytes(), EWorkbookError);
  book.Sheet(1).Clear();
  book.Sheet(1).SetText(1, 257, "too far right");
  EXPECT_THROW(book.SaveToBytes(), EWorkbookError);
  book.Sheet(1).Clear();
  book.Sheet(1).SetText(1, 1, AnsiString(32768, 'a'));
  EXPECT_THROW(book.SaveToBytes(), EWorkbookError);
  // The longest texts run over several CONTINUE records, in both storage forms.
  book.Sheet(1).SetText(1, 1, AnsiString(32767, 'a'));
  book.Sheet(1).SetText(2, 1, ChineseText(32760, 3));
  book.Sheet(1).SetText(3, 1, "after them");
  book.Sheet(1).SetText(65536, 1, "the last row");
  AnsiString file = File("limits.xls");
  book.SaveToFile(file);
  TWorkbook back = TWorkbook::LoadFromFile(file);
  ExpectSameCells(book, back);
  book.Sheet(1).SetName("sheet1");  // renamed onto its neighbour
  EXPECT_THROW(book.SaveToBytes(), EWorkbookError);
}

// What "select ... into [excel 8.0;database=F].[S]" relies on.
TEST_F(WorkbookTest, WriteSheetToFileCreatesOrAddsButNeverClobbers) {
  AnsiString file = File("空白模板.xls");
  TWorksheet tmpl("塔维智能电话本导入模板");
  for (int c = 0; c < 16; ++c) tmpl.SetText(1, c + 1, Headings[c]);
  TWorkbook::WriteSheetToFile(file, tmpl);
  TWorkbook back = TWorkbook::LoadFromFile(file);
  ExpectSameAsFreexl(back, ReadWithFreexl(file));  // a short stream, padded
  ASSERT_EQ(back.SheetCount(), 1);
  EXPECT_EQ(back.Sheet(0).Name(), "塔维智能电话本导入模板");
  EXPECT_EQ(back.Sheet(0).RowCount(), 1);
  EXPECT_EQ(back.Sheet(0).Text(1, 16), "分组");

  TWorksheet data("塔维智能电话本");
  data.SetText(1, 1, "姓名");
  data.SetText(2, 1, "李四");
  TWorkbook::WriteSheetToFile(file, data);
  back = TWorkbook::LoadFromFile(file);
  ASSERT_EQ(back.SheetCount(), 2);
  EXPECT_EQ(back.Sheet(0).Text(1, 16), "分组");
  EXPECT_EQ(back.Sheet(1).Text(2, 1), "李四");

  std::vector<Byte> before = ReadBytes(file);
  EXPECT_THROW(TWorkbook::WriteSheetToFile(file, data), EWorkbookError);
  EXPECT_EQ(ReadBytes(file), before);

  AnsiString text = File("notes.xls");
  WriteBytes(text, {'h', 'e', 'l', 'l', 'o'});
  EXPECT_THROW(TWorkbook::WriteSheetToFile(text, data), EWorkbookError);
  EXPECT_EQ(ReadBytes(text).size(), 5u);

  // Saving over a file replaces it.
  TWorkbook one;
  one.AddSheet("Sheet1").SetText(1, 1, "new");
  one.SaveToFile(file);
  back = TWorkbook::LoadFromFile(file);
  ASSERT_EQ(back.SheetCount(), 1);
  EXPECT_EQ(back.Sheet(0).Text(1, 1), "new");
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().string().find(".~"), std::string::npos) << "temporary file left";

  EXPECT_THROW(one.SaveToFile(File("missing-dir/x.xls")), EFCreateError);
}

// ---------------------------------------------------------------------------------
// Tables streamed into workbooks

// Rows 1..Rows of a name (code page 936) and its number; how often it was read from its
// first row.
class TNumberedRows : public TTableSource {
 public:
  explicit TNumberedRows(int Rows) : rows_(Rows) {}
  void Rewind() override {
    next_ = 0;
    ++Readings;
  }
  bool NextRow(std::vector<TTableValue>& Row) override {
    if (next_ >= rows_) return false;
    ++next_;
    name_ = "名" + IntToStr(next_);
    Row = {{TTableValue::tvText, name_.data(), name_.size(), 0},
           {TTableValue::tvNumber, nullptr, 0, static_cast<double>(next_)}};
    return true;
  }
  int Readings = 0;

 private:
  int rows_, next_ = 0;
  AnsiString name_;
};

// Rows given whole, in UTF-8 as a database hands them over.
class TGivenRows : public TTableSource {
 public:
  explicit TGivenRows(std::vector<std::vector<std::string>> Rows) : rows_(std::move(Rows)) {}
  void Rewind() override {
    next_ = 0;
    ++Readings;
  }
  bool NextRow(std::vector<TTableValue>& Row) override {
    if (next_ >= rows_.size()) return false;
    Row.clear();
    for (const std::string& v : rows_[next_++]) Row.push_back({TTableValue::tvUtf8, v.data(), v.size(), 0});
    return true;
  }
  int Readings = 0;

 private:
  std::vector<std::vector<std::string>> rows_;
  size_t next_ = 0;
};

// A table past a sheet's rows failed at row 65,537. At each size around a sheet's rows
// every row is written once and in order, 65,535 a sheet under the headings, read back by
// freexl and by the row reader; a table of no rows is its headings. The rows are read
// twice: measured, then written.
TEST_F(WorkbookTest, TableRowsGoOnFurtherSheetsUnderTheirHeadings) {
  const AnsiString file = File("表.xls");
  for (const int n : {0, 1, 65534, 65535, 65536, 131070, 131071, 196606}) {
    SCOPED_TRACE(n);
    TNumberedRows rows(n);
    EXPECT_EQ(WriteXlsFile(file, {{nullptr, "联系人", {"姓名", "序号"}, &rows}}), n);
    EXPECT_EQ(rows.Readings, 2);
    const int sheets = std::max(1, (n + 65534) / 65535);

    const void* h = nullptr;
    ASSERT_EQ(freexl_open(HostPath(file).c_str(), &h), FREEXL_OK);
    unsigned count = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    EXPECT_EQ(count, static_cast<unsigned>(sheets));
    int k = 0;
    for (unsigned i = 0; i < count; ++i) {
      const char* name = nullptr;
      freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name);
      EXPECT_EQ(Utf8ToAnsi(name), i == 0 ? AnsiString("联系人") : "联系人 (" + IntToStr(i + 1) + ")");
      freexl_select_active_worksheet(h, static_cast<unsigned short>(i));
      unsigned rowCount = 0;
      unsigned short colCount = 0;
      freexl_worksheet_dimensions(h, &rowCount, &colCount);
      EXPECT_EQ(rowCount, static_cast<unsigned>(1 + std::min(n - k, 65535)));
      EXPECT_EQ(colCount, 2);
      FreeXL_CellValue v;
      freexl_get_cell_value(h, 0, 1, &v);
      EXPECT_EQ(v.type == FREEXL_CELL_TEXT ? Utf8ToAnsi(v.value.text_value) : AnsiString(), "序号");
      for (unsigned r = 1; r < rowCount; ++r) {
        ++k;
        freexl_get_cell_value(h, r, 0, &v);
        const AnsiString text = v.type == FREEXL_CELL_TEXT ? Utf8ToAnsi(v.value.text_value) : AnsiString();
        freexl_get_cell_value(h, r, 1, &v);
        const double number = v.type == FREEXL_CELL_INT ? v.value.int_value : v.value.double_value;
        if (text != "名" + IntToStr(k) || number != k) {
          ADD_FAILURE() << "row " << k << ": " << AnsiToUtf8(text) << " " << number;
          break;
        }
      }
    }
    freexl_close(h);
    EXPECT_EQ(k, n);

    TWorkbookReader reader(file);
    ASSERT_EQ(reader.SheetCount(), sheets);
    k = 0;
    for (int i = 0; i < sheets; ++i) {
      int expected = 1;
      reader.ReadRows(i, [&](int Row, const std::vector<TCell>& Cells) {
        EXPECT_EQ(Row, expected++);
        if (Row == 1) return !(Cells != std::vector<TCell>{{ckText, "姓名", 0}, {ckText, "序号", 0}});
        ++k;
        return Cells == std::vector<TCell>{{ckText, "名" + IntToStr(k), 0}, {ckNumber, "", static_cast<double>(k)}};
      });
      EXPECT_EQ(expected, 2 + std::min(n - 65535 * i, 65535));
    }
    EXPECT_EQ(k, n);
  }
}

// The names of the sheets a table goes on to stay within a sheet name's 31 characters.
TEST(WorkbookNames, ContinuedSheetsAreNumberedWithinANamesLength) {
  const struct {
    const char* name;
    int k;
    const char* expected;
  } cases[] = {
      {"塔维智能电话本", 2, "塔维智能电话本 (2)"},
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八", 9,
       "一二三四五六七八九十一二三四五六七八九十一二三四五六七 (9)"},
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", 16,
       "一二三四五六七八九十一二三四五六七八九十一二三四五六 (16)"},
      {"ab", 65535, "ab (65535)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ContinuedSheetName(c.name, c.k), c.expected) << c.name;
}

// Each text in the form a cell record keeps it: one byte a character when none is above
// 0xFF, UTF-16 otherwise (pairs beyond it), bytes that are no UTF-8 as U+FFFD; a text
// longer than a LABEL record holds in the shared strings, continued past its records,
// read back by freexl where it reads them and by our reader everywhere.
TEST_F(WorkbookTest, StreamedTextsKeepEveryCharacterInTheFormTheyFit) {
  auto u8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string han = u8(u8"塔");
  const struct {
    std::string utf8;
    std::u16string expected;
    bool shared;  // in the shared strings
  } cases[] = {
      {"plain ASCII", u"plain ASCII", false},
      {u8(u8"Café crème"), u"Café crème", false},
      {u8(u8"张三 13800138000"), u"张三 13800138000", false},
      {u8(u8"笑\U0001F600"), u"笑\U0001F600", false},
      {"a\xFF"
       "b\xC0\xAF"
       "c\xE4\xB8",
       u"a\uFFFDb\uFFFD\uFFFDc\uFFFD", false},
      {std::string(8215, 'x'), std::u16string(8215, u'x'), false},
      {std::string(8216, 'x'), std::u16string(8216, u'x'), true},
      {repeat(han, 4107), std::u16string(4107, u'塔'), false},
      {repeat(han, 4108), std::u16string(4108, u'塔'), true},
      {std::string(5000, 'y') + u8(u8"é"), std::u16string(5000, u'y') + u"é", false},
      {repeat(han, 32767), std::u16string(32767, u'塔'), true},
      {std::string(32767, 'z'), std::u16string(32767, u'z'), true},
  };
  std::vector<std::vector<std::string>> given;
  for (const auto& c : cases) given.push_back({c.utf8, "", "after"});
  TGivenRows rows(given);
  const AnsiString file = File("texts.xls");
  EXPECT_EQ(WriteXlsFile(file, {{nullptr, "T", {"text", "none", "next"}, &rows}}), static_cast<int64_t>(given.size()));
  EXPECT_EQ(rows.Readings, 3) << "measured, the long texts, the rows";

  std::vector<TCell> cells;
  TWorkbookReader reader(file);
  int row = 0;
  reader.ReadRows(0, [&](int Row, const std::vector<TCell>& Cells) {
    row = Row;
    if (Row == 1) return true;
    const auto& c = cases[static_cast<size_t>(Row - 2)];
    EXPECT_EQ(Cells.size(), 3u) << Row;
    EXPECT_EQ(Cells[0].Text, WideToAnsi(c.expected)) << Row;
    EXPECT_EQ(Cells[1].Kind, ckEmpty) << Row;
    EXPECT_EQ(Cells[2].Text, "after") << Row;
    return true;
  });
  EXPECT_EQ(row, static_cast<int>(given.size()) + 1);

  // The stream's records: a LABEL of one byte a character, a LABELSST for each shared one.
  const std::vector<Byte> bytes = ReadBytes(file);
  const std::vector<Byte> latin = {'C', 'a', 'f', 0xE9, ' ', 'c', 'r', 0xE8, 'm', 'e'};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), latin.begin(), latin.end()), bytes.end());
  size_t shared = 0;
  for (size_t at = 512; at + 4 <= bytes.size();) {
    const unsigned type = bytes[at] | (bytes[at + 1] << 8), len = bytes[at + 2] | (bytes[at + 3] << 8);
    ASSERT_LE(len, 8224u);
    if (type == 0x00FD) ++shared;
    at += 4 + len;
    if (type == 0 && len == 0) break;  // the padding after the last EOF
  }
  EXPECT_EQ(shared,
            static_cast<size_t>(std::count_if(std::begin(cases), std::end(cases), [](auto& c) { return c.shared; })));

  // freexl, which reads no text beyond two records, the others from a file of their own:
  // a text past two records in the same shared strings read its own memory unset, and
  // the test failed now and then under load.
  std::vector<std::vector<std::string>> fitting;
  std::vector<std::u16string> expected;
  for (const auto& c : cases)
    if (c.expected.size() <= 8216 || !c.shared) {
      fitting.push_back({c.utf8, "", "after"});
      expected.push_back(c.expected);
    }
  TGivenRows fittingRows(fitting);
  const AnsiString fitFile = File("fitting.xls");
  ASSERT_EQ(WriteXlsFile(fitFile, {{nullptr, "T", {"text", "none", "next"}, &fittingRows}}),
            static_cast<int64_t>(fitting.size()));
  const void* h = nullptr;
  ASSERT_EQ(freexl_open(HostPath(fitFile).c_str(), &h), FREEXL_OK);
  freexl_select_active_worksheet(h, 0);
  for (size_t i = 0; i < expected.size(); ++i) {
    FreeXL_CellValue v;
    ASSERT_EQ(freexl_get_cell_value(h, static_cast<unsigned>(i + 1), 0, &v), FREEXL_OK) << i;
    ASSERT_TRUE(v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT) << i;
    EXPECT_EQ(std::string(v.value.text_value), WideToUtf8(expected[i])) << i;
  }
  freexl_close(h);
}

// A table's texts, well or badly made, go into the workbook as the one reader reads them:
// freexl reads back each form's well-formed reading. (It hands texts over as C strings:
// the form with a NUL is left to the other tests.)
TEST_F(WorkbookTest, TableTextsAreReadByTheOneReader) {
  std::vector<std::vector<std::string>> given;
  std::vector<const testsupport::TUtf8Form*> forms;
  for (const testsupport::TUtf8Form& f : testsupport::Utf8Forms()) {
    if (f.Bytes.find('\0') != std::string_view::npos) continue;
    given.push_back({std::string(f.Bytes)});
    forms.push_back(&f);
  }
  TGivenRows rows(given);
  const AnsiString file = File("forms.xls");
  ASSERT_EQ(WriteXlsFile(file, {{nullptr, "T", {"text"}, &rows}}), static_cast<int64_t>(given.size()));
  const void* h = nullptr;
  ASSERT_EQ(freexl_open(HostPath(file).c_str(), &h), FREEXL_OK);
  freexl_select_active_worksheet(h, 0);
  for (size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(forms[i]->What);
    FreeXL_CellValue v;
    ASSERT_EQ(freexl_get_cell_value(h, static_cast<unsigned>(i + 1), 0, &v), FREEXL_OK);
    ASSERT_TRUE(v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(std::string(v.value.text_value), testsupport::Utf8Of(forms[i]->Read));
  }
  freexl_close(h);
}

// A sheet name taken, a name no sheet may have, a text longer than a cell keeps, a number
// that is none, a row beyond 256 columns, a workbook beyond the 4 GB of the format: each
// refused before the file is touched, the rows read only to measure them; the file that
// was there stays as it was.
TEST_F(WorkbookTest, WhatATableCannotBeIsRefusedBeforeItsFileIsTouched) {
  const AnsiString file = File("kept.xls");
  TWorkbook kept;
  kept.AddSheet("T (2)").SetText(1, 1, "kept");
  kept.SaveToFile(file);
  const std::vector<Byte> before = ReadBytes(file);

  // Rows of one value each, or of many.
  struct TValueRows : TTableSource {
    std::vector<TTableValue> Row;
    int Rows = 1, Readings = 0, Next = 0;
    void Rewind() override {
      Next = 0;
      ++Readings;
    }
    bool NextRow(std::vector<TTableValue>& R) override {
      if (Next++ >= Rows) return false;
      R = Row;
      return true;
    }
  };
  const std::string tooLong(32768, 'a');
  const AnsiString longAnsi(32768, 'b');
  TValueRows text, ansi, nan, wide, many;
  text.Row = {{TTableValue::tvUtf8, tooLong.data(), tooLong.size(), 0}};
  ansi.Row = {{TTableValue::tvText, longAnsi.data(), longAnsi.size(), 0}};
  nan.Row = {{TTableValue::tvNumber, nullptr, 0, std::nan("")}};
  wide.Row.assign(257, {TTableValue::tvNumber, nullptr, 0, 1});
  many.Rows = 65536;
  many.Row = {{TTableValue::tvNumber, nullptr, 0, 1}};
  const struct {
    const char* why;
    AnsiString name;
    TValueRows* rows;
  } cases[] = {
      {"a text of 32,768 characters", "T", &text},
      {"the same in code page 936", "T", &ansi},
      {"not a number", "T", &nan},
      {"257 columns", "T", &wide},
      {"its second sheet's name taken", "T", &many},
      {"a name with a colon", "T:1", &text},
  };
  for (const auto& c : cases) {
    c.rows->Readings = 0;
    EXPECT_THROW(TWorkbook::WriteTableToFile(file, c.name, {"h"}, *c.rows), EWorkbookError) << c.why;
    EXPECT_LE(c.rows->Readings, 1) << c.why;
    EXPECT_EQ(ReadBytes(file), before) << c.why;
    if (c.rows == &many) continue;  // a name taken only in that file
    EXPECT_THROW(WriteXlsFile(File("new.xls"), {{nullptr, c.name, {"h"}, c.rows}}), EWorkbookError) << c.why;
    EXPECT_FALSE(fs::exists(HostPath(File("new.xls")))) << c.why;
  }
  // The workbook's own sheet name twice, without the file.
  TNumberedRows two(65536);
  EXPECT_THROW(WriteXlsFile(File("new.xls"), {{nullptr, "T (2)", {"h"}, &two}, {nullptr, "T", {"h"}, &two}}),
               EWorkbookError);
  EXPECT_FALSE(fs::exists(HostPath(File("new.xls"))));

  // Texts that each fit a record, in cells enough to pass 4 GB: measured by their lengths
  // alone they might fit; measured whole they do not.
  const std::string filler(4107, 'q');
  TValueRows huge;
  huge.Row.assign(256, {TTableValue::tvUtf8, filler.data(), filler.size(), 0});
  huge.Rows = 4100;
  EXPECT_THROW(WriteXlsFile(File("new.xls"), {{nullptr, "T", {"h"}, &huge}}), EWorkbookTooLarge);
  EXPECT_EQ(huge.Readings, 2) << "its lengths, then its texts";
  EXPECT_FALSE(fs::exists(HostPath(File("new.xls"))));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << "temporary file left";
}

// ---------------------------------------------------------------------------------
// .xls files as other programs write them

// BIFF records built by hand, for the record kinds our writer never uses.
class TRecords {
 public:
  std::vector<Byte> b;
  TRecords& Begin(unsigned type) {
    U16(type);
    U16(0);
    start_ = b.size();
    return *this;
  }
  TRecords& End() {
    size_t len = b.size() - start_;
    b[start_ - 2] = len & 0xFF;
    b[start_ - 1] = (len >> 8) & 0xFF;
    return *this;
  }
  TRecords& U8(unsigned v) {
    b.push_back(static_cast<Byte>(v));
    return *this;
  }
  TRecords& U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  TRecords& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  TRecords& F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return U32(static_cast<uint32_t>(u)).U32(static_cast<uint32_t>(u >> 32));
  }
  TRecords& Wide(const std::u16string& w) {
    for (char16_t c : w) U16(c);
    return *this;
  }
  TRecords& Bytes(const std::string& s) {
    for (char c : s) U8(static_cast<unsigned char>(c));
    return *this;
  }
  // A cell record's row, column (1-based here) and XF.
  TRecords& Cell(unsigned type, int row, int col, unsigned xf) { return Begin(type).U16(row - 1).U16(col - 1).U16(xf); }
  size_t Size() const { return b.size(); }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
  }

 private:
  size_t start_ = 0;
};

std::vector<Byte> Biff8AsExcelWritesIt(bool date1904) {
  TRecords r;
  r.Begin(0x0809).U16(0x0600).U16(0x0005).U16(0x0DBB).U16(0x07CC).U32(0).U32(6).End();
  r.Begin(0x0042).U16(1200).End();
  r.Begin(0x0022).U16(date1904 ? 1 : 0).End();
  r.Begin(0x041E).U16(164).U16(12).U8(0).Bytes("yyyy\\-mm\\-dd").End();
  r.Begin(0x041E).U16(165).U16(4).U8(0).Bytes("0.00").End();
  r.Begin(0x041E).U16(166).U16(5).U8(1).Wide(u"\"日期\"0").End();  // quoted letters
  const unsigned formats[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 164, 165, 166, 20};
  for (unsigned f : formats) {
    r.Begin(0x00E0).U16(0).U16(f);
    for (int i = 0; i < 16; ++i) r.U8(0);
    r.End();
  }
  r.Begin(0x0085);
  size_t sheetAt = r.Size();
  r.U32(0).U16(0x0000).U8(2).U8(1).Wide(u"数据").End();
  r.Begin(0x0085);
  size_t chartAt = r.Size();
  r.U32(0).U16(0x0200).U8(1).U8(0).Bytes("C").End();  // a chart sheet
  // SST: a plain string, a rich one whose formatting runs fall into the CONTINUE
  // record, and one with a phonetic block.
  r.Begin(0x00FC).U32(4).U32(3);
  r.U16(2).U8(1).Wide(u"普通");
  r.U16(2).U8(0x08).U16(2).Bytes("AB").End();
  r.Begin(0x003C).U32(0x00010000).U32(0x00050001);
  r.U16(2).U8(0x05).U32(6).Wide(u"张三").U32(0xDEADBEEF).U16(0xFFFF).End();
  r.Begin(0x000A).End();

  r.Patch32(sheetAt, static_cast<uint32_t>(r.Size()));
  r.Begin(0x0809).U16(0x0600).U16(0x0010).U16(0x0DBB).U16(0x07CC).U32(0).U32(6).End();
  r.Begin(0x0200).U32(0).U32(7).U16(0).U16(5).U16(0).End();
  r.Cell(0x027E, 1, 1, 15).U32((42 << 2) | 2).End();    // RK integer
  r.Cell(0x027E, 1, 2, 15).U32((1234 << 2) | 3).End();  // RK integer / 100
  r.Cell(0x027E, 1, 3, 15).U32(0x3FE00000).End();       // RK float 0.5
  r.Cell(0x00BD, 2, 1, 15).U32((1 << 2) | 2).U16(16).U32((45418 << 2) | 2).U16(18).U32((7 << 2) | 2).U16(2).End();
  for (int c = 1; c <= 3; ++c) r.Cell(0x00FD, 3, c, 15).U32(c - 1).End();
  r.Cell(0x0204, 4, 1, 15).U16(2).U8(1).Wide(u"标签").End();
  r.Cell(0x0203, 5, 1, 17).F64(45418.75).End();
  r.Cell(0x0203, 5, 2, 20).F64(0.5).End();
  r.Cell(0x0203, 5, 3, 19).F64(3).End();
  auto formula = [&](int col, std::initializer_list<unsigned> result) -> TRecords& {
    r.Cell(0x0006, 6, col, 15);
    for (unsigned v : result) r.U8(v);
    return r.U16(0).U32(0).U16(0).End();
  };
  r.Cell(0x0006, 6, 1, 15).F64(2.5).U16(0).U32(0).U16(0).End();
  formula(2, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF});
  r.Begin(0x0207).U16(3).U8(0).Bytes("abc").End();
  formula(3, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF});
  formula(4, {2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF});
  formula(5, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF});
  r.Cell(0x0205, 7, 1, 15).U8(0).U8(0).End();
  r.Cell(0x0205, 7, 2, 15).U8(0x2A).U8(1).End();
  // A chart embedded in the sheet: its records are no cells of the sheet.
  r.Begin(0x0809).U16(0x0600).U16(0x0020).U16(0).U16(0).U32(0).U32(6).End();
  r.Cell(0x0203, 10, 1, 15).F64(99).End();
  r.Begin(0x000A).End();
  r.Begin(0x000A).End();

  r.Patch32(chartAt, static_cast<uint32_t>(r.Size()));
  r.Begin(0x0809).U16(0x0600).U16(0x0020).U16(0).U16(0).U32(0).U32(6).End();
  r.Begin(0x000A).End();
  return r.b;
}

// A compound file that keeps its small stream in the mini stream, as some writers do.
std::vector<Byte> MiniStreamCompound(const std::vector<Byte>& stream, const std::u16string& name) {
  const uint32_t endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF;
  size_t minis = (stream.size() + 63) / 64, container = (minis * 64 + 511) / 512;
  TRecords o;
  const Byte sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (Byte c : sig) o.U8(c);
  for (int i = 0; i < 16; ++i) o.U8(0);
  o.U16(0x3E).U16(3).U16(0xFFFE).U16(9).U16(6).U16(0).U32(0).U32(0);
  o.U32(1).U32(1).U32(0).U32(4096).U32(2).U32(1).U32(endOfChain).U32(0);
  o.U32(0);
  for (int i = 1; i < 109; ++i) o.U32(free);
  // Sector 0: the FAT. 1: the directory. 2: the mini FAT. 3...: the mini stream.
  o.U32(0xFFFFFFFD).U32(endOfChain).U32(endOfChain);
  for (size_t i = 0; i < container; ++i) o.U32(i + 1 < container ? 3 + i + 1 : endOfChain);
  for (size_t i = 3 + container; i < 128; ++i) o.U32(free);
  auto entry = [&](const std::u16string& n, unsigned type, uint32_t child, uint32_t start, uint32_t size) {
    for (size_t i = 0; i < 32; ++i) o.U16(i < n.size() ? n[i] : 0);
    o.U16(n.empty() ? 0 : (n.size() + 1) * 2).U8(type).U8(1).U32(free).U32(free).U32(child);
    for (int i = 0; i < 36; ++i) o.U8(0);
    o.U32(start).U32(size).U32(0);
  };
  entry(u"Root Entry", 5, 1, 3, static_cast<uint32_t>(minis * 64));
  entry(name, 2, free, 0, static_cast<uint32_t>(stream.size()));
  entry(u"", 0, free, 0, 0);
  entry(u"", 0, free, 0, 0);
  for (size_t i = 0; i < 128; ++i) o.U32(i < minis ? (i + 1 < minis ? i + 1 : endOfChain) : free);
  std::vector<Byte> out = o.b;
  out.insert(out.end(), stream.begin(), stream.end());
  out.resize(512 + (3 + container) * 512, 0);
  return out;
}

TEST_F(WorkbookTest, ReadsTheRecordsOtherProgramsWrite) {
  for (bool date1904 : {false, true}) {
    TWorkbook book = TWorkbook::LoadFromBytes(workbook_io::WrapCompound(Biff8AsExcelWritesIt(date1904)), "x");
    ASSERT_EQ(book.SheetCount(), 1);  // the chart sheet holds no cells
    const TWorksheet& s = book.Sheet(0);
    EXPECT_EQ(s.Name(), "数据");
    TDateTime day = EncodeDate(2024, 5, 6) + (date1904 ? 1462 : 0);
    struct {
      int Row, Col;
      TCell Expected;
    } const cases[] = {
        {1, 1, {ckNumber, "", 42}},
        {1, 2, {ckNumber, "", 12.34}},
        {1, 3, {ckNumber, "", 0.5}},
        {2, 1, {ckNumber, "", 1}},
        {2, 2, {ckText, DateTimeToStr(day), 0}},
        {2, 3, {ckNumber, "", 7}},
        {3, 1, {ckText, "普通", 0}},
        {3, 2, {ckText, "AB", 0}},
        {3, 3, {ckText, "张三", 0}},
        {4, 1, {ckText, "标签", 0}},
        {5, 1, {ckText, DateTimeToStr(day + 0.75), 0}},
        {5, 2, {ckText, TimeToStr(0.5), 0}},
        {5, 3, {ckNumber, "", 3}},
        {6, 1, {ckNumber, "", 2.5}},
        {6, 2, {ckText, "abc", 0}},
        {6, 3, {ckText, "TRUE", 0}},
        {6, 4, {ckText, "#DIV/0!", 0}},
        {6, 5, {ckEmpty, "", 0}},
        {7, 1, {ckText, "FALSE", 0}},
        {7, 2, {ckText, "#N/A", 0}},
        {10, 1, {ckEmpty, "", 0}},
    };
    for (const auto& c : cases)
      EXPECT_EQ(s.Cell(c.Row, c.Col), c.Expected)
          << c.Row << "," << c.Col << ": " << AnsiToUtf8(s.Text(c.Row, c.Col)) << " 1904=" << date1904;
    EXPECT_EQ(s.Cells().size(), 19u);
  }

  // An Excel 5.0/95 workbook: text in the code page, the stream in the mini stream.
  TRecords r;
  r.Begin(0x0809).U16(0x0500).U16(0x0005).U16(0).U16(0).U32(0).U32(0).End();
  r.Begin(0x0042).U16(936).End();
  r.Begin(0x0085);
  size_t sheetAt = r.Size();
  r.U32(0).U16(0).U8(4).Bytes("表一").End();
  r.Begin(0x000A).End();
  r.Patch32(sheetAt, static_cast<uint32_t>(r.Size()));
  r.Begin(0x0809).U16(0x0500).U16(0x0010).U16(0).U16(0).U32(0).U32(0).End();
  r.Cell(0x0204, 1, 1, 15).U16(4).Bytes("张三").End();
  r.Cell(0x0203, 1, 2, 15).F64(-3.25).End();
  r.Begin(0x000A).End();
  TWorkbook old = TWorkbook::LoadFromBytes(MiniStreamCompound(r.b, u"Book"), "x");
  ASSERT_EQ(old.SheetCount(), 1);
  EXPECT_EQ(old.Sheet(0).Name(), "表一");
  EXPECT_EQ(old.Sheet(0).Text(1, 1), "张三");
  EXPECT_EQ(old.Sheet(0).Cell(1, 2).Number, -3.25);
  // A password, which the file's records cannot be read without.
  std::vector<Byte> locked = Biff8AsExcelWritesIt(false);
  TRecords pass;
  pass.Begin(0x002F).U16(0).U16(0).U16(0).End();
  locked.insert(locked.begin() + 20, pass.b.begin(), pass.b.end());
  EXPECT_THROW(TWorkbook::LoadFromBytes(workbook_io::WrapCompound(locked), "x"), EWorkbookError);
}

// Which number formats show a date: a number in "General" (a format some writers store
// by its code) came in as a date, 3.5 as "1900-1-3 12:00:00".
TEST(WorkbookFormats, OnlyDateAndTimeCodesShowDates) {
  const struct {
    const char* code;
    bool date;
  } cases[] = {
      {"General", false},
      {"general", false},
      {"0.00", false},
      {"0.0E+00", false},
      {"#,##0", false},
      {"@", false},
      {"\"Mr\"General", false},
      {"[Red]0.00", false},
      {"yyyy-m-d", true},
      {"h:mm", true},
      {"[h]:mm", true},
      {"d-mmm", true},
      {"e", true},
      {"General;yyyy", false},
      {"[$-804]General", false},
  };
  for (const auto& c : cases) EXPECT_EQ(workbook_io::IsDateFormatCode(c.code), c.date) << c.code;
}

// ---------------------------------------------------------------------------------
// .xlsx

TEST_F(WorkbookTest, ReadsXlsx) {
  AnsiString file = File("导入.xls");  // told apart by content, not by its name
  WriteBytes(file, MakeZip(XlsxParts()));
  TWorkbook book = TWorkbook::LoadFromFile(file);
  ASSERT_EQ(book.SheetCount(), 2);  // the chart sheet holds no cells
  EXPECT_EQ(book.Sheet(0).Name(), "塔维智能电话本");
  EXPECT_EQ(book.Sheet(1).Name(), "第二页 & more");
  const TWorksheet& s = book.Sheet(0);
  EXPECT_EQ(s.Text(1, 1), "姓名");
  EXPECT_EQ(s.Text(1, 2), "号码1");
  EXPECT_EQ(s.Text(2, 1), " 张三 ");
  EXPECT_EQ(s.Cell(2, 2).Kind, ckNumber);
  EXPECT_EQ(s.Cell(2, 2).Number, 13800138000.0);
  EXPECT_EQ(s.Text(2, 2), "13800138000");
  EXPECT_EQ(s.Cell(2, 3).Number, -125);
  EXPECT_EQ(s.Text(2, 5), "TRUE");
  EXPECT_EQ(s.Text(3, 1), "王五");
  EXPECT_EQ(s.Text(3, 3), DateToStr(EncodeDate(2024, 5, 6)));
  EXPECT_EQ(s.Text(3, 4), DateTimeToStr(EncodeDate(2024, 5, 6) + EncodeTime(12, 0, 0, 0)));
  EXPECT_EQ(s.Text(3, 6), "公式");
  EXPECT_EQ(s.Text(12, 28), "a <b> & 中文 line\r\ntwo");
  EXPECT_EQ(s.Cell(12, 29).Kind, ckEmpty);  // an empty shared string
  EXPECT_EQ(s.Cell(12, 30).Kind, ckEmpty);
  EXPECT_EQ(s.Cell(12, 31).Number, 7);  // a text format shows no date
  EXPECT_EQ(s.RowCount(), 12);
  EXPECT_EQ(book.Sheet(1).Cell(1, 1).Number, 1);
}

// The rows a reader hands over: each row's number and its cells' texts ("" empty).
using TRowTexts = std::vector<std::pair<int, std::vector<AnsiString>>>;
TRowTexts RowsRead(TWorkbookReader& reader, int sheet, int stopAfter = -1) {
  TRowTexts rows;
  reader.ReadRows(sheet, [&](int Row, const std::vector<TCell>& Cells) {
    std::vector<AnsiString> texts;
    for (const TCell& c : Cells) texts.push_back(c.AsText());
    rows.push_back({Row, texts});
    return static_cast<int>(rows.size()) != stopAfter;
  });
  return rows;
}

// The row reader hands each row of a sheet once, in order, its cells in their columns,
// however the file holds them: rows out of order (put in order in memory), several cells
// in one record, a formula's text after it, an .xlsx file; it stops where it is told to,
// and a file cut short while it is read is refused as damaged, never read past.
TEST_F(WorkbookTest, TheRowReaderHandsEachRowOnceInOrder) {
  TRecords r;
  r.Begin(0x0809).U16(0x0600).U16(0x0005).U16(0x0DBB).U16(0x07CC).U32(0).U32(6).End();
  r.Begin(0x0085);
  const size_t sheetAt = r.Size();
  r.U32(0).U16(0).U8(1).U8(0).Bytes("S").End();
  r.Begin(0x000A).End();
  r.Patch32(sheetAt, static_cast<uint32_t>(r.Size()));
  r.Begin(0x0809).U16(0x0600).U16(0x0010).U16(0x0DBB).U16(0x07CC).U32(0).U32(6).End();
  r.Cell(0x0204, 3, 1, 15).U16(1).U8(1).Wide(u"乙").End();
  r.Cell(0x00BD, 2, 2, 15).U32((1 << 2) | 2).U16(15).U32((2 << 2) | 2).U16(3).End();
  r.Cell(0x0204, 2, 1, 15).U16(1).U8(1).Wide(u"甲").End();
  r.Cell(0x0006, 5, 2, 15).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U16(0xFFFF).U16(0).U32(0).U16(0).End();
  r.Begin(0x0207).U16(2).U8(1).Wide(u"公式").End();
  r.Begin(0x000A).End();
  const AnsiString file = File("rows.xls");
  WriteBytes(file, workbook_io::WrapCompound(r.b));
  const TRowTexts sorted = {{2, {"甲", "1", "2"}}, {3, {"乙"}}, {5, {"", "公式"}}};
  {
    TWorkbookReader reader(file);
    ASSERT_EQ(reader.SheetCount(), 1);
    EXPECT_EQ(reader.SheetName(0), "S");
    EXPECT_EQ(RowsRead(reader, 0), sorted);
    EXPECT_EQ(RowsRead(reader, 0, 2), TRowTexts(sorted.begin(), sorted.begin() + 2));
    EXPECT_THROW(reader.ReadRows(1, [](int, const std::vector<TCell>&) { return true; }), EWorkbookError);
  }

  WriteBytes(file, MakeZip(XlsxParts()));
  {
    TWorkbookReader reader(file);
    ASSERT_EQ(reader.SheetCount(), 2);
    const TRowTexts rows = RowsRead(reader, 0, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, 1);
    EXPECT_EQ(rows[0].second[0], "姓名");
    EXPECT_EQ(rows[2].first, 3);
    EXPECT_EQ(rows[2].second[0], "王五");
  }

  TNumberedRows numbered(131071);
  WriteXlsFile(file, {{nullptr, "T", {"h"}, &numbered}});
  TWorkbookReader reader(file);
  EXPECT_EQ(RowsRead(reader, 2), (TRowTexts{{1, {"h"}}, {2, {"名131071", "131071"}}}));
  fs::resize_file(HostPath(file), fs::file_size(HostPath(file)) / 2);
  EXPECT_THROW(RowsRead(reader, 1), EWorkbookError);
}

// ---------------------------------------------------------------------------------
// Damaged files

TEST_F(WorkbookTest, DamagedFilesRaiseTheWorkbookError) {
  AnsiString file = File("bad.xls");
  EXPECT_THROW(TWorkbook::LoadFromFile(File("absent.xls")), EFOpenError);
  WriteBytes(file, {});
  EXPECT_THROW(TWorkbook::LoadFromFile(file), EWorkbookError);
  std::mt19937 rng(7);
  std::vector<Byte> garbage(3000);
  for (Byte& b : garbage) b = static_cast<Byte>(rng());
  WriteBytes(file, garbage);
  EXPECT_THROW(TWorkbook::LoadFromFile(file), EWorkbookError);
  // An archive that is no workbook.
  WriteBytes(file, MakeZip({{"readme.txt", "hello"}, {"data/x.xml", "<x/>"}}));
  EXPECT_THROW(TWorkbook::LoadFromFile(file), EWorkbookError);

  TWorkbook book;
  TWorksheet& s = book.AddSheet("塔维智能电话本");
  for (int r = 1; r <= 300; ++r) {
    s.SetText(r, 1, ChineseText(20, r));
    s.SetNumber(r, 2, r);
  }
  const std::vector<Byte> xls = book.SaveToBytes();
  const std::vector<Byte> xlsx = MakeZip(XlsxParts());
  for (const auto* good : {&xls, &xlsx}) {
    // Cut anywhere: always refused.
    for (size_t cut : {size_t(4), size_t(100), size_t(511), size_t(512), good->size() / 3, good->size() / 2,
                       good->size() - 512, good->size() - 1}) {
      WriteBytes(file, std::vector<Byte>(good->begin(), good->begin() + cut));
      EXPECT_THROW(TWorkbook::LoadFromFile(file), EWorkbookError) << "cut at " << cut;
    }
    // Bytes changed anywhere: read or refused, never a crash.
    for (int round = 0; round < 500; ++round) {
      std::vector<Byte> bad = *good;
      for (int k = 0; k < 1 + round % 4; ++k) bad[rng() % bad.size()] = static_cast<Byte>(rng());
      try {
        TWorkbook::LoadFromBytes(bad, "bad");
      } catch (const EWorkbookError&) {}
    }
  }
}

// ---------------------------------------------------------------------------------
// Workbooks beyond their bounds

// The small workbook's parts with its first sheet's XML replaced.
std::vector<std::pair<std::string, std::string>> PartsWithSheet(const std::string& rows) {
  auto parts = XlsxParts();
  for (auto& [name, text] : parts)
    if (name == "xl/worksheets/sheet1.xml") text = "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
  return parts;
}

// An .xls of one sheet: the globals' own records after the sheet's, then the cells.
std::vector<Byte> XlsOfOneSheet(const std::function<void(TRecords&)>& Globals,
                                const std::function<void(TRecords&)>& Cells) {
  TRecords r;
  r.Begin(0x0809).U16(0x0600).U16(0x0005).U16(0x0DBB).U16(0x07CC).U32(0).U32(6).End();
  r.Begin(0x0085);
  const size_t sheetAt = r.Size();
  r.U32(0).U16(0).U8(6).U8(0).Bytes("Sheet1").End();
  Globals(r);
  r.Begin(0x000A).End();
  r.Patch32(sheetAt, static_cast<uint32_t>(r.Size()));
  r.Begin(0x0809).U16(0x0600).U16(0x0010).U16(0x0DBB).U16(0x07CC).U32(0).U32(6).End();
  Cells(r);
  r.Begin(0x000A).End();
  return workbook_io::WrapCompound(r.b);
}

// The small workbook with a first sheet of 'head', 'blanks' spaces and 'tail'.
std::vector<Byte> XlsxWithBlanks(const std::string& head, size_t blanks, const std::string& tail) {
  std::vector<TZipEntry> entries;
  for (const auto& [name, text] : XlsxParts())
    if (name != "xl/worksheets/sheet1.xml") entries.push_back(PackEntry(name, text, false));
  entries.push_back(BlanksEntry("xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + head, blanks,
                                tail + "</sheetData></worksheet>"));
  return ZipOf(entries);
}

std::string Repeated(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Rows, columns and texts past what the formats hold are refused as too large, naming
// the file and the bound; up to the bound they are read.
TEST_F(WorkbookTest, WorkbooksBeyondTheirFormatsBoundsAreRefusedWithTheReason) {
  const AnsiString name = "大.xlsx";
  const std::string rows = "The workbook file '大.xlsx' has rows beyond row 1048576";
  const std::string columns = "The workbook file '大.xlsx' has columns beyond column ";
  const std::string text = "The workbook file '大.xlsx' holds a text longer than 32767 characters";
  auto inlineText = [](const std::string& t) {
    return R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + t + "</t></is></c></row>";
  };
  auto noGlobals = [](TRecords&) {};
  const struct {
    const char* What;
    std::vector<Byte> File;
    std::string Reason;
  } cases[] = {
      {"a row number past the last", MakeZip(PartsWithSheet(R"(<row r="1048577"><c><v>1</v></c></row>)")), rows},
      {"a cell reference past the last row", MakeZip(PartsWithSheet(R"(<row><c r="A1048577"><v>1</v></c></row>)")),
       rows},
      {"a row number of more digits than an int", MakeZip(PartsWithSheet(R"(<row r="99999999999"/>)")), rows},
      {"a cell past the last column", MakeZip(PartsWithSheet(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")),
       columns + "16384"},
      {"an inline text one character too long", MakeZip(PartsWithSheet(inlineText(std::string(32768, 'x')))), text},
      {"a text too long only once its references are read",
       MakeZip(PartsWithSheet(R"(<row r="1"><c r="A1" t="str"><v>)" + Repeated("&#20013;", 32768) + "</v></c></row>")),
       text},
      {"15 MB of blanks in a cell's text, refused before they are copied",
       XlsxWithBlanks(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)", 15u << 20, "</t></is></c></row>"), text},
      {"an .xls cell in column 257",
       XlsOfOneSheet(noGlobals, [](TRecords& r) { r.Cell(0x0204, 1, 257, 15).U16(1).U8(0).Bytes("x").End(); }),
       columns + "256"},
      {"an .xls run of numbers past column 256",
       XlsOfOneSheet(
           noGlobals,
           [](TRecords& r) { r.Cell(0x00BD, 1, 255, 15).U32(2).U16(15).U32(2).U16(15).U32(2).U16(257).End(); }),
       columns + "256"},
      {"an .xls shared text one character too long",
       XlsOfOneSheet(
           [](TRecords& r) { r.Begin(0x00FC).U32(1).U32(1).U16(32768).U8(0).Bytes(std::string(32768, 'x')).End(); },
           [](TRecords& r) { r.Cell(0x00FD, 1, 1, 15).U32(0).End(); }),
       text},
  };
  for (const auto& c : cases) {
    try {
      TWorkbook::LoadFromBytes(c.File, name);
      ADD_FAILURE() << c.What << ": read";
    } catch (const EWorkbookTooLarge& e) {
      EXPECT_EQ(e.Message(), c.Reason) << c.What << ": " << AnsiToUtf8(e.Message());
    } catch (const EWorkbookError& e) {
      ADD_FAILURE() << c.What << ": " << AnsiToUtf8(e.Message());
    }
  }

  // Up to the bounds everything is read.
  const std::string longest = Repeated(U8(u8"中"), 32767);
  TWorkbook book = TWorkbook::LoadFromBytes(
      MakeZip(PartsWithSheet(inlineText(longest) + R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)")), name);
  EXPECT_EQ(book.Sheet(0).Text(1, 1), Utf8ToAnsi(longest));
  EXPECT_EQ(book.Sheet(0).Cell(MaxSheetRows, MaxSheetCols).Number, 2);
  book = TWorkbook::LoadFromBytes(
      XlsOfOneSheet(
          noGlobals,
          [](TRecords& r) { r.Cell(0x0204, 65536, 256, 15).U16(32767).U8(0).Bytes(std::string(32767, 'y')).End(); }),
      name);
  EXPECT_EQ(book.Sheet(0).Text(XlsMaxRows, XlsMaxCols), std::string(32767, 'y'));
}

// A text of 32,767 characters shared by 8,200 cells is 537 MB of cells in memory from a
// file of 300 kB: refused once the cells read cost more than a workbook may.
TEST_F(WorkbookTest, ASharedTextCopiedIntoEveryCellIsRefusedBeyondWhatAWorkbookMayCost) {
  auto parts = XlsxParts();
  std::string cells;
  for (int r = 1; r <= 8200; ++r) cells += "<row r=\"" + std::to_string(r) + R"("><c t="s"><v>0</v></c></row>)";
  for (auto& [name, text] : parts) {
    if (name == "xl/sharedStrings.xml") text = "<sst><si><t>" + Repeated(U8(u8"中"), 32767) + "</t></si></sst>";
    if (name == "xl/worksheets/sheet1.xml") text = "<worksheet><sheetData>" + cells + "</sheetData></worksheet>";
  }
  try {
    TWorkbook::LoadFromBytes(MakeZip(parts), "shared.xlsx");
    ADD_FAILURE() << "read";
  } catch (const EWorkbookTooLarge& e) {
    EXPECT_EQ(e.Message(), "The workbook file 'shared.xlsx' holds more cells and text than 512 MB of memory take");
  }
}

// What reading costs in a child process of its own: whether it was refused as too
// large, and how far its resident size grew meanwhile.
struct TReadCost {
  bool Refused = false;
  long GrowthKb = -1;
  int Rows = 0;
};

TReadCost ReadInChild(const std::vector<Byte>& file) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = testsupport::QuietFork();
  if (pid == 0) {
    close(fds[0]);
    TReadCost cost;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    try {
      cost.Rows = TWorkbook::LoadFromBytes(file, "crafted.xlsx").Sheet(0).RowCount();
    } catch (const EWorkbookTooLarge&) {
      cost.Refused = true;
    } catch (...) {}
    getrusage(RUSAGE_SELF, &after);
    cost.GrowthKb = after.ru_maxrss - before.ru_maxrss;
    const ssize_t written = write(fds[1], &cost, sizeof cost);
    _exit(written == sizeof cost ? 0 : 1);
  }
  close(fds[1]);
  TReadCost cost;
  if (pid < 0 || read(fds[0], &cost, sizeof cost) != sizeof cost) cost = TReadCost();
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return cost;
}

// A sheet of blanks packs a thousand times: a file of half a megabyte held 450 MB of
// them and took 30 to 42 seconds and 1.26 GB to read (and more than the memory there
// was under a limit of 1.5 GB). Parts too large, or packed far tighter than cells pack,
// are refused before they are inflated; blanks between the cells are never copied.
TEST_F(WorkbookTest, ACraftedWorkbookOfBlanksIsRefusedWithoutInflatingIt) {
  const struct {
    const char* What;
    size_t Blanks;
    bool Refused;
  } cases[] = {
      {"450 MB of blanks", 450u << 20, true},
      {"200 MB of blanks, within the size a part may have", 200u << 20, true},
      {"15 MB of blanks, read", 15u << 20, false},
  };
  for (const auto& c : cases) {
    const std::vector<Byte> file =
        XlsxWithBlanks(R"(<row r="1"><c><v>1</v></c></row>)", c.Blanks, R"(<row r="2"><c><v>2</v></c></row>)");
    EXPECT_LT(file.size(), c.Blanks / 500) << c.What << ": the file is small";
    const TReadCost cost = ReadInChild(file);
    EXPECT_EQ(cost.Refused, c.Refused) << c.What;
    if (!c.Refused) {
      EXPECT_EQ(cost.Rows, 2) << c.What;
    }
    EXPECT_GE(cost.GrowthKb, 0) << c.What << ": the child reported";
    EXPECT_LT(cost.GrowthKb, 100 * 1024) << c.What;
  }
}

}  // namespace
