// A column of the table copy as its readings lay it out (TColumnData), in arrays made for a
// large table's rows, and what is told of its texts as they are read (TTextTeller). Shared
// by the copy's files only.
#pragma once

#include "platform/data/tablecache.h"

#include "platform/core/largeblocks.h"
#include "platform/data/tablecache_text.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

namespace tablecache {

// Room for n rows and those that come after them: a row written appends without moving
// the rows before it. The room is not touched until rows come, and costs no memory
// meanwhile; moving a large column would touch all of it afresh, which costs the key
// after an insert many times its search.
inline size_t WithRoom(size_t n) { return n + n / 16 + 64; }

// The per-row arrays of a copy: a large table's are megabytes filled at once as it is
// read, in large pages where the system has them.
template <class T>
using TRowArray = std::vector<T, TLargeBlockAllocator<T>>;
using TRowTexts = std::basic_string<char, std::char_traits<char>, TLargeBlockAllocator<char>>;

// The room reserved past the rows read goes back to the system until rows are written
// there: a large page holding its start brought it into memory with the rows.
template <class T>
inline void ReleaseRoom(TRowArray<T>& Rows) {
  TLargeBlockAllocator<T>::ReleaseRoom(Rows.data(), Rows.size(), Rows.capacity());
}
inline void ReleaseRoom(TRowTexts& Texts) {
  // The string's block holds its terminator after its capacity.
  TLargeBlockAllocator<char>::ReleaseRoom(Texts.data(), Texts.size() + 1, Texts.capacity() + 1);
}

struct TColumnData {
  std::string Name, Decl, Collation;
  char Affinity = 'B';
  // A column is read when a statement first needs it; until then its rows are empty.
  bool Loaded = false;
  // Per row: storage class, where the text form lies in Bytes, and the number. Off and
  // Len stay empty while every row is Null (a column a book leaves empty costs a start
  // the memory of its places, first touched, for nothing); the first value gives every
  // row its place. Num likewise waits for the first number. A column as a reading laid
  // it out holds no Len either: each text is followed by its NUL and then by the next
  // row's text, and a Null's place is where the next text starts, so that a length is
  // the distance to the next place (see Lens), but for the rows written since and those
  // just before them, whose lengths are kept apart (giving every row its length at the
  // first write cost a large book's next key more than its search). The lengths were a
  // sixth of the memory a large book's start first touched. A column read apart from
  // the rows it joins keeps Len.
  TRowArray<uint8_t> Class;
  TRowArray<uint32_t> Off, Len;
  std::vector<uint64_t> PinnedRows;  // bit r: row r's length is in PinnedLens
  std::unordered_map<uint32_t, uint32_t> PinnedLens;
  TRowArray<int64_t> Num;
  TRowTexts Bytes;  // text forms, each followed by a NUL
  size_t Garbage = 0;
  // Bytes [0, Laid) hold the rows' texts in row order, as a reading lays them out; a row
  // written since has its text beyond them (its old text stays, dead, among them).
  size_t Laid = 0;
  size_t Written = 0;  // texts put beyond Laid since
  // The texts laid in order, counted as the first value was put after they were laid
  // out (see InPlaceCases); kNotCounted before.
  static constexpr size_t kNotCounted = SIZE_MAX;
  size_t laidTexts = kNotCounted;
  // The letters of the texts laid in order (kNoCapitals and kNoSmallLetters, 0 for both
  // or for texts not searched where they lie): -1 until asked (see InPlaceCases).
  mutable int laidCases = -1;
  // The kinds of letter and digit the texts laid in order hold (see HeldKinds), and the
  // NULs among them, with laidCases.
  mutable uint64_t laidKinds = 0;
  mutable size_t laidNuls = 0;
  size_t laidRows = 0;  // the rows when the texts were laid in order
  // Live values by storage class.
  size_t Ints = 0, Reals = 0, Texts = 0, Blobs = 0;
  // Live whole numbers outside 32 bits.
  size_t WideInts = 0;
  // Whether a live text form is not valid UTF-8: -1 until asked (see BadText).
  mutable int badText = -1;

  // Values in the forms the data sets asked for.
  std::map<int, std::shared_ptr<struct TColumnForm>> Forms;
  // Forms results still read as the rows were before writes since (see TReaders).
  std::vector<std::weak_ptr<struct TColumnForm>> FrozenForms;

  TCachedCell Cell(size_t r) const {
    return Class[r] == SQLITE_NULL ? TCachedCell() : CellOf(Class[r], Off[r], LenOf(r), Num.empty() ? 0 : Num[r]);
  }
  // The rows' text lengths, read as an array: Len's, or the distances between the places
  // of a column laid out by its reading (0 for a Null, as for a column of Nulls).
  struct TLens {
    const uint32_t *Len = nullptr, *Off = nullptr;
    const uint8_t* Class = nullptr;
    size_t LaidRows = 0, Laid = 0;
    const uint64_t* Pinned = nullptr;
    size_t PinnedWords = 0;
    const std::unordered_map<uint32_t, uint32_t>* PinnedLens = nullptr;
    uint32_t operator[](size_t r) const {
      if (Len) return Len[r];
      if (!Off || Class[r] == SQLITE_NULL) return 0;
      if ((r >> 6) < PinnedWords && ((Pinned[r >> 6] >> (r & 63)) & 1))
        return PinnedLens->find(static_cast<uint32_t>(r))->second;
      return (r + 1 < LaidRows ? Off[r + 1] : static_cast<uint32_t>(Laid)) - Off[r] - 1;
    }
  };
  TLens Lens() const {
    if (!Len.empty()) return TLens{Len.data()};
    return TLens{nullptr,
                 Off.empty() ? nullptr : Off.data(),
                 Class.data(),
                 laidRows,
                 Laid,
                 PinnedRows.data(),
                 PinnedRows.size(),
                 &PinnedLens};
  }
  // Row r's length is kept apart: the places no longer tell it.
  void Pin(size_t r, uint32_t Size) {
    if (PinnedRows.size() <= r >> 6) PinnedRows.resize((r >> 6) + 1, 0);
    PinnedRows[r >> 6] |= uint64_t(1) << (r & 63);
    PinnedLens[static_cast<uint32_t>(r)] = Size;
  }
  // Where row r's text lies and its size; 0 for a Null.
  uint32_t OffOf(size_t r) const { return Off.empty() ? 0 : Off[r]; }
  uint32_t LenOf(size_t r) const { return Lens()[r]; }
  // The first value of a column of Nulls: every row takes its place, with room for the
  // rows the column has room for; with Lengths, each its length too.
  void HoldPlaces(size_t Rows, bool Lengths = true) {
    if (!Off.empty()) return;
    Off.reserve(std::max(Class.capacity(), Rows));
    Off.assign(Rows, 0);
    if (!Lengths) return;
    Len.reserve(Off.capacity());
    Len.assign(Rows, 0);
  }
  // A value of the column as stored: its class, where its text form lies, its number.
  TCachedCell CellOf(int Cls, uint32_t At, uint32_t Size, int64_t Number) const {
    TCachedCell c;
    c.Class = Cls;
    if (c.Class == SQLITE_NULL) return c;
    c.Text = Bytes.data() + At;
    c.Size = Size;
    if (c.Class == SQLITE_INTEGER) c.Int = Number;
    if (c.Class == SQLITE_FLOAT) memcpy(&c.Real, &Number, sizeof c.Real);
    return c;
  }
  void Count(size_t r, int sign) {
    const auto d = static_cast<size_t>(sign);
    switch (Class[r]) {
      case SQLITE_INTEGER:
        Ints += d;
        if (Num[r] < INT32_MIN || Num[r] > INT32_MAX) WideInts += d;
        break;
      case SQLITE_FLOAT: Reals += d; break;
      case SQLITE_TEXT: Texts += d; break;
      case SQLITE_BLOB: Blobs += d; break;
      default: break;
    }
  }
  bool BadText(const TRowArray<uint8_t>& live) const {
    if (badText < 0) {
      badText = 0;
      for (size_t r = 0; r < Class.size() && !badText; ++r)
        if (live[r] && Class[r] != SQLITE_NULL && Class[r] != SQLITE_BLOB &&
            !ValidUtf8(Bytes.data() + Off[r], LenOf(r)))
          badText = 1;
    }
    return badText != 0;
  }
  // Whether the texts of a column just laid out are UTF-8. They lie one after another, each
  // followed by a NUL, which no character takes for its own: they are UTF-8 when all their
  // bytes are, read in one pass rather than a text at a time (numbers are written in ASCII;
  // the bytes of a blob are no text, and leave it to a text at a time).
  void CheckTexts(const TRowArray<uint8_t>& live) {
    if (Blobs) BadText(live);
    else badText = !ValidUtf8(Bytes.data(), Bytes.size());
  }
  // Stores column i of the statement's row as row r (appended when r is the row count).
  void Put(size_t r, sqlite3_stmt* st, int i) { PutCell(r, ValueCell(sqlite3_column_value(st, i))); }
  // Stores a value as row r (appended when r is the row count).
  void PutCell(size_t r, const TCachedCell& v) {
    const int cls = v.Class;
    if (laidTexts == kNotCounted) laidTexts = TextsOf(Class);
    // Lengths from the places (or a column of Nulls), or from Len.
    const bool apart = Len.empty();
    // The verdict on the column's texts follows each value instead of being asked again
    // of every row: a value put over another may have replaced the one text that was not
    // UTF-8.
    if (badText == 1 && r < Class.size()) badText = -1;
    if (r == Class.size()) {
      Class.push_back(static_cast<uint8_t>(cls));
      if (!Off.empty()) {
        Off.push_back(0);
        if (!apart) Len.push_back(0);
      }
      if (!Num.empty()) Num.push_back(0);
    } else {
      Count(r, -1);
      if (Class[r] != SQLITE_NULL) Garbage += LenOf(r) + 1;
      // The row before took its length from this row's place, which moves.
      if (apart && r > 0 && r < laidRows && Class[r - 1] != SQLITE_NULL) Pin(r - 1, LenOf(r - 1));
      Class[r] = static_cast<uint8_t>(cls);
      if (!Off.empty()) {
        Off[r] = 0;
        if (!apart) Len[r] = 0;
      }
    }
    if (cls == SQLITE_NULL) return;
    HoldPlaces(Class.size(), false);
    if (cls == SQLITE_INTEGER || cls == SQLITE_FLOAT) {
      if (Num.empty()) {
        // As much room as the rows have: a column of numbers is not copied as it grows.
        Num.reserve(Class.capacity());
        Num.assign(Class.size(), 0);
      }
      Num[r] = NumberOf(v);
    }
    Off[r] = static_cast<uint32_t>(Bytes.size());
    ++Written;
    const size_t n = AppendText(v);
    if (apart) Pin(r, static_cast<uint32_t>(n));
    else Len[r] = static_cast<uint32_t>(n);
    if (badText == 0 && cls == SQLITE_TEXT && !ValidUtf8(Bytes.data() + Off[r], n)) badText = 1;
    Count(r, 1);
  }
  // A value as a statement or SQLite's hook gives it: texts and blobs as they lie in the
  // record (a text asked for as text would be copied to be terminated), real numbers with
  // SQLite's own text form. Valid while the value is.
  static TCachedCell ValueCell(sqlite3_value* v) {
    TCachedCell c;
    c.Class = sqlite3_value_type(v);
    if (c.Class == SQLITE_INTEGER) {
      c.Int = sqlite3_value_int64(v);
    } else if (c.Class == SQLITE_FLOAT) {
      c.Real = sqlite3_value_double(v);
      c.Text = reinterpret_cast<const char*>(sqlite3_value_text(v));
      c.Size = static_cast<size_t>(sqlite3_value_bytes(v));
    } else if (c.Class == SQLITE_TEXT || c.Class == SQLITE_BLOB) {
      c.Text = static_cast<const char*>(sqlite3_value_blob(v));
      c.Size = static_cast<size_t>(sqlite3_value_bytes(v));
    }
    if (!c.Text) c.Text = "";
    return c;
  }
  // The number kept of a whole or real number.
  static int64_t NumberOf(const TCachedCell& v) {
    if (v.Class == SQLITE_INTEGER) return v.Int;
    int64_t bits;
    memcpy(&bits, &v.Real, sizeof bits);
    return bits;
  }
  // Appends the text form of a value that is not Null, and its NUL; its size. A whole
  // number in plain decimal, as SQLite writes it.
  size_t AppendText(const TCachedCell& v) {
    if (v.Class == SQLITE_INTEGER) {
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, v.Int).ptr;
      const auto n = static_cast<size_t>(end - digits);
      Bytes.append(digits, n);
      Bytes += '\0';
      return n;
    }
    Bytes.append(v.Text, v.Size);
    Bytes += '\0';
    return v.Size;
  }
  // Put of a row after the last, as a table is first read: the value asked for once, its
  // parts read without the statement's locking, each list grown once. Apart from Put, as
  // Put's room for a row to be written over makes a first reading of 100,000 rows about
  // 10% slower.
  void Append(sqlite3_stmt* st, int i) { AppendCell(ValueCell(sqlite3_column_value(st, i))); }
  // The same of a value; a row that is not Live is not counted among the values.
  void AppendCell(const TCachedCell& v, bool Live = true) {
    const int cls = v.Class;
    Class.push_back(static_cast<uint8_t>(cls));
    // (A Null's place is where the next text starts, as Lens reads them.)
    const auto off = static_cast<uint32_t>(Bytes.size());
    if (cls == SQLITE_NULL) {
      if (!Off.empty()) Off.push_back(off);
      if (!Num.empty()) Num.push_back(0);
      return;
    }
    HoldPlaces(Class.size() - 1, false);
    Off.push_back(off);
    if (cls == SQLITE_INTEGER || cls == SQLITE_FLOAT) {
      if (Num.empty()) {
        // As much room as the rows have: a column of numbers is not copied as it grows.
        Num.reserve(Class.capacity());
        Num.assign(Class.size() - 1, 0);
      }
      Num.push_back(NumberOf(v));
    }
    AppendText(v);
    if (Live) Count(Class.size() - 1, 1);
  }
  // (The places' room is taken with the first value.)
  void Reserve(size_t n) { Class.reserve(n); }
  void Compact() {
    TRowTexts fresh;
    fresh.reserve(Bytes.size() - Garbage);
    // (Each length read before the place after it moves; laid out afresh, the places
    // tell every length again.)
    const TLens lens = Lens();
    const bool apart = Len.empty();
    for (size_t r = 0; r < Class.size() && !Off.empty(); ++r) {
      const uint32_t off = static_cast<uint32_t>(fresh.size());
      if (Class[r] == SQLITE_NULL) {
        if (apart) Off[r] = off;
        continue;
      }
      fresh.append(Bytes, Off[r], lens[r] + 1);
      Off[r] = off;
    }
    PinnedRows.clear();
    PinnedLens.clear();
    Bytes.swap(fresh);
    Garbage = 0;
    LaidOut();
  }
  // Every text now lies in row order.
  void LaidOut() {
    Laid = Bytes.size();
    laidRows = Class.size();
    Written = 0;
    laidTexts = kNotCounted;
    laidCases = -1;
  }
  // How a LIKE on this column is answered from its own bytes, the texts laid in order
  // searched where they lie: kNoCapitals, their letters all small, as a lowered copy of
  // them holds them; kNoSmallLetters, all capitals, searched for the text in capitals
  // (LIKE folds ASCII letters only, either way alike); both when they hold no letter; 0
  // when a text holds both, or a NUL, or the column a blob. The copy a search would
  // otherwise make of the column costs, in memory first touched, many times the search.
  static constexpr int kNoCapitals = 1, kNoSmallLetters = 2;
  int InPlaceCases() const {
    if (Blobs) return 0;
    if (laidCases < 0) {
      // The texts laid out lie in order, each followed by one NUL, with nothing between
      // them; a text written over stays there, dead. They are read in one pass instead
      // of row by row, the dead ones too (a dead one can only leave the column to be
      // searched in a lowered copy): a text holds a NUL when there are more NULs than
      // texts.
      size_t nuls = 0;
      const uint64_t signs = ByteSigns(Bytes.data(), Laid, nuls);
      TellLaid(signs, nuls);
    }
    return laidCases;
  }
  // What InPlaceCases tells, from the signs of the texts laid in order (see ByteSigns) and
  // the NULs among them.
  void TellLaid(uint64_t Signs, size_t Nuls) const {
    int cases = Nuls == (laidTexts == kNotCounted ? TextsOf(Class) : laidTexts) ? kNoCapitals | kNoSmallLetters : 0;
    if (Signs & kCapitalSign) cases &= ~kNoCapitals;
    if (Signs & kSmallSign) cases &= ~kNoSmallLetters;
    laidCases = cases;
    laidKinds = Signs & ((uint64_t(1) << kHeldKinds) - 1);
    laidNuls = Nuls;
  }
  // How many rows from the first the texts laid in order are, one a row, each ended by its
  // one NUL: those the texts were laid for, when as many NULs lie there as rows (no Null,
  // no NUL within a text, as InPlaceCases counted them) and none of them was written over
  // since; none otherwise. Rows added since have their texts after them.
  size_t RowsInOrder() const {
    return laidCases >= 0 && Garbage == 0 && laidNuls == laidRows && laidRows <= Class.size() ? laidRows : 0;
  }
  static size_t TextsOf(const TRowArray<uint8_t>& Classes) {
    size_t texts = 0;
    for (const uint8_t c : Classes) texts += c != SQLITE_NULL;
    return texts;
  }
};

// What the searches ask of a column's texts (see InPlaceCases, BadText), told of its bytes
// as a reading appends them in row order, a large piece at a time while the piece is still
// in the caches, rather than by a pass of its own over all of them after.
struct TTextTeller {
  static constexpr size_t kPiece = size_t(1) << 16;
  size_t Told = 0;  // Col.Bytes [0, Told) are told of
  uint64_t Signs = 0;
  size_t Nuls = 0;
  bool Bad = false;
  // Tells of the bytes appended since, once they make a piece (with Whole, however few).
  // Called after a text and its NUL were appended: no character lies across two pieces.
  void Tell(const TColumnData& Col, bool Whole = false) {
    const size_t n = Col.Bytes.size() - Told;
    if (n < kPiece && !(Whole && n > 0)) return;
    size_t nuls = 0;
    const char* from = Col.Bytes.data() + Told;
    Signs |= ByteSigns(from, n, nuls);
    Nuls += nuls;
    Bad = Bad || !ValidUtf8(from, n);
    Told = Col.Bytes.size();
  }
  // The column read whole, every text lying in row order, Texts of its rows not Null:
  // what was told becomes the column's.
  void Finish(TColumnData& Col, size_t Texts) {
    Tell(Col, true);
    Col.LaidOut();
    Col.laidTexts = Texts;
    // The bytes of a blob are no text: told of when asked.
    if (!Col.Blobs) {
      Col.TellLaid(Signs, Nuls);
      Col.badText = Bad ? 1 : 0;
    }
  }
};

// Leaves the elements a vector grows by unset, for them to be set after, in large blocks:
// a large array filled at once takes one fault a large page instead of one a 4 kB page,
// and is not cleared first for nothing.
template <typename T>
struct TUnsetAllocator : TLargeBlockAllocator<T> {
  template <typename U>
  struct rebind {
    using other = TUnsetAllocator<U>;
  };
  TUnsetAllocator() = default;
  template <typename U>
  TUnsetAllocator(const TUnsetAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

}  // namespace tablecache
