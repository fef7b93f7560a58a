// The editor framework: editor properties with their assigned values, alignment and
// default-values providers; edit buttons; the edit repository and the registry of
// properties classes; and the small routines the editors share.
#pragma once

#include "cx/base/cxClasses.h"
#include "cx/base/cxGraphics.h"
#include "cx/editors/text/cxContainer.h"
#include "platform/core/assigned.h"
#include "platform/core/variant.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

#include <optional>

class TcxCustomEdit;
class TcxCustomEditStyle;
class TcxCustomEditViewData;
class TcxCustomEditViewInfo;
struct TcxCustomEditViewDataClassInfo;
using TcxCustomEditViewDataClass = const TcxCustomEditViewDataClassInfo*;
class TcxEditStyleController;
class TcxCustomEditProperties;
class TcxEditRepository;
class TcxEditRepositoryItem;

BRI_RESOURCESTRING(cxSEditInvalidInputValue, "Invalid input value. Use escape key to abandon changes")

// ---------------------------------------------------------------------------------
// Alignment

BRI_ENUM(TcxEditVertAlignment, taTopJustify, taBottomJustify, taVCenter)

// The alignment defaults other units read as well.
extern TAlignment DefaultEditHorzAlignment;
extern TcxEditVertAlignment DefaultEditVertAlignment;

class TcxEditAlignment : public TPersistent {
  BRI_CLASS(TcxEditAlignment, TPersistent)
 public:
  explicit TcxEditAlignment(TPersistent* AOwner);

  TPersistent* GetOwner() override { return owner_; }
  void Assign(TPersistent* Source) override;

  TAlignment Horz() const { return horz_.Stored(); }
  void SetHorz(TAlignment Value);
  bool IsHorzAssigned() const { return horz_.Assigned(); }
  TcxEditVertAlignment Vert() const { return vert_; }
  void SetVert(TcxEditVertAlignment Value);
  // Horz falls back to its default again.
  void Reset();
  // Something differs from the defaults and would be stored.
  bool HasValuesToStore() const { return IsHorzAssigned() || vert_ != DefaultEditVertAlignment; }

  TNotifyEvent OnChanged;

  static void Publish(TPublisher<TcxEditAlignment>& p);

 private:
  friend class TcxCustomEditProperties;
  void DoChanged();

  TPersistent* owner_;
  TAssignedValue<TAlignment> horz_;
  TcxEditVertAlignment vert_;
};

// ---------------------------------------------------------------------------------
// Default values

// The kind of large value a provider reports, as the BLOB editor reads it: 0 none,
// 1 binary, 2 picture, 3 memo, 4 OLE object.
using TcxBlobKind = Byte;

// Options of GetDisplayFormatOptions.
constexpr int dfoSupports = 1;         // the properties may take the provider's display format
constexpr int dfoNoCurrencyValue = 2;  // a currency value alone is no display format

// Where an editor's properties read the values that were not assigned.
class IcxEditDefaultValuesProvider : public IInterface {
 public:
  virtual TAlignment DefaultAlignment() = 0;
  virtual TcxBlobKind DefaultBlobKind() = 0;
  virtual bool CanModify() = 0;
  virtual AnsiString DefaultDisplayFormat() = 0;
  virtual AnsiString DefaultEditFormat() = 0;
  virtual AnsiString DefaultEditMask() = 0;
  virtual bool DefaultIsFloatValue() = 0;
  virtual int DefaultMaxLength() = 0;
  virtual double DefaultMaxValue() = 0;
  virtual double DefaultMinValue() = 0;
  virtual int DefaultPrecision() = 0;
  virtual bool DefaultReadOnly() = 0;
  virtual bool DefaultRequired() = 0;
  virtual TObject* GetInstance() = 0;
  virtual bool IsDataAware() = 0;
  virtual bool IsBlob() = 0;
  virtual bool DefaultIsCurrency() = 0;
  virtual bool HasDisplayFormat(bool ACurrencyCounts) = 0;
  virtual bool HasEmptyDisplayFormat() = 0;
  virtual bool IsValidChar(char AChar) = 0;
};

// The base answers: no data behind the editor.
class TcxCustomEditDefaultValuesProvider : public TcxInterfacedPersistent, public IcxEditDefaultValuesProvider {
  BRI_CLASS(TcxCustomEditDefaultValuesProvider, TcxInterfacedPersistent)
 public:
  explicit TcxCustomEditDefaultValuesProvider(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {}
  ~TcxCustomEditDefaultValuesProvider() override;

  TAlignment DefaultAlignment() override { return DefaultEditHorzAlignment; }
  TcxBlobKind DefaultBlobKind() override { return 3; }
  bool CanModify() override { return true; }
  AnsiString DefaultDisplayFormat() override { return AnsiString(); }
  AnsiString DefaultEditFormat() override { return AnsiString(); }
  AnsiString DefaultEditMask() override { return AnsiString(); }
  bool DefaultIsFloatValue() override { return false; }
  int DefaultMaxLength() override { return 0; }
  double DefaultMaxValue() override { return 0.0; }
  double DefaultMinValue() override { return 0.0; }
  int DefaultPrecision() override { return 15; }
  bool DefaultReadOnly() override { return false; }
  bool DefaultRequired() override { return false; }
  TObject* GetInstance() override { return this; }
  bool IsDataAware() override { return false; }
  bool IsBlob() override { return false; }
  bool DefaultIsCurrency() override { return false; }
  bool HasDisplayFormat(bool /*ACurrencyCounts*/) override { return false; }
  bool HasEmptyDisplayFormat() override { return false; }
  bool IsValidChar(char /*AChar*/) override { return true; }
};

// ---------------------------------------------------------------------------------
// Properties

// Which optional values of the properties were set explicitly.
class TcxCustomEditPropertiesValues : public TPersistent {
  BRI_CLASS(TcxCustomEditPropertiesValues, TPersistent)
 public:
  explicit TcxCustomEditPropertiesValues(TPersistent* AOwner) : owner_(AOwner) {}

  TPersistent* GetOwner() override { return owner_; }
  void Assign(TPersistent* Source) override;
  virtual void RestoreDefaults();

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);

  // Bracket changes of the owning properties; the end reports them once.
  void BeginPropertiesUpdate();
  void EndPropertiesUpdate();
  // The owning properties' change notification.
  void PropertiesChanged();

  static void Publish(TPublisher<TcxCustomEditPropertiesValues>& p);

 private:
  TcxCustomEditProperties* Properties() const;

  TPersistent* owner_;
  bool readOnly_ = false;
};

using TcxEditButtonClickEvent = TEvent<void(TObject* Sender, int AButtonIndex)>;
using TcxEditValidateEvent = TEvent<void(TObject* Sender, Variant& DisplayValue, AnsiString& ErrorText, bool& Error)>;

class TcxEditButtons;

// Every live properties object, in creation order.
TList* PropertiesList();

class TcxCustomEditProperties : public TcxInterfacedPersistent {
  BRI_CLASS(TcxCustomEditProperties, TcxInterfacedPersistent)
 public:
  // The virtual constructor: class references make descendants with their owner.
  explicit TcxCustomEditProperties(TPersistent* AOwner);
  ~TcxCustomEditProperties() override;

  void Assign(TPersistent* Source) override;

  TPersistent* Owner() const { return owner_; }

  // Change notification
  void BeginPersistentUpdate(TObject* AObject = nullptr);
  void EndPersistentUpdate(TObject* AObject = nullptr, bool ANotify = true);
  virtual void Changed();
  virtual void NotifyChanged() { Changed(); }
  bool IsChangeLocked() const { return changeLock_ || update_.Locked(); }
  bool ChangeLock() const { return changeLock_; }
  void SetChangeLock(bool Value) { changeLock_ = Value; }
  int UpdateCount() const { return update_.Count(); }

  // The editor's or repository item's change handler.
  TNotifyEvent OnPropertiesChanged;

  // Settings
  TcxEditAlignment* Alignment();
  virtual void SetAlignment(TcxEditAlignment* Value);
  TcxCustomEditPropertiesValues* AssignedValues();
  void SetAssignedValues(TcxCustomEditPropertiesValues* Value);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool Value);
  bool BeepOnError() const { return beepOnError_; }
  void SetBeepOnError(bool Value) { beepOnError_ = Value; }
  TcxEditButtons* Buttons() const { return buttons_; }
  void SetButtons(TcxEditButtons* Value);
  // 0 normal, 1 buttons only, 2 buttons with automatic width.
  Byte ButtonsViewStyle() const { return buttonsViewStyle_; }
  void SetButtonsViewStyle(Byte Value);
  TShortCut ClearKey() const { return clearKey_; }
  void SetClearKey(TShortCut Value) { clearKey_ = Value; }
  TShortCut ClickKey() const { return clickKey_; }
  void SetClickKey(TShortCut Value) { clickKey_ = Value; }
  bool ImmediatePost() const { return immediatePost_; }
  void SetImmediatePost(bool Value) { immediatePost_ = Value; }
  bool ReadOnly() { return GetReadOnly(); }
  bool GetReadOnly();
  void SetReadOnly(bool Value);
  bool UseLeftAlignmentOnEditing();
  void SetUseLeftAlignmentOnEditing(bool Value);
  // Stored only when it differs from DefaultUseLeftAlignmentOnEditing.
  bool IsUseLeftAlignmentOnEditingStored() { return UseLeftAlignmentOnEditing() != DefaultUseLeftAlignmentOnEditing(); }
  bool AllowInplacePost() const { return allowInplacePost_; }
  void SetAllowInplacePost(bool Value) { allowInplacePost_ = Value; }
  bool ValidateOnEnter() const { return validateOnEnter_; }
  void SetValidateOnEnter(bool Value) { validateOnEnter_ = Value; }

  TcxEditButtonClickEvent OnButtonClick;
  TNotifyEvent OnChange;
  TNotifyEvent OnEditValueChanged;
  TcxEditValidateEvent OnValidate;

  // Default values
  IcxEditDefaultValuesProvider* DefaultValuesProvider() const { return provider_; }
  void SetDefaultValuesProvider(IcxEditDefaultValuesProvider* Value);
  // For in-place editors: whether the value may change at all.
  bool CanModifyValue();
  bool UsesProviderDisplayFormat();

  // Layout and values
  virtual bool CanValidate() { return false; }
  virtual bool CompareEditValuesOnSet() { return false; }
  virtual bool DefaultUseLeftAlignmentOnEditing() { return true; }
  // The free notification of the properties' notificator.
  virtual void FreeNotification(TComponent* /*AComponent*/) {}
  virtual TClass GetAssignedValuesClass() { return TcxCustomEditPropertiesValues::StaticClass(); }
  virtual TAlignment GetDefaultHorzAlignment();
  virtual int GetDisplayFormatOptions() { return 0; }
  virtual void GetDefaultErrorText(AnsiString& AErrorText);
  virtual bool IsDisplayFormatFromProvider(bool AFlag);
  virtual bool SkipChangeOnEditValue() { return false; }
  virtual bool HandlesTabKey() { return false; }
  virtual bool AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2);
  virtual void GetDisplayText(const Variant& /*AEditValue*/, AnsiString& ADisplayText) { ADisplayText.clear(); }
  virtual int GetFeatureFlags();
  virtual bool IsEditValueValid(const Variant& /*AEditValue*/) { return true; }
  virtual bool IsRevertable() { return false; }
  virtual void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool /*AEditFocused*/) {
    ADisplayValue = AEditValue;
  }
  virtual void RestoreDefaults();
  // The grid hands the column's properties after a successful in-place edit.
  virtual void AssignRuntimeState(TcxCustomEditProperties* /*ASource*/) {}
  virtual void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit, bool& AError);
  // How the value is read and written while editing (asked for the focused state) or
  // shown: 0 as a value, 1 as its text, 2 by the key of the lookup field it shows.
  virtual int HasTextualValue(bool /*AFocused*/) { return 0; }
  virtual TcxCustomEditViewDataClass GetViewDataClass();
  virtual TClass GetEditClass();
  virtual TcxContainerStyleClass GetStyleClass();
  virtual TcxContainerStyleClass GetStyleExClass();
  virtual TClass GetViewInfoClass();
  virtual TcxCustomEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AInPlace);
  // The size an editor of these properties needs to show AEditValue, measured by a
  // temporary view data.
  void GetEditSize(TcxCanvas* ACanvas, TcxCustomEditStyle* AStyle, bool AInPlace, const Variant& AEditValue,
                   TSize& ASize);

  // Runs the validation handlers of the editor and of its repository item; AChanged
  // tells whether they changed the display value's text.
  void ValidateDisplayText(Variant& ADisplayValue, AnsiString& AErrorText, bool& AChanged, TcxCustomEdit* AEdit,
                           bool& AError);

  TcxFreeNotificator* FreeNotificator() const { return freeNotificator_; }

  static void Publish(TPublisher<TcxCustomEditProperties>& p);

 protected:
  virtual void AlignmentChanged(TObject* Sender);
  TComponent* OwnerComponent();

 private:
  friend class TcxCustomEditDefaultValuesProvider;
  void ButtonsChanged(TObject* Sender);
  void NotificatorFreeNotification(TObject* Sender, TComponent* AComponent);

  TPersistent* owner_;
  TcxFreeNotificator* freeNotificator_ = nullptr;
  TcxEditAlignment* alignment_ = nullptr;
  TcxEditAlignment* workAlignment_ = nullptr;
  TcxCustomEditPropertiesValues* assignedValues_ = nullptr;
  bool autoSelect_ = true;
  bool beepOnError_ = false;
  TcxEditButtons* buttons_ = nullptr;
  Byte buttonsViewStyle_ = 0;
  TShortCut clearKey_ = 0;
  TShortCut clickKey_ = 0x400D;  // Ctrl+Enter
  bool immediatePost_ = false;
  bool readOnly_ = false;
  TUpdateCounter update_;
  std::optional<bool> useLeftAlignmentOnEditing_;  // unset: DefaultUseLeftAlignmentOnEditing
  bool allowInplacePost_ = true;
  bool validateOnEnter_ = false;
  bool changeLock_ = false;
  IcxEditDefaultValuesProvider* provider_ = nullptr;
};

// The published properties that the editors' properties classes share, one routine each
// (or for a pair always published together), so that each class publishes those its
// editor shows with the default its constructor gives them.
template <class P>
void PublishEditAlignment(TPublisher<P>& p) {
  p.Object("Alignment", &P::Alignment);
}
template <class P>
void PublishEditAssignedValues(TPublisher<P>& p) {
  p.Object("AssignedValues", &P::AssignedValues);
}
template <class P>
void PublishEditAutoSelect(TPublisher<P>& p, bool ADefault = true) {
  p.Prop("AutoSelect", &P::AutoSelect, &P::SetAutoSelect).Default(ADefault);
}
template <class P>
void PublishEditBeepOnError(TPublisher<P>& p, bool ADefault = false) {
  p.Prop(
       "BeepOnError", [](P* o) { return o->BeepOnError(); }, &P::SetBeepOnError)
      .Default(ADefault);
}
template <class P>
void PublishEditClearKey(TPublisher<P>& p) {
  p.Prop("ClearKey", &P::ClearKey, &P::SetClearKey).Default(0);
}
template <class P>
void PublishEditClickKey(TPublisher<P>& p) {
  p.Prop("ClickKey", &P::ClickKey, &P::SetClickKey).Default(0x400D);
}
template <class P>
void PublishEditImmediatePost(TPublisher<P>& p) {
  p.Prop("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost).Default(0);
}
// Stored once it was set, whatever its value: unset, it follows the data.
template <class P>
void PublishEditReadOnly(TPublisher<P>& p) {
  p.Prop(
       "ReadOnly", [](P* o) { return o->ReadOnly(); }, &P::SetReadOnly)
      .Stored([](TObject* o) { return static_cast<P*>(o)->TcxCustomEditProperties::AssignedValues()->ReadOnly(); });
}
template <class P>
void PublishEditUseLeftAlignmentOnEditing(TPublisher<P>& p) {
  p.Prop(
      "UseLeftAlignmentOnEditing", [](P* o) { return o->UseLeftAlignmentOnEditing(); },
      &P::SetUseLeftAlignmentOnEditing);
}
template <class P>
void PublishEditValidateOnEnter(TPublisher<P>& p, bool ADefault) {
  p.Prop("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter).Default(ADefault);
}
template <class P>
void PublishEditChangeEvents(TPublisher<P>& p) {
  p.Event("OnChange", &P::OnChange);
  p.Event("OnEditValueChanged", &P::OnEditValueChanged);
}
template <class P>
void PublishEditOnValidate(TPublisher<P>& p) {
  p.Event("OnValidate", &P::OnValidate);
}
// How an editor takes its value: posting at once, read-only, the alignment while editing,
// validation on Enter and the change and validation events.
template <class P>
void PublishEditValueHandling(TPublisher<P>& p, bool AValidateOnEnter) {
  PublishEditImmediatePost(p);
  PublishEditReadOnly(p);
  PublishEditUseLeftAlignmentOnEditing(p);
  PublishEditValidateOnEnter(p, AValidateOnEnter);
  PublishEditChangeEvents(p);
  PublishEditOnValidate(p);
}

// ---------------------------------------------------------------------------------
// Edit buttons

BRI_ENUM(TcxEditButtonKind, bkEllipsis, bkDown, bkGlyph, bkText)
BRI_ENUM(TcxEditButtonStyle, btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat, btsUltraFlat, btsOffice11)
BRI_ENUM(TcxEditButtonTransparency, ebtNone, ebtInactive, ebtAlways, ebtHideInactive, ebtHideUnselected)
BRI_ENUM(TcxEditPopupBorderStyle, epbsDefault, epbsSingle, epbsFrame3D, epbsFlat)
BRI_ENUM(TcxEditBorderStyle, ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsUltraFlat, ebsOffice11)

// The drawn state of a button.
using TcxEditButtonState = Byte;
constexpr TcxEditButtonState ebsDisabled = 0, ebsNormal = 1, ebsPressed = 2, ebsSelected = 3;

class TcxEditButton : public TCollectionItem {
  BRI_CLASS(TcxEditButton, TCollectionItem)
 public:
  explicit TcxEditButton(TCollection* ACollection);
  ~TcxEditButton() override;

  void Assign(TPersistent* Source) override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value);
  // The caption without its accelerator ampersands.
  const AnsiString& ShownCaption() const { return shownCaption_; }
  bool Default() const { return default_; }
  void SetDefault(bool Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  // Made on first read.
  TBitmap* Glyph();
  void SetGlyph(TBitmap* Value);
  bool HasGlyph() const { return glyph_ != nullptr; }
  TcxEditButtonKind Kind() const { return kind_; }
  void SetKind(TcxEditButtonKind Value);
  bool LeftAlignment() const { return leftAlignment_; }
  void SetLeftAlignment(bool Value);
  bool Stretchable() const { return stretchable_; }
  void SetStretchable(bool Value);
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // 0: automatic.
  int Width() const { return width_; }
  void SetWidth(int Value);

  static void Publish(TPublisher<TcxEditButton>& p);

 private:
  void GlyphChanged(TObject* Sender);

  AnsiString caption_;
  AnsiString shownCaption_;
  bool default_ = false;
  bool enabled_ = true;
  TBitmap* glyph_ = nullptr;
  TcxEditButtonKind kind_ = bkDown;
  bool leftAlignment_ = false;
  bool stretchable_ = true;
  TColor textColor_ = clBtnText;
  bool visible_ = true;
  int width_ = 0;
};

class TcxEditButtons : public TOwnedCollection {
  BRI_CLASS(TcxEditButtons, TOwnedCollection)
 public:
  explicit TcxEditButtons(TPersistent* AOwner) : TOwnedCollection(AOwner, TcxEditButton::StaticClass()) {}
  TcxEditButtons(TPersistent* AOwner, TClass AButtonClass) : TOwnedCollection(AOwner, AButtonClass) {}

  TcxEditButton* Items(int Index) const { return static_cast<TcxEditButton*>(TCollection::Items(Index)); }
  TcxEditButton* Add() { return static_cast<TcxEditButton*>(TCollection::Add()); }
  int VisibleCount() const;

  // Sender is the collection.
  TNotifyEvent OnChange;

 protected:
  void Update(TCollectionItem* Item) override;
};

// ---------------------------------------------------------------------------------
// Editor styles

// The container styles with the three button values of editors.
class TcxCustomEditStyle : public TcxCustomContainerStyle {
  BRI_CLASS(TcxCustomEditStyle, TcxCustomContainerStyle)
 public:
  TcxCustomEditStyle(TPersistent* AOwner, bool ADirectAccessMode, TcxCustomContainerStyle* AMasterStyle,
                     TcxContainerStateItem AState)
      : TcxCustomContainerStyle(AOwner, ADirectAccessMode, AMasterStyle, AState) {}
  void Assign(TPersistent* Source) override;

  TcxEditBorderStyle BorderStyle() { return static_cast<TcxEditBorderStyle>(TcxCustomContainerStyle::BorderStyle()); }
  void SetBorderStyle(TcxEditBorderStyle Value) {
    TcxCustomContainerStyle::SetBorderStyle(static_cast<TcxContainerBorderStyle>(Value));
  }
  TcxEditButtonStyle ButtonStyle();
  void SetButtonStyle(TcxEditButtonStyle Value);
  TcxEditButtonTransparency ButtonTransparency();
  void SetButtonTransparency(TcxEditButtonTransparency Value);
  TcxEditPopupBorderStyle PopupBorderStyle();
  void SetPopupBorderStyle(TcxEditPopupBorderStyle Value);
  // Kept by the master; drop-down editors hand it to their popup window.
  bool PopupFlag() { return IsMaster() ? popupFlag_ : static_cast<TcxCustomEditStyle*>(MasterStyle())->popupFlag_; }
  void SetButtonTransparencyFlag(bool Value);
  TcxEditStyleController* StyleController();
  void SetStyleController(TcxEditStyleController* Value);

  int GetValueCount() override { return 13; }
  bool GetValueName(int AIndex, AnsiString& AName) override;
  bool IsValueAssigned(int AIndex) override;
  TcxStyleController* GetDefaultStyleController() override;

  virtual TcxEditButtonStyle GetDefaultButtonStyle();
  virtual TcxEditButtonTransparency GetDefaultButtonTransparency();
  virtual TcxEditPopupBorderStyle GetDefaultPopupBorderStyle();

  static void Publish(TPublisher<TcxCustomEditStyle>& p);

 protected:
  template <class C>
  static void PublishButtonValues(TPublisher<C>& p);
  // A button value: the own raw one in direct-access mode, else the assigned lookup; the
  // default otherwise.
  template <class E>
  E ButtonValue(int AValue, Byte TcxCustomEditStyle::*AField, E (TcxCustomEditStyle::*ADefault)()) {
    if (DirectAccessMode()) return InAssigned(AValue) ? static_cast<E>(this->*AField) : (this->*ADefault)();
    // A container style of a plain controller has no button values, whatever its bits say.
    if (auto* h = dynamic_cast<TcxCustomEditStyle*>(AssignedHolder(AValue))) return static_cast<E>(h->*AField);
    return (this->*ADefault)();
  }

 private:
  Byte buttonStyle_ = btsDefault;
  Byte buttonTransparency_ = ebtNone;
  Byte popupBorderStyle_ = epbsDefault;
  bool popupFlag_ = true;
};

class TcxEditStyle : public TcxCustomEditStyle {
  BRI_CLASS(TcxEditStyle, TcxCustomEditStyle)
 public:
  using TcxCustomEditStyle::TcxCustomEditStyle;
  static void Publish(TPublisher<TcxEditStyle>& p);
};

class TcxEditStyleEx : public TcxCustomEditStyle {
  BRI_CLASS(TcxEditStyleEx, TcxCustomEditStyle)
 public:
  using TcxCustomEditStyle::TcxCustomEditStyle;
  static void Publish(TPublisher<TcxEditStyleEx>& p);
};

// The component through which many editors share their four state styles.
class TcxEditStyleController : public TcxStyleController {
  BRI_CLASS(TcxEditStyleController, TcxStyleController)
 public:
  explicit TcxEditStyleController(TComponent* AOwner) : TcxStyleController(AOwner) {}
  TcxContainerStyleClass GetStyleClass() override { return ContainerStyleClassOf<TcxEditStyle>(); }
  TcxContainerStyleClass GetStyleExClass() override { return ContainerStyleClassOf<TcxEditStyleEx>(); }

  TcxEditStyle* Style() { return static_cast<TcxEditStyle*>(Styles()->GetNormalStyle()); }
  void SetStyle(TcxEditStyle* Value) { Style()->Assign(Value); }
  TcxEditStyleEx* StyleDisabled() { return static_cast<TcxEditStyleEx*>(Styles()->GetDisabledStyle()); }
  void SetStyleDisabled(TcxEditStyleEx* Value) { StyleDisabled()->Assign(Value); }
  TcxEditStyleEx* StyleFocused() { return static_cast<TcxEditStyleEx*>(Styles()->GetFocusedStyle()); }
  void SetStyleFocused(TcxEditStyleEx* Value) { StyleFocused()->Assign(Value); }
  TcxEditStyleEx* StyleHot() { return static_cast<TcxEditStyleEx*>(Styles()->GetHotStyle()); }
  void SetStyleHot(TcxEditStyleEx* Value) { StyleHot()->Assign(Value); }

  static void Publish(TPublisher<TcxEditStyleController>& p);
};

// The process-wide controller every standalone editor's style falls back to; made at
// the editor unit's start-up.
TcxEditStyleController* GetDefaultEditStyleController();

// ---------------------------------------------------------------------------------
// Button view info, editor view info and view data

class TcxCustomEditViewData;
class TcxCustomEditViewInfo;

// The drawn state of one visible button.
class TcxEditButtonViewInfo : public TPersistent {
  BRI_CLASS(TcxEditButtonViewInfo, TPersistent)
 public:
  TcxEditButtonViewInfo() = default;
  // Copies what decides whether the button must be drawn again.
  void Assign(TPersistent* Source) override;

  TRect Bounds;
  TRect VisibleBounds;  // the part inside the editor
  int ButtonIndex = -1;
  TcxEditButtonState State = ebsNormal;
  TcxEditButtonKind Kind = bkDown;
  AnsiString Caption;
  AnsiString ShownCaption;
  TColor TextColor = clBtnText;
  TBitmap* Glyph = nullptr;
  bool Default = false;
  bool InPlace = false;
  bool LeftAlignment = false;
  bool Leftmost = false;
  bool Rightmost = false;
  bool NativeStyle = false;
  bool ComboBoxStyle = false;  // the editor's one button, a down button
  bool Transparent = false;
  bool Stretchable = true;
  int Width = 0;
  TcxEditButtonStyle Style = bts3D;
  TColor BackgroundColor = clBtnFace;
  bool FillsBackground = false;
  bool PartiallyTransparent = false;
  int ThemePartId = 0;
  int ThemeStateId = 0;

  // Empty when nothing drawn changed; the caller owns the region.
  virtual TcxRegion* GetChangedRegion(TcxEditButtonViewInfo* APrevViewInfo);
  virtual bool InvalidateIfChanged(TWinControl* AControl, TcxEditButtonViewInfo* APrevViewInfo, const TPoint& AOffset);

 private:
  bool DrawnDataDiffers(TcxEditButtonViewInfo* APrev) const;
};

// Content flags of a view info.
constexpr int cfInplace = 1, cfDesigning = 2, cfSelected = 4, cfContainerInnerControl = 8;

class TcxCustomEditViewInfo : public TcxContainerViewInfo {
  BRI_CLASS(TcxCustomEditViewInfo, TcxContainerViewInfo)
 public:
  TcxCustomEditViewInfo() = default;
  ~TcxCustomEditViewInfo() override;

  TRect BorderInsets;
  TcxEditBorderStyle EditBorderStyle = ebsNone;
  std::vector<TcxEditButtonViewInfo*> ButtonViewInfos;
  TcxCustomEditProperties* PropertiesRef = nullptr;
  bool Enabled = true;
  bool Focused = false;
  TFont* Font = nullptr;
  bool FillsBackground = false;
  bool InnerEditPresent = false;
  TRect InnerEditBounds;
  bool ButtonHeldDown = false;
  bool InPlace = false;
  bool SelectedLook = false;
  int Left = 0;
  int Top = 0;
  int PressedButtonIndex = -1;
  int HotButtonIndex = -1;
  TRect ShadowBounds;
  TColor TextColor = clWindowText;
  bool Transparent = false;
  TcxEditPopupBorderStyle PopupBorderStyle = epbsDefault;
  int ContentFlags = 0;
  HWND ViewWindowHandle = nullptr;
  // Set by an editor that wants no background fill at all.
  bool NoBackground = false;
  // Some content offset of an in-place cell is not zero.
  bool HasContentOffsets = false;
  // The editor whose view this is; null for cell painting.
  TcxCustomEdit* Edit = nullptr;

  int ButtonCount() const { return static_cast<int>(ButtonViewInfos.size()); }
  void SetButtonCount(int ACount);

  TcxContainerBorderStyle GetBorderStyle() override { return static_cast<TcxContainerBorderStyle>(EditBorderStyle); }
  void DrawContent(TcxCanvas* ACanvas) override;
  void Assign(TObject* Source) override;
  TcxRegion* GetChangedRegion(TcxContainerViewInfo* AViewInfo) override;
  void MoveRects(int DX, int DY) override;

  virtual TClass GetButtonViewInfoClass() { return TcxEditButtonViewInfo::StaticClass(); }
  virtual bool DrawsTextContent() { return true; }
  virtual void DrawButton(TcxCanvas* ACanvas, int AButtonVisibleIndex);
  virtual void DrawNativeButton(TcxCanvas* ACanvas, int AButtonVisibleIndex, const TRect& R, bool AFlag);
  virtual void DrawButtonContent(TcxCanvas* ACanvas, int AButtonVisibleIndex, int AFlags, const TRect& R);
  virtual bool IsAnyButtonHot();
  virtual bool IsAnyButtonPressed();
  virtual bool HasButtonAt(const TPoint& P);
  virtual int GetHitInfo(const TPoint& P, TObject*& AHitObject);
  virtual int GetPartHitInfo(const TPoint& /*P*/) { return 0; }
  virtual void DrawCustomFace(TcxCanvas* /*ACanvas*/) {}
  virtual bool InvalidateChanges(TWinControl* AControl, TcxCustomEditViewInfo* APrevViewInfo, const TRect* AInnerRect);
  // Whether a hint should show the text under P; the base shows none.
  virtual bool NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                            AnsiString& AText, int AMaxLineCount = 0);
  // Called after the style's font went onto the canvas, before text is measured or drawn.
  virtual void PrepareCanvasFont(TCanvas* /*ACanvas*/) {}
};

using TcxGetDisplayTextEvent = TEvent<void(TObject* Sender, AnsiString& AText)>;

// A view data class: its class, virtual constructor and class-level operations.
struct TcxCustomEditViewDataClassInfo {
  TClass Class;
  TcxCustomEditViewData* (*Create)(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  // The view data's look asks for native drawing and the edit theme opens.
  bool (*IsNativeStyle)(TcxLookAndFeel* ALookAndFeel);
};
template <class T>
TcxCustomEditViewDataClass EditViewDataClassOf() {
  static const TcxCustomEditViewDataClassInfo info{
      T::StaticClass(),
      [](TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace) -> TcxCustomEditViewData* {
        T* data = new T(AProperties, AStyle, AInPlace);
        data->InitFromProperties();
        return data;
      },
      &T::IsNativeStyle};
  return &info;
}

// Turns bounds, the mouse and the editor's state into a view info: state, border and
// colours, client and content rectangles, and the buttons' bounds and states.
class TcxCustomEditViewData : public TPersistent {
  BRI_CLASS(TcxCustomEditViewData, TPersistent)
 public:
  // Made through its class (EditViewDataClassOf<T>()->Create), which initialises it from
  // the properties.
  TcxCustomEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);

  TObject* Data = nullptr;
  bool InPlace;
  int LeftSideLeftmostButtonIndex = -1;
  int LeftSideRightmostButtonIndex = -1;
  int RightSideLeftmostButtonIndex = -1;
  int RightSideRightmostButtonIndex = -1;
  TcxGetDisplayTextEvent OnGetDisplayText;
  TcxCustomEditProperties* Properties;
  TcxCustomEditStyle* Style;
  bool HeightFromContent = false;
  TRect Bounds;
  bool ButtonsOnlyMode = false;
  int VisibleButtonCount = 0;
  TcxContainerState CurrentState{cstNormal};
  TRect ContentMargins;  // of an in-place cell
  TcxCustomEdit* Edit = nullptr;
  bool Enabled = true;
  bool Focused = false;
  TAlignment AlignHorz = taLeftJustify;
  TcxEditVertAlignment AlignVert = taTopJustify;
  TControl* HorzScrollBarRef = nullptr;
  TControl* VertScrollBarRef = nullptr;
  TObject* InnerEditObject = nullptr;
  // Parameters an in-place cell sets: 1 a height measurement, 2 multi-line, 4 end
  // ellipsis; the maximum line count; the incremental-search highlight.
  int InplaceParamsFlags = 0;
  int MaxLineCount = 0;
  int SearchStart = 0;
  int SearchLength = 0;
  TColor SearchColor = clDefault;
  TColor SearchTextColor = clDefault;
  bool IsDesigning = false;
  bool SelectedLook = false;
  bool DrawsFromValue = false;
  bool NativeStyle = false;
  int PaintFlags = 0;
  bool Selected = false;
  TColor SelectionTextColor = clDefault;
  TColor SelectionBackColor = clDefault;
  HWND ViewWindowHandle = nullptr;

  // The class-level check of native drawing for a look and feel.
  static bool IsNativeStyle(TcxLookAndFeel* ALookAndFeel);

  virtual bool CanHotTrackButton(TcxCustomEditViewInfo* /*AViewInfo*/, int /*AButtonVisibleIndex*/) { return true; }
  virtual TColor GetVisibleBorderColor();
  virtual TcxEditBorderStyle GetVisibleBorderStyle();
  virtual void ResetState();
  virtual void InitFromProperties();
  virtual void EditValueToDisplayText(const Variant& /*AEditValue*/, AnsiString& AText) { AText.clear(); }
  virtual void GetEditFrameSize(TcxCanvas* ACanvas, TSize& ASize, TcxCustomEditViewInfo* AViewInfo, int& AExtraHeight);
  virtual void GetEditContentSize(TcxCanvas* /*ACanvas*/, const Variant& /*AEditValue*/, TSize& ASize) {
    ASize = TSize{0, 0};
  }
  virtual bool IsButtonPressedByEdit(TcxCustomEditViewInfo* /*AViewInfo*/, int /*AButtonVisibleIndex*/) {
    return false;
  }
  virtual void CalculateNativeBackgroundPart(TcxEditButtonViewInfo* AButtonViewInfo);
  virtual void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                         TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
  virtual void CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R,
                                     int AButtonVisibleIndex);
  virtual void CalculateButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, const TPoint& P, Byte AButton,
                                TShiftState AShift, bool AIsMouseEvent);
  virtual void CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R,
                                       int AButtonVisibleIndex, int AButtonIndex);
  virtual void PrepareDisplayText(TcxCanvas* /*ACanvas*/, const Variant& /*ADisplayValue*/,
                                  TcxCustomEditViewInfo* /*AViewInfo*/) {}
  virtual void GetClientExtent(TRect& AExtent);
  virtual void GetNativeClientExtent(TcxCanvas* ACanvas, TRect& AExtent);
  virtual void GetEditClientExtent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& AExtent);
  virtual TSize GetEditSize(TcxCanvas* ACanvas, const Variant& AEditValue, const TSize& AConstraint,
                            TcxCustomEditViewInfo* AViewInfo);
  virtual TSize GetTextSize(TcxCanvas* ACanvas, const Variant& AEditValue);
  virtual bool HasShadow();

  TcxCustomEditStyle* GetStyle() const { return Style; }
  void DoGetDisplayText(const Variant& AEditValue, AnsiString& AText);
  // The style's button style, or for btsDefault the default of the border or the look.
  TcxEditButtonStyle GetButtonStyle();

 protected:
  // The state of the editor (or cell) for P, with the hot mark.
  void CalculateState(const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift);
  int HotState() const;
};

// The frame and the content of the editor's size for a value, with the content at
// least AMinContentSize.
void CalculateEditSizeByViewData(TcxCustomEditViewData* AViewData, TcxCanvas* ACanvas, const Variant& AEditValue,
                                 TSize& ASize, TcxCustomEditViewInfo* AViewInfo, const TSize& AMinContentSize);

// ---------------------------------------------------------------------------------
// Edit repository

// An editor that shares a repository item's properties hears of the item through this.
class IcxRepositoryItemListener : public IInterface {
 public:
  virtual void ItemRemoved(TcxEditRepositoryItem* Sender) = 0;
  virtual void PropertiesChanged(TcxEditRepositoryItem* Sender) = 0;
};

class TcxEditRepositoryItem : public TComponent {
  BRI_CLASS(TcxEditRepositoryItem, TComponent)
 public:
  explicit TcxEditRepositoryItem(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxEditRepositoryItem() override;

  // Made on first use: a constructor cannot ask a descendant for its class.
  TcxCustomEditProperties* Properties();
  void SetProperties(TcxCustomEditProperties* Value) { Properties()->Assign(Value); }
  TcxEditRepository* Repository() const { return repository_; }
  void SetRepository(TcxEditRepository* Value);
  int ListenerCount() const { return listeners_.Count(); }

  virtual void PropertiesChanged(TObject* Sender);
  virtual void AddListener(IcxRepositoryItemListener* AListener);
  virtual TClass GetPropertiesClass() { return TcxCustomEditProperties::StaticClass(); }
  virtual void RemoveListener(IcxRepositoryItemListener* AListener);

  void ReadState(TComponent* ReaderParent) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return repository_ != nullptr; }
  void SetParentComponent(TComponent* Value) override;

  // Only a place for design tools to show the properties' events.
  TNotifyEvent PropertiesEvents;

  static void Publish(TPublisher<TcxEditRepositoryItem>& p);

 private:
  TInterfaceList listeners_;
  bool destroying_ = false;
  TcxCustomEditProperties* properties_ = nullptr;
  TcxEditRepository* repository_ = nullptr;
};

class TcxEditRepository : public TComponent {
  BRI_CLASS(TcxEditRepository, TComponent)
 public:
  explicit TcxEditRepository(TComponent* AOwner) : TComponent(AOwner) {}
  ~TcxEditRepository() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  int Count() const { return items_.Count(); }
  TcxEditRepositoryItem* Items(int Index) const { return static_cast<TcxEditRepositoryItem*>(items_.Items(Index)); }

  virtual TcxEditRepositoryItem* CreateItem(TClass ARepositoryItemClass);
  virtual TcxEditRepositoryItem* CreateItemEx(TClass ARepositoryItemClass, TComponent* AOwner);
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

 private:
  friend class TcxEditRepositoryItem;
  TList items_;
  bool destroying_ = false;
};

// The process-wide repository and registry of properties classes, made on first use.
TcxEditRepository* GetDefaultEditRepository();
TcxRegisteredClasses* GetEditPropertiesRegistry();

// ---------------------------------------------------------------------------------
// Shared routines

TShiftState MouseButtonToShiftState(TMouseButton AButton);
// 0 none, 1 left, 2 right, 3 middle.
TShiftState StateCodeToShiftState(Byte AStateCode);
// The MK_ key flags of a shift state.
WORD ShiftStateToMouseKeys(TShiftState AShift);
// Each component becomes the larger of the two.
void MaxSize(TSize& ASize, const TSize& AOther);
bool VariantsEqualAndSameType(const Variant& V1, const Variant& V2);
bool IsRegionEmpty(HRGN ARegion);
// ARegion1 becomes the union of both.
void UniteRegions(TcxRegion* ARegion1, TcxRegion* ARegion2);
void SendKeyToEdit(TWinControl* AEdit, WORD AKey);
void SendCharToEdit(TWinControl* AEdit, char AChar);
// The nearest component up the owner chain of APersistent (itself included).
TComponent* GetOwnerComponent(TPersistent* APersistent);

// ---------------------------------------------------------------------------------
// Editor base control

// What an editor asks of the Windows control inside it (a text editor's edit window).
class IcxCustomInnerEdit : public IInterface {
 public:
  virtual TWinControl* GetControl() = 0;
  virtual TcxContainer* GetControlContainer() = 0;
  virtual Variant GetEditValue() = 0;
  virtual TNotifyEvent GetOnChange() = 0;
  virtual bool GetReadOnly() = 0;
  virtual void LockBounds(bool ALock) = 0;
  virtual void SafelySetFocus() = 0;
  virtual void SetEditValue(const Variant& Value) = 0;
  virtual void SetParent(TWinControl* Value) = 0;
  virtual void SetOnChange(const TNotifyEvent& Value) = 0;
  virtual void SetReadOnly(bool Value) = 0;
};

// How an editor reaches its data: the plain binding keeps the value in the editor; the
// data-set binding derives from it.
class TcxEditDataBinding : public TPersistent {
  BRI_CLASS(TcxEditDataBinding, TPersistent)
 public:
  // The virtual constructor takes the editor.
  explicit TcxEditDataBinding(TPersistent* AEdit);
  ~TcxEditDataBinding() override;

  TcxCustomEdit* Edit() const { return edit_; }
  // Made on first use, of GetDefaultValuesProviderClass.
  TcxCustomEditDefaultValuesProvider* DefaultValuesProvider();
  IcxEditDefaultValuesProvider* DefaultValuesProviderIntf() { return DefaultValuesProvider(); }

  virtual bool IsEditorDesigning();
  virtual bool CanCheckEditorValue() { return true; }
  virtual void DefaultValuesChanged();
  virtual bool ExecuteAction(TBasicAction* /*Action*/) { return false; }
  virtual void GetDisplayValue(Variant& AValue);
  virtual bool CanModify() { return true; }
  virtual bool CanPostEditorValue();
  virtual void GetStoredValue(Variant& AValue);
  virtual void Reset();
  virtual void SetDisplayText(const Variant& Value);
  virtual bool StartEditing() { return true; }
  virtual void SetStoredValue(const Variant& /*Value*/) {}
  virtual bool UpdateAction(TBasicAction* /*Action*/) { return false; }
  virtual void UpdateDisplayValue();
  virtual TClass GetDefaultValuesProviderClass() { return TcxCustomEditDefaultValuesProvider::StaticClass(); }
  virtual void Loaded() {}

 private:
  TcxCustomEdit* edit_;
  TcxCustomEditDefaultValuesProvider* provider_ = nullptr;
};

// The editor's ear on its repository item.
class TcxEditRepositoryItemListenerEditHelper : public TObject, public IcxRepositoryItemListener {
  BRI_CLASS(TcxEditRepositoryItemListenerEditHelper, TObject)
 public:
  explicit TcxEditRepositoryItemListenerEditHelper(TcxCustomEdit* AEdit) : edit_(AEdit) {}
  void ItemRemoved(TcxEditRepositoryItem* Sender) override;
  void PropertiesChanged(TcxEditRepositoryItem* Sender) override;

 private:
  TcxCustomEdit* edit_;
};

// The state of one cell while an in-place editor works in it.
class TcxCustomEditData : public TObject {
  BRI_CLASS(TcxCustomEditData, TObject)
 public:
  explicit TcxCustomEditData(TComponent* AEdit);
  ~TcxCustomEditData() override;
  TcxCustomEdit* Edit() const { return edit_; }
  bool Pending = false;

 private:
  void EditFreed(TObject* Sender, TComponent* AComponent);
  TcxCustomEdit* edit_;
  TcxFreeNotificator* freeNotificator_;
};

class TcxEditChangeEventsCatcher : public TObject {
  BRI_CLASS(TcxEditChangeEventsCatcher, TObject)
 public:
  int Locks = 0;
  bool ChangePending = false;
  bool EditValueChangedPending = false;
};

using TcxEditEditingEvent = TEvent<void(TObject* Sender, bool& CanEdit)>;
using TcxEditKeyHookEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;

BRI_RESOURCESTRING(cxSEditRepositoryItemNotAcceptable, "The repository item is not acceptable")

// The private message that raises an error text later, from the message loop: WParam
// is a block made with GetMem, a 32-bit length and the characters.
constexpr UINT CM_DEFERREDEXCEPTION = 0x8069;

class TcxCustomEdit : public TcxContainer {
  BRI_CLASS(TcxCustomEdit, TcxContainer)
 public:
  explicit TcxCustomEdit(TComponent* AOwner);
  // Makes the properties and runs the construction steps that ask the most derived
  // class; any first use of the properties does the same.
  void AfterConstruction();
  void SetParent(TWinControl* AParent) override;
  void BeforeDestruction() override;
  ~TcxCustomEdit() override;

  // Properties: the own ones (made on first use) and those in effect.
  TcxCustomEditProperties* Properties();
  void SetProperties(TcxCustomEditProperties* Value) { Properties()->Assign(Value); }
  TcxCustomEditProperties* GetEffectiveProperties();
  TcxCustomEditProperties* ActiveProperties() { return GetEffectiveProperties(); }
  TcxEditRepositoryItem* RepositoryItem() const { return repositoryItem_; }
  void SetRepositoryItem(TcxEditRepositoryItem* Value);
  TcxEditDataBinding* DataBinding();

  // The edit value and the flags of the editing cycle.
  Variant EditValue() {
    Variant v;
    GetEditValue(v);
    return v;
  }
  void SetEditValueProp(const Variant& Value) { SetEditValue(Value); }
  bool InPlace() const { return inPlace_; }
  bool IsInplace() override { return inPlace_; }
  bool Modified() const { return modified_; }
  bool ModifiedAfterEnter() const { return modifiedAfterEnter_; }
  bool Validated() const { return validated_; }
  bool UserEditing() const { return userEditing_; }
  void SetUserEditing(bool Value) { userEditing_ = Value; }
  bool UserAction() const { return userAction_; }
  bool FocusingForError() const { return focusingForError_; }
  int CapturedButtonIndex() const { return capturedButtonIndex_; }
  TcxCustomEditData* EditData() const { return editData_; }
  TTimer* ClickTimer() const { return clickTimer_; }
  IcxCustomInnerEdit* InnerEdit() const { return innerEdit_; }
  bool AutoSize() const { return autoSize_; }
  TcxCustomEditViewInfo* EditViewInfo() { return static_cast<TcxCustomEditViewInfo*>(ViewInfo()); }

  void SetModified(bool Value);
  void SetModifiedAfterEnter(bool Value);
  void PushModifiedState();
  void PopModifiedState();
  void LockChangeEvents(bool ALock, bool AInvokeChangedOnUnlock = true);
  bool AreChangeEventsLocked() const { return changeEventsCatcher_->Locks > 0; }
  void LockEditValueChanging(bool ALock);
  void LockEditingCheck(bool ALock);
  void DoChangeEvents();
  void DoEditValueChangedEvents();
  bool DoEditing();
  bool ValidateEditValue(bool ARaiseExceptionOnError);
  void PostEditValue(bool AValidateFirst = true);
  bool IsDataAvailable();
  bool IsDataBound();
  bool CanPostChanges(TShiftState AReason);
  int GetButtonAtPos(const TPoint& P);
  bool UpdateMouseStateAtCursor(bool AIsMouseEvent = false);
  void RecalculateAtCursor();
  void DoKeyHook(Word& Key, TShiftState Shift);
  void DoButtonClickAndClick();
  // An OnValidate handler on the own or the effective properties.
  bool GetPropertiesFlag();
  bool HasValidateHandler() { return GetPropertiesFlag(); }
  bool IsCustomDrawn();
  bool IsInplaceInactive();
  int ValidationLock() const { return validationLock_; }
  void SetValidationLock(int Value) { validationLock_ = Value; }
  // An editing check (DoEditing) is running.
  bool IsEditingCheckLocked() const { return editingCheckLock_.Locked(); }
  bool IsEditValueChangingLocked() const { return editValueChangingLock_.Locked(); }
  // Esc reverted the value and is not to go further.
  bool SwallowEsc() const { return swallowEsc_; }

  TcxEditEditingEvent OnEditing;
  TNotifyEvent PropertiesEvents;
  // The grid's: keys the editor leaves, and a post in place.
  TcxEditKeyHookEvent OnKeyHook;
  TNotifyEvent OnPost;

  // Virtual operations, in the order of the editor family.
  virtual void AlignInnerEdit();
  virtual void EndUserAction() { userAction_ = false; }
  virtual void BeginUserAction() { userAction_ = true; }
  virtual bool CanAutoSize() { return true; }
  virtual bool CanAutoWidth();
  virtual bool IsEditingKey(Word /*Key*/, TShiftState /*Shift*/) { return false; }
  virtual bool IsEditingChar(char /*AChar*/) { return false; }
  virtual bool CanModify();
  virtual void InnerEditChanged(TObject* Sender);
  virtual IcxCustomInnerEdit* GetInnerEditIntf();
  virtual TcxCustomEditViewData* CreateViewData();
  virtual void ClickDefaultButton();
  virtual void DoButtonClick(int AButtonVisibleIndex);
  virtual void DoButtonDown(int /*AButtonVisibleIndex*/) {}
  virtual void DoButtonUp(int /*AButtonVisibleIndex*/) {}
  virtual void HandleKeyDown(Word& Key, TShiftState Shift);
  virtual void HandleKeyPress(char& Key) { ValidateKeyPress(Key); }
  virtual void HandleKeyUp(Word& /*Key*/, TShiftState /*Shift*/) {}
  virtual void DoTabKey(TShiftState /*Shift*/) {}
  virtual void DoChange();
  virtual void DoEditValueChanged();
  virtual void ReservedHook() {}
  // The size an auto-sized editor is measured for: its width, one line (cx, cy).
  virtual void GetSizeConstraint(TSize& AConstraint) { AConstraint = TSize{Width(), 1}; }
  virtual TClass GetDataBindingClass() { return TcxEditDataBinding::StaticClass(); }
  virtual void GetDisplayText(AnsiString& AText) { AText.clear(); }
  virtual TClass GetButtonPressRecordClass() { return nullptr; }
  virtual void GetEditValue(Variant& AValue) { AValue = editValue_; }
  virtual void HandleValidationError(const AnsiString& AErrorText);
  virtual void EndButtonPress() {}
  virtual void InitializeInnerEdit();
  virtual void InitializeViewData(TcxCustomEditViewData* AViewData);
  virtual bool NeedsEditingCheck() { return true; }
  virtual void SetDisplayValueInternal(const Variant& /*Value*/) {}
  virtual void SetInternalEditValue(const Variant& Value);
  virtual void SetInnerEditReadOnly(bool Value);
  virtual void SetDisplayValue(const Variant& Value);
  virtual bool IsActiveControl();
  virtual bool CanClickWhileLoading() { return false; }
  virtual bool IsLeftAlignedOnEditing() { return false; }
  virtual bool IsClickKey(Word Key, TShiftState Shift);
  virtual bool ShouldStoreEditValue();
  virtual bool IsRepositoryItemAcceptable(TcxEditRepositoryItem* AItem);
  virtual bool IsValidChar(char AChar);
  virtual void DrawCustom();
  virtual void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused);
  virtual void UpdateButtonStates(TcxCustomEditViewInfo* APrevViewInfo);
  virtual void UpdateInnerEditState(TObject* AProperties);
  virtual void RepositoryItemChanged() {}
  virtual void BeforeRepositoryItemChange() {}
  virtual void RevertEditValue();
  virtual bool ShouldForwardChar(char /*AChar*/) { return true; }
  virtual bool IsTextValid(const AnsiString& /*AText*/) { return false; }
  virtual void SetAutoSize(bool Value);
  virtual void SetEditValue(const Variant& Value);
  virtual void SetEditValueIfAllowed(const Variant& Value);
  virtual void SetInnerEditValue(const Variant& /*Value*/) {}
  virtual void ResetDisplayFromEditValue() {}
  virtual void SynchronizeDisplayValue() {}
  virtual bool NeedsSyncOnEnter() { return true; }
  virtual void PropertiesChanged(TObject* /*Sender*/) {}
  virtual bool CheckKeyDownEditing(Word Key, TShiftState Shift);
  virtual void ValidateKeyPress(char& Key);
  virtual bool WantsNavigationKeys() { return false; }
  virtual void InnerEditWndProc(TMessage& Message);
  virtual void HookInnerEditWindow();
  virtual void UnhookInnerEditWindow();
  virtual void ActivateInPlace(TcxCustomEditData*& AEditData);
  virtual void ActivateByKey(char AKey, TcxCustomEditData*& AEditData);
  virtual void ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData);
  virtual void ValidateEdit();
  virtual void Clear() {}
  virtual void CopyToClipboard() {}
  virtual void CutToClipboard() {}
  virtual TClass GetPropertiesClass() { return TcxCustomEditProperties::StaticClass(); }
  virtual bool HasPopupWindow() { return false; }
  virtual bool HasEditFocus() { return Focused(); }
  virtual void PasteFromClipboard() {}
  virtual void DisplayValueToEditValue(const Variant& /*ADisplayValue*/, Variant& /*AEditValue*/,
                                       AnsiString& /*AErrorText*/) {}
  virtual void SelectAll() {}

  // Container operations
  void GetBorderExtent(TRect& AExtent) override;
  TcxContainerStyleClass GetStyleClass() override { return Properties()->GetStyleClass(); }
  TcxContainerStyleClass GetStyleExClass() override { return Properties()->GetStyleExClass(); }
  TClass GetViewInfoClass() override { return Properties()->GetViewInfoClass(); }
  bool UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) override;
  void AlignInnerControl() override;
  bool SkipsTabNavigation() override { return true; }
  bool IsNativeStyle() override;
  void FocusInnerControl() override;
  TcxContainerStyleValues GetFeatureFlags() override {
    return TcxContainerStyleValues{csvButtonStyle, csvButtonTransparency, csvPopupBorderStyle};
  }

  static void Publish(TPublisher<TcxCustomEdit>& p);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeave(TControl* AControl) override;
  void DblClick() override;
  void Click() override;
  void DoEnter() override;
  void DoExit() override;
  void FocusChanged() override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  bool CanResize(int& NewWidth, int& NewHeight) override;
  void Loaded() override;
  void ReadState(TComponent* ReaderParent) override;
  void SetName(const AnsiString& NewName) override;
  void RequestAlign() override;
  void CreateHandle() override;

  void SetInnerEdit(IcxCustomInnerEdit* Value) { innerEdit_ = Value; }
  // The edit value taken from the display as it stands, without showing it again.
  void StoreEditValue(const Variant& Value) { editValue_ = Value; }
  bool IsDestroyingEdit() const { return IsContainerDestroying() || ComponentState().Contains(csDestroying); }
  virtual TClass GetInnerEditClass() { return nullptr; }

 private:
  friend class TcxEditRepositoryItemListenerEditHelper;
  friend class TcxCustomEditData;
  friend TcxCustomEdit* CreateInplaceEditInstance(TClass, TComponent*, bool);
  void InitializeEdit();
  // Fires now, or marks the event pending while change events are locked.
  void FireOrDefer(bool& APending, void (TcxCustomEdit::*AFire)());
  void ClickTimerTimer(TObject* Sender);
  void PropertiesChangedHandler(TObject* Sender);
  void DeferredException(TMessage& Message);
  bool IsLoadingOrDestroying() const {
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying) || IsContainerDestroying();
  }

  TcxCustomEditProperties* properties_ = nullptr;
  TcxEditRepositoryItem* repositoryItem_ = nullptr;
  TcxEditRepositoryItemListenerEditHelper* repositoryItemListener_ = nullptr;
  TcxEditDataBinding* dataBinding_ = nullptr;
  TcxFreeNotificator* itemNotificator_ = nullptr;
  Variant editValue_;
  Variant prevEditValue_;
  IcxCustomInnerEdit* innerEdit_ = nullptr;
  TWndMethod innerEditWindowProc_;
  bool innerEditHooked_ = false;
  bool inPlace_ = false;
  bool modified_ = false;
  bool modifiedAfterEnter_ = false;
  bool validated_ = false;
  bool userEditing_ = false;
  bool userAction_ = false;
  bool swallowEsc_ = false;
  bool focusingForError_ = false;
  bool lastFocused_ = false;
  bool settingWindowRegion_ = false;
  bool autoSize_ = true;
  bool aligningViewInfo_ = false;
  TUpdateCounter editValueChangingLock_;
  TUpdateCounter editingCheckLock_;
  int validationLock_ = 0;
  int capturedButtonIndex_ = -1;
  std::vector<std::pair<bool, bool>> modifiedStateStack_;
  TcxEditChangeEventsCatcher* changeEventsCatcher_ = nullptr;
  TcxCustomEditData* editData_ = nullptr;
  TTimer* clickTimer_ = nullptr;
};

// The published control properties the editors share beside the containers' (cxContainer.h).
template <class E>
void PublishEditAutoSize(TPublisher<E>& p, bool ADefault = true) {
  p.Prop("AutoSize", &TcxCustomEdit::AutoSize, &TcxCustomEdit::SetAutoSize).Default(ADefault);
}
template <class E>
void PublishEditOnEditing(TPublisher<E>& p) {
  p.Event("OnEditing", &E::OnEditing);
}

// An editor of AEditClass with InPlace set before its construction runs.
TcxCustomEdit* CreateInplaceEditInstance(TClass AEditClass, TComponent* AOwner = nullptr, bool AInPlace = true);
// The container's style for its current state.
TcxCustomContainerStyle* GetContainerStateStyle(TcxContainer* AContainer);
// Marks a pending-change record as fired and hands it to its editor.
void SetEditChangeEventFlag(TcxCustomEditData* AEditData);

// ---------------------------------------------------------------------------------
// In-place editors

// One hidden in-place editor per properties object (a grid column's), reconfigured from
// the properties each time it is fetched.
class TcxInplaceEditList : public TObject {
  BRI_CLASS(TcxInplaceEditList, TObject)
 public:
  TcxInplaceEditList() = default;
  ~TcxInplaceEditList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TcxCustomEdit* Edits(int Index) const { return ListItem(items_, Index).Edit; }

  virtual TcxCustomEdit* CreateEdit(TcxCustomEditProperties* AProperties);
  TcxCustomEdit* GetEdit(TcxCustomEditProperties* AProperties);
  TcxCustomEdit* FindOrCreateEditByClass(TClass APropertiesClass);
  void RemoveEdit(TcxCustomEditProperties* AProperties);

 private:
  struct TItem {
    TcxCustomEdit* Edit;
    TcxCustomEditProperties* Properties;
  };
  std::vector<TItem> items_;
};
