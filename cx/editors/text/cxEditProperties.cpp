// Editor properties: alignment, assigned values, default-values providers and the
// properties base with its change notification.
#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditConsts.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

// Keeps the settings that editors share and reports changes through OnPropertiesChanged. Most
// setters store the new value and call Changed, which stays silent while updates are locked or the
// owning component is being destroyed; bulk operations therefore open an update, change several
// values and let the closing call notify. Read-only state and horizontal alignment are resolved on
// reading: an assigned value wins, then the default-values provider, then a fallback. A global
// list of live properties objects lets a provider that is destroyed detach itself from the objects
// that point to it.
TAlignment DefaultEditHorzAlignment = taLeftJustify;
TcxEditVertAlignment DefaultEditVertAlignment = taTopJustify;

namespace {

// Null until CreatePropertiesList runs. A properties object constructed before that is not
// registered, so a dying provider would not find it.
TList* g_propertiesList = nullptr;

}  // namespace

TList* PropertiesList() { return g_propertiesList; }

void CreatePropertiesList() {
  if (!g_propertiesList) g_propertiesList = new TList;
}

// The pointer becomes null, which is what the constructor and both destructors test before they
// touch the list.
void FreePropertiesList() { FreeAndNil(g_propertiesList); }

// ---------------------------------------------------------------------------------
// TcxEditAlignment

TcxEditAlignment::TcxEditAlignment(TPersistent* AOwner)
    : owner_(AOwner), horz_(DefaultEditHorzAlignment), vert_(DefaultEditVertAlignment) {}

void TcxEditAlignment::DoChanged() {
  if (OnChanged) OnChanged(this);
}

// Writes the fields directly instead of using the setters, so a copy of both alignments gives one
// notification, even when nothing differs.
void TcxEditAlignment::Assign(TPersistent* Source) {
  if (auto* src = Is<TcxEditAlignment>(Source) ? static_cast<TcxEditAlignment*>(Source) : nullptr) {
    vert_ = src->vert_;
    horz_ = src->horz_;
    DoChanged();
    return;
  }
  TPersistent::Assign(Source);
}

void TcxEditAlignment::SetHorz(TAlignment Value) {
  if (horz_.Set(Value)) DoChanged();
}

void TcxEditAlignment::SetVert(TcxEditVertAlignment Value) {
  if (vert_ == Value) return;
  vert_ = Value;
  DoChanged();
}

// Only the horizontal alignment has an unassigned state to return to; the vertical one keeps its
// value.
void TcxEditAlignment::Reset() {
  if (!horz_.Assigned()) return;
  horz_.Reset();
  DoChanged();
}

void TcxEditAlignment::Publish(TPublisher<TcxEditAlignment>& p) {
  // Horz is stored by its assigned state, not by comparison with a default, so an explicit choice
  // equal to the default is still written.
  p.Prop("Horz", &TcxEditAlignment::Horz, &TcxEditAlignment::SetHorz).Stored([](TObject* o) {
    return static_cast<TcxEditAlignment*>(o)->IsHorzAssigned();
  });
  p.Prop("Vert", &TcxEditAlignment::Vert, &TcxEditAlignment::SetVert).Default(DefaultEditVertAlignment);
}

// ---------------------------------------------------------------------------------
// TcxCustomEditDefaultValuesProvider

TcxCustomEditDefaultValuesProvider::~TcxCustomEditDefaultValuesProvider() {
  // Properties hold the provider as a plain pointer. Without this walk, objects that outlive the
  // provider would call into freed memory. They are not notified, so they pick up the fallback
  // values when next read.
  TList* list = PropertiesList();
  if (!list) return;
  IcxEditDefaultValuesProvider* self = this;
  for (int i = 0; i < list->Count(); ++i) {
    auto* p = static_cast<TcxCustomEditProperties*>(list->Items(i));
    if (p->provider_ == self) p->provider_ = nullptr;
  }
}

// ---------------------------------------------------------------------------------
// TcxCustomEditPropertiesValues

TcxCustomEditProperties* TcxCustomEditPropertiesValues::Properties() const {
  // Null when the owner is missing or is not a properties object; the callers below then skip the
  // notification.
  return dynamic_cast<TcxCustomEditProperties*>(owner_);
}

void TcxCustomEditPropertiesValues::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TcxCustomEditPropertiesValues*>(Source)) {
    BeginPropertiesUpdate();
    auto done = Finally([this] { EndPropertiesUpdate(); });
    SetReadOnly(src->readOnly_);
    return;
  }
  TPersistent::Assign(Source);
}

// Clears only the assigned flag. The value stored in the owning properties stays, but GetReadOnly
// no longer looks at it.
void TcxCustomEditPropertiesValues::RestoreDefaults() { SetReadOnly(false); }

// This flag says whether the owner's ReadOnly was set explicitly; it is not the read-only value
// itself.
void TcxCustomEditPropertiesValues::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  PropertiesChanged();
}

void TcxCustomEditPropertiesValues::BeginPropertiesUpdate() {
  if (TcxCustomEditProperties* p = Properties()) p->BeginPersistentUpdate(this);
}

void TcxCustomEditPropertiesValues::EndPropertiesUpdate() {
  if (TcxCustomEditProperties* p = Properties()) p->EndPersistentUpdate(this, true);
}

void TcxCustomEditPropertiesValues::PropertiesChanged() {
  if (TcxCustomEditProperties* p = Properties()) p->Changed();
}

void TcxCustomEditPropertiesValues::Publish(TPublisher<TcxCustomEditPropertiesValues>& p) {
  p.Prop("ReadOnly", &TcxCustomEditPropertiesValues::ReadOnly, &TcxCustomEditPropertiesValues::SetReadOnly).Default(0);
}

// ---------------------------------------------------------------------------------
// TcxCustomEditProperties

TcxCustomEditProperties::TcxCustomEditProperties(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {
  if (g_propertiesList) g_propertiesList->Add(this);
  owner_ = AOwner;
  freeNotificator_ = new TcxFreeNotificator(nullptr);
  freeNotificator_->OnFreeNotification =
      TcxFreeNotificationEvent(this, &TcxCustomEditProperties::NotificatorFreeNotification);
  // Two alignments are kept: alignment_ holds what was assigned, workAlignment_ is the copy handed
  // to callers with the default filled in. Only the work copy has a handler, so AlignmentChanged
  // can write to alignment_ without calling itself again.
  workAlignment_ = new TcxEditAlignment(this);
  workAlignment_->OnChanged = TNotifyEvent(this, &TcxCustomEditProperties::AlignmentChanged);
  buttons_ = new TcxEditButtons(this);
  buttons_->OnChange = TNotifyEvent(this, &TcxCustomEditProperties::ButtonsChanged);
  alignment_ = new TcxEditAlignment(this);
}

TcxCustomEditProperties::~TcxCustomEditProperties() {
  provider_ = nullptr;
  FreeAndNil(buttons_);
  FreeAndNil(alignment_);
  FreeAndNil(workAlignment_);
  FreeAndNil(assignedValues_);
  FreeAndNil(freeNotificator_);
  // The list may already have been freed. While it exists, the entry must go, or a provider's
  // destructor would visit a dead object.
  if (g_propertiesList) g_propertiesList->Remove(this);
}

void TcxCustomEditProperties::NotificatorFreeNotification(TObject* /*Sender*/, TComponent* AComponent) {
  FreeNotification(AComponent);
}

TcxCustomEditPropertiesValues* TcxCustomEditProperties::AssignedValues() {
  // Made on first use: a constructor cannot ask a descendant for its class.
  if (!assignedValues_)
    assignedValues_ = As<TcxCustomEditPropertiesValues>(GetAssignedValuesClass()->NewInstance(this));
  return assignedValues_;
}

void TcxCustomEditProperties::SetAssignedValues(TcxCustomEditPropertiesValues* Value) {
  AssignedValues()->Assign(Value);
}

TComponent* TcxCustomEditProperties::OwnerComponent() { return GetOwnerComponent(this); }

void TcxCustomEditProperties::BeginPersistentUpdate(TObject* /*AObject*/) { update_.Begin(); }

void TcxCustomEditProperties::EndPersistentUpdate(TObject* /*AObject*/, bool ANotify) {
  if (update_.End() && ANotify) Changed();
}

// A call made under a lock is dropped, not queued; EndPersistentUpdate makes up for it by calling
// here again.
void TcxCustomEditProperties::Changed() {
  if (IsChangeLocked()) return;
  if (auto* c = dynamic_cast<TComponent*>(owner_); c && c->ComponentState().Contains(csDestroying)) return;
  if (OnPropertiesChanged) OnPropertiesChanged(this);
}

void TcxCustomEditProperties::ButtonsChanged(TObject* /*Sender*/) { NotifyChanged(); }

void TcxCustomEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomEditProperties*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  SetAutoSelect(src->AutoSelect());
  SetButtonsViewStyle(src->ButtonsViewStyle());
  buttons_->Assign(src->Buttons());
  // These fields are written without notification and rely on the enclosing update to announce
  // them.
  beepOnError_ = src->beepOnError_;
  clearKey_ = src->clearKey_;
  clickKey_ = src->clickKey_;
  useLeftAlignmentOnEditing_ = src->useLeftAlignmentOnEditing_;
  // The provider is shared with the source, not copied or owned.
  provider_ = src->provider_;
  alignment_->Assign(src->Alignment());
  // The flag is cleared first so that an unassigned source leaves the target unassigned. If the
  // target had ReadOnly set to true and the source never set it, the target falls back to its
  // provider, or to false.
  AssignedValues()->SetReadOnly(false);
  if (src->AssignedValues()->ReadOnly()) SetReadOnly(src->GetReadOnly());
  immediatePost_ = src->immediatePost_;
  allowInplacePost_ = src->allowInplacePost_;
  validateOnEnter_ = src->validateOnEnter_;
  OnButtonClick = src->OnButtonClick;
  OnChange = src->OnChange;
  OnEditValueChanged = src->OnEditValueChanged;
  OnValidate = src->OnValidate;
}

// Rebuilds the work copy on each call and returns it. The object stays owned by the properties,
// and a pointer kept from an earlier call sees the refreshed values.
TcxEditAlignment* TcxCustomEditProperties::Alignment() {
  // Detached during the refresh; otherwise the Assign below would run AlignmentChanged and report
  // a change on a mere read.
  workAlignment_->OnChanged = nullptr;
  auto attach =
      Finally([this] { workAlignment_->OnChanged = TNotifyEvent(this, &TcxCustomEditProperties::AlignmentChanged); });
  workAlignment_->Assign(alignment_);
  TComponent* c = OwnerComponent();
  const bool writing = c && c->ComponentState().Contains(csWriting);
  // The default is left out while the owner component is being written and alignment_ has values
  // to store. Writing horz_ directly, rather than through SetHorz, fills in a default without
  // treating it as a user's choice.
  if (!(alignment_->HasValuesToStore() && writing) && !workAlignment_->IsHorzAssigned())
    workAlignment_->horz_ = TAssignedValue<TAlignment>(GetDefaultHorzAlignment());
  return workAlignment_;
}

// An edit made on the object returned by Alignment arrives here and is copied back; without this
// the next Alignment call would overwrite it.
void TcxCustomEditProperties::AlignmentChanged(TObject* /*Sender*/) {
  alignment_->Assign(workAlignment_);
  Changed();
}

void TcxCustomEditProperties::SetAlignment(TcxEditAlignment* Value) {
  alignment_->Assign(Value);
  Changed();
}

void TcxCustomEditProperties::SetAutoSelect(bool Value) {
  if (autoSelect_ == Value) return;
  autoSelect_ = Value;
  Changed();
}

void TcxCustomEditProperties::SetButtons(TcxEditButtons* Value) { buttons_->Assign(Value); }

void TcxCustomEditProperties::SetButtonsViewStyle(Byte Value) {
  if (buttonsViewStyle_ == Value) return;
  buttonsViewStyle_ = Value;
  Changed();
}

bool TcxCustomEditProperties::GetReadOnly() {
  if (AssignedValues()->ReadOnly()) return readOnly_;
  if (provider_) return provider_->DefaultReadOnly();
  return false;
}

// Returns early only if the same value was already assigned. Setting false on an unassigned object
// still goes on, because marking it as assigned makes false override a provider whose default is
// read-only.
void TcxCustomEditProperties::SetReadOnly(bool Value) {
  if (AssignedValues()->ReadOnly() && readOnly_ == Value) return;
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  readOnly_ = Value;
  AssignedValues()->SetReadOnly(true);
}

bool TcxCustomEditProperties::UseLeftAlignmentOnEditing() {
  return useLeftAlignmentOnEditing_.value_or(DefaultUseLeftAlignmentOnEditing());
}

// Setting the value that already applies by default stores it without a notification, but from
// then on it no longer follows the default.
void TcxCustomEditProperties::SetUseLeftAlignmentOnEditing(bool Value) {
  if (UseLeftAlignmentOnEditing() == Value && useLeftAlignmentOnEditing_) return;
  const bool changed = UseLeftAlignmentOnEditing() != Value;
  useLeftAlignmentOnEditing_ = Value;
  if (changed) Changed();
}

// An explicit ReadOnly of false wins even over a provider that forbids changes. Without it, the
// provider's CanModify decides, unless the value is read-only already.
bool TcxCustomEditProperties::CanModifyValue() {
  if (AssignedValues()->ReadOnly() && !readOnly_) return true;
  const bool readOnly = GetReadOnly();
  if (!readOnly && provider_) return provider_->CanModify();
  return !readOnly;
}

// Without a provider this returns whatever the work copy holds; Alignment refreshes that copy from
// alignment_ before it calls here.
TAlignment TcxCustomEditProperties::GetDefaultHorzAlignment() {
  return provider_ ? provider_->DefaultAlignment() : workAlignment_->Horz();
}

bool TcxCustomEditProperties::IsDisplayFormatFromProvider(bool AFlag) {
  const int options = GetDisplayFormatOptions();
  if (AFlag || !(options & dfoSupports) || !provider_) return false;
  return provider_->HasDisplayFormat(!(options & dfoNoCurrencyValue));
}

// Applies only when HasTextualValue gives false for true and true for false; any other pair rules
// the provider's format out.
bool TcxCustomEditProperties::UsesProviderDisplayFormat() {
  const int options = GetDisplayFormatOptions();
  if (!(options & dfoSupports) || HasTextualValue(true) || !HasTextualValue(false) || !provider_) return false;
  return provider_->HasDisplayFormat(!(options & dfoNoCurrencyValue));
}

void TcxCustomEditProperties::GetDefaultErrorText(AnsiString& AErrorText) {
  AErrorText = cxGetResourceString(cxSEditInvalidInputValue);
}

// Compares the prepared forms, so two different values that are prepared to the same display value
// count as equal.
bool TcxCustomEditProperties::AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) {
  Variant v1, v2;
  PrepareDisplayValue(AValue1, v1, false);
  PrepareDisplayValue(AValue2, v2, false);
  return VariantsEqual(v1, v2);
}

int TcxCustomEditProperties::GetFeatureFlags() { return buttons_->Count() > 0 ? 16 : 0; }

// Reset sends no notification because alignment_ has no handler; the closing EndPropertiesUpdate
// reports both changes together.
void TcxCustomEditProperties::RestoreDefaults() {
  alignment_->Reset();
  AssignedValues()->BeginPropertiesUpdate();
  auto done = Finally([this] { AssignedValues()->EndPropertiesUpdate(); });
  AssignedValues()->RestoreDefaults();
}

void TcxCustomEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                                                   bool& AError) {
  if (!CanValidate()) return;
  // The default text is filled in before the check and stays there on success, so callers must
  // test AError, not whether the text is empty. A text supplied by the caller is kept as the
  // starting point.
  if (AErrorText.empty()) GetDefaultErrorText(AErrorText);
  bool changed = false;
  ValidateDisplayText(ADisplayValue, AErrorText, changed, AEdit, AError);
}

void TcxCustomEditProperties::Publish(TPublisher<TcxCustomEditProperties>& p) {
  (void)p;  // descendants publish what their editors show
}
