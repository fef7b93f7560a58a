// The second control library's published controls and components that no registry
// lists (its editors, list boxes, page control, style and look-and-feel controllers ...),
// named apart: its headers and the grid's name constants alike.
#pragma once

#include "platform/core/object.h"

#include <vector>

namespace classtest {

std::vector<TClass> UnregisteredCxClasses();

}  // namespace classtest
