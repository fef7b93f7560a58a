/*
 * Runs the library's timers and keeps its application-wide state. A pool turns one Windows timer
 * on a hidden window into many logical timers: each WM_TIMER message becomes a tick, and an item
 * fires when the tick count divides evenly by its own number of ticks. TVxTimer wraps either a
 * TTimer of its own or an item in the 50 ms pool held by VxApplication. A global timer therefore
 * needs VxClassInit to have run first. The application object also detects an earlier instance,
 * names the log file and spreads theme changes to the open forms.
 */
#include "auxlibs/vx/vxclass.h"

#include "auxlibs/vx/vxuxtheme.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/shell/kernel.h"
#include "platform/shell/modules.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <cstring>

const char* const SVxNotEnoughTimers = "Not enough timers available";
const char* const SVxDuplicateTimer = "List index out of bounds (%d)";
const char* const SVxIntervalMismatch = "Interval not compatible with MinInterval property!";
const char* const SVxInvalidOwner = ": Invalid Owner or List";

// Null before VxClassInit and after VxClassDone, so timers check it before each use.
TVxApplication* VxApplication = nullptr;

namespace {

// Slot i stands for the timer ident kGlobalTimerBase + i + 1.
Byte g_timerSlots[kGlobalTimerSlots];  // 0: free

bool Designing(const TComponent* c) { return c->ComponentState().Contains(csDesigning); }

}  // namespace

// ---------------------------------------------------------------------------------
// TVxTimerItem

TVxTimerItem::TVxTimerItem(TVxTimerPool* Pool, Word Ident, TList* List) : ident_(Ident), list_(List), pool_(Pool) {
  if (!Pool || !List) throw EInvalidOperation(ClassName() + SVxInvalidOwner);
  ticks_ = interval_ / Pool->MinInterval();
}

// The item takes itself off the pool's list, so freeing it is enough to remove it; RemoveAllTimers
// relies on this for its loop to end.
TVxTimerItem::~TVxTimerItem() {
  enabled_ = false;
  Handler = nullptr;
  list_->Remove(this);
}

// An item whose call limit is 0 cannot be switched on. Each real change restarts the count of
// calls, so the limit applies anew to every enabling.
void TVxTimerItem::ChangeEnabled(bool Value) {
  if (Value == enabled_ || (Value && callLimit_ == 0)) return;
  enabled_ = Value;
  counter_ = 0;
}

// Only multiples of the pool's MinInterval are taken, others are ignored: with 50, a value of 200
// gives 4 ticks and 120 changes nothing. Zero passes the remainder test and becomes MinInterval
// itself.
void TVxTimerItem::ChangeInterval(Word Value) {
  const int min = pool_->MinInterval();
  if (Value == interval_ || Value % min != 0) return;
  if (Value == 0) Value = static_cast<Word>(min);
  ticks_ = Value / min;
  interval_ = Value;
  counter_ = 0;
}

void TVxTimerItem::Fire() {
  if (!enabled_) return;
  // Restarting at 0 keeps the counter from going negative, so a negative call limit is never
  // reached and means no limit.
  if (++counter_ < 0) counter_ = 0;
  // The last call still fires; the item stays disabled afterwards.
  if (counter_ == callLimit_) enabled_ = false;
  // The item's own handler takes precedence; the pool's OnTimer is the fallback and is told which
  // ident fired and how often.
  if (Handler) Handler(pool_);
  else if (pool_->OnTimer) pool_->OnTimer(pool_, ident_, counter_);
}

// ---------------------------------------------------------------------------------
// TVxTimerPool

TVxTimerPool::TVxTimerPool(TComponent* AOwner) : TVxCustomComponent(AOwner), items_(new TList) {}

TVxTimerPool::TVxTimerPool(TComponent* AOwner, TVxTimerInterval MinInterval) : TVxTimerPool(AOwner) {
  minInterval_ = MinInterval;
}

TVxTimerPool::~TVxTimerPool() {
  BeforeDestructionOnce();
  RemoveAllTimers();
  FreeAndNil(items_);
  if (window_) DeallocateHWnd(window_);
}

// Ignored at run time, because the items hold their intervals as counts of this unit and are not
// recomputed here.
void TVxTimerPool::SetMinInterval(TVxTimerInterval Value) {
  if (!ComponentState().Contains(csLoading) && !Designing(this)) return;
  if (Value >= 1 && Value <= 65535) minInterval_ = Value;
}

int TVxTimerPool::AddTimer(Word Ident, Word Interval, TNotifyEvent Handler) {
  if (items_->Count() > 0 && FindItem(Ident)) throw Exception(Format(SVxDuplicateTimer, {static_cast<int>(Ident)}));
  // With a MinInterval of 50, 100 passes, 75 fails the remainder test and 0 fails the second one.
  if (Interval % minInterval_ != 0 || Interval < minInterval_) throw Exception(SVxIntervalMismatch);
  auto* item = new TVxTimerItem(this, Ident, items_);
  const int index = items_->Add(item);
  if (index != -1) {
    item->ChangeInterval(Interval);
    item->Handler = std::move(Handler);
  }
  UpdateWindowTimer(true);
  return index;
}

void TVxTimerPool::RemoveTimer(Word Ident) {
  // Makes Tick return at once while the list is changing; the guard clears the flag on the early
  // return as well.
  updating_ = true;
  auto done = Finally([this] { updating_ = false; });
  const int index = IndexOfIdent(Ident);
  if (index < 0) return;
  TVxTimerItem* item = Items(index);
  item->ChangeEnabled(false);
  item->Handler = nullptr;
  item->Free();
  // Only the Windows timer stops here. The hidden window stays for the next AddTimer and goes with
  // the pool.
  if (items_->Count() == 0) UpdateWindowTimer(false);
}

void TVxTimerPool::RemoveAllTimers() {
  UpdateWindowTimer(false);
  while (items_->Count() > 0) static_cast<TVxTimerItem*>(items_->Last())->Free();
}

TVxTimerItem* TVxTimerPool::FindItem(Word Ident) {
  const int index = IndexOfIdent(Ident);
  return index < 0 ? nullptr : Items(index);
}

int TVxTimerPool::IndexOfIdent(Word Ident) {
  for (int i = 0; i < items_->Count(); ++i)
    if (Items(i)->Ident() == Ident) return i;
  return -1;
}

int TVxTimerPool::ActiveTimerCount() {
  int n = 0;
  for (int i = 0; i < items_->Count(); ++i)
    if (Items(i)->Enabled()) ++n;
  return n;
}

void TVxTimerPool::UpdateWindowTimer(bool Activate) {
  if (Designing(this)) return;
  // The window is made on first activation and then reused; its one timer, id 1, serves all items.
  if (Activate && !window_) window_ = AllocateHWnd(TWndMethod(this, &TVxTimerPool::TimerWindowProc));
  active_ = false;
  if (window_) KillTimer(window_, 1);
  if (Activate && ActiveTimerCount() > 0) {
    if (!SetTimer(window_, 1, static_cast<UINT>(minInterval_), nullptr)) throw EOutOfResources(SVxNotEnoughTimers);
    // Starting at 1 rather than 0 makes an item wait its full interval: one of 4 ticks fires on
    // the fourth message, after about 200 ms at 50 ms a tick.
    tickCounter_ = 1;
    active_ = true;
  }
}

void TVxTimerPool::TimerWindowProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  // A handler that runs a message loop, such as a modal dialog, can bring another WM_TIMER in
  // here; that tick is dropped instead of nesting.
  if (busy_) return;
  busy_ = true;
  auto done = Finally([this] { busy_ = false; });
  // A handler that raises is reported; the pool keeps ticking.
  try {
    Tick();
  } catch (EAbort&) {
  } catch (Exception& e) {
    // EAbort has been swallowed above without a report, as is usual for a silent exception.
    if (Application) Application->HandleException(this, &e);
  }
}

void TVxTimerPool::Tick() {
  if (updating_) return;
  for (int i = 0; i < items_->Count(); ++i) {
    TVxTimerItem* item = Items(i);
    if (item->Enabled() && item->TicksPerFiring() != 0 && tickCounter_ % item->TicksPerFiring() == 0) item->Fire();
  }
  // Wraps before the increment could overflow a signed int.
  tickCounter_ = tickCounter_ == INT32_MAX ? 0 : tickCounter_ + 1;
}

void TVxTimerPool::Publish(TPublisher<TVxTimerPool>& p) {
  using C = TVxTimerPool;
  p.Prop("About", &C::About, &C::SetAbout);
  p.Prop("MinInterval", &C::MinInterval, &C::SetMinInterval).Default(1000);
  p.Event("OnTimer", &C::OnTimer);
}

// ---------------------------------------------------------------------------------
// TVxTimer

TVxTimer::TVxTimer(Word Interval, bool Global, bool Enabled, TNotifyEvent OnTimer)
    : OnTimer(std::move(OnTimer)), interval_(Interval), enabled_(Enabled), global_(Global) {
  StartTimer();
}

TVxTimer::~TVxTimer() { ReleaseTimer(); }

void TVxTimer::StartTimer() {
  // Lets go of an earlier timer first, so a second start does not hold two.
  ReleaseTimer();
  if (global_) {
    // The application's pool ticks every 50 ms.
    const Word period = static_cast<Word>((interval_ + 49) / 50 * 50);
    // The period is the interval rounded up to a multiple of 50: 120 gives 169 / 50 * 50 = 150,
    // while 100 stays 100. Ident 0 stands for no timer.
    ident_ = VxApplication ? VxApplication->AddGlobalTimer(period, TNotifyEvent(this, &TVxTimer::DoTimer), this) : 0;
    if (ident_ == 0) throw EOutOfResources(SVxNotEnoughTimers);
    if (TVxTimerItem* item = VxApplication->FindTimerItem(ident_)) item->ChangeEnabled(enabled_);
  } else {
    timer_ = new TTimer(nullptr);
    timer_->SetEnabled(enabled_);
    timer_->SetInterval(interval_);
    timer_->SetOnTimer(TNotifyEvent(this, &TVxTimer::DoTimer));
  }
}

void TVxTimer::ReleaseTimer() {
  if (global_) {
    if (ident_ == 0) return;
    // Without the application object its pool has already freed the item, so only the ident is
    // forgotten.
    if (VxApplication) {
      if (TVxTimerItem* item = VxApplication->FindTimerItem(ident_)) {
        item->ChangeEnabled(false);
        item->Handler = nullptr;
      }
      VxApplication->RemoveGlobalTimer(ident_);
    }
    ident_ = 0;
  } else if (timer_) {
    timer_->SetEnabled(false);
    FreeAndNil(timer_);
  }
}

void TVxTimer::ChangeInterval(Word Value) {
  if (Value == interval_) return;
  interval_ = Value;
  if (!global_) {
    if (timer_) timer_->SetInterval(interval_);
  } else if (VxApplication) {
    if (TVxTimerItem* item = VxApplication->FindTimerItem(ident_)) item->ChangeInterval(interval_);
  }
}

// Both kinds of timer end here, so OnTimer receives this object as sender, not the pool or the
// TTimer.
void TVxTimer::DoTimer(TObject*) {
  if (OnTimer) OnTimer(this);
}

// ---------------------------------------------------------------------------------
// TVxApplication

TVxApplication::TVxApplication(TComponent*) : TComponent(nullptr) {
  SetLogFileName("");
  if (!Designing(this) && !IsLibrary) {
    const AnsiString name = AnsiUpperCase(ExtractFileName(ParamStr0()));
    // The name is the program's file name without its path, so copies run from different folders
    // count as the same program. The error code must be read right after the call, which returns a
    // handle even if the mutex exists.
    instanceMutex_ = CreateMutexA(nullptr, FALSE, name.c_str());
    prevInstance_ = instanceMutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
  }
  // StartTimer rounds to multiples of 50 to match this MinInterval; change both together.
  timerPool_ = new TVxTimerPool(nullptr, 50);
  iniCtrl_ = new TVxIniCtrl(nullptr);
  QueryPerformanceFrequency(&frequency_);
  if (HBITMAP checks = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES))) {
    BITMAP bm{};
    GetObjectA(checks, sizeof bm, &bm);
    // The system bitmap is a grid of 4 columns by 3 rows; one of 52 by 39 pixels would give boxes
    // of 13 by 13.
    checkWidth_ = bm.bmWidth / 4;
    checkHeight_ = bm.bmHeight / 3;
    DeleteObject(checks);
  }
}

TVxApplication::~TVxApplication() {
  BeforeDestructionOnce();
  FreeAndNil(iniCtrl_);
  for (TBitmap*& b : patterns_) FreeAndNil(b);
  FreeAndNil(timerPool_);
  if (instanceMutex_ && !IsLibrary) CloseHandle(instanceMutex_);
}

// Takes ownership of the bitmap and frees the one it replaces. Passing the bitmap already held
// must not free it. Index must lie within patterns_.
void TVxApplication::SetPatternBitmap(int Index, TBitmap* Bitmap) {
  if (patterns_[Index] != Bitmap) FreeObject(patterns_[Index]);
  patterns_[Index] = Bitmap;
}

bool TVxApplication::ThemesAvailable() const {
  // The order matters: the function pointer is tested before it is called.
  return ThemeLibraryLoaded && UxTheme.IsThemeActive && UxTheme.IsThemeActive();
}

void TVxApplication::SetThemeUse(bool Value) {
  // Switching off is always accepted, switching on only while themes are available.
  if (Value == themeUse_ || (Value && !ThemesAvailable())) return;
  themeUse_ = Value;
  if (Designing(this) || !ThemeLibraryLoaded) return;
  if (Application) SendMessageA(Application->Handle(), WM_THEMECHANGED, 0, 0);
  if (UxTheme.SetThemeAppProperties) {
    if (themeUse_) UxTheme.SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);
    else if (!libraryThemesOnly_) UxTheme.SetThemeAppProperties(0);
  }
  BroadcastThemeChange();
}

// Updates the flag alone, without messages to any window.
void TVxApplication::RefreshThemeUse() { themeUse_ = ThemesAvailable(); }

namespace {

void TellChildren(TWinControl* Parent) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!child) continue;
    if (child->HandleAllocated()) {
      TMessage m = MakeMessage(WM_THEMECHANGED);
      child->Dispatch(m);
    }
    // Descends even below a control that has no handle and so got no message itself.
    TellChildren(child);
  }
}

}  // namespace

void TVxApplication::BroadcastThemeChange() {
  if (!Screen) return;
  // What a form does on the news may free another form.
  WalkNotified(Screen->WalkGuard(), Screen->CustomFormList(), [this](TCustomForm* form) {
    if (!form->Visible()) return;
    // Handlers may free the form itself, so the watch is asked after each round of messages before
    // the form is touched again.
    TGoneWatch alive(form->WalkGuard());
    TMessage broadcast = MakeMessage(VXM_THEMECHANGED);
    form->Broadcast(broadcast);
    if (alive.Gone()) return;
    TellChildren(form);
    // With libraryThemesOnly_ the form itself gets no WM_THEMECHANGED, though its children have.
    if (alive.Gone() || libraryThemesOnly_) return;
    TMessage m = MakeMessage(WM_THEMECHANGED);
    form->Dispatch(m);
  });
}

void TVxApplication::SetLogFileName(const AnsiString& Name) {
  AnsiString text = Name;
  if (IsBlank(Name)) text = ChangeFileExt(ParamStr0(), ".LOG");
  else if (ExtractFileExt(Name).empty()) text = Name + ".LOG";
  // Unless the path kind is ppFixed, any folder in the name is dropped and replaced by the one for
  // the prefix.
  logFileName_ = logPathKind_ == ppFixed ? text : PathForPrefix(logPathKind_, true) + ExtractFileName(text);
}

Word TVxApplication::AddGlobalTimer(Word Interval, TNotifyEvent Handler, TVxTimer*) {
  int slot = 0;
  while (slot < kGlobalTimerSlots && g_timerSlots[slot]) ++slot;
  if (slot == kGlobalTimerSlots) return 0;
  const Word ident = static_cast<Word>(kGlobalTimerBase + slot + 1);
  if (timerPool_->AddTimer(ident, Interval, std::move(Handler)) == -1) return 0;
  // Marked only once the pool has taken the timer, so an exception from AddTimer leaves the slot
  // free.
  g_timerSlots[slot] = 1;
  return ident;
}

void TVxApplication::RemoveGlobalTimer(Word Ident) {
  // Lower idents are not global timers and would give a negative slot.
  if (Ident <= kGlobalTimerBase) return;
  timerPool_->RemoveTimer(Ident);
  const int slot = Ident - kGlobalTimerBase - 1;
  if (slot < kGlobalTimerSlots) g_timerSlots[slot] = 0;
}

TVxTimerItem* TVxApplication::FindTimerItem(Word Ident) { return timerPool_->FindItem(Ident); }

void VxClassInit() {
  std::memset(g_timerSlots, 0, sizeof g_timerSlots);
  VxApplication = new TVxApplication;
}

void VxClassDone() { FreeAndNil(VxApplication); }
