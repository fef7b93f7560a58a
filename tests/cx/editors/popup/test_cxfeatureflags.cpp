// The feature flags of every editor's properties: what a grid column edited by it offers
// (1 hot tracking, 2 measured heights, 4 filtering, 32 incremental search, 128 sorting and
// grouping, 256 sorting by display text; 16 marks buttons).
#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxGroupBox.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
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

#include <gtest/gtest.h>

namespace {

template <class P>
TcxCustomEditProperties* Make() {
  return new P(nullptr);
}

void AddButton(TcxCustomEditProperties* p) { p->Buttons()->Add(); }

// The radio group answered 0: a grid column of it offered no filtering, sorting, grouping,
// hot tracking or height.
TEST(FeatureFlags, EveryPropertiesClassAnswersItsOwn) {
  struct Case {
    const char* name;
    TcxCustomEditProperties* (*make)();
    void (*prepare)(TcxCustomEditProperties*);  // may be null
    int plain;                                  // without buttons
    void (*grow)(TcxCustomEditProperties*);     // a button, or what else the flags follow
    int grown;
  };
  const Case cases[] = {
      {"editor base", Make<TcxCustomEditProperties>, nullptr, 0, AddButton, 16},
      {"group box", Make<TcxCustomGroupBoxProperties>, nullptr, 0, AddButton, 16},
      {"button group", Make<TcxCustomButtonGroupProperties>, nullptr, 0, AddButton, 16},
      {"text", Make<TcxTextEditProperties>, nullptr, 174, AddButton, 190},
      {"mask", Make<TcxMaskEditProperties>, nullptr, 174, AddButton, 190},
      {"memo", Make<TcxMemoProperties>, nullptr, 174, AddButton, 190},
      {"button edit", Make<TcxButtonEditProperties>, nullptr, 174, AddButton, 190},
      {"combo box", Make<TcxComboBoxProperties>, nullptr, 174, AddButton, 190},
      {"popup edit", Make<TcxPopupEditProperties>, nullptr, 174, AddButton, 190},
      {"date", Make<TcxDateEditProperties>, nullptr, 174, AddButton, 190},
      {"spin", Make<TcxSpinEditProperties>, nullptr, 174, AddButton, 190},
      {"time", Make<TcxTimeEditProperties>, nullptr, 174, AddButton, 190},
      {"currency", Make<TcxCurrencyEditProperties>, nullptr, 174, AddButton, 190},
      {"calculator", Make<TcxCalcEditProperties>, nullptr, 174, AddButton, 190},
      {"most recently used", Make<TcxMRUEditProperties>, nullptr, 174, AddButton, 190},
      {"hyperlink", Make<TcxHyperLinkEditProperties>, nullptr, 174, AddButton, 190},
      {"hyperlink, single click", Make<TcxHyperLinkEditProperties>,
       [](TcxCustomEditProperties* p) { static_cast<TcxHyperLinkEditProperties*>(p)->SetSingleClick(true); }, 175,
       AddButton, 191},
      // A lookup without a list field has a key for a value: sorted by its text.
      {"lookup combo box", Make<TcxLookupComboBoxProperties>, nullptr, 430, AddButton, 446},
      {"check box", Make<TcxCheckBoxProperties>, nullptr, 149, AddButton, 149},
      {"image", Make<TcxImageProperties>, nullptr, 2, AddButton, 18},
      {"BLOB", Make<TcxBlobEditProperties>, nullptr, 0, AddButton, 16},
      {"image combo box", Make<TcxImageComboBoxProperties>, nullptr, 428, AddButton, 444},
      {"image combo box, no descriptions", Make<TcxImageComboBoxProperties>,
       [](TcxCustomEditProperties* p) { static_cast<TcxImageComboBoxProperties*>(p)->SetShowDescriptions(false); }, 396,
       AddButton, 412},
      // The radio group's 16 follows its items, not its buttons.
      {"radio group", Make<TcxRadioGroupProperties>, nullptr, 399,
       [](TcxCustomEditProperties* p) { static_cast<TcxRadioGroupProperties*>(p)->Items()->Add(); }, 415},
      {"radio group, a button", Make<TcxRadioGroupProperties>, nullptr, 399, AddButton, 399},
  };
  for (const Case& c : cases) {
    TOwned<TcxCustomEditProperties> p(c.make());
    if (c.prepare) c.prepare(p.get());
    p->Buttons()->Clear();
    EXPECT_EQ(p->GetFeatureFlags(), c.plain) << c.name;
    c.grow(p.get());
    EXPECT_EQ(p->GetFeatureFlags(), c.grown) << c.name;
  }
}

}  // namespace
