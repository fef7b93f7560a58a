// Image lists: the platform's HIMAGELIST functions and the framework's image-list
// components with their change links.
#pragma once

#include "platform/vcl/graphics.h"

class TStream;

// ---------------------------------------------------------------------------------
// The platform's image lists: images of one size, each with a mask (white where
// transparent) when the list is masked.

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

constexpr UINT ILC_MASK = 0x0001, ILC_COLOR = 0x0000, ILC_COLORDDB = 0x00FE, ILC_COLOR4 = 0x0004, ILC_COLOR8 = 0x0008,
               ILC_COLOR16 = 0x0010, ILC_COLOR24 = 0x0018, ILC_COLOR32 = 0x0020, ILC_PALETTE = 0x0800;
constexpr UINT ILD_NORMAL = 0x0000, ILD_TRANSPARENT = 0x0001, ILD_BLEND25 = 0x0002, ILD_FOCUS = ILD_BLEND25,
               ILD_BLEND50 = 0x0004, ILD_SELECTED = ILD_BLEND50, ILD_BLEND = ILD_BLEND50, ILD_MASK = 0x0010,
               ILD_IMAGE = 0x0020, ILD_ROP = 0x0040, ILD_OVERLAYMASK = 0x0F00;
constexpr UINT ILCF_MOVE = 0x0000, ILCF_SWAP = 0x0001;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF, CLR_DEFAULT = 0xFF000000;
constexpr UINT INDEXTOOVERLAYMASK(int i) { return static_cast<UINT>(i) << 8; }

struct IMAGEINFO {
  HBITMAP hbmImage;  // the list's image and mask bitmaps (owned by the list)
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;  // where the image lies in them
};

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
// Adds the images of a bitmap as wide as several images (one image when narrower);
// the index of the first, or -1.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// The mask comes from the pixels of crMask (CLR_DEFAULT: the top-left pixel's colour).
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// i = -1 adds the icon; the icon is stretched to the list's size.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) { return ImageList_ReplaceIcon(himl, -1, hicon); }
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// i = -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST himl, int i);
inline BOOL ImageList_RemoveAll(HIMAGELIST himl) { return ImageList_Remove(himl, -1); }
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
// Makes image iImage overlay number iOverlay (1..15) for INDEXTOOVERLAYMASK.
BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
// dx, dy: the part of the image drawn (0: all). rgbBk: CLR_NONE draws transparently,
// CLR_DEFAULT uses the list's background colour. rgbFg: the colour ILD_BLEND25/50 blend
// with (CLR_DEFAULT: the highlight colour, CLR_NONE: the destination).
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT fStyle);
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Removes every image.
BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo);
// Within one list: ILCF_MOVE copies image iSrc over iDst, ILCF_SWAP exchanges them.
BOOL ImageList_Copy(HIMAGELIST himlDst, int iDst, HIMAGELIST himlSrc, int iSrc, UINT uFlags);
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl);
// The stream form: the "IL" header, the images as a BMP four images wide, then the
// mask as a monochrome BMP when the list is masked.
HIMAGELIST ImageList_Read(TStream* Stream);
BOOL ImageList_Write(HIMAGELIST himl, TStream* Stream);

// ---------------------------------------------------------------------------------
// Image-list components

BRI_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
BRI_ENUM(TImageType, itImage, itMask)
using TOverlay = int;  // 0..3

class TCustomImageList;

// Tells its owner when an image list it is registered with changes.
class TChangeLink : public TObject {
  BRI_CLASS(TChangeLink, TObject)
 public:
  TChangeLink() = default;
  ~TChangeLink() override;
  TCustomImageList* Sender() const { return sender_; }
  void SetSender(TCustomImageList* Value) { sender_ = Value; }
  virtual void Change();
  TNotifyEvent OnChange;

 private:
  TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
  BRI_CLASS(TCustomImageList, TComponent)
 public:
  explicit TCustomImageList(TComponent* AOwner);
  // A list of images of the given size, without owner.
  TCustomImageList(int AWidth, int AHeight);
  ~TCustomImageList() override;
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;

  // Adds the images of Image (several when it is several images wide); Mask (white
  // where transparent) may be null. The index of the first, or -1.
  int Add(TBitmap* Image, TBitmap* Mask);
  int AddIcon(TIcon* Image);
  void AddImages(TCustomImageList* Value);
  // The pixels of MaskColor become transparent: clDefault takes the bitmap's
  // TransparentColor, clNone adds the image without transparency.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  void Clear();
  // EInvalidOperation "Invalid ImageList Index" outside 0..Count-1.
  void Delete(int Index);
  // Draws with DrawingStyle and ImageType; a disabled image is embossed in the button
  // highlight and shadow colours.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
            bool Enabled = true);
  void DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay, bool Enabled = true);
  void DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay, TDrawingStyle ADrawingStyle,
                   TImageType AImageType, bool Enabled = true);
  // Draws image Index into Image, sized to the list; false for no such image.
  bool GetBitmap(int Index, TBitmap* Image);
  void GetIcon(int Index, TIcon* Image);
  void GetIcon(int Index, TIcon* Image, TDrawingStyle ADrawingStyle, TImageType AImageType);
  HBITMAP GetImageBitmap();
  HBITMAP GetMaskBitmap();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void Insert(int Index, TBitmap* Image, TBitmap* Mask);
  void InsertIcon(int Index, TIcon* Image);
  void InsertMasked(int Index, TBitmap* Image, TColor MaskColor);
  void Move(int CurIndex, int NewIndex);
  // Makes image ImageIndex overlay number Overlay (0..3).
  bool Overlay(int ImageIndex, TOverlay Overlay);
  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  // EInvalidOperation "Unable to Replace Image" for no such image.
  void Replace(int Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceIcon(int Index, TIcon* Image);
  void ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor);
  // Changes inside an update report once, at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  int AllocBy() const { return allocBy_; }
  void SetAllocBy(int Value) { allocBy_ = Value > 0 ? Value : 4; }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor Value);
  TColor BlendColor() const { return blendColor_; }
  void SetBlendColor(TColor Value) { blendColor_ = Value; }
  int Count() const;
  TDrawingStyle DrawingStyle() const { return drawingStyle_; }
  void SetDrawingStyle(TDrawingStyle Value);
  // The list's HIMAGELIST, made on first use. Setting it adopts the list (not
  // destroyed with this component while ShareImages is set).
  HIMAGELIST Handle();
  void SetHandle(HIMAGELIST Value);
  int Height() const { return height_; }
  void SetHeight(int Value) { SetSize(width_, Value); }
  int Width() const { return width_; }
  void SetWidth(int Value) { SetSize(Value, height_); }
  // A new size removes every image.
  void SetSize(int AWidth, int AHeight);
  TImageType ImageType() const { return imageType_; }
  void SetImageType(TImageType Value);
  bool Masked() const { return masked_; }
  void SetMasked(bool Value);
  bool ShareImages() const { return shareImages_; }
  void SetShareImages(bool Value) { shareImages_ = Value; }

  TNotifyEvent OnChange;

  // The images in a form resource: the binary property "Bitmap" in the stream form of
  // ImageList_Write.
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

 protected:
  virtual void Change();
  virtual void DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled = true);
  void HandleNeeded();
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

 private:
  void FreeHandle();
  void CheckIndex(int Index) const;
  HIMAGELIST handle_ = nullptr;
  int width_ = 16;
  int height_ = 16;
  int allocBy_ = 4;
  TColor bkColor_ = clNone;
  TColor blendColor_ = clNone;
  TDrawingStyle drawingStyle_ = dsNormal;
  TImageType imageType_ = itImage;
  bool masked_ = true;
  bool shareImages_ = false;
  TUpdateCounter update_;
  bool changed_ = false;
  std::vector<TChangeLink*> clients_;
};

class TDragImageWindow;

// An image list that can show one of its images as a drag image: a floating window with
// the image that follows the points it is given, its hot spot on the point. Positions are
// relative to the window the drag is locked to (its top-left corner, frame included), or
// the screen without one.
class TDragImageList : public TCustomImageList {
  BRI_CLASS(TDragImageList, TCustomImageList)
 public:
  using TCustomImageList::TCustomImageList;
  ~TDragImageList() override;

  bool BeginDrag(HWND Window, int X, int Y);
  bool DragLock(HWND Window, int XPos, int YPos);
  bool DragMove(int X, int Y);
  void DragUnlock();
  bool EndDrag();
  TPoint GetHotSpot() const { return hotSpot_; }
  void HideDragImage();
  void ShowDragImage();
  bool SetDragImage(int Index, int HotSpotX, int HotSpotY);
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor Value) { dragCursor_ = Value; }
  bool Dragging() const { return dragging_; }
  bool DragImageShown() const { return shown_; }
  int DragIndex() const { return dragIndex_; }
  TPoint DragPos() const { return dragPos_; }
  HWND DragWindow() const { return dragWindow_; }
  // The floating window that shows the image while dragging; null otherwise.
  TDragImageWindow* ImageWindow() const { return window_; }

 private:
  void PlaceWindow();
  TDragImageWindow* window_ = nullptr;
  int dragIndex_ = -1;
  TPoint hotSpot_;
  TPoint dragPos_;
  HWND dragWindow_ = nullptr;
  TCursor dragCursor_ = crNone;
  bool dragging_ = false;
  bool shown_ = false;
};

class TImageList : public TDragImageList {
  BRI_CLASS(TImageList, TDragImageList)
 public:
  using TDragImageList::TDragImageList;
  static void Publish(TPublisher<TImageList>& p);
};

// The framework's resource texts used by this unit.
extern const char* const SInvalidImageSize;  // "Invalid image size"
extern const char* const SInvalidImageList;  // "Invalid ImageList"
extern const char* const SReplaceImage;      // "Unable to Replace Image"
extern const char* const SImageIndexError;   // "Invalid ImageList Index"
extern const char* const SImageReadFail;     // "Failed to read ImageList data from stream"
extern const char* const SImageWriteFail;    // "Failed to write ImageList data to stream"
