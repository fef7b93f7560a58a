// The control's own scroll bars: the scroll data descendants give, the visibility
// fixpoint, placement, the wheel, and middle-button content scrolling.
#include "cx/base/cxControls.h"
#include "cx/base/cxControlsInternal.h"
#include "platform/core/owned.h"
#include "platform/shell/modules.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

// ---------------------------------------------------------------------------------
// TcxControlScrollBar, TcxSizeGrip

TcxControlScrollBar::TcxControlScrollBar(TComponent* AOwner) : TcxScrollBar(AOwner) {
  SetColor(clBtnFace);
  SetControlStyle(ControlStyle() - TControlStyle{csFramed} + TControlStyle{csNoDesignVisible});
  SetTabStop(false);
  // A new bar stays hidden until UpdateScrollBars has worked out whether it is needed.
  SetVisible(false);
  if (auto* control = dynamic_cast<TcxControl*>(AOwner)) LookAndFeel()->SetMasterLookAndFeel(control->LookAndFeel());
}

// Carries the calculated Data over to the real bar. The range goes across only for a bar about to
// be shown, so a hidden one keeps the range it last had.
void TcxControlScrollBar::ApplySettings() {
  if (Data.Visible) {
    SetScrollParams(Data.Min, Data.Max, Data.Position, Data.PageSize, true);
    SetSmallChange(Data.SmallChange);
    SetLargeChange(Data.LargeChange);
  }
  SetEnabled(Data.Enabled);
  SetVisible(Data.Visible);
}

void TcxControlScrollBar::FocusParent() {
  TWinControl* parent = Parent();
  if (!parent) return;
  if (auto* control = dynamic_cast<TcxControl*>(parent)) {
    if (control->CanFocusOnChildClick()) control->SetFocus();
  } else if (parent->CanFocus()) {
    parent->SetFocus();
  }
}

void TcxControlScrollBar::WndProc(TMessage& Message) {
  // A nonzero result tells the designer that the bar takes the mouse message itself, so it can be
  // scrolled at design time.
  if (Message.Msg == CM_DESIGNHITTEST) {
    Message.Result = 1;
    return;
  }
  // The focus moves before the inherited handler sees the click, because the bar is no tab stop
  // and the keyboard should act on the control that owns it.
  if (Message.Msg == WM_LBUTTONDOWN) FocusParent();
  TcxScrollBar::WndProc(Message);
}

TcxSizeGrip::TcxSizeGrip(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  SetControlStyle(ControlStyle() + TControlStyle{csNoDesignVisible});
}

void TcxSizeGrip::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------------------------------
// The control's bars

void TcxControl::CreateScrollBars() {
  // The horizontal bar stands for all three children: they are created together and destroyed
  // together, so testing one pointer is enough and repeated calls do nothing.
  if (hScrollBar_) return;
  hScrollBar_ = new TcxControlScrollBar(this);
  hScrollBar_->SetKind(sbHorizontal);
  hScrollBar_->OnScroll = TScrollEvent(this, &TcxControl::ScrollBarScroll);
  vScrollBar_ = new TcxControlScrollBar(this);
  vScrollBar_->SetKind(sbVertical);
  vScrollBar_->OnScroll = TScrollEvent(this, &TcxControl::ScrollBarScroll);
  sizeGrip_ = new TcxSizeGrip(this);
  RegisterForSystemMetrics(this);
}

void TcxControl::DestroyScrollBars() {
  if (!hScrollBar_) return;
  // Pairs with the registration at the end of CreateScrollBars. The pointers are set to null as
  // well, which the visibility and bounds methods rely on when they test for a bar.
  UnregisterForSystemMetrics(this);
  FreeAndNil(sizeGrip_);
  FreeAndNil(vScrollBar_);
  FreeAndNil(hScrollBar_);
}

void TcxControl::SetupChildren() {
  if (!HasScrollBars()) return;
  CreateScrollBars();
  hScrollBar_->SetParent(this);
  vScrollBar_->SetParent(this);
  sizeGrip_->SetParent(this);
}

void TcxControl::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) {
  Scroll(static_cast<TcxScrollBar*>(Sender)->Kind(), ScrollCode, ScrollPos);
}

bool TcxControl::IsHScrollBarVisible() const {
  if (!hScrollBar_) return false;
  // During a calculation the answer comes from the pending Data and not from the window. That lets
  // the visibility loop try out a pair of bars without showing anything.
  return calculatingScrollBarsParams_ ? hScrollBar_->Data.Visible : hScrollBar_->Visible();
}

bool TcxControl::IsVScrollBarVisible() const {
  if (!vScrollBar_) return false;
  return calculatingScrollBarsParams_ ? vScrollBar_->Data.Visible : vScrollBar_->Visible();
}

// Turns one direction's scroll data into pending settings; nothing changes on screen until
// ApplySettings. With AMin 0 and AMax 99 the range holds 100 positions, so a page of 100 makes the
// bar unnecessary while a page of 99 keeps it. In the two branches without a usable range, the
// earlier Min, Max, Position and PageSize stay in Data.
void TcxControl::SetScrollBarInfo(TScrollBarKind AKind, int AMin, int AMax, int AStep, int APage, int APos,
                                  bool AAllowShow, bool AAllowHide) {
  CreateScrollBars();
  TcxControlScrollBar* bar = AKind == sbHorizontal ? hScrollBar_ : vScrollBar_;
  TcxScrollBarSettings data = bar->Data;
  const bool permitted = scrollBars_ == ssBoth || scrollBars_ == (AKind == sbHorizontal ? ssHorizontal : ssVertical);
  data.MayShow = AAllowShow && permitted;
  data.MayHide = AAllowHide;
  if (!data.MayShow) {
    data.Visible = false;
  } else if (AMin > AMax || APage >= static_cast<int64_t>(AMax) - AMin + 1 || APos < AMin) {
    // The range's width is taken in 64 bits: from INT_MIN to INT_MAX it does not fit in 32.
    // Not needed: hidden, or shown disabled where it may not hide.
    data.Visible = !AAllowHide;
    // Enabled is cleared only for a bar that stays visible. A hidden bar may still carry true
    // here, so readers must test Visible along with it.
    if (!AAllowHide) data.Enabled = false;
  } else {
    data.Min = AMin;
    data.Max = AMax;
    data.Position = APos;
    data.PageSize = APage;
    data.SmallChange = static_cast<SmallInt>(AStep);
    data.LargeChange = static_cast<SmallInt>(APage);
    data.Enabled = true;
    data.Visible = true;
  }
  bar->Data = data;
}

namespace {

// A page grown by the other bar's thickness; a page near INT_MAX stays at it.
int WidenedPage(int APage, int AMore) {
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(APage) + AMore, INT_MAX));
}

}  // namespace

// Finds which bars are needed, leaving the result in their Data. The flag set here both blocks
// re-entry and switches IsHScrollBarVisible and IsVScrollBarVisible to the pending values.
void TcxControl::CalcScrollBarsVisibility() {
  if (calculatingScrollBarsParams_) return;
  calculatingScrollBarsParams_ = true;
  auto done = Finally([this] { calculatingScrollBarsParams_ = false; });
  TcxScrollBarSettings& h = hScrollBar_->Data;
  TcxScrollBarSettings& v = vScrollBar_->Data;
  // Starting with no bars gives the client area its largest size, so a bar appears only once the
  // content demands it.
  h.Visible = v.Visible = false;
  // The client bounds depend on the bars: repeat until the pair is consistent.
  bool hVisible, vVisible;
  // One pass may add the vertical bar, the next then find the narrower client area in need of a
  // horizontal one, and a third change nothing, which ends the loop.
  do {
    hVisible = IsHScrollBarVisible();
    vVisible = IsVScrollBarVisible();
    CalcScrollBarsParams();
  } while (hVisible != IsHScrollBarVisible() || vVisible != IsVScrollBarVisible());
  // Two bars that are only there because of each other both go.
  if (!(h.Visible && h.Enabled && h.MayHide && v.Visible && v.Enabled && v.MayHide)) return;
  // Asks whether the page would hold the whole range if the other bar gave back its room. With a
  // range of 0 to 99, a page of 90 and a bar 17 thick, 107 covers 100.
  auto coversRange = [](const TcxScrollBarSettings& s, int AMore) {
    return static_cast<int64_t>(s.PageSize) + AMore >= static_cast<int64_t>(s.Max) - s.Min + 1;
  };
  const bool hOnlyForV = AutoHidesScrollBar(sbHorizontal) && coversRange(h, vScrollBar_->Width());
  const bool vOnlyForH = AutoHidesScrollBar(sbVertical) && coversRange(v, hScrollBar_->Height());
  if (!hOnlyForV || !vOnlyForH) return;
  // Copies are needed because h and v refer to the very Data that SetScrollBarInfo overwrites. The
  // widened page covers the range, so each call takes the branch for a bar that is not needed and
  // hides it.
  const TcxScrollBarSettings oldH = h, oldV = v;
  SetScrollBarInfo(sbHorizontal, oldH.Min, oldH.Max, oldH.SmallChange, WidenedPage(oldH.PageSize, vScrollBar_->Width()),
                   oldH.Position, oldH.MayShow, oldH.MayHide);
  SetScrollBarInfo(sbVertical, oldV.Min, oldV.Max, oldV.SmallChange, WidenedPage(oldV.PageSize, hScrollBar_->Height()),
                   oldV.Position, oldV.MayShow, oldV.MayHide);
}

// Calculates, applies and places the bars. A change of visibility alters the client area and so
// goes through BoundsChanged, which may lead back here; the nested call compares its result with
// the state the outermost call recorded.
void TcxControl::UpdateScrollBars() {
  if (!HasScrollBars()) return;
  CreateScrollBars();
  const bool outermost = !updatingScrollBars_;
  if (outermost) {
    initialHScrollBarVisible_ = hScrollBar_->Visible();
    initialVScrollBarVisible_ = vScrollBar_->Visible();
  }
  const bool wasUpdating = updatingScrollBars_;
  updatingScrollBars_ = true;
  // A nested call restores the flag to true, and only the outermost one clears the settled mark,
  // so a settled pair holds until the whole update has unwound.
  auto done = Finally([this, wasUpdating, outermost] {
    updatingScrollBars_ = wasUpdating;
    if (outermost) scrollBarsSettled_ = false;
  });
  const bool hBefore = hScrollBar_->Visible(), vBefore = vScrollBar_->Visible();
  if (!scrollBarsSettled_) {
    CalcScrollBarsVisibility();
    // Example: the horizontal bar was hidden, the outer call showed it, and the nested calculation
    // wants it hidden again. That would repeat without end, so the bar is kept visible and
    // disabled.
    if (!outermost && hScrollBar_->Data.Visible == initialHScrollBarVisible_ &&
        vScrollBar_->Data.Visible == initialVScrollBarVisible_) {
      // Showing one bar hides the other, which shows it again: both stay, disabled
      // where they would come and go.
      scrollBarsSettled_ = true;
      for (TcxControlScrollBar* bar : {hScrollBar_, vScrollBar_}) {
        const bool initial = bar == hScrollBar_ ? initialHScrollBarVisible_ : initialVScrollBarVisible_;
        if (bar->Visible() == initial) continue;
        bar->SetVisible(true);
        bar->SetEnabled(false);
      }
    } else {
      hScrollBar_->ApplySettings();
      vScrollBar_->ApplySettings();
    }
  }
  // Placement is skipped after a change, since the bounds have to be laid out anew first. The
  // lines below run in a call that left both bars as they were.
  if (hScrollBar_->Visible() != hBefore || vScrollBar_->Visible() != vBefore) {
    BoundsChanged();
    return;
  }
  sizeGrip_->SetVisible(hScrollBar_->Visible() && vScrollBar_->Visible());
  PlaceScrollBars();
  // The bars must lie above the control's other children, and the grip, raised last, ends up in
  // front.
  hScrollBar_->BringToFront();
  vScrollBar_->BringToFront();
  sizeGrip_->BringToFront();
}

// Before the bars exist (a layout asked for while the control is being set up) they
// take no room.
TRect TcxControl::GetHScrollBarBounds() {
  // The bar lies directly below the client bounds, which must therefore already leave room for it.
  // With a client area of 183 by 83 and bars 17 thick, the grip fills 183, 83 to 200, 100.
  const TRect r = GetClientBounds();
  return TRect(r.Left, r.Bottom, r.Right, r.Bottom + (hScrollBar_ ? hScrollBar_->Height() : 0));
}

TRect TcxControl::GetVScrollBarBounds() {
  const TRect r = GetClientBounds();
  return TRect(r.Right, r.Top, r.Right + (vScrollBar_ ? vScrollBar_->Width() : 0), r.Bottom);
}

TRect TcxControl::GetSizeGripBounds() {
  const TRect h = GetHScrollBarBounds(), v = GetVScrollBarBounds();
  return TRect(v.Left, h.Top, v.Right, h.Bottom);
}

void TcxControl::PlaceScrollBars() {
  if (hScrollBar_->Visible()) hScrollBar_->SetBoundsRect(GetHScrollBarBounds());
  if (vScrollBar_->Visible()) vScrollBar_->SetBoundsRect(GetVScrollBarBounds());
  if (sizeGrip_->Visible()) sizeGrip_->SetBoundsRect(GetSizeGripBounds());
}

// ---------------------------------------------------------------------------------
// The wheel

void TcxControl::ScrollByWheel(int ADirection) {
  // Directions are 1 left, 2 right, 3 up and 4 down. Zero means no movement, which the timer in
  // ScrollContent passes while the pointer rests in the neutral square.
  if (ADirection == 0 || !hScrollBar_) return;
  TcxControlScrollBar* bar = ADirection >= 3 ? vScrollBar_ : hScrollBar_;
  int position = bar->Position();
  Scroll(bar->Kind(), ADirection == 1 || ADirection == 3 ? scLineUp : scLineDown, position);
}

bool TcxControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  const int kind = GetMouseWheelScrollingKind();
  if (kind == 0) return false;
  // The sign of WheelDelta picks the direction; kind 1 scrolls horizontally and the other nonzero
  // kinds vertically.
  const int direction = kind == 1 ? (WheelDelta >= 0 ? 1 : 2) : (WheelDelta >= 0 ? 3 : 4);
  for (int i = 0; i < Mouse->WheelScrollLines(); ++i) ScrollByWheel(direction);
  return true;
}

// ---------------------------------------------------------------------------------
// Middle-button content scrolling

namespace {

TCursor ContentScrollingCursor(int ADirection, bool AHorizontal, bool AVertical) {
  switch (ADirection) {
    case 1: return crcxLeftScroll;
    case 2: return crcxRightScroll;
    case 3: return crcxUpScroll;
    case 4: return crcxDownScroll;
  }
  if (AHorizontal && AVertical) return crcxFullScroll;
  return AHorizontal ? crcxHorScroll : crcxVerScroll;
}

}  // namespace

// Runs its own message loop until the mode ends, so the caller does not get control back before
// that. The distance of the pointer from the anchor sets direction and speed, and a thread timer
// does the scrolling.
void TcxControl::ScrollContent() {
  const bool h = IsHScrollBarVisible(), v = IsVScrollBarVisible();
  if (!h && !v) return;
  scrollingContent_ = true;
  POINT c;
  GetCursorPos(&c);
  const TPoint anchor(c.X, c.Y);
  bool moved = false;

  TOwned<TBitmap> bitmap(new TBitmap);
  bitmap->LoadFromResourceName(HInstance, h && v ? "CX_FULLSCROLLBITMAP"
                                          : h    ? "CX_HORSCROLLBITMAP"
                                                 : "CX_VERSCROLLBITMAP");
  const int w = bitmap->Width(), ht = bitmap->Height();
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP, anchor.X - w / 2, anchor.Y - ht / 2, w, ht,
                                Handle(), nullptr, HInstance, nullptr);
  // The system owns the region after this call, so it must not be deleted here, unlike the frame
  // region below.
  SetWindowRgn(window, CreateEllipticRgn(0, 0, w + 1, ht + 1), FALSE);
  // Shown without activation, so the focus stays where it was.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  {
    HDC dc = GetWindowDC(window);
    BitBlt(dc, 0, 0, w, ht, bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
    HRGN frame = CreateEllipticRgn(0, 0, w + 1, ht + 1);
    FrameRgn(dc, frame, GetSysColorBrush(COLOR_WINDOWTEXT), 1, 1);
    DeleteObject(frame);
    ReleaseDC(window, dc);
  }
  const int neutral = w;

  int direction = 0, speed = 1, ticks = 0;
  ::SetCursor(Screen->Cursors(ContentScrollingCursor(direction, h, v)));
  // Without a window the timer's messages arrive with a null hwnd and the returned id, which is
  // how the loop recognises them.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
  HWND self = Handle();
  SetCapture(self);
  auto done = Finally([&] {
    // Another window may have taken the capture by now, and releasing it then would take it from
    // that window.
    if (GetCapture() == self) ReleaseCapture();
    KillTimer(nullptr, timer);
    DestroyWindow(window);
    scrollingContent_ = false;
  });

  TPoint last = anchor;
  MSG msg;
  while (GetCapture() == self) {
    const int got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // This loop has swallowed the quit message, so it is posted again for the outer loop to end
      // on.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.hwnd == window && msg.message == WM_PAINT) {
      // The picture was drawn straight onto the window, and the static control's own painting
      // would wipe it out. Validating also stops the system from sending WM_PAINT over and over.
      ValidateRect(window, nullptr);
      continue;
    }
    bool stop = false;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_KEYUP: stop = msg.wParam == VK_ESCAPE; break;
      case WM_TIMER:
        // Ticks come every 20 ms. Speed 1 scrolls on every 12th tick, about 240 ms apart, and
        // speed 12 on every tick.
        if (msg.hwnd == nullptr && msg.wParam == timer && ++ticks % (13 - speed) == 0) ScrollByWheel(direction);
        break;
      case WM_MOUSEMOVE: {
        const TPoint p(msg.pt.X, msg.pt.Y);
        // Windows also sends mouse moves when the pointer has not moved; those change nothing
        // here.
        if (p == last) break;
        last = p;
        // The neutral square; without a bar in one direction it spans the screen that way.
        const int dx = p.X - anchor.X, dy = p.Y - anchor.Y;
        // The two halves together span exactly the picture's width: for 27 pixels, offsets from
        // -13 to 13 are inside.
        const bool insideX = !h || (dx >= -neutral / 2 && dx < neutral - neutral / 2);
        const bool insideY = !v || (dy >= -neutral / 2 && dy < neutral - neutral / 2);
        if (insideX && insideY) {
          direction = 0;
          speed = 0;
        } else {
          moved = true;
          // With both bars the larger offset wins, and a tie goes to the vertical direction.
          const bool vertical = !h || (v && std::abs(dy) >= std::abs(dx));
          direction = vertical ? (dy < 0 ? 3 : 4) : (dx < 0 ? 1 : 2);
          const int distance = vertical ? std::abs(dy) : std::abs(dx);
          // Every 5 pixels beyond the square add one step. With a square of 27, a distance of 14
          // gives speed 1 and 70 gives 12, the limit that keeps the timer's divisor at 1 or more.
          speed = std::min((distance - neutral / 2) / 5 + 1, 12);
        }
        ::SetCursor(Screen->Cursors(ContentScrollingCursor(direction, h, v)));
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: stop = true; break;
      // Releasing the button before the pointer has left the square keeps the mode on, so a plain
      // middle click starts scrolling that lasts until a later click, Escape or loss of the
      // capture.
      case WM_MBUTTONUP: stop = moved; break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (stop) break;
  }
}
