/*
 * Keeps sorted lists of repository items and finds one by key, falling back to the default list.
 * FindEntry serves both lookup and insertion, so the descending order of key and priority must
 * hold after every change. RegisterInList starts listening to an item, and RemoveEntry stops once
 * no list holds it. When an item goes, ItemRemoved leads to UnregisterItemsOf, which drops its
 * entries.
 */
#include "cx/editors/popup/cxEditRegisteredRepositoryItems.h"

void TcxEditRegisteredRepositoryItems::BeforeDestruction() {
  // Also takes this registry off its items' listener lists, so an item that outlives it does not
  // call a freed object.
  Clear();
  TcxInterfacedPersistent::BeforeDestruction();
}

TcxEditRegisteredRepositoryItems::~TcxEditRegisteredRepositoryItems() { BeforeDestructionOnce(); }

// The item must still be alive here, as removing its last entry calls RemoveListener on it.
void TcxEditRegisteredRepositoryItems::UnregisterItemsOf(TcxEditRepositoryItem* AItem) {
  RemoveEntriesOf(defaultEntries_, AItem);
  RemoveEntriesOf(typedEntries_, AItem);
}

void TcxEditRegisteredRepositoryItems::ItemPropertiesChanged(TcxEditRepositoryItem* /*AItem*/) { Changed(); }

// Bisects for a pair. With entries (5,0), (3,2), (3,-1), a search for (3,0) meets (3,2) and goes
// right, meets (3,-1) and goes left, then returns false with AIndex 2, the place between them.
bool TcxEditRegisteredRepositoryItems::FindEntry(const TcxEditRegisteredRepositoryItemsList& AList, NativeInt AKey,
                                                 int APriority, int& AIndex) {
  int lo = 0;
  int hi = static_cast<int>(AList.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const TcxEditRegisteredRepositoryItemsEntry& e = AList[static_cast<size_t>(mid)];
    // Compared rather than subtracted: a difference of two keys or priorities far
    // apart overflows and sends the bisection the wrong way.
    int order = AKey < e.Key ? -1 : (AKey > e.Key ? 1 : 0);
    // With cxAnyRegisteredPriority the key alone decides, and the search stops at the first entry
    // of that key it meets.
    if (order == 0 && APriority < cxAnyRegisteredPriority)
      order = APriority < e.Priority ? -1 : (APriority > e.Priority ? 1 : 0);
    if (order == 0) {
      AIndex = mid;
      return true;
    }
    // The order is descending, so a smaller key or priority lies to the right.
    if (order < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  // Inserting here keeps the list sorted; an empty list gives 0.
  AIndex = lo;
  return false;
}

// Returns the index of the entry already there or just inserted; for a nil item, which is not
// stored, the index the search gave.
int TcxEditRegisteredRepositoryItems::RegisterInList(TcxEditRegisteredRepositoryItemsList& AList, NativeInt AKey,
                                                     TcxEditRepositoryItem* AItem, int APriority) {
  int index;
  // The first registration of a pair stays.
  if (FindEntry(AList, AKey, APriority, index) || !AItem) return index;
  AList.insert(AList.begin() + index, TcxEditRegisteredRepositoryItemsEntry{AKey, APriority, AItem});
  AItem->AddListener(this);
  Changed();
  return index;
}

void TcxEditRegisteredRepositoryItems::RemoveEntry(TcxEditRegisteredRepositoryItemsList& AList, int AIndex) {
  // Read before the erase, which shifts later entries into this index.
  TcxEditRepositoryItem* item = AList[static_cast<size_t>(AIndex)].Item;
  AList.erase(AList.begin() + AIndex);
  // An item held by another entry still needs to tell us when it goes.
  if (!HoldsItem(item)) item->RemoveListener(this);
  Changed();
}

void TcxEditRegisteredRepositoryItems::RemoveEntriesOf(TcxEditRegisteredRepositoryItemsList& AList,
                                                       TcxEditRepositoryItem* AItem) {
  // Runs backwards because each removal moves the entries behind it down by one.
  for (int i = static_cast<int>(AList.size()) - 1; i >= 0; --i)
    if (AList[static_cast<size_t>(i)].Item == AItem) RemoveEntry(AList, i);
}

// Goes through RemoveEntry rather than emptying the vector, so listeners are removed and Changed
// is called.
void TcxEditRegisteredRepositoryItems::ClearList(TcxEditRegisteredRepositoryItemsList& AList) {
  while (!AList.empty()) RemoveEntry(AList, static_cast<int>(AList.size()) - 1);
}

void TcxEditRegisteredRepositoryItems::Clear() {
  ClearList(defaultEntries_);
  ClearList(typedEntries_);
}

bool TcxEditRegisteredRepositoryItems::ListHoldsItem(const TcxEditRegisteredRepositoryItemsList& AList,
                                                     TcxEditRepositoryItem* AItem) {
  for (const auto& e : AList)
    if (e.Item == AItem) return true;
  return false;
}

bool TcxEditRegisteredRepositoryItems::HoldsItem(TcxEditRepositoryItem* AItem) const {
  return ListHoldsItem(defaultEntries_, AItem) || ListHoldsItem(typedEntries_, AItem);
}

namespace {
// An item being freed tells its other listeners first, which may look the default up
// again while its entries are still here.
bool IsRegisteredItemGoing(const TcxEditRegisteredRepositoryItemsEntry& AEntry) {
  // Item needs no nil check, since RegisterInList refuses nil.
  return AEntry.Item->ComponentState().Contains(csDestroying);
}
}  // namespace

// Passes over items being destroyed, so the result is the living item of highest priority, or nil
// if none is left.
TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::FirstItem(const TcxEditRegisteredRepositoryItemsList& AList) {
  for (const auto& e : AList)
    if (!IsRegisteredItemGoing(e)) return e.Item;
  return nullptr;
}

TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::GetDefaultItem() { return FirstItem(defaultEntries_); }

TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::GetItem(NativeInt AKey) {
  if (AKey == cxNoRegisteredKey) return GetDefaultItem();
  int index;
  if (FindEntry(typedEntries_, AKey, cxAnyRegisteredPriority, index)) {
    if (!IsRegisteredItemGoing(typedEntries_[static_cast<size_t>(index)]))
      return typedEntries_[static_cast<size_t>(index)].Item;
    // Another entry of the key, from the highest priority.
    while (index > 0 && typedEntries_[static_cast<size_t>(index) - 1].Key == AKey) --index;
    // Entries of one key lie together, so the scan ends at the first other key. If every item of
    // the key is going, the default answers.
    for (size_t i = static_cast<size_t>(index); i < typedEntries_.size() && typedEntries_[i].Key == AKey; ++i)
      if (!IsRegisteredItemGoing(typedEntries_[i])) return typedEntries_[i].Item;
  }
  return GetDefaultItem();
}

void TcxEditRegisteredRepositoryItems::RegisterDefaultItem(int APriority, TcxEditRepositoryItem* AItem) {
  RegisterInList(defaultEntries_, cxNoRegisteredKey, AItem, APriority);
}

void TcxEditRegisteredRepositoryItems::RegisterItem(NativeInt AKey, int APriority, TcxEditRepositoryItem* AItem) {
  RegisterInList(typedEntries_, AKey, AItem, APriority);
}

void TcxEditRegisteredRepositoryItems::UnregisterDefaultItem(int APriority) {
  int index;
  if (FindEntry(defaultEntries_, cxNoRegisteredKey, APriority, index)) RemoveEntry(defaultEntries_, index);
}

// Removes whichever item holds the pair, even if the caller's own registration was refused as a
// duplicate; an unknown pair changes nothing.
void TcxEditRegisteredRepositoryItems::UnregisterItem(NativeInt AKey, int APriority) {
  int index;
  if (FindEntry(typedEntries_, AKey, APriority, index)) RemoveEntry(typedEntries_, index);
}
