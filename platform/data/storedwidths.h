// The widest stored text of a field over the records a data set shows, as a grid's fit
// asks it: each value measured once while it lasts, its width kept with the storage.
#pragma once

#include "platform/data/db.h"

#include <cstdint>
#include <functional>
#include <utility>

// The widest of Measure over the field's stored texts ("" for Null) in every visible
// record (-1 when there is none), the widths kept with the shared storage under Key (see
// TSharedColumn::TextWidths). False when the records' values are not kept so. Advances
// (may be null) as in TSharedColumn::MeasureTexts.
bool WidestStoredText(const TDataSet& DataSet, const TField* Field, const std::pair<const void*, int64_t>& Key,
                      const std::function<int(const char*, size_t)>& Measure, int& Widest,
                      TCharAdvances* Advances = nullptr);
