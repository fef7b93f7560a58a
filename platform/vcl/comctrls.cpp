// The month calendar and the progress bar.
#include "platform/vcl/comctrls.h"

#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/commctrl.h"

#include <algorithm>
#include <cmath>

// Wraps the platform's calendar window as a control and paints a progress bar by hand. The
// calendar keeps its settings in fields, so they can be set before a window exists and are sent
// again whenever one is made. Its date flows both ways: SetDate pushes a day to the window, while
// CNNotify and Date copy the window's selection back into date_. The progress bar has no such
// partner: its setters keep position_ between min_ and max_ and invalidate, and Paint derives the
// picture from the fields.
BRI_EXCEPTION(EDateTimeError, Exception)

namespace {

const char* const SDateTimeMax = "Date exceeds maximum of %s";
const char* const SDateTimeMin = "Date is less than minimum of %s";

SYSTEMTIME ToSystemTime(TDateTime d) {
  SYSTEMTIME st{};
  Word y, m, day;
  DecodeDate(d, y, m, day);
  st.wYear = y;
  st.wMonth = m;
  st.wDay = day;
  // DayOfWeek counts from 1 for Sunday, SYSTEMTIME from 0, so a Sunday goes from 1 to 0.
  st.wDayOfWeek = static_cast<Word>(DayOfWeek(d) - 1);
  return st;
}

bool FromSystemTime(const SYSTEMTIME& st, TDateTime& d) { return TryEncodeDate(st.wYear, st.wMonth, st.wDay, d); }

}  // namespace

// ---------------------------------------------------------------------------------
// TCommonCalendar

TCommonCalendar::TCommonCalendar(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = {csOpaque, csClickEvents, csDoubleClicks, csReflector};
  // Dates are held as whole days, because SetDate and CNNotify compare them with plain equality.
  date_ = std::floor(::Date());
  SetTabStop(true);
}

void TCommonCalendar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, MONTHCAL_CLASS);
  // These styles are read only when the window is made, which is why their setters call
  // RecreateWnd.
  if (weekNumbers_) Params.Style |= MCS_WEEKNUMBERS;
  if (!showToday_) Params.Style |= MCS_NOTODAY;
  if (!showTodayCircle_) Params.Style |= MCS_NOTODAYCIRCLE;
}

void TCommonCalendar::CreateWnd() {
  TWinControl::CreateWnd();
  // The range goes in before the selection, so that date_ has the last word on the day shown by a
  // new window.
  ApplyRange();
  if (firstDayOfWeek_ != dowLocaleDefault)
    SendMessageA(handle_, MCM_SETFIRSTDAYOFWEEK, 0, static_cast<LPARAM>(firstDayOfWeek_));
  SYSTEMTIME st = ToSystemTime(date_);
  SendMessageA(handle_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
}

void TCommonCalendar::ApplyRange() {
  if (!HandleAllocated()) return;
  SYSTEMTIME range[2]{};
  WPARAM flags = 0;
  // A limit of 0 leaves its flag clear, so the window is given no bound on that side.
  if (minDate_ != 0) {
    range[0] = ToSystemTime(minDate_);
    flags |= GDTR_MIN;
  }
  if (maxDate_ != 0) {
    range[1] = ToSystemTime(maxDate_);
    flags |= GDTR_MAX;
  }
  SendMessageA(handle_, MCM_SETRANGE, flags, reinterpret_cast<LPARAM>(range));
}

TDateTime TCommonCalendar::Date() {
  if (HandleAllocated()) {
    SYSTEMTIME st{};
    TDateTime d;
    // When the window gives no valid day, the last known date_ stands. Refreshing it here does not
    // call Change.
    if (SendMessageA(handle_, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st)) && FromSystemTime(st, d)) date_ = d;
  }
  return date_;
}

void TCommonCalendar::SetDate(TDateTime v) {
  v = std::floor(v);
  // The limits themselves are allowed days. Both checks come before any change, so a refused date
  // leaves the control as it was.
  if (maxDate_ != 0 && v > maxDate_) throw EDateTimeError(Format(SDateTimeMax, {DateToStr(maxDate_)}));
  if (minDate_ != 0 && v < minDate_) throw EDateTimeError(Format(SDateTimeMin, {DateToStr(minDate_)}));
  if (v == Date()) return;
  // Stored before the message is sent: a notification for this same day would then find no
  // difference in CNNotify, and Change runs once.
  date_ = v;
  if (HandleAllocated()) {
    SYSTEMTIME st = ToSystemTime(v);
    SendMessageA(handle_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
  }
  Change();
}

void TCommonCalendar::SetMinDate(TDateTime v) {
  v = std::floor(v);
  // Checked before storing, so a minimum above the maximum raises and the old limit stays. A value
  // of 0 lifts the limit and skips the check.
  if (v != 0 && maxDate_ != 0 && v > maxDate_) throw EDateTimeError(Format(SDateTimeMax, {DateToStr(maxDate_)}));
  minDate_ = v;
  ApplyRange();
  // A day now out of range is pulled to the limit through SetDate, which also calls Change.
  if (v != 0 && Date() < v) SetDate(v);
}

void TCommonCalendar::SetMaxDate(TDateTime v) {
  v = std::floor(v);
  if (v != 0 && minDate_ != 0 && v < minDate_) throw EDateTimeError(Format(SDateTimeMin, {DateToStr(minDate_)}));
  maxDate_ = v;
  ApplyRange();
  if (v != 0 && Date() > v) SetDate(v);
}

void TCommonCalendar::SetFirstDayOfWeek(TCalDayOfWeek v) {
  if (firstDayOfWeek_ == v) return;
  firstDayOfWeek_ = v;
  if (HandleAllocated()) {
    // CreateWnd sends no first day for dowLocaleDefault, so a new window goes back to the locale's
    // own.
    if (v == dowLocaleDefault) RecreateWnd();
    else SendMessageA(handle_, MCM_SETFIRSTDAYOFWEEK, 0, static_cast<LPARAM>(v));
  }
}

void TCommonCalendar::SetWeekNumbers(bool v) {
  if (weekNumbers_ == v) return;
  weekNumbers_ = v;
  RecreateWnd();
}

void TCommonCalendar::SetShowToday(bool v) {
  if (showToday_ == v) return;
  showToday_ = v;
  RecreateWnd();
}

void TCommonCalendar::SetShowTodayCircle(bool v) {
  if (showTodayCircle_ == v) return;
  showTodayCircle_ = v;
  RecreateWnd();
}

void TCommonCalendar::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

void TCommonCalendar::CNNotify(TWMNotify& M) {
  NMHDR* h = M.NMHdr();
  // Only these two codes carry an NMSELCHANGE, so the cast below depends on this test.
  if (h && (h->code == MCN_SELCHANGE || h->code == MCN_SELECT)) {
    auto* sel = reinterpret_cast<NMSELCHANGE*>(M.LParam);
    TDateTime d;
    // One click can bring both notifications; the comparison with date_ lets only the first call
    // Change.
    if (FromSystemTime(sel->stSelStart, d) && d != date_) {
      date_ = d;
      Change();
    }
  }
}

void TCommonCalendar::Dispatch(TMessage& M) {
  if (M.Msg == CN_NOTIFY) CNNotify(static_cast<TWMNotify&>(M));
  else TWinControl::Dispatch(M);
}

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCommonCalendar(AOwner) { SetBoundsQuiet(0, 0, 225, 160); }

void TMonthCalendar::Publish(TPublisher<TMonthCalendar>& p) {
  // The defaults below repeat the header's initialisers and the constructor's tab stop; change
  // them together.
  p.Prop("Date", &TCommonCalendar::Date, &TCommonCalendar::SetDate);
  p.Prop("FirstDayOfWeek", &TCommonCalendar::FirstDayOfWeek, &TCommonCalendar::SetFirstDayOfWeek)
      .Default(dowLocaleDefault);
  p.Prop("MaxDate", &TCommonCalendar::MaxDate, &TCommonCalendar::SetMaxDate);
  p.Prop("MinDate", &TCommonCalendar::MinDate, &TCommonCalendar::SetMinDate);
  p.Prop("ShowToday", &TCommonCalendar::ShowToday, &TCommonCalendar::SetShowToday).Default(1);
  p.Prop("ShowTodayCircle", &TCommonCalendar::ShowTodayCircle, &TCommonCalendar::SetShowTodayCircle).Default(1);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("WeekNumbers", &TCommonCalendar::WeekNumbers, &TCommonCalendar::SetWeekNumbers).Default(0);
  p.Event("OnChange", &TCommonCalendar::OnChange);
}

// ---------------------------------------------------------------------------------
// TProgressBar

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_.Include(csOpaque);
  SetBoundsQuiet(0, 0, 150, GetSystemMetrics(SM_CYVSCROLL));
}

void TProgressBar::Publish(TPublisher<TProgressBar>& p) {
  p.Prop("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  p.Prop("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  p.Prop("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal);
  p.Prop("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  p.Prop("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(0);
  p.Prop("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

void TProgressBar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // The fill is proportional to the size, so any resize must repaint the whole bar and not just
  // the uncovered strip.
  Params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void TProgressBar::SetMin(int v) {
  if (min_ == v) return;
  min_ = v;
  // The other bound gives way, since std::clamp needs min_ <= max_. With 0 to 100, SetMin(150)
  // leaves minimum, maximum and position all at 150.
  if (max_ < min_) max_ = min_;
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}

void TProgressBar::SetMax(int v) {
  if (max_ == v) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}

void TProgressBar::SetPosition(int v) {
  // Clamping first means that setting 120 on a full bar of 100 causes no repaint.
  v = std::clamp(v, min_, max_);
  if (position_ == v) return;
  position_ = v;
  Invalidate();
}

void TProgressBar::SetSmooth(bool v) {
  if (smooth_ == v) return;
  smooth_ = v;
  Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation v) {
  if (orientation_ == v) return;
  orientation_ = v;
  Invalidate();
}

// Stepping past the end starts again at the beginning, as the platform's bar does.
void TProgressBar::StepIt() {
  int p = position_ + step_;
  // With 0 to 100 and a step of 10, 95 goes to 105 and wraps to 5. Landing exactly on 100 stays
  // there, and the next step gives 10.
  if (p > max_) p = min_ + (p - max_);
  SetPosition(p);
}

// Unlike StepIt this does not wrap: SetPosition stops it at either end.
void TProgressBar::StepBy(int Delta) { SetPosition(position_ + Delta); }

void TProgressBar::Paint(HDC dc) {
  RECT r;
  ::GetClientRect(handle_, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // BF_ADJUST shrinks r to the inside of the edge, so the lengths below exclude the border.
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&r, -1, -1);
  int range = max_ - min_;
  // Equal bounds leave an empty trough and would otherwise divide by zero below.
  if (range <= 0) return;
  bool vert = orientation_ == pbVertical;
  int len = vert ? r.Height() : r.Width();
  // Multiplied in 64 bits, as the product can exceed an int. Position 30 of 0 to 100 over 146
  // pixels gives 43.
  int filled = static_cast<int>(static_cast<long long>(position_ - min_) * len / range);
  HBRUSH bar = GetSysColorBrush(COLOR_HIGHLIGHT);
  if (smooth_) {
    RECT f = r;
    if (vert) f.Top = f.Bottom - filled;
    else f.Right = f.Left + filled;
    FillRect(dc, &f, bar);
    return;
  }
  // Blocks two thirds of the bar's thickness wide, with a gap between them.
  int thick = vert ? r.Width() : r.Height();
  // A thickness of 13 gives blocks of 8, starting every 10 pixels. The minimum of 2 keeps them
  // visible in a very thin bar.
  int block = std::max(2, thick * 2 / 3);
  for (int at = 0; at < filled; at += block + 2) {
    // A block begun before filled is drawn whole, so 43 filled pixels show five blocks ending at
    // 48. Only the end of the bar cuts one short.
    int end = std::min(at + block, len);
    RECT f = r;
    if (vert) {
      // Vertical bars grow upwards, so offsets are taken from the bottom.
      f.Bottom = r.Bottom - at;
      f.Top = r.Bottom - end;
    } else {
      f.Left = r.Left + at;
      f.Right = r.Left + end;
    }
    FillRect(dc, &f, bar);
  }
}

void TProgressBar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // Paint covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: M.Result = 1; break;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = reinterpret_cast<HDC>(M.WParam);
      // A device context passed in WParam belongs to the sender and is painted on directly.
      // Otherwise BeginPaint is needed to validate the window, or WM_PAINT would keep coming.
      if (dc) {
        Paint(dc);
      } else {
        dc = BeginPaint(handle_, &ps);
        Paint(dc);
        EndPaint(handle_, &ps);
      }
      break;
    }
    default: TWinControl::Dispatch(M);
  }
}

void RegisterComCtrlsClasses() {
  // Only the concrete controls are listed; the bases TCommonCalendar and TCustomTabControl are
  // not.
  RegisterClasses({TMonthCalendar::StaticClass(), TProgressBar::StaticClass(), TPageControl::StaticClass(),
                   TTabSheet::StaticClass()});
}
