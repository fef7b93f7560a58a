// The utility library's exception classes and what its base unit reads at start-up.
#pragma once

#include "platform/core/exceptions.h"

BRI_EXCEPTION(EUclError, Exception)
BRI_EXCEPTION(EUclInternalError, EUclError)

// A unit's source revision, registered by address (never copied) in the unit-version
// registry.
struct TUnitVersionInfo {
  const char* SourceLocation;  // the version-control keyword naming the source file
  const char* Revision;        // "$Revision: 3188 $"
  const char* Date;
  const char* LogPath;  // the library's source folder
  const char* Extra;
  void* Data;
};

extern const char* const RsEReplacementChar;  // "Failed to get ANSI replacement character"

// The replacement character of the ANSI code page, read by ReadAnsiDefaultChar.
extern char AnsiReplacementChar;
// Raises EUclInternalError when the code page cannot be asked.
void ReadAnsiDefaultChar();
