// The data-aware grid turned into a pick list: the records of a list data set, one
// column per list field, one chosen key value (the key fields of the picked record), the
// record of that value highlighted, and an optional special row above the data offering
// one extra choice. Arrow, page and wheel keys, clicks and drags choose; the control's
// height always holds whole rows. The drop-down data grid of lookup cells derives from it.
#pragma once

#include "grid/dbgrid/dbgrideh.h"

class TDBLookupGridEh;

// A column's cell of the special row: text, colour and font read through to the special
// row until assigned.
class TGridColumnSpecCellEh : public TPersistent {
  BRI_CLASS(TGridColumnSpecCellEh, TPersistent)
 public:
  explicit TGridColumnSpecCellEh(TColumnEh* AColumn);
  ~TGridColumnSpecCellEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return column_; }

  AnsiString Text() const;
  void SetText(const AnsiString& Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font();
  void SetFont(TFont* Value) { font_->Assign(Value); }
  bool TextAssigned() const { return text_.Assigned(); }
  bool ColorAssigned() const { return color_.Assigned(); }
  bool FontAssigned() const { return fontAssigned_; }

  static void Publish(TPublisher<TGridColumnSpecCellEh>& p);

 private:
  TDBLookupGridEh* Grid() const;
  void FontChanged(TObject* Sender);
  TColumnEh* column_;
  TAssignedValue<AnsiString> text_;
  TAssignedValue<TColor> color_{clWindow};
  TFont* font_;
  bool fontAssigned_ = false;
  bool refreshingFont_ = false;
};

class TDBLookupGridColumnEh : public TColumnEh {
  BRI_CLASS(TDBLookupGridColumnEh, TColumnEh)
 public:
  explicit TDBLookupGridColumnEh(TCollection* ACollection);
  ~TDBLookupGridColumnEh() override;
  void SetIndex(int Value) override;
  void SetWidth(int Value) override;
  TGridColumnSpecCellEh* SpecCell() const { return specCell_; }
  void SetSpecCell(TGridColumnSpecCellEh* Value) { specCell_->Assign(Value); }
  // The width as last computed while fitting the columns to the control.
  int FitWidth = 0;
  static void Publish(TPublisher<TDBLookupGridColumnEh>& p);

 private:
  TDBLookupGridEh* LookupGrid() const;
  TGridColumnSpecCellEh* specCell_;
};

class TDBLookupGridColumnDefValuesEh : public TColumnDefValuesEh {
  BRI_CLASS(TDBLookupGridColumnDefValuesEh, TColumnDefValuesEh)
 public:
  explicit TDBLookupGridColumnDefValuesEh(TCustomDBGridEh* AGrid) : TColumnDefValuesEh(AGrid) {}
  static void Publish(TPublisher<TDBLookupGridColumnDefValuesEh>& p);
};

// A link for a data source holding the value being looked up. Nothing here gives it a
// source, so it stays inactive and the key value is set through the grid itself.
class TLookupGridDataLinkEh : public TDataLink {
  BRI_CLASS(TLookupGridDataLinkEh, TDataLink)
 public:
  explicit TLookupGridDataLinkEh(TDBLookupGridEh* AGrid) : grid_(AGrid) {}

 protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  TDBLookupGridEh* grid_;
};

class TDBLookupGridEh : public TCustomDBGridEh {
  BRI_CLASS(TDBLookupGridEh, TCustomDBGridEh)
  friend class TDBLookupGridColumnEh;
  friend class TLookupGridDataLinkEh;

 public:
  explicit TDBLookupGridEh(TComponent* AOwner);
  ~TDBLookupGridEh() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // ---- the list and the chosen value
  TDataSource* ListSource() const { return DataSource(); }
  void SetListSource(TDataSource* Value) { SetDataSource(Value); }
  const AnsiString& KeyField() const { return keyField_; }
  void SetKeyField(const AnsiString& Value);
  const AnsiString& ListField() const { return listField_; }
  void SetListField(const AnsiString& Value);
  int ListFieldIndex() const { return listFieldIndex_; }
  void SetListFieldIndex(int Value) { listFieldIndex_ = Value; }
  TField* DisplayField() const { return displayField_; }
  const std::vector<TField*>& ListFields() const { return listFields_; }
  const TFieldsArrEh& KeyFields() const { return keyFields_; }
  bool ListActive() const { return listActive_; }
  const Variant& KeyValue() const { return keyValue_; }
  void SetKeyValue(const Variant& Value);
  const AnsiString& KeyDisplayText() const { return keyDisplayText_; }
  TSpecRowEh* SpecRow() const { return specRow_; }
  void SetSpecRow(TSpecRowEh* Value) { specRow_->Assign(Value); }
  bool SpecRowSelected() const { return specSelected_; }
  int SpecRowHeight() const { return specRowHeight_; }
  int RecordIndex() const { return recordIndex_; }
  int RecordCount() const { return recordCount_; }
  const AnsiString& SearchText() const { return searchText_; }
  bool HasFocus() const { return hasFocus_; }
  bool PopupMode() const { return popupMode_; }
  void SetPopupMode(bool Value) { popupMode_ = Value; }
  TDBLookupGridEhOptions LookupOptions() const { return lookupOptions_; }
  void SetLookupOptions(TDBLookupGridEhOptions Value);

  // ---- sizing
  // The number of data rows the control is sized for (1 to 100).
  int RowCount() const { return rowCount_; }
  void SetRowCount(int Value);
  void SetShowTitles(bool Value);
  void SetUseMultiTitle(bool Value);
  bool AutoFitColWidths() const { return autoFit_; }
  void SetAutoFitColWidths(bool Value);
  int GetColumnsWidth();
  int TitleHeight();
  // The client rectangle of the rows that can be chosen: from the special row (or the
  // first data row) down to the last row above the footers.
  TRect GetDataRect();

  // ---- choosing
  void SelectCurrent();
  void SelectSpecialRow();
  void SelectRowAt(int X, int Y);

  // ---- Rows and sizes, the key value and the list it is looked up in
  virtual bool CanSelectValue();
  virtual bool CanLocateKeyValue(const TFieldsArrEh& Fields, const Variant& Value);
  virtual int GetNonClientHeight();
  virtual int GetDataRowStep();
  virtual int GetListRowStep();
  virtual void KeyValueChanged();
  virtual void UpdateListPosition();
  virtual void ProcessSearchKey(char Key);
  virtual void SelectKeyValue(const Variant& Value);
  virtual void RefreshList(TObject* Sender);
  virtual void UpdateSizes();
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  virtual bool LocateKey();

  // ---- grid operations the list changes
  TDBGridColumnsEh* CreateColumns() override;
  TColumnDefValuesEh* CreateColumnDefValues() override;
  void CollectDataSetFields(std::vector<TField*>& List) override;
  void MapColumnsToFields() override;
  void LinkActive(bool Value) override;
  void DataChanged() override;
  void RecordsScrolled(int Distance) override;
  void UpdateRowCount() override;
  void SyncCurrentRow() override;
  bool RowSelectFocusFrame() override;
  int FilterRowCount() override;
  void PaintFilterCell(int ACol, int ARow, bool& Result, TGridDrawState State, const TRect& R, bool TitleColumn,
                       int DataCol) override;
  bool CellIs3D(int ACol, int ARow, TGridDrawState State, const TRect& R) override;
  bool GetSelectedCellHighlight(int ACol, int ARow, int DataCol, int DataRow, TGridDrawState& State, TColor& Background,
                                TFont* AFont) override;
  void TimerScroll() override;
  void UpdateVertScrollBar() override;
  void ColWidthsChanged() override;

  // Shared by every lookup grid: the time of the last character of a search.
  static DWORD LastSearchKeyTime;

 protected:
  void CreateWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  bool LockPosition() const { return lockPosition_; }

 private:
  TDataSet* ListDataSet() const;
  bool AtListStart();
  int KeyRecordRow();
  bool PressCounts(int X, int Y);
  int TitleBottom();
  void WMVScroll(TMessage& Message);
  void WMSize(TMessage& Message);
  void UpdateKeyDisplayText();
  void SpecRowChanged(TObject* Sender);
  // The row moves of the list count as moves of the data set.
  int MoveList(int Distance);

  TDataSource* internalSource_ = nullptr;
  TLookupGridDataLinkEh* lookupLink_ = nullptr;
  AnsiString keyField_, listField_;
  TFieldsArrEh keyFields_;
  std::vector<TField*> listFields_;
  int listFieldIndex_ = 0;
  TField* displayField_ = nullptr;
  bool listActive_ = false;
  Variant keyValue_ = Null();
  AnsiString keyDisplayText_;
  TSpecRowEh* specRow_ = nullptr;
  bool specSelected_ = false;
  int specRowHeight_ = 0;
  int rowCount_ = 7;
  int rowsNonClient_ = -1;  // the non-client height the height was last made with
  int recordIndex_ = 0, recordCount_ = 0;
  AnsiString searchText_;
  bool lockPosition_ = false;
  bool rowSynced_ = false;
  bool hasFocus_ = false;
  bool popupMode_ = false;
  TDBLookupGridEhOptions lookupOptions_{dlgColLinesEh};
  bool autoFit_ = false;
  bool sizing_ = false;
  bool settingRowCount_ = false;
  bool updatingRowCount_ = false;
  bool tracking_ = false;
  int mouseY_ = 0;
};

void RegisterDBLookupGridsEhClasses();
