/*
 * Builds the menu afresh at each opening and carries every tab's visible index through the string
 * list and the item's Tag to ItemClick, which passes it to OnSelectTab.
 */
#include "cx/base/cxPCGoDialog.h"

#include "cx/base/cxPC.h"

TcxPCGoDialog::TcxPCGoDialog(TComponent* AOwner) : TPopupMenu(AOwner) {}

// Gives null for any other owner, and the methods below use the result unchecked, so the owner
// must be a tab control.
TcxCustomTabControl* TcxPCGoDialog::Control() const { return dynamic_cast<TcxCustomTabControl*>(Owner()); }

void TcxPCGoDialog::BuildItems() {
  TcxCustomTabControl* control = Control();
  TStringList list;
  for (int i = 0; i < control->VisibleTabCount(); ++i) {
    TcxTab* tab = control->VisibleTabs(i);
    if (tab->Enabled())
      list.AddObject(cxPCDisplayCaption(tab->Caption()), reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
  }
  // Sorting moves each object along with its string, so an index stays with its caption.
  if (control->Options().Contains(pcoSort)) list.Sort();
  Items()->Clear();
  for (int i = 0; i < list.Count(); ++i) {
    auto* item = new TMenuItem(this);
    item->SetCaption(list[i]);
    item->SetTag(reinterpret_cast<intptr_t>(list.Objects(i)));
    item->OnClick = TNotifyEvent(this, &TcxPCGoDialog::ItemClick);
    Items()->Add(item);
  }
}

void TcxPCGoDialog::PopupAtGoButton() {
  TcxCustomTabControl* control = Control();
  BuildItems();
  TRect button;
  control->Painter()->GetGoDialogButtonBounds(button);
  TPoint p = control->ClientToScreen(TPoint(button.Left, button.Bottom));
  Popup(p.X, p.Y);
}

void TcxPCGoDialog::ItemClick(TObject* Sender) {
  if (OnSelectTab) OnSelectTab(static_cast<int>(static_cast<TMenuItem*>(Sender)->Tag()));
}
