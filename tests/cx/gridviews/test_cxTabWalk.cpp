// Every editor and container of the library that a form holds, on one form: Tab and
// Shift+Tab walk it, each tab stop reached once each way round in tab order, and each
// changed by its own keys on the way.
#include "cx/base/cxPC.h"
#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxButtons.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCheckListBox.h"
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
#include "cx/editors/text/cxListBox.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/data/db.h"
#include "tests/cx/gridviews/tableview_fixture.h"
#include "tests/support/gui/tabwalk.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class CxTabWalk : public tabletest::TTableViewTest {
 protected:
  void TearDown() override {
    FreeAndNil(form);
    FreeAndNil(listSource);
    FreeAndNil(list);
    TTableViewTest::TearDown();
  }

  // The next control, in rows down two columns of the form.
  template <class C>
  C* Put(int AHeight = 22) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(x, y, 200, AHeight);
    y += AHeight + 4;
    if (y > 620) {
      x += 220;
      y = 10;
    }
    return c;
  }
  // An editor whose text or value its keys change.
  void Keyed(TcxCustomEdit* AEdit, std::function<void()> AKeys) {
    stops.push_back({AEdit, std::move(AKeys), [AEdit] { return AEdit->Text() + "|" + VarToStr(AEdit->EditValue()); }});
  }
  void Typed(TcxCustomEdit* AEdit) {
    Keyed(AEdit, [] { Type(u8"7"); });
  }

  TClientDataSet* list = nullptr;
  TDataSource* listSource = nullptr;
  std::vector<testsupport::TTabStop> stops;
  int x = 10, y = 10;
};

// Before, a radio group held the focus on its own window, where Tab went back to the first
// control and the controls after the group were never reached; Shift+Tab never left a list
// box or a check list box.
TEST_F(CxTabWalk, EachStopOnceEachWayRoundAndChangedByItsOwnKeys) {
  view->Add("n", TcxStringValueType::Class());
  view->DataController()->SetRecordCount(3);
  Host(view, 200, 100);
  form->SetBounds(0, 0, 700, 700);
  grid->SetTabOrder(0);  // the grid first: Tab leaves it for the editors below

  list = new TClientDataSet(nullptr);
  list->FieldDefs()->Add("ID", ftInteger, 0);
  list->FieldDefs()->Add("Name", ftString, 20);
  list->CreateDataSet();
  for (int id : {1, 2}) list->AppendRecord({Variant(id), Variant("n" + IntToStr(id))});
  listSource = new TDataSource(nullptr);
  listSource->SetDataSet(list);
  y = 130;

  stops.push_back(
      {grid, [] { Key(VK_DOWN); }, [this] { return IntToStr(view->DataController()->GetFocusedRowIndex()); }});
  Typed(Put<TcxTextEdit>());
  Typed(Put<TcxMaskEdit>());
  Typed(Put<TcxMemo>(40));
  Typed(Put<TcxButtonEdit>());
  auto* combo = Put<TcxComboBox>();
  for (const char* s : {"one", "two"}) combo->Properties()->Items()->Add(s);
  Keyed(combo, [] { Key(VK_DOWN); });
  Typed(Put<TcxPopupEdit>());
  auto* listBox = Put<TcxListBox>(40);
  for (const char* s : {"one", "two"}) listBox->Items()->Add(s);
  stops.push_back({listBox, [] { Key(VK_DOWN); }, [listBox] { return IntToStr(listBox->ItemIndex()); }});
  // Its popup runs a loop of its own: the keys inside it are a script of that loop.
  auto* blob = Put<TcxCustomBlobEdit>();
  blob->Properties()->SetBlobEditKind(bekMemo);
  Keyed(blob, [] {
    Script({[] {
      Type(u8"7");
      KeyWith(VK_CONTROL, VK_RETURN);
    }});
    Key(VK_F4);
  });
  auto* button = Put<TcxButton>();
  int clicks = 0;
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  stops.push_back({button, [] { Key(VK_SPACE); }, [&clicks] { return IntToStr(clicks); }});
  Typed(Put<TcxCalcEdit>());
  Keyed(Put<TcxCheckBox>(), [] { Key(VK_SPACE); });
  auto* checkList = Put<TcxCheckListBox>(40);
  for (const char* s : {"one", "two"}) checkList->Items()->Add()->SetText(s);
  stops.push_back({checkList,
                   [] {
                     Key(VK_DOWN);
                     Key(VK_SPACE);
                   },
                   [checkList] { return IntToStr(checkList->Items()->Items(0)->State()); }});
  Typed(Put<TcxCurrencyEdit>());
  Typed(Put<TcxDateEdit>());
  Typed(Put<TcxHyperLinkEdit>());
  auto* image = Put<TcxImage>(40);
  image->Picture()->Bitmap()->SetSize(4, 4);
  Keyed(image, [] { KeyWith(VK_SHIFT, VK_DELETE); });
  auto* imageCombo = Put<TcxImageComboBox>();
  for (int v : {1, 2}) imageCombo->Properties()->Items()->Add()->SetValue(Variant(v));
  Keyed(imageCombo, [] { Key(VK_DOWN); });
  auto* lookup = Put<TcxLookupComboBox>();
  lookup->Properties()->SetListSource(listSource);
  lookup->Properties()->SetKeyFieldNames("ID");
  lookup->Properties()->SetListFieldNames("Name");
  Keyed(lookup, [] { Key(VK_DOWN); });
  Typed(Put<TcxCustomMRUEdit>());
  auto* radio = Put<TcxRadioGroup>(80);
  for (const char* s : {"A", "B", "C"}) radio->Properties()->Items()->Add()->SetCaption(s);
  radio->SetItemIndex(0);
  Keyed(radio, [] { Key(VK_DOWN); });
  auto* radioButton = Put<TcxRadioButton>();
  radioButton->SetTabStop(true);
  // Reached by Tab, it is checked: the key is Tab itself.
  stops.push_back({radioButton, [] {}, [radioButton] { return IntToStr(radioButton->Checked()); }});
  Keyed(Put<TcxSpinEdit>(), [] { Key(VK_UP); });
  Keyed(Put<TcxTimeEdit>(), [] { Key(VK_UP); });
  auto* pages = Put<TcxPageControl>(70);
  TcxTextEdit* onPage = nullptr;
  for (const char* caption : {"one", "two"}) {
    auto* page = new TcxTabSheet(pages);
    page->SetCaption(caption);
    page->SetPageControl(pages);
    if (!onPage) {
      onPage = new TcxTextEdit(form);
      onPage->SetParent(page);
      onPage->SetBounds(4, 4, 120, 22);
    }
  }
  int pageChanges = 0;
  // To the second page and back: the walk goes on to the first page's editor.
  stops.push_back(testsupport::PageControlStop(pages, pageChanges));
  Typed(onPage);
  auto* groupBox = Put<TcxCustomGroupBox>(50);
  auto* inGroup = new TcxTextEdit(form);
  inGroup->SetParent(groupBox);
  inGroup->SetBounds(8, 20, 120, 22);
  Typed(inGroup);
  Pump();

  ASSERT_EQ(stops.size(), 27u);
  view->GetSite()->SetFocus();
  Pump();
  testsupport::WalkTabStops(stops);
}

}  // namespace
