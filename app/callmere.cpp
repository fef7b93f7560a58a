// callmere: the contact book. The program directory holds the database and the settings.
#include "app/main.h"
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/host/host.h"
#include "platform/win/sessionend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void NoDesktop(const std::string& why) {
  std::fprintf(stderr, "%s: the contact book needs a desktop session.\n", why.c_str());
}

}  // namespace

int main() {
  // A logout, a shutdown or a closed terminal closes the book as the user's close does,
  // from the message loop: first, so that none comes before it is caught.
  CatchSessionEndSignals();
  SetCurrentDir(ExtractFileDir(ParamStr0()));
  // Before the start-up's threads, which make the display's start dearer.
  PrepareDisplayBackend("sdl");
  BeginStartUp();

  // The framework starts while the desktop does; one that does not answer is found there.
  if (!UseDisplayBackend("sdl", NoDesktop)) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl))
      std::fprintf(stderr,
                   "No display is available (DISPLAY/WAYLAND_DISPLAY not set): the contact book needs a "
                   "desktop session.\n");
    else NoDesktop(DisplayBackendError());
    return 2;
  }

  int status = 0;
  try {
    if (StartProgram()) Application->Run();
  } catch (Exception& e) {
    std::fprintf(stderr, "callmere: %s\n", AnsiToUtf8(e.Message()).c_str());
    status = 1;
  }
  DoneVcl();
  FinishProgram();
  // The book is closed: what the user copied goes to the desktop's clipboard manager
  // now, not in the exit handlers, where what the hand-over uses was already gone.
  EndDisplayBackend();
  return status;
}
