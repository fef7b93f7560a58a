// Standard controls on the platform's control windows: labels, edits and memos, buttons,
// check boxes and radio buttons, list boxes, combo boxes, scroll bars, group boxes and
// static texts.
#pragma once

#include "platform/core/owned.h"
#include "platform/vcl/controls.h"

#include <vector>

// Forward declarations are enough because the controls below hold these types through pointers or
// TOwned. The memo, list box and combo box declare their destructors without a body, so the owned
// strings can be destroyed where the full types are known.
class TStrings;
class TStringList;

// The order follows the platform's check values: BST_UNCHECKED is 0, BST_CHECKED 1 and
// BST_INDETERMINATE 2. Reordering the names would break a conversion by number.
BRI_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
BRI_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
BRI_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
BRI_ENUM(TOwnerDrawStateFlag, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
         odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
// The kinds follow SB_HORZ (0) and SB_VERT (1), and the scroll codes below run in the order of the
// platform's SB_ codes, from SB_LINEUP (0) to SB_ENDSCROLL (8). Keep both orders.
BRI_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
BRI_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)
BRI_ENUM(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)

using TDrawItemEvent = TEvent<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, int Index, int& Height)>;
using TLBGetDataEvent = TEvent<void(TWinControl* Control, int Index, AnsiString& Data)>;
using TLBGetDataObjectEvent = TEvent<void(TWinControl* Control, int Index, TObject*& DataObject)>;
using TLBFindDataEvent = TEvent<int(TWinControl* Control, AnsiString FindString)>;
using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// The owner-draw state of a DRAWITEMSTRUCT.
TOwnerDrawState OwnerDrawStateOf(UINT ItemState);

// ---------------------------------------------------------------------------------

class TCustomGroupBox : public TCustomControl {
  BRI_CLASS(TCustomGroupBox, TCustomControl)
 public:
  explicit TCustomGroupBox(TComponent* AOwner);
  // CMDialogChar is not virtual, so a descendant that wants other handling must override Dispatch;
  // redeclaring the handler would not replace it for calls made from this class. The same holds
  // for the CM, CN and WM handlers of the other controls here.
  void Dispatch(TMessage& Message) override;

 protected:
  void AdjustClientRect(TRect& Rect) override;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void CMDialogChar(TMessage& Message);
};

// The publishing classes add no state of their own. Publish sits here and not in the TCustom base,
// so another descendant of the base can choose its own set of published properties.
class TGroupBox : public TCustomGroupBox {
  BRI_CLASS(TGroupBox, TCustomGroupBox)
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
  static void Publish(TPublisher<TGroupBox>& p);
};

// ---------------------------------------------------------------------------------

class TCustomLabel : public TGraphicControl {
  BRI_CLASS(TCustomLabel, TGraphicControl)
 public:
  explicit TCustomLabel(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  // The label has no auto-size field of its own: the setting belongs to the base class, and the
  // override exists because switching it on can change the label's bounds.
  void SetAutoSize(bool v) override;
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* v);
  // Transparency has no field. It is the inverse of csOpaque in controlStyle_: with csOpaque in
  // the set this returns false, so code that edits controlStyle_ directly also changes this
  // property.
  bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
  void SetTransparent(bool v);

 protected:
  // A descendant can override this to show a text other than the caption without changing Caption
  // itself.
  virtual AnsiString GetLabelText() { return Caption(); }
  // Draws the caption into Rect with DrawText flags; with DT_CALCRECT it measures.
  virtual void DoDrawText(TRect& Rect, UINT Flags);
  // The space a label needs depends on its text, font, wrapping and accelerator handling, so a
  // change to one of them makes an automatic size stale.
  virtual void AdjustBounds();
  void Paint() override;
  // Runs after the properties have been read from a stream. Before that, caption, font and
  // wrapping may be only partly set, and a size measured from them would be wrong.
  void Loaded() override;
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);

 private:
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  // With this on, an ampersand marks the accelerator: "&Save" appears as "Save" with the S
  // underlined. With it off, the ampersand is an ordinary character and is drawn.
  bool showAccelChar_ = true;
  // A plain reference to a control this label does not own. Notification is where a component
  // learns that another is being removed, and the pointer has to be cleared there or it would
  // dangle.
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  BRI_CLASS(TLabel, TCustomLabel)
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
  static void Publish(TPublisher<TLabel>& p);
};

// ---------------------------------------------------------------------------------

class TCustomEdit : public TWinControl {
  BRI_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  // Zero does not mean an empty text: the platform's edit control reads a limit of zero as its own
  // built-in maximum.
  int MaxLength() const { return maxLength_; }
  virtual void SetMaxLength(int v);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char v);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool AutoSelect() const { return autoSelect_; }
  // This stores the flag and leaves the current selection alone, so a change shows up the next
  // time the flag is consulted.
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  void SetAutoSize(bool v) override;
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool v);
  // The edit window keeps a modify flag of its own, which is lost when the window is destroyed.
  // modified_ is the storage outside the window that can carry the value across.
  bool Modified();
  void SetModified(bool v);
  bool CanUndo();

  // Byte positions in the text (a double-byte character counts two).
  virtual int SelStart();
  virtual void SetSelStart(int v);
  // Counted in bytes like SelStart. In a text of one double-byte character followed by two
  // single-byte ones, selecting the last two gives a start of 2 and a length of 2, although only
  // one character precedes them.
  virtual int SelLength();
  virtual void SetSelLength(int v);
  virtual AnsiString SelText();
  virtual void SetSelText(const AnsiString& v);
  void SelectAll();
  void ClearSelection();
  void Undo();
  void ClearUndo();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  virtual void Clear();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void Change();
  void UpdateHeight();
  void AdjustHeight();
  // Descendants can read this but not set it, since creating_ is private and has no setter. It
  // separates the time of window creation from later changes.
  bool Creating() const { return creating_; }
  // ReadOnly() reports readOnly_, so after this call the property and the window can disagree
  // until the caller restores the window's state.
  void SetReadOnlyQuiet(bool v);  // the window's read-only state alone

  // The platform sends an edit's notifications to its parent window as WM_COMMAND; the parent
  // hands them back to the control, and they arrive here.
  void CNCommand(TWMCommand& Message);
  void CMEnter(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  void WMSetFont(TMessage& Message);
  void WMContextMenu(TWMContextMenu& Message);

 private:
  int maxLength_ = 0;
  // Zero means that the text is shown as typed; another value is the character displayed in place
  // of each one entered.
  char passwordChar_ = 0;
  TEditCharCase charCase_ = ecNormal;
  bool readOnly_ = false;
  bool autoSelect_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  bool hideSelection_ = true;
  bool oemConvert_ = false;
  bool modified_ = false;
  bool creating_ = false;
};

class TEdit : public TCustomEdit {
  BRI_CLASS(TEdit, TCustomEdit)
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  static void Publish(TPublisher<TEdit>& p);
};

// ---------------------------------------------------------------------------------

class TCustomMemo : public TCustomEdit {
  BRI_CLASS(TCustomMemo, TCustomEdit)
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;
  void Dispatch(TMessage& Message) override;

  // The lines of the text; bound to the window while it exists.
  TStrings* Lines() const { return lines_.get(); }
  void SetLines(TStrings* v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  bool WordWrap() const { return wordWrap_; }
  // A multiline edit takes wrapping from its creation styles, where horizontal scrolling turns it
  // off. CreateParams therefore has to weigh wordWrap_ together with scrollBars_ and alignment_.
  void SetWordWrap(bool v);
  bool WantReturns() const { return wantReturns_; }
  // This and SetWantTabs store a flag and touch no window, so they work before the handle exists
  // and apply to the keys that come afterwards.
  void SetWantReturns(bool v) { wantReturns_ = v; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool v) { wantTabs_ = v; }
  // Line and column of the caret.
  TPoint CaretPos();
  void SetCaretPos(const TPoint& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyPress(char& Key) override;
  // The answer to this message decides whether keys such as Tab and Enter reach the memo or serve
  // dialog navigation, so it has to agree with wantTabs_ and wantReturns_.
  void WMGetDlgCode(TMessage& Message);

 private:
  // Owned by the memo. Lines() hands out the bare pointer, so a caller must not delete it or keep
  // it longer than the memo.
  TOwned<TStrings> lines_;
  TAlignment alignment_ = taLeftJustify;
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
};

class TMemo : public TCustomMemo {
  BRI_CLASS(TMemo, TCustomMemo)
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
  static void Publish(TPublisher<TMemo>& p);
};

// ---------------------------------------------------------------------------------

class TButtonControl : public TWinControl {
  BRI_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* AOwner);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  // A non-virtual front for GetChecked, so descendants override that one. A button kind that
  // overrides neither GetChecked nor SetChecked reads as false and ignores writes, which lets code
  // treat all button kinds alike.
  bool Checked() { return GetChecked(); }
  virtual bool GetChecked() { return false; }
  virtual void SetChecked(bool) {}

 protected:
  bool ClicksDisabled() const { return clicksDisabled_; }
  // A plain flag, not a counter. If two nested pieces of code both set it, the inner one's reset
  // also ends the outer one's protection; save the old value and restore it when nesting is
  // possible.
  void SetClicksDisabled(bool v) { clicksDisabled_ = v; }
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

 private:
  bool clicksDisabled_ = false;
  bool wordWrap_ = false;
};

class TButton : public TButtonControl {
  BRI_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void Click() override;

  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  bool Default() const { return default_; }
  void SetDefault(bool v);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  // Whether Enter clicks this button now: it has the focus, or it is the default
  // button and the focus is on a control that is not a button.
  bool Active() const { return active_; }
  static void Publish(TPublisher<TButton>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The look is passed in and not read from default_, because the button drawn as default changes
  // with the focus while the Default property stays as it was set.
  virtual void SetButtonStyle(bool ADefault);
  void CNCommand(TWMCommand& Message);
  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  // Whether this button is active can change when the focus moves between two other controls, so
  // active_ has to be worked out on focus changes that do not involve this button as well.
  void CMFocusChanged(TMessage& Message);

 private:
  bool default_ = false;
  bool cancel_ = false;
  // Separate from default_. If D is the default button and the focus moves to button B, B is
  // active and D is not, though D.Default() stays true; when the focus moves on to an edit, D is
  // active again.
  bool active_ = false;
  // mrNone is the value that does not end a modal form, so a button left at the default does not
  // close its dialog through this property.
  TModalResult modalResult_ = mrNone;
};

// Whether a CM_DIALOGKEY or CM_DIALOGCHAR clicks a push button: Enter when the button is
// active, Escape when it cancels (neither with a shift key), or its accelerator; only a
// button that can take the focus is clicked.
bool ClickedByDialogKey(TWinControl* Button, const TMessage& M, bool Active, bool Cancel);

class TCustomCheckBox : public TButtonControl {
  BRI_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  // Grayed counts as not checked, so two states read as false. Copying Checked back onto the same
  // box loses information: cbGrayed reads as false, and SetChecked(false) then sets cbUnchecked.
  // Use State and SetState to preserve all three.
  bool GetChecked() override { return state_ == cbChecked; }
  void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  // Turning this off does not alter state_, so a box that is already grayed stays grayed until its
  // state is next changed.
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);
  void Click() override;

 protected:
  virtual void Toggle();
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void CNCommand(TWMCommand& Message);
  void CMDialogChar(TMessage& Message);

 private:
  // State() answers from this field and not from the window, so it works without a handle. A new
  // window starts unchecked, so CreateWnd has to pass the state on after each creation.
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TLeftRight alignment_ = lrRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  BRI_CLASS(TCheckBox, TCustomCheckBox)
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
  static void Publish(TPublisher<TCheckBox>& p);
};

class TRadioButton : public TButtonControl {
  BRI_CLASS(TRadioButton, TButtonControl)
 public:
  explicit TRadioButton(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  bool GetChecked() override { return checked_; }
  void SetChecked(bool v) override;
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight v);
  static void Publish(TPublisher<TRadioButton>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void CNCommand(TWMCommand& Message);
  void CMDialogChar(TMessage& Message);

 private:
  // Holds this button's state alone. No field links it to the other buttons of its group, so
  // keeping just one checked takes work on the siblings when this one is turned on.
  bool checked_ = false;
  TLeftRight alignment_ = lrRightJustify;
};

// ---------------------------------------------------------------------------------

class TCustomListBox : public TWinControl {
  BRI_CLASS(TCustomListBox, TWinControl)
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  void Dispatch(TMessage& Message) override;

  // The items; bound to the window while it exists.
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v);
  // Virtual styles store no items, so their number comes from count_; for the other styles it is
  // the number of real items.
  int Count();
  void SetCount(int v);  // virtual styles: the number of items OnData serves
  int ItemIndex();
  void SetItemIndex(int v);
  bool Selected(int Index);
  void SetSelected(int Index, bool v);
  int SelCount();
  int TopIndex();
  void SetTopIndex(int v);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool v);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  int ItemHeight();
  void SetItemHeight(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  // Kept for the controls that publish it; items are drawn without tab stops here.
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int v) { tabWidth_ = v; }
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool v) { autoComplete_ = v; }
  TCanvas* Canvas() const { return canvas_.get(); }

  int ItemAtPos(const TPoint& Pos, bool Existing);
  TRect ItemRect(int Index);
  void Clear();
  void ClearSelection();
  void SelectAll();
  void DeleteSelected();

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  TLBGetDataEvent OnData;
  TLBGetDataObjectEvent OnDataObject;
  TLBFindDataEvent OnDataFind;

  // Both virtual styles qualify, with or without custom drawing. Text, objects and searches are
  // then served on demand by DoGetData, DoGetDataObject and DoFindData, which a descendant can
  // override instead of assigning the events.
  bool IsVirtual() const { return style_ == lbVirtual || style_ == lbVirtualOwnerDraw; }

 protected:
  // The object behind Items() needs the private storage and the protected data methods, so that
  // one string list interface can serve the window, the saved copy and the virtual styles.
  friend class TListBoxStrings;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The platform's list box keeps items, selection and scroll position inside its window, and they
  // vanish with it. This is the last point at which they can be copied to saved_ and the pending
  // fields, from which CreateWnd can restore them.
  void DestroyWnd() override;
  void KeyPress(char& Key) override;
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  virtual AnsiString DoGetData(int Index);
  virtual TObject* DoGetDataObject(int Index);
  virtual int DoFindData(const AnsiString& Data);
  void CNCommand(TWMCommand& Message);
  void CNDrawItem(TWMDrawItem& Message);
  // For fixed-height owner drawing the platform asks once, while the window is still being
  // created; for variable height it asks for each item. The handler must therefore not rely on a
  // finished window.
  void CNMeasureItem(TWMMeasureItem& Message);
  void WMLButtonDown(TWMMouse& Message);
  void CMFontChanged(TMessage& Message);

 private:
  void ResetContent();
  int ListIndex(int v);

  TOwned<TStrings> items_;
  TOwned<TStringList> saved_;  // items while there is no window
  TOwned<TCanvas> canvas_;
  TListBoxStyle style_ = lbStandard;
  bool sorted_ = false;
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  int itemHeight_ = 16;
  int columns_ = 0;
  bool integralHeight_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  int tabWidth_ = 0;
  bool autoComplete_ = true;
  int count_ = 0;          // virtual styles
  // -1 stands for no item, so it cannot be confused with the first item, whose index is 0.
  int pendingIndex_ = -1;  // ItemIndex set before the window exists
  int pendingTop_ = 0;
  // One flag per item, for the selections that a single index cannot hold. The vector may be
  // shorter than the list, and its operator[] checks no range, so compare an index with size()
  // first.
  std::vector<bool> pendingSel_;
  AnsiString filter_;
  // Unsigned, so elapsed time by subtraction stays right when a millisecond tick count wraps: from
  // 0xFFFFFFF0 to 0x00000010 gives 32. Comparing the two values directly would fail there.
  DWORD lastTime_ = 0;
};

class TListBox : public TCustomListBox {
  BRI_CLASS(TListBox, TCustomListBox)
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
  static void Publish(TPublisher<TListBox>& p);
};

// ---------------------------------------------------------------------------------

class TCustomComboBox : public TWinControl {
  BRI_CLASS(TCustomComboBox, TWinControl)
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  // Runs before the destructors, while the object is whole and virtual calls still reach the
  // overrides of descendants. Inside ~TCustomComboBox those parts are already gone.
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  // The focus is on the combo or on one of its parts.
  bool Focused() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v);
  int ItemIndex();
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  int DropDownCount() const { return dropDownCount_; }
  // Stored without touching the window, so the count can be set at any time and does not by itself
  // resize a list that is open.
  void SetDropDownCount(int v) { dropDownCount_ = v; }
  bool DroppedDown();
  void SetDroppedDown(bool v);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool v) { autoComplete_ = v; }
  // Kept for the controls that publish it; the list here closes as the platform's does.
  bool AutoCloseUp() const { return autoCloseUp_; }
  void SetAutoCloseUp(bool v) { autoCloseUp_ = v; }
  bool AutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(bool v) { autoDropDown_ = v; }
  int ItemHeight();
  void SetItemHeight(int v);
  int SelStart();
  void SetSelStart(int v);
  int SelLength();
  void SetSelLength(int v);
  AnsiString SelText();
  void SetSelText(const AnsiString& v);
  void SelectAll();
  void Clear();
  TCanvas* Canvas() const { return canvas_.get(); }
  // Null until the window and its parts exist, and the styles without an edit part have no edit
  // window to report. Callers must test for null, and must not keep the handle across a recreation
  // of the combo.
  HWND EditHandle() const { return editHandle_; }
  HWND ListHandle() const { return listHandle_; }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  friend class TComboBoxStrings;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyPress(char& Key) override;
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  // Messages of the edit part (csDropDown, csSimple), on their way to its window.
  virtual void EditWndProc(TMessage& Message);
  void CNCommand(TWMCommand& Message);
  void CNDrawItem(TWMDrawItem& Message);
  void CNMeasureItem(TWMMeasureItem& Message);
  // Asks whether the control wants a key such as Enter or Escape before the form uses it. An open
  // list needs both keys, to accept or abandon a choice, ahead of the form's default and cancel
  // buttons.
  void CMWantSpecialKey(TMessage& Message);
  void CMFontChanged(TMessage& Message);

 private:
  // Static because the platform calls a window procedure as a plain function, without an object.
  // The combo has to be found from hwnd before the message can go to its EditWndProc.
  static LRESULT EditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleChildMessage(TMessage& Message, bool FromEdit);
  // Chooses the first item that begins with AnItem (completing an edit part's text).
  bool SelectItem(const AnsiString& AnItem);

  TOwned<TStrings> items_;
  TOwned<TStringList> saved_;
  TOwned<TCanvas> canvas_;
  TComboBoxStyle style_ = csDropDown;
  int maxLength_ = 0;
  int dropDownCount_ = 8;
  bool sorted_ = false;
  TEditCharCase charCase_ = ecNormal;
  bool autoComplete_ = true;
  bool autoCloseUp_ = false;
  bool autoDropDown_ = false;
  int itemHeight_ = 16;
  // The one pending selection value needed: a combo box has at most one chosen item, so it has no
  // counterpart to the list box's pendingSel_.
  int pendingIndex_ = -1;
  HWND editHandle_ = nullptr;
  HWND listHandle_ = nullptr;
  // The edit part's procedure from before it was subclassed, to be called through CallWindowProc
  // for messages not handled here. It belongs to the current editHandle_, so the two must be set
  // and dropped together.
  WNDPROC defEditProc_ = nullptr;
  AnsiString filter_;
  DWORD lastTime_ = 0;
};

class TComboBox : public TCustomComboBox {
  BRI_CLASS(TComboBox, TCustomComboBox)
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
  static void Publish(TPublisher<TComboBox>& p);
};

// ---------------------------------------------------------------------------------

class TScrollBar : public TWinControl {
  BRI_CLASS(TScrollBar, TWinControl)
 public:
  explicit TScrollBar(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind v);
  int Min() const { return min_; }
  // The single setters pass the other two current values to SetParams, so their order matters.
  // Moving 0..100 to 200..300 by SetMin(200) first asks for 200..100 and raises. Call SetMax(300)
  // first when moving up, SetMin first when moving down, or SetParams with all values at once.
  void SetMin(int v) { SetParams(position_, v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(position_, min_, v); }
  int Position() const { return position_; }
  void SetPosition(int v) { SetParams(v, min_, max_); }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v);
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int v) { smallChange_ = v; }
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int v) { largeChange_ = v; }
  // Raises EInvalidOperation "Scrollbar property out of range" when Max < Min.
  void SetParams(int APosition, int AMin, int AMax);

  TNotifyEvent OnChange;
  // ScrollPos is passed by reference, so a handler can replace the position the user asked for
  // with another one.
  TScrollEvent OnScroll;
  static void Publish(TPublisher<TScrollBar>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Change();
  virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
  // The scroll message itself carries a thumb position of just 16 bits. For ranges beyond that,
  // the full position has to be read from the window.
  void DoScroll(TWMScroll& Message);

 private:
  // With a page size the platform stops the thumb early, so that the last page ends at the
  // maximum: the highest position is max - (page - 1). For 0..100 with a page of 11 that is 90;
  // with a page of 0 it is 100.
  int MaxPosition() const;
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0;
  int smallChange_ = 1, largeChange_ = 1;
};

// ---------------------------------------------------------------------------------

class TCustomStaticText : public TWinControl {
  BRI_CLASS(TCustomStaticText, TWinControl)
 public:
  explicit TCustomStaticText(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TStaticBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TStaticBorderStyle v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* v);
  void SetAutoSize(bool v) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Loaded() override;
  // Not virtual, unlike the label's method of the same name, so a descendant cannot change how
  // this class sizes itself by redeclaring it.
  void AdjustBounds();
  void CMDialogChar(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);

 private:
  TAlignment alignment_ = taLeftJustify;
  TStaticBorderStyle borderStyle_ = sbsNone;
  bool showAccelChar_ = true;
  // Not owned, as in the label: Notification has to clear it when the control it points to is
  // removed.
  TWinControl* focusControl_ = nullptr;
};

class TStaticText : public TCustomStaticText {
  BRI_CLASS(TStaticText, TCustomStaticText)
 public:
  explicit TStaticText(TComponent* AOwner) : TCustomStaticText(AOwner) {}
  static void Publish(TPublisher<TStaticText>& p);
};

// ---------------------------------------------------------------------------------

// Publishes the look every standard control shares: Color, Font and their parent flags,
// ParentColor with the default the class's constructor gives it.
template <class C>
void PublishControlLook(TPublisher<C>& p, bool ParentColorDefault) {
  // A color that follows the parent is not stored, since a saved copy would be fixed at the
  // parent's color of that moment. The unchecked cast requires C to derive from TControl.
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Stored([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  // A value equal to the default can be left out when saving, so the argument must match what the
  // constructor sets. If the constructor left false and true were passed here, a control set to
  // true would be omitted and come back false.
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(ParentColorDefault);
  // The default is fixed here for all callers, so a class using this template must leave
  // ParentFont true in its constructor.
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
}

// The framework's resource texts of this unit.
extern const char* const SScrollBarRange;  // "Scrollbar property out of range"

// Registration is an explicit call, not an effect of including this header, and it has to happen
// before one of these classes is looked up by name.
void RegisterStdCtrlsClasses();
