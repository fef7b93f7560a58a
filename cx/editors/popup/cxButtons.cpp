// The library's push button.
#include "cx/editors/popup/cxButtons.h"

#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/vssym32.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// One cache of image lists is shared by the glyphs of all buttons. It is made on first need and
// freed once no TcxButtonGlyph is alive and no list is left in it, so this pointer can be null and
// can change during a run. The count beside it is the number of living TcxButtonGlyph objects.
TcxGlyphCache* g_glyphCache = nullptr;
int g_glyphCount = 0;

// Both tests are needed. A living glyph may ask for a list at any moment, and a list that is still
// in the cache would be freed together with it.
void FreeGlyphCacheWhenUnused() {
  if (g_glyphCache && g_glyphCount == 0 && g_glyphCache->Count() == 0) FreeAndNil(g_glyphCache);
}

TcxGlyphCache* GlyphCacheNeeded() {
  if (!g_glyphCache) g_glyphCache = new TcxGlyphCache;
  return g_glyphCache;
}

// Where the brush goes: the source's white pixels; the destination stays elsewhere.
constexpr DWORD ROP_DSPDxax = 0x00E20746;

// A monochrome mask of a cell of ASource: white where the pixel is ABackground.
TBitmap* MonochromeMask(TBitmap* ASource, const TRect& ACell, TColor ABackground) {
  // The caller owns the returned bitmap and has to free it.
  auto* mask = new TBitmap;
  mask->SetSize(ACell.Width(), ACell.Height());
  mask->SetMonochrome(true);
  HDC src = ASource->Canvas()->Handle();
  // When GDI copies from a colour bitmap to a monochrome one, pixels equal to the source's
  // background colour become white and the others black. That rule makes the mask, so the colour
  // must be set before the copy. The old one is put back because the source canvas is used again.
  const COLORREF oldBk = SetBkColor(src, ColorToRGB(ABackground));
  BitBlt(mask->Canvas()->Handle(), 0, 0, ACell.Width(), ACell.Height(), src, ACell.Left, ACell.Top, SRCCOPY);
  SetBkColor(src, oldBk);
  return mask;
}

// Paints AColor where AMask is white, the mask placed at (X, Y) of ATarget.
void PaintThroughMask(TBitmap* ATarget, TBitmap* AMask, int X, int Y, TColor AColor) {
  TCanvas* c = ATarget->Canvas();
  // The brush is set before the handle is fetched, because a VCL canvas selects its brush into the
  // device context when the handle is asked for.
  c->Brush()->SetColor(AColor);
  HDC dc = c->Handle();
  // A monochrome source takes the target's text colour for its 0 bits and the background colour
  // for its 1 bits. With pure black and white here, the raster operation sees a true mask; other
  // colours would mix into the result.
  SetTextColor(dc, ColorToRGB(clBlack));
  SetBkColor(dc, ColorToRGB(clWhite));
  BitBlt(dc, X, Y, AMask->Width(), AMask->Height(), AMask->Canvas()->Handle(), 0, 0, ROP_DSPDxax);
}

}  // namespace

// Centres across the layout's direction and places along it by margin and spacing, where -1 means
// "work it out". Example: client width 75, glyph 16, text 30, blGlyphLeft, margin -1, spacing 4.
// The margin becomes (75 - 50) / 2 = 12, the glyph starts at 12 and the text at 12 + 16 + 4 = 32.
// Results are relative to the client area, and can be negative when the content is larger than it.
void CalcButtonGlyphAndTextPlaces(TPoint AClient, TPoint AGlyph, TPoint AText, TButtonLayout ALayout, int AMargin,
                                  int ASpacing, TPoint& AGlyphPos, TPoint& ATextPos) {
  AGlyphPos = TPoint(0, 0);
  ATextPos = TPoint(0, 0);
  const bool horizontal = ALayout == blGlyphLeft || ALayout == blGlyphRight;
  if (horizontal) {
    AGlyphPos.Y = (AClient.Y - AGlyph.Y) / 2;
    ATextPos.Y = (AClient.Y - AText.Y - 1) / 2;
  } else {
    AGlyphPos.X = (AClient.X - AGlyph.X) / 2;
    ATextPos.X = (AClient.X - AText.X) / 2;
  }
  // With only a glyph or only a text there is no gap to keep. This comes before the -1 tests, so a
  // spacing of -1 turns into 0 here as well and the single item is centred.
  if (AText.X == 0 || AGlyph.X == 0) ASpacing = 0;
  const int c = horizontal ? AClient.X : AClient.Y;
  const int g = horizontal ? AGlyph.X : AGlyph.Y;
  const int t = horizontal ? AText.X : AText.Y;
  // With both left open, the free room is split in three: before, between and after. Client 75
  // with glyph 16 and text 30 leaves 29, so each part gets 9 and the rest falls at the end.
  if (AMargin == -1 && ASpacing == -1) {
    AMargin = (c - (g + t)) / 3;
    ASpacing = AMargin;
  } else if (AMargin == -1) {
    AMargin = (c - (g + ASpacing + t)) / 2;
  } else if (ASpacing == -1) {
    // The margin is fixed here, so the text is centred in the room left after the glyph. With
    // client 75, margin 5, glyph 16 and text 30 the spacing is (54 - 30) / 2 = 12.
    ASpacing = ((c - (AMargin + g)) - t) / 2;
  }
  switch (ALayout) {
    case blGlyphLeft:
      AGlyphPos.X = AMargin;
      ATextPos.X = AMargin + AGlyph.X + ASpacing;
      break;
    case blGlyphRight:
      AGlyphPos.X = AClient.X - AMargin - AGlyph.X;
      ATextPos.X = AGlyphPos.X - ASpacing - AText.X;
      break;
    case blGlyphTop:
      AGlyphPos.Y = AMargin;
      ATextPos.Y = AMargin + AGlyph.Y + ASpacing;
      break;
    case blGlyphBottom:
      AGlyphPos.Y = AClient.Y - AMargin - AGlyph.Y;
      ATextPos.Y = AGlyphPos.Y - ASpacing - AText.Y;
      break;
  }
}

// ---------------------------------------------------------------------------------
// TcxButtonColors

TcxButtonColors::TcxButtonColors(TcxCustomButton* AButton) : button_(AButton) {}

TPersistent* TcxButtonColors::GetOwner() { return button_; }

// Copies the colours and the assigned set together, so the two keep agreeing. It does not go
// through SetAssignedColors, which does nothing outside the designer.
void TcxButtonColors::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxButtonColors*>(Source)) {
    std::copy(std::begin(s->colors_), std::end(s->colors_), std::begin(colors_));
    assigned_ = s->assigned_;
    if (button_) button_->Invalidate();
    return;
  }
  TPersistent::Assign(Source);
}

// Keeps a state in assigned_ just while it has a colour of its own. clNone and clDefault both mean
// "no own colour" and are stored as clDefault.
void TcxButtonColors::SetColor(TcxButtonState AState, TColor Value) {
  const int i = static_cast<int>(AState);
  if (Value == clNone || Value == clDefault) {
    colors_[i] = clDefault;
    assigned_.Exclude(AState);
  } else if (colors_[i] != Value) {
    colors_[i] = Value;
    assigned_.Include(AState);
  }
  if (button_) button_->Invalidate();
}

// Works only in the designer. Taking a state out of the set drops its colour, while adding one
// that has no colour is ignored, so the set cannot claim a colour that is not there.
void TcxButtonColors::SetAssignedColors(TcxButtonAssignedColors Value) {
  if (!button_ || !button_->ComponentState().Contains(csDesigning)) return;
  for (int i = 0; i < 5; ++i) {
    const auto state = static_cast<TcxButtonState>(i);
    if (!Value.Contains(state)) colors_[i] = clDefault;
    else if (colors_[i] == clDefault) Value.Exclude(state);
  }
  assigned_ = Value;
  button_->Invalidate();
}

// Each colour is stored only while its state is in the assigned set, so untouched colours stay out
// of the form file and go on following the look.
void TcxButtonColors::Publish(TPublisher<TcxButtonColors>& p) {
  auto stored = [](TcxButtonState s) {
    return [s](TObject* o) { return static_cast<TcxButtonColors*>(o)->AssignedColors().Contains(s); };
  };
  p.Prop("Default", &TcxButtonColors::Default, &TcxButtonColors::SetDefault).Stored(stored(cxbsDefault));
  p.Prop("Normal", &TcxButtonColors::Normal, &TcxButtonColors::SetNormal).Stored(stored(cxbsNormal));
  p.Prop("Hot", &TcxButtonColors::Hot, &TcxButtonColors::SetHot).Stored(stored(cxbsHot));
  p.Prop("Pressed", &TcxButtonColors::Pressed, &TcxButtonColors::SetPressed).Stored(stored(cxbsPressed));
  p.Prop("Disabled", &TcxButtonColors::Disabled, &TcxButtonColors::SetDisabled).Stored(stored(cxbsDisabled));
}

// ---------------------------------------------------------------------------------
// TcxGlyphList and TcxGlyphCache

TcxGlyphList::TcxGlyphList(int AWidth, int AHeight) : TImageList(AWidth, AHeight) {}

// Reuses the first free slot before it lets the list grow. used_ runs parallel to the images, so
// its entry i tells whether image i is taken. A new slot is first added as free and then goes
// through the same steps as a reused one.
int TcxGlyphList::AddMaskedImage(TBitmap* AImage, TColor AMaskColor) {
  auto it = std::find(used_.begin(), used_.end(), false);
  int index;
  if (it == used_.end()) {
    index = AddMasked(AImage, AMaskColor);
    used_.push_back(false);
  } else {
    index = static_cast<int>(it - used_.begin());
  }
  ReplaceMasked(index, AImage, AMaskColor);
  used_[static_cast<size_t>(index)] = true;
  ++usedCount_;
  return index;
}

// Only marks the slot as free; the image stays, so the indexes held by other glyphs do not shift.
// An index of -1 is ignored, which lets TcxButtonGlyph release kinds it has never drawn.
void TcxGlyphList::ReleaseImage(int AIndex) {
  if (AIndex < 0 || AIndex >= static_cast<int>(used_.size())) return;
  if (used_[static_cast<size_t>(AIndex)]) {
    used_[static_cast<size_t>(AIndex)] = false;
    --usedCount_;
  }
}

TcxGlyphCache::~TcxGlyphCache() {
  for (int i = lists_.Count() - 1; i >= 0; --i) static_cast<TcxGlyphList*>(lists_.Items(i))->Free();
}

// Keeps one list for each cell size, because all images of an image list share one size. Two
// buttons with 16 by 16 glyphs therefore use the same list and differ only in their slots.
TcxGlyphList* TcxGlyphCache::GetList(int AWidth, int AHeight) {
  for (int i = lists_.Count() - 1; i >= 0; --i) {
    auto* list = static_cast<TcxGlyphList*>(lists_.Items(i));
    if (list->Width() == AWidth && list->Height() == AHeight) return list;
  }
  auto* list = new TcxGlyphList(AWidth, AHeight);
  lists_.Add(list);
  return list;
}

// A list still in use by another glyph is kept. Only the last one to give up its slots makes the
// count 0 and frees the list.
void TcxGlyphCache::ReturnList(TcxGlyphList* AList) {
  if (!AList || AList->UsedCount() != 0) return;
  lists_.Remove(AList);
  AList->Free();
}

// Returns the cache as it stands, without making one, so the result is null while no glyph needs
// it.
TcxGlyphCache* ButtonGlyphCache() { return g_glyphCache; }

// ---------------------------------------------------------------------------------
// TcxButtonGlyph

TcxButtonGlyph::TcxButtonGlyph() {
  ++g_glyphCount;
  GlyphCacheNeeded();
  glyph_ = new TBitmap;
  glyph_->OnChange = TNotifyEvent(this, &TcxButtonGlyph::GlyphChanged);
}

// Invalidate comes first, because it may return the last list to the cache. Only then, and after
// the count has dropped, can the cache be found unused.
TcxButtonGlyph::~TcxButtonGlyph() {
  Invalidate();
  glyph_->OnChange = nullptr;
  glyph_->Free();
  --g_glyphCount;
  FreeGlyphCacheWhenUnused();
}

// Gives back every slot and forgets the list, so that the next drawing builds the images again. It
// has to run before a change of bitmap or cell count, since the cell size may then ask for another
// list. A glyph with a list holds at least one slot in it, so the list cannot be freed under it by
// someone else.
void TcxButtonGlyph::Invalidate() {
  if (!list_) return;
  for (int& position : positions_) {
    list_->ReleaseImage(position);
    position = -1;
  }
  if (g_glyphCache) g_glyphCache->ReturnList(list_);
  list_ = nullptr;
}

void TcxButtonGlyph::GlyphChanged(TObject*) {
  Invalidate();
  if (OnChange) OnChange(this);
}

void TcxButtonGlyph::SetGlyph(TBitmap* Value) {
  Invalidate();
  // The bitmap's own notice is switched off during the change, so listeners hear of it once, after
  // the cell count is up to date.
  glyph_->OnChange = nullptr;
  if (Value) glyph_->Assign(Value);
  else glyph_->SetSize(0, 0);
  glyph_->OnChange = TNotifyEvent(this, &TcxButtonGlyph::GlyphChanged);
  const int w = glyph_->Width(), h = glyph_->Height();
  // A width that is a whole multiple of the height is read as a row of square cells: 64 by 16
  // gives 4, 32 by 16 gives 2. More than four, as with 80 by 16, is taken for one wide picture.
  // With other proportions, or an empty bitmap, the former count stays.
  if (h > 0 && w % h == 0) {
    const int count = w / h;
    numGlyphs_ = count > 4 ? 1 : std::max(count, 1);
  }
  if (OnChange) OnChange(this);
}

// Zero and negative counts are ignored and larger ones are cut to 4, so CreateButtonGlyph can
// divide by the count.
void TcxButtonGlyph::SetNumGlyphs(int Value) {
  if (Value <= 0) return;
  Value = std::min(Value, 4);
  if (Value == numGlyphs_) return;
  Invalidate();
  numGlyphs_ = Value;
  if (OnChange) OnChange(this);
}

// Builds the image for a state on first use and returns its index in list_, or -1 when the bitmap
// has no usable cell. Hot, default and normal share the "up" image.
int TcxButtonGlyph::CreateButtonGlyph(TcxButtonState AState) {
  // Kinds in list order: up, disabled, down, exclusive.
  int kind = AState == cxbsPressed ? 2 : AState == cxbsDisabled ? 1 : 0;
  // A pressed image of its own needs a third cell. With two cells, pressed falls back to "up" and
  // shares its slot.
  if (kind == 2 && numGlyphs_ < 3) kind = 0;
  if (positions_[kind] != -1) return positions_[kind];
  if (glyph_->Width() == 0 && glyph_->Height() == 0) return -1;
  const int w = glyph_->Width() / numGlyphs_, h = glyph_->Height();
  // A bitmap narrower than its cell count gives a width of 0 after the division, and there is
  // nothing to draw. Testing this before GetList avoids a list with no slot in use.
  if (w <= 0 || h <= 0) return -1;
  if (!list_) list_ = GlyphCacheNeeded()->GetList(w, h);

  TBitmap work;
  work.SetSize(w, h);
  work.Canvas()->Brush()->SetColor(clBtnFace);
  // A disabled image made from a single cell starts from cell 0, as there is no second one to
  // take.
  const int cell = kind < numGlyphs_ ? kind : 0;
  const TRect source(cell * w, 0, (cell + 1) * w, h);
  const TRect dest(0, 0, w, h);
  if (kind != 1) {
    work.Canvas()->CopyRect(dest, glyph_->Canvas(), source);
    positions_[kind] =
        list_->AddMaskedImage(&work, glyph_->TransparentMode() == tmFixed ? transparentColor_ : clDefault);
  } else if (numGlyphs_ >= 2) {
    work.Canvas()->CopyRect(dest, glyph_->Canvas(), source);
    const std::pair<TColor, TColor> passes[] = {
        {clWhite, clBtnHighlight}, {TColor(0x00808080), clBtnShadow}, {transparentColor_, clBtnFace}};
    // Swaps white, grey and the transparent colour of the disabled cell for the matching system
    // colours. Each mask is read from the glyph and not from the half-painted copy, so a colour
    // painted in one pass is not caught by the next.
    for (const auto& [background, paint] : passes) {
      TBitmap* mask = MonochromeMask(glyph_, source, background);
      PaintThroughMask(&work, mask, 0, 0, paint);
      mask->Free();
    }
    positions_[kind] = list_->AddMaskedImage(&work, clDefault);
  } else {
    // The dark pixels of the first cell, embossed.
    TBitmap* mono;
    if (glyph_->Monochrome()) {
      // A monochrome glyph's black pixels become the white ones of the mask.
      TBitmap inverted;
      inverted.SetSize(w, h);
      inverted.Canvas()->CopyRect(dest, glyph_->Canvas(), source);
      InvertRect(inverted.Canvas()->Handle(), &dest);
      mono = MonochromeMask(&inverted, dest, clWhite);
    } else {
      mono = MonochromeMask(glyph_, source, clBlack);
    }
    work.Canvas()->Brush()->SetColor(clBtnFace);
    work.Canvas()->FillRect(dest);
    // The light copy goes first, one pixel right and down, and the shadow copy is laid over it.
    // Only the light edge that sticks out remains, which gives the engraved look. In the other
    // order the highlight would cover parts of the shadow.
    PaintThroughMask(&work, mono, 1, 1, clBtnHighlight);
    PaintThroughMask(&work, mono, 0, 0, clBtnShadow);
    mono->Free();
    positions_[kind] = list_->AddMaskedImage(&work, clDefault);
  }
  // The cell is now in the image list, so the source bitmap can let go of its GDI handle until it
  // is needed again.
  glyph_->Dormant();
  return positions_[kind];
}

// An empty glyph or a failed build draws nothing. list_ is read only after CreateButtonGlyph,
// which may have just set it.
void TcxButtonGlyph::DrawGlyph(TCanvas* ACanvas, TPoint P, TcxButtonState AState) {
  if (glyph_->Width() == 0 || glyph_->Height() == 0) return;
  const int index = CreateButtonGlyph(AState);
  if (index < 0 || !list_) return;
  ImageList_DrawEx(list_->Handle(), index, ACanvas->Handle(), P.X, P.Y, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
}

// ---------------------------------------------------------------------------------
// TcxCustomButton

TcxCustomButton::TcxCustomButton(TComponent* AOwner) : TButton(AOwner), glyph_(nullptr) {
  // The glyph is made through GetGlyphClass, so its type comes from that method and not from this
  // constructor.
  glyph_ = static_cast<TcxButtonGlyph*>(GetGlyphClass()->NewInstance(nullptr));
  glyph_->OnChange = TNotifyEvent(this, &TcxCustomButton::GlyphChanged);
  colors_ = new TcxButtonColors(this);
  controlCanvas_ = new TControlCanvas;
  controlCanvas_->SetControl(this);
  // canvas_ draws through controlCanvas_, so the destructor frees it first.
  canvas_ = new TcxCanvas(controlCanvas_);
  lookAndFeel_ = new TcxLookAndFeel(this);
  lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxCustomButton::LookAndFeelChanged);
  SetDoubleBuffered(true);
  controlStyle_.Include(csOpaque);
  controlStyle_.Include(csReflector);
}

void TcxCustomButton::BeforeDestruction() {
  EndMouseTracking(this);
  TButton::BeforeDestruction();
}

TcxCustomButton::~TcxCustomButton() {
  BeforeDestructionOnce();
  // Tells anyone who holds a link to this button that it is gone. DoDropDownMenu relies on this to
  // notice that a menu command has freed the button.
  ClearObjectLinks(this);
  EndMouseTracking(this);
  FreeAndNil(lookAndFeel_);
  FreeAndNil(colors_);
  // The window goes while the glyph and the canvases still exist, because messages sent during its
  // destruction can still come to this object.
  DestroyHandle();
  glyph_->OnChange = nullptr;
  FreeAndNil(glyph_);
  FreeAndNil(canvas_);
  FreeAndNil(controlCanvas_);
}

void TcxButton::Publish(TPublisher<TcxButton>& p) {
  // The object is written only when at least one state has its own colour. The defaults given for
  // the properties below must match the starting values of their fields, since a value equal to
  // its default is left out of the form file.
  p.Object("Colors", &TcxCustomButton::Colors).Stored([](TObject* o) {
    return !static_cast<TcxCustomButton*>(o)->Colors()->AssignedColors().Empty();
  });
  p.Reference("DropDownMenu", &TcxCustomButton::DropDownMenu, &TcxCustomButton::SetDropDownMenu);
  p.Object("Glyph", &TcxCustomButton::Glyph);
  p.Prop("Kind", &TcxCustomButton::Kind, &TcxCustomButton::SetKind).Default(cxbkStandard);
  p.Prop("Layout", &TcxCustomButton::Layout, &TcxCustomButton::SetLayout).Default(blGlyphLeft);
  p.Object("LookAndFeel", &TcxCustomButton::LookAndFeel);
  p.Prop("Margin", &TcxCustomButton::Margin, &TcxCustomButton::SetMargin).Default(-1);
  p.Prop("NumGlyphs", &TcxCustomButton::NumGlyphs, &TcxCustomButton::SetNumGlyphs).Default(1);
  p.Prop("PopupAlignment", &TcxCustomButton::PopupAlignment, &TcxCustomButton::SetPopupAlignment).Default(paLeft);
  p.Reference("PopupMenu", &TcxCustomButton::PopupMenu, &TcxCustomButton::SetPopupMenu);
  p.Prop("Spacing", &TcxCustomButton::Spacing, &TcxCustomButton::SetSpacing).Default(4);
  p.Prop("UseSystemPaint", &TcxCustomButton::UseSystemPaint, &TcxCustomButton::SetUseSystemPaint).Default(0);
  p.Event("OnDropDownMenuPopup", &TcxCustomButton::OnDropDownMenuPopup);
  p.Event("OnGetDrawParams", &TcxCustomButton::OnGetDrawParams);
}

void TcxCustomButton::SetDropDownMenu(TPopupMenu* Value) {
  if (dropDownMenu_ == Value) return;
  if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
  dropDownMenu_ = Value;
  if (dropDownMenu_) dropDownMenu_->FreeNotification(this);
}

void TcxCustomButton::SetPopupMenu(TComponent* Value) {
  // Anything that is neither a popup menu nor a menu source counts as null, so assigning such a
  // component also clears a menu set before.
  if (Value && !Is<TPopupMenu>(Value) && !Supports<IcxPopupMenuSource>(Value)) Value = nullptr;
  if (popupMenu_ == Value) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (popupMenu_) popupMenu_->FreeNotification(this);
}

// The menus may live on another form and be freed before the button. Clearing the fields here
// keeps a later click from opening a menu that no longer exists.
void TcxCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  TButton::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
  if (AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TcxCustomButton::SetGlyph(TBitmap* Value) {
  glyph_->SetGlyph(Value);
  Invalidate();
}

void TcxCustomButton::SetNumGlyphs(int Value) {
  glyph_->SetNumGlyphs(Value);
  Invalidate();
}

void TcxCustomButton::SetKind(TcxButtonKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  RecreateWnd();
}

void TcxCustomButton::SetLayout(TButtonLayout Value) {
  if (layout_ == Value) return;
  layout_ = Value;
  Invalidate();
}

void TcxCustomButton::SetMargin(int Value) {
  // -1 is allowed because it asks for the margin to be worked out; lower values are ignored.
  if (Value < -1 || margin_ == Value) return;
  margin_ = Value;
  Invalidate();
}

void TcxCustomButton::SetSpacing(int Value) {
  if (spacing_ == Value) return;
  spacing_ = Value;
  Invalidate();
}

void TcxCustomButton::GlyphChanged(TObject*) { Invalidate(); }

// CreateParams chooses between a native and an owner-drawn window, so a new look can need a new
// window, not just a repaint.
void TcxCustomButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { RecreateWnd(); }

HPALETTE TcxCustomButton::GetPalette() { return glyph_->Glyph()->Palette(); }

// Style number 4 gets the XP painter only while themed drawing is available for buttons, and the
// standard painter otherwise. This is asked anew on each call, so the answer can change while the
// button lives.
TcxCustomLookAndFeelPainterClass TcxCustomButton::GetPainterClass() {
  TcxCustomLookAndFeelPainterClass painter = lookAndFeel_->GetPainter();
  if (painter->GetStyleNumber() == 4)
    return ThemedDrawingAvailable(tokButton) ? TcxWinXPLookAndFeelPainter::Class()
                                             : TcxStandardLookAndFeelPainter::Class();
  return painter;
}

// The handler may put another menu into APopupMenu, or return handled to show none at all.
bool TcxCustomButton::DoOnDropDownMenuPopup(TPopupMenu*& APopupMenu) {
  bool handled = false;
  if (OnDropDownMenuPopup) OnDropDownMenuPopup(this, APopupMenu, handled);
  return handled;
}

bool TcxCustomButton::DoShowPopupMenu(TComponent* AMenu, int X, int Y) { return ShowPopupMenuAt(this, AMenu, X, Y); }

void TcxCustomButton::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // The low bits of a button's style hold one type number and not separate flags, so the old type
  // must be cleared before BS_OWNERDRAW is put in.
  if (!PaintsNatively()) Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TcxCustomButton::CreateHandle() {
  TButton::CreateHandle();
  glyph_->CreateButtonGlyph(Enabled() ? cxbsNormal : cxbsDisabled);
}

void TcxCustomButton::SetButtonStyle(bool ADefault) {
  if (PaintsNatively()) {
    TButton::SetButtonStyle(ADefault);
    return;
  }
  // An owner-drawn window has no room in its style for the default mark, as the two are values of
  // the same type number. The mark is kept in a field instead, and DrawItem reads it.
  if (ADefault == defaultStyle_) return;
  defaultStyle_ = ADefault;
  Refresh();
}

// ---------------------------------------------------------------------------------
// Drawing

void TcxCustomButton::DrawItem(const DRAWITEMSTRUCT& AItem) {
  // The device context is only lent for this one message. The canvas takes it here and gives it up
  // at the end, so every way out of this method has to reach that last step.
  controlCanvas_->SetHandle(AItem.hDC);
  pressedForDrawing_ = (AItem.itemState & ODS_SELECTED) != 0 && !arrowPressed_;
  defaultForDrawing_ = (AItem.itemState & ODS_FOCUS) != 0 || (Default() && ComponentState().Contains(csDesigning));
  TcxCustomLookAndFeelPainterClass painter = GetPainterClass();
  TRect r = ClientRect();
  // A themed button can have see-through corners, so the parent's background has to be painted
  // before the button itself.
  if (painter == TcxWinXPLookAndFeelPainter::Class()) {
    HTHEME theme = GetThemeHandle(tokButton);
    if (theme && ThemeIsBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, PBS_NORMAL)) {
      RECT pr = r;
      ThemeDrawParentBackground(Handle(), AItem.hDC, &pr);
    }
  }
  TRect arrow;
  if (kind_ == cxbkDropDown) {
    // With this kind the whole button opens the menu, so it looks pressed for as long as the menu
    // is shown and not only while the mouse is down.
    pressedForDrawing_ = menuVisible_;
  } else if (kind_ == cxbkDropDownButton) {
    arrow = TRect(r.Right - cxDropDownButtonWidth, r.Top, r.Right, r.Bottom);
    // The main part reaches two pixels into the arrow part. The arrow is painted later, over the
    // shared strip, so no gap shows between them.
    r.Right = arrow.Left + 2;
    if (arrowPressed_) pressedForDrawing_ = false;
  }

  TcxButtonState state;
  // The order sets the priority: a disabled button never looks hot or pressed, and a pressed one
  // does not turn hot under the mouse.
  if (!Enabled()) state = cxbsDisabled;
  else if (pressedForDrawing_ || menuVisible_) state = cxbsPressed;
  else if (mouseInControl_) state = cxbsHot;
  else if (defaultForDrawing_ || defaultStyle_) state = cxbsDefault;
  else state = cxbsNormal;
  lastState_ = state;

  canvas_->SetFont(Font());
  TColor color = colors_->Color(state);
  canvas_->Font()->SetColor(painter->GetButtonGlyphColor(state));
  // The handler runs after the look has chosen its colours and before anything is painted, so it
  // can change both the face colour and the font.
  if (OnGetDrawParams) OnGetDrawParams(this, state, color, canvas_->Font());
  const TColor textColor = canvas_->Font()->Color();
  painter->PaintButton(canvas_, r, AnsiString(), state, true, color, textColor);

  TPoint offset(0, 0);
  const int shift = painter->GetPressedCaptionShift();
  if (state == cxbsPressed && shift != 0) offset = TPoint(shift, shift);

  // Keeps a long caption or a large glyph off the frame. The former clip region has to be back
  // before the arrow is painted, because the arrow part reaches to the button's edge.
  TcxRegion* clip = canvas_->GetClipRegion();
  TRect inner = ClientRect();
  const int frame = painter->GetButtonFrameWidth(state);
  InflateRect(inner, -frame, -frame);
  canvas_->IntersectClip(inner);
  DrawGlyphAndCaption(r, offset, state, static_cast<UINT>(DrawTextBiDiModeFlags(0)));
  canvas_->SetClipRegion(clip, roSet);

  if (kind_ == cxbkDropDownButton) {
    painter->PaintButton(canvas_, arrow, AnsiString(), state, true, color, textColor);
    painter->PaintButtonArrowGlyph(canvas_, arrow, state, adDown);
  }
  if (Focused() && !menuVisible_) canvas_->PaintFocusFrame(painter->GetButtonFocusBounds(r));
  controlCanvas_->SetHandle(nullptr);
}

void TcxCustomButton::DrawGlyphAndCaption(const TRect& ABounds, TPoint AOffset, TcxButtonState AState,
                                          UINT ADirectionFlags) {
  TButtonLayout layout = layout_;
  // For right-to-left text the sides change places, so a glyph set to the left is drawn on the
  // right. Top and bottom layouts are not affected.
  if (ADirectionFlags & DT_RIGHT) {
    if (layout == blGlyphLeft) layout = blGlyphRight;
    else if (layout == blGlyphRight) layout = blGlyphLeft;
  }
  TBitmap* bitmap = glyph_->Glyph();
  const TPoint client(ABounds.Width(), ABounds.Height());
  // The bitmap holds all cells side by side, so one cell's width is what counts for the layout: 64
  // by 16 with four cells takes 16 by 16.
  const TPoint g(bitmap->Width() / std::max(1, glyph_->NumGlyphs()), bitmap->Height());
  const bool hasGlyph = bitmap->Width() != 0 && bitmap->Height() != 0;
  const AnsiString caption = Caption();
  UINT textFlags = ADirectionFlags;
  // Text is wrapped only without a glyph, and this must be known before measuring, as measuring
  // and drawing have to use the same flags.
  if (WordWrap() && !hasGlyph) textFlags |= DT_WORDBREAK;
  TPoint t(0, 0);
  if (!caption.empty()) {
    RECT tr{0, 0, client.X, 0};
    // DT_CALCRECT draws nothing and only fits the rectangle to the text. An empty caption skips
    // this and keeps the size 0, which makes the layout drop the spacing.
    DrawTextA(canvas_->Handle(), caption.c_str(), static_cast<int>(caption.size()), &tr, DT_CALCRECT | textFlags);
    t = TPoint(tr.Width(), tr.Height());
  }
  TPoint glyphPos, textPos;
  CalcButtonGlyphAndTextPlaces(client, g, t, layout, margin_, spacing_, glyphPos, textPos);
  glyphPos = TPoint(glyphPos.X + ABounds.Left + AOffset.X, glyphPos.Y + ABounds.Top + AOffset.Y);
  TRect text(textPos.X + ABounds.Left + AOffset.X, textPos.Y + ABounds.Top + AOffset.Y, 0, 0);
  text.Right = text.Left + t.X;
  text.Bottom = text.Top + t.Y;

  if (hasGlyph) glyph_->DrawGlyph(canvas_->Canvas(), glyphPos, AState);
  if (caption.empty()) return;
  const TBrushStyle oldStyle = canvas_->Brush()->Style();
  // A clear brush lets the painted face show through behind the letters.
  canvas_->Brush()->SetStyle(bsClear);
  const UINT flags = textFlags | DT_CENTER | DT_VCENTER;
  HDC dc = canvas_->Handle();
  if (AState == cxbsDisabled) {
    const TColor fontColor = canvas_->Font()->Color();
    RECT shadow = text;
    OffsetRect(&shadow, 1, 1);
    canvas_->Font()->SetColor(clBtnHighlight);
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &shadow, flags);
    canvas_->Font()->SetColor(fontColor);
  }
  RECT tr = text;
  DrawTextA(canvas_->Handle(), caption.c_str(), static_cast<int>(caption.size()), &tr, flags);
  canvas_->Brush()->SetStyle(oldStyle);
}

// ---------------------------------------------------------------------------------
// Drop-down

void TcxCustomButton::DropDown() {
  arrowPressed_ = true;
  // Posted and not called, so that the mouse or key message in progress can finish before the menu
  // starts its own message loop.
  if (HandleAllocated()) PostMessageA(Handle(), CM_DROPDOWNPOPUPMENU, 0, 0);
}

void TcxCustomButton::DoDropDownMenu() {
  if (kind_ == cxbkStandard) return;
  TPopupMenu* menu = dropDownMenu_;
  // When the handler has dealt with the click itself, or there is no menu, the arrow is let go at
  // once and the button never enters the menu state.
  if (DoOnDropDownMenuPopup(menu) || !menu) {
    arrowPressed_ = false;
    return;
  }
  menuVisible_ = true;
  Repaint();
  int x = 0;
  switch (popupAlignment_) {
    case paLeft: x = 0; break;
    case paRight: x = Width(); break;
    case paCenter: x = Width() / 2; break;
  }
  TPoint p = ClientToScreen(TPoint(x, Height()));
  const int menuHeight = GetPopupMenuHeight(menu);
  // A menu that would pass the bottom of the work area opens above the button. With the button's
  // lower edge at 725, its height 25, a menu of 100 and a work area ending at 800, 825 is too low.
  // The menu moves to 725 - 127 = 598 and ends two pixels above the button.
  if (GetDesktopWorkArea(p).Bottom < p.Y + menuHeight) p.Y -= menuHeight + Height() + 2;
  const TPopupAlignment oldAlignment = menu->Alignment();
  menu->SetAlignment(popupAlignment_);
  menu->SetPopupComponent(this);
  // Popup returns only after the menu has closed, and code run meanwhile may free this button. The
  // link shows whether it still exists; if not, no member may be touched.
  TcxObjectLink* link = CreateObjectLink(this);
  menu->Popup(p.X, p.Y);
  const bool alive = link->Ref != nullptr;
  ReleaseObjectLink(link);
  if (!alive) return;
  // Notification clears dropDownMenu_ when that menu is freed, so this test also makes sure that
  // the menu is still there to be changed.
  if (dropDownMenu_ == menu) menu->SetAlignment(oldAlignment);
  // The mouse may have moved away while the menu was open, so the hot state is worked out again
  // from where the cursor is now.
  mouseInControl_ = HotTrackAllowed() && CursorOverButton();
  menuVisible_ = false;
  Repaint();
  arrowPressed_ = false;
}

// For cxbkDropDown this opens the menu on clicks that come without a mouse press, such as the
// space key. A pending click belongs to a press that only closed the open menu; it is swallowed
// once, so that it neither reopens the menu nor runs OnClick.
void TcxCustomButton::Click() {
  if (kind_ == cxbkDropDown) {
    if (!menuVisible_ && !clickPending_) DropDown();
    clickPending_ = false;
    return;
  }
  if (clickPending_) {
    clickPending_ = false;
    return;
  }
  TButton::Click();
}

void TcxCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TButton::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // A press while the menu is shown is meant to close it. The click that follows from the same
  // press is marked here for Click to ignore.
  if (menuVisible_) {
    clickPending_ = true;
    menuVisible_ = false;
    pressedForDrawing_ = false;
    Repaint();
    return;
  }
  if (kind_ == cxbkDropDown || (kind_ == cxbkDropDownButton && arrowPressed_)) DropDown();
}

// ---------------------------------------------------------------------------------
// Hot tracking

bool TcxCustomButton::HotTrackAllowed() {
  return !PaintsNatively() && GetPainterClass()->TracksHotButtons() && Enabled();
}

bool TcxCustomButton::CursorOverButton() {
  if (!HandleAllocated()) return false;
  POINT c;
  GetCursorPos(&c);
  // Asks for the window under the cursor instead of comparing rectangles, so a button covered by
  // another window does not count as hot.
  return WindowFromPoint(c) == Handle();
}

void TcxCustomButton::MouseEnterButton() {
  if (ComponentState().Contains(csDesigning)) return;
  // While some window of this thread holds the mouse capture, a drag or a press is going on and
  // the button must not light up.
  if (mouseInControl_ || !HotTrackAllowed() || GetCapture() != nullptr) return;
  BeginMouseTracking(this, ClientRect(), this);
  mouseInControl_ = true;
  Repaint();
}

void TcxCustomButton::MouseLeaveButton() {
  if (ComponentState().Contains(csDesigning)) return;
  EndMouseTracking(this);
  if (mouseInControl_ && HotTrackAllowed()) {
    mouseInControl_ = false;
    Invalidate();
  }
}

// Called by the tracking begun in MouseEnterButton. It goes through the message, so the base class
// and MouseLeaveButton both get to handle the leave.
void TcxCustomButton::TrackedMouseLeave() { Perform(CM_MOUSELEAVE, 0, 0); }

// Makes up for an enter message that was turned down or never came. A button that is enabled again
// under a resting mouse, for example, gets no new enter message, and lights up on the next move.
void TcxCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
  TButton::MouseMove(Shift, X, Y);
  if (!ComponentState().Contains(csDesigning) && PtInRect(ClientRect(), TPoint(X, Y)) && !mouseInControl_ &&
      HotTrackAllowed() && GetCapture() == nullptr)
    Perform(CM_MOUSEENTER, 0, 0);
}

// ---------------------------------------------------------------------------------
// Context menu and actions

void TcxCustomButton::DoContextPopup(TPoint MousePos, bool& Handled) {
  TButton::DoContextPopup(MousePos, Handled);
  if (Handled) return;
  // The position (-1, -1) stands for a request from the keyboard, so the menu opens at the
  // button's top left corner.
  const TPoint p = MousePos.X == -1 && MousePos.Y == -1 ? TPoint(0, 0) : MousePos;
  const TPoint s = ClientToScreen(p);
  Handled = DoShowPopupMenu(popupMenu_, s.X, s.Y);
}

void TcxCustomButton::WMContextMenu(TMessage& Message) {
  auto& m = static_cast<TWMContextMenu&>(Message);
  if (m.Result != 0) return;
  if (ComponentState().Contains(csDesigning)) {
    TButton::Dispatch(Message);
    return;
  }
  const TPoint pt = m.Pos();
  TPoint local = pt;
  // A keyboard request has no real position and must not be converted or tested against the client
  // area. A mouse position outside that area is left to the base class.
  if (pt.X != -1 || pt.Y != -1) {
    local = ScreenToClient(pt);
    if (!PtInRect(ClientRect(), local)) {
      TButton::Dispatch(Message);
      return;
    }
  }
  bool handled = false;
  DoContextPopup(local, handled);
  m.Result = handled ? 1 : 0;
  if (!handled) TButton::Dispatch(Message);
}

void TcxCustomButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TButton::ActionChange(Sender, CheckDefaults);
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  // An action's image fills only an empty glyph, so a picture set by hand is not replaced.
  if (!action || !glyph_->Glyph()->Empty() || !action->ActionList()) return;
  TCustomImageList* images = action->ActionList()->Images();
  if (!images || action->ImageIndex() < 0 || action->ImageIndex() >= images->Count()) return;
  TBitmap image;
  image.SetSize(images->Width(), images->Height());
  image.Canvas()->Brush()->SetColor(clFuchsia);
  image.Canvas()->FillRect(TRect(0, 0, images->Width(), images->Height()));
  images->Draw(image.Canvas(), 0, 0, action->ImageIndex(), true);
  // SetGlyph copies the bitmap, so the local one may go at the end of the method.
  SetGlyph(&image);
}

// ---------------------------------------------------------------------------------
// Messages

void TcxCustomButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM:
      if (!PaintsNatively()) {
        DrawItem(*static_cast<TWMDrawItem&>(Message).DrawItemStruct());
        Message.Result = 1;
        return;
      }
      break;
    case CN_MEASUREITEM: {
      MEASUREITEMSTRUCT* mi = static_cast<TWMMeasureItem&>(Message).MeasureItemStruct();
      mi->itemWidth = static_cast<UINT>(Width());
      mi->itemHeight = static_cast<UINT>(Height());
      Message.Result = 1;
      return;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      auto& key = static_cast<TWMKey&>(Message);
      // The context menu's shortcuts come first, so a key used there never reaches the button.
      if (PopupMenuHandlesShortCut(popupMenu_, key)) {
        Message.Result = 1;
        return;
      }
      const TShiftState shift = KeyDataToShiftState(key.KeyData());
      // Opens the menu from the keyboard. The shift state must be exactly Alt or exactly Shift;
      // with Ctrl held as well, the key goes on to the base class.
      if (kind_ == cxbkDropDownButton && (key.CharCode() == VK_UP || key.CharCode() == VK_DOWN) &&
          (shift == TShiftState{ssAlt} || shift == TShiftState{ssShift})) {
        if (!menuVisible_) DropDown();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_DROPDOWNPOPUPMENU: DoDropDownMenu(); return;
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    // Windows sends a double-click message in place of the second press. Turning it into a press
    // lets every one of a series of fast clicks count.
    case WM_LBUTTONDBLCLK: Perform(WM_LBUTTONDOWN, Message.WParam, Message.LParam); return;
    case WM_LBUTTONDOWN:
      // Has to be known before the base class turns the message into MouseDown, which reads
      // arrowPressed_ to decide whether to open the menu.
      if (kind_ == cxbkDropDownButton && GET_X_LPARAM(Message.LParam) >= ClientWidth() - cxDropDownButtonWidth)
        arrowPressed_ = true;
      break;
    case WM_LBUTTONUP: arrowPressed_ = false; break;
    case WM_ERASEBKGND:
      // The other painters cover the whole client area themselves, so erasing first would only
      // cause flicker.
      if (GetPainterClass() != TcxWinXPLookAndFeelPainter::Class()) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      TButton::Dispatch(Message);
      // Enter messages are turned down while the mouse is captured, so the hot state is brought up
      // to date when the capture ends.
      mouseInControl_ = HotTrackAllowed() && CursorOverButton();
      return;
    case CM_MOUSEENTER:
      TButton::Dispatch(Message);
      MouseEnterButton();
      return;
    case CM_MOUSELEAVE:
      TButton::Dispatch(Message);
      MouseLeaveButton();
      return;
    case CM_ENABLEDCHANGED:
      TButton::Dispatch(Message);
      // MouseLeaveButton clears the hot state only while hot tracking is allowed, which a disabled
      // button is not. Without this line the button could still look hot when enabled again.
      if (!Enabled()) mouseInControl_ = false;
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TButton::Dispatch(Message);
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      TButton::Dispatch(Message);
      Invalidate();
      return;
  }
  TButton::Dispatch(Message);
}
