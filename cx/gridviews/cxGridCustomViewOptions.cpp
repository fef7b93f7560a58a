// The settings objects every view owns: option groups, background bitmaps and styles.
#include "cx/gridviews/cxGridCustomView.h"

#include "cx/gridviews/cxGrid.h"

// ---------------------------------------------------------------------------------
// TcxCustomGridOptions

TcxCustomGridOptions::TcxCustomGridOptions(TcxCustomGridView* AGridView) : gridView_(AGridView) {
  // Registration happens here and is undone in the destructor, so the view has to be non-null and
  // must still be alive when its option groups are destroyed.
  gridView_->AddOptions(this);
}

TcxCustomGridOptions::~TcxCustomGridOptions() { gridView_->RemoveOptions(this); }

void TcxCustomGridOptions::Assign(TPersistent* Source) {
  // Derived groups copy their own settings and then call this. There is nothing to copy at this
  // level, so an options source simply returns; any other source, null included, goes to
  // TPersistent, which raises the usual conversion error.
  if (!Is<TcxCustomGridOptions>(Source)) TPersistent::Assign(Source);
}

TPersistent* TcxCustomGridOptions::GetOwner() { return gridView_; }

void TcxCustomGridOptions::Changed(int AKind) { gridView_->Changed(AKind); }

// ---------------------------------------------------------------------------------
// TcxCustomGridBackgroundBitmaps

TcxCustomGridBackgroundBitmaps::~TcxCustomGridBackgroundBitmaps() {
  // Slots that were never asked for are still null, which FreeAndNil accepts.
  for (TBitmap*& bitmap : bitmaps_) FreeAndNil(bitmap);
}

void TcxCustomGridBackgroundBitmaps::Assign(TPersistent* Source) {
  // GetValue creates the source's bitmap on demand, so an unset background is passed on as an
  // empty bitmap, not as null. Only bbBackground is copied; a derived class with further indexes
  // has to copy those itself.
  if (auto* source = dynamic_cast<TcxCustomGridBackgroundBitmaps*>(Source))
    SetValue(bbBackground, source->GetValue(bbBackground));
  TcxCustomGridOptions::Assign(Source);
}

TBitmap* TcxCustomGridBackgroundBitmaps::GetValue(int Index) {
  if (Index < 0) return nullptr;
  // Slots are made on demand: with one slot present, asking for index 3 grows the vector to four
  // and leaves 1 and 2 null.
  if (static_cast<int>(bitmaps_.size()) <= Index) bitmaps_.resize(static_cast<size_t>(Index) + 1, nullptr);
  // The reference is taken after the resize, because growing the vector can move its storage.
  TBitmap*& bitmap = bitmaps_[static_cast<size_t>(Index)];
  if (!bitmap) {
    bitmap = new TBitmap;
    // Callers edit the returned bitmap in place, so this hook is how such an edit reaches the
    // view.
    bitmap->OnChange = TNotifyEvent(this, &TcxCustomGridBackgroundBitmaps::BitmapChanged);
  }
  return bitmap;
}

TBitmap* TcxCustomGridBackgroundBitmaps::GetBitmap(int Index) {
  // The slot is read directly and not through GetValue, so merely asking what to paint allocates
  // nothing and an index out of range falls through to the default.
  TBitmap* own =
      Index >= 0 && Index < static_cast<int>(bitmaps_.size()) ? bitmaps_[static_cast<size_t>(Index)] : nullptr;
  // An own bitmap counts only once it has content; an empty one, such as GetValue leaves behind,
  // gives way to the style's bitmap.
  if (own && !own->Empty()) return own;
  return GetDefaultBitmap(Index);
}

TBitmap* TcxCustomGridBackgroundBitmaps::GetDefaultBitmap(int Index) {
  const int styleIndex = GetBitmapStyleIndex(Index);
  // -1 means that no style stands behind this index, so there is no default bitmap.
  if (styleIndex == -1) return nullptr;
  return GetGridView()->Styles()->GetStyleBitmap(styleIndex);
}

void TcxCustomGridBackgroundBitmaps::BitmapChanged(TObject* /*Sender*/) { Changed(vckLayout); }

void TcxCustomGridBackgroundBitmaps::Publish(TPublisher<TcxCustomGridBackgroundBitmaps>& p) {
  p.Object("Background", &TcxCustomGridBackgroundBitmaps::Background);
}

// ---------------------------------------------------------------------------------
// Option groups

void TcxCustomGridOptionsBehavior::Assign(TPersistent* Source) {
  // The source is read through its getter, so a source that follows a pattern view hands over the
  // pattern's value and not its own field.
  if (auto* source = dynamic_cast<TcxCustomGridOptionsBehavior*>(Source))
    SetPostponedSynchronization(source->PostponedSynchronization());
  TcxCustomGridOptions::Assign(Source);
}

bool TcxCustomGridOptionsBehavior::PostponedSynchronization() {
  TcxCustomGridView* pattern = GetGridView()->GetPatternGridView();
  // A view that is its own pattern uses its own field. Any other view takes the pattern's field
  // and its own is ignored; it is the fallback only while the pattern has no behaviour options.
  // The field is read directly, so the lookup goes one level and cannot recurse.
  if (pattern == GetGridView() || !pattern->OptionsBehavior()) return postponedSynchronization_;
  return pattern->OptionsBehavior()->postponedSynchronization_;
}

void TcxCustomGridOptionsBehavior::Publish(TPublisher<TcxCustomGridOptionsBehavior>& p) {
  p.Prop("PostponedSynchronization", &TcxCustomGridOptionsBehavior::PostponedSynchronization,
         &TcxCustomGridOptionsBehavior::SetPostponedSynchronization)
      .Default(1);
}

void TcxCustomGridOptionsView::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxCustomGridOptionsView*>(Source)) SetScrollBars(source->ScrollBars());
  TcxCustomGridOptions::Assign(Source);
}

// The setting is kept by the site and not in this group, so a site is required for both reading
// and writing it.
TScrollStyle TcxCustomGridOptionsView::ScrollBars() { return GetGridView()->GetSite()->ScrollBars(); }

void TcxCustomGridOptionsView::SetScrollBars(TScrollStyle Value) {
  TcxGridSite* site = GetGridView()->GetSite();
  // Assigning an equal value stops here and causes no change notification.
  if (site->ScrollBars() == Value) return;
  site->SetScrollBars(Value);
  Changed(vckPlain);
}

void TcxCustomGridOptionsView::Publish(TPublisher<TcxCustomGridOptionsView>& p) {
  p.Prop("ScrollBars", &TcxCustomGridOptionsView::ScrollBars, &TcxCustomGridOptionsView::SetScrollBars).Default(ssBoth);
}

// ---------------------------------------------------------------------------------
// Styles

void TcxCustomGridStyles::StyleChanged(int AIndex) {
  TcxStyles::StyleChanged(AIndex);
  // Styles can be without a view, in which case only the base handling runs. Otherwise the
  // component links are brought up to date before the view reacts to the change.
  if (TcxCustomGridView* view = GetGridView()) {
    view->SyncFakeComponentLinks();
    view->Changed(vckSize);
  }
}

void TcxCustomGridStyles::GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) {
  TcxStyles::GetDefaultViewParams(AIndex, AData, AParams);
  TcxCustomGridView* view = GetGridView();
  if (!view) return;
  // The base has already filled every parameter; only the font is replaced. The grid's font comes
  // first, then the painter's canvas font for a view without a grid, and with neither the base
  // font stays.
  if (TcxCustomGrid* grid = view->GetControl()) AParams.Font = grid->Font();
  else if (view->Painter()) AParams.Font = view->Painter()->GetCanvas()->Font();
}

void TcxCustomGridStyles::GetFakeComponentLinks(TList* AList) {
  TcxCustomGridView* view = GetGridView();
  TComponent* viewOwner = view ? view->Owner() : nullptr;
  for (int i = 0; i < GetItemCount(); ++i) {
    TcxCustomStyle* style = GetItem(i).Style;
    // What is gathered is the owners of the styles in use, for example a data module holding a
    // shared style. The view's own owner is left out, and IndexOf keeps an owner of several styles
    // from being added twice.
    TComponent* owner = style ? style->Owner() : nullptr;
    if (owner && owner != viewOwner && AList->IndexOf(owner) < 0) AList->Add(owner);
  }
}

TcxCustomLookAndFeelPainterClass TcxCustomGridStyles::GetLookAndFeelPainter() {
  TcxCustomGridView* view = GetGridView();
  // Both a missing view and a view without a grid end at the standard painter, so callers can use
  // the result unchecked.
  if (TcxCustomGrid* grid = view ? view->GetControl() : nullptr) return grid->GetPainter();
  return TcxStandardLookAndFeelPainter::Class();
}

void TcxCustomGridViewStyles::Assign(TPersistent* Source) {
  TcxCustomGridStyles::Assign(Source);
  if (auto* source = dynamic_cast<TcxCustomGridViewStyles*>(Source)) SetBackground(source->Background());
}

void TcxCustomGridViewStyles::GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) {
  TcxCustomGridStyles::GetDefaultViewParams(AIndex, AData, AParams);
  // Only the background gets its own colours; other indexes keep what the inherited method gave
  // them.
  if (AIndex != vsBackground) return;
  AParams.Color = GetLookAndFeelPainter()->DefaultContentColor();
  AParams.TextColor = clGrayText;
}

void TcxCustomGridViewStyles::Publish(TPublisher<TcxCustomGridViewStyles>& p) {
  p.Reference("Background", &TcxCustomGridViewStyles::Background, &TcxCustomGridViewStyles::SetBackground);
  p.Reference("StyleSheet", &TcxCustomGridViewStyles::StyleSheet, &TcxCustomGridViewStyles::SetStyleSheet);
}
