#include "tests/support/sequences/datasetsubject.h"

#include "platform/core/idlework.h"
#include "platform/data/adodb.h"
#include "platform/data/db.h"
#include "tests/support/data/database.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

const char* StateName(TDataSetState s) {
  switch (s) {
    case dsInactive: return "dsInactive";
    case dsBrowse: return "dsBrowse";
    case dsEdit: return "dsEdit";
    case dsInsert: return "dsInsert";
    default: return "another state";
  }
}

// The column a database table declares for a field of the sequences.
const char* Declared(TFieldType Type) {
  switch (Type) {
    case ftString: return "VARCHAR(10)";
    case ftSmallint: return "SMALLINT";
    case ftWord: return "TINYINT";
    case ftLargeint: return "BIGINT";
    case ftBoolean: return "BIT";
    case ftFloat: return "DOUBLE";
    case ftBCD: return "CURRENCY";
    case ftDateTime: return "DATETIME";
    case ftMemo: return "MEMO";
    case ftBlob: return "LONGBINARY";
    case ftGuid: return "GUID";
    default: return "INTEGER";
  }
}

std::string Expected(const char* What, const std::string& Want, const std::string& Got) {
  return std::string(What) + ": expected " + Want + ", found " + Got;
}

// A query makes the records of its first rows at once and the rest as they are asked for;
// past so many, from the table's copy, a sort orders the places of those still to come
// without making their records.
constexpr int kRecordsMadeAtOnce = 512;
// Of such a table, every so many records are compared with the model at each step.
constexpr int kComparedEvery = 16;

}  // namespace

TSeqDataSetSubject::TSeqDataSetSubject(const TSeqStart& Start, bool Alone, int LinkRows)
    : start_(Start), linkRows_(LinkRows), alone_(Alone) {
  const std::vector<TSeqField>& fields = SeqFields(Start.Data);
  if (Start.Data == kInMemory) {
    auto* ds = new TClientDataSet(nullptr);
    for (const TSeqField& f : fields) ds->FieldDefs()->Add(f.Name, f.Type, f.Size);
    ds->CreateDataSet();
    dataSet_ = ds;
    source_ = new TDataSource(nullptr);
    source_->SetDataSet(ds);
  } else {
    dir_ = std::make_unique<TTempDir>();
    AnsiString schema = "CREATE TABLE t (";
    for (size_t i = 0; i < fields.size(); ++i)
      schema += (i ? ", " : "") + fields[i].Name + " " + Declared(fields[i].Type);
    schema += ");";
    // A large table's rows are served by the table's copy, which takes a statement that
    // names its columns.
    AnsiString select = "SELECT ";
    for (size_t i = 0; i < fields.size(); ++i) select += (i ? ", " : "") + fields[i].Name;
    idle_ = Start.Records > kRecordsMadeAtOnce;
    const TOpenedQuery q =
        OpenScratchQuery(dir_->File("sequences.db"), schema, idle_ ? select + " FROM t" : "SELECT * FROM t");
    connection_ = q.Connection;
    dataSet_ = q.Query;
    source_ = q.Source;
  }
  for (size_t f = 0; f < fields.size(); ++f)
    // A GUID column is read as a string field.
    if (TField* field = dataSet_->Fields()->Fields(static_cast<int>(f));
        field->DataType() != (fields[f].Type == ftGuid ? ftString : fields[f].Type))
      pending_.push_back("field " + fields[f].Name + "'s type: expected " + std::to_string(fields[f].Type) +
                         ", found " + std::to_string(field->DataType()));
  // The records of the start, as the model makes them (many in one transaction).
  const TSeqModel model(Start);
  if (idle_) connection_->BeginTrans();
  for (int i = 0; i < model.Count(); ++i) {
    dataSet_->Append();
    const std::vector<Variant>& values = model.Visible(i).Values;
    for (size_t f = 0; f < values.size(); ++f) dataSet_->Fields()->Fields(static_cast<int>(f))->SetValue(values[f]);
    dataSet_->Post();
  }
  if (idle_) {
    connection_->CommitTrans();
    // Read again once the idle work has made the table's copy (the writes let go of the
    // copy of before, the first reading again makes it): its records to come.
    for (int i = 0; i < 2; ++i) {
      RunAllIdleWork();
      dataSet_->Close();
      dataSet_->Open();
    }
  }
  dataSet_->First();
  link_ = new TDataLink;
  link_->SetBufferCount(linkRows_);
  link_->SetDataSource(source_);
}

TSeqDataSetSubject::~TSeqDataSetSubject() {
  link_->Free();
  source_->Free();
  dataSet_->Free();
  FreeObject(connection_);
}

void TSeqDataSetSubject::ExpectError(const std::string& Step, const std::string& Want, const std::string& Got) {
  if (Want != Got) pending_.push_back("error of " + Step + ": expected \"" + Want + "\", found \"" + Got + "\"");
}

void TSeqDataSetSubject::PerformOnDataSet(const TSeqStep& Step, TSeqModel& Model) {
  const TSeqAnswer want = Model.Apply(Step);
  std::string got;
  int found = -1;
  try {
    found = Act(Step);
  } catch (const EDatabaseError& e) {
    got = e.Message();
  }
  if (want.StaleSlot >= 0 && got.empty()) Model.FindStale(want.StaleSlot);
  else ExpectError(SeqStepText(Step), want.Error, got);
  if (want.Found >= 0 && got.empty() && found != want.Found)
    pending_.push_back(Expected("Locate's answer", std::to_string(want.Found), std::to_string(found)));
}

void TSeqDataSetSubject::Perform(const TSeqStep& Step, TSeqModel& Model) {
  if (Step.Op < kKeyDown) PerformOnDataSet(Step, Model);
  else if (Model.Holds() == 0) ByUser(Step, Model);
  Settle();
  // As the program's message loop runs it between a user's steps.
  if (idle_) RunAllIdleWork();
}

TSeqMix TSeqDataSetSubject::Mix() const {
  TSeqMix mix = DataSetMix(start_.Data);
  // Of a large table, the sorts that order records still to come, and the reopenings that
  // bring such records back after a step made them all, come often.
  if (!idle_) return mix;
  for (auto& [op, weight] : mix.Weights) {
    if (op == kSort) weight = 20;
    else if (op == kOpen || op == kClose) weight = 6;
  }
  return mix;
}

TSeqMix TSeqDataSetSubject::ControlMix(std::initializer_list<TSeqOp> Often, std::initializer_list<TSeqOp> Seldom,
                                       int Rows) const {
  TSeqMix mix = DataSetMix(start_.Data);
  for (TSeqOp op : Often) mix.Weights.push_back({op, 6});
  for (TSeqOp op : Seldom) mix.Weights.push_back({op, 2});
  mix.Rows = Rows;
  return mix;
}

int TSeqDataSetSubject::Act(const TSeqStep& Step) {
  TDataSet* d = dataSet_;
  const std::vector<TSeqField>& fields = SeqFields(start_.Data);
  switch (Step.Op) {
    case kOpen: d->Open(); break;
    case kClose: d->Close(); break;
    case kAppend: d->Append(); break;
    case kInsert: d->Insert(); break;
    case kEdit: d->Edit(); break;
    case kSetValue: {
      TField* f = d->FieldByName(fields[static_cast<size_t>(Step.A)].Name);
      const Variant v = SeqValue(start_.Data, Step.A, Step.B);
      if (v.IsNull()) f->Clear();
      else f->SetValue(v);
      break;
    }
    case kPost: d->Post(); break;
    case kCancel: d->Cancel(); break;
    case kDelete: d->Delete(); break;
    case kFirst: d->First(); break;
    case kLast: d->Last(); break;
    case kNext: d->Next(); break;
    case kPrior: d->Prior(); break;
    case kMoveBy: d->MoveBy(Step.A); break;
    case kRecNo: d->SetRecNo(Step.A); break;
    case kKeepBookmark: bookmarks_[Step.A] = d->Bookmark(); break;
    case kGotoBookmark: d->GotoBookmark(bookmarks_[Step.A]); break;
    case kLocate: {
      TLocateOptions options;
      if (Step.C & 1) options.Include(loCaseInsensitive);
      if (Step.C & 2) options.Include(loPartialKey);
      return d->Locate(fields[static_cast<size_t>(Step.A)].Name, SeqValue(start_.Data, Step.A, Step.B), options) ? 1
                                                                                                                 : 0;
    }
    case kFilterOn: d->SetFiltered(true); break;
    case kFilterOff: d->SetFiltered(false); break;
    case kFilterText: d->SetFilter(SeqFilterTexts()[static_cast<size_t>(Step.A) % SeqFilterTexts().size()]); break;
    case kFilterCase: {
      TFilterOptions options = d->FilterOptions();
      if (options.Contains(foCaseInsensitive)) options.Exclude(foCaseInsensitive);
      else options.Include(foCaseInsensitive);
      d->SetFilterOptions(options);
      break;
    }
    case kSort:
      if (auto* ado = dynamic_cast<TCustomADODataSet*>(d))
        ado->SetSort(AnsiString(SeqSortTexts()[static_cast<size_t>(Step.A) % SeqSortTexts().size()]));
      break;
    case kHold: d->DisableControls(); break;
    case kRelease: d->EnableControls(); break;
    case kRefresh: d->Refresh(); break;
    default: break;
  }
  return -1;
}

std::vector<Variant> TSeqDataSetSubject::FieldValues() const {
  std::vector<Variant> values;
  for (size_t f = 0; f < SeqFields(start_.Data).size(); ++f)
    values.push_back(dataSet_->Fields()->Fields(static_cast<int>(f))->Value());
  return values;
}

std::string TSeqDataSetSubject::IdsText(const std::vector<std::vector<Variant>>& Rows) {
  std::string s = "ids";
  for (const std::vector<Variant>& r : Rows) s += " " + (r[0].IsNull() ? std::string("-") : SeqValueText(r[0]));
  return s;
}

std::vector<std::string> TSeqDataSetSubject::DataSetDifferences(const TSeqModel& Model) {
  std::vector<std::string> d;
  d.swap(pending_);
  TDataSet* ds = dataSet_;
  const std::vector<TSeqField>& fields = SeqFields(start_.Data);
  Counted("the data set's state");
  if (ds->State() != Model.State()) d.push_back(Expected("state", StateName(Model.State()), StateName(ds->State())));
  if (ds->DisableControlsCount() != Model.Holds())
    d.push_back(Expected("controls held", std::to_string(Model.Holds()), std::to_string(ds->DisableControlsCount())));
  if (!d.empty() || !Model.Active()) return d;
  Counted("the data set's records");
  if (ds->RecordCount() != Model.Count())
    d.push_back(Expected("record count", std::to_string(Model.Count()), std::to_string(ds->RecordCount())));
  if (ds->RecNo() != Model.RecNo())
    d.push_back(Expected("RecNo", std::to_string(Model.RecNo()), std::to_string(ds->RecNo())));
  if (Model.Bof() && ds->Bof() != *Model.Bof())
    d.push_back(Expected("Bof", *Model.Bof() ? "true" : "false", ds->Bof() ? "true" : "false"));
  if (Model.Eof() && ds->Eof() != *Model.Eof())
    d.push_back(Expected("Eof", *Model.Eof() ? "true" : "false", ds->Eof() ? "true" : "false"));
  if (const std::vector<Variant>* want = Model.CurrentValues()) {
    const std::vector<Variant> got = FieldValues();
    for (size_t f = 0; f < fields.size(); ++f)
      if (!SameSeqValue(got[f], (*want)[f]))
        d.push_back(
            Expected(("current record's " + fields[f].Name).c_str(), SeqValueText((*want)[f]), SeqValueText(got[f])));
  }
  if (Model.State() == dsBrowse && ds->CanReadRecords() && ds->RecordCount() == Model.Count()) {
    // Of a large table, every few records from a place that moves from step to step, and
    // those about the current one (the model finds each record by a walk of its own).
    const int every = idle_ ? kComparedEvery : 1;
    const int from = idle_ ? static_cast<int>(compares_++ % static_cast<unsigned>(every)) : 0;
    for (int i = 0; i < Model.Count(); ++i) {
      if (i % every != from && std::abs(i - Model.Current()) > 2) continue;
      for (size_t f = 0; f < fields.size(); ++f) {
        const Variant& got = ds->RecordValue(i, ds->Fields()->Fields(static_cast<int>(f)));
        const Variant& want = Model.Visible(i).Values[f];
        if (!SameSeqValue(got, want))
          d.push_back(Expected(("record " + std::to_string(i + 1) + "'s " + fields[f].Name).c_str(), SeqValueText(want),
                               SeqValueText(got)));
      }
    }
  }
  // The link's rows: consecutive records with the current one on its active row, as many
  // as it has room for. Held controls are told nothing, and read nothing.
  if (Model.Holds() == 0) {
    Counted("a link");
    const std::vector<std::vector<Variant>> shown = Model.Shown();
    const int rows = link_->RecordCount(), active = link_->ActiveRecord();
    const int want = alone_ ? std::min<int>(linkRows_, static_cast<int>(shown.size()))
                            : (shown.empty() ? 0 : std::clamp(rows, 1, linkRows_));
    std::vector<std::vector<Variant>> window;
    for (int r = 0; r < rows; ++r) {
      link_->SetActiveRecord(r);
      window.push_back(FieldValues());
    }
    link_->SetActiveRecord(active);
    const int top = Model.Current() - active;
    bool same = rows == want && (rows == 0 || (top >= 0 && top + rows <= static_cast<int>(shown.size())));
    for (int r = 0; same && r < rows; ++r)
      for (size_t f = 0; same && f < fields.size(); ++f)
        same = SameSeqValue(window[static_cast<size_t>(r)][f], shown[static_cast<size_t>(top + r)][f]);
    if (!same)
      d.push_back("a link's rows: expected " + std::to_string(want) + " rows of " + IdsText(shown) + " with row " +
                  std::to_string(Model.Current()) + " current, found " + IdsText(window) + " with row " +
                  std::to_string(active) + " current");
  }
  return d;
}

std::vector<std::string> TSeqDataSetSubject::Differences(const TSeqModel& Model) { return DataSetDifferences(Model); }

TSeqShares TSeqDataSetSubject::LeastShares() const {
  // A large table's start closes and reopens it more often: its records are compared less.
  return {{"the data set's state", 95}, {"the data set's records", idle_ ? 85 : 90}, {"a link", 65}};
}

}  // namespace testsupport
