// Windows that float over everything while something is dragged: a borderless top-most
// tool window that never takes the focus, layered with a constant alpha and a colour key,
// placed by screen points. The drag image of an image list and the dock rectangle are
// such windows; the mouse passes through both.
#pragma once

#include "platform/vcl/controls.h"

class TCustomImageList;

class TDragFloatWindow : public TCustomControl {
  BRI_CLASS(TDragFloatWindow, TCustomControl)
 public:
  explicit TDragFloatWindow(TComponent* AOwner);

  // 255 is opaque; a transparent colour of 0 keys nothing out.
  Byte AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(Byte v);
  TColor TransparentColorValue() const { return transparentColorValue_; }
  void SetTransparentColorValue(TColor v);
  // The mouse sees through the window to what lies under it (set before the window is
  // made).
  bool MouseThrough() const { return mouseThrough_; }
  void SetMouseThrough(bool v) { mouseThrough_ = v; }
  bool IsShown() const { return Visible(); }
  void UpdateLayered();

  // Places the window at a screen rectangle and shows it above every other window,
  // without activating it.
  void ShowAtScreenRect(const TRect& R);
  void MoveToScreenPoint(const TPoint& P);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  Byte alphaBlendValue_ = 255;
  TColor transparentColorValue_ = 0;
  bool mouseThrough_ = false;
};

// The picture of an image list's drag image, its masked parts see-through.
class TDragImageWindow : public TDragFloatWindow {
  BRI_CLASS(TDragImageWindow, TDragFloatWindow)
 public:
  explicit TDragImageWindow(TComponent* AOwner);
  void SetImage(TCustomImageList* Images, int Index);

 protected:
  void Paint() override;

 private:
  TCustomImageList* images_ = nullptr;
  int index_ = -1;
};

// The colour that stands for "nothing" in a drag image window: one no picture is likely to
// hold.
constexpr TColor clDragImageKey = 0x00FD01FE;
