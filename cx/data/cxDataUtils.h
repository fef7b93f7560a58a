// Helpers the data controller and the filters share, and the base of the data bindings of
// container controls.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/owned.h"
#include "platform/core/variant.h"

// A display format for currency values from the system's currency settings: ",0.00" with
// the symbol before or after it (",", "." in the symbol quoted).
AnsiString BuildCurrencyDisplayFormat();
// The whole days of a date-time (toward zero) and its fraction.
TDateTime DatePartOf(TDateTime AValue);
TDateTime TimePartOf(TDateTime AValue);
// The system's first day of the week, 0 = Sunday .. 6 = Saturday.
int StartOfWeekDay();
// The first day of the week that contains the date.
TDateTime FirstDayOfWeekDate(TDateTime AValue);
// Both texts upper-cased: equal, or in prefix mode AText begins with ASearchText. An
// empty search text matches an empty text only.
bool SameTextOrPrefix(const AnsiString& AText, const AnsiString& ASearchText, bool APrefixMode);
// The trimmed ';'-separated token at the 1-based position, which moves past the separator;
// past the last token the position is beyond the text's length + 1.
AnsiString NextSemicolonToken(const AnsiString& AText, int& APos);

// Bisection over positions 0 .. ACount - 1 in ascending order: ACompareAt(i) compares
// the element at i with the one looked for. True with its position; false with the
// position it would take.
template <class F>
bool cxFindSorted(int ACount, F ACompareAt, int& AIndex) {
  int lo = 0, hi = ACount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = ACompareAt(mid);
    if (c == 0) {
      AIndex = mid;
      return true;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  AIndex = lo;
  return false;
}

// Runs AProc between AObject's BeginUpdate and EndUpdate; when AProc fails the update
// still ends, and AProc's error is the one that passes on.
template <class T, class F>
void cxRunInUpdate(T* AObject, F AProc) {
  AObject->BeginUpdate();
  auto ended = Finally([AObject] { AObject->EndUpdate(); });
  AProc();
}

// Notifications of a binding: two values the control and its binding agree on.
using TcxDataBindingNotifyEvent = TEvent<void(NativeInt AValue1, NativeInt AValue2)>;

class TcxCustomDataBinding;
using TcxCustomDataBindingClass = TcxCustomDataBinding* (*)(TPersistent* AOwner, NativeInt AValue);

// Where a container control's value comes from and goes to. The base binds nothing: the
// control always has its own value, which it may always change.
class TcxCustomDataBinding : public TPersistent {
  BRI_CLASS(TcxCustomDataBinding, TPersistent)
 public:
  TcxCustomDataBinding(TPersistent* AOwner, NativeInt AValue) : value_(AValue), owner_(AOwner) {}
  static TcxCustomDataBinding* Create(TPersistent* AOwner, NativeInt AValue) {
    return new TcxCustomDataBinding(AOwner, AValue);
  }

  virtual void NotifyDataChange(NativeInt AValue1, NativeInt AValue2);
  virtual void NotifyDataSetChange(NativeInt AValue1, NativeInt AValue2);
  // Asked after the platform's own action handling declined.
  virtual bool ExecuteAction(TObject* /*Action*/) { return false; }
  virtual void UpdateDataSource() {}
  virtual bool UpdateAction(TObject* /*Action*/) { return false; }
  virtual void NotifyUpdateData(NativeInt AValue1, NativeInt AValue2);
  virtual void LinkedControlChanged() {}
  virtual bool CanModify() { return true; }
  virtual Variant GetStoredValue(int /*AValueSource*/, bool /*AFocused*/) { return Null(); }
  // The control takes its value from the binding only while this answers true.
  virtual bool IsDataAvailable() { return true; }
  virtual void UpdateDisplayValue() {}
  // Escape pressed in the control.
  virtual void ResetValue() {}
  // False: the control swallows navigation keys and printable characters.
  virtual bool AllowEditing() { return true; }
  virtual void SetStoredValue(int /*AValueSource*/, const Variant& /*AValue*/) {}
  // The control lost the focus.
  virtual void CommitOnExit() {}

  TPersistent* GetOwner() override { return owner_; }
  NativeInt Value() const { return value_; }
  TComponent* LinkedControl() const { return linkedControl_; }
  void SetLinkedControl(TComponent* Value);

  // The first shows the bound value again, the third writes the control's value back.
  TcxDataBindingNotifyEvent OnDataChange, OnDataSetChange, OnUpdateData;

 private:
  NativeInt value_;
  TPersistent* owner_;
  TComponent* linkedControl_ = nullptr;
};
