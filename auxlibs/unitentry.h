// A unit of the auxiliary libraries as the program starts and ends it: its name, its
// start-up code and its exit code (either may be empty).
#pragma once

struct TUnitEntry {
  const char* Name;
  void (*Initialization)();
  void (*Finalization)();
};
