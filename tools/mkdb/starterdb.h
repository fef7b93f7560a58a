// The starter contact database: tables book and fieldset as the contact book uses them.
#pragma once

#include "platform/core/types.h"

// Creates the database file. Refuses (returns false, with the reason in Error) when
// the file already exists; never overwrites it.
bool CreateStarterDatabase(const AnsiString& FileName, AnsiString& Error);

// The statements that create the tables and fill fieldset, in code page 936.
const char* StarterDatabaseSchema();
