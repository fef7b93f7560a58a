// Process-wide, every windowed control answers WM_PRINTCLIENT through the framework's
// own handler bracketed by a save and a restore of the device context's state, from the
// unit's start-up to its exit.
#pragma once

#include "platform/vcl/controls.h"

// The framework's handler, saved at start-up; null when the table had no entry.
extern TMessageHandlerProc SavedPrintClientHandler;

// Replaces the WM_PRINTCLIENT entry of the table's own handlers (nothing when there is
// none), and puts the saved handler back.
void PatchPrintClientHandler(TDynamicTable& Table);
void RestorePrintClientHandler(TDynamicTable& Table);

// The unit's start-up and exit, on TWinControl's table.
void StartVxPrintClient();
void FinishVxPrintClient();
