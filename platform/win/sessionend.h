// The end of the user's session as the program learns it from outside: a signal (SIGTERM
// at a logout or a shutdown, SIGHUP when its session or terminal goes, SIGINT), or the
// display gone. Where it comes (a signal handler, Xlib's error handler) only a flag is
// set; the message queue hands it out as WM_QUIT at its next look, from where the program
// ends as a user's close of its main window would. Plain C++ only: the X back end's
// sources, which cannot take the window manager's names, include it too.
#pragma once

// From now on SIGTERM, SIGHUP and SIGINT ask for the session's end instead of killing the
// program, and broken pipes are ignored (IgnoreBrokenPipes).
void CatchSessionEndSignals();
// A write to a reader that is gone (the display's socket after its server ended, a
// session's log) fails with EPIPE for its caller to handle (Xlib's error handler ends the
// session) instead of killing the program with SIGPIPE, which left the book in clear. A
// handler the program set itself is kept.
void IgnoreBrokenPipes();
// Asks for the session's end. Async-signal-safe; any thread; once asked, asking again
// changes nothing.
void RequestSessionEnd();
// Whether the session's end was asked for.
bool SessionEndRequested();
// True once, for the message queue, after the end was asked for.
bool TakeSessionEndNotice();
// A descriptor that turns readable once the end is asked for (and stays so), -1 where none
// could be made: a wait on the desktop watches it, so that a program idle in its wait
// wakes.
int SessionEndFd();
// Forgets a request: a test starts the next program in the same process.
void ResetSessionEnd();
