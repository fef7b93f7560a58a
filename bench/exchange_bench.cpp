// Grid contents out and in: each export format over 1,000 and 10,000 records of six
// columns, the clipboard copy of all five at once, and the import of the text and the
// interchange format back into the grid.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/exchange/gridclipactions.h"
#include "grid/exchange/gridexport.h"
#include "grid/exchange/gridimport.h"

#include "platform/core/owned.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a shown grid over an in-memory data set of the given number of records, and takes it down
// again in the destructor. Its set-up and tear-down calls act on the whole process, so scenes must
// follow one another and never overlap; each benchmark function holds one, made before its timed
// loop.
struct TScene {
  explicit TScene(int Records) {
    UseDisplayBackend("headless");
    UseManualClock(true);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
    InitDBGridEhUnit();
    InitGridExchangeUnit();
    data->FieldDefs()->Add("name", ftString, 40);
    data->FieldDefs()->Add("note", ftString, 200);
    data->FieldDefs()->Add("amount", ftFloat);
    data->FieldDefs()->Add("qty", ftInteger);
    data->FieldDefs()->Add("born", ftDateTime);
    data->FieldDefs()->Add("active", ftBoolean);
    data->CreateDataSet();
    // Record 3, for example, holds "张三3", a note ending in 21, 3.75, 3, day 40003 and false. Each
    // note carries a tab and double quotes, characters that delimit fields or values in text
    // formats. The dates repeat after 3,000 records.
    for (int i = 0; i < Records; ++i)
      data->AppendRecord({Variant("张三" + IntToStr(i)), Variant("备注\t\"引号\" " + IntToStr(i * 7)),
                          Variant(i * 1.25), Variant(i), Variant::MakeDate(40000 + i % 3000), Variant(i % 2 == 0)});
    data->First();
    source->SetDataSet(data);
    form = new TForm(Application);
    form->SetBounds(0, 0, 1000, 600);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    grid->SetOptions(grid->Options() - dgTitles);  // the import reads back records only
    grid->SetDataSource(source);
    form->Show();
    // Handles the messages that showing the form left queued, so that work does not fall into the
    // first timed round.
    Application->ProcessMessages();
  }
  ~TScene() {
    // The form owns the grid and frees it too, so it goes first, while the source and data the
    // grid is bound to still exist.
    form->Free();
    source->Free();
    data->Free();
    DoneDBGridEhUnit();
    DoneVcl();
  }
  // These initialisers run before the constructor's body, so the data set and the source exist
  // before InitVcl is called.
  TClientDataSet* data = new TClientDataSet(nullptr);
  TDataSource* source = new TDataSource(nullptr);
  TForm* form = nullptr;
  TDBGridEh* grid = nullptr;
};

template <class TExporter>
void BM_Export(benchmark::State& state) {
  TScene scene(static_cast<int>(state.range(0)));
  TOwned<TMemoryStreamEh> out = MakeOwned<TMemoryStreamEh>();
  out->SetHalfGrowthStep(65536);
  for (auto _ : state) {
    // Emptied each round, so the size read after the loop is that of one export, not the sum of
    // all rounds.
    out->Clear();
    ExportGridToStream(TExporter::StaticClass(), scene.grid, out.get(), true);
  }
  // Counts records, not exports: 5 rounds over 1,000 records give 5,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(out->Size());
}
BENCHMARK_TEMPLATE(BM_Export, TDBGridEhExportAsText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, TDBGridEhExportAsUnicodeText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, TDBGridEhExportAsCSV)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, TDBGridEhExportAsRTF)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Export, TDBGridEhExportAsVCLDBIF)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CopyFiveFormats(benchmark::State& state) {
  TScene scene(static_cast<int>(state.range(0)));
  // Only the copy is timed; the scene is already built and shown.
  for (auto _ : state) CopyGridSelection(scene.grid, true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyFiveFormats)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Overwrites every record with what was exported from it.
template <class TExporter, class TImporter>
void BM_Import(benchmark::State& state) {
  TScene scene(static_cast<int>(state.range(0)));
  TOwned<TMemoryStream> in = MakeOwned<TMemoryStream>();
  ExportGridToStream(TExporter::StaticClass(), scene.grid, in.get(), true);
  // Two zero bytes close the stream, written once, outside the timing.
  in->WriteUInt16(0);
  for (auto _ : state) {
    // Writing leaves the position at the stream's end, so each round must rewind before it reads.
    in->SetPosition(0);
    ImportGridFromStream(TImporter::StaticClass(), scene.grid, in.get(), true);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The importer must read the format its paired exporter writes.
BENCHMARK_TEMPLATE(BM_Import, TDBGridEhExportAsText, TDBGridEhImportAsText)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Import, TDBGridEhExportAsVCLDBIF, TDBGridEhImportAsVCLDBIF)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
