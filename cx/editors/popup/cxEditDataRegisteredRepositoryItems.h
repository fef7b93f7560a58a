// The default editors of value types: the repository item whose properties drive a cell
// that has no editor of its own. Entries point at items without owning them; an item
// that goes takes its entries with it.
#pragma once

#include "cx/data/cxDataStorage.h"
#include "cx/editors/text/cxEdit.h"

class TcxEditDataRegisteredRepositoryItems {
 public:
  // The item registered for the value type or its nearest registered ancestor; null
  // when none.
  static TcxEditRepositoryItem* GetItemByValueType(TcxValueTypeClass AValueTypeClass);
  // Replaces an entry of the same value type; a null item removes it.
  static void Register(TcxValueTypeClass AValueTypeClass, TcxEditRepositoryItem* AItem);
  // Drops every entry of the item.
  static void ItemRemoved(TcxEditRepositoryItem* AItem);
};
