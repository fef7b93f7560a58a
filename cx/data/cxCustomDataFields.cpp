// Data fields, detail objects and master-detail relations.
#include "cx/data/cxCustomData.h"
#include "platform/core/owned.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseRecordIndexError() {
  throw EcxInvalidDataControllerOperation(cxGetResourceString(cxSDataRecordIndexError));
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxCustomDataField

TcxCustomDataField::TcxCustomDataField(TcxCustomDataFieldList* AFieldList) : fieldList_(AFieldList) {}

// The field leaves its list while its members are still intact, because RemoveField reads
// valueDef_ and referenceField_ to hand the storage to an heir. The IndexOf test skips a field
// that is no longer in the list.
void TcxCustomDataField::BeforeDestruction() {
  if (fieldList_ && fieldList_->IndexOf(this) >= 0) fieldList_->RemoveField(this);
  TObject::BeforeDestruction();
}

TcxCustomDataField::~TcxCustomDataField() {
  BeforeDestructionOnce();
  // If RemoveField found an heir, Reassign has already set valueDef_ to null, so the definition
  // now in the heir's hands is not freed here.
  if (!referenceField_) FreeAndNil(valueDef_);
}

TcxCustomDataController* TcxCustomDataField::DataController() const { return fieldList_->DataController(); }

TcxDataStorage* TcxCustomDataField::DataStorage() const { return DataController()->DataStorage(); }

// Storage, type and text flag are read from the last field of the reference chain: with C
// referring to B and B to A, all three answer with A's values. A field without a reference is its
// own chain end.
TcxCustomDataField* TcxCustomDataField::ChainEnd() const {
  const TcxCustomDataField* f = this;
  while (f->referenceField_) f = f->referenceField_;
  return const_cast<TcxCustomDataField*>(f);
}

// Ownership of the value definition moves here. The source's pointer must be cleared, or its
// destructor would free a definition this field still uses, and the linked object must name the
// new owner.
void TcxCustomDataField::Reassign(TcxCustomDataField* ASource) {
  referenceField_ = nullptr;
  FreeAndNil(valueDef_);
  valueDef_ = ASource->valueDef_;
  valueTypeClass_ = ASource->valueTypeClass_;
  textStored_ = ASource->textStored_;
  ASource->valueDef_ = nullptr;
  ASource->valueTypeClass_ = nullptr;
  if (valueDef_) valueDef_->SetLinkedObject(this);
}

bool TcxCustomDataField::CanEdit(int /*AMode*/) {
  return GetValueDef() != nullptr || DataController()->IsProviderMode();
}

// Pairs with EndRecreateData. A change of type or text flag goes between the two, since the
// definition is built from those values and has to be dropped and added again to take them up.
void TcxCustomDataField::BeginRecreateData() {
  if (recreateLock_.Begin()) FreeAndNil(valueDef_);
}

void TcxCustomDataField::EndRecreateData() {
  if (!recreateLock_.End()) return;
  // A null type class leaves the field without a definition. SetReferenceField relies on this to
  // make a field give up its own storage.
  if (!referenceField_ && valueTypeClass_)
    valueDef_ = DataStorage()->ValueDefs()->Add(valueTypeClass_, isInternal_, this, textStored_);
}

int TcxCustomDataField::Index() const { return fieldList_->IndexOf(this); }

void TcxCustomDataField::SetIndex(int Value) { fieldList_->Move(Index(), Value); }

void TcxCustomDataField::SetIsInternal(bool Value) {
  if (isInternal_ == Value) return;
  isInternal_ = Value;
  // Keeps every item before every internal field.
  if (fieldList_->IndexOf(this) >= 0) {
    fieldList_->items_.erase(std::find(fieldList_->items_.begin(), fieldList_->items_.end(), this));
    fieldList_->Add(this);
  }
}

TcxValueDef* TcxCustomDataField::GetValueDef() const { return ChainEnd()->valueDef_; }
TcxValueTypeClass TcxCustomDataField::GetValueTypeClass() const { return ChainEnd()->valueTypeClass_; }
bool TcxCustomDataField::IsTextStored() const { return ChainEnd()->textStored_; }

// A field that refers to another has no type of its own, so the call is ignored until the
// reference is cleared.
void TcxCustomDataField::SetValueTypeClass(TcxValueTypeClass Value) {
  if (referenceField_ || valueTypeClass_ == Value) return;
  BeginRecreateData();
  valueTypeClass_ = Value;
  EndRecreateData();
}

void TcxCustomDataField::SetTextStored(bool Value) {
  if (referenceField_ || textStored_ == Value) return;
  BeginRecreateData();
  textStored_ = Value;
  EndRecreateData();
}

// Stores the end of Value's chain, not Value itself: if B refers to A, pointing C at B stores A.
// Fields that already refer to this one reach the new end through ChainEnd. Clearing the reference
// with null leaves a field without a type or definition until SetValueTypeClass is called.
void TcxCustomDataField::SetReferenceField(TcxCustomDataField* Value) {
  if (referenceField_ == Value) return;
  TcxCustomDataField* end = Value ? Value->ChainEnd() : nullptr;
  if (end == this) return;  // no cycles
  // Has to run before referenceField_ is set, because SetValueTypeClass returns at once for a
  // field with a reference and the old definition would stay.
  if (!referenceField_) SetValueTypeClass(nullptr);
  referenceField_ = end;
}

void TcxCustomDataField::NotifyLayoutChanged() {
  TcxCustomDataProvider* p = DataController()->Provider();
  if (!p->IsFrozen()) p->LayoutChanged(dlcLayout);
}

// ---------------------------------------------------------------------------------
// TcxCustomDataFieldList

TcxCustomDataFieldList::~TcxCustomDataFieldList() { Clear(); }

void TcxCustomDataFieldList::RemoveNotification(TComponent* AComponent) {
  // A field's notice may change the layout, which may free fields or the controller.
  WalkNotified(walks_, items_, [&](TcxCustomDataField* f) { f->RemoveNotification(AComponent); });
}

void TcxCustomDataFieldList::Add(TcxCustomDataField* AField) {
  // Other fields go in just ahead of the internal ones: with 5 fields, 2 of them internal, the new
  // one gets index 3.
  if (AField->IsInternal()) items_.push_back(AField);
  else items_.insert(items_.begin() + (Count() - internalCount_), AField);
  RecountInternal();
}

// Called from the field's BeforeDestruction, and takes the field out without freeing it. If B and
// C refer to A and A owns the storage, B receives A's definition and C then refers to B. If A
// itself refers to R, both B and C end up referring to R.
void TcxCustomDataFieldList::RemoveField(TcxCustomDataField* AField) {
  fieldDestroyed_ = true;
  dataController_->RemoveFieldReferences(AField);
  // Fields that shared its storage: the first takes it over, the others share the first's.
  TcxCustomDataField* heir = nullptr;
  for (TcxCustomDataField* f : items_) {
    if (f == AField || f->referenceField_ != AField) continue;
    if (!heir) {
      heir = f;
      if (AField->referenceField_) f->referenceField_ = AField->referenceField_;
      else f->Reassign(AField);
    } else {
      f->referenceField_ = heir->referenceField_ ? heir->referenceField_ : heir;
    }
  }
  auto it = std::find(items_.begin(), items_.end(), AField);
  if (it != items_.end()) {
    // Walks in progress, such as the one in RemoveNotification, are told while the field still has
    // a position in the list, so this comes before the erase.
    walks_.Left(items_, AField);
    items_.erase(it);
  }
  RecountInternal();
}

TcxCustomDataField* TcxCustomDataFieldList::FindByItem(TObject* AItem) const {
  for (TcxCustomDataField* f : items_)
    if (f->Item() == AItem) return f;
  return nullptr;
}

// The loop ends because each freed field removes itself through RemoveField. Internal fields, kept
// at the back, go first.
void TcxCustomDataFieldList::Clear() {
  while (!items_.empty()) items_.back()->Free();
}

TcxCustomDataField* TcxCustomDataFieldList::Items(int Index) const {
  CheckListIndex(Index, Count());
  return items_[static_cast<size_t>(Index)];
}

int TcxCustomDataFieldList::IndexOf(const TcxCustomDataField* AField) const {
  auto it = std::find(items_.begin(), items_.end(), AField);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// The new index is the field's final position, since the field is taken out before it is put back:
// moving index 0 to 2 in a, b, c, d gives b, c, a, d. A target out of range is clamped, while a
// bad current index, such as -1 from a field not in the list, does nothing.
void TcxCustomDataFieldList::Move(int ACurIndex, int ANewIndex) {
  if (ACurIndex == ANewIndex || ACurIndex < 0 || ACurIndex >= Count()) return;
  ANewIndex = std::clamp(ANewIndex, 0, Count() - 1);
  TcxCustomDataField* f = items_[static_cast<size_t>(ACurIndex)];
  items_.erase(items_.begin() + ACurIndex);
  items_.insert(items_.begin() + ANewIndex, f);
}

void TcxCustomDataFieldList::RecountInternal() {
  internalCount_ = static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](TcxCustomDataField* f) { return f->IsInternal(); }));
}

// ---------------------------------------------------------------------------------
// TcxDetailObject

void TcxDetailObject::ClearInfoObjects() {
  // ActiveRelationIndex is left as it was; the next SetInfoCount brings it back into range.
  for (TcxDetailInfoObject*& o : infoObjects_) FreeAndNil(o);
  infoObjects_.clear();
}

// Runs through the whole list even after a hit, so that no mark survives, and reports whether
// there was one.
bool TcxDetailObject::ClearChangedMarks() {
  bool any = false;
  for (TcxDetailInfoObject* o : infoObjects_)
    if (o && o->HasChanges) {
      o->HasChanges = false;
      any = true;
    }
  return any;
}

// The slot stays as null, because slots are numbered by relation index and removing one would
// shift the others.
void TcxDetailObject::FreeInfoObject(int AIndex) {
  if (AIndex >= 0 && AIndex < InfoCount()) FreeAndNil(infoObjects_[static_cast<size_t>(AIndex)]);
}

// The list only grows here, while the active index is fitted to the count: with 3 relations, 5
// becomes 2 and -1 becomes 0; with none it becomes -1.
void TcxDetailObject::SetInfoCount(int ACount) {
  if (ACount > InfoCount()) infoObjects_.resize(static_cast<size_t>(ACount), nullptr);
  if (ACount <= 0) ActiveRelationIndex = -1;
  else if (ActiveRelationIndex < 0) ActiveRelationIndex = 0;
  else if (ActiveRelationIndex >= ACount) ActiveRelationIndex = ACount - 1;
}

TcxDetailInfoObject* TcxDetailObject::GetInfoObject(int AIndex) const {
  return AIndex >= 0 && AIndex < InfoCount() ? infoObjects_[static_cast<size_t>(AIndex)] : nullptr;
}

// An info object without a link object still counts as empty.
bool TcxDetailObject::IsEmpty() const {
  for (TcxDetailInfoObject* o : infoObjects_)
    if (o && o->LinkObject) return false;
  return true;
}

TObject* TcxDetailObject::LinkObjectAt(int AIndex) const {
  TcxDetailInfoObject* o = GetInfoObject(AIndex);
  return o ? o->LinkObject : nullptr;
}

// Takes over the link object: a different one stored earlier is freed, and storing the same
// pointer again keeps it. Missing slots are filled with null, so index 2 on an empty list gives 3
// slots, the first two null.
void TcxDetailObject::StoreLinkObject(int AIndex, TObject* ALinkObject) {
  if (AIndex < 0) return;
  if (AIndex >= InfoCount()) infoObjects_.resize(static_cast<size_t>(AIndex) + 1, nullptr);
  TcxDetailInfoObject*& o = infoObjects_[static_cast<size_t>(AIndex)];
  if (!o) o = new TcxDetailInfoObject();
  if (o->LinkObject != ALinkObject) FreeObject(o->LinkObject);
  o->LinkObject = ALinkObject;
}

// ---------------------------------------------------------------------------------
// Relations

TcxCustomDataRelation::TcxCustomDataRelation(TcxCustomDataRelationList* ARelationList, TObject* AItem)
    : item_(AItem), relationList_(ARelationList) {
  // The relation must be in the list before Changed runs, because Update creates the detail object
  // field only for a list that is not empty.
  relationList_->items_.push_back(this);
  relationList_->Changed(this);
}

void TcxCustomDataRelation::BeforeDestruction() {
  if (TcxCustomDataController* detail = detailDataController_) {
    // Cleared before the call, so that code reached from SetMasterRelation no longer finds the
    // detail controller through this relation.
    detailDataController_ = nullptr;
    detail->SetMasterRelation(nullptr, detail->IsDetailTemplate());
  }
  TcxCustomDataRelationList* list = relationList_;
  int index = list->IndexOf(this);
  if (index >= 0) {
    // The details made through this relation for the master's records lose it.
    TcxCustomDataController* master = list->DataController();
    // This has to come before the erase: index is also the slot number in each record's detail
    // object, and the Changed call below makes Update drop those slots.
    if (list->detailObjectField_ && !master->IsDestroying())
      for (int r = 0; r < master->GetRecordCount(); ++r) {
        TcxDetailObject* o = list->GetStoredDetailObject(r);
        TObject* link = o ? o->LinkObjectAt(index) : nullptr;
        if (TcxCustomDataController* d = link ? master->GetDetailDataController(link) : nullptr)
          d->ChangeMasterRelation(nullptr, -1);
      }
    list->items_.erase(list->items_.begin() + index);
    list->Changed(nullptr);
  }
  TObject::BeforeDestruction();
}

void TcxCustomDataRelation::Changed() { relationList_->Changed(this); }

TcxCustomDataController* TcxCustomDataRelation::GetDataController() const { return relationList_->DataController(); }

int TcxCustomDataRelation::Index() const { return relationList_->IndexOf(this); }

TcxCustomDataRelationList::~TcxCustomDataRelationList() {
  update_.Begin();  // the controller is going: nothing to update
  while (!items_.empty()) items_.back()->Free();
}

TcxCustomDataRelation* TcxCustomDataRelationList::Add(TObject* AItem) {
  // The constructor enters the new relation in the list, so it must not be added again here.
  return dataController_->GetRelationClass()(this, AItem);
}

// The outer update lock turns all the removals and additions into a single Changed(nullptr) at the
// end; the EndUpdate inside Clear is nested and signals nothing.
void TcxCustomDataRelationList::Assign(TcxCustomDataRelationList* ASource) {
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  Clear();
  for (TcxCustomDataRelation* r : ASource->items_) Add(r->Item())->AssignRelation(r);
}

void TcxCustomDataRelationList::EndUpdate() {
  // An unmatched end signals nothing, as the outermost end alone does.
  if (update_.End()) Changed(nullptr);
}

// Each relation takes itself out of items_ in BeforeDestruction. Outside another update, one
// Changed(nullptr) follows even if the list was already empty.
void TcxCustomDataRelationList::Clear() {
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  while (!items_.empty()) items_.back()->Free();
}

TcxCustomDataRelation* TcxCustomDataRelationList::Items(int Index) const {
  CheckListIndex(Index, Count());
  return items_[static_cast<size_t>(Index)];
}

TcxCustomDataRelation* TcxCustomDataRelationList::FindByItem(TObject* AItem) const {
  for (TcxCustomDataRelation* r : items_)
    if (r->Item() == AItem) return r;
  return nullptr;
}

int TcxCustomDataRelationList::IndexOf(const TcxCustomDataRelation* ARelation) const {
  auto it = std::find(items_.begin(), items_.end(), ARelation);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TcxCustomDataRelationList::Changed(TcxCustomDataRelation* ARelation) {
  if (!update_.Locked()) Update(ARelation);
}

// Keeps the internal field that holds the detail objects in step with the list: the first relation
// creates it, the last one's removal frees it, and a change in between empties the detail objects,
// whose slots follow relation indexes. ARelation is null when the change is not tied to one
// relation.
void TcxCustomDataRelationList::Update(TcxCustomDataRelation* ARelation) {
  TcxCustomDataController* c = dataController_;
  if (c->IsDestroying()) return;
  c->BeginUpdate();
  auto cleanup = Finally([&] { c->EndUpdate(); });
  if (items_.empty()) {
    TcxCustomDataField* f = detailObjectField_;
    // Cleared before the free, so that GetStoredDetailObject returns null, and does not use a
    // dying field, if it is called meanwhile.
    detailObjectField_ = nullptr;
    FreeObject(f);  // its cells own the detail objects
  } else if (detailObjectField_) {
    for (int r = 0; r < c->GetRecordCount(); ++r)
      if (TcxDetailObject* o = GetStoredDetailObject(r)) o->ClearInfoObjects();
  } else {
    detailObjectField_ = c->CreateInternalField();
    // Setting the type is what gives the field its value definition. Cells get their detail
    // objects later, on demand, in GetDetailObject.
    detailObjectField_->SetValueTypeClass(TcxObjectValueType::Class());
  }
  c->NotifyMasterOfChange(ARelation);
}

// Only looks and never creates. Null means that there is no field, no definition or no object for
// the record.
TcxDetailObject* TcxCustomDataRelationList::GetStoredDetailObject(int ARecordIndex) {
  if (!detailObjectField_ || !detailObjectField_->GetValueDef()) return nullptr;
  Variant v = dataController_->DataStorage()->GetRecordValue(ARecordIndex, detailObjectField_->GetValueDef());
  return static_cast<TcxDetailObject*>(TcxObjectValueType::ObjectOf(v));
}

// Needs detailObjectField_ to be set. An object already in the cell is not freed by this method,
// so a caller replacing one has to deal with it.
void TcxCustomDataRelationList::StoreDetailObject(int ARecordIndex, TcxDetailObject* AObject) {
  dataController_->DataStorage()->SetRecordValue(ARecordIndex, detailObjectField_->GetValueDef(),
                                                 TcxObjectValueType::ObjectValue(AObject));
}

void TcxCustomDataRelationList::DetachLinkDetails(TcxDetailObject* AObject) {
  for (int i = 0; i < AObject->InfoCount(); ++i)
    if (TObject* link = AObject->LinkObjectAt(i))
      if (TcxCustomDataController* d = dataController_->GetDetailDataController(link))
        d->ChangeMasterRelation(nullptr, -1);
}

// Creates the record's detail object on demand, but only while some relation of the pattern
// controller has a detail controller. Otherwise an object left from before is removed and the
// result is null. The returned object stays owned by the record's cell.
TcxDetailObject* TcxCustomDataRelationList::GetDetailObject(int ARecordIndex) {
  dataController_->CheckRecordRange(ARecordIndex);
  if (!detailObjectField_) return nullptr;
  TcxDetailObject* o = GetStoredDetailObject(ARecordIndex);
  if (!dataController_->GetPatternDataController()->GetRelations()->NoDetailControllers()) {
    if (!o) {
      o = new TcxDetailObject();
      o->ActiveRelationIndex = dataController_->GetDefaultActiveRelationIndex();
      StoreDetailObject(ARecordIndex, o);
    }
    // Also brings the default active index into range: with 2 relations, a default of 4 becomes 1.
    o->SetInfoCount(Count());
    return o;
  }
  if (o) {
    // The details lose their master relation first, then the cell is emptied, and only then is the
    // object freed, so the cell never holds a dangling pointer.
    DetachLinkDetails(o);
    StoreDetailObject(ARecordIndex, nullptr);
    o->Free();
  }
  return nullptr;
}

// An ARelationIndex of -1 asks about all relations together. Unlike GetDetailObject, this creates
// nothing.
bool TcxCustomDataRelationList::HasLinkObjects(int ARecordIndex, int ARelationIndex) {
  if (ARecordIndex < 0 || ARecordIndex >= dataController_->GetRecordCount()) RaiseRecordIndexError();
  TcxDetailObject* o = GetStoredDetailObject(ARecordIndex);
  if (!o) return false;
  return ARelationIndex == -1 ? !o->IsEmpty() : o->LinkObjectAt(ARelationIndex) != nullptr;
}

// Frees the info objects, or just one of them, but leaves the detail object in its cell. True
// means that the record had a detail object, even if the chosen slot was already empty.
bool TcxCustomDataRelationList::ClearDetailObject(int ARecordIndex, int ARelationIndex) {
  if (ARecordIndex < 0 || ARecordIndex >= dataController_->GetRecordCount()) RaiseRecordIndexError();
  TcxDetailObject* o = GetStoredDetailObject(ARecordIndex);
  if (!o) return false;
  if (ARelationIndex == -1) o->ClearInfoObjects();
  else o->FreeInfoObject(ARelationIndex);
  return true;
}

// The answer comes from the pattern controller's relations, which are this list only when the
// controller is its own pattern. An empty list gives true.
bool TcxCustomDataRelationList::NoDetailControllers() {
  TcxCustomDataController* pattern = dataController_->GetPatternDataController();
  TcxCustomDataRelationList* list = pattern == dataController_ ? this : pattern->GetRelations();
  for (TcxCustomDataRelation* r : list->items_)
    if (r->DetailDataController()) return false;
  return true;
}

// Drops the pointers without freeing the field. Once detailObjectField_ is null,
// GetStoredDetailObject returns null for every record.
void TcxCustomDataRelationList::RemoveDataField(TcxCustomDataField* ADataField) {
  if (detailObjectField_ == ADataField) detailObjectField_ = nullptr;
  for (TcxCustomDataRelation* r : items_) r->RemoveDataField(ADataField);
}
