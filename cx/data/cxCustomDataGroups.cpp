// Sorting and grouping lists, the groups, focus, expansion and selection.
#include "cx/data/cxCustomData.h"

#include "cx/data/cxVariants.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// TcxSortingFieldList

void TcxSortingFieldList::Changed() {
  if (OnChanged) OnChanged(this);
}

// soNone means "take the field out". A listed field keeps its place and only changes its order; an
// unlisted one is appended, or ignored for soNone.
void TcxSortingFieldList::ChangeSorting(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder) {
  int i = Find(AField);
  if (i >= 0) {
    if (ASortOrder != soNone) SetSortOrder(i, ASortOrder);
    else Delete(i);
  } else if (ASortOrder != soNone) {
    Add(AField, ASortOrder);
  }
}

// Does no duplicate check. ChangeSorting, AppendMissing and ChangeGroupIndex look the field up
// first, and Find reports only the first match.
void TcxSortingFieldList::Add(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder) {
  items_.push_back({AField, ASortOrder});
  Changed();
}

void TcxSortingFieldList::Insert(int AIndex, TcxCustomDataField* AField, TcxDataSortOrder ASortOrder) {
  // An index out of range goes to the nearer end instead of failing.
  AIndex = std::clamp(AIndex, 0, Count());
  items_.insert(items_.begin() + AIndex, TcxDataSortInfo{AField, ASortOrder});
  Changed();
}

void TcxSortingFieldList::Delete(int AIndex) {
  CheckListIndex(AIndex, Count());
  items_.erase(items_.begin() + AIndex);
  Changed();
}

void TcxSortingFieldList::Remove(TcxCustomDataField* AField) {
  int i = Find(AField);
  if (i >= 0) Delete(i);
}

void TcxSortingFieldList::Move(int ACurIndex, int ANewIndex) {
  if (ACurIndex == ANewIndex) return;
  // Copied by value because the erase below destroys the slot.
  TcxDataSortInfo e = ListItem(items_, ACurIndex);
  items_.erase(items_.begin() + ACurIndex);
  // ANewIndex is the final place, counted after the erase. With A, B, C, Move(0, 2) leaves B, C,
  // and inserting at 2 gives B, C, A.
  items_.insert(items_.begin() + std::clamp(ANewIndex, 0, Count()), e);
  Changed();
}

void TcxSortingFieldList::SetSortOrder(int AIndex, TcxDataSortOrder ASortOrder) {
  TcxDataSortInfo& e = ListItem(items_, AIndex);
  // An unchanged order raises no notification, so SyncSortOrders stays silent when the lists
  // already agree.
  if (e.SortOrder == ASortOrder) return;
  e.SortOrder = ASortOrder;
  Changed();
}

// Goes through Delete, so OnChanged fires once per entry and the handler sees the list shrink. An
// empty list fires nothing.
void TcxSortingFieldList::Clear() {
  while (Count() > 0) Delete(0);
}

int TcxSortingFieldList::Find(const TcxCustomDataField* AField) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].Field == AField) return i;
  return -1;
}

// An unlisted field reads as soNone, the same value that ChangeSorting takes as removal.
TcxDataSortOrder TcxSortingFieldList::GetSortOrder(const TcxCustomDataField* AField) const {
  int i = Find(AField);
  return i >= 0 ? items_[static_cast<size_t>(i)].SortOrder : soNone;
}

TcxDataSortInfo TcxSortingFieldList::GetItem(int AIndex) const { return ListItem(items_, AIndex); }

// Announces a change without altering the list, and only if the field takes part in it.
void TcxSortingFieldList::CheckField(TcxCustomDataField* AField) {
  if (Find(AField) >= 0) Changed();
}

// Fields already here keep their place and order; the others follow in AList's sequence. [A] with
// a list of B, A becomes [A, B]. Each addition notifies separately.
void TcxSortingFieldList::AppendMissing(TcxSortingFieldList* AList) {
  for (int i = 0; i < AList->Count(); ++i) {
    const TcxDataSortInfo& e = AList->Item(i);
    if (Find(e.Field) < 0) Add(e.Field, e.SortOrder);
  }
}

// A negative index ungroups the field, a new field enters ascending, and a grouped one moves to
// the level given.
void TcxSortingFieldList::ChangeGroupIndex(TcxCustomDataField* AField, int AIndex) {
  int i = Find(AField);
  if (AIndex < 0) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    // A new field may go behind the last one, so the limit is Count(), while a listed field can
    // reach only Count() - 1. With A and B grouped, index 9 puts a new C at 2 but moves A to 1.
    Insert(std::min(AIndex, Count()), AField, soAscending);
  } else {
    Move(i, std::min(AIndex, Count() - 1));
  }
}

// A grouping level needs an order, so soNone becomes soAscending. The inherited method therefore
// never deletes the field from here.
void TcxGroupingFieldList::ChangeSorting(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder) {
  TcxSortingFieldList::ChangeSorting(AField, ASortOrder == soNone ? soAscending : ASortOrder);
}

// Takes each level's order from the sorting list; a field not sorted there groups ascending.
void TcxGroupingFieldList::SyncSortOrders(TcxSortingFieldList* ASortingList) {
  for (int i = 0; i < Count(); ++i) {
    TcxDataSortOrder o = ASortingList->GetSortOrder(Item(i).Field);
    SetSortOrder(i, o == soNone ? soAscending : o);
  }
}

// ---------------------------------------------------------------------------------
// TcxDataGroups

TcxDataGroupInfo& TcxDataGroups::AddGroup() {
  items_.emplace_back();
  return items_.back();
}

// The three are emptied together because leafOfPosition_ holds indexes into items_, and the leaf
// level follows from the number of fields.
void TcxDataGroups::Clear() {
  fields_.clear();
  items_.clear();
  leafOfPosition_.clear();
}

// Index -1 stands for the invisible root, whose children are the level 0 groups. Other invalid
// indexes give 0.
int TcxDataGroups::ChildCount(int AGroupIndex) const {
  if (AGroupIndex == -1)
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const TcxDataGroupInfo& g) { return g.Level == 0; }));
  if (AGroupIndex < 0 || AGroupIndex >= ItemCount()) return 0;
  const TcxDataGroupInfo& g = Item(AGroupIndex);
  // A leaf's Begin and End are inclusive positions in the record list: 4 to 6 means 3 records.
  if (IsLeaf(AGroupIndex)) return g.EndRecordListIndex - g.BeginRecordListIndex + 1;
  int n = 0;
  // In an upper group the same two members are indexes into the group items and span all its
  // descendants, so only those one level deeper are counted.
  for (int i = g.BeginRecordListIndex; i <= g.EndRecordListIndex && i < ItemCount(); ++i)
    if (Item(i).Level == g.Level + 1) ++n;
  return n;
}

// A leaf gives -1 because its children are records; ChildRecordListIndex serves those.
int TcxDataGroups::ChildGroupIndex(int AGroupIndex, int AIndex) const {
  if (AIndex < 0) return -1;
  if (AGroupIndex == -1) {
    // AIndex counts down only on level 0 items, since the && skips the decrement for others. With
    // AIndex 1 the first match lowers it to 0 and the second is returned.
    for (int i = 0; i < ItemCount(); ++i)
      if (Item(i).Level == 0 && AIndex-- == 0) return i;
    return -1;
  }
  if (AGroupIndex < 0 || AGroupIndex >= ItemCount() || IsLeaf(AGroupIndex)) return -1;
  const TcxDataGroupInfo& g = Item(AGroupIndex);
  // There can't be more children than items in the range, so a larger index ends without a scan.
  if (AIndex > g.EndRecordListIndex - g.BeginRecordListIndex) return -1;
  for (int i = g.BeginRecordListIndex; i <= g.EndRecordListIndex && i < ItemCount(); ++i)
    if (Item(i).Level == g.Level + 1 && AIndex-- == 0) return i;
  return -1;
}

// The result is a position in the sorted record list, not a record index; GetChildRecordIndex does
// that translation.
int TcxDataGroups::ChildRecordListIndex(int AGroupIndex, int AIndex) const {
  if (AGroupIndex < 0 || AGroupIndex >= ItemCount() || !IsLeaf(AGroupIndex)) return -1;
  const TcxDataGroupInfo& g = Item(AGroupIndex);
  if (AIndex < 0 || AIndex > g.EndRecordListIndex - g.BeginRecordListIndex) return -1;
  return g.BeginRecordListIndex + AIndex;
}

int TcxDataGroups::LevelOf(int AGroupIndex) const {
  return AGroupIndex >= 0 && AGroupIndex < ItemCount() ? Item(AGroupIndex).Level : -1;
}

// The first item of a row is the one shown there: hidden items carry the row of the
// collapsed ancestor before them.
int TcxDataGroups::FindByRowIndex(int ARowIndex, int& ALastBefore) const {
  // The binary search needs RowIndex to be non-decreasing over items_, which RebuildRowIndexes
  // establishes.
  auto it = std::lower_bound(items_.begin(), items_.end(), ARowIndex,
                             [](const TcxDataGroupInfo& g, int row) { return g.RowIndex < row; });
  int i = static_cast<int>(it - items_.begin());
  // The last item with a smaller row, or -1. When the row holds a record, this is the leaf group
  // it belongs to.
  ALastBefore = i - 1;
  if (it != items_.end() && it->RowIndex == ARowIndex) return i;
  return -1;
}

// A record's row yields its leaf group, and a group's row the group itself.
int TcxDataGroups::GroupIndexByRowIndex(int ARowIndex) const {
  if (ARowIndex < 0 || ARowIndex >= RowCount()) return -1;
  int last;
  int found = FindByRowIndex(ARowIndex, last);
  if (found >= 0) return found;
  return last >= 0 && IsLeaf(last) ? last : -1;
}

// Items lie in pre-order, so the nearest earlier item with a lower level is the parent. Top groups
// and invalid indexes give -1.
int TcxDataGroups::ParentOf(int AGroupIndex) const {
  int level = LevelOf(AGroupIndex);
  if (level <= 0) return -1;
  for (int i = AGroupIndex - 1; i >= 0; --i)
    if (Item(i).Level < level) return i;
  return -1;
}

// Reads the map built by IndexPositions; -1 means out of range or covered by no leaf.
int TcxDataGroups::LeafGroupOfPosition(int ARecordListIndex) const {
  if (ARecordListIndex < 0 || ARecordListIndex >= static_cast<int>(leafOfPosition_.size())) return -1;
  return leafOfPosition_[static_cast<size_t>(ARecordListIndex)];
}

// Climbs from the leaf to the wanted level. A level deeper than the leaf gives -1.
int TcxDataGroups::LeafGroupByPosition(int ARecordListIndex, int ALevel) const {
  int g = LeafGroupOfPosition(ARecordListIndex);
  while (g >= 0 && Item(g).Level > ALevel) g = ParentOf(g);
  return g >= 0 && Item(g).Level == ALevel ? g : -1;
}

// Rebuilds the map from record position to leaf group. It has to run again whenever items_ is
// reordered, because the map stores item indexes.
void TcxDataGroups::IndexPositions(int ARecordListCount) {
  leafOfPosition_.assign(static_cast<size_t>(std::max(ARecordListCount, 0)), -1);
  int leafLevel = FieldCount() - 1;
  for (int i = 0; i < ItemCount(); ++i) {
    const TcxDataGroupInfo& g = Item(i);
    // Upper groups are skipped: their range holds item indexes, which would be mistaken for record
    // positions.
    if (g.Level != leafLevel) continue;
    for (int p = std::max(g.BeginRecordListIndex, 0); p <= g.EndRecordListIndex && p < ARecordListCount; ++p)
      leafOfPosition_[static_cast<size_t>(p)] = i;
  }
}

// Opens every ancestor so the group gets a row of its own, and with AIncludeSelf its children too.
// Returns whether anything had been closed.
bool TcxDataGroups::ExpandParents(int AGroupIndex, bool AIncludeSelf) {
  if (AGroupIndex < 0 || AGroupIndex >= ItemCount()) return false;
  bool changed = false;
  for (int g = AIncludeSelf ? AGroupIndex : ParentOf(AGroupIndex); g >= 0; g = ParentOf(g)) {
    if (!Item(g).Expanded) {
      Item(g).Expanded = true;
      changed = true;
    }
  }
  // One rebuild after the climb is enough, since ParentOf relies on levels and not on rows.
  if (changed) RebuildRowIndexes();
  return changed;
}

void TcxDataGroups::SetAllExpanded(bool Value) {
  for (TcxDataGroupInfo& g : items_) g.Expanded = Value;
  RebuildRowIndexes();
}

int TcxDataGroups::RowCount() const {
  if (items_.empty()) return 0;
  int last;
  // Hidden items share the row of their collapsed ancestor, so the last item may not be the one
  // shown; the search finds the first item on that row.
  int v = FindByRowIndex(items_.back().RowIndex, last);
  const TcxDataGroupInfo& g = Item(v);
  // An expanded leaf adds its records below itself: row 3 with positions 4 to 6 gives 3 + 3 + 1 =
  // 7 rows.
  if (IsLeaf(v) && g.Expanded) return g.RowIndex + (g.EndRecordListIndex - g.BeginRecordListIndex + 1) + 1;
  return g.RowIndex + 1;
}

// Numbers the rows by one walk over the items and must follow every change of order or expansion.
// Example: A is open with open leaf A1 of two records, B is closed with leaf B1. A gets row 0, A1
// row 1, the records 2 and 3, and B and B1 both row 4.
void TcxDataGroups::RebuildRowIndexes() {
  int counter = 0, pos = 0;
  const int n = ItemCount(), leafLevel = FieldCount() - 1;
  // One level of groups and their subtrees, in pre-order.
  auto walk = [&](auto& self, int level, bool visible) -> void {
    // A level other than the expected one ends the subtree and hands control back to the parent,
    // with pos already at the next item.
    while (pos < n && items_[static_cast<size_t>(pos)].Level == level) {
      TcxDataGroupInfo& g = items_[static_cast<size_t>(pos++)];
      // Hidden items get a number too, which keeps the sequence ordered for the binary search.
      g.RowIndex = counter;
      if (level >= leafLevel) {
        if (visible && g.Expanded) counter += g.EndRecordListIndex - g.BeginRecordListIndex + 1;
        if (visible) ++counter;
      } else {
        bool open = visible && g.Expanded;
        // An open group takes its row before its children are numbered. A closed one takes it
        // after them, so that its hidden children carry the same row.
        if (open) ++counter;
        self(self, level + 1, open);
        if (visible && !open) ++counter;
      }
    }
  };
  walk(walk, 0, true);
}

// Expects a row from 0 to RowCount() - 1; there is no range check here.
void TcxDataGroups::GetRowInfo(int ARowIndex, TcxRowInfo& ARowInfo, int& ARecordListIndex) const {
  int last;
  int v = FindByRowIndex(ARowIndex, last);
  if (v >= 0) {
    const TcxDataGroupInfo& g = Item(v);
    ARowInfo.Level = g.Level;
    ARowInfo.Expanded = g.Expanded;
    // A group's row is represented by its first record, found by following the first child down to
    // a leaf.
    int d = v;
    while (!IsLeaf(d)) d = Item(d).BeginRecordListIndex;
    ARecordListIndex = Item(d).BeginRecordListIndex;
  } else {
    const TcxDataGroupInfo& p = Item(last);
    // Records sit one level below the deepest group, whose level is FieldCount() - 1.
    ARowInfo.Level = FieldCount();
    ARowInfo.Expanded = false;
    // The leaf itself takes one row, hence the - 1. With the leaf on row 1 and its records from
    // position 10, row 3 gives 3 + 10 - 1 - 1 = 11.
    ARecordListIndex = ARowIndex + p.BeginRecordListIndex - p.RowIndex - 1;
  }
}

void TcxDataGroups::SortBySummary() {
  // Only a single level can be reordered this way: with more, the item ranges held by upper groups
  // would no longer point at their children.
  if (items_.empty() || FieldCount() != 1) return;
  int k = SummaryItemIndex;
  bool descending = SummarySortOrder == soDescending;
  auto valueOf = [k](const TcxDataGroupInfo& g) -> Variant {
    // A group without that summary value compares as Null instead of reading past the array.
    if (!g.SummaryValues.IsArray() || k < 0 || k > VarArrayHighBound(g.SummaryValues, 1)) return Null();
    return g.SummaryValues[k];
  };
  auto compare = [&](const TcxDataGroupInfo& a, const TcxDataGroupInfo& b) {
    int c = CompareVariants(valueOf(a), valueOf(b));
    return descending ? -c : c;
  };
  cxQuickSortList(items_, 0, ItemCount() - 1, compare);
  // Both indexes depend on the order of the items, so they are rebuilt after the sort. The number
  // of record positions is unchanged, so the old size of the map still serves.
  RebuildRowIndexes();
  IndexPositions(static_cast<int>(leafOfPosition_.size()));
}

// ---------------------------------------------------------------------------------
// Focus, expansion, selection

void TcxDataFocusingInfo::Assign(TcxDataFocusingInfo* ASource) {
  Level = ASource->Level;
  PrevRecordIndex = ASource->PrevRecordIndex;
  RecordIndex = ASource->RecordIndex;
  RowIndex = ASource->RowIndex;
  // The two flags are reset, not copied: the copy starts with no change of its own.
  Changed = false;
  PrevNewItemRowFocused = false;
}

// PrevRecordIndex and the flags keep their values.
void TcxDataFocusingInfo::Clear() { Level = RecordIndex = RowIndex = -1; }

// The row is compared only when neither sorting nor grouping is marked. After those, the same
// record and level count as equal even on another row.
bool TcxDataFocusingInfo::IsEqual(TcxDataFocusingInfo* AInfo) const {
  if (RecordIndex != AInfo->RecordIndex || Level != AInfo->Level) return false;
  // Regrouping re-sorts as well.
  return !(dataControllerInfo_->Marks() & (dciSorting | dciGrouping)) || RowIndex == AInfo->RowIndex;
}

// Sets level and record only; RowIndex keeps its former value.
void TcxDataFocusingInfo::UpdateFromProvider() {
  Level = -1;
  RecordIndex = dataControllerInfo_->DataController()->GetProviderFocusedRecordIndex();
}

void TcxDataExpandingInfos::AddField(TcxCustomDataField* AField) {
  if (std::find(fields_.begin(), fields_.end(), AField) != fields_.end())
    throw EcxInvalidDataControllerOperation(cxGetResourceString(cxSDataItemExistError));
  fields_.push_back(AField);
  // Saved entries belong to the former set of fields, so they go when a field joins.
  entries_.clear();
}

// If the field is one of those saved, the whole state is dropped, not just that field.
void TcxDataExpandingInfos::CheckField(TcxCustomDataField* AField) {
  if (std::find(fields_.begin(), fields_.end(), AField) != fields_.end()) Clear();
}

void TcxDataExpandingInfos::Clear() {
  fields_.clear();
  entries_.clear();
  SaveStates = 0;
}

void TcxDataSelection::Changed() {
  if (OnChanged) OnChanged(this);
}

// An index outside the list appends. The Internal methods don't notify; their public counterparts
// call Changed afterwards.
void TcxDataSelection::InternalAdd(int AIndex, int ARowIndex, int ALevel, int ARecordIndex) {
  TcxDataSelectionInfo e{ALevel, ARecordIndex, ARowIndex};
  if (AIndex < 0 || AIndex >= GetCount()) items_.push_back(e);
  else items_.insert(items_.begin() + AIndex, e);
}

void TcxDataSelection::InternalClear() { items_.clear(); }

void TcxDataSelection::InternalDelete(int AIndex) {
  // Must come before the erase, which destroys the row number being compared. An anchor on a row
  // no longer selected is dropped.
  if (ListItem(items_, AIndex).RowIndex == AnchorRowIndex) ClearAnchor();
  items_.erase(items_.begin() + AIndex);
}

// Shrinks from the end, dropping the anchor if its row goes. Growing adds level 0 entries whose
// record and row equal their own index: from 2 to 4 adds entries 2 and 3. Does not call Changed.
void TcxDataSelection::ResizeEntries(int ACount) {
  ACount = std::max(ACount, 0);
  while (GetCount() > ACount) InternalDelete(GetCount() - 1);
  while (GetCount() < ACount) {
    int n = GetCount();
    items_.push_back({0, n, n});
  }
}

void TcxDataSelection::Add(int AIndex, int ARowIndex, int ALevel, int ARecordIndex) {
  InternalAdd(AIndex, ARowIndex, ALevel, ARecordIndex);
  Changed();
}

// Needs the entries sorted by row. On a miss AIndex is where the row belongs: among rows 2, 5, 9,
// looking for 6 gives false and 2.
bool TcxDataSelection::FindByRowIndex(int ARowIndex, int& AIndex) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), ARowIndex,
                             [](const TcxDataSelectionInfo& e, int row) { return e.RowIndex < row; });
  AIndex = static_cast<int>(it - items_.begin());
  return it != items_.end() && it->RowIndex == ARowIndex;
}

void TcxDataSelection::Delete(int AIndex) {
  InternalDelete(AIndex);
  Changed();
}

// Keeps the anchor, unlike ClearAll.
void TcxDataSelection::Clear() {
  InternalClear();
  Changed();
}

void TcxDataSelection::ClearAll() {
  ClearAnchor();
  InternalClear();
  Changed();
}

bool TcxDataSelection::IsRowSelected(int ARowIndex) const {
  int i;
  return FindByRowIndex(ARowIndex, i);
}

// Level -1 marks a group's row, whose RecordIndex holds a group index. Without the level test,
// group 3 could be taken for record 3.
int TcxDataSelection::FindDataRow(int ARecordIndex) const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[static_cast<size_t>(i)].Level != -1 && items_[static_cast<size_t>(i)].RecordIndex == ARecordIndex)
      return i;
  return -1;
}

int TcxDataSelection::FindGroupRow(int AGroupIndex) const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[static_cast<size_t>(i)].Level == -1 && items_[static_cast<size_t>(i)].RecordIndex == AGroupIndex)
      return i;
  return -1;
}

// Restores the row order that FindByRowIndex depends on after row numbers have changed; entries
// with equal rows keep their sequence.
void TcxDataSelection::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [](const TcxDataSelectionInfo& a, const TcxDataSelectionInfo& b) {
    return a.RowIndex < b.RowIndex;
  });
}

void TcxDataSelection::DropMissingRecords(const std::vector<int>& ARecordList) {
  if (items_.empty()) return;
  int maxRecord = 0;
  for (int r : ARecordList) maxRecord = std::max(maxRecord, r);
  // A table by record index spares a search of ARecordList for each entry. Records 1 and 3 give
  // four slots, so entry 2 is found absent and entry 7 lies beyond the end. An empty list still
  // gets one slot, and every data row is dropped.
  std::vector<bool> present(static_cast<size_t>(maxRecord) + 1, false);
  for (int r : ARecordList)
    if (r >= 0) present[static_cast<size_t>(r)] = true;
  bool changed = false;
  // Runs backwards so that a deletion doesn't shift entries yet to be visited.
  for (int i = GetCount(); i-- > 0;) {
    const TcxDataSelectionInfo& e = items_[static_cast<size_t>(i)];
    // Group rows stay, as their RecordIndex is no record.
    if (e.Level == -1) continue;
    if (e.RecordIndex < 0 || e.RecordIndex > maxRecord || !present[static_cast<size_t>(e.RecordIndex)]) {
      InternalDelete(i);
      changed = true;
    }
  }
  // One notification for the whole pass, and none if nothing went.
  if (changed) Changed();
}

// ---------------------------------------------------------------------------------
// TcxDataControllerGroups

TcxDataGroups* TcxDataControllerGroups::Groups() const { return dataController_->DataControllerInfo()->Groups(); }

void TcxDataControllerGroups::ChangeGroupIndex(int AItemIndex, int AGroupIndex) {
  dataController_->CheckItemRange(AItemIndex);
  // Leaves before the edit is posted when the level stays the same; -1 equals the level of an
  // ungrouped item.
  if (GetItemGroupIndex(AItemIndex) == AGroupIndex) return;
  dataController_->PostEditing();
  // The flag is raised before the grouping changes, so code responding to that change can already
  // see it.
  dataController_->SetGroupingChangedFlag(true);
  dataController_->DataControllerInfo()->ChangeGroupIndex(dataController_->FieldOfItemIndex(AItemIndex), AGroupIndex);
}

int TcxDataControllerGroups::GetGroupingItemCount() const {
  return dataController_->DataControllerInfo()->GroupingFieldList()->Count();
}

// Maps a level to its item index, the reverse of GetItemGroupIndex.
int TcxDataControllerGroups::GetGroupingItemIndex(int ALevel) const {
  return dataController_->DataControllerInfo()->GroupingFieldList()->GetItem(ALevel).Field->Index();
}

// The position in the grouping list is the level; -1 means the item is not grouped.
int TcxDataControllerGroups::GetItemGroupIndex(int AItemIndex) const {
  dataController_->CheckItemRange(AItemIndex);
  return dataController_->DataControllerInfo()->GroupingFieldList()->Find(
      dataController_->FieldOfItemIndex(AItemIndex));
}

int TcxDataControllerGroups::GetChildCount(int AGroupIndex) const { return Groups()->ChildCount(AGroupIndex); }

int TcxDataControllerGroups::GetChildGroupIndex(int AGroupIndex, int AIndex) const {
  return Groups()->ChildGroupIndex(AGroupIndex, AIndex);
}

int TcxDataControllerGroups::GetChildRecordIndex(int AGroupIndex, int AIndex) const {
  int p = Groups()->ChildRecordListIndex(AGroupIndex, AIndex);
  TcxCustomDataControllerInfo* info = dataController_->DataControllerInfo();
  // The position is also checked against the current record list before it is turned into a record
  // index.
  return p >= 0 && p < info->GetRecordListCount() ? info->GetRecordIndexByPosition(p) : -1;
}

int TcxDataControllerGroups::GetGroupIndexByRowIndex(int ARowIndex) const {
  return Groups()->GroupIndexByRowIndex(ARowIndex);
}

int TcxDataControllerGroups::GetLevel(int AGroupIndex) const { return Groups()->LevelOf(AGroupIndex); }

// Appends to AList without clearing it, and leaves it untouched for an invalid row. A record's row
// delivers all records of its leaf group.
void TcxDataControllerGroups::GetRecordIndexes(int ARowIndex, std::vector<int>& AList) const {
  TcxDataGroups* groups = Groups();
  int g = groups->GroupIndexByRowIndex(ARowIndex);
  if (g < 0) return;
  // A group's records are the contiguous positions of its leaf groups.
  int first = g, last = g;
  while (!groups->IsLeaf(first)) first = groups->Item(first).BeginRecordListIndex;
  while (!groups->IsLeaf(last)) last = groups->ChildGroupIndex(last, groups->ChildCount(last) - 1);
  TcxCustomDataControllerInfo* info = dataController_->DataControllerInfo();
  // Runs from the start of the first leaf to the end of the last. Leaves covering 0 to 2 and 3 to
  // 4 give five records.
  for (int p = groups->Item(first).BeginRecordListIndex; p <= groups->Item(last).EndRecordListIndex; ++p)
    AList.push_back(info->GetRecordIndexByPosition(p));
}
