// The thread's message queue: sending and posting, retrieval in the order sent, posted,
// quit, input, paint, timers; hooks; timers; waiting on the clock and the back end.
#include "platform/core/owned.h"
#include "platform/win/internal.h"
#include "platform/win/sessionend.h"

#include <algorithm>
#include <thread>

namespace wm {

namespace {

// Set during static initialisation, so the thread that runs it counts as the UI thread.
// PostInternal and PostMessageA compare against it.
std::thread::id g_uiThread = std::this_thread::get_id();
// Counts the hook procedures now running, nested ones included. While it is above zero,
// CompactHooks leaves removed hooks in place.
int g_hookDepth = 0;

bool InRange(UINT m, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); }

// A removed hook is only marked until no hook runs, because RunHook, CallHooks and CallNextHookEx
// hold raw THook pointers. The chains are cleaned before the map, since the map owns the objects
// that the chains point to.
void CompactHooks() {
  if (g_hookDepth > 0) return;
  TState& s = S();
  for (auto& chain : s.chains)
    chain.erase(std::remove_if(chain.begin(), chain.end(), [](THook* h) { return h->removed; }), chain.end());
  for (auto it = s.hooks.begin(); it != s.hooks.end();) it = it->second->removed ? s.hooks.erase(it) : std::next(it);
}

LRESULT RunHook(THook* h, int code, WPARAM w, LPARAM l) {
  if (g_trace) [[unlikely]]
    TraceHook(h->id, code, w, l);
  ++g_hookDepth;
  // A destructor does the counting down, so the depth is also right when the hook procedure
  // throws. The outermost hook to finish sweeps out whatever was unhooked meanwhile, possibly h
  // itself, so h must not be used after that.
  struct TOut {
    ~TOut() {
      --g_hookDepth;
      CompactHooks();
    }
  } out;
  TDepthGuard guard;
  return h->proc(code, w, l);
}

// Clears the graveyard only at depth zero, when no guarded call is under way. PeekMessageA and
// GetMessageA call it before they look for a message.
void FreeGraveyard() {
  TState& s = S();
  if (s.depth == 0 && !s.graveyard.empty()) s.graveyard.clear();
}

// Internal timers call their function straight from Retrieve and never become messages, so they
// run even when the caller filters or only peeks.
void RunInternalTimers() {
  TState& s = S();
  uint64_t now = Now();
  // Goes by index and reads the size anew each time, because a callback may add or remove timers
  // and so invalidate iterators and references.
  for (size_t i = 0; i < s.timers.size(); ++i) {
    if (!s.timers[i].internal || s.timers[i].due > now) continue;
    // The next due time is set before the call, so that a callback which looks at the queue itself
    // does not find this same timer still overdue.
    s.timers[i].due = now + s.timers[i].interval;
    // The function is copied because the callback may kill or replace its own timer, which would
    // destroy the function while it runs.
    std::function<void()> fn = s.timers[i].internal;
    fn();
  }
}

// Picks the timer that has been due longest among those passing the filter; on a tie the earlier
// list entry wins.
bool TakeTimer(MSG& out, HWND filter, UINT lo, UINT hi, bool remove) {
  TState& s = S();
  uint64_t now = Now();
  TTimer* best = nullptr;
  for (TTimer& t : s.timers) {
    if (t.internal || t.due > now || !InRange(t.message, lo, hi)) continue;
    if (filter == reinterpret_cast<HWND>(-1)) {
      if (t.hwnd) continue;
    } else if (filter && t.hwnd != filter) {
      TWnd* f = Wnd(filter);
      TWnd* w = Wnd(t.hwnd);
      if (!f || !w || !IsDescendant(f, w)) continue;
    }
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  out = MSG{best->hwnd, best->message, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
            s.cursorPos};
  // Missed ticks merge into one message. With an interval of 50 and a due time of 100, a look at
  // 230 yields a single message and the next is due at 280, not at 150.
  if (remove) best->due = now + best->interval;
  return true;
}

// Milliseconds until the next timer of either kind, zero if one is overdue, INFINITE if there are
// none. Internal timers count too, as the thread must wake to run them.
DWORD NextTimerTimeout() {
  TState& s = S();
  if (s.timers.empty()) return INFINITE;
  uint64_t now = Now(), next = UINT64_MAX;
  for (const TTimer& t : s.timers) next = std::min(next, t.due);
  if (next <= now) return 0;
  // The cap keeps a very distant due time within a DWORD and distinct from INFINITE, which is
  // 0xFFFFFFFF.
  return static_cast<DWORD>(std::min<uint64_t>(next - now, 0x7FFFFFFF));
}

// The hook receives a pointer to the message and may change it, so lastMsg is stored afterwards. A
// mere peek leaves lastMsg alone, and with it GetMessagePos and GetMessageTime.
void AfterRetrieve(MSG& m, bool remove) {
  if (HasHooks(WH_GETMESSAGE))
    CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&m));
  if (remove) S().lastMsg = m;
}

}  // namespace

// A null filter accepts everything, -1 only messages without a window, and any other handle that
// window and its descendants. Equal handles match before the lookup, so a message still matches
// when its window no longer exists.
bool MatchesWindowFilter(HWND filter, HWND h) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return h == nullptr;
  if (h == filter) return true;
  TWnd* f = Wnd(filter);
  TWnd* w = Wnd(h);
  return f && w && IsDescendant(f, w);
}

bool TakeInput(MSG& out, HWND filter, UINT lo, UINT hi, bool remove);

// One look at the queue, without waiting. The order of the steps sets the priority: timers come
// last, so a window that still needs painting holds them back. Even with remove false, internal
// timers and synchronous paints run.
bool Retrieve(MSG& out, HWND filter, UINT lo, UINT hi, bool remove) {
  TState& s = S();
  s.queueLookedAt = Now();
  RunInternalTimers();
  auto takePosted = [&] {
    std::lock_guard<std::mutex> lock(s.postLock);
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
      if (!InRange(it->message, lo, hi) || !MatchesWindowFilter(filter, it->hwnd)) continue;
      out = *it;
      if (remove) s.posted.erase(it);
      return true;
    }
    // Quit is a flag looked at after the posted list, so matching posts come out first. It ignores
    // both the window filter and the message range.
    if (s.quit) {
      out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, GetTickCount(), s.cursorPos};
      if (remove) s.quit = false;
      return true;
    }
    return false;
  };
  if (takePosted()) return true;
  // input is turned into messages only when the caller may want input messages
  auto overlaps = [&](UINT a, UINT b) { return (lo == 0 && hi == 0) || (lo <= b && hi >= a); };
  bool wantsInput = overlaps(WM_KEYFIRST, WM_KEYLAST) || overlaps(WM_MOUSEFIRST, WM_MOUSELAST) ||
                    overlaps(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
  // A filter of -1 asks for messages without a window, so input and, below, painting are skipped
  // for it.
  if (wantsInput && filter != reinterpret_cast<HWND>(-1) && TakeInput(out, filter, lo, hi, remove)) return true;
  // taking input may have posted something (WM_MOUSELEAVE, messages of hooks)
  if (takePosted()) return true;
  if (InRange(WM_PAINT, lo, hi) && filter != reinterpret_cast<HWND>(-1)) {
    TWnd* f = filter ? Wnd(filter) : nullptr;
    // A filter that names a window which no longer exists finds no paint, instead of falling back
    // to searching all windows.
    if (!filter || f) {
      DoSyncPaints(f);
      if (TWnd* p = FindPaintWindow(f)) {
        out = MSG{p->hwnd, WM_PAINT, 0, 0, GetTickCount(), s.cursorPos};
        // WM_PAINT is made up afresh on each look and is not stored. Taking it clears only a paint
        // request without an update; while update is set, the window is found again.
        if (remove && !p->update) p->internalPaint = false;
        return true;
      }
    }
  }
  return TakeTimer(out, filter, lo, hi, remove);
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TDepthGuard guard;
  if (!proc) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

// Calls the window procedure directly, between the two hooks. The handle is saved first because w
// may not outlive the code called here.
LRESULT Send(TWnd* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = w->hwnd;
  if (g_trace) [[unlikely]]
    TraceMessage("send", h, msg, wParam, lParam);
  TDepthGuard guard;
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT c{lParam, wParam, msg, h};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&c));
    // The hook may have destroyed the window, so it is looked up again by handle before its
    // procedure is read.
    if (!(w = Wnd(h))) return 0;
  }
  LRESULT r = CallProc(w->proc, h, msg, wParam, lParam);
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT c{r, lParam, wParam, msg, h};
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 1, reinterpret_cast<LPARAM>(&c));
  }
  return r;
}

// Hook ids run from -1 to 14, so the chain index is id + 1: WH_MSGFILTER, which is -1, uses chain
// 0. Hooks marked as removed may still be in the chain and do not count.
bool HasHooks(int id) {
  if (id < -1 || id > 14) return false;
  for (THook* h : S().chains[id + 1])
    if (!h->removed) return true;
  return false;
}

// Runs just the first live hook, which is the newest. Older ones run only if that one passes the
// call on through CallNextHookEx, and its result is the result of the whole chain.
LRESULT CallHooks(int id, int code, WPARAM wParam, LPARAM lParam) {
  if (id < -1 || id > 14) return 0;
  std::vector<THook*> chain = S().chains[id + 1];
  for (THook* h : chain)
    if (!h->removed) return RunHook(h, code, wParam, lParam);
  return 0;
}

// Adds to the queue from whichever thread calls. The lock covers the list and the new bits, and is
// released before the back end is woken.
void PostInternal(const MSG& msg) {
  TState& s = S();
  if (g_trace) [[unlikely]]
    TraceMessage("post", msg.hwnd, msg.message, msg.wParam, msg.lParam);
  {
    std::lock_guard<std::mutex> lock(s.postLock);
    s.posted.push_back(msg);
    s.queueNewBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  }
  // Only a post from another thread can find the UI thread asleep in WaitForEvents; the UI thread
  // itself is awake when it posts.
  if (std::this_thread::get_id() != g_uiThread) Backend().Wake();
}

void RemovePostedFor(HWND hwnd) {
  TState& s = S();
  std::lock_guard<std::mutex> lock(s.postLock);
  s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                 s.posted.end());
}

// Drops all timers stored under this handle: ordinary, system and internal.
void KillTimersOf(HWND hwnd) {
  auto& v = S().timers;
  v.erase(std::remove_if(v.begin(), v.end(), [hwnd](const TTimer& t) { return t.hwnd == hwnd; }), v.end());
}

// Starts a timer that calls fn. An existing one with the same window and id gets the new interval
// and function and starts counting again, so there are no duplicates.
void SetInternalTimer(HWND hwnd, UINT_PTR id, UINT interval, std::function<void()> fn) {
  auto& v = S().timers;
  for (TTimer& t : v)
    if (t.internal && t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = Now() + interval;
      t.internal = std::move(fn);
      return;
    }
  TTimer t;
  t.hwnd = hwnd;
  t.id = id;
  t.interval = interval;
  t.due = Now() + interval;
  t.internal = std::move(fn);
  v.push_back(std::move(t));
}

// System timers are kept apart from SetTimer's by their message, so both may use the same id on
// one window.
void SetSystemTimer(HWND hwnd, UINT_PTR id, UINT interval) {
  auto& v = S().timers;
  for (TTimer& t : v)
    if (!t.internal && t.message == WM_SYSTIMER && t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = Now() + interval;
      return;
    }
  TTimer t;
  t.hwnd = hwnd;
  t.id = id;
  t.interval = interval;
  t.due = Now() + interval;
  t.message = WM_SYSTIMER;
  v.push_back(std::move(t));
}

// Removes both the system and the internal timer with this id, but leaves a WM_TIMER timer of the
// same id running.
void KillSystemTimer(HWND hwnd, UINT_PTR id) {
  auto& v = S().timers;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const TTimer& t) {
                           return (t.message == WM_SYSTIMER || t.internal) && t.hwnd == hwnd && t.id == id;
                         }),
          v.end());
}

void ResetTimersAndHooks() {
  TState& s = S();
  s.timers.clear();
  // Hooks are marked and then compacted rather than cleared outright: if a hook is running now,
  // its object must last until the outermost one returns.
  for (auto& kv : s.hooks) kv.second->removed = true;
  CompactHooks();
  {
    std::lock_guard<std::mutex> lock(s.postLock);
    s.posted.clear();
    s.quit = false;
  }
  s.input.clear();
  std::copy(std::begin(s.keys), std::end(s.keys), s.cookedKeys);
  s.idleHandler = nullptr;
  s.inIdle = false;
  s.queueLookedAt = Now();
  s.busyFrameAt = 0;
  s.lastMsg = MSG{};
  s.queueNewBits = 0;
  s.nextThreadTimer = 0x7FF0;
}

}  // namespace wm

using namespace wm;

// ---------------------------------------------------------------------------------
// Sending and posting

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(proc, hwnd, msg, wParam, lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // The handles are copied and each is looked up again, since a window procedure may create or
    // destroy top-level windows during the broadcast.
    std::vector<HWND> list;
    for (TWnd* c : S().desktop->children) list.push_back(c->hwnd);
    for (HWND h : list)
      if (TWnd* w = Wnd(h)) Send(w, msg, wParam, lParam);
    return 0;
  }
  TWnd* w = Wnd(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Send(w, msg, wParam, lParam);
}

// The message is sent directly on the calling thread, so the flags and the timeout have no effect.
// The return value only says that the window existed; the procedure's answer goes into result.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT, DWORD_PTR* result) {
  if (hwnd != HWND_BROADCAST && !Wnd(hwnd)) return 0;
  LRESULT r = SendMessageA(hwnd, msg, wParam, lParam);
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd != HWND_BROADCAST && !Wnd(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SendMessageA(hwnd, msg, wParam, lParam);
  return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TState& s = S();
  bool ui = std::this_thread::get_id() == g_uiThread;
  if (hwnd == HWND_BROADCAST) {
    // A broadcast walks the desktop's list of windows, which is left to the UI thread.
    if (!ui) return FALSE;
    for (TWnd* c : s.desktop->children) PostInternal(MSG{c->hwnd, msg, wParam, lParam, GetTickCount(), s.cursorPos});
    return TRUE;
  }
  // Handles are checked on the UI thread only. A post from another thread to a dead window is
  // queued, and DispatchMessageA drops it when the lookup fails.
  if (hwnd && ui && !Wnd(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PostInternal(MSG{hwnd, msg, wParam, lParam, GetTickCount(), s.cursorPos});
  return TRUE;
}

// There is one queue, so the thread id is ignored. The message has no window and is found with a
// null or -1 filter.
BOOL PostThreadMessageA(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
  PostInternal(MSG{nullptr, msg, wParam, lParam, GetTickCount(), S().cursorPos});
  return TRUE;
}

// Sets a flag rather than queueing a message, so several calls before the next look yield one
// WM_QUIT, with the last exit code.
void PostQuitMessage(int exitCode) {
  TState& s = S();
  if (g_trace) [[unlikely]]
    TraceMessage("post", nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
  std::lock_guard<std::mutex> lock(s.postLock);
  s.quit = true;
  s.quitCode = exitCode;
  s.queueNewBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

BOOL InSendMessage() { return FALSE; }

// ---------------------------------------------------------------------------------
// Retrieval

namespace wm {
bool Retrieve(MSG& out, HWND filter, UINT lo, UINT hi, bool remove);
}

namespace {

// What the desktop sent since the last look joins the queue before each look: a loop that
// runs idle work between its looks never comes to WaitForEvents while the work lasts, and
// a key, a click or an expose waited for all of it (seconds, on one core).
void TakeDesktopEvents() { Backend().PollEvents(); }

// The session's end comes to the first look that takes any message as the quit it is:
// every loop ends on it and hands it on outwards, a modal one as cancelled. A filtered
// look (a key handler taking the character after its key) would drop it.
void TakeSessionEnd(HWND filter, UINT lo, UINT hi) {
  // The filter is tested first, so a filtered look does not ask for the notice and leaves it to a
  // later one.
  if (!filter && lo == 0 && hi == 0 && TakeSessionEndNotice()) PostQuitMessage(0);
}

}  // namespace

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  FreeGraveyard();
  TakeDesktopEvents();
  TakeSessionEnd(hwnd, filterMin, filterMax);
  MSG m{};
  bool rm = (remove & PM_REMOVE) != 0;
  // Cleared before the look, so that something posted during it, by a hook for instance, still
  // counts as new in GetQueueStatus.
  S().queueNewBits = 0;
  if (!Retrieve(m, hwnd, filterMin, filterMax, rm)) {
    FlushPresents();
    return FALSE;
  }
  AfterRetrieve(m, rm);
  if (msg) *msg = m;
  return TRUE;
}

namespace {

// Looks without removing and without calling WH_GETMESSAGE hooks; the message found is discarded,
// and the caller fetches it with a later call.
bool AnythingWaiting() {
  TakeDesktopEvents();
  MSG m;
  return Retrieve(m, nullptr, 0, 0, false);
}

// Nothing waits in the queue: the idle handler runs once (the caller then looks again), or,
// when it has nothing to do, the thread sleeps until an event or the next timer.
void IdleOrWait(TState& s) {
  FlushPresents();
  // Once the session ends no loop waits: whichever waits now ends on a quit of its own,
  // the one handed out before having gone to a loop that ended on it.
  if (SessionEndRequested()) {
    PostQuitMessage(0);
    return;
  }
  // If the handler runs a message loop of its own, inIdle keeps that loop from entering the
  // handler again, and it goes on to wait instead. The flag is reset even if the handler throws.
  if (s.idleHandler && !s.inIdle) {
    s.inIdle = true;
    auto done = Finally([&] { s.inIdle = false; });
    // Copied because the handler may call SetIdleHandler and replace itself while running.
    std::function<bool()> handler = s.idleHandler;
    if (handler()) return;
  }
  // Under a manual clock the thread does not sleep: an empty queue with no idle work left is
  // reported as an exception instead of hanging.
  if (IsManualClock()) throw EMessageLoopStalled("message loop would wait forever");
  Backend().WaitForEvents(NextTimerTimeout());
}

}  // namespace

// Loops because neither idle work nor a wake-up guarantees a message that passes the filter. Both
// the quit test and the caller see the message as the hooks left it.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  TState& s = S();
  for (;;) {
    FreeGraveyard();
    TakeDesktopEvents();
    TakeSessionEnd(hwnd, filterMin, filterMax);
    MSG m{};
    s.queueNewBits = 0;
    if (Retrieve(m, hwnd, filterMin, filterMax, true)) {
      AfterRetrieve(m, true);
      if (msg) *msg = m;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    IdleOrWait(s);
  }
}

BOOL WaitMessage() {
  TState& s = S();
  for (;;) {
    if (AnythingWaiting()) return TRUE;
    IdleOrWait(s);
  }
}

// The handles are not waited on. WAIT_OBJECT_0 + count, the value for a waiting message, is the
// only success reported.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD milliseconds, DWORD) {
  if (AnythingWaiting()) return WAIT_OBJECT_0 + count;
  if (milliseconds == 0) return WAIT_TIMEOUT;
  if (IsManualClock()) {
    // A finite wait times out at once under a manual clock. An endless one goes to WaitMessage,
    // which returns when something is there or throws.
    if (milliseconds != INFINITE) return WAIT_TIMEOUT;
    WaitMessage();
    return WAIT_OBJECT_0 + count;
  }
  uint64_t end = milliseconds == INFINITE ? UINT64_MAX : Now() + milliseconds;
  for (;;) {
    if (SessionEndRequested()) {
      PostQuitMessage(0);
      return WAIT_OBJECT_0 + count;
    }
    DWORD t = NextTimerTimeout();
    // Sleeps until the next timer or the deadline, whichever is sooner. With end at 1000, the time
    // at 940 and a timer due in 200, t becomes 60. Past the deadline it is 0, which avoids an
    // unsigned wrap.
    if (end != UINT64_MAX) t = static_cast<DWORD>(std::min<uint64_t>(t, end > Now() ? end - Now() : 0));
    FlushPresents();
    Backend().WaitForEvents(t);
    if (AnythingWaiting()) return WAIT_OBJECT_0 + count;
    // A wake-up may bring no message, as when only an internal timer ran, so the loop goes on
    // until the deadline.
    if (Now() >= end) return WAIT_TIMEOUT;
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  TState& s = S();
  if ((msg->message == WM_TIMER || msg->message == WM_SYSTIMER) && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // only procedures of timers that exist, so a posted WM_TIMER cannot call anything
    bool known = std::any_of(s.timers.begin(), s.timers.end(), [&](const TTimer& t) { return t.proc == proc; });
    // A message taken before its timer was killed is dropped here too, unless another timer uses
    // the same procedure.
    if (!known) return 0;
    TDepthGuard guard;
    proc(msg->hwnd, msg->message, msg->wParam, GetTickCount());
    return 0;
  }
  TWnd* w = Wnd(msg->hwnd);
  if (!w) return 0;
  if (g_trace) [[unlikely]]
    TraceMessage("dispatch", msg->hwnd, msg->message, msg->wParam, msg->lParam);
  return CallProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos() {
  const MSG& m = S().lastMsg;
  // X goes into the low word and Y into the high one, 16 bits each. An X of -5 is stored as
  // 0xFFFB, so callers must read the halves as signed.
  return static_cast<DWORD>(MAKELONG(m.pt.X, m.pt.Y));
}

LONG GetMessageTime() { return static_cast<LONG>(S().lastMsg.time); }
LPARAM GetMessageExtraInfo() { return 0; }

// The high word tells what is waiting now, the low word what of it is new since the bits were last
// cleared. After one post, a first call reports it in both words; a second call, if nothing was
// added or taken, only in the high word.
DWORD GetQueueStatus(UINT flags) {
  TakeDesktopEvents();
  TState& s = S();
  UINT now = 0;
  {
    std::lock_guard<std::mutex> lock(s.postLock);
    if (!s.posted.empty() || s.quit) now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  }
  for (const TInputEvent& e : s.input) {
    if (e.dropped) continue;
    if (IsKeyboardInput(e.kind)) now |= QS_KEY;
    else if (e.kind == ikMove) now |= QS_MOUSEMOVE;
    else now |= QS_MOUSEBUTTON;
  }
  if (FindPaintWindow(nullptr)) now |= QS_PAINT;
  uint64_t t = Now();
  for (const TTimer& tm : s.timers)
    if (!tm.internal && tm.due <= t) now |= QS_TIMER;
  UINT fresh = s.queueNewBits & now;
  // Clears all the bits, including those the caller did not ask for in flags.
  s.queueNewBits = 0;
  return static_cast<DWORD>(MAKELONG(static_cast<int>(fresh & flags), static_cast<int>(now & flags)));
}

BOOL GetInputState() {
  TakeDesktopEvents();
  for (const TInputEvent& e : S().input)
    if (!e.dropped && (e.kind != ikMove)) return TRUE;
  return FALSE;
}

// Handles messages until the queue is empty and returns how many; a quit is not counted.
int ProcessPendingMessages() {
  int n = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // the caller's own loop sees it
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    // WM_PAINT returns as long as the window needs painting, so a procedure that never validates
    // would keep this loop going forever. The limit turns that into an exception.
    if (++n > 100000) throw EInvalidOperation("messages keep coming: a window never validates its paint?");
  }
  return n;
}

void SetIdleHandler(std::function<bool()> handler) { S().idleHandler = std::move(handler); }

// ---------------------------------------------------------------------------------
// Hooks

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
  if (idHook < -1 || idHook > 14 || !proc) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  TState& s = S();
  auto h = std::make_unique<THook>();
  h->id = idHook;
  h->proc = proc;
  // The handle is a running number, not a pointer, so an outdated handle is simply not found in
  // the map.
  h->handle = s.nextHook++;
  THook* p = h.get();
  s.hooks[p->handle] = std::move(h);
  auto& chain = s.chains[idHook + 1];
  // The newest hook goes first, the order in which CallHooks and CallNextHookEx go through the
  // chain.
  chain.insert(chain.begin(), p);
  if (g_trace) [[unlikely]]
    TraceHookChange("set", idHook, p->handle);
  return reinterpret_cast<HHOOK>(p->handle);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  TState& s = S();
  auto it = s.hooks.find(reinterpret_cast<uintptr_t>(hook));
  if (it == s.hooks.end() || it->second->removed) {
    SetError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  // Marked first and erased by CompactHooks when no hook is running. A hook that unhooks itself
  // can therefore still call CallNextHookEx, which finds its place in the chain.
  it->second->removed = true;
  if (g_trace) [[unlikely]]
    TraceHookChange("removed", it->second->id, it->second->handle);
  CompactHooks();
  return TRUE;
}

// Continues from the caller's place in the chain to the next older live hook. At the end of the
// chain, or for an unknown handle, the result is 0.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  TState& s = S();
  auto it = s.hooks.find(reinterpret_cast<uintptr_t>(hook));
  if (it == s.hooks.end()) return 0;
  THook* self = it->second.get();
  std::vector<THook*> chain = s.chains[self->id + 1];
  auto pos = std::find(chain.begin(), chain.end(), self);
  if (pos == chain.end()) return 0;
  for (++pos; pos != chain.end(); ++pos)
    if (!(*pos)->removed) return RunHook(*pos, code, wParam, lParam);
  return 0;
}

// ---------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  TState& s = S();
  if (hwnd && !Wnd(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // An elapse of 0 becomes USER_TIMER_MINIMUM, 10 ms, so a timer is never due again at once.
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto find = [&](HWND h, UINT_PTR i) -> TTimer* {
    for (TTimer& t : s.timers)
      if (!t.internal && t.message == WM_TIMER && t.hwnd == h && t.id == i) return &t;
    return nullptr;
  };
  if (!hwnd) {
    // Without a window, the caller's id is kept only if it names an existing thread timer, which
    // is then restarted. Otherwise a fresh id is drawn, skipping 0 and those in use: asking for 5
    // when there is no timer 5 returns another number.
    if (!id || !find(nullptr, id)) {
      do id = s.nextThreadTimer++;
      while (find(nullptr, id) || id == 0);
    }
  }
  TTimer* t = find(hwnd, id);
  if (!t) {
    s.timers.emplace_back();
    t = &s.timers.back();
    t->hwnd = hwnd;
    t->id = id;
  }
  t->interval = elapse;
  t->proc = proc;
  t->due = Now() + elapse;
  // Zero means failure, so a window timer with id 0 returns 1. It is still stored under 0, the id
  // that KillTimer and WM_TIMER use.
  return hwnd ? (id ? id : 1) : id;
}

// Finds only timers made by SetTimer; system and internal timers with the same id are left to
// KillSystemTimer.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& v = S().timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const TTimer& t) {
    return !t.internal && t.message == WM_TIMER && t.hwnd == hwnd && t.id == id;
  });
  if (it == v.end()) return FALSE;
  v.erase(it);
  return TRUE;
}
