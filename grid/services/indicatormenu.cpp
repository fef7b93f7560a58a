#include "grid/services/indicatormenu.h"

const char* const SVisibleColumnsEh = "Visible columns";
const char* const SCutEh = "Cut";
const char* const SCopyEh = "Copy";
const char* const SPasteEh = "Paste";
const char* const SDeleteEh = "Delete";
const char* const SSelectAllEh = "Select All";

TPopupMenu* IndicatorTitlePopupMenu = nullptr;
// The shared menu's owner: a menu with an owner is not freed by the grid that popped
// it up, as a menu the build hook made for one showing is.
TComponent* IndicatorTitleMenuOwner = nullptr;
TDBGridEhMenuItem* IndicatorTitleGlobalItems[6] = {};
namespace {
// The grid the menu was last built for: its items point into it.
IDBGridEhHost* IndicatorTitleMenuGrid = nullptr;
}  // namespace

// The menu and the global items belong to the unit: its exit frees them, whatever has
// been freed before it.
void FreeIndicatorTitleMenu() {
  if (IndicatorTitlePopupMenu) {
    TMenuItem* root = IndicatorTitlePopupMenu->Items();
    while (root->Count() > 0) root->Delete(0);
  }
  for (auto*& item : IndicatorTitleGlobalItems) {
    if (item) item->Clear();
    FreeAndNil(item);
  }
  FreeAndNil(IndicatorTitlePopupMenu);
  FreeAndNil(IndicatorTitleMenuOwner);
  IndicatorTitleMenuGrid = nullptr;
}

// The menu outlives the grids and columns it was built for (its click comes as a posted
// command, after the grid may be gone): what it keeps of them is forgotten as they end,
// and an item whose grid or column is forgotten does nothing.
void ForgetIndicatorTitleMenuHosts(IDBGridEhHost* Grid, IColumnEhHost* Column) {
  if (TDBGridEhMenuItem* columns = IndicatorTitleGlobalItems[0]) {
    for (int i = 0; i < columns->Count(); ++i) {
      auto* item = dynamic_cast<TColumnEhMenuItem*>(columns->Items(i));
      if (!item || (item->Grid != Grid && item->Column != Column)) continue;
      item->Grid = nullptr;
      item->Column = nullptr;
    }
  }
  if (!Grid || Grid != IndicatorTitleMenuGrid) return;
  IndicatorTitleMenuGrid = nullptr;
  for (TDBGridEhMenuItem* item : IndicatorTitleGlobalItems)
    if (item && item->Grid == Grid) item->Grid = nullptr;
  if (!IndicatorTitlePopupMenu) return;
  // The copies of the grid's own drop-down menu call its form's handlers.
  TMenuItem* root = IndicatorTitlePopupMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (item->Owner() != IndicatorTitlePopupMenu || Is<TDBGridEhMenuItem>(item)) continue;
    item->SetAction(nullptr);
    item->OnClick = nullptr;
    item->OnDrawItem = nullptr;
    item->OnAdvancedDrawItem = nullptr;
    item->OnMeasureItem = nullptr;
  }
}

void IndicatorTitleMenuItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TDBGridEhMenuItem*>(Sender);
  if (!item || !item->Grid) return;
  item->Grid->HostRunEditAction(item->ActionKind);
}

void IndicatorTitleColumnMenuItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TColumnEhMenuItem*>(Sender);
  if (!item || !item->Column) return;
  // The last visible column stays.
  if (!item->Column->HostVisible() || (item->Grid && item->Grid->HostVisibleColumnCount() > 1))
    item->Column->HostSetVisible(!item->Column->HostVisible());
}

namespace {

TDBGridEhMenuItem* GlobalItem(int Index) {
  TDBGridEhMenuItem*& item = IndicatorTitleGlobalItems[Index];
  if (!item) item = new TDBGridEhMenuItem(nullptr);
  return item;
}

void CopyMenuItem(TMenuItem* Source, TMenuItem* Target) {
  Target->SetAction(Source->Action());
  Target->SetAutoCheck(Source->AutoCheck());
  Target->SetAutoHotkeys(Source->AutoHotkeys());
  Target->SetAutoLineReduction(Source->AutoLineReduction());
  if (Source->HasBitmap()) Target->SetBitmap(Source->Bitmap());
  Target->SetBreak(Source->Break());
  Target->SetCaption(Source->Caption());
  Target->SetChecked(Source->Checked());
  Target->SetSubMenuImages(Source->SubMenuImages());
  Target->SetDefault(Source->Default());
  Target->SetEnabled(Source->Enabled());
  Target->SetGroupIndex(Source->GroupIndex());
  Target->SetHelpContext(Source->HelpContext());
  Target->SetHint(Source->Hint());
  Target->SetImageIndex(Source->ImageIndex());
  Target->SetRadioItem(Source->RadioItem());
  Target->SetShortCut(Source->ShortCut());
  Target->SetVisible(Source->Visible());
  Target->OnClick = Source->OnClick;
  Target->OnDrawItem = Source->OnDrawItem;
  Target->OnAdvancedDrawItem = Source->OnAdvancedDrawItem;
  Target->OnMeasureItem = Source->OnMeasureItem;
}

}  // namespace

void TDBGridEhCenter::DefaultBuildIndicatorTitleMenu(IDBGridEhHost* Grid, TPopupMenu*& PopupMenu) {
  if (!IndicatorTitlePopupMenu) {
    if (!IndicatorTitleMenuOwner) IndicatorTitleMenuOwner = new TComponent(nullptr);
    IndicatorTitlePopupMenu = new TPopupMenu(IndicatorTitleMenuOwner);
    IndicatorTitlePopupMenu->SetName("DBGridEhIndicatorTitlePopupMenu");
  }
  TPopupMenu* menu = IndicatorTitlePopupMenu;
  TMenuItem* root = menu->Items();
  while (root->Count() > 0) {
    TMenuItem* item = root->Items(0);
    root->Delete(0);
    if (item->Owner() == menu) item->Free();
  }
  PopupMenu = menu;
  IndicatorTitleMenuGrid = Grid;
  if (!Grid) return;

  if (Grid->HostIndicatorTitleUseGlobalMenu()) {
    if (IndicatorTitleMenuItems.Contains(itmVisibleColumnsEh)) {
      TDBGridEhMenuItem* columns = GlobalItem(0);
      columns->Clear();
      columns->SetCaption(SVisibleColumnsEh);
      for (int i = 0; i < Grid->HostColumnCount(); ++i) {
        IColumnEhHost* column = Grid->HostColumnAt(i);
        if (!column || column->HostTitleCaption().empty()) continue;
        auto* item = new TColumnEhMenuItem(menu);
        item->Column = column;
        item->Grid = Grid;
        item->SetCaption(column->HostTitleCaption());
        item->SetChecked(column->HostVisible());
        item->OnClick = TNotifyEvent(&IndicatorTitleColumnMenuItemClick);
        columns->Add(item);
      }
      root->Add(columns);
    }
    static const struct {
      TIndicatorTitleMenuItemEh bit;
      const char* caption;
    } actions[] = {{itmCutEh, SCutEh},
                   {itmCopyEh, SCopyEh},
                   {itmPasteEh, SPasteEh},
                   {itmDeleteEh, SDeleteEh},
                   {itmSelectAllEh, SSelectAllEh}};
    for (int kind = 1; kind <= 5; ++kind) {
      if (!IndicatorTitleMenuItems.Contains(actions[kind - 1].bit)) continue;
      TDBGridEhMenuItem* item = GlobalItem(kind);
      item->SetCaption(actions[kind - 1].caption);
      item->OnClick = TNotifyEvent(&IndicatorTitleMenuItemClick);
      item->ActionKind = static_cast<Byte>(kind);
      item->Grid = Grid;
      item->SetEnabled(Grid->HostEditActionEnabled(kind));
      root->Add(item);
    }
  }

  if (TPopupMenu* own = Grid->HostIndicatorTitleDropdownMenu()) {
    if (root->Count() > 0) {
      auto* line = new TMenuItem(menu);
      line->SetCaption("-");
      root->Add(line);
    }
    TMenuItem* source = own->Items();
    for (int i = 0; i < source->Count(); ++i) {
      auto* copy = new TMenuItem(menu);
      CopyMenuItem(source->Items(i), copy);
      root->Add(copy);
    }
  }
}
