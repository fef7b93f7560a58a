/*
 * Holds caption and gradient settings and computes the colour tables that gradients are painted
 * from. A gradient's NotifyChange rebuilds its table, and its palette if wanted, before the change
 * is passed on, so whoever repaints in answer reads the new colours. The table comes from
 * ColorRamp, run once for two colours or once per neighbouring pair of a colour list. The caption
 * classes share CopyCaption, which leaves the notification to the Assign that called it.
 */
#include "auxlibs/vx/vxcaption.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <algorithm>

namespace {

// Indexed by TVxThreeDStyle, so a new style needs its text at the same position.
const char* const kStyleTexts[] = {"Disabled", "sunken", "raised",  "sunken shadow", "raised shadow", "PColor sunken",
                                   "",         "shadow", "outline", "extrude",       "extrude enh"};
// In the order of TVxGradientStyle, whose value is the index.
const char* const kGradientTexts[] = {"horizontal", "vertical",    "square",       "elliptic",      "top left",
                                      "top right",  "bottom left", "bottom right", "top left diag", "top right diag"};

}  // namespace

// ---------------------------------------------------------------------------------
// TVx3DCaption

void TVx3DCaption::CopyCaption(TVx3DCaption* Source) {
  disabledStyle_ = Source->disabledStyle_;
  lightDepth_ = Source->lightDepth_;
  shadowDepth_ = Source->shadowDepth_;
  lightColor_ = Source->lightColor_;
  shadowColor_ = Source->shadowColor_;
  style_ = Source->style_;
  tracing_ = Source->tracing_;
}

void TVx3DCaption::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TVx3DCaption*>(Source)) {
    CopyCaption(c);
    NotifyChange();
    return;
  }
  TVxObject::Assign(Source);
}

AnsiString TVx3DCaption::SummaryText() { return AnsiString("{") + kStyleTexts[style_] + "}"; }

void TVx3DCaption::Publish(TPublisher<TVx3DCaption>& p) {
  p.Prop("DisabledStyle", &TVx3DCaption::DisabledStyle, &TVx3DCaption::SetDisabledStyle).Default(dsAuto);
  p.Prop("LightDepth", &TVx3DCaption::LightDepth, &TVx3DCaption::SetLightDepth).Default(1);
  p.Prop("ShadowDepth", &TVx3DCaption::ShadowDepth, &TVx3DCaption::SetShadowDepth).Default(1);
  p.Prop("LightColor", &TVx3DCaption::LightColor, &TVx3DCaption::SetLightColor).Default(clBtnHighlight);
  p.Prop("Orientation", &TVx3DCaption::Orientation, &TVx3DCaption::SetOrientation).Default(toTopLeft);
  p.Prop("ShadowColor", &TVx3DCaption::ShadowColor, &TVx3DCaption::SetShadowColor).Default(clBtnShadow);
  p.Prop("Style", &TVx3DCaption::Style, &TVx3DCaption::SetStyle).Default(tdNone);
  p.Prop("Tracing", &TVx3DCaption::Tracing, &TVx3DCaption::SetTracing).Default(0);
}

// ---------------------------------------------------------------------------------
// TVxFxCaption

void TVxFxCaption::SetAngle(TVxAngle Value) {
  if (Value == 360) Value = 0;
  SetProperty(angle_, Value);
}

void TVxFxCaption::SetPosition(Word X, Word Y) {
  const bool was = Updating();
  BeginUpdate();
  SetPosX(X);
  SetPosY(Y);
  if (!was) EndUpdate(false);
}

void TVxFxCaption::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TVxFxCaption*>(Source)) {
    CopyCaption(c);
    posX_ = c->posX_;
    posY_ = c->posY_;
    angle_ = c->angle_;
    NotifyChange();
    return;
  }
  // A plain TVx3DCaption is taken by the base, which copies the shared settings and leaves angle
  // and position alone.
  TVx3DCaption::Assign(Source);
}

AnsiString TVxFxCaption::SummaryText() {
  AnsiString text = TVx3DCaption::SummaryText();
  if (angle_ == 0) return text;
  // With an angle of 90, {sunken} becomes {sunken, rot: 90°}, while {Disabled} loses its word and
  // becomes { rot: 90°}.
  if (text == "{Disabled}") text = "{";
  else text.back() = ',';
  // The degree sign as this system's code page writes it.
  return text + " rot: " + IntToStr(angle_) + "°}";
}

void TVxFxCaption::Publish(TPublisher<TVxFxCaption>& p) {
  p.Prop("Angle", &TVxFxCaption::Angle, &TVxFxCaption::SetAngle).Default(0);
  p.Prop("PosX", &TVxFxCaption::PosX, &TVxFxCaption::SetPosX).Default(0);
  p.Prop("PosY", &TVxFxCaption::PosY, &TVxFxCaption::SetPosY).Default(0);
}

// ---------------------------------------------------------------------------------
// Colour tables

void ColorRamp(TColor Start, TColor End, int Steps, bool First, std::vector<TColor>& Table) {
  if (Steps <= 0) return;
  if (First) Table.clear();
  const TColor s = ColorToRGB(Start), e = ColorToRGB(End);
  const int d = Steps - 1;
  const int k0 = First ? 0 : 1;
  // A later segment of one step would consist of its skipped start alone, so it adds nothing.
  if (d < k0) return;
  // One step would divide by zero: it holds the start colour.
  if (d == 0) {
    Table.push_back(s & 0xFFFFFF);
    return;
  }
  auto channel = [&](int shift, int k) {
    // Multiplying before dividing, with rounding, makes the last step land exactly on the end
    // colour: 0 to 255 in five steps gives 0, 64, 128, 191, 255.
    const int a = (s >> shift) & 0xFF, b = (e >> shift) & 0xFF;
    return a + MulDiv(b - a, k, d);
  };
  for (int k = k0; k <= d; ++k) Table.push_back(RGB(channel(0, k), channel(8, k), channel(16, k)));
}

HPALETTE CreatePaletteFromColors(const std::vector<TColor>& Colors) {
  if (Colors.empty()) return nullptr;
  // LOGPALETTE already contains one entry, so the buffer has room for one more than is filled.
  std::vector<Byte> buffer(sizeof(LOGPALETTE) + Colors.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(Colors.size());
  for (size_t i = 0; i < Colors.size(); ++i) {
    const TColor c = ColorToRGB(Colors[i]);
    lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 4};
  }
  return CreatePalette(lp);
}

TColor BlendColor(TColor Start, TColor End, int Position, int Range) {
  const TColor s = ColorToRGB(Start), e = ColorToRGB(End);
  if (Range == 0) return s & 0xFFFFFF;
  auto channel = [&](int shift) {
    const double a = (s >> shift) & 0xFF, b = (e >> shift) & 0xFF;
    // Worked in floating point and then cut off: halfway from 0 to 255 gives 127. Position is not
    // clamped, so a value outside 0..Range leaves the span between the two colours.
    return static_cast<int>(a + Position * (b - a) / Range);
  };
  return RGB(channel(0), channel(8), channel(16));
}

// ---------------------------------------------------------------------------------
// TVxGradient

TVxGradient::TVxGradient() { RebuildColors(); }

TVxGradient::~TVxGradient() {
  if (palette_) DeleteObject(palette_);
}

void TVxGradient::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  RebuildColors();
  NotifyChange();
}

void TVxGradient::SetColorCount(TVxColorCount Value) {
  // The type holds up to 255, so 0 is stored as 2 and 255 as 236.
  SetProperty(colorCount_, std::clamp<TVxColorCount>(Value, 2, 236));
}

void TVxGradient::SetColorList(const std::vector<TColor>& Value) {
  if (Value == userColors_) return;
  userColors_ = Value;
  NotifyChange();
}

void TVxGradient::RebuildColors() {
  // The old handle dies here, so painting code must fetch Palette() again after a change.
  if (palette_ && DeleteObject(palette_)) palette_ = nullptr;
  colors_.clear();
  if (twoColors_) {
    ColorRamp(color_, endColor_, colorCount_, true, colors_);
  } else if (userColors_.size() > 1) {
    const int n = static_cast<int>(userColors_.size());
    // Whole division over the number of colours: 16 with three colours gives 5 steps, so the first
    // segment adds 5 entries and the second 4. A count below the number of colours gives 0 steps
    // and an empty table, as does a list of fewer than two colours.
    const int steps = colorCount_ / n;
    ColorRamp(userColors_[0], userColors_[1], steps, true, colors_);
    for (int i = 1; i <= n - 2; ++i) ColorRamp(userColors_[i], userColors_[i + 1], steps, false, colors_);
  }
  if (paletteRealize_) palette_ = CreatePaletteFromColors(colors_);
}

void TVxGradient::NotifyChange() {
  RebuildColors();
  TVxObject::NotifyChange();
}

void TVxGradient::Assign(TPersistent* Source) {
  auto* g = dynamic_cast<TVxGradient*>(Source);
  if (!g) {
    TVxObject::Assign(Source);
    return;
  }
  // The fields are set directly within one update, so the table is not rebuilt for each of them.
  BeginUpdate();
  colorCount_ = g->colorCount_;
  color_ = g->color_;
  style_ = g->style_;
  endColor_ = g->endColor_;
  paletteRealize_ = g->paletteRealize_;
  twoColors_ = g->twoColors_;
  userColors_ = g->userColors_;
  EndUpdate(true);
}

AnsiString TVxGradient::SummaryText() {
  return AnsiString(kGradientTexts[style_]) + ", Col: " + IntToStr(colorCount_) +
         (twoColors_ ? ", 2 col mode" : ", mult. col mode");
}

void TVxGradient::DefineProperties(TFiler* Filer) {
  TVxObject::DefineProperties(Filer);
  Filer->DefineProperty(
      "ColorList",
      [this](TReader* r) {
        // The list read replaces the one there: reading a form into an existing object
        // does not double its colours.
        BeginUpdate();
        userColors_.clear();
        r->ReadListBegin();
        while (!r->EndOfList()) userColors_.push_back(r->ReadInteger());
        r->ReadListEnd();
        EndUpdate(true);
      },
      [this](TWriter* w) {
        // The reader above takes integers up to the end marker, so no count is written.
        w->WriteListBegin();
        for (TColor c : userColors_) w->WriteInteger(c);
        w->WriteListEnd();
      },
      !userColors_.empty());
}

void TVxGradient::Publish(TPublisher<TVxGradient>& p) {
  // The defaults repeat the member initialisers in the class, and the two have to be changed
  // together.
  p.Prop("Color", &TVxGradient::Color, &TVxGradient::SetColor).Default(clBlue);
  p.Prop("ColorCount", &TVxGradient::ColorCount, &TVxGradient::SetColorCount).Default(16);
  p.Prop("Style", &TVxGradient::Style, &TVxGradient::SetStyle).Default(gstVertical);
  p.Prop("EndColor", &TVxGradient::EndColor, &TVxGradient::SetEndColor).Default(0);
  p.Prop("PaletteRealize", &TVxGradient::PaletteRealize, &TVxGradient::SetPaletteRealize).Default(0);
  p.Prop("TwoColors", &TVxGradient::TwoColors, &TVxGradient::SetTwoColors).Default(1);
}
