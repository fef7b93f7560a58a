// The custom filter dialog behind a filter drop-down's "(Custom...)" entry: two
// conditions, each an operator chosen by caption and a value, joined by And or Or, read
// from the column's filter when it opens and written back as a filter text on OK.
#pragma once

#include "platform/core/variant.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

class TBevel;
class TColumnEh;
class TDBComboBoxEh;
class TDBDateTimeEditEh;
class TDBNumberEditEh;
class TSTColumnFilterEh;

// The operator captions, by code 1 to 18 (code 0 is the empty entry).
extern const char* const CustomFilterOperatorCaptions[19];

class TDBGridEhSimpleFilterDialog : public TForm {
  BRI_CLASS(TDBGridEhSimpleFilterDialog, TForm)
 public:
  explicit TDBGridEhSimpleFilterDialog(TComponent* AOwner) : TForm(AOwner) {}
  ~TDBGridEhSimpleFilterDialog() override;

  TLabel* Label1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TComboBox* ComboBox2 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TDBComboBoxEh* DBComboBoxEh1 = nullptr;
  TDBComboBoxEh* DBComboBoxEh2 = nullptr;
  TRadioButton* rbAnd = nullptr;
  TRadioButton* rbOr = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;
  TDBDateTimeEditEh* DBDateTimeEditEh1 = nullptr;
  TDBDateTimeEditEh* DBDateTimeEditEh2 = nullptr;
  TDBNumberEditEh* DBNumberEditEh1 = nullptr;
  TDBNumberEditEh* DBNumberEditEh2 = nullptr;

  TColumnEh* Column = nullptr;

  // Fills the operator and value lists for Column and loads its expression.
  void Prepare();
  void FillOperatorList(TComboBox* Box);
  void PlaceValueBox(TDBComboBoxEh* Box, TEdit* Place);
  void LoadExpression();
  void LoadCondition(Byte Operator, const Variant& Operand, TDBComboBoxEh* ValueBox, TComboBox* OperatorBox);
  // Writes both rows into the column's filter; a text the filter language rejects raises.
  void SaveExpression();
  void SaveCondition(AnsiString& Text, TComboBox* OperatorBox, TDBComboBoxEh* ValueBox);
  // The operator box entry of a code, or -1.
  int EntryOfCode(TComboBox* OperatorBox, int Code);

  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void DBComboBoxEh1Change(TObject*) {}

  static void Publish(TPublisher<TDBGridEhSimpleFilterDialog>& p);

 protected:
  void DoCreate() override;

 private:
  TSTColumnFilterEh* ColumnFilter();
  bool StringColumn();
};

// The operand as the value box shows it: list elements joined with ",", lookup keys as
// the texts they stand for.
AnsiString ExpressionOperandText(TSTColumnFilterEh* Filter, Byte Operator, const Variant& Operand);

// The one dialog of the process, made on first use.
extern TDBGridEhSimpleFilterDialog* CustomFilterForm;
// Opens the dialog on a column; True when it closed with OK.
bool ShowCustomFilterDialog(TColumnEh* Column);
