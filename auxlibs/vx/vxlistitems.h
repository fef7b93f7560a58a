// The four kinds of container item: a bitmap, an image strip of equal-sized images, a
// wave sound and a string list, each with its record in the container format.
#pragma once

#include "auxlibs/vx/vxcontainer.h"
#include "auxlibs/vx/vxwave.h"
#include "platform/core/stringlist.h"
#include "platform/vcl/graphics.h"

extern const char* const SVxInvalidImageSize;  // "Invalid image size"
extern const char* const SVxTooManyImages;     // "Too many images"

// The widest image strip.
constexpr int kVxMaxStripWidth = 32768;

class TVxBitmapListItem : public TVxListItem {
  BRI_CLASS(TVxBitmapListItem, TVxListItem)
 public:
  explicit TVxBitmapListItem(TComponent* AOwner);
  ~TVxBitmapListItem() override;

  // Outside design and loading, an empty bitmap is first fetched from where the
  // container's Source says.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  // The bitmap as it is, without fetching.
  TBitmap* OwnBitmap() const { return bitmap_; }
  TVxSavePixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TVxSavePixelFormat Value) { SetProperty(pixelFormat_, Value); }

  void ClearData() override;
  bool IsEmpty() override { return bitmap_->Empty(); }
  void ReadFromStream(TStream* Stream) override;
  void WriteToStream(TStream* Stream) override;
  Byte RecordFlags() override;
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TVxBitmapListItem>& p);

 private:
  void FetchBitmap();
  void NewBitmap();
  TBitmap* bitmap_ = nullptr;
  TVxSavePixelFormat pixelFormat_ = spfDefault;
};

// A strip of images of Width x Height; image n starts at x = n * Width. A masked item
// keeps a monochrome mask strip beside it.
class TVxImageListItem : public TVxListItem {
  BRI_CLASS(TVxImageListItem, TVxListItem)
 public:
  explicit TVxImageListItem(TComponent* AOwner);
  ~TVxImageListItem() override;

  int Width() const { return width_; }
  // A value of 0 or less, or the same value, is ignored; another empties the strip.
  void SetWidth(int Value);
  int Height() const { return height_; }
  void SetHeight(int Value);
  int AllocBy() const { return allocBy_; }
  void SetAllocBy(int Value) { SetProperty(allocBy_, Value); }
  bool Masked() const { return masked_; }
  void SetMasked(bool Value);
  TVxSavePixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TVxSavePixelFormat Value) { SetProperty(pixelFormat_, Value); }
  // 0 focus, 1 selected, 2 normal, 3 transparent.
  int DrawingStyle() const { return drawingStyle_; }
  void SetDrawingStyle(int Value) { drawingStyle_ = Value; }
  // 0 the image, 1 its mask.
  int ImageType() const { return imageType_; }
  void SetImageType(int Value) { imageType_ = Value; }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor Value) { bkColor_ = Value; }
  TColor BlendColor() const { return blendColor_; }
  void SetBlendColor(TColor Value) { blendColor_ = Value; }

  int ImageCount() const { return static_cast<int>(table_.size()); }
  int ImageOffset(int Index) const { return static_cast<int>(table_[static_cast<size_t>(Index)] & 0xFFFF); }
  TBitmap* Strip() const { return strip_; }
  TBitmap* MaskStrip() const { return mask_; }
  int UsedWidth() const { return usedWidth_; }

  void ClearStrip();
  // Appends the images of another item of the same image size. Raises
  // EInvalidGraphicOperation "Invalid image size" or "Too many images" before anything
  // changes.
  void AddImagesFrom(TVxImageListItem* Item);
  // Appends the images of a strip (its width div Width of them), with their mask when
  // the item is masked and Mask is given.
  void AddStrip(TBitmap* Image, TBitmap* Mask = nullptr);
  void DrawImage(TCanvas* Canvas, int X, int Y, int Index);

  void ClearData() override { ClearStrip(); }
  bool IsEmpty() override { return table_.empty(); }
  void ReadFromStream(TStream* Stream) override;
  void WriteToStream(TStream* Stream) override;
  Byte RecordFlags() override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  static void Publish(TPublisher<TVxImageListItem>& p);

 private:
  void Append(TVxImageListItem* Other, TBitmap* Image, TBitmap* Mask, int Count);
  void ReadStrips(TStream* Stream, int Count, bool Compressed);
  void DrawMasked(TCanvas* Canvas, int X, int Y, int Offset);
  int width_ = 16;
  int height_ = 16;
  int allocBy_ = 4;
  bool masked_ = false;
  TVxSavePixelFormat pixelFormat_ = spfDefault;
  TBitmap* strip_;
  TBitmap* mask_;
  int usedWidth_ = 0;
  // Per image: the x offset in the low 16 bits, the masked flag in bits 16-23.
  std::vector<uint32_t> table_;
  TColor bkColor_ = clNone;
  TColor blendColor_ = clNone;
  int drawingStyle_ = 2;
  int imageType_ = 0;
  bool share_ = false;
};

class TVxWaveListItem : public TVxListItem {
  BRI_CLASS(TVxWaveListItem, TVxListItem)
 public:
  explicit TVxWaveListItem(TComponent* AOwner);
  ~TVxWaveListItem() override;

  TVxWave* Wave() const { return wave_; }
  void SetWave(TVxWave* Value) { wave_->Assign(Value); }

  void ClearData() override { wave_->Clear(); }
  bool IsEmpty() override { return wave_->IsEmpty(); }
  void ReadFromStream(TStream* Stream) override;
  void WriteToStream(TStream* Stream) override;
  Byte RecordFlags() override;
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TVxWaveListItem>& p);

 private:
  TVxWave* wave_;
};

class TVxStringListItem : public TVxListItem {
  BRI_CLASS(TVxStringListItem, TVxListItem)
 public:
  explicit TVxStringListItem(TComponent* AOwner);
  ~TVxStringListItem() override;

  TStringList* Items() const { return items_; }
  void SetItems(TStrings* Value) { items_->Assign(Value); }

  void ClearData() override { items_->Clear(); }
  bool IsEmpty() override { return items_->Count() == 0; }
  void ReadFromStream(TStream* Stream) override;
  void WriteToStream(TStream* Stream) override;
  Byte RecordFlags() override;
  // Another string item, or any string list.
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TVxStringListItem>& p);

 private:
  TStringList* items_;
};
