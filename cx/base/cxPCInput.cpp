// The tab control's mouse, keyboard, hot tracking, navigator buttons and go dialog.
#include "cx/base/cxPC.h"

#include "cx/base/cxPCGoDialog.h"
#include "platform/vcl/forms.h"

#include <cstdlib>

namespace {

// In milliseconds: a held arrow scrolls once at the press, again after 300, and then every 150.
constexpr unsigned kTabScrollFirstDelay = 300;
constexpr unsigned kTabScrollRepeatDelay = 150;

}  // namespace

// ---------------------------------------------------------------------------------
// Hot tracking and navigator buttons

void TcxCustomTabControl::UpdateHotTrack() { UpdateHotTrack(KeyboardStateToShiftState()); }

// Works out the hot button or hot tab from the real cursor position and not from a message, so it
// can also be called after a scroll or a closed menu. At most one of the two is hot. While the go
// menu is open nothing changes.
void TcxCustomTabControl::UpdateHotTrack(TShiftState AShift) {
  if (IsLoading() || IsDestroying() || IsDesigning() || !HandleAllocated() || menuActive_ || !painter_) return;
  POINT cursor;
  GetCursorPos(&cursor);
  TPoint p = ScreenToClient(TPoint(cursor.X, cursor.Y));
  TcxPCNavigatorButtons hotButton;
  int hotTab = -1;
  // With the left button down nothing is hot, so both values keep their empty defaults and the old
  // hot item is cleared below.
  if ((hotTrack_ || painter_->IsNativePainting()) && Enabled() && !AShift.Contains(ssLeft)) {
    TcxPCNavigatorButton button;
    // A pressed or disabled button keeps its own look and can't become hot.
    if (painter_->GetNavigatorButtonAt(p.X, p.Y, button) && navigatorButtons_.Contains(button) &&
        navigatorButtonStates_[button] != nbsPressed && navigatorButtonStates_[button] != nbsDisabled) {
      hotButton.Include(button);
    } else {
      int tab = GetTabAtPoint(p.X, p.Y);
      if (tab != -1 && VisibleTabs(tab)->Enabled()) hotTab = tab;
    }
  }
  if (hotButton != hotNavigatorButton_) {
    TcxPCNavigatorButtons old = hotNavigatorButton_;
    hotNavigatorButton_ = hotButton;
    for (int b = nbTopLeft; b <= nbGoDialog; ++b) {
      auto button = static_cast<TcxPCNavigatorButton>(b);
      // Only a button that is still hot goes back to normal; one that was pressed or disabled
      // meanwhile keeps that state.
      if (old.Contains(button) && navigatorButtonStates_[button] == nbsHot) SetNavigatorButtonState(button, nbsNormal);
      if (hotButton.Contains(button)) SetNavigatorButtonState(button, nbsHot);
    }
  }
  SetHotTab(hotTab);
}

// Repaints only on a real change, and after the new state is stored; the painter is also given the
// old one.
void TcxCustomTabControl::SetNavigatorButtonState(TcxPCNavigatorButton AButton, TcxPCNavigatorButtonState AState) {
  TcxPCNavigatorButtonState old = navigatorButtonStates_[AButton];
  if (old == AState) return;
  navigatorButtonStates_[AButton] = AState;
  if (painter_) painter_->RepaintNavigatorButton(AButton, old);
}

void TcxCustomTabControl::RepaintNavigatorButton(TcxPCNavigatorButton AButton) {
  // Nothing has changed here, so the current state is passed as the old one.
  if (painter_) painter_->RepaintNavigatorButton(AButton, navigatorButtonStates_[AButton]);
}

// Keeps the arrows' enabled state in step with what can be scrolled. The test for nbTopLeft stands
// for both arrows.
void TcxCustomTabControl::UpdateNavigatorButtons() {
  if (!navigatorButtons_.Contains(nbTopLeft)) return;
  for (TcxPCNavigatorButton arrow : {nbTopLeft, nbBottomRight}) {
    // The top left arrow scrolls back, but forward when the order is reversed; the other arrow
    // does the opposite.
    bool back = (arrow == nbTopLeft) != IsReverseOrder();
    bool canScroll = back ? CanScrollBack() : CanScrollForward();
    TcxPCNavigatorButtonState old = navigatorButtonStates_[arrow];
    // An arrow that can scroll again only leaves nbsDisabled; a hot or pressed one stays as it is.
    TcxPCNavigatorButtonState state = canScroll ? (old == nbsDisabled ? nbsNormal : old) : nbsDisabled;
    if (state == old) continue;
    // Forgetting the press when an arrow is disabled ends a held scroll: MouseDown then starts no
    // timer, and the next ScrollTimerTick stops a running one.
    if (state == nbsDisabled) {
      hotNavigatorButton_.Clear();
      pressedNavigatorButtons_.Clear();
    }
    SetNavigatorButtonState(arrow, state);
    if (!relayouting_) UpdateHotTrack();
  }
}

// Moves the first visible tab by one and lays the tabs out again, or does nothing at the end of
// the range.
void TcxCustomTabControl::ScrollStep(TcxPCNavigatorButton AArrow) {
  if (navigatorButtonStates_[AArrow] == nbsDisabled) return;
  bool forward = (AArrow == nbBottomRight) != IsReverseOrder();
  // Needed besides the state test because the mouse wheel also comes here when no arrows are
  // shown, and their states are then not updated.
  if (forward ? !CanScrollForward() : !CanScrollBack()) return;
  firstVisibleTab_ += forward ? 1 : -1;
  RelayoutTabs();
}

void TcxCustomTabControl::StopScrollTimer() {
  if (scrollTimer_) scrollTimer_->SetEnabled(false);
}

// The first tick comes after the longer delay and switches to the shorter one. With no arrow
// pressed any more the timer turns itself off.
void TcxCustomTabControl::ScrollTimerTick(TObject*) {
  scrollTimer_->SetInterval(kTabScrollRepeatDelay);
  if (pressedNavigatorButtons_.Contains(nbTopLeft)) ScrollStep(nbTopLeft);
  else if (pressedNavigatorButtons_.Contains(nbBottomRight)) ScrollStep(nbBottomRight);
  else StopScrollTimer();
}

// The set is copied and cleared first, so the repaints below already find no button pressed. A
// button that is no longer in the pressed state is left alone.
void TcxCustomTabControl::ReleasePressedNavigatorButtons() {
  TcxPCNavigatorButtons pressed = pressedNavigatorButtons_;
  pressedNavigatorButtons_.Clear();
  for (int b = nbTopLeft; b <= nbGoDialog; ++b) {
    auto button = static_cast<TcxPCNavigatorButton>(b);
    if (pressed.Contains(button) && navigatorButtonStates_[button] == nbsPressed)
      SetNavigatorButtonState(button, nbsNormal);
  }
}

void TcxCustomTabControl::ShowGoDialog() {
  if (!goDialog_) return;
  // Keeps UpdateHotTrack, MouseMove and MouseUp from acting while the menu is open; the guard
  // below resets it even if the popup raises.
  menuActive_ = true;
  {
    auto done = Finally([&] { menuActive_ = false; });
    goDialog_->PopupAtGoButton();
  }
  // The control may have begun to be destroyed while the menu was open, and its buttons must then
  // not be touched.
  if (IsDestroying()) return;
  ReleasePressedNavigatorButtons();
  SetNavigatorButtonState(nbGoDialog, nbsNormal);
  UpdateHotTrack();
}

// Takes a visible index and converts it, since SetTabIndex expects a tab index. With -1, or an
// index past the current visible tabs, the selection stays and only the button and hot states are
// reset.
void TcxCustomTabControl::ApplyTabIndex(int AVisibleIndex) {
  menuActive_ = false;
  ReleasePressedNavigatorButtons();
  SetNavigatorButtonState(nbGoDialog, nbsNormal);
  if (AVisibleIndex != -1 && AVisibleIndex < VisibleTabCount()) SetTabIndex(VisibleTabs(AVisibleIndex)->Index());
  UpdateHotTrack();
}

// ---------------------------------------------------------------------------------
// Mouse

void TcxCustomTabControl::SelectTab(int ATabIndex, TShiftState AShift) {
  // Ctrl with a click toggles another tab's selected flag and leaves the current tab as it is; on
  // the current tab itself it clears the tab index.
  if (multiSelect_ && PainterClass()->SupportsMultiSelect() && AShift.Contains(ssCtrl)) {
    if (ATabIndex == tabIndex_) {
      SetTabIndex(-1);
    } else {
      TcxTab* tab = tabs_->Tabs(ATabIndex);
      tab->SetSelected(!tab->Selected());
    }
  } else {
    SetTabIndex(ATabIndex);
  }
}

void TcxCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseDown(Button, Shift, X, Y);
  // IsDestroying is tested after the inherited call, as a mouse handler run there may start the
  // destruction.
  if (hideTabs_ || Button != mbLeft || IsDestroying()) return;
  UpdateHotTrack(Shift);
  TcxPCNavigatorButton button;
  if (painter_->GetNavigatorButtonAt(X, Y, button) && navigatorButtons_.Contains(button)) {
    TcxPCNavigatorButtonState state = navigatorButtonStates_[button];
    if (state == nbsPressed || state == nbsDisabled) return;
    // Recorded before ScrollStep, so that an arrow which gets disabled by the step can be taken
    // out again.
    pressedNavigatorButtons_.Include(button);
    SetNavigatorButtonState(button, nbsPressed);
    // The go button only looks pressed here; its menu opens on release, in MouseUp.
    if (button == nbGoDialog) return;
    ScrollStep(button);
    // The step may have reached the last position and cleared the press; a timer would then have
    // nothing to repeat.
    if (!pressedNavigatorButtons_.Contains(button)) return;
    if (!scrollTimer_) {
      scrollTimer_ = new TTimer(this);
      scrollTimer_->SetEnabled(false);
      scrollTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomTabControl::ScrollTimerTick));
    }
    scrollTimer_->SetInterval(kTabScrollFirstDelay);
    scrollTimer_->SetEnabled(true);
    return;
  }
  int tab = GetTabAtPoint(X, Y);
  if (tab == -1) return;
  // At design time a disabled tab can still be selected.
  if (!VisibleTabs(tab)->Enabled() && !IsDesigning()) return;
  // Styles that select on release only mark the tab here, and MouseUp over the same tab completes
  // the click.
  if (PainterClass()->SelectsOnRelease() && !IsDesigning()) SetPressedTab(tab);
  else SelectTab(VisibleTabs(tab)->Index(), Shift);
}

void TcxCustomTabControl::MouseMove(TShiftState Shift, int X, int Y) {
  TcxControl::MouseMove(Shift, X, Y);
  if (hideTabs_ || menuActive_ || IsDestroying()) return;
  if (!pressedNavigatorButtons_.Empty()) {
    TcxPCNavigatorButton button;
    bool onButton = painter_->GetNavigatorButtonAt(X, Y, button);
    // Leaving the pressed button ends the press and its scrolling; moving back onto it does not
    // press it again.
    if (!onButton || !pressedNavigatorButtons_.Contains(button)) {
      StopScrollTimer();
      ReleasePressedNavigatorButtons();
    }
  }
  // Moving off the pressed tab cancels the click, so a later release selects nothing.
  if (pressedTab_ != -1 && GetTabAtPoint(X, Y) != pressedTab_) SetPressedTab(-1);
  UpdateHotTrack(Shift);
}

void TcxCustomTabControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseUp(Button, Shift, X, Y);
  if (hideTabs_ || Button != mbLeft || menuActive_ || IsDestroying()) return;
  TcxPCNavigatorButton button;
  if (painter_->GetNavigatorButtonAt(X, Y, button) && navigatorButtons_.Contains(button)) {
    // Stopped before the disabled test, so a release on an arrow that has reached its end also
    // stops the timer.
    StopScrollTimer();
    if (navigatorButtonStates_[button] == nbsDisabled) return;
    // The menu opens only if the press began on the go button and no other button is pressed.
    if (button == nbGoDialog && pressedNavigatorButtons_ == TcxPCNavigatorButtons{nbGoDialog} && !IsDesigning()) {
      ShowGoDialog();
      return;
    }
    ReleasePressedNavigatorButtons();
    UpdateHotTrack(Shift);
    return;
  }
  int tab = GetTabAtPoint(X, Y);
  if (tab != -1) {
    if (!VisibleTabs(tab)->Enabled() && !IsDesigning()) return;
    // Cleared before selecting, so the tab is no longer marked as pressed when the selection
    // changes.
    if (PainterClass()->SelectsOnRelease() && pressedTab_ == tab) {
      SetPressedTab(-1);
      SelectTab(VisibleTabs(tab)->Index(), Shift);
    }
  }
  UpdateHotTrack(Shift);
}

// Scrolls one tab per wheel message, whatever the size of WheelDelta, and only for tabs in a
// single line.
bool TcxCustomTabControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (!multiLine_ && firstVisibleTab_ >= 0 && firstVisibleTab_ < VisibleTabCount()) {
    TPoint p = ScreenToClient(MousePos);
    TRect r = VisibleTabs(firstVisibleTab_)->VisibleRect();
    // Only the axis across the row is compared, so the wheel works along its whole length and not
    // just over the first tab.
    bool inBand = TabsAreVertical() ? p.X >= r.Left && p.X < r.Right : p.Y >= r.Top && p.Y < r.Bottom;
    if (inBand) {
      TcxPCNavigatorButton forward = IsReverseOrder() ? nbTopLeft : nbBottomRight;
      TcxPCNavigatorButton back = IsReverseOrder() ? nbBottomRight : nbTopLeft;
      ScrollStep(WheelDelta < 0 ? forward : back);
      // Reported as handled even when no further step is possible, so the inherited handling does
      // not run over the tabs.
      return true;
    }
  }
  return TcxControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// ---------------------------------------------------------------------------------
// Keyboard

int TcxCustomTabControl::FindKeyTarget(int AStart, int AStep, bool AWrap) const {
  // At most count tabs are tried, so the search ends even if all of them are disabled.
  const int count = VisibleTabCount();
  int i = AStart;
  for (int n = 0; n < count; ++n) {
    if (i < 0 || i >= count) {
      if (!AWrap) return -1;
      // Brings an index just past either end back in range: with 5 tabs, -1 becomes 4 and 5
      // becomes 0.
      i = (i + count) % count;
    }
    if (VisibleTabs(i)->Enabled()) return i;
    i += AStep;
  }
  return -1;
}

// Returns true if the key is used up, which includes keys that find no tab to go to. Start and
// step are worked out per key, and FindKeyTarget then skips disabled tabs.
bool TcxCustomTabControl::HandleTabKey(Word& Key, TShiftState Shift) {
  const int count = VisibleTabCount();
  if (count == 0) return false;
  const TShiftState modifiers = Shift * TShiftState{ssShift, ssAlt, ssCtrl};
  // Alt, alone or with Shift, is left to others; Ctrl with Alt still gets through.
  if (modifiers == TShiftState{ssAlt} || modifiers == TShiftState{ssShift, ssAlt}) return false;
  // The index step that moves right or down on screen; in reverse order that is towards lower
  // indexes.
  const int visual = IsReverseOrder() ? -1 : 1;
  int start, step;
  bool wrap = false;
  switch (Key) {
    case VK_RETURN:
    case VK_SPACE:
      if (focusedTab_ == -1) return false;
      SetTabIndex(VisibleTabs(focusedTab_)->Index());
      return true;
    case VK_HOME:
    case VK_END: {
      bool visuallyFirst = (Key == VK_HOME);
      // The search starts at one end and runs inwards. With 5 tabs Home starts at 0 and goes up;
      // in reverse order the visually first tab is 4, so it starts there and goes down.
      step = visuallyFirst ? visual : -visual;
      start = step > 0 ? 0 : count - 1;
      break;
    }
    case VK_TAB:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (Key == VK_TAB) {
        // Only Ctrl+Tab is taken, and plain Tab is left for moving the focus. It follows the index
        // order, even if that is reversed on screen, and wraps round.
        if (!Shift.Contains(ssCtrl)) return false;
        step = Shift.Contains(ssShift) ? -1 : 1;
        wrap = true;
      } else {
        step = (Key == VK_LEFT || Key == VK_UP) ? -visual : visual;
      }
      // Continues from a focused tab if there is one, otherwise from the selected tab.
      int from = focusedTab_ != -1 ? focusedTab_ : selectedVisibleIndex_;
      if (from == -1) start = step > 0 ? 0 : count - 1;
      else start = from + step;
      // An arrow key at the edge is used up without moving: with 5 tabs, a step of 1 from index 4
      // gives 5.
      if ((start < 0 || start >= count) && !wrap) return true;
      break;
    }
    default: return false;
  }
  int target = FindKeyTarget(start, step, wrap);
  if (target == -1) return true;
  // For styles that select on release the arrow, Home and End keys only move the focus, and Enter
  // or Space then selects. Ctrl+Tab selects at once in each style.
  if (PainterClass()->SelectsOnRelease() && Key != VK_TAB) {
    SetFocusedTab(target);
    if (!multiLine_) {
      // The tab is scrolled into view first, and the new layout then follows from that.
      MakeTabVisible(target);
      RelayoutTabs();
    }
  } else if (VisibleTabs(target)->Index() != tabIndex_) {
    SetTabIndex(VisibleTabs(target)->Index());
  }
  return true;
}

void TcxCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
  TcxControl::KeyDown(Key, Shift);
  // The inherited handler may have set the key to 0 to mark it as used; it is then not looked at
  // again. A key used here is marked the same way.
  if (Key != 0 && HandleTabKey(Key, Shift)) Key = 0;
}

void TcxCustomTabControl::CMDialogKey(TMessage& Message) {
  // Acts only if the focus is on the control or a window inside it, so keys meant for other
  // controls pass by.
  if (HandleAllocated() && (Focused() || IsChild(Handle(), GetFocus()))) {
    // HandleTabKey takes a reference, hence the local copy; the message itself stays unchanged for
    // the inherited handling.
    Word key = static_cast<Word>(Message.WParam);
    if (HandleTabKey(key, KeyDataToShiftState(static_cast<LONG>(Message.LParam)))) {
      Message.Result = 1;
      return;
    }
  }
  TcxControl::Dispatch(Message);
}

// Selects the first visible and enabled tab whose caption has the typed accelerator. A hidden or
// disabled match doesn't end the search, so a later tab with the same letter can still be chosen.
void TcxCustomTabControl::CMDialogChar(TMessage& Message) {
  for (int i = 0; i < tabs_->Count(); ++i) {
    TcxTab* tab = tabs_->Tabs(i);
    if (IsAccel(static_cast<WORD>(Message.WParam), tab->Caption()) && tab->Visible() && tab->Enabled()) {
      // The loop runs over all tabs and not just the visible ones, so i is already the tab index
      // that SetTabIndex needs.
      SetTabIndex(i);
      Message.Result = 1;
      return;
    }
  }
  TcxControl::Dispatch(Message);
}
