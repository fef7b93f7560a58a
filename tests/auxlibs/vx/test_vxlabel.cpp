// The graphic-control bases, background providers and the simple label on the headless
// back end: effect captions, fills and bevels on screen with their pixels checked, and the
// label's sizing, blinking, accelerator and hyperlink behaviour.
#include "auxlibs/vx/vxlabel.h"
#include "auxlibs/vx/vxunits.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/shell/shellapi.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "tests/support/gui/screen.h"
#include "vx_fixture.h"

namespace {

using testsupport::ScreenRect;
using testsupport::TScreenShot;
using vxtest::VxTest;

// Compares each colour channel on its own, and each must differ by less than the tolerance. With
// 60, a red of 200 still counts as clRed (255 - 200 = 55), while 195 does not. Smoothed letter
// edges need this leeway.
bool Near(TColor a, TColor b, int tolerance = 40) {
  auto d = [](int x, int y) { return std::abs(x - y); };
  return d(GetRValue(a), GetRValue(b)) < tolerance && d(GetGValue(a), GetGValue(b)) < tolerance &&
         d(GetBValue(a), GetBValue(b)) < tolerance;
}

class VxLabelTest : public VxTest {
 protected:
  void SetUp() override {
    VxTest::SetUp();
    VxClassInit();
  }
  // A form with a white background and a large bold font.
  static TForm* PlainForm(int w = 420, int h = 300) {
    TForm* f = NewForm(40, 40, w, h);
    f->SetColor(clWhite);
    f->Font()->SetName("Arial");
    // A negative height asks for the height of the characters, without the font's internal
    // leading. Strokes this large and bold leave enough solid pixels for the ink checks.
    f->Font()->SetHeight(-40);
    f->Font()->SetStyle({fsBold});
    return f;
  }
  static TVxSimpleLabel* AddLabel(TForm* f, int x, int y, const AnsiString& caption) {
    // The form owns the label, so the tests do not free it.
    auto* l = new TVxSimpleLabel(f);
    l->SetParent(f);
    l->SetLeft(x);
    l->SetTop(y);
    l->SetCaption(caption);
    return l;
  }
};

TEST_F(VxLabelTest, ScreenshotOfEffectCaptions) {
  TForm* f = PlainForm(520, 320);
  // The captions are equal and stand 100 pixels apart, so their sizes and amounts of ink can be
  // compared without one running into the next.
  TVxSimpleLabel* plain = AddLabel(f, 10, 10, "HI");
  TVxSimpleLabel* shadow = AddLabel(f, 110, 10, "HI");
  shadow->Font3D()->SetStyle(tdShadow);
  shadow->Font3D()->SetShadowDepth(4);
  shadow->Font3D()->SetShadowColor(clRed);
  TVxSimpleLabel* sunken = AddLabel(f, 210, 10, "HI");
  sunken->SetTransparent(false);
  sunken->SetColor(clGray);
  sunken->Font3D()->SetStyle(tdSunken);
  sunken->Font3D()->SetLightDepth(2);
  sunken->Font3D()->SetLightColor(clYellow);
  TVxSimpleLabel* outline = AddLabel(f, 310, 10, "HI");
  outline->Font3D()->SetStyle(tdOutline);
  ShowActive(f);
  // Painting has to be finished before the screenshot, because the pixels are read from the
  // screen.
  Pump();

  TScreenShot shot;
  auto black = [&](int x, int y) { return Near(shot.At(x, y), clBlack, 60); };
  auto red = [&](int x, int y) { return Near(shot.At(x, y), clRed, 60); };
  // The ink box is the smallest rectangle around the pixels that the given test accepts, in screen
  // coordinates.
  const TRect plainInk = shot.InkBox(ScreenRect(plain), black);
  ASSERT_FALSE(IsRectEmpty(plainInk));
  EXPECT_GT(plainInk.Height(), 20);

  // The shadow copy lies 4 pixels right of and below the text.
  const TRect s = ScreenRect(shadow);
  // Right and bottom edges are compared because there the shadow sticks out from under the text,
  // while the text covers parts of it elsewhere. Both boxes come from the same letters, so the
  // distance between the edges is the shadow depth.
  const TRect textInk = shot.InkBox(s, black), shadowInk = shot.InkBox(s, red);
  ASSERT_FALSE(IsRectEmpty(shadowInk));
  EXPECT_EQ(shadowInk.Right - textInk.Right, 4);
  EXPECT_EQ(shadowInk.Bottom - textInk.Bottom, 4);
  EXPECT_EQ(shadow->Width(), plain->Width() + 4) << "the label grows by the shadow";

  // Sunken: the light copy 2 pixels right of and below the text, on the opaque grey.
  const TRect k = ScreenRect(sunken);
  // One pixel in from the corner is clear of the letters and shows the background fill, here
  // matched exactly.
  EXPECT_EQ(shot.At(k.Left + 1, k.Top + 1), clGray);
  const TRect lightInk = shot.InkBox(k, [&](int x, int y) { return Near(shot.At(x, y), clYellow, 60); });
  const TRect sunkInk = shot.InkBox(k, black);
  EXPECT_EQ(lightInk.Right - sunkInk.Right, 2);

  // Outlined letters are stroked, not filled: far less ink than the plain caption.
  const TRect o = ScreenRect(outline);
  const int outlineInk = shot.DarkCount(o), plainCount = shot.DarkCount(ScreenRect(plain));
  // The lower bound catches a caption that is barely drawn, the upper one a caption that is
  // filled. If the plain caption had 600 dark pixels, the outline would need more than 100 and
  // fewer than 450.
  EXPECT_GT(outlineInk, plainCount / 6);
  EXPECT_LT(outlineInk, plainCount * 3 / 4);
  const TRect ol = shot.InkBox(o, black);
  EXPECT_FALSE(black((ol.Left + ol.Right) / 2 - 8, (ol.Top + ol.Bottom) / 2)) << "inside the H's left stem";
}

TEST_F(VxLabelTest, ScreenshotOfATurnedCaption) {
  TForm* f = PlainForm();
  TOwned<TVxFxCaption> fx = MakeOwned<TVxFxCaption>();
  fx->SetAngle(90);
  TRect r;
  // Measuring sets both the rectangle and the starting position kept in the caption object, so it
  // has to run before PosY is read.
  MeasureEffectTextOnScreen("HELLO", fx.get(), 0, 0, true, false, f->Font(), r);
  EXPECT_LT(r.Width(), r.Height()) << "a turned caption is taller than wide";
  EXPECT_GT(fx->PosY(), r.Height() / 2) << "the text starts at the bottom and runs up";
  ShowActive(f);
  // Drawing on the canvas comes after the form's own painting is done, as a later paint of the
  // form would wipe it out. For the same reason nothing is pumped between drawing and the
  // screenshot.
  Pump();
  // Draw it straight onto the form's canvas.
  TCanvas* c = f->Canvas();
  c->Font()->Assign(f->Font());
  c->Font()->SetColor(clBlack);
  // The rectangle has the measured size, so the check below also shows that measuring and drawing
  // agree on where the text goes.
  DrawEffectText(c, "HELLO", fx.get(), nullptr, vesEnabled, 0, Bounds(20, 20, r.Width(), r.Height()));
  EXPECT_EQ(c->Font()->Handle() != nullptr, true);
  // Reads back the font the canvas holds after the call. Escapement is in tenths of a degree, so a
  // turned font left behind would report 900.
  LOGFONTA lf{};
  GetObjectA(c->Font()->Handle(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfEscapement, 0) << "the canvas gets its own font back";
  TScreenShot shot;
  // The canvas counts from the form's client area and the screenshot from the screen, so the
  // origin has to be converted.
  const TPoint origin = f->ClientToScreen(TPoint(20, 20));
  const TRect ink = shot.InkBox(Bounds(origin.X, origin.Y, r.Width() + 4, r.Height() + 4),
                                [&](int x, int y) { return shot.Dark(x, y); });
  ASSERT_FALSE(IsRectEmpty(ink));
  // Five letters in a row are far longer than one letter is high; turned by 90 degrees, that
  // length becomes the height.
  EXPECT_GT(ink.Height(), 2 * ink.Width());
}

TEST_F(VxLabelTest, ScreenshotOfFillsAndBevels) {
  TForm* f = PlainForm();
  ShowActive(f);
  Pump();
  TCanvas* c = f->Canvas();
  // A vertical two-colour gradient from red to blue.
  TOwned<TVxFillObject> fill = MakeOwned<TVxFillObject>();
  fill->SetStyle(sfGradient);
  fill->Gradient()->SetColor(clRed);
  fill->Gradient()->SetEndColor(clBlue);
  DrawShapeFill(c, TRect(10, 10, 110, 110), fill.get());
  // A tiled bitmap with a marked corner.
  TOwned<TBitmap> tile = MakeOwned<TBitmap>();
  // One black corner pixel on a lime tile marks where each copy begins.
  FillBitmap(tile.get(), TRect(0, 0, 10, 10), clLime);
  tile->Canvas()->SetPixels(0, 0, clBlack);
  TOwned<TVxFillObject> tiled = MakeOwned<TVxFillObject>();
  tiled->SetStyle(sfBitmap);
  tiled->SetBitmap(tile.get());
  // The area is 25 pixels square and the tile 10, so the last copies are cut in half. That makes
  // the clipping at the right edge visible.
  DrawShapeFill(c, TRect(120, 10, 145, 35), tiled.get());
  // A raised frame bevel with a border: outer raised 2, border 3 in yellow.
  TOwned<TVxBevel> bevel = MakeOwned<TVxBevel>();
  bevel->SetStyleOuter(TVxBevelStyle::bvRaised);
  bevel->SetWidthOuter(2);
  bevel->SetBorderWidth(3);
  bevel->SetBorderColor(clYellow);
  bevel->SetLightColor(clWhite);
  bevel->SetShadowColor(clNavy);
  TRect inner(200, 10, 300, 110);
  // DrawBevel shrinks the rectangle passed to it to the space left inside. The outer bevel of 2
  // and the border of 3 take 5 from each side, so 200 becomes 205 and 300 becomes 295.
  DrawBevel(c, inner, bevel.get());
  EXPECT_EQ(inner, TRect(205, 15, 295, 105));
  // An edge bevel on the left and top only.
  TOwned<TVxBevel> edge = MakeOwned<TVxBevel>();
  edge->SetMode(bmEdge);
  edge->SetEdgeStyle(etSunken);
  edge->SetBorderSides({fsLeft, fsTop});
  TRect edged(310, 10, 400, 100);
  DrawBevel(c, edged, edge.get());

  TScreenShot shot;
  // Takes the client coordinates used for drawing and looks up the matching pixel on the screen.
  auto at = [&](int x, int y) {
    const TPoint p = f->ClientToScreen(TPoint(x, y));
    return shot.At(p.X, p.Y);
  };
  EXPECT_TRUE(Near(at(50, 10), clRed, 20));
  // Right and bottom edges are exclusive: a rectangle ending at 110 has its last row at 109, where
  // the gradient must have reached its end colour.
  EXPECT_TRUE(Near(at(50, 109), clBlue, 20));
  EXPECT_GT(GetRValue(at(50, 40)), GetRValue(at(50, 80))) << "red fades downwards";
  EXPECT_EQ(at(120, 10), clBlack);
  EXPECT_EQ(at(130, 20), clBlack) << "tiles every 10 pixels";
  EXPECT_EQ(at(125, 15), clLime);
  // For the same reason column 145 is the first one outside the tiled area.
  EXPECT_EQ(at(145, 20), clWhite) << "clipped to the fill's rectangle";
  EXPECT_EQ(at(200, 10), clWhite) << "raised: light top-left";
  EXPECT_EQ(at(299, 109), clNavy) << "shadow bottom-right";
  // From the left edge at 200 the bevel covers columns 200 and 201 and the border 202 to 204.
  // Column 203 is therefore border, and 206 lies inside, where nothing is drawn.
  EXPECT_EQ(at(203, 50), clYellow) << "the border inside the bevel";
  EXPECT_EQ(at(206, 50), clWhite) << "the form beneath";
  EXPECT_NE(at(310, 50), clWhite) << "edge on the left";
  EXPECT_EQ(at(399, 50), clWhite) << "no edge on the right";
}

TEST_F(VxLabelTest, AutoSizeTransparencyAndDesignFrame) {
  TForm* f = PlainForm();
  TVxSimpleLabel* l = AddLabel(f, 10, 10, "");
  ShowActive(f);
  Pump();
  TScreenShot empty;
  EXPECT_EQ(empty.DarkCount(ScreenRect(l)), 0) << "an empty transparent label paints nothing";
  TRect measured(0, 0, 0, 0);
  MeasureEffectTextOnScreen(" ", nullptr, 0, 0, true, false, f->Font(), measured);
  EXPECT_EQ(l->Width(), measured.Width()) << "an empty caption measures one space";
  TRect amp;
  MeasureEffectTextOnScreen("&", nullptr, 0, 0, true, false, f->Font(), amp);
  // A lone ampersand only marks an accelerator and has no visible letter, so it measures like the
  // single space of an empty caption.
  EXPECT_EQ(amp, measured);

  l->SetCaption("Wide caption");
  TRect wide;
  // Measured with the label's own effect settings, so that the automatic size and the expected one
  // come from the same input.
  MeasureEffectTextOnScreen("Wide caption", l->Font3D(), 0, 0, true, false, f->Font(), wide);
  EXPECT_EQ(l->Width(), wide.Width());
  EXPECT_EQ(l->Height(), wide.Height());
  // Changing the effect alone must resize the label; the caption is not set again.
  l->Font3D()->SetStyle(tdRaisedShadow);
  EXPECT_EQ(l->Width(), wide.Width() + 2) << "light and shadow depth 1 each";

  l->SetCaption("");
  l->SetDesigning(true);
  // The label is repainted and the queue emptied, so the second screenshot shows the design state
  // and not the earlier painting.
  l->Invalidate();
  Pump();
  TScreenShot design;
  const TRect r = ScreenRect(l);
  // The first dash starts at the corner, so the pixel there is dark although the caption is empty.
  EXPECT_TRUE(design.Dark(r.Left, r.Top)) << "a dashed frame at design time";
}

TEST_F(VxLabelTest, ALabelReadFromAFormResource) {
  const char* text = R"(object F: TForm
  Left = 0
  Top = 0
  object L: TVxSimpleLabel
    Left = 10
    Top = 10
    Caption = 'link'
    Font3D.Style = tdShadow
    UseAsJump = True
  end
end
)";
  // Has to come before reading, since the reader creates the label from the class name in the
  // text.
  RegisterVxClasses();
  TOwned<TForm> f(new TForm(nullptr));
  ReadComponentFromText(f.get(), text, "label.form");
  auto* l = dynamic_cast<TVxSimpleLabel*>(f->FindComponent("L"));
  ASSERT_TRUE(l);
  // The text names UseAsJump, not JumpMode, so this value can only come from translating the one
  // into the other.
  EXPECT_EQ(l->JumpMode(), jmInternet) << "the old property makes it a jump label";
  EXPECT_EQ(l->Font3D()->Style(), tdShadow);
  // The text gives no width, so the label has to work out its size itself.
  EXPECT_GT(l->Width(), 0) << "sized once loaded";
}

// A label that docks by dragging (as its form resource says): dragged off its form it
// floats in a window of its own, dragged onto a dock site it docks there; its dock events
// fire on the way.
TEST_F(VxLabelTest, ADockingLabelFloatsAndDocksWithItsDockEvents) {
  const char* text = R"(object F: TForm
  Left = 40
  Top = 40
  Width = 420
  Height = 260
  object L: TVxSimpleLabel
    Left = 20
    Top = 20
    Caption = 'Dock me'
    DragKind = dkDock
    DragMode = dmAutomatic
  end
end
)";
  RegisterVxClasses();
  TOwned<TForm> f(new TForm(nullptr));
  ReadComponentFromText(f.get(), text, "docklabel.form");
  auto* l = dynamic_cast<TVxSimpleLabel*>(f->FindComponent("L"));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->DragKind(), dkDock);
  // The panel is added after loading. The form owns it and shows it as a dock site 150 pixels wide
  // along the right edge.
  auto* site = new TPanel(f.get());
  site->SetParent(f.get());
  site->SetAlign(alRight);
  site->SetWidth(150);
  site->SetDockSite(true);
  std::vector<std::string> events;
  l->OnStartDock = [&](TObject*, TDragDockObject*&) { events.push_back("start"); };
  // Turns the target of the drop into a word: the panel, a floating host window, or anything else,
  // which includes no target at all.
  l->OnEndDock = [&](TObject*, TObject* Target, int, int) {
    events.push_back(Target == site ? "end site" : dynamic_cast<TCustomDockForm*>(Target) ? "end host" : "end none");
  };
  ShowActive(f.get());
  // The form reaches from 40 to 460 across and from 40 to 300 down, so a drop at 700, 500 lies
  // well outside it.
  Drag(l->ClientToScreen(TPoint(5, 5)), TPoint(700, 500));
  ASSERT_TRUE(l->Floating()) << "off the form, it floats";
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end host"}));
  // The window made for the floating label takes over the label's caption.
  EXPECT_EQ(l->HostDockSite()->Caption(), "Dock me");
  events.clear();
  // The start point is worked out afresh, because the label now sits in another window at another
  // place on the screen.
  Drag(l->ClientToScreen(TPoint(5, 5)), site->ClientToScreen(TPoint(20, 20)));
  // After the drop the panel is both the dock site and the visual parent of the label, and the
  // floating host plays no further part.
  EXPECT_EQ(l->HostDockSite(), site);
  EXPECT_EQ(l->Parent(), site);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end site"}));
}

// A global because the hook is a plain function and can capture nothing. The jump test counts its
// entries from an empty list, so another test that records here has to clear it afterwards.
std::vector<std::string> g_spawned;
bool RecordSpawn(const std::vector<std::string>& argv) {
  // Keeps just the last argument, the target to be opened. Returning true reports a successful
  // start, though no program is run.
  g_spawned.push_back(argv.back());
  return true;
}
// Reports that the start failed, which puts the label on its error path.
bool FailSpawn(const std::vector<std::string>&) { return false; }

TEST_F(VxLabelTest, JumpLabelsOpenTheirTargets) {
  TForm* f = PlainForm();
  TVxSimpleLabel* l = AddLabel(f, 10, 10, "zhang@example.com");
  ShowActive(f);
  SetSpawnHook(&RecordSpawn);
  // Puts the normal hook back however the test ends, including the early return of a failed
  // assertion, so that later tests do not use this one.
  auto restore = Finally([] { SetSpawnHook(nullptr); });
  int clicks = 0;
  l->OnClick = [&](TObject*) { ++clicks; };
  l->SetJumpMode(jmInternet);
  EXPECT_EQ(l->Font()->Color(), clBlue);
  EXPECT_TRUE(l->Font()->Style().Contains(fsUnderline));
  EXPECT_EQ(l->Cursor(), -21);
  Click(CentreOf(l));
  Pump();
  ASSERT_EQ(g_spawned.size(), 1u);
  // A caption that is a mail address gets the scheme in front; the web address further down
  // already has one and passes unchanged.
  EXPECT_EQ(g_spawned[0], "mailto:zhang@example.com");
  EXPECT_EQ(clicks, 0) << "a jump label does not call OnClick";
  EXPECT_EQ(l->Font()->Color(), clPurple) << "clicked: the active colour";
  EXPECT_EQ(l->ClickCount(), 1);
  l->SetJumpMode(jmApplication);
  // Changing the mode starts afresh: the colour goes back from clicked to unclicked and the click
  // count to zero.
  EXPECT_EQ(l->Font()->Color(), clBlue);
  EXPECT_EQ(l->ClickCount(), 0);

  l->SetJump("   ");
  l->SetCaption("http://example.com/notes");
  l->SetJumpMode(jmInternet);
  // Calls the method directly, so neither the mouse nor the label's place on screen is involved.
  l->Click();
  EXPECT_EQ(g_spawned.back(), "http://example.com/notes") << "a Jump of blanks counts as empty";

  SetSpawnHook(&FailSpawn);
  l->Click();
  EXPECT_EQ(l->JumpMode(), jmNone);
  EXPECT_FALSE(l->Enabled()) << "a failed jump disables the label";

  // The failed jump switched the label off, so it has to be enabled again before the last check.
  // Leaving jump mode also takes away the link colour and the underline.
  l->SetEnabled(true);
  l->SetJumpMode(jmNone);
  EXPECT_EQ(l->Font()->Color(), clBlack);
  EXPECT_FALSE(l->Font()->Style().Contains(fsUnderline));
  l->Click();
  // Of all the clicks so far only this last one reaches OnClick, as the earlier ones were made in
  // a jump mode.
  EXPECT_EQ(clicks, 1);
}

TEST_F(VxLabelTest, TwinklingAndTheAccelerator) {
  TForm* f = PlainForm();
  TVxSimpleLabel* l = AddLabel(f, 10, 10, "&Name");
  auto* edit = new TEdit(f);
  edit->SetParent(f);
  edit->SetBounds(10, 100, 120, 24);
  auto* other = new TEdit(f);
  other->SetParent(f);
  other->SetBounds(10, 140, 120, 24);
  ShowActive(f);
  // Focus starts on the other field, so a move to the first one can be seen. It is put back there
  // before the second attempt for the same reason.
  other->SetFocus();
  Pump();
  EXPECT_EQ(f->Perform(CM_DIALOGCHAR, 'N', 0), 0) << "nothing without a focus control";
  l->SetFocusControl(edit);
  // The result 1 says that the label recognised its letter and dealt with the key; 0 leaves the
  // key to others.
  EXPECT_EQ(f->Perform(CM_DIALOGCHAR, 'N', 0), 1);
  EXPECT_TRUE(edit->Focused());
  other->SetFocus();
  edit->SetEnabled(false);
  EXPECT_EQ(f->Perform(CM_DIALOGCHAR, 'N', 0), 0) << "a control that cannot take the focus is left alone";
  EXPECT_TRUE(other->Focused());

  l->SetTwinkleVisible(200);
  l->SetTwinkleInVisible(100);
  l->SetTwinkle(true);
  ASSERT_TRUE(l->BlinkTimer());
  Pump();
  const TRect r = ScreenRect(l);
  TScreenShot on;
  EXPECT_GT(on.DarkCount(r), 0);
  // The label shows for 200 ms and hides for 100. Waiting 200 ends in the hidden phase, and 100
  // more brings the visible phase back.
  RunFor(200);
  EXPECT_FALSE(l->VisiblePhase());
  TScreenShot off;
  EXPECT_EQ(off.DarkCount(r), 0) << "the hidden phase shows nothing without a twinkle colour";
  RunFor(100);
  EXPECT_TRUE(l->VisiblePhase());
  l->SetTwinkleColor(clRed);
  // Another 200 ms reach the hidden phase again. With a twinkle colour set, the caption is then
  // drawn in that colour where before it was left out.
  RunFor(200);
  TScreenShot coloured;
  EXPECT_GT(coloured.InkBox(r, [&](int x, int y) { return Near(coloured.At(x, y), clRed, 60); }).Width(), 0);
  // Stopping has to remove the timer and also return to the visible phase; otherwise a label
  // stopped while hidden would stay blank.
  l->SetTwinkle(false);
  EXPECT_FALSE(l->BlinkTimer());
  EXPECT_TRUE(l->VisiblePhase());
}

// A provider of a background bitmap, as a form's non-visual component or as a parent.
class TProvider : public TComponent, public IVxBackground {
 public:
  // The flag decides what the provider says about having a bitmap; the bitmap itself exists either
  // way.
  explicit TProvider(TComponent* o, bool has) : TComponent(o), has_(has) { bitmap_.SetSize(4, 4); }
  TBitmap* BackgroundBitmap() override { return &bitmap_; }
  bool HasBackgroundBitmap() override { return has_; }
  bool PaintBackgroundPart(TCanvas*, const TRect&, TPoint, int) override { return false; }
  bool IsTransparent() override { return false; }
  // The large shift is a marker: it would show at once in a result if this method had been asked
  // for the offset.
  void BackgroundOffset(TPoint p, TPoint& r) override { r = TPoint(p.X + 100, p.Y + 200); }
  int BackgroundReserved1() override { return 0; }
  void BackgroundChanged() override {}
  int BackgroundReserved2() override { return 0; }
  int BackgroundReserved3() override { return 0; }
  TBitmap bitmap_;
  bool has_;
};

TEST_F(VxLabelTest, BackgroundProvidersAndTheControlBase) {
  TForm* f = PlainForm();
  auto* control = new TVxBaseGraphicControl(f);
  control->SetParent(f);
  control->SetBounds(7, 9, 30, 30);
  auto* plain = new TLabel(f);
  plain->SetParent(f);
  IVxBackground* provider = nullptr;
  // No provider component exists yet. The control on the form implements the interface too, but
  // the search passes over it.
  EXPECT_FALSE(FindFormBackgroundProvider(f, provider)) << "a control that provides is skipped";
  EXPECT_FALSE(control->HasBackgroundBitmap());
  TOwned<TCanvas> canvas = MakeOwned<TCanvas>();
  EXPECT_FALSE(control->PaintBackgroundPart(canvas.get(), TRect(0, 0, 2, 2), TPoint(0, 0), 0))
      << "nothing copied, nothing claimed";

  auto* first = new TProvider(f, true);
  auto* second = new TProvider(f, false);
  ASSERT_TRUE(FindFormBackgroundProvider(f, provider));
  // The class has two bases, so the interface pointer can differ from the object's own address.
  // The cast picks the same part that the search returned.
  EXPECT_EQ(provider, static_cast<IVxBackground*>(first));
  (void)second;
  EXPECT_EQ(ParentBackgroundBitmap(control), &first->bitmap_);
  EXPECT_TRUE(ParentHasBackgroundBitmap(control));
  EXPECT_FALSE(ParentHasBackgroundBitmap(plain)) << "a control that is no background user never uses it";
  TPoint at;
  ParentBackgroundOffset(control, TPoint(1, 2), at);
  // The control stands at 7, 9, so 1, 2 becomes 8, 11. The provider's marker shift of 100, 200
  // does not appear, so its offset is not used here.
  EXPECT_EQ(at, TPoint(8, 11)) << "moved by the control's place on the form";
  EXPECT_TRUE(control->UsesParentBackground());
  first->has_ = false;
  // The answer follows the provider's flag at the moment of asking and is not remembered from the
  // call before.
  EXPECT_FALSE(control->UsesParentBackground());

  // Bounds changes and their kinds; none while loading.
  std::vector<int> kinds;
  // The kind is 1 for a change of size, 2 for a move and 3 for both. The first call below moves
  // from 7 to 8, the second widens from 30 to 31 and the third does both. Repeating the same
  // bounds reports nothing.
  control->OnBoundsChanged = [&](TObject*, Byte k) { kinds.push_back(k); };
  control->SetBounds(8, 9, 30, 30);
  control->SetBounds(8, 9, 31, 30);
  control->SetBounds(1, 1, 5, 5);
  control->SetBounds(1, 1, 5, 5);
  control->SetState(csLoading, true);
  control->SetBounds(2, 2, 6, 6);
  control->SetState(csLoading, false);
  EXPECT_EQ(kinds, (std::vector<int>{2, 1, 3}));

  // Mouse entry and exit events, not while disabled or designed.
  int entered = 0, left = 0;
  control->OnMouseEnter = [&](TObject*) { ++entered; };
  control->OnMouseExit = [&](TObject*) { ++left; };
  control->Perform(CM_MOUSEENTER, 0, 0);
  control->Perform(CM_MOUSELEAVE, 0, 0);
  control->SetEnabled(false);
  control->Perform(CM_MOUSEENTER, 0, 0);
  control->SetEnabled(true);
  control->SetDesigning(true);
  control->Perform(CM_MOUSEENTER, 0, 0);
  control->SetDesigning(false);
  // Three entries were sent, but only the first reached a control that was enabled and not being
  // designed.
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);

  // The image list a control follows; freeing it leaves the control without one.
  auto* list = new TVxImageList(f);
  control->AssignImageList(list);
  EXPECT_EQ(list->LinkCount(), 1);
  // Freed while the control is still linked to it, so the list has to clear the control's
  // reference on its way out.
  list->Free();
  EXPECT_EQ(control->ImageList(), nullptr);

  // A transparent control that changes invalidates; an opaque one paints at once.
  ShowActive(f);
  Pump();
  control->SetTransparent(false);
  control->SetColor(clLime);
  // Counts calls to Paint and draws nothing, so the checks below are about when painting happens
  // and not about pixels.
  class TProbe : public TVxBaseGraphicControl {
   public:
    explicit TProbe(TComponent* o) : TVxBaseGraphicControl(o) {}
    int paints = 0;
    void Paint() override { ++paints; }
  };
  auto* probe = new TProbe(f);
  probe->SetParent(f);
  Pump();
  // Showing the new control may already have painted it, so the count starts only after the queue
  // has been emptied.
  probe->paints = 0;
  probe->RefreshView();
  EXPECT_EQ(probe->paints, 0) << "transparent: only invalidated";
  Pump();
  EXPECT_EQ(probe->paints, 1);
  probe->SetTransparent(false);
  // The second paint comes from the setter itself, with no pump in between.
  EXPECT_EQ(probe->paints, 2) << "opaque: painted at once";
  probe->BeginUpdate();
  probe->RefreshView();
  EXPECT_EQ(probe->paints, 2) << "not while an update is open";
  probe->EndUpdate();
  // Closing the update makes up for the refresh held back while it was open, with one paint.
  EXPECT_EQ(probe->paints, 3);
}

}  // namespace
