// The grid popups: the base bound to a view and an owner, the owner-drawn list and the
// filter value popup that filters the view by the chosen entry.
#include "cx/gridviews/cxGridPopups.h"

#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridStrs.h"
#include "platform/core/owned.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// TcxCustomGridPopup

TcxCustomGridPopup::TcxCustomGridPopup(TcxCustomGridView* AGridView)
    : TcxCustomPopupWindow(AGridView->GetSite()),
      gridView_(AGridView),
      tableView_(dynamic_cast<TcxCustomGridTableView*>(AGridView)) {
  SetTopMostWithOwner(true);
}

void TcxCustomGridPopup::GetOwnerBounds(TRect& R) {
  // Without an owner the bounds are an empty rectangle.
  R = TRect();
  if (owner_) owner_->GetOwnerBounds(R);
}

void TcxCustomGridPopup::Popup() {
  // A control that still holds the mouse capture from the press would keep the mouse messages away
  // from the popup, so it is released first.
  ReleaseCapture();
  TcxCustomPopupWindow::Popup(FindNextControl(nullptr, true, true, false));
}

void TcxCustomGridPopup::SetOwner(IcxCustomGridPopupOwner* Value) {
  // The popup closes while owner_ is still set, so that VisibilityChanged can tell the old owner.
  // Switching straight to another owner closes nothing here.
  if (!Value && owner_ && Visible() && owner_->ClosePopupWhenSetNil()) ClosePopupQuery(false);
  owner_ = Value;
}

// Prepares the font and the owner's rectangle. Descendants extend it to fill and size their lists
// and call it before they read OwnerRect().
void TcxCustomGridPopup::TakeOwnerFont() {
  TcxCustomPopupWindow::TakeOwnerFont();
  if (TcxCustomGrid* grid = gridView_->GetControl()) Font()->Assign(grid->Font());
  TRect r;
  GetOwnerBounds(r);
  SetOwnerRect(r);
}

void TcxCustomGridPopup::VisibilityChanged() {
  TcxCustomPopupWindow::VisibilityChanged();
  if (!Visible() && owner_) owner_->PopupClosed();
}

// ---------------------------------------------------------------------------------
// TcxGridPopupListBox

namespace {

// Every look-and-feel painter frames its popups with one pixel.
constexpr int kGridPopupBorderStyle = 1;

}  // namespace

TcxGridPopupListBox::TcxGridPopupListBox(TcxCustomGridPopup* APopup) : TcxListBox(APopup), popup_(APopup) {
  InitListBox();
  SetParent(APopup);
}

void TcxGridPopupListBox::InitListBox() {
  TcxCustomContainerStyle* style = GetStyle();
  // Tying the list's look to the grid's lets it follow the grid; a view without a grid leaves the
  // list with its own.
  if (TcxCustomGrid* grid = popup_->GridView()->GetControl())
    style->LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
  SetListStyle(lbOwnerDrawFixed);
  style->SetBorderStyle(cbsNone);
  style->SetHotTrack(false);
  style->SetTransparentBorder(false);
}

bool TcxGridPopupListBox::DoDrawItem(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) {
  DrawItemContent(ACanvas, AIndex, AState, ARect);
  // The focus rectangle is drawn by inverting pixels, so it must come after the row has been
  // filled and its text drawn.
  if (AState.Contains(odFocused)) ACanvas->Canvas()->DrawFocusRect(ARect);
  return true;
}

void TcxGridPopupListBox::DrawItemContent(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState /*AState*/,
                                          const TRect& ARect) {
  // The fill comes before the index test, so a row without an item is still cleared.
  ACanvas->Canvas()->FillRect(ARect);
  if (AIndex < 0 || AIndex >= Items()->Count()) return;
  TRect r = ARect;
  r.Left += TextIndent;
  r.Top += VerticalIndent;
  // Left, top, single line.
  ACanvas->DrawText(Items()->Strings(AIndex), r, static_cast<TcxTextFlags>(73));
}

// AItems allows the list to be sized for texts it does not hold yet, as the filter popup does;
// null means its own items.
void TcxGridPopupListBox::AdjustSize(TStrings* AItems) {
  TStrings* items = AItems ? AItems : Items();
  // The row height must be set before the client height is computed from it: 8 rows of 17 pixels
  // give 136.
  SetItemHeight(GetItemHeight());
  const int rows = GetVisibleItemCount(items);
  SetClientHeight(rows * ItemHeight());
  int width = FixedTextWidth;
  if (width == 0) {
    // The canvas must carry the list's font before it measures, or the widths would belong to
    // another font. This runs only if no fixed width is set.
    TCanvas* canvas = GetInnerListBox()->Canvas();
    canvas->Font()->Assign(GetInnerListBox()->Font());
    for (int i = 0; i < items->Count(); ++i) width = std::max(width, canvas->TextWidth(items->Strings(i)));
    width += 4;
  }
  // Room for the scroll bar is added only if some rows do not fit: with 50 items and a limit of
  // 12, but not with 10 items.
  if (rows < items->Count()) width += GetSystemMetrics(SM_CXVSCROLL);
  SetClientWidth(width);
  // The minimum applies to the outer width, after the client width has been set.
  if (MinWidth > 0 && Width() < MinWidth) SetWidth(MinWidth);
}

void TcxGridPopupListBox::KeyDown(Word& Key, TShiftState Shift) {
  // The base sees the key first and, as it gets it by reference, can change what is tested below.
  // Return with no row selected passes -1, which ItemSelected ignores.
  TcxListBox::KeyDown(Key, Shift);
  if (Key == VK_RETURN) ItemSelected(ItemIndex());
  else if (Key == VK_ESCAPE) popup_->ClosePopupQuery(false);
}

void TcxGridPopupListBox::MouseMove(TShiftState Shift, int X, int Y) {
  const int index = ItemAtPos(TPoint(X, Y), true);
  // The selection follows the mouse. Outside the rows the last one stays selected, and a move
  // within the same row sets nothing again.
  if (index != -1 && index != ItemIndex()) SetItemIndex(index);
  TcxListBox::MouseMove(Shift, X, Y);
}

void TcxGridPopupListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxListBox::MouseUp(Button, Shift, X, Y);
  // The choice is made on release, by the row under the mouse and not by the selected one; a
  // release outside the rows gives -1 and is ignored.
  ItemSelected(ItemAtPos(TPoint(X, Y), true));
}

int TcxGridPopupListBox::GetItemHeight() {
  TCanvas* canvas = GetInnerListBox()->Canvas();
  canvas->Font()->Assign(GetInnerListBox()->Font());
  // The sample has a capital and a descender and so covers the full text height. With a text
  // height of 13 and an indent of 2 a row is 17 high.
  return canvas->TextHeight("Qq") + 2 * VerticalIndent;
}

void TcxGridPopupListBox::ItemSelected(int AIndex) {
  if (AIndex == -1) return;
  // The popup closes before the handler runs, so a dialog the handler opens does not appear behind
  // an open list. Handlers must therefore not rely on rows that closing clears.
  popup_->ClosePopupQuery(false);
  if (OnItemSelected) OnItemSelected(this, AIndex);
}

int TcxGridPopupListBox::GetVisibleItemCount(TStrings* AItems) {
  const int count = AItems->Count();
  // A limit of 0 or less means that all rows are shown.
  return MaxVisibleItemCount > 0 ? std::min(count, MaxVisibleItemCount) : count;
}

TcxGridFilterPopupListBox::TcxGridFilterPopupListBox(TcxGridFilterPopup* APopup)
    : TcxGridPopupListBox(APopup), filterPopup_(APopup) {}

const TcxFilterValueItem* TcxGridFilterPopupListBox::EntryOf(int AIndex) const {
  TcxDataFilterValueList* values = filterPopup_->ValueList();
  // A row and its value share one index. An index outside the list, such as -1, gives null.
  return AIndex >= 0 && AIndex < values->GetCount() ? values->GetItem(AIndex) : nullptr;
}

void TcxGridFilterPopupListBox::DrawItemContent(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState,
                                                const TRect& ARect) {
  const TcxFilterValueItem* entry = EntryOf(AIndex);
  if (!entry || entry->Kind != fviSeparator) {
    TcxGridPopupListBox::DrawItemContent(ACanvas, AIndex, AState, ARect);
    return;
  }
  TCanvas* canvas = ACanvas->Canvas();
  canvas->FillRect(ARect);
  canvas->Pen()->SetColor(clBtnShadow);
  // Two lines with a one-pixel gap are centred in the row: for a row from 0 to 20 they lie at 8
  // and 10.
  const int y = (ARect.Top + ARect.Bottom - 3) / 2;
  for (int line : {y, y + 2}) {
    canvas->MoveTo(ARect.Left, line);
    canvas->LineTo(ARect.Right, line);
  }
}

void TcxGridFilterPopupListBox::ItemSelected(int AIndex) {
  // An index without an entry gives null and goes on to the base, which drops -1.
  const TcxFilterValueItem* entry = EntryOf(AIndex);
  // A click on the separator line keeps the list open and changes nothing.
  if (entry && entry->Kind == fviSeparator) return;
  TcxGridPopupListBox::ItemSelected(AIndex);
}

// ---------------------------------------------------------------------------------
// TcxGridFilterPopup

TcxGridFilterPopup::TcxGridFilterPopup(TcxCustomGridView* AGridView) : TcxCustomGridPopup(RequireTableView(AGridView)) {
  SetAlignHorz(phaRight);
  displayTexts_ = new TStringList;
  // The popup owns both lists and frees them in BeforeDestruction. They are made before the list
  // box, which looks up its entries in the value list while drawing.
  valueList_ = AGridView->DataController()->Filter()->CreateValueList();
  listBox_ = new TcxGridFilterPopupListBox(this);
  listBox_->OnItemSelected = TcxGridPopupListBoxItemSelectedEvent(this, &TcxGridFilterPopup::ListItemSelected);
}

void TcxGridFilterPopup::BeforeDestruction() {
  FreeAndNil(valueList_);
  FreeAndNil(displayTexts_);
  TcxCustomGridPopup::BeforeDestruction();
}

TcxCustomGridTableItem* TcxGridFilterPopup::GetItem() const {
  auto* owner = Supports<IcxGridFilterPopupOwner>(Owner());
  // An owner that is no filter owner, or none at all, gives null, and the callers then do without
  // an item.
  return owner ? owner->GetItem() : nullptr;
}

void TcxGridFilterPopup::TakeOwnerFont() {
  ShowHourglassCursor();
  auto restore = Finally([] { HideHourglassCursor(); });
  TcxCustomGridPopup::TakeOwnerFont();
  SetPopupBorderStyle(kGridPopupBorderStyle);
  listBox_->GetInnerListBox()->Canvas()->Font()->Assign(listBox_->GetInnerListBox()->Font());
  // The order matters: the values are loaded, the list is sized by their texts, the rows are
  // filled in, and only then can the row of the current condition be selected.
  LoadFilterValues();
  AdjustListBoxSize();
  listBox_->Items()->Assign(displayTexts_);
  listBox_->SetItemIndex(GetFocusedValueIndex());
}

void TcxGridFilterPopup::AdjustListBoxSize() {
  TcxCustomGridTableView* view = TableView();
  listBox_->MaxVisibleItemCount = view->Filtering()->ValuePopupMaxRowCount();
  listBox_->FixedTextWidth = view->Filtering()->ValuePopupWidth();
  // The frame is taken off the owner's width, so that the popup with its frame is at least as wide
  // as its owner.
  listBox_->MinWidth = OwnerRect().Width() - GetHorzFrameSpace();
  listBox_->AdjustSize(displayTexts_);
}

void TcxGridFilterPopup::VisibilityChanged() {
  TcxCustomGridPopup::VisibilityChanged();
  // Only the visible rows are cleared on closing. valueList_ keeps its entries, because
  // ApplyFilterValue reads the chosen one after the popup has closed.
  if (!Visible()) listBox_->Clear();
}

void TcxGridFilterPopup::LoadFilterValues() {
  displayTexts_->Clear();
  valueList_->Clear();
  // Both lists are filled in one call, which keeps row and value at the same index; without an
  // item both stay empty.
  if (TcxCustomGridTableItem* item = GetItem()) item->DataBinding()->FillFilterValues(displayTexts_, valueList_);
}

int TcxGridFilterPopup::GetFocusedValueIndex() {
  TcxCustomGridTableItem* item = GetItem();
  TcxFilterCriteriaItem* condition = item ? item->DataBinding()->GetFilterCriteriaItem() : nullptr;
  // Without an item or a condition the result is -1, and no row is selected.
  return condition ? valueList_->GetIndexByCriteriaItem(condition) : -1;
}

void TcxGridFilterPopup::ApplyFilterValue(int AIndex) {
  // No entry there, as no row of the list: nothing to apply.
  if (AIndex < 0 || AIndex >= valueList_->GetCount()) return;
  const TcxFilterValueItem* entry = valueList_->GetItem(AIndex);
  TcxCustomGridTableItem* item = GetItem();
  if (!item) return;
  // The separator line is no choice: it must neither switch a switched-off filter back on
  // nor add the filter to the recently used ones.
  if (entry->Kind == fviSeparator) return;
  TcxCustomGridTableView* view = TableView();
  TcxDataFilterCriteria* filter = view->DataController()->Filter();
  TcxGridItemDataBinding* binding = item->DataBinding();
  // Kind, value and text are copied out first, so that nothing below depends on the entry while
  // the filter changes and handlers run.
  const FilterValueItemKind kind = entry->Kind;
  const Variant value = entry->Value;
  const AnsiString displayText = entry->DisplayText;
  filter->BeginUpdate();
  {
    // The update ends when the block is left, also if a handler throws, and so the changes reach
    // the filter as one.
    auto done = Finally([filter] { filter->EndUpdate(); });
    // This relies on the order of the enumeration: kinds after fviCustom switch the filter on,
    // while fviCustom and those before it leave that state alone.
    if (kind > fviCustom) filter->SetActive(true);
    switch (kind) {
      case fviAll: binding->SetFiltered(false); break;
      case fviCustom: view->Filtering()->RunFilterCustomization(item); break;
      case fviBlanks:
      case fviNonBlanks:
        // Both kinds share this call and differ only in the operator: blanks compare as equal to
        // the entry's value, non-blanks as not equal.
        binding->AddToFilter(nullptr, kind == fviBlanks ? foEqual : foNotEqual, value,
                             cxGetResourceString(cxSFilterBlankCaption), true);
        break;
      case fviUser: item->DoUserFiltering(value, displayText); break;
      case fviValue:
      case fviMRU:
        binding->AddToFilter(nullptr, foEqual, value, displayText, true);
        // A chosen value is also remembered among the item's recently used values.
        binding->FilterMRUValueItems()->AddValue(value, displayText);
        break;
      default: break;
    }
  }
  // This stands outside the block, so the filter is recorded after its update has ended. The
  // custom and user kinds are left out, as their result is decided by other code.
  if (kind != fviCustom && kind != fviUser) view->Filtering()->AddFilterToMRU(filter);
}

void TcxGridFilterPopup::ListItemSelected(TcxGridPopupListBox* /*Sender*/, int AIndex) { ApplyFilterValue(AIndex); }

// ---------------------------------------------------------------------------------
// TcxGridFilterMRUItemsPopup

TcxGridFilterMRUItemsPopup::TcxGridFilterMRUItemsPopup(TcxCustomGridView* AGridView)
    : TcxCustomGridPopup(RequireTableView(AGridView)) {
  listBox_ = new TcxGridPopupListBox(this);
  listBox_->OnItemSelected = TcxGridPopupListBoxItemSelectedEvent(this, &TcxGridFilterMRUItemsPopup::ListItemSelected);
}

void TcxGridFilterMRUItemsPopup::TakeOwnerFont() {
  SetPopupBorderStyle(kGridPopupBorderStyle);
  TcxCustomGridPopup::TakeOwnerFont();
  listBox_->GetInnerListBox()->Canvas()->Font()->Assign(listBox_->GetInnerListBox()->Font());
  TcxCustomGridTableView* view = TableView();
  // The indent must be set before AdjustSize, which counts it twice in each row's height. The
  // items are filled in before it too, as it measures the list's own texts here.
  listBox_->VerticalIndent = 2;
  listBox_->MaxVisibleItemCount = view->Filtering()->MRUPopupMaxRowCount();
  listBox_->MinWidth = OwnerRect().Width() - GetHorzFrameSpace();
  FillMRUItems(listBox_->Items());
  listBox_->AdjustSize();
}

void TcxGridFilterMRUItemsPopup::FillMRUItems(TStrings* AStrings) {
  AStrings->BeginUpdate();
  auto done = Finally([AStrings] { AStrings->EndUpdate(); });
  AStrings->Clear();
  TcxGridFilterMRUItems* items = TableView()->Filtering()->MRUItems();
  for (int i = 0; i < items->GetVisibleItemCount(); ++i) {
    TcxGridFilterMRUItem* item = items->GetVisibleItem(i);
    // The item travels with its caption, so ApplyMRUItem takes it from the row and needs no second
    // lookup by index.
    AStrings->AddObject(item->GetCaption(), item);
  }
}

void TcxGridFilterMRUItemsPopup::ApplyMRUItem(int AIndex) {
  if (AIndex < 0 || AIndex >= listBox_->Items()->Count()) return;
  auto* item = static_cast<TcxGridFilterMRUItem*>(listBox_->Items()->Objects(AIndex));
  TableView()->Filtering()->ApplyMRUItem(item);
}

void TcxGridFilterMRUItemsPopup::ListItemSelected(TcxGridPopupListBox* /*Sender*/, int AIndex) { ApplyMRUItem(AIndex); }

TcxGridFilterMRUItemsPopup* TcxCustomGridTableController::GetFilterMRUItemsPopup() {
  // The popup is made on first use and then reused; its rows are filled anew each time it takes
  // its owner's font.
  if (!filterMRUItemsPopup_) filterMRUItemsPopup_ = new TcxGridFilterMRUItemsPopup(GetTableView());
  return filterMRUItemsPopup_;
}

// ---------------------------------------------------------------------------------
// Customization popups

TcxCustomGridCustomizationPopup::TcxCustomGridCustomizationPopup(TcxCustomGridView* AGridView)
    : TcxCustomGridPopup(RequireTableView(AGridView)) {
  CreateCheckListBox();
}

void TcxCustomGridCustomizationPopup::CreateCheckListBox() {
  checkListBox_ = new TcxCheckListBox(this);
  TcxCustomContainerStyle* style = checkListBox_->GetStyle();
  if (TcxCustomGrid* grid = GridView()->GetControl()) style->LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
  style->SetBorderStyle(cbsNone);
  style->SetHotTrack(false);
  style->SetTransparentBorder(false);
  checkListBox_->SetParent(this);
  checkListBox_->OnClickCheck() = TcxClickCheckEvent(this, &TcxCustomGridCustomizationPopup::ClickCheck);
  checkListBox_->OnKeyDown = TKeyEvent(this, &TcxCustomGridCustomizationPopup::CheckListKeyDown);
}

void TcxCustomGridCustomizationPopup::ClickCheck(TObject* /*Sender*/, int AIndex, TcxCheckBoxState /*APrevState*/,
                                                 TcxCheckBoxState ANewState) {
  // Only the checked state counts as true; a grayed box is treated like an unchecked one. The
  // popup stays open, so several items can be switched in a row.
  ItemStateChanged(AIndex, ANewState == cbsChecked);
}

void TcxCustomGridCustomizationPopup::CheckListKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
  if (Key == VK_ESCAPE) ClosePopupQuery(false);
}

void TcxCustomGridCustomizationPopup::TakeOwnerFont() {
  TcxCustomGridPopup::TakeOwnerFont();
  SetPopupBorderStyle(kGridPopupBorderStyle);
  checkListBox_->InnerCheckListBox()->Canvas()->Font()->Assign(Font());
  // The entries must be there before the sizing, which uses their number and their widths.
  FillItems();
  AdjustCheckListBoxSize();
}

void TcxCustomGridCustomizationPopup::AdjustCheckListBoxSize() {
  const int count = checkListBox_->Items()->Count();
  int rows = GetMaxVisibleItemCount();
  // A limit of 0 shows all entries. With 25 entries a limit of 10 gives 10 rows and a scroll bar,
  // and a limit of 40 gives 25 rows without one.
  if (rows == 0 || rows > count) rows = count;
  int width = checkListBox_->CalcItemsWidth();
  if (rows < count) width += GetSystemMetrics(SM_CXVSCROLL);
  checkListBox_->SetClientWidth(width);
  // The row height counts as at least 1, so a list with entries does not collapse to no height.
  checkListBox_->SetClientHeight(rows * std::max(checkListBox_->ItemHeight(), 1));
}

void TcxCustomGridCustomizationPopup::ClosePopup() {
  TcxCustomGridPopup::ClosePopup();
  checkListBox_->Clear();
}

void TcxCustomGridItemsCustomizationPopup::FillItems() {
  TcxCustomGridTableView* view = TableView();
  TcxCheckListBoxItems* list = CheckListBox()->Items();
  list->BeginUpdate();
  auto done = Finally([list] { list->EndUpdate(); });
  list->Clear();
  // items_ is rebuilt together with the rows and must match them one to one, because
  // ItemStateChanged finds the item by the row's index.
  items_.clear();
  for (int i = 0; i < view->GetItemCount(); ++i) {
    TcxCustomGridTableItem* item = view->GetItem(i);
    // Skipped items take no row, so a row's index can differ from the view's: if the second of
    // three items is skipped, the third becomes row 1.
    if (!item->VisibleForCustomization()) continue;
    TcxCheckListBoxItem* entry = list->Add();
    entry->SetChecked(item->Visible());
    // The size before the push is the index the item is about to get.
    entry->SetTag(static_cast<int>(items_.size()));
    entry->SetText(item->Caption());
    items_.push_back(item);
  }
}

void TcxCustomGridItemsCustomizationPopup::ItemStateChanged(int AIndex, bool AChecked) {
  if (AIndex < 0 || AIndex >= static_cast<int>(items_.size())) return;
  items_[static_cast<size_t>(AIndex)]->SetVisible(AChecked);
}

int TcxCustomGridItemsCustomizationPopup::GetMaxVisibleItemCount() {
  // A value of 0 means no limit to AdjustCheckListBoxSize.
  return TableView()->OptionsCustomize()->ItemsPopupMaxRowCount();
}
