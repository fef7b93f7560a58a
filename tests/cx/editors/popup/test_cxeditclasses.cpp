// The editor class every properties class names: the class a grid builds for its cells.
#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDBLookupEdit.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxGroupBox.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxLookupEdit.h"
#include "cx/editors/popup/cxMRUEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxButtonEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// One expected pairing: the properties class a row starts from and the editor class its
// GetEditClass must answer. EditClassRow fills the rows, and the test at the end uses each one in
// two steps. It creates the properties object and compares the class it names, then, where that
// class can be instantiated, lets an in-place edit list build the editor and compares what came
// out.
struct TEditClassCase {
  TClass properties;
  TClass edit;
  bool abstractEdit;  // the bases of the group boxes: no cell has one
};

// Both classes are template arguments so that the class reference and the abstract flag are taken
// from the same E and cannot disagree. An editor that gains its last missing override turns from
// abstract to concrete, and its row then starts to build an editor without a change to the table.
template <class P, class E>
TEditClassCase EditClassRow() {
  return {P::StaticClass(), E::StaticClass(), std::is_abstract_v<E>};
}

using EditClasses = popuptest::TEditorsTest;

// The date, currency, hyperlink and image properties named their published editor where
// the custom one is theirs.
TEST_F(EditClasses, EveryPropertiesClassNamesItsEditor) {
  // Rows pair custom and published properties separately, since a descendant may inherit its
  // answer or give its own. The comparison is exact, not by ancestry: TcxDateEditProperties must
  // answer TcxCustomDateEdit, and an answer of a descendant of it would fail.
  const TEditClassCase cases[] = {
      EditClassRow<TcxCustomEditProperties, TcxCustomEdit>(),
      EditClassRow<TcxCustomTextEditProperties, TcxTextEdit>(),
      EditClassRow<TcxTextEditProperties, TcxTextEdit>(),
      EditClassRow<TcxCustomMaskEditProperties, TcxMaskEdit>(),
      EditClassRow<TcxMaskEditProperties, TcxMaskEdit>(),
      EditClassRow<TcxCustomMemoProperties, TcxMemo>(),
      EditClassRow<TcxMemoProperties, TcxMemo>(),
      EditClassRow<TcxCustomButtonEditProperties, TcxButtonEdit>(),
      EditClassRow<TcxButtonEditProperties, TcxButtonEdit>(),
      EditClassRow<TcxCustomDropDownEditProperties, TcxCustomDropDownEdit>(),
      EditClassRow<TcxCustomComboBoxProperties, TcxComboBox>(),
      EditClassRow<TcxComboBoxProperties, TcxComboBox>(),
      EditClassRow<TcxCustomPopupEditProperties, TcxPopupEdit>(),
      EditClassRow<TcxPopupEditProperties, TcxPopupEdit>(),
      EditClassRow<TcxCustomLookupEditProperties, TcxCustomLookupEdit>(),
      EditClassRow<TcxCustomDBLookupEditProperties, TcxCustomDBLookupEdit>(),
      EditClassRow<TcxLookupComboBoxProperties, TcxLookupComboBox>(),
      EditClassRow<TcxCustomCheckBoxProperties, TcxCheckBox>(),
      EditClassRow<TcxCheckBoxProperties, TcxCheckBox>(),
      EditClassRow<TcxCustomGroupBoxProperties, TcxCustomGroupBox>(),
      EditClassRow<TcxCustomButtonGroupProperties, TcxCustomButtonGroup>(),
      EditClassRow<TcxCustomRadioGroupProperties, TcxRadioGroup>(),
      EditClassRow<TcxRadioGroupProperties, TcxRadioGroup>(),
      EditClassRow<TcxCustomSpinEditProperties, TcxSpinEdit>(),
      EditClassRow<TcxSpinEditProperties, TcxSpinEdit>(),
      EditClassRow<TcxCustomTimeEditProperties, TcxTimeEdit>(),
      EditClassRow<TcxTimeEditProperties, TcxTimeEdit>(),
      EditClassRow<TcxCustomDateEditProperties, TcxCustomDateEdit>(),
      EditClassRow<TcxDateEditProperties, TcxCustomDateEdit>(),
      EditClassRow<TcxCustomCurrencyEditProperties, TcxCustomCurrencyEdit>(),
      EditClassRow<TcxCurrencyEditProperties, TcxCustomCurrencyEdit>(),
      EditClassRow<TcxCustomHyperLinkEditProperties, TcxCustomHyperLinkEdit>(),
      EditClassRow<TcxHyperLinkEditProperties, TcxCustomHyperLinkEdit>(),
      EditClassRow<TcxCustomImageProperties, TcxCustomImage>(),
      EditClassRow<TcxImageProperties, TcxCustomImage>(),
      EditClassRow<TcxCustomBlobEditProperties, TcxCustomBlobEdit>(),
      EditClassRow<TcxBlobEditProperties, TcxCustomBlobEdit>(),
      EditClassRow<TcxCustomMRUEditProperties, TcxCustomMRUEdit>(),
      EditClassRow<TcxMRUEditProperties, TcxCustomMRUEdit>(),
      // The calculator and the image combo box name no editor of their own: the one they publish.
      EditClassRow<TcxCustomCalcEditProperties, TcxCalcEdit>(),
      EditClassRow<TcxCalcEditProperties, TcxCalcEdit>(),
      EditClassRow<TcxCustomImageComboBoxProperties, TcxImageComboBox>(),
      EditClassRow<TcxImageComboBoxProperties, TcxImageComboBox>(),
  };
  for (const TEditClassCase& c : cases) {
    // Created through the class reference, so the row's own class is tested and not its base. It
    // has no owner, which leaves the release to TOwned at the end of each pass.
    TOwned<TcxCustomEditProperties> p(As<TcxCustomEditProperties>(c.properties->NewInstance(nullptr)));
    // An ASSERT, because the next lines call through p. It ends the whole test, so later rows go
    // unchecked.
    ASSERT_TRUE(p) << c.properties->Name;
    EXPECT_EQ(p->GetEditClass(), c.edit) << c.properties->Name << " names " << p->GetEditClass()->Name;
    // A grid builds that class for a cell.
    if (c.abstractEdit) continue;
    // A new list for each row, so an editor built for an earlier row cannot be handed out again.
    // Declared after p, the list is destroyed before the properties its editor was made from.
    TOwned<TcxInplaceEditList> list(new TcxInplaceEditList);
    // The test borrows this pointer and does not free it.
    TcxCustomEdit* edit = list->GetEdit(p.get());
    ASSERT_TRUE(edit) << c.properties->Name;
    EXPECT_EQ(edit->ClassType(), c.edit) << c.properties->Name;
    // The right class alone is not enough: the editor must also know that it was built for a cell.
    EXPECT_TRUE(edit->InPlace()) << c.properties->Name;
  }
}

}  // namespace
