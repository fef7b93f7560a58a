// Date routines of the date, time and calendar editors: month stepping, month lengths,
// day and time-of-day parts, smart date words (today, tomorrow, the weekdays, bom, eom,
// with a day offset such as today+3) and the texts of dates.
#pragma once

#include "platform/core/resstr.h"
#include "platform/core/types.h"

// No date at all.
constexpr TDateTime NullDate = -700000;

BRI_RESOURCESTRING(cxSDateToday, "today")
BRI_RESOURCESTRING(cxSDateYesterday, "yesterday")
BRI_RESOURCESTRING(cxSDateTomorrow, "tomorrow")
BRI_RESOURCESTRING(cxSDateSunday, "Sunday")
BRI_RESOURCESTRING(cxSDateMonday, "Monday")
BRI_RESOURCESTRING(cxSDateTuesday, "Tuesday")
BRI_RESOURCESTRING(cxSDateWednesday, "Wednesday")
BRI_RESOURCESTRING(cxSDateThursday, "Thursday")
BRI_RESOURCESTRING(cxSDateFriday, "Friday")
BRI_RESOURCESTRING(cxSDateSaturday, "Saturday")
BRI_RESOURCESTRING(cxSDateFirst, "first")
BRI_RESOURCESTRING(cxSDateSecond, "second")
BRI_RESOURCESTRING(cxSDateThird, "third")
BRI_RESOURCESTRING(cxSDateFourth, "fourth")
BRI_RESOURCESTRING(cxSDateFifth, "fifth")
BRI_RESOURCESTRING(cxSDateSixth, "sixth")
BRI_RESOURCESTRING(cxSDateSeventh, "seventh")
BRI_RESOURCESTRING(cxSDateBOM, "bom")
BRI_RESOURCESTRING(cxSDateEOM, "eom")
BRI_RESOURCESTRING(cxSDateNow, "now")

constexpr int cxSmartDateWordCount = 20;

void StepMonthBack(Word& Year, Word& Month);
void StepMonthForward(Word& Year, Word& Month);
// Adds Delta months; answers the whole years in Delta.
int ShiftMonth(Word& Year, Word& Month, int Delta);
// The year for part 0, the month for part 1, the day otherwise.
Word GetDatePart(int Part, TDateTime Date);
bool IsGregorianLeapYear(int Year);
int DaysInMonth(int Year, int Month);
int ClampDayToMonth(int Year, int Month, int Day);
// Whole days; a value a hair below a whole day counts as that day.
int64_t DateTimeDayNumber(TDateTime Value);
TDateTime GetTimeOfDay(TDateTime Value);

// The smart date words of the translating loader, indexed 0 (today) to 19 (now).
void LoadSmartDateWords();
const AnsiString& SmartDateWord(int Index);
// Makes a regular-expression date mask also take one smart word with an optional day
// offset; "now" only when WithNow is set.
void AddSmartDateWords(AnsiString& Mask, bool WithNow);
// A text that no smart word begins is offered here when it is set; unset in this system.
extern bool (*cxSmartDateConversionHook)(const AnsiString& Text, TDateTime& Date);
bool SmartDateWordToDate(const AnsiString& Text, TDateTime& Date);
bool SmartTextToDate(const AnsiString& Text, TDateTime& Date);

AnsiString DateTimeToLocaleText(TDateTime Value);
void DateTimeToEditText(bool Masked, bool WithTime, AnsiString& Text, TDateTime Value);
bool TextToDateTimeOrNull(const AnsiString& Text, bool LocaleConversion, TDateTime& Date);

// The unit's exit code: releases the words.
void cxDateUtilsFinalization();
