// Grids over a scratch SQLite database of people whose texts hold Chinese characters,
// quotes, tabs, line breaks, braces and backslashes, with empty and null values,
// numbers, dates and Booleans; and a second, empty table of the same shape to import
// into.
#pragma once

#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/exchange/gridclipactions.h"
#include "grid/exchange/gridexport.h"
#include "grid/exchange/gridimport.h"
#include "grid/services/gridclipboard.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/data/adodb.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "tests/support/data/database.h"
#include "tests/support/gui/headless.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace exchangetest {

inline const char* const kSchema =
    "CREATE TABLE src (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50), 备注 VARCHAR(200), 金额 FLOAT,"
    " 数量 INTEGER, 生日 DATETIME, 在职 BIT);"
    "CREATE TABLE dst (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50), 备注 VARCHAR(200), 金额 FLOAT,"
    " 数量 INTEGER, 生日 DATETIME, 在职 BIT)";

// The data columns of both tables, in order.
inline const std::vector<AnsiString> kDataFields = {"姓名", "备注", "金额", "数量", "生日", "在职"};

inline Variant Date(int y, int m, int d, int h = 0, int n = 0) {
  return Variant::MakeDate(EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d)) +
                           EncodeTime(static_cast<Word>(h), static_cast<Word>(n), 0, 0));
}

// The records of the source table: every kind of text a cell may hold.
inline std::vector<std::vector<Variant>> SourceRows() {
  return {
      {"张三", "他说\"你好\"", 1234.5, 3, Date(1990, 5, 17), true},
      {"李四", "制表\t符", -0.25, 0, Date(2001, 12, 31, 8, 30), false},
      {"Tom", "第一行\r\n第二行", Null(), Null(), Null(), Null()},
      {"", Null(), 0.0, -7, Date(1970, 1, 1), true},
      {"\"引号\"开头", "{括号} \\反斜杠; 分号", 1e-3, 2147483647, Date(2024, 2, 29), false},
  };
}

class ExchangeTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    Prepare();
  }
  // The units, the database and a shown form, on whatever back end runs.
  void Prepare() {
    InitDBGridEhUnit();
    InitGridExchangeUnit();
    testsupport::CreateDatabase(dbFile, kSchema);
    con = new TADOConnection(nullptr);
    con->SetLoginPrompt(false);
    con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbFile + ";");
    con->Open();
    form = new TForm(Application);
    form->SetBounds(20, 20, 900, 700);
    form->Show();
  }
  void TearDown() override {
    SetMessageDlgHandler(nullptr);
    if (form) form->Free();
    form = nullptr;
    for (TObject* o : owned) FreeObject(o);
    owned.clear();
    FreeObject(con);
    DoneDBGridEhUnit();
    THeadlessTest::TearDown();
  }

  TADOQuery* Query(const AnsiString& Sql) {
    auto* q = new TADOQuery(nullptr);
    q->SetConnection(con);
    q->SetCursorType(ctStatic);
    q->SQL()->SetText(Sql);
    q->Open();
    owned.push_back(q);
    return q;
  }
  // A grid over the query, without titles unless asked.
  TDBGridEh* GridOn(TDataSet* Data, int Top = 0, bool Titles = false) {
    auto* source = new TDataSource(nullptr);
    source->SetDataSet(Data);
    owned.insert(owned.begin(), source);
    auto* g = new TDBGridEh(form);
    g->SetParent(form);
    g->SetBounds(0, Top, 880, 320);
    if (!Titles) g->SetOptions(g->Options() - dgTitles);
    g->SetDataSource(source);
    Pump();
    return g;
  }
  // The source table filled with SourceRows and a grid on it.
  TDBGridEh* SourceGrid(bool Titles = false) {
    src = Query("SELECT * FROM src ORDER BY id");
    for (const auto& row : SourceRows()) {
      src->Append();
      for (size_t i = 0; i < row.size(); ++i) src->FieldByName(kDataFields[i])->SetValue(row[i]);
      src->Post();
    }
    src->First();
    return GridOn(src, 0, Titles);
  }
  // An in-memory table of text fields a, b, c with these rows, and a grid on it.
  TDBGridEh* LettersGrid(const std::vector<std::vector<const char*>>& Rows, int Top = 0) {
    auto* data = new TClientDataSet(nullptr);
    for (const char* name : {"a", "b", "c"}) data->FieldDefs()->Add(name, ftString, 20);
    data->CreateDataSet();
    for (const auto& row : Rows) {
      data->Append();
      for (size_t i = 0; i < row.size(); ++i) data->Fields()->Fields(static_cast<int>(i))->SetAsString(row[i]);
      data->Post();
    }
    data->First();
    owned.push_back(data);
    return GridOn(data, Top);
  }
  // Each record's fields as "a|b|c".
  static std::vector<std::string> Records(TDataSet* Data) {
    std::vector<std::string> out;
    const AnsiString here = Data->IsEmpty() ? AnsiString() : Data->Bookmark();
    for (Data->First(); !Data->Eof(); Data->Next()) {
      std::string r;
      for (int i = 0; i < Data->FieldCount(); ++i)
        r += (i ? "|" : "") +
             (Data->Fields()->Fields(i)->IsNull() ? std::string("-") : Data->Fields()->Fields(i)->AsString());
      out.push_back(r);
    }
    if (!here.empty()) Data->GotoBookmark(here);
    return out;
  }

  // Names with a group looked up by its number.
  TDBGridEh* People() {
    groups = new TClientDataSet(nullptr);
    groups->FieldDefs()->Add("gid", ftInteger);
    groups->FieldDefs()->Add("gname", ftString, 20);
    groups->CreateDataSet();
    for (auto [id, name] : {std::pair{1, "Lin"}, std::pair{2, "li"}, std::pair{3, "同事"}})
      groups->AppendRecord({Variant(id), Variant(name)});
    owned.push_back(groups);
    auto* people = new TClientDataSet(nullptr);
    people->FieldDefs()->Add("name", ftString, 20);
    people->FieldDefs()->Add("gid", ftInteger);
    for (int i = 0; i < people->FieldDefs()->Count(); ++i)
      people->FieldDefs()->Items(i)->CreateField(people)->SetDataSet(people);
    auto* look = new TStringField(people);
    look->SetFieldName("group");
    look->SetFieldKind(fkLookup);
    look->SetKeyFields("gid");
    look->SetLookupDataSet(groups);
    look->SetLookupKeyFields("gid");
    look->SetLookupResultField("gname");
    look->SetDataSet(people);
    people->CreateDataSet();
    people->AppendRecord({Variant("张三"), Variant(3)});
    people->AppendRecord({Variant("李四"), Null()});
    people->First();
    owned.push_back(people);
    return GridOn(people);
  }
  TDBGridEh* TargetGrid() {
    dst = Query("SELECT * FROM dst ORDER BY id");
    return GridOn(dst, 340);
  }

  // The data columns' values of every record of a table as the database holds them.
  std::vector<std::vector<Variant>> Stored(const AnsiString& Table) {
    TADOQuery* q = Query("SELECT * FROM " + Table + " ORDER BY id");
    std::vector<std::vector<Variant>> rows;
    for (; !q->Eof(); q->Next()) {
      std::vector<Variant> row;
      for (const AnsiString& f : kDataFields) row.push_back(q->FieldByName(f)->Value());
      rows.push_back(row);
    }
    return rows;
  }

  // Answers message dialogs with the given results in turn, remembering the texts.
  void AnswerDialogs(std::vector<TModalResult> Answers) {
    answers = std::move(Answers);
    SetMessageDlgHandler([this](const AnsiString& Msg, TMsgDlgType, TMsgDlgButtons, int) {
      asked.push_back(Msg);
      if (answers.empty()) return mrCancel;
      const TModalResult r = answers.front();
      answers.erase(answers.begin());
      return r;
    });
  }

  testsupport::TTempDir dir;
  AnsiString dbFile = dir.File("exchange.db");
  TADOConnection* con = nullptr;
  TForm* form = nullptr;
  TADOQuery* src = nullptr;
  TADOQuery* dst = nullptr;
  std::vector<TObject*> owned;
  TClientDataSet* groups = nullptr;
  std::vector<TModalResult> answers;
  std::vector<AnsiString> asked;
};

// What a stream holds, as bytes.
inline std::string Bytes(TMemoryStream* s) {
  return std::string(static_cast<const char*>(s->Memory()), static_cast<size_t>(s->Size()));
}

inline std::string Export(TClass Exporter, TCustomDBGridEh* Grid, bool All = true) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  ExportGridToStream(Exporter, Grid, s.get(), All);
  return Bytes(s.get());
}

inline void Import(TClass Importer, TCustomDBGridEh* Grid, const std::string& Data, bool All = true) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  s->WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
  s->SetPosition(0);
  ImportGridFromStream(Importer, Grid, s.get(), All);
}

// UTF-16 text as little-endian bytes.
inline std::string Utf16Bytes(const std::u16string& Text) {
  std::string b;
  for (char16_t c : Text) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>(c >> 8));
  }
  return b;
}

}  // namespace exchangetest
