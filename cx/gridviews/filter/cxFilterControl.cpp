/*
 * Edits a filter as a tree of rows, with groups that carry a boolean operator and conditions made
 * of an item, an operator and values, and converts that tree to filter criteria and back. LoadRows
 * builds the rows from criteria_, the user changes them through keys, mouse, drop-down lists, a
 * row menu and value editors, and BuildCriteria writes them back. focusedInfo_ holds the row and
 * part being worked on, hotInfo_ the part under the mouse, and activePart_ the list, menu or
 * editor in use. rows_ is a flat copy of the tree in display order, so it must be rebuilt after
 * rows are added or freed. TcxFilterControl adds a linked component whose criteria UpdateFromLink
 * copies in and ApplyFilter replaces.
 */
#include "cx/gridviews/filter/cxFilterControl.h"

#include "cx/base/cxClasses.h"
#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/filter/cxFilterControlStrs.h"

#include "platform/core/owned.h"
#include "platform/core/streams.h"

#include <algorithm>

namespace {

// Entry i is the default colour of the font that Publish names fontNames[i]. IsFontStored compares
// with the same entry, so a change here also changes which fonts are written out.
const TColor kFilterFontColours[4] = {clRed, clGreen, clMaroon, clBlue};

// The first three fonts are underlined and the last, the value font, is plain. The constructor and
// IsFontStored share this function, so a freshly made font counts as default.
TFontStyles FilterFontDefaultStyle(int AIndex) { return AIndex < 3 ? TFontStyles{fsUnderline} : TFontStyles{}; }

// A row of the other kind gives null, so callers test the kind and cast in one step.
TcxConditionViewInfo* FilterAsCondition(TcxCustomRowViewInfo* ARow) {
  return Is<TcxConditionViewInfo>(ARow) ? static_cast<TcxConditionViewInfo*>(ARow) : nullptr;
}
TcxGroupViewInfo* FilterAsGroup(TcxCustomRowViewInfo* ARow) {
  return Is<TcxGroupViewInfo>(ARow) ? static_cast<TcxGroupViewInfo*>(ARow) : nullptr;
}

// Every condition of a tree names an item the link has.
bool FilterLinksKnown(TcxFilterCriteriaItemList* AList, IcxFilterControl* ALink) {
  // Nested lists are checked by recursion, and the first link that matches no item ends the search
  // with false. An empty list passes, so a filter without conditions is accepted.
  for (int i = 0; i < AList->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* node = AList->GetItem(i);
    if (node->IsItemList()) {
      if (!FilterLinksKnown(static_cast<TcxFilterCriteriaItemList*>(node), ALink)) return false;
      continue;
    }
    TObject* link = static_cast<TcxFilterCriteriaItem*>(node)->ItemLink();
    bool found = false;
    for (int k = 0, n = ALink->GetItemCount(); k < n && !found; ++k) found = ALink->GetItemLink(k) == link;
    if (!found) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Criteria

IcxFilterControl* TcxFilterControlCriteriaItem::LinkForItem(int& AIndex) {
  // The item link is turned back into an index in the link's item list. Null comes back when the
  // criteria have no control, the control has no link, or the index lies outside 0 to
  // GetItemCount() - 1; the callers then return the string they started with, which is empty.
  auto* criteria = dynamic_cast<TcxFilterControlCriteria*>(GetCriteria());
  IcxFilterControl* link = criteria && criteria->Control() ? criteria->Control()->GetFilterLink() : nullptr;
  if (!link) return nullptr;
  AIndex = FilterIDOfItemLink(ItemLink());
  return AIndex >= 0 && AIndex < link->GetItemCount() ? link : nullptr;
}

AnsiString TcxFilterControlCriteriaItem::GetFieldCaption() {
  int index = -1;
  AnsiString s;
  if (IcxFilterControl* link = LinkForItem(index)) link->GetItemCaption(index, s);
  return s;
}

AnsiString TcxFilterControlCriteriaItem::GetFieldName() {
  int index = -1;
  AnsiString s;
  if (IcxFilterControl* link = LinkForItem(index)) link->GetItemFieldName(index, s);
  return s;
}

TcxFilterOperatorClass TcxFilterControlCriteriaItem::GetFilterOperatorClass() {
  // The inherited class is the starting point and the control may replace it in
  // AdjustOperatorClass. Criteria without a control keep the inherited answer.
  TcxFilterOperatorClass result = TcxFilterCriteriaItem::GetFilterOperatorClass();
  if (auto* criteria = dynamic_cast<TcxFilterControlCriteria*>(GetCriteria()); criteria && criteria->Control())
    criteria->Control()->AdjustOperatorClass(result);
  return result;
}

// LinkForItem reads this ID as an index in the link's item list, so an ID names another item once
// the link's items change their order.
int TcxFilterControlCriteria::GetIDByItemLink(TObject* AItemLink) { return FilterIDOfItemLink(AItemLink); }
TObject* TcxFilterControlCriteria::GetItemLinkByID(int AID) { return FilterItemLinkOfID(AID); }

// ---------------------------------------------------------------------------------
// The control

TcxCustomFilterControl::TcxCustomFilterControl(TComponent* AOwner) : TcxControl(AOwner) {
  // The criteria come first because the root row is built on their Root(). The view info follows
  // once root_ is in rows_.
  criteria_ = new TcxFilterControlCriteria(this);
  root_ = new TcxGroupViewInfo(this, criteria_->Root(), nullptr);
  rows_.push_back(root_);
  viewInfo_ = new TcxFilterControlViewInfo(this);
  for (int i = 0; i < 4; ++i) {
    fonts_[i] = new TFont();
    // Assign copies the control's whole font, so colour and style have to be set after it.
    // OnChange is attached near the end of the constructor, which keeps these setters from
    // reaching WordFontChanged while the control is half built.
    fonts_[i]->Assign(Font());
    fonts_[i]->SetColor(kFilterFontColours[i]);
    fonts_[i]->SetStyle(FilterFontDefaultStyle(i));
  }
  defaultProperties_ = new TcxTextEditProperties(nullptr);
  combo_ = static_cast<TcxComboBox*>(CreateInplaceEditInstance(TcxComboBox::StaticClass(), nullptr, true));
  combo_->SetVisible(false);
  combo_->SetParentColor(true);
  combo_->Properties()->SetDropDownListStyle(lsFixedList);
  combo_->Properties()->Buttons()->Items(0)->SetVisible(false);
  combo_->Properties()->OnCloseUp = TNotifyEvent(this, &TcxCustomFilterControl::ComboCloseUp);
  combo_->Properties()->OnPopup = TNotifyEvent(this, &TcxCustomFilterControl::ComboPopup);
  combo_->OnExit = TNotifyEvent(this, &TcxCustomFilterControl::ComboExit);
  combo_->OnKeyDown = TKeyEvent(this, &TcxCustomFilterControl::ComboKeyDown);
  combo_->OnKeyPress = TKeyPressEvent(this, &TcxCustomFilterControl::ComboKeyPress);
  valueStyle_ = new TcxCustomEditStyle(nullptr, true, nullptr, cstNormal);
  valueStyle_->SetFont(FontValue());
  valueStyle_->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
  valueStyle_->SetButtonTransparency(ebtHideUnselected);
  editList_ = new TcxInplaceEditList();
  rowMenu_ = new TPopupMenu(nullptr);
  // The tag is also the item's position in the menu and the case number in RowMenuItemCaption and
  // RowMenuClick, so the items must be added in this order. Tag 2 is the separator and gets no
  // image.
  for (int tag = 0; tag < 4; ++tag) {
    auto* item = new TMenuItem(rowMenu_);
    item->SetTag(tag);
    if (tag != 2) item->SetImageIndex(tag);
    item->OnClick = TNotifyEvent(this, &TcxCustomFilterControl::MenuItemClick);
    rowMenu_->Items()->Add(item);
  }
  SetWantTabs(false);
  SetBounds(0, 0, 300, 200);
  focusedInfo_.Row = root_;
  focusedInfo_.HitTest = fhtBoolOperator;
  nullString_ = GetTranslatedResString(&cxSFilterControlNullString);
  // This sets captions on the menu items and on root_ and then lays out through viewInfo_, so it
  // has to come after all three exist.
  RefreshCaptions();
  GetFormatController()->AddListener(this);
  for (TFont* f : fonts_) f->OnChange = TNotifyEvent(this, &TcxCustomFilterControl::WordFontChanged);
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TcxCustomFilterControl::BeforeDestruction() {
  update_.Begin();  // nothing lays out while the parts go
  GetFormatController()->RemoveListener(this);
  // An open editor belongs to the edit list, not to this parent.
  if (cxValueEditor_) cxValueEditor_->SetParent(nullptr);
  cxValueEditor_ = nullptr;
  lastValueEditor_ = nullptr;
  lastValueEditorRow_ = nullptr;
  // The handlers are detached before the list is closed. Otherwise closing it could run
  // ListCloseUp, which changes rows and lays them out during teardown.
  combo_->Properties()->OnCloseUp = {};
  combo_->OnExit = {};
  combo_->SetDroppedDown(false);
  FreeAndNil(combo_);
  // The rows go while the edit list and the criteria still exist, as the destructor frees those
  // later. ForgetEditData searches the edit list, and the root row was built on the criteria's
  // root.
  FreeAndNil(root_);
  rows_.clear();
  TcxControl::BeforeDestruction();
}

TcxCustomFilterControl::~TcxCustomFilterControl() {
  BeforeDestructionOnce();
  GetFormatController()->RemoveListener(this);
  FreeObject(rowMenu_);
  FreeObject(editList_);
  FreeObject(valueStyle_);
  FreeObject(defaultProperties_);
  for (TFont*& f : fonts_) {
    f->OnChange = {};
    FreeAndNil(f);
  }
  FreeObject(viewInfo_);
  FreeObject(criteria_);
}

bool TcxCustomFilterControl::HasItems() {
  IcxFilterControl* link = GetFilterLink();
  return link && link->GetItemCount() > 0;
}

bool TcxCustomFilterControl::CanHotTrack() { return Enabled() && (hotTrackOnUnfocused_ || Focused()) && HasItems(); }

void TcxCustomFilterControl::EndUpdate() {
  // In nested updates the inner call leaves the lock held, so its Changed returns at once. The
  // outermost EndUpdate does the one layout for the whole batch.
  update_.End();
  Changed();
}

void TcxCustomFilterControl::Changed() {
  // A change under a lock is dropped here because EndUpdate calls Changed again. The lock taken
  // below stops re-entry: scroll bar or offset updates made during the layout may call Changed
  // themselves.
  if (update_.Locked()) return;
  update_.Begin();
  auto cleanup = Finally([&] { update_.End(); });
  LayoutChanged();
}

void TcxCustomFilterControl::LayoutChanged() {
  if (IsDestroying() || IsLoading()) return;
  viewInfo_->Calculate();
  const int rh = viewInfo_->RowHeight();
  // After rows were removed or the control grew, the view scrolls back while a full row still fits
  // under the add-condition line. Each step needs a new Calculate because the line moves down with
  // the rows.
  while (topRow_ > 0 && ClientRect().Bottom - viewInfo_->AddConditionRect().Bottom >= rh + 2) {
    --topRow_;
    viewInfo_->Calculate();
  }
  if (leftOffset_ > 0) {
    // The offset is cut back when there is empty space right of the widest row, leaving two pixels
    // of margin. With a client right edge of 300, an offset of 50 and a row width of 320 the
    // excess is 28, so the offset becomes 22.
    const int excess = ClientRect().Right + leftOffset_ - viewInfo_->MaxRowWidth() - 2;
    if (excess > 0) {
      leftOffset_ = std::max(0, leftOffset_ - excess);
      viewInfo_->Calculate();
    }
  }
  UpdateScrollBars();
  Invalidate();
}

void TcxCustomFilterControl::BoundsChanged() {
  TcxControl::BoundsChanged();
  if (HandleAllocated()) Changed();
}

bool TcxCustomFilterControl::IsFontStored(int AIndex) {
  // A font is stored when it departs from what the control would give it by itself: name, height
  // and charset of the control's font, plus the default colour and style for its index.
  TFont* f = GetFont(AIndex);
  return !(SameText(f->Name(), Font()->Name()) && f->Height() == Font()->Height() &&
           f->Charset() == Font()->Charset() && f->Color() == kFilterFontColours[AIndex] &&
           f->Style() == FilterFontDefaultStyle(AIndex));
}

void TcxCustomFilterControl::FontChanged() {
  TcxControl::FontChanged();
  // The font may change before the constructor has made fonts_, hence the null test. Name, height
  // and charset follow the control while colour and style are kept, and the update lock turns the
  // twelve setter calls into one layout.
  if (IsLoading() || !fonts_[0]) return;
  BeginUpdate();
  for (TFont* f : fonts_) {
    f->SetName(Font()->Name());
    f->SetHeight(Font()->Height());
    f->SetCharset(Font()->Charset());
  }
  EndUpdate();
}

void TcxCustomFilterControl::FocusChanged() {
  TcxControl::FocusChanged();
  if (!HandleAllocated()) return;
  // Hot tracking depends on focus, so the part under the mouse is looked up again at the current
  // cursor position instead of waiting for the next mouse move.
  TPoint p = ScreenToClient(Mouse->CursorPos());
  viewInfo_->GetHitInfo(TShiftState{}, p, hotInfo_);
  Changed();
}

void TcxCustomFilterControl::MouseLeave(TControl* AControl) {
  TcxControl::MouseLeave(AControl);
  hotInfo_.HitTest = fhtNone;
  hotInfo_.Row = nullptr;
  Changed();
}

void TcxCustomFilterControl::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) {
  TcxControl::LookAndFeelChanged(Sender, AChangedValues);
  Changed();
}

void TcxCustomFilterControl::CalcScrollBarsParams() {
  const int rh = viewInfo_->RowHeight();
  // The row height is used as a divisor below, so nothing is set while it is still zero.
  if (rh == 0) return;
  SetScrollBarInfo(sbVertical, 0, RowCount() - 1, 1, ClientHeight() / rh - 1, topRow_, true, true);
  SetScrollBarInfo(sbHorizontal, 0, viewInfo_->MaxRowWidth(), 1, ClientWidth(), leftOffset_, true, true);
}

void TcxCustomFilterControl::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) {
  // Rows vertically, pixels horizontally (eight a line).
  const bool vertical = AScrollBarKind == sbVertical;
  TcxControlScrollBar* bar = vertical ? VScrollBar() : HScrollBar();
  const int page = bar ? bar->PageSize() : 1, line = vertical ? 1 : 8;
  const int current = vertical ? topRow_ : leftOffset_;
  // Scroll codes without a case keep the current position. The target may lie out of range, since
  // the setters clamp it: a line up at row 0 asks for -1 and ends at 0.
  int target = current;
  switch (AScrollCode) {
    case scLineUp: target = current - line; break;
    case scLineDown: target = current + line; break;
    case scPageUp: target = current - page; break;
    case scPageDown: target = current + page; break;
    case scTrack: target = AScrollPos; break;
    default: break;
  }
  if (vertical) SetTopRow(target);
  else SetLeftOffset(target);
  // The clamped position is handed back so that the scroll bar shows where the view really stands.
  AScrollPos = vertical ? topRow_ : leftOffset_;
}

void TcxCustomFilterControl::SetEnabled(bool Value) {
  TcxControl::SetEnabled(Value);
  Changed();
}

void TcxCustomFilterControl::SetParent(TWinControl* AParent) {
  TcxControl::SetParent(AParent);
  Changed();
}

void TcxCustomFilterControl::RefreshCaptions() {
  for (int tag = 0; tag < 4; ++tag) rowMenu_->Items()->Items(tag)->SetCaption(RowMenuItemCaption(tag));
  root_->SetCaption(GetTranslatedResString(&cxSFilterControlRootGroupCaption));
  nullString_ = GetTranslatedResString(&cxSFilterControlNullString);
  Changed();
}

void TcxCustomFilterControl::SetNullString(const AnsiString& Value) {
  if (Value == nullString_) return;
  nullString_ = Value;
  Changed();
}

void TcxCustomFilterControl::SetWantTabs(bool Value) {
  wantTabs_ = Value;
  // Arrows and characters are requested either way. Tab is requested just while Value is true;
  // otherwise it is left to move the focus between the form's controls.
  TcxWantedKeys keys{wkAll, wkArrows, wkChars};
  if (Value) keys.Include(wkTab);
  SetKeys(keys);
}

void TcxCustomFilterControl::SetShowLevelLines(bool Value) {
  if (Value == showLevelLines_) return;
  showLevelLines_ = Value;
  Invalidate();
}

void TcxCustomFilterControl::SetTopRow(int Value) {
  const int rh = viewInfo_->RowHeight();
  const int visible = rh > 0 ? ClientHeight() / rh : 0;
  // The limit leaves room for the add-condition line below the last row. With 10 rows and 5
  // visible the largest top row is 6, which shows rows 6 to 9 and that line. When everything fits,
  // the limit turns small or negative and max brings it to 0 or a low value that the layout then
  // reduces.
  Value = std::max(0, std::min(Value, RowCount() - visible + 1));
  if (Value == topRow_) return;
  topRow_ = Value;
  Changed();
}

void TcxCustomFilterControl::SetLeftOffset(int Value) {
  // The outer max matters when the rows are narrower than the client area: the upper limit is then
  // negative or small, and the offset must not go below 0.
  Value = std::max(0, std::min(Value, viewInfo_->MaxRowWidth() - ClientWidth() + 1));
  if (Value == leftOffset_) return;
  leftOffset_ = Value;
  Changed();
}

int TcxCustomFilterControl::IndexOfRow(TcxCustomRowViewInfo* ARow) const {
  auto it = std::find(rows_.begin(), rows_.end(), ARow);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void TcxCustomFilterControl::RebuildRowList() {
  rows_.clear();
  // Walks the tree depth first, each group before its children. Children are pushed last to first
  // so that the first is popped first: a root holding A, a group with B, and C yields root, A,
  // group, B, C. Navigation and scrolling use these positions as line numbers.
  std::vector<TcxCustomRowViewInfo*> stack{root_};
  while (!stack.empty()) {
    TcxCustomRowViewInfo* row = stack.back();
    stack.pop_back();
    rows_.push_back(row);
    if (TcxGroupViewInfo* g = FilterAsGroup(row))
      for (int i = g->GetChildCount() - 1; i >= 0; --i) stack.push_back(g->GetChild(i));
  }
}

TcxConditionViewInfo* TcxCustomFilterControl::FocusedCondition() const { return FilterAsCondition(focusedInfo_.Row); }

// A group answers with itself, a condition with the group that holds it, and a null row with
// root_, so a new row gets a parent in each case.
TcxGroupViewInfo* TcxCustomFilterControl::NearestGroup(TcxCustomRowViewInfo* ARow) {
  while (ARow && !FilterAsGroup(ARow)) ARow = ARow->Parent();
  return ARow ? FilterAsGroup(ARow) : root_;
}

bool TcxCustomFilterControl::AllRowsComplete() {
  return std::all_of(rows_.begin(), rows_.end(), [](TcxCustomRowViewInfo* r) { return r->IsComplete(); });
}

void TcxCustomFilterControl::AdjustSupportedOperators(TcxFilterControlOperators& AOperators) {
  if (!criteria_->SupportedLike()) AOperators &= ~fcoMaskLike;
}

// ---------------------------------------------------------------------------------
// Row edits

void TcxCustomFilterControl::AddCondition(TcxCustomRowViewInfo* ARow) {
  // Without a row the new condition goes into the group nearest to the last row. The constructor
  // places the row in the group it is given, which is why RebuildRowList finds it without further
  // steps.
  if (!HasItems()) return;
  if (!ARow) ARow = rows_.back();
  TcxGroupViewInfo* group = NearestGroup(ARow);
  auto* row = new TcxConditionViewInfo(this, nullptr, group);
  RebuildRowList();
  focusedInfo_.Row = row;
  focusedInfo_.ValueIndex = -1;
  // The add-condition line counts as focused just for MakeFocusedVisible, so the view scrolls far
  // enough to show the new row and the line below it. After that the focus moves to the row's
  // item.
  focusedInfo_.HitTest = fhtAddCondition;
  viewInfo_->Calculate();
  MakeFocusedVisible();
  focusedInfo_.HitTest = fhtItem;
  viewInfo_->CalculateFocusRect();
  Changed();
}

void TcxCustomFilterControl::AddGroup() {
  if (!HasItems()) return;
  auto* group = new TcxGroupViewInfo(this, nullptr, NearestGroup(focusedInfo_.Row));
  RebuildRowList();
  // The new group gets its first condition at once, and that condition takes the focus.
  AddCondition(group);
}

void TcxCustomFilterControl::AddValue() {
  TcxConditionViewInfo* cond = FocusedCondition();
  if (!HasItems() || !cond) return;
  cond->Values()->AddValue();
  focusedInfo_.HitTest = fhtValue;
  focusedInfo_.ValueIndex = cond->Values()->Count() - 1;
  viewInfo_->Calculate();
  // The new value sits at the end of the row, so the view scrolls right until the widest row ends
  // two pixels before the client edge: a width of 320 in a client of 300 gives an offset of 22.
  leftOffset_ = std::max(0, viewInfo_->MaxRowWidth() - ClientRect().Right + 2);
  Changed();
}

void TcxCustomFilterControl::DeleteFocused() {
  TcxConditionViewInfo* cond = FocusedCondition();
  // A value is removed by itself just when the operator takes a list and another value remains. In
  // other cases, including the last value of a list, the whole row goes.
  if (cond && focusedInfo_.HitTest == fhtValue && OperatorIsList(cond->Operator()) && cond->Values()->Count() > 1)
    DeleteValue();
  else DeleteRow();
}

void TcxCustomFilterControl::DeleteValue() {
  TcxConditionViewInfo* cond = FocusedCondition();
  if (!HasItems() || !cond) return;
  cond->Values()->DeleteValue(focusedInfo_.ValueIndex);
  // Focus steps to the value before the deleted one, for example from index 2 to 1. At index 0 it
  // stays, and now stands on the value that moved up.
  if (focusedInfo_.ValueIndex > 0) --focusedInfo_.ValueIndex;
  viewInfo_->Calculate();
  MakeFocusedVisible();
}

void TcxCustomFilterControl::DeleteRow() {
  TcxCustomRowViewInfo* row = focusedInfo_.Row;
  // The root is never deleted. The loop below climbs while the parent would be left empty:
  // deleting the sole condition of a group deletes the group as well, and so on up to a direct
  // child of the root.
  if (!HasItems() || !row || row == root_) return;
  while (row->Parent() != root_ && row->Parent()->GetChildCount() == 1) row = row->Parent();
  const int index = IndexOfRow(row);
  // The row above is taken from rows_ before Free, while the list still matches the tree. It lies
  // before the deleted branch in display order, so it survives.
  TcxCustomRowViewInfo* previous = index > 0 ? rows_[index - 1] : root_;
  row->Free();
  focusedInfo_.Row = previous;
  focusedInfo_.HitTest = FilterAsGroup(previous) ? fhtBoolOperator : fhtItem;
  focusedInfo_.ValueIndex = -1;
  // The mouse may have been over the deleted row, so the hot row is forgotten before anything
  // reads the pointer.
  hotInfo_ = TcxFilterControlHitInfo{};
  RebuildRowList();
  viewInfo_->Calculate();
  MakeFocusedVisible();
}

void TcxCustomFilterControl::ClearRows() {
  BeginUpdate();
  // The children are freed first, and rows_, focusedInfo_ and hotInfo_ are then reset because each
  // may still point at one of them. The update lock keeps a layout from running in between.
  root_->ClearChildren();
  rows_.assign(1, root_);
  focusedInfo_ = TcxFilterControlHitInfo{};
  focusedInfo_.Row = root_;
  focusedInfo_.HitTest = fhtBoolOperator;
  hotInfo_ = TcxFilterControlHitInfo{};
  root_->SetBoolOperator(fboAnd);
  topRow_ = 0;
  leftOffset_ = 0;
  EndUpdate();
}

void TcxCustomFilterControl::Clear() {
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  ClearRows();
  criteria_->Clear();
}

// ---------------------------------------------------------------------------------
// Focus and navigation

void TcxCustomFilterControl::SetFocusedPart(TcxFilterControlHitTest APart, int AValueIndex) {
  focusedInfo_.HitTest = APart;
  // A value index outside the row's values is ignored and the old one stays. That is why SelectRow
  // and MoveDown set ValueIndex to -1 themselves when they change the row.
  if (TcxConditionViewInfo* cond = FocusedCondition();
      cond && AValueIndex >= 0 && AValueIndex < cond->Values()->Count())
    focusedInfo_.ValueIndex = AValueIndex;
  viewInfo_->Calculate();
  MakeFocusedVisible();
}

void TcxCustomFilterControl::SelectRow(TcxCustomRowViewInfo* ARow) {
  focusedInfo_.Row = ARow;
  focusedInfo_.ValueIndex = -1;
  SetFocusedPart(FilterAsGroup(ARow) ? fhtBoolOperator : fhtItem);
}

void TcxCustomFilterControl::MoveRight(bool AWrap) {
  TcxConditionViewInfo* cond = FocusedCondition();
  // Steps through the parts of a row in reading order. For a list condition with two values that
  // is button, item, operator, value 0, value 1, add-value button; with AWrap the next step is the
  // button of the row below. Tab passes AWrap as true, the arrow keys pass false and stop at the
  // row's end.
  switch (focusedInfo_.HitTest) {
    case fhtRowButton: SetFocusedPart(cond ? fhtItem : fhtBoolOperator); break;
    case fhtBoolOperator:
      if (AWrap) MoveDown(AWrap);
      break;
    case fhtItem: SetFocusedPart(fhtOperator); break;
    case fhtOperator:
      if (cond && cond->HasValues()) SetFocusedPart(fhtValue, 0);
      else if (AWrap) MoveDown(AWrap);
      break;
    case fhtValue:
      if (cond && focusedInfo_.ValueIndex + 1 < cond->Values()->Count())
        SetFocusedPart(fhtValue, focusedInfo_.ValueIndex + 1);
      else if (cond && OperatorIsList(cond->Operator())) SetFocusedPart(fhtAddValue);
      else if (AWrap) MoveDown(AWrap);
      break;
    case fhtAddCondition:
      if (!AWrap) SelectRow(rows_.back());
      break;
    case fhtAddValue:
      if (AWrap) MoveDown(AWrap);
      break;
    default: break;
  }
}

void TcxCustomFilterControl::MoveLeft(bool AWrap) {
  TcxConditionViewInfo* cond = FocusedCondition();
  // The reverse of MoveRight. From the first value it goes to the operator, and from the button it
  // leaves the row just with AWrap, landing on the last part of the row above.
  switch (focusedInfo_.HitTest) {
    case fhtRowButton:
      if (AWrap) MoveUp(AWrap);
      break;
    case fhtBoolOperator:
    case fhtItem: SetFocusedPart(fhtRowButton); break;
    case fhtOperator: SetFocusedPart(fhtItem); break;
    case fhtValue:
      if (focusedInfo_.ValueIndex > 0) SetFocusedPart(fhtValue, focusedInfo_.ValueIndex - 1);
      else SetFocusedPart(fhtOperator);
      break;
    case fhtAddValue: SetFocusedPart(fhtValue, cond ? cond->Values()->Count() - 1 : -1); break;
    case fhtAddCondition: MoveUp(AWrap); break;
    default: break;
  }
}

void TcxCustomFilterControl::FocusRowLastPart(TcxCustomRowViewInfo* ARow) {
  focusedInfo_.Row = ARow;
  // The list test comes before HasValues because a list operator has its add-value button after
  // the values, which makes that button the last stop.
  TcxConditionViewInfo* cond = FilterAsCondition(ARow);
  if (!cond) SetFocusedPart(fhtBoolOperator);
  else if (OperatorIsList(cond->Operator())) SetFocusedPart(fhtAddValue);
  else if (cond->HasValues()) SetFocusedPart(fhtValue, cond->Values()->Count() - 1);
  else SetFocusedPart(fhtOperator);
}

void TcxCustomFilterControl::MoveDown(bool AWrap) {
  const int index = IndexOfRow(focusedInfo_.Row);
  if (focusedInfo_.HitTest == fhtAddCondition) return;
  // Below the last row lies the add-condition line. focusedInfo_.Row keeps its old value there, so
  // MoveUp has to look at HitTest first and return to the last row.
  if (index < 0 || index == RowCount() - 1) {
    SetFocusedPart(fhtAddCondition);
    return;
  }
  if (AWrap) {
    focusedInfo_.Row = rows_[index + 1];
    focusedInfo_.ValueIndex = -1;
    SetFocusedPart(fhtRowButton);
  } else {
    SelectRow(rows_[index + 1]);
  }
}

void TcxCustomFilterControl::MoveUp(bool AWrap) {
  TcxCustomRowViewInfo* target;
  if (focusedInfo_.HitTest == fhtAddCondition) {
    target = rows_.back();
  } else {
    const int index = IndexOfRow(focusedInfo_.Row);
    if (index <= 0) return;
    target = rows_[index - 1];
  }
  if (AWrap) FocusRowLastPart(target);
  else SelectRow(target);
}

TRect TcxCustomFilterControl::GetFocusedPartRect() {
  TcxCustomRowViewInfo* row = focusedInfo_.Row;
  TcxConditionViewInfo* cond = FilterAsCondition(row);
  TcxGroupViewInfo* group = FilterAsGroup(row);
  // The rectangle stays zero when the part does not belong to the row's kind or the value index is
  // out of range, so callers need no test of their own.
  TRect r{0, 0, 0, 0};
  switch (focusedInfo_.HitTest) {
    case fhtRowButton:
      if (row) r = row->ButtonRect();
      if (row == root_) OffsetRect(r, -4, 0);
      break;
    case fhtBoolOperator:
      if (group) r = group->BoolOperatorRect();
      break;
    case fhtItem:
      if (cond) r = cond->ItemRect();
      break;
    case fhtOperator:
      if (cond) r = cond->OperatorRect();
      break;
    case fhtValue:
      if (cond && focusedInfo_.ValueIndex >= 0 && focusedInfo_.ValueIndex < cond->Values()->Count())
        r = cond->Values()->Values(focusedInfo_.ValueIndex)->ValueRect;
      break;
    case fhtAddCondition: r = viewInfo_->AddConditionRect(); break;
    case fhtAddValue:
      if (cond) r = cond->Values()->AddButtonRect();
      break;
    default: break;
  }
  return r;
}

void TcxCustomFilterControl::MakeFocusedVisible() {
  const int rh = viewInfo_->RowHeight();
  int i = std::max(0, IndexOfRow(focusedInfo_.Row));
  const TRect client = ClientRect();
  if (i < topRow_) {
    topRow_ = i;
  } else if (rh > 0 && focusedInfo_.Row) {
    // The loop takes one row height off b for each row scrolled, which saves a Calculate per step.
    // With a client bottom of 200, a row height of 20 and b at 250 it goes to 230, 210 and 190, so
    // topRow_ grows by three.
    int b = focusedInfo_.HitTest == fhtAddCondition ? viewInfo_->AddConditionRect().Bottom
                                                    : focusedInfo_.Row->Bounds().Bottom;
    while (client.Bottom < b && topRow_ < RowCount()) {
      ++topRow_;
      b -= rh;
    }
  }
  // Scrolling changed topRow_, and the part's rectangle is read next, so the rows must be laid out
  // again first.
  viewInfo_->Calculate();
  TRect r = GetFocusedPartRect();
  const int before = r.Left;
  // A part past the right edge is moved to end two pixels inside it, and the offset grows by the
  // same distance: a right edge of 340 in a client of 300 shifts by 42. The left test runs second,
  // so a part wider than the client shows its beginning.
  if (r.Right >= client.Right) OffsetRect(r, client.Right - 2 - r.Right, 0);
  if (r.Left < client.Left) OffsetRect(r, client.Left - r.Left, 0);
  leftOffset_ = std::max(0, leftOffset_ + before - r.Left);
  viewInfo_->Calculate();
  Invalidate();
}

void TcxCustomFilterControl::ActivatePart(TcxFilterControlHitTest APart, bool AByMouse) {
  // One entry for Enter, Space and the mouse. AByMouse matters just for values, where the editor
  // is also given the mouse press that opened it.
  switch (APart) {
    case fhtRowButton: ShowRowMenu(); break;
    case fhtBoolOperator: FillBoolOperatorList(); break;
    case fhtItem: ShowItemList(); break;
    case fhtOperator: ShowOperatorList(); break;
    case fhtValue: ShowValueEditor(AByMouse ? 2 : 0, 0); break;
    case fhtAddCondition: AddCondition(nullptr); break;
    case fhtAddValue: AddValue(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// Lists, menu and values

void TcxCustomFilterControl::ShowCombo(const TRect& R, const AnsiString& AText, int AActivePart, TFont* AFont) {
  // activePart_ is set before the combo takes focus and opens, because ComboCloseUp and
  // ListCloseUp read it to learn which list was shown.
  activePart_ = AActivePart;
  listRect_ = R;
  if (combo_->Parent() != this) combo_->SetParent(this);
  combo_->Styles()->GetNormalStyle()->SetFont(AFont);
  combo_->SetBounds(R.Left, R.Top, std::max<int>(R.Width(), viewInfo_->MinValueWidth()), R.Height());
  combo_->Properties()->SetDropDownRows(std::min(12, ListItems()->Count()));
  combo_->SetEditValueProp(AText);
  combo_->SetVisible(true);
  // The list opens over a control on the screen only.
  if (!Showing() || !combo_->CanFocus()) return;
  combo_->SetFocus();
  combo_->SetDroppedDown(true);
}

void TcxCustomFilterControl::HideCombo() {
  // Closing the list and hiding the combo can fire OnCloseUp and OnExit, and ComboExit calls this
  // method again. The flag ends that recursion and makes ComboCloseUp ignore a close that was not
  // a choice.
  if (hidingCombo_) return;
  hidingCombo_ = true;
  auto done = Finally([this] { hidingCombo_ = false; });
  combo_->SetDroppedDown(false);
  // A list still to open stays shut.
  if (combo_->PopupWindow() && combo_->PopupWindow()->HandleAllocated()) {
    MSG msg;
    while (PeekMessage(&msg, combo_->PopupWindow()->Handle(), CM_POPUPDEFERRED, CM_POPUPDEFERRED, PM_REMOVE)) {}
  }
  // Focus is read before the combo is hidden, since a hidden control cannot keep it. The control
  // takes focus back just when the combo had it, so leaving for another control is not undone.
  const bool hadFocus = combo_->Focused();
  combo_->SetVisible(false);
  if (hadFocus && CanFocus()) SetFocus();
}

void TcxCustomFilterControl::ComboCloseUp(TObject* /*Sender*/) {
  // The range test relies on the three list parts being neighbours in their enum, from apItemList
  // to apOperatorList. The same test appears in ComboExit and ListCloseUp.
  if (hidingCombo_ || activePart_ < apItemList || activePart_ > apOperatorList) return;
  ListCloseUp(combo_->ItemIndex());
}

void TcxCustomFilterControl::ComboPopup(TObject* /*Sender*/) {
  // The words are underlined, their list is not.
  if (IcxTextEditLookupData* lookup = combo_->GetLookupDataIntf())
    if (TWinControl* list = lookup->GetListControl()) list->Font()->SetStyle(TFontStyles{});
}

void TcxCustomFilterControl::ComboExit(TObject* /*Sender*/) {
  // A value editor sets activePart_ to apValue before it takes the focus, so the part is reset
  // here just when it still names a list.
  if (activePart_ >= apItemList && activePart_ <= apOperatorList) activePart_ = apNone;
  HideCombo();
}

void TcxCustomFilterControl::ComboKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
  // Space picks the entry as Enter does. ComboKeyPress then swallows the space character so that
  // the combo does not handle the same key twice.
  if (Key == VK_SPACE) Key = VK_RETURN;
}

void TcxCustomFilterControl::ComboKeyPress(TObject* /*Sender*/, char& Key) {
  if (Key == ' ') Key = 0;
}

void TcxCustomFilterControl::FillItemList(TStrings* AStrings) {
  AStrings->BeginUpdate();
  AStrings->Clear();
  if (IcxFilterControl* link = GetFilterLink())
    for (int i = 0, n = link->GetItemCount(); i < n; ++i) {
      TcxCustomEditProperties* p = link->GetItemProperties(i);
      // Items without properties, or without this feature bit, are left out, so a list position
      // need not equal the item index. The index travels as the entry's object instead.
      if (!p || (p->GetFeatureFlags() & 4) == 0) continue;
      AnsiString caption;
      link->GetItemCaption(i, caption);
      AStrings->AddObject(caption, FilterItemLinkOfID(i));
    }
  AStrings->EndUpdate();
}

void TcxCustomFilterControl::FillOperatorList(TStrings* AStrings) {
  AStrings->Clear();
  TcxConditionViewInfo* cond = FocusedCondition();
  if (!cond) return;
  // The operators come from the condition and are then narrowed by the control. The operator
  // number is kept as the entry's object, because gaps in the set make the list position useless
  // as an identifier.
  TcxFilterControlOperators ops = cond->SupportedOperators();
  AdjustSupportedOperators(ops);
  for (int op = 1; op <= 26; ++op)
    if (OperatorInSet(ops, op)) {
      AnsiString s;
      GetFilterControlOperatorText(op, s);
      AStrings->AddObject(s, FilterItemLinkOfID(op));
    }
}

void TcxCustomFilterControl::ShowItemList() {
  TcxConditionViewInfo* cond = FocusedCondition();
  if (!HasItems() || !cond) return;
  // Sorting is off while the list is filled and switched on afterwards if wanted. The operator
  // lists turn it off as well, since they share this list and keep the order of their numbers.
  ListItems()->SetSorted(false);
  FillItemList(ListItems());
  ListItems()->SetSorted(sortItems_);
  ShowCombo(cond->ItemRect(), cond->ItemText(), apItemList, FontItem());
}

void TcxCustomFilterControl::ShowOperatorList() {
  TcxConditionViewInfo* cond = FocusedCondition();
  if (!HasItems() || !cond) return;
  ListItems()->SetSorted(false);
  FillOperatorList(ListItems());
  ShowCombo(cond->OperatorRect(), cond->OperatorText(), apOperatorList, FontCondition());
}

void TcxCustomFilterControl::FillBoolOperatorList() {
  TcxGroupViewInfo* group = FilterAsGroup(focusedInfo_.Row);
  if (!HasItems() || !group) return;
  ListItems()->SetSorted(false);
  ListItems()->Clear();
  for (int k = 0; k < 4; ++k) {
    AnsiString s;
    GetFilterBoolOperatorText(k, s);
    ListItems()->AddObject(s, FilterItemLinkOfID(k));
  }
  ShowCombo(group->BoolOperatorRect(), group->BoolOperatorText(), apBoolOperatorList, FontBoolOperator());
}

void TcxCustomFilterControl::ListCloseUp(int AIndex) {
  // The part is copied and cleared first, so events fired by HideCombo no longer see an open list.
  // The chosen ID is also read before hiding; -1 means that nothing was chosen.
  const int part = activePart_;
  activePart_ = apNone;
  const int o = AIndex >= 0 && AIndex < ListItems()->Count() ? FilterIDOfItemLink(ListItems()->Objects(AIndex)) : -1;
  HideCombo();
  // A list closed without a chosen entry leaves the row as it was.
  if (o < 0 || part < apItemList || part > apOperatorList) {
    Changed();
    return;
  }
  TcxConditionViewInfo* cond = FocusedCondition();
  // The same item again keeps the row's operator and values.
  if (part == apItemList && cond && o != cond->ItemIndex()) {
    // A new item can bring another value type, so an open editor is closed without reading its
    // text.
    EndValueEdit(false);
    cond->SetItemIndex(o);
    focusedInfo_.HitTest = fhtOperator;
    // A newly chosen item of string type starts with the like operator when it supports it. Other
    // items keep what SetItemIndex left.
    if (OperatorInSet(cond->SupportedOperators(), fcoLike) && cond->ValueType() && cond->ValueType()->IsString())
      cond->SetOperator(fcoLike);
  } else if (part == apBoolOperatorList) {
    if (TcxGroupViewInfo* group = FilterAsGroup(focusedInfo_.Row))
      group->SetBoolOperator(static_cast<FilterBoolOperatorKind>(o));
  } else if (part == apOperatorList && cond) {
    cond->SetOperator(static_cast<TcxFilterControlOperator>(o));
    // The number of values has to fit the new operator before HasValues is asked. If there are
    // values, focus goes to the first, ready for typing.
    cond->AdjustValueCount(true);
    if (cond->HasValues()) {
      focusedInfo_.HitTest = fhtValue;
      focusedInfo_.ValueIndex = 0;
    }
  }
  viewInfo_->Calculate();
  MakeFocusedVisible();
  if (CanFocus()) SetFocus();
}

void TcxCustomFilterControl::ShowRowMenu() {
  if (!HasItems() || !focusedInfo_.Row) return;
  for (int tag = 0; tag < 4; ++tag) {
    TMenuItem* item = rowMenu_->Items()->Items(tag);
    item->SetCaption(RowMenuItemCaption(tag));
    item->SetVisible(RowMenuItemVisible(tag));
  }
  listRect_ = focusedInfo_.Row->ButtonRect();
  const TPoint p = ClientToScreen(TPoint{listRect_.Left, listRect_.Bottom});
  // While this part is set, MouseDown does nothing but update the hot part. It is taken back if
  // Popup throws, as the control would otherwise stay deaf to clicks.
  activePart_ = apRowMenu;
  {
    auto undo = OnFailure([&] { activePart_ = apNone; });
    rowMenu_->Popup(p.X, p.Y);
  }
  // A menu command may already have run and opened something of its own, so just the menu's own
  // mark is cleared.
  if (activePart_ == apRowMenu) activePart_ = apNone;
}

void TcxCustomFilterControl::MenuItemClick(TObject* Sender) {
  RowMenuClick(static_cast<int>(static_cast<TMenuItem*>(Sender)->Tag()));
}

bool TcxCustomFilterControl::RowMenuItemVisible(int ATag) {
  if (ATag == 0 || ATag == 1) return true;
  // The separator and the last command disappear together when the focus is on a root without
  // children, where there is nothing to clear.
  return focusedInfo_.Row != root_ || root_->GetChildCount() > 0;
}

AnsiString TcxCustomFilterControl::RowMenuItemCaption(int ATag) {
  switch (ATag) {
    case 0: return GetTranslatedResString(&cxSFilterControlAddConditionItem);
    case 1: return GetTranslatedResString(&cxSFilterControlAddGroupItem);
    case 2: return "-";
    default:
      return GetTranslatedResString(focusedInfo_.Row == root_ ? &cxSFilterControlClearAll : &cxSFilterControlRemoveRow);
  }
}

void TcxCustomFilterControl::RowMenuClick(int ATag) {
  // The mark is cleared before the command runs, so the command starts with no part open.
  activePart_ = apNone;
  if (!RowMenuItemVisible(ATag)) return;
  switch (ATag) {
    case 0: AddCondition(focusedInfo_.Row); break;
    case 1: AddGroup(); break;
    case 3:
      if (focusedInfo_.Row == root_) Clear();
      else DeleteRow();
      break;
    default: break;
  }
}

TWinControl* TcxCustomFilterControl::ValueEditor() const {
  // The edit from the edit list takes precedence. The plain edit is kept after use, so it counts
  // as open just while it is visible.
  if (cxValueEditor_) return cxValueEditor_;
  return valueEditor_ && valueEditor_->Visible() ? valueEditor_ : nullptr;
}

// AKind tells how the editor was opened: 0 from Enter or Space, 1 by typing AKey, 2 by the mouse.
// CreateFilterEdit supplies an editor that suits the item; when it gives none, a plain TEdit takes
// over.
void TcxCustomFilterControl::ShowValueEditor(int AKind, char AKey) {
  TcxConditionViewInfo* cond = FocusedCondition();
  if (!HasItems() || !cond || focusedInfo_.HitTest != fhtValue || focusedInfo_.ValueIndex < 0 ||
      focusedInfo_.ValueIndex >= cond->Values()->Count())
    return;
  cond->RefreshEditorProperties();
  MakeFocusedVisible();
  activePart_ = apValue;
  TcxValueInfo* v = cond->Values()->Values(focusedInfo_.ValueIndex);
  TRect r = v->ValueRect;
  // A short or empty value would give an editor too narrow to type in, so the width is at least
  // MinValueWidth.
  r.Right = std::max(r.Right, r.Left + viewInfo_->MinValueWidth());
  if (TcxCustomEdit* edit = CreateFilterEdit(cond->Helper(), cond->GetItemProperties(), editList_)) {
    cxValueEditor_ = edit;
    // These two outlive the editing session: cxValueEditor_ is cleared on close, but the editor
    // stays in the list, and DropValueEditor needs to know which condition used it last.
    lastValueEditor_ = edit;
    lastValueEditorRow_ = cond;
    cond->Helper()->WriteFilterValue(edit, cond->GetItemProperties(), v->Value);
    if (auto* text = dynamic_cast<TcxCustomTextEditProperties*>(edit->Properties());
        text && (cond->Operator() == fcoLike || cond->Operator() == fcoNotLike)) {
      // Patterns: numeric editors accept the wildcard characters too.
      text->ValidChars().set(static_cast<unsigned char>(criteria_->PercentWildcard()));
      text->ValidChars().set(static_cast<unsigned char>(criteria_->UnderscoreWildcard()));
    }
    edit->Styles()->GetNormalStyle()->Assign(valueStyle_);
    edit->Styles()->GetNormalStyle()->SetColor(clWindow);
    edit->SetParent(this);
    edit->SendToBack();
    edit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    edit->OnKeyDown = TKeyEvent(this, &TcxCustomFilterControl::ValueEditorKeyDown);
    edit->OnExit = TNotifyEvent(this, &TcxCustomFilterControl::ValueEditorExit);
    edit->OnKeyHook = TcxEditKeyHookEvent(this, &TcxCustomFilterControl::ValueEditorKeyDown);
    edit->SetVisible(true);
    if (CanFocus()) edit->SetFocus();
    if (AKind == 1) edit->ActivateByKey(AKey, cond->EditData());
    else if (AKind == 2)  // the press that opened it reaches it: a button under it works at once
      edit->ActivateByMouse(focusedInfo_.Shift, focusedInfo_.MousePos.X, focusedInfo_.MousePos.Y, cond->EditData());
    else edit->ActivateInPlace(cond->EditData());
    return;
  }
  if (!valueEditor_) {
    valueEditor_ = new TEdit(this);
    valueEditor_->OnKeyDown = TKeyEvent(this, &TcxCustomFilterControl::ValueEditorKeyDown);
    valueEditor_->OnExit = TNotifyEvent(this, &TcxCustomFilterControl::ValueEditorExit);
  }
  valueEditor_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  // A typed character replaces the old text and the caret goes behind it. In the other cases the
  // old text is shown and selected, with a null value shown as empty.
  valueEditor_->SetText(AKind == 1 ? AnsiString(1, AKey) : (VarIsNull(v->Value) ? AnsiString() : v->ValueText));
  valueEditor_->SetParent(this);
  valueEditor_->SetVisible(true);
  if (CanFocus()) valueEditor_->SetFocus();
  if (AKind == 1) valueEditor_->SetSelStart(static_cast<int>(valueEditor_->Text().size()));
  else valueEditor_->SelectAll();
}

void TcxCustomFilterControl::EnterFocusedValue(const Variant& AValue, const AnsiString& AText) {
  TcxConditionViewInfo* cond = FocusedCondition();
  if (!cond || focusedInfo_.ValueIndex < 0 || focusedInfo_.ValueIndex >= cond->Values()->Count()) return;
  // Validation works on a copy and the row is written after it has passed, so a refused value
  // leaves the old one in place. valueRejected_ makes MouseDown ignore clicks until the edit ends
  // or a value is accepted.
  Variant value = AValue;
  try {
    ValidateFilterValue(value, cond->Operator(), cond->Helper(), cond->ValueType());
  } catch (const EcxFilterControlError&) {
    valueRejected_ = true;
    throw;
  }
  valueRejected_ = false;
  TcxValueInfo* v = cond->Values()->Values(focusedInfo_.ValueIndex);
  v->Value = value;
  v->ValueText = VarIsNull(value) ? AnsiString() : AText;
  viewInfo_->Calculate();
}

void TcxCustomFilterControl::EndValueEdit(bool AAccept) {
  valueRejected_ = false;
  if (activePart_ == apValue) activePart_ = apNone;
  TWinControl* editor = ValueEditor();
  if (!editor) return;
  if (AAccept) {
    // Reading or checking the value may throw. The lines that hide the editor are then skipped,
    // and activePart_ has to say again that it is open.
    auto undo = OnFailure([&] {
      activePart_ = apValue;  // the editor stays open with the refused text
    });
    Variant value;
    AnsiString text;
    TcxConditionViewInfo* cond = FocusedCondition();
    if (cxValueEditor_ && cond) {
      cxValueEditor_->ValidateEdit();
      // The item's helper reads the value in the item's own type together with its display text.
      // The plain edit has just text, which is passed on as the value and left to
      // ValidateFilterValue.
      cond->Helper()->ReadFilterValue(cxValueEditor_, cond->GetItemProperties(), value, text);
    } else {
      text = editor->Text();
      value = Variant(text);
    }
    EnterFocusedValue(value, text);
  }
  editor->SetVisible(false);
  editor->SetParent(nullptr);
  cxValueEditor_ = nullptr;  // it stays cached in the edit list
  MakeFocusedVisible();
}

void TcxCustomFilterControl::DropValueEditor(TcxConditionViewInfo* ACondition) {
  // Acts just when ACondition was the last to use the cached editor. The pointer is copied because
  // EndValueEdit clears cxValueEditor_ before the editor is removed from the list.
  TcxCustomEdit* edit = lastValueEditor_;
  if (!edit || lastValueEditorRow_ != ACondition) return;
  if (cxValueEditor_) {
    // Closed unread: the value belongs to the item that goes.
    const bool hadFocus = cxValueEditor_->Focused();
    cxValueEditor_->OnExit = {};
    EndValueEdit(false);
    if (hadFocus && CanFocus()) SetFocus();
  }
  RemoveCachedEditor(edit);
}

void TcxCustomFilterControl::ConditionGone(TcxConditionViewInfo* ACondition) {
  // The row pointer is dropped so that a later DropValueEditor cannot match a new condition that
  // happens to get the same address.
  if (lastValueEditorRow_ == ACondition) lastValueEditorRow_ = nullptr;
  ForgetEditData(ACondition->EditData());
}

void TcxCustomFilterControl::RemoveCachedEditor(TcxCustomEdit* AEdit) {
  if (AEdit == lastValueEditor_) {
    lastValueEditor_ = nullptr;
    lastValueEditorRow_ = nullptr;
  }
  // The pointer is first looked for in the list, and AEdit's properties are read just when it is
  // found there. RemoveEdit takes the properties, not the editor.
  for (int i = 0; i < editList_->Count(); ++i)
    if (editList_->Edits(i) == AEdit) {
      editList_->RemoveEdit(AEdit->Properties());
      return;
    }
}

void TcxCustomFilterControl::ForgetEditData(TcxCustomEditData* AData) {
  TcxCustomEdit* edit = AData ? AData->Edit() : nullptr;
  // The editor may have moved on to another condition's edit data since. It is then left alone,
  // because removing it would take it from the row that now uses it.
  if (!edit || edit->EditData() != AData || !editList_) return;
  if (edit == cxValueEditor_) {
    // Its row goes: closed unread, without laying out rows that are being freed.
    edit->OnExit = {};
    edit->SetVisible(false);
    edit->SetParent(nullptr);
    cxValueEditor_ = nullptr;
    if (activePart_ == apValue) activePart_ = apNone;
  }
  RemoveCachedEditor(edit);
}

void TcxCustomFilterControl::ValueEditorKeyDown(TObject* /*Sender*/, Word& Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_TAB:
      // Without wantTabs_ the key is passed on unchanged, and the form moves the focus;
      // ValueEditorExit then takes the value.
      if (!wantTabs_) return;
      EndValueEdit(true);
      SetFocus();
      if (Shift.Contains(ssShift)) MoveLeft(true);
      else MoveRight(true);
      Key = 0;
      break;
    case VK_RETURN:
      EndValueEdit(true);
      SetFocus();
      Key = 0;
      break;
    case VK_ESCAPE:
      EndValueEdit(false);
      SetFocus();
      break;
    case VK_DELETE:
      if (ctrl && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
        // Ctrl+Delete discards the typed text first, because the value or row it belongs to is
        // about to be deleted.
        EndValueEdit(false);
        SetFocus();
        DeleteFocused();
        Key = 0;
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      // The value is accepted before the row changes, since EnterFocusedValue writes to the
      // focused row. If it is refused, the exception leaves before KeyDown and the focus stays on
      // this value. KeyDown takes its key by reference, hence the copy.
      Word key = Key;
      EndValueEdit(true);
      SetFocus();
      KeyDown(key, TShiftState{});
      Key = 0;
      break;
    }
    default: break;
  }
}

void TcxCustomFilterControl::ValueEditorExit(TObject* /*Sender*/) {
  TWinControl* editor = ValueEditor();
  if (!editor) return;
  // Leaving the editor accepts its text. When the value is refused, focus goes back to the editor
  // so that the user can correct it.
  auto undo = OnFailure([&] {
    if (editor->CanFocus()) editor->SetFocus();
  });
  EndValueEdit(true);
}

// ---------------------------------------------------------------------------------
// Input

void TcxCustomFilterControl::KeyDown(Word& Key, TShiftState Shift) {
  TcxControl::KeyDown(Key, Shift);
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift), alt = Shift.Contains(ssAlt);
  switch (Key) {
    case VK_TAB:
      // Ctrl+Tab leaves the control even when it uses Tab itself, and Shift reverses the
      // direction. Plain Tab and Shift+Tab move between the parts with wrapping from row to row.
      if (ctrl) {
        if (TCustomForm* form = GetParentForm()) form->SelectNext(this, !shift, true);
      } else if (shift) {
        MoveLeft(true);
      } else {
        MoveRight(true);
      }
      Key = 0;
      break;
    case VK_LEFT: MoveLeft(false); break;
    case VK_RIGHT: MoveRight(false); break;
    case VK_UP: MoveUp(false); break;
    case VK_DOWN: MoveDown(false); break;
    case VK_INSERT:
      if (!ctrl && !shift && !alt) AddCondition(focusedInfo_.Row);
      break;
    case VK_DELETE:
      if (ctrl) DeleteFocused();
      break;
    default: break;
  }
}

void TcxCustomFilterControl::KeyPress(char& Key) {
  TcxControl::KeyPress(Key);
  // Enter and Space act like a click on the focused part. On a value, another character opens the
  // editor and becomes its first input; Escape is excluded from that.
  if (Key == '\r' || Key == ' ') {
    ActivatePart(focusedInfo_.HitTest, false);
  } else if (Key != 27 && Key != 0 && focusedInfo_.HitTest == fhtValue) {
    ShowValueEditor(1, Key);
  }
}

void TcxCustomFilterControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseDown(Button, Shift, X, Y);
  // After a refused value the click that followed is ignored, so the focus stays on the row whose
  // editor is still open.
  if (valueRejected_ || !HasItems()) return;
  viewInfo_->GetHitInfo(Shift, TPoint{X, Y}, hotInfo_);
  if (hotInfo_.HitTest == fhtNone || activePart_ != apNone || Button != mbLeft) return;
  // The copy also brings the Shift state and mouse position that ShowValueEditor later passes to
  // ActivateByMouse.
  focusedInfo_ = hotInfo_;
  MakeFocusedVisible();
  ActivatePart(focusedInfo_.HitTest, true);
}

void TcxCustomFilterControl::MouseMove(TShiftState Shift, int X, int Y) {
  TcxControl::MouseMove(Shift, X, Y);
  const TcxFilterControlHitInfo old = hotInfo_;
  viewInfo_->GetHitInfo(Shift, TPoint{X, Y}, hotInfo_);
  SetCursor(CanHotTrack() && hotInfo_.HitTest != fhtNone ? crHandPoint : crDefault);
  auto showsHot = [](TcxFilterControlHitTest t) {
    return t == fhtRowButton || t == fhtValue || t == fhtAddCondition || t == fhtAddValue;
  };
  // Just four kinds of part look different under the mouse. Moving between other parts needs no
  // repainting, which avoids needless work on each mouse move.
  if (!showsHot(old.HitTest) && !showsHot(hotInfo_.HitTest)) return;
  if (old.Row != hotInfo_.Row) {
    // The old row may have been freed since the last move. IndexOfRow compares pointers without
    // reading the row, so it has to come before InvalidateRow.
    if (showsHot(old.HitTest) && IndexOfRow(old.Row) >= 0) viewInfo_->InvalidateRow(old.Row);
    if (!showsHot(hotInfo_.HitTest)) {
      viewInfo_->UpdateAddConditionState();
      return;
    }
  } else if (old.HitTest == hotInfo_.HitTest && old.ValueIndex == hotInfo_.ValueIndex) {
    return;
  }
  // Also when the mouse left a hot part for another word of the same row.
  viewInfo_->InvalidateRow(hotInfo_.Row);
  viewInfo_->UpdateAddConditionState();
}

void TcxCustomFilterControl::Paint() { viewInfo_->Paint(Canvas()->Canvas()); }

// ---------------------------------------------------------------------------------
// Criteria and files

void TcxCustomFilterControl::LoadGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList) {
  // Each row gets its criteria node and its parent group. The constructor puts the row into the
  // group, so conditions are created without keeping the pointer, and nested lists are filled by
  // recursion.
  for (int i = 0; i < AList->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* node = AList->GetItem(i);
    if (node->IsItemList()) {
      auto* group = new TcxGroupViewInfo(this, node, AGroup);
      LoadGroup(group, static_cast<TcxFilterCriteriaItemList*>(node));
    } else {
      // A row that fails leaves its group as it goes.
      new TcxConditionViewInfo(this, node, AGroup);
    }
  }
}

void TcxCustomFilterControl::LoadRows() {
  BeginUpdate();
  // The row list is rebuilt even if loading throws halfway, so rows_ matches whatever rows exist
  // when EndUpdate lays them out.
  auto cleanup = Finally([&] {
    RebuildRowList();
    EndUpdate();
  });
  ClearRows();
  root_->SetBoolOperator(criteria_->Root()->BoolOperatorKind());
  LoadGroup(root_, criteria_->Root());
}

void TcxCustomFilterControl::WriteGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList) {
  AList->SetBoolOperatorKind(AGroup->BoolOperator());
  const AnsiString blank = GetTranslatedResString(&cxSFilterControlBlankCaption);
  for (int i = 0; i < AGroup->GetChildCount(); ++i) {
    TcxCustomRowViewInfo* row = AGroup->GetChild(i);
    if (TcxGroupViewInfo* group = FilterAsGroup(row)) {
      // The operator passed here is a placeholder: the recursive call begins by setting the one of
      // the group row.
      TcxFilterCriteriaItemList* list = AList->AddItemList(fboAnd);
      WriteGroup(group, list);
      continue;
    }
    TcxConditionViewInfo* cond = FilterAsCondition(row);
    const int op = cond->Operator();
    const FilterOperatorKind kind = FilterControlOperatorToKind(op);
    TcxValuesViewInfo* values = cond->Values();
    Variant value = Null();
    AnsiString text;
    // Positions past the last value read as null with an empty text, so the branches below need no
    // count checks.
    auto valueAt = [&](int k) { return k < values->Count() ? values->Values(k)->Value : Null(); };
    auto textAt = [&](int k) { return k < values->Count() ? values->Values(k)->ValueText : AnsiString(); };
    // For equality a null value is shown as the blank caption, while an empty string keeps its own
    // text. The general branch at the end treats both as blank.
    if (op == fcoEqual || op == fcoNotEqual) {
      value = valueAt(0);
      text = VarIsNull(value) ? blank : textAt(0);
    } else if (op == fcoBlanks || op == fcoNonBlanks) {
      text = blank;
    } else if (OperatorIsRange(op)) {
      int low = 0, high = 1;
      // The bounds may have been typed in either order and are written with the smaller first: 9
      // and 3 become the pair 3 and 9 with the text "3;9".
      if (CompareVariants(valueAt(0), valueAt(1)) > 0) std::swap(low, high);
      MakeVariantPair(valueAt(low), valueAt(high), value);
      text = textAt(low) + ";" + textAt(high);
    } else if (OperatorIsList(op)) {
      for (int k = 0; k < values->Count(); ++k) {
        // The first value starts the array and later ones are appended, with the texts joined by
        // semicolons. Without values the result stays null.
        if (k == 0) MakeVariantArray1(valueAt(0), value);
        else AppendToVariantArray(value, valueAt(k));
        text += (k ? ";" : "") + textAt(k);
      }
    } else {
      value = valueAt(0);
      text = VarIsNull(value) || (VarIsStr(value) && value.AsString().empty()) ? blank : textAt(0);
    }
    AList->AddItem(cond->ItemLink(), kind, value, text);
  }
}

void TcxCustomFilterControl::CheckAllRowsComplete() {
  if (!AllRowsComplete()) RaiseFilterControlError(GetTranslatedResString(&cxSFilterControlIncompleteRows));
}

void TcxCustomFilterControl::BuildCriteria() {
  // The open editor is accepted first so that its text is part of the filter. A refused value
  // throws here, before the criteria are touched.
  EndValueEdit(true);
  // Incomplete rows leave criteria_ as it was, without an error. Callers that must not go on with
  // the former tree call CheckAllRowsComplete first, as ApplyFilter and SaveToStream do.
  if (!AllRowsComplete()) return;
  criteria_->BeginUpdate();
  auto cleanup = Finally([&] { criteria_->EndUpdate(); });
  criteria_->Clear();
  WriteGroup(root_, criteria_->Root());
}

void TcxCustomFilterControl::ApplyFilter() {
  IcxFilterControl* link = GetFilterLink();
  TcxFilterCriteria* target = link ? link->GetFilterCriteria() : nullptr;
  if (!target) return;
  // Incomplete rows would make the stale tree replace the user's edits.
  CheckAllRowsComplete();
  BuildCriteria();
  if (target != criteria_) target->AssignCriteria(criteria_);
  // An OnApplyFilter handler may change the target's criteria, so they are copied back and the
  // rows reloaded after it has run, even if it throws. When the target is criteria_ itself, both
  // copies are skipped.
  auto cleanup = Finally([&] {
    if (target != criteria_) criteria_->Assign(target);
    LoadRows();
  });
  if (OnApplyFilter) OnApplyFilter(this);
}

void TcxCustomFilterControl::GetFilterCaption(AnsiString& AText) {
  BuildCriteria();
  // Criteria without conditions give an empty string instead of whatever the criteria would
  // produce for an empty tree.
  AText = criteria_->Root()->GetCount() == 0 ? AnsiString() : criteria_->GetFilterCaption();
}

void TcxCustomFilterControl::GetFilterText(AnsiString& AText) {
  BuildCriteria();
  AText = criteria_->Root()->GetCount() == 0 ? AnsiString() : criteria_->GetFilterText();
}

void TcxCustomFilterControl::LoadFromStream(TStream* AStream) {
  if (!HasItems()) RaiseFilterControlError(GetTranslatedResString(&cxSFilterControlErrorBuilding));
  // Read aside first: damaged bytes or unknown items leave the rows and criteria as they were.
  auto loaded = MakeOwned<TcxFilterControlCriteria>(this);
  loaded->LoadFromStream(AStream);
  if (!FilterLinksKnown(loaded->Root(), GetFilterLink()))
    RaiseFilterControlError(GetTranslatedResString(&cxSFilterControlErrorBuilding));
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  // Old rows and criteria are cleared under the update lock, so no layout shows the empty state
  // before LoadRows has built the new rows.
  Clear();
  criteria_->AssignCriteria(loaded.get());
  LoadRows();
}

void TcxCustomFilterControl::SaveToStream(TStream* AStream) {
  CheckAllRowsComplete();
  BuildCriteria();
  criteria_->SaveToStream(AStream);
}

void TcxCustomFilterControl::LoadFromFile(const AnsiString& AFileName) {
  auto stream = MakeOwned<TFileStream>(AFileName, fmOpenRead);
  LoadFromStream(stream.get());
}

void TcxCustomFilterControl::SaveToFile(const AnsiString& AFileName) {
  // The whole filter is made before the file is touched: a refusal leaves the old file.
  auto buffer = MakeOwned<TMemoryStream>();
  SaveToStream(buffer.get());
  auto stream = MakeOwned<TFileStream>(AFileName, fmCreate);
  buffer->SetPosition(0);
  stream->CopyFrom(buffer.get(), buffer->Size());
}

// ---------------------------------------------------------------------------------
// The linked control

void TcxFilterControl::BeforeDestruction() {
  // The link is dropped before the inherited teardown frees the rows. GetFilterLink works from
  // linkComponent_, so nothing asks the component for items during that time.
  if (linkComponent_) linkComponent_->RemoveFreeNotification(this);
  linkComponent_ = nullptr;
  TcxCustomFilterControl::BeforeDestruction();
}

void TcxFilterControl::Publish(TPublisher<TcxFilterControl>& p) {
  using C = TcxFilterControl;
  const char* const fontNames[4] = {"FontBoolOperator", "FontItem", "FontCondition", "FontValue"};
  TFont* (C::*const fonts[4])() const = {&C::FontBoolOperator, &C::FontItem, &C::FontCondition, &C::FontValue};
  // Name, getter and index must stay in step, since IsFontStored(i) compares the font with the
  // default colour and style of the same index.
  for (int i = 0; i < 4; ++i)
    p.Object(fontNames[i], fonts[i]).Stored([i](TObject* o) { return static_cast<C*>(o)->IsFontStored(i); });
  p.Prop("HotTrackOnUnfocused", &C::HotTrackOnUnfocused, &C::SetHotTrackOnUnfocused).Default(1);
  p.Reference("LinkComponent", &C::LinkComponent, &C::SetLinkComponent);
  p.Object("LookAndFeel", &C::LookAndFeel);
  // The text is written out just when it differs from the resource text the constructor starts
  // with, so an untouched control follows the language in use.
  p.Prop("NullString", &C::NullString, &C::SetNullString).Stored([](TObject* o) {
    return static_cast<C*>(o)->NullString() != GetTranslatedResString(&cxSFilterControlNullString);
  });
  p.Prop("ShowLevelLines", &C::ShowLevelLines, &C::SetShowLevelLines).Default(1);
  // The constructor makes the control a tab stop: a declared False would lose a False.
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace).StoredUnlessDefault([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(0);
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Prop("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword);
  p.Prop("HelpType", &TControl::HelpType, &TControl::SetHelpType).Default(htContext);
  p.Prop("WantTabs", &C::WantTabs, &C::SetWantTabs).Default(0);
  p.Event("OnApplyFilter", &C::OnApplyFilter);
}

IcxFilterControl* TcxFilterControl::GetFilterLink() { return Supports<IcxFilterControl>(linkComponent_); }

void TcxFilterControl::SetLinkComponent(TComponent* Value) {
  if (Value == linkComponent_) return;
  // A component that does not offer the filter interface is ignored and the present link is kept.
  if (Value && !Supports<IcxFilterControl>(Value)) return;
  if (linkComponent_) linkComponent_->RemoveFreeNotification(this);
  linkComponent_ = Value;
  // With no link there are no items to filter by, so the rows and criteria are emptied.
  // linkComponent_ is already null at this point.
  if (!Value) {
    Clear();
    return;
  }
  // This asks the component to announce its destruction, which Notification uses to drop the
  // pointer.
  Value->FreeNotification(this);
  UpdateFromLink();
}

void TcxFilterControl::UpdateFromLink() {
  IcxFilterControl* link = GetFilterLink();
  TcxFilterCriteria* source = link ? link->GetFilterCriteria() : nullptr;
  // A link without criteria empties the control, as a missing link does. Otherwise its criteria
  // are copied, so edits in the rows do not reach the link before ApplyFilter, unless both share
  // the same object.
  if (!source) {
    Clear();
    return;
  }
  if (source != Criteria()) Criteria()->Assign(source);
  LoadRows();
}

void TcxFilterControl::Notification(TComponent* AComponent, TOperation Operation) {
  TcxCustomFilterControl::Notification(AComponent, Operation);
  // A freed link must not be asked again.
  if (Operation == opRemove && AComponent == linkComponent_) {
    // The pointer is cleared before Clear, so the layout that follows cannot call the component
    // being freed. During the control's own destruction Clear is skipped, because the root row may
    // already be gone.
    linkComponent_ = nullptr;
    if (!IsDestroying()) Clear();
  }
}
