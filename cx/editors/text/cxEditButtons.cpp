// Edit buttons: the published definitions of an editor's buttons.
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/owned.h"

// The base constructor has already put this item into the collection, so a count of 1 means it is
// the first button. It becomes the default only while its owner is being designed and not loading;
// a button read from a stream gets the flag from the stream.
TcxEditButton::TcxEditButton(TCollection* ACollection) : TCollectionItem(ACollection) {
  if (!ACollection || ACollection->Count() != 1) return;
  TComponent* c = GetOwnerComponent(ACollection);
  if (c && c->ComponentState().Contains(csDesigning) && !c->ComponentState().Contains(csLoading)) default_ = true;
}

TcxEditButton::~TcxEditButton() {
  BeforeDestructionOnce();
  FreeAndNil(glyph_);
}

// Copies the fields directly, bypassing the setters, so the collection's update bracket stands in
// for their separate notifications. A source of another class goes to the base method.
void TcxEditButton::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxEditButton*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  TCollection* c = Collection();
  if (c) c->BeginUpdate();
  // The guard runs on every way out, so a throwing glyph copy cannot leave the collection locked
  // in its update.
  auto done = Finally([c] {
    if (c) c->EndUpdate();
  });
  caption_ = src->caption_;
  shownCaption_ = src->shownCaption_;
  default_ = src->default_;
  enabled_ = src->enabled_;
  // Both sides are tested through the field, because Glyph() would create a bitmap where none is
  // needed. A source without a glyph empties an existing one but keeps the object and its
  // OnChange.
  if (src->glyph_) Glyph()->Assign(src->glyph_);
  else if (glyph_) glyph_->Assign(nullptr);
  kind_ = src->kind_;
  leftAlignment_ = src->leftAlignment_;
  stretchable_ = src->stretchable_;
  textColor_ = src->textColor_;
  visible_ = src->visible_;
  width_ = src->width_;
}

void TcxEditButton::SetCaption(const AnsiString& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  // The shown text is derived once here and must be renewed wherever caption_ changes; Assign
  // copies both for that reason.
  shownCaption_ = RemoveAccelChars(Value);
  Changed(false);
}

void TcxEditButton::SetDefault(bool Value) {
  if (default_ == Value) return;
  if (Value) {
    // At most one button stays the default. The others lose the flag by a direct write, so they
    // send no notification of their own; Changed(true) then reports the whole collection.
    if (auto* buttons = dynamic_cast<TcxEditButtons*>(Collection()))
      for (int i = 0; i < buttons->Count(); ++i) buttons->Items(i)->default_ = false;
    default_ = true;
    Changed(true);
  } else {
    default_ = false;
    Changed(false);
  }
}

void TcxEditButton::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Changed(false);
}

// Creates the bitmap on first use, so it never returns null. The change handler lets edits made
// directly on the bitmap reach the collection too.
TBitmap* TcxEditButton::Glyph() {
  if (!glyph_) {
    glyph_ = new TBitmap;
    glyph_->OnChange = TNotifyEvent(this, &TcxEditButton::GlyphChanged);
  }
  return glyph_;
}

// Copies the picture into the button's own bitmap; the caller keeps Value.
void TcxEditButton::SetGlyph(TBitmap* Value) { Glyph()->Assign(Value); }

void TcxEditButton::GlyphChanged(TObject* /*Sender*/) { Changed(false); }

void TcxEditButton::SetKind(TcxEditButtonKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  Changed(false);
}

void TcxEditButton::SetLeftAlignment(bool Value) {
  if (leftAlignment_ == Value) return;
  leftAlignment_ = Value;
  Changed(false);
}

void TcxEditButton::SetStretchable(bool Value) {
  if (stretchable_ == Value) return;
  stretchable_ = Value;
  Changed(false);
}

void TcxEditButton::SetTextColor(TColor Value) {
  if (textColor_ == Value) return;
  textColor_ = Value;
  Changed(false);
}

void TcxEditButton::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  Changed(false);
}

void TcxEditButton::SetWidth(int Value) {
  // A negative width would mean nothing and, once stored, blocked every later write:
  // it counts as automatic (0).
  Value = std::max(Value, 0);
  // Compared after the clamp: writing -5 to a button of width 0 changes nothing and notifies
  // nobody.
  if (width_ == Value) return;
  width_ = Value;
  Changed(false);
}

void TcxEditButton::Publish(TPublisher<TcxEditButton>& p) {
  p.Prop("Caption", &TcxEditButton::Caption, &TcxEditButton::SetCaption);
  p.Prop("Default", &TcxEditButton::Default, &TcxEditButton::SetDefault).Default(0);
  p.Prop("Enabled", &TcxEditButton::Enabled, &TcxEditButton::SetEnabled).Default(1);
  p.Object("Glyph", &TcxEditButton::Glyph).Stored([](TObject* o) {
    auto* b = static_cast<TcxEditButton*>(o);
    // HasGlyph comes first, since Glyph() would create a bitmap just to find it empty.
    return b->HasGlyph() && !b->Glyph()->Empty();
  });
  p.Prop("Kind", &TcxEditButton::Kind, &TcxEditButton::SetKind).Default(bkDown);
  p.Prop("LeftAlignment", &TcxEditButton::LeftAlignment, &TcxEditButton::SetLeftAlignment).Default(0);
  p.Prop("Stretchable", &TcxEditButton::Stretchable, &TcxEditButton::SetStretchable).Default(1);
  p.Prop("Visible", &TcxEditButton::Visible, &TcxEditButton::SetVisible).Default(1);
  p.Prop("Width", &TcxEditButton::Width, &TcxEditButton::SetWidth).Default(0);
}

int TcxEditButtons::VisibleCount() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Visible()) ++n;
  return n;
}

// The item is not passed on, so a handler must treat the whole collection as possibly changed.
void TcxEditButtons::Update(TCollectionItem* /*Item*/) {
  if (OnChange) OnChange(this);
}
