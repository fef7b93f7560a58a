// The library's shared resources: bitmap, image, wave and string lists, the picture
// lists' common interface through which controls query and draw pictures by list and
// image index, and the global container that holds one list of each kind.
#pragma once

#include "auxlibs/vx/vxlistitems.h"

class TReader;
class TWriter;

// A picture list: list index selects the item, image index the image in it.
class TVxCustomImageList : public TVxCustomContainer {
  BRI_CLASS(TVxCustomImageList, TVxCustomContainer)
 public:
  explicit TVxCustomImageList(TComponent* AOwner) : TVxCustomContainer(AOwner) {}

  TVxSavePixelFormat DefaultPixelFormat() const { return defaultPixelFormat_; }
  void SetDefaultPixelFormat(TVxSavePixelFormat Value) { defaultPixelFormat_ = Value; }
  int CurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(int Value) { currentIndex_ = Value; }

  // Every operation checks the list index: out of range, the queries answer as the
  // lists say below, and the others do nothing (null canvas, empty bounds).
  virtual TCanvas* ItemCanvas(int ListIndex) = 0;
  virtual void ImageBounds(int ListIndex, int ImageIndex, TRect& Rect) = 0;
  // Which: 0 width, 1 height.
  virtual int ImageDimension(int ListIndex, int Which) = 0;
  virtual int ImageCount(int ListIndex) = 0;
  virtual bool IsValidImage(int ListIndex, int ImageIndex) = 0;
  virtual void GetImage(int ListIndex, int ImageIndex, TBitmap* Target) = 0;
  virtual bool IsMaskedImage(int ListIndex) = 0;
  virtual HPALETTE ImagePalette(int ListIndex) = 0;
  virtual TColor ImageTransparentColor(int ListIndex, int ImageIndex) = 0;
  virtual TColor ImagePixel(TPoint Point, int ListIndex, int ImageIndex) = 0;
  virtual void DrawImage(TCanvas* Canvas, int X, int Y, int ListIndex, int ImageIndex) = 0;
  virtual void DrawImageInRect(TCanvas* Canvas, const TRect& Rect, TRect& Drawn, int ListIndex, int ImageIndex,
                               Word Flags) = 0;
  virtual void DrawImageClipped(TCanvas* Canvas, const TRect& Rect, int ListIndex, int ImageIndex, TColor Color,
                                uint32_t ClipOffset, Word Flags) = 0;

 protected:
  void InitItem(TVxListItem* Item) override;
  void AssignSettings(TVxCustomContainer* Source) override;
  bool InRange(int ListIndex) { return ListIndex >= 0 && ListIndex < Count(); }

 private:
  TVxSavePixelFormat defaultPixelFormat_ = spfDefault;
  int currentIndex_ = 0;
};

class TVxBitmapList : public TVxCustomImageList {
  BRI_CLASS(TVxBitmapList, TVxCustomImageList)
 public:
  explicit TVxBitmapList(TComponent* AOwner);
  TVxBitmapListItem* Items(int Index) { return static_cast<TVxBitmapListItem*>(Item(Index)); }

  TCanvas* ItemCanvas(int ListIndex) override;
  void ImageBounds(int ListIndex, int ImageIndex, TRect& Rect) override;
  int ImageDimension(int ListIndex, int Which) override;
  int ImageCount(int ListIndex) override;
  bool IsValidImage(int ListIndex, int ImageIndex) override;
  void GetImage(int ListIndex, int ImageIndex, TBitmap* Target) override;
  bool IsMaskedImage(int ListIndex) override;
  HPALETTE ImagePalette(int ListIndex) override;
  TColor ImageTransparentColor(int ListIndex, int ImageIndex) override;
  TColor ImagePixel(TPoint Point, int ListIndex, int ImageIndex) override;
  void DrawImage(TCanvas* Canvas, int X, int Y, int ListIndex, int ImageIndex) override;
  void DrawImageInRect(TCanvas* Canvas, const TRect& Rect, TRect& Drawn, int ListIndex, int ImageIndex,
                       Word Flags) override;
  void DrawImageClipped(TCanvas* Canvas, const TRect& Rect, int ListIndex, int ImageIndex, TColor Color,
                        uint32_t ClipOffset, Word Flags) override;

  static void Publish(TPublisher<TVxBitmapList>& p);

 private:
  TBitmap* BitmapOf(int ListIndex) { return InRange(ListIndex) ? Items(ListIndex)->Bitmap() : nullptr; }
};

class TVxImageList : public TVxCustomImageList {
  BRI_CLASS(TVxImageList, TVxCustomImageList)
 public:
  explicit TVxImageList(TComponent* AOwner);
  TVxImageListItem* Items(int Index) { return static_cast<TVxImageListItem*>(Item(Index)); }
  void Assign(TPersistent* Source) override;

  TCanvas* ItemCanvas(int ListIndex) override;
  void ImageBounds(int ListIndex, int ImageIndex, TRect& Rect) override;
  int ImageDimension(int ListIndex, int Which) override;
  int ImageCount(int ListIndex) override;
  bool IsValidImage(int ListIndex, int ImageIndex) override;
  void GetImage(int ListIndex, int ImageIndex, TBitmap* Target) override;
  bool IsMaskedImage(int ListIndex) override;
  HPALETTE ImagePalette(int ListIndex) override;
  TColor ImageTransparentColor(int ListIndex, int ImageIndex) override;
  TColor ImagePixel(TPoint Point, int ListIndex, int ImageIndex) override;
  void DrawImage(TCanvas* Canvas, int X, int Y, int ListIndex, int ImageIndex) override;
  void DrawImageInRect(TCanvas* Canvas, const TRect& Rect, TRect& Drawn, int ListIndex, int ImageIndex,
                       Word Flags) override;
  void DrawImageClipped(TCanvas* Canvas, const TRect& Rect, int ListIndex, int ImageIndex, TColor Color,
                        uint32_t ClipOffset, Word Flags) override;

  static void Publish(TPublisher<TVxImageList>& p);

 private:
  // The item at ListIndex when it holds ImageIndex, else null.
  TVxImageListItem* ItemWithImage(int ListIndex, int ImageIndex);
};

class TVxWaveList : public TVxCustomContainer {
  BRI_CLASS(TVxWaveList, TVxCustomContainer)
 public:
  explicit TVxWaveList(TComponent* AOwner);
  TVxWaveListItem* Items(int Index) { return static_cast<TVxWaveListItem*>(Item(Index)); }
  static void Publish(TPublisher<TVxWaveList>& p);
};

class TVxStringList : public TVxCustomContainer {
  BRI_CLASS(TVxStringList, TVxCustomContainer)
 public:
  explicit TVxStringList(TComponent* AOwner);
  TVxStringListItem* Items(int Index) { return static_cast<TVxStringListItem*>(Item(Index)); }
  static void Publish(TPublisher<TVxStringList>& p);
};

// One list of each kind. While designed, the container mirrors its lists into the
// global container's.
class TVxContainer : public TVxBaseController {
  BRI_CLASS(TVxContainer, TVxBaseController)
 public:
  explicit TVxContainer(TComponent* AOwner);
  ~TVxContainer() override;

  TVxBitmapList* BitmapList() const { return bitmapList_; }
  TVxImageList* ImageList() const { return imageList_; }
  TVxStringList* StringList() const { return stringList_; }
  TVxWaveList* WaveList() const { return waveList_; }
  void ChildChanged(TObject* Sender) override;

 private:
  TVxBitmapList* bitmapList_;
  TVxImageList* imageList_;
  TVxStringList* stringList_;
  TVxWaveList* waveList_;
};

// The global container, from the container unit's start-up to its exit.
extern TVxContainer* VxGlobalContainer;
void StartVxContainer();
void FinishVxContainer();

// A list reference in a form resource: "VxBML30" for the global bitmap list, "VxIML30"
// for the global image list, nothing for another list.
void WriteListReference(TWriter* Writer, TVxCustomImageList* List);
TVxCustomImageList* ReadListReference(TReader* Reader);
bool IsGlobalList(TVxCustomImageList* List);
// A list class this system does not contain: always false.
bool IsConnectorList(TVxCustomImageList* List);
