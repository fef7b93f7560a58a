// Settings objects a control owns and publishes: how a caption is drawn with light and
// shadow copies (TVx3DCaption), turned and placed (TVxFxCaption), and a colour gradient
// with the table of colours (and optionally a palette) that painting code walks.
#pragma once

#include "auxlibs/vx/vxobject.h"
#include "platform/vcl/graphics.h"

#include <vector>

BRI_ENUM(TVxDisabledStyle, dsAuto, dsStandard, ds3d, dsNone)
BRI_ENUM(TVxThreeDOrientation, toBottomLeft, toBottomRight, toTopLeft, toTopRight)
BRI_ENUM(TVxThreeDStyle, tdNone, tdSunken, tdRaised, tdSunkenShadow, tdRaisedShadow, tdPColorSunken, tdPColorRaised,
         tdShadow, tdOutline, tdExtrude, tdExtrudeEnh)
BRI_ENUM(TVxGradientStyle, gstHorizontal, gstVertical, gstSquare, gstElliptic, gstTopLeft, gstTopRight, gstBottomLeft,
         gstBottomRight, gstTopLeftDiagonal, gstTopRightDiagonal)

using TVxAngle = Word;       // 0..360 degrees
using TVxColorCount = Byte;  // 2..236

class TVx3DCaption : public TVxObject {
  BRI_CLASS(TVx3DCaption, TVxObject)
 public:
  TVx3DCaption() = default;

  TVxDisabledStyle DisabledStyle() const { return disabledStyle_; }
  void SetDisabledStyle(TVxDisabledStyle Value) { SetProperty(disabledStyle_, Value); }
  Byte LightDepth() const { return lightDepth_; }
  void SetLightDepth(Byte Value) { SetProperty(lightDepth_, Value); }
  Byte ShadowDepth() const { return shadowDepth_; }
  void SetShadowDepth(Byte Value) { SetProperty(shadowDepth_, Value); }
  TColor LightColor() const { return lightColor_; }
  void SetLightColor(TColor Value) { SetProperty(lightColor_, Value); }
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor Value) { SetProperty(shadowColor_, Value); }
  TVxThreeDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TVxThreeDOrientation Value) { SetProperty(orientation_, Value); }
  TVxThreeDStyle Style() const { return style_; }
  void SetStyle(TVxThreeDStyle Value) { SetProperty(style_, Value); }
  // Extra space between characters, in pixels.
  int Tracing() const { return tracing_; }
  void SetTracing(int Value) { SetProperty(tracing_, Value); }

  // Copies everything but Orientation.
  void Assign(TPersistent* Source) override;
  // "{sunken}" and the like.
  AnsiString SummaryText() override;

  static void Publish(TPublisher<TVx3DCaption>& p);

 protected:
  void CopyCaption(TVx3DCaption* Source);

 private:
  TVxDisabledStyle disabledStyle_ = dsAuto;
  Byte lightDepth_ = 1;
  Byte shadowDepth_ = 1;
  TColor lightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  TVxThreeDOrientation orientation_ = toTopLeft;
  TVxThreeDStyle style_ = tdNone;
  int tracing_ = 0;
};

class TVxFxCaption : public TVx3DCaption {
  BRI_CLASS(TVxFxCaption, TVx3DCaption)
 public:
  TVxFxCaption() = default;

  TVxAngle Angle() const { return angle_; }
  // 360 is kept as 0.
  void SetAngle(TVxAngle Value);
  Word PosX() const { return posX_; }
  void SetPosX(Word Value) { SetProperty(posX_, Value); }
  Word PosY() const { return posY_; }
  void SetPosY(Word Value) { SetProperty(posY_, Value); }
  // Both at once, telling nobody.
  void SetPosition(Word X, Word Y);

  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override;

  static void Publish(TPublisher<TVxFxCaption>& p);

 private:
  TVxAngle angle_ = 0;
  Word posX_ = 0;
  Word posY_ = 0;
};

class TVxGradient : public TVxObject {
  BRI_CLASS(TVxGradient, TVxObject)
 public:
  TVxGradient();
  ~TVxGradient() override;

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TVxColorCount ColorCount() const { return colorCount_; }
  // Kept within 2..236.
  void SetColorCount(TVxColorCount Value);
  TVxGradientStyle Style() const { return style_; }
  void SetStyle(TVxGradientStyle Value) { SetProperty(style_, Value); }
  TColor EndColor() const { return endColor_; }
  void SetEndColor(TColor Value) { SetProperty(endColor_, Value); }
  bool PaletteRealize() const { return paletteRealize_; }
  void SetPaletteRealize(bool Value) { SetProperty(paletteRealize_, Value); }
  bool TwoColors() const { return twoColors_; }
  void SetTwoColors(bool Value) { SetProperty(twoColors_, Value); }

  // The colours used when TwoColors is off ("ColorList" in the form resource).
  const std::vector<TColor>& ColorList() const { return userColors_; }
  void SetColorList(const std::vector<TColor>& Value);
  // The computed table painting code walks, and its palette when PaletteRealize is on.
  const std::vector<TColor>& Colors() const { return colors_; }
  HPALETTE Palette() const { return palette_; }
  void RebuildColors();

  void NotifyChange() override;
  void Assign(TPersistent* Source) override;
  AnsiString SummaryText() override;
  void DefineProperties(TFiler* Filer) override;

  static void Publish(TPublisher<TVxGradient>& p);

 private:
  TColor color_ = clBlue;
  TVxColorCount colorCount_ = 16;
  TVxGradientStyle style_ = gstVertical;
  TColor endColor_ = clBlack;
  bool paletteRealize_ = false;
  bool twoColors_ = true;
  std::vector<TColor> userColors_;
  std::vector<TColor> colors_;
  HPALETTE palette_ = nullptr;
};

// Steps colours from Start to End inclusive (a later segment, First false, skips its
// start, which the previous one ended with). A single step holds the start colour.
void ColorRamp(TColor Start, TColor End, int Steps, bool First, std::vector<TColor>& Table);
// A palette of one entry per colour; null for no colours.
HPALETTE CreatePaletteFromColors(const std::vector<TColor>& Colors);
// Each channel Start + Position * (End - Start) / Range, truncated.
TColor BlendColor(TColor Start, TColor End, int Position, int Range);
