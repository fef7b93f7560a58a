// Grids over a table of people with a filter marker in their statement, for the title
// filter and the dialogs that set it.
#pragma once

#include "tests/support/grid/dbgrid_fixture.h"
#include "tests/support/grid/grid_access.h"

#include "grid/base/popuplists.h"
#include "grid/services/gridlibado.h"
#include "platform/core/owned.h"
#include "platform/win/clock.h"

#include <set>
#include <vector>

namespace dbgridtest {

inline const char* const kPeopleSchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY, 姓名 VARCHAR(50), 号码1 VARCHAR(50), 分组 VARCHAR(50), 年龄 INTEGER);"
    "INSERT INTO book VALUES (1, '张三', '13800001111', '同事', 30), (2, '李四', '5550000', '朋友', 25),"
    " (3, 'Tom', '4412345', '', 41), (4, 'O''Brien', '2220000', '朋友', NULL),"
    " (5, '王五', '13900002222', '同事', 35), (6, '张伟', '13700003333', '家人', 28);"
    "CREATE TABLE groups (gid INTEGER PRIMARY KEY, gname VARCHAR(20));"
    "INSERT INTO groups VALUES (1, '同事'), (2, '朋友'), (3, '家人');";

using Names = std::set<AnsiString>;

class TitleFilter : public DBGridTest {
 protected:
  void SetUp() override {
    DBGridTest::SetUp();
    InitGridLibADOUnit();
  }
  void TearDown() override {
    FreeObject(listSource);
    FreeObject(listQuery);
    DBGridTest::TearDown();
  }
  // The people, in a statement with the filter marker line, shown in a grid.
  void OpenPeople() {
    OpenContacts("select id, 姓名, 号码1, 分组, 年龄 from book where\n/*FILTER*/ 1=1\norder by id", kPeopleSchema);
    NewGrid(600, 300);
    // Stored columns: they stay when a rewritten statement reopens the data.
    for (const char* f : {"id", "姓名", "号码1", "分组", "年龄"}) {
      TColumnEh* c = grid->Columns()->Add();
      c->SetFieldName(f);
      c->SetWidth(100);
    }
    grid->SetDataSource(source);
    SetActiveWindow(form->Handle());
    form->SetActiveControl(grid);
    grid->SetFocus();
    Pump();
  }
  // A second query over a table, as a column filter's list source.
  TDataSource* ListOf(const char* Sql) {
    listQuery = new TADOQuery(nullptr);
    listQuery->SetConnection(con1);
    listQuery->SQL()->SetText(Sql);
    listQuery->Open();
    listSource = new TDataSource(nullptr);
    listSource->SetDataSet(listQuery);
    return listSource;
  }
  TColumnEh* Col(const char* Field) { return grid->FindColumnByFieldName(Field); }
  TSTColumnFilterEh* Filter(const char* Field) { return Col(Field)->STFilter(); }
  // The names of the records the grid's data set shows.
  Names Shown() {
    Names n;
    TDataSet* ds = grid->DataSource()->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) n.insert(ds->FieldByName("姓名")->AsString());
    return n;
  }
  int TableRows() {
    auto q = MakeOwned<TADOQuery>(nullptr);
    q->SetConnection(con1);
    q->SQL()->SetText("select count(*) from book");
    q->Open();
    return q->Fields()->Fields(0)->AsInteger();
  }
  // Opens or closes the column's list with a click on its in-title filter button, long
  // enough after any earlier click not to make a double click.
  void ClickFilterButton(const char* Field) {
    AdvanceClock(1000);
    Click(FilterButton(Field));
    Pump();
  }
  // The screen centre of the column's in-title filter button.
  TPoint FilterButton(const char* Field) {
    const int raw = grid->DataToRawColumn(Col(Field)->Index());
    const TRect r = ScreenCell(raw, 0);
    const int b = Col(Field)->Title()->GetFilterButtonWidth();
    return TPoint(r.Right - b / 2 - 1, (r.Top + r.Bottom) / 2);
  }
  // The screen centre of entry i of the grid's filter list, and of its check box.
  TPoint ListEntry(int i, bool CheckBox = false) {
    TPopupListboxEh* l = TDBGridEhTestAccess::FilterPopupList(grid);
    TRect r = l->ItemRect(i);
    const TPoint o = l->ClientToScreen(TPoint(0, 0));
    return TPoint(o.X + (CheckBox ? r.Left + 5 : (r.Left + r.Right) / 2), o.Y + (r.Top + r.Bottom) / 2);
  }
  std::vector<AnsiString> ListTexts() {
    std::vector<AnsiString> t;
    TStrings* items = TDBGridEhTestAccess::FilterPopupList(grid)->Items();
    for (int i = 0; i < items->Count(); ++i) t.push_back(items->Strings(i));
    return t;
  }

  TADOQuery* listQuery = nullptr;
  TDataSource* listSource = nullptr;
};

}  // namespace dbgridtest
