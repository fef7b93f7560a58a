// The controller and the site as a user meets them: hit tests of each element under the
// mouse, cursors, pressing, the library's drag and drop, hints over cut-off text on the
// hand-driven clock, context popup and key notifications, and the site's size.
#include "gridview_fixture.h"
#include "platform/vcl/stdctrls.h"

#include <gtest/gtest.h>

namespace {

using gridtest::TGridTest;
using gridtest::THeaderHitTest;
using gridtest::TRowHitTest;
using gridtest::TRowViewInfo;
using gridtest::TTestView;

class THeaderDrag : public TcxCustomGridDragAndDropObject {
  BRI_CLASS(THeaderDrag, TcxCustomGridDragAndDropObject)
 public:
  explicit THeaderDrag(TComponent* AControl) : TcxCustomGridDragAndDropObject(AControl) {}
  // Static because the drag object is made from its class, not by the test, which so has no
  // instance to ask.
  static inline TPoint Source;
  void Init(TPoint P, TcxCustomGridHitTest* AHitTest) override {
    TcxCustomGridDragAndDropObject::Init(P, AHitTest);
    Source = SourcePoint();
  }
};

// Hears the grid's notifications.
class TListener : public TObject, public IcxGridNotificationHandler {
  BRI_CLASS(TListener, TObject)
 public:
  TListener() = default;
  std::vector<std::string> Log;
  bool HandleKeys = false;
  // Asks for two kinds only. Notify depends on it: whatever is not gnkContextMenu it treats as a
  // key message and casts AData to TMessage.
  TcxGridNotificationKinds NotificationKinds() override { return {gnkContextMenu, gnkKeyDown}; }
  void Notify(TcxGridNotificationKind AKind, void* AData) override {
    if (AKind == gnkContextMenu) {
      // Data comes with a popup asked for by key and is null for the mouse.
      Log.push_back(AData ? "popup by key" : "popup by mouse");
    } else {
      auto* message = static_cast<TMessage*>(AData);
      Log.push_back("key " + std::to_string(message->WParam));
      // A result of 1 marks the key as taken, and the controller then does not get it.
      if (HandleKeys) message->Result = 1;
    }
  }
};

class CxGridController : public TGridTest {
 protected:
  void SetUp() override {
    TGridTest::SetUp();
    // Loaded before Show, so the first layout has these rows. Row 0 fits its cell; row 2 is the
    // one cut off, which the hint tests need.
    master->Data()->Load(
        {"Alpha", "Beta",
         "A text much too long for the narrow grid it is shown in, and so it is cut off at the right"});
    Show();
  }
  void TearDown() override {
    // DragClass is static and would otherwise carry over into the next test's header.
    THeaderHitTest::DragClass = nullptr;
    TGridTest::TearDown();
  }
  gridtest::TTestViewInfo* Info() { return master->Info(); }
  // In the coordinates of the view's own site; ScreenOf turns them into what MoveTo wants.
  TPoint CentreOf(TcxCustomGridCellViewInfo* c) {
    const TRect& r = c->Bounds();
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
};

TEST_F(CxGridController, HitTestsOfEachElement) {
  Expand(0);
  ASSERT_EQ(Info()->Rows.size(), 3u);
  // Hit tests are shared, one per class, so h holds good until the next request: its fields are
  // checked before GetHitTest is called again.
  TcxCustomGridHitTest* h = Info()->GetHitTest(CentreOf(Info()->Header));
  ASSERT_TRUE(Is<THeaderHitTest>(h));
  EXPECT_EQ(h->ViewInfo, Info()->Header);
  EXPECT_EQ(static_cast<TcxCustomGridViewHitTest*>(h)->GridView, master);
  EXPECT_EQ(h->Pos, CentreOf(Info()->Header));
  h = Info()->GetHitTest(CentreOf(Info()->Rows[2]));
  ASSERT_TRUE(Is<TRowHitTest>(h));
  EXPECT_EQ(h->ViewInfo, Info()->Rows[2]);
  EXPECT_EQ(h->GetHitTestCode(), 501);
  // Below the rows: nothing of interest, but the view.
  h = Info()->GetHitTest(TPoint(5, Info()->Bounds().Bottom - 2));
  ASSERT_TRUE(Is<TcxGridViewNoneHitTest>(h));
  EXPECT_EQ(h->ViewInfo, nullptr);
  EXPECT_EQ(static_cast<TcxCustomGridViewHitTest*>(h)->GridView, master);
  // The detail answers for its own site.
  TTestView* detail = DetailOf(0);
  h = detail->ViewInfo()->GetHitTest(CentreOf(detail->Info()->Rows[1]));
  ASSERT_TRUE(Is<TRowHitTest>(h));
  EXPECT_EQ(static_cast<TcxCustomGridViewHitTest*>(h)->GridView, detail);
  // The row hit test is of a class both views use; the view recorded in it is what tells them
  // apart.
  EXPECT_FALSE(master->Controller()->IsOwnHitTest(h));
  EXPECT_TRUE(detail->Controller()->IsOwnHitTest(h));
  EXPECT_EQ(detail->GetSite()->Left(), gridtest::TTestViewInfo::DetailIndent);
  EXPECT_EQ(detail->GetSite()->Top(), Info()->Rows[0]->Bounds().Bottom);
}

TEST_F(CxGridController, TheCursorIsTheOwnHitTestsOne) {
  EXPECT_EQ(master->Controller()->GetCursorAt(CentreOf(Info()->Header).X, CentreOf(Info()->Header).Y), crHandPoint);
  EXPECT_EQ(master->Controller()->GetCursorAt(CentreOf(Info()->Rows[0]).X, CentreOf(Info()->Rows[0]).Y), crDefault);
  MoveTo(ScreenOf(master, CentreOf(Info()->Header).X, CentreOf(Info()->Header).Y));
  EXPECT_EQ(master->GetSite()->Cursor(), crHandPoint);
}

TEST_F(CxGridController, PressingAndReleasingTheHeaderClicksIt) {
  Info()->Header->Capture = true;
  const TPoint header = CentreOf(Info()->Header);
  MoveTo(ScreenOf(master, header.X, header.Y));
  EXPECT_EQ(Info()->Header->State(), gcsHot);
  Press();
  EXPECT_EQ(Info()->Header->State(), gcsPressed);
  EXPECT_TRUE(master->GetSite()->Focused()) << "a press focuses the site";
  // The button is still down, so the header drops to hot, and returning makes it pressed again. A
  // click counts when the release happens over the header: once here, and not at all for the
  // second press below.
  MoveTo(ScreenOf(master, header.X, Info()->Rows[1]->Bounds().Top + 3));
  EXPECT_EQ(Info()->Header->State(), gcsHot) << "held away from it";
  MoveTo(ScreenOf(master, header.X, header.Y));
  EXPECT_EQ(Info()->Header->State(), gcsPressed);
  Release();
  EXPECT_EQ(Info()->Header->Clicks, 1);
  // Released elsewhere: no click.
  Press();
  MoveTo(ScreenOf(master, header.X, Info()->Rows[1]->Bounds().Top + 3));
  Release();
  EXPECT_EQ(Info()->Header->Clicks, 1);
  EXPECT_NE(Info()->Header->State(), gcsPressed);
}

TEST_F(CxGridController, AHitTestThatNamesADragObjectStartsTheLibrarysDragAndDrop) {
  THeaderHitTest::DragClass = THeaderDrag::StaticClass();
  const TPoint header = CentreOf(Info()->Header);
  EXPECT_TRUE(master->Controller()->IsDesignHitTest(Info()->GetHitTest(header)));
  MoveTo(ScreenOf(master, header.X, header.Y));
  Press();
  EXPECT_EQ(master->GetSite()->DragAndDropState(), ddpStarting);
  EXPECT_EQ(THeaderDrag::Source, header);
  // 20 pixels each way is enough to turn the waiting drag into a running one; until the mouse
  // moves, the press leaves it at starting.
  MoveTo(ScreenOf(master, header.X + 20, header.Y + 20));
  EXPECT_EQ(master->GetSite()->DragAndDropState(), ddpInProcess);
  EXPECT_TRUE(master->Controller()->IsDragAndDropInProcess());
  EXPECT_TRUE(Is<THeaderDrag>(master->Controller()->GetDragAndDropObject()));
  Release();
  EXPECT_EQ(master->Ctrl()->Log, (std::vector<std::string>{"activated", "drag begin", "drag end accepted"}));
  EXPECT_EQ(master->GetSite()->DragAndDropState(), ddpNone);
  // A row names none.
  const TPoint row = CentreOf(Info()->Rows[0]);
  EXPECT_FALSE(master->Controller()->CanStartDragAndDrop(row));
}

TEST_F(CxGridController, AnotherViewsHitTestNeitherSetsTheCursorNorStartsADrag) {
  THeaderHitTest::DragClass = THeaderDrag::StaticClass();
  Expand(0);
  TTestView* detail = DetailOf(0);
  TcxCustomGridHitTest* h = detail->ViewInfo()->GetHitTest(CentreOf(detail->Info()->Header));
  ASSERT_TRUE(Is<THeaderHitTest>(h));
  EXPECT_FALSE(master->Controller()->IsOwnHitTest(h));
  // Asked directly, without a mouse press, to show that the same hit test does start a drag in the
  // view it belongs to. The call below ends that drag as not accepted.
  EXPECT_TRUE(detail->Controller()->CanStartDragAndDrop(CentreOf(detail->Info()->Header)));
  detail->GetSite()->FinishDragAndDrop(false);
}

TEST_F(CxGridController, AHintShowsOverCutOffTextOnlyWhileTheMouseIsThere) {
  TRowViewInfo* longRow = Info()->Rows[2];
  TRowViewInfo* shortRow = Info()->Rows[0];
  const TPoint over(40, CentreOf(longRow).Y);
  MoveTo(ScreenOf(master, CentreOf(shortRow).X, CentreOf(shortRow).Y));
  EXPECT_FALSE(master->Controller()->IsHintShown()) << "the short text fits";
  MoveTo(ScreenOf(master, over.X, over.Y));
  ASSERT_TRUE(master->Controller()->IsHintShown());
  THintWindow* hint = master->Controller()->HintWindow();
  EXPECT_EQ(hint->Caption(), longRow->Text());
  // The hint's text lies over the cell's text.
  TRect area;
  longRow->GetTextAreaBounds(area);
  const TPoint text = master->GetSite()->ClientToScreen(area.TopLeft());
  const TRect window = testsupport::ScreenRect(hint);
  // The window starts 3 pixels left of and above the text area, which puts the hint's own text
  // over the cell's. The vertical check allows 1 pixel either way.
  EXPECT_EQ(window.Left, text.X - 3);
  EXPECT_NEAR(window.Top, text.Y - 3, 1);
  EXPECT_GT(window.Width(), area.Width()) << "wide enough for the whole text";
  // Hovering on does not move or remake it.
  MoveTo(ScreenOf(master, over.X + 10, over.Y));
  EXPECT_EQ(master->Controller()->HintWindow(), hint);
  EXPECT_EQ(testsupport::ScreenRect(hint), window);
  // Leaving the cell hides it on the tracking clock.
  MoveTo(ScreenOf(master, CentreOf(shortRow).X, CentreOf(shortRow).Y));
  // Hiding is left to a timer, not to the mouse move, so the clock has to advance before the
  // check.
  Wait(20);
  EXPECT_FALSE(master->Controller()->IsHintShown());
  EXPECT_EQ(master->Controller()->HintWindow(), hint) << "kept for the next hint";
}

TEST_F(CxGridController, AHintGoesWithinATenthOfASecondOnceTheFormIsNoLongerActive) {
  const TPoint over(40, CentreOf(Info()->Rows[2]).Y);
  MoveTo(ScreenOf(master, over.X, over.Y));
  ASSERT_TRUE(master->Controller()->IsHintShown());
  TForm* other = NewForm(420, 100, 200, 120);
  ShowActive(other);
  Pump();
  ASSERT_FALSE(form->Active());
  // The mouse has not moved: the passing of time alone makes the hint notice that the form lost
  // its activation.
  Wait(100);
  EXPECT_FALSE(master->Controller()->IsHintShown());
  // While another form is active no hint shows.
  MoveTo(ScreenOf(master, over.X + 5, over.Y));
  // Away by 5 pixels and back, so that real mouse moves over the long row take place and still
  // bring no hint.
  MoveTo(ScreenOf(master, over.X, over.Y));
  EXPECT_FALSE(master->Controller()->IsHintShown());
  other->Free();
}

TEST_F(CxGridController, AnMdiFrameShowsHintsWhileTheApplicationIsActive) {
  TForm* other = NewForm(420, 100, 200, 120);
  ShowActive(other);
  Pump();
  ASSERT_FALSE(form->Active());
  EXPECT_FALSE(master->Controller()->IsParentFormActive());
  // The form stays inactive throughout; the style alone turns the answer from false to true, since
  // for an MDI frame the application's activity decides.
  form->SetFormStyle(fsMDIForm);
  ASSERT_FALSE(form->Active());
  ASSERT_TRUE(Application->Active());
  EXPECT_TRUE(master->Controller()->IsParentFormActive());
  MoveTo(ScreenOf(master, 40, CentreOf(Info()->Rows[2]).Y));
  EXPECT_TRUE(master->Controller()->IsHintShown());
  other->Free();
}

TEST_F(CxGridController, TheMenuKeyAndTheRightButtonAskForAContextPopup) {
  auto* listener = new TListener;
  grid->AddListener(listener);
  master->GetSite()->SetFocus();
  Pump();
  Key(VK_APPS);
  Pump();
  const TPoint row = CentreOf(Info()->Rows[0]);
  MoveTo(ScreenOf(master, row.X, row.Y));
  Press(VK_RBUTTON);
  Release(VK_RBUTTON);
  std::vector<std::string> popups;
  // The listener also logs key messages, which are left out here; what remains has to be in the
  // order key, mouse.
  for (const std::string& s : listener->Log)
    if (s.rfind("popup", 0) == 0) popups.push_back(s);
  EXPECT_EQ(popups, (std::vector<std::string>{"popup by key", "popup by mouse"}));
  // At design time not.
  listener->Log.clear();
  grid->SetDesigning(true, false);
  // Sent directly, so the empty log is due to the design state and not to a key or click that went
  // astray.
  grid->GridSendNotification(gnkContextMenu, nullptr);
  EXPECT_TRUE(listener->Log.empty());
  grid->SetDesigning(false, false);
  // Removed before it is freed, or the grid would be left notifying a dead object.
  grid->RemoveListener(listener);
  listener->Free();
}

TEST_F(CxGridController, AListenerThatTakesAKeyKeepsItFromTheController) {
  auto* listener = new TListener;
  grid->AddListener(listener);
  master->GetSite()->SetFocus();
  Pump();
  // Focusing the site may have logged something, which would spoil the exact comparison below.
  master->Ctrl()->Log.clear();
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(master->Ctrl()->Log, (std::vector<std::string>{"key " + std::to_string(VK_DOWN)}));
  listener->HandleKeys = true;
  master->Ctrl()->Log.clear();
  Key(VK_DOWN);
  Pump();
  EXPECT_TRUE(master->Ctrl()->Log.empty());
  // Shows that the key did arrive and was stopped by the listener, not lost on the way.
  EXPECT_FALSE(listener->Log.empty());
  grid->RemoveListener(listener);
  listener->Free();
}

TEST_F(CxGridController, SettingTheFocusOnAnotherViewsSiteEndsTheFocusedViewsEditingFirst) {
  Expand(0);
  TTestView* detail = DetailOf(0);
  ASSERT_EQ(grid->FocusedView(), master);
  master->Ctrl()->Log.clear();
  detail->GetSite()->SetFocus();
  Pump();
  EXPECT_EQ(grid->FocusedView(), detail) << "the site's focus makes its view the focused one";
  EXPECT_TRUE(grid->FocusedFlag());
  ASSERT_FALSE(master->Ctrl()->Log.empty());
  // The order is the point: the old view is told before it loses the focus, so it can still finish
  // its editing.
  EXPECT_EQ(master->Ctrl()->Log.front(), "before deactivate");
  // The same view's site: nothing to end.
  detail->Ctrl()->Log.clear();
  detail->GetSite()->SetFocus();
  EXPECT_TRUE(detail->Ctrl()->Log.empty());
}

TEST_F(CxGridController, TheSitesFirstSizeLaysNothingOutLaterOnesDo) {
  // The pattern's site, which nothing has placed yet.
  TTestView* view = pattern;
  TcxGridSite* site = view->GetSite();
  EXPECT_EQ(site->ClientWidthCached(), 0);
  site->SetParent(form);
  const int before = view->Info()->Calculations;
  site->SetBounds(320, 10, 100, 80);
  Pump();
  EXPECT_EQ(view->Info()->Calculations, before) << "from 0 by 0: no relayout";
  EXPECT_EQ(site->ClientWidthCached(), 100);
  // The width goes from 100 to 120, a change from a size already known, so it costs one relayout.
  site->SetBounds(320, 10, 120, 80);
  Pump();
  EXPECT_EQ(view->Info()->Calculations, before + 1);
  EXPECT_EQ(site->Parent(), nullptr) << "a pattern's site, laid out, leaves again";
  // Any number of pending update requests become one relayout.
  const int calculations = master->Info()->Calculations;
  // The requests are posted as messages: without Pump the count would not move at all.
  for (int i = 0; i < 3; ++i) master->GetSite()->PostUpdateBounds();
  Pump();
  EXPECT_EQ(master->Info()->Calculations, calculations + 1);
}

TEST_F(CxGridController, AParkedSitePaintsNothing) {
  master->GetSite()->SetFocus();
  Pump();
  const int paints = gridtest::TTestPainter::Paints;
  // Update paints at once without waiting for messages. This first round proves that the counter
  // reacts, as the later check for no paint would otherwise say nothing.
  master->GetSite()->Invalidate();
  master->GetSite()->Update();
  EXPECT_GT(gridtest::TTestPainter::Paints, paints);
  master->ViewInfo()->DoUpdateSiteVisibility(false);
  ASSERT_TRUE(master->GetSite()->IsParked());
  // Counted anew after parking, so a paint caused by parking itself does not matter.
  const int parked = gridtest::TTestPainter::Paints;
  master->GetSite()->Invalidate();
  master->GetSite()->Update();
  EXPECT_EQ(gridtest::TTestPainter::Paints, parked);
}

}  // namespace
