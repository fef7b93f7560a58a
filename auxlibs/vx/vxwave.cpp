/*
 * Holds a wave in one owned memory stream and moves it in and out of streams, files and compressed
 * blocks. The loading routines funnel into the private LoadSized, which copies the bytes, has
 * CheckWaveData test the copy and only then hands it to SetData. Saving writes the bytes as they
 * are, with or without a leading size.
 */
#include "auxlibs/vx/vxwave.h"

#include "auxlibs/vx/vxlzrw.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/mm/mmsystem.h"

const char* const SVxInvalidWaveData = "%s is not a RIFF wave file";
const char* const SVxWaveTooShort = "the wave data ends before its format fields";

namespace {

// The first character sits in the lowest byte, as a little-endian read of the file gives it: 'R'
// is 0x52, the last two digits here.
constexpr uint32_t kRiff = 0x46464952;  // "RIFF"
constexpr uint32_t kWave = 0x45564157;  // "WAVE"
constexpr uint32_t kFmt = 0x20746D66;   // "fmt "

void StopSound() { sndPlaySoundA(nullptr, 0); }

}  // namespace

// The fields are read in fixed order, so the format chunk has to follow "WAVE" directly; another
// chunk in between gives false. The read covers 34 bytes, and data that matches so far but stops
// sooner raises the error. Info may be partly filled when the result is false.
bool CheckWaveData(TMemoryStream* Stream, TVxWaveInfo& Info) {
  if (!Stream || Stream->Size() == 0) return false;
  auto rewind = Finally([&] { Stream->SetPosition(0); });
  try {
    Stream->SetPosition(0);
    if (Stream->ReadUInt32() != kRiff) return false;
    Info.RiffSize = Stream->ReadUInt32();
    if (Stream->ReadUInt32() != kWave) return false;
    if (Stream->ReadUInt32() != kFmt) return false;
    Stream->ReadUInt32();  // the format chunk's size
    const Word tag = Stream->ReadUInt16();
    const Word channels = Stream->ReadUInt16();
    Info.SampleRate = Stream->ReadUInt32();
    Stream->ReadUInt32();  // average bytes per second
    Info.Pcm = tag == 1;
    Info.Channels = channels == 1 || channels == 2 ? static_cast<Byte>(channels) : 0;
    Info.BlockAlign = Stream->ReadUInt16();
  } catch (const EReadError&) {
    throw EErrorCheckingWave(AnsiString("GetWaveData: ") + SVxWaveTooShort);
  }
  return true;
}

// During construction the virtual call reaches this class's LoadFromFile, not a descendant's
// override.
TVxWave::TVxWave(const AnsiString& FileName) { LoadFromFile(FileName); }

TVxWave::~TVxWave() {
  if (data_) StopSound();
  FreeAndNil(data_);
}

// The old stream is freed before the new one is stored, so Data must not be the stream already
// held.
void TVxWave::SetData(TMemoryStream* Data) {
  if (data_) StopSound();
  FreeAndNil(data_);
  data_ = Data;
  if (data_) data_->SetPosition(0);
  NotifyChange();
}

TMemoryStream* TVxWave::EnsureData() {
  if (!data_) data_ = new TMemoryStream;
  return data_;
}

void TVxWave::LoadSized(int64_t Count, TStream* Stream) { LoadSized(Count, Stream, "the data"); }

void TVxWave::LoadSized(int64_t Count, TStream* Stream, const AnsiString& Origin) {
  // A size of 0 is what WriteData writes for an empty wave: it reads back as empty.
  if (Count == 0 || Stream->Size() == 0) {
    Clear();
    return;
  }
  // The size comes from the data itself: never trusted beyond what the stream holds.
  if (Count < 0 || Count > Stream->Size() - Stream->Position()) throw EReadError(SReadError);
  // The copy stays local until it passes the check, so a throw on the way frees it and leaves the
  // current wave untouched.
  TOwned<TMemoryStream> data = MakeOwned<TMemoryStream>();
  data->CopyFrom(Stream, Count);
  TVxWaveInfo info;
  if (!CheckWaveData(data.get(), info)) throw EInvalidWave(ClassName() + ": " + Format(SVxInvalidWaveData, {Origin}));
  SetData(data.release());
}

void TVxWave::LoadSizedFromStream(TStream* Stream) {
  // The size is signed: a negative one is rejected by LoadSized.
  const int32_t size = Stream->ReadInt32();
  LoadSized(size, Stream);
}

void TVxWave::SaveSized(TStream* Stream) {
  TMemoryStream* data = EnsureData();
  const int64_t size = data->Size();
  Stream->WriteInt32(static_cast<int32_t>(size));
  if (size > 0) Stream->WriteBuffer(data->Memory(), static_cast<LongInt>(size));
}

void TVxWave::LoadFromStream(TStream* Stream) { LoadSized(Stream->Size() - Stream->Position(), Stream); }

void TVxWave::SaveToStream(TStream* Stream) {
  TMemoryStream* data = EnsureData();
  if (data->Size() > 0) Stream->WriteBuffer(data->Memory(), static_cast<LongInt>(data->Size()));
}

void TVxWave::LoadFromFile(const AnsiString& FileName) {
  TOwned<TFileStream> file = MakeOwned<TFileStream>(FileName, fmOpenRead | fmShareDenyRead);
  LoadSized(file->Size(), file.get(), FileName);
}

void TVxWave::SaveToFile(const AnsiString& FileName) {
  TDurableFileStream file(FileName);
  SaveToStream(&file);
  file.Commit();
}

void TVxWave::LoadCompressed(TStream* Stream) {
  TOwned<TMemoryStream> data = MakeOwned<TMemoryStream>();
  ReadCompressedBlocks(Stream, data.get());
  // LoadFromStream takes what lies after the current position; without the rewind it would find 0
  // bytes left and clear the wave.
  data->SetPosition(0);
  LoadFromStream(data.get());
}

void TVxWave::SaveCompressed(TStream* Stream) {
  TOwned<TMemoryStream> data = MakeOwned<TMemoryStream>();
  SaveToStream(data.get());
  data->SetPosition(0);
  WriteCompressedBlocks(data.get(), Stream, data->Size());
}

void TVxWave::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* wave = dynamic_cast<TVxWave*>(Source)) {
    // Assigning a wave to itself would otherwise free the very bytes to be copied.
    if (wave == this) return;
    FreeAndNil(data_);
    TMemoryStream* data = EnsureData();
    if (!wave->IsEmpty()) {
      // A count of 0 asks CopyFrom for the whole source, as in the VCL. It moves the source's
      // position, hence the rewind after it.
      data->CopyFrom(wave->data_, 0);
      wave->data_->SetPosition(0);
    }
    data->SetPosition(0);
    NotifyChange();
    return;
  }
  TVxObject::Assign(Source);
}

void TVxWave::DefineProperties(TFiler* Filer) {
  TVxObject::DefineProperties(Filer);
  // The property is written whenever a stream exists, even an empty one, which is stored as a size
  // of 0.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, data_ != nullptr);
}
