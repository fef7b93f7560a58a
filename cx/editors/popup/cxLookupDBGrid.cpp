/*
 * Binds the lookup grid to a data set by giving its columns field names, which the data controller
 * keeps by column index. A column looks its field up through that controller and computes its
 * default caption, width and repository item from it; DataChanged hands the fields on to the
 * default-values providers. Scrolling takes one of two paths: in grid mode over a sequenced data
 * set the vertical bar counts records, and otherwise the base grid does the work. Both the bar's
 * range and its events ask the same test, so they agree on the units.
 */
#include "cx/editors/popup/cxLookupDBGrid.h"

#include "cx/data/cxDB.h"
#include "cx/editors/popup/cxEditDBRegisteredRepositoryItems.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"

namespace {

int g_cxLookupDBGridCounter = 0;
void InitCxLookupDBGrid() { ++g_cxLookupDBGridCounter; }
void DoneCxLookupDBGrid() { --g_cxLookupDBGridCounter; }

}  // namespace

BRI_REGISTER_UNIT({14, 7}, {"cxLookupDBGrid", &InitCxLookupDBGrid, &DoneCxLookupDBGrid});

// ---------------------------------------------------------------------------------
// TcxLookupGridDBDataController

void TcxLookupGridDBDataController::AfterConstruction() {
  // The base runs first, so the two settings below have the last word over whatever it sets up.
  TcxDBDataController::AfterConstruction();
  DataModeController()->SetSyncMode(false);
  DataModeController()->SetSyncInsert(false);
}

TcxCustomLookupDBGrid* TcxLookupGridDBDataController::Grid() const {
  // The checked cast gives null for an owner that is not such a grid. DataSetSynchronized tests
  // for that, while GetItem needs a grid as owner.
  return dynamic_cast<TcxCustomLookupDBGrid*>(Owner());
}

TObject* TcxLookupGridDBDataController::GetItem(int AIndex) { return Grid()->Columns()->Items(AIndex); }

void TcxLookupGridDBDataController::DataSetSynchronized() {
  // The data set can move before the grid has a window; without a handle there are no bars to
  // update.
  if (TcxCustomLookupDBGrid* grid = Grid(); grid && grid->HandleAllocated()) grid->UpdateScrollBars();
}

// ---------------------------------------------------------------------------------
// TcxLookupDBGridDefaultValuesProvider

bool TcxLookupDBGridDefaultValuesProvider::HasDisplayFormat(bool /*ACurrencyCounts*/) {
  // The currency argument plays no part: the answer depends on the owning column alone.
  return LookupGridColumnHasDisplayFormat(GetOwner());
}

// ---------------------------------------------------------------------------------
// TcxLookupDBGridColumn

TcxLookupGridDBDataController* TcxLookupDBGridColumn::DataController() {
  TcxCustomLookupGrid* grid = Grid();
  // Null both for a column outside a grid and for a grid with another kind of controller, so the
  // accessors below test the result.
  return grid ? dynamic_cast<TcxLookupGridDBDataController*>(grid->DataController()) : nullptr;
}

AnsiString TcxLookupDBGridColumn::FieldName() {
  TcxLookupGridDBDataController* dc = DataController();
  return dc ? dc->GetItemFieldName(Index()) : AnsiString();
}

void TcxLookupDBGridColumn::SetFieldName(const AnsiString& Value) {
  // The name is stored under the column's index, so the column must already be in its grid for the
  // name to be kept.
  if (TcxLookupGridDBDataController* dc = DataController()) dc->ChangeFieldName(Index(), Value);
  ColumnChanged();
}

TField* TcxLookupDBGridColumn::Field() {
  TcxLookupGridDBDataController* dc = DataController();
  return dc ? dc->GetItemField(Index()) : nullptr;
}

void TcxLookupDBGridColumn::LinkField() {
  As<TcxLookupDBGridDefaultValuesProvider>(DefaultValuesProvider())->SetField(Field());
}

void TcxLookupDBGridColumn::Assign(TPersistent* Source) {
  // The field name goes first, so the field is in place when the base copies the rest; default
  // caption and width are computed from it.
  if (auto* src = dynamic_cast<TcxLookupDBGridColumn*>(Source)) SetFieldName(src->FieldName());
  TcxLookupGridColumn::Assign(Source);
}

AnsiString TcxLookupDBGridColumn::GetDefaultCaption() {
  TField* field = Field();
  // A name that matches no field still gives a caption: the name itself.
  return field ? field->DisplayName() : FieldName();
}

int TcxLookupDBGridColumn::GetDefaultWidth() {
  TField* field = Field();
  TcxCustomLookupGrid* grid = Grid();
  if (!field || !grid) return ConstrainWidth(DefaultWidth);
  TcxCanvas* canvas = grid->Painter()->GetCanvas();
  // The font must be on the canvas before the text is measured, or the width would be that of
  // another font.
  canvas->SetFont(grid->Font());
  // The field's display width counts characters: 10 characters with a "0" 7 pixels wide give 7 *
  // 10 + 4 = 74. A visible header that needs 90 raises this to 90.
  int width = canvas->GetTextWidth("0") * field->DisplayWidth() + 4;
  if (grid->Options()->ShowHeader())
    width = std::max(width, grid->Painter()->LookAndFeelPainter()->CalcHeaderWidth(
                                cxBordersAll, grid->ViewInfo()->GetHeaderFont(), GetDefaultCaption()));
  return ConstrainWidth(width);
}

TcxEditRepositoryItem* TcxLookupDBGridColumn::GetDefaultRepositoryItem() {
  if (TcxEditRepositoryItem* item = GetEditDBRegisteredRepositoryItems()->GetItemByField(Field())) return item;
  return TcxLookupGridColumn::GetDefaultRepositoryItem();
}

void TcxLookupDBGridColumn::Publish(TPublisher<TcxLookupDBGridColumn>& p) {
  p.Prop("FieldName", &TcxLookupDBGridColumn::FieldName, &TcxLookupDBGridColumn::SetFieldName);
}

// ---------------------------------------------------------------------------------
// TcxLookupDBGridColumns

TcxLookupDBGridColumn* TcxLookupDBGridColumns::FindByFieldName(const AnsiString& AFieldName) {
  // When several columns name the same field, the one with the lowest index is returned.
  for (int i = 0; i < Count(); ++i)
    if (AnsiCompareText(Items(i)->FieldName(), AFieldName) == 0) return Items(i);
  return nullptr;
}

// ---------------------------------------------------------------------------------
// TcxCustomLookupDBGrid

void TcxCustomLookupDBGrid::DataChanged() {
  // Fields are linked before the base reacts, so what it refreshes finds the current fields in the
  // providers.
  for (int i = 0; i < Columns()->Count(); ++i) Columns()->Items(i)->LinkField();
  TcxCustomLookupGrid::DataChanged();
}

void TcxCustomLookupDBGrid::CreateColumnsFromFieldNames(const AnsiString& AFieldNames) {
  // The list lives just for this call; the overload reads the names from it and keeps no pointer.
  TOwned<TStringList> names(new TStringList);
  SplitFieldNames(AFieldNames, names.get());
  CreateColumnsFromFieldNames(names.get());
}

void TcxCustomLookupDBGrid::CreateColumnsFromFieldNames(TStrings* AFieldNames) {
  BeginUpdate();
  auto done = Finally([this] { EndUpdate(); });
  // Existing columns go with their settings, so an empty list of names leaves the grid without
  // columns. A name given twice makes two columns.
  Columns()->Clear();
  for (int i = 0; i < AFieldNames->Count(); ++i) Columns()->Add()->SetFieldName(AFieldNames->Strings(i));
}

bool TcxCustomLookupDBGrid::ScrollsByRecordNumbers() {
  TcxLookupGridDBDataController* dc = DataController();
  return dc->IsGridMode() && dc->IsDataSetSequenced();
}

void TcxCustomLookupDBGrid::CalcScrollBarsParams() {
  if (!ScrollsByRecordNumbers()) {
    TcxCustomLookupGrid::CalcScrollBarsParams();
    return;
  }
  TcxLookupGridDBDataController* dc = DataController();
  const int visible = ViewInfo()->VisibleRowCount();
  // The range is widened by the page so that the last record can be reached: 100 records and 10
  // visible rows give 0 to 108, and a thumb of 10 then stops at 108 - 10 + 1 = 99, which is record
  // 100.
  SetScrollBarInfo(sbVertical, 0, dc->GetDataSetRecordCount() + visible - 2, 1, visible, dc->GetDataSetRecNo() - 1,
                   true, true);
}

void TcxCustomLookupDBGrid::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) {
  if (AScrollBarKind != sbVertical || !ScrollsByRecordNumbers()) {
    TcxCustomLookupGrid::Scroll(AScrollBarKind, AScrollCode, AScrollPos);
    return;
  }
  TcxLookupGridDBDataController* dc = DataController();
  switch (AScrollCode) {
    case scLineUp: FocusAdjacentRow(false); break;
    case scLineDown: FocusAdjacentRow(true); break;
    case scPageUp: FocusPageUp(); break;
    case scPageDown: FocusPageDown(); break;
    // Bar positions start at 0 and record numbers at 1, so position 99 goes to record 100.
    case scPosition: dc->SetDataSetRecNo(AScrollPos + 1); break;
    // Dragging the thumb moves nothing until it is released, when scPosition arrives.
    default: break;
  }
  // The position is read back from the data set, so the thumb shows the record really reached, not
  // the one asked for.
  AScrollPos = dc->GetDataSetRecNo() - 1;
}

void TcxCustomLookupDBGrid::Publish(TPublisher<TcxCustomLookupDBGrid>& p) {
  p.Reference("DataSource", &TcxCustomLookupDBGrid::DataSource, &TcxCustomLookupDBGrid::SetDataSource);
  p.Prop("KeyFieldNames", &TcxCustomLookupDBGrid::KeyFieldNames, &TcxCustomLookupDBGrid::SetKeyFieldNames);
}

void TcxLookupDBGrid::Publish(TPublisher<TcxLookupDBGrid>& p) {
  p.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  p.Prop("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}.Mask());
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clWindow);
  p.Object("Font", &TControl::Font);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Default(1);
  p.Object("LookAndFeel", &TcxLookupDBGrid::LookAndFeel);
}
