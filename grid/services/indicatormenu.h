// The menu that a press on a grid's indicator title pops up: the columns to show or
// hide, the grid's edit actions, and copies of the indicator title's own drop-down menu.
// One menu and its global items serve every grid; each build replaces the last.
#pragma once

#include "grid/services/gridcenter.h"
#include "platform/vcl/menus.h"

extern const char* const SVisibleColumnsEh;  // "Visible columns"
extern const char* const SCutEh;             // "Cut"
extern const char* const SCopyEh;            // "Copy"
extern const char* const SPasteEh;           // "Paste"
extern const char* const SDeleteEh;          // "Delete"
extern const char* const SSelectAllEh;       // "Select All"

// An edit action of a grid: 1 cut, 2 copy, 3 paste, 4 delete, 5 select all.
class TDBGridEhMenuItem : public TMenuItem {
  BRI_CLASS(TDBGridEhMenuItem, TMenuItem)
 public:
  explicit TDBGridEhMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}
  Byte ActionKind = 0;
  IDBGridEhHost* Grid = nullptr;
};

// A column to show or hide.
class TColumnEhMenuItem : public TMenuItem {
  BRI_CLASS(TColumnEhMenuItem, TMenuItem)
 public:
  explicit TColumnEhMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}
  IColumnEhHost* Column = nullptr;
  IDBGridEhHost* Grid = nullptr;
};

// The shared menu ("DBGridEhIndicatorTitlePopupMenu"), null until the first build; the
// global items in their order (visible columns, cut, copy, paste, delete, select all).
extern TPopupMenu* IndicatorTitlePopupMenu;
extern TDBGridEhMenuItem* IndicatorTitleGlobalItems[6];
// The grid unit's exit frees the menu and its global items.
void FreeIndicatorTitleMenu();
// A grid or a column (either may be null) ends: the menu's items forget it.
void ForgetIndicatorTitleMenuHosts(IDBGridEhHost* Grid, IColumnEhHost* Column);

// The click handlers of the menu's items.
void IndicatorTitleMenuItemClick(TObject* Sender);
void IndicatorTitleColumnMenuItemClick(TObject* Sender);
