// The component library's process-wide application object and its timer service. The
// application object owns the library's theme switch and fans a theme change out to
// every visible form, remembers whether another instance of the program file runs,
// measures the system's check-box glyph, and owns an ini control and a timer pool. The
// pool lets many small periodic jobs share one window timer on one hidden window: each
// item fires on every n-th tick of the pool.
#pragma once

#include "auxlibs/vx/vxinictrl.h"
#include "auxlibs/vx/vxobject.h"
#include "auxlibs/vx/vxsysutils.h"
#include "platform/vcl/controls.h"

class TBitmap;
class TTimer;
class TVxTimerPool;

extern const char* const SVxNotEnoughTimers;   // "Not enough timers available"
extern const char* const SVxDuplicateTimer;    // "List index out of bounds (%d)"
extern const char* const SVxIntervalMismatch;  // "Interval not compatible with MinInterval property!"
extern const char* const SVxInvalidOwner;      // ": Invalid Owner or List"

// The library's broadcast to a form's controls when themes change.
constexpr UINT VXM_THEMECHANGED = 45270;  // 0xB0D6

using TVxTimerPoolEvent = TEvent<void(TObject* Sender, Word Ident, int Counter)>;
using TVxAboutVar = AnsiString;
using TVxTimerInterval = int;  // 1..65535

// An entry of a pool: fires on every TicksPerFiring-th tick while enabled.
class TVxTimerItem : public TObject {
  BRI_CLASS(TVxTimerItem, TObject)
 public:
  // Raises EInvalidOperation "<class>: Invalid Owner or List" without a pool or list.
  // The item does not add itself to the list.
  TVxTimerItem(TVxTimerPool* Pool, Word Ident, TList* List);
  ~TVxTimerItem() override;

  // A change resets the counter; enabling an item whose call limit is 0 does nothing.
  void ChangeEnabled(bool Value);
  // Ignored when equal or not a multiple of the pool's MinInterval; 0 means MinInterval.
  void ChangeInterval(Word Value);
  void Fire();

  int CallLimit() const { return callLimit_; }  // -1: unlimited
  void SetCallLimit(int Value) { callLimit_ = Value; }
  int Counter() const { return counter_; }
  bool Enabled() const { return enabled_; }
  Word Ident() const { return ident_; }
  Word Interval() const { return interval_; }
  int TicksPerFiring() const { return ticks_; }
  TNotifyEvent Handler;  // called with the pool as Sender

 private:
  int callLimit_ = -1;
  int counter_ = 0;
  bool enabled_ = true;
  Word ident_;
  Word interval_ = 1000;
  int ticks_;
  TList* list_;
  TVxTimerPool* pool_;
};

class TVxTimerPool : public TVxCustomComponent {
  BRI_CLASS(TVxTimerPool, TVxCustomComponent)
 public:
  explicit TVxTimerPool(TComponent* AOwner);
  TVxTimerPool(TComponent* AOwner, TVxTimerInterval MinInterval);
  ~TVxTimerPool() override;

  const TVxAboutVar& About() const { return about_; }
  void SetAbout(const TVxAboutVar& Value) { about_ = Value; }
  TVxTimerInterval MinInterval() const { return minInterval_; }
  // Only while the component is read from its form resource or designed.
  void SetMinInterval(TVxTimerInterval Value);
  TVxTimerPoolEvent OnTimer;  // for items without a handler of their own

  // Raises "List index out of bounds (%d)" for an identifier in use and "Interval not
  // compatible with MinInterval property!"; answers the item's index.
  int AddTimer(Word Ident, Word Interval, TNotifyEvent Handler);
  void RemoveTimer(Word Ident);
  void RemoveAllTimers();
  TVxTimerItem* FindItem(Word Ident);
  int IndexOfIdent(Word Ident);
  int ActiveTimerCount();
  bool HasOnTimer() const { return static_cast<bool>(OnTimer); }
  int Count() const { return items_->Count(); }
  TVxTimerItem* Items(int Index) const { return static_cast<TVxTimerItem*>(items_->Items(Index)); }

  // Starts (with a hidden window made on first use) or stops the window timer.
  void UpdateWindowTimer(bool Activate);
  void Tick();
  bool Active() const { return active_; }
  HWND WindowHandle() const { return window_; }
  int TickCounter() const { return tickCounter_; }

  static void Publish(TPublisher<TVxTimerPool>& p);

 private:
  void TimerWindowProc(TMessage& Message);

  TVxAboutVar about_;
  TVxTimerInterval minInterval_ = 1000;
  bool active_ = false;
  bool busy_ = false;
  bool updating_ = false;
  HWND window_ = nullptr;
  int tickCounter_ = 0;
  TList* items_;
};

// A periodic job: rides on the application's pool (global, period rounded up to the
// pool's 50 ms) or owns a framework timer.
class TVxTimer : public TObject {
  BRI_CLASS(TVxTimer, TObject)
 public:
  // Raises EOutOfResources "Not enough timers available" when the pool has no slot.
  TVxTimer(Word Interval, bool Global, bool Enabled, TNotifyEvent OnTimer);
  ~TVxTimer() override;

  void StartTimer();
  void ReleaseTimer();
  void ChangeInterval(Word Value);
  void DoTimer(TObject* Sender);

  TNotifyEvent OnTimer;
  Word Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  bool Global() const { return global_; }
  Word Ident() const { return ident_; }

 private:
  Word interval_;
  bool enabled_;
  bool global_;
  Word ident_ = 0;
  TTimer* timer_ = nullptr;
};

class TVxApplication : public TComponent {
  BRI_CLASS(TVxApplication, TComponent)
 public:
  // Always without an owner.
  explicit TVxApplication(TComponent* AOwner = nullptr);
  ~TVxApplication() override;

  // Bit 0 decides, with the display's depth, whether bitmaps realise their palettes.
  Byte Options() const { return options_; }
  void SetOptions(Byte Value) { options_ = Value; }

  // The theme library is there and a visual style is active.
  bool ThemesAvailable() const;
  bool ThemesInUse() const { return themeUse_ && ThemesAvailable(); }
  // Switches the library's controls to or from visual styles and tells every visible
  // form; switching on without a visual style does nothing.
  void SetThemeUse(bool Value);
  // Theme use from what is available, telling nobody.
  void RefreshThemeUse();
  void BroadcastThemeChange();
  // Switching off leaves the program's theme properties alone and forms unbothered.
  bool LibraryThemesOnly() const { return libraryThemesOnly_; }
  void SetLibraryThemesOnly(bool Value) { libraryThemesOnly_ = Value; }

  const AnsiString& LogFileName() const { return logFileName_; }
  // A blank name stands for the program file with ".LOG"; the directory comes from the
  // log path kind unless it is ppFixed.
  void SetLogFileName(const AnsiString& Name);
  TVxPathPrefix LogPathKind() const { return logPathKind_; }
  void SetLogPathKind(TVxPathPrefix Value) { logPathKind_ = Value; }
  DWORD LogMaxSize() const { return logMaxSize_; }
  int64_t PerformanceFrequency() const { return frequency_; }

  // Another process (or object) held the program file's instance mutex already.
  bool PrevInstance() const { return prevInstance_; }
  int CheckWidth() const { return checkWidth_; }
  int CheckHeight() const { return checkHeight_; }
  TVxIniCtrl* IniCtrl() const { return iniCtrl_; }
  TVxTimerPool* TimerPool() const { return timerPool_; }
  // Pattern bitmaps (0 and 1), made by drawing code on demand and owned from then on.
  TBitmap* PatternBitmap(int Index) const { return patterns_[Index]; }
  void SetPatternBitmap(int Index, TBitmap* Bitmap);

  // A free slot of the 250 global timers: identifier 0xFD00 + slot, 0 when none is free
  // or the pool refuses.
  Word AddGlobalTimer(Word Interval, TNotifyEvent Handler, TVxTimer* Timer);
  void RemoveGlobalTimer(Word Ident);
  TVxTimerItem* FindTimerItem(Word Ident);

 private:
  Byte options_ = 0x36;
  bool themeUse_ = true;
  bool libraryThemesOnly_ = false;
  AnsiString logFileName_;
  TVxPathPrefix logPathKind_ = ppProgram;
  DWORD logMaxSize_ = 0xFFFFFFFF;
  int64_t frequency_ = 0;
  int64_t startTime_ = 0;
  HANDLE instanceMutex_ = nullptr;
  bool prevInstance_ = false;
  int checkWidth_ = 0;
  int checkHeight_ = 0;
  TVxIniCtrl* iniCtrl_;
  TVxTimerPool* timerPool_;
  TBitmap* patterns_[2] = {nullptr, nullptr};
};

constexpr Word kGlobalTimerBase = 0xFD00;
constexpr int kGlobalTimerSlots = 250;

// The process's application object, from VxClassInit to VxClassDone.
extern TVxApplication* VxApplication;
void VxClassInit();
void VxClassDone();
