/*
 * Gives each listed value type a default editor item, in a process-wide registry that falls back
 * to a text item for other types. Init and Done share a counter, so the entries are made once and
 * removed by the last Done. Registration and removal both walk the table from DataDefaultEditors,
 * which keeps the two in step.
 */
#include "cx/editors/popup/cxEditDataRegisteredRepositoryItems.h"

#include "cx/editors/popup/cxEditRepositoryItems.h"
#include "platform/core/units.h"

namespace {

TcxEditDataRegisteredRepositoryItems* g_editDataRegisteredRepositoryItems = nullptr;
int g_cxEditDataRegisteredRepositoryItemsCounter = 0;

struct TcxDataDefaultEditor {
  TcxValueTypeClass ValueType;
  TClass ItemClass;
};

// In the order the items are made at start-up.
std::vector<TcxDataDefaultEditor> DataDefaultEditors() {
  // A type added here is registered and unregistered with no other change. Currency and FMTBcd
  // name the same item class but still get separate items, since one is created per row.
  return {{TcxBooleanValueType::Class(), TcxEditRepositoryCheckBoxItem::StaticClass()},
          {TcxCurrencyValueType::Class(), TcxEditRepositoryCurrencyItem::StaticClass()},
          {TcxDateTimeValueType::Class(), TcxEditRepositoryDateItem::StaticClass()},
          {TcxFMTBcdValueType::Class(), TcxEditRepositoryCurrencyItem::StaticClass()},
          {TcxSQLTimeStampValueType::Class(), TcxEditRepositoryDateItem::StaticClass()}};
}

void RegisterDefaultDataItems() {
  TcxEditDataRegisteredRepositoryItems* registry = GetEditDataRegisteredRepositoryItems();
  TcxEditRepository* repository = GetDefaultEditRepository();
  // Answers for value types outside the table, and for a listed type whose entries are gone.
  registry->RegisterDefaultItem(-1, repository->CreateItem(TcxEditRepositoryTextItem::StaticClass()));
  for (const TcxDataDefaultEditor& e : DataDefaultEditors())
    registry->RegisterItemByValueType(e.ValueType, -1, repository->CreateItem(e.ItemClass));
}

void UnregisterDefaultDataItems() {
  TcxEditDataRegisteredRepositoryItems* registry = GetEditDataRegisteredRepositoryItems();
  registry->UnregisterDefaultItem(-1);
  for (const TcxDataDefaultEditor& e : DataDefaultEditors()) registry->UnregisterItemByValueType(e.ValueType, -1);
}

void InitCxEditDataRegisteredRepositoryItems() {
  if (g_cxEditDataRegisteredRepositoryItemsCounter++ != 0) return;
  RegisterDefaultDataItems();
}

void DoneCxEditDataRegisteredRepositoryItems() {
  if (--g_cxEditDataRegisteredRepositoryItemsCounter != 0) return;
  // Has to run before the free, because its getter would otherwise build a second registry.
  UnregisterDefaultDataItems();
  FreeAndNil(g_editDataRegisteredRepositoryItems);
}

}  // namespace

TcxEditDataRegisteredRepositoryItems* GetEditDataRegisteredRepositoryItems() {
  // A registry made here is empty; the defaults come from Init.
  if (!g_editDataRegisteredRepositoryItems)
    g_editDataRegisteredRepositoryItems = new TcxEditDataRegisteredRepositoryItems();
  return g_editDataRegisteredRepositoryItems;
}

BRI_REGISTER_UNIT({14, 2}, {"cxEditDataRegisteredRepositoryItems", &InitCxEditDataRegisteredRepositoryItems,
                            &DoneCxEditDataRegisteredRepositoryItems});
