// Every framed control on one form: Tab and Shift+Tab walk it, each tab stop reached once
// each way round in tab order, and each changed by its own keys on the way.
#include "framed/rzlabel.h"
#include "framed/rzpanel.h"
#include "framed/rzradchk.h"
#include "framed/rzradgrp.h"
#include "framed/rztabs.h"
#include "framed_fixture.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "tests/support/gui/tabwalk.h"

#include <vector>

namespace framedtest {
namespace {

class FramedTabWalk : public FramedTest {
 protected:
  void TearDown() override {
    FreeAndNil(form);
    FramedTest::TearDown();
  }

  // The next control on parent, in rows down the form.
  template <class C>
  C* Put(TWinControl* AParent, int AHeight = 24) {
    auto* c = new C(form);
    c->SetParent(AParent);
    c->SetBounds(AParent == form ? x : 6, AParent == form ? y : 18, 200, AHeight);
    if (AParent == form) y += AHeight + 4;
    if (y > 420) {
      x += 220;
      y = 10;
    }
    return c;
  }
  // An edit typed into.
  void Typed(TRzEdit* AEdit) {
    stops.push_back({AEdit, [] { Type(u8"7"); }, [AEdit] { return AEdit->Text(); }});
  }
  // A button pressed by Space.
  void Pressed(TRzCustomButton* AButton) {
    stops.push_back({AButton, [] { Key(VK_SPACE); }, [this] { return IntToStr(clicks); }});
    AButton->OnClick = [this](TObject*) { ++clicks; };
  }

  TForm* form = nullptr;
  std::vector<testsupport::TTabStop> stops;
  int clicks = 0;
  int x = 10, y = 10;
};

TEST_F(FramedTabWalk, EachStopOnceEachWayRoundAndChangedByItsOwnKeys) {
  form = NewForm(0, 0, 700, 500);
  Typed(Put<TRzEdit>(form));
  auto* combo = Put<TRzComboBox>(form);
  for (const char* s : {"one", "two"}) combo->Items()->Add(s);
  stops.push_back({combo, [] { Key(VK_DOWN); }, [combo] { return IntToStr(combo->ItemIndex()); }});
  auto* list = Put<TRzListBox>(form, 44);
  for (const char* s : {"one", "two"}) list->Items()->Add(s);
  stops.push_back({list, [] { Key(VK_DOWN); }, [list] { return IntToStr(list->ItemIndex()); }});
  Pressed(Put<TRzButton>(form));
  Pressed(Put<TRzBitBtn>(form));
  auto* check = Put<TRzCheckBox>(form);
  stops.push_back({check, [] { Key(VK_SPACE); }, [check] { return IntToStr(check->Checked()); }});
  auto* radioButton = Put<TRzRadioButton>(form);
  radioButton->SetTabStop(true);
  stops.push_back({radioButton, [] { Key(VK_SPACE); }, [radioButton] { return IntToStr(radioButton->Checked()); }});
  auto* radio = Put<TRzRadioGroup>(form, 90);
  for (const char* s : {"A", "B", "C"}) radio->Items()->Add(s);
  radio->SetItemIndex(0);
  stops.push_back({radio, [] { Key(VK_DOWN); }, [radio] { return IntToStr(radio->ItemIndex()); }});
  Typed(Put<TRzEdit>(Put<TRzPanel>(form, 50)));
  Typed(Put<TRzEdit>(Put<TRzGroupBox>(form, 50)));
  auto* pages = Put<TRzPageControl>(form, 80);
  TRzTabSheet* first = nullptr;
  for (const char* caption : {"one", "two"}) {
    auto* page = new TRzTabSheet(form);
    page->SetCaption(caption);
    page->SetPageControl(pages);
    if (!first) first = page;
  }
  pages->SetActivePage(first);
  int pageChanges = 0;
  // To the second page and back: the walk goes on to the first page's edit.
  stops.push_back(testsupport::PageControlStop(pages, pageChanges));
  Typed(Put<TRzEdit>(first));
  Put<TRzLabel>(form);  // no tab stop
  ShowActive(form);
  Pump();

  ASSERT_EQ(stops.size(), 12u);
  stops[0].Control->SetFocus();
  Pump();
  testsupport::WalkTabStops(stops);
}

}  // namespace
}  // namespace framedtest
