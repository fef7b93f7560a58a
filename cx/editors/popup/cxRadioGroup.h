// The owner-drawn radio button of the library and the radio group: an editor whose edit
// value selects one of its items, shown as child radio buttons in columns.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxLookAndFeels.h"
#include "cx/editors/popup/cxGroupBox.h"
#include "platform/vcl/stdctrls.h"

#include <optional>

// The classic radio glyph: the circle the platform draws in one cell of the system
// check-box bitmap; measured once at start-up.
TSize RadioGlyphSize();
void MeasureRadioGlyph();

// 0 disabled, 1 hot, 2 normal, 3 pressed.
enum TcxRadioButtonState : Byte { rbsDisabled, rbsHot, rbsNormal, rbsPressed };

class TcxRadioButton : public TRadioButton, public IcxMouseTrackingCaller {
  BRI_CLASS(TcxRadioButton, TRadioButton)
 public:
  explicit TcxRadioButton(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxRadioButton() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { lookAndFeel_->Assign(Value); }
  TComponent* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TComponent* Value);
  bool ParentBackground() const { return parentBackground_; }
  void SetParentBackground(bool Value);
  TcxRadioButtonState ButtonState() const { return buttonState_; }
  TRect GlyphRect() const { return glyphRect_; }

  // Stores the state for a mouse button code, shift state and client point, and
  // repaints the glyph when it changed.
  void CalculateButtonState(Byte AButton, TShiftState AShift, const TPoint& P);
  void AdjustTextRect(TRect& R, bool ANativeStyle);
  virtual bool IsNativeStyle();
  virtual bool IsInplace() { return false; }
  // A button of a radio group draws its caption enabled and never in the disabled colour.
  virtual bool IsGroupButton() { return false; }

  static void Publish(TPublisher<TcxRadioButton>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DoEnter() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Outside the client the platform's handling runs and the own menu never shows.
  void ShowOwnPopup(TPoint MousePos, bool& Handled);
  virtual void Paint(TCanvas* ACanvas);
  virtual void EnabledChanged();
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);
  void CalculateGlyphRect(const TSize& AGlyphSize);
  void DrawCaption(TcxCanvas* ACanvas, bool ANativeStyle);

 private:
  void WMContextMenu(TMessage& Message);
  void TrackedMouseLeave() override;
  TcxCanvas* canvas_ = nullptr;
  TControlCanvas* controlCanvas_ = nullptr;
  TcxLookAndFeel* lookAndFeel_ = nullptr;
  TComponent* popupMenu_ = nullptr;
  TRect glyphRect_;
  TcxRadioButtonState buttonState_ = rbsNormal;
  bool parentBackground_ = true;
  bool tracking_ = false;
};

// ---------------------------------------------------------------------------------
// The radio group

class TcxCustomRadioGroupViewInfo : public TcxButtonGroupViewInfo {
  BRI_CLASS(TcxCustomRadioGroupViewInfo, TcxButtonGroupViewInfo)
 public:
  TcxCustomRadioGroupViewInfo() = default;
  int ItemIndex = -1;
  bool AutoHeight = false;
  TSize GlyphSize;
  void DrawButton(TcxCanvas* ACanvas, int AButtonVisibleIndex) override;
};

class TcxCustomRadioGroupViewData : public TcxButtonGroupViewData {
  BRI_CLASS(TcxCustomRadioGroupViewData, TcxButtonGroupViewData)
 public:
  using TcxButtonGroupViewData::TcxButtonGroupViewData;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) override;
  void GetButtonMetrics(TcxCanvas* ACanvas, TcxButtonMetrics& AMetrics) override;
  void CalculateButtonNativeState(TcxCustomEditViewInfo* AViewInfo,
                                  TcxGroupBoxButtonViewInfo* AButtonViewInfo) override;
  // The theme's radio part or the classic glyph.
  TSize GetGlyphSize();
};

class TcxRadioGroupItem : public TcxButtonGroupItem {
  BRI_CLASS(TcxRadioGroupItem, TcxButtonGroupItem)
 public:
  explicit TcxRadioGroupItem(TCollection* ACollection) : TcxButtonGroupItem(ACollection) {}
  void Assign(TPersistent* Source) override;
  Variant Value() const { return value_; }
  void SetValue(const Variant& Value);
  static void Publish(TPublisher<TcxRadioGroupItem>& p);

 private:
  Variant value_ = Null();
};

class TcxRadioGroupItems : public TcxButtonGroupItems {
  BRI_CLASS(TcxRadioGroupItems, TcxButtonGroupItems)
 public:
  TcxRadioGroupItems(TPersistent* AOwner, TClass AItemClass) : TcxButtonGroupItems(AOwner, AItemClass) {}
  TcxRadioGroupItem* Items(int Index) { return static_cast<TcxRadioGroupItem*>(TCollection::Items(Index)); }
  TcxRadioGroupItem* Add() { return static_cast<TcxRadioGroupItem*>(TCollection::Add()); }
};

class TcxCustomRadioGroupProperties : public TcxCustomButtonGroupProperties {
  BRI_CLASS(TcxCustomRadioGroupProperties, TcxCustomButtonGroupProperties)
 public:
  explicit TcxCustomRadioGroupProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;

  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TcxCustomRadioGroupViewData>(); }
  // A value set fires the edit-value events only when it differs; the group fires its
  // change events itself, when the selected item changes.
  bool CompareEditValuesOnSet() override { return true; }
  bool SkipChangeOnEditValue() override { return true; }
  TClass GetEditClass() override;
  TClass GetViewInfoClass() override { return TcxCustomRadioGroupViewInfo::StaticClass(); }
  // Equal when both stand for the same item (or both for none).
  bool AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) override {
    return ItemIndexOfValue(AValue1) == ItemIndexOfValue(AValue2);
  }
  // Esc brings back the selection from when the group was entered.
  bool IsRevertable() override { return true; }
  void GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  // Filtering, sorting and grouping (by display text), hot tracking and measured heights;
  // 16 follows the items, not the buttons as elsewhere.
  int GetFeatureFlags() override { return Items()->Count() > 0 ? 415 : 399; }
  // The group leaves a last column empty rather than spread the items over fewer.
  int GetColumnCount() override;

  TcxRadioGroupItems* Items() { return static_cast<TcxRadioGroupItems*>(TcxCustomButtonGroupProperties::Items()); }
  WideString DefaultCaption();
  void SetDefaultCaption(const WideString& Value);
  bool IsDefaultCaptionStored();
  Variant DefaultValue() const { return defaultValue_; }
  void SetDefaultValue(const Variant& Value);

  // The first item that stands for the value; -1 for none.
  int ItemIndexOfValue(const Variant& AValue);
  // The edit value an index stands for: the item's Value, its Caption, or DefaultValue.
  Variant EditValueOfIndex(int AIndex);

 protected:
  TcxButtonGroupItems* CreateItems() override;

 private:
  std::optional<WideString> defaultCaption_;
  Variant defaultValue_ = Null();
};

class TcxRadioGroupProperties : public TcxCustomRadioGroupProperties {
  BRI_CLASS(TcxRadioGroupProperties, TcxCustomRadioGroupProperties)
 public:
  explicit TcxRadioGroupProperties(TPersistent* AOwner) : TcxCustomRadioGroupProperties(AOwner) {}
  static void Publish(TPublisher<TcxRadioGroupProperties>& p);
};

class TcxCustomRadioGroup;

class TcxCustomRadioGroupButton : public TcxRadioButton {
  BRI_CLASS(TcxCustomRadioGroupButton, TcxRadioButton)
 public:
  explicit TcxCustomRadioGroupButton(TComponent* AOwner);
  ~TcxCustomRadioGroupButton() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;

  int Column = 0;
  int Row = 0;
  TcxCustomRadioGroup* Group() const { return group_; }
  bool IsNativeStyle() override;
  bool IsInplace() override;
  bool IsGroupButton() override { return true; }

 protected:
  void DoEnter() override;
  void DoExit() override;
  void KeyPress(char& Key) override;
  void Click() override;
  void WndProc(TMessage& Message) override;

 private:
  TcxCustomRadioGroup* group_;
  bool inCommand_ = false;
};

class TcxCustomRadioGroup : public TcxCustomButtonGroup {
  BRI_CLASS(TcxCustomRadioGroup, TcxCustomButtonGroup)
 public:
  explicit TcxCustomRadioGroup(TComponent* AOwner);

  TcxCustomRadioGroupProperties* ActiveProperties() {
    return static_cast<TcxCustomRadioGroupProperties*>(GetEffectiveProperties());
  }
  TcxCustomRadioGroupButton* RadioButtons(int Index) { return static_cast<TcxCustomRadioGroupButton*>(Buttons(Index)); }
  int ItemIndex() const { return itemIndex_; }
  virtual void SetItemIndex(int Value);
  bool Synchronizing() const { return synchronizing_; }
  // The group's OnClick, for its buttons.
  void GroupClick() { Click(); }

  void SetInternalEditValue(const Variant& Value) override;
  void Clear() override { SetItemIndex(-1); }
  void ActivateInPlace(TcxCustomEditData*& AEditData) override;
  // The group's own window hands the focus on to a button, as a container to its inner
  // control.
  void FocusInnerControl() override;
  TClass GetPropertiesClass() override { return TcxRadioGroupProperties::StaticClass(); }
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void UpdateButtonBounds() override;
  TWinControl* CreateButton() override;
  void UpdateButtonFonts() override;
  void SynchronizeButtons() override;
  bool IsButtonDC(HDC ADC) override;
  bool SkipsTabNavigation() override { return InPlace(); }
  void AlignInnerControl() override {}
  void GetTabOrderList(std::vector<TWinControl*>& List) override;

  // A button of the group asks for the selection when it takes the focus.
  void ButtonFocused(TcxCustomRadioGroupButton* AButton);

 protected:
  void Loaded() override;
  void ParentBackgroundChanged() override;
  bool IsInternalControl(TControl* AControl) override;
  void CursorChanged() override;
  void Resize() override;
  void WndProc(TMessage& Message) override;

 private:
  void CheckButton(int AIndex, bool AChecked);
  // The selected item's button, or the first, takes the focus.
  void FocusItemButton();
  int itemIndex_ = -1;
  bool synchronizing_ = false;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
  BRI_CLASS(TcxRadioGroup, TcxCustomRadioGroup)
 public:
  explicit TcxRadioGroup(TComponent* AOwner) : TcxCustomRadioGroup(AOwner) {}
  TcxRadioGroupProperties* Properties() { return static_cast<TcxRadioGroupProperties*>(TcxCustomEdit::Properties()); }
  void SetProperties(TcxRadioGroupProperties* Value) { Properties()->Assign(Value); }
  static void Publish(TPublisher<TcxRadioGroup>& p);
};
