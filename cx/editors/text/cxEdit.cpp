// The editor base control: edit value and display value, validation, posting, the
// change events, buttons, keys, auto-size and in-place activation.
#include "cx/editors/text/cxEdit.h"

#include "cx/base/cxClasses.h"
#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxEditConsts.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <cstring>

namespace {

// Set while CreateInplaceEditInstance constructs an editor: its constructor reads it.
bool g_creatingInplace = false;

}  // namespace

// ---------------------------------------------------------------------------------
// Properties: what depends on the editor

TcxCustomEditViewDataClass TcxCustomEditProperties::GetViewDataClass() {
  return EditViewDataClassOf<TcxCustomEditViewData>();
}

TClass TcxCustomEditProperties::GetEditClass() { return TcxCustomEdit::StaticClass(); }

TcxContainerStyleClass TcxCustomEditProperties::GetStyleClass() { return ContainerStyleClassOf<TcxEditStyle>(); }

TcxContainerStyleClass TcxCustomEditProperties::GetStyleExClass() { return ContainerStyleClassOf<TcxEditStyleEx>(); }

TClass TcxCustomEditProperties::GetViewInfoClass() { return TcxCustomEditViewInfo::StaticClass(); }

TcxCustomEditViewData* TcxCustomEditProperties::CreateViewData(TcxCustomEditStyle* AStyle, bool AInPlace) {
  return GetViewDataClass()->Create(this, AStyle, AInPlace);
}

void TcxCustomEditProperties::GetEditSize(TcxCanvas* ACanvas, TcxCustomEditStyle* AStyle, bool AInPlace,
                                          const Variant& AEditValue, TSize& ASize) {
  TOwned<TcxCustomEditViewData> data(CreateViewData(AStyle, AInPlace));
  CalculateEditSizeByViewData(data.get(), ACanvas, AEditValue, ASize, nullptr, TSize{0, 0});
}

void TcxCustomEditProperties::SetDefaultValuesProvider(IcxEditDefaultValuesProvider* Value) {
  provider_ = Value;
  if (Is<TcxCustomEdit>(owner_)) Changed();
}

void TcxCustomEditProperties::ValidateDisplayText(Variant& ADisplayValue, AnsiString& AErrorText, bool& AChanged,
                                                  TcxCustomEdit* AEdit, bool& AError) {
  AChanged = false;
  if (!AEdit || !AEdit->HasValidateHandler()) return;
  const Variant before = ADisplayValue;
  TcxCustomEditProperties* own = AEdit->Properties();
  if (own->OnValidate) own->OnValidate(AEdit, ADisplayValue, AErrorText, AError);
  if (TcxEditRepositoryItem* item = AEdit->RepositoryItem(); item && item->Properties()->OnValidate)
    item->Properties()->OnValidate(AEdit, ADisplayValue, AErrorText, AError);
  if (!AError) return;
  AChanged = VarToStr(before) != VarToStr(ADisplayValue);
  if (!AChanged) {
    AnsiString text;
    AEdit->GetDisplayText(text);
    ADisplayValue = text;
  }
}

// ---------------------------------------------------------------------------------
// Companions

TcxEditDataBinding::TcxEditDataBinding(TPersistent* AEdit) : edit_(dynamic_cast<TcxCustomEdit*>(AEdit)) {}

TcxEditDataBinding::~TcxEditDataBinding() { FreeAndNil(provider_); }

TcxCustomEditDefaultValuesProvider* TcxEditDataBinding::DefaultValuesProvider() {
  if (!provider_)
    provider_ = As<TcxCustomEditDefaultValuesProvider>(GetDefaultValuesProviderClass()->NewInstance(this));
  return provider_;
}

bool TcxEditDataBinding::IsEditorDesigning() { return edit_->ComponentState().Contains(csDesigning); }

void TcxEditDataBinding::DefaultValuesChanged() {
  TcxCustomEditProperties* properties = edit_->GetEffectiveProperties();
  if (edit_->RepositoryItem()) {
    properties->BeginPersistentUpdate();
    properties->EndPersistentUpdate();
    edit_->UpdateInnerEditState(properties);
  } else {
    properties->Changed();
  }
}

void TcxEditDataBinding::GetDisplayValue(Variant& AValue) {
  AnsiString text;
  edit_->GetDisplayText(text);
  AValue = text;
}

bool TcxEditDataBinding::CanPostEditorValue() { return edit_->ModifiedAfterEnter(); }

void TcxEditDataBinding::GetStoredValue(Variant& AValue) { edit_->GetEditValue(AValue); }

void TcxEditDataBinding::Reset() { edit_->RevertEditValue(); }

void TcxEditDataBinding::SetDisplayText(const Variant& Value) { edit_->SetInnerEditValue(Value); }

void TcxEditDataBinding::UpdateDisplayValue() { edit_->ResetDisplayFromEditValue(); }

void TcxEditRepositoryItemListenerEditHelper::ItemRemoved(TcxEditRepositoryItem* /*Sender*/) {
  edit_->repositoryItem_ = nullptr;
}

void TcxEditRepositoryItemListenerEditHelper::PropertiesChanged(TcxEditRepositoryItem* Sender) {
  if (!edit_->IsLoadingOrDestroying()) edit_->UpdateInnerEditState(Sender->Properties());
}

TcxCustomEditData::TcxCustomEditData(TComponent* AEdit) : edit_(dynamic_cast<TcxCustomEdit*>(AEdit)) {
  freeNotificator_ = new TcxFreeNotificator(nullptr);
  freeNotificator_->OnFreeNotification = TcxFreeNotificationEvent(this, &TcxCustomEditData::EditFreed);
  SubscribeFreeNotification(freeNotificator_, edit_);
}

TcxCustomEditData::~TcxCustomEditData() {
  if (edit_) UnsubscribeFreeNotification(freeNotificator_, edit_);
  FreeAndNil(freeNotificator_);
}

void TcxCustomEditData::EditFreed(TObject* /*Sender*/, TComponent* AComponent) {
  if (AComponent == edit_) edit_ = nullptr;
}

TcxCustomContainerStyle* GetContainerStateStyle(TcxContainer* AContainer) { return AContainer->GetStateStyle(); }

void SetEditChangeEventFlag(TcxCustomEditData* AEditData) {
  if (!AEditData) return;
  AEditData->Pending = true;
  TcxCustomEdit* edit = AEditData->Edit();
  if (edit && edit->EditData() == AEditData) {
    edit->EndButtonPress();
    AEditData->Pending = false;
  }
}

TcxCustomEdit* CreateInplaceEditInstance(TClass AEditClass, TComponent* AOwner, bool AInPlace) {
  const bool was = g_creatingInplace;
  g_creatingInplace = AInPlace;
  auto restore = Finally([was] { g_creatingInplace = was; });
  auto* edit = As<TcxCustomEdit>(AEditClass->NewInstance(AOwner));
  g_creatingInplace = was;
  edit->Properties();
  return edit;
}

// ---------------------------------------------------------------------------------
// TcxCustomEdit: life cycle

TcxCustomEdit::TcxCustomEdit(TComponent* AOwner) : TcxContainer(AOwner) {
  inPlace_ = g_creatingInplace;
  g_creatingInplace = false;
  SetCreating(true);
  changeEventsCatcher_ = new TcxEditChangeEventsCatcher;
  SetControlStyle(ControlStyle() + csCaptureMouse + csSetCaption);
  SetTabStop(true);
  autoSize_ = !inPlace_;
  editValue_ = Null();
  repositoryItemListener_ = new TcxEditRepositoryItemListenerEditHelper(this);
  itemNotificator_ = new TcxFreeNotificator(nullptr);
  itemNotificator_->OnFreeNotification = [this](TObject*, TComponent* AComponent) {
    if (AComponent == repositoryItem_) repositoryItem_ = nullptr;
  };
  clickTimer_ = new TTimer(nullptr);
  clickTimer_->SetEnabled(false);
  clickTimer_->SetInterval(GetDblClickInterval());
  clickTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomEdit::ClickTimerTimer));
  SetCreating(false);
}

void TcxCustomEdit::AfterConstruction() { Properties(); }

void TcxCustomEdit::InitializeEdit() {
  // The construction steps that ask the most derived class: they run once, when the
  // properties are first made (a constructor cannot ask a descendant).
  if (inPlace_) {
    TcxWantedKeys keys = Keys();
    keys.Include(wkAll);
    keys.Include(wkArrows);
    if (!GetInnerEditClass()) keys.Include(wkTab);
    SetKeys(keys);
  }
  if (!innerEdit_) {
    innerEdit_ = GetInnerEditIntf();
    if (innerEdit_) InitializeInnerEdit();
  }
  if (!inPlace_) Properties()->SetDefaultValuesProvider(DataBinding()->DefaultValuesProviderIntf());
  DataBinding()->Loaded();
  UpdateInnerEditState(Properties());
  DataBinding()->UpdateDisplayValue();
}

void TcxCustomEdit::BeforeDestruction() {
  if (clickTimer_) clickTimer_->SetEnabled(false);
  TcxContainer::BeforeDestruction();
}

TcxCustomEdit::~TcxCustomEdit() {
  BeforeDestructionOnce();
  FreeAndNil(clickTimer_);
  if (repositoryItem_) {
    repositoryItem_->RemoveListener(repositoryItemListener_);
    UnsubscribeFreeNotification(itemNotificator_, repositoryItem_);
  }
  FreeAndNil(repositoryItemListener_);
  FreeAndNil(itemNotificator_);
  innerEdit_ = nullptr;
  if (properties_ && !inPlace_) properties_->SetDefaultValuesProvider(nullptr);
  FreeAndNil(dataBinding_);
  modifiedStateStack_.clear();
  FreeAndNil(properties_);
  FreeAndNil(changeEventsCatcher_);
}

TcxCustomEditProperties* TcxCustomEdit::Properties() {
  if (!properties_) {
    properties_ = As<TcxCustomEditProperties>(GetPropertiesClass()->NewInstance(this));
    properties_->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomEdit::PropertiesChangedHandler);
    InitializeEdit();
  }
  return properties_;
}

void TcxCustomEdit::SetParent(TWinControl* AParent) {
  Properties();
  TcxContainer::SetParent(AParent);
}

TcxEditDataBinding* TcxCustomEdit::DataBinding() {
  if (!dataBinding_) dataBinding_ = As<TcxEditDataBinding>(GetDataBindingClass()->NewInstance(this));
  return dataBinding_;
}

void TcxCustomEdit::PropertiesChangedHandler(TObject* Sender) { UpdateInnerEditState(Sender); }

TcxCustomEditProperties* TcxCustomEdit::GetEffectiveProperties() {
  if (repositoryItem_) {
    TcxCustomEditProperties* p = repositoryItem_->Properties();
    p->SetDefaultValuesProvider(DataBinding()->DefaultValuesProviderIntf());
    return p;
  }
  return Properties();
}

void TcxCustomEdit::SetRepositoryItem(TcxEditRepositoryItem* Value) {
  if (repositoryItem_ == Value) return;
  if (!IsRepositoryItemAcceptable(Value)) throw Exception(cxGetResourceString(cxSEditRepositoryItemNotAcceptable));
  BeforeRepositoryItemChange();
  if (repositoryItem_) {
    repositoryItem_->RemoveListener(repositoryItemListener_);
    UnsubscribeFreeNotification(itemNotificator_, repositoryItem_);
  }
  repositoryItem_ = Value;
  if (repositoryItem_) {
    repositoryItem_->AddListener(repositoryItemListener_);
    SubscribeFreeNotification(itemNotificator_, repositoryItem_);
    Properties()->SetDefaultValuesProvider(nullptr);
    Properties()->OnPropertiesChanged = nullptr;
    UpdateInnerEditState(GetEffectiveProperties());
  } else if (!IsLoadingOrDestroying()) {
    Properties()->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomEdit::PropertiesChangedHandler);
    Properties()->SetDefaultValuesProvider(DataBinding()->DefaultValuesProviderIntf());
  }
  RepositoryItemChanged();
}

bool TcxCustomEdit::IsRepositoryItemAcceptable(TcxEditRepositoryItem* AItem) {
  return !AItem || AItem->Properties()->InheritsFrom(GetPropertiesClass());
}

void TcxCustomEdit::ReadState(TComponent* ReaderParent) {
  Properties()->OnPropertiesChanged = nullptr;
  TcxContainer::ReadState(ReaderParent);
}

void TcxCustomEdit::Loaded() {
  TcxContainer::Loaded();
  LockChangeEvents(true);
  LockEditValueChanging(true);
  {
    auto done = Finally([this] {
      LockEditValueChanging(false);
      LockChangeEvents(false);
    });
    DataBinding()->Loaded();
    UpdateMouseStateAtCursor();
  }
  if (!repositoryItem_)
    Properties()->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomEdit::PropertiesChangedHandler);
  UpdateInnerEditState(GetEffectiveProperties());
  ViewInfo()->Shadow = false;
  ContainerStyleChanged(GetStyle());
}

void TcxCustomEdit::SetName(const AnsiString& NewName) {
  TcxContainer::SetName(NewName);
  DataBinding()->Loaded();
}

void TcxCustomEdit::RequestAlign() {
  TcxContainer::RequestAlign();
  UpdateMouseStateAtCursor();
}

void TcxCustomEdit::CreateHandle() {
  TcxContainer::CreateHandle();
  UpdateMouseStateAtCursor();
}

void TcxCustomEdit::ClickTimerTimer(TObject* /*Sender*/) { clickTimer_->SetEnabled(false); }

// ---------------------------------------------------------------------------------
// Inner edit

IcxCustomInnerEdit* TcxCustomEdit::GetInnerEditIntf() {
  TClass cls = GetInnerEditClass();
  if (!cls) return nullptr;
  return Supports<IcxCustomInnerEdit>(cls->NewInstance(this));
}

void TcxCustomEdit::InitializeInnerEdit() {
  innerEdit_->SetParent(this);
  innerEdit_->SetOnChange(TNotifyEvent(this, &TcxCustomEdit::InnerEditChanged));
  innerEdit_->GetControl()->SetParentShowHint(false);
  SetInnerControl(innerEdit_->GetControl());
}

void TcxCustomEdit::InnerEditChanged(TObject* /*Sender*/) {
  if (Focused()) SetModifiedAfterEnter(true);
  DoChangeEvents();
}

void TcxCustomEdit::SetInnerEditReadOnly(bool Value) {
  if (innerEdit_) innerEdit_->SetReadOnly(Value);
}

void TcxCustomEdit::UpdateInnerEditState(TObject* AProperties) {
  validated_ = false;
  auto* properties = dynamic_cast<TcxCustomEditProperties*>(AProperties);
  if (!properties) properties = GetEffectiveProperties();
  if (innerEdit_) SetInnerEditReadOnly(properties->ReadOnly() || !DataBinding()->CanModify());
  UpdateMouseStateAtCursor();
}

void TcxCustomEdit::FocusInnerControl() {
  if (innerEdit_) innerEdit_->SafelySetFocus();
  else TcxContainer::FocusInnerControl();
}

void TcxCustomEdit::InnerEditWndProc(TMessage& Message) {
  if (innerEditWindowProc_) innerEditWindowProc_(Message);
}

void TcxCustomEdit::HookInnerEditWindow() {
  if (!innerEdit_ || innerEditHooked_) return;
  TWinControl* c = innerEdit_->GetControl();
  innerEditWindowProc_ = c->WindowProc;
  c->WindowProc = TWndMethod(this, &TcxCustomEdit::InnerEditWndProc);
  innerEditHooked_ = true;
}

void TcxCustomEdit::UnhookInnerEditWindow() {
  if (!innerEdit_ || !innerEditHooked_) return;
  innerEdit_->GetControl()->WindowProc = innerEditWindowProc_;
  innerEditHooked_ = false;
}

bool TcxCustomEdit::IsInplaceInactive() { return IsDestroyingEdit() || (GetInnerEditClass() && !innerEdit_); }

// ---------------------------------------------------------------------------------
// Flags and change events

void TcxCustomEdit::SetModified(bool Value) {
  modified_ = Value;
  if (!Value) modifiedAfterEnter_ = false;
}

void TcxCustomEdit::SetModifiedAfterEnter(bool Value) {
  modifiedAfterEnter_ = Value;
  if (Value) {
    modified_ = true;
    validated_ = false;
  }
}

void TcxCustomEdit::PushModifiedState() { modifiedStateStack_.emplace_back(modified_, modifiedAfterEnter_); }

void TcxCustomEdit::PopModifiedState() {
  if (modifiedStateStack_.empty()) return;
  std::tie(modified_, modifiedAfterEnter_) = modifiedStateStack_.back();
  modifiedStateStack_.pop_back();
}

void TcxCustomEdit::LockChangeEvents(bool ALock, bool AInvokeChangedOnUnlock) {
  TcxEditChangeEventsCatcher* c = changeEventsCatcher_;
  if (ALock) {
    if (c->Locks == 0) {
      c->ChangePending = false;
      c->EditValueChangedPending = false;
    }
    ++c->Locks;
    return;
  }
  if (c->Locks <= 0) return;
  if (--c->Locks > 0 || !AInvokeChangedOnUnlock || IsLoadingOrDestroying()) return;
  if (c->ChangePending) {
    c->ChangePending = false;
    if (Properties()->OnChange || GetEffectiveProperties()->OnChange) DoChange();
  }
  if (c->EditValueChangedPending) {
    c->EditValueChangedPending = false;
    if (Properties()->OnEditValueChanged || GetEffectiveProperties()->OnEditValueChanged) DoEditValueChanged();
  }
}

void TcxCustomEdit::LockEditValueChanging(bool ALock) {
  if (ALock) editValueChangingLock_.Begin();
  else editValueChangingLock_.End();
}

void TcxCustomEdit::LockEditingCheck(bool ALock) {
  if (ALock) editingCheckLock_.Begin();
  else editingCheckLock_.End();
}

void TcxCustomEdit::FireOrDefer(bool& APending, void (TcxCustomEdit::*AFire)()) {
  if (AreChangeEventsLocked()) {
    APending = true;
  } else if (inPlace_) {
    // The handlers of an in-place editor see it modified while they run.
    PushModifiedState();
    auto pop = Finally([this] { PopModifiedState(); });
    modified_ = true;
    modifiedAfterEnter_ = true;
    (this->*AFire)();
  } else {
    (this->*AFire)();
  }
}

void TcxCustomEdit::DoChangeEvents() {
  if (IsLoadingOrDestroying()) return;
  if (Properties()->OnChange || GetEffectiveProperties()->OnChange)
    FireOrDefer(changeEventsCatcher_->ChangePending, &TcxCustomEdit::DoChange);
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  if (!properties->SkipChangeOnEditValue() && !properties->CompareEditValuesOnSet()) DoEditValueChangedEvents();
}

void TcxCustomEdit::DoEditValueChangedEvents() {
  if (IsLoadingOrDestroying()) return;
  if (Properties()->OnEditValueChanged || GetEffectiveProperties()->OnEditValueChanged)
    FireOrDefer(changeEventsCatcher_->EditValueChangedPending, &TcxCustomEdit::DoEditValueChanged);
}

void TcxCustomEdit::DoChange() {
  if (Properties()->OnChange) Properties()->OnChange(this);
  if (repositoryItem_ && repositoryItem_->Properties()->OnChange) repositoryItem_->Properties()->OnChange(this);
}

void TcxCustomEdit::DoEditValueChanged() {
  if (Properties()->OnEditValueChanged) Properties()->OnEditValueChanged(this);
  if (repositoryItem_ && repositoryItem_->Properties()->OnEditValueChanged)
    repositoryItem_->Properties()->OnEditValueChanged(this);
}

void TcxCustomEdit::DoButtonClick(int AButtonVisibleIndex) {
  if (Properties()->OnButtonClick) Properties()->OnButtonClick(this, AButtonVisibleIndex);
  if (repositoryItem_ && repositoryItem_->Properties()->OnButtonClick)
    repositoryItem_->Properties()->OnButtonClick(this, AButtonVisibleIndex);
}

bool TcxCustomEdit::GetPropertiesFlag() {
  return static_cast<bool>(Properties()->OnValidate) || static_cast<bool>(GetEffectiveProperties()->OnValidate);
}

// ---------------------------------------------------------------------------------
// Values

void TcxCustomEdit::SetEditValue(const Variant& Value) {
  if (editingCheckLock_.Locked()) return;
  LockEditValueChanging(true);
  auto unlock = Finally([this] { LockEditValueChanging(false); });
  if (userEditing_ && !DoEditing()) return;
  SetInternalEditValue(Value);
}

void TcxCustomEdit::SetEditValueIfAllowed(const Variant& Value) {
  if (editingCheckLock_.Locked()) return;
  if (userEditing_ && !DoEditing()) return;
  SetInternalEditValue(Value);
}

void TcxCustomEdit::SetInternalEditValue(const Variant& Value) {
  if (userEditing_ && !DoEditing()) return;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  const bool changed = properties->CompareEditValuesOnSet() &&
                       (VarType(Value) != VarType(editValue_) || !VariantsEqual(Value, editValue_));
  editValue_ = Value;
  ResetDisplayFromEditValue();
  if (userEditing_) SetModifiedAfterEnter(true);
  else SetModified(false);
  if (changed) {
    DoEditValueChangedEvents();
    if (!properties->SkipChangeOnEditValue()) DoChangeEvents();
  }
}

void TcxCustomEdit::SetDisplayValue(const Variant& Value) { SetDisplayValueInternal(Value); }

void TcxCustomEdit::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) {
  GetEffectiveProperties()->PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
}

bool TcxCustomEdit::ShouldStoreEditValue() {
  Variant v;
  GetEditValue(v);
  return !VarIsNull(v);
}

bool TcxCustomEdit::IsValidChar(char AChar) {
  IcxEditDefaultValuesProvider* provider = GetEffectiveProperties()->DefaultValuesProvider();
  return provider ? provider->IsValidChar(AChar) : true;
}

bool TcxCustomEdit::CanModify() {
  if (inPlace_) return GetEffectiveProperties()->CanModifyValue();
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  if (properties->AssignedValues()->ReadOnly()) {
    if (!properties->ReadOnly()) return true;
    return false;
  }
  IcxEditDefaultValuesProvider* provider = DataBinding()->DefaultValuesProviderIntf();
  if (provider && !provider->CanModify()) return false;
  return DataBinding()->CanModify();
}

bool TcxCustomEdit::DoEditing() {
  if (!NeedsEditingCheck()) return true;
  if (DataBinding()->CanPostEditorValue()) return true;
  LockEditingCheck(true);
  auto unlock = Finally([this] { LockEditingCheck(false); });
  bool canEdit = CanModify();
  if (canEdit && OnEditing) OnEditing(this, canEdit);
  if (canEdit && !inPlace_) canEdit = DataBinding()->StartEditing();
  return canEdit;
}

bool TcxCustomEdit::IsDataAvailable() {
  return DataBinding()->CanPostEditorValue() && !ComponentState().Contains(csDesigning);
}

bool TcxCustomEdit::IsDataBound() {
  IcxEditDefaultValuesProvider* provider = DataBinding()->DefaultValuesProviderIntf();
  return provider && provider->IsDataAware();
}

bool TcxCustomEdit::CanPostChanges(TShiftState AReason) {
  return !inPlace_ || GetEffectiveProperties()->AllowInplacePost() || AReason.Contains(ssCtrl);
}

bool TcxCustomEdit::ValidateEditValue(bool ARaiseExceptionOnError) {
  if (!modifiedAfterEnter_ || validated_ || validationLock_ != 0) return true;
  AnsiString text;
  GetDisplayText(text);
  Variant displayValue = text;
  AnsiString errorText;
  bool error = false;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  if (properties->CanValidate()) properties->ValidateDisplayValue(displayValue, errorText, this, error);
  if (!error) {
    if (!(userEditing_ && !DoEditing())) {
      PushModifiedState();
      auto pop = Finally([this] { PopModifiedState(); });
      SetDisplayValue(displayValue);
    }
    if (!inPlace_ && !Focused()) modifiedAfterEnter_ = false;
    validated_ = true;
    return true;
  }
  // Whether the handlers raised or not, a changed text goes back to the validated one.
  auto restoreText = Finally([&] {
    AnsiString now;
    GetDisplayText(now);
    if (AnsiCompareStr(now, VarToStr(displayValue)) != 0) {
      SetInnerEditValue(displayValue);
      if (Visible()) {
        SelectAll();
        if (!IsLeftAlignedOnEditing()) PropertiesChanged(GetEffectiveProperties());
      }
    }
  });
  if (ARaiseExceptionOnError) {
    HandleValidationError(errorText);
    Application->ProcessMessages();
  }
  return false;
}

void TcxCustomEdit::ValidateEdit() {
  if (ValidateEditValue(true)) {
    ResetDisplayFromEditValue();
    validated_ = true;
  }
}

void TcxCustomEdit::HandleValidationError(const AnsiString& AErrorText) {
  if (!Focused() && Visible()) {
    focusingForError_ = true;
    auto done = Finally([this] { focusingForError_ = false; });
    if (innerEdit_ && innerEdit_->GetControl()->CanFocus()) innerEdit_->GetControl()->SetFocus();
    else if (CanFocus()) SetFocus();
  }
  if (Visible()) SelectAll();
  if (GetEffectiveProperties()->BeepOnError()) MessageBeep(0);
  if (!AErrorText.empty()) throw Exception(AErrorText);
}

void TcxCustomEdit::PostEditValue(bool AValidateFirst) {
  if (AValidateFirst) {
    const bool was = userEditing_;
    userEditing_ = false;
    auto restore = Finally([this, was] { userEditing_ = was; });
    if (!ValidateEditValue(true)) return;
  }
  BeginUserAction();
  auto end = Finally([this] { EndUserAction(); });
  if (inPlace_) {
    if (OnPost) OnPost(this);
    SetModified(false);
    return;
  }
  auto undo = OnFailure([&] { HandleValidationError(AnsiString()); });
  Variant v;
  GetEditValue(v);
  DataBinding()->SetStoredValue(v);
}

void TcxCustomEdit::RevertEditValue() {
  if (!modifiedAfterEnter_ || !GetEffectiveProperties()->IsRevertable()) return;
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  modifiedAfterEnter_ = false;
  Variant v = prevEditValue_;
  if (IsDataBound()) DataBinding()->GetStoredValue(v);
  SetEditValueIfAllowed(v);
  SetModified(true);
  SelectAll();
  if (GetEffectiveProperties()->ImmediatePost() && IsDataAvailable()) PostEditValue(false);
}

// ---------------------------------------------------------------------------------
// Focus

bool TcxCustomEdit::IsActiveControl() {
  if (Focused()) return true;
  TCustomForm* form = ::GetParentForm(this);
  if (!form) return false;
  TWinControl* active = form->ActiveControl();
  return active == this || (innerEdit_ && active == innerEdit_->GetControl());
}

void TcxCustomEdit::DoEnter() {
  if (IsDestroyingEdit() || focusingForError_) return;
  PushModifiedState();
  {
    auto pop = Finally([this] { PopModifiedState(); });
    TcxContainer::DoEnter();
    if (NeedsSyncOnEnter()) DataBinding()->UpdateDisplayValue();
    if (GetEffectiveProperties()->IsRevertable()) prevEditValue_ = editValue_;
    if (NeedsSyncOnEnter()) ResetDisplayFromEditValue();
  }
  modifiedAfterEnter_ = false;
  UpdateMouseStateAtCursor();
}

void TcxCustomEdit::DoExit() {
  const bool wasUserEditing = userEditing_;
  userEditing_ = false;
  auto restore = Finally([this, wasUserEditing] { userEditing_ = wasUserEditing; });
  if (IsDestroyingEdit() || focusingForError_) return;
  if (modifiedAfterEnter_) {
    LockChangeEvents(true);
    auto unlock = Finally([this] { LockChangeEvents(false); });
    ValidateEditValue(true);
    if (!inPlace_ && IsDataAvailable()) PostEditValue(false);
  }
  if (NeedsSyncOnEnter()) DataBinding()->UpdateDisplayValue();
  PropertiesChanged(GetEffectiveProperties());
  UpdateMouseStateAtCursor();
  TcxContainer::DoExit();
  modifiedAfterEnter_ = false;
}

void TcxCustomEdit::FocusChanged() {
  if (IsDestroyingEdit() || focusingForError_) return;
  const bool focused = Focused() && Application->Active();
  if (focused != lastFocused_) {
    lastFocused_ = focused;
    TcxContainer::FocusChanged();
    PropertiesChanged(GetEffectiveProperties());
  }
  TCustomForm* form = ::GetParentForm(this);
  if (form && !form->Visible() && form->FormState().Contains(fsModal) && form->ModalResult() != mrNone &&
      form->ModalResult() != mrCancel)
    ValidateEditValue(false);
}

// ---------------------------------------------------------------------------------
// Keys

bool TcxCustomEdit::IsClickKey(Word Key, TShiftState Shift) {
  return GetEffectiveProperties()->Buttons()->Count() > 0 &&
         ShortCut(Key, Shift) == GetEffectiveProperties()->ClickKey();
}

void TcxCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
  swallowEsc_ = false;
  if (!IsClickKey(Key, Shift)) TcxContainer::KeyDown(Key, Shift);
  if (Key != 0) HandleKeyDown(Key, Shift);
}

bool TcxCustomEdit::CheckKeyDownEditing(Word Key, TShiftState Shift) {
  return DataBinding()->CanPostEditorValue() || !IsEditingKey(Key, Shift) || DoEditing();
}

void TcxCustomEdit::ClickDefaultButton() {
  TcxCustomEditViewInfo* vi = EditViewInfo();
  for (int i = 0; i < vi->ButtonCount(); ++i)
    if (vi->ButtonViewInfos[i]->Default) {
      DoButtonClick(i);
      return;
    }
}

void TcxCustomEdit::HandleKeyDown(Word& Key, TShiftState Shift) {
  if (Key == 0) return;
  TcxCustomEditProperties* properties = GetEffectiveProperties();
  const TShortCut shortCut = ShortCut(Key, Shift);
  if (properties->ClearKey() != 0 && shortCut == properties->ClearKey()) {
    const bool was = userEditing_;
    userEditing_ = true;
    auto restore = Finally([this, was] { userEditing_ = was; });
    SetEditValueIfAllowed(Null());
    validated_ = true;
    Key = 0;
    return;
  }
  if (properties->Buttons()->Count() > 0 && shortCut == properties->ClickKey()) {
    if (HandleAllocated()) {
      MSG msg;
      if (PeekMessage(&msg, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
        MSG quit;
        if (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) PostQuitMessage(static_cast<int>(quit.wParam));
      }
    }
    ClickDefaultButton();
    Key = 0;
    return;
  }
  if (!CheckKeyDownEditing(Key, Shift)) {
    DoKeyHook(Key, Shift);
    Key = 0;
    return;
  }
  if (Key == VK_TAB && Focused() && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !properties->HandlesTabKey()) {
    DoTabKey(Shift);
    DoKeyHook(Key, Shift);
    if (Key != 0) {
      Key = 0;
      SelectNextByTab(Shift);
      if (HandleAllocated() && GetFocus() == Handle() && innerEdit_) innerEdit_->SafelySetFocus();
    }
    return;
  }
  if (Key == VK_RETURN && properties->ValidateOnEnter()) {
    Key = 0;
    LockChangeEvents(true);
    auto unlock = Finally([this] { LockChangeEvents(false); });
    if (ValidateEditValue(true) && IsDataAvailable()) PostEditValue(false);
    return;
  }
  if (Key == VK_ESCAPE && modifiedAfterEnter_) {
    RevertEditValue();
    swallowEsc_ = true;
    Key = 0;
    return;
  }
  if (!WantsNavigationKeys() && Key >= VK_PRIOR && Key <= VK_DOWN) {
    DoKeyHook(Key, Shift);
    Key = 0;
  }
}

void TcxCustomEdit::KeyPress(char& Key) {
  if (Key == 27 && swallowEsc_) {
    swallowEsc_ = false;
    Key = 0;
    return;
  }
  TcxContainer::KeyPress(Key);
  if (Key != 0) HandleKeyPress(Key);
}

void TcxCustomEdit::ValidateKeyPress(char& Key) {
  const unsigned char c = static_cast<unsigned char>(Key);
  if (c >= 32 && !IsValidChar(Key)) {
    Key = 0;
    return;
  }
  if (IsEditingChar(Key) && !DataBinding()->CanPostEditorValue() && !DoEditing()) Key = 0;
}

void TcxCustomEdit::KeyUp(Word& Key, TShiftState Shift) {
  TcxContainer::KeyUp(Key, Shift);
  HandleKeyUp(Key, Shift);
}

void TcxCustomEdit::DoKeyHook(Word& Key, TShiftState Shift) {
  if (OnKeyHook) OnKeyHook(this, Key, Shift);
}

void TcxCustomEdit::DoButtonClickAndClick() {
  SetModifiedAfterEnter(true);
  if (!editValueChangingLock_.Locked()) Click();
}

// ---------------------------------------------------------------------------------
// Mouse and buttons

int TcxCustomEdit::GetButtonAtPos(const TPoint& P) {
  TcxCustomEditViewInfo* vi = EditViewInfo();
  for (int i = 0; i < vi->ButtonCount(); ++i)
    if (PtInRect(vi->ButtonViewInfos[i]->Bounds, P)) return i;
  return -1;
}

TcxCustomEditViewData* TcxCustomEdit::CreateViewData() {
  return GetEffectiveProperties()->CreateViewData(static_cast<TcxCustomEditStyle*>(GetStyle()), inPlace_);
}

void TcxCustomEdit::InitializeViewData(TcxCustomEditViewData* AViewData) {
  AViewData->Edit = this;
  AViewData->Enabled = Enabled();
  AViewData->Focused = Focused();
  AViewData->IsDesigning = ComponentState().Contains(csDesigning);
  AViewData->InnerEditObject = innerEdit_ ? dynamic_cast<TObject*>(innerEdit_) : nullptr;
  if (HasScrollBars()) {
    AViewData->HorzScrollBarRef = HScrollBar();
    AViewData->VertScrollBarRef = VScrollBar();
  }
  AViewData->ViewWindowHandle = HandleAllocated() ? Handle() : nullptr;
}

bool TcxCustomEdit::IsNativeStyle() {
  return GetEffectiveProperties()->GetViewDataClass()->IsNativeStyle(GetStyle()->LookAndFeel());
}

bool TcxCustomEdit::UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) {
  if (!HandleAllocated() || ControlState().Contains(csDestroyingHandle) || IsDestroyingEdit()) return false;
  if (capturedButtonIndex_ >= 0 && GetCapture() != Handle()) capturedButtonIndex_ = -1;
  TcxCustomEditViewInfo* vi = EditViewInfo();
  TOwned<TcxCustomEditViewInfo> previous;
  if (AIsMouseEvent) {
    previous.reset(As<TcxCustomEditViewInfo>(vi->ClassType()->NewInstance(nullptr)));
    previous->Assign(vi);
  }
  {
    TOwned<TcxCustomEditViewData> data(CreateViewData());
    InitializeViewData(data.get());
    data->Calculate(GetActiveCanvas(), TRect(0, 0, Width(), Height()), P, AButtonCode, AShift, vi, AIsMouseEvent);
  }
  TRect innerBounds;
  const TRect* inner = nullptr;
  if (innerEdit_ && IsLeftAlignedOnEditing()) {
    innerBounds = innerEdit_->GetControl()->BoundsRect();
    inner = &innerBounds;
  }
  const bool changed = vi->InvalidateChanges(this, previous.get(), inner);
  if (previous && !changed) return false;
  aligningViewInfo_ = true;
  {
    auto done = Finally([this] { aligningViewInfo_ = false; });
    AlignInnerControl();
  }
  settingWindowRegion_ = true;
  {
    auto done = Finally([this] { settingWindowRegion_ = false; });
    UpdateWindowRegion();
  }
  if (previous) UpdateButtonStates(previous.get());
  return true;
}

bool TcxCustomEdit::UpdateMouseStateAtCursor(bool AIsMouseEvent) {
  if (!HandleAllocated() || IsDestroyingEdit()) return false;
  return UpdateMouseState(ScreenToClient(GetMouseScreenPos()), 0, GetCurrentShiftState(), AIsMouseEvent);
}

void TcxCustomEdit::RecalculateAtCursor() {
  TOwned<TcxCustomEditViewData> data(CreateViewData());
  InitializeViewData(data.get());
  const TPoint p = HandleAllocated() ? ScreenToClient(GetMouseScreenPos()) : TPoint{-1, -1};
  data->Calculate(GetActiveCanvas(), TRect(0, 0, Width(), Height()), p, 0, GetCurrentShiftState(), EditViewInfo(),
                  false);
}

void TcxCustomEdit::UpdateButtonStates(TcxCustomEditViewInfo* APrevViewInfo) {
  TcxCustomEditViewInfo* vi = EditViewInfo();
  if (vi->PressedButtonIndex == APrevViewInfo->PressedButtonIndex &&
      vi->HotButtonIndex == APrevViewInfo->HotButtonIndex)
    return;
  const int was = APrevViewInfo->PressedButtonIndex;
  if (was >= 0) {
    DoButtonUp(was);
    if (vi->HotButtonIndex == was) DoButtonClick(was);
  }
  if (vi->PressedButtonIndex >= 0 && was < 0) DoButtonDown(vi->PressedButtonIndex);
}

void TcxCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && clickTimer_->Enabled()) {
    clickTimer_->SetEnabled(false);
    if (GetButtonAtPos(TPoint{X, Y}) < 0) DblClick();
  }
  TcxContainer::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && HandleAllocated() && GetCapture() == Handle()) {
    const int i = GetButtonAtPos(TPoint{X, Y});
    if (i >= 0 && EditViewInfo()->ButtonViewInfos[i]->State == ebsPressed) capturedButtonIndex_ = i;
  }
}

void TcxCustomEdit::MouseLeave(TControl* AControl) {
  TcxContainer::MouseLeave(AControl);
  TcxCustomEditViewInfo* vi = EditViewInfo();
  for (TcxEditButtonViewInfo* b : vi->ButtonViewInfos)
    if (b->State == ebsSelected) {
      b->State = ebsNormal;
      InvalidateControlRect(this, b->Bounds, false);
    }
  vi->HotButtonIndex = -1;
}

void TcxCustomEdit::DblClick() {
  const TPoint p = HandleAllocated() ? ScreenToClient(GetMouseScreenPos()) : TPoint{-1, -1};
  if (GetButtonAtPos(p) >= 0) {
    MouseDown(mbLeft, GetCurrentShiftState() + ssLeft, p.X, p.Y);
    Click();
    return;
  }
  TcxContainer::DblClick();
}

void TcxCustomEdit::Click() {
  if (IsDestroyingEdit() || editValueChangingLock_.Locked()) return;
  if (ComponentState().Contains(csLoading) && !CanClickWhileLoading()) return;
  TcxContainer::Click();
}

// ---------------------------------------------------------------------------------
// In-place activation

void TcxCustomEdit::ActivateInPlace(TcxCustomEditData*& AEditData) {
  if (!AEditData) {
    if (TClass cls = GetButtonPressRecordClass()) AEditData = As<TcxCustomEditData>(cls->NewInstance(this));
  }
  editData_ = AEditData;
  if (editData_ && editData_->Pending) {
    EndButtonPress();
    editData_->Pending = false;
  }
  SetVisible(true);
  if (HandleAllocated() && CanFocus()) {
    SetFocus();
    if (GetEffectiveProperties()->AutoSelect()) SelectAll();
  }
  ResetDisplayFromEditValue();
  SetModified(false);
}

void TcxCustomEdit::ActivateByKey(char AKey, TcxCustomEditData*& AEditData) {
  HookInnerEditWindow();
  auto unhook = Finally([this] { UnhookInnerEditWindow(); });
  ActivateInPlace(AEditData);
  if (ShouldForwardChar(AKey) && HandleAllocated()) SendMessage(Handle(), WM_CHAR, static_cast<Byte>(AKey), 0);
}

void TcxCustomEdit::ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData) {
  ActivateInPlace(AEditData);
  // The press or release goes to the window under it, as the user's own would: over the
  // inner edit a press puts the caret there and selects as the button drags on (the inner
  // edit hands it on to the editor); elsewhere it reaches the editor's buttons.
  TWinControl* target = this;
  TPoint p{X, Y};
  if (Parent()) p = ScreenToClient(Parent()->ClientToScreen(p));
  TWinControl* inner = InnerControl();
  if (inner && inner->HandleAllocated() && inner->Visible() && PtInRect(inner->BoundsRect(), p)) {
    target = inner;
    p = TPoint(p.X - inner->Left(), p.Y - inner->Top());
  }
  const HWND window = target->Handle();
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(p.X), static_cast<WORD>(p.Y));
  if (AShift.Contains(ssLeft)) {
    SendMessage(window, WM_LBUTTONDOWN, ShiftStateToMouseKeys(AShift), lp);
    if (GetCapture() == window && GetAsyncKeyState(VK_LBUTTON) >= 0) ReleaseCapture();
  } else {
    SendMessage(window, WM_LBUTTONUP, ShiftStateToMouseKeys(AShift), lp);
  }
  clickTimer_->SetEnabled(true);
}

// ---------------------------------------------------------------------------------
// Layout and painting

void TcxCustomEdit::GetBorderExtent(TRect& AExtent) {
  TcxCustomEditViewInfo* vi = EditViewInfo();
  AExtent = TRect(vi->BorderBounds.Left - vi->Bounds.Left, vi->BorderBounds.Top - vi->Bounds.Top,
                  vi->Bounds.Right - vi->BorderBounds.Right, vi->Bounds.Bottom - vi->BorderBounds.Bottom);
}

bool TcxCustomEdit::CanAutoWidth() {
  return autoSize_ && GetEffectiveProperties()->ButtonsViewStyle() == 2 && !inPlace_;
}

void TcxCustomEdit::AlignInnerControl() {
  if (!HandleAllocated()) return;
  TOwned<TcxCustomEditViewData> data(CreateViewData());
  InitializeViewData(data.get());
  TSize size;
  GetSizeConstraint(size);
  Variant value;
  GetEditValue(value);
  CalculateEditSizeByViewData(data.get(), GetActiveCanvas(), value, size, aligningViewInfo_ ? EditViewInfo() : nullptr,
                              TSize{0, 0});
  if (autoSize_ && CanAutoSize()) {
    const TAlign align = Align();
    const int width = CanAutoWidth() && (align == alNone || align == alLeft || align == alRight) ? size.cx : Width();
    const bool keepHeight =
        !inPlace_ && (align == alLeft || align == alRight || align == alClient || align == alCustom);
    const int height = keepHeight ? Height() : size.cy;
    if (width != Width() || height != Height()) SetBounds(Left(), Top(), width, height);
  }
  if (innerEdit_) AlignInnerEdit();
}

void TcxCustomEdit::AlignInnerEdit() {
  TWinControl* c = innerEdit_->GetControl();
  const TRect r = EditViewInfo()->ClientRect;
  c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  TRect rect = r;
  AlignControls(c, rect);
}

bool TcxCustomEdit::CanResize(int& NewWidth, int& NewHeight) {
  const bool result = TcxContainer::CanResize(NewWidth, NewHeight);
  const TAlign align = Align();
  if (autoSize_ && !ComponentState().Contains(csLoading) &&
      (inPlace_ || align == alNone || align == alTop || align == alBottom) && HandleAllocated()) {
    TOwned<TcxCustomEditViewData> data(CreateViewData());
    InitializeViewData(data.get());
    TSize size{NewWidth, 0};
    Variant value;
    GetEditValue(value);
    CalculateEditSizeByViewData(data.get(), GetActiveCanvas(), value, size, nullptr, TSize{0, 0});
    NewHeight = size.cy;
  }
  return result;
}

void TcxCustomEdit::SetAutoSize(bool Value) {
  if (inPlace_ || autoSize_ == Value) return;
  autoSize_ = Value;
  if (Value) {
    AlignInnerControl();
    UpdateMouseStateAtCursor();
  }
}

bool TcxCustomEdit::IsCustomDrawn() { return IsDataBound() && ControlState().Contains(csPaintCopy); }

void TcxCustomEdit::DrawCustom() {
  TcxCanvas* canvas = GetActiveCanvas();
  TRect inner;
  CalculateInnerRect(inner);
  if (TcxRegion* shape = GetContainerShapeRegion(inner, ViewInfo()->NativeStyle, nullptr, ViewInfo()->Shadow))
    canvas->SetClipRegion(shape, roIntersect);
  TOwned<TcxCustomEditViewInfo> vi(As<TcxCustomEditViewInfo>(GetViewInfoClass()->NewInstance(nullptr)));
  TOwned<TcxCustomEditViewData> data(CreateViewData());
  InitializeViewData(data.get());
  Variant value;
  DataBinding()->GetStoredValue(value);
  data->PrepareDisplayText(canvas, value, vi.get());
  data->Calculate(canvas, TRect(0, 0, Width(), Height()), TPoint{-1, -1}, 0, TShiftState(), vi.get(), false);
  vi->Paint(canvas);
  canvas->ExcludeFromClip(GetControlSizeRect(this));
}

void TcxCustomEdit::Paint() {
  if (IsCustomDrawn()) DrawCustom();
  else TcxContainer::Paint();
}

// ---------------------------------------------------------------------------------
// Messages

void TcxCustomEdit::DeferredException(TMessage& Message) {
  auto* block = reinterpret_cast<char*>(Message.WParam);
  if (!block) return;
  int32_t length = 0;
  std::memcpy(&length, block, sizeof length);
  AnsiString text(block + sizeof length, static_cast<size_t>(std::max(length, 0)));
  FreeMem(block);
  throw Exception(text);
}

void TcxCustomEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_COPY: CopyToClipboard(); return;
    case WM_CUT: {
      const bool was = userEditing_;
      userEditing_ = true;
      auto restore = Finally([this, was] { userEditing_ = was; });
      if (!GetEffectiveProperties()->ReadOnly() && DataBinding()->CanModify()) CutToClipboard();
      else CopyToClipboard();
      return;
    }
    case WM_PASTE:
      if (!GetEffectiveProperties()->ReadOnly() && DataBinding()->CanModify()) {
        const bool was = userEditing_;
        userEditing_ = true;
        auto restore = Finally([this, was] { userEditing_ = was; });
        PasteFromClipboard();
      }
      return;
    case WM_NCCALCSIZE:
      if (settingWindowRegion_) {
        Message.Result = 0;
        return;
      }
      break;
    case CM_DIALOGCHAR: {
      TcxCustomEditViewInfo* vi = EditViewInfo();
      TcxEditButtons* buttons = GetEffectiveProperties()->Buttons();
      for (int i = 0; i < vi->ButtonCount(); ++i) {
        TcxEditButtonViewInfo* b = vi->ButtonViewInfos[i];
        // A button group's view infos are its items, which no edit button stands for.
        if (b->ButtonIndex < 0 || b->ButtonIndex >= buttons->Count()) continue;
        const AnsiString& caption = buttons->Items(b->ButtonIndex)->Caption();
        if (b->State != ebsDisabled && IsAccel(static_cast<WORD>(Message.WParam), caption)) {
          DoButtonClick(i);
          Message.Result = 1;
          return;
        }
      }
      break;
    }
    case CM_SHOWINGCHANGED:
      TcxContainer::WndProc(Message);
      if (Showing()) AlignInnerControl();
      return;
    case CM_DEFERREDEXCEPTION: DeferredException(Message); return;
    default: break;
  }
  TcxContainer::WndProc(Message);
}

void TcxCustomEdit::Publish(TPublisher<TcxCustomEdit>& p) {
  p.Reference("RepositoryItem", &TcxCustomEdit::RepositoryItem, &TcxCustomEdit::SetRepositoryItem);
}

// ---------------------------------------------------------------------------------
// TcxInplaceEditList

TcxInplaceEditList::~TcxInplaceEditList() {
  while (!items_.empty()) {
    TcxCustomEdit* edit = items_.back().Edit;
    items_.pop_back();
    FreeObject(edit);
  }
}

TcxCustomEdit* TcxInplaceEditList::CreateEdit(TcxCustomEditProperties* AProperties) {
  TcxCustomEdit* edit = CreateInplaceEditInstance(AProperties->GetEditClass(), nullptr, true);
  edit->SetVisible(false);
  return edit;
}

TcxCustomEdit* TcxInplaceEditList::GetEdit(TcxCustomEditProperties* AProperties) {
  TcxCustomEdit* edit = nullptr;
  for (const TItem& item : items_)
    if (item.Properties == AProperties) edit = item.Edit;
  if (!edit) {
    edit = CreateEdit(AProperties);
    items_.push_back({edit, AProperties});
  }
  edit->LockChangeEvents(true);
  auto unlock = Finally([edit] { edit->LockChangeEvents(false, false); });
  edit->Properties()->Assign(AProperties);
  return edit;
}

TcxCustomEdit* TcxInplaceEditList::FindOrCreateEditByClass(TClass APropertiesClass) {
  for (const TItem& item : items_)
    if (item.Edit->Properties()->ClassType() == APropertiesClass) return item.Edit;
  auto* properties = As<TcxCustomEditProperties>(APropertiesClass->NewInstance(nullptr));
  TClass editClass = properties->GetEditClass();
  properties->Free();
  TcxCustomEdit* edit = CreateInplaceEditInstance(editClass, nullptr, true);
  items_.push_back({edit, edit->Properties()});
  return edit;
}

void TcxInplaceEditList::RemoveEdit(TcxCustomEditProperties* AProperties) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->Properties == AProperties) {
      TcxCustomEdit* edit = it->Edit;
      items_.erase(it);
      // The edit may be the one handling the key that removes it (Ctrl+Delete in a
      // filter's value takes its row): it goes once that handling is over.
      edit->SetVisible(false);
      cxReleaseComponent(edit);
      return;
    }
}
