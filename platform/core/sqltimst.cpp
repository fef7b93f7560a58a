/*
 * Converts between time stamps held as separate fields, date-time numbers and text, and lets
 * variants carry a time stamp. The date-time number is the middle step: text is parsed to one and
 * split into fields, and fields are encoded to one before formatting. The variant type's casts use
 * the same free functions, and the creators get its type code through StampType, which builds the
 * type on first use.
 */
#include "platform/core/sqltimst.h"

#include <algorithm>
#include <cstring>

const TSQLTimeStamp NullSQLTimeStamp = {0, 0, 0, 0, 0, 0, 0};

namespace {

// The fields fill the 16 bytes without padding, so comparing bytes compares exactly the fields.
bool IsBlank(const TSQLTimeStamp& t) { return std::memcmp(&t, &NullSQLTimeStamp, sizeof t) == 0; }

class TSQLTimeStampVariantType : public TCustomVariantType {
 public:
  TSQLTimeStampVariantType() : TCustomVariantType("SQLTimeStampVariantType") {}

  static TSQLTimeStamp Of(const Variant& v) { return VarCustomRecord<TSQLTimeStamp>(v); }

  [[noreturn]] void CannotConvert(TVarType from, TVarType to) const {
    throw EVariantError(Format(SVarTypeCouldNotConvert, {VarTypeAsText(from), VarTypeAsText(to)}));
  }

  Variant CastTo(const Variant& Source, TVarType AVarType) const override {
    TSQLTimeStamp t = Of(Source);
    // Fields out of range raise EConvertError on this path, but EVariantError on the one below.
    if (AVarType == varString || AVarType == varOleStr) return Variant(SQLTimeStampToStr(AnsiString(), t));
    TDateTime d;
    if (!TrySQLTimeStampToDateTime(t, d)) CannotConvert(VarType(), AVarType);
    return VarFromDateTime(d);
  }

  Variant CastFrom(const Variant& Source) const override {
    TVarType t = Source.VType();
    if (t == VarType()) return Source;
    if (t == varString || t == varOleStr) {
      TDateTime d;
      if (!TryStrToDateTime(Source.AsString(), d)) CannotConvert(t, VarType());
      return VarSQLTimeStampCreate(DateTimeToSQLTimeStamp(d));
    }
    if (t == varBoolean || t == varError || t == varNull || Source.IsArray()) CannotConvert(t, VarType());
    // Numbers and dates; a value outside the calendar does not convert.
    double d = Source.AsDateTime();
    TSQLTimeStamp ts = DateTimeToSQLTimeStamp(d);
    // Date-time 0 passes, since it decodes to 1899-12-30; only a result with every field zero is
    // refused.
    if (IsBlank(ts)) CannotConvert(t, VarType());
    return VarSQLTimeStampCreate(ts);
  }

  TVariantRelationship Compare(const Variant& Left, const Variant& Right) const override {
    // A right side that does not convert raises EVariantError instead of comparing as unequal.
    TSQLTimeStamp r = Right.VType() == VarType() ? Of(Right) : Of(CastFrom(Right));
    int c = SQLTimeStampCompare(Of(Left), r);
    return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
  }

  TVarType NaturalType() const override { return varDate; }
};

const TSQLTimeStampVariantType& StampType() {
  static const TSQLTimeStampVariantType type;
  return type;
}

}  // namespace

TVarType VarSQLTimeStamp() { return StampType().VarType(); }
bool VarIsSQLTimeStamp(const Variant& V) { return V.VType() == VarSQLTimeStamp(); }

// Fields are not range-checked here; bad ones come to light only when the stamp is converted.
Variant VarSQLTimeStampCreate(const TSQLTimeStamp& ATimeStamp) {
  return Variant::MakeCustom(VarSQLTimeStamp(), &ATimeStamp, sizeof ATimeStamp);
}
Variant VarSQLTimeStampCreate(TDateTime AValue) { return VarSQLTimeStampCreate(DateTimeToSQLTimeStamp(AValue)); }
Variant VarSQLTimeStampCreate(const AnsiString& AValue) { return VarSQLTimeStampCreate(StrToSQLTimeStamp(AValue)); }

TSQLTimeStamp VarToSQLTimeStamp(const Variant& V) {
  if (VarIsSQLTimeStamp(V)) return TSQLTimeStampVariantType::Of(V);
  return TSQLTimeStampVariantType::Of(VarAsType(V, VarSQLTimeStamp()));
}

bool TrySQLTimeStampToDateTime(const TSQLTimeStamp& ATimeStamp, TDateTime& AValue) {
  // Must come before encoding, as month 0 and day 0 are no date.
  if (IsBlank(ATimeStamp)) {
    AValue = 0;
    return true;
  }
  TDateTime d, t;
  // Fractions is tested while still unsigned: the cast to int could make a huge value negative.
  if (ATimeStamp.Fractions > 999 || !TryEncodeDate(ATimeStamp.Year, ATimeStamp.Month, ATimeStamp.Day, d) ||
      !TryEncodeTime(ATimeStamp.Hour, ATimeStamp.Minute, ATimeStamp.Second, static_cast<int>(ATimeStamp.Fractions), t))
    return false;
  // Before 1899-12-30 the day count is negative and the time counts away from zero.
  AValue = d < 0 ? d - t : d + t;
  return true;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& ATimeStamp) {
  if (IsBlank(ATimeStamp)) return 0;
  TDateTime d = EncodeDate(ATimeStamp.Year, ATimeStamp.Month, ATimeStamp.Day);
  if (ATimeStamp.Fractions > 999) throw EConvertError("Invalid argument to time encode");
  TDateTime t =
      EncodeTime(ATimeStamp.Hour, ATimeStamp.Minute, ATimeStamp.Second, static_cast<int>(ATimeStamp.Fractions));
  // For 1899-12-29 06:00 the day count is -1 and the time 0.25, which gives -1.25, not -0.75.
  return d < 0 ? d - t : d + t;
}

// A blank stamp does not survive the round trip: it converts to 0, and 0 comes back as 1899-12-30
// 00:00, which compares greater than the blank one.
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime AValue) {
  Word y, mo, d, h, mi, s, ms;
  DecodeDateTime(AValue, y, mo, d, h, mi, s, ms);
  TSQLTimeStamp t;
  t.Year = static_cast<SmallInt>(y);
  t.Month = mo;
  t.Day = d;
  t.Hour = h;
  t.Minute = mi;
  t.Second = s;
  t.Fractions = ms;
  return t;
}

AnsiString SQLTimeStampToStr(const AnsiString& Format, const TSQLTimeStamp& ATimeStamp) {
  TDateTime d = SQLTimeStampToDateTime(ATimeStamp);
  return Format.empty() ? DateTimeToStr(d) : FormatDateTime(Format, d);
}

TSQLTimeStamp StrToSQLTimeStamp(const AnsiString& AValue) { return DateTimeToSQLTimeStamp(StrToDateTime(AValue)); }

// Compares the fields as they stand, without encoding them, so blank and out-of-range stamps are
// ordered too.
int SQLTimeStampCompare(const TSQLTimeStamp& A, const TSQLTimeStamp& B) {
  auto cmp = [](long a, long b) { return a < b ? -1 : a > b ? 1 : 0; };
  if (int c = cmp(A.Year, B.Year)) return c;
  if (int c = cmp(A.Month, B.Month)) return c;
  if (int c = cmp(A.Day, B.Day)) return c;
  if (int c = cmp(A.Hour, B.Hour)) return c;
  if (int c = cmp(A.Minute, B.Minute)) return c;
  if (int c = cmp(A.Second, B.Second)) return c;
  return cmp(A.Fractions, B.Fractions);
}
