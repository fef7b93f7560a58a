// The footer aggregate engine on an in-memory data set: full passes, the incremental
// handlers, the chain of the application's own handlers, and virtual record numbers.
#include "grid/base/dbsumlist.h"

#include "platform/data/db.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A data set that cannot number its records itself.
class TUnsequencedDataSet : public TClientDataSet {
  BRI_CLASS(TUnsequencedDataSet, TClientDataSet)
 public:
  explicit TUnsequencedDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {}
  bool IsSequenced() const override { return false; }
};

class SumList : public ::testing::Test {
 public:
  void Open(TClientDataSet* d, std::initializer_list<Variant> values) {
    ds = d;
    ds->FieldDefs()->Add("v", ftFloat);
    ds->FieldDefs()->Add("name", ftString, 10);
    ds->CreateDataSet();
    int i = 0;
    for (const Variant& v : values) ds->AppendRecord({v, Variant(AnsiString("r") + IntToStr(++i))});
    ds->First();
  }
  void Engine(bool active = true) {
    sums = new TDBSumListProducer(nullptr);
    sum = Add(goSum, "v");
    avg = Add(goAvg, "v");
    countField = Add(goCount, "v");
    countAll = Add(goCount, "");
    sums->OnRecalcAll = TNotifyEvent(this, &SumList::RecalcAll);
    sums->SetActive(active);
    sums->AttachDataSet(ds);
  }
  TDBSum* Add(TGroupOperation op, const char* field) {
    auto* s = static_cast<TDBSum*>(sums->SumCollection()->Add());
    s->SetGroupOperation(op);
    s->SetFieldName(field);
    return s;
  }
  void RecalcAll(TObject*) { ++recalcs; }
  void AfterRecalcAll(TObject*) { ++afterRecalcs; }
  void Changed(TObject*) { ++changes; }
  void DefaultValue(TDataSet* D) { D->FieldByName("v")->SetAsFloat(7); }
  void Posted(TDataSet*) { ++posted; }
  void Edited(TDataSet*) { ++edited; }
  void TearDown() override {
    FreeObject(sums);
    FreeObject(ds);
  }
  static int64_t Raw(TDBSum* s) { return s->AggregateValue.Raw(); }

  TClientDataSet* ds = nullptr;
  TDBSumListProducer* sums = nullptr;
  TDBSum *sum = nullptr, *avg = nullptr, *countField = nullptr, *countAll = nullptr;
  int recalcs = 0, afterRecalcs = 0, changes = 0, posted = 0, edited = 0;
};

TEST_F(SumList, AFullPassSumsAveragesAndCountsSkippingNulls) {
  Open(new TClientDataSet(nullptr), {Variant(1.5), Null(), Variant(2.25)});
  ds->Next();
  const AnsiString here = ds->Bookmark();
  Engine();
  EXPECT_EQ(Raw(sum), 37500);
  EXPECT_EQ(Raw(avg), 18750);
  EXPECT_EQ(avg->NonNullCount, 2);
  EXPECT_EQ(Raw(countField), 20000);
  EXPECT_EQ(Raw(countAll), 30000);
  // The walk leaves the user's record where it was.
  EXPECT_EQ(ds->Bookmark(), here);
  EXPECT_FALSE(sums->RecalcInProgress());
  EXPECT_EQ(sums->SumCollection()->FindSum(goAvg, "V"), avg);
}

TEST_F(SumList, AveragesKeepFourDecimalsWithTiesToEven) {
  Open(new TClientDataSet(nullptr), {Variant(1.0), Variant(0.0001)});
  Engine();
  EXPECT_EQ(Raw(avg), 5000);  // 10,001 / 2 = 5,000.5
}

TEST_F(SumList, EditsInsertsAndDeletesAdjustTheTotalsWithoutAFullPass) {
  Open(new TClientDataSet(nullptr), {Variant(1.5), Null(), Variant(2.25)});
  Engine();
  const int passes = recalcs;
  // null -> 5
  ds->SetRecNo(2);
  ds->Edit();
  ds->FieldByName("v")->SetAsFloat(5);
  ds->Post();
  EXPECT_EQ(Raw(sum), 87500);
  EXPECT_EQ(avg->NonNullCount, 3);
  EXPECT_EQ(Raw(avg), 29167);  // 8.75 / 3
  EXPECT_EQ(Raw(countField), 30000);
  // 5 -> null
  ds->Edit();
  ds->FieldByName("v")->Clear();
  ds->Post();
  EXPECT_EQ(Raw(sum), 37500);
  EXPECT_EQ(avg->NonNullCount, 2);
  EXPECT_EQ(Raw(countField), 20000);
  // insert and post 4
  ds->Append();
  ds->FieldByName("v")->SetAsFloat(4);
  ds->Post();
  EXPECT_EQ(Raw(sum), 77500);
  EXPECT_EQ(Raw(countAll), 40000);
  EXPECT_EQ(Raw(countField), 30000);
  // insert and cancel
  ds->Append();
  ds->FieldByName("v")->SetAsFloat(100);
  ds->Cancel();
  EXPECT_EQ(Raw(sum), 77500);
  EXPECT_EQ(Raw(countAll), 40000);
  // delete 1.5
  ds->First();
  ds->Delete();
  EXPECT_EQ(Raw(sum), 62500);
  EXPECT_EQ(Raw(countAll), 30000);
  EXPECT_EQ(recalcs, passes);
}

TEST_F(SumList, ARecordInsertedWithADefaultIsCountedOnceWhenPosted) {
  Open(new TClientDataSet(nullptr), {Variant(1.0)});
  ds->OnNewRecord = TDataSetNotifyEvent(this, &SumList::DefaultValue);
  Engine();
  ds->Append();
  ds->Post();
  EXPECT_EQ(Raw(countField), 20000);
  EXPECT_EQ(Raw(countAll), 20000);
  EXPECT_EQ(Raw(sum), 80000);
}

TEST_F(SumList, DeletingTheLastValueOfAnAverageLeavesZero) {
  Open(new TClientDataSet(nullptr), {Variant(3.0), Null()});
  Engine();
  ds->First();
  ds->Delete();
  EXPECT_EQ(avg->NonNullCount, 0);
  EXPECT_EQ(Raw(avg), 0);
}

TEST_F(SumList, AFilterChangeRecalculatesOnTheNextScrollOnly) {
  Open(new TClientDataSet(nullptr), {Variant(1.0), Variant(2.0), Variant(3.0)});
  Engine();
  const int passes = recalcs;
  ds->Next();
  EXPECT_EQ(recalcs, passes);
  ds->SetFilter("v > 1");
  ds->SetFiltered(true);
  ds->First();
  EXPECT_GT(recalcs, passes);
  EXPECT_EQ(Raw(sum), 50000);
}

TEST_F(SumList, ExternalRecalcOnlyZeroesAndAsks) {
  Open(new TClientDataSet(nullptr), {Variant(1.0)});
  Engine();
  sums->OnAfterRecalcAll = TNotifyEvent(this, &SumList::AfterRecalcAll);
  sums->SumListChanged = TNotifyEvent(this, &SumList::Changed);
  const int passes = recalcs;
  sums->SetExternalRecalc(true);
  EXPECT_EQ(recalcs, passes + 1);
  EXPECT_EQ(afterRecalcs, 0);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(Raw(sum), 0);
}

TEST_F(SumList, AMissingFieldRaisesAndLeavesZeros) {
  Open(new TClientDataSet(nullptr), {Variant(1.0)});
  Engine();
  EXPECT_THROW(Add(goSum, "nosuch"), EDatabaseError);
  EXPECT_EQ(Raw(sum), 0);
  EXPECT_FALSE(sums->RecalcInProgress());
  // The misnamed item never stands in the way of the records themselves.
  ds->Edit();
  ds->FieldByName("v")->SetAsFloat(3);
  EXPECT_NO_THROW(ds->Post());
  EXPECT_EQ(Raw(sum), 20000);
  EXPECT_NO_THROW(ds->Delete());
  EXPECT_EQ(ds->RecordCount(), 0);
}

TEST_F(SumList, TheApplicationsHandlersStayInTheChain) {
  Open(new TClientDataSet(nullptr), {Variant(1.0)});
  ds->AfterPost = TDataSetNotifyEvent(this, &SumList::Posted);
  ds->AfterEdit = TDataSetNotifyEvent(this, &SumList::Edited);
  Engine(false);
  sums->SetActive(true);
  ds->Edit();
  ds->Post();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(edited, 1);
  // An inactive engine that is still hooked passes every event on, after-edit too.
  sums->SetActive(false);
  sums->HookDataSetEvents();
  ds->Edit();
  ds->Post();
  EXPECT_EQ(edited, 2);
  EXPECT_EQ(posted, 2);
  // A handler set after the engine took the event over survives the unhook.
  sums->SetActive(true);
  ds->AfterScroll = TDataSetNotifyEvent(this, &SumList::Edited);
  sums->SetActive(false);
  EXPECT_TRUE(ds->AfterScroll == TDataSetNotifyEvent(this, &SumList::Edited));
  EXPECT_TRUE(ds->AfterPost == TDataSetNotifyEvent(this, &SumList::Posted));
}

TEST_F(SumList, ClosingZeroesAndForgetsTheNumbers) {
  Open(new TUnsequencedDataSet(nullptr), {Variant(1.0), Variant(2.0)});
  Engine();
  sums->SetVirtualRecords(true);
  EXPECT_TRUE(sums->RecordNumbersAvailable());
  ds->Close();
  EXPECT_EQ(Raw(sum), 0);
  EXPECT_FALSE(sums->RecordNumbersAvailable());
  const int passes = recalcs;
  ds->Open();
  EXPECT_EQ(recalcs, passes + 1);
  EXPECT_TRUE(sums->RecordNumbersAvailable());
}

TEST_F(SumList, VirtualRecordsNumberAnUnsequencedDataSet) {
  Open(new TUnsequencedDataSet(nullptr), {Variant(10.0), Variant(20.0), Variant(30.0), Variant(40.0)});
  Engine();
  EXPECT_FALSE(sums->RecordNumbersAvailable());
  sums->SetVirtualRecords(true);
  ASSERT_TRUE(sums->RecordNumbersAvailable());
  EXPECT_EQ(sums->RecordCountForSums(), 4);
  ds->First();
  for (int i = 1; i <= 4; ++i, ds->Next()) EXPECT_EQ(sums->CurrentRecordNumber(), i);
  sums->MoveToRecordNumber(3);
  EXPECT_EQ(ds->FieldByName("v")->AsFloat(), 30.0);
  // A record inserted before the second one has no bookmark until it is posted; then it
  // takes its place in data-set order.
  sums->MoveToRecordNumber(2);
  ds->Insert();
  ds->FieldByName("v")->SetAsFloat(15);
  EXPECT_TRUE(sums->PendingInsert());
  ds->Post();
  EXPECT_FALSE(sums->PendingInsert());
  EXPECT_EQ(sums->RecordCountForSums(), 5);
  EXPECT_EQ(sums->CurrentRecordNumber(), 2);
  sums->MoveToRecordNumber(3);
  EXPECT_EQ(ds->FieldByName("v")->AsFloat(), 20.0);
  // Deleting drops the record's number.
  ds->Delete();
  EXPECT_EQ(sums->RecordCountForSums(), 4);
  sums->MoveToRecordNumber(3);
  EXPECT_EQ(ds->FieldByName("v")->AsFloat(), 30.0);
  // An insert that is cancelled leaves nothing behind.
  ds->Append();
  ds->Cancel();
  EXPECT_FALSE(sums->PendingInsert());
  EXPECT_EQ(sums->RecordCountForSums(), 4);
}

// The full pass walks the data set, whose AfterScroll handler is told of every step.
// Before: a handler that cleared the items had the walk read the freed items; one that
// closed the data set made the pass raise "Cannot perform this operation on a closed
// dataset"; one that moved the data set or changed its records made the walk count
// records twice or not at all.
TEST_F(SumList, AFullPassEndsWithTheSumsOfTheRecordsAsTheHandlersLeftThem) {
  struct TCase {
    const char* Name;
    std::function<void(SumList&, TDataSet*)> Do;
  };
  const TCase cases[] = {
      {"reads", [](SumList&, TDataSet* d) { (void)d->FieldByName("v")->AsFloat(); }},
      {"clears the items", [](SumList& t, TDataSet*) { t.sums->SumCollection()->Clear(); }},
      {"deletes an item", [](SumList& t, TDataSet*) { t.sums->SumCollection()->Delete(0); }},
      {"closes the data set", [](SumList&, TDataSet* d) { d->Close(); }},
      {"reopens the data set",
       [](SumList&, TDataSet* d) {
         d->Close();
         d->Open();
       }},
      {"moves to the first record", [](SumList&, TDataSet* d) { d->First(); }},
      {"moves to the last record", [](SumList&, TDataSet* d) { d->Last(); }},
      {"deletes the record", [](SumList&, TDataSet* d) { d->Delete(); }},
      {"appends a record",
       [](SumList&, TDataSet* d) {
         d->AppendRecord({Variant(100.0), Variant("new")});
       }},
      {"edits the record",
       [](SumList&, TDataSet* d) {
         d->Edit();
         d->FieldByName("v")->SetAsFloat(50);
         d->Post();
       }},
  };
  for (const TCase& c : cases)
    for (int at : {1, 2, 4, 5}) {  // the walk's First, its first Next, the last record, past it
      SCOPED_TRACE(std::string(c.Name) + " at scroll " + std::to_string(at));
      Open(new TClientDataSet(nullptr), {Variant(1.0), Null(), Variant(3.0), Variant(4.0)});
      ds->SetRecNo(2);
      int scrolls = 0;
      bool armed = false;
      ds->AfterScroll = [&](TDataSet* d) {
        if (armed && ++scrolls == at) c.Do(*this, d);
      };
      Engine();
      const AnsiString user = ds->Bookmark();
      armed = true;
      sums->RecalculateAll();
      armed = false;
      std::vector<int64_t> got;
      for (int i = 0; i < sums->SumCollection()->Count(); ++i) got.push_back(Raw(sums->SumCollection()->Items(i)));
      const bool userStays = ds->Active() && ds->BookmarkValid(user) && std::string(c.Name) != "reopens the data set";
      if (userStays) {
        EXPECT_EQ(ds->Bookmark(), user) << "the walk leaves the user's record where it was";
      }
      EXPECT_FALSE(sums->RecalcInProgress());
      sums->RecalculateAll();
      std::vector<int64_t> fresh;
      for (int i = 0; i < sums->SumCollection()->Count(); ++i) fresh.push_back(Raw(sums->SumCollection()->Items(i)));
      EXPECT_EQ(got, fresh);
      ds->AfterScroll = nullptr;
      FreeAndNil(sums);
      FreeAndNil(ds);
    }
}

// A handler that moves the data set or posts to it at every step never lets a walk end
// undisturbed: the pass walks again once and then ends.
TEST_F(SumList, AFullPassEndsWhenTheHandlerActsAtEveryStep) {
  Open(new TClientDataSet(nullptr), {Variant(1.0), Variant(2.0), Variant(3.0)});
  bool armed = false;
  int scrolls = 0;
  ds->AfterScroll = [&](TDataSet* d) {
    if (!armed || ++scrolls > 1000) return;
    d->Edit();
    d->FieldByName("name")->SetAsString("seen");
    d->Post();
  };
  Engine();
  armed = true;
  sums->RecalculateAll();
  EXPECT_LT(scrolls, 1000);
  EXPECT_EQ(Raw(sum), 60000);
  EXPECT_EQ(Raw(countAll), 30000);
}

}  // namespace
