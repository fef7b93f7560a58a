// The fonts' start, apart from the painting layer's header so that a program's entry can
// begin it first.
#pragma once

// Starts reading the system's font configuration on a thread of its own, so that a
// program's start-up does other work meanwhile; the first font looked up waits for it.
void PrepareFontsAhead();
