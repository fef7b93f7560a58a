// SQL time stamps (TSQLTimeStamp) and their custom variant type, as the framework's
// SqlTimSt unit has them.
#pragma once

#include "platform/core/sysutils.h"
#include "platform/core/variant.h"

struct TSQLTimeStamp {
  SmallInt Year;
  Word Month;
  Word Day;
  Word Hour;
  Word Minute;
  Word Second;
  LongWord Fractions;  // milliseconds
};
static_assert(sizeof(TSQLTimeStamp) == 16);

// All fields zero: no time stamp, which stands for the date-time 0.
extern const TSQLTimeStamp NullSQLTimeStamp;

// The type code of SQL time-stamp variants (registered on first use).
TVarType VarSQLTimeStamp();
bool VarIsSQLTimeStamp(const Variant& V);
Variant VarSQLTimeStampCreate(const TSQLTimeStamp& ATimeStamp);
Variant VarSQLTimeStampCreate(TDateTime AValue);
Variant VarSQLTimeStampCreate(const AnsiString& AValue);
// A date-time, a number, a text of a date-time or a time-stamp variant as a time stamp;
// EVariantError when the value does not convert.
TSQLTimeStamp VarToSQLTimeStamp(const Variant& V);

// Raises EConvertError "Invalid argument to date encode" / "... time encode" for fields
// out of range (a Fractions of 1000 or more among them); NullSQLTimeStamp gives 0.
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& ATimeStamp);
bool TrySQLTimeStampToDateTime(const TSQLTimeStamp& ATimeStamp, TDateTime& AValue);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime AValue);
// An empty format gives the date-time's DateTimeToStr text, otherwise FormatDateTime.
AnsiString SQLTimeStampToStr(const AnsiString& Format, const TSQLTimeStamp& ATimeStamp);
// Raises EConvertError "'%s' is not a valid date and time".
TSQLTimeStamp StrToSQLTimeStamp(const AnsiString& AValue);
// -1, 0, 1 by the first field that differs: year, month, day, hour, minute, second,
// fractions.
int SQLTimeStampCompare(const TSQLTimeStamp& A, const TSQLTimeStamp& B);
