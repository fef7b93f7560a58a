// The popup menu behind the tab control's go button: the enabled visible tabs, sorted
// when the control asks, and the chosen one selected.
#pragma once

#include "platform/vcl/menus.h"

class TcxCustomTabControl;

class TcxPCGoDialog : public TPopupMenu {
  BRI_CLASS(TcxPCGoDialog, TPopupMenu)
 public:
  explicit TcxPCGoDialog(TComponent* AOwner);
  TcxCustomTabControl* Control() const;
  // One item per enabled visible tab (its visible index as Tag), in visible order or
  // sorted by caption with pcoSort.
  void BuildItems();
  // Builds the items and shows the menu below the go button; returns when the menu has
  // closed (the chosen item runs afterwards).
  void PopupAtGoButton();
  // Told the visible index of the chosen tab.
  TEvent<void(int AVisibleIndex)> OnSelectTab;

 private:
  void ItemClick(TObject* Sender);
};
