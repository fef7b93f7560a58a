// Module paths and file version resources, and the names of a version resource's strings.
#pragma once

#include "platform/shell/kernel.h"
#include "platform/shell/ole.h"

// The module's file name (null: the program's own).
AnsiString ModuleFileName(HMODULE Module);
// The fixed part of the file's version resource: false, Info untouched, when the file has
// none or its root block is not exactly the fixed record.
bool ReadFixedVersionInfo(const AnsiString& FileName, VS_FIXEDFILEINFO& Info);

// "Comments" ... "PrivateBuild", the predefined string names of a version resource.
extern const char* const VersionKeyNames[12];
