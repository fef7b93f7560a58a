/*
 * Implements the base behaviour of persistent objects, components, collections and pointer lists.
 * A component belongs to at most one owner, which frees it, finds it by name and passes insert and
 * remove notifications down its tree; components outside that tree can ask to be told of each
 * other's end. Collections own their items and gather changes into one Update per outermost
 * bracket. Lists hold bare pointers and report additions and removals through Notify, which is
 * where an owning list frees its objects. Throughout, an element is detached from its container
 * before it is freed, so that its destructor does not reach back into it.
 */
#include "platform/core/classes.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <string>
#include <unordered_map>

// Format fills the placeholders in order; SAssignError takes the source's class first and the
// destination's second.
const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SListCapacityError = "List capacity out of bounds (%d)";
const char* const SListCountError = "List count out of bounds (%d)";
const char* const SAssignError = "Cannot assign a %s to a %s";
const char* const SDuplicateName = "A component named %s already exists";
const char* const SInvalidName = "''%s'' is not a valid component name";
const char* const SRangeError = "Range check error";

// ---------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent* Source) {
  // Assignment is tried from both sides: a class that does not know Source lands here and lets
  // Source write itself into this object. If Source does not override AssignTo either, the call
  // ends in AssignError, which raises EConvertError.
  if (Source) Source->AssignTo(this);
  else AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  AnsiString from = Source ? Source->ClassName() : AnsiString("nil");
  throw EConvertError(Format(SAssignError, {from, ClassName()}));
}

AnsiString TPersistent::GetNamePath() {
  AnsiString s = ClassName();
  if (TPersistent* o = GetOwner()) {
    AnsiString owner = o->GetNamePath();
    // An owner with an empty path adds no prefix, so no path starts with a dot.
    if (!owner.empty()) s = owner + "." + s;
  }
  return s;
}

// ---------------------------------------------------------------------------------
// TComponent

namespace {

// An owner indexes its components' names once it holds this many; below, a scan is as
// quick and costs no memory.
constexpr size_t kNameIndexFrom = 32;

// Counts the names compared by FindComponent's scan; lookups answered by the index alone do not
// add to it.
int64_t g_nameComparisons = 0;

// Names compare without case, byte by byte as SameText does: the key is the name in
// upper case.
std::string NameKey(const AnsiString& AName) { return UpperCase(AName); }

}  // namespace

int64_t ComponentNameComparisons() { return g_nameComparisons; }

// Several components may share a name where a class lets them (ValidateRename): the
// lookup then answers the first of them in the owner's order, as the scan does.
struct TComponent::TNameIndex {
  // Holds plain pointers keyed by the upper-case name, so a component must be taken out before it
  // is renamed, removed or freed.
  std::unordered_multimap<std::string, TComponent*> Names;
};

void TComponent::IndexName(TComponent* AComponent) {
  // Unnamed components are left out; FindComponent answers null for an empty name before it looks
  // here.
  if (names_ && !AComponent->name_.empty()) names_->Names.emplace(NameKey(AComponent->name_), AComponent);
}

void TComponent::UnindexName(TComponent* AComponent) {
  if (!names_ || AComponent->name_.empty()) return;
  // The key is computed from the current name, so this has to run before name_ changes. Among
  // components sharing the name, only the entry with this very pointer is erased.
  auto [first, last] = names_->Names.equal_range(NameKey(AComponent->name_));
  for (auto it = first; it != last; ++it)
    if (it->second == AComponent) {
      names_->Names.erase(it);
      return;
    }
}

void TComponent::Publish(TPublisher<TComponent>& p) {
  p.Prop("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  p.Prop("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* AOwner) {
  if (!AOwner) return;
  // A constructor that throws runs no destructor: the owner's notification failing (out of
  // memory) left the freed component in its owner's list.
  try {
    // Runs while only the TComponent part of the object exists, so a Notification handler must not
    // rely on the derived class yet.
    AOwner->InsertComponent(this);
  } catch (...) {
    // owner_ is still null when validation refused the component, and then there is nothing to
    // undo. Remove is used because it sends no further notification.
    if (owner_) owner_->Remove(this);
    throw;
  }
}

TComponent::~TComponent() {
  BeforeDestructionOnce();
  // An override that does not hand on to this one still leaves no owned component behind.
  if (!destroyed_) TComponent::BeforeDestruction();
}

// The order matters: the whole tree is marked as being destroyed first, then partners are told
// while the owned components still exist, then those are freed, and last the owner lets go. The
// flag makes a second call do nothing.
void TComponent::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  Destroying();
  NotifyFreePartners();
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::NotifyFreePartners() {
  // Entries are taken from the back and the list is read afresh each time, because a partner's
  // Notification may itself remove entries from it.
  while (!freeNotifies_.empty()) {
    TComponent* partner = freeNotifies_.back();
    freeNotifies_.pop_back();
    auto& back = partner->freeNotifies_;
    // The partner's link back is cut before it is told, so it keeps no pointer to this component
    // when it is freed in turn.
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    partner->Notification(this, opRemove);
  }
}

void TComponent::Destroying() {
  // Stops the recursion at a branch that is marked already.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    // The running notification walks are told before the list shrinks, as in Remove.
    walks_.Left(components_, c);
    components_.pop_back();
    UnindexName(c);
    // With no owner set, the component's own destruction does not call RemoveComponent on this
    // one. Owned components go in reverse order of the list.
    c->owner_ = nullptr;
    c->Free();
  }
}

TComponent* TComponent::Components(int i) const {
  if (i < 0 || i >= ComponentCount()) throw EListError(Format(SListIndexError, {i}));
  return components_[i];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& v = owner_->components_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TComponent::SetComponentIndex(int i) {
  if (!owner_) return;
  auto& v = owner_->components_;
  int cur = ComponentIndex();
  if (cur < 0) return;
  // Clamped to the positions that exist: among four components, 9 becomes 3 and -2 becomes 0. The
  // name index needs no update, since FindComponent goes to the list for the order of shared
  // names.
  i = std::clamp(i, 0, static_cast<int>(v.size()) - 1);
  v.erase(v.begin() + cur);
  v.insert(v.begin() + i, this);
}

void TComponent::Insert(TComponent* AComponent) {
  components_.push_back(AComponent);
  AComponent->owner_ = this;
  // With the 32nd component the index is built from the whole list, which already holds the new
  // one. It stays in use when the count later falls below that.
  if (names_) {
    IndexName(AComponent);
  } else if (components_.size() >= kNameIndexFrom) {
    names_ = std::make_unique<TNameIndex>();
    for (TComponent* c : components_) IndexName(c);
  }
}

void TComponent::Remove(TComponent* AComponent) {
  // Needs the component's name and must precede the erase, or the index would keep a pointer to a
  // component that has left.
  UnindexName(AComponent);
  AComponent->owner_ = nullptr;
  walks_.Left(components_, AComponent);
  components_.erase(std::remove(components_.begin(), components_.end(), AComponent), components_.end());
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Both checks come before the old owner is left, so a refused component stays where it was. The
  // empty current name makes the duplicate check run for any named component.
  ValidateInsert(AComponent);
  ValidateRename(AComponent, AnsiString(), AComponent->name_);
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  Insert(AComponent);
  // The design state is passed on when it is set here; a component inserted elsewhere keeps its
  // own.
  if (state_.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Sent while the component is still in the list, so it receives the notice as well, along with
  // its siblings.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

TComponent* TComponent::FindComponent(const AnsiString& AName) const {
  if (AName.empty()) return nullptr;
  if (names_) {
    auto [first, last] = names_->Names.equal_range(NameKey(AName));
    // The index settles the usual cases: no entry means no such component, one entry is the
    // answer. Only several entries fall through to the scan, as the multimap does not keep the
    // owner's order.
    if (first == last) return nullptr;
    if (std::next(first) == last) return first->second;
    // A shared name: the first in the owner's order, as the scan finds it.
  }
  for (TComponent* c : components_) {
    ++g_nameComparisons;
    if (SameText(c->name_, AName)) return c;
  }
  return nullptr;
}

void TComponent::ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName) {
  // A change of case only, such as Edit1 to EDIT1, passes without a search. Without a component,
  // as for one that has no owner, nothing is checked.
  if (AComponent && !NewName.empty() && !SameText(CurName, NewName)) {
    TComponent* other = FindComponent(NewName);
    if (other && other != AComponent) throw EComponentError(Format(SDuplicateName, {NewName}));
  }
}

void TComponent::SetName(const AnsiString& NewName) {
  // Compared exactly, so a change of case is still carried out. Every check that can raise comes
  // before the name or the index is touched.
  if (name_ == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName)) throw EComponentError(Format(SInvalidName, {NewName}));
  if (owner_) owner_->ValidateRename(this, name_, NewName);
  else ValidateRename(nullptr, name_, NewName);
  // Taken out under the old name and entered under the new one; the key comes from name_, so the
  // assignment has to stand between the two calls.
  if (owner_) owner_->UnindexName(this);
  name_ = NewName;
  if (owner_) owner_->IndexName(this);
}

void TComponent::SetSubComponent(bool sub) { SetStyle(csSubComponent, sub); }

void TComponent::SetDesigning(bool on, bool children) {
  SetState(csDesigning, on);
  if (children)
    for (TComponent* c : components_) c->SetDesigning(on, true);
}

// The link is entered on both sides, so whichever component goes first tells the other. Each side
// is searched first, which keeps repeated calls from adding duplicates.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
    freeNotifies_.push_back(AComponent);
  auto& back = AComponent->freeNotifies_;
  if (std::find(back.begin(), back.end(), this) == back.end()) back.push_back(this);
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent), freeNotifies_.end());
  auto& back = AComponent->freeNotifies_;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // A component that is going needs no link any more, so both ends are cut before the news travels
  // down to the owned components.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // A notified component may free others, or this one.
  WalkNotified(walks_, components_, [&](TComponent* c) { c->Notification(AComponent, Operation); });
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

// ---------------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* ACollection) { SetCollection(ACollection); }

TCollectionItem::~TCollectionItem() {
  BeforeDestructionOnce();
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::BeforeDestruction() {
  // RemoveItem clears collection_, so the same check in the destructor then finds nothing left to
  // do.
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (collection_ == Value) return;
  // collection_ itself is set by RemoveItem and InsertItem, so an item is in one collection at
  // most and each side's list agrees with it.
  if (collection_) collection_->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& v = collection_->items_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur >= 0 && cur != Value) {
    collection_->MoveItem(this, Value);
    // Moving one item shifts others as well, hence the report for all items. An item without a
    // collection has index -1 and is left alone.
    Changed(true);
  }
}

AnsiString TCollectionItem::DisplayName() { return ClassName(); }
void TCollectionItem::SetDisplayName(const AnsiString&) { Changed(false); }

// The path names the position and not the class: the third item of a collection whose path is
// Grid.Columns is Grid.Columns[2].
AnsiString TCollectionItem::GetNamePath() {
  if (collection_) return collection_->GetNamePath() + "[" + IntToStr(Index()) + "]";
  return ClassName();
}

TPersistent* TCollectionItem::GetOwner() { return collection_; }

void TCollectionItem::Changed(bool AllItems) {
  // A null argument stands for the whole collection. A report made while updates are locked is
  // dropped here; EndUpdate makes up for it with one for all items.
  if (collection_ && !collection_->update_.Locked()) collection_->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TClass ItemClass) : itemClass_(ItemClass) {}

TCollection::~TCollection() {
  BeforeDestructionOnce();
  if (!items_.empty()) TCollection::BeforeDestruction();
}

void TCollection::BeforeDestruction() {
  // No notifications while the collection itself goes.
  update_.Begin();
  while (!items_.empty()) {
    TCollectionItem* it = items_.back();
    items_.pop_back();
    // Detached first, so the item's destruction does not come back through RemoveItem and raises
    // no notifications.
    it->collection_ = nullptr;
    it->Free();
  }
}

TCollectionItem* TCollection::Add() {
  TObject* o;
  {
    // The item's constructor enters it through InsertItem, which stays silent while this flag is
    // set. The flag is reset even when the constructor throws.
    adding_ = true;
    auto done = Finally([&] { adding_ = false; });
    o = itemClass_->NewInstance(this);
  }
  auto* item = static_cast<TCollectionItem*>(o);
  // Told only now, when the item is whole.
  Notify(item, cnAdded);
  Changed();
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  TCollectionItem* item = Add();
  // The item is appended and then moved, with the bracket joining both into one Update. In a
  // collection of three, Insert(0) adds at 3 and moves to 0; positions out of range are clamped by
  // MoveItem.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* item = Items(Index);
  Notify(item, cnDeleting);
  // Freeing the item takes it out through RemoveItem, so cnExtracting follows the cnDeleting sent
  // above.
  item->Free();
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  // The loop ends because freeing an item removes it from items_.
  while (!items_.empty()) {
    TCollectionItem* item = items_.back();
    Notify(item, cnDeleting);
    item->Free();
  }
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, {Index}));
  return items_[Index];
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* i : items_)
    if (i->id_ == ID) return i;
  return nullptr;
}

void TCollection::BeginUpdate() { update_.Begin(); }

void TCollection::EndUpdate() {
  update_.End();
  // Does nothing while an outer bracket is still open, so nested updates report once at the end.
  Changed();
}

void TCollection::Changed() {
  if (!update_.Locked()) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // The present items are freed and new ones made by Add, each copying its counterpart; the
  // bracket leaves a single Update.
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  Clear();
  for (TCollectionItem* i : src->items_) Add()->Assign(i);
}

AnsiString TCollection::GetNamePath() {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  AnsiString s = owner->GetNamePath();
  if (s.empty()) return ClassName();
  // The owner's property that holds this collection.
  for (const TPropInfo* p : GetPropList(owner->ClassType()))
    if (p->Kind == tkClass && !p->IsReference && p->Get && p->Get(owner).Obj == this) return s + "." + p->Name;
  return s;
}

void TCollection::InsertItem(TCollectionItem* Item) {
  items_.push_back(Item);
  Item->collection_ = this;
  // Ids are handed out by counting up and stay with the item when it moves, whereas its index
  // changes.
  Item->id_ = nextId_++;
  SetItemName(Item);
  if (!adding_) {
    Notify(Item, cnAdded);
    Changed();
  }
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  Notify(Item, cnExtracting);
  // Searched again because Notify may have changed the list and made the earlier iterator invalid.
  items_.erase(std::find(items_.begin(), items_.end(), Item));
  Item->collection_ = nullptr;
  Changed();
}

void TCollection::MoveItem(TCollectionItem* Item, int NewIndex) {
  auto it = std::find(items_.begin(), items_.end(), Item);
  if (it == items_.end()) return;
  items_.erase(it);
  // Clamped after the erase, when the size is the last valid target: of four items three remain,
  // so 9 becomes 3 and the item goes to the end.
  NewIndex = std::clamp(NewIndex, 0, static_cast<int>(items_.size()));
  items_.insert(items_.begin() + NewIndex, Item);
}

// ---------------------------------------------------------------------------------
// TList

TList::~TList() { TList::Clear(); }

void TList::Error(const char* Msg, int Data) { throw EListError(Format(Msg, {Data})); }

void ListIndexError(int Index) { TList::Error(SListIndexError, Index); }

void* TList::Get(int Index) const {
  CheckListIndex(Index, Count());
  return items_[Index];
}

int TList::Add(void* Item) {
  items_.push_back(Item);
  // Null entries are allowed but cause no notification, here and in the other methods that add or
  // delete.
  if (Item) Notify(Item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
  items_.insert(items_.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(int Index) {
  void* p = Get(Index);
  items_.erase(items_.begin() + Index);
  // Told after the erase, so the handler sees a list that no longer holds the item.
  if (p) Notify(p, lnDeleted);
}

int TList::Remove(void* Item) {
  int i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

void* TList::Extract(void* Item) {
  int i = IndexOf(Item);
  if (i < 0) return nullptr;
  void* p = items_[i];
  items_.erase(items_.begin() + i);
  // Reported as extracted, not deleted: an owning list does not free the object, and the caller
  // takes it over.
  Notify(p, lnExtracted);
  return p;
}

int TList::IndexOf(const void* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
  items_.shrink_to_fit();
}

void TList::Exchange(int Index1, int Index2) {
  // The two calls are there for their range checks; the swap below has none.
  Get(Index1);
  Get(Index2);
  std::swap(items_[Index1], items_[Index2]);
}

void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  void* p = Get(CurIndex);
  // Checked before the erase, so a bad target leaves the list as it was. NewIndex is the final
  // position: moving A from 0 to 2 in A, B, C, D gives B, C, A, D.
  if (NewIndex < 0 || NewIndex >= Count()) Error(SListIndexError, NewIndex);
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, p);
}

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(TListSortCompare Compare) {
  // The framework sorts with an unstable quicksort; a stable sort gives the same
  // order wherever the comparison decides.
  std::stable_sort(items_.begin(), items_.end(), [Compare](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::Assign(TList* Source) {
  Clear();
  // Pointers are copied, not the objects, and each one is reported through Add.
  for (void* p : Source->items_) Add(p);
}

void TList::SetCount(int NewCount) {
  if (NewCount < 0) Error(SListCountError, NewCount);
  while (Count() > NewCount) Delete(Count() - 1);
  // Shrinking went through Delete, so each entry that was not null has been reported; growing
  // fills with nulls, which are not.
  items_.resize(NewCount, nullptr);
}

void TList::SetCapacity(int NewCapacity) {
  if (NewCapacity < Count()) Error(SListCapacityError, NewCapacity);
  items_.reserve(NewCapacity);
}

void TList::SetItems(int Index, void* Item) {
  void* old = Get(Index);
  // Storing the same pointer again must do nothing, or an owning list would free the object it
  // still holds.
  if (old == Item) return;
  items_[Index] = Item;
  if (old) Notify(old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

void TObjectList::Notify(void* Ptr, TListNotification Action) {
  // Replacing, deleting and clearing all arrive here as lnDeleted; lnExtracted leaves the object
  // alive.
  if (ownsObjects_ && Action == lnDeleted) static_cast<TObject*>(Ptr)->Free();
}

// ---------------------------------------------------------------------------------
// TInterfaceList

int TInterfaceList::IndexOf(const IInterface* Item) const {
  // One object can be reached through differing interface pointers, so identities are compared
  // instead of the pointers.
  const void* identity = InterfaceIdentity(Item);
  for (int i = 0; i < Count(); ++i)
    if (InterfaceIdentity(Items(i)) == identity) return i;
  return -1;
}

int TInterfaceList::Remove(const IInterface* Item) {
  const int i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}
