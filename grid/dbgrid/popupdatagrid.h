// The drop-down data grid of a lookup column, as the column and its cell editor use it.
// The grid itself derives from the data-aware grid and lives in the lookup library above
// this one; that library registers its maker at start-up. Without a maker a column has
// no drop-down grid and its drop-down box settings read empty.
#pragma once

#include "grid/base/dropdowns.h"
#include "grid/base/popuplists.h"
#include "grid/dbgrid/dbgridehtypes.h"

class TColumnEh;
class TDataSource;

using TCloseUpEventEh = TEvent<void(TObject* Sender, bool Accept)>;

struct IPopupDataGridEh : IInterface {
  // The drop-down as a grid: its window, columns, column defaults, sorting and events.
  virtual TCustomDBGridEh* DropDownGrid() = 0;
  virtual Variant KeyValue() = 0;
  virtual void SetKeyValue(const Variant& Value) = 0;
  // The text of the chosen value (the special row's text while it is chosen).
  virtual AnsiString KeyDisplayText() = 0;
  virtual void SetListFieldIndex(int Value) = 0;
  virtual int RowCount() = 0;
  virtual void SetRowCount(int Value) = 0;
  virtual TSpecRowEh* SpecRow() = 0;
  virtual void SetSpecRow(TSpecRowEh* Value) = 0;
  virtual void SetShowTitles(bool Value) = 0;
  virtual void SetKeyField(const AnsiString& Value) = 0;
  virtual void SetListField(const AnsiString& Value) = 0;
  virtual void SetUseMultiTitle(bool Value) = 0;
  virtual void SetListSource(TDataSource* Value) = 0;
  virtual bool AutoFitColWidths() = 0;
  virtual void SetAutoFitColWidths(bool Value) = 0;
  virtual int GetColumnsWidth() = 0;
  // The client rectangle of the rows that can be chosen.
  virtual TRect GetDataRect() = 0;
  // Set by every resize; cleared by the owner when it shows the drop-down.
  virtual bool Resized() = 0;
  virtual void SetResized(bool Value) = 0;
  virtual TSizeGripEh* SizeGrip() = 0;
  virtual TDBLookupGridEhOptions LookupOptions() = 0;
  virtual void SetLookupOptions(TDBLookupGridEhOptions Value) = 0;
  virtual void SetOnMouseCloseUp(const TCloseUpEventEh& Value) = 0;
  // A key release that the owner (which keeps the focus) hands on.
  virtual void OwnerKeyUp(Word& Key, TShiftState Shift) = 0;
};

// Makes the drop-down data grid of a column: no owner, named "DataList".
using TPopupDataGridMakerEh = IPopupDataGridEh* (*)(TColumnEh* Column);
void RegisterPopupDataGridMaker(TPopupDataGridMakerEh Maker);
TPopupDataGridMakerEh PopupDataGridMaker();

// What the drop-down box settings of a column reach its drop-down grid through.
struct IDropDownGridOwnerEh : IInterface {
  virtual void DropDownGridFreeNotification(TComponent* AComponent) = 0;
  // Made on first use; null when no maker is registered.
  virtual IPopupDataGridEh* GetPopupDataGrid() = 0;
  virtual TDBLookupGridEhOptions GetDropDownGridOptions() = 0;
  virtual void SetDropDownGridOptions(TDBLookupGridEhOptions Value) = 0;
};
