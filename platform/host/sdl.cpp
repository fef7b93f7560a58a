#include "platform/host/sdl.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sidebyside.h"
#include "platform/host/sdl_x11.h"
#include "platform/host/x11_errors.h"
#include "platform/win/input.h"
#include "platform/win/sessionend.h"
#include "platform/win/winuser.h"

#include <SDL_shape.h>
#include <sys/eventfd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// ---------------------------------------------------------------------------------
// Keys

// Keys named by the character they type (SDL keycodes below 0x80).
int CharacterKey(int c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= '0' && c <= '9') return c;
  switch (c) {
    case ' ': return VK_SPACE;
    case '\r': return VK_RETURN;
    case '\x1B': return VK_ESCAPE;
    case '\b': return VK_BACK;
    case '\t': return VK_TAB;
    case '\x7F': return VK_DELETE;
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
  }
  return 0;
}

// Character keys by their place on the US layout.
int PositionKey(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
  }
}

// Keys without a character.
int FunctionKey(SDL_Keycode key, Uint16 mod) {
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F13 + (key - SDLK_F13);
  bool num = (mod & KMOD_NUM) != 0;
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    static const int nav[9] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
    int i = key - SDLK_KP_1;
    return num ? VK_NUMPAD1 + i : nav[i];
  }
  switch (key) {
    case SDLK_KP_0: return num ? VK_NUMPAD0 : VK_INSERT;
    case SDLK_KP_PERIOD: return num ? VK_DECIMAL : VK_DELETE;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_HELP: return VK_HELP;
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: return VK_RMENU;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_AUDIOMUTE: return VK_VOLUME_MUTE;
    case SDLK_VOLUMEDOWN: return VK_VOLUME_DOWN;
    case SDLK_VOLUMEUP: return VK_VOLUME_UP;
    default: return 0;
  }
}

uint64_t Ticks() { return SDL_GetTicks64(); }

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
DWORD ExStyle(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)); }

std::string TitleOf(HWND h) {
  int len = GetWindowTextLengthA(h);
  AnsiString title(static_cast<size_t>(len) + 1, '\0');
  title.resize(static_cast<size_t>(GetWindowTextA(h, title.data(), len + 1)));
  return AnsiToUtf8(title);
}

RECT WindowRect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

// The desktop keeps text with bare line feeds; our text has CR LF.
std::string ToDesktopLines(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) r += s[i];
  return r;
}

std::string FromDesktopLines(const std::string& s) {
  std::string r;
  r.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) r += '\r';
    r += s[i];
  }
  return r;
}

// Count units to To, a CR before each line feed that has none: the number written.
template <class C>
size_t PutLines(const C* From, size_t Count, C* To, bool& AfterCr) {
  C* o = To;
  for (size_t i = 0; i < Count; ++i) {
    const C c = From[i];
    if (c == C('\n') && !AfterCr) *o++ = C('\r');
    *o++ = c;
    AfterCr = c == C('\r');
  }
  return static_cast<size_t>(o - To);
}

// The desktop's text (UTF-8, bare line feeds) as the clipboard's Format holds it: code page
// 936 (CF_TEXT, CF_OEMTEXT) or UTF-16, lines ended by CR LF, a NUL at its end. Made a piece
// at a time into a block sized for the most it can take, whose pages not written are never
// touched; the desktop's text goes as soon as it is made: a paste holds the text and its
// conversion at most, each character taking no more there than in UTF-8.
HANDLE DesktopTextBlock(std::string Utf8, UINT Format) {
  const bool wide = Format == CF_UNICODETEXT;
  const size_t lines = static_cast<size_t>(std::count(Utf8.begin(), Utf8.end(), '\n'));
  const size_t most = Utf8.size() + lines + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, most * (wide ? 2 : 1));
  void* out = block ? GlobalLock(block) : nullptr;
  if (!out) {
    GlobalFree(block);
    return nullptr;
  }
  auto* narrow = static_cast<char*>(out);
  auto* units = static_cast<char16_t*>(out);
  size_t at = 0;
  bool afterCr = false;
  constexpr size_t kPiece = size_t(1) << 16;
  for (size_t from = 0; from < Utf8.size();) {
    size_t to = std::min(Utf8.size(), from + kPiece);
    // Cut before a character's continuation bytes, which go with it.
    for (int back = 0; to < Utf8.size() && back < 3 && (static_cast<unsigned char>(Utf8[to]) & 0xC0) == 0x80; ++back)
      --to;
    const WideString piece = Utf8ToWide(Utf8.substr(from, to - from));
    if (wide) {
      at += PutLines(piece.data(), piece.size(), units + at, afterCr);
    } else {
      const AnsiString ansi = WideToAnsi(piece);
      at += PutLines(ansi.data(), ansi.size(), narrow + at, afterCr);
    }
    from = to;
  }
  std::string().swap(Utf8);
  if (wide) units[at] = 0;
  else narrow[at] = 0;
  GlobalUnlock(block);
  return GlobalReAlloc(block, (at + 1) * (wide ? 2 : 1), 0);
}

void Remember(std::vector<SDL_Point>& list, SDL_Point p) {
  list.push_back(p);
  if (list.size() > 8) list.erase(list.begin());
}

// Whether an event reports a value we asked for while a later request is still on its way
// (then the window manager already has a newer value). Forgets the requests it passes.
bool StaleEcho(std::vector<SDL_Point>& list, SDL_Point p) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].x == p.x && list[i].y == p.y) {
      bool newer = i + 1 < list.size();
      list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return newer;
    }
  return false;
}

SDL_SystemCursor SystemCursor(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32640:
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

void MoveMouseTo(POINT p) {
  POINT now;
  GetCursorPos(&now);
  if (now != p) InjectMouseMove(p.X, p.Y);
}

}  // namespace

int SdlKeyToVirtualKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod) {
  if (key > 0 && key < 0x80) {
    if (int vk = CharacterKey(key)) return vk;
    // a character the US layout has only shifted ('&', ':' ...): the key's place decides
    return PositionKey(scancode);
  }
  if (key & SDLK_SCANCODE_MASK) return FunctionKey(key, mod);
  if (key != SDLK_UNKNOWN) return PositionKey(scancode);  // a character outside ASCII
  if (int vk = FunctionKey(SDL_SCANCODE_TO_KEYCODE(scancode), mod)) return vk;
  return PositionKey(scancode);
}

// ---------------------------------------------------------------------------------
// Keyboard

void TSdlKeyboard::Press(int vk) {
  if (vk == VK_CAPITAL && !Down(vk)) keys_[VK_CAPITAL] ^= 1;
  keys_[vk] |= 0x80;
  InjectKey(vk, true);
}

void TSdlKeyboard::Release(int vk) {
  if (!Down(vk)) return;  // its press went to the input method, or to another program
  keys_[vk] &= static_cast<uint8_t>(~0x80);
  InjectKey(vk, false);
}

void TSdlKeyboard::KeyDown(const SDL_Keysym& key) {
  Flush();
  int vk = SdlKeyToVirtualKey(key.sym, key.scancode, key.mod);
  if (!vk) return;
  pressedVk_[key.scancode] = vk;
  BYTE state[256] = {};
  auto either = [&](int a, int b) { return Down(a) || Down(b) ? 0x80 : 0; };
  state[VK_SHIFT] = static_cast<BYTE>(either(VK_LSHIFT, VK_RSHIFT));
  state[VK_CONTROL] = static_cast<BYTE>(either(VK_LCONTROL, VK_RCONTROL));
  state[VK_MENU] = static_cast<BYTE>(either(VK_LMENU, VK_RMENU));
  state[VK_CAPITAL] = keys_[VK_CAPITAL] & 1;
  WORD ch = 0;
  if (ToAscii(static_cast<UINT>(vk), 0, state, &ch, 0) == 1 && ch >= 0x20 && ch < 0x7F) {
    // the desktop's text for this key, if any, comes next
    heldVk_ = vk;
    heldChar_ = ch;
    return;
  }
  Press(vk);
}

void TSdlKeyboard::KeyUp(const SDL_Keysym& key) {
  Flush();
  int vk;
  auto it = pressedVk_.find(key.scancode);
  if (it != pressedVk_.end()) {
    vk = it->second;
    pressedVk_.erase(it);
  } else {
    vk = SdlKeyToVirtualKey(key.sym, key.scancode, key.mod);
  }
  if (vk) Release(vk);
}

void TSdlKeyboard::Text(const char* utf8) {
  if (!utf8 || !*utf8) return;
  if (heldVk_) {
    int vk = heldVk_, ch = heldChar_;
    heldVk_ = 0;
    if (utf8[1] == 0 && static_cast<unsigned char>(utf8[0]) == ch) {
      Press(vk);  // TranslateMessage types it
      return;
    }
    InjectKey(VK_PROCESSKEY, true);
    keys_[vk] |= 0x80;  // its release still goes in
  }
  InjectText(Utf8ToWide(utf8));
}

void TSdlKeyboard::Flush() {
  if (!heldVk_) return;
  int vk = heldVk_;
  heldVk_ = 0;
  Press(vk);
}

void TSdlKeyboard::ReleaseAll() {
  Flush();
  for (int vk = 1; vk < 256; ++vk)
    if (Down(vk)) Release(vk);
  pressedVk_.clear();
}

void TSdlKeyboard::SyncCapsLock(bool on) {
  if (((keys_[VK_CAPITAL] & 1) != 0) == on) return;
  keys_[VK_CAPITAL] ^= 1;
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_CAPITAL] = static_cast<BYTE>((state[VK_CAPITAL] & 0x80) | (on ? 1 : 0));
  SetKeyboardState(state);
}

// ---------------------------------------------------------------------------------
// The back end

namespace {

struct TDisplaysNamed {
  bool X, Wayland;
};

TDisplaysNamed DisplaysNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return {x && *x, wl && *wl};
}

// SDL's video start on the displays named, X11 first: only there do pop-ups keep the
// screen positions we give them.
bool StartVideo(TDisplaysNamed d) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, d.X ? "x11" : "wayland");
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  if (!d.X || !d.Wayland) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

}  // namespace

// The process's back end is never destroyed (SdlBackend): the program ends it with End.
TSdlBackend::~TSdlBackend() { End(); }

void TSdlBackend::End() {
  if (ended_) return;
  ended_ = true;
  if (starter_.joinable()) starter_.join();
  // First, while the display is whole: the clipboard manager takes the copy.
  bool lost = false;
  if (x11Clipboard_) {
    x11Clipboard_->End();
    lost = x11Clipboard_->Lost();
    x11Clipboard_.reset();
  }
  RestoreCallerLocale();
  if (GetDisplayBackend() == this) SetDisplayBackend(nullptr);
  // SDL's end would ask a lost server to destroy the windows, which went with it; what is
  // ours alone goes all the same. The clipboard's connection found the server gone first
  // where it went during the hand-over: SDL's end then met the loss, and Xlib's own
  // handler ended the program with status 1. A loss inside SDL's end leaves it there.
  if (X11DisplayGone() || lost) {
    for (auto& [hwnd, w] : wins_) DestroyX11SharedImage(w.shared);
  } else if (started_ || prepared_) {
    auto quit = [] { SDL_Quit(); };
    RunSdlPump(quit);
    // SDL's end puts back the handler of X errors it found at its start.
    TakeBackX11Errors();
  }
}

// Once the X server is gone nothing more is asked of it, SDL included: the window manager
// goes on without a back end (drawing into memory, waiting on the clock) while the
// program ends as its main window's close would.
bool TSdlBackend::Gone() {
  if (!X11DisplayGone()) return false;
  if (GetDisplayBackend() == this) SetDisplayBackend(nullptr);
  return true;
}

void TSdlBackend::RestoreCallerLocale() {
  if (!startLocale_) return;
  uselocale(LC_GLOBAL_LOCALE);
  freelocale(startLocale_);
  startLocale_ = nullptr;
}

void TSdlBackend::Prepare() {
  const TDisplaysNamed d = DisplaysNamed();
  if (prepared_ || (!d.X && !d.Wayland)) return;
  prepared_ = true;
  // Before SDL's start, which keeps the handler of X errors it finds there.
  if (d.X) RouteX11Errors();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // the click that activates a window is a click, as WM_MOUSEACTIVATE expects
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // the desktop's own framebuffer: a GL-backed one would remake our windows (losing
  // their shape and place) and buys nothing for pixels drawn in memory
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // a long composition comes whole, not cut at 32 bytes
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // SDL's start without a subsystem connects to the desktop bus, which the video start
  // then keeps. Without a bus address that forks a launcher: cheap in a small process with
  // one thread, costly later, when the copy-on-write of every page our threads then write
  // while the child lives takes them all.
  SDL_Init(0);
}

bool TSdlBackend::Start(std::string& error) {
  if (started_) {
    // A window manager started again learns the desktop again.
    UpdateMonitors();
    return true;
  }
  const TDisplaysNamed d = DisplaysNamed();
  if (!d.X && !d.Wayland) {
    error = "No display is available: DISPLAY and WAYLAND_DISPLAY are not set";
    return false;
  }
  Prepare();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool ok = chosen && *chosen ? SDL_Init(SDL_INIT_VIDEO) == 0 : StartVideo(d);
  if (!ok) {
    error = std::string("No display is available: ") + SDL_GetError();
    return false;
  }
  CompleteStart();
  return true;
}

bool TSdlBackend::BeginStart(std::string& error, void (*Unavailable)(const std::string& why)) {
  const TDisplaysNamed d = DisplaysNamed();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  // Without X, or with the driver SDL's to choose, the start is made here as before.
  if (started_ || starter_.joinable() || !Unavailable || !d.X || (chosen && *chosen)) return Start(error);
  Prepare();
  unavailable_ = Unavailable;
  // SDL sets the user's locale for a while as it opens the input method; the caller's
  // code meanwhile keeps the plain locale it runs in otherwise.
  startLocale_ = newlocale(LC_ALL_MASK, "C", nullptr);
  if (startLocale_) uselocale(startLocale_);
  // Xlib's compose table, parsed as SDL opens the input method, costs a third more
  // processor time or more beside the start's threads than in a process of one thread
  // (stdio locks each character once there is a second). Made before those threads, the
  // video start would hold back the book's reader by all of its time; beside it, the
  // reader loses a share of a core.
  starter_ = std::thread([this, d] {
    auto answer = [this](bool yes) {
      std::lock_guard<std::mutex> g(answerLock_);
      answer_ = yes ? 1 : 0;
      answered_.notify_all();
    };
    // The server's answer comes long before SDL's start ends.
    void* probe = OpenX11Display();
    if (probe) answer(true);
    startOk_ = StartVideo(d);
    if (!startOk_) startError_ = SDL_GetError();
    CloseX11Display(probe);
    if (!probe) answer(startOk_);
    // What SDL keeps for this thread (its error text) goes with it: not SDL's own thread.
    SDL_TLSCleanup();
  });
  return true;
}

void TSdlBackend::ConfirmStart() {
  if (!starter_.joinable()) return;
  std::unique_lock<std::mutex> g(answerLock_);
  answered_.wait(g, [this] { return answer_ >= 0; });
  if (answer_ == 0) {
    g.unlock();
    FinishStart();
  }
}

void TSdlBackend::FinishStart() {
  if (!starter_.joinable()) return;
  starter_.join();
  RestoreCallerLocale();
  if (!startOk_) {
    // The program ends as it does when the display is missing at once; before it changes
    // anything, unless the server went away after it answered (ConfirmStart).
    unavailable_("No display is available: " + startError_);
    std::_Exit(2);
  }
  CompleteStart();
}

void TSdlBackend::CompleteStart() {
  wakeEvent_ = SDL_RegisterEvents(1);
  StartX11();
  started_ = true;
  // text input runs while one of our windows is active
  SDL_StopTextInput();
  UpdateMonitors();
  PullClipboard();
}

TSdlBackend::TWin* TSdlBackend::Find(HWND hwnd) {
  auto it = wins_.find(hwnd);
  return it == wins_.end() ? nullptr : &it->second;
}

TSdlBackend::TWin* TSdlBackend::FindById(Uint32 id) {
  for (auto& [h, w] : wins_)
    if (w.win && SDL_GetWindowID(w.win) == id) return &w;
  return nullptr;
}

SDL_Window* TSdlBackend::SdlWindow(HWND hwnd) const {
  auto it = wins_.find(hwnd);
  return it == wins_.end() ? nullptr : it->second.win;
}

int TSdlBackend::PresentCount(HWND hwnd) const {
  auto it = wins_.find(hwnd);
  return it == wins_.end() ? 0 : it->second.presents;
}

TSdlBackend::TKind TSdlBackend::KindOf(HWND hwnd) const {
  DWORD style = Style(hwnd), ex = ExStyle(hwnd);
  if ((style & WS_CAPTION) == WS_CAPTION) return kDecorated;
  if (!(style & WS_POPUP)) return kPlain;
  char cls[64] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (std::strcmp(cls, "tooltips_class32") == 0) return kTooltip;
  if (ex & WS_EX_NOACTIVATE) return kMenu;
  if ((ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) == (WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) return kTooltip;
  // drop-downs and other owned pop-ups float at their place above their owner
  if (GetWindow(hwnd, GW_OWNER) || (ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST))) return kMenu;
  return kPlain;
}

bool TSdlBackend::WantsShape(HWND hwnd, TKind kind) const {
  if (kind == kDecorated) return false;  // the desktop draws that frame
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  bool region = GetWindowRgn(hwnd, rgn) != ERROR;
  DeleteObject(rgn);
  if (region) return true;
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  if (ExStyle(hwnd) & WS_EX_LAYERED) GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags);
  return (flags & LWA_COLORKEY) != 0;
}

// Our frame and caption (the desktop draws its own instead). Scroll bars, client edges and
// whatever a window keeps in its non-client area beyond them stay visible. Where nobody
// draws frames ours shows, but for the border a maximised window has beyond its screen's
// work area.
RECT TSdlBackend::Frame(const TWin& w) const {
  if (w.kind != kDecorated) return RECT();
  if (w.ownFrame) {
    if (!IsZoomed(w.hwnd)) return RECT();
    MONITORINFO m{};
    m.cbSize = sizeof m;
    GetMonitorInfoA(MonitorFromWindow(w.hwnd, MONITOR_DEFAULTTONEAREST), &m);
    const RECT wr = WindowRect(w.hwnd);
    return RECT(std::max<int>(0, m.rcWork.Left - wr.Left), std::max<int>(0, m.rcWork.Top - wr.Top),
                std::max<int>(0, wr.Right - m.rcWork.Right), std::max<int>(0, wr.Bottom - m.rcWork.Bottom));
  }
  RECT r;
  AdjustWindowRectEx(&r, Style(w.hwnd), FALSE, ExStyle(w.hwnd) & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  return RECT(-r.Left, -r.Top, r.Right, r.Bottom);
}

RECT TSdlBackend::ContentRect(const TWin& w) const {
  RECT wr = WindowRect(w.hwnd), f = Frame(w);
  return RECT(f.Left, f.Top, std::max<int>(f.Left, wr.Width() - f.Right), std::max<int>(f.Top, wr.Height() - f.Bottom));
}

POINT TSdlBackend::ContentOrigin(const TWin& w) const {
  RECT wr = WindowRect(w.hwnd), f = Frame(w);
  return POINT{wr.Left + f.Left, wr.Top + f.Top};
}

void TSdlBackend::Create(TWin& w) {
  HWND h = w.hwnd;
  DWORD ex = ExStyle(h);
  w.kind = KindOf(h);
  w.shaped = WantsShape(h, w.kind);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  switch (w.kind) {
    case kDecorated:
      if (Style(h) & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
      break;
    case kPlain: flags |= SDL_WINDOW_BORDERLESS; break;
    case kMenu: flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_POPUP_MENU; break;
    case kTooltip: flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_TOOLTIP; break;
  }
  HWND owner = GetWindow(h, GW_OWNER);
  bool managed = w.kind == kDecorated || w.kind == kPlain;
  if ((owner || (ex & WS_EX_TOOLWINDOW)) && !(ex & WS_EX_APPWINDOW)) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (managed && (ex & WS_EX_TOPMOST)) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  RECT c = ContentRect(w);
  POINT o = ContentOrigin(w);
  int x = o.X + origin_.X, y = o.Y + origin_.Y;
  int width = std::max<int>(1, c.Width()), height = std::max<int>(1, c.Height());
  std::string utf8 = TitleOf(h);
  if (w.shaped) {
    w.win = SDL_CreateShapedWindow(utf8.c_str(), static_cast<unsigned>(x), static_cast<unsigned>(y),
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), flags);
    if (!w.win) w.shaped = false;
  }
  if (!w.win) w.win = SDL_CreateWindow(utf8.c_str(), x, y, width, height, flags);
  if (!w.win) {
    SDL_Log("window %p: %s", static_cast<void*>(h), SDL_GetError());
    return;
  }
  w.sentPos.clear();
  w.sentSize.clear();
  if (onX11_ && !x11_.Display) {
    x11_ = X11ConnectionOf(w.win);
    KeepRunningWithoutX11(x11_.Display);
  }
  // Known once the window is made; its place and size follow before it shows.
  w.ownFrame = w.kind == kDecorated && !DesktopDrawsFrames(w.win);
  if (w.kind == kDecorated && !(Style(h) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) MarkAsDialog(w.win);
  if (owner && managed)
    if (TWin* o2 = Find(owner); o2 && o2->win) SDL_SetWindowModalFor(w.win, o2->win);
  SyncAttributes(w);
}

void TSdlBackend::DestroySdl(TWin& w) {
  if (!w.win) return;
  DestroyX11SharedImage(w.shared);
  w.shared = nullptr;
  w.sharedRefused = false;
  SDL_DestroyWindow(w.win);
  w.win = nullptr;
}

// A program that names its progress in the caption row by row (an import) changes the
// title thousands of times a second, and the desktop redraws its title bar for each: a
// title waits for its frame (on the window manager's clock, as its own frames), and then
// the latest one goes. With now it goes at once.
void TSdlBackend::SyncTitle(TWin& w, bool now) {
  const std::string utf8 = TitleOf(w.hwnd);
  w.titlePending = false;
  if (utf8 == SDL_GetWindowTitle(w.win)) return;
  const uint64_t t = GetTickCount64();
  if (!now && w.titleAt && t - w.titleAt < kDisplayFrameMs) {
    w.titlePending = true;
    return;
  }
  SDL_SetWindowTitle(w.win, utf8.c_str());
  w.titleAt = t;
}

void TSdlBackend::FlushTitles() {
  for (auto& [h, w] : wins_)
    if (w.titlePending && w.win) SyncTitle(w, true);
}

void TSdlBackend::SyncAttributes(TWin& w) {
  HWND h = w.hwnd;
  SyncTitle(w, false);
  DWORD ex = ExStyle(h);
  if (w.kind == kDecorated) SDL_SetWindowResizable(w.win, (Style(h) & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  if (w.kind == kDecorated || w.kind == kPlain) {
    bool top = (ex & WS_EX_TOPMOST) != 0;
    if (top != ((SDL_GetWindowFlags(w.win) & SDL_WINDOW_ALWAYS_ON_TOP) != 0))
      SDL_SetWindowAlwaysOnTop(w.win, top ? SDL_TRUE : SDL_FALSE);
  }
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  if (ex & WS_EX_LAYERED) GetLayeredWindowAttributes(h, &key, &alpha, &flags);
  float opacity = (flags & LWA_ALPHA) ? alpha / 255.0f : 1.0f;
  float now = 1.0f;
  SDL_GetWindowOpacity(w.win, &now);
  if (opacity != now) SDL_SetWindowOpacity(w.win, opacity);
  if (w.shaped) UpdateShape(w);
}

// The window region and the colour key cut the desktop window (pixels outside are not
// ours to show).
void TSdlBackend::UpdateShape(TWin& w) {
  HWND h = w.hwnd;
  int sw = 0, sh = 0;
  SDL_GetWindowSize(w.win, &sw, &sh);
  SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!mask) return;
  SDL_FillRect(mask, nullptr, 0);
  std::vector<RECT> parts;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(h, rgn) != ERROR) parts = GetRegionRects(rgn);
  else parts.push_back(RECT(0, 0, sw, sh));
  DeleteObject(rgn);
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
  if (ExStyle(h) & WS_EX_LAYERED) GetLayeredWindowAttributes(h, &key, &alpha, &flags);
  const uint32_t keyRgb = PixelOfColor(key) & 0xFFFFFF;
  const TSurface* src = (flags & LWA_COLORKEY) ? GetWindowSurface(h) : nullptr;
  RECT all(0, 0, sw, sh);
  for (const RECT& p0 : parts) {
    RECT p;
    if (!IntersectRect(p, p0, all)) continue;
    for (int y = p.Top; y < p.Bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mask->pixels) + y * mask->pitch);
      for (int x = p.Left; x < p.Right; ++x) {
        bool keyed = src && y < src->height && x < src->width && (src->Row(y)[x] & 0xFFFFFF) == keyRgb;
        row[x] = keyed ? 0 : 0xFF000000u;
      }
    }
  }
  SDL_WindowShapeMode mode;
  mode.mode = ShapeModeBinarizeAlpha;
  mode.parameters.binarizationCutoff = 128;
  SDL_SetWindowShape(w.win, mask, &mode);
  SDL_FreeSurface(mask);
}

void TSdlBackend::SyncGeometry(HWND hwnd) {
  TWin* w = Find(hwnd);
  if (!w || !w->win || hwnd == applying_) return;
  Uint32 fl = SDL_GetWindowFlags(w->win);
  if (IsIconic(hwnd)) {
    if ((fl & SDL_WINDOW_SHOWN) && !(fl & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(w->win);
    return;
  }
  bool zoomed = IsZoomed(hwnd) && w->kind == kDecorated;
  if (!zoomed && (fl & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
    SDL_Window* win = w->win;
    auto restore = [win] { SDL_RestoreWindow(win); };  // shows the window: waits for the desktop
    if (!RunSdlPump(restore)) return;
  }
  // The desktop decides the size of a maximised window it frames; one it does not frame it
  // is only told of, as SDL keeps its own word on every window.
  if (zoomed && (fl & SDL_WINDOW_MAXIMIZED) && FramedByDesktop(*w)) return;
  RECT c = ContentRect(*w);
  POINT o = ContentOrigin(*w);
  int x = o.X + origin_.X, y = o.Y + origin_.Y;
  int width = std::max<int>(1, c.Width()), height = std::max<int>(1, c.Height());
  int cx = 0, cy = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(w->win, &cx, &cy);
  if (cx != x || cy != y) {
    SDL_SetWindowPosition(w->win, x, y);
    Remember(w->sentPos, SDL_Point{x, y});
  }
  SDL_GetWindowSize(w->win, &cw, &ch);
  if (cw != width || ch != height) {
    SDL_SetWindowSize(w->win, width, height);
    Remember(w->sentSize, SDL_Point{width, height});
    if (w->shaped) UpdateShape(*w);
  }
  if (zoomed && (fl & SDL_WINDOW_SHOWN) && !(fl & SDL_WINDOW_MAXIMIZED)) AskMaximize(*w);
}

// The window's image shared with the X server, made anew at the window's size: a new
// one holds nothing yet, so everything goes (whole). Null: present through SDL.
SDL_Surface* TSdlBackend::SharedSurface(TWin& w, bool& whole) {
  if (!onX11_ || !sharedImages_ || w.sharedRefused) {
    DestroyX11SharedImage(w.shared);
    w.shared = nullptr;
    return nullptr;
  }
  int width = 0, height = 0;
  SDL_GetWindowSize(w.win, &width, &height);
  SDL_Surface* s = w.shared ? X11SharedPixels(w.shared) : nullptr;
  if (s && s->w == width && s->h == height) return s;
  DestroyX11SharedImage(w.shared);
  w.shared = CreateX11SharedImage(w.win, width, height);
  w.sharedRefused = !w.shared;
  whole = true;
  return w.shared ? X11SharedPixels(w.shared) : nullptr;
}

void TSdlBackend::Blit(TWin& w, const std::vector<RECT>& rects, bool whole) {
  TSurface* src = GetWindowSurface(w.hwnd);
  if (!src) return;
  w.presentedContent = ContentRect(w);
  std::vector<SDL_Rect> copied;
  if (SDL_Surface* shared = SharedSurface(w, whole)) {
    for (const RECT& r : rects) CopyPixels(w, src, shared, r, whole, copied);
    // The server copies while the program goes on; the next write into the image waits
    // for it. A frame with nothing new still ends in step with the display (see below).
    if (copied.empty()) SyncX11SharedImage(w.shared);
    else PutX11SharedImage(w.shared, copied.data(), static_cast<int>(copied.size()));
    w.presentedShared = true;
    if (!copied.empty()) ++w.presents;
    return;
  }
  w.presentedShared = false;
  SDL_Surface* dst = SDL_GetWindowSurface(w.win);
  if (!dst) return;
  for (const RECT& r : rects) CopyPixels(w, src, dst, r, whole, copied);
  // One hand-over of every area: one frame. A frame with nothing new hands over nothing
  // but still ends in step with the display, as every frame does (what the desktop did
  // meanwhile, a focus change, is read in the same order as before).
  SDL_UpdateWindowSurfaceRects(w.win, copied.data(), static_cast<int>(copied.size()));
  if (!copied.empty()) ++w.presents;
}

namespace {

// Pixels made opaque from from to to, past the caches: for rows of a large area, which
// the display reads from memory anyway, this spares reading the old ones in first.
// False where the processor cannot: the caller copies as usual.
bool StreamOpaquePixels(const uint32_t* from, uint32_t* to, int n) {
#if defined(__SSE2__)
  int x = 0;
  for (; x < n && (reinterpret_cast<uintptr_t>(to + x) & 15) != 0; ++x) to[x] = from[x] | 0xFF000000u;
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= n; x += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + x),
                     _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), opaque));
  for (; x < n; ++x) to[x] = from[x] | 0xFF000000u;
  return true;
#else
  (void)from, (void)to, (void)n;
  return false;
#endif
}

// The streamed pixels reach memory before the display is told of them.
void EndStreamedPixels() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Copies a row of opaque pixels unless the desktop window holds it already (or whole):
// false when nothing was copied. Only from the first block that differs is copied. Eight
// pixels a step (the compiler leaves a loop with an exit unvectorised). Stream: past the
// caches (see StreamOpaquePixels).
bool CopySdlRowIfChanged(const uint32_t* from, uint32_t* to, int n, bool whole, bool stream) {
  using TPixels8 = uint32_t __attribute__((vector_size(32), aligned(4), may_alias));
  const TPixels8 opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                           0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  constexpr int kBlock = 64;
  int x = 0;
  if (!whole) {
    for (; x + kBlock <= n; x += kBlock) {
      TPixels8 diff = {};
      for (int i = x; i < x + kBlock; i += 8)
        diff |= (*reinterpret_cast<const TPixels8*>(from + i) | opaque) ^ *reinterpret_cast<const TPixels8*>(to + i);
      if ((diff[0] | diff[1] | diff[2] | diff[3] | diff[4] | diff[5] | diff[6] | diff[7]) != 0) break;
    }
    if (x + kBlock > n) {
      uint32_t diff = 0;
      for (int i = x; i < n; ++i) diff |= (from[i] | 0xFF000000u) ^ to[i];
      if (!diff) return false;
    }
  }
  if (stream && StreamOpaquePixels(from + x, to + x, n - x)) return true;
  for (; x + 8 <= n; x += 8)
    *reinterpret_cast<TPixels8*>(to + x) = *reinterpret_cast<const TPixels8*>(from + x) | opaque;
  for (; x < n; ++x) to[x] = from[x] | 0xFF000000u;
  return true;
}

// Runs of changed rows; a few unchanged rows between two changes go along, as one
// request costs more than a few rows. Runs from First on may be merged.
constexpr int kGapRows = 16;
void AppendChangedRun(std::vector<SDL_Rect>& runs, size_t First, const SDL_Rect& r) {
  if (runs.size() > First) {
    SDL_Rect& last = runs.back();
    if (r.y - (last.y + last.h) <= kGapRows) {
      last.h = r.y + r.h - last.y;
      return;
    }
  }
  runs.push_back(r);
}

// Rows [Top, Bottom) of area a (in the desktop window) from src, its pixels Offset
// away; the runs of rows that changed go to runs. Stream: rows written past the caches.
void CopyChangedRows(const TSurface* src, SDL_Surface* dst, POINT Offset, const RECT& a, int Top, int Bottom,
                     bool whole, bool direct, bool stream, std::vector<SDL_Rect>& runs) {
  const size_t first = runs.size();
  int runTop = -1, runBottom = -1;
  for (int y = Top; y < Bottom; ++y) {
    const uint32_t* from = src->Row(y + Offset.Y) + a.Left + Offset.X;
    auto* to = reinterpret_cast<uint8_t*>(dst->pixels) + y * dst->pitch + a.Left * dst->format->BytesPerPixel;
    if (direct) {
      if (!CopySdlRowIfChanged(from, reinterpret_cast<uint32_t*>(to), a.Width(), whole, stream)) continue;
    } else {
      SDL_ConvertPixels(a.Width(), 1, SDL_PIXELFORMAT_ARGB8888, from, a.Width() * 4, dst->format->format, to,
                        dst->pitch);
    }
    if (runTop >= 0 && y - runBottom > kGapRows) {
      AppendChangedRun(runs, first, SDL_Rect{a.Left, runTop, a.Width(), runBottom - runTop});
      runTop = -1;
    }
    if (runTop < 0) runTop = y;
    runBottom = y + 1;
  }
  if (runTop >= 0) AppendChangedRun(runs, first, SDL_Rect{a.Left, runTop, a.Width(), runBottom - runTop});
  if (stream) EndStreamedPixels();
}

}  // namespace

// The display is handed only the rows whose pixels changed since the last present: a
// repaint of what is already on the screen costs the display nothing. Whole: every row
// goes (the desktop window lost its pixels or is new).
bool TSdlBackend::CopyPixels(TWin& w, TSurface* src, SDL_Surface* dst, const RECT& rect, bool whole,
                             std::vector<SDL_Rect>& copied) {
  RECT content = ContentRect(w), a;
  if (!IntersectRect(a, rect, content) || !IntersectRect(a, a, RECT(0, 0, src->width, src->height))) return false;
  OffsetRect(a, -content.Left, -content.Top);
  if (!IntersectRect(a, a, RECT(0, 0, dst->w, dst->h))) return false;
  bool locked = SDL_MUSTLOCK(dst) && SDL_LockSurface(dst) == 0;
  Uint32 format = dst->format->format;
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  const size_t before = copied.size();
  const POINT offset{content.Left, content.Top};
  // A large area (a whole window at 4K is 33 MB each way) goes in parts side by side: one
  // core copies at a fraction of what the memory gives.
  constexpr long kPartedPixels = 1L << 20;
  if (direct && static_cast<long>(a.Width()) * a.Height() >= kPartedPixels) {
    std::vector<SDL_Rect> partRuns[kRowParts];
    RunRowsSideBySide(a.Top, a.Bottom, [&](int i, int top, int bottom) {
      CopyChangedRows(src, dst, offset, a, top, bottom, whole, direct, true, partRuns[i]);
    });
    for (const std::vector<SDL_Rect>& runs : partRuns)
      for (const SDL_Rect& r : runs) AppendChangedRun(copied, before, r);
  } else {
    CopyChangedRows(src, dst, offset, a, a.Top, a.Bottom, whole, direct, false, copied);
  }
  if (locked) SDL_UnlockSurface(dst);
  return copied.size() > before;
}

bool TSdlBackend::PresentsShared(HWND hwnd) const {
  auto it = wins_.find(hwnd);
  return it != wins_.end() && it->second.presentedShared;
}

void TSdlBackend::PresentAll(HWND hwnd) {
  TWin* w = Find(hwnd);
  if (!w || !w->win) return;
  RECT wr = WindowRect(hwnd);
  PresentRects(hwnd, {RECT(0, 0, wr.Width(), wr.Height())}, true);
}

// ---------------------------------------------------------------------------------
// What the window manager tells

void TSdlBackend::WindowCreated(HWND hwnd) { wins_[hwnd].hwnd = hwnd; }

void TSdlBackend::WindowDestroyed(HWND hwnd) {
  if (Gone()) return;
  TWin* w = Find(hwnd);
  if (!w) return;
  DestroySdl(*w);
  wins_.erase(hwnd);
  if (lastRaised_ == hwnd) lastRaised_ = nullptr;
  if (compositionRoot_ == hwnd) compositionRoot_ = nullptr;
}

void TSdlBackend::WindowShown(HWND hwnd, bool visible) {
  if (Gone()) return;
  AwaitStart();
  if (!started_) return;
  TWin* w = Find(hwnd);
  if (!w) {
    w = &wins_[hwnd];
    w->hwnd = hwnd;
  }
  if (!visible) {
    if (SDL_Window* win = w->win) {
      auto hide = [win] { SDL_HideWindow(win); };
      RunSdlPump(hide);
    }
    return;
  }
  if (!w->win) Create(*w);
  if (!w->win) return;
  SyncGeometry(hwnd);
  bool quiet = w->kind == kMenu || w->kind == kTooltip || (ExStyle(hwnd) & WS_EX_NOACTIVATE);
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, quiet ? "1" : "0");
  // a hint or a list that took the keyboard would leave it with nobody once it hides
  SDL_Window* win = w->win;
  auto show = [win, quiet] {
    if (quiet) ShowWithoutFocus(win);
    else SDL_ShowWindow(win);
  };
  if (!RunSdlPump(show)) return;
  if (FramedByDesktop(*w)) KeepClientPlace(*w);
  if (IsIconic(hwnd)) SDL_MinimizeWindow(w->win);
  // Shown maximised (a window that starts so): the desktop sizes it from now on.
  if (IsZoomed(hwnd) && w->kind == kDecorated) AskMaximize(*w);
  PresentAll(hwnd);
}

// A window manager puts its frame where a new window asked to be, which moves the client
// area (our window's place on the desktop) by the frame's border and title. Once the frame
// is known the place is asked again, and SDL puts the frame so that the client area lands
// where it belongs; a window manager that chose another place keeps its choice.
void TSdlBackend::KeepClientPlace(TWin& w) {
  const POINT o = ContentOrigin(w);
  w.placedAt = SDL_Point{o.X + origin_.X, o.Y + origin_.Y};
  w.placing = !IsIconic(w.hwnd) && !IsZoomed(w.hwnd);
  PlaceClient(w, w.placedAt);
}

bool TSdlBackend::PlaceClient(TWin& w, SDL_Point reported) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!w.placing || SDL_GetWindowBordersSize(w.win, &top, &left, &bottom, &right) != 0 || (!top && !left)) return false;
  w.placing = false;
  if (reported.x != w.placedAt.x + left || reported.y != w.placedAt.y + top) return false;
  SDL_SetWindowPosition(w.win, w.placedAt.x, w.placedAt.y);
  Remember(w.sentPos, w.placedAt);
  return true;
}

void TSdlBackend::WindowMoved(HWND hwnd, const RECT&) {
  if (Gone()) return;
  SyncGeometry(hwnd);
}

// Pop-ups stay above in our order; the desktop orders the windows it manages itself.
void TSdlBackend::WindowZOrderChanged() {
  if (Gone()) return;
  std::vector<HWND> order;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TWin* w = Find(*it);
    if (w && w->win && (w->kind == kMenu || w->kind == kTooltip) && (SDL_GetWindowFlags(w->win) & SDL_WINDOW_SHOWN))
      SDL_RaiseWindow(w->win);
  }
}

void TSdlBackend::WindowAttributesChanged(HWND hwnd) {
  if (Gone()) return;
  TWin* w = Find(hwnd);
  if (!w || !w->win) return;
  TKind kind = KindOf(hwnd);
  if (kind != w->kind || WantsShape(hwnd, kind) != w->shaped) {
    // the kind of a desktop window is fixed when it is made
    bool shown = (SDL_GetWindowFlags(w->win) & SDL_WINDOW_SHOWN) != 0;
    DestroySdl(*w);
    if (shown) WindowShown(hwnd, true);
    return;
  }
  SyncAttributes(*w);
  SyncGeometry(hwnd);
  // The pixels shown moved within the window (a frame or caption came or went): all go
  // again. A new title or style alone leaves them as they are (a caption changed row by
  // row would cost a present of the whole window each).
  if (ContentRect(*w) != w->presentedContent) PresentAll(hwnd);
}

void TSdlBackend::WindowActivated(HWND hwnd) {
  if (Gone()) return;
  AwaitStart();
  if (!started_) return;
  if (!hwnd) {
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
    return;
  }
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
  TWin* w = Find(hwnd);
  if (!w || !w->win || w->kind == kMenu || w->kind == kTooltip) return;
  Uint32 fl = SDL_GetWindowFlags(w->win);
  if (!(fl & SDL_WINDOW_SHOWN) || (fl & SDL_WINDOW_MINIMIZED)) return;
  // Without a window manager a closed dialog leaves the X focus with nobody.
  FocusWithoutWindowManager(w->win);
  if (SDL_GetKeyboardFocus() == w->win) return;
  SDL_RaiseWindow(w->win);
  lastRaised_ = hwnd;
  lastRaiseTick_ = Ticks();
}

void TSdlBackend::PresentWindow(HWND hwnd, const RECT& rect) {
  if (Gone()) return;
  AwaitStart();
  PresentWindowRects(hwnd, {rect});
}

void TSdlBackend::PresentWindowRects(HWND hwnd, const std::vector<RECT>& rects) {
  if (Gone()) return;
  AwaitStart();
  PresentRects(hwnd, rects, false);
}

void TSdlBackend::PresentRects(HWND hwnd, const std::vector<RECT>& rects, bool whole) {
  TWin* w = Find(hwnd);
  if (!w || !w->win) return;
  Uint32 fl = SDL_GetWindowFlags(w->win);
  if (!(fl & SDL_WINDOW_SHOWN) || (fl & SDL_WINDOW_MINIMIZED)) return;
  if (w->shaped && (ExStyle(hwnd) & WS_EX_LAYERED)) UpdateShape(*w);  // a colour key follows the pixels
  Blit(*w, rects, whole);
}

void TSdlBackend::CursorChanged(HCURSOR cursor) {
  if (Gone()) return;
  AwaitStart();
  if (!started_) return;
  if (!cursor) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  TCursorShape shape;
  if (!GetCursorShape(cursor, shape)) return;
  SDL_Cursor* c = nullptr;
  bool image = false;
  if (shape.standard || shape.width <= 0 || shape.height <= 0 ||
      shape.pixels.size() < static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height)) {
    SDL_SystemCursor id = SystemCursor(shape.standard);
    if (!systemCursors_[id]) systemCursors_[id] = SDL_CreateSystemCursor(id);
    c = systemCursors_[id];
  } else {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(shape.pixels.data(), shape.width, shape.height, 32,
                                                        shape.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      c = SDL_CreateColorCursor(s, shape.xHotSpot, shape.yHotSpot);
      SDL_FreeSurface(s);
    }
    image = true;
  }
  if (!c) return;
  SDL_SetCursor(c);
  SDL_ShowCursor(SDL_ENABLE);
  if (imageCursor_ && imageCursor_ != c) SDL_FreeCursor(imageCursor_);
  imageCursor_ = image ? c : nullptr;
}

void TSdlBackend::CursorMoved(POINT screen) {
  if (Gone()) return;
  AwaitStart();
  if (started_) SDL_WarpMouseGlobal(screen.X + origin_.X, screen.Y + origin_.Y);
}

void TSdlBackend::CaptureChanged(HWND hwnd) {
  if (Gone()) return;
  AwaitStart();
  if (started_) SDL_CaptureMouse(hwnd ? SDL_TRUE : SDL_FALSE);
}

void TSdlBackend::ClipboardChanged() {
  if (Gone()) return;
  AwaitStart();
  if (!started_) return;
  if (onX11_ && OfferToX11()) return;
  WideString text;
  if (OpenClipboard(nullptr)) {
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      const auto* p = static_cast<const char16_t*>(GlobalLock(h));
      size_t n = GlobalSize(h) / sizeof(char16_t);
      if (p) {
        size_t len = 0;
        while (len < n && p[len]) ++len;
        text.assign(p, len);
      }
      GlobalUnlock(h);
    }
    CloseClipboard();
  }
  lastClipboard_ = ToDesktopLines(WideToUtf8(text));
  SDL_SetClipboardText(lastClipboard_->c_str());
  // The desktop learns the new owner only when the request leaves the connection, which
  // reading events does; a program asked to paste at once must not find the old one.
  PumpDesktop();
}

void TSdlBackend::PullClipboard() {
  // On X through our own connection, which reads another program's text when a paste asks
  // for it (ReadDesktopClipboard): SDL's read made the program the clipboard's owner, with
  // an empty text, where the owner answered late or never, and took only UTF-8.
  if (DesktopClipboard()) return;
  // Both wait for the owner's answer reading the desktop's events.
  char* t = nullptr;
  auto read = [&t] {
    if (SDL_HasClipboardText()) t = SDL_GetClipboardText();
  };
  if (!RunSdlPump(read) || !t) return;
  std::string text = t;
  SDL_free(t);
  TakeDesktopText(std::move(text));
}

void TSdlBackend::TakeDesktopText(std::string text) {
  if (lastClipboard_ && text == *lastClipboard_) return;  // ours, or seen already
  lastClipboard_ = text;
  HostClipboardChanged(Utf8ToWide(FromDesktopLines(text)));
}

bool TSdlBackend::ClipboardTakenByDesktop() {
  if (offering_ || !started_) return false;
  TX11Clipboard* x = DesktopClipboard();
  return x && !x->Owns();
}

HANDLE TSdlBackend::ReadDesktopClipboard(UINT Format, bool& TooLarge) {
  TooLarge = false;
  if (Gone()) return nullptr;
  TX11Clipboard* x = DesktopClipboard();
  if (!x) return nullptr;
  std::string text;
  // Meanwhile the windows show what the desktop lost of them, as in any message that
  // takes a while; what the user does waits for the paste, and a session's end gives the
  // read up.
  const TX11Clipboard::TReadEnd end = x->Read(text, [this] {
    BusyFrame();
    return !SessionEndRequested();
  });
  TooLarge = end == TX11Clipboard::TReadEnd::kTooLarge;
  return end == TX11Clipboard::TReadEnd::kText ? DesktopTextBlock(std::move(text), Format) : nullptr;
}

// The desktop's clipboard through a connection and a thread of our own, on X; null
// elsewhere, where it cannot connect, and once the back end ended.
TX11Clipboard* TSdlBackend::DesktopClipboard() {
  if (!onX11_ || ended_) return nullptr;
  if (!x11Clipboard_) x11Clipboard_ = std::make_unique<TX11Clipboard>([this] { X11ClipboardChanged(); });
  return x11Clipboard_->Ready() ? x11Clipboard_.get() : nullptr;
}

// SDL keeps a copy of the text in a property of the server, refused past a request's size
// (the clipboard then kept the copy before, and nobody was told), and answers with one
// property each. Our owner holds the clipboard's text as it stands and hands it out by
// the desktop's incremental transfer where it is larger. False where it cannot connect.
bool TSdlBackend::OfferToX11() {
  TX11Clipboard* x = DesktopClipboard();
  if (!x) return false;
  // Until the desktop has it, the copy is the clipboard's, not one taken from it.
  offering_ = true;
  auto offered = Finally([this] { offering_ = false; });
  TClipboardSource text;
  if (OpenClipboard(nullptr)) {
    // The text format that was put, not one made from it (a copy of it in UTF-16 kept twice
    // its bytes for as long as the clipboard held it).
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
      if (f != CF_TEXT && f != CF_OEMTEXT && f != CF_UNICODETEXT) continue;
      const TGlobalBytes bytes = ShareGlobalMemory(GetClipboardData(f));
      text = TClipboardSource{bytes.Hold, bytes.Data, bytes.Size, f == CF_UNICODETEXT};
      break;
    }
    CloseClipboard();
  }
  lastClipboard_.reset();
  x->Offer(std::move(text));
  return true;
}

// On the clipboard's own thread: another program took the desktop's clipboard, or its
// text came; the message loop takes it.
void TSdlBackend::X11ClipboardChanged() {
  SDL_Event e{};
  e.type = SDL_CLIPBOARDUPDATE;
  SDL_PushEvent(&e);
  Wake();
}

void TSdlBackend::UpdateMonitors() {
  int n = SDL_GetNumVideoDisplays();
  if (n <= 0) return;
  SDL_Rect first;
  if (SDL_GetDisplayBounds(0, &first) != 0) return;
  origin_ = POINT{first.x, first.y};
  std::vector<TMonitorConfig> list;
  for (int i = 0; i < n; ++i) {
    SDL_Rect b, u;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &u) != 0 || u.w <= 0 || u.h <= 0) u = b;
    list.push_back(TMonitorConfig{Bounds(b.x - origin_.X, b.y - origin_.Y, b.w, b.h),
                                  Bounds(u.x - origin_.X, u.y - origin_.Y, u.w, u.h)});
  }
  if (!list.empty()) SetMonitors(list);
}

// ---------------------------------------------------------------------------------
// The input method

// The input method shows its candidates and, for windows that do not draw it, the
// composition at this place of the desktop window.
void TSdlBackend::CompositionPlaceChanged(HWND hwnd, const RECT& screenRect) {
  if (Gone()) return;
  AwaitStart();
  if (!started_ || !hwnd) return;
  compositionRoot_ = GetAncestor(hwnd, GA_ROOT);
  compositionPlace_ = screenRect;
  TellCompositionPlace();
}

// The input method takes the place only for the window that has the keyboard, and the
// window manager tells it once (the search box's caret, set before the main window is even
// on the screen): it is told again each time the desktop hands the keyboard to that window,
// or the first composition after the start stands at the window's lower left corner.
void TSdlBackend::TellCompositionPlace() {
  TWin* w = Find(compositionRoot_);
  if (!w || !w->win || SDL_GetKeyboardFocus() != w->win) return;
  POINT o = ContentOrigin(*w);
  SDL_Rect r{compositionPlace_.Left - o.X, compositionPlace_.Top - o.Y, std::max<int>(1, compositionPlace_.Width()),
             std::max<int>(1, compositionPlace_.Height())};
  SDL_SetTextInputRect(&r);
}

// Text input stopped and started again resets the input method's context, which drops
// its composition (as the input methods themselves do when a text box loses the focus).
void TSdlBackend::CancelComposition() {
  if (Gone()) return;
  AwaitStart();
  composing_ = false;
  if (!started_ || !SDL_IsTextInputActive()) return;
  SDL_StopTextInput();
  SDL_StartTextInput();
}

// start and length mark the part being worked on (the cursor's place for most input
// methods), in characters.
void TSdlBackend::Composition(const char* utf8, int start, int length) {
  WideString text = Utf8ToWide(utf8 ? utf8 : "");
  if (text.empty()) {
    if (composing_) InjectCompositionEnd();
    composing_ = false;
    return;
  }
  size_t cursor = 0;
  for (int chars = std::max(0, start) + std::max(0, length); cursor < text.size() && chars > 0; --chars)
    cursor += (text[cursor] >= 0xD800 && text[cursor] < 0xDC00 && cursor + 1 < text.size()) ? 2 : 1;
  composing_ = true;
  InjectComposition(text, static_cast<int>(cursor));
}

// ---------------------------------------------------------------------------------
// What the desktop tells

POINT TSdlBackend::ToScreen(Uint32 windowId, int x, int y) {
  if (TWin* w = FindById(windowId)) {
    POINT o = ContentOrigin(*w);
    return POINT{o.X + x, o.Y + y};
  }
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  return POINT{gx - origin_.X, gy - origin_.Y};
}

// The desktop moved or sized a window: the window manager follows the desktop's latest
// geometry (a move and a size may be on their way at once; applying one with the other
// still old would send the old one back to the desktop).
void TSdlBackend::DesktopGeometry(HWND hwnd, const SDL_WindowEvent& e) {
  TWin* w = Find(hwnd);
  if (!w || !w->win || IsIconic(hwnd)) return;
  SDL_Point reported{e.data1, e.data2};
  if (StaleEcho(e.event == SDL_WINDOWEVENT_MOVED ? w->sentPos : w->sentSize, reported)) return;
  if (e.event == SDL_WINDOWEVENT_MOVED && PlaceClient(*w, reported)) return;
  FollowDesktop(*w);
}

// How long after the desktop moved or sized a window its saying that it maximised it
// still counts that change as part of the maximise.
constexpr uint64_t kDesktopBurstMs = 1000;

// Takes the desktop window's place and size.
void TSdlBackend::FollowDesktop(TWin& w) {
  const HWND hwnd = w.hwnd;
  int x = 0, y = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(w.win, &x, &y);
  SDL_GetWindowSize(w.win, &cw, &ch);
  RECT f = Frame(w), wr = WindowRect(hwnd);
  RECT target = Bounds(x - origin_.X - f.Left, y - origin_.Y - f.Top, cw + f.Left + f.Right, ch + f.Top + f.Bottom);
  if (target == wr) return;
  const bool sized = target.Width() != wr.Width() || target.Height() != wr.Height();
  if (w.kind == kDecorated && !IsZoomed(hwnd)) {
    // A window manager maximising may move the window first and size it after, and say
    // only later that it maximised it: the bounds before such a move are the window's own,
    // not the place it was moved to on the way.
    const bool afterMove = w.movedFrom && w.sizedAt && Ticks() - w.sizedAt < kDesktopBurstMs;
    if (sized && DesktopMaximized(w.win)) {
      MaximizedByDesktop(w, afterMove ? &w.sizedFrom : nullptr);
      if (IsWindow(hwnd)) FollowDesktop(w);
      return;
    }
    if (!sized || !afterMove) w.sizedFrom = wr;
    w.sizedAt = Ticks();
    w.movedFrom = !sized;
  }
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (target.TopLeft() == wr.TopLeft()) flags |= SWP_NOMOVE;
  if (!sized) flags |= SWP_NOSIZE;
  applying_ = hwnd;
  SetWindowPos(hwnd, nullptr, target.Left, target.Top, target.Width(), target.Height(), flags);
  applying_ = nullptr;
  if (IsWindow(hwnd) && WindowRect(hwnd) != target) SyncGeometry(hwnd);  // the window had its own idea
}

// The desktop maximised the window (its caption's button): the window hears of it with
// the bounds it had before, which it keeps for its restore; SizedBack, when given, holds
// the bounds the desktop took from it just before it said so.
void TSdlBackend::MaximizedByDesktop(TWin& w, const RECT* SizedBack) {
  applying_ = w.hwnd;
  if (SizedBack)
    SetWindowPos(w.hwnd, nullptr, SizedBack->Left, SizedBack->Top, SizedBack->Width(), SizedBack->Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(w.hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  applying_ = nullptr;
  w.sizedAt = 0;
}

// SDL counts a maximise it asks the desktop for as made at once, and says nothing when the
// desktop makes it; a state the desktop tells from before it reached the desktop (a window
// manager's first word on a window it maps) then reads as a restore.
void TSdlBackend::AskMaximize(TWin& w) {
  w.maximizeAskedAt = Ticks();
  SDL_MaximizeWindow(w.win);
}

// A click on a window of ours gives it the keyboard where no window manager does; under a
// modal window, the modal one takes it.
void TSdlBackend::ClickFocus(Uint32 windowId) {
  TWin* w = FindById(windowId);
  if (!w || w->kind == kMenu || w->kind == kTooltip || (ExStyle(w->hwnd) & WS_EX_NOACTIVATE)) return;
  HWND target = w->hwnd;
  if (!IsWindowEnabled(target)) target = GetLastActivePopup(target);
  if (TWin* t = Find(target); t && t->win) FocusWithoutWindowManager(t->win);
}

void TSdlBackend::StartX11() {
  onX11_ = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  if (!onX11_) return;
  InstallX11ErrorHandler();
  // SDL's own wake-up sends an X event to one of our windows from the waking thread,
  // which fails (and ended the program) when that window was just destroyed.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

bool TSdlBackend::PollDesktop(SDL_Event& e) {
  int got = 0;
  auto poll = [&] { got = SDL_PollEvent(&e); };
  return RunSdlPump(poll) && got;
}

void TSdlBackend::PumpDesktop() {
  auto pump = [] { SDL_PumpEvents(); };
  RunSdlPump(pump);
}

// Waits for the desktop's events, a wake or the time, without SDL's wait (see StartX11).
bool TSdlBackend::WaitOnX11(int wait, SDL_Event& e) {
  if (PollDesktop(e)) return true;
  if (X11DisplayGone()) return false;
  if (wait == 0) return false;
  // Before our first window the connection is not known yet: it is looked at now and then.
  if (!x11_.Display && (wait < 0 || wait > 10)) wait = 10;
  WaitForX11(x11_, wakeFd_, SessionEndFd(), wait);
  uint64_t woken = 0;
  if (read(wakeFd_, &woken, sizeof woken) < 0) woken = 0;
  return PollDesktop(e);
}

void TSdlBackend::FocusGained(HWND hwnd) {
  deactivateAt_ = 0;
  keyboard_.SyncCapsLock((SDL_GetModState() & KMOD_CAPS) != 0);
  PullClipboard();  // the desktop may not say when another program copied
  TWin* w = Find(hwnd);
  if (!w || w->kind == kMenu || w->kind == kTooltip || (ExStyle(hwnd) & WS_EX_NOACTIVATE)) return;
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
  if (hwnd == compositionRoot_) TellCompositionPlace();
  HWND target = hwnd;
  if (!IsWindowEnabled(hwnd)) {
    // a window under a modal one: the modal one comes forward
    HWND p = GetLastActivePopup(hwnd);
    if (!p || p == hwnd || !IsWindowVisible(p) || !IsWindowEnabled(p)) return;
    target = p;
  }
  if (GetActiveWindow() == target) return;
  // the desktop reporting an older focus while one we asked for is on its way
  if (lastRaised_ && lastRaised_ != hwnd && Ticks() - lastRaiseTick_ < 300) return;
  InjectActivate(target);
}

void TSdlBackend::CheckDeactivation() {
  if (!deactivateAt_ || Ticks() < deactivateAt_) return;
  deactivateAt_ = 0;
  if (SDL_GetKeyboardFocus()) return;  // focus moved between our own windows
  keyboard_.ReleaseAll();
  if (GetActiveWindow()) InjectAppDeactivated();
}

void TSdlBackend::HandleWindowEvent(const SDL_WindowEvent& e) {
  TWin* w = FindById(e.windowID);
  if (!w) return;
  HWND h = w->hwnd;
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED: PresentAll(h); break;
    case SDL_WINDOWEVENT_MOVED: DesktopGeometry(h, e); break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      DesktopGeometry(h, e);
      PresentAll(h);  // the desktop window has a new surface
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!IsIconic(h)) PostMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      w->maximizeAskedAt = 0;
      if (!IsZoomed(h) && w->kind == kDecorated) {
        MaximizedByDesktop(*w, w->sizedAt && Ticks() - w->sizedAt < kDesktopBurstMs ? &w->sizedFrom : nullptr);
        if (IsWindow(h)) FollowDesktop(*w);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (w->maximizeAskedAt && Ticks() - w->maximizeAskedAt < kDesktopBurstMs && IsZoomed(h) && !IsIconic(h)) {
        // No restore: the desktop spoke of the window before our maximise reached it.
        w->maximizeAskedAt = 0;
        SDL_MaximizeWindow(w->win);
        break;
      }
      if (IsIconic(h) || IsZoomed(h)) PostMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      if (!GetCapture()) MoveMouseTo(ToScreen(0, 0, 0));  // where it went, for WM_MOUSELEAVE
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: FocusGained(h); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: deactivateAt_ = Ticks() + 150; break;
    case SDL_WINDOWEVENT_CLOSE:
      if (IsWindowEnabled(h)) {
        PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (HWND p = GetLastActivePopup(h); p && p != h) {
        if (TWin* pw = Find(p); pw && pw->win) SDL_RaiseWindow(pw->win);
      }
      break;
    default: break;
  }
}

void TSdlBackend::HandleEvent(const SDL_Event& e) {
  if (e.type != SDL_TEXTINPUT && e.type != SDL_TEXTEDITING && e.type != SDL_TEXTEDITING_EXT) keyboard_.Flush();
  switch (e.type) {
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); break;
    case SDL_MOUSEMOTION: MoveMouseTo(ToScreen(e.motion.windowID, e.motion.x, e.motion.y)); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = e.button.button == SDL_BUTTON_LEFT     ? VK_LBUTTON
                   : e.button.button == SDL_BUTTON_RIGHT  ? VK_RBUTTON
                   : e.button.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON
                                                          : 0;
      if (!button) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) ClickFocus(e.button.windowID);
      MoveMouseTo(ToScreen(e.button.windowID, e.button.x, e.button.y));
      InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      float dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      wheelRest_ += dy * 120.0f;
      int delta = static_cast<int>(wheelRest_);
      wheelRest_ -= static_cast<float>(delta);
      if (!delta) break;
      if (FindById(e.wheel.windowID)) MoveMouseTo(ToScreen(e.wheel.windowID, e.wheel.mouseX, e.wheel.mouseY));
      InjectMouseWheel(delta);
      break;
    }
    case SDL_KEYDOWN: keyboard_.KeyDown(e.key.keysym); break;
    case SDL_KEYUP: keyboard_.KeyUp(e.key.keysym); break;
    case SDL_TEXTINPUT: keyboard_.Text(e.text.text); break;
    case SDL_TEXTEDITING: Composition(e.edit.text, e.edit.start, e.edit.length); break;
    case SDL_TEXTEDITING_EXT:
      Composition(e.editExt.text, e.editExt.start, e.editExt.length);
      SDL_free(e.editExt.text);
      break;
    case SDL_CLIPBOARDUPDATE: PullClipboard(); break;
    case SDL_DISPLAYEVENT: UpdateMonitors(); break;
    case SDL_QUIT: {
      // the session asks the program to end: its main windows are asked to close
      std::vector<HWND> mains;
      for (auto& [h, w] : wins_)
        if (w.kind == kDecorated && IsWindowVisible(h) && !GetWindow(h, GW_OWNER)) mains.push_back(h);
      for (HWND h : mains)
        if (IsWindowEnabled(h)) PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    }
    default: break;
  }
}

// While the program is busy in one message the desktop's events wait for the message loop,
// but what the desktop lost of our windows is shown again at once: a closed dialog's
// picture, or a window's that covered ours, stayed there until the work ended.
void TSdlBackend::BusyFrame() {
  if (Gone()) return;
  if (!started_) return;
  FlushTitles();
  PumpDesktop();
  SDL_Event got[16];
  std::vector<HWND> exposed;
  for (int n; (n = SDL_PeepEvents(got, 16, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0;)
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = got[i];
      if (e.window.event != SDL_WINDOWEVENT_EXPOSED) held_.push_back(e);
      else if (TWin* w = FindById(e.window.windowID);
               w && std::find(exposed.begin(), exposed.end(), w->hwnd) == exposed.end())
        exposed.push_back(w->hwnd);
    }
  for (HWND h : exposed) PresentAll(h);
}

void TSdlBackend::WaitForEvents(DWORD timeoutMs) {
  if (Gone()) return;
  AwaitStart();
  if (!started_) return;
  // Only before a wait: at every look the titles held for their frame would go at the
  // pace of the looks (and each title the desktop takes comes back as an event).
  FlushTitles();
  Deliver(timeoutMs == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, std::numeric_limits<int>::max())));
}

// Nothing is asked of the display to learn whether it sent anything: SDL's queue, and what
// its connection has received (a read that does not wait).
bool TSdlBackend::DesktopSentSomething() {
  if (!held_.empty() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  // Elsewhere than on X the look is SDL's own. On X before our first window the connection
  // is not known, and nothing of ours is there to look at.
  return wakeFd_ < 0 || X11EventsReceived(x11_);
}

void TSdlBackend::PollEvents() {
  if (Gone()) return;
  // A start still going on apart: there is no window of ours yet, and a look must not wait.
  if (!started_ || Starting()) return;
  // SDL's own look, which costs more, once a frame: what it makes without a word from the
  // display (the session's request to end, a lost focus it holds back for a while).
  if (DesktopSentSomething() || Ticks() - lookedAt_ >= kDisplayFrameMs) Deliver(0);
  else CheckDeactivation();
}

void TSdlBackend::Deliver(int wait) {
  if (!held_.empty()) {
    // What came while the program was busy goes first, in its order, without a wait.
    std::deque<SDL_Event> held;
    held.swap(held_);
    for (const SDL_Event& e : held) HandleEvent(e);
    keyboard_.Flush();
    CheckDeactivation();
    return;
  }
  if (deactivateAt_) {
    uint64_t now = Ticks();
    int left = deactivateAt_ > now ? static_cast<int>(deactivateAt_ - now) : 0;
    wait = wait < 0 ? left : std::min(wait, left);
  }
  SDL_Event e;
  int got = wakeFd_ >= 0 ? WaitOnX11(wait, e) : wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
  if (Gone()) return;
  // a long stream of events is taken in turns with the messages it makes, but a key
  // never leaves without the text that may follow it
  for (int n = 0; got; ++n) {
    if (e.type == wakeEvent_) wakePending_ = false;
    else HandleEvent(e);
    if (n >= 256 && !keyboard_.Holding()) break;
    got = PollDesktop(e);
  }
  lookedAt_ = Ticks();
  keyboard_.Flush();
  CheckDeactivation();
}

void TSdlBackend::Wake() {
  if (!started_) return;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
      // the counter is full: a wake is pending anyway
    }
    return;
  }
  if (wakePending_.exchange(true)) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  if (SDL_PushEvent(&e) < 0) wakePending_ = false;
}

TSdlBackend& SdlBackend() {
  // Never destroyed: nothing of the display is left to the exit handlers.
  static TSdlBackend& backend = *new TSdlBackend;
  return backend;
}
