// The input method as windows meet it. While the user composes, the focus window gets
// WM_IME_STARTCOMPOSITION, a WM_IME_COMPOSITION for every change of the text being
// composed and WM_IME_ENDCOMPOSITION; it reads the text with ImmGetCompositionString. A
// window that does not draw the composition passes the messages to DefWindowProc, and the
// composition is shown in a small window of its own at the place the window asked for,
// at its caret, or at its top-left corner. The committed text arrives as WM_CHAR. Every
// window has a context of its own (the places it asked for stay with it).
#pragma once

#include "platform/win/winuser.h"

BRI_DECLARE_HANDLE(HIMC);

constexpr DWORD GCS_COMPREADSTR = 0x0001, GCS_COMPSTR = 0x0008, GCS_COMPATTR = 0x0010, GCS_CURSORPOS = 0x0080,
                GCS_DELTASTART = 0x0100, GCS_RESULTSTR = 0x0800;
constexpr BYTE ATTR_INPUT = 0, ATTR_TARGET_CONVERTED = 1, ATTR_CONVERTED = 2;
constexpr DWORD CFS_DEFAULT = 0x0000, CFS_RECT = 0x0001, CFS_POINT = 0x0002, CFS_FORCE_POSITION = 0x0020,
                CFS_CANDIDATEPOS = 0x0040, CFS_EXCLUDE = 0x0080;
constexpr DWORD NI_COMPOSITIONSTR = 0x0015, CPS_COMPLETE = 0x0001, CPS_CANCEL = 0x0004;
constexpr DWORD IACE_CHILDREN = 0x0001, IACE_DEFAULT = 0x0010, IACE_IGNORENOCONTEXT = 0x0020;
constexpr LONG IMM_ERROR_NODATA = -1, IMM_ERROR_GENERAL = -2;

struct COMPOSITIONFORM {
  DWORD dwStyle = CFS_DEFAULT;
  POINT ptCurrentPos;  // client coordinates of the window
  RECT rcArea;
};

struct CANDIDATEFORM {
  DWORD dwIndex = 0;
  DWORD dwStyle = CFS_DEFAULT;
  POINT ptCurrentPos;  // client coordinates of the window
  RECT rcArea;         // CFS_EXCLUDE: what the candidate list must not cover
};

// Null for a window whose context was taken away (ImmAssociateContext with null).
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);
// Null takes the window's context away (no composition reaches it); the window's own
// context gives it back. Returns the context it had.
HIMC ImmAssociateContext(HWND hwnd, HIMC himc);
// IACE_DEFAULT gives the window its own context back; otherwise as ImmAssociateContext.
BOOL ImmAssociateContextEx(HWND hwnd, HIMC himc, DWORD flags);
// GCS_COMPSTR, GCS_COMPATTR (one attribute a character unit), GCS_CURSORPOS (in
// characters of the A or W form), GCS_RESULTSTR (always empty: the result comes as
// WM_CHAR). The size in bytes, or IMM_ERROR_NODATA for a context that is not composing.
LONG ImmGetCompositionStringA(HIMC himc, DWORD index, void* buf, DWORD bufLen);
LONG ImmGetCompositionStringW(HIMC himc, DWORD index, void* buf, DWORD bufLen);
BOOL ImmSetCompositionWindow(HIMC himc, const COMPOSITIONFORM* form);
BOOL ImmGetCompositionWindow(HIMC himc, COMPOSITIONFORM* form);
BOOL ImmSetCandidateWindow(HIMC himc, const CANDIDATEFORM* form);
BOOL ImmGetCandidateWindow(HIMC himc, DWORD index, CANDIDATEFORM* form);
// NI_COMPOSITIONSTR with CPS_CANCEL or CPS_COMPLETE ends the composition; the input method
// drops it (it has no way to hand the text over before the end).
BOOL ImmNotifyIME(HIMC himc, DWORD action, DWORD index, DWORD value);
// The window that shows compositions for windows that do not draw them (null while none).
HWND ImmGetDefaultIMEWnd(HWND hwnd);
