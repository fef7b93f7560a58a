// The fuzz targets: each takes bytes from outside and drives one parser with them.
// A target may raise the framework's exceptions (bad input gets a clear error); any
// other exception, a sanitizer report or a hang is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TFuzzTarget {
  const char* Name;
  void (*Run)(const uint8_t* Data, size_t Size);
  // Valid inputs to start from.
  std::vector<std::string> (*Seeds)();
  // Words of the input language the mutations insert.
  std::vector<std::string> Dictionary;
  // The longest input worth trying: texts typed or stored by people are short, files
  // are not.
  size_t MaxLen = 1 << 20;
};

const std::vector<TFuzzTarget>& FuzzTargets();

// The framework on the headless back end, started once for the targets that need controls.
void StartFuzzFramework();

// Filter files (.flt) read by the filter builder; a source of their own, as the builder's
// headers and the grid's do not meet in one unit.
void RunFilterFile(const uint8_t* Data, size_t Size);
std::vector<std::string> FilterFileSeeds();
