/*
 * Makes the repository item classes known to form streaming, and lets the image combo box item
 * drop image lists that are being freed. The unit's Init does the class registration once, on its
 * first call.
 */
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
                   TcxEditRepositoryTimeItem::StaticClass(), TcxEditRepositoryImageItem::StaticClass(),
                   TcxEditRepositoryImageComboBoxItem::StaticClass(), TcxEditRepositoryBlobItem::StaticClass(),
                   TcxEditRepositoryMRUItem::StaticClass(), TcxEditRepositoryHyperLinkItem::StaticClass(),
                   TcxEditRepositoryRadioGroupItem::StaticClass()});
  // The group of TControl has to exist before the item and repository classes can be placed in it.
  // They then belong with the visual controls when classes are looked up by group.
  StartClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TcxEditRepositoryItem::StaticClass(), TControl::StaticClass());
  GroupDescendentsWith(TcxEditRepository::StaticClass(), TControl::StaticClass());
}

// Lowers the count and leaves the classes registered.
void DoneCxEditRepositoryItems() { --g_cxEditRepositoryItemsCounter; }

}  // namespace

void TcxEditRepositoryImageComboBoxItem::Notification(TComponent* AComponent, TOperation Operation) {
  TcxEditRepositoryItemOf<TcxImageComboBoxProperties>::Notification(AComponent, Operation);
  // A nil component would compare equal to an image list that is not set.
  if (Operation != opRemove || ComponentState().Contains(csDestroying) || !AComponent) return;
  TcxImageComboBoxProperties* properties = Properties();
  // Two separate tests, because one component may serve as both lists and both references must
  // then be cleared.
  if (AComponent == properties->Images()) properties->SetImages(nullptr);
  if (AComponent == properties->LargeImages()) properties->SetLargeImages(nullptr);
}

BRI_REGISTER_UNIT({14, 0}, {"cxEditRepositoryItems", &InitCxEditRepositoryItems, &DoneCxEditRepositoryItems});
