// A scratch SQLite database made from a test's own schema.
#pragma once

#include "platform/core/types.h"

namespace testsupport {

// Creates the file and runs the statements (code page 936, separated by ';'); raises
// std::runtime_error with SQLite's message when they fail.
void CreateDatabase(const AnsiString& FileName, const AnsiString& Statements);

}  // namespace testsupport
