// The message queue: retrieval order, filters, WM_QUIT, timers on the hand-driven clock,
// hooks, nested modal loops, and the desktop's events taken at each look.
#include "fixture.h"

#include "platform/core/owned.h"
#include "platform/win/sessionend.h"

using namespace wintest;
using V = std::vector<std::string>;

class WinQueueTest : public WinTest {};

TEST_F(WinQueueTest, PostedBeforeInputBeforePaintBeforeTimerAndQuitAfterPosted) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  Pump();
  SetTimer(w, 1, 10, nullptr);
  AdvanceClock(10);
  InvalidateRect(w, nullptr, FALSE);
  InjectKey('A', true);
  PostMessageA(w, WM_USER, 1, 0);
  PostQuitMessage(3);
  PostMessageA(w, WM_USER, 2, 0);
  std::vector<UINT> order;
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    order.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER}));
  // quit is taken once; what waits after it comes next
  order.clear();
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(WinQueueTest, PeekFiltersByWindowAndRangeAndNoRemoveLeavesTheMessage) {
  HWND a = Top("A", Bounds(0, 0, 100, 100), WS_POPUP);
  HWND b = Top("B", Bounds(0, 0, 100, 100), WS_POPUP);
  HWND bc = Child("Bc", b, Bounds(0, 0, 10, 10));
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(bc, WM_USER + 2, 0, 0);
  PostMessageA(b, WM_CHAR, 'x', 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);  // a child's message belongs to its parent's filter
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  // a destroyed window's posted messages go with it
  DestroyWindow(bc);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinQueueTest, GetMessageThatWouldWaitForeverRaises) {
  MSG m;
  EXPECT_THROW(GetMessageA(&m, nullptr, 0, 0), EMessageLoopStalled);
  SetIdleHandler([] { return false; });
  EXPECT_THROW(GetMessageA(&m, nullptr, 0, 0), EMessageLoopStalled);
}

TEST_F(WinQueueTest, TimerFiresOnTheHandDrivenClockAndNotBefore) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  Watch({WM_TIMER});
  EXPECT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
  AdvanceClock(99);
  Pump();
  EXPECT_TRUE(Log().empty());
  AdvanceClock(1);
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_TIMER 7"}));
  // a late loop gets one WM_TIMER, not a backlog
  Log().clear();
  AdvanceClock(1000);
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_TIMER 7"}));
  // timers that fell due together come in the order they fell due
  Log().clear();
  KillTimer(w, 7);
  SetTimer(w, 2, 300, nullptr);
  SetTimer(w, 1, 200, nullptr);
  AdvanceClock(500);
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_TIMER 1", "W WM_TIMER 2"}));
}

TEST_F(WinQueueTest, TimerIdReplacedZeroIntervalAndKilledInsideItsHandler) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  Watch({WM_TIMER});
  SetTimer(w, 1, 100, nullptr);
  AdvanceClock(60);
  SetTimer(w, 1, 100, nullptr);  // same id: replaced, due again in 100
  AdvanceClock(60);
  Pump();
  EXPECT_TRUE(Log().empty());
  AdvanceClock(40);
  Pump();
  EXPECT_EQ(Log().size(), 1u);

  Log().clear();
  KillTimer(w, 1);
  SetTimer(w, 5, 0, nullptr);  // as 10 ms
  AdvanceClock(9);
  Pump();
  EXPECT_TRUE(Log().empty());
  AdvanceClock(1);
  On(w, [](HWND h, UINT m, WPARAM id, LPARAM, LRESULT&) {
    if (m == WM_TIMER) KillTimer(h, id);
    return false;
  });
  Pump();
  AdvanceClock(100);
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_TIMER 5"}));
}

namespace {
int g_procCalls = 0;
void CALLBACK_ThreadTimer(HWND hwnd, UINT msg, UINT_PTR, DWORD) {
  if (!hwnd && msg == WM_TIMER) ++g_procCalls;
}
}  // namespace

TEST_F(WinQueueTest, ThreadTimerCallsItsProcedureThroughDispatch) {
  g_procCalls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 50, CALLBACK_ThreadTimer);
  ASSERT_NE(id, 0u);
  AdvanceClock(50);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.wParam, id);
  DispatchMessageA(&m);
  EXPECT_EQ(g_procCalls, 1);
  // a posted WM_TIMER naming a procedure no timer has is not called
  PostMessageA(nullptr, WM_TIMER, 1, reinterpret_cast<LPARAM>(&CALLBACK_ThreadTimer));
  KillTimer(nullptr, id);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&m);
  EXPECT_EQ(g_procCalls, 1);
}

namespace {
std::vector<std::string> g_hookLog;
HHOOK g_msgHook = nullptr, g_keyHook = nullptr, g_mouseHook = nullptr, g_cwpHook = nullptr;

LRESULT HookGetMessage(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  if (code == HC_ACTION && m->message == WM_USER + 5) {
    g_hookLog.push_back("getmessage saw WM_USER+5 " + std::to_string(w));
    m->message = WM_NULL;  // swallowed
  }
  return CallNextHookEx(g_msgHook, code, w, l);
}
LRESULT HookKeyboard(int code, WPARAM vk, LPARAM l) {
  if (code == HC_ACTION && vk == VK_F5) {
    g_hookLog.push_back(std::string("keyboard ") + ((l & (1u << 31)) ? "up" : "down"));
    return 1;
  }
  return CallNextHookEx(g_keyHook, code, vk, l);
}
LRESULT HookMouse(int code, WPARAM msg, LPARAM l) {
  if (code == HC_ACTION && msg == WM_RBUTTONDOWN) {
    g_hookLog.push_back("mouse " + wintest::NameOf(reinterpret_cast<MOUSEHOOKSTRUCT*>(l)->hwnd));
    return 1;
  }
  return CallNextHookEx(g_mouseHook, code, msg, l);
}
LRESULT HookCallWndProc(int code, WPARAM w, LPARAM l) {
  auto* c = reinterpret_cast<CWPSTRUCT*>(l);
  if (c->message == WM_USER + 9) g_hookLog.push_back("callwndproc " + std::to_string(c->wParam));
  return CallNextHookEx(g_cwpHook, code, w, l);
}
}  // namespace

TEST_F(WinQueueTest, HooksSeeAndSwallowMessages) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  Pump();
  g_hookLog.clear();
  g_msgHook = SetWindowsHookExA(WH_GETMESSAGE, HookGetMessage, nullptr, GetCurrentThreadId());
  g_keyHook = SetWindowsHookExA(WH_KEYBOARD, HookKeyboard, nullptr, GetCurrentThreadId());
  g_mouseHook = SetWindowsHookExA(WH_MOUSE, HookMouse, nullptr, GetCurrentThreadId());
  g_cwpHook = SetWindowsHookExA(WH_CALLWNDPROC, HookCallWndProc, nullptr, GetCurrentThreadId());
  Watch({WM_USER + 5, WM_KEYDOWN, WM_KEYUP, WM_RBUTTONDOWN, WM_USER + 9});
  PostMessageA(w, WM_USER + 5, 0, 0);
  Key(VK_F5);
  Key('Q');
  InjectMouseMove(20, 20);
  InjectMouseButton(VK_RBUTTON, true);
  Pump();
  SendMessageA(w, WM_USER + 9, 42, 0);
  EXPECT_EQ(g_hookLog, (V{"getmessage saw WM_USER+5 1", "keyboard down", "keyboard up", "mouse W", "callwndproc 42"}));
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "W " + std::to_string(WM_USER + 5)), 0);
  EXPECT_NE(std::find(Log().begin(), Log().end(), "W WM_KEYDOWN 81"), Log().end());
  EXPECT_EQ(std::find(Log().begin(), Log().end(), "W WM_KEYDOWN 116"), Log().end());
  EXPECT_EQ(std::find(Log().begin(), Log().end(), "W WM_RBUTTONDOWN"), Log().end());
  for (HHOOK h : {g_msgHook, g_keyHook, g_mouseHook, g_cwpHook}) EXPECT_TRUE(UnhookWindowsHookEx(h));
  EXPECT_FALSE(UnhookWindowsHookEx(g_msgHook));
  Key(VK_F5);
  Log().clear();
  Pump();
  EXPECT_NE(std::find(Log().begin(), Log().end(), "W WM_KEYDOWN 116"), Log().end());
}

TEST_F(WinQueueTest, NestedModalLoopsEndInOrder) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  std::vector<std::string> events;
  // WM_USER+1 with wParam n runs loop n, which ends when it takes WM_USER+2 with wParam n
  std::function<void(int)> modal = [&](int level) {
    events.push_back("enter " + std::to_string(level));
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) {
      if (m.message == WM_USER + 2 && static_cast<int>(m.wParam) == level) break;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    events.push_back("leave " + std::to_string(level));
  };
  On(w, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
    if (m == WM_USER + 1) {
      modal(static_cast<int>(wp));
      return true;
    }
    return false;
  });
  // the idle handler plays the user: open a second loop, then close them inner first
  int step = 0;
  SetIdleHandler([&] {
    switch (step++) {
      case 0: PostMessageA(w, WM_USER + 1, 2, 0); return true;
      case 1: PostMessageA(w, WM_USER + 2, 2, 0); return true;
      case 2: PostMessageA(w, WM_USER + 2, 1, 0); return true;
    }
    return false;
  });
  SendMessageA(w, WM_USER + 1, 1, 0);
  EXPECT_EQ(events, (V{"enter 1", "enter 2", "leave 2", "leave 1"}));
  EXPECT_EQ(step, 3);
}

TEST_F(WinQueueTest, QuitInsideANestedLoopReachesTheOuterLoop) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  bool innerEnded = false;
  On(w, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_USER) return false;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    innerEnded = true;
    PostQuitMessage(static_cast<int>(msg.wParam));  // handed on, as a modal loop does
    return true;
  });
  PostMessageA(w, WM_USER, 0, 0);
  PostQuitMessage(9);
  MSG m;
  int n = 0;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    DispatchMessageA(&m);
    ++n;
  }
  EXPECT_TRUE(innerEnded);
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_EQ(n, 1);
}

TEST_F(WinQueueTest, SentMessagesCallTheProcedureAtOnceAndSubclassingChains) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  static WNDPROC old = nullptr;
  static std::vector<std::string> seen;
  seen.clear();
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) seen.push_back("subclass");
        return CallWindowProcA(old, h, m, wp, lp);
      })));
  EXPECT_EQ(old, &LogProc);
  Watch({WM_USER});
  On(w, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
    if (m != WM_USER) return false;
    r = static_cast<LRESULT>(wp) * 2;
    return true;
  });
  EXPECT_EQ(SendMessageA(w, WM_USER, 21, 0), 42);
  EXPECT_EQ(seen, (V{"subclass"}));
  EXPECT_EQ(Log(), (V{"W 1024"}));
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 1, 0), 0);
}

// A desktop whose events the back end hands over only when the window manager asks: at a
// look at the queue, or at a wait.
class TSentDesktop : public TDisplayBackend {
 public:
  // The user acts; the event is on its way to the program.
  void Send(std::function<void()> Event) { sent_.push_back(std::move(Event)); }
  void WaitForEvents(DWORD) override { Deliver(); }
  void PollEvents() override { Deliver(); }

 private:
  void Deliver() {
    std::vector<std::function<void()>> now;
    now.swap(sent_);
    for (auto& e : now) e();
  }
  std::vector<std::function<void()>> sent_;
};

// Every way a loop looks at the queue between pieces of idle work takes what the desktop
// sent: a key waits for the piece it came in and no other.
// Before, only a wait took the desktop's events, and a key waited for all the idle work.
TEST_F(WinQueueTest, AKeySentWhileIdleWorkLastsIsTakenAtTheNextLookAtTheQueue) {
  constexpr int kPieces = 20, kArrives = 3;
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  Pump();
  TSentDesktop desktop;
  SetDisplayBackend(&desktop);
  auto restore = Finally([] { UseDisplayBackend("headless"); });
  int pieces = 0;
  // One piece of idle work; the key comes while the third runs. False once the work is over.
  auto piece = [&] {
    if (pieces == kPieces) return false;
    if (++pieces == kArrives) desktop.Send([] { InjectKey('K', true); });
    return true;
  };
  MSG m{};
  struct TCase {
    const char* Way;
    std::function<void()> Loop;  // runs pieces until it sees the key
    bool Takes = false;          // the key taken by the loop itself, into m
  };
  const TCase cases[] = {
      {"GetMessageA",
       [&] {
         SetIdleHandler(piece);
         GetMessageA(&m, nullptr, 0, 0);
       },
       true},
      {"PeekMessageA",
       [&] {
         while (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && piece()) {}
       }},
      {"PeekMessageA for the window's keys",
       [&] {
         while (!PeekMessageA(&m, w, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && piece()) {}
       }},
      {"WaitMessage",
       [&] {
         SetIdleHandler(piece);
         WaitMessage();
       }},
      {"MsgWaitForMultipleObjects",
       [&] {
         while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT) == WAIT_TIMEOUT && piece()) {}
       }},
      {"GetQueueStatus",
       [&] {
         while (!(HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY) && piece()) {}
       }},
      {"GetInputState",
       [&] {
         while (!GetInputState() && piece()) {}
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Way);
    pieces = 0;
    bool stalled = false;
    try {
      c.Loop();
    } catch (EMessageLoopStalled&) {
      stalled = true;  // the idle work over and nothing in the queue
    }
    SetIdleHandler(nullptr);
    EXPECT_FALSE(stalled) << "the key never reached the queue";
    EXPECT_EQ(pieces, kArrives) << "pieces of idle work ran after the key came";
    if (!c.Takes) {
      ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    }
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('K'));
    InjectKey('K', false);
    Pump();
  }
}

// The session's end (a signal, the display gone) is the quit of the first look that takes
// any message, never of a look for one kind (a key handler taking its character would
// have dropped it), and of every loop that would wait after it: a loop blocked in its wait
// ends rather than waiting for a user who is gone.
TEST_F(WinQueueTest, TheSessionsEndIsAQuitForTheLooksThatTakeAnyMessage) {
  auto reset = Finally([] { ResetSessionEnd(); });
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  HWND other = Top("O", Bounds(0, 0, 100, 100), WS_POPUP);
  PostMessageA(w, WM_USER, 1, 0);
  RequestSessionEnd();
  RequestSessionEnd();  // a second signal
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&m, other, 0, 0, PM_REMOVE));
  // What was posted before goes first; the quit once.
  EXPECT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // Nothing left: each loop that would wait (here forever, on the hand-driven clock) ends.
  for (int loop = 0; loop < 2; ++loop) {
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  }
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
}
