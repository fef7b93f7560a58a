// Buttons (clicks, states, radio groups, the pushed look) and static controls.
#include "ctl_fixture.h"

using namespace ctltest;

namespace {

// Checks buttons and static controls from outside, by real input or by the messages a program
// would send. The answers come from three places: the control's own state through BM_GETSTATE and
// BM_GETCHECK, the host's log of commands and drawing, and the painted pixels. NewButton pumps
// after creating, so a test starts with nothing waiting. Pixel checks call Paint first, and log
// checks often clear the list just before the step they are about.
class ButtonTest : public CtlTest {
 protected:
  HWND NewButton(DWORD style, int id, RECT r, const char* text = "OK") {
    HWND b = Create("Button", text, style, r, id);
    Pump();
    return b;
  }
};

TEST_F(ButtonTest, ClickCountsOnlyWhenReleasedInside) {
  HWND b = NewButton(BS_PUSHBUTTON, 3, Bounds(10, 10, 80, 26));
  struct TCase {
    const char* name;
    std::vector<POINT> path;  // where the mouse goes while the button is held
    int clicks;
  } cases[] = {
      {"released inside", {{40, 13}}, 1},
      {"released outside", {{40, 13}, {200, 13}}, 0},
      {"out and back in", {{40, 13}, {200, 13}, {5, 5}}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().commands.clear();
    MoveTo(b, 40, 13);
    Press(true);
    // The capture is what lets the button follow the mouse beyond its edge; the 200,13 points
    // below depend on it.
    EXPECT_EQ(GetCapture(), b);
    for (POINT p : c.path) {
      MoveTo(b, p.X, p.Y);
      // The right edge is enough of a test, as every point of the paths lies within the other
      // three. The button must come up when the mouse leaves and go down again when it returns.
      bool inside = p.X < 80;
      EXPECT_EQ((SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, inside);
    }
    Press(false);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(CountCode(3, BN_CLICKED), c.clicks);
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // Keeps the rounds apart, so that the next press at the same spot does not count as the second
    // half of a double click.
    AdvanceClock(1000);
  }
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(ButtonTest, SpaceAndBmClickClickAndDisabledButtonsDoNot) {
  HWND b = NewButton(BS_PUSHBUTTON, 3, Bounds(10, 10, 80, 26));
  SetFocus(b);
  Pump();
  // Setting the focus comes before the clearing, so that the codes compared below stem from the
  // key and BM_CLICK alone.
  Log().commands.clear();
  InjectKey(VK_SPACE, true);
  Pump();
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // Pressing the space bar only pushes the button; the click belongs to the release.
  EXPECT_TRUE(Codes(3).empty());
  InjectKey(VK_SPACE, false);
  Pump();
  SendMessageA(b, BM_CLICK, 0, 0);
  // One click from the space bar's release and one from BM_CLICK, which needs no pump because it
  // is sent and not posted.
  EXPECT_EQ(Codes(3), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
  EnableWindow(b, FALSE);
  SendMessageA(b, BM_CLICK, 0, 0);
  ClickAt(b, 10, 10);
  // Still the two from before: neither the message nor the mouse gets a click out of a disabled
  // button.
  EXPECT_EQ(CountCode(3, BN_CLICKED), 2);
}

TEST_F(ButtonTest, APushedButtonLooksPushed) {
  HWND b = NewButton(BS_PUSHBUTTON, 3, Bounds(10, 10, 80, 26));
  Paint();
  std::vector<COLORREF> released = ClientPixels(b);
  // A raised button has its light edge at the top left, so this one pixel tells raised from
  // pushed.
  EXPECT_EQ(Pixel(b, 0, 0), GetSysColor(COLOR_3DHILIGHT));
  SendMessageA(b, BM_SETSTATE, TRUE, 0);
  Paint();
  std::vector<COLORREF> pushed = ClientPixels(b);
  EXPECT_NE(pushed, released);
  EXPECT_NE(Pixel(b, 0, 0), GetSysColor(COLOR_3DHILIGHT));
  SendMessageA(b, BM_SETSTATE, FALSE, 0);
  Paint();
  // Equal pixel for pixel, so nothing of the pushed look may be left behind.
  EXPECT_EQ(ClientPixels(b), released);
}

TEST_F(ButtonTest, AutoRadioButtonsUncheckTheirGroupOnly) {
  HWND r1 = NewButton(BS_AUTORADIOBUTTON | WS_GROUP, 11, Bounds(10, 10, 100, 20), "a");
  HWND r2 = NewButton(BS_AUTORADIOBUTTON, 12, Bounds(10, 30, 100, 20), "b");
  HWND r3 = NewButton(BS_AUTORADIOBUTTON, 13, Bounds(10, 50, 100, 20), "c");
  HWND other = NewButton(BS_AUTORADIOBUTTON | WS_GROUP, 14, Bounds(10, 70, 100, 20), "d");
  // groups run through the sibling order, as GetWindow walks it
  HWND order[] = {r1, r2, r3, other};
  SetWindowPos(r1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // SetWindowPos places a window right behind the one named, so this chains r1, r2, r3 and other
  // in that order, whatever order creation gave them.
  for (int i = 1; i < 4; ++i) SetWindowPos(order[i], order[i - 1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_EQ(GetWindow(r3, GW_HWNDNEXT), other);
  // Sets up two checked buttons, one in each group. The click on r3 must then clear r1 but stop
  // short of other, whose WS_GROUP begins the next group.
  SendMessageA(r1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
  ClickAt(r3, 5, 10);
  auto checked = [](HWND h) { return SendMessageA(h, BM_GETCHECK, 0, 0); };
  EXPECT_EQ(checked(r1), BST_UNCHECKED);
  EXPECT_EQ(checked(r2), BST_UNCHECKED);
  EXPECT_EQ(checked(r3), BST_CHECKED);
  EXPECT_EQ(checked(other), BST_CHECKED);
  EXPECT_EQ(CountCode(13, BN_CLICKED), 1);
  EXPECT_EQ(SendMessageA(r3, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
  // the checked one is where Tab goes
  EXPECT_TRUE(GetWindowLongPtrA(r3, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongPtrA(r1, GWL_STYLE) & WS_TABSTOP);
  // BM_CLICK has to clear the rest of the group just as the mouse does, here backwards too: r3
  // comes after r2.
  SendMessageA(r2, BM_CLICK, 0, 0);
  EXPECT_EQ(checked(r2), BST_CHECKED);
  EXPECT_EQ(checked(r3), BST_UNCHECKED);
}

TEST_F(ButtonTest, CheckBoxesCycleTheirStates) {
  HWND two = NewButton(BS_AUTOCHECKBOX, 21, Bounds(10, 10, 100, 20), "two");
  HWND three = NewButton(BS_AUTO3STATE, 22, Bounds(10, 40, 100, 20), "three");
  HWND manual = NewButton(BS_CHECKBOX, 23, Bounds(10, 70, 100, 20), "manual");
  std::vector<LRESULT> seen;
  // Three clicks go once round the states and end where they began, at unchecked.
  for (int i = 0; i < 3; ++i) {
    SendMessageA(three, BM_CLICK, 0, 0);
    seen.push_back(SendMessageA(three, BM_GETCHECK, 0, 0));
  }
  EXPECT_EQ(seen, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  SendMessageA(two, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(two, BM_SETCHECK, BST_INDETERMINATE, 0);  // a two-state box has no third
  EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Without the AUTO style the box reports the click and leaves its check mark to the program, so
  // the state stays and the command is still counted.
  SendMessageA(manual, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(CountCode(23, BN_CLICKED), 1);
  // the glyph shows the state
  Paint();
  std::vector<COLORREF> off = ClientPixels(manual);
  SendMessageA(manual, BM_SETCHECK, BST_CHECKED, 0);
  Paint();
  EXPECT_NE(ClientPixels(manual), off);
}

TEST_F(ButtonTest, DialogCodesAndOwnerDraw) {
  HWND def = NewButton(BS_DEFPUSHBUTTON, 31, Bounds(10, 10, 80, 26));
  EXPECT_EQ(SendMessageA(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // A dialog moves the default button by changing the style this way, and reads the dialog code to
  // learn which button has it; the code must follow the style.
  SendMessageA(def, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  HWND group = NewButton(BS_GROUPBOX, 32, Bounds(100, 10, 150, 100), "组");
  EXPECT_EQ(SendMessageA(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  HWND od = NewButton(BS_OWNERDRAW, 33, Bounds(10, 120, 80, 26));
  Paint();
  // Drops the full drawing done by Paint, which leaves exactly one entry for the change of state.
  Log().drawn.clear();
  SendMessageA(od, BM_SETSTATE, TRUE, 0);
  // Nothing is pumped or painted in between: an owner-drawn button asks for its new look at once,
  // inside BM_SETSTATE.
  ASSERT_EQ(Log().drawn.size(), 1u);
  EXPECT_EQ(Log().drawn[0].action, static_cast<UINT>(ODA_SELECT));
  EXPECT_TRUE(Log().drawn[0].state & ODS_SELECTED);
  SetFocus(od);
  // Looks at the last entry only, so other drawing before the focus change would not matter.
  EXPECT_EQ(Log().drawn.back().action, static_cast<UINT>(ODA_FOCUS));
  EXPECT_TRUE(Log().drawn.back().state & ODS_FOCUS);
}

TEST_F(ButtonTest, StaticsPassTheMouseOnUnlessTheyNotify) {
  HWND quiet = Create("Static", "label", SS_LEFT, Bounds(10, 10, 100, 20), 41);
  HWND loud = Create("Static", "link", SS_LEFT | SS_NOTIFY, Bounds(10, 40, 100, 20), 42);
  ClickAt(quiet, 5, 5);
  ASSERT_EQ(Log().clicks.size(), 1u);
  // The click went through to the host and is in its client coordinates: the label's left edge at
  // 10 plus 5.
  EXPECT_EQ(Log().clicks[0].X, 15);
  ClickAt(loud, 5, 5);
  // Still one: with SS_NOTIFY the static keeps the click for itself and reports STN_CLICKED
  // instead.
  EXPECT_EQ(Log().clicks.size(), 1u);
  EXPECT_EQ(Codes(42), (std::vector<int>{STN_CLICKED}));
  EXPECT_EQ(SendMessageA(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // text on the parent's static colours; a disabled one is grey
  HWND off = Create("Static", "MMMM", SS_LEFT | WS_DISABLED, Bounds(10, 70, 100, 20), 43);
  Paint();
  bool grey = false;
  // Looks for the colour anywhere in the control, so the test does not depend on where the font
  // puts its strokes.
  for (COLORREF c : ClientPixels(off)) grey |= c == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_TRUE(grey);
  // The last pixel of the 100 by 20 client, well away from the text, shows the background.
  EXPECT_EQ(Pixel(off, 99, 19), GetSysColor(COLOR_3DFACE));
}

TEST_F(ButtonTest, ImageStaticsTakeTheSizeOfTheirBitmap) {
  HWND img = Create("Static", "", SS_BITMAP, Bounds(10, 10, 5, 5), 44);
  // The screen's device context only serves to give the bitmap a matching format, and can go back
  // right after.
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 24, 16);
  ReleaseDC(nullptr, screen);
  // STM_SETIMAGE answers with the image it replaces, hence 0 the first time and the bitmap itself
  // when it is taken out below.
  EXPECT_EQ(SendMessageA(img, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
  RECT rc;
  GetClientRect(img, &rc);
  EXPECT_EQ(rc.Width(), 24);
  EXPECT_EQ(rc.Height(), 16);
  EXPECT_EQ(SendMessageA(img, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
  // An image of the wrong kind must also leave the present one in place, which the next line
  // proves by getting the bitmap back.
  EXPECT_EQ(SendMessageA(img, STM_SETIMAGE, IMAGE_ICON, 0), 0);  // not an icon static
  EXPECT_EQ(SendMessageA(img, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
  // The bitmap remains the caller's: it is deleted here, after the control has let go of it.
  DeleteObject(bmp);
}

}  // namespace
