// The data-aware edit control of the grid toolkit: a masked edit bound to a field (or
// unbound) with a strip of edit buttons at its right edge, an image at its left edge, a
// drop-down list of recently used values, its own painting of aligned text and of a
// missing required value, tool tips for text too long to show, and an in-place mode in
// which a grid hosts it. The date-time, combo-box and number editors derive from it.
#pragma once

#include "grid/base/dropdowns.h"
#include "grid/base/editbuttons.h"
#include "grid/base/popuplists.h"
#include "grid/base/toolctrls.h"
#include "grid/base/tooltipswindow.h"
#include "grid/editors/fielddatalinkeh.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/mask.h"

#include <utility>
#include <vector>

class TCustomImageList;
class TShape;
class TControlCanvas;
class TReader;
class TWriter;

// The message an edit image sends its editor to re-create the window, and the one the
// drop-down editors post to themselves after a drop-down closed.
constexpr UINT WM_RECREATEEDIT_EH = WM_USER + 101;
constexpr UINT WM_DROPDOWNCLOSED_EH = WM_USER + 102;

using TOnCheckDrawRequiredStateEventEh = TEvent<void(TObject* Sender, bool& DrawState)>;
using TGetImageIndexEventEh = TEvent<void(TObject* Sender, int& ImageIndex)>;

// The host of an in-place editor (a grid): it may refuse editing, hands out its last
// press, previews the editor's messages and keys.
struct IInplaceEditHolderEh : IInterface {
  virtual bool HolderAllowsEdit(TWinControl* Editor) = 0;
  // The screen point and message time of the host's last press; answers whether it had one.
  virtual bool HolderMouseDownInfo(TPoint& Pos, LONG& Time) = 0;
  // A non-zero Result ends the editor's own handling.
  virtual void HolderWndProc(TWinControl* Editor, TMessage& Message) = 0;
  virtual void HolderKeyDown(TWinControl* Editor, Word& Key, TShiftState Shift) = 0;
  virtual void HolderKeyPress(TWinControl* Editor, char& Key) = 0;
  virtual void HolderKeyUp(TWinControl* Editor, Word& Key, TShiftState Shift) = 0;
};

// What a host sets on an editor without knowing its class.
struct IHostedEditorEh : IInterface {
  virtual TFont* HostedFont() = 0;
  virtual void HostedSetHolder(TWinControl* Holder) = 0;
  virtual void HostedSetBorderStyle(TBorderStyle Value) = 0;
  virtual void HostedSetFont(TFont* Value) = 0;
  virtual void HostedSetColor(TColor Value) = 0;
  virtual void HostedSetKeyPress(const TKeyPressEvent& Value) = 0;
  virtual void HostedSetExit(const TNotifyEvent& Value) = 0;
};

// The image at the left edge of an editor.
class TEditImageEh : public TPersistent {
  BRI_CLASS(TEditImageEh, TPersistent)
 public:
  explicit TEditImageEh(TWinControl* AEditor) : editor_(AEditor) {}
  void Assign(TPersistent* Source) override;

  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // 0: the image list's width.
  int Width() const { return width_; }
  void SetWidth(int Value);
  bool UseImageHeight() const { return useImageHeight_; }
  void SetUseImageHeight(bool Value);

  static void Publish(TPublisher<TEditImageEh>& p);

 private:
  void Relayout();
  TWinControl* editor_;
  TCustomImageList* images_ = nullptr;
  int imageIndex_ = -1;
  bool visible_ = false;
  int width_ = 0;
  bool useImageHeight_ = true;
};

class TCustomDBEditEh : public TCustomMaskEdit, public IDropDownOwnerEh, public IHostedEditorEh {
  BRI_CLASS(TCustomDBEditEh, TCustomMaskEdit)
 public:
  explicit TCustomDBEditEh(TComponent* AOwner);
  ~TCustomDBEditEh() override;
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;
  void SetAutoSize(bool Value) override;
  void SetFocus() override;
  bool ExecuteAction(TBasicAction* Action);
  bool UpdateAction(TBasicAction* Action);

  // ---- value and text
  AnsiString Text() { return GetText(); }
  void SetText(const AnsiString& Value);
  Variant Value() { return ReadValue(); }
  void SetValue(const Variant& Value) { AssignValue(Value); }
  void Clear() override;
  AnsiString DataField() { return DataFieldName(); }
  void SetDataField(const AnsiString& Value) { BindDataField(Value); }
  TDataSource* DataSource() { return BoundDataSource(); }
  void SetDataSource(TDataSource* Value) { BindDataSource(Value); }
  TField* Field() const { return dataLink_->Field(); }
  TFieldDataLinkEh* DataLink() const { return dataLink_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // Whether the inner edit takes typing now (apart from the ReadOnly property).
  bool InnerReadOnly() const { return TCustomEdit::ReadOnly(); }

  // ---- layout and look
  TAlignment Alignment();
  void SetAlignment(TAlignment Value);
  bool AlignmentAssigned() const { return alignmentAssigned_; }
  bool AlwaysShowBorder() const { return alwaysShowBorder_; }
  void SetAlwaysShowBorder(bool Value);
  TEditMask EditMask() const { return TCustomMaskEdit::EditMask(); }
  void SetEditMask(const TEditMask& Value);
  bool EditMaskAssigned() const { return editMaskAssigned_; }
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  bool HighlightRequired() const { return highlightRequired_; }
  void SetHighlightRequired(bool Value);
  TCustomImageList* Images() const { return editImage_->Images(); }
  void SetImages(TCustomImageList* Value);
  TEditImageEh* EditImage() const { return editImage_; }
  void SetEditImage(TEditImageEh* Value) { editImage_->Assign(Value); }
  char PasswordChar() const { return TCustomEdit::PasswordChar(); }
  void SetPasswordChar(char Value);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value);
  bool Tooltips() const { return tooltips_; }
  void SetTooltips(bool Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  // Designing, focused, under the mouse or AlwaysShowBorder.
  bool BorderActive() const { return borderActive_; }

  // ---- buttons
  TEditButtonEh* EditButton() const { return editButton_; }
  void SetEditButton(TEditButtonEh* Value) { editButton_->Assign(Value); }
  TEditButtonsEh* EditButtons() const { return editButtons_; }
  void SetEditButtons(TEditButtonsEh* Value) { editButtons_->Assign(Value); }
  // The control of the main button (pair 0) and of extra button i (pair i + 1).
  TEditButtonControlEh* ButtonControl(int Pair) const;
  TShape* ButtonLine(int Pair) const;
  int ButtonPairCount() const { return static_cast<int>(buttonPairs_.size()); }
  int ButtonStripWidth() const { return buttonStripWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  TButtonClickEventEh OnButtonClick;
  TButtonDownEventEh OnButtonDown;

  // ---- geometry
  TRect ButtonAreaRect();
  TRect ImageAreaRect();
  TRect PaintTextRect();
  TPoint TextMargins();
  int ImageWidth() const { return imageWidth_; }
  bool TextExceedsArea();

  // ---- recently used values
  TMRUListEh* MRUList() const { return mruList_; }
  void SetMRUList(TMRUListEh* Value) { mruList_->Assign(Value); }
  TPopupListboxEh* MRUListControl();
  bool MRUListControlCreated() const { return mruListControl_ != nullptr; }

  // ---- in-place mode
  TWinControl* InplaceEditHolder() const { return inplaceEditHolder_; }
  void SetInplaceEditHolder(TWinControl* Value);
  bool InplaceMode() const { return inplaceMode_; }
  void PlaceAt(const TRect& R);
  void MoveInPlace(const TRect& R, bool Redraw);
  void HideInPlace();
  bool Visible();
  void SetVisible(bool Value);

  // ---- events and state
  TOnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  const TGetImageIndexEventEh& OnGetImageIndex() const { return onGetImageIndex_; }
  void SetOnGetImageIndex(const TGetImageIndexEventEh& Value);
  TUpdateDataEventEh OnUpdateData;
  // The whole character of the WM_CHAR in progress (both bytes of a double-byte one).
  const AnsiString& LastCharText() const { return lastCharText_; }
  bool DroppedDown() const { return droppedDown_; }
  bool Posting() const { return posting_; }
  bool UnboundTextStored();
  bool UnboundValueStored();

  // ---- IDropDownOwnerEh
  void CloseUp(bool Accept) override { FinishDropDown(Accept); }

  // ---- IHostedEditorEh
  TFont* HostedFont() override { return Font(); }
  void HostedSetHolder(TWinControl* Holder) override { SetInplaceEditHolder(Holder); }
  void HostedSetBorderStyle(TBorderStyle Value) override { SetBorderStyle(Value); }
  void HostedSetFont(TFont* Value) override { SetFont(Value); }
  void HostedSetColor(TColor Value) override { SetColor(Value); }
  void HostedSetKeyPress(const TKeyPressEvent& Value) override { OnKeyPress = Value; }
  void HostedSetExit(const TNotifyEvent& Value) override { OnExit = Value; }

  // ---- Parts the editor makes: its data link, edit buttons, image and MRU list
  virtual TFieldDataLinkEh* CreateDataLink();
  virtual bool CanUseButtons();
  virtual TEditButtonEh* NewEditButton();
  virtual TEditButtonControlEh* NewEditButtonControl();
  virtual TEditButtonsEh* NewEditButtons();
  virtual TEditImageEh* NewEditImage();
  virtual TPopupListboxEh* NewMRUListControl();

  // ---- The field: binding, what it shows and how the value goes to it
  virtual bool IsUnbound();
  virtual void BindDataField(const AnsiString& Name);
  virtual void BindDataSource(TDataSource* Source);
  virtual AnsiString DataFieldName();
  virtual TDataSource* BoundDataSource();
  virtual TAlignment FieldAlignment();
  virtual AnsiString FieldEditMask();
  virtual void ApplyFieldSizeLimit();
  virtual void LinkActiveChanged(TObject* Sender);
  virtual void FieldDataChanged();
  virtual void EditingStateChanged(TObject* Sender);
  virtual void RefreshReadOnlyState();
  virtual Variant ReadValue();
  virtual AnsiString ReplicaDisplayText();
  virtual void AssignValue(const Variant& Value);
  virtual void StoreValue(const Variant& Value);
  virtual void PostEditorValue();
  virtual void CommitToField(TObject* Sender);

  // ---- Typing and the text
  virtual bool CharAllowed(char Ch);
  virtual void PutText(const AnsiString& Text);
  virtual void TextEditedByUser();
  virtual void FocusStateChanged(bool Focused);

  // ---- The edit buttons and the drop-down they open
  virtual void HandleButtonClick(TObject* Sender);
  virtual void HandleButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void HandleButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  virtual void HandleButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DropDownFromButton(bool LowerHalf);
  virtual void OpenDropDown();
  virtual void FinishDropDown(bool Accept);
  virtual void MatchMRUItem(const AnsiString& ItemText, bool& Accept);
  virtual void MRUDropDownResized(TObject* Sender);

  // ---- The look: height, text area, image, hint and the required-field mark
  virtual void FitHeightToFont();
  virtual void ApplyAutoSizeStyle();
  virtual void TextAreaRect(TRect& R);
  virtual int BaseImageIndex();
  virtual void RecomputeImageIndex();
  virtual void SyncShowHint();
  virtual void PaintRequiredHighlight(TCanvas* Canvas);

  // The data link's OnDataChange: FieldDataChanged, then the button states.
  void ReloadFromLink(TObject* Sender = nullptr);
  void ApplyButtonStates();
  void UpdateButtonStrip();
  void ApplyTextRect();
  void UpdateBorderState();

  // What every editor class publishes; the value, text, mask, password and word-wrap
  // settings each class publishes itself.
  static void Publish(TPublisher<TCustomDBEditEh>& p);

 protected:
  void Loaded() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  void ValidateEdit() override;
  void Reset() override;
  bool EditCanModify() override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

  // Editors that step their value (date elements, items, numbers) by the wheel, the
  // arrow keys and an up-down main button.
  virtual bool StepsValue() { return false; }
  virtual void StepValueBy(bool /*Up*/) {}
  // Steps by the wheel without shift keys, when the editor may be edited now.
  bool WheelStep(bool Up, TShiftState Shift);
  // The main button is an up-down button.
  bool UpDownMainButton() const;
  // The drop-down window a descendant shows now (calendar, list, calculator), or null:
  // it takes Enter, Esc and the wheel, and closes when the focus or the mouse go
  // elsewhere.
  virtual TWinControl* ShownDropDown() { return nullptr; }
  // A cancel-mode from the editor itself closes the drop-down too.
  virtual bool EditorCancelCloses() { return false; }

  // Replaces the main button with one from NewEditButton (a descendant's constructor
  // calls it once its own kind of button can be made).
  void InstallEditButton();
  // Streams Value (for the classes that publish it): only an unbound, non-Null value.
  void DefineValueProperty(TFiler* Filer);
  // The inner edit's own settings, apart from the properties of the same names.
  void SetInnerEditMask(const AnsiString& Mask) { TCustomMaskEdit::SetEditMask(Mask); }
  void SetInnerReadOnly(bool Value) { TCustomEdit::SetReadOnly(Value); }
  // The base key-down handling (for descendants that run it after their own).
  void EditKeyDown(Word& Key, TShiftState Shift);
  // Runs the assignment of a text or a value the way a Text or Value write does.
  void AssignThrough(const std::function<void()>& Put);
  void RunUpdateDataEvent(bool& Handled);
  void AdjustMaskCaret();
  void SetDroppedDown(bool Value) { droppedDown_ = Value; }
  bool NoClickCloseUp() const { return noClickCloseUp_; }
  void SetNoClickCloseUp(bool Value) { noClickCloseUp_ = Value; }
  bool FocusedFlag() const { return focused_; }
  IInplaceEditHolderEh* Holder() const { return holder_; }
  // The canvas of the control's own painting and measuring.
  TControlCanvas* EditCanvas();
  // The control's button whose ShortCut is the key with shift, or null.
  TEditButtonControlEh* ButtonByShortCut(int ShortCut);
  // Pops the menu of a button up below its control.
  void PopupButtonMenu(TPopupMenu* Menu, TEditButtonControlEh* Control);
  // Mouse messages in the button and image areas are not the inner edit's.
  bool MouseOverButtonsOrImage(const TMessage& Message);

  // Message handlers.
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMCancelMode(TCMCancelMode& Message);
  void CMWantSpecialKey(TMessage& Message);
  void CMHintShow(TMessage& Message);
  void CMMouseWheel(TCMMouseWheel& Message);
  void WMChar(TWMKey& Message);
  void WMKillFocus(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMLButtonDown(TWMMouse& Message);
  void WMPaint(TWMPaint& Message);

 private:
  void ButtonChanged(TObject* Sender);
  void MRUDropDown(TObject* Sender);
  void MRUCloseUp(TObject* Sender, bool Accept);
  void MRUMatch(const AnsiString& ItemText, bool& Accept) { MatchMRUItem(ItemText, Accept); }
  void MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void CloseMRUList(bool Accept);
  void PlaceMRUList();
  bool RouteMRUMessage(TMessage& Message);
  bool IsInside(TControl* Sender, TWinControl* Container);
  void ReleaseChildCapture();
  void PaintEditImage(HDC DC);
  void SelfPaint(HDC DC);
  void ReadEditMask(TReader* Reader);
  void WriteEditMask(TWriter* Writer);
  void ReadValueProp(TReader* Reader);
  void WriteValueProp(TWriter* Writer);

  TFieldDataLinkEh* dataLink_ = nullptr;
  TEditButtonEh* editButton_ = nullptr;
  TEditButtonsEh* editButtons_ = nullptr;
  TEditImageEh* editImage_ = nullptr;
  TMRUListEh* mruList_ = nullptr;
  TPopupListboxEh* mruListControl_ = nullptr;
  TControlCanvas* canvas_ = nullptr;
  std::vector<std::pair<TShape*, TEditButtonControlEh*>> buttonPairs_;
  TWinControl* inplaceEditHolder_ = nullptr;
  IInplaceEditHolderEh* holder_ = nullptr;
  TGetImageIndexEventEh onGetImageIndex_;
  AnsiString lastCharText_;
  TAlignment alignment_ = taLeftJustify;
  int buttonStripWidth_ = 0;
  int buttonHeight_ = 0;
  int imageWidth_ = 0;
  bool alignmentAssigned_ = false;
  bool editMaskAssigned_ = false;
  bool alwaysShowBorder_ = false;
  bool flat_ = false;
  bool highlightRequired_ = false;
  bool readOnly_ = false;
  bool showHint_ = false;
  bool tooltips_ = false;
  bool wordWrap_ = false;
  bool borderActive_ = false;
  bool posting_ = false;
  bool droppedDown_ = false;
  bool focused_ = false;
  bool inplaceMode_ = false;
  bool mouseAbove_ = false;
  bool noClickCloseUp_ = false;
  bool userTextChanged_ = false;
};

// The edit control as forms place it.
class TDBEditEh : public TCustomDBEditEh {
  BRI_CLASS(TDBEditEh, TCustomDBEditEh)
 public:
  explicit TDBEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {}
  static void Publish(TPublisher<TDBEditEh>& p);
};

// ---------------------------------------------------------------------------------
// Number texts

// True when Text holds only the locale's decimal separator, digits, signs and E and
// converts to a number; a sign alone is 0.
bool NumberTextToFloat(const AnsiString& Text, long double& Value);
// The integer part of a number text with the locale's thousand separators put in.
AnsiString GroupThousands(const AnsiString& Text, bool Group);
// ",#." and as many zeros as the locale's money decimals.
AnsiString DefaultNumberDisplayFormat();

// Registers the editor classes for form resources (once) and sets the flat button width.
void RegisterDBCtrlsEhClasses();
