// The one editor of a grid's filter row: a combo box whose drop-down holds the filter
// commands and the column's values with check boxes, placed over the filter cell of
// the column being edited.
#pragma once

#include "grid/editors/dbcomboboxeh.h"

class TColumnEh;

class TInplaceFilterEditEh : public TDBComboBoxEh {
  BRI_CLASS(TInplaceFilterEditEh, TDBComboBoxEh)
 public:
  explicit TInplaceFilterEditEh(TComponent* AOwner) : TDBComboBoxEh(AOwner) {}

  // The column being edited, or null.
  TColumnEh* Column = nullptr;
  // Sets the value, then the edit text.
  void SetValueAndText(const Variant& Value, const AnsiString& Text);

  // The text starts one pixel lower, clear of the filter cell's top line.
  void TextAreaRect(TRect& R) override;
  // The list stays open while a value's check is being toggled.
  void FinishDropDown(bool Accept) override;
};
