// Every indexed accessor of the popup and special editors called with -1, its count and
// one past: the list index error, or the answer its contract gives outside the list.
#include "cx/editors/popup/cxCalendar.h"
#include "cx/editors/popup/cxCheckListBox.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxGroupBox.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/indexes.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CheckOutsideIndexes;

using PopupIndexes = popuptest::TEditorsTest;

// The calendar's month names and arrows, a radio group's buttons and their laid-out
// places were read from outside their lists.
TEST_F(PopupIndexes, EveryAccessorRefusesAnIndexOutsideItsList) {
  auto* calendar = AddEdit<TcxCustomCalendar>(form, 10, 10, 0, 0);
  Pump();
  TMonthListBox* months = calendar->MonthList();

  auto* radio = AddEdit<TcxRadioGroup>(form, 10, 200, 160, 90);
  // Three captions give three buttons, so the rows for this group are tried with -1, 3 and 4.
  for (const char* caption : {"one", "two", "three"}) radio->Properties()->Items()->Add()->SetCaption(caption);
  Pump();
  TcxCustomRadioGroupProperties* radioProperties = radio->ActiveProperties();
  // The editor hands out its view info under a more general type, and the button accessors need
  // this one. The assertion stops the test before a null pointer could reach the rows below.
  auto* radioView = dynamic_cast<TcxGroupBoxViewInfo*>(radio->ViewInfo());
  ASSERT_TRUE(radioView);

  auto* checks = AddEdit<TcxCheckListBox>(form, 200, 10, 120, 80);
  checks->Items()->Add()->SetText("a");
  checks->Items()->Add()->SetText("b");

  auto* images = AddEdit<TcxImageComboBox>(form, 200, 120, 120, 21);
  images->Properties()->Items()->Add()->SetDescription("first");
  // The cast reaches GetItemCount and GetItemText, which the lookup row near the end of the table
  // calls.
  auto* imageLookup = dynamic_cast<TcxCustomTextEditLookupData*>(images->LookupData());
  ASSERT_TRUE(imageLookup);

  // These properties stand alone without an editor, and TOwned frees them when the test ends.
  // Their one column makes the indexes tried -1, 1 and 2.
  TOwned<TcxLookupComboBoxProperties> lookup(new TcxLookupComboBoxProperties(nullptr));
  lookup->ListColumns()->Add();

  // Each row names an accessor, a function giving its count and the call to make with an index. A
  // call in third place must raise the list index error. Where that place is nullptr, the fourth
  // function runs instead and checks the answer returned. The functions capture local variables by
  // reference, so they may only be used while this test runs. A new indexed accessor needs a row
  // of its own here, with the count that bounds that same accessor.
  CheckOutsideIndexes({
      {"calendar month list ItemText", [&] { return months->ItemCount(); }, [&](int i) { months->ItemText(i); }},
      {"calendar ArrowRect", [&] { return calendar->ArrowCount(); }, [&](int i) { calendar->ArrowRect(i); }},
      {"radio group RadioButtons", [&] { return radio->ButtonCount(); }, [&](int i) { radio->RadioButtons(i); }},
      {"button group Buttons", [&] { return radio->ButtonCount(); }, [&](int i) { radio->Buttons(i); }},
      {"group box view info ItemViewInfo", [&] { return radioView->ButtonCount(); },
       [&](int i) { radioView->ItemViewInfo(i); }},
      {"radio group items Items", [&] { return radioProperties->Items()->Count(); },
       [&](int i) { radioProperties->Items()->Items(i); }},
      {"radio group items GetCaption", [&] { return radioProperties->Items()->Count(); },
       [&](int i) { radioProperties->Items()->GetCaption(i); }},
      // An index outside the items stands for no item: the default value.
      {"radio group EditValueOfIndex", [&] { return radioProperties->Items()->Count(); }, nullptr,
       [&](int i) {
         // The default is set to 7 just before the call. The three items were given captions but
         // no values, so a 7 coming back for -1, 3 or 4 shows that the default answered.
         radioProperties->SetDefaultValue(Variant(7));
         EXPECT_EQ(radioProperties->EditValueOfIndex(i), Variant(7));
       }},
      {"check list items Items", [&] { return checks->Items()->Count(); }, [&](int i) { checks->Items()->Items(i); }},
      {"check list items GetCaption", [&] { return checks->Items()->Count(); },
       [&](int i) { checks->Items()->GetCaption(i); }},
      {"image combo items Items", [&] { return images->Properties()->Items()->Count(); },
       [&](int i) { images->Properties()->Items()->Items(i); }},
      // An item outside the list has no text.
      {"image combo lookup GetItemText", [&] { return imageLookup->GetItemCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(imageLookup->GetItemText(i), ""); }},
      {"lookup combo ListColumns Items", [&] { return lookup->ListColumns()->Count(); },
       [&](int i) { lookup->ListColumns()->Items(i); }},
      {"lookup combo GetListColumnField", [&] { return lookup->GetListColumnCount(); },
       [&](int i) { lookup->GetListColumnField(i); }},
      {"lookup combo GetListColumnFieldName", [&] { return lookup->GetListColumnCount(); },
       [&](int i) { lookup->GetListColumnFieldName(i); }},
  });
}

}  // namespace
