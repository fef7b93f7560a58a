// Choosing the display back end at start.
#pragma once

#include "platform/win/display.h"

#include <string>

// Makes the named back end ("headless") the window manager's; false when the name is
// unknown or the back end cannot start here.
bool UseDisplayBackend(const std::string& name);
