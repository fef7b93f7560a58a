// bare_window WIDTH HEIGHT [soft]: the start-up benchmarks' reference, a bare window of the
// desktop back end opened, painted white and presented by a program of its own that
// loads nothing but SDL: the window alone, without the contact book's image, libraries
// and static constructors, which are the program's own cost. With soft its surface is
// SDL's plain one, as the program's windows have it (SDL otherwise sets up an accelerated
// renderer behind the surface first). Then it reports as the probe does (ReportToProbe).
#include "bench/probe_report.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (argc > 3 && std::strcmp(argv[3], "soft") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, std::atoi(argv[1]), std::atoi(argv[2]), SDL_WINDOW_SHOWN);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s) return 3;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  SDL_UpdateWindowSurface(w);
  if (!ReportToProbe('r')) return 5;
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
