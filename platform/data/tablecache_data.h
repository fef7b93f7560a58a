// The copy of one table (TData): its rows and columns, and what the searches keep of them
// in step with the writes: the lowered texts they search (THay), the orders of the rows
// and the first row of each value; and what the results served from it hold (TReaders).
// Shared by the copy's files only.
#pragma once

#include "platform/data/tablecache_form.h"

#include "platform/core/idlework.h"
#include "platform/core/pages.h"
#include "platform/data/tablecache_statement.h"

#include <array>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace tablecache {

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

// The rows an idle piece places (see TData::Place): kPlacedAPiece, or a test's number.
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

}  // namespace tablecache
