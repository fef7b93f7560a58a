// Drop-down windows: their placement beside the control that owns them inside the
// monitor's work area, the grip that resizes them from the corner away from that
// control, the month calendar that date editors drop down, and the interface through
// which a drop-down asks its owner to close it.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"

// The side message a drop-down receives when placed (wParam: 0 it extends leftwards,
// 1 rightwards, 2 it opens above, 3 below); on the calendar the second message is its
// own request to close without accepting.
constexpr UINT WM_DROPDOWNSIDE_EH = WM_USER + 100;
constexpr UINT WM_CLOSEUPREQUEST_EH = WM_USER + 101;

// Drop-downs never close themselves: they ask their owner, who accepts the value or not.
struct IDropDownOwnerEh : IInterface {
  virtual void CloseUp(bool Accept) = 0;
};

BRI_ENUM(TDropDownAlign, daLeft, daRight, daCenter)

// The top-left screen point of drop-down window D beside the control's screen rectangle R;
// may narrow or shorten D and sends it the two side messages.
TPoint PlaceDropDownRect(const TRect& R, TWinControl* D, TDropDownAlign Align);
TPoint PlaceDropDownForControl(TControl* Control, TWinControl* D, TDropDownAlign Align);

// The grip in a corner of a drop-down that resizes its parent window.
class TSizeGripEh : public TCustomControl {
  BRI_CLASS(TSizeGripEh, TCustomControl)
 public:
  explicit TSizeGripEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
  int GripCorner() const { return gripCorner_; }
  void SetGripCorner(int Value);
  bool TriangleShape() const { return triangleShape_; }
  void SetTriangleShape(bool Value);
  bool MovingItself() const { return movingItself_; }
  TPoint PressPoint() const { return pressPoint_; }
  TPoint LastPoint() const { return lastPoint_; }

  // Moves the grip to its corner of the parent's client area.
  void SnapToCorner();
  // Moves the grip to the corner away from the control, given the side code.
  void MirrorCorner(int Side);
  // Shows or hides the grip's window without changing Visible.
  void SetWindowShown(bool Shown);
  void ApplyShape();

  // A drag changed the parent's client size.
  TNotifyEvent OnParentResized;

 protected:
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  virtual void NotifyParentResized();

 private:
  void UpdateCursor();
  int gripCorner_ = 2;
  bool triangleShape_ = true;
  bool movingItself_ = false;
  TPoint pressPoint_;
  int pressClientWidth_ = 0, pressClientHeight_ = 0, pressWidth_ = 0, pressHeight_ = 0;
  TPoint lastPoint_;
};

// The month calendar that date editors and date cells drop down.
class TPopupMonthCalendarEh : public TMonthCalendar {
  BRI_CLASS(TPopupMonthCalendarEh, TMonthCalendar)
 public:
  explicit TPopupMonthCalendarEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  // With AutoSize the size is always the calendar's own plus the frame.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  int FrameWidth() const { return frameWidth_; }
  // The view the calendar reported at the last press (0 is the month view).
  int ViewAtPress() const { return viewAtPress_; }
  // Asks the owner to close without accepting, once the focus change has finished.
  void QueueCloseUp();
  // The calendar date a click at the client point would pick; false when the click would
  // only change the month or the view. Clicks on a day (of this or a trailing month)
  // and on the today line pick.
  bool ClickPicksDate(TPoint P);

  virtual void PaintWindowFrame();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  bool CanAutoSize(int& NewWidth, int& NewHeight) override;
  IDropDownOwnerEh* DropDownOwner();

 private:
  void RequiredSize(int& W, int& H);
  int frameWidth_ = 2;
  int viewAtPress_ = 0;
};

// Paints the raised double edge of a drop-down's non-client frame on its window DC.
void PaintDropDownFrame(HWND Window);
