// The starter contact database: tables book and fieldset as the contact book uses them.
#pragma once

#include "platform/core/types.h"

#include <string>

// Creates the database file. Refuses (returns false, with the reason in Error) when
// the file already exists; never overwrites it.
bool CreateStarterDatabase(const AnsiString& FileName, AnsiString& Error);

// The statements that create the tables and fill fieldset, in code page 936.
const char* StarterDatabaseSchema();

// The statements of the earlier mkdb, which declared the remarks MEMO (a column SQLite
// takes digits in for a number); books made by it are still opened.
std::string EarlierStarterDatabaseSchema();

// A database made by other statements (code page 936), as CreateStarterDatabase makes it.
bool CreateDatabase(const AnsiString& FileName, const char* Schema, AnsiString& Error);
