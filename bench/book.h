// A program directory holding a contact book of generated contacts, for the benchmarks
// that start the contact book on a large book.
#pragma once

#include "platform/core/sysutils.h"

#include <string>

struct TBenchBook {
  int Contacts = 0;
  unsigned Seed = 1;
  // Every name once (a name drawn twice is drawn again).
  bool UniqueNames = false;
  // A work unit for every contact.
  bool Units = false;
};

// Makes Dir anew with the starter database filled with Book's contacts: names of three
// common characters, two numbers starting with "13" (so the keystroke "1" finds them all),
// a group, and the pinyin the search reads. Returns the database file.
AnsiString MakeBenchBook(const std::string& Dir, const TBenchBook& Book);
