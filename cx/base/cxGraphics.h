// The control library's drawing surface: a canvas wrapper with the library's text
// flags, bands and 3D edges on chosen sides, tiled fills, clip regions and bitmap
// rotation; a region wrapper; two blended system colours of the ultra-flat look.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/vcl/graphics.h"

#include <cstdint>
#include <vector>

BRI_ENUM(TcxBorder, bLeft, bTop, bRight, bBottom)
// Bits 1, 2, 4, 8 (left, top, right, bottom), as the band operations take them.
using TcxBorders = TSet<TcxBorder>;
inline const TcxBorders cxBordersAll{bLeft, bTop, bRight, bBottom};

// Which grid lines a grid view draws.
BRI_ENUM(TcxGridLines, glBoth, glNone, glVertical, glHorizontal)

// What a style yields for drawing; owns neither the bitmap nor the font.
struct TcxViewParameters {
  TBitmap* Bitmap = nullptr;
  TColor Color = clDefault;
  TFont* Font = nullptr;
  TColor TextColor = clDefault;
};

// The library's 16-bit text flags.
using TcxTextFlags = uint16_t;
constexpr TcxTextFlags tfAlignLeft = 1, tfAlignRight = 2, tfAlignHCenter = 4, tfAlignTop = 8, tfAlignBottom = 16,
                       tfAlignVCenter = 32, tfSingleLine = 64, tfDontClip = 128, tfExpandTabs = 256, tfShowPrefix = 512,
                       tfWordBreak = 1024, tfShowEndEllipsis = 2048, tfCalcRectOnly = 4096, tfShowPathEllipsis = 8192;

// DrawText flags for library text flags; ampersands print as themselves unless
// tfShowPrefix, and the bits 16384 and 32768 are ignored.
UINT TextFlagsToDrawTextFlags(TcxTextFlags AFlags);

// How a region combines with another: replace, add, subtract, intersect.
BRI_ENUM(TcxRegionOperation, roSet, roAdd, roSubtract, roIntersect)

class TcxRegion : public TObject {
  BRI_CLASS(TcxRegion, TObject)
 public:
  // The empty rectangle 0, 0, 0, 0.
  TcxRegion();
  // Adopts the handle.
  explicit TcxRegion(HRGN AHandle) : handle_(AHandle) {}
  explicit TcxRegion(const TRect& ABounds);
  TcxRegion(int ALeft, int ATop, int ARight, int ABottom);
  ~TcxRegion() override { DestroyHandle(); }

  HRGN Handle() const { return handle_; }
  void DestroyHandle();
  bool IsEmpty() const;
  // Combines ARegion into this one; with ADestroyRegion the argument is freed after.
  void CombineWith(TcxRegion* ARegion, TcxRegionOperation AOperation, bool ADestroyRegion = true);
  bool SameAs(TcxRegion* ARegion) const;
  bool SameAsHandle(HRGN ARegionHandle) const;
  void Offset(int DX, int DY);

 private:
  HRGN handle_;
};

class TcxCanvas : public TObject {
  BRI_CLASS(TcxCanvas, TObject)
 public:
  // The canvas is its user's, not this object's.
  explicit TcxCanvas(TCanvas* ACanvas) : canvas_(ACanvas) {}

  TCanvas* Canvas() const { return canvas_; }
  TBrush* Brush() const { return canvas_->Brush(); }
  TFont* Font() const { return canvas_->Font(); }
  TPen* Pen() const { return canvas_->Pen(); }
  HDC Handle() const { return canvas_->Handle(); }
  void SetFont(TFont* Value) { canvas_->SetFont(Value); }
  TPoint GetWindowOrg() const;

  void SetPixel(int X, int Y, TColor AColor) { canvas_->SetPixels(X, Y, AColor); }
  void CopyFromCanvas(const TRect& ADestRect, TCanvas* ASourceCanvas, const TRect& ASourceRect) {
    canvas_->CopyRect(ADestRect, ASourceCanvas, ASourceRect);
  }
  void PaintGraphic(int X, int Y, TGraphic* AGraphic) { canvas_->Draw(X, Y, AGraphic); }
  void MoveTo(int X, int Y) { canvas_->MoveTo(X, Y); }
  void LineTo(int X, int Y) { canvas_->LineTo(X, Y); }
  void Polygon(const std::vector<TPoint>& APoints) { canvas_->Polygon(APoints); }
  void Polyline(const std::vector<TPoint>& APoints) { canvas_->Polyline(APoints); }

  // Keeps the platform brush when the colour is unchanged.
  void SetBrushColor(TColor Value);
  void ApplyViewParams(const TcxViewParameters& AParams);

  // Fills R with the brush, or tiles it with ABitmap on a grid anchored at the canvas
  // origin, so the pattern stays put whatever R is.
  void FillAreaOrTile(const TRect& R, TBitmap* ABitmap = nullptr);
  // Bands AWidth wide inside R on the chosen sides; clDefault keeps the brush.
  void FillFrameBands(const TRect& R, TColor AColor, int AWidth, TcxBorders ABorders = cxBordersAll);
  // Left and top in ALeftTopColor, right and bottom in ARightBottomColor; the later
  // sides cover the corners.
  void FillBorderSides(const TRect& R, TColor ALeftTopColor, TColor ARightBottomColor, TcxBorders ABorders,
                       int AWidth = 1);
  void FillBorderedArea(const TRect& R, const TcxViewParameters& AParams, TcxBorders ABorders, TColor ABorderColor,
                        int ABorderWidth);
  void Paint3DEdge(const TRect& R, bool ASunken, bool AOuter, TcxBorders ABorders = cxBordersAll);
  void PaintFocusFrame(const TRect& R);
  void InvertArea(const TRect& R);

  void DrawText(const AnsiString& AText, const TRect& R, TcxTextFlags AFlags, bool AEnabled = true);
  void CalcTextBounds(const AnsiString& AText, TRect& R, TcxTextFlags AFlags);
  TSize GetTextSize(const AnsiString& AText);
  int GetTextWidth(const AnsiString& AText) { return GetTextSize(AText).cx; }
  int GetTextHeight(const AnsiString& AText) { return GetTextSize(AText).cy; }
  int GetFontHeight(TFont* AFont);

  void ExcludeFromClip(const TRect& R);
  void IntersectClip(const TRect& R);
  // The clip region in device coordinates (the whole plane when there is none); the
  // caller owns it.
  TcxRegion* GetClipRegion();
  void SetClipRegion(TcxRegion* ARegion, TcxRegionOperation AOperation, bool ADestroyRegion = true);
  bool IsRectVisible(const TRect& R);

  // Rotation codes: 0 none, 1 a quarter turn counter-clockwise, 2 a quarter turn
  // clockwise, 3 a half turn; AMirror adds a mirror image.
  void RotateBitmap(TBitmap* ABitmap, int ARotation, bool AMirror = false);

 private:
  TCanvas* canvas_;
};

// A canvas on the whole screen: its DC comes when first needed and goes with it.
class TScreenCanvas : public TCanvas {
  BRI_CLASS(TScreenCanvas, TCanvas)
 public:
  TScreenCanvas() = default;
  ~TScreenCanvas() override { FreeHandle(); }

 protected:
  void CreateHandle() override;

 private:
  void FreeHandle();
  HDC dc_ = nullptr;
};

class TcxScreenCanvas : public TcxCanvas {
  BRI_CLASS(TcxScreenCanvas, TcxCanvas)
 public:
  TcxScreenCanvas() : TcxCanvas(new TScreenCanvas) {}
  ~TcxScreenCanvas() override;
};

// The colour the screen shows for AColor.
TColor GetNearestScreenColor(TColor AColor);
// clBtnFace, clHighlight and clWindow mixed by signed percentages, channel by channel;
// clHighlight itself when the button face is black or white.
TColor BlendSystemColors(int AFacePercent, int AHighlightPercent, int AWindowPercent);
// The pressed and the hot button faces of the ultra-flat look.
TColor GetLightSelectionColor();
TColor GetLightBackgroundColor();
