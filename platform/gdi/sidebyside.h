// Work on large pictures split into parts that a few helper threads take side by side.
#pragma once

#include "platform/core/sidebyside.h"

namespace gdi {

using ::RunPartsSideBySide;

}  // namespace gdi
