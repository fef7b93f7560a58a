// The edit repository with its items, the registry of properties classes and the
// small routines the editor units share.
#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxEdit.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

namespace {

// Both globals start null, are made by their getters on first request and are freed together by
// FreeEditRepositoryAndRegistry.
TcxEditRepository* g_defaultRepository = nullptr;
TcxRegisteredClasses* g_propertiesRegistry = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------
// TcxEditRepositoryItem

TcxEditRepositoryItem::TcxEditRepositoryItem(TComponent* AOwner) : TComponent(AOwner) {}

// The properties object is made on the first call, from the class GetPropertiesClass answers. Its
// change event is hooked up here, so later changes reach the item's listeners through
// PropertiesChanged.
TcxCustomEditProperties* TcxEditRepositoryItem::Properties() {
  if (!properties_) {
    properties_ = As<TcxCustomEditProperties>(GetPropertiesClass()->NewInstance(this));
    properties_->OnPropertiesChanged = TNotifyEvent(this, &TcxEditRepositoryItem::PropertiesChanged);
  }
  return properties_;
}

// The flag is set before anyone is told, so a nested or second call skips the farewell round and
// goes straight to the inherited part.
void TcxEditRepositoryItem::BeforeDestruction() {
  if (!destroying_) {
    destroying_ = true;
    // Listeners told of the removal see the item going.
    Destroying();
    // From the last listener: each may leave the list, or free others, while it is told.
    WalkNotified(
        WalkGuard(), listeners_,
        [this](IInterface* i) {
          if (auto* l = dynamic_cast<IcxRepositoryItemListener*>(i)) l->ItemRemoved(this);
        },
        woLastToFirst);
    // The item leaves its repository after the round, so a listener can still reach the repository
    // from within ItemRemoved.
    SetRepository(nullptr);
  }
  TComponent::BeforeDestruction();
}

TcxEditRepositoryItem::~TcxEditRepositoryItem() {
  // The farewell comes before the properties are freed, because a listener may still read them in
  // ItemRemoved.
  BeforeDestructionOnce();
  FreeAndNil(properties_);
}

// Keeps the item's pointer and the repository's list in step: it leaves the old list before
// joining the new one. Null just detaches, and the IndexOf test prevents a double entry.
void TcxEditRepositoryItem::SetRepository(TcxEditRepository* Value) {
  if (repository_ == Value) return;
  if (repository_) repository_->items_.Remove(this);
  repository_ = Value;
  if (repository_ && repository_->items_.IndexOf(this) < 0) repository_->items_.Add(this);
}

void TcxEditRepositoryItem::PropertiesChanged(TObject* /*Sender*/) {
  WalkNotified(
      WalkGuard(), listeners_,
      [this](IInterface* i) {
        if (auto* l = dynamic_cast<IcxRepositoryItemListener*>(i)) l->PropertiesChanged(this);
      },
      woLastToFirst);
}

// Null and already listed listeners are ignored, so one RemoveListener call is enough to undo any
// number of adds.
void TcxEditRepositoryItem::AddListener(IcxRepositoryItemListener* AListener) {
  if (AListener && listeners_.IndexOf(AListener) < 0) listeners_.Add(AListener);
}

void TcxEditRepositoryItem::RemoveListener(IcxRepositoryItemListener* AListener) {
  const int i = listeners_.IndexOf(AListener);
  if (i < 0) return;
  // The walk guard must hear of the departure while index i still names this listener; after the
  // Delete it would name a neighbour or nothing.
  WalkGuard().Left(listeners_, listeners_.Items(i));
  listeners_.Delete(i);
}

void TcxEditRepositoryItem::ReadState(TComponent* ReaderParent) {
  TComponent::ReadState(ReaderParent);
  // While loading, this is where the item joins its repository, since SetParentComponent does
  // nothing in that state.
  if (auto* r = dynamic_cast<TcxEditRepository*>(ReaderParent)) SetRepository(r);
}

TComponent* TcxEditRepositoryItem::GetParentComponent() const { return repository_; }

void TcxEditRepositoryItem::SetParentComponent(TComponent* Value) {
  if (ComponentState().Contains(csLoading)) return;
  SetRepository(Value ? As<TcxEditRepository>(Value) : nullptr);
}

void TcxEditRepositoryItem::Publish(TPublisher<TcxEditRepositoryItem>& p) {
  p.Object("Properties", &TcxEditRepositoryItem::Properties);
  p.Event("PropertiesEvents", &TcxEditRepositoryItem::PropertiesEvents);
}

// ---------------------------------------------------------------------------------
// TcxEditRepository

void TcxEditRepository::BeforeDestruction() {
  // The loop ends because a freed item removes itself from items_ through SetRepository(nullptr).
  // Last() is read afresh on every pass, so an item that takes others with it does no harm to the
  // loop.
  if (!destroying_) {
    destroying_ = true;
    // Items of other owners go too; each leaves the list as it is freed.
    while (items_.Count() > 0) static_cast<TcxEditRepositoryItem*>(items_.Last())->Free();
  }
  TComponent::BeforeDestruction();
}

TcxEditRepositoryItem* TcxEditRepository::CreateItem(TClass ARepositoryItemClass) {
  return CreateItemEx(ARepositoryItemClass, this);
}

// Owner and repository are independent: AOwner is handed to the constructor, while SetRepository
// puts the item in this list. CreateItem uses the repository for both.
TcxEditRepositoryItem* TcxEditRepository::CreateItemEx(TClass ARepositoryItemClass, TComponent* AOwner) {
  auto* item = As<TcxEditRepositoryItem>(ARepositoryItemClass->NewInstance(AOwner));
  item->SetRepository(this);
  return item;
}

void TcxEditRepository::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (int i = 0; i < items_.Count(); ++i) {
    TcxEditRepositoryItem* item = Items(i);
    // Items owned by something other than Root are in the list but are not reported as its
    // children.
    if (item->Owner() == Root) Proc(item);
  }
}

TcxEditRepository* GetDefaultEditRepository() {
  // The repository has no owner, so it lives until FreeEditRepositoryAndRegistry.
  if (!g_defaultRepository) g_defaultRepository = new TcxEditRepository(nullptr);
  return g_defaultRepository;
}

TcxRegisteredClasses* GetEditPropertiesRegistry() {
  if (!g_propertiesRegistry) g_propertiesRegistry = new TcxRegisteredClasses(false);
  return g_propertiesRegistry;
}

// FreeAndNil also clears the pointers, so a getter called afterwards makes a new object instead of
// answering a dangling one.
void FreeEditRepositoryAndRegistry() {
  FreeAndNil(g_propertiesRegistry);
  FreeAndNil(g_defaultRepository);
}

// ---------------------------------------------------------------------------------
// Shared routines

TShiftState MouseButtonToShiftState(TMouseButton AButton) {
  // Any button other than left or right counts as the middle one.
  switch (AButton) {
    case mbLeft: return TShiftState{ssLeft};
    case mbRight: return TShiftState{ssRight};
    default: return TShiftState{ssMiddle};
  }
}

// Codes 1, 2 and 3 mean left, right and middle; any other code gives the empty set.
TShiftState StateCodeToShiftState(Byte AStateCode) {
  switch (AStateCode) {
    case 1: return TShiftState{ssLeft};
    case 2: return TShiftState{ssRight};
    case 3: return TShiftState{ssMiddle};
    default: return TShiftState{};
  }
}

// Builds the key flags that mouse messages carry in wParam: Ctrl with the left button gives 8 | 1
// = 9. Other shift states, such as Alt, have no flag here and are dropped.
WORD ShiftStateToMouseKeys(TShiftState AShift) {
  WORD keys = 0;
  if (AShift.Contains(ssShift)) keys |= MK_SHIFT;
  if (AShift.Contains(ssCtrl)) keys |= MK_CONTROL;
  if (AShift.Contains(ssLeft)) keys |= MK_LBUTTON;
  if (AShift.Contains(ssRight)) keys |= MK_RBUTTON;
  if (AShift.Contains(ssMiddle)) keys |= MK_MBUTTON;
  return keys;
}

// Width and height are taken separately: {10, 40} with {30, 20} becomes {30, 40}, a size neither
// one had.
void MaxSize(TSize& ASize, const TSize& AOther) {
  ASize.cx = std::max(ASize.cx, AOther.cx);
  ASize.cy = std::max(ASize.cy, AOther.cy);
}

// The type test comes first, so an integer 1 and a floating-point 1 differ here whatever
// VariantsEqual says of them.
bool VariantsEqualAndSameType(const Variant& V1, const Variant& V2) {
  return VarType(V1) == VarType(V2) && VariantsEqual(V1, V2);
}

bool IsRegionEmpty(HRGN ARegion) {
  RECT r;
  // GetRgnBox answers 0 on failure, which is not NULLREGION, so an invalid handle is reported as
  // not empty.
  return GetRgnBox(ARegion, &r) == NULLREGION;
}

void UniteRegions(TcxRegion* ARegion1, TcxRegion* ARegion2) {
  // The result goes into ARegion1, which CombineRgn allows to be a source as well; ARegion2 is
  // unchanged.
  CombineRgn(ARegion1->Handle(), ARegion1->Handle(), ARegion2->Handle(), RGN_OR);
}

void SendKeyToEdit(TWinControl* AEdit, WORD AKey) { SendMessage(AEdit->Handle(), WM_KEYDOWN, AKey, 0); }

void SendCharToEdit(TWinControl* AEdit, char AChar) {
  // Going through Byte prevents sign extension where char is signed: 0xE9 is sent as 233, not as a
  // huge wParam.
  SendMessage(AEdit->Handle(), WM_CHAR, static_cast<Byte>(AChar), 0);
}

// The search starts with APersistent itself, so a component answers itself. A null argument, or a
// chain that ends without a component, gives null.
TComponent* GetOwnerComponent(TPersistent* APersistent) {
  for (TPersistent* p = APersistent; p; p = p->GetOwner())
    if (auto* c = dynamic_cast<TComponent*>(p)) return c;
  return nullptr;
}
