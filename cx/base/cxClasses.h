// The small base classes of the control library: an owned persistent with interfaces,
// a component base with design-time link slots, an owning list, the two class
// registries, the column auto-width distributor, weak object links, a free-notification
// component, the most-recently-used list and the translating resource-string loader.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/resstr.h"
#include "platform/core/streams.h"

#include <vector>

// ---------------------------------------------------------------------------------
// Persistents and components

// The library's "properties", styles, look-and-feel and handler objects: a persistent
// that implements interfaces and answers its owner.
class TcxInterfacedPersistent : public TInterfacedPersistent {
  BRI_CLASS(TcxInterfacedPersistent, TInterfacedPersistent)
 public:
  // The virtual constructor: class references build descendants with their owner.
  explicit TcxInterfacedPersistent(TPersistent* AOwner) : owner_(AOwner) {}
  TPersistent* GetOwner() override { return owner_; }

 private:
  TPersistent* owner_;
};

class TcxComponent : public TComponent {
  BRI_CLASS(TcxComponent, TComponent)
 public:
  static constexpr int FakeComponentLinkCount = 3;

  explicit TcxComponent(TComponent* AOwner) : TComponent(AOwner) {}
  ~TcxComponent() override;
  void BeforeDestruction() override;
  void Loaded() override;

  TComponent* FakeComponentLink1() const { return fakeLinks_[0]; }
  void SetFakeComponentLink1(TComponent* Value) { fakeLinks_[0] = Value; }
  TComponent* FakeComponentLink2() const { return fakeLinks_[1]; }
  void SetFakeComponentLink2(TComponent* Value) { fakeLinks_[1] = Value; }
  TComponent* FakeComponentLink3() const { return fakeLinks_[2]; }
  void SetFakeComponentLink3(TComponent* Value) { fakeLinks_[2] = Value; }

  bool InDesignMode() const { return ComponentState().Contains(csDesigning); }
  bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
  // At design time, the link slots take the components CollectFakeComponentLinks names.
  void SyncFakeComponentLinks();

  static void Publish(TPublisher<TcxComponent>& p);

 protected:
  // The components a form designer should show as links of this one; none in the base.
  virtual void CollectFakeComponentLinks(TList* /*AList*/) {}
  // Slot 0, 1 or 2; other indexes are ignored.
  void AssignFakeComponentLink(int Index, TComponent* AComponent);

 private:
  TComponent* fakeLinks_[FakeComponentLinkCount] = {};
};

// A list that owns its items: Clear frees them, from the first.
class TcxObjectList : public TList {
  BRI_CLASS(TcxObjectList, TList)
 public:
  TcxObjectList() = default;
  ~TcxObjectList() override { TcxObjectList::Clear(); }
  void Clear() override;
  TObject* Items(int Index) const { return static_cast<TObject*>(Get(Index)); }
};

// ---------------------------------------------------------------------------------
// Class registries

struct TcxRegisteredClassListItemData {
  TClass KeyClass;
  TClass RegisteredClass;
};

// Pairs of classes kept so that an entry stands after the entries of its key class's
// ancestors and before those of its descendants: a search from the end meets the most
// specific entry first.
class TcxRegisteredClassList : public TObject {
  BRI_CLASS(TcxRegisteredClassList, TObject)
 public:
  TcxRegisteredClassList() = default;
  ~TcxRegisteredClassList() override { Clear(); }

  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises the list index error for a bad index.
  const TcxRegisteredClassListItemData& Items(int Index) const;
  // The registered class of the entry for AItemClass or its nearest registered
  // ancestor; null when none.
  TClass LookupRegisteredClass(TClass AItemClass);
  virtual void RegisterPair(TClass AItemClass, TClass ARegisteredClass);
  virtual void UnregisterPair(TClass AItemClass, TClass ARegisteredClass);

 protected:
  // From the last entry: true with the index of the first entry whose key class is
  // AClass or one of its ancestors; otherwise false, with Index at the lowest entry
  // whose key class descends from AClass (left as it was when there is none).
  virtual bool LocateClass(TClass AClass, int& Index);

 private:
  std::vector<TcxRegisteredClassListItemData> items_;
};

// Classes with free-text descriptions ("TextEdit|Represents a single line text editor").
class TcxRegisteredClasses : public TObject {
  BRI_CLASS(TcxRegisteredClasses, TObject)
 public:
  // With ARegisterClasses, every added class is also registered for streaming.
  explicit TcxRegisteredClasses(bool ARegisterClasses = false) : registerClasses_(ARegisterClasses) {}

  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  TClass Items(int Index) const;
  const AnsiString& Descriptions(int Index) const;
  int IndexOfClass(TClass AClass) const;
  // Nothing when the class is in the list already.
  void AddClass(TClass AClass, const AnsiString& ADescription);
  // The first class whose ClassName is AClassName exactly; null when none.
  TClass FindByClassName(const AnsiString& AClassName) const;
  bool RegisterClasses() const { return registerClasses_; }

 private:
  struct TItem {
    AnsiString Description;
    TClass Class;
  };
  bool registerClasses_;
  std::vector<TItem> items_;
};

// ---------------------------------------------------------------------------------
// Column auto width

class TcxAutoWidthItem : public TObject {
  BRI_CLASS(TcxAutoWidthItem, TObject)
 public:
  int MinWidth = 0;
  int Width = 0;       // the requested or design width
  bool Fixed = false;  // the width may not change
  int AutoWidth = -1;  // the result; -1 while undecided
};

// Shares AvailableWidth among its items in proportion to their Width, keeping fixed
// items and minimum widths. Calculate never resets AutoWidth: a new calculation takes
// a fresh object.
class TcxAutoWidthObject : public TObject {
  BRI_CLASS(TcxAutoWidthObject, TObject)
 public:
  explicit TcxAutoWidthObject(int ACount = 0);
  ~TcxAutoWidthObject() override;

  int AvailableWidth = 0;
  int Count() const { return items_.Count(); }
  TcxAutoWidthItem* Items(int Index) const { return static_cast<TcxAutoWidthItem*>(items_.Items(Index)); }
  TcxAutoWidthItem* NewItem();
  // The sum of the items' Width.
  int Width() const;
  void Clear();
  void Calculate();

 private:
  TList items_;
};

// ---------------------------------------------------------------------------------
// Weak object links: a method that may free its own object (a window procedure, a mouse
// handler) takes a link first and, after the risky call, returns at once when Ref is
// null.

class TcxObjectLink : public TObject {
  BRI_CLASS(TcxObjectLink, TObject)
 public:
  TObject* Ref = nullptr;
};

TcxObjectLink* CreateObjectLink(TObject* AObject);
void ReleaseObjectLink(TcxObjectLink* ALink);
// Every link to AObject gets Ref null; the link objects stay with their holders.
void ClearObjectLinks(TObject* AObject);
// Links handed out and not released (the controller lives while this is not 0).
int ObjectLinkCount();

// ---------------------------------------------------------------------------------
// Free notification

using TcxFreeNotificationEvent = TEvent<void(TObject* Sender, TComponent* AComponent)>;

// A component that reports the death of the components it subscribed to.
class TcxFreeNotificator : public TComponent {
  BRI_CLASS(TcxFreeNotificator, TComponent)
 public:
  explicit TcxFreeNotificator(TComponent* AOwner) : TComponent(AOwner) {}
  TcxFreeNotificationEvent OnFreeNotification;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
};

void SubscribeFreeNotification(TComponent* AComponent, TComponent* ATarget);
void UnsubscribeFreeNotification(TComponent* AComponent, TComponent* ATarget);

// ---------------------------------------------------------------------------------
// Deferred release

// Frees a component once the handler running now is over, as a form's Release does: a
// control or popup closed from inside its own key, mouse, click or timer handling would
// otherwise be written to by that handler after it returned. The component goes when the
// program is next idle; one freed before then (by its owner or its parent) is forgotten.
// Whoever releases a control first cuts its events and links back to themselves.
void cxReleaseComponent(TComponent* AComponent);
// Frees at once every component still waiting (a settled state, the end of the program).
void cxFreeReleasedComponents();
// How many wait.
int cxReleasedComponentCount();

// ---------------------------------------------------------------------------------
// Most-recently-used list

class TcxMRUItem : public TObject {
  BRI_CLASS(TcxMRUItem, TObject)
 public:
  // Whether both entries stand for the same thing. Entry classes must override it;
  // the base raises the abstract error.
  virtual bool SameAs(TcxMRUItem* AItem);
};

// Newest first; the list owns its entries.
class TcxMRUItems : public TObject {
  BRI_CLASS(TcxMRUItems, TObject)
 public:
  TcxMRUItems() = default;
  ~TcxMRUItems() override;

  int Count() const { return items_.Count(); }
  TcxMRUItem* Items(int Index) const { return static_cast<TcxMRUItem*>(items_.Items(Index)); }
  // 0: no limit.
  int MaxCount() const { return maxCount_; }
  void SetMaxCount(int Value);
  int IndexOf(TcxMRUItem* AItem) const;
  // Takes AItem: it goes first, or an equal entry moves first and AItem is freed.
  void AddItem(TcxMRUItem* AItem);
  void DeleteItem(int Index);
  void ClearItems();

 protected:
  void TrimToCount(int ACount);

 private:
  TList items_;
  int maxCount_ = 0;
};

// ---------------------------------------------------------------------------------
// Functions

// Stores A and B into a two-integer record (a point or a size) and answers A.
template <class TPair>
int MakeIntPair(int A, int B, TPair& APair) {
  APair = TPair{A, B};
  return A;
}

bool MemoryStreamsEqual(TMemoryStream* AStream1, TMemoryStream* AStream2);

// Every library message and caption: the resource string, then its replacement.
AnsiString GetTranslatedResString(PResStringRec AResString);
// AResult is AText, or its replacement when the replacement lists know it.
void ReplaceByTranslation(const AnsiString& AText, AnsiString& AResult);
// Makes AReplacement stand for ASource from now on (the lists are made on first use).
void AddResStringReplacement(const AnsiString& ASource, const AnsiString& AReplacement);
