// The fonts' start, apart from the painting layer's header so that a program's entry can
// begin it first.
#pragma once

// Starts reading the system's font configuration on a thread of its own, so that a
// program's start-up does other work meanwhile; the first font looked up waits for it.
void PrepareFontsAhead();

// Makes ready what the first glyph drawn in each of the start-up's Chinese faces waits
// for: the automatic hinting's survey of the whole face, a few milliseconds each. On the
// thread that draws (a face serves one thread at a time), for a start-up to call where it
// waits anyway, before its first paint.
void PrepareGlyphsAhead();
