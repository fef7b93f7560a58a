// Binary-coded decimal numbers of up to 64 digits (TBcd) and their custom variant type,
// as the framework's FMTBcd unit has them.
//
// A TBcd holds Precision decimal digits as nibbles of Fraction, the first digit in the
// high nibble of Fraction[0]; the last Places of them are decimals. SignSpecialPlaces
// carries the sign in bit 7 and Places in bits 0..5.
#pragma once

#include "platform/core/sysutils.h"
#include "platform/core/variant.h"

struct TBcd {
  Byte Precision;
  Byte SignSpecialPlaces;
  Byte Fraction[32];
};
static_assert(sizeof(TBcd) == 34);

constexpr int MaxFMTBcdFractionSize = 64;

// "'%s' is not a valid BCD value", "BCD overflow".
BRI_EXCEPTION(EBcdException, Exception)
BRI_EXCEPTION(EBcdOverflowException, EBcdException)

// Zero.
extern const TBcd NullBcd;

// The type code of FMTBcd variants (registered on first use).
TVarType VarFMTBcd();
bool VarIsFMTBcd(const Variant& V);
Variant VarFMTBcdCreate(const TBcd& ABcd);
Variant VarFMTBcdCreate(const AnsiString& AValue);
Variant VarFMTBcdCreate(double AValue);
// Any number, text of a number, Boolean or FMTBcd variant as a TBcd; EVariantError when
// the value does not convert.
TBcd VarToBcd(const Variant& V);

// -1, 0 or 1 by value: 1.50 equals 1.5, -0 equals 0.
int BcdCompare(const TBcd& A, const TBcd& B);
bool IsBcdNegative(const TBcd& ABcd);
int BcdPrecision(const TBcd& ABcd);  // significant digits before and after the point
int BcdScale(const TBcd& ABcd);      // decimals

// Text with the locale's decimal separator, no exponent, no trailing decimal zeros.
AnsiString BcdToStr(const TBcd& ABcd);
// ffGeneral: as BcdToStr when Precision is 0 or covers the digits, else rounded to
// Precision significant digits. ffFixed and ffNumber (thousands separated): Digits
// decimals, rounded half away from zero.
AnsiString BcdToStrF(const TBcd& ABcd, TFloatFormat Format, int Precision, int Digits);
// "[blanks][sign]digits[separator digits][E[sign]digits][blanks]", with either the
// locale's separator or ".". Raises EBcdException "'%s' is not a valid BCD value", or
// EBcdOverflowException "BCD overflow" beyond 64 digits.
TBcd StrToBcd(const AnsiString& AValue);
bool TryStrToBcd(const AnsiString& AValue, TBcd& ABcd);

// A double by its 15 significant digits, as its text shows it; EBcdOverflowException
// for infinities, NaN and magnitudes beyond 64 digits.
TBcd DoubleToBcd(double AValue);
double BcdToDouble(const TBcd& ABcd);
TBcd IntegerToBcd(int64_t AValue);
// The value rounded half away from zero; EBcdOverflowException outside the Int64 range.
int64_t BcdToInt64(const TBcd& ABcd);
TBcd CurrToBcd(Currency AValue);
// False when the value does not fit a Currency (it is rounded to four decimals).
bool BCDToCurr(const TBcd& ABcd, Currency& AValue);
