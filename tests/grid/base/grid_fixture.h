// Grids on a headless form with the manual clock, driven by injected input.
#pragma once

#include "grid/base/dragwin.h"
#include "grid/base/gridseh.h"
#include "grid/base/inplaceedit.h"

#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gridtest {

// Counts the notifications it is given (bound as a TNotifyEvent or an item notification).
struct TEventCounter : TObject {
  int count = 0;
  void Hit(TObject*) { ++count; }
};

// Every cell is filled with a colour of its own, so a pixel tells which cell is drawn
// where; cell texts live in a map the editor reads and writes.
class TTestGrid : public TCustomGridEh {
  BRI_CLASS(TTestGrid, TCustomGridEh)
 public:
  explicit TTestGrid(TComponent* AOwner) : TCustomGridEh(AOwner) {}

  static TColor CellColor(int c, int r) {
    return static_cast<TColor>(((c * 37 + 40) & 0xFF) | (((r * 53 + 20) & 0xFF) << 8) | (0x60 << 16));
  }
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
    ++drawCalls;
    lastStates[{ACol, ARow}] = AState;
    if (!fillCells || AState.Contains(gdFixed)) return;
    if (AState.Contains(gdSelected) && !AState.Contains(gdFocused)) return;
    // The cell keeps a one-pixel frame of the default fill, so focus and lines stay visible.
    TRect r(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1);
    Canvas()->Brush()->SetColor(CellColor(ACol, ARow));
    Canvas()->FillRect(r);
  }
  AnsiString EditorTextFor(int ACol, int ARow) override { return texts[{ACol, ARow}]; }
  void SetEditorText(int ACol, int ARow, const AnsiString& Value) override {
    texts[{ACol, ARow}] = Value;
    edits.push_back({{ACol, ARow}, Value});
  }
  int EditorMaxLength() override { return maxLength; }
  bool GridKeyAllowed(Word Key, TShiftState Shift) override {
    return refusedKey != Key && TCustomGridEh::GridKeyAllowed(Key, Shift);
  }
  bool IsHotTrackCell(int ACol, int ARow) override { return hotTrack && ACol >= FixedCols() && ARow >= FixedRows(); }

  // Open the protected parts to the tests.
  using TCustomGridEh::ChangeSize;
  using TCustomGridEh::MoveColumn;
  using TCustomGridEh::MoveRow;

  bool fillCells = true;
  int drawCalls = 0;
  std::map<std::pair<int, int>, TGridDrawState> lastStates;
  std::map<std::pair<int, int>, AnsiString> texts;
  std::vector<std::pair<std::pair<int, int>, AnsiString>> edits;
  int maxLength = 0;
  Word refusedKey = 0;
  bool hotTrack = false;
};

class GridTest : public testsupport::THeadlessTest {
 protected:
  // Input delivered at once.
  static void Key(int vk) {
    THeadlessTest::Key(vk);
    Pump();
  }
  static void KeyWith(int modifier, int vk) {
    THeadlessTest::KeyWith(modifier, vk);
    Pump();
  }
  static void Type(const char* ascii) {
    WideString w;
    for (const char* p = ascii; *p; ++p) w.push_back(static_cast<char16_t>(*p));
    InjectText(w);
    Pump();
  }

  // A form with a test grid at (0, 0) of the given size, shown and active, the grid
  // focused.
  TTestGrid* NewGrid(int w = 400, int h = 300, std::function<void(TTestGrid*)> setup = nullptr) {
    form = new TForm(Application);
    form->SetBounds(50, 40, w + 40, h + 60);
    grid = new TTestGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, w, h);
    if (setup) setup(grid);
    form->Show();
    SetActiveWindow(form->Handle());
    Pump();
    grid->SetFocus();
    Pump();
    return grid;
  }

  // Client point of the grid to screen.
  TPoint Scr(int x, int y) { return grid->ClientToScreen(TPoint(x, y)); }
  void MoveTo(int x, int y) {
    TPoint p = Scr(x, y);
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  void Press(int x, int y, int button = VK_LBUTTON) {
    MoveTo(x, y);
    InjectMouseButton(button, true);
    Pump();
  }
  void Release(int x, int y, int button = VK_LBUTTON) {
    MoveTo(x, y);
    InjectMouseButton(button, false);
    Pump();
  }
  void Click(int x, int y, int button = VK_LBUTTON) {
    Press(x, y, button);
    Release(x, y, button);
  }
  // The centre of a cell in client coordinates.
  TPoint Centre(int c, int r) {
    TRect cr = grid->CellRect(c, r);
    return TPoint((cr.Left + cr.Right) / 2, (cr.Top + cr.Bottom) / 2);
  }
  void ClickCell(int c, int r) {
    TPoint p = Centre(c, r);
    Click(p.X, p.Y);
  }
  // Moves the manual clock; due timers are delivered.
  static void Tick(DWORD ms) {
    AdvanceClock(ms);
    Pump();
  }
  // Repaints what is invalid now.
  void Paint() { UpdateWindow(grid->Handle()); }
  void RepaintAll() {
    InvalidateRect(grid->Handle(), nullptr, TRUE);
    UpdateWindow(grid->Handle());
  }
  SCROLLINFO BarInfo(int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->Handle(), bar, &si);
    return si;
  }

  TForm* form = nullptr;
  TTestGrid* grid = nullptr;
};

// Pixels of the composed screen, read in grid client coordinates.
struct TGridShot : testsupport::TScreenShot {
  TTestGrid* grid;
  explicit TGridShot(TTestGrid* g) : grid(g) {}
  TColor At(int x, int y) const {
    const TPoint p = grid->ClientToScreen(TPoint(x, y));
    return TScreenShot::At(p.X, p.Y);
  }
  // The client area as a flat list of pixels.
  std::vector<TColor> Client() const {
    const TPoint o = grid->ClientToScreen(TPoint(0, 0));
    return Pixels(TRect(o.X, o.Y, o.X + grid->ClientWidth(), o.Y + grid->ClientHeight()));
  }
};

}  // namespace gridtest
