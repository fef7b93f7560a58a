/*
 * Fits the combo box to the filter row: a request to close the list is dropped while the column's
 * filter reports a toggle in progress.
 */
#include "grid/dbgrid/filtereditor.h"

#include "grid/dbgrid/dbgridcolumns.h"
#include "grid/services/stfilter.h"

void TInplaceFilterEditEh::SetValueAndText(const Variant& Value, const AnsiString& Text) {
  SetValue(Value);
  SetText(Text);
}

void TInplaceFilterEditEh::TextAreaRect(TRect& R) {
  TDBComboBoxEh::TextAreaRect(R);
  R.Top += 1;
}

void TInplaceFilterEditEh::FinishDropDown(bool Accept) {
  if (!Column || !Column->STFilter()->ToggleInProgress) TDBComboBoxEh::FinishDropDown(Accept);
}
