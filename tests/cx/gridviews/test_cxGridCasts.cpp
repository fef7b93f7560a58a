// A view or hit test of the wrong kind given to what works on a table view or a record:
// refused with the framework's cast error before anything is read through it.
#include "gridview_fixture.h"
#include "tableview_fixture.h"

#include "cx/gridviews/cxGridPopups.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tabletest::TTableViewTest;

class GridCasts : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    view->Add("姓名");
    view->DataController()->SetRecordCount(2);
    Host(view);
    // A view of records without items: no table view.
    plain = new gridtest::TTestView(form);
    auto* level = new TcxGridLevel(form);
    grid->Levels()->AddLevel(level);
    level->SetGridView(plain);
    Pump();
  }
  gridtest::TTestView* plain = nullptr;
};

// Each expects the cast error; on the way, nothing may be built for the wrong view.
void ExpectInvalidCast(const char* AName, const std::function<void()>& AMake) {
  SCOPED_TRACE(AName);
  EXPECT_EQ(testsupport::ErrorOf<EInvalidCast>(AMake), "Invalid class typecast");
}

// The recently used filters' popup for a view that is no table view died at its first
// opening (SIGSEGV reading the view's filtering through an unchecked cast); so did the
// filter and customization popups and the table view's parts.
TEST_F(GridCasts, TheTableViewsPopupsAndPartsRefuseAnotherView) {
  const std::pair<const char*, std::function<void()>> makes[] = {
      {"filter popup", [&] { new TcxGridFilterPopup(plain); }},
      {"recent filters popup", [&] { new TcxGridFilterMRUItemsPopup(plain); }},
      {"items customization popup", [&] { new TcxCustomGridItemsCustomizationPopup(plain); }},
      {"table controller", [&] { new TcxCustomGridTableController(plain); }},
      {"table view data", [&] { new tabletest::TTestViewData(plain); }},
      {"table view info", [&] { new TcxCustomGridTableViewInfo(plain); }},
      {"table painter", [&] { new TcxCustomGridTablePainter(plain); }},
      {"table styles", [&] { new TcxCustomGridTableViewStyles(plain); }},
      {"table filtering", [&] { new TcxCustomGridTableFiltering(plain); }},
  };
  for (const auto& [name, make] : makes) ExpectInvalidCast(name, make);
  // For a table view they open as before.
  TcxGridFilterMRUItemsPopup* recent = view->GetTableController()->GetFilterMRUItemsPopup();
  recent->TakeOwnerFont();
  EXPECT_EQ(recent->ListBox()->Items()->Count(), 0);
}

// A hit test of no record, given to the selection where a record's is read, was read as one.
TEST_F(GridCasts, TheSelectionRefusesAHitTestOfNoRecord) {
  TcxCustomGridTableController* controller = view->GetTableController();
  TOwned<TcxGridViewNoneHitTest> none(new TcxGridViewNoneHitTest);
  none->GridView = view;
  const std::pair<const char*, std::function<void()>> uses[] = {
      {"selection on mouse down", [&] { controller->DoMouseDownSelection(none.get(), TShiftState{ssCtrl}); }},
      {"selection on mouse move", [&] { controller->DoMouseSelectionMove(none.get()); }},
  };
  for (const auto& [name, use] : uses) ExpectInvalidCast(name, use);
}

}  // namespace
