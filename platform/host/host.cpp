#include "platform/host/host.h"
#include "platform/host/headless.h"
#include "platform/host/sdl.h"

namespace {

std::string g_error;

}  // namespace

bool UseDisplayBackend(const std::string& name) {
  g_error.clear();
  if (name == "headless") {
    SetDisplayBackend(&HeadlessBackend());
    return true;
  }
  if (name == "sdl") {
    if (!SdlBackend().Start(g_error)) return false;
    SetDisplayBackend(&SdlBackend());
    return true;
  }
  g_error = "Unknown display back end: " + name;
  return false;
}

void PrepareDisplayBackend(const std::string& name) {
  if (name == "sdl") SdlBackend().Prepare();
}

const std::string& DisplayBackendError() { return g_error; }
