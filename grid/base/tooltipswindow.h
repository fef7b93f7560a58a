// The hint window of the grids and editors that shows a text too long for its place: it
// measures and paints in the font handed to it as the hint data.
#pragma once

#include "platform/vcl/forms.h"

class TToolTipsWindow : public THintWindow {
  BRI_CLASS(TToolTipsWindow, THintWindow)
 public:
  explicit TToolTipsWindow(TComponent* AOwner) : THintWindow(AOwner) {}
  TRect CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData) override;
};
