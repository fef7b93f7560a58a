// The painting layer's start (the fonts, the first glyphs and surfaces), apart from its
// header so that a program's entry can begin it first.
#pragma once

// Starts reading the system's font configuration on a thread of its own, so that a
// program's start-up does other work meanwhile; the first font looked up waits for it.
void PrepareFontsAhead();

// Makes ready what the first glyph drawn in each of the start-up's Chinese faces waits
// for: the automatic hinting's survey of the whole face, a few milliseconds each. On the
// thread that draws (a face serves one thread at a time), for a start-up to call where it
// waits anyway, before its first paint.
void PrepareGlyphsAhead();

// Makes ready Count blocks of memory for surfaces of Width by Height pixels or a little
// smaller, their pages brought in (fresh pages cost dearly on their first write): for a
// start-up to call where it waits anyway, before its first window and its double buffer
// are made. The blocks not taken by then are freed by DropSurfacesAhead, or by the next
// call.
void PrepareSurfacesAhead(int Width, int Height, int Count);
void DropSurfacesAhead();
