// Drop-down editors: opening and closing the popup by keys, mouse, typing and focus,
// accepting its value, remembering its size; the combo box and the popup editor.
#include "cx/editors/text/cxDropDownEdit.h"

#include "cx/base/cxScrollBar.h"
#include "cx/base/dxUxTheme.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

namespace {

void InitCxDropDownEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxComboBoxProperties::StaticClass(),
                                        GetTranslatedResString(&cxSEditComboBoxDescription));
  GetEditPropertiesRegistry()->AddClass(TcxPopupEditProperties::StaticClass(),
                                        GetTranslatedResString(&cxSEditPopupEditDescription));
}

// Fires a properties event of the editor's own properties, then of its repository item's.
template <class F>
void FireOwnThenRepository(TcxCustomEdit* AEdit, F AFire) {
  // The editor's own properties fire first, then the repository item's, so handlers on both run
  // for one event. A value passed by reference travels through both, and the item's handler sees
  // what the editor's own handler left in it.
  AFire(static_cast<TcxCustomDropDownEditProperties*>(AEdit->Properties()));
  // An item of another editor kind fails the cast and is passed over without an error.
  if (TcxEditRepositoryItem* item = AEdit->RepositoryItem())
    if (auto* p = dynamic_cast<TcxCustomDropDownEditProperties*>(item->Properties())) AFire(p);
}

}  // namespace

BRI_REGISTER_UNIT({10, 6}, {"cxDropDownEdit", &InitCxDropDownEdit, nullptr});

// ---------------------------------------------------------------------------------
// TcxCustomDropDownEditProperties

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner) {
  // The constructor adds one button of kind bkDown, so a new properties object starts with
  // something to open the popup by.
  Buttons()->Add()->SetKind(bkDown);
}

TClass TcxCustomDropDownEditProperties::GetEditClass() { return TcxCustomDropDownEdit::StaticClass(); }

TcxCustomEditViewDataClass TcxCustomDropDownEditProperties::GetViewDataClass() {
  return EditViewDataClassOf<TcxCustomDropDownEditViewData>();
}

// Looks the index up afresh at each call and answers null when it falls outside the button
// collection. Callers must test the result, since the buttons can be deleted or the index moved at
// run time.
TcxEditButton* TcxCustomDropDownEditProperties::DropDownButton() {
  const int i = GetDropDownButtonIndex();
  return i >= 0 && i < Buttons()->Count() ? Buttons()->Items(i) : nullptr;
}

// Keeps a button's kind in step with its picture. A button with a non-empty glyph becomes bkGlyph;
// one without falls back to bkDown, but only if it was bkGlyph, so a kind such as an ellipsis
// chosen by the user stays.
void TcxCustomDropDownEditProperties::ApplyGlyphRule(TcxEditButton* AButton) {
  if (!AButton) return;
  TBitmap* glyph = AButton->HasGlyph() ? AButton->Glyph() : nullptr;
  const bool usable = glyph && !glyph->Empty();
  if (usable) AButton->SetKind(bkGlyph);
  else if (AButton->Kind() == bkGlyph) AButton->SetKind(bkDown);
}

TBitmap* TcxCustomDropDownEditProperties::ButtonGlyph() {
  TcxEditButton* button = DropDownButton();
  return button ? button->Glyph() : nullptr;
}

void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* Value) {
  TcxEditButton* button = DropDownButton();
  if (!button) return;
  button->SetGlyph(Value);
  ApplyGlyphRule(button);
}

// Moves the glyph along with the role of drop-down button: the old button loses the picture and
// the new one takes it over.
void TcxCustomDropDownEditProperties::SetDropDownButtonIndex(int Value) {
  TcxEditButton* old = DropDownButton();
  // A private copy is needed because the old button's glyph is cleared below before the new button
  // receives the picture.
  TOwned<TBitmap> glyph(new TBitmap);
  if (old && old->HasGlyph()) glyph->Assign(old->Glyph());
  dropDownButtonIndex_ = Value;
  TcxEditButton* now = DropDownButton();
  // Equal pointers mean nothing to move. That also covers the case where both the old and the new
  // index are out of range and both lookups gave null.
  if (old == now) return;
  if (old) {
    old->SetGlyph(nullptr);
    ApplyGlyphRule(old);
  }
  if (now) {
    now->SetGlyph(glyph.get());
    now->SetKind(bkGlyph);
  }
}

// Applies the glyph rule before the change is passed on. Setting a button's kind may report a
// change back to this method, and changing_ makes such a nested call return at once.
void TcxCustomDropDownEditProperties::Changed() {
  if (changing_) return;
  changing_ = true;
  {
    auto done = Finally([this] { changing_ = false; });
    ApplyGlyphRule(DropDownButton());
  }
  // Runs after the guard is cleared, so a change made in response to this notification is handled
  // in full and not swallowed.
  TcxCustomMaskEditProperties::Changed();
}

// Like the three setters below, an equal value returns early, so that reloading the same settings
// does not make the editors refresh.
void TcxCustomDropDownEditProperties::SetPopupAlignment(TAlignment Value) {
  if (popupAlignment_ == Value) return;
  popupAlignment_ = Value;
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupClientEdge(bool Value) {
  if (popupClientEdge_ == Value) return;
  popupClientEdge_ = Value;
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSizeable(bool Value) {
  if (popupSizeable_ == Value) return;
  popupSizeable_ = Value;
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSysPanelStyle(bool Value) {
  if (popupSysPanelStyle_ == Value) return;
  popupSysPanelStyle_ = Value;
  Changed();
}

// The height never drops below the minimum: with a minimum of 100, a value of 50 is stored as 100.
// A 0, which FitToControls of the combo popup reads as "as high as the content", therefore
// survives only while the minimum is 0. No Changed is sent; SetupPopupWindow reads the value at
// the next set-up.
void TcxCustomDropDownEditProperties::SetPopupHeight(int Value) { popupHeight_ = std::max(Value, popupMinHeight_); }

// Raising the minimum lifts the stored height with it, but lowering it does not bring the earlier
// height back: height 50 under a new minimum of 100 becomes 100 and stays 100 when the minimum
// returns to 0.
void TcxCustomDropDownEditProperties::SetPopupMinHeight(int Value) {
  popupMinHeight_ = std::max(Value, 0);
  SetPopupHeight(popupHeight_);
}

void TcxCustomDropDownEditProperties::SetPopupMinWidth(int Value) {
  popupMinWidth_ = std::max(Value, 0);
  SetPopupWidth(popupWidth_);
}

// Unlike the height, a zero width bypasses the minimum. With a minimum of 100, a value of 40
// becomes 100, while 0 and -5 both become 0.
void TcxCustomDropDownEditProperties::SetPopupWidth(int Value) {
  // 0 means the editor's width.
  popupWidth_ = Value <= 0 ? 0 : std::max(Value, popupMinWidth_);
}

void TcxCustomDropDownEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomDropDownEditProperties*>(Source);
  if (!src) {
    TcxCustomMaskEditProperties::Assign(Source);
    return;
  }
  // Holds the update open over all the assignments below; the Finally closes it on an exception as
  // well.
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomMaskEditProperties::Assign(Source);
  // Comes after the base Assign and writes to the button that this object's own index names, which
  // may be no button at all; then the glyph is dropped.
  SetButtonGlyph(src->ButtonGlyph());
  immediateDropDown_ = src->immediateDropDown_;
  immediatePopup_ = src->immediatePopup_;
  SetPopupAlignment(src->popupAlignment_);
  popupAutoSize_ = src->popupAutoSize_;
  SetPopupClientEdge(src->popupClientEdge_);
  // Minimums and sizes go straight into the fields. Through SetPopupMinHeight the target's old
  // height would first be measured against the new minimum.
  popupMinHeight_ = src->popupMinHeight_;
  popupMinWidth_ = src->popupMinWidth_;
  popupHeight_ = src->popupHeight_;
  SetPopupSizeable(src->popupSizeable_);
  SetPopupSysPanelStyle(src->popupSysPanelStyle_);
  popupWidth_ = src->popupWidth_;
  postPopupValueOnTab_ = src->postPopupValueOnTab_;
  // The handlers are copied too, so events of the target call the same handlers as those of the
  // source.
  OnCloseQuery = src->OnCloseQuery;
  OnCloseUp = src->OnCloseUp;
  OnInitPopup = src->OnInitPopup;
  OnPopup = src->OnPopup;
}

// ---------------------------------------------------------------------------------
// View data and inner edit

TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData(TcxCustomEditProperties* AProperties,
                                                             TcxCustomEditStyle* AStyle, bool AInPlace)
    : TcxCustomTextEditViewData(As<TcxCustomDropDownEditProperties>(AProperties), AStyle, AInPlace) {}

// Lets the text view data do the whole calculation, then decides on the selection bar. A focused
// fixed-list editor shows the bar while its popup is closed and loses it when the popup opens or
// when incremental search has marked part of the text.
void TcxCustomDropDownEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                              TShiftState AShift, TcxCustomEditViewInfo* AViewInfo,
                                              bool AIsMouseEvent) {
  TcxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  if (!vi) return;
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(Edit);
  const bool highlight = edit && edit->FindSelection() && GetDropDownProperties()->IncrementalSearch();
  vi->DrawSelectionBar =
      EditingMode() == temFixedList && Focused && !vi->Transparent && !IsPopupOpen && !vi->SelectedLook && !highlight;
}

// While the popup is open and the editor is hot, the drop-down button is kept out of hot tracking;
// the other buttons still react to the mouse.
bool TcxCustomDropDownEditViewData::CanHotTrackButton(TcxCustomEditViewInfo* /*AViewInfo*/, int AButtonVisibleIndex) {
  return !(IsHotAndPopup && AButtonVisibleIndex == GetDropDownProperties()->GetDropDownButtonIndex());
}

void TcxCustomDropDownInnerEdit::WndProc(TMessage& Message) {
  auto* owner = dynamic_cast<TcxCustomDropDownEdit*>(Owner());
  if (Message.Msg == CM_HINTSHOW && owner && owner->HasPopupWindow()) {
    // In the VCL a non-zero result to CM_HINTSHOW cancels the hint, which would otherwise appear
    // over or beside the open popup.
    Message.Result = 1;
    return;
  }
  TcxCustomInnerTextEdit::WndProc(Message);
  // On release of Alt, without Shift or Ctrl held, the WM_CHAR messages already queued for this
  // window are thrown away, so they do not end up as text in the editor. GetKeyState is negative
  // while a key is down.
  if ((Message.Msg == WM_KEYUP || Message.Msg == WM_SYSKEYUP) && Message.WParam == VK_MENU && HandleAllocated() &&
      GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
    MSG msg;
    while (PeekMessage(&msg, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {}
  }
}

// ---------------------------------------------------------------------------------
// TcxCustomDropDownEdit

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TPersistent* AEdit)
    : TcxLookAndFeel(nullptr), edit_(dynamic_cast<TcxCustomDropDownEdit*>(AEdit)) {
  // Records the starting values that the first Refresh compares against.
  SaveCurrentValues();
}

// An in-place editor follows its style's look. A standalone one has the kind derived from how its
// first button is drawn, so popup and button match: a btsHotFlat button gives lfFlat. With no
// buttons, or a style not listed, the answer is lfStandard.
TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::ResolveKind() const {
  if (!edit_) return TcxLookAndFeel::ResolveKind();
  if (edit_->IsInplace()) return edit_->GetStyle()->LookAndFeel()->Kind();
  TcxCustomEditViewInfo* vi = edit_->EditViewInfo();
  if (vi->ButtonCount() == 0) return lfStandard;
  switch (vi->ButtonViewInfos[0]->Style) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

bool TcxEditPopupControlLookAndFeel::ResolveNativeStyle() const {
  return edit_ ? edit_->EditViewInfo()->NativeStyle : TcxLookAndFeel::ResolveNativeStyle();
}

// The differences must be reported before the current values are saved; in the other order there
// would be nothing left to compare.
void TcxEditPopupControlLookAndFeel::Refresh() {
  NotifyDifferences();
  SaveCurrentValues();
}

TcxCustomDropDownEdit::TcxCustomDropDownEdit(TComponent* AOwner) : TcxCustomMaskEdit(AOwner) {
  popupLookAndFeel_ = new TcxEditPopupControlLookAndFeel(this);
  popupLookAndFeel_->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { Hook245(); };
}

void TcxCustomDropDownEdit::ContainerStyleChanged(TObject* Sender) {
  // The null test matters during destruction, where the look-and-feel is freed before the popup
  // window. Without a window handle there is nothing on screen to refresh.
  if (HandleAllocated() && popupLookAndFeel_) popupLookAndFeel_->Refresh();
  TcxCustomMaskEdit::ContainerStyleChanged(Sender);
}

void TcxCustomDropDownEdit::BeforeDestruction() {
  // The popup is closed while the editor is still a complete object, because the closing events
  // call back into its virtual methods.
  if (popupWindow_ && popupWindow_->IsOpen()) popupWindow_->ClosePopup();
  TcxCustomMaskEdit::BeforeDestruction();
}

TcxCustomDropDownEdit::~TcxCustomDropDownEdit() {
  BeforeDestructionOnce();
  FreeAndNil(popupLookAndFeel_);
  FreeAndNil(popupWindow_);
}

// The window is made once and kept for the editor's lifetime; later openings only configure it
// again. Its class comes from the properties active at this moment, so later properties do not
// change the class of an existing window.
void TcxCustomDropDownEdit::CreatePopupWindow() {
  if (popupWindow_) return;
  TcxCustomDropDownEditProperties* properties = ActiveProperties();
  popupWindow_ = As<TcxCustomEditPopupWindow>(properties->GetPopupWindowClass()->NewInstance(this));
  popupWindow_->SetCaptureFocus(properties->PopupCapturesFocus());
  popupWindow_->SetTopMostWithOwner(!IsInplace());
  // These handlers tie the window back to the editor: the window can ask for leave to close, and
  // reports its showing and closing. They are bound to this object, so the window must not outlive
  // it; the destructor frees it.
  popupWindow_->OnCloseQuery = TCloseQueryEvent(this, &TcxCustomDropDownEdit::PopupClosingRequested);
  popupWindow_->OnClosed = TNotifyEvent(this, &TcxCustomDropDownEdit::PopupClosedHandler);
  popupWindow_->OnShowed = TNotifyEvent(this, &TcxCustomDropDownEdit::PopupShownHandler);
  popupWindow_->OnClosing = TNotifyEvent(this, &TcxCustomDropDownEdit::Hook9A);
  popupWindow_->OnShowing = TNotifyEvent(this, &TcxCustomDropDownEdit::Hook99);
}

// Closing through this setter discards the choice in the list, since CloseUp is called with false.
void TcxCustomDropDownEdit::SetDroppedDown(bool Value) {
  if (Value == HasPopupWindow()) return;
  if (Value) DropDown();
  else CloseUp(false);
}

void TcxCustomDropDownEdit::DoInitPopup() {
  FireOwnThenRepository(this, [this](TcxCustomDropDownEditProperties* p) {
    if (p->OnInitPopup) p->OnInitPopup(this);
  });
}

void TcxCustomDropDownEdit::DoPopup() {
  FireOwnThenRepository(this, [this](TcxCustomDropDownEditProperties* p) {
    if (p->OnPopup) p->OnPopup(this);
  });
}

// Null unless the editor works with lookup data and also shows the lookup list in the popup. Code
// that concerns the popup's content asks here; code that needs the current item even without a
// list asks GetLookupDataIntf.
IcxTextEditLookupData* TcxCustomDropDownEdit::GetPopupLookupData() {
  return UsesLookup() && ActiveProperties()->ShowsLookupListInPopup() ? GetLookupDataIntf() : nullptr;
}

// The control that should receive the keys while the popup is open: the list if the popup captures
// the focus, the inner edit otherwise. The result can be null, and callers test for that.
TWinControl* TcxCustomDropDownEdit::GetPopupFocusedControl() {
  if (IcxTextEditLookupData* lookup = GetPopupLookupData(); lookup && ActiveProperties()->PopupCapturesFocus())
    if (TWinControl* list = lookup->GetListControl()) return list;
  return InnerEdit() ? InnerEdit()->GetControl() : nullptr;
}

// The result is in the parent's coordinates, because the content rectangle is shifted by Left and
// Top. CalculatePopupSize of the combo box turns it into screen coordinates before comparing it
// with the work area.
TRect TcxCustomDropDownEdit::GetPopupOwnerBounds() {
  TRect r;
  GetContentBounds(r);
  OffsetRect(r, Left(), Top());
  // A shadowed editor is taken as 3 pixels wider, the same amount that CalculatePopupSize sets
  // aside for the popup's shadow.
  if (EditViewInfo()->Shadow) r.Right += 3;
  return r;
}

TcxLookAndFeelKind TcxCustomDropDownEdit::GetPopupLookAndFeelKind() {
  // The kind depends on how the button is drawn at present, so it is refreshed before it is read.
  popupLookAndFeel_->Refresh();
  return popupLookAndFeel_->Kind();
}

void TcxCustomDropDownEdit::InitializeLookupList() {
  IcxTextEditLookupData* lookup = GetPopupLookupData();
  // The list is built into the popup window, so the window has to exist first. At design time no
  // list is made.
  if (!lookup || IsDesigning() || !popupWindow_) return;
  lookup->InitializeList(popupWindow_);
}

void TcxCustomDropDownEdit::SetupPopupWindow() {
  TcxCustomDropDownEditProperties* properties = ActiveProperties();
  TcxCustomEditPopupWindow* p = popupWindow_;
  // Indexed by TAlignment, whose order is left, right, centre; taCenter has the value 2 and picks
  // phaCenter.
  static const TcxPopupHorzAlignment kAlign[] = {phaLeft, phaRight, phaCenter};
  p->SetAlignHorz(kAlign[properties->PopupAlignment()]);
  p->SetClientEdge(properties->PopupClientEdge());
  p->SetMinHeight(properties->PopupMinHeight());
  p->SetMinWidth(properties->PopupMinWidth());
  p->SetAutoSizeFlag(properties->PopupAutoSize());
  p->SetSizeable(IsPopupSizeable());
  p->SetSysPanelStyle(properties->PopupSysPanelStyle());
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData());
  // An in-place editor serves many cells, so a size set by the user comes from the edit data
  // record and not from the shared properties. After the user drags such a popup to 300 by 150,
  // AfterPopupClosed stores those numbers and the next set-up reads them here.
  if (IsInplace() && IsPopupSizeable() && data && data->PopupSized) {
    p->SetPopupWidth(data->PopupWidth);
    p->SetPopupHeight(data->PopupHeight);
  } else {
    p->SetPopupWidth(properties->PopupWidth());
    p->SetPopupHeight(properties->PopupHeight());
  }
  auto* style = static_cast<TcxCustomEditStyle*>(GetStateStyle());
  p->SetBorderStyle(style->PopupBorderStyle());
  p->SetCloseButton(style->PopupFlag());
  p->SetNativeStyle(EditViewInfo()->NativeStyle);
  p->SetShadow(EditViewInfo()->Shadow);
}

void TcxCustomDropDownEdit::SetPopupClientBounds(const TRect& ARect) {
  if (IcxTextEditLookupData* lookup = GetPopupLookupData()) lookup->SetListBounds(ARect);
}

// Prepares the window from content to screen position. The order counts: the list must be filled
// before the window is fitted to it, and the size must be known before the position can be worked
// out. UpdateInnerEditState calls this again for an open popup when settings change.
void TcxCustomDropDownEdit::InitializePopup() {
  TcxCustomEditPopupWindow* p = popupWindow_;
  p->SetCaptureFocus(ActiveProperties()->PopupCapturesFocus());
  InitializeLookupList();
  SetupPopupWindow();
  p->FitToControls();
  TPoint position;
  p->CalculatePosition(position);
  p->FitSizeToWorkArea(position);
  // Width and Height are read only now, because fitting to the work area may have changed them
  // since FitToControls.
  p->SetBounds(position.X, position.Y, p->Width(), p->Height());
  p->Relayout();
  // Translucency is copied from the parent form on XP or newer only, so that the popup of a
  // half-transparent form looks like the form.
  if (!WindowsIsXPOrNewer()) return;
  if (TCustomForm* form = ::GetParentForm(this)) {
    p->SetAlphaBlend(form->AlphaBlend());
    p->SetAlphaBlendValue(form->AlphaBlendValue());
    p->SetTransparentColor(form->TransparentColor());
    p->SetTransparentColorValue(form->TransparentColorValue());
  }
}

void TcxCustomDropDownEdit::DropDown() {
  // The OnInitPopup handlers run before CanDropDown is asked, so a handler can fill an empty combo
  // list on demand and the popup still opens.
  DoInitPopup();
  if (!CanDropDown()) return;
  CreatePopupWindow();
  if (IcxTextEditLookupData* lookup = GetLookupDataIntf()) lookup->Hook12();
  InitializePopup();
  // The message below needs a real window to be posted to.
  popupWindow_->HandleNeeded();
  // The opening is posted, not carried out here, so DropDown returns before the window handles it.
  // The message carries the control to focus as a raw pointer, which must stay valid until then.
  // ValidateEdit removes such messages when the editor is done first.
  PostMessage(popupWindow_->Handle(), CM_POPUPDEFERRED, reinterpret_cast<WPARAM>(GetPopupFocusedControl()), 0);
}

void TcxCustomDropDownEdit::AfterPopupShown(TObject* /*Sender*/) {
  UpdateMouseStateAtCursor();
  popupWindow_->Relayout();
  DoPopup();
  PropertiesChanged(nullptr);
  IcxTextEditLookupData* lookup = GetPopupLookupData();
  // With incremental search the part after the caret is a completion, so only the text before
  // SelStart is passed on: "London" with the caret at 3 gives "Lon". The clamp keeps the caret
  // position within the text.
  if (lookup && FindSelection() && ActiveProperties()->ImmediateDropDown() &&
      ActiveProperties()->PopupCapturesFocus()) {
    AnsiString text;
    GetDisplayText(text);
    lookup->Hook13(text.substr(0, static_cast<size_t>(std::clamp(SelStart(), 0, static_cast<int>(text.size())))));
  }
  // Each opening starts with the flag clear, so the layout work above does not make
  // AfterPopupClosed store a size.
  sizedInThisPopup_ = false;
}

// Ends the popup. With AAccept the list's item is taken over and, if the properties ask for it,
// posted before the window closes; without it the window just closes. Change events stay locked
// until the method returns.
void TcxCustomDropDownEdit::CloseUp(bool AAccept) {
  if (!HasPopupWindow()) return;
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  if (AAccept) {
    if (IcxTextEditLookupData* lookup = GetLookupDataIntf()) {
      const Variant before = lookup->GetCurrentKeyValue();
      // Taking over the item writes to the editor's value; the lock covers that write and is
      // released even if SelectItem throws.
      LockEditValueChanging(true);
      {
        auto done = Finally([this] { LockEditValueChanging(false); });
        lookup->SelectItem();
      }
      // The click events fire only when the user has modified the editor and the key really
      // changed. Accepting the item that was already current stays silent.
      if (ModifiedAfterEnter() && !VariantsEqualAndSameType(before, lookup->GetCurrentKeyValue()))
        DoButtonClickAndClick();
    }
    // Posting happens at one of two moments: here, while the popup is still open, or in
    // AfterPopupClosed when PostAfterCloseMode is set. The opposite tests keep a value from being
    // posted twice.
    if (!ActiveProperties()->PostAfterCloseMode() && ActiveProperties()->ImmediatePost() && IsDataAvailable())
      PostEditValue(true);
  }
  popupWindow_->ClosePopup();
}

void TcxCustomDropDownEdit::PopupClosingRequested(TObject* /*Sender*/, bool& CanClose) {
  // Both handlers share CanClose, so the repository item's handler, which runs second, sees the
  // first answer and can overrule it.
  FireOwnThenRepository(this, [this, &CanClose](TcxCustomDropDownEditProperties* p) {
    if (p->OnCloseQuery) p->OnCloseQuery(this, CanClose);
  });
}

void TcxCustomDropDownEdit::AfterPopupClosed(TObject* /*Sender*/) {
  TcxCustomDropDownEditProperties* properties = ActiveProperties();
  // The window's size is stored only if the popup is sizeable and was sized during this opening.
  // Otherwise a size that merely came from fitting to the content would become fixed.
  if (properties->PopupSizeable() && sizedInThisPopup_) {
    if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData()); IsInplace() && data) {
      data->PopupSized = true;
      data->PopupWidth = popupWindow_->Width();
      data->PopupHeight = popupWindow_->Height();
    } else {
      Properties()->SetPopupWidth(popupWindow_->Width());
      Properties()->SetPopupHeight(popupWindow_->Height());
      // The next opening keeps the size the user gave, as an in-place editor's record does.
      keepUserSize_ = true;
    }
  }
  // A popup closed without accepting may leave another row selected in the list, so the selection
  // is brought up to date here.
  if (IcxTextEditLookupData* lookup = GetLookupDataIntf()) lookup->UpdateListSelection();
  if (EditingMode() == temFixedList) UpdateMouseStateAtCursor();
  FireOwnThenRepository(this, [this](TcxCustomDropDownEditProperties* p) {
    if (p->OnCloseUp) p->OnCloseUp(this);
  });
  LockChangeEvents(true);
  LockChangeEvents(false);
  // The second posting moment: the popup is already gone, and the value must pass validation
  // first.
  if (properties->PostAfterCloseMode() && properties->ImmediatePost() && IsDataAvailable() && ValidateEditValue(false))
    PostEditValue(false);
  Invalidate();
}

// While the popup is open the Windows focus may sit in its list, yet the editor still counts as
// focused and keeps its focused look.
bool TcxCustomDropDownEdit::Focused() { return TcxCustomMaskEdit::Focused() || HasPopupWindow(); }

// Alt+Up, Alt+Down and plain F4 toggle the popup, and closing this way accepts the value. Alt+F4
// is left alone because Windows uses it to close the window. Keys handled here are set to 0 so
// nothing further acts on them.
void TcxCustomDropDownEdit::HandleKeyDown(Word& Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  if (((Key == VK_UP || Key == VK_DOWN) && alt) || (Key == VK_F4 && !alt)) {
    if (HasPopupWindow()) CloseUp(true);
    else DropDown();
    Key = 0;
    return;
  }
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && HasPopupWindow()) {
    // The key press is followed by a character message; the flag is set before closing so that the
    // same Enter or Esc does not also act on the editor or its form.
    SetSwallowNextEnterOrEsc(true);
    const bool was = UserEditing();
    SetUserEditing(true);
    {
      auto restore = Finally([this, was] { SetUserEditing(was); });
      // Enter accepts only if DoEditing allows the change; Esc always discards.
      CloseUp(Key == VK_RETURN && DoEditing());
    }
    // An OnCloseQuery handler can refuse the closing. Then the popup is still open, the key is not
    // consumed and goes on to the base method.
    if (!HasPopupWindow()) {
      // A drag from the editor into the list may still hold the mouse capture, which Esc ends as
      // well.
      if (Key == VK_ESCAPE && GetCapture()) ReleaseCapture();
      Key = 0;
      return;
    }
  }
  TcxCustomMaskEdit::HandleKeyDown(Key, Shift);
}

void TcxCustomDropDownEdit::HandleKeyPress(char& Key) {
  TcxCustomDropDownEditProperties* properties = ActiveProperties();
  // The cast to unsigned char matters for characters above 127: 0xE9 is -23 as a signed char and
  // would fail the test. SendMessage, unlike PostMessage, returns only after WndProc has called
  // DropDown, so the popup window is prepared before the lines below look at it.
  if (static_cast<unsigned char>(Key) >= 32 && properties->ImmediateDropDown() && !HasPopupWindow() &&
      HandleAllocated())
    SendMessage(Handle(), CM_DROPDOWNBYPASTE, 0, 0);
  // A popup that captures the focus gets the typed character itself. Enter is excluded and stays
  // with the editor, and without a control to focus the character goes to the base method as
  // usual.
  if (properties->PopupCapturesFocus() && Key != '\r' && CanDropDown() && popupWindow_ && GetPopupFocusedControl() &&
      popupWindow_->HandleAllocated()) {
    // DropDown has already posted its opening message to the same window, so this one is queued
    // behind it and the first character is not lost.
    PostMessage(popupWindow_->Handle(), CM_SENDCHARTOFOCUSED, static_cast<Byte>(Key), 0);
    Key = 0;
    return;
  }
  TcxCustomMaskEdit::HandleKeyPress(Key);
}

void TcxCustomDropDownEdit::DoTabKey(TShiftState Shift) {
  // The value must be accepted before the focus moves on, because DoExit closes an open popup
  // without accepting.
  if (HasPopupWindow() && ActiveProperties()->PostPopupValueOnTab()) CloseUp(true);
  TcxCustomMaskEdit::DoTabKey(Shift);
}

// True means the character belongs to the editor itself, and ActivateByKey then does nothing more
// with it. False is answered when typing opens the popup and the popup captures the focus; Enter
// is still true in that case.
bool TcxCustomDropDownEdit::ShouldForwardChar(char AChar) {
  if (!ActiveProperties()->ImmediateDropDown()) return true;
  return !(ActiveProperties()->PopupCapturesFocus() && AChar != '\r');
}

void TcxCustomDropDownEdit::DoButtonDown(int AButtonVisibleIndex) {
  TcxCustomMaskEdit::DoButtonDown(AButtonVisibleIndex);
  // The button only opens here. Pressing it while the popup is open does not start a second
  // opening.
  if (AButtonVisibleIndex == ActiveProperties()->GetDropDownButtonIndex() && !HasPopupWindow()) DropDown();
}

void TcxCustomDropDownEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomMaskEdit::MouseDown(Button, Shift, X, Y);
  // A click on the text, outside the buttons, opens the popup if the properties want that.
  // hotAndPopup_ still tells that the popup was open under the mouse before the press, so the
  // click that closes a popup does not open it again.
  if (Button == mbLeft && !buttonMouse_ && GetButtonAtPos(TPoint{X, Y}) < 0 &&
      ActiveProperties()->OpensPopupOnClick() && !HasPopupWindow() && !hotAndPopup_ && Focused())
    DropDown();
}

bool TcxCustomDropDownEdit::UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift,
                                             bool AIsMouseEvent) {
  const bool result = TcxCustomMaskEdit::UpdateMouseState(P, AButtonCode, AShift, AIsMouseEvent);
  TcxCustomEditViewInfo* vi = EditViewInfo();
  // A button is held but no pressed button is recorded any more: the popup is closed and the
  // choice discarded.
  if (HasPopupWindow() && vi->ButtonHeldDown && vi->PressedButtonIndex == -1) CloseUp(false);
  // The flag is not updated while the left button is down, so MouseDown sees the state from before
  // the press.
  if (AIsMouseEvent && !(AButtonCode == 1 && GetKeyState(VK_LBUTTON) < 0))
    hotAndPopup_ = HasPopupWindow() && vi->CurrentState.Contains(cstHot);
  // The popup's kind is derived from the button's drawing style, which the update above may have
  // changed.
  if (popupLookAndFeel_) popupLookAndFeel_->Refresh();
  return result;
}

bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // The base method has the first say; the open list gets the wheel only if the base did not use
  // it.
  if (TcxCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  IcxTextEditLookupData* lookup = GetLookupDataIntf();
  if (!Hook219(1) || !HasPopupWindow() || !lookup || lookup->IsEmpty()) return false;
  TWinControl* list = lookup->GetListControl();
  if (!list) return false;
  // WM_MOUSEWHEEL carries the delta in the high word and the key flags, here none, in the low
  // word. The cast keeps the bits of a negative delta: -120 travels as 0xFF88.
  list->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WheelDelta)), 0);
  return true;
}

// An inactive in-place editor answers false. An active one with its popup closed answers true to
// source 1 alone, the value DoMouseWheel passes; with the popup open, or outside a container, the
// source does not matter.
bool TcxCustomDropDownEdit::Hook219(int ASource) {
  if (IsInplaceInactive()) return false;
  if (IsInplace() && !HasPopupWindow() && ASource != 1) return false;
  return true;
}

void TcxCustomDropDownEdit::FocusChanged() {
  TcxCustomMaskEdit::FocusChanged();
  // A popup that captures the focus takes it from the inner edit by design, so a focus change says
  // nothing about leaving the editor. In the other case the inner edit should keep the focus, and
  // losing it closes the popup.
  if (!HasPopupWindow() || ActiveProperties()->PopupCapturesFocus()) return;
  TWinControl* inner = InnerEdit() ? InnerEdit()->GetControl() : nullptr;
  const HWND focus = GetFocus();
  // A click into the popup's own list moves the focus there: that is no leaving.
  if (focus && popupWindow_->HandleAllocated() &&
      (focus == popupWindow_->Handle() || IsChildWindowOf(popupWindow_, focus)))
    return;
  if (inner && inner->HandleAllocated() && focus != inner->Handle()) CloseUp(false);
}

void TcxCustomDropDownEdit::DoExit() {
  // Leaving the editor discards an open choice; DoTabKey has accepted it beforehand where
  // PostPopupValueOnTab is set.
  if (HasPopupWindow()) CloseUp(false);
  TcxCustomMaskEdit::DoExit();
}

void TcxCustomDropDownEdit::DoStartDock(TDragDockObject*& DragObject) {
  // The popup is placed by screen coordinates, so it is closed before the editor starts to move.
  if (HasPopupWindow()) CloseUp(false);
  TcxCustomMaskEdit::DoStartDock(DragObject);
}

void TcxCustomDropDownEdit::ValidateEdit() {
  if (HasPopupWindow()) CloseUp(false);
  // Writes back to the record whether the user's size is to be kept, for ActivateInPlace to read
  // the next time.
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData())) data->PopupSized = keepUserSize_;
  TcxCustomMaskEdit::ValidateEdit();
  if (popupWindow_ && popupWindow_->HandleAllocated()) {
    MSG msg;
    // An opening that was posted but not yet handled is withdrawn; otherwise the popup would
    // appear after the editor has finished its work.
    while (PeekMessage(&msg, popupWindow_->Handle(), CM_POPUPDEFERRED, CM_POPUPDEFERRED, PM_REMOVE)) {}
  }
}

void TcxCustomDropDownEdit::UpdateInnerEditState(TObject* AProperties) {
  // Once sizing is switched off, the size the user gave before no longer counts.
  if (!ActiveProperties()->PopupSizeable()) keepUserSize_ = false;
  // An open popup is set up and placed again at once, so changed settings show without closing it.
  if (HasPopupWindow()) InitializePopup();
  TcxCustomMaskEdit::UpdateInnerEditState(AProperties);
}

// Resets the record to the size of the active properties and clears PopupSized, so
// SetupPopupWindow goes back to the properties' size.
void TcxCustomDropDownEdit::EndButtonPress() {
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(EditData())) {
    data->PopupSized = false;
    data->PopupWidth = ActiveProperties()->PopupWidth();
    data->PopupHeight = ActiveProperties()->PopupHeight();
  }
}

void TcxCustomDropDownEdit::ActivateInPlace(TcxCustomEditData*& AEditData) {
  TcxCustomMaskEdit::ActivateInPlace(AEditData);
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(AEditData);
  // Must be settled before the popup can open below, because the size of the popup depends on it.
  keepUserSize_ = data && data->PopupSized && ActiveProperties()->PopupSizeable();
  if (ActiveProperties()->ImmediatePopup()) DropDown();
}

void TcxCustomDropDownEdit::PasteFromClipboard() {
  AnsiString before;
  GetDisplayText(before);
  TcxCustomMaskEdit::PasteFromClipboard();
  AnsiString after;
  GetDisplayText(after);
  // Comparing the text before and after tells whether the paste changed anything. A paste of
  // identical text, or one that was refused, does not open the popup.
  if (before == after || !ActiveProperties()->ImmediateDropDown() || HasPopupWindow() || !HandleAllocated()) return;
  // Both messages are posted, so they are handled after the paste has fully finished, the opening
  // ahead of the matching with the list.
  PostMessage(Handle(), CM_DROPDOWNBYPASTE, 0, 0);
  if (GetLookupDataIntf()) PostMessage(Handle(), CM_SHOWPOPUPBYPASTE, 0, 0);
}

void TcxCustomDropDownEdit::ActivateByKey(char AKey, TcxCustomEditData*& AEditData) {
  TcxCustomMaskEdit::ActivateByKey(AKey, AEditData);
  TcxCustomDropDownEditProperties* properties = ActiveProperties();
  if (ShouldForwardChar(AKey)) return;
  // With ImmediatePopup the opening is ActivateInPlace's job, so the key does not open the popup
  // itself.
  if (static_cast<unsigned char>(AKey) >= 32 && properties->ImmediateDropDown() && !properties->ImmediatePopup())
    DropDown();
  if (CanDropDown() && GetPopupFocusedControl() && popupWindow_ && popupWindow_->HandleAllocated())
    PostMessage(popupWindow_->Handle(), CM_SENDCHARTOFOCUSED, static_cast<Byte>(AKey), 0);
}

bool TcxCustomDropDownEdit::IsClickKey(Word Key, TShiftState Shift) {
  if (TcxCustomMaskEdit::IsClickKey(Key, Shift)) return true;
  // With the popup of an in-place editor open, key combinations with Ctrl or Alt and codes below
  // 32, such as Enter (13) or Tab (9), count as the editor's keys too. A plain letter such as 65
  // is left to the base answer.
  return IsInplace() && HasPopupWindow() && (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt) || Key < 32 || Key > 255);
}

// Matches the list to the pasted text. The key is compared before and after, so the click events
// fire once and only when another item became current.
void TcxCustomDropDownEdit::SyncLookupAfterPaste() {
  IcxTextEditLookupData* lookup = GetLookupDataIntf();
  if (!HasPopupWindow() || !lookup) return;
  const Variant before = lookup->GetCurrentKeyValue();
  LockEditValueChanging(true);
  {
    auto done = Finally([this] { LockEditValueChanging(false); });
    lookup->SyncWithEditText();
  }
  if (!VariantsEqualAndSameType(before, lookup->GetCurrentKeyValue())) DoButtonClickAndClick();
  AnsiString text;
  GetDisplayText(text);
  const TcxTextEditingMode mode = EditingMode();
  // A fixed list gets the find selection in each case. A free edit gets it only with the caret at
  // the end of a text that the list knows, so half-typed text is not marked.
  if (mode == temFixedList || (mode == temEdit && SelStart() == static_cast<int>(text.size()) && lookup->HasText(text)))
    SetFindSelection(true);
}

void TcxCustomDropDownEdit::CreateHandle() {
  TcxCustomMaskEdit::CreateHandle();
  // At run time the window exists as soon as the editor has a handle, because the list can only be
  // initialised with it.
  if (!IsDesigning()) CreatePopupWindow();
  InitializeLookupList();
}

void TcxCustomDropDownEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DROPDOWNBYPASTE:
      // The popup may have been opened by other means between posting and handling, so the state
      // is tested again.
      if (!HasPopupWindow()) DropDown();
      return;
    case CM_SHOWPOPUPBYPASTE: SyncLookupAfterPaste(); return;
    case CM_BIDIMODECHANGED:
      TcxCustomMaskEdit::WndProc(Message);
      // The base method handles the message first; the popup then takes over the editor's reading
      // direction.
      if (popupWindow_) popupWindow_->SetBiDiMode(BiDiMode());
      return;
    case CM_HINTSHOW:
      // The inner edit refuses its hints in the same way; this covers hints asked of the editor's
      // own window.
      if (HasPopupWindow()) {
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TcxCustomMaskEdit::WndProc(Message);
}

// ---------------------------------------------------------------------------------
// The combo box

TClass TcxCustomComboBoxProperties::GetEditClass() { return TcxComboBox::StaticClass(); }
TClass TcxCustomComboBoxProperties::GetLookupDataClass() { return TcxComboBoxLookupData::StaticClass(); }
TClass TcxCustomComboBoxProperties::GetPopupWindowClass() { return TcxComboBoxPopupWindow::StaticClass(); }

TClass TcxCustomComboBoxProperties::GetViewInfoClass() { return TcxCustomComboBoxViewInfo::StaticClass(); }
TcxCustomEditViewDataClass TcxCustomComboBoxProperties::GetViewDataClass() {
  return EditViewDataClassOf<TcxCustomComboBoxViewData>();
}

// A handler on either the effective or the editor's own properties is enough, matching
// FireOwnThenRepository, which calls both.
bool TcxCustomComboBoxProperties::IsOwnerDrawn(TcxCustomEditProperties* AProperties, TcxCustomEdit* AEdit) {
  auto* effective = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  auto* own = AEdit ? dynamic_cast<TcxCustomComboBoxProperties*>(AEdit->Properties()) : nullptr;
  return (effective && effective->OnDrawItem) || (own && own->OnDrawItem);
}

TcxCustomComboBoxViewData::TcxCustomComboBoxViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                                     bool AInPlace)
    : TcxCustomDropDownEditViewData(As<TcxCustomComboBoxProperties>(AProperties), AStyle, AInPlace) {}

void TcxCustomComboBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomDropDownEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = dynamic_cast<TcxCustomComboBoxViewInfo*>(AViewInfo);
  auto* combo = dynamic_cast<TcxCustomComboBox*>(Edit);
  if (!vi || !combo) return;
  auto* properties = static_cast<TcxCustomComboBoxProperties*>(Properties);
  // The edit area is owner-drawn only for a fixed list. In the other styles the user can type text
  // that belongs to no item, and ItemIndex is -1.
  const bool ownerDrawn =
      properties->DropDownListStyle() == lsFixedList && TcxCustomComboBoxProperties::IsOwnerDrawn(properties, combo);
  vi->ComboBox = combo;
  vi->ItemIndex = ownerDrawn ? combo->GetEditLookupItemIndex() : -1;
  vi->IsOwnerDrawing = ownerDrawn;
}

void TcxCustomComboBoxViewData::PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue,
                                                   TcxCustomEditViewInfo* AViewInfo) {
  TcxCustomDropDownEditViewData::PrepareDisplayText(ACanvas, ADisplayValue, AViewInfo);
  auto* vi = dynamic_cast<TcxCustomComboBoxViewInfo*>(AViewInfo);
  // With an editor, Calculate sets these fields from the editor's current item.
  if (!vi || Edit) return;
  // A grid cell without an editor: the item of the value's text, drawn owner-drawn.
  auto* properties = static_cast<TcxCustomComboBoxProperties*>(Properties);
  const bool ownerDrawn = properties->DropDownListStyle() == lsFixedList && properties->OnDrawItem;
  // IndexOf gives the first match, so equal texts resolve to the first one, and a value that is
  // not in the list gives -1, which the draw handler must accept.
  vi->ItemIndex = ownerDrawn ? properties->Items()->IndexOf(VarToStr(ADisplayValue)) : -1;
  vi->IsOwnerDrawing = ownerDrawn;
}

TcxCustomComboBoxViewInfo::TcxCustomComboBoxViewInfo() {
  OnDrawItem = TcxTextEditOwnerDrawEvent(this, &TcxCustomComboBoxViewInfo::DrawComboBoxItem);
}

void TcxCustomComboBoxViewInfo::DrawComboBoxItem(TcxCanvas* ACanvas, const TRect& R) {
  // odComboBoxEdit is set in each case, so a handler shared with the list can tell the edit area
  // from a row.
  TOwnerDrawState state{odComboBoxEdit};
  if (Focused) {
    state.Include(odFocused);
    state.Include(odSelected);
  }
  if (ComboBox) {
    FireOwnThenRepository(ComboBox, [&](TcxCustomDropDownEditProperties* p) {
      if (auto* cp = dynamic_cast<TcxCustomComboBoxProperties*>(p); cp && cp->OnDrawItem)
        cp->OnDrawItem(ComboBox, ACanvas, ItemIndex, R, state);
    });
  } else if (auto* cp = dynamic_cast<TcxCustomComboBoxProperties*>(PropertiesRef); cp && cp->OnDrawItem) {
    // There is no editor behind this view info, so the handler receives a null control and must
    // not rely on it.
    cp->OnDrawItem(nullptr, ACanvas, ItemIndex, R, state);
  }
}

TcxTextEditingMode TcxCustomComboBoxProperties::GetViewStyle() {
  // Indexed by the enum's numeric value, so the table has to change together with
  // TcxEditDropDownListStyle. Index 2 gives temFixedList.
  static const TcxTextEditingMode kModes[] = {temEditList, temEdit, temFixedList};
  return kModes[dropDownListStyle_];
}

void TcxCustomComboBoxProperties::SetDropDownListStyle(TcxEditDropDownListStyle Value) {
  if (dropDownListStyle_ == Value) return;
  dropDownListStyle_ = Value;
  Changed();
}

void TcxCustomComboBoxProperties::SetDropDownRows(int Value) {
  // A value below 1 is ignored and not raised to 1: setting 0 while 8 is stored leaves 8.
  if (Value < 1 || dropDownRows_ == Value) return;
  dropDownRows_ = Value;
  Changed();
}

void TcxCustomComboBoxProperties::SetItemHeight(int Value) {
  if (itemHeight_ == Value) return;
  itemHeight_ = Value;
  Changed();
}

void TcxCustomComboBoxProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomComboBoxProperties*>(Source);
  if (!src) {
    TcxCustomDropDownEditProperties::Assign(Source);
    return;
  }
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomDropDownEditProperties::Assign(Source);
  SetDropDownListStyle(src->dropDownListStyle_);
  SetDropDownRows(src->dropDownRows_);
  SetItemHeight(src->itemHeight_);
  revertable_ = src->revertable_;
  OnDrawItem = src->OnDrawItem;
  OnMeasureItem = src->OnMeasureItem;
}

void TcxComboBoxProperties::Publish(TPublisher<TcxComboBoxProperties>& p) {
  using P = TcxComboBoxProperties;
  PublishComboBoxSettings(p, lsEditList);
  p.Object("Items", [](P* o) -> TStrings* { return o->Items(); });
  p.Prop("Sorted", &P::LookupItemsSorted, &P::SetLookupItemsSorted).Default(0);
}

// The list is owned by the popup window, whose popup owner is the editor. A list used elsewhere
// gives null, which the callers treat as "no combo".
TcxCustomDropDownEdit* TcxComboBoxListBox::GetComboBox() {
  auto* popup = dynamic_cast<TcxCustomPopupWindow*>(Owner());
  return popup ? dynamic_cast<TcxCustomDropDownEdit*>(popup->PopupOwner()) : nullptr;
}

TcxCustomComboBoxProperties* TcxComboBoxListBox::ComboProperties() {
  TcxCustomDropDownEdit* combo = GetComboBox();
  return combo ? dynamic_cast<TcxCustomComboBoxProperties*>(combo->GetEffectiveProperties()) : nullptr;
}

AnsiString TcxComboBoxListBox::GetItemText(int AIndex) {
  return LookupData ? LookupData->GetItemText(AIndex) : TcxCustomEditListBox::GetItemText(AIndex);
}

// Starts from the fixed ItemHeight if it is above 0, otherwise from the natural height, and lets
// the OnMeasureItem handlers adjust it. With ItemHeight 20, an own handler may set 24 and the
// repository item's handler then starts from 24. A negative index asks for the general height and
// reaches no handler.
int TcxComboBoxListBox::GetItemHeight(int AIndex) {
  TcxCustomComboBoxProperties* properties = ComboProperties();
  int height = properties && properties->ItemHeight() > 0 ? properties->ItemHeight()
                                                          : TcxCustomEditListBox::GetItemHeight(AIndex);
  if (AIndex >= 0 && properties) {
    TcxCustomDropDownEdit* combo = GetComboBox();
    FireOwnThenRepository(combo, [&](TcxCustomDropDownEditProperties* p) {
      if (auto* cp = dynamic_cast<TcxCustomComboBoxProperties*>(p); cp && cp->OnMeasureItem)
        cp->OnMeasureItem(this, AIndex, height);
    });
  }
  return height;
}

// False leaves the row to the default drawing. True is returned only if a draw handler exists on
// the own or the effective properties.
bool TcxComboBoxListBox::DoDrawItem(int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  TcxCustomDropDownEdit* combo = GetComboBox();
  TcxCustomComboBoxProperties* properties = ComboProperties();
  if (!combo || !properties) return false;
  auto* own = dynamic_cast<TcxCustomComboBoxProperties*>(combo->Properties());
  if (!(own && own->OnDrawItem) && !properties->OnDrawItem) return false;
  FireOwnThenRepository(combo, [&](TcxCustomDropDownEditProperties* p) {
    if (auto* cp = dynamic_cast<TcxCustomComboBoxProperties*>(p); cp && cp->OnDrawItem)
      cp->OnDrawItem(combo, CxCanvas(), AIndex, ARect, AState);
  });
  return true;
}

// Windows asks an owner-drawn list box for its row heights when the window or its items are
// created, so a new height needs a new window. With OnMeasureItem assigned the window is recreated
// at each check, since the handler's answers may differ. Otherwise the first check only records
// the state, and later ones recreate on a change, say from 0 to 20.
void TcxComboBoxListBox::CheckItemHeightMode() {
  TcxCustomComboBoxProperties* properties = ComboProperties();
  if (!properties) return;
  const bool measuring = static_cast<bool>(properties->OnMeasureItem);
  const int height = properties->ItemHeight();
  const bool recreate =
      firstRecreation_ ? measuring : (measuring || measuring != prevMeasuring_ || height != prevItemHeight_);
  firstRecreation_ = false;
  prevMeasuring_ = measuring;
  prevItemHeight_ = height;
  if (recreate && HandleAllocated()) RecreateWindow();
}

void TcxComboBoxListBox::Resize() {
  TcxCustomEditListBox::Resize();
  TcxCustomDropDownEdit* combo = GetComboBox();
  if (!combo || !combo->HasPopupWindow() || !HandleAllocated()) return;
  const TRect corner = GetScrollBarsCorner(Handle());
  if (IsRectEmpty(corner)) return;
  // The corner between the bars is left stale by sizing: paint it again.
  RECT window{};
  GetWindowRect(Handle(), &window);
  // The corner is relative to the window, while WM_NCPAINT expects its region in screen
  // coordinates, hence the added window origin.
  HRGN region = CreateRectRgn(window.Left + corner.Left, window.Top + corner.Top, window.Left + corner.Right,
                              window.Top + corner.Bottom);
  SendMessage(Handle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
  // SendMessage has returned, so the region is no longer in use and is released here.
  DeleteObject(region);
}

void TcxComboBoxListBox::DoItemIndexChanged() {
  // A selection change that did not come from MouseMove sets the flag, and the next mouse move is
  // then skipped. Windows can send a move for a mouse that stands still, for example when the
  // content under it scrolls.
  if (TcxCustomDropDownEdit* combo = GetComboBox(); combo && !movingByMouse_) combo->skipNextListMove_ = true;
  TcxCustomEditListBox::DoItemIndexChanged();
}

void TcxComboBoxListBox::MouseMove(TShiftState Shift, int X, int Y) {
  if (TcxCustomDropDownEdit* combo = GetComboBox(); combo && combo->skipNextListMove_) {
    // A resting mouse does not undo the selection the keyboard made.
    combo->skipNextListMove_ = false;
    return;
  }
  movingByMouse_ = true;
  auto done = Finally([this] { movingByMouse_ = false; });
  TcxCustomEditListBox::MouseMove(Shift, X, Y);
}

void TcxComboBoxListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomEditListBox::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // With true, a point below the last item gives -1, so releasing the button on empty space leaves
  // the popup open.
  const int i = ItemAtPos(TPoint{X, Y}, true);
  if (i < 0) return;
  // The capture is given up before the popup closes, so that no further mouse messages go to a
  // hidden list.
  if (GetCapture() == Handle()) ReleaseCapture();
  SetItemIndex(i);
  // The lookup data must know the clicked row before CloseUp(true) takes over its current item.
  if (LookupData) LookupData->SyncItemIndexFromList(this);
  if (TcxCustomDropDownEdit* combo = GetComboBox()) combo->CloseUp(true);
}

// The size the list would like to have: as many rows as DropDownRows allows and as wide as the
// widest text. Each item is measured, so the cost grows with the list. For 20 items, 8 rows, a
// widest text of 180 and bars of 17, the width is 184 + 17 = 201, and a width limit of 150 adds 17
// to the height.
TSize TcxComboBoxLookupData::GetListMinSize(int /*AHeightLimit*/, int AWidthLimit) {
  TcxCustomEditListBox* list = List();
  TSize size{0, 0};
  if (!list) return size;
  const int count = GetItemCount();
  const int rows = std::min(GetEffectiveProperties()->GetDropDownRows(), count);
  size.cy = list->GetItemsHeight(rows);
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, list->GetItemWidth(i));
  size.cx = widest + 4;
  list->Perform(LB_SETHORIZONTALEXTENT, 0, 0);
  list->Perform(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(size.cx), 0);
  TSize bars;
  GetSystemScrollBarSize(bars);
  // A vertical bar is needed only when items remain beyond the visible rows.
  if (count > GetEffectiveProperties()->GetDropDownRows()) size.cx += bars.cx;
  // Too wide for the limit means a horizontal bar, whose height is added so that it does not cover
  // the last row.
  if (AWidthLimit > 0 && size.cx > AWidthLimit) size.cy += bars.cy;
  return size;
}

// Snaps the height to whole rows. With 20 rows of 16, no horizontal bar and a list now 128 high, a
// wish of 140 passes 8 rows (128), meets 9 (144) and, as the list grows, settles on 128. Shrinking
// rounds the other way: a wish of 110 meets 7 rows (112) and becomes 112.
bool TcxComboBoxLookupData::AdjustListSize(TSize& ASize, int AHeightLimit) {
  TcxCustomEditListBox* list = List();
  if (!list || (list->Width() == ASize.cx && list->Height() == ASize.cy)) return true;
  TSize bars;
  GetSystemScrollBarSize(bars);
  const int count = GetItemCount();
  // The total height of the first n rows, a horizontal bar counted when the texts do not fit.
  auto total = [&](int n) {
    const int available = ASize.cx - (n < count ? bars.cx : 0);
    return list->GetItemsHeight(n) +
           (static_cast<int>(list->Perform(LB_GETHORIZONTALEXTENT, 0, 0)) > available ? bars.cy : 0);
  };
  const bool growing = ASize.cy >= list->Height();
  // If no row count reaches the wished height, all rows are shown and the surplus height is cut
  // off.
  int rows = count;
  for (int n = 1; n <= count; ++n) {
    const int t = total(n);
    const bool overLimit = AHeightLimit > 0 && t > AHeightLimit;
    if (t < ASize.cy && !overLimit) continue;
    // An exact fit is kept. Over the height limit, or when growing, the last row that did not fit
    // is dropped, but at least one row stays.
    if (t == ASize.cy && !overLimit) rows = n;
    else rows = overLimit || growing ? std::max(n - 1, 1) : n;
    break;
  }
  ASize.cy = total(rows);
  // The width must leave room for the bars themselves: one for the vertical bar and another when
  // the texts need a horizontal one.
  int minimum = rows < count ? bars.cx : 0;
  if (static_cast<int>(list->Perform(LB_GETHORIZONTALEXTENT, 0, 0)) > ASize.cx - (rows < count ? bars.cx : 0))
    minimum += bars.cx;
  ASize.cx = std::max(ASize.cx, minimum);
  return true;
}

// Chooses the outer size of the combo popup. A size given by the user or a fixed PopupWidth wins,
// then the content's width if AutoSize is set, then the editor's width. Content 184 wide with
// borders of 1 on each side gives 186, or 220 if the editor is 220 wide.
void TcxComboBoxPopupWindow::FitToControls() {
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  vi->SizeGripCorner = 3;
  auto* combo = dynamic_cast<TcxCustomDropDownEdit*>(PopupOwner());
  TRect extent;
  vi->GetBorderExtent(extent);
  TSize client{0, 0};
  if (combo) combo->CalculatePopupSize(client);
  const int editorWidth = combo ? combo->Width() : 0;
  const bool keepUser = combo && combo->KeepsUserSize() && Sizeable();
  int width;
  if (keepUser || (!AutoSize() && PopupWidth() > 0)) width = PopupWidth();
  else if (AutoSize()) width = std::max(client.cx + extent.Left + extent.Right, editorWidth);
  else width = editorWidth;
  if (Sizeable()) width = std::max(width, MinWidth());
  int height;
  // The content's height is used when no height is set and the user gave none, or when the popup
  // sizes itself and cannot be resized by hand.
  if ((!keepUser && PopupHeight() <= 0) || (AutoSize() && !Sizeable())) height = client.cy + extent.Top + extent.Bottom;
  else height = PopupHeight();
  if (Sizeable()) height = std::max(height, MinHeight());
  // The window's own minimum is applied last, so it holds for each of the cases above.
  const TSize minimum = GetMinSize();
  SetBounds(Left(), Top(), std::max(width, minimum.cx), std::max(height, minimum.cy));
}

void TcxCustomComboBoxInnerEdit::WndProc(TMessage& Message) {
  // The VCL fires Click on button-up if csClicked is set. Clearing it first suppresses that,
  // because the combo box reports a click through DoButtonClickAndClick when its item changes.
  if (Message.Msg == WM_LBUTTONUP) SetControlState(ControlState() - csClicked);
  TcxCustomDropDownInnerEdit::WndProc(Message);
}

void TcxCustomComboBox::WndProc(TMessage& Message) {
  if (Message.Msg == WM_LBUTTONUP) SetControlState(ControlState() - csClicked);
  TcxCustomDropDownEdit::WndProc(Message);
}

void TcxCustomComboBox::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomDropDownEdit::MouseMove(Shift, X, Y);
  // Dragging from the editor into the open list selects there.
  TWinControl* list = GetLookupDataIntf() ? GetLookupDataIntf()->GetListControl() : nullptr;
  // Capture on the editor's window means the button was pressed in the editor and is still held.
  if (!list || !HasPopupWindow() || !HandleAllocated() || GetCapture() != Handle() || !list->HandleAllocated()) return;
  const TPoint screen = ClientToScreen(TPoint(X, Y));
  const TPoint inList = list->ScreenToClient(screen);
  const TPoint inPopup = PopupWindow()->ScreenToClient(screen);
  if (!PtInRect(PopupWindow()->GetViewInfo()->ClientRect, inPopup) || !PtInRect(list->ClientRect(), inList)) return;
  // The simulated button press in the list's own coordinates hands the drag over to the list,
  // whose MouseUp then accepts the row.
  SendMessage(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inList.X, inList.Y));
}

TcxCustomComboBox::TcxCustomComboBox(TComponent* AOwner) : TcxCustomDropDownEdit(AOwner) {
  // Without csClickEvents the VCL does not treat a plain mouse click on the control as Click, in
  // line with WndProc above.
  SetControlStyle(ControlStyle() - csClickEvents);
}

TClass TcxCustomComboBox::GetPropertiesClass() { return TcxComboBoxProperties::StaticClass(); }

// An empty list does not open. DropDown asks this after the OnInitPopup handlers, which may have
// added items.
bool TcxCustomComboBox::CanDropDown() { return GetLookupDataIntf() && !GetLookupDataIntf()->IsEmpty(); }

void TcxCustomComboBox::CalculatePopupSize(TSize& ASize) {
  TcxCustomEditPopupWindow* p = PopupWindow();
  TRect extent;
  p->GetViewInfo()->GetBorderExtent(extent);
  TRect bounds = GetPopupOwnerBounds();
  if (Parent()) {
    const TPoint origin = Parent()->ClientToScreen(TPoint(0, 0));
    OffsetRect(bounds, origin.X, origin.Y);
  }
  // The work area is that of the desktop part where the editor's top left corner lies.
  const TRect work = GetDesktopWorkArea(bounds.TopLeft());
  const int vertical = extent.Top + extent.Bottom;
  const int above = bounds.Top - work.Top - vertical - (p->Shadow() ? 3 : 0);
  const int below = work.Bottom - bounds.Bottom - vertical;
  // The roomier side counts. With a work area from 0 to 1040, an editor from 700 to 721 and
  // borders of 2 in total without shadow, there are 698 pixels above and 317 below, so the limit
  // is 698.
  const int heightLimit = std::max(above, below);
  TcxCustomComboBoxProperties* properties = ActiveProperties();
  int widthLimit;
  if (properties->PopupSizeable() || properties->PopupAutoSize())
    widthLimit = work.Width() - extent.Left - extent.Right;
  else if (properties->PopupWidth() >= 1) widthLimit = properties->PopupWidth() - extent.Left - extent.Right;
  else widthLimit = Width() - extent.Left - extent.Right;
  ASize = LookupData()->GetListMinSize(heightLimit, widthLimit);
}

void TcxCustomComboBox::SetupPopupWindow() {
  TcxCustomDropDownEdit::SetupPopupWindow();
  // Must follow the base set-up, which has just applied PopupSysPanelStyle; for a combo box the
  // panel depends on whether the popup is sizeable.
  PopupWindow()->SetSysPanelStyle(ActiveProperties()->PopupSizeable());
}

void TcxCustomComboBox::AfterPopupShown(TObject* Sender) {
  TcxCustomDropDownEdit::AfterPopupShown(Sender);
  // If the popup opens under the mouse, the first move is skipped, so the current item is not
  // replaced by the row that happens to lie beneath the cursor.
  if (TWinControl* list = GetLookupDataIntf() ? GetLookupDataIntf()->GetListControl() : nullptr)
    if (list->HandleAllocated() && PtInRect(list->ClientRect(), list->ScreenToClient(GetMouseScreenPos())))
      skipNextListMove_ = true;
}

void TcxCustomComboBox::InnerEditChanged(TObject* Sender) {
  IcxTextEditLookupData* lookup = GetLookupDataIntf();
  const Variant before = lookup ? lookup->GetCurrentKeyValue() : Variant();
  LockEditValueChanging(true);
  {
    auto unlock = Finally([this] { LockEditValueChanging(false); });
    TcxCustomDropDownEdit::InnerEditChanged(Sender);
    const TcxTextEditingMode mode = EditingMode();
    // Typing moves the list to the matching item, except in free edit mode with the popup closed.
    // LookupSyncGuard stops the cycle in which a text set by the lookup would start another
    // search.
    if (lookup && !LookupSyncGuard() && (HasPopupWindow() || mode == temEditList || mode == temFixedList))
      lookup->SyncWithEditText();
  }
  // The events come after the lock is released and only if the key differs, so typing that stays
  // on the same item is silent.
  if (lookup && !VariantsEqualAndSameType(before, lookup->GetCurrentKeyValue())) DoButtonClickAndClick();
}

void TcxCustomComboBox::ActivateInPlace(TcxCustomEditData*& AEditData) {
  TcxCustomDropDownEdit::ActivateInPlace(AEditData);
  // The list must follow the value of the cell just entered, not the one the editor held before.
  if (IcxTextEditLookupData* lookup = GetLookupDataIntf()) lookup->SyncWithEditText();
}

void TcxCustomComboBox::DblClick() {
  TcxCustomDropDownEdit::DblClick();
  IcxTextEditLookupData* lookup = GetLookupDataIntf();
  // Double-clicking steps to the next item only with the popup closed and Revertable set.
  if (HasPopupWindow() || !ActiveProperties()->Revertable() || !lookup) return;
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  const Variant before = lookup->GetCurrentKeyValue();
  lookup->Go(tedNext, true);
  // The new item is posted at once only if the step changed the key, the properties want immediate
  // posting and the value validates.
  if (!VariantsEqualAndSameType(before, lookup->GetCurrentKeyValue()) && IsDataAvailable() &&
      ActiveProperties()->ImmediatePost() && ValidateEditValue(false))
    PostEditValue(false);
}

void TcxComboBox::Publish(TPublisher<TcxComboBox>& p) { PublishTextEditControl(p); }

// ---------------------------------------------------------------------------------
// The popup editor

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* AOwner)
    : TcxCustomDropDownEditProperties(AOwner) {
  SetPopupAutoSize(true);
  // The minimums are set before the sizes they limit. These values reappear as defaults in
  // TcxPopupEditProperties::Publish, and each pair has to be changed together.
  SetPopupMinHeight(100);
  SetPopupMinWidth(100);
  SetPopupHeight(200);
  SetPopupWidth(250);
  SetPopupSizeable(true);
  notificator_ = new TcxFreeNotificator(nullptr);
  // The properties refer to the control without owning it. When the control is destroyed
  // elsewhere, the notification clears the pointer so that it does not dangle.
  notificator_->OnFreeNotification = [this](TObject*, TComponent* AComponent) {
    if (AComponent == popupControl_) popupControl_ = nullptr;
  };
}

TcxCustomPopupEditProperties::~TcxCustomPopupEditProperties() {
  // The subscription is ended while both the notificator and the control still exist.
  if (popupControl_) UnsubscribeFreeNotification(notificator_, popupControl_);
  FreeAndNil(notificator_);
}

TClass TcxCustomPopupEditProperties::GetEditClass() { return TcxPopupEdit::StaticClass(); }

void TcxCustomPopupEditProperties::SetPopupControl(TControl* Value) {
  // Returning early for the same control also avoids a second subscription to it.
  if (popupControl_ == Value) return;
  if (popupControl_) UnsubscribeFreeNotification(notificator_, popupControl_);
  popupControl_ = Value;
  if (popupControl_) SubscribeFreeNotification(notificator_, popupControl_);
}

void TcxCustomPopupEditProperties::Assign(TPersistent* Source) {
  TcxCustomDropDownEditProperties::Assign(Source);
  // The copy refers to the same control, not to a duplicate, and subscribes to its destruction
  // separately.
  if (auto* src = dynamic_cast<TcxCustomPopupEditProperties*>(Source)) SetPopupControl(src->popupControl_);
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {
  SetImmediateDropDown(true);
  SetImmediatePopup(true);
}

void TcxPopupEditProperties::Publish(TPublisher<TcxPopupEditProperties>& p) {
  using P = TcxPopupEditProperties;
  PublishDropDownEditSettings(p);
  PublishTextEditEchoMode(p);
  PublishMaskEditIgnoreMaskBlank(p);
  PublishDropDownImmediateDropDown(p);
  PublishDropDownImmediatePopup(p, true);
  PublishTextEditLookupItems(p);
  PublishTextEditLookupItemsSorted(p);
  PublishMaskEditMask(p);
  PublishTextEditPasswordChar(p);
  PublishDropDownPopupAlignment(p);
  p.Prop("PopupAutoSize", &P::PopupAutoSize, &P::SetPopupAutoSize).Default(1);
  p.Prop("PopupClientEdge", &P::PopupClientEdge, &P::SetPopupClientEdge).Default(0);
  p.Reference("PopupControl", &P::PopupControl, &P::SetPopupControl);
  p.Prop("PopupHeight", &P::PopupHeight, &P::SetPopupHeight).Default(200);
  p.Prop("PopupMinHeight", &P::PopupMinHeight, &P::SetPopupMinHeight).Default(100);
  p.Prop("PopupMinWidth", &P::PopupMinWidth, &P::SetPopupMinWidth).Default(100);
  p.Prop("PopupSizeable", &P::PopupSizeable, &P::SetPopupSizeable).Default(1);
  p.Prop("PopupSysPanelStyle", &P::PopupSysPanelStyle, &P::SetPopupSysPanelStyle).Default(0);
  p.Prop("PopupWidth", &P::PopupWidth, &P::SetPopupWidth).Default(250);
  PublishEditUseLeftAlignmentOnEditing(p);
  PublishEditValidateOnEnter(p, true);
  p.Event("OnCloseQuery", &P::OnCloseQuery);
  PublishDropDownPopupEvents(p);
}

TClass TcxCustomPopupEdit::GetPropertiesClass() { return TcxPopupEditProperties::StaticClass(); }

void TcxCustomPopupEdit::BeforeDestruction() {
  if (HasPopupWindow()) {
    PopupWindow()->ClosePopup();
    // The lent control has to leave the popup window before that window is destroyed, since a
    // window takes its children with it. If the closing has already given it back, savedControl_
    // is null and this call does nothing.
    RestorePopupControl();
  }
  TcxCustomDropDownEdit::BeforeDestruction();
}

void TcxCustomPopupEdit::DoInitPopup() {
  TControl* control = ActiveProperties()->PopupControl();
  bool circular = control && (control == PopupWindow() || control == this);
  // Walks up the parents of the editor. A control that contains the editor cannot be placed in the
  // editor's own popup, because it would then end up inside itself. The exception is raised before
  // the OnInitPopup handlers run.
  for (TWinControl* p = Parent(); control && !circular && p; p = p->Parent()) circular = p == control;
  if (circular) throw Exception(GetTranslatedResString(&cxSEditPopupCircularReferencingError));
  TcxCustomDropDownEdit::DoInitPopup();
}

void TcxCustomPopupEdit::SavePopupControlState() {
  TControl* control = ActiveProperties()->PopupControl();
  savedControl_ = control;
  if (!control) return;
  savedAlign_ = control->Align();
  if (auto* form = dynamic_cast<TCustomForm*>(control)) {
    savedBorderStyle_ = form->BorderStyle();
    // The border goes before the bounds are read below. RestorePopupControl mirrors this by
    // setting the bounds first and the border style last.
    form->SetBorderStyle(bsNone);
  }
  savedBounds_ = control->BoundsRect();
  savedParent_ = control->Parent();
  savedVisible_ = control->Visible();
}

void TcxCustomPopupEdit::RestorePopupControl() {
  TControl* control = savedControl_;
  if (!control || control != ActiveProperties()->PopupControl()) return;
  // Cleared before the control is moved, so that a further call finds nothing to restore.
  savedControl_ = nullptr;
  // Hidden during the move, so the control does not flash up in its old parent at the popup's
  // size; the saved visibility is set after the bounds.
  control->Hide();
  control->SetParent(savedParent_);
  control->SetAlign(savedAlign_);
  control->SetBoundsRect(savedBounds_);
  control->SetVisible(savedVisible_);
  if (auto* form = dynamic_cast<TCustomForm*>(control)) form->SetBorderStyle(savedBorderStyle_);
}

void TcxCustomPopupEdit::InitializePopup() {
  TControl* control = ActiveProperties()->PopupControl();
  // Parent, alignment and bounds have to be recorded before the control is moved into the popup
  // below.
  SavePopupControlState();
  // A form lent to the popup becomes a child window: its new parent needs a window first.
  PopupWindow()->HandleNeeded();
  control->SetParent(PopupWindow());
  control->Show();
  TcxCustomDropDownEdit::InitializePopup();
  // The alignment follows the base set-up, because CalculatePopupSize measures the control by its
  // own size; aligned earlier, it would already be stretched to the window.
  control->SetAlign(alClient);
}

void TcxCustomPopupEdit::CalculatePopupSize(TSize& ASize) {
  TControl* control = ActiveProperties()->PopupControl();
  ASize = control ? TSize{control->Width(), control->Height()} : TSize{0, 0};
}

void TcxCustomPopupEdit::SetPopupClientBounds(const TRect& ARect) {
  if (TControl* control = ActiveProperties()->PopupControl())
    control->SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
}

TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl() {
  // A control without a window of its own cannot take the focus and gives null; typed characters
  // then stay with the editor.
  return dynamic_cast<TWinControl*>(ActiveProperties()->PopupControl());
}

void TcxCustomPopupEdit::AfterPopupClosed(TObject* Sender) {
  // The control is back in its old place before the base method fires OnCloseUp, so handlers find
  // it under its usual parent.
  RestorePopupControl();
  TcxCustomDropDownEdit::AfterPopupClosed(Sender);
}

void TcxPopupEdit::Publish(TPublisher<TcxPopupEdit>& p) { PublishTextEditControl(p); }
