// TDataSet's readings of its visible records for work over all of them (a grid's fit, the
// workbook's export): the current record stays where it is, and storage shared with other
// data sets is read in place, a column at a time, without making the records' values.
#include "platform/data/db.h"

#include "platform/core/giveup.h"
#include "platform/core/owned.h"
#include "platform/core/pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace {

// Past this many table rows to a row shown, a record lines' writing gives the rows shown
// slots of their own rather than an array as long as the table.
constexpr size_t kSlotsPerShownRow = 8;

// The records made between two looks when every record to come is made: a million took
// up to a second on a busy machine in one go.
constexpr size_t kPendingPiece = size_t(1) << 17;

// Count copies of Value in To, looking for the work's end between pieces: a table's
// million slots are megabytes of fresh pages, and their first touch alone (hundreds of
// milliseconds on a busy machine) passed before a grid's export first looked.
void FillLooking(std::vector<size_t>& To, size_t Count, size_t Value) {
  constexpr size_t kPiece = size_t(1) << 16;
  To.clear();
  To.reserve(Count);
  while (To.size() < Count) {
    To.insert(To.end(), std::min(kPiece, Count - To.size()), Value);
    CheckWorkGivenUp();
  }
}

}  // namespace

bool TDataSet::CanReadRecords() const {
  return state_ == dsBrowse && calcFieldCount_ == 0 && !BeforeScroll && !AfterScroll;
}

const std::vector<uint32_t>& TDataSet::VisibleSharedRows() const {
  // Values not read yet, or records to come on rows not known yet, are read first.
  if (readRows_ != SIZE_MAX || (rowsPending_ && !PendingRowsKnown())) ReadAllRows();
  // A sparse order shows every place of the store: the records made and the rows to come.
  if (order_.Sparse()) {
    if (sharedPlaced_ && placedShared_.size() == rows_.size()) {
      sharedOrderVersion_ = 0;
      ownVisible_.clear();
      return pendingShared_;
    }
    if (sharedOrderVersion_ != storeVersion_) {
      sharedOrderVersion_ = storeVersion_;
      sharedOrder_.clear();
      ownVisible_.clear();
      sharedOrder_.reserve(pendingShared_.size());
      auto take = [this](const TDataRow* r) {
        if (r->Shared >= 0) sharedOrder_.push_back(static_cast<uint32_t>(r->Shared));
        else ownVisible_.push_back(r);
      };
      for (const TDataRow* r : rows_) take(r);
      for (size_t place = pendingMade_; place < pendingShared_.size(); ++place)
        if (const TDataRow* r = order_.MadeForPlace(static_cast<uint32_t>(place))) take(r);
        else sharedOrder_.push_back(pendingShared_[place]);
    }
    return sharedOrder_;
  }
  // Every record shown, each on the shared row the search gave it: their rows are the
  // search's, whatever order shows them.
  const std::vector<TDataRow*>& order = order_.Records();
  if (order.size() == rows_.size() && sharedPlaced_ && placedShared_.size() == rows_.size()) {
    sharedOrderVersion_ = 0;
    ownVisible_.clear();
    if (!rowsPending_) return placedShared_;
    if (pendingMade_ == rows_.size() && std::equal(placedShared_.begin(), placedShared_.end(), pendingShared_.begin()))
      return pendingShared_;
  }
  if (sharedOrderVersion_ != storeVersion_) {
    sharedOrderVersion_ = storeVersion_;
    sharedOrder_.clear();
    ownVisible_.clear();
    const size_t toCome = rowsPending_ ? pendingShared_.size() - pendingMade_ : 0;
    sharedOrder_.reserve(order.size() + toCome);
    for (const TDataRow* r : order) {
      if (r->Shared >= 0) sharedOrder_.push_back(static_cast<uint32_t>(r->Shared));
      else ownVisible_.push_back(r);
    }
    // Records to come are shown only in the plain order, after those made.
    if (toCome) sharedOrder_.insert(sharedOrder_.end(), pendingShared_.begin() + pendingMade_, pendingShared_.end());
  }
  return sharedOrder_;
}

void TDataSet::VisitRecordValues(const TField* Field, const std::function<void(const TStoredValue&)>& Visit) const {
  const int idx = Field->valueIndex_;
  if (idx < 0 || Field->fieldNo_ == 0) return;
  const std::vector<uint32_t>& rows = VisibleSharedRows();
  for (const TDataRow* r : ownVisible_) {
    const Variant& v = r->Values[static_cast<size_t>(idx)];
    TStoredValue s;
    if (const AnsiString* text = v.StrData()) {
      s.Text = text->data();
      s.Size = text->size();
    } else {
      s.Value = &v;
    }
    Visit(s);
  }
  if (rows.empty()) return;
  // Shared values are read in the order of their storage rather than jumping about it.
  const TSharedColumn* column = sharedColumns_[static_cast<size_t>(idx)];
  const size_t stored = column->Rows();
  std::vector<uint64_t> shared((stored + 63) / 64, 0);
  for (const uint32_t row : rows)
    if (row < stored) shared[row >> 6] |= uint64_t(1) << (row & 63);
  for (size_t w = 0; w < shared.size(); ++w)
    for (uint64_t bits = shared[w]; bits; bits &= bits - 1) {
      const size_t row = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      static const Variant null = Null();
      TStoredValue s;
      if (column->IsNull(row)) s.Value = &null;
      else if (!column->Text(row, s.Text, s.Size)) s.Value = &column->Value(row);
      Visit(s);
    }
}

void TDataSet::AppendRecordLines(AnsiString& To, const std::vector<const TField*>& Fields) const {
  WriteRecordLines(Fields, [&To](size_t Bytes) {
    const size_t base = To.size();
    To.resize(base + Bytes);
    return To.data() + base;
  });
}

void TDataSet::WriteRecordLines(const std::vector<const TField*>& Fields,
                                const std::function<char*(size_t Bytes)>& Room) const {
  // The lines follow the records one by one: a sparse order takes them all first.
  if (order_.Sparse()) NeedPendingRows();
  const std::vector<TDataRow*>& order = order_.Records();
  const size_t width = Fields.size();
  auto stored = [](const TField* f) { return f->valueIndex_ >= 0 && f->fieldNo_ != 0; };
  auto column = [&](size_t k) { return sharedColumns_[static_cast<size_t>(Fields[k]->valueIndex_)]; };
  const std::vector<uint32_t>& rows = VisibleSharedRows();
  // Records still to come follow those made in the plain order: their lines are their
  // shared rows', without the records (made first, a million of them stood beside the
  // lines' places).
  const uint32_t* toCome = PendingRowsKnown() ? pendingShared_.data() + pendingMade_ : nullptr;
  const size_t comeCount = toCome ? pendingShared_.size() - pendingMade_ : 0;
  // Each shown shared row has a slot for its bytes, then for where its line's next text
  // goes. A table's rows are their own slots when most of them are shown; a few shown of a
  // large table get slots of their own in the rows' order, so that the work is the rows
  // shown: arrays as long as the table (16 MB zero-filled at a million) cost a search's
  // fifty rows ten times the reading of their texts.
  const size_t span = rows.empty() ? 0 : size_t(*std::max_element(rows.begin(), rows.end())) + 1;
  const bool ownSlots = span > kSlotsPerShownRow * rows.size();
  std::vector<uint32_t> slotRows;
  std::vector<uint32_t> slotAt;
  if (ownSlots) {
    slotRows = rows;
    std::sort(slotRows.begin(), slotRows.end());
    slotRows.erase(std::unique(slotRows.begin(), slotRows.end()), slotRows.end());
    slotAt.reserve(rows.size());
    for (const uint32_t row : rows)
      slotAt.push_back(
          static_cast<uint32_t>(std::lower_bound(slotRows.begin(), slotRows.end(), row) - slotRows.begin()));
  }
  auto slotOf = [&](uint32_t Row) -> size_t {
    if (!ownSlots) return Row;
    return static_cast<size_t>(std::lower_bound(slotRows.begin(), slotRows.end(), Row) - slotRows.begin());
  };
  // A column's texts come in the order of the rows asked for: the k-th is rows[k]'s.
  auto slotOfVisit = [&](uint32_t Row, size_t& Visited) -> size_t { return ownSlots ? slotAt[Visited++] : Row; };
  const size_t slots = ownSlots ? slotRows.size() : span;
  // A command that may be given up looks between a thousand texts or lines.
  uint32_t steps = 0;
  auto look = [&steps] {
    if ((++steps & 1023) == 0) CheckWorkGivenUp();
  };
  // The texts are read a column at a time, the storage's own way, and put straight into
  // their lines.
  std::vector<size_t> at;
  FillLooking(at, slots, 0);
  for (size_t k = 0; k < width && span; ++k)
    if (stored(Fields[k])) {
      size_t visited = 0;
      column(k)->VisitTexts(rows, [&](uint32_t Row, const char*, size_t Size) {
        look();
        at[slotOfVisit(Row, visited)] += Size;
      });
    }
  AnsiString converted;
  auto own = [&](const TDataRow& r, size_t k) -> std::string_view {
    if (!stored(Fields[k])) return {};
    const Variant& v = r.Values[static_cast<size_t>(Fields[k]->valueIndex_)];
    if (const AnsiString* s = v.StrData()) return *s;
    if (v.IsNull() || v.IsEmpty()) return {};
    converted = VarToStr(v);
    return converted;
  };
  const size_t lineEnd = kRecordLineEnd.size();
  size_t total = 0;
  for (const TDataRow* r : order) {
    look();
    total += width + lineEnd;
    if (r->Shared >= 0) total += at[slotOf(static_cast<uint32_t>(r->Shared))];
    else
      for (size_t k = 0; k < width; ++k) total += own(*r, k).size();
  }
  for (size_t i = 0; i < comeCount; ++i) total += width + lineEnd + at[slotOf(toCome[i])];
  char* const out = Room(total);
  // The lines placed in order; a record's own values written at once. A shared row that
  // two records showed would be one line copied.
  constexpr size_t kUnplaced = SIZE_MAX;
  std::vector<size_t> placed;
  FillLooking(placed, slots, kUnplaced);
  struct TAgain {
    size_t To, From, Bytes;
  };
  std::vector<TAgain> again;
  size_t pos = 0;
  auto sharedLine = [&](uint32_t Row) {
    const size_t s = slotOf(Row);
    const size_t bytes = at[s] + width;
    if (placed[s] != kUnplaced) again.push_back({pos, placed[s], bytes});
    else placed[s] = pos;
    pos += bytes;
  };
  auto endLine = [&] {
    std::memcpy(out + pos, kRecordLineEnd.data(), lineEnd);
    pos += lineEnd;
  };
  for (const TDataRow* r : order) {
    look();
    if (r->Shared < 0) {
      for (size_t k = 0; k < width; ++k) {
        const std::string_view t = own(*r, k);
        if (!t.empty()) std::memcpy(out + pos, t.data(), t.size());
        pos += t.size();
        out[pos++] = kRecordTextEnd;
      }
    } else {
      sharedLine(static_cast<uint32_t>(r->Shared));
    }
    endLine();
  }
  for (size_t i = 0; i < comeCount; ++i) {
    look();
    sharedLine(toCome[i]);
    endLine();
  }
  // From here at[slot] is where the row's next text goes (none for a row no record shows).
  at.swap(placed);
  placed = {};
  for (size_t k = 0; k < width && span; ++k) {
    if (!stored(Fields[k])) {
      for (size_t& to : at)
        if (to != kUnplaced) out[to++] = kRecordTextEnd;
      continue;
    }
    size_t visited = 0;
    column(k)->VisitTexts(rows, [&](uint32_t Row, const char* Text, size_t Size) {
      look();
      size_t& to = at[slotOfVisit(Row, visited)];
      if (to == kUnplaced) return;
      if (Size) std::memcpy(out + to, Text, Size);
      to += Size;
      out[to++] = kRecordTextEnd;
    });
  }
  for (const TAgain& a : again) std::memcpy(out + a.To, out + a.From, a.Bytes);
}

void TDataSet::MakePendingRowsLooking() {
  // Records to come in the plain order only: a filter, a sort or an arrangement takes them
  // all at once.
  if (rowsPending_ && PendingRowsKnown() && order_.Size() == rows_.size() && !filtered_ && SortKeys.empty() &&
      !ArrangesRows()) {
    // The lists' room for them all at once, not again for each piece.
    const size_t all = rows_.size() + pendingShared_.size() - pendingMade_;
    if (sharedPlaced_) ReserveInLargePages(placedShared_, all);
    ReserveInLargePages(rows_, all);
    ReserveInLargePages(bySerial_, all);
    // The order takes the pieces in once, at the end: taken in after each, the whole order
    // was copied and renumbered again each time (200 ms between two looks on a busy
    // machine). Given up, it takes in those made.
    auto order = OnFailure([this] { BuildOrder(); });
    while (pendingShared_.size() - pendingMade_ > kPendingPiece) {
      CheckWorkGivenUp();
      AddSharedRows(sharedKeep_, sharedColumns_, pendingShared_.data() + pendingMade_, kPendingPiece, pendingKeys_);
      pendingMade_ += kPendingPiece;
    }
  }
  CheckWorkGivenUp();
  NeedPendingRows();
}

void TSharedColumn::VisitTexts(const std::vector<uint32_t>& Rows,
                               const std::function<void(uint32_t Row, const char*, size_t)>& Visit) const {
  for (const uint32_t r : Rows) {
    const char* text;
    size_t size;
    if (IsNull(r)) {
      Visit(r, "", 0);
    } else if (Text(r, text, size)) {
      Visit(r, text, size);
    } else {
      const Variant& v = Value(r);
      const AnsiString s = v.IsEmpty() ? AnsiString() : VarToStr(v);
      Visit(r, s.data(), s.size());
    }
  }
}

void TSharedColumn::MeasureTexts(int32_t* Width, const std::function<int(const char*, size_t)>& Measure,
                                 TCharAdvances*) const {
  for (size_t r = 0; r < Rows(); ++r) {
    if (Width[r] >= 0) continue;
    const char* text;
    size_t size;
    if (IsNull(r)) {
      Width[r] = Measure("", 0);
    } else if (Text(r, text, size)) {
      Width[r] = Measure(text, size);
    } else {
      const Variant& v = Value(r);
      const AnsiString s = v.IsEmpty() ? AnsiString() : VarToStr(v);
      Width[r] = Measure(s.data(), s.size());
    }
  }
}

bool TDataSet::StoredColumn(const TField* Field, TStoredColumn& Stored) const {
  const int idx = Field->valueIndex_;
  if (idx < 0 || Field->fieldNo_ == 0 || sharedColumns_.empty()) return false;
  // Read by the shared rows, whatever made the records and whether they are made yet;
  // reading the rest of the rows first may move the records to other storage.
  Stored.Rows = &VisibleSharedRows();
  Stored.Column = sharedColumns_[static_cast<size_t>(idx)];
  Stored.Own.clear();
  for (const TDataRow* r : ownVisible_) Stored.Own.push_back(&r->Values[static_cast<size_t>(idx)]);
  return true;
}

const std::vector<uint64_t>& TDataSet::StoredRowSet(const TStoredColumn& Of, size_t Rows) const {
  if (sharedSetVersion_ != storeVersion_ || sharedSet_.size() * 64 < Rows) {
    sharedSetVersion_ = storeVersion_;
    sharedSet_.assign((Rows + 63) / 64, 0);
    for (const uint32_t row : *Of.Rows)
      if (row < Rows) sharedSet_[row >> 6] |= uint64_t(1) << (row & 63);
  }
  return sharedSet_;
}

bool TDataSet::ReadRecordAt(int Index, const std::function<void()>& Read) {
  NeedPendingRows(static_cast<size_t>(std::max(Index, -1) + 1));
  if (Index < 0 || Index >= static_cast<int>(order_.Size())) return false;
  // A descendant's own read of another record (SetInstantReadRow) may be under way: it
  // is put back once Read has run.
  TDataRow* const former = instantReadRow_;
  instantReadRow_ = order_.At(static_cast<size_t>(Index));
  auto restore = Finally([this, former] { instantReadRow_ = former; });
  Read();
  return true;
}

const Variant& TDataSet::RecordValue(int Index, const TField* Field) const {
  static const Variant null = Null();
  const int idx = Field->valueIndex_;
  if (idx < 0 || Field->fieldNo_ == 0 || Index < 0) return null;
  // Of the plain order, the records to come follow those made, each on its shared row: read
  // there, none made for it.
  if (PendingRowsKnown() && !order_.Sparse() && pendingMade_ == rows_.size() && order_.Size() == rows_.size() &&
      static_cast<size_t>(Index) >= rows_.size()) {
    const size_t row = pendingMade_ + static_cast<size_t>(Index) - rows_.size();
    return row < pendingShared_.size() ? sharedColumns_[static_cast<size_t>(idx)]->Value(pendingShared_[row]) : null;
  }
  NeedPendingRows(static_cast<size_t>(Index) + 1);
  if (Index >= static_cast<int>(order_.Size())) return null;
  // A place of a sparse order without its record is read on its shared row.
  if (const TDataRow* r = order_.MadeAt(static_cast<size_t>(Index))) return RowValue(*r, idx);
  return sharedColumns_[static_cast<size_t>(idx)]->Value(pendingShared_[order_.PlaceAt(static_cast<size_t>(Index))]);
}
