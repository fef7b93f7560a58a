// A control that is ending never takes the focus: its form lets go of it before any of
// its windows goes, by every way a control ends, with its popup or list open.
#include "stdctrls_fixture.h"

#include "platform/vcl/extctrls.h"
#include "tests/support/gui/popupendings.h"

namespace stdtest {
namespace {

using FocusEndings = StdTest;

// A control with a list of its own on the desktop, as drop-downs have, that frees its
// parts first when it goes (a grid its columns) and counts the focus messages that reach
// it after that.
class TListHost : public TCustomControl {
  BRI_CLASS(TListHost, TCustomControl)
 public:
  explicit TListHost(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  ~TListHost() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override {
    torn_ = true;
    TCustomControl::BeforeDestruction();
  }
  // Shows the list below the control and clicks an entry, which makes the list the active
  // window and gives it the focus.
  bool Open() {
    list_ = new TListBox(this);
    list_->SetVisible(false);
    list_->SetParent(this);
    for (const char* s : {"one", "two", "three"}) list_->Items()->Add(s);
    ::SetParent(list_->Handle(), nullptr);
    const TPoint at = ClientToScreen(TPoint(0, Height()));
    SetWindowPos(list_->Handle(), HWND_TOP, at.X, at.Y, 120, 80, SWP_SHOWWINDOW);
    const TRect r = list_->ItemRect(1);
    const TPoint p = list_->ClientToScreen(TPoint(r.Left + 10, (r.Top + r.Bottom) / 2));
    InjectMouseMove(p.X, p.Y);
    InjectMouseButton(VK_LBUTTON, true);
    InjectMouseButton(VK_LBUTTON, false);
    Application->ProcessMessages();
    return GetActiveWindow() == list_->Handle() && GetFocus() == list_->Handle();
  }
  static inline int lateFocus = 0;

 protected:
  void Dispatch(TMessage& M) override {
    if (torn_ && (M.Msg == WM_SETFOCUS || M.Msg == WM_KILLFOCUS)) ++lateFocus;
    TCustomControl::Dispatch(M);
  }

 private:
  TListBox* list_ = nullptr;
  bool torn_ = false;
};

// Before: the list's window went while it was the active one, the form was activated and
// gave the focus to the half-freed control (its ActiveControl, or the first in tab order).
TEST_F(FocusEndings, AControlEndingWithItsListActiveTakesNoFocus) {
  TListHost::lateFocus = 0;
  testsupport::SweepPopupEndings({{"a control with a list on the desktop",
                                   [](TComponent* Owner, TWinControl* Parent) {
                                     auto* c = new TListHost(Owner);
                                     c->SetParent(Parent);
                                     c->SetBounds(10, 10, 120, 40);
                                     return c;
                                   },
                                   [](TWinControl* c) { return static_cast<TListHost*>(c)->Open(); }}});
  EXPECT_EQ(TListHost::lateFocus, 0) << "no focus message reached a control after its teardown began";
}

// Before: an OnExit that freed the control the focus moved to (or a panel's OnExit or
// OnEnter on the way) left the form's move reading that control after free.
TEST_F(FocusEndings, AHandlerOfTheMoveThatFreesWhereTheFocusGoesEndsTheMove) {
  enum THandler { hdExit, hdPanelExit, hdPanelEnter };
  enum TWay { wyTab, wyClick, wySetFocus, wyActiveControl };
  const char* const handlers[] = {"the OnExit of the control left", "the OnExit of its panel",
                                  "the OnEnter of the panel of the one entered"};
  const char* const ways[] = {"Tab", "a click", "SetFocus", "ActiveControl"};
  for (THandler h : {hdExit, hdPanelExit, hdPanelEnter})
    for (TWay w : {wyTab, wyClick, wySetFocus, wyActiveControl}) {
      SCOPED_TRACE(std::string(handlers[h]) + ", by " + ways[w]);
      TForm* form = NewForm(100, 100, 420, 200);
      auto* left = Add<TPanel>(form, 0, 0, 200, 200);
      auto* right = Add<TPanel>(form, 210, 0, 200, 200);
      auto* from = Add<TEdit>(left, 10, 10, 150, 24);
      TEdit* to = Add<TEdit>(right, 10, 10, 150, 24);
      auto* after = Add<TEdit>(right, 10, 50, 150, 24);
      TEdit* gone = to;
      auto freeTarget = [&to](TObject*) { FreeAndNil(to); };
      ShowActive(form);
      from->SetFocus();
      Pump();
      ASSERT_EQ(form->ActiveControl(), from);
      if (h == hdExit) from->OnExit = freeTarget;
      else if (h == hdPanelExit) left->OnExit = freeTarget;
      else right->OnEnter = freeTarget;
      switch (w) {
        case wyTab: Key(VK_TAB); break;
        case wyClick: Click(CentreOf(to)); break;
        case wySetFocus: to->SetFocus(); break;
        case wyActiveControl: form->SetActiveControl(to); break;
      }
      Pump();
      ASSERT_EQ(to, nullptr) << "the handler ran";
      EXPECT_NE(form->ActiveControl(), gone);
      EXPECT_NE(Screen->ActiveControl(), gone);
      TWinControl* focused = TWinControl::FindControl(GetFocus());
      ASSERT_NE(focused, nullptr) << "the focus stays with a control that lives";
      EXPECT_EQ(focused->GetParentForm(), form);
      // The form goes on: the next move reaches the control after.
      from->OnExit = nullptr;
      left->OnExit = nullptr;
      right->OnEnter = nullptr;
      after->SetFocus();
      Pump();
      EXPECT_EQ(form->ActiveControl(), after);
      EXPECT_EQ(GetFocus(), after->Handle());
      form->Free();
      Pump();
    }
}

// The platform's combo boxes, their lists dropped down.
TEST_F(FocusEndings, ComboBoxesEndWithTheirListsOpen) {
  std::vector<testsupport::TPopupCase> cases;
  for (TComboBoxStyle style : {csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable}) {
    static const char* const names[] = {"combo box, drop-down", "combo box, simple", "combo box, drop-down list",
                                        "combo box, owner-drawn fixed", "combo box, owner-drawn variable"};
    cases.push_back({names[style],
                     [style](TComponent* Owner, TWinControl* Parent) {
                       auto* c = new TComboBox(Owner);
                       c->SetParent(Parent);
                       c->SetStyle(style);
                       c->SetBounds(10, 10, 150, style == csSimple ? 120 : 21);
                       for (const char* s : {"red", "green", "blue"}) c->Items()->Add(s);
                       return c;
                     },
                     [style](TWinControl* c) {
                       auto* cb = static_cast<TComboBox*>(c);
                       if (style == csSimple) return IsWindowVisible(cb->ListHandle()) != FALSE;
                       cb->SetDroppedDown(true);
                       Pump();
                       return cb->DroppedDown();
                     }});
  }
  testsupport::SweepPopupEndings(cases);
}

}  // namespace
}  // namespace stdtest
