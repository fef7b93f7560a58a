// bare_window WIDTH HEIGHT [soft]: the start-up benchmarks' reference, a bare window of the
// desktop back end opened, painted white and presented by a program of its own that
// loads nothing but SDL: the window alone, without the contact book's image, libraries
// and static constructors, which are the program's own cost. With soft its surface is
// SDL's plain one, as the program's windows have it (SDL otherwise sets up an accelerated
// renderer behind the surface first). Then, as the probe reports, one byte 'r' goes to
// the descriptor named by BRISQUELL_PROBE_FD, followed by the processor time of all the
// process's threads so far in microseconds, on a line.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Report() {
  const char* fd = std::getenv("BRISQUELL_PROBE_FD");
  if (!fd) return true;
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const long long micros =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  const std::string line = "r" + std::to_string(micros) + "\n";
  return write(std::atoi(fd), line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (argc > 3 && std::strcmp(argv[3], "soft") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
  SDL_Window* w = SDL_CreateWindow("bare", 0, 0, std::atoi(argv[1]), std::atoi(argv[2]), SDL_WINDOW_SHOWN);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s) return 3;
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  SDL_UpdateWindowSurface(w);
  if (!Report()) return 5;
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
