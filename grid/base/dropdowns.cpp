/*
 * Places drop-down windows inside a monitor's work area, lets a corner grip resize them, and runs
 * the month calendar as a popup window. Placement may shorten or narrow the drop-down, then
 * reports the chosen vertical and horizontal sides by message; the grip answers the same message
 * by moving to the matching corner. A grip drag is computed from the sizes stored at the press and
 * from screen coordinates. The calendar turns keys, clicks and loss of focus into CloseUp calls on
 * its owner, and on loss of focus it first posts a message to itself.
 */
#include "grid/base/dropdowns.h"

#include "grid/base/gridlibplatform.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/commctrl.h"

#include <algorithm>

namespace {

// Falls back to the primary monitor's work area when there is no monitor or the query fails.
// cbSize has to be set before the call, or Windows rejects the structure.
TRect MonitorWorkArea(HMONITOR Monitor) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (Monitor && GetMonitorInfoA(Monitor, &mi)) return mi.rcWork;
  RECT r{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// One axis of a grip drag. On the far side (right or bottom) the client size follows the
// pointer until the parent's far edge reaches the work area's; on the near side the size
// grows only while the near edge stays inside the work area, and the near edge moves so
// that the far one stays where it was.
void DragAxis(bool FarSide, int PressClient, int PressOuter, int Delta, int OuterNear, int OuterFar, int WorkNear,
              int WorkFar, int Frame, int& Pos, int& Size) {
  // Sizes start from the values at the press, so a drag that was held at the limit follows the
  // pointer again without drift. With client 200, delta 50, near edge 100 and frame 4 the far edge
  // would be 354; a work area ending at 300 cuts the client to 196 and the size to 200.
  if (FarSide) {
    int client = PressClient + Delta;
    const int edge = OuterNear + client + Frame;
    if (edge > WorkFar) client -= edge - WorkFar;
    Size = client + Frame;
  } else {
    // Dragging the near edge by -30 from an outer size of 200 gives 230. Pos then goes from 300 to
    // 270, and the far edge stays at 500.
    const int outer = std::min(PressOuter - Delta, OuterFar - WorkNear);
    Pos += Size - outer;
    Size = outer;
  }
}

// A drop-down without a window yet gets the message directly, so no window is created just to tell
// it its side.
void SendSide(TWinControl* D, int Side) {
  if (D->HandleAllocated()) SendMessageA(D->Handle(), WM_DROPDOWNSIDE_EH, static_cast<WPARAM>(Side), 0);
  else D->Perform(WM_DROPDOWNSIDE_EH, static_cast<WPARAM>(Side), 0);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Placement

TPoint PlaceDropDownRect(const TRect& R, TWinControl* D, TDropDownAlign Align) {
  RECT rr = R;
  const TRect w = MonitorWorkArea(MonitorFromRect(&rr, MONITOR_DEFAULTTONEAREST));
  const int bottom = R.Bottom, h = D->Height();
  // In a work area from 0 to 1000, a control at 900 to 920 with a drop-down 200 high opens above,
  // at 700. With the control at 500 to 520 and a height of 600 neither side fits; above has 500
  // against 480, so it opens there, cut to 500.
  const bool fitsBelow = bottom + h <= w.Bottom, fitsAbove = R.Top - h >= w.Top;
  // Ties go below.
  const bool above = (!fitsBelow && fitsAbove) || (!fitsBelow && !fitsAbove && R.Top - w.Top > w.Bottom - bottom);
  int top;
  if (above) {
    if (R.Top - h < w.Top) D->SetHeight(R.Top - w.Top);
    // The height is read again because it may just have been cut; the drop-down's bottom edge has
    // to meet the control's top.
    top = R.Top - D->Height();
    SendSide(D, 2);
  } else {
    if (bottom + h > w.Bottom) D->SetHeight(w.Bottom - bottom);
    top = bottom;
    SendSide(D, 3);
  }
  int x = R.Left;
  if (Align == daRight) x = R.Right - D->Width();
  else if (Align == daCenter) x = R.Left - (D->Width() - R.Width()) / 2;
  // x was computed from the old width, but the checks below use the new one. A drop-down narrowed
  // to the whole work area therefore ends at its left edge, whichever alignment was asked for.
  if (D->Width() > w.Width()) D->SetWidth(w.Width());
  if (x + D->Width() > w.Right) {
    x = w.Right - D->Width();
    SendSide(D, 0);
  } else if (x < w.Left) {
    x = w.Left;
    SendSide(D, 1);
  } else {
    SendSide(D, Align == daRight ? 0 : 1);
  }
  return TPoint(x, top);
}

TPoint PlaceDropDownForControl(TControl* Control, TWinControl* D, TDropDownAlign Align) {
  // Bounds are relative to the parent's client area, so the parent's client origin is added to get
  // screen coordinates. Without a parent the bounds are taken as screen coordinates already.
  TRect r = Control->BoundsRect();
  if (TWinControl* p = Control->Parent()) {
    const TPoint o = p->ClientToScreen(TPoint(0, 0));
    OffsetRect(r, o.X, o.Y);
  }
  return PlaceDropDownRect(r, D, Align);
}

void PaintDropDownFrame(HWND Window) {
  HDC dc = GetWindowDC(Window);
  RECT wr;
  GetWindowRect(Window, &wr);
  // A window DC has its origin at the corner of the whole window, frame included, so the screen
  // rectangle is shifted to 0, 0. The two edges drawn are one pixel each, which together fill a
  // frame of width 2.
  RECT r(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
  DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
  InflateRect(&r, -1, -1);
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  ReleaseDC(Window, dc);
}

// ---------------------------------------------------------------------------------
// TSizeGripEh

TSizeGripEh::TSizeGripEh(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBoundsQuiet(0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL));
  SetColor(clBtnFace);
  // Mouse capture keeps the moves coming when the pointer leaves the small grip; MouseMove ignores
  // moves without it.
  controlStyle_ = controlStyle_ + csReplicatable + csCaptureMouse;
  UpdateCursor();
}

void TSizeGripEh::UpdateCursor() { SetCursor(gripCorner_ == 0 || gripCorner_ == 2 ? crSizeNWSE : crSizeNESW); }

// The region belongs to the window handle and is lost with it, so each new window needs it set
// again. This also makes up for shape or corner changes made before there was a handle.
void TSizeGripEh::CreateWnd() {
  TCustomControl::CreateWnd();
  ApplyShape();
}

void TSizeGripEh::SetGripCorner(int Value) {
  if (gripCorner_ == Value) return;
  gripCorner_ = Value;
  UpdateCursor();
  // The new window takes its region and position from the stored corner in CreateWnd.
  if (HandleAllocated()) RecreateWnd();
}

void TSizeGripEh::SetTriangleShape(bool Value) {
  if (triangleShape_ == Value) return;
  triangleShape_ = Value;
  ApplyShape();
}

void TSizeGripEh::ApplyShape() {
  if (!HandleAllocated()) return;
  const int w = Width(), h = Height();
  // Each triangle has its right angle in the grip's own corner, leaving the other half of the
  // square to whatever lies beneath.
  if (triangleShape_) {
    POINT p[3];
    switch (gripCorner_) {
      case 0: p[0] = POINT(w - 1, 0), p[1] = POINT(0, 0), p[2] = POINT(0, h - 1); break;
      case 1: p[0] = POINT(w, h - 1), p[1] = POINT(w, 0), p[2] = POINT(1, 0); break;
      case 3: p[0] = POINT(w, h), p[1] = POINT(0, h), p[2] = POINT(0, 0); break;
      default: p[0] = POINT(0, h), p[1] = POINT(w, h), p[2] = POINT(w, 0); break;
    }
    // Windows owns the region once it is set, so it must not be deleted or reused here.
    SetWindowRgn(Handle(), CreatePolygonRgn(p, 3, WINDING), TRUE);
  } else {
    SetWindowRgn(Handle(), nullptr, TRUE);
  }
  SnapToCorner();
  UpdateCursor();
}

void TSizeGripEh::SnapToCorner() {
  TWinControl* p = Parent();
  if (!p) return;
  // With a parent client area of 200 by 150 and a grip of 17 by 17, corner 2 gives the position
  // 183, 133.
  const int cw = p->ClientWidth(), ch = p->ClientHeight();
  int x = 0, y = 0;
  switch (gripCorner_) {
    case 1: x = cw - Width(); break;
    case 2: x = cw - Width(), y = ch - Height(); break;
    case 3: y = ch - Height(); break;
    default: break;
  }
  if (x == Left() && y == Top()) return;
  // SetBounds brings a WM_MOVE back to Dispatch, which would snap again; the flag stops that, and
  // MouseMove heeds it too.
  movingItself_ = true;
  SetBounds(x, y, Width(), Height());
  movingItself_ = false;
  Invalidate();
}

// Each code changes one axis and keeps the other, so the two side messages can arrive in either
// order. From corner 2, code 2 (opens above) gives 1 and code 0 (extends leftwards) then gives 0.
// Other codes change nothing.
void TSizeGripEh::MirrorCorner(int Side) {
  int c = gripCorner_;
  switch (Side) {
    case 0: c = c == 1 ? 0 : c == 2 ? 3 : c; break;
    case 1: c = c == 0 ? 1 : c == 3 ? 2 : c; break;
    case 2: c = c == 2 ? 1 : c == 3 ? 0 : c; break;
    case 3: c = c == 1 ? 2 : c == 0 ? 3 : c; break;
    default: break;
  }
  SetGripCorner(c);
}

void TSizeGripEh::SetWindowShown(bool Shown) {
  // Showing without activation leaves the active window as it is.
  if (HandleAllocated()) ShowWindow(Handle(), Shown ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void TSizeGripEh::Paint() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect(0, 0, w, h));
  // Lines parallel to the diagonal that faces the corner, from it towards the corner.
  static const TColor kColors[4] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
  const int side = std::max(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Coordinates as if the grip sat in the bottom-right corner.
      const int u = gripCorner_ == 0 || gripCorner_ == 3 ? w - 1 - x : x;
      const int v = gripCorner_ == 0 || gripCorner_ == 1 ? h - 1 - y : y;
      const int line = u + v - (side - 1);
      if (line < 0 || line >= w) continue;
      c->SetPixels(x, y, kColors[line % 4]);
    }
}

void TSizeGripEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // Kept in screen coordinates because the grip moves with its parent during the drag, which would
  // shift client coordinates under a still pointer.
  pressPoint_ = ClientToScreen(TPoint(X, Y));
  lastPoint_ = pressPoint_;
  if (TWinControl* p = Parent()) {
    pressClientWidth_ = p->ClientWidth();
    pressClientHeight_ = p->ClientHeight();
    pressWidth_ = p->Width();
    pressHeight_ = p->Height();
  }
}

void TSizeGripEh::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  TWinControl* p = Parent();
  if (!p || !Shift.Contains(ssLeft) || !MouseCapture() || movingItself_) return;
  const TPoint n = ClientToScreen(TPoint(X, Y));
  // Moving a window beneath the pointer can produce further mouse moves at the same screen point;
  // these are dropped.
  if (n == lastPoint_) return;
  // The work area of the monitor that shows the drop-down, where it was placed.
  const TRect work = MonitorWorkArea(MonitorFromWindow(p->Handle(), MONITOR_DEFAULTTONEAREST));
  // The limits are tested in screen coordinates, while left and top are only shifted by a
  // difference and so stay in the parent's own coordinates.
  RECT outer;
  GetWindowRect(p->Handle(), &outer);
  const int oldCW = p->ClientWidth(), oldCH = p->ClientHeight();
  const int frameW = p->Width() - oldCW, frameH = p->Height() - oldCH;
  int left = p->Left(), top = p->Top(), width = p->Width(), height = p->Height();
  // Corners 1 and 2 drag the right edge and corners 2 and 3 the bottom edge; otherwise the left or
  // top edge moves and the opposite one stays.
  DragAxis(gripCorner_ == 1 || gripCorner_ == 2, pressClientWidth_, pressWidth_, n.X - pressPoint_.X, outer.Left,
           outer.Right, work.Left, work.Right, frameW, left, width);
  DragAxis(gripCorner_ == 2 || gripCorner_ == 3, pressClientHeight_, pressHeight_, n.Y - pressPoint_.Y, outer.Top,
           outer.Bottom, work.Top, work.Bottom, frameH, top, height);
  p->SetBounds(left, top, std::max(width, frameW), std::max(height, frameH));
  lastPoint_ = n;
  // Compares the sizes actually reached, so a drag held at a limit sends no notification.
  if (p->ClientWidth() != oldCW || p->ClientHeight() != oldCH) NotifyParentResized();
  SnapToCorner();
}

void TSizeGripEh::NotifyParentResized() {
  if (OnParentResized) OnParentResized(this);
}

void TSizeGripEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_MOVE:
      // A move that did not come from SnapToCorner is undone by putting the grip back in its
      // corner.
      if (!movingItself_) SnapToCorner();
      TCustomControl::Dispatch(M);
      break;
    case WM_DROPDOWNSIDE_EH: MirrorCorner(static_cast<int>(M.WParam)); break;
    default: TCustomControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TPopupMonthCalendarEh

TPopupMonthCalendarEh::TPopupMonthCalendarEh(TComponent* AOwner) : TMonthCalendar(AOwner) {
  controlStyle_.Include(csReplicatable);
  SetAutoSize(true);
  SetCtl3D(true);
  SetParentCtl3D(false);
  // Has to agree with Ctl3D: 2 when it is on and 0 when it is off, as in the CM_CTL3DCHANGED
  // handler.
  frameWidth_ = 2;
}

// A popup window is not clipped to a parent as a child would be, and the tool window style keeps
// it off the taskbar. The extended style is replaced, not added to. Without Ctl3D the plain border
// stands in for the painted frame.
void TPopupMonthCalendarEh::CreateParams(TCreateParams& Params) {
  TMonthCalendar::CreateParams(Params);
  Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style |= CS_SAVEBITS;
}

// Asks the calendar for the smallest size that shows a full month and adds the frame on both
// sides: 220 by 160 becomes 224 by 164 with a frame of 2. Without a window only the frame is
// returned, so callers check for a handle first.
void TPopupMonthCalendarEh::RequiredSize(int& W, int& H) {
  RECT r{};
  if (HandleAllocated()) SendMessageA(Handle(), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&r));
  W = r.Right - r.Left + 2 * frameWidth_;
  H = r.Bottom - r.Top + 2 * frameWidth_;
}

void TPopupMonthCalendarEh::CreateWnd() {
  TMonthCalendar::CreateWnd();
  int w, h;
  RequiredSize(w, h);
  SetBounds(Left(), Top(), w, h);
}

void TPopupMonthCalendarEh::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Before the window exists the requested size is passed on unchanged; CreateWnd calls this again
  // once the calendar can be measured.
  if (AutoSize() && HandleAllocated()) RequiredSize(AWidth, AHeight);
  TMonthCalendar::SetBounds(ALeft, ATop, AWidth, AHeight);
}

bool TPopupMonthCalendarEh::CanAutoSize(int& NewWidth, int& NewHeight) {
  if (!HandleAllocated()) return false;
  RequiredSize(NewWidth, NewHeight);
  return true;
}

// Looks at the component owner, not the parent. Callers must expect null when that owner does not
// take part in closing.
IDropDownOwnerEh* TPopupMonthCalendarEh::DropDownOwner() { return Supports<IDropDownOwnerEh>(Owner()); }

void TPopupMonthCalendarEh::QueueCloseUp() {
  if (HandleAllocated()) PostMessageA(Handle(), WM_CLOSEUPREQUEST_EH, 0, 0);
}

void TPopupMonthCalendarEh::PaintWindowFrame() { PaintDropDownFrame(Handle()); }

void TPopupMonthCalendarEh::KeyDown(Word& Key, TShiftState Shift) {
  TMonthCalendar::KeyDown(Key, Shift);
  if (Key != VK_RETURN && Key != VK_ESCAPE) return;
  const bool accept = Key == VK_RETURN;
  // The key is cleared so that it is not handled further, even if there is no owner to close the
  // calendar; accept is worked out before that.
  Key = 0;
  if (IDropDownOwnerEh* o = DropDownOwner()) o->CloseUp(accept);
}

void TPopupMonthCalendarEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TMonthCalendar::MouseDown(Button, Shift, X, Y);
  const TRect client = ClientRect();
  // While the calendar holds the mouse capture, presses outside it arrive here too; they close it
  // without accepting.
  if (!PtInRect(&client, POINT(X, Y)) && MouseCapture())
    if (IDropDownOwnerEh* o = DropDownOwner()) o->CloseUp(false);
  // Kept for MouseUp: picking a month in the year view can switch to the month view, so the view
  // at release would not tell that click from one on a day.
  viewAtPress_ = HandleAllocated() ? static_cast<int>(SendMessageA(Handle(), MCM_GETCURRENTVIEW, 0, 0)) : 0;
}

bool TPopupMonthCalendarEh::ClickPicksDate(TPoint P) {
  if (!HandleAllocated()) return false;
  MCHITTESTINFO info{};
  info.cbSize = sizeof info;
  info.pt = POINT(P.X, P.Y);
  // Days of the neighbouring months are reported as MCHT_CALENDARDATE with MCHT_NEXT or MCHT_PREV
  // added, so those two flags are masked out before comparing.
  const UINT hit = static_cast<UINT>(SendMessageA(Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  // A day of this month or a trailing one, or the today line. The title's month and the
  // calendar's background share a bit with a date and must not close the calendar.
  return (hit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE || hit == MCHT_TODAYLINK;
}

void TPopupMonthCalendarEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TMonthCalendar::MouseUp(Button, Shift, X, Y);
  IDropDownOwnerEh* o = DropDownOwner();
  const TRect client = ClientRect();
  if (!o || !PtInRect(&client, POINT(X, Y))) return;
  // Both tests are needed: the point must be on a date or the today line, and the press must have
  // begun in the month view.
  if (ClickPicksDate(TPoint(X, Y)) && viewAtPress_ == MCMV_MONTH) o->CloseUp(true);
}

bool TPopupMonthCalendarEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (TMonthCalendar::DoMouseWheelDown(Shift, MousePos)) return true;
  // When the inherited code leaves the wheel alone, a step down goes one day later and a step up
  // one day earlier.
  SetDate(Date() + 1);
  return true;
}

bool TPopupMonthCalendarEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TMonthCalendar::DoMouseWheelUp(Shift, MousePos)) return true;
  SetDate(Date() - 1);
  return true;
}

void TPopupMonthCalendarEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_NCCALCSIZE: {
      TMonthCalendar::Dispatch(M);
      auto* r = reinterpret_cast<RECT*>(M.LParam);
      // With a nonzero WParam the message carries a structure whose first rectangle is the one to
      // adjust; otherwise LParam points to the rectangle itself. Shrinking it reserves the strip
      // that PaintWindowFrame draws on.
      if (M.WParam) r = &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0];
      InflateRect(r, -frameWidth_, -frameWidth_);
      break;
    }
    case WM_NCPAINT:
      TMonthCalendar::Dispatch(M);
      if (Ctl3D()) PaintWindowFrame();
      break;
    case CM_CTL3DCHANGED:
      TMonthCalendar::Dispatch(M);
      frameWidth_ = Ctl3D() ? 2 : 0;
      // CreateParams chooses the border from Ctl3D, so the window has to be made again, after
      // frameWidth_ has its new value.
      RecreateWnd();
      break;
    case CM_WANTSPECIALKEY: {
      IDropDownOwnerEh* o = DropDownOwner();
      const WPARAM key = M.WParam;
      // Claims Enter and Escape before the form can use them for its default or cancel button.
      // Without an owner they take the inherited path.
      if (o && (key == VK_RETURN || key == VK_ESCAPE)) {
        o->CloseUp(key == VK_RETURN);
        M.Result = 1;
      } else {
        TMonthCalendar::Dispatch(M);
      }
      break;
    }
    case WM_GETDLGCODE:
      TMonthCalendar::Dispatch(M);
      // Keeps arrows, Tab and characters from being used up by dialog navigation.
      M.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      break;
    case WM_KILLFOCUS: {
      TMonthCalendar::Dispatch(M);
      HWND to = reinterpret_cast<HWND>(M.WParam);
      // WParam is the window that gets the focus. Focus moving to a child of the calendar keeps it
      // open; focus going elsewhere or nowhere asks for closing.
      if (!to || !HandleAllocated() || !IsChild(Handle(), to)) QueueCloseUp();
      break;
    }
    case WM_CLOSEUPREQUEST_EH:
      if (IDropDownOwnerEh* o = DropDownOwner()) o->CloseUp(false);
      break;
    default: TMonthCalendar::Dispatch(M);
  }
}
