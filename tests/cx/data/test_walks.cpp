// The data layer's lists that tell their entries of a change, swept through every change
// an entry may make while it is told: a controller's data-changed listeners, and the
// controllers that share a custom data source.
#include "cx/data/cxData.h"
#include "tests/cx/data/controller.h"
#include "tests/support/noticesweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using cxtest::TController;
using testsupport::TNoticeEntries;
using testsupport::TNoticeList;
using testsupport::TNoticeWorld;

// A controller of one column and three records, told of a change of a value.
TController* NewWalkedController() {
  TController* c = TController::New();
  c->AddColumn("n", TcxIntegerValueType::Class());
  c->Load({{Variant(1)}, {Variant(2)}, {Variant(3)}});
  return c;
}

void ChangeAValue(TcxCustomDataController* c) { c->SetValue(0, 0, Variant(c->GetValue(0, 0).AsInteger() + 1)); }

// The listeners are kept by the controller as an object and a method; the test's object
// for each is its entry.
class TListenersWorld : public TNoticeWorld {
 public:
  ~TListenersWorld() override { FreeObject(c_); }
  int Add(std::function<void()> Told) override {
    auto* o = new TObject;
    const int i = objects_.Keep(o);
    events_.push_back([Told](TObject*) { Told(); });
    c_->AddDataChangedListener(o, events_.back());
    return i;
  }
  void Free(int Entry) override {
    Remove(Entry);
    objects_.Free(Entry);
  }
  void Remove(int Entry) override {
    if (c_) c_->RemoveDataChangedListener(objects_[Entry], events_[static_cast<size_t>(Entry)]);
  }
  void FreeOwner() override { FreeAndNil(c_); }
  void Notify() override { ChangeAValue(c_); }

 private:
  TController* c_ = NewWalkedController();
  TNoticeEntries<TObject> objects_;
  std::vector<TNotifyEvent> events_;
};

// Records of a source in memory that several controllers show.
class TSharedRows : public TcxProviderDataSource {
  BRI_CLASS(TSharedRows, TcxProviderDataSource)
 public:
  std::vector<Variant> Rows{Variant(1), Variant(2), Variant(3)};
  void LoadRecordHandles() override {
    for (size_t i = 0; i < Rows.size(); ++i) AddRecordHandle(reinterpret_cast<TcxDataRecordHandle>(i + 1));
  }
  Variant GetValue(TcxDataRecordHandle h, TcxDataItemHandle) override {
    return Rows.at(reinterpret_cast<size_t>(h) - 1);
  }
};

// A controller whose provider counts the source's news once the controller has taken
// them in: a controller that frees itself there is done with them.
class TSharingController : public TController {
  BRI_CLASS(TSharingController, TController)
 public:
  explicit TSharingController(TComponent* AOwner = nullptr) : TController(AOwner) {}
  std::function<void()> Told;
  TcxCustomDataProviderClass GetDataProviderClass() override { return &TToldProvider::New; }

 private:
  class TToldProvider : public TcxCustomDataProvider {
   public:
    using TcxCustomDataProvider::TcxCustomDataProvider;
    static TcxCustomDataProvider* New(TcxCustomDataController* AOwner) { return new TToldProvider(AOwner); }
    void DataChanged(TcxDataChange AChange, int AItemIndex, int ARecordIndex) override {
      TcxCustomDataProvider::DataChanged(AChange, AItemIndex, ARecordIndex);
      if (auto& told = static_cast<TSharingController*>(DataController())->Told) told();
    }
  };
};

class TSharedSourceWorld : public TNoticeWorld {
 public:
  ~TSharedSourceWorld() override { FreeObject(source_); }
  int Add(std::function<void()> Told) override {
    auto* c = TcxCustomDataController::Create<TSharingController>(nullptr);
    c->AddColumn("n", TcxIntegerValueType::Class());
    c->Provider()->SetCustomDataSource(source_);
    c->Told = std::move(Told);
    return controllers_.Keep(c);
  }
  void Free(int Entry) override { controllers_.Free(Entry); }
  void Remove(int Entry) override { controllers_[Entry]->Provider()->SetCustomDataSource(nullptr); }
  void FreeOwner() override { FreeAndNil(source_); }
  void Notify() override { source_->DataChanged(); }

 private:
  TSharedRows* source_ = new TSharedRows;
  TNoticeEntries<TSharingController> controllers_;
};

// Before: a data-changed listener that removed another while it was told left the
// controller's walk calling the removed one, which the removal had freed.
TEST(DataLayerWalks, EveryListOfTheDataLayerThroughEveryChangeOfAnEntry) {
  const std::vector<TNoticeList> lists = {
      // Told as the controller delivers its changes, which goes on after, as it does after
      // its view's notices: a listener never frees the controller there.
      {"a controller's data-changed listeners", true, [] { return std::make_unique<TListenersWorld>(); }, false},
      {"the controllers of a shared source", true, [] { return std::make_unique<TSharedSourceWorld>(); }},
  };
  testsupport::SweepNoticeLists(lists);
}

}  // namespace
