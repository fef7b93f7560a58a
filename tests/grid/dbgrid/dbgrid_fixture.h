// Data-aware grids on a headless form with the manual clock, over a scratch copy of the
// starter database or an in-memory data set.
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
#include "tools/mkdb/starterdb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace dbgridtest {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/brisquell-dbgrid-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  AnsiString File(const char* name) const { return FromHostPath(path_) + "/" + name; }

 private:
  std::string path_;
};

class DBGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseDisplayBackend("headless"));
    UseManualClock(true);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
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
    SetIdleHandler(nullptr);
    ::SetFocus(nullptr);
    for (int i = 0; i < Screen->CustomFormCount(); ++i) Screen->CustomForms(i)->Destroying();
    DoneVcl();
    ResetWindowManager();
  }
  static void Pump() { Application->ProcessMessages(); }

  // The starter database with a few contacts, and a query on it.
  void OpenContacts(const AnsiString& sql) {
    AnsiString error;
    ASSERT_TRUE(CreateStarterDatabase(dbFile, error)) << error;
    con1 = new TADOConnection(nullptr);
    con1->SetLoginPrompt(false);
    con1->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbFile + ";");
    con1->Open();
    const char* rows[][3] = {{"张三", "13800001111", "同事"}, {"李四", "5550000", "朋友"}, {"Tom", "4412345", ""}};
    for (auto& r : rows)
      con1->Execute(AnsiString("insert into book (姓名, 号码1, 分组) values ('") + r[0] + "', '" + r[1] + "', '" +
                    r[2] + "')");
    qry = new TADOQuery(nullptr);
    qry->SetConnection(con1);
    qry->SetCursorType(ctStatic);
    qry->SQL()->SetText(sql);
    source = new TDataSource(nullptr);
    source->SetDataSet(qry);
    qry->Open();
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
    shot = HeadlessBackend().ComposeScreen();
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
    if (!shot) shot = HeadlessBackend().ComposeScreen();
    const uint32_t p = shot->Row(y - GetSystemMetrics(SM_YVIRTUALSCREEN))[x - GetSystemMetrics(SM_XVIRTUALSCREEN)];
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
  }
  // Pixels in r darker than mid grey.
  int DarkInk(const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const TColor c = Pixel(x, y);
        n += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 0x60;
      }
    return n;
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

  TempDir dir;
  AnsiString dbFile = dir.File("Callmere.mdb");
  TADOConnection* con1 = nullptr;
  TADOQuery* qry = nullptr;
  TDataSource* source = nullptr;
  TForm* form = nullptr;
  TDBGridEh* grid = nullptr;
  TClientDataSet* mem = nullptr;
  TDataSource* memSrc = nullptr;
  const TSurface* shot = nullptr;
};

}  // namespace dbgridtest
