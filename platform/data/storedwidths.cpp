#include "platform/data/storedwidths.h"

#include <algorithm>

bool WidestStoredText(const TDataSet& DataSet, const TField* Field, const std::pair<const void*, int64_t>& Key,
                      const std::function<int(const char*, size_t)>& Measure, int& Widest, TCharAdvances* Advances) {
  TDataSet::TStoredColumn stored;
  if (!DataSet.StoredColumn(Field, stored)) return false;
  const std::vector<uint32_t>& sharedOrder = *stored.Rows;
  const TSharedColumn* column = stored.Column;
  int32_t* widths = column->TextWidths(Key);
  if (!widths) return false;
  auto measure = [&](const Variant& v) {
    if (const AnsiString* text = v.StrData()) return Measure(text->data(), text->size());
    const AnsiString text = v.IsNull() || v.IsEmpty() ? AnsiString() : VarToStr(v);
    return Measure(text.data(), text.size());
  };
  // Records of their own are few (written ones), measured each time.
  int widest = -1;
  for (const Variant* v : stored.Own) widest = std::max(widest, measure(*v));
  auto shared = [&](size_t row) {
    int32_t& kept = widths[row];
    if (kept < 0) {
      const char* text;
      size_t size;
      if (column->IsNull(row)) kept = Measure("", 0);
      else if (column->Text(row, text, size)) kept = Measure(text, size);
      else kept = measure(column->Value(row));
    }
    return kept;
  };
  // A result lists a stored row once: one of as many rows as the storage has holds
  // them all, and is walked in the storage's order, not jumping about in it.
  const size_t rows = column->Rows();
  const bool everyRow = sharedOrder.size() == rows;
  // A large result is likely to hold one of the column's widest rows: the first of
  // them that it holds is its widest, without a walk over its rows.
  const std::vector<uint32_t>* top = sharedOrder.size() > 64 ? column->WidestRows(Key) : nullptr;
  if (top && !top->empty()) {
    if (everyRow) {
      Widest = std::max(widest, static_cast<int>(widths[top->front()]));
      return true;
    }
    const std::vector<uint64_t>& shown = DataSet.StoredRowSet(stored, rows);
    for (const uint32_t row : *top)
      if ((shown[row >> 6] >> (row & 63)) & 1) {
        Widest = std::max(widest, static_cast<int>(widths[row]));
        return true;
      }
  }
  auto walk = [&](auto&& width) {
    if (everyRow) {
      for (size_t row = 0; row < rows; ++row) width(row);
    } else {
      for (const uint32_t row : sharedOrder) width(row);
    }
  };
  // The usual case: one walk over the rows' kept widths.
  size_t unmeasured = 0;
  walk([&](size_t row) {
    const int w = widths[row];
    unmeasured += w < 0;
    if (w > widest) widest = w;
  });
  if (unmeasured) {
    // Many rows not measured yet (the first fit, a new font): the storage measures
    // all its rows in one go, which is quicker than asking for them one by one.
    if (unmeasured > rows / 4) column->MeasureTexts(widths, Measure, Advances);
    walk([&](size_t row) {
      const int w = widths[row] >= 0 ? widths[row] : shared(row);
      if (w > widest) widest = w;
    });
  }
  Widest = widest;
  return true;
}
