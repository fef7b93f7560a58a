// A statement stepped to its end (or a number of rows) with every column read as text,
// as the benchmarks measure SQLite's own time.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>

// Answers the rows; bytes grows by the size of every text read. At most MaxRows rows.
inline int64_t StepAsText(sqlite3_stmt* st, size_t& bytes, int64_t MaxRows) {
  int64_t rows = 0;
  const int n = sqlite3_column_count(st);
  while (rows < MaxRows && sqlite3_step(st) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) {
      sqlite3_column_text(st, i);
      bytes += static_cast<size_t>(sqlite3_column_bytes(st, i));
    }
    ++rows;
  }
  return rows;
}

inline int64_t StepAllAsText(sqlite3_stmt* st, size_t& bytes) { return StepAsText(st, bytes, INT64_MAX); }
