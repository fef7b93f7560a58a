// What the component library asks of the machine: the screen's colour depth, fields of
// the Windows version record, the user's name, the system's directories and small text
// routines for directory names; and the platform flags one unit sets at start-up.
#pragma once

#include "platform/core/object.h"
#include "platform/core/types.h"

// Where a relative file name is anchored.
BRI_ENUM(TVxPathPrefix, ppWindows, ppSystem, ppProgram, ppFixed)

extern const char* const SVxUnknownUser;  // "(Unknown)"

// Planes times bits per pixel of the display.
Byte ScreenColorDepth();
// From the extended version record by selector: 0 major, 1 minor, 2 platform id,
// 3 build, 4 service-pack major, 5 service-pack minor, 6 suite mask, 7 product type;
// 0 for another selector or a failed query.
int WindowsVersionField(Byte Selector);
Word WindowsMajorVersion();
Word WindowsMinorVersion();
int WindowsSuiteMask();
// The logged-on user's name, or "(Unknown)".
AnsiString CurrentUserName();

// Empty, or spaces only (a tab is not blank).
bool IsBlank(const AnsiString& Text);
// Without leading and trailing blanks and control characters.
AnsiString TrimmedText(const AnsiString& Text);
// The routines are named for the system this library was written for; they work with
// the platform's path delimiter. A blank text gets one appended.
AnsiString AddTrailingBackslash(const AnsiString& Text);
// A blank text comes back unchanged; otherwise one final delimiter goes.
AnsiString RemoveTrailingBackslash(const AnsiString& Text);
// The program's directory, with a final delimiter.
AnsiString AppDirectory();
// Without a final delimiter.
AnsiString SystemDirectoryPath();
AnsiString WindowsDirectoryPath();
// ppFixed gives an empty string.
AnsiString PathForPrefix(TVxPathPrefix Prefix, bool WithBackslash);

// The platform flags; all false until DetectPlatformFlags runs.
extern bool IsWin9x;
extern bool IsWin98OrLater;
extern bool IsWinMe;
extern bool WindowsExtensionPresent;
extern bool IsWinNT;
extern bool IsWin2000;
extern bool IsWin2000Suite2;
extern bool IsWinXP;
extern bool IsWinXPSuite3;
extern bool IsWinXPNotSuite3;
extern bool IsWinXPSuite2;
void DetectPlatformFlags();
