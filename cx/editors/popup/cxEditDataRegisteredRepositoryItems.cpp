#include "cx/editors/popup/cxEditDataRegisteredRepositoryItems.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<TcxValueTypeClass, TcxEditRepositoryItem*>>& DataRegisteredItems() {
  static std::vector<std::pair<TcxValueTypeClass, TcxEditRepositoryItem*>> items;
  return items;
}
}  // namespace

TcxEditRepositoryItem* TcxEditDataRegisteredRepositoryItems::GetItemByValueType(TcxValueTypeClass AValueTypeClass) {
  if (!AValueTypeClass) return nullptr;
  TcxEditRepositoryItem* best = nullptr;
  TClass bestClass = nullptr;
  for (const auto& [type, item] : DataRegisteredItems()) {
    if (type == AValueTypeClass) return item;
    // The nearest registered ancestor wins.
    if (AValueTypeClass->InheritsFrom(type->ClassType()) &&
        (!bestClass || type->ClassType()->InheritsFrom(bestClass))) {
      best = item;
      bestClass = type->ClassType();
    }
  }
  return best;
}

void TcxEditDataRegisteredRepositoryItems::Register(TcxValueTypeClass AValueTypeClass, TcxEditRepositoryItem* AItem) {
  auto& items = DataRegisteredItems();
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->first == AValueTypeClass) {
      items.erase(it);
      break;
    }
  if (AItem) items.emplace_back(AValueTypeClass, AItem);
}

void TcxEditDataRegisteredRepositoryItems::ItemRemoved(TcxEditRepositoryItem* AItem) {
  auto& items = DataRegisteredItems();
  std::erase_if(items, [AItem](const auto& e) { return e.second == AItem; });
}
