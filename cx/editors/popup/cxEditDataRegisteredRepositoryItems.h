// The default editors of value types: the repository item whose properties drive a cell
// that has no editor of its own.
#pragma once

#include "cx/data/cxDataStorage.h"
#include "cx/editors/popup/cxEditRegisteredRepositoryItems.h"

// Keys are value-type classes matched by identity: a class derived from a registered
// one does not match it.
class TcxEditDataRegisteredRepositoryItems : public TcxEditRegisteredRepositoryItems {
  BRI_CLASS(TcxEditDataRegisteredRepositoryItems, TcxEditRegisteredRepositoryItems)
 public:
  TcxEditDataRegisteredRepositoryItems() = default;
  TcxEditRepositoryItem* GetItemByValueType(TcxValueTypeClass AValueTypeClass) {
    return GetItem(ValueTypeKey(AValueTypeClass));
  }
  void RegisterItemByValueType(TcxValueTypeClass AValueTypeClass, int APriority, TcxEditRepositoryItem* AItem) {
    RegisterItem(ValueTypeKey(AValueTypeClass), APriority, AItem);
  }
  void UnregisterItemByValueType(TcxValueTypeClass AValueTypeClass, int APriority) {
    UnregisterItem(ValueTypeKey(AValueTypeClass), APriority);
  }

 private:
  static NativeInt ValueTypeKey(TcxValueTypeClass AValueTypeClass) {
    return reinterpret_cast<NativeInt>(AValueTypeClass);
  }
};

// The process-wide registry, made on first use and freed at exit.
TcxEditDataRegisteredRepositoryItems* GetEditDataRegisteredRepositoryItems();
