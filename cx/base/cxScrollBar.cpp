/*
 * Lays out, paints and runs a scroll bar. Size, kind and theme changes lead to CalculateRects,
 * which places the arrows and then has CalculateThumb derive the thumb and page areas from range,
 * page and position. Mouse presses, timer ticks and scroll messages end in Scroll, which offers
 * the new value to OnScroll before storing it. A thumb drag runs the other way: the thumb
 * rectangle follows the mouse and PositionFromThumb reads the position from it. pressedPart_ ties
 * mouse, timer and painting together until StopScrolling clears it.
 */
#include "cx/base/cxScrollBar.h"

#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The interval doubles as state: while it is still kFirstDelay, TimerHandler knows that the tick
// is the first of this press.
constexpr UINT kFirstDelay = 400, kRepeatDelay = 60;
// How far the mouse may stray from the bar while the thumb is dragged: along the bar,
// and across it.
constexpr int kTrackAlong = 34, kTrackAcross = 136;

bool IsRepeatingPart(TcxScrollBarPart APart) {
  return APart == sbpLineUp || APart == sbpLineDown || APart == sbpPageUp || APart == sbpPageDown;
}

// The range may run from INT_MIN to INT_MAX: its width, and any value times a length in
// pixels, only fits in 64 bits. Rounds halves away from zero, as MulDiv does.
int64_t WideMulDiv(int64_t a, int64_t b, int64_t c) {
  const __int128 n = static_cast<__int128>(a) * b;
  __int128 q = n / c;
  const __int128 r = n % c;
  // The quotient was cut toward zero, so a remainder of half the divisor or more moves it one
  // further out: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. A zero divisor must be ruled out by
  // the caller.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<__int128>(c) : c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int64_t>(q);
}

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

void GetSystemScrollBarSize(TSize& ASize) {
  ASize.cx = GetSystemMetrics(SM_CXVSCROLL);
  ASize.cy = GetSystemMetrics(SM_CYHSCROLL);
}

TcxScrollBar::TcxScrollBar(TComponent* AOwner)
    : TCustomControl(AOwner),
      bitmap_(new TBitmap),
      timer_(new TTimer(nullptr)),
      themeNotificator_(new TdxThemeChangedNotificator),
      lookAndFeel_(new TcxLookAndFeel(this)) {
  SetControlStyle({csCaptureMouse, csFramed, csOpaque});
  bitmap_->SetPixelFormat(pfDevice);
  bitmapCanvas_.reset(new TcxCanvas(bitmap_->Canvas()));
  timer_->SetEnabled(false);
  timer_->SetInterval(kFirstDelay);
  timer_->SetOnTimer(TNotifyEvent(this, &TcxScrollBar::TimerHandler));
  themeNotificator_->OnThemeChanged = [this] { ThemeChanged(); };
  lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxScrollBar::LookAndFeelChanged);
  // Asks the look and feel for its painter, so lookAndFeel_ must exist by now; the SetBounds below
  // likewise needs bitmap_.
  CalculateMinThumbLength();
  SetBounds(Left(), Top(), 121, GetSystemMetrics(SM_CYHSCROLL));
}

TcxScrollBar::~TcxScrollBar() {
  BeforeDestructionOnce();
  FreeAndNil(timer_);
  themeNotificator_.reset();
  FreeAndNil(lookAndFeel_);
  // This canvas wraps the one that belongs to bitmap_, so it has to go before the bitmap.
  bitmapCanvas_.reset();
  bitmap_.reset();
}

void TcxScrollBar::Publish(TPublisher<TcxScrollBar>& p) {
  // The defaults here repeat the field initialisers in the class; change both together.
  p.Prop("Kind", &TcxScrollBar::Kind, &TcxScrollBar::SetKind).Default(sbHorizontal);
  p.Prop("LargeChange", &TcxScrollBar::LargeChange, &TcxScrollBar::SetLargeChange).Default(1);
  p.Prop("SmallChange", &TcxScrollBar::SmallChange, &TcxScrollBar::SetSmallChange).Default(1);
  p.Object("LookAndFeel", &TcxScrollBar::LookAndFeel);
  p.Prop("Max", &TcxScrollBar::Max, &TcxScrollBar::SetMax).Default(100);
  p.Prop("Min", &TcxScrollBar::Min, &TcxScrollBar::SetMin).Default(0);
  p.Prop("PageSize", &TcxScrollBar::PageSize, &TcxScrollBar::SetPageSize).Default(0);
  p.Prop("Position", &TcxScrollBar::Position, &TcxScrollBar::SetPosition).Default(0);
  p.Prop("UnlimitedTracking", &TcxScrollBar::UnlimitedTracking, &TcxScrollBar::SetUnlimitedTracking).Default(false);
  p.Event("OnChange", &TcxScrollBar::OnChange);
  p.Event("OnScroll", &TcxScrollBar::OnScroll);
}

// ---------------------------------------------------------------------------------
// Values

void TcxScrollBar::SetScrollParams(int AMin, int AMax, int APosition, int APageSize, bool ARedraw) {
  // The single-value setters come through here with the other three values as they are. Moving the
  // range from 0..100 to 200..300 therefore takes Max first: setting Min to 200 alone raises.
  if (AMax < AMin || AMax < APageSize) throw EInvalidOperation(SScrollBarRange);
  ARedraw = ARedraw && HandleAllocated();
  // A position outside the range is pulled in, not refused: lowering Max from 100 to 50 with the
  // position at 80 moves it to 50 and fires OnChange.
  APosition = std::clamp(APosition, AMin, AMax);
  if (AMin == min_ && AMax == max_ && APageSize == pageSize_ && APosition == position_) {
    ARedraw = false;
  } else {
    min_ = AMin;
    max_ = AMax;
    pageSize_ = APageSize;
  }
  if (APosition != position_) {
    // Moving the position enables a disabled bar. This comes before CalculateThumb, which gives a
    // disabled bar no thumb.
    SetEnabled(true);
    position_ = APosition;
    CalculateThumb();
    if (ARedraw) Repaint();
    DoChange();
  } else {
    // Recalculated even when nothing changed, because a drag may have left the thumb off the exact
    // place of its position.
    CalculateThumb();
    if (ARedraw) Repaint();
  }
}

void TcxScrollBar::DoChange() {
  Changed();
  if (OnChange) OnChange(this);
}

void TcxScrollBar::DoScroll(TScrollCode AScrollCode, int& AScrollPos) {
  if (OnScroll) OnScroll(this, AScrollCode, AScrollPos);
}

void TcxScrollBar::Scroll(TScrollCode AScrollCode) {
  // Held in 64 bits so that a step from a position near INT_MAX or INT_MIN cannot overflow before
  // it is clamped. In 0..100, a page of 10 down from 95 makes 105 and ends at 100.
  int64_t wide = position_;
  switch (AScrollCode) {
    case scLineUp: wide -= smallChange_; break;
    case scLineDown: wide += smallChange_; break;
    case scPageUp: wide -= largeChange_; break;
    case scPageDown: wide += largeChange_; break;
    case scTop: wide = min_; break;
    case scBottom: wide = max_; break;
    // The remaining codes, such as scTrack, scPosition and scEndScroll, propose the current
    // position; it changes here only if the OnScroll handler writes another.
    default: break;
  }
  int v = static_cast<int>(std::clamp<int64_t>(wide, min_, max_));
  DoScroll(AScrollCode, v);
  // The handler may have written any number into v, so it is brought back into the range.
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  if (AScrollCode == scTrack) {
    // The thumb follows the mouse; only the value moves.
    position_ = v;
    Repaint();
  } else {
    SetScrollParams(min_, max_, v, pageSize_);
  }
}

void TcxScrollBar::SetKind(TScrollBarKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  // While loading, the size comes from the form resource and must not be turned. Otherwise width
  // and height change places, so a bar of 121 by 17 becomes 17 by 121.
  if (ComponentState().Contains(csLoading)) CalculateRects();
  else SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TcxScrollBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TRect old = BoundsRect();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The inherited call may settle on other bounds than those asked for, so the actual ones are
  // compared. The bitmap must match them, as Paint copies that whole area.
  if (BoundsRect() == old || Width() <= 0 || Height() <= 0) return;
  bitmap_->SetSize(Width(), Height());
  CalculateRects();
}

void TcxScrollBar::CreateWnd() {
  TCustomControl::CreateWnd();
  CalculateRects();
}

void TcxScrollBar::Loaded() {
  TCustomControl::Loaded();
  CalculateRects();
}

// ---------------------------------------------------------------------------------
// Layout

int TcxScrollBar::TrackLength() const {
  return kind_ == sbVertical ? secondArrow_.Top - firstArrow_.Bottom : secondArrow_.Left - firstArrow_.Right;
}

void TcxScrollBar::CalculateRects() {
  const bool vertical = kind_ == sbVertical;
  const int thickness = GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
  const int length = vertical ? Height() : Width();
  // On a short bar the arrows share the length: 20 pixels with a thickness of 17 give two arrows
  // of 10 and no track, hence no thumb.
  const int arrow = std::min(thickness, length / 2);
  if (vertical) {
    firstArrow_ = Bounds(0, 0, Width(), arrow);
    secondArrow_ = Bounds(0, Height() - arrow, Width(), arrow);
  } else {
    firstArrow_ = Bounds(0, 0, arrow, Height());
    secondArrow_ = Bounds(Width() - arrow, 0, arrow, Height());
  }
  CalculateThumb();
}

void TcxScrollBar::CalculateThumb() {
  const bool vertical = kind_ == sbVertical;
  // Emptied first, so that each early return below means "no thumb". It also makes PlaceThumb see
  // a difference and rebuild the page areas after the arrows have moved.
  thumb_ = firstPage_ = secondPage_ = TRect();
  if (!Enabled()) return;
  const int track = TrackLength();
  const int trackStart = vertical ? firstArrow_.Bottom : firstArrow_.Right;
  const int64_t range = static_cast<int64_t>(max_) - min_, along = static_cast<int64_t>(position_) - min_;
  int length = 0, offset = 0;
  if (pageSize_ != 0) {
    // The thumb takes the page's share of the track. With 0..99, a page of 10 and a track of 200,
    // that is 10 * 200 / 100 = 20 pixels.
    length = ClampToInt(std::min<int64_t>(track, WideMulDiv(pageSize_, track, range + 1)));
    if (track < minThumbLength_ || max_ == min_) return;
    length = std::max(length, minThumbLength_);
    // Number of steps until the page touches the end: 99 - 10 + 1 = 90 in the same example.
    // Position 45 gives the offset 180 * 45 / 90 = 90, and positions past 90 keep the thumb at the
    // end.
    const int64_t d = range - pageSize_ + 1;
    // A page that covers the range leaves nothing to divide by: the thumb stays first.
    if (d > 0) offset = static_cast<int>(WideMulDiv(track - length, std::min(along, d), d));
  } else {
    // Without a page the thumb has the system's fixed length, and its offset covers the whole
    // range up to max_.
    length = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    if (track < length) return;
    if (track - length > 0 && max_ != min_) offset = static_cast<int>(WideMulDiv(track - length, along, range));
  }
  PlaceThumb(trackStart + offset, length);
}

bool TcxScrollBar::PlaceThumb(int AStart, int ALength) {
  const bool vertical = kind_ == sbVertical;
  const TRect thumb =
      vertical ? TRect(0, AStart, Width(), AStart + ALength) : TRect(AStart, 0, AStart + ALength, Height());
  // Returning early leaves the page areas alone and tells MouseMove that there is nothing to
  // repaint.
  if (thumb == thumb_) return false;
  thumb_ = thumb;
  if (vertical) {
    firstPage_ = TRect(0, firstArrow_.Bottom, Width(), thumb_.Top);
    secondPage_ = TRect(0, thumb_.Bottom, Width(), secondArrow_.Top);
  } else {
    firstPage_ = TRect(firstArrow_.Right, 0, thumb_.Left, Height());
    secondPage_ = TRect(thumb_.Right, 0, secondArrow_.Left, Height());
  }
  return true;
}

int TcxScrollBar::PositionFromThumb() const {
  const bool vertical = kind_ == sbVertical;
  int64_t range = static_cast<int64_t>(max_) - min_;
  // Mirrors the divisor in CalculateThumb, so a thumb at the end of the track reads as the last
  // full page, not as max_. In 0..99 with a page of 10, offset 90 of 180 free pixels gives 90 * 90
  // / 180 = 45.
  if (pageSize_ > 0) range += 1 - pageSize_;
  const int offset = vertical ? thumb_.Top - firstArrow_.Bottom : thumb_.Left - firstArrow_.Right;
  const int free = TrackLength() - (vertical ? thumb_.Height() : thumb_.Width());
  // A thumb that fills the track cannot move: every place of it is the first position.
  if (free <= 0) return min_;
  return ClampToInt(min_ + WideMulDiv(range, offset, free));
}

TcxScrollBarPart TcxScrollBar::HitTest(TPoint P) const {
  if (!PtInRect(TRect(0, 0, Width(), Height()), P)) return sbpNone;
  if (PtInRect(firstArrow_, P)) return sbpLineUp;
  if (PtInRect(secondArrow_, P)) return sbpLineDown;
  // Without a thumb the page areas are empty too, so a press on the track does nothing.
  if (IsRectEmpty(thumb_)) return sbpNone;
  if (PtInRect(thumb_, P)) return sbpThumbnail;
  if (PtInRect(firstPage_, P)) return sbpPageUp;
  if (PtInRect(secondPage_, P)) return sbpPageDown;
  return sbpNone;
}

TScrollCode TcxScrollBar::ScrollCodeOfPart(TcxScrollBarPart APart) {
  switch (APart) {
    case sbpLineUp: return scLineUp;
    case sbpLineDown: return scLineDown;
    case sbpPageUp: return scPageUp;
    // Stands for sbpPageDown; both callers check IsRepeatingPart first, so the thumb and sbpNone
    // do not get here.
    default: return scPageDown;
  }
}

// ---------------------------------------------------------------------------------
// Mouse

void TcxScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const TcxScrollBarPart part = HitTest(TPoint(X, Y));
  if (part == sbpNone) return;
  if (part == sbpThumbnail) {
    // MouseMove measures from this starting point each time instead of adding up small moves, so
    // rounding does not build up during a drag.
    dragPoint_ = TPoint(X, Y);
    dragPosition_ = position_;
    dragThumbCorner_ = thumb_.TopLeft();
    Scroll(scTrack);
  }
  pressedPart_ = hotPart_ = part;
  if (IsRepeatingPart(part)) {
    Scroll(ScrollCodeOfPart(part));
    // An earlier press may have left the short repeat interval behind. The first step has already
    // been made above; the timer makes the later ones.
    timer_->SetInterval(kFirstDelay);
    timer_->SetEnabled(true);
  }
  Repaint();
}

void TcxScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  const TPoint p(X, Y);
  if (pressedPart_ != sbpThumbnail) {
    const TcxScrollBarPart part = HitTest(p);
    // Sliding off the pressed part pauses the repeat and sliding back resumes it; the press itself
    // lasts until StopScrolling.
    if (pressedPart_ != sbpNone) timer_->SetEnabled(part == pressedPart_);
    if (part != hotPart_) {
      hotPart_ = part;
      if (PainterTracksHotButtons()) Repaint();
    }
    return;
  }
  const bool vertical = kind_ == sbVertical;
  TRect tracking(0, 0, Width(), Height());
  if (vertical) InflateRect(tracking, kTrackAcross, kTrackAlong);
  else InflateRect(tracking, kTrackAlong, kTrackAcross);
  if (unlimitedTracking_ || PtInRect(tracking, p)) {
    // The thumb keeps the offset from the press point, back to where it was pressed too.
    const int delta = vertical ? p.Y - dragPoint_.Y : p.X - dragPoint_.X;
    const int length = vertical ? thumb_.Height() : thumb_.Width();
    const int first = vertical ? firstArrow_.Bottom : firstArrow_.Right;
    const int last = (vertical ? secondArrow_.Top : secondArrow_.Left) - length;
    // If the thumb is longer than the track, last falls below first, and std::clamp needs ordered
    // bounds; the inner max sees to that.
    const int start =
        std::clamp((vertical ? dragThumbCorner_.Y : dragThumbCorner_.X) + delta, first, std::max(first, last));
    if (PlaceThumb(start, length)) Repaint();
    const int position = PositionFromThumb();
    if (position != position_) {
      // Stored before Scroll so that OnScroll is offered the dragged position. Scroll then finds
      // nothing to change unless the handler picks another value.
      position_ = position;
      Scroll(scTrack);
    }
  } else {
    // Too far from the bar, the position returns to where the drag began. The drag is not over:
    // pressedPart_ stays, and moving back inside picks the thumb up again.
    SetScrollParams(min_, max_, dragPosition_, pageSize_);
    Scroll(scTrack);
  }
}

void TcxScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  StopScrolling();
  // Set after StopScrolling, which clears hotPart_.
  hotPart_ = HitTest(TPoint(X, Y));
}

void TcxScrollBar::StopScrolling() {
  // Reached from the mouse, the timer and several messages, so it may be called with no press
  // under way.
  if (pressedPart_ == sbpNone) return;
  if (pressedPart_ == sbpThumbnail) {
    SetPosition(PositionFromThumb());
    Scroll(scPosition);
  }
  timer_->SetEnabled(false);
  // Cleared before scEndScroll goes out, so a handler that leads back here returns at once.
  pressedPart_ = hotPart_ = sbpNone;
  Scroll(scEndScroll);
  // Moves the thumb from where the mouse left it to the place of its position. With 0..4 over 100
  // free pixels, a thumb dropped at 40 reads as 2 and settles at 50.
  CalculateThumb();
  Invalidate();
}

void TcxScrollBar::TimerHandler(TObject*) {
  if (!MouseCapture() || !IsRepeatingPart(pressedPart_)) {
    StopScrolling();
    return;
  }
  if (timer_->Interval() == kFirstDelay) timer_->SetInterval(kRepeatDelay);
  Scroll(ScrollCodeOfPart(pressedPart_));
  // The cursor is asked for because the bar can change under a resting mouse: paging may bring the
  // thumb beneath it, with no MouseMove to pause the timer.
  POINT cursor;
  GetCursorPos(&cursor);
  timer_->SetEnabled(HitTest(ScreenToClient(TPoint(cursor.X, cursor.Y))) == pressedPart_);
}

void TcxScrollBar::MouseEntered() {
  if (PainterTracksHotButtons() || IsRepeatingPart(pressedPart_)) Repaint();
}

void TcxScrollBar::MouseLeft() {
  // During a drag the thumb stays hot, since PartState shows a part as pressed only while it is
  // both pressed and hot.
  if (pressedPart_ != sbpThumbnail) hotPart_ = sbpNone;
  if (PainterTracksHotButtons() || IsRepeatingPart(pressedPart_)) Invalidate();
}

// ---------------------------------------------------------------------------------
// Messages

void TcxScrollBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_HSCROLL:
    // The position carried by the message is not read, so the thumb codes move the bar only
    // through an OnScroll handler.
    case CN_VSCROLL: Scroll(static_cast<TScrollCode>(static_cast<TWMScroll&>(Message).ScrollCode())); return;
    case CM_MOUSEENTER:
      TCustomControl::Dispatch(Message);
      MouseEntered();
      return;
    case CM_MOUSELEAVE:
      TCustomControl::Dispatch(Message);
      MouseLeft();
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(Message);
      CalculateRects();
      if (!Enabled()) StopScrolling();
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      if (Message.WParam == 0) StopScrolling();
      TCustomControl::Dispatch(Message);
      return;
    case CM_SYSCOLORCHANGE:
      RefreshScrollBarPatterns();
      TCustomControl::Dispatch(Message);
      return;
    case CN_CTLCOLORSCROLLBAR:
      RefreshScrollBarPatterns();
      Message.Result = DefWindowProcA(Handle(), Message.Msg, Message.WParam, Message.LParam);
      return;
    // Paint covers the whole client area from the bitmap, so erasing first would only cause
    // flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_CANCELMODE:
      StopScrolling();
      TCustomControl::Dispatch(Message);
      return;
  }
  TCustomControl::Dispatch(Message);
}

void TcxScrollBar::ThemeChanged() {
  // Has to come before CalculateRects, whose thumb calculation reads the new minimum.
  CalculateMinThumbLength();
  CalculateRects();
  RefreshScrollBarPatterns();
  Invalidate();
  if (Parent()) Parent()->Realign();
}

void TcxScrollBar::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {
  CalculateMinThumbLength();
  CalculateRects();
  Invalidate();
}

// ---------------------------------------------------------------------------------
// Painting

void TcxScrollBar::Paint() {
  PaintParts();
  BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), bitmap_->Canvas()->Handle(), 0, 0, SRCCOPY);
}

TcxCustomLookAndFeelPainterClass TcxScrollBar::GetPainter() const {
  return lookAndFeel_->GetPainterForObjectType(tokScrollBar);
}

bool TcxScrollBar::PainterTracksHotButtons() const { return GetPainter()->TracksHotButtons(); }

void TcxScrollBar::CalculateMinThumbLength() {
  // This value stands whenever one of the returns below is taken.
  minThumbLength_ = 8;
  if (GetPainter() != TcxWinXPLookAndFeelPainter::Class()) return;
  HTHEME theme = GetThemeHandle(tokScrollBar);
  if (!theme) return;
  // The gripper of the bar's own orientation: 8 horizontal, 9 vertical.
  const bool vertical = kind_ == sbVertical;
  const int part = vertical ? SBP_GRIPPERVERT : SBP_GRIPPERHORZ;
  SIZE minSize{}, trueSize{};
  HDC dc = GetDC(nullptr);
  const HRESULT minResult = ThemeGetPartSizeDefault(theme, dc, part, 1, TS_MIN, &minSize);
  const HRESULT trueResult = ThemeGetPartSizeDefault(theme, dc, part, 1, TS_TRUE, &trueSize);
  ReleaseDC(nullptr, dc);
  if (FAILED(minResult)) return;
  const int minLength = vertical ? minSize.cy : minSize.cx;
  const int trueLength = vertical ? trueSize.cy : trueSize.cx;
  // With a minimum of 6 and a true size of 10, the thumb may not get shorter than 14; without a
  // true size the minimum counts alone.
  const int length = FAILED(trueResult) ? minLength : std::max(minLength, trueLength + 4);
  minThumbLength_ = std::max(length, 8);
}

TcxButtonState TcxScrollBar::PartState(TcxScrollBarPart APart) const {
  if (!Enabled()) return cxbsDisabled;
  if (APart == sbpThumbnail && !PainterTracksHotButtons()) return cxbsNormal;
  // While one part is pressed, no other part lights up under the mouse, and the pressed one looks
  // normal when the mouse is off it.
  if (pressedPart_ != sbpNone) return APart == pressedPart_ && APart == hotPart_ ? cxbsPressed : cxbsNormal;
  return APart == hotPart_ && !ComponentState().Contains(csDesigning) ? cxbsHot : cxbsNormal;
}

void TcxScrollBar::PaintParts() {
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  TcxCanvas* canvas = bitmapCanvas_.get();
  const bool horizontal = kind_ == sbHorizontal;
  // With no thumb the whole client area is painted as track, and the arrows are then drawn over
  // its ends.
  if (IsRectEmpty(thumb_)) painter->PaintScrollBarPart(canvas, horizontal, ClientRect(), sbpPageUp, cxbsNormal);
  else painter->PaintScrollBarPart(canvas, horizontal, thumb_, sbpThumbnail, PartState(sbpThumbnail));
  painter->PaintScrollBarPart(canvas, horizontal, firstArrow_, sbpLineUp, PartState(sbpLineUp));
  painter->PaintScrollBarPart(canvas, horizontal, secondArrow_, sbpLineDown, PartState(sbpLineDown));
  if (!IsRectEmpty(firstPage_))
    painter->PaintScrollBarPart(canvas, horizontal, firstPage_, sbpPageUp, PartState(sbpPageUp));
  if (!IsRectEmpty(secondPage_))
    painter->PaintScrollBarPart(canvas, horizontal, secondPage_, sbpPageDown, PartState(sbpPageDown));
}
