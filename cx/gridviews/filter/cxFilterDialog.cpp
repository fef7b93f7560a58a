/*
 * Lets the user edit one item's filter conditions as two rows of operator and value in a modal
 * form. ShowFilterDialog finds the edit helper, creates the form, calls Setup, runs it and, on OK,
 * calls ApplyConditions. Setup has to come first, since it stores the criteria and helper and
 * makes the editors the other methods use. Closing with OK reads and checks the rows into the
 * value and text fields, and ApplyConditions writes from those fields, not from the editors.
 * IsComplexFilter stands apart and tells whether criteria fit the two rows.
 */
#include "cx/gridviews/filter/cxFilterDialog.h"

#include "cx/base/cxClasses.h"
#include "cx/gridviews/filter/cxFilterControlStrs.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"

#include <algorithm>
#include <vector>

namespace {

void InitCxFilterDialog() {
  RegisterClasses({TcxFilterDialog::StaticClass(), TcxButton::StaticClass(), TcxComboBox::StaticClass(),
                   TcxRadioButton::StaticClass()});
}

BRI_REGISTER_UNIT({12, 4}, {"cxFilterDialog", &InitCxFilterDialog, nullptr});

// Rests on the order of the operator kinds: all kinds up to foNotLike count as simple, so a kind
// inserted before it would be accepted too.
bool FilterDialogSimpleKind(TcxFilterCriteriaItem* AItem) { return AItem->OperatorKind() <= foNotLike; }

// The list entries carry their operator numbers.
TObject* FilterDialogOperatorObject(int AOperator) {
  // The pointer is only a number in disguise and must not be dereferenced; OperatorOf casts it
  // back. Number 0 gives a null pointer, the same as the blank entry of the second combo.
  return reinterpret_cast<TObject*>(static_cast<intptr_t>(AOperator));
}

}  // namespace

bool IsComplexFilter(TcxFilterCriteria* ACriteria) {
  TcxFilterCriteriaItemList* root = ACriteria->Root();
  if (root->BoolOperatorKind() != fboAnd) return true;
  // Items already met. Two conditions on A directly under the root are complex, because the second
  // A is no longer fresh; the same two inside one group are not, since the group records A once.
  std::vector<TObject*> seen;
  auto fresh = [&](TObject* ALink) { return std::find(seen.begin(), seen.end(), ALink) == seen.end(); };
  for (int i = 0; i < root->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* node = root->GetItem(i);
    if (!node->IsItemList()) {
      auto* item = static_cast<TcxFilterCriteriaItem*>(node);
      if (!FilterDialogSimpleKind(item) || !fresh(item->ItemLink())) return true;
      seen.push_back(item->ItemLink());
      continue;
    }
    auto* list = static_cast<TcxFilterCriteriaItemList*>(node);
    if (list->GetCount() != 2 || list->BoolOperatorKind() > fboOr) return true;
    TcxCustomFilterCriteriaItem* a = list->GetItem(0);
    TcxCustomFilterCriteriaItem* b = list->GetItem(1);
    if (a->IsItemList() || b->IsItemList()) return true;
    auto* ia = static_cast<TcxFilterCriteriaItem*>(a);
    auto* ib = static_cast<TcxFilterCriteriaItem*>(b);
    if (!FilterDialogSimpleKind(ia) || !FilterDialogSimpleKind(ib) || ia->ItemLink() != ib->ItemLink() ||
        !fresh(ia->ItemLink()))
      return true;
    seen.push_back(ia->ItemLink());
  }
  return false;
}

void TcxFilterDialog::Publish(TPublisher<TcxFilterDialog>& p) {
  using C = TcxFilterDialog;
  p.Field("lblTitle", &C::lblTitle);
  p.Field("lblColumnCaption", &C::lblColumnCaption);
  p.Field("bvlLine", &C::bvlLine);
  p.Field("cbOperator1", &C::cbOperator1);
  p.Field("lblEdit1PlaceHolder", &C::lblEdit1PlaceHolder);
  p.Field("rbAnd", &C::rbAnd);
  p.Field("rbOr", &C::rbOr);
  p.Field("cbOperator2", &C::cbOperator2);
  p.Field("lblEdit2PlaceHolder", &C::lblEdit2PlaceHolder);
  p.Field("lblSingle", &C::lblSingle);
  p.Field("lblSeries", &C::lblSeries);
  p.Field("btnOK", &C::btnOK);
  p.Field("btnCancel", &C::btnCancel);
  p.Method("FormCloseQuery", &C::FormCloseQuery);
  p.Method("cbOperator1Click", &C::cbOperator1Click);
  p.Method("cbOperator2PropertiesChange", &C::cbOperator2PropertiesChange);
}

void TcxFilterDialog::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  if (parentWindow_) Params.WndParent = parentWindow_;
}

// Gives the operator number of the selected entry, with 0 for no operator: nothing selected, or
// the blank entry of the second combo. Callers treat 0 as an unused row.
int TcxFilterDialog::OperatorOf(TcxComboBox* ACombo) {
  const int i = ACombo->ItemIndex();
  TStringList* items = ACombo->Properties()->Items();
  if (i < 0 || i >= items->Count()) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(items->Objects(i)));
}

TWinControl* TcxFilterDialog::CreateValueEdit(TLabel* APlaceHolder, int ATabOrder) {
  TWinControl* edit = CreateFilterEdit(helper_, properties_);
  // A plain text box stands in while the helper names no editor class.
  if (!edit) edit = new TEdit(this);
  edit->SetBounds(APlaceHolder->Left(), APlaceHolder->Top(), APlaceHolder->Width(), APlaceHolder->Height());
  edit->SetParent(this);
  edit->SetTabOrder(ATabOrder);
  return edit;
}

void TcxFilterDialog::Setup(TcxFilterCriteria* ACriteria, TObject* AItemLink, TcxCustomEditProperties* AProperties,
                            TcxCustomFilterEditHelperClass AHelper, TcxValueTypeClass AValueTypeClass,
                            const AnsiString& AItemCaption) {
  criteria_ = ACriteria;
  itemLink_ = AItemLink;
  properties_ = AProperties;
  helper_ = AHelper;
  valueType_ = AValueTypeClass;
  SetBorderStyle(bsDialog);
  TcxFilterControlOperators ops = helper_->GetSupportedOperators(properties_, valueType_, false);
  if (!criteria_->SupportedLike()) ops &= ~fcoMaskLike;

  SetCaption(GetTranslatedResString(&cxSFilterControlCustomDialogCaption));
  lblTitle->SetCaption(GetTranslatedResString(&cxSFilterControlDialogRows));
  btnOK->SetCaption(GetTranslatedResString(&cxSFilterControlDialogOK));
  btnCancel->SetCaption(GetTranslatedResString(&cxSFilterControlDialogCancel));
  const AnsiString use = GetTranslatedResString(&cxSFilterControlDialogUse);
  lblSingle->SetCaption(use + " " + AnsiString(1, criteria_->UnderscoreWildcard()) + " " +
                        GetTranslatedResString(&cxSFilterControlDialogSingleCharacter));
  lblSeries->SetCaption(use + " " + AnsiString(1, criteria_->PercentWildcard()) + " " +
                        GetTranslatedResString(&cxSFilterControlDialogCharactersSeries));
  rbAnd->SetCaption(GetTranslatedResString(&cxSFilterControlDialogOperationAnd));
  rbOr->SetCaption(GetTranslatedResString(&cxSFilterControlDialogOperationOr));
  lblColumnCaption->SetCaption(AItemCaption + " ");
  lblColumnCaption->SetTransparent(false);

  TStringList* items1 = cbOperator1->Properties()->Items();
  TStringList* items2 = cbOperator2->Properties()->Items();
  items1->Clear();
  items2->Clear();
  // The blank entry holds operator 0 and means no second condition. It also shifts the second list
  // by one against the first, so the same operator has a different index in each combo.
  items2->AddObject("", nullptr);
  // Unsupported operators leave no gap: with only 1, 4 and 9 supported, the first combo has
  // indexes 0, 1 and 2 holding 1, 4 and 9. Look entries up by their object, not by index.
  for (int op = 1; op <= 26; ++op)
    if (OperatorInSet(ops, op)) {
      AnsiString s;
      GetFilterControlOperatorText(op, s);
      items1->AddObject(s, FilterDialogOperatorObject(op));
      items2->AddObject(s, FilterDialogOperatorObject(op));
    }
  cbOperator1->Properties()->SetDropDownRows(items1->Count());
  cbOperator2->Properties()->SetDropDownRows(items2->Count());
  auto indexOf = [&](int op) { return items1->IndexOfObject(FilterDialogOperatorObject(op)); };
  int first = 0;
  if (OperatorInSet(ops, fcoLike) && valueType_ && valueType_->IsString()) first = indexOf(fcoLike);
  else if (OperatorInSet(ops, fcoEqual)) first = indexOf(fcoEqual);
  cbOperator1->SetItemIndex(std::max(0, first));
  cbOperator2->SetItemIndex(0);

  edit1_ = CreateValueEdit(lblEdit1PlaceHolder, cbOperator1->TabOrder() + 1);
  // Read after the first editor was inserted, so the second combo's tab position already counts
  // it.
  edit2_ = CreateValueEdit(lblEdit2PlaceHolder, cbOperator2->TabOrder() + 1);

  if (TcxFilterCriteriaItem* item = criteria_->FindItemByItemLink(itemLink_)) {
    ShowDialogCondition(cbOperator1, edit1_, item);
    TcxFilterCriteriaItemList* list = item->Parent();
    // A parent group other than the root is the pair form that ApplyConditions writes. Its entry 1
    // fills the second row, which relies on the condition found being entry 0.
    if (list && list != criteria_->Root() && list->GetCount() > 1) {
      (list->BoolOperatorKind() == fboAnd ? rbAnd : rbOr)->SetChecked(true);
      if (auto* second = dynamic_cast<TcxFilterCriteriaItem*>(list->GetItem(1)))
        ShowDialogCondition(cbOperator2, edit2_, second);
    }
  }
  // Done last, when both rows have their final operator and an editor, so the accepted characters
  // and the hints match what is shown.
  UpdateEditWildcards(cbOperator1, edit1_);
  UpdateEditWildcards(cbOperator2, edit2_);
  UpdateWildcardHints();
}

void TcxFilterDialog::ShowDialogCondition(TcxComboBox* ACombo, TWinControl* AEdit, TcxFilterCriteriaItem* ACondition) {
  int op = FilterOperatorKindToControlOperator(ACondition->OperatorKind(), false);
  if (criteria_->IsNullValue(ACondition->Value())) {
    // The criteria hold blanks as equal to null and non-blanks as not equal to null; other
    // operators on null stay as they are.
    if (op == fcoEqual) op = fcoBlanks;
    if (op == fcoNotEqual) op = fcoNonBlanks;
  }
  ACombo->SetItemIndex(ACombo->Properties()->Items()->IndexOfObject(FilterDialogOperatorObject(op)));
  // The plain text box gets the display text, except for null, whose display text can be the blank
  // caption written by AddDialogCondition and would look like a typed value.
  if (auto* edit = dynamic_cast<TcxCustomEdit*>(AEdit))
    helper_->WriteFilterValue(edit, properties_, ACondition->Value());
  else AEdit->SetText(VarIsNull(ACondition->Value()) ? AnsiString() : ACondition->DisplayValue());
}

void TcxFilterDialog::ReadValue(TWinControl* AEdit, Variant& AValue, AnsiString& AText) {
  if (auto* edit = dynamic_cast<TcxCustomEdit*>(AEdit)) {
    helper_->ReadFilterValue(edit, properties_, AValue, AText);
  } else {
    AText = AEdit->Text();
    AValue = Variant(AText);
  }
}

void TcxFilterDialog::UpdateEditWildcards(TcxComboBox* ACombo, TWinControl* AEdit) {
  // The initial selections come before the editors.
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(AEdit);
  // A null editor fails the cast too, so a call made before Setup has created it ends here.
  if (!edit) return;
  const int op = OperatorOf(ACombo);
  const char wildcards[2] = {criteria_->UnderscoreWildcard(), criteria_->PercentWildcard()};
  TcxCharSet& accepted = edit->ActiveProperties()->ValidChars();
  const bool pattern = op == fcoLike || op == fcoNotLike;
  // The cast matters where char is signed: a character above 127 would otherwise become a negative
  // index.
  for (char ch : wildcards) accepted.set(static_cast<unsigned char>(ch), pattern);
  if (pattern) return;
  // Outside a pattern the wildcard characters are no part of the value.
  AnsiString text = AEdit->Text();
  // With _ and % as the wildcards, Jo%n_ turns into Jon when the operator changes from like to
  // equal.
  AnsiString stripped;
  for (char ch : text)
    if (ch != wildcards[0] && ch != wildcards[1]) stripped += ch;
  if (stripped != text) AEdit->SetText(stripped);
}

void TcxFilterDialog::UpdateWildcardHints() {
  auto like = [](int op) { return op == fcoLike || op == fcoNotLike; };
  const bool shown = like(OperatorOf(cbOperator1)) || like(OperatorOf(cbOperator2));
  lblSingle->SetVisible(shown);
  lblSeries->SetVisible(shown);
}

// Each operator handler updates its own row's editor, then the shared hints.
void TcxFilterDialog::cbOperator1Click(TObject* /*Sender*/) {
  UpdateEditWildcards(cbOperator1, edit1_);
  UpdateWildcardHints();
}

void TcxFilterDialog::cbOperator2PropertiesChange(TObject* /*Sender*/) {
  UpdateEditWildcards(cbOperator2, edit2_);
  UpdateWildcardHints();
}

void TcxFilterDialog::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
  if (ModalResult() != mrOk) return;
  // Stays false until both rows have passed; an exception on the way keeps the dialog open for a
  // correction.
  CanClose = false;
  try {
    // Cleared first, so a value from an earlier failed attempt cannot survive into
    // ApplyConditions.
    value1_ = Null();
    text1_.clear();
    ReadValue(edit1_, value1_, text1_);
    ValidateFilterValue(value1_, OperatorOf(cbOperator1), helper_, valueType_);
    value2_ = Null();
    text2_.clear();
    // An unused second row is not read: stray text there must not block the dialog.
    if (OperatorOf(cbOperator2) != 0) {
      ReadValue(edit2_, value2_, text2_);
      ValidateFilterValue(value2_, OperatorOf(cbOperator2), helper_, valueType_);
    }
  } catch (const Exception& e) {
    if (Application) Application->ShowException(const_cast<Exception*>(&e));
    return;
  }
  CanClose = true;
}

void TcxFilterDialog::AddDialogCondition(TcxFilterCriteriaItemList* AList, TcxComboBox* ACombo, const Variant& AValue,
                                         const AnsiString& AText) {
  int op = OperatorOf(ACombo);
  if (op == 0) return;
  Variant value = AValue;
  AnsiString text = AText;
  const AnsiString blank = GetTranslatedResString(&cxSFilterControlBlankCaption);
  // Blanks and non-blanks are stored as a comparison with null; anything typed in the editor is
  // dropped.
  if (op == fcoBlanks || op == fcoNonBlanks) {
    op = op == fcoBlanks ? fcoEqual : fcoNotEqual;
    value = Null();
    text = blank;
  }
  // An empty string keeps its value and only its display text becomes the blank caption.
  if (VarIsNull(value) || (VarIsStr(value) && value.AsString().empty())) text = blank;
  criteria_->AddItemTo(AList, itemLink_, FilterControlOperatorToKind(op), value, text);
}

// Works from the values FormCloseQuery stored, so it may run only after the dialog closed with OK.
void TcxFilterDialog::ApplyConditions() {
  criteria_->BeginUpdate();
  auto cleanup = Finally([&] { criteria_->EndUpdate(); });
  criteria_->Root()->SetBoolOperatorKind(fboAnd);
  // Removal goes by item link and so has to precede the adding, or it would take the new
  // conditions too.
  criteria_->RemoveItemByItemLink(itemLink_);
  if (OperatorOf(cbOperator2) != 0) {
    // The pair gets a group of its own to keep its and or or apart from the root's: with B = 1
    // present, A < 3 or A > 7 becomes B = 1 and (A < 3 or A > 7).
    TcxFilterCriteriaItemList* list = criteria_->Root()->AddItemList(rbOr->Checked() ? fboOr : fboAnd);
    AddDialogCondition(list, cbOperator1, value1_, text1_);
    AddDialogCondition(list, cbOperator2, value2_, text2_);
  } else {
    AddDialogCondition(nullptr, cbOperator1, value1_, text1_);
  }
}

bool ShowFilterDialog(TcxFilterCriteria* ACriteria, TObject* AItemLink, TcxCustomEditProperties* AProperties,
                      TcxLookAndFeel* ALookAndFeel, TcxValueTypeClass AValueTypeClass, const AnsiString& AItemCaption) {
  TcxCustomFilterEditHelperClass helper = AProperties && FilterEditsController()
                                              ? FilterEditsController()->GetHelperClass(AProperties->ClassType())
                                              : nullptr;
  if (!helper || !ACriteria) return false;
  TOwned<TcxFilterDialog> dialog(TCustomForm::Create<TcxFilterDialog>(Application));
  dialog->Setup(ACriteria, AItemLink, AProperties, helper, AValueTypeClass, AItemCaption);
  // Comes after Setup, which makes the two value editors; a plain text box fails the cast and
  // keeps its look.
  if (ALookAndFeel) {
    for (TcxButton* b : {dialog->btnOK, dialog->btnCancel}) b->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
    for (TcxRadioButton* b : {dialog->rbAnd, dialog->rbOr}) b->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
    for (TWinControl* c : std::initializer_list<TWinControl*>{dialog->cbOperator1, dialog->cbOperator2, dialog->Edit1(),
                                                              dialog->Edit2()})
      if (auto* edit = dynamic_cast<TcxCustomEdit*>(c))
        edit->Styles()->GetNormalStyle()->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
  }
  if (dialog->ShowModal() != mrOk) return false;
  // mrOk means FormCloseQuery let the form close, so both rows are read and checked.
  dialog->ApplyConditions();
  return true;
}
