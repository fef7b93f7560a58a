/*
 * Opens a window of its own class and paints a fixed picture in it on each WM_PAINT.
 * CreateDemoWindow sets the shared quit flag, registers the class if it is not there yet, then
 * shows and paints the window before returning. Later messages reach DemoProc through the message
 * loop, which the caller runs.
 */
#include "tools/demo/demo_window.h"

#include <cstring>

namespace {

constexpr const char* kClass = "BrisquellGdiDemo";
// One flag serves all demo windows: the latest CreateDemoWindow call decides for those already
// open too.
bool g_quitOnDestroy = false;

void Paint(HDC dc, const RECT& client) {
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &client, white);
  DeleteObject(white);

  HBRUSH red = CreateSolidBrush(kDemoRed);
  FillRect(dc, &kDemoRedBlock, red);
  DeleteObject(red);

  HBRUSH blue = CreateSolidBrush(RGB(30, 60, 200));
  HPEN navy = CreatePen(PS_SOLID, 2, RGB(0, 0, 90));
  HGDIOBJ oldBrush = SelectObject(dc, blue);
  HGDIOBJ oldPen = SelectObject(dc, navy);
  Ellipse(dc, 140, 20, 260, 90);
  // The old objects go back first, since a pen or brush must not be deleted while selected into a
  // device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(blue);
  DeleteObject(navy);

  HBRUSH green = CreateSolidBrush(RGB(20, 160, 60));
  oldBrush = SelectObject(dc, green);
  POINT tri[3] = {{330, 20}, {380, 90}, {280, 90}};
  Polygon(dc, tri, 3);
  SelectObject(dc, oldBrush);
  DeleteObject(green);

  HPEN dash = CreatePen(PS_DASH, 1, RGB(90, 90, 90));
  oldPen = SelectObject(dc, dash);
  MoveToEx(dc, 20, 100, nullptr);
  LineTo(dc, 380, 100);
  SelectObject(dc, oldPen);
  DeleteObject(dash);

  RECT panel{20, 112, 380, 240};
  DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT);

  SetBkMode(dc, TRANSPARENT);
  HFONT song = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  HGDIOBJ oldFont = SelectObject(dc, song);
  SetTextColor(dc, RGB(0, 0, 0));
  const char* title = "塔维智能电话本：图形演示";
  // The length counts bytes, not characters, so strlen fits the multibyte text.
  TextOutA(dc, 32, 122, title, static_cast<int>(std::strlen(title)));
  RECT body{32, 148, 368, 230};
  const char* text =
      "窗口、形状和文字由窗口管理器与 GDI 绘制，显示后端把它们送到屏幕上。"
      "Shapes and text drawn through GDI.";
  DrawTextA(dc, text, -1, &body, DT_WORDBREAK | DT_LEFT);
  SelectObject(dc, oldFont);
  DeleteObject(song);
}

LRESULT DemoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint clears the update region; without it WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      Paint(dc, client);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers everything
    case WM_DESTROY:
      if (g_quitOnDestroy) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND CreateDemoWindow(int x, int y, bool quitOnDestroy) {
  g_quitOnDestroy = quitOnDestroy;
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, kClass, &wc)) {
    wc.lpfnWndProc = DemoProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    if (!RegisterClassA(&wc)) return nullptr;
  }
  DWORD style = WS_OVERLAPPEDWINDOW;
  RECT r{x, y, x + kDemoClientWidth, y + kDemoClientHeight};
  // Grows the client rectangle to the whole window. For (100, 50) it starts as 100, 50 to 500,
  // 310; the frame and caption are added outside it, so the client corner stays at (x, y).
  AdjustWindowRectEx(&r, style, FALSE, 0);
  HWND h = CreateWindowExA(0, kClass, "GDI 演示", style, r.Left, r.Top, r.Width(), r.Height(), nullptr, nullptr,
                           nullptr, nullptr);
  if (h) {
    ShowWindow(h, SW_SHOWNORMAL);
    // Sends WM_PAINT directly, so the picture does not wait for the message loop.
    UpdateWindow(h);
  }
  return h;
}
