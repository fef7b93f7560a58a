// The month calendar, its month list and its clock.
#include "cx/editors/popup/cxCalendar.h"

#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/text/cxEditUtils.h"
#include "cx/editors/text/cxFormats.h"
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/kernel.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

namespace {

// A TColor keeps red in its lowest byte and blue in its third, so 0x000080 is a dark red, 0x808000
// a teal and 0x0000FF a pure red.
constexpr TColor kTodayFrameColor = static_cast<TColor>(0x000080);
constexpr TColor kClockMarkColor = static_cast<TColor>(0x808000);
constexpr TColor kClockMarkLightColor = static_cast<TColor>(0xFFFF00);
constexpr TColor kClockHandColor = static_cast<TColor>(0x808000);
constexpr TColor kClockSecondHandColor = static_cast<TColor>(0x0000FF);

// Drops the time of day along with the day number, so the result is a whole number of days.
TDateTime FirstDayOfMonth(TDateTime ADate) {
  Word y, m, d;
  DecodeDate(ADate, y, m, d);
  return EncodeDate(y, m, 1);
}

// In a TDateTime before day zero the fraction still counts forward as time but is written away
// from zero: 6:00 on day -2 is -2.25, not -1.75. Multiplying a time by this sign before adding it
// to a date keeps that rule.
int Sign(TDateTime ADate) { return ADate >= 0 ? 1 : -1; }

// The weekday name's one character: the last for Chinese and Arabic fonts, the first
// otherwise.
AnsiString WeekdayLetter(const AnsiString& AName, TFontCharset ACharset) {
  // An empty name has to leave here, because size() - 1 below would wrap around to a huge index.
  if (AName.empty()) return AName;
  // A default charset says nothing about the script, so the system's ANSI code page decides it.
  // Other code pages leave the charset as it is and take the first character.
  if (ACharset == DEFAULT_CHARSET) {
    switch (GetACP()) {
      case 936: ACharset = GB2312_CHARSET; break;
      case 950: ACharset = CHINESEBIG5_CHARSET; break;
      case 1256: ACharset = ARABIC_CHARSET; break;
      default: break;
    }
  }
  const bool last = ACharset == GB2312_CHARSET || ACharset == CHINESEBIG5_CHARSET || ACharset == ARABIC_CHARSET;
  // A character may take two bytes in a multibyte code page. A lead byte brings its second byte
  // along, so the result is never half a character unless the name itself ends after the lead
  // byte.
  if (!last) return AName.substr(0, ByteType(AName, 0) == mbLeadByte && AName.size() > 1 ? 2 : 1);
  const size_t end = AName.size() - 1;
  if (ByteType(AName, end) == mbTrailByte) return AName.substr(end - 1, 2);
  return AName.substr(end, 1);
}

void FillColor(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  ACanvas->Brush()->SetColor(AColor);
  ACanvas->Canvas()->FillRect(R);
}

// The line is a filled rectangle one pixel high, so ARight itself is not painted.
void HorzLine(TcxCanvas* ACanvas, int ALeft, int ARight, int Y, TColor AColor) {
  FillColor(ACanvas, TRect(ALeft, Y, ARight, Y + 1), AColor);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxClock

TcxClock::TcxClock(TComponent* AOwner) : TcxControl(AOwner) {
  SetParentColor(false);
  SetColor(clWindow);
}

void TcxClock::Publish(TPublisher<TcxClock>& p) {
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clWindow);
  p.Prop("MinuteDotColor", &TcxClock::MinuteDotColor, &TcxClock::SetMinuteDotColor).Default(clWindow);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Time", &TcxClock::Time, &TcxClock::SetTime);
}

void TcxClock::SetMinuteDotColor(TColor Value) {
  if (minuteDotColor_ == Value) return;
  minuteDotColor_ = Value;
  Invalidate();
}

void TcxClock::SetTime(TDateTime Value) {
  // The day part is cut off before the comparison, so the same time on another day causes no
  // repaint.
  Value = GetTimeOfDay(Value);
  if (time_ == Value) return;
  time_ = Value;
  Invalidate();
}

// Draws the hour marks first, takes them out of the clip region, and then fills the background and
// draws the hands. The marks therefore survive the fill without being drawn twice, and the hands
// can't paint over them.
void TcxClock::Paint() {
  TcxCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  const double cx = client.Width() / 2, cy = client.Height() / 2;
  const double rx = client.Width() / 2 - 2, ry = client.Height() / 2 - 2;
  // Kept so that the last line can put it back; otherwise the holes cut for the marks would stay
  // in the canvas.
  TcxRegion* clip = canvas->GetClipRegion();
  // Steps of 5 in 60 give the twelve hour marks. Angle 0 points right, to three o'clock, and
  // because Y grows downwards a larger angle moves clockwise.
  for (int i = 0; i < 60; i += 5) {
    const double angle = i * 2 * M_PI / 60;
    const int x = static_cast<int>(std::lround(cx + rx * std::cos(angle)));
    const int y = static_cast<int>(std::lround(cy + ry * std::sin(angle)));
    // Each mark is a block of 3 by 3 pixels: light on the left and top, dark on the right and
    // bottom, with the mark color in the centre, which makes it look raised.
    for (int dy = -1; dy <= 1; ++dy) canvas->SetPixel(x - 1, y + dy, kClockMarkLightColor);
    canvas->SetPixel(x, y - 1, kClockMarkLightColor);
    canvas->SetPixel(x, y, kClockMarkColor);
    canvas->SetPixel(x, y + 1, clBtnText);
    canvas->SetPixel(x + 1, y + 1, clBtnText);
    canvas->SetPixel(x + 1, y, clBtnText);
    canvas->SetPixel(x + 1, y - 1, clBtnText);
    // The right and bottom edges of a TRect are exclusive, hence + 2 to cover the column x + 1 and
    // the row y + 1.
    canvas->ExcludeFromClip(TRect(x - 1, y - 1, x + 2, y + 2));
  }
  FillColor(canvas, client, Color());
  Word h, m, s, ms;
  DecodeTime(time_, h, m, s, ms);
  // Draws a hand as a four-cornered polygon: the tip, a point half the width to one side of the
  // centre, a short tail opposite the tip, and a point on the other side. Tip and tail are
  // fractions of the two radii, so the hands follow the oval when the control isn't square.
  auto hand = [&](double angle, int width, double tip, double tail) {
    const double half = width / 2.0;
    auto at = [&](double a, double fx, double fy) {
      return TPoint(static_cast<int>(std::lround(cx + fx * std::cos(a))),
                    static_cast<int>(std::lround(cy + fy * std::sin(a))));
    };
    std::vector<TPoint> points = {at(angle, rx * tip, ry * tip), at(angle + M_PI / 2, half, half),
                                  at(angle + M_PI, rx * tail, ry * tail), at(angle + 3 * M_PI / 2, half, half)};
    canvas->Brush()->SetColor(kClockHandColor);
    canvas->Pen()->SetColor(kClockHandColor);
    canvas->Polygon(points);
  };
  // The hour hand turns once in 43200 seconds. Taking off 10800, three hours, matches the zero
  // angle: 3:00 gives 0 and points right, 6:00 gives 10800, a quarter turn, and points down.
  hand(((h % 12) * 3600 + m * 60 + s - 10800) * 2 * M_PI / 43200, 9, 0.75, 0.15);
  // The same shift for a turn of 3600 seconds: a quarter past is 900 seconds and gives angle 0.
  hand((m * 60 + s - 900) * 2 * M_PI / 3600, 7, 0.85, 0.2);
  const double second = (s - 15) * 2 * M_PI / 60;
  canvas->Pen()->SetColor(kClockSecondHandColor);
  canvas->MoveTo(static_cast<int>(cx), static_cast<int>(cy));
  canvas->LineTo(static_cast<int>(std::lround(cx + 0.9 * rx * std::cos(second))),
                 static_cast<int>(std::lround(cy + 0.9 * ry * std::sin(second))));
  canvas->SetClipRegion(clip, roSet);
}

// ---------------------------------------------------------------------------------
// TMonthListBox

TMonthListBox::TMonthListBox(TComponent* AOwner)
    : TcxCustomPopupWindow(As<TControl>(AOwner)), calendar_(dynamic_cast<TcxCustomCalendar*>(AOwner)) {
  // The timer scrolls the list while the pointer is held above or below it. MouseMove replaces
  // this interval before it starts the timer.
  timer_ = new TTimer(this);
  timer_->SetEnabled(false);
  timer_->SetInterval(200);
  timer_->SetOnTimer(TNotifyEvent(this, &TMonthListBox::DoScrollTimer));
  controlStyle_.Include(csCaptureMouse);
  controlStyle_.Include(csOpaque);
  SetCaptureFocus(false);
  SetTopMostWithOwner(true);
  SetPopupBorderStyle(2);
  SetAdjustable(false);
}

TMonthListBox::~TMonthListBox() { BeforeDestructionOnce(); }

void TMonthListBox::CreateParams(TCreateParams& Params) {
  TcxCustomPopupWindow::CreateParams(Params);
  // With this class style the system keeps a copy of the screen under the window, so that closing
  // the list can restore it without repainting what was below.
  Params.WindowClass.style |= CS_SAVEBITS;
}

// Chooses between two modes that run through the whole class. With years, the rows are consecutive
// months from topDate_, the list captures the mouse and can scroll, and releasing the button
// chooses. Without years, the rows are the bare month names, nothing scrolls, and Click chooses.
bool TMonthListBox::ShowsYears() { return calendar_->YearsInMonthList() || !calendar_->ArrowsForYear(); }

void TMonthListBox::SetTopDate(TDateTime Value) {
  if (topDate_ == Value) return;
  topDate_ = Value;
  Invalidate();
}

AnsiString TMonthListBox::ItemText(int AIndex) {
  CheckListIndex(AIndex, ItemCount());
  if (!ShowsYears()) return FormatSettings().LongMonthNames[AIndex];
  Word y, m, d;
  DecodeDate(topDate_, y, m, d);
  // The row number is an offset in months from the top one: with November 2023 on top, row 3 is
  // February 2024. The names are indexed from 0, hence m - 1 below.
  ShiftMonth(y, m, AIndex);
  return FormatSettings().LongMonthNames[m - 1] + " " + IntToStr(y);
}

void TMonthListBox::SetItemIndex(int Value) {
  if (itemIndex_ == Value) return;
  itemIndex_ = Value;
  Invalidate();
}

// Takes font, row height and width from the calendar at each opening, so the list follows any
// change made there since the last time. The 2 added to width and height leaves room for the frame
// of one pixel on each side.
void TMonthListBox::PopupFromCalendar() {
  Font()->Assign(calendar_->Font());
  itemHeight_ = calendar_->HeaderHeight() - 2;
  SetBounds(Left(), Top(), 6 * calendar_->ColWidth() + 2, ItemCount() * itemHeight_ + 2);
  Word y, m, d;
  DecodeDate(calendar_->FirstDate(), y, m, d);
  // In the list with years, starting three months early puts the calendar's month on row 3, the
  // row selected below. A calendar showing May gives a list from February.
  ShiftMonth(y, m, -3);
  topDate_ = EncodeDate(y, m, 1);
  itemIndex_ = 3;
  scrollSign_ = 1;
  Popup(nullptr);
  // The capture brings in mouse moves from outside the window too, and MouseMove needs those to
  // scroll. CloseUp gives the capture back.
  if (ShowsYears()) SetCaptureControl(this);
}

// Centres the list on the month title in both directions, working in screen coordinates.
void TMonthListBox::CalculatePosition(TPoint& APosition) {
  const TRect title = calendar_->MonthTitleRect();
  const TPoint topLeft = calendar_->ClientToScreen(title.TopLeft());
  const TPoint bottomRight = calendar_->ClientToScreen(title.BottomRight());
  APosition.X = (topLeft.X + bottomRight.X - Width()) / 2;
  APosition.Y = (topLeft.Y + bottomRight.Y) / 2 - Height() / 2;
}

// Closes the list and, when it shows years, moves the calendar to the chosen month. This holds for
// every caller, including the calendar's CancelTracking, and not just for a mouse release.
void TMonthListBox::CloseUp() {
  if (!IsOpen()) return;
  timer_->SetEnabled(false);
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  // Row and mode are read before the window closes, so the choice doesn't depend on what closing
  // does to the list's state.
  const int item = itemIndex_;
  const bool years = ShowsYears();
  ClosePopup();
  // Without years, Click sets the month itself. Row -1 means the pointer was outside the list, and
  // the calendar stays where it was.
  if (!years || item < 0) return;
  Word y, m, d;
  DecodeDate(topDate_, y, m, d);
  ShiftMonth(y, m, item);
  calendar_->SetFirstDate(EncodeDate(y, m, 1));
}

void TMonthListBox::Paint() {
  TcxCanvas* canvas = cxCanvas();
  const TRect client = ClientRect();
  canvas->FillFrameBands(client, clBlack, 1);
  canvas->SetFont(Font());
  canvas->Brush()->SetStyle(bsSolid);
  for (int i = 0; i < ItemCount(); ++i) {
    // Rows start at 1 and stop one pixel short of the right edge, so that the fills leave the
    // frame drawn above intact.
    const TRect r(1, 1 + i * itemHeight_, client.Right - 1, 1 + (i + 1) * itemHeight_);
    const bool selected = i == itemIndex_;
    FillColor(canvas, r, selected ? clWindowText : clWindow);
    canvas->Font()->SetColor(selected ? clWindow : clWindowText);
    // A clear brush lets the text go over the row's color without a background box of its own; the
    // solid style comes back for the next row's fill.
    canvas->Brush()->SetStyle(bsClear);
    canvas->DrawText(ItemText(i), r, tfAlignHCenter | tfAlignVCenter | tfSingleLine);
    canvas->Brush()->SetStyle(bsSolid);
  }
}

void TMonthListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseMove(Shift, X, Y);
  const TRect client = ClientRect();
  if (PtInRect(client, TPoint(X, Y))) {
    timer_->SetEnabled(false);
    // With rows 20 pixels high, Y = 45 gives (45 - 1) / 20 = row 2. The bottom frame line would
    // give a row past the end, so the result is clamped to the last one.
    SetItemIndex(std::clamp((Y - 1) / std::max(1, itemHeight_), 0, ItemCount() - 1));
    return;
  }
  SetItemIndex(-1);
  // Scrolling needs the list with years and a pointer above or below it. Beside the list, at the
  // same height, the selection is cleared and the timer stops.
  if (!ShowsYears() || (Y >= client.Top && Y < client.Bottom)) {
    timer_->SetEnabled(false);
    return;
  }
  // The + 1 makes both sides alike: the first pixel outside counts as distance 1 above as well as
  // below.
  const int distance = Y < client.Top ? client.Top - Y : Y - client.Bottom + 1;
  static const unsigned intervals[] = {500, 250, 100};
  const int step = distance / std::max(1, itemHeight_);
  // The farther the pointer, the faster the scroll. With rows 20 pixels high, 45 pixels away is
  // step 2 and gives 100 ms; from 60 pixels on it is 50 ms.
  const unsigned interval = step < 3 ? intervals[step] : 50;
  scrollSign_ = Y < client.Top ? -1 : 1;
  // A timer already running at this speed is left alone, so that small mouse moves don't start its
  // wait afresh. The direction has been updated above in either case.
  if (timer_->Enabled() && timer_->Interval() == interval) return;
  timer_->SetInterval(interval);
  timer_->SetEnabled(true);
}

// Moves the whole list by one month per tick. No row is selected meanwhile, since the timer runs
// just while the pointer is outside.
void TMonthListBox::DoScrollTimer(TObject*) {
  Word y, m, d;
  DecodeDate(topDate_, y, m, d);
  ShiftMonth(y, m, scrollSign_);
  SetTopDate(EncodeDate(y, m, 1));
}

void TMonthListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
  // The press that opened the list was made on the calendar's title, and its release arrives here
  // through the capture. Released over a row it picks that month; released outside, itemIndex_ is
  // -1 and the list closes without a change.
  if (ShowsYears()) CloseUp();
}

void TMonthListBox::Click() {
  TcxCustomPopupWindow::Click();
  if (ShowsYears()) return;
  // The row is saved before the list closes. CloseUp sets no date in this mode, so the month is
  // set below: row 4 becomes month 5 of the year the calendar already shows.
  const int item = itemIndex_;
  CloseUp();
  if (item < 0) return;
  Word y, m, d;
  DecodeDate(calendar_->FirstDate(), y, m, d);
  calendar_->SetFirstDate(EncodeDate(y, static_cast<Word>(item + 1), 1));
}

// ---------------------------------------------------------------------------------
// TcxCustomCalendar

TcxCustomCalendar::TcxCustomCalendar(TComponent* AOwner) : TcxControl(AOwner) {
  // A provisional size. Recalculate sets the real one as soon as there is a window to measure text
  // with.
  SetBounds(Left(), Top(), 20, 20);
  SetKeys({wkAll, wkArrows, wkChars, wkTab});
  selectDate_ = Date();
  firstDate_ = FirstDayOfMonth(selectDate_);
  arrowTimer_ = new TTimer(this);
  arrowTimer_->SetEnabled(false);
  arrowTimer_->SetInterval(200);
  arrowTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomCalendar::ArrowTimerTick));
  CreateChildren();
  monthList_ = new TMonthListBox(this);
}

// Ends mouse tracking, stops both timers and closes an open month list while the children and the
// list still exist, as CancelTracking uses them.
void TcxCustomCalendar::BeforeDestruction() {
  EndMouseTracking(this);
  CancelTracking();
  TcxControl::BeforeDestruction();
}

TcxCustomCalendar::~TcxCustomCalendar() {
  BeforeDestructionOnce();
  FreeAndNil(monthList_);
}

// Creates the children without a parent; SetupChildren gives them one. The four buttons share one
// handler, which tells them apart by Sender, and clock and time editor are kept equal through
// TimeChanged.
void TcxCustomCalendar::CreateChildren() {
  auto make = [this](const TResStringRec& ACaption) {
    auto* b = new TcxButton(this);
    b->SetCaption(cxGetExtEditResString(ACaption));
    b->SetUseSystemPaint(false);
    b->OnClick = TNotifyEvent(this, &TcxCustomCalendar::ButtonClick);
    // The buttons draw in the calendar's look, which an owner links to its own.
    b->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    return b;
  };
  todayButton_ = make(scxSDatePopupToday);
  nowButton_ = make(scxSDatePopupNow);
  clearButton_ = make(scxSDatePopupClear);
  okButton_ = make(scxSDatePopupOK);
  okButton_->SetDefault(true);
  clock_ = new TcxClock(this);
  clock_->SetTabStop(false);
  timeEdit_ = new TcxTimeEdit(this);
  timeEdit_->Properties()->SetCircular(true);
  timeEdit_->Properties()->OnChange = TNotifyEvent(this, &TcxCustomCalendar::TimeChanged);
  timeEdit_->GetStyle()->LookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
}

void TcxCustomCalendar::SetupChildren() {
  TcxControl::SetupChildren();
  for (TControl* c :
       std::initializer_list<TControl*>{todayButton_, nowButton_, clearButton_, okButton_, clock_, timeEdit_})
    c->SetParent(this);
  // A tab order holds only among a parent's children: given in the constructor, before the
  // calendar had a parent for them, it was lost and Tab went from the time editor to the
  // calendar.
  int order = 0;
  for (TWinControl* c :
       std::initializer_list<TWinControl*>{timeEdit_, todayButton_, nowButton_, clearButton_, okButton_})
    c->SetTabOrder(order++);
  FontChanged();
}

void TcxCustomCalendar::CreateWnd() {
  TcxControl::CreateWnd();
  // Recalculate returns at once while there is no window, so changes made before this point take
  // effect here.
  Recalculate();
}

void TcxCustomCalendar::FontChanged() {
  TcxControl::FontChanged();
  Recalculate();
}

bool TcxCustomCalendar::NeedsEraseBackground() {
  return todayButton_->LookAndFeel()->NativeStyle() && ThemedDrawingAvailable(tokButton);
}

// This setter and those below go through Recalculate, because each of these options can change the
// size of the control and the place of its parts, not just its look.
void TcxCustomCalendar::SetArrowsForYear(bool Value) {
  if (arrowsForYear_ == Value) return;
  arrowsForYear_ = Value;
  Recalculate();
}

void TcxCustomCalendar::SetDateButtons(TDateButtons Value) {
  if (dateButtons_ == Value) return;
  dateButtons_ = Value;
  Recalculate();
}

void TcxCustomCalendar::SetFlat(bool Value) {
  if (flat_ == Value) return;
  flat_ = Value;
  Recalculate();
}

void TcxCustomCalendar::SetKind(TcxCalendarKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  Recalculate();
}

void TcxCustomCalendar::SetYearsInMonthList(bool Value) {
  if (yearsInMonthList_ == Value) return;
  yearsInMonthList_ = Value;
  Recalculate();
}

// The Now button doesn't count: it is shown in the date and time kind alone, and that kind has the
// region anyway for its OK button.
bool TcxCustomCalendar::HasButtonsRegion() const {
  return kind_ == ckDateTime || dateButtons_.Contains(btnToday) || dateButtons_.Contains(btnClear);
}

// ---------------------------------------------------------------------------------
// Metrics and layout

void TcxCustomCalendar::Recalculate() {
  // Everything below rests on measured text, which needs a window. The order matters: first the
  // metrics, then the control's size, which is computed from them, then the layout, which reads
  // the new client width.
  if (!HandleAllocated()) return;
  const bool dateTime = kind_ == ckDateTime;
  for (TWinControl* c :
       std::initializer_list<TWinControl*>{todayButton_, nowButton_, clearButton_, okButton_, timeEdit_})
    c->SetTabStop(dateTime);
  TcxWantedKeys keys = Keys();
  // In the date and time kind Tab has to travel among the buttons and the time editor, so the
  // calendar doesn't claim it. In the other kind the children are no tab stops and the calendar
  // takes the key.
  if (dateTime) keys.Exclude(wkTab);
  else keys.Include(wkTab);
  SetKeys(keys);

  TcxCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const TSize zero = canvas->GetTextSize("0");
  const int fontSize = Font()->Size();
  const int wgHeight = canvas->GetTextHeight("Wg");
  // Widths are multiples of the digit 0. If it is 7 pixels wide, a day column is 21, a side margin
  // 14 and the whole date region 2 * 14 + 7 * 21 = 175.
  colWidth_ = 3 * zero.cx;
  sideWidth_ = 2 * zero.cx;
  rowHeight_ = zero.cy + 2;
  headerHeight_ = zero.cy + 5;
  daysOfWeekHeight_ = rowHeight_ + 1;
  gap_ = fontSize / 2;
  buttonHeight_ = MulDiv(wgHeight, 20, 13) + 1;
  // All buttons get the width of the longest caption plus one day column, whether or not that
  // button is shown.
  int widest = 0;
  for (TcxButton* b : {clearButton_, okButton_, nowButton_, todayButton_})
    widest = std::max(widest, canvas->GetTextWidth(b->Caption()));
  buttonWidth_ = widest + colWidth_;
  if (dateTime) {
    const int m = MulDiv(fontSize, 5, 4);
    // The extra pixel for an odd m makes the space around the buttons even, so it halves exactly.
    // Font size 9 gives m = 11, a region of 13 plus the button height, and margins of (13 - 1) / 2
    // = 6.
    buttonsRegionHeight_ = m + 1 + (m % 2 != 0 ? 1 : 0) + buttonHeight_;
  } else {
    buttonsRegionHeight_ = MulDiv(fontSize, 3, 4) + MulDiv(wgHeight, 20, 13) + gap_;
  }
  dateTimeMargins_ = MulDiv(fontSize, 3, 4);
  dateRegionWidth_ = 2 * sideWidth_ + 7 * colWidth_;

  AdjustCalendarSize();
  CalculateLayout();
  Invalidate();
}

// Computes the one size that fits the current metrics; the incoming values are overwritten, not
// read. The height comes first, as the square clock takes what the header, margins, buttons and
// time editor leave of it, and the width then depends on the clock.
void TcxCustomCalendar::CalcSize(int& AWidth, int& AHeight) {
  AHeight = daysOfWeekHeight_ + 6 * rowHeight_ + headerHeight_ + 1;
  if (HasButtonsRegion()) AHeight += buttonsRegionHeight_;
  if (kind_ == ckDateTime) AHeight += GetDateTimeMargins() + headerHeight_ + GetTimeRegionGap();
  else AHeight += 1;
  AWidth = dateRegionWidth_;
  if (kind_ == ckDateTime) {
    const int b = (buttonsRegionHeight_ - buttonHeight_ - 1) / 2;
    const int clockSize =
        AHeight - headerHeight_ - GetDateTimeMargins() - buttonsRegionHeight_ - timeEdit_->Height() - 3 * b;
    // The added part is two margins, a gap of one day column, and the clock's column, which is as
    // wide as the clock or the time editor, whichever is wider. AdjustChildren repeats the same
    // sums, so change both together.
    AWidth += 2 * GetDateTimeMargins() + colWidth_ + 2 * b + std::max(clockSize, GetTimeEditWidth());
  }
}

int TcxCustomCalendar::GetTimeEditWidth() {
  // Measuring needs the window; without one (the popup closed) the width stays.
  if (!HandleAllocated()) return timeEdit_->Width();
  TSize size{0, 0};
  timeEdit_->Properties()->GetEditSize(Canvas(), As<TcxCustomEditStyle>(timeEdit_->GetStyle()), false,
                                       timeEdit_->EditValue(), size);
  // The font is set again because the editor was measured on the same canvas. One extra digit
  // width gives the text some room.
  Canvas()->SetFont(Font());
  return size.cx + Canvas()->GetTextWidth("0");
}

bool TcxCustomCalendar::CanResize(int& NewWidth, int& NewHeight) {
  // A zero column width means nothing has been measured yet, so the inherited rule applies. After
  // that any requested size is replaced by the computed one, and the control can't be stretched.
  if (colWidth_ == 0) return TcxControl::CanResize(NewWidth, NewHeight);
  CalcSize(NewWidth, NewHeight);
  return true;
}

void TcxCustomCalendar::AdjustCalendarSize() {
  int w, h;
  CalcSize(w, h);
  SetBounds(Left(), Top(), w, h);
  // Comes after SetBounds, since the children are placed from the new client size.
  AdjustChildren();
}

void TcxCustomCalendar::AdjustChildren() {
  if (!HandleAllocated()) return;
  const bool dateTime = kind_ == ckDateTime;
  clearButton_->SetVisible(dateButtons_.Contains(btnClear));
  nowButton_->SetVisible(dateTime && dateButtons_.Contains(btnNow));
  okButton_->SetVisible(dateTime);
  todayButton_->SetVisible(dateButtons_.Contains(btnToday));
  clock_->SetVisible(okButton_->Visible());
  timeEdit_->SetVisible(okButton_->Visible());
  const int height = ClientHeight(), width = ClientWidth();
  if (!dateTime) {
    const int top = height + gap_ - buttonsRegionHeight_;
    const bool today = todayButton_->Visible(), clear = clearButton_->Visible();
    if (today && clear) {
      // Two buttons leave three equal gaps. In a region 175 wide with buttons of 60, the gap is
      // (175 - 120) / 3 = 18, and the buttons start at 18 and 97.
      const int space = (dateRegionWidth_ - 2 * buttonWidth_) / 3;
      todayButton_->SetBounds(space, top, buttonWidth_ + 1, buttonHeight_);
      clearButton_->SetBounds(dateRegionWidth_ - buttonWidth_ - space, top, buttonWidth_ + 1, buttonHeight_);
    } else {
      // At most one of the two is visible here, so both can use the same centred position.
      const int left = (dateRegionWidth_ - buttonWidth_) / 2;
      if (today) todayButton_->SetBounds(left, top, buttonWidth_ + 1, buttonHeight_);
      if (clear) clearButton_->SetBounds(left, top, buttonWidth_ + 1, buttonHeight_);
    }
    return;
  }
  const int b = (buttonsRegionHeight_ - buttonHeight_ - 1) / 2;
  const int g = MulDiv(Font()->Size(), 5, 4);
  const int top = height - buttonsRegionHeight_ + 1 + (buttonsRegionHeight_ - buttonHeight_ - 1) / 2;
  // Only visible buttons take up a place, in the order Today, Now, Clear, OK.
  std::vector<TcxButton*> shown;
  for (TcxButton* button : {todayButton_, nowButton_, clearButton_, okButton_})
    if (button->Visible()) shown.push_back(button);
  const int count = static_cast<int>(shown.size());
  // plain loop: the calendar's own buttons: only the calendar frees them (with itself), and
  // moving them runs no handler of a caller's.
  for (int i = 0; i < count; ++i) {
    int left;
    // OK is visible in this kind and comes last, so it is the one held at the right edge. A single
    // other button stands right beside it; two or three others are lined up from the left.
    if (i == count - 1) left = width - g - buttonWidth_ - 1;
    else if (count == 2) left = width - g - buttonWidth_ - 1 - g - (buttonWidth_ + 1);
    else left = g + i * (g + buttonWidth_ + 1);
    shown[static_cast<size_t>(i)]->SetBounds(left, top, buttonWidth_ + 1, buttonHeight_);
  }
  const int timeHeight = timeEdit_->Height();
  const int clockSize = height - headerHeight_ - GetDateTimeMargins() - buttonsRegionHeight_ - timeHeight - 3 * b;
  clock_->SetBounds(width - GetDateTimeMargins() - b - clockSize, GetDateTimeMargins() + headerHeight_ + b, clockSize,
                    clockSize);
  // Centred under the clock's column.
  const int timeWidth = GetTimeEditWidth();
  const int column = 2 * b + std::max(clockSize, timeWidth);
  const int columnLeft = width - GetDateTimeMargins() - column;
  timeEdit_->SetBounds(columnLeft + (column - timeWidth) / 2, height - buttonsRegionHeight_ - timeHeight - b, timeWidth,
                       timeHeight);
}

void TcxCustomCalendar::CalculateLayout() {
  const int B = kind_ == ckDateTime ? 1 : (flat_ ? 0 : 1);
  const int W = dateRegionWidth_, H = headerHeight_, C = colWidth_;
  // An arrow's index is also the action number DoScroll expects: 0 and 1 step the month back and
  // forward, 2 and 3 the year. Arrows not set below stay empty and so can't be hit.
  for (TRect& r : arrows_) r = TRect();
  arrows_[0] = TRect(B, B, C + B - 2, H - 1);
  if (!arrowsForYear_) {
    arrows_[1] = TRect(W - B - C + 2, B, W - B, H - 1);
    monthTitle_ = TRect(arrows_[0].Right, 0, arrows_[1].Left, H);
    yearTitle_ = TRect();
  } else {
    TcxCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    int m = 0;
    // Measures the widest month name, not the current one, so that the arrows stay in place while
    // the months go by.
    for (const AnsiString& name : FormatSettings().LongMonthNames) m = std::max(m, canvas->GetTextWidth(name));
    const int y = canvas->GetTextWidth("9999");
    const int e = C - 2;
    arrows_[3] = TRect(W - B - C + 2, B, W - B, H - 1);
    // The space left over is shared between the two titles in proportion to their text widths.
    // With W = 175, B = 1, C = 21, m = 60 and y = 28, e is 19 and 9 pixels are left; the month
    // title gets 60 + 60 * 9 / 88 = 66 and the year title 31.
    const int x = arrows_[0].Right + m + m * (W - 2 * B - m - y - 4 * e) / std::max(1, m + y);
    arrows_[1] = TRect(x, B, x + e, H - 1);
    arrows_[2] = TRect(arrows_[1].Right, B, arrows_[1].Right + e, H - 1);
    monthTitle_ = TRect(arrows_[0].Right, 0, arrows_[1].Left, H);
    yearTitle_ = TRect(arrows_[2].Right, 0, arrows_[3].Left, H);
  }
  header_ = TRect(0, monthTitle_.Top, W, monthTitle_.Bottom);
  days_ = TRect(0, monthTitle_.Bottom + 1, W, monthTitle_.Bottom + 1 + daysOfWeekHeight_ + 6 * rowHeight_ + 1);
  dateTimeHeader_ = TRect();
  if (kind_ == ckDateTime) {
    dateTimeHeader_ = TRect(0, 0, ClientWidth(), H);
    const int dx = GetDateTimeMargins(), dy = GetDateTimeMargins() + H;
    // The rectangles were computed from the corner of the date region and are moved here under the
    // date and time header. Empty ones are skipped and stay at zero.
    for (TRect* r : {&arrows_[0], &arrows_[1], &arrows_[2], &arrows_[3], &monthTitle_, &yearTitle_, &header_, &days_})
      if (!IsRectEmpty(*r)) OffsetRect(*r, dx, dy);
  }
}

// ---------------------------------------------------------------------------------
// Dates

int TcxCustomCalendar::GetDayColumn(TDateTime ADate) const {
  // DayOfWeek runs from 1 for Sunday to 7, while FirstDayOfWeek counts from 0 for Sunday. With
  // weeks starting on Monday (1), a Monday gives 2 - 1 = 1 and column 0, and a Sunday gives 0 and
  // column 6.
  const int s = GetFormatController()->FirstDayOfWeek;
  const int diff = DayOfWeek(ADate) - s;
  return diff > 0 ? diff - 1 : diff + 6;
}

TDateTime TcxCustomCalendar::GetFirstVisibleDate() {
  const int col = GetDayColumn(firstDate_);
  // The first row always holds days of the previous month: when the 1st falls in column 0, a full
  // week is shown before it. GetLastVisibleDate, GetDateFromPos and DrawCalendarDays follow the
  // same rule and must change with it.
  return firstDate_ - (col == 0 ? 7 : col);
}

TDateTime TcxCustomCalendar::GetLastDateOfFirstMonth() {
  Word y, m, d;
  DecodeDate(firstDate_, y, m, d);
  return EncodeDate(y, m, static_cast<Word>(DaysInMonth(y, m)));
}

TDateTime TcxCustomCalendar::GetLastVisibleDate() {
  Word y, m, d;
  DecodeDate(firstDate_, y, m, d);
  const int col = GetDayColumn(firstDate_);
  // The grid has 42 cells. A month of 30 days starting in column 2 leaves 42 - 30 - 2 = 10 days
  // after its end. Starting in column 0 it leaves 12, less the 7 used up by the extra week in
  // front, so 5.
  TDateTime last = GetLastDateOfFirstMonth() + 42 - DaysInMonth(y, m) - col;
  if (col == 0) last -= 7;
  return last;
}

TRect TcxCustomCalendar::DayCellRect(int ARow, int ACol) const {
  const int left = days_.Left + sideWidth_ + ACol * colWidth_;
  const int top = days_.Top + daysOfWeekHeight_ + ARow * rowHeight_;
  return TRect(left, top, left + colWidth_, top + rowHeight_);
}

// The inverse of DayCellRect, using the same origin and cell size. The margins, the weekday row
// and points outside the control give NullDate.
TDateTime TcxCustomCalendar::GetDateFromPos(TPoint P) {
  if (!PtInRect(ClientRect(), P)) return NullDate;
  const TRect cells(days_.Left + sideWidth_, days_.Top + daysOfWeekHeight_, days_.Left + sideWidth_ + 7 * colWidth_,
                    days_.Top + daysOfWeekHeight_ + 6 * rowHeight_);
  // The tests for zero keep the divisions below from failing before the first measurement.
  if (!PtInRect(cells, P) || colWidth_ == 0 || rowHeight_ == 0) return NullDate;
  const int col = (P.X - cells.Left) / colWidth_;
  const int row = (P.Y - cells.Top) / rowHeight_;
  const int firstCol = GetDayColumn(firstDate_);
  TDateTime d = firstDate_ - firstCol + 7 * row + col;
  if (firstCol == 0) d -= 7;
  return d;
}

void TcxCustomCalendar::SetFirstDate(TDateTime Value) {
  // Column and grid computations take firstDate_ to be the first of a month without a time, so
  // every value is brought to that form.
  Value = FirstDayOfMonth(Value);
  if (firstDate_ == Value) return;
  firstDate_ = Value;
  Invalidate();
}

// Stores the date and scrolls the calendar if the date isn't visible. NullDate clears the
// selection and leaves the shown month alone. The owner isn't notified here; callers do that when
// the choice is final.
void TcxCustomCalendar::SetSelectDate(TDateTime Value) {
  if (selectDate_ == Value) return;
  selectDate_ = Value;
  if (Value != NullDate) {
    // For an earlier date the month before it is tried first. With weeks from Monday, going from
    // June 2024 to March 5 shows February, whose grid runs to March 10. March 20 lies beyond that,
    // so the test below moves on to March.
    if (GetFirstVisibleDate() > Value) {
      Word y, m, d;
      DecodeDate(Value, y, m, d);
      StepMonthBack(y, m);
      SetFirstDate(EncodeDate(y, m, 1));
    }
    // The day is compared without its time, or an afternoon on the last visible day would count as
    // out of view.
    if (GetLastVisibleDate() < static_cast<TDateTime>(DateTimeDayNumber(Value))) SetFirstDate(Value);
  }
  Invalidate();
}

// Moves the shown month by one step and leaves the selected date as it is. The year stays within 1
// to 9999, and a step past either end changes nothing.
void TcxCustomCalendar::DoScroll(int AAction) {
  Word y, m, d;
  DecodeDate(firstDate_, y, m, d);
  const Word oldY = y, oldM = m;
  switch (AAction) {
    case 0:
      if (y > 1 || m > 1) StepMonthBack(y, m);
      break;
    case 1:
      if (y < 9999 || m < 12) StepMonthForward(y, m);
      break;
    case 2:
      if (y > 1) --y;
      break;
    case 3:
      if (y < 9999) ++y;
      break;
  }
  if (y == oldY && m == oldM) return;
  SetFirstDate(EncodeDate(y, m, 1));
  // Paints at once instead of waiting for the next paint message, so that each step shows while an
  // arrow is held down.
  Repaint();
}

TDateTime TcxCustomCalendar::ClockTime() const { return clock_->Time(); }

void TcxCustomCalendar::DoDateTimeChanged() {
  if (OnDateTimeChanged) OnDateTimeChanged(this);
}

void TcxCustomCalendar::ButtonClick(TObject* Sender) {
  TDateTime value;
  if (Sender == nowButton_) value = Now();
  else if (Sender == todayButton_) value = Date() + Sign(Date()) * ClockTime();
  else if (Sender == clearButton_) value = NullDate;
  else value = selectDate_ + Sign(selectDate_) * ClockTime();
  // Clock, editor and selected date are all brought up to date before the owner's handler runs, so
  // it can read any of them.
  clock_->SetTime(GetTimeOfDay(value));
  timeEdit_->SetTime(GetTimeOfDay(value));
  SetSelectDate(value);
  DoDateTimeChanged();
  CancelTracking();
}

void TcxCustomCalendar::TimeChanged(TObject*) {
  clock_->SetTime(timeEdit_->Time());
  // Only the strip with the date and time text depends on the editor, so the days aren't
  // repainted. Without the flat look its outer pixel belongs to the edge and is left out.
  TRect strip(0, 0, ClientWidth(), headerHeight_ - 1);
  if (!flat_) InflateRect(strip, -1, -1);
  InvalidateArea(strip, false);
}

void TcxCustomCalendar::CancelTracking() {
  arrowTimer_->SetEnabled(false);
  timerArrow_ = -1;
  if (monthList_) {
    monthList_->ScrollTimer()->SetEnabled(false);
    // CloseUp applies the selected row if the list shows years, so cancelling can still change the
    // shown month.
    if (monthList_->IsOpen()) monthList_->CloseUp();
  }
}

// ---------------------------------------------------------------------------------
// Painting

void TcxCustomCalendar::InvalidateDays() { InvalidateArea(days_, false); }

void TcxCustomCalendar::Paint() {
  TcxCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  // The background goes first because the parts below paint over it.
  FillColor(canvas, ClientRect(), Color());
  if (kind_ == ckDateTime) DrawDateTimeHeader();
  DrawCalendarHeader();
  DrawCalendarDays();
  if (kind_ == ckDateTime) DrawButtonsRegion();
}

void TcxCustomCalendar::DrawCalendarHeader() {
  TcxCanvas* canvas = Canvas();
  const int B = kind_ == ckDateTime ? 1 : (flat_ ? 0 : 1);
  FillColor(canvas, header_, clBtnFace);
  for (int i = 0; i < ArrowCount(); ++i) {
    TRect r = arrows_[i];
    // The flat date calendar has no border offset, so the arrow gives up a line at the top as well
    // as at the bottom. Otherwise just the bottom line is taken off.
    if (kind_ == ckDate && flat_) {
      HorzLine(canvas, r.Left, r.Right, r.Top, clBtnFace);
      HorzLine(canvas, r.Left, r.Right, r.Bottom - 1, clBtnFace);
      ++r.Top;
      --r.Bottom;
    } else {
      HorzLine(canvas, r.Left, r.Right, r.Bottom - 1, clBtnFace);
      --r.Bottom;
    }
    // The calendar's own look (ultra-flat unless an owner links it to another), so that the
    // arrows match the buttons.
    LookAndFeel()->GetPainter()->PaintArrowButton(canvas, r, cxbsNormal, i == 0 || i == 2 ? adLeft : adRight, false);
  }
  Word y, m, d;
  DecodeDate(firstDate_, y, m, d);
  auto title = [&](const TRect& ARect, const AnsiString& AText, bool AHot) {
    FillColor(canvas, ARect, clBtnFace);
    TRect text = ARect;
    text.Top += B;
    text.Bottom -= 1;
    canvas->Font()->SetColor(AHot ? GetHotLightColor() : clBtnText);
    canvas->Brush()->SetStyle(bsClear);
    canvas->DrawText(AText, text, tfAlignHCenter | tfAlignVCenter | tfSingleLine);
    canvas->Brush()->SetStyle(bsSolid);
  };
  const AnsiString month = FormatSettings().LongMonthNames[m - 1];
  if (arrowsForYear_) {
    title(monthTitle_, month, hotRegion_ == 1);
    title(yearTitle_, IntToStr(y), hotRegion_ == 2);
  } else {
    title(monthTitle_, month + " " + IntToStr(y), hotRegion_ == 1);
  }
  // The edge comes last, since the arrows and titles fill areas that reach the header's border.
  if (!flat_) canvas->Paint3DEdge(header_, false, false);
  else if (kind_ == ckDateTime) canvas->FillFrameBands(header_, clBtnShadow, 1);
  else HorzLine(canvas, header_.Left, header_.Right, header_.Bottom - 1, clBtnText);
}

void TcxCustomCalendar::DrawCalendarDays() {
  TcxCanvas* canvas = Canvas();
  const TRect row(days_.Left, days_.Top, days_.Right, days_.Top + daysOfWeekHeight_);
  FillColor(canvas, row, Color());
  const int lineLeft = days_.Left + sideWidth_, lineRight = days_.Right - sideWidth_;
  HorzLine(canvas, lineLeft, lineRight, row.Bottom - 2, clBtnShadow);
  HorzLine(canvas, lineLeft, lineRight, row.Bottom - 1, clWindow);
  // The date and time kind draws its own separator in DrawButtonsRegion.
  if (kind_ == ckDate && HasButtonsRegion())
    HorzLine(canvas, lineLeft, lineRight, ClientHeight() - buttonsRegionHeight_ - 1, clBtnShadow);

  const int s = GetFormatController()->FirstDayOfWeek;
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(clBtnText);
  for (int i = 0; i < 7; ++i) {
    // Wraps around the week: with Monday first (s = 1) the last column is (1 + 6) % 7 = 0, Sunday.
    const AnsiString name = WeekdayLetter(FormatSettings().ShortDayNames[(s + i) % 7], Font()->Charset());
    // Ends 3 pixels before the column's edge, as the day numbers below do, so that letters and
    // numbers line up on the right.
    const TRect r(lineLeft + i * colWidth_, row.Top, lineLeft + (i + 1) * colWidth_ - 3, row.Bottom - 2);
    canvas->DrawText(name, r, tfAlignRight | tfAlignVCenter | tfSingleLine);
  }
  canvas->Brush()->SetStyle(bsSolid);

  const int firstCol = GetDayColumn(firstDate_);
  // Offset of the first cell, counted so that 1 is the first of the month. Column 2 gives -1, two
  // days before the 1st; column 0 gives -6, a full week before it.
  const int k = firstCol == 0 ? -6 : 1 - firstCol;
  const TDateTime today = Date();
  Word fy, fm, fd;
  DecodeDate(firstDate_, fy, fm, fd);
  const bool noSelection = selectDate_ == NullDate;
  const TDateTime selectedDay = noSelection ? NullDate : static_cast<TDateTime>(DateTimeDayNumber(selectDate_));
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) {
      const TDateTime date = firstDate_ - 1 + k + 7 * r + c;
      TRect cell = DayCellRect(r, c);
      // With nothing selected, today is highlighted in place of a selection.
      const bool selected = date == selectedDay || (noSelection && date == today);
      FillColor(canvas, cell, selected ? clHighlight : Color());
      TRect text = cell;
      if (date == today) {
        canvas->FillFrameBands(cell, kTodayFrameColor, 1);
        InflateRect(text, -1, -1);
      }
      Word y, m, d;
      DecodeDate(date, y, m, d);
      canvas->Font()->SetColor(selected ? clHighlightText : (m != fm || y != fy) ? clGrayText : clWindowText);
      text.Right -= 3;
      canvas->Brush()->SetStyle(bsClear);
      canvas->DrawText(IntToStr(d), text, tfAlignRight | tfAlignVCenter | tfSingleLine);
      canvas->Brush()->SetStyle(bsSolid);
    }
}

void TcxCustomCalendar::DrawDateTimeHeader() {
  TcxCanvas* canvas = Canvas();
  TRect r = dateTimeHeader_;
  FillColor(canvas, r, clBtnFace);
  if (flat_) {
    HorzLine(canvas, r.Left, r.Right, r.Bottom - 1, clBtnText);
  } else {
    TRect edge = r;
    InflateRect(edge, -1, -1);
    canvas->Paint3DEdge(edge, false, false);
  }
  const TDateTime value = selectDate_ + Sign(selectDate_) * timeEdit_->Time();
  canvas->Font()->SetColor(clBtnText);
  canvas->Brush()->SetStyle(bsClear);
  canvas->DrawText(DateTimeToStr(value), r, tfAlignHCenter | tfAlignVCenter | tfSingleLine);
  canvas->Brush()->SetStyle(bsSolid);
}

void TcxCustomCalendar::DrawButtonsRegion() {
  TcxCanvas* canvas = Canvas();
  TRect r(0, ClientHeight() - buttonsRegionHeight_, ClientWidth(), ClientHeight());
  FillColor(canvas, r, Color());
  HorzLine(canvas, r.Left, r.Right, r.Top, clBtnText);
  if (!flat_) {
    TRect edge = r;
    ++edge.Top;
    canvas->Paint3DEdge(edge, false, false);
  }
  // Runs down the middle of the gap of one day column that CalcSize leaves between the days and
  // the clock.
  const int x = days_.Right + colWidth_ / 2;
  FillColor(canvas, TRect(x, days_.Top, x + 1, r.Top), clBtnShadow);
}

// ---------------------------------------------------------------------------------
// Keyboard and mouse

void TcxCustomCalendar::KeyDown(Word& Key, TShiftState Shift) {
  // Keys move from the selected day without its time, or from today if nothing is selected.
  const TDateTime base = selectDate_ == NullDate ? Date() : static_cast<TDateTime>(DateTimeDayNumber(selectDate_));
  const bool ctrlAlone = Shift == TShiftState{ssCtrl};
  auto monthStep = [&](int ADelta) {
    Word y, m, d;
    DecodeDate(base, y, m, d);
    ShiftMonth(y, m, ADelta);
    // The day is limited to the new month's length, so one month on from January 31, 2024 is
    // February 29.
    SetSelectDate(EncodeDate(y, m, static_cast<Word>(ClampDayToMonth(y, m, d))));
  };
  switch (Key) {
    case VK_PRIOR: monthStep(-1); break;
    case VK_NEXT: monthStep(1); break;
    case VK_HOME:
      if (ctrlAlone) {
        SetSelectDate(FirstDayOfMonth(base));
      } else {
        // Goes to the start of the week; End goes to its last day. For a date in column 2 that is
        // 2 days back or 6 - 2 = 4 days on.
        SetSelectDate(base - GetDayColumn(base));
      }
      break;
    case VK_END:
      if (ctrlAlone) {
        Word y, m, d;
        DecodeDate(base, y, m, d);
        SetSelectDate(EncodeDate(y, m, static_cast<Word>(DaysInMonth(y, m))));
      } else {
        SetSelectDate(base + 6 - GetDayColumn(base));
      }
      break;
    case VK_LEFT: SetSelectDate(base - 1); break;
    case VK_RIGHT: SetSelectDate(base + 1); break;
    case VK_UP:
      // Alt with Up or Down doesn't move the date, but the key still reaches the inherited handler
      // below.
      if (Shift != TShiftState{ssAlt}) SetSelectDate(base - 7);
      break;
    case VK_DOWN:
      if (Shift != TShiftState{ssAlt}) SetSelectDate(base + 7);
      break;
  }
  TcxControl::KeyDown(Key, Shift);
}

int TcxCustomCalendar::ArrowAt(TPoint P) const {
  for (int i = 0; i < ArrowCount(); ++i)
    if (PtInRect(arrows_[i], P)) return i;
  return -1;
}

void TcxCustomCalendar::ArrowTimerTick(TObject*) {
  // The arrow is looked up anew at each tick. Sliding onto another arrow with the button down
  // scrolls that way, and leaving the arrows pauses the scrolling until the pointer returns.
  const int arrow = ArrowAt(ScreenToClient(GetMouseCursorPos()));
  if (arrow >= 0) DoScroll(arrow);
}

void TcxCustomCalendar::SetHotRegion(int ARegion) {
  if (hotRegion_ == ARegion) return;
  // The cursor is saved on entering a title from outside and put back on leaving. Passing straight
  // from one title to the other does neither, so the saved cursor isn't overwritten.
  if (hotRegion_ == 0) savedCursor_ = Screen->Cursor();
  else if (ARegion == 0) Screen->SetCursor(savedCursor_);
  hotRegion_ = ARegion;
  InvalidateArea(header_, false);
}

void TcxCustomCalendar::UpdateHotTrack() {
  // Without a window the point (-1, -1) stands for a pointer that is over no title.
  const TPoint p = HandleAllocated() ? ScreenToClient(GetMouseCursorPos()) : TPoint(-1, -1);
  int region = 0;
  if (PtInRect(monthTitle_, p)) region = 1;
  else if (arrowsForYear_ && PtInRect(yearTitle_, p)) region = 2;
  SetHotRegion(region);
}

void TcxCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  UpdateHotTrack();
  const TPoint p(X, Y);
  const TDateTime date = GetDateFromPos(p);
  if (date != NullDate) {
    // Pressing only selects. The owner hears of it in MouseUp for the date kind, or through a
    // button or a double click for the date and time kind.
    SetSelectDate(date);
    return;
  }
  const int arrow = ArrowAt(p);
  if (arrow >= 0) {
    // The first step comes at once; the timer then repeats it until MouseUp stops it.
    DoScroll(arrow);
    timerArrow_ = arrow;
    arrowTimer_->SetEnabled(true);
    return;
  }
  if (PtInRect(monthTitle_, p)) monthList_->PopupFromCalendar();
}

void TcxCustomCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  TcxControl::MouseMove(Shift, X, Y);
  UpdateHotTrack();
  // Tracking is what reports the pointer leaving, so that MouseLeave can clear the hot title.
  if (!IsMouseTracking(this)) BeginMouseTracking(this, ClientRect(), this);
  // While an arrow is held, dragging over the days must not select any.
  if (arrowTimer_->Enabled()) return;
  if (!Shift.Contains(ssLeft)) return;
  const TDateTime date = GetDateFromPos(TPoint(X, Y));
  if (date == NullDate || date == selectDate_) return;
  // Set directly and not through SetSelectDate, which could scroll to another month under the
  // pointer while the user drags over the gray days.
  selectDate_ = date;
  InvalidateDays();
}

void TcxCustomCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseUp(Button, Shift, X, Y);
  // This release ends the scrolling and must not count as a choice of date.
  if (arrowTimer_->Enabled()) {
    arrowTimer_->SetEnabled(false);
    timerArrow_ = -1;
    return;
  }
  if (kind_ != ckDate) return;
  const TPoint p(X, Y);
  // A release outside the control or on a title isn't a choice, and returning before
  // CancelTracking leaves an open month list alone.
  if (!PtInRect(ClientRect(), p) || PtInRect(monthTitle_, p) || (arrowsForYear_ && PtInRect(yearTitle_, p))) return;
  CancelTracking();
  if (GetDateFromPos(p) != NullDate) DoDateTimeChanged();
}

void TcxCustomCalendar::DblClick() {
  TcxControl::DblClick();
  if (kind_ != ckDateTime) return;
  // DblClick carries no coordinates, so the position comes from the cursor.
  const TDateTime date = GetDateFromPos(ScreenToClient(GetMouseCursorPos()));
  if (date == NullDate) return;
  SetSelectDate(date);
  CancelTracking();
  DoDateTimeChanged();
}

bool TcxCustomCalendar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TcxControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // While the month list is open the wheel must not change the month beneath it.
  if (monthList_->IsOpen()) return false;
  const TPoint p = ScreenToClient(GetMouseCursorPos());
  // Turning the wheel up goes back in time. The wheel works over the titles only; elsewhere it is
  // reported as not handled.
  if (PtInRect(monthTitle_, p)) DoScroll(WheelDelta > 0 ? 0 : 1);
  else if (arrowsForYear_ && PtInRect(yearTitle_, p)) DoScroll(WheelDelta > 0 ? 2 : 3);
  else return false;
  return true;
}

void TcxCustomCalendar::MouseEnter(TControl* AControl) {
  TcxControl::MouseEnter(AControl);
  UpdateHotTrack();
}

void TcxCustomCalendar::MouseLeave(TControl* AControl) {
  TcxControl::MouseLeave(AControl);
  SetHotRegion(0);
}
