// Edit buttons: the face painter's geometry, pressed and not, flat and classic; the face
// cache; check-box placement; the settings objects; the button control's press tracking
// and auto-repeat on the hand-driven clock.
#include "grid/base/editbuttons.h"
#include "grid_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/themes.h"

namespace gridtest {
namespace {

// A face painted on a bitmap of its own, read back pixel by pixel.
class TFaceShot {
 public:
  // The bitmap is filled first, red unless told otherwise, so a test can tell a pixel the painter
  // wrote from one it left alone.
  TFaceShot(int W, int H, TColor Back = clRed) : bmp_(new TBitmap) {
    bmp_->SetSize(W, H);
    bmp_->Canvas()->Brush()->SetColor(Back);
    bmp_->Canvas()->FillRect(TRect(0, 0, W, H));
  }
  ~TFaceShot() { bmp_->Free(); }
  // This Back goes to the painter and is separate from the constructor's fill. Giving the two
  // different colours shows whether a background pixel was painted from the argument or merely
  // left over. Repeated calls paint over the same bitmap.
  TFaceShot& Draw(TButtonFaceKindEh Kind, int PressedPart = 0, bool Flat = false, bool Hot = false, bool Enabled = true,
                  int CheckState = 0, TColor Back = clRed) {
    DrawEditButtonFace(bmp_->Canvas(), TRect(0, 0, bmp_->Width(), bmp_->Height()), Back, Kind, PressedPart, Flat, Hot,
                       Enabled, CheckState);
    return *this;
  }
  TColor At(int X, int Y) const { return bmp_->Canvas()->Pixels(X, Y); }

 private:
  TBitmap* bmp_;
};

// GetSysColor returns red in the low byte, the same layout as TColor, so the result compares
// directly with a pixel read back by At.
TColor Sys(int Index) { return static_cast<TColor>(GetSysColor(Index)); }

class EditButtons : public GridTest {
 protected:
  // The base fixture comes up before the edit-button unit, and TearDown undoes the two in the
  // reverse order.
  void SetUp() override {
    GridTest::SetUp();
    InitEditButtonsUnit();
  }
  void TearDown() override {
    DoneEditButtonsUnit();
    GridTest::TearDown();
  }
};

TEST_F(EditButtons, PlusAndMinusBarsSitWhereTheGeometrySays) {
  // 16 x 16, classic: inner 12 x 12, M 12, L 6, T 2, K 2; the bars start at (5, 7).
  const TColor text = Sys(COLOR_BTNTEXT), face = Sys(COLOR_BTNFACE);
  // Both passes make the same checks shifted by p, so a pressed glyph must move exactly one pixel
  // right and one down.
  for (int pressed : {0, 1}) {
    TFaceShot plus(16, 16);
    plus.Draw(bfkPlus, pressed);
    const int p = pressed;
    // The horizontal bar covers x 5 to 10 and y 7 to 8. The next two checks take its far corner,
    // (10, 8), and the first pixel past its right end.
    EXPECT_EQ(plus.At(5 + p, 7 + p), text) << "horizontal bar, pressed " << p;
    EXPECT_EQ(plus.At(10 + p, 8 + p), text);
    EXPECT_EQ(plus.At(11 + p, 7 + p), face);
    // With K = 2 the vertical bar starts at (5 + 2, 7 - 2) = (7, 5) and covers x 7 to 8 and y 5 to
    // 10. The checks below take its last corner, then the pixels just above and just left of it.
    EXPECT_EQ(plus.At(7 + p, 5 + p), text) << "vertical bar: T x L at (X + K, Y - K)";
    EXPECT_EQ(plus.At(8 + p, 10 + p), text);
    EXPECT_EQ(plus.At(7 + p, 4 + p), face);
    EXPECT_EQ(plus.At(6 + p, 5 + p), face);
    TFaceShot minus(16, 16);
    minus.Draw(bfkMinus, pressed);
    EXPECT_EQ(minus.At(5 + p, 7 + p), text);
    // (7, 5) lies in the plus sign's vertical bar but above the horizontal one, so it is the pixel
    // that tells the two glyphs apart.
    EXPECT_EQ(minus.At(7 + p, 5 + p), face) << "no vertical bar";
  }
  // The classic border: raised, sunken while pressed.
  TFaceShot up(16, 16), down(16, 16);
  up.Draw(bfkPlus);
  down.Draw(bfkPlus, 1);
  // A raised edge has its dark line at the bottom right and a sunken one its shadow at the top
  // left, so each state is read at the corner that identifies it.
  EXPECT_EQ(up.At(15, 15), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(down.At(0, 0), Sys(COLOR_BTNSHADOW));
}

TEST_F(EditButtons, TheEllipsisAndTheFilledTrianglesFollowTheirSizes) {
  const TColor text = Sys(COLOR_BTNTEXT), face = Sys(COLOR_BTNFACE), window = Sys(COLOR_WINDOWTEXT);
  TFaceShot dots(16, 16);
  dots.Draw(bfkEllipsis);
  // The dots are 2 x 2 squares, 4 pixels apart, on rows 7 and 8. Checking opposite corners of each
  // fixes its size, and x = 5 falls in the gap between the first two.
  for (int x : {3, 7, 11}) {
    EXPECT_EQ(dots.At(x, 7), text) << x;
    EXPECT_EQ(dots.At(x + 1, 8), text) << x;
  }
  EXPECT_EQ(dots.At(5, 7), face);
  // 20 x 20: a 9-wide, 5-row triangle from (5, 7).
  TFaceShot big(20, 20);
  big.Draw(bfkAltDropDown);
  // Each row is one pixel shorter at both ends than the one above: 9, 7, 5, 3, 1. Row 7 therefore
  // spans x 5 to 13 and row 11 is the single pixel x = 9.
  EXPECT_EQ(big.At(5, 7), window);
  EXPECT_EQ(big.At(13, 7), window);
  EXPECT_EQ(big.At(14, 7), face);
  EXPECT_EQ(big.At(9, 11), window);
  EXPECT_EQ(big.At(8, 11), face);
  EXPECT_EQ(big.At(9, 12), face);
  // 11 x 11: 3 wide and 2 rows, from (4, 4); grey when disabled.
  TFaceShot small(11, 11);
  // The last argument is Enabled = false. Row 4 spans x 4 to 6 and row 5 only x = 5, so (4, 5) and
  // (5, 6) already show the face.
  small.Draw(bfkAltDropDown, 0, false, false, false);
  EXPECT_EQ(small.At(4, 4), Sys(COLOR_GRAYTEXT));
  EXPECT_EQ(small.At(6, 4), Sys(COLOR_GRAYTEXT));
  EXPECT_EQ(small.At(5, 5), Sys(COLOR_GRAYTEXT));
  EXPECT_EQ(small.At(4, 5), face);
  EXPECT_EQ(small.At(5, 6), face);
}

TEST_F(EditButtons, AnOddUpDownFaceKeepsOneSeparatorRowInTheBackground) {
  TFaceShot shot(16, 21);
  // Part 2 is the bottom half. The 21 rows split into halves of 10, rows 0 to 9 and 11 to 20,
  // which leaves row 10 between them.
  shot.Draw(bfkUpDown, 2);
  EXPECT_EQ(shot.At(8, 10), clRed) << "the middle row";
  EXPECT_NE(shot.At(8, 9), clRed);
  EXPECT_NE(shot.At(8, 11), clRed);
  // The bottom half is pressed, the top half not: their borders differ.
  EXPECT_EQ(shot.At(15, 9), Sys(COLOR_3DDKSHADOW)) << "raised top half";
  // (15, 9) and (15, 20) are the bottom right corners of the two halves, where a raised border
  // shows its dark line and a pushed one does not.
  EXPECT_NE(shot.At(15, 20), Sys(COLOR_3DDKSHADOW)) << "pushed bottom half";
  // The drop-down face carries a dark arrow in its middle that moves when pressed.
  TFaceShot a(16, 16), b(16, 16);
  a.Draw(bfkDropDown);
  b.Draw(bfkDropDown, 1);
  int ink = 0, moved = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Each comparison adds 0 or 1. Counting pixels keeps the test independent of the arrow's
      // exact shape, which it does not fix.
      ink += a.At(x, y) == Sys(COLOR_BTNTEXT);
      moved += a.At(x, y) != b.At(x, y);
    }
  EXPECT_GT(ink, 5);
  EXPECT_GT(moved, 5);
}

TEST_F(EditButtons, FlatFacesShowAFrameOrAHotEdge) {
  // The cold bitmap is filled blue while lime is passed as Back, so a lime frame can only come
  // from the argument and not from the pixels underneath.
  TFaceShot cold(16, 16, clBlue), hot(16, 16), pressed(16, 16);
  cold.Draw(bfkEllipsis, 0, true, false, true, 0, clLime);
  EXPECT_EQ(cold.At(0, 0), clLime) << "a 1-pixel frame in the parent's colour";
  EXPECT_EQ(cold.At(15, 8), clLime);
  EXPECT_EQ(cold.At(1, 1), Sys(COLOR_BTNFACE));
  // Flat and hot together replace the parent-coloured frame by a one-pixel edge: light at the top
  // left and shadow at the bottom right. Pressing swaps the two.
  hot.Draw(bfkEllipsis, 0, true, true);
  EXPECT_EQ(hot.At(0, 0), Sys(COLOR_BTNHIGHLIGHT)) << "raised inner edge";
  EXPECT_EQ(hot.At(15, 15), Sys(COLOR_BTNSHADOW));
  pressed.Draw(bfkEllipsis, 1, true, true);
  EXPECT_EQ(pressed.At(0, 0), Sys(COLOR_BTNSHADOW)) << "sunken outer edge";
  EXPECT_EQ(pressed.At(15, 15), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(EditButtons, CheckBoxFacesShowTheirState) {
  int marks[3];
  for (int state = 0; state < 3; ++state) {
    TFaceShot box(13, 13);
    box.Draw(bfkCheckBox, 0, false, false, true, state);
    // Only the 7 x 7 interior is counted, x and y from 3 to 9, which keeps the border out. A pixel
    // in neither the window nor the face colour counts as part of the mark, so state 0 must give
    // zero.
    marks[state] = 0;
    for (int y = 3; y < 10; ++y)
      for (int x = 3; x < 10; ++x)
        marks[state] += box.At(x, y) != Sys(COLOR_WINDOW) && box.At(x, y) != Sys(COLOR_BTNFACE);
  }
  EXPECT_EQ(marks[0], 0);
  EXPECT_GT(marks[1], 5);
  EXPECT_GT(marks[2], 5);
  // A wide cell gets a square box centred, the rest in the background.
  TFaceShot wide(21, 13);
  // The square is as wide as the cell is high, 13, and starts at (21 - 13) / 2 = 4. Column 3 keeps
  // the bitmap's red fill although yellow is passed as Back, while column 4 takes the yellow.
  wide.Draw(bfkCheckBox, 0, true, false, true, 1, clYellow);
  EXPECT_EQ(wide.At(3, 6), clRed) << "left of the square";
  EXPECT_EQ(wide.At(4, 6), clYellow) << "the flat frame";
  EXPECT_EQ(wide.At(6, 6), Sys(COLOR_BTNSHADOW)) << "the box's own flat line";
}

TEST_F(EditButtons, ThemedFacesUseTheStyleAndGradientGlyphs) {
  SetThemesEnabled(true);
  // Faces are reused from the cache, so one painted before the switch could come back in the old
  // look.
  FlushButtonFaceCache();
  // The wide row of a themed down triangle is its darker end.
  TFaceShot tri(20, 20);
  tri.Draw(bfkAltDropDown);
  // x = 9 is the triangle's centre column, so it crosses both the widest row, 7, and the one-pixel
  // tip, row 11.
  const TColor wide = tri.At(9, 7), tip = tri.At(9, 11);
  // A plain sum of the three channels is enough here, because only the order of the two shades
  // matters.
  auto lum = [](TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
  EXPECT_LT(lum(wide), lum(tip));
  // Every face paints something of the style over the whole rectangle (up-down pairs
  // but their separator row).
  for (TButtonFaceKindEh k : {bfkDropDown, bfkEllipsis, bfkUpDown, bfkCheckBox, bfkPlus, bfkMinus, bfkAltUpDown}) {
    for (bool flat : {false, true}) {
      TFaceShot shot(17, 17);
      // The fill and the Back argument are both red, so red inside the rectangle means the style
      // painted nothing there. The outer two pixels are skipped, and for pairs so is row 8, the
      // middle of 17.
      shot.Draw(k, 0, flat, false, true, 1);
      int red = 0;
      const bool pair = k == bfkUpDown || k == bfkAltUpDown;
      for (int y = 2; y < 15; ++y)
        for (int x = 2; x < 15; ++x) red += shot.At(x, y) == clRed && !(pair && y == 8);
      EXPECT_EQ(red, 0) << static_cast<int>(k) << (flat ? " flat" : "");
    }
  }
  // The themed and the classic check box differ, and the cache keeps them apart by
  // flushing when the look changes.
  TFaceShot themed(13, 13);
  themed.Draw(bfkCheckBox, 0, false, false, true, 1);
  // The themed shot already holds its pixels in its own bitmap, so changing the look and flushing
  // the cache cannot alter it.
  SetThemesEnabled(false);
  FlushButtonFaceCache();
  TFaceShot classic(13, 13);
  classic.Draw(bfkCheckBox, 0, false, false, true, 1);
  EXPECT_NE(themed.At(0, 0), classic.At(0, 0));
}

TEST_F(EditButtons, EachFaceIsPaintedOnceUntilTheCacheIsFlushed) {
  // The counts below are absolute, so the test has to start from an empty cache.
  FlushButtonFaceCache();
  TFaceShot a(16, 16), b(16, 16);
  a.Draw(bfkEllipsis);
  b.Draw(bfkEllipsis);
  // Both draws have the same kind, size and state, so the second reuses the first one's bitmap
  // even though the target differs. The pressed draw that follows needs an entry of its own.
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 1);
  b.Draw(bfkEllipsis, 1);
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 2);
  TFaceShot halves(16, 20);
  halves.Draw(bfkUpDown);
  // The two entries from before plus one for each half make 4, because a pair is cached as
  // separate halves and not as one face.
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 4) << "two halves";
  FlushButtonFaceCache();
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 0);
  a.Draw(bfkEllipsis);
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 1);
  // Negative sizes are stored as 0.
  TButtonFaceKeyEh key;
  key.Width = -4;
  EXPECT_EQ(ButtonsBitmapCache()->GetFaceBitmap(key)->Width(), 0);
}

TEST_F(EditButtons, CheckBoxRectanglesAndButtonHeights) {
  const int w = StdCheckBoxWidth, h = StdCheckBoxHeight;
  struct {
    TRect cell;
    TAlignment align;
    TTextLayout layout;
    TRect box;
  } cases[] = {
      {TRect(0, 0, 40, 30), taLeftJustify, tlTop, TRect(0, 0, w, h)},
      {TRect(0, 0, 40, 30), taRightJustify, tlBottom, TRect(40 - w, 30 - h, 40, 30)},
      {TRect(10, 10, 50, 40), taCenter, tlCenter,
       TRect(10 + 20 - w / 2, 10 + 15 - h / 2, 10 + 20 - w / 2 + w, 10 + 15 - h / 2 + h)},
      // Narrower than the box: as wide as the cell, left-aligned whatever the alignment.
      {TRect(5, 0, 5 + w - 3, 30), taRightJustify, tlTop, TRect(5, 0, 5 + w - 3, h)},
  };
  // Centring halves the box before subtracting. With a box 13 wide, the cell from 10 to 50 gives
  // 10 + 20 - 6 = 24, whereas halving the free space, (40 - 13) / 2, would give 23.
  for (const auto& c : cases) EXPECT_EQ(AlignCheckBoxRect(c.cell, c.align, c.layout), c.box);
  // The height is 1.5 times the width, with halves rounded to even. Width 11 rules out rounding
  // halves up, which would give 17, and width 13 rules out truncation, which would give 19.
  EXPECT_EQ(ButtonHeightFromWidth(11, true), 16) << "16.5 to even";
  EXPECT_EQ(ButtonHeightFromWidth(13, true), 20) << "19.5 to even";
  EXPECT_EQ(ButtonHeightFromWidth(13, false), 13);
  EXPECT_EQ(FlatButtonWidth % 2, 1) << "classic flat buttons are odd";
}

TEST_F(EditButtons, SettingsReportChangesAndFollowTheirAction) {
  TEditButtonsEh buttons(nullptr, TEditButtonEh::StaticClass());
  TEventCounter changes, executed;
  buttons.ItemChangeNotify = TEvent<void(TObject*)>(&changes, &TEventCounter::Hit);
  auto* b = static_cast<TEditButtonEh*>(buttons.Add());
  // The count is cleared after Add so that only the setter calls below can raise it.
  changes.count = 0;
  // Glyph counts are held within 1 to 4: 0 and -2 become 1, 7 becomes 4, and 3 stays.
  for (auto [in, out] : {std::pair{0, 1}, {7, 4}, {3, 3}, {-2, 1}}) {
    b->SetNumGlyphs(in);
    EXPECT_EQ(b->NumGlyphs(), out);
  }
  EXPECT_GT(changes.count, 0);
  changes.count = 0;
  b->SetShortCut(5);
  EXPECT_EQ(changes.count, 0) << "shortcuts are stored silently";
  // An action lends its values and runs on a click without OnClick.
  auto* action = new TAction(nullptr);
  action->SetHint("calc");
  action->SetEnabled(false);
  action->OnExecute = TNotifyEvent(&executed, &TEventCounter::Hit);
  b->SetAction(action);
  EXPECT_EQ(b->Hint(), "calc");
  EXPECT_FALSE(b->Enabled());
  // Changing the action after it was linked shows that the button follows it rather than keeping
  // the values found at linking time.
  action->SetHint("sum");
  EXPECT_EQ(b->Hint(), "sum");
  action->SetEnabled(true);
  bool handled = false;
  // handled goes in as false, so finding it true shows that the click itself reported the work as
  // done.
  b->PerformClick(b, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(executed.count, 1);
  // Defaults of the button kinds.
  auto* vis = new TVisibleEditButtonEh(static_cast<TCollection*>(nullptr));
  EXPECT_TRUE(vis->Visible());
  EXPECT_EQ(vis->ShortCut(), DropDownButtonShortCut);
  vis->Free();
  // The action is unlinked before it is freed because the button lives on in the collection and
  // must not be left pointing at it.
  b->SetAction(nullptr);
  action->Free();
}

// A form with an up-down button control on it.
class ButtonControl : public EditButtons {
 protected:
  // The handlers are attached before the form is shown, and Pump lets the window messages run
  // before a test injects input. At 17 x 21, an up-down face has its top half in rows 0 to 9 and
  // its bottom half in rows 11 to 20.
  void Make(TEditButtonStyleEh Style) {
    form = new TForm(Application);
    form->SetBounds(100, 100, 200, 150);
    button = new TEditButtonControlEh(form);
    button->SetParent(form);
    button->SetBounds(20, 20, 17, 21);
    button->SetStyle(Style);
    button->OnDown = TButtonDownEventEh(this, &ButtonControl::Down);
    button->OnClick = TNotifyEvent(this, &ButtonControl::Clicked);
    form->Show();
    Pump();
  }
  // Records which half fired, for the first press and for each repeat alike. Once stopAfter calls
  // have arrived it clears AutoRepeat; with stopAfter at 0 it never does.
  void Down(TObject*, bool Top, bool& AutoRepeat, bool&) {
    downs.push_back(Top);
    if (stopAfter && static_cast<int>(downs.size()) >= stopAfter) AutoRepeat = false;
  }
  void Clicked(TObject*) { ++clicks; }
  // Moves the mouse to column 8 and row y of the button. Injected moves take screen coordinates,
  // hence the conversion.
  void At(int y) {
    const TPoint p = button->ClientToScreen(TPoint(8, y));
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  TEditButtonControlEh* button = nullptr;
  std::vector<bool> downs;
  int clicks = 0;
  int stopAfter = 0;
};

TEST_F(ButtonControl, AHeldHalfRepeatsAfter400ThenEvery100UntilItIsLeft) {
  Make(ebsUpDownEh);
  At(16);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_FALSE(downs[0]) << "the bottom half";
  EXPECT_EQ(button->PressedPart(), 2);
  // Ticking 399 and then 1 pins the first delay to exactly 400, and 99 and then 1 does the same
  // for the repeat interval.
  Tick(399);
  EXPECT_EQ(downs.size(), 1u);
  Tick(1);
  EXPECT_EQ(downs.size(), 2u);
  Tick(99);
  EXPECT_EQ(downs.size(), 2u);
  Tick(1);
  EXPECT_EQ(downs.size(), 3u);
  for (int i = 0; i < 3; ++i) Tick(100);
  EXPECT_EQ(downs.size(), 6u);
  // Dragging into the top half releases the button: no more ticks, no click.
  At(3);
  EXPECT_EQ(button->State(), bsUp);
  for (int i = 0; i < 5; ++i) Tick(100);
  EXPECT_EQ(downs.size(), 6u);
  // The mouse button is let go over the other half, after the press was already dropped, so no
  // click may follow.
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->PressedPart(), 0);
}

TEST_F(ButtonControl, TheHandlerCanStopTheRepeatAndOtherStylesNeverRepeat) {
  Make(ebsUpDownEh);
  stopAfter = 3;
  At(4);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_TRUE(downs[0]) << "the top half";
  Tick(400);
  // The press is call 1, the tick at 400 is call 2 and the first tick here is call 3, which stops
  // the repeat. The other nine must add nothing.
  for (int i = 0; i < 10; ++i) Tick(100);
  EXPECT_EQ(downs.size(), 3u);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  // Stopping the repeat does not cancel the press, so letting go inside the same half still
  // clicks.
  EXPECT_EQ(clicks, 1);
  downs.clear();
  button->SetStyle(ebsEllipsisEh);
  stopAfter = 0;
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(button->PressedPart(), 1);
  // With stopAfter at 0 the handler leaves AutoRepeat alone, so the missing repeats come from the
  // style.
  for (int i = 0; i < 10; ++i) Tick(100);
  EXPECT_EQ(downs.size(), 1u);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(clicks, 2);
  // Latched down while a drop-down is open.
  button->SetLatchedDown(true);
  EXPECT_TRUE(button->Down());
  EXPECT_EQ(button->PressedPart(), 1);
  button->SetLatchedDown(false);
  EXPECT_FALSE(button->Down());
  EXPECT_EQ(button->GroupIndex(), 0);
}

TEST_F(ButtonControl, TheControlPaintsItsFaceWithTheParentsColour) {
  Make(ebsPlusEh);
  form->SetColor(clYellow);
  button->SetFlat(true);
  // The new colour and flat look must have been painted before the screen is composed and read, so
  // the repaint is forced through first.
  form->Repaint();
  Pump();
  UpdateWindow(form->Handle());
  const TSurface* s = HeadlessBackend().ComposeScreen();
  auto px = [&](int x, int y) {
    const TPoint p = button->ClientToScreen(TPoint(x, y));
    // The composed surface starts at the virtual screen's origin, which need not be (0, 0), so the
    // origin is subtracted from the screen position.
    const uint32_t v = s->Row(p.Y - GetSystemMetrics(SM_YVIRTUALSCREEN))[p.X - GetSystemMetrics(SM_XVIRTUALSCREEN)];
    // Surface pixels have red in the high byte and TColor has it in the low one, so red and blue
    // change places: 0xFFFF00 becomes 0x00FFFF, which is clYellow.
    return static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
  };
  EXPECT_EQ(px(0, 0), clYellow) << "flat frame in the parent's colour";
  EXPECT_EQ(px(1, 1), Sys(COLOR_BTNFACE));
}

}  // namespace
}  // namespace gridtest
