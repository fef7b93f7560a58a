// Common controls: the month calendar on the platform's calendar window, and a progress
// bar.
#pragma once

#include "platform/vcl/controls.h"

BRI_ENUM(TCalDayOfWeek, dowMonday, dowTuesday, dowWednesday, dowThursday, dowFriday, dowSaturday, dowSunday,
         dowLocaleDefault)
BRI_ENUM(TProgressBarOrientation, pbHorizontal, pbVertical)

class TCommonCalendar : public TWinControl {
  BRI_CLASS(TCommonCalendar, TWinControl)
 public:
  explicit TCommonCalendar(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  // The chosen day (the time of day is dropped).
  TDateTime Date();
  void SetDate(TDateTime v);
  // 0 means no limit.
  TDateTime MinDate() const { return minDate_; }
  void SetMinDate(TDateTime v);
  TDateTime MaxDate() const { return maxDate_; }
  void SetMaxDate(TDateTime v);
  TCalDayOfWeek FirstDayOfWeek() const { return firstDayOfWeek_; }
  void SetFirstDayOfWeek(TCalDayOfWeek v);
  bool WeekNumbers() const { return weekNumbers_; }
  void SetWeekNumbers(bool v);
  bool ShowToday() const { return showToday_; }
  void SetShowToday(bool v);
  bool ShowTodayCircle() const { return showTodayCircle_; }
  void SetShowTodayCircle(bool v);

  // The chosen day changed, by the user or in code.
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Change();
  void CNNotify(TWMNotify& Message);

 private:
  void ApplyRange();
  TDateTime date_;
  TDateTime minDate_ = 0, maxDate_ = 0;
  TCalDayOfWeek firstDayOfWeek_ = dowLocaleDefault;
  bool weekNumbers_ = false;
  bool showToday_ = true;
  bool showTodayCircle_ = true;
};

class TMonthCalendar : public TCommonCalendar {
  BRI_CLASS(TMonthCalendar, TCommonCalendar)
 public:
  explicit TMonthCalendar(TComponent* AOwner);
  static void Publish(TPublisher<TMonthCalendar>& p);
};

class TProgressBar : public TWinControl {
  BRI_CLASS(TProgressBar, TWinControl)
 public:
  explicit TProgressBar(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  int Step() const { return step_; }
  void SetStep(int v) { step_ = v; }
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool v);
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation v);
  void StepIt();
  void StepBy(int Delta);
  static void Publish(TPublisher<TProgressBar>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint(HDC DC);

 private:
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
  bool smooth_ = false;
  TProgressBarOrientation orientation_ = pbHorizontal;
};

void RegisterComCtrlsClasses();
