// The filter box: when it shows, what it says, where its buttons sit, what they do and
// how it looks on the headless screen.
#include "tableview_fixture.h"

#include "cx/gridviews/cxGridPopups.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using tabletest::TTableViewTest;
using tabletest::TTestItem;

// Gives each test a view with one column and three records holding 北京, 上海 and 北京, so a filter on
// 北京 leaves two rows and one on 上海 leaves one. A test hosts the view, sets up the filter and the
// box's settings, then lays the view out and reads bounds and states through the helpers. Bounds
// are in the site's client coordinates; the mouse and the screenshots need them passed through
// OnScreen first.
class FilterBox : public TTableViewTest {
 protected:
  // The view isn't hosted here, so a test can still change settings before its first layout.
  void SetUp() override {
    TTableViewTest::SetUp();
    city = view->Add("城市");
    TcxCustomDataController* data = view->DataController();
    data->SetRecordCount(3);
    const char* const cities[] = {"北京", "上海", "北京"};
    for (int i = 0; i < 3; ++i) data->SetValue(i, 0, Variant(cities[i]));
  }
  // The city goes in both as the value to compare and as the text to show, which is why the tests
  // can look for it in the caption. The condition lets records through until the filter is active.
  void FilterBy(const char* ACity) {
    city->DataBinding()->AddToFilter(nullptr, foEqual, Variant(ACity), ACity, true);
    Filter()->SetActive(true);
  }
  // A recently used filter other than the current one, which the list would offer.
  void RememberFilter(const char* ACity) {
    // The order matters: the filter has to hold the city when it is added to the recent ones, and
    // is cleared afterwards so that the next FilterBy starts from nothing. Call this before
    // setting the current filter, because it wipes that one.
    FilterBy(ACity);
    view->Filtering()->AddFilterToMRU(Filter());
    Filter()->Clear();
  }
  // Lays the view out at once, then handles the waiting messages, so that what is read next
  // belongs to the present filter and settings.
  void Recalculate() {
    Info()->MainCalculateInSite();
    Pump();
  }
  // Asked of the controller at each call rather than kept in a field, so the helpers built on it
  // always start from the view's present view info.
  TcxCustomGridTableViewInfo* Info() { return view->GetTableController()->GetViewInfo(); }
  TcxGridFilterViewInfo* Box() { return Info()->FilterViewInfo(); }
  TcxDataFilterCriteria* Filter() { return view->DataController()->Filter(); }
  TcxCustomGridFilterButtonViewInfo* Button(int AIndex) { return Box()->ButtonsViewInfo()->GetItem(AIndex); }
  TPoint Centre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }
  TPoint OnScreen(TPoint P) { return view->GetSite()->ClientToScreen(P); }
  // Only the top left corner is converted and the size is added to it, so the rectangle keeps its
  // width and height on the screen.
  TRect OnScreen(const TRect& R) {
    const TPoint tl = OnScreen(TPoint(R.Left, R.Top));
    return TRect(tl.X, tl.Y, tl.X + R.Width(), tl.Y + R.Height());
  }
  // Takes a client point, not a screen point. With no hit test there the answer is -1, which
  // equals none of the codes the tests expect, so a miss fails a comparison instead of
  // dereferencing null.
  int HitCodeAt(TPoint P) {
    TcxCustomGridHitTest* hit = Info()->GetHitTest(P);
    return hit ? hit->GetHitTestCode() : -1;
  }
  // Button passes these on as indexes, so their order has to stay that of the box's button list.
  enum { kClose, kActivate, kCustomize, kDropDown };
  TTestItem* city = nullptr;
};

// Setting 0 never shows the box, 1 shows it while there is a filter and 2 always does; the cases
// try each with and without a filter.
TEST_F(FilterBox, ShowsByItsSettingAndTheFilter) {
  struct Case {
    int setting;
    bool filtered, shown;
  };
  const std::vector<Case> cases{{0, false, false}, {0, true, false}, {1, false, false},
                                {1, true, true},   {2, false, true}, {2, true, true}};
  Host(view, 400, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << (c.filtered ? " filtered" : " empty"));
    // One view serves all the cases, so the filter of the case before has to go first: {2, false}
    // comes right after a filtered one.
    Filter()->Clear();
    if (c.filtered) FilterBy("北京");
    view->Filtering()->SetFilterBoxVisible(c.setting);
    Recalculate();
    EXPECT_EQ(Box()->GetVisible(), c.shown);
    EXPECT_EQ(Box()->Height > 0, c.shown);
    TRect records;
    Info()->GetRecordsAreaBounds(records);
    // A hidden box has height 0, so the same sum holds in both states: the records then reach down
    // to the view's bottom.
    EXPECT_EQ(records.Bottom, Info()->Bounds().Bottom - Box()->Height) << "the box sits at the bottom";
    if (!c.shown) continue;
    if (c.filtered) {
      EXPECT_EQ(Box()->Text(), Filter()->GetFilterCaption());
      EXPECT_NE(Box()->Text().find("北京"), AnsiString::npos) << Box()->Text();
    } else {
      EXPECT_EQ(Box()->Text(), "<过滤条件为空>");
    }
    // Close and activate need a filter to act on, while customize also stays for an empty one,
    // where a filter can be started.
    EXPECT_EQ(Button(kClose)->GetVisible(), c.filtered);
    EXPECT_EQ(Button(kActivate)->GetVisible(), c.filtered);
    EXPECT_TRUE(Button(kCustomize)->GetVisible());
  }
}

TEST_F(FilterBox, ButtonsSitAtBothEndsAndAnswerHitTests) {
  view->Filtering()->SetFilterBoxPosition(0);
  Host(view, 400, 200);
  // 上海 becomes the recent filter and 北京 the current one. Without a recent filter that differs from
  // the current, the drop-down button would not show and its bounds would mean nothing.
  RememberFilter("上海");
  FilterBy("北京");
  ASSERT_TRUE(view->Filtering()->HasVisibleMRUItems());
  Recalculate();
  const TRect box = Box()->Bounds();
  EXPECT_EQ(box.Top, Info()->Bounds().Top) << "at the top";
  const TRect close = Button(kClose)->Bounds(), activate = Button(kActivate)->Bounds();
  const TRect customize = Button(kCustomize)->Bounds(), dropDown = Button(kDropDown)->Bounds();
  // Four pixels separate the buttons from the box's ends and from each other. In a box starting at
  // 0, a close button 16 wide would span 4 to 20 and activate would start at 24.
  EXPECT_EQ(close.Left, box.Left + 4);
  EXPECT_EQ(close.Width(), Box()->GetLookAndFeelPainter()->GetFilterButtonExtent().cx);
  EXPECT_EQ(close.Height(), Box()->GetLookAndFeelPainter()->GetFilterButtonExtent().cy);
  EXPECT_EQ(activate.Left, close.Right + 4);
  EXPECT_EQ(activate.Width(), Box()->GetLookAndFeelPainter()->GetFilterActivateButtonExtent().cx);
  EXPECT_EQ(customize.Right, box.Right - 4);
  EXPECT_EQ(dropDown.Right, customize.Left - 4);
  // Sums of top and bottom are compared to avoid halving. The difference of 1 allows for odd
  // leftovers: a button from 3 to 17 in a box from 0 to 21 gives 20 against 21.
  for (const TRect& r : {close, activate, customize, dropDown})
    EXPECT_LE(std::abs((r.Top + r.Bottom) - (box.Top + box.Bottom)), 1) << "centred in the box";
  TRect text;
  Box()->GetTextAreaBounds(text);
  EXPECT_GE(text.Left, activate.Right + 3);
  EXPECT_LE(text.Right + 9, dropDown.Left + 9) << "the drop-down keeps its distance from the text";
  EXPECT_GE(dropDown.Left, Box()->GetTextBounds().Right + 9);
  struct Hit {
    TPoint at;
    int code;
  };
  const std::vector<Hit> hits{{Centre(close), 103},
                              {Centre(activate), 102},
                              {Centre(customize), 105},
                              {Centre(dropDown), 104},
                              {Centre(Box()->GetTextBounds()), 101}};
  for (const Hit& h : hits) EXPECT_EQ(HitCodeAt(h.at), h.code) << h.at.X << "," << h.at.Y;
  // The text hot-tracks under the mouse, and only over its letters.
  EXPECT_TRUE(Box()->GetHotTrack());
  MoveTo(OnScreen(Centre(Box()->GetTextBounds())));
  EXPECT_EQ(Box()->State(), gcsHot);
  // Two pixels inside the right end of the text's area, but beyond the short caption itself: the
  // area alone must not make the text hot.
  MoveTo(OnScreen(TPoint(text.Right - 2, Centre(box).Y)));
  EXPECT_EQ(Box()->State(), gcsNormal) << "past the text's end";
}

// FilterBy doesn't add to the recent filters, so the list has nothing to offer.
TEST_F(FilterBox, WithoutRecentFiltersThereIsNoDropDownAndTheTextDoesNotHotTrack) {
  Host(view, 400, 200);
  FilterBy("上海");
  Recalculate();
  ASSERT_TRUE(Box()->GetVisible());
  EXPECT_FALSE(Button(kDropDown)->GetVisible());
  EXPECT_FALSE(Box()->GetHotTrack());
  // A hidden button can still be asked for its bounds, but a point there must not answer with the
  // drop-down's code.
  EXPECT_NE(HitCodeAt(Centre(Button(kDropDown)->Bounds())), 104);
  // Hiding the customize button too leaves the text the room up to the margins.
  view->Filtering()->SetShowCustomizeButton(false);
  Recalculate();
  TRect text;
  Box()->GetTextAreaBounds(text);
  // Two and three pixels are kept free at the right: with contents ending at 400 the text may
  // reach 395.
  EXPECT_EQ(text.Right, Box()->GetContentBounds().Right - 2 - 3);
}

TEST_F(FilterBox, CloseClearsTheFilterAndActivateSwitchesIt) {
  Host(view, 400, 200);
  FilterBy("北京");
  Recalculate();
  ASSERT_EQ(view->DataController()->GetRowCount(), 2);
  // The button is looked up again for each click, so the point follows any new layout. Activate
  // keeps the condition and only switches it, which is why a second click brings the two rows
  // back; close empties the filter.
  Click(OnScreen(Centre(Button(kActivate)->Bounds())));
  Pump();
  EXPECT_FALSE(Filter()->Active());
  EXPECT_EQ(view->DataController()->GetRowCount(), 3) << "the inactive filter lets every record through";
  Click(OnScreen(Centre(Button(kActivate)->Bounds())));
  Pump();
  EXPECT_TRUE(Filter()->Active());
  EXPECT_EQ(view->DataController()->GetRowCount(), 2);
  Click(OnScreen(Centre(Button(kClose)->Bounds())));
  Pump();
  EXPECT_TRUE(Filter()->IsEmpty());
  EXPECT_EQ(view->DataController()->GetRowCount(), 3);
  Recalculate();
  EXPECT_FALSE(Box()->GetVisible()) << "an empty filter hides the box again";
}

TEST_F(FilterBox, PressingTheTextDropsTheRecentFiltersDownAndChoosingOneAppliesIt) {
  Host(view, 400, 200);
  RememberFilter("上海");
  FilterBy("北京");
  Recalculate();
  auto* dropDown = static_cast<TcxGridFilterDropDownButtonViewInfo*>(Button(kDropDown));
  EXPECT_FALSE(dropDown->IsDroppedDown()) << "no list before the first use";
  TcxGridFilterMRUItemsPopup* popup = nullptr;
  bool open = false;
  TcxGridCellState buttonState = gcsNormal, textState = gcsNormal;
  AnsiString offered;
  TRect owner, button, text;
  int itemHeight = 0, lineHeight = 0, clientHeight = 0, listWidth = 0, minWidth = 0;
  // The list runs its own loop while open: what the user sees and does comes as its steps.
  Script({[&] {
    // The script has to be queued before the click, since the open list holds up the code after
    // it. The step copies what it sees into locals, and the checks follow once the list has
    // closed.
    popup = view->GetTableController()->GetFilterMRUItemsPopup();
    open = popup->Visible();
    buttonState = dropDown->State();
    textState = Box()->State();
    if (popup->ListBox()->Items()->Count() == 1) offered = popup->ListBox()->Items()->Strings(0);
    dropDown->GetOwnerBounds(owner);
    button = dropDown->Bounds();
    Box()->GetTextAreaBounds(text);
    TcxGridPopupListBox* list = popup->ListBox();
    itemHeight = list->ItemHeight();
    lineHeight = list->GetInnerListBox()->Canvas()->TextHeight("Qq");
    clientHeight = list->ClientHeight();
    listWidth = list->Width();
    minWidth = owner.Width() - popup->GetHorzFrameSpace();
    // Choosing an item closes the list, so this comes after all the measuring.
    list->ItemSelected(0);
  }});
  Click(OnScreen(Centre(Box()->GetTextBounds())));
  Pump();
  EXPECT_TRUE(open);
  EXPECT_EQ(buttonState, gcsPressed);
  EXPECT_EQ(textState, gcsPressed) << "the text stays pressed with its list";
  EXPECT_NE(offered.find("上海"), AnsiString::npos) << "only the filter that is not the current one";
  EXPECT_LT(owner.Left, text.Left) << "the list's text lines up with the filter's";
  EXPECT_EQ(itemHeight, lineHeight + 4) << "two pixels above and below each recent filter";
  EXPECT_EQ(clientHeight, itemHeight) << "one row for the one filter";
  EXPECT_GE(listWidth, minWidth) << "never narrower than the box's drop-down area";
  EXPECT_EQ(owner.Right, button.Right);
  // Stays null if the step never ran; stopping here keeps the next line from using it.
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->Visible());
  EXPECT_NE(Filter()->GetFilterCaption().find("上海"), AnsiString::npos) << "the chosen filter applies";
  EXPECT_EQ(view->DataController()->GetRowCount(), 1);
  Recalculate();
  EXPECT_EQ(Button(kDropDown)->State(), gcsNormal) << "the closed list lets the button up";
  EXPECT_EQ(Box()->State(), gcsNormal);
  // This remains true after the list has closed, so it can't be used to tell whether the list is
  // open; the button's state can.
  EXPECT_TRUE(static_cast<TcxGridFilterDropDownButtonViewInfo*>(Button(kDropDown))->IsDroppedDown());
}

// Pictures: the box in its style's colour, the caption in its text colour, the buttons.
TEST_F(FilterBox, TheBoxShowsItsTextAndButtonsOnTheScreen) {
  // TColor holds blue, green, red from the high byte down. The box's parts all lie below the 0xE0
  // that counts as light and the text's above it, so only the caption is taken for ink.
  constexpr TColor kBox = 0x00806040, kText = 0x00FFFFFF;
  auto* style = new TcxStyle(owner);
  style->SetColor(kBox);
  style->SetTextColor(kText);
  view->TableStyles()->SetFilterBox(style);
  Host(view, 400, 200);
  FilterBy("北京");
  Pump();
  ASSERT_TRUE(Box()->GetVisible());
  ASSERT_GT(Box()->Height, 0) << "the filter's change laid the view out again";
  const TRect box = OnScreen(Box()->Bounds());
  const TRect text = OnScreen(Box()->GetTextBounds());
  const TRect customize = OnScreen(Button(kCustomize)->Bounds());
  const TRect close = OnScreen(Button(kClose)->Bounds());
  // In the gap left of the customize button, where no drop-down shows because there are no recent
  // filters.
  const TPoint blank(customize.Left - 6, box.Top + 2);
  const TPoint face(customize.Left + 3, customize.Top + 3);
  // The inner function keeps a reference to the shot, so it must not outlive it; both uses hand it
  // straight to InkBox.
  auto light = [](const testsupport::TScreenShot& s) { return [&s](int x, int y) { return s.Light(x, y, 0xE0); }; };
  // Waits for both the background and the caption, as a shot taken between the two would lack the
  // text.
  testsupport::TScreenShot shot = testsupport::ShotWhen([&](const testsupport::TScreenShot& s) {
    return s.At(blank.X, blank.Y) == ColorToRGB(kBox) && !IsRectEmpty(s.InkBox(text, light(s)));
  });
  EXPECT_EQ(shot.At(blank.X, blank.Y), ColorToRGB(kBox));
  EXPECT_EQ(shot.At(box.Left + 1, box.Bottom - 2), ColorToRGB(kBox));
  const TRect ink = shot.InkBox(text, light(shot));
  EXPECT_GT(ink.Width(), text.Width() / 2) << "the caption in the text colour";
  EXPECT_EQ(shot.At(face.X, face.Y), ColorToRGB(clBtnFace)) << "the customize button's face";
  EXPECT_GT(shot.DarkCount(customize), 10) << "its caption";
  std::set<TColor> closeColours;
  // More than one colour means something is drawn on the button's face; no pixel of the box's
  // colour means the face leaves no gap.
  for (TColor c : shot.Pixels(close)) closeColours.insert(c);
  EXPECT_GT(closeColours.size(), 1u) << "the close button is drawn";
  EXPECT_EQ(closeColours.count(ColorToRGB(kBox)), 0u) << "and covers its bounds";
}

}  // namespace
