// Colours by name with their descriptions (standard, palette and system colours); the
// descriptions are loaded at the unit's start-up and released at its exit.
#pragma once

#include "platform/vcl/graphics.h"

struct TMxColorName {
  TColor Value;
  const char* Name;
  AnsiString Description;
};

extern TMxColorName MxStandardColors[20];
extern TMxColorName MxPaletteColors[40];
extern TMxColorName MxSystemColors[30];

void LoadColorDescriptions();
void ReleaseColorDescriptions();
