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
    : TcxCustomPopupWindow(AGridView->GetSite()), gridView_(AGridView) {
  SetTopMostWithOwner(true);
}

void TcxCustomGridPopup::GetOwnerBounds(TRect& R) {
  R = TRect();
  if (owner_) owner_->GetOwnerBounds(R);
}

void TcxCustomGridPopup::Popup() {
  ReleaseCapture();
  TcxCustomPopupWindow::Popup(FindNextControl(nullptr, true, true, false));
}

void TcxCustomGridPopup::SetOwner(IcxCustomGridPopupOwner* Value) {
  if (!Value && owner_ && Visible() && owner_->ClosePopupWhenSetNil()) ClosePopupQuery(false);
  owner_ = Value;
}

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

TcxGridPopupListBox::TcxGridPopupListBox(TcxCustomGridPopup* APopup) : TcxListBox(APopup), popup_(APopup) {
  SetListStyle(lbOwnerDrawFixed);
  SetParent(APopup);
}

int TcxGridPopupListBox::GetItemHeight() {
  TCanvas* canvas = GetInnerListBox()->Canvas();
  canvas->Font()->Assign(GetInnerListBox()->Font());
  return canvas->TextHeight("Qq") + 2 * VerticalIndent;
}

void TcxGridPopupListBox::ItemSelected(int AIndex) {
  if (AIndex == -1) return;
  popup_->ClosePopupQuery(false);
  if (OnItemSelected) OnItemSelected(this, AIndex);
}

int TcxGridPopupListBox::GetVisibleItemCount(TStrings* AItems) {
  const int count = AItems->Count();
  return MaxVisibleItemCount > 0 ? std::min(count, MaxVisibleItemCount) : count;
}

void TcxGridFilterPopupListBox::ItemSelected(int AIndex) {
  auto* popup = static_cast<TcxGridFilterPopup*>(Popup());
  const TcxFilterValueItem* entry = popup->ValueList()->GetItem(AIndex);
  // A click on the separator line keeps the list open and changes nothing.
  if (entry && entry->Kind == fviSeparator) return;
  TcxGridPopupListBox::ItemSelected(AIndex);
}

// ---------------------------------------------------------------------------------
// TcxGridFilterPopup

TcxGridFilterPopup::TcxGridFilterPopup(TcxCustomGridView* AGridView) : TcxCustomGridPopup(AGridView) {
  SetAlignHorz(phaRight);
  displayTexts_ = new TStringList;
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
  auto* owner = dynamic_cast<IcxGridFilterPopupOwner*>(Owner());
  return owner ? owner->GetItem() : nullptr;
}

void TcxGridFilterPopup::TakeOwnerFont() {
  ShowHourglassCursor();
  auto restore = Finally([] { HideHourglassCursor(); });
  TcxCustomGridPopup::TakeOwnerFont();
  LoadFilterValues();
  auto* view = static_cast<TcxCustomGridTableView*>(GridView());
  listBox_->MaxVisibleItemCount = view->Filtering()->ValuePopupMaxRowCount();
  listBox_->FixedTextWidth = view->Filtering()->ValuePopupWidth();
  listBox_->MinWidth = OwnerRect().Width() - GetHorzFrameSpace();
  listBox_->Items()->Assign(displayTexts_);
  listBox_->SetItemIndex(GetFocusedValueIndex());
}

void TcxGridFilterPopup::LoadFilterValues() {
  displayTexts_->Clear();
  valueList_->Clear();
  if (TcxCustomGridTableItem* item = GetItem()) item->DataBinding()->FillFilterValues(displayTexts_, valueList_);
}

int TcxGridFilterPopup::GetFocusedValueIndex() {
  TcxCustomGridTableItem* item = GetItem();
  TcxFilterCriteriaItem* condition = item ? item->DataBinding()->GetFilterCriteriaItem() : nullptr;
  return condition ? valueList_->GetIndexByCriteriaItem(condition) : -1;
}

void TcxGridFilterPopup::ApplyFilterValue(int AIndex) {
  const TcxFilterValueItem* entry = valueList_->GetItem(AIndex);
  TcxCustomGridTableItem* item = GetItem();
  if (!entry || !item) return;
  // The separator line is no choice: it must neither switch a switched-off filter back on
  // nor add the filter to the recently used ones.
  if (entry->Kind == fviSeparator) return;
  auto* view = static_cast<TcxCustomGridTableView*>(GridView());
  TcxDataFilterCriteria* filter = view->DataController()->Filter();
  TcxGridItemDataBinding* binding = item->DataBinding();
  const FilterValueItemKind kind = entry->Kind;
  const Variant value = entry->Value;
  const AnsiString displayText = entry->DisplayText;
  filter->BeginUpdate();
  {
    auto done = Finally([filter] { filter->EndUpdate(); });
    if (kind > fviCustom) filter->SetActive(true);
    switch (kind) {
      case fviAll:
        binding->SetFiltered(false);
        break;
      case fviCustom:
        view->Filtering()->RunFilterCustomization(item);
        break;
      case fviBlanks:
      case fviNonBlanks:
        binding->AddToFilter(nullptr, kind == fviBlanks ? foEqual : foNotEqual, value,
                             cxGetResourceString(cxSFilterBlankCaption), true);
        break;
      case fviUser:
        item->DoUserFiltering(value, displayText);
        break;
      case fviValue:
      case fviMRU:
        binding->AddToFilter(nullptr, foEqual, value, displayText, true);
        binding->FilterMRUValueItems()->AddValue(value, displayText);
        break;
      default:
        break;
    }
  }
  if (kind != fviCustom && kind != fviUser) view->Filtering()->AddFilterToMRU(filter);
}

void TcxGridFilterPopup::ListItemSelected(TcxGridPopupListBox* /*Sender*/, int AIndex) { ApplyFilterValue(AIndex); }

// ---------------------------------------------------------------------------------
// TcxGridFilterMRUItemsPopup

TcxGridFilterMRUItemsPopup::TcxGridFilterMRUItemsPopup(TcxCustomGridView* AGridView) : TcxCustomGridPopup(AGridView) {
  listBox_ = new TcxGridPopupListBox(this);
  listBox_->OnItemSelected = TcxGridPopupListBoxItemSelectedEvent(this, &TcxGridFilterMRUItemsPopup::ListItemSelected);
}

void TcxGridFilterMRUItemsPopup::TakeOwnerFont() {
  TcxCustomGridPopup::TakeOwnerFont();
  auto* view = static_cast<TcxCustomGridTableView*>(GridView());
  listBox_->VerticalIndent = 2;
  listBox_->MaxVisibleItemCount = view->Filtering()->MRUPopupMaxRowCount();
  listBox_->MinWidth = OwnerRect().Width() - GetHorzFrameSpace();
  FillMRUItems(listBox_->Items());
}

void TcxGridFilterMRUItemsPopup::FillMRUItems(TStrings* AStrings) {
  AStrings->BeginUpdate();
  auto done = Finally([AStrings] { AStrings->EndUpdate(); });
  AStrings->Clear();
  TcxGridFilterMRUItems* items = static_cast<TcxCustomGridTableView*>(GridView())->Filtering()->MRUItems();
  for (int i = 0; i < items->GetVisibleItemCount(); ++i) {
    TcxGridFilterMRUItem* item = items->GetVisibleItem(i);
    AStrings->AddObject(item->GetCaption(), item);
  }
}

void TcxGridFilterMRUItemsPopup::ApplyMRUItem(int AIndex) {
  if (AIndex < 0 || AIndex >= listBox_->Items()->Count()) return;
  auto* item = static_cast<TcxGridFilterMRUItem*>(listBox_->Items()->Objects(AIndex));
  static_cast<TcxCustomGridTableView*>(GridView())->Filtering()->ApplyMRUItem(item);
}

void TcxGridFilterMRUItemsPopup::ListItemSelected(TcxGridPopupListBox* /*Sender*/, int AIndex) { ApplyMRUItem(AIndex); }

TcxGridFilterMRUItemsPopup* TcxCustomGridTableController::GetFilterMRUItemsPopup() {
  if (!filterMRUItemsPopup_) filterMRUItemsPopup_ = new TcxGridFilterMRUItemsPopup(GetTableView());
  return filterMRUItemsPopup_;
}

// ---------------------------------------------------------------------------------
// Customization popups

TcxCustomGridCustomizationPopup::TcxCustomGridCustomizationPopup(TcxCustomGridView* AGridView)
    : TcxCustomGridPopup(AGridView) {
  CreateCheckListBox();
}

void TcxCustomGridCustomizationPopup::CreateCheckListBox() {
  checkListBox_ = new TcxCheckListBox(this);
  checkListBox_->SetParent(this);
  checkListBox_->OnClickCheck() = TcxClickCheckEvent(this, &TcxCustomGridCustomizationPopup::ClickCheck);
  checkListBox_->OnKeyDown = TKeyEvent(this, &TcxCustomGridCustomizationPopup::CheckListKeyDown);
}

void TcxCustomGridCustomizationPopup::ClickCheck(TObject* /*Sender*/, int AIndex, TcxCheckBoxState /*APrevState*/,
                                                 TcxCheckBoxState ANewState) {
  ItemStateChanged(AIndex, ANewState == cbsChecked);
}

void TcxCustomGridCustomizationPopup::CheckListKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/) {
  if (Key == VK_ESCAPE) ClosePopupQuery(false);
}

void TcxCustomGridCustomizationPopup::TakeOwnerFont() {
  TcxCustomGridPopup::TakeOwnerFont();
  FillItems();
  AdjustCheckListBoxSize();
}

void TcxCustomGridCustomizationPopup::AdjustCheckListBoxSize() {
  const int count = checkListBox_->Items()->Count();
  int rows = GetMaxVisibleItemCount();
  if (rows == 0 || rows > count) rows = count;
  int width = checkListBox_->CalcItemsWidth();
  if (rows < count) width += GetSystemMetrics(SM_CXVSCROLL);
  checkListBox_->SetClientWidth(width);
  checkListBox_->SetClientHeight(rows * std::max(checkListBox_->ItemHeight(), 1));
}

void TcxCustomGridCustomizationPopup::ClosePopup() {
  TcxCustomGridPopup::ClosePopup();
  checkListBox_->Clear();
}

void TcxCustomGridItemsCustomizationPopup::FillItems() {
  auto* view = static_cast<TcxCustomGridTableView*>(GridView());
  TcxCheckListBoxItems* list = CheckListBox()->Items();
  list->BeginUpdate();
  auto done = Finally([list] { list->EndUpdate(); });
  list->Clear();
  items_.clear();
  for (int i = 0; i < view->GetItemCount(); ++i) {
    TcxCustomGridTableItem* item = view->GetItem(i);
    if (!item->VisibleForCustomization()) continue;
    TcxCheckListBoxItem* entry = list->Add();
    entry->SetChecked(item->Visible());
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
  return static_cast<TcxCustomGridTableView*>(GridView())->OptionsCustomize()->ItemsPopupMaxRowCount();
}
