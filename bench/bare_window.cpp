// bare_window WIDTH HEIGHT [soft] [keys]: the start-up benchmarks' reference, a bare window
// of the desktop back end opened, painted white and presented by a program of its own that
// loads nothing but SDL: the window alone, without the contact book's image, libraries
// and static constructors, which are the program's own cost. With soft its surface is
// SDL's plain one, as the program's windows have it (SDL otherwise sets up an accelerated
// renderer behind the surface first). Then it reports as the probe does (ReportToProbe).
// With keys, the key benchmark's reference: the window takes the keyboard, its report
// names its place on the screen (left, top, width, height), and each key that comes
// fills it with another shade at once, until the desktop asks it to end.
#include "bench/probe_report.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  bool soft = false, keys = false;
  for (int i = 3; i < argc; ++i) {
    soft = soft || std::strcmp(argv[i], "soft") == 0;
    keys = keys || std::strcmp(argv[i], "keys") == 0;
  }
  if (soft) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, std::atoi(argv[1]), std::atoi(argv[2]), SDL_WINDOW_SHOWN);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s) return 3;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  SDL_UpdateWindowSurface(w);
  std::string place;
  if (keys) {
    // Where no window manager gives it the keyboard, the window takes it.
    SDL_SetWindowInputFocus(w);
    int x = 0, y = 0;
    SDL_GetWindowPosition(w, &x, &y);
    place = " " + std::to_string(x) + " " + std::to_string(y) + " " + argv[1] + " " + argv[2];
  }
  if (!ReportToProbe('r', place)) return 5;
  Uint8 shade = 255;
  for (SDL_Event e; keys && SDL_WaitEvent(&e) && e.type != SDL_QUIT;) {
    if (e.type != SDL_KEYDOWN) continue;
    shade = static_cast<Uint8>(shade + 96);
    s = SDL_GetWindowSurface(w);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, shade, shade, shade));
    SDL_UpdateWindowSurface(w);
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
