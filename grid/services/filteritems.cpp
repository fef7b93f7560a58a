/*
 * Paints and carries out the entries of a title filter's drop-down list, and fills that list. The
 * entry objects are shared by the lists and hold nothing but a number given at construction, so
 * each method finds its grid, column and filter anew from the list it is passed. Check marks and
 * the pressed entry therefore live in the column's filter, where painting, mouse handling and
 * Execute share them. Commands write filter text and may then apply it, while data entries toggle
 * a check and turn the checks back into text. CreateFilterPopupItems has to run before the fill
 * methods, which put these objects into the object slots of the lists.
 */
#include "grid/services/filteritems.h"

#include "grid/base/editbuttons.h"
#include "grid/base/popuplists.h"
#include "grid/services/datasetfeatures.h"
#include "grid/services/sqlfeatures.h"
#include "grid/services/stfilter.h"
#include "platform/core/owned.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

const char* const SSTFilterOrderByDesc = "(Order by descending)";
const char* const SSTFilterOrderByAsc = "(Order by ascending)";
const char* const SSTFilterClearFilter = "(Clear filter)";
const char* const SSTFilterAll = "(All)";
const char* const SSTFilterEmpty = "(Empty)";
const char* const SSTFilterNotEmpty = "(Not empty)";
const char* const SSTFilterCustom = "(Custom...)";
const char* const SSTFilterApplyFilter = "(Apply filter)";

TPopupListboxItemEhLine* FilterLineItem = nullptr;
TPopupListboxItemEhSort* FilterSortItems[2] = {};
TPopupListboxItemEhSpec* FilterSpecialItems[6] = {};
TPopupListboxItemEhData* FilterDataItem = nullptr;
TCustomImageList* FilterSortMarkerImages = nullptr;
TShowCustomFilterDialogProc ShowCustomFilterDialogProc = nullptr;

// FilterLineItem stands for the whole set: a second call finds it set and returns, and once
// FreeFilterPopupItems has nulled it the set can be made again.
void CreateFilterPopupItems() {
  if (FilterLineItem) return;
  FilterLineItem = new TPopupListboxItemEhLine;
  // The slot is the marker less one: slot 0 sorts ascending, slot 1 descending.
  FilterSortItems[0] = new TPopupListboxItemEhSort(1);
  FilterSortItems[1] = new TPopupListboxItemEhSort(2);
  // Slot and command kind are the same number, and FillFilterPopupList relies on that.
  for (int i = 0; i < 6; ++i) FilterSpecialItems[i] = new TPopupListboxItemEhSpec(i);
  FilterDataItem = new TPopupListboxItemEhData;
}

// Lists keep plain pointers to these objects, so none of them may be painted or clicked after this
// call. The loops take each pointer by reference so that the array slot itself becomes null.
void FreeFilterPopupItems() {
  FreeAndNil(FilterLineItem);
  for (auto*& s : FilterSortItems) FreeAndNil(s);
  for (auto*& s : FilterSpecialItems) FreeAndNil(s);
  FreeAndNil(FilterDataItem);
}

// Climbs the owner chain, starting with the list itself, and takes the first component that is a
// grid host. A null List, or one that is not a component, never enters the loop and gives null.
IDBGridEhHost* GridOfFilterList(TObject* List) {
  for (auto* c = dynamic_cast<TComponent*>(List); c; c = c->Owner())
    if (auto* g = Supports<IDBGridEhHost>(c)) return g;
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Shared routines of the entries

IDBGridEhHost* TDBGridFilterPopupListboxItemEh::GridOfList(TObject* List) { return GridOfFilterList(List); }

IColumnEhHost* TDBGridFilterPopupListboxItemEh::FilterColumnOfList(TObject* List) {
  IDBGridEhHost* grid = GridOfList(List);
  return grid ? grid->HostFilterColumnOfList(List) : nullptr;
}

// A missing grid, column or filter all come out as null, so callers need a single test.
TSTColumnFilterEh* TDBGridFilterPopupListboxItemEh::FilterOfList(TObject* List) {
  IColumnEhHost* column = FilterColumnOfList(List);
  return column ? column->HostSTFilter() : nullptr;
}

TStrings* TDBGridFilterPopupListboxItemEh::ItemsOfList(TObject* List) {
  auto* list = dynamic_cast<TPopupListboxEh*>(List);
  if (!list) return nullptr;
  return list->SecondaryItems() ? list->SecondaryItems() : list->Items();
}

namespace {

// The mark column of an entry and the rest for its text; RightToLeft mirrors them.
void SplitEntry(const TRect& R, bool RightToLeft, TRect& Mark, TRect& Text) {
  // Two more than the check box, which leaves one pixel on each side when the box is centred. With
  // a box of 13, an entry from 0 to 100 gets its mark in 0 to 15 and its text in 15 to 100;
  // mirrored, the text has 0 to 85 and the mark 85 to 100.
  const int w = StdCheckBoxWidth + 2;
  Mark = R;
  Text = R;
  if (RightToLeft) {
    Mark.Left = R.Right - w;
    Text.Right -= w;
  } else {
    Mark.Right = R.Left + w;
    Text.Left += w;
  }
}

bool InstantApplyOf(IDBGridEhHost* Grid) {
  return Grid && Grid->HostSTFilter() && Grid->HostSTFilter()->InstantApply();
}

}  // namespace

// ---------------------------------------------------------------------------------
// Sort entries

void TPopupListboxItemEhSort::PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) {
  auto* list = dynamic_cast<TPopupListboxEh*>(List);
  if (!list) return;
  TRect mark, text;
  SplitEntry(R, list->UseRightToLeftAlignment(), mark, text);
  TCanvas* c = list->Canvas();
  c->FillRect(mark);
  // Any other marker gives -1 and leaves the mark column blank. The text is drawn even when the
  // images are not set or the list of them is too short.
  const int image = sortMarker_ == 1 ? 3 : sortMarker_ == 2 ? 4 : -1;
  if (image >= 0 && FilterSortMarkerImages && image < FilterSortMarkerImages->Count()) {
    const int x = mark.Left + (mark.Width() - FilterSortMarkerImages->Width()) / 2;
    const int y = mark.Top + (mark.Height() - FilterSortMarkerImages->Height()) / 2;
    FilterSortMarkerImages->Draw(c, x, y, image);
  }
  list->DrawListItem(Index, text, State);
}

void TPopupListboxItemEhSort::Execute(TObject* List, int) {
  // A list opened from a group panel level would sort that level; no grid groups here.
  IDBGridEhHost* grid = GridOfList(List);
  IColumnEhHost* column = FilterColumnOfList(List);
  if (!grid || !column) return;
  // The marker goes on the column first, so that the grid finds it in place when told of the
  // change.
  column->HostSetSortMarker(sortMarker_);
  grid->HostSortMarkingChanged();
}

// ---------------------------------------------------------------------------------
// Separator

void TPopupListboxItemEhLine::PaintItem(TObject* List, int, const TRect& R, TOwnerDrawState) {
  auto* list = dynamic_cast<TPopupListboxEh*>(List);
  if (!list) return;
  TCanvas* c = list->Canvas();
  // The canvas is shared with the other entries, so the brush colour is put back after the
  // background is filled.
  const TColor saved = c->Brush()->Color();
  c->Brush()->SetColor(list->Color());
  c->FillRect(R);
  c->Brush()->SetColor(saved);
  const int y = (R.Top + R.Bottom) / 2;
  c->Pen()->SetColor(RGB(192, 192, 192));
  c->MoveTo(R.Left, y);
  c->LineTo(R.Right, y);
}

// ---------------------------------------------------------------------------------
// Commands

void TPopupListboxItemEhSpec::PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) {
  auto* list = dynamic_cast<TPopupListboxEh*>(List);
  if (!list) return;
  TRect mark, text;
  SplitEntry(R, false, mark, text);
  TCanvas* c = list->Canvas();
  const TColor saved = c->Brush()->Color();
  // The mark column takes the list's own colour whatever brush the row came with. The brush is
  // restored before DrawListItem so that the text part is drawn with the row's settings.
  c->Brush()->SetColor(list->Color());
  c->FillRect(mark);
  c->Brush()->SetColor(saved);
  list->DrawListItem(Index, text, State);
}

// Kinds 1 to 3 set the same filter text a user could type, kind 0 acts on the whole grid, and kind
// 5 changes nothing and only reaches the apply step at the end.
void TPopupListboxItemEhSpec::Execute(TObject* List, int) {
  IDBGridEhHost* grid = GridOfList(List);
  IColumnEhHost* column = FilterColumnOfList(List);
  TSTColumnFilterEh* filter = column ? column->HostSTFilter() : nullptr;
  if (!grid || !filter) return;
  switch (kind_) {
    case 0: grid->HostClearFilter(); break;
    case 1: filter->SetFilterText(""); break;
    case 2: filter->SetFilterText("=Null"); break;
    case 3: filter->SetFilterText("<>Null"); break;
    case 4:
      // Text still in the open filter editor is stored before the dialog starts.
      if (grid->HostFilterEditorShown()) grid->HostStoreFilterEditorText();
      // The tests run left to right: without a dialog procedure nothing happens, and only a dialog
      // closed with OK gets as far as the instant-apply test.
      if (ShowCustomFilterDialogProc && ShowCustomFilterDialogProc(column->HostColumn()) && InstantApplyOf(grid))
        grid->HostApplyFilter();
      // Leaves before the common step below, so ApplyFilterOnCloseUp has no effect on the custom
      // dialog.
      return;
    default: break;
  }
  TDBGridEhCenter* center = grid->HostCenter();
  // Clear and apply take effect at once; kinds 1 to 3 need one of the two settings. With both off,
  // "(Empty)" only leaves "=Null" in the filter, and the user applies it later through "(Apply
  // filter)".
  if (kind_ == 0 || kind_ == 5 || (center && center->ApplyFilterOnCloseUp) || InstantApplyOf(grid))
    grid->HostApplyFilter();
}

// ---------------------------------------------------------------------------------
// Data values

void TPopupListboxItemEhData::PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) {
  auto* list = dynamic_cast<TPopupListboxEh*>(List);
  if (!list) return;
  TSTColumnFilterEh* filter = FilterOfList(List);
  TRect mark, text;
  SplitEntry(R, list->UseRightToLeftAlignment(), mark, text);
  TCanvas* c = list->Canvas();
  c->FillRect(mark);
  // CheckedStates may be shorter than the list, because Execute grows it only at the first toggle;
  // an entry without a place there counts as unchecked.
  const bool checked = filter && Index >= 0 && Index < static_cast<int>(filter->CheckedStates.size()) &&
                       filter->CheckedStates[static_cast<size_t>(Index)];
  bool hot = false;
  // ScreenToClient needs a window, hence the handle test. While the mouse is captured no box is
  // shown as hot.
  if (list->HandleAllocated() && !GetCapture()) {
    POINT p{};
    GetCursorPos(&p);
    hot = list->ItemAtPos(list->ScreenToClient(TPoint(p.X, p.Y)), true) == Index;
  }
  const bool pressed = filter && filter->PressedItemIndex == Index;
  const int w = StdCheckBoxWidth;
  const int top = mark.Top + (mark.Height() - w) / 2;
  const TRect box(mark.Left + (mark.Width() - w) / 2, top, mark.Left + (mark.Width() - w) / 2 + w, top + w);
  DrawEditButtonFace(c, box, c->Brush()->Color(), bfkCheckBox, pressed ? 1 : 0, false, hot, true, checked ? 1 : 0);
  list->DrawListItem(Index, text, State);
}

// Only notes the press; the check changes in MouseUp, and only if the button is released on the
// same entry.
void TPopupListboxItemEhData::MouseDown(TObject* List, int Index, TMouseButton, TShiftState, TPoint) {
  TSTColumnFilterEh* filter = FilterOfList(List);
  if (!filter) return;
  filter->PressedItemIndex = Index;
  if (auto* list = dynamic_cast<TPopupListboxEh*>(List)) list->InvalidateItem(Index);
}

// Leaving the pressed entry cancels the press, and coming back does not renew it. The old entry is
// invalidated before its index is overwritten with -1, the value for no press.
void TPopupListboxItemEhData::MouseMove(TObject* List, int Index, TShiftState, TPoint) {
  TSTColumnFilterEh* filter = FilterOfList(List);
  if (!filter || filter->PressedItemIndex < 0 || filter->PressedItemIndex == Index) return;
  if (auto* list = dynamic_cast<TPopupListboxEh*>(List)) list->InvalidateItem(filter->PressedItemIndex);
  filter->PressedItemIndex = -1;
}

void TPopupListboxItemEhData::MouseUp(TObject* List, int Index, TMouseButton, TShiftState, TPoint P, bool& Close) {
  // Set before the early return, so that a cancelled press keeps the list open as well.
  Close = false;
  TSTColumnFilterEh* filter = FilterOfList(List);
  auto* list = dynamic_cast<TPopupListboxEh*>(List);
  if (!filter || !list || filter->PressedItemIndex != Index) return;
  // Has to precede Execute, which otherwise clears the other checks.
  filter->MultiCheck = true;
  Execute(List, Index);
  const int under = list->ItemAtPos(P, true);
  if (under >= 0) list->SetItemIndex(under);
  // Cleared only after the toggle; the repaint that follows shows the box released.
  filter->PressedItemIndex = -1;
  list->InvalidateItem(Index);
}

void TPopupListboxItemEhData::Execute(TObject* List, int Index) {
  TSTColumnFilterEh* filter = FilterOfList(List);
  TStrings* items = ItemsOfList(List);
  if (!filter || !items || Index < 0) return;
  // The flag stays up for the whole toggle, and the guard lowers it even when an exception leaves
  // the method.
  filter->ToggleInProgress = true;
  auto done = Finally([filter] { filter->ToggleInProgress = false; });
  std::vector<bool>& checks = filter->CheckedStates;
  // Grows the marks to one for each item, new ones unchecked; it never shortens them.
  if (checks.size() < static_cast<size_t>(items->Count())) checks.resize(static_cast<size_t>(items->Count()), false);
  // Clearing comes before the toggle, so without MultiCheck the chosen entry always ends up as the
  // only checked one, even if it was checked before. With MultiCheck, marks 0,1,1 and Index 2
  // become 0,1,0.
  if (!filter->MultiCheck) checks.assign(checks.size(), false);
  if (static_cast<size_t>(Index) < checks.size())
    checks[static_cast<size_t>(Index)] = !checks[static_cast<size_t>(Index)];
  filter->CheckedValuesToText(items);
  if (auto* list = dynamic_cast<TPopupListboxEh*>(List)) list->InvalidateItem(Index);
}

// ---------------------------------------------------------------------------------
// The centre's filling of the drop-down

void TDBGridEhCenter::FillFilterPopupList(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items) {
  // FilterDataItem stands for the whole shared set: before it is made, or after it is freed,
  // nothing is added. Entries are appended; the list is not cleared here.
  if (!Grid || !Column || !Items || !FilterDataItem) return;
  Items->BeginUpdate();
  auto done = Finally([Items] { Items->EndUpdate(); });
  // Sort commands appear only where the grid marks sorting itself and the column's title works as
  // a button.
  if (Grid->HostAutoSortMarking() && Column->HostTitleButton()) {
    Items->AddObject(SSTFilterOrderByDesc, FilterSortItems[1]);
    Items->AddObject(SSTFilterOrderByAsc, FilterSortItems[0]);
    Items->AddObject("-", FilterLineItem);
  }
  Items->AddObject(SSTFilterClearFilter, FilterSpecialItems[0]);
  // With instant apply a separate apply command would have nothing left to do.
  if (!InstantApplyOf(Grid)) Items->AddObject(SSTFilterApplyFilter, FilterSpecialItems[5]);
  // The slot numbers are command kinds, not positions in the list. A wrong slot would show one
  // command's text and run another.
  Items->AddObject(SSTFilterCustom, FilterSpecialItems[4]);
  Items->AddObject(SSTFilterAll, FilterSpecialItems[1]);
  Items->AddObject(SSTFilterNotEmpty, FilterSpecialItems[3]);
  Items->AddObject(SSTFilterEmpty, FilterSpecialItems[2]);
}

void TDBGridEhCenter::DefaultFillFilterValueList(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items) {
  TSTColumnFilterEh* filter = Column ? Column->HostSTFilter() : nullptr;
  if (!Grid || !filter || !Items) return;
  Items->BeginUpdate();
  auto done = Finally([Items] { Items->EndUpdate(); });
  if (IMemTableDataFieldValueListEh* list = filter->GetValueList()) {
    // The values of records that pass the other columns' filters: this column's own is
    // left out of the filter text for the moment.
    AnsiString others;
    {
      const Byte op = filter->Expression.FirstOperator, conjunction = filter->Expression.Conjunction;
      // Operator 0 means no condition. Operands and the second operator are left alone, so putting
      // these two bytes back restores the whole expression.
      filter->Expression.FirstOperator = 0;
      filter->Expression.Conjunction = 0;
      auto restore = Finally([&] {
        filter->Expression.FirstOperator = op;
        filter->Expression.Conjunction = conjunction;
      });
      // The guard restores the expression as this block ends, also after an exception, and so
      // before the value list is filtered.
      BuildGridFilterText(Grid, DataSetFilterCondition, nullptr, false, true, others);
    }
    list->SetFilter(others);
    TStrings* values = list->GetValues();
    for (int i = 0; i < values->Count(); ++i) Items->AddObject(values->Strings(i), FilterDataItem);
  }
  TStrings* keys = Column->HostKeyList();
  TStrings* picks = Column->HostPickList();
  // Swaps stored keys for the texts users know. With keys 1, 2 and picks Open, Closed, the entry 2
  // is found at position 1 and becomes Closed. A value that is no key, or whose key has no
  // matching pick, keeps its text.
  if (keys && picks && keys->Count() > 0 && picks->Count() > 0) {
    for (int i = 0; i < Items->Count(); ++i) {
      const int k = keys->IndexOf(Items->Strings(i));
      if (k >= 0 && k < picks->Count()) Items->SetStrings(i, picks->Strings(k));
    }
  }
}
