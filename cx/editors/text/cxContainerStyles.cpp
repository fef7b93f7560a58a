// Container styles: values resolved through their own assignments, the style
// controller chain and the look-and-feel defaults; the four-style holder and the style
// controller.
#include "cx/editors/text/cxContainer.h"

#include "platform/core/owned.h"

namespace {

// Holds a plain pointer and owns nothing. Replacing it moves no style that is already attached,
// because styles read it when Init or SetStyleController runs.
TcxStyleController* g_defaultController = nullptr;

// The border a hot-tracked focused or hot style shows for the master's border.
constexpr TcxContainerBorderStyle kHotTrackBorderStyles[] = {cbsFlat, cbsThick,     cbsThick,   cbs3D,
                                                             cbs3D,   cbsUltraFlat, cbsOffice11};
// Indexed by look-and-feel kind in GetVisibleBorderStyle, so the order must follow the
// TcxLookAndFeelKind values.
constexpr TcxContainerBorderStyle kDefaultBorderStyles[] = {cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11};
// GetValueName and IsValueAssigned take the same index, so the names have to stay in the order of
// the csv values.
const char* const kValueNames[] = {"BorderColor", "BorderStyle", "Color",     "Edges",     "Font",
                                   "HotTrack",    "Shadow",      "TextColor", "TextStyle", "TransparentBorder"};
// More controllers than this in a chain can only be a loop that slipped in.
constexpr int kMaxControllerChain = 64;

}  // namespace

TcxStyleController* GetDefaultContainerStyleController() { return g_defaultController; }
void SetDefaultContainerStyleController(TcxStyleController* AController) { g_defaultController = AController; }

// The enum value is the index and is not range-checked, so a new border style needs an entry here
// and in kHotTrackBorderStyles.
int GetContainerBorderWidth(TcxContainerBorderStyle ABorderStyle) {
  static constexpr int widths[] = {0, 1, 2, 2, 2, 1, 1};
  return widths[ABorderStyle];
}

int GetLookAndFeelFrameWidth(TcxLookAndFeelKind AKind) {
  static constexpr int widths[] = {2, 2, 1, 1};
  return widths[AKind];
}

// ---------------------------------------------------------------------------------
// TcxCustomContainerStyle

TcxCustomContainerStyle::TcxCustomContainerStyle(TPersistent* AOwner, bool ADirectAccessMode,
                                                 TcxCustomContainerStyle* AMasterStyle, TcxContainerStateItem AState)
    : directAccessMode_(ADirectAccessMode), owner_(AOwner), masterStyle_(AMasterStyle), state_(AState) {
  // Scratch font owned by the style; GetResolvedFont rewrites it on each call.
  resolvedFont_ = new TFont;
  // In direct access mode these getters return the style's own fields without a search, so the
  // values count as assigned from the start.
  if (directAccessMode_) assignedValues_ = {csvColor, csvFont, csvTextColor, csvTextStyle};
  // The look and feel and the font exist once per group of styles. The other states reach them
  // through masterStyle_, so their own lookAndFeel_ and font_ are not set up here.
  if (IsMaster()) {
    lookAndFeel_ = new TcxLookAndFeel(this);
    lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxCustomContainerStyle::LookAndFeelChanged);
    if (!directAccessMode_) {
      // Only a font created here is freed by the destructor. In direct access mode font_ is a
      // borrowed pointer that SetFont stores, and ownsFont_ keeps the two cases apart.
      font_ = new TFont;
      ownsFont_ = true;
      font_->OnChange = TNotifyEvent(this, &TcxCustomContainerStyle::FontChanged);
    }
  }
}

// Attaches a master style to the default controller without going through SetStyleController, so
// Update is not run. The default controller's own styles are skipped, otherwise they would listen
// to themselves.
void TcxCustomContainerStyle::Init() {
  if (!IsMaster()) return;
  TcxStyleController* c = GetDefaultStyleController();
  if (c && owner_ != c) {
    styleController_ = c;
    c->AddListener(this);
  }
}

void TcxCustomContainerStyle::BeforeDestruction() {
  isDestroying_ = true;
  if (styleController_) {
    TcxStyleController* c = styleController_;
    // Cleared before RemoveListener, so code reached from the removal no longer finds a controller
    // on this style. With isDestroying_ already set, a look-and-feel change caused by the removal
    // raises no OnChanged either.
    styleController_ = nullptr;
    c->RemoveListener(this);
  }
  TPersistent::BeforeDestruction();
}

TcxCustomContainerStyle::~TcxCustomContainerStyle() {
  // Detaching has to be over before lookAndFeel_ is freed, since RemoveListener still calls into
  // the listener's look and feel.
  BeforeDestructionOnce();
  FreeAndNil(lookAndFeel_);
  FreeAndNil(resolvedFont_);
  if (ownsFont_) FreeAndNil(font_);
}

// Gives null when the owner is not a container, as with the styles a style controller owns, so
// callers test the result.
TcxContainer* TcxCustomContainerStyle::GetContainer() const { return dynamic_cast<TcxContainer*>(owner_); }

// Returns the raw link, the default controller included, whereas StyleController() reports the
// default as null. Other states share the master's link.
TcxStyleController* TcxCustomContainerStyle::ControllerField() const {
  return IsMaster() ? styleController_ : masterStyle_->styleController_;
}

TcxStyleController* TcxCustomContainerStyle::ActiveStyleController() const { return ControllerField(); }

// Finds the style that supplies a value: this one if it has the value assigned, otherwise the
// style of the same state in its controller, then in that controller's controller, and so on. A
// focused style thus asks only focused styles. Null means nobody along the chain assigned it, and
// the caller turns to the GetDefault method, which is where the normal style comes in.
TcxCustomContainerStyle* TcxCustomContainerStyle::AssignedHolder(int AValue) {
  TcxCustomContainerStyle* s = this;
  for (int depth = 0; s && depth <= kMaxControllerChain; ++depth) {
    if (s->InAssigned(AValue)) return s;
    TcxStyleController* c = s->ControllerField();
    // A controller being destroyed ends the search, so its styles are no longer used as a source.
    if (!c || c->IsDestruction()) return nullptr;
    TcxCustomContainerStyle* next = c->Styles()->GetStyleByState(state_);
    if (next == s) return nullptr;
    s = next;
  }
  return nullptr;
}

void TcxCustomContainerStyle::Changed() {
  modified_ = true;
  CheckChanges();
}

void TcxCustomContainerStyle::CheckChanges() {
  // While updates are locked modified_ stays set, so several changes between BeginUpdate and the
  // last EndUpdate end in a single OnChanged.
  if (!modified_ || update_.Locked()) return;
  // Reset before the handler runs, so a change the handler makes is noted afresh instead of being
  // wiped out afterwards.
  modified_ = false;
  if (!isDestroying_ && !directAccessMode_ && OnChanged) OnChanged(this);
}

void TcxCustomContainerStyle::EndUpdate() {
  update_.End();
  CheckChanges();
}

// Called by the controller for its listeners. The font is a stored copy and must be refreshed
// here, while values such as colors are looked up along the chain when read.
void TcxCustomContainerStyle::Update() {
  UpdateFont();
  Changed();
}

void TcxCustomContainerStyle::LookAndFeelChanged(TcxLookAndFeel* /*Sender*/, TcxLookAndFeelValues /*AChangedValues*/) {
  Changed();
}

void TcxCustomContainerStyle::FontChanged(TObject* /*Sender*/) {
  // Tells a font edited from outside, which becomes an assigned value, from one that UpdateFont is
  // filling in. Without the lock an inherited font would mark itself assigned and stop following
  // the controller.
  if (!fontRestoreLock_.Locked()) IncludeAssigned(csvFont);
  Changed();
}

// Refills the master's font from the controller chain while csvFont is not assigned. If no
// controller supplies a font, it goes back to a newly made TFont's settings, unless the container
// takes its parent's font, in which case the present font is kept.
void TcxCustomContainerStyle::UpdateFont() {
  if (directAccessMode_ || !IsMaster() || !font_ || InAssigned(csvFont)) return;
  fontRestoreLock_.Begin();
  // Releases the lock on the early return below as well, and if Assign throws.
  auto done = Finally([this] { fontRestoreLock_.End(); });
  if (TcxCustomContainerStyle* holder = AssignedHolder(csvFont); holder && holder != this) {
    font_->Assign(holder->Font());
    return;
  }
  TcxContainer* container = GetContainer();
  if (!container || !container->ParentFont()) {
    TOwned<TFont> fresh(new TFont);
    font_->Assign(fresh.get());
  }
}

// Values

TColor TcxCustomContainerStyle::BorderColor() {
  if (directAccessMode_) return clDefault;
  if (TcxCustomContainerStyle* h = AssignedHolder(csvBorderColor)) return h->borderColor_;
  return GetDefaultBorderColor();
}

void TcxCustomContainerStyle::SetBorderColor(TColor Value) { StoreValue(csvBorderColor, borderColor_, Value); }

TcxContainerBorderStyle TcxCustomContainerStyle::BorderStyle() {
  // Direct access mode looks only at this style's own assignment and does not search the
  // controllers.
  if (directAccessMode_)
    return InAssigned(csvBorderStyle) ? static_cast<TcxContainerBorderStyle>(borderStyle_) : GetVisibleBorderStyle();
  if (TcxCustomContainerStyle* h = AssignedHolder(csvBorderStyle))
    return static_cast<TcxContainerBorderStyle>(h->borderStyle_);
  return GetVisibleBorderStyle();
}

void TcxCustomContainerStyle::SetBorderStyle(TcxContainerBorderStyle Value) {
  StoreValue(csvBorderStyle, borderStyle_, static_cast<Byte>(Value));
}

// Here the parent's color comes first: with ParentColor on and a parent present, it hides even a
// color assigned to the master style. GetResolvedColor uses the opposite order.
TColor TcxCustomContainerStyle::GetColor() {
  if (directAccessMode_) return color_;
  if (IsMaster()) {
    TcxContainer* c = GetContainer();
    if (c && c->ParentColor() && c->Parent()) return c->Parent()->Color();
  }
  if (TcxCustomContainerStyle* h = AssignedHolder(csvColor)) return h->color_;
  return GetDefaultColor();
}

// An assigned color, own or from a controller, wins here. The parent's color is used only when
// none is found, and not for an in-place container.
TColor TcxCustomContainerStyle::GetResolvedColor() {
  if (directAccessMode_) return color_;
  if (TcxCustomContainerStyle* h = AssignedHolder(csvColor)) return h->color_;
  if (IsMaster()) {
    TcxContainer* c = GetContainer();
    if (c && !c->IsInplace() && c->ParentColor() && c->Parent()) return c->Parent()->Color();
  }
  return GetDefaultColor();
}

void TcxCustomContainerStyle::SetColor(TColor Value) { StoreValue(csvColor, color_, Value); }

TcxBorders TcxCustomContainerStyle::Edges() {
  if (directAccessMode_) return TcxBorders();
  return MasterValue(csvEdges, &TcxCustomContainerStyle::edges_, &TcxCustomContainerStyle::Edges,
                     &TcxCustomContainerStyle::GetDefaultEdges);
}

void TcxCustomContainerStyle::SetEdges(TcxBorders Value) {
  SetMasterValue(csvEdges, &TcxCustomContainerStyle::edges_, &TcxCustomContainerStyle::SetEdges, Value);
}

TFont* TcxCustomContainerStyle::Font() {
  if (!IsMaster()) return masterStyle_->Font();
  return font_;
}

// In direct access mode the pointer itself is kept, so the caller's font must outlive its use
// here, and no change is reported. Otherwise the contents are copied and the font counts as
// assigned.
void TcxCustomContainerStyle::SetFont(TFont* Value) {
  if (!IsMaster()) return masterStyle_->SetFont(Value);
  if (directAccessMode_) {
    font_ = Value;
    return;
  }
  font_->Assign(Value);
  IncludeAssigned(csvFont);
  Changed();
}

bool TcxCustomContainerStyle::HotTrack() {
  if (directAccessMode_) return InAssigned(csvHotTrack) ? hotTrack_ : GetDefaultHotTrack();
  return MasterValue(csvHotTrack, &TcxCustomContainerStyle::hotTrack_, &TcxCustomContainerStyle::HotTrack,
                     &TcxCustomContainerStyle::GetDefaultHotTrack);
}

void TcxCustomContainerStyle::SetHotTrack(bool Value) {
  SetMasterValue(csvHotTrack, &TcxCustomContainerStyle::hotTrack_, &TcxCustomContainerStyle::SetHotTrack, Value);
}

bool TcxCustomContainerStyle::Shadow() {
  // Shadow, Edges and TransparentBorder have fixed answers in direct access mode, whatever was
  // assigned: no shadow, no edges, transparent.
  if (directAccessMode_) return false;
  return MasterValue(csvShadow, &TcxCustomContainerStyle::shadow_, &TcxCustomContainerStyle::Shadow,
                     &TcxCustomContainerStyle::GetDefaultShadow);
}

void TcxCustomContainerStyle::SetShadow(bool Value) {
  SetMasterValue(csvShadow, &TcxCustomContainerStyle::shadow_, &TcxCustomContainerStyle::SetShadow, Value);
}

bool TcxCustomContainerStyle::TransparentBorder() {
  if (directAccessMode_) return true;
  return MasterValue(csvTransparentBorder, &TcxCustomContainerStyle::transparentBorder_,
                     &TcxCustomContainerStyle::TransparentBorder,
                     &TcxCustomContainerStyle::GetDefaultTransparentBorder);
}

void TcxCustomContainerStyle::SetTransparentBorder(bool Value) {
  SetMasterValue(csvTransparentBorder, &TcxCustomContainerStyle::transparentBorder_,
                 &TcxCustomContainerStyle::SetTransparentBorder, Value);
}

TColor TcxCustomContainerStyle::GetResolvedTextColor() {
  if (directAccessMode_) return textColor_;
  if (TcxCustomContainerStyle* h = AssignedHolder(csvTextColor)) return h->textColor_;
  return GetDefaultTextColor();
}

void TcxCustomContainerStyle::SetTextColor(TColor Value) {
  // Leaves early only if the value is already assigned. Setting a color equal to the inherited one
  // must still be recorded, because from then on the style keeps it when the controller's color
  // changes.
  if (InAssigned(csvTextColor) && GetResolvedTextColor() == Value) return;
  textColor_ = Value;
  IncludeAssigned(csvTextColor);
  Changed();
}

TFontStyles TcxCustomContainerStyle::GetResolvedTextStyle() {
  // Direct access mode takes the text style from the font and does not read textStyle_; without a
  // font the set is empty.
  if (directAccessMode_) return Font() ? Font()->Style() : TFontStyles();
  if (TcxCustomContainerStyle* h = AssignedHolder(csvTextStyle)) return h->textStyle_;
  return GetDefaultTextStyle();
}

void TcxCustomContainerStyle::SetTextStyle(TFontStyles Value) {
  if (InAssigned(csvTextStyle) && GetResolvedTextStyle() == Value) return;
  textStyle_ = Value;
  IncludeAssigned(csvTextStyle);
  Changed();
}

TcxLookAndFeel* TcxCustomContainerStyle::LookAndFeel() {
  return IsMaster() ? lookAndFeel_ : masterStyle_->LookAndFeel();
}

// Changes only which values count as assigned; the stored fields stay, so putting a flag back
// brings the old value back. The font is the exception: dropping csvFont makes UpdateFont
// overwrite it.
void TcxCustomContainerStyle::SetAssignedValues(TcxContainerStyleValues Value) {
  if (assignedValues_ == Value) return;
  assignedValues_ = Value;
  if (IsMaster()) UpdateFont();
  Changed();
}

// Defaults

TColor TcxCustomContainerStyle::GetDefaultBorderColor() {
  if (state_ == cstDisabled) return clBtnShadow;
  if (IsMaster()) return clWindowFrame;
  return masterStyle_->BorderColor();
}

TcxContainerBorderStyle TcxCustomContainerStyle::GetVisibleBorderStyle() {
  if (IsMaster()) return kDefaultBorderStyles[LookAndFeel()->Kind()];
  // This is the master's resolved style, so its assignments and controllers are taken into account
  // before hot tracking alters it.
  const TcxContainerBorderStyle master = masterStyle_->BorderStyle();
  // The disabled state's row of the table is the identity; focused and hot follow it
  // only with hot tracking.
  if (state_ == cstDisabled || !HotTrack()) return master;
  return kHotTrackBorderStyles[master];
}

TColor TcxCustomContainerStyle::GetDefaultColor() {
  if (state_ == cstDisabled) return clBtnFace;
  if (!IsMaster()) return masterStyle_->Color();
  TcxContainer* c = GetContainer();
  // A master style with no container, such as a controller's, gets clBtnFace. clWindow needs a
  // container that does not use the button face color.
  return c && !c->UsesButtonFaceColor() ? clWindow : clBtnFace;
}

TColor TcxCustomContainerStyle::GetDefaultTextColor() {
  if (state_ == cstDisabled) return clBtnShadow;
  // Without an assigned text color the font's own color is used, so changing the color of the font
  // changes the text color too.
  if (IsMaster()) return Font() ? Font()->Color() : clWindowText;
  return masterStyle_->TextColor();
}

// Unlike the colors, the disabled state has no text style of its own and follows the master.
TFontStyles TcxCustomContainerStyle::GetDefaultTextStyle() {
  if (IsMaster()) return Font() ? Font()->Style() : TFontStyles();
  return masterStyle_->TextStyle();
}

TcxStyleController* TcxCustomContainerStyle::GetDefaultStyleController() { return g_defaultController; }

bool TcxCustomContainerStyle::GetValueName(int AIndex, AnsiString& AName) {
  if (AIndex < 0 || AIndex >= cxContainerStyleValueCount) return false;
  AName = kValueNames[AIndex];
  return true;
}

// Also true when the value comes from a controller, not just when this style assigned it. In
// direct access mode each index below GetValueCount() counts as assigned.
bool TcxCustomContainerStyle::IsValueAssigned(int AIndex) {
  if (directAccessMode_) return AIndex >= 0 && AIndex < GetValueCount();
  if (AIndex < 0 || AIndex >= cxContainerStyleValueCount) return false;
  return AssignedHolder(AIndex) != nullptr;
}

// Looks at this style's own assignment only, so values taken from a controller are not stored.
// Values the container lists in its feature flags are left out as well.
bool TcxCustomContainerStyle::IsValueStored(int AValue) {
  if (!InAssigned(AValue)) return false;
  TcxContainer* c = GetContainer();
  return !(c && c->GetFeatureFlags().Contains(static_cast<TcxContainerStyleValue>(AValue)));
}

// Controllers

TcxStyleController* TcxCustomContainerStyle::StyleController() {
  if (!IsMaster()) return masterStyle_->StyleController();
  // Reporting the default as null lets Assign hand on the wish to use the default rather than one
  // particular controller, since SetStyleController turns null back into the default.
  return styleController_ == GetDefaultStyleController() ? nullptr : styleController_;
}

void TcxCustomContainerStyle::SetStyleController(TcxStyleController* Value) {
  if (!IsMaster()) return masterStyle_->SetStyleController(Value);
  TcxStyleController* defaultController = GetDefaultStyleController();
  // The default controller's own styles take no controller.
  if (defaultController && owner_ == defaultController) return;
  if (!Value) Value = defaultController;
  // A controller whose chain of normal styles leads back here would make a loop.
  int depth = 0;
  // Example: this is the normal style of A, and Value is B, whose normal style is linked to A. The
  // first step visits B, the second reaches A, finds this style and refuses the change.
  for (TcxStyleController* c = Value; c && depth <= kMaxControllerChain; ++depth) {
    TcxCustomContainerStyle* normal = c->Styles()->GetNormalStyle();
    if (normal == this) return;
    c = normal->styleController_;
  }
  if (depth > kMaxControllerChain) return;
  if (Value == styleController_) return;
  // The old controller is left before the new one is joined, because leaving sets the master look
  // and feel to null and joining then sets the new one.
  if (styleController_) styleController_->RemoveListener(this);
  styleController_ = Value;
  if (styleController_) styleController_->AddListener(this);
  Update();
}

void TcxCustomContainerStyle::ControllerRemoved(TcxStyleController* AStyleController) {
  // Null asks for the default controller. The other states have nothing to do, as they read the
  // master's link.
  if (IsMaster() && styleController_ == AStyleController) SetStyleController(nullptr);
}

// Whole-style operations

void TcxCustomContainerStyle::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomContainerStyle*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Holds OnChanged back until the fields and the assigned flags agree, so a handler does not see
  // a half-copied style.
  BeginUpdate();
  auto done = Finally([this] { EndUpdate(); });
  // On another state these calls would be forwarded and would alter the master shared by its
  // siblings.
  if (IsMaster()) {
    SetStyleController(src->StyleController());
    LookAndFeel()->Assign(src->LookAndFeel());
  }
  // The raw fields are copied even where the source has not assigned them; the flags copied at the
  // end decide whether they are used.
  borderColor_ = src->borderColor_;
  borderStyle_ = src->borderStyle_;
  edges_ = src->edges_;
  hotTrack_ = src->hotTrack_;
  shadow_ = src->shadow_;
  transparentBorder_ = src->transparentBorder_;
  color_ = src->color_;
  if (directAccessMode_) {
    // Shares the source's font instead of copying it, so that font has to outlive its use here.
    if (IsMaster()) font_ = src->Font();
    textColor_ = src->GetResolvedTextColor();
  } else {
    if (IsMaster() && font_ && src->Font()) {
      font_->Assign(src->Font());
      // A source in direct access mode keeps its text color apart from the font, so it is put on
      // the copied font by hand.
      if (src->directAccessMode_) font_->SetColor(src->textColor_);
    }
    textColor_ = src->GetResolvedTextColor();
    textStyle_ = src->GetResolvedTextStyle();
  }
  // Must come after the font is copied: font_->Assign can reach FontChanged, which adds csvFont
  // even if the source had not assigned it.
  assignedValues_ = src->assignedValues_;
  Changed();
}

void TcxCustomContainerStyle::RestoreDefaults() {
  BeginUpdate();
  auto done = Finally([this] { EndUpdate(); });
  // Cleared first, since UpdateFont leaves an assigned font alone and the AssignedHolder test
  // below would otherwise stop at this style.
  assignedValues_ = {};
  if (IsMaster()) {
    LookAndFeel()->Reset();
    TcxContainer* c = GetContainer();
    if (c) {
      c->SetParentColor(false);
      c->SetParentFont(true);
    } else if (!directAccessMode_) {
      UpdateFont();
    }
    // The parent's color is switched on only if no controller supplies one, because GetColor would
    // put the parent's color before the controller's.
    if (c && c->UsesButtonFaceColor() && !AssignedHolder(csvColor)) c->SetParentColor(true);
  }
  Changed();
}

// The result stays owned by the style and changes with the next call, so callers should neither
// free it nor keep it. Color and style are set after Assign, which would overwrite them.
TFont* TcxCustomContainerStyle::GetResolvedFont() {
  if (Font()) resolvedFont_->Assign(Font());
  resolvedFont_->SetColor(GetResolvedTextColor());
  resolvedFont_->SetStyle(GetResolvedTextStyle());
  return resolvedFont_;
}

void TcxCustomContainerStyle::Publish(TPublisher<TcxCustomContainerStyle>& p) { (void)p; }

void TcxContainerStyle::Publish(TPublisher<TcxContainerStyle>& p) {
  PublishStateValues(p);
  p.Prop("BorderStyle", &TcxCustomContainerStyle::BorderStyle, &TcxCustomContainerStyle::SetBorderStyle)
      .Stored(StoredValue<TcxContainerStyle>(csvBorderStyle));
  PublishMasterValues(p);
  p.Reference("StyleController", &TcxCustomContainerStyle::StyleController,
              &TcxCustomContainerStyle::SetStyleController);
}

// Leaves out the master values and StyleController, which TcxContainerStyle publishes; the
// controller accessors here merely forward to the master.
void TcxContainerStyleEx::Publish(TPublisher<TcxContainerStyleEx>& p) {
  PublishStateValues(p);
  p.Prop("BorderStyle", &TcxCustomContainerStyle::BorderStyle, &TcxCustomContainerStyle::SetBorderStyle)
      .Stored(StoredValue<TcxContainerStyleEx>(csvBorderStyle));
}

// ---------------------------------------------------------------------------------
// TcxContainerStyles

TcxContainerStyles::TcxContainerStyles(TPersistent* AOwner, TcxContainerStyleClass AStyleClass,
                                       TcxContainerStyleClass AStyleExClass, bool ADirectAccessMode) {
  // The normal style has to exist first, as it is passed to the other three as their master.
  styles_[cstNormal] = AStyleClass->Create(AOwner, ADirectAccessMode, nullptr, cstNormal);
  for (TcxContainerStateItem s : {cstFocused, cstDisabled, cstHot})
    styles_[s] = AStyleExClass->Create(AOwner, ADirectAccessMode, styles_[cstNormal], s);
}

TcxContainerStyles::~TcxContainerStyles() {
  // The master goes last because the other styles point to it.
  for (TcxContainerStateItem s : {cstHot, cstDisabled, cstFocused, cstNormal}) FreeAndNil(styles_[s]);
}

// One handler serves all four styles; the style that changed arrives as the sender.
void TcxContainerStyles::SetOnChanged(const TNotifyEvent& AEvent) {
  for (TcxCustomContainerStyle* s : styles_) s->OnChanged = AEvent;
}

// ---------------------------------------------------------------------------------
// TcxStyleController

TcxStyleController::TcxStyleController(TComponent* AOwner) : TComponent(AOwner) {}

TcxContainerStyles* TcxStyleController::Styles() {
  if (!styles_) {
    styles_ = new TcxContainerStyles(this, GetStyleClass(), GetStyleExClass());
    // Hooked up once the styles are built, so their construction does not reach Changed.
    styles_->SetOnChanged(TNotifyEvent(this, &TcxStyleController::StyleChanged));
  }
  return styles_;
}

TcxContainerStyleClass TcxStyleController::GetStyleClass() { return ContainerStyleClassOf<TcxContainerStyle>(); }

TcxContainerStyleClass TcxStyleController::GetStyleExClass() { return ContainerStyleClassOf<TcxContainerStyleEx>(); }

void TcxStyleController::BeforeDestruction() {
  // From here on AssignedHolder passes over this controller's styles and Changed no longer updates
  // the listeners.
  isDestruction_ = true;
  TComponent::BeforeDestruction();
}

TcxStyleController::~TcxStyleController() {
  BeforeDestructionOnce();
  isDestruction_ = true;
  // From the last: each listener falls back to the default controller, and may free
  // others meanwhile.
  WalkNotified(
      WalkGuard(), listeners_, [this](void* l) { static_cast<TcxCustomContainerStyle*>(l)->ControllerRemoved(this); },
      woLastToFirst);
  // Freed after the walk, so the styles still exist while the listeners are being moved away.
  FreeAndNil(styles_);
}

void TcxStyleController::Loaded() {
  TComponent::Loaded();
  Changed();
}

void TcxStyleController::StyleChanged(TObject* /*Sender*/) { Changed(); }

void TcxStyleController::Changed() {
  // The OnStyleChanged handler may free this controller, so Gone() is tested before any member is
  // read again.
  TGoneWatch alive(WalkGuard());
  if (OnStyleChanged) OnStyleChanged(this);
  if (alive.Gone() || isDestruction_) return;
  WalkNotified(WalkGuard(), listeners_, [](void* l) { static_cast<TcxCustomContainerStyle*>(l)->Update(); });
}

void TcxStyleController::AddListener(TcxCustomContainerStyle* AListener) {
  // A repeated add is ignored, so a listener is in the list once and a single Remove is enough.
  if (!AListener || listeners_.IndexOf(AListener) >= 0) return;
  listeners_.Add(AListener);
  AListener->LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
}

void TcxStyleController::RemoveListener(TcxCustomContainerStyle* AListener) {
  if (!AListener) return;
  // A listener freed while the controller goes leaves its walk, not its list.
  WalkGuard().Left(listeners_, AListener);
  // During destruction the list is left as it is. A style that is not listed is also left alone,
  // because its look and feel may already follow another controller.
  if (isDestruction_ || listeners_.Remove(AListener) < 0) return;
  AListener->LookAndFeel()->SetMasterLookAndFeel(nullptr);
}
