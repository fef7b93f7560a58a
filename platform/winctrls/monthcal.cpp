// "SysMonthCal32": one month in the classic look, with the title and its buttons, the day
// names of the locale, six weeks of days with today circled, and the today line. A click
// on the title zooms out to the months of the year, the years of the decade and the
// decades of the century; a click on one of their cells zooms back in.
#include "platform/winctrls/ctlcommon.h"

#include <algorithm>
#include <cstring>

namespace winctrls {

namespace {

// A plain calendar date with nothing checked on construction. Ordering compares year, then month,
// then day, which is what the range limits rely on.
struct TDate {
  int y = 2000, m = 1, d = 1;
  friend bool operator==(const TDate&, const TDate&) = default;
  bool operator<(const TDate& o) const { return y != o.y ? y < o.y : m != o.m ? m < o.m : d < o.d; }
};

TDate FromDateTime(TDateTime t) {
  Word y, m, d;
  DecodeDate(t, y, m, d);
  return TDate{y, m, d};
}
TDateTime ToDateTime(const TDate& d) { return EncodeDate(d.y, d.m, d.d); }
// A TDateTime counts days in its whole part, so adding n crosses month and year ends by itself.
TDate AddDays(const TDate& d, int n) { return FromDateTime(ToDateTime(d) + n); }
// Works on a running count of months from zero, so year ends need no special case: January 2024
// less one gives 24287, which is year 2023 and month 12. The day is then cut to the length of the
// new month, so 31 January 2024 plus one month gives 29 February. Only the month and year of the
// input enter the sum, so a day too large for the input month does no harm.
TDate AddMonths(const TDate& d, int n) {
  int total = d.y * 12 + (d.m - 1) + n;
  TDate r{total / 12, total % 12 + 1, 1};
  r.d = std::min(d.d, DaysInAMonth(r.y, r.m));
  return r;
}
// DayOfWeek counts from 1 for Sunday; here Sunday is 0, as in SYSTEMTIME's wDayOfWeek.
int DowSunday0(const TDate& d) { return DayOfWeek(ToDateTime(d)) - 1; }

// Looks at the date fields only. The lower bound is the first year a SYSTEMTIME supports, and
// TryEncodeDate rejects impossible days such as 30 February. The encoded value itself is thrown
// away.
bool ValidSystemTime(const SYSTEMTIME& st) {
  TDateTime t;
  return st.wYear >= 1601 && TryEncodeDate(st.wYear, st.wMonth, st.wDay, t);
}
// Does no checking, so callers run ValidSystemTime first. The time of day and wDayOfWeek are
// dropped; ToSystemTime works the weekday out again from the date.
TDate FromSystemTime(const SYSTEMTIME& st) { return TDate{st.wYear, st.wMonth, st.wDay}; }
SYSTEMTIME ToSystemTime(const TDate& d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<Word>(d.y);
  st.wMonth = static_cast<Word>(d.m);
  st.wDay = static_cast<Word>(d.d);
  st.wDayOfWeek = static_cast<Word>(DowSunday0(d));
  return st;
}

// Marks a colour nobody has set. RGB() values keep the high byte at zero, so even black set by a
// program differs from it.
constexpr COLORREF kDefaultColor = 0xFF000000;
constexpr int kLocaleFirstDay = 6;  // Sunday, in the calendar's numbering (0 = Monday)

// What one control remembers between messages. The selection and the month on view are separate:
// zoomed stepping, and month stepping under MCS_NOSELCHANGEONNAV, move the view alone. Of the
// pressed fields, pressedButton serves the two title buttons and pressedHit with pressedCell the
// title text and zoomed cells; a press uses one or the other.
struct TMonthCal : TCtlState {
  // Kept as handed over by WM_SETFONT and never deleted here.
  HFONT font = nullptr;
  TDate sel, today, view;  // view.d unused
  bool todaySet = false;
  // 0 to 6 with Monday as 0; a negative value means the default of kLocaleFirstDay.
  int firstDay = -1;
  // GDTR_MIN and GDTR_MAX bits. A limit in rangeMin or rangeMax counts only while its bit is set.
  DWORD rangeFlags = 0;
  TDate rangeMin, rangeMax;
  COLORREF colors[6] = {kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor};
  // Months moved by one click on a title button; zero or less means one.
  int monthDelta = 0;
  bool focused = false;
  // True from a press that took the capture until its release or the loss of the capture. Mouse
  // moves and releases are ignored while it is false.
  bool tracking = false;
  int pressedButton = 0;  // -1 previous, +1 next
  LRESULT viewKind = MCMV_MONTH;
  UINT pressedHit = MCHT_NOWHERE;  // the title or a cell pressed in a zoomed view
  int pressedCell = -1;
};

// Read from the window on each call, so a style changed at run time takes effect at the next
// layout or paint.
DWORD Style(TMonthCal* d) { return static_cast<DWORD>(GetWindowLongPtrA(d->hwnd, GWL_STYLE)); }

// The index is an MCSC_ value and must be 0 to 5; the message handlers check it before calling.
// System colours are looked up afresh each time rather than stored.
COLORREF Color(TMonthCal* d, int i) {
  if (d->colors[i] != kDefaultColor) return d->colors[i];
  static const int sys[6] = {COLOR_WINDOW,      COLOR_WINDOWTEXT, COLOR_ACTIVECAPTION,
                             COLOR_CAPTIONTEXT, COLOR_WINDOW,     COLOR_GRAYTEXT};
  return GetSysColor(sys[i]);
}

int FirstDay(TMonthCal* d) { return d->firstDay < 0 ? kLocaleFirstDay : d->firstDay; }
// Turns the Monday-based number into the Sunday-based one that DowSunday0 and DayName use: 6
// (Sunday) becomes 0, and 0 (Monday) becomes 1.
int FirstDaySunday0(TMonthCal* d) { return (FirstDay(d) + 1) % 7; }

// Without a date set by MCM_SETTODAY the clock is read on each call, so after midnight the next
// paint shows the new day.
TDate Today(TMonthCal* d) { return d->todaySet ? d->today : FromDateTime(Date()); }

// Both limits are inclusive, and a limit whose flag is clear never excludes anything.
bool InRange(TMonthCal* d, const TDate& t) {
  if ((d->rangeFlags & GDTR_MIN) && t < d->rangeMin) return false;
  if ((d->rangeFlags & GDTR_MAX) && d->rangeMax < t) return false;
  return true;
}
// The upper limit is applied last, so it wins should the minimum lie after the maximum.
TDate ClampToRange(TMonthCal* d, TDate t) {
  if ((d->rangeFlags & GDTR_MIN) && t < d->rangeMin) t = d->rangeMin;
  if ((d->rangeFlags & GDTR_MAX) && d->rangeMax < t) t = d->rangeMax;
  return t;
}

// The first date shown: the month's first day is never in the first column, so that a
// week of the month before always shows.
TDate GridStart(TMonthCal* d) {
  TDate first{d->view.y, d->view.m, 1};
  // Days from the start of the week to the 1st; adding 7 keeps the remainder from going negative.
  // With weeks from Monday and a 1st on Sunday it is (0 - 1 + 7) % 7 = 6.
  int offset = (DowSunday0(first) - FirstDaySunday0(d) + 7) % 7;
  // September 2024 begins on a Sunday, so with weeks from Sunday the grid starts on 25 August. The
  // offset is at most 7, and 7 + 31 days still fit in the 42 cells, so the whole month is always
  // visible.
  if (offset == 0) offset = 7;
  return AddDays(first, -offset);
}

// Cuts the common prefix from a Chinese day name so that only the part that tells the days apart
// is left, which keeps the columns narrow. Names without a prefix, or made of nothing else, are
// returned whole.
std::string DayName(int sunday0) {
  std::string s = FormatSettings().ShortDayNames[sunday0];
  for (const char* prefix : {"星期", "周"}) {
    size_t n = std::strlen(prefix);
    if (s.size() > n && s.compare(0, n, prefix) == 0) return s.substr(n);
  }
  return s;
}

std::string YearText(int y) { return std::to_string(y) + "年"; }
std::string MonthText(int m) { return std::to_string(m) + "月"; }

// ---------------------------------------------------------------------------------
// Zoomed views: twelve cells in three rows of four

bool Zoomed(TMonthCal* d) { return d->viewKind != MCMV_MONTH; }

// The first year of the view's decade or century.
int SpanStart(TMonthCal* d) {
  const int y = d->view.y;
  // For 2024 this is 2020 in the decade view and 2000 in the century view. The year view does not
  // use it.
  return d->viewKind == MCMV_DECADE ? y - y % 10 : y - y % 100;
}

// The first day of what cell i stands for: a month of the year, a year of the decade (the
// one before and the one after at the ends), a decade of the century likewise.
TDate CellDate(TMonthCal* d, int i) {
  switch (d->viewKind) {
    case MCMV_YEAR: return TDate{d->view.y, i + 1, 1};
    // For the decade of 2020 the cells run from 2019 to 2030, so cells 1 to 10 are the decade
    // proper.
    case MCMV_DECADE: return TDate{SpanStart(d) - 1 + i, 1, 1};
    // For the century of 2000 the cells start at 1990, 2000 and so on up to 2100, ten years each.
    default: return TDate{SpanStart(d) - 10 + 10 * i, 1, 1};
  }
}
// Cells at the ends of a decade or century lie outside it.
bool CellTrailing(TMonthCal* d, int i) { return d->viewKind != MCMV_YEAR && (i == 0 || i == 11); }

// The cell that holds a date, -1 when none does.
int CellOf(TMonthCal* d, const TDate& t) {
  // The end cells take part too: in the decade of 2020, a date in 2030 gives cell 11. In the
  // century of 2000, the year 2024 falls in cell 3, which covers 2020 to 2029.
  for (int i = 0; i < 12; ++i) {
    const TDate c = CellDate(d, i);
    const bool in = d->viewKind == MCMV_YEAR     ? c.y == t.y && c.m == t.m
                    : d->viewKind == MCMV_DECADE ? c.y == t.y
                                                 : t.y >= c.y && t.y < c.y + 10;
    if (in) return i;
  }
  return -1;
}

std::string CellText(TMonthCal* d, int i) {
  const TDate c = CellDate(d, i);
  switch (d->viewKind) {
    case MCMV_YEAR: return MonthText(c.m);
    case MCMV_DECADE: return std::to_string(c.y);
    // Two lines, because a decade is too wide for one. Paint has to measure this text for its
    // height.
    default: return std::to_string(c.y) + "-\n" + std::to_string(c.y + 9);
  }
}

std::string TitleText(TMonthCal* d) {
  switch (d->viewKind) {
    case MCMV_MONTH: return YearText(d->view.y) + MonthText(d->view.m);
    case MCMV_YEAR: return YearText(d->view.y);
    case MCMV_DECADE: return std::to_string(SpanStart(d)) + "-" + std::to_string(SpanStart(d) + 9);
    default: return std::to_string(SpanStart(d)) + "-" + std::to_string(SpanStart(d) + 99);
  }
}
std::string TodayText(const TDate& t) { return "今天: " + DateToStr(ToDateTime(t)); }

// ---------------------------------------------------------------------------------
// Layout

struct TLayout {
  // Sizes in pixels; the rectangles below are in client coordinates with the origin already added.
  // weekW stays 0 without week numbers, and other code tests it to see whether the column exists.
  int cellW = 0, cellH = 0, titleH = 0, weekW = 0, margin = 4;
  int width = 0, height = 0;
  POINT origin;  // top-left of the month inside the client area
  RECT title, prev, next, yearText, monthText, days, grid, today;
  RECT zoom;  // the twelve cells of a zoomed view: the day names and days together
};

// Computed afresh for each paint, hit test and size query, so painting and mouse handling agree
// and no cached layout can go stale after a change of font, style or size.
TLayout Layout(TMonthCal* d) {
  TLayout L;
  TMeasureDC m(d->hwnd, d->font);
  TEXTMETRICA tm{};
  GetTextMetricsA(m.dc(), &tm);
  // Two digits are the least a column must hold; a wider day name widens all seven columns alike.
  int widest = m.Width("00");
  for (int i = 0; i < 7; ++i) widest = std::max(widest, m.Width(DayName(i)));
  L.cellW = widest + 8;
  L.cellH = tm.tmHeight + 4;
  L.titleH = L.cellH + 8;
  L.weekW = (Style(d) & MCS_WEEKNUMBERS) ? L.cellW : 0;
  L.width = 2 * L.margin + L.weekW + 7 * L.cellW;
  int todayH = (Style(d) & MCS_NOTODAY) ? 0 : L.cellH + 2;
  // Title, day names, six weeks and the today line, with gaps of 2 between them. With a text
  // height of 13, cellH is 17 and titleH 25, so the sum is 25 + 2 + 17 + 2 + 102 + 2 + 19 = 169.
  L.height = L.titleH + 2 + L.cellH + 2 + 6 * L.cellH + 2 + todayH;
  RECT rc;
  GetClientRect(d->hwnd, &rc);
  // Centres the month in a larger window. In a smaller one the origin stays at 0, so the right and
  // bottom are cut off rather than the title and first column.
  L.origin = POINT{std::max(0, (rc.Width() - L.width) / 2), std::max(0, (rc.Height() - L.height) / 2)};
  int x = L.origin.X, y = L.origin.Y;
  L.title = RECT(x, y, x + L.width, y + L.titleH);
  int b = L.titleH - 8;
  L.prev = RECT(x + L.margin, y + 4, x + L.margin + b + 4, y + 4 + b);
  L.next = RECT(x + L.width - L.margin - b - 4, y + 4, x + L.width - L.margin, y + 4 + b);
  // A zoomed title is one piece, so it all goes into yearText and monthText gets no width. In the
  // month view the two parts are measured apart so that HitTest can tell year from month.
  std::string yt = Zoomed(d) ? TitleText(d) : YearText(d->view.y), mt = Zoomed(d) ? "" : MonthText(d->view.m);
  int yw = m.Width(yt), mw = mt.empty() ? 0 : m.Width(mt);
  int tx = x + (L.width - yw - mw) / 2;
  L.yearText = RECT(tx, y + 4, tx + yw, y + L.titleH - 4);
  L.monthText = RECT(tx + yw, y + 4, tx + yw + mw, y + L.titleH - 4);
  int gx = x + L.margin + L.weekW;
  L.days = RECT(gx, y + L.titleH + 2, gx + 7 * L.cellW, y + L.titleH + 2 + L.cellH);
  L.grid = RECT(gx, L.days.Bottom + 2, gx + 7 * L.cellW, L.days.Bottom + 2 + 6 * L.cellH);
  L.today =
      todayH ? RECT(x + L.margin, L.grid.Bottom + 2, x + L.width - L.margin, L.grid.Bottom + 2 + L.cellH) : RECT();
  L.zoom = RECT(L.days.Left, L.days.Top, L.days.Right, L.grid.Bottom);
  return L;
}

// Multiplies before dividing, so rounding leaves neither gaps nor overlaps and the last column
// ends exactly at the edge. A width of 189 gives column edges at 0, 47, 94, 141 and 189.
RECT ZoomCellRect(const TLayout& L, int i) {
  const int row = i / 4, col = i % 4;
  const int w = L.zoom.Width(), h = L.zoom.Height();
  return RECT(L.zoom.Left + col * w / 4, L.zoom.Top + row * h / 3, L.zoom.Left + (col + 1) * w / 4,
              L.zoom.Top + (row + 1) * h / 3);
}

RECT CellRect(const TLayout& L, int row, int col) {
  int x = L.grid.Left + col * L.cellW, y = L.grid.Top + row * L.cellH;
  return RECT(x, y, x + L.cellW, y + L.cellH);
}

// The result of a hit test. date means something only when hasDate is set, and row and col stay -1
// where they do not apply.
struct THit {
  UINT code = MCHT_NOWHERE;
  TDate date;
  bool hasDate = false;
  int row = -1, col = -1;
  RECT rc;
};

// Tries the parts from the outside in, and the first that contains the point decides. Coordinates
// are client ones, and a point outside the month block gives MCHT_NOWHERE.
THit HitTest(TMonthCal* d, POINT pt) {
  TLayout L = Layout(d);
  THit h;
  RECT block(L.origin.X, L.origin.Y, L.origin.X + L.width, L.origin.Y + L.height);
  if (!PtInRect(&block, pt)) return h;
  if (PtInRect(&L.title, pt)) {
    h.rc = L.title;
    // The buttons lie inside the title, so they and the two texts are tried before the title
    // counts as background.
    if (PtInRect(&L.prev, pt)) {
      h.code = MCHT_TITLEBTNPREV;
      h.rc = L.prev;
    } else if (PtInRect(&L.next, pt)) {
      h.code = MCHT_TITLEBTNNEXT;
      h.rc = L.next;
    } else if (PtInRect(&L.yearText, pt)) {
      h.code = MCHT_TITLEYEAR;
      h.rc = L.yearText;
    } else if (PtInRect(&L.monthText, pt)) {
      h.code = MCHT_TITLEMONTH;
      h.rc = L.monthText;
    } else {
      h.code = MCHT_TITLEBK;
    }
    return h;
  }
  if (Zoomed(d) && PtInRect(&L.zoom, pt)) {
    for (int i = 0; i < 12; ++i) {
      const RECT cr = ZoomCellRect(L, i);
      if (!PtInRect(&cr, pt)) continue;
      // The end cells of a decade or century are reported like the trailing days of a month.
      // Callers that want any cell mask off the MCHT_PREV and MCHT_NEXT bits.
      h.code = !CellTrailing(d, i) ? MCHT_CALENDARDATE : i == 0 ? MCHT_CALENDARDATEPREV : MCHT_CALENDARDATENEXT;
      h.date = CellDate(d, i);
      h.hasDate = true;
      h.row = i / 4;
      h.col = i % 4;
      h.rc = cr;
      return h;
    }
  }
  if (!IsRectEmpty(&L.today) && PtInRect(&L.today, pt)) {
    h.code = MCHT_TODAYLINK;
    h.rc = L.today;
    h.date = Today(d);
    h.hasDate = true;
    return h;
  }
  // From here on the answer is background unless a closer part is found, which covers the gaps
  // between the parts.
  h.code = MCHT_CALENDARBK;
  if (Zoomed(d)) return h;
  if (PtInRect(&L.days, pt)) {
    int col = (pt.X - L.days.Left) / L.cellW;
    h.code = MCHT_CALENDARDAY;
    h.col = col;
    h.rc = RECT(L.days.Left + col * L.cellW, L.days.Top, L.days.Left + (col + 1) * L.cellW, L.days.Bottom);
    h.date = AddDays(GridStart(d), col);  // its day of the week is what a caller reads
    h.hasDate = true;
    return h;
  }
  if (L.weekW && pt.X >= L.grid.Left - L.weekW && pt.X < L.grid.Left && pt.Y >= L.grid.Top && pt.Y < L.grid.Bottom) {
    int row = (pt.Y - L.grid.Top) / L.cellH;
    h.code = MCHT_CALENDARWEEKNUM;
    h.row = row;
    // The first day of that row, whichever day the week starts on.
    h.date = AddDays(GridStart(d), row * 7);
    h.hasDate = true;
    h.rc = RECT(L.grid.Left - L.weekW, L.grid.Top + row * L.cellH, L.grid.Left, L.grid.Top + (row + 1) * L.cellH);
    return h;
  }
  if (PtInRect(&L.grid, pt)) {
    int row = (pt.Y - L.grid.Top) / L.cellH, col = (pt.X - L.grid.Left) / L.cellW;
    TDate t = AddDays(GridStart(d), row * 7 + col);
    // Comparing year and month as one number keeps the order right across a year end: December
    // 2024 is 24300 and January 2025 is 24301.
    bool before = t.y * 12 + t.m < d->view.y * 12 + d->view.m;
    bool after = t.y * 12 + t.m > d->view.y * 12 + d->view.m;
    // Hidden trailing days are not painted, so they answer as background and carry no date to
    // click.
    if ((before || after) && (Style(d) & MCS_NOTRAILINGDATES)) return h;
    h.code = before ? MCHT_CALENDARDATEPREV : after ? MCHT_CALENDARDATENEXT : MCHT_CALENDARDATE;
    h.date = t;
    h.hasDate = true;
    h.row = row;
    h.col = col;
    h.rc = CellRect(L, row, col);
  }
  return h;
}

// ---------------------------------------------------------------------------------
// Painting

void Paint(TMonthCal* d, HDC dc) {
  RECT rc;
  GetClientRect(d->hwnd, &rc);
  int saved = SaveDC(dc);
  SelectObject(dc, ActualFont(d->font));
  SetBkMode(dc, TRANSPARENT);
  // The whole client area is filled here because WM_ERASEBKGND erases nothing.
  HBRUSH bk = CreateSolidBrush(Color(d, MCSC_BACKGROUND));
  FillRect(dc, &rc, bk);
  DeleteObject(bk);
  TLayout L = Layout(d);
  RECT block(L.origin.X, L.origin.Y, L.origin.X + L.width, L.origin.Y + L.height);
  HBRUSH monthBk = CreateSolidBrush(Color(d, MCSC_MONTHBK));
  FillRect(dc, &block, monthBk);
  DeleteObject(monthBk);

  // title with its buttons
  HBRUSH titleBk = CreateSolidBrush(Color(d, MCSC_TITLEBK));
  FillRect(dc, &L.title, titleBk);
  SetTextColor(dc, Color(d, MCSC_TITLETEXT));
  std::string title = TitleText(d);
  RECT tr = L.title;
  DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &tr,
            DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  RECT pb = L.prev, nb = L.next;
  DrawFrameControl(dc, &pb, DFC_SCROLL, DFCS_SCROLLLEFT | (d->pressedButton < 0 ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &nb, DFC_SCROLL, DFCS_SCROLLRIGHT | (d->pressedButton > 0 ? DFCS_PUSHED : 0));

  // Selected only around each shape and always swapped out again, since a pen still selected into
  // a device context must not be deleted. It is deleted at the end.
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  const TDate today = Today(d);
  if (Zoomed(d)) {
    // Twelve cells: the one holding the selection filled like a selected day, the one
    // holding today circled, the ends of a decade or century in the trailing colour.
    const int selected = CellOf(d, d->sel), current = CellOf(d, today);
    for (int i = 0; i < 12; ++i) {
      const RECT cr = ZoomCellRect(L, i);
      // CellOf gives -1 when the view has been turned away from the selection, and then no cell is
      // filled.
      if (i == selected) {
        RECT fill = cr;
        InflateRect(&fill, -2, -2);
        FillRect(dc, &fill, titleBk);
        SetTextColor(dc, Color(d, MCSC_TITLETEXT));
      } else {
        SetTextColor(dc, CellTrailing(d, i) ? Color(d, MCSC_TRAILINGTEXT) : Color(d, MCSC_TEXT));
      }
      const std::string text = CellText(d, i);
      RECT tr2 = cr;
      // DT_VCENTER works for single lines only, so the text is first measured with DT_CALCRECT and
      // then drawn from a top edge that centres it. Text 26 high in a cell of 40 starts 7 below
      // the top.
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr2, DT_CALCRECT | DT_CENTER | DT_NOPREFIX);
      RECT out = cr;
      out.Top = cr.Top + (cr.Height() - tr2.Height()) / 2;
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &out, DT_CENTER | DT_NOPREFIX);
      if (i == current && !(Style(d) & MCS_NOTODAYCIRCLE)) {
        HGDIOBJ op = SelectObject(dc, red);
        HGDIOBJ ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, cr.Left + 1, cr.Top + 1, cr.Right - 1, cr.Bottom - 1);
        SelectObject(dc, ob);
        SelectObject(dc, op);
      }
      if (i == selected && d->focused && !HideFocusRects(d->hwnd)) DrawFocusRect(dc, &cr);
    }
  }

  // day names and the line under them
  if (!Zoomed(d)) {
    SetTextColor(dc, Color(d, MCSC_TITLEBK));
    for (int col = 0; col < 7; ++col) {
      std::string name = DayName((FirstDaySunday0(d) + col) % 7);
      RECT cr(L.days.Left + col * L.cellW, L.days.Top, L.days.Left + (col + 1) * L.cellW, L.days.Bottom);
      DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &cr,
                DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    // One pixel high, inside the gap of 2 that Layout leaves between the day names and the grid.
    RECT line(L.days.Left, L.days.Bottom, L.days.Right, L.days.Bottom + 1);
    FillRect(dc, &line, titleBk);

    // the days
    TDate start = GridStart(d);
    for (int row = 0; row < 6; ++row) {
      for (int col = 0; col < 7; ++col) {
        TDate t = AddDays(start, row * 7 + col);
        // The month number alone is enough: 42 days cannot reach the same month of another year.
        bool trailing = t.m != d->view.m;
        if (trailing && (Style(d) & MCS_NOTRAILINGDATES)) continue;
        RECT cr = CellRect(L, row, col);
        // The selection may sit among the trailing days when the view was moved without it, and it
        // is not highlighted there.
        bool selected = t == d->sel && !trailing;
        if (selected) {
          FillRect(dc, &cr, titleBk);
          SetTextColor(dc, Color(d, MCSC_TITLETEXT));
        } else {
          // Days outside the permitted range share the trailing colour, which shows they cannot be
          // chosen.
          SetTextColor(dc, trailing || !InRange(d, t) ? Color(d, MCSC_TRAILINGTEXT) : Color(d, MCSC_TEXT));
        }
        std::string num = std::to_string(t.d);
        DrawTextA(dc, num.c_str(), static_cast<int>(num.size()), &cr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (t == today && !(Style(d) & MCS_NOTODAYCIRCLE)) {
          HGDIOBJ op = SelectObject(dc, red);
          HGDIOBJ ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
          Ellipse(dc, cr.Left, cr.Top, cr.Right, cr.Bottom);
          SelectObject(dc, ob);
          SelectObject(dc, op);
        }
        if (selected && d->focused && !HideFocusRects(d->hwnd)) DrawFocusRect(dc, &cr);
      }
      if (L.weekW) {
        TDate t = AddDays(start, row * 7 + 3);  // the week's Thursday names its week
        int week = (static_cast<int>(ToDateTime(t) - EncodeDate(t.y, 1, 1)) / 7) + 1;
        std::string num = std::to_string(week);
        RECT wr(L.grid.Left - L.weekW, L.grid.Top + row * L.cellH, L.grid.Left, L.grid.Top + (row + 1) * L.cellH);
        SetTextColor(dc, Color(d, MCSC_TRAILINGTEXT));
        DrawTextA(dc, num.c_str(), static_cast<int>(num.size()), &wr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      }
    }
  }

  // today
  if (!IsRectEmpty(&L.today)) {
    // A sample of the ring used for today, almost a cell wide. The text starts 4 to the right of
    // it, and keeps that indent when the ring is turned off.
    RECT mark(L.today.Left + 2, L.today.Top + 3, L.today.Left + 2 + L.cellW - 4, L.today.Bottom - 3);
    HGDIOBJ op = SelectObject(dc, red);
    HGDIOBJ ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (!(Style(d) & MCS_NOTODAYCIRCLE)) Ellipse(dc, mark.Left, mark.Top, mark.Right, mark.Bottom);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    SetTextColor(dc, Color(d, MCSC_TEXT));
    std::string s = TodayText(today);
    RECT r = L.today;
    r.Left = mark.Right + 4;
    DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
  }
  DeleteObject(red);
  DeleteObject(titleBk);
  RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------------
// Selection

bool NotifySel(TMonthCal* d, UINT code) {
  NMSELCHANGE nm{};
  nm.nmhdr.hwndFrom = d->hwnd;
  nm.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(d->hwnd));
  nm.nmhdr.code = code;
  nm.stSelStart = nm.stSelEnd = ToSystemTime(d->sel);
  SendMessageA(GetParent(d->hwnd), WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  return !d->dead;
}

// Does nothing when the month is already on view, which saves a repaint for each step within a
// month.
void ShowMonthOf(TMonthCal* d, const TDate& t) {
  if (d->view.y == t.y && d->view.m == t.m) return;
  d->view = TDate{t.y, t.m, 1};
  InvalidateRect(d->hwnd, nullptr, TRUE);
}

// A selection the user made; MCN_SELCHANGE when it changed.
bool UserSelect(TMonthCal* d, TDate t) {
  // A request beyond a limit lands on the limit: with a maximum of 20 January and the 18th
  // selected, the down arrow asks for the 25th and gets the 20th.
  t = ClampToRange(d, t);
  ShowMonthOf(d, t);
  // An unchanged date sends no MCN_SELCHANGE but still counts as success, so a press on the
  // selected day starts tracking and a click on the today line goes on to MCN_SELECT.
  if (t == d->sel) return !d->dead;
  d->sel = t;
  InvalidateRect(d->hwnd, nullptr, TRUE);
  return NotifySel(d, MCN_SELCHANGE);
}

// The buttons move the view, and the selection moves along to the same day.
void StepMonth(TMonthCal* d, int dir) {
  int delta = (d->monthDelta > 0 ? d->monthDelta : 1) * dir;
  // Starts from the month on view, which need not be that of the selection, and takes only the day
  // from the selection. From 31 January 2024 one step gives 29 February, and the next gives 29
  // March, as the shorter day has become the selection.
  TDate target = AddMonths(TDate{d->view.y, d->view.m, d->sel.d}, delta);
  // Limits are compared by month, so a month only partly in range can still be opened. With a
  // maximum of 10 May, a step from 20 April goes to May and UserSelect then pulls the day back to
  // the 10th.
  if ((d->rangeFlags & GDTR_MIN) && target.y * 12 + target.m < d->rangeMin.y * 12 + d->rangeMin.m) return;
  if ((d->rangeFlags & GDTR_MAX) && target.y * 12 + target.m > d->rangeMax.y * 12 + d->rangeMax.m) return;
  d->view = TDate{target.y, target.m, 1};
  InvalidateRect(d->hwnd, nullptr, TRUE);
  if (!(Style(d) & MCS_NOSELCHANGEONNAV)) UserSelect(d, target);
}

// The title's text or its background, not its buttons.
bool IsTitleText(UINT code) { return code == MCHT_TITLEBK || code == MCHT_TITLEMONTH || code == MCHT_TITLEYEAR; }

// Stores the new view before notifying, so a parent that asks for the current view from its
// handler gets the new one. Nothing is sent when the view stays the same. The handler may destroy
// the control, so callers with more to do check d->dead afterwards.
void ChangeView(TMonthCal* d, LRESULT kind) {
  if (kind == d->viewKind) return;
  NMVIEWCHANGE nm{};
  nm.nmhdr.hwndFrom = d->hwnd;
  nm.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(d->hwnd));
  nm.nmhdr.code = MCN_VIEWCHANGE;
  nm.dwOldView = static_cast<DWORD>(d->viewKind);
  nm.dwNewView = static_cast<DWORD>(kind);
  d->viewKind = kind;
  InvalidateRect(d->hwnd, nullptr, TRUE);
  SendMessageA(GetParent(d->hwnd), WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// The buttons of a zoomed view turn to the next year, decade or century; the selection
// stays.
void StepZoomed(TMonthCal* d, int dir) {
  // Years covered by one full view, and so the distance of one button click.
  const int step = d->viewKind == MCMV_YEAR ? 1 : d->viewKind == MCMV_DECADE ? 10 : 100;
  const int y = d->view.y + dir * step;
  if (y < 1601 || y > 9999) return;
  if ((d->rangeFlags & GDTR_MIN) && y + step - 1 < d->rangeMin.y && dir < 0) return;
  if ((d->rangeFlags & GDTR_MAX) && y > d->rangeMax.y && dir > 0) return;
  d->view.y = y;
  InvalidateRect(d->hwnd, nullptr, TRUE);
}

// A cell of a zoomed view opens the next closer view of it; choosing a month moves the
// selection to the same day of that month, as the month buttons do.
void ZoomIn(TMonthCal* d, int cell) {
  // Taken before ChangeView, because what a cell stands for depends on the current view kind.
  const TDate c = CellDate(d, cell);
  if (d->viewKind == MCMV_YEAR) {
    // The chosen month is put in place first, so the parent already finds it on view when the
    // notification arrives.
    d->view = TDate{c.y, c.m, 1};
    ChangeView(d, MCMV_MONTH);
    if (d->dead || (Style(d) & MCS_NOSELCHANGEONNAV)) return;
    // With the 31st selected, choosing April gives the 30th.
    UserSelect(d, TDate{c.y, c.m, std::min(d->sel.d, DaysInAMonth(c.y, c.m))});
    return;
  }
  // Cell 5 in the decade of 2020 is 2024 and opens that year; cell 3 in the century of 2000 is
  // 2020 and opens that decade.
  d->view.y = c.y;
  // The MCMV_ values run in order from month to century, so one less is the next closer view.
  ChangeView(d, d->viewKind - 1);
}

// The century view is the widest, and a click on its title changes nothing.
void ZoomOut(TMonthCal* d) {
  if (d->viewKind < MCMV_CENTURY) ChangeView(d, d->viewKind + 1);
}

// Arrows in a zoomed view move the selection by a cell: a month, a year or a decade.
bool OnZoomedKey(TMonthCal* d, WPARAM vk) {
  int cells = 0;
  switch (vk) {
    case VK_LEFT: cells = -1; break;
    case VK_RIGHT: cells = 1; break;
    // One row up is four cells back.
    case VK_UP: cells = -4; break;
    case VK_DOWN: cells = 4; break;
    case VK_RETURN:
    case VK_SPACE: {
      // There may be no such cell after the buttons turned the view away from the selection; the
      // key is then swallowed without effect.
      const int cell = CellOf(d, d->sel);
      if (cell >= 0) ZoomIn(d, cell);
      return true;
    }
    // Page, Home and End keys go back to OnKey, which moves the selection by months or within its
    // month even while zoomed.
    default: return false;
  }
  TDate t = d->sel;
  // A cell is 1 month in a year, 12 in a decade and 120 in a century, so the down arrow in the
  // century view moves 480 months, or 40 years. AddMonths also keeps the day valid.
  if (d->viewKind == MCMV_YEAR) t = AddMonths(t, cells);
  else t = AddMonths(t, cells * 12 * (d->viewKind == MCMV_DECADE ? 1 : 10));
  // The view follows the selection's year, so the zoomed view turns with it.
  if (t.y >= 1601 && t.y <= 9999) UserSelect(d, t);
  return true;
}

// Moves from the selection, not from the month on view, and leaves range limits and the change of
// month to UserSelect. With Ctrl the page keys move a year instead of a month.
void OnKey(TMonthCal* d, WPARAM vk) {
  if (Zoomed(d) && OnZoomedKey(d, vk)) return;
  bool ctrl = KeyDown(VK_CONTROL);
  TDate t = d->sel;
  switch (vk) {
    case VK_LEFT: t = AddDays(t, -1); break;
    case VK_RIGHT: t = AddDays(t, 1); break;
    case VK_UP: t = AddDays(t, -7); break;
    case VK_DOWN: t = AddDays(t, 7); break;
    case VK_PRIOR: t = AddMonths(t, ctrl ? -12 : -1); break;
    case VK_NEXT: t = AddMonths(t, ctrl ? 12 : 1); break;
    case VK_HOME: t.d = 1; break;
    case VK_END: t.d = DaysInAMonth(t.y, t.m); break;
    default: return;
  }
  UserSelect(d, t);
}

void OnMouseDown(TMonthCal* d, POINT pt) {
  HWND hwnd = d->hwnd;
  // SetFocus runs focus handlers before it returns, and one of them may destroy the control.
  if (GetFocus() != hwnd) {
    SetFocus(hwnd);
    if (d->dead) return;
  }
  THit h = HitTest(d, pt);
  d->pressedHit = MCHT_NOWHERE;
  d->pressedCell = -1;
  // The title and the cells of a zoomed view act on release, over what was pressed.
  const bool title = IsTitleText(h.code);
  // With the PREV and NEXT bits masked off, the end cells of a decade or century can be pressed
  // like the others.
  if (title || (Zoomed(d) && (h.code & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE)) {
    // MCHT_TITLE stands for the whole title text here, so pressing on the year and letting go on
    // the month still counts as one click.
    d->pressedHit = title ? MCHT_TITLE : MCHT_CALENDARDATE;
    // Cells are numbered by row: row 1, column 2 is cell 6.
    d->pressedCell = title ? -1 : h.row * 4 + h.col;
    SetCapture(hwnd);
    d->tracking = true;
    return;
  }
  switch (h.code) {
    case MCHT_TITLEBTNPREV:
    case MCHT_TITLEBTNNEXT:
      // Buttons act on the press, once. The direction is stored too, so that Paint draws the
      // button pushed until the release.
      d->pressedButton = h.code == MCHT_TITLEBTNPREV ? -1 : 1;
      if (Zoomed(d)) StepZoomed(d, d->pressedButton);
      else StepMonth(d, d->pressedButton);
      // The step may have notified the parent, so the control must still exist before it takes the
      // capture.
      if (d->dead) return;
      SetCapture(hwnd);
      d->tracking = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    case MCHT_TODAYLINK:
      // Today is shown in its month, whatever the view was.
      ChangeView(d, MCMV_MONTH);
      // UserSelect also succeeds when today was selected already, so the click is always confirmed
      // with MCN_SELECT while the control lives.
      if (!d->dead && UserSelect(d, Today(d))) NotifySel(d, MCN_SELECT);
      return;
    case MCHT_CALENDARDATE:
    case MCHT_CALENDARDATEPREV:
    case MCHT_CALENDARDATENEXT:
      // A press on a day outside the range is ignored, rather than moved to the nearest limit as a
      // key would be.
      if (!InRange(d, h.date)) return;
      if (!UserSelect(d, h.date)) return;
      SetCapture(hwnd);
      d->tracking = true;
      return;
  }
}

// Dragging carries the selection along with the mouse. Only days of the month on view count, so
// passing over trailing days does not turn the page. A press on a button, the title or a zoomed
// cell never drags.
void OnMouseMove(TMonthCal* d, POINT pt) {
  if (d->pressedButton || d->pressedHit != MCHT_NOWHERE) return;
  THit h = HitTest(d, pt);
  if (h.code == MCHT_CALENDARDATE && InRange(d, h.date)) UserSelect(d, h.date);
}

// Copies the pressed state and clears it before giving up the capture: ReleaseCapture sends
// WM_CAPTURECHANGED at once, and that handler must find tracking already off.
void OnMouseUp(TMonthCal* d, POINT pt) {
  bool button = d->pressedButton != 0;
  const UINT pressed = d->pressedHit;
  const int cell = d->pressedCell;
  d->tracking = false;
  d->pressedButton = 0;
  d->pressedHit = MCHT_NOWHERE;
  d->pressedCell = -1;
  if (GetCapture() == d->hwnd) ReleaseCapture();
  if (d->dead) return;
  InvalidateRect(d->hwnd, nullptr, FALSE);
  // The button did its work on the press; only its pushed look had to be undone.
  if (button) return;
  THit h = HitTest(d, pt);
  if (pressed == MCHT_TITLE) {
    if (IsTitleText(h.code)) ZoomOut(d);
    return;
  }
  if (pressed == MCHT_CALENDARDATE) {
    // Letting go over another cell, or outside the cells, cancels the click.
    if (Zoomed(d) && (h.code & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE && h.row * 4 + h.col == cell)
      ZoomIn(d, cell);
    return;
  }
  // Confirms the choice when the release is over a day. What is reported is the selection, not the
  // date under the mouse.
  if (h.code == MCHT_CALENDARDATE || h.code == MCHT_CALENDARDATEPREV || h.code == MCHT_CALENDARDATENEXT)
    NotifySel(d, MCN_SELECT);
}

void FillHitTest(TMonthCal* d, MCHITTESTINFO* info) {
  THit h = HitTest(d, info->pt);
  info->uHit = h.code;
  info->st = h.hasDate ? ToSystemTime(h.date) : SYSTEMTIME{};
  // The rectangle and the cell position belong to the longer form of the structure. They are
  // written only when cbSize says the caller has room for them.
  if (info->cbSize >= sizeof(MCHITTESTINFO)) {
    info->rc = h.rc;
    info->iOffset = 0;
    info->iRow = h.row;
    info->iCol = h.col;
  }
}

LRESULT Handle(TMonthCal* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = d->hwnd;
  switch (msg) {
    case WM_CREATE:
      d->sel = Today(d);
      d->view = TDate{d->sel.y, d->sel.m, 1};
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(d, dc); });
    // Claims the background is erased to avoid flicker; Paint covers the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFONT:
      d->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      d->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN: OnKey(d, wParam); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as an ordinary press, so quick clicks on a title
    // button each move the view.
    case WM_LBUTTONDBLCLK: OnMouseDown(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_MOUSEMOVE:
      if (d->tracking) OnMouseMove(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (d->tracking) OnMouseUp(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CAPTURECHANGED:
      // The capture was lost in mid-press, so the press is dropped without acting on it. After a
      // normal release tracking is already false and nothing happens here.
      if (d->tracking) {
        d->tracking = false;
        d->pressedButton = 0;
        d->pressedHit = MCHT_NOWHERE;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;

    case MCM_GETCURSEL:
      if (!lParam) return FALSE;
      *reinterpret_cast<SYSTEMTIME*>(lParam) = ToSystemTime(d->sel);
      return TRUE;
    case MCM_SETCURSEL: {
      auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!st || !ValidSystemTime(*st)) return FALSE;
      TDate t = FromSystemTime(*st);
      // A date out of range is refused, not clamped. A selection set by message sends no
      // MCN_SELCHANGE.
      if (!InRange(d, t)) return FALSE;
      d->sel = t;
      d->view = TDate{t.y, t.m, 1};
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETMINREQRECT:
    case MCM_SIZERECTTOMIN: {
      if (!lParam) return FALSE;
      TLayout L = Layout(d);
      auto* r = reinterpret_cast<RECT*>(lParam);
      // MCM_GETMINREQRECT answers with a rectangle at 0, 0; MCM_SIZERECTTOMIN keeps the caller's
      // top-left corner and changes only the size.
      if (msg == MCM_GETMINREQRECT) *r = RECT(0, 0, L.width, L.height);
      else *r = RECT(r->Left, r->Top, r->Left + L.width, r->Top + L.height);
      return TRUE;
    }
    case MCM_HITTEST: {
      auto* info = reinterpret_cast<MCHITTESTINFO*>(lParam);
      if (!info || info->cbSize < MCHITTESTINFO_V1_SIZE) return static_cast<LRESULT>(-1);
      FillHitTest(d, info);
      return static_cast<LRESULT>(info->uHit);
    }
    case MCM_GETCURRENTVIEW: return d->viewKind;
    case MCM_SETCURRENTVIEW:
      if (lParam < MCMV_MONTH || lParam > MCMV_CENTURY) return FALSE;
      ChangeView(d, lParam);
      return TRUE;
    case MCM_GETCALENDARCOUNT: return 1;
    case MCM_SETRANGE: {
      auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!st) return FALSE;
      // The first entry is the minimum and the second the maximum. Both are checked before
      // anything is stored, so a failed call leaves the old range in force.
      if ((wParam & GDTR_MIN) && !ValidSystemTime(st[0])) return FALSE;
      if ((wParam & GDTR_MAX) && !ValidSystemTime(st[1])) return FALSE;
      // Replaces the old flags, so a limit not named in this call is lifted.
      d->rangeFlags = static_cast<DWORD>(wParam) & (GDTR_MIN | GDTR_MAX);
      if (wParam & GDTR_MIN) d->rangeMin = FromSystemTime(st[0]);
      if (wParam & GDTR_MAX) d->rangeMax = FromSystemTime(st[1]);
      // Pulls the selection into the new range and shows its month, without notifying the parent.
      d->sel = ClampToRange(d, d->sel);
      d->view = TDate{d->sel.y, d->sel.m, 1};
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (st) {
        // A limit that is not set comes back as all zeros, and the returned flags tell which
        // entries count.
        st[0] = (d->rangeFlags & GDTR_MIN) ? ToSystemTime(d->rangeMin) : SYSTEMTIME{};
        st[1] = (d->rangeFlags & GDTR_MAX) ? ToSystemTime(d->rangeMax) : SYSTEMTIME{};
      }
      return d->rangeFlags;
    }
    case MCM_SETTODAY: {
      auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
      // A null pointer or an invalid date goes back to following the clock.
      d->todaySet = st && ValidSystemTime(*st);
      if (d->todaySet) d->today = FromSystemTime(*st);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case MCM_GETTODAY:
      if (!lParam) return FALSE;
      *reinterpret_cast<SYSTEMTIME*>(lParam) = ToSystemTime(Today(d));
      return TRUE;
    case MCM_SETFIRSTDAYOFWEEK: {
      // Read before the change, since the reply describes the previous setting: the day in the low
      // word, and in the high word whether it differed from the default.
      int old = FirstDay(d);
      bool oldDiffers = old != kLocaleFirstDay;
      int day = static_cast<int>(lParam);
      // A value outside 0 to 6 restores the default.
      d->firstDay = day >= 0 && day <= 6 ? day : -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return MAKELRESULT(old, oldDiffers ? 1 : 0);
    }
    case MCM_GETFIRSTDAYOFWEEK: return MAKELRESULT(FirstDay(d), FirstDay(d) != kLocaleFirstDay ? 1 : 0);
    case MCM_SETCOLOR: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i > 5) return static_cast<LRESULT>(CLR_INVALID);
      // The colour in effect, so an entry never set reports its system colour.
      COLORREF old = Color(d, i);
      d->colors[i] = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case MCM_GETCOLOR: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i > 5) return static_cast<LRESULT>(CLR_INVALID);
      return static_cast<LRESULT>(Color(d, i));
    }
    case MCM_GETMONTHRANGE: {
      auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
      TDate first{d->view.y, d->view.m, 1};
      TDate last{d->view.y, d->view.m, DaysInAMonth(d->view.y, d->view.m)};
      if (wParam == GMR_DAYSTATE) {
        // The grid has 42 cells, so its last day is 41 after the first.
        TDate gs = GridStart(d), ge = AddDays(gs, 41);
        if (st) {
          st[0] = ToSystemTime(gs);
          st[1] = ToSystemTime(ge);
        }
        // Counts the months the grid touches. September 2024 with weeks from Sunday runs from 25
        // August to 5 October, which makes 3.
        return (ge.y * 12 + ge.m) - (gs.y * 12 + gs.m) + 1;
      }
      if (st) {
        st[0] = ToSystemTime(first);
        st[1] = ToSystemTime(last);
      }
      return 1;
    }
    case MCM_GETMAXSELCOUNT: return 1;
    case MCM_SETMAXSELCOUNT:
    case MCM_GETSELRANGE:
    case MCM_SETSELRANGE: return FALSE;
    case MCM_SETDAYSTATE: return TRUE;
    case MCM_SETMONTHDELTA: {
      // The stored value, so 0 comes back when no step was set, whereas MCM_GETMONTHDELTA reports
      // the step in effect.
      int old = d->monthDelta;
      d->monthDelta = static_cast<int>(wParam);
      return old;
    }
    case MCM_GETMONTHDELTA: return d->monthDelta > 0 ? d->monthDelta : 1;
    case MCM_GETMAXTODAYWIDTH: {
      TMeasureDC m(hwnd, d->font);
      // The text plus one cell's width for the ring in front of it.
      return m.Width(TodayText(Today(d))) + Layout(d).cellW;
    }
    case MCM_SETCALENDARBORDER:
    case MCM_GETCALENDARBORDER: return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// RunProc supplies the TMonthCal that Handle works on; messages Handle does not answer itself end
// in DefWindowProcA.
LRESULT MonthCalWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TMonthCal>(hwnd, msg, wParam, lParam, Handle);
}

}  // namespace winctrls
