/*
 * Edits a text with a pick list, in one of two modes chosen by whether KeyItems has entries.
 * Without keys the text is the value and itemIndex_ follows it; with keys keyValue_ is the value
 * and the text is the item that belongs to it, so typing searches instead of inserting. The list,
 * the arrow keys and typed prefixes ask the link for permission to edit and meet in
 * ApplyItemIndex, which sets text, index and key together. Stepping, searching and dropping down
 * call ItemCount first, so that its hook runs before itemsCount_ is used.
 */
#include "grid/editors/dbcomboboxeh.h"

#include "grid/base/gridlibplatform.h"
#include "platform/core/owned.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstdlib>

AnsiString ClipboardTextEh() {
  AnsiString text;
  if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return text;
  // The handle belongs to the clipboard, so the text is copied while it is locked and the handle
  // is not freed.
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// ---------------------------------------------------------------------------------
// TDropDownBoxEh

void TDropDownBoxEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDropDownBoxEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  align_ = s->align_;
  rows_ = s->rows_;
  width_ = s->width_;
  sizable_ = s->sizable_;
}

// The Rows default has to equal the 7 that NewDropDownBox sets, because a value equal to its
// default is not stored. For Width, 0 means as wide as the box, -1 as wide as the widest item, and
// a positive number is a width in pixels.
void TDropDownBoxEh::Publish(TPublisher<TDropDownBoxEh>& p) {
  p.Prop("Align", &TDropDownBoxEh::Align, &TDropDownBoxEh::SetAlign).Default(daLeft);
  p.Prop("AutoDrop", &TDropDownBoxEh::AutoDrop, &TDropDownBoxEh::SetAutoDrop).Default(0);
  p.Prop("Rows", &TDropDownBoxEh::Rows, &TDropDownBoxEh::SetRows).Default(7);
  p.Prop("Sizable", &TDropDownBoxEh::Sizable, &TDropDownBoxEh::SetSizable).Default(0);
  p.Prop("Width", &TDropDownBoxEh::Width, &TDropDownBoxEh::SetWidth).Default(0);
}

// ---------------------------------------------------------------------------------
// Construction and items

TCustomDBComboBoxEh::TCustomDBComboBoxEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  items_ = new TStringList;
  items_->OnChange = TNotifyEvent(this, &TCustomDBComboBoxEh::ItemsChanged);
  keyItems_ = new TStringListEh;
  keyItems_->SetCaseSensitive(true);
  keyItems_->OnChange = TNotifyEvent(this, &TCustomDBComboBoxEh::KeyItemsChanged);
  dropDownBox_ = NewDropDownBox();
  InstallEditButton();
}

TCustomDBComboBoxEh::~TCustomDBComboBoxEh() {
  BeforeDestructionOnce();
  FreeAndNil(dropDownBox_);
  FreeAndNil(keyItems_);
  FreeAndNil(items_);
}

TDropDownBoxEh* TCustomDBComboBoxEh::NewDropDownBox() {
  auto* b = new TDropDownBoxEh;
  b->SetRows(7);
  return b;
}

TEditButtonEh* TCustomDBComboBoxEh::NewEditButton() { return new TVisibleEditButtonEh(this); }

// A single key entry switches the box to key mode. An item then needs a key at the same position
// to be usable, so 5 items with 3 keys give an itemsCount_ of 3. The text is emptied because it
// may no longer match its key; the change handlers reload it from the link.
void TCustomDBComboBoxEh::RecountItems() {
  itemsCount_ = items_->Count();
  keyBased_ = keyItems_->Count() > 0;
  if (keyBased_) {
    itemsCount_ = std::min(items_->Count(), keyItems_->Count());
    SetEditText("");
  }
  RefreshReadOnlyState();
}

void TCustomDBComboBoxEh::ItemsChanged(TObject*) {
  RecountItems();
  SyncItemIndexToText();
  ApplyFieldSizeLimit();
  // The key stays the value; its text follows the new items.
  if (keyBased_) ReloadFromLink();
}

void TCustomDBComboBoxEh::KeyItemsChanged(TObject*) {
  RecountItems();
  SyncItemIndexToText();
  ApplyFieldSizeLimit();
  // Reloads in both modes, unlike ItemsChanged, because adding the first key or removing the last
  // one changes what the link's value means.
  ReloadFromLink();
}

void TCustomDBComboBoxEh::ShowListItemIndex() {
  if (listVisible_ && popupList_) popupList_->SetItemIndex(itemIndex_);
}

void TCustomDBComboBoxEh::SyncItemIndexToText() {
  if (!items_) return;
  itemIndex_ = items_->IndexOf(EditText());
  ShowListItemIndex();
  RecomputeImageIndex();
}

int TCustomDBComboBoxEh::ItemCount() {
  const int n = items_->Count();
  if (n == 0 && ItemCountHook) return ItemCountHook(this);
  return n;
}

void TCustomDBComboBoxEh::ApplyItemIndex(int Index) {
  if (Index == itemIndex_) return;
  // Called for its side effect: with an empty list the hook runs, and it may supply items before
  // the range check below.
  ItemCount();
  // An index out of range becomes -1, which empties the text and sets the key to Null. With items
  // "A", "B", "B" and Index 2, the text change finds index 1 first, and the assignment after it
  // restores 2.
  const int i = Index < 0 || Index >= itemsCount_ ? -1 : Index;
  // The text's change would take the first item of equal text; the chosen one stays.
  TCustomDBEditEh::PutText(i >= 0 ? items_->Strings(i) : AnsiString());
  itemIndex_ = i;
  if (i < 0) keyValue_ = Null();
  else if (keyBased_) keyValue_ = Variant(keyItems_->Strings(i));
  RecomputeImageIndex();
  ShowListItemIndex();
}

void TCustomDBComboBoxEh::SelectItemIndex(int Index) {
  AssignThrough([&] { ApplyItemIndex(Index); });
}

void TCustomDBComboBoxEh::Clear() {
  if (keyBased_) SetValue(Null());
  else TCustomDBEditEh::Clear();
}

// ---------------------------------------------------------------------------------
// Values

TAlignment TCustomDBComboBoxEh::FieldAlignment() {
  return keyBased_ ? taLeftJustify : TCustomDBEditEh::FieldAlignment();
}

Variant TCustomDBComboBoxEh::ReadValue() { return keyBased_ ? keyValue_ : Variant(Text()); }

bool TCustomDBComboBoxEh::CharAllowed(char Ch) { return keyBased_ || TCustomDBEditEh::CharAllowed(Ch); }

// In key mode a text that is not among the usable items is ignored, leaving text, index and key as
// they were; a known text brings its key along.
void TCustomDBComboBoxEh::PutText(const AnsiString& Text) {
  if (!keyBased_) {
    TCustomDBEditEh::PutText(Text);
    SyncItemIndexToText();
    return;
  }
  const int i = items_->IndexOf(Text);
  if (i < 0 || i >= itemsCount_) return;
  TCustomDBEditEh::PutText(Text);
  itemIndex_ = i;
  keyValue_ = Variant(keyItems_->Strings(i));
  RecomputeImageIndex();
  ShowListItemIndex();
}

// In key mode the value is looked up among the keys. With items "Red", "Green" and keys "1", "2",
// the value 2 shows "Green" at index 1. An unknown key such as 9 shows an empty text at index -1,
// but keyValue_ still holds 9, so the stored value is not lost.
void TCustomDBComboBoxEh::StoreValue(const Variant& Value) {
  if (!keyBased_) {
    TCustomDBEditEh::StoreValue(Value);
    SyncItemIndexToText();
    return;
  }
  int i = -1;
  if (!Value.IsNull() && !Value.IsEmpty()) {
    i = keyItems_->IndexOf(VarToStr(Value));
    if (i >= itemsCount_) i = -1;
  }
  TCustomDBEditEh::PutText(i >= 0 ? items_->Strings(i) : AnsiString());
  keyValue_ = Value;
  itemIndex_ = i;
  RecomputeImageIndex();
  ShowListItemIndex();
}

void TCustomDBComboBoxEh::FieldDataChanged() {
  TField* f = Field();
  if (f) {
    if (f->Alignment() != Alignment()) Invalidate();
    if (!EditMaskAssigned()) SetInnerEditMask(f->EditMask());
    if (!ComponentState().Contains(csDesigning) && !keyBased_ &&
        (f->DataType() == ftString || f->DataType() == ftWideString) && MaxLength() == 0)
      SetMaxLength(f->Size());
    // A focused, editable box shows the field's raw text, the form that is written back; otherwise
    // it shows the formatted display text. In key mode the raw text is the key, so it goes through
    // StoreValue in either case.
    if ((FocusedFlag() && DataLink()->CanModifyValue()) || keyBased_) StoreValue(Variant(f->Text()));
    else SetEditText(f->DisplayText());
  } else if (IsUnbound()) {
    if (!EditMaskAssigned()) SetInnerEditMask("");
    if (keyBased_) StoreValue(DataLink()->UnboundValue);
    else SetEditText(VarToStr(DataLink()->UnboundValue.IsArray() ? Null() : DataLink()->UnboundValue));
  } else {
    if (!EditMaskAssigned()) SetInnerEditMask("");
    SetEditText("");
  }
  RefreshReadOnlyState();
  SetModified(false);
}

void TCustomDBComboBoxEh::PostEditorValue() {
  if (!IsUnbound() || keyBased_) DataLink()->WriteText(VarToStr(Value()));
  else DataLink()->WriteText(EditText());
}

void TCustomDBComboBoxEh::CommitToField(TObject* Sender) {
  // Fires whenever no item is current, an empty text included, and runs before the inherited
  // commit.
  if (OnNotInList && itemIndex_ == -1) {
    bool recheck = false;
    OnNotInList(this, EditText(), recheck);
  }
  TCustomDBEditEh::CommitToField(Sender);
}

void TCustomDBComboBoxEh::ApplyFieldSizeLimit() {
  if (MaxLength() <= 0) return;
  // The field's size limits the key that is stored, not the item text on show, so key mode lifts
  // the limit.
  if (keyBased_) SetMaxLength(0);
  else TCustomDBEditEh::ApplyFieldSizeLimit();
}

void TCustomDBComboBoxEh::RefreshReadOnlyState() {
  // A key-mode text changes only by choosing an item.
  SetInnerReadOnly(!DataLink()->LinkEditing || ReadOnly() || keyBased_);
}

AnsiString TCustomDBComboBoxEh::ReplicaDisplayText() {
  if (ComponentState().Contains(csDesigning) && !DataLink()->LinkIsActive()) return Name();
  TField* f = Field();
  // A paint copy can stand for another record than the one in the editor, so the text is derived
  // from the field and the character case applied by hand.
  if (controlState_.Contains(csPaintCopy) && f) {
    AnsiString s;
    if (keyBased_) {
      const int i = keyItems_->IndexOf(f->Text());
      if (i >= 0 && i < itemsCount_) s = items_->Strings(i);
    } else {
      s = f->DisplayText();
    }
    if (CharCase() == ecUpperCase) s = PlatformAnsiUpperCase(s);
    else if (CharCase() == ecLowerCase) s = PlatformAnsiLowerCase(s);
    return s;
  }
  return EditText();
}

void TCustomDBComboBoxEh::RecomputeImageIndex() {
  defaultImageIndex_ = itemIndex_;
  if (OnGetItemImageIndex) OnGetItemImageIndex(this, itemIndex_, defaultImageIndex_);
  TCustomDBEditEh::RecomputeImageIndex();
}

void TCustomDBComboBoxEh::Change() {
  TCustomDBEditEh::Change();
  SyncItemIndexToText();
}

// ---------------------------------------------------------------------------------
// Finding and typing

int TCustomDBComboBoxEh::FindItemByText(const AnsiString& Text, bool Partial) {
  // The search stops at itemsCount_, so items without a key are not found. In partial mode each
  // item is cut to the length of Text, and an empty Text matches the first item.
  for (int i = 0; i < itemsCount_; ++i) {
    AnsiString item = items_->Strings(i);
    if (Partial) item = item.substr(0, Text.size());
    if (LocaleCompareText(item, Text) == 0) return i;
  }
  return -1;
}

bool TCustomDBComboBoxEh::SelectItemByText(const AnsiString& Text, bool Partial) {
  if (!DataLink()->BeginEditing()) return false;
  const int old = itemIndex_;
  int i = -1;
  try {
    i = FindItemByText(Text, Partial);
    if (i >= 0) {
      ApplyItemIndex(i);
      // The completed part stays selected.
      const int len = static_cast<int>(EditText().size());
      SetSelStart(len);
      // A negative length selects backwards from the end and leaves the caret behind the typed
      // part. For "Gr" completed to "Green" it is 2 - 5 = -3, which selects "een"; the next
      // character then replaces the selection or extends the search prefix.
      SetSelLength(static_cast<int>(Text.size()) - len);
    } else if (!keyBased_) {
      // After ordinary typing, Change has already set itemIndex_ to -1, so this call returns at
      // once and the typed text stays. With another item still current it empties the text.
      ApplyItemIndex(-1);
    }
  } catch (const Exception&) {
    ApplyItemIndex(old);
  }
  // True means that the item changed, not that one was found.
  return i != old;
}

bool TCustomDBComboBoxEh::IncrementalSearch(const AnsiString& Text) {
  if ((!IsUnbound() && !Field()) || !DataLink()->BeginEditing()) return false;
  if (Text == "\b") {
    const int len = static_cast<int>(EditText().size());
    const int start = SelStart(), sel = SelLength();
    // Backspace shortens the search prefix by growing the selection one character to the left.
    // With "een" selected in "Green", the length 3 becomes -4 and "G" remains as prefix. If the
    // whole text is selected, the prefix starts over as everything but the last character. Text,
    // item and key stay unchanged.
    SetSelStart(len);
    if (start == 0 && sel == len) SetSelLength(-1);
    else SetSelLength(-(std::abs(sel) + 1));
    return false;
  }
  // The prefix is the text before the selection; the completed part behind it is dropped.
  const AnsiString s = EditText().substr(0, static_cast<size_t>(std::max(0, SelStart()))) + Text;
  ItemCount();
  return SelectItemByText(s, true);
}

void TCustomDBComboBoxEh::StepItem(bool Up) {
  if (!DataLink()->BeginEditing()) return;
  ItemCount();
  int i = itemIndex_;
  if (Up) {
    // With no current item, Up starts at the last item and Down at the first. Both stop at the
    // ends of the list, and with an empty list the index stays -1.
    if (i > 0) --i;
    else if (i == -1) i = itemsCount_ - 1;
  } else if (i < itemsCount_ - 1) {
    ++i;
  }
  if (i == itemIndex_) return;
  ApplyItemIndex(i);
  SelectAll();
}

void TCustomDBComboBoxEh::KeyPress(char& Key) {
  if (listVisible_ && (Key == 13 || Key == 27)) {
    FinishDropDown(Key == 13);
    Key = 0;
    return;
  }
  TCustomDBEditEh::KeyPress(Key);
  // As a signed char, characters above 127 would be negative and fail the test for printable
  // characters below.
  const unsigned char k = static_cast<unsigned char>(Key);
  if (k == 8 && keyBased_ && !ReadOnly()) {
    IncrementalSearch("\b");
    Key = 0;
  } else if (k > 31) {
    // The list opens before the search, so the item found can be highlighted in it.
    if (dropDownBox_->AutoDrop() && !listVisible_) OpenDropDown();
    if (keyBased_ && !ReadOnly()) {
      // A double-byte character searches whole.
      IncrementalSearch(LastCharText().empty() ? AnsiString(1, Key) : LastCharText());
      Key = 0;
    }
  }
}

void TCustomDBComboBoxEh::WMChar(TWMKey& M) {
  TCustomDBEditEh::Dispatch(M);
  // Read after the inherited handling, because the VCL writes a key that KeyPress consumed back as
  // 0.
  const char c = static_cast<char>(M.CharCode());
  if (keyBased_ || c == 0 || c == '.' || (GetKeyState(VK_CONTROL) & 0x8000)) return;
  const int len = static_cast<int>(EditText().size());
  // After an edit inside the text or a Backspace, only an item equal to the whole text is taken.
  // Completing a prefix here would put back the characters just deleted.
  if (SelStart() != len || SelLength() != 0 || c == 8) {
    const int caret = SelStart();
    ItemCount();
    if (SelectItemByText(EditText(), false)) {
      const int n = static_cast<int>(EditText().size());
      SetSelStart(n);
      SetSelLength(caret - n);
    }
  } else {
    // Typing at the end completes the text from the first item that begins with it.
    IncrementalSearch("");
  }
}

void TCustomDBComboBoxEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBEditEh::KeyDown(Key, Shift);
  if (Key == VK_UP || Key == VK_DOWN) {
    // In a word-wrapped box the arrows move the caret between lines, so they step through the
    // items only while the whole text is selected.
    const bool allSelected = SelStart() == 0 && SelLength() == static_cast<int>(EditText().size());
    if ((!WordWrap() || allSelected) && !ReadOnly() && !listVisible_ && DataLink()->BeginEditing()) {
      StepItem(Key == VK_UP);
      Key = 0;
    }
  } else if (Key == VK_DELETE && keyBased_) {
    const bool required = !IsUnbound() && Field() && Field()->Required();
    if (!required && !ReadOnly() && DataLink()->BeginEditing()) StoreValue(Null());
  }
}

void TCustomDBComboBoxEh::DropDownFromButton(bool LowerHalf) {
  if (UpDownMainButton()) {
    if (DataLink()->BeginEditing()) StepItem(!LowerHalf);
    return;
  }
  TCustomDBEditEh::DropDownFromButton(LowerHalf);
}

// ---------------------------------------------------------------------------------
// The list

TPopupListboxEh* TCustomDBComboBoxEh::EnsurePopupList() {
  if (popupList_) return popupList_;
  TClass cls = DropDownListClass && DropDownListClass->InheritsFrom(TPopupListboxEh::StaticClass())
                   ? DropDownListClass
                   : TPopupListboxEh::StaticClass();
  popupList_ = cls == TPopupListboxEh::StaticClass() ? new TPopupListboxEh(this)
                                                     : static_cast<TPopupListboxEh*>(cls->NewInstance(this));
  popupList_->SetVisible(false);
  popupList_->SetCtl3D(true);
  popupList_->SetParent(this);
  popupList_->HandleNeeded();
  ShowWindow(popupList_->Handle(), SW_HIDE);
  popupList_->OnMouseUp = TMouseEvent(this, &TCustomDBComboBoxEh::ListMouseUp);
  popupList_->OnGetImageIndex = TListGetImageIndexEventEh(this, &TCustomDBComboBoxEh::ListImageIndex);
  return popupList_;
}

void TCustomDBComboBoxEh::ListImageIndex(TObject*, int ItemIndex, int& ImageIndex) {
  if (OnGetItemImageIndex) OnGetItemImageIndex(this, ItemIndex, ImageIndex);
}

void TCustomDBComboBoxEh::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !popupList_ || !popupList_->CloseOnMouseUp()) return;
  const TRect cr = popupList_->ClientRect();
  FinishDropDown(PtInRect(&cr, POINT(X, Y)) != 0);
}

int TCustomDBComboBoxEh::WidestItemWidth() {
  TPopupListboxEh* l = EnsurePopupList();
  TControlCanvas* c = EditCanvas();
  c->SetFont(l->Font());
  // The widest text gets 5 pixels, plus the image width and 4 more if there are images: 80 with
  // 16-pixel images gives 80 + 5 + 20 = 105.
  int w = 0;
  for (int i = 0; i < itemsCount_; ++i) w = std::max(w, c->TextWidth(items_->Strings(i)));
  w += 5;
  if (TCustomImageList* il = Images()) w += il->Width() + 4;
  return w;
}

void TCustomDBComboBoxEh::OpenDropDown() {
  if (listVisible_) return;
  TCustomDBEditEh::OpenDropDown();
  // The event comes before the list takes over items and count, so a handler can still change
  // Items.
  if (OnDropDown) OnDropDown(this);
  TPopupListboxEh* l = EnsurePopupList();
  ItemCount();
  l->SetColor(Color());
  l->SetFont(Font());
  l->AssignImages(Images());
  int ih = l->FontTextHeight();
  if (TCustomImageList* il = Images(); il && EditImage()->UseImageHeight()) ih = std::max(ih, il->Height());
  l->SetItemHeight(ih);
  l->SetSecondaryItems(items_);
  l->SetCount(itemsCount_);
  l->SetItemIndex(itemIndex_);
  // Changing the item height re-creates the window; its frame counts only once it exists.
  l->HandleNeeded();
  l->FitHeightToRows(dropDownBox_->Rows());
  // Whatever width is chosen here, the list is then widened to at least that of the box. The
  // height shrinks if there are fewer items than rows, so 3 items with Rows 7 show 3 rows.
  if (dropDownBox_->Width() == -1) l->SetClientWidth(WidestItemWidth());
  else if (dropDownBox_->Width() > 0) l->SetWidth(dropDownBox_->Width());
  else l->SetWidth(Width());
  if (l->Width() < Width()) l->SetWidth(Width());
  if (itemsCount_ < l->VisibleRows()) l->FitHeightToRows(itemsCount_);
  TDropDownAlign align = dropDownBox_->Align();
  if (UseRightToLeftAlignment() && align != daCenter) align = align == daLeft ? daRight : daLeft;
  const TPoint p = PlaceDropDownForControl(this, l, align);
  SetWindowPos(l->Handle(), HWND_TOP, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  l->SetVisible(true);
  l->SizeGrip()->SetVisible(dropDownBox_->Sizable());
  listVisible_ = true;
  SetDroppedDown(true);
  // Cleared last because the sizing above is not the user's; FinishDropDown keeps the size only if
  // the flag is set later.
  l->SetUserSized(false);
}

void TCustomDBComboBoxEh::FinishDropDown(bool Accept) {
  if (!listVisible_) return;
  TPopupListboxEh* l = popupList_;
  // The user's choice, before the focus coming back reloads the shown value.
  const int chosen = l->ItemIndex();
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  if (l->HandleAllocated() && GetFocus() == l->Handle()) SetFocus();
  SetWindowPos(l->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  l->SetVisible(false);
  // A size the user gave the list is kept for the next drop-down.
  if (l->UserSized()) {
    dropDownBox_->SetRows(l->VisibleRows());
    dropDownBox_->SetWidth(l->Width());
  }
  // Cleared before the inherited call and the events below, so that a nested FinishDropDown
  // returns at its first test.
  listVisible_ = false;
  TCustomDBEditEh::FinishDropDown(Accept);
  SetDroppedDown(false);
  if (CloseUpCheck) CloseUpCheck(this, Accept);
  // If the link refuses to edit, the old item stays, yet OnCloseUp still reports Accept as true.
  // It is called last, so a handler sees the new value.
  if (Accept && !ReadOnly() && DataLink()->BeginEditing()) {
    ApplyItemIndex(chosen);
    if (HandleAllocated() && Focused()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, Accept);
}

// Lets one drag open the list and pick an item. Once the held mouse reaches the list, the box or
// button gives up its capture and the list receives a button press at the same point, converted to
// its own coordinates, as if the press had started there.
bool TCustomDBComboBoxEh::PassDragToList(TControl* Source, int X, int Y) {
  if (!listVisible_ || !Source->MouseCapture()) return false;
  const TPoint p = popupList_->ScreenToClient(Source->ClientToScreen(TPoint(X, Y)));
  const TRect cr = popupList_->ClientRect();
  if (!PtInRect(&cr, POINT(p.X, p.Y))) return false;
  Source->Perform(WM_CANCELMODE, 0, 0);
  SendMessageA(popupList_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
  return true;
}

void TCustomDBComboBoxEh::HandleButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  PassDragToList(static_cast<TControl*>(Sender), X, Y);
}

void TCustomDBComboBoxEh::MouseMove(TShiftState Shift, int X, int Y) {
  if (PassDragToList(this, X, Y)) return;
  TCustomDBEditEh::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------------------------
// Mouse in key mode

void TCustomDBComboBoxEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomDBEditEh::MouseDown(Button, Shift, X, Y);
  if (!keyBased_ || Button != mbLeft || Shift.Contains(ssDouble)) return;
  const TRect b = ButtonAreaRect();
  if (PtInRect(&b, POINT(X, Y)) || !CanUseButtons() || DroppedDown()) return;
  if (!Focused() && CanFocus()) SetFocus();
  // The release of this press must not close the list it opens.
  SetNoClickCloseUp(true);
  OpenDropDown();
}

void TCustomDBComboBoxEh::Click() {
  TCustomDBEditEh::Click();
  // In key mode a click on the text closes an open list. The press that opened it has set the
  // flag, so its own click leaves the list open and merely clears the flag; the next click closes
  // it without accepting.
  if (keyBased_ && CanUseButtons() && DroppedDown() && !NoClickCloseUp()) FinishDropDown(false);
  SetNoClickCloseUp(false);
}

void TCustomDBComboBoxEh::DefaultHandler(TMessage& M) {
  if (keyBased_) {
    // The range below covers the right button too, and Windows derives WM_CONTEXTMENU from the
    // right button's release in its default handling, so the message is sent here by hand.
    if (M.Msg == WM_RBUTTONUP && HandleAllocated()) {
      const TPoint s = ClientToScreen(static_cast<TWMMouse&>(M).Pos());
      SendMessageA(Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), MAKELPARAM(s.X, s.Y));
      return;
    }
    // The text of a key-mode box is not the mouse's to select.
    if (M.Msg >= WM_LBUTTONDOWN && M.Msg <= WM_MBUTTONDBLCLK) return;
  }
  TCustomDBEditEh::DefaultHandler(M);
}

// ---------------------------------------------------------------------------------
// Messages

void TCustomDBComboBoxEh::WndProc(TMessage& M) {
  if (listVisible_ && (M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN)) {
    const WPARAM k = M.WParam;
    const TShortCut sc = ShortCut(static_cast<Word>(k), KeyboardShiftState());
    bool isButtonKey = false;
    // Index 0 is the main button, the rest are the additional ones. A key that is some button's
    // shortcut stays with the editor, even if the list would otherwise take it.
    for (int i = 0; i < ButtonPairCount() && !isButtonKey; ++i) {
      TEditButtonEh* b = i == 0 ? EditButton() : EditButtons()->Items(i - 1);
      isButtonKey = b->ShortCut() != 0 && b->ShortCut() == sc;
    }
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (!isButtonKey &&
        (k == VK_PRIOR || k == VK_NEXT || k == VK_UP || k == VK_DOWN || ((k == VK_END || k == VK_HOME) && ctrl))) {
      // The list navigates by itself while the focus stays in the editor. Home and End go to it
      // with Ctrl held; without Ctrl they move the caret in the text.
      SendMessageA(popupList_->Handle(), M.Msg, M.WParam, M.LParam);
      return;
    }
  }
  TCustomDBEditEh::WndProc(M);
}

void TCustomDBComboBoxEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_CHAR: WMChar(static_cast<TWMKey&>(M)); break;
    case CM_ENTER:
      TCustomDBEditEh::Dispatch(M);
      // Entering opens the text of an editable field to the input method; a key-mode text
      // still changes only by choosing an item.
      if (keyBased_) RefreshReadOnlyState();
      break;
    case WM_PASTE:
      if (!keyBased_) {
        TCustomDBEditEh::Dispatch(M);
      } else if (IsClipboardFormatAvailable(CF_TEXT)) {
        // Pasting in key mode searches for the text like typed characters, so it can select an
        // item but not insert foreign text.
        IncrementalSearch(ClipboardTextEh());
      }
      break;
    case WM_SETCURSOR:
      if (keyBased_) {
        ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        M.Result = 1;
      } else {
        TCustomDBEditEh::Dispatch(M);
      }
      break;
    default: TCustomDBEditEh::Dispatch(M);
  }
}

void TCustomDBComboBoxEh::Publish(TPublisher<TCustomDBComboBoxEh>& p) {
  p.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  p.Object("DropDownBox", &TCustomDBComboBoxEh::DropDownBox);
  // Stored under its name by the editor's own rule, once set; a text naming it reads
  // through this.
  p.Prop("EditMask", &TCustomDBEditEh::EditMask, &TCustomDBEditEh::SetEditMask).Stored(false);
  p.Object("Items", &TCustomDBComboBoxEh::Items);
  p.Object("KeyItems", &TCustomDBComboBoxEh::KeyItems);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomMaskEdit::SetMaxLength).Default(0);
  p.Prop("Text", &TCustomDBEditEh::Text, &TCustomDBEditEh::SetText).Stored([](TObject* o) {
    return static_cast<TCustomDBEditEh*>(o)->UnboundTextStored();
  });
  p.Prop("WordWrap", &TCustomDBEditEh::WordWrap, &TCustomDBEditEh::SetWordWrap).Default(0);
  p.Event("OnCloseUp", &TCustomDBComboBoxEh::OnCloseUp);
  p.Event("OnDropDown", &TCustomDBComboBoxEh::OnDropDown);
  p.Event("OnGetItemImageIndex", &TCustomDBComboBoxEh::OnGetItemImageIndex);
  p.Event("OnNotInList", &TCustomDBComboBoxEh::OnNotInList);
}
