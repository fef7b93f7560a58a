// The lookup data of text editors: the current item, completion of typed prefixes,
// stepping through the items, and the owner-drawn list that shows them.
#include "cx/editors/text/cxTextEdit.h"

#include "platform/core/sysutils.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

// ---------------------------------------------------------------------------------
// TcxCustomTextEditLookupData

TcxCustomTextEditLookupData::TcxCustomTextEditLookupData(TPersistent* AOwner)
    : TcxInterfacedPersistent(AOwner), owner_(AOwner) {
  // The list can be destroyed without this object being asked, so the notificator clears list_
  // when that happens. Methods here test list_ before using it, and a later InitializeList then
  // builds a new list.
  listNotificator_ = new TcxFreeNotificator(nullptr);
  listNotificator_->OnFreeNotification = [this](TObject*, TComponent* AComponent) {
    if (AComponent == list_) list_ = nullptr;
  };
}

// The list isn't deleted here, only detached: it may outlive this object, and its selection
// handler would otherwise call back into freed memory.
TcxCustomTextEditLookupData::~TcxCustomTextEditLookupData() {
  if (list_) {
    UnsubscribeFreeNotification(listNotificator_, list_);
    list_->OnSelectionChanged = TNotifyEvent();
    list_->LookupData = nullptr;
  }
  FreeAndNil(listNotificator_);
}

// Gives null when the owner is not a text editor; the properties, the items and the item count
// then fall back to null, null and 0.
TcxCustomTextEdit* TcxCustomTextEditLookupData::GetOwnerEdit() const {
  return dynamic_cast<TcxCustomTextEdit*>(owner_);
}

TcxCustomTextEditProperties* TcxCustomTextEditLookupData::GetEffectiveProperties() const {
  TcxCustomTextEdit* edit = GetOwnerEdit();
  return edit ? edit->ActiveProperties() : nullptr;
}

TStringList* TcxCustomTextEditLookupData::GetLookupItems() const {
  TcxCustomTextEditProperties* properties = GetEffectiveProperties();
  return properties ? properties->LookupItems() : nullptr;
}

AnsiString TcxCustomTextEditLookupData::GetItemText(int AIndex) {
  TStringList* items = GetLookupItems();
  return items && AIndex >= 0 && AIndex < items->Count() ? items->Strings(AIndex) : AnsiString();
}

int TcxCustomTextEditLookupData::GetItemCount() {
  TStringList* items = GetLookupItems();
  return items ? items->Count() : 0;
}

// Runs when the list's selection moves. Only listIndex_ follows; currentKey_ stays, so a highlight
// moved by the mouse is not yet a choice until SelectItem commits it.
void TcxCustomTextEditLookupData::SyncItemIndexFromList(TObject* /*Sender*/) {
  if (list_) listIndex_ = list_->ItemIndex();
}

void TcxCustomTextEditLookupData::UpdateListItemCount() {
  if (list_) list_->SetItemCount(GetItemCount());
}

TWinControl* TcxCustomTextEditLookupData::GetListControl() { return list_; }

// A key is simply an item's index, so null, empty and out-of-range keys all give an empty text.
AnsiString TcxCustomTextEditLookupData::GetKeyDisplayText(const Variant& AKey) {
  if (VarIsNull(AKey) || VarIsEmpty(AKey)) return AnsiString();
  const int key = AKey.AsInteger();
  return key >= 0 && key < GetItemCount() ? GetItemText(key) : AnsiString();
}

// Compares whole texts without regard to case and returns the first match, so of duplicates the
// lowest index wins; -1 means none.
int TcxCustomTextEditLookupData::IndexOf(const AnsiString& AText) {
  const AnsiString upper = AnsiUpperCase(AText);
  for (int i = 0, n = GetItemCount(); i < n; ++i)
    if (AnsiUpperCase(GetItemText(i)) == upper) return i;
  return -1;
}

// Finds the item that completes AText. With AExact and ExactLookup the whole text must match;
// otherwise a prefix is enough. With items "Apple" and "Apricot", "ap" becomes "Ap" with the tail
// "ple" and key 0; calling again with ANext while listIndex_ is 0 starts at 1 and gives the tail
// "ricot". ANext doesn't wrap round to the first item.
bool TcxCustomTextEditLookupData::LocateText(AnsiString& AText, AnsiString& ATail, bool AExact, bool ANext) {
  TcxCustomTextEditProperties* properties = GetEffectiveProperties();
  const int count = GetItemCount();
  // Decides whether a miss also drops the current key. An edit list keeps it while a prefix is
  // being typed, unless the text is empty and no item is empty; a fixed list drops it only for an
  // exact search; the other modes always drop it.
  auto noMatch = [&] {
    const TcxTextEditingMode mode = properties ? properties->GetViewStyle() : temEdit;
    bool clear = true;
    if (mode == temEditList) clear = AExact || (AText.empty() && IndexOf(AText) < 0);
    else if (mode == temFixedList) clear = AExact;
    if (clear) SetCurrentKey(-1);
    return false;
  };
  if (count == 0) return noMatch();
  if (AExact && properties && properties->ExactLookup()) {
    const int i = IndexOf(AText);
    if (i < 0) {
      SetCurrentKey(-1);
      return false;
    }
    ATail.clear();
    SetCurrentKey(i);
    return true;
  }
  if (!AText.empty()) {
    const size_t n = AText.size();
    const AnsiString upper = AnsiUpperCase(AText);
    for (int i = ANext ? listIndex_ + 1 : 0; i < count; ++i) {
      const AnsiString item = GetItemText(i);
      if (item.size() < n || AnsiUpperCase(item.substr(0, n)) != upper) continue;
      // The typed prefix takes the item's own letter case, so that AText and ATail joined give the
      // item exactly.
      AText = item.substr(0, n);
      ATail = item.substr(n);
      SetCurrentKey(i);
      return true;
    }
  }
  return noMatch();
}

// Moves the current key and the list's highlight together without calling DoSelectItem. An index
// outside -1 to count - 1 changes nothing.
void TcxCustomTextEditLookupData::SetCurrentKey(int AIndex) {
  if (AIndex < -1 || AIndex >= GetItemCount()) return;
  currentKey_ = AIndex;
  SetListItemIndex(AIndex);
}

void TcxCustomTextEditLookupData::SetListItemIndex(int AIndex) {
  const int count = GetItemCount();
  if (AIndex < -1 || AIndex >= count || (AIndex == listIndex_ && AIndex != -1)) return;
  if (list_ && count > 0) {
    // Going through row 0 first brings the top of the list into view before -1 removes the
    // highlight. Both calls fire the selection handler, so listIndex_ is briefly 0 until it is set
    // below.
    if (AIndex == -1) list_->SetItemIndex(0);
    list_->SetItemIndex(AIndex);
  }
  // Set even when there is no list, so stepping through the items works before one has been
  // created.
  listIndex_ = AIndex;
}

// Pages move by one row less than the list shows, so one row stays in view. With 8 rows, page down
// goes from 10 to 17 and page up from 10 to 3, both held within the items. With nothing current,
// next gives 0 and page down gives 7.
void TcxCustomTextEditLookupData::Go(int ADirection, bool ACycle) {
  const int count = GetItemCount();
  if (count == 0) return;
  // The highlighted row comes before the committed key, so repeated steps in an open list continue
  // from the highlight.
  const int index = listIndex_ != -1 ? listIndex_ : currentKey_;
  TcxCustomTextEditProperties* properties = GetEffectiveProperties();
  const int rows = properties ? properties->GetDropDownRows() : 8;
  int next = index;
  switch (ADirection) {
    case tedFirst: next = 0; break;
    case tedLast: next = count - 1; break;
    case tedNext:
      if (index >= count - 1) next = ACycle ? 0 : index;
      else next = index + 1;
      break;
    case tedPrior:
      if (index - 1 < 0) next = ACycle ? count - 1 : index;
      else next = index - 1;
      break;
    case tedPageUp:
      if (index == -1) next = ACycle ? count - 1 : -1;
      else if (index == 0 && ACycle) next = count - 1;
      else next = std::max(index - rows + 1, 0);
      break;
    case tedPageDown:
      if (index == count - 1 && ACycle) next = 0;
      else next = std::min(index == -1 ? rows - 1 : index + rows - 1, count - 1);
      break;
    default: return;
  }
  // While the list is open and the text isn't updated at once, a step only moves the highlight;
  // otherwise it is committed and the editor is told.
  if (list_ && list_->IsListVisible() && properties && !properties->ImmediateUpdateText()) SetListItemIndex(next);
  else SetCurrentKeyValue(Variant(next));
}

void TcxCustomTextEditLookupData::DoSelectItem() {
  if (onSelectItem_) onSelectItem_(this);
}

// A key out of range leaves currentKey_ as it was. The editor's lookup guard is held while
// onSelectItem_ runs and is released even if the handler throws.
void TcxCustomTextEditLookupData::SetCurrentKeyValue(const Variant& AKey) {
  const int old = currentKey_;
  SetCurrentKey(VarIsNull(AKey) || VarIsEmpty(AKey) ? -1 : AKey.AsInteger());
  TcxCustomTextEdit* edit = GetOwnerEdit();
  if (edit) edit->SetLookupSyncGuard(true);
  auto clear = Finally([edit] {
    if (edit) edit->SetLookupSyncGuard(false);
  });
  if (currentKey_ != old) {
    // The key is unchanged but the editor's text has drifted from the item, if only in letter
    // case, so the selection is announced again.
    DoSelectItem();
  } else if (currentKey_ >= 0 && currentKey_ < GetItemCount() && edit &&
             AnsiCompareStr(GetItemText(currentKey_), edit->Text()) != 0) {
    DoSelectItem();
  }
}

// Commits the highlighted row. An unchanged key still notifies, so picking the item that is
// already current is not lost.
void TcxCustomTextEditLookupData::SelectItem() {
  if (listIndex_ == -1) return;
  const int old = currentKey_;
  SetCurrentKeyValue(Variant(listIndex_));
  if (currentKey_ == old) DoSelectItem();
}

void TcxCustomTextEditLookupData::SyncWithEditText() {
  TcxCustomTextEdit* edit = GetOwnerEdit();
  if (!edit || edit->IsEditingCheckLocked()) return;
  const AnsiString text = edit->Text();
  // A highlighted item that already matches is kept; with duplicate texts, a fresh search would
  // jump back to the first of them.
  if (listIndex_ >= 0 && listIndex_ < GetItemCount() && AnsiUpperCase(GetItemText(listIndex_)) == AnsiUpperCase(text))
    return;
  // LocateText rewrites its arguments, so it gets copies and the editor's own text stays
  // untouched.
  AnsiString located = text, tail;
  LocateText(located, tail, true, false);
}

bool TcxCustomTextEditLookupData::IsMouseOverList(const TPoint& AScreenPoint) {
  if (!list_ || !list_->HandleAllocated()) return false;
  // The client point against the bounds in the parent, as the list's hit test has it.
  return PtInRect(list_->BoundsRect(), list_->ScreenToClient(AScreenPoint));
}

// Creates the list on the first call and only refreshes it on later ones. Without a list class
// there is no list, and the lookup works on the items alone.
void TcxCustomTextEditLookupData::InitializeList(TWinControl* AParent) {
  if (!list_) {
    TClass cls = GetListBoxClass();
    if (!cls) return;
    list_ = As<TcxCustomEditListBox>(cls->NewInstance(AParent));
    list_->LookupData = this;
    SubscribeFreeNotification(listNotificator_, list_);
  }
  if (TcxCustomTextEdit* edit = GetOwnerEdit()) {
    TcxCustomContainerStyle* style = edit->GetStateStyle();
    list_->SetColor(style->Color());
    list_->SetFont(style->GetResolvedFont());
    list_->Canvas()->SetFont(list_->Font());
  }
  list_->SetParent(AParent);
  list_->OnSelectionChanged = TNotifyEvent(this, &TcxCustomTextEditLookupData::SyncItemIndexFromList);
  // The rows must exist before one can be selected, so the count comes before the index.
  list_->SetItemCount(GetItemCount());
  // Calls the base setter directly to skip the selection notification that the list's own
  // SetItemIndex would raise.
  list_->TCustomListBox::SetItemIndex(listIndex_);
  list_->CheckItemHeightMode();
  SyncWithEditText();
}

void TcxCustomTextEditLookupData::SetListBounds(const TRect& R) {
  if (list_) list_->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

// ---------------------------------------------------------------------------------
// TcxCustomEditListBox

TcxCustomEditListBox::TcxCustomEditListBox(TComponent* AOwner) : TcxCustomInnerListBox(AOwner) {
  SetStyle(lbOwnerDrawVariable);
  SetBorderStyle(bsNone);
}

int TcxCustomEditListBox::GetItemsHeight(int ACount) { return ACount * GetItemHeight(0); }

AnsiString TcxCustomEditListBox::GetItemText(int AIndex) {
  return AIndex >= 0 && AIndex < Items()->Count() ? Items()->Strings(AIndex) : AnsiString();
}

// Rows share one height, taken from the font alone, so GetItemsHeight can multiply row 0's height.
// "Wg" covers both a tall letter and a descender.
int TcxCustomEditListBox::GetItemHeight(int /*AIndex*/) {
  Canvas()->SetFont(Font());
  return Canvas()->TextHeight("Wg");
}

int TcxCustomEditListBox::GetItemWidth(int AIndex) {
  Canvas()->SetFont(Font());
  return Canvas()->TextWidth(GetItemText(AIndex));
}

// The rows added are empty strings: this call matches the number of rows, not their texts.
void TcxCustomEditListBox::SetItemCount(int ACount) {
  TStrings* items = Items();
  if (items->Count() == ACount) return;
  items->BeginUpdate();
  auto done = Finally([items] { items->EndUpdate(); });
  while (items->Count() < ACount) items->Add(AnsiString());
  while (items->Count() > ACount) items->Delete(items->Count() - 1);
}

void TcxCustomEditListBox::SetItemIndex(int Value) {
  TCustomListBox::SetItemIndex(Value);
  DoItemIndexChanged();
}

void TcxCustomEditListBox::DoItemIndexChanged() { DoSelectionChanged(); }

void TcxCustomEditListBox::DoSelectionChanged() {
  if (OnSelectionChanged) OnSelectionChanged(this);
}

void TcxCustomEditListBox::Click() {
  TcxCustomInnerListBox::Click();
  // SetItemIndex notifies for changes made by code; this does the same for the user's clicks.
  DoSelectionChanged();
}

void TcxCustomEditListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // DoDrawItem may paint the row itself; if it returns true, the plain drawing below is skipped.
  if (DoDrawItem(Index, Rect, State)) return;
  Canvas()->FillRect(Rect);
  if (Index < 0 || Index >= Items()->Count()) return;
  const AnsiString text = GetItemText(Index);
  RECT r = Rect;
  if (UseRightToLeftReading()) r.Right -= 2;
  else r.Left += 2;
  HDC dc = Canvas()->Handle();
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
            static_cast<UINT>(DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX)));
}

void TcxCustomEditListBox::MeasureItem(int Index, int& Height) { Height = GetItemHeight(Index); }

void TcxCustomEditListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomInnerListBox::MouseMove(Shift, X, Y);
  // While the list has the mouse captured, as during a press, hot tracking leaves the selection
  // alone.
  if (!hotTrack_ || !HandleAllocated() || GetCapture() == Handle()) return;
  const int i = ItemAtPos(TPoint{X, Y}, true);
  if (i >= 0 && i != ItemIndex()) SetItemIndex(i);
}

bool TcxCustomEditListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TcxCustomInnerListBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!HandleAllocated()) return false;
  // The value 3 stays in force if the system setting can't be read.
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const WPARAM code = WheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN;
  for (UINT i = 0; i < lines; ++i) SendMessage(Handle(), WM_VSCROLL, code, 0);
  return true;
}

void TcxCustomEditListBox::WndProc(TMessage& Message) {
  TcxCustomInnerListBox::WndProc(Message);
  if (Message.Msg == CM_SHOWINGCHANGED && HandleAllocated()) {
    // The list draws its selection as focused while the keyboard stays in the editor.
    TMessage focus;
    focus.Msg = WM_SETFOCUS;
    // Sent straight to the default handler, so the real keyboard focus doesn't move.
    TListBox::DefaultHandler(focus);
  }
}
