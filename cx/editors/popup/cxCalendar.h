// The month calendar: a header with month and year and their arrows, the weekday names,
// six weeks of days from the locale's first day of the week, the Today, Now, Clear and
// OK buttons and, for dates with times, a time editor and an analog clock; the list of
// months that drops from the month title; the clock face; and the calendar as the date
// editor drops it down.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/editors/popup/cxButtons.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxDateUtils.h"
#include "platform/vcl/extctrls.h"

class TcxCustomCalendar;

BRI_ENUM(TcxCalendarKind, ckDate, ckDateTime)
BRI_ENUM(TDateButton, btnClear, btnNow, btnToday)
using TDateButtons = TSet<TDateButton>;

using TcxCalendarNotifyEvent = TEvent<void(TcxCustomCalendar* Sender)>;

// ---------------------------------------------------------------------------------
// The clock face

class TcxClock : public TcxControl {
  BRI_CLASS(TcxClock, TcxControl)
 public:
  explicit TcxClock(TComponent* AOwner);

  TColor MinuteDotColor() const { return minuteDotColor_; }
  void SetMinuteDotColor(TColor Value);
  // Only the time of day is kept.
  TDateTime Time() const { return time_; }
  void SetTime(TDateTime Value);

  static void Publish(TPublisher<TcxClock>& p);

 protected:
  void Paint() override;

 private:
  TColor minuteDotColor_ = clWindow;
  TDateTime time_ = 0;
};

// ---------------------------------------------------------------------------------
// The month list

class TMonthListBox : public TcxCustomPopupWindow {
  BRI_CLASS(TMonthListBox, TcxCustomPopupWindow)
 public:
  explicit TMonthListBox(TComponent* AOwner);
  ~TMonthListBox() override;

  TcxCustomCalendar* Calendar() const { return calendar_; }
  // Month and year items from the top month (years form), or the twelve month names.
  bool ShowsYears();
  TDateTime TopDate() const { return topDate_; }
  void SetTopDate(TDateTime Value);
  int ItemIndex() const { return itemIndex_; }
  int ItemHeight() const { return itemHeight_; }
  int ItemCount() { return ShowsYears() ? 7 : 12; }
  AnsiString ItemText(int AIndex);
  TTimer* ScrollTimer() const { return timer_; }

  // Shows the list over the calendar's month title.
  void PopupFromCalendar();
  void CloseUp();

  void CalculatePosition(TPoint& APosition) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Click() override;

 private:
  void DoScrollTimer(TObject* Sender);
  void SetItemIndex(int Value);

  TcxCustomCalendar* calendar_;
  TDateTime topDate_ = NullDate;
  int itemIndex_ = 3;
  int itemHeight_ = 0;
  TPoint origin_;
  int scrollSign_ = 1;
  TTimer* timer_;
};

// ---------------------------------------------------------------------------------
// The calendar

class TcxCustomCalendar : public TcxControl, public IcxMouseTrackingCaller {
  BRI_CLASS(TcxCustomCalendar, TcxControl)
 public:
  explicit TcxCustomCalendar(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomCalendar() override;

  bool ArrowsForYear() const { return arrowsForYear_; }
  void SetArrowsForYear(bool Value);
  TDateButtons DateButtons() const { return dateButtons_; }
  void SetDateButtons(TDateButtons Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TcxCalendarKind Kind() const { return kind_; }
  void SetKind(TcxCalendarKind Value);
  bool YearsInMonthList() const { return yearsInMonthList_; }
  void SetYearsInMonthList(bool Value);

  // The first day of the shown month and the selected date (NullDate: none).
  TDateTime FirstDate() const { return firstDate_; }
  TDateTime SelectDate() const { return selectDate_; }
  TcxCalendarNotifyEvent OnDateTimeChanged;

  // Column 0 to 6 of a date under the locale's first day of the week.
  int GetDayColumn(TDateTime ADate) const;
  // The date of the cell under a client point; NullDate outside the day cells.
  virtual TDateTime GetDateFromPos(TPoint P);
  virtual TDateTime GetFirstVisibleDate();
  virtual TDateTime GetLastDateOfFirstMonth();
  virtual TDateTime GetLastVisibleDate();
  virtual void SetFirstDate(TDateTime Value);
  virtual void SetSelectDate(TDateTime Value);
  virtual void CancelTracking();
  virtual void Recalculate();
  virtual void UpdateHotTrack();
  // The calendar's size for its settings and font.
  virtual void CalcSize(int& AWidth, int& AHeight);
  // Actions of the header arrows: 0 month back, 1 month forward, 2 year back, 3 year
  // forward.
  void DoScroll(int AAction);

  // Layout, in client coordinates.
  int ArrowCount() const { return arrowsForYear_ ? 4 : 2; }
  TRect ArrowRect(int AIndex) const {
    CheckListIndex(AIndex, ArrowCount());
    return arrows_[AIndex];
  }
  TRect MonthTitleRect() const { return monthTitle_; }
  TRect YearTitleRect() const { return yearTitle_; }
  TRect HeaderRect() const { return header_; }
  TRect DaysRect() const { return days_; }
  TRect DateTimeHeaderRect() const { return dateTimeHeader_; }
  // The cell of the date in row r, column c.
  TRect DayCellRect(int ARow, int ACol) const;
  int ColWidth() const { return colWidth_; }
  int RowHeight() const { return rowHeight_; }
  int HeaderHeight() const { return headerHeight_; }
  int ButtonsRegionHeight() const { return buttonsRegionHeight_; }
  bool HasButtonsRegion() const;
  // 0 none, 1 the month title, 2 the year title.
  int HotRegion() const { return hotRegion_; }
  TMonthListBox* MonthList() const { return monthList_; }
  TTimer* ArrowTimer() const { return arrowTimer_; }

  TcxButton* TodayButton() const { return todayButton_; }
  TcxButton* NowButton() const { return nowButton_; }
  TcxButton* ClearButton() const { return clearButton_; }
  TcxButton* OKButton() const { return okButton_; }
  TcxClock* Clock() const { return clock_; }
  // The time editor beside the clock in the date-and-time kind.
  TcxTimeEdit* TimeEdit() const { return timeEdit_; }
  // The time of day the buttons combine with a date: the clock's, which follows the
  // time editor.
  TDateTime ClockTime() const;
  // The time editor's width for its style, with room for one more digit.
  int GetTimeEditWidth();

  // IcxMouseTrackingCaller
  void TrackedMouseLeave() override { SetHotRegion(0); }

 protected:
  void SetHotRegion(int ARegion);
  virtual int GetTimeRegionGap() { return Font()->Size() / 2; }
  virtual int GetDateTimeMargins() { return dateTimeMargins_; }
  void DoDateTimeChanged();
  void ButtonClick(TObject* Sender);
  void TimeChanged(TObject* Sender);

  bool CanResize(int& NewWidth, int& NewHeight) override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  bool NeedsEraseBackground() override;
  void SetupChildren() override;
  void FontChanged() override;
  void MouseEnter(TControl* AControl) override;
  void MouseLeave(TControl* AControl) override;
  void CreateWnd() override;

 private:
  friend class TMonthListBox;
  void CreateChildren();
  void AdjustCalendarSize();
  void AdjustChildren();
  void CalculateLayout();
  void DrawCalendarHeader();
  void DrawCalendarDays();
  void DrawDateTimeHeader();
  void DrawButtonsRegion();
  int ArrowAt(TPoint P) const;
  void ArrowTimerTick(TObject* Sender);
  void InvalidateDays();

  bool arrowsForYear_ = true;
  TDateButtons dateButtons_{btnClear, btnToday};
  bool flat_ = true;
  TcxCalendarKind kind_ = ckDate;
  bool yearsInMonthList_ = true;

  TDateTime firstDate_ = 0;
  TDateTime selectDate_ = 0;
  int hotRegion_ = 0;
  TCursor savedCursor_ = 0;
  TTimer* arrowTimer_;
  int timerArrow_ = -1;
  TMonthListBox* monthList_ = nullptr;

  TcxButton* todayButton_ = nullptr;
  TcxButton* nowButton_ = nullptr;
  TcxButton* clearButton_ = nullptr;
  TcxButton* okButton_ = nullptr;
  TcxClock* clock_ = nullptr;
  TcxTimeEdit* timeEdit_ = nullptr;

  int colWidth_ = 0;
  int sideWidth_ = 0;
  int rowHeight_ = 0;
  int headerHeight_ = 0;
  int daysOfWeekHeight_ = 0;
  int gap_ = 0;
  int buttonHeight_ = 0;
  int buttonWidth_ = 0;
  int buttonsRegionHeight_ = 0;
  int dateTimeMargins_ = 0;
  int dateRegionWidth_ = 0;

  TRect arrows_[4];
  TRect monthTitle_;
  TRect yearTitle_;
  TRect header_;
  TRect days_;
  TRect dateTimeHeader_;
};
