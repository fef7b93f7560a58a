/*
 * Ties an editor to the fields it names and tells it, through the event handlers, when to show,
 * edit or commit a value. Changes of data source, field name, layout or activity lead to
 * ResolveFields, which looks the names up and passes the list to AssignFieldList; that updates the
 * editing state and has the owner show the value again. With neither source nor name, UnboundValue
 * takes the field's place and LinkEditing is switched here instead of following the data set. A
 * pending change is flagged in LinkModified and goes out through UpdateData.
 */
#include "grid/editors/fielddatalinkeh.h"

#include "grid/base/toolctrls.h"
#include "platform/core/classes.h"
#include "platform/core/owned.h"
#include "platform/vcl/controls.h"
#include "platform/win/winuser.h"

#include <algorithm>

TFieldDataLinkEh::TFieldDataLinkEh() {
  // The data set's disabling of controls reaches the link as a data event.
  SetVisualControl(true);
}

TField* TFieldDataLinkEh::Fields(int Index) const {
  if (Index < 0 || Index >= FieldsCount()) return nullptr;
  return fields_[static_cast<size_t>(Index)];
}

bool TFieldDataLinkEh::HasField(TField* F) const {
  return F && std::find(fields_.begin(), fields_.end(), F) != fields_.end();
}

bool TFieldDataLinkEh::LinkIsActive() const { return Unbound || (Active() && Field()); }

bool TFieldDataLinkEh::CanModifyValue() const {
  // With several fields the first one decides for the whole link.
  if (TField* f = Field()) return f->CanModify();
  return Unbound;
}

void TFieldDataLinkEh::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  TDataLink::SetDataSource(Value);
  UpdateUnboundState();
}

void TFieldDataLinkEh::SetFieldName(const AnsiString& Value) {
  if (Value == fieldName_) return;
  fieldName_ = Value;
  ResolveFields();
  UpdateUnboundState();
}

bool TFieldDataLinkEh::ComputeUnbound() { return !DataSource() && fieldName_.empty(); }

void TFieldDataLinkEh::ResolveFields() {
  auto list = MakeOwned<TList>();
  // EnableControls tells the links that the controls are back before it tells them of a
  // close in the section it ended: the link is still active then, its data set not.
  TDataSet* ds = Active() ? DataSet() : nullptr;
  if (ds && ds->Active() && !fieldName_.empty()) {
    if (MultiFieldMode) {
      if (OwnerControl) CollectFieldsByNames(list.get(), ds, OwnerControl, fieldName_);
      else ds->GetFieldList(list.get(), fieldName_);
    } else if (OwnerControl) {
      TField* f = ds->FindField(fieldName_);
      if (!f) DatabaseErrorFmt(SFieldNotFound, {fieldName_}, OwnerControl);
      list->Add(f);
    } else {
      list->Add(ds->FieldByName(fieldName_));
    }
  }
  std::vector<TField*> found;
  for (int i = 0; i < list->Count(); ++i) found.push_back(static_cast<TField*>(list->Items(i)));
  // An empty list is assigned as well: after a close, the pointers to the old fields must not stay
  // in fields_.
  AssignFieldList(found);
}

void TFieldDataLinkEh::AssignFieldList(const std::vector<TField*>& List) {
  fields_ = List;
  EditingChanged();
  RecordChanged(nullptr);
  SyncReadingOrder();
}

void TFieldDataLinkEh::UpdateUnboundState() {
  const bool now = ComputeUnbound();
  if (now == Unbound) return;
  Unbound = now;
  // A value entered while unbound must not turn up again once the link has been bound and
  // released.
  UnboundValue = Null();
  LayoutChanged();
  if (Unbound) RecordChanged(nullptr);
}

void TFieldDataLinkEh::ActiveChanged() {
  ResolveFields();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLinkEh::LayoutChanged() { ResolveFields(); }

void TFieldDataLinkEh::DataEvent(TDataEvent Event, NativeInt Info) {
  TDataLink::DataEvent(Event, Info);
  if (Event != deDisabledStateChange) return;
  // While controls are disabled the list is empty and Field() answers null; the owner gets no
  // event for that and is refreshed when the fields are resolved again.
  if (Info != 0) ResolveFields();
  else fields_.clear();
}

void TFieldDataLinkEh::EditingChanged() { ApplyEditingState(Editing() && CanModifyValue()); }

void TFieldDataLinkEh::ApplyEditingState(bool Value) {
  if (Value == LinkEditing) return;
  LinkEditing = Value;
  LinkModified = false;
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLinkEh::RecordChanged(TField* Field) {
  if (Field && !HasField(Field)) return;
  if (OnDataChange) OnDataChange(this);
  // Cleared after the handler, so that a mark set while the editor takes over the value does not
  // count as a change by the user.
  LinkModified = false;
}

void TFieldDataLinkEh::UpdateData() {
  if (Unbound) {
    if (LinkModified && OnCommitData) OnCommitData(this);
    // No data set ends the editing of an unbound link, so the commit does it.
    LinkEditing = false;
    LinkModified = false;
    return;
  }
  if (!LinkModified) return;
  if (Field() && OnCommitData) OnCommitData(this);
  LinkModified = false;
}

// Nulling the caller's pointer marks the request as taken: other links then fail the HasField
// test. A control that cannot take the focus leaves it for them.
void TFieldDataLinkEh::FocusControl(TField** Field) {
  if (!Field || !HasField(*Field)) return;
  auto* w = dynamic_cast<TWinControl*>(OwnerControl);
  if (!w || !w->CanFocus()) return;
  *Field = nullptr;
  w->SetFocus();
}

bool TFieldDataLinkEh::BeginEditing() {
  if (Unbound) {
    if (!LinkEditing && !ReadOnly()) {
      LinkEditing = true;
      LinkModified = false;
      if (OnEditingChange) OnEditingChange(this);
    }
  } else if (CanModifyValue()) {
    Edit();
  }
  // For a bound link, Edit changes the data set's state, which comes back through EditingChanged
  // and sets LinkEditing.
  return LinkEditing;
}

void TFieldDataLinkEh::SyncReadingOrder() {
  auto* w = dynamic_cast<TWinControl*>(OwnerControl);
  if (!w || w->BiDiMode() != bdRightToLeft || !w->HandleAllocated()) return;
  const bool styled = (GetWindowLongA(w->Handle(), GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
  // The field's text stands right-aligned only under a right-to-left locale.
  const bool wanted = SysLocale.MiddleEast && w->BiDiMode() == bdRightToLeft;
  if (styled != wanted) w->Perform(CM_RECREATEWND, 0, 0);
}

void TFieldDataLinkEh::WriteText(const AnsiString& Text) {
  if (Unbound) {
    UnboundValue = Variant(Text);
    RecordChanged(nullptr);
    return;
  }
  TField* f = Field();
  if (!f) return;
  if (f->InheritsFrom(TMemoField::StaticClass())) f->SetAsString(Text);
  else f->SetText(Text);
}

void TFieldDataLinkEh::WriteValue(const Variant& Value) {
  if (Unbound) {
    UnboundValue = Value;
    RecordChanged(nullptr);
    return;
  }
  // Several fields take an array with one element for each, in list order: with two fields,
  // Value[0] goes to the first and Value[1] to the second. Null clears them all.
  if (FieldsCount() > 1) {
    if (VariantValuesEqual(Value, Null())) {
      for (TField* f : fields_) f->Clear();
    } else {
      for (int i = 0; i < FieldsCount(); ++i) fields_[static_cast<size_t>(i)]->SetValue(Value[i]);
    }
    return;
  }
  if (TField* f = Field()) f->SetValue(Value);
}
