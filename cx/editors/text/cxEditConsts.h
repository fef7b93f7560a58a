// The texts of the editor library. Every message and caption is read through
// cxGetResourceString, so that a translation stands in for the built-in text.
#pragma once

#include "cx/base/cxClasses.h"
#include "platform/core/resstr.h"

inline AnsiString cxGetResourceString(const TResStringRec& ResString) { return GetTranslatedResString(&ResString); }
