// Seeded random sequences of a caller's steps on a data set alone, in memory and on a
// database table: open, close, append, insert, edit, post, cancel, delete, the moves,
// bookmarks, Locate, the filter, the sort and held controls, every field type with Null
// among the values; each step checked against a small model. The longer runs are
// scripts/sequences.sh's; each sequence they found stands below as a test of its own.
#include "tests/support/sequences/datasetsubject.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

std::unique_ptr<TSeqSubject> MakeDataSet(const TSeqStart& Start) { return std::make_unique<TSeqDataSetSubject>(Start); }

class DataSetSequences : public ::testing::Test {
 protected:
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(MakeDataSet, Start, Steps); }
};

// Empty, one, two, three records and more than a link's rows, in memory and on a table.
const TSeqStart kStarts[] = {{kInMemory, 0}, {kInMemory, 1},   {kInMemory, 2},   {kInMemory, 3},
                             {kInMemory, 8}, {kOnDatabase, 0}, {kOnDatabase, 3}, {kOnDatabase, 8}};

class DataSetSeeds : public DataSetSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(DataSetSeeds, StayWithTheModel) {
  RunFixedSeqSeeds("DataSetSequences", MakeDataSet, GetParam(), {1, 2, 3, 4, 5, 6, 7, 8}, 2000, 120);
}

INSTANTIATE_TEST_SUITE_P(Starts, DataSetSeeds, ::testing::ValuesIn(kStarts));

// A table past the records a query makes at once, read from the table's copy: a sort
// orders the places of the records still to come without making them, each made as it is
// shown, moved to or read, and anything that needs them all makes the rest. Seeds enough
// for a sort to come before such a step in many of them.
const TSeqStart kLargeStart{kOnDatabase, 1100};

TEST(DataSetLargeSeeds, StayWithTheModel) {
  std::vector<uint32_t> seeds(48);
  std::iota(seeds.begin(), seeds.end(), 1u);
  RunFixedSeqSeeds("DataSetSequences", MakeDataSet, kLargeStart, seeds, 2000, 40);
}

// Before: a release weighed no more than a hold and did nothing at no hold, so holds
// piled up and the controls, told nothing while held, went uncompared on most steps.
TEST(SeqMix, HoldsEndSoonAndTheUserKeepsAShare) {
  for (TSeqData data : {kInMemory, kOnDatabase}) {
    TSeqMix mix = DataSetMix(data);
    for (TSeqOp op : {kKeyDown, kKeyUp, kClickRow}) mix.Weights.push_back({op, 6});
    long steps = 0, free = 0, byUser = 0;
    int deepest = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      TSeqModel model({data, 3});
      std::mt19937 rng(seed);
      for (int i = 0; i < 400; ++i) {
        const TSeqStep step = NextSeqStep(rng, model, mix);
        if (step.Op >= kKeyDown) ++byUser;
        model.Apply(step);
        ++steps;
        if (model.Holds() == 0) ++free;
        deepest = std::max(deepest, model.Holds());
      }
    }
    SCOPED_TRACE(data == kInMemory ? "in memory" : "on a table");
    EXPECT_GT(free * 4, steps * 3) << free << " of " << steps << " steps free of holds";
    EXPECT_LE(deepest, 6);
    EXPECT_GT(byUser * 10, steps) << byUser << " of " << steps << " steps a user's";
  }
}

// Each thing a host compares is held to the share of steps it states: below it, or
// compared without a stated share, a run fails, naming the thing.
TEST(SeqShares, ARunComparingTooSeldomFails) {
  const struct {
    const char* what;
    std::map<std::string, long> compared;
    TSeqShares least;
    std::vector<std::string> shortOf;  // a piece of each line expected
  } cases[] = {
      {"at the share", {{"the view", 70}}, {{"the view", 70}}, {}},
      {"one step short", {{"the view", 69}}, {{"the view", 70}}, {"the view was compared on 69% of 100 steps"}},
      {"never", {}, {{"the view", 1}}, {"the view was compared on 0% of 100 steps, short of the 1%"}},
      {"without a share", {{"the view", 100}, {"the grid", 3}}, {{"the view", 95}}, {"the grid", "no share"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSeqTally tally;
    tally.Steps = 100;
    tally.Compared = c.compared;
    tally.Least = c.least;
    const std::vector<std::string> lines = tally.ShortShares();
    ASSERT_EQ(lines.size(), c.shortOf.empty() ? 0u : 1u);
    for (const std::string& piece : c.shortOf) EXPECT_NE(lines[0].find(piece), std::string::npos) << lines[0];
  }
  // Runs added keep the smaller share a host states of a thing.
  TSeqTally sum, other;
  sum.Least = {{"the view", 70}};
  other.Least = {{"the view", 60}, {"a link", 50}};
  sum.Add(other);
  EXPECT_EQ(sum.Least, (TSeqShares{{"the view", 60}, {"a link", 50}}));

  // Before, a share a host states for some starts only (a table where the book is on disk)
  // was taken of every start's steps, and a long run of mixed starts fell short of it.
  TSeqTally onDisk, inMemory;
  onDisk.Steps = inMemory.Steps = 100;
  onDisk.Compared = {{"the table", 45}};
  onDisk.Least = {{"the table", 45}};
  onDisk.StatedSteps = {{"the table", 100}};
  onDisk.Add(inMemory);
  EXPECT_TRUE(onDisk.ShortShares().empty()) << onDisk.ShortShares()[0];
  onDisk.Compared["the table"] = 44;
  ASSERT_EQ(onDisk.ShortShares().size(), 1u);
  EXPECT_NE(onDisk.ShortShares()[0].find("44% of 100 steps"), std::string::npos) << onDisk.ShortShares()[0];
}

// A host whose control is compared on every other step only, short of the share it states.
class THalfComparedSubject : public TSeqDataSetSubject {
 public:
  using TSeqDataSetSubject::TSeqDataSetSubject;
  std::vector<std::string> Differences(const TSeqModel& Model) override {
    if (++calls_ % 2 == 0) Counted("the control");
    return DataSetDifferences(Model);
  }
  TSeqShares LeastShares() const override {
    TSeqShares shares = TSeqDataSetSubject::LeastShares();
    shares["a link"] = 0;  // these few seeds hold the controls longer than most
    shares["the control"] = 70;
    return shares;
  }

 private:
  int calls_ = 0;
};

TEST(SeqShares, TheFixedSeedsFailAHostComparingTooSeldom) {
  const TSeqSubjectMaker make = [](const TSeqStart& Start) { return std::make_unique<THalfComparedSubject>(Start); };
  EXPECT_NONFATAL_FAILURE(RunFixedSeqSeeds("HalfCompared", make, {kInMemory, 3}, {1, 2, 3, 4}, 200, 200),
                          "the control was compared on 50% of");
}

// Before: a query's Refresh read its records anew under new bookmarks, and one kept before
// it named no record ("Record not found").
TEST_F(DataSetSequences, ABookmarkKeptOverARefreshNamesItsRecord) {
  const std::vector<TSeqSteps> between = {
      {},
      {{kEdit}, {kSetValue, 2, 3}, {kPost}},
      {{kAppend}, {kSetValue, 0, 50}, {kPost}},
      {{kInsert}, {kPost}},
      {{kLast}, {kDelete}},
      {{kFirst}, {kDelete}},
      {{kSort, 2}},
      {{kFilterText, 0}, {kFilterOn}},
  };
  // (records, the record kept)
  for (auto [records, at] : {std::pair{1, 1}, {3, 1}, {3, 3}, {8, 5}})
    for (const TSeqSteps& steps : between) {
      TSeqSteps all{{kRecNo, at}, {kKeepBookmark, 0}};
      all.insert(all.end(), steps.begin(), steps.end());
      all.insert(all.end(), {{kRefresh}, {kGotoBookmark, 0}, {kRefresh}, {kFirst}, {kGotoBookmark, 0}});
      SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
      Replay({kOnDatabase, records}, all);
    }
}

// Before: Refresh found an in-memory data set's record by its place, and stood on another
// once the records before it that the filter now refused had dropped out.
TEST_F(DataSetSequences, ARefreshStaysOnTheRecordItStoodOn) {
  for (int records : {1, 2, 3, 8})
    for (int filter : {0, 1, 3})
      for (int at : {1, 2, 3}) {
        const TSeqSteps steps{
            {kFilterText, filter}, {kFilterOn}, {kInsert}, {kPost},   {kEdit}, {kSetValue, 2, 6}, {kPost},
            {kRecNo, at},          {kRefresh},  {kNext},   {kRefresh}};
        SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
        Replay({kInMemory, records}, steps);
      }
}

TEST_F(DataSetSequences, Seed1788) {
  Replay({kInMemory, 8}, {{kFilterText, 3}, {kFilterOn}, {kInsert}, {kPost}, {kRecNo, 3}, {kRefresh}});
}

TEST_F(DataSetSequences, Seed1216) {
  Replay({kInMemory, 0}, {{kFilterText, 1},
                          {kAppend},
                          {kSetValue, 15, 0},
                          {kFilterOn},
                          {kInsert},
                          {kSetValue, 2, 4},
                          {kAppend},
                          {kPost},
                          {kMoveBy, -2},
                          {kNext},
                          {kRefresh}});
}

// Before: a record read again by a Refresh among those still to come took a serial of its
// own only once made, and a bookmark of it kept before named no record ("Record not found").
TEST_F(DataSetSequences, ABookmarkOfARecordStillToComeNamesItAfterARefresh) {
  Replay({kOnDatabase, 520}, {{kAppend}, {kDelete}, {kKeepBookmark, 1}, {kRefresh}, {kGotoBookmark, 1}});
}

// A Refresh of a sorted order whose last records were made as they were shown stays on the
// record it stood on, the records read again taken back and the rest made with serials of
// their own.
TEST_F(DataSetSequences, ARefreshOfASortedOrderMadeAsShownStaysOnItsRecord) {
  for (const TSeqOp move : {kLast, kPrior})
    for (const TSeqStep& sort : {TSeqStep{kSort, 1}, TSeqStep{kSort, 4}}) {
      const TSeqSteps steps{sort, {move}, {kKeepBookmark, 0}, {kRefresh}, {kFirst}, {kGotoBookmark, 0}};
      SCOPED_TRACE(SeqStepsText(steps));
      Replay({kOnDatabase, 1100}, steps);
    }
}

// scripts/sequences.sh runs it for as long as it is asked to.
TEST_F(DataSetSequences, DISABLED_LongRun) {
  std::vector<TSeqStart> starts(std::begin(kStarts), std::end(kStarts));
  starts.push_back(kLargeStart);
  if (!RunLongSeqSeeds("DataSetSequences", MakeDataSet, starts, 600))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

}  // namespace
