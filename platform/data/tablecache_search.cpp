// The searches of the copy: a condition's tests answered from the columns' texts, by kernels
// that step over them sixteen or thirty-two bytes at a time as the processor allows.
#include "platform/data/tablecache_internal.h"

#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace tablecache;

namespace {

// Longer LIKE patterns are SQLite's to refuse.
constexpr size_t kMaxLikePattern = 50000;

inline size_t CharLen(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// LIKE without ESCAPE on texts and patterns that are valid UTF-8 with ASCII letters
// lowered: % any run of characters, _ one character, anything else itself.
bool LikeMatch(const char* t, size_t tn, const char* p, size_t pn) {
  size_t ti = 0, pi = 0, starP = std::string::npos, starT = 0;
  while (ti < tn) {
    if (pi < pn && p[pi] == '%') {
      while (pi < pn && p[pi] == '%') ++pi;
      starP = pi;
      starT = ti;
      continue;
    }
    if (pi < pn) {
      const size_t tl = CharLen(static_cast<unsigned char>(t[ti]));
      if (p[pi] == '_') {
        ++pi;
        ti += tl;
        continue;
      }
      const size_t pl = CharLen(static_cast<unsigned char>(p[pi]));
      if (pl == tl && ti + tl <= tn && pi + pl <= pn && memcmp(t + ti, p + pi, tl) == 0) {
        ti += tl;
        pi += pl;
        continue;
      }
    }
    if (starP == std::string::npos) return false;
    starT += CharLen(static_cast<unsigned char>(t[starT]));
    ti = starT;
    pi = starP;
  }
  while (pi < pn && p[pi] == '%') ++pi;
  return pi == pn;
}

// The first occurrence of lit (m bytes, m >= 1) in hay (n bytes), or null. Sixteen
// positions at a time are tested for the literal's first and last byte, and only those
// are compared whole.
const char* FindText(const char* hay, size_t n, const char* lit, size_t m) {
  if (m > n) return nullptr;
  if (m == 1) return static_cast<const char*>(memchr(hay, lit[0], n));
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(lit[0]), last = _mm_set1_epi8(lit[m - 1]);
  for (; i + m - 1 + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (memcmp(hay + at + 1, lit + 1, m - 2) == 0) return hay + at;
      mask &= mask - 1;
    }
  }
#endif
  const void* rest = memmem(hay + i, n - i, lit, m);
  return static_cast<const char*>(rest);
}

// Whether a test reads a column not read yet (see TTableCache::Serve's InPart): it finds no
// row.
bool TestsUnread(const TCond& c, const TData& d) {
  return std::any_of(c.Cols.begin(), c.Cols.end(), [&](int k) { return !d.Cols[static_cast<size_t>(k)].Loaded; });
}

}  // namespace

// The columns a condition names; false for a name that is no column of the table.
bool tablecache::Names(TCond& c, const std::vector<TColumnData>& cols, std::vector<int>& need) {
  for (TCond& k : c.Kids)
    if (!Names(k, cols, need)) return false;
  for (const std::string& n : c.Names) {
    int i = -1;
    for (size_t k = 0; k < cols.size() && i < 0; ++k)
      if (SameName(cols[k].Name, n)) i = static_cast<int>(k);
    if (i < 0) return false;
    c.Cols.push_back(i);
    need.push_back(i);
  }
  return true;
}

// Whether every test is one this copy answers as SQLite would; underOr tells whether
// the test lies under an OR.
bool tablecache::Answerable(TCond& c, const TData& d, bool underOr) {
  if (c.Kind == TCond::kOr || c.Kind == TCond::kAnd) {
    for (TCond& k : c.Kids)
      if (!Answerable(k, d, underOr || c.Kind == TCond::kOr)) return false;
    return true;
  }
  if (TestsUnread(c, d)) return true;
  if (c.Kind == TCond::kEq) {
    // Only as a plain condition of its own: an index on the column then still gives
    // the rows in the order of the table.
    if (underOr || c.Cols.size() != 1) return false;
    const TColumnData& col = d.Cols[static_cast<size_t>(c.Cols[0])];
    return col.Affinity == 'T' && (SameAscii(col.Collation, "BINARY") || SameAscii(col.Collation, "NOCASE") ||
                                   SameAscii(col.Collation, "RTRIM"));
  }
  // LIKE: a pattern that starts with a wildcard never reads an index.
  if (c.Text.empty() || (c.Text[0] != '%' && c.Text[0] != '_') || c.Text.size() > kMaxLikePattern ||
      !ValidUtf8(c.Text.data(), c.Text.size()) || c.Text.find('\0') != std::string::npos)
    return false;
  for (int i : c.Cols) {
    const TColumnData& col = d.Cols[static_cast<size_t>(i)];
    if (col.BadText(d.Live) || (col.Blobs && c.Cols.size() > 1)) return false;
  }
  LowerAscii(c.Text, 0);
  return true;
}

namespace {

bool Equal(const TColumnData& col, size_t r, const std::string& lit) {
  if (col.Class[r] != SQLITE_TEXT) return false;
  const char* v = col.Bytes.data() + col.Off[r];
  size_t n = col.LenOf(r);
  const std::string& coll = col.Collation;
  if (SameAscii(coll, "RTRIM")) {
    size_t m = lit.size();
    while (n > 0 && v[n - 1] == ' ') --n;
    while (m > 0 && lit[m - 1] == ' ') --m;
    return n == m && memcmp(v, lit.data(), n) == 0;
  }
  if (n != lit.size()) return false;
  if (SameAscii(coll, "BINARY")) return memcmp(v, lit.data(), n) == 0;
  for (size_t i = 0; i < n; ++i) {
    char a = v[i], b = lit[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// ASCII letters folded to capitals, or to small letters.
void FoldAscii(std::string& s, bool Capitals) {
  if (!Capitals) return LowerAscii(s, 0);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

// The places where Lit (M bytes) starts among the 64 bytes from At of the Laid bytes at
// Bytes (fewer at the end), as bits: 16 places a step tested for its first and last byte,
// and only those compared whole.
inline uint64_t PlacesOf(const char* Bytes, size_t Laid, size_t At, const char* Lit, size_t M) {
  if (Laid - At < M) return 0;
  uint64_t places = 0;
  const char* at = Bytes + At;
#if defined(__SSE2__)
  if (At + 64 + M <= Laid + 1) {
    const __m128i first = _mm_set1_epi8(Lit[0]), last = _mm_set1_epi8(Lit[M - 1]);
    for (size_t i = 0; i < 64; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + M - 1));
      places |= static_cast<uint64_t>(static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last)))))
                << i;
    }
    if (M > 2)
      for (uint64_t k = places; k; k &= k - 1) {
        const auto i = static_cast<unsigned>(__builtin_ctzll(k));
        if (memcmp(at + i + 1, Lit + 1, M - 2) != 0) places &= ~(uint64_t(1) << i);
      }
    return places;
  }
#endif
  // Only the places whose M bytes lie within the Laid bytes.
  for (size_t i = 0, n = std::min<size_t>(64, Laid - At - M + 1); i < n; ++i)
    if (memcmp(at + i, Lit, M) == 0) places |= uint64_t(1) << i;
  return places;
}

// The NULs among the Size bytes at At (Size <= 64), as bits.
inline uint64_t NulsOf(const char* At, size_t Size) {
  uint64_t nuls = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= Size; i += 16)
    nuls |= static_cast<uint64_t>(static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(At + i)), zero))))
            << i;
#endif
  for (; i < Size; ++i) nuls |= uint64_t(At[i] == 0) << i;
  return nuls;
}

// Sets bits [From, To) of B.
inline void SetBits(TBits& B, size_t From, size_t To) {
  for (; From < To;) {
    const size_t w = From >> 6, lo = From & 63, hi = std::min<size_t>(64, lo + (To - From));
    B[w] |= (hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1) & (~uint64_t(0) << lo);
    From += hi - lo;
  }
}

// The bits set in a word, by the compiler's own count: built for the baseline processor,
// a call to a routine of a dozen steps.
struct TPlainCount {
  static size_t Count(uint64_t x) { return static_cast<size_t>(__builtin_popcountll(x)); }
  // The bits of Bits at Mask's bits, packed from bit 0 in Mask's order.
  static uint64_t Gather(uint64_t Bits, uint64_t Mask) { return GatherBy<TPlainCount>(Bits, Mask); }
  template <class TCounts>
  static uint64_t GatherBy(uint64_t Bits, uint64_t Mask) {
    // Every bit, as where most rows hold the text.
    if (Bits == Mask) return Mask == ~uint64_t(0) ? Mask : (uint64_t(1) << TCounts::Count(Mask)) - 1;
    uint64_t got = 0;
    for (; Bits; Bits &= Bits - 1)
      got |= uint64_t(1) << TCounts::Count(Mask & ((uint64_t(1) << __builtin_ctzll(Bits)) - 1));
    return got;
  }
};

// The last row from From on, of N rows whose texts start at the rising Offs, that starts
// at or before At; Offs[From] is at or before At.
inline size_t RowHolding(const uint32_t* Offs, size_t N, size_t From, uint32_t At) {
  size_t lo = From, stride = 1;
  // Offs[lo] <= At throughout; the row is below hi.
  size_t hi = From + 1;
  while (hi < N && Offs[hi] <= At) {
    lo = hi;
    stride *= 2;
    hi = lo + stride;
  }
  hi = std::min(hi, N);
  return static_cast<size_t>(std::upper_bound(Offs + lo + 1, Offs + hi, At) - Offs) - 1;
}

// A block's places (see PlacesOf), sixteen bytes a step; its NULs (NulsOf) are read only
// for a step with a place, and the rows of the steps between found from their places.
struct TNarrowBlocks {
  static constexpr bool kNulsEveryStep = false;
  const char* Lit;
  size_t M;
  uint64_t Places(const char* Bytes, size_t Laid, size_t At, size_t, uint64_t&) const {
    return PlacesOf(Bytes, Laid, At, Lit, M);
  }
  static uint64_t NulsOf(const char* At, size_t Size) { return ::NulsOf(At, Size); }
};

#if defined(__x86_64__)
// The same thirty-two bytes a step, for processors that have them, the NULs of every step
// taken from the same bytes: a row's place read to find the row after a step without one
// was a load missed more often than not, and most of a search that finds few.
struct TWideBlocks {
  static constexpr bool kNulsEveryStep = true;
  const char* Lit;
  size_t M;
  __m256i First, Last;
  __attribute__((target("avx2"))) TWideBlocks(const char* L, size_t N)
      : Lit(L), M(N), First(_mm256_set1_epi8(L[0])), Last(_mm256_set1_epi8(L[N - 1])) {}
  __attribute__((target("avx2"))) uint64_t Places(const char* Bytes, size_t Laid, size_t At, size_t Size,
                                                  uint64_t& Nuls) const {
    // The end of the texts, and the places that reach past it, the narrow way.
    if (At + 64 + M > Laid + 1) {
      Nuls = ::NulsOf(Bytes + At, Size);
      return PlacesOf(Bytes, Laid, At, Lit, M);
    }
    const char* at = Bytes + At;
    const __m256i zero = _mm256_setzero_si256();
    uint64_t places = 0, nuls = 0;
    for (size_t i = 0; i < 64; i += 32) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
      __m256i hit = _mm256_cmpeq_epi8(a, First);
      if (M > 1)
        hit = _mm256_and_si256(
            hit, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i + M - 1)), Last));
      places |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit))) << i;
      nuls |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero)))) << i;
    }
    if (M > 2)
      for (uint64_t k = places; k; k &= k - 1) {
        const auto i = static_cast<unsigned>(__builtin_ctzll(k));
        if (memcmp(at + i + 1, Lit + 1, M - 2) != 0) places &= ~(uint64_t(1) << i);
      }
    Nuls = nuls;
    return places;
  }
  static uint64_t NulsOf(const char*, size_t) { return 0; }  // given with the places
};
#endif

// Sets in Out the rows of N whose text in Col holds Lit (M bytes, no NUL), the texts of
// rows 0 to N - 1 lying one after another in Col's laid bytes, each ended by one NUL. One
// pass, 64 bytes a step: the non-NUL bytes plus the places found carry into the NUL that
// ends the text they lie in exactly when one was found there (a text's bytes below its
// NUL add up to less than it, a place among them to at least its first), and the rows
// found are those NULs counted. A Lit that starts with a NUL and holds no other finds the
// row whose NUL it starts at: that place carries nothing; one that ends with its only NUL
// finds the rows whose text ends with the rest. Steps without a place are left
// at once, their NULs counted where the blocks give them with the places, or else not
// counted: the next step with one then finds its first row among the rows' places, as
// most steps of a text found in few rows have none.
template <class TCounts, class TBlocks>
inline void FindInRowsInOrderBy(const TColumnData& Col, const TBlocks& Blocks, size_t N, TBits& Out) {
  const char* Bytes = Col.Bytes.data();
  const size_t Laid = Col.Laid;
  const uint32_t* offs = Col.Off.data();
  size_t row = 0;
  bool counted = true;  // whether row is the count of NULs before at
  uint64_t carry = 0;
  for (size_t at = 0; at < Laid && row < N; at += 64) {
    const size_t size = std::min<size_t>(64, Laid - at);
    uint64_t nuls = 0;
    const uint64_t places = Blocks.Places(Bytes, Laid, at, size, nuls);
    if (!places && !carry) {
      if constexpr (TBlocks::kNulsEveryStep) row += TCounts::Count(nuls);
      else counted = false;
      continue;
    }
    if (!counted) {
      // The row whose text (or its NUL) holds byte at: as many NULs lie before it. It is
      // not before row, and mostly a few rows on, where a text is found in few: looked for
      // from row in growing strides, a search over all the rows' places touched a cold
      // line of them at each of its steps.
      row = RowHolding(offs, N, row, static_cast<uint32_t>(at));
      counted = true;
    }
    if constexpr (!TBlocks::kNulsEveryStep) nuls = TBlocks::NulsOf(Bytes + at, size);
    // The bytes past the end are neither texts nor NULs, and take no carry.
    const uint64_t inside = size == 64 ? ~uint64_t(0) : (uint64_t(1) << size) - 1;
    const uint64_t texts = ~nuls & inside;
    uint64_t sum;
    const bool over1 = __builtin_add_overflow(texts, places, &sum);
    const bool over2 = __builtin_add_overflow(sum, carry, &sum);
    carry = size == 64 && (over1 || over2) ? 1 : 0;
    const size_t rows = TCounts::Count(nuls);
    // Bit i: the i-th row ending here found; none from N on.
    uint64_t got = TCounts::Gather(sum & nuls, nuls);
    if (row + rows > N) got &= (uint64_t(1) << (N - row)) - 1;
    const size_t w = row >> 6, shift = row & 63;
    Out[w] |= got << shift;
    if (shift && (got >> (64 - shift))) Out[w + 1] |= got >> (64 - shift);
    row += rows;
  }
}

#if defined(__x86_64__)
struct THardCount {
  __attribute__((target("popcnt"))) static size_t Count(uint64_t x) {
    return static_cast<size_t>(__builtin_popcountll(x));
  }
  __attribute__((target("popcnt"))) static uint64_t Gather(uint64_t Bits, uint64_t Mask) {
    return TPlainCount::GatherBy<THardCount>(Bits, Mask);
  }
};
// The rows found gathered by the processor in one step: a step's found rows taken one at a
// time mispredicted a branch or two each, where a text is found in a row or two a step.
struct TPackedCount {
  __attribute__((target("popcnt"))) static size_t Count(uint64_t x) {
    return static_cast<size_t>(__builtin_popcountll(x));
  }
  __attribute__((target("bmi2"))) static uint64_t Gather(uint64_t Bits, uint64_t Mask) { return _pext_u64(Bits, Mask); }
};
// The same with the processor's count inlined, for processors that have it.
__attribute__((target("popcnt"), flatten)) void FindInRowsInOrderHard(const TColumnData& Col, const char* Lit, size_t M,
                                                                      size_t N, TBits& Out) {
  FindInRowsInOrderBy<THardCount>(Col, TNarrowBlocks{Lit, M}, N, Out);
}
__attribute__((target("avx2,popcnt,bmi2"), flatten)) void FindInRowsInOrderWide(const TColumnData& Col, const char* Lit,
                                                                                size_t M, size_t N, TBits& Out) {
  FindInRowsInOrderBy<TPackedCount>(Col, TWideBlocks(Lit, M), N, Out);
}
#endif

std::atomic<bool> g_narrowSteps{false};

void FindInRowsInOrder(const TColumnData& Col, const char* Lit, size_t M, size_t N, TBits& Out) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"),
                    hard = __builtin_cpu_supports("popcnt");
  if (wide && !g_narrowSteps.load(std::memory_order_relaxed)) return FindInRowsInOrderWide(Col, Lit, M, N, Out);
  if (hard) return FindInRowsInOrderHard(Col, Lit, M, N, Out);
#endif
  FindInRowsInOrderBy<TPlainCount>(Col, TNarrowBlocks{Lit, M}, N, Out);
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) size_t BitsSetHard(const uint64_t* W, size_t Words) {
  size_t n = 0;
  for (size_t w = 0; w < Words; ++w) n += static_cast<size_t>(__builtin_popcountll(W[w]));
  return n;
}
#endif

}  // namespace

// The bits set in Words words from W: a search counts the rows left to it, and those it
// found, a word of bits at a time over every row of the table.
size_t tablecache::BitsSet(const uint64_t* W, size_t Words) {
#if defined(__x86_64__)
  static const bool hard = __builtin_cpu_supports("popcnt");
  if (hard) return BitsSetHard(W, Words);
#endif
  size_t n = 0;
  for (size_t w = 0; w < Words; ++w) n += TPlainCount::Count(W[w]);
  return n;
}

namespace {

// Sets in Out the rows of N, of those not in Known, whose text laid in order holds Lit (M
// bytes, no NUL). The places where Lit starts are marked in one pass over the texts, and
// each row reads the marks of its own span: a walk from each place found to its row took a
// mispredicted branch or two a place, as rows found among rows not found follow no
// pattern, and cost a large table's first key several times the rest of its search.
void FindInLaidTexts(const TColumnData& Col, const char* Lit, size_t M, size_t N, const TBits& Known, TBits& Out) {
  const size_t laid = Col.Laid;
  if (laid < M) return;
  const uint32_t* offs = Col.Off.data();
  const auto lens = Col.Lens();
  const char* bytes = Col.Bytes.data();
  auto openIn = [&](size_t w) {
    const uint64_t bits = ~Known[w];
    return w + 1 == Out.size() && N % 64 ? bits & ((uint64_t(1) << (N % 64)) - 1) : bits;
  };
  size_t open = N - BitsSet(Known.data(), N / 64);
  if (N % 64) open -= TPlainCount::Count(Known[N / 64] & ((uint64_t(1) << (N % 64)) - 1));
  auto eachOpen = [&](auto&& holds) {
    for (size_t w = 0; w < Out.size(); ++w) {
      uint64_t bits = openIn(w);
      uint64_t found = 0;
      if (bits == ~uint64_t(0)) {
        for (size_t j = 0; j < 64; ++j) found |= uint64_t(holds(w * 64 + j)) << j;
      } else {
        for (; bits; bits &= bits - 1) {
          const auto j = static_cast<size_t>(__builtin_ctzll(bits));
          found |= uint64_t(holds(w * 64 + j)) << j;
        }
      }
      Out[w] |= found;
    }
  };
  // Every row's text laid in order, each ended by its one NUL (no Null, no text written
  // since, none left dead): a place's row is the count of NULs before it, and the rows'
  // places are not read. The first key after a large table's columns were read would read
  // them first from memory, several times as slowly as the texts themselves.
  if (const size_t inOrder = Col.RowsInOrder(); open >= N / 16 && inOrder && inOrder <= N) {
    FindInRowsInOrder(Col, Lit, M, inOrder, Out);
    return;
  }
  // Few rows left: each is searched on its own.
  if (open < N / 16) {
    eachOpen([&](size_t r) {
      return offs[r] < laid && lens[r] >= M && FindText(bytes + offs[r], lens[r], Lit, M) != nullptr;
    });
    return;
  }
  // Bit p: Lit starts at byte p. Words to spare past the end, as a span is read a word
  // at a time from any byte.
  std::vector<uint64_t> starts(laid / 64 + 3, 0);
  for (size_t at = 0; at < laid; at += 64) starts[at / 64] = PlacesOf(bytes, laid, at, Lit, M);
  const auto* marks = reinterpret_cast<const unsigned char*>(starts.data());
  eachOpen([&](size_t r) {
    // A Null, and a row written since (read whole later), hold no span here.
    const uint32_t off = offs[r];
    if (off >= laid || lens[r] < M) return false;
    size_t at = off, span = lens[r] + 1 - M;
    for (;;) {
      uint64_t word;
      memcpy(&word, marks + (at >> 3), sizeof word);
      word >>= at & 7;
      if (span <= 56) return (word & ((uint64_t(1) << span) - 1)) != 0;
      if (word & ((uint64_t(1) << 56) - 1)) return true;
      at += 56;
      span -= 56;
    }
  });
}

// Sets in Out the rows below Rows, of those in neither Known nor Out, whose texts of A and
// B joined hold Lit (M > 1 bytes, no NUL) across the two: A's text ends with the first k
// bytes and B's starts with the rest, for some k. Both columns' texts of those rows lie in
// row order, so B's texts that start with the rest are found in one pass over them, as the
// NULs that end the text before (the first row has none: it is looked at apart), and only
// those rows' ends in A are compared. Looking at every row's two ends in turn took a
// mispredicted branch every few rows and most of a search that finds few.
void FindAcrossInOrder(const TColumnData& A, const TColumnData& B, const char* Lit, size_t M, size_t Rows,
                       const TBits& Known, TBits& Out) {
  std::string tail, head;
  TBits before((Rows + 63) / 64, 0);
  std::vector<uint32_t> rows, ends;
  const char *aBytes = A.Bytes.data(), *bBytes = B.Bytes.data();
  const uint32_t *aOff = A.Off.data(), *bOff = B.Off.data();
  const auto aLen = A.Lens(), bLen = B.Lens();
  for (size_t k = 1; k < M; ++k) {
    // Row r's text in A ends with the first k bytes; in B, it starts with the rest.
    auto endsA = [&](size_t r) { return aLen[r] >= k && memcmp(aBytes + aOff[r] + aLen[r] - k, Lit, k) == 0; };
    auto startsB = [&](size_t r) { return bLen[r] >= M - k && memcmp(bBytes + bOff[r], Lit + k, M - k) == 0; };
    // Bits of rows whose NUL comes before the rest, moved onto the rows that start with
    // it (word w of them; the first row has no NUL before it).
    auto startingRows = [&](const TBits& nulBefore, size_t w) {
      return (nulBefore[w] << 1) | (w ? nulBefore[w - 1] >> 63 : uint64_t(startsB(0)));
    };
    tail.assign(1, '\0');
    tail.append(Lit + k, M - k);
    head.assign(Lit, k);
    head.push_back('\0');
    std::fill(before.begin(), before.end(), 0);
    // The side whose texts of the first rows end (in A) or start (in B) with their part
    // less often is searched first, as the other is then looked at in few rows, or none:
    // a full pinyin seldom ends with the letter that starts a word's initials.
    size_t endsInA = 0, startsInB = 0;
    for (size_t r = 0; r < std::min<size_t>(Rows, 256); ++r) {
      endsInA += endsA(r);
      startsInB += startsB(r);
    }
    if (endsInA < startsInB) {
      // Bit r: A's text of row r ends with the first k bytes.
      FindInRowsInOrder(A, head.data(), head.size(), Rows, before);
      for (size_t w = 0; w < before.size(); ++w) before[w] &= ~Known[w] & ~Out[w];
      if (Rows % 64) before.back() &= (uint64_t(1) << (Rows % 64)) - 1;
      if (BitsSet(before.data(), before.size()) > B.Laid / 512) {
        TBits nulBefore(before.size(), 0);
        FindInRowsInOrder(B, tail.data(), tail.size(), Rows, nulBefore);
        for (size_t w = 0; w < before.size(); ++w) Out[w] |= before[w] & startingRows(nulBefore, w);
        continue;
      }
      for (size_t w = 0; w < before.size(); ++w)
        for (uint64_t bits = before[w]; bits; bits &= bits - 1) {
          const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
          if (startsB(r)) SetBit(Out, r);
        }
      continue;
    }
    // Bit r: the NUL of row r is followed by the rest, which then starts row r + 1.
    FindInRowsInOrder(B, tail.data(), tail.size(), Rows, before);
    // The rows that start with the rest, of those not known or found yet, word by word
    // (from the last, as each word takes the top bit of the one before): thousands of
    // them, taken one at a time, mispredicted a branch each.
    for (size_t w = before.size(); w-- > 0;) before[w] = startingRows(before, w) & ~Known[w] & ~Out[w];
    if (Rows % 64) before.back() &= (uint64_t(1) << (Rows % 64)) - 1;
    if (BitsSet(before.data(), before.size()) > A.Laid / 512) {
      // Many rows start with the rest: their ends in A, a miss or two each, would cost
      // more than one pass over A's texts, which finds the rows whose text ends with the
      // first k bytes as those whose NUL follows them.
      TBits endsInAll(before.size(), 0);
      FindInRowsInOrder(A, head.data(), head.size(), Rows, endsInAll);
      for (size_t w = 0; w < before.size(); ++w) Out[w] |= before[w] & endsInAll[w];
      continue;
    }
    rows.clear();
    for (size_t w = 0; w < before.size(); ++w)
      for (uint64_t bits = before[w]; bits; bits &= bits - 1)
        rows.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
    // Where each of those rows' text in A ends, then whether it ends with the first k
    // bytes, in two passes: the rows follow no pattern, so each place and byte read is
    // mostly a miss, which the processor waits on many at a time when no branch on one
    // stands before the next. Between the first and the last row a text ends at the NUL
    // before the next one's, and one shorter than k bytes meets the NUL before it, which
    // Lit does not hold; the first and last rows' lengths are read, 0 for one too short
    // (no text ends before k bytes).
    ends.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const uint32_t r = rows[i];
      ends[i] = r > 0 && r + 1 < Rows ? aOff[r + 1] - 1 : aLen[r] < k ? 0 : aOff[r] + aLen[r];
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const char* end = aBytes + ends[i];
      if (ends[i] < k || end[-1] != Lit[k - 1]) continue;
      size_t j = 2;
      while (j <= k && end[-static_cast<ptrdiff_t>(j)] == Lit[k - j]) ++j;
      if (j > k) SetBit(Out, rows[i]);
    }
  }
}

// The rows where a LIKE of the lowered pattern P on Cols joined (one column or two) holds,
// read from the columns' own texts, their letters folded to Cases (see InPlaceCases); the
// rows of N rows. Rows in Known are not searched (their bits say nothing).
TBits SearchInPlace(const std::vector<const TColumnData*>& Cols, int Cases, std::string P, size_t N,
                    const TBits& Known) {
  const bool capitals = !(Cases & TColumnData::kNoCapitals);
  // The letters and digits of the text: a column whose texts hold none of one is not
  // searched.
  const uint64_t needed = HeldKinds(P.data(), P.size());
  FoldAscii(P, capitals);
  TBits out((N + 63) / 64, 0);
  auto present = [&](size_t r) {
    for (const TColumnData* c : Cols)
      if (c->Class[r] == SQLITE_NULL) return false;
    return true;
  };
  auto laid = [&](size_t r) {
    for (const TColumnData* c : Cols)
      if (c->Off[r] >= c->Laid) return false;
    return true;
  };
  // The joined text of a row as LIKE reads it: up to its first NUL, its letters folded.
  std::string room;
  auto text = [&](size_t r) -> std::string_view {
    if (Cols.size() == 1 && laid(r)) return {Cols[0]->Bytes.data() + Cols[0]->Off[r], Cols[0]->LenOf(r)};
    room.clear();
    for (const TColumnData* c : Cols) room.append(c->Bytes, c->Off[r], c->LenOf(r));
    room.resize(std::min(room.size(), room.find('\0')));
    FoldAscii(room, capitals);
    return room;
  };
  const bool substring =
      P.size() >= 3 && P.front() == '%' && P.back() == '%' && P.find_first_of("%_", 1) == P.size() - 1;
  if (P.find_first_not_of('%') == std::string::npos || !substring) {
    const bool all = !substring;
    for (size_t r = 0; r < N; ++r) {
      if (!present(r)) continue;
      const std::string_view t = all ? text(r) : std::string_view();
      if (!all || LikeMatch(t.data(), t.size(), P.data(), P.size())) SetBit(out, r);
    }
    return out;
  }
  const char* lit = P.data() + 1;
  const size_t m = P.size() - 2;
  size_t written = 0;
  uint64_t held = 0;
  for (const TColumnData* col : Cols) {
    written += col->Written;
    held |= col->laidKinds;
  }
  // A letter or digit none of the texts holds: no row is found, joined texts neither.
  if (!written && (needed & ~held)) return out;
  // Each column's texts laid in order; a row the first column has is not looked for in
  // the second.
  TBits skip;
  for (const TColumnData* col : Cols) {
    if (needed & ~col->laidKinds) continue;
    if (skip.empty()) {
      FindInLaidTexts(*col, lit, m, N, Known, out);
    } else {
      for (size_t w = 0; w < skip.size(); ++w) skip[w] = Known[w] | out[w];
      FindInLaidTexts(*col, lit, m, N, skip, out);
    }
    skip.resize(out.size());
  }
  // One column laid out whole: every row found is found. So too for the rows of two
  // columns whose texts lie in row order, which no Null leaves out, when no text can lie
  // across them.
  if (Cols.size() == 1 && !written) return out;
  const bool across = Cols.size() == 2 && m > 1 && !(needed & ~(Cols[0]->laidKinds | Cols[1]->laidKinds));
  // The rows laid in order in every column are looked at only for a text across the two.
  size_t from = N;
  for (const TColumnData* c : Cols) from = std::min(from, c->RowsInOrder());
  if (across && from) FindAcrossInOrder(*Cols[0], *Cols[1], lit, m, from, Known, out);
  // The rows not known, word by word: every one is looked at, so the columns are read
  // through plain pointers rather than looked up row by row.
  const TColumnData& a = *Cols[0];
  const TColumnData* b = Cols.size() == 2 ? Cols[1] : nullptr;
  const uint8_t *aClass = a.Class.data(), *bClass = b ? b->Class.data() : nullptr;
  const uint32_t* aOff = a.Off.data();
  const uint32_t* bOff = b ? b->Off.data() : nullptr;
  const auto aLen = a.Lens(), bLen = b ? b->Lens() : TColumnData::TLens();
  const char *aBytes = a.Bytes.data(), *bBytes = b ? b->Bytes.data() : nullptr;
  const size_t aLaid = a.Laid, bLaid = b ? b->Laid : 0;
  // A text across the two, its head ending the first and its tail starting the second,
  // starts the second with a byte of the text after its first.
  bool tailStarts[256] = {};
  for (size_t k = 1; across && k < m; ++k) tailStarts[static_cast<unsigned char>(lit[k])] = true;
  for (size_t w = from / 64; w < out.size(); ++w) {
    uint64_t bits = ~Known[w];
    if (w == from / 64) bits &= ~uint64_t(0) << (from % 64);
    if (w + 1 == out.size() && N % 64) bits &= (uint64_t(1) << (N % 64)) - 1;
    for (; bits; bits &= bits - 1) {
      const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      const uint64_t bit = uint64_t(1) << (r & 63);
      if (aClass[r] == SQLITE_NULL || (b && bClass[r] == SQLITE_NULL)) {
        // Joined with a Null, a text is Null.
        out[w] &= ~bit;
      } else if (aOff[r] >= aLaid || (b && bOff[r] >= bLaid)) {
        // A row written since, read whole.
        const std::string_view t = text(r);
        if (FindText(t.data(), t.size(), lit, m)) out[w] |= bit;
        else out[w] &= ~bit;
      } else if (across && !(out[w] & bit) && bLen[r] && tailStarts[static_cast<unsigned char>(bBytes[bOff[r]])]) {
        const char* head = aBytes + aOff[r] + aLen[r];
        const char* tail = bBytes + bOff[r];
        for (size_t k = 1; k < m; ++k)
          if (aLen[r] >= k && bLen[r] >= m - k && head[-1] == lit[k - 1] && tail[0] == lit[k] &&
              memcmp(head - k, lit, k) == 0 && memcmp(tail, lit + k, m - k) == 0) {
            out[w] |= bit;
            break;
          }
      }
    }
  }
  return out;
}

}  // namespace

// The rows where the condition holds. Rows in Known (an enclosing OR has them already)
// may be left out.
TBits tablecache::Evaluate(const TCond& c, TData& d, const TBits& known) {
  const size_t n = d.Rows();
  const size_t words = (n + 63) / 64;
  if (c.Kind == TCond::kOr) {
    TBits acc(words, 0), skip = known;
    for (const TCond& k : c.Kids) {
      const TBits b = Evaluate(k, d, skip);
      for (size_t w = 0; w < words; ++w) {
        acc[w] |= b[w];
        skip[w] |= b[w];
      }
    }
    return acc;
  }
  if (c.Kind == TCond::kAnd) {
    TBits acc = Evaluate(c.Kids[0], d, known);
    for (size_t k = 1; k < c.Kids.size(); ++k) {
      const TBits b = Evaluate(c.Kids[k], d, known);
      for (size_t w = 0; w < words; ++w) acc[w] &= b[w];
    }
    return acc;
  }
  TBits out(words, 0);
  // The condition holds of the rows found without it, a part of those it holds of: it
  // joins its tests with AND and OR alone.
  if (TestsUnread(c, d)) return out;
  const size_t open = 64 * known.size() - BitsSet(known.data(), known.size());
  auto each = [&](auto&& test) {
    for (size_t r = 0; r < n; ++r)
      if (!GetBit(known, r) && test(r)) SetBit(out, r);
  };
  if (c.Kind == TCond::kEq) {
    const TColumnData& col = d.Cols[static_cast<size_t>(c.Cols[0])];
    each([&](size_t r) { return Equal(col, r, c.Text); });
    return out;
  }
  if (c.Cols.size() <= 2 && !d.HasHay(c.Cols)) {
    std::vector<const TColumnData*> cols;
    int cases = TColumnData::kNoCapitals | TColumnData::kNoSmallLetters;
    for (int k : c.Cols) {
      cols.push_back(&d.Cols[static_cast<size_t>(k)]);
      cases &= cols.back()->InPlaceCases();
    }
    if (cases) return SearchInPlace(cols, cases, c.Text, n, known);
  }
  const THay& h = d.Hay(c.Cols);
  const std::string& p = c.Text;
  const bool allPercent = p.find_first_not_of('%') == std::string::npos;
  const bool substring =
      p.size() >= 3 && p.front() == '%' && p.back() == '%' && p.find_first_of("%_", 1) == p.size() - 1;
  const char* base = h.Bytes.data();
  // The rows that hold every letter and digit of a plain text: all of them hold a text
  // of one such character, only they can hold a longer one.
  uint64_t kinds = substring ? HeldKinds(p.data() + 1, p.size() - 2) : 0;
  TBits held;
  size_t heldCount = 0;
  if (kinds) {
    held.resize(words);
    for (size_t w = 0; w < words; ++w) held[w] = ~known[w];
    for (; kinds; kinds &= kinds - 1) {
      const TBits& rows = h.Holds[__builtin_ctzll(kinds)];
      for (size_t w = 0; w < words; ++w) held[w] &= rows[w];
    }
    for (uint64_t w : held) heldCount += static_cast<size_t>(__builtin_popcountll(w));
  }
  if (allPercent) {
    for (size_t w = 0; w < words; ++w) out[w] = ~h.Null[w];
  } else if (!held.empty() && p.size() == 3) {
    out.swap(held);
  } else if (!held.empty() && heldCount <= open / 4) {
    for (size_t w = 0; w < words; ++w)
      for (uint64_t bits = held[w]; bits; bits &= bits - 1) {
        const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        size_t size;
        const char* text = h.TextOf(r, size);
        if (FindText(text, size, p.data() + 1, p.size() - 2)) SetBit(out, r);
      }
  } else if (substring && open > n / 16) {
    // One search through all slots; a slot found is left at once.
    const char* end = base + h.Bytes.size();
    const char* lit = p.data() + 1;
    const size_t litLen = p.size() - 2;
    const char* at = base;
    size_t k = 0;
    while (at < end) {
      const char* f = FindText(at, static_cast<size_t>(end - at), lit, litLen);
      if (!f) break;
      const size_t pos = static_cast<size_t>(f - base);
      // Hits come in order: the slot is found by stepping on, or by halving when far.
      size_t steps = 0;
      while (h.Start[k + 1] <= pos && ++steps < 8) ++k;
      if (h.Start[k + 1] <= pos)
        k = static_cast<size_t>(std::upper_bound(h.Start.begin() + static_cast<long>(k), h.Start.end(), pos) -
                                h.Start.begin()) -
            1;
      if (h.RowAt[k] != kDeadSlot) SetBit(out, h.RowAt[k]);
      at = base + h.Start[k + 1];
    }
  } else if (substring) {
    each([&](size_t r) {
      size_t size;
      const char* text = h.TextOf(r, size);
      return FindText(text, size, p.data() + 1, p.size() - 2) != nullptr;
    });
  } else {
    each([&](size_t r) {
      size_t size;
      const char* text = h.TextOf(r, size);
      return !GetBit(h.Null, r) && LikeMatch(text, size, p.data(), p.size());
    });
  }
  if (n % 64) out.back() &= (uint64_t(1) << (n % 64)) - 1;
  return out;
}

void TTableCache::SetNarrowSteps(bool Narrow) { g_narrowSteps = Narrow; }
