// The library's push button: glyph shapes and layout, per-state colours, the shared glyph
// lists, the drop-down kinds driven as a user drives them, and its look in each painter.
#include "cx/editors/popup/cxButtons.h"

#include "cx/base/dxThemeManager.h"
#include "platform/core/owned.h"
#include "platform/vcl/actnlist.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

using popuptest::TEditorsTest;

// A bitmap of cells of 16 x 16, each a square of its colour on white (the transparent
// colour, the bottom-left pixel's).
TBitmap* Cells(std::initializer_list<TColor> ACells) {
  // The caller owns the result. The width is 16 for each colour, so three colours make a bitmap of
  // 48 x 16, whose shape alone tells a button that it holds three glyphs.
  auto* b = new TBitmap;
  b->SetSize(16 * static_cast<int>(ACells.size()), 16);
  b->Canvas()->Brush()->SetColor(clWhite);
  b->Canvas()->FillRect(TRect(0, 0, b->Width(), 16));
  int i = 0;
  for (TColor c : ACells) {
    b->Canvas()->Brush()->SetColor(c);
    // The right and bottom edges are not filled, so a square is 12 pixels wide with a border of 2.
    // That of cell 1 covers 18 to 29 across and 2 to 13 down, and the bottom-left pixel stays
    // white.
    b->Canvas()->FillRect(TRect(i * 16 + 2, 2, i * 16 + 14, 14));
    ++i;
  }
  return b;
}

// The test on it draws into bitmaps and reads their pixels, so it needs neither a form nor the
// screen.
class ButtonGlyphPainted : public testsupport::THeadlessTest {};

// A width that is a multiple of the height sets the count, if that gives no more than 4: 64 by 16
// is 4 glyphs, and 32 is 2. At 80 there would be 5, so it counts as one image. A width of 50 is no
// multiple and leaves the earlier count of 2 standing.
TEST(ButtonGlyph, NumGlyphsFollowsTheBitmapShape) {
  struct Case {
    int width, before, after;
  } cases[] = {{64, 1, 4}, {80, 2, 1}, {50, 2, 2}, {16, 3, 1}, {32, 1, 2}};
  for (const auto& c : cases) {
    TcxButtonGlyph glyph;
    glyph.SetNumGlyphs(c.before);
    TBitmap b;
    b.SetSize(c.width, 16);
    glyph.SetGlyph(&b);
    EXPECT_EQ(glyph.NumGlyphs(), c.after) << c.width;
  }
  TcxButtonGlyph glyph;
  glyph.SetNumGlyphs(9);
  // Too large a number is cut to 4, but 0 is ignored: the 4 stays, and the count does not go to 1.
  EXPECT_EQ(glyph.NumGlyphs(), 4);
  glyph.SetNumGlyphs(0);
  EXPECT_EQ(glyph.NumGlyphs(), 4);
  glyph.SetGlyph(nullptr);
  // Setting null empties the glyph, while Glyph() still gives a bitmap object that may be asked.
  EXPECT_TRUE(glyph.Glyph()->Empty());
}

// The disabled image drawn over black.
TOwned<TBitmap> DisabledImage(TBitmap* AGlyph) {
  TcxButtonGlyph glyph;
  glyph.SetGlyph(AGlyph);
  TOwned<TBitmap> out(new TBitmap);
  out->SetSize(16, 16);
  // Pixels the disabled image leaves transparent stay black, which lets the test tell them from
  // the shadow, highlight and face colours.
  out->Canvas()->Brush()->SetColor(clBlack);
  out->Canvas()->FillRect(TRect(0, 0, 16, 16));
  glyph.DrawGlyph(out->Canvas(), TPoint(0, 0), cxbsDisabled);
  return out;
}

TEST_F(ButtonGlyphPainted, DisabledImagesOfOneAndOfSeveralGlyphs) {
  // One image: its black pixels embossed, everything else the face colour.
  TBitmap one;
  one.SetSize(16, 16);
  one.Canvas()->Brush()->SetColor(clWhite);
  one.Canvas()->FillRect(TRect(0, 0, 16, 16));
  one.Canvas()->Brush()->SetColor(clBlack);
  // Covers 4 to 9 in both directions. The highlight is the same shape moved by one, so it reaches
  // 10, where the shadow does not cover it and the test can see it.
  one.Canvas()->FillRect(TRect(4, 4, 10, 10));
  TOwned<TBitmap> d = DisabledImage(&one);
  EXPECT_EQ(d->Canvas()->Pixels(4, 4), ColorToRGB(clBtnShadow));
  EXPECT_EQ(d->Canvas()->Pixels(10, 10), ColorToRGB(clBtnHighlight));  // one pixel right and down
  EXPECT_EQ(d->Canvas()->Pixels(1, 1), ColorToRGB(clBlack));           // the face is transparent
  // Several images: the second cell, white, grey and olive turned to highlight, shadow
  // and face.
  TBitmap two;
  // The first cell is plain red and must not appear. The second holds four stripes of 4 pixels:
  // white from 16, grey from 20, olive from 24 and lime from 28. A pixel x of the result comes
  // from 16 + x, so 6 is read from the grey stripe, 9 from the olive and 13 from the lime, which
  // has no substitute and stays as it is.
  two.SetSize(32, 16);
  two.Canvas()->Brush()->SetColor(clRed);
  two.Canvas()->FillRect(TRect(0, 0, 32, 16));
  two.Canvas()->Brush()->SetColor(clWhite);
  two.Canvas()->FillRect(TRect(16, 0, 20, 16));
  two.Canvas()->Brush()->SetColor(TColor(0x808080));
  two.Canvas()->FillRect(TRect(20, 0, 24, 16));
  two.Canvas()->Brush()->SetColor(clOlive);
  two.Canvas()->FillRect(TRect(24, 0, 28, 16));
  two.Canvas()->Brush()->SetColor(clLime);
  two.Canvas()->FillRect(TRect(28, 0, 32, 16));
  d = DisabledImage(&two);
  EXPECT_EQ(d->Canvas()->Pixels(6, 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(d->Canvas()->Pixels(9, 5), ColorToRGB(clBtnFace));
  EXPECT_EQ(d->Canvas()->Pixels(13, 5), ColorToRGB(clLime));
  // White became the highlight, which the image then takes as its transparent colour
  // (the bottom-left pixel).
  EXPECT_EQ(d->Canvas()->Pixels(1, 5), ColorToRGB(clBlack));
}

// All cases use an area of 100 x 24. In the first, 100 - 16 - 30 leaves 54, split into three gaps
// of 18: the glyph is at 18 and the text at 18 + 16 + 18 = 52. With a spacing of 4 the pair is 50
// wide and centred, so the glyph is at 25 and the text at 45.
TEST(ButtonLayout, GlyphAndCaptionPlaces) {
  struct Case {
    TButtonLayout layout;
    // A value of -1 asks for the number to be worked out. With a margin of 5 and a spacing of -1
    // the caption is centred in what the glyph leaves: 79 pixels from 21 on, less 30 for the text,
    // halved to 24, gives 45.
    int margin, spacing;
    TPoint glyph, text;
    TPoint glyphAt, textAt;
  } cases[] = {
      // Spread evenly: margin and spacing both 18.
      {blGlyphLeft, -1, -1, {16, 16}, {30, 13}, {18, 4}, {52, 5}},
      {blGlyphLeft, -1, 4, {16, 16}, {30, 13}, {25, 4}, {45, 5}},
      {blGlyphLeft, 5, -1, {16, 16}, {30, 13}, {5, 4}, {45, 5}},
      {blGlyphRight, -1, 4, {16, 16}, {30, 13}, {59, 4}, {25, 5}},
      // Caption only: no spacing, centred.
      {blGlyphLeft, -1, 4, {0, 0}, {30, 13}, {35, 12}, {35, 5}},
      // Glyph only: centred.
      {blGlyphLeft, -1, 4, {16, 16}, {0, 0}, {42, 4}, {58, 11}},
      {blGlyphTop, -1, 2, {16, 16}, {30, 4}, {42, 1}, {35, 19}},
      {blGlyphBottom, 3, 2, {16, 16}, {30, 4}, {42, 5}, {35, -1}},
  };
  for (const auto& c : cases) {
    TPoint g, t;
    // The margin counts from the side the glyph is on. In the last case the glyph is at 24 - 3 -
    // 16 = 5 and the text at 5 - 2 - 4 = -1: a layout that does not fit runs out of the area and
    // is not pushed back in.
    CalcButtonGlyphAndTextPlaces(TPoint(100, 24), c.glyph, c.text, c.layout, c.margin, c.spacing, g, t);
    EXPECT_EQ(g, c.glyphAt) << static_cast<int>(c.layout) << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(t, c.textAt) << static_cast<int>(c.layout) << " " << c.margin << " " << c.spacing;
  }
}

class Buttons : public TEditorsTest {
 protected:
  // The look is fixed to the standard one, so that colours and frame do not depend on the
  // machine's settings; tests of other looks change it afterwards.
  TcxButton* NewButton(int x = 20, int y = 20, int w = 100, int h = 30) {
    auto* b = Add<TcxButton>(form, x, y, w, h);
    b->LookAndFeel()->SetKind(lfStandard);
    Pump();
    return b;
  }

 public:
  // Public because each test body is a class derived from this one, and C++ does not let a derived
  // class form &Buttons::Clicked for a protected member.
  void Clicked(TObject*) { ++clicks; }
  int clicks = 0;
};

TEST_F(Buttons, ColorsResetAndAssignedSetIsDesignTimeOnly) {
  TcxButton* b = NewButton();
  TcxButtonColors* colors = b->Colors();
  colors->SetHot(clRed);
  EXPECT_EQ(colors->Hot(), clRed);
  EXPECT_TRUE(colors->AssignedColors().Contains(cxbsHot));
  // Setting clNone is how a colour is given back: it reads as clDefault again and its state leaves
  // the assigned set.
  colors->SetHot(clNone);
  EXPECT_EQ(colors->Hot(), clDefault);
  EXPECT_FALSE(colors->AssignedColors().Contains(cxbsHot));
  colors->SetNormal(clBlue);
  // In a running program this set cannot be written. It follows from the colours themselves, so
  // the blue set just before stays assigned.
  colors->SetAssignedColors({});
  EXPECT_TRUE(colors->AssignedColors().Contains(cxbsNormal));
  EXPECT_EQ(colors->Normal(), clBlue);
}

TEST_F(Buttons, PopupMenuTakesOnlyMenus) {
  TcxButton* b = NewButton();
  auto* plain = Add<TButton>(form, 200, 20, 60, 20);
  // The property accepts other components without complaint but keeps none that is not a popup
  // menu, so it still reads as null.
  b->SetPopupMenu(plain);
  EXPECT_EQ(b->PopupMenu(), nullptr);
  auto* menu = new TPopupMenu(form);
  b->SetPopupMenu(menu);
  b->SetDropDownMenu(menu);
  EXPECT_EQ(b->PopupMenu(), menu);
  // The button does not own its menus. It has to hear of the freeing and clear both properties, or
  // each would be left pointing at a freed menu.
  menu->Free();
  EXPECT_EQ(b->PopupMenu(), nullptr);
  EXPECT_EQ(b->DropDownMenu(), nullptr);
}

TEST_F(Buttons, GlyphsOfOneSizeShareOneListFreedWithTheLastButton) {
  TcxButton* one = NewButton(20, 20);
  TcxButton* two = NewButton(20, 60);
  TOwned<TBitmap> g(Cells({clRed}));
  one->SetGlyph(g.get());
  two->SetGlyph(g.get());
  Pump();
  ASSERT_NE(ButtonGlyphCache(), nullptr);
  ASSERT_NE(one->ButtonGlyph()->GlyphList(), nullptr);
  EXPECT_EQ(one->ButtonGlyph()->GlyphList(), two->ButtonGlyph()->GlyphList());
  EXPECT_EQ(ButtonGlyphCache()->Count(), 1);
  // The list is shared by size and counts the buttons that use it. Freeing one button takes the
  // count from 2 to 1, and the last one takes the list and the cache with it, so
  // ButtonGlyphCache() may be null at any time when no button has a glyph.
  EXPECT_EQ(one->ButtonGlyph()->GlyphList()->UsedCount(), 2);
  one->Free();
  EXPECT_EQ(two->ButtonGlyph()->GlyphList()->UsedCount(), 1);
  two->Free();
  EXPECT_EQ(ButtonGlyphCache(), nullptr);
}

// The user closes the open menu with Esc.
void Dismiss() {
  // Both halves of the key press are sent, or Esc would still count as held down for the input
  // that follows.
  InjectKey(VK_ESCAPE, true);
  InjectKey(VK_ESCAPE, false);
}

// The glyph's centre pixel while the left button is held on the button.
TColor PressedGlyphColor(TcxButton* b) {
  const TPoint centre = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
  InjectMouseMove(centre.X, centre.Y);
  InjectMouseButton(VK_LBUTTON, true);
  // The press is handled and painted before the picture is taken; the release comes after it, so
  // the button is up again for the next call.
  Application->ProcessMessages();
  testsupport::TScreenShot shot;
  // Two pixels off the centre is still well inside the 12-pixel square, even where the pressed
  // look moves the glyph a little.
  const TColor c = shot.At(centre.X + 2, centre.Y + 2);
  InjectMouseButton(VK_LBUTTON, false);
  Application->ProcessMessages();
  return c;
}

TEST_F(Buttons, PressedDrawsTheThirdImageOnlyWithThreeOrMore) {
  TcxButton* b = NewButton();
  // A cell's place gives its state: the first is the normal image, the second the disabled one and
  // the third the pressed one. With two cells there is no pressed image, so the button falls back
  // to the first, red.
  TOwned<TBitmap> two(Cells({clRed, clLime}));
  b->SetGlyph(two.get());
  ASSERT_EQ(b->NumGlyphs(), 2);
  EXPECT_EQ(PressedGlyphColor(b), ColorToRGB(clRed));
  TOwned<TBitmap> three(Cells({clRed, clLime, clBlue}));
  b->SetGlyph(three.get());
  ASSERT_EQ(b->NumGlyphs(), 3);
  EXPECT_EQ(PressedGlyphColor(b), ColorToRGB(clBlue));
  // Disabled: the second image.
  b->SetEnabled(false);
  const TPoint centre = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
  auto shot =
      ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(centre.X, centre.Y) == ColorToRGB(clLime); });
  EXPECT_EQ(shot.At(centre.X, centre.Y), ColorToRGB(clLime));
}

TEST_F(Buttons, StandardKindClicksAndTheDropDownKindOpensItsMenu) {
  TcxButton* b = NewButton();
  b->OnClick = TNotifyEvent(this, &Buttons::Clicked);
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("One");
  menu->Items()->Add(item);
  b->SetDropDownMenu(menu);
  // The menu is already set, but in the standard kind a click on the button fires OnClick and does
  // not open it.
  Click(CentreOf(b));
  Pump();
  EXPECT_EQ(clicks, 1);

  b->SetKind(cxbkDropDown);
  Pump();
  bool shownPressed = false;
  TPoint at;
  Script({[&] {
    // The pressed look and the popup point are read while the menu is open and kept for the checks
    // below. The step has to end with Dismiss, since the menu stays up until a key or a click
    // closes it.
    shownPressed = b->MenuVisible() && b->DrawState() == cxbsPressed;
    at = menu->PopupPoint();
    Dismiss();
  }});
  Click(CentreOf(b));
  Pump();
  EXPECT_TRUE(shownPressed);
  EXPECT_EQ(at, b->ClientToScreen(TPoint(0, b->Height())));
  EXPECT_EQ(clicks, 1);  // the drop-down kind never fires OnClick
  EXPECT_FALSE(b->MenuVisible());

  // Right-aligned: the menu's right edge under the button's.
  b->SetPopupAlignment(paRight);
  Script({[&] {
    at = menu->PopupPoint();
    Dismiss();
  }});
  Click(CentreOf(b));
  Pump();
  EXPECT_EQ(at, b->ClientToScreen(TPoint(b->Width(), b->Height())));
  // The alignment is lent to the menu for the time of the popup, as the same menu may serve other
  // controls with its own setting.
  EXPECT_EQ(menu->Alignment(), paLeft);  // restored after the popup
}

TEST_F(Buttons, DropDownButtonOpensFromItsArrowPartAndKeys) {
  TcxButton* b = NewButton();
  b->SetKind(cxbkDropDownButton);
  b->OnClick = TNotifyEvent(this, &Buttons::Clicked);
  auto* menu = new TPopupMenu(form);
  menu->Items()->Add(new TMenuItem(menu));
  b->SetDropDownMenu(menu);
  Pump();
  int popups = 0;
  // Each script serves one opening of the menu, so it is set anew before each action that should
  // open it, and the counter tells the openings apart.
  auto closeMenu = [&] {
    ++popups;
    Dismiss();
  };
  // The main part clicks.
  Click(At(b, 20, 15));
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(popups, 0);
  // The rightmost 15 pixels drop the menu down.
  Script({closeMenu});
  // The button is 100 wide, so its arrow part begins at 85: this click at 95 falls in it, while
  // the one at 20 above was on the main part.
  Click(At(b, b->Width() - 5, 15));
  Pump();
  EXPECT_EQ(popups, 1);
  EXPECT_FALSE(b->ArrowPartPressed());
  // Alt+Down and Shift+Up with the focus on the button.
  b->SetFocus();
  Script({closeMenu});
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  EXPECT_EQ(popups, 2);
  Script({closeMenu});
  KeyWith(VK_SHIFT, VK_UP);
  Pump();
  EXPECT_EQ(popups, 3);
}

TEST_F(Buttons, MenuThatDoesNotFitBelowOpensAbove) {
  const TRect work = GetDesktopWorkArea(TPoint(0, 0));
  // Puts the form 90 pixels above the bottom of the work area. The button ends at least 40 below
  // the form's top, which leaves less than 50 pixels for a menu of four items.
  form->SetBounds(100, work.Bottom - 90, 300, 80);
  Pump();
  TcxButton* b = NewButton(10, 10, 100, 30);
  b->SetKind(cxbkDropDown);
  auto* menu = new TPopupMenu(form);
  for (int i = 0; i < 4; ++i) menu->Items()->Add(new TMenuItem(menu));
  b->SetDropDownMenu(menu);
  Pump();
  TPoint at;
  Script({[&] {
    at = menu->PopupPoint();
    Dismiss();
  }});
  Click(CentreOf(b));
  Pump();
  const TPoint below = b->ClientToScreen(TPoint(0, b->Height()));
  // The menu's top is its own height, the button's height and 2 more above the button's lower
  // edge, so its bottom ends 2 pixels above the button.
  EXPECT_EQ(at, TPoint(below.X, below.Y - GetPopupMenuHeight(menu) - b->Height() - 2));
}

TEST_F(Buttons, AHandledDropDownShowsNoMenuAndNoPressedLook) {
  TcxButton* b = NewButton();
  b->SetKind(cxbkDropDown);
  auto* menu = new TPopupMenu(form);
  menu->Items()->Add(new TMenuItem(menu));
  b->SetDropDownMenu(menu);
  int asked = 0;
  b->OnDropDownMenuPopup = TcxButtonDropDownMenuPopupEvent([&](TObject*, TPopupMenu*& m, bool& handled) {
    ++asked;
    // The handler has two ways to prevent the menu, and each gets a turn: the first call says it
    // has handled the request, and later ones take the menu away by setting it to null.
    if (asked == 1) handled = true;
    else m = nullptr;
  });
  Pump();
  int popups = 0;
  for (int i = 0; i < 2; ++i) {
    // Should a menu open after all, this step counts it and closes it, so the test fails at the
    // count instead of waiting on an open menu.
    Script({[&] {
      ++popups;
      Dismiss();
    }});
    Click(CentreOf(b));
    Pump();
    Script({});
  }
  // There are two clicks and each has to ask at least once; how often a click asks is left open.
  EXPECT_GE(asked, 2);
  EXPECT_EQ(popups, 0);
  EXPECT_FALSE(b->MenuVisible());
  EXPECT_NE(b->DrawState(), cxbsPressed);
}

struct LookCase {
  TcxLookAndFeelKind kind;
  bool native;
  bool themes;
};

class ButtonLooks : public Buttons, public ::testing::WithParamInterface<LookCase> {};

// The face in the painter's colour of the state inside a drawn frame, hot tracking where
// the look has it, and a colour of the button's own.
TEST_P(ButtonLooks, FaceFrameHotAndOwnColours) {
  const LookCase c = GetParam();
  // Comes before the button is made, so that the button meets the theme setting of its case from
  // the start.
  SetThemesEnabled(c.themes);
  TcxButton* b = NewButton(40, 40, 90, 30);
  b->LookAndFeel()->SetKind(c.kind);
  b->LookAndFeel()->SetNativeStyle(c.native);
  Pump();
  // For the painter whose style number is 4 the expected colours are taken from the standard
  // painter instead; any other painter is asked for its own.
  const TcxCustomLookAndFeelPainterClass painter = b->LookAndFeel()->GetPainter()->GetStyleNumber() == 4
                                                       ? TcxStandardLookAndFeelPainter::Class()
                                                       : b->LookAndFeel()->GetPainter();
  const TPoint centre = CentreOf(b);
  const TPoint corner = At(b, 0, 0);
  // Takes the mouse away from the button, as a pointer left there would show the hot look where
  // the normal one is expected.
  MoveTo(TPoint(5, 5));
  testsupport::TScreenShot shot;
  if (painter == TcxWinXPLookAndFeelPainter::Class()) {
    // The theme's push button: its corners show the form, its face starts white.
    const TPoint top = At(b, 1, 1);
    shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(top.X, top.Y) == ColorToRGB(clWhite); });
    EXPECT_EQ(shot.At(top.X, top.Y), ColorToRGB(clWhite));
    EXPECT_EQ(shot.At(corner.X, corner.Y), ColorToRGB(form->Color()));
    MoveTo(centre);
    shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(top.X, top.Y) != ColorToRGB(clWhite); });
    EXPECT_NE(shot.At(top.X, top.Y), ColorToRGB(clWhite));  // the hot rim
    EXPECT_TRUE(b->IsHot());
    // The rest compares with the painter's face colours and then replaces them, which does not
    // apply to a face drawn by the theme.
    return;
  }
  const TColor face = ColorToRGB(painter->GetButtonFaceColor(cxbsNormal));
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(centre.X, centre.Y) == face; });
  EXPECT_EQ(shot.At(centre.X, centre.Y), face);
  EXPECT_NE(shot.At(corner.X, corner.Y), face);
  if (painter->TracksHotButtons()) {
    MoveTo(centre);
    const TColor hot = ColorToRGB(painter->GetButtonFaceColor(cxbsHot));
    shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(centre.X, centre.Y) == hot; });
    EXPECT_EQ(shot.At(centre.X, centre.Y), hot);
    EXPECT_TRUE(b->IsHot());
    MoveTo(TPoint(5, 5));
    // There is no single colour to wait for here, so the button gets a fixed time to notice that
    // the mouse has left.
    Wait(50);
    EXPECT_FALSE(b->IsHot());
  }
  b->Colors()->SetNormal(clRed);
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(centre.X, centre.Y) == ColorToRGB(clRed); });
  EXPECT_EQ(shot.At(centre.X, centre.Y), ColorToRGB(clRed));
  b->OnGetDrawParams =
      TcxButtonGetDrawParamsEvent([](TcxCustomButton*, TcxButtonState, TColor& AColor, TFont*) { AColor = clYellow; });
  // The handler is asked while the button paints, so a repaint is needed before its yellow can
  // show. Yellow instead of the red set above means that the handler has the last word over the
  // button's own colours.
  b->Invalidate();
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(centre.X, centre.Y) == ColorToRGB(clYellow); });
  EXPECT_EQ(shot.At(centre.X, centre.Y), ColorToRGB(clYellow));
}

INSTANTIATE_TEST_SUITE_P(Looks, ButtonLooks,
                         ::testing::Values(LookCase{lfStandard, false, false}, LookCase{lfFlat, false, false},
                                           LookCase{lfUltraFlat, false, false}, LookCase{lfOffice11, false, false},
                                           LookCase{lfStandard, true, true}));

}  // namespace

namespace {

TEST_F(Buttons, AnActionGivesItsImageToAnEmptyGlyph) {
  auto* images = new TImageList(form);
  TOwned<TBitmap> red(Cells({clRed}));
  // White is the mask, so the image keeps the red square and has a transparent border of 2 pixels.
  images->AddMasked(red.get(), clWhite);
  auto* list = new TActionList(form);
  list->SetImages(images);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetImageIndex(0);
  TcxButton* b = NewButton();
  b->SetAction(action);
  ASSERT_EQ(b->Glyph()->Width(), 16);
  EXPECT_EQ(b->Glyph()->Canvas()->Pixels(8, 8), ColorToRGB(clRed));
  // The glyph copied from the list has its transparent pixels filled with fuchsia, not the white
  // of the source, so that colour is what marks them in the button's bitmap.
  EXPECT_EQ(b->Glyph()->Canvas()->Pixels(0, 0), ColorToRGB(clFuchsia));
  // Freeing the images leaves the list without them.
  images->Free();
  EXPECT_EQ(list->Images(), nullptr);
}

}  // namespace
