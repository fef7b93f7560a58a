// The fuzz targets: each takes bytes from outside and drives one parser with them.
// A target may raise the framework's exceptions (bad input gets a clear error); any
// other exception, a sanitizer report or a hang is a finding.
#pragma once

#include "platform/core/types.h"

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
  // The code it drives: paths from the tree's root, or their beginnings, apart by spaces
  // ("platform/data/dataset" stands for dataset.cpp and dataset.h). Where any of them
  // changed, the test command fuzzes the target longer.
  const char* Code = "";
};

const std::vector<TFuzzTarget>& FuzzTargets();

// The framework on the headless back end, started once for the targets that need controls.
void StartFuzzFramework();

// Filter files (.flt) read by the filter builder; a source of their own, as the builder's
// headers and the grid's do not meet in one unit.
void RunFilterFile(const uint8_t* Data, size_t Size);
std::vector<std::string> FilterFileSeeds();

// The targets of the other sources, each with its seeds.
void RunHexText(const uint8_t* Data, size_t Size);
std::vector<std::string> HexTextSeeds();
void RunVariantStream(const uint8_t* Data, size_t Size);
std::vector<std::string> VariantStreamSeeds();
void RunFormVariants(const uint8_t* Data, size_t Size);
std::vector<std::string> FormVariantSeeds();
void RunSmartDates(const uint8_t* Data, size_t Size);
std::vector<std::string> SmartDateSeeds();
void RunDateMasks(const uint8_t* Data, size_t Size);
std::vector<std::string> DateMaskSeeds();
void RunVxStreams(const uint8_t* Data, size_t Size);
std::vector<std::string> VxStreamSeeds();
void RunTitleFilter(const uint8_t* Data, size_t Size);
std::vector<std::string> TitleFilterSeeds();
void RunDataSetFilter(const uint8_t* Data, size_t Size);
std::vector<std::string> DataSetFilterSeeds();
void RunBmp(const uint8_t* Data, size_t Size);
std::vector<std::string> BmpSeeds();
void RunIco(const uint8_t* Data, size_t Size);
std::vector<std::string> IcoSeeds();
void RunJpeg(const uint8_t* Data, size_t Size);
std::vector<std::string> JpegSeeds();
void RunMetafile(const uint8_t* Data, size_t Size);
std::vector<std::string> MetafileSeeds();
void RunCipher(const uint8_t* Data, size_t Size);
std::vector<std::string> CipherSeeds();

// A filter text made from a stored filter, given to the data set's Filter as the data-set
// criteria do. (Not every such text reads: the text of an empty negated group is "NOT ()",
// and a condition whose column is gone has no field name.)
void FeedFilterText(const AnsiString& AText);
