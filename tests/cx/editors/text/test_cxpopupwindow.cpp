// Popup windows opened and closed by the hook rules: a click outside, a click on the
// owner's own area, Escape in a popup's own message loop, the application losing the
// focus, the owner hidden, nested popups, and the Alt keys while a popup is open.
#include "cx/editors/text/cxContainer.h"
#include "platform/core/owned.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

class PopupWindow : public TEditFormTest {
 protected:
  void SetUp() override {
    TEditFormTest::SetUp();
    owner = new TButton(form);
    owner->SetParent(form);
    owner->SetBounds(20, 20, 100, 24);
    elsewhere = new TEdit(form);
    elsewhere->SetParent(form);
    elsewhere->SetBounds(200, 200, 100, 24);
    Pump();
  }
  void TearDown() override {
    for (TcxCustomPopupWindow* p : popups) p->Free();
    TEditFormTest::TearDown();
  }
  // A popup beside AOwner with an edit inside; not focus-taking unless asked.
  TcxCustomPopupWindow* NewPopup(TWinControl* AOwner, bool ACaptureFocus) {
    auto* p = new TcxCustomPopupWindow(AOwner);
    popups.push_back(p);
    p->SetCaptureFocus(ACaptureFocus);
    p->SetOwnerControl(AOwner);
    p->SetOwnerRect(TRect(0, 0, AOwner->Width(), AOwner->Height()));
    auto* inside = new TEdit(p);
    inside->SetParent(p);
    inside->SetBounds(0, 0, 120, 60);
    return p;
  }
  static TWinControl* Inside(TcxCustomPopupWindow* p) { return static_cast<TWinControl*>(p->Controls(0)); }

  TButton* owner = nullptr;
  TEdit* elsewhere = nullptr;
  std::vector<TcxCustomPopupWindow*> popups;
};

TEST_F(PopupWindow, TheHooksAreInstalledAndQuietWhileNothingIsOpen) {
  ASSERT_NE(OpenPopups(), nullptr);
  EXPECT_EQ(OpenPopups()->Count(), 0);
  int clicks = 0;
  owner->OnClick = [&](TObject*) { ++clicks; };
  Click(CentreOf(owner));
  Pump();
  EXPECT_EQ(clicks, 1) << "the mouse hook passes the click on";
}

TEST_F(PopupWindow, AClickOutsideClosesThePopupAndGoesOn) {
  TcxCustomPopupWindow* p = NewPopup(owner, false);
  int closed = 0;
  p->OnClosed = [&](TObject*) { ++closed; };
  p->Popup(nullptr);
  Pump();
  ASSERT_TRUE(p->IsOpen());
  EXPECT_TRUE(IsOpenPopupWindow(p->Handle()));
  EXPECT_EQ(p->Top(), owner->ClientToScreen(TPoint{0, 24}).Y) << "below the owner";
  // Inside the popup nothing closes.
  Click(CentreOf(Inside(p)));
  Pump();
  EXPECT_TRUE(p->IsOpen());
  // Outside it closes, and the click still lands.
  Click(CentreOf(elsewhere));
  Pump();
  EXPECT_FALSE(p->IsOpen());
  EXPECT_FALSE(p->Visible());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(elsewhere->Focused()) << "the click reached the edit";
}

TEST_F(PopupWindow, AClickOnTheOwnersAreaClosesThePopupAndReachesTheOwner) {
  TcxCustomPopupWindow* p = NewPopup(owner, false);
  int clicks = 0;
  bool openWhenClicked = true;
  owner->OnClick = [&](TObject*) {
    ++clicks;
    openWhenClicked = p->IsOpen();
  };
  p->Popup(nullptr);
  Pump();
  Click(CentreOf(owner));
  Pump();
  EXPECT_FALSE(p->IsOpen());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(openWhenClicked) << "the owner sees the popup closed already";
}

TEST_F(PopupWindow, EscapeInThePopupsOwnLoopClosesIt) {
  TcxCustomPopupWindow* p = NewPopup(owner, true);
  p->OnKeyDown = [p](TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) p->SetModalResult(mrCancel);
  };
  bool focusedInside = false;
  Script({[&] {
    focusedInside = Inside(p)->Focused();
    EXPECT_TRUE(p->IsOpen());
    Key(VK_ESCAPE);
  }});
  p->Popup(nullptr);  // runs until the popup closes
  SetIdleHandler(nullptr);
  EXPECT_TRUE(focusedInside) << "the first tab stop took the focus";
  EXPECT_FALSE(p->IsOpen());
  EXPECT_EQ(p->ModalResult(), mrCancel);
  Pump();
  EXPECT_TRUE(owner->Focused()) << "the focus went back to the owner";
}

TEST_F(PopupWindow, AFocusChangeClosesIt) {
  TcxCustomPopupWindow* p = NewPopup(owner, true);
  p->SetOwnMessageLoop(false);
  p->Popup(nullptr);
  Pump();
  ASSERT_TRUE(p->IsOpen());
  // Another window of the application takes the focus: the popup form is deactivated.
  TForm* other = NewForm(300, 300, 200, 100);
  ShowActive(other);
  EXPECT_FALSE(p->IsOpen());
  other->Free();
  // The application loses the activation: the call-window-procedure hook closes popups.
  TcxCustomPopupWindow* q = NewPopup(owner, false);
  q->Popup(nullptr);
  Pump();
  ASSERT_TRUE(q->IsOpen());
  SendMessage(form->Handle(), WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(q->IsOpen());
}

TEST_F(PopupWindow, HidingTheOwnerClosesItsPopupAndTheOnesAfterIt) {
  auto* second = new TButton(form);
  second->SetParent(form);
  second->SetBounds(150, 20, 80, 24);
  TcxCustomPopupWindow* before = NewPopup(second, false);
  TcxCustomPopupWindow* p = NewPopup(owner, false);
  before->Popup(nullptr);
  p->Popup(nullptr);
  TcxCustomPopupWindow* after = NewPopup(Inside(p), false);
  after->Popup(nullptr);
  Pump();
  ASSERT_EQ(OpenPopups()->Count(), 3);
  ShowWindow(owner->Handle(), SW_HIDE);
  Pump();
  EXPECT_FALSE(p->IsOpen());
  EXPECT_FALSE(after->IsOpen());
  EXPECT_TRUE(before->IsOpen()) << "a popup opened before stays";
  // A control hidden by moving its window out of sight closes its popup too.
  second->SetVisible(false);
  Pump();
  EXPECT_FALSE(before->IsOpen());
}

TEST_F(PopupWindow, NestedPopups) {
  TcxCustomPopupWindow* outer = NewPopup(owner, false);
  outer->Popup(nullptr);
  Pump();
  TcxCustomPopupWindow* inner = NewPopup(Inside(outer), false);
  inner->SetOwnerRect(TRect(0, 0, 120, 60));
  inner->Popup(nullptr);
  Pump();
  ASSERT_TRUE(outer->IsOpen() && inner->IsOpen());
  Click(CentreOf(Inside(inner)));
  Pump();
  EXPECT_TRUE(outer->IsOpen());
  EXPECT_TRUE(inner->IsOpen()) << "a click inside the inner one keeps both";
  Click(outer->ClientToScreen(TPoint{5, 5}));
  Pump();
  EXPECT_TRUE(outer->IsOpen());
  EXPECT_FALSE(inner->IsOpen()) << "a click on the outer one closes the inner one";
}

TEST_F(PopupWindow, AltCombinationsDoNothingWhileAPopupIsOpen) {
  std::vector<Word> seen;
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { seen.push_back(Key); };
  elsewhere->SetFocus();
  Pump();
  TcxCustomPopupWindow* p = NewPopup(owner, false);
  p->Popup(nullptr);
  Pump();
  KeyWith(VK_MENU, 'X');
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 'X'), 0) << "Alt+X is discarded";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), VK_DOWN), 1) << "Alt+Down reaches the control";
  p->ClosePopup();
  seen.clear();
  KeyWith(VK_MENU, 'X');
  Pump();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 'X'), 1) << "no popup: nothing is filtered";
}

TEST_F(PopupWindow, OpeningAndClosingTwiceDoNothing) {
  TcxCustomPopupWindow* p = NewPopup(owner, false);
  int showings = 0, closings = 0;
  p->OnShowing = [&](TObject*) { ++showings; };
  p->OnClosing = [&](TObject*) { ++closings; };
  p->Popup(nullptr);
  p->Popup(nullptr);
  EXPECT_EQ(showings, 1);
  p->ClosePopup();
  p->ClosePopup();
  EXPECT_EQ(closings, 1);
  // A refused close query keeps it open.
  p->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
  p->Popup(nullptr);
  p->ClosePopupQuery(true);
  EXPECT_TRUE(p->IsOpen());
  EXPECT_EQ(p->ModalResult(), mrNone);
  p->OnCloseQuery = nullptr;
  PostPopupDeferredClose(p);
  Pump();
  EXPECT_FALSE(p->IsOpen());
}

// Each way a focus-taking popup stops being open, from a step its own loop runs while it
// waits, where no message follows. Before, a close there left the loop waiting for good,
// the loop read its popup after the popup was freed inside it, and an owner freed inside
// it left the popup open with an owner that was gone.
TEST_F(PopupWindow, ItsOwnLoopEndsHoweverThePopupStopsBeingOpen) {
  enum class TEnd { Closed, Freed, OwnerFreed, Terminated };
  // The application's end stays: it comes last.
  const std::pair<TEnd, const char*> ends[] = {{TEnd::Closed, "closed from outside"},
                                               {TEnd::Freed, "the popup freed"},
                                               {TEnd::OwnerFreed, "its owner freed"},
                                               {TEnd::Terminated, "the application terminated"}};
  for (const auto& [end, name] : ends) {
    SCOPED_TRACE(name);
    auto* popupOwner = new TButton(form);
    popupOwner->SetParent(form);
    popupOwner->SetBounds(20, 60, 100, 24);
    TcxCustomPopupWindow* p = NewPopup(popupOwner, true);
    int closed = 0;
    p->OnClosed = [&](TObject*) { ++closed; };
    bool openInside = false;
    Script({[&, end = end] {
      openInside = p->IsOpen() && p->Visible();
      switch (end) {
        case TEnd::Closed: p->ClosePopup(); break;
        case TEnd::Freed:
          std::erase(popups, p);
          p->Free();
          break;
        case TEnd::OwnerFreed: popupOwner->Free(); break;
        case TEnd::Terminated: Application->Terminate(); break;
      }
    }});
    p->Popup(nullptr);  // runs until its loop ends
    SetIdleHandler(nullptr);
    EXPECT_TRUE(openInside);
    if (end == TEnd::Freed) {
      EXPECT_EQ(OpenPopups()->Count(), 0);
      popupOwner->Free();
      continue;
    }
    if (end == TEnd::Terminated) {
      EXPECT_TRUE(p->IsOpen()) << "the loop ends; what closes the popup is the application's end";
      p->ClosePopup();
    } else {
      EXPECT_FALSE(p->IsOpen());
      EXPECT_FALSE(p->Visible());
      EXPECT_EQ(closed, 1);
    }
    if (end == TEnd::OwnerFreed) EXPECT_EQ(p->PopupOwner(), nullptr) << "the popup forgot its owner";
    else popupOwner->Free();
    Pump();
  }
}

}  // namespace
