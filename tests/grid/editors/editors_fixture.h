// The data-aware editors on a shown headless form, bound to a scratch SQLite table of
// staff records, with a fixed clock.
#pragma once

#include "grid/editors/dbcheckboxeh.h"
#include "grid/editors/dbcomboboxeh.h"
#include "grid/editors/dbctrlseh.h"
#include "grid/editors/dbdatetimeeh.h"
#include "grid/editors/dbnumbereh.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/data/adodb.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/data/database.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <vector>

namespace editorstest {

// Three staff records: name, birthday, salary, a department key, a status text, a
// Boolean and a Y/N flag.
inline const char* const kStaffSchema =
    "CREATE TABLE staff (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(20) NOT NULL,"
    " 生日 DATETIME, 工资 FLOAT, 部门 INTEGER, 状态 VARCHAR(10), 在职 BIT, 标记 VARCHAR(5));"
    "INSERT INTO staff (姓名, 生日, 工资, 部门, 状态, 在职, 标记) VALUES"
    " ('张三', '2024-02-29 08:30:00', 1234.5, 2, 'Apple', 1, 'Y'),"
    " ('李四', '1999-12-31', 50, 1, 'Banana', 0, 'n'),"
    " ('Tom', NULL, NULL, NULL, NULL, NULL, '?');";

class EditorsTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    RegisterDBCtrlsEhClasses();
    SetNowOverride(EncodeDate(2026, 3, 15) + EncodeTime(10, 0, 0, 0));
    SetMessageBoxHandler([this](const AnsiString& text, const AnsiString&, UINT) {
      shownErrors.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    if (form) form->Free();
    form = nullptr;
    FreeObject(source);
    FreeObject(qry);
    FreeObject(con1);
    SetNowOverride(0);
    THeadlessTest::TearDown();
  }

  // The staff table, opened in a query with a data source.
  void OpenStaff() {
    const auto opened = testsupport::OpenScratchQuery(dbFile, kStaffSchema, "select * from staff order by id");
    con1 = opened.Connection;
    qry = opened.Query;
    source = opened.Source;
  }

  // A value of the table as stored, read by a query of its own.
  Variant Stored(const AnsiString& field, int id) {
    auto q = MakeOwned<TADOQuery>(nullptr);
    q->SetConnection(con1);
    q->SQL()->SetText("select " + field + " from staff where id = " + IntToStr(id));
    q->Open();
    return q->Fields()->Fields(0)->Value();
  }

  // A shown form; editors go on it with Add.
  TForm* ShowForm(int w = 400, int h = 300) {
    if (!form) {
      form = NewForm(50, 50, w, h);
      ShowActive(form);
    }
    return form;
  }
  template <class C>
  C* Editor(const char* field = nullptr, int x = 10, int y = 10, int w = 150, int h = 21) {
    ShowForm();
    C* e = Add<C>(form, x, y, w, h);
    if (field) {
      e->SetDataSource(source);
      e->SetDataField(field);
    }
    Pump();
    return e;
  }
  // A second control to move the focus to.
  TWinControl* Elsewhere() {
    if (!other) other = Editor<TDBEditEh>(nullptr, 10, 250, 100, 21);
    return other;
  }
  void Focus(TWinControl* c) {
    c->SetFocus();
    Pump();
  }

  testsupport::TTempDir dir;
  AnsiString dbFile = dir.File("staff.db");
  TADOConnection* con1 = nullptr;
  TADOQuery* qry = nullptr;
  TDataSource* source = nullptr;
  TForm* form = nullptr;
  TWinControl* other = nullptr;
  std::vector<AnsiString> shownErrors;
};

}  // namespace editorstest
