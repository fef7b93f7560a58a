// The theme layer: the theme library bound by name, handles cached per kind of object and
// dropped on a theme change, subscribers told in order, and every availability test false
// where there is no theme library.
#include "cx/base/dxThemeManager.h"
#include "platform/core/units.h"
#include "platform/shell/modules.h"
#include "platform/vcl/forms.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A theme library that counts what it opens and closes; a class named "Clock" does not
// open, and drawing the parent's background selects another font.
struct TCountingLibrary {
  // Static, so the counts carry over from test to test until Install clears them.
  static inline int Opens = 0, Closes = 0;
  static inline std::vector<std::u16string> Lists;
  // Clock is turned away before counting, so it leaves no trace in Opens or Lists. Other names are
  // counted before the platform is asked, even if it then opens nothing.
  static HTHEME Open(HWND w, LPCWSTR list) {
    if (std::u16string(list) == u"Clock") return nullptr;
    ++Opens;
    Lists.push_back(list);
    return ::OpenThemeData(w, list);
  }
  static HRESULT Close(HTHEME t) {
    ++Closes;
    return ::CloseThemeData(t);
  }
  // Leaves its font selected on purpose, so a test can see whether the caller puts the old one
  // back.
  static HRESULT ParentBackground(HWND, HDC dc, const RECT*) {
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    return S_OK;
  }
  // Must run before the units start, since that is when the entry points are looked up by name.
  // Only four are listed, and the rest stay unbound.
  static void Install() {
    Opens = Closes = 0;
    Lists.clear();
    RegisterModule("UxTheme.dll",
                   {{"OpenThemeData", ProcOf(&Open)},
                    {"CloseThemeData", ProcOf(&Close)},
                    {"IsThemeActive", ProcOf(&::IsThemeActive)},
                    {"DrawThemeParentBackground", ProcOf(&ParentBackground)}},
                   false);
  }
};

class ThemeLayer : public testsupport::THeadlessTest {
 protected:
  // The units finish first, while the counting library is still registered, so handles left in the
  // cache can be closed through it. Only then are the modules reset.
  void TearDown() override {
    FinishRegisteredUnits();
    SetThemesEnabled(false);
    ResetModules();
    THeadlessTest::TearDown();
  }
  // Themes on or off before the units start, through the counting library or the
  // platform's own.
  static void Start(bool themes, bool counting = true) {
    SetThemesEnabled(themes);
    if (counting) TCountingLibrary::Install();
    StartRegisteredUnits();
  }
};

TEST_F(ThemeLayer, WithThemesOffEveryTestAnswersFalseAndNoHandleOpens) {
  Start(false);
  EXPECT_TRUE(WindowsIsXPOrNewer());
  // The library is loaded although themes are off: being loaded and being active are separate
  // conditions, and the tests below need both.
  EXPECT_TRUE(IsUxThemeLoaded());
  EXPECT_FALSE(ThemesAvailableForTypes({}));
  EXPECT_FALSE(ThemedDrawingAvailable(tokButton));
  EXPECT_EQ(GetThemeHandle(tokButton), nullptr);
  EXPECT_EQ(CloseThemeHandle(tokButton), 1) << "themes not available";
  EXPECT_EQ(TCountingLibrary::Opens, 0);
}

TEST_F(ThemeLayer, WithoutTheLibraryNothingIsBoundAndForwardersFailInsteadOfCrashing) {
  // Goes before Start, whose second argument keeps the counting library from being registered in
  // its place.
  UnregisterModule("UxTheme.dll");
  Start(true, false);
  EXPECT_FALSE(IsUxThemeLoaded());
  EXPECT_EQ(dxUxTheme::OpenThemeData, nullptr);
  EXPECT_FALSE(ThemesAvailableForTypes({}));
  EXPECT_EQ(GetThemeHandle(tokScrollBar), nullptr);
  // Before, a themed painter asking a forwarder here called an unbound entry point.
  HDC dc = GetDC(nullptr);
  RECT r{0, 0, 10, 10};
  // A forwarder without its entry point returns an error code, so painters can call it without
  // testing for the library.
  EXPECT_EQ(ThemeDrawBackground(nullptr, dc, 1, 1, &r), E_HANDLE);
  EXPECT_FALSE(ThemeIsActive());
  ReleaseDC(nullptr, dc);
  TdxThemeChangedNotificator n;  // not registered: nothing to hear
  int told = 0;
  n.OnThemeChanged = [&] { ++told; };
  SetThemesEnabled(false);
  EXPECT_EQ(told, 0);
}

TEST_F(ThemeLayer, AnEntryPointTheLibraryLacksStaysUnbound) {
  Start(true);
  EXPECT_NE(dxUxTheme::OpenThemeData, nullptr);
  // Install does not list this name. Each entry point is bound by itself, so a missing one does
  // not stop OpenThemeData from being bound.
  EXPECT_EQ(dxUxTheme::DrawThemeBackground, nullptr);
  EXPECT_EQ(dxUxTheme::GetCurrentThemeName, nullptr);
}

TEST_F(ThemeLayer, HandlesAreCachedPerKindAndReopenedForAnotherClassList) {
  Start(true);
  ASSERT_TRUE(ThemesAvailableForTypes({}));
  HTHEME button = GetThemeHandle(tokButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(GetThemeHandle(tokButton), button);
  EXPECT_EQ(TCountingLibrary::Opens, 1) << "the second ask uses the cache";
  EXPECT_EQ(GetThemeHandle(tokButton, u"button"), button) << "the class list differs in case only";
  EXPECT_EQ(TCountingLibrary::Opens, 1);
  // One handle is kept per kind, so a different class list closes the Button handle before opening
  // Edit, which gives one close and two opens.
  HTHEME edit = GetThemeHandle(tokButton, u"Edit");
  EXPECT_NE(edit, nullptr);
  EXPECT_EQ(TCountingLibrary::Closes, 1);
  EXPECT_EQ(TCountingLibrary::Opens, 2);
  // Without a list the kind keeps the list it was last opened with.
  EXPECT_EQ(CloseThemeHandle(tokButton), S_OK);
  // S_OK is 0 as well, so the result does not tell a closed handle from an empty cache.
  EXPECT_EQ(CloseThemeHandle(tokButton), 0) << "nothing cached";
  // The last list used was Edit. Opening with Button again shows that closing dropped the list
  // together with the handle.
  GetThemeHandle(tokButton);
  EXPECT_EQ(TCountingLibrary::Lists.back(), u"Button") << "the closed kind forgot its list";
}

TEST_F(ThemeLayer, AvailabilityForKindsNeedsEveryKindToOpen) {
  Start(true);
  EXPECT_TRUE(ThemesAvailableForTypes({tokButton, tokScrollBar, tokHeader}));
  EXPECT_TRUE(ThemedDrawingAvailable(tokHeader));
  // One kind that fails to open makes the whole answer false, although Button opens.
  EXPECT_FALSE(ThemesAvailableForTypes({tokButton, tokClock})) << "the library does not open Clock";
  EXPECT_FALSE(ThemedDrawingAvailable(tokClock));
  EXPECT_EQ(GetThemeHandle(tokEdit, u"NoSuchClass"), nullptr);
  // The failed open left neither a handle nor its list behind, so this call opens with the kind's
  // usual list, Edit.
  EXPECT_NE(GetThemeHandle(tokEdit), nullptr) << "an unknown class list was not cached";
  EXPECT_EQ(TCountingLibrary::Lists.back(), u"Edit");
}

TEST_F(ThemeLayer, AThemeChangeClosesEveryHandleAndTellsSubscribersInOrder) {
  Start(true);
  std::vector<int> told;
  TdxThemeChangedNotificator first, second;
  // Made between the other two and freed before the change, so the walk has to get past the gap
  // and still reach the second.
  auto* gone = new TdxThemeChangedNotificator;
  first.OnThemeChanged = [&] { told.push_back(1); };
  gone->OnThemeChanged = [&] { told.push_back(99); };
  second.OnThemeChanged = [&] {
    // Handles are closed before anyone is told.
    told.push_back(TCountingLibrary::Opens - TCountingLibrary::Closes == 0 ? 2 : -2);
  };
  gone->Free();
  GetThemeHandle(tokButton);
  GetThemeHandle(tokScrollBar);
  GetThemeHandle(tokTab);
  SetThemesEnabled(false);  // every top-level window hears WM_THEMECHANGED
  EXPECT_EQ(told, (std::vector<int>{1, 2})) << "the freed notificator is not called";
  EXPECT_EQ(TCountingLibrary::Closes, 3);
  EXPECT_FALSE(ThemesAvailableForTypes({})) << "the active flag follows IsThemeActive";
  SetThemesEnabled(true);
  // The second change adds another 1 and 2 to the list, which makes four entries.
  EXPECT_EQ(told.size(), 4u);
  EXPECT_NE(GetThemeHandle(tokButton), nullptr) << "reopened on demand";
}

TEST_F(ThemeLayer, ASubscriberThatRaisesGoesToTheApplicationAndTheNextChangeStillWorks) {
  Start(true);
  AnsiString reported;
  Application->OnException = [&](TObject*, Exception* E) { reported = E->Message(); };
  TdxThemeChangedNotificator bad, good;
  int goodCalls = 0;
  // Created before the good one, so it is told first. Its exception ends that round: goodCalls is
  // 1 after both changes, which means the good one heard only the second.
  bad.OnThemeChanged = [] { throw Exception("repaint failed"); };
  good.OnThemeChanged = [&] { ++goodCalls; };
  SetThemesEnabled(false);
  EXPECT_EQ(reported, "repaint failed");
  // The handler captures a local by reference and Application outlives the test, so it is cleared
  // here.
  Application->OnException = nullptr;
  // A subscriber without a callback is passed over, so the next round reaches the good one.
  bad.OnThemeChanged = nullptr;
  SetThemesEnabled(true);
  EXPECT_EQ(goodCalls, 1);
  EXPECT_TRUE(ThemesAvailableForTypes({}));
}

TEST_F(ThemeLayer, DrawingTheParentBackgroundKeepsTheFontOfTheDeviceContext) {
  Start(true);
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  EXPECT_EQ(ThemeDrawParentBackground(nullptr, dc, nullptr), S_OK);
  // The library's function selected the system font during the call, so finding the test's font
  // here shows that the forwarder restored it.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  // The old font goes back first, because a font should not be deleted while it is selected into a
  // device context.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

TEST_F(ThemeLayer, AtExitTheCachedHandlesAreClosed) {
  Start(true);
  GetThemeHandle(tokButton);
  GetThemeHandle(tokWindow);
  // TearDown finishes the units a second time after this, so finishing twice must do no harm.
  FinishRegisteredUnits();
  EXPECT_EQ(TCountingLibrary::Closes, 2);
  // Themes are still switched on in the platform; the layer answers false because its units have
  // finished.
  EXPECT_FALSE(ThemesAvailableForTypes({}));
}

}  // namespace
