// The grid's copy of its editor's text, written back into the field when the data link
// asks for pending values, the editor refreshed when the field changes underneath it,
// and the input-method settings that follow the current column.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridinplace.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

namespace {

bool IsMemoField(TField* f) { return f->DataType() == ftMemo || f->DataType() == ftOraClob; }

// The position of a text in a list, exactly as written; -1 when absent.
int ExactIndexOf(TStrings* List, const AnsiString& Text) {
  for (int i = 0; List && i < List->Count(); ++i)
    if (List->Strings(i) == Text) return i;
  return -1;
}

}  // namespace

void TCustomDBGridEh::WriteBackEditText() {
  const int i = GetCurrentColumnIndex();
  if (i < 0 || i >= columns_->Count()) return;
  TColumnEh* c = columns_->GetColumn(i);
  TField* f = c->Field();
  const AnsiString t = EditText;
  if (!f) {
    c->UpdateData(t, Variant(t), true);
    return;
  }
  const TColumnKindEh kind = c->GetColumnType();
  if (kind == ckPickList) {
    if (c->OnNotInList && c->PickList()->IndexOf(t) < 0) {
      bool recheck = false;
      c->OnNotInList(c, t, recheck);
    }
    c->UpdateData(t, Variant(t), true);
    return;
  }
  if (kind == ckKeyPickList) {
    TStrings* picks = c->PickList();
    TStrings* keys = c->KeyList();
    int k = ExactIndexOf(picks, t);
    if (k >= 0) {
      if (k < keys->Count()) EditValue = Variant(keys->Strings(k));
    } else if (c->OnNotInList && !t.empty()) {
      bool recheck = false;
      c->OnNotInList(c, t, recheck);
      if (recheck) {
        k = ExactIndexOf(picks, t);
        EditValue = k >= 0 && k < keys->Count() ? Variant(keys->Strings(k)) : Null();
      } else {
        EditValue = Null();
      }
    } else if (t.empty()) {
      EditValue = Null();
    } else if (VarIsNull(EditValue)) {
      // A text outside the list keeps the record's key; writing the empty value would
      // lose it.
      EditValue = f->Value();
    }
    c->UpdateData(t, EditValue, false);
    return;
  }
  if (f->FieldKind() == fkLookup && !f->KeyFields().empty()) {
    TDataSet* list = c->LookupListDataSet();
    if (VarIsNull(EditValue) && !t.empty() && c->OnNotInList && list) {
      const TLocateOptions ci{loCaseInsensitive};
      if (!list->Locate(f->LookupResultField(), Variant(t), ci)) {
        bool recheck = false;
        c->OnNotInList(c, t, recheck);
        if (recheck && list->Locate(f->LookupResultField(), Variant(t), ci))
          EditValue = list->FieldValues(f->LookupKeyFields());
      }
    }
    TDataSet* ds = f->DataSet();
    TList keys;
    ds->GetFieldList(&keys, f->KeyFields());
    if (AllFieldsModifiable(&keys)) {
      ds->Edit();
      c->UpdateData(t, EditValue, false);
    }
    return;
  }
  c->UpdateData(t, Variant(t), true);
}

void TCustomDBGridEh::FieldValueChanged(TField* Field) {
  if (!HandleAllocated()) return;
  if (Field) {
    for (int i = 0; i < columns_->Count(); ++i)
      if (columns_->GetColumn(i)->Field() == Field) {
        InvalidateRow(Row());
        break;
      }
  } else {
    Invalidate();
  }
  const int i = GetCurrentColumnIndex();
  TColumnEh* c = i >= 0 && i < columns_->Count() ? columns_->GetColumn(i) : nullptr;
  TField* f = c ? c->Field() : nullptr;
  if (!f || (Field && Field != f)) return;
  AnsiString text;
  if (drawMemoText_ && IsMemoField(f)) text = AdjustLineBreaks(f->AsString());
  else if (c->GetColumnType() == ckKeyPickList) text = c->GetDisplayText();
  else text = f->Text();
  if (text == EditText) return;
  InvalidateEditors();
  if (TInplaceEdit* e = InplaceEditor(); e && e->HandleAllocated()) e->SetSelLength(0);
}

void TCustomDBGridEh::InvalidateEditors() {
  auto* e = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor());
  // A refresh while the editor's list is open keeps the list open.
  const bool lock = e && e->ListVisible();
  if (lock) e->SetCloseLock(true);
  auto unlock = Finally([&] {
    if (lock) e->SetCloseLock(false);
  });
  if (EditorMode()) ForceEditorRefresh();
}

void TCustomDBGridEh::ApplyColumnImeSettings() {
  if (!SysLocale.FarEast || columns_->Count() == 0) return;
  SetImeName(savedImeName_);
  SetImeMode(savedImeMode_);
  const int i = GetCurrentColumnIndex();
  if (i >= 0 && i < columns_->Count()) {
    TColumnEh* c = columns_->GetColumn(i);
    if (c->AssignedValues().Contains(cvImeName)) SetImeName(c->ImeName());
    if (c->AssignedValues().Contains(cvImeMode)) SetImeMode(c->ImeMode());
  }
  if (TInplaceEdit* e = InplaceEditor()) {
    e->SetImeName(ImeName());
    e->SetImeMode(ImeMode());
  }
}

void TCustomDBGridEh::ActivateColumnIme() {
  if (!SysLocale.FarEast) return;
  ApplyColumnImeSettings();
  // The desktop has one input method: there is none to switch to by name.
  ApplyImeMode();
}

AnsiString TCustomDBGridEh::CharTextGet() const { return charText_; }
