// The drawing and metric routines behind the editors' view data and view info.
#pragma once

#include "platform/core/types.h"

// The caption without accelerator ampersands: "&x" keeps x ("&&" gives one "&"); an
// ampersand at the very end becomes "_".
AnsiString RemoveAccelChars(const AnsiString& ACaption);
