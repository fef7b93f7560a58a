// The exported files as other programs read them: the CSV through Python's csv module,
// the UTF-16 text through Python's strict decoder and csv module, and the RTF through a
// strict tokenizer of its control words.
#include "exchange_fixture.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace exchangetest {
namespace {

using TTable = std::vector<std::vector<std::string>>;

// Reads a delimited file with Python: one line per row, each cell as the hex of its
// UTF-8 bytes ("-" for an empty cell). A byte-order mark or bad quoting fails.
const char* const kPythonReader = R"(import csv, io, sys
path, encoding, delim = sys.argv[1], sys.argv[2], sys.argv[3]
with open(path, 'rb') as f:
    text = f.read().decode(encoding, errors='strict')
if text.startswith('\ufeff'):
    sys.exit('byte-order mark')
for row in csv.reader(io.StringIO(text, newline=''), delimiter=delim, quotechar='"', strict=True):
    print(' '.join(cell.encode('utf-8').hex() or '-' for cell in row))
)";

class Readers : public ExchangeTest {
 protected:
  // The grid's cells as it shows them (titles first), as UTF-8.
  TTable Shown(TDBGridEh* Grid) {
    TTable t;
    TColumnsEhList* cols = Grid->VisibleColumns();
    std::vector<std::string> titles;
    for (int i = 0; i < cols->Count(); ++i) titles.push_back(AnsiToUtf8(cols->Items(i)->Title()->Caption()));
    t.push_back(titles);
    TDataSet* ds = Grid->DataSource()->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < cols->Count(); ++i) row.push_back(AnsiToUtf8(cols->Items(i)->GetDisplayText()));
      t.push_back(row);
    }
    ds->First();
    return t;
  }

  // Python's reading of a file, or a failure message.
  TTable PythonRead(const AnsiString& File, const char* Encoding, const char* Delimiter, std::string& Failure) {
    const std::string script = dir.HostDir() + "/reader.py";
    std::ofstream(script) << kPythonReader;
    const std::string cmd = std::string(BRISQUELL_PYTHON3) + " '" + script + "' '" + HostPath(File) + "' " + Encoding +
                            " '" + Delimiter + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    if (pclose(p) != 0) Failure = out;
    TTable t;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> row;
      std::istringstream cells(line);
      for (std::string hex; cells >> hex;) {
        std::string cell;
        for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
          cell.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        row.push_back(cell);
      }
      t.push_back(row);
    }
    return t;
  }

  void SaveAs(TClass Exporter, TCustomDBGridEh* Grid, const AnsiString& File) {
    TOwned<TDBGridEhExport> e(As<TDBGridEhExport>(Exporter->NewInstance(nullptr)));
    e->SetGrid(Grid);
    e->SaveToFile(File, true);
  }
};

TEST_F(Readers, PythonReadsTheCsvAndTheUtf16TextCellForCell) {
  if (!*BRISQUELL_PYTHON3) GTEST_SKIP() << "python3 is not installed";
  TDBGridEh* grid = SourceGrid(true);
  const TTable shown = Shown(grid);
  struct TCase {
    TClass exporter;
    const char* encoding;
    const char* delimiter;
  } cases[] = {
      {TDBGridEhExportAsCSV::StaticClass(), "gbk", ";"},
      {TDBGridEhExportAsUnicodeText::StaticClass(), "utf-16-le", "\t"},
      {TDBGridEhExportAsText::StaticClass(), "gbk", "\t"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.exporter->ClassName());
    const AnsiString file = dir.File("people.txt");
    SaveAs(c.exporter, grid, file);
    std::string failure;
    const TTable read = PythonRead(file, c.encoding, c.delimiter, failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(read, shown);
  }
}

// ---------------------------------------------------------------------------------
// RTF

// A strict reader of the RTF the grid writes: every control word known, groups balanced
// and the document one group, \'hh with two hex digits, colour and font numbers inside
// their tables, and each table row with as many cells as its definition has edges.
struct TRtfReading {
  std::string error;
  std::vector<std::vector<std::string>> rows;   // cell texts in code page 936
  std::vector<std::vector<std::string>> paras;  // each cell's alignment word and \sb value
  std::vector<std::string> borders;             // the sides of each cell definition: "ltbr"
  std::vector<std::string> colors;              // "r,g,b"
  std::vector<std::string> fonts;
  std::vector<int> cellColors;  // \clcfpat of each cell definition
  std::vector<int> textColors;  // \cf of each run
  std::vector<int> backColors;  // \cb of each run
  std::string header;           // the control words before the tables
};

TRtfReading ReadRtf(const std::string& Doc) {
  static const std::set<std::string> known = {
      "rtf",   "ansi",   "ansicpg", "colortbl", "red",     "green",   "blue",  "fonttbl", "f",       "fnil",
      "trowd", "trgaph", "clbrdrl", "clbrdrt",  "clbrdrb", "clbrdrr", "brdrs", "brdrcf",  "clshdng", "clcfpat",
      "cellx", "trrh",   "pard",    "intbl",    "ql",      "qr",      "qc",    "sb",      "sa",      "fs",
      "b",     "i",      "strike",  "ul",       "cf",      "cb",      "cell",  "row",     "line",    "tab"};
  TRtfReading r;
  std::vector<std::string> groupKind;  // "colortbl", "fonttbl" or ""
  int edges = 0;
  std::string text, color, para, sides;
  std::vector<std::string> row, paraRow;
  bool started = false, headerDone = false;
  auto fail = [&](const std::string& why, size_t at) {
    if (r.error.empty()) r.error = why + " at " + std::to_string(at);
  };
  for (size_t i = 0; i < Doc.size() && r.error.empty(); ++i) {
    const char c = Doc[i];
    if (c == '{') {
      if (started && groupKind.empty()) fail("text after the document", i);
      headerDone = started;
      started = true;
      groupKind.push_back("");
    } else if (c == '}') {
      if (groupKind.empty()) fail("unbalanced }", i);
      else groupKind.pop_back();
    } else if (c == '\r' || c == '\n') {
    } else if (c == '\\') {
      if (i + 1 >= Doc.size()) {
        fail("lone backslash", i);
        break;
      }
      const char n = Doc[i + 1];
      if (std::isalpha(static_cast<unsigned char>(n))) {
        size_t j = i + 1;
        while (j < Doc.size() && std::isalpha(static_cast<unsigned char>(Doc[j]))) ++j;
        const std::string word = Doc.substr(i + 1, j - i - 1);
        size_t k = j;
        if (k < Doc.size() && Doc[k] == '-') ++k;
        while (k < Doc.size() && std::isdigit(static_cast<unsigned char>(Doc[k]))) ++k;
        const bool hasParam = k > j;
        const int param = hasParam ? std::stoi(Doc.substr(j, k - j)) : 0;
        if (k < Doc.size() && Doc[k] == ' ') ++k;
        i = k - 1;
        if (!known.count(word)) fail("unknown control word \\" + word, i);
        const std::string& kind = groupKind.empty() ? std::string() : groupKind.back();
        if (word == "colortbl" || word == "fonttbl") groupKind.back() = word;
        else if (kind == "colortbl" && (word == "red" || word == "green" || word == "blue"))
          color += (color.empty() ? "" : ",") + std::to_string(param);
        else if (word == "trowd") edges = 0, row.clear(), paraRow.clear();
        else if (word == "cellx") ++edges, r.borders.push_back(sides), sides.clear();
        else if (word.size() == 7 && word.compare(0, 6, "clbrdr") == 0) sides += word[6];
        else if (word == "ql" || word == "qr" || word == "qc") para = word;
        else if (word == "sb") para += std::to_string(param);
        else if (word == "clcfpat") r.cellColors.push_back(param);
        else if (word == "cf") r.textColors.push_back(param);
        else if (word == "cb") r.backColors.push_back(param);
        else if (word == "pard") text.clear(), para.clear();
        else if (word == "line") text += "\r\n";
        else if (word == "tab") text += "\t";
        else if (word == "cell") row.push_back(text), text.clear(), paraRow.push_back(para);
        else if (word == "row") {
          if (static_cast<int>(row.size()) != edges)
            fail("row of " + std::to_string(row.size()) + " cells for " + std::to_string(edges) + " edges", i);
          r.rows.push_back(row);
          r.paras.push_back(paraRow);
        }
        if (!headerDone) r.header += "\\" + word + (hasParam ? std::to_string(param) : "");
      } else if (n == '\'') {
        if (i + 3 >= Doc.size() || !std::isxdigit(static_cast<unsigned char>(Doc[i + 2])) ||
            !std::isxdigit(static_cast<unsigned char>(Doc[i + 3]))) {
          fail("bad \\'hh", i);
          break;
        }
        text.push_back(static_cast<char>(std::stoi(Doc.substr(i + 2, 2), nullptr, 16)));
        i += 3;
      } else if (n == '\\' || n == '{' || n == '}') {
        text.push_back(n);
        ++i;
      } else {
        fail(std::string("unknown control symbol \\") + n, i);
      }
    } else if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) {
      fail("raw byte outside printable ASCII", i);
    } else {
      const std::string& kind = groupKind.empty() ? std::string() : groupKind.back();
      if (kind == "colortbl" && c == ';') r.colors.push_back(color), color.clear();
      else if (kind == "fonttbl" && c == ';') r.fonts.push_back(text), text.clear();
      else text.push_back(c);
    }
  }
  if (r.error.empty() && !groupKind.empty()) r.error = "unclosed group";
  for (int n : r.cellColors)
    if (n >= static_cast<int>(r.colors.size())) r.error = "colour number outside the table";
  return r;
}

TEST_F(Readers, TheRtfIsOneBalancedTableOfKnownWordsWithTheGridsTexts) {
  TDBGridEh* grid = SourceGrid(true);
  grid->SetFooterRowCount(1);
  grid->Columns()->GetColumn(3)->Footer()->SetValueType(fvtSum);
  const TTable shown = Shown(grid);
  const TRtfReading rtf = ReadRtf(Export(TDBGridEhExportAsRTF::StaticClass(), grid));
  ASSERT_EQ(rtf.error, "");
  // The code page of the \'hh bytes is declared.
  EXPECT_EQ(rtf.header, "\\rtf0\\ansi\\ansicpg936");
  ASSERT_EQ(rtf.rows.size(), shown.size() + 1);  // titles, records, the footer
  for (size_t r = 0; r < shown.size(); ++r)
    for (size_t c = 0; c < shown[r].size(); ++c)
      EXPECT_EQ(AnsiToUtf8(rtf.rows[r][c]), shown[r][c]) << "row " << r << " cell " << c;
  EXPECT_EQ(rtf.rows.back()[3], "1234.251");
  // Black, white and the button face come first; each colour has one number.
  ASSERT_GE(rtf.colors.size(), 3u);
  EXPECT_EQ(rtf.colors[0], "0,0,0");
  EXPECT_EQ(rtf.colors[1], "255,255,255");
  const TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(rtf.colors[2], std::to_string(GetRValue(face)) + "," + std::to_string(GetGValue(face)) + "," +
                               std::to_string(GetBValue(face)));
  EXPECT_EQ(std::set<std::string>(rtf.colors.begin(), rtf.colors.end()).size(), rtf.colors.size());
}

TEST_F(Readers, ColoursAndFontsAreNumberedByFirstUse) {
  TDBGridEh* grid = SourceGrid();
  TColumnsEhList* cols = grid->VisibleColumns();
  const AnsiString plain = cols->Items(0)->Font()->Name();
  cols->Items(1)->Font()->SetName("Arial");
  cols->Items(2)->Font()->SetName("ARIAL");
  cols->Items(3)->Font()->SetName("Liberation Serif");
  cols->Items(2)->SetColor(static_cast<TColor>(0x0000FF));
  cols->Items(4)->SetColor(static_cast<TColor>(0x00FF00));
  // The grid's colour wins over the one the column's event sets.
  cols->Items(5)->OnGetCellParams = TGetColCellParamsEventEh(
      [](TObject*, bool, TColCellParamsEh* Params) { Params->Background = static_cast<TColor>(0x123456); });
  grid->OnGetCellParams =
      TGetCellEhParamsEvent([&](TObject*, TColumnEh* Column, TFont*, TColor& Background, TGridDrawState) {
        if (Column == cols->Items(5)) Background = static_cast<TColor>(0xFF0000);
      });
  const TRtfReading rtf = ReadRtf(Export(TDBGridEhExportAsRTF::StaticClass(), grid));
  ASSERT_EQ(rtf.error, "");
  // Arial and ARIAL share a number.
  EXPECT_EQ(rtf.fonts, (std::vector<std::string>{plain, "Arial", "Liberation Serif"}));
  // The cells' colours are numbered as they first appear (the window's white is already
  // number 1), and every record reuses the numbers.
  const std::vector<int> firstRow(rtf.cellColors.begin(), rtf.cellColors.begin() + 7);
  EXPECT_EQ(rtf.colors[static_cast<size_t>(firstRow[2])], "255,0,0");
  EXPECT_EQ(rtf.colors[static_cast<size_t>(firstRow[4])], "0,255,0");
  EXPECT_EQ(rtf.colors[static_cast<size_t>(firstRow[5])], "0,0,255");
  EXPECT_EQ(std::vector<int>(rtf.cellColors.end() - 7, rtf.cellColors.end()), firstRow);
  EXPECT_EQ(firstRow[0], 1);
  EXPECT_EQ(firstRow[2], 3);
  EXPECT_EQ(firstRow[4], 4);
  EXPECT_EQ(firstRow[5], 5);
  EXPECT_EQ(rtf.colors.size(), 6u);
}

TEST_F(Readers, MultiLevelTitlesSpanTheirColumnsAndLevels) {
  TDBGridEh* g = LettersGrid({{"a1", "b1", "c1"}});
  g->SetOptions(g->Options() + dgTitles);
  g->SetUseMultiTitle(true);
  // Without grouped titles: one title row, centred, with the margin of VTitleMargin 10
  // (10 / 2 pixels at 96 per inch, less 20 twips).
  TRtfReading rtf = ReadRtf(Export(TDBGridEhExportAsRTF::StaticClass(), g));
  ASSERT_EQ(rtf.error, "");
  ASSERT_EQ(rtf.rows.size(), 2u);
  EXPECT_EQ(rtf.rows[0], (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(rtf.paras[0], (std::vector<std::string>{"qc55", "qc55", "qc55"}));
  // "组" over the first two columns, "丙" through both levels: the text in the top-left
  // cell, the covered cells empty, the borders between them left out.
  g->Columns()->GetColumn(0)->Title()->SetCaption("组|甲");
  g->Columns()->GetColumn(1)->Title()->SetCaption("组|乙");
  g->Columns()->GetColumn(2)->Title()->SetCaption("丙");
  Pump();
  rtf = ReadRtf(Export(TDBGridEhExportAsRTF::StaticClass(), g));
  ASSERT_EQ(rtf.error, "");
  ASSERT_EQ(rtf.rows.size(), 3u);
  EXPECT_EQ(rtf.rows[0], (std::vector<std::string>{AnsiString("组"), "", AnsiString("丙")}));
  EXPECT_EQ(rtf.rows[1], (std::vector<std::string>{AnsiString("甲"), AnsiString("乙"), ""}));
  EXPECT_EQ(rtf.rows[2], (std::vector<std::string>{"a1", "b1", "c1"}));
  EXPECT_EQ(rtf.paras[0], (std::vector<std::string>{"qc55", "qc", "qc55"}));
  EXPECT_EQ(rtf.paras[1], (std::vector<std::string>{"qc55", "qc55", "qc"}));
  EXPECT_EQ(std::vector<std::string>(rtf.borders.begin(), rtf.borders.begin() + 6),
            (std::vector<std::string>{"ltb", "tbr", "ltr", "ltbr", "ltbr", "lbr"}));
}

}  // namespace
}  // namespace exchangetest
