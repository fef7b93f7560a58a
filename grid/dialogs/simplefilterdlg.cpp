/*
 * Edits a column's filter as up to two conditions joined by AND or OR. ShowCustomFilterDialog sets
 * the column and calls Prepare, which fills the boxes and loads the current expression; when the
 * dialog closes with OK, FormCloseQuery has SaveExpression build a filter text and give it to the
 * column's filter. Both directions go through an operator code from 0 to 18, which indexes the
 * captions and the operator texts. Each list entry carries its code in its object slot, since its
 * position can differ from the code.
 */
#include "grid/dialogs/simplefilterdlg.h"

#include "grid/base/popuplists.h"
#include "grid/dbgrid/dbgridcolumns.h"
#include "grid/editors/dbcomboboxeh.h"
#include "grid/editors/dbdatetimeeh.h"
#include "grid/editors/dbnumbereh.h"
#include "grid/services/filteritems.h"
#include "grid/services/sqlfeatures.h"
#include "grid/services/stfilter.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"

// The index is the operator code. The order must match kOperatorTexts and the literal codes in
// FillOperatorList, LoadCondition and SaveCondition.
const char* const CustomFilterOperatorCaptions[19] = {"",
                                                      "equals",
                                                      "does not equal",
                                                      "is greate than",
                                                      "is greate than or equall to",
                                                      "is less than",
                                                      "is less than or equall to",
                                                      "begins with",
                                                      "does not begin with",
                                                      "ends with",
                                                      "does not end with",
                                                      "contains",
                                                      "does not contain",
                                                      "like",
                                                      "not like",
                                                      "in list",
                                                      "not in list",
                                                      "is blank",
                                                      "is not blank"};

TDBGridEhSimpleFilterDialog* CustomFilterForm = nullptr;

namespace {

// The operator text each code writes.
const char* const kOperatorTexts[19] = {"",   "=", "<>", ">", ">=", "<",  "<=",  "~",     "!~",    "~",
                                        "!~", "~", "!~", "~", "!~", "in", "!in", "=Null", "<>Null"};

bool IsListCode(int Code) { return Code == 15 || Code == 16; }

// The one quoted form the filter language reads back whole: embedded quotes doubled.
AnsiString Quoted(const AnsiString& Text) { return QuotedFilterText(Text); }

// Expects upper-case text. The blank before the word is part of the test, so "THIS OR" matches and
// "FLOOR" does not.
bool EndsWithWord(const AnsiString& Upper, const char* Word) {
  const AnsiString w = AnsiString(" ") + Word;
  return Upper.size() >= w.size() && Upper.compare(Upper.size() - w.size(), w.size(), w) == 0;
}

// A list element that would not read back as one element unquoted.
bool NeedsQuotes(const AnsiString& Text, bool List) {
  // Must come first, as front and back are undefined on an empty string.
  if (Text.empty()) return false;
  const AnsiString u = UpperCase(Text);
  return Text.front() == ' ' || Text.front() == '\'' || Text.back() == ' ' || EndsWithWord(u, "OR") ||
         EndsWithWord(u, "AND") || u == "OR" || u == "AND" || (List && Text.find(',') != AnsiString::npos);
}

}  // namespace

// The form's component classes have to be registered before ShowCustomFilterDialog creates it; the
// flag limits this to one run.
static void RegisterSimpleFilterDialogClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDBCtrlsEhClasses();
  RegisterClasses({TDBGridEhSimpleFilterDialog::StaticClass(), TLabel::StaticClass(), TBevel::StaticClass(),
                   TComboBox::StaticClass(), TEdit::StaticClass(), TRadioButton::StaticClass(),
                   TButton::StaticClass()});
}

void TDBGridEhSimpleFilterDialog::Publish(TPublisher<TDBGridEhSimpleFilterDialog>& p) {
  using C = TDBGridEhSimpleFilterDialog;
  p.Field("Label1", &C::Label1);
  p.Field("Bevel1", &C::Bevel1);
  p.Field("ComboBox1", &C::ComboBox1);
  p.Field("ComboBox2", &C::ComboBox2);
  p.Field("Edit1", &C::Edit1);
  p.Field("Edit2", &C::Edit2);
  p.Field("DBComboBoxEh1", &C::DBComboBoxEh1);
  p.Field("DBComboBoxEh2", &C::DBComboBoxEh2);
  p.Field("rbAnd", &C::rbAnd);
  p.Field("rbOr", &C::rbOr);
  p.Field("Label2", &C::Label2);
  p.Field("Label3", &C::Label3);
  p.Field("bOk", &C::bOk);
  p.Field("bCancel", &C::bCancel);
  p.Field("DBDateTimeEditEh1", &C::DBDateTimeEditEh1);
  p.Field("DBDateTimeEditEh2", &C::DBDateTimeEditEh2);
  p.Field("DBNumberEditEh1", &C::DBNumberEditEh1);
  p.Field("DBNumberEditEh2", &C::DBNumberEditEh2);
  p.Method("FormCloseQuery", &C::FormCloseQuery);
  p.Method("DBComboBoxEh1Change", &C::DBComboBoxEh1Change);
}

TDBGridEhSimpleFilterDialog::~TDBGridEhSimpleFilterDialog() {
  BeforeDestructionOnce();
  if (CustomFilterForm == this) CustomFilterForm = nullptr;
}

// The font is set before the base call, so an OnCreate handler already finds it in place.
void TDBGridEhSimpleFilterDialog::DoCreate() {
  Font()->SetName("MS Sans Serif");
  TForm::DoCreate();
}

TSTColumnFilterEh* TDBGridEhSimpleFilterDialog::ColumnFilter() { return Column ? Column->STFilter() : nullptr; }

// Decides whether the pattern operators are offered and whether values are written quoted. A
// column without a field counts as text.
bool TDBGridEhSimpleFilterDialog::StringColumn() {
  TField* f = Column ? Column->Field() : nullptr;
  if (!f) return true;
  const Byte kind = FieldTypeValueKind(f->DataType());
  return kind == 0 || kind == 1;
}

// The expression is loaded last: LoadCondition looks its codes up in the filled operator lists,
// and PlaceValueBox empties the value text.
void TDBGridEhSimpleFilterDialog::Prepare() {
  FillOperatorList(ComboBox1);
  FillOperatorList(ComboBox2);
  PlaceValueBox(DBComboBoxEh1, Edit1);
  PlaceValueBox(DBComboBoxEh2, Edit2);
  LoadExpression();
}

void TDBGridEhSimpleFilterDialog::FillOperatorList(TComboBox* Box) {
  const bool text = StringColumn();
  Box->Items()->Clear();
  for (int code = 0; code <= 18; ++code) {
    // Codes 7 to 14 are the pattern operators, for text only. Without them code 15 sits at
    // position 7 and code 18 at position 10, which is why the code is stored with the entry.
    if (code >= 7 && code <= 14 && !text) continue;
    Box->Items()->AddObject(CustomFilterOperatorCaptions[code],
                            reinterpret_cast<TObject*>(static_cast<intptr_t>(code)));
  }
  Box->SetDropDownCount(Box->Items()->Count());
}

// Puts the combo box exactly where the plain edit lies and offers the column's filter values;
// without a column or a value list the drop-down stays empty.
void TDBGridEhSimpleFilterDialog::PlaceValueBox(TDBComboBoxEh* Box, TEdit* Place) {
  Box->SetBounds(Place->Left(), Place->Top(), Place->Width(), Place->Height());
  Box->SetVisible(true);
  Box->Items()->Clear();
  if (Column)
    if (IMemTableDataFieldValueListEh* values = Column->GetSTFilterValueList())
      Box->Items()->Assign(values->GetValues());
  Box->SetText("");
}

// Gives -1 for a code the list lacks, such as 11 in the list of a numeric column; as an item index
// that means no selection.
int TDBGridEhSimpleFilterDialog::EntryOfCode(TComboBox* OperatorBox, int Code) {
  for (int i = 0; i < OperatorBox->Items()->Count(); ++i)
    if (reinterpret_cast<intptr_t>(OperatorBox->Items()->Objects(i)) == Code) return i;
  return -1;
}

void TDBGridEhSimpleFilterDialog::LoadExpression() {
  TSTColumnFilterEh* f = ColumnFilter();
  // A column without a filter loads a default expression.
  const TSTFilterExpressionEh e = f ? f->Expression : TSTFilterExpressionEh();
  LoadCondition(e.FirstOperator, e.FirstOperand, DBComboBoxEh1, ComboBox1);
  // Conjunction 14 stands for OR; any other value shows as AND.
  rbOr->SetChecked(e.Conjunction == 14);
  rbAnd->SetChecked(e.Conjunction != 14);
  LoadCondition(e.SecondOperator, e.SecondOperand, DBComboBoxEh2, ComboBox2);
}

// Translates the expression's operator numbers into the dialog's codes, which differ: 4 and 5
// change places, and 9 to 12 become 15 to 18. Operators 7 and 8, like and not like, are split
// further by where the pattern has its percent signs.
void TDBGridEhSimpleFilterDialog::LoadCondition(Byte Operator, const Variant& Operand, TDBComboBoxEh* ValueBox,
                                                TComboBox* OperatorBox) {
  AnsiString text = ExpressionOperandText(ColumnFilter(), Operator, Operand);
  int code = -1;
  switch (Operator) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6: code = Operator; break;
    case 4: code = 5; break;
    case 5: code = 4; break;
    case 9: code = 15; break;
    case 10: code = 16; break;
    case 11: code = 17; break;
    case 12: code = 18; break;
    case 7:
    case 8: {
      const size_t n = text.size();
      // A percent sign counts only if its neighbour is not one too. So "%abc%" loads as contains
      // "abc", "abc%" as begins with and "%abc" as ends with, while "%%abc" and "a%c" stay whole
      // under like. Both flags together need at least three characters, so the cut below always
      // leaves some text.
      const bool leading = n >= 1 && text[0] == '%' && (n < 2 || text[1] != '%');
      const bool trailing = n >= 2 && text[n - 1] == '%' && text[n - 2] != '%';
      const bool like = Operator == 7;
      if (leading && trailing) {
        code = like ? 11 : 12;
        text = text.substr(1, n - 2);
      } else if (leading) {
        code = like ? 9 : 10;
        text = text.substr(1);
      } else if (trailing) {
        code = like ? 7 : 8;
        text = text.substr(0, n - 1);
      } else {
        code = like ? 13 : 14;
      }
      break;
    }
    default: break;
  }
  ValueBox->SetText(text);
  // An unknown operator leaves the box unselected, and SaveCondition then treats it as the blank
  // entry.
  OperatorBox->SetItemIndex(code < 0 ? -1 : EntryOfCode(OperatorBox, code));
}

// The reverse of LoadCondition: writes the operator text followed by the value. Text comes back
// empty for the blank operator, which is how SaveExpression knows that a condition is absent.
void TDBGridEhSimpleFilterDialog::SaveCondition(AnsiString& Text, TComboBox* OperatorBox, TDBComboBoxEh* ValueBox) {
  if (OperatorBox->ItemIndex() < 0) OperatorBox->SetItemIndex(0);
  // Reads the code back from the object slot; the pointer is only a number in disguise and must
  // not be dereferenced.
  const int code =
      static_cast<int>(reinterpret_cast<intptr_t>(OperatorBox->Items()->Objects(OperatorBox->ItemIndex())));
  Text = kOperatorTexts[code];
  // The blank operator and the two blank tests take no value, so whatever the value box holds is
  // ignored.
  if (code == 0 || code == 17 || code == 18) return;
  AnsiString v = ValueBox->Text();
  if (v.empty()) return;
  // The percent signs go on before quoting and so end up inside the quotes: "ab" becomes "ab%" for
  // begins with, "%ab" for ends with and "%ab%" for contains.
  switch (code) {
    case 7:
    case 8: v += "%"; break;
    case 9:
    case 10: v = "%" + v; break;
    case 11:
    case 12: v = "%" + v + "%"; break;
    default: break;
  }
  // A text value is always quoted, so that blanks, parentheses, quotes or the words AND
  // and OR inside it stay part of the value; a list keeps the elements as typed.
  if (IsListCode(code)) v = "(" + v + ")";
  else if (StringColumn()) v = Quoted(v);
  // For example, code 15 with "1,2" typed gives "in(1,2)", and code 3 with 5 in a numeric column
  // gives ">5".
  Text += v;
}

void TDBGridEhSimpleFilterDialog::SaveExpression() {
  AnsiString text1, text2;
  SaveCondition(text1, ComboBox1, DBComboBoxEh1);
  SaveCondition(text2, ComboBox2, DBComboBoxEh2);
  AnsiString text = text1;
  // The conjunction is written only if there is a second condition: ">5" and "<10" with AND chosen
  // give ">5 AND <10".
  if (!text2.empty()) text = text1 + (rbOr->Checked() ? " OR " : " AND ") + text2;
  if (TSTColumnFilterEh* f = ColumnFilter()) f->SetFilterText(text);
}

void TDBGridEhSimpleFilterDialog::FormCloseQuery(TObject*, bool& CanClose) {
  // A text the filter language rejects raises here: the dialog stays open with the input.
  CanClose = false;
  // Any result other than OK closes the dialog with the column's filter untouched.
  if (ModalResult() == mrOk) SaveExpression();
  CanClose = true;
}

// Turns an operand into the text shown in a value box. An array becomes its elements joined by
// commas, each passed through item; a single value is passed through it once. In a list, an
// element such as "a,b" is quoted so that its comma does not split it.
AnsiString ExpressionOperandText(TSTColumnFilterEh* Filter, Byte Operator, const Variant& Operand) {
  const bool list = Operator == 9 || Operator == 10;
  auto item = [&](const Variant& Value) {
    Variant v = Value;
    // With a lookup set up, the operand is a key, and the user sees the matching list field's
    // value instead.
    if (Filter && !Filter->GetKeyFieldText().empty() && Filter->GetLookupDataSet() &&
        !Filter->GetListFieldText().empty() && !VarIsNull(v))
      v = Filter->GetLookupDataSet()->Lookup(Filter->GetKeyFieldText(), v, Filter->GetListFieldText());
    AnsiString t;
    // A null operand, or a lookup that yields null, shows as empty text.
    if (VarIsNull(v)) return t;
    if (VarIsStr(v)) t = VarToStr(v);
    else OperandDisplayText(v, t);
    // A single text is written back quoted whole; list elements are read at commas.
    return list && NeedsQuotes(t, true) ? Quoted(t) : t;
  };
  if (!VarIsArray(Operand)) return item(Operand);
  AnsiString r;
  // The loop goes by the array's own bounds, which need not start at 0; an array without elements
  // gives an empty text.
  for (int i = VarArrayLowBound(Operand, 1); i <= VarArrayHighBound(Operand, 1); ++i) {
    if (i > VarArrayLowBound(Operand, 1)) r += ",";
    r += item(Operand[i]);
  }
  return r;
}

bool ShowCustomFilterDialog(TColumnEh* Column) {
  RegisterSimpleFilterDialogClasses();
  // One form serves all columns, so Column has to be set and Prepare run before each showing, or
  // the boxes would still hold the previous column's data.
  if (!CustomFilterForm) CustomFilterForm = TCustomForm::Create<TDBGridEhSimpleFilterDialog>(Application);
  CustomFilterForm->Column = Column;
  CustomFilterForm->Prepare();
  return CustomFilterForm->ShowModal() == mrOk;
}
