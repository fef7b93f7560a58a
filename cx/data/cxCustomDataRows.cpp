// The data controller's rows as views read them: navigation, selection, the bookmark,
// the incremental filter, locating by text and the details of master records.
#include "cx/data/cxCustomData.h"

#include "cx/data/cxDataUtils.h"

#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------
// Rows

AnsiString TcxCustomDataController::GetRowDisplayText(const TcxRowInfo& ARowInfo, int& AItemIndex) {
  // An index of 0 means there is no new item record. The new item row is left out of the group
  // test because it shows its own values at any level.
  bool newItem = newItemRecordIndex_ != 0 && ARowInfo.RecordIndex == newItemRecordIndex_;
  // A group row shows the value of the item it is grouped by, whatever item was asked for. Grouped
  // by items 4 and 1, a row of level 1 sets AItemIndex to 1, and the caller sees this because the
  // parameter is a reference.
  if (!newItem && ARowInfo.Level < groups_->GetGroupingItemCount())
    AItemIndex = groups_->GetGroupingItemIndex(ARowInfo.Level);
  return GetDisplayText(ARowInfo.RecordIndex, AItemIndex);
}

Variant TcxCustomDataController::GetRowValue(const TcxRowInfo& ARowInfo, int AItemIndex) {
  bool newItem = newItemRecordIndex_ != 0 && ARowInfo.RecordIndex == newItemRecordIndex_;
  // The same choice of item as in GetRowDisplayText, but here the caller does not learn of it,
  // since AItemIndex is passed by value.
  if (!newItem && ARowInfo.Level < groups_->GetGroupingItemCount())
    AItemIndex = groups_->GetGroupingItemIndex(ARowInfo.Level);
  return GetValue(ARowInfo.RecordIndex, AItemIndex);
}

void TcxCustomDataController::ForEachRow(bool ASelectedOnly, TcxDataControllerEachRowProc AProc, void* AData) {
  if (ASelectedOnly) {
    // The count is read again on each pass, so the loop stops in time if the callback shrinks the
    // selection.
    for (int i = 0; i < GetSelectedCount(); ++i) {
      int row = GetSelectedRowIndex(i);
      AProc(AData, row, GetRowInfo(row));
    }
  } else {
    for (int row = 0; row < GetRowCount(); ++row) AProc(AData, row, GetRowInfo(row));
  }
}

int TcxCustomDataController::GetLastRecordIndex() {
  int rows = GetRowCount();
  return rows > 0 ? GetRowInfo(rows - 1).RecordIndex : -1;
}

// ---------------------------------------------------------------------------------
// Navigation

void TcxCustomDataController::GotoFirst() {
  // In grid mode the provider moves the position; otherwise moving means changing the focused row.
  // The other navigation methods divide the work the same way.
  if (IsGridMode()) provider_->First();
  else ChangeFocusedRowIndex(0);
}

void TcxCustomDataController::GotoLast() {
  if (IsGridMode()) provider_->Last();
  else ChangeFocusedRowIndex(GetRowCount() - 1);
}

void TcxCustomDataController::GotoNext() {
  // With no focused row the index is -1, so the first step goes to row 0.
  if (IsGridMode()) provider_->Next();
  else ChangeFocusedRowIndex(GetFocusedRowIndex() + 1);
}

void TcxCustomDataController::GotoPrev() {
  // Clamped at 0, so a step back from the first row, or from no row, gives row 0 and never -1,
  // which would mean no focus.
  if (IsGridMode()) provider_->Prev();
  else ChangeFocusedRowIndex(std::max(GetFocusedRowIndex() - 1, 0));
}

void TcxCustomDataController::MoveBy(int ADistance) {
  // Only the lower end is clamped here: from row 2, a distance of -5 gives row 0. A row past the
  // end is passed on to ChangeFocusedRowIndex as it is.
  if (IsGridMode()) provider_->MoveBy(ADistance);
  else ChangeFocusedRowIndex(std::max(GetFocusedRowIndex() + ADistance, 0));
}

void TcxCustomDataController::Scroll(int ADistance) {
  // Outside grid mode this does nothing.
  if (IsGridMode()) provider_->Scroll(ADistance);
}

bool TcxCustomDataController::IsBOF() {
  if (IsGridMode()) return provider_->IsBOF();
  // Without rows both IsBOF and IsEOF are true. With rows but no focus both are false, so a loop
  // waiting for either end must not start unfocused.
  return GetRowCount() == 0 || GetFocusedRowIndex() == 0;
}

bool TcxCustomDataController::IsEOF() {
  if (IsGridMode()) return provider_->IsEOF();
  int rows = GetRowCount();
  return rows == 0 || GetFocusedRowIndex() == rows - 1;
}

bool TcxCustomDataController::FocusSelectedRow(int ASelectionIndex) {
  int row = GetSelectedRowIndex(ASelectionIndex);
  if (row < 0) return false;
  ChangeFocusedRowIndex(row);
  // The change of focus may not take effect, so the result tells whether the row was really
  // reached.
  return GetFocusedRowIndex() == row;
}

void TcxCustomDataController::FocusFirstRowIfNone() {
  // While the new item row is being edited, having no focused row is normal, and moving the focus
  // would disturb that edit.
  if (GetFocusedRowIndex() < 0 && !IsNewItemRowEditing() && GetRowCount() > 0) ChangeFocusedRowIndex(0);
}

// ---------------------------------------------------------------------------------
// Selection

void TcxCustomDataController::SelectAll() {
  if (GetRowCount() > 0) SelectRows(0, GetRowCount() - 1);
}

void TcxCustomDataController::SelectRows(int AStartRowIndex, int AEndRowIndex) {
  if (!multiSelect_) return;
  // The ends may come in either order, as when a range is extended upward from its anchor: 7 to 3
  // selects rows 3 to 7.
  if (AStartRowIndex > AEndRowIndex) std::swap(AStartRowIndex, AEndRowIndex);
  // One update around the loop, so views hear of a single change and not one for each row.
  cxRunInUpdate(this, [&] {
    for (int row = AStartRowIndex; row <= AEndRowIndex; ++row) ChangeRowSelection(row, true);
  });
}

void TcxCustomDataController::SelectFromAnchor(int ARowIndex, bool AKeepSelection) {
  if (!HasSelectionAnchor()) return;
  // Read before the selection is cleared, so the range keeps its start whatever clearing does to
  // the anchor.
  int anchor = GetSelectionAnchorRowIndex();
  cxRunInUpdate(this, [&] {
    if (!AKeepSelection) ClearSelection();
    SelectRows(anchor, ARowIndex);
  });
}

void TcxCustomDataController::SetSelectionAnchor(int ARowIndex) {
  // -1 removes the anchor and is the one value that skips the range check.
  if (ARowIndex != -1) info_->CheckRowIndex(ARowIndex);
  info_->Selection()->AnchorRowIndex = ARowIndex;
}

void TcxCustomDataController::SyncSelectionWithFocus() {
  // Clearing and selecting share one update, so no view sees the empty selection in between. With
  // no focused row the selection ends up empty.
  cxRunInUpdate(this, [&] {
    ClearSelection();
    if (GetFocusedRowIndex() >= 0) ChangeRowSelection(GetFocusedRowIndex(), true);
  });
}

void TcxCustomDataController::SelectFocusedRowOnly() {
  if (multiSelect_) SyncSelectionWithFocus();
}

// Has a side effect: the selection anchor is dropped. Code here that needs the anchor goes through
// info_->Selection() instead.
TcxDataSelection* TcxCustomDataController::GetSelection() {
  info_->ClearSelectionAnchor();
  return info_->Selection();
}

// ---------------------------------------------------------------------------------
// Incremental filter

int TcxCustomDataController::SetIncrementalFilter(int AItemIndex, const AnsiString& AText) {
  CheckItemRange(AItemIndex);
  incrementalFilterField_ = FieldOfItemIndex(AItemIndex);
  incrementalFilterText_ = AText;
  // The refresh applies the new filter, so it has to come before the filtered count is read. The
  // result is the record index of the first match, not a row, and -1 when nothing matches.
  Refresh();
  return GetFilteredRecordCount() > 0 ? GetFilteredRecordIndex(0) : -1;
}

void TcxCustomDataController::ResetIncrementalFilter() {
  // Taken before the fields are cleared, since it depends on them. Without an active filter no
  // refresh is needed.
  bool active = IsIncrementalFiltering();
  incrementalFilterField_ = nullptr;
  incrementalFilterText_.clear();
  if (active && !IsDestroying()) Refresh();
}

bool TcxCustomDataController::ChangeIncrementalFilterText(const AnsiString& AText) {
  // The same text again skips the costly refresh. True means that the filter was applied anew, not
  // that any record matched.
  if (!incrementalFilterField_ || incrementalFilterText_ == AText) return false;
  SetIncrementalFilter(incrementalFilterField_->Index(), AText);
  return true;
}

// ---------------------------------------------------------------------------------
// Bookmark

void TcxCustomDataController::SaveBookmark() {
  if (DoSaveBookmark()) Change(dccBookmark);
}

bool TcxCustomDataController::DoSaveBookmark() {
  int record = GetFocusedRecordIndex();
  // Saving the record that is already marked changes nothing, so SaveBookmark sends no notice.
  if (record == bookmarkRecordIndex_) return false;
  bookmarkRecordIndex_ = record;
  return true;
}

void TcxCustomDataController::GotoBookmark() {
  if (IsBookmarkAvailable()) DoGotoBookmark();
}

void TcxCustomDataController::DoGotoBookmark() { ChangeFocusedRecordIndex(bookmarkRecordIndex_); }

void TcxCustomDataController::ClearBookmark() {
  // Compared before and after, so clearing a bookmark that was not available sends no notice.
  bool available = IsBookmarkAvailable();
  DoClearBookmark();
  if (available != IsBookmarkAvailable()) Change(dccBookmark);
}

bool TcxCustomDataController::IsBookmarkRow(int ARowIndex) {
  return IsBookmarkAvailable() && GetRowInfo(ARowIndex).RecordIndex == bookmarkRecordIndex_;
}

bool TcxCustomDataController::IsBookmarkInvalid(int ARecordIndex) {
  // Invalid if the given record is the marked one, or if the marked record no longer has a
  // position among the controller's records. Passing -1 tests only the second case.
  return (ARecordIndex != -1 && ARecordIndex == bookmarkRecordIndex_) ||
         info_->GetPositionOfRecord(bookmarkRecordIndex_) < 0;
}

// ---------------------------------------------------------------------------------
// Locating by text

// A wrapping search comes round in either direction: backward from the first position it
// goes on from the last one.
int TcxCustomDataController::LocateByText(int AStartPosition, int AItemIndex, bool AForward, bool AWrap, bool APartial,
                                          const AnsiString& AText) {
  int count = GetFilteredRecordCount();
  // Positions count within the filtered records, not all records; the result is a record index. An
  // empty list ends here too, since no start is in range.
  if (AStartPosition < 0 || AStartPosition >= count) return -1;
  auto find = [&](int from, int to, int step) {
    for (int p = from; step > 0 ? p <= to : p >= to; p += step) {
      int record = GetFilteredRecordIndex(p);
      if (SameTextOrPrefix(GetDisplayText(record, AItemIndex), AText, APartial)) return record;
    }
    return -1;
  };
  int step = AForward ? 1 : -1;
  // The first pass runs from the start position to the end in the chosen direction and includes
  // the start itself. With 10 positions, forward from 7 tries 7 to 9, and backward from 3 tries 3
  // down to 0.
  int r = find(AStartPosition, AForward ? count - 1 : 0, step);
  if (r >= 0 || !AWrap) return r;
  // The second pass covers just what the first left out: forward from 7 it tries 0 to 6, and
  // backward from 3 it tries 9 down to 4. If the first pass covered everything there is no second.
  if (AForward && AStartPosition != 0) return find(0, AStartPosition - 1, 1);
  if (!AForward && AStartPosition != count - 1) return find(count - 1, AStartPosition + 1, -1);
  return -1;
}

// ---------------------------------------------------------------------------------
// Details of master records

bool TcxCustomDataController::GetDetailExpanding(int ARecordIndex) {
  if (!relations_ || !relations_->DetailObjectField() || ARecordIndex < 0 || ARecordIndex >= GetRecordCount())
    return false;
  // A record with no stored detail object counts as collapsed, as does one out of range.
  TcxDetailObject* o = relations_->GetStoredDetailObject(ARecordIndex);
  return o && o->Expanded;
}

bool TcxCustomDataController::ChangeDetailExpanding(int ARecordIndex, bool AExpanded) {
  if (GetDetailExpanding(ARecordIndex) == AExpanded) return false;
  CheckBrowseMode();
  // Tested after the state, because GetDetailExpanding answers false for a bad index: collapsing
  // one already returned above, and expanding one is stopped here.
  if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount()) return false;
  TcxDetailObject* o = GetRelations()->GetDetailObject(ARecordIndex);
  if (!o || !CanChangeDetailExpanding(ARecordIndex, AExpanded)) return false;
  // The state is set before the notice and the event, so handlers read the new value.
  o->Expanded = AExpanded;
  Change(dccItemLayout);
  if (AExpanded) DoDetailExpanded(ARecordIndex);
  else DoDetailCollapsed(ARecordIndex);
  return true;
}

int TcxCustomDataController::GetDetailActiveRelationIndex(int ARecordIndex) {
  // Asked of the pattern controller: without any detail controllers there is no active relation,
  // and the detail object is not fetched.
  if (GetPatternDataController()->GetRelations()->NoDetailControllers()) return -1;
  TcxDetailObject* o = GetRelations()->GetDetailObject(ARecordIndex);
  return o ? o->ActiveRelationIndex : -1;
}

void TcxCustomDataController::ChangeDetailActiveRelationIndex(int ARecordIndex, int ARelationIndex) {
  if (GetDetailActiveRelationIndex(ARecordIndex) == ARelationIndex) return;
  CheckBrowseMode();
  TcxDetailObject* o = GetRelations()->GetDetailObject(ARecordIndex);
  if (!o) return;
  o->ActiveRelationIndex = ARelationIndex;
  Change(dccItemLayout);
}

void TcxCustomDataController::ClearDetailLinkObject(int ARecordIndex, int ARelationIndex) {
  // The notice is sent only if ClearDetailObject reports that something was cleared.
  if (relations_ && relations_->DetailObjectField() && relations_->ClearDetailObject(ARecordIndex, ARelationIndex))
    Change(dccItemLayout);
}

bool TcxCustomDataController::HasDetailLinkObject(int ARecordIndex, int ARelationIndex) {
  return relations_ && relations_->DetailObjectField() && relations_->HasLinkObjects(ARecordIndex, ARelationIndex);
}

// Quietly: no detail event fires.
void TcxCustomDataController::CollapseDetails() {
  CheckBrowseMode();
  if (!relations_ || !relations_->DetailObjectField()) return;
  cxRunInUpdate(this, [&] {
    for (int r = 0; r < GetRecordCount(); ++r) {
      TcxDetailObject* o = relations_->GetStoredDetailObject(r);
      if (!o) continue;
      // Done for collapsed records as well, since they too can hold info objects from an earlier
      // expansion.
      o->ClearInfoObjects();
      if (o->Expanded) {
        o->Expanded = false;
        // The change is only noted here, so the end of the update reports it once, however many
        // details were open.
        changes_ |= dccItemLayout;
      }
    }
  });
}

void TcxCustomDataController::ForEachDetail(TcxCustomDataRelation* ARelation, TcxDataControllerEachDetailProc AProc,
                                            void* AData) {
  if (!ARelation) return;
  // The relations from the root master down to this one.
  std::vector<TcxCustomDataRelation*> chain{ARelation};
  // Climbs from the relation to the root, putting each master relation in front, so the chain
  // reads from the top down. The limit of 64 ends the climb if the masters form a loop.
  for (TcxCustomDataController* c = ARelation->GetDataController(); c && c->GetMasterRelation() && chain.size() < 64;
       c = c->GetMasterDataController())
    chain.insert(chain.begin(), c->GetMasterRelation());
  std::vector<TcxCustomDataController*> level{chain.front()->GetDataController()};
  if (!level.front()) return;
  // The walk starts at the root controller, so it covers the details of all master records and not
  // just one branch.
  level.front() = level.front()->GetRootDataController();
  for (TcxCustomDataRelation* relation : chain) {
    std::vector<TcxCustomDataController*> next;
    // Each round replaces the controllers of one level by their details for that relation. For a
    // chain of two relations, a root with 3 records that all have link objects gives 3
    // controllers, and the second round goes through the records of each of those.
    int index = relation->Index();
    for (TcxCustomDataController* c : level)
      for (int r = 0; r < c->GetRecordCount(); ++r)
        if (c->HasDetailLinkObject(r, index))
          if (TcxCustomDataController* d = c->GetDetailDataControllerOf(r, index)) next.push_back(d);
    level.swap(next);
  }
  // The callback runs only for the last level, after the whole walk is done.
  for (TcxCustomDataController* d : level) AProc(AData, d);
}

// ---------------------------------------------------------------------------------
// Group sorting by summary

void TcxCustomDataController::SetGroupSummarySorting(TObject* AItem, TcxDataSortOrder ASortOrder) {
  groupSortingSummaryItem_ = AItem;
  groupSortingOrder_ = ASortOrder;
  // The summary and its order are stored first, because the recalculation uses them; during
  // destruction it is skipped.
  if (!IsDestroying()) SummaryChanged(false);
}
