/*
 * Answers which repository item edits a dataset field, from a process-wide registry. Init fills it
 * with stock entries at priority -1; Done takes entries out and frees it, and a shared counter
 * lets just the first Init and the last Done act. GetItemByField picks the lookup, currency or
 * typed list and ends at the default item when that list has no answer. The base class sorts the
 * two lists added here and listens to their items, so HoldsItem, Clear and UnregisterItemsOf must
 * all cover them.
 */
#include "cx/editors/popup/cxEditDBRegisteredRepositoryItems.h"

#include "cx/editors/popup/cxDBEditRepository.h"
#include "cx/editors/popup/cxEditRepositoryItems.h"
#include "platform/core/units.h"

namespace {

TcxEditDBRegisteredRepositoryItems* g_editDBRegisteredRepositoryItems = nullptr;
int g_cxEditDBRegisteredRepositoryItemsCounter = 0;

void RegisterDefaultDBItems() {
  TcxEditDBRegisteredRepositoryItems* registry = GetEditDBRegisteredRepositoryItems();
  TcxEditRepository* repository = GetDefaultEditRepository();
  // Lists run from high to low priority, so a default, lookup or currency item registered at 0 is
  // found ahead of these at -1.
  registry->RegisterDefaultItem(-1, repository->CreateItem(TcxEditRepositoryMaskItem::StaticClass()));
  registry->RegisterCurrencyItem(-1, repository->CreateItem(TcxEditRepositoryCurrencyItem::StaticClass()));
  auto* lookup = As<TcxEditRepositoryLookupComboBoxItem>(
      repository->CreateItem(TcxEditRepositoryLookupComboBoxItem::StaticClass()));
  lookup->Properties()->ListOptions()->SetGridLines(glNone);
  lookup->Properties()->SetDropDownListStyle(lsEditFixedList);
  lookup->Properties()->ListOptions()->SetShowHeader(false);
  registry->RegisterLookupItem(-1, lookup);
  // Each type with a class gets its own item: ftDate and ftDateTime share a class, not an item. A
  // type without one gets no entry and falls to the mask item.
  for (int t = ftUnknown; t <= ftFMTBcd; ++t)
    if (TClass itemClass = GetDefaultFieldTypeItemClass(static_cast<TFieldType>(t)))
      registry->RegisterItemByFieldType(static_cast<TFieldType>(t), -1, repository->CreateItem(itemClass));
}

void UnregisterDefaultDBItems() {
  TcxEditDBRegisteredRepositoryItems* registry = GetEditDBRegisteredRepositoryItems();
  registry->UnregisterDefaultItem(-1);
  // Must use the same range and test as the registration. Lookup and currency entries stay until
  // the registry is cleared.
  for (int t = ftUnknown; t <= ftFMTBcd; ++t)
    if (GetDefaultFieldTypeItemClass(static_cast<TFieldType>(t)))
      registry->UnregisterItemByFieldType(static_cast<TFieldType>(t), -1);
}

void InitCxEditDBRegisteredRepositoryItems() {
  if (g_cxEditDBRegisteredRepositoryItemsCounter++ != 0) return;
  RegisterDefaultDBItems();
}

void DoneCxEditDBRegisteredRepositoryItems() {
  if (--g_cxEditDBRegisteredRepositoryItemsCounter != 0) return;
  // Unregistering comes first: it reaches the registry through its getter, which would make a new
  // one after the free.
  UnregisterDefaultDBItems();
  FreeAndNil(g_editDBRegisteredRepositoryItems);
}

}  // namespace

void TcxEditDBRegisteredRepositoryItems::UnregisterItemsOf(TcxEditRepositoryItem* AItem) {
  TcxEditRegisteredRepositoryItems::UnregisterItemsOf(AItem);
  RemoveEntriesOf(lookupEntries_, AItem);
  RemoveEntriesOf(currencyEntries_, AItem);
}

void TcxEditDBRegisteredRepositoryItems::Clear() {
  TcxEditRegisteredRepositoryItems::Clear();
  ClearList(lookupEntries_);
  ClearList(currencyEntries_);
}

// RemoveEntry asks this before it stops listening, so an item in both the default and the lookup
// list is listened to until its second entry goes.
bool TcxEditDBRegisteredRepositoryItems::HoldsItem(TcxEditRepositoryItem* AItem) const {
  return TcxEditRegisteredRepositoryItems::HoldsItem(AItem) || ListHoldsItem(lookupEntries_, AItem) ||
         ListHoldsItem(currencyEntries_, AItem);
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetCurrencyItem() {
  TcxEditRepositoryItem* item = FirstItem(currencyEntries_);
  return item ? item : GetDefaultItem();
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetLookupItem() {
  TcxEditRepositoryItem* item = FirstItem(lookupEntries_);
  return item ? item : GetDefaultItem();
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetItemByField(TField* AField) {
  if (!AField) return GetDefaultItem();
  // Tested before the data type, so an integer lookup field gets the lookup item, not one for
  // numbers.
  if (AField->FieldKind() == fkLookup) return GetLookupItem();
  if (Is<TNumericField>(AField) && IsCurrencyField(AField)) return GetCurrencyItem();
  return GetItemByFieldType(AField->DataType());
}

bool IsCurrencyField(TField* AField) {
  if (!AField) return false;
  const TPropInfo* info = GetPropInfo(AField->ClassType(), "currency");
  // Rejects a property that has no getter to call, or whose type is an enumeration other than
  // Boolean.
  if (!info || !info->Get || info->Kind != tkEnumeration || info->Enum != BooleanEnumInfo()) return false;
  return info->Get(AField).Ord != 0;
}

TClass GetDefaultFieldTypeItemClass(TFieldType AFieldType) {
  switch (AFieldType) {
    case ftBoolean: return TcxEditRepositoryCheckBoxItem::StaticClass();
    case ftDate:
    case ftDateTime:
    case ftTimeStamp: return TcxEditRepositoryDateItem::StaticClass();
    case ftTime: return TcxEditRepositoryTimeItem::StaticClass();
    case ftMemo: return TcxEditRepositoryMemoItem::StaticClass();
    case ftGraphic: return TcxEditRepositoryImageItem::StaticClass();
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return TcxEditRepositoryBlobItem::StaticClass();
    default: return nullptr;
  }
}

TcxEditDBRegisteredRepositoryItems* GetEditDBRegisteredRepositoryItems() {
  if (!g_editDBRegisteredRepositoryItems) g_editDBRegisteredRepositoryItems = new TcxEditDBRegisteredRepositoryItems();
  return g_editDBRegisteredRepositoryItems;
}

BRI_REGISTER_UNIT({14, 4}, {"cxEditDBRegisteredRepositoryItems", &InitCxEditDBRegisteredRepositoryItems,
                            &DoneCxEditDBRegisteredRepositoryItems});
