// Copy puts five formats on the clipboard as one content; paste takes the richest one
// into another grid; delete and cut ask before they remove or clear.
#include "exchange_fixture.h"

#include "platform/vcl/clipbrd.h"

#include <cstring>

namespace exchangetest {
namespace {

// Checks copy, paste, delete and cut by the raw bytes they leave on the clipboard and the records
// they leave in the data set. Data and Formats read the clipboard through the system calls rather
// than the grid's code, and Put loads it with crafted formats for a paste to choose from. The
// current cell or the selection sets what an action covers, unless the flag passed to copy or
// delete is true, which takes the whole grid. Delete and cut get their answers from a dialog
// handler, which has to be installed before the call.
class Clip : public ExchangeTest {
 protected:
  // The bytes of a clipboard format (empty when absent).
  static std::string Data(UINT Format) {
    std::string out;
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE h = GetClipboardData(Format)) {
      // The length is that of the whole memory block, so terminators and embedded zeros stay in
      // the result and the tests compare them too.
      out.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
  }
  // Formats the clipboard was given, in order (the text forms it makes up left out).
  static std::vector<UINT> Formats() {
    std::vector<UINT> v;
    OpenClipboard(nullptr);
    // Zero starts the enumeration and also ends it.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
      if (f != CF_OEMTEXT && f != CF_LOCALE) v.push_back(f);
    CloseClipboard();
    return v;
  }
  static void Put(const std::vector<std::pair<UINT, std::string>>& Items) {
    TClipboard* clip = Clipboard();
    // Holding the clipboard open across the loop makes the buffers one content; opened separately,
    // each would replace the one before.
    clip->Open();
    for (const auto& [format, bytes] : Items) clip->SetBuffer(static_cast<Word>(format), bytes.data(), bytes.size());
    clip->Close();
  }
};

TEST_F(Clip, CopyPutsFiveFormatsAsOneContent) {
  TDBGridEh* g = LettersGrid({{"张三", "b1", "c1"}, {"a2", "b2", "c2"}});
  // Older text and CSV show that the copy replaces the content instead of adding to it. The length
  // 4 takes in the terminator.
  Put({{CF_TEXT, std::string("old", 4)}, {CF_CSV, "old"}});
  // Nothing is selected, so the copy takes the current cell: the first column of the first record.
  g->SetCurrentColumnIndex(0);
  CopyGridSelection(g, false);
  EXPECT_EQ(Formats(), (std::vector<UINT>{CF_TEXT, CF_UNICODETEXT, CF_CSV, CF_RICH_TEXT_FORMAT, CF_VCLDBIF}));
  // One cell: its text and the terminator, nothing more.
  EXPECT_EQ(Data(CF_TEXT), AnsiString("张三") + '\0');
  EXPECT_EQ(Data(CF_UNICODETEXT), Utf16Bytes(u"张三") + std::string(2, '\0'));
  EXPECT_EQ(Data(CF_CSV), AnsiString("\"张三\"") + '\0');
  const std::string rtf = Data(CF_RICH_TEXT_FORMAT);
  EXPECT_EQ(rtf.substr(0, 6), "{\\rtf0");
  EXPECT_EQ(rtf.substr(rtf.size() - 2), std::string("}\0", 2));
  const std::string vcl = Data(CF_VCLDBIF);
  // The four bytes after the eight-byte signature are a little-endian column count: 1 for this
  // cell, and 3 for the full copy below, which has three columns but two records.
  EXPECT_EQ(vcl.substr(0, 12), std::string("VCLDBIF\1\1\0\0\0", 12));
  EXPECT_EQ(vcl.back(), '\0');
  // A second copy replaces all five.
  CopyGridSelection(g, true);
  EXPECT_EQ(Formats().size(), 5u);
  EXPECT_EQ(Data(CF_TEXT), AnsiString("张三\tb1\tc1\r\na2\tb2\tc2") + '\0');
  EXPECT_EQ(Data(CF_VCLDBIF).substr(8, 4), std::string("\3\0\0\0", 4));
  // The grid finds the actions where it looks for them.
  EXPECT_EQ(GridClipboardActions.Copy, &CopyGridSelection);
  EXPECT_EQ(GridClipboardActions.Paste, &PasteToGrid);
  EXPECT_TRUE(ClipboardHasGridFormat());
}

TEST_F(Clip, APasteIntoAnotherGridGivesTheSameRecords) {
  TDBGridEh* from = SourceGrid();
  TDBGridEh* to = TargetGrid();
  CopyGridSelection(from, true);
  PasteToGrid(to, true);
  // Both tables are queried again, so the comparison sees what was posted to the database, not
  // what the grids hold. Stored leaves out the id, which each table numbers for itself.
  const auto expected = Stored("src");
  const auto got = Stored("dst");
  ASSERT_EQ(got.size(), expected.size());
  for (size_t r = 0; r < got.size(); ++r)
    for (size_t f = 0; f < kDataFields.size(); ++f)
      EXPECT_TRUE(got[r][f].IsNull() ? expected[r][f].IsNull() : got[r][f] == expected[r][f])
          << "record " << r << " field " << kDataFields[f];
}

TEST_F(Clip, PasteTakesTheInterchangeFormatFirstAndNeverCsvOrRtf) {
  TDBGridEh* g = LettersGrid({{"a1", "b1", "c1"}});
  TDataSet* data = g->DataSource()->DataSet();
  g->SetCurrentColumnIndex(0);
  // The length is given because the zeros inside would end the literal early: 12 bytes of header,
  // then the one value, whose text vcl follows its own length of 3.
  const std::string vcl = std::string("VCLDBIF\1\1\0\0\0\1\0\5\3\0\0\0vcl\0", 23);
  struct TCase {
    std::vector<std::pair<UINT, std::string>> items;
    const char* value;
  } cases[] = {
      {{{CF_TEXT, std::string("text", 5)}, {CF_VCLDBIF, vcl}}, "vcl"},
      {{{CF_UNICODETEXT, Utf16Bytes(u"宽") + std::string(2, '\0')}}, "宽"},
      {{{CF_TEXT, std::string("ansi\0junk", 9)}}, "ansi"},
      {{{CF_CSV, "\"csv\""}, {CF_RICH_TEXT_FORMAT, "{\\rtf0 rtf}"}}, "ansi"},
  };
  // The cases share one cell and depend on their order. The third stops at the zero and leaves
  // ansi; the fourth offers just CSV and RTF, so the paste changes nothing and ansi is still
  // there.
  for (const TCase& c : cases) {
    Put(c.items);
    PasteToGrid(g, false);
    EXPECT_EQ(data->FieldByName("a")->AsString(), AnsiString(c.value));
  }
}

TEST_F(Clip, DeleteAsksThenRemovesRecordsOrClearsCells) {
  TDBGridEh* g = LettersGrid({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}, {"a4", "b4", "c4"}});
  TDataSet* data = g->DataSource()->DataSet();
  g->SetOptions(g->Options() + dgMultiSelect + dgConfirmDelete);
  // Fetching a bookmark also moves the data set to that record.
  auto bookmarkOf = [&](int RecNo) {
    data->SetRecNo(RecNo);
    return data->Bookmark();
  };
  // A rectangle: the cells become null, the records stay; Cancel keeps everything.
  g->Selection()->Rect()->SelectCell(1, bookmarkOf(2), false);
  // The first call sets one corner and the second, with true, extends to the other: columns 1 and
  // 2 of records 2 and 3.
  g->Selection()->Rect()->SelectCell(2, bookmarkOf(3), true);
  AnswerDialogs({mrCancel, mrOk});
  DeleteGridSelection(g, false);
  EXPECT_EQ(Records(data)[1], "a2|b2|c2");
  DeleteGridSelection(g, false);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"a1|b1|c1", "a2|-|-", "a3|-|-", "a4|b4|c4"}));
  // Selected records go, and the selection with them.
  data->SetRecNo(1);
  g->SelectedRows()->SelectCurrentRow(true);
  data->SetRecNo(4);
  g->SelectedRows()->SelectCurrentRow(true);
  AnswerDialogs({mrOk});
  DeleteGridSelection(g, false);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"a2|-|-", "a3|-|-"}));
  EXPECT_EQ(g->Selection()->SelectionType(), gstNon);
  // Whole columns and every record are asked about too.
  g->Selection()->Columns()->SelectColumn(g->Columns()->GetColumn(0), false);
  AnswerDialogs({mrOk, mrOk});
  DeleteGridSelection(g, false);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"-|-|-", "-|-|-"}));
  DeleteGridSelection(g, true);
  EXPECT_TRUE(data->IsEmpty());
  // The cancelled question counts as well, and the list runs over the whole test because
  // AnswerDialogs replaces the answers but keeps the texts asked.
  const std::vector<AnsiString> questions = {"Clear selected cells?", "Clear selected cells?",
                                             "Delete all selected records?", "Clear selected cells?",
                                             "Delete all records?"};
  EXPECT_EQ(asked, questions);
  // Nothing selected: nothing to delete, nothing asked.
  g->Selection()->Clear();
  DeleteGridSelection(g, false);
  EXPECT_EQ(asked.size(), questions.size());
}

TEST_F(Clip, ClearingALookupCellClearsItsKey) {
  TDBGridEh* g = People();
  TDataSet* data = g->DataSource()->DataSet();
  g->SetOptions(g->Options() + dgMultiSelect);
  g->Selection()->Rect()->SelectCell(0, data->Bookmark(), false);
  g->Selection()->Rect()->SelectCell(2, data->Bookmark(), true);
  // The rectangle spans all three columns, but the read-only name has to survive. The group is
  // looked up through gid, so it reads null once gid does.
  g->Columns()->GetColumn(0)->SetReadOnly(true);
  AnswerDialogs({mrOk});
  DeleteGridSelection(g, false);
  EXPECT_EQ(Records(data)[0], AnsiString("张三|-|-"));
}

TEST_F(Clip, CutCopiesFirstThenAsks) {
  TDBGridEh* g = LettersGrid({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}});
  TDataSet* data = g->DataSource()->DataSet();
  g->SetOptions(g->Options() + dgMultiSelect + dgConfirmDelete);
  data->SetRecNo(2);
  g->SelectedRows()->SelectCurrentRow(true);
  std::string copied;
  // The clipboard is read while the question is open: had the cut asked before copying, copied
  // would not hold the record.
  SetMessageDlgHandler([&](const AnsiString& Msg, TMsgDlgType, TMsgDlgButtons, int) {
    copied = Data(CF_TEXT);
    asked.push_back(Msg);
    return mrOk;
  });
  CutGridSelection(g, false);
  EXPECT_EQ(copied, std::string("a2\tb2\tc2") + '\0');
  // A single selected record has its own wording, unlike the question for several.
  EXPECT_EQ(asked, std::vector<AnsiString>{"Delete record?"});
  EXPECT_EQ(Records(data), std::vector<std::string>{"a1|b1|c1"});
}

}  // namespace
}  // namespace exchangetest
