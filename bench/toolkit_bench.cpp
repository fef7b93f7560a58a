// The grid toolkit: a full footer pass over 10,000 to 100,000 records against the one
// posted edit it keeps current without a pass, and a button face copied from the cache
// against one painted afresh.
#include "grid/base/dbsumlist.h"
#include "grid/base/editbuttons.h"

#include "platform/host/host.h"
#include "platform/vcl/forms.h"

#include <benchmark/benchmark.h>

namespace {

// A data set of N records, 0, 0.5, 1 and so on in one float column, with a sum, an average and a
// count over it. Both objects have no owner, so the destructor frees them.
struct TSums {
  explicit TSums(int N) {
    ds->FieldDefs()->Add("v", ftFloat);
    ds->CreateDataSet();
    for (int i = 0; i < N; ++i) ds->AppendRecord({Variant(i * 0.5)});
    ds->First();
    for (TGroupOperation op : {goSum, goAvg, goCount}) {
      auto* s = static_cast<TDBSum*>(sums->SumCollection()->Add());
      s->SetGroupOperation(op);
      s->SetFieldName("v");
    }
    // Attached last, so the producer is not yet listening while the N records are appended.
    sums->AttachDataSet(ds);
  }
  ~TSums() {
    // The producer goes first, while the data set it is attached to still exists.
    sums->Free();
    ds->Free();
  }
  TClientDataSet* ds = new TClientDataSet(nullptr);
  TDBSumListProducer* sums = new TDBSumListProducer(nullptr);
};

void BM_FooterFullPass(benchmark::State& state) {
  TSums s(static_cast<int>(state.range(0)));
  for (auto _ : state) s.sums->RecalculateAll();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FooterFullPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FooterPostedEdit(benchmark::State& state) {
  TSums s(static_cast<int>(state.range(0)));
  double v = 0;
  for (auto _ : state) {
    s.ds->Edit();
    // The value grows by one each round (1, 2, 3), so each post changes the record and the footer
    // has a difference to take in.
    s.ds->FieldByName("v")->SetAsFloat(v += 1);
    s.ds->Post();
  }
}
BENCHMARK(BM_FooterPostedEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

struct TCanvasScene {
  TCanvasScene() {
    UseDisplayBackend("headless");
    InitVcl();
    InitEditButtonsUnit();
    bmp->SetSize(64, 64);
  }
  ~TCanvasScene() {
    // Teardown mirrors the set-up: the bitmap goes while the toolkit is still up, then the button
    // unit, then the VCL beneath it.
    bmp->Free();
    DoneEditButtonsUnit();
    DoneVcl();
  }
  TBitmap* bmp = new TBitmap;
};

void BM_ButtonFaceFromCache(benchmark::State& state) {
  TCanvasScene scene;
  for (auto _ : state)
    DrawEditButtonFace(scene.bmp->Canvas(), TRect(0, 0, 17, 20), clWindow, bfkUpDown, 0, true, false, true, 0);
}
BENCHMARK(BM_ButtonFaceFromCache)->Unit(benchmark::kMicrosecond);

void BM_ButtonFacePainted(benchmark::State& state) {
  TCanvasScene scene;
  for (auto _ : state) {
    // Flushed inside the timed loop, so the figure includes the flush. The drawing arguments match
    // the cached benchmark's, which leaves the flush as the only difference between the two loops.
    FlushButtonFaceCache();
    DrawEditButtonFace(scene.bmp->Canvas(), TRect(0, 0, 17, 20), clWindow, bfkUpDown, 0, true, false, true, 0);
  }
}
BENCHMARK(BM_ButtonFacePainted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
