// The lists of the data layer that tell their entries of a change, swept through every
// way a data set tells: a data set's sources, a source's links (the source or the data
// set freed as their owner), a connection's data sets; and a link that frees its source
// or its data set from each of its notifications.
#include "platform/data/adodb.h"
#include "platform/data/db.h"
#include "tests/platform/data/acting_link.h"
#include "tests/support/data/database.h"
#include "tests/support/noticesweep.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using datatest::TActingLink;
using testsupport::TNoticeEntries;
using testsupport::TNoticeList;
using testsupport::TNoticeWorld;

// A way the data set tells its sources and links: Prepare puts it where Cause tells; each
// Cause leaves it able to tell again.
struct TDataNotice {
  const char* Name;
  std::function<void(TClientDataSet&)> Prepare;
  std::function<void(TClientDataSet&)> Cause;
};

// Runs the steps in turn while the data set lives: what a step tells may free it.
void Steps(TClientDataSet& ds, std::initializer_list<std::function<void(TClientDataSet&)>> steps) {
  TGoneWatch alive(ds.WalkGuard());
  for (const auto& step : steps) {
    if (alive.Gone()) return;
    step(ds);
  }
}

void EditS(TClientDataSet& ds) {
  Steps(ds, {[](TClientDataSet& d) {
               if (d.State() == dsBrowse) d.Edit();
             },
             [](TClientDataSet& d) { d.FieldByName("s")->SetAsString(d.FieldByName("s")->AsString() + "x"); }});
}

const std::vector<TDataNotice>& DataNotices() {
  auto none = [](TClientDataSet&) {};
  static const std::vector<TDataNotice> notices = {
      {"Next", none, [](TClientDataSet& ds) { ds.Next(); }},
      {"Prior", [](TClientDataSet& ds) { ds.Last(); }, [](TClientDataSet& ds) { ds.Prior(); }},
      {"First", [](TClientDataSet& ds) { ds.MoveBy(2); }, [](TClientDataSet& ds) { ds.First(); }},
      {"Last", none, [](TClientDataSet& ds) { ds.Last(); }},
      {"RecNo", none, [](TClientDataSet& ds) { ds.SetRecNo(ds.RecNo() == 3 ? 1 : 3); }},
      {"Close", none,
       [](TClientDataSet& ds) {
         if (ds.Active()) ds.Close();
         else ds.Open();
       }},
      {"Open", [](TClientDataSet& ds) { ds.Close(); },
       [](TClientDataSet& ds) {
         if (ds.Active()) ds.Close();
         else ds.Open();
       }},
      {"Edit", none,
       [](TClientDataSet& ds) {
         if (ds.State() == dsEdit) ds.Cancel();
         else ds.Edit();
       }},
      {"Insert", none,
       [](TClientDataSet& ds) {
         if (ds.State() == dsInsert) ds.Cancel();
         else ds.Insert();
       }},
      {"Append", none,
       [](TClientDataSet& ds) {
         if (ds.State() == dsInsert) ds.Cancel();
         else ds.Append();
       }},
      {"Post", EditS,
       [](TClientDataSet& ds) {
         Steps(ds, {EditS, [](TClientDataSet& d) { d.Post(); }});
       }},
      {"Cancel", [](TClientDataSet& ds) { ds.Edit(); },
       [](TClientDataSet& ds) {
         Steps(ds, {[](TClientDataSet& d) {
                      if (d.State() == dsBrowse) d.Edit();
                    },
                    [](TClientDataSet& d) { d.Cancel(); }});
       }},
      {"Delete", none, [](TClientDataSet& ds) { ds.Delete(); }},
      {"Refresh", none, [](TClientDataSet& ds) { ds.Refresh(); }},
      {"a field set", [](TClientDataSet& ds) { ds.Edit(); }, EditS},
      {"EnableControls", none,
       [](TClientDataSet& ds) {
         Steps(ds, {[](TClientDataSet& d) { d.DisableControls(); }, [](TClientDataSet& d) { d.EnableControls(); }});
       }},
      {"CheckBrowseMode", EditS,
       [](TClientDataSet& ds) {
         Steps(ds, {EditS, [](TClientDataSet& d) { d.CheckBrowseMode(); }});
       }},
  };
  return notices;
}

TClientDataSet* NewDataSet() {
  auto* ds = new TClientDataSet(nullptr);
  ds->FieldDefs()->Add("n", ftInteger);
  ds->FieldDefs()->Add("s", ftString, 20);
  ds->CreateDataSet();
  for (int i = 0; i < 5; ++i) ds->AppendRecord({Variant(i), Variant(AnsiString("r"))});
  ds->First();
  return ds;
}

// A data set's sources, told through their events.
class TSourcesWorld : public TNoticeWorld {
 public:
  explicit TSourcesWorld(const TDataNotice& Notice) : notice_(Notice) { notice_.Prepare(*ds_); }
  ~TSourcesWorld() override { FreeObject(ds_); }
  int Add(std::function<void()> Told) override {
    auto* s = new TDataSource(nullptr);
    s->SetDataSet(ds_);
    // Told from now on: joining told it already.
    s->OnDataChange = [Told](TObject*, TField*) { Told(); };
    s->OnStateChange = [Told](TObject*) { Told(); };
    return sources_.Keep(s);
  }
  void Free(int Entry) override { sources_.Free(Entry); }
  void Remove(int Entry) override {
    TDataSource* s = sources_[Entry];
    s->OnDataChange = nullptr;
    s->OnStateChange = nullptr;
    s->SetDataSet(nullptr);
  }
  void FreeOwner() override { FreeAndNil(ds_); }
  void Notify() override { notice_.Cause(*ds_); }

 private:
  const TDataNotice& notice_;
  TClientDataSet* ds_ = NewDataSet();
  TNoticeEntries<TDataSource> sources_;
};

// Counts what it is told once it has handled it.
class TToldLink : public TDataLink {
 public:
  explicit TToldLink(std::function<void()> ATold, int Buffers) : told_(std::move(ATold)) { SetBufferCount(Buffers); }

 protected:
  void DataEvent(TDataEvent Event, NativeInt Info) override {
    TDataLink::DataEvent(Event, Info);
    // Last: the link may be gone after it.
    told_();
  }

 private:
  std::function<void()> told_;
};

// A source's links, single-record and many-record ones in turn (the source tells them
// in two passes); the owner freed is the source or, up the stack, the data set.
class TLinksWorld : public TNoticeWorld {
 public:
  TLinksWorld(const TDataNotice& Notice, bool FreeDataSet) : notice_(Notice), freeDataSet_(FreeDataSet) {
    source_->SetDataSet(ds_);
    notice_.Prepare(*ds_);
  }
  ~TLinksWorld() override {
    FreeObject(source_);
    FreeObject(ds_);
  }
  int Add(std::function<void()> Told) override {
    auto* l = new TToldLink(std::move(Told), links_.Count() % 2 ? 3 : 1);
    l->SetDataSource(source_);
    return links_.Keep(l);
  }
  void Free(int Entry) override { links_.Free(Entry); }
  void Remove(int Entry) override { links_[Entry]->SetDataSource(nullptr); }
  void FreeOwner() override {
    if (freeDataSet_) FreeAndNil(ds_);
    else FreeAndNil(source_);
  }
  void Notify() override { notice_.Cause(*ds_); }

 private:
  const TDataNotice& notice_;
  bool freeDataSet_;
  TClientDataSet* ds_ = NewDataSet();
  TDataSource* source_ = new TDataSource(nullptr);
  TNoticeEntries<TToldLink> links_;
};

// A connection's data sets, told as it closes them.
class TConnectionWorld : public TNoticeWorld {
 public:
  TConnectionWorld() {
    const AnsiString file = dir_.File("walks.db");
    testsupport::CreateDatabase(file, "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    con_->SetLoginPrompt(false);
    con_->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";");
    con_->Open();
  }
  ~TConnectionWorld() override { FreeObject(con_); }
  int Add(std::function<void()> Told) override {
    auto* q = new TADOQuery(nullptr);
    q->SetConnection(con_);
    q->SQL()->SetText("select a from t");
    told_.push_back(std::make_shared<std::function<void()>>(std::move(Told)));
    auto told = told_.back();
    q->AfterClose = [told](TDataSet*) {
      if (*told) (*told)();
    };
    // One added while the connection closes waits for the next opening.
    if (!closing_) q->Open();
    return queries_.Keep(q);
  }
  void Free(int Entry) override { queries_.Free(Entry); }
  void Remove(int Entry) override {
    *told_[static_cast<size_t>(Entry)] = nullptr;
    queries_[Entry]->SetConnection(nullptr);
  }
  void FreeOwner() override { FreeAndNil(con_); }
  void Notify() override {
    if (!con_->Connected()) {
      con_->Open();
      for (int i = 0; i < queries_.Count(); ++i)
        if (TADOQuery* q = queries_[i]; q && q->Connection() == con_) q->Open();
    }
    closing_ = true;
    con_->Close();
    closing_ = false;
  }

 private:
  testsupport::TTempDir dir_;
  TADOConnection* con_ = new TADOConnection(nullptr);
  std::vector<std::shared_ptr<std::function<void()>>> told_;
  TNoticeEntries<TADOQuery> queries_;
  bool closing_ = false;
};

// Before: a source whose OnDataChange freed the data set on Next left MoveBy reading the
// freed data set, and one whose OnStateChange freed it on Close crashed in the close's
// clearing of its records; a link that freed its source or data set read freed memory
// in every kind of notification.
TEST(DataWalks, EveryListOfTheDataLayerInEveryWayADataSetTells) {
  std::vector<TNoticeList> lists;
  for (const TDataNotice& n : DataNotices()) {
    lists.push_back({std::string("a data set's sources told of ") + n.Name, false,
                     [&n] { return std::make_unique<TSourcesWorld>(n); }});
    lists.push_back({std::string("a source's links told of ") + n.Name, false,
                     [&n] { return std::make_unique<TLinksWorld>(n, false); }});
    lists.push_back({std::string("a source's links told of ") + n.Name + ", the data set freed", false,
                     [&n] { return std::make_unique<TLinksWorld>(n, true); }});
  }
  lists.push_back({"a connection's data sets", true, [] { return std::make_unique<TConnectionWorld>(); }});
  testsupport::SweepNoticeLists(lists);
}

// Before: a link's routines went on after the notification that freed its source or its
// data set (the editing state after the active one, the end of an update, Edit's answer).
TEST(DataWalks, ALinkFreesItsSourceOrItsDataSetFromEachOfItsNotifications) {
  const std::vector<std::pair<const char*, std::function<void(TClientDataSet&, TActingLink&)>>> kinds = {
      {"ActiveChanged", [](TClientDataSet& ds, TActingLink&) { ds.Close(); }},
      {"EditingChanged", [](TClientDataSet&, TActingLink& l) { EXPECT_FALSE(l.Edit()); }},
      {"RecordChanged", [](TClientDataSet& ds, TActingLink&) { EditS(ds); }},
      {"DataSetChanged", [](TClientDataSet& ds, TActingLink&) { ds.Last(); }},
      {"DataSetScrolled", [](TClientDataSet& ds, TActingLink&) { ds.Next(); }},
      {"LayoutChanged", [](TClientDataSet& ds, TActingLink&) { ds.FieldByName("s")->SetIndex(0); }},
      {"UpdateData",
       [](TClientDataSet& ds, TActingLink&) {
         EditS(ds);
         ds.Post();
       }},
      {"CheckBrowseMode", [](TClientDataSet& ds, TActingLink&) { ds.CheckBrowseMode(); }},
      {"FocusControl", [](TClientDataSet& ds, TActingLink&) { ds.FieldByName("s")->FocusControl(); }},
      {"DisabledStateChange", [](TClientDataSet& ds, TActingLink&) { ds.DisableControls(); }},
  };
  for (const auto& [kind, cause] : kinds)
    for (const bool dataSet : {false, true}) {
      SCOPED_TRACE(std::string(kind) + (dataSet ? ": frees the data set" : ": frees its source"));
      TClientDataSet* ds = NewDataSet();
      auto* source = new TDataSource(nullptr);
      source->SetDataSet(ds);
      auto* before = new TToldLink([] {}, 1);
      auto* link = new TActingLink;
      auto* after = new TToldLink([] {}, 3);
      before->SetDataSource(source);
      link->SetDataSource(source);
      after->SetDataSource(source);
      link->On = kind;
      link->Act = [&](TActingLink*) {
        if (dataSet) FreeAndNil(ds);
        else FreeAndNil(source);
      };
      cause(*ds, *link);
      EXPECT_FALSE(link->Act) << "the link was told";
      // What is left stands: links without a source, or on a source without a data set.
      for (TDataLink* l : std::initializer_list<TDataLink*>{before, link, after}) {
        EXPECT_FALSE(l->Active());
        EXPECT_EQ(l->DataSource(), source);
      }
      if (source) {
        EXPECT_EQ(source->DataSet(), nullptr);
      }
      for (TDataLink* l : std::initializer_list<TDataLink*>{before, link, after}) l->Free();
      FreeObject(source);
      FreeObject(ds);
    }
}

}  // namespace
