// Painting layer benchmarks: full-surface fills and blits at 1920x1080, and text drawing
// and measuring in glyphs per second.
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Times fills, blits, text output and text measuring through the GDI calls, with the setup kept
// outside the timed loops. The drawing benchmarks paint on a Screen, an off-screen surface with
// its own device context, while the extent benchmark uses a measuring context alone. BlitBench and
// TextBench hold loops shared by several benchmarks, which differ in the raster operation or the
// text passed in. Rates come from bytes, glyphs or cells counted per iteration.
constexpr int kW = 1920, kH = 1080;

struct Screen {
  Screen() : surf(CreateSurface(kW, kH)), dc(CreateSurfaceDC(surf, POINT(0, 0), nullptr)) {}
  ~Screen() {
    // The context draws on the surface, so it goes first.
    DeleteSurfaceDC(dc);
    DestroySurface(surf);
  }
  // Must stay declared before dc: members are initialised in this order, and dc is created from
  // surf.
  TSurface* surf;
  HDC dc;
};

void BM_FillRect(benchmark::State& state) {
  Screen s;
  HBRUSH b = CreateSolidBrush(RGB(212, 208, 200));
  RECT r(0, 0, kW, kH);
  for (auto _ : state) {
    FillRect(s.dc, &r, b);
    // Makes the compiler treat the written pixels as observed, so the fill cannot be optimised
    // away.
    benchmark::ClobberMemory();
  }
  // Four bytes a pixel: 1920 * 1080 * 4 = 8,294,400 bytes an iteration.
  state.SetBytesProcessed(state.iterations() * int64_t(kW) * kH * 4);
  DeleteObject(b);
}
BENCHMARK(BM_FillRect);

void BM_FillRectComplexClip(benchmark::State& state) {
  Screen s;
  // A clip of many bands, as an update region of scattered cells is.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < 64; ++i) {
    // The factors scatter the 300x40 cells and the remainders wrap them: i = 20 gives left 1940 %
    // 1920 = 20 and top 1060, so that cell runs past the bottom edge.
    HRGN cell = CreateRectRgn((i * 97) % kW, (i * 53) % kH, (i * 97) % kW + 300, (i * 53) % kH + 40);
    CombineRgn(clip, clip, cell, RGN_OR);
    DeleteObject(cell);
  }
  SelectClipRgn(s.dc, clip);
  HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
  RECT r(0, 0, kW, kH);
  for (auto _ : state) {
    FillRect(s.dc, &r, b);
    benchmark::ClobberMemory();
  }
  DeleteObject(b);
  DeleteObject(clip);
}
BENCHMARK(BM_FillRectComplexClip);

void BlitBench(benchmark::State& state, DWORD rop) {
  Screen s;
  HDC mem = CreateCompatibleDC(s.dc);
  HBITMAP bmp = CreateCompatibleBitmap(s.dc, kW, kH);
  SelectObject(mem, bmp);
  RECT r(0, 0, kW, kH);
  // The source is painted once, before timing, so the loop measures the blit alone.
  FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  for (auto _ : state) {
    BitBlt(s.dc, 0, 0, kW, kH, mem, 0, 0, rop);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kW) * kH * 4);
  // The context goes before the bitmap, since GDI does not delete a bitmap still selected into a
  // context.
  DeleteDC(mem);
  DeleteObject(bmp);
}
void BM_BitBltSrcCopy(benchmark::State& state) { BlitBench(state, SRCCOPY); }
// SRCINVERT XORs the source in, so every second pass restores the destination.
void BM_BitBltSrcInvert(benchmark::State& state) { BlitBench(state, SRCINVERT); }
void BM_BitBltTernary(benchmark::State& state) { BlitBench(state, 0x00B8074A); }
BENCHMARK(BM_BitBltSrcCopy);
BENCHMARK(BM_BitBltSrcInvert);
BENCHMARK(BM_BitBltTernary);

HFONT Font(const char* face, int height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 bytes into the zeroed struct, so a longer name is cut but still
  // ends in a NUL.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// glyphs: characters in the text (a double-byte character counts once).
void TextBench(benchmark::State& state, const char* face, const char* text, int glyphs) {
  Screen s;
  HFONT f = Font(face, -12);
  SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  // TextOutA takes a length in bytes, which for Chinese text differs from the glyph count.
  int n = static_cast<int>(std::strlen(text));
  int y = 0;
  for (auto _ : state) {
    TextOutA(s.dc, 4, y, text, n);
    // Lines step down by 16 and stay below 1064, so a 16-pixel line fits: after 1056 comes 1072 %
    // 1064 = 8.
    y = (y + 16) % (kH - 16);
  }
  state.counters["glyphs/s"] = benchmark::Counter(double(state.iterations()) * glyphs, benchmark::Counter::kIsRate);
  DeleteObject(f);
}
void BM_TextOutLatin(benchmark::State& state) {
  TextBench(state, "Tahoma", "The quick brown fox jumps over the lazy dog 0123456789", 54);
}
void BM_TextOutChinese(benchmark::State& state) {
  TextBench(state, "宋体", "张三的电话号码是一三九零零零零零零零零，住在北京市海淀区中关村大街", 33);
}
BENCHMARK(BM_TextOutLatin);
BENCHMARK(BM_TextOutChinese);

void BM_DrawTextCell(benchmark::State& state) {
  Screen s;
  HFONT f = Font("宋体", -12);
  SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  const char* text = "张三 13900000000";
  RECT r(0, 0, 80, 18);
  for (auto _ : state) DrawTextA(s.dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // 14 is the whole text, two Chinese characters, a space and eleven digits, whether or not an
  // ellipsis cuts it.
  state.counters["glyphs/s"] = benchmark::Counter(double(state.iterations()) * 14, benchmark::Counter::kIsRate);
  DeleteObject(f);
}
BENCHMARK(BM_DrawTextCell);

// A page of a grid's cells as the grid draws them: each cell's text opaque and clipped to
// the cell, its fill with it, rows of a name, two numbers, an empty cell and a place.
void BM_ExtTextOutCells(benchmark::State& state) {
  Screen s;
  HFONT f = Font("宋体", -12);
  SelectObject(s.dc, f);
  SetBkColor(s.dc, RGB(255, 255, 255));
  const char* texts[] = {"张小三", "13897668743", "13746104135", "", "师范大学附属中学"};
  // Runs parallel to texts: entry c is the width of column c, and the loop bound of 5 must match
  // both arrays.
  const int widths[] = {40, 74, 74, 40, 96};
  int cells = 0;
  for (auto _ : state) {
    for (int row = 0; row < 85; ++row) {
      // Rows are 11 apart and cells 10 high, leaving a one-pixel gap; the last row starts at 20 +
      // 84 * 11 = 944, still on the surface.
      const int y = 20 + row * 11;
      int x = 12;
      for (int c = 0; c < 5; ++c) {
        const RECT r(x, y, x + widths[c], y + 10);
        SetTextColor(s.dc, c == 0 ? RGB(0, 0, 255) : RGB(0, 0, 0));
        // The empty text goes through too: with length 0, ETO_OPAQUE still fills the rectangle.
        ExtTextOutA(s.dc, x + 2, y + 2, ETO_OPAQUE | ETO_CLIPPED, &r, texts[c],
                    static_cast<UINT>(std::strlen(texts[c])), nullptr);
        x += widths[c] + 1;
        ++cells;
      }
    }
  }
  state.counters["cells/s"] = benchmark::Counter(double(cells), benchmark::Counter::kIsRate);
  DeleteObject(f);
}
BENCHMARK(BM_ExtTextOutCells);

void BM_TextExtentChinese(benchmark::State& state) {
  HDC dc = CreateMeasureDC();
  HFONT f = Font("宋体", -12);
  SelectObject(dc, f);
  const char* text = "张三的电话号码是一三九零零零零零零零零";
  int n = static_cast<int>(std::strlen(text));
  SIZE sz;
  for (auto _ : state) {
    GetTextExtentPoint32A(dc, text, n, &sz);
    // Keeps the measured size in use, so the compiler cannot discard it.
    benchmark::DoNotOptimize(sz);
  }
  state.counters["glyphs/s"] = benchmark::Counter(double(state.iterations()) * 19, benchmark::Counter::kIsRate);
  DeleteDC(dc);
  DeleteObject(f);
}
BENCHMARK(BM_TextExtentChinese);

}  // namespace

BENCHMARK_MAIN();
