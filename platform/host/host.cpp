#include "platform/host/host.h"
#include "platform/host/headless.h"
#include "platform/host/sdl.h"

namespace {

std::string g_error;

}  // namespace

bool UseDisplayBackend(const std::string& name, void (*Unavailable)(const std::string& why)) {
  g_error.clear();
  if (name == "headless") {
    SetDisplayBackend(&HeadlessBackend());
    return true;
  }
  if (name == "sdl") {
    if (!SdlBackend().BeginStart(g_error, Unavailable)) return false;
    SetDisplayBackend(&SdlBackend());
    // The desktop is needed first when a window shows or its figures are read: the
    // framework's start goes on meanwhile.
    if (SdlBackend().Starting())
      SetDisplayStartPending([] { SdlBackend().FinishStart(); }, [] { SdlBackend().ConfirmStart(); });
    return true;
  }
  g_error = "Unknown display back end: " + name;
  return false;
}

void PrepareDisplayBackend(const std::string& name) {
  if (name == "sdl") SdlBackend().Prepare();
}

const std::string& DisplayBackendError() { return g_error; }

void EndDisplayBackend() { SdlBackend().End(); }
