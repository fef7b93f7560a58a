// Every indexed accessor of the framed controls called with -1, its count and one past:
// the list index error, or the answer the contract gives outside the list.
#include "framed/rzcmbobx.h"
#include "framed/rzlstbox.h"
#include "framed/rzradgrp.h"
#include "platform/core/stringlist.h"
#include "tabs_fixture.h"
#include "tests/support/indexes.h"

namespace framedtest {
namespace {

using testsupport::CheckOutsideIndexes;

// A radio group's buttons raised std::out_of_range, which a caller catching the framework's
// errors missed.
TEST_F(TabTest, EveryFramedAccessorRefusesAnIndexOutsideItsList) {
  TForm* f = NewForm();
  TRzPageControl* pages = MakePages(f, {"one", "two"});
  TRzTabDataList* tabs = pages->TabData();
  auto* radio = Add<TRzRadioGroup>(f, 10, 200, 200, 100);
  radio->Items()->Add("a");
  radio->Items()->Add("b");
  auto* list = Add<TRzListBox>(f, 250, 200, 100, 80);
  list->Items()->Add("x");
  auto* combo = Add<TRzComboBox>(f, 250, 300, 100, 21);
  combo->Items()->Add("y");
  ShowActive(f);
  Pump();
  auto tabCount = [&] { return pages->TabCount(); };

  CheckOutsideIndexes({
      {"radio group Buttons", [&] { return radio->ButtonCount(); }, [&](int i) { radio->Buttons(i); }},
      {"radio group GetButton", [&] { return radio->ButtonCount(); }, [&](int i) { radio->GetButton(i); }},
      {"page control Pages", [&] { return pages->PageCount(); }, [&](int i) { pages->Pages(i); }},
      {"tab data Items", [&] { return tabs->Count(); }, [&](int i) { tabs->Items(i); }},
      {"tab data SetItems", [&] { return tabs->Count(); }, [&](int i) { tabs->SetItems(i, nullptr); }},
      {"tabs RawTabRect", tabCount, [&](int i) { pages->RawTabRect(i); }},
      {"tabs TabRect", tabCount, [&](int i) { pages->TabRect(i); }},
      {"tabs TabShapePoints", tabCount, [&](int i) { pages->TabShapePoints(i); }},
      {"tabs DragIndicatorRectFor", tabCount, [&](int i) { pages->DragIndicatorRectFor(i); }},
      {"tabs TabHint", tabCount, [&](int i) { static_cast<TRzCustomTabControl*>(pages)->TabHint(i); }},
      // No page has a tab outside the tabs.
      {"page control PageForTabIndex", tabCount, nullptr,
       [&](int i) { EXPECT_EQ(pages->PageForTabIndex(i), nullptr); }},
      // Outside the items a list has no text, no group and no value.
      {"list box GetItemText", [&] { return list->Items()->Count(); }, nullptr,
       [&](int i) { EXPECT_EQ(list->GetItemText(i), ""); }},
      {"list box IsGroupItem", [&] { return list->Items()->Count(); }, nullptr,
       [&](int i) { EXPECT_FALSE(list->IsGroupItem(i)); }},
      {"list box GroupOrdinal", [&] { return list->Items()->Count(); }, nullptr,
       [&](int i) { EXPECT_EQ(list->GroupOrdinal(i), -1); }},
      {"combo box GetItemValue", [&] { return combo->Items()->Count(); }, nullptr,
       [&](int i) { EXPECT_EQ(combo->GetItemValue(i), ""); }},
  });
}

}  // namespace
}  // namespace framedtest
