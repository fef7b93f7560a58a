// The lookup list grid's model: its columns and their special-row cells, the list and
// key fields, the chosen key value and its text, the special row, and painting.
#include "grid/lookup/dblookupgrideh.h"

#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Special-row cells

TGridColumnSpecCellEh::TGridColumnSpecCellEh(TColumnEh* AColumn) : column_(AColumn), font_(new TFont) {
  // Connected for the life of the font, so a change made directly on the object returned by Font()
  // also reaches FontChanged.
  font_->OnChange = TNotifyEvent(this, &TGridColumnSpecCellEh::FontChanged);
}

TGridColumnSpecCellEh::~TGridColumnSpecCellEh() { FreeObject(font_); }

TDBLookupGridEh* TGridColumnSpecCellEh::Grid() const {
  // Null when the cell has no column or the column sits in another kind of grid; callers then use
  // the stored values and skip the repaint.
  return column_ ? dynamic_cast<TDBLookupGridEh*>(column_->GetGrid()) : nullptr;
}

AnsiString TGridColumnSpecCellEh::Text() const {
  return text_.Or([this] {
    TDBLookupGridEh* g = Grid();
    // The default text is found by the column's position, which is why
    // TDBLookupGridColumnEh::SetIndex has to move the special row's texts along with a column.
    return g ? g->SpecRow()->CellTextByIndex(column_->Index()) : text_.Stored();
  });
}

void TGridColumnSpecCellEh::SetText(const AnsiString& Value) {
  text_.Set(Value);
  if (TDBLookupGridEh* g = Grid()) g->RefreshList(this);
}

TColor TGridColumnSpecCellEh::Color() const {
  return color_.Or([this] {
    TDBLookupGridEh* g = Grid();
    return g ? g->SpecRow()->Color() : color_.Stored();
  });
}

void TGridColumnSpecCellEh::SetColor(TColor Value) {
  color_.Set(Value);
  if (TDBLookupGridEh* g = Grid()) g->RefreshList(this);
}

TFont* TGridColumnSpecCellEh::Font() {
  TDBLookupGridEh* g = Grid();
  // Until the cell has a font of its own, each call brings the copy up to date with the special
  // row. Equal handles mean the fonts already match, so nothing is copied.
  if (!fontAssigned_ && g && font_->Handle() != g->SpecRow()->Font()->Handle()) {
    // A copy of the special row's font that does not count as a change.
    refreshingFont_ = true;
    // Cleared even if Assign throws; left set, it would make FontChanged ignore every later
    // change.
    auto done = Finally([this] { refreshingFont_ = false; });
    font_->Assign(g->SpecRow()->Font());
  }
  return font_;
}

void TGridColumnSpecCellEh::FontChanged(TObject*) {
  // Without this test the refresh in Font() would mark the inherited font as the cell's own and
  // cut it off from the special row.
  if (refreshingFont_) return;
  fontAssigned_ = true;
  if (TDBLookupGridEh* g = Grid()) g->RefreshList(this);
}

void TGridColumnSpecCellEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TGridColumnSpecCellEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Text and color are taken as the source shows them, inherited or not, while the font is copied
  // only if the source has its own.
  SetText(s->Text());
  SetColor(s->Color());
  if (s->fontAssigned_) SetFont(s->font_);
}

void TGridColumnSpecCellEh::Publish(TPublisher<TGridColumnSpecCellEh>& p) {
  using C = TGridColumnSpecCellEh;
  // Only values set on the cell itself are stored, so that after loading the others still follow
  // the special row.
  p.Prop("Color", &C::Color, &C::SetColor).Stored([](TObject* o) { return static_cast<C*>(o)->color_.Assigned(); });
  p.Object("Font", &C::Font).Stored([](TObject* o) { return static_cast<C*>(o)->fontAssigned_; });
  p.Prop("Text", &C::Text, &C::SetText).Stored([](TObject* o) { return static_cast<C*>(o)->text_.Assigned(); });
}

// ---------------------------------------------------------------------------------
// Columns

TDBLookupGridColumnEh::TDBLookupGridColumnEh(TCollection* ACollection)
    : TColumnEh(ACollection), specCell_(new TGridColumnSpecCellEh(this)) {}

TDBLookupGridColumnEh::~TDBLookupGridColumnEh() {
  BeforeDestructionOnce();
  FreeObject(specCell_);
}

TDBLookupGridEh* TDBLookupGridColumnEh::LookupGrid() const { return dynamic_cast<TDBLookupGridEh*>(GetGrid()); }

void TDBLookupGridColumnEh::SetIndex(int Value) {
  TDBLookupGridEh* g = LookupGrid();
  const int from = Index();
  // Without an active list there are no list fields to reorder, so the plain move is enough.
  if (!g || Value == from || !g->DataLink()->Active()) {
    TColumnEh::SetIndex(Value);
    return;
  }
  TDBGridColumnsEh* cols = g->Columns();
  const int to = std::clamp(Value, 0, cols->Count() - 1);
  // The special row's texts move with the column.
  TOwned<TStringList> cells(new TStringList);
  SplitCellsText(g->SpecRow()->CellsText(), cells.get());
  while (cells->Count() < cols->Count()) cells->Add("");
  const AnsiString moved = cells->Strings(from);
  // Delete first, then insert at the final position: moving 0 to 2 in A;B;C leaves B;C and gives
  // B;C;A. The padding above keeps both positions valid when fewer texts than columns were set.
  cells->Delete(from);
  cells->Insert(to, moved);
  AnsiString joined;
  for (int i = 0; i < cells->Count(); ++i) joined += (i ? ";" : "") + cells->Strings(i);
  g->SpecRow()->SetCellsText(joined);
  if (StoredColumn) {
    TColumnEh::SetIndex(Value);
    return;
  }
  g->BeginUpdate();
  auto done = Finally([g] { g->EndUpdate(); });
  // Keeps the index on the same list field after the move. With from 0 and to 2, index 1 becomes 0
  // and 2 becomes 1; with from 2 and to 0, index 0 becomes 1. It must be right before SetListField
  // below, because UpdateListFields picks the display field by it.
  int& lfi = g->listFieldIndex_;
  if (lfi == from) {
    lfi = to;
  } else {
    if (lfi > from) --lfi;
    if (lfi >= to) ++lfi;
  }
  TColumnEh::SetIndex(Value);
  StoredColumn = true;
  // The list field names are rebuilt from the new column order, so that the columns and listField_
  // agree.
  AnsiString names;
  for (int i = 0; i < cols->Count(); ++i) names += (i ? ";" : "") + cols->GetColumn(i)->FieldName();
  g->SetListField(names);
}

void TDBLookupGridColumnEh::SetWidth(int Value) {
  TColumnEh::SetWidth(Value);
  // A width the user gives a list column stays with it.
  if (!StoredColumn && LookupGrid()) StoredColumn = true;
}

void TDBLookupGridColumnEh::Publish(TPublisher<TDBLookupGridColumnEh>& p) {
  p.Object("SpecCell", &TDBLookupGridColumnEh::SpecCell);
}

void TDBLookupGridColumnDefValuesEh::Publish(TPublisher<TDBLookupGridColumnDefValuesEh>& p) {
  p.Prop("EndEllipsis", &TColumnDefValuesEh::EndEllipsis, &TColumnDefValuesEh::SetEndEllipsis).Default(0);
  p.Object("Title", &TColumnDefValuesEh::Title);
  p.Prop("ToolTips", &TColumnDefValuesEh::ToolTips, &TColumnDefValuesEh::SetToolTips).Default(0);
}

void TLookupGridDataLinkEh::ActiveChanged() { grid_->UpdateDataFields(); }
void TLookupGridDataLinkEh::LayoutChanged() { grid_->UpdateDataFields(); }
void TLookupGridDataLinkEh::RecordChanged(TField*) { grid_->UpdateDataFields(); }

// ---------------------------------------------------------------------------------
// The grid

DWORD TDBLookupGridEh::LastSearchKeyTime = 0;

TDBLookupGridEh::TDBLookupGridEh(TComponent* AOwner) : TCustomDBGridEh(AOwner, TEmbeddedGridEh{}) {
  // While the base constructor runs, C++ does not reach this class's CreateColumns and
  // CreateColumnDefValues, so the column objects are made again here.
  RemakeColumnObjects();
  controlStyle_.Include(csReplicatable);
  SetParentColor(false);
  // Owned by the grid as a component, so the destructor does not free it; the link and the special
  // row below are freed there.
  internalSource_ = new TDataSource(this);
  lookupLink_ = new TLookupGridDataLinkEh(this);
  specRow_ = new TSpecRowEh(this);
  specRow_->OnChanged = TNotifyEvent(this, &TDBLookupGridEh::SpecRowChanged);
  SetOptions(TDBGridOptions{dgColLines, dgRowSelect});
  SetOptionsEh(OptionsEh() + dghTraceColSizing);
  // Set directly to match the dgColLines given above. SetLookupOptions returns early on an equal
  // value, so the two must agree from the start.
  lookupOptions_ = TDBLookupGridEhOptions{dlgColLinesEh};
  HorzScrollBar()->SetTracking(true);
  VertScrollBar()->SetTracking(true);
  SetFlat(true);
  SetDrawMemoText(true);
  SetTabStop(false);
  TCustomDBGridEh::SetAutoFitColWidths(false);
  SetVTitleMargin(5);
}

TDBLookupGridEh::~TDBLookupGridEh() {
  BeforeDestructionOnce();
  FreeObject(lookupLink_);
  FreeObject(specRow_);
}

void TDBLookupGridEh::BeforeDestruction() {
  // These point to fields that belong to the data set, so they are forgotten, not freed, before
  // the base winds down.
  listFields_.clear();
  keyFields_.clear();
  displayField_ = nullptr;
  TCustomDBGridEh::BeforeDestruction();
}

TDataSet* TDBLookupGridEh::ListDataSet() const {
  return DataLink() && DataLink()->Active() ? DataLink()->DataSet() : nullptr;
}

void TDBLookupGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDBGridEh::Notification(AComponent, Operation);
  // Lets go of a source that is being removed, so that the link does not keep a dangling pointer.
  if (Operation == opRemove && lookupLink_ && AComponent == lookupLink_->DataSource())
    lookupLink_->SetDataSource(nullptr);
}

void TDBLookupGridEh::SpecRowChanged(TObject*) { RefreshList(this); }

void TDBLookupGridEh::RefreshList(TObject*) {
  if (!ComponentState().Contains(csLoading) && HandleAllocated()) Invalidate();
}

void TDBLookupGridEh::SetKeyField(const AnsiString& Value) {
  if (keyField_ == Value) return;
  keyField_ = Value;
  UpdateListFields();
  UpdateSizes();
}

void TDBLookupGridEh::SetListField(const AnsiString& Value) {
  if (listField_ == Value) return;
  listField_ = Value;
  UpdateListFields();
  LayoutChanged();
  UpdateSizes();
}

void TDBLookupGridEh::SetKeyValue(const Variant& Value) {
  // An equal value stops here, so setting the same key again does not move the data set's cursor.
  if (VariantValuesEqual(keyValue_, Value)) return;
  keyValue_ = Value;
  KeyValueChanged();
}

void TDBLookupGridEh::SetLookupOptions(TDBLookupGridEhOptions Value) {
  if (Value == lookupOptions_) return;
  lookupOptions_ = Value;
  TDBGridOptions o = Options();
  // Turns one grid option on or off to follow its lookup option. As o starts from the current
  // options, those not mapped stay: with only dlgRowLinesEh given, column lines and resizing go
  // off, row lines come on and dgRowSelect is untouched.
  auto map = [&](TDBLookupGridEhOption l, TDBGridOption g) {
    if (Value.Contains(l)) o.Include(g);
    else o.Exclude(g);
  };
  map(dlgColumnResizeEh, dgColumnResize);
  map(dlgColLinesEh, dgColLines);
  map(dlgRowLinesEh, dgRowLines);
  SetOptions(o);
  TDBGridEhOptions e = OptionsEh();
  if (Value.Contains(dlgAutoSortMarkingEh)) e.Include(dghAutoSortMarking);
  else e.Exclude(dghAutoSortMarking);
  if (Value.Contains(dlgMultiSortMarkingEh)) e.Include(dghMultiSortMarking);
  else e.Exclude(dghMultiSortMarking);
  SetOptionsEh(e);
}

bool TDBLookupGridEh::CanSelectValue() { return listActive_ && !DataLink()->ReadOnly(); }

bool TDBLookupGridEh::CanLocateKeyValue(const TFieldsArrEh&, const Variant&) { return true; }

int TDBLookupGridEh::GetNonClientHeight() { return HandleAllocated() ? Height() - ClientHeight() : 0; }

int TDBLookupGridEh::GetDataRowStep() {
  return DefaultRowHeightEh() + (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

int TDBLookupGridEh::GetListRowStep() { return GetDataRowStep(); }

void TDBLookupGridEh::UpdateDataFields() {
  // No source is ever given to the link of the looked-up value.
}

void TDBLookupGridEh::UpdateListFields() {
  // Everything is reset first, so a failure on the way leaves the list inactive with no display
  // field.
  listActive_ = false;
  displayField_ = nullptr;
  listFields_.clear();
  try {
    if (DataLink()->Active() && !keyField_.empty()) {
      TDataSet* ds = DataLink()->DataSet();
      DataSetFieldsToArray(ds, this, keyField_, keyFields_);
      try {
        TList list;
        ds->GetFieldList(&list, listField_);
        for (int i = 0; i < list.Count(); ++i) listFields_.push_back(static_cast<TField*>(list.Items(i)));
      } catch (...) {
        listFields_.clear();
        // Replaces whatever error the field lookup raised with one that names the whole list field
        // text.
        DatabaseErrorFmt(SFieldNotFoundEh, {listField_});
      }
      // With no list field given, the key fields themselves are shown.
      if (listFields_.empty()) listFields_.assign(keyFields_.begin(), keyFields_.end());
      // An index outside the list falls back to the first field: 3 with two list fields gives 0.
      const size_t i = listFieldIndex_ >= 0 && static_cast<size_t>(listFieldIndex_) < listFields_.size()
                           ? static_cast<size_t>(listFieldIndex_)
                           : 0;
      displayField_ = listFields_.empty() ? nullptr : listFields_[i];
      // Set only once all fields are found, since KeyValueChanged and UpdateListPosition rely on
      // them when it is true.
      listActive_ = true;
    }
  } catch (...) {
    // With listActive_ still false this zeroes the record index and count before the error goes
    // on.
    UpdateListPosition();
    throw;
  }
  if (listActive_) KeyValueChanged();
  else UpdateListPosition();
}

bool TDBLookupGridEh::LocateKey() {
  TDataSet* ds = ListDataSet();
  // An unset key is never searched for; it counts as not found.
  if (VarIsNull(keyValue_) || VarIsEmpty(keyValue_) || !ds || !CanLocateKeyValue(keyFields_, keyValue_)) return false;
  try {
    const bool found = ds->Locate(keyField_, keyValue_, TLocateOptions{});
    // Brings the found row to about the middle of the view: row 40 with 10 visible rows asks for
    // top row 35.
    if (found && HasMemTable()) SetTopRowClamped(TCustomGridEh::Row() - GetVisibleDataRowCount() / 2, false);
    return found;
  } catch (Exception&) {
    // A search that fails, for instance on a key of the wrong type, is treated as a key not in the
    // list.
    return false;
  }
}

void TDBLookupGridEh::UpdateKeyDisplayText() {
  // The special row wins over the list. Otherwise the text comes from the data set's current
  // record, so the cursor must be placed before this call.
  if (specRow_->Visible() && specSelected_) keyDisplayText_ = specRow_->CellTextByIndex(listFieldIndex_);
  else if (displayField_ && listActive_) keyDisplayText_ = displayField_->DisplayText();
  else keyDisplayText_.clear();
}

void TDBLookupGridEh::KeyValueChanged() {
  if (specRow_->Visible()) {
    // The special row is selected when the key equals its value or, with ShowIfNotInKeyList, when
    // the key cannot be located. lockPosition_ suppresses every search, so the cursor stays where
    // it is and only the flag, the text and the painting are renewed.
    specSelected_ = VariantValuesEqual(keyValue_, specRow_->Value());
    if (!specSelected_ && !lockPosition_ && specRow_->ShowIfNotInKeyList()) {
      if (LocateKey()) UpdateListPosition();
      else specSelected_ = true;
    }
  } else {
    specSelected_ = false;
  }
  if (listActive_ && !lockPosition_) {
    // LocateKey is tried even when the special row is selected. If the key is missing, the special
    // row keeps the list where it is; without it the list goes to the first record.
    if (LocateKey() || specSelected_) UpdateListPosition();
    else if (TDataSet* ds = ListDataSet()) ds->First();
  }
  UpdateKeyDisplayText();
  RefreshList(this);
}

void TDBLookupGridEh::UpdateListPosition() {
  TDataSet* ds = ListDataSet();
  if (listActive_ && ds) {
    if (HasMemTable()) {
      // Here the position counts through the whole table, from zero, so RecNo 8 gives 7. In the
      // other branch index and count cover only the records the link has buffered.
      recordIndex_ = ds->RecNo() - 1;
      recordCount_ = ds->RecordCount();
    } else {
      recordIndex_ = DataLink()->ActiveRecord();
      recordCount_ = DataLink()->RecordCount();
    }
  } else {
    recordIndex_ = recordCount_ = 0;
  }
  if (HandleAllocated()) {
    UpdateVertScrollBar();
    SyncCurrentRow();
  }
}

void TDBLookupGridEh::SelectKeyValue(const Variant& Value) {
  SetKeyValue(Value);
  // SetKeyValue does nothing for an equal value, so these steps are repeated here: choosing the
  // current value again still syncs, repaints and clicks.
  SyncCurrentRow();
  if (HandleAllocated()) Repaint();
  Click();
}

// ---------------------------------------------------------------------------------
// Grid operations

TDBGridColumnsEh* TDBLookupGridEh::CreateColumns() {
  // PaintFilterCell casts columns to this class without a check, so the collection must create no
  // other.
  return new TDBGridColumnsEh(this, TDBLookupGridColumnEh::StaticClass());
}

TColumnDefValuesEh* TDBLookupGridEh::CreateColumnDefValues() { return new TDBLookupGridColumnDefValuesEh(this); }

void TDBLookupGridEh::CollectDataSetFields(std::vector<TField*>& List) {
  List.insert(List.end(), listFields_.begin(), listFields_.end());
}

void TDBLookupGridEh::MapColumnsToFields() {
  TGridDataLinkEh* link = DataLink();
  // Fields are mapped in column order: from the columns once they are customized, otherwise from
  // the list fields.
  if (Columns()->IsCustomized()) {
    link->SetColumnMapping(true);
    for (int i = 0; i < Columns()->Count(); ++i) link->MapFieldByName(Columns()->GetColumn(i)->FieldName());
  } else {
    link->SetColumnMapping(false);
    for (TField* f : listFields_) link->MapFieldByName(f->FieldName());
  }
}

void TDBLookupGridEh::LinkActive(bool Value) {
  // During destruction the field pointers must not be collected again, so only the base runs.
  if (ComponentState().Contains(csDestroying)) {
    TCustomDBGridEh::LinkActive(Value);
    return;
  }
  // Comes before the base call, because CollectDataSetFields and MapColumnsToFields hand out
  // listFields_, which must already belong to the new data set.
  UpdateListFields();
  TCustomDBGridEh::LinkActive(Value);
  UpdateSizes();
}

void TDBLookupGridEh::DataChanged() {
  TCustomDBGridEh::DataChanged();
  UpdateListPosition();
}

void TDBLookupGridEh::RecordsScrolled(int Distance) {
  BeginUpdate();
  auto done = Finally([this] { EndUpdate(); });
  TCustomDBGridEh::RecordsScrolled(Distance);
  UpdateListPosition();
}

void TDBLookupGridEh::UpdateRowCount() {
  // A call that arrives while the count is being updated returns at once, which keeps the base
  // update and UpdateListPosition from calling each other without end.
  if (updatingRowCount_) return;
  updatingRowCount_ = true;
  auto done = Finally([this] { updatingRowCount_ = false; });
  TCustomDBGridEh::UpdateRowCount();
  UpdateListPosition();
}

int TDBLookupGridEh::KeyRecordRow() {
  if (VarIsNull(keyValue_) || VarIsEmpty(keyValue_) || keyFields_.empty() || !DataLink()->Active()) return -1;
  // Takes the current record without comparing keys, so it relies on LocateKey having placed the
  // cursor.
  if (HasMemTable()) return ListDataSet()->RecNo() - 1;
  int found = -1;
  for (int r = 0; r < DataLink()->RecordCount() && found < 0; ++r) {
    // Each buffered record is made active just long enough to read its key, and restore puts the
    // active record back even if that throws. A key outside the buffer gives -1.
    SelectRecordForRow(r);
    auto restore = Finally([this] { RestoreActiveRecord(); });
    if (VariantValuesEqual(ListDataSet()->FieldValues(keyField_), keyValue_)) found = r;
  }
  return found;
}

void TDBLookupGridEh::SyncCurrentRow() {
  StopIncSearch();
  // Cleared first, so that every early return below also turns off the focus frame through
  // RowSelectFocusFrame.
  rowSynced_ = false;
  if (!DataLink() || !DataLink()->Active() || !HandleAllocated() || ComponentState().Contains(csLoading)) return;
  const int r = KeyRecordRow();
  if (r < 0) return;
  // Turns a record row into a grid row by adding the rows above the data: record row 3 under 2
  // such rows is grid row 5.
  const int row = r + GetTopDataOffset();
  if (row != TCustomGridEh::Row() && row < TCustomGridEh::RowCount()) {
    if (!Options().Contains(dgAlwaysShowEditor)) HideEditor();
    SetCurrentCell(Col(), row, true, false, false);
    InvalidateEditors();
  }
  rowSynced_ = true;
}

bool TDBLookupGridEh::RowSelectFocusFrame() { return rowSynced_; }

int TDBLookupGridEh::FilterRowCount() {
  // The special row takes one more row, the last above the data. specRow_ is tested because the
  // base can ask before the constructor has created it.
  return TCustomDBGridEh::FilterRowCount() + (specRow_ && specRow_->Visible() ? 1 : 0);
}

bool TDBLookupGridEh::CellIs3D(int ACol, int ARow, TGridDrawState State, const TRect& R) {
  if (specRow_->Visible() && ARow == GetTopDataOffset() - 1) return false;
  return TCustomDBGridEh::CellIs3D(ACol, ARow, State, R);
}

void TDBLookupGridEh::PaintFilterCell(int ACol, int ARow, bool& Result, TGridDrawState State, const TRect& R,
                                      bool TitleColumn, int DataCol) {
  if (!specRow_->Visible() || ARow != GetTopDataOffset() - 1 || DataCol < 0 || DataCol >= Columns()->Count()) {
    TCustomDBGridEh::PaintFilterCell(ACol, ARow, Result, State, R, TitleColumn, DataCol);
    return;
  }
  auto* column = static_cast<TDBLookupGridColumnEh*>(Columns()->GetColumn(DataCol));
  TCanvas* c = Canvas();
  c->Font()->Assign(specRow_->Font());
  TAlignment a = column->Alignment();
  // Right-to-left columns swap left and right; centered text stays as it is.
  if (column->UseRightToLeftAlignment() && a != taCenter) a = a == taLeftJustify ? taRightJustify : taLeftJustify;
  c->Brush()->SetColor(column->SpecCell()->Color());
  // Comes after the cell's own colors, so the selection replaces them.
  if (specSelected_) {
    c->Font()->SetColor(clHighlightText);
    c->Brush()->SetColor(clHighlight);
  }
  WriteCellText(column, c, R, true, 2, 1, column->SpecCell()->Text(), a, tlTop, false, false, 0, 0);
  Result = specSelected_;
  if (specSelected_) {
    c->Font()->SetColor(clWindowText);
    c->Brush()->SetColor(clWindow);
    // The frame runs from the first data column to the last, so it surrounds the whole special row
    // and not just this cell.
    TRect all = CellRect(IndicatorOffset(), ARow);
    all.Right = CellRect(TCustomGridEh::ColCount() - 1, ARow).Right;
    if (Focused() || popupMode_) c->DrawFocusRect(all);
  }
}

bool TDBLookupGridEh::GetSelectedCellHighlight(int, int, int, int, TGridDrawState&, TColor& Background, TFont* AFont) {
  if (VarIsNull(keyValue_) || VarIsEmpty(keyValue_) || !DataLink()->Active() || UpdateLock() != 0) return false;
  // With the special row selected no data row is highlighted, so the two never appear chosen
  // together. Otherwise the active record's key decides.
  if (specSelected_ || !VariantValuesEqual(ListDataSet()->FieldValues(keyField_), keyValue_)) return false;
  Background = clHighlight;
  if (AFont) AFont->SetColor(clHighlightText);
  return true;
}

void RegisterDBLookupGridsEhClasses() {
  // Registered so that both classes can be created by name when a form is loaded.
  RegisterClasses({TDBLookupGridEh::StaticClass(), TDBLookupGridColumnEh::StaticClass()});
}
