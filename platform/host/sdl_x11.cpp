#include "platform/host/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

void ShowWithoutFocus(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_ShowWindow(window);
    return;
  }
  Display* d = info.info.x11.display;
  Window before = 0;
  int revert = RevertToParent;
  XGetInputFocus(d, &before, &revert);
  SDL_ShowWindow(window);
  Window now = 0;
  int nowRevert = 0;
  XGetInputFocus(d, &now, &nowRevert);
  if (now == info.info.x11.window && before != now) {
    XSetInputFocus(d, before, revert, CurrentTime);
    XFlush(d);
  }
}
