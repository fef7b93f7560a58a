// The steps, the fields they write and the small model they are checked against.
#include "tests/support/sequences/sequences.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <cstdio>

namespace testsupport {

namespace {

// clang-format off
// In the order of TSeqOp and in its rows, so that a name missed shows beside its kind.
const char* const kOpNames[] = {
  "kOpen", "kClose", "kAppend", "kInsert", "kEdit", "kSetValue", "kPost", "kCancel", "kDelete",
  "kFirst", "kLast", "kNext", "kPrior", "kMoveBy", "kRecNo", "kKeepBookmark", "kGotoBookmark", "kLocate",
  "kFilterOn", "kFilterOff", "kFilterText", "kFilterCase", "kSort", "kHold", "kRelease", "kRefresh",
  "kKeyDown", "kKeyUp", "kKeyPageDown", "kKeyPageUp", "kKeyCtrlHome", "kKeyCtrlEnd", "kKeyInsert",
  "kKeyEscape", "kKeyCtrlDelete", "kClickRow",
  "kViewFilter", "kViewFilterBox", "kViewSort",
  "kDetailRow", "kDetailEdit", "kDetailInsert", "kDetailAppend", "kDetailDelete", "kDetailPost",
  "kDetailCancel", "kMasterRow",
};
// clang-format on
static_assert(sizeof kOpNames / sizeof kOpNames[0] == kSeqOpCount);

// The arguments each operation takes.
int ArgumentCount(TSeqOp Op) {
  // The count decides how many of A, B and C SeqStepText prints, so an operation that takes
  // arguments but is not listed here falls to 0 and its text loses them.
  switch (Op) {
    case kLocate:
    case kDetailEdit:
    case kDetailInsert: return 3;
    case kSetValue:
    case kViewFilter:
    case kDetailRow:
    case kDetailAppend:
    case kDetailDelete: return 2;
    case kDetailPost:
    case kDetailCancel:
    case kMasterRow:
    case kMoveBy:
    case kRecNo:
    case kKeepBookmark:
    case kGotoBookmark:
    case kFilterText:
    case kSort:
    case kClickRow:
    case kViewFilterBox:
    case kViewSort: return 1;
    default: return 0;
  }
}

// The positions are fixed by other code: Passes reads fields 0, 1 and 2, and SortKeys names fields
// 0, 2, 3 and 6. From index 9 on the two kinds of data differ (9 is "bcd" in memory and "dt" on a
// database), so a field number in a step means something only together with its data.
std::vector<TSeqField> MakeFields(TSeqData Data) {
  const Variant null = Null();
  const AnsiString longText(300, 'x');
  std::vector<TSeqField> f;
  // The id has no list of values, because the constructor numbers the records and SeqValue gives a
  // step's number back as it is.
  f.push_back({"id", ftInteger, 0, {}, true});
  f.push_back({"s", ftString, 10, {null, "a", "A", "b", "ba", "Bb", "张三", "0755"}, true});
  f.push_back({"n", ftInteger, 0, {null, 0, 1, 2, 3, 5, -7, 2147483647}, true});
  f.push_back({"sm", ftSmallint, 0, {null, -32768, 7, 32767}});
  f.push_back({"w", ftWord, 0, {null, 0, Data == kInMemory ? 65535 : 255}});
  f.push_back({"big", ftLargeint, 0, {null, Variant(static_cast<int64_t>(1) << 40 | 3), Variant(int64_t{-5})}});
  f.push_back({"b", ftBoolean, 0, {null, true, false}, true});
  f.push_back({"f", ftFloat, 0, {null, 0.5, -1.25, 1e100}});
  if (Data == kInMemory) {
    f.push_back({"c", ftCurrency, 0, {null, 12.5, -0.01}});
    f.push_back({"bcd", ftBCD, 0, {null, 1234.5678}});
    f.push_back({"d", ftDate, 0, {null, Variant::MakeDate(EncodeDate(2024, 3, 5))}});
    f.push_back({"t", ftTime, 0, {null, Variant::MakeDate(0.75)}});
  } else {
    f.push_back({"c", ftBCD, 0, {null, 12.5, -0.01}});
  }
  f.push_back({"dt", ftDateTime, 0, {null, Variant::MakeDate(45000.25), Variant::MakeDate(1.5)}, true});
  f.push_back({"m", ftMemo, 0, {null, "短", longText}});
  // The length is given because the first byte is a zero, which would otherwise end the string at
  // once.
  f.push_back({"bl", ftBlob, 0, {null, AnsiString("\0\x01\xff", 3)}});
  if (Data == kInMemory) {
    f.push_back({"ws", ftWideString, 20, {null, WideString(u"宽字")}});
  } else {
    f.push_back({"g", ftGuid, 38, {null, "{0A1B2C3D-0000-1111-2222-333344445555}"}});
  }
  return f;
}

bool IsText(const Variant& V) { return VarIsStr(V); }

// The order a sort gives values: Null first, then by number, False before True.
int CompareSorted(const Variant& A, const Variant& B) {
  // Two Nulls are equal, so the next sort key decides between them. A descending key turns the
  // result round and so puts Null last. Text has no branch of its own here; the fields in SortKeys
  // are numbers or Boolean.
  if (A.IsNull() || B.IsNull()) return A.IsNull() == B.IsNull() ? 0 : (A.IsNull() ? -1 : 1);
  const auto number = [](const Variant& v) {
    return VarType(v) == varBoolean ? (v.AsBoolean() ? 1.0 : 0.0) : v.AsDouble();
  };
  const double a = number(A), b = number(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// The sort orders SeqSortTexts gives, by field index (negative: descending, -(index + 1)).
const std::vector<std::vector<int>>& SortKeys() {
  // Entry i must describe the same order as entry i of SeqSortTexts: {6, -3} is "b, n DESC", field
  // 6 ascending and then field 2 descending.
  static const std::vector<std::vector<int>> keys{{}, {2}, {-3}, {6, -3}, {-1}, {3, 0}};
  return keys;
}

// Only ASCII letters are folded; other bytes pass unchanged.
std::string Lower(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

}  // namespace

const char* SeqOpName(TSeqOp Op) { return Op >= 0 && Op < kSeqOpCount ? kOpNames[Op] : "?"; }

// The text has the form of a C++ initializer: a kLocate with 1, 3 and 2 gives "{kLocate, 1, 3,
// 2}", and a kPost gives "{kPost}".
std::string SeqStepText(const TSeqStep& Step) {
  std::string s = "{";
  s += SeqOpName(Step.Op);
  const int n = ArgumentCount(Step.Op);
  const int args[] = {Step.A, Step.B, Step.C};
  for (int i = 0; i < n; ++i) s += ", " + std::to_string(args[i]);
  return s + "}";
}

std::string SeqStepsText(const TSeqSteps& Steps) {
  std::string s = "{";
  for (size_t i = 0; i < Steps.size(); ++i) s += (i ? ", " : "") + SeqStepText(Steps[i]);
  return s + "}";
}

// Both lists are built at the first call and live until the program ends, so callers may keep
// references into them.
const std::vector<TSeqField>& SeqFields(TSeqData Data) {
  static const std::vector<TSeqField> inMemory = MakeFields(kInMemory), onDatabase = MakeFields(kOnDatabase);
  return Data == kInMemory ? inMemory : onDatabase;
}

// The number of a value wraps round the field's list: for field 2 with its 8 values, 9 gives entry
// 1, which is 0. Field 0, and a number outside the fields, takes Value itself.
Variant SeqValue(TSeqData Data, int Field, int Value) {
  const std::vector<TSeqField>& fields = SeqFields(Data);
  if (Field <= 0 || Field >= static_cast<int>(fields.size())) return Variant(Value);
  const std::vector<Variant>& values = fields[static_cast<size_t>(Field)].Values;
  return values[static_cast<size_t>(Value) % values.size()];
}

// Null and Empty count as the same and differ from every real value, 0 included. Wide text is
// tested before other text, so that a value wide on one side only is compared as wide text on
// both.
bool SameSeqValue(const Variant& A, const Variant& B) {
  if (A.IsNull() || A.IsEmpty() || B.IsNull() || B.IsEmpty())
    return (A.IsNull() || A.IsEmpty()) == (B.IsNull() || B.IsEmpty());
  if (VarType(A) == varOleStr || VarType(B) == varOleStr) return A.AsWideString() == B.AsWideString();
  if (IsText(A) || IsText(B)) return VarToStr(A) == VarToStr(B);
  return A.AsDouble() == B.AsDouble();
}

std::string SeqValueText(const Variant& V) {
  if (V.IsNull() || V.IsEmpty()) return "Null";
  if (VarType(V) == varOleStr) return "\"" + WideToAnsi(V.AsWideString()) + "\"";
  if (IsText(V)) {
    const AnsiString s = VarToStr(V);
    std::string out = "\"";
    // The bytes are read unsigned, so that those above 127 are not negative and not taken for
    // control characters. The cut at 24 counts bytes, not characters.
    for (unsigned char c : s.substr(0, 24)) {
      if (c < 32) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out + (s.size() > 24 ? "...\"" : "\"");
  }
  char text[40];
  // Seventeen significant digits tell any two different doubles apart, so values that compare
  // unequal as doubles never print alike.
  snprintf(text, sizeof text, "%.17g", V.AsDouble());
  return text;
}

// A text's index is its case number in Passes. The last entry has no case there and lets every
// record through, and the constructor starts on it, so a new text goes before it and needs its own
// case.
const std::vector<const char*>& SeqFilterTexts() {
  static const std::vector<const char*> texts{
      "n > 2", "n IS NULL OR n < 1", "s = 'b*'", "s LIKE '%a%'", "id > 3 AND n <> 5", "",
  };
  return texts;
}

// Rebuild sorts only for an index above 0, so entry 0 leaves the records in the order of the
// store.
const std::vector<const char*>& SeqSortTexts() {
  static const std::vector<const char*> texts{"", "n", "n DESC", "b, n DESC", "id DESC", "sm, id"};
  return texts;
}

// ---------------------------------------------------------------------------------
// The model

TSeqModel::TSeqModel(const TSeqStart& Start) : start_(Start) {
  const std::vector<TSeqField>& fields = SeqFields(Start.Data);
  // Each field starts one value further on than the field before it, so the columns do not run in
  // step. Record 1 gets entry (1 + 1) % 8 = 2 of "s", which is "A", and entry (1 + 2) % 8 = 3 of
  // "n", which is 2.
  for (int i = 1; i <= Start.Records; ++i) {
    TRow row;
    row.Serial = nextSerial_++;
    row.Created = nextCreated_++;
    row.Values.push_back(Variant(i));
    for (size_t f = 1; f < fields.size(); ++f)
      row.Values.push_back(fields[f].Values[(static_cast<size_t>(i) + f) % fields[f].Values.size()]);
    store_.push_back(std::move(row));
  }
  freshId_ = Start.Records + 1;
  // The data set begins with no filter text.
  filterText_ = static_cast<int>(SeqFilterTexts().size()) - 1;
  // A query's filter compares text without case from the start.
  caseInsensitive_ = Start.Data == kOnDatabase;
  active_ = true;
  state_ = dsBrowse;
  // Rebuild fills order_, which the position and the flags after it are taken from.
  Rebuild();
  cur_ = order_.empty() ? -1 : 0;
  Known(true, order_.empty());
}

int TSeqModel::FieldCount() const { return static_cast<int>(SeqFields(start_.Data).size()); }

// Index must lie in 0 to Count() - 1, and each serial in order_ must have its row in store_;
// neither is checked here. The reference holds only until store_ changes.
const TSeqModel::TRow& TSeqModel::Visible(int Index) const { return *RowOf(order_[static_cast<size_t>(Index)]); }

const TSeqModel::TRow* TSeqModel::RowOf(int64_t Serial) const {
  for (const TRow& r : store_)
    if (r.Serial == Serial) return &r;
  return nullptr;
}

// The answer is -1 for a record deleted or filtered out, and also for 0, which the bookmarks and
// insertFrom_ use for no record.
int TSeqModel::IndexOf(int64_t Serial) const {
  for (size_t i = 0; i < order_.size(); ++i)
    if (order_[i] == Serial) return static_cast<int>(i);
  return -1;
}

// A record being inserted is shown before it is in the store: with ids 1 and 2 and an insert begun
// on the second, the rows are 1, the new one, 2. During an append cur_ equals the count, so the
// new row comes last.
std::vector<std::vector<Variant>> TSeqModel::Shown() const {
  std::vector<std::vector<Variant>> shown;
  if (!active_) return shown;
  for (int64_t s : order_) shown.push_back(RowOf(s)->Values);
  if (state_ == dsInsert) shown.insert(shown.begin() + cur_, edit_);
  else if (state_ == dsEdit) shown[static_cast<size_t>(cur_)] = edit_;
  return shown;
}

// The pointer leads into edit_ or into the store, so it must not be kept over the next step. It is
// null when closed or when there is no record.
const std::vector<Variant>* TSeqModel::CurrentValues() const {
  if (!active_) return nullptr;
  if (state_ == dsInsert || state_ == dsEdit) return &edit_;
  if (cur_ < 0) return nullptr;
  return &Visible(cur_).Values;
}

int TSeqModel::RecNo() const { return active_ ? cur_ + 1 : 0; }

// A flag without a value means the model does not claim to know it. With no records and no insert
// both ends are certain, so both are set to true, as they are after Close too.
void TSeqModel::Unknown() {
  if (order_.empty() && state_ != dsInsert) {
    Known(true, true);
    return;
  }
  bof_.reset();
  eof_.reset();
}

bool TSeqModel::Passes(const TRow& Row) const {
  if (!filtered_) return true;
  const Variant& s = Row.Values[1];
  const Variant& n = Row.Values[2];
  const Variant& id = Row.Values[0];
  const auto num = [](const Variant& v) { return v.AsDouble(); };
  // A Null fails every comparison, n <> 5 included, and passes only where the text asks for IS
  // NULL. Case 2 takes "b" and "ba" always but "Bb" only without regard to case, while case 3
  // ignores case whatever the setting.
  switch (filterText_) {
    case 0: return !n.IsNull() && num(n) > 2;
    case 1: return n.IsNull() || num(n) < 1;
    case 2: {
      if (s.IsNull()) return false;
      const std::string t = VarToStr(s);
      return !t.empty() && (t[0] == 'b' || (caseInsensitive_ && t[0] == 'B'));
    }
    case 3: return !s.IsNull() && Lower(VarToStr(s)).find('a') != std::string::npos;
    case 4: return !id.IsNull() && num(id) > 3 && !n.IsNull() && num(n) != 5;
    default: return true;
  }
}

// Only order_ is made anew. cur_ still holds the old position afterwards, so each caller must set
// it before anything reads the current record.
void TSeqModel::Rebuild() {
  order_.clear();
  std::vector<const TRow*> rows;
  for (const TRow& r : store_)
    if (Passes(r)) rows.push_back(&r);
  if (start_.Data == kOnDatabase && sort_ > 0) {
    const std::vector<int>& keys = SortKeys()[static_cast<size_t>(sort_)];
    std::stable_sort(rows.begin(), rows.end(), [&](const TRow* a, const TRow* b) {
      for (int k : keys) {
        const bool desc = k < 0;
        // The offset of one lets field 0 be descending as well: -3 gives field 2 and -1 gives
        // field 0.
        const size_t f = static_cast<size_t>(desc ? -k - 1 : k);
        const int c = CompareSorted(a->Values[f], b->Values[f]);
        if (c != 0) return desc ? c > 0 : c < 0;
      }
      // Records equal in every key stay in the order of the store, because the sort is stable.
      return false;
    });
  }
  for (const TRow* r : rows) order_.push_back(r->Serial);
}

// Opening an open data set changes nothing, not even the position. The filter outlives a closing,
// so Rebuild applies it again here.
void TSeqModel::Open() {
  if (active_) return;
  active_ = true;
  state_ = dsBrowse;
  // A database gives its rows back in the order they were written.
  if (start_.Data == kOnDatabase)
    std::stable_sort(store_.begin(), store_.end(), [](const TRow& a, const TRow& b) { return a.Created < b.Created; });
  Rebuild();
  cur_ = order_.empty() ? -1 : 0;
  Known(true, order_.empty());
}

// An edit under way is dropped, not posted: EndEdit is not called.
void TSeqModel::Close() {
  if (!active_) return;
  active_ = false;
  state_ = dsInactive;
  edit_.clear();
  modified_ = false;
  cur_ = -1;
  order_.clear();
  // An in-memory data set keeps no records once closed; a query reads them again, in
  // the statement's order.
  if (start_.Data == kInMemory) store_.clear();
  else sort_ = 0;
  // A negative serial marks a bookmark kept before a closing. Taking the absolute value first
  // keeps it negative when the data set is closed a second time.
  for (auto& b : bookmarks_) b.second = -std::abs(b.second);
  Unknown();
}

// An insert nobody wrote to vanishes here, while a changed one becomes a record. Either way cur_
// may move, so callers read the position only after this call.
void TSeqModel::EndEdit() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  if (modified_) Post();
  else Cancel();
}

// The edit ends first, since posting or cancelling can shift positions; the index is looked up
// after it. If the record is not shown, the edit has still ended but the position is not changed
// further.
void TSeqModel::GoToRecord(int64_t Serial, bool FlagsKnown) {
  EndEdit();
  if (IndexOf(Serial) < 0) return;
  MoveTo(IndexOf(Serial));
  if (!FlagsKnown) Unknown();
}

// The slot's serial becomes positive again, so later steps treat the bookmark as a live one.
void TSeqModel::FindStale(int Slot) {
  int64_t& serial = bookmarks_[Slot];
  serial = std::abs(serial);
  GoToRecord(serial);
}

// Must be called only in an edit or an insert, as any state but dsEdit is taken for an insert. The
// order is not rebuilt, so the record stays where it is, even if it now fails the filter or breaks
// the sort, until the next Rebuild.
void TSeqModel::Post() {
  if (state_ == dsEdit) {
    for (TRow& r : store_)
      if (r.Serial == order_[static_cast<size_t>(cur_)]) r.Values = edit_;
  } else {
    TRow row;
    row.Serial = nextSerial_++;
    row.Created = nextCreated_++;
    row.Values = edit_;
    // Before the record it was inserted at, in the store and in the order; at the end
    // after an append.
    if (!appending_ && cur_ < Count()) {
      // With serials 1 2 3 and cur_ at 1, a new serial 4 gives 1 4 2 3, and cur_ already stands on
      // it. Going by the serial finds the place in the store even when the filter hides records
      // there.
      const int64_t before = order_[static_cast<size_t>(cur_)];
      auto at = std::find_if(store_.begin(), store_.end(), [&](const TRow& r) { return r.Serial == before; });
      store_.insert(at, row);
      order_.insert(order_.begin() + cur_, row.Serial);
    } else {
      store_.push_back(row);
      order_.push_back(row.Serial);
      cur_ = Count() - 1;
    }
  }
  state_ = dsBrowse;
  edit_.clear();
  modified_ = false;
  Unknown();
}

void TSeqModel::Cancel() {
  // Taken before state_ changes, as only a cancelled insert has to find its way back; a cancelled
  // edit keeps position and flags.
  const bool inserting = state_ == dsInsert;
  state_ = dsBrowse;
  edit_.clear();
  modified_ = false;
  if (!inserting) return;
  // Back on the record an insert began on; an append stood after the last record.
  const int from = IndexOf(insertFrom_);
  // After an append to 3 records cur_ is 3 and insertFrom_ is 0, so the position falls back to 2,
  // the last record.
  cur_ = from >= 0 ? from : (order_.empty() ? -1 : std::min(cur_, Count() - 1));
  Unknown();
}

void TSeqModel::Insert(bool AtEnd) {
  EndEdit();
  // Read after EndEdit, so that it names the record current once the earlier edit was posted or
  // cancelled.
  insertFrom_ = !AtEnd && cur_ >= 0 ? order_[static_cast<size_t>(cur_)] : 0;
  appending_ = AtEnd;
  if (AtEnd || cur_ < 0) cur_ = AtEnd ? Count() : 0;
  edit_.assign(static_cast<size_t>(FieldCount()), Null());
  modified_ = false;
  state_ = dsInsert;
  Known(false, AtEnd);
}

void TSeqModel::Delete() {
  // The caller makes sure there is a current record. Its serial is read before order_ loses it.
  // cur_ then stands on the record that followed, or on the new last one: deleting index 2 of 3
  // leaves 1.
  const int64_t gone = order_[static_cast<size_t>(cur_)];
  order_.erase(order_.begin() + cur_);
  store_.erase(std::find_if(store_.begin(), store_.end(), [&](const TRow& r) { return r.Serial == gone; }));
  state_ = dsBrowse;
  edit_.clear();
  modified_ = false;
  cur_ = order_.empty() ? -1 : std::min(cur_, Count() - 1);
  Unknown();
}

// Both flags become false even on the first or last record, because a jump to a record does not
// run past an end.
void TSeqModel::MoveTo(int Index) {
  cur_ = Index;
  Known(false, false);
}

void TSeqModel::MoveBy(int Distance) {
  const int n = Count();
  if (n == 0 || Distance == 0) return;
  // From index 1 of 3 records, a move by 1 reaches the last record with the end flag false; a move
  // by 2 has target 3, stays at index 2 and sets the flag.
  const int target = cur_ + Distance;
  cur_ = std::clamp(target, 0, n - 1);
  if (Distance > 0) Known(false, target > n - 1);
  else Known(target < 0, false);
}

// An error the data set should raise comes back as text in the answer, and on those paths the
// model is left unchanged, with any edit still open.
TSeqAnswer TSeqModel::Apply(const TSeqStep& Step) {
  TSeqAnswer answer;
  const char* const closed = SDataSetClosed;
  // Every step but those that need no open data set raises on a closed one.
  const bool needsOpen = Step.Op != kOpen && Step.Op != kClose && Step.Op != kPost && Step.Op != kCancel &&
                         Step.Op != kKeepBookmark && Step.Op != kFilterOn && Step.Op != kFilterOff &&
                         Step.Op != kFilterText && Step.Op != kFilterCase && Step.Op != kSort && Step.Op != kHold &&
                         Step.Op != kRelease && Step.Op != kSetValue;
  if (!active_ && needsOpen) {
    answer.Error = closed;
    return answer;
  }
  const bool editing = state_ == dsEdit || state_ == dsInsert;
  switch (Step.Op) {
    case kOpen: Open(); break;
    case kClose: Close(); break;
    case kAppend: Insert(true); break;
    case kInsert: Insert(false); break;
    case kEdit:
      if (editing) break;
      // With no record to edit, an edit begins an insert.
      if (order_.empty()) {
        Insert(false);
        break;
      }
      edit_ = Visible(cur_).Values;
      modified_ = false;
      state_ = dsEdit;
      break;
    case kSetValue:
      if (!active_) {
        // The fields made at the opening went with the closing.
        answer.Error = Format(SFieldNotFound, {SeqFields(start_.Data)[static_cast<size_t>(Step.A)].Name});
        break;
      }
      if (!editing) {
        answer.Error = SNotEditing;
        break;
      }
      edit_[static_cast<size_t>(Step.A)] = SeqValue(start_.Data, Step.A, Step.B);
      // Keeps the fresh id above every id written, even if the edit is cancelled later, so that
      // NextSeqStep can offer an unused one.
      if (Step.A == 0) freshId_ = std::max(freshId_, Step.B + 1);
      modified_ = true;
      break;
    case kPost:
      if (!editing) answer.Error = SNotEditing;
      else Post();
      break;
    case kCancel:
      if (editing) Cancel();
      break;
    case kDelete:
      // The new record is not stored yet, so deleting it is only a cancel and no stored record
      // goes.
      if (state_ == dsInsert) {
        Cancel();
      } else if (order_.empty()) {
        answer.Error = SDataSetEmpty;
      } else {
        Delete();
      }
      break;
    case kFirst:
      EndEdit();
      cur_ = order_.empty() ? -1 : 0;
      Known(true, order_.empty());
      break;
    case kLast:
      EndEdit();
      cur_ = Count() - 1;
      Known(order_.empty(), true);
      break;
    case kNext:
    case kPrior:
    case kMoveBy:
      EndEdit();
      MoveBy(Step.Op == kNext ? 1 : Step.Op == kPrior ? -1 : Step.A);
      break;
    case kRecNo:
      EndEdit();
      // A number out of range, or that of the current record, moves nothing and leaves the flags,
      // though the edit has ended by then.
      if (Step.A >= 1 && Step.A <= Count() && Step.A != cur_ + 1) MoveTo(Step.A - 1);
      break;
    case kKeepBookmark:
      bookmarks_[Step.A] = active_ && state_ != dsInsert && cur_ >= 0 ? order_[static_cast<size_t>(cur_)] : 0;
      break;
    case kGotoBookmark: {
      auto it = bookmarks_.find(Step.A);
      const int64_t serial = it == bookmarks_.end() ? 0 : it->second;
      // A serial above 0 is a live bookmark, one below 0 dates from before a closing, and 0 was
      // kept with no record. When a stale one's record is shown again, the answer also names the
      // slot, and FindStale can then take the model there.
      if (serial <= 0 || IndexOf(serial) < 0) {
        answer.Error = SRecordNotFound;
        if (serial < 0 && IndexOf(-serial) >= 0) answer.StaleSlot = Step.A;
        break;
      }
      GoToRecord(serial);
      break;
    }
    case kLocate: {
      EndEdit();
      const Variant key = SeqValue(start_.Data, Step.A, Step.B);
      // Bit 1 of C ignores case and bit 2 matches by the beginning, so 3 does both. Values other
      // than text heed neither.
      const bool ci = Step.C & 1, partial = Step.C & 2;
      answer.Found = 0;
      for (int i = 0; i < Count(); ++i) {
        const Variant& v = Visible(i).Values[static_cast<size_t>(Step.A)];
        bool match;
        if (key.IsNull() || v.IsNull()) {
          match = key.IsNull() == v.IsNull();
        } else if (IsText(v)) {
          std::string s = VarToStr(v), k = VarToStr(key);
          // Only the record's text is cut: key "b" finds "ba", but key "ba" does not find "b".
          if (partial && s.size() > k.size()) s.resize(k.size());
          match = ci ? Lower(s) == Lower(k) : s == k;
        } else {
          match = SameSeqValue(v, key);
        }
        if (match) {
          MoveTo(i);
          answer.Found = 1;
          break;
        }
      }
      break;
    }
    case kFilterOn:
    case kFilterOff:
    case kFilterText:
    case kFilterCase: {
      const bool was = filtered_;
      if (Step.Op == kFilterOn) filtered_ = true;
      else if (Step.Op == kFilterOff) filtered_ = false;
      else if (Step.Op == kFilterText) filterText_ = Step.A % static_cast<int>(SeqFilterTexts().size());
      else caseInsensitive_ = !caseInsensitive_;
      // Changed while it filters (or turned on or off), the filter takes the records again
      // from the first.
      const bool takes = (Step.Op == kFilterOn || Step.Op == kFilterOff) ? was != filtered_ : filtered_;
      if (!active_ || !takes) break;
      // Has to come before Rebuild, since Post finds its record through the old order_ and cur_.
      EndEdit();
      Rebuild();
      cur_ = order_.empty() ? -1 : 0;
      Known(true, order_.empty());
      break;
    }
    case kSort: {
      if (start_.Data != kOnDatabase) break;
      sort_ = Step.A % static_cast<int>(SortKeys().size());
      // An order chosen while closed is kept and used by the Rebuild in Open.
      if (!active_) break;
      EndEdit();
      const int64_t at = cur_ >= 0 ? order_[static_cast<size_t>(cur_)] : 0;
      const int pos = cur_;
      Rebuild();
      const int now = IndexOf(at);
      // The position follows its record. If that is no longer shown, the old position is kept
      // within bounds: 4 with 4 records left becomes 3.
      cur_ = now >= 0 ? now : (order_.empty() ? -1 : std::clamp(pos, 0, Count() - 1));
      Unknown();
      break;
    }
    case kHold: ++holds_; break;
    case kRelease: holds_ = std::max(0, holds_ - 1); break;
    case kRefresh: {
      EndEdit();
      const int64_t at = cur_ >= 0 ? order_[static_cast<size_t>(cur_)] : 0;
      const int pos = cur_;
      // A record inserted in the middle has the newest Created, so on a database it moves behind
      // the others here unless a sort places it.
      if (start_.Data == kOnDatabase)
        std::stable_sort(store_.begin(), store_.end(),
                         [](const TRow& a, const TRow& b) { return a.Created < b.Created; });
      Rebuild();
      const int now = IndexOf(at);
      cur_ = now >= 0 ? now : (order_.empty() ? -1 : std::clamp(pos, 0, Count() - 1));
      Unknown();
      break;
    }
    default: break;
  }
  return answer;
}

// ---------------------------------------------------------------------------------
// Drawing the steps

TSeqMix DataSetMix(TSeqData Data) {
  TSeqMix mix;
  // A weight is a share of the total, before NextSeqStep adjusts it to the state: in memory
  // kSetValue has 20 of 105.
  mix.Weights = {{kOpen, 2},         {kClose, 1},        {kAppend, 6}, {kInsert, 6},   {kEdit, 6},
                 {kSetValue, 20},    {kPost, 8},         {kCancel, 5}, {kDelete, 4},   {kFirst, 3},
                 {kLast, 3},         {kNext, 6},         {kPrior, 5},  {kMoveBy, 3},   {kRecNo, 3},
                 {kKeepBookmark, 3}, {kGotoBookmark, 3}, {kLocate, 3}, {kFilterOn, 2}, {kFilterOff, 2},
                 {kFilterText, 2},   {kFilterCase, 1},   {kHold, 3},   {kRelease, 3},  {kRefresh, 2}};
  if (Data == kOnDatabase) mix.Weights.push_back({kSort, 3});
  return mix;
}

TSeqStep NextSeqStep(std::mt19937& Rng, const TSeqModel& Model, const TSeqMix& Mix) {
  if (Mix.Draw) return Mix.Draw(Rng);
  // The remainder is used rather than a library distribution, whose results may differ between
  // standard libraries, so a seed gives the same steps everywhere. Adding, dropping or reordering
  // a pick changes what follows for each seed.
  auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(Rng() % static_cast<unsigned>(n)); };
  const bool editing = Model.State() == dsEdit || Model.State() == dsInsert;
  int total = 0;
  std::vector<int> weights;
  for (const auto& [op, w] : Mix.Weights) {
    // The test against kKeyDown relies on the order of TSeqOp: it and all after it count as the
    // user's steps. As an example of the weights, a kRelease of 3 becomes 24 at two holds, and a
    // kSetValue of 20 becomes 5 on a closed data set.
    int weight = w;
    // A closed data set is mostly opened again; an edit mostly gets values and ends.
    // While a caller holds the controls its code runs on: the user waits for it.
    if (Model.Holds() > 0 && op >= kKeyDown) weight = 0;
    // The deeper the holds, the likelier the release: else holds pile up and the
    // controls, told nothing while held, go uncompared on most steps. A release at no
    // hold stays possible, seldom.
    else if (op == kRelease) weight = Model.Holds() == 0 ? 1 : weight * 4 * Model.Holds();
    else if (!Model.Active()) weight = op == kOpen ? 30 : std::max(1, weight / 4);
    else if (editing && (op == kSetValue || op == kPost || op == kCancel)) weight *= 3;
    else if (!editing && op == kSetValue) weight = 1;
    weights.push_back(weight);
    total += weight;
  }
  // The walk takes weights off r until it falls within one: with 2, 1, 6 and r = 4 it leaves 2,
  // then 1, and stops at the third. A weight of 0 is passed over, but at least one must be above 0
  // or the walk has no end.
  int r = pick(total);
  size_t k = 0;
  while (r >= weights[k]) r -= weights[k++];
  TSeqStep step;
  step.Op = Mix.Weights[k].first;
  const std::vector<TSeqField>& fields = SeqFields(Model.Start().Data);
  const int n = Model.Count();
  switch (step.Op) {
    case kSetValue:
      step.A = pick(static_cast<int>(fields.size()));
      // A new id most times, so that the records stay apart where a control shows them.
      if (step.A == 0) step.B = pick(4) == 0 ? pick(Model.FreshId()) : Model.FreshId();
      else step.B = pick(static_cast<int>(fields[static_cast<size_t>(step.A)].Values.size()));
      break;
    // One time in four the distance spans the whole set and beyond, -5 to 5 for 3 records, to run
    // past either end; otherwise it is -3 to 3, with 0 among them.
    case kMoveBy: step.A = pick(4) == 0 ? pick(2 * n + 5) - n - 2 : pick(7) - 3; break;
    // Gives 0 to n + 1, so that the numbers just outside both ends are tried too.
    case kRecNo: step.A = pick(n + 2); break;
    case kKeepBookmark:
    case kGotoBookmark: step.A = pick(3); break;
    case kLocate: {
      std::vector<int> locatable;
      for (size_t f = 0; f < fields.size(); ++f)
        if (fields[f].Locatable) locatable.push_back(static_cast<int>(f));
      step.A = locatable[static_cast<size_t>(pick(static_cast<int>(locatable.size())))];
      // The range for an id ends with the fresh id, which no record has yet, so a search can miss.
      step.B = step.A == 0 ? pick(Model.FreshId() + 1)
                           : pick(static_cast<int>(fields[static_cast<size_t>(step.A)].Values.size()));
      step.C = pick(4);
      break;
    }
    case kFilterText: step.A = pick(static_cast<int>(SeqFilterTexts().size())); break;
    case kSort: step.A = pick(static_cast<int>(SeqSortTexts().size())); break;
    case kClickRow: step.A = pick(Mix.Rows + 1); break;
    case kViewFilter:
      step.A = pick(kSeqViewFilters);
      step.B = pick(2);
      break;
    case kViewFilterBox: step.A = pick(2); break;
    case kViewSort: step.A = pick(kSeqViewSorts); break;
    default: break;
  }
  return step;
}

}  // namespace testsupport
