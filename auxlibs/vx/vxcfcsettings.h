// Settings objects with which the library's controls describe how they fill, frame and
// post-process themselves: shape fills and fill objects, bevels, an alpha-blended
// overlay from an image list, bitmap effects, a colour and two control switches. They
// live inside a control, are stored with it and tell it of every change.
#pragma once

#include "auxlibs/vx/vxcaption.h"
#include "auxlibs/vx/vxgraphics.h"
#include "auxlibs/vx/vxlists.h"

BRI_ENUM(TVxFillStyle, sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient)
BRI_ENUM(TVxTileMode, tmNone, tmCenter, tmStretch, tmTile)
BRI_ENUM(TVxFillOption, foFillInner, foQuickDraw, foGrUseBitmap)
using TVxFillOptions = TSet<TVxFillOption>;
// Scoped: the framework's bevel cuts use some of the same names.
enum class TVxBevelStyle : int { bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow };
BRI_ENUM_NAMES(TVxBevelStyle, bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow)
BRI_ENUM(TVxFrameSide, fsBottom, fsLeft, fsRight, fsTop)
using TVxFrameSides = TSet<TVxFrameSide>;
BRI_ENUM(TVxEdgeStyle, etRaisedInner, etRaisedOuter, etSunkenInner, etSunkenOuter, etBump, etEtched, etRaised, etSunken)
BRI_ENUM(TVxBevelMode, bmCustom, bmStandard, bmEdge, bmWindows)
BRI_ENUM(TVxBorderStyle, lsNone, lsSingle, lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt, lsLoweredExt,
         lsFrameInset, lsFrameOffset, lsWindowBorder, lsSingleRaised, lsSingleLowered, lsDoubleRaised, lsDoubleLowered)
using TVxBevelWidth = Byte;   // 0..50
using TVxBorderWidth = Byte;  // 0..255
using TVxBrightness = int;    // -255..255

class TVxShapeFill : public TVxObject {
  BRI_CLASS(TVxShapeFill, TVxObject)
 public:
  TVxShapeFill();
  ~TVxShapeFill() override;

  TBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* Value) { bitmap_->Assign(Value); }
  TVxGradient* Gradient() const { return gradient_; }
  void SetGradient(TVxGradient* Value) { gradient_->Assign(Value); }
  // Filled from an image list by an alpha object.
  TBitmap* ListBitmap() const { return listBitmap_; }
  void SetListBitmap(TBitmap* Value) { listBitmap_->Assign(Value); }
  TVxFillStyle Style() const { return style_; }
  void SetStyle(TVxFillStyle Value) { SetProperty(style_, Value); }
  TVxTileMode TileMode() const { return tileMode_; }
  void SetTileMode(TVxTileMode Value) { SetProperty(tileMode_, Value); }

  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override;
  static void Publish(TPublisher<TVxShapeFill>& p);

 protected:
  TVxFillStyle style_ = sfBrush;

 private:
  TBitmap* bitmap_;
  TVxGradient* gradient_;
  TBitmap* listBitmap_;
  TVxTileMode tileMode_ = tmTile;
};

class TVxFillObject : public TVxShapeFill {
  BRI_CLASS(TVxFillObject, TVxShapeFill)
 public:
  TVxFillObject();
  ~TVxFillObject() override;

  // Alignment and offsets matter only for a bitmap that is not tiled, stretched or
  // centred: only then do their changes notify.
  TVxAlignment Alignment() const { return alignment_; }
  void SetAlignment(TVxAlignment Value) { SetPlacement(alignment_, Value); }
  int OffsetX() const { return offsetX_; }
  void SetOffsetX(int Value) { SetPlacement(offsetX_, Value); }
  int OffsetY() const { return offsetY_; }
  void SetOffsetY(int Value) { SetPlacement(offsetY_, Value); }
  TBrush* Brush() const { return brush_; }
  void SetBrush(TBrush* Value) { brush_->Assign(Value); }
  TVxFillOptions Options() const { return options_; }
  void SetOptions(TVxFillOptions Value) { SetProperty(options_, Value); }

  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TVxFillObject>& p);

 private:
  template <class T>
  void SetPlacement(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    if ((Style() == sfBitmap || Style() == sfBitmapList) && TileMode() == tmNone) NotifyChange();
  }
  TVxAlignment alignment_ = agTopLeft;
  int offsetX_ = 0;
  int offsetY_ = 0;
  TBrush* brush_;
  TVxFillOptions options_ = {foFillInner, foGrUseBitmap};
};

class TVxBevel : public TVxObject {
  BRI_CLASS(TVxBevel, TVxObject)
 public:
  TVxBevel() = default;

  // bvShadow is set on both sides or on neither.
  TVxBevelStyle StyleInner() const { return styleInner_; }
  void SetStyleInner(TVxBevelStyle Value);
  TVxBevelStyle StyleOuter() const { return styleOuter_; }
  void SetStyleOuter(TVxBevelStyle Value);
  TVxBevelWidth WidthInner() const { return widthInner_; }
  void SetWidthInner(TVxBevelWidth Value) { SetProperty(widthInner_, std::min<TVxBevelWidth>(Value, 50)); }
  TVxBevelWidth WidthOuter() const { return widthOuter_; }
  void SetWidthOuter(TVxBevelWidth Value) { SetProperty(widthOuter_, std::min<TVxBevelWidth>(Value, 50)); }
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value) { SetProperty(borderColor_, Value); }
  TColor LightColor() const { return lightColor_; }
  void SetLightColor(TColor Value) { SetProperty(lightColor_, Value); }
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor Value) { SetProperty(shadowColor_, Value); }
  TVxFrameSides BorderSides() const { return borderSides_; }
  void SetBorderSides(TVxFrameSides Value) { SetProperty(borderSides_, Value); }
  TVxBorderWidth BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(TVxBorderWidth Value) { SetProperty(borderWidth_, Value); }
  TVxBorderWidth BorderInnerWidth() const { return borderInnerWidth_; }
  void SetBorderInnerWidth(TVxBorderWidth Value) { SetProperty(borderInnerWidth_, Value); }
  TVxEdgeStyle EdgeStyle() const { return edgeStyle_; }
  void SetEdgeStyle(TVxEdgeStyle Value) { SetProperty(edgeStyle_, Value); }
  TVxBevelMode Mode() const { return mode_; }
  void SetMode(TVxBevelMode Value) { SetProperty(mode_, Value); }
  // Counts only in bmStandard: a change in another mode does not notify.
  TVxBorderStyle StandardStyle() const { return standardStyle_; }
  void SetStandardStyle(TVxBorderStyle Value);
  bool WindowsBorder() const { return windowsBorder_; }

  // The frame's thickness, and with a shadow the space the shadow takes.
  int Extent() const { return extent_; }
  int ShadowExtent() const { return shadowExtent_; }

  void NotifyChange() override;
  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override;
  static void Publish(TPublisher<TVxBevel>& p);

 private:
  void ComputeExtents();
  TVxBevelStyle styleInner_ = TVxBevelStyle::bvNone;
  TVxBevelStyle styleOuter_ = TVxBevelStyle::bvNone;
  TVxBevelWidth widthInner_ = 1;
  TVxBevelWidth widthOuter_ = 1;
  TColor borderColor_ = clBtnFace;
  TColor lightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  TVxFrameSides borderSides_ = {fsBottom, fsLeft, fsRight, fsTop};
  TVxBorderWidth borderWidth_ = 0;
  TVxBorderWidth borderInnerWidth_ = 0;
  TVxEdgeStyle edgeStyle_ = etEtched;
  TVxBevelMode mode_ = bmCustom;
  TVxBorderStyle standardStyle_ = lsSingleLowered;
  bool windowsBorder_ = false;
  int extent_ = 0;
  int shadowExtent_ = 0;
};

// An overlay blended over a control, taken from an image of an image list. The list is
// followed through a change link, so the overlay reloads when the list changes and is
// dropped when the list goes.
class TVxAlphaObject : public TVxObject {
  BRI_CLASS(TVxAlphaObject, TVxObject)
 public:
  TVxAlphaObject();
  ~TVxAlphaObject() override;

  TVxCustomImageList* ImageList() const;
  void SetImageList(TVxCustomImageList* Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int Value);
  float Strength() const { return strength_; }
  void SetStrength(float Value);
  TVxFillObject* FillObject() const { return fillObject_; }
  void SetFillObject(TVxFillObject* Value) { fillObject_->Assign(Value); }
  bool Transparency() const { return transparency_; }

  // The fill object's list bitmap takes the image, or is emptied without one.
  void LoadListBitmap(TObject* Sender = nullptr);
  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override;
  void DefineProperties(TFiler* Filer) override;
  static void Publish(TPublisher<TVxAlphaObject>& p);

 private:
  int imageIndex_ = 0;
  int listIndex_ = 0;
  float strength_ = 0.6f;
  TVxFillObject* fillObject_;
  TVxChangeLink* link_;
  bool transparency_ = false;
};

class TVxBitmapEffectObject : public TVxObject {
  BRI_CLASS(TVxBitmapEffectObject, TVxObject)
 public:
  TVxBitmapEffectObject();
  ~TVxBitmapEffectObject() override;

  TVxAlphaObject* AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(TVxAlphaObject* Value) { alphaBlend_->Assign(Value); }
  // 0 flip vertical, 1 flip horizontal, 2 grey scale, 3 invert, 4 buffered, 5 monochrome.
  bool Flag(int Index) const { return flags_[Index]; }
  void SetFlag(int Index, bool Value);
  bool FlipVertical() const { return flags_[0]; }
  void SetFlipVertical(bool Value) { SetFlag(0, Value); }
  bool FlipHorizontal() const { return flags_[1]; }
  void SetFlipHorizontal(bool Value) { SetFlag(1, Value); }
  bool GrayScale() const { return flags_[2]; }
  void SetGrayScale(bool Value) { SetFlag(2, Value); }
  bool Invert() const { return flags_[3]; }
  void SetInvert(bool Value) { SetFlag(3, Value); }
  bool Buffered() const { return flags_[4]; }
  void SetBuffered(bool Value) { SetFlag(4, Value); }
  TVxBrightness Brightness() const { return brightness_; }
  void SetBrightness(TVxBrightness Value);
  // Present exactly while Buffered is on.
  TBitmap* Buffer() const { return buffer_; }
  bool BufferValid() const { return bufferValid_; }
  void InvalidateBuffer() { bufferValid_ = false; }

  void ChildChanged(TObject* Sender) override;
  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override;
  static void Publish(TPublisher<TVxBitmapEffectObject>& p);

 private:
  TVxAlphaObject* alphaBlend_;
  bool flags_[6] = {};
  TVxBrightness brightness_ = 0;
  TBitmap* buffer_ = nullptr;
  bool bufferValid_ = false;
};

class TVxColorObject : public TVxObject {
  BRI_CLASS(TVxColorObject, TVxObject)
 public:
  TVxColorObject() = default;
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { SetProperty(color_, Value); }
  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override { return ColorToString(color_); }
  static void Publish(TPublisher<TVxColorObject>& p);

 private:
  TColor color_ = clBtnFace;
};

class TVxCtlSettings : public TVxObject {
  BRI_CLASS(TVxCtlSettings, TVxObject)
 public:
  TVxCtlSettings() = default;
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value) { SetProperty(transparent_, Value); }
  bool CtlXP() const { return ctlXP_; }
  void SetCtlXP(bool Value) { SetProperty(ctlXP_, Value); }
  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override;
  static void Publish(TPublisher<TVxCtlSettings>& p);

 private:
  bool transparent_ = false;
  bool ctlXP_ = true;
};

// Painting with the settings: a fill into a rectangle, and a bevel around one (the
// rectangle shrinks by the bevel's extent).
void DrawShapeFill(TCanvas* Canvas, const TRect& Rect, TVxShapeFill* Fill);
void DrawGradient(TCanvas* Canvas, const TRect& Rect, TVxGradient* Gradient);
void DrawBevel(TCanvas* Canvas, TRect& Rect, TVxBevel* Bevel);

void StartVxCFCSettingObject();
void FinishVxCFCSettingObject();

// The library's named control states: for each, per flag (Focused, MouseAbove, Down,
// Modified, ReadOnly, WrongData, Disabled) 0 any, 1 set, 2 clear.
struct TVxStateEntry {
  Byte Conditions[7];
  AnsiString Name;
};
extern const char* const VxStateFlagNames[7];
const std::vector<TVxStateEntry>& VxStateList();
void StartVxStates();
void FinishVxStates();
