// The table controller while records are dragged over the contact book: drag scrolling
// on the manual clock, highlighting, focusing, delayed expansion, the cursors and the
// drag image with its pixels.
#include "platform/core/owned.h"
#include "tests/cx/gridviews/tableview_fixture.h"
#include "tests/support/pixels.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

// The expand button of a concrete view's record.
class TExpandButtonHitTest : public TcxGridRecordHitTest {
  CX_GRID_HIT_TEST(TExpandButtonHitTest, TcxGridRecordHitTest, 108)
 public:
  TExpandButtonHitTest() = default;
};

// Scroll-bar lines scroll records, as a concrete view's controller answers them.
class TLineScrollingController : public TTestTableController {
  BRI_CLASS(TLineScrollingController, TTestTableController)
 public:
  explicit TLineScrollingController(TcxCustomGridView* AView) : TTestTableController(AView) {}
  void Scroll(TScrollBarKind AKind, TScrollCode ACode, int& /*APosition*/) override {
    // Line-up passes false and line-down true to ScrollRecords, with a distance of one record.
    // Horizontal requests and the other scroll codes fall through without moving anything, and the
    // position argument is left as it came.
    if (AKind == sbVertical && (ACode == scLineUp || ACode == scLineDown)) ScrollRecords(ACode == scLineDown, 1);
  }
  // Data scrolling as a concrete drag-and-drop object asks for it; it ends itself after
  // StopAfter steps, from inside the timer's tick.
  bool CanScrollData(int ADirection) override { return DataScrolling && ADirection == 4; }
  void ScrollData(int /*ADirection*/) override {
    // The record moves before the step is counted, so the step that ends the scrolling has still
    // moved its record: StopAfter = 3 takes the top record from 0 to 3.
    ScrollRecords(true, 1);
    // The increment comes before the comparison, so StopAfter = 3 matches during the third call.
    // Setting direction 0 here runs inside the timer's own tick.
    if (++DataSteps == StopAfter) SetScrollDirection(0);
  }
  // Off by default, so CanScrollData refuses and ticks have no effect until a test turns it on.
  bool DataScrolling = false;
  int DataSteps = 0;
  // The count is at least 1 when it is compared, so -1 matches no step and the scrolling goes on
  // until someone else ends it.
  int StopAfter = -1;
};

class TLineScrollingView : public TTestTableView {
  BRI_CLASS(TLineScrollingView, TTestTableView)
 public:
  explicit TLineScrollingView(TComponent* AOwner) : TTestTableView(AOwner) {}

 protected:
  // This reference gives the view a TLineScrollingController, which is what makes the static_cast
  // of the controller in the data scrolling test valid.
  TcxCustomGridControllerClass GetControllerClass() override {
    return cxClassRef<TcxCustomGridControllerClass, TLineScrollingController>;
  }
};

class TableDragDrop : public TTableViewTest {
 protected:
  // The base fixture's view is freed and replaced, so pointers taken from the old view must not be
  // kept. Tests start with row 0 and the name item focused; the drag text and the expected focus
  // values below depend on that.
  void SetUp() override {
    TTableViewTest::SetUp();
    view->Free();
    view = new TLineScrollingView(owner);
    LoadContacts(view);
    Host(view);
    controller = view->GetTableController();
    view->DataController()->ChangeFocusedRowIndex(0);
    controller->SetFocusedItem(name);
  }
  TcxCustomGridTableViewInfo* Info() { return controller->GetViewInfo(); }
  TcxCustomGridRecord* Record(int AIndex) { return view->GetTableViewData()->GetRecord(AIndex); }
  // The centre of a shown record's name cell, in site coordinates.
  TPoint At(int ARow) {
    // ARow is an absolute record index, not a position on the screen. The record must be shown at
    // the moment of the call, because its cell is looked up in the current view info; after
    // scrolling the point has to be worked out again.
    const TRect r = Info()->RecordsViewInfo()->FindCell(Record(ARow), name)->Bounds();
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  int FirstShown() { return controller->TopRecordIndex(); }
  // Inclusive index of the last shown record: top 50 with 10 visible records gives 59.
  int LastShown() { return controller->TopRecordIndex() + Info()->GetVisibleRecordCount() - 1; }
  // Sends one drag message to the centre of the row's name cell. The accept answer is dropped,
  // since the tests read the outcome from the controller's state, and the drag source is null.
  void Over(int ARow, TDragState AState = dsDragMove) {
    bool accept = true;
    const TPoint p = At(ARow);
    controller->DragOver(nullptr, p.X, p.Y, AState, accept);
  }
  int Focused() { return view->DataController()->GetFocusedRowIndex(); }

  TcxCustomGridTableController* controller = nullptr;
};

TEST_F(TableDragDrop, HoveringAtTheFirstOrLastShownRecordScrollsEveryTwentyMilliseconds) {
  // Starting at 50 leaves records above the first shown one, so scrolling up has somewhere to go.
  controller->SetTopRecordIndex(50);
  Pump();
  // With more than three shown records the first, the second and the last are different records,
  // which the three hovers below rely on.
  ASSERT_GT(Info()->GetVisibleRecordCount(), 3);
  Over(FirstShown());
  ASSERT_NE(controller->DragScrollTimer(), nullptr);
  // Direction 3 goes with a falling top record and direction 4, further down, with a rising one.
  EXPECT_EQ(controller->DragScrollDirection(), 3);
  EXPECT_EQ(controller->DragScrollTimer()->Interval(), 20u);
  Wait(20);
  EXPECT_LT(controller->TopRecordIndex(), 50);

  // A record neither first nor last stops it.
  Over(FirstShown() + 1);
  EXPECT_EQ(controller->DragScrollTimer(), nullptr);
  const int top = controller->TopRecordIndex();
  // Two full intervals pass, enough for a timer that was still running to move the top record.
  Wait(40);
  EXPECT_EQ(controller->TopRecordIndex(), top);

  Over(LastShown());
  EXPECT_EQ(controller->DragScrollDirection(), 4);
  Wait(20);
  EXPECT_GT(controller->TopRecordIndex(), top);

  // Without DragScrolling nothing starts.
  controller->StopDragScrollTimer();
  // The timer of the previous hover is already stopped, so the null check below tells whether the
  // new hover started one.
  view->TableOptionsBehavior()->SetDragScrolling(false);
  Over(LastShown());
  EXPECT_EQ(controller->DragScrollTimer(), nullptr);
}

TEST_F(TableDragDrop, LeavingTheViewStopsScrollingOpeningAndHighlightingAndNeverMovesTheFocus) {
  // With focusing on hover, a leave message that was handled like a move would shift the focus, so
  // this setting makes the last check meaningful.
  view->TableOptionsBehavior()->SetDragFocusing(dfDragOver);
  Over(3);
  EXPECT_EQ(Focused(), 3);
  EXPECT_EQ(controller->DragHighlightedRecord(), Record(3));
  EXPECT_TRUE(view->DrawRecordSelected(Record(3)) || view->DrawRecordFocused(Record(3)));
  Over(FirstShown());
  ASSERT_NE(controller->DragScrollTimer(), nullptr);
  // The grid takes the info from here; the test keeps no pointer and reads it back through the
  // grid's controller.
  grid->GridSetDragOpenInfo(new TcxGridDragOpenInfoExpand(Record(0)));
  ASSERT_NE(grid->Controller()->DragOpenInfo(), nullptr);

  // The leave carries a point over row 5 while the focus is on the first shown row, so a focus
  // moved by mistake would read 5.
  Over(5, dsDragLeave);
  EXPECT_EQ(controller->DragScrollTimer(), nullptr);
  EXPECT_EQ(grid->Controller()->DragOpenInfo(), nullptr);
  EXPECT_EQ(controller->DragHighlightedRecord(), nullptr);
  EXPECT_EQ(Focused(), FirstShown());
}

TEST_F(TableDragDrop, DroppingFocusesTheRecordOnlyWithDragFocusingOnDrop) {
  // Each case gives the expected focused row after the hover and after the drop, starting from row
  // 0. For dfDragDrop the hover over row 4 leaves 0 and the drop then makes it 4.
  struct TCase {
    TcxGridDragFocusing Focusing;
    int FocusedAfterOver, FocusedAfterDrop;
  } cases[] = {{dfNone, 0, 0}, {dfDragOver, 4, 4}, {dfDragDrop, 0, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Focusing));
    // The focus is put back for each case; otherwise the 4 left by dfDragOver would still be there
    // when dfDragDrop expects 0 after its hover.
    view->DataController()->ChangeFocusedRowIndex(0);
    view->TableOptionsBehavior()->SetDragFocusing(c.Focusing);
    Over(4);
    EXPECT_EQ(Focused(), c.FocusedAfterOver);
    const TPoint p = At(4);
    controller->DragDrop(nullptr, p.X, p.Y);
    EXPECT_EQ(Focused(), c.FocusedAfterDrop);
    // The highlight must be gone once the drag ends, whichever focusing mode is set.
    controller->EndDrag(nullptr, p.X, p.Y);
    EXPECT_EQ(controller->DragHighlightedRecord(), nullptr);
  }
}

TEST_F(TableDragDrop, OneSelectedRecordOrNoneDragsWithTheSingleCursorSeveralWithTheMultipleOne) {
  // Needed for the cases with two and five records, since more than one record has to be selected
  // at once.
  view->TableOptionsSelection()->SetMultiSelect(true);
  struct TCase {
    int Selected;
    TCursor Cursor;
  } cases[] = {{0, 2113}, {1, 2113}, {2, 2111}, {5, 2111}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Selected);
    // The selection would carry over from case to case, so it is emptied first. Rows 0 to Selected
    // - 1 are then selected, and the count is asserted before the cursor is judged.
    view->DataController()->ClearSelection();
    for (int i = 0; i < c.Selected; ++i) view->DataController()->ChangeRowSelection(i, true);
    ASSERT_EQ(controller->GetSelectedRecordCount(), c.Selected);
    // No drag object is supplied. The cursor is read from the view's site, so StartDrag has to set
    // it there.
    TDragObject* object = nullptr;
    controller->StartDrag(object);
    EXPECT_EQ(view->GetSite()->DragCursor(), c.Cursor);
  }
}

TEST_F(TableDragDrop, TheDragImageShowsTheFocusedCellsTextOnlyWithDragDropText) {
  TDragObject* object = nullptr;
  controller->StartDrag(object);
  EXPECT_EQ(controller->DragText(), "");
  EXPECT_EQ(controller->GetDragImagesSize(), TSize());

  // The bitmap is filled with red beforehand, so a paint that covered the rectangle despite the
  // empty drag text would change the sampled pixel.
  TOwned<TBitmap> untouched(new TBitmap);
  untouched->SetSize(40, 20);
  untouched->Canvas()->Brush()->SetColor(clRed);
  untouched->Canvas()->FillRect(TRect(0, 0, 40, 20));
  TcxCanvas untouchedCanvas(untouched->Canvas());
  controller->PaintDragImage(&untouchedCanvas, TRect(0, 0, 40, 20));
  EXPECT_EQ(untouched->Canvas()->Pixels(10, 10), clRed);

  view->TableOptionsBehavior()->SetDragDropText(true);
  // Each change of the option or the handler is followed by another StartDrag, so the text checked
  // belongs to a drag begun under the new setting.
  controller->StartDrag(object);
  EXPECT_EQ(controller->DragText(), "联系人1");
  struct TRename : TObject {
    void Text(TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*, AnsiString& AText) {
      // The handler receives the cell's own text in AText and edits it in place, so 联系人1 becomes
      // 拖动 联系人1.
      AText = "拖动 " + AText;
    }
  } rename;
  view->SetOnGetDragDropText(TcxGridGetDragDropTextEvent(&rename, &TRename::Text));
  controller->StartDrag(object);
  EXPECT_EQ(controller->DragText(), "拖动 联系人1");

  TcxViewParameters params;
  controller->GetDragImageStyle(params);
  TcxCanvas* measure = Info()->GetCanvas();
  // The measuring canvas must carry the drag image's font before the text is measured, or the
  // width and height would not match the size the controller reports.
  measure->SetFont(params.Font);
  const TSize text = measure->GetTextSize("拖动 联系人1");
  const TSize size = controller->GetDragImagesSize();
  // The extra width is 25 pixels of plain background on the left plus a 5-pixel margin on both
  // sides of the text; the extra height is 5 above and 5 below. A text of 80 by 16 gives an image
  // of 115 by 26.
  EXPECT_EQ(size, (TSize{text.cx + 35, text.cy + 10}));

  TOwned<TBitmap> image(new TBitmap);
  image->SetSize(size.cx, size.cy);
  TcxCanvas canvas(image->Canvas());
  controller->PaintDragImage(&canvas, TRect(0, 0, size.cx, size.cy));
  // Style colours may be system colour codes, while the pixels are compared as RGB, so both sides
  // go through ColorToRGB.
  const TColor background = ColorToRGB(params.Color);
  const TColor ink = ColorToRGB(params.TextColor);
  // Left of the frames only the background.
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < 25; ++x) ASSERT_EQ(ColorToRGB(image->Canvas()->Pixels(x, y)), background) << x << "," << y;
  // Three dotted frames from x = 25 inwards.
  for (int x = 25; x < 28; ++x) {
    // Pixels that differ from the background are counted down each column. A dotted line leaves
    // gaps, so more than a quarter of the height is enough: at a height of 26 that means at least
    // 7 dots.
    int dots = 0;
    for (int y = 0; y < size.cy; ++y) dots += ColorToRGB(image->Canvas()->Pixels(x, y)) != background;
    EXPECT_GT(dots, size.cy / 4) << x;
  }
  // The text, darker than the background towards the text colour, inside the 5-pixel
  // margin.
  int inked = 0;
  // The scanned area starts at x = 30 and stops 5 pixels short of the other edges, so the frames
  // are not counted as text. A pixel counts when its luma is below the midpoint of background and
  // text colour: for 255 and 0 the limit is 127, which leaves out the paler edges of smoothed
  // glyphs.
  for (int y = 5; y < size.cy - 5; ++y)
    for (int x = 30; x < size.cx - 5; ++x)
      inked += testsupport::Luma(ColorToRGB(image->Canvas()->Pixels(x, y))) <
               (testsupport::Luma(background) + testsupport::Luma(ink)) / 2;
  EXPECT_GT(inked, 20);
  // The handler object is a local variable and the view outlives this function, so the event is
  // detached before the object goes away.
  view->SetOnGetDragDropText(TcxGridGetDragDropTextEvent());
}

TEST_F(TableDragDrop, AHoveredExpandButtonExpandsItsRecordOnceTheWaitIsOver) {
  // Grouping by city turns the top-level records into group records, whose expansions are counted
  // in TGroupRecord::Expands.
  city->SetGroupIndex(0);
  // The counter is static and shared between tests, so it starts from 0 here.
  TGroupRecord::Expands = 0;
  TExpandButtonHitTest button;
  button.SetGridRecord(Record(1));
  // The plain hit test names the same record as the button, so its refusal can come only from the
  // kind of hit and not from the record.
  TcxGridRecordHitTest plain;
  plain.SetGridRecord(Record(1));
  TcxCustomGridDragOpenInfo* info = nullptr;
  EXPECT_FALSE(controller->FindDragOpenInfo(&plain, info));
  EXPECT_EQ(info, nullptr);
  ASSERT_TRUE(controller->FindDragOpenInfo(&button, info));
  // A second request for the same button gives a separate object, which this test owns. Equals
  // therefore has to compare what would be opened and not the pointers: Record(1) matches
  // Record(1) but not Record(0).
  TOwned<TcxCustomGridDragOpenInfo> same(controller->GetDragOpenInfo(&button));
  TcxGridDragOpenInfoExpand other(Record(0));
  EXPECT_TRUE(info->Equals(same.get()));
  EXPECT_FALSE(info->Equals(&other));

  // The info now belongs to the grid's wait, so it is not freed here, unlike the one held in the
  // owner above.
  grid->GridSetDragOpenInfo(info);
  Wait(static_cast<DWORD>(grid->DragOpeningWaitTime()));
  EXPECT_EQ(TGroupRecord::Expands, 1);
  EXPECT_EQ(grid->Controller()->DragOpenInfo(), nullptr);

  // The data rebuilt its records while the drag waited: the old record was freed and
  // expanding it read freed memory.
  grid->GridSetDragOpenInfo(controller->GetDragOpenInfo(&button));
  // Both regroupings happen before the clock moves, so the wait runs out when the record the info
  // was made for is gone. The count must stay at the 1 left by the first half.
  city->SetGroupIndex(-1);
  age->SetGroupIndex(0);
  Wait(static_cast<DWORD>(grid->DragOpeningWaitTime()));
  EXPECT_EQ(TGroupRecord::Expands, 1);
}

TEST_F(TableDragDrop, AHighlightedRecordRebuiltAwayIsForgotten) {
  controller->SetDragHighlightedRecord(Record(2));
  EXPECT_EQ(controller->DragHighlightedRecord(), Record(2));
  // A rebuilt record list freed the record, and ending the drag invalidated it.
  city->SetGroupIndex(0);
  // The highlight must already read null here, before EndDrag, which then has no record left to
  // redraw.
  EXPECT_EQ(controller->DragHighlightedRecord(), nullptr);
  controller->EndDrag(nullptr, 0, 0);
  EXPECT_EQ(controller->DragHighlightedRecord(), nullptr);
}

TEST_F(TableDragDrop, TheDataScrollTimerFollowsTheDirectionUntilTheDragEnds) {
  controller->SetScrollDirection(4);
  ASSERT_NE(controller->ScrollDataTimer(), nullptr);
  EXPECT_EQ(controller->ScrollDataTimer()->Interval(), 35u);
  // The pointer is kept to show that repeating the same direction leaves the running timer in
  // place. A restart on each repeat would push the next tick further away.
  TTimer* timer = controller->ScrollDataTimer();
  controller->SetScrollDirection(4);
  EXPECT_EQ(controller->ScrollDataTimer(), timer);
  // The custom controller cannot scroll data: the ticks change nothing.
  Wait(70);
  // DataScrolling is still false, so CanScrollData refuses on both ticks that fit into 70 ms.
  EXPECT_EQ(controller->TopRecordIndex(), 0);
  // Ending the drag has to reset the direction as well as the timer.
  controller->DragAndDropEnd(false);
  EXPECT_EQ(controller->ScrollDirection(), 0);
  EXPECT_EQ(controller->ScrollDataTimer(), nullptr);
}

TEST_F(TableDragDrop, DataScrollingStepsEveryThirtyFiveMillisecondsAndMayEndItselfFromItsTick) {
  auto* scrolling = static_cast<TLineScrollingController*>(controller);
  scrolling->DataScrolling = true;
  scrolling->StopAfter = 3;
  controller->SetScrollDirection(4);
  Wait(35);
  EXPECT_EQ(scrolling->DataSteps, 1);
  EXPECT_EQ(controller->TopRecordIndex(), 1);
  // The third step stops the timer inside its own tick: freeing it there would pull the
  // timer from under its own tick.
  Wait(35);
  Wait(35);
  EXPECT_EQ(scrolling->DataSteps, 3);
  EXPECT_EQ(controller->ScrollDataTimer(), nullptr);
  // Two more intervals pass to show that no tick is left over: the step count and the top record
  // both stay at 3.
  Wait(70);
  EXPECT_EQ(scrolling->DataSteps, 3);
  EXPECT_EQ(controller->TopRecordIndex(), 3);
  // Another direction starts a new timer.
  scrolling->StopAfter = -1;
  // The self-stop put the direction back to 0, so 4 is a change again and starts a timer. The step
  // count was not reset and goes on from 3 to 4.
  controller->SetScrollDirection(4);
  Wait(35);
  EXPECT_EQ(scrolling->DataSteps, 4);
  // Stops the timer by hand, since StopAfter is -1 and the steps would not end by themselves.
  controller->SetScrollDirection(0);
}

TEST_F(TableDragDrop, StartingADragPostsAModifiedEditAndCancelsAnUnmodifiedOne) {
  TcxCustomDataController* data = view->DataController();
  // The record is put into edit mode without a value being changed, so BeforeStartDrag has nothing
  // to post and must still end the edit.
  data->Edit();
  ASSERT_TRUE(data->IsEditing());
  controller->BeforeStartDrag();
  EXPECT_FALSE(data->IsEditing());
  data->Edit();
  data->SetEditValue(name->Index(), Variant("改名"), evsValue);
  controller->BeforeStartDrag();
  EXPECT_FALSE(data->IsEditing());
  // Reading the value after editing has ended shows that it was posted and not thrown away; record
  // 0 is the one focused in SetUp.
  EXPECT_EQ(VarToStr(data->GetValue(0, name->Index())), "改名");
}

TEST_F(TableDragDrop, OnlyARecordStartsAnAutomaticDrag) {
  const TPoint p = At(2);
  EXPECT_TRUE(controller->AllowAutoDragAt(p.X, p.Y));
  const TRect client = view->GetSite()->ClientRect();
  // A point 50 pixels beyond the client area's corner lies on no record.
  EXPECT_FALSE(controller->AllowAutoDragAt(client.Right + 50, client.Bottom + 50));
}

}  // namespace
