// Focus, activation and capture: the order of the messages windows rely on.
#include "fixture.h"

using namespace wintest;
using V = std::vector<std::string>;

class WinFocusTest : public WinTest {};

TEST_F(WinFocusTest, FocusMovesBetweenTwoChildrenKillBeforeSet) {
  HWND f = Top("F", Bounds(10, 10, 300, 200));
  HWND e1 = Child("E1", f, Bounds(10, 10, 100, 20));
  HWND e2 = Child("E2", f, Bounds(10, 40, 100, 20));
  // Done before Watch so that this first focus change stays out of the log.
  SetFocus(e1);
  Watch({WM_SETFOCUS, WM_KILLFOCUS});
  // A value that is neither null nor a real window, so a handler that did not run cannot be
  // mistaken for an empty focus.
  HWND seenInKill = reinterpret_cast<HWND>(1);
  On(e1, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
    // The focus has already moved when the old window hears of it, so GetFocus gives E2 here.
    if (m == WM_KILLFOCUS) seenInKill = GetFocus();
    return false;
  });
  EXPECT_EQ(SetFocus(e2), e1);
  EXPECT_EQ(Log(), (V{"E1 WM_KILLFOCUS E2", "E2 WM_SETFOCUS E1"}));
  EXPECT_EQ(seenInKill, e2);
  EXPECT_EQ(GetFocus(), e2);
}

TEST_F(WinFocusTest, FocusIntoAnotherTopLevelWindowActivatesItFirst) {
  // Watched before any window exists, because the first activation happens while A is being
  // created.
  Watch({WM_ACTIVATEAPP});
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  HWND a1 = Child("a1", a, Bounds(10, 10, 100, 20));
  HWND b = Top("B", Bounds(400, 0, 300, 200));
  HWND b1 = Child("b1", b, Bounds(10, 10, 100, 20));
  // the application's first activation
  EXPECT_EQ(Log(), (V{"A WM_ACTIVATEAPP 1"}));
  // Creating B made it active; this brings the activation back to A, so that the next SetFocus
  // crosses between windows.
  SetFocus(a1);
  Log().clear();
  // WM_ACTIVATEAPP is still watched, so its absence from the expected log shows that a switch
  // inside one application does not send it.
  Watch({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
  SetFocus(b1);
  EXPECT_EQ(Log(),
            (V{"A WM_NCACTIVATE 0", "A WM_ACTIVATE WA_INACTIVE B", "B WM_NCACTIVATE 1", "B WM_ACTIVATE WA_ACTIVE A",
               // DefWindowProc's WM_ACTIVATE gives the window the focus first
               "a1 WM_KILLFOCUS B", "B WM_SETFOCUS a1", "B WM_KILLFOCUS b1", "b1 WM_SETFOCUS B"}));
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b1);
  EXPECT_EQ(GetTopWindow(nullptr), b);
}

TEST_F(WinFocusTest, ClickOnAnInactiveWindowActivatesItBeforeTheButtonMessage) {
  HWND b = Top("B", Bounds(400, 0, 300, 200));
  // Created last so that A is the active window and B the inactive one to click.
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  ASSERT_EQ(GetActiveWindow(), a);
  SetFocus(a);
  InjectMouseMove(500, 100);
  // The move is handled before watching starts, which keeps its own WM_SETCURSOR out of the log.
  Pump();
  Watch({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_SETCURSOR, WM_LBUTTONDOWN,
         WM_LBUTTONUP});
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  POINT c{500, 100};
  // B has a caption and frame, so the client position is computed from the screen point instead of
  // written as a constant.
  ScreenToClient(b, &c);
  std::string at = std::to_string(c.X) + "," + std::to_string(c.Y);
  // The press first asks WM_MOUSEACTIVATE, then carries out the whole activation, and only then
  // sets the cursor and delivers the button. The release brings just its cursor and button
  // messages.
  EXPECT_EQ(Log(), (V{"B WM_MOUSEACTIVATE", "A WM_NCACTIVATE 0", "A WM_ACTIVATE WA_INACTIVE B", "B WM_NCACTIVATE 1",
                      "B WM_ACTIVATE WA_CLICKACTIVE A", "A WM_KILLFOCUS B", "B WM_SETFOCUS A", "B WM_SETCURSOR",
                      "B WM_LBUTTONDOWN " + at, "B WM_SETCURSOR", "B WM_LBUTTONUP " + at}));
  EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(WinFocusTest, PopupAnsweringNoActivateTakesTheClickWithoutActivation) {
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  HWND p = Top("P", Bounds(400, 0, 100, 100), WS_POPUP | WS_BORDER);
  // P was created without WS_VISIBLE and is shown by a command that does not activate, so A stays
  // active.
  ShowWindow(p, SW_SHOWNA);
  ASSERT_EQ(GetActiveWindow(), a);
  On(p, [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (m != WM_MOUSEACTIVATE) return false;
    // This answer refuses activation but still lets the button message through. Returning true
    // keeps the default procedure from giving its own answer.
    r = MA_NOACTIVATE;
    return true;
  });
  Watch({WM_LBUTTONDOWN, WM_ACTIVATE});
  Click(450, 50);
  Pump();
  EXPECT_EQ(Log().size(), 1u);
  // "P WM_LBUTTONDOWN" is 16 characters; the cut leaves out the coordinates after it.
  EXPECT_EQ(Log()[0].substr(0, 16), "P WM_LBUTTONDOWN");
  EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(WinFocusTest, AChildStyleWindowAtTheTopNeverActivates) {
  // A popup made as a child window and taken from its parent (a tool window that never
  // activates) is shown and clicked without taking the activation.
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  HWND p = Child("P", a, Bounds(400, 0, 100, 100));
  // SetParent does not remove WS_CHILD, and it is this style that keeps P from being activated.
  SetParent(p, nullptr);
  ShowWindow(p, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), a);
  // Null reports the refusal.
  EXPECT_EQ(SetActiveWindow(p), nullptr);
  EXPECT_EQ(GetActiveWindow(), a);
  Watch({WM_LBUTTONDOWN});
  Click(450, 50);
  Pump();
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].substr(0, 16), "P WM_LBUTTONDOWN");
  EXPECT_EQ(GetActiveWindow(), a);
  DestroyWindow(a);
  EXPECT_NE(GetActiveWindow(), p) << "nor is it activated when the active window goes";
}

TEST_F(WinFocusTest, CaptureTakenLostAndCancelledByDisabling) {
  HWND w1 = Top("W1", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  HWND w2 = Top("W2", Bounds(300, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  Watch({WM_CAPTURECHANGED, WM_CANCELMODE, WM_ENABLE, WM_MOUSEMOVE});
  EXPECT_EQ(SetCapture(w1), nullptr);
  // SetCapture returns the previous holder, which is told who took the capture.
  EXPECT_EQ(SetCapture(w2), w1);
  EXPECT_EQ(Log(), (V{"W1 WM_CAPTURECHANGED W2"}));
  // all mouse input goes to the capture window, in its client coordinates
  Log().clear();
  InjectMouseMove(50, 60);
  Pump();
  // W2 starts at x 300 and has no frame, so 50 becomes 50 - 300 = -250 and 60 stays 60. The point
  // lies over W1, which gets nothing.
  EXPECT_EQ(Log(), (V{"W2 WM_MOUSEMOVE -250,60"}));
  Log().clear();
  ReleaseCapture();
  EXPECT_EQ(Log(), (V{"W2 WM_CAPTURECHANGED 0"}));
  EXPECT_EQ(GetCapture(), nullptr);

  SetCapture(w1);
  Log().clear();
  EnableWindow(w1, FALSE);
  // The default handling of WM_CANCELMODE releases the capture, so the loss is logged between the
  // cancel and the WM_ENABLE.
  EXPECT_EQ(Log(), (V{"W1 WM_CANCELMODE", "W1 WM_CAPTURECHANGED 0", "W1 WM_ENABLE 0"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinFocusTest, DisablingOrDestroyingTheFocusWindowMovesTheFocus) {
  HWND f = Top("F", Bounds(0, 0, 300, 200));
  HWND e1 = Child("E1", f, Bounds(10, 10, 100, 20));
  HWND e2 = Child("E2", f, Bounds(10, 40, 100, 20));
  SetFocus(e1);
  EnableWindow(e1, FALSE);
  // Disabling leaves no focus at all, unlike destroying below, which passes it to the parent.
  EXPECT_EQ(GetFocus(), nullptr);
  SetFocus(e2);
  Watch({WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY});
  DestroyWindow(e2);
  // the focus leaves before WM_DESTROY, to the parent
  EXPECT_EQ(Log(), (V{"E2 WM_KILLFOCUS F", "F WM_SETFOCUS E2", "E2 WM_DESTROY"}));
  EXPECT_EQ(GetFocus(), f);
}

TEST_F(WinFocusTest, DestroyingTheActiveWindowActivatesItsOwner) {
  HWND main = Top("Main", Bounds(0, 0, 400, 300));
  // Without WS_CHILD the window passed to creation becomes the owner, not the parent, and so the
  // one activated when the dialog goes.
  HWND dlg = Top("Dlg", Bounds(50, 50, 200, 100), WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, main);
  ASSERT_EQ(GetActiveWindow(), dlg);
  EXPECT_EQ(GetWindow(dlg, GW_OWNER), main);
  DestroyWindow(dlg);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);
}
