// A wave sound kept in memory, so that a control or a wave list item keeps a sound in
// its form resource or container file. Data is checked to be a RIFF wave file when it
// is loaded; replacing or dropping the data stops the sound the platform is playing.
#pragma once

#include "auxlibs/vx/vxobject.h"
#include "platform/core/streams.h"

BRI_EXCEPTION(EInvalidWave, Exception)
BRI_EXCEPTION(EErrorCheckingWave, Exception)

extern const char* const SVxInvalidWaveData;  // "%s is not a RIFF wave file"
extern const char* const SVxWaveTooShort;     // "the wave data ends before its format fields"

struct TVxWaveInfo {
  uint32_t RiffSize = 0;
  uint32_t SampleRate = 0;
  Byte Channels = 0;  // 1 mono, 2 stereo, 0 any other count
  bool Pcm = false;
  Word BlockAlign = 0;
};

// Reads the RIFF header and the format fields of a wave file in Stream; false when the
// data is not a wave file, EErrorCheckingWave when it ends before the format fields.
// The stream is put back to position 0 in every case.
bool CheckWaveData(TMemoryStream* Stream, TVxWaveInfo& Info);

class TVxWave : public TVxObject {
  BRI_CLASS(TVxWave, TVxObject)
 public:
  TVxWave() = default;
  explicit TVxWave(const AnsiString& FileName);
  ~TVxWave() override;

  // Takes Data over (or drops the wave's data with null) and moves it to position 0.
  void SetData(TMemoryStream* Data);
  TMemoryStream* Data() const { return data_; }
  void Clear() { SetData(nullptr); }
  bool IsEmpty() const { return !data_ || data_->Size() == 0; }
  int64_t DataSize() const { return IsEmpty() ? 0 : data_->Size(); }

  // Count bytes of Stream become the wave. Zero bytes empty it. Raises EInvalidWave for
  // data that is not a wave file, and the stream's read error when Stream holds fewer
  // bytes than Count; the wave keeps its data in both cases.
  void LoadSized(int64_t Count, TStream* Stream);
  // A 4-byte size and that many bytes.
  void LoadSizedFromStream(TStream* Stream);
  void SaveSized(TStream* Stream);
  virtual void ReadData(TStream* Stream) { LoadSizedFromStream(Stream); }
  virtual void WriteData(TStream* Stream) { SaveSized(Stream); }
  // The whole rest of Stream, and the data bytes without a size.
  virtual void LoadFromStream(TStream* Stream);
  virtual void SaveToStream(TStream* Stream);
  virtual void LoadFromFile(const AnsiString& FileName);
  virtual void SaveToFile(const AnsiString& FileName);
  // As compressed block streams.
  void LoadCompressed(TStream* Stream);
  void SaveCompressed(TStream* Stream);

  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

 private:
  void LoadSized(int64_t Count, TStream* Stream, const AnsiString& Origin);
  TMemoryStream* EnsureData();
  TMemoryStream* data_ = nullptr;
};
