// A top-level host window that records what its controls tell it (WM_COMMAND, WM_NOTIFY,
// owner-draw messages), on the window manager's built-in back end and manual clock.
#pragma once

#include "platform/core/encoding.h"
#include "platform/win/display.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/pixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ctltest {

// Puts controls in a real host window and keeps what they report, so that tests can check
// messages, state and pixels. HostProc writes to the one log behind Log(), which a test reads,
// clears, or gives a hook that sees messages first. CtlTest starts from a reset window manager and
// a manual clock, then offers helpers that inject input and pump it through at once. Painting is a
// separate step: call Paint before reading pixels.
struct TCommand {
  int id;
  int code;
  friend bool operator==(const TCommand&, const TCommand&) = default;
};

// Owner-draw and notification messages as the host saw them.
struct TDrawn {
  UINT itemID;
  UINT action;
  UINT state;
  RECT rc;
};

// Filled by HostProc and replaced as a whole around each test, which also drops a hook left by the
// last one. A test clears a single list to look only at what follows.
struct THostLog {
  std::vector<TCommand> commands;
  std::vector<NMSELCHANGE> selChanges;
  std::vector<UINT> notifyCodes;
  std::vector<UINT> measured;  // itemIDs of WM_MEASUREITEM
  std::vector<TDrawn> drawn;
  std::vector<UINT> ctlColors;
  std::vector<POINT> clicks;  // WM_LBUTTONDOWN on the host itself
  int measureHeight = 0;      // answer to WM_MEASUREITEM when nonzero
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> hook;
};

// A static local of an inline function is one object for the whole program, so the window
// procedure and the tests share it.
inline THostLog& Log() {
  static THostLog log;
  return log;
}

// The hook comes first and, by returning true, ends the message with its own result. The
// WM_CTLCOLOR messages are recorded and still go on to DefWindowProcA, because the control needs a
// brush in answer.
inline LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  THostLog& log = Log();
  if (log.hook) {
    LRESULT r = 0;
    if (log.hook(m, w, l, r)) return r;
  }
  switch (m) {
    case WM_COMMAND: log.commands.push_back({LOWORD(w), HIWORD(w)}); return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(l);
      log.notifyCodes.push_back(nm->code);
      // Only these two codes bring the longer structure; it begins with the NMHDR, so the same
      // pointer serves for both.
      if (nm->code == MCN_SELCHANGE || nm->code == MCN_SELECT)
        log.selChanges.push_back(*reinterpret_cast<NMSELCHANGE*>(l));
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      log.measured.push_back(mis->itemID);
      // Item 1 is made 10 taller so that uneven rows can be tested: with 20 set, item 0 gets 20
      // and item 1 gets 30. At zero the height already in the structure stands.
      if (log.measureHeight) mis->itemHeight = static_cast<UINT>(log.measureHeight + (mis->itemID == 1 ? 10 : 0));
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      log.drawn.push_back({dis->itemID, dis->itemAction, dis->itemState, dis->rcItem});
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: log.ctlColors.push_back(m); break;
    case WM_LBUTTONDOWN: log.clicks.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}); return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

class CtlTest : public ::testing::Test {
 protected:
  HWND host = nullptr;

  void SetUp() override {
    UseManualClock(true);
    ResetWindowManager();
    Log() = THostLog();
    RegisterStandardControlClasses();
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    // A class brush may be a system colour number plus one, the one keeping colour 0 apart from no
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_3DFACE + 1));
    wc.lpszClassName = "CtlHost";
    ASSERT_NE(RegisterClassA(&wc), 0);
    host = CreateWindowExA(0, "CtlHost", "host", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_TRUE(host);
    SetActiveWindow(host);
    AdvanceClock(5000);
    Pump();
  }
  void TearDown() override {
    ResetWindowManager();
    Log() = THostLog();
  }

  // For a child window the menu argument carries the control's id, which comes back in WM_COMMAND.
  // A failure is reported without ending the test, and null is returned.
  HWND Create(const char* cls, const char* text, DWORD style, RECT r, int id = 1, DWORD ex = 0) {
    HWND h = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width(), r.Height(), host,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    EXPECT_TRUE(h) << cls;
    return h;
  }

  static void Pump() { ProcessPendingMessages(); }
  // Redraws without RDW_INVALIDATE, so only parts already marked as out of date are painted; a
  // control that forgets to invalidate itself shows up as unchanged pixels.
  void Paint() {
    Pump();
    RedrawWindow(host, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }

  static POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  static void MoveTo(HWND h, int x, int y) {
    POINT p = Screen(h, x, y);
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  static void Press(bool down) {
    InjectMouseButton(VK_LBUTTON, down);
    Pump();
  }
  // Move, press and release are each pumped by themselves, so the control has dealt with one
  // before the next arrives. Coordinates are the control's client ones.
  static void ClickAt(HWND h, int x, int y) {
    MoveTo(h, x, y);
    Press(true);
    Press(false);
  }
  static void Key(int vk) {
    InjectKey(vk, true);
    InjectKey(vk, false);
    Pump();
  }
  // The modifier is released only after Key has pumped, so it is still down when the key is
  // handled.
  static void KeyWith(int modifier, int vk) {
    InjectKey(modifier, true);
    Key(vk);
    InjectKey(modifier, false);
    Pump();
  }
  static void Type(const WideString& text) {
    InjectText(text);
    Pump();
  }
  // The buffer has one byte more for the closing zero. The second call's count sets the final
  // length, as the first may be an upper bound.
  static std::string Text(HWND h) {
    int n = GetWindowTextLengthA(h);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
  }
  // Reads the ends through pointers, since the packed return value has only 16 bits for each.
  static std::pair<int, int> Sel(HWND edit) {
    DWORD s = 0, e = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {static_cast<int>(s), static_cast<int>(e)};
  }
  static void SetClipboardText(const std::string& s) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    memcpy(GlobalLock(g), s.c_str(), s.size() + 1);
    GlobalUnlock(g);
    // From here the clipboard owns the memory, so it is not freed.
    SetClipboardData(CF_TEXT, g);
    CloseClipboard();
  }
  // Empty both when the clipboard cannot be opened and when it holds no text.
  static std::string ClipboardText() {
    std::string s;
    if (!OpenClipboard(nullptr)) return s;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      s = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(h)));
      GlobalUnlock(static_cast<HGLOBAL>(h));
    }
    CloseClipboard();
    return s;
  }
  static std::vector<int> Codes(int id) {
    std::vector<int> out;
    for (const TCommand& c : Log().commands)
      if (c.id == id) out.push_back(c.code);
    return out;
  }
  static int CountCode(int id, int code) {
    int n = 0;
    for (const TCommand& c : Log().commands) n += c.id == id && c.code == code;
    return n;
  }

  // Pixels of a control's client area as drawn on the host's surface.
  static COLORREF Pixel(HWND ctl, int x, int y) { return testsupport::WindowPixel(ctl, x, y); }
  // Row by row from the top left: with a width of 80, the pixel at 3,2 of the rectangle has index
  // 163. Two results compare well only for equal sizes.
  std::vector<COLORREF> Pixels(HWND ctl, RECT r) {
    std::vector<COLORREF> out;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) out.push_back(Pixel(ctl, x, y));
    return out;
  }
  std::vector<COLORREF> ClientPixels(HWND ctl) {
    RECT rc;
    GetClientRect(ctl, &rc);
    return Pixels(ctl, rc);
  }
};

using testsupport::Luma;

}  // namespace ctltest
