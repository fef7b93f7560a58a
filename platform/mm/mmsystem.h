// The multimedia layer's simple sound routine: a wave file played on the sound device,
// named by its file or held in memory. Sounds play through SDL audio; the test and CI
// machines use its dummy driver (SDL_AUDIODRIVER=dummy).
#pragma once

#include "platform/core/windef.h"

#include <cstddef>

constexpr UINT SND_SYNC = 0x0000;       // return when the sound has ended
constexpr UINT SND_ASYNC = 0x0001;      // return at once
constexpr UINT SND_NODEFAULT = 0x0002;  // no default sound when this one cannot play
constexpr UINT SND_MEMORY = 0x0004;     // the name points at a wave file in memory
constexpr UINT SND_LOOP = 0x0008;       // repeat until stopped (with SND_ASYNC)
constexpr UINT SND_NOSTOP = 0x0010;     // fail rather than stop a sound that plays

// Plays a wave sound; a null name stops the sound that plays. FALSE when the sound
// cannot be played (no such file, not a PCM wave file, no sound device) or, with
// SND_NOSTOP, while another sound plays. With SND_MEMORY the size comes from the RIFF
// header, as the caller's memory holds a whole file.
BOOL sndPlaySoundA(const char* lpszSound, UINT fuSound);
inline BOOL sndPlaySound(const char* lpszSound, UINT fuSound) { return sndPlaySoundA(lpszSound, fuSound); }

// The layer's own: a wave file of Size bytes in memory, with the flags above.
BOOL PlayWaveData(const void* Data, size_t Size, UINT Flags);
// Whether a sound is playing now.
bool SoundPlaying();

// The sample format of a playable wave file.
struct TWaveFormat {
  int Channels = 0;
  int SampleRate = 0;
  int BitsPerSample = 0;
  bool Float = false;
  size_t DataOffset = 0;  // of the samples, in the file
  size_t DataSize = 0;    // whole frames only, within the file
};
// Walks the RIFF chunks of a wave file without trusting a size beyond Size; false for
// anything that is not an uncompressed wave of 1 to 8 channels.
bool ParseWaveFile(const void* Data, size_t Size, TWaveFormat& Format);
