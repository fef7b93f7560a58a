// The data cells of the records area: their place, their values and how they look on the
// headless screen.
#include "tableview_fixture.h"

#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TTableViewTest;
using testsupport::ShotWhen;
using testsupport::TScreenShot;
using tabletest::TTestItem;

constexpr TColor kCell = 0x00C0F0F0;        // light yellow
constexpr TColor kSelection = 0x00A06020;   // dark blue
constexpr TColor kBackground = 0x00C0E0C0;  // light green

class DataCells : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    name = view->Add("姓名");
    city = view->Add("城市");
    TcxCustomDataController* data = view->DataController();
    data->SetRecordCount(3);
    const char* const names[] = {"张三", "李四", "王五"};
    const char* const cities[] = {"北京", "上海", "广州"};
    for (int i = 0; i < 3; ++i) {
      data->SetValue(i, 0, Variant(names[i]));
      data->SetValue(i, 1, Variant(cities[i]));
    }
    auto style = [&](TColor AColor) {
      auto* s = new TcxStyle(owner);
      s->SetColor(AColor);
      return s;
    };
    view->TableStyles()->SetContent(style(kCell));
    view->TableStyles()->SetSelection(style(kSelection));
    view->Styles()->SetBackground(style(kBackground));
    Host(view);
  }
  TcxCustomGridRecordsViewInfo* Records() { return view->GetTableController()->GetViewInfo()->RecordsViewInfo(); }
  TcxCustomGridRecord* Record(int AIndex) { return view->GetTableViewData()->GetRecord(AIndex); }
  TPoint At(int X, int Y) { return view->GetSite()->ClientToScreen(TPoint(X, Y)); }
  static bool Is(const TScreenShot& s, TPoint p, TColor c) { return s.At(p.X, p.Y) == ColorToRGB(c); }
  TTestItem* name = nullptr;
  TTestItem* city = nullptr;
};

TEST_F(DataCells, EachShownRecordHasACellPerItemSideBySide) {
  ASSERT_EQ(Records()->GetCellCount(), 6);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TcxGridTableDataCellViewInfo* left = Records()->FindCell(Record(i), name);
    TcxGridTableDataCellViewInfo* right = Records()->FindCell(Record(i), city);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->Bounds().Right, right->Bounds().Left);
    EXPECT_EQ(left->Bounds().Top, right->Bounds().Top);
    EXPECT_EQ(right->GetText(), AnsiString(i == 0 ? "北京" : i == 1 ? "上海" : "广州"));
  }
  EXPECT_EQ(Records()->FindCell(Record(0), name)->Bounds().Bottom, Records()->FindCell(Record(1), name)->Bounds().Top);
  // A hit in a cell names its record and item.
  const TRect r = Records()->FindCell(Record(2), city)->Bounds();
  TcxCustomGridHitTest* hit = view->GetTableController()->GetViewInfo()->GetHitTest(TPoint(r.Left + 3, r.Top + 3));
  auto* cellHit = dynamic_cast<TcxGridRecordCellHitTest*>(hit);
  ASSERT_NE(cellHit, nullptr);
  EXPECT_EQ(cellHit->Item, city);
  EXPECT_EQ(cellHit->GetGridRecord(), Record(2));
}

TEST_F(DataCells, CellsShowTheContentStyleAndTheFocusedRecordTheSelectionBesideTheFocusedCell) {
  view->GetTableController()->SetFocusedItem(name);
  view->DataController()->ChangeFocusedRowIndex(1);
  Pump();
  // Under InvertSelect the focused cell itself keeps the content colours.
  auto inside = [&](int ARecord, TcxCustomGridTableItem* AItem) {
    const TRect r = Records()->FindCell(Record(ARecord), AItem)->Bounds();
    return At(r.Right - 3, r.Top + 2);
  };
  const TRect last = Records()->FindCell(Record(2), name)->Bounds();
  const TPoint below = At(last.Left + 5, last.Bottom + 10);
  TScreenShot shot = ShotWhen([&](const TScreenShot& s) {
    return Is(s, inside(0, name), kCell) && Is(s, inside(1, city), kSelection) && Is(s, below, kBackground);
  });
  for (int i = 0; i < 3; ++i)
    for (TcxCustomGridTableItem* item : {static_cast<TcxCustomGridTableItem*>(name), static_cast<TcxCustomGridTableItem*>(city)}) {
      const TPoint p = inside(i, item);
      EXPECT_EQ(shot.At(p.X, p.Y), ColorToRGB(i == 1 && item == city ? kSelection : kCell)) << "record " << i << " " << item->Index();
    }
  EXPECT_EQ(shot.At(below.X, below.Y), ColorToRGB(kBackground)) << "the background below the records";
}

}  // namespace

namespace {

// Freeing an item whose cells are shown, with the view's update held, left the cells to
// tell a freed item that they go.
TEST_F(DataCells, AFreedItemLeavesItsCellsHarmlessUntilTheAreaIsMadeAgain) {
  ASSERT_NE(Records()->FindCell(Record(0), city), nullptr);
  view->BeginUpdate();
  city->Free();
  city = nullptr;
  view->EndUpdate();
  view->GetTableController()->GetViewInfo()->MainCalculateInSite();
  Pump();
  EXPECT_EQ(Records()->GetCellCount(), 3);
  EXPECT_NE(Records()->FindCell(Record(0), name), nullptr);
}

}  // namespace
