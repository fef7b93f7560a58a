// The drawing classes of the component framework: colours and cursors, fonts, pens and
// brushes, the canvas, and the graphic classes (bitmaps, icons, pictures).
//
// Fonts, pens and brushes with equal settings share one GDI handle, made when it is
// first asked for, so code may compare handles to tell whether two fonts are the same.
// A canvas selects its font, pen and brush into its DC only when a drawing call needs
// them, and drops them from the DC as soon as one of them changes.
#pragma once

#include "platform/core/classes.h"
#include "platform/gdi/gdi.h"

#include <vector>

class TStream;
class TFiler;
class TCanvas;
class TBitmap;
class TPicture;

// ---------------------------------------------------------------------------------
// Colours

using TColor = int32_t;

namespace graphics_detail {
constexpr TColor Sys(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }
}  // namespace graphics_detail

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clScrollBar = graphics_detail::Sys(COLOR_SCROLLBAR);
constexpr TColor clBackground = graphics_detail::Sys(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = graphics_detail::Sys(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = graphics_detail::Sys(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = graphics_detail::Sys(COLOR_MENU);
constexpr TColor clWindow = graphics_detail::Sys(COLOR_WINDOW);
constexpr TColor clWindowFrame = graphics_detail::Sys(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = graphics_detail::Sys(COLOR_MENUTEXT);
constexpr TColor clWindowText = graphics_detail::Sys(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = graphics_detail::Sys(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = graphics_detail::Sys(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = graphics_detail::Sys(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = graphics_detail::Sys(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = graphics_detail::Sys(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = graphics_detail::Sys(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = graphics_detail::Sys(COLOR_BTNFACE);
constexpr TColor clBtnShadow = graphics_detail::Sys(COLOR_BTNSHADOW);
constexpr TColor clGrayText = graphics_detail::Sys(COLOR_GRAYTEXT);
constexpr TColor clBtnText = graphics_detail::Sys(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = graphics_detail::Sys(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = graphics_detail::Sys(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = graphics_detail::Sys(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = graphics_detail::Sys(COLOR_3DLIGHT);
constexpr TColor clInfoText = graphics_detail::Sys(COLOR_INFOTEXT);
constexpr TColor clInfoBk = graphics_detail::Sys(COLOR_INFOBK);
constexpr TColor clHotLight = graphics_detail::Sys(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = graphics_detail::Sys(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = graphics_detail::Sys(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = graphics_detail::Sys(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = graphics_detail::Sys(COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// A system colour (negative) becomes its current RGB value; others are returned as
// they are (clNone and clDefault included).
TColor ColorToRGB(TColor Color);
// "clRed" names for the named colours; "$00BBGGRR" for the others.
bool ColorToIdent(int32_t Color, AnsiString& Ident);
bool IdentToColor(const AnsiString& Ident, int32_t& Color);
AnsiString ColorToString(TColor Color);
// A colour name or an integer (decimal or "$" hexadecimal); EConvertError otherwise.
TColor StringToColor(const AnsiString& S);
// Calls Proc with every colour name.
void GetColorValues(const TEvent<void(const AnsiString& S)>& Proc);

// Character sets by name (DEFAULT_CHARSET, GB2312_CHARSET ...).
using TFontCharset = Byte;
bool CharsetToIdent(int32_t Charset, AnsiString& Ident);
bool IdentToCharset(const AnsiString& Ident, int32_t& Charset);

// ---------------------------------------------------------------------------------
// Cursors

using TCursor = SmallInt;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;  // the older name of crSizeAll

bool CursorToIdent(int32_t Cursor, AnsiString& Ident);
bool IdentToCursor(const AnsiString& Ident, int32_t& Cursor);
AnsiString CursorToString(TCursor Cursor);
TCursor StringToCursor(const AnsiString& S);

// ---------------------------------------------------------------------------------
// Fonts, pens and brushes

struct TGraphicsResource;  // a shared handle with the settings it was made from

class TGraphicsObject : public TPersistent {
  BRI_CLASS(TGraphicsObject, TPersistent)
 public:
  TNotifyEvent OnChange;
  // Kept for the framework's callers; one UI thread draws, so there is nothing to lock.
  void Lock() {}
  void Unlock() {}
  ~TGraphicsObject() override;

 protected:
  virtual void Changed();
  // Takes the resource Source holds; false when both held it already.
  bool Share(TGraphicsObject* Source);
  // Moves to the resource that differs from the one held by change(), and tells OnChange
  // when there is a difference.
  template <class F>
  void Modify(F change);
  TGraphicsResource* resource_ = nullptr;
};

BRI_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
BRI_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
using TFontName = AnsiString;

class TFont : public TGraphicsObject {
  BRI_CLASS(TFont, TGraphicsObject)
 public:
  TFont();
  void Assign(TPersistent* Source) override;

  // The font's HFONT, made on first use and shared by every font of equal settings.
  // Setting it adopts the handle (the font deletes it when no longer used) and takes
  // its settings.
  HFONT Handle();
  void SetHandle(HFONT Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  // Height in pixels: negative for the character height, positive for the cell height;
  // one beyond kMaxFontHeight, the largest a font is drawn at, becomes that one.
  int Height() const;
  void SetHeight(int Value);
  // Size in points at PixelsPerInch: Height = -MulDiv(Size, PixelsPerInch, 72).
  int Size() const;
  void SetSize(int Value);
  // The height of a size at a resolution, kept within the heights a font is drawn at.
  static int HeightOfSize(int Size, int PixelsPerInch);
  AnsiString Name() const;
  void SetName(const AnsiString& Value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles Value);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch Value);
  TFontCharset Charset() const;
  void SetCharset(TFontCharset Value);
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int Value) {
    if (Value > 0) pixelsPerInch_ = Value;
  }

  static void Publish(TPublisher<TFont>& p);

 private:
  void Use(TGraphicsResource* r);
  TColor color_ = clWindowText;
  int pixelsPerInch_ = 96;
};

BRI_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
BRI_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
         pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)

class TPen : public TGraphicsObject {
  BRI_CLASS(TPen, TGraphicsObject)
 public:
  TPen();
  void Assign(TPersistent* Source) override;

  HPEN Handle();
  void SetHandle(HPEN Value);
  TColor Color() const;
  void SetColor(TColor Value);
  int Width() const;
  void SetWidth(int Value);
  TPenStyle Style() const;
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode Value);

  static void Publish(TPublisher<TPen>& p);

 private:
  TPenMode mode_ = pmCopy;
};

BRI_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)

class TBrush : public TGraphicsObject {
  BRI_CLASS(TBrush, TGraphicsObject)
 public:
  TBrush();
  void Assign(TPersistent* Source) override;

  HBRUSH Handle();
  void SetHandle(HBRUSH Value);
  // Setting a colour on a clear brush makes it solid again.
  TColor Color() const;
  void SetColor(TColor Value);
  TBrushStyle Style() const;
  void SetStyle(TBrushStyle Value);
  // A pattern bitmap, not owned; setting it resets colour and style.
  TBitmap* Bitmap() const;
  void SetBitmap(TBitmap* Value);

  static void Publish(TPublisher<TBrush>& p);
};

// ---------------------------------------------------------------------------------
// Canvas

BRI_ENUM(TCanvasState, csHandleValid, csFontValid, csPenValid, csBrushValid)
using TCanvasStates = TSet<TCanvasState>;
BRI_ENUM(TCanvasOrientation, coLeftToRight, coRightToLeft)
BRI_ENUM(TFillStyle, fsSurface, fsBorder)
BRI_ENUM(TFillMode, fmAlternate, fmWinding)

using TCopyMode = int32_t;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

class TGraphic;

class TCanvas : public TPersistent {
  BRI_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  // The DC with font, pen and brush selected. A canvas without a DC asks
  // CreateHandle for one; when it still has none, drawing raises EInvalidOperation.
  HDC Handle();
  // The DC with the font selected, to measure with or ask about the device, never to draw
  // on: a fill held back (DeferFillRect) stays held.
  HDC MeasureHandle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return handle_ != nullptr; }
  TFont* Font() const { return font_; }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  TPen* Pen() const { return pen_; }
  void SetPen(TPen* Value) { pen_->Assign(Value); }
  TBrush* Brush() const { return brush_; }
  void SetBrush(TBrush* Value) { brush_->Assign(Value); }
  TPoint PenPos();
  void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode Value) { copyMode_ = Value; }
  TRect ClipRect();
  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Value);
  // ExtTextOut options used by TextOut and TextRect (ETO_*).
  int TextFlags() const { return textFlags_; }
  void SetTextFlags(int Value) { textFlags_ = Value; }
  TCanvasOrientation CanvasOrientation();

  // A lock for drawing from more than one thread; counts nest.
  void Lock();
  void Unlock();
  bool TryLock();
  int LockCount() const { return lockCount_.Count(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  // Fills Dest with the brush where Source of Bitmap has Color, and with the bitmap
  // elsewhere.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
  void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  void Draw(int X, int Y, TGraphic* Graphic);
  void DrawFocusRect(const TRect& Rect);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void FillRect(const TRect& Rect);
  void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);
  void FrameRect(const TRect& Rect);
  void LineTo(int X, int Y);
  void MoveTo(int X, int Y);
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Polygon(const TPoint* Points, int Count);
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), static_cast<int>(Points.size())); }
  void Polyline(const TPoint* Points, int Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), static_cast<int>(Points.size())); }
  // Count is 1 + 3n: a start point and n segments of two control points and an end.
  void PolyBezier(const TPoint* Points, int Count);
  void PolyBezier(const std::vector<TPoint>& Points) { PolyBezier(Points.data(), static_cast<int>(Points.size())); }
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  // Drops font, pen and brush from the DC; the next drawing call selects them again.
  void Refresh();
  void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  TSize TextExtent(const AnsiString& Text);
  int TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }
  // Text in code page 936 at (X, Y); the pen position moves to the end of the text.
  void TextOut(int X, int Y, const AnsiString& Text);
  // Text clipped to Rect; the rectangle is filled with the brush unless it is clear.
  void TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text);
  int TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }

  // Selects what is missing of ReqState into the DC, making the DC first if need be.
  void RequiredState(TCanvasStates ReqState);
  TCanvasStates State() const { return state_; }

  // A fill of Rect with the brush as it is now, held back: a solid fill or an opaque text
  // covering it, drawn next on this canvas, makes it needless; anything else done with
  // the canvas or its DC draws it first. A grid fills each cell and then has the cell
  // painted, mostly whole: each pixel is written once.
  void DeferFillRect(const TRect& Rect);
  // Draws what is held: the fill, or the text (HoldTexts).
  void FlushDeferredFill();
  // While Hold is set, an opaque text with a solid brush (TextRect) is held back in the
  // font and brush it has, as a held fill is: an opaque text or a solid fill covering its
  // box makes it needless, anything else done with the canvas draws it first. A grid holds
  // a cell's own text while the cell's handler may paint the cell over, as a search's
  // highlight does: the cell's pixels are then written once.
  void HoldTexts(bool Hold) { holdTexts_ = Hold; }

 protected:
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();

 private:
  void FontChanged(TObject* Sender);
  void PenChanged(TObject* Sender);
  void BrushChanged(TObject* Sender);
  void DeselectHandles();
  void SelectFont();
  void SelectPen();
  void SelectBrush();
  // RequiredState without drawing a held fill.
  void SelectState(TCanvasStates ReqState);
  // Whether a fill of Rect with an opaque brush leaves nothing of the held fill.
  bool CoversDeferredFill(const TRect& Rect) const;
  // Drops what an opaque drawing of Rect covers of what is held.
  void DropCovered(const TRect& Rect);
  void FlushHeldText();

  HDC handle_ = nullptr;
  bool fillDeferred_ = false;
  TRect deferredRect_;
  TBrush* deferredBrush_ = nullptr;  // the brush of the held fill, made when first needed
  bool holdTexts_ = false, textHeld_ = false;
  TRect heldRect_;
  int heldX_ = 0, heldY_ = 0, heldFlags_ = 0;
  AnsiString heldText_;
  TFont* heldFont_ = nullptr;  // the font of the held text, made when first needed
  TColor heldBackground_ = clWhite;
  TCanvasStates state_;
  TFont* font_;
  TPen* pen_;
  TBrush* brush_;
  TCopyMode copyMode_ = cmSrcCopy;
  int textFlags_ = 0;
  TUpdateCounter lockCount_;
  void* lock_ = nullptr;  // a recursive mutex, made in the .cpp
};

// ---------------------------------------------------------------------------------
// Graphics

class TGraphic : public TPersistent {
  BRI_CLASS(TGraphic, TPersistent)
 public:
  TGraphic() = default;

  // Draws the graphic into Rect of the canvas (stretched when the sizes differ).
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
  bool Empty() { return GetEmpty(); }
  int Width() { return GetWidth(); }
  virtual void SetWidth(int Value) = 0;
  int Height() { return GetHeight(); }
  virtual void SetHeight(int Value) = 0;
  bool Transparent() { return GetTransparent(); }
  virtual void SetTransparent(bool Value);
  HPALETTE Palette() { return GetPalette(); }
  virtual void SetPalette(HPALETTE) {}
  bool Modified() const { return modified_; }
  // Setting true reports a change (OnChange); false only clears the flag.
  void SetModified(bool Value);

  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName);
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;

  // The "Data" property of a graphic stored in a form resource.
  void DefineProperties(TFiler* Filer) override;
  // Form data of the graphic: by default the file format.
  virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
  virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }

  TNotifyEvent OnChange;

 protected:
  virtual bool GetEmpty() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual bool GetTransparent() { return transparent_; }
  virtual HPALETTE GetPalette() { return nullptr; }
  virtual void Changed(TObject* Sender);
  // Other graphics become bitmaps by drawing onto them.
  void AssignTo(TPersistent* Dest) override;

  bool transparent_ = false;
  bool modified_ = false;
};

using TGraphicClass = TClass;

BRI_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
BRI_ENUM(TTransparentMode, tmAuto, tmFixed)
BRI_ENUM(TBitmapHandleType, bmDIB, bmDDB)

class TBitmap : public TGraphic {
  BRI_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  ~TBitmap() override;
  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // A canvas drawing into the bitmap; drawing on it reports a change of the bitmap.
  TCanvas* Canvas();
  // The bitmap's HBITMAP (null while empty). Setting it adopts the handle.
  HBITMAP Handle();
  void SetHandle(HBITMAP Value);
  bool HandleAllocated() const { return handle_ != nullptr; }
  // Hands the handle to the caller; the bitmap is empty afterwards.
  HBITMAP ReleaseHandle();
  // A monochrome mask of the bitmap: white where TransparentColor is, black elsewhere.
  HBITMAP MaskHandle();
  void SetMaskHandle(HBITMAP Value);
  HBITMAP ReleaseMaskHandle();
  HPALETTE ReleasePalette();
  bool Monochrome() const;
  void SetMonochrome(bool Value);
  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat Value);
  TBitmapHandleType HandleType() const { return pixelFormat_ == pfDevice ? bmDDB : bmDIB; }
  void SetHandleType(TBitmapHandleType Value);
  // tmAuto: the bottom-left pixel (white for a monochrome bitmap); tmFixed: the colour
  // set. Setting clDefault returns to tmAuto.
  TColor TransparentColor();
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode Value);
  bool IgnorePalette() const { return ignorePalette_; }
  void SetIgnorePalette(bool Value) { ignorePalette_ = Value; }
  // Row Row of the pixels, top row first, as 32-bit 0xAARRGGBB words. Only bitmaps of
  // 32 bits per pixel (pf32bit, pfDevice) lend their rows; others raise
  // EInvalidGraphicOperation.
  void* ScanLine(int Row);
  // Turns the bitmap into its monochrome mask for TransparentColor.
  void Mask(TColor TransparentColor);
  // Frees the GDI bitmap, keeping the pixels; the next use makes it again.
  void Dormant();
  void FreeImage() {}
  void SetSize(int AWidth, int AHeight);
  void SetWidth(int Value) override { SetSize(Value, height_); }
  void SetHeight(int Value) override { SetSize(width_, Value); }
  void SetPalette(HPALETTE Value) override;

  // BMP files (1, 4, 8, 16, 24 and 32 bits per pixel, RLE); the pixel format follows the
  // file. Saving writes the bits per pixel of PixelFormat.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // The embedded resource of kind "BITMAP"; EResNotFound "Resource %s not found".
  void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
  void LoadFromResourceID(HINSTANCE Instance, int ResID);

  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;

 protected:
  friend class TBitmapCanvas;
  bool GetEmpty() override { return width_ == 0 || height_ == 0; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  HPALETTE GetPalette() override { return palette_; }
  // Called by the canvas before and after it draws.
  virtual void Changing(TObject* Sender);

 private:
  void HandleNeeded();
  void NewImage(HBITMAP h, TPixelFormat pf);
  void FreeContext();
  void DropMask();
  HDC DrawDC();
  void ReadStream(TStream* Stream, int64_t Size);

  HBITMAP handle_ = nullptr;
  HBITMAP mask_ = nullptr;
  HPALETTE palette_ = nullptr;
  std::vector<uint8_t> dormant_;  // the pixels while the handle is freed
  int width_ = 0;
  int height_ = 0;
  bool mono_ = false;
  TPixelFormat pixelFormat_ = pfDevice;
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
  bool ignorePalette_ = false;
  TCanvas* canvas_ = nullptr;
};

class TIcon : public TGraphic {
  BRI_CLASS(TIcon, TGraphic)
 public:
  TIcon();
  ~TIcon() override;
  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // The icon as an HICON of the window manager, made on first use. Setting it adopts
  // the handle.
  HICON Handle();
  void SetHandle(HICON Value);
  bool HandleAllocated() const { return handle_ != nullptr; }
  HICON ReleaseHandle();
  // Only an empty icon takes a size (EInvalidGraphicOperation otherwise).
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;

  // ICO files: the image nearest to 32 x 32 with the most colours is read; an icon read
  // from a file is saved with the file's bytes.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;

  // The icon's pixels (32 bpp) and mask (monochrome, white where transparent); both
  // stay owned by the icon. SetImage copies the bitmaps.
  HBITMAP ImageBitmap() const { return image_; }
  HBITMAP MaskBitmap() const { return mask_; }
  void SetImage(HBITMAP Image, HBITMAP Mask);

 protected:
  bool GetEmpty() override { return image_ == nullptr && handle_ == nullptr; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }

 private:
  void Clear();
  void ImageFromHandle();
  HICON handle_ = nullptr;
  HBITMAP image_ = nullptr;
  HBITMAP mask_ = nullptr;
  int width_ = 32;
  int height_ = 32;
  std::vector<uint8_t> data_;  // the file read, saved back unchanged
};

// Metafiles cannot be drawn on this host. The class keeps the data it reads so that it
// can write it again, and reports the bounds of an enhanced metafile.
class TMetafile : public TGraphic {
  BRI_CLASS(TMetafile, TGraphic)
 public:
  TMetafile() = default;
  void Assign(TPersistent* Source) override;
  void Draw(TCanvas*, const TRect&) override {}
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void SetWidth(int Value) override { width_ = Value; }
  void SetHeight(int Value) override { height_ = Value; }

 protected:
  bool GetEmpty() override { return data_.empty(); }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }

 private:
  std::vector<uint8_t> data_;
  int width_ = 0;
  int height_ = 0;
};

// A holder of one graphic of any registered class.
class TPicture : public TPersistent {
  BRI_CLASS(TPicture, TPersistent)
 public:
  TPicture() = default;
  ~TPicture() override;
  void Assign(TPersistent* Source) override;

  TGraphic* Graphic() const { return graphic_; }
  // Keeps a copy of Value (of the same class); null empties the picture.
  void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap or icon, replacing a graphic of another class.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  TIcon* Icon();
  void SetIcon(TIcon* Value) { SetGraphic(Value); }
  int Width() const;
  int Height() const;

  // The class comes from the extension; an unknown one raises EInvalidGraphic
  // "Unknown picture file extension (.%s)".
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName);

  // File formats: extension without the dot, description, class.
  static void RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                 TGraphicClass GraphicClass);
  static void UnregisterGraphicClass(TGraphicClass AClass);

  // In a form resource a picture is its graphic's class name (a length byte and the
  // characters) followed by the graphic's data, in the binary property "Data".
  void DefineProperties(TFiler* Filer) override;
  TPersistent* GetOwner() override { return owner_; }
  void SetOwner(TPersistent* AOwner) { owner_ = AOwner; }

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) override;
  virtual void Changed(TObject* Sender);

 private:
  friend class TClipboard;
  void ForceType(TGraphicClass GraphicType);
  void Adopt(TGraphic* NewGraphic);
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  TGraphic* graphic_ = nullptr;
  TPersistent* owner_ = nullptr;
};

// Open-dialog filter of the formats of a class and its descendants
// ("All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|..."), the first extension
// registered for exactly that class ("bmp"), and the mask of all of them.
AnsiString GraphicFilter(TGraphicClass GraphicClass);
AnsiString GraphicExtension(TGraphicClass GraphicClass);
AnsiString GraphicFileMask(TGraphicClass GraphicClass);
// The graphic class registered under a class name (without case), or null.
TGraphicClass FindGraphicClass(const AnsiString& ClassName);

// Registers the graphics and image-list classes for form resources, the names of
// colours, cursors and character sets for resources, and the loader of bitmap
// resources of LoadBitmap. The program calls it once at start; later calls do nothing.
void RegisterGraphicsClasses();

// The framework's resource texts used by this unit.
extern const char* const SNoCanvasHandle;    // "Canvas does not allow drawing"
extern const char* const SInvalidBitmap;     // "Bitmap image is not valid"
extern const char* const SInvalidIcon;       // "Icon image is not valid"
extern const char* const SInvalidMetafile;   // "Metafile is not valid"
extern const char* const SChangeIconSize;    // "Cannot change the size of an icon"
extern const char* const SScanLine;          // "Scan line index out of range"
extern const char* const SUnknownExtension;  // "Unknown picture file extension (.%s)"
extern const char* const SResNotFound;       // "Resource %s not found"
