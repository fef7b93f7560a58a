// Editors as automatic objects on a shown form, focused, given a value and with their
// pop-ups open: a scope's end frees them as Free does; and the end of every registered
// class's object.
#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxButtons.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCheckListBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxMRUEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/variant.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/gui/lifetimes.h"
#include "tests/support/gui/popupendings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

void PumpMessages() { Application->ProcessMessages(); }

using EditorLifetimes = popuptest::TEditorsTest;

// An editor at the end of its scope tore its inner edit, view info and properties down
// before its control parts left the form; with the focus in it or its pop-up open, the
// form must stay whole.
template <class TEditor>
void EndEditor(TForm* Form, const std::function<void(TEditor&)>& Prepare = nullptr) {
  const int controls = Form->ControlCount();
  HWND focusedThen = nullptr;
  {
    TEditor e(nullptr);
    e.SetParent(Form);
    e.SetBounds(10, 10, 200, 60);
    PumpMessages();
    e.SetFocus();
    if (Prepare) Prepare(e);
    PumpMessages();
    focusedThen = GetFocus();
    Form->Repaint();
    PumpMessages();
  }
  EXPECT_EQ(Form->ControlCount(), controls);
  if (focusedThen) {
    EXPECT_FALSE(IsWindow(focusedThen) && GetFocus() == focusedThen);
  }
  Form->Repaint();
  PumpMessages();
}

template <class TEditor>
void Dropped(TEditor& e) {
  e.SetDroppedDown(true);
  PumpMessages();
  EXPECT_TRUE(e.DroppedDown());
}

TEST_F(EditorLifetimes, EveryKindOfEditorEndsWithItsScope) {
  const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
      {"text", [&] { EndEditor<TcxTextEdit>(form, [](TcxTextEdit& e) { e.SetEditValue(Variant("typed")); }); }},
      {"memo", [&] { EndEditor<TcxMemo>(form, [](TcxMemo& e) { e.SetEditValue(Variant("one\r\ntwo")); }); }},
      {"combo box, dropped",
       [&] {
         EndEditor<TcxComboBox>(form, [](TcxComboBox& e) {
           e.Properties()->Items()->Add("a");
           e.Properties()->Items()->Add("b");
           Dropped(e);
         });
       }},
      {"date, dropped", [&] { EndEditor<TcxDateEdit>(form, [](TcxDateEdit& e) { Dropped(e); }); }},
      {"calculator, dropped", [&] { EndEditor<TcxCalcEdit>(form, [](TcxCalcEdit& e) { Dropped(e); }); }},
      // The blob editor's pop-up runs a message loop of its own until it closes.
      {"blob",
       [&] { EndEditor<TcxCustomBlobEdit>(form, [](TcxCustomBlobEdit& e) { e.SetEditValueProp(Variant("text")); }); }},
      {"image combo box", [&] { EndEditor<TcxImageComboBox>(form); }},
      {"check box", [&] { EndEditor<TcxCheckBox>(form, [](TcxCheckBox& e) { e.SetChecked(true); }); }},
      {"radio group",
       [&] {
         EndEditor<TcxRadioGroup>(form, [](TcxRadioGroup& e) {
           for (const char* caption : {"A", "B", "C"}) e.Properties()->Items()->Add()->SetCaption(caption);
           e.SetItemIndex(1);
         });
       }},
      {"check list box",
       [&] {
         EndEditor<TcxCheckListBox>(form, [](TcxCheckListBox& e) {
           for (const char* text : {"A", "B"}) e.Items()->Add()->SetText(text);
         });
       }},
      {"spin", [&] { EndEditor<TcxSpinEdit>(form, [](TcxSpinEdit& e) { e.SetEditValue(Variant(3)); }); }},
      {"currency", [&] { EndEditor<TcxCurrencyEdit>(form, [](TcxCurrencyEdit& e) { e.SetEditValue(Variant(2.5)); }); }},
      {"time", [&] { EndEditor<TcxTimeEdit>(form); }},
      {"hyperlink", [&] { EndEditor<TcxHyperLinkEdit>(form); }},
      {"button", [&] { EndEditor<TcxButton>(form); }},
  };
  for (const auto& [name, end] : kinds) {
    SCOPED_TRACE(name);
    end();
  }
}

// An editor made on Parent, owned by Owner, filled, that drops its pop-up down from code.
template <class TEditor>
testsupport::TPopupCase DroppedCase(const char* Name, std::function<void(TEditor*, TComponent*)> Fill = nullptr) {
  return {Name,
          [Fill](TComponent* Owner, TWinControl* Parent) {
            auto* e = new TEditor(Owner);
            e->SetParent(Parent);
            e->SetBounds(10, 10, 200, 24);
            if (Fill) Fill(e, Owner);
            return e;
          },
          [](TWinControl* c) {
            auto* e = As<TEditor>(c);
            e->SetDroppedDown(true);
            PumpMessages();
            return e->DroppedDown();
          }};
}

// Each drop-down editor with its pop-up open, focused or not, by every way a control ends.
TEST_F(EditorLifetimes, EveryDropDownEditorEndsWithItsPopupOpen) {
  form->Hide();
  testsupport::SweepPopupEndings({
      DroppedCase<TcxComboBox>("combo box",
                               [](TcxComboBox* e, TComponent*) {
                                 for (const char* s : {"a", "b", "c"}) e->Properties()->Items()->Add(s);
                               }),
      DroppedCase<TcxImageComboBox>("image combo box",
                                    [](TcxImageComboBox* e, TComponent*) {
                                      for (const char* s : {"a", "b"})
                                        e->Properties()->Items()->Add()->SetDescription(s);
                                    }),
      DroppedCase<TcxCustomMRUEdit>("recent values",
                                    [](TcxCustomMRUEdit* e, TComponent*) {
                                      for (const char* s : {"a", "b"}) e->Properties()->LookupItems()->Add(s);
                                    }),
      DroppedCase<TcxDateEdit>("date"),
      DroppedCase<TcxCalcEdit>("calculator"),
  });
}

// An editor whose pop-up runs a message loop of its own until it closes, ended from inside
// that loop. Before, the loop waited for a message that never came when the ending ran
// where none followed, and read its freed pop-up when the ending came with one.
template <class TEditor>
testsupport::TPopupCase LoopCase(const char* Name, std::function<void(TEditor*, TComponent*, TWinControl*)> Fill) {
  testsupport::TPopupCase c{Name, nullptr, nullptr};
  c.Make = [Fill](TComponent* Owner, TWinControl* Parent) {
    auto* e = new TEditor(Owner);
    e->SetParent(Parent);
    e->SetBounds(10, 10, 200, 24);
    Fill(e, Owner, Parent);
    return e;
  };
  // The editor is gone when the loop returns.
  c.Open = [](TWinControl* c) {
    As<TEditor>(c)->SetDroppedDown(true);
    PumpMessages();
    return true;
  };
  c.OpenInsideItsLoop = [](TWinControl* c) {
    auto* e = As<TEditor>(c);
    TcxCustomPopupWindow* p = e->PopupWindow();
    return e->DroppedDown() && p && p->IsOpen() && p->CaptureFocus() && p->OwnMessageLoop();
  };
  return c;
}

TEST_F(EditorLifetimes, EveryEditorWhosePopupRunsItsOwnLoopEndsFromInsideIt) {
  form->Hide();
  testsupport::SweepPopupEndings({
      LoopCase<TcxPopupEdit>("pop-up edit",
                             [](TcxPopupEdit* e, TComponent* Owner, TWinControl* Parent) {
                               // The lent control sits beside the editor, as on a form.
                               auto* lent = new TPanel(Owner);
                               lent->SetParent(Parent);
                               lent->SetBounds(10, 60, 160, 100);
                               lent->SetVisible(false);
                               auto* inside = new TEdit(Owner);
                               inside->SetParent(lent);
                               inside->SetBounds(4, 4, 100, 21);
                               e->Properties()->SetPopupControl(lent);
                             }),
      LoopCase<TcxCustomBlobEdit>("blob, a memo",
                                  [](TcxCustomBlobEdit* e, TComponent*, TWinControl*) {
                                    e->Properties()->SetBlobEditKind(bekMemo);
                                    e->SetEditValueProp(Variant("text"));
                                  }),
      LoopCase<TcxCustomBlobEdit>("blob, a picture", [](TcxCustomBlobEdit* e, TComponent*,
                                                        TWinControl*) { e->Properties()->SetBlobEditKind(bekPict); }),
  });
}

TEST_F(EditorLifetimes, EveryRegisteredClassEndsAsAScopeEndsIt) {
  const std::vector<std::string> ended = testsupport::EndEveryRegisteredClassAsAScopeWould();
  for (const char* expected : {"TcxEditRepositoryItem", "TcxEditRepositoryTextItem"})
    EXPECT_NE(std::find(ended.begin(), ended.end(), expected), ended.end()) << expected;
}

}  // namespace
