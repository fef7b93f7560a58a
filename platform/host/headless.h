// The headless back end: windows live only in memory; the screen is composed on demand
// (top-level windows in z-order, window regions, layered alpha and colour key) and can be
// written as PNG.
#pragma once

#include "platform/win/display.h"

#include <condition_variable>
#include <mutex>
#include <string>

class THeadlessBackend : public TDisplayBackend {
 public:
  THeadlessBackend();
  ~THeadlessBackend() override;

  void WaitForEvents(DWORD timeoutMs) override;
  void Wake() override;
  void CursorChanged(HCURSOR cursor) override { cursor_ = cursor; }
  void PresentWindow(HWND, const RECT&) override { ++presents_; }
  void PresentWindowRects(HWND, const std::vector<RECT>&) override { ++presents_; }
  void ClipboardChanged() override { ++clipboardChanges_; }
  // The screen is composed on demand: nothing is lost that a busy frame must show again.
  void BusyFrame() override { ++busyFrames_; }
  void CaretChanged(HWND hwnd, const RECT& rc, bool visible) override {
    caretWindow_ = hwnd;
    caretRect_ = rc;
    caretVisible_ = visible;
  }

  void CompositionPlaceChanged(HWND hwnd, const RECT& rc) override {
    compositionWindow_ = hwnd;
    compositionPlace_ = rc;
  }
  void CancelComposition() override { ++compositionCancels_; }

  // The screen as it looks now (the virtual screen; owned by the back end).
  const TSurface* ComposeScreen();
  // Pixel of the composed screen at a screen point (0xAARRGGBB).
  uint32_t ScreenPixel(int x, int y);
  bool SaveScreenPng(const std::string& path);
  // A window as drawn (a child window is cut out of its top-level window's surface).
  bool SaveWindowPng(HWND hwnd, const std::string& path);

  HCURSOR CurrentCursor() const { return cursor_; }
  int PresentCount() const { return presents_; }
  int ClipboardChangeCount() const { return clipboardChanges_; }
  int BusyFrameCount() const { return busyFrames_; }
  HWND CaretWindow() const { return caretWindow_; }
  RECT CaretRect() const { return caretRect_; }
  bool CaretVisible() const { return caretVisible_; }
  // Where the input method would show its candidates, and for which focus window.
  HWND CompositionWindow() const { return compositionWindow_; }
  RECT CompositionPlace() const { return compositionPlace_; }
  int CompositionCancelCount() const { return compositionCancels_; }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool woken_ = false;
  TSurface* screen_ = nullptr;
  HCURSOR cursor_ = nullptr;
  int presents_ = 0;
  int clipboardChanges_ = 0;
  int busyFrames_ = 0;
  HWND caretWindow_ = nullptr;
  RECT caretRect_;
  bool caretVisible_ = false;
  HWND compositionWindow_ = nullptr;
  RECT compositionPlace_;
  int compositionCancels_ = 0;
};

// The one headless back end of the process.
THeadlessBackend& HeadlessBackend();
