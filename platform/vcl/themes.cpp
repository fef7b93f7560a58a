/*
 * Answers by asking the theme library at each call, caching nothing.
 */
#include "platform/vcl/themes.h"

bool ThemesEnabled() { return IsAppThemed() != FALSE; }
