// Case-insensitive comparison of wide text under a locale, chosen for the platform at
// start-up of UclUnicode, and the unit's loading lock.
#pragma once

#include "auxlibs/ucl/uclsynch.h"

// -1, 0 or 1.
int CompareWideText(const WideString& A, const WideString& B, LCID Locale);
// The comparison of the NT family (the system's wide comparison) and of the 9x family
// (both texts converted to the locale's ANSI code page first).
int CompareWideTextNT(const WideString& A, const WideString& B, LCID Locale);
int CompareWideTextAnsi(const WideString& A, const WideString& B, LCID Locale);
// The locale's default ANSI code page; the system's when the locale gives no number.
UINT LocaleAnsiCodePage(LCID Locale);

// The loading lock: created at start-up, never entered here.
extern TUclCriticalSection* UnicodeLoadLock;

void StartUclUnicode();
void FinishUclUnicode();
