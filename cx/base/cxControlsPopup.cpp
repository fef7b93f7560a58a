// The popup window: placement beside an owner rectangle, its frames, fitting to its
// children, and keeping the owner's caption active; the unit's screen, menu and cursor
// functions.
#include "cx/base/cxControls.h"
#include "cx/base/cxControlsInternal.h"
#include "platform/core/owned.h"
#include "platform/shell/modules.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Screen functions

TRect GetDesktopWorkArea(TPoint P) {
  using TMonitorFromPoint = decltype(&::MonitorFromPoint);
  using TGetMonitorInfoA = decltype(&::GetMonitorInfoA);
  // The monitor functions are looked up by name; if either is absent or the query fails, the work
  // area of the primary monitor is used, wherever P lies.
  HMODULE user32 = cxUser32Module();
  auto monitorFromPoint =
      user32 ? reinterpret_cast<TMonitorFromPoint>(GetProcAddress(user32, "MonitorFromPoint")) : nullptr;
  auto getMonitorInfo =
      user32 ? reinterpret_cast<TGetMonitorInfoA>(GetProcAddress(user32, "GetMonitorInfoA")) : nullptr;
  if (monitorFromPoint && getMonitorInfo) {
    MONITORINFO info{};
    // The size must be filled in before the call, or GetMonitorInfo fails.
    info.cbSize = sizeof(info);
    if (getMonitorInfo(monitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
  }
  RECT r{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// Moves the rectangle without resizing it. Left and top are corrected last, so they win when it is
// too large: in an area from 0 to 1000, a rectangle from 100 to 1300 first moves to -200..1000,
// then to 0..1200.
void FitRectToWorkArea(TRect& R, TPoint P) {
  const TRect area = GetDesktopWorkArea(P);
  if (R.Right > area.Right) OffsetRect(R, area.Right - R.Right, 0);
  if (R.Bottom > area.Bottom) OffsetRect(R, 0, area.Bottom - R.Bottom);
  if (R.Left < area.Left) OffsetRect(R, area.Left - R.Left, 0);
  if (R.Top < area.Top) OffsetRect(R, 0, area.Top - R.Top);
}

void MapWindowPoint(HWND AFrom, HWND ATo, TPoint& P) {
  POINT p{P.X, P.Y};
  MapWindowPoints(AFrom, ATo, &p, 1);
  P = TPoint(p.X, p.Y);
}

void MapRectBetweenWindows(HWND AFrom, HWND ATo, TRect& R) {
  POINT p[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  // Both corners go in one call, which Windows treats as a rectangle, keeping left and right in
  // order even if a window is mirrored.
  MapWindowPoints(AFrom, ATo, p, 2);
  R = TRect(p[0].X, p[0].Y, p[1].X, p[1].Y);
}

TPoint GetMouseCursorPos() {
  POINT p;
  GetCursorPos(&p);
  return TPoint(p.X, p.Y);
}

int GetDblClickInterval() { return static_cast<int>(GetDoubleClickTime()); }

namespace {
// Depth of nested hourglass requests; the outermost one saves the cursor and its matching end
// restores it.
int g_hourglassCount = 0;
TCursor g_savedCursor = 0;
}  // namespace

void ShowHourglassCursor() {
  if (g_hourglassCount++ == 0) {
    g_savedCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
  }
}

void HideHourglassCursor() {
  // A call without a matching show is ignored, so the count can't go below zero.
  if (g_hourglassCount == 0) return;
  if (--g_hourglassCount == 0) Screen->SetCursor(g_savedCursor);
}

// ---------------------------------------------------------------------------------
// TcxPopupWindow

TcxPopupWindow::TcxPopupWindow(TComponent* AOwner) : TForm(AOwner), cxCanvas_(new TcxCanvas(Canvas())) {
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
}

TcxPopupWindow::~TcxPopupWindow() {
  BeforeDestructionOnce();
  FreeAndNil(cxCanvas_);
}

void TcxPopupWindow::SetPopupBorderStyle(int Value) {
  if (popupBorderStyle_ == Value) return;
  // The children were moved in by the old frame: they go back before it changes.
  const bool stays = WalkNotified(WalkGuard(), ControlList(), [&](TControl* c) {
    // GetFrameSpace still answers for the old style here, as popupBorderStyle_ changes after the
    // walk. If the walk reports false, the style is left alone.
    c->SetBounds(c->Left() - GetFrameSpace(0), c->Top() - GetFrameSpace(1), c->Width(), c->Height());
  });
  if (!stays) return;
  popupBorderStyle_ = Value;
}

// The width is the same on every side and matches what PaintFrame draws: one pixel for styles 1
// and 2, two for style 3, none otherwise.
int TcxPopupWindow::GetFrameWidth(int) {
  switch (popupBorderStyle_) {
    case 1:
    case 2: return 1;
    case 3: return 2;
  }
  return 0;
}

int TcxPopupWindow::GetFrameSpace(int ASide) { return GetFrameWidth(ASide) + frameSpacing_; }

void TcxPopupWindow::TakeOwnerFont() {
  if (ownerControl_) SetFont(ownerControl_->Font());
}

// The order matters: the font may change the children's sizes, the children decide the window's
// size, and CalculatePosition needs that size to align and flip the popup.
void TcxPopupWindow::ShowPopup() {
  TakeOwnerFont();
  FitToControls();
  TPoint p;
  CalculatePosition(p);
  SetLeft(p.X);
  CalculatePosition(p);
  SetTop(p.Y);
  Show();
}

void TcxPopupWindow::FitToControls() {
  if (!adjustable_) return;
  int right = 0, bottom = 0;
  const bool stays = WalkNotified(WalkGuard(), ControlList(), [&](TControl* c) {
    const TRect b = c->BoundsRect();
    right = std::max(right, b.Right);
    bottom = std::max(bottom, b.Bottom);
    // Children move in by the frame, while right and bottom keep their extents from before the
    // move. With a frame space of 3, a lone child at (0, 0) sized 100 by 50 goes to (3, 3) and the
    // window becomes 106 by 56.
    c->SetBounds(b.Left + GetFrameSpace(0), b.Top + GetFrameSpace(1), b.Width(), b.Height());
  });
  if (!stays) return;
  if (right > 0 || ControlCount() > 0) {
    SetWidth(GetFrameSpace(0) + right + GetFrameSpace(2));
    SetHeight(GetFrameSpace(1) + bottom + GetFrameSpace(3));
  }
}

// Places the popup by its alignments, picks the monitor from the anchor, flips to the opposite
// side if that helps, places it again and finally clamps it to the work area.
void TcxPopupWindow::CalculatePosition(TPoint& APosition) {
  TcxPopupHorzAlignment horz = alignHorz_;
  TcxPopupVertAlignment vert = alignVert_;
  TRect owner = ownerRect_;
  if (ownerControl_)
    owner = TRect(ownerControl_->ClientToScreen(owner.TopLeft()), ownerControl_->ClientToScreen(owner.BottomRight()));
  int x = 0, y = 0;
  // The point on the owner's edge that the popup is attached to. It selects the monitor, so a
  // popup reaching onto a neighbouring screen is still judged by its owner's.
  TPoint anchor;
  // Centring is done once, outside place, which leaves a centred axis untouched: an owner from 100
  // to 200 and a width of 60 give 120.
  if (horz == phaCenter) anchor.X = x = (owner.Left + owner.Right - Width()) / 2;
  if (vert == pvaCenter) anchor.Y = y = (owner.Top + owner.Bottom - Height()) / 2;
  // Beside the owner: below or above it, or left or right of it.
  auto place = [&] {
    if (openDirection_ == podVertical) {
      if (horz == phaLeft) anchor.X = x = owner.Left;
      else if (horz == phaRight) {
        x = owner.Right - Width();
        anchor.X = owner.Right;
      }
      if (vert == pvaTop) {
        y = owner.Top - Height();
        anchor.Y = owner.Top;
      } else if (vert == pvaBottom) anchor.Y = y = owner.Bottom;
    } else {
      if (horz == phaLeft) {
        x = owner.Left - Width();
        anchor.X = owner.Left;
      } else if (horz == phaRight) anchor.X = x = owner.Right;
      if (vert == pvaTop) anchor.Y = y = owner.Top;
      else if (vert == pvaBottom) {
        y = owner.Bottom - Height();
        anchor.Y = owner.Bottom;
      }
    }
  };
  place();
  const TRect area = GetDesktopWorkArea(anchor);
  if (openDirection_ == podVertical) {
    // A flip needs both an overflow and more room opposite. In an area from 0 to 1000, an owner
    // from 700 to 720 and a height of 400 would end at 1120; 280 below is less than 700 above, so
    // it opens upwards at 300.
    const bool moreAbove = area.Bottom - owner.Bottom < owner.Top - area.Top;
    if (vert == pvaBottom && y + Height() > area.Bottom && moreAbove) vert = pvaTop;
    else if (vert == pvaTop && y < area.Top && !moreAbove) vert = pvaBottom;
  } else {
    const bool moreLeft = area.Right - owner.Right < owner.Left - area.Left;
    if (horz == phaRight && x + Width() > area.Right && moreLeft) horz = phaLeft;
    else if (horz == phaLeft && x < area.Left && !moreLeft) horz = phaRight;
  }
  place();
  if (openDirection_ == podVertical || alignHorz_ == phaCenter) {
    // The left edge is corrected last, so a popup wider than the work area shows its left part.
    if (x + Width() > area.Right) x = area.Right - Width();
    if (x < area.Left) x = area.Left;
  }
  // A popup opening above or below is not clamped vertically, as its rule says: flipping
  // is its only vertical adjustment, so a tall one may run off the work area.
  if (openDirection_ == podHorizontal || alignVert_ == pvaCenter) {
    if (y + Height() > area.Bottom) y = area.Bottom - Height();
    if (y < area.Top) y = area.Top;
  }
  APosition = TPoint(x, y);
}

void TcxPopupWindow::PaintFrame() {
  const TRect r(0, 0, Width(), Height());
  switch (popupBorderStyle_) {
    case 1: cxCanvas_->FillFrameBands(r, popupFrameColor_, 1); break;
    case 2: cxCanvas_->Paint3DEdge(r, false, false); break;
    case 3: {
      // Style 3 is two nested edges, the second drawn one pixel further in, which is why
      // GetFrameWidth reserves two.
      cxCanvas_->Paint3DEdge(r, false, true);
      TRect inner = r;
      InflateRect(inner, -1, -1);
      cxCanvas_->Paint3DEdge(inner, false, false);
      break;
    }
  }
}

void TcxPopupWindow::Paint() {
  TForm::Paint();
  // Painted after the inherited drawing, so that it can't cover the frame.
  PaintFrame();
}

void TcxPopupWindow::Deactivate() {
  TForm::Deactivate();
  ClosePopup();
}

void TcxPopupWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ACTIVATE: {
      // The inherited handling comes first, so the caption message below goes out once the popup's
      // own activation is done.
      TForm::Dispatch(Message);
      auto& m = static_cast<TWMActivate&>(Message);
      if (m.Active() != WA_INACTIVE) {
        // The window that lost activation keeps its active caption.
        prevActiveWindow_ = m.ActiveWindow();
        // Sent with 1, this makes the window draw its caption as active although the popup now has
        // the activation. The handle may be null, as when the activation came from another
        // application's window.
        if (prevActiveWindow_) SendMessageA(prevActiveWindow_, WM_NCACTIVATE, 1, 0);
      }
      return;
    }
    case WM_ACTIVATEAPP:
      DefaultHandler(Message);
      // Zero means the whole application lost activation: the caption kept active until now is
      // drawn inactive, and the popup closes.
      if (Message.WParam == 0) {
        if (prevActiveWindow_) SendMessageA(prevActiveWindow_, WM_NCACTIVATE, 0, 0);
        ClosePopup();
      }
      return;
    case CM_VISIBLECHANGED:
      TForm::Dispatch(Message);
      VisibilityChanged();
      return;
  }
  TForm::Dispatch(Message);
}
