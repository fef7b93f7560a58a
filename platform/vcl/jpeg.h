// The JPEG picture class: compressed data and, when drawn or asked for, the decoded
// bitmap at the chosen scale.
#pragma once

#include "platform/vcl/graphics.h"

#include <vector>

BRI_ENUM(TJPEGScale, jsFullSize, jsHalf, jsQuarter, jsEighth)
BRI_ENUM(TJPEGPerformance, jpBestQuality, jpBestSpeed)
BRI_ENUM(TJPEGPixelFormat, jf24Bit, jf8Bit)
using TJPEGQualityRange = int;  // 1..100

BRI_EXCEPTION(EJPEG, EInvalidGraphic)

class TJPEGImage : public TGraphic {
  BRI_CLASS(TJPEGImage, TGraphic)
 public:
  TJPEGImage() = default;
  ~TJPEGImage() override;
  // From another JPEG image or a bitmap (compressed when saved or by Compress).
  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // Compresses the bitmap with CompressionQuality (and Grayscale).
  void Compress();
  // Decodes the data, at Scale, when there is no bitmap yet.
  void DIBNeeded();
  // Compresses when the data does not match the bitmap.
  void JPEGNeeded();
  // The decoded image (decoding when needed); owned by the image.
  TBitmap* Bitmap();

  // Reads the rest of the stream; data that is no JPEG image raises EJPEG.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;
  // The size of a JPEG image cannot be set (EInvalidGraphicOperation).
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;

  TJPEGQualityRange CompressionQuality() const { return quality_; }
  void SetCompressionQuality(TJPEGQualityRange Value);
  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool Value);
  TJPEGScale Scale() const { return scale_; }
  void SetScale(TJPEGScale Value);
  TJPEGPerformance Performance() const { return performance_; }
  void SetPerformance(TJPEGPerformance Value) { performance_ = Value; }
  TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TJPEGPixelFormat Value);
  bool ProgressiveDisplay() const { return progressiveDisplay_; }
  void SetProgressiveDisplay(bool Value) { progressiveDisplay_ = Value; }
  bool ProgressiveEncoding() const { return progressiveEncoding_; }
  void SetProgressiveEncoding(bool Value) { progressiveEncoding_ = Value; }
  bool Smoothing() const { return smoothing_; }
  void SetSmoothing(bool Value) { smoothing_ = Value; }

 protected:
  bool GetEmpty() override;
  int GetWidth() override;
  int GetHeight() override;
  void AssignTo(TPersistent* Dest) override;

 private:
  void FreeBitmap();
  void SetData(std::vector<uint8_t> data);
  int Scaled(int v) const;

  std::vector<uint8_t> data_;  // the compressed image
  bool dataValid_ = false;     // data_ holds the image (not stale after a bitmap assign)
  bool undecodable_ = false;   // the coder refused data_: a paint does not try it again
  TBitmap* bitmap_ = nullptr;
  int width_ = 0, height_ = 0;  // full size from the data's header
  bool grayData_ = false;       // the data has one colour component
  TJPEGQualityRange quality_ = 90;
  bool grayscale_ = false;
  TJPEGScale scale_ = jsFullSize;
  TJPEGPerformance performance_ = jpBestQuality;
  TJPEGPixelFormat pixelFormat_ = jf24Bit;
  bool progressiveDisplay_ = false;
  bool progressiveEncoding_ = false;
  bool smoothing_ = true;
};
