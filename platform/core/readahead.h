// Files a program will read soon asked of the disk ahead, so that the reading overlaps
// other work.
#pragma once

#include "platform/core/types.h"

// Asks the system to read the file into its cache in the background; a missing file, or
// one too large to be read whole, is left alone. Only a hint: nothing waits for it.
void ReadFileAhead(const AnsiString& FileName);
// The same for a file named as the host names it.
void ReadHostFileAhead(const char* HostFile);
