// The navigator buttons in a control that embeds them: the enabling rules of the fifteen
// buttons, clicks by the mouse, Prior and Next repeating on the hand-driven clock, hints,
// the buttons' settings, and the picture in each look and state.
#include "cx/editors/text/cxNavigator.h"
#include "editunits.h"
#include "navigator_fixture.h"
#include "platform/core/owned.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "tests/support/build_kind.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using testsupport::TScreenShot;

using navtest::TNavigatorData;
using navtest::TNavigatorHost;

// Plays a user at a navigator whose host reads its state from a plain data record and notes there
// which actions ran. Tests change the record, inject mouse events or move the clock, then look at
// the noted actions, the view info or a screen shot. A change in the record reaches the buttons
// only when the states are worked out again, so tests refresh or recalculate before they read
// them. Hints and repeats run on the hand-driven clock, which makes their limits exact to the
// millisecond.
TPoint Centre(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// Sets up one active form with a navigator at its natural size, bound to the fixture's own record,
// for each test.
class CxNavigator : public TEditUnitsTest {
 protected:
  void SetUp() override {
    TEditUnitsTest::SetUp();
    form = NewForm(100, 100, 500, 200);
    ShowActive(form);
    host = Add<TNavigatorHost>(form, 10, 10, 0, 0);
    host->Data = &data;
    int w = 0, h = 0;
    // Width and height go in as wishes and come back as results: from 0 by 0 the natural size
    // comes back, which the host then takes.
    host->ViewInfo()->CalculateSize(w, h);
    host->SetBounds(10, 10, w, h);
    Pump();
  }
  // The form goes first, while the record its navigator reads still exists. Themes are switched
  // off whether or not the test turned them on, so the next test starts without them.
  void TearDown() override {
    FreeAndNil(form);
    Pump();
    SetThemesEnabled(false);
    TEditUnitsTest::TearDown();
  }
  static void MoveTo(TPoint p) {
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  static void Press() {
    InjectMouseButton(VK_LBUTTON, true);
    Pump();
  }
  static void Release() {
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
  }
  // Moves the test clock, then pumps so that the timers now due are handled before the caller
  // checks anything.
  static void Wait(DWORD ms) {
    AdvanceClock(ms);
    Pump();
  }
  // A whole click at the middle of the button. The rectangle is asked for anew on each call, so a
  // changed layout is followed.
  void ClickButton(int AIndex) {
    MoveTo(Centre(host->ScreenRectOf(AIndex)));
    Press();
    Release();
    // Far from the last click, so that the next press is no double click.
    Wait(1000);
  }
  // Recalculates first, so changes made to the record since the last refresh count. The results
  // stand in button order, so an NBDI_ index picks the matching one.
  std::vector<bool> EnabledStates() {
    host->ViewInfo()->Calculate();
    std::vector<bool> result;
    for (int i = 0; i < NavigatorButtonCount; ++i) result.push_back(host->Buttons()->Buttons(i)->GetInternalEnabled());
    return result;
  }
  // Takes shots until Ready accepts one or the time is up, and returns the last shot either way,
  // so callers have to check the condition again. The deadline runs on real time, so the polling
  // itself does not move the test clock and sets off no hint or repeat.
  static TScreenShot ShotWhen(const std::function<bool(const TScreenShot&)>& Ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(2000));
    for (;;) {
      Pump();
      TScreenShot shot;
      if (Ready(shot) || std::chrono::steady_clock::now() > deadline) return shot;
    }
  }

  TForm* form = nullptr;
  TNavigatorHost* host = nullptr;
  // The host holds a pointer to this record, so it has to outlive the form.
  TNavigatorData data;
};

TEST_F(CxNavigator, EachButtonIsEnabledByItsOwnRule) {
  // First..Filter: 1 enabled, 0 disabled.
  struct Case {
    const char* name;
    std::function<void(TNavigatorData&)> set;
    // One digit per button, in index order from 0. Against the first row, the beginning clears 0
    // to 2, the end clears 3 to 5, editing clears 8 and sets 9 and 10, and a bookmark sets 13.
    const char* expected;
  } cases[] = {
      {"in the middle, browsing", [](TNavigatorData&) {}, "111111111001101"},
      {"at the beginning", [](TNavigatorData& d) { d.Bof = true; }, "000111111001101"},
      {"at the end", [](TNavigatorData& d) { d.Eof = true; }, "111000111001101"},
      {"editing", [](TNavigatorData& d) { d.Editing = true; }, "111111110111101"},
      {"read-only", [](TNavigatorData& d) { d.Editable = d.Insertable = d.Deletable = false; }, "111111000001101"},
      {"read-only while editing",
       [](TNavigatorData& d) {
         // Only Editable is cleared, so unlike in the read-only row positions 6 and 7 stay 1.
         d.Editable = false;
         d.Editing = true;
       },
       "111111110001101"},
      {"with a bookmark", [](TNavigatorData& d) { d.Bookmark = true; }, "111111111001111"},
      {"inactive",
       [](TNavigatorData& d) {
         // The bookmark is set as well, to show that an inactive record turns position 13 off all
         // the same.
         d.Active = false;
         d.Bookmark = true;
       },
       "000000000000001"},
  };
  for (const Case& c : cases) {
    // Overwrites the record in place: no case inherits from the one before, and the host's pointer
    // stays valid.
    data = TNavigatorData();
    c.set(data);
    std::string got;
    for (bool e : EnabledStates()) got += e ? '1' : '0';
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // Without a record the navigator must still calculate, with each button off.
  host->Data = nullptr;
  EXPECT_EQ(EnabledStates(), std::vector<bool>(NavigatorButtonCount, false)) << "no data";
  host->Data = &data;
  data = TNavigatorData();
  host->SetEnabled(false);
  EXPECT_EQ(EnabledStates(), std::vector<bool>(NavigatorButtonCount, false)) << "a disabled control";
  host->SetEnabled(true);
  // The record is fresh and the control enabled again, so only the button's own switch can turn it
  // off here.
  host->Buttons()->Delete()->SetEnabled(false);
  EXPECT_FALSE(EnabledStates()[NBDI_DELETE]) << "a button switched off stays off";
}

TEST_F(CxNavigator, ClickingEachButtonRunsItsActionAndRefreshesTheStates) {
  // Without a bookmark the button at position 13 would be disabled and its click would add no
  // action.
  data.Bookmark = true;
  for (int i = 0; i < NavigatorButtonCount; ++i) {
    // Post and Cancel work only while editing, so editing is on just for these two; this relies on
    // Cancel following Post directly.
    if (i == NBDI_POST) data.Editing = true;
    if (i == NBDI_CANCEL + 1) data.Editing = false;
    ClickButton(i);
  }
  std::vector<int> expected;
  for (int i = 0; i < NavigatorButtonCount; ++i) expected.push_back(i);
  EXPECT_EQ(data.Actions, expected);

  // A state change reaches the picture through the owner's refresh.
  data.Actions.clear();
  data.Eof = true;
  // The record changed behind the navigator's back; this call is what makes it work the states out
  // again.
  host->RefreshNavigatorButtons();
  EXPECT_FALSE(host->ViewInfo()->FindButton(host->Buttons()->Next())->Enabled);
  ClickButton(NBDI_NEXT);
  EXPECT_TRUE(data.Actions.empty()) << "a disabled button does nothing";
}

TEST_F(CxNavigator, AnOwnClickHandlerOrTheButtonsHandlerMayTakeTheClick) {
  std::vector<int> seen;
  host->Buttons()->SetOnButtonClick([&](TObject*, int AIndex, bool& ADone) {
    seen.push_back(AIndex);
    // Done is set for Last alone, so both clicks are seen but only First runs its action.
    ADone = AIndex == NBDI_LAST;
  });
  ClickButton(NBDI_LAST);
  ClickButton(NBDI_FIRST);
  EXPECT_EQ(seen, (std::vector<int>{NBDI_LAST, NBDI_FIRST}));
  EXPECT_EQ(data.Actions, std::vector<int>{NBDI_FIRST}) << "a handler that is done stops the action";
  int own = 0;
  host->Buttons()->Refresh()->SetOnClick([&](TObject* Sender) {
    EXPECT_EQ(Sender, host->Buttons()->Refresh());
    ++own;
  });
  ClickButton(NBDI_REFRESH);
  EXPECT_EQ(own, 1);
  // Still 2 from the clicks on Last and First: the shared handler was not called for Refresh.
  EXPECT_EQ(seen.size(), 2u) << "the button's own handler replaces the rest";
}

TEST_F(CxNavigator, HoldingNextRepeatsAfter400ThenEvery100Milliseconds) {
  MoveTo(Centre(host->ScreenRectOf(NBDI_NEXT)));
  Press();
  EXPECT_EQ(host->ViewInfo()->PressedButton(), host->Buttons()->Next());
  // 399 and then 1 pin the first repeat to exactly 400 ms; 99 and 1 below do the same for the 100
  // ms that follow.
  Wait(399);
  EXPECT_TRUE(data.Actions.empty());
  Wait(1);
  EXPECT_EQ(data.Actions.size(), 1u) << "first repeat at 400 ms";
  Wait(99);
  EXPECT_EQ(data.Actions.size(), 1u);
  Wait(1);
  EXPECT_EQ(data.Actions.size(), 2u);
  // Three more steps of 100 ms bring the count from 2 to 5.
  for (int i = 0; i < 3; ++i) Wait(100);
  EXPECT_EQ(data.Actions.size(), 5u);
  // Off the button the repeat pauses; back on it, it goes on.
  MoveTo(Centre(host->ScreenRectOf(NBDI_LAST)));
  // The button is still held, but the mouse is over Last: 300 ms add nothing, neither for Next nor
  // for Last.
  for (int i = 0; i < 3; ++i) Wait(100);
  EXPECT_EQ(data.Actions.size(), 5u);
  MoveTo(Centre(host->ScreenRectOf(NBDI_NEXT)));
  Wait(100);
  EXPECT_EQ(data.Actions.size(), 6u);
  // Six repeats so far; the release over the button makes it 7.
  Release();
  EXPECT_EQ(data.Actions.size(), 7u) << "the release clicks once more";
  Wait(1000);
  EXPECT_EQ(data.Actions.size(), 7u) << "the repeat stopped";

  data.Actions.clear();
  MoveTo(Centre(host->ScreenRectOf(NBDI_PRIOR)));
  Press();
  // One action at 400 ms, one at 500 and one from the release make the three expected below.
  Wait(400);
  Wait(100);
  Release();
  EXPECT_EQ(data.Actions, (std::vector<int>{NBDI_PRIOR, NBDI_PRIOR, NBDI_PRIOR})) << "Prior repeats too";
}

TEST_F(CxNavigator, HoldingFirstDoesNotRepeat) {
  MoveTo(Centre(host->ScreenRectOf(NBDI_FIRST)));
  Press();
  // Well past the 400 ms after which Next would have repeated; First acts on the release alone.
  Wait(1000);
  EXPECT_TRUE(data.Actions.empty());
  Release();
  EXPECT_EQ(data.Actions, std::vector<int>{NBDI_FIRST});
}

TEST_F(CxNavigator, ReleasingAwayFromThePressedButtonTakesThePressBack) {
  // Before, the pressed button was clicked wherever the mouse was released, so a press on
  // Delete could not be cancelled.
  MoveTo(Centre(host->ScreenRectOf(NBDI_DELETE)));
  Press();
  // The mouse ends up over another enabled button, so the check covers both: neither the pressed
  // button nor the one under the mouse may act.
  MoveTo(Centre(host->ScreenRectOf(NBDI_EDIT)));
  Release();
  EXPECT_TRUE(data.Actions.empty());
  MoveTo(TPoint(form->Left() + 300, form->Top() + 150));
  // The same button is pressed again next; the pause keeps that from counting as a double click.
  Wait(1000);
  MoveTo(Centre(host->ScreenRectOf(NBDI_DELETE)));
  Press();
  MoveTo(TPoint(form->Left() + 300, form->Top() + 150));
  Release();
  EXPECT_TRUE(data.Actions.empty()) << "released outside the navigator";
  EXPECT_EQ(host->ViewInfo()->PressedButton(), nullptr);
}

TEST_F(CxNavigator, TheHintOfTheButtonUnderTheMouseShowsAfterHalfASecond) {
  MoveTo(Centre(host->ScreenRectOf(NBDI_NEXT)));
  // One millisecond short of the delay; the next step completes the 500.
  Wait(499);
  EXPECT_FALSE(host->ViewInfo()->HintShowing());
  Wait(1);
  ASSERT_TRUE(host->ViewInfo()->HintShowing());
  EXPECT_EQ(host->ViewInfo()->HintWindow()->Caption(), "下一记录");
  // Moving on to the next button changes the hint at once.
  MoveTo(Centre(host->ScreenRectOf(NBDI_LAST)));
  ASSERT_TRUE(host->ViewInfo()->HintShowing());
  EXPECT_EQ(host->ViewInfo()->HintWindow()->Caption(), "尾记录");
  MoveTo(TPoint(form->Left() + 400, form->Top() + 150));
  EXPECT_FALSE(host->ViewInfo()->HintShowing());

  // The short part of a hint of one's own; none without hints.
  host->Buttons()->Insert()->SetHint("New|Adds a record");
  host->ViewInfo()->Calculate();
  MoveTo(Centre(host->ScreenRectOf(NBDI_INSERT)));
  Wait(500);
  ASSERT_TRUE(host->ViewInfo()->HintShowing());
  EXPECT_EQ(host->ViewInfo()->HintWindow()->Caption(), "New");
  Press();
  EXPECT_FALSE(host->ViewInfo()->HintShowing()) << "a press hides the hint";
  Release();
  host->Hints = false;
  MoveTo(Centre(host->ScreenRectOf(NBDI_FIRST)));
  // Twice the usual delay, so a hint that was merely late would show up too.
  Wait(1000);
  EXPECT_FALSE(host->ViewInfo()->HintShowing());
}

TEST_F(CxNavigator, SettingsTellTheOwnerWhatChanged) {
  TcxNavigatorButton* next = host->Buttons()->Next();
  // Cleared before each step, so the list holds only what that step reported.
  host->Changes.clear();
  next->SetHint("Onward");
  next->SetHint("Onward");
  EXPECT_EQ(host->Changes, std::vector<int>{nctProperties}) << "the same hint again tells nothing";
  host->Changes.clear();
  // The baseline for both counts: hiding the button refreshes once, and disabling it while hidden
  // adds nothing to that.
  const int refreshes = host->Refreshes;
  next->SetVisible(false);
  EXPECT_EQ(host->Changes, std::vector<int>{nctLayout});
  EXPECT_EQ(host->Refreshes, refreshes + 1);
  host->Changes.clear();
  next->SetEnabled(false);
  EXPECT_EQ(host->Changes, std::vector<int>{nctEnabled});
  EXPECT_EQ(host->Refreshes, refreshes + 1) << "a hidden button needs no new layout";

  // Visible is stored only once set from outside.
  auto visibleStored = [](TcxNavigatorButton* b) {
    for (const TPropInfo& p : TcxNavigatorButton::StaticClass()->OwnProps())
      if (p.Name == "Visible") return p.Stored(b);
    return false;
  };
  EXPECT_FALSE(visibleStored(host->Buttons()->First()));
  EXPECT_TRUE(visibleStored(next));
  // The button is visible already, so it is the act of setting, not a new value, that makes the
  // property stored.
  host->Buttons()->First()->SetVisible(true);
  EXPECT_TRUE(visibleStored(host->Buttons()->First()));

  // Assign copies every button and the settings.
  TOwned<TcxNavigatorControlButtons> copy(new TcxNavigatorControlButtons(nullptr));
  host->Buttons()->SetConfirmDelete(false);
  copy->Assign(host->Buttons());
  EXPECT_FALSE(copy->ConfirmDelete());
  EXPECT_FALSE(copy->Next()->Visible());
  EXPECT_TRUE(copy->Next()->IsVisibleAssigned());
  EXPECT_EQ(copy->Next()->Hint(), "Onward");
  EXPECT_EQ(copy->Next()->GetInternalHint(), "Onward");
  // Prior has no hint of its own, so the default one is used, while Next gives the hint copied
  // from the original.
  EXPECT_EQ(copy->Prior()->GetInternalHint(), "上一记录");
}

TEST_F(CxNavigator, ImagesOfOneOwnReplaceTheDefaultOnesUntilTheyGo) {
  auto* images = new TCustomImageList(16, 16);
  TOwned<TBitmap> b(new TBitmap);
  b->SetSize(16, 16);
  images->AddMasked(b.get(), clNone);
  host->Buttons()->SetImages(images);
  // The own list counts only for a button with an image index of its own. Cancel has none and
  // keeps the default list, with its button index as the image index.
  host->Buttons()->Post()->SetImageIndex(0);
  EXPECT_EQ(host->Buttons()->Post()->GetInternalImages(), images);
  EXPECT_EQ(host->Buttons()->Post()->GetInternalImageIndex(), 0);
  EXPECT_EQ(host->Buttons()->Cancel()->GetInternalImages(), NavigatorImages()) << "no image index of its own";
  EXPECT_EQ(host->Buttons()->Cancel()->GetInternalImageIndex(), NBDI_CANCEL);
  int w = 0, h = 0;
  host->ViewInfo()->CalculateSize(w, h);
  const int refreshes = host->Refreshes;
  // The buttons still refer to the list when it is freed. They have to drop it by themselves, or
  // Images would return a dangling pointer.
  images->Free();
  EXPECT_EQ(host->Buttons()->Images(), nullptr) << "a freed list is not used";
  EXPECT_EQ(host->Buttons()->Post()->GetInternalImages(), NavigatorImages());
  // Losing the list falls back to the default images without a refresh of the navigator.
  EXPECT_EQ(host->Refreshes, refreshes);
}

TEST_F(CxNavigator, TheButtonsShareTheWidthAndAllHiddenLeaveOnlyTheOutline) {
  int w = 0, h = 0;
  host->ViewInfo()->CalculateSize(w, h);
  const int natural = w;
  EXPECT_GT(h, 11);
  // 52 extra pixels for 15 buttons are 3 whole pixels each; the 7 left over are cut from the width
  // that comes back.
  w = natural + 15 * 3 + 7;
  host->ViewInfo()->CalculateSize(w, h);
  EXPECT_EQ(w, natural + 15 * 3) << "each button grows by the same whole amount";
  host->ViewInfo()->Calculate();
  const TcxNavigatorViewInfo* vi = host->ViewInfo();
  // Each button starts where the one before it ends, so there is neither gap nor overlap.
  for (int i = 1; i < vi->ButtonCount(); ++i) EXPECT_EQ(vi->Buttons(i).Bounds.Left, vi->Buttons(i - 1).Bounds.Right);

  for (int i = 0; i < NavigatorButtonCount; ++i) host->Buttons()->Buttons(i)->SetVisible(false);
  // Both are inputs as well, so the width left from above has to be reset to ask for the natural
  // size again.
  w = h = 0;
  host->ViewInfo()->CalculateSize(w, h);
  EXPECT_EQ(host->ViewInfo()->ButtonCount(), 0);
  EXPECT_EQ(w, 0);
  // Forces a new calculation and a paint with no buttons at all, which has to pass without a
  // focused button to draw.
  host->ViewInfo()->MakeDirty();
  host->Invalidate();
  Pump();
  EXPECT_EQ(host->ViewInfo()->FocusedButton(), nullptr);
}

TEST_F(CxNavigator, TheNotifierRefreshesEveryNavigator) {
  TcxNavigatorControlNotifier notifier;
  notifier.AddNavigator(host);
  // Adding the same navigator twice keeps one entry, so a single removal below empties the list.
  notifier.AddNavigator(host);
  EXPECT_EQ(notifier.NavigatorCount(), 1);
  data.Bof = true;
  notifier.RefreshNavigators();
  EXPECT_FALSE(host->ViewInfo()->FindButton(host->Buttons()->First())->Enabled);
  notifier.RemoveNavigator(host);
  EXPECT_EQ(notifier.NavigatorCount(), 0);
  data.Bookmark = true;
  // The call goes through the navigator to the record, which gives its bookmark up.
  host->Buttons()->ReleaseBookmark();
  EXPECT_FALSE(data.Bookmark);
}

// The picture: the glyph of an enabled button in black, of a disabled one embossed; the
// face of a hot and of a pressed button in the painter's colours.
struct LookCase {
  // Appears in failure messages and, with hyphens replaced, in the name of the test.
  const char* name;
  TcxLookAndFeelKind kind;
  bool native;
};

// Runs the same stage once for each look in the list at the end.
class CxNavigatorLooks : public CxNavigator, public ::testing::WithParamInterface<LookCase> {};

TEST_P(CxNavigatorLooks, EachStateIsDrawnInTheLooksColours) {
  const LookCase& look = GetParam();
  // The native style needs themes switched on as well; the teardown switches them off again.
  if (look.native) SetThemesEnabled(true);
  host->LookAndFeel()->SetKind(look.kind);
  host->LookAndFeel()->SetNativeStyle(look.native);
  // At the end Next is disabled while First stays enabled, so a single shot shows both states.
  data.Eof = true;
  host->RefreshNavigator();
  // Keeps the mouse off the buttons, so that none is hot in the first shot.
  MoveTo(TPoint(form->Left() + 400, form->Top() + 150));
  TcxCustomLookAndFeelPainterClass painter = host->LookAndFeel()->GetPainter();
  EXPECT_EQ(painter->GetStyleNumber() == 3, look.native);

  // Normal: First's bar (image column 2) is black from row 2 to row 8 of the glyph.
  auto glyphOf = [&](int index) {
    host->ViewInfo()->Calculate();
    const TcxNavigatorButtonViewInfo* b = host->ViewInfo()->FindButton(host->Buttons()->Buttons(index));
    const TRect frame = painter->GetButtonGroupFrameWidths(host->ViewInfo()->ButtonCount(), index);
    const TRect inner(b->Bounds.Left + frame.Left, b->Bounds.Top + frame.Top, b->Bounds.Right - frame.Right - 1,
                      b->Bounds.Bottom - frame.Bottom - 1);
    TPoint o =
        host->ClientToScreen(TPoint(inner.Left + (inner.Width() - 12) / 2, inner.Top + (inner.Height() - 11) / 2));
    return o;
  };
  const TPoint first = glyphOf(NBDI_FIRST);
  TScreenShot shot = ShotWhen([&](const TScreenShot& s) { return s.At(first.X + 2, first.Y + 5) == clBlack; });
  EXPECT_EQ(shot.At(first.X + 2, first.Y + 2), clBlack) << look.name;
  EXPECT_EQ(shot.At(first.X + 2, first.Y + 8), clBlack) << look.name;
  EXPECT_NE(shot.At(first.X + 1, first.Y + 5), clBlack) << look.name << ": the transparent olive is left out";
  EXPECT_NE(shot.At(first.X + 1, first.Y + 5), TColor(0x008080)) << look.name;
  if (look.native) {
    EXPECT_NE(shot.At(first.X + 1, first.Y + 5), ColorToRGB(clBtnFace)) << "the theme's face shows round the glyph";
  }

  // Disabled (at the end Next is): no black ink, the embossed shadow instead.
  const TPoint next = glyphOf(NBDI_NEXT);
  const TRect nextGlyph(next.X, next.Y, next.X + 12, next.Y + 11);
  EXPECT_EQ(shot.DarkCount(nextGlyph, 0x20), 0) << look.name;
  EXPECT_GT(shot.InkBox(nextGlyph, [&](int x, int y) { return shot.At(x, y) == ColorToRGB(clBtnShadow); }).Width(), 0)
      << look.name;

  // Hot and pressed: the face between frame and glyph takes the state's colour.
  const TRect lastRect = host->ScreenRectOf(NBDI_FIRST);
  // Three pixels in from the left edge, level with the middle row of the glyph.
  const TPoint face(lastRect.Left + 3, first.Y + 5);
  // Taken from the shot with the mouse away, as the picture to compare the hot one with.
  const std::vector<TColor> normal = shot.Pixels(lastRect);
  MoveTo(Centre(lastRect));
  // The themed push button's hot face is its normal one but for the rim the painter draws.
  if (painter->TracksHotButtons() && !look.native) {
    shot = ShotWhen([&](const TScreenShot& s) { return s.Pixels(lastRect) != normal; });
    EXPECT_NE(shot.Pixels(lastRect), normal) << look.name << ": hot";
    EXPECT_EQ(shot.At(face.X, face.Y), ColorToRGB(painter->GetButtonFaceColor(cxbsHot))) << look.name;
  }
  // The condition is always true, so this is a single shot after a pump: the button under the
  // mouse just before the press.
  const std::vector<TColor> hot = ShotWhen([](const TScreenShot&) { return true; }).Pixels(lastRect);
  Press();
  // Pressed, the glyph moves one pixel right and down.
  shot = ShotWhen([&](const TScreenShot& s) { return s.At(first.X + 3, first.Y + 9) == clBlack; });
  EXPECT_EQ(shot.At(first.X + 3, first.Y + 9), clBlack) << look.name << ": pressed glyph";
  // Without a theme the painter names the exact face colour. The theme draws its own face, so
  // there the test asks only for a picture that differs from the one before the press.
  if (!look.native) {
    EXPECT_EQ(shot.At(face.X, face.Y), ColorToRGB(painter->GetButtonFaceColor(cxbsPressed))) << look.name;
  } else {
    EXPECT_NE(shot.Pixels(lastRect), hot) << look.name << ": pressed";
  }
  // Lets the button go, so that the injected mouse state does not carry over into the next test.
  Release();
}

INSTANTIATE_TEST_SUITE_P(Looks, CxNavigatorLooks,
                         ::testing::Values(LookCase{"flat", lfFlat, false}, LookCase{"standard", lfStandard, false},
                                           LookCase{"ultra-flat", lfUltraFlat, false},
                                           LookCase{"office11", lfOffice11, false},
                                           LookCase{"themed", lfStandard, true}),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "ultra-flat" becomes "ultra_flat".
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
