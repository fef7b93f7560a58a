/*
 * Runs the library units family by family and records each one started, so that the finish can
 * unwind exactly those in reverse. A counter shared by both calls makes nested starts harmless.
 */
#include "auxlibs/startup/auxunits.h"

#include "auxlibs/cn/cnunits.h"
#include "auxlibs/mx/mxcomctrls.h"
#include "auxlibs/mx/mxunits.h"
#include "auxlibs/ucl/uclunits.h"
#include "auxlibs/vx/vxunits.h"

#include <span>

namespace {

int g_starts = 0;
std::vector<const TUnitEntry*> g_running;  // in start-up order
TUnitTrace g_trace;

const std::span<const TUnitEntry> kFamilies[] = {UclUnits, VxUnits, MxUnits, CnUnits};

}  // namespace

void StartAuxiliaryUnits() {
  if (g_starts++ > 0) return;
  PrepareUclUnits();
  RegisterVxClasses();
  RegisterMxClasses();
  for (std::span<const TUnitEntry> family : kFamilies)
    for (const TUnitEntry& unit : family) {
      if (g_trace) g_trace(unit.Name, true);
      if (unit.Initialization) unit.Initialization();
      // Recorded only after its initialization returns, so a unit that raises there is never
      // finalized, while those before it still are.
      g_running.push_back(&unit);
    }
}

void FinishAuxiliaryUnits() {
  // A finish without a start does nothing.
  if (g_starts == 0 || --g_starts > 0) return;
  while (!g_running.empty()) {
    const TUnitEntry* unit = g_running.back();
    // Removed first, so a finalization that raises is not run twice.
    g_running.pop_back();
    if (g_trace) g_trace(unit->Name, false);
    if (unit->Finalization) unit->Finalization();
  }
}

void SetUnitTrace(TUnitTrace Trace) { g_trace = std::move(Trace); }

std::vector<std::string> AuxiliaryUnitNames() {
  std::vector<std::string> names;
  for (std::span<const TUnitEntry> family : kFamilies)
    for (const TUnitEntry& unit : family) names.push_back(unit.Name);
  return names;
}
