// The editor framework's hot paths: text laid out in rows and drawn (a paragraph of
// mixed Chinese and Latin text, wrapped, with an ellipsis and a selection), the solid
// brush cache against a brush made and deleted per fill, and a message sent through the
// three popup hooks while no popup is open, beside the same message without them.
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxEditPaintUtils.h"
#include "cx/editors/text/cxEditTextUtils.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/trace.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

namespace {

// The framework on the headless back end with the library's units started, once.
void StartOnce() {
  static const bool started = [] {
    UseDisplayBackend("headless");
    SetMessageTrace(false);
    RegisterStandardControlClasses();
    InitVcl();
    StartRegisteredUnits();
    return true;
  }();
  (void)started;
}

AnsiString Paragraph() {
  AnsiString s;
  for (int i = 0; i < 40; ++i) s += i % 2 ? "联系人的电话号码和拼音首字母 " : "The quick brown fox jumps ";
  return s;
}

// A bitmap to draw on, in the Chinese font.
TOwned<TBitmap> Surface() {
  StartOnce();
  TOwned<TBitmap> bmp(new TBitmap);
  bmp->SetSize(320, 240);
  bmp->Canvas()->Font()->SetName("宋体");
  return bmp;
}

void BM_MeasureWrappedParagraph(benchmark::State& state) {
  TOwned<TBitmap> bmp = Surface();
  const AnsiString text = Paragraph();
  for (auto _ : state) {
    TRect r(0, 0, 300, 10);
    benchmark::DoNotOptimize(DrawTextInRect(bmp->Canvas()->Handle(), text, r, cxtlWordBreak | cxtlCalcRect));
  }
}
BENCHMARK(BM_MeasureWrappedParagraph);

void BM_DrawClippedParagraph(benchmark::State& state) {
  TOwned<TBitmap> bmp = Surface();
  const AnsiString text = Paragraph();
  for (auto _ : state) {
    TRect r(10, 10, 310, 130);
    benchmark::DoNotOptimize(DrawTextInRect(bmp->Canvas()->Handle(), text, r, cxtlWordBreak | cxtlEndEllipsis, 30, 60,
                                            clHighlight, clHighlightText));
  }
}
BENCHMARK(BM_DrawClippedParagraph);

void BM_CachedSolidBrush(benchmark::State& state) {
  StartOnce();
  TColor c = 0;
  for (auto _ : state) {
    c = (c + 0x010203) & 0x7F7F7F;  // 128 colours go round
    benchmark::DoNotOptimize(GetCachedSolidBrush(c & 0x7F));
  }
}
BENCHMARK(BM_CachedSolidBrush);

void BM_MadeAndDeletedBrush(benchmark::State& state) {
  StartOnce();
  TColor c = 0;
  for (auto _ : state) {
    c = (c + 1) & 0x7F;
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(c));
    benchmark::DoNotOptimize(b);
    DeleteObject(b);
  }
}
BENCHMARK(BM_MadeAndDeletedBrush);

LRESULT Answer(HWND, UINT m, WPARAM w, LPARAM) { return m == WM_USER ? static_cast<LRESULT>(w) : 0; }

// With the units started the three hooks are installed; no popup is open.
void BM_SendMessageThroughIdleHooks(benchmark::State& state) {
  StartOnce();
  WNDCLASSA wc{};
  wc.lpfnWndProc = Answer;
  wc.lpszClassName = "EditorsBench";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "EditorsBench", "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(w, WM_USER, ++i, 0));
  state.SetLabel(OpenPopups() && OpenPopups()->Count() == 0 ? "hooks installed, no popup" : "?");
  DestroyWindow(w);
}
BENCHMARK(BM_SendMessageThroughIdleHooks);

}  // namespace

BENCHMARK_MAIN();
