// The program's units and their start-up and exit code, like the framework's unit
// initialisation table. A library's unit registers itself from a static object with its
// start-up step; the program starts the registered units once, after the units it
// starts by name, and ends them in reverse at exit. So a program that links a library
// runs its units without naming them.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A unit: its name, its start-up code and its exit code (either may be empty).
struct TUnitEntry {
  const char* Name;
  void (*Initialization)();
  void (*Finalization)();
};

// Where a unit starts: by Step, then by Order within the step.
struct TUnitStep {
  int Step;
  int Order = 0;
};

// Registers a unit while the program is loaded (a static object in the unit's source).
// Units registered with the same step and order start in the order of their names.
class TUnitRegistration {
 public:
  TUnitRegistration(TUnitStep Step, const TUnitEntry& Unit);
};

// BRI_REGISTER_UNIT({7}, {"cxStyles", &Init, &Done}); a name of its own for each, so
// that sources compiled in one batch never clash.
#define BRI_UNIT_CONCAT2(a, b) a##b
#define BRI_UNIT_CONCAT(a, b) BRI_UNIT_CONCAT2(a, b)
#define BRI_REGISTER_UNIT(...) \
  static const TUnitRegistration BRI_UNIT_CONCAT(bri_unit_registration_, __COUNTER__)(__VA_ARGS__)

// Runs the start-up code of every registered unit in step order. Starts nest: only the
// first runs the units and only the matching last finish ends them, in reverse. A unit
// whose start-up raises is not ended; the units started before it are, and the error
// goes on to the caller.
void StartRegisteredUnits();
void FinishRegisteredUnits();

// The names of the registered units in start-up order.
std::vector<std::string> RegisteredUnitNames();
// Told of each unit as it starts (Starting true) and as it ends.
using TRegisteredUnitTrace = std::function<void(const char* Unit, bool Starting)>;
void SetRegisteredUnitTrace(TRegisteredUnitTrace Trace);
