// Tab interaction: mouse selection, keys and accelerators, hot tracking with per-tab hints,
// closing the selected tab, and dragging a tab to a new place with an insertion marker and
// automatic scrolling.
#include "framed/rztabs.h"

#include "platform/core/owned.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {
// SetTimer, KillTimer and the WParam test in WMTimer must agree on this id.
constexpr UINT_PTR kHotTrackTimer = 0;
constexpr UINT kHotTrackInterval = 60;
}  // namespace

// ---------------------------------------------------------------------------------
// Mouse

void TRzCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  bool design = ComponentState().Contains(csDesigning);
  if (design && Button != mbLeft) return;
  if (!design && !Enabled()) return;
  int i = TabAtPos(X, Y);
  if (i >= 0 && tabs_->Items(i)->Enabled) {
    // A click on the tab already selected moves focus to the control, and counts as a tab click
    // only if focus was obtained.
    if (TabStop() && i == tabIndex_ && !design) {
      SetFocus();
      if (!Focused()) return;
    }
    SetTabIndex(i);
    // The index is checked again because the selection may not have ended on the clicked tab.
    if (tabIndex_ == i) DoTabClick();
  }
  // Remembered even when it is -1 or a disabled tab; MouseMove tests both before starting a drag.
  mouseDownTab_ = i;
}

void TRzCustomTabControl::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!ComponentState().Contains(csDesigning) && (hotTrack_ || tabHints_)) {
    int i = TabAtPos(X, Y);
    if (i < 0) {
      TRect area = TabAreaRect();
      bool inArea = X >= area.Left && X < area.Right && Y >= area.Top && Y < area.Bottom;
      if (tabHints_ && (hotTab_ >= 0 || inArea)) Application->CancelHint();
      // This must come before the blank hint is set, since it restores the saved one and would
      // otherwise overwrite the blank.
      EndHotTracking();
      // Over empty strip space no hint shows; over the page the control's own does.
      if (tabHints_ && inArea) ReplaceHint("");
    } else if (i != hotTab_) {
      hotTab_ = i;
      if (hotTrack_) {
        hotOnlyRepaint_ = true;
        InvalidateTabArea();
      }
      if (tabHints_) {
        Application->CancelHint();
        ReplaceHint(TabHint(i));
      }
      // Started once per hot period. The timer notices a pointer that leaves the control, when no
      // further mouse moves arrive here.
      if (!hotTimerRunning_) StartHotTimer();
    }
  }
  // The range check precedes Items because tabs may have been removed since the press.
  // BeginDrag(false) waits for a short movement, so a plain click does not become a drag.
  if (allowTabDragging_ && Shift.Contains(ssLeft) && mouseDownTab_ >= 0 && mouseDownTab_ < tabs_->Count() &&
      tabs_->Items(mouseDownTab_)->Enabled && !Dragging() && CanDragTab(mouseDownTab_))
    BeginDrag(false);
}

void TRzCustomTabControl::ReplaceHint(const AnsiString& Text) {
  // Saves the control's own hint on the first replacement only. Passing from tab to tab would
  // otherwise save a tab's hint, and EndHotTracking would restore that.
  if (!hintReplaced_) {
    savedHint_ = Hint();
    hintReplaced_ = true;
  }
  SetHint(Text);
}

void TRzCustomTabControl::InvalidateTabArea() {
  if (!HandleAllocated()) return;
  RECT r = TabAreaRect();
  InvalidateRect(handle_, &r, FALSE);
}

void TRzCustomTabControl::StartHotTimer() {
  // Without a window the running flag stays false, so a later mouse move tries again.
  if (!HandleAllocated()) return;
  SetTimer(handle_, kHotTrackTimer, kHotTrackInterval, nullptr);
  hotTimerRunning_ = true;
}

void TRzCustomTabControl::StopHotTimer() {
  if (hotTimerRunning_ && HandleAllocated()) KillTimer(handle_, kHotTrackTimer);
  hotTimerRunning_ = false;
}

void TRzCustomTabControl::EndHotTracking() {
  StopHotTimer();
  if (hotTab_ != -1) {
    hotTab_ = -1;
    InvalidateTabArea();
  }
  if (hintReplaced_) {
    hintReplaced_ = false;
    SetHint(savedHint_);
  }
}

void TRzCustomTabControl::WMTimer(TMessage& M) {
  // Other timers go to the base class, as does a tick that was already queued when StopHotTimer
  // killed the timer.
  if (M.WParam != kHotTrackTimer || !hotTimerRunning_) {
    TCustomControl::Dispatch(M);
    return;
  }
  // Asks for the real cursor position, because the pointer may now be over another window.
  TPoint p = ScreenToClient(Mouse->CursorPos());
  if (TabAtPos(p.X, p.Y) < 0) EndHotTracking();
}

void TRzCustomTabControl::CMDesignHitTest(TMessage& M) {
  auto& m = static_cast<TWMMouse&>(M);
  int i = TabAtPos(m.XPos(), m.YPos());
  // A result of 1 lets the control handle the mouse in the designer. Over the selected tab it
  // stays 0, so the designer can still select and move the control there.
  M.Result = i >= 0 && i != tabIndex_ ? 1 : 0;
}

// ---------------------------------------------------------------------------------
// Keys

void TRzCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  int n = tabs_->Count();
  if (n == 0) return;
  bool std_ = tabSequence_ == tsStandard;
  int result = tabIndex_;
  if (Key == VK_HOME || Key == VK_END) {
    // Home and End follow the position on screen, not the index. With toLeft in standard sequence
    // tab 0 is at the bottom, so Home starts at the last tab.
    bool mirrored = (tabOrientation_ == toLeft && std_) || (tabOrientation_ != toLeft && !std_);
    bool up = (Key == VK_HOME) != mirrored;
    // Walks inwards from the chosen end until CanChange accepts a tab or the current one is
    // reached, so the search does not pass the current selection.
    int c = up ? 0 : n - 1, step = up ? 1 : -1;
    while (c >= 0 && c < n && c != tabIndex_ && !CanChange(c)) c += step;
    result = c >= 0 && c < n ? c : tabIndex_;
  } else if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) {
    bool leftUpNext = (tabOrientation_ == toLeft && std_) || (tabOrientation_ != toLeft && !std_);
    bool leftUp = Key == VK_LEFT || Key == VK_UP;
    // For toTop in standard sequence Left and Up go to the previous index; for toLeft in standard
    // sequence they go to the next.
    bool next = leftUp == leftUpNext;
    int c = tabIndex_;
    // Wraps around at both ends and skips tabs that CanChange refuses. With a tab selected, a full
    // circle ends on it again and nothing changes.
    for (int tries = 0; tries < n; ++tries) {
      c = next ? (c + 1 >= n ? 0 : c + 1) : (c - 1 < 0 ? n - 1 : c - 1);
      if (c == tabIndex_ || CanChange(c)) break;
    }
    result = c;
  } else {
    return;
  }
  if (result != tabIndex_) {
    // CanChange has already been called for this tab, and the flag marks that while SetTabIndex
    // runs. Finally lowers it even when an exception is thrown.
    changeAsked_ = true;
    {
      auto clear = Finally([this] { changeAsked_ = false; });
      SetTabIndex(result);
    }
    DoTabClick();
  }
}

void TRzCustomTabControl::CMDialogChar(TMessage& M) {
  if (CanFocus()) {
    for (int i = 0; i < tabs_->Count(); ++i) {
      TRzTabData* t = tabs_->Items(i);
      // Disabled or hidden tabs are passed over, so a later tab with the same accelerator can
      // still answer.
      if (!IsAccel(static_cast<WORD>(M.WParam), t->Caption) || !t->Enabled || !t->Visible) continue;
      // Set before the focus attempt, so the key counts as handled even if focus is refused.
      M.Result = 1;
      SetFocus();
      if (Focused()) {
        SetTabIndex(i);
        if (tabIndex_ == i) DoTabClick();
      }
      return;
    }
  }
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------------------------
// Closing and scrolling

void TRzCustomTabControl::CloseTab() {
  if (tabIndex_ >= 0 && CanClose()) CloseActiveTab();
}

void TRzCustomTabControl::CloseTabClick(TObject*) { CloseTab(); }

void TRzCustomTabControl::ScrollForwardClick(TObject*) {
  bool std_ = tabSequence_ == tsStandard;
  // Forward means right on horizontal strips and up on vertical ones, matching what
  // DragScrollTimerExpired passes for a pointer beyond that edge. For toRight in standard sequence
  // indexes grow downwards, hence the inversion.
  ScrollTabs(tabOrientation_ == toRight ? !std_ : std_);
}

void TRzCustomTabControl::ScrollBackClick(TObject*) {
  bool std_ = tabSequence_ == tsStandard;
  ScrollTabs(tabOrientation_ == toRight ? std_ : !std_);
}

// ---------------------------------------------------------------------------------
// Dragging a tab

TRect TRzCustomTabControl::DragIndicatorRectFor(int Index) {
  TRect t = TabRect(Index);
  int half = fixedDimension_ / 2;
  bool before = tabSequence_ == tsStandard ? Index < tabIndex_ : Index > tabIndex_;
  // A slanted edge is as wide as the tab is deep, so moving the marker by half of fixedDimension_
  // centres it on the slope.
  bool slantAfter = tabStyle_ == tsSingleSlant || tabStyle_ == tsDoubleSlant;
  bool slantBefore = tabStyle_ == tsDoubleSlant || tabStyle_ == tsBackSlant;
  bool square = tabStyle_ == tsCutCorner || tabStyle_ == tsRoundCorners || tabStyle_ == tsSquareCorners;
  TRect r;
  switch (tabOrientation_) {
    case toTop:
    case toBottom:
      if (tabOrientation_ == toTop) r.Top = t.Top - 2, r.Bottom = t.Top + 6;
      else r.Top = t.Bottom - 6, r.Bottom = t.Bottom + 2;
      if (before) {
        r.Left = t.Left - 8, r.Right = t.Left + 7;
        if (slantBefore) OffsetRect(r, half, 0);
      } else {
        r.Left = t.Right - 7, r.Right = t.Right + 8;
        if (slantAfter) OffsetRect(r, -half, 0);
        else if (square) OffsetRect(r, 1, 0);
      }
      break;
    case toLeft:
      r.Left = t.Left - 2, r.Right = t.Left + 6;
      if (before) {
        r.Top = t.Bottom - 7, r.Bottom = t.Bottom + 8;
        if (slantBefore) OffsetRect(r, 0, -half);
        else if (square) OffsetRect(r, 0, 1);
      } else {
        r.Top = t.Top - 8, r.Bottom = t.Top + 7;
        if (slantAfter) OffsetRect(r, 0, half);
      }
      break;
    default:
      r.Left = t.Right - 5, r.Right = t.Right + 3;
      if (before) {
        r.Top = t.Top - 8, r.Bottom = t.Top + 7;
        if (slantBefore) OffsetRect(r, 0, half + 1);
      } else {
        r.Top = t.Bottom - 7, r.Bottom = t.Bottom + 8;
        if (slantAfter) OffsetRect(r, 0, -half);
        else if (square) OffsetRect(r, 0, 1);
      }
      break;
  }
  return r;
}

// Draws through the parent, not this control, because the marker reaches past the tab's outer edge
// and may leave the control's bounds.
void TRzCustomTabControl::DrawDragIndicator(const TRect& Rect) {
  TWinControl* parent = Parent();
  if (!parent || !parent->HandleAllocated() || IsRectEmpty(Rect)) return;
  int w = Rect.Width(), h = Rect.Height();
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(w, h);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetStyle(bsSolid);
  // The parent's colour is mixed in beforehand so that the XOR copy cancels it. For one channel,
  // wanted FF over background C0 stores 3F, and 3F XOR C0 gives FF on screen.
  c->Brush()->SetColor(XorColors(dragIndicatorColor_, parent->Color()));
  c->FillRect(TRect(0, 0, w, h));
  // Two black corners cut away leave a wedge pointing at the insertion edge.
  c->Pen()->SetStyle(psClear);
  // Black is zero, and XOR with zero leaves the screen pixels alone, so these corners act as
  // transparent.
  c->Brush()->SetColor(clBlack);
  auto tri = [&](TPoint a, TPoint b, TPoint d) { c->Polygon(std::vector<TPoint>{a, b, d}); };
  switch (tabOrientation_) {
    case toTop: tri({0, 0}, {8, 8}, {0, 8}), tri({7, 8}, {15, 0}, {15, 8}); break;
    case toLeft: tri({1, 0}, {8, 0}, {8, 8}), tri({-1, 15}, {8, 7}, {8, 15}); break;
    case toBottom: tri({-1, 8}, {-1, -1}, {8, -1}), tri({7, -1}, {15, 0}, {15, 8}); break;
    default: tri({0, 0}, {7, 0}, {0, 7}), tri({0, 7}, {8, 15}, {0, 15}); break;
  }
  // XOR twice puts the screen back, so the marker is erased by drawing it again.
  HDC dc;
  HWND wnd;
  int x, y;
  if (OsVersionAtLeast(osrWinVista)) {
    wnd = parent->Handle();
    // DCX_LOCKWINDOWUPDATE permits drawing while window updates are locked. This DC takes parent
    // client coordinates, while the branch below uses the screen DC and screen coordinates.
    dc = GetDCEx(wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    x = Left() + Rect.Left;
    y = Top() + Rect.Top;
  } else {
    wnd = nullptr;
    dc = GetDC(nullptr);
    TPoint s = ClientToScreen(TPoint(Rect.Left, Rect.Top));
    x = s.X;
    y = s.Y;
  }
  if (!dc) return;
  // ReleaseDC needs the same window the DC was obtained with, so wnd is set in both branches.
  auto release = Finally([&] { ReleaseDC(wnd, dc); });
  BitBlt(dc, x, y, w, h, c->Handle(), 0, 0, SRCINVERT);
}

void TRzCustomTabControl::EraseDragIndicator() {
  // Drawing toggles the marker, so erasing one that is not shown would paint it. The stored
  // rectangle is used because the tabs may have scrolled since it was drawn.
  if (!dragIndicatorShown_) return;
  dragIndicatorShown_ = false;
  DrawDragIndicator(dragIndicatorRect_);
}

void TRzCustomTabControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TCustomControl::DragOver(Source, X, Y, State, Accept);
  if (Source != this) return;
  // With no handler assigned the control's own tab is accepted; otherwise the handler's answer
  // stands.
  if (!OnDragOver) Accept = true;
  if (State == dsDragLeave) {
    EraseDragIndicator();
    // Forgetting the tab makes the marker appear again when the pointer returns to the same one.
    dragOverTab_ = -1;
    return;
  }
  int i = TabAtPos(X, Y);
  if (i == -1) {
    if (!dragScrollTimer_) {
      dragScrollTimer_ = new TTimer(nullptr);
      dragScrollTimer_->SetEnabled(false);
      dragScrollTimer_->SetOnTimer(TNotifyEvent(this, &TRzCustomTabControl::DragScrollTimerExpired));
    }
    if (!dragScrollTimer_->Enabled()) {
      // The first scroll waits 400 ms; after that the handler shortens the interval to 300.
      dragScrollTimer_->SetInterval(400);
      dragScrollTimer_->SetEnabled(true);
    }
  }
  bool acceptable = i != -1 && i != tabIndex_;
  // Nothing is redrawn while the pointer stays on one tab, which avoids flicker from repeated XOR
  // drawing.
  if (i == dragOverTab_) return;
  dragOverTab_ = i;
  EraseDragIndicator();
  if (acceptable) {
    dragIndicatorRect_ = DragIndicatorRectFor(i);
    DrawDragIndicator(dragIndicatorRect_);
    dragIndicatorShown_ = true;
  }
}

void TRzCustomTabControl::DragDrop(TObject* Source, int X, int Y) {
  if (Source == this) {
    if (dragScrollTimer_) dragScrollTimer_->SetEnabled(false);
    // The marker must go before the move repaints the tabs, since XOR restores the screen only
    // over unchanged pixels.
    EraseDragIndicator();
    int i = TabAtPos(X, Y);
    if (i >= 0) MoveActiveTab(i);
  }
  TCustomControl::DragDrop(Source, X, Y);
}

void TRzCustomTabControl::DragScrollTimerExpired(TObject*) {
  dragScrollTimer_->SetInterval(300);
  // A drag that ended elsewhere leaves nothing to scroll for.
  if (!Dragging()) {
    dragScrollTimer_->SetEnabled(false);
    return;
  }
  // An error stops the scrolling.
  auto stop = Finally([this] { dragScrollTimer_->SetEnabled(false); });
  TPoint p = ScreenToClient(Mouse->CursorPos());
  int dir = 0;
  // A direction of 1 scrolls towards higher indexes in standard sequence. The signs for toLeft are
  // swapped because its tabs run upwards. For toTop at width 300, a pointer at x = 300 gives 1,
  // which reverse sequence turns into -1.
  switch (tabOrientation_) {
    case toTop:
    case toBottom: dir = p.X < 0 ? -1 : p.X >= Width() ? 1 : 0; break;
    case toLeft: dir = p.Y < 0 ? 1 : p.Y >= Height() ? -1 : 0; break;
    default: dir = p.Y < 0 ? -1 : p.Y >= Height() ? 1 : 0; break;
  }
  if (tabSequence_ == tsReverse) dir = -dir;
  if (dir > 0) ScrollTabs(true);
  else if (dir < 0) ScrollTabs(false);
  stop.Dismiss();
}
