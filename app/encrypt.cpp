#include "app/encrypt.h"

#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One state machine for both directions; the feedback is always the plain byte. After
// the first byte the state word is s * M + A for the 8-bit s that the plain byte and the
// word before make, so between bytes the state is that one byte.
//
// Serially every byte waits for a multiply on the byte before, which holds a file to a
// few hundred MB/s; large buffers are therefore cut into lanes run side by side. When
// enciphering, each lane's true start is known beforehand: s' = M * s + p + A (mod 256)
// is affine, so a lane's end follows from its start in one step. When deciphering, the
// recovered byte fed back is not affine; but two runs over the same bytes from different
// states typically meet within a few hundred bytes and agree from then on. So those
// lanes start from a guess with their first states kept, and once the lane before is
// right each is run again from its true start until it meets a kept state; a lane that
// never meets one is run through again whole, so the result never depends on the guess.
constexpr size_t kLanes = 4;
constexpr size_t kKeptStates = 8192;
// Below this lanes would not pay for themselves.
constexpr size_t kMinLanedBytes = kLanes * 4 * kKeptStates;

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

// Bytes [From, To) of every lane (lane j starts at j * Lane) from the state words in k.
// With Keep, lane j's state after byte i goes to Kept[j * kKeptStates + i].
template <bool Decipher, bool Keep>
void RunLanes(const Byte* __restrict Source, Byte* __restrict Target, Byte* __restrict Kept, size_t Lane,
              size_t From, size_t To, uint32_t (&k)[kLanes], TCipherKey key) {
  uint32_t w[kLanes];
  for (size_t j = 0; j < kLanes; ++j) w[j] = k[j];
  for (size_t i = From; i < To; ++i) {
    // All loads before any store: the lanes are a multiple of the page size apart, and
    // a store between them would look like it feeds the next lane's load.
    Byte in[kLanes];
#pragma GCC unroll 4
    for (size_t j = 0; j < kLanes; ++j) in[j] = Source[j * Lane + i];
#pragma GCC unroll 4
    for (size_t j = 0; j < kLanes; ++j) {
      Byte s;
      Target[j * Lane + i] = Step<Decipher>(in[j], w[j], s);
      if (Keep) Kept[j * kKeptStates + i] = s;
      w[j] = key.StateWord(s);
    }
  }
  for (size_t j = 0; j < kLanes; ++j) k[j] = w[j];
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
  for (size_t i = 0; i < head; ++i) sums[(Count - 1 - i) & 63] = static_cast<Byte>(sums[(Count - 1 - i) & 63] + Source[i]);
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

// The lanes cover Count bytes from state s; the last lane also takes what the division
// leaves over. Answers the state word after the last byte.
uint32_t EncipherLanes(const Byte* Source, size_t Count, Byte* Target, Byte s, TCipherKey key) {
  const size_t lane = Count / kLanes;
  // A lane maps its start state to its end state as s -> power * s + fromZero (mod 256).
  uint32_t fromZero[kLanes] = {};
  for (size_t j = 0; j < kLanes; ++j) fromZero[j] = FromZero(Source + j * lane, lane, key);
  uint32_t power = 1;
  for (size_t e = lane, base = key.M; e; e >>= 1, base *= base)
    if (e & 1) power *= static_cast<uint32_t>(base);
  uint32_t k[kLanes];
  for (size_t j = 0; j < kLanes; ++j) {
    k[j] = key.StateWord(s);
    s = static_cast<Byte>(power * s + fromZero[j]);
  }
  RunLanes<false, false>(Source, Target, nullptr, lane, 0, lane, k, key);
  const size_t done = kLanes * lane;
  return RunSerial<false>(Source + done, Target + done, Count - done, k[kLanes - 1], key);
}

uint32_t DecipherLanes(const Byte* Source, size_t Count, Byte* Target, Byte s, TCipherKey key) {
  const size_t lane = Count / kLanes;
  std::vector<Byte> kept(kLanes * kKeptStates);
  uint32_t k[kLanes];
  k[0] = key.StateWord(s);
  for (size_t j = 1; j < kLanes; ++j) k[j] = key.StateWord(0);  // the guess
  RunLanes<true, true>(Source, Target, kept.data(), lane, 0, kKeptStates, k, key);
  RunLanes<true, false>(Source, Target, nullptr, lane, kKeptStates, lane, k, key);
  const size_t done = kLanes * lane;
  k[kLanes - 1] = RunSerial<true>(Source + done, Target + done, Count - done, k[kLanes - 1], key);
  for (size_t j = 1; j < kLanes; ++j) {
    // Lane j - 1 is right now, and so is its end: lane j again from there.
    const size_t begin = j * lane, size = j + 1 < kLanes ? lane : Count - begin;
    const Byte* kept_j = kept.data() + j * kKeptStates;
    uint32_t w = k[j - 1];
    size_t i = 0;
    for (; i < kKeptStates; ++i) {
      Byte t;
      Target[begin + i] = Step<true>(Source[begin + i], w, t);
      w = key.StateWord(t);
      if (t == kept_j[i]) break;
    }
    if (i == kKeptStates) k[j] = RunSerial<true>(Source + begin + i, Target + begin + i, size - i, w, key);
  }
  // The last lane's end: right from its first run when it met a kept state, else from
  // its second.
  return k[kLanes - 1];
}

// Count bytes from the state word k (the key's K before the first byte of a file);
// answers the state word after them, so that a file goes through piece by piece.
template <bool Decipher>
uint32_t TransformPiece(const Byte* Source, size_t Count, Byte* Target, uint32_t k, TCipherKey key) {
  if (Count < kMinLanedBytes) return RunSerial<Decipher>(Source, Target, Count, k, key);
  // The lanes start from a state; the word before the first byte need not be one (the
  // key's K is no s * M + A).
  Byte s;
  Target[0] = Step<Decipher>(Source[0], k, s);
  return (Decipher ? DecipherLanes : EncipherLanes)(Source + 1, Count - 1, Target + 1, s, key);
}

template <bool Decipher>
bool TransformBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  if (SourceLen != TargetLen) return false;
  TransformPiece<Decipher>(Source, SourceLen, Target, Key.K, TCipherKey{Key.M, Key.A});
  return true;
}

}  // namespace

bool EncipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  return TransformBuffer<false>(Source, SourceLen, Target, Key, TargetLen);
}

bool DecipherBuffer(const Byte* Source, size_t SourceLen, Byte* Target, TFileKey Key, size_t TargetLen) {
  return TransformBuffer<true>(Source, SourceLen, Target, Key, TargetLen);
}

bool TransformFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool Encipher,
                   bool SyncFolder) {
  // The file goes through in pieces that stay in the cache, with no pass over the whole
  // file in memory: a second thread reads and transforms the next piece while this one
  // writes the piece before, so that the transform costs no time beside the disk's.
  constexpr size_t kPiece = size_t(1) << 20;
  TFileStream in(SourcePath, fmOpenRead | fmShareDenyWrite);
  const int64_t size = in.Size();
  // The target appears whole and on disk, or not at all: neither an interrupted write
  // nor a power cut leaves a cut database (or a cut enciphered copy of it) behind.
  TDurableFileStream out(TargetPath);
  const size_t piece = static_cast<size_t>(std::min<int64_t>(size, kPiece));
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
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, kPiece));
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
  out.Commit(SyncFolder);
  return true;
}

bool EncipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key) {
  return TransformFile(SourcePath, TargetPath, Key, true);
}

bool DecipherFile(const AnsiString& SourcePath, const AnsiString& TargetPath, TFileKey Key, bool SyncFolder) {
  return TransformFile(SourcePath, TargetPath, Key, false, SyncFolder);
}
