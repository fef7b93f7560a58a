// What the SDL back end asks of Xlib itself on an X server (kept apart: Xlib's names clash
// with the window manager's).
#pragma once

#include <SDL.h>

// Shows a window that must not take the keyboard from the window the user is typing in.
// SDL hands the X input focus to every window it shows when no window manager runs; the
// focus goes back where it was. Elsewhere than on X the window is just shown.
void ShowWithoutFocus(SDL_Window* window);
