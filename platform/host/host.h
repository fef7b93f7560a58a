// Choosing the display back end at start.
#pragma once

#include "platform/win/display.h"

#include <string>

// Makes the named back end ("headless" or "sdl") the window manager's; false when the
// name is unknown or the back end cannot start here (no display: "No display is
// available: ..."), with the reason in DisplayBackendError().
// With Unavailable, the desktop's start may go on beside the caller until the desktop is
// first needed; a display that does not answer is found only then, when Unavailable is told
// why (in DisplayBackendError's words) and the program ends with status 2.
bool UseDisplayBackend(const std::string& name, void (*Unavailable)(const std::string& why) = nullptr);
const std::string& DisplayBackendError();
// Does early, best before the program starts any thread, what the named back end's start
// does first and what costs more once threads run; UseDisplayBackend does the rest.
void PrepareDisplayBackend(const std::string& name);
// The end of the back end the program used, a step of its close before main returns: on
// the desktop a clipboard manager is first asked to keep what the user copied (three
// seconds at most), whatever the display does meanwhile. Nothing of the display is left
// to exit handlers.
void EndDisplayBackend();
