// A control with content larger than itself, scrolled by its own bars in steps of 10
// pixels, that remembers every scroll request.
#pragma once

#include "cx/base/cxControls.h"

#include <algorithm>
#include <vector>

namespace cxtest {

// Turns a content size and an offset into scroll bar settings, and scroll requests back into a new
// offset. SetContent and Scroll both finish with UpdateScrollBars, while CalcScrollBarsParams
// supplies the range, page and offset for the bars. A test that writes the public fields directly
// has to cause an update itself before the bars can follow.
class TContentControl : public TcxControl {
  BRI_CLASS(TContentControl, TcxControl)
 public:
  explicit TContentControl(TComponent* AOwner) : TcxControl(AOwner) {}
  struct TScrollRequest {
    TScrollBarKind Kind;
    TScrollCode Code;
  };
  int ContentWidth = 0, ContentHeight = 0;
  int LeftPos = 0, TopPos = 0;
  bool AutoHides = false;
  std::vector<TScrollRequest> Requests;

  void SetContent(int AWidth, int AHeight) {
    ContentWidth = AWidth;
    ContentHeight = AHeight;
    UpdateScrollBars();
  }
  using TcxControl::GetMouseWheelScrollingKind;

 protected:
  void CalcScrollBarsParams() override {
    const TRect r = GetClientBounds();
    SetScrollBarInfo(sbHorizontal, 0, ContentWidth - 1, 10, r.Width(), LeftPos, true, true);
    SetScrollBarInfo(sbVertical, 0, ContentHeight - 1, 10, r.Height(), TopPos, true, true);
  }
  bool AutoHidesScrollBar(TScrollBarKind) override { return AutoHides; }
  void Scroll(TScrollBarKind AKind, TScrollCode ACode, int& APos) override {
    // Recorded before the switch, so codes that move nothing are logged too.
    Requests.push_back({AKind, ACode});
    const TRect r = GetClientBounds();
    int& pos = AKind == sbHorizontal ? LeftPos : TopPos;
    const int page = AKind == sbHorizontal ? r.Width() : r.Height();
    // The furthest offset puts the content's end at the page's end: 1000 on a page of 150 gives
    // 850. Content smaller than the page gives 0, which keeps the clamp's bounds in order.
    const int last = std::max(0, (AKind == sbHorizontal ? ContentWidth : ContentHeight) - page);
    switch (ACode) {
      case scLineUp: pos -= 10; break;
      case scLineDown: pos += 10; break;
      case scPageUp: pos -= page; break;
      case scPageDown: pos += page; break;
      case scTrack:
      case scPosition: pos = APos; break;
      default: return;
    }
    pos = std::clamp(pos, 0, last);
    APos = pos;
    UpdateScrollBars();
  }
};

}  // namespace cxtest
