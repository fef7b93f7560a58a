// The change queue of the grid control: what a locked grid collects runs once, in the
// order of the requests, without duplicates and without what other changes make
// superfluous; a cancelled lock drops it all.
#include "gridview_fixture.h"
#include "platform/vcl/stdctrls.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

using gridtest::TGridTest;
using gridtest::TTestView;

// Null outside a running CxGridChanges test: SetUp points it at the fixture's log and TearDown
// clears it, because the log dies with the fixture while the pointer is global.
std::vector<std::string>* g_changeLog = nullptr;
// Counts the TLogged objects in existence. Back at 0 means the grid freed what it was handed,
// whether it ran the change or dropped it.
int g_liveChanges = 0;

// Wraps a real change class so that the queue's decisions become visible. Comparing and giving way
// stay the base's, but Execute is replaced without calling the base, so a logged change lays out
// or paints nothing and leaves just its name.
template <class Base>
class TLogged : public Base {
 public:
  template <class... A>
  TLogged(const char* AName, A... Args) : Base(Args...), name_(AName) {
    ++g_liveChanges;
  }
  ~TLogged() override { --g_liveChanges; }
  void Execute() override {
    // Logged before raising or calling OnExecute, so a failing change still shows in the log and
    // what OnExecute sets off appears after its cause.
    if (g_changeLog) g_changeLog->push_back(name_);
    if (Raise) throw Exception("failed " + name_);
    if (OnExecute) OnExecute();
  }
  bool Raise = false;
  std::function<void()> OnExecute;

 private:
  std::string name_;
};

using TLayout = TLogged<TcxGridLayoutChange>;
using TSize_ = TLogged<TcxGridSizeChange>;
using TRepaint = TLogged<TcxGridViewChange>;
using TData = TLogged<TcxGridDataChange>;

class CxGridChanges : public TGridTest {
 protected:
  void SetUp() override {
    TGridTest::SetUp();
    g_changeLog = &log;
    g_liveChanges = 0;
    Show();
  }
  void TearDown() override {
    g_changeLog = nullptr;
    TGridTest::TearDown();
  }
  // Queues the changes under one lock and ends it.
  std::vector<std::string> Run(std::vector<TcxCustomGridChange*> AChanges) {
    // The caller gives up the changes here: the grid owns them once they are added, and the live
    // count below relies on it freeing dropped duplicates too. Clearing the log makes each call
    // return its own names alone.
    log.clear();
    grid->GridBeginUpdate();
    for (TcxCustomGridChange* c : AChanges) grid->GridAddChange(c);
    grid->GridEndUpdate();
    EXPECT_EQ(g_liveChanges, 0) << "every change is freed";
    return log;
  }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(CxGridChanges, AViewsCollectedChangesApplyOnce) {
  const int before = master->Info()->Calculations;
  master->BeginUpdate();
  master->SizeChanged();
  master->SizeChanged();
  master->LayoutChanged();
  master->SizeChanged();
  master->ViewChanged();
  EXPECT_EQ(master->Info()->Calculations, before) << "nothing runs while the view is locked";
  EXPECT_GT(grid->ChangesCount(), 0);
  master->EndUpdate();
  EXPECT_EQ(master->Info()->Calculations, before + 1);
  EXPECT_EQ(grid->ChangesCount(), 0);
  EXPECT_EQ(grid->ChangeLockCount(), 0);
}

TEST_F(CxGridChanges, DuplicatesRunOnceInTheOrderOfTheRequests) {
  // The repeated size change keeps the place of its first request. Were the last one kept instead,
  // the log would read other, size.
  EXPECT_EQ(Run({new TSize_("size", master), new TRepaint("other", pattern, TRect(0, 0, 5, 5)),
                 new TSize_("size", master), new TSize_("size", master)}),
            (Log{"size", "other"}));
  // Different flags are different changes.
  EXPECT_EQ(Run({new TSize_("keep", master, true, false), new TSize_("plain", master, false, false)}),
            (Log{"keep", "plain"}));
}

// Both orders are tried: the master's change has to push out a detail's change already waiting,
// and also turn away one that comes later. A detail's layout change yields to a size change of
// that same detail as well.
TEST_F(CxGridChanges, ALayoutChangeOfADetailGivesWayToOneOfItsMaster) {
  Expand(0);
  TTestView* detail = DetailOf(0);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(Run({new TLayout("detail", detail), new TLayout("master", master)}), (Log{"master"}));
  EXPECT_EQ(Run({new TLayout("master", master), new TLayout("detail", detail)}), (Log{"master"}));
  // Not the other way round.
  EXPECT_EQ(Run({new TLayout("detail", detail), new TSize_("size of the detail", detail)}),
            (Log{"size of the detail"}));
  EXPECT_EQ(Run({new TLayout("master", master), new TLayout("pattern", pattern)}), (Log{"master"}))
      << "a pattern lies below its master too";
}

// A change with a null view belongs to the grid itself. Its layout change yields to the grid's
// size change, but a size change of one view does not cover the grid, so in the last case both
// run, in the order requested.
TEST_F(CxGridChanges, TheGridsOwnLayoutChangeGivesWayOnlyToTheGridsOwnChanges) {
  EXPECT_EQ(Run({new TLayout("grid", nullptr), new TSize_("grid size", nullptr)}), (Log{"grid size"}));
  EXPECT_EQ(Run({new TLayout("grid", nullptr), new TLayout("view", master)}), (Log{"grid"}))
      << "a view's layout change gives way to the grid's";
  EXPECT_EQ(Run({new TLayout("grid", nullptr), new TSize_("view size", master)}), (Log{"grid", "view size"}));
}

TEST_F(CxGridChanges, ARepaintGivesWayToALayoutOrSizeChangeOfTheSameView) {
  EXPECT_EQ(Run({new TRepaint("repaint", master, TRect(1, 1, 9, 9)), new TLayout("layout", master)}), (Log{"layout"}));
  EXPECT_EQ(Run({new TSize_("size", master), new TRepaint("repaint", master, TRect())}), (Log{"size"}));
  EXPECT_EQ(Run({new TRepaint("repaint", master, TRect()), new TLayout("other layout", pattern)}),
            (Log{"repaint", "other layout"}));
  // Repaints of different rectangles are different changes.
  EXPECT_EQ(Run({new TRepaint("a", master, TRect(0, 0, 5, 5)), new TRepaint("b", master, TRect(0, 0, 6, 6)),
                 new TRepaint("a", master, TRect(0, 0, 5, 5))}),
            (Log{"a", "b"}));
}

// Asks IsEqual directly on changes that enter no queue, so no grid frees them and the loop at the
// end must.
TEST_F(CxGridChanges, RepaintsOfTheSameRegionAreOne) {
  TcxRegion region(0, 0, 10, 10), same(0, 0, 10, 10), other(0, 0, 20, 10);
  auto* a = TcxGridViewChange::CreateWithRegion(master, &region);
  auto* b = TcxGridViewChange::CreateWithRegion(master, &same);
  auto* c = TcxGridViewChange::CreateWithRegion(master, &other);
  auto* d = TcxGridViewChange::CreateWithRegion(pattern, &region);
  auto* whole = TcxGridViewChange::CreateWhole(master);
  EXPECT_NE(a->UpdateRegion(), &region) << "the change keeps a copy";
  EXPECT_TRUE(a->UpdateRegion()->SameAs(&region));
  EXPECT_TRUE(a->IsEqual(b));
  EXPECT_FALSE(a->IsEqual(c));
  EXPECT_FALSE(a->IsEqual(d)) << "another view";
  EXPECT_FALSE(a->IsEqual(whole)) << "a region and no region";
  EXPECT_FALSE(whole->IsEqual(a));
  for (TcxGridViewChange* x : {a, b, c, d, whole}) x->Free();
}

// The first flag is keep master, the second update view only. With false, true against false,
// false the full change wins in either order; with true, true against false, false keep master
// differs and both run.
TEST_F(CxGridChanges, AnUpdateViewOnlySizeChangeGivesWayToAnotherOfTheSameKeepMaster) {
  EXPECT_EQ(Run({new TSize_("only view", master, false, true), new TSize_("full", master, false, false)}),
            (Log{"full"}));
  EXPECT_EQ(Run({new TSize_("full", master, false, false), new TSize_("only view", master, false, true)}),
            (Log{"full"}));
  EXPECT_EQ(Run({new TSize_("only view", master, true, true), new TSize_("full", master, false, false)}),
            (Log{"only view", "full"}))
      << "keep master differs";
  // A data change runs at once; a size change queued beside one gives way to it.
  auto* size = new TcxGridSizeChange(master);
  // GridAddChange would run a data change at once, so the two do not wait side by side in a queue;
  // the relation is asked of the objects directly. It holds for the same view, not for the
  // pattern's.
  auto* data = new TcxGridDataChange(master);
  auto* otherData = new TcxGridDataChange(pattern);
  EXPECT_TRUE(size->IsCompatibleWith(data));
  EXPECT_FALSE(size->IsCompatibleWith(otherData));
  EXPECT_FALSE(data->IsLockable());
  for (TcxCustomGridChange* x : {static_cast<TcxCustomGridChange*>(size), static_cast<TcxCustomGridChange*>(data),
                                 static_cast<TcxCustomGridChange*>(otherData)})
    x->Free();
}

// Two begins make the depth 2, the first cancel leaves 1 and the queue intact, the second reaches
// 0 and frees the changes without executing them. The third finds no lock and must change nothing.
TEST_F(CxGridChanges, CancellingTheLastLockFreesTheQueueUnrun) {
  log.clear();
  grid->GridBeginUpdate();
  grid->GridBeginUpdate();
  grid->GridAddChange(new TLayout("a", master));
  grid->GridCancelUpdate();
  EXPECT_EQ(grid->ChangesCount(), 1) << "an inner cancel keeps the queue";
  grid->GridAddChange(new TSize_("b", master));
  grid->GridCancelUpdate();
  EXPECT_EQ(grid->ChangesCount(), 0);
  EXPECT_EQ(g_liveChanges, 0);
  EXPECT_TRUE(log.empty());
  grid->GridCancelUpdate();
  EXPECT_EQ(grid->ChangeLockCount(), 0) << "the lock never goes below 0";
}

TEST_F(CxGridChanges, WithoutALockOrForANonLockableChangeTheChangeRunsAtOnce) {
  log.clear();
  grid->GridAddChange(new TLayout("now", master));
  EXPECT_EQ(log, (Log{"now"}));
  grid->GridBeginUpdate();
  // A lock does not hold back a data change: it runs inside this call, while the layout change
  // queued next waits for GridEndUpdate.
  grid->GridAddChange(new TData("data", master));
  grid->GridAddChange(new TLayout("later", master));
  EXPECT_EQ(log, (Log{"now", "data"}));
  grid->GridEndUpdate();
  EXPECT_EQ(log, (Log{"now", "data", "later"}));
  EXPECT_EQ(g_liveChanges, 0);
}

TEST_F(CxGridChanges, AFailingChangeFreesTheRestOfTheQueue) {
  auto* failing = new TLayout("failing", master);
  failing->Raise = true;
  log.clear();
  grid->GridBeginUpdate();
  // Repaints of the pattern, because a repaint of the master would give way to the failing layout
  // change of the master and not reach the log.
  grid->GridAddChange(new TRepaint("first", pattern, TRect(0, 0, 1, 1)));
  grid->GridAddChange(failing);
  grid->GridAddChange(new TRepaint("after", pattern, TRect(0, 0, 2, 2)));
  EXPECT_EQ(testsupport::ErrorOf([&] { grid->GridEndUpdate(); }), "failed failing");
  EXPECT_EQ(log, (Log{"first", "failing"}));
  // Before, the changes after the failing one stayed allocated forever.
  EXPECT_EQ(g_liveChanges, 0);
  // The lock is released although the run was cut short; a depth left at 1 would hold back later
  // changes for good.
  EXPECT_EQ(grid->ChangeLockCount(), 0);
}

TEST_F(CxGridChanges, AViewThatGoesTakesItsQueuedChangesAlong) {
  auto* doomed = new TTestView(form);
  grid->Levels()->AddLevel(new TcxGridLevel(form));
  grid->Levels()->Items(1)->SetGridView(doomed);
  log.clear();
  // Gone before the queue runs...
  grid->GridBeginUpdate();
  grid->GridAddChange(new TLayout("doomed", doomed));
  doomed->Free();
  grid->GridEndUpdate();
  // ...or while it runs.
  auto* second = new TTestView(form);
  grid->Levels()->Items(1)->SetGridView(second);
  // Frees the second view while the queue is being worked through, with that view's layout change
  // still waiting behind it. The run must therefore cope with entries vanishing under it.
  auto* killer = new TRepaint("killer", master, TRect(0, 0, 1, 1));
  killer->OnExecute = [&] { second->Free(); };
  grid->GridBeginUpdate();
  grid->GridAddChange(killer);
  grid->GridAddChange(new TLayout("second", second));
  grid->GridEndUpdate();
  EXPECT_EQ(log, (Log{"killer"}));
  EXPECT_EQ(g_liveChanges, 0);
}

// The nested lock is complete in itself: its end runs the inner change there and then, ahead of
// what the outer run still holds. Appending it to the outer queue would give outer, last, inner.
TEST_F(CxGridChanges, AChangeThatEndsANestedLockRunsTheNewRequestsInside) {
  auto* outer = new TRepaint("outer", master, TRect(0, 0, 1, 1));
  outer->OnExecute = [&] {
    grid->GridBeginUpdate();
    grid->GridAddChange(new TLayout("inner", pattern));
    grid->GridEndUpdate();
  };
  EXPECT_EQ(Run({outer, new TRepaint("last", master, TRect(0, 0, 2, 2))}), (Log{"outer", "inner", "last"}));
}

TEST_F(CxGridChanges, AViewDropsRequestsItCannotTakeAndRunsThemAtOnceWithoutAGrid) {
  master->Info();  // made
  master->SetState(csLoading, true);
  // A loading view refuses the change but frees it too, as the live count below shows; the caller
  // has nothing left to free.
  EXPECT_FALSE(master->AddChange(new TLayout("loading", master)));
  master->SetState(csLoading, false);
  EXPECT_FALSE(master->InvalidateRect(TRect(5, 5, 5, 9))) << "an empty rectangle is no change";
  EXPECT_EQ(g_liveChanges, 0);
  // A view in no grid runs its change itself.
  auto* alone = new TTestView(form);
  alone->ViewInfo();
  log.clear();
  EXPECT_TRUE(alone->AddChange(new TLayout("alone", alone)));
  EXPECT_EQ(log, (Log{"alone"}));
  EXPECT_EQ(g_liveChanges, 0);
  alone->Free();
}

}  // namespace

namespace {

// Opens what a drag hovered over once the grid's wait time passed.
class TOpenInfo : public TcxCustomGridDragOpenInfo {
  BRI_CLASS(TOpenInfo, TcxCustomGridDragOpenInfo)
 public:
  TOpenInfo(std::vector<std::string>* ALog, const char* AName) : log_(ALog), name_(AName) { ++Live; }
  ~TOpenInfo() override { --Live; }
  static inline int Live = 0;
  // The base is asked first and the cast is reached only if it agrees. The name then tells places
  // apart, so two infos named a count as the same place.
  bool Equals(TcxCustomGridDragOpenInfo* AInfo) override {
    return TcxCustomGridDragOpenInfo::Equals(AInfo) && static_cast<TOpenInfo*>(AInfo)->name_ == name_;
  }
  void Run() override { log_->push_back("open " + name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// The designer of the grid, as far as the views tell it anything.
class TDesigner : public TObject, public IcxGridDesigner {
  BRI_CLASS(TDesigner, TObject)
 public:
  TDesigner() = default;
  int Refreshes = 0;
  std::vector<TObject*> Unselected;
  void Refresh() override { ++Refreshes; }
  void UnselectObject(TObject* AObject) override { Unselected.push_back(AObject); }
};

class CxGridServices : public gridtest::TGridTest {};

// A view whose deactivation fails.
class TStubbornView : public TTestView {
  BRI_CLASS(TStubbornView, TTestView)
 public:
  explicit TStubbornView(TComponent* AOwner) : TTestView(AOwner) {}
  bool Refuse = false;
  void ActiveChanged(bool AActive) override {
    // Raised before the base hears of it, so a refused deactivation leaves the base's own handling
    // undone. Activation passes through.
    if (!AActive && Refuse) throw Exception("still editing");
    TTestView::ActiveChanged(AActive);
  }
};

TEST_F(CxGridServices, TheFocusedViewFollowsWhatCanTakeIt) {
  Show();
  ASSERT_EQ(grid->FocusedView(), master);
  // A view of a hidden level cannot take the focus.
  auto* hiddenLevel = new TcxGridLevel(form);
  grid->Levels()->AddLevel(hiddenLevel);
  auto* hiddenView = new TTestView(form);
  hiddenLevel->SetGridView(hiddenView);
  hiddenLevel->SetVisible(false);
  hiddenView->SetFocused(true);
  EXPECT_EQ(grid->FocusedView(), master);
  // Unfocusing a detail while the active level has a view focuses its master instead.
  Expand(1);
  ASSERT_NE(DetailOf(1), nullptr);
  DetailOf(1)->SetFocused(true);
  ASSERT_EQ(grid->FocusedView(), DetailOf(1));
  grid->SetFocusedView(nullptr);
  EXPECT_EQ(grid->FocusedView(), master);
}

TEST_F(CxGridServices, AViewThatFailsToGiveUpTheFocusKeepsIt) {
  Show();
  auto* level = new TcxGridLevel(form);
  grid->Levels()->AddLevel(level);
  auto* stubborn = new TStubbornView(form);
  level->SetGridView(stubborn);
  stubborn->SetFocused(true);
  ASSERT_EQ(grid->FocusedView(), stubborn);
  stubborn->Refuse = true;
  // The exception comes from the stubborn view's ActiveChanged and reaches the caller of
  // SetFocused. Focused view and active level must both be as before.
  EXPECT_THROW(master->SetFocused(true), Exception);
  EXPECT_EQ(grid->FocusedView(), stubborn);
  EXPECT_EQ(grid->ActiveLevel(), level);
  stubborn->Refuse = false;
  master->SetFocused(true);
  EXPECT_EQ(grid->FocusedView(), master);
}

TEST_F(CxGridServices, FocusingASiteWithoutAFocusedViewEndsNoEditing) {
  Show();
  topLevel->SetVisible(false);
  ASSERT_EQ(grid->FocusedView(), nullptr) << "no visible level is left";
  master->Ctrl()->Log.clear();
  auto* alone = new TTestView(form);
  // Joins the grid without a level, and its site gets parent and bounds by hand, so a window of
  // the grid can take the focus while FocusedView is null.
  alone->SetControl(grid);
  alone->GetSite()->SetParent(grid);
  alone->GetSite()->SetBounds(0, 0, 100, 100);
  alone->GetSite()->SetFocus();
  Pump();
  EXPECT_TRUE(alone->GetSite()->Focused());
  EXPECT_EQ(master->Ctrl()->Log, std::vector<std::string>{});
}

TEST_F(CxGridServices, ADragHoveringOverAPlaceOpensItAfterTheWaitTime) {
  Show();
  std::vector<std::string> log;
  grid->SetDragOpeningWaitTime(300);
  grid->GridSetDragOpenInfo(new TOpenInfo(&log, "a"));
  Wait(200);
  // An equal info does not restart the clock: 200 before it and 100 after it make the 300 at which
  // a opens. The grid frees the surplus info.
  grid->GridSetDragOpenInfo(new TOpenInfo(&log, "a"));
  EXPECT_EQ(TOpenInfo::Live, 1) << "the same place keeps its info and its timer";
  Wait(100);
  EXPECT_EQ(log, (std::vector<std::string>{"open a"}));
  EXPECT_EQ(TOpenInfo::Live, 0) << "opened, the info is gone";
  // Another place starts the wait again.
  grid->GridSetDragOpenInfo(new TOpenInfo(&log, "b"));
  Wait(200);
  // A different info replaces b and starts a new wait. 200 after it c is still closed, 100 later
  // it reaches 300 and opens; b never does.
  grid->GridSetDragOpenInfo(new TOpenInfo(&log, "c"));
  Wait(200);
  EXPECT_EQ(log.size(), 1u);
  Wait(100);
  EXPECT_EQ(log.back(), "open c");
  // Leaving for a place that opens nothing.
  grid->GridSetDragOpenInfo(new TOpenInfo(&log, "d"));
  grid->GridFinishDragOpen();
  Wait(400);
  EXPECT_EQ(log.back(), "open c");
  EXPECT_EQ(TOpenInfo::Live, 0);
}

TEST_F(CxGridServices, TheDesignerHearsOfRenamesAndLevelChanges) {
  auto* designer = new TDesigner;
  grid->SetDesigner(designer);
  master->SetName("Orders");
  EXPECT_EQ(designer->Refreshes, 1);
  topLevel->SetCaption("Orders");
  EXPECT_EQ(designer->Refreshes, 2);
  // A design controller exists only at design time; it names the pattern of a clone.
  EXPECT_EQ(master->Controller()->DesignController(), nullptr);
  auto* designed = new TTestView(form);
  designed->SetDesigning(true, false);
  ASSERT_NE(designed->Controller()->DesignController(), nullptr);
  designed->SetControl(grid);
  designed->Controller()->DesignController()->UnselectObject(designed);
  EXPECT_EQ(designer->Unselected, (std::vector<TObject*>{designed}));
  designed->Free();
  // Detached before it is freed; otherwise the grid would keep a pointer to a dead designer and
  // call it on the next rename.
  grid->SetDesigner(nullptr);
  designer->Free();
}

TEST_F(CxGridServices, TheGridsFocusFlagFollowsItsWindows) {
  Show();
  auto* other = Add<TButton>(form, 350, 10, 60, 20);
  other->SetFocus();
  Pump();
  EXPECT_FALSE(grid->FocusedFlag());
  master->GetSite()->SetFocus();
  Pump();
  EXPECT_TRUE(grid->FocusedFlag());
  EXPECT_TRUE(master->IsControlFocused());
  other->SetFocus();
  Pump();
  EXPECT_FALSE(grid->FocusedFlag());
  // The button still has the real focus, so view and site now answer from the setting and not from
  // the window.
  grid->SetAlwaysFocused(true);
  EXPECT_TRUE(master->IsControlFocused()) << "a grid that is always focused";
  EXPECT_TRUE(master->GetSite()->IsFocused());
  grid->SetAlwaysFocused(false);
}

}  // namespace
