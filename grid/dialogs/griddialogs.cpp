/*
 * Points the grid's hooks for custom filtering and text search at this library's dialogs.
 */
#include "grid/dialogs/griddialogs.h"

#include "grid/dialogs/finddlg.h"
#include "grid/dialogs/simplefilterdlg.h"
#include "grid/services/filteritems.h"
#include "grid/services/gridcenter.h"

void InitGridDialogs() {
  ShowCustomFilterDialogProc = ShowCustomFilterDialog;
  GridFindDialogProc = ShowGridFindDialog;
}
