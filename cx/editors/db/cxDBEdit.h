// The default settings of a data-aware editor, taken from the data-set field it is bound
// to: alignment, formats, edit mask, length and value limits, precision, read-only,
// required, currency and floating-point values, the characters that may be typed.
#pragma once

#include "cx/editors/text/cxEdit.h"

#include "platform/data/db.h"

// Answers from the linked field while its data set is open; the base's answers otherwise.
// The link goes when the field is destroyed.
class TcxCustomDBEditDefaultValuesProvider : public TcxCustomEditDefaultValuesProvider {
  BRI_CLASS(TcxCustomDBEditDefaultValuesProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TcxCustomDBEditDefaultValuesProvider(TPersistent* AOwner);
  ~TcxCustomDBEditDefaultValuesProvider() override;

  TAlignment DefaultAlignment() override;
  TcxBlobKind DefaultBlobKind() override;
  bool CanModify() override;
  AnsiString DefaultDisplayFormat() override;
  AnsiString DefaultEditFormat() override;
  AnsiString DefaultEditMask() override;
  bool DefaultIsFloatValue() override;
  int DefaultMaxLength() override;
  double DefaultMaxValue() override;
  double DefaultMinValue() override;
  int DefaultPrecision() override;
  bool DefaultReadOnly() override;
  bool DefaultRequired() override;
  bool IsDataAware() override { return true; }
  bool IsBlob() override;
  bool DefaultIsCurrency() override;
  bool HasDisplayFormat(bool ACurrencyCounts) override;
  bool HasEmptyDisplayFormat() override;
  bool IsValidChar(char AChar) override;

  // A field is linked and its data set is open.
  virtual bool IsFieldDataSetActive();

  TField* Field() const { return field_; }
  void SetField(TField* Value);

 private:
  void FieldFreed(TObject* Sender, TComponent* AComponent);
  double Limit(bool AMax);

  TField* field_ = nullptr;
  TcxFreeNotificator* notificator_;
};
