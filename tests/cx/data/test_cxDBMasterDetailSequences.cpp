// Seeded random sequences on a master-detail pair: the groups of a small contact book as
// the master, and a detail controller for each group over one data set of every contact,
// ordered by group, in memory or on a database table. A user focuses rows of the details
// and of the master, and edits, inserts, appends, deletes, posts and cancels through the
// details; the caller's code moves the shared data set. After every step each detail shows
// the run of its group's records that the data set holds, the data set stands on the record
// the step names, in the state it leaves, and the records and the table hold what was
// written. Each sequence the longer runs of scripts/sequences.sh found stands below as a
// test.
#include "tests/cx/data/masterdetail.h"
#include "tests/support/data/database.h"
#include "tests/support/sequences/sequences.h"
#include "tests/support/tempdir.h"

#include "platform/data/adodb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cxtest;
using namespace testsupport;

constexpr int kGroups = 5;
const char* const kGroupNames[kGroups] = {"家人", "同事", "同学", "朋友", "邻居"};
// The group of each contact the start makes, in turn: 朋友 (4) has none.
const int kGroupOf[] = {1, 3, 1, 2, 3, 3, 5, 1, 3, 5, 2, 3};
const char* const kNames[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊",
                              "赵敏", "黄勇", "周杰", "吴倩", "徐明", "孙丽"};
// What a user types into a contact's name.
const char* const kTyped[] = {"改名", "新同事", "老同学", "邻家小妹"};
constexpr int kTypedCount = static_cast<int>(std::size(kTyped));

struct TContact {
  int Id = 0;
  std::string Name;
  int Group = 0;
  bool operator==(const TContact&) const = default;
};

std::string Text(const TContact& C) { return std::to_string(C.Id) + ":" + C.Name + "@" + std::to_string(C.Group); }
std::string Text(const std::vector<TContact>& AList) {
  std::string s;
  for (const TContact& c : AList) s += (s.empty() ? "" : " ") + Text(c);
  return "[" + s + "]";
}

// The contacts in the data set's order, its state and current record, and the open edit or
// insert with the detail that opened it. Each detail reads the run of its group's records
// that begins at the first of them, as its data set's end of records says.
class TPairModel {
 public:
  explicit TPairModel(int ARecords) {
    for (int i = 0; i < ARecords; ++i) {
      const size_t k = static_cast<size_t>(i) % std::size(kGroupOf);
      records.push_back({i + 1, kNames[k], kGroupOf[k]});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const TContact& a, const TContact& b) { return a.Group < b.Group; });
    nextId = ARecords + 1;
    cur = records.empty() ? -1 : 0;
  }

  // Where the run of the group's records begins, and its length.
  std::pair<int, int> Run(int AGroup) const {
    const auto first =
        std::find_if(records.begin(), records.end(), [&](const TContact& c) { return c.Group == AGroup; });
    const auto end = std::find_if(first, records.end(), [&](const TContact& c) { return c.Group != AGroup; });
    return {static_cast<int>(first - records.begin()), static_cast<int>(end - first)};
  }
  // What the detail of the group shows: its run, the open edit's values on the record it
  // edits, and its new record in its place.
  std::vector<TContact> Rows(int AGroup) const {
    const auto [first, count] = Run(AGroup);
    std::vector<TContact> rows(records.begin() + first, records.begin() + first + count);
    if (owner != AGroup) return rows;
    if (state == dsEdit)
      for (TContact& c : rows)
        if (c.Id == editing.Id) c = editing;
    if (state == dsInsert) rows.insert(rows.begin() + std::clamp(newRow, 0, static_cast<int>(rows.size())), editing);
    return rows;
  }
  // The id of the contact a detail's row shows.
  int IdOfRow(int AGroup, int ARow) const { return Rows(AGroup)[static_cast<size_t>(ARow)].Id; }
  // The index of the contact in the records; -1 for none (a new one).
  int IndexOf(int AId) const {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].Id == AId) return static_cast<int>(i);
    return -1;
  }
  bool Editing() const { return state == dsEdit || state == dsInsert; }
  // The data set's check before a move posts what is open: every open edit has a value. A
  // contact a table numbers takes the number after the highest.
  void Post() {
    if (state == dsEdit) records[static_cast<size_t>(cur)] = editing;
    if (state == dsInsert && editing.Id == 0) {
      for (const TContact& c : records) editing.Id = std::max(editing.Id, c.Id);
      ++editing.Id;
    }
    if (state == dsInsert) records.insert(records.begin() + cur, editing);
    state = dsBrowse;
    owner = 0;
  }
  void Cancel() {
    const bool inserting = state == dsInsert;
    state = dsBrowse;
    owner = 0;
    if (inserting) cur = records.empty() ? -1 : std::min(cur, static_cast<int>(records.size()) - 1);
  }
  void Delete(int AIndex) {
    records.erase(records.begin() + AIndex);
    cur = records.empty() ? -1 : std::min(AIndex, static_cast<int>(records.size()) - 1);
  }
  void MoveTo(int AIndex) { cur = records.empty() ? -1 : std::clamp(AIndex, 0, static_cast<int>(records.size()) - 1); }

  std::vector<TContact> records;
  TDataSetState state = dsBrowse;
  int cur = -1;          // the current record; while inserting, the place of the new one
  bool curKnown = true;  // false where the data set's own order of events decides
  int owner = 0;         // the group whose detail opened the edit or insert
  int newRow = 0;        // the row of the new record in its detail
  TContact editing;
  int nextId = 1;
};

struct TFieldOf {
  const char* Name;
  TFieldType Type;
  int Size;
};

// An open in-memory data set of the fields and records given, on its first.
TDataSet* InMemory(std::initializer_list<TFieldOf> AFields, const std::vector<std::vector<Variant>>& ARecords) {
  auto* ds = new TClientDataSet(nullptr);
  for (const TFieldOf& f : AFields) ds->FieldDefs()->Add(f.Name, f.Type, f.Size);
  ds->CreateDataSet();
  for (const std::vector<Variant>& r : ARecords) ds->AppendRecord(r);
  ds->First();
  return ds;
}

class TPairSubject : public TSeqSubject {
 public:
  explicit TPairSubject(const TSeqStart& Start) : start_(Start), model_(Start.Records) {
    if (Start.Data == kOnDatabase) {
      AnsiString schema =
          "create table groups (gid integer primary key, gname varchar(20));"
          "create table contacts (id integer primary key, name varchar(20), grp integer);";
      for (int g = 0; g < kGroups; ++g)
        schema += "insert into groups values (" + IntToStr(g + 1) + ", '" + kGroupNames[g] + "');";
      for (const TContact& c : model_.records)
        schema += "insert into contacts values (" + IntToStr(c.Id) + ", '" + AnsiString(c.Name.c_str()) + "', " +
                  IntToStr(c.Group) + ");";
      const AnsiString file = dir_.File("book.db");
      const TOpenedQuery groups = OpenScratchQuery(file, schema, "select gid, gname from groups order by gid");
      groupSet_ = groups.Query;
      groupSource_ = groups.Source;
      groupConnection_ = groups.Connection;
      const TOpenedQuery contacts = OpenScratchQuery(file, "", "select id, name, grp from contacts order by grp, id");
      contactSet_ = contacts.Query;
      contactSource_ = contacts.Source;
      connection_ = contacts.Connection;
    } else {
      std::vector<std::vector<Variant>> groups, contacts;
      for (int i = 0; i < kGroups; ++i) groups.push_back({Variant(i + 1), Variant(kGroupNames[i])});
      for (const TContact& r : model_.records)
        contacts.push_back({Variant(r.Id), Variant(r.Name.c_str()), Variant(r.Group)});
      groupSet_ = InMemory({{"gid", ftInteger, 0}, {"gname", ftString, 20}}, groups);
      contactSet_ = InMemory({{"id", ftInteger, 0}, {"name", ftString, 20}, {"grp", ftInteger, 0}}, contacts);
      groupSource_ = new TDataSource(nullptr);
      groupSource_->SetDataSet(groupSet_);
      contactSource_ = new TDataSource(nullptr);
      contactSource_->SetDataSet(contactSet_);
    }
    pair_ = std::make_unique<TGroupsAndContacts>(groupSource_, contactSource_);
    for (int g = 1; g <= kGroups; ++g) pair_->Detail(g);
  }
  ~TPairSubject() override {
    pair_.reset();
    for (TDataSource* s : {contactSource_, groupSource_}) s->Free();
    for (TDataSet* s : {contactSet_, groupSet_}) s->Free();
    FreeObject(connection_);
    FreeObject(groupConnection_);
  }

  TSeqMix Mix() const override {
    TSeqMix mix;
    mix.Draw = [this](std::mt19937& ARng) { return Draw(ARng); };
    return mix;
  }
  TSeqShares LeastShares() const override {
    TSeqShares shares{{"the data set", 95}, {"the details", 95}, {"the records", 45}};
    // Only a book on disk has a table to read back.
    if (start_.Data == kOnDatabase) shares["the table"] = 45;
    return shares;
  }

  void Perform(const TSeqStep& Step, TSeqModel& /*Model*/) override {
    TPairModel& m = model_;
    const bool onTable = start_.Data == kOnDatabase;
    const int group = std::clamp(Step.A, 0, kGroups - 1) + 1;
    TDBController* d = Step.Op >= kDetailRow && Step.Op <= kDetailCancel ? pair_->Detail(group) : nullptr;
    TDataSet* ds = contactSet_;
    switch (Step.Op) {
      case kFirst:
      case kLast:
      case kNext:
      case kPrior:
      case kMoveBy:
      case kRecNo: {
        if (Step.Op == kRecNo && (Step.A < 1 || Step.A > static_cast<int>(m.records.size()))) break;
        // The data set's check posts what is open before it moves.
        m.Post();
        const int n = static_cast<int>(m.records.size());
        if (Step.Op == kFirst) ds->First(), m.MoveTo(0);
        if (Step.Op == kLast) ds->Last(), m.MoveTo(n - 1);
        if (Step.Op == kNext) ds->Next(), m.MoveTo(m.cur + 1);
        if (Step.Op == kPrior) ds->Prior(), m.MoveTo(m.cur - 1);
        if (Step.Op == kMoveBy) ds->MoveBy(Step.A), m.MoveTo(m.cur + Step.A);
        if (Step.Op == kRecNo) ds->SetRecNo(Step.A), m.MoveTo(Step.A - 1);
        break;
      }
      case kMasterRow: pair_->master->ChangeFocusedRowIndex(Step.A); break;
      case kDetailRow: FocusRow(d, group, Step.B); break;
      case kDetailEdit: {
        const int row = FocusRow(d, group, Step.B);
        const bool edited = d->SetEditValue(d->Item("name"), Variant(kTyped[Step.C % kTypedCount]), evsValue);
        if (row < 0) {
          // A detail without a row has no record to edit.
          if (edited) pending_.push_back("an edit through a detail without rows went through");
          break;
        }
        const int id = m.IdOfRow(group, row);
        if (!(m.owner == group && m.Editing() && m.editing.Id == id)) {
          m.Post();
          m.cur = m.IndexOf(id);
          m.state = dsEdit;
          m.owner = group;
          m.editing = m.records[static_cast<size_t>(m.cur)];
        }
        m.editing.Name = kTyped[Step.C % kTypedCount];
        if (!edited) pending_.push_back("the edit of row " + std::to_string(row) + " was refused");
        break;
      }
      case kDetailInsert:
      case kDetailAppend: {
        const bool append = Step.Op == kDetailAppend;
        const int row = append ? -1 : FocusRow(d, group, Step.B);
        if (append) d->Append();
        else d->Insert();
        m.Post();
        const auto [first, count] = m.Run(group);
        if (count == 0) {
          m.cur = static_cast<int>(m.records.size());
          m.newRow = 0;
        } else if (append || row < 0) {
          m.cur = first + count;
          m.newRow = count;
        } else {
          m.cur = first + row;
          m.newRow = row;
        }
        m.state = dsInsert;
        m.owner = group;
        // A table numbers its new contact when it is posted; in memory the user types it.
        m.editing = {onTable ? 0 : m.nextId++, kTyped[(append ? Step.B : Step.C) % kTypedCount], group};
        if (!onTable) d->SetEditValue(d->Item("id"), Variant(m.editing.Id), evsValue);
        d->SetEditValue(d->Item("name"), Variant(m.editing.Name.c_str()), evsValue);
        break;
      }
      case kDetailDelete: {
        const int row = FocusRow(d, group, Step.B);
        d->DeleteFocused();
        if (row < 0) break;
        if (m.state == dsInsert && m.owner == group && row == m.newRow) {
          // The data set's delete of a new record gives it up.
          m.Cancel();
          m.curKnown = false;
          break;
        }
        // The edit of the record deleted goes with it; another is posted first.
        const int id = m.IdOfRow(group, row);
        if (!(m.state == dsEdit && m.editing.Id == id)) m.Post();
        m.state = dsBrowse;
        m.owner = 0;
        m.Delete(m.IndexOf(id));
        break;
      }
      case kDetailPost:
        d->PostEditing();
        m.Post();
        break;
      case kDetailCancel: {
        const bool inserting = m.state == dsInsert;
        d->Cancel();
        m.Cancel();
        // The detail focuses its row again, which may now show another record.
        if (inserting) m.curKnown = false;
        break;
      }
      default: break;
    }
  }

  std::vector<std::string> Differences(const TSeqModel& /*Model*/) override {
    std::vector<std::string> d;
    d.swap(pending_);
    TPairModel& m = model_;
    TDataSet* ds = contactSet_;
    if (!m.curKnown && ds->State() == m.state && !ds->IsEmpty()) {
      const int id = ds->FieldByName("id")->AsInteger();
      for (size_t i = 0; i < m.records.size(); ++i)
        if (m.records[i].Id == id) m.cur = static_cast<int>(i);
    }
    m.curKnown = true;
    Counted("the data set");
    if (ds->State() != m.state) {
      d.push_back("the data set's state: expected " + std::to_string(m.state) + ", found " +
                  std::to_string(ds->State()));
      return d;
    }
    const std::string at = ds->IsEmpty() && m.state != dsInsert ? "none" : Text(Current());
    const std::string want = m.state == dsInsert ? Text(m.editing)
                             : m.state == dsEdit ? Text(m.editing)
                             : m.cur < 0         ? "none"
                                                 : Text(m.records[static_cast<size_t>(m.cur)]);
    if (at != want) d.push_back("the data set's record: expected " + want + ", found " + at);
    Counted("the details");
    for (int g = 1; g <= kGroups; ++g) {
      const std::vector<TContact> rows = Shown(pair_->Detail(g));
      if (rows != m.Rows(g))
        d.push_back("the rows of " + std::string(kGroupNames[g - 1]) + ": expected " + Text(m.Rows(g)) + ", found " +
                    Text(rows));
    }
    if (m.state != dsBrowse) return d;
    Counted("the records");
    std::vector<TContact> held;
    TField* fields[] = {ds->FieldByName("id"), ds->FieldByName("name"), ds->FieldByName("grp")};
    for (int i = 0; i < ds->RecordCount(); ++i)
      held.push_back({ds->RecordValue(i, fields[0]).AsInteger(), std::string(VarToStr(ds->RecordValue(i, fields[1]))),
                      ds->RecordValue(i, fields[2]).AsInteger()});
    if (held != m.records) d.push_back("the data set's records: expected " + Text(m.records) + ", found " + Text(held));
    if (start_.Data == kOnDatabase) {
      Counted("the table");
      std::vector<TContact> written = Table(), want = m.records;
      std::sort(want.begin(), want.end(), [](const TContact& a, const TContact& b) { return a.Id < b.Id; });
      if (written != want) d.push_back("the table: expected " + Text(want) + ", found " + Text(written));
    }
    return d;
  }

 private:
  // A press on the row (one past the last stays on the last); what a focus that moves
  // does to the model: the data set's check posts what is open, and the data set goes to
  // the row's record. The row focused, -1 without rows.
  int FocusRow(TDBController* ADetail, int AGroup, int ARow) {
    TPairModel& m = model_;
    const int before = ADetail->GetFocusedRowIndex();
    const int count = static_cast<int>(m.Rows(AGroup).size());
    const int row = std::clamp(ARow, -1, count - 1);
    ADetail->ChangeFocusedRowIndex(row);
    if (row == before || row < 0) return row;
    const int id = m.IdOfRow(AGroup, row);
    m.Post();
    m.cur = m.IndexOf(id);
    return row;
  }
  TContact Current() const {
    TDataSet* ds = contactSet_;
    return {ds->FieldByName("id")->AsInteger(), std::string(ds->FieldByName("name")->AsString()),
            ds->FieldByName("grp")->AsInteger()};
  }
  static std::vector<TContact> Shown(TDBController* ADetail) {
    std::vector<TContact> rows;
    const std::vector<Variant> ids = ADetail->Column("id"), names = ADetail->Column("name"),
                               groups = ADetail->Column("grp");
    for (size_t i = 0; i < ids.size(); ++i)
      rows.push_back({ids[i].IsNull() ? 0 : ids[i].AsInteger(), std::string(VarToStr(names[i])),
                      groups[i].IsNull() ? 0 : groups[i].AsInteger()});
    return rows;
  }
  std::vector<TContact> Table() const {
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(connection_);
    q->SQL()->SetText("select id, name, grp from contacts order by id");
    q->Open();
    std::vector<TContact> r;
    for (; !q->Eof(); q->Next())
      r.push_back({q->FieldByName("id")->AsInteger(), std::string(q->FieldByName("name")->AsString()),
                   q->FieldByName("grp")->AsInteger()});
    return r;
  }

  // The user's steps at the details most, the caller's moves and the master's rows
  // between them; an open edit mostly gets a value and ends.
  TSeqStep Draw(std::mt19937& ARng) const {
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(ARng() % static_cast<unsigned>(n)); };
    const bool editing = model_.Editing();
    const std::pair<TSeqOp, int> weights[] = {{kDetailRow, 12},
                                              {kDetailEdit, 10},
                                              {kDetailInsert, 3},
                                              {kDetailAppend, 3},
                                              {kDetailDelete, 3},
                                              {kDetailPost, editing ? 8 : 1},
                                              {kDetailCancel, editing ? 4 : 1},
                                              {kMasterRow, 3},
                                              {kFirst, 2},
                                              {kLast, 2},
                                              {kNext, 3},
                                              {kPrior, 3},
                                              {kMoveBy, 2},
                                              {kRecNo, 2}};
    int total = 0;
    for (const auto& w : weights) total += w.second;
    int r = pick(total);
    size_t k = 0;
    while (r >= weights[k].second) r -= weights[k++].second;
    TSeqStep step;
    step.Op = weights[k].first;
    const int group = pick(kGroups);
    const int rows = static_cast<int>(model_.Rows(group + 1).size());
    const int records = static_cast<int>(model_.records.size());
    switch (step.Op) {
      case kDetailRow:
      case kDetailDelete: step = {step.Op, group, pick(rows + 1)}; break;
      case kDetailEdit:
      case kDetailInsert: step = {step.Op, group, pick(rows + 1), pick(kTypedCount)}; break;
      case kDetailAppend: step = {step.Op, group, pick(kTypedCount)}; break;
      case kDetailPost:
      case kDetailCancel: step.A = group; break;
      case kMasterRow: step.A = pick(kGroups + 1); break;
      case kMoveBy: step.A = pick(7) - 3; break;
      case kRecNo: step.A = pick(records) + 1; break;
      default: break;
    }
    return step;
  }

  TSeqStart start_;
  TPairModel model_;
  TTempDir dir_;
  TADOConnection* connection_ = nullptr;  // the contacts' on a table; null in memory
  TADOConnection* groupConnection_ = nullptr;
  TDataSet* groupSet_ = nullptr;
  TDataSet* contactSet_ = nullptr;
  TDataSource* groupSource_ = nullptr;
  TDataSource* contactSource_ = nullptr;
  std::unique_ptr<TGroupsAndContacts> pair_;
  std::vector<std::string> pending_;
};

class MasterDetailSequences : public ::testing::Test {
 protected:
  static std::unique_ptr<TSeqSubject> Make(const TSeqStart& Start) { return std::make_unique<TPairSubject>(Start); }
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(Make, Start, Steps); }
};

// No contacts, one, three, and every group but one with some, in memory and on a table.
const TSeqStart kStarts[] = {{kInMemory, 0},   {kInMemory, 3},   {kInMemory, 12},
                             {kOnDatabase, 1}, {kOnDatabase, 3}, {kOnDatabase, 12}};

class MasterDetailSeeds : public MasterDetailSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(MasterDetailSeeds, StayWithTheModel) {
  RunFixedSeqSeeds("MasterDetailSequences", Make, GetParam(), {1, 2, 3, 4}, 300, 100);
}

INSTANTIATE_TEST_SUITE_P(Starts, MasterDetailSeeds, ::testing::ValuesIn(kStarts));

// Before: a second step through a detail over an edit or new record the first left open went
// astray: an edit or a new record through a detail without rows reached another group's
// contact; a new record whose notice the reload after the post before it held back was
// taken for none, or shown at the top of its detail; another detail copied the new record's
// key into the row it had focused; a number the table gave a posted contact never reached
// its row.
TEST_F(MasterDetailSequences, ASecondStepOverAnOpenEditGoesWhereItsRowSays) {
  // Through a detail: A its group's place, B a row, C what is typed. The second step's row
  // 0 is focused already, unless the first was in the same detail.
  const auto step = [](TSeqOp AOp, int AGroup, int ARow, int AValue) {
    return AOp == kDetailAppend ? TSeqStep{AOp, AGroup, AValue} : TSeqStep{AOp, AGroup, ARow, AValue};
  };
  const auto replay = [&](const TSeqStart& AStart, TSeqOp AFirst, int AFirstGroup, TSeqOp ASecond, int ASecondGroup) {
    const TSeqSteps steps{
        step(AFirst, AFirstGroup, 1, 1), step(ASecond, ASecondGroup, 0, 2), {kDetailPost, ASecondGroup}, {kFirst}};
    SCOPED_TRACE(std::string(AStart.Data == kInMemory ? "in memory, " : "on a table, ") +
                 std::to_string(AStart.Records) + " contacts: " + SeqStepsText(steps));
    Replay(AStart, steps);
  };
  // 家人 (0) with rows from three contacts on, 同学 (2) beside it, 朋友 (3) never with any.
  for (int records : {3, 12})
    for (TSeqOp first : {kDetailEdit, kDetailInsert, kDetailAppend})
      for (int firstGroup : {0, 3})
        for (TSeqOp second : {kDetailEdit, kDetailInsert, kDetailAppend, kDetailDelete})
          for (int secondGroup : {0, 2, 3}) replay({kInMemory, records}, first, firstGroup, second, secondGroup);
  // A table numbers a new contact as it is posted: in 家人, and in 同事 without contacts yet.
  for (TSeqOp first : {kDetailInsert, kDetailAppend})
    for (int firstGroup : {0, 1})
      for (TSeqOp second : {kDetailEdit, kDetailInsert})
        for (int secondGroup : {0, 2}) replay({kOnDatabase, 3}, first, firstGroup, second, secondGroup);
}

// scripts/sequences.sh runs it for as long as it is asked to.
TEST_F(MasterDetailSequences, DISABLED_LongRun) {
  if (!RunLongSeqSeeds("MasterDetailSequences", Make, {std::begin(kStarts), std::end(kStarts)}, 300))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

}  // namespace
