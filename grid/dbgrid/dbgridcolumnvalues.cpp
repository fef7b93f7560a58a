// What a column does with its field's value: display, export and editor texts, the
// edit mask, editability, writing and stepping values, check boxes, images, cell
// parameters and the height a record needs.
#include "grid/base/inplaceedit.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"

#include <cmath>

namespace {

bool IsMemoType(TField* f) { return f->DataType() == ftMemo || f->DataType() == ftOraClob; }

bool IsNumericValueType(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
  }
}

// The first ";"-separated value of a key-list item, trimmed.
AnsiString FirstListValue(const AnsiString& Item) {
  size_t p = Item.find(';');
  return Trim(p == AnsiString::npos ? Item : Item.substr(0, p));
}

// The key field of a column's field: the first of a lookup field's key fields (none
// when they cannot all be modified), else the field itself.
TField* EditKeyField(TField* Field, bool& Ok) {
  Ok = true;
  if (Field->FieldKind() != fkLookup) return Field;
  TDataSet* ds = Field->DataSet();
  if (Field->KeyFields().empty() || !ds) {
    Ok = false;
    return nullptr;
  }
  TList keys;
  ds->GetFieldList(&keys, Field->KeyFields());
  Ok = keys.Count() > 0 && AllFieldsModifiable(&keys);
  return keys.Count() > 0 ? static_cast<TField*>(keys.Items(0)) : nullptr;
}

bool GridAllowsRecordEdit(TCustomDBGridEh* g) {
  if (!g->DataLink()->Active()) return false;
  TDataSet* ds = g->DataLink()->DataSet();
  const TDBGridEhAllowedOperations ops = g->AllowedOperations();
  const bool update = ops.Contains(alopUpdateEh) || ds->State() == dsInsert;
  const bool rows = !ds->IsEmpty() || ops.Contains(alopInsertEh) || ops.Contains(alopAppendEh);
  return update && rows;
}

}  // namespace

TColumnKindEh TColumnEh::GetColumnType() {
  if (Checkboxes()) return ckCheckBox;
  TField* f = Field();
  if (f && f->IsBlob()) {
    TCustomDBGridEh* g = GetGrid();
    if (g && g->DrawGraphicData() && Is<TBlobField>(f) && static_cast<TBlobField*>(f)->BlobType() == ftGraphic)
      return ckGraphic;
  }
  if (f && f->FieldKind() == fkLookup) return ckLookup;
  if (HasPickList() && !HasKeyList()) return ckPickList;
  if (imageList_ && !showImageAndText_) return ckImageList;
  if (HasKeyList() && HasPickList()) return ckKeyPickList;
  return ckPlain;
}

AnsiString TColumnEh::GetDisplayText() {
  TField* f = Field();
  if (!f) return AnsiString();
  const TColumnKindEh kind = GetColumnType();
  if (kind == ckImageList) return AnsiString();
  if (HasKeyList()) {
    const int i = keyList_->IndexOf(f->Text());
    const int picks = pickList_ ? pickList_->Count() : 0;
    if (i >= 0 && i < picks) return pickList_->Strings(i);
    if (notInKeyListIndex_ >= 0 && notInKeyListIndex_ < picks) return pickList_->Strings(notInKeyListIndex_);
    return AnsiString();
  }
  TCustomDBGridEh* g = GetGrid();
  if (g && g->DrawMemoText() && IsMemoType(f)) return f->AsString();
  if (kind == ckLookup && dropDownSpecRow_->Visible() && f->DataSet()) {
    const Variant key = f->DataSet()->FieldValues(f->KeyFields());
    if (VarSameValue(key, dropDownSpecRow_->Value()) ||
        (dropDownSpecRow_->ShowIfNotInKeyList() && !LookupValueFound(f)))
      return dropDownSpecRow_->CellTextByIndex(0);
  }
  return FormatFieldDisplay(f, displayFormat_);
}

AnsiString TColumnEh::GetExportText() {
  TField* f = Field();
  if (!f) return AnsiString();
  const TColumnKindEh kind = GetColumnType();
  if (kind == ckImageList) return AnsiString();
  if (HasKeyList() || kind == ckLookup) return GetDisplayText();
  TCustomDBGridEh* g = GetGrid();
  if (g && g->DrawMemoText() && IsMemoType(f)) return f->AsString();
  return f->Text();
}

AnsiString TColumnEh::GetEditorText() {
  TCustomDBGridEh* g = GetGrid();
  AnsiString text;
  TField* f = Field();
  if (g && g->DataLink()->Active() && f) {
    if (HasKeyList()) {
      const int i = keyList_->IndexOf(f->Text());
      if (i >= 0 && pickList_ && i < pickList_->Count()) text = pickList_->Strings(i);
    } else if (g->DrawMemoText() && IsMemoType(f)) {
      text = AdjustLineBreaks(f->AsString());
    } else {
      text = f->Text();
    }
    if (f->FieldKind() == fkLookup && !f->KeyFields().empty() && f->DataSet()) {
      const Variant key = f->DataSet()->FieldValues(f->KeyFields());
      bool special = false;
      if (dropDownSpecRow_->Visible()) {
        if (VarSameValue(key, dropDownSpecRow_->Value())) {
          special = true;
        } else if (dropDownSpecRow_->ShowIfNotInKeyList()) {
          TDataSet* list = LookupListDataSet();
          TDataSet* lookup = f->LookupDataSet();
          special = !list || !list->Active() || !lookup ||
                    !lookup->Locate(f->LookupKeyFields(), key, TLocateOptions{loCaseInsensitive});
        }
      }
      if (special) {
        g->EditValue = dropDownSpecRow_->Value();
        text = dropDownSpecRow_->CellTextByIndex(0);
      } else {
        g->EditValue = key;
      }
    } else {
      g->EditValue = Null();
    }
    TColCellParamsEh params;
    params.Font = g->Canvas()->Font();
    params.Text = text;
    GetCellParams(true, &params);
    text = params.Text;
  }
  if (g) g->EditText = text;
  return text;
}

void TColumnEh::SetEditorText(const AnsiString& Value) {
  if (TCustomDBGridEh* g = GetGrid()) g->EditText = Value;
}

AnsiString TColumnEh::GetEditMask() {
  TCustomDBGridEh* g = GetGrid();
  if (!g || !g->DataLink()->Active()) return AnsiString();
  if (!editMask_.empty()) return editMask_;
  TField* f = Field();
  if (!f || HasKeyList()) return AnsiString();
  return f->EditMask();
}

bool TColumnEh::CanModify(bool TryEdit) {
  TCustomDBGridEh* g = GetGrid();
  bool r = true;
  if (g) r = !g->ReadOnly() && g->DataLink()->Active() && !g->DataLink()->ReadOnly();
  r = r && !ReadOnly();
  TField* f = Field();
  TField* key = nullptr;
  if (!f) {
    r = false;
  } else {
    bool ok;
    key = EditKeyField(f, ok);
    r = r && ok;
  }
  if (r) {
    r = key && key->CanModify() &&
        (!key->IsBlob() || static_cast<bool>(key->OnSetText) || (g && g->DrawMemoText() && IsMemoType(key))) &&
        (!g || GridAllowsRecordEdit(g));
  }
  if (r && g) {
    g->CellParams()->ReadOnly = ReadOnly();
    GetCellParams(true, g->CellParams());
    r = !g->CellParams()->ReadOnly;
  }
  if (TryEdit && r && g) {
    g->DataLink()->Edit();
    r = g->DataLink()->Editing();
    if (r) g->DataLink()->SetEditorModified();
  }
  return r;
}

void TColumnEh::UpdateData(const AnsiString& Text, const Variant& Value, bool UseText) {
  TCustomDBGridEh* g = GetGrid();
  if (!g) return;
  AnsiString text = Text;
  Variant value = Value;
  bool useText = UseText;
  bool handled = false;
  if (OnUpdateData) OnUpdateData(this, text, value, useText, handled);
  if (handled) return;
  TField* f = Field();
  if (!f) return;
  if (!useText) {
    if (f->FieldKind() == fkLookup && !f->KeyFields().empty() && f->DataSet())
      f->DataSet()->SetFieldValues(f->KeyFields(), value);
    else f->SetAsVariant(value);
  } else if (g->DrawMemoText() && IsMemoType(f)) {
    f->SetAsString(text);
  } else {
    f->SetText(text);
  }
  if (mruList_->Active() && mruList_->AutoAdd() && g->InplaceEditor() && g->InplaceEditor()->IsWindowShown())
    mruList_->RememberText(text);
}

void TColumnEh::StepValue(Extended Step) {
  TCustomDBGridEh* g = GetGrid();
  TField* f = Field();
  if (!g || !f) return;
  if (g->ReadOnly() || !g->DataLink()->Active() || g->DataLink()->ReadOnly() || ReadOnly()) return;
  bool ok;
  TField* key = EditKeyField(f, ok);
  if (!ok || !key || !key->CanModify()) return;
  if (key->IsBlob() && !key->OnSetText) return;
  if (!GridAllowsRecordEdit(g)) return;
  g->CellParams()->ReadOnly = !CanModify(false);
  GetCellParams(true, g->CellParams());
  if (g->CellParams()->ReadOnly) return;
  g->DataLink()->Edit();
  if (!g->DataLink()->Editing()) return;
  g->DataLink()->SetEditorModified();

  const bool next = Step == 1;
  const AnsiString t =
      g->InplaceEditor() && g->InplaceEditor()->IsWindowShown() ? g->InplaceEditor()->Text() : f->Text();
  switch (GetColumnType()) {
    case ckCheckBox: SetCheckboxState(GetCheckboxState() == 1 ? 0 : 1); return;
    case ckKeyPickList:
    case ckImageList: {
      if (!HasKeyList()) return;
      const int n = keyList_->Count();
      const int i = keyList_->IndexOf(f->Text());
      int k;
      if ((i == -1 || i == n - 1) && next) k = 0;
      else if ((i == -1 || i == 0) && !next) k = n - 1;
      else k = next ? i + 1 : i - 1;
      UpdateData(t, keyList_->Strings(k), false);
      return;
    }
    case ckPickList: {
      const int n = pickList_->Count();
      const int i = pickList_->IndexOf(f->Text());
      if ((i == -1 || i == n - 1) && next) {
        f->SetText(pickList_->Strings(0));
      } else if ((i == -1 || i == 0) && !next) {
        f->SetText(pickList_->Strings(n - 1));
      } else {
        const AnsiString item = pickList_->Strings(next ? i + 1 : i - 1);
        UpdateData(item, item, true);
      }
      return;
    }
    case ckLookup: {
      TDataSet* list = LookupListDataSet();
      if (!list) return;
      bool found = false;
      if (key->IsNull()) {
        list->First();
      } else {
        found = list->Locate(f->LookupKeyFields(), f->DataSet()->FieldValues(f->KeyFields()), TLocateOptions{});
        if (!found) list->First();
      }
      if (found) {
        if (next) {
          if (list->Eof()) {
            list->First();
          } else {
            list->Next();
            if (list->Eof()) list->First();
          }
        } else {
          if (list->Bof()) {
            list->Last();
          } else {
            list->Prior();
            if (list->Bof()) list->Last();
          }
        }
      }
      UpdateData(t, list->FieldValues(f->LookupKeyFields()), false);
      if (TField* r = list->FindField(f->LookupResultField())) f->SetText(r->Text());
      return;
    }
    default: break;
  }
  switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      const double step = static_cast<double>(Step);
      const double v = f->IsNull() ? -step : f->AsFloat();
      try {
        UpdateData(t, Variant(v + step), false);
      } catch (EDatabaseError&) {
        // A value beyond the field's range leaves the field as it was.
      }
      return;
    }
    default: return;
  }
}

Byte TColumnEh::GetCheckboxState() {
  TField* f = Field();
  if (!f) return 0;
  const bool keys = HasKeyList();
  if (f->DataType() == ftBoolean && !keys) return f->IsNull() ? 2 : (f->AsBoolean() ? 1 : 0);
  switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      if (!keys) return f->IsNull() ? 2 : (f->AsFloat() == 1 ? 1 : 0);
      break;
    default: break;
  }
  // Without keys no text is checked or unchecked: every painted cell asks, and the text
  // was read for nothing.
  if (!keys) return 2;
  const AnsiString t = f->Text();
  if (keyList_ && keyList_->Count() > 0 && KeyValueListMatches(keyList_->Strings(0), t)) return 1;
  if (keyList_ && keyList_->Count() > 1 && KeyValueListMatches(keyList_->Strings(1), t)) return 0;
  return 2;
}

void TColumnEh::SetCheckboxState(Byte State) {
  TField* f = Field();
  if (!f) return;
  if (State == 2) {
    UpdateData("", Null(), false);
    return;
  }
  if (f->DataType() == ftBoolean) {
    UpdateData("", Variant(State == 1), false);
    return;
  }
  if (IsNumericValueType(f->DataType()) && f->DataType() != ftWord) {
    UpdateData("", Variant(State == 1 ? 1 : 0), false);
    return;
  }
  AnsiString item;
  const int idx = State == 1 ? 0 : 1;
  if (keyList_ && idx < keyList_->Count()) item = keyList_->Strings(idx);
  const AnsiString text = FirstListValue(item);
  UpdateData(text, text, true);
}

int TColumnEh::GetImageIndex() {
  TField* f = Field();
  if (!f) return -1;
  int r;
  if (HasKeyList()) r = keyList_->IndexOf(f->Text());
  else if (HasPickList()) r = pickList_->IndexOf(f->Text());
  else if (IsNumericValueType(f->DataType())) r = FieldAsIntegerDef(f, -1);
  else r = -1;
  return r == -1 ? notInKeyListIndex_ : r;
}

void TColumnEh::FillColCellParams(TColCellParamsEh* Params) {
  TCustomDBGridEh* g = GetGrid();
  Params->Row = -1;
  Params->Col = -1;
  Params->State = TGridDrawState();
  Params->Font = g ? g->WorkFont() : nullptr;
  Params->Background = Color();
  Params->Alignment = Alignment();
  Params->ImageIndex = GetImageIndex();
  Params->Text = GetDisplayText();
  Params->CheckboxState = GetCheckboxState();
  Params->ReadOnly = ReadOnly();
  Params->TextEditing = TextEditing();
  Params->DrawAsFixed = false;
}

bool TColumnEh::TextEditingAllowed() {
  TColCellParamsEh* params = SharedColCellParams ? SharedColCellParams : nullptr;
  TColCellParamsEh local;
  if (!params) params = &local;
  FillColCellParams(params);
  TCustomDBGridEh* g = GetGrid();
  if (!g || !g->ComponentState().Contains(csLoading)) GetCellParams(false, params);
  return params->TextEditing;
}

AnsiString TColumnEh::FilterAllowedChars(const AnsiString& Text) {
  TField* f = Field();
  AnsiString out;
  auto valid = [&](char c) { return !f ? static_cast<bool>(OnUpdateData) : HasKeyList() || f->IsValidChar(c); };
  for (size_t i = 0; i < Text.size(); ++i) {
    // A double-byte character is kept or dropped whole: its second byte alone may look
    // like a character the field takes.
    if (IsDBCSLeadByte(static_cast<unsigned char>(Text[i])) && i + 1 < Text.size()) {
      if (valid(Text[i]) && valid(Text[i + 1])) out.append(Text, i, 2);
      ++i;
      continue;
    }
    if (valid(Text[i])) out.push_back(Text[i]);
  }
  return out;
}

int TColumnEh::CalcRowHeight() {
  TCustomDBGridEh* g = GetGrid();
  if (!g) return 0;
  const int h = g->DefaultRowHeightEh();
  if (!g->OptionsEh().Contains(dghAutoFitRowHeight)) return h;
  const bool borrowed = g->BorrowCanvasDC();
  int result = h;
  auto done = Finally([&] {
    if (borrowed) g->ReturnCanvasDC();
  });
  TField* f = Field();
  if (GetColumnType() == ckGraphic && g->DrawGraphicData()) {
    if (TOwned<TBitmap> b = BitmapOfField(f)) {
      const int w = Width();
      result = b->Height();
      if (w > 0 && b->Width() > w)
        result = static_cast<int>(std::nearbyint(b->Height() / (static_cast<double>(b->Width()) / w)));
    }
  } else {
    TCanvas* c = g->Canvas();
    TFontDataEh saved;
    SaveFontData(c->Font(), saved);
    c->Font()->Assign(Font());
    int margin = 4;
    if (AlwaysShowEditButton()) margin += EditButtonsWidth();
    if (g->IsFirstVisibleColumn(this)) margin += g->GetTreeIndent();
    if (showImageAndText_ && imageList_) margin += imageList_->Width() + 4;
    TRect r(0, 0, Width() - margin, h);
    const AnsiString text = GetDisplayText();
    UINT flags = DT_CALCRECT | DT_NOPREFIX | (WordWrap() ? DT_WORDBREAK : 0);
    DrawTextA(c->Handle(), text.c_str(), static_cast<int>(text.size()), &r, flags);
    const int t = r.Height();
    if (t > h) result = t + (g->Flat() ? 1 : 3) + (g->Options().Contains(dgRowLines) ? g->GridLineWidth() : 0);
    RestoreFontData(saved, c->Font());
  }
  return result;
}
