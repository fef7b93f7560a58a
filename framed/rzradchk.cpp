// Check boxes and radio buttons.
#include "framed/rzradchk.h"

#include "platform/core/formres.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/themes.h"

#include <algorithm>

namespace {

// Draws check boxes and radio buttons and runs their clicks, keys and sizing. A property change or
// message marks the cached background stale, measures the control again or invalidates it. Paint
// then builds the whole picture off screen: background, the glyph that the derived class supplies
// through PaintGlyph, caption and focus dots. The glyph comes from an image list, a bitmap strip,
// the Windows theme, the hot-tracking painters or DrawFrameControl, in that order of preference.
// Changes to the checked state raise Click unless WithoutClick is in force.
void SetPixel(TCanvas* c, int x, int y, TColor color) { c->SetPixels(x, y, color); }

void SetPixels(TCanvas* c, std::initializer_list<std::pair<int, int>> points, TColor color) {
  for (auto [x, y] : points) c->SetPixels(x, y, color);
}

// Blends Color into each pixel at Alpha.
void BlendPixels(TCanvas* c, std::initializer_list<std::pair<int, int>> points, TColor Color, Byte Alpha) {
  // Each point is read back before it is written, so the pixels beneath must be final by now, and
  // blending a point twice strengthens the colour.
  for (auto [x, y] : points) c->SetPixels(x, y, BlendByAlpha(Color, c->Pixels(x, y), Alpha));
}

void Fill(TCanvas* c, const TRect& r, TColor color) {
  // The brush keeps this colour and the solid style afterwards; callers that need another brush
  // must set it again.
  c->Brush()->SetColor(color);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
}

// The interior colour of a glyph in the hot-tracking look.
TColor GlyphInterior(int Look, bool Focused, TColor FillColor, TColor FocusColor, TColor DisabledColor, bool ReadOnly,
                     bool ReadOnlyColorOnFocus, TColor ReadOnlyColor) {
  // Pressed and disabled are settled first and ignore the read-only colours. The normal and hot
  // looks share the default branch, which can pass true for the enabled argument because disabled
  // has already returned.
  switch (Look) {
    case glPressed: return ShadeColor(FocusColor, 20);
    case glDisabled: return DisabledColor;
    default:
      return rzframe::StateColor(true, Focused, ReadOnly, ReadOnlyColorOnFocus, FillColor, DisabledColor, FocusColor,
                                 ReadOnlyColor);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// The pixel painters of the hot-tracking look

void PaintCheckGlyph(TCanvas* Canvas, const TRect& Rect, TCheckBoxState State, int Look, bool Focused,
                     TRzButtonHotTrackStyle HotTrackStyle, TColor FrameColor, TColor MarkColor, TColor FillColor,
                     TColor FocusColor, TColor DisabledColor, TColor Light, TColor Dark, bool ReadOnly,
                     bool ReadOnlyColorOnFocus, TColor ReadOnlyColor) {
  // In the htsFrame style a hot box shows its heat in the frame itself, so the frame colour is
  // swapped before anything is drawn. The rectangle that PaintBox returns is the interior on which
  // the fill, the mark and the hot rim are placed.
  bool hotFrame = Look == glHot && HotTrackStyle == htsFrame;
  TRect r = PaintBox(Canvas, Rect, hotFrame ? Dark : FrameColor);
  if (Look == glDisabled) MarkColor = clBtnShadow;
  Fill(Canvas, r,
       GlyphInterior(Look, Focused, FillColor, FocusColor, DisabledColor, ReadOnly, ReadOnlyColorOnFocus,
                     ReadOnlyColor));
  if (State == cbChecked) {
    // Seven columns of three pixels: down from column 2 to 4, up to column 8.
    static const int kTop[] = {4, 5, 6, 5, 4, 3, 2};
    // Column 0 of the loop covers rows 4 to 6, column 2 the lowest rows 6 to 8, and column 6 rows
    // 2 to 4. The mark thus spans offsets 2 to 8 both ways, centred in an interior of 11 pixels.
    for (int i = 0; i < 7; ++i)
      for (int k = 0; k < 3; ++k) SetPixel(Canvas, r.Left + 2 + i, r.Top + kTop[i] + k, MarkColor);
  } else if (State == cbGrayed) {
    // The grayed state is a block two pixels inside the interior: 7 by 7 when the interior is 11
    // by 11.
    Fill(Canvas, TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2), MarkColor);
  }
  // The hot rim comes last because the interior fill would cover it. The htsInterior style shades
  // a rim inside the normal frame, while the other style adds a second Dark box inside the first.
  if (Look == glHot) {
    if (HotTrackStyle == htsInterior) PaintHighlightRim(Canvas, r, gdDiagonalDown, Light, Dark);
    else PaintBox(Canvas, r, Dark);
  }
}

// Paints the circle pixel by pixel into a bitmap and copies it to Canvas in one step. The
// coordinates are fixed for a 13 by 13 glyph, from 0 to 12 with the centre at 6, and do not scale
// with Rect. The order matters: the square interior is filled first, the corners cut it to a
// circle, and the blended pixels and the dot build on the result.
void PaintRadioGlyph(TCanvas* Canvas, const TRect& Rect, bool Checked, int Look, bool Focused,
                     TRzButtonHotTrackStyle HotTrackStyle, TColor FrameColor, TColor DotColor, TColor FillColor,
                     TColor FocusColor, TColor DisabledColor, TColor Light, TColor Dark, TColor Color, bool Transparent,
                     TColor CornerColor, bool ReadOnly, bool ReadOnlyColorOnFocus, TColor ReadOnlyColor) {
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(Rect.Width(), Rect.Height());
  TCanvas* c = bmp->Canvas();
  TRect all(0, 0, Rect.Width(), Rect.Height());
  Fill(c, all,
       GlyphInterior(Look, Focused, FillColor, FocusColor, DisabledColor, ReadOnly, ReadOnlyColorOnFocus,
                     ReadOnlyColor));
  bool hot = Look == glHot;
  // This has to precede the line below, as soft and the later edge colours are derived from the
  // frame colour.
  if (hot && HotTrackStyle == htsFrame) FrameColor = Dark;
  TColor soft = FullColorDisplay ? TintColor(FrameColor, 10) : FrameColor;
  if (hot && FullColorDisplay) {
    if (HotTrackStyle == htsFrame) {
      // The htsFrame style draws a second ring just inside the outer one, which gives the hot
      // frame its double thickness.
      SetPixels(c,
                {{5, 1}, {6, 1}, {7, 1}, {1, 5}, {11, 5}, {1, 6}, {11, 6}, {1, 7}, {11, 7}, {5, 11}, {6, 11}, {7, 11}},
                soft);
      SetPixels(c, {{4, 1}, {8, 1}, {1, 4}, {11, 4}, {1, 8}, {11, 8}, {4, 11}, {8, 11}}, FrameColor);
    } else {
      HDC dc = c->Handle();
      // The three rectangles together leave out a rounded middle, 7 pixels across from 3 to 9. The
      // gradient therefore colours just a ring around it, and whatever spills beyond the circle is
      // overpainted by the corners and the frame.
      ExcludeClipRect(dc, 4, 4, 9, 9);
      ExcludeClipRect(dc, 5, 3, 8, 10);
      ExcludeClipRect(dc, 3, 5, 10, 8);
      DrawGradient(c, all, gdDiagonalDown, Light, Dark, 1);
      // Drops the clipping again. The dot lies inside the excluded middle and would otherwise not
      // appear.
      SelectClipRgn(dc, nullptr);
    }
  }
  // Six pixels at each corner turn the square into a circle. With Transparent they take
  // CornerColor, so that a caller can key them out.
  SetPixels(c, {{0, 0},   {1, 0},   {2, 0},  {10, 0}, {11, 0}, {12, 0},  {0, 1},   {1, 1},
                {11, 1},  {12, 1},  {0, 2},  {12, 2}, {0, 10}, {12, 10}, {0, 11},  {1, 11},
                {11, 11}, {12, 11}, {0, 12}, {1, 12}, {2, 12}, {10, 12}, {11, 12}, {12, 12}},
            Transparent ? CornerColor : Color);
  TColor edge1, edge2;
  if (Transparent) {
    // A transparent glyph cannot blend its rim here, because the background is not known yet. The
    // rim pixels are left in the corner colour, and SmoothGlyphEdge blends the frame colour over
    // the real background later.
    edge1 = edge2 = CornerColor;
  } else if (FullColorDisplay) {
    edge1 = BlendByAlpha(FrameColor, Color, 128);
    edge2 = BlendByAlpha(FrameColor, Color, 40);
  } else {
    // Without full colour there are no mixed shades: the nearer edge pixels become frame and the
    // farther ones background.
    edge1 = FrameColor;
    edge2 = Color;
  }
  SetPixels(c,
            {{4, 0},
             {8, 0},
             {2, 1},
             {10, 1},
             {1, 2},
             {11, 2},
             {0, 4},
             {12, 4},
             {0, 8},
             {12, 8},
             {1, 10},
             {11, 10},
             {2, 11},
             {10, 11},
             {4, 12},
             {8, 12}},
            edge1);
  // These points and those of edge1 are repeated in SmoothGlyphEdge, with the same strengths of 40
  // and 128. A change to one list has to be made in the other.
  SetPixels(c, {{3, 0}, {9, 0}, {0, 3}, {12, 3}, {0, 9}, {12, 9}, {3, 12}, {9, 12}}, edge2);
  SetPixels(c, {{6, 0}, {3, 1}, {9, 1}, {1, 3}, {11, 3}, {0, 6}, {12, 6}, {1, 9}, {11, 9}, {3, 11}, {9, 11}, {6, 12}},
            FrameColor);
  SetPixels(c, {{5, 0}, {7, 0}, {2, 2}, {10, 2}, {0, 5}, {12, 5}, {0, 7}, {12, 7}, {2, 10}, {10, 10}, {5, 12}, {7, 12}},
            soft);
  if (FullColorDisplay) {
    if (hot && HotTrackStyle == htsFrame) {
      // The second ring already occupies the pixels next to the frame, so the smoothing moves one
      // step inwards, from strength 150 to 80.
      BlendPixels(c, {{3, 2}, {9, 2}, {2, 3}, {10, 3}, {2, 9}, {10, 9}, {3, 10}, {9, 10}}, FrameColor, 150);
      BlendPixels(c, {{4, 2}, {8, 2}, {2, 4}, {10, 4}, {2, 8}, {10, 8}, {4, 10}, {8, 10}}, FrameColor, 80);
    } else {
      // The inner side of the circle fades in three steps, 128, 80 and 40. Since the colour is
      // mixed with what is there, it follows the interior fill as well as the hot gradient.
      BlendPixels(c, {{4, 1}, {8, 1}, {1, 4}, {11, 4}, {1, 8}, {11, 8}, {4, 11}, {8, 11}}, FrameColor, 128);
      BlendPixels(c,
                  {{5, 1},
                   {7, 1},
                   {3, 2},
                   {9, 2},
                   {2, 3},
                   {10, 3},
                   {1, 5},
                   {11, 5},
                   {1, 7},
                   {11, 7},
                   {2, 9},
                   {10, 9},
                   {3, 10},
                   {9, 10},
                   {5, 11},
                   {7, 11}},
                  FrameColor, 80);
      BlendPixels(c, {{6, 1}, {1, 6}, {11, 6}, {6, 11}}, FrameColor, 40);
    }
  } else {
    SetPixels(c, {{4, 1}, {8, 1}, {1, 4}, {11, 4}, {1, 8}, {11, 8}, {4, 11}, {8, 11}}, FrameColor);
    // With few colours a fixed light gray stands in for the blended pixels.
    SetPixels(c,
              {{5, 1},
               {7, 1},
               {3, 2},
               {9, 2},
               {2, 3},
               {10, 3},
               {1, 5},
               {11, 5},
               {1, 7},
               {11, 7},
               {2, 9},
               {10, 9},
               {3, 10},
               {9, 10},
               {5, 11},
               {7, 11}},
              0xC0C0C0);
  }
  if (Checked) {
    TColor dot = Look == glDisabled ? clBtnShadow : DotColor;
    // Pixel (4, 4) still holds the plain interior colour, as no ring, gradient or smoothing
    // touches it. That makes it the right partner for blending the dot's edge.
    TColor dotEdge = FullColorDisplay ? BlendByAlpha(dot, c->Pixels(4, 4), 153) : dot;
    // A 3 by 3 core, one more pixel on each side and eight softened ones form a dot from 4 to 8,
    // centred on 6.
    Fill(c, TRect(5, 5, 8, 8), dot);
    SetPixels(c, {{6, 4}, {4, 6}, {8, 6}, {6, 8}}, dot);
    SetPixels(c, {{5, 4}, {7, 4}, {4, 5}, {8, 5}, {4, 7}, {8, 7}, {5, 8}, {7, 8}}, dotEdge);
  }
  Canvas->CopyRect(Rect, c, all);
}

// Moves Link from the old image list to the new one and returns whether anything changed, so that
// callers can skip their update. Either list may be null.
bool RelinkImageList(TComponent* Client, TCustomImageList*& Field, TCustomImageList* Value, TChangeLink* Link) {
  if (Field == Value) return false;
  if (Field) Field->UnRegisterChanges(Link);
  Field = Value;
  if (Value) {
    Value->RegisterChanges(Link);
    // Asks for word of the list's destruction, on which Client's Notification clears the field
    // before it dangles.
    Value->FreeNotification(Client);
  }
  return true;
}

// ---------------------------------------------------------------------------------
// TRzCustomGlyphButton

TRzCustomGlyphButton::TRzCustomGlyphButton(TComponent* AOwner) : TRzStateColors(AOwner) {
  controlStyle_ += {csSetCaption, csReplicatable};
  // Calling TControl's setter directly bypasses the override in this class, so no resizing is
  // attempted during construction.
  TControl::SetAutoSize(true);
  customGlyphs_ = new TBitmap;
  // The strip and the image link report their changes back to this object, which switches between
  // custom and built-in glyphs accordingly.
  customGlyphs_->OnChange = TNotifyEvent(this, &TRzCustomGlyphButton::CustomGlyphsChanged);
  imagesLink_ = new TChangeLink;
  imagesLink_->OnChange = TNotifyEvent(this, &TRzCustomGlyphButton::ImagesChanged);
  background_ = new TBitmap;
  SetAlignmentVertical(avTop);
}

// The strip, the link and the cached background belong to this object; the image list does not.
// The link is taken off the list before it is freed, or the list would later call into a dead
// link.
TRzCustomGlyphButton::~TRzCustomGlyphButton() {
  BeforeDestructionOnce();
  if (customGlyphImages_) customGlyphImages_->UnRegisterChanges(imagesLink_);
  customGlyphs_->Free();
  imagesLink_->Free();
  background_->Free();
}

void TRzCustomGlyphButton::CreateWnd() {
  TRzStateColors::CreateWnd();
  // Measuring needs a window handle, so this is the first point at which a control created without
  // one can take its size.
  AdjustGlyphButtonSize();
}

void TRzCustomGlyphButton::Loaded() {
  TRzStateColors::Loaded();
  // A box taller than one line breaks its caption.
  if (FontLineHeight(Font()) < Height()) wordWrap_ = true;
  // Resizing is held back while the form is being read and is made up for here, after the wrapping
  // is settled, since the measured height depends on it. Without a handle this does nothing and
  // CreateWnd does the job.
  AdjustGlyphButtonSize();
}

void TRzCustomGlyphButton::Notification(TComponent* AComponent, TOperation Operation) {
  TRzStateColors::Notification(AComponent, Operation);
  // Setting the list to null also makes the button fall back to its strip or its built-in glyph.
  if (Operation == opRemove && AComponent == customGlyphImages_) SetCustomGlyphImages(nullptr);
}

void TRzCustomGlyphButton::DefineProperties(TFiler* Filer) {
  TRzStateColors::DefineProperties(Filer);
  // A stored Flat value is read as HotTrack. There is no writer and the last argument is false, so
  // it is not written back.
  Filer->DefineProperty(
      "Flat", [this](TReader* r) { SetHotTrack(r->ReadBoolean()); }, nullptr, false);
}

// Takes over the controller's look, but just those properties its notification set names. A
// missing controller, or one whose frame is not visible, leaves the button as it is; otherwise hot
// tracking is switched on in any case.
void TRzCustomGlyphButton::FrameControllerChanged() {
  TRzFrameController* fc = FrameController();
  if (!fc || !fc->FrameVisible()) return;
  SetHotTrack(true);
  TRzFrameControllerNotifications n = FrameControllerNotifications();
  if (n.Contains(fcpColor)) SetFillColor(fc->Color());
  if (n.Contains(fcpFrameColor)) SetFrameColor(fc->FrameColor());
  if (n.Contains(fcpFocusColor)) SetFocusColor(fc->FocusColor());
  if (n.Contains(fcpDisabledColor)) SetDisabledColor(fc->DisabledColor());
  if (n.Contains(fcpReadOnlyColor)) SetReadOnlyColor(fc->ReadOnlyColor());
  if (n.Contains(fcpReadOnlyColorOnFocus)) SetReadOnlyColorOnFocus(fc->ReadOnlyColorOnFocus());
  if (n.Contains(fcpFrameHotTrack)) SetHotTrackStyle(fc->FrameHotTrack() ? htsFrame : htsInterior);
  // Tests the style that the line above may just have changed, so the order of these two matters.
  // With htsInterior the button keeps its own hot colour.
  if (n.Contains(fcpFrameHotColor) && hotTrackStyle_ == htsFrame) SetHotTrackColor(fc->FrameHotColor());
  Invalidate();
}

// Writes the setters for which a repaint is enough: none of these fields enters the measured size
// or the cached background.
#define RZ_GLYPH_WRITER(Name, Type, field)       \
  void TRzCustomGlyphButton::Set##Name(Type v) { \
    if (field == v) return;                      \
    field = v;                                   \
    Invalidate();                                \
  }
RZ_GLYPH_WRITER(FrameColor, TColor, frameColor_)
RZ_GLYPH_WRITER(FillColor, TColor, fillColor_)
RZ_GLYPH_WRITER(TransparentColor, TColor, transparentColor_)
RZ_GLYPH_WRITER(WinMaskColor, TColor, winMaskColor_)
RZ_GLYPH_WRITER(HotTrackStyle, TRzButtonHotTrackStyle, hotTrackStyle_)
RZ_GLYPH_WRITER(ReadOnly, bool, readOnly_)
#undef RZ_GLYPH_WRITER

void TRzCustomGlyphButton::StateColorChanged(TRzFrameControllerProperty, bool Changed) {
  if (Changed) Invalidate();
}

void TRzCustomGlyphButton::SetAlignment(TAlignment v) {
  // Mapping comes before the comparison, so asking for taCenter on a right-justified button
  // changes nothing.
  if (v == taCenter) v = taRightJustify;  // the glyph sits at one side
  if (alignment_ == v) return;
  alignment_ = v;
  AdjustGlyphButtonSize();
  Invalidate();
}

void TRzCustomGlyphButton::SetAutoSize(bool v) {
  if (AutoSize() == v) return;
  TRzStateColors::SetAutoSize(v);
  // Switching AutoSize on fits the control at once; switching it off leaves the present bounds
  // alone.
  AdjustGlyphButtonSize();
}

void TRzCustomGlyphButton::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  AdjustGlyphButtonSize();
  Invalidate();
}

void TRzCustomGlyphButton::SetTransparent(bool v) {
  if (Transparent() == v) return;
  TRzStateColors::SetTransparent(v);
  // The cache holds a copy of the canvas in one mode and a plain fill in the other, so it has to
  // be rebuilt.
  backgroundDirty_ = true;
}

// Copies the picture into the bitmap owned here, whose OnChange then selects the glyph source. The
// caller keeps its own bitmap.
void TRzCustomGlyphButton::SetCustomGlyphs(TBitmap* v) { customGlyphs_->Assign(v); }

void TRzCustomGlyphButton::SetCustomGlyphImages(TCustomImageList* v) {
  if (RelinkImageList(this, customGlyphImages_, v, imagesLink_)) FollowCustomImages();
}

void TRzCustomGlyphButton::CustomGlyphsChanged(TObject*) {
  FollowCustomImages();
  backgroundDirty_ = true;
  Invalidate();
}

void TRzCustomGlyphButton::ImagesChanged(TObject*) { FollowCustomImages(); }

// Picks the glyph source from what is available: an image list with a size and at least one image,
// then a strip that is not empty, then the built-in glyph. It overrides an earlier UseCustomGlyphs
// setting.
void TRzCustomGlyphButton::FollowCustomImages() {
  TCustomImageList* l = customGlyphImages_;
  if (l && l->Width() > 0 && l->Height() > 0 && l->Count() > 0) SetUseCustomGlyphs(true);
  else SetUseCustomGlyphs(!customGlyphs_->Empty());
}

void TRzCustomGlyphButton::SetGlyphSize(int W, int H) {
  glyphWidth_ = W;
  glyphHeight_ = H;
}

// Has no early return for an unchanged value, because a new list or strip can alter the glyph size
// while the flag stays true.
void TRzCustomGlyphButton::SetUseCustomGlyphs(bool v) {
  useCustomGlyphs_ = v;
  if (v && customGlyphImages_) SetGlyphSize(customGlyphImages_->Width(), customGlyphImages_->Height());
  else if (v) SetGlyphSize(customGlyphs_->Width() / numGlyphs_, customGlyphs_->Height());
  else if (UsesThemes()) SetGlyphSize(themedWidth_, themedHeight_);
  else SetGlyphSize(13, 13);
  // The size follows the new glyph (only while AutoSize is on).
  if (!ComponentState().Contains(csLoading)) AdjustGlyphButtonSize();
  Invalidate();
}

void TRzCustomGlyphButton::ChangeScale(int M, int D) {
  TRzStateColors::ChangeScale(M, D);
  // An equal M and D is left out, as the subtraction below would shrink the glyph without any
  // scaling.
  if (UsesThemes() && M != D) {
    // From 96 to 120 a glyph of 13 becomes 16 by MulDiv and then 15. The result is also kept as
    // the themed size, so it survives a switch to custom glyphs and back.
    SetGlyphSize(MulDiv(glyphWidth_, M, D) - 1, MulDiv(glyphHeight_, M, D) - 1);
    themedWidth_ = glyphWidth_;
    themedHeight_ = glyphHeight_;
  }
}

bool TRzCustomGlyphButton::IsCheckedLinked() { return ActionLink() && ActionLink()->IsCheckedLinked(); }

TClass TRzCustomGlyphButton::GetActionLinkClass() { return TRzCheckedActionLink::StaticClass(); }

TRzCheckedActionLink::TRzCheckedActionLink(TObject* AClient)
    : TWinControlActionLink(AClient), client_(As<TRzCustomGlyphButton>(AClient)) {}

bool TRzCheckedActionLink::IsCheckedLinked() {
  auto* a = dynamic_cast<TCustomAction*>(Action());
  // The link holds just as long as button and action agree. Once the user checks the button alone,
  // it counts as unlinked, and Checked is then written to the form.
  return TWinControlActionLink::IsCheckedLinked() && a && client_->Checked() == a->Checked();
}

void TRzCheckedActionLink::SetChecked(bool Value) {
  // The action is changing the button here, not the user, so no Click may come back from it.
  if (IsCheckedLinked()) client_->WithoutClick([&] { client_->SetChecked(Value); });
}

void TRzCustomGlyphButton::WithoutClick(const std::function<void()>& Change) {
  // The earlier value is restored, not false, so nested calls stay suppressed until the outermost
  // one ends. Finally does this even when Change throws.
  bool was = clicksSuppressed_;
  clicksSuppressed_ = true;
  auto done = Finally([&] { clicksSuppressed_ = was; });
  Change();
}

void TRzCustomGlyphButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TRzStateColors::ActionChange(Sender, CheckDefaults);
  // With CheckDefaults set, a button that is already checked keeps its state; otherwise the
  // action's value is taken over.
  if (auto* a = dynamic_cast<TCustomAction*>(Sender); a && (!CheckDefaults || !Checked()))
    WithoutClick([&] { SetChecked(a->Checked()); });
}

// ---------------------------------------------------------------------------------
// Geometry and size

bool TRzCustomGlyphButton::GlyphOnRight() { return UseRightToLeftReading() == (alignment_ == taRightJustify); }

TRect TRzCustomGlyphButton::GlyphRect() {
  // Alignment names the side of the caption. Reading left to right, taRightJustify puts the glyph
  // at the left edge; right-to-left reading swaps the sides.
  int x = GlyphOnRight() ? Width() - glyphWidth_ : 0;
  int y = 2;
  // In a control 33 high a glyph of 13 starts at 10 when centred, at 18 when at the bottom and at
  // 2 when at the top.
  if (AlignmentVertical() == avCenter) y = (Height() - glyphHeight_) / 2;
  else if (AlignmentVertical() == avBottom) y = Height() - glyphHeight_ - 2;
  return TRect(x, y, x + glyphWidth_, y + glyphHeight_);
}

// Fits the control to glyph and caption. It needs a window handle and AutoSize, and does nothing
// while properties are being read.
void TRzCustomGlyphButton::AdjustGlyphButtonSize() {
  if (!HandleAllocated() || ComponentState().Contains(csReading) || !AutoSize()) return;
  TRect r = ClientRect();
  r = TRect(r.Left + 1, r.Top + 1, r.Right - 1 - (glyphWidth_ + 4), r.Bottom - 1);
  // Keeps the width positive when the control is narrower than its glyph, so that the text is
  // still measured against a valid rectangle.
  r.Right = std::max(r.Right, r.Left + 2);
  TRzScreenCanvas canvas;
  canvas->SetFont(Font());
  // With word wrap the present width decides where lines break and the height follows; without it
  // the rectangle grows to the width of the text.
  DrawTextString(canvas.Get(), Caption(), r, DT_CALCRECT | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0));
  int h = std::max(glyphHeight_ + 2, r.Height() + 2);
  // The 6 is the gap of 4 plus a margin of 1 on each side. A caption of 60 by 13 beside a glyph of
  // 13 gives 79 by 15.
  int w = r.Width() + glyphWidth_ + 6;
  // A glyph on the right keeps the right edge in place: from Left 10 and Width 100, a new width of
  // 79 moves Left to 31, and the edge stays at 110.
  int left = GlyphOnRight() ? Left() + Width() - w : Left();
  SetBounds(left, Top(), w, h);
}

// ---------------------------------------------------------------------------------
// Painting

int TRzCustomGlyphButton::GlyphLook() {
  // The order is the precedence: a disabled button shows no press, and a pressed one no hover.
  if (!Enabled()) return glDisabled;
  if (pressed_) return glPressed;
  if (mouseOver_) return glHot;
  return glNormal;
}

void TRzCustomGlyphButton::HotColors(TColor& Light, TColor& Dark) {
  // The actual type uses the chosen colour as the dark end and lightens it with white for the
  // other. Otherwise both ends come from the opposite hue, Light first and Dark as a shade of it.
  if (HotTrackColorType() == htctActual) {
    Dark = HotTrackColor();
    Light = BlendByAlpha(0xFFFFFF, HotTrackColor(), 190);
  } else {
    Light = OppositeHueColor(HotTrackColor(), 180);
    Dark = ShadeColor(Light, 30);
  }
}

void TRzCustomGlyphButton::FillTransparent(TBitmap* Bitmap) {
  // Whatever the glyph leaves in this colour is replaced by the background in ComposeGlyph.
  Fill(Bitmap->Canvas(), TRect(0, 0, Bitmap->Width(), Bitmap->Height()), transparentColor_);
}

// Note the order of the arguments, height before width. Index 3 at a width of 13 copies columns 39
// to 51 of the strip.
void TRzCustomGlyphButton::CopyGlyphImage(int Index, TBitmap* Bitmap, int Height, int Width, TBitmap* Strip) {
  Bitmap->SetSize(Width, Height);
  Bitmap->Canvas()->CopyRect(TRect(0, 0, Width, Height), Strip->Canvas(),
                             TRect(Width * Index, 0, Width * (Index + 1), Height));
}

// Puts the glyph on its background in three bitmaps: a receives the glyph, b the glyph joined with
// the background, and c the finished picture that is copied to GlyphRect.
void TRzCustomGlyphButton::ComposeGlyph(TCanvas* Canvas) {
  int w = glyphWidth_, h = glyphHeight_;
  TRect d(0, 0, w, h), g = GlyphRect();
  auto a = MakeOwned<TBitmap>(), b = MakeOwned<TBitmap>(), c = MakeOwned<TBitmap>();
  for (TBitmap* bmp : {a.get(), b.get(), c.get()}) bmp->SetSize(w, h);
  bool themed = UsesThemes();
  if (Transparent()) {
    if (themed) {
      // Theme parts blend with the pixels beneath them, so the background has to be in the bitmap
      // before the glyph is painted.
      a->Canvas()->CopyRect(d, Canvas, g);
      PaintGlyph(a.get());
      b->Canvas()->CopyRect(d, a->Canvas(), d);
    } else {
      b->Canvas()->CopyRect(d, Canvas, g);
      PaintGlyph(a.get());
      // Without a theme the glyph is painted on its own, and the pixels in transparentColor_ are
      // left out when it is laid over the background.
      StretchDrawTransparent(b->Canvas(), a.get(), d, d, transparentColor_);
    }
  } else {
    PaintGlyph(a.get());
    b->Canvas()->Brush()->SetColor(Color());
    // BrushCopy swaps transparentColor_ for the brush colour, here the control's own.
    b->Canvas()->BrushCopy(d, a.get(), d, transparentColor_);
  }
  if (useCustomGlyphs_) {
    c->Canvas()->Brush()->SetColor(clWindow);
    // In custom glyphs winMaskColor_ marks the parts that are to follow the system's window
    // colour.
    c->Canvas()->BrushCopy(d, b.get(), d, winMaskColor_);
  } else {
    c->Canvas()->CopyRect(d, b->Canvas(), d);
    // The rim can be blended now because c holds the real background around the glyph.
    if (!themed && Transparent()) SmoothGlyphEdge(c.get());
  }
  Canvas->CopyRect(g, c->Canvas(), d);
}

// Builds everything in a bitmap and copies it to the screen once, which avoids flicker. A control
// under destruction paints nothing.
void TRzCustomGlyphButton::Paint() {
  if (ComponentState().Contains(csDestroying)) return;
  int w = Width(), h = Height();
  TRect client = ClientRect();
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(w, h);
  TCanvas* bc = bmp->Canvas();
  bc->SetFont(Font());
  bc->Brush()->SetColor(Color());
  if (backgroundDirty_) {
    background_->SetSize(w, h);
    // In transparent mode the background is whatever the canvas shows at this moment, so it has to
    // be taken before anything is drawn. WM_ERASEBKGND marks the cache stale, which lets the copy
    // come from an erased canvas instead of one holding the old caption.
    if (Transparent()) background_->Canvas()->CopyRect(client, Canvas(), client);
    else Fill(background_->Canvas(), client, Color());
    backgroundDirty_ = false;
  }
  bc->CopyRect(client, background_->Canvas(), client);
  ComposeGlyph(bc);
  TRect r(client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1);
  if (GlyphOnRight()) r.Right -= glyphWidth_;
  else r.Left += glyphWidth_ + 4;
  // Tab expansion and word breaks must match the flags used for measuring, or the caption would
  // not fit the computed size.
  UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | (UseRightToLeftReading() ? DT_RIGHT : 0);
  DrawCaptionText(bc, r, flags);
  // The dots surround the caption by one pixel. They are left out for an empty caption and while
  // Windows hides focus cues.
  if (!UiStateHides(handle_, UISF_HIDEFOCUS) && Focused() && !Caption().empty())
    PaintFocusDots(bc, TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1));
  Canvas()->CopyRect(client, bc, client);
}

void TRzCustomGlyphButton::PaintTransparentBackground(HDC DC) { PaintParentImage(this, DC, true); }

// ---------------------------------------------------------------------------------
// Mouse, keys and messages

void TRzCustomGlyphButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) mouseDown_ = true;
  TRzStateColors::MouseDown(Button, Shift, X, Y);
}

void TRzCustomGlyphButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The flag falls after the inherited handling, so a click raised in there still sees the mouse
  // as down. Finally clears it even when a handler throws.
  auto done = Finally([&] {
    if (Button == mbLeft) mouseDown_ = false;
  });
  TRzStateColors::MouseUp(Button, Shift, X, Y);
}

void TRzCustomGlyphButton::KeyPress(char& Key) {
  // A key that TabOnEnterKey has dealt with goes no further.
  if (!TabOnEnterKey(this, tabOnEnter_, Key)) TRzStateColors::KeyPress(Key);
}

void TRzCustomGlyphButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_ERASEBKGND:
    case WM_SIZE:
    case CM_ENABLEDCHANGED:
      // Set before the message is passed on, so any painting it causes already rebuilds the
      // background.
      backgroundDirty_ = true;
      TRzStateColors::Dispatch(M);
      break;
    case CM_COLORCHANGED:
    case CM_PARENTCOLORCHANGED:
      TRzStateColors::Dispatch(M);
      backgroundDirty_ = true;
      Invalidate();
      break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The base class takes in the new text or font first; measuring before that would use the
      // old one.
      TRzStateColors::Dispatch(M);
      AdjustGlyphButtonSize();
      break;
    default: TRzStateColors::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TRzRadioButton

TRzRadioButton::TRzRadioButton(TComponent* AOwner) : TRzCustomGlyphButton(AOwner) {
  // Unchecked and checked, each as normal, pressed and disabled. The strip width is divided by
  // this number.
  numGlyphs_ = 6;
  SetTabStop(false);
}

// Collects the other radio buttons directly inside the same parent, which together form the group.
// Without a parent the result is empty.
std::vector<TRzRadioButton*> TRzRadioButton::Siblings() {
  std::vector<TRzRadioButton*> out;
  if (!Parent()) return out;
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (auto* r = dynamic_cast<TRzRadioButton*>(Parent()->Controls(i)); r && r != this) out.push_back(r);
  return out;
}

// Checks or unchecks the button and keeps at most one of the group checked. Checking B while A is
// checked sets B, clears A through the early return for false, and then raises Click for B alone.
// TabStop moves along, so Tab reaches the group at its checked button.
void TRzRadioButton::SetCheckedValue(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  SetTabStop(v);
  Invalidate();
  if (!v) return;
  for (TRzRadioButton* r : Siblings()) r->SetCheckedValue(false);
  // Comes last so that a handler finds the siblings already cleared.
  if (ClickWanted()) Click();
}

void TRzRadioButton::SetReadOnly(bool v) {
  if (ReadOnly() == v) return;
  // The value must be stored before the siblings are told: each of them calls back to this button,
  // and the comparison above is what ends the recursion.
  TRzCustomGlyphButton::SetReadOnly(v);
  // The buttons of one parent are read-only together.
  for (TRzRadioButton* r : Siblings()) r->SetReadOnly(v);
}

void TRzRadioButton::ClickButton() {
  // A checked radio button stays checked when clicked; it is cleared by checking another.
  if (!checked_ && !ReadOnly()) SetChecked(true);
}

void TRzRadioButton::PaintGlyph(TBitmap* Bitmap) {
  TCanvas* c = Bitmap->Canvas();
  TRect r(0, 0, Bitmap->Width(), Bitmap->Height());
  bool enabled = Enabled();
  if (UseCustomGlyphs() && CustomGlyphImages()) {
    FillTransparent(Bitmap);
    // Hot pictures are optional in an image list: with six images or fewer the button keeps its
    // normal picture under the mouse.
    bool hot = HotTrack() && mouseOver_ && CustomGlyphImages()->Count() > 6;
    // Even numbers are unchecked, odd ones checked: 0 and 1 normal, 2 and 3 pressed, 4 and 5
    // disabled, 6 and 7 hot.
    int n = !enabled ? (checked_ ? 5 : 4) : checked_ ? (pressed_ ? 3 : hot ? 7 : 1) : (pressed_ ? 2 : hot ? 6 : 0);
    CustomGlyphImages()->Draw(c, 0, 0, n);
  } else if (UseCustomGlyphs()) {
    int n = !enabled ? (checked_ ? 5 : 4) : checked_ ? (pressed_ ? 3 : 1) : (pressed_ ? 2 : 0);
    CopyGlyphImage(n, Bitmap, GlyphHeight(), GlyphWidth(), CustomGlyphs());
  } else if (UsesThemes()) {
    if (!Transparent()) Fill(c, r, Color());
    // The theme numbers its states normal, hot, pressed and disabled in both groups. A checked,
    // pressed button is thus 5 + 2 = 7.
    int state = (checked_ ? RBS_CHECKEDNORMAL : RBS_UNCHECKEDNORMAL) + (!enabled     ? 3
                                                                        : pressed_   ? 2
                                                                        : mouseOver_ ? 1
                                                                                     : 0);
    HTHEME t = OpenThemeData(HandleAllocated() ? handle_ : nullptr, u"BUTTON");
    DrawThemeBackground(t, c->Handle(), BP_RADIOBUTTON, state, &r, nullptr);
    CloseThemeData(t);
  } else if (HotTrack()) {
    TColor light, dark;
    HotColors(light, dark);
    PaintRadioGlyph(c, r, checked_, GlyphLook(), Focused(), HotTrackStyle(), FrameColor(), HighlightColor(),
                    FillColor(), FocusColor(), DisabledColor(), light, dark, Color(), Transparent(), clOlive,
                    ReadOnly(), ReadOnlyColorOnFocus(), ReadOnlyColor());
  } else {
    FillTransparent(Bitmap);
    // DFCS_TRANSPARENT leaves the surroundings of the circle untouched, so the transparent colour
    // filled in above remains there to be keyed out.
    UINT state = DFCS_BUTTONRADIO | DFCS_TRANSPARENT;
    if (checked_) state |= DFCS_CHECKED;
    if (pressed_) state |= DFCS_PUSHED;
    if (!enabled) state |= DFCS_INACTIVE;
    RECT rc = r;
    DrawFrameControl(c->Handle(), &rc, DFC_BUTTON, state);
  }
}

void TRzRadioButton::SmoothGlyphEdge(TBitmap* Bitmap) {
  TCanvas* c = Bitmap->Canvas();
  // Softens the circle against the real background, on the same pixels that PaintRadioGlyph left
  // in the corner colour.
  BlendPixels(c,
              {{4, 0},
               {8, 0},
               {2, 1},
               {10, 1},
               {1, 2},
               {11, 2},
               {0, 4},
               {12, 4},
               {0, 8},
               {12, 8},
               {1, 10},
               {11, 10},
               {2, 11},
               {10, 11},
               {4, 12},
               {8, 12}},
              FrameColor(), 128);
  BlendPixels(c, {{3, 0}, {9, 0}, {0, 3}, {12, 3}, {0, 9}, {12, 9}, {3, 12}, {9, 12}}, FrameColor(), 40);
}

void TRzRadioButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case BM_GETCHECK:
      TRzCustomGlyphButton::Dispatch(M);
      M.Result = checked_ ? 1 : 0;
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && CanFocus()) {
        // The accelerator does not check the button itself; the focus it brings does so under
        // WM_SETFOCUS below.
        SetFocus();
        M.Result = 1;
        return;
      }
      TRzCustomGlyphButton::Dispatch(M);
      break;
    case CM_DIALOGKEY:
      if (M.WParam == VK_DOWN && KeyDataToShiftState(static_cast<LONG>(M.LParam)).Empty() && CanFocus()) {
        if (!clicksSuppressed_) Click();
        M.Result = 1;
        return;
      }
      TRzCustomGlyphButton::Dispatch(M);
      break;
    case WM_SETFOCUS:
      TRzCustomGlyphButton::Dispatch(M);
      // Tabbing in checks the button; a click checks it on release.
      if (!MouseIsDown() && GetKeyState(VK_LBUTTON) >= 0 && !ReadOnly()) SetChecked(true);
      break;
    case WM_LBUTTONDBLCLK: DblClick(); break;
    default: TRzCustomGlyphButton::Dispatch(M);
  }
}

template <class C, class P>
void PublishGlyphButton(P& p) {
  using B = TRzCustomButton;
  PublishAbout(p);
  p.Prop("Alignment", &C::Alignment, &C::SetAlignment).Default(taRightJustify);
  p.Prop("AlignmentVertical", &B::AlignmentVertical, &B::SetAlignmentVertical).Default(avTop);
  p.Prop("AutoSize", &TControl::AutoSize, &C::SetAutoSize).Default(1);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  // While an action supplies the value, Checked is not stored, so that the action decides when the
  // form is loaded.
  p.Prop("Checked", &C::Checked, &C::SetChecked).Default(0).StoredUnlessDefault([](TObject* o) {
    return !static_cast<C*>(o)->IsCheckedLinked();
  });
  PublishControlLook(p, true);
  // An empty strip is left out of the form.
  p.Object("CustomGlyphs", &C::CustomGlyphs).Stored([](TObject* o) {
    return !static_cast<C*>(o)->CustomGlyphs()->Empty();
  });
  p.Reference("CustomGlyphImages", &C::CustomGlyphImages, &C::SetCustomGlyphImages);
  p.Prop("DisabledColor", &C::DisabledColor, &C::SetDisabledColor).Default(clBtnFace);
  p.Prop("FillColor", &C::FillColor, &C::SetFillColor).Default(clWindow);
  p.Prop("FocusColor", &C::FocusColor, &C::SetFocusColor).Default(clWindow);
  p.Prop("FrameColor", &C::FrameColor, &C::SetFrameColor).Default(clBtnShadow);
  PublishFrameControllerLink<C>(p);
  p.Prop("HighlightColor", &B::HighlightColor, &B::SetHighlightColor).Default(clHighlight);
  p.Prop("HotTrack", &B::HotTrack, &B::SetHotTrack).Default(0);
  p.Prop("HotTrackColor", &B::HotTrackColor, &B::SetHotTrackColor).Default(0x149BF0);
  p.Prop("HotTrackColorType", &B::HotTrackColorType, &B::SetHotTrackColorType).Default(htctActual);
  p.Prop("HotTrackStyle", &C::HotTrackStyle, &C::SetHotTrackStyle).Default(htsInterior);
  p.Prop("LightTextStyle", &B::LightTextStyle, &B::SetLightTextStyle).Default(0);
  p.Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(0);
  p.Prop("ReadOnlyColor", &C::ReadOnlyColor, &C::SetReadOnlyColor).Default(clInfoBk);
  p.Prop("ReadOnlyColorOnFocus", &C::ReadOnlyColorOnFocus, &C::SetReadOnlyColorOnFocus).Default(0);
  p.Prop("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter).Default(0);
  p.Prop("TextHighlightColor", &B::TextHighlightColor, &B::SetTextHighlightColor).Default(clBtnHighlight);
  p.Prop("TextShadowColor", &B::TextShadowColor, &B::SetTextShadowColor).Default(clBtnShadow);
  p.Prop("TextShadowDepth", &B::TextShadowDepth, &B::SetTextShadowDepth).Default(2);
  p.Prop("TextStyle", &B::TextStyle, &B::SetTextStyle).Default(tsNormal);
  p.Prop("ThemeAware", &B::ThemeAware, &B::SetThemeAware).Default(1);
  // The reader comes from the base class, but the writer is C's, which also marks the cached
  // background stale.
  p.Prop("Transparent", &B::Transparent, &C::SetTransparent).Default(0);
  p.Prop("TransparentColor", &C::TransparentColor, &C::SetTransparentColor).Default(clOlive);
  p.Prop("UseCustomGlyphs", &C::UseCustomGlyphs, &C::SetUseCustomGlyphs).Default(0);
  p.Prop("WinMaskColor", &C::WinMaskColor, &C::SetWinMaskColor).Default(clLime);
  p.Prop("WordWrap", &C::WordWrap, &C::SetWordWrap).Default(0);
  p.Event("OnMouseEnter", &B::OnMouseEnter);
  p.Event("OnMouseLeave", &B::OnMouseLeave);
}

void TRzRadioButton::Publish(TPublisher<TRzRadioButton>& p) {
  PublishGlyphButton<TRzRadioButton>(p);
  // Published apart from the shared list because the defaults differ: a radio button starts
  // without a tab stop, a check box with one.
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(0);
}

// ---------------------------------------------------------------------------------
// TRzCustomCheckBox

TRzCustomCheckBox::TRzCustomCheckBox(TComponent* AOwner) : TRzCustomGlyphButton(AOwner) { numGlyphs_ = 9; }

// Raises Click for a change made in code as well as by the user, after the state is stored, unless
// clicks are suppressed. Setting the same state again does nothing.
void TRzCustomCheckBox::SetState(TCheckBoxState v) {
  if (state_ == CheckedEnum(v)) return;
  state_ = v;
  Invalidate();
  if (ClickWanted()) Click();
}

void TRzCustomCheckBox::Advance() {
  switch (state_) {
    // With allowGrayed_ the cycle is unchecked, grayed, checked and back; without it the grayed
    // step is skipped. A box already grayed goes to checked either way.
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TRzCustomCheckBox::ClickButton() {
  // This blocks the mouse alone; the Space and accelerator paths test ReadOnly themselves before
  // they get here or to Advance.
  if (MouseIsDown() && ReadOnly()) return;
  Advance();
}

void TRzCustomCheckBox::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE && !ReadOnly()) {
    spacePressed_ = true;
    pressed_ = true;
    Repaint();
  } else if (Key == VK_ESCAPE) {
    // Escape takes back a Space still held down: its release then finds the flag cleared and
    // toggles nothing.
    spacePressed_ = false;
    pressed_ = false;
    Repaint();
  }
  TRzCustomGlyphButton::KeyDown(Key, Shift);
}

void TRzCustomCheckBox::KeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE && !ReadOnly()) {
    pressed_ = false;
    // Only a Space that went down here toggles.
    bool toggle = spacePressed_;
    // Cleared before ClickButton, so a Click handler that throws or takes the focus away leaves no
    // stale press behind.
    spacePressed_ = false;
    if (toggle) ClickButton();
    Repaint();
  }
  TRzCustomGlyphButton::KeyUp(Key, Shift);
}

void TRzCustomCheckBox::PaintGlyph(TBitmap* Bitmap) {
  TCanvas* c = Bitmap->Canvas();
  TRect r(0, 0, Bitmap->Width(), Bitmap->Height());
  bool enabled = Enabled();
  if (UseCustomGlyphs() && CustomGlyphImages()) {
    FillTransparent(Bitmap);
    bool hot = HotTrack() && mouseOver_ && CustomGlyphImages()->Count() > 9;
    // Unchecked, checked, grayed: 0..2 normal, 3..5 pressed, 6..8 disabled, 9..11 hot.
    int n = !enabled ? 6 + state_ : state_ + (pressed_ ? 3 : hot ? 9 : 0);
    CustomGlyphImages()->Draw(c, 0, 0, n);
  } else if (UseCustomGlyphs()) {
    // A strip has no hot pictures, so hovering shows the normal one.
    int n = !enabled ? 6 + state_ : state_ + (pressed_ ? 3 : 0);
    CopyGlyphImage(n, Bitmap, GlyphHeight(), GlyphWidth(), CustomGlyphs());
  } else if (UsesThemes()) {
    Fill(c, r, Color());
    static const int kBase[] = {CBS_UNCHECKEDNORMAL, CBS_CHECKEDNORMAL, CBS_MIXEDNORMAL};
    // Each base starts a run of four theme states: normal, hot, pressed, disabled. A disabled
    // mixed box is 9 + 3 = 12.
    int state = kBase[state_] + (!enabled ? 3 : pressed_ ? 2 : mouseOver_ ? 1 : 0);
    HTHEME t = OpenThemeData(HandleAllocated() ? handle_ : nullptr, u"BUTTON");
    DrawThemeBackground(t, c->Handle(), BP_CHECKBOX, state, &r, nullptr);
    CloseThemeData(t);
  } else if (HotTrack()) {
    TColor light, dark;
    HotColors(light, dark);
    PaintCheckGlyph(c, r, state_, GlyphLook(), Focused(), HotTrackStyle(), FrameColor(), HighlightColor(), FillColor(),
                    FocusColor(), DisabledColor(), light, dark, ReadOnly(), ReadOnlyColorOnFocus(), ReadOnlyColor());
  } else {
    UINT state = DFCS_BUTTONCHECK;
    if (state_ == cbChecked) state |= DFCS_CHECKED;
    // Windows draws the grayed mark when the three-state style is combined with the checked flag.
    if (state_ == cbGrayed) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (pressed_) state |= DFCS_PUSHED;
    if (!enabled) state |= DFCS_INACTIVE;
    RECT rc = r;
    DrawFrameControl(c->Handle(), &rc, DFC_BUTTON, state);
  }
}

void TRzCustomCheckBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // The state values 0, 1 and 2 are the ones Windows defines for unchecked, checked and
    // indeterminate, so they are returned as they are.
    case BM_GETCHECK: M.Result = state_; break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // Focus is tested again because an enter or exit handler may have sent it elsewhere. The
        // key counts as handled even when the box is read-only.
        if (Focused() && !ReadOnly()) {
          Advance();
          Repaint();
        }
        M.Result = 1;
        return;
      }
      TRzCustomGlyphButton::Dispatch(M);
      break;
    case CM_EXIT:
      TRzCustomGlyphButton::Dispatch(M);
      // If the focus leaves while Space is held, its release goes to another control, and the box
      // would otherwise stay drawn as pressed.
      spacePressed_ = false;
      pressed_ = false;
      Repaint();
      break;
    default: TRzCustomGlyphButton::Dispatch(M);
  }
}

void TRzCheckBox::Publish(TPublisher<TRzCheckBox>& p) {
  // The shared list is instantiated for TRzCustomCheckBox, the class whose members the lines below
  // name as well.
  PublishGlyphButton<TRzCustomCheckBox>(p);
  p.Prop("AllowGrayed", &TRzCustomCheckBox::AllowGrayed, &TRzCustomCheckBox::SetAllowGrayed).Default(0);
  p.Prop("State", &TRzCustomCheckBox::State, &TRzCustomCheckBox::SetState).Default(cbUnchecked);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
}
