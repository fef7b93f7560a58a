// Wave sounds on the sound device (SDL's dummy driver here): what is playable, playing
// synchronously and in a loop, stopping, and damaged wave files.
#include "platform/mm/mmsystem.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, as RIFF stores its numbers: 8000 (0x1F40) goes out as 40 1F 00 00.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A mono wave of the given bits per sample and number of frames at 8 kHz.
Bytes Wave(int frames, uint16_t bits = 8, uint16_t tag = 1, uint16_t channels = 1) {
  // Bytes per frame: 16-bit stereo gives 4. Four bits mono gives 4 / 8 = 0 in whole numbers, so
  // the compressed wave has a header but no samples.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  const uint32_t data = static_cast<uint32_t>(frames) * align;
  Bytes b;
  Tag(b, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  Put32(b, 36 + data);
  Tag(b, "WAVE");
  Tag(b, "fmt ");
  Put32(b, 16);
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, 8000);
  Put32(b, 8000 * align);
  Put16(b, align);
  Put16(b, bits);
  Tag(b, "data");
  Put32(b, data);
  // A ramp from 128, the silent level of 8-bit samples, up to 188, repeating every 16 bytes.
  for (uint32_t i = 0; i < data; ++i) b.push_back(static_cast<uint8_t>(128 + (i % 16) * 4));
  return b;
}

class Sound : public ::testing::Test {
 protected:
  // The final 0 keeps a driver already set in the environment.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  // Runs even when an ASSERT leaves the test early, so a looping sound can't play on into the next
  // test.
  void TearDown() override { sndPlaySoundA(nullptr, 0); }
};

TEST_F(Sound, WhatIsPlayable) {
  struct Case {
    const char* name;
    Bytes file;
    bool playable;
  } cases[] = {
      {"8-bit PCM", Wave(100), true},
      {"16-bit stereo PCM", Wave(100, 16, 1, 2), true},
      {"compressed format", Wave(100, 4, 2), false},
      {"not RIFF",
       [] {
         Bytes b = Wave(10);
         b[0] = 'X';
         return b;
       }(),
       false},
      {"not WAVE",
       [] {
         Bytes b = Wave(10);
         b[8] = 'A';
         return b;
       }(),
       false},
      {"cut inside the format",
       [] {
         Bytes b = Wave(10);
         // The format's 16 bytes start at offset 20, so only 10 of them are left.
         b.resize(30);
         return b;
       }(),
       false},
      {"no data chunk",
       [] {
         Bytes b = Wave(10);
         // Ends exactly where the format chunk does, before the data header.
         b.resize(36);
         return b;
       }(),
       false},
      {"nine channels", Wave(10, 8, 1, 9), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWaveFormat f;
    EXPECT_EQ(ParseWaveFile(c.file.data(), c.file.size(), f), c.playable);
  }
  // Sizes that claim more than the file holds are cut to what is there.
  Bytes lying = Wave(100);
  // Bytes 4 to 7 hold the RIFF size and 40 to 43 the data size; both now claim 0xFFFFFFFF.
  lying[4] = lying[5] = lying[6] = lying[7] = 0xFF;
  lying[40] = lying[41] = lying[42] = lying[43] = 0xFF;
  TWaveFormat f;
  ASSERT_TRUE(ParseWaveFile(lying.data(), lying.size(), f));
  EXPECT_EQ(f.DataOffset, 44u);
  EXPECT_EQ(f.DataSize, 100u);
  // A chunk that claims to run past the end hides nothing behind it.
  Bytes hidden = Wave(10);
  // Goes in ahead of the format chunk with size 0xFFFFFFF0. Added to its body's offset, 20, that
  // wraps to 4 in 32 bits, so a parser adding so would go back into the file instead of past its
  // end.
  hidden.insert(hidden.begin() + 12, {'J', 'U', 'N', 'K', 0xF0, 0xFF, 0xFF, 0xFF});
  EXPECT_FALSE(ParseWaveFile(hidden.data(), hidden.size(), f));
}

TEST_F(Sound, PlaysFromMemoryAndFromFilesAndStops) {
  const Bytes wave = Wave(400);  // 50 ms
  // No length is passed with SND_MEMORY; only the wave's own header tells it.
  ASSERT_TRUE(sndPlaySoundA(reinterpret_cast<const char*>(wave.data()), SND_MEMORY | SND_SYNC));
  EXPECT_FALSE(SoundPlaying()) << "a synchronous sound has ended when the call returns";

  ASSERT_TRUE(sndPlaySoundA(reinterpret_cast<const char*>(wave.data()), SND_MEMORY | SND_ASYNC | SND_LOOP));
  EXPECT_TRUE(SoundPlaying());
  EXPECT_FALSE(PlayWaveData(wave.data(), wave.size(), SND_ASYNC | SND_NOSTOP)) << "the looping sound is kept";
  EXPECT_TRUE(SoundPlaying());
  EXPECT_TRUE(sndPlaySoundA(nullptr, 0));
  EXPECT_FALSE(SoundPlaying());

  testsupport::TTempDir dir;
  const AnsiString name = dir.File("ring.wav");
  {
    // The inner block closes the stream, so the whole wave is written out before it is played by
    // name.
    std::ofstream out(dir.HostDir() + "/ring.wav", std::ios::binary);
    out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
  }
  EXPECT_TRUE(sndPlaySoundA(name.c_str(), SND_SYNC));
  EXPECT_FALSE(sndPlaySoundA(dir.File("missing.wav").c_str(), SND_SYNC | SND_NODEFAULT));
  const Bytes bad = Wave(10, 4, 2);
  EXPECT_FALSE(PlayWaveData(bad.data(), bad.size(), SND_ASYNC));
}

}  // namespace
