#include "app/encrypt.h"

#include "platform/core/sidebyside.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// One state machine for both directions; the feedback is always the plain byte. After
// the first byte the state word is s * M + A for the 8-bit s that the plain byte and the
// word before make, so between bytes the state is that one byte, and of the word only
// its low 16 bits ever reach a byte.
//
// Serially every byte waits for a multiply on the byte before, which holds a file to a
// few hundred MB/s; large buffers are therefore cut into lanes run side by side. When
// enciphering, each lane's true start is known beforehand: s' = M * s + p + A (mod 256)
// is affine, so a lane's end follows from its start in one step. When deciphering, the
// recovered byte fed back is not affine; but two runs over the same bytes from different
// states typically meet within a few hundred bytes of data that is not zeros and agree
// from then on. So each lane but the first starts from a guess kWarmUp bytes inside the
// lane before it, and is taken as it ran when its state at the end of that overlap equals
// the true end of the lane before. A lane that has not met the truth by then (long runs
// of zeros keep states apart: with an odd M the state after a zero is a one-to-one
// function of the state before) is run again serially from there until its state equals
// the one it had at one of the checkpoints kept every kCheckEvery bytes; so the result
// never depends on the guess.
//
// Lanes in vector registers, 16 to a group: 16-byte blocks of 16 lanes are turned on their
// side so that one register holds one byte of every lane, the states 16 bits wide.
constexpr size_t kLaneGroups = 2;  // two groups hide the multiply's latency
constexpr size_t kLanes = 16 * kLaneGroups;
constexpr size_t kWarmUp = 1024;
constexpr size_t kCheckEvery = 256;
// Below this lanes would not pay for themselves (and a lane holds its warm-up 4 times).
constexpr size_t kMinLanedBytes = kLanes * 4 * kWarmUp;

// Lanes run through a piece at a time, which stays in the caches.
constexpr size_t kCipherPiece = size_t(1) << 20;

struct TCipherKey {
  uint32_t M, A;
  uint32_t StateWord(Byte s) const { return s * M + A; }
};

// One byte either way from state word k: answers the output byte and sets the state s.
template <bool Decipher>
inline Byte Step(Byte In, uint32_t k, Byte& s) {
  const Byte out = static_cast<Byte>(In ^ (k >> 8));
  s = static_cast<Byte>((Decipher ? out : In) + k);
  return out;
}

// Count bytes from state word k; answers the state word after them.
template <bool Decipher>
uint32_t RunSerial(const Byte* Source, Byte* Target, size_t Count, uint32_t k, TCipherKey key) {
  for (size_t i = 0; i < Count; ++i) {
    Byte s;
    Target[i] = Step<Decipher>(Source[i], k, s);
    k = key.StateWord(s);
  }
  return k;
}

// The same from state s, answering the state after the bytes.
template <bool Decipher>
Byte RunSerialFrom(const Byte* Source, Byte* Target, size_t Count, Byte s, TCipherKey key) {
  for (size_t i = 0; i < Count; ++i) Target[i] = Step<Decipher>(Source[i], key.StateWord(s), s);
  return s;
}

#if defined(__SSE2__)
// A 16 x 16 block of bytes turned on its side: four rounds of the same interleave, each
// rotating the bits of a byte's row-and-column address by one.
inline void TransposeCipherBlock(__m128i (&r)[16]) {
#pragma GCC unroll 4
  for (int round = 0; round < 4; ++round) {
    __m128i t[16];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      t[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
      t[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) r[i] = t[i];
  }
}

// Steps bytes (a multiple of 16) of each of the kLanes lanes, lane j starting at j * Lane
// (a multiple of 16) from state States[j], where its state after the last byte goes.
// With Checks, the states after every kCheckEvery bytes short of Steps go to Checks, at
// [(i / kCheckEvery) * kLanes + j] after byte i - 1.
template <bool Decipher>
void RunLanes(const Byte* __restrict Source, Byte* __restrict Target, size_t Lane, size_t Steps, Byte (&States)[kLanes],
              Byte* Checks, TCipherKey key) {
  const __m128i m = _mm_set1_epi16(static_cast<short>(key.M)), a = _mm_set1_epi16(static_cast<short>(key.A));
  const __m128i low = _mm_set1_epi16(0xFF), zero = _mm_setzero_si128();
  __m128i lo[kLaneGroups], hi[kLaneGroups];  // the states of lanes 0..7 and 8..15 of a group
  for (size_t g = 0; g < kLaneGroups; ++g) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(States + 16 * g));
    lo[g] = _mm_unpacklo_epi8(s, zero);
    hi[g] = _mm_unpackhi_epi8(s, zero);
  }
  auto snap = [&](Byte* to) {
    for (size_t g = 0; g < kLaneGroups; ++g)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * g), _mm_packus_epi16(lo[g], hi[g]));
  };
  auto step = [&](__m128i in, __m128i& s) {
    const __m128i k = _mm_add_epi16(_mm_mullo_epi16(s, m), a);
    const __m128i out = _mm_xor_si128(in, _mm_srli_epi16(k, 8));
    s = _mm_and_si128(_mm_add_epi16(Decipher ? out : in, k), low);
    return out;
  };
  __m128i block[kLaneGroups][16];
  for (size_t i = 0; i < Steps; i += 16) {
    if (Checks && i % kCheckEvery == 0) snap(Checks + i / kCheckEvery * kLanes);
#pragma GCC unroll 2
    for (size_t g = 0; g < kLaneGroups; ++g) {
#pragma GCC unroll 16
      for (size_t r = 0; r < 16; ++r)
        block[g][r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + (16 * g + r) * Lane + i));
      TransposeCipherBlock(block[g]);
    }
#pragma GCC unroll 16
    for (size_t t = 0; t < 16; ++t)
#pragma GCC unroll 2
      for (size_t g = 0; g < kLaneGroups; ++g) {
        const __m128i outLo = step(_mm_unpacklo_epi8(block[g][t], zero), lo[g]);
        const __m128i outHi = step(_mm_unpackhi_epi8(block[g][t], zero), hi[g]);
        block[g][t] = _mm_packus_epi16(outLo, outHi);
      }
#pragma GCC unroll 2
    for (size_t g = 0; g < kLaneGroups; ++g) {
      TransposeCipherBlock(block[g]);
#pragma GCC unroll 16
      for (size_t r = 0; r < 16; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + (16 * g + r) * Lane + i), block[g][r]);
    }
  }
  snap(States);
}

// The same on processors with 32-byte vectors: all 32 lanes in one group, a block's two
// halves 16 lanes apart, twice the bytes for each of the interleaves that bound the speed.
template <bool Decipher>
__attribute__((target("avx2"))) void RunLanesWide(const Byte* __restrict Source, Byte* __restrict Target, size_t Lane,
                                                  size_t Steps, Byte (&States)[kLanes], Byte* Checks, TCipherKey key) {
  static_assert(kLanes == 32, "one group of 32 lanes");
  const __m256i m = _mm256_set1_epi16(static_cast<short>(key.M)), a = _mm256_set1_epi16(static_cast<short>(key.A));
  const __m256i low = _mm256_set1_epi16(0xFF), zero = _mm256_setzero_si256();
  const __m256i start = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(States));
  // Lanes 0..7 and 16..23, 8..15 and 24..31.
  __m256i lo = _mm256_unpacklo_epi8(start, zero), hi = _mm256_unpackhi_epi8(start, zero);
  __m256i block[16];
  for (size_t i = 0; i < Steps; i += 16) {
    if (Checks && i % kCheckEvery == 0)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(Checks + i / kCheckEvery * kLanes), _mm256_packus_epi16(lo, hi));
#pragma GCC unroll 16
    for (size_t r = 0; r < 16; ++r)
      block[r] = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + r * Lane + i))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + (16 + r) * Lane + i)), 1);
    for (int turn = 0; turn < 2; ++turn) {
      // Turned on its side as TransposeCipherBlock does, each half on its own (written
      // out again: code shared with the narrow lanes would not get the wide instructions).
#pragma GCC unroll 4
      for (int round = 0; round < 4; ++round) {
        __m256i t[16];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
          t[2 * k] = _mm256_unpacklo_epi8(block[k], block[k + 8]);
          t[2 * k + 1] = _mm256_unpackhi_epi8(block[k], block[k + 8]);
        }
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) block[k] = t[k];
      }
      if (turn) break;
#pragma GCC unroll 16
      for (size_t t = 0; t < 16; ++t) {
        const __m256i inLo = _mm256_unpacklo_epi8(block[t], zero), inHi = _mm256_unpackhi_epi8(block[t], zero);
        const __m256i kLo = _mm256_add_epi16(_mm256_mullo_epi16(lo, m), a);
        const __m256i kHi = _mm256_add_epi16(_mm256_mullo_epi16(hi, m), a);
        const __m256i outLo = _mm256_xor_si256(inLo, _mm256_srli_epi16(kLo, 8));
        const __m256i outHi = _mm256_xor_si256(inHi, _mm256_srli_epi16(kHi, 8));
        lo = _mm256_and_si256(_mm256_add_epi16(Decipher ? outLo : inLo, kLo), low);
        hi = _mm256_and_si256(_mm256_add_epi16(Decipher ? outHi : inHi, kHi), low);
        block[t] = _mm256_packus_epi16(outLo, outHi);
      }
    }
#pragma GCC unroll 16
    for (size_t r = 0; r < 16; ++r) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + r * Lane + i), _mm256_castsi256_si128(block[r]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + (16 + r) * Lane + i), _mm256_extracti128_si256(block[r], 1));
    }
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(States), _mm256_packus_epi16(lo, hi));
}

std::atomic<bool> narrowCipherVectors{false};

// The lanes on the widest vectors the processor has.
template <bool Decipher>
void RunAllLanes(const Byte* Source, Byte* Target, size_t Lane, size_t Steps, Byte (&States)[kLanes], Byte* Checks,
                 TCipherKey key) {
  static const bool wide = __builtin_cpu_supports("avx2");
  (wide && !narrowCipherVectors.load(std::memory_order_relaxed)
       ? RunLanesWide<Decipher>
       : RunLanes<Decipher>)(Source, Target, Lane, Steps, States, Checks, key);
}

// A lane length near Bytes / kLanes, a multiple of 16 that is 64 times an odd number mod
// 4096: lanes a power of two apart would all fall into the same sets of the caches.
size_t CipherLaneLength(size_t Bytes) {
  const size_t lane = Bytes / kLanes / 16 * 16, r = lane % 4096;
  return r >= 64 ? lane - r + (r - 64) / 128 * 128 + 64 : lane - r - 64;
}

// The state after Count bytes from state 0 (mod 256): the sum over the bytes p_i of
// M^(Count-1-i) * (p_i + A). For an odd M the powers repeat every 64 bytes (M^64 = 1 mod
// 256), so the bytes are first summed by their distance from the end mod 64, which runs
// at the speed of memory instead of one multiply after another; for an even M only the
// last eight bytes count (M^8 = 0 mod 256).
Byte FromZero(const Byte* Source, size_t Count, TCipherKey key) {
  const Byte m = static_cast<Byte>(key.M);
  if (!(m & 1)) {
    uint32_t f = 0;
    for (size_t i = Count > 8 ? Count - 8 : 0; i < Count; ++i) f = f * m + Source[i] + key.A;
    // The bytes before the last eight add A * M^e for e >= 8, which is 0 mod 256.
    return static_cast<Byte>(f);
  }
  Byte sums[64] = {};
  // sums[q]: the bytes at distance q (mod 64) from the last one.
  const size_t head = Count % 64;
  for (size_t i = 0; i < head; ++i)
    sums[(Count - 1 - i) & 63] = static_cast<Byte>(sums[(Count - 1 - i) & 63] + Source[i]);
  for (size_t b = head; b < Count; b += 64)
    for (size_t j = 0; j < 64; ++j) sums[j] = static_cast<Byte>(sums[j] + Source[b + 63 - j]);
  uint32_t f = 0, w = 1;
  for (size_t q = 0; q < 64; ++q, w *= m) {
    // How many bytes lie at distance q mod 64, each adding A.
    const size_t n = Count / 64 + (q < Count % 64 ? 1 : 0);
    f += w * (sums[q] + static_cast<uint32_t>(n) * key.A);
  }
  return static_cast<Byte>(f);
}

// The lanes cover Count bytes from state s, each a multiple of 16 bytes long; the bytes
// the division leaves over follow serially. Answers the state word after the last byte.
uint32_t EncipherLanes(const Byte* Source, size_t Count, Byte* Target, Byte s, TCipherKey key) {
  const size_t lane = CipherLaneLength(Count);
  // A lane maps its start state to its end state as s -> power * s + fromZero (mod 256).
  uint32_t power = 1;
  for (size_t e = lane, base = key.M; e; e >>= 1, base *= base)
    if (e & 1) power *= static_cast<uint32_t>(base);
  Byte states[kLanes];
  for (size_t j = 0; j < kLanes; ++j) {
    states[j] = s;
    s = static_cast<Byte>(power * s + FromZero(Source + j * lane, lane, key));
  }
  RunAllLanes<false>(Source, Target, lane, lane, states, nullptr, key);
  const size_t done = kLanes * lane;
  return RunSerial<false>(Source + done, Target + done, Count - done, key.StateWord(states[kLanes - 1]), key);
}

// Lane j runs bytes [j * lane, (j + 1) * lane + kWarmUp); the first kWarmUp of them are
// the lane before's as well, which writes them after this one does. Count is at most a
// piece.
uint32_t DecipherLanes(const Byte* Source, size_t Count, Byte* Target, Byte s, TCipherKey key) {
  const size_t lane = CipherLaneLength(Count - kWarmUp), steps = lane + kWarmUp;
  Byte states[kLanes] = {};
  states[0] = s;  // the others start from the guess 0
  Byte checks[((kCipherPiece / kLanes + kWarmUp) / kCheckEvery + 1) * kLanes];
  RunAllLanes<true>(Source, Target, lane, steps, states, checks, key);
  for (size_t j = 1; j < kLanes; ++j) {
    // Lane j - 1 is right now, and so is its end: lane j's true state kWarmUp bytes in.
    Byte truth = states[j - 1];
    const size_t begin = j * lane;
    for (size_t at = kWarmUp; truth != checks[at / kCheckEvery * kLanes + j];) {
      const size_t next = std::min(at + kCheckEvery, steps);
      truth = RunSerialFrom<true>(Source + begin + at, Target + begin + at, next - at, truth, key);
      if ((at = next) == steps) {
        states[j] = truth;
        break;
      }
    }
  }
  const size_t done = kLanes * lane + kWarmUp;
  return RunSerial<true>(Source + done, Target + done, Count - done, key.StateWord(states[kLanes - 1]), key);
}
#endif

#if defined(__SSE2__)
// The lanes read and write 64 places at once, more than the hardware fetches ahead of: a
// piece not in the caches is brought in first, in order, which the hardware does follow.
void BringCipherPieceIn(const Byte* Source, size_t Count, Byte* Target) {
  unsigned read = 0;
  for (size_t i = 0; i < Count; i += 64) {
    read += Source[i];
    __builtin_prefetch(Target + i, 1);
  }
  volatile unsigned kept = read;  // the loads stay
  static_cast<void>(kept);
}
#endif

// Count bytes from the state word k (the key's K before the first byte of a file);
// answers the state word after them, so that a file goes through piece by piece.
template <bool Decipher>
uint32_t TransformPiece(const Byte* Source, size_t Count, Byte* Target, uint32_t k, TCipherKey key) {
#if defined(__SSE2__)
  if (Count >= kMinLanedBytes) {
    BringCipherPieceIn(Source, Count, Target);
    // The lanes start from a state; the word before the first byte need not be one (the
    // key's K is no s * M + A).
    Byte s;
    Target[0] = Step<Decipher>(Source[0], k, s);
    return (Decipher ? DecipherLanes : EncipherLanes)(Source + 1, Count - 1, Target + 1, s, key);
  }
#endif
  return RunSerial<Decipher>(Source, Target, Count, k, key);
}

template <bool Decipher>
bool TransformBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  if (SourceLen != TargetLen) return false;
  uint32_t k = Key.K;
  for (size_t done = 0; done < SourceLen; done += kCipherPiece) {
    const size_t n = std::min(SourceLen - done, kCipherPiece);
    k = TransformPiece<Decipher>(Source + done, n, Target + done, k, TCipherKey{Key.M, Key.A});
  }
  return true;
}

// A large file is deciphered in parts side by side. A part's true state at its start is
// known only once the part before it is deciphered, so each part but the first starts
// from a state guessed by running the kPartWarmUp bytes before it (which meets the truth
// as the lanes do), and keeps its state words at its start and after every kCheckEvery
// bytes of its first kPartChecked. Then, part after part, a guess that was wrong is
// mended: the part is run again serially from the true state until that meets one of the
// words kept, from where the part is right; a part that never meets one within them
// (some keys' states never meet) is run again whole. So the bytes never depend on a
// guess. Each part goes through a piece at a time, written at its place as it goes.
constexpr size_t kPartWarmUp = 4096;
constexpr size_t kPartChecked = 16384;
constexpr size_t kMinPartBytes = size_t(2) << 20;
constexpr size_t kMaxParts = 4;
std::atomic<int> forcedDecipherParts{0};
std::atomic<bool> decipherPartsWarmUp{true};

// Of a state word only the low 16 bits reach a byte or the state after it.
inline bool SameStateWord(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFFF) == 0; }

struct TDecipherPart {
  size_t Begin = 0, End = 0;
  bool Guessed = false;  // every part but the first
  // A piece of the source and of the target, and for a guessed part the source bytes it
  // checks and its state words as run, at Begin and after every kCheckEvery bytes of
  // them. All is allocated before the part's thread starts: memory mapped while threads
  // run costs every running thread an interruption.
  std::unique_ptr<Byte[]> Source, Target;
  std::vector<Byte> Head;
  std::vector<uint32_t> Checks;
  uint32_t EndWord = 0;
  std::exception_ptr Failed;
};

// Pieces of a part from state word k: read, deciphered and written at their place.
uint32_t DecipherPartFrom(TFileStream& In, TDurableFileStream& Out, TDecipherPart& p, size_t At, uint32_t k,
                          TCipherKey key) {
  for (size_t n; At < p.End; At += n) {
    n = std::min(p.End - At, kCipherPiece);
    In.ReadBufferAt(p.Source.get(), static_cast<LongInt>(n), static_cast<int64_t>(At));
    k = TransformPiece<true>(p.Source.get(), n, p.Target.get(), k, key);
    Out.WriteBufferAt(p.Target.get(), static_cast<LongInt>(n), static_cast<int64_t>(At));
  }
  return k;
}

// Deciphers a part, the first from the key's K, the others from a guess.
void DecipherPart(TFileStream& In, TDurableFileStream& Out, TDecipherPart& p, TFileKey Key) {
  try {
    const TCipherKey key{Key.M, Key.A};
    uint32_t k = Key.K;
    size_t at = p.Begin;
    if (p.Guessed) {
      const size_t w = decipherPartsWarmUp.load(std::memory_order_relaxed) ? std::min(p.Begin, kPartWarmUp) : 0;
      In.ReadBufferAt(p.Source.get(), static_cast<LongInt>(w), static_cast<int64_t>(p.Begin - w));
      k = RunSerial<true>(p.Source.get(), p.Target.get(), w, key.StateWord(0), key);
      In.ReadBufferAt(p.Head.data(), static_cast<LongInt>(p.Head.size()), static_cast<int64_t>(p.Begin));
      p.Checks.push_back(k);
      for (size_t i = 0, n; i < p.Head.size(); i += n) {
        n = std::min(p.Head.size() - i, kCheckEvery);
        k = RunSerial<true>(p.Head.data() + i, p.Target.get() + i, n, k, key);
        p.Checks.push_back(k);
      }
      Out.WriteBufferAt(p.Target.get(), static_cast<LongInt>(p.Head.size()), static_cast<int64_t>(p.Begin));
      at += p.Head.size();
    }
    p.EndWord = DecipherPartFrom(In, Out, p, at, k, key);
  } catch (...) {
    p.Failed = std::current_exception();
  }
}

// Mends a part run from a guess, given the true state word at its start; answers the
// true state word at its end.
uint32_t MendPart(TFileStream& In, TDurableFileStream& Out, TDecipherPart& p, uint32_t k, TCipherKey key) {
  if (SameStateWord(k, p.Checks[0])) return p.EndWord;
  size_t i = 0;
  for (size_t c = 1; c < p.Checks.size(); ++c) {
    const size_t n = std::min(p.Head.size() - i, kCheckEvery);
    k = RunSerial<true>(p.Head.data() + i, p.Target.get() + i, n, k, key);
    i += n;
    if (SameStateWord(k, p.Checks[c])) break;
  }
  Out.WriteBufferAt(p.Target.get(), static_cast<LongInt>(i), static_cast<int64_t>(p.Begin));
  if (i < p.Head.size() || SameStateWord(k, p.Checks.back())) return p.EndWord;
  return DecipherPartFrom(In, Out, p, p.Begin + i, k, key);
}

// How many parts a file of Size bytes is deciphered in; 1: it goes through in pieces.
size_t DecipherParts(int64_t Size) {
  if (const int forced = forcedDecipherParts.load(std::memory_order_relaxed)) return static_cast<size_t>(forced);
  const size_t cores = UsableCores();
  return static_cast<size_t>(std::min<int64_t>(std::min(kMaxParts, cores), Size / static_cast<int64_t>(kMinPartBytes)));
}

// The file deciphered in Parts parts side by side, each written at its place as it goes;
// Written is called once all is, before the parts' memory goes. The disk is left to the
// sync that follows: starting it here costs the caller the filesystem's placing of every
// block first.
void DecipherInParts(TFileStream& In, size_t Size, size_t Parts, TFileKey Key, TDurableFileStream& Out,
                     const std::function<void()>& Written) {
  std::vector<TDecipherPart> parts(Parts);
  for (size_t t = 0; t < Parts; ++t) {
    TDecipherPart& p = parts[t];
    p.Begin = Size / Parts * t / 64 * 64;
    p.End = t + 1 < Parts ? Size / Parts * (t + 1) / 64 * 64 : Size;
    p.Guessed = t > 0;
    const size_t piece = std::max(std::min(p.End - p.Begin, kCipherPiece), kPartWarmUp);
    p.Source.reset(new Byte[piece]);
    p.Target.reset(new Byte[piece]);
    if (p.Guessed) {
      p.Head.resize(std::min(p.End - p.Begin, kPartChecked));
      p.Checks.reserve(kPartChecked / kCheckEvery + 2);
    }
  }
  {
    std::vector<std::thread> side;
    struct TJoined {
      std::vector<std::thread>& Threads;
      ~TJoined() {
        for (std::thread& th : Threads) th.join();
      }
    } joined{side};
    for (size_t t = 1; t < Parts; ++t)
      side.emplace_back(DecipherPart, std::ref(In), std::ref(Out), std::ref(parts[t]), Key);
    DecipherPart(In, Out, parts[0], Key);
  }
  for (const TDecipherPart& p : parts)
    if (p.Failed) std::rethrow_exception(p.Failed);
  uint32_t k = parts[0].EndWord;
  for (size_t t = 1; t < Parts; ++t) k = MendPart(In, Out, parts[t], k, TCipherKey{Key.M, Key.A});
  Written();
}

}  // namespace

void UseDecipherParts(int Parts, bool WarmUp) {
  forcedDecipherParts = Parts;
  decipherPartsWarmUp = WarmUp;
}

void UseNarrowCipherVectors(bool Narrow) {
#if defined(__SSE2__)
  narrowCipherVectors = Narrow;
#else
  static_cast<void>(Narrow);
#endif
}

bool EncipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  return TransformBuffer<false>(Source, SourceLen, Target, Key, TargetLen);
}

bool DecipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  return TransformBuffer<true>(Source, SourceLen, Target, Key, TargetLen);
}

namespace {

// The file goes through in pieces that stay in the cache, with no pass over the whole
// file in memory: a second thread reads and transforms the next piece while this one
// writes the piece before, so that the transform costs no time beside the disk's. A
// third thread for the reading lost more on a loaded machine, where every hand-over
// waits for a processor, than it gained.
void TransformInPieces(TFileStream& in, int64_t size, TDurableFileStream& out, TFileKey Key, bool Encipher) {
  const size_t piece = static_cast<size_t>(std::min<int64_t>(size, kCipherPiece));
  std::vector<Byte> source(piece);
  struct TCipherSlot {
    std::vector<Byte> Bytes;
    size_t Count = 0;
    bool Full = false;
  } slots[2];
  for (TCipherSlot& slot : slots) slot.Bytes.resize(piece);
  std::mutex lock;
  std::condition_variable turned;
  std::exception_ptr failed;
  bool stop = false;
  const TCipherKey key{Key.M, Key.A};
  std::thread transformer([&] {
    try {
      uint32_t k = Key.K;
      for (int64_t left = size, i = 0; left > 0; ++i) {
        TCipherSlot& slot = slots[i & 1];
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, kCipherPiece));
        in.ReadBuffer(source.data(), static_cast<LongInt>(n));
        {
          std::unique_lock<std::mutex> held(lock);
          turned.wait(held, [&] { return !slot.Full || stop; });
          if (stop) return;
        }
        k = Encipher ? TransformPiece<false>(source.data(), n, slot.Bytes.data(), k, key)
                     : TransformPiece<true>(source.data(), n, slot.Bytes.data(), k, key);
        {
          std::lock_guard<std::mutex> held(lock);
          slot.Count = n;
          slot.Full = true;
        }
        turned.notify_all();
        left -= static_cast<int64_t>(n);
      }
    } catch (...) {
      std::lock_guard<std::mutex> held(lock);
      failed = std::current_exception();
      turned.notify_all();
    }
  });
  // A failed write stops the transformer before the streams it uses go.
  auto joined = [&] {
    {
      std::lock_guard<std::mutex> held(lock);
      stop = true;
    }
    turned.notify_all();
    if (transformer.joinable()) transformer.join();
  };
  try {
    for (int64_t left = size, i = 0; left > 0; ++i) {
      TCipherSlot& slot = slots[i & 1];
      {
        std::unique_lock<std::mutex> held(lock);
        turned.wait(held, [&] { return slot.Full || failed; });
        if (failed) break;
      }
      out.WriteBuffer(slot.Bytes.data(), static_cast<LongInt>(slot.Count));
      // The disk writes while the next pieces are transformed.
      out.StartWriteBack();
      left -= static_cast<int64_t>(slot.Count);
      {
        std::lock_guard<std::mutex> held(lock);
        slot.Full = false;
      }
      turned.notify_all();
    }
  } catch (...) {
    joined();
    throw;
  }
  joined();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace

bool TransformFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool Encipher,
                   bool SyncFolder, const TWrittenEvent& Written) {
  TFileStream in(SourcePath, fmOpenRead | fmShareDenyWrite);
  const int64_t size = in.Size();
  // The target appears whole and on disk, or not at all: neither an interrupted write
  // nor a power cut leaves a cut database (or a cut enciphered copy of it) behind. The
  // book in clear is the user's alone, whatever the umask.
  TDurableFileStream out(TargetPath, true, Encipher, !Encipher);
  auto written = [&] {
    if (Written) Written(DurableTempName(TargetPath));
  };
  if (const size_t parts = Encipher ? 1 : DecipherParts(size); parts > 1) {
    DecipherInParts(in, static_cast<size_t>(size), parts, Key, out, written);
  } else {
    TransformInPieces(in, size, out, Key, Encipher);
    written();
  }
  out.Commit(SyncFolder);
  return true;
}

std::vector<Byte> DecipherHead(const AnsiString& SourcePath, TFileKey Key, size_t Count) {
  TFileStream in(SourcePath, fmOpenRead | fmShareDenyWrite);
  std::vector<Byte> source(static_cast<size_t>(std::min<int64_t>(in.Size(), static_cast<int64_t>(Count))));
  in.ReadBuffer(source.data(), static_cast<LongInt>(source.size()));
  std::vector<Byte> head(source.size());
  RunSerial<true>(source.data(), head.data(), source.size(), Key.K, TCipherKey{Key.M, Key.A});
  return head;
}

bool EncipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key) {
  return TransformFile(SourcePath, TargetPath, Key, true);
}

bool DecipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool SyncFolder,
                  const TWrittenEvent& Written) {
  return TransformFile(SourcePath, TargetPath, Key, false, SyncFolder, Written);
}
