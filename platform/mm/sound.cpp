/*
 * Plays one wave sound at a time through an SDL audio device. A request, by file name or memory,
 * ends up in PlayWaveData, which stops the current sound, checks the wave with ParseWaveFile,
 * copies its samples into a new TPlayer and opens a device for it. From then on Fill, on the audio
 * thread, drains those samples and sets the finished flag that Playing reads under the device
 * lock. The audio subsystem starts with the first playable sound and is shut down at exit.
 */
#include "platform/mm/mmsystem.h"

#include "platform/core/sysutils.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The top byte is widened before its shift because, as an int, a value of 0x80 or more would reach
// the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The sound that plays: its samples, where the device has got to, and whether it
// repeats. The device's callback runs on SDL's audio thread, under the device lock.
struct TPlayer {
  SDL_AudioDeviceID device = 0;
  std::vector<uint8_t> samples;
  size_t position = 0;
  bool loop = false;
  bool finished = false;
  uint8_t silence = 0;
};

// A finished asynchronous sound stays here with its device open until the next play or stop, so a
// non-null pointer does not mean that something is playing.
std::unique_ptr<TPlayer> g_player;
bool g_audioStarted = false;
bool g_audioFailed = false;

void Fill(void* userdata, Uint8* stream, int len) {
  auto* p = static_cast<TPlayer*>(userdata);
  size_t want = static_cast<size_t>(len);
  uint8_t* out = stream;
  // A looping sound of 100 bytes asked for 250 is copied as 100, 100 and 50, leaving position at
  // 50. Empty samples must not enter the loop, as it would never advance.
  while (want > 0 && !p->samples.empty()) {
    if (p->position >= p->samples.size()) {
      if (!p->loop) break;
      p->position = 0;
    }
    const size_t n = std::min(want, p->samples.size() - p->position);
    std::memcpy(out, p->samples.data() + p->position, n);
    p->position += n;
    out += n;
    want -= n;
  }
  if (want > 0) {
    std::memset(out, p->silence, want);
    if (!p->loop || p->samples.empty()) p->finished = true;
  }
}

void StopPlayer() {
  if (!g_player) return;
  // Closing comes first: it ends the callbacks, which still read the player's samples.
  SDL_CloseAudioDevice(g_player->device);
  g_player.reset();
}

void EndAudio() {
  StopPlayer();
  if (g_audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_audioStarted = false;
}

bool StartAudio() {
  if (g_audioStarted) return true;
  if (g_audioFailed) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // A failed start is remembered, so later sounds fail at once without trying the device again.
    g_audioFailed = true;
    return false;
  }
  g_audioStarted = true;
  static bool registered = false;
  if (!registered) std::atexit(EndAudio);
  registered = true;
  return true;
}

bool Playing() {
  if (!g_player) return false;
  SDL_LockAudioDevice(g_player->device);
  const bool finished = g_player->finished;
  SDL_UnlockAudioDevice(g_player->device);
  return !finished;
}

// Relies on ParseWaveFile having rejected other depths, so the default case means 32-bit integers.
SDL_AudioFormat SdlFormat(const TWaveFormat& f) {
  if (f.Float) return AUDIO_F32LSB;
  switch (f.BitsPerSample) {
    case 8: return AUDIO_U8;
    case 16: return AUDIO_S16LSB;
    default: return AUDIO_S32LSB;
  }
}

}  // namespace

bool ParseWaveFile(const void* Data, size_t Size, TWaveFormat& Format) {
  const auto* p = static_cast<const uint8_t*>(Data);
  if (!p || Size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
  // Widening before adding 8 keeps a size field of 0xFFFFFFFF from wrapping to 7 where size_t has
  // 64 bits.
  const size_t end = std::min<size_t>(Size, size_t{Le32(p + 4)} + 8);
  bool haveFormat = false;
  int tag = 0, blockAlign = 0;
  for (size_t pos = 12; pos + 8 <= end;) {
    const uint8_t* chunk = p + pos;
    const size_t length = Le32(chunk + 4);
    const size_t body = pos + 8;
    // A chunk claiming more than the file holds is cut to what is there, so a truncated data chunk
    // still plays.
    const size_t avail = std::min(length, end - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && avail >= 16) {
      tag = Le16(chunk + 8);
      Format.Channels = Le16(chunk + 10);
      Format.SampleRate = static_cast<int>(std::min<uint32_t>(Le32(chunk + 12), 0x7FFFFFFF));
      blockAlign = Le16(chunk + 20);
      Format.BitsPerSample = Le16(chunk + 22);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
      Format.DataOffset = body;
      Format.DataSize = avail;
      break;
    }
    // Chunks are padded to an even length.
    const size_t next = body + length + (length & 1);
    if (next <= pos) break;
    pos = next;
  }
  if (!haveFormat || Format.DataOffset == 0) return false;
  Format.Float = tag == 3;
  const bool pcm = tag == 1 && (Format.BitsPerSample == 8 || Format.BitsPerSample == 16 || Format.BitsPerSample == 32);
  const bool flt = Format.Float && Format.BitsPerSample == 32;
  if (!pcm && !flt) return false;
  if (Format.Channels < 1 || Format.Channels > 8 || Format.SampleRate < 1000 || Format.SampleRate > 384000)
    return false;
  const int frame = Format.Channels * Format.BitsPerSample / 8;
  if (blockAlign != frame) return false;
  // Stereo at 16 bits has 4-byte frames, so 1003 bytes of data become 1000.
  Format.DataSize -= Format.DataSize % static_cast<size_t>(frame);
  return true;
}

BOOL PlayWaveData(const void* Data, size_t Size, UINT Flags) {
  if ((Flags & SND_NOSTOP) && Playing()) return FALSE;
  StopPlayer();
  TWaveFormat f;
  if (!ParseWaveFile(Data, Size, f) || !StartAudio()) return FALSE;
  auto player = std::make_unique<TPlayer>();
  const auto* bytes = static_cast<const uint8_t*>(Data) + f.DataOffset;
  player->samples.assign(bytes, bytes + f.DataSize);
  // Looping needs SND_ASYNC, since a synchronous loop would never finish and the wait below would
  // not return.
  player->loop = (Flags & SND_LOOP) && (Flags & SND_ASYNC);
  SDL_AudioSpec want{};
  want.freq = f.SampleRate;
  want.format = SdlFormat(f);
  want.channels = static_cast<Uint8>(f.Channels);
  want.samples = 1024;
  want.callback = Fill;
  // This pointer stays valid when the unique_ptr is moved into g_player, as the object itself does
  // not move.
  want.userdata = player.get();
  SDL_AudioSpec have{};
  // Allowing no changes makes SDL convert to the hardware's format, so Fill can hand over the
  // file's bytes as they are. The device opens paused, which leaves time to set silence before the
  // first callback.
  player->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (player->device == 0) return FALSE;
  player->silence = have.silence;
  g_player = std::move(player);
  SDL_PauseAudioDevice(g_player->device, 0);
  if (!(Flags & SND_ASYNC)) {
    while (Playing()) SDL_Delay(5);
    StopPlayer();
  }
  return TRUE;
}

BOOL sndPlaySoundA(const char* lpszSound, UINT fuSound) {
  // Succeeds even when nothing is playing, and ignores the flags.
  if (!lpszSound) {
    StopPlayer();
    return TRUE;
  }
  if (fuSound & SND_MEMORY) {
    const auto* p = reinterpret_cast<const uint8_t*>(lpszSound);
    if (std::memcmp(p, "RIFF", 4) != 0) return FALSE;
    return PlayWaveData(p, size_t{Le32(p + 4)} + 8, fuSound);
  }
  std::ifstream in(HostPath(lpszSound), std::ios::binary);
  if (!in) return FALSE;
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return PlayWaveData(file.data(), file.size(), fuSound);
}

bool SoundPlaying() { return Playing(); }
