// The lookup list shown as a drop-down window under a grid cell that edits a lookup
// field. It never takes the focus: the cell editor keeps it and forwards what it needs.
// The selection follows the pointer; a release over a row accepts, outside cancels. A
// grip in a corner resizes it and the column remembers the new size.
#pragma once

#include "grid/dbgrid/popupdatagrid.h"
#include "grid/lookup/dblookupgrideh.h"

class TPopupDataGridEh : public TDBLookupGridEh, public IPopupDataGridEh {
  BRI_CLASS(TPopupDataGridEh, TDBLookupGridEh)
 public:
  explicit TPopupDataGridEh(TComponent* AOwner);
  ~TPopupDataGridEh() override;
  void Dispatch(TMessage& Message) override;
  bool CanFocus() override { return false; }
  void DrawFlatBorder() override;
  void KeyValueChanged() override;

  TCloseUpEventEh OnMouseCloseUp;
  TNotifyEvent OnUserKeyValueChange;

  bool UserAction() const { return userAction_; }
  bool CloseOnUp() const { return closeOnUp_; }

  // ---- IPopupDataGridEh
  TCustomDBGridEh* DropDownGrid() override { return this; }
  Variant KeyValue() override { return TDBLookupGridEh::KeyValue(); }
  void SetKeyValue(const Variant& Value) override { TDBLookupGridEh::SetKeyValue(Value); }
  AnsiString KeyDisplayText() override { return TDBLookupGridEh::KeyDisplayText(); }
  void SetListFieldIndex(int Value) override { TDBLookupGridEh::SetListFieldIndex(Value); }
  int RowCount() override { return TDBLookupGridEh::RowCount(); }
  void SetRowCount(int Value) override { TDBLookupGridEh::SetRowCount(Value); }
  TSpecRowEh* SpecRow() override { return TDBLookupGridEh::SpecRow(); }
  void SetSpecRow(TSpecRowEh* Value) override { TDBLookupGridEh::SetSpecRow(Value); }
  void SetShowTitles(bool Value) override { TDBLookupGridEh::SetShowTitles(Value); }
  void SetKeyField(const AnsiString& Value) override { TDBLookupGridEh::SetKeyField(Value); }
  void SetListField(const AnsiString& Value) override { TDBLookupGridEh::SetListField(Value); }
  void SetUseMultiTitle(bool Value) override { TDBLookupGridEh::SetUseMultiTitle(Value); }
  void SetListSource(TDataSource* Value) override { TDBLookupGridEh::SetListSource(Value); }
  bool AutoFitColWidths() override { return TDBLookupGridEh::AutoFitColWidths(); }
  void SetAutoFitColWidths(bool Value) override { TDBLookupGridEh::SetAutoFitColWidths(Value); }
  int GetColumnsWidth() override { return TDBLookupGridEh::GetColumnsWidth(); }
  TRect GetDataRect() override { return TDBLookupGridEh::GetDataRect(); }
  bool Resized() override { return resized_; }
  void SetResized(bool Value) override { resized_ = Value; }
  TSizeGripEh* SizeGrip() override { return sizeGrip_; }
  TDBLookupGridEhOptions LookupOptions() override { return TDBLookupGridEh::LookupOptions(); }
  void SetLookupOptions(TDBLookupGridEhOptions Value) override { TDBLookupGridEh::SetLookupOptions(Value); }
  void SetOnMouseCloseUp(const TCloseUpEventEh& Value) override { OnMouseCloseUp = Value; }
  void OwnerKeyUp(Word& Key, TShiftState Shift) override { KeyUp(Key, Shift); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TSizeGripEh* sizeGrip_ = nullptr;
  bool resized_ = false;
  bool userAction_ = false;
  bool closeOnUp_ = false;
};

// The lookup library's start: the grid's columns make their drop-down grids through it.
void InitDBLookupGridsEhUnit();
void DoneDBLookupGridsEhUnit();
