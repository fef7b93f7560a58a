// The message trace: one line per message sent, posted and dispatched, per hook called,
// per change of focus, capture and activation; nothing while it is off.
#include "fixture.h"
#include "platform/win/trace.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace wintest;
using V = std::vector<std::string>;

namespace {

class MessageTraceTest : public WinTest {
 protected:
  void TearDown() override {
    SetMessageTrace(false);
    WinTest::TearDown();
  }
  // The trace's lines of what f does.
  V Trace(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    SetMessageTrace(true);
    f();
    SetMessageTrace(false);
    std::istringstream in(testing::internal::GetCapturedStderr());
    V lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // A line with windows by their text only, and without the parameters unless asked:
  // "send WM_SETFOCUS to \"b1\"", "focus \"a1\" -> 0".
  static std::string Short(std::string l, bool params) {
    const std::string cls = " WinTest ";
    for (size_t at; (at = l.find(cls)) != std::string::npos;) {
      const size_t hex = l.rfind("0x", at);
      l.erase(hex, at + cls.size() - hex);
    }
    if (!params) l = l.substr(0, l.find(" w=0x"));
    return l.substr(std::strlen("trace: "));
  }
  // The lines that hold any of the parts, without their indentation.
  static V Only(const V& lines, std::initializer_list<const char*> parts, bool params = false) {
    V out;
    for (const std::string& l : lines)
      for (const char* part : parts)
        if (l.find(part) != std::string::npos) {
          const std::string s = Short(l, params);
          out.push_back(s.substr(s.find_first_not_of(' ')));
          break;
        }
    return out;
  }
  // The indentation of the first line that holds part.
  static size_t Indent(const V& lines, const std::string& part) {
    for (const std::string& l : lines) {
      const std::string s = Short(l, true);
      if (s.find(part) != std::string::npos) return s.find_first_not_of(' ');
    }
    ADD_FAILURE() << "no line holds " << part;
    return 0;
  }
};

TEST_F(MessageTraceTest, PrintsTheMessageOrderOfAFocusChange) {
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  HWND a1 = Child("a1", a, Bounds(10, 10, 100, 20));
  HWND b = Top("B", Bounds(400, 0, 300, 200));
  HWND b1 = Child("b1", b, Bounds(10, 10, 100, 20));
  SetFocus(a1);
  const V lines = Trace([&] { SetFocus(b1); });
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("trace: ", 0), 0u) << "one trace line each: " << l;
  // Activation first (the old window told, then the new one); the new window's default
  // answer to WM_ACTIVATE takes the focus from the old window's child; then the focus moves
  // on to the child asked for: each time WM_KILLFOCUS before WM_SETFOCUS.
  EXPECT_EQ(Only(lines, {"activate", "focus ", "WM_NCACTIVATE", "WM_ACTIVATE ", "WM_KILLFOCUS", "WM_SETFOCUS"}),
            (V{"activate \"A\" -> \"B\"", "send WM_NCACTIVATE to \"A\"", "send WM_ACTIVATE to \"A\"",
               "send WM_NCACTIVATE to \"B\"", "send WM_ACTIVATE to \"B\"", "focus \"a1\" -> \"B\"",
               "send WM_KILLFOCUS to \"a1\"", "send WM_SETFOCUS to \"B\"", "focus \"B\" -> \"b1\"",
               "send WM_KILLFOCUS to \"B\"", "send WM_SETFOCUS to \"b1\""}));
  EXPECT_GT(Indent(lines, "focus \"a1\""), Indent(lines, "WM_ACTIVATE to \"B\""))
      << "the focus moves inside the window procedure's answer to WM_ACTIVATE";
  EXPECT_EQ(GetFocus(), b1);
  (void)b;
}

TEST_F(MessageTraceTest, PostedDispatchedHookedAndCapturedMessagesAndTheirNesting) {
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  HWND a1 = Child("a1", a, Bounds(10, 10, 100, 20));
  On(a, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_USER + 1) SendMessageA(a1, WM_USER + 2, 0, 0);
    return false;
  });
  static HHOOK hook = nullptr;
  V lines = Trace([&] {
    hook = SetWindowsHookExA(
        WH_CALLWNDPROC, [](int code, WPARAM w, LPARAM l) { return CallNextHookEx(hook, code, w, l); }, nullptr, 0);
    PostMessageA(a, WM_USER + 1, 7, 9);
    Pump();
    UnhookWindowsHookEx(hook);
    SetCapture(a1);
    ReleaseCapture();
  });
  std::ostringstream handle;
  handle << std::hex << "0x" << reinterpret_cast<uintptr_t>(hook);
  EXPECT_EQ(Only(lines, {"WM_USER", "hook set", "hook removed", "capture"}, true),
            (V{"hook set WH_CALLWNDPROC " + handle.str(), "post WM_USER+0x1 to \"A\" w=0x7 l=0x9",
               "dispatch WM_USER+0x1 to \"A\" w=0x7 l=0x9", "send WM_USER+0x2 to \"a1\" w=0x0 l=0x0",
               "hook WH_CALLWNDPROC code=0 WM_USER+0x2 to \"a1\"", "hook removed WH_CALLWNDPROC " + handle.str(),
               "capture 0 -> \"a1\"", "capture \"a1\" -> 0"}));
  EXPECT_GT(Indent(lines, "send WM_USER+0x2"), Indent(lines, "dispatch WM_USER+0x1"))
      << "sent from inside the procedure that the posted message reached";
  EXPECT_GT(Indent(lines, "hook WH_CALLWNDPROC code=0 WM_USER+0x2"), Indent(lines, "send WM_USER+0x2"));
}

TEST_F(MessageTraceTest, OffItPrintsNothing) {
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  HWND a1 = Child("a1", a, Bounds(10, 10, 100, 20));
  testing::internal::CaptureStderr();
  SetFocus(a1);
  PostMessageA(a, WM_USER, 0, 0);
  Pump();
  SetCapture(a1);
  ReleaseCapture();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MessageTraceTest, WindowsAndMessagesByName) {
  HWND a = Top("A", Bounds(0, 0, 300, 200));
  const UINT named = RegisterWindowMessageA("BriTraceTest");
  V lines = Trace([&] {
    SendMessageA(a, named, 0, 0);
    SendMessageA(a, WM_APP + 3, 0, 0);
    PostMessageA(nullptr, WM_NULL, 0, 0);
    DestroyWindow(a);
    SendMessageA(a, WM_NULL, 0, 0);
  });
  EXPECT_EQ(Only(lines, {"BriTraceTest", "WM_APP", "post WM_NULL"}),
            (V{"send \"BriTraceTest\" to \"A\"", "send WM_APP+0x3 to \"A\"", "post WM_NULL to 0"}));
  EXPECT_EQ(Only(lines, {"WM_NCDESTROY"}).size(), 1u);
  EXPECT_EQ(Only(lines, {"send WM_NULL"}).size(), 0u) << "nothing is sent to a window that is gone";
}

// Run a second time by CTest with BRISQUELL_TRACE=1 in the environment.
TEST(MessageTrace, SwitchedOnByTheEnvironment) {
  const char* v = std::getenv("BRISQUELL_TRACE");
  EXPECT_EQ(MessageTraceOn(), v && std::strcmp(v, "1") == 0);
}

}  // namespace
