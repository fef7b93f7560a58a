// The grids an in-memory query tells of its changed records, swept through every change
// a grid may make while it is told: leaving, freeing itself or another, adding one,
// freeing the query.
#include "grid/services/memtablequery.h"

#include "platform/data/adodb.h"
#include "tests/grid/services/fake_grid.h"
#include "tests/support/data/database.h"
#include "tests/support/noticesweep.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::TNoticeEntries;
using testsupport::TNoticeWorld;

class TToldGrid : public TFakeGridBase {
  BRI_CLASS(TToldGrid, TFakeGridBase)
 public:
  TToldGrid(TADOMemQueryEh* AQuery, std::function<void()> ATold) : query_(AQuery), told_(std::move(ATold)) {
    query_->RegisterEventReceiver(this);
  }
  ~TToldGrid() override { Leave(); }
  void Leave() {
    if (query_) query_->UnregisterEventReceiver(this);
    query_ = nullptr;
  }
  void Orphan() { query_ = nullptr; }
  void HostMemTableRecordChanged(int, int, int) override { told_(); }

 private:
  TADOMemQueryEh* query_;
  std::function<void()> told_;
};

class TReceiversWorld : public TNoticeWorld {
 public:
  TReceiversWorld() {
    const auto opened = testsupport::OpenScratchQuery(
        dir_.File("walks.db"), "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2);", "select a from t");
    con_ = opened.Connection;
    opened.Query->Free();
    opened.Source->Free();
    query_ = new TADOMemQueryEh(nullptr);
    query_->SetConnection(con_);
    query_->SetCursorType(ctStatic);
    query_->SQL()->SetText("select a from t");
    query_->Open();
  }
  ~TReceiversWorld() override {
    if (query_) FreeOwner();
    FreeObject(con_);
  }
  int Add(std::function<void()> Told) override { return grids_.Keep(new TToldGrid(query_, std::move(Told))); }
  void Free(int Entry) override { grids_.Free(Entry); }
  void Remove(int Entry) override { grids_[Entry]->Leave(); }
  // A grid learns of its query's end through its data link, which these have none of.
  void FreeOwner() override {
    grids_.OrphanAll();
    FreeAndNil(query_);
  }
  void Notify() override { query_->Refresh(); }

 private:
  testsupport::TTempDir dir_;
  TADOConnection* con_ = nullptr;
  TADOMemQueryEh* query_ = nullptr;
  TNoticeEntries<TToldGrid> grids_;
};

// Before: a grid told of the records' change that freed the query left the query's
// refresh going on over it.
TEST(QueryWalks, TheGridsOfAQueryThroughEveryChangeOfAGrid) {
  testsupport::SweepNoticeLists(
      {{"an in-memory query's grids", true, [] { return std::make_unique<TReceiversWorld>(); }}});
}

}  // namespace
