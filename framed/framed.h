// The framed-control library's start-up: its classes registered for form resources, the
// glyph bitmaps of the standard button kinds, and the library's process-wide values.
#pragma once

// The program calls it once at start, after the platform's classes; later calls do nothing.
void RegisterFramedClasses();
// The library's exit, the start-up's effects undone in reverse order (the program calls
// it once when it ends).
void FinishFramedUnits();
