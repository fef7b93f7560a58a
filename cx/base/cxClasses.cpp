/*
 * Implements the non-visual groundwork of the control library: class lookup by ancestry, width
 * sharing, weak links, a recent-items list, text replacement and delayed freeing. Links,
 * replacements and delayed freeing rest on file-level globals that are created on first use. The
 * link controller goes with the last link, the others when the unit ends. A dying TcxComponent
 * clears the weak links to itself, while components waiting to be freed are tracked through free
 * notifications, so neither mechanism keeps a pointer to a dead component.
 */
#include "cx/base/cxClasses.h"

#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------
// TcxComponent

TcxComponent::~TcxComponent() {
  BeforeDestructionOnce();
  // From here on, a method still running on this component can see through its link that the
  // object is gone.
  ClearObjectLinks(this);
}

void TcxComponent::BeforeDestruction() {
  if (!IsDestroying()) Destroying();
  TComponent::BeforeDestruction();
}

void TcxComponent::Loaded() {
  TComponent::Loaded();
  SyncFakeComponentLinks();
}

void TcxComponent::SyncFakeComponentLinks() {
  if (!InDesignMode() || IsDestroying() || !Owner()) return;
  // Every slot is rewritten: two collected components fill slots 0 and 1 and set slot 2 to null,
  // and a fourth would be left out.
  TOwned<TList> links(new TList);
  CollectFakeComponentLinks(links.get());
  for (int i = 0; i < FakeComponentLinkCount; ++i)
    AssignFakeComponentLink(i, i < links->Count() ? static_cast<TComponent*>(links->Items(i)) : nullptr);
}

void TcxComponent::AssignFakeComponentLink(int Index, TComponent* AComponent) {
  if (Index >= 0 && Index < FakeComponentLinkCount) fakeLinks_[Index] = AComponent;
}

void TcxComponent::Publish(TPublisher<TcxComponent>& p) {
  p.Reference("FakeComponentLink1", &TcxComponent::FakeComponentLink1, &TcxComponent::SetFakeComponentLink1);
  p.Reference("FakeComponentLink2", &TcxComponent::FakeComponentLink2, &TcxComponent::SetFakeComponentLink2);
  p.Reference("FakeComponentLink3", &TcxComponent::FakeComponentLink3, &TcxComponent::SetFakeComponentLink3);
}

// ---------------------------------------------------------------------------------
// TcxObjectList

void TcxObjectList::Clear() {
  // While this loop runs, the list still holds the entries already freed, so an item's destructor
  // must not walk it.
  for (int i = 0; i < Count(); ++i) FreeObject(Items(i));
  TList::Clear();
}

// ---------------------------------------------------------------------------------
// TcxRegisteredClassList

void TcxRegisteredClassList::Clear() { items_.clear(); }

const TcxRegisteredClassListItemData& TcxRegisteredClassList::Items(int Index) const { return ListItem(items_, Index); }

// Scans from the most specific end. With keys A and C registered, where C descends from B and B
// from A, looking for B first notes C at index 1, then matches A and answers true with 0. Without
// A it answers false with the index of C, which RegisterPair uses as the place to insert.
bool TcxRegisteredClassList::LocateClass(TClass AClass, int& Index) {
  for (int i = Count() - 1; i >= 0; --i) {
    const TClass key = items_[static_cast<size_t>(i)].KeyClass;
    if (AClass->InheritsFrom(key)) {
      Index = i;
      return true;
    }
    if (key->InheritsFrom(AClass)) Index = i;
  }
  return false;
}

TClass TcxRegisteredClassList::LookupRegisteredClass(TClass AItemClass) {
  int index = -1;
  return LocateClass(AItemClass, index) ? items_[static_cast<size_t>(index)].RegisteredClass : nullptr;
}

void TcxRegisteredClassList::RegisterPair(TClass AItemClass, TClass ARegisteredClass) {
  const TcxRegisteredClassListItemData pair{AItemClass, ARegisteredClass};
  int index = -1;
  // The pair goes right after its nearest ancestor, at the end when it is related to nothing, or
  // before its first descendant. Registering B among A and C gives A, B, C. A key registered twice
  // lands after its older entry, so lookups find the newer one.
  if (LocateClass(AItemClass, index)) items_.insert(items_.begin() + index + 1, pair);
  else if (index == -1) items_.push_back(pair);
  else items_.insert(items_.begin() + index, pair);
}

void TcxRegisteredClassList::UnregisterPair(TClass AItemClass, TClass ARegisteredClass) {
  // Going backwards keeps the indexes still to be visited valid after an erase. Both classes must
  // match, so other pairs with the same key stay.
  for (int i = Count() - 1; i >= 0; --i) {
    const TcxRegisteredClassListItemData& d = items_[static_cast<size_t>(i)];
    if (d.KeyClass == AItemClass && d.RegisteredClass == ARegisteredClass) items_.erase(items_.begin() + i);
  }
}

// ---------------------------------------------------------------------------------
// TcxRegisteredClasses

TClass TcxRegisteredClasses::Items(int Index) const { return ListItem(items_, Index).Class; }

const AnsiString& TcxRegisteredClasses::Descriptions(int Index) const { return ListItem(items_, Index).Description; }

int TcxRegisteredClasses::IndexOfClass(TClass AClass) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].Class == AClass) return i;
  return -1;
}

void TcxRegisteredClasses::AddClass(TClass AClass, const AnsiString& ADescription) {
  // The first description wins; adding the class again with another text changes nothing.
  if (IndexOfClass(AClass) >= 0) return;
  items_.push_back({ADescription, AClass});
  if (registerClasses_) RegisterClass(AClass);
}

TClass TcxRegisteredClasses::FindByClassName(const AnsiString& AClassName) const {
  for (const TItem& item : items_)
    if (item.Class->ClassName() == AClassName) return item.Class;
  return nullptr;
}

// ---------------------------------------------------------------------------------
// TcxAutoWidthObject

TcxAutoWidthObject::TcxAutoWidthObject(int ACount) { items_.SetCapacity(ACount); }

TcxAutoWidthObject::~TcxAutoWidthObject() { Clear(); }

TcxAutoWidthItem* TcxAutoWidthObject::NewItem() {
  auto* item = new TcxAutoWidthItem;
  items_.Add(item);
  return item;
}

int TcxAutoWidthObject::Width() const {
  int w = 0;
  for (int i = 0; i < Count(); ++i) w += Items(i)->Width;
  return w;
}

void TcxAutoWidthObject::Clear() {
  for (int i = 0; i < Count(); ++i) Items(i)->Free();
  items_.Clear();
}

// Fixed items take their width off the top. Each pass then pins the items whose share does not
// exceed their minimum and leaves the remainder to the others, until a pass pins nothing and a
// final one hands out the shares. With 100 available, two widths of 50 and minimums of 70 and 0,
// the first item is pinned at 70, and the second gets the remaining 30.
void TcxAutoWidthObject::Calculate() {
  int restAvailable = AvailableWidth;
  int restWidth = Width();
  for (int i = 0; i < Count(); ++i) {
    TcxAutoWidthItem* item = Items(i);
    if (!item->Fixed) continue;
    item->AutoWidth = item->Width;
    restAvailable -= item->Width;
    restWidth -= item->Width;
  }
  bool finalPass = false;
  bool clamped;
  do {
    // Frozen for the pass, because pinning an item changes both rest values while later shares
    // must still be worked out on the same basis.
    const int avail = restAvailable, total = restWidth;
    // The width of the undecided items passed so far. Each share is the difference of two rounded
    // running totals: three items of width 1 in 100 give totals of 33, 67 and 100, thus shares of
    // 33, 34 and 33.
    int acc = 0;
    clamped = false;
    for (int i = 0; i < Count(); ++i) {
      TcxAutoWidthItem* item = Items(i);
      if (item->AutoWidth != -1) continue;
      // Cumulative rounding: the shares add up to avail exactly.
      const int share = MulDiv(acc + item->Width, avail, total) - MulDiv(acc, avail, total);
      if (finalPass) {
        item->AutoWidth = share;
      } else if (item->MinWidth >= share) {
        item->AutoWidth = item->MinWidth;
        restAvailable -= item->MinWidth;
        restWidth -= item->Width;
        clamped = true;
      }
      acc += item->Width;
    }
    // A pass without pinning switches the final pass on; the final pass pins nothing either, so it
    // switches the flag off again and the loop ends.
    if (!clamped) finalPass = !finalPass;
  } while (restWidth != 0 && (clamped || finalPass));
}

// ---------------------------------------------------------------------------------
// Object links

namespace {

class TcxObjectLinkController : public TObject {
  BRI_CLASS(TcxObjectLinkController, TObject)
 public:
  TList Links;
};

TcxObjectLinkController* g_linkController = nullptr;
int g_linkCount = 0;

}  // namespace

TcxObjectLink* CreateObjectLink(TObject* AObject) {
  ++g_linkCount;
  if (!g_linkController) g_linkController = new TcxObjectLinkController;
  auto* link = new TcxObjectLink;
  link->Ref = AObject;
  g_linkController->Links.Add(link);
  return link;
}

void ReleaseObjectLink(TcxObjectLink* ALink) {
  if (!ALink) return;
  // ClearObjectLinks takes a link off the list when it sets Ref to null, so there is nothing to
  // remove for such a link.
  if (ALink->Ref && g_linkController) g_linkController->Links.Remove(ALink);
  ALink->Free();
  // Cleared links still count until their holders release them, so the controller outlives the
  // objects it tracked.
  if (--g_linkCount == 0) FreeAndNil(g_linkController);
}

void ClearObjectLinks(TObject* AObject) {
  if (!g_linkController) return;
  TList& links = g_linkController->Links;
  // Backwards, because Delete moves the later links down and a forward loop would skip one.
  for (int i = links.Count() - 1; i >= 0; --i) {
    auto* link = static_cast<TcxObjectLink*>(links.Items(i));
    if (link->Ref != AObject) continue;
    link->Ref = nullptr;
    links.Delete(i);
  }
}

int ObjectLinkCount() { return g_linkCount; }

// ---------------------------------------------------------------------------------
// Free notification

void TcxFreeNotificator::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && OnFreeNotification) OnFreeNotification(this, AComponent);
}

// ATarget is the component being watched and AComponent the one told of its death. The order is
// easy to swap.
void SubscribeFreeNotification(TComponent* AComponent, TComponent* ATarget) {
  if (ATarget) ATarget->FreeNotification(AComponent);
}

void UnsubscribeFreeNotification(TComponent* AComponent, TComponent* ATarget) {
  if (ATarget) ATarget->RemoveFreeNotification(AComponent);
}

// ---------------------------------------------------------------------------------
// Most-recently-used list

bool TcxMRUItem::SameAs(TcxMRUItem*) { AbstractError(); }

TcxMRUItems::~TcxMRUItems() { ClearItems(); }

void TcxMRUItems::SetMaxCount(int Value) {
  if (Value < 0) Value = 0;
  if (maxCount_ == Value) return;
  maxCount_ = Value;
  // Zero means no limit, so it must not reach TrimToCount, which would empty the list.
  if (maxCount_ > 0) TrimToCount(maxCount_);
}

int TcxMRUItems::IndexOf(TcxMRUItem* AItem) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->SameAs(AItem)) return i;
  return -1;
}

void TcxMRUItems::AddItem(TcxMRUItem* AItem) {
  // The match is by SameAs, so the entry found may be a different object from AItem.
  const int i = IndexOf(AItem);
  if (i < 0) {
    items_.Insert(0, AItem);
    // Only an insertion can exceed the limit. With a limit of 3 and entries c, b, a, adding d
    // gives d, c, b, a, and a is freed.
    if (maxCount_ > 0) TrimToCount(maxCount_);
  } else {
    items_.Move(i, 0);
    // The entry itself, added again, only moves: freeing it would leave the list
    // holding a freed entry.
    if (Items(0) != AItem) AItem->Free();
  }
}

void TcxMRUItems::DeleteItem(int Index) {
  TcxMRUItem* item = Items(Index);
  // Taken out before it is freed, so that the list never holds a dead entry while the destructor
  // runs.
  items_.Delete(Index);
  item->Free();
}

void TcxMRUItems::ClearItems() {
  for (int i = Count() - 1; i >= 0; --i) DeleteItem(i);
}

void TcxMRUItems::TrimToCount(int ACount) {
  for (int i = Count() - 1; i >= ACount; --i) DeleteItem(i);
}

// ---------------------------------------------------------------------------------
// Functions

bool MemoryStreamsEqual(TMemoryStream* AStream1, TMemoryStream* AStream2) {
  const int64_t size = AStream1->Size();
  if (size != AStream2->Size()) return false;
  // Two empty streams are equal without a look at Memory: memcmp must not be given a null pointer,
  // even for a length of 0.
  return size == 0 || std::memcmp(AStream1->Memory(), AStream2->Memory(), static_cast<size_t>(size)) == 0;
}

namespace {

// Nothing in the library fills these; a program may (AddResStringReplacement).
TStringList* g_sourceTexts = nullptr;
// Runs parallel to g_sourceTexts: the replacement for a text stands at the same index, so neither
// list may be sorted or changed alone.
TStringList* g_replacementTexts = nullptr;

}  // namespace

void ReplaceByTranslation(const AnsiString& AText, AnsiString& AResult) {
  AResult = AText;
  if (!g_sourceTexts) return;
  const int i = g_sourceTexts->IndexOf(AText);
  if (i >= 0) AResult = g_replacementTexts->Strings(i);
}

AnsiString GetTranslatedResString(PResStringRec AResString) {
  AnsiString result;
  ReplaceByTranslation(LoadResString(AResString), result);
  return result;
}

void AddResStringReplacement(const AnsiString& ASource, const AnsiString& AReplacement) {
  if (!g_sourceTexts) {
    g_sourceTexts = new TStringList;
    g_replacementTexts = new TStringList;
  }
  const int i = g_sourceTexts->IndexOf(ASource);
  if (i >= 0) {
    // Overwritten in place, which keeps the two lists aligned and leaves one entry for each source
    // text.
    g_replacementTexts->SetStrings(i, AReplacement);
    return;
  }
  g_sourceTexts->Add(ASource);
  g_replacementTexts->Add(AReplacement);
}

// ---------------------------------------------------------------------------------
// Deferred release

namespace {

// Keeps the released components and hears when one of them goes early, and when the
// application goes: what waits goes with it, while the windows are still there.
class TcxReleasedComponents : public TComponent {
  BRI_CLASS(TcxReleasedComponents, TComponent)
 public:
  TcxReleasedComponents() : TComponent(nullptr) {}
  std::vector<TComponent*> Pending;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Dropped first, so that the component now being destroyed is not freed a second time.
    std::erase(Pending, AComponent);
    if (AComponent == Application) cxFreeReleasedComponents();
  }
};

TcxReleasedComponents* g_released = nullptr;

}  // namespace

void cxReleaseComponent(TComponent* AComponent) {
  if (!AComponent) return;
  if (!g_released) g_released = new TcxReleasedComponents;
  auto& pending = g_released->Pending;
  // A component released twice must wait only once, or it would be freed twice.
  if (std::find(pending.begin(), pending.end(), AComponent) != pending.end()) return;
  // One piece of idle work frees all that were released meanwhile.
  if (pending.empty()) DeferIdleWork([] { cxFreeReleasedComponents(); });
  pending.push_back(AComponent);
  // If its owner frees the component before the idle work runs, this notification removes it from
  // Pending.
  AComponent->FreeNotification(g_released);
  if (Application) Application->FreeNotification(g_released);
}

void cxFreeReleasedComponents() {
  // Pending is read afresh on each turn, since freeing one component may release further ones or,
  // through Notification, remove others that wait. An iterator would not survive that.
  while (g_released && !g_released->Pending.empty()) {
    TComponent* c = g_released->Pending.back();
    // Removed and unsubscribed before the Free, so a nested call made from the destructor cannot
    // pick the same component again.
    g_released->Pending.pop_back();
    c->RemoveFreeNotification(g_released);
    c->Free();
  }
}

int cxReleasedComponentCount() { return g_released ? static_cast<int>(g_released->Pending.size()) : 0; }

// ---------------------------------------------------------------------------------
// Start-up

namespace {

void InitCxClasses() {
  StartClassGroup(TCanvas::StaticClass());
  GroupDescendentsWith(TcxComponent::StaticClass(), TCanvas::StaticClass());
}

void DoneCxClasses() {
  // The null left behind is what the functions above take for nothing there, so a later count
  // answers 0 and a text comes back unreplaced.
  FreeAndNil(g_released);
  FreeAndNil(g_sourceTexts);
  FreeAndNil(g_replacementTexts);
}

BRI_REGISTER_UNIT({1}, {"cxClasses", &InitCxClasses, &DoneCxClasses});
// Started after every other unit, so ended before them: a released control is freed
// while the units it uses are still there.
BRI_REGISTER_UNIT({1000}, {"cxReleasedComponents", nullptr, &cxFreeReleasedComponents});

}  // namespace
