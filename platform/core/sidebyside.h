// Work on large pieces of memory split into parts that a few helper threads take side by
// side.
#pragma once

#include <functional>

// Runs Part(0) .. Part(Count - 1), each once, and returns when all are done. This thread
// takes parts too, and every part no helper has taken by then: a busy machine whose
// helpers wait for a core costs no more than doing it all here. Parts must not touch the
// same memory nor throw. A caller that comes while another runs does all its parts itself.
void RunPartsSideBySide(int Count, const std::function<void(int)>& Part);

// Starts the helpers, for a caller that waits anyway: the first work run side by side
// (a start-up's, after the rows it waited for) does not wait for their threads to start.
void PrepareSideHelpers();

// The processors this process may run on (a program started pinned to two of eight
// has two), at least 1: threads beyond them only wait for one another. While the start
// is held to a few (below), still all of them.
unsigned UsableCores();

// This thread, and the threads started after, run on kStartUpCores of the processors
// until EndStartUpCores gives every thread of the process all of them again. The start's
// work leaves no more than that busy for long: on more, its threads ran at once and each
// ran slower for it (faults, flushes and memory shared), a quarter more processor time
// on eight for no earlier paint. Nothing where the process has no more than that.
constexpr unsigned kStartUpCores = 3;
void HoldStartUpCores();
void EndStartUpCores();

// Rows [Top, Bottom) of a picture cut into kRowParts parts of about the same height, run
// side by side as above: Rows(part, top, bottom) for each.
constexpr int kRowParts = 16;
void RunRowsSideBySide(int Top, int Bottom, const std::function<void(int Part, int Top, int Bottom)>& Rows);
