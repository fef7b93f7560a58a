/*
 * Supplies an editor's default settings from a linked data-set field. Most getters first ask
 * IsFieldDataSetActive, which also guards the use of field_, and turn to the base class when there
 * is no field or its data set is closed. What a field can answer often depends on its class, so it
 * is tried with dynamic_cast. SetField keeps the link and registers a notificator with the field,
 * whose destruction then clears the link through FieldFreed.
 */
#include "cx/editors/db/cxDBEdit.h"

#include "cx/data/cxDB.h"

#include "platform/core/sysutils.h"

// The notificator is created without an owner, so the destructor has to free it.
TcxCustomDBEditDefaultValuesProvider::TcxCustomDBEditDefaultValuesProvider(TPersistent* AOwner)
    : TcxCustomEditDefaultValuesProvider(AOwner), notificator_(new TcxFreeNotificator(nullptr)) {
  notificator_->OnFreeNotification = TcxFreeNotificationEvent(this, &TcxCustomDBEditDefaultValuesProvider::FieldFreed);
}

TcxCustomDBEditDefaultValuesProvider::~TcxCustomDBEditDefaultValuesProvider() {
  // The field may outlive this provider, so the notificator is taken off its list before being
  // freed; otherwise the field would later notify a dead object.
  if (field_) field_->RemoveFreeNotification(notificator_);
  FreeAndNil(notificator_);
}

void TcxCustomDBEditDefaultValuesProvider::FieldFreed(TObject* /*Sender*/, TComponent* AComponent) {
  // The comparison leaves the link alone when the notification concerns some other component.
  if (AComponent == field_) field_ = nullptr;
}

// Moves the notificator from the old field to the new one. Setting the same field again returns at
// once, so it is not registered twice, and null simply unlinks.
void TcxCustomDBEditDefaultValuesProvider::SetField(TField* Value) {
  if (field_ == Value) return;
  if (field_) field_->RemoveFreeNotification(notificator_);
  field_ = Value;
  if (field_) field_->FreeNotification(notificator_);
}

bool TcxCustomDBEditDefaultValuesProvider::IsFieldDataSetActive() {
  return field_ && field_->DataSet() && field_->DataSet()->State() != dsInactive;
}

TAlignment TcxCustomDBEditDefaultValuesProvider::DefaultAlignment() {
  return IsFieldDataSetActive() ? field_->Alignment() : TcxCustomEditDefaultValuesProvider::DefaultAlignment();
}

// The numbers index kBlobKindOfProvider in cxBlobEdit.cpp: 2 is a picture, 3 a memo, 4 OLE and 0 a
// plain blob, so both places must change together.
TcxBlobKind TcxCustomDBEditDefaultValuesProvider::DefaultBlobKind() {
  if (!IsFieldDataSetActive()) return TcxCustomEditDefaultValuesProvider::DefaultBlobKind();
  switch (field_->DataType()) {
    case ftMemo:
    case ftFmtMemo: return 3;
    case ftGraphic: return 2;
    case ftParadoxOle:
    case ftDBaseOle: return 4;
    default: return 0;
  }
}

// With no open data set the answer is false, not the base's. A lookup field that cannot be
// modified itself still counts when IsLookupKeyEditable accepts it.
bool TcxCustomDBEditDefaultValuesProvider::CanModify() {
  return !DefaultReadOnly() && IsFieldDataSetActive() &&
         (field_->CanModify() || (field_->Lookup() && IsLookupKeyEditable(field_)));
}

AnsiString TcxCustomDBEditDefaultValuesProvider::DefaultDisplayFormat() {
  // Just numeric fields supply a format here; for others, date fields included, n stays null and
  // the base answers.
  auto* n = IsFieldDataSetActive() ? dynamic_cast<TNumericField*>(field_) : nullptr;
  return n ? n->DisplayFormat() : TcxCustomEditDefaultValuesProvider::DefaultDisplayFormat();
}

AnsiString TcxCustomDBEditDefaultValuesProvider::DefaultEditFormat() {
  auto* n = IsFieldDataSetActive() ? dynamic_cast<TNumericField*>(field_) : nullptr;
  return n ? n->EditFormat() : TcxCustomEditDefaultValuesProvider::DefaultEditFormat();
}

AnsiString TcxCustomDBEditDefaultValuesProvider::DefaultEditMask() {
  return IsFieldDataSetActive() ? field_->EditMask() : TcxCustomEditDefaultValuesProvider::DefaultEditMask();
}

bool TcxCustomDBEditDefaultValuesProvider::DefaultIsFloatValue() {
  if (!IsFieldDataSetActive()) return TcxCustomEditDefaultValuesProvider::DefaultIsFloatValue();
  TFieldType t = field_->DataType();
  return t == ftFloat || t == ftCurrency || t == ftBCD;
}

int TcxCustomDBEditDefaultValuesProvider::DefaultMaxLength() {
  if (IsFieldDataSetActive() && (field_->DataType() == ftString || field_->DataType() == ftWideString))
    return field_->Size();
  return TcxCustomEditDefaultValuesProvider::DefaultMaxLength();
}

// Shared by DefaultMaxValue and DefaultMinValue. The base's limit stands unless the field is an
// integer, float or BCD field. A float limit goes through text: with a precision of 4, 123.456 is
// written as 123.5, and that becomes the limit.
double TcxCustomDBEditDefaultValuesProvider::Limit(bool AMax) {
  double r = AMax ? TcxCustomEditDefaultValuesProvider::DefaultMaxValue()
                  : TcxCustomEditDefaultValuesProvider::DefaultMinValue();
  if (!IsFieldDataSetActive()) return r;
  if (auto* i = dynamic_cast<TIntegerField*>(field_)) return static_cast<double>(AMax ? i->MaxValue() : i->MinValue());
  // A float field's limit as its precision writes it.
  if (auto* f = dynamic_cast<TFloatField*>(field_))
    return static_cast<double>(
        StrToFloat(FloatToStrF(AMax ? f->MaxValue() : f->MinValue(), ffGeneral, f->Precision(), f->Precision())));
  if (auto* b = dynamic_cast<TBCDField*>(field_)) return (AMax ? b->MaxValue() : b->MinValue()).ToDouble();
  return r;
}

double TcxCustomDBEditDefaultValuesProvider::DefaultMaxValue() { return Limit(true); }
double TcxCustomDBEditDefaultValuesProvider::DefaultMinValue() { return Limit(false); }

// Read from the field whether its data set is open or not.
int TcxCustomDBEditDefaultValuesProvider::DefaultPrecision() {
  // field_ may be null here, as no active check comes first: dynamic_cast of a null pointer gives
  // null, so each test fails and the base answers.
  if (auto* f = dynamic_cast<TFloatField*>(field_)) return f->Precision();
  if (auto* b = dynamic_cast<TBCDField*>(field_)) return b->Precision();
  if (auto* a = dynamic_cast<TAggregateField*>(field_)) return a->Precision();
  if (auto* m = dynamic_cast<TFMTBCDField*>(field_)) return m->Precision();
  return TcxCustomEditDefaultValuesProvider::DefaultPrecision();
}

bool TcxCustomDBEditDefaultValuesProvider::DefaultReadOnly() {
  return IsFieldDataSetActive() ? field_->ReadOnly() : TcxCustomEditDefaultValuesProvider::DefaultReadOnly();
}

bool TcxCustomDBEditDefaultValuesProvider::DefaultRequired() {
  return IsFieldDataSetActive() ? field_->Required() : TcxCustomEditDefaultValuesProvider::DefaultRequired();
}

bool TcxCustomDBEditDefaultValuesProvider::IsBlob() { return IsFieldDataSetActive() && field_->IsBlob(); }

bool TcxCustomDBEditDefaultValuesProvider::DefaultIsCurrency() {
  if (IsFieldDataSetActive()) {
    if (auto* f = dynamic_cast<TFloatField*>(field_)) return f->Currency();
    if (auto* b = dynamic_cast<TBCDField*>(field_)) return b->Currency();
    if (auto* a = dynamic_cast<TAggregateField*>(field_)) return a->Currency();
    if (auto* m = dynamic_cast<TFMTBCDField*>(field_)) return m->Currency();
  }
  return TcxCustomEditDefaultValuesProvider::DefaultIsCurrency();
}

// Tells whether the field shapes its own display text. An OnGetText handler is enough by itself;
// the currency flag counts only if ACurrencyCounts is set, so passing false looks for handlers and
// format strings alone.
bool TcxCustomDBEditDefaultValuesProvider::HasDisplayFormat(bool ACurrencyCounts) {
  if (!IsFieldDataSetActive()) return false;
  if (field_->OnGetText) return true;
  if (auto* f = dynamic_cast<TFloatField*>(field_); f && ACurrencyCounts && f->Currency()) return true;
  if (auto* b = dynamic_cast<TBCDField*>(field_); b && ACurrencyCounts && b->Currency()) return true;
  if (auto* m = dynamic_cast<TFMTBCDField*>(field_); m && ACurrencyCounts && m->Currency()) return true;
  if (auto* d = dynamic_cast<TDateTimeField*>(field_); d && !d->DisplayFormat().empty()) return true;
  if (auto* a = dynamic_cast<TAggregateField*>(field_))
    if (!a->DisplayFormat().empty() || (ACurrencyCounts && a->Currency())) return true;
  auto* n = dynamic_cast<TNumericField*>(field_);
  return n && !n->DisplayFormat().empty();
}

// True when something other than a format string shapes the text: a numeric field with an
// OnGetText handler and no format gives true, one with the format "0.00" gives false.
bool TcxCustomDBEditDefaultValuesProvider::HasEmptyDisplayFormat() {
  return HasDisplayFormat(false) && DefaultDisplayFormat().empty();
}

bool TcxCustomDBEditDefaultValuesProvider::IsValidChar(char AChar) {
  if (!IsFieldDataSetActive()) return TcxCustomEditDefaultValuesProvider::IsValidChar(AChar);
  // With an OnGetText handler any character is accepted, and the field's own check is not asked.
  return static_cast<bool>(field_->OnGetText) || field_->IsValidChar(AChar);
}
