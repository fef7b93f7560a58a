// Saving and restoring expanded details and selection by key values.
#include "cx/data/cxCustomData.h"
#include "platform/core/owned.h"

#include "cx/data/cxVariants.h"

#include <algorithm>

void TcxKeys::Clear() {
  for (TcxKeyInfo* k : keys_) FreeKey(k);
  keys_.clear();
}

// Runs at the start of both Save and Restore, because KeyOf depends on the controller and field
// list set here. The list is emptied and read again, so a restore uses the key fields the
// controller has at that moment.
void TcxKeys::Prepare(TcxCustomDataController* ADataController) {
  dataController_ = ADataController;
  keyFields_.clear();
  ADataController->GetKeyFields(keyFields_);
}

Variant TcxKeys::KeyOf(int ARecordIndex) { return dataController_->GetKeyValues(ARecordIndex, keyFields_); }

// DoSave adds keys in whatever order it meets them. The sort afterwards gives FindKey the order
// its bisection needs, and being stable it leaves equal keys in the order they were saved.
void TcxKeys::Save(TcxCustomDataController* ADataController) {
  Clear();
  Prepare(ADataController);
  DoSave();
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const TcxKeyInfo* a, const TcxKeyInfo* b) { return CompareVariants(a->Key, b->Key) < 0; });
}

void TcxKeys::Restore(TcxCustomDataController* ADataController) {
  Prepare(ADataController);
  // Keys serve one restore only: they are dropped on every way out, including an exception in
  // DoRestore.
  auto cleanup = Finally([&] { Clear(); });
  if (!keys_.empty()) DoRestore();
}

// The records are sorted by key (a total order), so the first equal one is found by
// bisection rather than by a scan per record.
bool TcxKeys::FindKey(int ARecordIndex, int& AIndex) {
  Variant key = KeyOf(ARecordIndex);
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                             [](const TcxKeyInfo* k, const Variant& v) { return CompareVariants(k->Key, v) < 0; });
  // lower_bound gives the first key not less than the wanted one, so equality still has to be
  // checked. With keys 10, 20, 20, 30, looking for 20 gives index 1, while 25 lands on 30 and
  // fails, leaving AIndex unset.
  if (it == keys_.end() || CompareVariants((*it)->Key, key) != 0) return false;
  AIndex = static_cast<int>(it - keys_.begin());
  return true;
}

// Later keys move down by one but stay sorted, so FindKey still works between deletions; indexes
// found earlier do not.
void TcxKeys::Delete(int AIndex) {
  FreeKey(ListItem(keys_, AIndex));
  keys_.erase(keys_.begin() + AIndex);
}

// ---------------------------------------------------------------------------------
// Details

namespace {

// The detail controller of a record's relation when it is of the master's class. Saving
// takes the one that exists; restoring has the view make it, since the reload freed it.
TcxCustomDataController* SameClassDetail(TcxCustomDataController* AMaster, int ARecordIndex, int ARelationIndex,
                                         bool AMake) {
  if (ARelationIndex < 0 || (!AMake && !AMaster->HasDetailLinkObject(ARecordIndex, ARelationIndex))) return nullptr;
  TcxCustomDataController* detail = AMaster->GetDetailDataControllerOf(ARecordIndex, ARelationIndex);
  return detail && detail->InheritsFrom(AMaster->ClassType()) ? detail : nullptr;
}

}  // namespace

void TcxDetailKeys::DoSave() {
  TcxCustomDataController* c = DataController();
  for (int r = 0; r < c->GetRecordCount(); ++r) {
    // Collapsed records get no key, and DoRestore only expands, so a record without a match keeps
    // the state it has.
    if (!c->GetDetailExpanding(r)) continue;
    auto* key = new TcxDetailKeyInfo();
    Add(key);
    key->Key = KeyOf(r);
    key->ActiveRelationIndex = c->GetDetailActiveRelationIndex(r);
    if (TcxCustomDataController* detail = SameClassDetail(c, r, key->ActiveRelationIndex, false)) {
      // This makes saving recursive: the nested object collects the detail's own expanded records
      // and selection, level by level. The key holds it before Save runs, so FreeKey can reach it.
      key->SaveObject = new TcxSaveObject(detail);
      key->SaveObject->Save(detail);
    }
  }
}

void TcxDetailKeys::DoRestore() {
  TcxCustomDataController* c = DataController();
  for (int r = 0; r < c->GetRecordCount(); ++r) {
    int index;
    // Matched keys are not removed here, so records sharing a key value all take the first saved
    // entry for it.
    if (!FindKey(r, index)) continue;
    auto* key = static_cast<TcxDetailKeyInfo*>(Items(index));
    c->ChangeDetailExpanding(r, true);
    c->ChangeDetailActiveRelationIndex(r, key->ActiveRelationIndex);
    // The two change calls may not have taken effect, so the state is read back before the nested
    // restore goes into that relation.
    if (!key->SaveObject || !c->GetDetailExpanding(r) || c->GetDetailActiveRelationIndex(r) != key->ActiveRelationIndex)
      continue;
    if (TcxCustomDataController* detail = SameClassDetail(c, r, key->ActiveRelationIndex, true))
      key->SaveObject->Restore(detail);
  }
}

void TcxDetailKeys::FreeKey(TcxKeyInfo* AKey) {
  FreeObject(As<TcxDetailKeyInfo>(AKey)->SaveObject);
  TcxKeys::FreeKey(AKey);
}

// ---------------------------------------------------------------------------------
// Selection

// Group rows are kept by their grouping values by the pipeline's own expansion save.
void TcxSelectedKeys::DoSave() {
  TcxCustomDataController* c = DataController();
  TcxDataSelection* selection = c->DataControllerInfo()->Selection();
  for (int i = 0; i < selection->GetCount(); ++i) {
    const TcxDataSelectionInfo& e = selection->GetItem(i);
    // Entries skipped here get no key, so DoRestore neither moves nor deletes them.
    if (e.Level == -1 || e.RecordIndex < 0 || e.RecordIndex >= c->GetRecordCount()) continue;
    auto* key = new TcxSelectedKeyInfo();
    Add(key);
    key->Key = KeyOf(e.RecordIndex);
    // The position ties the key to its selection entry, so entries must keep their order until
    // DoRestore.
    key->SelectionIndex = i;
  }
}

void TcxSelectedKeys::DoRestore() {
  TcxCustomDataController* c = DataController();
  TcxDataSelection* selection = c->DataControllerInfo()->Selection();
  if (selection->GetCount() == 0) return;
  for (int r = 0; r < c->GetRecordCount() && Count() > 0; ++r) {
    int index;
    if (!FindKey(r, index)) continue;
    int entry = static_cast<TcxSelectedKeyInfo*>(Items(index))->SelectionIndex;
    // The entry stays in place and only its record changes: if entry 2 was saved with key 20 and
    // record 7 now has that key, entry 2 points to 7.
    if (entry >= 0 && entry < selection->GetCount()) selection->ItemRef(entry).RecordIndex = r;
    Delete(index);  // one record per key
  }
  // What no record took is lost.
  std::vector<int> lost;
  for (int i = 0; i < Count(); ++i) {
    int entry = static_cast<TcxSelectedKeyInfo*>(Items(i))->SelectionIndex;
    if (entry >= 0 && entry < selection->GetCount()) lost.push_back(entry);
  }
  // Keys come in key order, not entry order. Sorting lets the deletion run from the highest index
  // down, so the remaining indexes stay valid: for 3 and 1, deleting 1 first would shift 3 to 2.
  std::sort(lost.begin(), lost.end());
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  for (auto it = lost.rbegin(); it != lost.rend(); ++it) selection->Delete(*it);
  c->DataControllerInfo()->ExpandingChanged();
}

// ---------------------------------------------------------------------------------
// Save object

TcxSaveObject::TcxSaveObject(TcxCustomDataController* ADataController)
    : dataController_(ADataController), detailKeys_(new TcxDetailKeys()), selectedKeys_(new TcxSelectedKeys()) {}

void TcxSaveObject::BeforeDestruction() {
  FreeAndNil(selectedKeys_);
  FreeAndNil(detailKeys_);
  TObject::BeforeDestruction();
}

void TcxSaveObject::Save(TcxCustomDataController* ADataController) {
  if (ADataController->CreatingLinkObject() || ADataController->IsDestroying() || !ADataController->IsKeyNavigation())
    return;
  detailKeys_->Save(ADataController);
  selectedKeys_->Save(ADataController);
}

void TcxSaveObject::Restore(TcxCustomDataController* ADataController) {
  if (ADataController->CreatingLinkObject()) return;
  // Without key navigation there are no key values to match by, so the selection and bookmark are
  // only checked.
  if (ADataController->IsKeyNavigation()) {
    detailKeys_->Restore(ADataController);
    selectedKeys_->Restore(ADataController);
  } else {
    ADataController->DataControllerInfo()->CheckSelection();
    ADataController->CheckBookmark(-1);
  }
}
