// The default editors of dataset fields: by field type, with lookup fields and currency
// fields answered apart.
#pragma once

#include "cx/editors/popup/cxEditRegisteredRepositoryItems.h"
#include "platform/data/db.h"

class TcxEditDBRegisteredRepositoryItems : public TcxEditRegisteredRepositoryItems {
  BRI_CLASS(TcxEditDBRegisteredRepositoryItems, TcxEditRegisteredRepositoryItems)
 public:
  TcxEditDBRegisteredRepositoryItems() = default;

  void UnregisterItemsOf(TcxEditRepositoryItem* AItem) override;
  void Clear() override;

  TcxEditRepositoryItem* GetItemByFieldType(TFieldType AFieldType) { return GetItem(FieldTypeKey(AFieldType)); }
  void RegisterItemByFieldType(TFieldType AFieldType, int APriority, TcxEditRepositoryItem* AItem) {
    RegisterItem(FieldTypeKey(AFieldType), APriority, AItem);
  }
  void UnregisterItemByFieldType(TFieldType AFieldType, int APriority) {
    UnregisterItem(FieldTypeKey(AFieldType), APriority);
  }
  void RegisterCurrencyItem(int APriority, TcxEditRepositoryItem* AItem) {
    RegisterInList(currencyEntries_, cxNoRegisteredKey, AItem, APriority);
  }
  void RegisterLookupItem(int APriority, TcxEditRepositoryItem* AItem) {
    RegisterInList(lookupEntries_, cxNoRegisteredKey, AItem, APriority);
  }
  // The first entry's item; the default item when there is none.
  TcxEditRepositoryItem* GetCurrencyItem();
  TcxEditRepositoryItem* GetLookupItem();
  // Lookup fields first, then numeric fields shown as currency, then the field type.
  TcxEditRepositoryItem* GetItemByField(TField* AField);

 protected:
  bool HoldsItem(TcxEditRepositoryItem* AItem) const override;

 private:
  static NativeInt FieldTypeKey(TFieldType AFieldType) { return static_cast<NativeInt>(AFieldType) & 127; }

  TcxEditRegisteredRepositoryItemsList currencyEntries_;
  TcxEditRegisteredRepositoryItemsList lookupEntries_;
};

// A numeric field whose published "currency" is a true Boolean.
bool IsCurrencyField(TField* AField);

// The editor item class each field type gets by default; nil for the types the default
// item answers.
TClass GetDefaultFieldTypeItemClass(TFieldType AFieldType);

// The process-wide registry, made on first use and freed at exit.
TcxEditDBRegisteredRepositoryItems* GetEditDBRegisteredRepositoryItems();
