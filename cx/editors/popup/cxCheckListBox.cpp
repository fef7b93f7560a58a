/*
 * Implements a list box whose items carry a check state, with the states also kept as a single
 * edit value. An outer control owns the value, the data binding and the drawing; an inner list
 * window owns the items and handles the mouse and the space key. A click changes an item's state,
 * which re-encodes the edit value, while a value set from outside is decoded back into the items.
 * A flag remembers which side was set last, and a lock on the items keeps the two directions from
 * triggering each other.
 */
#include "cx/editors/popup/cxCheckListBox.h"

#include "cx/base/dxThemeManager.h"
#include "cx/editors/popup/cxExtEditUtils.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/vclmsg.h"

#include <algorithm>

namespace {

// Range of list box messages that WndProc passes on to the inner list.
constexpr UINT kListBoxFirstMessage = 384;  // LB_ADDSTRING
constexpr UINT kListBoxLastMessage = 432;   // LB_MSGMAX

}  // namespace

// ---------------------------------------------------------------------------------
// Items

TcxCustomInnerCheckListBox* TcxCheckListBoxItem::ListBox() {
  auto* items = dynamic_cast<TcxCheckListBoxItems*>(Collection());
  return items ? items->ListBox() : nullptr;
}

// Goes through the setters, so each real change repaints the item or updates the edit value just
// as a direct change would.
void TcxCheckListBoxItem::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TcxCheckListBoxItem*>(Source)) {
    SetText(src->Text());
    SetEnabled(src->Enabled());
    SetState(src->State());
    return;
  }
  TCollectionItem::Assign(Source);
}

AnsiString TcxCheckListBoxItem::GetDisplayName() { return text_.empty() ? AnsiString(ClassName()) : text_; }

// During a batch update only the text is stored; the notification that ends the batch does the
// sorting and repainting. Otherwise sorting comes before Changed, so that the item is repainted at
// its new index.
void TcxCheckListBoxItem::SetText(const AnsiString& Value) {
  if (text_ == Value) return;
  text_ = Value;
  TcxCustomInnerCheckListBox* list = ListBox();
  if (Collection() && Collection()->UpdateCount() == 0 && list) {
    if (list->CheckListBox() && list->CheckListBox()->Sorted()) list->CheckListBox()->SortItems();
    Changed(false);
  }
}

void TcxCheckListBoxItem::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Changed(false);
}

void TcxCheckListBoxItem::SetImageIndex(int Value) {
  if (imageIndex_ == Value) return;
  imageIndex_ = Value;
  Changed(false);
}

// Repaints only the check, not the whole row, and then re-encodes the edit value unless the states
// are locked.
void TcxCheckListBoxItem::SetState(TcxCheckBoxState Value) {
  TcxCustomInnerCheckListBox* list = ListBox();
  TcxCustomCheckListBox* box = list ? list->CheckListBox() : nullptr;
  // The integer format cannot hold a grayed state.
  if (Value == cbsGrayed && box && box->EditValueFormat() == cvfInteger) Value = cbsUnchecked;
  if (state_ == Value) return;
  state_ = Value;
  if (list && list->HandleAllocated()) InvalidateControlRect(list, list->CheckRect(Index()), false);
  auto* items = dynamic_cast<TcxCheckListBoxItems*>(Collection());
  // While EditValueToStates fills the items the lock is held; without it the first changed item
  // would overwrite the very value being decoded.
  if (box && items && !items->StatesUpdateLocked()) box->StatesToEditValue();
}

void TcxCheckListBoxItem::Publish(TPublisher<TcxCheckListBoxItem>& p) {
  p.Prop("Enabled", &TcxCheckListBoxItem::Enabled, &TcxCheckListBoxItem::SetEnabled).Default(1);
  p.Prop("ImageIndex", &TcxCheckListBoxItem::ImageIndex, &TcxCheckListBoxItem::SetImageIndex).Default(-1);
  p.Prop("State", &TcxCheckListBoxItem::State, &TcxCheckListBoxItem::SetState).Default(cbsUnchecked);
  p.Prop("Tag", &TcxCheckListBoxItem::Tag, &TcxCheckListBoxItem::SetTag).Default(0);
  p.Prop("Text", &TcxCheckListBoxItem::Text, &TcxCheckListBoxItem::SetText);
}

TcxCheckListBoxItems::TcxCheckListBoxItems(TcxCustomInnerCheckListBox* AOwner)
    : TOwnedCollection(AOwner, TcxCheckListBoxItem::StaticClass()), listBox_(AOwner) {}

void TcxCheckListBoxItems::BeforeDestruction() {
  // Cleared first, so items removed during destruction can no longer reach the list or its
  // control.
  listBox_ = nullptr;
  TOwnedCollection::BeforeDestruction();
}

// Ignores case and returns the first of several equal texts, or -1.
int TcxCheckListBoxItems::IndexOf(const AnsiString& AText) {
  for (int i = 0; i < Count(); ++i)
    if (AnsiCompareText(Items(i)->Text(), AText) == 0) return i;
  return -1;
}

void TcxCheckListBoxItems::CopyTexts(TStrings* AStrings) {
  AStrings->BeginUpdate();
  AStrings->Clear();
  for (int i = 0; i < Count(); ++i) AStrings->Add(Items(i)->Text());
  AStrings->EndUpdate();
}

void TcxCheckListBoxItems::UnlockStatesUpdate(bool ANotify) {
  statesLock_.End();
  // Nested locks notify once, when the last one ends.
  if (ANotify && !statesLock_.Locked()) Changed();
}

// A null Item means that the collection changed as a whole; ItemsChanged treats the two cases
// differently.
void TcxCheckListBoxItems::Update(TCollectionItem* Item) {
  if (listBox_ && listBox_->CheckListBox())
    listBox_->CheckListBox()->ItemsChanged(static_cast<TcxCheckListBoxItem*>(Item));
}

// ---------------------------------------------------------------------------------
// TcxCustomInnerCheckListBox

TcxCustomInnerCheckListBox::TcxCustomInnerCheckListBox(TComponent* AOwner) : TcxCustomInnerListBox(AOwner) {
  items_ = new TcxCheckListBoxItems(this);
}

void TcxCustomInnerCheckListBox::BeforeDestruction() {
  // Tracking holds on to this list, so it ends before the list starts to go.
  EndMouseTracking(this);
  TcxCustomInnerListBox::BeforeDestruction();
}

TcxCustomInnerCheckListBox::~TcxCustomInnerCheckListBox() {
  BeforeDestructionOnce();
  // The items are cut off from the list before they are freed, so their removal does not call back
  // into a list already being destroyed.
  items_->DetachListBox();
  FreeObject(items_);
  FreeObject(glyph_);
}

// Also null while the control is still creating the list, before innerList_ is assigned. The
// methods here therefore test the result, and geometry queries fall back to empty or standard
// values.
TcxCustomCheckListBox* TcxCustomInnerCheckListBox::CheckListBox() const {
  // A list the control has already let go (it is being freed) reaches it no more: losing
  // the focus as it goes, it would otherwise draw the control's items through it.
  auto* box = dynamic_cast<TcxCustomCheckListBox*>(Container());
  return box && box->InnerCheckListBox() == this ? box : nullptr;
}

// Creates the bitmap on first request, so code that only wants to know whether there is one asks
// HasGlyph instead. The list owns the bitmap, and a change to it measures the rows again.
TBitmap* TcxCustomInnerCheckListBox::Glyph() {
  if (!glyph_) {
    glyph_ = new TBitmap;
    glyph_->OnChange = TNotifyEvent(this, &TcxCustomInnerCheckListBox::GlyphChanged);
  }
  return glyph_;
}

void TcxCustomInnerCheckListBox::FreeGlyph() { FreeAndNil(glyph_); }

void TcxCustomInnerCheckListBox::GlyphChanged(TObject*) { CalcItemHeight(); }

void TcxCustomInnerCheckListBox::SetGlyphCount(int Value) {
  if (glyphCount_ == Value) return;
  glyphCount_ = Value;
  // The count only divides a custom strip, so without one the row height cannot change.
  if (glyph_) CalcItemHeight();
}

int TcxCustomInnerCheckListBox::FrameWidth() {
  TcxCustomCheckListBox* box = CheckListBox();
  return GetLookAndFeelFrameWidth(box ? box->GetStyle()->LookAndFeel()->Kind() : lfStandard);
}

// The classic size includes a frame of two pixels a side, so a thinner look-and-feel frame shrinks
// it: with a frame width of 1 the correction is -2 and 13 becomes 11. DrawCheckListItem adds the
// difference back before painting. Custom strips and themed checks keep their own size.
TSize TcxCustomInnerCheckListBox::CheckGlyphSize() {
  TcxCustomCheckListBox* box = CheckListBox();
  const bool native = box && box->NativeChecks();
  TSize size;
  TcxCanvas canvas(Canvas());
  GetCheckBoxGlyphSize(&canvas, native, glyph_, size, glyphCount_);
  if (!IsCheckBoxGlyphUsable(glyph_, glyphCount_) && !native) {
    const int correction = 2 * FrameWidth() - 4;
    size.cx += correction;
    size.cy += correction;
  }
  return size;
}

// Space in front of the text. A check 13 wide and images 16 wide need 13 + 3 + 16 + 2 = 34 pixels;
// images alone need 19, the extra one being the leading margin that the check's 3 otherwise
// includes. DrawItem and DrawCheckListItem both rely on this width and must use the same one.
int TcxCustomInnerCheckListBox::GetCheckAreaWidth() {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box) return 0;
  int width = box->ShowChecks() ? CheckGlyphSize().cx + 3 : 0;
  if (box->Images()) width += box->Images()->Width() + 2 + (box->ShowChecks() ? 0 : 1);
  return width;
}

// Gives an empty rectangle when there is no check to show, which makes CheckAt miss and repaints
// harmless. With images 16 wide the inset is 19, so a check 13 wide ends at 32 and leaves 2 of the
// 34 pixels before the text.
TRect TcxCustomInnerCheckListBox::CheckRect(int AIndex) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || !box->ShowChecks() || AIndex < 0 || AIndex >= items_->Count() || !HandleAllocated()) return TRect();
  const TRect item = ItemRect(AIndex);
  const TSize size = CheckGlyphSize();
  // From the leading edge, after the image when there is one.
  const int inset = 1 + (box->Images() ? box->Images()->Width() + 2 : 0);
  const int left = box->UseRightToLeftReading() ? item.Right - inset - size.cx : item.Left + inset;
  const int top = item.Top + (item.Height() - size.cy) / 2;
  return TRect(left, top, left + size.cx, top + size.cy);
}

// Returns the item whose check lies under the point, or -1 when the point is on the text, the
// image or no item.
int TcxCustomInnerCheckListBox::CheckAt(const TPoint& P) {
  const int index = ItemAtPos(P, true);
  if (index < 0) return -1;
  return PtInRect(CheckRect(index), P) ? index : -1;
}

// Called after any change that can affect the row height. Before the window exists it does
// nothing, since CreateWnd calls it again.
void TcxCustomInnerCheckListBox::CalcItemHeight() {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || !HandleAllocated()) return;
  SetItemHeight(box->ItemHeight());
  box->UpdateScrollBars();
  InvalidateAll();
}

void TcxCustomInnerCheckListBox::InvalidateAll() {
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TcxCustomInnerCheckListBox::InvalidateItem(int AIndex) {
  if (!HandleAllocated() || AIndex < 0 || AIndex >= items_->Count()) return;
  const RECT r = ItemRect(AIndex);
  InvalidateRect(Handle(), &r, TRUE);
}

void TcxCustomInnerCheckListBox::DoClickCheck(int AIndex, TcxCheckBoxState APrevState, TcxCheckBoxState ANewState) {
  if (OnClickCheck) OnClickCheck(Container(), AIndex, APrevState, ANewState);
}

// Unchecked goes to grayed if that is allowed, grayed to checked, checked to unchecked. The
// integer format skips grayed, because SetState would turn it into unchecked and the item could
// never become checked.
void TcxCustomInnerCheckListBox::ToggleItemState(int AIndex) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || AIndex < 0 || AIndex >= items_->Count()) return;
  TcxCheckListBoxItem* item = items_->Items(AIndex);
  if (!item->Enabled()) return;
  // The binding is asked for permission only while the control has the focus.
  if (box->Focused() && !box->DataBinding()->CanModify()) return;
  const TcxCheckBoxState old = item->State();
  TcxCheckBoxState state;
  if (old == cbsChecked) state = cbsUnchecked;
  else if (old == cbsGrayed) state = cbsChecked;
  else state = allowGrayed_ && box->EditValueFormat() != cvfInteger ? cbsGrayed : cbsChecked;
  // SetState has already updated the edit value and raised its event when OnClickCheck runs, so
  // that handler sees the new value.
  item->SetState(state);
  DoClickCheck(AIndex, old, state);
}

// The window's own strings are empty placeholders that give it the right number of rows; texts are
// drawn from items_. Without a window there is nothing to match, and CreateWnd calls this later.
void TcxCustomInnerCheckListBox::SyncStringCount() {
  if (!HandleAllocated()) return;
  TStrings* strings = Items();
  strings->BeginUpdate();
  while (strings->Count() < items_->Count()) strings->Add(AnsiString());
  while (strings->Count() > items_->Count()) strings->Delete(strings->Count() - 1);
  strings->EndUpdate();
}

void TcxCustomInnerCheckListBox::CreateParams(TCreateParams& Params) {
  TcxCustomInnerListBox::CreateParams(Params);
  // The strings are empty, so without owner drawing the rows would appear blank.
  if (!(Params.Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) Params.Style |= LBS_OWNERDRAWFIXED;
}

void TcxCustomInnerCheckListBox::CreateWnd() {
  TcxCustomInnerListBox::CreateWnd();
  // A new window starts without rows, so they are added before the height is applied and the
  // scroll bars are updated.
  SyncStringCount();
  CalcItemHeight();
}

void TcxCustomInnerCheckListBox::DestroyWnd() {
  // The placeholders need not outlive the window, since CreateWnd adds them again.
  Items()->Clear();
  TcxCustomInnerListBox::DestroyWnd();
}

// Cuts the check area off the leading side and passes on the text rectangle; DrawCheckListItem
// works the full row out again from it.
void TcxCustomInnerCheckListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (!box || items_->Count() == 0) return;
  TRect t = Rect;
  if (box->UseRightToLeftReading()) t.Right -= GetCheckAreaWidth();
  else t.Left += GetCheckAreaWidth();
  box->DrawCheckListItem(Index, t, State);
}

void TcxCustomInnerCheckListBox::KeyPress(char& Key) {
  TcxCustomCheckListBox* box = CheckListBox();
  if (Key == ' ' && box && box->ShowChecks()) {
    ToggleItemState(ItemIndex());
    // The space has done its work as a toggle; passed on as a character, the list could act on it
    // a second time.
    Key = 0;
  }
  TcxCustomInnerListBox::KeyPress(Key);
}

// Remembers the check that was pressed; normally the toggle waits for MouseUp over the same check.
void TcxCustomInnerCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomInnerListBox::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // The second press of a double click is the double click's own.
  downCheck_ = Shift.Contains(ssDouble) ? -1 : CheckAt(TPoint(X, Y));
  // With automatic dragging the toggle happens on the press, and MouseUp leaves it out in that
  // mode so that it is not done twice.
  if (downCheck_ >= 0 && CheckListBox() && CheckListBox()->DragMode() == dmAutomatic) ToggleItemState(downCheck_);
  SetHotAndPressed(-1, downCheck_);
}

void TcxCustomInnerCheckListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomInnerListBox::MouseMove(Shift, X, Y);
  const int check = CheckAt(TPoint(X, Y));
  // While a check is held, no other check turns hot. The held one looks pressed only with the
  // pointer over it, which shows whether releasing now would toggle it.
  if (downCheck_ >= 0) SetHotAndPressed(-1, check == downCheck_ ? downCheck_ : -1);
  else SetHotAndPressed(check, -1);
  BeginMouseTracking(this, ClientRect(), this);
}

void TcxCustomInnerCheckListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomInnerListBox::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int check = CheckAt(TPoint(X, Y));
  const int down = downCheck_;
  // Cleared before the toggle, because that runs event handlers, which should find the press
  // finished.
  downCheck_ = -1;
  if (down >= 0 && check == down && CheckListBox() && CheckListBox()->DragMode() != dmAutomatic) ToggleItemState(check);
  // No check is shown hot after a release with a modifier key held.
  const bool shifted = Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
  SetHotAndPressed(shifted ? -1 : check, -1);
}

// Toggles the selected item when its row is double-clicked outside the check. On the check itself
// the first click has already toggled it, and a second toggle would undo that.
void TcxCustomInnerCheckListBox::DblClick() {
  TcxCustomInnerListBox::DblClick();
  const int index = ItemIndex();
  if (!allowDblClickToggle_ || index < 0 || index >= items_->Count() || !items_->Items(index)->Enabled()) return;
  const TPoint p = ScreenToClient(GetMouseScreenPos());
  if (PtInRect(CheckRect(index), p)) return;
  ToggleItemState(index);
}

void TcxCustomInnerCheckListBox::Click() {
  TcxCustomCheckListBox* box = CheckListBox();
  // Without checks the selected item is the bound value, so a click on a read-only binding is not
  // reported.
  if (box && !box->ShowChecks() && !box->DataBinding()->CanModify()) return;
  TcxCustomInnerListBox::Click();
}

void TcxCustomInnerCheckListBox::TrackedMouseLeave() {
  // Leaving removes the hot look but keeps a held check as it is.
  SetHotAndPressed(-1, pressedCheck_);
  EndMouseTracking(this);
}

// A pressed check excludes a hot one. The new values are stored before the old and new checks are
// invalidated, so painting finds them; an unchanged pair causes no repaint.
void TcxCustomInnerCheckListBox::SetHotAndPressed(int AHot, int APressed) {
  if (APressed >= 0) AHot = -1;
  if (AHot == hotCheck_ && APressed == pressedCheck_) return;
  const int oldHot = hotCheck_, oldPressed = pressedCheck_;
  hotCheck_ = AHot;
  pressedCheck_ = APressed;
  for (int i : {oldHot, oldPressed, AHot, APressed})
    if (i >= 0 && HandleAllocated()) InvalidateControlRect(this, CheckRect(i), false);
}

// Scrolling moves the items under a resting pointer without a mouse move, so the hot check is
// looked up again. A check being held is left alone.
void TcxCustomInnerCheckListBox::UpdateHotAtCursor() {
  if (!HandleAllocated() || downCheck_ >= 0) return;
  SetHotAndPressed(CheckAt(ScreenToClient(GetMouseScreenPos())), -1);
}

// The messages handled here go to the base class first, so that scrolling, fonts and reading
// direction are already up to date when the follow-up work measures or repaints. The measuring
// message is the exception: it is answered here whenever the control can be reached.
void TcxCustomInnerCheckListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      TcxCustomInnerListBox::Dispatch(Message);
      UpdateHotAtCursor();
      return;
    case CM_MOUSELEAVE:
      TcxCustomInnerListBox::Dispatch(Message);
      TrackedMouseLeave();
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      TcxCustomInnerListBox::Dispatch(Message);
      CalcItemHeight();
      return;
    case CM_BIDIMODECHANGED:
      // Checks, images and texts change sides.
      TcxCustomInnerListBox::Dispatch(Message);
      InvalidateAll();
      return;
    case CN_MEASUREITEM:
      if (TcxCustomCheckListBox* box = CheckListBox()) {
        static_cast<TWMMeasureItem&>(Message).MeasureItemStruct()->itemHeight = static_cast<UINT>(box->ItemHeight());
        // Tells the system that the height was filled in.
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TcxCustomInnerListBox::Dispatch(Message);
}

// ---------------------------------------------------------------------------------
// TcxCustomCheckListBox

TcxCustomCheckListBox::TcxCustomCheckListBox(TComponent* AOwner) : TcxContainer(AOwner) {
  // Zero means no item checked in the integer format, which Publish declares as the default.
  editValue_ = Variant(static_cast<long long>(0));
  dataBinding_ = new TcxCustomDataBinding(this, 0);
  dataBinding_->OnDataChange = TcxDataBindingNotifyEvent(this, &TcxCustomCheckListBox::BindingDataChange);
  dataBinding_->OnDataSetChange = TcxDataBindingNotifyEvent(this, &TcxCustomCheckListBox::BindingDataSetChange);
  dataBinding_->OnUpdateData = TcxDataBindingNotifyEvent(this, &TcxCustomCheckListBox::BindingUpdateData);
  // Until this assignment innerList_ is null, and ItemsChanged, CreateHandle and WndProc test for
  // that.
  innerList_ = As<TcxCustomInnerCheckListBox>(GetInnerCheckListBoxClass()->NewInstance(this));
  innerList_->SetContainer(this);
  // The list follows the look and feel of the control's style; its own border is off because the
  // container accounts for one.
  innerList_->LookAndFeel()->SetMasterLookAndFeel(GetStyle()->LookAndFeel());
  innerList_->SetBorderStyle(bsNone);
  innerList_->SetStyle(lbOwnerDrawFixed);
  innerList_->SetTabStop(false);
  innerList_->SetParent(this);
  SetInnerControl(innerList_);
  dataBinding_->SetLinkedControl(innerList_);
  SetBounds(Left(), Top(), 121, 97);
  imagesLink_ = new TChangeLink;
  imagesLink_->OnChange = TNotifyEvent(this, &TcxCustomCheckListBox::ImagesChanged);
  sortList_ = new TStringList;
  UpdateCheckLook();
}

void TcxCustomCheckListBox::BeforeDestruction() {
  // The image list is not owned and may live on, so it must drop the link before the destructor
  // frees it.
  if (images_) images_->UnRegisterChanges(imagesLink_);
  // The list goes first, while the control is whole; it is no child to free after that.
  SetInnerControl(nullptr);
  // The binding lets go of the list before it is freed and would otherwise keep a dangling
  // pointer.
  dataBinding_->SetLinkedControl(nullptr);
  FreeAndNil(innerList_);
  TcxContainer::BeforeDestruction();
}

TcxCustomCheckListBox::~TcxCustomCheckListBox() {
  BeforeDestructionOnce();
  FreeObject(sortList_);
  FreeObject(imagesLink_);
  FreeObject(dataBinding_);
}

// Drops the image list when it is destroyed elsewhere. SetImages asks for this notification, which
// is why it also withdraws it from the previous list.
void TcxCustomCheckListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TcxContainer::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    images_ = nullptr;
    innerList_->CalcItemHeight();
  }
}

void TcxCustomCheckListBox::SetItems(TcxCheckListBoxItems* Value) {
  Items()->Assign(Value);
  // The copied items may carry other states, so the bound value is read again and applied to them.
  DataChanged();
}

// The control only refers to the image list. One registration reports changes to the images, the
// other the destruction of the list, and both move together.
void TcxCustomCheckListBox::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  if (images_) {
    images_->UnRegisterChanges(imagesLink_);
    images_->RemoveFreeNotification(this);
  }
  images_ = Value;
  if (images_) {
    images_->RegisterChanges(imagesLink_);
    images_->FreeNotification(this);
  }
  innerList_->CalcItemHeight();
}

void TcxCustomCheckListBox::ImagesChanged(TObject*) { innerList_->CalcItemHeight(); }

// Copies Value, which stays with the caller. A null or empty bitmap returns to the built-in check.
void TcxCustomCheckListBox::SetGlyph(TBitmap* Value) {
  if (!Value || Value->Empty()) innerList_->FreeGlyph();
  else innerList_->Glyph()->Assign(Value);
  innerList_->CalcItemHeight();
}

void TcxCustomCheckListBox::SetIntegralHeight(bool Value) {
  if (integralHeight_ == Value) return;
  integralHeight_ = Value;
  AlignInnerControl();
}

void TcxCustomCheckListBox::SetShowChecks(bool Value) {
  if (showChecks_ == Value) return;
  showChecks_ = Value;
  innerList_->CalcItemHeight();
  // With checks the binding supplies the edit value, without them the text of the selected item,
  // so the display has to be loaded anew.
  dataBinding_->UpdateDisplayValue();
}

void TcxCustomCheckListBox::SetSorted(bool Value) {
  if (sorted_ == Value) return;
  sorted_ = Value;
  // Switching sorting off leaves the items in their current order.
  if (sorted_) SortItems();
}

void TcxCustomCheckListBox::SetTabWidth(int Value) {
  if (tabWidth_ == Value) return;
  tabWidth_ = Value;
  innerList_->InvalidateAll();
}

void TcxCustomCheckListBox::UpdateCheckLook() {
  TcxLookAndFeel* lf = GetStyle()->LookAndFeel();
  nativeChecks_ = lf->NativeStyle() && ThemesAvailableForTypes(TdxThemedObjectKinds{tokButton, tokComboBox});
  constexpr TcxContainerBorderStyle byKind[] = {cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11};
  // The kind serves as an index, so the table must keep the numeric order of the look-and-feel
  // kinds: kind 2 gives cbsUltraFlat.
  checkBorderStyle_ = byKind[lf->Kind()];
}

void TcxCustomCheckListBox::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) {
  TcxContainer::LookAndFeelChanged(Sender, AChangedValues);
  // Comes before the height is calculated, since the check size depends on nativeChecks_.
  UpdateCheckLook();
  innerList_->CalcItemHeight();
}

void TcxCustomCheckListBox::FontChanged() {
  TcxContainer::FontChanged();
  AlignInnerControl();
  innerList_->CalcItemHeight();
}

// The tallest of text, check and image sets the height, the last two with a pixel above and below.
// Text 13, check 13 and images 16 high give max(13, 15, 18) = 18.
int TcxCustomCheckListBox::ItemHeight() {
  TcxCanvas canvas(innerList_->Canvas());
  if (innerList_->HandleAllocated()) canvas.SetFont(innerList_->Font());
  int height = canvas.GetTextHeight("Zg");
  if (showChecks_) height = std::max(height, innerList_->CheckGlyphSize().cy + 2);
  if (images_) height = std::max(height, images_->Height() + 2);
  return height;
}

// ---------------------------------------------------------------------------------
// States and the edit value

void TcxCustomCheckListBox::ApplyEditValue(const Variant& AValue, bool AStatesAreMaster) {
  // Compared before editValue_ is overwritten; the event comes last, so a handler reads the new
  // value.
  const bool changed = OnEditValueChanged && !VariantsEqualAndSameType(AValue, editValue_);
  editValue_ = AValue;
  statesAreMaster_ = AStatesAreMaster;
  if (changed) DoEditValueChanged();
}

// Collects the states, encodes them with the handler or the chosen format, and marks the states as
// the side that counts from now on.
void TcxCustomCheckListBox::StatesToEditValue() {
  // A working array of this call: a handler that converts another list meanwhile
  // cannot overwrite it.
  TcxCheckStates states(Items()->Count());
  for (int i = 0; i < Items()->Count(); ++i) states[i] = Items()->Items(i)->State();
  Variant value;
  if (OnCheckStatesToEditValue) OnCheckStatesToEditValue(this, states, value);
  else CheckStatesToEditValue(editValueFormat_, Items(), value, &states);
  ApplyEditValue(value, true);
}

// The reverse of StatesToEditValue. A value that cannot be decoded by the built-in formats leaves
// every item unchecked, while editValue_ itself is kept.
void TcxCustomCheckListBox::EditValueToStates() {
  TcxCheckStates states;
  if (OnEditValueToCheckStates) OnEditValueToCheckStates(this, editValue_, states);
  else EditValueToCheckStates(editValue_, editValueFormat_, Items(), &states);
  // A handler that gave too few states leaves the other items unchecked.
  states.resize(Items()->Count(), cbsUnchecked);
  Items()->LockStatesUpdate();
  // Unlocks even after an exception, and without notifying: a notification would lead through
  // ItemsChanged back into this method.
  auto unlock = Finally([this] { Items()->UnlockStatesUpdate(false); });
  for (int i = 0; i < Items()->Count(); ++i) Items()->Items(i)->SetState(states[i]);
}

// From here on the value counts, not the states, so later item changes decode it again. The event
// fires after the items have taken their states.
void TcxCustomCheckListBox::SetEditValue(const Variant& Value) {
  statesAreMaster_ = false;
  const bool changed = OnEditValueChanged && !VariantsEqualAndSameType(Value, editValue_);
  editValue_ = Value;
  EditValueToStates();
  if (changed) DoEditValueChanged();
}

// If the states count, they are encoded in the new format. If the value counts, the same value is
// read again by the new rules: the number 5 is no text, so under cvfIndices the built-in decoder
// unchecks every item.
void TcxCustomCheckListBox::SetEditValueFormat(TcxCheckStatesValueFormat Value) {
  if (editValueFormat_ == Value) return;
  editValueFormat_ = Value;
  if (statesAreMaster_) {
    if (Value == cvfInteger) {
      // The integer cannot hold grayed items. They are cleared under the lock so that the value is
      // encoded once below, not once per item.
      Items()->LockStatesUpdate();
      auto unlock = Finally([this] { Items()->UnlockStatesUpdate(false); });
      for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Items(i)->State() == cbsGrayed) Items()->Items(i)->SetState(cbsUnchecked);
    }
    StatesToEditValue();
  } else {
    EditValueToStates();
  }
}

void TcxCustomCheckListBox::DoEditValueChanged() {
  if (OnEditValueChanged) OnEditValueChanged(this);
}

void TcxCustomCheckListBox::ItemsChanged(TcxCheckListBoxItem* AItem) {
  // Notifications can arrive while the control is being built or destroyed, when there is no
  // complete list to update.
  if (!innerList_ || IsContainerDestroying() || ComponentState().Contains(csDestroying)) return;
  // Rows are matched before anything asks for their rectangles.
  innerList_->SyncStringCount();
  if (AItem) {
    innerList_->InvalidateItem(AItem->Index());
  } else {
    // The update that ends SortItems comes back here; the flag keeps it from sorting again.
    if (sorted_ && !sorting_) SortItems();
    innerList_->InvalidateAll();
  }
  // A value set from outside keeps its meaning when items come and go.
  if (statesAreMaster_) StatesToEditValue();
  else EditValueToStates();
}

// Sorts the texts with their items attached, then moves each item to its place. Since indexes are
// filled from 0 upwards, a move never disturbs the places already settled: C, A, B becomes A, C, B
// and then A, B, C.
void TcxCustomCheckListBox::SortItems() {
  if (sorting_) return;
  sorting_ = true;
  auto done = Finally([this] { sorting_ = false; });
  sortList_->Clear();
  for (int i = 0; i < Items()->Count(); ++i) sortList_->AddObject(Items()->Items(i)->Text(), Items()->Items(i));
  sortList_->Sort();
  Items()->BeginUpdate();
  {
    // Ends the update within this inner block, while sorting_ is still set, so the resulting
    // ItemsChanged does not start another sort.
    auto end = Finally([this] { Items()->EndUpdate(); });
    for (int i = 0; i < sortList_->Count(); ++i) static_cast<TcxCheckListBoxItem*>(sortList_->Objects(i))->SetIndex(i);
  }
  innerList_->InvalidateAll();
}

// ---------------------------------------------------------------------------------
// Drawing and sizes

void TcxCustomCheckListBox::DrawCheckListItem(int AIndex, const TRect& T, TOwnerDrawState AState) {
  // The window may ask for a row that the items no longer have.
  if (AIndex < 0 || AIndex >= Items()->Count()) return;
  TCanvas* c = innerList_->Canvas();
  TcxCanvas canvas(c);
  TcxCustomContainerStyle* style = GetStateStyle();
  if (TFont* font = style->GetResolvedFont()) c->SetFont(font);
  TcxCheckListBoxItem* item = Items()->Items(AIndex);
  const bool enabled = Enabled() && item->Enabled();
  const bool designing = IsDesigning();
  const TColor listColor = innerList_->Color();
  const bool rightToLeft = UseRightToLeftReading();
  // The check area lies on the leading side of T: right of it when reading right to left.
  TRect area = T;
  if (rightToLeft) area.Right += innerList_->GetCheckAreaWidth();
  else area.Left -= innerList_->GetCheckAreaWidth();
  canvas.Brush()->SetColor(listColor);
  c->FillRect(rightToLeft ? TRect(T.Right, area.Top, area.Right, area.Bottom)
                          : TRect(area.Left, area.Top, T.Left, area.Bottom));
  if (showChecks_) {
    TRect check = innerList_->CheckRect(AIndex);
    if (check.Top >= 0) {
      if (!IsCheckBoxGlyphUsable(innerList_->HasGlyph() ? innerList_->Glyph() : nullptr, GlyphCount()) &&
          !nativeChecks_) {
        // Undoes the reduction made by CheckGlyphSize, because DrawCheckBoxGlyph expects the full
        // two-pixel border: with a frame width of 1, an 11 by 11 check becomes 13 by 13.
        const int grow = 2 - GetLookAndFeelFrameWidth(GetStyle()->LookAndFeel()->Kind());
        InflateRect(check, grow, grow);
      }
      TcxCheckButtonState buttonState = ecsNormal;
      // A disabled item shows neither hot nor pressed. Only the item's own setting counts here,
      // while the image and text also follow the control's.
      if (!item->Enabled()) buttonState = ecsDisabled;
      else if (AIndex == innerList_->HotCheckIndex()) buttonState = ecsHot;
      else if (AIndex == innerList_->PressedCheckIndex()) buttonState = ecsPressed;
      TcxContainerBorderStyle border = checkBorderStyle_;
      // A flat classic check takes on the 3D border while it is hot or pressed.
      if (!nativeChecks_ && border == cbsFlat && (buttonState == ecsHot || buttonState == ecsPressed)) border = cbs3D;
      DrawCheckBoxGlyph(&canvas, check, item->State(), buttonState,
                        innerList_->HasGlyph() ? innerList_->Glyph() : nullptr, GlyphCount(), border, nativeChecks_,
                        clBtnText, listColor, false, designing, false, nssGrayedChecked);
    }
  }
  // An index outside the image list draws nothing, but the space stays reserved so that the texts
  // line up.
  if (images_ && item->ImageIndex() >= 0 && item->ImageIndex() < images_->Count()) {
    const int top = area.Top + (area.Height() - images_->Height()) / 2;
    const int left = rightToLeft ? area.Right - 1 - images_->Width() : area.Left + 1;
    DrawImageListOrBitmapGlyph(&canvas, images_, item->ImageIndex(), nullptr, enabled, listColor,
                               TRect(left, top, left + images_->Width(), top + images_->Height()));
  }
  // The selection is not highlighted at design time.
  const bool selected = AState.Contains(odSelected) && !designing;
  TColor brush = selected ? clHighlight : style->Color();
  TColor text = selected ? clHighlightText : style->TextColor();
  // The disabled color gives way to the highlight color on a selected row.
  if (!enabled && !selected) text = GetStyleDisabled()->TextColor();
  canvas.Brush()->SetColor(brush);
  c->FillRect(T);
  c->Font()->SetColor(text);
  // Two pixels on the leading side and one on the trailing side, mirrored for right to left.
  // CalcItemsWidth and GetItemWidth count them as 3.
  RECT r =
      rightToLeft ? TRect(T.Left + 1, T.Top, T.Right - 2, T.Bottom) : TRect(T.Left + 2, T.Top, T.Right - 1, T.Bottom);
  // DT_NOPREFIX shows an ampersand in a text as it is.
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (rightToLeft) flags |= DT_RIGHT | DT_RTLREADING;
  DRAWTEXTPARAMS params{};
  params.cbSize = sizeof params;
  if (tabWidth_ > 0) {
    // The tab length in params takes effect only with DT_TABSTOP; with a width of 0 tabs are not
    // expanded.
    flags |= DT_EXPANDTABS | DT_TABSTOP;
    params.iTabLength = tabWidth_;
  }
  SetBkMode(c->Handle(), TRANSPARENT);
  const AnsiString caption = item->Text();
  // The const_cast is needed for the function's signature; it writes to the buffer only with
  // DT_MODIFYSTRING, which is not set.
  DrawTextExA(c->Handle(), const_cast<char*>(caption.c_str()), static_cast<int>(caption.size()), &r, flags, &params);
  // The platform draws the focus frame of the selected item of a focused list.
  if (OnDrawItem) {
    // The handler runs after the standard drawing and can paint over it. Its rectangle reaches
    // into the check area: with rows 15 high it starts 17 pixels left of the text.
    TRect extended = T;
    if (rightToLeft) extended.Right += 2 * (innerList_->CheckGlyphSize().cx + 2) + 8;
    else extended.Left -= T.Height() + 2;
    OnDrawItem(this, AIndex, extended, AState);
  }
}

// Width at which the longest text fits, borders and check area included. An empty list still gives
// the fixed parts.
int TcxCustomCheckListBox::CalcItemsWidth() {
  TRect borders;
  GetBorderExtent(borders);
  TcxCanvas canvas(innerList_->Canvas());
  int widest = 0;
  for (int i = 0; i < Items()->Count(); ++i) widest = std::max(widest, canvas.GetTextWidth(Items()->Items(i)->Text()));
  return borders.Left + borders.Right + innerList_->GetCheckAreaWidth() + 3 + widest;
}

int TcxCustomCheckListBox::GetHeightForItemCount(int ACount) {
  TRect borders;
  GetBorderExtent(borders);
  return ACount * ItemHeight() + borders.Top + borders.Bottom;
}

// AIndex must be a valid item index, as it is not checked here.
int TcxCustomCheckListBox::GetItemWidth(int AIndex) {
  TRect borders;
  GetBorderExtent(borders);
  TcxCanvas canvas(innerList_->Canvas());
  return borders.Left + borders.Right + innerList_->GetCheckAreaWidth() +
         canvas.GetTextWidth(Items()->Items(AIndex)->Text()) + 3;
}

// Finds the largest height not above AHeight that shows whole rows, and at least one. With borders
// of 4 in all and rows of 15, a height of 97 passes 19, 34 and so on to 94; the next, 109, is too
// much, so 94 is returned.
int TcxCustomCheckListBox::IntegralHeightFor(int AHeight) {
  TRect borders;
  GetBorderExtent(borders);
  // At least 1, so that the candidates grow and the loop ends.
  const int itemHeight = std::max(ItemHeight(), 1);
  const int count = Items()->Count();
  const int innerWidth = Width() - borders.Left - borders.Right;
  const int needed = scrollWidth_ > 0 ? scrollWidth_ + 4 : scrollWidth_;
  int best = borders.Top + borders.Bottom + itemHeight;
  for (int k = 1;; ++k) {
    int candidate = borders.Top + borders.Bottom + k * itemHeight;
    // Fewer visible rows than items bring a vertical scroll bar. The width it takes may make a
    // horizontal one necessary, whose height is then added.
    const int width = innerWidth - (k < count ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    if (width < needed) candidate += GetSystemMetrics(SM_CYHSCROLL);
    if (candidate == AHeight) return candidate;
    if (candidate > AHeight) break;
    best = candidate;
  }
  return best;
}

bool TcxCustomCheckListBox::CanResize(int& NewWidth, int& NewHeight) {
  const bool result = TcxContainer::CanResize(NewWidth, NewHeight);
  // Aligned left, right or client, the height is dictated by the parent and is not rounded.
  if (integralHeight_ && !IsLoading() && Align() != alLeft && Align() != alRight && Align() != alClient)
    NewHeight = IntegralHeightFor(NewHeight);
  return result;
}

void TcxCustomCheckListBox::AlignInnerControl() {
  if (integralHeight_ && !IsLoading() && Align() != alLeft && Align() != alRight && Align() != alClient) {
    const int height = IntegralHeightFor(Height());
    // A rounded height is returned unchanged by IntegralHeightFor, so the resizing started here
    // settles instead of repeating.
    if (height != Height()) SetHeight(height);
  }
  TcxContainer::AlignInnerControl();
}

bool TcxCustomCheckListBox::IsNumericEditValue(const Variant& AValue, bool AAcceptEmpty) {
  // The caller decides whether an empty value passes as a number.
  if (IsVarEmptyOrNull(AValue)) return AAcceptEmpty;
  if (IsIntegerVarType(AValue) || IsFloatVarType(AValue)) return true;
  if (VarIsStr(AValue)) {
    const AnsiString text = VarToStr(AValue);
    return IsValidIntegerText(text) || IsValidFloatText(text);
  }
  return false;
}

// ---------------------------------------------------------------------------------
// Binding, keys and messages

void TcxCustomCheckListBox::DataChanged() {
  // With checks the stored value becomes the edit value. Without them it is looked up as an item
  // text, and a text that no item has clears the selection.
  if (showChecks_) {
    SetEditValue(dataBinding_->GetStoredValue(0, Focused()));
  } else if (dataBinding_->IsDataAvailable()) {
    innerList_->SetItemIndex(Items()->IndexOf(VarToStr(dataBinding_->GetStoredValue(1, Focused()))));
  } else {
    innerList_->SetItemIndex(-1);
  }
}

// The counterpart of DataChanged. Without checks, no selection is stored as an empty text.
void TcxCustomCheckListBox::UpdateData() {
  if (showChecks_) {
    dataBinding_->SetStoredValue(0, editValue_);
  } else {
    const int index = innerList_->ItemIndex();
    dataBinding_->SetStoredValue(
        1, index >= 0 && index < Items()->Count() ? Variant(Items()->Items(index)->Text()) : Variant(AnsiString()));
  }
}

void TcxCustomCheckListBox::DoExit() {
  // Setting the focus back during a failed exit can lead here again, so a nested call returns at
  // once.
  if (IsContainerDestroying() || exiting_) return;
  exiting_ = true;
  auto done = Finally([this] { exiting_ = false; });
  {
    // A value the data source refuses keeps the focus in the list.
    auto refocus = OnFailure([this] { SetFocus(); });
    // If this throws, the focus comes back and the exception skips the container's own exit
    // handling.
    dataBinding_->UpdateDataSource();
  }
  TcxContainer::DoExit();
}

void TcxCustomCheckListBox::KeyDown(Word& Key, TShiftState Shift) {
  // The range covers the paging, Home, End and arrow keys. Without checks, moving the selection
  // would change the value, so a read-only binding swallows them.
  if (!showChecks_ && !dataBinding_->CanModify() && Key >= VK_PRIOR && Key <= VK_DOWN) Key = 0;
  // Escape brings back the value held by the binding.
  if (Key == VK_ESCAPE) dataBinding_->UpdateDisplayValue();
  TcxContainer::KeyDown(Key, Shift);
}

void TcxCustomCheckListBox::KeyPress(char& Key) {
  // Typed characters could move the selection as well. The cast keeps characters above 127 from
  // counting as negative and slipping through.
  if (!showChecks_ && !dataBinding_->CanModify() && static_cast<unsigned char>(Key) >= ' ') Key = 0;
  TcxContainer::KeyPress(Key);
}

void TcxCustomCheckListBox::Loaded() {
  TcxContainer::Loaded();
  // Read once loading is complete, when the items that the value refers to are there.
  dataBinding_->UpdateDisplayValue();
  innerList_->RecreateWnd();
}

void TcxCustomCheckListBox::CreateHandle() {
  TcxContainer::CreateHandle();
  // Creates the list window along with the control's, so that WndProc has a window to forward to.
  if (innerList_) innerList_->HandleNeeded();
}

bool TcxCustomCheckListBox::IsInternalControl(TControl* AControl) {
  return AControl == innerList_ || TcxContainer::IsInternalControl(AControl);
}

// Lets code that sends list box messages to the control reach the real list and get its answer.
// Before the list has a window they go to the container like any other message.
void TcxCustomCheckListBox::WndProc(TMessage& Message) {
  if (Message.Msg >= kListBoxFirstMessage && Message.Msg <= kListBoxLastMessage && innerList_ &&
      innerList_->HandleAllocated()) {
    Message.Result = SendMessageA(innerList_->Handle(), Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  TcxContainer::WndProc(Message);
}

void TcxCustomCheckListBox::Publish(TPublisher<TcxCustomCheckListBox>& p) {
  p.Prop("AllowDblClickToggle", &TcxCustomCheckListBox::AllowDblClickToggle,
         &TcxCustomCheckListBox::SetAllowDblClickToggle)
      .Default(1);
  p.Prop("AllowGrayed", &TcxCustomCheckListBox::AllowGrayed, &TcxCustomCheckListBox::SetAllowGrayed).Default(0);
  // Not stored, because the items already store their states.
  p.Prop("EditValue", &TcxCustomCheckListBox::EditValue, &TcxCustomCheckListBox::SetEditValue).Stored(false);
  p.Prop("EditValueFormat", &TcxCustomCheckListBox::EditValueFormat, &TcxCustomCheckListBox::SetEditValueFormat)
      .Default(cvfInteger);
  // Six images are three states at rest followed by three pressed, the layout DrawCheckBoxGlyph
  // reads.
  p.Prop("GlyphCount", &TcxCustomCheckListBox::GlyphCount, &TcxCustomCheckListBox::SetGlyphCount).Default(6);
  p.Prop("IntegralHeight", &TcxCustomCheckListBox::IntegralHeight, &TcxCustomCheckListBox::SetIntegralHeight)
      .Default(0);
  p.Object("Items", &TcxCustomCheckListBox::Items);
  p.Prop("ShowChecks", &TcxCustomCheckListBox::ShowChecks, &TcxCustomCheckListBox::SetShowChecks).Default(1);
  p.Prop("Sorted", &TcxCustomCheckListBox::Sorted, &TcxCustomCheckListBox::SetSorted).Default(0);
  p.Prop("TabWidth", &TcxCustomCheckListBox::TabWidth, &TcxCustomCheckListBox::SetTabWidth).Default(0);
  p.Prop("ScrollWidth", &TcxCustomCheckListBox::ScrollWidth, &TcxCustomCheckListBox::SetScrollWidth).Default(0);
}

void TcxCheckListBox::Publish(TPublisher<TcxCheckListBox>& p) {
  using L = TcxCheckListBox;
  // This property and Columns live in the inner list, so small functions forward to it.
  p.Prop(
       "AutoComplete", [](L* o) { return o->InnerCheckListBox()->AutoComplete(); },
       [](L* o, bool v) { o->InnerCheckListBox()->SetAutoComplete(v); })
      .Default(1);
  p.Prop(
       "Columns", [](L* o) { return o->InnerCheckListBox()->Columns(); },
       [](L* o, int v) { o->InnerCheckListBox()->SetColumns(v); })
      .Default(0);
  p.Object("Glyph", &L::Glyph);
  p.Reference("Images", &L::Images, &L::SetImages);
  PublishContainerParentColor(p);
  PublishContainerParentFont(p);
  PublishContainerStyles(p);
  p.Event("OnClickCheck", &L::OnClickCheck, &L::SetOnClickCheck);
  p.Event("OnCheckStatesToEditValue", &L::OnCheckStatesToEditValue);
  p.Event("OnEditValueToCheckStates", &L::OnEditValueToCheckStates);
  p.Event("OnDrawItem", &L::OnDrawItem);
  p.Event("OnEditValueChanged", &L::OnEditValueChanged);
  p.Event("OnMeasureItem", &L::OnMeasureItem);
}

namespace {
// Starting and finishing the unit moves only this counter; no other resource is taken here.
int cxCheckListBoxStarts = 0;
void InitCxCheckListBox() { ++cxCheckListBoxStarts; }
void DoneCxCheckListBox() { --cxCheckListBoxStarts; }
}  // namespace

BRI_REGISTER_UNIT({11, 3}, {"cxCheckListBox", &InitCxCheckListBox, &DoneCxCheckListBox});
