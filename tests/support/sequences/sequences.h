// Seeded random sequences of the steps a caller takes on a data set (and a user at a
// control bound to it), each step checked against a small model: a vector of records with
// an order and a filter predicate, the current record, a state and the count of held
// controls. A sequence that goes wrong is cut down to the fewest steps that still go
// wrong and printed as a test to paste.
//
// A host (the data set alone, a grid, a table view) is a TSeqSubject: it performs each
// step on the thing under test and on the model, and names what differs between them. A
// host of other things (the details of a master's records) keeps a model of its own and
// draws its own steps.
#pragma once

#include "platform/core/types.h"
#include "platform/core/variant.h"
#include "platform/data/db.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

// clang-format off
// In rows by kind, as the table of their names in model.cpp stands: one a line would bury
// the kinds.
enum TSeqOp : int {
  // A caller's code on the data set.
  kOpen, kClose, kAppend, kInsert, kEdit, kSetValue, kPost, kCancel, kDelete,
  kFirst, kLast, kNext, kPrior, kMoveBy, kRecNo, kKeepBookmark, kGotoBookmark, kLocate,
  kFilterOn, kFilterOff, kFilterText, kFilterCase, kSort, kHold, kRelease, kRefresh,
  // A user at a control bound to it: keys, and a press on a row (A, from the top).
  kKeyDown, kKeyUp, kKeyPageDown, kKeyPageUp, kKeyCtrlHome, kKeyCtrlEnd, kKeyInsert,
  kKeyEscape, kKeyCtrlDelete, kClickRow,
  // A user at a table view's own filter (A which, B in code or by the filter builder), at
  // its filter box's buttons (A: close, activate) and at its sort (A which).
  kViewFilter, kViewFilterBox, kViewSort,
  // A user at the details of a master-detail pair (detail A; row B; value C, B for an
  // append) and at its master (row A).
  kDetailRow, kDetailEdit, kDetailInsert, kDetailAppend, kDetailDelete, kDetailPost,
  kDetailCancel, kMasterRow,
  kSeqOpCount
};
// clang-format on
// The filters and sorts a view host offers its kViewFilter and kViewSort steps.
constexpr int kSeqViewFilters = 5, kSeqViewSorts = 4;

// A step: the operation and its arguments (a field and a value, a distance, a slot ...).
struct TSeqStep {
  TSeqOp Op = kFirst;
  int A = 0;
  int B = 0;
  int C = 0;
};
using TSeqSteps = std::vector<TSeqStep>;

const char* SeqOpName(TSeqOp Op);
// "{kSetValue, 2, 1}"; a list as the initializer a test pastes.
std::string SeqStepText(const TSeqStep& Step);
std::string SeqStepsText(const TSeqSteps& Steps);

// The data sets the sequences run on: an in-memory one with a field of every type, and a
// query on a scratch database table with a column of every type it declares.
enum TSeqData : int { kInMemory, kOnDatabase };

// A field of the data sets: its name, type, size and the values a step writes into it
// (the first is Null); the first field ("id", integer) takes any number, which tells the
// records apart where a control shows them.
struct TSeqField {
  AnsiString Name;
  TFieldType Type = ftUnknown;
  int Size = 0;
  std::vector<Variant> Values;
  bool Locatable = false;  // values Locate is tried with
};
const std::vector<TSeqField>& SeqFields(TSeqData Data);
// The value step {kSetValue, Field, Value} writes, as the field reads it back.
Variant SeqValue(TSeqData Data, int Field, int Value);
// Whether two values of a field are the same value (numbers as numbers, texts as texts).
bool SameSeqValue(const Variant& A, const Variant& B);
std::string SeqValueText(const Variant& V);

// The filters and sort orders steps choose, as the data set is given them.
const std::vector<const char*>& SeqFilterTexts();
const std::vector<const char*>& SeqSortTexts();

// Where a sequence starts: the data set, and the records it holds, open, on the first; and
// a host's own choice of how its control starts (the key a lookup box shows, whether it
// has the focus), 0 where the host offers none.
struct TSeqStart {
  TSeqData Data = kInMemory;
  int Records = 0;
  int Setup = 0;
};

// What a step answers besides its error: Locate whether it found the record.
struct TSeqAnswer {
  std::string Error;  // the error the data set raises, "" for none
  int Found = -1;     // Locate: 1 found, 0 not; -1 for the other steps
  // A bookmark kept before the data set was closed and opened again may name its record
  // again: the data set may go to it (FindStale) instead of raising Error.
  int StaleSlot = -1;
};

// The small model: the records in the store's order, the visible ones in their order
// (filtered, sorted), the current one, the state, the new record of an insert, and the
// count of DisableControls.
class TSeqModel {
 public:
  struct TRow {
    int64_t Serial = 0;   // the model's own name of the record
    int64_t Created = 0;  // when it was first posted: a database gives its rows back so
    std::vector<Variant> Values;
  };

  explicit TSeqModel(const TSeqStart& Start);

  // A caller's step on the data set. The user's steps are not the model's: a host turns
  // them into these.
  TSeqAnswer Apply(const TSeqStep& Step);

  const TSeqStart& Start() const { return start_; }
  bool Active() const { return active_; }
  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }
  int Holds() const { return holds_; }
  // The visible records (not the new one), in order.
  int Count() const { return static_cast<int>(order_.size()); }
  const TRow& Visible(int Index) const;
  // What a control shows: the visible records with the new record in its place while
  // inserting, and the values being edited on the current one.
  std::vector<std::vector<Variant>> Shown() const;
  // The current record's index in Shown(); -1 without one.
  int Current() const { return active_ ? cur_ : -1; }
  // The current record's values (the new record's, the edited ones); null without one.
  const std::vector<Variant>* CurrentValues() const;
  // RecNo as the data set answers it: the new record takes the place of the one it goes
  // before.
  int RecNo() const;
  // Bof and Eof where their answer follows from the steps (a move to an end, First,
  // Last); unknown after steps that leave them to the data set.
  std::optional<bool> Bof() const { return bof_; }
  std::optional<bool> Eof() const { return eof_; }
  bool Filtered() const { return filtered_; }
  // An id no record has had.
  int FreshId() const { return freshId_; }

  // The steps a control's keys are made of, for the hosts: an open edit ended as a move
  // ends it, and a move to a record (its Serial) after that.
  // A control that moves the data set in its own way leaves Bof and Eof unknown.
  void EndEdit();
  void GoToRecord(int64_t Serial, bool FlagsKnown = true);
  // A control asked the data set for a record past an end, where the cursor stays.
  void EndsUnknown() { Unknown(); }
  // The data set went to the record a bookmark of a closed slot names (see TSeqAnswer).
  void FindStale(int Slot);

 private:
  void Open();
  void Close();
  void Post();
  void Cancel();
  void Delete();
  void Insert(bool AtEnd);
  void MoveTo(int Index);
  void MoveBy(int Distance);
  void Rebuild();
  bool Passes(const TRow& Row) const;
  int IndexOf(int64_t Serial) const;
  const TRow* RowOf(int64_t Serial) const;
  void Known(bool Bof, bool Eof) {
    bof_ = Bof;
    eof_ = Eof;
  }
  void Unknown();
  int FieldCount() const;

  TSeqStart start_;
  std::vector<TRow> store_;
  std::vector<int64_t> order_;
  int cur_ = -1;  // index in order_ (the new record's place while inserting)
  TDataSetState state_ = dsInactive;
  bool active_ = false;
  std::vector<Variant> edit_;
  bool modified_ = false;
  bool appending_ = false;
  int64_t insertFrom_ = 0;  // the record an insert began on
  int holds_ = 0;
  bool filtered_ = false;
  int filterText_ = 0;
  bool caseInsensitive_ = false;
  int sort_ = 0;
  std::optional<bool> bof_, eof_;
  // Slot -> serial, 0 for an empty bookmark, the serial negated for one kept before the
  // data set was closed.
  std::map<int, int64_t> bookmarks_;
  int64_t nextSerial_ = 1;
  int64_t nextCreated_ = 1;
  int freshId_ = 1;
};

// The steps a host offers and how often each is drawn.
struct TSeqMix {
  std::vector<std::pair<TSeqOp, int>> Weights;
  int Rows = 0;  // the rows a control shows, for the clicks
  // A host whose steps follow a model of its own draws them itself.
  std::function<TSeqStep(std::mt19937& Rng)> Draw;
};
// The caller's steps on the data set alone; with Sort where the data set sorts.
TSeqMix DataSetMix(TSeqData Data);
// Draws the next step for the model's state.
TSeqStep NextSeqStep(std::mt19937& Rng, const TSeqModel& Model, const TSeqMix& Mix);

// The least share of its steps, in percent, on which a host compares each thing under test
// with the model, by the name it counts the thing under (TSeqSubject::Counted): a harness
// whose steps leave a control uncompared finds nothing in it, and passes. The fixed seeds
// of a start, and a long run, fail where a thing was compared on fewer of their steps than
// its share, and where a thing was compared that the host states no share for.
using TSeqShares = std::map<std::string, int>;

// What a run looked at: its steps, those a user took at a control, and on how many steps
// each thing under test (the data set, a link, a control) was compared with the model,
// beside the shares the host states.
struct TSeqTally {
  long Steps = 0;
  long ByUser = 0;
  std::map<std::string, long> Compared;
  TSeqShares Least;
  // The steps of the seeds that state a share of each thing: a host may state one only for
  // some starts (a table only where the book is on disk), and the share is of their steps.
  std::map<std::string, long> StatedSteps;
  // Where both state a share of one thing, the smaller stays.
  void Add(const TSeqTally& Other);
  // "1200 steps, keys and clicks 21%; compared: the data set's state 100% (least 95%),
  // the view 77% (least 70%)".
  std::string Text() const;
  // Each thing compared on less than its share, or compared with no share stated: one
  // line each, empty when none.
  std::vector<std::string> ShortShares() const;
};

// A host under test.
class TSeqSubject {
 public:
  virtual ~TSeqSubject() = default;
  // Performs the step on the thing under test and on the model.
  virtual void Perform(const TSeqStep& Step, TSeqModel& Model) = 0;
  // What differs between them, one line each; empty when nothing does.
  virtual std::vector<std::string> Differences(const TSeqModel& Model) = 0;
  // The steps this host draws.
  virtual TSeqMix Mix() const = 0;
  // The least share of steps each thing it counts is compared on (TSeqShares), whatever
  // the start: chosen below what its fixed seeds reach in both builds, so that only a
  // check that stopped reading falls short. A host that stands on another states its whole
  // map: its steps change how often the other's things are compared too.
  virtual TSeqShares LeastShares() const = 0;

  // The comparisons made so far, by what was compared; the runner forgets those of the
  // start, which is no step.
  const std::map<std::string, long>& Compared() const { return compared_; }
  void ForgetCompared() { compared_.clear(); }

 protected:
  // Differences calls it for each thing it compared on this step.
  void Counted(const std::string& What) { ++compared_[What]; }

 private:
  std::map<std::string, long> compared_;
};
using TSeqSubjectMaker = std::function<std::unique_ptr<TSeqSubject>(const TSeqStart& Start)>;

// How a run ended: whether something differed, after how many steps, and what.
struct TSeqOutcome {
  bool Failed = false;
  size_t Step = 0;
  std::string What;
  TSeqTally Tally;
  // What a shorter sequence must still show to stand for the same fault: the first
  // line's subject ("current record", "crash" ...).
  std::string Kind() const;
};

// Runs the steps, each checked; stops at the first that differs.
TSeqOutcome RunSeqSteps(const TSeqSubjectMaker& Maker, const TSeqStart& Start, const TSeqSteps& Steps);
// Draws Count steps from Seed and runs them, each checked; Steps receives those run.
TSeqOutcome RunSeqSeed(const TSeqSubjectMaker& Maker, const TSeqStart& Start, uint32_t Seed, int Count,
                       TSeqSteps& Steps);
// The fewest steps of Steps that still fail as Failure did, each candidate run in a
// process of its own (a crash in one ends only that one).
TSeqSteps ShrinkSeqSteps(const TSeqSubjectMaker& Maker, const TSeqStart& Start, TSeqSteps Steps,
                         const TSeqOutcome& Failure);
// Runs the function in a child process: what it answers, or a crash or hang as the failure.
TSeqOutcome RunSeqIsolated(const std::function<TSeqOutcome()>& Run, bool Quiet);

// A failure as a test to paste into the host's test file: its seed, what went wrong at
// which step, the fixture's Replay with the start and the shortest steps.
std::string SeqFindingText(const std::string& Host, const TSeqStart& Start, uint32_t Seed, const TSeqSteps& Steps,
                           const TSeqOutcome& Failure);

// A test's own sequence: runs it, each step checked, and fails naming its steps and what
// differed after which.
void ExpectSeqSteps(const TSeqSubjectMaker& Maker, const TSeqStart& Start, const TSeqSteps& Steps);
// The fixed seeds of the test command: runs them, and fails with the shortest sequence of
// any that goes wrong, and with each share of the host's that the steps of those that went
// right fell short of. A step on the database's table writes through, so those sequences
// run OnDatabase steps rather than InMemory; both are cut for the sanitizer build.
void RunFixedSeqSeeds(const std::string& Host, const TSeqSubjectMaker& Maker, const TSeqStart& Start,
                      const std::vector<uint32_t>& Seeds, int InMemory, int OnDatabase);
// The longer runs of scripts/sequences.sh: while BRISQUELL_SEQUENCES_SECONDS last, seeds from
// BRISQUELL_SEQUENCES_SEED on, each in a process of its own over the starts given, every
// failure shrunk, printed and written to BRISQUELL_SEQUENCES_FINDINGS; the steps of those
// that went right are held to the host's shares. Answers false when the variables ask for
// no long run.
bool RunLongSeqSeeds(const std::string& Host, const TSeqSubjectMaker& Maker, const std::vector<TSeqStart>& Starts,
                     int Steps);

}  // namespace testsupport
