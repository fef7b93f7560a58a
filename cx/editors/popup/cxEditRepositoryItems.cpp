#include "cx/editors/popup/cxEditRepositoryItems.h"

#include "platform/core/units.h"
#include "platform/vcl/controls.h"

namespace {

int g_cxEditRepositoryItemsCounter = 0;

void InitCxEditRepositoryItems() {
  if (g_cxEditRepositoryItemsCounter++ != 0) return;
  // Streamed forms name the items by class.
  RegisterClasses({TcxEditRepositoryItem::StaticClass(), TcxEditRepositoryTextItem::StaticClass(),
                   TcxEditRepositoryButtonItem::StaticClass(), TcxEditRepositoryComboBoxItem::StaticClass(),
                   TcxEditRepositoryMaskItem::StaticClass(), TcxEditRepositoryPopupItem::StaticClass(),
                   TcxEditRepositoryCalcItem::StaticClass(), TcxEditRepositoryDateItem::StaticClass(),
                   TcxEditRepositoryCurrencyItem::StaticClass(), TcxEditRepositorySpinItem::StaticClass(),
                   TcxEditRepositoryMemoItem::StaticClass(), TcxEditRepositoryCheckBoxItem::StaticClass(),
                   TcxEditRepositoryTimeItem::StaticClass()});
  StartClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TcxEditRepositoryItem::StaticClass(), TControl::StaticClass());
  GroupDescendentsWith(TcxEditRepository::StaticClass(), TControl::StaticClass());
}

void DoneCxEditRepositoryItems() { --g_cxEditRepositoryItemsCounter; }

}  // namespace

BRI_REGISTER_UNIT({14, 0}, {"cxEditRepositoryItems", &InitCxEditRepositoryItems, &DoneCxEditRepositoryItems});
