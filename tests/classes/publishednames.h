// The published names of the libraries' classes: what a form text may name for each, with
// the default a name has where one is given ("AutoSize=True": True or False, a number, an
// identifier of the property's enumeration or of the integer constants, a set in
// brackets). A class lists the names it publishes, its ancestors' among them.
#pragma once

#include "platform/core/object.h"

#include <vector>

namespace classtest {

struct TPublishedNames {
  TClass Class;
  const char* Names;
};

// The grid and framed libraries' classes, the auxiliary libraries' and the second control
// library's, each named apart: their headers name constants alike.
std::vector<TPublishedNames> PublishedNames();
std::vector<TPublishedNames> AuxPublishedNames();
std::vector<TPublishedNames> CxPublishedNames();

}  // namespace classtest
