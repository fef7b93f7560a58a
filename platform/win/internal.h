// Internal state of the window manager, shared by its .cpp files only.
#pragma once

#include "platform/win/display.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace wm {

struct TWndClass {
  AnsiString name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wndExtra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr, iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menuName = nullptr;  // an integer resource or a pointer into menuNameText
  AnsiString menuNameText;
  std::vector<uint8_t> extra;
  bool system = false;
  int windows = 0;
};

struct TScrollBarInfo {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, trackPos = 0;
  UINT disabled = 0;    // ESB_DISABLE_ bits
  int pressedPart = 0;  // drawn pressed while tracking
  bool tracking = false;
  bool autoDisabled = false;  // disabled by SIF_DISABLENOSCROLL
  // What a redraw of the window's own bar last drew: a bar set as it stands needs none.
  struct TDrawn {
    bool valid = false;
    RECT rc;
    DWORD style = 0;
    int min = 0, max = 0;
    UINT page = 0;
    int pos = 0, trackPos = 0;
    UINT disabled = 0;
    int pressedPart = 0;
    bool tracking = false;
    bool operator==(const TDrawn&) const = default;
  } drawn;
  TDrawn AsDrawn(const RECT& rc, DWORD style) const {
    return TDrawn{true, rc, style, min, max, page, pos, trackPos, disabled, pressedPart, tracking};
  }
};

struct TWnd {
  HWND hwnd = nullptr;
  TWndClass* cls = nullptr;
  DWORD style = 0, exStyle = 0;
  WNDPROC proc = nullptr;
  HINSTANCE inst = nullptr;
  LONG_PTR userData = 0;
  UINT_PTR id = 0;
  AnsiString text;
  TWnd* parent = nullptr;  // the desktop (or the message root) for top-level windows
  TWnd* owner = nullptr;
  std::vector<TWnd*> children;  // front to back
  RECT rect;                    // in the parent's client coordinates (screen for top-level windows)
  RECT client;                  // in window coordinates (0,0 = the window's top-left)
  std::vector<uint8_t> extra;

  // Painting: the update region in window coordinates (null when empty).
  HRGN update = nullptr;
  bool erase = false, ncPaint = false, internalPaint = false;
  bool captionChanged = false;  // its caption's text is not yet shown while the program is busy
  HDC ownDC = nullptr;
  TSurface* surface = nullptr;  // top-level windows
  std::vector<RECT> dirty;      // surface areas not yet presented, apart from each other

  bool created = false;     // WM_NCCREATE answered
  bool destroying = false;  // DestroyWindow began
  bool dead = false;        // WM_NCDESTROY sent
  bool ncActive = false;
  bool messageOnly = false;

  RECT normalRect;
  POINT minPos{-1, -1}, maxPos{-1, -1};
  bool restoreMaximized = false;

  HRGN windowRgn = nullptr;
  COLORREF layerKey = 0;
  BYTE layerAlpha = 255;
  DWORD layerFlags = 0;

  TScrollBarInfo sb[3];  // SB_HORZ, SB_VERT, SB_CTL
  bool sbCreated = false;
  bool sbControl = false;  // a scroll-bar control, also under a class name of its own
  int sbChain = 0;         // size changes of bars shown or hidden under way, one inside another
  BYTE sbFlips[2] = {};    // how often each bar was shown or hidden within them
  WORD uiState = 0;
  std::vector<std::pair<AnsiString, HANDLE>> props;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
  bool Visible() const { return (style & WS_VISIBLE) != 0; }
};

struct TTimer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
  UINT message = WM_TIMER;
  std::function<void()> internal;  // window-manager timers that are not messages
};

enum TInputKind { ikMove, ikButton, ikWheel, ikKey, ikChar, ikComposition, ikCompositionEnd };
inline bool IsKeyboardInput(TInputKind k) {
  return k == ikKey || k == ikChar || k == ikComposition || k == ikCompositionEnd;
}
struct TInputEvent {
  TInputKind kind = ikMove;
  POINT pt;
  int button = 0;
  bool down = false;
  int delta = 0;
  int vk = 0;
  BYTE ch = 0;
  WideString text;  // composition
  int cursor = 0;
  DWORD time = 0;
  bool cooked = false;
  bool dropped = false;
  bool cooking = false;  // being turned into a message (handlers may peek meanwhile)
  uint64_t serial = 0;
  MSG msg{};
};

struct THook {
  int id = 0;
  HOOKPROC proc = nullptr;
  uintptr_t handle = 0;
  bool removed = false;
};

struct TCaret {
  HWND hwnd = nullptr;
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
  POINT pos;
  int hideCount = 1;
  bool on = false;  // drawn (inverted) right now
};

struct TCursor {
  int standard = 0;
  int width = 0, height = 0, xHot = 0, yHot = 0;
  std::vector<uint32_t> pixels;  // shape for the back ends
  std::vector<uint8_t> andPlane, xorPlane;
  bool shared = false;  // LoadCursor results are never destroyed
  bool icon = false;
};

struct TMonitor {
  RECT rect;
  RECT work;
};

struct TState {
  std::unordered_map<uintptr_t, std::unique_ptr<TWnd>> windows;
  uintptr_t nextHandle = 0x10020;
  TWnd* desktop = nullptr;
  TWnd* messageRoot = nullptr;
  std::vector<std::unique_ptr<TWnd>> graveyard;
  int depth = 0;  // window procedures and hooks running

  std::vector<std::unique_ptr<TWndClass>> classes;
  ATOM nextAtom = 0xC000;

  HWND focus = nullptr, active = nullptr, capture = nullptr;
  bool appActive = false;
  HWND lockedWindow = nullptr;

  // Queue
  std::mutex postLock;
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::deque<TInputEvent> input;
  MSG lastMsg{};
  UINT queueNewBits = 0;
  std::vector<TTimer> timers;
  UINT_PTR nextThreadTimer = 0x7FF0;
  std::function<bool()> idleHandler;
  bool inIdle = false;
  // When a message loop last looked at the queue, and when the last frame shown while none
  // did was (a program busy in one message): times of the clock.
  uint64_t queueLookedAt = 0, busyFrameAt = 0;
  bool inBusyFrame = false;

  std::unordered_map<uintptr_t, std::unique_ptr<THook>> hooks;
  std::vector<THook*> chains[16];  // by id + 1
  uintptr_t nextHook = 0x3000;

  // Keyboard and mouse
  BYTE keys[256] = {};       // as of the last input message taken
  BYTE asyncKeys[256] = {};  // as of now
  // As of the last input event turned into a message: a filtered peek turns every event
  // up to its match, and the messages before it must still see the keys of their time.
  BYTE cookedKeys[256] = {};
  POINT cursorPos{};
  HCURSOR cursor = nullptr;
  int cursorCount = 0;
  RECT cursorClip;
  bool cursorClipped = false;
  HWND hoverWnd = nullptr;  // the window the mouse was last over (for TrackMouseEvent)
  TRACKMOUSEEVENT tracking{};
  bool trackingLeave = false, trackingHover = false;
  uint64_t hoverStart = 0;
  POINT hoverPt{};
  // Double-click detection
  HWND lastClickWnd = nullptr;
  UINT lastClickMsg = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPt{};
  bool lastClickWasDouble = false;
  UINT doubleClickTime = 500;
  UINT caretBlinkTime = 530;
  // The scroll-bar thickness of the non-client metrics (SPI_SETNONCLIENTMETRICS).
  int scrollWidth = 16, scrollHeight = 16;

  TCaret caret;
  std::unordered_map<uintptr_t, std::unique_ptr<TCursor>> cursors;
  uintptr_t nextCursor = 0x50000;

  std::vector<TMonitor> monitors;
  int beepCount = 0;
  DWORD lastError = 0;
  std::vector<AnsiString> registeredMessages;

  TDisplayBackend* backend = nullptr;
};

TState& S();
TDisplayBackend& Backend();

// Windows
TWnd* Wnd(HWND hwnd);     // live windows (not yet WM_NCDESTROY'd), else null
TWnd* AnyWnd(HWND hwnd);  // also the desktop
HWND H(TWnd* w);
bool IsTopLevel(const TWnd* w);
TWnd* TopLevelOf(TWnd* w);
bool IsDescendant(TWnd* ancestor, TWnd* w);  // w inside ancestor (or equal)
bool IsVisibleTree(TWnd* w);                 // visible with all its ancestors
POINT WindowOrigin(TWnd* w);                 // screen position of the window's top-left
POINT ClientOrigin(TWnd* w);                 // screen position of the client's top-left
POINT OriginInTop(TWnd* w);                  // window top-left inside its top-level window
RECT WindowRectScreen(TWnd* w);
void CollectTree(TWnd* w, std::vector<HWND>& out);  // w and its descendants, pre-order

// Messages
LRESULT Send(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallHooks(int id, int code, WPARAM wParam, LPARAM lParam);
bool HasHooks(int id);
void PostInternal(const MSG& msg);
void RemovePostedFor(HWND hwnd);
void KillTimersOf(HWND hwnd);
void SetInternalTimer(HWND hwnd, UINT_PTR id, UINT interval, std::function<void()> fn);
void SetSystemTimer(HWND hwnd, UINT_PTR id, UINT interval);
void KillSystemTimer(HWND hwnd, UINT_PTR id);
uint64_t Now();
struct TDepthGuard {
  TDepthGuard() { ++S().depth; }
  ~TDepthGuard() { --S().depth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
};

// Geometry and non-client area
void NcBorders(DWORD style, DWORD exStyle, bool child, RECT& borders);  // widths of the frame
int CaptionHeight(DWORD style, DWORD exStyle);
void DefaultNcCalcSize(TWnd* w, RECT& rc);  // window rect in, client rect out
LRESULT DefaultNcHitTest(TWnd* w, POINT screen);
void DrawNonClient(TWnd* w, HDC dc);
void DrawCaptionNow(TWnd* w);  // the caption bar alone
void SetWindowPosInternal(TWnd* w, HWND after, int x, int y, int cx, int cy, UINT flags);
void UpdateNcScrollBars(TWnd* w);
void DefaultMinMax(TWnd* w, MINMAXINFO& mmi);  // frame recalculation after the bars changed

// The message trace (trace.cpp). Callers test g_trace first, so that the trace costs one
// branch while it is off.
extern bool g_trace;
void TraceMessage(const char* what, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void TraceHook(int id, int code, WPARAM wParam, LPARAM lParam);
void TraceHookChange(const char* what, int id, uintptr_t handle);
void TraceChange(const char* what, HWND from, HWND to);

// Focus and activation
void ActivateWindow(TWnd* w, WORD how);
void ActivateOtherWindow(TWnd* leaving);
void MoveAwayFrom(TWnd* w, bool destroying);  // focus, capture, activation out of w's tree
void SetFocusInternal(HWND hwnd);
TWnd* MouseTarget(POINT screen, LRESULT& hit);

// Painting
void InvalidateInternal(TWnd* w, HRGN rgnWindowCoords, UINT flags);
void InvalidateWindowArea(TWnd* w, const RECT& rcWindowCoords, UINT flags);
void InvalidateParentArea(TWnd* w, const RECT& rcParentClient);
TWnd* FindPaintWindow(TWnd* filter);
bool DoSyncPaints(TWnd* filter);  // WM_NCPAINT for windows whose frame must be drawn
void ShowBusyFrame();             // what a program busy in one message changed, once a frame
void MarkDirty(TWnd* w, const RECT& rcWindowCoords);
void FlushPresents();
void CreateSurfaceFor(TWnd* w);
void FreePaintState(TWnd* w);
HRGN VisibleRegion(TWnd* w, bool clientArea, bool clipChildren, bool clipSiblings);
bool NeedsPaint(TWnd* w);

// Caret
void CaretHideForPaint(TWnd* w);
void CaretShowAfterPaint(TWnd* w);
void DestroyCaretOf(TWnd* w);

// Scroll bars
TScrollBarInfo* ScrollInfoOf(TWnd* w, int bar, bool create);
bool ScrollBarRect(TWnd* w, int bar, RECT& rc);  // window coordinates of a standard bar
void DrawScrollBar(TWnd* w, HDC dc, int bar, const RECT& rc, bool control);
void TrackScrollBar(TWnd* w, int bar, POINT ptWindow);
void RegisterScrollBarClass();

// Input
void ResetInputState();
HCURSOR StandardCursor(int id);
void CursorSetShape(HCURSOR c);

// Input method
void CookComposition(TInputEvent& e);  // sends the messages itself
bool ImeComposing();
void ImeCommitting();                  // committed text follows: the composition ends
void ImeFocusChanging(HWND newFocus);  // before WM_KILLFOCUS
void ImePlaceMayHaveChanged();         // focus or caret moved
void ImeDefaultHandling(HWND hwnd, UINT msg);
void ImeWindowDestroyed(HWND hwnd);
void ResetIme();

// Monitors and metrics
void EnsureMonitors();
RECT PrimaryWorkArea();
RECT VirtualScreen();

// Clipboard
void ClipboardWindowDestroyed(HWND hwnd);
void ResetClipboard();

// Misc
void SetError(DWORD code);
TWndClass* FindClass(LPCSTR name);
bool StrEqualNoCase(const AnsiString& a, const AnsiString& b);
AnsiString ClassNameArg(LPCSTR name);  // atom names become "#nnn"
void DestroyAllWindows();
void ResetClasses();
void ResetTimersAndHooks();
void ResetPaintState();
void ResetCaretAndCursors();

}  // namespace wm
