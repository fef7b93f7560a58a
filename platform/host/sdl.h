// The SDL back end: every top-level window is a desktop window. Pop-ups (menus, drop-downs,
// hints) are borderless windows at their own screen positions; captioned windows wear the
// desktop's decorations and show what lies inside our frame and caption, or, where no
// window manager draws frames, show ours. Mouse, keys, typed and composed text, moves,
// sizes, closing, activation and the clipboard come back as the window manager's input.
#pragma once

#include "platform/host/sdl_x11.h"
#include "platform/host/x11_clipboard.h"
#include "platform/win/display.h"

#include <SDL.h>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The virtual key of an SDL key (0: none). Keys follow the desktop's layout where it
// places a character the US layout also has on a key; other character keys fall back to
// their position on the US layout. The keypad follows Num Lock.
int SdlKeyToVirtualKey(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod);

// Keys and typed text into the window manager. One source per character: a key whose
// translation (TranslateMessage, US layout) gives the very character the desktop then
// types goes in as the key alone; text the desktop types otherwise (another layout, a dead
// key, an input method) goes in as text, and its key as VK_PROCESSKEY, as an input method
// does on the system.
class TSdlKeyboard {
 public:
  void KeyDown(const SDL_Keysym& key);
  void KeyUp(const SDL_Keysym& key);
  void Text(const char* utf8);
  // The end of a batch of events: a key still waiting for its text goes in alone.
  void Flush();
  // The desktop took the keyboard away: every key we pressed goes up.
  void ReleaseAll();
  // Caps Lock as the desktop has it (the translation must agree with what it types).
  void SyncCapsLock(bool on);
  bool Holding() const { return heldVk_ != 0; }

 private:
  void Press(int vk);
  void Release(int vk);
  bool Down(int vk) const { return (keys_[vk] & 0x80) != 0; }

  int heldVk_ = 0;
  int heldChar_ = 0;
  uint8_t keys_[256] = {};        // the keys as the window manager will see them
  std::map<int, int> pressedVk_;  // scan code -> the virtual key it went down as
};

class TSdlBackend : public TDisplayBackend {
 public:
  ~TSdlBackend() override;
  // The back end's end, a step of the program's close after its windows are gone: a
  // clipboard manager takes what the user copied (three seconds at most), and SDL ends,
  // whatever the X server does meanwhile. Nothing is asked of the display after it.
  void End();

  // What Start does first that costs more once the process runs other threads: the
  // desktop bus's connection, which may start a process. Start does it if nobody has.
  void Prepare();
  // Starts SDL video; false with the reason when there is no display.
  bool Start(std::string& error);
  // Start, whose video start on X goes on on a thread of its own (Starting() then tells
  // so) while the caller goes on; FinishStart completes it on the caller's thread. False
  // with the reason when there is no display; a display that does not answer is found
  // there, when Unavailable is told why and the program ends with status 2. Without
  // Unavailable, Start.
  bool BeginStart(std::string& error, void (*Unavailable)(const std::string& why));
  bool Starting() const { return starter_.joinable(); }
  void FinishStart();
  // Returns once the start apart knows that the display answers; ends the program (as
  // FinishStart does) when it does not.
  void ConfirmStart();
  bool Started() const { return started_; }

  void WindowCreated(HWND hwnd) override;
  void WindowDestroyed(HWND hwnd) override;
  void WindowShown(HWND hwnd, bool visible) override;
  void WindowMoved(HWND hwnd, const RECT& screenRect) override;
  void WindowZOrderChanged() override;
  void WindowAttributesChanged(HWND hwnd) override;
  void WindowActivated(HWND hwnd) override;
  void PresentWindow(HWND hwnd, const RECT& rect) override;
  void PresentWindowRects(HWND hwnd, const std::vector<RECT>& rects) override;
  void CursorChanged(HCURSOR cursor) override;
  void CursorMoved(POINT screen) override;
  void CaptureChanged(HWND hwnd) override;
  void CompositionPlaceChanged(HWND hwnd, const RECT& screenRect) override;
  void CancelComposition() override;
  void ClipboardChanged() override;
  bool ClipboardTakenByDesktop() override;
  HANDLE ReadDesktopClipboard(UINT Format, bool& TooLarge) override;
  void BusyFrame() override;
  void WaitForEvents(DWORD timeoutMs) override;
  void PollEvents() override;
  void Wake() override;

  // The desktop window of a top-level window (null while it has none).
  SDL_Window* SdlWindow(HWND hwnd) const;
  // Copies of the window's pixels that reached its desktop window.
  int PresentCount(HWND hwnd) const;
  // Whether windows present through memory shared with the X server where it can (on by
  // default), and whether the window's last present went that way.
  void UseSharedImages(bool on) { sharedImages_ = on; }
  bool PresentsShared(HWND hwnd) const;
  // The desktop's clipboard on X, for its limits and its clock (null elsewhere or before
  // the start).
  TX11Clipboard* DesktopClipboardOnX() const { return x11Clipboard_.get(); }

 private:
  bool Gone();
  enum TKind { kDecorated, kPlain, kMenu, kTooltip };
  struct TWin {
    HWND hwnd = nullptr;
    SDL_Window* win = nullptr;
    TKind kind = kDecorated;
    bool ownFrame = false;  // captioned, but no window manager draws its frame: ours shows
    bool shaped = false;
    // Positions and sizes we asked for whose echo may still come back.
    std::vector<SDL_Point> sentPos, sentSize;
    int presents = 0;
    // Shown where the client area belongs, until the window manager's frame is known.
    bool placing = false;
    SDL_Point placedAt{0, 0};
    // The bounds the desktop last sized or moved the window from, and when (0: not
    // lately); movedFrom: that change was a move alone.
    RECT sizedFrom;
    uint64_t sizedAt = 0;
    bool movedFrom = false;
    // When we last asked the desktop for a maximise (0: not lately).
    uint64_t maximizeAskedAt = 0;
    // The pixels shared with the X server; refused: the server cannot share them.
    TX11SharedImage* shared = nullptr;
    bool sharedRefused = false;
    bool presentedShared = false;
    // Where in the window the pixels handed over last were taken from: a new frame or
    // caption moves them, a new title alone does not.
    RECT presentedContent;
    // The title as the desktop shows it: changed at most once a frame, the latest one
    // waiting (pending) until its frame comes.
    uint64_t titleAt = 0;
    bool titlePending = false;
  };

  TWin* Find(HWND hwnd);
  TWin* FindById(Uint32 id);
  TKind KindOf(HWND hwnd) const;
  bool WantsShape(HWND hwnd, TKind kind) const;
  // Whether the desktop draws the window's frame (and maximises it).
  static bool FramedByDesktop(const TWin& w) { return w.kind == kDecorated && !w.ownFrame; }
  RECT Frame(const TWin& w) const;
  RECT ContentRect(const TWin& w) const;     // window coordinates
  POINT ContentOrigin(const TWin& w) const;  // screen
  void Create(TWin& w);
  void DestroySdl(TWin& w);
  void SyncGeometry(HWND hwnd);
  void KeepClientPlace(TWin& w);
  bool PlaceClient(TWin& w, SDL_Point reported);
  void SyncAttributes(TWin& w);
  void SyncTitle(TWin& w, bool now);
  void FlushTitles();
  void UpdateShape(TWin& w);
  // Copies the areas into the desktop window and hands them over at once.
  void Blit(TWin& w, const std::vector<RECT>& rects, bool whole);
  SDL_Surface* SharedSurface(TWin& w, bool& whole);
  bool CopyPixels(TWin& w, TSurface* src, SDL_Surface* dst, const RECT& rect, bool whole,
                  std::vector<SDL_Rect>& copied);
  void PresentRects(HWND hwnd, const std::vector<RECT>& rects, bool whole);
  void PresentAll(HWND hwnd);
  void DesktopGeometry(HWND hwnd, const SDL_WindowEvent& e);
  void HandleEvent(const SDL_Event& e);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void FocusGained(HWND hwnd);
  void FollowDesktop(TWin& w);
  void MaximizedByDesktop(TWin& w, const RECT* SizedBack);
  void AskMaximize(TWin& w);
  void ClickFocus(Uint32 windowId);
  void StartX11();
  void CompleteStart();
  void RestoreCallerLocale();
  // What needs SDL's start waits for it (the window manager's bookkeeping does not).
  void AwaitStart() {
    if (starter_.joinable()) AwaitDisplayStart();
  }
  bool WaitOnX11(int wait, SDL_Event& e);
  // SDL's reads of the desktop's events, left where the connection is lost (RunSdlPump):
  // an event taken (false once lost), and the events read into SDL's queue.
  static bool PollDesktop(SDL_Event& e);
  static void PumpDesktop();
  // What the desktop sent, turned into the window manager's input; when nothing came,
  // waits up to wait milliseconds for it (negative: no limit).
  void Deliver(int wait);
  bool DesktopSentSomething();
  POINT ToScreen(Uint32 windowId, int x, int y);
  void UpdateMonitors();
  void PullClipboard();
  void TakeDesktopText(std::string text);
  TX11Clipboard* DesktopClipboard();
  bool OfferToX11();
  void X11ClipboardChanged();
  void CheckDeactivation();
  void Composition(const char* utf8, int start, int length);
  void TellCompositionPlace();

  std::atomic<bool> started_ = false;
  bool prepared_ = false;
  // The video start apart: its outcome, and the caller's own locale meanwhile.
  std::thread starter_;
  bool startOk_ = false;
  std::string startError_;
  locale_t startLocale_ = nullptr;
  std::mutex answerLock_;
  std::condition_variable answered_;
  int answer_ = -1;  // whether the display answered; -1: not known yet
  void (*unavailable_)(const std::string& why) = nullptr;
  bool onX11_ = false;
  bool sharedImages_ = true;
  TX11Connection x11_;
  int wakeFd_ = -1;  // written to wake the wait on X
  std::atomic<bool> wakePending_ = false;
  Uint32 wakeEvent_ = 0;
  POINT origin_;  // the primary display's corner in SDL's coordinates
  std::map<HWND, TWin> wins_;
  // What the desktop said while the program was busy in one message, for the message loop.
  std::deque<SDL_Event> held_;
  uint64_t lookedAt_ = 0;  // when SDL last looked at the desktop (SDL_PollEvent)
  TSdlKeyboard keyboard_;
  float wheelRest_ = 0;
  uint64_t deactivateAt_ = 0;
  HWND applying_ = nullptr;  // taking the desktop's geometry: no echo back
  bool composing_ = false;   // the desktop's input method shows us a composition
  // Where the input method shows its candidates (screen), for this top-level window: kept
  // until the desktop gives that window the keyboard, as the input method places them only
  // for the window that has it.
  HWND compositionRoot_ = nullptr;
  RECT compositionPlace_;
  HWND lastRaised_ = nullptr;
  uint64_t lastRaiseTick_ = 0;
  // The desktop's text last taken or given (none: ours went to the desktop as it stands).
  std::optional<std::string> lastClipboard_;
  // On X, the desktop's clipboard is served by our own owner.
  std::unique_ptr<TX11Clipboard> x11Clipboard_;
  bool offering_ = false;  // our copy on its way to the desktop's clipboard
  bool ended_ = false;
  SDL_Cursor* systemCursors_[SDL_NUM_SYSTEM_CURSORS] = {};
  SDL_Cursor* imageCursor_ = nullptr;
};

// The one SDL back end of the process, never destroyed.
TSdlBackend& SdlBackend();
