// Check boxes, radio buttons, scroll bars, and clicks that the focus refuses.
#include "stdctrls_fixture.h"

namespace stdtest {
namespace {

// OnClick records the state at each change, whatever caused it, so one list checked near the end
// covers the mouse, the keyboard and code alike.
TEST_F(StdTest, CheckBoxStatesByClickKeyAndCode) {
  TForm* f = NewForm();
  auto* cb = Add<TCheckBox>(f, 10, 10, 120, 17);
  cb->SetCaption("&Remember");
  std::vector<TCheckBoxState> clicks;
  cb->OnClick = [&](TObject*) { clicks.push_back(cb->State()); };
  ShowActive(f);
  Click(cb->ClientToScreen(TPoint(6, 8)));
  Pump();
  EXPECT_TRUE(cb->Checked());
  EXPECT_EQ(SendMessageA(cb->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED) << "the window shows it";
  EXPECT_EQ(GetFocus(), cb->Handle());
  Key(VK_SPACE);
  Pump();
  EXPECT_FALSE(cb->Checked());
  // Stays on for the rest of the test, so the accelerator further down takes the box from
  // unchecked to grayed, not to checked.
  cb->SetAllowGrayed(true);
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(cb->State(), cbGrayed) << "unchecked, grayed, checked";
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(cb->State(), cbChecked);
  cb->SetChecked(false);  // in code too
  cb->SetChecked(false);  // no change, no click
  // One click, three spaces and the first SetChecked(false) make five entries; a sixth would mean
  // that setting the same state again fired OnClick.
  EXPECT_EQ(clicks, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbGrayed, cbChecked, cbUnchecked}));
  // The accelerator focuses and toggles it.
  auto* e = Add<TButton>(f, 10, 40, 75, 25);
  // The focus has to leave the check box first, or the focus check below would hold even if the
  // accelerator moved nothing.
  e->SetFocus();
  KeyWith(VK_MENU, 'R');
  Pump();
  EXPECT_EQ(cb->State(), cbGrayed);
  EXPECT_EQ(GetFocus(), cb->Handle());
}

TEST_F(StdTest, RadioButtonsOfAParentCheckOneAtATime) {
  TForm* f = NewForm();
  auto* a = Add<TRadioButton>(f, 10, 10, 100, 17, "a");
  auto* b = Add<TRadioButton>(f, 10, 30, 100, 17, "b");
  auto* c = Add<TRadioButton>(f, 10, 50, 100, 17, "c");
  auto* box = Add<TGroupBox>(f, 150, 10, 150, 80);
  auto* other = Add<TRadioButton>(box, 10, 20, 100, 17, "other");
  std::vector<std::string> clicks;
  for (TRadioButton* r : {a, b, c, other}) r->OnClick = [&clicks, r](TObject*) { clicks.push_back(r->Name()); };
  // Checked before "a", so that a group reaching across parents would clear it again and fail the
  // check on it below.
  other->SetChecked(true);
  a->SetChecked(true);
  ShowActive(f);
  EXPECT_TRUE(a->TabStop()) << "the checked one is the group's tab stop";
  EXPECT_FALSE(b->TabStop());
  Click(b->ClientToScreen(TPoint(6, 8)));
  Pump();
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(other->Checked()) << "another parent is another group";
  // An arrow moves inside the group and checks the button it reaches.
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(GetFocus(), c->Handle());
  EXPECT_TRUE(c->Checked());
  EXPECT_FALSE(b->Checked());
  // Two entries come from code before the form is shown, one from the mouse and one from the
  // arrow. The buttons that lost their check, "a" and then "b", add none.
  EXPECT_EQ(clicks, (std::vector<std::string>{"other", "a", "b", "c"}));
}

TEST_F(StdTest, AClickWhoseFocusIsRefusedIsLost) {
  TForm* f = NewForm();
  auto* guard = Add<TEdit>(f, 10, 10, 120, 21);
  auto* button = Add<TButton>(f, 10, 50, 75, 25);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  // Leaving the edit puts the focus back (a check that failed).
  guard->OnExit = [&](TObject*) { guard->SetFocus(); };
  ShowActive(f);
  guard->SetFocus();
  // The press would take the focus from the edit, whose OnExit takes it straight back; the button
  // must then not count the click, though the mouse went down and up over it.
  Click(CentreOf(button));
  Pump();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(GetFocus(), guard->Handle());
  // The same click at the same point now counts, which shows that the first was lost to the focus
  // and did not just miss the button.
  guard->OnExit = nullptr;
  Click(CentreOf(button));
  Pump();
  EXPECT_EQ(clicks, 1);
}

TEST_F(StdTest, ScrollBarPositionsAndScrollCodes) {
  TForm* f = NewForm();
  auto* sb = Add<TScrollBar>(f, 10, 10, 200, 17);
  sb->SetParams(10, 0, 100);
  sb->SetSmallChange(2);
  sb->SetLargeChange(20);
  sb->SetPageSize(10);
  std::vector<std::pair<TScrollCode, int>> scrolls;
  int changes = 0;
  sb->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
    // Recorded before the handler changes pos: the scBottom entry holds the proposed 91, and the
    // scEndScroll after it the 50 that was put in its place.
    scrolls.push_back({code, pos});
    if (code == scBottom) pos = 50;  // the handler may move it elsewhere
  };
  sb->OnChange = [&](TObject*) { ++changes; };
  // A minimum above the maximum is refused and leaves the old values: the first key still moves
  // from 10 to 12.
  EXPECT_THROW(sb->SetParams(0, 10, 5), EInvalidOperation);
  ShowActive(f);
  sb->SetFocus();
  Key(VK_RIGHT);
  Key(VK_NEXT);
  Key(VK_END);
  Key(VK_HOME);
  Key(VK_LEFT);
  Pump();
  EXPECT_EQ(scrolls, (std::vector<std::pair<TScrollCode, int>>{{scLineDown, 12},
                                                               {scEndScroll, 12},
                                                               {scPageDown, 32},
                                                               {scEndScroll, 32},
                                                               {scBottom, 91},
                                                               {scEndScroll, 50},
                                                               {scTop, 0},
                                                               {scEndScroll, 0},
                                                               {scLineUp, 0},
                                                               {scEndScroll, 0}}))
      << "the last position is Max less the page";
  EXPECT_EQ(sb->Position(), 0);
  // The position goes 10, 12, 32, 50, 0. The last key, at the minimum already, still sends its
  // scroll codes but is no change.
  EXPECT_EQ(changes, 4);
  sb->SetPosition(1000);
  // The highest position is 100 - 10 + 1 = 91, for code as for the End key.
  EXPECT_EQ(sb->Position(), 91);
  EXPECT_EQ(SendMessageA(sb->Handle(), SBM_GETPOS, 0, 0), 91) << "the window follows";
}

}  // namespace
}  // namespace stdtest
