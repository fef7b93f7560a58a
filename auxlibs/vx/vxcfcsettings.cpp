/*
 * Holds the settings objects for fills, bevels, alpha blending and bitmap effects, and paints
 * gradients, fills and bevels from them. Compound objects own their parts and listen to them, so a
 * change deep down, say in a gradient's colour, climbs through the owners' ChildChanged. The
 * painting functions read computed results, the gradient's colour table and the bevel's extents,
 * which NotifyChange keeps current. DrawBevel and ComputeExtents describe the same layout and have
 * to be changed together. The state list at the end exists between StartVxStates and
 * FinishVxStates.
 */
#include "auxlibs/vx/vxcfcsettings.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const char* const kBooleanNames[] = {"False", "True"};
// Indexed by the fill style's value, so the order has to follow that enumeration; kModeTexts
// depends on the bevel mode in the same way.
const char* const kFillTexts[] = {"Disabled", "BitmapBrush", "Brush", "Bitmap", "BitmapList", "Gradient"};
const char* const kModeTexts[] = {"Custom style", "Standard style", "Edged style", "Windows style"};

using BS = TVxBevelStyle;

// Hooks a sub-object's change callback to its owner's ChildChanged.
template <class Owner, class Sub>
Sub* Owned(Owner* owner, Sub* sub) {
  // The owner must clear this callback before it frees the part, as the destructors below do.
  sub->OnChange = TNotifyEvent(owner, &Owner::ChildChanged);
  return sub;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TVxShapeFill

TVxShapeFill::TVxShapeFill()
    : bitmap_(Owned(this, new TBitmap)),
      gradient_(Owned(this, new TVxGradient)),
      listBitmap_(Owned(this, new TBitmap)) {}

TVxShapeFill::~TVxShapeFill() {
  // Unhooked first, so that nothing the parts do while being freed can call back into an owner
  // that is half destroyed.
  bitmap_->OnChange = nullptr;
  gradient_->OnChange = nullptr;
  listBitmap_->OnChange = nullptr;
  FreeAndNil(bitmap_);
  FreeAndNil(gradient_);
  FreeAndNil(listBitmap_);
}

void TVxShapeFill::Assign(TPersistent* Source) {
  if (Source == this) return;
  auto* f = dynamic_cast<TVxShapeFill*>(Source);
  if (!f) {
    TVxObject::Assign(Source);
    return;
  }
  BeginUpdate();
  // Contents are copied into this object's own parts; the pointers stay, and with them the
  // callbacks set by Owned.
  bitmap_->Assign(f->bitmap_);
  listBitmap_->Assign(f->listBitmap_);
  gradient_->Assign(f->gradient_);
  style_ = f->style_;
  tileMode_ = f->tileMode_;
  EndUpdate(true);
}

AnsiString TVxShapeFill::SummaryText() { return AnsiString("{") + kFillTexts[style_] + "}"; }

void TVxShapeFill::Publish(TPublisher<TVxShapeFill>& p) {
  p.Object("Bitmap", &TVxShapeFill::Bitmap);
  p.Object("Gradient", &TVxShapeFill::Gradient);
  p.Prop("Style", &TVxShapeFill::Style, &TVxShapeFill::SetStyle).Default(sfBrush);
  p.Prop("TileMode", &TVxShapeFill::TileMode, &TVxShapeFill::SetTileMode).Default(tmTile);
}

// ---------------------------------------------------------------------------------
// TVxFillObject

TVxFillObject::TVxFillObject() : brush_(new TBrush) {
  BeginUpdate();
  // A fill object starts disabled, whereas the base class publishes sfBrush as its default; hence
  // Publish below declares Style a second time.
  SetStyle(sfNone);
  SetAlignment(agTopLeft);
  EndUpdate(false);
  brush_->OnChange = TNotifyEvent(this, &TVxFillObject::ChildChanged);
}

TVxFillObject::~TVxFillObject() {
  brush_->OnChange = nullptr;
  FreeAndNil(brush_);
}

void TVxFillObject::Assign(TPersistent* Source) {
  if (Source == this) return;
  auto* f = dynamic_cast<TVxFillObject*>(Source);
  if (!f) {
    TVxShapeFill::Assign(Source);
    return;
  }
  BeginUpdate();
  brush_->Assign(f->brush_);
  options_ = f->options_;
  Bitmap()->Assign(f->Bitmap());
  ListBitmap()->Assign(f->ListBitmap());
  Gradient()->Assign(f->Gradient());
  SetStyle(f->Style());
  SetTileMode(f->TileMode());
  EndUpdate(true);
}

void TVxFillObject::Publish(TPublisher<TVxFillObject>& p) {
  p.Prop("Alignment", &TVxFillObject::Alignment, &TVxFillObject::SetAlignment).Default(agTopLeft);
  p.Prop("OffsetX", &TVxFillObject::OffsetX, &TVxFillObject::SetOffsetX).Default(0);
  p.Prop("OffsetY", &TVxFillObject::OffsetY, &TVxFillObject::SetOffsetY).Default(0);
  p.Object("Brush", &TVxFillObject::Brush);
  p.Prop("Options", &TVxFillObject::Options, &TVxFillObject::SetOptions)
      .Default(static_cast<int64_t>(TVxFillOptions{foFillInner, foGrUseBitmap}.Mask()));
  p.Prop("Style", &TVxFillObject::Style, &TVxFillObject::SetStyle).Default(sfNone);
}

// ---------------------------------------------------------------------------------
// TVxBevel

void TVxBevel::SetStyleInner(TVxBevelStyle Value) {
  if (Value == styleInner_) return;
  // The two style setters keep bvShadow on both sides or on neither. Choosing it inside sets the
  // outside too; going from there to bvLowered leaves the outside at bvNone. The other side is
  // cleared before the new value is stored, so one call is enough to leave the shadow.
  if (styleInner_ == BS::bvShadow) styleOuter_ = BS::bvNone;
  styleInner_ = Value;
  if (Value == BS::bvShadow) styleOuter_ = BS::bvShadow;
  NotifyChange();
}

void TVxBevel::SetStyleOuter(TVxBevelStyle Value) {
  if (Value == styleOuter_) return;
  if (styleOuter_ == BS::bvShadow) styleInner_ = BS::bvNone;
  styleOuter_ = Value;
  if (Value == BS::bvShadow) styleInner_ = BS::bvShadow;
  NotifyChange();
}

void TVxBevel::SetStandardStyle(TVxBorderStyle Value) {
  if (Value == standardStyle_) return;
  standardStyle_ = Value;
  // In the other modes the style is stored without a notice, since neither the extents nor
  // DrawBevel read it there.
  if (mode_ == bmStandard) NotifyChange();
}

void TVxBevel::ComputeExtents() {
  // A frame style is followed by one contrasting line that BevelPart draws, hence the extra pixel.
  auto framed = [](BS s) { return s == BS::bvFrameLowered || s == BS::bvFrameRaised ? 1 : 0; };
  switch (mode_) {
    case bmCustom:
      if (styleInner_ == BS::bvShadow) {
        // The shadow itself is left out of extent_ and counted in shadowExtent_: with widths 1
        // inside and 3 outside and an inner border of 2, they come to 3 and 6.
        extent_ = widthInner_ + borderInnerWidth_;
      } else {
        // For example a border of 2, bvLowered outside and bvFrameRaised inside, both 1 wide, give
        // 2 + 1 + (1 + 1) = 5 when there is no inner border.
        extent_ = borderWidth_ + borderInnerWidth_;
        if (styleOuter_ != BS::bvNone) extent_ += widthOuter_ + framed(styleOuter_);
        if (styleInner_ != BS::bvNone) extent_ += widthInner_ + framed(styleInner_);
      }
      break;
    case bmStandard: extent_ = BorderStyleWidth(standardStyle_) + borderInnerWidth_; break;
    // DrawBevel steps in by the same two pixels on every side, even if the edge is drawn along one
    // side alone.
    case bmEdge: extent_ = (borderSides_.Empty() ? 0 : 2) + borderInnerWidth_; break;
    case bmWindows: extent_ = windowsBorder_ ? 0 : borderInnerWidth_ + 2; break;
  }
  shadowExtent_ =
      mode_ == bmCustom && styleOuter_ == BS::bvShadow ? widthInner_ + widthOuter_ + borderInnerWidth_ : extent_;
}

void TVxBevel::NotifyChange() {
  // Computed before the notice goes out, because a listener may lay itself out by these values at
  // once.
  ComputeExtents();
  TVxObject::NotifyChange();
}

void TVxBevel::Assign(TPersistent* Source) {
  auto* b = dynamic_cast<TVxBevel*>(Source);
  if (!b) {
    TVxObject::Assign(Source);
    return;
  }
  if (b == this) return;
  styleInner_ = b->styleInner_;
  styleOuter_ = b->styleOuter_;
  widthInner_ = b->widthInner_;
  widthOuter_ = b->widthOuter_;
  borderColor_ = b->borderColor_;
  lightColor_ = b->lightColor_;
  shadowColor_ = b->shadowColor_;
  borderSides_ = b->borderSides_;
  borderWidth_ = b->borderWidth_;
  borderInnerWidth_ = b->borderInnerWidth_;
  edgeStyle_ = b->edgeStyle_;
  mode_ = b->mode_;
  standardStyle_ = b->standardStyle_;
  windowsBorder_ = b->windowsBorder_;
  NotifyChange();
}

AnsiString TVxBevel::SummaryText() { return AnsiString("{") + kModeTexts[mode_] + "}"; }

void TVxBevel::Publish(TPublisher<TVxBevel>& p) {
  p.Prop("StyleInner", &TVxBevel::StyleInner, &TVxBevel::SetStyleInner).Default(bvNone);
  p.Prop("StyleOuter", &TVxBevel::StyleOuter, &TVxBevel::SetStyleOuter).Default(bvNone);
  p.Prop("WidthInner", &TVxBevel::WidthInner, &TVxBevel::SetWidthInner).Default(1);
  p.Prop("WidthOuter", &TVxBevel::WidthOuter, &TVxBevel::SetWidthOuter).Default(1);
  p.Prop("BorderColor", &TVxBevel::BorderColor, &TVxBevel::SetBorderColor).Default(clBtnFace);
  p.Prop("LightColor", &TVxBevel::LightColor, &TVxBevel::SetLightColor).Default(clBtnHighlight);
  p.Prop("ShadowColor", &TVxBevel::ShadowColor, &TVxBevel::SetShadowColor).Default(clBtnShadow);
  p.Prop("BorderSides", &TVxBevel::BorderSides, &TVxBevel::SetBorderSides)
      .Default(static_cast<int64_t>(TVxFrameSides{fsBottom, fsLeft, fsRight, fsTop}.Mask()));
  p.Prop("BorderWidth", &TVxBevel::BorderWidth, &TVxBevel::SetBorderWidth).Default(0);
  p.Prop("BorderInnerWidth", &TVxBevel::BorderInnerWidth, &TVxBevel::SetBorderInnerWidth).Default(0);
  p.Prop("EdgeStyle", &TVxBevel::EdgeStyle, &TVxBevel::SetEdgeStyle).Default(etEtched);
  p.Prop("Mode", &TVxBevel::Mode, &TVxBevel::SetMode);
  p.Prop("StandardStyle", &TVxBevel::StandardStyle, &TVxBevel::SetStandardStyle).Default(lsSingleLowered);
}

// ---------------------------------------------------------------------------------
// TVxAlphaObject

TVxAlphaObject::TVxAlphaObject() : fillObject_(Owned(this, new TVxFillObject)), link_(new TVxChangeLink) {
  // The link calls back when the list it is registered with reports a change, so ListBitmap
  // follows edits to the list.
  link_->OnChange = TNotifyEvent(this, &TVxAlphaObject::LoadListBitmap);
}

TVxAlphaObject::~TVxAlphaObject() {
  // Silenced before it is freed, as LoadListBitmap would otherwise write into a fill object on its
  // way out.
  link_->OnChange = nullptr;
  FreeAndNil(link_);
  fillObject_->OnChange = nullptr;
  FreeAndNil(fillObject_);
}

// The link's sender is the one place where the list is remembered; a sender of another controller
// type reads as no list.
TVxCustomImageList* TVxAlphaObject::ImageList() const { return dynamic_cast<TVxCustomImageList*>(link_->Sender()); }

void TVxAlphaObject::SetImageList(TVxCustomImageList* Value) {
  // Leaving the old list first keeps the link with one sender at a time. LoadListBitmap reads the
  // list back through the link, so it has to come last.
  if (TVxBaseController* old = link_->Sender()) old->UnregisterChanges(link_);
  if (Value) Value->RegisterChanges(link_);
  LoadListBitmap();
}

void TVxAlphaObject::SetImageIndex(int Value) {
  imageIndex_ = Value;
  LoadListBitmap();
}

void TVxAlphaObject::SetListIndex(int Value) {
  listIndex_ = Value;
  LoadListBitmap();
}

void TVxAlphaObject::SetStrength(float Value) {
  if (Value == strength_) return;
  strength_ = Value;
  ChildChanged(this);
}

void TVxAlphaObject::LoadListBitmap(TObject* /*Sender*/) {
  TVxCustomImageList* list = ImageList();
  // Without a list, or with an index the list does not accept, the bitmap is emptied, so no
  // earlier image stays behind.
  if (list && list->IsValidImage(listIndex_, imageIndex_))
    list->GetImage(listIndex_, imageIndex_, fillObject_->ListBitmap());
  else fillObject_->ListBitmap()->Assign(nullptr);
  ChildChanged(fillObject_);
}

void TVxAlphaObject::Assign(TPersistent* Source) {
  auto* a = dynamic_cast<TVxAlphaObject*>(Source);
  if (!a) {
    TVxObject::Assign(Source);
    return;
  }
  if (a == this) return;
  fillObject_->Assign(a->fillObject_);
  transparency_ = a->transparency_;
  strength_ = a->strength_;
  // The indexes go in as plain fields, so the single load inside SetImageList already uses them.
  imageIndex_ = a->imageIndex_;
  listIndex_ = a->listIndex_;
  // Through the setter: the copy follows the list as the original does.
  SetImageList(a->ImageList());
}

AnsiString TVxAlphaObject::SummaryText() {
  if (fillObject_->Style() == sfNone) return "{Disabled}";
  const char* kind = "";
  switch (fillObject_->Style()) {
    case sfBrush: kind = "brush"; break;
    case sfBitmap:
    case sfBitmapList: kind = "bmp"; break;
    case sfGradient: kind = "grad"; break;
    default: break;
  }
  // For a gradient at the strength 0.6 this reads {Enabled (grad), strength: 0.600}.
  return AnsiString("{Enabled (") + kind + "), strength: " + FloatToStrF(strength_, ffFixed, 5, 3) + "}";
}

void TVxAlphaObject::DefineProperties(TFiler* Filer) {
  TVxObject::DefineProperties(Filer);
  Filer->DefineProperty(
      "Internal", [this](TReader* r) { SetImageList(ReadListReference(r)); },
      [this](TWriter* w) { WriteListReference(w, ImageList()); }, IsGlobalList(ImageList()));
}

void TVxAlphaObject::Publish(TPublisher<TVxAlphaObject>& p) {
  // A list goes out by one of two ways: a global one through the Internal property above, another
  // as an ordinary component reference here. The two conditions exclude each other, so no list is
  // written twice.
  p.Reference("ImageList", &TVxAlphaObject::ImageList, &TVxAlphaObject::SetImageList).Stored([](TObject* o) {
    TVxCustomImageList* list = static_cast<TVxAlphaObject*>(o)->ImageList();
    return list && !IsGlobalList(list);
  });
  p.Prop("ImageIndex", &TVxAlphaObject::ImageIndex, &TVxAlphaObject::SetImageIndex).Default(0);
  p.Prop("ListIndex", &TVxAlphaObject::ListIndex, &TVxAlphaObject::SetListIndex).Default(0);
  p.Prop("Strength", &TVxAlphaObject::Strength, &TVxAlphaObject::SetStrength).Stored([](TObject* o) {
    // A float cannot hold 0.6 exactly, so the value is compared in whole millionths: 0.6 becomes
    // 600000 and is not stored, 0.5 becomes 500000 and is.
    return std::lround(static_cast<TVxAlphaObject*>(o)->Strength() * 1000000.0) != 600000;
  });
  p.Object("FillObject", &TVxAlphaObject::FillObject);
}

// ---------------------------------------------------------------------------------
// TVxBitmapEffectObject

TVxBitmapEffectObject::TVxBitmapEffectObject() : alphaBlend_(Owned(this, new TVxAlphaObject)) {}

TVxBitmapEffectObject::~TVxBitmapEffectObject() {
  alphaBlend_->OnChange = nullptr;
  FreeAndNil(alphaBlend_);
  FreeAndNil(buffer_);
}

void TVxBitmapEffectObject::SetFlag(int Index, bool Value) {
  if (Index < 0 || Index > 5 || flags_[Index] == Value) return;
  flags_[Index] = Value;
  // Flag 4 governs the buffer: the bitmap is made when the flag is set and freed when it is
  // cleared, and a new one counts as invalid because nothing has been drawn into it.
  if (Index == 4) {
    bufferValid_ = false;
    if (Value) buffer_ = new TBitmap;
    else FreeAndNil(buffer_);
  }
  ChildChanged(this);
}

void TVxBitmapEffectObject::SetBrightness(TVxBrightness Value) {
  // Clamped before the comparison, so 300 on top of 255 is no change and raises no notice.
  Value = std::clamp(Value, -255, 255);
  if (Value == brightness_) return;
  brightness_ = Value;
  ChildChanged(this);
}

void TVxBitmapEffectObject::ChildChanged(TObject* Sender) {
  TVxObject::ChildChanged(Sender);
  // SetFlag, SetBrightness and the alpha object's callback all pass through this override, so a
  // change from any of them also reaches the buffer.
  InvalidateBuffer();
}

void TVxBitmapEffectObject::Assign(TPersistent* Source) {
  auto* e = dynamic_cast<TVxBitmapEffectObject*>(Source);
  if (!e) {
    TVxObject::Assign(Source);
    return;
  }
  if (e == this) return;
  for (int i = 0; i < 4; ++i) flags_[i] = e->flags_[i];
  brightness_ = e->brightness_;
  // Through the setter, so this object gets a buffer bitmap of its own instead of a copied
  // pointer.
  SetBuffered(e->Buffered());
  alphaBlend_->Assign(e->alphaBlend_);
}

AnsiString TVxBitmapEffectObject::SummaryText() {
  AnsiString list;
  auto add = [&](bool on, const char* text) {
    if (!on) return;
    if (!list.empty()) list += ",";
    list += text;
  };
  add(alphaBlend_->FillObject()->Style() != sfNone, "alpha");
  add(flags_[0], "FV");
  add(flags_[1], "FH");
  add(flags_[2], "GS");
  add(flags_[3], "INV");
  add(brightness_ != 0, "B");
  // Flag 0 together with a brightness gives {FV,B}; with nothing on it reads {Disabled}.
  return "{" + (list.empty() ? AnsiString("Disabled") : list) + "}";
}

void TVxBitmapEffectObject::Publish(TPublisher<TVxBitmapEffectObject>& p) {
  p.Object("AlphaBlend", &TVxBitmapEffectObject::AlphaBlend);
  p.Prop("FlipVertical", &TVxBitmapEffectObject::FlipVertical, &TVxBitmapEffectObject::SetFlipVertical).Default(0);
  p.Prop("FlipHorizontal", &TVxBitmapEffectObject::FlipHorizontal, &TVxBitmapEffectObject::SetFlipHorizontal)
      .Default(0);
  p.Prop("GrayScale", &TVxBitmapEffectObject::GrayScale, &TVxBitmapEffectObject::SetGrayScale).Default(0);
  p.Prop("Invert", &TVxBitmapEffectObject::Invert, &TVxBitmapEffectObject::SetInvert).Default(0);
  p.Prop("Buffered", &TVxBitmapEffectObject::Buffered, &TVxBitmapEffectObject::SetBuffered).Default(0);
  p.Prop("Brightness", &TVxBitmapEffectObject::Brightness, &TVxBitmapEffectObject::SetBrightness).Default(0);
}

// ---------------------------------------------------------------------------------
// TVxColorObject and TVxCtlSettings

void TVxColorObject::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TVxColorObject*>(Source)) {
    color_ = c->color_;
    NotifyChange();
    return;
  }
  TVxObject::Assign(Source);
}

void TVxColorObject::Publish(TPublisher<TVxColorObject>& p) {
  p.Prop("Color", &TVxColorObject::Color, &TVxColorObject::SetColor).Default(clBtnFace);
}

void TVxCtlSettings::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TVxCtlSettings*>(Source)) {
    transparent_ = c->transparent_;
    ctlXP_ = c->ctlXP_;
    NotifyChange();
    return;
  }
  TVxObject::Assign(Source);
}

AnsiString TVxCtlSettings::SummaryText() {
  return AnsiString("Transp.: ") + kBooleanNames[transparent_] + ", CtlXP: " + kBooleanNames[ctlXP_];
}

void TVxCtlSettings::Publish(TPublisher<TVxCtlSettings>& p) {
  p.Prop("Transparent", &TVxCtlSettings::Transparent, &TVxCtlSettings::SetTransparent).Default(0);
  p.Prop("CtlXP", &TVxCtlSettings::CtlXP, &TVxCtlSettings::SetCtlXP).Default(1);
}

void StartVxCFCSettingObject() {
  RegisterClasses({TVxBevel::StaticClass(), TVx3DCaption::StaticClass(), TVxFxCaption::StaticClass(),
                   TVxFillObject::StaticClass(), TFont::StaticClass(), TVxBitmapEffectObject::StaticClass(),
                   TVxColorObject::StaticClass(), TVxCtlSettings::StaticClass()});
}

void FinishVxCFCSettingObject() {}

// ---------------------------------------------------------------------------------
// Painting with the settings

void DrawGradient(TCanvas* Canvas, const TRect& Rect, TVxGradient* Gradient) {
  const std::vector<TColor>& colours = Gradient->Colors();
  const int w = Rect.Width(), h = Rect.Height();
  // The table is empty for a colour list that RebuildColors could not spread, and then nothing is
  // painted.
  if (colours.empty() || w <= 0 || h <= 0) return;
  const int n = static_cast<int>(colours.size());
  TOwned<TBitmap> image = MakeOwned<TBitmap>();
  image->SetPixelFormat(pf32bit);
  image->SetSize(w, h);
  const TVxGradientStyle style = Gradient->Style();
  for (int y = 0; y < h; ++y) {
    // Fetched for each row, because a bitmap's rows may be stored bottom up.
    auto* row = static_cast<uint32_t*>(image->ScanLine(y));
    for (int x = 0; x < w; ++x) {
      // How far along the gradient the pixel lies, 0 to 1.
      const double fx = (x + 0.5) / w, fy = (y + 0.5) / h;
      const double cx = std::abs(fx - 0.5) * 2, cy = std::abs(fy - 0.5) * 2;
      double t = 0;
      switch (style) {
        case gstHorizontal: t = fx; break;
        case gstVertical: t = fy; break;
        case gstSquare: t = std::max(cx, cy); break;
        // The corners lie beyond 1 and are cut back to the last colour.
        case gstElliptic: t = std::min(1.0, std::sqrt(cx * cx + cy * cy)); break;
        // The larger distance wins, so the bands are L-shaped and the start colour sits at the
        // named corner.
        case gstTopLeft: t = std::max(fx, fy); break;
        case gstTopRight: t = std::max(1 - fx, fy); break;
        case gstBottomLeft: t = std::max(fx, 1 - fy); break;
        case gstBottomRight: t = std::max(1 - fx, 1 - fy); break;
        // The mean gives straight slanting bands, from 0 at the named corner to 1 at the opposite
        // one.
        case gstTopLeftDiagonal: t = (fx + fy) / 2; break;
        case gstTopRightDiagonal: t = (1 - fx + fy) / 2; break;
      }
      // With 16 colours the range splits into 16 equal parts: 0.5 picks entry 8. The elliptic
      // style can reach exactly 1, which would give 16, so the index stops at 15.
      const TColor c = ColorToRGB(colours[static_cast<size_t>(std::min(n - 1, static_cast<int>(t * n)))]);
      // A TColor keeps red in its low byte but the bitmap's pixel keeps blue there, so the
      // channels are swapped: clBlue, 0xFF0000, is written as 0xFF0000FF.
      row[x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  Canvas->CopyRect(Rect, image->Canvas(), TRect(0, 0, w, h));
}

void DrawShapeFill(TCanvas* Canvas, const TRect& Rect, TVxShapeFill* Fill) {
  if (IsRectEmpty(Rect)) return;
  // Null for a plain TVxShapeFill, which then paints with the canvas's current brush and aligns a
  // bitmap top left without an offset.
  auto* fillObject = dynamic_cast<TVxFillObject*>(Fill);
  switch (Fill->Style()) {
    case sfNone: return;
    case sfBrush:
      if (fillObject) Canvas->Brush()->Assign(fillObject->Brush());
      Canvas->FillRect(Rect);
      return;
    case sfBrushBitmap:
      Canvas->Brush()->SetBitmap(Fill->Bitmap());
      Canvas->FillRect(Rect);
      // Taken off again, since the bitmap belongs to the fill and the canvas may outlive it.
      Canvas->Brush()->SetBitmap(nullptr);
      return;
    case sfGradient: DrawGradient(Canvas, Rect, Fill->Gradient()); return;
    case sfBitmap:
    case sfBitmapList: {
      TBitmap* bitmap = Fill->Style() == sfBitmap ? Fill->Bitmap() : Fill->ListBitmap();
      if (bitmap->Empty()) return;
      HDC dc = Canvas->Handle();
      // The clip set next is undone on every way out, also if drawing throws.
      const int saved = SaveDC(dc);
      auto restore = Finally([&] { RestoreDC(Canvas->Handle(), saved); });
      // An untiled or centred picture larger than Rect would otherwise spill over its edges.
      IntersectClipRect(dc, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
      TRect target = Rect, drawn;
      Word flags = 0;
      switch (Fill->TileMode()) {
        case tmNone: {
          target = AlignRect(fillObject ? fillObject->Alignment() : agTopLeft,
                             TRect(0, 0, bitmap->Width(), bitmap->Height()), Rect);
          if (fillObject) OffsetRect(target, fillObject->OffsetX(), fillObject->OffsetY());
          break;
        }
        case tmCenter: flags = vdfCenter; break;
        case tmStretch: flags = vdfStretch; break;
        case tmTile: flags = vdfTile; break;
      }
      DrawBitmapExt(Canvas, target, bitmap, drawn, 0, flags);
      return;
    }
  }
}

namespace {

// One bevel band of the given width: lowered shows the shadow top and left.
void BevelBand(TCanvas* Canvas, TRect& Rect, int Width, bool Lowered, TColor Light, TColor Shadow) {
  // Rect shrinks with every line and is handed back, so the next band starts inside this one; a
  // rectangle too small for the width ends the loop early.
  for (int i = 0; i < Width && !IsRectEmpty(Rect); ++i) {
    const TColor topLeft = Lowered ? Shadow : Light, bottomRight = Lowered ? Light : Shadow;
    Canvas->Brush()->SetColor(topLeft);
    Canvas->FillRect(TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1));
    Canvas->FillRect(TRect(Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom));
    // Drawn second, so this colour takes the top right and bottom left corners.
    Canvas->Brush()->SetColor(bottomRight);
    Canvas->FillRect(TRect(Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom));
    Canvas->FillRect(TRect(Rect.Right - 1, Rect.Top, Rect.Right, Rect.Bottom));
    InflateRect(Rect, -1, -1);
  }
}

void FlatBand(TCanvas* Canvas, TRect& Rect, int Width, TColor Colour) {
  for (int i = 0; i < Width && !IsRectEmpty(Rect); ++i) {
    Canvas->Brush()->SetColor(Colour);
    Canvas->FrameRect(Rect);
    InflateRect(Rect, -1, -1);
  }
}

void BevelPart(TCanvas* Canvas, TRect& Rect, BS Style, int Width, TVxBevel* Bevel) {
  const TColor light = Bevel->LightColor(), shadow = Bevel->ShadowColor();
  switch (Style) {
    case BS::bvLowered: BevelBand(Canvas, Rect, Width, true, light, shadow); break;
    case BS::bvRaised: BevelBand(Canvas, Rect, Width, false, light, shadow); break;
    case BS::bvFrameLowered:
      BevelBand(Canvas, Rect, Width, true, light, shadow);
      // The closing line in the opposite sense makes the frame, and ComputeExtents counts it.
      BevelBand(Canvas, Rect, 1, false, light, shadow);
      break;
    case BS::bvFrameRaised:
      BevelBand(Canvas, Rect, Width, false, light, shadow);
      BevelBand(Canvas, Rect, 1, true, light, shadow);
      break;
    case BS::bvNormal: FlatBand(Canvas, Rect, Width, shadow); break;
    // bvNone takes no room; bvShadow is painted by DrawBevel itself.
    default: break;
  }
}

UINT EdgeOf(TVxEdgeStyle Style) {
  const UINT edges[] = {BDR_RAISEDINNER, BDR_RAISEDOUTER, BDR_SUNKENINNER, BDR_SUNKENOUTER,
                        EDGE_BUMP,       EDGE_ETCHED,     EDGE_RAISED,     EDGE_SUNKEN};
  return edges[Style];
}

UINT StandardEdge(TVxBorderStyle Style) {
  switch (Style) {
    case lsLowered:
    case lsLoweredspb:
    case lsLoweredExt:
    case lsDoubleLowered:
    case lsWindowBorder: return EDGE_SUNKEN;
    case lsRaised:
    case lsRaisedspb:
    case lsRaisedExt:
    case lsDoubleRaised: return EDGE_RAISED;
    case lsFrameInset: return EDGE_ETCHED;
    // lsNone and the single-line styles do not get this far, as DrawBevel deals with them first.
    default: return EDGE_BUMP;
  }
}

}  // namespace

void DrawBevel(TCanvas* Canvas, TRect& Rect, TVxBevel* Bevel) {
  const TRect outer = Rect;
  TRect r = Rect;
  const TColor border = Bevel->BorderColor();
  switch (Bevel->Mode()) {
    case bmCustom:
      if (Bevel->StyleInner() == BS::bvShadow) {
        // A drop shadow right and below, and an outline.
        const int s = Bevel->ShadowExtent() - Bevel->BorderInnerWidth();
        Canvas->Brush()->SetColor(Bevel->ShadowColor());
        // With widths 1 and 3, s is 4. In a 100 by 50 rectangle the strips cover x 96 to 100 from
        // y 4 down and y 46 to 50 from x 4 on, which leaves a box of 96 by 46; its outline then
        // takes one pixel all round.
        Canvas->FillRect(TRect(outer.Right - s, outer.Top + s, outer.Right, outer.Bottom));
        Canvas->FillRect(TRect(outer.Left + s, outer.Bottom - s, outer.Right, outer.Bottom));
        r = TRect(outer.Left, outer.Top, outer.Right - s, outer.Bottom - s);
        FlatBand(Canvas, r, Bevel->WidthInner(), Bevel->ShadowColor());
        FlatBand(Canvas, r, Bevel->BorderInnerWidth(), border);
        // Returned as it stands and not by Extent, since the shadow takes room on two sides alone.
        Rect = r;
        return;
      }
      BevelPart(Canvas, r, Bevel->StyleOuter(), Bevel->WidthOuter(), Bevel);
      FlatBand(Canvas, r, Bevel->BorderWidth(), border);
      BevelPart(Canvas, r, Bevel->StyleInner(), Bevel->WidthInner(), Bevel);
      break;
    case bmStandard: {
      const TVxBorderStyle style = Bevel->StandardStyle();
      if (style == lsSingle) FlatBand(Canvas, r, 1, clWindowFrame);
      else if (style == lsSingleRaised) BevelBand(Canvas, r, 1, false, Bevel->LightColor(), Bevel->ShadowColor());
      else if (style == lsSingleLowered) BevelBand(Canvas, r, 1, true, Bevel->LightColor(), Bevel->ShadowColor());
      else if (style != lsNone) {
        RECT e{r.Left, r.Top, r.Right, r.Bottom};
        DrawEdge(Canvas->Handle(), &e, StandardEdge(style), BF_RECT);
        InflateRect(r, -2, -2);
      }
      break;
    }
    case bmEdge: {
      if (Bevel->BorderSides().Empty()) break;
      UINT sides = 0;
      if (Bevel->BorderSides().Contains(fsLeft)) sides |= BF_LEFT;
      if (Bevel->BorderSides().Contains(fsTop)) sides |= BF_TOP;
      if (Bevel->BorderSides().Contains(fsRight)) sides |= BF_RIGHT;
      if (Bevel->BorderSides().Contains(fsBottom)) sides |= BF_BOTTOM;
      RECT e{r.Left, r.Top, r.Right, r.Bottom};
      DrawEdge(Canvas->Handle(), &e, EdgeOf(Bevel->EdgeStyle()), sides);
      InflateRect(r, -2, -2);
      break;
    }
    case bmWindows:
      if (!Bevel->WindowsBorder()) {
        RECT e{r.Left, r.Top, r.Right, r.Bottom};
        DrawEdge(Canvas->Handle(), &e, EDGE_SUNKEN, BF_RECT);
        InflateRect(r, -2, -2);
      }
      break;
  }
  FlatBand(Canvas, r, Bevel->BorderInnerWidth(), border);
  const int e = Bevel->Extent();
  // Taken from Extent and not from r, so the interior handed back is the one that layout code
  // computes from the same value.
  Rect = TRect(outer.Left + e, outer.Top + e, outer.Right - e, outer.Bottom - e);
}

// ---------------------------------------------------------------------------------
// Control states

const char* const VxStateFlagNames[7] = {"Focused",  "MouseAbove", "Down",    "Modified",
                                         "ReadOnly", "WrongData",  "Disabled"};

namespace {

std::unique_ptr<std::vector<TVxStateEntry>> g_states;

}  // namespace

const std::vector<TVxStateEntry>& VxStateList() {
  // The empty list stands in before the start and after the finish, so callers can loop over the
  // result without a test. A reference to the real list ends with FinishVxStates.
  static const std::vector<TVxStateEntry> none;
  return g_states ? *g_states : none;
}

void StartVxStates() {
  // A second start keeps the existing list. Every row clears the flags that earlier rows ask for,
  // so a set of flags fits exactly one row, and the order sets the priority: a control that is
  // focused and read-only is Focused, and one that is down with the mouse above it is Hot, not
  // Pressed.
  if (g_states) return;
  // 0 any, 1 set, 2 clear; flags in the order of VxStateFlagNames.
  g_states = std::make_unique<std::vector<TVxStateEntry>>(std::vector<TVxStateEntry>{
      {{0, 0, 0, 0, 0, 0, 1}, "Disabled"},
      {{0, 0, 0, 0, 0, 1, 2}, "Error"},
      {{1, 0, 0, 0, 0, 2, 2}, "Focused"},
      {{2, 0, 0, 0, 1, 2, 2}, "ReadOnly"},
      {{2, 1, 0, 0, 2, 2, 2}, "Hot"},
      {{2, 2, 1, 0, 2, 2, 2}, "Pressed"},
      {{2, 2, 2, 1, 2, 2, 2}, "Modified"},
      {{2, 2, 2, 2, 2, 2, 2}, "Normal"},
  });
}

void FinishVxStates() { g_states.reset(); }
