// The style and windows: the theme-changed message, a window's own theme, dialog
// textures and the parent's background behind a control.
#include "theme_fixture.h"

#include <map>

namespace themetest {
namespace {

// Keyed by window handle and shared by the window procedure and the tests. Reading a window that
// has had no message inserts an entry of 0, so the tests can compare any handle without looking it
// up first.
std::map<HWND, int>& ThemeChanges() {
  static std::map<HWND, int> counts;
  return counts;
}

LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The message is counted and still goes on to DefWindowProcA below, so counting does not stop
  // the default handling.
  if (m == WM_THEMECHANGED) ++ThemeChanges()[h];
  if (m == WM_ERASEBKGND) {
    // The parent's background: red.
    RECT r{};
    GetClientRect(h, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(reinterpret_cast<HDC>(w), &r, red);
    DeleteObject(red);
    // A nonzero result says the background has been erased. The window class is registered without
    // a brush, so this red is the only background colour these windows give.
    return 1;
  }
  return DefWindowProcA(h, m, w, l);
}

class ThemeWindows : public ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    // The map is static and outlives a test. Counts left by an earlier one would otherwise add to
    // this one's. The base SetUp has already switched the style on, before either window exists,
    // so the first switch a test makes is the first these windows hear of.
    ThemeChanges().clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "ThemeTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    top = CreateWindowExA(0, "ThemeTest", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                          nullptr, nullptr);
    child =
        CreateWindowExA(0, "ThemeTest", "child", WS_CHILD | WS_VISIBLE, 20, 10, 60, 40, top, nullptr, nullptr, nullptr);
  }
  HWND top = nullptr, child = nullptr;
};

TEST_F(ThemeWindows, SwitchingTheStyleTellsTheTopLevelWindowsOnce) {
  HWND other = CreateWindowExA(0, "ThemeTest", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetThemesEnabled(false);
  EXPECT_EQ(ThemeChanges()[top], 1);
  EXPECT_EQ(ThemeChanges()[other], 1) << "hidden ones too";
  EXPECT_EQ(ThemeChanges()[child], 0) << "top-level windows pass it on to their children";
  // The style is already off here, so the count must stay at 1. Only a real change of state sends
  // the message.
  SetThemesEnabled(false);
  EXPECT_EQ(ThemeChanges()[top], 1) << "no change, no message";
  SetThemesEnabled(true);
  EXPECT_EQ(ThemeChanges()[top], 2);
}

TEST_F(ThemeWindows, AWindowsThemeIsTheOneLastOpenedForIt) {
  EXPECT_FALSE(GetWindowTheme(child));
  HTHEME edit = OpenThemeData(child, u"Edit");
  ASSERT_TRUE(edit);
  EXPECT_EQ(GetWindowTheme(child), edit);
  HTHEME button = OpenThemeData(child, u"Button");
  EXPECT_EQ(GetWindowTheme(child), button);
  // The theme was opened for the child alone, and its parent does not take it over.
  EXPECT_FALSE(GetWindowTheme(top));
  SetThemesEnabled(false);
  EXPECT_FALSE(GetWindowTheme(child)) << "not themed";
  EXPECT_FALSE(GetWindowTheme(nullptr));
}

TEST_F(ThemeWindows, SetWindowThemeSwitchesAWindowOffOrGivesItAnotherClass) {
  // Empty names switch the window's theme off; the window hears of it.
  ASSERT_EQ(SetWindowTheme(child, u"", u""), S_OK);
  EXPECT_EQ(ThemeChanges()[child], 1);
  EXPECT_FALSE(OpenThemeData(child, u"Button"));
  EXPECT_TRUE(OpenThemeData(top, u"Button")) << "other windows keep it";
  EXPECT_TRUE(OpenThemeData(nullptr, u"Button"));
  // A class list replaces the one the window's code asks for.
  ASSERT_EQ(SetWindowTheme(child, nullptr, u"Tab"), S_OK);
  // Comparing handles works because opening the same class gives the same handle, whichever window
  // asks. The child asks for Button and gets the handle of Tab.
  EXPECT_EQ(OpenThemeData(child, u"Button"), OpenThemeData(nullptr, u"Tab"));
  // Neither: the window's own again.
  ASSERT_EQ(SetWindowTheme(child, nullptr, nullptr), S_OK);
  EXPECT_EQ(OpenThemeData(child, u"Button"), OpenThemeData(nullptr, u"Button"));
  // One message for each of the three successful calls above: names emptied, class list set, both
  // reset.
  EXPECT_EQ(ThemeChanges()[child], 3);
  EXPECT_EQ(SetWindowTheme(nullptr, nullptr, nullptr), E_HANDLE);
}

TEST_F(ThemeWindows, DialogTexturesFollowTheStyle) {
  EXPECT_FALSE(IsThemeDialogTextureEnabled(top));
  ASSERT_EQ(EnableThemeDialogTexture(top, ETDT_ENABLETAB), S_OK);
  EXPECT_TRUE(IsThemeDialogTextureEnabled(top));
  SetThemesEnabled(false);
  EXPECT_FALSE(IsThemeDialogTextureEnabled(top)) << "not themed";
  // Nothing enables the texture a second time. The window's setting outlasts the time without the
  // style and counts again once the style is back.
  SetThemesEnabled(true);
  EXPECT_TRUE(IsThemeDialogTextureEnabled(top));
  ASSERT_EQ(EnableThemeDialogTexture(top, ETDT_DISABLE), S_OK);
  EXPECT_FALSE(IsThemeDialogTextureEnabled(top));
  EXPECT_EQ(EnableThemeDialogTexture(nullptr, ETDT_ENABLE), E_HANDLE);
}

TEST_F(ThemeWindows, TheParentsBackgroundBehindAControlWithTheStyleOnOrOff) {
  for (bool on : {true, false}) {
    SetThemesEnabled(on);
    Clear();
    // The right and bottom edges are exclusive, so x = 10 lies inside 5..24 and x = 30 outside.
    // CountingProc fills its whole client area, so it is the drawing call that has to keep the red
    // within this rectangle.
    RECT part(5, 5, 25, 15);
    ASSERT_EQ(DrawThemeParentBackground(child, dc, &part), S_OK);
    EXPECT_EQ(Px(10, 10), RGB(255, 0, 0)) << on;
    EXPECT_EQ(Px(30, 10), kKey) << "only the rectangle asked for";
  }
  EXPECT_EQ(DrawThemeParentBackground(top, dc, nullptr), E_HANDLE) << "a window without a parent";
}

}  // namespace
}  // namespace themetest
