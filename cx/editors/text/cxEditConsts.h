// The texts of the editor library. Every message and caption is read through
// cxGetResourceString, the one place where a translation list can replace it.
#pragma once

#include "platform/core/types.h"

inline AnsiString cxGetResourceString(const char* ResString) { return AnsiString(ResString); }
