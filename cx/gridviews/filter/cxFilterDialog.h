// The two-condition filter dialog for one item (a grid column): at most two conditions on
// the item joined by and or or, each an operator and a value typed in an editor of the
// item's kind. Confirming replaces every condition on that item in the criteria.
#pragma once

#include "cx/base/cxLookAndFeels.h"
#include "cx/editors/popup/cxButtons.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/gridviews/filter/cxFilterControlDialog.h"
#include "cx/gridviews/filter/cxFilterControlUtils.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

class TcxFilterDialog : public TForm {
  BRI_CLASS(TcxFilterDialog, TForm)
 public:
  explicit TcxFilterDialog(TComponent* AOwner) : TForm(AOwner), parentWindow_(FilterDialogParentWindow()) {}

  TLabel* lblTitle = nullptr;
  TLabel* lblColumnCaption = nullptr;
  TBevel* bvlLine = nullptr;
  TcxComboBox* cbOperator1 = nullptr;
  TLabel* lblEdit1PlaceHolder = nullptr;
  TcxRadioButton* rbAnd = nullptr;
  TcxRadioButton* rbOr = nullptr;
  TcxComboBox* cbOperator2 = nullptr;
  TLabel* lblEdit2PlaceHolder = nullptr;
  TLabel* lblSingle = nullptr;
  TLabel* lblSeries = nullptr;
  TcxButton* btnOK = nullptr;
  TcxButton* btnCancel = nullptr;

  // The value editors of the two rows (made by Setup).
  TWinControl* Edit1() const { return edit1_; }
  TWinControl* Edit2() const { return edit2_; }

  void Setup(TcxFilterCriteria* ACriteria, TObject* AItemLink, TcxCustomEditProperties* AProperties,
             TcxCustomFilterEditHelperClass AHelper, TcxValueTypeClass AValueTypeClass, const AnsiString& AItemCaption);
  // Replaces the conditions on the item by the rows (the dialog's OK).
  void ApplyConditions();
  void UpdateWildcardHints();

  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void cbOperator1Click(TObject* Sender);
  void cbOperator2PropertiesChange(TObject* Sender);

  static void Publish(TPublisher<TcxFilterDialog>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  HWND parentWindow_;
  TWinControl* CreateValueEdit(TLabel* APlaceHolder, int ATabOrder);
  void ShowDialogCondition(TcxComboBox* ACombo, TWinControl* AEdit, TcxFilterCriteriaItem* ACondition);
  void AddDialogCondition(TcxFilterCriteriaItemList* AList, TcxComboBox* ACombo, const Variant& AValue,
                          const AnsiString& AText);
  void ReadValue(TWinControl* AEdit, Variant& AValue, AnsiString& AText);
  void UpdateEditWildcards(TcxComboBox* ACombo, TWinControl* AEdit);
  static int OperatorOf(TcxComboBox* ACombo);

  TcxFilterCriteria* criteria_ = nullptr;
  TObject* itemLink_ = nullptr;
  TcxCustomEditProperties* properties_ = nullptr;
  TcxCustomFilterEditHelperClass helper_ = nullptr;
  TcxValueTypeClass valueType_ = nullptr;
  TWinControl* edit1_ = nullptr;
  TWinControl* edit2_ = nullptr;
  Variant value1_, value2_;
  AnsiString text1_, text2_;
};

// True when the criteria cannot be shown in the dialog: a root other than and, a second
// condition on an item, or a group that is not two conditions on one item.
bool IsComplexFilter(TcxFilterCriteria* ACriteria);
// True when the user confirmed (the criteria changed). False without a helper for the
// item's properties or without criteria, nothing shown.
bool ShowFilterDialog(TcxFilterCriteria* ACriteria, TObject* AItemLink, TcxCustomEditProperties* AProperties,
                      TcxLookAndFeel* ALookAndFeel, TcxValueTypeClass AValueTypeClass, const AnsiString& AItemCaption);
