// The auxiliary libraries' units as the program starts and ends them: the utility units,
// the component library, the message-extension library and the small component pack,
// each family in its own order; the exit runs in reverse. Starts nest: only the first
// start runs the units and only the matching last finish ends them.
#pragma once

#include <functional>
#include <string>
#include <vector>

void StartAuxiliaryUnits();
void FinishAuxiliaryUnits();

// Told of each unit as it starts (Starting true) and as it ends.
using TUnitTrace = std::function<void(const char* Unit, bool Starting)>;
void SetUnitTrace(TUnitTrace Trace);
// The names of every unit, in start-up order.
std::vector<std::string> AuxiliaryUnitNames();
