// The small component pack's start-up units: caption constants, a global critical
// section, a 256-entry grey palette, Chinese capital numerals with the binding for
// layered windows, and two global object lists.
#pragma once

#include "platform/core/classes.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/kernel.h"

// CnConsts: set at start-up, released at exit.
extern AnsiString SCnInformation;   // "提示"
extern AnsiString SCnWarning;       // "警告"
extern AnsiString SCnError;         // "错误"
extern AnsiString SCnEnabled;       // "有效"
extern AnsiString SCnDisabled;      // "禁用"
extern AnsiString SCnMsgDlgOK;      // "确认(&O)"
extern AnsiString SCnMsgDlgCancel;  // "取消(&C)"
extern AnsiString SCnUnknownError;  // "未知错误"
extern AnsiString SCnErrorCode;     // "错误代码："

// Initialised at start-up, deleted at exit; nothing enters it.
extern CRITICAL_SECTION CnGlobalSection;
extern bool CnGlobalSectionReady;

// Entry i is (i, i, i); made at start-up, deleted at exit.
extern HPALETTE CnGreyPalette;

// Digits 0 to 9, the units of the places in a group of four digits (ones to thousands)
// and of the groups (currency unit, ten thousand, hundred million).
extern const char* const CnCapitalDigits[10];
extern const char* const CnCapitalPlaceUnits[4];
extern const char* const CnCapitalGroupUnits[3];
// Read at start-up: the application window's extended style, and SetLayeredWindowAttributes
// of the already loaded user library (null when either is missing).
extern LONG_PTR CnAppExStyle;
using TSetLayeredWindowAttributes = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
extern TSetLayeredWindowAttributes CnSetLayeredWindowAttributes;

// Two owning lists made at start-up, and a list filled on demand.
extern TObjectList* CnObjectListA;
extern TObjectList* CnObjectListB;
extern TList* CnOnDemandObjects;

void StartCnConsts();
void FinishCnConsts();
void StartCnCriticalSection();
void FinishCnCriticalSection();
void StartCnGreyPalette();
void FinishCnGreyPalette();
void StartCnCapitals();
void FinishCnCapitals();
void StartCnObjectLists();
void FinishCnObjectLists();
