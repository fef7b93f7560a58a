// The result grid of the main window: its columns dressed from fieldset after every
// search, matching cells painted blue, a double-click into the edit dialog; and the
// popup menu items named after fieldset.
#include "app/IMCode.h"
#include "app/U_Edit.h"
#include "app/main.h"
#include "framed/rzedit.h"
#include "grid/base/inplaceedit.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// The pinyin of a cell's value, both ways, kept for the values painted lately: a repaint
// after a keystroke shows mostly values it showed before.
const std::pair<AnsiString, AnsiString>& CellPinyin(const AnsiString& Value) {
  static std::unordered_map<AnsiString, std::pair<AnsiString, AnsiString>> kept;
  if (kept.size() >= 8192) kept.clear();
  auto [at, added] = kept.try_emplace(Value);
  if (added) at->second = {GetPinyin(Value, 4, 255), GetPinyin(Value, 1, 255)};
  return at->second;
}

// A value of ASCII letters and digits alone, as numbers are, is its own pinyin both ways
// in capitals (it is not cut): it matches where the typed text is in it but for case, and
// the lookup of its pinyin, most of a repaint's cost for such cells, is left out.
bool FoundInPlainValue(const AnsiString& Value, const AnsiString& Typed, bool& Found) {
  auto letterOrDigit = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  if (Value.size() > 255 || !std::all_of(Value.begin(), Value.end(), letterOrDigit)) return false;
  auto capital = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  Found = std::search(Value.begin(), Value.end(), Typed.begin(), Typed.end(),
                      [&](char a, char b) { return capital(a) == capital(b); }) != Value.end();
  return true;
}

// The cell's text holds the typed text, its initials or its full pinyin do.
bool CellMatches(const AnsiString& Value, const AnsiString& Typed) {
  if (Typed.empty()) return false;
  if (bool found = false; FoundInPlainValue(Value, Typed, found)) return found;
  if (AnsiPos(Typed, Value) > 0) return true;
  const AnsiString upper = UpperCase(Typed);
  const auto& [initials, full] = CellPinyin(Value);
  return AnsiPos(upper, initials) > 0 || AnsiPos(upper, full) > 0;
}

}  // namespace

void Tfrm_main::qryAfterOpen(TDataSet*) { SetupGridColumns(); }

// Columns built from the fields are freed at every close and built again at every open,
// a good part of a keystroke's layout; the grid's own columns, which find their fields by
// name, outlive the search's close. Any other close, or columns the user sorted or
// moved, leave the grid as it was with columns built from the fields.
void Tfrm_main::qryBeforeClose(TDataSet*) {
  if (!searchClosing_ || !OwnColumnsFit()) DropOwnColumns();
}

bool Tfrm_main::OwnColumnsFit() {
  TDBGridColumnsEh* columns = DBgrid->Columns();
  if (!columns->IsCustomized() || !qry->Active() || columns->Count() != qry->FieldCount()) return false;
  for (int i = 0; i < columns->Count(); ++i) {
    TColumnEh* c = columns->GetColumn(i);
    if (c->FieldName() != qry->Fields()->Fields(i)->FieldName() || c->Title()->SortMarker() != smNoneEh) return false;
  }
  return true;
}

void Tfrm_main::DropOwnColumns() {
  if (DBgrid->Columns()->IsCustomized()) DBgrid->Columns()->Clear();
}

// The result grid is read-only: what is typed there, and an input method's composition
// that starts there, goes to the search box (which selects its text on entry, so the
// typing starts a new search), rather than nowhere. Only an editor shown over a cell
// keeps them: Enter and F2 put the read-only grid in editor mode with none to show.
void Tfrm_main::DBgridWndProc(TMessage& Message) {
  const bool typed = Message.Msg == WM_CHAR && Message.WParam >= 0x20 && Message.WParam != 0x7F;
  TInplaceEdit* editor = DBgrid->InplaceEditor();
  if ((typed || Message.Msg == WM_IME_STARTCOMPOSITION) && !(editor && editor->IsWindowShown()) && edt->CanFocus()) {
    edt->SetFocus();
    // the composition moves on with the keyboard
    if (typed) SendMessageA(edt->Handle(), WM_CHAR, Message.WParam, Message.LParam);
    return;
  }
  if (Message.Msg == WM_PAINT) {
    AnsiString typed = edt->Text();
    std::swap(typed, paintTyped_);
    const bool held = std::exchange(typedHeld_, true);
    auto done = Finally([&] {
      std::swap(typed, paintTyped_);
      typedHeld_ = held;
    });
    gridWndProc_(Message);
    return;
  }
  gridWndProc_(Message);
}

void Tfrm_main::SetupGridColumns() {
  const std::vector<TShownField> shown = ShownColumns();
  // The first row of the field's name, as a lookup of the name finds it.
  auto locate = [&](const AnsiString& f) -> const TShownField* {
    for (const TShownField& s : shown)
      if (s.NameIsText && s.Name == f) return &s;
    return nullptr;
  };
  TDBGridColumnsEh* columns = DBgrid->Columns();
  // A width that does not read is reported at its column as the fields' columns have it,
  // with the columns before it set up and those after it not.
  const bool widthError =
      !AutoFitColumns && std::any_of(shown.begin(), shown.end(), [](const TShownField& s) { return !!s.WidthError; });
  // One layout for all the changes rather than one per column.
  DBgrid->BeginLayout();
  {
    auto done = Finally([&] { DBgrid->EndLayout(); });
    if (!qry->Active() || widthError) {
      DropOwnColumns();
    } else if (!OwnColumnsFit()) {
      // The grid's own columns, one a field in the fields' order, as the fields' columns
      // would be.
      columns->BeginUpdate();
      auto built = Finally([&] { columns->EndUpdate(); });
      columns->Clear();
      for (int i = 0; i < qry->FieldCount(); ++i) columns->Add()->SetFieldName(qry->Fields()->Fields(i)->FieldName());
    }
    for (int i = 0; i < columns->Count(); ++i) {
      TColumnEh* c = columns->GetColumn(i);
      const AnsiString f = c->FieldName();
      if (f == "id") {
        c->SetVisible(false);
        continue;
      }
      if (f != "备注") c->Title()->SetTitleButton(true);
      // A text cut off by its column shows whole in a tool tip over the cell.
      c->SetToolTips(true);
      const TShownField* s = locate(f);
      if (!s) continue;
      // The caption is the field's, where the workbook's and the clipboard's headings read it.
      if (TField* field = c->Field(); field && f != "分组") field->SetDisplayLabel(s->DispName);
      if (AutoFitColumns) c->OptimizeWidth();
      else if (s->WidthError) std::rethrow_exception(s->WidthError);
      else c->SetWidth(s->Width);
    }
  }
  DBgrid->Refresh();
}

void Tfrm_main::DBgridDrawColumnCell(TObject*, const TRect& Rect, int, TColumnEh* Column, TGridDrawState) {
  TField* f = Column ? Column->Field() : nullptr;
  const AnsiString value = f ? f->AsString() : AnsiString();
  AnsiString asked;
  if (!CellMatches(value, typedHeld_ ? paintTyped_ : (asked = edt->Text()))) return;
  TCanvas* c = DBgrid->Canvas();
  c->Font()->SetColor(clBlue);
  // Clipped to the cell, so that a long text does not run into its neighbour. Its box is
  // the cell's fill: filled first, the cell would be written twice for the same pixels.
  c->TextRect(Rect, Rect.Left + 2, Rect.Top + 2, value);
}

void Tfrm_main::DBgridDblClick(TObject*) {
  if (qry->IsEmpty()) return;
  EditTarget = qry->FieldByName("姓名")->AsString();
  auto refresh = Finally([&] { edtChange(nullptr); });
  TOwned<Tfrm_edit> edit(TCustomForm::Create<Tfrm_edit>(nullptr));
  edit->ShowModal();
}

void Tfrm_main::SetupMenuCaptions() {
  struct TItem {
    const char* Field;
    TMenuItem* Extract;
    TMenuItem* Announce;
  };
  const TItem items[] = {
      {"姓名", n_xm, nullptr}, {"单位", n_dw, nullptr},     {"部门", N_bm, nullptr},
      {"职务", N_zw, nullptr}, {"Email", n_email, nullptr}, {"Homepage", N_homepage, nullptr},
      {"备注", N_bz, nullptr}, {"号码1", N_1, N_HM1},       {"号码2", N_2, N_HM2},
      {"号码3", N_3, N_HM3},   {"号码4", N_4, N_HM4},       {"号码5", n_5, N_HM5},
      {"号码6", n_6, N_HM6},   {"号码7", n_7, N_HM7},       {"号码8", n_8, N_HM8},
  };
  TShortQuery q = OpenShortQuery("select field_name,dispname,ifDisp from fieldSet");
  for (const TItem& it : items) {
    // A field without a row keeps its item as designed.
    if (!q->Locate("field_name", Variant(AnsiString(it.Field)), TLocateOptions())) continue;
    const AnsiString caption = q->FieldByName("dispname")->AsString();
    if (it.Extract == n_xm) {
      n_xm->SetCaption(caption);
      continue;
    }
    const bool shown = q->FieldByName("ifDisp")->AsBoolean();
    for (TMenuItem* m : {it.Extract, it.Announce}) {
      if (!m) continue;
      if (shown) m->SetCaption(caption);
      else m->SetVisible(false);
    }
  }
}
