// The editor framework: editor properties with their assigned values, alignment and
// default-values providers; edit buttons; the edit repository and the registry of
// properties classes; and the small routines the editors share.
#pragma once

#include "cx/base/cxClasses.h"
#include "cx/base/cxGraphics.h"
#include "platform/core/assigned.h"
#include "platform/core/variant.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

#include <optional>

class TcxCustomEdit;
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
constexpr int dfoSupports = 1;   // the properties may take the provider's display format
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
using TcxEditValidateEvent =
    TEvent<void(TObject* Sender, Variant& DisplayValue, AnsiString& ErrorText, bool& Error)>;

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
  virtual void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                                    bool& AError);
  virtual bool HasTextualValue(bool /*AFlag*/) { return false; }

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
