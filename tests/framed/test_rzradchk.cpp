// Check boxes and radio buttons driven by the mouse and the keyboard, their glyphs, and the
// frame controller.
#include "framed_fixture.h"

#include "framed/rzradchk.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"

namespace framedtest {
namespace {

// Check boxes and radio buttons are put on a form, driven by injected input or by property
// changes, and checked through their state, the clicks they report and the pixels on the screen.
// TClickLog gathers the names of clicked controls in one list, which shows both the order of the
// events and that none came unasked. Pump stands between input and most checks, since a state read
// too early would be the old one. The pixel tests also place the mouse and the focus first,
// because both can change the look of a glyph.
struct TClickLog {
  std::vector<std::string> log;
  void Attach(TControl* c, const char* name) {
    // The handler keeps a pointer to this log, so the log must stay where it is for as long as the
    // control can fire.
    c->OnClick = [this, name](TObject*) { log.push_back(name); };
  }
};

TRzCheckBox* NewCheckBox(TForm* f, int x, int y, const char* caption) {
  auto* c = new TRzCheckBox(f);
  c->SetParent(f);
  // The size is only a start: the check box fits itself to its glyph and caption.
  c->SetBounds(x, y, 120, 17);
  c->SetCaption(caption);
  return c;
}

TRzRadioButton* NewRadio(TWinControl* parent, int x, int y, const char* caption) {
  // The owner is the form even for a button inside a panel; it is the parent, not the owner, that
  // decides which radio buttons exclude each other.
  auto* r = new TRzRadioButton(parent->Owner() ? parent->Owner() : parent);
  r->SetParent(parent);
  r->SetBounds(x, y, 120, 17);
  r->SetCaption(caption);
  return r;
}

TEST_F(FramedTest, CheckBoxCyclesItsStatesByClickAndSpace) {
  TForm* f = NewForm();
  auto* cb = NewCheckBox(f, 10, 10, "&Save on exit");
  TClickLog clicks;
  clicks.Attach(cb, "cb");
  ShowActive(f);
  struct Case {
    bool grayed;
    std::vector<TCheckBoxState> states;
  };
  // Without grayed the state just alternates. With it the cycle runs unchecked, grayed, checked,
  // unchecked, so the fourth step lands on grayed again.
  for (const Case& c : {Case{false, {cbChecked, cbUnchecked, cbChecked, cbUnchecked}},
                        Case{true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}}}) {
    cb->SetState(cbUnchecked);
    cb->SetAllowGrayed(c.grayed);
    // Cleared after the state is reset, so that a click fired by the reset itself would not count.
    clicks.log.clear();
    for (size_t i = 0; i < c.states.size(); ++i) {
      // The mouse and the Space key by turns.
      if (i % 2 == 0) Click(CentreOf(cb));
      else Key(VK_SPACE);
      Pump();
      EXPECT_EQ(cb->State(), c.states[i]) << "step " << i << (c.grayed ? " with grayed" : "");
    }
    EXPECT_EQ(clicks.log.size(), c.states.size()) << "every change is a click";
  }
  EXPECT_TRUE(cb->Focused());
  // The second case ended on its fourth step, so the box is grayed here, and the accelerator below
  // takes it one step further to checked.
  EXPECT_EQ(cb->Perform(BM_GETCHECK, 0, 0), cbGrayed);
  // Alt and the accelerator move it on too.
  KeyWith(VK_MENU, 'S');
  Pump();
  EXPECT_EQ(cb->State(), cbChecked);
}

TEST_F(FramedTest, CheckBoxReadOnlyIgnoresClicksAndSpaceAndEscapeCancelsSpace) {
  TForm* f = NewForm();
  auto* cb = NewCheckBox(f, 10, 10, "Read only");
  ShowActive(f);
  cb->SetReadOnly(true);
  Click(CentreOf(cb));
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(cb->State(), cbUnchecked);
  cb->SetReadOnly(false);
  // Only the press is sent, which leaves the key held so that the pressed look can be seen and
  // Escape can arrive before the release.
  InjectKey(VK_SPACE, true);
  Pump();
  EXPECT_TRUE(cb->PressedLook());
  Key(VK_ESCAPE);
  InjectKey(VK_SPACE, false);
  Pump();
  EXPECT_FALSE(cb->PressedLook());
  EXPECT_EQ(cb->State(), cbUnchecked) << "Escape took the Space back";
  // A press outside the box released inside it is no click.
  TPoint out = f->ClientToScreen(TPoint(300, 200));
  // The button goes down on the bare form, so the check box gets the release without having had
  // the press.
  InjectMouseMove(out.X, out.Y);
  InjectMouseButton(VK_LBUTTON, true);
  TPoint in = CentreOf(cb);
  InjectMouseMove(in.X, in.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(cb->State(), cbUnchecked);
}

TEST_F(FramedTest, RadioButtonsUncheckTheirSiblingsOnlyAndTabbingInChecks) {
  TForm* f = NewForm();
  auto* a = NewRadio(f, 10, 10, "a");
  auto* b = NewRadio(f, 10, 30, "b");
  auto* panel = Add<TPanel>(f, 10, 60, 200, 60);
  auto* c = NewRadio(panel, 5, 5, "c");
  auto* edit = Add<TEdit>(f, 220, 10, 100, 21);
  TClickLog clicks;
  clicks.Attach(a, "a");
  clicks.Attach(b, "b");
  clicks.Attach(c, "c");
  ShowActive(f);
  // Checking in code fires a click too, which is why "c" comes first in the log.
  c->SetChecked(true);
  Click(CentreOf(a));
  Pump();
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(c->Checked()) << "another parent's button stays checked";
  Click(CentreOf(b));
  Pump();
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->TabStop() && !a->TabStop()) << "only the checked button is a tab stop";
  EXPECT_EQ(clicks.log, (std::vector<std::string>{"c", "a", "b"})) << "unchecking fires nothing";
  b->SetChecked(true);
  EXPECT_EQ(clicks.log.size(), 3u) << "checking a checked button fires nothing";
  EXPECT_EQ(b->Perform(BM_GETCHECK, 0, 0), 1);

  // Read-only goes to all buttons of the parent; a read-only button keeps its state.
  a->SetReadOnly(true);
  EXPECT_TRUE(b->ReadOnly());
  EXPECT_FALSE(c->ReadOnly());
  // A click on a read-only button must neither check it nor uncheck b, which was the checked one.
  Click(CentreOf(a));
  Pump();
  EXPECT_FALSE(a->Checked());
  a->SetReadOnly(false);
  EXPECT_FALSE(b->ReadOnly());
  // Focus arriving by the keyboard checks the button.
  edit->SetFocus();
  // The edit took the focus first, so this is a real change of focus, with no mouse press behind
  // it.
  a->SetFocus();
  Pump();
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->Checked());
}

TEST_F(FramedTest, GlyphButtonCheckedThroughAnActionFiresNoClick) {
  TForm* f = NewForm();
  auto* cb = NewCheckBox(f, 10, 10, "Linked");
  auto* action = new TAction(f);
  int clicks = 0, executes = 0;
  action->OnExecute = [&](TObject*) { ++executes; };
  cb->OnClick = [&](TObject*) { ++clicks; };
  cb->SetAction(action);
  action->SetChecked(true);
  EXPECT_TRUE(cb->Checked());
  // Neither counter can go below zero, so a sum of zero means that both events stayed silent.
  EXPECT_EQ(clicks + executes, 0);
  EXPECT_TRUE(cb->IsCheckedLinked());
  const TPropInfo* checked = GetPropInfo(cb->ClassType(), "Checked");
  // The property must have a Stored function before it can be called on the next line. Its false
  // answer keeps Checked out of a saved form while the action supplies it.
  ASSERT_TRUE(checked && checked->Stored);
  EXPECT_FALSE(checked->Stored(cb)) << "the action supplies it";

  // The link is the checked link; it hands the action's new state on without a click.
  ASSERT_NE(cb->ActionLink(), nullptr);
  EXPECT_EQ(cb->ActionLink()->ClassType(), TRzCheckedActionLink::StaticClass());
  action->SetChecked(false);
  EXPECT_FALSE(cb->Checked());
  EXPECT_EQ(clicks + executes, 0);
  // A radio button follows its action the same way; its siblings are unchecked quietly.
  auto* r1 = new TRzRadioButton(f);
  auto* r2 = new TRzRadioButton(f);
  for (auto* r : {r1, r2}) {
    r->SetParent(f);
    r->OnClick = [&](TObject*) { ++clicks; };
  }
  r2->SetChecked(true);
  // Checking r2 in code fired a click, so the count starts again before the action is linked.
  clicks = 0;
  auto* radioAction = new TAction(f);
  r1->SetAction(radioAction);
  radioAction->SetChecked(true);
  EXPECT_TRUE(r1->Checked());
  EXPECT_FALSE(r2->Checked());
  EXPECT_EQ(clicks, 0);
  // Only a glyph button takes this link.
  auto* plain = new TButton(f);
  // The cast to TObject hides the button's type from the compiler, so the constructor has to find
  // out at run time that this is no glyph button, and throws.
  EXPECT_THROW(TRzCheckedActionLink(static_cast<TObject*>(plain)), EInvalidCast);
}

TEST_F(FramedTest, CheckBoxSizesItselfToGlyphAndCaption) {
  TForm* f = NewForm();
  auto* cb = NewCheckBox(f, 10, 10, "A caption");
  ShowActive(f);
  // The canvas must measure in the control's own font, or the expected size would belong to
  // another one.
  cb->Canvas()->SetFont(cb->Font());
  TSize t = cb->Canvas()->TextExtent("A caption");
  // The glyph is 13 wide and 6 more go to spacing: a caption 50 wide gives 69. The height is the
  // larger of 15 and the text height plus 2, so a text 16 high gives 18.
  EXPECT_EQ(cb->Width(), t.cx + 13 + 6);
  EXPECT_EQ(cb->Height(), std::max(13 + 2, t.cy + 2));
  // Glyph on the right: the right edge stays.
  int right = cb->Left() + cb->Width();
  cb->SetAlignment(taLeftJustify);
  cb->SetCaption("A much longer caption");
  EXPECT_EQ(cb->Left() + cb->Width(), right);
  // The glyph ends flush with the right edge, so it starts its own width of 13 before it.
  EXPECT_EQ(cb->GlyphRect().Left, cb->Width() - 13);
}

TEST_F(FramedTest, GlyphsOfTheHotTrackingLookAreDrawnPixelByPixel) {
  TForm* f = NewForm();
  f->SetColor(clBtnFace);
  auto* cb = NewCheckBox(f, 10, 10, "Check");
  auto* rb = NewRadio(f, 10, 40, "Radio");
  for (TRzCustomGlyphButton* b : std::vector<TRzCustomGlyphButton*>{cb, rb}) {
    b->SetHotTrack(true);
    b->SetFrameColor(clNavy);
    b->SetFillColor(clYellow);
  }
  cb->SetChecked(true);
  rb->SetChecked(true);
  auto* other = Add<TEdit>(f, 200, 10, 100, 21);
  ShowActive(f);
  // The focus goes to the edit and the mouse to an empty part of the form, so that both glyphs are
  // drawn in their plain look.
  other->SetFocus();
  MoveMouse(f->ClientToScreen(TPoint(300, 250)));
  TShot shot;
  TPoint g = cb->ClientToScreen(TPoint(cb->GlyphRect().Left, cb->GlyphRect().Top));
  EXPECT_EQ(shot.At(g.X, g.Y), clNavy) << "the outline";
  EXPECT_EQ(shot.At(g.X + 1, g.Y + 1), clYellow) << "the interior";
  // The first 1 skips the outline, the rest counts inside the box: the mark begins at (3, 5) of
  // the glyph and peaks at (9, 3), and at (9, 6) the fill shows again.
  EXPECT_EQ(shot.At(g.X + 1 + 2, g.Y + 1 + 4), ColorToRGB(clHighlight)) << "the first pixel of the mark";
  EXPECT_EQ(shot.At(g.X + 1 + 8, g.Y + 1 + 2), ColorToRGB(clHighlight)) << "the top of the mark";
  EXPECT_EQ(shot.At(g.X + 1 + 8, g.Y + 1 + 5), clYellow);
  TPoint r = rb->ClientToScreen(TPoint(rb->GlyphRect().Left, rb->GlyphRect().Top));
  EXPECT_EQ(shot.At(r.X, r.Y), ColorToRGB(clBtnFace)) << "the corner outside the circle";
  // In a glyph 13 pixels wide, numbered 0 to 12, the middle is 6, which gives the top of the
  // circle and, on both axes, its dot.
  EXPECT_EQ(shot.At(r.X + 6, r.Y), clNavy) << "the top of the circle";
  EXPECT_EQ(shot.At(r.X + 6, r.Y + 6), ColorToRGB(clHighlight)) << "the dot";
  EXPECT_EQ(shot.At(r.X + 2, r.Y + 6), clYellow);

  // Hot: the check box interior gets the highlight rim.
  MoveMouse(CentreOf(cb));
  // The hot look needs a new shot taken after the mouse has moved. The rim covers offsets 1 and 2,
  // so the pixel at 5 is still plain fill.
  TShot hot;
  EXPECT_NE(hot.At(g.X + 1, g.Y + 1), clYellow);
  EXPECT_EQ(hot.At(g.X + 5, g.Y + 5), clYellow) << "the rim is two pixels wide";
}

TEST_F(FramedTest, CheckBoxWithNineImagesShowsNoHotImage) {
  TForm* f = NewForm();
  auto* images = new TImageList(f);
  images->SetWidth(13);
  images->SetHeight(13);
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(13, 13);
  // Image n is a plain square of a colour of its own.
  auto colour = [](int n) { return static_cast<TColor>(RGB(20 * n, 255 - 20 * n, 100)); };
  auto add = [&](int n) {
    bmp->Canvas()->Brush()->SetColor(colour(n));
    bmp->Canvas()->FillRect(TRect(0, 0, 13, 13));
    images->Add(bmp.get(), nullptr);
  };
  // These are indexes 0 to 8; the hot image would be index 9, which is added only later.
  for (int n = 0; n < 9; ++n) add(n);
  auto* cb = NewCheckBox(f, 10, 10, "Images");
  cb->SetHotTrack(true);
  cb->SetCustomGlyphImages(images);
  EXPECT_TRUE(cb->UseCustomGlyphs());
  ShowActive(f);
  auto glyphPixel = [&] {
    TPoint g = cb->ClientToScreen(TPoint(cb->GlyphRect().Left + 6, cb->GlyphRect().Top + 6));
    // A new shot on each call, so the lambda sees the latest painting.
    return TShot().At(g.X, g.Y);
  };
  MoveMouse(CentreOf(cb));
  EXPECT_EQ(glyphPixel(), colour(0)) << "nine images: no hot image";
  add(9);
  cb->Invalidate();
  Pump();
  EXPECT_EQ(glyphPixel(), colour(9)) << "the tenth image is the hot one";
  cb->SetEnabled(false);
  Pump();
  // The mouse is still over the box, but being disabled wins over being hot: the unchecked box
  // shows image 6, not 9.
  EXPECT_EQ(glyphPixel(), colour(6));
}

TEST_F(FramedTest, GlyphButtonsTakeTheFrameControllersColours) {
  TForm* f = NewForm();
  auto* fc = new TRzFrameController(f);
  auto* cb = NewCheckBox(f, 10, 10, "Controlled");
  cb->SetFrameController(fc);
  EXPECT_FALSE(cb->HotTrack()) << "nothing while the controller shows no frame";
  fc->SetFrameHotTrack(true);  // makes the frame visible
  fc->SetFrameHotColor(clRed);
  fc->SetColor(clAqua);
  EXPECT_TRUE(cb->HotTrack());
  EXPECT_EQ(cb->HotTrackStyle(), htsFrame);
  EXPECT_EQ(cb->HotTrackColor(), clRed);
  EXPECT_EQ(cb->FillColor(), clAqua);
  // From here on only the frame colour is passed on. The fill colour already taken is kept, not
  // reset, so it stays aqua when the controller turns lime.
  cb->SetFrameControllerNotifications(TRzFrameControllerNotifications{fcpFrameColor});
  fc->SetColor(clLime);
  EXPECT_EQ(cb->FillColor(), clAqua) << "the colour is no longer taken";
}

}  // namespace
}  // namespace framedtest
