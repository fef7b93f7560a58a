// Page controls with pages for the tab tests, and the tab sizes worked out from the
// style table independently of the control.
#pragma once

#include "framed/rztabs.h"
#include "framed_fixture.h"
#include "platform/core/owned.h"

#include <algorithm>
#include <string>
#include <vector>

namespace framedtest {

// Records a tab control's events in order and answers its questions.
struct TTabEvents : TObject {
  std::vector<std::string> Log;
  bool Allow = true;
  bool AllowClose = false;
  void Changing(TObject*, int NewIndex, bool& AllowChange) {
    Log.push_back("changing " + std::to_string(NewIndex));
    AllowChange = Allow;
  }
  void Change(TObject*) { Log.push_back("change"); }
  void PageChange(TObject*) { Log.push_back("page"); }
  void TabClick(TObject*) { Log.push_back("click"); }
  void Close(TObject*, bool& allow) { allow = AllowClose; }
  void OrderChange(TObject*, int a, int b) { Log.push_back("order " + std::to_string(a) + ">" + std::to_string(b)); }
  void Attach(TRzCustomTabControl* c) {
    c->OnChanging = TRzTabChangingEvent(this, &TTabEvents::Changing);
    c->OnChange = TNotifyEvent(this, &TTabEvents::Change);
    c->OnPageChange = TNotifyEvent(this, &TTabEvents::PageChange);
    c->OnTabClick = TNotifyEvent(this, &TTabEvents::TabClick);
    c->OnClose = TRzTabCloseEvent(this, &TTabEvents::Close);
    c->OnTabOrderChange = TRzTabOrderChangeEvent(this, &TTabEvents::OrderChange);
  }
};

class TabTest : public FramedTest {
 protected:
  // A page control with one page per caption, on a form that is not shown yet.
  TRzPageControl* MakePages(TForm* f, std::vector<const char*> captions, int x = 10, int y = 10, int w = 300,
                            int h = 150) {
    auto* pc = Add<TRzPageControl>(f, x, y, w, h);
    pc->Font()->SetName("Arial");
    pc->Font()->SetHeight(-11);
    for (const char* c : captions) AddPage(f, pc, c);
    return pc;
  }
  static TRzTabSheet* AddPage(TForm* f, TRzPageControl* pc, const char* caption) {
    auto* s = new TRzTabSheet(f);
    s->SetPageControl(pc);
    s->SetCaption(caption);
    return s;
  }
  // The text extent of a caption in the control's font (accelerator marker dropped).
  static TSize Text(TFont* Font, AnsiString s, bool bold = false) {
    size_t k = s.find('&');
    if (k != AnsiString::npos && k + 1 < s.size()) s.erase(k, 1);
    auto bmp = MakeOwned<TBitmap>();
    bmp->SetSize(1, 1);
    bmp->Canvas()->Font()->Assign(Font);
    if (bold) bmp->Canvas()->Font()->SetStyle(bmp->Canvas()->Font()->Style() + fsBold);
    return bmp->Canvas()->TextExtent(s);
  }

  // --- The layout's own figures
  static int Ov(TRzTabStyle st, int x, int tabOverlap = -1) {
    switch (st) {
      case tsSingleSlant:
      case tsBackSlant: return x / 2;
      case tsDoubleSlant: return x;
      case tsSquareCorners: return tabOverlap + 1;
      default: return tabOverlap;
    }
  }
  // Tab size from content (W, H), before a fixed TabWidth/TabHeight.
  static TSize TabSize(TRzTabStyle st, bool vertTabs, bool htext, int W, int H, int TH = 0, int ccs = 6) {
    int c = W + 2, d = H + 2;
    switch (st) {
      case tsSingleSlant:
      case tsBackSlant:
        return vertTabs ? TSize{c + 4, 2 * Ov(st, c + 4) + d + 4 + TH / 2}
                        : TSize{2 * Ov(st, d + 4) + c + 4 + TH / 2, d + 4};
      case tsDoubleSlant:
        return vertTabs ? TSize{c + 4, 2 * Ov(st, c) + d + 4 + TH} : TSize{2 * Ov(st, d) + c + 4 + TH, d + 4};
      case tsCutCorner:
        if (htext) return vertTabs ? TSize{c + ccs + 5, d + 8} : TSize{2 * ccs + c + 6, d + 5};
        return vertTabs ? TSize{c + 5, 2 * ccs + d + 6} : TSize{c + 8, d + ccs + 5};
      default: return TSize{c + 4, d + 4};
    }
  }
  static int StyleMargin(TRzTabStyle st) { return st == tsRoundCorners || st == tsSquareCorners ? 3 : 0; }
};

}  // namespace framedtest
