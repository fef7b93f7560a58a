// The second control library's published controls and components that no registry
// lists (its editors, list boxes, page control, style and look-and-feel controllers ...),
// named apart: its headers and the grid's name constants alike.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/object.h"

#include <vector>

namespace classtest {

std::vector<TClass> UnregisteredCxClasses();

// A grid's views stand in no registry: the library's view classes leave their items'
// class to a concrete view. These are concrete views of each (and their items), to be
// registered by the sweep: a view in a grid, the same outside any grid, and their item.
std::vector<TClass> CxViewClasses();
// A view of cls as a form holds one: in a grid on the form, on a level of its own, with
// an item; null for a class that is no view.
TComponent* PlaceCxView(TClass cls, TComponent* form);

}  // namespace classtest
