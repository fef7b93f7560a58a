// Data-aware grids on a headless form with the manual clock, over a scratch database of
// contacts or an in-memory data set.
#pragma once

#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"

#include "platform/core/encoding.h"
#include "platform/data/adodb.h"
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/data/database.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace dbgridtest {

// The contacts the grids show, in a table of their own.
inline const char* const kContactsSchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL COLLATE NOCASE UNIQUE,"
    " 号码1 VARCHAR(50) COLLATE NOCASE, 分组 VARCHAR(50) COLLATE NOCASE);"
    "INSERT INTO book (姓名, 号码1, 分组) VALUES ('张三', '13800001111', '同事'), ('李四', '5550000', '朋友'),"
    " ('Tom', '4412345', '');";

class DBGridTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    InitDBGridEhUnit();
  }
  void TearDown() override {
    if (form) form->Free();
    form = nullptr;
    FreeObject(memSrc);
    FreeObject(mem);
    FreeObject(source);
    FreeObject(qry);
    FreeObject(con1);
    DoneDBGridEhUnit();
    THeadlessTest::TearDown();
  }

  // The contacts (or another schema's tables) and a query on them.
  void OpenContacts(const AnsiString& sql, const AnsiString& schema = kContactsSchema) {
    const auto opened = testsupport::OpenScratchQuery(dbFile, schema, sql);
    con1 = opened.Connection;
    qry = opened.Query;
    source = opened.Source;
  }

  // Keys delivered at once.
  static void Press(int vk) {
    Key(vk);
    Pump();
  }
  static void PressWith(int modifier, int vk) {
    KeyWith(modifier, vk);
    Pump();
  }

  // The left button, pressed at a screen point, moved and released, each delivered.
  static void Down(TPoint p) {
    InjectMouseMove(p.X, p.Y);
    InjectMouseButton(VK_LBUTTON, true);
    Pump();
  }
  static void MoveTo(TPoint p) {
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  static void Up() {
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
  }
  // Clicks far enough apart in time that no two make a double click.
  static void ClickApart(TPoint p) {
    AdvanceClock(1000);
    Click(p);
    Pump();
  }

  // A form with a grid on it, shown.
  TDBGridEh* NewGrid(int w = 500, int h = 300) {
    form = new TForm(Application);
    form->SetBounds(30, 30, w + 40, h + 60);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, w, h);
    form->Show();
    Pump();
    return grid;
  }

  // An open, empty in-memory data set with these fields (name, type, size) and a source.
  TClientDataSet* MemData(const std::vector<std::tuple<const char*, TFieldType, int>>& fields) {
    mem = new TClientDataSet(nullptr);
    for (const auto& [name, type, size] : fields) mem->FieldDefs()->Add(name, type, size);
    mem->CreateDataSet();
    memSrc = new TDataSource(nullptr);
    memSrc->SetDataSet(mem);
    return mem;
  }
  void AddRow(const std::vector<Variant>& values) {
    mem->Append();
    for (size_t i = 0; i < values.size(); ++i) mem->Fields()->Fields(static_cast<int>(i))->SetValue(values[i]);
    mem->Post();
  }
  // Paints the grid at once and takes a picture of the screen.
  void PaintNow() {
    InvalidateRect(grid->Handle(), nullptr, TRUE);
    UpdateWindow(grid->Handle());
    shot.emplace();
  }
  // A cell's rectangle on the screen.
  TRect ScreenCell(int ACol, int ARow) {
    TRect r = grid->CellRect(ACol, ARow);
    const TPoint o = grid->ClientToScreen(TPoint(0, 0));
    OffsetRect(r, o.X, o.Y);
    return r;
  }
  // A pixel of the last picture as a colour (0x00BBGGRR).
  TColor Pixel(int x, int y) {
    if (!shot) shot.emplace();
    return shot->At(x, y);
  }
  // Pixels in r darker than mid grey.
  int DarkInk(const TRect& r) {
    if (!shot) shot.emplace();
    return shot->DarkCount(r);
  }

  // The default width of a column for a field of DisplayWidth n in the grid font.
  int DefaultWidthFor(int n) {
    TCanvas* c = grid->Canvas();
    c->Font()->Assign(grid->Font());
    const int w0 = c->TextWidth("0");
    TEXTMETRICA tm{};
    GetTextMetricsA(c->Handle(), &tm);
    return (w0 - tm.tmOverhang) * n + tm.tmOverhang + 4;
  }

  testsupport::TTempDir dir;
  AnsiString dbFile = dir.File("contacts.db");
  TADOConnection* con1 = nullptr;
  TADOQuery* qry = nullptr;
  TDataSource* source = nullptr;
  TForm* form = nullptr;
  TDBGridEh* grid = nullptr;
  TClientDataSet* mem = nullptr;
  TDataSource* memSrc = nullptr;
  std::optional<testsupport::TScreenShot> shot;
};

}  // namespace dbgridtest
