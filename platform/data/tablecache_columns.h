// The copy of one table as its readings lay it out: its columns (TColumnData), the forms
// the data sets read them in (TColumnForm), what the searches make of them (THay, the
// orders kept in TData). Shared by the copy's files only.
#pragma once

#include "platform/data/tablecache.h"

#include "platform/core/idlework.h"
#include "platform/core/largeblocks.h"
#include "platform/core/pages.h"
#include "platform/core/sidebyside.h"
#include "platform/data/db.h"
#include "platform/data/sqlitetext.h"
#include "platform/data/tablecache_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tablecache {

inline bool ValidUtf8(const char* s, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) {
    // Eight bytes a step while they are ASCII (numbers, addresses, pinyin), and a Chinese
    // character (three bytes) without the general decoding: the reading of a table asks
    // this of every text.
    if (i + 8 <= n) {
      uint64_t word;
      memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xE0 && c < 0xF0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      const uint32_t cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) return false;
      i += 3;
      continue;
    }
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0 || i + extra >= n + (extra > 0 ? 0 : 1)) return false;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms and surrogates would decode differently in SQLite's reader.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp < 0xE000))
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

inline void LowerAscii(std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 32);
}

using TBits = std::vector<uint64_t>;

inline void SetBit(TBits& b, size_t i) { b[i >> 6] |= uint64_t(1) << (i & 63); }
inline bool GetBit(const TBits& b, size_t i) { return (b[i >> 6] >> (i & 63)) & 1; }

// The letters and digits a slot can hold, as bits of a mask (lowered texts hold no
// capitals); any other byte has none.
constexpr int kHeldKinds = 36;
constexpr uint8_t kNoKind = 63;

struct THeldKindTable {
  uint8_t Of[256];
  constexpr THeldKindTable() : Of() {
    for (int b = 0; b < 256; ++b) Of[b] = kNoKind;
    for (int b = 'a'; b <= 'z'; ++b) Of[b] = static_cast<uint8_t>(b - 'a');
    for (int b = '0'; b <= '9'; ++b) Of[b] = static_cast<uint8_t>(26 + b - '0');
  }
};
constexpr THeldKindTable kHeldKind;

// By byte: its kind of letter or digit (capitals as small letters), and whether it is a
// capital or a small letter.
constexpr uint64_t kCapitalSign = uint64_t(1) << 62, kSmallSign = uint64_t(1) << 61;
struct TByteSignTable {
  uint64_t Of[256];
  constexpr TByteSignTable() : Of() {
    for (int b = 'a'; b <= 'z'; ++b) Of[b] = (uint64_t(1) << (b - 'a')) | kSmallSign;
    for (int b = 'A'; b <= 'Z'; ++b) Of[b] = (uint64_t(1) << (b - 'A')) | kCapitalSign;
    for (int b = '0'; b <= '9'; ++b) Of[b] = uint64_t(1) << (26 + b - '0');
  }
};
constexpr TByteSignTable kByteSign;

// The signs (kByteSign) of n bytes joined, and how many of them are NULs: sixteen bytes
// a step tested for letters and digits, only those looked up (texts in Chinese hold few),
// the rest four bytes a step into separate masks so that no step waits for the one before.
inline uint64_t ByteSigns(const char* s, size_t n, size_t& Nuls) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  uint64_t m0 = 0, m1 = 0, m2 = 0, m3 = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // x in [lo, hi] as a signed comparison of x - lo - 128 with hi - lo + 1 - 128.
  auto within = [](__m128i x, int lo, int hi) {
    return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(-lo - 128))),
                          _mm_set1_epi8(static_cast<char>(hi - lo + 1 - 128)));
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, within(v, '0', '9'))));
    for (; found; found &= found - 1) m0 |= kByteSign.Of[p[i + static_cast<size_t>(__builtin_ctz(found))]];
  }
#endif
  for (; i + 4 <= n; i += 4) {
    m0 |= kByteSign.Of[p[i]];
    m1 |= kByteSign.Of[p[i + 1]];
    m2 |= kByteSign.Of[p[i + 2]];
    m3 |= kByteSign.Of[p[i + 3]];
  }
  for (; i < n; ++i) m0 |= kByteSign.Of[p[i]];
  size_t nuls = 0;
  i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16)
    nuls += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero)))));
#endif
  for (; i < n; ++i) nuls += p[i] == 0;
  Nuls = nuls;
  return m0 | m1 | m2 | m3;
}

// The kinds of character among n bytes.
inline uint64_t HeldKinds(const char* p, size_t n) {
  uint64_t mask = 0;
  for (size_t i = 0; i < n; ++i) mask |= uint64_t(1) << kHeldKind.Of[static_cast<unsigned char>(p[i])];
  return mask & ((uint64_t(1) << kHeldKinds) - 1);
}

// ---------------------------------------------------------------------------------
// The copy of one table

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
  bool IsNull(size_t r) const override { return ClassAt(r) == SQLITE_NULL; }
  int32_t* TextWidths(const std::pair<const void*, int64_t>& Key) const override {
    const size_t n = RowCount();
    for (TWidthSet& w : Widths)
      if (w.Key == Key) {
        if (w.Width.size() != n) w.TopKnown = false;
        w.Width.resize(n, -1);
        return w.Width.data();
      }
    // A few fonts at most are in use; an old one gives way.
    if (Widths.size() >= 4) Widths.erase(Widths.begin());
    Widths.push_back({Key, {}, {}, false});
    auto& width = Widths.back().Width;
    width.reserve(WithRoom(n));
    width.resize(n);
    // Fresh memory faults its pages in as it is first written: a large column's widths
    // are cleared in parts side by side.
    auto clear = [&](int, int from, int to) { std::fill(width.begin() + from, width.begin() + to, -1); };
    if (n >= kMeasuredOnThreads) RunRowsSideBySide(0, static_cast<int>(n), clear);
    else clear(0, 0, static_cast<int>(n));
    return width.data();
  }
  const std::vector<uint32_t>* WidestRows(const std::pair<const void*, int64_t>& Key) const override {
    for (TWidthSet& w : Widths) {
      if (w.Key != Key) continue;
      if (w.TopKnown) return &w.Top;
      if (w.Width.size() != RowCount()) return nullptr;
      // A row not measured: no helper is woken for that.
      if (std::any_of(w.Width.begin(), w.Width.end(), [](int32_t x) { return x < 0; })) return nullptr;
      auto wider = [&](uint32_t a, uint32_t b) { return w.Width[a] != w.Width[b] ? w.Width[a] > w.Width[b] : a < b; };
      // The widest of each part side by side, then the widest of theirs: the order is
      // total, so those hold the widest of all.
      std::vector<std::vector<uint32_t>> tops(kRowParts);
      auto part = [&](int p, int from, int to) {
        // A heap of the rows kept so far with the narrowest on top, which gives way first.
        std::vector<uint32_t>& top = tops[static_cast<size_t>(p)];
        top.reserve(kWidestKept + 1);
        for (uint32_t r = static_cast<uint32_t>(from); r < static_cast<uint32_t>(to); ++r) {
          if (top.size() == kWidestKept && !wider(r, top.front())) continue;
          top.push_back(r);
          std::push_heap(top.begin(), top.end(), wider);
          if (top.size() > kWidestKept) {
            std::pop_heap(top.begin(), top.end(), wider);
            top.pop_back();
          }
        }
      };
      const int n = static_cast<int>(w.Width.size());
      if (w.Width.size() >= kMeasuredOnThreads) RunRowsSideBySide(0, n, part);
      else part(0, 0, n);
      std::vector<uint32_t> top;
      for (const std::vector<uint32_t>& t : tops) top.insert(top.end(), t.begin(), t.end());
      std::sort(top.begin(), top.end(), wider);
      if (top.size() > kWidestKept) top.resize(kWidestKept);
      w.Top = std::move(top);
      w.TopKnown = true;
      return &w.Top;
    }
    return nullptr;
  }
  void MeasureTexts(int32_t* Width, const std::function<int(const char*, size_t)>& Measure,
                    TCharAdvances* Advances) const override {
    if (!TextForm) {
      TSharedColumn::MeasureTexts(Width, Measure, Advances);
      return;
    }
    std::vector<uint32_t> left;  // rows only Measure can tell
    if (Advances) {
      MeasureByAdvances(Width, *Advances, left);
    } else {
      for (size_t r = 0; r < RowCount(); ++r)
        if (Width[r] < 0) left.push_back(static_cast<uint32_t>(r));
    }
    // Converted one by one into the same buffer: no row keeps a value for this.
    AnsiString text;
    for (const uint32_t r : left) {
      text.clear();
      if (ClassAt(r) != SQLITE_NULL) {
        const std::string_view stored = TextAt(r);
        AppendUtf8AsGbk(text, stored.data(), stored.size());
      }
      Width[r] = Measure(text.data(), text.size());
    }
  }
  // The rows not measured yet by their characters' advances, straight from the stored
  // UTF-8, a large column in parts side by side; the characters met without an advance
  // are looked up between two runs. Left gets the rows still without a width (control
  // characters).
  void MeasureByAdvances(int32_t* Width, TCharAdvances& Advances, std::vector<uint32_t>& Left) const {
    constexpr size_t kWords = TCharAdvances::kCodeWords;
    const int16_t* advance = Advances.Advances();
    const int extra = Advances.Extra();
    auto width = [&](size_t r, uint64_t* lacking) {
      if (ClassAt(r) == SQLITE_NULL) return 0;
      const std::string_view stored = TextAt(r);
      return Utf8WidthAsGbk(stored.data(), stored.size(), advance, extra, lacking);
    };
    const size_t n = RowCount();
    // Looked up first: the printable ASCII characters, which most columns hold, and those
    // of the first rows, which are most of those the other rows hold: far fewer rows are
    // left for a second run.
    std::vector<uint64_t> codes(kWords, 0);
    for (unsigned c = 0x20; c < 0x7F; ++c) codes[c >> 6] |= uint64_t(1) << (c & 63);
    for (size_t r = 0; r < std::min(n, kFirstRowsLearnt); ++r)
      if (Width[r] < 0) {
        // Rows of characters already looked up are measured here once.
        const int w = width(r, codes.data());
        if (w >= 0) Width[r] = w;
      }
    Advances.Learn(codes.data());
    // A cache line each: the parts grow their lists side by side.
    struct alignas(64) TPart {
      std::vector<uint32_t> Left;
      std::vector<uint64_t> Lacking;
    };
    const bool sideBySide = n >= kMeasuredOnThreads;
    std::vector<TPart> parts(sideBySide ? kRowParts : 1);
    auto first = [&](int p, int top, int bottom) {
      TPart& part = parts[static_cast<size_t>(p)];
      for (size_t r = static_cast<size_t>(top); r < static_cast<size_t>(bottom); ++r) {
        if (Width[r] >= 0) continue;
        // Most parts lack no character after the first rows: a part's set of codes is
        // made, and a row read again to fill it, only when one does.
        int w = width(r, nullptr);
        if (w < 0) {
          if (part.Lacking.empty()) part.Lacking.assign(kWords, 0);
          w = width(r, part.Lacking.data());
        }
        if (w >= 0) Width[r] = w;
        else part.Left.push_back(static_cast<uint32_t>(r));
      }
    };
    if (sideBySide) RunRowsSideBySide(0, static_cast<int>(n), first);
    else first(0, 0, static_cast<int>(n));
    std::fill(codes.begin(), codes.end(), 0);
    bool lacks = false;
    for (const TPart& part : parts)
      for (size_t i = 0; i < part.Lacking.size(); ++i) {
        codes[i] |= part.Lacking[i];
        lacks |= part.Lacking[i] != 0;
      }
    size_t leftRows = 0;
    for (const TPart& part : parts) leftRows += part.Left.size();
    if (lacks) {
      Advances.Learn(codes.data());
      auto again = [&](int p) {
        TPart& part = parts[static_cast<size_t>(p)];
        size_t kept = 0;
        for (const uint32_t r : part.Left) {
          const int w = width(r, nullptr);
          if (w >= 0) Width[r] = w;
          else part.Left[kept++] = r;
        }
        part.Left.resize(kept);
      };
      // A few rows left are not worth waking the helpers for.
      if (sideBySide && leftRows >= kMeasuredOnThreads) {
        RunPartsSideBySide(kRowParts, again);
      } else {
        for (int p = 0; p < static_cast<int>(parts.size()); ++p) again(p);
      }
    }
    for (const TPart& part : parts) Left.insert(Left.end(), part.Left.begin(), part.Left.end());
  }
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

// The lowered text forms of an operand (columns joined with ||), one slot a row, each
// followed by a NUL: one buffer to search for a text in all rows at once. A row that
// changes gets a new slot at the end and leaves its old one dead, so the buffer follows
// each write without being made anew.
constexpr uint32_t kDeadSlot = ~uint32_t(0);

struct THay {
  std::vector<int> Cols;
  std::string Bytes;
  std::vector<uint32_t> Start;   // slot k is Bytes[Start[k], Start[k + 1] - 1)
  std::vector<uint32_t> RowAt;   // the row of slot k, kDeadSlot once left
  std::vector<uint32_t> SlotOf;  // the slot of row r
  TBits Null;                    // by row: the operand is NULL (or a blob, which LIKE never matches)
  // By kind of letter or digit, by row: the row's slot holds one. A text of one letter
  // is answered from its rows alone; a longer text reads only the rows holding all its
  // letters. Kept with the slots, as they change.
  TBits Holds[kHeldKinds];
  size_t DeadBytes = 0;

  // Appends row r's slot; Fresh: the row has no bits yet.
  void Put(const std::vector<TColumnData>& cols, size_t r, bool Fresh = false) {
    const size_t from = Bytes.size();
    if (SlotOf.size() <= r) SlotOf.resize(r + 1, kDeadSlot);
    if (Null.size() * 64 <= r) {
      Null.resize(r / 64 + 1, 0);
      for (TBits& h : Holds) h.resize(Null.size(), 0);
    }
    if (!Fresh)
      for (TBits& h : Holds) h[r >> 6] &= ~(uint64_t(1) << (r & 63));
    SlotOf[r] = static_cast<uint32_t>(RowAt.size());
    RowAt.push_back(static_cast<uint32_t>(r));
    bool null = false;
    for (int c : Cols) {
      const TColumnData& col = cols[static_cast<size_t>(c)];
      const int cls = col.Class[r];
      if (cls == SQLITE_NULL || (cls == SQLITE_BLOB && Cols.size() == 1)) {
        null = true;
        break;
      }
      Bytes.append(col.Bytes, col.Off[r], col.LenOf(r));
    }
    Null[r >> 6] &= ~(uint64_t(1) << (r & 63));
    if (null) {
      Bytes.resize(from);
      SetBit(Null, r);
    } else {
      // LIKE reads a text up to its first NUL.
      const size_t nul = Bytes.find('\0', from);
      if (nul != std::string::npos) Bytes.resize(nul);
      LowerAscii(Bytes, from);
      for (uint64_t kinds = HeldKinds(Bytes.data() + from, Bytes.size() - from); kinds; kinds &= kinds - 1)
        SetBit(Holds[__builtin_ctzll(kinds)], r);
    }
    Bytes += '\0';
    Start.back() = static_cast<uint32_t>(from);
    Start.push_back(static_cast<uint32_t>(Bytes.size()));
  }
  void Build(const std::vector<TColumnData>& cols, size_t n) {
    Bytes.clear();
    Start.assign(1, 0);
    RowAt.clear();
    SlotOf.assign(n, kDeadSlot);
    Null.assign((n + 63) / 64, 0);
    for (TBits& h : Holds) h.assign(Null.size(), 0);
    DeadBytes = 0;
    size_t total = 0;
    for (int c : Cols) total += cols[static_cast<size_t>(c)].Bytes.size();
    // Room for rows that come and change later, without moving all the others.
    const size_t room = WithRoom(n);
    Bytes.reserve(total + n + (total + n) / 16);
    Start.reserve(room + 1);
    RowAt.reserve(room);
    SlotOf.reserve(room);
    for (size_t r = 0; r < n; ++r) Put(cols, r, true);
  }
  // Row r changed or came.
  void Changed(const std::vector<TColumnData>& cols, size_t r, size_t n) {
    if (r < SlotOf.size() && SlotOf[r] != kDeadSlot) {
      const uint32_t k = SlotOf[r];
      RowAt[k] = kDeadSlot;
      DeadBytes += Start[k + 1] - Start[k];
    }
    Put(cols, r);
    if (DeadBytes > Bytes.size() / 2 + 4096) Build(cols, n);
  }
  const char* TextOf(size_t r, size_t& size) const {
    const uint32_t k = SlotOf[r];
    size = Start[k + 1] - Start[k] - 1;
    return Bytes.data() + Start[k];
  }
};

// Tells, row after row, whether a row holds a value no row before it held, as DISTINCT
// compares them under the column's collation (BINARY, NOCASE or RTRIM): Nulls are one
// value. The rows may come from columns of several parts of a table, whose bytes stay
// where they are meanwhile.
class TFirstOfEachValue {
 public:
  explicit TFirstOfEachValue(const std::string& Collation)
      : nocase_(SameAscii(Collation, "NOCASE")), rtrim_(SameAscii(Collation, "RTRIM")) {}
  bool First(const TColumnData& Col, size_t r) {
    if (Col.Class[r] == SQLITE_NULL) return !std::exchange(nullSeen_, true);
    std::string_view v(Col.Bytes.data() + Col.Off[r], Col.LenOf(r));
    if (rtrim_) v = v.substr(0, v.find_last_not_of(' ') + 1);
    std::string lowered;
    if (nocase_ && std::any_of(v.begin(), v.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      lowered = v;
      LowerAscii(lowered, 0);
      v = lowered;
    }
    if (few_.size() <= kFew ? std::find(few_.begin(), few_.end(), v) != few_.end() : seen_.count(v) != 0) return false;
    if (!lowered.empty()) {
      made_.push_back(std::move(lowered));
      v = made_.back();
    }
    seen_.insert(v);
    if (few_.size() <= kFew) few_.push_back(v);
    return true;
  }

 private:
  // While a column has had this many values at most (a group, a kind), they are compared
  // one by one: cheaper than hashing each row's value, which was a tenth of a large
  // table's reading ahead.
  static constexpr size_t kFew = 8;
  bool nocase_, rtrim_, nullSeen_ = false;
  std::unordered_set<std::string_view> seen_;
  std::vector<std::string_view> few_;  // every value seen, until there are more than kFew
  std::deque<std::string> made_;       // the values the collation changed, which seen_ points into
};

// The rows an idle piece places (see TData::Place): kPlacedAPiece, or a test's slice.
uint32_t RowsPlacedAPiece();

struct TData {
  std::vector<TColumnData> Cols;
  TRowArray<int64_t> RowIds;
  std::vector<TRowArray<int64_t>> MovedRowIds;  // see AppendRowId
  TRowArray<uint8_t> Live;
  size_t Dead = 0;
  bool Sorted = true;  // RowIds ascending
  // Derived, built when first needed and kept in step with the rows' changes.
  std::map<std::string, std::shared_ptr<THay>> Hays;
  struct TOrder {
    std::vector<TOrderTerm> Terms;
    std::vector<uint32_t> Rows;  // every row, the dead ones too
    // Each row's place in Rows, made when a search that finds few first asks for it (or
    // before, in idle pieces of kPlacedAPiece rows: the rows below Placed are placed), and
    // dropped when Rows changes. Every element is set as it is made.
    std::vector<uint32_t, TUnsetAllocator<uint32_t>> Places;
    uint32_t Placed = 0;
    bool PlacingQueued = false;
  };
  static constexpr uint32_t kPlacedAPiece = uint32_t(1) << 17;
  std::map<std::string, std::shared_ptr<TOrder>> Orders;
  std::shared_ptr<std::unordered_map<int64_t, uint32_t>> IndexOfRowId;
  // By column: the first live row of each value in the table's order (DISTINCT), kept
  // until a row changes.
  std::map<int, std::vector<uint32_t>> FirstRows;

  size_t Rows() const { return RowIds.size(); }
  // A row the copy did not have, appended. Results served before read the keys of the
  // records they have still to make where the row ids lay when they were served: the
  // ids that a grown array moves from stay where they are until the copy goes (the array
  // doubles, so what stays is never more than the array itself).
  void AppendRowId(int64_t id) {
    if (!RowIds.empty() && id <= RowIds.back()) Sorted = false;
    if (RowIds.size() == RowIds.capacity()) {
      TRowArray<int64_t> grown;
      grown.reserve(2 * RowIds.size() + 64);
      grown.assign(RowIds.begin(), RowIds.end());
      MovedRowIds.push_back(std::move(RowIds));
      RowIds = std::move(grown);
    }
    RowIds.push_back(id);
  }

  long RowOf(int64_t id) {
    if (Sorted) {
      auto it = std::lower_bound(RowIds.begin(), RowIds.end(), id);
      return it != RowIds.end() && *it == id ? static_cast<long>(it - RowIds.begin()) : -1;
    }
    if (!IndexOfRowId) {
      IndexOfRowId = std::make_shared<std::unordered_map<int64_t, uint32_t>>();
      for (size_t r = 0; r < RowIds.size(); ++r) (*IndexOfRowId)[RowIds[r]] = static_cast<uint32_t>(r);
    }
    auto it = IndexOfRowId->find(id);
    return it == IndexOfRowId->end() ? -1 : static_cast<long>(it->second);
  }

  // Each row in the order of the row ids (descending with Desc), dead ones too.
  template <class TEach>
  void EachRowById(bool Desc, const TEach& Each) const {
    const auto n = static_cast<uint32_t>(Rows());
    if (Sorted) {
      if (Desc)
        for (uint32_t r = n; r-- > 0;) Each(r);
      else
        for (uint32_t r = 0; r < n; ++r) Each(r);
      return;
    }
    std::vector<uint32_t> byId(n);
    for (uint32_t r = 0; r < n; ++r) byId[r] = r;
    std::sort(byId.begin(), byId.end(), [&](uint32_t a, uint32_t b) { return RowIds[a] < RowIds[b]; });
    if (Desc) std::reverse(byId.begin(), byId.end());
    for (uint32_t r : byId) Each(r);
  }

  const std::vector<uint32_t>& FirstRowsOf(int c) {
    auto known = FirstRows.find(c);
    if (known != FirstRows.end()) return known->second;
    const TColumnData& col = Cols[static_cast<size_t>(c)];
    TFirstOfEachValue values(col.Collation);
    std::vector<uint32_t> rows;
    EachRowById(false, [&](uint32_t r) {
      if (Live[r] && values.First(col, r)) rows.push_back(r);
    });
    return FirstRows[c] = std::move(rows);
  }

  static std::string HayKey(const std::vector<int>& cols) {
    std::string key;
    for (int c : cols) key += std::to_string(c) + ",";
    return key;
  }
  bool HasHay(const std::vector<int>& cols) const { return Hays.count(HayKey(cols)) != 0; }
  const THay& Hay(const std::vector<int>& cols) {
    std::shared_ptr<THay>& h = Hays[HayKey(cols)];
    if (h) return *h;
    h = std::make_shared<THay>();
    h->Cols = cols;
    h->Build(Cols, Rows());
    return *h;
  }

  // Appends bytes whose order is SQLite's order of the column's values under the pinyin
  // collation: Null first, then integers, then texts.
  static void AppendKey(std::string& k, const TColumnData& col, size_t r) {
    switch (col.Class[r]) {
      case SQLITE_INTEGER: {
        k += '\x01';
        const uint64_t u = static_cast<uint64_t>(col.Num[r]) ^ (uint64_t(1) << 63);
        for (int s = 56; s >= 0; s -= 8) k += static_cast<char>((u >> s) & 0xFF);
        break;
      }
      case SQLITE_TEXT:
        k += '\x02';
        AppendPinyinSortKey(k, col.Bytes.data() + col.Off[r], col.LenOf(r));
        break;
      default: break;
    }
  }

  static std::string OrderSpec(const std::vector<TOrderTerm>& terms) {
    std::string spec;
    for (const TOrderTerm& t : terms) spec += std::to_string(t.Col) + (t.Desc ? "d," : "a,");
    return spec;
  }

  // The first eight bytes of the keys of rows [From, To) by an order's first term (see
  // SortRows), each counted by its place and value.
  struct TPrefixes {
    TRowArray<uint64_t> Of;
    std::array<std::array<uint32_t, 256>, 8> Counts{};
  };
  void MakePrefixes(const TOrderTerm& First, uint32_t From, uint32_t To, uint64_t* Prefix,
                    std::array<std::array<uint32_t, 256>, 8>& Counts) const {
    const TColumnData& col = Cols[static_cast<size_t>(First.Col)];
    std::string k;
    for (uint32_t r = From; r < To; ++r) {
      uint64_t p = 0;
      if (col.Class[r] == SQLITE_TEXT) {
        // (AppendKey's tag of a text.)
        p = PinyinSortKeyHead('\x02', col.Bytes.data() + col.Off[r], col.LenOf(r));
      } else {
        k.clear();
        AppendKey(k, col, r);
        for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0);
      }
      if (First.Desc) p = ~p;
      Prefix[r] = p;
      for (size_t b = 0; b < 8; ++b) ++Counts[b][(p >> (8 * b)) & 0xFF];
    }
  }

  // Every row sorted by the terms into Rows, whose room it keeps. The rows are sorted by
  // the first eight bytes of their first key, a byte a pass (a pass that would leave every
  // row in its place is skipped), and the rows those bytes do not tell apart by their whole
  // keys, then by their row ids, as SQLite's sorter keeps the order of its scan for equal
  // values. Only the rows move, their prefixes read where they lie by row: the memory an
  // order touches first, dear at the start, is two lists of rows and a prefix a row (a key
  // kept for every row, or each row moved with its prefix, touched several times that).
  // Made, when given, holds every row's prefix already (see MakePrefixes).
  void SortRows(const std::vector<TOrderTerm>& terms, std::vector<uint32_t>& rows, TPrefixes* Made = nullptr) {
    const auto n = static_cast<uint32_t>(Rows());
    rows.resize(n);
    if (n == 0) return;
    TPrefixes own;
    if (!Made) {
      own.Of.resize(n);
      MakePrefixes(terms[0], 0, n, own.Of.data(), own.Counts);
    }
    const TRowArray<uint64_t>& prefix = Made ? Made->Of : own.Of;
    std::array<std::array<uint32_t, 256>, 8>& counts = Made ? Made->Counts : own.Counts;
    for (uint32_t r = 0; r < n; ++r) rows[r] = r;
    // The passes go back and forth between the two lists; the rows end in Rows.
    TRowArray<uint32_t> spare;
    uint32_t* from = rows.data();
    for (size_t b = 0; b < 8; ++b) {
      std::array<uint32_t, 256>& start = counts[b];
      const unsigned shift = static_cast<unsigned>(8 * b);
      if (start[(prefix[0] >> shift) & 0xFF] == n) continue;
      uint32_t sum = 0;
      for (uint32_t& c : start) sum += std::exchange(c, sum);
      if (spare.empty()) spare.resize(n);
      uint32_t* to = from == rows.data() ? spare.data() : rows.data();
      for (uint32_t i = 0; i < n; ++i) to[start[(prefix[from[i]] >> shift) & 0xFF]++] = from[i];
      from = to;
    }
    if (from != rows.data()) std::copy(from, from + n, rows.data());
    const size_t t = terms.size();
    std::vector<std::string> groupKeys;
    std::vector<uint32_t> place, group;
    for (uint32_t i = 0; i < n;) {
      uint32_t j = i + 1;
      while (j < n && prefix[rows[j]] == prefix[rows[i]]) ++j;
      if (j - i > 1) {
        // The group's keys by row and term, then its rows sorted by their places.
        const size_t m = j - i;
        groupKeys.assign(m * t, std::string());
        for (size_t g = 0; g < m; ++g)
          for (size_t u = 0; u < t; ++u)
            AppendKey(groupKeys[g * t + u], Cols[static_cast<size_t>(terms[u].Col)], rows[i + g]);
        place.resize(m);
        for (size_t g = 0; g < m; ++g) place[g] = static_cast<uint32_t>(g);
        std::sort(place.begin(), place.end(), [&](uint32_t a, uint32_t b) {
          for (size_t u = 0; u < t; ++u) {
            const int c = groupKeys[a * t + u].compare(groupKeys[b * t + u]);
            if (c != 0) return terms[u].Desc ? c > 0 : c < 0;
          }
          return RowIds[rows[i + a]] < RowIds[rows[i + b]];
        });
        group.assign(rows.begin() + i, rows.begin() + j);
        for (size_t g = 0; g < m; ++g) rows[i + g] = group[place[g]];
      }
      i = j;
    }
  }

  // The order kept of the rows by the terms, made when first asked.
  TOrder& OrderOf(const std::vector<TOrderTerm>& terms, TPrefixes* Made = nullptr) { return *OrderKept(terms, Made); }
  const std::shared_ptr<TOrder>& OrderKept(const std::vector<TOrderTerm>& terms, TPrefixes* Made = nullptr) {
    std::shared_ptr<TOrder>& o = Orders[OrderSpec(terms)];
    if (o) return o;
    auto made = std::make_shared<TOrder>();
    made->Terms = terms;
    made->Rows.reserve(WithRoom(Rows()));
    // Written whole at once: a large order's memory comes from the system in one call
    // rather than a fault a page.
    FaultInForWriting(made->Rows.data(), Rows() * sizeof(uint32_t));
    SortRows(terms, made->Rows, Made);
    o = std::move(made);
    return o;
  }
  const std::vector<uint32_t>& Order(const std::vector<TOrderTerm>& terms, TPrefixes* Made = nullptr) {
    return OrderOf(terms, Made).Rows;
  }

  // Each row's place in the order.
  static const auto& PlacesIn(TOrder& o) {
    Place(o, UINT32_MAX);
    return o.Places;
  }
  // Places the rows from Placed on, up to Most of them; whether every row is placed. A
  // pass over the order writes the places of those rows alone, which lie together: a
  // piece's writes fall in a few pages, rather than all over the places (a million rows'
  // were 30-60 ms of one idle piece on a busy machine, most of it the writes and a large
  // page's first write). Made in pieces, the places lie in small pages; made at once, in
  // large ones, whose few first writes cost the search less than a small page's each.
  static bool Place(TOrder& o, uint32_t Most) {
    const auto n = static_cast<uint32_t>(o.Rows.size());
    if (o.Places.size() != n) {
      std::optional<TSmallPagesHere> smallPages;
      if (Most < n) smallPages.emplace();
      o.Places.resize(n);
      o.Placed = 0;
    }
    const uint32_t from = o.Placed, span = std::min(Most, n - from);
    // (Every search that finds few asks: once they are made, it is told at once.)
    if (span == 0) return true;
    const uint32_t* rows = o.Rows.data();
    uint32_t* places = o.Places.data();
    if (span == n) {
      for (uint32_t i = 0; i < n; ++i) places[rows[i]] = i;
    } else {
      for (uint32_t i = 0; i < n; ++i)
        if (rows[i] - from < span) places[rows[i]] = i;
    }
    o.Placed = from + span;
    return o.Placed == n;
  }
  // The order by the terms (made now where it is not kept), and its places in idle pieces
  // of their own where they are not made yet, for a search that finds a few to find them
  // made.
  void PlaceWhenIdle(const std::vector<TOrderTerm>& terms) {
    const std::shared_ptr<TOrder>& kept = OrderKept(terms);
    if ((kept->Places.size() == kept->Rows.size() && kept->Placed == kept->Rows.size()) || kept->PlacingQueued) return;
    kept->PlacingQueued = true;
    // Queued without running other work: this runs inside a search.
    DeferIdleWork(PlacingPiece(kept), false);
  }
  static std::function<void()> PlacingPiece(const std::shared_ptr<TOrder>& Order) {
    return [order = std::weak_ptr<TOrder>(Order)] {
      const std::shared_ptr<TOrder> o = order.lock();
      if (!o) return;
      if (!Place(*o, RowsPlacedAPiece())) DeferIdleWork(PlacingPiece(o));
      else o->PlacingQueued = false;
    };
  }

  // Rows that changed or came take their places in each order kept, as ChangedIn tells
  // them by the order's columns (rising, once each): the order without them, merged with
  // them sorted. Orders that many rows leave are made again when asked.
  template <class TChangedIn>
  void FollowOrders(const TChangedIn& ChangedIn) {
    for (auto it = Orders.begin(); it != Orders.end();) {
      std::vector<int> cols;
      for (const TOrderTerm& term : it->second->Terms) cols.push_back(term.Col);
      const std::vector<size_t> changed = ChangedIn(cols);
      if (changed.size() > Rows() / 8 + 64) {
        it = Orders.erase(it);
        continue;
      }
      if (!changed.empty()) FollowOrder(*it->second, changed);
      ++it;
    }
  }
  void FollowOrder(TOrder& Order, const std::vector<size_t>& changed) {
    TBits moved((Rows() + 63) / 64, 0);
    for (size_t r : changed) SetBit(moved, r);
    const size_t terms = Order.Terms.size();
    // The keys of the rows placed, made once; a key of a row they are placed among is
    // made as the halving reaches the row: keys made for every row cost the first write
    // of a large table more than the rest of its work.
    std::vector<std::string> addKeys(changed.size() * terms);
    for (size_t i = 0; i < changed.size(); ++i)
      for (size_t t = 0; t < terms; ++t)
        AppendKey(addKeys[i * terms + t], Cols[static_cast<size_t>(Order.Terms[t].Col)], changed[i]);
    std::string room;
    auto keyOf = [&](uint32_t r, size_t t) -> const std::string& {
      room.clear();
      AppendKey(room, Cols[static_cast<size_t>(Order.Terms[t].Col)], r);
      return room;
    };
    // Whether the placed row i comes before row r (or placed row j, with Other).
    auto before = [&](uint32_t i, uint32_t r, const uint32_t* other) {
      for (size_t t = 0; t < terms; ++t) {
        const std::string& b = other ? addKeys[*other * terms + t] : keyOf(r, t);
        const int c = addKeys[i * terms + t].compare(b);
        if (c != 0) return Order.Terms[t].Desc ? c > 0 : c < 0;
      }
      return RowIds[changed[i]] < RowIds[r];
    };
    // The order without them closed up where it lies, then merged with them from its
    // end: no list of every row is made afresh, whose memory first touched would cost
    // more than the merge.
    std::vector<uint32_t>& rows = Order.Rows;
    Order.Places.clear();
    Order.Placed = 0;
    size_t kept = 0;
    for (const uint32_t r : rows)
      if (!GetBit(moved, r)) rows[kept++] = r;
    std::vector<uint32_t> add(changed.size());
    for (uint32_t i = 0; i < add.size(); ++i) add[i] = i;
    std::sort(add.begin(), add.end(),
              [&](uint32_t a, uint32_t b) { return before(a, static_cast<uint32_t>(changed[b]), &b); });
    rows.resize(kept + add.size());
    // Each one's place found by halving, the rows after it moved as they are: a few
    // changed rows cost a few comparisons, not one a row.
    auto from = rows.begin() + static_cast<long>(kept), to = rows.end();
    for (size_t j = add.size(); j-- > 0;) {
      const auto at =
          std::upper_bound(rows.begin(), from, add[j], [&](uint32_t i, uint32_t r) { return before(i, r, nullptr); });
      to = std::move_backward(at, from, to);
      *--to = static_cast<uint32_t>(changed[add[j]]);
      from = at;
    }
  }

  const std::shared_ptr<TColumnForm>& Form(int c, int form, const std::function<Variant(const TCachedCell&)>& convert,
                                           bool text) {
    TColumnData& col = Cols[static_cast<size_t>(c)];
    std::shared_ptr<TColumnForm>& f = col.Forms[form];
    if (!f) {
      f = std::make_shared<TColumnForm>();
      f->Col = &col;
      f->Convert = convert;
      f->TextForm = text;
    }
    return f;
  }
};

// What the results of searches hold while the copy is as it is (their Keep): the copy,
// and the forms handed out, through which alone they read it. When the copy takes in a
// write while a result still holds them, the forms are frozen as they are (the result
// reads the rows as they were) and the searches after it get forms of their own: the
// copy itself is written where it lies, instead of copied whole for the writes.
struct TReaders {
  std::shared_ptr<TData> Data;
  std::vector<std::shared_ptr<TColumnForm>> Forms;
};

// Set once by one thread; others ask whether it is, or wait until it is.
class TLatch {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      set_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return set_; });
  }
  // Whether it is set, waiting up to Wait for it. Asked without a wait (as the readings in
  // slices ask at every slice and search), it waits for nothing: the wait of no time was a
  // call into the system each time, several percent of the slices.
  bool WaitFor(std::chrono::milliseconds Wait) {
    std::unique_lock<std::mutex> hold(lock_);
    if (set_ || Wait.count() <= 0) return set_;
    return changed_.wait_for(hold, Wait, [this] { return set_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace tablecache
