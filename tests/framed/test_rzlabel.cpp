// Labels, the hyperlink label, the separator and the shell units' start-up and exit.
#include "framed_fixture.h"

#include "framed/rzbckgnd.h"
#include "framed/rzlabel.h"
#include "framed/rzshell.h"
#include "platform/core/formres.h"
#include "platform/shell/shellapi.h"
#include "platform/vcl/extctrls.h"

namespace framedtest {
namespace {

// Checks the label, the hyperlink label and the separator by setting properties and reading back
// sizes, colours and screen pixels, and checks the counts kept by the shell start-up and exit.
// Time moves only when a test moves it: AdvanceClock passes the time and Pump lets the resulting
// messages through, so a check on a tick or a click comes after them. The hyperlink tests put
// recorders in place of program starts and message boxes. The shell test stops units that are
// already running, so it has to start them again.
TRzLabel* NewLabel(TForm* f, const char* caption) {
  auto* l = new TRzLabel(f);
  l->SetParent(f);
  l->SetBounds(10, 10, 100, 20);
  l->SetCaption(caption);
  return l;
}

TEST_F(FramedTest, LabelAngleAndRotationKeepEachOtherInStep) {
  TForm* f = NewForm();
  auto* l = NewLabel(f, "Angled");
  struct Case {
    int set, stored;
  };
  // A stored angle is brought into one full turn: -30 becomes -30 + 360 = 330, 370 becomes 370 -
  // 360 = 10, and 90 stays.
  for (Case c : {Case{-30, 330}, Case{370, 10}, Case{90, 90}}) {
    l->SetAngle(c.set);
    EXPECT_EQ(l->Angle(), c.stored) << c.set;
  }
  EXPECT_EQ(l->Rotation(), roFlat) << "a non-zero angle turns the text";
  l->SetRotation(roCurve);
  l->SetCenterPoint(cpLowerLeft);
  l->SetAngle(45);
  // Choosing roFlat resets the angle and the centre point. Both were moved off those values just
  // before, or the two checks would pass without a reset.
  l->SetRotation(roFlat);
  EXPECT_EQ(l->Angle(), 0);
  EXPECT_EQ(l->CenterPoint(), cpCenter);
  l->SetCondenseCaption(ccAtEnd);
  EXPECT_FALSE(l->AutoSize());
}

TEST_F(FramedTest, LabelSizesItselfToTextBordersAndMargin) {
  TForm* f = NewForm();
  auto* l = NewLabel(f, "Sized");
  int w = l->Width(), h = l->Height();
  l->SetTextMargin(1);  // takes effect with the next size adjustment
  l->SetBorderOuter(fsFlat);
  l->SetBorderWidth(2);
  // Each side gains 1 for the flat outer border, 2 for the border width and 1 for the margin, so
  // both dimensions grow by 2 * 4 = 8.
  EXPECT_EQ(l->Width(), w + 2 * (1 + 2 + 1));
  EXPECT_EQ(l->Height(), h + 2 * (1 + 2 + 1));
  l->SetTextStyle(tsShadow);
  l->SetBorderWidth(0);
  EXPECT_EQ(l->Width(), w + 2 * (1 + 1) + 2) << "room for the shadow";
}

TEST_F(FramedTest, LabelsBlinkTogetherOnTheSharedList) {
  TForm* f = NewForm();
  auto* a = NewLabel(f, "a");
  auto* b = NewLabel(f, "b");
  ASSERT_TRUE(BlinkingControls);
  a->Font()->SetColor(clNavy);
  a->SetBlinkColor(clRed);
  a->SetBlinking(true);
  b->SetBlinkIntervalOn(200);
  EXPECT_EQ(a->BlinkIntervalOn(), 200) << "one interval for all labels";
  EXPECT_EQ(BlinkingControls->BlinkState(), 1);
  ShowActive(f);
  AdvanceClock(500);
  Pump();
  EXPECT_EQ(BlinkingControls->BlinkState(), 0) << "the first tick switches from 1 to 0";
  EXPECT_EQ(a->CurrentColor(), clNavy);
  AdvanceClock(500);
  Pump();
  EXPECT_EQ(a->CurrentColor(), clRed);
  EXPECT_EQ(b->CurrentColor(), b->Font()->Color()) << "a label that does not blink keeps its colour";
  a->SetBlinking(false);
  EXPECT_EQ(a->CurrentColor(), clNavy) << "at once";
  // Both labels are freed here rather than left to the form, because the list goes only with the
  // last label and has to be checked after that.
  a->Free();
  b->Free();
  EXPECT_EQ(BlinkingControls, nullptr) << "the last label frees the list";
}

std::vector<std::vector<std::string>> g_spawned;
bool g_spawnWorks = true;
// Stands in for starting a program: it keeps the arguments and answers with g_spawnWorks, so a
// test can play a failed start by clearing that flag.
bool RecordSpawn(const std::vector<std::string>& argv) {
  g_spawned.push_back(argv);
  return g_spawnWorks;
}

class URLLabelTest : public FramedTest {
 protected:
  void SetUp() override {
    FramedTest::SetUp();
    // The recorded data lives outside the fixture and outlasts a test, so it has to be cleared
    // before each one.
    g_spawned.clear();
    g_spawnWorks = true;
    SetSpawnHook(&RecordSpawn);
    SetMessageBoxHandler([this](const AnsiString& Text, const AnsiString&, UINT) {
      messages.push_back(Text);
      return IDOK;
    });
  }
  void TearDown() override {
    // Without this the recorder would stay in place after the test.
    SetSpawnHook(nullptr);
    FramedTest::TearDown();
  }
  std::vector<AnsiString> messages;
};

TEST_F(URLLabelTest, HyperlinkOpensItsTargetWithTheShell) {
  TForm* f = NewForm();
  auto* l = new TRzURLLabel(f);
  l->SetParent(f);
  l->SetBounds(10, 10, 200, 20);
  l->SetCaption("http://example.org/caption");
  EXPECT_EQ(l->Cursor(), crRzHandPoint);
  EXPECT_TRUE(l->Font()->Style().Contains(fsUnderline));
  int clicks = 0;
  l->OnClick = [&](TObject*) { ++clicks; };
  ShowActive(f);
  Click(CentreOf(l));
  Pump();
  ASSERT_EQ(g_spawned.size(), 1u);
  EXPECT_EQ(g_spawned[0], (std::vector<std::string>{"xdg-open", "http://example.org/caption"}))
      << "without a URL the caption is the target";
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(l->Visited());
  EXPECT_EQ(l->Font()->Color(), 0x800080);
  l->SetURL("mailto:zhang@example.org");
  AdvanceClock(1000);  // no double click
  Click(CentreOf(l));
  Pump();
  EXPECT_EQ(g_spawned.back().back(), "mailto:zhang@example.org");
  // Spaces are no target.
  l->SetURL("   ");
  // The caption has to be blank too, since a label without a URL falls back on it.
  l->SetCaption("   ");
  AdvanceClock(1000);
  Click(CentreOf(l));
  Pump();
  EXPECT_EQ(g_spawned.size(), 2u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(URLLabelTest, HyperlinkWithNoProgramToOpenItSaysSo) {
  TForm* f = NewForm();
  auto* l = new TRzURLLabel(f);
  l->SetParent(f);
  l->SetBounds(10, 10, 200, 20);
  l->SetCaption("Home page");
  l->SetURL("https://example.org/");
  g_spawnWorks = false;
  ShowActive(f);
  Click(CentreOf(l));
  Pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "No program is set up to open \"https://example.org/\".");
  EXPECT_FALSE(l->Visited());
  // A web page that is not there: the Open With dialog does not exist here either.
  l->SetURL("missing-page.htm");
  AdvanceClock(1000);
  Click(CentreOf(l));
  Pump();
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(FramedTest, SeparatorRunsItsGradientAlongTheBar) {
  TForm* f = NewForm();
  f->SetColor(clWhite);
  auto* s = new TRzSeparator(f);
  s->SetParent(f);
  s->SetBounds(10, 10, 200, 2);
  s->SetHighlightColor(clNavy);
  EXPECT_EQ(s->Color(), clWhite) << "the parent's colour";
  ShowActive(f);
  // Takes a new shot at each call, so Pump must have let a repaint through first. The coordinates
  // are the separator's own.
  auto at = [&](int x, int y) {
    TPoint p = s->ClientToScreen(TPoint(x, y));
    return TShot().At(p.X, p.Y);
  };
  // Accepts near white, with each channel at 0xF0 or more, so the end pixels may already lie a
  // little way into the gradient.
  auto light = [](TColor c) { return (c & 0xFF) >= 0xF0 && ((c >> 8) & 0xFF) >= 0xF0 && ((c >> 16) & 0xFF) >= 0xF0; };
  EXPECT_TRUE(light(at(0, 0)) && light(at(199, 1))) << "both ends in the bar's colour";
  // The low byte of a TColor is red, 255 in white and 0 in navy, so a smaller value lies nearer
  // the highlight.
  EXPECT_GT(at(0, 0) & 0xFF, at(100, 0) & 0xFF) << "the middle is darker (navy)";
  s->SetHighlightLocation(hlUpperLeft);
  Pump();
  EXPECT_LT(at(0, 0) & 0xFF, at(199, 0) & 0xFF) << "the highlight at the left end";
  s->SetOrientation(orVertical);
  EXPECT_EQ(s->Width(), 2);
  EXPECT_EQ(s->Height(), 200);
  EXPECT_EQ(s->GradientKind(), gdHorizontalEnd);
  s->SetShowGradient(false);
  Pump();
  EXPECT_EQ(at(0, 100), clWhite);
  EXPECT_EQ(at(1, 0), clWhite);
  // Read from a form resource the orientation keeps the stored size.
  TForm* g = NewForm();
  // The stored 2 by 80 is already upright. Swapping the sides, as the change of orientation above
  // does, would turn it into 80 by 2.
  ReadComponentFromText(g, R"(object G: TForm
  object S: TRzSeparator
    Left = 0
    Top = 0
    Width = 2
    Height = 80
    Orientation = orVertical
  end
end
)",
                        "separator.form");
  auto* read = static_cast<TRzSeparator*>(g->FindComponent("S"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Width(), 2);
  EXPECT_EQ(read->Height(), 80);
  EXPECT_EQ(read->GradientKind(), gdHorizontalCenter);
}

TEST_F(FramedTest, ShellUnitsStartComAndOleAndBalanceThemAtExit) {
  // This is a reference, so the later checks see what each exit and start-up changed.
  const TRzShellUnitState& s = RzShellState();
  ASSERT_TRUE(s.Started) << "RegisterFramedClasses ran the start-up";
  RzShellExit();
  EXPECT_EQ(ComInitCount(), 0);
  EXPECT_EQ(OleInitCount(), 0);
  EXPECT_EQ(s.WorkStream, nullptr);
  // COM already started on the thread: the start-up's call answers S_FALSE and is still
  // balanced at exit.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  RzShellStartUp();
  EXPECT_TRUE(s.ComStarted);
  EXPECT_EQ(ComInitCount(), 3) << "ours, the start-up's and OLE's";
  EXPECT_EQ(s.ComCtl32Version, 0u) << "no version resources here";
  EXPECT_EQ(s.Version.dwMajorVersion, 6u);
  EXPECT_NE(s.ShellIdListFormat, 0u);
  EXPECT_EQ(s.MouseHoverTime, 400);
  EXPECT_EQ(s.KeyNames[1], "PgUp");
  EXPECT_EQ(s.DefaultShortcuts[6].Text, "F2");
  ASSERT_TRUE(s.ShellMalloc);
  RzShellExit();
  // The exit gives back two of the three counts; the one left belongs to the CoInitialize above.
  EXPECT_EQ(ComInitCount(), 1);
  CoUninitialize();
  // Leaves the units started, as the test found them.
  RzShellStartUp();
}

}  // namespace
}  // namespace framedtest
