// The behaviour object of one item of a drop-down list box that lets its items paint
// themselves and take their own input (the list box is in popuplists.h).
#pragma once

#include "platform/vcl/stdctrls.h"

class TPopupListboxItemEh : public TObject {
  BRI_CLASS(TPopupListboxItemEh, TObject)
 public:
  TPopupListboxItemEh() = default;
  virtual bool ShowsFocus(TObject* /*List*/, int /*Index*/) { return true; }
  // By default the list draws the item itself.
  virtual void PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State);
  virtual void MouseDown(TObject* /*List*/, int /*Index*/, TMouseButton /*Button*/, TShiftState /*Shift*/,
                         TPoint /*P*/) {}
  virtual void MouseMove(TObject* /*List*/, int /*Index*/, TShiftState /*Shift*/, TPoint /*P*/) {}
  virtual void MouseUp(TObject* List, int Index, TMouseButton /*Button*/, TShiftState /*Shift*/, TPoint /*P*/,
                       bool& Close) {
    Close = ClosesOnClick(List, Index);
  }
  virtual void KeyPress(TObject* /*List*/, int /*Index*/, char& /*Key*/, TShiftState /*Shift*/, bool& /*Flag*/) {}
  virtual bool ClosesOnClick(TObject* /*List*/, int /*Index*/) { return true; }
  virtual void Execute(TObject* /*List*/, int /*Index*/) {}
};
