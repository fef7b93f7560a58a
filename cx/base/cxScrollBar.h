// An owner-drawn scroll bar: it lays out its arrows, thumb and page areas itself, draws
// them through the look-and-feel painter into an off-screen bitmap, and handles pressing,
// auto-repeat (400 ms, then 60 ms), thumb dragging and hot tracking.
#pragma once

#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxThemeManager.h"
#include "platform/core/owned.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"

// The width of a vertical scroll bar and the height of a horizontal one, in that order.
void GetSystemScrollBarSize(TSize& ASize);

class TcxScrollBar : public TCustomControl {
  BRI_CLASS(TcxScrollBar, TCustomControl)
 public:
  explicit TcxScrollBar(TComponent* AOwner);
  ~TcxScrollBar() override;

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind Value);
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int Value) { largeChange_ = Value; }
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int Value) { smallChange_ = Value; }
  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { lookAndFeel_->Assign(Value); }
  int Min() const { return min_; }
  void SetMin(int Value) { SetScrollParams(Value, max_, position_, pageSize_); }
  int Max() const { return max_; }
  void SetMax(int Value) { SetScrollParams(min_, Value, position_, pageSize_); }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int Value) { SetScrollParams(min_, max_, position_, Value); }
  int Position() const { return position_; }
  void SetPosition(int Value) { SetScrollParams(min_, max_, Value, pageSize_); }
  bool UnlimitedTracking() const { return unlimitedTracking_; }
  void SetUnlimitedTracking(bool Value) { unlimitedTracking_ = Value; }

  // Raises EInvalidOperation "Scrollbar property out of range" for a range that cannot
  // hold the page, changing nothing.
  void SetScrollParams(int AMin, int AMax, int APosition, int APageSize, bool ARedraw = true);
  // Moves the position as a scroll request with that code would.
  void Scroll(TScrollCode AScrollCode);
  // The part at a client point.
  TcxScrollBarPart HitTest(TPoint P) const;

  // The parts in client coordinates; an empty thumb means none.
  TRect FirstArrowRect() const { return firstArrow_; }
  TRect SecondArrowRect() const { return secondArrow_; }
  TRect ThumbRect() const { return thumb_; }
  TRect FirstPageRect() const { return firstPage_; }
  TRect SecondPageRect() const { return secondPage_; }
  TcxScrollBarPart PressedPart() const { return pressedPart_; }
  TcxScrollBarPart HotPart() const { return hotPart_; }
  int MinThumbLength() const { return minThumbLength_; }
  TTimer* RepeatTimer() const { return timer_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Dispatch(TMessage& Message) override;

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

  static void Publish(TPublisher<TcxScrollBar>& p);

 protected:
  virtual void DoChange();
  virtual void DoScroll(TScrollCode AScrollCode, int& AScrollPos);
  virtual void MouseEntered();
  virtual void MouseLeft();
  void CreateWnd() override;
  void Loaded() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The painter that draws the parts (the look and feel's for the scroll-bar kind).
  TcxCustomLookAndFeelPainterClass GetPainter() const;

 private:
  void CalculateRects();
  void CalculateThumb();
  // The thumb at AStart along the bar and the page areas beside it; false when it was
  // there already.
  bool PlaceThumb(int AStart, int ALength);
  void CalculateMinThumbLength();
  void StopScrolling();
  int PositionFromThumb() const;
  int TrackLength() const;
  static TScrollCode ScrollCodeOfPart(TcxScrollBarPart APart);
  TcxButtonState PartState(TcxScrollBarPart APart) const;
  bool PainterTracksHotButtons() const;
  void PaintParts();
  void TimerHandler(TObject* Sender);
  void ThemeChanged();
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);

  TScrollBarKind kind_ = sbHorizontal;
  int largeChange_ = 1, smallChange_ = 1;
  int min_ = 0, max_ = 100, pageSize_ = 0, position_ = 0;
  bool unlimitedTracking_ = false;
  TRect firstArrow_, secondArrow_, thumb_, firstPage_, secondPage_;
  TcxScrollBarPart pressedPart_ = sbpNone, hotPart_ = sbpNone;
  TPoint dragPoint_;
  int dragPosition_ = 0;
  TPoint dragThumbCorner_;
  int minThumbLength_ = 8;
  TOwned<TBitmap> bitmap_;
  TOwned<TcxCanvas> bitmapCanvas_;
  TTimer* timer_;
  TOwned<TdxThemeChangedNotificator> themeNotificator_;
  TcxLookAndFeel* lookAndFeel_;
};
