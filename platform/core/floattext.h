// Internal to the run-time library: float and currency text with an explicit precision,
// shared by FloatToStrF and Format.
#pragma once

#include "platform/core/sysutils.h"

AnsiString FloatValueText(long double v, TFloatFormat format, int precision, int digits);
AnsiString CurrencyValueText(Currency v, TFloatFormat format, int precision, int digits);
