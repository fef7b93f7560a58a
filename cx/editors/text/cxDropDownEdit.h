// Editors with a drop-down button and a popup: the rules that open and close it by keys,
// mouse, typing and focus, the acceptance of its value, its remembered size; the combo
// box that lists its items there, the popup editor that shows any control there.
#pragma once

#include "cx/editors/text/cxEditPopup.h"
#include "cx/editors/text/cxMaskEdit.h"

// Builds drop-down editors from sets of cooperating classes: a settings object, view data, an edit
// control and a popup window. The settings hold the options and name the classes that go with
// them, and the control reads them back through ActiveProperties. The control implements
// IcxEditPopupWindowOwner, through which bounds, sizes, lookup data and look are asked of it. The
// combo box and the popup editor replace single virtual steps of the common base. The many typed
// accessors are unchecked casts, so the classes named by GetPropertiesClass and its siblings must
// stay in step with them.
BRI_RESOURCESTRING(cxSEditComboBoxDescription, "ComboBox|Represents the combo box editor")
BRI_RESOURCESTRING(cxSEditPopupEditDescription, "PopupEdit|Represents an edit control with a dropdown list")
BRI_RESOURCESTRING(cxSEditPopupCircularReferencingError, "Circular referencing is not allowed")

// Posted to a drop-down editor: open the popup; bring the lookup in step after a paste.
constexpr UINT CM_DROPDOWNBYPASTE = 0x8067;
// Both numbers lie between WM_APP (0x8000) and 0xBFFF, the range Windows leaves to applications,
// so neither collides with a system message. Being posted, they are handled after the message in
// progress has finished.
constexpr UINT CM_SHOWPOPUPBYPASTE = 0x806C;

// Declared ahead because TcxEditPopupControlLookAndFeel keeps a pointer to the editor, whose class
// is defined after it.
class TcxCustomDropDownEdit;

// Four setters here are written inline (ImmediateDropDown, ImmediatePopup, PopupAutoSize,
// PostPopupValueOnTab). They store the value and report no change, so an editor meets the new
// value when it next reads the setting.
class TcxCustomDropDownEditProperties : public TcxCustomMaskEditProperties {
  BRI_CLASS(TcxCustomDropDownEditProperties, TcxCustomMaskEditProperties)
 public:
  explicit TcxCustomDropDownEditProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;
  void Changed() override;

  TBitmap* ButtonGlyph();
  void SetButtonGlyph(TBitmap* Value);
  bool ImmediateDropDown() const { return immediateDropDown_; }
  void SetImmediateDropDown(bool Value) { immediateDropDown_ = Value; }
  bool ImmediatePopup() const { return immediatePopup_; }
  void SetImmediatePopup(bool Value) { immediatePopup_ = Value; }
  TAlignment PopupAlignment() const { return popupAlignment_; }
  void SetPopupAlignment(TAlignment Value);
  bool PopupAutoSize() const { return popupAutoSize_; }
  void SetPopupAutoSize(bool Value) { popupAutoSize_ = Value; }
  bool PopupClientEdge() const { return popupClientEdge_; }
  void SetPopupClientEdge(bool Value);
  int PopupHeight() const { return popupHeight_; }
  void SetPopupHeight(int Value);
  int PopupMinHeight() const { return popupMinHeight_; }
  void SetPopupMinHeight(int Value);
  int PopupMinWidth() const { return popupMinWidth_; }
  void SetPopupMinWidth(int Value);
  bool PopupSizeable() const { return popupSizeable_; }
  void SetPopupSizeable(bool Value);
  bool PopupSysPanelStyle() const { return popupSysPanelStyle_; }
  void SetPopupSysPanelStyle(bool Value);
  int PopupWidth() const { return popupWidth_; }
  void SetPopupWidth(int Value);
  bool PostPopupValueOnTab() const { return postPopupValueOnTab_; }
  void SetPostPopupValueOnTab(bool Value) { postPopupValueOnTab_ = Value; }
  void SetDropDownButtonIndex(int Value);

  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnInitPopup;
  TNotifyEvent OnPopup;

  TClass GetEditClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override;
  // The popup editor answers false, because its popup holds a control of the application's choice
  // instead of the lookup list.
  bool ShowsLookupListInPopup() override { return true; }
  // Virtual, while SetDropDownButtonIndex is not: a descendant can answer another index than the
  // one stored, so ask this method rather than reading dropDownButtonIndex_.
  virtual int GetDropDownButtonIndex() { return dropDownButtonIndex_; }
  // The combo box answers true for lsFixedList alone.
  virtual bool OpensPopupOnClick() { return false; }
  // The value is posted after the popup has closed instead of by CloseUp.
  virtual bool PostAfterCloseMode() { return false; }
  // A descendant swaps the popup window by naming another class here, as the combo box and the
  // popup editor do. The editor itself needs no change for that.
  virtual TClass GetPopupWindowClass() { return TcxCustomEditPopupWindow::StaticClass(); }
  // Tells whether this kind of popup can be resized at all, apart from the PopupSizeable option.
  // The editor's IsPopupSizeable wants both to be true.
  virtual bool IsPopupSizeable() { return true; }
  // The popup editor answers true, since the control it shows is meant to be worked in.
  virtual bool PopupCapturesFocus() { return false; }

 private:
  TcxEditButton* DropDownButton();
  void ApplyGlyphRule(TcxEditButton* AButton);
  int dropDownButtonIndex_ = 0;
  // The starting values of the published options match those passed to Default in their publish
  // routines, for example true for ImmediateDropDown and 8 for DropDownRows. Change the two
  // together, or the declared default no longer describes a fresh object.
  bool immediateDropDown_ = true;
  bool immediatePopup_ = false;
  bool changing_ = false;
  TAlignment popupAlignment_ = taLeftJustify;
  bool popupAutoSize_ = true;
  bool popupClientEdge_ = false;
  int popupHeight_ = 0;
  int popupMinHeight_ = 0;
  int popupMinWidth_ = 0;
  bool popupSizeable_ = false;
  bool popupSysPanelStyle_ = false;
  int popupWidth_ = 0;
  bool postPopupValueOnTab_ = false;
};

// The published properties of the drop-down editors' settings, one routine each (or for
// the popup's events, always published together).
template <class P>
void PublishDropDownButtonGlyph(TPublisher<P>& p) {
  // Published through its getter alone, as an object with inner state, so there is no setter or
  // default to keep in step here.
  p.Object("ButtonGlyph", &P::ButtonGlyph);
}
// ADefault is a parameter so that settings whose constructor starts with another value can publish
// that value as their default. Left out, it is true, as immediateDropDown_ starts.
template <class P>
void PublishDropDownImmediateDropDown(TPublisher<P>& p, bool ADefault = true) {
  p.Prop("ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown).Default(ADefault);
}
template <class P>
void PublishDropDownImmediatePopup(TPublisher<P>& p, bool ADefault = false) {
  p.Prop("ImmediatePopup", &P::ImmediatePopup, &P::SetImmediatePopup).Default(ADefault);
}
template <class P>
void PublishDropDownPopupAlignment(TPublisher<P>& p) {
  p.Prop("PopupAlignment", &P::PopupAlignment, &P::SetPopupAlignment).Default(taLeftJustify);
}
template <class P>
void PublishDropDownPostPopupValueOnTab(TPublisher<P>& p) {
  p.Prop("PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab).Default(0);
}
// OnCloseQuery is not among these three events. Settings that want it published must do so
// themselves.
template <class P>
void PublishDropDownPopupEvents(TPublisher<P>& p) {
  p.Event("OnCloseUp", &P::OnCloseUp);
  p.Event("OnInitPopup", &P::OnInitPopup);
  p.Event("OnPopup", &P::OnPopup);
}

// What the drop-down editors' settings publish first: those of the text editors, the
// alignment, the selection on entry, the beep, the button's glyph and the letter case of
// the mask.
template <class P>
void PublishDropDownEditSettings(TPublisher<P>& p) {
  PublishTextEditSettings(p);
  PublishEditAlignment(p);
  PublishEditAutoSelect(p);
  PublishEditBeepOnError(p);
  PublishDropDownButtonGlyph(p);
  PublishMaskEditCaseInsensitive(p);
}

// The in-place record: the size the user gave the popup of a grid cell's editor.
class TcxCustomDropDownEditData : public TcxCustomEditData {
  BRI_CLASS(TcxCustomDropDownEditData, TcxCustomEditData)
 public:
  explicit TcxCustomDropDownEditData(TComponent* AEdit) : TcxCustomEditData(AEdit) {}
  // A new record has the flag false and a size of 0 by 0. The flag, not the numbers, tells whether
  // the user has sized the popup.
  bool PopupSized = false;
  int PopupWidth = 0;
  int PopupHeight = 0;
};

class TcxCustomDropDownEditViewData : public TcxCustomTextEditViewData {
  BRI_CLASS(TcxCustomDropDownEditViewData, TcxCustomTextEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxCustomDropDownEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  bool IsPopupOpen = false;
  bool IsHotAndPopup = false;
  // The cast is unchecked and relies on the constructor having refused settings of another editor.
  TcxCustomDropDownEditProperties* GetDropDownProperties() const {
    return static_cast<TcxCustomDropDownEditProperties*>(Properties);
  }
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  bool CanHotTrackButton(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) override;
};

// The look of a drop-down editor's popup: the kind its buttons are drawn in (in place,
// its style's kind) and the native look of its view.
class TcxEditPopupControlLookAndFeel : public TcxLookAndFeel {
  BRI_CLASS(TcxEditPopupControlLookAndFeel, TcxLookAndFeel)
 public:
  explicit TcxEditPopupControlLookAndFeel(TPersistent* AEdit);
  TcxCustomDropDownEdit* Edit() const { return edit_; }
  // Reports a change when the editor's look moved away from the values last taken.
  void Refresh();

 protected:
  TcxLookAndFeelKind ResolveKind() const override;
  bool ResolveNativeStyle() const override;

 private:
  TcxCustomDropDownEdit* edit_;
};

// The drop-down editors' inner edit: the characters an Alt release leaves are dropped,
// and no hint shows while the popup is open.
class TcxCustomDropDownInnerEdit : public TcxCustomInnerTextEdit {
  BRI_CLASS(TcxCustomDropDownInnerEdit, TcxCustomInnerTextEdit)
 public:
  explicit TcxCustomDropDownInnerEdit(TComponent* AOwner) : TcxCustomInnerTextEdit(AOwner) {}

 protected:
  // Working on raw messages lets the inner edit drop a character or a hint request before the
  // inherited handling acts on it.
  void WndProc(TMessage& Message) override;
};

// On its own this class has nothing to show: CanDropDown answers false and CalculatePopupSize
// gives 0 by 0. A usable descendant overrides both, as the combo box and the popup editor do.
class TcxCustomDropDownEdit : public TcxCustomMaskEdit, public IcxEditPopupWindowOwner {
  BRI_CLASS(TcxCustomDropDownEdit, TcxCustomMaskEdit)
 public:
  explicit TcxCustomDropDownEdit(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomDropDownEdit() override;

  // ActiveProperties gives the settings in effect, Properties the editor's own. Neither is
  // virtual: descendants redeclare them with a narrower return type, so the static type of the
  // pointer decides which one is called. Code that holds a TcxCustomDropDownEdit pointer gets the
  // base type of settings, even for a combo box.
  TcxCustomDropDownEditProperties* ActiveProperties() {
    return static_cast<TcxCustomDropDownEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomDropDownEditProperties* Properties() {
    return static_cast<TcxCustomDropDownEditProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomEditPopupWindow* PopupWindow() const { return popupWindow_; }
  TcxEditPopupControlLookAndFeel* PopupControlsLookAndFeel() const { return popupLookAndFeel_; }
  // Gives the same answer as DroppedDown. It is false both before a popup window has been created
  // and when one exists but is closed, because HasPopupWindow tests the pointer before it asks
  // IsOpen.
  bool CallIsDroppedDown() { return HasPopupWindow(); }
  bool DroppedDown() { return HasPopupWindow(); }
  void SetDroppedDown(bool Value);
  bool KeepsUserSize() const { return keepUserSize_; }

  virtual bool CanDropDown() { return false; }
  void CloseUp(bool AAccept) override;
  // Opening is split into virtual steps so that a descendant can replace one and keep the rest.
  // The combo box overrides SetupPopupWindow, the popup editor DoInitPopup and InitializePopup.
  virtual void CreatePopupWindow();
  virtual void DoInitPopup();
  virtual void DoPopup();
  virtual void DropDown();
  // Hook240, like Hook9A and Hook99 further down, is empty and no class below overrides it. An
  // override has no inherited work from this class to carry on.
  virtual void Hook240() {}
  virtual TWinControl* GetPopupFocusedControl();
  // The client size the popup wants; the combo box and the popup editor answer it.
  void CalculatePopupSize(TSize& ASize) override { ASize = TSize{0, 0}; }
  virtual void InitializeLookupList();
  virtual void SetupPopupWindow();
  // The popup's look changed.
  virtual void Hook245() {}
  void SetPopupClientBounds(const TRect& ARect) override;
  virtual void InitializePopup();
  // CanClose is passed by reference, in the manner of the VCL's OnCloseQuery: setting it to false
  // keeps the popup open.
  virtual void PopupClosingRequested(TObject* Sender, bool& CanClose);
  virtual void AfterPopupClosed(TObject* Sender);
  virtual void Hook9A(TObject*) {}
  virtual void Hook99(TObject*) {}
  virtual void AfterPopupShown(TObject* Sender);

  // IcxEditPopupWindowOwner
  TRect GetPopupOwnerBounds() override;
  // Both the option and the kind of popup must allow sizing. With the defaults PopupSizeable is
  // false, so false && true gives false and the popup has a fixed size until the option is turned
  // on.
  bool IsPopupSizeable() override {
    return ActiveProperties()->PopupSizeable() && ActiveProperties()->IsPopupSizeable();
  }
  IcxTextEditLookupData* GetPopupLookupData() override;
  // Marks only that the popup now showing was sized. It stores no size and leaves keepUserSize_
  // alone, which is the separate flag KeepsUserSize reports.
  void PopupSizedByUser() override { sizedInThisPopup_ = true; }
  TcxLookAndFeelKind GetPopupLookAndFeelKind() override;

  // The editor base's operations as drop-down editors answer them.
  bool HasPopupWindow() override { return popupWindow_ && popupWindow_->IsOpen(); }
  bool Focused() override;
  // Key comes by reference here and in HandleKeyPress. By VCL convention setting it to 0 uses the
  // key up, so later handlers do not act on it again.
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void HandleKeyPress(char& Key) override;
  void DoTabKey(TShiftState Shift) override;
  bool ShouldForwardChar(char AChar) override;
  void DoButtonDown(int AButtonVisibleIndex) override;
  bool UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) override;
  void ValidateEdit() override;
  void UpdateInnerEditState(TObject* AProperties) override;
  void EndButtonPress() override;
  // The record is passed as a reference to a pointer, so the method can hand the caller back
  // another record than it was given.
  void ActivateInPlace(TcxCustomEditData*& AEditData) override;
  // Despite its name, this names the class of the in-place record that keeps the popup's size, not
  // one about buttons. A descendant that needs more in the record should derive it from
  // TcxCustomDropDownEditData, so that the size fields stay available.
  TClass GetButtonPressRecordClass() override { return TcxCustomDropDownEditData::StaticClass(); }
  TClass GetPropertiesClass() override { return TcxCustomDropDownEditProperties::StaticClass(); }
  bool Hook219(int ASource) override;
  void PasteFromClipboard() override;
  void ActivateByKey(char AKey, TcxCustomEditData*& AEditData) override;
  bool IsClickKey(Word Key, TShiftState Shift) override;
  TcxContainerStyleValues GetFeatureFlags() override { return TcxContainerStyleValues{}; }

 protected:
  TClass GetInnerEditClass() override { return TcxCustomDropDownInnerEdit::StaticClass(); }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void FocusChanged() override;
  void DoExit() override;
  void DoStartDock(TDragDockObject*& DragObject) override;
  void CreateHandle() override;
  void WndProc(TMessage& Message) override;
  void ContainerStyleChanged(TObject* Sender) override;
  bool skipNextListMove_ = false;

 private:
  // Opens this class's private and protected members to the combo box's list. Friendship is not
  // inherited, so protected members that TcxCustomComboBox adds stay closed to the list box.
  friend class TcxComboBoxListBox;
  // A fixed method that forwards to a virtual one, as PopupShownHandler does. An event bound to it
  // still reaches the descendant's override, for instance the AfterPopupClosed of the popup
  // editor.
  void PopupClosedHandler(TObject* Sender) { AfterPopupClosed(Sender); }
  void PopupShownHandler(TObject* Sender) { AfterPopupShown(Sender); }
  void SyncLookupAfterPaste();
  bool buttonMouse_ = false;
  bool hotAndPopup_ = false;
  bool keepUserSize_ = false;
  bool sizedInThisPopup_ = false;
  TcxCustomEditPopupWindow* popupWindow_ = nullptr;
  TcxEditPopupControlLookAndFeel* popupLookAndFeel_ = nullptr;
};

// ---------------------------------------------------------------------------------
// The combo box

BRI_ENUM(TcxEditDropDownListStyle, lsEditFixedList, lsEditList, lsFixedList)
using TcxEditDrawItemEvent =
    TEvent<void(TObject* Sender, TcxCanvas* ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState)>;

class TcxCustomComboBoxProperties : public TcxCustomDropDownEditProperties {
  BRI_CLASS(TcxCustomComboBoxProperties, TcxCustomDropDownEditProperties)
 public:
  explicit TcxCustomComboBoxProperties(TPersistent* AOwner) : TcxCustomDropDownEditProperties(AOwner) {}
  void Assign(TPersistent* Source) override;

  TcxEditDropDownListStyle DropDownListStyle() const { return dropDownListStyle_; }
  void SetDropDownListStyle(TcxEditDropDownListStyle Value);
  int DropDownRows() const { return dropDownRows_; }
  void SetDropDownRows(int Value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int Value);
  bool Revertable() const { return revertable_; }
  void SetRevertable(bool Value) { revertable_ = Value; }
  // Hands out the lookup's own list rather than a copy held here, so edits made through the
  // pointer change what the lookup works with.
  TStringList* Items() const { return LookupItems(); }
  void SetItems(TStrings* Value) { SetLookupItems(Value); }
  // DropDownSizeable, DropDownWidth and DropDownAutoWidth have no storage of their own. They are
  // other names for PopupSizeable, PopupWidth and PopupAutoSize, so setting one name changes what
  // the other returns: SetDropDownWidth(200) stores through SetPopupWidth(200).
  bool DropDownSizeable() const { return PopupSizeable(); }
  void SetDropDownSizeable(bool Value) { SetPopupSizeable(Value); }
  int DropDownWidth() const { return PopupWidth(); }
  void SetDropDownWidth(int Value) { SetPopupWidth(Value); }
  bool DropDownAutoWidth() const { return PopupAutoSize(); }
  void SetDropDownAutoWidth(bool Value) { SetPopupAutoSize(Value); }

  // Assigning a handler has an effect beyond the event itself: IsOwnerDrawn looks for one to
  // decide whether items are owner-drawn.
  TcxEditDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  TClass GetEditClass() override;
  TClass GetLookupDataClass() override;
  TClass GetViewInfoClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TClass GetPopupWindowClass() override;
  // An OnDrawItem handler on the properties given or on the editor's own.
  static bool IsOwnerDrawn(TcxCustomEditProperties* AProperties, TcxCustomEdit* AEdit);
  // With the initial style lsEditList this is false, as it is for lsEditFixedList. In both a click
  // does not ask for the popup.
  bool OpensPopupOnClick() override { return dropDownListStyle_ == lsFixedList; }
  int GetDropDownRows() override { return dropDownRows_; }
  TcxTextEditingMode GetViewStyle() override;

 private:
  TcxEditDropDownListStyle dropDownListStyle_ = lsEditList;
  int dropDownRows_ = 8;
  int itemHeight_ = 0;
  bool revertable_ = false;
};

// The published properties of the combo boxes' settings, one routine each.
template <class P>
void PublishComboBoxDropDownAutoWidth(TPublisher<P>& p) {
  // Default(1) stands for true, the value popupAutoSize_ starts with, since this option is
  // PopupAutoSize under another name.
  p.Prop("DropDownAutoWidth", &P::DropDownAutoWidth, &P::SetDropDownAutoWidth).Default(1);
}
// ADefault has no preset here. The caller must give the style its settings start in, and
// PublishComboBoxSettings passes its AListStyle straight through.
template <class P>
void PublishComboBoxDropDownListStyle(TPublisher<P>& p, TcxEditDropDownListStyle ADefault) {
  p.Prop("DropDownListStyle", &P::DropDownListStyle, &P::SetDropDownListStyle).Default(ADefault);
}
template <class P>
void PublishComboBoxDropDownRows(TPublisher<P>& p) {
  p.Prop("DropDownRows", &P::DropDownRows, &P::SetDropDownRows).Default(8);
}
template <class P>
void PublishComboBoxDropDownSizeable(TPublisher<P>& p) {
  p.Prop("DropDownSizeable", &P::DropDownSizeable, &P::SetDropDownSizeable).Default(0);
}
template <class P>
void PublishComboBoxDropDownWidth(TPublisher<P>& p) {
  p.Prop("DropDownWidth", &P::DropDownWidth, &P::SetDropDownWidth).Default(0);
}
template <class P>
void PublishComboBoxItemHeight(TPublisher<P>& p) {
  p.Prop("ItemHeight", &P::ItemHeight, &P::SetItemHeight).Default(0);
}
template <class P>
void PublishComboBoxRevertable(TPublisher<P>& p) {
  p.Prop("Revertable", &P::Revertable, &P::SetRevertable).Default(0);
}
template <class P>
void PublishComboBoxItemEvents(TPublisher<P>& p) {
  p.Event("OnDrawItem", &P::OnDrawItem);
  p.Event("OnMeasureItem", &P::OnMeasureItem);
}

// What a combo box's settings publish beside its items: those of the text, masked and
// drop-down editors it stands on, the drop-down list's and the owner-drawing events.
template <class P>
void PublishComboBoxSettings(TPublisher<P>& p, TcxEditDropDownListStyle AListStyle) {
  // Items are left to the caller. ImmediatePopup and OnCloseQuery are not published by the
  // drop-down and combo box routines called here either, so settings that want them must add them
  // beside this call.
  PublishDropDownEditSettings(p);
  PublishComboBoxDropDownAutoWidth(p);
  PublishComboBoxDropDownListStyle(p, AListStyle);
  PublishComboBoxDropDownRows(p);
  PublishComboBoxDropDownSizeable(p);
  PublishComboBoxDropDownWidth(p);
  PublishMaskEditIgnoreMaskBlank(p);
  PublishDropDownImmediateDropDown(p);
  PublishTextEditImmediateUpdateText(p);
  PublishComboBoxItemHeight(p);
  PublishMaskEditMask(p);
  PublishDropDownPopupAlignment(p);
  PublishDropDownPostPopupValueOnTab(p);
  PublishComboBoxRevertable(p);
  PublishEditImmediatePost(p);
  PublishEditUseLeftAlignmentOnEditing(p);
  PublishEditValidateOnEnter(p, true);
  PublishDropDownPopupEvents(p);
  PublishComboBoxItemEvents(p);
  PublishTextEditOnNewLookupDisplayText(p);
}

// Needed because TcxCustomComboBoxViewInfo keeps a pointer to the combo box, which is defined
// further down.
class TcxCustomComboBox;

// The edit area of a fixed-list combo box draws its item through the owner-draw event.
class TcxCustomComboBoxViewData : public TcxCustomDropDownEditViewData {
  BRI_CLASS(TcxCustomComboBoxViewData, TcxCustomDropDownEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxCustomComboBoxViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  bool Hook27() override { return true; }
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) override;
};

class TcxCustomComboBoxViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxCustomComboBoxViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxCustomComboBoxViewInfo();
  // The item drawn owner-drawn; -1 none.
  int ItemIndex = -1;
  // Starts null, as ItemIndex starts at -1: until both are filled in, the view info names neither
  // an editor nor an item to draw.
  TcxCustomComboBox* ComboBox = nullptr;
  void DrawComboBoxItem(TcxCanvas* ACanvas, const TRect& R);
};

class TcxComboBoxProperties : public TcxCustomComboBoxProperties {
  BRI_CLASS(TcxComboBoxProperties, TcxCustomComboBoxProperties)
 public:
  explicit TcxComboBoxProperties(TPersistent* AOwner) : TcxCustomComboBoxProperties(AOwner) {}
  static void Publish(TPublisher<TcxComboBoxProperties>& p);
};

class TcxComboBoxListBox : public TcxCustomEditListBox {
  BRI_CLASS(TcxComboBoxListBox, TcxCustomEditListBox)
 public:
  explicit TcxComboBoxListBox(TComponent* AOwner) : TcxCustomEditListBox(AOwner) {}
  // Returns the drop-down base type, not TcxCustomComboBox. Settings that belong to the combo box,
  // such as ItemHeight, are reached through ComboProperties.
  TcxCustomDropDownEdit* GetComboBox();
  TcxCustomComboBoxProperties* ComboProperties();
  AnsiString GetItemText(int AIndex) override;
  int GetItemHeight(int AIndex) override;
  bool DoDrawItem(int AIndex, const TRect& ARect, TOwnerDrawState AState) override;
  void CheckItemHeightMode() override;

 protected:
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoItemIndexChanged() override;
  void Resize() override;

 private:
  bool movingByMouse_ = false;
  // False and 0 in the two fields below are also ordinary values, 0 being the initial ItemHeight.
  // They cannot tell by themselves that nothing has been recorded yet, so that needs a flag of its
  // own.
  bool firstRecreation_ = true;
  bool prevMeasuring_ = false;
  int prevItemHeight_ = 0;
};

class TcxComboBoxLookupData : public TcxCustomTextEditLookupData {
  BRI_CLASS(TcxComboBoxLookupData, TcxCustomTextEditLookupData)
 public:
  explicit TcxComboBoxLookupData(TPersistent* AOwner) : TcxCustomTextEditLookupData(AOwner) {}
  // Makes the lookup show its items in the combo box's list, which takes item text, height and
  // drawing from its own overrides.
  TClass GetListBoxClass() override { return TcxComboBoxListBox::StaticClass(); }
  // ASize is both input and result, as it comes by reference. GetListMinSize instead returns its
  // answer and takes a width limit besides the height limit.
  bool AdjustListSize(TSize& ASize, int AHeightLimit) override;
  TSize GetListMinSize(int AHeightLimit, int AWidthLimit) override;
};

class TcxComboBoxPopupWindow : public TcxCustomEditPopupWindow {
  BRI_CLASS(TcxComboBoxPopupWindow, TcxCustomEditPopupWindow)
 public:
  explicit TcxComboBoxPopupWindow(TControl* AOwnerControl) : TcxCustomEditPopupWindow(AOwnerControl) {}
  // Accepts an owner known just as a TComponent. The cast is checked at run time, and an owner
  // that is not a TControl reaches the base constructor as null. A TControl pointer picks the
  // other constructor as the exact match and needs no cast.
  explicit TcxComboBoxPopupWindow(TComponent* AOwnerControl)
      : TcxCustomEditPopupWindow(dynamic_cast<TControl*>(AOwnerControl)) {}
  void FitToControls() override;
};

// The combo box's inner edit: a click in it raises no OnClick (the combo box raises its
// click when the item changes).
class TcxCustomComboBoxInnerEdit : public TcxCustomDropDownInnerEdit {
  BRI_CLASS(TcxCustomComboBoxInnerEdit, TcxCustomDropDownInnerEdit)
 public:
  explicit TcxCustomComboBoxInnerEdit(TComponent* AOwner) : TcxCustomDropDownInnerEdit(AOwner) {}

 protected:
  // The inherited WndProc of the drop-down inner edit still has work to do, dropping Alt
  // characters and hints, so messages not consumed here must be passed on to it.
  void WndProc(TMessage& Message) override;
};

class TcxCustomComboBox : public TcxCustomDropDownEdit {
  BRI_CLASS(TcxCustomComboBox, TcxCustomDropDownEdit)
 public:
  explicit TcxCustomComboBox(TComponent* AOwner);
  TcxCustomComboBoxProperties* ActiveProperties() {
    return static_cast<TcxCustomComboBoxProperties*>(GetEffectiveProperties());
  }
  TcxCustomComboBoxProperties* Properties() {
    return static_cast<TcxCustomComboBoxProperties*>(TcxCustomEdit::Properties());
  }
  // The cast is unchecked. It holds as long as GetLookupDataClass of the settings names
  // TcxComboBoxLookupData or a descendant.
  TcxComboBoxLookupData* GetLookupData() { return static_cast<TcxComboBoxLookupData*>(LookupData()); }
  // The index is not stored here: reading and writing both go through the editor's lookup.
  int ItemIndex() { return GetEditLookupItemIndex(); }
  void SetItemIndex(int Value) { SetEditLookupItemIndex(Value); }

  bool CanDropDown() override;
  void CalculatePopupSize(TSize& ASize) override;
  void SetupPopupWindow() override;
  void AfterPopupShown(TObject* Sender) override;
  void InnerEditChanged(TObject* Sender) override;
  void ActivateInPlace(TcxCustomEditData*& AEditData) override;
  // Must name TcxComboBoxProperties or a descendant: TcxComboBox does not override this method,
  // yet its Properties casts the settings to that class without a check.
  TClass GetPropertiesClass() override;

 protected:
  TClass GetInnerEditClass() override { return TcxCustomComboBoxInnerEdit::StaticClass(); }
  void DblClick() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;
};

class TcxComboBox : public TcxCustomComboBox {
  BRI_CLASS(TcxComboBox, TcxCustomComboBox)
 public:
  explicit TcxComboBox(TComponent* AOwner) : TcxCustomComboBox(AOwner) {}
  TcxComboBoxProperties* Properties() { return static_cast<TcxComboBoxProperties*>(TcxCustomEdit::Properties()); }
  // The same object as Properties returns, under a second name.
  TcxComboBoxProperties* GetProperties() { return Properties(); }
  static void Publish(TPublisher<TcxComboBox>& p);
};

// ---------------------------------------------------------------------------------
// The popup editor

class TcxCustomPopupEditProperties : public TcxCustomDropDownEditProperties {
  BRI_CLASS(TcxCustomPopupEditProperties, TcxCustomDropDownEditProperties)
 public:
  explicit TcxCustomPopupEditProperties(TPersistent* AOwner);
  ~TcxCustomPopupEditProperties() override;
  void Assign(TPersistent* Source) override;

  TControl* PopupControl() const { return popupControl_; }
  // The control is referred to, not created here, so it can be destroyed while these settings
  // still point to it. The notificator is there for that case: with a stale pointer CanDropDown
  // would still answer true and the popup would try to show a control that is gone.
  void SetPopupControl(TControl* Value);

  TClass GetEditClass() override;
  TClass GetPopupWindowClass() override { return TcxPopupEditPopupWindow::StaticClass(); }
  bool ShowsLookupListInPopup() override { return false; }
  bool PopupCapturesFocus() override { return true; }

 private:
  TControl* popupControl_ = nullptr;
  TcxFreeNotificator* notificator_ = nullptr;
};

class TcxPopupEditProperties : public TcxCustomPopupEditProperties {
  BRI_CLASS(TcxPopupEditProperties, TcxCustomPopupEditProperties)
 public:
  explicit TcxPopupEditProperties(TPersistent* AOwner);
  static void Publish(TPublisher<TcxPopupEditProperties>& p);
};

// Borrows the application's control for the time the popup is open. The control's place and look
// are saved before it goes into the popup and given back afterwards, so it can live on a form of
// its own the rest of the time.
class TcxCustomPopupEdit : public TcxCustomDropDownEdit {
  BRI_CLASS(TcxCustomPopupEdit, TcxCustomDropDownEdit)
 public:
  explicit TcxCustomPopupEdit(TComponent* AOwner) : TcxCustomDropDownEdit(AOwner) {}
  // The teardown has to start here. Once a base class destructor runs, C++ virtual calls no longer
  // reach this class's overrides, so the BeforeDestruction declared below would be passed over.
  ~TcxCustomPopupEdit() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  TcxCustomPopupEditProperties* ActiveProperties() {
    return static_cast<TcxCustomPopupEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomPopupEditProperties* Properties() {
    return static_cast<TcxCustomPopupEditProperties*>(TcxCustomEdit::Properties());
  }

  // Without a control in the settings there is nothing to show, so the answer is false. The
  // settings in effect are asked each time, so assigning a control later is enough to change it.
  bool CanDropDown() override { return ActiveProperties()->PopupControl() != nullptr; }
  void DoInitPopup() override;
  void InitializePopup() override;
  void CalculatePopupSize(TSize& ASize) override;
  void SetPopupClientBounds(const TRect& ARect) override;
  TWinControl* GetPopupFocusedControl() override;
  void AfterPopupClosed(TObject* Sender) override;
  // Must name TcxPopupEditProperties or a descendant, because TcxPopupEdit inherits this method
  // and casts its settings to that class.
  TClass GetPropertiesClass() override;
  // Counterpart of SavePopupControlState. The state has to be saved before the control is moved
  // into the popup; saved later, it would record the popup's own parent and bounds, and restoring
  // would leave the control there.
  virtual void RestorePopupControl();
  virtual void SavePopupControlState();

 private:
  // Kept apart from the settings' PopupControl, which can be assigned anew while the popup is
  // open. What has to be put back is the control that was actually moved, together with the values
  // below that were read from it.
  TControl* savedControl_ = nullptr;
  TAlign savedAlign_ = alNone;
  TRect savedBounds_;
  TWinControl* savedParent_ = nullptr;
  bool savedVisible_ = false;
  // A border style belongs to forms, so this value has a meaning only when the borrowed control is
  // a form. For other controls it stays at its initial bsSizeable.
  TFormBorderStyle savedBorderStyle_ = bsSizeable;
};

class TcxPopupEdit : public TcxCustomPopupEdit {
  BRI_CLASS(TcxPopupEdit, TcxCustomPopupEdit)
 public:
  explicit TcxPopupEdit(TComponent* AOwner) : TcxCustomPopupEdit(AOwner) {}
  TcxPopupEditProperties* Properties() { return static_cast<TcxPopupEditProperties*>(TcxCustomEdit::Properties()); }
  TcxPopupEditProperties* GetProperties() { return Properties(); }
  static void Publish(TPublisher<TcxPopupEdit>& p);
};
