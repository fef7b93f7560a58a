// The lookup list grid (list and key fields, the chosen value, the special row, keys,
// mouse, search and sizing in whole rows), its drop-down form under a cell, and a lookup
// field edited through that drop-down on a real SQLite table.
#include "grid/dbgrid/dbgridinplace.h"
#include "grid/lookup/popupdatagrideh.h"

#include "platform/core/owned.h"
#include "platform/data/adodb.h"
#include "platform/vcl/forms.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/data/database.h"
#include "tests/support/dataaware/endings.h"
#include "tests/support/grid/grid_access.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/popupendings.h"
#include "tests/support/rooms.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class LookupTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    InitDBGridEhUnit();
    InitDBLookupGridsEhUnit();
  }
  void TearDown() override {
    if (form) form->Free();
    form = nullptr;
    FreeObject(listSource);
    FreeObject(list);
    DoneDBLookupGridsEhUnit();
    DoneDBGridEhUnit();
    THeadlessTest::TearDown();
  }
  // Departments: id, name and city.
  void Departments(const std::vector<std::tuple<int, AnsiString, AnsiString>>& rows, int nameSize = 20) {
    list = new TClientDataSet(nullptr);
    list->FieldDefs()->Add("did", ftInteger);
    list->FieldDefs()->Add("dname", ftString, nameSize);
    list->FieldDefs()->Add("city", ftString, 20);
    list->CreateDataSet();
    for (const auto& [id, name, city] : rows) list->AppendRecord({Variant(id), Variant(name), Variant(city)});
    list->First();
    listSource = new TDataSource(nullptr);
    listSource->SetDataSet(list);
  }
  // On a form of its own; setup runs before the list is given.
  TDBLookupGridEh* ListGrid(const char* keyField = "did", const char* listField = "dname",
                            const std::function<void(TDBLookupGridEh*)>& setup = nullptr) {
    if (form) form->Free();
    form = NewForm(50, 50, 400, 400);
    lg = new TDBLookupGridEh(form);
    lg->SetParent(form);
    lg->SetBounds(10, 10, 200, 150);
    if (setup) setup(lg);
    lg->SetListSource(listSource);
    lg->SetKeyField(keyField);
    lg->SetListField(listField);
    ShowActive(form);
    Pump();
    return lg;
  }
  void Press(int vk) {
    Key(vk);
    Pump();
  }
  AnsiString CurrentName() { return list->FieldByName("dname")->AsString(); }
  // The centre of data row r (0 is the first data row) on the screen.
  TPoint RowPoint(TCustomDBGridEh* g, int r) {
    const TRect c = g->CellRect(g->IndicatorOffset(), g->GetTopDataOffset() + r);
    return g->ClientToScreen(TPoint((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  }

  TForm* form = nullptr;
  TClientDataSet* list = nullptr;
  TDataSource* listSource = nullptr;
  TDBLookupGridEh* lg = nullptr;
};

// ---------------------------------------------------------------------------------
// The model

TEST_F(LookupTest, ListFieldsKeyValueAndItsText) {
  Departments({{1, "销售", "北京"}, {2, "研发", "上海"}, {3, "财务", "广州"}});
  ListGrid("did", "");
  // Without list fields the key fields are shown.
  ASSERT_TRUE(lg->ListActive());
  ASSERT_EQ(1u, lg->ListFields().size());
  EXPECT_EQ("did", lg->ListFields()[0]->FieldName());
  lg->SetListField("dname;city");
  lg->SetListFieldIndex(5);
  lg->SetListField("dname;city;did");
  EXPECT_EQ("dname", lg->DisplayField()->FieldName());
  EXPECT_EQ(3, lg->Columns()->Count());
  lg->SetListFieldIndex(0);

  lg->SetKeyValue(Variant(2));
  EXPECT_EQ("研发", lg->KeyDisplayText());
  EXPECT_EQ("研发", CurrentName());
  // The same value again does not move the list.
  list->First();
  lg->SetKeyValue(Variant(2));
  EXPECT_EQ("销售", CurrentName());

  // A value no record holds selects the special row, which then gives the text.
  lg->SpecRow()->SetCellsText("(无);-");
  lg->SpecRow()->SetVisible(true);
  lg->SetKeyValue(Variant(9));
  EXPECT_TRUE(lg->SpecRowSelected());
  EXPECT_EQ("(无)", lg->KeyDisplayText());

  EXPECT_THROW(lg->SetListField("dname;nosuch"), EDatabaseError);
  EXPECT_FALSE(lg->ListActive());
}

TEST_F(LookupTest, MovingAColumnMovesItsSpecialCellAndTheListFields) {
  Departments({{1, "销售", "北京"}});
  ListGrid("did", "dname;city;did");
  lg->SpecRow()->SetCellsText("a;b;c");
  lg->Columns()->GetColumn(1)->SetIndex(0);
  EXPECT_EQ("b;a;c", lg->SpecRow()->CellsText());
  EXPECT_EQ("city;dname;did", lg->ListField());
  EXPECT_EQ("b", static_cast<TDBLookupGridColumnEh*>(lg->Columns()->GetColumn(0))->SpecCell()->Text());
}

TEST_F(LookupTest, TheHeightHoldsWholeRows) {
  Departments({{1, "销售", "北京"}});
  ListGrid();
  const int step = lg->GetListRowStep();
  const int nc = lg->GetNonClientHeight();
  lg->SetHeight(nc + lg->TitleHeight() + step * 7 / 2);
  EXPECT_EQ(3, lg->RowCount());
  EXPECT_EQ(nc + lg->TitleHeight() + 3 * step + (lg->Options().Contains(dgRowLines) ? lg->GridLineWidth() : 0),
            lg->Height());
  lg->SetRowCount(0);
  EXPECT_EQ(1, lg->RowCount());
  lg->SetRowCount(150);
  EXPECT_EQ(100, lg->RowCount());
  lg->SetRowCount(4);
  const int h = lg->Height();
  lg->SetShowTitles(true);
  EXPECT_EQ(4, lg->RowCount());
  EXPECT_EQ(h + lg->TitleHeight(), lg->Height());
}

// n records in room for p rows (the list's height follows its row count): the list shows
// p rows and the bar exactly when the records do not fit, with columns fitted to the
// width (which the bar narrows) and without, as the list is shown at that height (cold)
// and as its height goes over the rows (warm). A list made with the horizontal bar its
// window starts with kept the room of that bar once it went: a row more than its count,
// and no bar for one record more than that.
TEST_F(LookupTest, TheBarShowsExactlyWhenTheRecordsDoNotFit) {
  for (const bool fit : {false, true}) {
    for (int n = 0; n <= 12; ++n) {
      std::vector<std::tuple<int, AnsiString, AnsiString>> rows;
      for (int i = 1; i <= n; ++i) rows.emplace_back(i, "d" + IntToStr(i), "");
      Departments(rows);
      testsupport::WalkRoomsAround(
          n,
          [&](int p) {
            ListGrid("did", "dname", [&](TDBLookupGridEh* g) {
              g->SetAutoFitColWidths(fit);
              g->SetRowCount(p);
            });
          },
          [&](int p) { lg->SetRowCount(p); },
          [&](int p, const char* how) {
            SCOPED_TRACE(std::to_string(n) + " records, room for " + std::to_string(p) + " rows, " +
                         (fit ? "fitted" : "not fitted") + ", " + how);
            ASSERT_EQ(lg->RowCount(), p);
            EXPECT_EQ(lg->GetVisibleDataRowCount(), std::max(1, std::min(n, p)));
            EXPECT_EQ((GetWindowLongA(lg->Handle(), GWL_STYLE) & WS_VSCROLL) != 0, n > p);
          });
      FreeAndNil(form);
      FreeAndNil(listSource);
      FreeAndNil(list);
      if (HasFailure()) return;
    }
  }
}

// ---------------------------------------------------------------------------------
// Keys, mouse and search

TEST_F(LookupTest, KeysChooseRecordsAndReachTheSpecialRowAboveThem) {
  Departments({{1, "销售", ""}, {2, "研发", ""}, {3, "财务", ""}});
  ListGrid();
  lg->SpecRow()->SetCellsText("(无)");
  lg->SpecRow()->SetValue(Variant(0));
  lg->SpecRow()->SetVisible(true);
  lg->SetRowCount(7);
  lg->SetKeyValue(Variant(1));
  lg->SetFocus();
  Pump();
  Press(VK_DOWN);
  EXPECT_EQ(2, lg->KeyValue().AsInteger());
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_TRUE(lg->SpecRowSelected());
  EXPECT_EQ(0, lg->KeyValue().AsInteger());
  EXPECT_EQ("销售", CurrentName());
  Press(VK_DOWN);
  EXPECT_FALSE(lg->SpecRowSelected());
  EXPECT_EQ(1, lg->KeyValue().AsInteger());
  // Page Down with fewer records than rows stops at the last one.
  Press(VK_NEXT);
  EXPECT_EQ(3, lg->KeyValue().AsInteger());
  Press(VK_HOME);
  EXPECT_EQ(1, lg->KeyValue().AsInteger());
  Press(VK_END);
  EXPECT_EQ("财务", lg->KeyDisplayText());
}

TEST_F(LookupTest, TypedCharactersSearchTheDisplayField) {
  Departments({{1, "apple", ""},
               {2, "apricot", ""},
               {3, "banana", ""},
               {4, "张三", ""},
               {5, "张四", ""},
               {6, AnsiString(40, 'z'), ""}},
              40);
  ListGrid();
  lg->ProcessSearchKey('a');
  lg->ProcessSearchKey('p');
  // Before, the letter that found nothing stayed in the search text and "apr" was never found.
  lg->ProcessSearchKey('x');
  EXPECT_EQ(1, lg->KeyValue().AsInteger());
  EXPECT_EQ("ap", lg->SearchText());
  lg->ProcessSearchKey('r');
  EXPECT_EQ(2, lg->KeyValue().AsInteger());
  EXPECT_EQ("apr", lg->SearchText());
  AdvanceClock(2100);
  lg->ProcessSearchKey('b');
  EXPECT_EQ(3, lg->KeyValue().AsInteger());
  EXPECT_EQ("b", lg->SearchText());
  lg->ProcessSearchKey(27);
  EXPECT_EQ("", lg->SearchText());
  // A double-byte character searches whole when its second byte is waiting.
  const AnsiString zhang = "张";
  PostMessageA(lg->Handle(), WM_CHAR, static_cast<unsigned char>(zhang[1]), 0);
  lg->ProcessSearchKey(zhang[0]);
  EXPECT_EQ(4, lg->KeyValue().AsInteger());
  EXPECT_EQ("张", lg->SearchText());
  Pump();
  // Past 32 characters nothing more is searched, though the name goes on.
  lg->ProcessSearchKey(27);
  for (int i = 0; i < 40; ++i) lg->ProcessSearchKey('z');
  EXPECT_EQ(6, lg->KeyValue().AsInteger());
  EXPECT_EQ(AnsiString(32, 'z'), lg->SearchText());
}

TEST_F(LookupTest, AClickChoosesAndADragBelowScrollsFasterFurtherDown) {
  Departments({{1, "r1", ""}, {2, "r2", ""}, {3, "r3", ""}, {4, "r4", ""}, {5, "r5", ""}, {6, "r6", ""}});
  ListGrid();
  lg->SetRowCount(3);
  Pump();
  Click(RowPoint(lg, 1));
  Pump();
  EXPECT_EQ(2, lg->KeyValue().AsInteger());
  // Press on the first row and drag below the list.
  const TPoint p = RowPoint(lg, 0);
  InjectMouseMove(p.X, p.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  const TPoint below = lg->ClientToScreen(TPoint(20, lg->ClientHeight() + 5));
  InjectMouseMove(below.X, below.Y);
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::ScrollTimerActive(lg));
  EXPECT_EQ(200 - 15 * 6, TDBGridEhTestAccess::ScrollTimerPeriod(lg));
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::ScrollTimerActive(lg));
}

// A list grid and a drop-down grid ended while the record of their list is browsed,
// edited or inserted, by each way a control ends.
TEST_F(LookupTest, ListGridsEndInEveryStateOfTheirListsRecord) {
  Departments({{1, "销售", "北京"}, {2, "研发", "上海"}});
  auto listed = [](auto* g, TForm* Form, TDataSource* Source) {
    g->SetParent(Form);
    g->SetBounds(10, 10, 200, 150);
    g->SetListSource(Source);
    g->SetKeyField("did");
    g->SetListField("dname");
    g->SetKeyValue(Variant(2));
    return g;
  };
  testsupport::SweepEndings(
      listSource, "city",
      {{"list grid", "dname",
        [&](TForm* Form, TDataSource* Source) { return listed(new TDBLookupGridEh(Form), Form, Source); }, nullptr},
       {"drop-down grid", "dname",
        [&](TForm* Form, TDataSource* Source) { return listed(new TPopupDataGridEh(Form), Form, Source); }, nullptr}});
}

// The drop-down grid shown on the desktop over its form, a row clicked in it, ended by each
// way a control ends, focused or not.
TEST_F(LookupTest, ADropDownGridEndsShownOverItsForm) {
  Departments({{1, "销售", "北京"}, {2, "研发", "上海"}, {3, "财务", "广州"}});
  testsupport::SweepPopupEndings({{"drop-down grid",
                                   [this](TComponent* Owner, TWinControl* Parent) {
                                     auto* g = new TPopupDataGridEh(Owner);
                                     g->SetParent(Parent);
                                     g->SetShowTitles(true);
                                     g->SetListSource(listSource);
                                     g->SetKeyField("did");
                                     g->SetListField("dname");
                                     g->SetRowCount(3);
                                     g->SetWidth(150);
                                     g->SetVisible(true);
                                     return g;
                                   },
                                   [](TWinControl* c) {
                                     auto* g = As<TPopupDataGridEh>(c);
                                     const TPoint at = g->Parent()->ClientToScreen(TPoint(10, 10));
                                     SetWindowPos(g->Handle(), HWND_TOP, at.X, at.Y, 0, 0,
                                                  SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
                                     Application->ProcessMessages();
                                     const TPoint row = g->ClientToScreen(TPoint(20, g->ClientHeight() - 5));
                                     InjectMouseMove(row.X, row.Y);
                                     InjectMouseButton(VK_LBUTTON, true);
                                     InjectMouseButton(VK_LBUTTON, false);
                                     Application->ProcessMessages();
                                     return IsWindowVisible(g->Handle()) != FALSE;
                                   }}});
}

// ---------------------------------------------------------------------------------
// The drop-down form

class DropDownGrid : public LookupTest {
 protected:
  TPopupDataGridEh* Shown() {
    form = NewForm(50, 50, 400, 400);
    ShowActive(form);
    pg = new TPopupDataGridEh(nullptr);
    pg->SetParent(form);
    pg->SetShowTitles(true);
    pg->SetListSource(listSource);
    pg->SetKeyField("did");
    pg->SetListField("dname");
    pg->SetRowCount(3);
    pg->SetWidth(150);
    pg->OnMouseCloseUp = TCloseUpEventEh(this, &DropDownGrid::CloseUp);
    const TPoint at = form->ClientToScreen(TPoint(10, 10));
    SetWindowPos(pg->Handle(), HWND_TOP, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    pg->SetVisible(true);
    Pump();
    return pg;
  }
  void TearDown() override {
    FreeObject(pg);
    LookupTest::TearDown();
  }
  void CloseUp(TObject*, bool Accept) { closes.push_back(Accept); }
  TPopupDataGridEh* pg = nullptr;
  std::vector<bool> closes;
};

TEST_F(DropDownGrid, ThePointerChoosesAndAReleaseClosesOverARowOnly) {
  Departments({{1, "销售", ""}, {2, "研发", ""}, {3, "财务", ""}});
  Shown();
  EXPECT_FALSE(pg->CanFocus());
  const TPoint r2 = RowPoint(pg, 1);
  InjectMouseMove(r2.X, r2.Y);
  Pump();
  EXPECT_EQ(2, pg->KeyValue().AsInteger());
  EXPECT_TRUE(closes.empty());
  // A release on the title row does nothing; over a row it accepts.
  const TRect title = pg->CellRect(pg->IndicatorOffset(), 0);
  Click(pg->ClientToScreen(TPoint(title.Left + 5, (title.Top + title.Bottom) / 2)));
  Pump();
  EXPECT_TRUE(closes.empty());
  Click(RowPoint(pg, 2));
  Pump();
  ASSERT_EQ(1u, closes.size());
  EXPECT_TRUE(closes[0]);
  EXPECT_EQ(3, pg->KeyValue().AsInteger());
  // A press inside released outside cancels.
  const TPoint p = RowPoint(pg, 0);
  InjectMouseMove(p.X, p.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  const TPoint out = pg->ClientToScreen(TPoint(pg->Width() + 30, 10));
  InjectMouseMove(out.X, out.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  ASSERT_EQ(2u, closes.size());
  EXPECT_FALSE(closes[1]);
}

TEST_F(DropDownGrid, SizeLimitsTheGripCornerAndTheResizedMark) {
  Departments({{1, "销售", ""}});
  Shown();
  pg->SetResized(false);
  SetWindowPos(pg->Handle(), nullptr, 0, 0, 3, 3, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(pg->Handle(), &r);
  EXPECT_GE(r.Right - r.Left, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GE(r.Bottom - r.Top, GetSystemMetrics(SM_CYVSCROLL));
  EXPECT_TRUE(pg->Resized());
  SendMessageA(pg->Handle(), WM_DROPDOWNSIDE_EH, 2, 0);
  const int above = pg->SizeGrip()->GripCorner();
  SendMessageA(pg->Handle(), WM_DROPDOWNSIDE_EH, 3, 0);
  EXPECT_NE(above, pg->SizeGrip()->GripCorner());
}

// ---------------------------------------------------------------------------------
// A lookup cell on the database

const char* const kSchema =
    "CREATE TABLE dept (did INTEGER PRIMARY KEY, dname VARCHAR(20));"
    "INSERT INTO dept VALUES (1, '销售'), (2, '研发'), (3, '财务');"
    "CREATE TABLE staff (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(20), did INTEGER);"
    "INSERT INTO staff (name, did) VALUES ('张三', 1), ('李四', 2);";

class LookupCell : public LookupTest {
 protected:
  void Open() {
    testsupport::CreateDatabase(dbFile, kSchema);
    con = new TADOConnection(nullptr);
    con->SetLoginPrompt(false);
    con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dbFile + ";");
    con->Open();
    depts = new TADOQuery(nullptr);
    depts->SetConnection(con);
    depts->SQL()->SetText("SELECT * FROM dept ORDER BY did");
    depts->Open();
    staff = new TADOQuery(nullptr);
    staff->SetConnection(con);
    staff->SetCursorType(ctStatic);
    staff->SQL()->SetText("SELECT * FROM staff ORDER BY id");
    staff->FieldDefs()->Update();
    for (int i = 0; i < staff->FieldDefs()->Count(); ++i)
      staff->FieldDefs()->Items(i)->CreateField(staff)->SetDataSet(staff);
    auto* dept = new TStringField(staff);
    dept->SetFieldName("dept");
    dept->SetSize(20);
    dept->SetFieldKind(fkLookup);
    dept->SetKeyFields("did");
    dept->SetLookupDataSet(depts);
    dept->SetLookupKeyFields("did");
    dept->SetLookupResultField("dname");
    dept->SetDataSet(staff);
    staffSource = new TDataSource(nullptr);
    staffSource->SetDataSet(staff);
    staff->Open();
    form = NewForm(30, 30, 500, 300);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 480, 250);
    grid->SetOptions(grid->Options() + dgEditing);
    grid->SetDataSource(staffSource);
    ShowActive(form);
    form->SetActiveControl(grid);
    grid->SetFocus();
    grid->SetCurrentColumnIndex(grid->FindColumnByFieldName("dept")->Index());
    Pump();
  }
  void TearDown() override {
    if (form) form->Free();
    form = nullptr;
    FreeObject(staffSource);
    FreeObject(staff);
    FreeObject(depts);
    FreeObject(con);
    LookupTest::TearDown();
  }
  TDBGridInplaceEdit* Editor() { return dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor()); }
  AnsiString StoredDid(int id) {
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(con);
    q->SQL()->SetText("SELECT did FROM staff WHERE id=" + IntToStr(id));
    q->Open();
    return q->Fields()->Fields(0)->AsString();
  }

  testsupport::TTempDir dir;
  AnsiString dbFile = dir.File("staff.db");
  TADOConnection* con = nullptr;
  TADOQuery* depts = nullptr;
  TADOQuery* staff = nullptr;
  TDataSource* staffSource = nullptr;
  TDBGridEh* grid = nullptr;
};

TEST_F(LookupCell, TheDropDownDataGridStoresTheChosenKey) {
  Open();
  Press(VK_F2);
  ASSERT_TRUE(Editor() && Editor()->IsWindowShown());
  ASSERT_EQ(3, Editor()->EditStyle());
  EXPECT_EQ("销售", Editor()->Text());
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  ASSERT_TRUE(Editor()->ListVisible());
  IPopupDataGridEh* drop = Editor()->LookupGrid();
  ASSERT_NE(nullptr, drop);
  // Three records and seven rows allowed: three rows shown.
  EXPECT_EQ(3, drop->RowCount());
  EXPECT_EQ(1, drop->KeyValue().AsInteger());
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ("财务", Editor()->Text());
  Press(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ("3", staff->FieldByName("did")->AsString());
  EXPECT_EQ("财务", staff->FieldByName("dept")->AsString());
  Press(VK_DOWN);
  EXPECT_EQ("3", StoredDid(1));

  // The mouse: a click on a row of the drop-down chooses it.
  Press(VK_F2);
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  ASSERT_TRUE(Editor()->ListVisible());
  Click(RowPoint(drop->DropDownGrid(), 0));
  Pump();
  EXPECT_FALSE(Editor()->ListVisible());
  Press(VK_RETURN);
  EXPECT_EQ("1", staff->FieldByName("did")->AsString());
  Press(VK_UP);
  EXPECT_EQ("1", StoredDid(2));
}

TEST_F(LookupCell, TypingCompletesFromTheLookupDataAndDeleteClearsTheKey) {
  Open();
  Type(u8"研");
  Pump();
  ASSERT_TRUE(Editor()->IsWindowShown());
  EXPECT_EQ("研发", Editor()->Text());
  EXPECT_EQ(2, grid->EditValue.AsInteger());
  Press(VK_RETURN);
  EXPECT_EQ("2", staff->FieldByName("did")->AsString());
  Press(VK_F2);
  Editor()->SelectAll();
  Press(VK_DELETE);
  EXPECT_EQ("", Editor()->Text());
  Press(VK_RETURN);
  EXPECT_TRUE(staff->FieldByName("did")->IsNull());
  Press(VK_DOWN);
  EXPECT_EQ("", StoredDid(1));
}

}  // namespace
