// Regular-expression masks: a 1,000-character text typed into a compiled mask, one
// character at a time as the mask editor feeds it, and all at once; and compiling a
// mask of the size the date editors build.
#include "cx/editors/text/cxRegExpr.h"

#include <benchmark/benchmark.h>

namespace {

struct TCase {
  const char* Mask;
  AnsiString Text;
};

// The masks and texts of 1,000 characters that each benchmark argument selects.
TCase Case(int64_t Index) {
  AnsiString local;
  for (int i = 0; local.size() < 990; ++i) local += i % 7 == 6 ? '.' : static_cast<char>('a' + i % 26);
  AnsiString chinese;
  for (int i = 0; i < 500; ++i) chinese += "中文";
  AnsiString digits;
  for (int i = 0; i < 1000; ++i) digits += static_cast<char>('0' + i % 10);
  switch (Index) {
    case 0: return {"\\w+(\\.\\w+)*@\\w+(\\.\\w+)+", local.substr(0, 990) + "@mail.cn"};
    case 1: return {"[啊-座]*", chinese};
    default: return {"(\\d{3}(-|/|\\s)?)*\\d?\\d?", digits};
  }
}

void BM_TypeThousandCharacters(benchmark::State& state) {
  const TCase c = Case(state.range(0));
  TcxRegExpr r;
  r.Compile(c.Mask);
  for (auto _ : state) {
    r.Restart();
    for (size_t i = 0, size = 0; i < c.Text.size(); i += size) {
      TcxRegExprChar ch = cxRegExprCharAt(c.Text, i, &size);
      if (!r.Feed(ch)) state.SkipWithError("a character was refused");
    }
    if (!r.InFinalState()) state.SkipWithError("the text is not complete");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TypeThousandCharacters)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_FeedTextThousandCharacters(benchmark::State& state) {
  const TCase c = Case(state.range(0));
  TcxRegExpr r;
  r.Compile(c.Mask);
  AnsiString accepted;
  for (auto _ : state) {
    r.Restart();
    r.FeedText(c.Text, accepted);
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FeedTextThousandCharacters)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A date-time mask with month names and smart words, as the format controller builds it.
void BM_CompileDateTimeMask(benchmark::State& state) {
  const char* mask =
      "((\\d\\d\\d\\d\\-((0?[1-9]|1[012])|('一月'|'二月'|'三月'|'四月'|'五月'|'六月'|'七月'|'八月'|'九月'|"
      "'十月'|'十一月'|'十二月'))\\-([012]?[1-9]|[123]0|31))' '(([01]?\\d|2[0-3])\\:[0-5]?\\d\\:[0-5]?\\d)?)|"
      "('today'|'yesterday'|'tomorrow'|'Sunday'|'Monday'|'Tuesday'|'Wednesday'|'Thursday'|'Friday'|"
      "'Saturday'|'first'|'second'|'third'|'fourth'|'fifth'|'sixth'|'seventh'|'bom'|'eom'|'now')"
      "((\\+|-)\\d(\\d(\\d\\d?)?)?)?";
  for (auto _ : state) {
    TcxRegExpr r;
    r.Compile(mask);
    benchmark::DoNotOptimize(r.IsCompiled());
  }
}
BENCHMARK(BM_CompileDateTimeMask)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
