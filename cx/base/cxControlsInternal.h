// What the control unit's sources share among themselves.
#pragma once

#include "cx/base/cxControls.h"

// The settings controller's list of controls with scroll bars.
void RegisterForSystemMetrics(TcxControl* AControl);
void UnregisterForSystemMetrics(TcxControl* AControl);
// Its hidden window, while any control with scroll bars lives.
HWND SettingsControllerWindow();
// Ends every mouse tracking still running (at exit).
void StopAllMouseTracking();
// The user-interface library loaded at start-up, for the monitor functions.
HMODULE cxUser32Module();
