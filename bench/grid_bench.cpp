// The base grid at 1920x1080 with 100 columns and 1,000 rows of text cells: a full
// repaint, and a scroll by one row (window scrolling plus the uncovered row).
#include "grid/base/gridseh.h"

#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures painting and scrolling of a grid in a headless window. TScene starts the window system
// and VCL, shows a form filled by the grid and gives it the focus; its destructor takes this down
// again. Each iteration then invalidates or scrolls the grid and forces the paint, which reaches
// DrawCell for the cells drawn. Labels are made beforehand, so no number formatting is timed.
class TBenchGrid : public TCustomGridEh {
  BRI_CLASS(TBenchGrid, TCustomGridEh)
 public:
  explicit TBenchGrid(TComponent* AOwner) : TCustomGridEh(AOwner) {
    for (int i = 0; i < 1000; ++i) labels_.push_back(std::to_string(i));
  }
  int calls = 0;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState) override {
    ++calls;
    // Column 0 shows the row number, which needs the row count to stay within the 1,000 labels;
    // other columns mix row and column, so row 500, column 3 shows 3503 % 1000 = 503.
    const std::string& t = labels_[static_cast<size_t>(ACol == 0 ? ARow : (ARow * 7 + ACol) % 1000)];
    // The grid has filled the cell; the text goes on top.
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, t);
  }

 private:
  std::vector<std::string> labels_;
};

struct TScene {
  TScene() {
    UseDisplayBackend("headless");
    UseManualClock(true);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
    // Owned by Application, as the grid is by the form, hence no delete here.
    form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 1920, 1080);
    grid = new TBenchGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    grid->SetColCount(100);
    grid->SetRowCount(1000);
    grid->SetDefaultRowHeight(20);
    form->Show();
    SetActiveWindow(form->Handle());
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  ~TScene() {
    ::SetFocus(nullptr);
    form->Destroying();
    DoneVcl();
    ResetWindowManager();
  }
  TForm* form;
  TBenchGrid* grid;
};

void BM_GridPaintFullFrame(benchmark::State& state) {
  TScene s;
  HWND h = s.grid->Handle();
  for (auto _ : state) {
    InvalidateRect(h, nullptr, FALSE);
    // Paints at once instead of waiting for the message loop, so the work falls inside the
    // iteration.
    UpdateWindow(h);
  }
  state.counters["cells"] = s.grid->VisibleColumnCount() * s.grid->VisibleRowCount();
}
BENCHMARK(BM_GridPaintFullFrame)->Unit(benchmark::kMicrosecond);

void BM_GridScrollOneRow(benchmark::State& state) {
  TScene s;
  HWND h = s.grid->Handle();
  // Alternating directions keeps the grid near its top, so it never runs out of rows to scroll.
  bool down = true;
  for (auto _ : state) {
    s.grid->Perform(WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
    UpdateWindow(h);
    down = !down;
  }
  state.counters["drawn"] = double(s.grid->calls) / double(state.iterations());
}
BENCHMARK(BM_GridScrollOneRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
