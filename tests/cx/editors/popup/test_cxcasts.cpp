// The special editors' view data given properties or a view info of another editor, the
// calendar's month list an owner that is no control, a lookup grid column a collection of
// another kind: refused with the framework's cast error before anything is read.
#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxCalendar.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxGroupBox.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxLookupGrid.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using PopupCasts = popuptest::TEditorsTest;

void ExpectInvalidCasts(const std::vector<std::pair<const char*, std::function<void()>>>& AUses) {
  for (const auto& [name, use] : AUses) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testsupport::ErrorOf<EInvalidCast>(use), "Invalid class typecast");
  }
}

template <class D>
void MakeViewData(TcxCustomEditProperties* AProperties) {
  TOwned<D> data(new D(AProperties, nullptr, false));
}

// Each view data read its properties and view info as its own editor's (the check box's
// and the spin editor's through a plain reinterpretation).
TEST_F(PopupCasts, ViewDataRefuseAnotherEditorsPropertiesAndViewInfo) {
  TOwned<TcxTextEditProperties> text(new TcxTextEditProperties(nullptr));
  ExpectInvalidCasts({
      {"check box", [&] { MakeViewData<TcxCustomCheckBoxViewData>(text.get()); }},
      {"spin", [&] { MakeViewData<TcxSpinEditViewData>(text.get()); }},
      {"button group", [&] { MakeViewData<TcxButtonGroupViewData>(text.get()); }},
      {"radio group", [&] { MakeViewData<TcxCustomRadioGroupViewData>(text.get()); }},
      {"image", [&] { MakeViewData<TcxImageViewData>(text.get()); }},
      {"BLOB", [&] { MakeViewData<TcxBlobEditViewData>(text.get()); }},
      {"image combo box", [&] { MakeViewData<TcxImageComboBoxViewData>(text.get()); }},
  });

  TOwned<TObject> textInfo(text->GetViewInfoClass()->NewInstance(nullptr));
  auto* foreign = dynamic_cast<TcxCustomEditViewInfo*>(textInfo.get());
  ASSERT_TRUE(foreign);
  TOwned<TcxCheckBoxProperties> check(new TcxCheckBoxProperties(nullptr));
  TOwned<TcxRadioGroupProperties> radio(new TcxRadioGroupProperties(nullptr));
  TOwned<TcxImageProperties> image(new TcxImageProperties(nullptr));
  TOwned<TcxBlobEditProperties> blob(new TcxBlobEditProperties(nullptr));
  auto prepare = [&](TcxCustomEditProperties* AProperties) {
    return [=] {
      TOwned<TcxCustomEditViewData> data(AProperties->CreateViewData(nullptr, false));
      data->PrepareDisplayText(nullptr, Null(), foreign);
    };
  };
  ExpectInvalidCasts({
      {"check box's text", prepare(check.get())},
      {"radio group's text", prepare(radio.get())},
      {"image's text", prepare(image.get())},
      {"BLOB's text", prepare(blob.get())},
  });
}

TEST_F(PopupCasts, OwnersAndCollectionsOfAnotherKindAreRefused) {
  TOwned<TComponent> notAControl(new TComponent(nullptr));
  TOwned<TcxRadioGroupItems> radioItems(new TcxRadioGroupItems(nullptr, TcxRadioGroupItem::StaticClass()));
  ExpectInvalidCasts({
      {"month list", [&] { TOwned<TMonthListBox> months(new TMonthListBox(notAControl.get())); }},
      {"lookup grid column", [&] { new TcxLookupGridColumn(radioItems.get()); }},
  });
}

}  // namespace
