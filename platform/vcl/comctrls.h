// Common controls: the month calendar on the platform's calendar window, a progress bar,
// and the tab control and page control on the platform's tab window.
#pragma once

#include "platform/vcl/controls.h"

#include <vector>

class TCustomImageList;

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

BRI_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
BRI_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)

class TCustomTabControl;
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent = TEvent<void(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;

// A strip of tabs over a panel. Tabs are kept by the control and given to its window
// whenever one is made.
class TCustomTabControl : public TWinControl {
  BRI_CLASS(TCustomTabControl, TWinControl)
 public:
  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  int TabCount() const { return static_cast<int>(tabs_.size()); }
  const AnsiString& TabCaption(int Index) const { return tabs_.at(static_cast<size_t>(Index)).caption; }
  // The selected tab, -1 for none. Setting it raises no events.
  int TabIndex();
  void SetTabIndex(int Value);
  // The tab's rectangle in client coordinates (empty when scrolled out of sight).
  TRect TabRect(int Index);
  // The tab at a client point, -1 for none.
  int IndexOfTabAt(int X, int Y);
  // The area under the tabs that pages fill.
  TRect DisplayRect();
  TCanvas* Canvas() const { return canvas_; }

  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool Value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  // Tabs whose faces DrawTab paints.
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool Value);
  TTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TTabPosition Value);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle Value);
  short TabHeight() const { return tabHeight_; }
  void SetTabHeight(short Value);
  short TabWidth() const { return tabWidth_; }
  void SetTabWidth(short Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void AdjustClientRect(TRect& Rect) override;
  // Whether the selection may move away from the current tab (OnChanging decides).
  virtual bool CanChange();
  virtual void Change();
  // Paints an owner-drawn tab's face: OnDrawTab, else the canvas's brush.
  virtual void DrawTab(int TabIndex, const TRect& Rect, bool Active);
  void InsertTab(int Index, const AnsiString& Caption, int ImageIndex);
  void DeleteTab(int Index);
  void ClearTabs();
  void SetTabCaption(int Index, const AnsiString& Caption);
  void SetTabImage(int Index, int ImageIndex);

 private:
  struct TTabItem {
    AnsiString caption;
    int image;
  };
  void SendTab(int Index, UINT Msg);
  void TabsChanged();
  std::vector<TTabItem> tabs_;
  int tabIndex_ = -1;
  TCanvas* canvas_;
  bool hotTrack_ = false;
  bool multiLine_ = false;
  bool ownerDraw_ = false;
  TTabPosition tabPosition_ = tpTop;
  TTabStyle style_ = tsTabs;
  short tabHeight_ = 0;
  short tabWidth_ = 0;
  TCustomImageList* images_ = nullptr;
};

class TPageControl;

// A page of a page control: a panel shown while its tab is selected.
class TTabSheet : public TWinControl {
  BRI_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;

  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* Value);
  int PageIndex() const;
  void SetPageIndex(int Value);
  // The index of its tab among the visible ones, -1 while hidden.
  int TabIndex() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);

  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

  static void Publish(TPublisher<TTabSheet>& p);

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
  int imageIndex_ = 0;
};

class TPageControl : public TCustomTabControl {
  BRI_CLASS(TPageControl, TCustomTabControl)
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int Index) const { return pages_.at(static_cast<size_t>(Index)); }
  TTabSheet* ActivePage() const { return activePage_; }
  // Shows the page and selects its tab (no OnChanging, no OnChange).
  void SetActivePage(TTabSheet* Value);
  int ActivePageIndex() const;
  // An index outside the pages leaves no page active.
  void SetActivePageIndex(int Value);
  // The page after (or before) CurPage, wrapping round; pages with hidden tabs are
  // skipped when CheckTabVisible. Null when there is none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  // Moves to the next page as a user would: CanChange, then OnChange.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  // The page of a visible tab.
  TTabSheet* PageForTab(int TabIndex) const;

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Loaded() override;

  static void Publish(TPublisher<TPageControl>& p);

 protected:
  void Change() override;
  void ShowControl(TControl* AControl) override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  // The tabs again from the pages whose tabs are visible.
  void UpdateTabs();
  void ChangeActivePage(TTabSheet* Page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

void RegisterComCtrlsClasses();
