// The window manager's message paths with the message trace off, as every program runs
// them: a message sent to a window procedure, and one posted and dispatched.
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/win/trace.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

namespace {

LRESULT Answer(HWND, UINT m, WPARAM w, LPARAM) { return m == WM_USER ? static_cast<LRESULT>(w) : 0; }

HWND Window() {
  UseDisplayBackend("headless");
  SetMessageTrace(false);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Answer;
  wc.lpszClassName = "MessageBench";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "MessageBench", "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void BM_SendMessage(benchmark::State& state) {
  HWND w = Window();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(w, WM_USER, ++i, 0));
  DestroyWindow(w);
}
BENCHMARK(BM_SendMessage);

void BM_PostAndDispatch(benchmark::State& state) {
  HWND w = Window();
  MSG msg;
  for (auto _ : state) {
    PostMessageA(w, WM_USER, 1, 0);
    PeekMessageA(&msg, w, WM_USER, WM_USER, PM_REMOVE);
    benchmark::DoNotOptimize(DispatchMessageA(&msg));
  }
  DestroyWindow(w);
}
BENCHMARK(BM_PostAndDispatch);

}  // namespace

BENCHMARK_MAIN();
