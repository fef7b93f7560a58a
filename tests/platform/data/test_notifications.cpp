// A data set tells its sources and their links of every change by walking lists that
// what it tells may change under it: a link frees another link, frees itself, adds a
// link, or frees another source of the data set, in each kind of notification.
#include "platform/data/db.h"
#include "tests/platform/data/acting_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using datatest::TActingLink;

// Counts the data events it is told of.
class TCountingLink : public TDataLink {
 public:
  explicit TCountingLink(int Buffers = 1) { SetBufferCount(Buffers); }
  int Told = 0;

 protected:
  void DataEvent(TDataEvent Event, NativeInt Info) override {
    ++Told;
    TDataLink::DataEvent(Event, Info);
  }
};

struct TKindCase {
  const char* Kind;
  std::function<void(TClientDataSet&)> Cause;
};

// Before: a walk read a link or source freed by one told before it (heap use after free).
TEST(DataLinkNotifications, ALinkMayFreeOrAddLinksOrSourcesWhileItIsTold) {
  const std::vector<TKindCase> kinds = {
      {"ActiveChanged", [](TClientDataSet& ds) { ds.Close(); }},
      {"EditingChanged", [](TClientDataSet& ds) { ds.Edit(); }},
      {"RecordChanged",
       [](TClientDataSet& ds) {
         ds.Edit();
         ds.FieldByName("s")->SetAsString("x");
       }},
      {"DataSetChanged", [](TClientDataSet& ds) { ds.Last(); }},
      {"DataSetScrolled", [](TClientDataSet& ds) { ds.Next(); }},
      {"LayoutChanged", [](TClientDataSet& ds) { ds.FieldByName("s")->SetIndex(0); }},
      {"UpdateData",
       [](TClientDataSet& ds) {
         ds.Edit();
         ds.Post();
       }},
      {"CheckBrowseMode", [](TClientDataSet& ds) { ds.CheckBrowseMode(); }},
      {"FocusControl", [](TClientDataSet& ds) { ds.FieldByName("s")->FocusControl(); }},
      {"DisabledStateChange", [](TClientDataSet& ds) { ds.DisableControls(); }},
  };
  enum TAction { FreeOthers, FreeItself, AddLink, FreeOtherSource };
  const std::pair<TAction, const char*> actions[] = {{FreeOthers, "frees two older links"},
                                                     {FreeItself, "frees itself"},
                                                     {AddLink, "adds a link"},
                                                     {FreeOtherSource, "frees another source of the data set"}};

  for (const TKindCase& kind : kinds)
    for (const auto& [action, actionName] : actions) {
      SCOPED_TRACE(std::string(kind.Kind) + ": " + actionName);
      TClientDataSet ds(nullptr);
      ds.FieldDefs()->Add("n", ftInteger);
      ds.FieldDefs()->Add("s", ftString, 10);
      ds.CreateDataSet();
      for (int i = 0; i < 3; ++i) ds.AppendRecord({Variant(i), Variant(AnsiString("r"))});
      ds.First();
      auto* a = new TDataSource(nullptr);
      a->SetDataSet(&ds);
      auto* b = new TDataSource(nullptr);
      b->SetDataSet(&ds);
      // The walk goes newest first and single-record links before those of many records:
      // the actor is told first, the others after it.
      auto* watcher = new TCountingLink;
      auto* watcherOfMany = new TCountingLink(5);
      auto* victim = new TCountingLink;
      auto* victimOfMany = new TCountingLink(5);
      auto* watcherOfB = new TCountingLink;
      for (TDataLink* l : std::initializer_list<TDataLink*>{watcher, watcherOfMany, victim, victimOfMany})
        l->SetDataSource(a);
      watcherOfB->SetDataSource(b);
      auto* actor = new TActingLink;
      actor->SetDataSource(a);
      actor->On = kind.Kind;
      TCountingLink* added = nullptr;
      int watcherBefore = -1, watcherOfManyBefore = -1;
      actor->Act = [&](TActingLink* self) {
        watcherBefore = watcher->Told;
        watcherOfManyBefore = watcherOfMany->Told;
        switch (action) {
          case FreeOthers:
            FreeAndNil(victim);
            FreeAndNil(victimOfMany);
            break;
          case FreeItself:
            self->Free();
            actor = nullptr;
            break;
          case AddLink:
            added = new TCountingLink;
            added->SetDataSource(a);
            break;
          case FreeOtherSource: FreeAndNil(b); break;
        }
      };

      kind.Cause(ds);
      ASSERT_GE(watcherBefore, 0) << "the actor was told";
      EXPECT_GT(watcher->Told, watcherBefore) << "the walk went on past what was freed";
      EXPECT_GT(watcherOfMany->Told, watcherOfManyBefore);
      if (action == FreeOtherSource) {
        EXPECT_EQ(watcherOfB->DataSource(), nullptr);
        EXPECT_FALSE(watcherOfB->Active());
      }
      if (ds.ControlsDisabled()) ds.EnableControls();
      if (added) {
        // Told of what follows its coming.
        EXPECT_EQ(added->Active(), ds.Active());
        const int before = added->Told;
        if (!ds.Active()) ds.Open();
        ds.First();
        EXPECT_GT(added->Told, before);
      }
      for (TDataLink* l :
           std::initializer_list<TDataLink*>{watcher, watcherOfMany, victim, victimOfMany, watcherOfB, actor, added})
        FreeObject(l);
      FreeObject(b);
      a->Free();
    }
}

}  // namespace
