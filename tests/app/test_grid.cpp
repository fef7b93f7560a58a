// The result grid: columns dressed from fieldset, matching cells painted blue, scrolling
// over a large result, the double-click into the edit dialog, and screenshots of the main
// window (headless here; through the real window back end under Xvfb).
#include "app_fixture.h"

#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/gdi/gdi.h"
#include "tests/support/binary_dir.h"
#include "tests/support/grid/grid_access.h"

#include <cstdlib>

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

class GridTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // 备注 and 分组 shown too; 分组's display name differs from its field name.
    MakeDatabase(kContacts, {"update fieldset set IFDisp=1 where field_name in ('备注', '分组')",
                             "update fieldset set DispName='组别' where field_name='分组'",
                             "update book set 备注='老同学' where 姓名='张三'"});
  }
  TDBGridEh* Grid() { return frm_main->DBgrid; }
  TColumnEh* ColumnOf(const char* field) { return Grid()->FindColumnByFieldName(field); }
  // Paints the grid now.
  void Paint() {
    InvalidateRect(Grid()->Handle(), nullptr, TRUE);
    UpdateWindow(Grid()->Handle());
  }
  // The screen rectangle of a cell of the grid.
  TRect CellOnScreen(TColumnEh* column, int dataRow) {
    TRect r = Grid()->CellRect(column->Index() + Grid()->IndicatorOffset(), dataRow + Grid()->GetTopDataOffset());
    const TPoint o = Grid()->ClientToScreen(TPoint(0, 0));
    OffsetRect(r, o.X, o.Y);
    return r;
  }
  // Pixels of blue ink in a cell (glyph edges are blended with the background).
  static int BlueInk(const testsupport::TScreenShot& shot, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const TColor c = shot.At(x, y);
        const int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
        n += blue > 160 && red < 96 && green < 96;
      }
    return n;
  }
  // Pixels of dark ink that is not blue.
  static int BlackInk(const testsupport::TScreenShot& shot, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const TColor c = shot.At(x, y);
        n += (c & 0xFF) < 64 && ((c >> 8) & 0xFF) < 64 && ((c >> 16) & 0xFF) < 64;
      }
    return n;
  }
};

TEST_F(GridTest, AfterASearchTheColumnsComeFromFieldset) {
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"zs");
  ASSERT_EQ(Names(), (TNames{"张三"}));
  TDBGridColumnsEh* columns = Grid()->Columns();
  TNames fields, captions;
  for (int i = 0; i < columns->Count(); ++i) {
    fields.push_back(columns->GetColumn(i)->FieldName());
    captions.push_back(columns->GetColumn(i)->Title()->Caption());
  }
  EXPECT_EQ(fields, (TNames{"姓名", "号码1", "号码2", "号码3", "单位", "备注", "分组", "id"}));
  EXPECT_EQ(captions, (TNames{"姓名", "手机", "办公电话", "住宅电话", "单位", "备注", "分组", "id"}));
  EXPECT_FALSE(ColumnOf("id")->Visible());
  EXPECT_FALSE(ColumnOf("备注")->Title()->TitleButton());
  EXPECT_TRUE(ColumnOf("姓名")->Title()->TitleButton());
  EXPECT_TRUE(ColumnOf("分组")->Title()->TitleButton());
  // Without fitting, every width is fieldset's, after each search.
  const int widths[] = {80, 110, 110, 110, 150, 200, 80};
  for (const char8_t* typed : {u8"zs", u8"1", u8""}) {
    Search(typed);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(columns->GetColumn(i)->Width(), widths[i]) << i;
  }
  // The grid shows 张三's row: the current record is painted in the first data row.
  Search(u8"zs");
  EXPECT_EQ(Grid()->RowCount(), Grid()->GetTopDataOffset() + 1);
  EXPECT_EQ(Grid()->DataLink()->RecordCount(), 1);
}

// The grid's columns outlive the search's close: what they show after any search is what
// columns built for that search show, however many searches, sorts and other closes came
// between; a closed result shows none of them.
TEST_F(GridTest, ColumnsKeptFromSearchToSearchShowWhatColumnsBuiltForTheSearchShow) {
  ASSERT_TRUE(Start());  // fitting is on: the widths follow the rows found
  struct TLook {
    TNames captions;
    std::vector<int> widths;
    std::vector<TSortMarkerEh> markers;
    AnsiString copied;  // the heading and rows the clipboard and the workbook get
    std::vector<TColor> pixels;
    bool operator==(const TLook&) const = default;
  };
  auto look = [&] {
    TLook l;
    TDBGridColumnsEh* columns = Grid()->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
      l.captions.push_back(columns->GetColumn(i)->Title()->Caption());
      l.widths.push_back(columns->GetColumn(i)->Width());
      l.markers.push_back(columns->GetColumn(i)->Title()->SortMarker());
    }
    frm_main->CopyGridToClipboard();
    l.copied = ClipboardText();
    Paint();
    const testsupport::TScreenShot shot;
    const TPoint o = Grid()->ClientToScreen(TPoint(0, 0));
    l.pixels = shot.Pixels(TRect(o.X, o.Y, o.X + Grid()->Width(), o.Y + Grid()->Height()));
    return l;
  };
  struct TCase {
    const char8_t* Typed;
    const char* Heading;  // of what a search for Typed copies
  };
  const TCase cases[] = {
      {u8"1", "姓名\t手机\t办公电话\t住宅电话\t单位\t备注\t分组\t\r\n"},
      {u8"", "姓名\t手机\t办公电话\t住宅电话\t单位\t备注\t分组\t\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.Typed));
    // Columns built afresh: the other close drops the grid's own.
    frm_main->qry->Close();
    Search(c.Typed);
    const TLook fresh = look();
    ASSERT_EQ(fresh.copied.substr(0, strlen(c.Heading)), c.Heading);
    for (const char8_t* between : {u8"zs", u8"5", u8"", u8"1"}) Search(between);
    Search(c.Typed);
    EXPECT_TRUE(look() == fresh) << "after other searches";
    // A sort through a title, then the same search: in name order, without a marker.
    ColumnOf("号码1")->Title()->SetSortMarker(smUpEh);
    TDBGridEhTestAccess::DefaultApplySorting(Grid());
    Search(c.Typed);
    EXPECT_TRUE(look() == fresh) << "after a sort";
  }
  // A close of the result's own, or a search the database refuses, leaves no column of
  // the last search's.
  auto noTitles = [&] {
    TDBGridColumnsEh* columns = Grid()->Columns();
    return columns->Count() == 1 && columns->GetColumn(0)->FieldName().empty() &&
           columns->GetColumn(0)->Title()->Caption().empty();
  };
  frm_main->qry->Close();
  EXPECT_TRUE(noTitles()) << "closed";
  Search(u8"1");
  frm_main->con1->Execute("update fieldset set IFDisp=0");
  Search(u8"zs");
  ASSERT_FALSE(frm_main->qry->Active());
  EXPECT_TRUE(noTitles()) << "refused";
}

TEST_F(GridTest, FittedColumnsTakeTheWidthOfTheirWidestText) {
  ASSERT_TRUE(Start());  // fitting is on by default
  Search(u8"");
  TCanvas* c = Grid()->Canvas();
  auto textWidth = [&](TFont* font, const AnsiString& text) {
    c->Font()->Assign(font);
    return c->TextWidth(text);
  };
  TColumnEh* name = ColumnOf("姓名");
  TColumnEh* phone = ColumnOf("号码1");
  int widest = 0;
  for (const TContact& k : kContacts) widest = std::max(widest, textWidth(phone->Font(), k.Phone1));
  EXPECT_EQ(phone->Width(), std::max(widest, textWidth(phone->Title()->Font(), "手机")) + 4);
  int widestName = 0;
  for (const TContact& k : kContacts) widestName = std::max(widestName, textWidth(name->Font(), k.Name));
  EXPECT_EQ(name->Width(), std::max(widestName, textWidth(name->Title()->Font(), "姓名")) + 4);
  // The walk over the records leaves the current one where it was.
  EXPECT_EQ(frm_main->qry->RecNo(), 1);
}

TEST_F(GridTest, MatchingCellsArePaintedBlue) {
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"13");
  ASSERT_EQ(Names(), (TNames{"李四", "张三"}));
  Paint();
  testsupport::TScreenShot shot;
  TColumnEh* phone = ColumnOf("号码1");
  TColumnEh* name = ColumnOf("姓名");
  // Typed digits match the numbers, not the names.
  EXPECT_GT(BlueInk(shot, CellOnScreen(phone, 0)), 10);
  EXPECT_GT(BlueInk(shot, CellOnScreen(phone, 1)), 10);
  EXPECT_EQ(BlueInk(shot, CellOnScreen(name, 1)), 0);
  EXPECT_GT(BlackInk(shot, CellOnScreen(name, 1)), 10);

  // Lower-case initials paint the name through its pinyin; the other cells keep black.
  Search(u8"zs");
  Paint();
  testsupport::TScreenShot shot2;
  // Every search builds the columns anew.
  name = ColumnOf("姓名");
  phone = ColumnOf("号码1");
  EXPECT_GT(BlueInk(shot2, CellOnScreen(name, 0)), 10);
  EXPECT_EQ(BlueInk(shot2, CellOnScreen(phone, 0)), 0);
  EXPECT_GT(BlackInk(shot2, CellOnScreen(phone, 0)), 10);
  EXPECT_EQ(BlueInk(shot2, CellOnScreen(ColumnOf("备注"), 0)), 0);
}

// A value of letters and digits alone matches the typed text but for case, as its pinyin
// (the value in capitals) does; a value with other characters matches through its pinyin,
// which leaves them out of the initials.
TEST_F(GridTest, PlainValuesMatchButForCaseAndOthersThroughTheirPinyin) {
  Execute({"insert into book (姓名, 号码1, 号码2) values ('甲乙', 'Ab12', 'a-b1')"});
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  const struct {
    const char8_t* Typed;
    bool Number, Other;  // whether 号码1 and 号码2 show blue
  } cases[] = {
      {u8"ab1", true, true},
      {u8"B12", true, false},
      {u8"-b", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(reinterpret_cast<const char*>(c.Typed));
    Search(c.Typed);
    ASSERT_EQ(Names(), (TNames{"甲乙"}));
    Paint();
    testsupport::TScreenShot shot;
    EXPECT_EQ(BlueInk(shot, CellOnScreen(ColumnOf("号码1"), 0)) > 10, c.Number);
    EXPECT_EQ(BlueInk(shot, CellOnScreen(ColumnOf("号码2"), 0)) > 10, c.Other);
  }
}

TEST_F(GridTest, ScrollingAThousandContactsKeepsRecordAndBarInStep) {
  std::vector<AnsiString> sql;
  for (int i = 0; i < 1000; ++i) {
    const AnsiString n = Format("%.4d", {i});
    sql.push_back("insert into book (姓名, 号码1) values ('甲" + n + "', '139" + n + "')");
  }
  Execute(sql);
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"甲");
  TADOQuery* q = frm_main->qry;
  ASSERT_EQ(q->RecordCount(), 1000);
  TDBGridEh* g = Grid();
  const int top = g->GetTopDataOffset();
  auto bar = [&] {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(g->Handle(), SB_VERT, &si);
    return si;
  };
  // The grid's row and the data set's record agree, and the bar shows the record number.
  auto inStep = [&](const char* what) {
    EXPECT_EQ(g->Row() - top, g->DataLink()->ActiveRecord()) << what;
    EXPECT_EQ(q->FieldByName("姓名")->AsString(), Format("甲%.4d", {q->RecNo() - 1})) << what;
    EXPECT_EQ(bar().nPos, q->RecNo()) << what;
  };
  const int rows = g->DataLink()->RecordCount();
  ASSERT_GT(rows, 5);
  EXPECT_EQ(g->RowCount(), rows + top) << "one screen of rows";
  EXPECT_EQ(bar().nMin, 1);
  EXPECT_EQ(bar().nMax, 1000 + g->GetVisibleDataRowCount() - 1);
  inStep("start");

  g->SetFocus();
  const TPoint centre = CentreOf(g);
  InjectMouseMove(centre.X, centre.Y);
  for (int i = 0; i < 3; ++i) InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(q->RecNo(), 4);
  inStep("wheel down");
  InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(q->RecNo(), 3);
  inStep("wheel up");

  SendMessage(g->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(q->RecNo(), 3 + g->GetVisibleDataRowCount());
  inStep("page down");
  SendMessage(g->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(g->Row() - top, rows - 1) << "the record under the last row became current";
  inStep("line down");
  SendMessage(g->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(q->RecNo(), 1000);
  EXPECT_EQ(g->Row() - top, rows - 1);
  inStep("bottom");
  // The thumb dropped on a place goes to that record.
  SetScrollPos(g->Handle(), SB_VERT, 500, FALSE);
  SendMessage(g->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), 0);
  EXPECT_EQ(q->RecNo(), 500);
  inStep("thumb in the middle");
  SetScrollPos(g->Handle(), SB_VERT, 1, FALSE);
  SendMessage(g->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), 0);
  EXPECT_EQ(q->RecNo(), 1);
  inStep("thumb at the top");
  SendMessage(g->Handle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(q->RecNo(), 1);
  inStep("line up at the top");
  // Each painted row shows its own record.
  std::vector<AnsiString> painted;
  g->OnDrawColumnCell = [&](TObject*, const TRect&, int DataCol, TColumnEh* Column, TGridDrawState) {
    if (DataCol == 0) painted.push_back(Column->Field()->AsString());
  };
  SendMessage(g->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  Paint();
  ASSERT_EQ(static_cast<int>(painted.size()), rows);
  EXPECT_EQ(painted.back(), "甲0999");
  EXPECT_EQ(painted.front(), Format("甲%.4d", {1000 - rows}));
}

TEST_F(GridTest, ADoubleClickOnARowOpensThatContact) {
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"");
  ASSERT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));
  const TRect cell = CellOnScreen(ColumnOf("号码1"), 3);
  const TPoint p((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  AnsiString opened;
  Script({[&] {
    Tfrm_edit* e = Up<Tfrm_edit>();
    ASSERT_NE(e, nullptr);
    opened = e->qry1->FieldByName("姓名")->AsString();
    e->SetModalResult(mrCancel);
  }});
  Click(p);
  Click(p);
  Pump();
  SetIdleHandler(nullptr);
  EXPECT_EQ(opened, "张三");
  EXPECT_EQ(EditTarget, "张三");
  EXPECT_EQ(Up<Tfrm_edit>(), nullptr);
  // The search ran again and the grid shows the same result.
  EXPECT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));
}

TEST_F(GridTest, ScreenshotOfTheMainWindowAfterASearch) {
  ASSERT_TRUE(Start());
  Search(u8"1");
  Paint();
  const std::string file = ArtifactPath("main_window_headless.png");
  ASSERT_TRUE(HeadlessBackend().SaveWindowPng(frm_main->Handle(), file));

  // The file holds the whole window, and in it the matching numbers in blue and the
  // names in black, where the grid shows them.
  TSurface* png = LoadSurfacePng(file);
  ASSERT_NE(png, nullptr);
  auto done = Finally([&] { DestroySurface(png); });
  RECT window;
  GetWindowRect(frm_main->Handle(), &window);
  ASSERT_EQ(png->width, window.Width());
  ASSERT_EQ(png->height, window.Height());
  const auto inPng = [&](const TRect& r) {
    TRect p = r;
    OffsetRect(p, -window.Left, -window.Top);
    return p;
  };
  const auto count = [&](const TRect& r, auto ink) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const COLORREF c = ColorOfPixel(png->Row(y)[x]);
        n += ink(GetRValue(c), GetGValue(c), GetBValue(c));
      }
    return n;
  };
  const auto blue = [](int r, int g, int b) { return b > 160 && r < 96 && g < 96; };
  const auto black = [](int r, int g, int b) { return r < 64 && g < 64 && b < 64; };
  const TNames names = Names();
  ASSERT_EQ(names, (TNames{"李四", "张三"}));
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(names[row].c_str());
    const TRect phone = inPng(CellOnScreen(ColumnOf("号码1"), row));
    const TRect name = inPng(CellOnScreen(ColumnOf("姓名"), row));
    ASSERT_LE(phone.Right, png->width);
    ASSERT_LE(phone.Bottom, png->height);
    EXPECT_GT(count(phone, blue), 10);
    EXPECT_EQ(count(name, blue), 0);
    EXPECT_GT(count(name, black), 10);
  }
}

}  // namespace
}  // namespace apptest
