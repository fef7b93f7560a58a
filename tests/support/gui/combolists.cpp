/*
 * Drives an owner-drawn combo box through its measure and draw events and reports which items were
 * handled and which colours reached the screen. Temporary handlers record the item indexes while
 * ShotWhen pumps messages until all three colours show or its time runs out. The colours are then
 * counted again in the shot it returns.
 */
#include "tests/support/gui/combolists.h"

#include "platform/core/stringlist.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/gui/screen.h"

#include <algorithm>

namespace testsupport {

TOpenListDrawing DrawOpenList(TCustomComboBox* Combo) {
  static const TColor kColours[] = {clRed, clLime, clBlue};
  TOpenListDrawing d;
  Combo->OnMeasureItem = [&d](TWinControl*, int Index, int& Height) {
    d.Measured.push_back(Index);
    // Heights are 18, 20 and 22 for items 0, 1 and 2.
    Height = 18 + 2 * Index;
  };
  Combo->OnDrawItem = [&d, Combo](TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
    if (Index < 0 || Index > 2) return;
    if (!State.Contains(odComboBoxEdit)) d.Drawn.insert(Index);
    Combo->Canvas()->Brush()->SetColor(kColours[Index]);
    Combo->Canvas()->FillRect(Rect);
  };
  Combo->Items()->Clear();
  for (const char* s : {"red", "lime", "blue"}) Combo->Items()->Add(s);
  Combo->SetFocus();
  Combo->SetDroppedDown(true);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  RECT list{};
  if (GetComboBoxInfo(Combo->Handle(), &info) && info.hwndList) GetWindowRect(info.hwndList, &list);
  auto shown = [&list](const TScreenShot& s) {
    int n = 0;
    const std::vector<TColor> pixels = s.Pixels(list);
    // A colour counts as shown from 20 exactly matching pixels on; an empty list rectangle gives
    // 0.
    for (TColor c : kColours) n += std::count(pixels.begin(), pixels.end(), c) >= 20;
    return n;
  };
  d.Shown = shown(ShotWhen([&](const TScreenShot& s) { return shown(s) == 3; }));
  Combo->SetDroppedDown(false);
  Application->ProcessMessages();
  // Both handlers capture the local d by reference, so they must be gone before the function
  // returns.
  Combo->OnDrawItem = nullptr;
  Combo->OnMeasureItem = nullptr;
  return d;
}

}  // namespace testsupport
