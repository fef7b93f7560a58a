// A registry of repository items by key: which editor shows a value of a kind. Entries
// point at items without owning them and listen to them, so an item that goes takes its
// entries with it.
#pragma once

#include "cx/base/cxClasses.h"
#include "cx/editors/text/cxEdit.h"

#include <climits>
#include <vector>

// No key: default, currency and lookup entries.
constexpr NativeInt cxNoRegisteredKey = 0;
// A search with this priority takes the first entry met with the key.
constexpr int cxAnyRegisteredPriority = INT_MAX;

struct TcxEditRegisteredRepositoryItemsEntry {
  // A class identity or a field type ordinal; compared, never subtracted.
  NativeInt Key;
  int Priority;
  TcxEditRepositoryItem* Item;
};

// Sorted by key descending, then priority descending; one entry per (key, priority).
using TcxEditRegisteredRepositoryItemsList = std::vector<TcxEditRegisteredRepositoryItemsEntry>;

class TcxEditRegisteredRepositoryItems : public TcxInterfacedPersistent, public IcxRepositoryItemListener {
  BRI_CLASS(TcxEditRegisteredRepositoryItems, TcxInterfacedPersistent)
 public:
  TcxEditRegisteredRepositoryItems() : TcxInterfacedPersistent(nullptr) {}
  // Cleared while whole, so that a descendant's lists go too.
  void BeforeDestruction() override;
  ~TcxEditRegisteredRepositoryItems() override;

  virtual void UnregisterItemsOf(TcxEditRepositoryItem* AItem);
  virtual void ItemPropertiesChanged(TcxEditRepositoryItem* AItem);
  virtual int RegisterInList(TcxEditRegisteredRepositoryItemsList& AList, NativeInt AKey, TcxEditRepositoryItem* AItem,
                             int APriority);
  virtual void Changed() {}
  virtual TcxEditRepositoryItem* GetDefaultItem();
  virtual TcxEditRepositoryItem* GetItem(NativeInt AKey);
  virtual void RegisterDefaultItem(int APriority, TcxEditRepositoryItem* AItem);
  virtual void RegisterItem(NativeInt AKey, int APriority, TcxEditRepositoryItem* AItem);
  virtual void UnregisterDefaultItem(int APriority);
  virtual void UnregisterItem(NativeInt AKey, int APriority);

  // Empties every list from its last entry.
  virtual void Clear();

  // IcxRepositoryItemListener
  void ItemRemoved(TcxEditRepositoryItem* Sender) override { UnregisterItemsOf(Sender); }
  void PropertiesChanged(TcxEditRepositoryItem* Sender) override { ItemPropertiesChanged(Sender); }

  const TcxEditRegisteredRepositoryItemsList& DefaultEntries() const { return defaultEntries_; }
  const TcxEditRegisteredRepositoryItemsList& TypedEntries() const { return typedEntries_; }

 protected:
  static bool FindEntry(const TcxEditRegisteredRepositoryItemsList& AList, NativeInt AKey, int APriority, int& AIndex);
  void RemoveEntry(TcxEditRegisteredRepositoryItemsList& AList, int AIndex);
  void RemoveEntriesOf(TcxEditRegisteredRepositoryItemsList& AList, TcxEditRepositoryItem* AItem);
  void ClearList(TcxEditRegisteredRepositoryItemsList& AList);
  // Whether any list of this registry still holds the item.
  virtual bool HoldsItem(TcxEditRepositoryItem* AItem) const;
  static bool ListHoldsItem(const TcxEditRegisteredRepositoryItemsList& AList, TcxEditRepositoryItem* AItem);
  // The item of the first entry, nil when the list is empty.
  static TcxEditRepositoryItem* FirstItem(const TcxEditRegisteredRepositoryItemsList& AList);

 private:
  TcxEditRegisteredRepositoryItemsList defaultEntries_;
  TcxEditRegisteredRepositoryItemsList typedEntries_;
};
