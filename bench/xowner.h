// Who owns the desktop's clipboard, asked of the X server without the platform's headers
// (Xlib's names clash with them).
#pragma once

// The window that owns the clipboard (or another selection) of the X server DISPLAY
// names (0: none, or no server).
unsigned long ClipboardOwner(const char* Selection = "CLIPBOARD");
