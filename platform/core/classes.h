// TPersistent, TComponent with ownership and free notification, collections and
// pointer lists.
#pragma once

#include "platform/core/assigned.h"
#include "platform/core/exceptions.h"
#include "platform/core/object.h"
#include "platform/core/walks.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class TFiler;
class TComponent;

class TPersistent : public TObject {
  BRI_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object; classes that do not know Source ask
  // Source->AssignTo, which raises "Cannot assign a %s to a %s".
  virtual void Assign(TPersistent* Source);
  virtual AnsiString GetNamePath();
  // Properties stored in a form resource beyond the published ones.
  virtual void DefineProperties(TFiler* /*Filer*/) {}
  virtual TPersistent* GetOwner() { return nullptr; }

 protected:
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(TPersistent* Source);
};

BRI_ENUM(TOperation, opInsert, opRemove)
// Text alignment, shared by controls and fields.
BRI_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
BRI_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
         csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateFlag>;
BRI_ENUM(TComponentStyleFlag, csInheritable, csCheckPropAvail, csSubComponent, csTransient)
using TComponentStyle = TSet<TComponentStyleFlag>;

class TComponent : public TPersistent {
  BRI_CLASS(TComponent, TPersistent)
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const;
  const std::vector<TComponent*>& ComponentList() const { return components_; }
  int ComponentIndex() const;
  void SetComponentIndex(int i);
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Owned component by name, without case; null when absent. An owner of many components
  // finds it through an index of their names, so that reading a form of thousands of
  // components looks each name up at a cost that does not grow with their number.
  TComponent* FindComponent(const AnsiString& AName) const;
  void DestroyComponents();
  void Destroying();

  const AnsiString& Name() const { return name_; }
  virtual void SetName(const AnsiString& NewName);
  NativeInt Tag() const { return tag_; }
  void SetTag(NativeInt t) { tag_ = t; }
  TComponentState ComponentState() const { return state_; }
  TComponentStyle ComponentStyle() const { return style_; }
  void SetSubComponent(bool sub);

  // AComponent will be told by Notification(this, opRemove) when this one goes, and
  // this one when AComponent goes.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Ends the walks and watches over this component's lists when it goes (walks.h).
  TWalkGuard& WalkGuard() { return walks_; }

  // Told of components inserted into or removed from the owner tree, and of freed
  // partners; the default hands the news to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called once the form resource that created this component is read.
  virtual void Loaded();
  virtual void Updating() { state_.Include(csUpdating); }
  virtual void Updated() { state_.Exclude(csUpdating); }
  // The component that parents this one in a form resource (controls: their parent).
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* /*Value*/) {}
  // Called by the form reader as it reads the component, with the component it stands
  // inside; the default parents it there when it has parents.
  virtual void ReadState(TComponent* ReaderParent) {
    if (HasParent()) SetParentComponent(ReaderParent);
  }
  // Children written inside this component in a form resource.
  virtual void GetChildren(const std::function<void(TComponent*)>& /*Proc*/, TComponent* /*Root*/) {}

  AnsiString GetNamePath() override { return name_; }
  TPersistent* GetOwner() override { return owner_; }

  // State changes made by the form-resource reader and the designer stand-in.
  void SetState(TComponentStateFlag f, bool on) {
    if (on) state_.Include(f);
    else state_.Exclude(f);
  }
  void SetDesigning(bool on, bool children = true);

  static void Publish(TPublisher<TComponent>& p);

 protected:
  virtual void ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName);
  virtual void ValidateInsert(TComponent* /*AComponent*/) {}
  void SetStyle(TComponentStyleFlag f, bool on) {
    if (on) style_.Include(f);
    else style_.Exclude(f);
  }

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void NotifyFreePartners();
  // The owner's index of its components' names, kept once it owns many.
  struct TNameIndex;
  void IndexName(TComponent* AComponent);
  void UnindexName(TComponent* AComponent);

  TWalkGuard walks_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::unique_ptr<TNameIndex> names_;
  std::vector<TComponent*> freeNotifies_;
  AnsiString name_;
  NativeInt tag_ = 0;
  TComponentState state_;
  TComponentStyle style_ = {csInheritable};
  bool destroyed_ = false;
};

// The owned components that name lookups have compared one by one since the program
// started: an owner with an index of names compares none, so a test can tell that a
// lookup's cost does not grow with the owner.
int64_t ComponentNameComparisons();

// ---------------------------------------------------------------------------------
// Collections

BRI_ENUM(TCollectionNotification, cnAdded, cnExtracting, cnDeleting)
class TCollection;

class TCollectionItem : public TPersistent {
  BRI_CLASS(TCollectionItem, TPersistent)
 public:
  explicit TCollectionItem(TCollection* ACollection);
  ~TCollectionItem() override;
  void BeforeDestruction() override;

  TCollection* Collection() const { return collection_; }
  void SetCollection(TCollection* Value);
  int Index() const;
  virtual void SetIndex(int Value);
  int ID() const { return id_; }
  virtual AnsiString DisplayName();
  virtual void SetDisplayName(const AnsiString& Value);
  AnsiString GetNamePath() override;
  TPersistent* GetOwner() override;

 protected:
  // Tells the collection that this item (or, with AllItems, the whole list) changed.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
  BRI_CLASS(TCollection, TPersistent)
 public:
  explicit TCollection(TClass ItemClass);
  ~TCollection() override;
  void BeforeDestruction() override;

  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int Index) const;
  void SetItems(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }
  TCollectionItem* FindItemID(int ID) const;
  TClass ItemClass() const { return itemClass_; }
  int UpdateCount() const { return update_.Count(); }
  virtual void BeginUpdate();
  virtual void EndUpdate();
  void Assign(TPersistent* Source) override;
  AnsiString GetNamePath() override;

 protected:
  friend class TCollectionItem;
  // Called after a change: Item is the changed item, or null when the list changed.
  virtual void Update(TCollectionItem* /*Item*/) {}
  virtual void Notify(TCollectionItem* /*Item*/, TCollectionNotification /*Action*/) {}
  virtual void SetItemName(TCollectionItem* /*Item*/) {}
  void Changed();
  const std::vector<TCollectionItem*>& ItemList() const { return items_; }

 private:
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(TCollectionItem* Item, int NewIndex);

  TClass itemClass_;
  std::vector<TCollectionItem*> items_;
  TUpdateCounter update_;
  int nextId_ = 0;
  bool adding_ = false;
};

// A collection whose owner is a persistent object (a control, a column ...).
class TOwnedCollection : public TCollection {
  BRI_CLASS(TOwnedCollection, TCollection)
 public:
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), owner_(AOwner) {}
  TPersistent* GetOwner() override { return owner_; }

 private:
  TPersistent* owner_;
};

// ---------------------------------------------------------------------------------
// Pointer lists

BRI_ENUM(TListNotification, lnAdded, lnExtracted, lnDeleted)
using TListSortCompare = int (*)(void* Item1, void* Item2);

// The list index error where an index a caller gives falls outside a list: the error and
// text TList raises, so that one fault is one kind of error whatever the list.
[[noreturn]] void ListIndexError(int Index);

class TList : public TObject {
  BRI_CLASS(TList, TObject)
  friend void ListIndexError(int Index);

 public:
  TList() = default;
  ~TList() override;

  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  int Remove(void* Item);
  void* Extract(void* Item);
  int IndexOf(const void* Item) const;
  virtual void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  void Pack();
  void Sort(TListSortCompare Compare);
  void Assign(TList* Source);
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }

  int Count() const { return static_cast<int>(items_.size()); }
  void SetCount(int NewCount);
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int NewCapacity);
  void* Items(int Index) const { return Get(Index); }
  void SetItems(int Index, void* Item);
  void* operator[](int Index) const { return Get(Index); }
  const std::vector<void*>& List() const { return items_; }

 protected:
  virtual void Notify(void* /*Ptr*/, TListNotification /*Action*/) {}
  void* Get(int Index) const;
  [[noreturn]] static void Error(const char* Msg, int Data);

 private:
  std::vector<void*> items_;
};

// A list of objects that, when it owns them, frees the ones it deletes.
class TObjectList : public TList {
  BRI_CLASS(TObjectList, TList)
 public:
  explicit TObjectList(bool AOwnsObjects = true) : ownsObjects_(AOwnsObjects) {}
  ~TObjectList() override { Clear(); }
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool v) { ownsObjects_ = v; }
  int Add(TObject* o) { return TList::Add(o); }
  TObject* Items(int i) const { return static_cast<TObject*>(Get(i)); }
  int IndexOf(const TObject* o) const { return TList::IndexOf(o); }
  int Remove(TObject* o) { return TList::Remove(o); }

 protected:
  void Notify(void* Ptr, TListNotification Action) override;

 private:
  bool ownsObjects_;
};

// ---------------------------------------------------------------------------------
// Interfaces (CONVENTIONS.md, "Interfaces"): no reference is counted, an interface
// reference never keeps its object alive.

// A persistent object that implements interfaces; freed explicitly, like any other.
class TInterfacedPersistent : public TPersistent, public IInterface {
  BRI_CLASS(TInterfacedPersistent, TPersistent)
};

// The object behind an interface reference: the same through every interface it
// implements, so references reached through different interfaces compare equal.
inline const void* InterfaceIdentity(const IInterface* Intf) {
  return Intf ? dynamic_cast<const void*>(Intf) : nullptr;
}

// A list of interface references that owns none of them: whoever adds an object takes
// it out again before the object goes.
class IInterfaceList : public IInterface {
 public:
  virtual int Count() const = 0;
  virtual IInterface* Items(int Index) const = 0;
  virtual void SetItems(int Index, IInterface* Item) = 0;
  virtual int Add(IInterface* Item) = 0;
  virtual void Insert(int Index, IInterface* Item) = 0;
  virtual void Delete(int Index) = 0;
  // Index of the entry for Item's object (compared by identity); -1 when absent.
  virtual int IndexOf(const IInterface* Item) const = 0;
  // Removes the first entry for Item's object; answers its index or -1.
  virtual int Remove(const IInterface* Item) = 0;
  virtual void Exchange(int Index1, int Index2) = 0;
  virtual void Clear() = 0;
  IInterface* First() const { return Items(0); }
  IInterface* Last() const { return Items(Count() - 1); }
  // Entry Index as interface I (null when its object does not implement I).
  template <class I>
  I* ItemAs(int Index) const {
    return dynamic_cast<I*>(Items(Index));
  }
};

class TInterfaceList : public TObject, public IInterfaceList {
  BRI_CLASS(TInterfaceList, TObject)
 public:
  int Count() const override { return list_.Count(); }
  IInterface* Items(int Index) const override { return static_cast<IInterface*>(list_.Items(Index)); }
  void SetItems(int Index, IInterface* Item) override { list_.SetItems(Index, Item); }
  int Add(IInterface* Item) override { return list_.Add(Item); }
  void Insert(int Index, IInterface* Item) override { list_.Insert(Index, Item); }
  void Delete(int Index) override { list_.Delete(Index); }
  int IndexOf(const IInterface* Item) const override;
  int Remove(const IInterface* Item) override;
  void Exchange(int Index1, int Index2) override { list_.Exchange(Index1, Index2); }
  void Clear() override { list_.Clear(); }

 private:
  TList list_;
};

// The framework's resource texts used by this unit.
extern const char* const SListIndexError;     // "List index out of bounds (%d)"
extern const char* const SListCapacityError;  // "List capacity out of bounds (%d)"
extern const char* const SListCountError;     // "List count out of bounds (%d)"
extern const char* const SAssignError;        // "Cannot assign a %s to a %s"
extern const char* const SDuplicateName;      // "A component named %s already exists"
extern const char* const SInvalidName;        // "''%s'' is not a valid component name"
extern const char* const SRangeError;         // "Range check error"

// Raises the list index error unless 0 <= Index < Count.
inline void CheckListIndex(int Index, int Count) {
  if (Index < 0 || Index >= Count) ListIndexError(Index);
}
// The entry of a vector or an array at an index a caller gives, checked as TList checks.
template <class TContainer>
decltype(auto) ListItem(TContainer& List, int Index) {
  CheckListIndex(Index, static_cast<int>(std::size(List)));
  return List[static_cast<size_t>(Index)];
}

// A value of an enumeration that a caller gives, checked: a number cast to the
// enumeration that names none of its values raises ERangeError before anything is
// indexed by it.
template <class E>
E CheckedEnum(E Value) {
  const int64_t o = static_cast<int64_t>(Value);
  if (o < 0 || o >= static_cast<int64_t>(EnumInfo<E>()->Names.size())) throw ERangeError(SRangeError);
  return Value;
}
