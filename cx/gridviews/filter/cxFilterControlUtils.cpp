/*
 * Decides how the editors of items take part in the filter builder: which editor edits a filter
 * value, which operators are offered, and how a value gets into the editor and back out with its
 * text. A registry, filled when the unit starts, leads from an edit properties class to a helper.
 * CreateFilterEdit makes or reuses the helper's editor and sets it up from the item's properties;
 * WriteFilterValue and ReadFilterValue then carry the value, and ValidateFilterValue casts or
 * refuses it. The tables at the top translate the builder's operator numbers to texts and criteria
 * kinds, and their order has to match those numbers.
 */
#include "cx/gridviews/filter/cxFilterControlUtils.h"

#include "cx/base/cxClasses.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxMRUEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/filter/cxFilterControlStrs.h"

#include "platform/core/encoding.h"
#include "platform/core/units.h"

#include <vector>

namespace {

// Entry n holds the text of operator n + 1, so Between, operator 11, is entry 10. A new operator
// has to take the same place here and in kFilterControlOperatorKinds.
const TResStringRec* const kFilterControlOperatorTexts[26] = {
    &cxSFilterControlOperatorEqual,     &cxSFilterControlOperatorNotEqual,  &cxSFilterControlOperatorLess,
    &cxSFilterControlOperatorLessEqual, &cxSFilterControlOperatorGreater,   &cxSFilterControlOperatorGreaterEqual,
    &cxSFilterControlOperatorLike,      &cxSFilterControlOperatorNotLike,   &cxSFilterControlOperatorIsNull,
    &cxSFilterControlOperatorIsNotNull, &cxSFilterControlOperatorBetween,   &cxSFilterControlOperatorNotBetween,
    &cxSFilterControlOperatorInList,    &cxSFilterControlOperatorNotInList, &cxSFilterControlOperatorYesterday,
    &cxSFilterControlOperatorToday,     &cxSFilterControlOperatorTomorrow,  &cxSFilterControlOperatorLastWeek,
    &cxSFilterControlOperatorLastMonth, &cxSFilterControlOperatorLastYear,  &cxSFilterControlOperatorThisWeek,
    &cxSFilterControlOperatorThisMonth, &cxSFilterControlOperatorThisYear,  &cxSFilterControlOperatorNextWeek,
    &cxSFilterControlOperatorNextMonth, &cxSFilterControlOperatorNextYear};

// Indexed by the kind itself, without the offset of one that the operator texts have.
const TResStringRec* const kFilterControlBoolTexts[4] = {&cxSFilterControlAndCaption, &cxSFilterControlOrCaption,
                                                         &cxSFilterControlNotAndCaption, &cxSFilterControlNotOrCaption};

// Criteria kinds of operators 1..26; the null tests are Equal and NotEqual on Null.
const FilterOperatorKind kFilterControlOperatorKinds[27] = {
    foEqual,     foEqual,     foNotEqual, foLess,     foLessEqual, foGreater,    foGreaterEqual,
    foLike,      foNotLike,   foEqual,    foNotEqual, foBetween,   foNotBetween, foInList,
    foNotInList, foYesterday, foToday,    foTomorrow, foLastWeek,  foLastMonth,  foLastYear,
    foThisWeek,  foThisMonth, foThisYear, foNextWeek, foNextMonth, foNextYear};

// Null before the first init and after the last done, so users of FilterEditsController() have to
// allow for null, as the condition rows do.
TcxFilterEditsController* filterEditsController = nullptr;
// Counts the inits still open: the first builds the registry and the matching last done frees it.
int filterControlUtilsCounter = 0;

// Register accepts the pairs in any order here, but each helper named must also stand in the table
// of FilterEditHelperOfClass, or the lookup ends in null.
void InitCxFilterControlUtils() {
  if (filterControlUtilsCounter++ != 0) return;
  filterEditsController = new TcxFilterEditsController();
  filterEditsController->Register(TcxCalcEditProperties::StaticClass(), TcxFilterCalcEditHelper::Class());
  filterEditsController->Register(TcxCheckBoxProperties::StaticClass(), TcxFilterCheckBoxHelper::Class());
  filterEditsController->Register(TcxComboBoxProperties::StaticClass(), TcxFilterComboBoxHelper::Class());
  filterEditsController->Register(TcxCurrencyEditProperties::StaticClass(), TcxFilterCurrencyEditHelper::Class());
  filterEditsController->Register(TcxDateEditProperties::StaticClass(), TcxFilterDateEditHelper::Class());
  filterEditsController->Register(TcxHyperLinkEditProperties::StaticClass(), TcxFilterHyperLinkEditHelper::Class());
  filterEditsController->Register(TcxImageComboBoxProperties::StaticClass(), TcxFilterImageComboBoxHelper::Class());
  filterEditsController->Register(TcxMaskEditProperties::StaticClass(), TcxFilterMaskEditHelper::Class());
  filterEditsController->Register(TcxMemoProperties::StaticClass(), TcxFilterMemoHelper::Class());
  filterEditsController->Register(TcxMRUEditProperties::StaticClass(), TcxFilterMRUEditHelper::Class());
  filterEditsController->Register(TcxLookupComboBoxProperties::StaticClass(), TcxFilterLookupComboBoxHelper::Class());
  filterEditsController->Register(TcxRadioGroupProperties::StaticClass(), TcxFilterRadioGroupHelper::Class());
  filterEditsController->Register(TcxSpinEditProperties::StaticClass(), TcxFilterSpinEditHelper::Class());
  filterEditsController->Register(TcxTextEditProperties::StaticClass(), TcxFilterTextEditHelper::Class());
  filterEditsController->Register(TcxTimeEditProperties::StaticClass(), TcxFilterTimeEditHelper::Class());
}

// Has to be paired with an init. With two inits, the first done leaves the registry in place and
// the second frees it.
void DoneCxFilterControlUtils() {
  if (--filterControlUtilsCounter != 0) return;
  FreeAndNil(filterEditsController);
}

BRI_REGISTER_UNIT({12, 1}, {"cxFilterControlUtils", &InitCxFilterControlUtils, &DoneCxFilterControlUtils});

}  // namespace

// Does not return. Callers rely on that, such as the condition row, which goes on to use the item
// right after its check.
void RaiseFilterControlError(const AnsiString& AMessage) { throw EcxFilterControlError(AMessage); }

void GetFilterControlOperatorText(int AOperator, AnsiString& AText) {
  // Drops the bits above the lowest seven, so 0x81 reads as operator 1. Numbers outside 1 to 26
  // give an empty text.
  const int op = AOperator & 0x7F;
  AText = op >= 1 && op <= 26 ? GetTranslatedResString(kFilterControlOperatorTexts[op - 1]) : AnsiString();
}

// Kinds outside 0 to 3 give an empty text instead of reading past the table.
void GetFilterBoolOperatorText(int AKind, AnsiString& AText) {
  AText = AKind >= 0 && AKind <= 3 ? GetTranslatedResString(kFilterControlBoolTexts[AKind]) : AnsiString();
}

// Blanks (9) and non-blanks (10) come out as foEqual and foNotEqual, so the criteria item also
// needs Null as its value to keep the meaning. Zero and numbers outside the table give foEqual.
FilterOperatorKind FilterControlOperatorToKind(int AOperator) {
  return AOperator >= 0 && AOperator <= 26 ? kFilterControlOperatorKinds[AOperator] : foEqual;
}

// The way back from criteria to builder. The kind alone cannot tell Equal from blanks, which is
// why the caller passes whether the value is null.
TcxFilterControlOperator FilterOperatorKindToControlOperator(FilterOperatorKind AKind, bool AIsNullValue) {
  if (AKind == foNull) return fcoBlanks;
  if (AKind == foNotNull) return fcoNonBlanks;
  TcxFilterControlOperator result;
  // Kinds up to NotLike are one below their operator. The two null tests, operators 9 and 10, have
  // no place among the comparison kinds, so the later kinds are three below: 8 + 3 = 11.
  if (AKind <= foNotLike) result = static_cast<TcxFilterControlOperator>(AKind + 1);
  else result = static_cast<TcxFilterControlOperator>(AKind + 3);  // Between (8) is operator 11
  // Just these two change on Null. Any other comparison keeps its operator even with a null value.
  if (AIsNullValue && result == fcoEqual) return fcoBlanks;
  if (AIsNullValue && result == fcoNotEqual) return fcoNonBlanks;
  return result;
}

// ---------------------------------------------------------------------------------
// Helpers

void TcxCustomFilterEditHelper::ClearPropertiesEvents(TcxCustomEditProperties* AProperties) const {
  // Filter editors start from a copy of the item's properties. Without this, choosing a filter
  // value could run handlers written for editing the item's data. A null argument is ignored.
  if (!AProperties) return;
  AProperties->OnButtonClick = {};
  AProperties->OnChange = {};
  AProperties->OnEditValueChanged = {};
  AProperties->OnValidate = {};
}

// Whether the buttons stay depends on the filter editor's own properties, not on the item's, since
// the two may be of different classes.
void TcxCustomFilterEditHelper::InitializeEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties) const {
  InitializeProperties(AEdit->Properties(), ASourceProperties, KeepsEditButtons(AEdit->Properties()));
}

// The provider is dropped unless a helper says otherwise; the lookup helper does.
bool TcxCustomFilterEditHelper::KeepsDefaultValuesProvider(TcxCustomEditProperties* /*ASourceProperties*/) const {
  return false;
}

// Drop-down and spin editors are worked through their buttons. Other editors lose theirs, as the
// handlers behind them are cleared too.
bool TcxCustomFilterEditHelper::KeepsEditButtons(TcxCustomEditProperties* AProperties) const {
  return Is<TcxCustomDropDownEditProperties>(AProperties) || Is<TcxCustomSpinEditProperties>(AProperties);
}

// The text comes from the item's properties, so the condition reads as the item itself would show
// the value, whatever editor was used.
void TcxCustomFilterEditHelper::ReadFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                                                Variant& AValue, AnsiString& AText) const {
  AValue = AEdit->EditValue();
  ASourceProperties->GetDisplayText(AValue, AText);
}

// Comparisons are offered for any type, ranges and lists just on request. The Like pair needs a
// string type; an unknown type counts as not a string and loses it.
TcxFilterControlOperators TcxCustomFilterEditHelper::GetSupportedOperators(TcxCustomEditProperties* /*AProperties*/,
                                                                           TcxValueTypeClass AValueTypeClass,
                                                                           bool AExtended) const {
  TcxFilterControlOperators result = fcoMaskCompare | (AExtended ? fcoMaskRangeList : 0);
  if (!AValueTypeClass || !AValueTypeClass->IsString()) result &= ~fcoMaskLike;
  return result;
}

void TcxCustomFilterEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* ASourceProperties,
                                                     bool AKeepButtons) const {
  // Assign comes first because it would overwrite the settings below. Overrides keep the same
  // order: inherited call, then their own changes.
  AProperties->Assign(ASourceProperties);
  AProperties->Alignment()->SetHorz(taLeftJustify);
  AProperties->Alignment()->SetVert(taTopJustify);
  AProperties->SetBeepOnError(false);
  if (!AKeepButtons) AProperties->Buttons()->Clear();
  // A filter value can be edited even if the item itself is read-only.
  AProperties->SetReadOnly(false);
  AProperties->SetValidateOnEnter(true);
  if (!KeepsDefaultValuesProvider(ASourceProperties)) AProperties->SetDefaultValuesProvider(nullptr);
  ClearPropertiesEvents(AProperties);
}

// The value is passed by reference, so a successful cast can hand the converted value back to the
// caller. An exception during the cast counts as a refusal and goes no further.
bool TcxCustomFilterEditHelper::AcceptsValue(TcxValueTypeClass AValueTypeClass, Variant& AValue) const {
  try {
    return AValueTypeClass->TryCastValue(AValue);
  } catch (const Exception&) {
    return false;
  }
}

void TcxFilterTextEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* ASourceProperties,
                                                   bool AKeepButtons) const {
  TcxCustomFilterEditHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  // Helpers for other editors inherit this, so the class is tested before the text settings are
  // made.
  if (auto* p = Is<TcxCustomTextEditProperties>(AProperties) ? static_cast<TcxCustomTextEditProperties*>(AProperties)
                                                             : nullptr) {
    p->SetAutoSelect(true);
    p->SetHideCursor(false);
    p->SetHideSelection(true);
  }
}

TClass TcxFilterTextEditHelper::GetFilterEditClass() const { return TcxTextEdit::StaticClass(); }

// Hands the value over as it is. Helpers whose editor shows a list of choices override this,
// because there a value first has to become an index.
void TcxFilterTextEditHelper::WriteFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* /*ASourceProperties*/,
                                               const Variant& AValue) const {
  AEdit->SetEditValueProp(AValue);
}

// The item's limits and null text are not carried over. Clearing the field has to be possible,
// hence the nullable setting.
void TcxFilterCurrencyEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                       TcxCustomEditProperties* ASourceProperties,
                                                       bool AKeepButtons) const {
  TcxFilterTextEditHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxCustomCurrencyEditProperties*>(AProperties)) {
    p->SetMinValue(0);
    p->SetMaxValue(0);
    p->SetNullable(true);
    p->SetNullString("");
  }
}

// Typing is allowed even if the item's own editor takes changes from its buttons alone.
void TcxFilterSpinEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* ASourceProperties,
                                                   bool AKeepButtons) const {
  TcxFilterMaskEditHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxCustomSpinEditProperties*>(AProperties)) p->SetCanEdit(true);
}

TClass TcxFilterMaskEditHelper::GetFilterEditClass() const { return TcxMaskEdit::StaticClass(); }

// Like is offered for string items without a mask, since a pattern with wildcards would not fit an
// input mask. Properties that are no mask properties count as unmasked. An unknown value type gets
// no Like.
TcxFilterControlOperators TcxFilterMaskEditHelper::GetSupportedOperators(TcxCustomEditProperties* AProperties,
                                                                         TcxValueTypeClass AValueTypeClass,
                                                                         bool AExtended) const {
  TcxFilterControlOperators result = FilterNumberOperators(AExtended);
  auto* mask = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties);
  if ((!mask || !mask->IsMasked()) && AValueTypeClass && AValueTypeClass->IsString()) result |= fcoMaskLike;
  return result;
}

// Base for most of the editors below, so its settings are the ones they start from and partly
// replace.
void TcxFilterMaskEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* ASourceProperties,
                                                   bool AKeepButtons) const {
  TcxFilterTextEditHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties)) {
    auto* s = dynamic_cast<TcxCustomMaskEditProperties*>(ASourceProperties);
    // The kind is changed on the copy; the item's own properties keep emkRegExpr. It is done
    // before IsMasked is asked in the next step.
    if (s && s->MaskKind() == emkRegExpr) p->SetMaskKind(emkRegExprEx);
    // Replaces the text helper's setting: a masked field does not select its text on entry, an
    // unmasked one does.
    p->SetAutoSelect(!p->IsMasked());
  } else if (auto* d = dynamic_cast<TcxCustomDateEditProperties*>(AProperties)) {
    // Reads the input kind that Assign has just copied from the item. The date helper sets its own
    // kind after this call, so the selection still follows the item's kind.
    d->SetAutoSelect(d->InputKind() == ikStandard);
  }
}

TClass TcxFilterComboBoxHelper::GetFilterEditClass() const { return TcxComboBox::StaticClass(); }

// Sets a list that also takes typed text. The image and lookup helpers call this and then switch
// to a fixed list, so their changes have to come after the inherited call.
void TcxFilterComboBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* ASourceProperties,
                                                   bool AKeepButtons) const {
  TcxFilterMaskEditHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties)) {
    p->SetButtonGlyph(nullptr);
    p->SetDropDownRows(7);
    p->SetDropDownListStyle(lsEditList);
    p->SetImmediateDropDown(false);
    p->SetPopupAlignment(taLeftJustify);
    p->SetRevertable(false);
  }
}

TClass TcxFilterCalcEditHelper::GetFilterEditClass() const { return TcxCalcEdit::StaticClass(); }

void TcxFilterCalcEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* ASourceProperties,
                                                   bool AKeepButtons) const {
  TcxFilterMaskEditHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxCustomCalcEditProperties*>(AProperties)) p->SetQuickClose(true);
}

TClass TcxFilterDateEditHelper::GetFilterEditClass() const { return TcxDateEdit::StaticClass(); }

// Follows the inherited call, which would otherwise bring the item's own settings back through
// Assign.
void TcxFilterDateEditHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* ASourceProperties,
                                                   bool AKeepButtons) const {
  TcxFilterMaskEditHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxCustomDateEditProperties*>(AProperties)) {
    p->SetDateButtons(TDateButtons{btnClear, btnToday});
    // A text that is no date becomes Null instead of an error, so it reads as a blank filter
    // value.
    p->SetDateOnError(deNull);
    p->SetInputKind(ikRegExpr);
    p->SetSaveTime(true);
  }
}

TClass TcxFilterCurrencyEditHelper::GetFilterEditClass() const { return TcxCurrencyEdit::StaticClass(); }
TClass TcxFilterSpinEditHelper::GetFilterEditClass() const { return TcxSpinEdit::StaticClass(); }
TClass TcxFilterTimeEditHelper::GetFilterEditClass() const { return TcxTimeEdit::StaticClass(); }

// The editor starts at time 0, so a reused one does not show the time of an earlier condition
// until WriteFilterValue puts a value in.
void TcxFilterTimeEditHelper::InitializeEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties) const {
  TcxFilterSpinEditHelper::InitializeEdit(AEdit, ASourceProperties);
  if (auto* t = dynamic_cast<TcxCustomTimeEdit*>(AEdit)) t->SetTime(0);
}

TClass TcxFilterCheckBoxHelper::GetFilterEditClass() const { return TcxComboBox::StaticClass(); }

namespace {
// A fixed list of the texts a choice editor offers, without the item's own handlers.
void FillFilterChoiceList(const TcxCustomFilterEditHelper* AHelper, TcxCustomComboBoxProperties* AProperties,
                          const std::vector<AnsiString>& ATexts) {
  // The editor may be a reused one that still holds the choices of another item. The order of the
  // texts is what the index in ReadFilterValue and WriteFilterValue refers to.
  AProperties->Items()->Clear();
  for (const AnsiString& text : ATexts) AProperties->Items()->Add(text);
  AProperties->SetDropDownListStyle(lsFixedList);
  AProperties->SetDefaultValuesProvider(nullptr);
  AHelper->ClearPropertiesEvents(AProperties);
}
}  // namespace

// Does not call the inherited version: the source belongs to a check box and the target to a combo
// box, so just the two texts are taken over. Properties of other classes are left untouched.
void TcxFilterCheckBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* ASourceProperties,
                                                   bool /*AKeepButtons*/) const {
  auto* p = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  auto* s = dynamic_cast<TcxCustomCheckBoxProperties*>(ASourceProperties);
  if (!p || !s) return;
  AnsiString checked, unchecked;
  s->GetDisplayText(s->ValueChecked(), checked);
  s->GetDisplayText(s->ValueUnchecked(), unchecked);
  // Checked is entry 0 and unchecked entry 1. Reading and writing depend on this order, so all
  // three have to change together.
  FillFilterChoiceList(this, p, {checked, unchecked});
}

// Turns the chosen entry back into the item's own value: entry 0 gives whatever ValueChecked
// holds, not simply true. The text is then formatted by the check box properties.
void TcxFilterCheckBoxHelper::ReadFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                                              Variant& AValue, AnsiString& AText) const {
  auto* s = dynamic_cast<TcxCustomCheckBoxProperties*>(ASourceProperties);
  auto* combo = dynamic_cast<TcxCustomTextEdit*>(AEdit);
  const int index = combo ? combo->GetEditLookupItemIndex() : -1;
  AText.clear();
  // No choice, or an index beyond the two entries, gives Null with an empty text.
  if (!s || index < 0 || index > 1) {
    AValue = Null();
    return;
  }
  AValue = index == 0 ? s->ValueChecked() : s->ValueUnchecked();
  s->GetDisplayText(AValue, AText);
}

// The reverse of ReadFilterValue. The item's properties turn the value into a state: the value for
// checked becomes 1 and selects entry 0, and reading that entry gives the same value again.
void TcxFilterCheckBoxHelper::WriteFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                                               const Variant& AValue) const {
  auto* combo = dynamic_cast<TcxCustomTextEdit*>(AEdit);
  if (!combo || !ASourceProperties) return;
  Variant state;
  ASourceProperties->PrepareDisplayValue(AValue, state, AEdit->Focused());
  // Unchecked is the second entry, checked the first, grayed none.
  const int checkState = VarIsNull(state) ? 2 : static_cast<int>(state.AsInteger());
  combo->SetEditLookupItemIndex(checkState == 0 ? 1 : checkState == 1 ? 0 : -1);
}

TClass TcxFilterImageComboBoxHelper::GetFilterEditClass() const { return TcxImageComboBox::StaticClass(); }

// The combo box helper sets an editable list that does not drop down at once. Both are reversed
// here, which works just after the inherited call.
void TcxFilterImageComboBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                        TcxCustomEditProperties* ASourceProperties,
                                                        bool AKeepButtons) const {
  TcxFilterComboBoxHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxCustomImageComboBoxProperties*>(AProperties)) {
    p->SetDropDownListStyle(lsFixedList);
    p->SetImmediateDropDown(true);
    p->SetShowDescriptions(true);
  }
}

TClass TcxFilterHyperLinkEditHelper::GetFilterEditClass() const { return TcxHyperLinkEdit::StaticClass(); }

TClass TcxFilterLookupComboBoxHelper::GetFilterEditClass() const { return TcxLookupComboBox::StaticClass(); }

// A lookup value has to be one of the known keys, so the fixed list replaces the editable one set
// by the inherited call.
void TcxFilterLookupComboBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                         TcxCustomEditProperties* ASourceProperties,
                                                         bool AKeepButtons) const {
  TcxFilterComboBoxHelper::InitializeProperties(AProperties, ASourceProperties, AKeepButtons);
  if (auto* p = dynamic_cast<TcxLookupComboBoxProperties*>(AProperties)) {
    p->SetDropDownAutoSize(true);
    p->SetDropDownListStyle(lsFixedList);
    p->SetPopupSizeable(true);
    p->SetIncrementalFiltering(true);
  }
}

// Properties defined by a lookup field keep their provider in the copy. Other lookup properties,
// and a source of another class, lose it in InitializeProperties like the rest.
bool TcxFilterLookupComboBoxHelper::KeepsDefaultValuesProvider(TcxCustomEditProperties* ASourceProperties) const {
  auto* p = dynamic_cast<TcxLookupComboBoxProperties*>(ASourceProperties);
  return p && p->IsDefinedByLookupField();
}

// The value is the key, while the text is looked up for that key, so the condition can show a name
// for key 3 instead of the number. The text comes from the properties active in the editor; if
// these are no lookup properties, it is empty.
void TcxFilterLookupComboBoxHelper::ReadFilterValue(TcxCustomEdit* AEdit,
                                                    TcxCustomEditProperties* /*ASourceProperties*/, Variant& AValue,
                                                    AnsiString& AText) const {
  AValue = AEdit->EditValue();
  auto* p = dynamic_cast<TcxCustomLookupEditProperties*>(AEdit->ActiveProperties());
  AText = p ? p->GetDisplayTextByKey(AValue) : AnsiString();
}

TClass TcxFilterRadioGroupHelper::GetFilterEditClass() const { return TcxComboBox::StaticClass(); }

// Entry n of the combo box is item n of the radio group. Reading and writing use the index
// directly and rely on this order.
void TcxFilterRadioGroupHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* ASourceProperties,
                                                     bool /*AKeepButtons*/) const {
  auto* p = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  auto* s = dynamic_cast<TcxCustomRadioGroupProperties*>(ASourceProperties);
  if (!p || !s) return;
  std::vector<AnsiString> captions;
  for (int i = 0; i < s->Items()->Count(); ++i) captions.push_back(s->Items()->Items(i)->Caption());
  FillFilterChoiceList(this, p, captions);
}

// Source properties of another class give Null and an empty text. Without a valid choice the
// group's default value and caption are used, not Null.
void TcxFilterRadioGroupHelper::ReadFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                                                Variant& AValue, AnsiString& AText) const {
  auto* s = dynamic_cast<TcxCustomRadioGroupProperties*>(ASourceProperties);
  auto* combo = dynamic_cast<TcxCustomTextEdit*>(AEdit);
  if (!s) {
    AValue = Null();
    AText.clear();
    return;
  }
  // An editor that is no text edit has no index to ask for and is treated as having no choice.
  const int index = combo ? combo->GetEditLookupItemIndex() : -1;
  // An index the items no longer have reads as no choice.
  if (index < 0 || index >= s->Items()->Count()) {
    AValue = s->DefaultValue();
    AText = WideToAnsi(s->DefaultCaption());
    return;
  }
  AValue = s->Items()->Items(index)->Value();
  AText = s->Items()->Items(index)->Caption();
}

// The radio properties turn the value into the index of the item that has it, which is also the
// entry of the combo box. A null index clears the selection.
void TcxFilterRadioGroupHelper::WriteFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                                                 const Variant& AValue) const {
  auto* combo = dynamic_cast<TcxCustomTextEdit*>(AEdit);
  if (!combo || !ASourceProperties) return;
  Variant index;
  ASourceProperties->PrepareDisplayValue(AValue, index, AEdit->Focused());
  combo->SetEditLookupItemIndex(VarIsNull(index) ? -1 : static_cast<int>(index.AsInteger()));
}

// The value type and the request for ranges and lists are ignored: a memo offers the same set for
// any item.
TcxFilterControlOperators TcxFilterMemoHelper::GetSupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                                     bool) const {
  return fcoMaskLikeNull;
}

// Two fixed choices leave nothing to order or match, so neither the type nor the extended flag
// adds operators.
TcxFilterControlOperators TcxFilterCheckBoxHelper::GetSupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,
                                                                         bool) const {
  return fcoMaskEqualNull;
}

// ---------------------------------------------------------------------------------
// Registry

void TcxFilterEditsController::Register(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelper) {
  // The key goes through GetKeyClass here, in Unregister and in the lookup alike. A key made in
  // another way would not be found again.
  RegisterPair(GetKeyClass(APropertiesClass), AHelper->ClassType());
}

void TcxFilterEditsController::Unregister(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelper) {
  UnregisterPair(GetKeyClass(APropertiesClass), AHelper->ClassType());
}

// The registry stores plain class references, so the result is turned back into a helper at the
// end. Null stands for an empty key, an unregistered class or a helper missing from the table; the
// condition row then takes the text helper.
TcxCustomFilterEditHelperClass TcxFilterEditsController::GetHelperClass(TClass APropertiesClass) {
  TClass key = GetKeyClass(APropertiesClass);
  if (!key) return nullptr;
  TClass helper = LookupRegisteredClass(key);
  return helper ? FilterEditHelperOfClass(helper) : nullptr;
}

// A new helper needs an entry in this table as well as its registration. The comparison is exact,
// so a class derived from a listed helper is not found through its base.
TcxCustomFilterEditHelperClass FilterEditHelperOfClass(TClass AHelperClass) {
  static const TcxCustomFilterEditHelperClass kHelpers[] = {
      TcxCustomFilterEditHelper::Class(), TcxFilterTextEditHelper::Class(),      TcxFilterMemoHelper::Class(),
      TcxFilterMaskEditHelper::Class(),   TcxFilterComboBoxHelper::Class(),      TcxFilterCheckBoxHelper::Class(),
      TcxFilterCalcEditHelper::Class(),   TcxFilterDateEditHelper::Class(),      TcxFilterCurrencyEditHelper::Class(),
      TcxFilterSpinEditHelper::Class(),   TcxFilterImageComboBoxHelper::Class(), TcxFilterTimeEditHelper::Class(),
      TcxFilterMRUEditHelper::Class(),    TcxFilterHyperLinkEditHelper::Class(), TcxFilterLookupComboBoxHelper::Class(),
      TcxFilterRadioGroupHelper::Class()};
  for (TcxCustomFilterEditHelperClass h : kHelpers)
    if (h->ClassType() == AHelperClass) return h;
  return nullptr;
}

TcxFilterEditsController* FilterEditsController() { return filterEditsController; }

// Null means that the helper has no editor of its own. An editor taken from AEditList stays with
// the list, so the caller must not free it; one made without a list is the caller's.
TcxCustomEdit* CreateFilterEdit(TcxCustomFilterEditHelperClass AHelper, TcxCustomEditProperties* ASourceProperties,
                                TcxInplaceEditList* AEditList) {
  TClass editClass = AHelper->GetFilterEditClass();
  if (!editClass) return nullptr;
  TcxCustomEdit* edit = nullptr;
  if (AEditList) {
    // Takes the first editor whose class is exactly the wanted one; a derived class does not
    // count. Conditions of the same kind thus share one editor.
    for (int i = 0; i < AEditList->Count() && !edit; ++i)
      if (AEditList->Edits(i)->ClassType() == editClass) edit = AEditList->Edits(i);
    if (!edit) {
      // The list caches by properties class, which only an editor of the class knows.
      TcxCustomEdit* probe = CreateInplaceEditInstance(editClass, nullptr, true);
      TClass propertiesClass = probe->Properties()->ClassType();
      probe->Free();
      edit = AEditList->FindOrCreateEditByClass(propertiesClass);
    }
  } else {
    edit = CreateInplaceEditInstance(editClass, nullptr, true);
  }
  // Runs for reused editors too, as they still carry the setup of the item they last served.
  AHelper->InitializeEdit(edit, ASourceProperties);
  return edit;
}

// Leaves the value fit for the type or raises an error. Without a value type nothing is checked or
// changed.
void ValidateFilterValue(Variant& AValue, int AOperator, TcxCustomFilterEditHelperClass AHelper,
                         TcxValueTypeClass AValueTypeClass) {
  if (!AValueTypeClass) return;
  // An emptied field means no value for numbers, dates and the like, so "" becomes Null. For a
  // string type "" is a value of its own and stays.
  if (VarIsStr(AValue) && AValue.AsString().empty() && !AValueTypeClass->IsString()) AValue = Null();
  // Null fits any type, and a Like pattern is text whatever the item holds: a pattern such as
  // "12%" would fail a cast to a number. Both pass without a cast.
  if (VarIsNull(AValue) || AOperator == fcoLike || AOperator == fcoNotLike) return;
  bool accepted;
  // The base helper catches its own exceptions, but an override may let one through, and that
  // counts as a refusal as well. The error is raised after the try block, so this catch cannot
  // swallow it.
  try {
    accepted = AHelper->AcceptsValue(AValueTypeClass, AValue);
  } catch (const Exception&) {
    accepted = false;
  }
  if (!accepted) RaiseFilterControlError(GetTranslatedResString(&cxSFilterControlInvalidValue));
}
