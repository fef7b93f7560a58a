/*
 * Keeps one process-wide table of units, filled by registrations and sorted only when someone
 * reads it in order. Starting walks the sorted units and pushes each onto the Running list;
 * finishing pops that list, so exit order is what actually started, reversed. A start count shared
 * by both makes nested pairs harmless. The table has no lock.
 */
#include "platform/core/units.h"

#include <algorithm>
#include <cstring>

namespace {

struct TRegisteredUnit {
  TUnitStep Step;
  TUnitEntry Unit;
};

struct TUnitTable {
  std::vector<TRegisteredUnit> Units;
  bool Sorted = true;
  int Starts = 0;
  std::vector<TUnitEntry> Running;  // in start-up order
  TRegisteredUnitTrace Trace;
};

// Built on first use, so registrations from static objects of any translation unit find
// it ready.
TUnitTable& Table() {
  static TUnitTable t;
  return t;
}

const std::vector<TRegisteredUnit>& SortedUnits() {
  TUnitTable& t = Table();
  if (!t.Sorted) {
    std::stable_sort(t.Units.begin(), t.Units.end(), [](const TRegisteredUnit& a, const TRegisteredUnit& b) {
      if (a.Step.Step != b.Step.Step) return a.Step.Step < b.Step.Step;
      if (a.Step.Order != b.Step.Order) return a.Step.Order < b.Step.Order;
      return std::strcmp(a.Unit.Name, b.Unit.Name) < 0;
    });
    t.Sorted = true;
  }
  return t.Units;
}

void EndRunning() {
  TUnitTable& t = Table();
  while (!t.Running.empty()) {
    // The unit is copied and popped before its exit code runs, so a Finalization that throws or
    // re-enters here does not meet it again.
    const TUnitEntry unit = t.Running.back();
    t.Running.pop_back();
    if (t.Trace) t.Trace(unit.Name, false);
    if (unit.Finalization) unit.Finalization();
  }
}

}  // namespace

TUnitRegistration::TUnitRegistration(TUnitStep Step, const TUnitEntry& Unit) {
  TUnitTable& t = Table();
  t.Units.push_back({Step, Unit});
  t.Sorted = false;
}

void StartRegisteredUnits() {
  TUnitTable& t = Table();
  if (t.Starts++ > 0) return;
  try {
    // A copy: a unit's start-up may register another unit.
    const std::vector<TRegisteredUnit> units = SortedUnits();
    // A unit registered during this loop joins the table but is not started by this pass.
    for (const TRegisteredUnit& r : units) {
      if (t.Trace) t.Trace(r.Unit.Name, true);
      if (r.Unit.Initialization) r.Unit.Initialization();
      t.Running.push_back(r.Unit);
    }
  } catch (...) {
    EndRunning();
    // Back to zero so that a later call runs the units again instead of returning early.
    t.Starts = 0;
    throw;
  }
}

void FinishRegisteredUnits() {
  TUnitTable& t = Table();
  // A finish with no start is ignored, which keeps the count from going negative.
  if (t.Starts == 0 || --t.Starts > 0) return;
  EndRunning();
}

std::vector<std::string> RegisteredUnitNames() {
  std::vector<std::string> names;
  for (const TRegisteredUnit& r : SortedUnits()) names.push_back(r.Unit.Name);
  return names;
}

void SetRegisteredUnitTrace(TRegisteredUnitTrace Trace) { Table().Trace = std::move(Trace); }
