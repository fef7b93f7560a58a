// What a user does, fed in by the display back ends and by tests, and the hooks that let
// a test drive nested message loops.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/win/winuser.h"

#include <functional>

// Input in screen coordinates. The events queue up and become messages when the message
// loop takes them, so a handler's SetCapture already routes the next event.
void InjectMouseMove(int x, int y);
// button: VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
void InjectMouseButton(int button, bool down);
// delta: 120 per notch, positive away from the user.
void InjectMouseWheel(int delta);
void InjectKey(int vk, bool down);
// Typed or composed text: each character reaches the focus window as WM_CHAR in code
// page 936 (lead byte, then trail byte for a double-byte character). A line break arrives
// as one carriage return; a character without a code page 936 form as '?'.
void InjectText(const WideString& text);
// The input method's composition (platform/win/imm.h): the text being composed, with the
// cursor in it (UTF-16 units), reaches the focus window as WM_IME_STARTCOMPOSITION and
// WM_IME_COMPOSITION; an empty text or the end takes it away (WM_IME_ENDCOMPOSITION).
// Committed text follows as InjectText, which ends the composition first. While a
// composition is open, key presses reach the window as VK_PROCESSKEY.
void InjectComposition(const WideString& text, int cursor);
void InjectCompositionEnd();
// The desktop moved activation away from all our windows, or back to one of them.
void InjectAppDeactivated();
void InjectActivate(HWND hwnd);

// Called when GetMessage or WaitMessage finds nothing to do; returns whether it did
// something (injected input, posted a message, moved the clock). With the manual clock a
// loop with nothing to do and an idle handler that did nothing raises
// EMessageLoopStalled instead of waiting forever.
void SetIdleHandler(std::function<bool()> handler);
BRI_EXCEPTION(EMessageLoopStalled, EInvalidOperation)

// Dispatches every message that is waiting (translating keys) without waiting; returns
// how many there were.
int ProcessPendingMessages();

// MessageBeep and Beep calls since the last reset.
int GetMessageBeepCount();

// Back to the start: windows destroyed, queue, timers, hooks, caret, clipboard, keys,
// cursor, screens, idle handler and beep count cleared; application classes unregistered.
void ResetWindowManager();
