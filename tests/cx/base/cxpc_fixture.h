// Tab controls and page controls on a shown form, and the mouse and keys a user gives
// them.
#pragma once

#include "cx/base/cxPC.h"
#include "cx/base/cxPCPainters.h"
#include "cxcontrols_fixture.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cxtest {

class TTabsTest : public TLibraryTest {
 protected:
  template <class C = TcxCustomTabControl>
  C* NewTabs(const std::vector<const char*>& ACaptions, int W = 300, int H = 150, int X = 10, int Y = 10) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(X, Y, W, H);
    for (const char* caption : ACaptions) c->Tabs()->Add(caption);
    Pump();
    return c;
  }
  // The screen point at the centre of a tab's visible rectangle.
  static TPoint TabPoint(TcxCustomTabControl* c, int AVisibleIndex) {
    TRect r = c->VisibleTabs(AVisibleIndex)->VisibleRect();
    return c->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  static void ClickAt(TPoint p) {
    MoveTo(p);
    Press();
    Release();
  }
  static void ClickTab(TcxCustomTabControl* c, int AVisibleIndex) { ClickAt(TabPoint(c, AVisibleIndex)); }
  // The centre of a navigator button, on the screen.
  static TPoint ButtonPoint(TcxCustomTabControl* c, TcxPCNavigatorButton AButton) {
    auto* painter = dynamic_cast<TcxPCStandardPainter*>(c->Painter());
    if (painter)
      for (const auto& b : painter->NavigatorButtonInfos())
        if (b.Kind == AButton)
          return c->ClientToScreen(TPoint((b.Bounds.Left + b.Bounds.Right) / 2, (b.Bounds.Top + b.Bounds.Bottom) / 2));
    ADD_FAILURE() << "no navigator button " << AButton;
    return TPoint();
  }
  // The visible indexes of the tabs shown now.
  static std::vector<int> ShownTabs(TcxCustomTabControl* c) {
    std::vector<int> shown;
    for (int i = 0; i < c->VisibleTabCount(); ++i)
      if (c->VisibleTabs(i)->IsShown()) shown.push_back(i);
    return shown;
  }
  static std::vector<int> Rows(TcxCustomTabControl* c) {
    std::vector<int> rows;
    for (int i = 0; i < c->VisibleTabCount(); ++i) rows.push_back(c->VisibleTabs(i)->Row());
    return rows;
  }
  static std::vector<int> Lines(TcxCustomTabControl* c) {
    std::vector<int> lines;
    for (int i = 0; i < c->VisibleTabCount(); ++i) lines.push_back(c->VisibleTabs(i)->Line());
    return lines;
  }
};

}  // namespace cxtest
