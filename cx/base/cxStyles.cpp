/*
 * Keeps styles, the sheets that group them and the repositories that hold both, and passes changes
 * on to whatever uses them. A TcxCustomStyles maps element indexes to styles and falls back on its
 * style sheet, which has a styles object of its own. A changed style tells its listeners, each of
 * which reports the indexes concerned through NotifyStyleChanged; if the listener belongs to a
 * sheet, the notice travels on to that sheet's users. Handlers may free objects on the way, so
 * many of the loops here watch for that.
 */
#include "cx/base/cxStyles.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/vcl/controls.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// The repository link that styles and sheets share

namespace {

// An item (a style or a sheet) moves between repositories' lists; the repository is
// its parent in form resources.
template <class T>
struct TRepositoryLink {
  static void Set(T* Item, TcxStyleRepository*& Field, TcxStyleRepository* Value) {
    // Setting the same repository again must not take the item out of the list and put it back at
    // the end.
    if (Field == Value) return;
    if (Field) Leave(Field, Item);
    Field = Value;
    if (Field) Join(Field, Item);
  }
  // Outside loading, the parent must be a repository (the checked cast raises).
  static void SetParent(T* Item, TComponent* Value) {
    // During loading nothing happens here; ReadState sets the repository from the reader's parent
    // instead.
    if (!Item->ComponentState().Contains(csLoading)) Item->SetRepository(As<TcxStyleRepository>(Value));
  }
  static void Read(T* Item, TComponent* ReaderParent) {
    // A parent that is no repository gives null, which leaves the item without one.
    Item->SetRepository(dynamic_cast<TcxStyleRepository*>(ReaderParent));
  }

 private:
  static void Join(TcxStyleRepository* R, T* Item) {
    // Decided at compile time, so one template serves both lists: whatever derives from
    // TcxCustomStyle goes to the styles, the rest to the sheets.
    if constexpr (std::is_base_of_v<TcxCustomStyle, T>) R->RegisterStyle(Item);
    else R->RegisterStyleSheet(Item);
  }
  static void Leave(TcxStyleRepository* R, T* Item) {
    if constexpr (std::is_base_of_v<TcxCustomStyle, T>) R->UnregisterStyle(Item);
    else R->UnregisterStyleSheet(Item);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------
// TcxCustomStyle

TcxCustomStyle::TcxCustomStyle(TComponent* AOwner) : TComponent(AOwner) {}

TcxCustomStyle::~TcxCustomStyle() {
  BeforeDestructionOnce();
  // The qualified name runs this class's own clean-up regardless of overrides in descendants.
  TcxCustomStyle::BeforeDestruction();
}

void TcxCustomStyle::BeforeDestruction() {
  // Every styles object that uses the style drops it while the style is whole.
  WalkNotified(
      WalkGuard(), listeners_, [this](void* l) { static_cast<TcxCustomStyles*>(l)->HandleStyleRemoved(this); },
      woLastToFirst);
  // Takes the style out of the repository's list. TcxStyleRepository::FreeStyles depends on it, as
  // its loop ends only when that list is empty.
  SetRepository(nullptr);
  TComponent::BeforeDestruction();
}

void TcxCustomStyle::SetRepository(TcxStyleRepository* Value) {
  TRepositoryLink<TcxCustomStyle>::Set(this, repository_, Value);
}

void TcxCustomStyle::AddListener(TcxCustomStyles* AListener) {
  // A styles object may use the style at several indexes yet is listed once; HandleStyleChanged
  // looks up the indexes itself.
  if (listeners_.IndexOf(AListener) < 0) listeners_.Add(AListener);
}

void TcxCustomStyle::RemoveListener(TcxCustomStyles* AListener) {
  // The walk guard is told before the list shrinks, because a walk over the listeners may be under
  // way, for instance when a handler drops the style during Changed.
  WalkGuard().Left(listeners_, AListener);
  listeners_.Remove(AListener);
}

void TcxCustomStyle::Changed() {
  // A styles object told may drop the style, free other styles objects, or the style.
  WalkNotified(
      WalkGuard(), listeners_, [this](void* l) { static_cast<TcxCustomStyles*>(l)->HandleStyleChanged(this); },
      woLastToFirst);
}

TComponent* TcxCustomStyle::GetParentComponent() const { return repository_; }

void TcxCustomStyle::SetParentComponent(TComponent* Value) { TRepositoryLink<TcxCustomStyle>::SetParent(this, Value); }

void TcxCustomStyle::ReadState(TComponent* ReaderParent) {
  TComponent::ReadState(ReaderParent);
  TRepositoryLink<TcxCustomStyle>::Read(this, ReaderParent);
}

// ---------------------------------------------------------------------------------
// TcxStyle

TcxStyle::TcxStyle(TComponent* AOwner) : TcxCustomStyle(AOwner), bitmap_(new TBitmap), font_(new TFont) {
  // Through these two hooks, editing the bitmap or font in place marks it as assigned and notifies
  // the listeners, with no setter involved.
  bitmap_->OnChange = TNotifyEvent(this, &TcxStyle::BitmapChanged);
  font_->OnChange = TNotifyEvent(this, &TcxStyle::FontChanged);
}

TcxStyle::~TcxStyle() {
  BeforeDestructionOnce();
  FreeAndNil(font_);
  FreeAndNil(bitmap_);
}

void TcxStyle::SetAssignedValues(TcxStyleValues Value) {
  if (assignedValues_ == Value) return;
  // Only the set changes; the values stay. Taking svColor out hides the colour from GetViewParams,
  // and putting it back brings the same colour into use again.
  assignedValues_ = Value;
  Changed();
}

void TcxStyle::SetColorValue(TColor& AField, TColor Value, TcxStyleValue AValue) {
  if (AField == Value) return;
  AField = Value;
  // clDefault stands for "no colour of its own", so setting it withdraws the value from the set.
  if (Value == clDefault) assignedValues_.Exclude(AValue);
  else assignedValues_.Include(AValue);
  Changed();
}

void TcxStyle::SetColor(TColor Value) { SetColorValue(color_, Value, svColor); }

void TcxStyle::SetTextColor(TColor Value) { SetColorValue(textColor_, Value, svTextColor); }

void TcxStyle::BitmapChanged(TObject*) {
  if (bitmap_->Empty()) assignedValues_.Exclude(svBitmap);
  else assignedValues_.Include(svBitmap);
  Changed();
}

void TcxStyle::FontChanged(TObject*) {
  // Unlike a bitmap, a font has no empty state, so any change to it counts as an assignment.
  assignedValues_.Include(svFont);
  Changed();
}

void TcxStyle::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TcxStyle*>(Source);
  if (!s) {
    TcxCustomStyle::Assign(Source);
    return;
  }
  SetBitmap(s->Bitmap());
  SetColor(s->Color());
  SetFont(s->Font());
  SetTextColor(s->TextColor());
  // The writes above may have changed the set; the source's counts.
  SetAssignedValues(s->AssignedValues());
}

void TcxStyle::RestoreDefaults() {
  assignedValues_ = TcxStyleValues();
  // Quietly: the one notice comes at the end.
  TNotifyEvent onChange = bitmap_->OnChange;
  // With the handler in place, clearing the bitmap would run BitmapChanged and send a notice while
  // the colours still had their old values. The font keeps its settings and loses only its mark in
  // the set.
  bitmap_->OnChange = nullptr;
  bitmap_->Assign(nullptr);
  bitmap_->OnChange = onChange;
  color_ = clDefault;
  textColor_ = clDefault;
  Changed();
}

void TcxStyle::Publish(TPublisher<TcxStyle>& p) {
  p.Prop("AssignedValues", &TcxStyle::AssignedValues, &TcxStyle::SetAssignedValues).Stored(true);
  // Here and below, a value that the style holds but does not count as assigned is not stored.
  p.Prop("Color", &TcxStyle::Color, &TcxStyle::SetColor).Stored([](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svColor);
  });
  p.Object("Bitmap", &TcxStyle::Bitmap).Stored([](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svBitmap);
  });
  p.Object("Font", &TcxStyle::Font).Stored([](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svFont);
  });
  p.Prop("TextColor", &TcxStyle::TextColor, &TcxStyle::SetTextColor).Stored([](TObject* o) {
    return static_cast<TcxStyle*>(o)->AssignedValues().Contains(svTextColor);
  });
}

bool IsStyleValueAssigned(TcxCustomStyle* AStyle, TcxStyleValue AValue) {
  // A null style, or one that is not a TcxStyle, fails the cast and so has nothing assigned.
  auto* style = dynamic_cast<TcxStyle*>(AStyle);
  return style && style->AssignedValues().Contains(AValue);
}

// ---------------------------------------------------------------------------------
// TcxCustomStyles

TcxCustomStyles::~TcxCustomStyles() {
  // No notices while the object itself goes.
  destroying_ = true;
  // This call and the next take the object out of lists that hold it by plain pointer: the
  // listeners of its styles and the users of its sheet.
  ClearValues();
  SetStyleSheet(nullptr);
}

void TcxCustomStyles::Assign(TPersistent* Source) {
  // Copies the link to the sheet and nothing else; the single values of both objects stay as they
  // are.
  if (auto* s = dynamic_cast<TcxCustomStyles*>(Source)) SetStyleSheet(s->StyleSheet());
  else TcxInterfacedPersistent::Assign(Source);
}

const TcxStyleValueItem& TcxCustomStyles::GetItem(int Position) const { return ListItem(values_, Position); }

// Binary search, so values_ must stay sorted by index. On a miss APosition is where the index
// belongs: looking for 5 among 1, 4, 7 ends with 2, between 4 and 7. An empty list gives 0.
bool TcxCustomStyles::FindValueIndex(int AIndex, int& APosition) const {
  int low = 0, high = GetItemCount() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int v = values_[static_cast<size_t>(mid)].Index;
    if (v == AIndex) {
      APosition = mid;
      return true;
    }
    if (v < AIndex) low = mid + 1;
    else high = mid - 1;
  }
  APosition = low;
  return false;
}

TcxCustomStyle* TcxCustomStyles::GetValue(int AIndex) {
  int position;
  if (FindValueIndex(AIndex, position)) return values_[static_cast<size_t>(position)].Style;
  if (!styleSheet_) return nullptr;
  auto* owner = dynamic_cast<TComponent*>(GetOwner());
  // While the owner is being written, the sheet's styles are held back so that they are not
  // mistaken for the object's own values.
  if (owner && owner->ComponentState().Contains(csWriting)) return nullptr;
  // The sheet's styles object may have a sheet in turn, so the search goes down the chain until a
  // style is found or the chain ends.
  return styleSheet_->Styles()->GetValue(AIndex);
}

void TcxCustomStyles::SetValue(int AIndex, TcxCustomStyle* Value) {
  // Compares with the style in effect, so assigning what the sheet already supplies adds no entry
  // here. Setting null removes an own entry, after which the sheet's style shows through again.
  if (GetValue(AIndex) == Value) return;
  int position;
  if (FindValueIndex(AIndex, position)) {
    TcxStyleValueItem& item = values_[static_cast<size_t>(position)];
    item.Style->RemoveListener(this);
    if (Value) {
      item.Style = Value;
      Value->AddListener(this);
    } else {
      values_.erase(values_.begin() + position);
    }
    NotifyStyleChanged(AIndex);
  } else if (Value) {
    // The failed search left position at the insertion point, which keeps the list sorted.
    values_.insert(values_.begin() + position, TcxStyleValueItem{AIndex, Value});
    Value->AddListener(this);
    NotifyStyleChanged(AIndex);
  }
}

void TcxCustomStyles::DeleteValue(int APosition) {
  // A copy, since the entry is erased before its index is needed for the notice.
  const TcxStyleValueItem item = GetItem(APosition);
  item.Style->RemoveListener(this);
  values_.erase(values_.begin() + APosition);
  NotifyStyleChanged(item.Index);
}

void TcxCustomStyles::ClearValues() {
  // DeleteValue sends a notice whose handler may free this object or remove further values. The
  // watch catches the first case and the second bounds check in the loop the other.
  TGoneWatch alive(walks_);
  for (int i = GetItemCount() - 1; i >= 0 && !alive.Gone(); --i)
    if (i < GetItemCount()) DeleteValue(i);
}

void TcxCustomStyles::HandleStyleChanged(TcxCustomStyle* AStyle) {
  // A handler may change the values, or free this object: walk a copy of the indexes.
  std::vector<int> indexes;
  for (const TcxStyleValueItem& item : values_)
    if (item.Style == AStyle) indexes.push_back(item.Index);
  TGoneWatch alive(walks_);
  for (size_t i = 0; i < indexes.size() && !alive.Gone(); ++i) NotifyStyleChanged(indexes[i]);
}

void TcxCustomStyles::HandleStyleRemoved(TcxCustomStyle* AStyle) {
  TGoneWatch alive(walks_);
  // Runs from the end because DeleteValue shifts the later entries down; one style may stand at
  // several indexes.
  for (int i = GetItemCount() - 1; i >= 0 && !alive.Gone(); --i)
    if (i < GetItemCount() && values_[static_cast<size_t>(i)].Style == AStyle) DeleteValue(i);
}

void TcxCustomStyles::NotifyStyleChanged(int AIndex) {
  if (destroying_) return;
  // StyleChanged may end in the destruction of this object, after which owningSheet_ must not be
  // read.
  TGoneWatch alive(walks_);
  StyleChanged(AIndex);
  if (!alive.Gone() && owningSheet_) owningSheet_->StylesValueChanged(AIndex);
}

bool TcxCustomStyles::IsValidStyleSheet(TcxCustomStyleSheet* AStyleSheet) {
  if (!AStyleSheet) return true;
  // The classes must match exactly, since an index has meaning only within one styles class.
  // SetStyleSheet ignores a sheet refused here without raising.
  if (AStyleSheet == owningSheet_ || AStyleSheet->GetStylesType() != ClassType()) return false;
  if (owningSheet_) {
    // Following the chain must never come back to this object's own sheet. The visited
    // set also stops a chain that loops without passing it.
    std::vector<TcxCustomStyleSheet*> visited;
    // If sheet A already builds on sheet B, giving B's styles the sheet A leads from A back to B
    // and is refused. Otherwise GetValue would go round without end.
    for (TcxCustomStyleSheet* s = AStyleSheet; s; s = s->Styles()->StyleSheet()) {
      if (s == owningSheet_) return false;
      if (std::find(visited.begin(), visited.end(), s) != visited.end()) return false;
      visited.push_back(s);
    }
  }
  return true;
}

void TcxCustomStyles::CollectSheetIndexes(TcxCustomStyleSheet* ASheet, std::vector<int>& AIndexes) {
  std::vector<TcxCustomStyleSheet*> visited;
  for (TcxCustomStyleSheet* s = ASheet; s && std::find(visited.begin(), visited.end(), s) == visited.end();
       s = s->Styles()->StyleSheet()) {
    visited.push_back(s);
    // An index set at several levels of the chain is listed once, so it leads to one notice.
    for (const TcxStyleValueItem& item : s->Styles()->values_)
      if (std::find(AIndexes.begin(), AIndexes.end(), item.Index) == AIndexes.end()) AIndexes.push_back(item.Index);
  }
}

void TcxCustomStyles::SetStyleSheet(TcxCustomStyleSheet* Value) {
  if (styleSheet_ == Value || !IsValidStyleSheet(Value)) return;
  std::vector<int> indexes;
  if (styleSheet_) {
    styleSheet_->DetachStyles(this);
    // Indexes of the old sheet are gathered as well, since elements that lose a style change too.
    // An old sheet with 0 and 2 and a new one with 2 and 5 give notices for 0, 2 and 5.
    if (!destroying_) CollectSheetIndexes(styleSheet_, indexes);
  }
  styleSheet_ = Value;
  if (styleSheet_) {
    styleSheet_->AttachStyles(this);
    CollectSheetIndexes(styleSheet_, indexes);
  }
  // Sent last, when the new sheet is attached and GetValue already answers from it.
  for (int index : indexes) NotifyStyleChanged(index);
}

// ---------------------------------------------------------------------------------
// TcxStyles

TBitmap* TcxStyles::GetStyleBitmap(int AIndex) {
  auto* style = dynamic_cast<TcxStyle*>(GetValue(AIndex));
  if (!style || !style->AssignedValues().Contains(svBitmap) || style->Bitmap()->Empty()) return nullptr;
  return style->Bitmap();
}

void TcxStyles::GetViewParams(int AIndex, TObject* AData, TcxCustomStyle* AStyle, TcxViewParameters& AParams) {
  auto* own = dynamic_cast<TcxStyle*>(GetValue(AIndex));
  auto* given = dynamic_cast<TcxStyle*>(AStyle);
  // The style that has the value: the given one first, then the element's.
  auto from = [&](TcxStyleValue value) -> TcxStyle* {
    if (given && given->AssignedValues().Contains(value)) return given;
    if (own && own->AssignedValues().Contains(value)) return own;
    return nullptr;
  };
  // Each value is looked up separately, so the colour may come from the given style, the font from
  // the element's own and the text colour from the defaults.
  TcxStyle* s = usesStyleBitmaps_ ? from(svBitmap) : nullptr;
  AParams.Bitmap = s ? s->Bitmap() : nullptr;
  s = from(svColor);
  AParams.Color = s ? s->Color() : clDefault;
  s = from(svFont);
  AParams.Font = s ? s->Font() : nullptr;
  s = from(svTextColor);
  AParams.TextColor = s ? s->TextColor() : clDefault;

  // The defaults are asked for only when something is lacking. An assigned clDefault counts as
  // lacking too.
  if ((!usesStyleBitmaps_ || AParams.Bitmap) && AParams.Color != clDefault && AParams.Font &&
      AParams.TextColor != clDefault)
    return;
  TcxViewParameters defaults;
  GetDefaultViewParams(AIndex, AData, defaults);
  if (!AParams.Bitmap) AParams.Bitmap = defaults.Bitmap;
  if (AParams.Color == clDefault) AParams.Color = defaults.Color;
  if (!AParams.Font) AParams.Font = defaults.Font;
  if (AParams.TextColor == clDefault) AParams.TextColor = defaults.TextColor;
}

void TcxStyles::GetDefaultViewParams(int AIndex, TObject*, TcxViewParameters& AParams) {
  AParams.Bitmap = nullptr;
  // Remembers the highest index whose defaults were asked for, which is how far ControlFontChanged
  // has to look.
  maxDefaultIndex_ = std::max(maxDefaultIndex_, AIndex);
}

bool TcxStyles::LacksOwnFont(int AIndex) { return !IsStyleValueAssigned(GetValue(AIndex), svFont); }

void TcxStyles::ControlFontChanged(TObject*, TFont* AFont) {
  for (int i = 0; i <= maxDefaultIndex_; ++i) {
    if (!LacksOwnFont(i)) continue;
    TcxViewParameters defaults;
    // There is no data object at this point, so overrides must accept a null AData.
    GetDefaultViewParams(i, nullptr, defaults);
    // Compares pointers: an element is told only if its default font is the very object that
    // changed.
    if (defaults.Font == AFont) NotifyStyleChanged(i);
  }
}

// ---------------------------------------------------------------------------------
// TcxCustomStyleSheet

TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* AOwner) : TcxComponent(AOwner), builtIn_(InDesignMode()) {}

TcxCustomStyleSheet::~TcxCustomStyleSheet() {
  BeforeDestructionOnce();
  TcxCustomStyleSheet::BeforeDestruction();
}

void TcxCustomStyleSheet::BeforeDestruction() {
  // Then the users are released: each SetStyleSheet(nullptr) calls DetachStyles, which shortens
  // users_ and so lets the loop end.
  if (!IsDestroying()) Destroying();
  while (users_.Count() > 0) static_cast<TcxCustomStyles*>(users_.Last())->SetStyleSheet(nullptr);
  SetRepository(nullptr);
  // Must come after the users have left, because they collect the changed indexes from this
  // object; if it were gone, Styles() would create a new one.
  FreeAndNil(styles_);
  TcxComponent::BeforeDestruction();
}

TcxCustomStyles* TcxCustomStyleSheet::Styles() {
  if (!styles_) {
    // Made on first use: a constructor cannot ask a descendant for its styles class.
    styles_ = As<TcxCustomStyles>(GetStylesType()->NewInstance(this));
    // This link carries changes in the sheet's values to StylesValueChanged, and IsValidStyleSheet
    // uses it to detect loops.
    styles_->owningSheet_ = this;
  }
  return styles_;
}

AnsiString TcxCustomStyleSheet::Caption() const { return caption_.empty() ? Name() : caption_; }

void TcxCustomStyleSheet::SetCaption(const AnsiString& Value) {
  if (caption_ == Value) return;
  // A caption that equals the name, letter case aside, is kept as empty, so it follows a later
  // renaming and is not stored.
  caption_ = SameText(Value, Name()) ? AnsiString() : Value;
}

void TcxCustomStyleSheet::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TcxCustomStyleSheet*>(Source);
  if (!s) {
    TcxComponent::Assign(Source);
    return;
  }
  // A source without a caption of its own hands over its name, which becomes the caption here
  // unless this sheet has the same name.
  SetCaption(s->Caption());
  SetStyles(s->Styles());
}

void TcxCustomStyleSheet::DefineProperties(TFiler* Filer) {
  TcxComponent::DefineProperties(Filer);
  // BuiltIn is not published, so it is read and written by hand; the final true has it written
  // whatever its value.
  Filer->DefineProperty(
      "BuiltIn", [this](TReader* r) { builtIn_ = r->ReadBoolean(); }, [this](TWriter* w) { w->WriteBoolean(builtIn_); },
      true);
}

void TcxCustomStyleSheet::AttachStyles(TcxCustomStyles* AStyles) {
  if (users_.IndexOf(AStyles) < 0) users_.Add(AStyles);
}

void TcxCustomStyleSheet::DetachStyles(TcxCustomStyles* AStyles) {
  WalkGuard().Left(users_, AStyles);
  users_.Remove(AStyles);
}

void TcxCustomStyleSheet::StylesValueChanged(int AIndex) {
  // The users may themselves belong to sheets and pass the notice on. If the walk returns false,
  // the method ends without touching the sheet again.
  if (!WalkNotified(WalkGuard(), users_,
                    [AIndex](void* u) { static_cast<TcxCustomStyles*>(u)->NotifyStyleChanged(AIndex); }))
    return;
  SyncFakeComponentLinks();
}

void TcxCustomStyleSheet::CollectFakeComponentLinks(TList* AList) {
  if (!Owner()) return;
  TcxCustomStyles* styles = Styles();
  // Gathers the foreign owners of the styles used directly here, each once; styles reached through
  // an underlying sheet are not looked at.
  for (int i = 0; i < styles->GetItemCount(); ++i) {
    TComponent* owner = styles->GetItem(i).Style->Owner();
    if (owner != Owner() && AList->IndexOf(owner) < 0) AList->Add(owner);
  }
}

void TcxCustomStyleSheet::SetRepository(TcxStyleRepository* Value) {
  TRepositoryLink<TcxCustomStyleSheet>::Set(this, repository_, Value);
}

TComponent* TcxCustomStyleSheet::GetParentComponent() const { return repository_; }

void TcxCustomStyleSheet::SetParentComponent(TComponent* Value) {
  TRepositoryLink<TcxCustomStyleSheet>::SetParent(this, Value);
}

void TcxCustomStyleSheet::ReadState(TComponent* ReaderParent) {
  TcxComponent::ReadState(ReaderParent);
  TRepositoryLink<TcxCustomStyleSheet>::Read(this, ReaderParent);
}

void TcxCustomStyleSheet::Publish(TPublisher<TcxCustomStyleSheet>& p) {
  p.Prop("Caption", &TcxCustomStyleSheet::Caption, &TcxCustomStyleSheet::SetCaption).Stored([](TObject* o) {
    return !static_cast<TcxCustomStyleSheet*>(o)->caption_.empty();
  });
}

// ---------------------------------------------------------------------------------
// TcxStyleRepository

TcxStyleRepository::~TcxStyleRepository() {
  BeforeDestructionOnce();
  TcxStyleRepository::BeforeDestruction();
}

void TcxStyleRepository::BeforeDestruction() {
  // The styles go while the sheets still exist, so each sheet that uses one drops it through
  // HandleStyleRemoved.
  FreeStyles();
  FreeStyleSheets();
  TComponent::BeforeDestruction();
}

TcxCustomStyle* TcxStyleRepository::NewStyleOwnedBy(TClass AStyleClass, TComponent* AOwner) {
  auto* style = As<TcxCustomStyle>(AStyleClass->NewInstance(AOwner));
  // Owner and repository are independent: the style is listed here even if another component owns
  // it, and FreeStyles frees it all the same.
  style->SetRepository(this);
  return style;
}

TcxCustomStyleSheet* TcxStyleRepository::NewStyleSheetOwnedBy(TClass AStyleSheetClass, TComponent* AOwner) {
  auto* sheet = As<TcxCustomStyleSheet>(AStyleSheetClass->NewInstance(AOwner));
  sheet->SetRepository(this);
  return sheet;
}

void TcxStyleRepository::RegisterStyle(TcxCustomStyle* AStyle) {
  if (styles_.IndexOf(AStyle) < 0) styles_.Add(AStyle);
}

void TcxStyleRepository::RegisterStyleSheet(TcxCustomStyleSheet* AStyleSheet) {
  if (sheets_.IndexOf(AStyleSheet) < 0) sheets_.Add(AStyleSheet);
}

// Each member leaves the list through its repository link as it goes.
void TcxStyleRepository::FreeStyles() {
  while (styles_.Count() > 0) StyleAt(styles_.Count() - 1)->Free();
}

void TcxStyleRepository::FreeStyleSheets() {
  while (sheets_.Count() > 0) StyleSheetAt(sheets_.Count() - 1)->Free();
}

void TcxStyleRepository::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Members owned by a component other than Root are passed over, so they are not written as part
  // of Root's form.
  for (int i = 0; i < StyleCount(); ++i)
    if (StyleAt(i)->Owner() == Root) Proc(StyleAt(i));
  for (int i = 0; i < StyleSheetCount(); ++i)
    if (StyleSheetAt(i)->Owner() == Root) Proc(StyleSheetAt(i));
}

// ---------------------------------------------------------------------------------
// Start-up

namespace {

void InitCxStyles() {
  StartClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TcxCustomStyle::StaticClass(), TControl::StaticClass());
  GroupDescendentsWith(TcxCustomStyleSheet::StaticClass(), TControl::StaticClass());
  GroupDescendentsWith(TcxStyleRepository::StaticClass(), TControl::StaticClass());
  // Registering the class lets a form reader create a TcxStyle from its name.
  RegisterClasses({TcxStyle::StaticClass()});
}

BRI_REGISTER_UNIT({7}, {"cxStyles", &InitCxStyles, nullptr});

}  // namespace
