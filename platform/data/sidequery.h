// A query read apart from the program's connections: on a read-only connection of its
// own, from any thread, so that a start-up can read one list while it does other work.
#pragma once

#include "platform/core/types.h"

#include <vector>

// The first column of every row of Sql (the system's statement form, without '+' between
// names) run on FileName, each as a data set's AsString gives text: code page 936 text,
// empty for Null. False, with Texts empty, when the file does not open, the statement does
// not run to its end, or a value is other than text or Null (the caller then reads it
// through its data set as before).
bool ReadTextColumnApart(const AnsiString& FileName, const AnsiString& Sql, std::vector<AnsiString>& Texts);
