// The vocabulary of the filter builder: its operators 1..26 with their captions and their
// criteria kinds, the group-operator captions, and the helpers that, per editor kind, say
// which value editor a condition gets, how its properties are prepared, which operators
// fit and how a value goes into and out of the editor.
#pragma once

#include "cx/data/cxDataStorage.h"
#include "cx/data/cxFilter.h"
#include "cx/editors/text/cxEdit.h"

#include "platform/core/exceptions.h"

#include <cstdint>

// The builder's operators; 0 is never one.
using TcxFilterControlOperator = Byte;
constexpr TcxFilterControlOperator fcoEqual = 1, fcoNotEqual = 2, fcoLess = 3, fcoLessEqual = 4, fcoGreater = 5,
                                   fcoGreaterEqual = 6, fcoLike = 7, fcoNotLike = 8, fcoBlanks = 9, fcoNonBlanks = 10,
                                   fcoBetween = 11, fcoNotBetween = 12, fcoInList = 13, fcoNotInList = 14,
                                   fcoYesterday = 15, fcoToday = 16, fcoTomorrow = 17, fcoLastWeek = 18,
                                   fcoLastMonth = 19, fcoLastYear = 20, fcoThisWeek = 21, fcoThisMonth = 22,
                                   fcoThisYear = 23, fcoNextWeek = 24, fcoNextMonth = 25, fcoNextYear = 26;

// A set of operators: bit n stands for operator n.
using TcxFilterControlOperators = uint32_t;
constexpr TcxFilterControlOperators fcoMaskCompare = 0x7FE;     // 1..10
constexpr TcxFilterControlOperators fcoMaskNoLike = 0x67E;      // 1..6, 9, 10
constexpr TcxFilterControlOperators fcoMaskLike = 0x180;        // 7, 8
constexpr TcxFilterControlOperators fcoMaskRangeList = 0x7800;  // 11..14
constexpr TcxFilterControlOperators fcoMaskEqualNull = 0x606;   // 1, 2, 9, 10
constexpr TcxFilterControlOperators fcoMaskLikeNull = 0x780;    // 7..10
constexpr TcxFilterControlOperators fcoMaskDates = 0x7FF8000;   // 15..26

constexpr bool OperatorInSet(TcxFilterControlOperators ASet, int AOperator) {
  return AOperator > 0 && AOperator < 32 && (ASet & (1u << AOperator)) != 0;
}
// Operators without a value: the null tests and the date ranges.
constexpr bool OperatorTakesValues(int AOperator) {
  return !(AOperator == fcoBlanks || AOperator == fcoNonBlanks ||
           (AOperator >= fcoYesterday && AOperator <= fcoNextYear));
}
constexpr bool OperatorIsRange(int AOperator) { return AOperator == fcoBetween || AOperator == fcoNotBetween; }
constexpr bool OperatorIsList(int AOperator) { return AOperator == fcoInList || AOperator == fcoNotInList; }

BRI_EXCEPTION(EcxFilterControlError, Exception)
[[noreturn]] void RaiseFilterControlError(const AnsiString& AMessage);

// Masked to the low seven bits; empty outside 1..26.
void GetFilterControlOperatorText(int AOperator, AnsiString& AText);
// Empty outside 0..3.
void GetFilterBoolOperatorText(int AKind, AnsiString& AText);
// Index 0 and numbers outside 1..26 give Equal.
FilterOperatorKind FilterControlOperatorToKind(int AOperator);
TcxFilterControlOperator FilterOperatorKindToControlOperator(FilterOperatorKind AKind, bool AIsNullValue);

class TcxCustomFilterEditHelper;
// A helper is used as a class: this is the one object that stands for it.
using TcxCustomFilterEditHelperClass = const TcxCustomFilterEditHelper*;

#define CX_FILTER_EDIT_HELPER(Cls, Base)          \
  BRI_CLASS(Cls, Base)                            \
 public:                                          \
  static TcxCustomFilterEditHelperClass Class() { \
    static const Cls instance{};                  \
    return &instance;                             \
  }

class TcxCustomFilterEditHelper : public TObject {
  CX_FILTER_EDIT_HELPER(TcxCustomFilterEditHelper, TObject)
 public:
  virtual void ClearPropertiesEvents(TcxCustomEditProperties* AProperties) const;
  virtual void InitializeEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties) const;
  virtual bool KeepsDefaultValuesProvider(TcxCustomEditProperties* ASourceProperties) const;
  virtual bool KeepsEditButtons(TcxCustomEditProperties* AProperties) const;
  // The value editor's class; nil where the editor kind names none.
  virtual TClass GetFilterEditClass() const { return nullptr; }
  virtual void ReadFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties, Variant& AValue,
                               AnsiString& AText) const;
  virtual TcxFilterControlOperators GetSupportedOperators(TcxCustomEditProperties* AProperties,
                                                          TcxValueTypeClass AValueTypeClass, bool AExtended) const;
  virtual void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* ASourceProperties,
                                    bool AKeepButtons) const;
  virtual bool AcceptsValue(TcxValueTypeClass AValueTypeClass, Variant& AValue) const;
  virtual void WriteFilterValue(TcxCustomEdit* /*AEdit*/, TcxCustomEditProperties* /*ASourceProperties*/,
                                const Variant& /*AValue*/) const {}
  virtual bool ShowsValueText() const { return false; }
};

class TcxFilterTextEditHelper : public TcxCustomFilterEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterTextEditHelper, TcxCustomFilterEditHelper)
 public:
  // The text editor; memo and MRU items are edited in it too.
  TClass GetFilterEditClass() const override;
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* ASourceProperties,
                            bool AKeepButtons) const override;
  void WriteFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                        const Variant& AValue) const override;
};

class TcxFilterMemoHelper : public TcxFilterTextEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterMemoHelper, TcxFilterTextEditHelper)
 public:
  TcxFilterControlOperators GetSupportedOperators(TcxCustomEditProperties* AProperties,
                                                  TcxValueTypeClass AValueTypeClass, bool AExtended) const override;
};

// A helper that prepares its value editor's properties beyond its parent's preparation.
#define CX_FILTER_HELPER_PREPARES_PROPERTIES                                                                  \
  void InitializeProperties(TcxCustomEditProperties* AProperties, TcxCustomEditProperties* ASourceProperties, \
                            bool AKeepButtons) const override;

class TcxFilterMaskEditHelper : public TcxFilterTextEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterMaskEditHelper, TcxFilterTextEditHelper)
 public:
  TClass GetFilterEditClass() const override;
  // Like and NotLike only for an unmasked string item: a mask would refuse the wildcards.
  TcxFilterControlOperators GetSupportedOperators(TcxCustomEditProperties* AProperties,
                                                  TcxValueTypeClass AValueTypeClass, bool AExtended) const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
};

class TcxFilterComboBoxHelper : public TcxFilterMaskEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterComboBoxHelper, TcxFilterMaskEditHelper)
 public:
  TClass GetFilterEditClass() const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
};

// Equal, NotEqual and the null tests: a value is one of two states.
class TcxFilterCheckBoxHelper : public TcxCustomFilterEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterCheckBoxHelper, TcxCustomFilterEditHelper)
 public:
  // A fixed list of the checked and the unchecked text.
  TClass GetFilterEditClass() const override;
  TcxFilterControlOperators GetSupportedOperators(TcxCustomEditProperties* AProperties,
                                                  TcxValueTypeClass AValueTypeClass, bool AExtended) const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  void ReadFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties, Variant& AValue,
                       AnsiString& AText) const override;
  void WriteFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                        const Variant& AValue) const override;
  bool ShowsValueText() const override { return true; }
};

// Numbers: the comparisons without Like, ranges and lists when extended.
inline TcxFilterControlOperators FilterNumberOperators(bool AExtended) {
  return fcoMaskNoLike | (AExtended ? fcoMaskRangeList : 0);
}
// Choices: equality and the null tests, lists when extended.
inline TcxFilterControlOperators FilterChoiceOperators(bool AExtended) {
  return fcoMaskEqualNull | (AExtended ? (1u << fcoInList) | (1u << fcoNotInList) : 0);
}

// A helper whose operators are one expression of AExtended.
#define CX_FILTER_HELPER_OPERATORS(Expr)                                                            \
  TcxFilterControlOperators GetSupportedOperators(TcxCustomEditProperties*, TcxValueTypeClass,      \
                                                  [[maybe_unused]] bool AExtended) const override { \
    return Expr;                                                                                    \
  }

class TcxFilterCalcEditHelper : public TcxFilterMaskEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterCalcEditHelper, TcxFilterMaskEditHelper)
 public:
  TClass GetFilterEditClass() const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  CX_FILTER_HELPER_OPERATORS(FilterNumberOperators(AExtended))
};

class TcxFilterDateEditHelper : public TcxFilterMaskEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterDateEditHelper, TcxFilterMaskEditHelper)
 public:
  TClass GetFilterEditClass() const override;
  // Clear and Today buttons; a wrong date becomes Null; the time part is kept.
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  CX_FILTER_HELPER_OPERATORS(FilterNumberOperators(AExtended) | (AExtended ? fcoMaskDates : 0))
};

class TcxFilterCurrencyEditHelper : public TcxFilterTextEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterCurrencyEditHelper, TcxFilterTextEditHelper)
 public:
  TClass GetFilterEditClass() const override;
  // No range; an empty amount is Null.
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  CX_FILTER_HELPER_OPERATORS(FilterNumberOperators(AExtended))
};

class TcxFilterSpinEditHelper : public TcxFilterMaskEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterSpinEditHelper, TcxFilterMaskEditHelper)
 public:
  TClass GetFilterEditClass() const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  CX_FILTER_HELPER_OPERATORS(FilterNumberOperators(AExtended))
};

class TcxFilterImageComboBoxHelper : public TcxFilterComboBoxHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterImageComboBoxHelper, TcxFilterComboBoxHelper)
 public:
  TClass GetFilterEditClass() const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  CX_FILTER_HELPER_OPERATORS(FilterChoiceOperators(AExtended))
};

class TcxFilterTimeEditHelper : public TcxFilterSpinEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterTimeEditHelper, TcxFilterSpinEditHelper)
 public:
  TClass GetFilterEditClass() const override;
  // The editor starts at midnight.
  void InitializeEdit(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties) const override;
};

class TcxFilterMRUEditHelper : public TcxFilterTextEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterMRUEditHelper, TcxFilterTextEditHelper)
 public:
  bool KeepsEditButtons(TcxCustomEditProperties*) const override { return false; }
};

class TcxFilterHyperLinkEditHelper : public TcxFilterTextEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterHyperLinkEditHelper, TcxFilterTextEditHelper)
 public:
  TClass GetFilterEditClass() const override;
};

class TcxFilterLookupComboBoxHelper : public TcxFilterComboBoxHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterLookupComboBoxHelper, TcxFilterComboBoxHelper)
 public:
  CX_FILTER_HELPER_OPERATORS(fcoMaskEqualNull)
  bool AcceptsValue(TcxValueTypeClass, Variant&) const override { return true; }
  TClass GetFilterEditClass() const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  // A list defined by a data set's lookup field keeps it.
  bool KeepsDefaultValuesProvider(TcxCustomEditProperties* ASourceProperties) const override;
  // The key, and the text the editor's own list gives for it.
  void ReadFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties, Variant& AValue,
                       AnsiString& AText) const override;
};

class TcxFilterRadioGroupHelper : public TcxCustomFilterEditHelper {
  CX_FILTER_EDIT_HELPER(TcxFilterRadioGroupHelper, TcxCustomFilterEditHelper)
 public:
  // A fixed list of the item captions.
  TClass GetFilterEditClass() const override;
  CX_FILTER_HELPER_PREPARES_PROPERTIES
  void ReadFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties, Variant& AValue,
                       AnsiString& AText) const override;
  void WriteFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* ASourceProperties,
                        const Variant& AValue) const override;
  CX_FILTER_HELPER_OPERATORS(FilterChoiceOperators(AExtended))
  bool ShowsValueText() const override { return true; }
};

// The helper that stands for a helper class; nil for another class.
TcxCustomFilterEditHelperClass FilterEditHelperOfClass(TClass AHelperClass);

// Properties classes to helpers. A pair's key is the PARENT of the properties class
// given, and a lookup asks with the parent too, so a class gets its own helper and an
// unregistered descendant the helper of its nearest registered ancestor.
class TcxFilterEditsController : public TcxRegisteredClassList {
  BRI_CLASS(TcxFilterEditsController, TcxRegisteredClassList)
 public:
  void Register(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelper);
  void Unregister(TClass APropertiesClass, TcxCustomFilterEditHelperClass AHelper);
  // nil for a class without a registered ancestor.
  TcxCustomFilterEditHelperClass GetHelperClass(TClass APropertiesClass);

 private:
  static TClass GetKeyClass(TClass AClass) { return AClass ? AClass->Parent : nullptr; }
};

// The one registry (the unit's start-up makes it).
TcxFilterEditsController* FilterEditsController();

// The value editor of a helper: the edit list's cached one, or a new one without owner
// that the caller frees. nil when the helper names no editor class.
TcxCustomEdit* CreateFilterEdit(TcxCustomFilterEditHelperClass AHelper, TcxCustomEditProperties* ASourceProperties,
                                TcxInplaceEditList* AEditList = nullptr);
// Raises EcxFilterControlError "输入值非法" for a value the item's type refuses; an
// empty text for a non-text type becomes Null. Patterns (Like, NotLike) pass untested.
void ValidateFilterValue(Variant& AValue, int AOperator, TcxCustomFilterEditHelperClass AHelper,
                         TcxValueTypeClass AValueTypeClass);
