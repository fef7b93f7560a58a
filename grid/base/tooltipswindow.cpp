#include "grid/base/tooltipswindow.h"

TRect TToolTipsWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData) {
  if (auto* font = static_cast<TFont*>(AData)) {
    Canvas()->Font()->Assign(font);
    Font()->Assign(font);
  }
  Canvas()->Font()->SetColor(clWindowText);
  return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}
