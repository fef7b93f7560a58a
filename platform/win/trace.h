// The message trace: every message sent, posted and dispatched, every hook called, set and
// removed, every change of focus, capture and activation, one line each on stderr,
// indented by how deep in window procedures it happens. Off unless the environment says
// BRISQUELL_TRACE=1 when the program starts; off, it costs one branch per event.
#pragma once

// Switches the trace on or off (a test, a debugging session).
void SetMessageTrace(bool On);
bool MessageTraceOn();
