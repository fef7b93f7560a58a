// The framed combo box: the platform combo box with its own key search, a custom frame
// and drop button (flat or themed), state colours, read-only mode, a cue text,
// Tab-on-Enter, a computed drop-down width, selection events and item values.
#pragma once

#include "framed/rzframing.h"
#include "platform/vcl/stdctrls.h"

class TStringList;
class TTimer;

using TRzDeleteComboItemEvent = TEvent<void(TObject* Sender, void* Item)>;

// Wraps the platform combo box. Messages enter through Dispatch, whose handlers mostly let the
// platform act first and then add painting, state or events. Focus and mouse feed two flags
// through SetMouseOverFrame; FrameIsHot and PaintFrame read them to choose the look. Read-only
// mode is enforced in several places, among them the edit part, the mouse and the wheel, so a new
// way of input needs its own check.
class TRzCustomComboBox : public TRzFramedControl<TCustomComboBox> {
  BRI_CLASS(TRzCustomComboBox, TCustomComboBox)
 public:
  explicit TRzCustomComboBox(TComponent* AOwner);
  ~TRzCustomComboBox() override;
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void Loaded() override;
  // The combo box or its edit part has the focus (kept from CM_ENTER and CM_EXIT).
  bool Focused() override { return focused_; }

  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool v) { autoComplete_ = v; }
  bool AllowEdit() const { return allowEdit_; }
  void SetAllowEdit(bool v) { allowEdit_ = v; }
  bool BeepOnInvalidKey() const { return beepOnInvalidKey_; }
  void SetBeepOnInvalidKey(bool v) { beepOnInvalidKey_ = v; }
  bool FlatButtons() const { return flatButtons_; }
  virtual void SetFlatButtons(bool v);
  TColor FlatButtonColor() const { return flatButtonColor_; }
  virtual void SetFlatButtonColor(TColor v);
  bool KeepSearchCase() const { return keepSearchCase_; }
  void SetKeepSearchCase(bool v) { keepSearchCase_ = v; }
  int DropDownWidth() const { return dropDownWidth_; }
  // Takes effect at the next opening of the list; 0 or less has the width computed from the items.
  void SetDropDownWidth(int v) { dropDownWidth_ = v; }
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool v);
  AnsiString TextHint() const { return textHint_; }
  void SetTextHint(const AnsiString& v);
  // The width last sent as the drop-down list's width.
  int ListWidth() const { return listWidth_; }
  // What was typed so far for the key search.
  const AnsiString& SearchString() const { return searchString_; }
  // The timer stays the property of this control; callers must not free it.
  TTimer* SearchTimer() const { return searchTimer_; }
  // Focus or mouse alone is enough, but only while hot tracking is on.
  bool FrameIsHot() const { return frameHotTrack_ && (inControl_ || overControl_); }
  virtual int FindItem(const AnsiString& Text);
  virtual int IndexOfItem(const AnsiString& Text);
  virtual void SetTextWithoutAutoComplete(const AnsiString& Text);

  // Item is the data pointer of the item being deleted, not its text or index. It is raised only
  // for items that have data, which gives the handler the chance to release it.
  TRzDeleteComboItemEvent OnDeleteItem;
  TNotifyEvent OnMatch;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  // Raised on leaving the control, for the csDropDown style with a text that is not empty and
  // matches no item.
  TNotifyEvent OnNotInList;
  TNotifyEvent OnSelEndCancel;
  TNotifyEvent OnSelEndOk;

 protected:
  // Which is 1 for the mouse and another value, here 0, for the focus.
  virtual void SetMouseOverFrame(int Which, bool Value);
  void FrameChanged() override { Invalidate(); }
  void FrameVisibleChanged() override;
  bool IsReadOnlyNow() override { return readOnly_; }
  virtual void InvalidKeyPressed();
  virtual void SelectSearchMatch(const AnsiString& Text, TMessage& Message);
  virtual bool AutoCompleteText(const AnsiString& Text, TMessage& Message);
  virtual void DoDeleteItem(void* Item);
  virtual void ApplyCueBanner();
  virtual void DoMatch();
  virtual void DoNotInList();
  virtual void DoSelEndCancel();
  virtual void DoSelEndOk();

  void CreateWnd() override;
  void KeyPress(char& Key) override;
  void DropDown() override;
  void CloseUp() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void EditWndProc(TMessage& Message) override;

  void WMKeyDown(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMPaint(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMDeleteItem(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void CNCommand(TMessage& Message);
  void CNDrawItem(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

  // Turned on when the user confirms a choice in the list, just before OnSelEndOk.
  bool textSet_ = false;
  bool inSearch_ = false;

 private:
  bool ListStyleChar(TMessage& Message);
  bool BackspaceInEdit(TMessage& Message);
  void SearchTimerExpired(TObject* Sender);
  void PaintFrame();

  bool autoComplete_ = true;
  bool allowEdit_ = true;
  bool beepOnInvalidKey_ = true;
  bool flatButtons_ = false;
  TColor flatButtonColor_ = clBtnFace;
  bool keepSearchCase_ = false;
  AnsiString searchString_;
  int dropDownWidth_ = 0;
  int searching_ = 0;
  char pendingLead_ = 0;
  TTimer* searchTimer_;
  bool tabOnEnter_ = false;
  bool enterTyped_ = false;
  bool readOnly_ = false;
  bool systemKey_ = false;
  AnsiString textHint_;
  // Bound to a device context only while PaintFrame runs; outside of it the canvas has no handle
  // to draw on.
  TCanvas* frameCanvas_;
  // True between CM_ENTER and CM_EXIT, whereas overControl_ follows the mouse.
  bool inControl_ = false;
  bool overControl_ = false;
  bool focusRect_ = true;
  bool focused_ = false;
  // Stays 0 until the list is first opened. It holds the width really sent, whereas dropDownWidth_
  // holds the wish.
  int listWidth_ = 0;
  bool creatingWnd_ = false;
};

// Adds a list of values that runs parallel to the items by index, so that a shown text can stand
// for another stored one. User choices arrive through Click and Change, edits of the list through
// ValuesChanged, and all of them end in SetValue. Two flags keep these paths from calling each
// other in circles.
class TRzComboBox : public TRzCustomComboBox {
  BRI_CLASS(TRzComboBox, TRzCustomComboBox)
 public:
  explicit TRzComboBox(TComponent* AOwner);
  ~TRzComboBox() override;

  TStrings* Values() const;
  virtual void SetValues(TStrings* v);
  // The value of the current item: its Values line when one is set, else the text.
  AnsiString Value() { return GetValue(); }
  virtual AnsiString GetValue();
  virtual void SetValue(const AnsiString& Value);
  virtual AnsiString GetItemValue(int Index);
  // ItemHeight changes only for the owner-drawn styles.
  void SetItemHeight(int v);
  void Click() override;
  static void Publish(TPublisher<TRzComboBox>& p);

 protected:
  void Change() override;

 private:
  void ValuesChanged(TObject* Sender);
  // The value last set, used to skip repeated assignments. GetValue does not read it but works
  // from the current item or text.
  AnsiString value_;
  // Owned by the control and freed in the destructor. It may be shorter than the item list, as
  // missing lines fall back to the item text.
  TStringList* values_;
  bool inSetValue_ = false;
  // On only while ValuesChanged runs: it lets SetValue repeat an equal value and silences Change.
  bool forceSetValue_ = false;
};
