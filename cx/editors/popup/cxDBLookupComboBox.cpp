/*
 * Implements lookup combo box properties whose drop-down list is a grid owned by the properties
 * object. The list source, columns, options and sorting event are kept in that grid, so the
 * setters write through to it and the lookup base class reaches it through virtual hooks. A new
 * list source or changed grid options lead to Changed, where the base class rebinds the lookup
 * field and checks for a circular link. While a lookup field defines the list, the field supplies
 * the source, and a source from elsewhere is refused or skipped.
 */
#include "cx/editors/popup/cxDBLookupComboBox.h"

#include "cx/base/cxClasses.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"

namespace {

void InitCxDBLookupComboBox() {
  GetEditPropertiesRegistry()->AddClass(TcxLookupComboBoxProperties::StaticClass(),
                                        GetTranslatedResString(&scxSEditLookupComboBoxDescription));
}

}  // namespace

BRI_REGISTER_UNIT({14, 9}, {"cxDBLookupComboBox", &InitCxDBLookupComboBox, nullptr});

// ---------------------------------------------------------------------------------
// TcxLookupComboBoxProperties

TcxLookupComboBoxProperties::TcxLookupComboBoxProperties(TPersistent* AOwner)
    : TcxCustomDBLookupEditProperties(AOwner) {
  // Created without an owner, so the destructor has to free it.
  grid_ = new TcxLookupDBGrid(nullptr);
  grid_->SetIsPopupControl(true);
  grid_->Options()->OnChanged = TNotifyEvent(this, &TcxLookupComboBoxProperties::ListOptionsChanged);
  // Comes after the grid is created, because GetListDataController returns null until grid_ is
  // set.
  AddListDataListener();
}

void TcxLookupComboBoxProperties::BeforeDestruction() {
  // Done first, while the grid and its data controller still exist.
  RemoveListDataListener();
  TcxCustomDBLookupEditProperties::BeforeDestruction();
}

TcxLookupComboBoxProperties::~TcxLookupComboBoxProperties() {
  // Must precede freeing the grid: the teardown detaches the private lookup source from the grid's
  // controller, and the virtual hooks still resolve to this class here.
  BeforeDestructionOnce();
  FreeAndNil(grid_);
}

void TcxLookupComboBoxProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxLookupComboBoxProperties*>(Source);
  // Properties of another kind have no grid to copy from, so the base class takes what it can.
  if (!src) {
    TcxCustomDBLookupEditProperties::Assign(Source);
    return;
  }
  BeginPersistentUpdate();
  // Closes the update on every way out, including an exception from one of the setters.
  auto done = Finally([this] { EndPersistentUpdate(); });
  SetGridMode(src->GridMode());
  SetListOptions(src->ListOptions());
  // A list defined by a lookup field keeps its own source; SetListSource would raise an error for
  // it.
  if (!IsDefinedByLookupField()) {
    SetListSource(src->ListSource());
    SetListColumns(src->ListColumns());
  }
  SetOnSortingChanged(src->OnSortingChanged());
  TcxCustomDBLookupEditProperties::Assign(Source);
  // With a lookup field the columns are copied last, and SetListColumns then puts back the field's
  // result column if the copied set lacks it.
  if (IsDefinedByLookupField()) SetListColumns(src->ListColumns());
}

void TcxLookupComboBoxProperties::SetListColumns(TcxLookupDBGridColumns* Value) {
  grid_->Columns()->Assign(Value);
  // The new columns may lack the bound field's result column or be fewer than before, so that
  // column is ensured first and the index is clamped to the final set.
  UpdateListFieldFromLookup();
  ClampListFieldIndex();
}

TDataSource* TcxLookupComboBoxProperties::ListSource() {
  // Reads as null while a lookup field defines the list, although the grid is then connected to
  // the private source.
  return IsDefinedByLookupField() ? nullptr : grid_->DataSource();
}

void TcxLookupComboBoxProperties::SetListSource(TDataSource* Value) {
  // The binding code itself is let through by DefiningByLookup; other callers get an error.
  if (IsDefinedByLookupField() && !DefiningByLookup())
    DatabaseError(GetTranslatedResString(&cxSEditPropertyDefinedByLookup));
  TField* bound = GetBoundField();
  // The list must not read the edited data set or one of its details, since the two would then
  // move each other's records. Checking before the assignment leaves the grid's source as it was
  // when the new one is refused.
  if (Value && bound && IsDataSetLinked(Value->DataSet(), bound->DataSet()))
    DatabaseError(GetTranslatedResString(&cxSEditCircularDataLink));
  grid_->SetDataSource(Value);
  Changed();
}

// Sums the column widths, so columns of 100 and 60 give 160 and an empty list gives 0.
int TcxLookupComboBoxProperties::GetListColumnsWidth() {
  int width = 0;
  for (int i = 0; i < ListColumns()->Count(); ++i) width += ListColumns()->Items(i)->Width();
  return width;
}

void TcxLookupComboBoxProperties::SetListEvents(const TcxLookupListCloseUpEvent& ACloseUp,
                                                const TNotifyEvent& AFocusedRowChanged, const TNotifyEvent& AClick) {
  // Plain assignments: a later call replaces the handlers of the earlier one.
  grid_->OnCloseUp = ACloseUp;
  grid_->OnFocusedRowChanged = AFocusedRowChanged;
  grid_->OnClick = AClick;
}

void TcxLookupComboBoxProperties::SetListStyle(TcxLookAndFeel* ALookAndFeel, TColor AColor, TFont* AFont) {
  grid_->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
  grid_->SetColor(AColor);
  grid_->SetFont(AFont);
}

void TcxLookupComboBoxProperties::UnlockListMouse() {
  // Capture is released only if the grid holds it; the move lock set by LockListMouseMove is
  // lifted in either case.
  if (grid_->MouseCapture()) grid_->SetMouseCapture(false);
  grid_->SetPopupMouseMoveLocked(false);
}

void TcxLookupComboBoxProperties::EnsureListColumn(const AnsiString& AFieldName) {
  if (AFieldName.empty() || ListColumns()->FindByFieldName(AFieldName)) return;
  TcxLookupDBGridColumn* column = ListColumns()->Add();
  column->SetFieldName(AFieldName);
  // The added column goes to the front: with A and B present, ensuring Name gives Name, A, B.
  // Indexes taken before the call may therefore be off by one.
  column->SetIndex(0);
}

int TcxLookupComboBoxProperties::FindListColumnIndex(const AnsiString& AFieldName) {
  TcxLookupDBGridColumn* column = ListColumns()->FindByFieldName(AFieldName);
  // The -1 for a missing column is relied on by BindLookupField, which then builds the columns
  // anew.
  return column ? column->Index() : -1;
}

TClass TcxLookupComboBoxProperties::GetEditClass() { return TcxLookupComboBox::StaticClass(); }

void TcxLookupComboBoxProperties::Publish(TPublisher<TcxLookupComboBoxProperties>& p) {
  using P = TcxLookupComboBoxProperties;
  PublishEditAlignment(p);
  PublishEditAutoSelect(p);
  PublishEditAssignedValues(p);
  PublishDropDownButtonGlyph(p);
  PublishTextEditCharCase(p);
  PublishEditClearKey(p);
  p.Prop("DropDownAutoSize", &P::DropDownAutoSize, &P::SetDropDownAutoSize).Default(0);
  p.Prop("DropDownHeight", &P::DropDownHeight, &P::SetDropDownHeight).Default(0);
  PublishComboBoxDropDownListStyle(p, lsEditFixedList);
  PublishComboBoxDropDownRows(p);
  PublishComboBoxDropDownSizeable(p);
  PublishComboBoxDropDownWidth(p);
  PublishTextEditHideSelection(p);
  PublishTextEditIme(p);
  PublishDropDownImmediateDropDown(p);
  p.Prop("IncrementalFiltering", &P::IncrementalFiltering, &P::SetIncrementalFiltering).Default(1);
  PublishTextEditMaxLength(p);
  PublishTextEditOEMConvert(p);
  PublishDropDownPopupAlignment(p);
  PublishDropDownPostPopupValueOnTab(p);
  PublishComboBoxRevertable(p);
  PublishEditValueHandling(p, true);
  PublishDropDownPopupEvents(p);
  PublishTextEditOnNewLookupDisplayText(p);
  p.Event("OnSortingChanged", &P::OnSortingChanged, &P::SetOnSortingChanged);
  p.Prop("GridMode", &P::GridMode, &P::SetGridMode).Default(0);
  p.Prop("KeyFieldNames", &P::KeyFieldNames, &P::SetKeyFieldNames);
  p.Object("ListColumns", &P::ListColumns);
  // Not stored, because the names are derived from ListColumns, which is published just above.
  p.Prop("ListFieldNames", &P::ListFieldNames, &P::SetListFieldNames).Stored(false);
  p.Prop("ListFieldIndex", &P::ListFieldIndex, &P::SetListFieldIndex).Default(0);
  p.Object("ListOptions", &P::ListOptions);
  p.Reference("ListSource", &P::ListSource, &P::SetListSource);
}

// ---------------------------------------------------------------------------------
// TcxLookupComboBox

void TcxLookupComboBox::Publish(TPublisher<TcxLookupComboBox>& p) {
  p.Object("Properties", &TcxCustomLookupComboBox::Properties);
  p.Prop("EditValue", &TcxCustomEdit::EditValue, &TcxCustomEdit::SetEditValueProp);
  PublishTextEditControlLook(p);
}
