// Keys and typed text from SDL into the window manager: the key table, and that every
// character arrives exactly once whichever way the desktop produced it.
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/host/sdl.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(SdlKeys, MapsToVirtualKeys) {
  struct TCase {
    SDL_Keycode key;
    SDL_Scancode scan;
    Uint16 mod;
    int vk;
  } cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 0, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, KMOD_SHIFT, 'Z'},
      {SDLK_0, SDL_SCANCODE_0, 0, '0'},
      {SDLK_9, SDL_SCANCODE_9, 0, '9'},
      {SDLK_F1, SDL_SCANCODE_F1, 0, VK_F1},
      {SDLK_F12, SDL_SCANCODE_F12, 0, VK_F12},
      {SDLK_F13, SDL_SCANCODE_F13, 0, VK_F13},
      {SDLK_F24, SDL_SCANCODE_F24, 0, VK_F24},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, VK_LEFT},
      {SDLK_UP, SDL_SCANCODE_UP, 0, VK_UP},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, VK_RIGHT},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, VK_DOWN},
      {SDLK_HOME, SDL_SCANCODE_HOME, 0, VK_HOME},
      {SDLK_END, SDL_SCANCODE_END, 0, VK_END},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, VK_PRIOR},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, VK_NEXT},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 0, VK_INSERT},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, VK_DELETE},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, VK_RETURN},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, VK_ESCAPE},
      {SDLK_TAB, SDL_SCANCODE_TAB, 0, VK_TAB},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, VK_BACK},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, VK_SPACE},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, VK_LSHIFT},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, VK_RSHIFT},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, VK_LCONTROL},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, VK_RCONTROL},
      {SDLK_LALT, SDL_SCANCODE_LALT, 0, VK_LMENU},
      {SDLK_RALT, SDL_SCANCODE_RALT, 0, VK_RMENU},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, VK_CAPITAL},
      {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0, VK_APPS},
      // US punctuation
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, VK_OEM_1},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, VK_OEM_PLUS},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, VK_OEM_COMMA},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, VK_OEM_MINUS},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, VK_OEM_PERIOD},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, VK_OEM_2},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, VK_OEM_3},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, VK_OEM_4},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, VK_OEM_5},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, VK_OEM_6},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, VK_OEM_7},
      // the keypad follows Num Lock
      {SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM, VK_NUMPAD1},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, 0, VK_END},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, 0, VK_CLEAR},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, VK_NUMPAD9},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 0, VK_INSERT},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, VK_DELETE},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, VK_RETURN},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, VK_ADD},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, KMOD_NUM, VK_DIVIDE},
      // other layouts: a letter where the US layout has another goes by its letter; a
      // character the US layout has no key for goes by the key's place
      {SDLK_a, SDL_SCANCODE_Q, 0, 'A'},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, 0, '1'},
      {0xE9 /* é */, SDL_SCANCODE_2, 0, '2'},
      {0x444 /* ф */, SDL_SCANCODE_A, 0, 'A'},
      {SDLK_UNKNOWN, SDL_SCANCODE_F5, 0, VK_F5},
      {SDLK_UNKNOWN, SDL_SCANCODE_LANG1, 0, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SdlKeyToVirtualKey(c.key, c.scan, c.mod), c.vk)
        << "key 0x" << std::hex << c.key << " scan " << std::dec << c.scan << " mod " << c.mod;
}

std::vector<std::string> g_log;

LRESULT LogKeys(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_KEYDOWN: g_log.push_back("down " + std::to_string(w)); break;
    case WM_KEYUP: g_log.push_back("up " + std::to_string(w)); break;
    case WM_CHAR: g_log.push_back("char " + std::to_string(w)); break;
  }
  return DefWindowProcA(h, m, w, l);
}

class SdlTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDisplayBackend("headless");
    UseManualClock(true);
    ResetWindowManager();
    g_log.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = LogKeys;
    wc.lpszClassName = "SdlTyping";
    ASSERT_NE(RegisterClassA(&wc), 0);
    wnd_ = CreateWindowExA(0, "SdlTyping", "t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                           nullptr, nullptr);
    SetFocus(wnd_);
    ProcessPendingMessages();
    g_log.clear();
  }
  void TearDown() override { ResetWindowManager(); }

  static SDL_Keysym Key(SDL_Keycode key, SDL_Scancode scan, Uint16 mod = 0) {
    SDL_Keysym k{};
    k.sym = key;
    k.scancode = scan;
    k.mod = mod;
    return k;
  }
  // The messages after the batch ends, as the back end ends each one.
  std::vector<std::string> Run() {
    kb_.Flush();
    ProcessPendingMessages();
    std::vector<std::string> r;
    r.swap(g_log);
    return r;
  }

  TSdlKeyboard kb_;
  HWND wnd_ = nullptr;
};

std::string Down(int vk) { return "down " + std::to_string(vk); }
std::string Up(int vk) { return "up " + std::to_string(vk); }
std::string Char(int c) { return "char " + std::to_string(c); }

TEST_F(SdlTyping, KeyThatTypesItsOwnCharacterGoesInOnce) {
  kb_.KeyDown(Key(SDLK_a, SDL_SCANCODE_A));
  kb_.Text("a");
  kb_.KeyUp(Key(SDLK_a, SDL_SCANCODE_A));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down('A'), Char('a'), Up('A')}));

  kb_.KeyDown(Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
  kb_.KeyDown(Key(SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT));
  kb_.Text("!");
  kb_.KeyUp(Key(SDLK_1, SDL_SCANCODE_1, KMOD_LSHIFT));
  kb_.KeyUp(Key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_SHIFT), Down('1'), Char('!'), Up('1'), Up(VK_SHIFT)}));

  // auto-repeat: every repeat types once
  kb_.KeyDown(Key(SDLK_SPACE, SDL_SCANCODE_SPACE));
  kb_.Text(" ");
  kb_.KeyDown(Key(SDLK_SPACE, SDL_SCANCODE_SPACE));
  kb_.Text(" ");
  kb_.KeyUp(Key(SDLK_SPACE, SDL_SCANCODE_SPACE));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_SPACE), Char(' '), Down(VK_SPACE), Char(' '), Up(VK_SPACE)}));

  // with Num Lock the keypad types digits
  kb_.KeyDown(Key(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM));
  kb_.Text("7");
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_NUMPAD7), Char('7')}));
}

TEST_F(SdlTyping, KeysWithoutTextStillTypeThroughTranslation) {
  // text input off: no text follows, the key's translation types
  kb_.KeyDown(Key(SDLK_b, SDL_SCANCODE_B));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down('B'), Char('b')}));
  // control characters never come as text
  kb_.KeyDown(Key(SDLK_RETURN, SDL_SCANCODE_RETURN));
  kb_.KeyDown(Key(SDLK_LCTRL, SDL_SCANCODE_LCTRL));
  kb_.KeyDown(Key(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_RETURN), Char('\r'), Down(VK_CONTROL), Down('C'), Char(3)}));
}

TEST_F(SdlTyping, TextTheKeyDoesNotTranslateToArrivesAsText) {
  // an input method's commit, with no key of its own: code page 936 bytes
  kb_.Text(U8(u8"中文"));
  EXPECT_EQ(Run(), (std::vector<std::string>{Char(0xD6), Char(0xD0), Char(0xCE), Char(0xC4)}));
  // an input method may commit plain letters too
  kb_.Text("ok");
  EXPECT_EQ(Run(), (std::vector<std::string>{Char('o'), Char('k')}));
  // another layout's character on a key whose US character differs ('&' on the 1 key),
  // and a dead key's composition: the key goes in as VK_PROCESSKEY, the text as text
  kb_.KeyDown(Key(SDLK_AMPERSAND, SDL_SCANCODE_1));
  kb_.Text("&");
  kb_.KeyUp(Key(SDLK_AMPERSAND, SDL_SCANCODE_1));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_PROCESSKEY), Char('&'), Up('1')}));
  kb_.KeyDown(Key(SDLK_e, SDL_SCANCODE_E));
  kb_.Text(U8(u8"é"));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_PROCESSKEY), Char(0xA8), Char(0xA6)}));
}

TEST_F(SdlTyping, CapsLockAgreesWithTheDesktop) {
  kb_.SyncCapsLock(true);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  kb_.KeyDown(Key(SDLK_q, SDL_SCANCODE_Q, KMOD_CAPS));
  kb_.Text("Q");
  EXPECT_EQ(Run(), (std::vector<std::string>{Down('Q'), Char('Q')}));
  // pressing Caps Lock turns it off for the next key
  kb_.KeyDown(Key(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK));
  kb_.KeyUp(Key(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK));
  kb_.KeyDown(Key(SDLK_q, SDL_SCANCODE_Q));
  kb_.Text("q");
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_CAPITAL), Up(VK_CAPITAL), Down('Q'), Char('q')}));
}

TEST_F(SdlTyping, LosingTheKeyboardReleasesPressedKeys) {
  kb_.KeyDown(Key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT));
  kb_.KeyDown(Key(SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_RSHIFT));
  EXPECT_EQ(Run(), (std::vector<std::string>{Down(VK_SHIFT), Down(VK_LEFT)}));
  EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
  kb_.ReleaseAll();
  EXPECT_EQ(Run(), (std::vector<std::string>{Up(VK_LEFT), Up(VK_SHIFT)}));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_RSHIFT), 0);
  // a release the other program saw the press of goes nowhere
  kb_.KeyUp(Key(SDLK_x, SDL_SCANCODE_X));
  EXPECT_TRUE(Run().empty());
}

}  // namespace
