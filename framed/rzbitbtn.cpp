// The bitmap button: a glyph bitmap of up to four images, or an image of an image list,
// beside the caption; standard kinds with their captions, roles, results and glyphs.
#include "framed/rzbutton.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

#include <array>
#include <cstdlib>

namespace {

// This table and the next two are indexed by TBitBtnKind, with bkCustom at 0, so their order has
// to follow the enumeration.
const char* const kKindCaptions[] = {"",       "OK",    "Cancel", "&Help",   "&Yes", "&No",
                                     "&Close", "Abort", "&Retry", "&Ignore", "&All"};
const TModalResult kKindResults[] = {mrNone, mrOk,    mrCancel, mrNone,   mrYes, mrNo,
                                     mrNone, mrAbort, mrRetry,  mrIgnore, mrAll};
// The names RegisterKindGlyphs registers its drawn glyphs under; both lists have to agree.
const char* const kKindResources[] = {"",
                                      "RZCOMMON_OK",
                                      "RZCOMMON_CANCEL",
                                      "RZCOMMON_HELP",
                                      "RZCOMMON_YES",
                                      "RZCOMMON_NO",
                                      "RZCOMMON_CLOSE",
                                      "RZCOMMON_ABORT",
                                      "RZCOMMON_RETRY",
                                      "RZCOMMON_IGNORE",
                                      "RZCOMMON_ALL"};

// The process-wide glyph cache; its bitmaps are never freed: freed at exit, they had to go
// before the painting layer's tables, an order the exit handlers kept only by chance.
struct TKindGlyphCache {
  std::array<TBitmap*, 11> glyphs{};
  TBitmap* empty = nullptr;
};
TKindGlyphCache g_kindGlyphs;

}  // namespace

AnsiString KindCaption(TBitBtnKind Kind) { return kKindCaptions[CheckedEnum(Kind)]; }

// The bitmap returned belongs to the cache: callers copy it and must neither change nor free it.
TBitmap* KindGlyph(TBitBtnKind Kind) {
  TBitmap*& entry = g_kindGlyphs.glyphs[CheckedEnum(Kind)];
  if (entry) return entry;
  // Only a glyph that loaded goes into the cache, so a missing resource is looked for
  // again next time instead of leaving an empty glyph behind for good.
  TBitmap* bmp = new TBitmap;
  try {
    // The custom kind has no resource; the throw sends it down the same path as a failed load, to
    // the shared empty bitmap.
    if (Kind == bkCustom) throw EResNotFound(Format(SResNotFound, {"bkCustom"}));
    bmp->LoadFromResourceName(nullptr, kKindResources[Kind]);
  } catch (Exception&) {
    bmp->Free();
    if (!g_kindGlyphs.empty) g_kindGlyphs.empty = new TBitmap;
    return g_kindGlyphs.empty;
  }
  entry = bmp;
  return entry;
}

TRzBitBtn::TRzBitBtn(TComponent* AOwner) : TRzButton(AOwner) {
  glyph_ = new TBitmap;
  glyph_->OnChange = TNotifyEvent(this, &TRzBitBtn::GlyphChanged);
  imageChangeLink_ = new TChangeLink;
  imageChangeLink_->OnChange = TNotifyEvent(this, &TRzBitBtn::ImageListChanged);
}

TRzBitBtn::~TRzBitBtn() {
  BeforeDestructionOnce();
  // The link is freed below, so the image list has to let go of it first.
  if (images_) images_->UnRegisterChanges(imageChangeLink_);
  glyph_->Free();
  imageChangeLink_->Free();
}

void TRzBitBtn::Publish(TPublisher<TRzBitBtn>& p) {
  using C = TRzBitBtn;
  // A standard kind sets these properties again when it is read, so they are stored only for a
  // custom button.
  auto custom = [](TObject* o) { return static_cast<C*>(o)->Kind() == bkCustom; };
  p.Prop("Cancel", &TRzButton::Cancel, &TRzButton::SetCancel).Default(0).StoredUnlessDefault(custom);
  // Read before Kind, so a stored caption wins over the kind's.
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption).Stored([](TObject* o) {
    auto* b = static_cast<C*>(o);
    return b->Caption() != KindCaption(b->StoredKind());
  });
  p.Prop("Default", &TRzButton::Default, &TRzButton::SetDefault).Default(0).StoredUnlessDefault(custom);
  p.Prop("ModalResult", &TRzButton::ModalResult, &TRzButton::SetModalResult).Default(0).StoredUnlessDefault(custom);
  p.Prop("DisabledIndex", &C::DisabledIndex, &C::SetDisabledIndex).Default(-1);
  p.Object("Glyph", &C::Glyph).Stored(custom);
  p.Prop("ImageIndex", &C::ImageIndex, &C::SetImageIndex).Default(-1);
  p.Reference("Images", &C::Images, &C::SetImages);
  p.Prop("Kind", &C::Kind, &C::SetKind).Default(bkCustom);
  p.Prop("Layout", &C::Layout, &C::SetLayout).Default(blGlyphLeft);
  p.Prop("Margin", &C::Margin, &C::SetMargin).Default(2);
  // Comes after Glyph: GlyphChanged derives a count from the bitmap, and a stored count then
  // replaces it.
  p.Prop("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs).Default(1).StoredUnlessDefault(custom);
  p.Prop("Spacing", &C::Spacing, &C::SetSpacing).Default(4);
}

void TRzBitBtn::Notification(TComponent* AComponent, TOperation Operation) {
  TRzButton::Notification(AComponent, Operation);
  // The image list is going away; dropping the pointer keeps later drawing off a freed object.
  if (Operation == opRemove && AComponent == images_) SetImages(nullptr);
}

// ---------------------------------------------------------------------------------
// Kind

TBitBtnKind TRzBitBtn::Kind() {
  if (kind_ == bkCustom) return kind_;
  // A kind holds only while the properties it set are unchanged. Setting Cancel on a bkOK button
  // makes the test fail, and the call then turns kind_ into bkCustom until SetKind is used again,
  // so this getter can change state.
  bool valid = Default() == (kind_ == bkOK || kind_ == bkYes) && Cancel() == (kind_ == bkCancel || kind_ == bkNo) &&
               ModalResult() == kKindResults[kind_] && !glyphModified_;
  if (!valid) kind_ = bkCustom;
  return kind_;
}

void TRzBitBtn::SetKind(TBitBtnKind v) {
  if (CheckedEnum(v) == kind_) return;
  if (v == bkCustom) {
    kind_ = v;
    Invalidate();
    return;
  }
  SetDefault(v == bkOK || v == bkYes);
  SetCancel(v == bkCancel || v == bkNo);
  bool loading = ComponentState().Contains(csLoading);
  AnsiString caption = KindCaption(v);
  // While loading, a caption already read is kept and only an empty one is filled in; later a new
  // kind replaces any caption.
  if ((!loading || Caption().empty()) && !caption.empty()) SetCaption(caption);
  SetModalResult(kKindResults[v]);
  glyph_->Assign(KindGlyph(v));
  // After Assign, whose change event runs GlyphChanged and may set another count. Standard glyphs
  // hold a normal and a disabled image.
  numGlyphs_ = 2;
  glyphModified_ = false;
  kind_ = v;
  Invalidate();
}

// ---------------------------------------------------------------------------------
// Writers

void TRzBitBtn::SetGlyph(TBitmap* v) {
  glyph_->Assign(v);
  glyphModified_ = true;
}

void TRzBitBtn::GlyphChanged(TObject*) {
  int w = glyph_->Width(), h = glyph_->Height();
  // Square images are assumed: 48 x 16 gives 3, 80 x 16 gives 5, which is over the limit and
  // counts as 1. A width such as 40 is no multiple of 16 and leaves the count alone.
  if (h != 0 && w % h == 0) {
    int n = w / h;
    numGlyphs_ = (n < 1 || n > 4) ? 1 : n;
  }
  Invalidate();
}

#define RZ_BITBTN_WRITER(Name, Type, field) \
  void TRzBitBtn::Set##Name(Type v) {       \
    if (field == v) return;                 \
    field = v;                              \
    Invalidate();                           \
  }
RZ_BITBTN_WRITER(Layout, TButtonLayout, layout_)
RZ_BITBTN_WRITER(NumGlyphs, TNumGlyphs, numGlyphs_)
RZ_BITBTN_WRITER(Spacing, int, spacing_)
RZ_BITBTN_WRITER(ImageIndex, int, imageIndex_)
RZ_BITBTN_WRITER(DisabledIndex, int, disabledIndex_)
#undef RZ_BITBTN_WRITER

void TRzBitBtn::SetMargin(int v) {
  // A negative margin means that a glyph above or below the caption is centred together with it;
  // anything under -1 is ignored.
  if (margin_ == v || v < -1) return;
  margin_ = v;
  Invalidate();
}

void TRzBitBtn::SetImages(TCustomImageList* v) {
  if (images_) images_->UnRegisterChanges(imageChangeLink_);
  images_ = v;
  if (v) {
    v->RegisterChanges(imageChangeLink_);
    v->FreeNotification(this);
  }
  Invalidate();
}

void TRzBitBtn::ImageListChanged(TObject* Sender) {
  if (Sender == images_) Update();
}

void TRzBitBtn::ActionChange(TObject* Sender, bool CheckDefaults) {
  TRzButton::ActionChange(Sender, CheckDefaults);
  // With CheckDefaults an index set on the button itself wins over the action's.
  if (auto* a = dynamic_cast<TCustomAction*>(Sender); a && (!CheckDefaults || imageIndex_ == -1))
    SetImageIndex(a->ImageIndex());
}

HPALETTE TRzBitBtn::GetPalette() { return glyph_->Palette(); }

void TRzBitBtn::ChangeScale(int M, int D) {
  TRzButton::ChangeScale(M, D);
  margin_ = MulDiv(margin_, M, D);
  spacing_ = MulDiv(spacing_, M, D);
}

// ---------------------------------------------------------------------------------
// Layout

bool TRzBitBtn::HasPicture() { return (images_ && imageIndex_ != -1) || !glyph_->Empty(); }

TButtonLayout TRzBitBtn::EffectiveLayout() {
  // Only the left layout is mirrored; blGlyphRight stays right in both reading directions.
  return layout_ == blGlyphLeft && UseRightToLeftAlignment() ? blGlyphRight : layout_;
}

void TRzBitBtn::GetGlyphSize(TPoint& Size) {
  // The size of the picture that is drawn: the image list's for an image, the glyph's
  // images otherwise (a standard kind draws its glyph even with an image list set).
  if (Kind() == bkCustom && images_ && imageIndex_ != -1) {
    Size = TPoint(images_->Width(), images_->Height());
  } else {
    // A 32 x 16 glyph of two images gives 16 x 16; a count of 0 must not become the divisor.
    int n = numGlyphs_ > 0 ? numGlyphs_ : 1;
    Size = TPoint(glyph_->Width() / n, glyph_->Height());
  }
}

int TRzBitBtn::CaptionHeight() {
  TRect r;
  // The base version is needed here, as this class's own GetCaptionRect calls CaptionHeight and
  // would recurse.
  TRzButton::GetCaptionRect(r);
  TCanvas* c = Canvas();
  c->SetFont(Font());
  DrawTextString(c, Caption(), r, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
  return r.Height();
}

void TRzBitBtn::GetCaptionRect(TRect& Rect) {
  // Takes the picture's space off the base rectangle. GetGlyphRect makes the matching choices for
  // the glyph, so both have to change together.
  TRzButton::GetCaptionRect(Rect);
  if (!HasPicture()) return;
  TPoint g;
  GetGlyphSize(g);
  int gw = g.X, gh = g.Y;
  TButtonLayout layout = EffectiveLayout();
  if (margin_ >= 0 || layout == blGlyphLeft || layout == blGlyphRight) {
    switch (layout) {
      case blGlyphLeft: Rect.Left += margin_ + gw + spacing_; break;
      case blGlyphRight: Rect.Right -= margin_ + gw + spacing_; break;
      case blGlyphTop: Rect.Top += margin_ + gh + spacing_; break;
      case blGlyphBottom: Rect.Bottom -= margin_ + gh + spacing_; break;
    }
    return;
  }
  int h = CaptionHeight();
  // Glyph, caption and spacing are centred as one block: height 60, glyph 16, caption 13 and
  // spacing 4 give (60 - 33) / 2 = 13, and a caption under the glyph moves down by 13 + 16 = 29.
  int offset = (Height() - (gh + h + spacing_)) / 2;
  if (layout == blGlyphTop) Rect.Top += offset + gh;
  else Rect.Top += offset;
  Rect.Bottom = Rect.Top + h;
}

void TRzBitBtn::GetGlyphRect(TRect& Rect) {
  TRzButton::GetCaptionRect(Rect);
  bool themed = UsesThemes();
  // When pressed, the rectangle moves back before the layout and forward after it: no net shift
  // unthemed, one to the right themed. A coordinate set outright, such as Top = offset, gets only
  // the last shift.
  if (pressed_) OffsetRect(Rect, -1, themed ? 0 : -1);
  TPoint g;
  GetGlyphSize(g);
  int gw = g.X, gh = g.Y;
  TButtonLayout layout = EffectiveLayout();
  if (margin_ >= 0) {
    switch (layout) {
      case blGlyphLeft: Rect.Left += margin_; break;
      case blGlyphRight: Rect.Left = Rect.Right - margin_ - gw; break;
      case blGlyphTop: Rect.Top += margin_; break;
      case blGlyphBottom: Rect.Top = Rect.Bottom - margin_ - gh; break;
    }
  } else {
    int h = (layout == blGlyphTop || layout == blGlyphBottom) ? CaptionHeight() : 0;
    int offset = (Height() - (gh + h + spacing_)) / 2;
    switch (layout) {
      case blGlyphLeft: break;
      case blGlyphRight: Rect.Left = Rect.Right - gw; break;
      case blGlyphTop: Rect.Top = offset; break;
      case blGlyphBottom: Rect.Top += h + offset; break;
    }
  }
  // Centres on the other axis, an odd pixel going before the glyph: 21 of room and 16 of glyph
  // give (5 + 1) / 2 = 3.
  if (layout == blGlyphTop || layout == blGlyphBottom) Rect.Left += (Rect.Right - Rect.Left - gw + 1) / 2;
  else Rect.Top += (Rect.Bottom - Rect.Top - gh + 1) / 2;
  Rect.Right = Rect.Left + gw;
  Rect.Bottom = Rect.Top + gh;
  if (pressed_) OffsetRect(Rect, themed ? 2 : 1, themed ? 0 : 1);
}

// ---------------------------------------------------------------------------------
// Drawing

void TRzBitBtn::DrawCaption() {
  TRzButton::DrawCaption();
  TRect r;
  GetGlyphRect(r);
  // The same test as in GetGlyphSize, so the rectangle fits the picture drawn.
  if (Kind() == bkCustom && images_ && imageIndex_ != -1) DrawImage(r);
  else if (!glyph_->Empty()) DrawGlyph(r);
}

void TRzBitBtn::DrawImage(const TRect& Rect) {
  if (!images_) return;
  if (disabledIndex_ == -1) {
    if (imageIndex_ == -1) return;
    images_->Draw(Canvas(), Rect.Left, Rect.Top, imageIndex_, Enabled());
  } else {
    // A separate disabled image is drawn as it is, whereas above the list gets the Enabled flag to
    // do the disabled look.
    int index = Enabled() ? imageIndex_ : disabledIndex_;
    if (index == -1) return;
    images_->Draw(Canvas(), Rect.Left, Rect.Top, index, true);
  }
}

void TRzBitBtn::DrawGlyph(const TRect& Rect) {
  int w = Rect.Width(), h = Rect.Height();
  if (w <= 0 || h <= 0) return;
  int n = 1;
  // The special images apply only when the glyph has enough of them; otherwise a later test or the
  // first image serves.
  if (numGlyphs_ == 4 && State() == 3) n = 4;
  else if (numGlyphs_ >= 3 && (State() == 2 || pressed_)) n = 3;
  else if (numGlyphs_ >= 2 && !Enabled()) n = 2;
  // Images lie side by side: the third of width 16 spans 32 to 48.
  TRect source((n - 1) * w, 0, n * w, h);
  auto tmp = MakeOwned<TBitmap>();
  tmp->SetSize(w, h);
  TCanvas* tc = tmp->Canvas();
  tc->Brush()->SetColor(Color());
  // The face already painted shows through the glyph's transparent pixels.
  tc->CopyRect(TRect(0, 0, w, h), Canvas(), Rect);
  StretchDrawTransparent(tc, glyph_, TRect(0, 0, w, h), source, glyph_->TransparentColor());
  Canvas()->Draw(Rect.Left, Rect.Top, tmp.get());
}
