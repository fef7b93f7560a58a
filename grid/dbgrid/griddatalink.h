// The link through which one data-aware grid listens to its data source: every
// notification goes to a virtual operation of the grid, and a field map turns a column
// position into a field of the data set.
#pragma once

#include "platform/data/db.h"

#include <vector>

class TCustomDBGridEh;

class TGridDataLinkEh : public TDataLink {
  BRI_CLASS(TGridDataLinkEh, TDataLink)
 public:
  explicit TGridDataLinkEh(TCustomDBGridEh* AGrid);
  ~TGridDataLinkEh() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  TCustomDBGridEh* Grid() const { return grid_; }
  void ResetFieldMap();
  // Appends one map entry; raises "Grid requested to display more than 256 columns"
  // when the map is full.
  bool MapFieldByName(const AnsiString& FieldName);
  TField* MappedField(int Index) const;
  int MappedCount() const { return mappedCount_; }
  int MapCapacity() const { return static_cast<int>(fieldIndexMap_.size()); }
  bool UsesDefaultFields();
  void CancelChanges();

  bool ColumnMapping() const { return columnMapping_; }
  void SetColumnMapping(bool Value) { columnMapping_ = Value; }
  bool EditorModified() const { return editorModified_; }
  void SetEditorModified() { editorModified_ = true; }
  void ClearEditorModified() { editorModified_ = false; }

  // The most entries the map holds. The limit of the error text is a word the users
  // know; the map itself stops only here.
  static int MaxMappedCount;

  // The notification overrides, public so the grid's tests and its own code can drive
  // them as the data source does.
  void ActiveChanged() override;
  void DataEvent(TDataEvent Event, NativeInt Info) override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  TCustomDBGridEh* grid_;
  std::vector<int> fieldIndexMap_;
  int mappedCount_ = 0;
  bool columnMapping_ = false;
  bool editorModified_ = false;
  bool applyingEdit_ = false;
};
