// The editor the grid places over its current cell: a borderless masked edit that routes
// navigation keys to the grid, guards changes the grid forbids and commits every change.
#pragma once

#include "grid/base/gridseh.h"
#include "platform/vcl/mask.h"

class TInplaceEdit : public TCustomMaskEdit {
  BRI_CLASS(TInplaceEdit, TCustomMaskEdit)
 public:
  explicit TInplaceEdit(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void Invalidate() override;
  void DblClick() override;

  TCustomGridEh* Grid() const { return grid_; }
  void SetGrid(TCustomGridEh* AGrid) { grid_ = AGrid; }
  int ClickTime() const { return clickTime_; }
  void SetClickTime(int v) { clickTime_ = v; }
  // The maximum length the grid asked for at the last load; -1 marks a cell whose text
  // may not change (the edit itself keeps no negative limit).
  int CellMaxLength() const { return cellMaxLength_; }

  void MoveToRect(const TRect& R) { InternalMove(R, true); }
  void Move(const TRect& R) { InternalMove(R, false); }
  void Hide();
  bool IsWindowShown();
  void FocusIfShown();
  void CollapseSelectionToEnd();

  virtual void ApplyTextMargins();
  virtual void LoadCellContents();

 protected:
  void CreateParams(TCreateParams& Params) override;
  bool EditCanModify() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

 private:
  void InternalMove(const TRect& R, bool Redraw);
  void SendToGrid(Word& Key, TShiftState Shift);
  void FireGridKeyDown(Word& Key, TShiftState Shift);
  bool CaretAtLeftEdge();
  bool CaretAtRightEdge();
  int CaretIndex();

  TCustomGridEh* grid_ = nullptr;
  int clickTime_ = 0;
  int cellMaxLength_ = 0;
};
