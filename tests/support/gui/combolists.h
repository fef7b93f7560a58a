// The open list of an owner-drawn combo box, drawn through the control's own events.
#pragma once

#include "platform/vcl/stdctrls.h"

#include <set>
#include <vector>

namespace testsupport {

struct TOpenListDrawing {
  std::set<int> Drawn;        // the items OnDrawItem drew in the open list
  std::vector<int> Measured;  // the items OnMeasureItem measured
  int Shown = 0;              // the items whose colour the open list shows
};

// Fills Combo, owner-drawn on a shown form, with three items that OnDrawItem paints each
// in a colour of its own (and OnMeasureItem makes each taller than the one before), drops
// its list down and waits for the list to show those colours.
TOpenListDrawing DrawOpenList(TCustomComboBox* Combo);

}  // namespace testsupport
