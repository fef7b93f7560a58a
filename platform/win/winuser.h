// The window manager's interface, with the names, signatures and behaviour the callers
// were written against. Text is code page 936 ("A" functions). There is one UI thread:
// its message queue, focus, capture, activation, caret and keyboard state are global.
#pragma once

#include "platform/win/clock.h"
#include "platform/win/messages.h"

#include <memory>

// ---------------------------------------------------------------------------------
// Rectangles and points (pointer forms; the reference forms are in core/types.h)

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rc);
BOOL CopyRect(RECT* dst, const RECT* src);
// Both opposite sides move, so a width changes by twice dx: 0..10 inflated by 2 becomes -2..12, 14
// wide. Negative amounts shrink the rectangle.
BOOL InflateRect(RECT* rc, int dx, int dy);
BOOL OffsetRect(RECT* rc, int dx, int dy);
// Returns FALSE and leaves dst empty when the two do not overlap. {0,0,10,10} with {5,5,20,20}
// gives {5,5,10,10}.
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
// The result has to be one rectangle, so b is cut away only where it spans a completely in one
// direction. {0,0,10,10} less {6,0,20,10} gives {0,0,6,10}; less {6,6,20,20} it stays {0,0,10,10}.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
// Compares coordinates, not areas: two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rc);
// Left and top edges are inside, right and bottom outside, so adjoining rectangles do not both
// claim a point on their shared edge.
BOOL PtInRect(const RECT* rc, POINT pt);

// ---------------------------------------------------------------------------------
// Errors and threads

DWORD GetLastError();
// Clear the code with this before a call whose 0 can be either a valid answer or a failure, such
// as SetWindowLongPtrA; otherwise an old code may be taken for a new one.
void SetLastError(DWORD code);
DWORD GetCurrentThreadId();
// The thread is the return value; the process comes back through the pointer.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
constexpr DWORD ERROR_SUCCESS = 0, ERROR_INVALID_HANDLE = 6, ERROR_NOT_ENOUGH_MEMORY = 8, ERROR_INVALID_PARAMETER = 87,
                ERROR_INVALID_WINDOW_HANDLE = 1400, ERROR_INVALID_HOOK_HANDLE = 1404, ERROR_CLASS_ALREADY_EXISTS = 1410,
                ERROR_CLASS_DOES_NOT_EXIST = 1411, ERROR_CLASS_HAS_WINDOWS = 1412, ERROR_INVALID_INDEX = 1413,
                ERROR_CLIPBOARD_NOT_OPEN = 1418, ERROR_TLW_WITH_WSCHILD = 1406, ERROR_NO_SCROLLBARS = 1447,
                ERROR_INVALID_MONITOR_HANDLE = 1461;

// ---------------------------------------------------------------------------------
// Window classes

ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// A class cannot go while windows of it remain (ERROR_CLASS_HAS_WINDOWS), so destroy those first.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE inst);
BOOL GetClassInfoA(HINSTANCE inst, LPCSTR className, WNDCLASSA* wc);
BOOL GetClassInfoExA(HINSTANCE inst, LPCSTR className, WNDCLASSEXA* wc);
// maxCount is in bytes and includes the terminating zero; a Chinese character in code page 936
// uses two of them.
int GetClassNameA(HWND hwnd, LPSTR name, int maxCount);
// Unlike GetWindowLongA below, this pair really is 32 bits wide, as the DWORD result shows. Read
// pointer-sized class values, such as the window procedure, with the Ptr forms or a 64-bit build
// loses the upper half.
DWORD GetClassLongA(HWND hwnd, int index);
DWORD SetClassLongA(HWND hwnd, int index, LONG value);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
WORD GetClassWord(HWND hwnd, int index);

// ---------------------------------------------------------------------------------
// Windows

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
// The same call with no extended style: exStyle is passed as 0 and the rest goes through in order.
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, inst, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Asks for the visible style on the window and on its ancestors. A window wholly covered by others
// still counts as visible.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
// The result is the earlier state, nonzero if the window was disabled before the call; it does not
// report success.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// True for descendants at any depth, not only direct children; a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsWindowUnicode(HWND hwnd);
// Returns whether the window was visible before, so FALSE after showing a hidden window is not an
// error.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL ShowOwnedPopups(HWND owner, BOOL show);
// Position is in the parent's client coordinates for a child window and in screen coordinates for
// a top-level one. The SWP_NO... flags make the matching arguments ignored.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
BOOL CloseWindow(HWND hwnd);  // minimises, as the name has always meant
BOOL OpenIcon(HWND hwnd);
// Deferred positioning applies each position when the batch ends.
using HDWP = struct HDWP__*;
// Opens a batch. count is a size hint for the list of positions rather than a limit on it.
HDWP BeginDeferWindowPos(int count);
// Go on with the handle returned here, since it may differ from the one passed in. On null the
// batch is lost and must not be given to EndDeferWindowPos.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);

// In screen coordinates and including the frame, unlike GetClientRect.
BOOL GetWindowRect(HWND hwnd, RECT* rc);
// Left and top are 0, so right and bottom are the client width and height. Use ClientToScreen or
// MapWindowPoints to place it on the screen.
BOOL GetClientRect(HWND hwnd, RECT* rc);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
// A null window stands for the screen, and a RECT can be passed as two points. The result packs
// the shift, horizontal in the low word and vertical in the high: from a client origin at (100,50)
// to the screen, (3,4) becomes (103,54) and the result is 50 * 65536 + 100 = 3276900.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
// Goes from the wanted client rectangle to the window rectangle around it. Space for scroll bars
// is not added, even if the style asks for them.
BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);

HWND WindowFromPoint(POINT pt);
// The point is in the parent's client coordinates, whereas WindowFromPoint takes screen
// coordinates.
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT pt);

HWND GetDesktopWindow();
// For a popup window this gives the owner, not a parent; GetAncestor with GA_PARENT does not mix
// the two.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
inline HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetTopWindow(HWND hwnd);
HWND GetLastActivePopup(HWND owner);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
// Visits descendants of the parent, not just its direct children, until the callback returns
// FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// The search begins after childAfter, or at the first child when it is null, so passing the last
// result back in walks through the matches. A null class name or title matches anything.
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
// The 32-bit forms read and write 4 extra bytes at non-negative offsets; for the negative
// indexes they are the pointer-sized forms, so a window procedure is never cut short.
LONG_PTR GetWindowLongA(HWND hwnd, int index);
// value is as wide as a pointer, yet at a non-negative offset only 4 bytes are stored. Offsets 0
// and 4 are thus two separate values, and a 64-bit pointer kept in extra bytes needs
// SetWindowLongPtrA and 8 bytes of room.
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);

// maxCount includes the terminating zero, so a buffer for the whole text needs
// GetWindowTextLengthA plus one byte.
int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount);
int GetWindowTextLengthA(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int InternalGetWindowText(HWND hwnd, LPSTR text, int maxCount);

// The window stores just the handle. Whoever set it removes the property and frees the data before
// the window is gone.
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND hwnd, LPCSTR name);
HANDLE RemovePropA(HWND hwnd, LPCSTR name);

// On success the window system owns the region: the caller must not use or delete it afterwards. A
// null region removes the shape.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
// Copies into a region the caller has already created and still owns.
int GetWindowRgn(HWND hwnd, HRGN rgn);
int GetWindowRgnBox(HWND hwnd, RECT* rc);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
BOOL FlashWindow(HWND hwnd, BOOL invert);

// ---------------------------------------------------------------------------------
// Window procedures and messages

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Use this to pass a message on to the procedure that SetWindowLongPtrA returned when a window was
// subclassed.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            DWORD_PTR* result);
BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message and returns before it is handled, so lParam must not point to the caller's
// local data. SendMessageA returns after handling and may carry such pointers.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Does not wait: FALSE means nothing matched. Filters of 0 and 0 let all messages through, and
// without PM_REMOVE the message stays in the queue.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Waits (see SetIdleHandler and the clock); 0 for WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
// Results from WAIT_OBJECT_0 up name the handle that ended the wait, and WAIT_OBJECT_0 + count
// means input arrived. With 2 handles, 0 and 1 are handles and 2 means there are messages to read.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
constexpr DWORD WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFF;
// Puts character messages in the queue for key messages, so the message loop calls it before
// DispatchMessageA; without it no WM_CHAR follows a key press.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// x is in the low word and y in the high one. Take them out as signed 16-bit values, as a monitor
// left of or above the primary has negative coordinates.
DWORD GetMessagePos();
LONG GetMessageTime();
LPARAM GetMessageExtraInfo();
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
BOOL InSendMessage();
UINT RegisterWindowMessageA(LPCSTR name);

// The unsuffixed names are inline functions rather than macros, so a class may have a member of
// the same name without it being rewritten.
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
inline LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) { return CallWindowProcA(p, h, m, w, l); }
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessageA(h, m, w, l); }
inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessageA(h, m, w, l); }
inline BOOL SendNotifyMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendNotifyMessageA(h, m, w, l); }
inline BOOL PeekMessage(MSG* msg, HWND h, UINT lo, UINT hi, UINT remove) {
  return PeekMessageA(msg, h, lo, hi, remove);
}
inline BOOL GetMessage(MSG* msg, HWND h, UINT lo, UINT hi) { return GetMessageA(msg, h, lo, hi); }
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }

// Hooks (thread hooks of the UI thread; module and thread arguments are accepted and unused).
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Timers
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Takes the same window and id as the timer was set with. A WM_TIMER already in the queue may
// still arrive.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---------------------------------------------------------------------------------
// Focus, activation, capture

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
// Needs no window, as there is one capture for the whole UI thread. The window losing it is told
// by WM_CAPTURECHANGED.
BOOL ReleaseCapture();
HWND GetCapture();
// A request serves once: after WM_MOUSELEAVE or WM_MOUSEHOVER, call it again to get another.
// cbSize must be filled in first.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* tme) { return TrackMouseEvent(tme); }

// ---------------------------------------------------------------------------------
// Keyboard

SHORT GetKeyState(int vk);
// A key that is down sets the top bit, making the SHORT negative, so test for < 0. GetKeyState
// follows the messages taken from the queue; this one asks for the state now.
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(BYTE* state);
BOOL SetKeyboardState(const BYTE* state);
UINT MapVirtualKeyA(UINT code, UINT mapType);
// The low byte is the virtual key and the high byte the shift state: on a US layout 'A' gives
// 0x0141, key 0x41 with Shift. A character with no key gives -1.
SHORT VkKeyScanA(char ch);
int ToAscii(UINT vk, UINT scanCode, const BYTE* keyState, WORD* chars, UINT flags);
UINT GetKBCodePage();

// ---------------------------------------------------------------------------------
// Painting

HDC GetDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
// Pairs with GetDC, GetDCEx and GetWindowDC. A DC from BeginPaint goes back through EndPaint
// instead.
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
// Validates the update region and clips the DC to it. A WM_PAINT handler that neither calls this
// nor validates in some other way keeps being sent WM_PAINT.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Adds to the update region and draws nothing itself; WM_PAINT comes later. A null rectangle means
// the whole client area.
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
int ExcludeUpdateRgn(HDC dc, HWND hwnd);
// Sends WM_PAINT straight to the window procedure, past the queue, and does nothing if the update
// region is empty.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rcUpdate, HRGN rgnUpdate, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rcScroll, const RECT* rcClip, HRGN rgnUpdate, RECT* rcUpdate,
                   UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rcScroll, const RECT* rcClip);
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* rcScroll, const RECT* rcClip, HRGN rgnUpdate, RECT* rcUpdate);
BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);

// ---------------------------------------------------------------------------------
// Scroll bars

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw);
// The caller sets cbSize and fMask first; only the fields named in the mask are filled in.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
BOOL GetScrollBarInfo(HWND hwnd, LONG objectId, SCROLLBARINFO* sbi);
// Whether a bar of this range and page has anything to scroll: the one rule by which
// SetScrollInfo shows, hides or disables a bar, for callers that decide beside it.
bool ScrollRangeNeedsBar(int nMin, int nMax, UINT nPage);

// ---------------------------------------------------------------------------------
// Caret

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
// Takes no window because the caret is shared. A window creates it on gaining focus and destroys
// it on losing focus.
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pt);
BOOL ShowCaret(HWND hwnd);
// Hiding adds up: two HideCaret calls need two ShowCaret calls before the caret is seen again.
BOOL HideCaret(HWND hwnd);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// ---------------------------------------------------------------------------------
// Cursors and icons

HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name);
inline HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) { return LoadCursorA(inst, name); }
// planes: rows of ((width + 15) / 16) * 2 bytes, most significant bit leftmost.
HCURSOR CreateCursor(HINSTANCE inst, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane);
HICON CreateIconIndirect(ICONINFO* info);
// The mask and colour bitmaps put in info are new copies, which the caller must delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DestroyCursor(HCURSOR cursor);
HICON LoadIconA(HINSTANCE inst, LPCSTR name);
inline HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return LoadIconA(inst, name); }
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// DI_NORMAL is DI_MASK and DI_IMAGE together: 1 | 2 = 3.
constexpr UINT DI_MASK = 0x0001, DI_IMAGE = 0x0002, DI_NORMAL = 0x0003, DI_COMPAT = 0x0004, DI_DEFAULTSIZE = 0x0008;
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT step, HBRUSH flicker, UINT flags);
// Named cursors of a module (LoadCursor with an instance) come from this table.
void RegisterCursorResource(LPCSTR name, HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Moves a counter and returns it; the cursor shows while it is 0 or more. Unbalanced calls
// therefore leave it hidden or shown.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(const RECT* rc);
BOOL GetClipCursor(RECT* rc);

// ---------------------------------------------------------------------------------
// Clipboard and global memory

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Call it between OpenClipboard and the first SetClipboardData: it frees the old contents and
// makes the opening window the owner.
BOOL EmptyClipboard();
// Once this succeeds the clipboard owns the memory, and the caller must not free it. After a
// failure it is still the caller's.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The handle still belongs to the clipboard: read or copy it before CloseClipboard, and do not
// free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// Start with 0 and pass back each result to get the next format; 0 ends the list.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
UINT RegisterClipboardFormatA(LPCSTR name);
int GetClipboardFormatNameA(UINT format, LPSTR name, int maxCount);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();
// Gives the first listed format that is present, 0 for an empty clipboard, and -1 when there is
// data but in none of the listed formats.
int GetPriorityClipboardFormat(const UINT* formats, int count);

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block may move, so lock it again for a fresh pointer. On failure the result is null and the
// old block is still there to be freed.
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
// Null means success; on failure the handle itself comes back.
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
// FALSE is also the normal answer when the last lock is released, so it does not by itself mean an
// error.
BOOL GlobalUnlock(HGLOBAL mem);
// May be more than was asked for, so data that needs an exact length must carry its own.
size_t GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID p);
// Ours, not the system's: the bytes of a global memory block as they stand, held for a
// reader that may outlive the block (a transfer to the desktop, a workbook's paste)
// without a copy of them. The block goes on as before: freed, the bytes stay while held;
// grown while held, it moves. Written into while held, the holders see it: taken of
// clipboard data, which nobody writes. Nothing for no block.
struct TGlobalBytes {
  // Keeps the bytes alive. The void type hides what is really held, and copying the record shares
  // the hold, not the bytes.
  std::shared_ptr<const void> Hold;
  // A plain pointer that owns nothing: it is good only while a copy of Hold exists. Null by
  // default, with Size 0.
  const char* Data = nullptr;
  size_t Size = 0;
};
// Keep the returned record itself. Taking just Data from the temporary drops its Hold at the end
// of the statement.
TGlobalBytes ShareGlobalMemory(HANDLE mem);
// Clipboard data comes back as HANDLE; these take it as it is.
inline HGLOBAL GlobalReAlloc(HANDLE mem, size_t bytes, UINT flags) {
  // The cast picks the HGLOBAL overload above; without it this function would call itself without
  // end. The same holds for the wrappers that follow.
  return GlobalReAlloc(static_cast<HGLOBAL>(mem), bytes, flags);
}
inline HGLOBAL GlobalFree(HANDLE mem) { return GlobalFree(static_cast<HGLOBAL>(mem)); }
inline LPVOID GlobalLock(HANDLE mem) { return GlobalLock(static_cast<HGLOBAL>(mem)); }
inline BOOL GlobalUnlock(HANDLE mem) { return GlobalUnlock(static_cast<HGLOBAL>(mem)); }
inline size_t GlobalSize(HANDLE mem) { return GlobalSize(static_cast<HGLOBAL>(mem)); }
inline UINT GlobalFlags(HANDLE mem) { return GlobalFlags(static_cast<HGLOBAL>(mem)); }

// ---------------------------------------------------------------------------------
// System metrics, parameters, monitors, sounds

int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT winIni);
inline BOOL SystemParametersInfo(UINT a, UINT p, PVOID d, UINT w) { return SystemParametersInfoA(a, p, d, w); }
// flags choose the answer when the rectangle touches no monitor: null, the primary one or the
// nearest.
HMONITOR MonitorFromRect(const RECT* rc, DWORD flags);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// cbSize must be set before the call. rcWork leaves out the taskbar, while rcMonitor is the full
// area.
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);
inline BOOL GetMonitorInfo(HMONITOR m, MONITORINFO* i) { return GetMonitorInfoA(m, i); }
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL MessageBeep(UINT type);
BOOL Beep(DWORD frequency, DWORD duration);

// ---------------------------------------------------------------------------------
// Version of the system

constexpr DWORD VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2;
// Five 4-byte fields and 128 characters make 148 bytes, the value dwOSVersionInfoSize needs for
// this plain record.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
// Deriving from the plain record lets its address go to GetVersionExA without a cast. The size
// field must then be that of this record, 148 + 8 = 156, since it alone tells the two apart.
struct OSVERSIONINFOEXA : OSVERSIONINFOA {
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
constexpr BYTE VER_NT_WORKSTATION = 1, VER_NT_DOMAIN_CONTROLLER = 2, VER_NT_SERVER = 3;
// A bit in wSuiteMask, to be tested with & and not with ==.
constexpr WORD VER_SUITE_SINGLEUSERTS = 0x0100;
// The system this host stands in for: Windows NT 6.1, a workstation. FALSE when the
// size field is not that of the record (the extended record is asked for with its own
// size).
BOOL GetVersionExA(OSVERSIONINFOA* info);
inline BOOL GetVersionEx(OSVERSIONINFOA* info) { return GetVersionExA(info); }

// ---------------------------------------------------------------------------------
// Characters of code page 936 text

LPSTR CharNextA(LPCSTR p);
// Needs the start of the text because a second byte can have the same value as a first byte, so
// stepping back cannot be decided from p alone. In B0 A1 41, stepping back from 41 lands on B0,
// not A1.
LPSTR CharPrevA(LPCSTR start, LPCSTR p);
// In place when the argument is a pointer; a character in the low word otherwise.
LPSTR CharUpperA(LPSTR s);
LPSTR CharLowerA(LPSTR s);
// length is in bytes, so a two-byte character counts as two, and no terminating zero is needed.
DWORD CharUpperBuffA(LPSTR s, DWORD length);
DWORD CharLowerBuffA(LPSTR s, DWORD length);
// Sees a single byte, so half of a two-byte character cannot be judged here as the character it
// belongs to.
BOOL IsCharAlphaA(char c);
BOOL IsCharAlphaNumericA(char c);
BOOL IsCharUpperA(char c);
BOOL IsCharLowerA(char c);
// The key's name on the US layout ("Ctrl", "Enter", "F2", "A" ...) from a key message's lParam.
int GetKeyNameTextA(LONG lParam, LPSTR name, int size);

// ---------------------------------------------------------------------------------
// Small relatives of the functions above

BOOL ShowWindowAsync(HWND hwnd, int cmd);
// Separate bits to be combined with |. AW_HIDE selects hiding; without it the window is shown.
constexpr DWORD AW_HOR_POSITIVE = 0x00000001, AW_HOR_NEGATIVE = 0x00000002, AW_VER_POSITIVE = 0x00000004,
                AW_VER_NEGATIVE = 0x00000008, AW_CENTER = 0x00000010, AW_HIDE = 0x00010000, AW_ACTIVATE = 0x00020000,
                AW_SLIDE = 0x00040000, AW_BLEND = 0x00080000;
// Shows or hides at once (there is no animation to wait for).
BOOL AnimateWindow(HWND hwnd, DWORD time, DWORD flags);
BOOL ReplyMessage(LRESULT result);

// ---------------------------------------------------------------------------------
// Aliases under the names without the character-set suffix

inline ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }
inline ATOM RegisterClassEx(const WNDCLASSEXA* wc) { return RegisterClassExA(wc); }
inline BOOL UnregisterClass(LPCSTR n, HINSTANCE i) { return UnregisterClassA(n, i); }
// The instance comes first here but second in UnregisterClass, as in the functions they forward
// to.
inline BOOL GetClassInfo(HINSTANCE i, LPCSTR n, WNDCLASSA* wc) { return GetClassInfoA(i, n, wc); }
inline BOOL GetClassInfoEx(HINSTANCE i, LPCSTR n, WNDCLASSEXA* wc) { return GetClassInfoExA(i, n, wc); }
inline int GetClassName(HWND h, LPSTR n, int c) { return GetClassNameA(h, n, c); }
inline DWORD GetClassLong(HWND h, int i) { return GetClassLongA(h, i); }
inline DWORD SetClassLong(HWND h, int i, LONG v) { return SetClassLongA(h, i, v); }
inline ULONG_PTR GetClassLongPtr(HWND h, int i) { return GetClassLongPtrA(h, i); }
inline ULONG_PTR SetClassLongPtr(HWND h, int i, LONG_PTR v) { return SetClassLongPtrA(h, i, v); }
inline HWND CreateWindowEx(DWORD ex, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                           HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(ex, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
// Keeps the pointer-sized result of GetWindowLongA, so a window procedure read through this name
// stays whole; storing it in a 32-bit variable would cut it.
inline LONG_PTR GetWindowLong(HWND h, int i) { return GetWindowLongA(h, i); }
inline LONG_PTR SetWindowLong(HWND h, int i, LONG_PTR v) { return SetWindowLongA(h, i, v); }
inline LONG_PTR GetWindowLongPtr(HWND h, int i) { return GetWindowLongPtrA(h, i); }
inline LONG_PTR SetWindowLongPtr(HWND h, int i, LONG_PTR v) { return SetWindowLongPtrA(h, i, v); }
inline int GetWindowText(HWND h, LPSTR t, int c) { return GetWindowTextA(h, t, c); }
inline int GetWindowTextLength(HWND h) { return GetWindowTextLengthA(h); }
inline BOOL SetWindowText(HWND h, LPCSTR t) { return SetWindowTextA(h, t); }
inline HWND FindWindow(LPCSTR c, LPCSTR n) { return FindWindowA(c, n); }
inline HWND FindWindowEx(HWND p, HWND a, LPCSTR c, LPCSTR n) { return FindWindowExA(p, a, c, n); }
inline BOOL SetProp(HWND h, LPCSTR n, HANDLE d) { return SetPropA(h, n, d); }
inline HANDLE GetProp(HWND h, LPCSTR n) { return GetPropA(h, n); }
inline HANDLE RemoveProp(HWND h, LPCSTR n) { return RemovePropA(h, n); }
inline BOOL PostThreadMessage(DWORD t, UINT m, WPARAM w, LPARAM l) { return PostThreadMessageA(t, m, w, l); }
inline UINT RegisterWindowMessage(LPCSTR n) { return RegisterWindowMessageA(n); }
inline HHOOK SetWindowsHookEx(int id, HOOKPROC p, HINSTANCE m, DWORD t) { return SetWindowsHookExA(id, p, m, t); }
inline UINT MapVirtualKey(UINT c, UINT t) { return MapVirtualKeyA(c, t); }
inline UINT RegisterClipboardFormat(LPCSTR n) { return RegisterClipboardFormatA(n); }
// Takes const text but returns a non-const pointer, so the caller must itself remember not to
// write through it into a literal.
inline LPSTR CharNext(LPCSTR p) { return CharNextA(p); }
inline LPSTR CharPrev(LPCSTR s, LPCSTR p) { return CharPrevA(s, p); }
inline LPSTR CharUpper(LPSTR s) { return CharUpperA(s); }
inline LPSTR CharLower(LPSTR s) { return CharLowerA(s); }
inline int GetKeyNameText(LONG l, LPSTR n, int s) { return GetKeyNameTextA(l, n, s); }
inline int GetClipboardFormatName(UINT f, LPSTR n, int c) { return GetClipboardFormatNameA(f, n, c); }
