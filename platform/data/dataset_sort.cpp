// TDataSet's sort of its visible records: every record's values read once into a key
// whose bytes order as CompareFieldValues orders the values, and the keys sorted.
#include "platform/core/pages.h"
#include "platform/data/db.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// A value key's first byte, in the order of CompareFieldValues: Null (and Empty), then
// Booleans, numbers (NaN first, then by sign and size) and texts.
enum : unsigned char { kKeyNull, kKeyBoolean, kKeyNaN, kKeyNegative, kKeyZero, kKeyPositive, kKeyText };

// A record's key as it is made: Bytes hold Size of them, and grow as asked.
struct TKeyBytes {
  std::vector<char> Bytes = std::vector<char>(64);
  size_t Size = 0;
  // Room for More bytes after the Size made.
  char* Room(size_t More) {
    if (Size + More > Bytes.size()) Bytes.resize(std::max(Size + More, 2 * Bytes.size()));
    return Bytes.data() + Size;
  }
  void Put(unsigned char b) {
    *Room(1) = static_cast<char>(b);
    ++Size;
  }
  // The bytes from From on ordered the other way: keys never begin one another, so
  // that the turned bytes of a value order before those of a smaller one.
  void Turn(size_t From) {
    for (size_t b = From; b < Size; ++b) Bytes[b] = static_cast<char>(~Bytes[b]);
  }
  // The first sixteen bytes in two words, the first byte highest, zeros past the end.
  // Each word read whole, zeros laid past the key first: its bytes just written one by
  // one make the read wait for them, yet a loop over them a byte at a time cost a large
  // book's first sort more.
  void Heads(uint64_t* Head) {
    std::memset(Room(16), 0, 16);
    for (size_t w = 0; w < 2; ++w) {
      uint64_t h = 0;
      std::memcpy(&h, Bytes.data() + 8 * w, sizeof h);
      Head[w] = std::endian::native == std::endian::little ? __builtin_bswap64(h) : h;
    }
  }
};

// A number of any kind a variant holds as a number, exactly: an Int64 or a Double.
void PutNumberKey(TKeyBytes& Key, long double x) {
  if (std::isnan(x)) return Key.Put(kKeyNaN);
  if (x == 0) return Key.Put(kKeyZero);
  const bool negative = x < 0;
  // The binary exponent, then the mantissa's bits: the larger the size, the larger the
  // bytes; a negative number's bytes turned.
  uint32_t exponent = 0xFFFF;
  uint64_t mantissa = 0;
  if (!std::isinf(x)) {
    int e = 0;
    const long double m = std::frexp(std::fabs(x), &e);
    exponent = static_cast<uint32_t>(e + 0x8000);
    mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
  }
  Key.Put(negative ? kKeyNegative : kKeyPositive);
  const size_t from = Key.Size;
  Key.Put(static_cast<unsigned char>(exponent >> 8));
  Key.Put(static_cast<unsigned char>(exponent & 0xFF));
  for (int shift = 56; shift >= 0; shift -= 8) Key.Put(static_cast<unsigned char>((mantissa >> shift) & 0xFF));
  if (negative) Key.Turn(from);
}

// Open: the key's last value, ascending, needs no end (a text that runs out first comes
// first as the key's end does, the bytes past it compared as zeros); a name then keys in
// sixteen bytes. Utf8: the text as stored, keyed as its code page 936 form.
void PutTextKey(TKeyBytes& Key, const char* s, size_t n, bool Open, bool Utf8 = false) {
  const size_t from = Key.Size;
  char* at = Key.Room(1 + 2 * n + 2);
  *at = static_cast<char>(kKeyText);
  const char* end = Utf8 ? PutCollatedUtf8Key(at + 1, s, n) : PutCollatedTextKey(at + 1, s, n);
  Key.Size = static_cast<size_t>(end - Key.Bytes.data());
  if (Open)
    while (Key.Size > from + 1 && Key.Bytes[Key.Size - 1] == 0) --Key.Size;
}

// Appends the key of a value; false for a value of a kind keyed by no bytes (money, an
// error, an array, a custom type's value: the sort compares such values themselves).
// Text: the value's text when it holds code page 936 text (StrData), else null.
bool PutValueKey(TKeyBytes& Key, const Variant& v, const AnsiString* Text, bool Open) {
  const TVarType t = v.VType();
  if (Text) {
    PutTextKey(Key, Text->data(), Text->size(), Open);
  } else if (t == varEmpty || t == varNull) {
    Key.Put(kKeyNull);
  } else if (t == varBoolean) {
    Key.Put(kKeyBoolean);
    Key.Put(v.AsBoolean() ? 1 : 0);
  } else if (VarIsOrdinal(v)) {
    PutNumberKey(Key, static_cast<long double>(v.AsInt64()));
  } else if (t == varSingle || t == varDouble || t == varDate) {
    PutNumberKey(Key, v.AsDouble());
  } else if (t == varOleStr) {
    const AnsiString s = VarToStr(v);
    PutTextKey(Key, s.data(), s.size(), Open);
  } else {
    return false;
  }
  return true;
}

// A record's key among those sorted: its first sixteen bytes in two words (TKeyBytes::
// Heads), and its place among the records given; where the key is longer, the rest lies at
// Rest among the keys' bytes (its length in four bytes, then itself).
struct TKeyedRow {
  uint64_t Head[2];
  uint32_t Index;
  uint32_t Rest;
};
constexpr uint32_t kNoRest = UINT32_MAX;

// Bytes past a key's end compare as zeros, and no key's bytes end in zeros that matter:
// the shorter of two keys alike as far as it goes comes first.
int CompareKeyRests(const std::string& Rests, uint32_t a, uint32_t b) {
  if (a == b) return 0;
  if (a == kNoRest || b == kNoRest) return a == kNoRest ? -1 : 1;
  uint32_t na = 0, nb = 0;
  std::memcpy(&na, Rests.data() + a, sizeof na);
  std::memcpy(&nb, Rests.data() + b, sizeof nb);
  if (const int c = std::memcmp(Rests.data() + a + sizeof na, Rests.data() + b + sizeof nb, std::min(na, nb))) return c;
  return na == nb ? 0 : na < nb ? -1 : 1;
}

int CompareKeys(const std::string& Rests, const TKeyedRow& a, const TKeyedRow& b) {
  if (a.Head[0] != b.Head[0]) return a.Head[0] < b.Head[0] ? -1 : 1;
  if (a.Head[1] != b.Head[1]) return a.Head[1] < b.Head[1] ? -1 : 1;
  return CompareKeyRests(Rests, a.Rest, b.Rest);
}

bool Tied(const std::vector<uint64_t>& Ties, size_t i) { return (Ties[i / 64] >> (i % 64)) & 1; }
void SetTie(std::vector<uint64_t>& Ties, size_t i) { Ties[i / 64] |= uint64_t(1) << (i % 64); }
// The first tie from From on, or End when none is before it.
size_t NextTie(const std::vector<uint64_t>& Ties, size_t From, size_t End) {
  for (size_t w = From / 64; w < Ties.size() && w * 64 < End; ++w)
    if (const uint64_t bits = w == From / 64 ? Ties[w] >> (From % 64) << (From % 64) : Ties[w])
      return std::min(End, w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
  return End;
}

// Rows sorted with ties marked (bit i: Rows[i] ties with Rows[i - 1]) as a stable sort by
// the same keys each turned gives them: the groups of equal rows come in the other
// order, each keeping the order it had (the records' as given). Rows are records, or
// places in the store.
template <class T>
void TurnSorted(std::vector<T>& Rows, std::vector<uint64_t>& Ties) {
  const size_t n = Rows.size();
  std::reverse(Rows.begin(), Rows.end());
  std::vector<uint64_t> turned(Ties.size(), 0);
  // A group's last row, now its first, ties with none before it; the others do.
  for (size_t w = 0; w < Ties.size(); ++w)
    for (uint64_t bits = Ties[w]; bits; bits &= bits - 1) {
      const size_t i = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      SetTie(turned, n - i);
    }
  Ties.swap(turned);
  for (size_t tie = NextTie(Ties, 1, n); tie < n; tie = NextTie(Ties, tie + 1, n)) {
    const size_t begin = tie - 1;
    while (tie + 1 < n && Tied(Ties, tie + 1)) ++tie;
    std::reverse(Rows.begin() + static_cast<std::ptrdiff_t>(begin),
                 Rows.begin() + static_cast<std::ptrdiff_t>(tie + 1));
  }
}

// A value the records are sorted by: its index among the record's values, and its way.
struct TSortBy {
  size_t Index;
  bool Descending;
};

// Where the sort reads a record's values: its row of the shared storage, as the search
// placed it where nothing changed the records since, or the record itself (Order, which
// may be null where every record is placed).
class TSortValues {
 public:
  TSortValues(const TDataRow* const* Order, size_t Count, const std::vector<const TSharedColumn*>& Columns,
              const uint32_t* Placed)
      : order_(Order), count_(Count), columns_(Columns), placed_(Placed) {}
  int SharedRow(size_t i) const { return placed_ ? static_cast<int>(placed_[i]) : order_[i]->Shared; }
  const Variant& Value(size_t i, size_t Index) const {
    const int row = SharedRow(i);
    return row < 0 ? order_[i]->Values[Index] : columns_[Index]->Value(static_cast<size_t>(row));
  }
  const TSharedColumn* Column(size_t Index) const { return columns_[Index]; }
  bool HasColumns() const { return !columns_.empty(); }
  size_t Count() const { return count_; }

 private:
  const TDataRow* const* order_;
  size_t count_;
  const std::vector<const TSharedColumn*>& columns_;
  const uint32_t* placed_;
};

// Every record's key made once, then the keys sorted. A text stored as UTF-8 is keyed from
// there, its value neither made nor kept: made for every record, the values of a large
// book cost its first sort most of its time and a fifth of a gigabyte. Such texts are
// asked for a piece of records at a time.
class TRecordKeys {
 public:
  TRecordKeys(const TSortValues& Values, const std::vector<TSortBy>& By)
      : values_(Values),
        by_(By),
        n_(Values.Count()),
        width_(By.size()),
        keyed_(new TKeyedRow[n_]),
        stored_(width_),
        texts_(kPiece * width_),
        near_(kNearRing * width_) {
    AdviseLargePages(keyed_.get(), n_ * sizeof(TKeyedRow));
    for (size_t k = 0; k < width_; ++k)
      stored_[k] = values_.HasColumns() && values_.Column(by_[k].Index)->StoredUtf8(nullptr, 0, nullptr);
  }

  // Keys every record; false where a value has a kind no bytes key, or the keys pass
  // four gigabytes: the values are then compared themselves.
  bool Make() {
    for (size_t i = 0; i < std::min(n_, kNear); ++i) BringNear(i);
    for (size_t i = 0; i < n_; ++i) {
      if (i % kPiece == 0) TakePiece(i);
      LookAhead(i);
      if (!KeyRecord(i) || !KeepKey(i)) return false;
    }
    return true;
  }

  // Take(i, k) is told that the i-th in the keys' order is the k-th given, equal keys
  // keeping the order given; Ties marks each that ties with the one before it.
  template <class FTake>
  void Sort(std::vector<uint64_t>& Ties, FTake&& Take) {
    const std::string& rests = rests_;
    std::stable_sort(keyed_.get(), keyed_.get() + n_, [&rests](const TKeyedRow& a, const TKeyedRow& b) {
      // The heads mostly decide, compared here rather than in a call.
      if (a.Head[0] != b.Head[0]) return a.Head[0] < b.Head[0];
      if (a.Head[1] != b.Head[1]) return a.Head[1] < b.Head[1];
      return CompareKeyRests(rests, a.Rest, b.Rest) < 0;
    });
    for (size_t i = 0; i < n_; ++i) {
      Take(i, keyed_[i].Index);
      if (i > 0 && CompareKeys(rests_, keyed_[i - 1], keyed_[i]) == 0) SetTie(Ties, i);
    }
  }

 private:
  // The values lie about their storage as the records' order has them: each is brought
  // near some records ahead of its reading, and the text it holds nearer, the value kept
  // at hand (near_, by record modulo kNearRing) until its record's turn; a stored text is
  // brought near too.
  static constexpr size_t kPiece = 256, kNear = 12, kAhead = 2 * kNear, kNearRing = 16;
  struct TNear {
    const Variant* Value;
    const AnsiString* Text;
  };

  void BringNear(size_t i) {
    const bool own = values_.SharedRow(i) < 0;
    for (size_t k = 0; k < width_; ++k) {
      if (stored_[k] && !own) continue;
      const Variant* v = &values_.Value(i, by_[k].Index);
      const AnsiString* text = v->StrData();
      near_[i % kNearRing * width_ + k] = {v, text};
      if (text) __builtin_prefetch(text);
    }
  }

  // The stored texts of the piece of records from First on.
  void TakePiece(size_t First) {
    const size_t count = std::min(kPiece, n_ - First);
    for (size_t p = 0; p < count; ++p) {
      const int row = values_.SharedRow(First + p);
      pieceOwn_[p] = row < 0;
      pieceRows_[p] = row < 0 ? 0 : static_cast<uint32_t>(row);
    }
    for (size_t k = 0; k < width_; ++k)
      if (stored_[k]) {
        TSharedColumn::TStoredText* piece = texts_.data() + k * kPiece;
        values_.Column(by_[k].Index)->StoredUtf8(pieceRows_.data(), count, piece);
        for (size_t p = 0; p < std::min(count, kNear); ++p) __builtin_prefetch(piece[p].Data);
      }
  }

  // What the records ahead of record i will read, brought near.
  void LookAhead(size_t i) {
    const size_t j = i % kPiece;
    if (i + kAhead < n_)
      if (const int row = values_.SharedRow(i + kAhead); row >= 0)
        for (size_t k = 0; k < width_; ++k)
          if (!stored_[k]) values_.Column(by_[k].Index)->Prefetch(static_cast<size_t>(row));
    if (i + kNear < n_) BringNear(i + kNear);
    if (j + kNear < kPiece && i + kNear < n_)
      for (size_t k = 0; k < width_; ++k)
        if (stored_[k]) __builtin_prefetch(texts_[k * kPiece + j + kNear].Data);
  }

  // Record i's key into key_; false for a value no bytes key.
  bool KeyRecord(size_t i) {
    const size_t j = i % kPiece;
    key_.Size = 0;
    for (size_t k = 0; k < width_; ++k) {
      const size_t from = key_.Size;
      const bool descending = by_[k].Descending;
      const bool open = !descending && k + 1 == width_;
      if (stored_[k] && !pieceOwn_[j]) {
        const TSharedColumn::TStoredText& text = texts_[k * kPiece + j];
        if (text.Data) PutTextKey(key_, text.Data, text.Size, open, true);
        else key_.Put(kKeyNull);
      } else {
        const TNear& at = near_[i % kNearRing * width_ + k];
        if (!PutValueKey(key_, *at.Value, at.Text, open)) return false;
      }
      if (descending) key_.Turn(from);
    }
    return true;
  }

  // Record i's key kept: its head, and the rest beside the others'.
  bool KeepKey(size_t i) {
    TKeyedRow& row = keyed_[i];
    key_.Heads(row.Head);
    row.Index = static_cast<uint32_t>(i);
    row.Rest = kNoRest;
    if (key_.Size <= 16) return true;
    const auto rest = static_cast<uint32_t>(key_.Size - 16);
    if (rests_.size() + sizeof rest + rest >= kNoRest) return false;
    row.Rest = static_cast<uint32_t>(rests_.size());
    rests_.append(reinterpret_cast<const char*>(&rest), sizeof rest);
    rests_.append(key_.Bytes.data() + 16, rest);
    return true;
  }

  const TSortValues& values_;
  const std::vector<TSortBy>& by_;
  const size_t n_, width_;
  std::unique_ptr<TKeyedRow[]> keyed_;
  std::string rests_;
  TKeyBytes key_;
  std::vector<char> stored_;
  std::vector<uint32_t> pieceRows_ = std::vector<uint32_t>(kPiece);
  std::vector<char> pieceOwn_ = std::vector<char>(kPiece);
  std::vector<TSharedColumn::TStoredText> texts_;
  std::vector<TNear> near_;
};

// The sort by values of other kinds (money, arrays, errors, a custom type's), compared
// themselves, each still read once; as TRecordKeys::Sort.
template <class FTake>
void SortByValues(const TSortValues& Values, const std::vector<TSortBy>& By, std::vector<uint64_t>& Ties,
                  FTake&& Take) {
  const size_t n = Values.Count(), width = By.size();
  std::vector<const Variant*> values(n * width);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < width; ++k) values[i * width + k] = &Values.Value(i, By[k].Index);
  auto compare = [&](uint32_t a, uint32_t b) {
    for (size_t k = 0; k < width; ++k)
      if (const int c = CompareFieldValues(*values[a * width + k], *values[b * width + k]))
        return By[k].Descending ? -c : c;
    return 0;
  };
  std::vector<uint32_t> sorted(n);
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
  for (size_t i = 0; i < n; ++i) {
    Take(i, sorted[i]);
    if (i > 0 && compare(sorted[i - 1], sorted[i]) == 0) SetTie(Ties, i);
  }
}

// Sorts by By what Values read, telling Take as TRecordKeys::Sort does; Ties as long as
// the values, zeros.
template <class FTake>
void SortValues(const TSortValues& Values, const std::vector<TSortBy>& By, std::vector<uint64_t>& Ties, FTake&& Take) {
  if (auto keys = std::make_unique<TRecordKeys>(Values, By); keys->Make()) {
    keys->Sort(Ties, Take);
  } else {
    keys.reset();
    SortByValues(Values, By, Ties, Take);
  }
}

// The last sort's order (Sorted, its keys Keys and ties Ties) made the order by Wanted:
// the same keys, or the same each turned (the order turned in place).
template <class TKey, class T>
bool TurnForKeys(std::vector<TKey>& Keys, std::vector<T>& Sorted, std::vector<uint64_t>& Ties,
                 const std::vector<TKey>& Wanted) {
  std::vector<TKey> turned = Keys;
  for (TKey& k : turned) k.Descending = !k.Descending;
  // Every pair compares the other way.
  if (turned == Wanted) {
    TurnSorted(Sorted, Ties);
    Keys = Wanted;
  }
  return Keys == Wanted;
}

}  // namespace

bool TDataSet::TakeSortMemo(uint64_t Ranks) {
  TSortMemo* m = sortMemo_.get();
  std::vector<TDataRow*>& order = order_.Records();
  if (!m || m->Version != storeVersion_ || m->Ranks != Ranks || !m->SortedPlaces.empty() ||
      !(m->InputWasStore ? order == rows_ : m->Input == order))
    return false;
  if (!TurnForKeys(m->Keys, m->Sorted, m->Ties, SortKeys)) return false;
  order = m->Sorted;
  return true;
}

void TDataSet::SortPendingRows() {
  const size_t n = pendingShared_.size();
  if (SortKeys.empty()) {
    sortMemo_.reset();
    std::vector<uint32_t> places(n);
    std::iota(places.begin(), places.end(), 0u);
    return order_.SetPlaces(places, pendingMade_);
  }
  const uint64_t ranks = TextSortRanksChanges();
  // The last sort of the same places, where nothing changed them since.
  TSortMemo* m = sortMemo_.get();
  if (!(m && m->Version == storeVersion_ && m->Ranks == ranks && m->SortedPlaces.size() == n &&
        TurnForKeys(m->Keys, m->SortedPlaces, m->Ties, SortKeys))) {
    sortMemo_.reset();
    // Every place lies on the shared row the search gave it, the records made among them.
    const TSortValues values(nullptr, n, sharedColumns_, pendingShared_.data());
    std::vector<TSortBy> by;
    for (const TSortKey& k : SortKeys) by.push_back({static_cast<size_t>(k.Index), k.Descending});
    if (n) {
      // The highest row asked for first: the values then stay where they are while held.
      const size_t highest = *std::max_element(pendingShared_.begin(), pendingShared_.end());
      for (const TSortBy& k : by) sharedColumns_[k.Index]->Value(highest);
    }
    auto memo = std::make_unique<TSortMemo>();
    memo->Keys = SortKeys;
    memo->Ranks = ranks;
    memo->Ties.assign((n + 63) / 64, 0);
    ReserveInLargePages(memo->SortedPlaces, n);
    memo->SortedPlaces.resize(n);
    uint32_t* sorted = memo->SortedPlaces.data();
    SortValues(values, by, memo->Ties, [sorted](size_t i, uint32_t k) { sorted[i] = k; });
    sortMemo_ = std::move(memo);
  }
  order_.SetPlaces(sortMemo_->SortedPlaces, pendingMade_);
}

void TDataSet::SortRows() {
  const uint64_t ranks = TextSortRanksChanges();
  if (TakeSortMemo(ranks)) return;
  sortMemo_.reset();
  std::vector<TDataRow*>& order = order_.Records();
  const size_t n = order.size();
  // The records' shared rows as the search made them, where nothing changed them since:
  // read from there, not from each record.
  const uint32_t* placed = !filtered_ && sharedPlaced_ && placedShared_.size() == n ? placedShared_.data() : nullptr;
  const TSortValues values(order.data(), n, sharedColumns_, placed);
  std::vector<TSortBy> by;
  for (const TSortKey& k : SortKeys) by.push_back({static_cast<size_t>(k.Index), k.Descending});
  // Records not yet read are read before any value is, and not while values are held.
  size_t highest = 0;
  bool shared = false;
  for (size_t i = 0; i < n; ++i)
    if (const int row = values.SharedRow(i); row >= 0) {
      shared = true;
      highest = std::max(highest, static_cast<size_t>(row));
    }
  if (shared && highest >= readRows_) ReadAllRows();
  // The highest row asked for first: the values then stay where they are while held.
  if (shared)
    for (const TSortBy& k : by) sharedColumns_[k.Index]->Value(highest);
  auto memo = std::make_unique<TSortMemo>();
  memo->Keys = SortKeys;
  memo->Ranks = ranks;
  memo->InputWasStore = order == rows_;
  if (!memo->InputWasStore) CopyInLargePages(memo->Input, order);
  const std::vector<TDataRow*>& input = memo->InputWasStore ? rows_ : memo->Input;
  memo->Ties.assign((n + 63) / 64, 0);
  SortValues(values, by, memo->Ties, [&order, &input](size_t i, uint32_t k) { order[i] = input[k]; });
  CopyInLargePages(memo->Sorted, order);
  sortMemo_ = std::move(memo);
}
