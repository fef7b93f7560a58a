// The small buttons at the end of the tab strip: the auto-repeating scroller, the close
// button, the close button on the selected tab and the menu button that lists every tab.
#include "framed/rztabs.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Sends CM_MOUSEENTER or CM_MOUSELEAVE to a button by whether the cursor is over it.
void HoverCheck(TControl* Button) {
  // A disabled button is sent neither message, so its Hot flag keeps whatever value it had.
  if (!Button->Enabled()) return;
  POINT p;
  GetCursorPos(&p);
  // The second argument lets disabled controls count as hits too. Perform then delivers the
  // message straight away, so Hot is already up to date when this function returns.
  TControl* under = FindDragTarget(TPoint(p.X, p.Y), true);
  Button->Perform(under == Button ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

}  // namespace

// Returns true only for the two hover messages, so a caller can tell that Hot was just rewritten.
// Entering at design time leaves Hot false, which keeps buttons plain in the form designer.
bool TRzTabButtonState::HoverMessage(TControl* Button, const TMessage& M) {
  if (M.Msg == CM_MOUSEENTER) Hot = !Button->ComponentState().Contains(csDesigning);
  else if (M.Msg == CM_MOUSELEAVE) Hot = false;
  else return false;
  Button->Invalidate();
  return true;
}

// During a press, Pressed follows whether the pointer is inside Area, so dragging off releases the
// look and dragging back restores it. Right and bottom edges are exclusive: with an Area of
// 0,0,16,16, X = 16 is outside. Area is ignored when no press is being tracked.
void TRzTabButtonState::Move(TControl* Button, const TRect& Area, int X, int Y) {
  if (Tracking) {
    bool inside = X >= Area.Left && X < Area.Right && Y >= Area.Top && Y < Area.Bottom;
    if (inside != Pressed) {
      Pressed = inside;
      Button->Invalidate();
    }
  } else if (!Hot) {
    // Covers a pointer that is already over the button although no enter message has set Hot.
    HoverCheck(Button);
  }
}

// ---------------------------------------------------------------------------------
// What the tab control does for its buttons

void TRzCustomTabControl::PaintButtonFace(TCanvas* Canvas, TRect Rect, bool Enabled, TColor FrameColor, bool Hot,
                                          bool Pressed) {
  TColor base = buttonColor_;
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetColor(FrameColor);
  // Disabled buttons always take the flat branch below, even when gradients are on. In both
  // branches Pressed wins over Hot.
  if (Enabled && useGradients_) {
    TColor top = TintColor(base, 20), bottom = ShadeColor(base, 20);
    if (Pressed) {
      top = ShadeColor(top, 30);
      bottom = ShadeColor(bottom, 30);
    } else if (Hot) {
      top = TintColor(top, 30);
      bottom = TintColor(bottom, 30);
    }
    // The gradient stays one pixel inside Rect, leaving the border for the outline. The clear
    // brush makes Rectangle stroke that outline without painting over the gradient, and the brush
    // is set back to solid for whatever is drawn next.
    TRect inner = Rect;
    InflateRect(inner, -1, -1);
    DrawGradient(Canvas, inner, gdHorizontalEnd, top, bottom, 1);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Rectangle(Rect);
    Canvas->Brush()->SetStyle(bsSolid);
    return;
  }
  TColor face = !Enabled  ? TintColor(clBtnShadow, 30)
                : Pressed ? ShadeColor(base, 30)
                : Hot     ? TintColor(base, 30)
                          : base;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(face);
  Canvas->Rectangle(Rect);
}

// Decides which end of the tab row a half scrolls towards. In standard sequence half 0 leads to
// the first tab, except with tabs on the right, where half 0 is the lower half and leads to the
// last one. Reversed sequence swaps both cases.
bool TRzCustomTabControl::ScrollHalfEnabled(int Half) {
  bool std_ = tabSequence_ == tsStandard, right = tabOrientation_ == toRight;
  bool byFirst = Half == 0 ? std_ != right : std_ == right;
  if (byFirst) return firstShownTab_ != 0;
  // The half towards the end is live while the last visible tab is not fully reached by the view
  // test. A negative index means there is no visible tab, so there is nothing to scroll to.
  int last = LastVisibleTab();
  return last >= 0 && !TabInView(last);
}

// Places the button inside the selected tab's rectangle Q, centred across the tab and flush with
// one end of it. Thin tabs get a 10 by 9 button instead of 15 by 13. An empty rectangle comes back
// when TextAndTabsAgree fails.
TRect TRzCustomTabControl::ActiveCloseButtonBounds(const TRect& Q) {
  if (!TextAndTabsAgree()) return TRect();
  bool std_ = tabSequence_ == tsStandard;
  if (VerticalTabs()) {
    int d = Q.Width();
    bool large = d > 14;
    int w = large ? 15 : 10, h = large ? 13 : 9;
    // For a width of 20 starting at 0 the left edge is 10 - 7 = 3 and the button spans 3 to 18;
    // for a width of 12 it is 6 - 5 = 1, spanning 1 to 11.
    int left = Q.Left + d / 2 - (large ? 7 : 5);
    bool atTop = tabOrientation_ == toLeft ? std_ : !std_;
    int top = atTop ? Q.Top : Q.Bottom - h;
    return TRect(left, top, left + w, top + h);
  }
  int d = Q.Height();
  bool large = d > 12;
  int w = large ? 15 : 10, h = large ? 13 : 9;
  // The extra 2 recentres the small button. Height 20 gives 10 - 6 = 4, so 4 to 17; height 12
  // gives 6 - 6 + 2 = 2, so 2 to 11.
  int top = Q.Top + d / 2 - 6 + (d < 13 ? 2 : 0);
  int left = std_ ? Q.Right - w : Q.Left;
  return TRect(left, top, left + w, top + h);
}

void TRzCustomTabControl::PositionButtons() {
  // While the form is still being streamed in, the properties used below may not have their final
  // values.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (!scroller_ && !(closeButton_ && showCloseButton_) && !(menuButton_ && showMenuButton_)) return;
  TRect r = TabAreaRect();
  bool vert = VerticalTabs(), std_ = tabSequence_ == tsStandard;
  int closeLen = CloseButtonLength(), menuLen = MenuButtonLength();
  int thick = ScrollButtonThickness(), len = ScrollButtonLength();
  // Length taken up by the close and menu buttons, each with a 2 pixel gap. The order from the
  // strip's end is close, menu, scroller, so the menu button is offset by cb and the scroller by
  // cb + mb.
  int cb = showCloseButton_ ? closeLen + 2 : 0, mb = showMenuButton_ ? menuLen + 2 : 0;
  int sh = showShadow_ ? -1 : 1;
  // Puts a button off pixels in from the end of the strip; length runs along the strip and
  // thickness across it. Tabs on top, standard sequence, r.Right = 300, margin 2, no shadow: a 16
  // long close button lands at 300 + 1 - 16 - 2 = 283. With cb = 18 a 16 long menu button lands at
  // 265 and ends at 281, 2 pixels short of it.
  auto place = [&](TControl* b, int length, int thickness, int off) {
    int w = vert ? thickness : length, h = vert ? length : thickness;
    int x, y;
    switch (tabOrientation_) {
      case toTop:
        x = std_ ? r.Right + sh - w - margin_ - off : r.Left + margin_ + off;
        y = r.Bottom - h - 2;
        break;
      case toLeft:
        x = r.Right - w - 2;
        y = std_ ? r.Top + margin_ + off : r.Bottom - h - margin_ + 1 - off;
        break;
      case toBottom:
        x = std_ ? r.Right - w - margin_ + 1 - off : r.Left + margin_ + off;
        y = r.Top + 2;
        break;
      default:
        x = r.Left + 2;
        y = std_ ? r.Bottom - h - margin_ + 1 - off : r.Top + margin_ + off;
        break;
    }
    b->SetBounds(x, y, w, h);
  };
  // Without tabs the close and menu buttons collapse to zero thickness but stay visible and
  // positioned.
  int buttonThick = tabs_->Count() > 0 ? thick : 0;
  if (closeButton_ && showCloseButton_) {
    place(closeButton_, closeLen, buttonThick, 0);
    closeButton_->SetVisible(true);
  }
  if (menuButton_ && showMenuButton_) {
    place(menuButton_, menuLen, buttonThick, cb);
    menuButton_->SetVisible(true);
  }
  if (scroller_) {
    if (scrollNeeded_) {
      scroller_->SetOrientation(vert ? orVertical : orHorizontal);
      place(scroller_, 2 * len - 1, thick, cb + mb);
    } else {
      // An unneeded scroller is parked just beyond the parent's top left corner rather than
      // hidden, keeping its size: 31 by 16 goes to -32, -17.
      scroller_->SetBounds(-scroller_->Width() - 1, -scroller_->Height() - 1, scroller_->Width(), scroller_->Height());
    }
  }
}

// ---------------------------------------------------------------------------------
// Scroller

TRzTabScroller::TRzTabScroller(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 31, 16); }

TRzTabScroller::~TRzTabScroller() {
  BeforeDestructionOnce();
  // The timer is created without an owner, so it has to be freed here.
  FreeObject(timer_);
}

void TRzTabScroller::Publish(TPublisher<TRzTabScroller>& p) {
  p.Prop("FrameColor", &TRzTabScroller::FrameColor, &TRzTabScroller::SetFrameColor).Default(clBtnShadow);
  // Not streamed, because PositionButtons sets it from the tab orientation whenever the scroller
  // is shown.
  p.Prop("Orientation", &TRzTabScroller::Orientation, &TRzTabScroller::SetOrientation).Stored(false);
  p.Event("OnUpRightClick", &TRzTabScroller::OnUpRightClick);
  p.Event("OnDownLeftClick", &TRzTabScroller::OnDownLeftClick);
}

// Looks at the owner, not the parent. The result is null when the owner is some other component,
// which is why Paint tests it.
TRzCustomTabControl* TRzTabScroller::TabControl() const { return dynamic_cast<TRzCustomTabControl*>(Owner()); }

void TRzTabScroller::SetFrameColor(TColor v) {
  if (frameColor_ == v) return;
  frameColor_ = v;
  Invalidate();
}

void TRzTabScroller::SetOrientation(TOrientation v) {
  if (orientation_ == v) return;
  orientation_ = v;
  Invalidate();
}

// Half 0 is the left or lower half, half 1 the right or upper one. The drawing rectangles overlap
// around the middle, while the hit rectangles do not: at width 31 drawing gives 0 to 16 and 14 to
// 31, hit testing 0 to 15 and 15 to 31.
TRect TRzTabScroller::HalfRect(int Half, bool ForDrawing) {
  int w = Width(), h = Height();
  if (orientation_ == orHorizontal) {
    int m = w / 2;
    if (ForDrawing) return Half == 0 ? TRect(0, 0, m + 1, h) : TRect(m - 1, 0, w, h);
    return Half == 0 ? TRect(0, 0, m, h) : TRect(m, 0, w, h);
  }
  // Upright, half 1 is the top one; a press on the middle line counts for it.
  int m = h / 2;
  if (ForDrawing) return Half == 1 ? TRect(0, 0, w, m + 1) : TRect(0, m - 1, w, h);
  return Half == 1 ? TRect(0, 0, w, m + 1) : TRect(0, m + 1, w, h);
}

// Must split the area exactly as HalfRect does for hit testing, since MouseDown picks the half
// here and MouseMove then tracks the press against that rectangle.
int TRzTabScroller::HalfAt(int X, int Y) {
  if (orientation_ == orHorizontal) return X >= Width() / 2 ? 1 : 0;
  return Y <= Height() / 2 ? 1 : 0;
}

void TRzTabScroller::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_ERASEBKGND: M.Result = 1; break;
    case CM_DESIGNHITTEST: M.Result = 1; break;
    default:
      // Forgetting the half on leave makes the first move after the next entry count as a change,
      // which repaints the half under the pointer.
      if (state_.HoverMessage(this, M) && !state_.Hot) hotHalf_ = -1;
      TCustomControl::Dispatch(M);
  }
}

void TRzTabScroller::Paint() {
  TRzCustomTabControl* tc = TabControl();
  if (!tc) return;
  TColor frame = TintColor(frameColor_, 30);
  // The half at the smaller coordinate first, so that the other one's edge is the shared line.
  int order[2] = {orientation_ == orHorizontal ? 0 : 1, orientation_ == orHorizontal ? 1 : 0};
  for (int h : order) {
    TRect r = HalfRect(h, true);
    bool enabled = tc->ScrollHalfEnabled(h);
    // Move clears Pressed once the pointer leaves the pressed half, so that half is drawn raised
    // again although the mouse button is still held.
    bool down = state_.Pressed && pressedHalf_ == h;
    tc->PaintButtonFace(Canvas(), r, enabled, frame, state_.Hot && hotHalf_ == h, down);
    int dir = orientation_ == orHorizontal ? (h == 0 ? 2 : 3) : (h == 0 ? 1 : 0);
    PaintDirectionArrow(Canvas(), r, 0, dir, down, enabled);
  }
}

void TRzTabScroller::FireHalf() {
  if (pressedHalf_ == 1) {
    if (OnUpRightClick) OnUpRightClick(this);
  } else if (OnDownLeftClick) {
    OnDownLeftClick(this);
  }
}

// A press raises no click by itself. Clicks come from TimerExpired while the button is held and
// from MouseUp on release.
void TRzTabScroller::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  pressedHalf_ = HalfAt(X, Y);
  state_.Tracking = true;
  state_.Pressed = true;
  Invalidate();
  // Capture keeps moves and the release coming here when the pointer leaves the scroller;
  // TimerExpired also requires it before repeating.
  SetMouseCapture(true);
  if (!timer_) {
    timer_ = new TTimer(nullptr);
    timer_->SetEnabled(false);
    timer_->SetOnTimer(TNotifyEvent(this, &TRzTabScroller::TimerExpired));
  }
  // Set on every press, because TimerExpired leaves the interval at the shorter or longer repeat
  // value of the previous one.
  timer_->SetInterval(static_cast<unsigned>(initialDelay_));
  timer_->SetEnabled(true);
}

void TRzTabScroller::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // The area is the pressed half alone, so sliding onto the other half counts as leaving and never
  // clicks that one.
  state_.Move(this, HalfRect(pressedHalf_, false), X, Y);
  if (state_.Hot) {
    int h = HalfAt(X, Y);
    if (h != hotHalf_) {
      hotHalf_ = h;
      Invalidate();
    }
  }
}

// Stops the repeat first, then clicks once more if the pointer is still on the pressed half. The
// repaint follows the click so that it shows whether each half can still scroll.
void TRzTabScroller::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (timer_) timer_->SetEnabled(false);
  SetMouseCapture(false);
  state_.Tracking = false;
  if (state_.Pressed) {
    state_.Pressed = false;
    FireHalf();
    Invalidate();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TRzTabScroller::TimerExpired(TObject*) {
  timer_->SetInterval(static_cast<unsigned>(repeatDelay_));
  // The timer keeps running while the pointer is off the half, so repeating resumes when it comes
  // back.
  if (!state_.Pressed || !MouseCapture()) return;
  // If the handler throws, the guard switches the timer off so the error is not raised again at
  // every tick. After a normal return it is dismissed and the repeat goes on.
  auto stop = Finally([this] { timer_->SetEnabled(false); });
  FireHalf();
  stop.Dismiss();
}

// ---------------------------------------------------------------------------------
// Close button at the end of the strip

TRzTabControlCloseButton::TRzTabControlCloseButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 16, 16);
}

void TRzTabControlCloseButton::Publish(TPublisher<TRzTabControlCloseButton>& p) {
  p.Prop("FrameColor", &TRzTabControlCloseButton::FrameColor, &TRzTabControlCloseButton::SetFrameColor)
      .Default(clBtnShadow);
  p.Event("OnClose", &TRzTabControlCloseButton::OnClose);
}

TRzCustomTabControl* TRzTabControlCloseButton::TabControl() const {
  return dynamic_cast<TRzCustomTabControl*>(Owner());
}

void TRzTabControlCloseButton::SetFrameColor(TColor v) {
  if (frameColor_ == v) return;
  frameColor_ = v;
  Invalidate();
}

void TRzTabControlCloseButton::Dispatch(TMessage& M) {
  // Reporting the background as erased avoids flicker, since Paint fills the whole client area.
  if (M.Msg == WM_ERASEBKGND) {
    M.Result = 1;
    return;
  }
  state_.HoverMessage(this, M);
  TCustomControl::Dispatch(M);
}

void TRzTabControlCloseButton::Paint() {
  TRzCustomTabControl* tc = TabControl();
  if (!tc) return;
  TRect r = ClientRect();
  tc->PaintButtonFace(Canvas(), r, true, TintColor(frameColor_, 30), state_.Hot, state_.Pressed);
  PaintCloseGlyph(Canvas(), r, 0, state_.Pressed, true);
}

void TRzTabControlCloseButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  SetMouseCapture(true);
  state_.Tracking = true;
  state_.Pressed = true;
  Invalidate();
}

void TRzTabControlCloseButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  state_.Move(this, ClientRect(), X, Y);
}

// Capture and press state are cleared before Release, so the action runs with the button already
// up. The inherited MouseUp still runs afterwards, so the button has to outlive its OnClose
// handler.
void TRzTabControlCloseButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  SetMouseCapture(false);
  state_.Tracking = false;
  if (state_.Pressed) {
    state_.Pressed = false;
    Invalidate();
    Release();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TRzTabControlCloseButton::Release() {
  if (OnClose) OnClose(this);
}

// ---------------------------------------------------------------------------------
// Close button on the selected tab

TRzActiveTabCloseButton::TRzActiveTabCloseButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 15, 13);
}

void TRzActiveTabCloseButton::Publish(TPublisher<TRzActiveTabCloseButton>& p) {
  p.Prop("FrameColor", &TRzActiveTabCloseButton::FrameColor, &TRzActiveTabCloseButton::SetFrameColor)
      .Default(clBtnShadow);
  p.Event("OnClose", &TRzActiveTabCloseButton::OnClose);
}

TRzCustomTabControl* TRzActiveTabCloseButton::TabControl() const { return dynamic_cast<TRzCustomTabControl*>(Owner()); }

void TRzActiveTabCloseButton::SetFrameColor(TColor v) {
  if (frameColor_ == v) return;
  frameColor_ = v;
  Invalidate();
}

void TRzActiveTabCloseButton::Dispatch(TMessage& M) {
  if (M.Msg == WM_ERASEBKGND) {
    M.Result = 1;
    return;
  }
  state_.HoverMessage(this, M);
  TGraphicControl::Dispatch(M);
}

void TRzActiveTabCloseButton::Paint() {
  TRzCustomTabControl* tc = TabControl();
  if (!tc) return;
  TRect r = ClientRect();
  // Away from the pointer only the cross is drawn, with no face behind it; the framed face appears
  // on hover.
  if (state_.Hot) {
    tc->PaintButtonFace(Canvas(), r, true, frameColor_, true, state_.Pressed);
    PaintCrossGlyph(Canvas(), r, tc->TabColors()->HighlightBar());
  } else {
    PaintCrossGlyph(Canvas(), r, frameColor_);
  }
}

void TRzActiveTabCloseButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // Other mouse buttons start no press, so their release finds Pressed false and does not close
  // the tab.
  if (Button != mbLeft) return;
  state_.Tracking = true;
  state_.Pressed = true;
  Invalidate();
}

void TRzActiveTabCloseButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  state_.Move(this, ClientRect(), X, Y);
}

void TRzActiveTabCloseButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  state_.Tracking = false;
  // The press is remembered in a local so that the flags are already clear when the inherited
  // method and the handler run.
  bool fire = state_.Pressed;
  state_.Pressed = false;
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (fire && OnClose) OnClose(this);
  Invalidate();
  // Closing a tab can move this button away from a resting pointer, so the hover state is checked
  // again against the actual cursor position.
  HoverCheck(this);
}

// ---------------------------------------------------------------------------------
// Menu button

TRzTabMenuButton::TRzTabMenuButton(TComponent* AOwner) : TRzTabControlCloseButton(AOwner) {
  // Owned by the button and therefore destroyed with it.
  menu_ = new TPopupMenu(this);
}

TRzTabMenuButton::~TRzTabMenuButton() { BeforeDestructionOnce(); }

void TRzTabMenuButton::Publish(TPublisher<TRzTabMenuButton>& p) {
  p.Event("OnDisplayMenu", &TRzTabMenuButton::OnDisplayMenu);
}

void TRzTabMenuButton::Paint() {
  TRzCustomTabControl* tc = TabControl();
  if (!tc) return;
  TRect r = ClientRect();
  tc->PaintButtonFace(Canvas(), r, true, TintColor(frameColor_, 30), state_.Hot, state_.Pressed);
  int dir;
  // These are the scroller's arrow codes: tabs on top use that of its lower half, tabs on the left
  // its right half, tabs at the bottom its upper half, and the remaining case its left half.
  switch (tc->TabOrientation()) {
    case toTop: dir = 1; break;
    case toLeft: dir = 3; break;
    case toBottom: dir = 0; break;
    default: dir = 2; break;
  }
  PaintDirectionArrow(Canvas(), r, 0, dir, state_.Pressed, true);
}

// Rebuilds the whole list on each opening, so captions, visibility and the check mark match the
// tabs at that moment. Old items go first, from the end; freeing an item removes it from the menu,
// which is what ends the loop.
void TRzTabMenuButton::BuildMenu() {
  TRzCustomTabControl* tc = TabControl();
  TMenuItem* items = menu_->Items();
  while (items->Count() > 0) items->Items(items->Count() - 1)->Free();
  if (!tc) return;
  menu_->SetImages(tc->Images());
  // Holds tab indexes, not menu positions. Hidden tabs are left out, while disabled ones are
  // listed greyed.
  std::vector<int> entries;
  for (int i = 0; i < tc->TabCount(); ++i)
    if (tc->TabData()->Items(i)->Visible) entries.push_back(i);
  // Sorting ignores case, and the stable sort keeps equal captions in tab order: captions b, A, a
  // at 0, 1, 2 give the entries 1, 2, 0.
  if (tc->SortTabMenu())
    std::stable_sort(entries.begin(), entries.end(), [tc](int a, int b) {
      return AnsiCompareText(tc->TabData()->Items(a)->Caption, tc->TabData()->Items(b)->Caption) < 0;
    });
  for (int i : entries) {
    TRzTabData* t = tc->TabData()->Items(i);
    // The smart pointer holds the item until Add has taken it, so an exception while it is being
    // filled in does not leak it.
    auto item = MakeOwned<TMenuItem>(tc->Owner());
    item->SetCaption(t->Caption);
    item->SetEnabled(t->Enabled);
    item->SetChecked(i == tc->TabIndex());
    item->SetImageIndex(!t->Enabled && t->DisabledIndex != -1 ? t->DisabledIndex : t->ImageIndex);
    // The tag carries the tab index to ItemClick, because sorting and skipped tabs make the menu
    // position differ from it.
    item->SetTag(i);
    item->OnClick = TNotifyEvent(this, &TRzTabMenuButton::ItemClick);
    items->Add(item.release());
  }
}

// Gives the menu's corner in the button's client coordinates; AlignRight says that the point is
// the menu's right edge. A 16 by 16 button with tabs on top in standard sequence yields 15, 16
// with right alignment, so the menu hangs below and extends leftwards. Without a tab control that
// same case applies.
TPoint TRzTabMenuButton::PopupPoint(bool& AlignRight) {
  TRzCustomTabControl* tc = TabControl();
  bool std_ = !tc || tc->TabSequence() == tsStandard;
  int w = Width(), h = Height();
  switch (tc ? tc->TabOrientation() : toTop) {
    case toTop: AlignRight = std_; return std_ ? TPoint(w - 1, h) : TPoint(0, h);
    case toLeft: AlignRight = false; return TPoint(w, 0);
    case toBottom: AlignRight = std_; return std_ ? TPoint(w, 0) : TPoint(0, 0);
    default: AlignRight = true; return TPoint(0, 0);
  }
}

void TRzTabMenuButton::Release() {
  BuildMenu();
  bool right = false;
  TPoint p = ClientToScreen(PopupPoint(right));
  menu_->SetAlignment(right ? paRight : paLeft);
  menu_->Popup(p.X, p.Y);
}

void TRzTabMenuButton::ItemClick(TObject* Sender) {
  // The index is still the right one as long as the tabs have not changed since BuildMenu ran.
  if (TRzCustomTabControl* tc = TabControl()) tc->SetTabIndex(static_cast<int>(static_cast<TMenuItem*>(Sender)->Tag()));
}
