// Constants and structures of the standard and common controls that messages.h does not
// carry: images of buttons and statics, static notifications, combo box extras, the month
// calendar and tool tips. Values are the ones callers were written against.
#pragma once

#include "platform/core/sysutils.h"
#include "platform/win/messages.h"

#include <cstddef>

// ---------------------------------------------------------------------------------
// Images (BM_SETIMAGE, STM_SETIMAGE)

constexpr WPARAM IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2, IMAGE_ENHMETAFILE = 3;

// ---------------------------------------------------------------------------------
// Static controls

constexpr WORD STN_CLICKED = 0, STN_DBLCLK = 1, STN_ENABLE = 2, STN_DISABLE = 3;
// SS_USERITEM and SS_ENHMETAFILE are values of the type field in the low five bits, not flags, so
// they must be compared after masking with 0x1F. The ellipsis style is a field as well: 0xC000
// covers two bits, so test (style & SS_ELLIPSISMASK) == SS_WORDELLIPSIS, because either bit alone
// already makes a plain & nonzero.
constexpr DWORD SS_USERITEM = 0x000A, SS_ENHMETAFILE = 0x000F, SS_REALSIZECONTROL = 0x0040,
                SS_RIGHTJUST = 0x0400, SS_REALSIZEIMAGE = 0x0800, SS_EDITCONTROL = 0x2000,
                SS_WORDELLIPSIS = 0xC000, SS_ELLIPSISMASK = 0xC000;

// ---------------------------------------------------------------------------------
// Edit and combo box extras

constexpr UINT EM_SHOWBALLOONTIP = 0x1503, EM_HIDEBALLOONTIP = 0x1504;
constexpr UINT CB_SETMINVISIBLE = 0x1701, CB_GETMINVISIBLE = 0x1702;

// Answer to a query about a combo box's parts. The caller sets cbSize before asking; the
// rectangles are in the combo's client coordinates.
struct COMBOBOXINFO {
  DWORD cbSize;
  RECT rcItem;
  RECT rcButton;
  DWORD stateButton;
  HWND hwndCombo;
  HWND hwndItem;
  HWND hwndList;
};
using PCOMBOBOXINFO = COMBOBOXINFO*;

// ---------------------------------------------------------------------------------
// Common controls initialisation

struct INITCOMMONCONTROLSEX {
  // Set by the caller to the size of the structure, two DWORDs or 8 bytes.
  DWORD dwSize;
  DWORD dwICC;
};
// The first eight class bits, 0x01 to 0x80, add up to ICC_WIN95_CLASSES (0xFF). A nonzero & with
// that value therefore means at least one of them, not the whole set.
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x0001, ICC_TREEVIEW_CLASSES = 0x0002,
                ICC_BAR_CLASSES = 0x0004, ICC_TAB_CLASSES = 0x0008, ICC_UPDOWN_CLASS = 0x0010,
                ICC_PROGRESS_CLASS = 0x0020, ICC_HOTKEY_CLASS = 0x0040,
                ICC_ANIMATE_CLASS = 0x0080, ICC_WIN95_CLASSES = 0x00FF,
                ICC_DATE_CLASSES = 0x0100, ICC_USEREX_CLASSES = 0x0200,
                ICC_COOL_CLASSES = 0x0400, ICC_STANDARD_CLASSES = 0x4000;

// ---------------------------------------------------------------------------------
// Month calendar

inline constexpr const char* MONTHCAL_CLASSA = "SysMonthCal32";
// The unsuffixed name is the narrow string itself, so it goes with the A functions.
inline constexpr const char* MONTHCAL_CLASS = MONTHCAL_CLASSA;

// The calendar's dates; the layout of the platform's SYSTEMTIME.
using SYSTEMTIME = TSystemTime;
using LPSYSTEMTIME = SYSTEMTIME*;

constexpr UINT MCM_FIRST = 0x1000;
// Numbers are offsets from the base, so MCM_SETCURRENTVIEW is 0x1000 + 32 = 0x1020. They jump from
// +23 to +29, so a range test on the block also lets in numbers without a name here.
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1, MCM_SETCURSEL = MCM_FIRST + 2,
               MCM_GETMAXSELCOUNT = MCM_FIRST + 3, MCM_SETMAXSELCOUNT = MCM_FIRST + 4,
               MCM_GETSELRANGE = MCM_FIRST + 5, MCM_SETSELRANGE = MCM_FIRST + 6,
               MCM_GETMONTHRANGE = MCM_FIRST + 7, MCM_SETDAYSTATE = MCM_FIRST + 8,
               MCM_GETMINREQRECT = MCM_FIRST + 9, MCM_SETCOLOR = MCM_FIRST + 10,
               MCM_GETCOLOR = MCM_FIRST + 11, MCM_SETTODAY = MCM_FIRST + 12,
               MCM_GETTODAY = MCM_FIRST + 13, MCM_HITTEST = MCM_FIRST + 14,
               MCM_SETFIRSTDAYOFWEEK = MCM_FIRST + 15, MCM_GETFIRSTDAYOFWEEK = MCM_FIRST + 16,
               MCM_GETRANGE = MCM_FIRST + 17, MCM_SETRANGE = MCM_FIRST + 18,
               MCM_GETMONTHDELTA = MCM_FIRST + 19, MCM_SETMONTHDELTA = MCM_FIRST + 20,
               MCM_GETMAXTODAYWIDTH = MCM_FIRST + 21, MCM_GETCURRENTVIEW = MCM_FIRST + 22,
               MCM_GETCALENDARCOUNT = MCM_FIRST + 23, MCM_SIZERECTTOMIN = MCM_FIRST + 29,
               MCM_SETCALENDARBORDER = MCM_FIRST + 30, MCM_GETCALENDARBORDER = MCM_FIRST + 31,
               MCM_SETCURRENTVIEW = MCM_FIRST + 32;

// Style bits to be combined with |. The sequence skips 0x0020.
constexpr DWORD MCS_DAYSTATE = 0x0001, MCS_MULTISELECT = 0x0002, MCS_WEEKNUMBERS = 0x0004,
                MCS_NOTODAYCIRCLE = 0x0008, MCS_NOTODAY = 0x0010, MCS_NOTRAILINGDATES = 0x0040,
                MCS_SHORTDAYSOFWEEK = 0x0080, MCS_NOSELCHANGEONNAV = 0x0100;

// Indexes, not bits: MCM_SETCOLOR and MCM_GETCOLOR take one in wParam. They run from 0 to 5
// without a gap, so a table of six colours can be indexed directly after a range check.
constexpr int MCSC_BACKGROUND = 0, MCSC_TEXT = 1, MCSC_TITLEBK = 2, MCSC_TITLETEXT = 3,
              MCSC_MONTHBK = 4, MCSC_TRAILINGTEXT = 5;
// Choice in wParam of MCM_GETMONTHRANGE: only months shown in full, or also the partly shown ones
// before and after them.
constexpr DWORD GMR_VISIBLE = 0, GMR_DAYSTATE = 1;
// Tell which ends of a two-date range are set: GDTR_MIN for element 0, GDTR_MAX for element 1,
// both together 3.
constexpr DWORD GDTR_MIN = 0x0001, GDTR_MAX = 0x0002;
// GDT_VALID is zero, so success tests as false; compare by name. GDT_ERROR becomes 0xFFFFFFFF in a
// DWORD, so a "less than zero" test never catches it.
constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1), GDT_VALID = 0, GDT_NONE = 1;
// Ordered from the closest view to the widest, so a larger value means zoomed further out.
constexpr LRESULT MCMV_MONTH = 0, MCMV_YEAR = 1, MCMV_DECADE = 2, MCMV_CENTURY = 3;

// Hit-test codes: the title buttons carry the low bits of a date, which is why a caller
// that tests bits against MCHT_CALENDARDATE must exclude them.
constexpr UINT MCHT_NOWHERE = 0x00000000, MCHT_TITLE = 0x00010000, MCHT_CALENDAR = 0x00020000,
               MCHT_TODAYLINK = 0x00030000, MCHT_NEXT = 0x01000000, MCHT_PREV = 0x02000000;
// MCHT_TITLEBTNNEXT is 0x01010003; & MCHT_CALENDARDATE (0x00020001) leaves 1, which is nonzero
// although no date was hit.
constexpr UINT MCHT_TITLEBK = MCHT_TITLE, MCHT_TITLEMONTH = MCHT_TITLE | 0x0001,
               MCHT_TITLEYEAR = MCHT_TITLE | 0x0002,
               MCHT_TITLEBTNNEXT = MCHT_TITLE | MCHT_NEXT | 0x0003,
               MCHT_TITLEBTNPREV = MCHT_TITLE | MCHT_PREV | 0x0003;
// Even comparing the masked value with MCHT_CALENDARDATE is not exact: MCHT_CALENDARWEEKNUM,
// 0x00020003, contains both of its bits. The NEXT and PREV forms only add a high bit, as in
// 0x01020001.
constexpr UINT MCHT_CALENDARBK = MCHT_CALENDAR, MCHT_CALENDARDATE = MCHT_CALENDAR | 0x0001,
               MCHT_CALENDARDATENEXT = MCHT_CALENDARDATE | MCHT_NEXT,
               MCHT_CALENDARDATEPREV = MCHT_CALENDARDATE | MCHT_PREV,
               MCHT_CALENDARDAY = MCHT_CALENDAR | 0x0002,
               MCHT_CALENDARWEEKNUM = MCHT_CALENDAR | 0x0003;

// In and out block of MCM_HITTEST: the caller sets cbSize and pt, and the control answers in the
// other fields.
struct MCHITTESTINFO {
  UINT cbSize;
  POINT pt;
  UINT uHit;
  SYSTEMTIME st;
  // present when cbSize covers them
  RECT rc;
  // Which of the calendars shown side by side was hit, followed by the cell's row and column in
  // it.
  int iOffset;
  int iRow;
  int iCol;
};
// Size of the form that ends with st: 4 + 8 + 4 + 16 = 32 bytes. With this cbSize the memory from
// rc onwards does not belong to the structure and must not be written.
constexpr UINT MCHITTESTINFO_V1_SIZE = offsetof(MCHITTESTINFO, rc);

// Notifications (WM_NOTIFY)
constexpr UINT MCN_FIRST = 0U - 746U;
// Codes count downwards from the base and wrap as unsigned numbers: MCN_SELCHANGE is -749 stored
// in a UINT. Compare them with the UINT code of NMHDR without going through a wider signed type.
constexpr UINT MCN_SELCHANGE = MCN_FIRST - 3, MCN_GETDAYSTATE = MCN_FIRST - 1,
               MCN_SELECT = MCN_FIRST, MCN_VIEWCHANGE = MCN_FIRST - 4;
// The header comes first, so a WM_NOTIFY receiver can read lParam as NMHDR, check the code and
// only then cast to this type.
struct NMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
};
using NMSELECT = NMSELCHANGE;
// Both views hold MCMV_ values.
struct NMVIEWCHANGE {
  NMHDR nmhdr;
  DWORD dwOldView;
  DWORD dwNewView;
};

// ---------------------------------------------------------------------------------
// Tool tips

inline constexpr const char* TOOLTIPS_CLASSA = "tooltips_class32";
inline constexpr const char* TOOLTIPS_CLASS = TOOLTIPS_CLASSA;

// WM_USER numbers are private to a window class: the same value means something else to another
// control, so send these to a tool tip window only.
constexpr UINT TTM_ACTIVATE = WM_USER + 1, TTM_SETDELAYTIME = WM_USER + 3,
               TTM_ADDTOOLA = WM_USER + 4, TTM_DELTOOLA = WM_USER + 5,
               TTM_NEWTOOLRECTA = WM_USER + 6, TTM_RELAYEVENT = WM_USER + 7,
               TTM_GETTOOLINFOA = WM_USER + 8, TTM_SETTOOLINFOA = WM_USER + 9,
               TTM_HITTESTA = WM_USER + 10, TTM_GETTEXTA = WM_USER + 11,
               TTM_UPDATETIPTEXTA = WM_USER + 12, TTM_GETTOOLCOUNT = WM_USER + 13,
               TTM_ENUMTOOLSA = WM_USER + 14, TTM_GETCURRENTTOOLA = WM_USER + 15,
               TTM_WINDOWFROMPOINT = WM_USER + 16, TTM_TRACKACTIVATE = WM_USER + 17,
               TTM_TRACKPOSITION = WM_USER + 18, TTM_SETTIPBKCOLOR = WM_USER + 19,
               TTM_SETTIPTEXTCOLOR = WM_USER + 20, TTM_GETDELAYTIME = WM_USER + 21,
               TTM_GETTIPBKCOLOR = WM_USER + 22, TTM_GETTIPTEXTCOLOR = WM_USER + 23,
               TTM_SETMAXTIPWIDTH = WM_USER + 24, TTM_GETMAXTIPWIDTH = WM_USER + 25,
               TTM_SETMARGIN = WM_USER + 26, TTM_GETMARGIN = WM_USER + 27,
               TTM_POP = WM_USER + 28, TTM_UPDATE = WM_USER + 29,
               TTM_GETBUBBLESIZE = WM_USER + 30, TTM_ADJUSTRECT = WM_USER + 31,
               TTM_POPUP = WM_USER + 34;
// Each alias equals its A form, so a switch may carry one of the two names but not both.
constexpr UINT TTM_ADDTOOL = TTM_ADDTOOLA, TTM_DELTOOL = TTM_DELTOOLA,
               TTM_NEWTOOLRECT = TTM_NEWTOOLRECTA, TTM_GETTOOLINFO = TTM_GETTOOLINFOA,
               TTM_SETTOOLINFO = TTM_SETTOOLINFOA, TTM_HITTEST = TTM_HITTESTA,
               TTM_GETTEXT = TTM_GETTEXTA, TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTA,
               TTM_ENUMTOOLS = TTM_ENUMTOOLSA, TTM_GETCURRENTTOOL = TTM_GETCURRENTTOOLA;

// TTF_IDISHWND makes uId a window handle, and the tool is then that whole window instead of rect.
// Without TTF_SUBCLASS the owner has to forward mouse messages with TTM_RELAYEVENT. TTF_ABSOLUTE
// matters only together with TTF_TRACK.
constexpr UINT TTF_IDISHWND = 0x0001, TTF_CENTERTIP = 0x0002, TTF_RTLREADING = 0x0004,
               TTF_SUBCLASS = 0x0010, TTF_TRACK = 0x0020, TTF_ABSOLUTE = 0x0080,
               TTF_TRANSPARENT = 0x0100, TTF_PARSELINKS = 0x1000, TTF_DI_SETITEM = 0x8000;
// TTS_NOPREFIX keeps ampersands in the text, which are otherwise taken as accelerator marks.
constexpr DWORD TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02, TTS_NOANIMATE = 0x10,
                TTS_NOFADE = 0x20, TTS_BALLOON = 0x40, TTS_CLOSE = 0x80;
// Selects the delay in wParam of TTM_SETDELAYTIME; TTDT_AUTOMATIC derives all three others from
// one value.
constexpr WPARAM TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;

constexpr UINT TTN_FIRST = 0U - 520U;
// TTN_NEEDTEXT and TTN_GETDISPINFO are the same number, -520 as a UINT, so one handler serves both
// names.
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0, TTN_SHOW = TTN_FIRST - 1,
               TTN_POP = TTN_FIRST - 2, TTN_NEEDTEXTA = TTN_GETDISPINFOA,
               TTN_GETDISPINFO = TTN_GETDISPINFOA, TTN_NEEDTEXT = TTN_NEEDTEXTA;

// Text supplied on demand through TTN_GETDISPINFO.
inline char* const LPSTR_TEXTCALLBACKA = reinterpret_cast<char*>(static_cast<intptr_t>(-1));
// A marker with all bits set, not a string: compare the pointer with it before reading any text. A
// reinterpret_cast cannot be a constant expression, hence const instead of constexpr.
inline char* const LPSTR_TEXTCALLBACK = LPSTR_TEXTCALLBACKA;

// A tool is identified by hwnd and uId together, so two windows may use the same uId.
struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  // Text, or LPSTR_TEXTCALLBACK to have the owner asked each time.
  LPSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using TTTOOLINFOA = TOOLINFOA;
using TOOLINFO = TOOLINFOA;
using TTTOOLINFO = TOOLINFOA;
// With 8-byte handles and pointers this is 56, the next size 64 and the full structure 72. Check
// cbSize before touching lParam or lpReserved, since a caller with a shorter form has no memory
// there.
constexpr UINT TTTOOLINFOA_V1_SIZE = offsetof(TOOLINFOA, lParam);
constexpr UINT TTTOOLINFOA_V2_SIZE = offsetof(TOOLINFOA, lpReserved);

// The caller fills hwnd and pt, and ti.cbSize as well, because ti receives the tool that was
// found.
struct TTHITTESTINFOA {
  HWND hwnd;
  POINT pt;
  TOOLINFOA ti;
};

// The receiver answers by pointing lpszText at its own text, which must outlive the handler, or by
// filling szText.
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  // Room for 79 bytes and the terminator, thus at most 39 two-byte characters.
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOA;
using TOOLTIPTEXTA = NMTTDISPINFOA;

// ---------------------------------------------------------------------------------
// Tab control

inline constexpr const char* WC_TABCONTROLA = "SysTabControl32";
inline constexpr const char* WC_TABCONTROL = WC_TABCONTROLA;

// TCS_BOTTOM and TCS_RIGHT share 0x0002; TCS_VERTICAL decides which is meant. TCS_TABS,
// TCS_SINGLELINE and TCS_RIGHTJUSTIFY are zero and cannot be tested with &: they hold when the
// opposite bits are absent.
constexpr DWORD TCS_SCROLLOPPOSITE = 0x0001, TCS_BOTTOM = 0x0002, TCS_RIGHT = 0x0002, TCS_MULTISELECT = 0x0004,
                TCS_FLATBUTTONS = 0x0008, TCS_FORCEICONLEFT = 0x0010, TCS_FORCELABELLEFT = 0x0020,
                TCS_HOTTRACK = 0x0040, TCS_VERTICAL = 0x0080, TCS_TABS = 0x0000, TCS_BUTTONS = 0x0100,
                TCS_SINGLELINE = 0x0000, TCS_MULTILINE = 0x0200, TCS_RIGHTJUSTIFY = 0x0000,
                TCS_FIXEDWIDTH = 0x0400, TCS_RAGGEDRIGHT = 0x0800, TCS_FOCUSONBUTTONDOWN = 0x1000,
                TCS_OWNERDRAWFIXED = 0x2000, TCS_TOOLTIPS = 0x4000, TCS_FOCUSNEVER = 0x8000;

constexpr UINT TCM_FIRST = 0x1300;
// The offsets have gaps, for example from +14 to +40 (0x1328).
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2, TCM_SETIMAGELIST = TCM_FIRST + 3,
               TCM_GETITEMCOUNT = TCM_FIRST + 4, TCM_GETITEMA = TCM_FIRST + 5, TCM_SETITEMA = TCM_FIRST + 6,
               TCM_INSERTITEMA = TCM_FIRST + 7, TCM_DELETEITEM = TCM_FIRST + 8,
               TCM_DELETEALLITEMS = TCM_FIRST + 9, TCM_GETITEMRECT = TCM_FIRST + 10,
               TCM_GETCURSEL = TCM_FIRST + 11, TCM_SETCURSEL = TCM_FIRST + 12, TCM_HITTEST = TCM_FIRST + 13,
               TCM_SETITEMEXTRA = TCM_FIRST + 14, TCM_ADJUSTRECT = TCM_FIRST + 40,
               TCM_SETITEMSIZE = TCM_FIRST + 41, TCM_REMOVEIMAGE = TCM_FIRST + 42, TCM_SETPADDING = TCM_FIRST + 43,
               TCM_GETROWCOUNT = TCM_FIRST + 44, TCM_GETCURFOCUS = TCM_FIRST + 47,
               TCM_SETCURFOCUS = TCM_FIRST + 48, TCM_SETMINTABWIDTH = TCM_FIRST + 49;
constexpr UINT TCM_GETITEM = TCM_GETITEMA, TCM_SETITEM = TCM_SETITEMA, TCM_INSERTITEM = TCM_INSERTITEMA;

constexpr UINT TCIF_TEXT = 0x0001, TCIF_IMAGE = 0x0002, TCIF_RTLREADING = 0x0004, TCIF_PARAM = 0x0008,
               TCIF_STATE = 0x0010;

// mask says which fields count; the others are to be left alone, both when setting and when
// reading. dwStateMask does the same for the bits of dwState.
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  // Size of the caller's buffer when text is read; it has no use when text is set.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using TCITEM = TCITEMA;

// TCHT_ONITEM is 0x0006, so test it with &: equality would miss a hit on the icon (2) or the label
// (4) alone. TCHT_NOWHERE is nonzero here, unlike MCHT_NOWHERE.
constexpr UINT TCHT_NOWHERE = 0x0001, TCHT_ONITEMICON = 0x0002, TCHT_ONITEMLABEL = 0x0004,
               TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;
// pt goes in and flags comes out; the tab's index is the result of TCM_HITTEST, -1 for none.
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};

// Owner-drawn tabs (TCS_OWNERDRAWFIXED): WM_DRAWITEM to the parent with this type.
constexpr UINT ODT_TAB = 101;

constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
// TCN_SELCHANGING comes before the switch and a nonzero answer forbids it; TCN_SELCHANGE follows
// once it has happened.
constexpr UINT TCN_KEYDOWN = TCN_FIRST, TCN_SELCHANGE = TCN_FIRST - 1, TCN_SELCHANGING = TCN_FIRST - 2;
