// The framework's theme services over the theme library: whether the program's controls
// draw with visual styles.
#pragma once

#include "platform/uxtheme/uxtheme.h"

// Whether visual styles are in use now: a style is on and the program lets its controls
// be themed.
bool ThemesEnabled();
