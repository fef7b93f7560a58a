// Floating windows shown while dragging in a grid (the platform's floating drag window,
// half see-through): the dragged title box, and the move indicator with an arrowhead at
// each end.
#pragma once

#include "platform/vcl/dragwindow.h"

class TShape;

class TGridDragWinEh : public TDragFloatWindow {
  BRI_CLASS(TGridDragWinEh, TDragFloatWindow)
 public:
  explicit TGridDragWinEh(TComponent* AOwner);
  ~TGridDragWinEh() override;

  virtual void MoveToClientPoint(TControl* Control, TPoint Pt);
  virtual void PlaceAtClientPoint(TControl* Control, TPoint Pt, int AWidth, int AHeight);
  virtual void ShowAtClientPoint(TControl* Control, TPoint Pt, int AWidth, int AHeight);
  virtual void ShowAtClientPointSized(TControl* Control, TPoint Pt, int AHeight);
};

class TGridDragBoxEh : public TGridDragWinEh {
  BRI_CLASS(TGridDragBoxEh, TGridDragWinEh)
 public:
  explicit TGridDragBoxEh(TComponent* AOwner) : TGridDragWinEh(AOwner) {}
};

class TGridMoveLineEh : public TGridDragWinEh {
  BRI_CLASS(TGridMoveLineEh, TGridDragWinEh)
 public:
  explicit TGridMoveLineEh(TComponent* AOwner);
  bool Vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }
  void UpdateArrows();
  void MoveToClientPoint(TControl* Control, TPoint Pt) override;
  virtual void ShowMoveLine(TControl* Control, TPoint Pt, int Length, bool AVertical);

 private:
  bool vertical_ = true;
  TShape* shapes_[14] = {};
};

// One process-wide box and move indicator, made on first use, owned by the application.
TGridDragBoxEh* SharedGridDragBox();
TGridMoveLineEh* SharedGridMoveLine();
