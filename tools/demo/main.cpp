// gdi_demo: shows the demo window through the SDL back end, or with --headless <png>
// renders it in memory and writes it as a PNG.
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tools/demo/demo_window.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--headless") == 0) {
    UseDisplayBackend("headless");
    HWND h = CreateDemoWindow(100, 100, false);
    if (!h) return 1;
    ProcessPendingMessages();
    if (!HeadlessBackend().SaveWindowPng(h, argv[2])) {
      std::fprintf(stderr, "gdi_demo: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: gdi_demo [--headless <png>]\n");
    return 2;
  }
  if (!UseDisplayBackend("sdl")) {
    std::fprintf(stderr, "gdi_demo: %s\n", DisplayBackendError().c_str());
    return 2;
  }
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  if (!CreateDemoWindow(work.Left + (work.Width() - kDemoClientWidth) / 2,
                        work.Top + (work.Height() - kDemoClientHeight) / 2, true))
    return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
