// The wave sound object: loading and saving in its four forms, the checks on what is
// loaded, damaged data, and the sound that stops when the data goes.
#include "auxlibs/vx/vxwave.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/mm/mmsystem.h"
#include "tests/support/errors.h"
#include "tests/support/tempdir.h"
#include "wave_samples.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ErrorOf;
using vxtest::WaveBytes;

// Puts the bytes in a fresh stream and rewinds it, because writing leaves the position at the end,
// where a reader would find nothing. The caller owns the stream. In calls such as
// StreamOf(wave).get() the owner is a temporary that lives until the statement ends, so the
// pointer is good for that one call only.
TOwned<TMemoryStream> StreamOf(const AnsiString& bytes) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  s->WriteAnsi(bytes);
  s->SetPosition(0);
  return s;
}

// Takes the length from Size and not from a terminator, so zero bytes inside the wave are kept.
// The stream is dereferenced without a check and its position stays where it was.
AnsiString BytesOf(TMemoryStream* s) { return AnsiString(static_cast<const char*>(s->Memory()), s->Size()); }

TEST(VxWave, LoadsAndSavesInEveryForm) {
  const AnsiString wave = WaveBytes(300);
  TOwned<TVxWave> w = MakeOwned<TVxWave>();
  int changes = 0;
  w->OnChange = [&](TObject*) { ++changes; };
  w->LoadFromStream(StreamOf(wave).get());
  EXPECT_EQ(changes, 1);
  // 344 bytes here: 44 of header and 300 frames of one byte each.
  EXPECT_EQ(w->DataSize(), static_cast<int64_t>(wave.size()));
  EXPECT_EQ(w->Data()->Position(), 0);

  TOwned<TMemoryStream> plain = MakeOwned<TMemoryStream>();
  w->SaveToStream(plain.get());
  EXPECT_EQ(BytesOf(plain.get()), wave);

  TOwned<TMemoryStream> sized = MakeOwned<TMemoryStream>();
  w->WriteData(sized.get());
  // WriteData leaves the position behind the wave, so the stream is rewound to look at the size in
  // front of it. Reading that size moves the position on by 4, hence the second rewind before
  // ReadData.
  sized->SetPosition(0);
  EXPECT_EQ(sized->ReadInt32(), static_cast<int32_t>(wave.size()));
  sized->SetPosition(0);
  TOwned<TVxWave> copy = MakeOwned<TVxWave>();
  copy->ReadData(sized.get());
  // Asserted and not just expected, because the next line follows the pointer that Data returns.
  ASSERT_FALSE(copy->IsEmpty());
  EXPECT_EQ(BytesOf(copy->Data()), wave);

  TOwned<TMemoryStream> packed = MakeOwned<TMemoryStream>();
  w->SaveCompressed(packed.get());
  packed->SetPosition(0);
  TOwned<TVxWave> unpacked = MakeOwned<TVxWave>();
  unpacked->LoadCompressed(packed.get());
  EXPECT_EQ(BytesOf(unpacked->Data()), wave);

  testsupport::TTempDir dir;
  w->SaveToFile(dir.File("a.wav"));
  TOwned<TVxWave> fromFile = MakeOwned<TVxWave>(dir.File("a.wav"));
  EXPECT_EQ(BytesOf(fromFile->Data()), wave);

  TOwned<TVxWave> assigned = MakeOwned<TVxWave>();
  assigned->Assign(w.get());
  EXPECT_EQ(BytesOf(assigned->Data()), wave);
  assigned->Assign(nullptr);
  EXPECT_TRUE(assigned->IsEmpty());
}

TEST(VxWave, AnEmptyWaveReadsBackEmpty) {
  TOwned<TVxWave> w = MakeOwned<TVxWave>();
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  w->WriteData(s.get());
  EXPECT_EQ(BytesOf(s.get()), AnsiString(4, '\0'));
  EXPECT_NE(w->Data(), nullptr) << "writing gives the wave an empty data stream";
  s->SetPosition(0);
  TOwned<TVxWave> back = MakeOwned<TVxWave>();
  // The target is filled first, so that its emptiness afterwards can only come from the stored
  // size of 0.
  back->LoadFromStream(StreamOf(WaveBytes(10)).get());
  back->ReadData(s.get());
  EXPECT_TRUE(back->IsEmpty());
  // Only the four size bytes are consumed, so whatever follows in a stream would be read from the
  // right place.
  EXPECT_EQ(s->Position(), 4);
  // An empty stream clears as well.
  back->LoadFromStream(StreamOf(WaveBytes(10)).get());
  back->LoadFromStream(StreamOf("").get());
  EXPECT_TRUE(back->IsEmpty());
}

TEST(VxWave, TheDataPropertyOfAFormResource) {
  auto hex = [](const AnsiString& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string h;
    // The bytes are taken as unsigned: the first sample is 128, which as a signed char would be
    // negative and index in front of the digits. As unsigned it gives 8 and 0, the text "80".
    for (unsigned char c : bytes) {
      h += digits[c >> 4];
      h += digits[c & 15];
    }
    return h;
  };
  const AnsiString wave = WaveBytes(40);
  AnsiString sized(4, '\0');
  // Only the low byte of the little-endian size is set. The wave has 44 + 40 = 84 bytes, so it
  // fits, but one of 256 bytes or more would need the other bytes too.
  sized[0] = static_cast<char>(wave.size());
  TOwned<TVxWave> w = MakeOwned<TVxWave>();
  ReadPropertiesFromText(w.get(), nullptr, "Data = {" + hex(sized + wave) + "}", "wave");
  EXPECT_EQ(BytesOf(w->Data()), wave);
  // An empty wave is stored as a size of 0, and reads back as one.
  ReadPropertiesFromText(w.get(), nullptr, "Data = {00000000}", "wave");
  EXPECT_TRUE(w->IsEmpty());
}

TEST(VxWave, DataThatIsNoWaveIsRefusedAndTheOldDataStays) {
  AnsiString notWave = WaveBytes(20);
  // Offset 8 is the form type, behind "RIFF" and the 32-bit size. The replacement is four
  // characters as well, so every size field still holds and only the type is wrong.
  notWave.replace(8, 4, "AVI ");
  testsupport::TTempDir dir;
  const AnsiString name = dir.File("a.wav");
  // The owner is a temporary, so the file is closed at the end of this statement, before a case
  // opens it by name.
  TOwned<TFileStream>(new TFileStream(name, fmCreate))->WriteAnsi(notWave);
  struct Case {
    const char* name;
    std::function<void(TVxWave*)> load;
    AnsiString error;
  } cases[] = {
      {"form type other than WAVE", [&](TVxWave* w) { w->LoadFromStream(StreamOf(notWave).get()); },
       "EInvalidWave TVxWave: the data is not a RIFF wave file"},
      {"a file that is no wave", [&](TVxWave* w) { w->LoadFromFile(name); },
       "EInvalidWave TVxWave: " + name + " is not a RIFF wave file"},
      {"shorter than the format fields",
       [&](TVxWave* w) { w->LoadFromStream(StreamOf(WaveBytes(20).substr(0, 30)).get()); },
       "EErrorCheckingWave GetWaveData: the wave data ends before its format fields"},
      {"a size beyond the stream",
       [&](TVxWave* w) {
         TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
         // Far more than the 54 bytes that follow it.
         s->WriteInt32(0x7FFFFFF0);
         s->WriteAnsi(WaveBytes(10));
         s->SetPosition(0);
         w->ReadData(s.get());
       },
       "EReadError Stream read error"},
      {"a negative size",
       [&](TVxWave* w) {
         TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
         s->WriteInt32(-4);
         s->WriteAnsi(WaveBytes(10));
         s->SetPosition(0);
         w->ReadData(s.get());
       },
       "EReadError Stream read error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOwned<TVxWave> w = MakeOwned<TVxWave>();
    // Seven frames make a wave unlike those the cases try to load, so old data that was replaced
    // or cut short would show in the last comparison.
    w->LoadFromStream(StreamOf(WaveBytes(7)).get());
    // Stays in place when a load raises nothing, so such a case fails with a readable text.
    AnsiString error = "<no error>";
    try {
      c.load(w.get());
    } catch (const Exception& e) {
      error = e.ClassName() + " " + e.Message();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(BytesOf(w->Data()), WaveBytes(7));
  }
  EXPECT_EQ(ErrorOf<EFOpenError>([&] { TOwned<TVxWave>(new TVxWave(dir.File("missing.wav"))); }),
            "Cannot open file " + dir.File("missing.wav"));
}

TEST(VxWave, ReplacingOrDroppingTheDataStopsTheSound) {
  // The last argument, 0, keeps a driver already set in the environment; otherwise the dummy
  // driver lets sound play without a device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const AnsiString bytes = WaveBytes(8000);
  TOwned<TVxWave> w = MakeOwned<TVxWave>();
  w->LoadFromStream(StreamOf(bytes).get());
  // Plays from the memory of the wave's own stream. The 8000 frames last one second, and the loop
  // flag keeps the sound from running out by itself, which would make the later checks pass for
  // the wrong reason.
  ASSERT_TRUE(PlayWaveData(w->Data()->Memory(), static_cast<size_t>(w->DataSize()), SND_ASYNC | SND_LOOP));
  TOwned<TVxWave> other = MakeOwned<TVxWave>();
  other->Assign(w.get());
  EXPECT_TRUE(SoundPlaying()) << "assigning from another wave leaves the sound playing";
  w->Clear();
  EXPECT_FALSE(SoundPlaying());
  ASSERT_TRUE(PlayWaveData(other->Data()->Memory(), static_cast<size_t>(other->DataSize()), SND_ASYNC | SND_LOOP));
  // Destroying the object must stop the sound just as Clear does.
  other.reset();
  EXPECT_FALSE(SoundPlaying());
}

}  // namespace
