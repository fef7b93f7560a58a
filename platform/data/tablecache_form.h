// A column of the table copy in the form a data set reads its field in (TColumnForm): its
// values converted as rows are read, and its texts' widths measured once a row. Shared by
// the copy's files only.
#pragma once

#include "platform/data/tablecache_column.h"

#include "platform/data/db.h"
#include "platform/data/sqlitetext.h"

#include <string_view>

namespace tablecache {

// A column's values in one field form, as the data sets read them: converted when a
// row is first read (a text form straight from the stored UTF-8 into code page 936), in
// small blocks made as rows are read, so that a result of which a screenful is read holds
// a screenful (the rows of a search lie far apart: a screenful in large blocks touched
// megabytes afresh, which cost the first key as much as its search); and the texts'
// widths under the measures asked for, measured once a row. A row that changes is
// converted and measured again when next asked; nothing else is made anew.
struct TColumnForm final : TSharedColumn {
  static constexpr size_t kBlock = 64;
  const TColumnData* Col = nullptr;
  // A form a result still reads while the copy took in writes since: the rows it had,
  // and the values those rows had where a write changed them since (their texts stay
  // where they were in the column's bytes, dead). Null for the forms searches hand out.
  struct TOldCell {
    uint8_t Class;
    uint32_t Off, Len;
    int64_t Num;
  };
  struct TFrozen {
    size_t Rows = 0;
    std::unordered_map<uint32_t, TOldCell> Old;
  };
  std::unique_ptr<TFrozen> Frozen;
  // The column a frozen form reads once the copy's column was laid anew (see
  // InstallColumn): it stays as it was for the result.
  std::shared_ptr<const TColumnData> Retired;
  size_t RowCount() const { return Frozen ? Frozen->Rows : Col->Class.size(); }
  int ClassAt(size_t r) const {
    if (Frozen) {
      const auto old = Frozen->Old.find(static_cast<uint32_t>(r));
      if (old != Frozen->Old.end()) return old->second.Class;
    }
    return Col->Class[r];
  }
  // The stored text form of row r.
  std::string_view TextAt(size_t r) const {
    if (Frozen) {
      const auto old = Frozen->Old.find(static_cast<uint32_t>(r));
      if (old != Frozen->Old.end()) return {Col->Bytes.data() + old->second.Off, old->second.Len};
    }
    return {Col->Bytes.data() + Col->Off[r], Col->LenOf(r)};
  }
  TCachedCell CellAt(size_t r) const {
    if (Frozen) {
      const auto old = Frozen->Old.find(static_cast<uint32_t>(r));
      if (old != Frozen->Old.end())
        return Col->CellOf(old->second.Class, old->second.Off, old->second.Len, old->second.Num);
    }
    return Col->Cell(r);
  }
  std::function<Variant(const TCachedCell&)> Convert;
  bool TextForm = false;                                   // the value is the text form in code page 936
  mutable std::vector<std::unique_ptr<Variant[]>> Values;  // by block of rows; Empty until read
  struct TWidthSet {
    std::pair<const void*, int64_t> Key;
    std::vector<int32_t, TUnsetAllocator<int32_t>> Width;
    // The widest rows, widest first, while TopKnown: any change of a width forgets them.
    std::vector<uint32_t> Top;
    bool TopKnown = false;
  };
  static constexpr size_t kWidestKept = 32;
  // Fewer rows are measured (and their widest found) on this thread alone.
  static constexpr size_t kMeasuredOnThreads = 4096;
  static constexpr size_t kFirstRowsLearnt = 8192;
  mutable std::vector<TWidthSet> Widths;

  const Variant& Value(size_t r) const override {
    const size_t b = r / kBlock;
    if (b >= Values.size()) Values.resize(b + 1);
    if (!Values[b]) Values[b].reset(new Variant[kBlock]);
    Variant& v = Values[b][r % kBlock];
    if (v.IsEmpty()) {
      if (TextForm && ClassAt(r) != SQLITE_NULL) {
        AnsiString text;
        const std::string_view stored = TextAt(r);
        AppendUtf8AsGbk(text, stored.data(), stored.size());
        v = Variant(std::move(text));
      } else {
        v = Convert(CellAt(r));
      }
    }
    return v;
  }
  void Prefetch(size_t r) const override {
    const size_t b = r / kBlock;
    if (b < Values.size() && Values[b]) __builtin_prefetch(&Values[b][r % kBlock]);
  }
  bool Text(size_t r, const char*& Data, size_t& Size) const override {
    if (!TextForm || ClassAt(r) == SQLITE_NULL) return false;
    const AnsiString* text = Value(r).StrData();
    if (!text) return false;
    Data = text->data();
    Size = text->size();
    return true;
  }
  bool StoredUtf8(const uint32_t* Rows, size_t Count, TStoredText* Texts) const override {
    if (!TextForm) return false;
    if (Frozen) {
      for (size_t k = 0; k < Count; ++k) {
        Texts[k] = {nullptr, 0};
        if (ClassAt(Rows[k]) == SQLITE_NULL) continue;
        const std::string_view stored = TextAt(Rows[k]);
        Texts[k] = {stored.data(), stored.size()};
      }
      return true;
    }
    // Rows of a sort lie apart: each one's place asked for some rows ahead.
    constexpr size_t kAhead = 16;
    const uint8_t* cls = Col->Class.data();
    const uint32_t* off = Col->Off.data();
    const TColumnData::TLens lens = Col->Lens();
    const char* bytes = Col->Bytes.data();
    for (size_t k = 0; k < Count; ++k) {
      if (k + kAhead < Count) {
        __builtin_prefetch(cls + Rows[k + kAhead]);
        if (off) __builtin_prefetch(off + Rows[k + kAhead]);
      }
      const uint32_t r = Rows[k];
      Texts[k] = cls[r] == SQLITE_NULL ? TStoredText{nullptr, 0} : TStoredText{bytes + off[r], lens[r]};
    }
    return true;
  }
  bool IsNull(size_t r) const override { return ClassAt(r) == SQLITE_NULL; }
  int32_t* TextWidths(const std::pair<const void*, int64_t>& Key) const override;
  const std::vector<uint32_t>* WidestRows(const std::pair<const void*, int64_t>& Key) const override;
  void MeasureTexts(int32_t* Width, const std::function<int(const char*, size_t)>& Measure,
                    TCharAdvances* Advances) const override;
  void VisitTexts(const std::vector<uint32_t>& Rows,
                  const std::function<void(uint32_t Row, const char*, size_t)>& Visit) const override;
  // The rows not measured yet by their characters' advances, straight from the stored
  // UTF-8, a large column in parts side by side; the characters met without an advance
  // are looked up between two runs. Left gets the rows still without a width (control
  // characters).
  void MeasureByAdvances(int32_t* Width, TCharAdvances& Advances, std::vector<uint32_t>& Left) const;
  size_t Rows() const override { return RowCount(); }
  // Row r changed (or came): read and measured again when asked.
  void Changed(size_t r) {
    const size_t b = r / kBlock;
    if (b < Values.size() && Values[b]) Values[b][r % kBlock] = Variant();
    for (TWidthSet& w : Widths) {
      if (r < w.Width.size()) w.Width[r] = -1;
      w.TopKnown = false;
    }
  }
  // The same form over the column, the widths measured taken over; values read again when
  // asked (they are quick to make, and slow to copy).
  std::shared_ptr<TColumnForm> CopyFor(const TColumnData* col) const {
    auto f = std::make_shared<TColumnForm>();
    f->Col = col;
    f->Convert = Convert;
    f->TextForm = TextForm;
    f->Widths = std::move(Widths);
    Widths.clear();
    return f;
  }
};

}  // namespace tablecache
