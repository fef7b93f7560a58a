// Buttons and the dialog keys: modal results, Enter and Esc, Tab order, accelerators.
#include "stdctrls_fixture.h"

namespace stdtest {
namespace {

// Forms are driven by injected clicks and keys, and the tests check which control answers. For a
// modal form the input is queued with Script before ShowModal, because that call returns only once
// the form closes; the other tests show the form, send a key, pump the messages and then look at
// the focus, the text or the event log. Together they cover who gets Enter, Esc, Tab and the
// accelerator letters when the focused control and the form could both use them.
TEST_F(StdTest, ModalFormClosedByAButtonsModalResult) {
  TForm* f = NewForm();
  auto* ok = Add<TButton>(f, 10, 10, 75, 25);
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  // Starts at a value that is not mrOk, so the check below also fails if OnClick does not run.
  TModalResult seenInClick = -1;
  ok->OnClick = [&](TObject*) { seenInClick = f->ModalResult(); };
  Script({[&] { Click(CentreOf(ok)); }});
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(seenInClick, mrOk) << "the form has the result before OnClick";
  EXPECT_FALSE(f->Visible());
}

// The same form is shown modally twice, once for each key, so the second run also shows that the
// result of the first does not linger: mrOk must give way to mrCancel.
TEST_F(StdTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  TForm* f = NewForm();
  auto* edit = Add<TEdit>(f, 10, 10, 120, 21);
  auto* ok = Add<TButton>(f, 10, 50, 75, 25);
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = Add<TButton>(f, 100, 50, 75, 25);
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  int okClicks = 0, cancelClicks = 0;
  ok->OnClick = [&](TObject*) { ++okClicks; };
  cancel->OnClick = [&](TObject*) { ++cancelClicks; };
  // The focus goes to the edit, so neither button is focused and each key has to find its button
  // by the Default or Cancel property.
  f->SetActiveControl(edit);

  Script({[] { Key(VK_RETURN); }});
  EXPECT_EQ(f->ShowModal(), mrOk);
  Script({[] { Key(VK_ESCAPE); }});
  EXPECT_EQ(f->ShowModal(), mrCancel);
  // Counted over both runs: one click each means that neither key also pressed the other button.
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(cancelClicks, 1);
  EXPECT_EQ(edit->Text(), "") << "the keys made no characters";
}

TEST_F(StdTest, EnterOnAFocusedButtonClicksThatButton) {
  TForm* f = NewForm();
  auto* ok = Add<TButton>(f, 10, 50, 75, 25);
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* other = Add<TButton>(f, 100, 50, 75, 25);
  other->SetModalResult(mrRetry);
  // The focused button is not the default one, so Enter has two candidates; mrRetry tells that the
  // focused button won over mrOk.
  f->SetActiveControl(other);
  Script({[] { Key(VK_RETURN); }});
  EXPECT_EQ(f->ShowModal(), mrRetry);
  // Active moves with the focus: ok keeps its Default property but is not the button Enter would
  // press now.
  EXPECT_TRUE(other->Active());
  EXPECT_FALSE(ok->Active());
}

TEST_F(StdTest, EnterInAMemoMakesANewLineInsteadOfPressingTheDefaultButton) {
  TForm* f = NewForm();
  auto* memo = Add<TMemo>(f, 10, 10, 200, 80);
  auto* ok = Add<TButton>(f, 10, 100, 75, 25);
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  ShowActive(f);
  memo->SetFocus();
  // Typed on both sides of Enter, so the text shows where the break went: "ab", then CR LF, then
  // "cd".
  Type(u8"ab");
  Key(VK_RETURN);
  Type(u8"cd");
  Pump();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(memo->Text(), "ab\r\ncd");
  ASSERT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Strings(1), "cd");
  // A memo that does not want returns leaves Enter to the form.
  memo->SetWantReturns(false);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(memo->Text(), "ab\r\ncd");
  // Tab leaves a memo unless it wants tabs.
  Key(VK_TAB);
  Pump();
  // The button is the only other control on the form, so Tab from the memo can land nowhere else.
  EXPECT_EQ(f->ActiveControl(), ok);
  memo->SetWantTabs(true);
  memo->SetFocus();
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(f->ActiveControl(), memo);
  // The tab is added at the end, so the caret was still behind "cd" when the focus came back.
  EXPECT_EQ(memo->Text(), "ab\r\ncd\t");
}

TEST_F(StdTest, TabAndShiftTabFollowTabOrderWithEnterAndExitInOrder) {
  TForm* f = NewForm();
  std::vector<std::string> log;
  auto* a = Add<TEdit>(f, 10, 10, 80, 21, "a");
  auto* b = Add<TEdit>(f, 10, 40, 80, 21, "b");
  auto* c = Add<TButton>(f, 10, 70, 75, 25, "c");
  auto* skipped = Add<TEdit>(f, 10, 100, 80, 21, "skipped");
  skipped->SetTabStop(false);
  // Tab order differs from creation order: a, c, b.
  c->SetTabOrder(1);
  for (TWinControl* w : std::vector<TWinControl*>{a, b, c, skipped}) {
    // The control is captured by value, since the loop variable is gone when the event fires; the
    // log is shared by reference.
    w->OnEnter = [&log, w](TObject*) { log.push_back("enter " + w->Name()); };
    w->OnExit = [&log, w](TObject*) { log.push_back("exit " + w->Name()); };
  }
  ShowActive(f);
  EXPECT_EQ(f->ActiveControl(), a) << "the first tab stop takes the focus";
  // Drops what showing the form logged, so that the list compared at the end starts with the first
  // Tab.
  log.clear();
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(f->ActiveControl(), c);
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(f->ActiveControl(), b);
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(f->ActiveControl(), a) << "wraps past the last";
  KeyWith(VK_SHIFT, VK_TAB);
  Pump();
  EXPECT_EQ(f->ActiveControl(), b);
  // The window that has the system focus must agree with the form's ActiveControl.
  EXPECT_EQ(GetFocus(), b->Handle());
  // Four moves give eight entries, each exit before the matching enter; "skipped" does not appear
  // because it is no tab stop.
  EXPECT_EQ(log, (std::vector<std::string>{"exit a", "enter c", "exit c", "enter b", "exit b", "enter a", "exit a",
                                           "enter b"}));
}

TEST_F(StdTest, LabelAcceleratorFocusesItsFocusControl) {
  TForm* f = NewForm();
  auto* label = new TLabel(f);
  label->SetParent(f);
  label->SetCaption("&Name:");
  label->SetLeft(10);
  label->SetTop(12);
  auto* name = Add<TEdit>(f, 60, 10, 120, 21);
  auto* button = Add<TButton>(f, 10, 50, 75, 25);
  auto* other = Add<TEdit>(f, 60, 90, 120, 21);
  label->SetFocusControl(name);
  ShowActive(f);

  // The focus starts away from the name edit, so finding it there can only come from the
  // accelerator.
  other->SetFocus();
  KeyWith(VK_MENU, 'N');
  Pump();
  EXPECT_EQ(f->ActiveControl(), name) << "Alt+N";
  EXPECT_EQ(name->Text(), "");

  // On a button, which takes no characters, the letter alone does it.
  button->SetFocus();
  Key('N');
  Pump();
  EXPECT_EQ(f->ActiveControl(), name) << "N on a button";

  // In an edit the letter is typed.
  other->SetFocus();
  Key('N');
  Pump();
  EXPECT_EQ(f->ActiveControl(), other);
  // Lower case, as the key is pressed without Shift.
  EXPECT_EQ(other->Text(), "n");

  // A disabled label or one without the accelerator mark does nothing.
  label->SetEnabled(false);
  KeyWith(VK_MENU, 'N');
  Pump();
  EXPECT_EQ(f->ActiveControl(), other);
}

}  // namespace
}  // namespace stdtest
