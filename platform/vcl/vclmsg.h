// The framework's messages: the message record handed to controls, its typed views,
// and the component notifications (CM_) and reflected notifications (CN_) with the
// framework's numbers.
#pragma once

#include "platform/core/types.h"
#include "platform/win/messages.h"

// All four fields start at zero, so a record whose Result nobody sets carries 0. The accessors
// compute from WParam and LParam at each call, so a write to either field shows at once in every
// view of the same record.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  // Takes bits 0 to 15, and WParamHi bits 16 to 31: 0x00030010 gives 0x0010 and 0x0003. In a
  // 64-bit build the upper half is ignored.
  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  // LParam is signed, so it is cast to an unsigned type of the same width before splitting; the
  // bits stay as they are, and -1 gives 0xFFFF from both halves.
  WORD LParamLo() const { return LOWORD(static_cast<uintptr_t>(LParam)); }
  WORD LParamHi() const { return HIWORD(static_cast<uintptr_t>(LParam)); }
};

inline TMessage MakeMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) {
  TMessage m;
  m.Msg = msg;
  m.WParam = w;
  m.LParam = l;
  return m;
}

// Typed views of a message (the framework's message records). They add no data, so a
// TMessage& is viewed as one with static_cast.
struct TWMMouse : TMessage {
  WPARAM Keys() const { return WParam; }
  // Coordinates are sign-extended, because a point can lie left of or above the origin, for
  // instance while the mouse is captured. LParam 0x0014FFF6 reads as x = -10, y = 20; a plain
  // LParamLo would give 65526.
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
  TPoint Pos() const { return {XPos(), YPos()}; }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMMouseMove = TWMMouse;
using TWMNCHitMessage = TWMMouse;

struct TWMMouseWheel : TMessage {
  WORD Keys() const { return WParamLo(); }
  // The cast to SHORT keeps the direction: a high word of 0xFF88 is -120, one notch toward the
  // user, where the bare word would read 65416.
  SHORT WheelDelta() const { return static_cast<SHORT>(WParamHi()); }
  // For WM_MOUSEWHEEL Windows gives this point in screen coordinates, unlike the client
  // coordinates of the button and move messages.
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TWMKey : TMessage {
  WORD CharCode() const { return static_cast<WORD>(WParam); }
  // Replaces the whole WParam, not just its low word, so later readers of the same record see the
  // new code with the upper bits cleared.
  void SetCharCode(WORD c) { WParam = c; }
  // The low 32 bits hold all that Windows packs here (repeat count, scan code, flags), so
  // narrowing a 64-bit LParam loses nothing.
  LONG KeyData() const { return static_cast<LONG>(LParam); }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;
using TCMChildKey = TWMKey;

struct TWMPaint : TMessage {
  // Can be null for a WM_PAINT that comes from Windows; the handler then has to obtain a DC with
  // BeginPaint.
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};
using TWMEraseBkgnd = TWMPaint;
using TWMPrintClient = TWMPaint;

struct TWMSize : TMessage {
  UINT SizeType() const { return static_cast<UINT>(WParam); }
  // Sizes stay unsigned, unlike positions: LParam 0x02580320 gives width 800 and height 600.
  WORD Width() const { return LParamLo(); }
  WORD Height() const { return LParamHi(); }
};

struct TWMMove : TMessage {
  // Signed, since a window may sit at negative coordinates, such as on a monitor left of the
  // primary one.
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
};

struct TWMSetFocus : TMessage {
  // This is the other window in the change: the one losing focus in WM_SETFOCUS, the one gaining
  // it in WM_KILLFOCUS. It may be null.
  HWND FocusedWnd() const { return reinterpret_cast<HWND>(WParam); }
};
using TWMKillFocus = TWMSetFocus;

struct TWMCommand : TMessage {
  WORD ItemID() const { return WParamLo(); }
  WORD NotifyCode() const { return WParamHi(); }
  // Null when the command comes from a menu or an accelerator, so test it before use.
  HWND Ctl() const { return reinterpret_cast<HWND>(LParam); }
};

struct TWMNotify : TMessage {
  int IDCtrl() const { return static_cast<int>(WParam); }
  // Points at the sender's structure, often the head of a larger one chosen by the notification
  // code. It is valid only while the message is being handled.
  NMHDR* NMHdr() const { return reinterpret_cast<NMHDR*>(LParam); }
};

struct TWMScroll : TMessage {
  SHORT ScrollCode() const { return static_cast<SHORT>(WParamLo()); }
  // Holds a position only for the thumb codes, and only 16 bits of it, so the range is -32768 to
  // 32767.
  SHORT Pos() const { return static_cast<SHORT>(WParamHi()); }
  // Null when the message comes from the window's own standard scroll bar rather than a scroll bar
  // control.
  HWND ScrollBar() const { return reinterpret_cast<HWND>(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMNCHitTest : TMessage {
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
  TPoint Pos() const { return {XPos(), YPos()}; }
};

struct TWMSetCursor : TMessage {
  HWND CursorWnd() const { return reinterpret_cast<HWND>(WParam); }
  // Signed because some hit-test codes are negative: a low word of 0xFFFE must compare equal to
  // HTERROR, which is -2.
  SHORT HitTest() const { return static_cast<SHORT>(LParamLo()); }
  WORD MouseMsg() const { return LParamHi(); }
};

using TWMGetDlgCode = TMessage;
using TWMNoParams = TMessage;
using TWMCancelMode = TMessage;
using TWMDestroy = TMessage;

struct TWMTimer : TMessage {
  // Returned at full pointer width, so an identifier made from an address survives in a 64-bit
  // build.
  UINT_PTR TimerID() const { return WParam; }
};

struct TWMWindowPosMsg : TMessage {
  // During WM_WINDOWPOSCHANGING, writing through this pointer alters the coming move or size; by
  // WM_WINDOWPOSCHANGED the change is already made.
  WINDOWPOS* WindowPos() const { return reinterpret_cast<WINDOWPOS*>(LParam); }
};
using TWMWindowPosChanged = TWMWindowPosMsg;
using TWMWindowPosChanging = TWMWindowPosMsg;

struct TWMNCCalcSize : TMessage {
  BOOL CalcValidRects() const { return static_cast<BOOL>(WParam); }
  // Valid only when CalcValidRects is true. Otherwise LParam points to a single RECT, and reading
  // past the first rectangle would run beyond it.
  NCCALCSIZE_PARAMS* CalcSize_Params() const { return reinterpret_cast<NCCALCSIZE_PARAMS*>(LParam); }
};

struct TWMDrawItem : TMessage {
  UINT Ctl() const { return static_cast<UINT>(WParam); }
  DRAWITEMSTRUCT* DrawItemStruct() const { return reinterpret_cast<DRAWITEMSTRUCT*>(LParam); }
};

struct TWMMeasureItem : TMessage {
  UINT IDCtl() const { return static_cast<UINT>(WParam); }
  // The handler answers through this structure, by filling in the item's width and height.
  MEASUREITEMSTRUCT* MeasureItemStruct() const { return reinterpret_cast<MEASUREITEMSTRUCT*>(LParam); }
};

struct TWMCtlColor : TMessage {
  HDC ChildDC() const { return reinterpret_cast<HDC>(WParam); }
  HWND ChildWnd() const { return reinterpret_cast<HWND>(LParam); }
};

struct TWMContextMenu : TMessage {
  HWND hWnd() const { return reinterpret_cast<HWND>(WParam); }
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
  // A menu asked for from the keyboard arrives with LParam -1, which reads here as (-1, -1); the
  // handler must then choose a place itself.
  TPoint Pos() const { return {XPos(), YPos()}; }
};

struct TWMActivate : TMessage {
  WORD Active() const { return WParamLo(); }
  WORD Minimized() const { return WParamHi(); }
  HWND ActiveWindow() const { return reinterpret_cast<HWND>(LParam); }
};

struct TWMSysCommand : TMessage {
  // Windows uses the low four bits internally, so they are masked off before comparing with SC_
  // values: 0xF012 becomes 0xF010, SC_MOVE.
  WORD CmdType() const { return static_cast<WORD>(WParam & 0xFFF0); }
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
};

// ---------------------------------------------------------------------------------
// Component notifications

constexpr UINT CM_BASE = 0xB000;
// Offsets run without a gap from 0 to 78, so the values span 0xB000 to 0xB04E. That lies in the
// application range from WM_APP, clear of system messages and WM_USER numbers, and below CN_BASE.
constexpr UINT CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_GOTFOCUS = CM_BASE + 2,
               CM_LOSTFOCUS = CM_BASE + 3, CM_CANCELMODE = CM_BASE + 4, CM_DIALOGKEY = CM_BASE + 5,
               CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7, CM_PARENTFONTCHANGED = CM_BASE + 8,
               CM_PARENTCOLORCHANGED = CM_BASE + 9, CM_HITTEST = CM_BASE + 10, CM_VISIBLECHANGED = CM_BASE + 11,
               CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13, CM_FONTCHANGED = CM_BASE + 14,
               CM_CURSORCHANGED = CM_BASE + 15, CM_CTL3DCHANGED = CM_BASE + 16, CM_PARENTCTL3DCHANGED = CM_BASE + 17,
               CM_TEXTCHANGED = CM_BASE + 18, CM_MOUSEENTER = CM_BASE + 19, CM_MOUSELEAVE = CM_BASE + 20,
               CM_MENUCHANGED = CM_BASE + 21, CM_APPKEYDOWN = CM_BASE + 22, CM_APPSYSCOMMAND = CM_BASE + 23,
               CM_BUTTONPRESSED = CM_BASE + 24, CM_SHOWINGCHANGED = CM_BASE + 25, CM_ENTER = CM_BASE + 26,
               CM_EXIT = CM_BASE + 27, CM_DESIGNHITTEST = CM_BASE + 28, CM_ICONCHANGED = CM_BASE + 29,
               CM_WANTSPECIALKEY = CM_BASE + 30, CM_INVOKEHELP = CM_BASE + 31, CM_WINDOWHOOK = CM_BASE + 32,
               CM_RELEASE = CM_BASE + 33, CM_SHOWHINTCHANGED = CM_BASE + 34, CM_PARENTSHOWHINTCHANGED = CM_BASE + 35,
               CM_SYSCOLORCHANGE = CM_BASE + 36, CM_WININICHANGE = CM_BASE + 37, CM_FONTCHANGE = CM_BASE + 38,
               CM_TIMECHANGE = CM_BASE + 39, CM_TABSTOPCHANGED = CM_BASE + 40, CM_UIACTIVATE = CM_BASE + 41,
               CM_UIDEACTIVATE = CM_BASE + 42, CM_DOCWINDOWACTIVATE = CM_BASE + 43, CM_CONTROLLISTCHANGE = CM_BASE + 44,
               CM_GETDATALINK = CM_BASE + 45, CM_CHILDKEY = CM_BASE + 46, CM_DRAG = CM_BASE + 47,
               CM_HINTSHOW = CM_BASE + 48, CM_DIALOGHANDLE = CM_BASE + 49, CM_ISTOOLCONTROL = CM_BASE + 50,
               CM_RECREATEWND = CM_BASE + 51, CM_INVALIDATE = CM_BASE + 52, CM_SYSFONTCHANGED = CM_BASE + 53,
               CM_CONTROLCHANGE = CM_BASE + 54, CM_CHANGED = CM_BASE + 55, CM_DOCKCLIENT = CM_BASE + 56,
               CM_UNDOCKCLIENT = CM_BASE + 57, CM_FLOAT = CM_BASE + 58, CM_BORDERCHANGED = CM_BASE + 59,
               CM_BIDIMODECHANGED = CM_BASE + 60, CM_PARENTBIDIMODECHANGED = CM_BASE + 61,
               CM_ALLCHILDRENFLIPPED = CM_BASE + 62, CM_ACTIONUPDATE = CM_BASE + 63, CM_ACTIONEXECUTE = CM_BASE + 64,
               CM_HINTSHOWPAUSE = CM_BASE + 65, CM_DOCKNOTIFICATION = CM_BASE + 66, CM_MOUSEWHEEL = CM_BASE + 67,
               CM_ISSHORTCUT = CM_BASE + 68, CM_INVALIDATEDOCKHOST = CM_BASE + 69, CM_SETACTIVECONTROL = CM_BASE + 70,
               CM_POPUPHWNDDESTROY = CM_BASE + 71, CM_CREATEPOPUP = CM_BASE + 72, CM_DESTROYHANDLE = CM_BASE + 73,
               CM_MOUSEACTIVATE = CM_BASE + 74, CM_CONTROLLISTCHANGING = CM_BASE + 75,
               CM_BUFFEREDPRINTCLIENT = CM_BASE + 76, CM_UNTHEMECONTROL = CM_BASE + 77,
               CM_PARENTVISIBLECHANGED = CM_BASE + 78;

// Notifications a control sends to itself in answer to what its parent received.
constexpr UINT CN_BASE = 0xBC00;
// Each value is the Windows message number plus CN_BASE, so subtracting the base recovers the
// original: WM_COMMAND 0x0111 becomes 0xBD11. Offsets must stay below 0x400, as registered window
// messages start at 0xC000.
constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM, CN_COMMAND = CN_BASE + WM_COMMAND,
               CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM, CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN,
               CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG, CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT,
               CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX, CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX,
               CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR, CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC,
               CN_DELETEITEM = CN_BASE + WM_DELETEITEM, CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
               CN_HSCROLL = CN_BASE + WM_HSCROLL, CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM,
               CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY, CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM,
               CN_VSCROLL = CN_BASE + WM_VSCROLL, CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_KEYUP = CN_BASE + WM_KEYUP,
               CN_CHAR = CN_BASE + WM_CHAR, CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN, CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
               CN_NOTIFY = CN_BASE + WM_NOTIFY;

// Names alone are enough here, since the records below only hand out pointers to these classes.
class TControl;
class TWinControl;

struct TCMCancelMode : TMessage {
  // The cast from LParam adjusts nothing, so the sender must store the pointer as a TControl*;
  // TCMFocusChanged likewise expects a TWinControl*.
  TControl* Sender() const { return reinterpret_cast<TControl*>(LParam); }
};
struct TCMFocusChanged : TMessage {
  TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LParam); }
};
// The control travels in WParam here, not in LParam as in the neighbouring records; LParam is the
// flag, where zero means not inserting.
struct TCMControlChange : TMessage {
  TControl* Control() const { return reinterpret_cast<TControl*>(WParam); }
  bool Inserting() const { return LParam != 0; }
};
struct TCMChanged : TMessage {
  TControl* Child() const { return reinterpret_cast<TControl*>(LParam); }
};
// CM_MOUSEWHEEL: WParam low word the shift state, high word the delta; LParam the
// screen point.
struct TCMMouseWheel : TMessage {
  WORD ShiftState() const { return WParamLo(); }
  // Signed as in TWMMouseWheel, so a negative delta keeps its direction.
  SHORT WheelDelta() const { return static_cast<SHORT>(WParamHi()); }
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
  TPoint Pos() const { return {XPos(), YPos()}; }
};
// A distinct type rather than an alias, so overloads can tell it from TWMMouse.
struct TCMDesignHitTest : TWMMouse {};
struct TCMHitTest : TMessage {
  // Signed like the other points: LParam 0xFFFB0007 reads as (7, -5).
  SHORT XPos() const { return GET_X_LPARAM(LParam); }
  SHORT YPos() const { return GET_Y_LPARAM(LParam); }
  TPoint Pos() const { return {XPos(), YPos()}; }
};
