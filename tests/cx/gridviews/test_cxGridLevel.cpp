// Levels: the tree of views, the active top level, detail clones per master record kept in
// step with their pattern, options and tab styles.
#include "gridview_fixture.h"

#include <gtest/gtest.h>

namespace {

using gridtest::TGridTest;
using gridtest::TTestView;

// These fixtures share one tree: topLevel shows the master view, and detailLevel beneath it holds
// the pattern view. Show() brings the grid up and Expand() opens a master record, which makes a
// clone of the pattern that DetailOf() returns. The tests then change a level, the pattern or a
// clone, and check what reaches the others.
class CxGridLevels : public TGridTest {};

TEST_F(CxGridLevels, ADetailViewIsClonedPerExpandedMasterRecord) {
  Show();
  // The pattern serves only as a template: it stays invisible, and the grid shows its clones in
  // its place.
  EXPECT_TRUE(pattern->IsPattern());
  EXPECT_FALSE(pattern->GetVisible());
  EXPECT_EQ(pattern->GetCloneCount(), 0);
  Expand(0);
  // Record 1 is skipped on purpose. The second clone must report master record 2, which tells a
  // record index apart from the order in which clones were made.
  Expand(2);
  ASSERT_EQ(pattern->GetCloneCount(), 2);
  TTestView* alpha = DetailOf(0);
  TTestView* gamma = DetailOf(2);
  ASSERT_NE(alpha, nullptr);
  ASSERT_NE(gamma, nullptr);
  EXPECT_NE(alpha, gamma);
  EXPECT_EQ(alpha->GetPatternGridView(), pattern);
  EXPECT_EQ(alpha->GetMasterGridView(), master);
  EXPECT_EQ(alpha->GetMasterRecordIndex(), 0);
  EXPECT_EQ(gamma->GetMasterRecordIndex(), 2);
  EXPECT_EQ(alpha->Level(), detailLevel);
  EXPECT_TRUE(alpha->ComponentStyle().Contains(csTransient));
  // The two reads use different rows, 1 for alpha and 0 for gamma, so each clone is seen to hold
  // the rows of its own master record.
  EXPECT_EQ(alpha->DataController()->GetDisplayText(1, 0), "Alpha 2");
  EXPECT_EQ(gamma->DataController()->GetDisplayText(0, 0), "Gamma 1");
  EXPECT_TRUE(alpha->GetVisible());
  EXPECT_EQ(alpha->GetSite()->Parent(), master->GetSite());
}

}  // namespace

namespace {

using gridtest::TGridTest;
using gridtest::TTestView;

class CxGridLevelTree : public TGridTest {};

TEST_F(CxGridLevelTree, ClonesGoWithTheirMasterRecordsDetail) {
  Show();
  Expand(1);
  ASSERT_EQ(pattern->GetCloneCount(), 1);
  // The link outlives the view and drops its GridView when the view goes, so the test can see the
  // clone freed without touching a dangling pointer. The test frees the link itself afterwards.
  auto* probe = new TcxGridViewLink;
  DetailOf(1)->AddViewLink(probe);
  Expand(1, false);
  master->DataController()->ClearDetailLinkObject(1, -1);
  EXPECT_EQ(probe->GridView, nullptr) << "the clone is freed with its record's detail";
  EXPECT_EQ(pattern->GetCloneCount(), 0);
  probe->Free();
  // A clone freed by someone else leaves its record's detail, which does not free it again.
  Expand(2);
  TTestView* gamma = DetailOf(2);
  ASSERT_NE(gamma, nullptr);
  gamma->Free();
  EXPECT_EQ(pattern->GetCloneCount(), 0);
  // The record must forget the freed clone; a link object left here would lead to a second free.
  EXPECT_FALSE(master->DataController()->HasDetailLinkObject(2, 0));
}

TEST_F(CxGridLevelTree, ClonesKeepInStepWithTheirPattern) {
  Show();
  Expand(0);
  Expand(2);
  TTestView* alpha = DetailOf(0);
  TTestView* gamma = DetailOf(2);
  ASSERT_TRUE(alpha && gamma);
  pattern->OptionsView()->SetScrollBars(ssHorizontal);
  EXPECT_EQ(alpha->OptionsView()->ScrollBars(), ssHorizontal);
  EXPECT_EQ(gamma->OptionsView()->ScrollBars(), ssHorizontal);
  // A clone's own change reaches its pattern and, through it, the other clones.
  alpha->SetDragMode(dmAutomatic);
  // The change takes two hops, from alpha up to the pattern and from there down to gamma.
  EXPECT_EQ(pattern->DragMode(), dmAutomatic);
  EXPECT_EQ(gamma->DragMode(), dmAutomatic);
  // Inside a lock the pattern passes its settings on once, at the outermost end.
  pattern->BeginUpdate();
  pattern->OptionsView()->SetScrollBars(ssNone);
  EXPECT_TRUE(pattern->IsSynchronizationRequested());
  // Still the value passed on before the lock: the pattern already holds ssNone, but its clones
  // see it only after EndUpdate.
  EXPECT_EQ(alpha->OptionsView()->ScrollBars(), ssHorizontal);
  pattern->EndUpdate();
  EXPECT_FALSE(pattern->IsSynchronizationRequested());
  EXPECT_EQ(alpha->OptionsView()->ScrollBars(), ssNone);
  EXPECT_EQ(gamma->OptionsView()->ScrollBars(), ssNone);
}

TEST_F(CxGridLevelTree, SynchronizationIsThePatternsToSwitch) {
  Show();
  Expand(0);
  TTestView* alpha = DetailOf(0);
  // The master is no pattern, so the setter leaves its value alone. The same holds for the clone
  // below.
  master->SetSynchronization(false);
  EXPECT_TRUE(master->Synchronization()) << "only a pattern's setting changes";
  alpha->SetSynchronization(false);
  EXPECT_TRUE(alpha->Synchronization());
  pattern->SetSynchronization(false);
  EXPECT_FALSE(alpha->Synchronization()) << "a clone reports its pattern's";
  pattern->OptionsView()->SetScrollBars(ssVertical);
  // ssBoth is what the clone had before, so the pattern's ssVertical did not get through.
  EXPECT_EQ(alpha->OptionsView()->ScrollBars(), ssBoth);
  pattern->SetSynchronization(true);
  // The change made while synchronization was off is not lost: switching it on delivers ssVertical
  // without another setter call.
  EXPECT_EQ(alpha->OptionsView()->ScrollBars(), ssVertical) << "turned on again, the pattern passes on";
}

TEST_F(CxGridLevelTree, AnInvisibleCloneWaitsWithPostponedSynchronization) {
  Show();
  Expand(0);
  TTestView* alpha = DetailOf(0);
  // A clone whose record is collapsed: it exists but is not shown.
  TcxCustomDataController* hidden = master->DataController()->GetDetailDataControllerOf(1, 0);
  // Asking for the detail data controller of record 1 makes the clone without expanding the
  // record. The controller's owner is the clone itself.
  auto* beta = dynamic_cast<TTestView*>(hidden->Owner());
  ASSERT_NE(beta, nullptr);
  EXPECT_FALSE(beta->GetVisible());
  alpha->OptionsBehavior()->SetPostponedSynchronization(false);
  EXPECT_TRUE(alpha->OptionsBehavior()->PostponedSynchronization()) << "a clone reports its pattern's";
  pattern->OptionsView()->SetScrollBars(ssNone);
  EXPECT_EQ(alpha->OptionsView()->ScrollBars(), ssNone);
  EXPECT_EQ(beta->OptionsView()->ScrollBars(), ssBoth) << "the hidden clone keeps its settings";
  EXPECT_TRUE(beta->IsSynchronizationPending());
  // While pending, beta holds outdated settings. Passing its own on would spread them to the
  // pattern and the visible clones.
  beta->SetDragMode(dmAutomatic);
  EXPECT_EQ(pattern->DragMode(), dmManual) << "a pending clone passes nothing on";
  pattern->OptionsBehavior()->SetPostponedSynchronization(false);
  // With postponing off, this change reaches the hidden clone too. The whole set of settings is
  // copied, so beta's dmAutomatic is overwritten by the pattern's dmManual.
  pattern->OptionsView()->SetScrollBars(ssVertical);
  EXPECT_EQ(beta->OptionsView()->ScrollBars(), ssVertical);
  EXPECT_FALSE(beta->IsSynchronizationPending());
  EXPECT_EQ(beta->DragMode(), dmManual) << "the pattern's settings win";
}

TEST_F(CxGridLevelTree, ALevelWithoutVisibilityOrViewMakesNoClones) {
  Show();
  detailLevel->SetVisible(false);
  EXPECT_EQ(detailLevel->CreateClone(detailLevel->DataRelation(), 0), nullptr);
  detailLevel->SetVisible(true);
  auto* other = new TTestView(form);
  int asked = 0;
  // The handler may replace the view to be cloned through the reference AView. The clone is then
  // counted by that view and not by the level's own pattern.
  detailLevel->OnGetGridView = [&](TcxGridLevel* Sender, TcxCustomGridRecord* ARecord, TcxCustomGridView*& AView) {
    ++asked;
    EXPECT_EQ(Sender, detailLevel);
    EXPECT_EQ(ARecord, nullptr) << "the test view has no record objects";
    AView = other;
  };
  Expand(1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(other->GetCloneCount(), 1) << "the event named the view to clone";
  EXPECT_EQ(pattern->GetCloneCount(), 0);
}

TEST_F(CxGridLevelTree, TheActiveTopLevelAndItsVisibility) {
  Show();
  // Levels() is itself a level, the root of the tree; top levels are its direct children.
  EXPECT_TRUE(grid->Levels()->IsRoot());
  EXPECT_TRUE(topLevel->IsTop());
  EXPECT_FALSE(detailLevel->IsTop());
  EXPECT_EQ(detailLevel->Parent(), topLevel);
  EXPECT_EQ(detailLevel->Index(), 0);
  EXPECT_TRUE(topLevel->IsActive());
  EXPECT_TRUE(topLevel->HasVisibleItems());
  auto* second = new TcxGridLevel(form);
  auto* secondView = new TTestView(form);
  // The view is assigned before the level joins the grid, so the view can get its control only
  // when AddLevel runs.
  second->SetGridView(secondView);
  grid->Levels()->AddLevel(second);
  EXPECT_EQ(secondView->GetControl(), grid) << "the level hands its view the grid";
  EXPECT_FALSE(second->IsActive()) << "a second top level stays inactive";
  EXPECT_FALSE(second->ActuallyVisible());
  EXPECT_FALSE(secondView->GetVisible());
  // Hiding the active top level activates the first visible one and moves the focus.
  topLevel->SetVisible(false);
  EXPECT_EQ(grid->ActiveLevel(), second);
  EXPECT_EQ(grid->FocusedView(), secondView);
  EXPECT_FALSE(master->GetVisible());
  EXPECT_TRUE(master->IsPattern()) << "an invisible level's view loses its relation";
  topLevel->SetVisible(true);
  // Becoming visible again does not win back the active place; that takes an explicit SetActive.
  EXPECT_EQ(grid->ActiveLevel(), second);
  EXPECT_FALSE(master->IsPattern());
  topLevel->SetActive(true);
  EXPECT_EQ(grid->ActiveLevel(), topLevel);
  detailLevel->SetActive(true);
  EXPECT_EQ(grid->ActiveLevel(), topLevel) << "only a top level becomes active";
}

TEST_F(CxGridLevelTree, AViewBelongsToOneLevel) {
  auto* other = new TcxGridLevel(form);
  grid->Levels()->AddLevel(other);
  // Assigning a view that another level holds takes it away from that level, so no view is shared
  // by two.
  other->SetGridView(pattern);
  EXPECT_EQ(detailLevel->GridView(), nullptr);
  EXPECT_EQ(pattern->Level(), other);
  EXPECT_FALSE(pattern->IsPattern()) << "a top level's view is no detail";
  // The level keeps its data relation, but the relation no longer points to a detail controller.
  EXPECT_EQ(detailLevel->DataRelation()->DetailDataController(), nullptr);
}

TEST_F(CxGridLevelTree, FreeingALevelFreesItsChildrenAndLeavesItsView) {
  auto* probe = new TcxGridLevel(form);
  detailLevel->AddLevel(probe);
  EXPECT_EQ(form->FindComponent(probe->Name()), nullptr);
  // The name lets the test look the child up through the form after the free, when the probe
  // pointer is no longer valid.
  probe->SetName("Probe");
  detailLevel->Free();
  EXPECT_EQ(form->FindComponent("Probe"), nullptr);
  EXPECT_EQ(topLevel->Count(), 0);
  // The view outlives its level and only loses the reference to it, while the level's data
  // relation goes with the level.
  EXPECT_EQ(pattern->Level(), nullptr);
  EXPECT_EQ(master->DataController()->GetRelations()->Count(), 0);
}

TEST_F(CxGridLevelTree, HeightsAndStoredOptions) {
  struct Case {
    int Max, Height, Expected;
  } cases[] = {{100, 250, 100}, {100, -3, 0}, {0, 250, 250}, {100, 50, 50}};
  for (const Case& c : cases) {
    detailLevel->SetMaxDetailHeight(c.Max);
    int h = c.Height;
    detailLevel->CheckHeight(h);
    EXPECT_EQ(h, c.Expected) << c.Max << " " << c.Height;
  }
  // A negative maximum is kept as 0, which CheckHeight treats as no limit.
  detailLevel->SetMaxDetailHeight(-5);
  EXPECT_EQ(detailLevel->MaxDetailHeight(), 0);
  // Whether a width is stored depends on the default for the kind of level, so an untouched root
  // and an untouched detail level answer differently.
  EXPECT_FALSE(detailLevel->Options()->IsDetailFrameWidthStored());
  EXPECT_TRUE(grid->Levels()->Options()->IsDetailFrameWidthStored()) << "1 is no root level's default";
  detailLevel->Options()->SetDetailFrameWidth(-2);
  // The negative width is raised to 0, which still differs from this level's default and is
  // therefore stored.
  EXPECT_EQ(detailLevel->Options()->DetailFrameWidth(), 0);
  EXPECT_TRUE(detailLevel->Options()->IsDetailFrameWidthStored());
}

TEST_F(CxGridLevelTree, WritingOptionsCopiesThemIntoTheLevelsOwn) {
  TcxGridLevelOptions* own = detailLevel->Options();
  auto* mine = new TcxGridLevelOptions(topLevel);
  mine->SetDetailFrameColor(clRed);
  mine->SetDetailTabsPosition(dtpTop);
  detailLevel->SetOptions(mine);
  // The source is freed before the values are read, so they can come only from the level's own
  // object, whose address must not have changed.
  mine->Free();
  // Before, the level adopted the caller's object and freed it a second time.
  EXPECT_EQ(detailLevel->Options(), own);
  EXPECT_EQ(detailLevel->Options()->DetailFrameColor(), clRed);
  EXPECT_EQ(detailLevel->Options()->DetailTabsPosition(), dtpTop);
}

TEST_F(CxGridLevelTree, TabStylesFollowTheGridsPainterAndTheEvents) {
  TcxViewParameters params;
  // With no style assigned, the colours come from the grid's painter and the font from the grid.
  detailLevel->Styles()->GetViewParams(TcxGridLevelStyles::lsTab, nullptr, nullptr, params);
  EXPECT_EQ(params.Color, grid->GetPainter()->DefaultTabColor());
  EXPECT_EQ(params.TextColor, grid->GetPainter()->DefaultTabTextColor());
  EXPECT_EQ(params.Font, grid->Font());
  detailLevel->Styles()->GetViewParams(TcxGridLevelStyles::lsTabsBackground, nullptr, nullptr, params);
  EXPECT_EQ(params.Color, grid->GetPainter()->DefaultTabsBackgroundColor());
  auto* fromParent = new TcxStyle(form);
  fromParent->SetColor(clRed);
  auto* own = new TcxStyle(form);
  own->SetColor(clLime);
  topLevel->Styles()->OnGetTabStyle = [&](TcxGridLevel*, TcxGridLevel* tab, TcxStyle*& s) {
    if (tab == detailLevel) s = fromParent;
  };
  // The parent level is asked for the tab of its child. First its OnGetTabStyle gives red; once
  // the child has its own OnGetOwnTabStyle, the same call gives lime.
  topLevel->Styles()->GetTabParams(nullptr, detailLevel, params);
  EXPECT_EQ(params.Color, clRed);
  detailLevel->Styles()->OnGetOwnTabStyle = [&](TcxGridLevel*, TcxCustomGridRecord*, TcxStyle*& s) { s = own; };
  topLevel->Styles()->GetTabParams(nullptr, detailLevel, params);
  EXPECT_EQ(params.Color, clLime) << "the tab level's own style has the last word";
}

}  // namespace
