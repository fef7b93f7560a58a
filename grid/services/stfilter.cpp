/*
 * Turns what is typed or checked in a column's title filter into a parsed expression, and the
 * expression back into text and check marks. A text goes through ParseText, which settles the
 * value kind, parses and swaps pick texts for keys; SetExpressionText then swaps lookup displays
 * for keys and stores expression and text together. The drop-down closes the circle:
 * MarkCheckedValues turns keys back into shown texts, and CheckedValuesToText builds a new text
 * that takes the same route through the parser. The options of the whole filter row, at the end,
 * tell the grid host when a change affects its layout.
 */
#include "grid/services/stfilter.h"

#include "grid/base/popuplists.h"
#include "grid/services/filteritems.h"
#include "grid/services/sqlfeatures.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// TSTColumnFilterEh

TSTColumnFilterEh::TSTColumnFilterEh(IColumnEhHost* AColumn) : column_(AColumn), listSourceLink_(new TFieldDataLink) {
  // The expression has to start reset, because ParseText copies it as the base of each parse.
  ResetFilterExpression(Expression);
  // When the list source opens or closes, the column forgets the values it collected for the
  // drop-down.
  listSourceLink_->OnActiveChange = TNotifyEvent(this, &TSTColumnFilterEh::ListSourceChanged);
}

TSTColumnFilterEh::~TSTColumnFilterEh() { FreeObject(listSourceLink_); }

// Visible and ListSource go through their setters so that the host hears of the change and the old
// value list is dropped; the three names have no such effect and are copied directly.
void TSTColumnFilterEh::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TSTColumnFilterEh*>(Source)) {
    dataField_ = src->dataField_;
    SetVisible(src->visible_);
    keyField_ = src->keyField_;
    listField_ = src->listField_;
    SetListSource(src->ListSource());
    return;
  }
  TPersistent::Assign(Source);
}

void TSTColumnFilterEh::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  if (column_) column_->HostChanged();
}

TDataSource* TSTColumnFilterEh::ListSource() const { return listSourceLink_->DataSource(); }

void TSTColumnFilterEh::SetListSource(TDataSource* Value) {
  if (ListSource() == Value) return;
  listSourceLink_->SetDataSource(Value);
  // Called directly so that the former source's values are forgotten at the swap itself, whether
  // or not the link reports a change of its active state.
  ListSourceChanged(nullptr);
}

void TSTColumnFilterEh::ListSourceChanged(TObject*) {
  if (column_) column_->HostForgetSTFilterValueList();
}

void TSTColumnFilterEh::SetFilterText(const AnsiString& Text) {
  // This comes first: if the parse raises, the grid is not repainted and its editor keeps what it
  // shows.
  SetExpressionText(Text);
  IDBGridEhHost* grid = ColumnGrid();
  if (!grid) return;
  if (TCustomGridEh* g = grid->HostBaseGrid()) g->Invalidate();
  if (grid->HostFilterEditorShown()) grid->HostUpdateFilterEditor(true);
}

void TSTColumnFilterEh::ClearFilter() {
  // The key value is held apart from the expression, and GetOperand1 returns it where a key field
  // applies, so emptying the text alone would leave it behind.
  FilterKeyValue = Null();
  SetFilterText("");
}

namespace {

// The column's lookup field while its grid's data is open, else null.
TField* LookupFieldOf(IColumnEhHost* Column) {
  IDBGridEhHost* grid = Column ? Column->HostGrid() : nullptr;
  // The data set is asked only while the link is active; a column that names an unknown field also
  // ends in null, below.
  if (!grid || !grid->HostLinkActive()) return nullptr;
  TField* f = HostDataSet(grid)->FindField(Column->HostFieldName());
  return f && f->FieldKind() == fkLookup ? f : nullptr;
}

bool HasKeyAndPickList(IColumnEhHost* Column) {
  TStrings* keys = Column ? Column->HostKeyList() : nullptr;
  TStrings* picks = Column ? Column->HostPickList() : nullptr;
  // The two lists need not be equally long, so users of this check still test an index found in
  // one against the count of the other.
  return keys && picks && keys->Count() > 0 && picks->Count() > 0;
}

// Runs Map over a condition's operand, element by element for a list.
template <class F>
void MapOperand(Variant& Operand, F Map) {
  if (!VarIsArray(Operand)) {
    Operand = Map(Operand);
    return;
  }
  // A list is changed in place, which keeps its bounds and the order of its elements.
  for (int i = VarArrayLowBound(Operand, 1); i <= VarArrayHighBound(Operand, 1); ++i) Operand[i] = Map(Operand[i]);
}

// Each value of a condition (the list's elements, or the operand itself).
void AppendValues(const Variant& Operand, std::vector<Variant>& Values) {
  if (!VarIsArray(Operand)) {
    Values.push_back(Operand);
    return;
  }
  for (int i = VarArrayLowBound(Operand, 1); i <= VarArrayHighBound(Operand, 1); ++i) Values.push_back(Operand[i]);
}

}  // namespace

AnsiString TSTColumnFilterEh::GetKeyFieldText() {
  // The filter's own setting wins over the lookup field. With neither, the empty result makes
  // HasKeyLookup false and values are used as typed.
  if (!keyField_.empty()) return keyField_;
  if (TField* f = LookupFieldOf(column_)) return f->LookupKeyFields();
  return "";
}

AnsiString TSTColumnFilterEh::GetListFieldText() {
  if (!listField_.empty()) return listField_;
  if (TField* f = LookupFieldOf(column_)) return f->LookupResultField();
  return "";
}

TDataSet* TSTColumnFilterEh::GetLookupDataSet() {
  if (TDataSource* s = ListSource()) return s->DataSet();
  if (TField* f = LookupFieldOf(column_)) return f->LookupDataSet();
  return nullptr;
}

bool TSTColumnFilterEh::HasKeyLookup() {
  return !GetKeyFieldText().empty() && GetLookupDataSet() && !GetListFieldText().empty();
}

// Searches either way by swapping the search and result fields: with key field ID and list field
// Name, ToKey looks for the name and returns the ID. A missing or closed data set gives Null,
// which MarkCheckedValues skips.
Variant TSTColumnFilterEh::LookupValue(const Variant& Value, bool ToKey) {
  TDataSet* ds = GetLookupDataSet();
  if (!ds || !ds->Active()) return Null();
  if (ToKey) return ds->Lookup(GetListFieldText(), Value, GetKeyFieldText());
  return ds->Lookup(GetKeyFieldText(), Value, GetListFieldText());
}

IMemTableDataFieldValueListEh* TSTColumnFilterEh::BuildListSourceValueList() {
  IDBGridEhHost* grid = ColumnGrid();
  TDataSource* source = ListSource();
  if (!grid || !grid->HostLinkActive() || !source || !source->DataSet() || !source->DataSet()->Active()) return nullptr;
  // An empty ListField falls back to the column's own field name here, not to a lookup field's
  // result field as in GetListFieldText.
  const AnsiString name = !listField_.empty() ? listField_ : column_->HostFieldName();
  if (!source->DataSet()->FindField(name)) return nullptr;
  // Each call makes a new list and hands it to the caller; no pointer to it is kept here.
  auto* list = new TDatasetFieldValueListEh;
  list->ChangeFieldName(name);
  list->ChangeDataSource(source);
  return list;
}

IMemTableDataFieldValueListEh* TSTColumnFilterEh::GetValueList() {
  return column_ ? column_->HostSTFilterValueList() : nullptr;
}

TSTFilterExpressionEh TSTColumnFilterEh::ParseText(const AnsiString& Text) {
  TSTFilterExpressionEh e = Expression;
  // The later choices override the earlier ones: first the type of the column's field, then kind 1
  // for a column with keys and picks, and last the type of the list field when a key lookup
  // applies.
  if (TField* f = column_ ? column_->HostField() : nullptr) e.ValueKind = FieldTypeValueKind(f->DataType());
  if (HasKeyAndPickList(column_)) e.ValueKind = 1;
  // Through a key lookup the text holds values of the list field, not keys.
  if (HasKeyLookup())
    if (TField* list = GetLookupDataSet()->FindField(GetListFieldText()))
      e.ValueKind = FieldTypeValueKind(list->DataType());
  // The parser gets 0 unless the grid has a center; the center is asked only now because its
  // answer may depend on the value kind settled above.
  int defaultOperator = 0;
  IDBGridEhHost* grid = ColumnGrid();
  if (grid && grid->HostCenter())
    defaultOperator = grid->HostCenter()->GetDefaultSTFilterOperator(grid, column_, e.ValueKind);
  ParseFilterExpressionText(Text, e, defaultOperator);
  MapPickTextsToKeys(e);
  return e;
}

void TSTColumnFilterEh::SetExpressionText(const AnsiString& Text) {
  // Everything is worked out aside: a text that fails leaves text and expression as they were.
  TSTFilterExpressionEh e = ParseText(Text);
  if (HasKeyLookup()) {
    auto toKey = [this](const Variant& v) { return LookupValue(v, true); };
    // Operands are mapped for operators 1 to 10 only; with others they stay as parsed. A list is
    // mapped element by element, so in ('Red','Blue') becomes a list of two keys.
    if (e.FirstOperator >= 1 && e.FirstOperator <= 10) MapOperand(e.FirstOperand, toKey);
    if (e.SecondOperator >= 1 && e.SecondOperator <= 10) MapOperand(e.SecondOperand, toKey);
  }
  Expression = e;
  filterText_ = Text;
}

void TSTColumnFilterEh::MapPickTextsToKeys(TSTFilterExpressionEh& Expr) {
  if (!HasKeyAndPickList(column_)) return;
  TStrings* keys = column_->HostKeyList();
  TStrings* picks = column_->HostPickList();
  auto toKey = [&](const Variant& v) -> Variant {
    // A text that is not among the picks, or whose position has no key, stays as typed. With picks
    // Low, High and keys 1, 2, the operand High is found at index 1 and becomes 2.
    const int i = picks->IndexOf(VarToStr(v));
    return i >= 0 && i < keys->Count() ? Variant(keys->Strings(i)) : v;
  };
  if (Expr.FirstOperator >= 1 && Expr.FirstOperator <= 10) MapOperand(Expr.FirstOperand, toKey);
  if (Expr.SecondOperator >= 1 && Expr.SecondOperator <= 10) MapOperand(Expr.SecondOperand, toKey);
}

AnsiString TSTColumnFilterEh::GetExpressionAsText() {
  const TSTFilterExpressionEh& e = Expression;
  // Value kind 0 or first operator 0 counts as no condition at all.
  if (e.ValueKind == 0 || e.FirstOperator == 0) return "";
  if (ListSource()) return VarArrayToQuotedList(e.FirstOperand);
  return ExpressionDisplayText(e);
}

AnsiString TSTColumnFilterEh::GetFilterFieldName() {
  if (!dataField_.empty() || !column_) return dataField_;
  return FilterFieldName(column_);
}

Variant TSTColumnFilterEh::GetOperand1() {
  return !GetKeyFieldText().empty() ? FilterKeyValue : Expression.FirstOperand;
}

Variant TSTColumnFilterEh::GetOperand2() { return Expression.SecondOperand; }

void TSTColumnFilterEh::MarkCheckedValues(TStrings* Items) {
  const TSTFilterExpressionEh& e = Expression;
  std::vector<Variant> values;
  // Only a condition that amounts to a set of values can be shown as checks: the list of operator
  // 9, the value of operator 1, or two such values joined by conjunction 14. Anything else leaves
  // the set empty and marks nothing.
  if (e.FirstOperator == 9) {
    AppendValues(e.FirstOperand, values);
  } else if (e.FirstOperator == 1) {
    values.push_back(e.FirstOperand);
    if (e.Conjunction == 14 && e.SecondOperator == 1) values.push_back(e.SecondOperand);
  }
  if (HasKeyLookup()) {
    for (Variant& v : values) v = LookupValue(v, false);
  } else if (HasKeyAndPickList(column_)) {
    // The entries show pick texts for the keys the expression holds.
    TStrings* keys = column_->HostKeyList();
    TStrings* picks = column_->HostPickList();
    for (Variant& v : values) {
      const int i = keys->IndexOf(VarToStr(v));
      if (i >= 0 && i < picks->Count()) v = picks->Strings(i);
    }
  }
  std::vector<AnsiString> texts;
  for (const Variant& v : values)
    if (!VarIsNull(v)) texts.push_back(VarToStr(v));
  // The caller sizes CheckedStates beforehand; the smaller count keeps the index inside both.
  // Marks are added and none is cleared here, so earlier ones must be reset before the call.
  const int n = std::min(Items->Count(), static_cast<int>(CheckedStates.size()));
  for (int i = 0; i < n; ++i) {
    // Entries without this tag are not data and stay unmarked even when their text equals a value.
    if (Items->Objects(i) != FilterDataItem) continue;
    for (const AnsiString& t : texts)
      if (Items->Strings(i) == t) CheckedStates[static_cast<size_t>(i)] = true;
  }
}

void TSTColumnFilterEh::CheckedValuesToText(TStrings* Items) {
  AnsiString list;
  int checked = 0;
  const int n = std::min(Items->Count(), static_cast<int>(CheckedStates.size()));
  for (int i = 0; i < n; ++i) {
    if (Items->Objects(i) != FilterDataItem || !CheckedStates[static_cast<size_t>(i)]) continue;
    if (checked++ > 0) list += ",";
    list += QuotedFilterText(Items->Strings(i));
  }
  // No check gives an empty text and so no condition; the single entry O'Neil gives ='O''Neil';
  // the entries A and B give in ('A','B').
  const AnsiString text = checked == 0 ? AnsiString() : checked == 1 ? "=" + list : "in (" + list + ")";
  SetExpressionText(text);
  IDBGridEhHost* grid = ColumnGrid();
  if (!grid) return;
  if (TCustomGridEh* g = grid->HostBaseGrid()) g->Invalidate();
  // The editor is given the finished text itself. Without InstantApply the new expression then
  // waits until the filter is applied by other means.
  if (grid->HostFilterEditorShown()) grid->HostSetFilterEditorText(text);
  if (grid->HostSTFilter() && grid->HostSTFilter()->InstantApply()) grid->HostApplyFilter();
}

void TSTColumnFilterEh::Publish(TPublisher<TSTColumnFilterEh>& p) {
  p.Prop("DataField", &TSTColumnFilterEh::DataField, &TSTColumnFilterEh::SetDataField);
  p.Prop("KeyField", &TSTColumnFilterEh::KeyField, &TSTColumnFilterEh::SetKeyField);
  p.Prop("ListField", &TSTColumnFilterEh::ListField, &TSTColumnFilterEh::SetListField);
  p.Reference("ListSource", &TSTColumnFilterEh::ListSource, &TSTColumnFilterEh::SetListSource);
  // The default has to agree with the member's initial value, since a property that equals its
  // default is not written to the form.
  p.Prop("Visible", &TSTColumnFilterEh::Visible, &TSTColumnFilterEh::SetVisible).Default(1);
}

// ---------------------------------------------------------------------------------
// TSTDBGridEhFilter

void TSTDBGridEhFilter::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TSTDBGridEhFilter*>(Source)) {
    SetVisible(src->visible_);
    // InstantApply follows Local until it is set, so this copy can change it too.
    local_ = src->local_;
    return;
  }
  TPersistent::Assign(Source);
}

void TSTDBGridEhFilter::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  if (!grid_) return;
  // The editor goes before the layout that gave it its place is worked out again.
  if (!Value) grid_->HostHideFilterEditor();
  grid_->HostLayoutChanged();
  grid_->HostInvalidateEditors();
}

void TSTDBGridEhFilter::SetLocation(TSTFilterLocationEh Value) {
  if (location_ == Value) return;
  location_ = Value;
  if (grid_) grid_->HostLayoutChanged();
}

void TSTDBGridEhFilter::Publish(TPublisher<TSTDBGridEhFilter>& p) {
  p.Prop("Visible", &TSTDBGridEhFilter::Visible, &TSTDBGridEhFilter::SetVisible).Default(0);
  p.Prop("Local", &TSTDBGridEhFilter::Local, &TSTDBGridEhFilter::SetLocal).Default(0);
  // Stored only once assigned: writing a value that merely follows Local would turn it into a
  // fixed setting on loading.
  p.Prop("InstantApply", &TSTDBGridEhFilter::InstantApply, &TSTDBGridEhFilter::SetInstantApply).Stored([](TObject* o) {
    return static_cast<TSTDBGridEhFilter*>(o)->instantApplySet_;
  });
  p.Prop("Location", &TSTDBGridEhFilter::Location, &TSTDBGridEhFilter::SetLocation).Default(stflUnderTitleFilterEh);
}

// ---------------------------------------------------------------------------------

AnsiString VarArrayToQuotedList(const Variant& Value) {
  if (!VarIsArray(Value)) return VarToStr(Value);
  AnsiString out;
  for (int i = VarArrayLowBound(Value, 1); i <= VarArrayHighBound(Value, 1); ++i)
    out += QuotedFilterText(VarToStr(Value[i])) + ",";
  // Each element was followed by a comma, so the last one is dropped. Elements A and B give
  // 'A','B'; an empty array has no comma to drop and gives an empty text.
  if (!out.empty()) out.pop_back();
  return out;
}
