// callmere: the contact book. Its windows come later; for now the program opens its one
// window on the desktop and runs until that window is closed.
#include "platform/core/sysutils.h"
#include "platform/host/host.h"
#include "platform/win/winuser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kMainClass = "TCallmereMain";

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      RECT r;
      GetClientRect(hwnd, &r);
      InflateRect(&r, -16, -16);
      const char* text = "电话本正在建设中，目前只有这一个窗口。";
      DrawTextA(dc, text, -1, &r, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
      SelectObject(dc, old);
      DeleteObject(font);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main() {
  // the program directory holds the database and the settings
  SetCurrentDir(ExtractFileDir(ParamStr0()));

  if (!UseDisplayBackend("sdl")) {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl))
      std::fprintf(stderr,
                   "No display is available (DISPLAY/WAYLAND_DISPLAY not set): the contact book needs a "
                   "desktop session.\n");
    else
      std::fprintf(stderr, "%s: the contact book needs a desktop session.\n", DisplayBackendError().c_str());
    return 2;
  }

  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kMainClass;
  RegisterClassA(&wc);

  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int width = 640, height = 400;
  HWND main = CreateWindowExA(0, kMainClass, "塔维智能电话本", WS_OVERLAPPEDWINDOW,
                              work.Left + (work.Width() - width) / 2, work.Top + (work.Height() - height) / 2,
                              width, height, nullptr, nullptr, nullptr, nullptr);
  if (!main) return 1;
  ShowWindow(main, SW_SHOWNORMAL);
  UpdateWindow(main);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
