// Import: which records and columns receive the values, how the text readers split and
// unquote, what the interchange reader refuses, and the questions asked of a value a
// field refuses.
#include "exchange_fixture.h"

namespace exchangetest {
namespace {

class Importing : public ExchangeTest {
 protected:
  TDBGridEh* Letters(int Records = 3) {
    std::vector<std::vector<const char*>> rows = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}};
    rows.resize(static_cast<size_t>(Records));
    TDBGridEh* g = LettersGrid(rows);
    data = g->DataSource()->DataSet();
    return g;
  }
  void Text(TCustomDBGridEh* Grid, const std::string& Input, bool All = false) {
    Import(TDBGridEhImportAsText::StaticClass(), Grid, Input + '\0', All);
  }
  TDataSet* data = nullptr;
};

TEST_F(Importing, TextOverwritesTheSelectedRecordsAndColumns) {
  TDBGridEh* g = Letters();
  g->SetOptions(g->Options() + dgMultiSelect);
  // Everything selected, two visible columns: the first two records are overwritten.
  g->Columns()->GetColumn(2)->SetVisible(false);
  g->Selection()->SelectAllRecords();
  Text(g, "a\tb\r\nc\td");
  EXPECT_EQ(Records(data), (std::vector<std::string>{"a|b|c1", "c|d|c2", "a3|b3|c3"}));
  g->Columns()->GetColumn(2)->SetVisible(true);
  // Surplus cells are dropped; missing ones leave their fields.
  Text(g, "x\ty\tz\tw\r\np", true);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"x|y|z", "p|d|c2", "a3|b3|c3"}));
  // Selected columns receive the cells in their order.
  g->Selection()->Columns()->SelectColumn(g->Columns()->GetColumn(2), false);
  g->Selection()->Columns()->SelectColumn(g->Columns()->GetColumn(0), true);
  Text(g, "1\t2\r\n\t4");
  EXPECT_EQ(Records(data), (std::vector<std::string>{"1|y|2", "|d|4", "a3|b3|c3"}));
}

TEST_F(Importing, WithNothingSelectedTheTextFillsFromTheCurrentCell) {
  TDBGridEh* g = Letters();
  data->SetRecNo(2);
  g->SetCurrentColumnIndex(1);
  // Lines past the last record are dropped unless appending is allowed.
  g->SetAllowedOperations(g->AllowedOperations() - alopAppendEh);
  Text(g, "x\ty\r\nz\tw\r\nq\tr");
  EXPECT_EQ(Records(data), (std::vector<std::string>{"a1|b1|c1", "a2|x|y", "a3|z|w"}));
  EXPECT_EQ(data->RecNo(), 2);
  g->SetAllowedOperations(g->AllowedOperations() + alopAppendEh);
  Text(g, "1\r\n2\r\n3\r\n4");
  EXPECT_EQ(Records(data), (std::vector<std::string>{"a1|b1|c1", "a2|1|y", "a3|2|w", "-|3|-", "-|4|-"}));
  // The cursor stays on the last appended record.
  EXPECT_EQ(data->FieldByName("b")->AsString(), "4");
  // A record being inserted: one new record per line.
  data->SetRecNo(1);
  g->SetCurrentColumnIndex(0);
  data->Insert();
  Text(g, "n1\r\nn2");
  EXPECT_EQ(data->RecordCount(), 7);
  std::vector<std::string> names;
  for (const std::string& r : Records(data)) names.push_back(r.substr(0, r.find('|')));
  EXPECT_EQ(std::count(names.begin(), names.end(), "n1"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "n2"), 1);
}

TEST_F(Importing, TheTextReadersSplitAndUnquoteAsTheWritersQuote) {
  TDBGridEh* g = Letters(2);
  struct TCase {
    const char* input;
    std::vector<std::string> records;
  } cases[] = {
      // Quoted cells hold tabs, line breaks and doubled quotes.
      {"\"x\ty\"\t\"1\r\n2\"\t\"say \"\"hi\"\"\"\r\nz", {"x\ty|1\r\n2|say \"hi\"", "z|b2|c2"}},
      // A quote that is not closed before a separator, or is followed by text, stands.
      {"\"open\tb\"c\"\td\r\n\"\"", {"\"open|b\"c\"|d", "|b2|c2"}},
      // Empty cells and empty lines clear; a trailing line break ends the text.
      {"\t\tc\r\n\r\n", {"||c", "|b2|c2"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.input);
    data->First();
    data->Edit();
    data->Fields()->Fields(0)->SetAsString("a1");
    data->Post();
    Text(g, c.input, true);
    EXPECT_EQ(Records(data), c.records);
  }
  // Without a terminator the text is read to the end of the stream.
  Import(TDBGridEhImportAsText::StaticClass(), g, "p\tq", true);
  EXPECT_EQ(Records(data)[0], "p|q|c");
  Import(TDBGridEhImportAsUnicodeText::StaticClass(), g, Utf16Bytes(u"张三\t\"李\t四\""), true);
  EXPECT_EQ(Records(data)[0], AnsiString("张三|李\t四|c"));
}

TEST_F(Importing, ACarriageReturnWithoutLineFeedIsAFormatErrorThatChangesNothing) {
  TDBGridEh* g = Letters();
  const std::vector<std::string> before = Records(data);
  struct TCase {
    TClass importer;
    std::string input;
    const char* message;
  } cases[] = {
      {TDBGridEhImportAsText::StaticClass(), std::string("a\tb\r\nx\ry\0", 9),
       "TDBGridEhImportAsText.CheckState: Invalid text format"},
      {TDBGridEhImportAsUnicodeText::StaticClass(), Utf16Bytes(std::u16string(u"x\ry\0", 4)),
       "TDBGridEhImportAsUnicodeText.CheckState: Invalid text format"},
  };
  for (const TCase& c : cases) {
    try {
      Import(c.importer, g, c.input, true);
      ADD_FAILURE() << "no error";
    } catch (Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_FALSE(data->ControlsDisabled());
    EXPECT_EQ(Records(data), before);
  }
}

TEST_F(Importing, ARefusedValueAsksWhetherToGoOn) {
  auto* nums = new TClientDataSet(nullptr);
  nums->FieldDefs()->Add("name", ftString, 20);
  nums->FieldDefs()->Add("qty", ftInteger);
  nums->CreateDataSet();
  owned.push_back(nums);
  TDBGridEh* g = GridOn(nums);
  // Letters never reach a number field; signs in the wrong place do.
  const std::string input = "w\t1\r\nx\t1-2\r\ny\t+-\r\nz\t4";
  struct TCase {
    std::vector<TModalResult> answers;
    size_t questions;
    std::vector<std::string> records;
  } cases[] = {
      {{mrYes, mrYes}, 2, {"w|1", "x|-", "y|-", "z|4"}},
      {{mrAll}, 1, {"w|1", "x|-", "y|-", "z|4"}},
      // No ends the import silently; what was stored stays.
      {{mrNo}, 1, {"w|1", "x|-"}},
  };
  for (const TCase& c : cases) {
    nums->EmptyDataSet();
    asked.clear();
    AnswerDialogs(c.answers);
    try {
      Text(g, input, true);
    } catch (EAbort&) {
      EXPECT_EQ(c.answers[0], mrNo);
    }
    EXPECT_EQ(asked.size(), c.questions);
    EXPECT_EQ(Records(nums), c.records);
  }
  EXPECT_EQ(asked[0],
            "Error during insert value:\n'1-2' is not a valid integer value for field 'qty'\n\nIgnore error?");
}

TEST_F(Importing, KeyListAndLookupColumnsTakeTheValueNamedByTheText) {
  TDBGridEh* g = People();
  data = g->DataSource()->DataSet();
  // The lookup: the record of that name (ignoring case), else the first starting with it;
  // an empty cell clears the key.
  g->SetCurrentColumnIndex(2);
  for (auto [text, key] : {std::pair{"LI", "2"}, std::pair{"l", "1"}, std::pair{"同事", "3"}, std::pair{"\t", "-"}}) {
    data->First();
    Text(g, text);
    EXPECT_EQ(Records(data)[0],
              "张三|" + std::string(key) + "|" +
                  (*key == '-' ? "-" : groups->Lookup("gid", Variant(std::atoi(key)), "gname").AsString()))
        << text;
  }
  // A key list: the key of the picked text; an empty cell clears; a text not in the list
  // is refused through the question.
  TColumnEh* name = g->Columns()->GetColumn(0);
  name->PickList()->SetCommaText("男,女");
  name->KeyList()->SetCommaText("M,F");
  g->SetCurrentColumnIndex(0);
  AnswerDialogs({mrYes});
  for (auto [text, value] : {std::pair{"女", "F"}, std::pair{"\t", "-"}, std::pair{"未知", "-"}}) {
    data->First();
    Text(g, text);
    EXPECT_EQ(Records(data)[0].substr(0, Records(data)[0].find('|')), value) << text;
  }
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(
      asked[0],
      AnsiString("Error during insert value:\n'未知' is not a value of the list of column 'name'\n\nIgnore error?"));
}

// ---------------------------------------------------------------------------------
// The interchange format

// A VCLDBIF stream built cell by cell.
struct TVcl {
  std::string b;
  explicit TVcl(int Columns, Byte Version = 1) {
    b = "VCLDBIF";
    b.push_back(static_cast<char>(Version));
    Int32(Columns);
    for (int i = 0; i < Columns; ++i) b += std::string("\1name\0", 6);
  }
  TVcl& Int32(int32_t v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  TVcl& Tag(Byte t) {
    b.push_back(static_cast<char>(t));
    return *this;
  }
  TVcl& Int(int32_t v) { return Tag(vdtInteger).Int32(v); }
  TVcl& Float(double v) {
    Tag(vdtFloat);
    b.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
  TVcl& Str(const std::string& s) {
    Tag(vdtString).Int32(static_cast<int32_t>(s.size()));
    b += s;
    return *this;
  }
  TVcl& Wide(const std::string& Bytes) {
    Tag(vdtWideString).Int32(static_cast<int32_t>(Bytes.size()));
    b += Bytes;
    return *this;
  }
  TVcl& End() { return Tag(vdtEnd); }
};

TEST_F(Importing, TheInterchangeReaderAssignsCellsByPosition) {
  TDBGridEh* g = Letters(2);
  auto vcl = [&](const std::string& Stream) { Import(TDBGridEhImportAsVCLDBIF::StaticClass(), g, Stream, true); };
  // Null clears, no value leaves the field; a version other than 1 is read alike.
  vcl(TVcl(3, 7).Str("x").Tag(vdtNull).Tag(vdtUnassigned).End().b);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"x|-|c1", "a2|b2|c2"}));
  // Surplus cells of each record are dropped; missing ones leave their fields.
  vcl(TVcl(4).Str("p").Str("q").Str("r").Str("s").Str("t").Str("u").Str("v").Str("w").End().b);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"p|q|r", "t|u|v"}));
  vcl(TVcl(1).Str("1").Str("2").End().b);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"1|q|r", "2|u|v"}));
  // A header and the end tag assign nothing.
  vcl(TVcl(3).End().b);
  EXPECT_EQ(Records(data), (std::vector<std::string>{"1|q|r", "2|u|v"}));
  // Numbers into text fields; an odd byte count of a wide string drops the last byte.
  vcl(TVcl(3).Int(-5).Float(45000.5).Wide(Utf16Bytes(u"张三") + "x").End().b);
  EXPECT_EQ(Records(data)[0], AnsiString("-5|45000.5|张三"));
}

TEST_F(Importing, DamagedInterchangeDataIsRefusedAndChangesNothing) {
  TDBGridEh* g = Letters(2);
  const std::vector<std::string> before = Records(data);
  const std::string cases[] = {
      TVcl(1).Str("x").End().b.replace(6, 1, "X"),    // signature
      std::string("VCLDBIF\1\1\0", 10),               // short header
      TVcl(2).Str("x").Str("y").b,                    // no end tag
      TVcl(2).Tag(9).Str("y").End().b,                // unknown tag
      TVcl(1).Tag(vdtString).Int32(-1).End().b,       // negative length
      TVcl(1).Tag(vdtBinary).Int32(1 << 30).End().b,  // longer than the data
      TVcl(0).Str("x").End().b,                       // cells without columns
  };
  for (const std::string& c : cases) {
    try {
      Import(TDBGridEhImportAsVCLDBIF::StaticClass(), g, c, true);
      ADD_FAILURE() << "accepted";
    } catch (Exception& e) {
      EXPECT_EQ(e.Message(), "TDBGridEhImportAsVCLDBIF.ReadPrefix: Invalid VCLDBIF format");
    }
    data->Cancel();
    EXPECT_EQ(Records(data), before);
  }
}

TEST_F(Importing, LookupCellsTravelAsTheirKeys) {
  TDBGridEh* g = People();
  data = g->DataSource()->DataSet();
  const std::string stream = Export(TDBGridEhExportAsVCLDBIF::StaticClass(), g);
  // name, gid, group: the lookup cell holds its key as a wide comma text.
  EXPECT_NE(stream.find(TVcl(0).Wide(Utf16Bytes(u"3")).b.substr(12)), std::string::npos);
  data->First();
  data->Edit();
  data->FieldByName("gid")->SetAsInteger(1);
  data->Post();
  g->Columns()->GetColumn(1)->SetVisible(false);  // only the lookup column sets the key
  Import(TDBGridEhImportAsVCLDBIF::StaticClass(), g, TVcl(2).Str("张三").Wide(Utf16Bytes(u"2")).End().b, true);
  EXPECT_EQ(Records(data)[0], AnsiString("张三|2|li"));
  // Fewer keys than the field has is refused.
  EXPECT_THROW(Import(TDBGridEhImportAsVCLDBIF::StaticClass(), g, TVcl(2).Str("x").Wide("").End().b, true), Exception);
}

}  // namespace
}  // namespace exchangetest
