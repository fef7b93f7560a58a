// Shapes, bevels, images, paint boxes, timers, panels, splitters and radio groups.
#pragma once

#include "platform/core/owned.h"
#include "platform/vcl/stdctrls.h"

#include <vector>

// Keeps the state behind a set of form controls and a timer in private fields, read through inline
// getters and changed through setters that also refresh what depends on the value. The static
// Publish methods offer these properties under text names, with defaults that repeat the field
// initialisers here, so the two must be changed together. The panel and the radio group are split
// into a TCustom class with the behaviour and a thin class that publishes it. Owned objects are
// held by TOwned and tell their control of changes.
class TStringList;

BRI_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)
BRI_ENUM(TBevelStyle, bsLowered, bsRaised)
BRI_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
BRI_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)
using TPanelBevel = TBevelCut;

// Draws Width frames inside Rect (top-left in TopColor, bottom-right in BottomColor) and
// leaves Rect as the area inside them.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

// Owns its pen and brush. The setters assign into the owned objects instead of replacing them, so
// pointers taken from Pen() and Brush() stay valid as long as the shape lives, and the caller
// keeps what it passed in.
class TShape : public TGraphicControl {
  BRI_CLASS(TShape, TGraphicControl)
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType v);
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* v) { pen_->Assign(v); }
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* v) { brush_->Assign(v); }
  void StyleChanged(TObject* Sender);
  static void Publish(TPublisher<TShape>& p);

 protected:
  void Paint() override;

 private:
  TShapeType shape_ = stRectangle;
  TOwned<TPen> pen_;
  TOwned<TBrush> brush_;
};

// Draws lines only and leaves the area between them unpainted.
class TBevel : public TGraphicControl {
  BRI_CLASS(TBevel, TGraphicControl)
 public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape v);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle v);
  static void Publish(TPublisher<TBevel>& p);

 protected:
  void Paint() override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

class TPaintBox : public TGraphicControl {
  BRI_CLASS(TPaintBox, TGraphicControl)
 public:
  explicit TPaintBox(TComponent* AOwner);
  TNotifyEvent OnPaint;
  static void Publish(TPublisher<TPaintBox>& p);

 protected:
  void Paint() override;
};

class TImage : public TGraphicControl {
  BRI_CLASS(TImage, TGraphicControl)
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* v) { picture_->Assign(v); }
  // The picture's bitmap canvas; an empty picture becomes a bitmap of the control's size.
  TCanvas* Canvas();
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v);
  void SetAutoSize(bool v) override;
  // Where the picture is drawn inside the control.
  TRect DestRect();
  static void Publish(TPublisher<TImage>& p);

 protected:
  void Paint() override;
  // Common refresh for the picture and the layout properties: fits the size when AutoSize is on,
  // passes on transparency, updates csOpaque and asks for a repaint.
  void PictureChanged(TObject* Sender);

 private:
  TOwned<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool transparent_ = false;
  bool proportional_ = false;
  // True while Paint draws the picture, so a change reported from there asks for no new repaint.
  bool drawing_ = false;
};

// A component that fires OnTimer every Interval milliseconds while Enabled, from the
// WM_TIMER of a hidden window, so it runs on the window manager's clock.
class TTimer : public TComponent {
  BRI_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  void BeforeDestruction() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned v);
  TNotifyEvent OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent v);
  static void Publish(TPublisher<TTimer>& p);

 protected:
  // Called for a tick while the timer is enabled, and fires OnTimer. An override still needs a
  // handler assigned, because UpdateTimer starts no system timer without one.
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& Message);
  // Made in the constructor, so its ticks arrive on that thread and need a message loop there.
  // Null after BeforeDestruction.
  HWND window_ = nullptr;
  bool enabled_ = true;
  // In milliseconds; 0 stops the ticks even while enabled.
  unsigned interval_ = 1000;
  TNotifyEvent onTimer_;
};

class TCustomPanel : public TCustomControl {
  BRI_CLASS(TCustomPanel, TCustomControl)
 public:
  explicit TCustomPanel(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel v);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel v);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool v) { fullRepaint_ = v; }
  bool Locked() const { return locked_; }
  void SetLocked(bool v) { locked_ = v; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

 private:
  TAlignment alignment_ = taCenter;
  TPanelBevel bevelInner_ = bvNone;
  TPanelBevel bevelOuter_ = bvRaised;
  // Applies to the inner and the outer bevel alike, and is at least 1.
  int bevelWidth_ = 1;
  TBorderStyle borderStyle_ = bsNone;
  // When false, a resize repaints the whole panel only if it has a caption.
  bool fullRepaint_ = true;
  bool locked_ = false;
};

class TPanel : public TCustomPanel {
  BRI_CLASS(TPanel, TCustomPanel)
 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
  static void Publish(TPublisher<TPanel>& p);
};

using TCanResizeSplitterEvent = TEvent<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar between aligned controls that resizes the control it follows when dragged.
class TSplitter : public TGraphicControl {
  BRI_CLASS(TSplitter, TGraphicControl)
 public:
  explicit TSplitter(TComponent* AOwner);
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool v);
  int MinSize() const { return minSize_; }
  // Serves as the lower limit for the sized control and as the room kept free for the rest. At
  // least 1, so a control cannot be dragged down to nothing.
  void SetMinSize(int v) { minSize_ = std::max(1, v); }
  TResizeStyle ResizeStyle() const { return resizeStyle_; }
  void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
  TCanResizeSplitterEvent OnCanResize;
  TNotifyEvent OnMoved;
  static void Publish(TPublisher<TSplitter>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TControl* FindControl();
  void UpdateSize(int X, int Y);
  void ReleaseControl();
  // The control being sized, not owned. Set only between MouseDown and the end of the drag, and
  // cleared by Notification if the control is freed meanwhile.
  TControl* control_ = nullptr;
  // Where the drag began, in the parent's coordinates.
  TPoint downPos_;
  int startSize_ = 0;
  // Computed at MouseDown; may be less than minSize_ in a small parent, which UpdateSize allows
  // for.
  int maxSize_ = 0;
  bool beveled_ = false;
  int minSize_ = 30;
  TResizeStyle resizeStyle_ = rsPattern;
};

class TCustomRadioGroup : public TCustomGroupBox {
  BRI_CLASS(TCustomRadioGroup, TCustomGroupBox)
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;

  TStrings* Items() const;
  void SetItems(TStrings* v);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  // The radio button of item i.
  TRadioButton* Buttons(int i) const { return buttons_.at(static_cast<size_t>(i)); }

 protected:
  void Loaded() override;
  bool CanModify() { return true; }
  void Resize() override;

 private:
  void ItemsChange(TObject* Sender);
  void ButtonClick(TObject* Sender);
  void UpdateButtons();
  void ArrangeButtons();
  TOwned<TStringList> items_;
  // One button per item in the same order, so a position here is an item index. The pointers do
  // not own; the buttons are freed by UpdateButtons or as children of the group.
  std::vector<TRadioButton*> buttons_;
  // -1 when no item is chosen.
  int itemIndex_ = -1;
  int columns_ = 1;
  bool reading_ = false;
  // True while UpdateButtons sets the checks, to tell its changes from clicks of the user.
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  BRI_CLASS(TRadioGroup, TCustomRadioGroup)
 public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
  static void Publish(TPublisher<TRadioGroup>& p);
};

void RegisterExtCtrlsClasses();
