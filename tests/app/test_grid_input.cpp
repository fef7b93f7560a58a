// The result grid under the user's hands: title clicks sort the result and turn the sort
// marker, keys and the wheel move through a large result with the scroll bar in step,
// what is typed on it goes to the search box, and a cell cut off by its column shows its
// whole text in a tool tip.
#include "app_fixture.h"

#include "grid/base/inplaceedit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/win/clock.h"
#include "tests/support/grid/grid_access.h"

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

class GridInputTest : public AppTest {
 protected:
  TDBGridEh* Grid() { return frm_main->DBgrid; }
  TColumnEh* ColumnOf(const char* field) { return Grid()->ColumnByFieldName(field); }
  // The screen point inside a cell: the title row is row -1.
  TPoint CellPoint(TColumnEh* column, int dataRow, int dx = 0, int dy = 0) {
    const TRect r = Grid()->CellRect(column->Index() + Grid()->IndicatorOffset(), dataRow + Grid()->GetTopDataOffset());
    return Grid()->ClientToScreen(TPoint((r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2 + dy));
  }
  // Clicks far enough apart in time that no two make a double click.
  void ClickTitle(const char* field) {
    AdvanceClock(1000);
    Click(CellPoint(ColumnOf(field), -1));
    Pump();
  }
  TSortMarkerEh Marker(const char* field) { return ColumnOf(field)->Title()->SortMarker(); }
  static AnsiString SortText() { return WideToAnsi(frm_main->qry->Sort()); }
  SCROLLINFO Bar() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(Grid()->Handle(), SB_VERT, &si);
    return si;
  }
};

TEST_F(GridInputTest, TitleClicksSortTheResultAndCycleTheMarker) {
  // 备注 shown too, and every column narrow enough that all are in view.
  MakeDatabase(kContacts, {"update fieldset set IFDisp=1 where field_name='备注'", "update fieldset set width=70"});
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"");
  ASSERT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));
  int titleClicks = 0;
  Grid()->OnTitleClick = [&](TColumnEh*) { ++titleClicks; };

  // The pressed button is drawn pushed while the mouse is over it.
  InjectMouseMove(CellPoint(ColumnOf("姓名"), -1).X, CellPoint(ColumnOf("姓名"), -1).Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::TitleButtonDown(Grid()));
  EXPECT_EQ(TDBGridEhTestAccess::PressedTitleCol(Grid()), ColumnOf("姓名")->Index() + Grid()->IndicatorOffset());
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::TitleButtonDown(Grid()));
  EXPECT_EQ(Marker("姓名"), smDownEh);
  EXPECT_EQ(SortText(), "[姓名]");
  EXPECT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));
  EXPECT_EQ(titleClicks, 1);

  ClickTitle("姓名");
  EXPECT_EQ(Marker("姓名"), smUpEh);
  EXPECT_EQ(SortText(), "[姓名] DESC");
  EXPECT_EQ(Names(), (TNames{"张三", "王五", "李四", "O'Neil"}));
  ClickTitle("姓名");
  EXPECT_EQ(Marker("姓名"), smDownEh) << "without Ctrl the marker goes back to down, not to none";
  EXPECT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));

  // 手机 sorts by its own field and takes the marker from 姓名.
  ClickTitle("号码1");
  EXPECT_EQ(Marker("号码1"), smDownEh);
  EXPECT_EQ(Marker("姓名"), smNoneEh);
  EXPECT_EQ(SortText(), "[号码1]");
  EXPECT_EQ(Names(), (TNames{"张三", "李四", "O'Neil", "王五"}));
  // The painted rows follow the new order.
  EXPECT_EQ(Grid()->DataLink()->RecordCount(), 4);

  // 备注 has no title button: the click is a title click, not a sort.
  ClickTitle("备注");
  EXPECT_EQ(Marker("备注"), smNoneEh);
  EXPECT_EQ(Marker("号码1"), smDownEh);
  EXPECT_EQ(SortText(), "[号码1]");
  EXPECT_EQ(titleClicks, 5);

  // Pressing a title and letting go elsewhere is no click.
  AdvanceClock(1000);
  const TPoint name = CellPoint(ColumnOf("姓名"), -1);
  InjectMouseMove(name.X, name.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  const TPoint away = CellPoint(ColumnOf("姓名"), 1);
  InjectMouseMove(name.X, away.Y);
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::TitleButtonDown(Grid()));
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(Marker("姓名"), smNoneEh);
  EXPECT_EQ(SortText(), "[号码1]");
}

TEST_F(GridInputTest, ANewSearchComesInNameOrderWithoutMarkers) {
  MakeDatabase();
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"");
  ClickTitle("号码1");
  ClickTitle("号码1");
  ASSERT_EQ(SortText(), "[号码1] DESC");
  Grid()->SetFocus();
  const int before = frm_main->qry->RecNo();
  Key(VK_DOWN);
  Pump();
  ASSERT_EQ(frm_main->qry->RecNo(), before + 1);

  Search(u8"1");
  EXPECT_EQ(SortText(), "");
  EXPECT_EQ(Names(), (TNames{"李四", "张三"}));
  for (int i = 0; i < Grid()->Columns()->Count(); ++i)
    EXPECT_EQ(Grid()->Columns()->GetColumn(i)->Title()->SortMarker(), smNoneEh) << i;
  EXPECT_EQ(Grid()->SortMarkedColumns()->Count(), 0);
  frm_main->qry->First();
  EXPECT_EQ(Grid()->DataLink()->ActiveRecord(), 0) << "the first contact of the new result is current";
  // A click on the title sorts the new result again.
  ClickTitle("姓名");
  ClickTitle("姓名");
  EXPECT_EQ(Names(), (TNames{"张三", "李四"}));
}

TEST_F(GridInputTest, KeysAndTheWheelReachTheLastOfTenThousandContacts) {
  MakeDatabase({});
  {
    auto* con = new TADOConnection(nullptr);
    auto done = Finally([con] { con->Free(); });
    con->SetConnectionString("Data Source=" + DbFile());
    con->Open();
    con->BeginTrans();
    for (int i = 0; i < 10000; ++i) {
      const AnsiString n = Format("%.5d", {i});
      con->Execute("insert into book (姓名, 号码1) values ('甲" + n + "', '139" + n + "')");
    }
    con->CommitTrans();
  }
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"甲");
  TADOQuery* q = frm_main->qry;
  ASSERT_EQ(q->RecordCount(), 10000);
  TDBGridEh* g = Grid();
  const int top = g->GetTopDataOffset();
  auto inStep = [&](const char* what) {
    EXPECT_EQ(g->Row() - top, g->DataLink()->ActiveRecord()) << what;
    EXPECT_EQ(q->FieldByName("姓名")->AsString(), Format("甲%.5d", {q->RecNo() - 1})) << what;
    EXPECT_EQ(Bar().nPos, q->RecNo()) << what;  // the bar shows the record position
  };
  g->SetFocus();
  Pump();
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(q->RecNo(), 2);
  inStep("down");
  Key(VK_NEXT);
  Pump();
  EXPECT_EQ(q->RecNo(), 2 + g->GetVisibleDataRowCount());
  inStep("page down");
  KeyWith(VK_CONTROL, VK_END);
  Pump();
  EXPECT_EQ(q->RecNo(), 10000);
  EXPECT_EQ(g->Row() - top, g->DataLink()->RecordCount() - 1) << "the last contact stands in the last row";
  inStep("ctrl+end");
  // Down on the last contact of the read-only result neither moves nor appends.
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(q->RecNo(), 10000);
  EXPECT_EQ(q->RecordCount(), 10000);
  EXPECT_EQ(q->State(), dsBrowse);
  inStep("down at the end");

  // The wheel goes one contact per notch.
  const TPoint centre = CentreOf(g);
  InjectMouseMove(centre.X, centre.Y);
  for (int i = 0; i < 3; ++i) InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(q->RecNo(), 9997);
  inStep("wheel up");
  KeyWith(VK_CONTROL, VK_HOME);
  Pump();
  EXPECT_EQ(q->RecNo(), 1);
  inStep("ctrl+home");
}

// Before, Enter or F2 put the read-only grid in editor mode with no editor to show, and
// what was typed after it went nowhere until Escape. Whatever brought the keyboard to the
// grid, what is typed there starts a new search.
TEST_F(GridInputTest, WhatIsTypedOnTheGridGoesToTheSearchBoxWhateverCameBefore) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  TRzEdit* edt = frm_main->edt;
  const TPoint row = CellPoint(ColumnOf("姓名"), 1);
  AnsiString opened;
  struct TWayIn {
    const char* What;
    std::function<void()> Then;
  };
  const TWayIn ways[] = {
      {"a click", [] {}},
      {"Enter", [] { Key(VK_RETURN); }},
      {"F2", [] { Key(VK_F2); }},
      {"Enter twice",
       [] {
         Key(VK_RETURN);
         Key(VK_RETURN);
       }},
      {"Enter and F2",
       [] {
         Key(VK_RETURN);
         Key(VK_F2);
       }},
      {"a second click on the current cell",
       [&] {
         AdvanceClock(1000);
         Click(row);
       }},
      {"a key typed, a click back and Enter",
       [&] {
         Type(u8"5");
         Pump();
         AdvanceClock(1000);
         Click(row);
         Key(VK_RETURN);
       }},
      {"a double click and the edit dialog closed",
       [&] {
         Script({[&] {
           Tfrm_edit* e = Up<Tfrm_edit>();
           ASSERT_NE(e, nullptr);
           opened = e->qry1->FieldByName("姓名")->AsString();
           e->SetModalResult(mrCancel);
         }});
         Click(row);
         Pump();
         SetIdleHandler(nullptr);
         ASSERT_EQ(opened, "李四");
         Key(VK_RETURN);
       }},
  };
  for (const TWayIn& way : ways) {
    SCOPED_TRACE(way.What);
    Search(u8"");
    ASSERT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));
    AdvanceClock(1000);
    Click(row);
    Pump();
    way.Then();
    Pump();
    ASSERT_EQ(GetFocus(), Grid()->Handle());
    Type(u8"01");
    Pump();
    EXPECT_EQ(edt->Text(), "01");
    EXPECT_EQ(Names(), TNames{"李四"});
    // So does a composition's committed text.
    AdvanceClock(1000);
    Click(CellPoint(ColumnOf("姓名"), 0));
    Key(VK_RETURN);
    Pump();
    ASSERT_EQ(GetFocus(), Grid()->Handle());
    InjectComposition(u"wang", 4);
    InjectText(u"王");
    Pump();
    EXPECT_EQ(edt->Text(), "王");
    EXPECT_EQ(Names(), TNames{"王五"});
  }
}

// An editor shown over a cell keeps what is typed: only the grid without one hands it on.
TEST_F(GridInputTest, AGridThatShowsAnEditorKeepsWhatIsTypedThere) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  Search(u8"");
  TDBGridEh* g = Grid();
  g->SetReadOnly(false);
  g->SetAllowedOperations(g->AllowedOperations() + TDBGridEhAllowedOperations{alopUpdateEh});
  g->SetOptions(g->Options() + TDBGridOptions{dgEditing});
  AdvanceClock(1000);
  Click(CellPoint(ColumnOf("号码1"), 1));
  Key(VK_RETURN);
  Pump();
  TInplaceEdit* editor = g->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->IsWindowShown());
  Type(u8"01");
  Pump();
  EXPECT_EQ(frm_main->edt->Text(), "");
  EXPECT_EQ(editor->Text(), "01");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Row("李四", "号码1"), std::vector<AnsiString>{"13900001111"});
}

TEST_F(GridInputTest, ACutOffCellShowsItsWholeTextInAToolTip) {
  MakeDatabase(kContacts, {"update book set 单位='北京市海淀区中关村大街科技园区有限公司' where 姓名='张三'"});
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"zs");
  TColumnEh* unit = ColumnOf("单位");
  ASSERT_TRUE(unit->ToolTips());
  Application->SetHintPause(500);
  const TPoint inside = CellPoint(unit, 0);
  InjectMouseMove(inside.X, inside.Y);
  Pump();
  // A cut-off cell needs no hint pause: the tool tip comes with the shortest timer.
  AdvanceClock(USER_TIMER_MINIMUM);
  Pump();
  THintWindow* tip = Application->HintWindow();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->HandleAllocated() && IsWindowVisible(tip->Handle()));
  EXPECT_EQ(tip->ClassType(), TToolTipsWindow::StaticClass());
  EXPECT_EQ(tip->Caption(), "北京市海淀区中关村大街科技园区有限公司");
  // Its text starts over the cell's text: one pixel left of the cell, two above (flat grid).
  const TRect cell = Grid()->CellRect(unit->Index() + Grid()->IndicatorOffset(), Grid()->GetTopDataOffset());
  const TPoint origin = Grid()->ClientToScreen(TPoint(cell.Left, cell.Top));
  EXPECT_EQ(tip->Left(), origin.X - 1);
  EXPECT_EQ(tip->Top(), origin.Y - 2);
  EXPECT_GT(tip->Width(), cell.Width());

  // Leaving the grid takes it away.
  const TPoint outside = frm_main->edt->ClientToScreen(TPoint(5, 5));
  InjectMouseMove(outside.X, outside.Y);
  Pump();
  EXPECT_FALSE(tip->HandleAllocated() && IsWindowVisible(tip->Handle()));

  // A cell whose text fits shows no tool tip.
  const TPoint name = CellPoint(ColumnOf("姓名"), 0);
  InjectMouseMove(name.X, name.Y);
  Pump();
  AdvanceClock(600);
  Pump();
  EXPECT_FALSE(tip->HandleAllocated() && IsWindowVisible(tip->Handle()));
}

TEST_F(GridInputTest, ATitleClickSortsNamesInPinyinOrder) {
  // In code page order 蔡萍萍 came between 蔡萍 and 蔡平, and 闫 after 朱.
  MakeDatabase({{"朱军"}, {"闫磊"}, {"蔡平"}, {"蔡萍萍"}, {"蔡萍"}});
  WriteIni("[Book]\nOptimizeWidth=0\n");
  ASSERT_TRUE(Start());
  Search(u8"");
  const TNames inPinyin = {"蔡萍", "蔡平", "蔡萍萍", "闫磊", "朱军"};
  ClickTitle("姓名");
  EXPECT_EQ(SortText(), "[姓名]");
  EXPECT_EQ(Names(), inPinyin);
  ClickTitle("姓名");
  EXPECT_EQ(SortText(), "[姓名] DESC");
  EXPECT_EQ(Names(), TNames(inPinyin.rbegin(), inPinyin.rend()));
}

}  // namespace
}  // namespace apptest
