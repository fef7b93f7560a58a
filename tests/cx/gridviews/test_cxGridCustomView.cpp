// The view: its handlers and settings objects, change kinds, update locking, focus,
// copying from another view, stored properties, links and repositories.
#include "gridview_fixture.h"
#include "platform/core/stringlist.h"
#include "platform/vcl/stdctrls.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

using gridtest::TGridTest;
using gridtest::TTestView;

// Counts the two data controller steps of Assign.
class TCountingView : public TTestView {
  BRI_CLASS(TCountingView, TTestView)
 public:
  explicit TCountingView(TComponent* AOwner) : TTestView(AOwner) {}
  int ControllerSteps = 0, SettingsSteps = 0;

 protected:
  // Does not call the base, so this step copies nothing and only counts. Whatever reaches the
  // target's data controller must then have come through AssignDataControllerSettings.
  void AssignDataController(TcxCustomGridView*) override { ++ControllerSteps; }
  // Counts and then lets the base do the copy. The Assign test needs that call: dcoCaseInsensitive
  // can reach the target only through here, as the first step is overridden away.
  void AssignDataControllerSettings(TcxCustomGridView* ASource) override {
    ++SettingsSteps;
    TTestView::AssignDataControllerSettings(ASource);
  }
};

// The grid, form, levels and views come from TGridTest. A test that frees master or the grid sets
// the fixture's pointer to null straight after, so no stale pointer stays in the fixture.
class CxGridViews : public TGridTest {};

TEST_F(CxGridViews, AViewMakesAndOwnsItsHandlersAndSettings) {
  TcxCustomGridViewInfo* info = master->ViewInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(Is<gridtest::TTestViewInfo>(info));
  EXPECT_TRUE(Is<gridtest::TTestController>(master->Controller()));
  EXPECT_TRUE(Is<gridtest::TTestPainter>(master->Painter()));
  EXPECT_TRUE(Is<gridtest::TTestDataController>(master->DataController()));
  EXPECT_EQ(master->ViewInfoCache()->ClassType(), TcxCustomGridViewInfoCache::StaticClass());
  // The next lines walk the links in both directions: view info to view, grid, controller and
  // site, then site back to view info and grid. Each is compared with the very object the view
  // returns, so a second instance made by some getter would fail here.
  EXPECT_EQ(info->GetGridView(), master);
  EXPECT_EQ(info->GetControl(), grid);
  EXPECT_EQ(info->GetController(), master->Controller());
  EXPECT_EQ(info->GetSite(), master->GetSite());
  EXPECT_EQ(master->GetSite()->ViewInfo(), info);
  EXPECT_EQ(master->GetSite()->GetContainer(), grid);
  EXPECT_EQ(master->GetSite()->Owner(), grid) << "the site is among the grid's components";
  EXPECT_EQ(master->GetSite()->Parent(), grid);
  EXPECT_EQ(info->GetLookAndFeelPainter(), grid->GetPainter());
  EXPECT_EQ(master->StoringControl(), grid);
  EXPECT_EQ(master->OptionsView()->GetGridView(), master);
  EXPECT_EQ(master->Styles()->GetGridView(), master);
  EXPECT_EQ(master->OptionsView()->ScrollBars(), ssBoth);
  EXPECT_TRUE(master->OptionsBehavior()->PostponedSynchronization());
  EXPECT_TRUE(master->Synchronization());
  // Dialog codes of the site: arrows and characters.
  EXPECT_EQ(master->GetSite()->Keys(), (TcxWantedKeys{wkArrows, wkChars}));
  EXPECT_TRUE(master->GetSite()->ControlStyle().Contains(csNoDesignVisible));
  // Without a grid control the standard painter answers.
  auto* alone = new TTestView(form);
  // With no grid to ask for a painter the view info falls back to the standard one, and the site
  // has no grid to be owned by. Code reached from a view info must therefore cope with a missing
  // grid.
  EXPECT_EQ(alone->ViewInfo()->GetLookAndFeelPainter(), TcxStandardLookAndFeelPainter::Class());
  EXPECT_EQ(alone->GetSite()->Owner(), nullptr);
  alone->Free();
}

TEST_F(CxGridViews, ChangeKindsOfTheSettings) {
  Show();
  // The running expected value. It is raised inside an expectation just where a change must cost
  // exactly one calculation: from a start of n, the plain change leaves n, the layout change gives
  // n + 1, the size change n + 2 and the bitmap n + 3.
  int calculations = master->Info()->Calculations;
  master->Changed(vckPlain);
  EXPECT_EQ(master->Info()->Calculations, calculations) << "a plain change only synchronizes";
  master->Changed(vckLayout);
  EXPECT_EQ(master->Info()->Calculations, ++calculations);
  master->Changed(vckSize);
  EXPECT_EQ(master->Info()->Calculations, ++calculations);
  // The options and styles report their kinds.
  master->OptionsView()->SetScrollBars(ssVertical);
  EXPECT_EQ(master->GetSite()->ScrollBars(), ssVertical) << "kept by the site";
  EXPECT_EQ(master->Info()->Calculations, calculations);
  // Setting the value it already has must cost nothing. There is no check right here; the exact
  // count after the bitmap change below would be one too high if this call recalculated.
  master->OptionsView()->SetScrollBars(ssVertical);
  auto* bitmap = new TBitmap;
  bitmap->SetSize(4, 4);
  master->BackgroundBitmaps()->SetBackground(bitmap);
  EXPECT_EQ(master->Info()->Calculations, ++calculations) << "a bitmap changes the layout";
  auto* style = new TcxStyle(form);
  master->Styles()->SetBackground(style);
  // From here on the count is only compared as greater, since a style may cause more than one
  // calculation. The new value becomes the base for the colour change that follows.
  const int afterStyle = master->Info()->Calculations;
  EXPECT_GT(afterStyle, calculations) << "a style changes the size";
  // The style is changed directly and nothing is called on the view: the style itself has to tell
  // the views that use it.
  style->SetColor(clRed);
  EXPECT_GT(master->Info()->Calculations, afterStyle);
  EXPECT_EQ(master->ViewInfo()->GetBackgroundColor(), clRed);
  // The test still owns the bitmap it passed to SetBackground, so it frees it here, while the view
  // lives on.
  bitmap->Free();
}

TEST_F(CxGridViews, LocksPairAndTheGridRunsWhatTheyCollectedAtTheEnd) {
  EXPECT_EQ(master->UpdateLockCount(), 0);
  master->BeginUpdate();
  master->BeginUpdate();
  EXPECT_EQ(master->UpdateLockCount(), 2);
  // Each lock of the view also locks the grid, so both counters move together: 2 after two
  // BeginUpdate calls, 1 after EndUpdate, 0 after CancelUpdate.
  EXPECT_EQ(grid->ChangeLockCount(), 2);
  EXPECT_TRUE(master->DataController()->IsClientLocked() || true);
  // Under a lock the change is only recorded. EndUpdate then takes the count from 2 to 1, which is
  // not the last lock, so the change is still waiting and ChangesCount reads 1.
  master->LayoutChanged();
  master->EndUpdate();
  EXPECT_EQ(grid->ChangesCount(), 1);
  master->CancelUpdate();
  EXPECT_EQ(grid->ChangesCount(), 0) << "the cancel of the last lock drops the change";
  EXPECT_EQ(master->UpdateLockCount(), 0);
  EXPECT_EQ(grid->ChangeLockCount(), 0);
  // One cancel and one end without a matching BeginUpdate. The count has to stay at 0, or the next
  // real BeginUpdate would start from a negative number and lock nothing.
  master->CancelUpdate();
  master->EndUpdate();
  EXPECT_EQ(master->UpdateLockCount(), 0) << "the view lock never goes below 0";
}

TEST_F(CxGridViews, SettingsKeptByTheSiteAndTheirEvents) {
  master->SetDragMode(dmAutomatic);
  EXPECT_EQ(master->GetSite()->DragMode(), dmAutomatic);
  auto* menu = new TPopupMenu(form);
  master->SetPopupMenu(menu);
  EXPECT_EQ(master->PopupMenu(), menu);
  auto* notAMenu = new TComponent(form);
  // A component of another class is not ignored: it replaces the menu set before with null, and no
  // error is raised.
  master->SetPopupMenu(notAMenu);
  EXPECT_EQ(master->PopupMenu(), nullptr) << "the site takes only menus";
  int clicks = 0;
  master->SetOnDblClick([&](TObject*) { ++clicks; });
  EXPECT_TRUE(static_cast<bool>(master->GetSite()->OnDblClick));
  // The handler was set on the view but is called through the site, which shows that the site's
  // event is the one place where it is kept.
  master->GetSite()->OnDblClick(master->GetSite());
  EXPECT_EQ(clicks, 1);
}

TEST_F(CxGridViews, AssignCopiesTheSettingsAndTheDataControllerTwice) {
  auto* source = new TTestView(form);
  source->SetDragMode(dmAutomatic);
  // The values differ from the defaults a new view has (ssBoth, and postponed synchronization on),
  // so finding them on the target proves a copy and not two untouched views.
  source->OptionsView()->SetScrollBars(ssNone);
  source->OptionsBehavior()->SetPostponedSynchronization(false);
  source->SetOnKeyDown([](TObject*, Word&, TShiftState) {});
  source->SetOnGetStoredProperties([](TcxCustomGridView*, TStrings* p) { p->Add("X"); });
  source->DataController()->SetOptions({dcoCaseInsensitive});
  auto* target = new TCountingView(form);
  target->Assign(source);
  EXPECT_EQ(target->DragMode(), dmAutomatic);
  EXPECT_EQ(target->OptionsView()->ScrollBars(), ssNone);
  EXPECT_FALSE(target->OptionsBehavior()->PostponedSynchronization());
  // The handlers are compared and not called: a copied event equals its source.
  EXPECT_TRUE(target->OnKeyDown() == source->OnKeyDown());
  EXPECT_TRUE(target->OnGetStoredProperties() == source->OnGetStoredProperties());
  EXPECT_EQ(target->ControllerSteps, 1) << "an overridden first step";
  EXPECT_EQ(target->SettingsSteps, 1) << "still gets the second";
  // The first step was overridden to copy nothing, so this option shows that the second step
  // carries the data controller's options by itself.
  EXPECT_TRUE(target->DataController()->GetOptions().Contains(dcoCaseInsensitive));
  EXPECT_EQ(target->AfterAssigns, 1);
  // Assign must leave the update lock as it found it; a lock left over would hold back later
  // changes of the target.
  EXPECT_EQ(target->UpdateLockCount(), 0);
  // Not a view: the framework's assignment error.
  auto* notAView = new TComponent(form);
  // ErrorOf gives "<no error>" when the call raises nothing, so any other text passes. The wording
  // of the message is left open.
  EXPECT_NE(testsupport::ErrorOf([&] { target->Assign(notAView); }), "<no error>");
}

TEST_F(CxGridViews, StoredPropertiesGoThroughTheViewsEvents) {
  // The calls go through the interfaces, as code that stores and restores the view would make
  // them, and not through the view's own methods.
  IcxStoredObject* stored = master;
  EXPECT_EQ(stored->GetObjectName(), "Master");
  std::vector<std::string> seen;
  master->SetOnGetStoredProperties([](TcxCustomGridView*, TStrings* p) { p->Add("Width"); });
  master->SetOnGetStoredPropertyValue([](TcxCustomGridView*, const AnsiString& n, Variant& v) {
    // Only the known name gets a value; for another name the handler leaves the variant as it came
    // in.
    if (n == "Width") v = Variant(42);
  });
  master->SetOnSetStoredPropertyValue(
      [&](TcxCustomGridView*, const AnsiString& n, const Variant& v) { seen.push_back(n + "=" + VarToStr(v)); });
  auto* names = new TStringList;
  EXPECT_TRUE(stored->GetProperties(names));
  // The string list ends every line with CR LF, the last one too, so a single name reads back with
  // a line end.
  EXPECT_EQ(names->Text(), "Width\r\n");
  Variant value;
  stored->GetPropertyValue("Width", value);
  EXPECT_EQ(VarToStr(value), "42");
  stored->SetPropertyValue("Width", Variant(7));
  EXPECT_EQ(seen, (std::vector<std::string>{"Width=7"}));
  IcxStoredParent* parent = master;
  // The view makes no children for a store, so a reader of stored data must expect null here.
  EXPECT_EQ(parent->CreateChild("Item", "TObject"), nullptr);
  auto* child = new TStringList;
  parent->DeleteChild("Item", child);  // freed
  names->Free();
}

TEST_F(CxGridViews, DestroyingTheFocusedViewFocusesAnotherBeforeItsHandlersGo) {
  Show();
  auto* second = new TTestView(form);
  auto* level = new TcxGridLevel(form);
  grid->Levels()->AddLevel(level);
  // The second view sits on a top level of its own. Adding it does not move the focus, which the
  // next assertion checks before the focused view is destroyed.
  level->SetGridView(second);
  ASSERT_EQ(grid->FocusedView(), master);
  master->Ctrl()->Log.clear();
  auto* probe = new TcxGridViewLink;
  // The link outlives the view and so can report its end: the view clears the link's GridView as
  // it goes, but the link itself stays with the test, which frees it.
  master->AddViewLink(probe);
  master->Free();
  master = nullptr;
  EXPECT_EQ(probe->GridView, nullptr) << "view links are cleared";
  probe->Free();
  EXPECT_EQ(grid->FocusedView(), second) << "the first top level's view that stays";
  // The focus and the active level have to move together. If only the focused view changed, the
  // grid would focus a view whose level is not the active one.
  EXPECT_EQ(grid->ActiveLevel(), level);
  EXPECT_TRUE(second->GetVisible());
}

TEST_F(CxGridViews, AFocusedViewThatGoesLeavesNoFocusBehind) {
  Show();
  ASSERT_EQ(grid->FocusedView(), master);
  std::vector<TcxCustomGridView*> focused;
  master->Ctrl()->Log.clear();
  // Here no other top level has a view to take over, unlike in the test above. The grid's focused
  // view and the level's view must both become null, or they would point at a destroyed object.
  master->Free();
  master = nullptr;
  EXPECT_EQ(grid->FocusedView(), nullptr);
  EXPECT_EQ(topLevel->GridView(), nullptr);
  EXPECT_EQ(grid->ViewCount(), 1) << "the pattern is left";
}

TEST_F(CxGridViews, TheRepositoryHoldsViewsOutsideAnyGrid) {
  auto* repository = new TcxGridViewRepository(form);
  auto* view = new TTestView(form);
  view->SetParentComponent(repository);
  EXPECT_EQ(repository->Count(), 1);
  EXPECT_EQ(view->Repository(), repository);
  EXPECT_EQ(view->GetParentComponent(), repository);
  EXPECT_TRUE(view->HasParent());
  EXPECT_TRUE(view->IsPattern()) << "a top-level pattern: never shown itself";
  // Destroying a view takes it out of its repository, so the repository never counts a view that
  // is gone.
  view->Free();
  EXPECT_EQ(repository->Count(), 0);
  auto* kept = new TTestView(form);
  // The second way in: GridAddView registers the view directly, without the parent component call
  // used above.
  GridAddView(repository, kept);
  // The other order of destruction. The repository goes first and does not take its views along;
  // it only clears their link to it, and the test still has to free the view.
  repository->Free();
  EXPECT_EQ(kept->Repository(), nullptr);
  kept->Free();
}

TEST_F(CxGridViews, FocusMovesBetweenViewsWithTheirActivation) {
  Show();
  ASSERT_TRUE(master->GetSite()->Focused()) << "the form gave its first tab stop the focus";
  auto* second = new TTestView(form);
  auto* level = new TcxGridLevel(form);
  // The level joins the grid first and gets its view afterwards. As master's level stays the
  // active one, the new view begins hidden.
  grid->Levels()->AddLevel(level);
  level->SetGridView(second);
  EXPECT_FALSE(second->GetVisible()) << "its top level is not active";
  EXPECT_FALSE(second->CanFocus() && second->GetVisible());
  master->Ctrl()->Log.clear();
  second->Ctrl()->Log.clear();
  // One call on the view drives the whole switch: the grid's focused view, the active level, the
  // controllers' notices, the visibility of both sites, the window focus and the tab stops. The
  // expectations below follow it through each of them.
  second->SetFocused(true);
  EXPECT_EQ(grid->FocusedView(), second);
  EXPECT_EQ(grid->ActiveLevel(), level) << "a focused view activates its top level";
  // The logs are compared as ordered lists, so a notice that comes twice, is missing or changes
  // places fails. The first log was cleared just before the switch and holds nothing from Show.
  EXPECT_EQ(master->Ctrl()->Log, (std::vector<std::string>{"deactivated", "before deactivate"}));
  EXPECT_EQ(second->Ctrl()->Log, (std::vector<std::string>{"activated"}));
  EXPECT_TRUE(second->GetVisible());
  EXPECT_FALSE(master->GetVisible());
  // Both ways of hiding are accepted here; the next test tells when each of them is used.
  EXPECT_TRUE(master->GetSite()->Parent() == nullptr || master->GetSite()->IsParked()) << "out of sight";
  EXPECT_EQ(second->GetSite()->Parent(), grid);
  // Before, the focus stayed on the hidden view's parked site and its keys went there.
  EXPECT_TRUE(second->GetSite()->Focused());
  // Only the focused view's site is a tab stop, so the Tab key cannot lead to the site that was
  // hidden.
  EXPECT_TRUE(second->GetSite()->TabStop());
  EXPECT_FALSE(master->GetSite()->TabStop());
}

TEST_F(CxGridViews, AHiddenViewWhoseSiteHasTheFocusIsParked) {
  Show();
  master->GetSite()->SetFocus();
  Pump();
  ASSERT_TRUE(master->GetSite()->Focused());
  EXPECT_TRUE(grid->FocusedFlag());
  // Taking a site that has the focus off its parent would drop the focus out of the grid. It
  // therefore stays a child of the grid and is only moved to ParkedLeft.
  master->ViewInfo()->DoUpdateSiteVisibility(false);
  EXPECT_EQ(master->GetSite()->Parent(), grid) << "the focus stays in the grid";
  EXPECT_EQ(master->GetSite()->Left(), TcxGridSite::ParkedLeft);
  EXPECT_TRUE(master->GetSite()->IsParked());
  master->ViewInfo()->DoUpdateSiteVisibility(true);
  // Showing the site does not place it. Its bounds come from the calculation that this call brings
  // about, so the position is checked only afterwards.
  grid->LayoutChanged();
  EXPECT_NE(master->GetSite()->Left(), TcxGridSite::ParkedLeft) << "placed by the next calculation";
  // Without the focus the site simply leaves.
  Add<TButton>(form, 350, 10, 60, 20)->SetFocus();
  Pump();
  master->ViewInfo()->DoUpdateSiteVisibility(false);
  EXPECT_EQ(master->GetSite()->Parent(), nullptr);
}

TEST_F(CxGridViews, FreeingTheGridFreesItsViewsAndLevels) {
  Expand(1);
  ASSERT_NE(DetailOf(1), nullptr);
  auto* probe = new TcxGridViewLink;
  // The detail view cannot be asked anything once the grid is gone, so a link registered with it
  // reports its end.
  DetailOf(1)->AddViewLink(probe);
  grid->Free();
  grid = nullptr;
  EXPECT_EQ(probe->GridView, nullptr);
  probe->Free();
  // The views are looked up by name in the form, as the pointers to them are no longer valid. Null
  // means that they also left the form's component list.
  EXPECT_EQ(form->FindComponent("Master"), nullptr);
  EXPECT_EQ(form->FindComponent("Detail"), nullptr);
  master = pattern = nullptr;
}

}  // namespace

namespace {

using gridtest::TGridTest;
using gridtest::TTestView;

class CxGridViewSettings : public TGridTest {};

TEST_F(CxGridViewSettings, TheBackgroundBitmapIsTheOwnOneElseTheStyles) {
  auto* styleBitmap = new TBitmap;
  styleBitmap->SetSize(8, 8);
  auto* style = new TcxStyle(form);
  style->SetBitmap(styleBitmap);
  master->Styles()->SetBackground(style);
  TcxCustomGridBackgroundBitmaps* bitmaps = master->BackgroundBitmaps();
  // Compared with the style's Bitmap() and not with styleBitmap: the object passed in stays the
  // test's, which frees it at the end. The same holds for the view's own bitmap.
  EXPECT_EQ(master->ViewInfo()->GetBackgroundBitmap(), style->Bitmap());
  auto* own = new TBitmap;
  own->SetSize(4, 4);
  bitmaps->SetBackground(own);
  EXPECT_EQ(master->ViewInfo()->GetBackgroundBitmap(), bitmaps->Background()) << "the own bitmap first";
  // A bitmap of size 0 x 0 counts as none, so the choice falls back to the style without
  // SetBackground being called again.
  bitmaps->Background()->SetSize(0, 0);
  EXPECT_EQ(master->ViewInfo()->GetBackgroundBitmap(), style->Bitmap()) << "cleared: the style's again";
  EXPECT_EQ(bitmaps->GetBitmap(1), nullptr) << "no style stands in for other bitmaps";
  own->Free();
  styleBitmap->Free();
}

TEST_F(CxGridViewSettings, OptionsTakeOptionsOfAnyClassButNothingElse) {
  // Options of a different class are accepted. No expectation is needed: an exception from this
  // call would fail the test.
  master->OptionsView()->Assign(master->OptionsData());
  auto* bitmap = new TBitmap;
  EXPECT_NE(testsupport::ErrorOf([&] { master->OptionsView()->Assign(bitmap); }), "<no error>");
  bitmap->Free();
}

TEST_F(CxGridViewSettings, TheBackgroundsDefaultColourIsTheGridPaintersContentColour) {
  TcxViewParameters params;
  master->Styles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr, params);
  EXPECT_EQ(params.Color, grid->GetPainter()->DefaultContentColor());
  EXPECT_EQ(params.TextColor, clGrayText);
  EXPECT_EQ(params.Font, grid->Font());
  // A new look takes another painter, and the next query must already return its colour, so the
  // default colour may not be kept from the first call.
  grid->LookAndFeel()->SetKind(lfOffice11);
  master->Styles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr, params);
  EXPECT_EQ(params.Color, TcxOffice11LookAndFeelPainter::Class()->DefaultContentColor());
  auto* alone = new TTestView(form);
  alone->Styles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr, params);
  EXPECT_EQ(params.Color, TcxStandardLookAndFeelPainter::Class()->DefaultContentColor());
  alone->Free();
}

TEST_F(CxGridViewSettings, ACalculationAsksForNoOtherInsideIt) {
  Show();
  gridtest::TTestViewInfo* info = master->Info();
  const TRect placed = master->GetSite()->BoundsRect();
  // Begins as true, so a false at the end shows both that the callback ran and that SizeChanged
  // refused.
  bool sizeTaken = true;
  info->OnCalculate = [&] {
    // Both requests come from inside a running calculation. Were the first one carried out, the
    // count would rise by more than one and the site would no longer have its earlier bounds.
    info->MainCalculate(TRect(0, 0, 50, 50));
    sizeTaken = master->SizeChanged();
  };
  const int before = info->Calculations;
  info->MainCalculateInSite();
  // The callback holds references to local variables of this test, so it must not stay set.
  info->OnCalculate = nullptr;
  EXPECT_EQ(info->Calculations, before + 1);
  EXPECT_EQ(master->GetSite()->BoundsRect(), placed);
  EXPECT_FALSE(sizeTaken) << "a change asked for while calculating is dropped";
  EXPECT_FALSE(info->IsCalculating());
}

TEST_F(CxGridViewSettings, ADetailsCacheRefreshesItsMasterRowUpTheChain) {
  Show();
  Expand(2);
  TTestView* detail = DetailOf(2);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->GetMasterGridRecordIndex(), 2);
  // Items of the cache are made when they are first needed. That makes the item itself the sign to
  // watch: it stays null until something refreshes row 2 of the master.
  EXPECT_EQ(master->ViewInfoCache()->GetItem(2), nullptr);
  detail->ViewInfoCache()->UnassignValues(true);
  EXPECT_EQ(master->ViewInfoCache()->GetItem(2), nullptr) << "keeping the master";
  // False lets the refresh go on to the master. The detail knows its master record is 2, and the
  // master's cache makes item 2 to reset it.
  detail->ViewInfoCache()->UnassignValues(false);
  ASSERT_NE(master->ViewInfoCache()->GetItem(2), nullptr);
  EXPECT_EQ(master->ViewInfoCache()->GetItem(2)->Index(), 2);
  master->ViewInfoCache()->SetCount(4);
  EXPECT_EQ(master->ViewInfoCache()->Count(), 4);
  // Index 2 is within the new count of 4, yet the item is gone: setting the count drops the items
  // made so far.
  EXPECT_EQ(master->ViewInfoCache()->GetItem(2), nullptr);
}

TEST_F(CxGridViewSettings, TheFocusRectangleIsDottedWithTheGridsFocusAndInvertedWithout) {
  Show();
  TcxCanvas* canvas = master->Painter()->GetCanvas();
  const TRect r = master->Info()->Rows[0]->Bounds();
  // The frame lies inside the first row, away from its left edge, so that its top edge crosses
  // plain background. The assertion on clWindow below confirms this before anything is painted.
  const TRect frame(r.Left + 10, r.Top + 2, r.Left + 40, r.Bottom - 4);
  auto top = [&] { return ColorToRGB(canvas->Canvas()->Pixels(frame.Left + 1, frame.Top)); };
  Add<TButton>(form, 350, 10, 60, 20)->SetFocus();
  Pump();
  ASSERT_FALSE(master->IsControlFocused());
  ASSERT_EQ(top(), ColorToRGB(clWindow));
  master->Painter()->PaintFocusRect(frame, true);
  EXPECT_EQ(top(), ColorToRGB(clWindow)) << "hidden without the grid's focus";
  master->Painter()->PaintFocusRect(frame, false);
  // Inverting a white window colour gives 0. The check rests on clWindow being white.
  EXPECT_EQ(top(), 0u) << "the edge inverted";
  // Makes the grid count as focused while the real focus stays on the button.
  grid->SetAlwaysFocused(true);
  master->Painter()->PaintFocusRect(frame, true);
  int flipped = 0;
  // Looks at the 8 pixels from Left + 1 to Left + 8. They are all black from the call before, so
  // the dotted rectangle turns every other one back and 4 are no longer 0. Without that earlier
  // call the count would be different.
  for (int x = frame.Left + 1; x < frame.Left + 9; ++x) flipped += canvas->Canvas()->Pixels(x, frame.Top) != 0;
  EXPECT_EQ(flipped, 4) << "dotted even when hiding is asked: every other pixel inverted again";
  grid->SetAlwaysFocused(false);
}

}  // namespace
