// A memory surface with a DC on it, the built-in style switched on, the headless window
// manager; and every class with its parts and their numbers of states, as the callers of
// the theme functions use them.
#pragma once

#include "platform/host/host.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace themetest {

// States is the highest state number, not a count of calls: ForEach runs from 0 up to and
// including it. Class points to a string literal, so copies of a case may share it freely.
struct TPartCase {
  const char16_t* Class;
  int Part;
  int States;
};

inline std::string Name(const TPartCase& c) {
  std::string s;
  // Each UTF-16 unit is cut to one char, which keeps the text intact only because the class names
  // are plain ASCII.
  for (const char16_t* p = c.Class; *p; ++p) s += static_cast<char>(*p);
  return s + " part " + std::to_string(c.Part);
}

// The 24 classes and their parts.
inline const std::vector<TPartCase>& AllParts() {
  // Built once, on the first call, by the lambda that is called on the spot. The reference
  // returned stays valid for the rest of the run.
  static const std::vector<TPartCase> parts = [] {
    std::vector<TPartCase> v;
    auto add = [&](const char16_t* cls, std::initializer_list<std::pair<int, int>> ps) {
      // Each pair becomes a row of its own, in the order written. The rows of one class therefore
      // stay next to each other, which AllClasses relies on.
      for (auto [part, states] : ps) v.push_back({cls, part, states});
    };
    add(u"Button", {{BP_PUSHBUTTON, 5}, {BP_RADIOBUTTON, 8}, {BP_CHECKBOX, 12}, {BP_GROUPBOX, 2}, {BP_USERBUTTON, 1}});
    add(u"Clock", {{CLP_TIME, 1}});
    add(u"ComboBox", {{CP_DROPDOWNBUTTON, 4}});
    add(u"Edit", {{EP_EDITTEXT, 7}, {EP_CARET, 1}});
    add(u"ExplorerBar",
        {{1, 1}, {2, 3}, {3, 6}, {4, 3}, {5, 1}, {6, 3}, {7, 3}, {8, 1}, {9, 1}, {10, 3}, {11, 3}, {12, 1}});
    add(u"Header", {{HP_HEADERITEM, 3}, {HP_HEADERITEMLEFT, 3}, {HP_HEADERITEMRIGHT, 3}, {HP_HEADERSORTARROW, 2}});
    add(u"ListView", {{1, 5}, {2, 1}, {3, 1}, {4, 1}, {LVP_EMPTYTEXT, 1}});
    add(u"Menu", {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {MP_SEPARATOR, 1}});
    add(u"Page", {{1, 4}, {2, 4}, {3, 4}, {4, 4}});
    add(u"Progress", {{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    add(u"Rebar", {{RP_GRIPPER, 1}, {RP_GRIPPERVERT, 1}, {RP_BAND, 1}, {RP_CHEVRON, 3}, {RP_CHEVRONVERT, 3}});
    add(u"ScrollBar", {{SBP_ARROWBTN, 16},
                       {2, 4},
                       {3, 4},
                       {4, 4},
                       {5, 4},
                       {6, 4},
                       {7, 4},
                       {SBP_GRIPPERHORZ, 4},
                       {SBP_GRIPPERVERT, 4},
                       {SBP_SIZEBOX, 2}});
    add(u"Spin", {{SPNP_UP, 4}, {SPNP_DOWN, 4}, {SPNP_UPHORZ, 4}, {SPNP_DOWNHORZ, 4}});
    add(u"StartPanel", {{1, 1}, {2, 1}, {3, 3}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 3}, {10, 1}, {11, 1}});
    add(u"Status", {{1, 1}, {2, 1}, {3, 1}});
    add(u"Tab", {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {TABP_PANE, 1}, {TABP_BODY, 1}});
    add(u"TaskBand", {{1, 1}, {2, 1}, {3, 1}});
    add(u"TaskBar", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}});
    add(u"ToolBar", {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}});
    add(u"ToolTip", {{1, 2}, {2, 1}, {3, 2}, {4, 1}, {5, 3}});
    add(u"TrackBar", {{TKP_TRACK, 1}, {2, 1}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 1}, {10, 1}});
    add(u"TrayNotify", {{1, 1}, {2, 1}});
    add(u"TreeView", {{TVP_TREEITEM, 5}, {TVP_GLYPH, 2}, {TVP_BRANCH, 1}});
    add(u"Window", {{WP_CAPTION, 3},
                    {WP_SMALLCAPTION, 3},
                    {7, 2},
                    {8, 2},
                    {9, 2},
                    {13, 4},
                    {15, 4},
                    {17, 4},
                    {18, 4},
                    {WP_SMALLCLOSEBUTTON, 4},
                    {21, 4},
                    {23, 4},
                    {WP_DIALOG, 1}});
    return v;
  }();
  return parts;
}

// Compares each row only with the last class taken, so a class whose rows were split up would be
// listed twice. The comparison goes through a string view to look at the characters; two equal
// literals need not share an address.
inline std::vector<const char16_t*> AllClasses() {
  std::vector<const char16_t*> v;
  for (const TPartCase& c : AllParts())
    if (v.empty() || std::u16string_view(v.back()) != c.Class) v.push_back(c.Class);
  return v;
}

class ThemeTest : public ::testing::Test {
 protected:
  static constexpr int W = 64, H = 48;
  // The surface's colour before each drawing: no part of the style uses it.
  static constexpr COLORREF kKey = RGB(1, 2, 3);

  // A derived fixture calls this first and makes its windows afterwards, since the window manager
  // is reset here.
  void SetUp() override {
    UseDisplayBackend("headless");
    ResetWindowManager();
    ResetSysColors();
    surf = CreateSurface(W, H);
    dc = CreateSurfaceDC(surf, POINT(0, 0), nullptr);
    Clear();
    SetThemesEnabled(true);
  }
  void TearDown() override {
    // The style, its application properties and the theme name are not members of the fixture, so
    // they are put back here for the next test. The DC goes before the surface it draws on.
    SetThemesEnabled(false);
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT);
    SetCurrentThemeName(nullptr, nullptr, nullptr);
    DeleteSurfaceDC(dc);
    DestroySurface(surf);
    ResetWindowManager();
  }
  void Clear() { ClearSurface(surf, PixelOfColor(kKey)); }
  COLORREF Px(int x, int y) const { return ColorOfPixel(surf->Row(y)[x]); }
  // A pixel drawn in exactly kKey would count as unpainted.
  bool Painted(int x, int y) const { return Px(x, y) != kKey; }
  // The smallest rectangle holding every painted pixel (empty when none is).
  RECT Ink() const {
    // Starts inside out, at (64, 48, 0, 0), so that the first painted pixel sets all four sides.
    // The right and bottom edges are exclusive: a single pixel at (5, 7) gives (5, 7, 6, 8).
    RECT r(W, H, 0, 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (Painted(x, y)) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    // With nothing painted Left is still 64 and Right still 0, and the inside-out rectangle is
    // replaced by an empty one.
    return r.Left < r.Right ? r : RECT();
  }
  // Looks for one pixel of exactly this colour. The rectangle has to lie within the surface, as
  // the loops do not clip it.
  bool Shows(COLORREF c, const RECT& r) const {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Px(x, y) == c) return true;
    return false;
  }
  // Draws the part afresh over r.
  HRESULT Draw(HTHEME t, const TPartCase& c, int state, const RECT& r, const RECT* clip = nullptr) {
    // Wiping first means that Ink, Painted and Shows afterwards speak of this drawing alone.
    Clear();
    return DrawThemeBackground(t, dc, c.Part, state, &r, clip);
  }
  // Each part and state, with the open theme of its class.
  void ForEach(const std::function<void(HTHEME, const TPartCase&, int state)>& f) {
    for (const TPartCase& c : AllParts()) {
      HTHEME t = OpenThemeData(nullptr, c.Class);
      // A failed assertion leaves ForEach, not the test that called it: the remaining classes are
      // skipped and the caller goes on.
      ASSERT_TRUE(t) << Name(c);
      // State 0 is included, so a part with 5 states is visited six times, 0 to 5.
      for (int s = 0; s <= c.States; ++s) {
        // Adds the part and state to each failure reported while f runs, so the callback need not
        // name them itself.
        SCOPED_TRACE(Name(c) + " state " + std::to_string(s));
        f(t, c, s);
      }
      // The handle is closed once the states of this one part are done. The callback must not keep
      // it.
      CloseThemeData(t);
    }
  }

  TSurface* surf = nullptr;
  HDC dc = nullptr;
};

}  // namespace themetest
