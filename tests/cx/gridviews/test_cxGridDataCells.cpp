// The data cells of the records area: their place, their values and how they look on the
// headless screen.
#include "tableview_fixture.h"

#include "cx/editors/text/cxTextEdit.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TTableViewTest;
using tabletest::TTestItem;
using testsupport::ShotWhen;
using testsupport::TScreenShot;

// TColor keeps blue in the high byte and red in the low one: C0, F0, F0 is blue 192, green 240,
// red 240, hence yellow. The three colours differ, so a single pixel tells which style painted it.
constexpr TColor kCell = 0x00C0F0F0;        // light yellow
constexpr TColor kSelection = 0x00A06020;   // dark blue
constexpr TColor kBackground = 0x00C0E0C0;  // light green

// Three contacts in the name and city columns; the third one's city as given.
void FillThreeContacts(TcxCustomDataController* AData, const char* AThirdCity) {
  // The records must exist before the loop writes to indices 0 to 2. Columns 0 and 1 are name and
  // city because both fixtures add their items in that order before calling this.
  AData->SetRecordCount(3);
  const char* const names[] = {"张三", "李四", "王五"};
  const char* const cities[] = {"北京", "上海", AThirdCity};
  for (int i = 0; i < 3; ++i) {
    AData->SetValue(i, 0, Variant(names[i]));
    AData->SetValue(i, 1, Variant(cities[i]));
  }
}

// SetUp does everything up to hosting the view, so a test starts with its cells laid out. The
// tests look cells up by record and item through Records() instead of keeping them, since a
// recalculation may replace them.
class DataCells : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    name = view->Add("姓名");
    city = view->Add("城市");
    FillThreeContacts(view->DataController(), "广州");
    view->TableStyles()->SetContent(ColorStyle(kCell));
    view->TableStyles()->SetSelection(ColorStyle(kSelection));
    view->Styles()->SetBackground(ColorStyle(kBackground));
    // Hosted last, so the first layout already finds the items, values and styles.
    Host(view);
  }
  TcxCustomGridRecordsViewInfo* Records() { return view->GetTableController()->GetViewInfo()->RecordsViewInfo(); }
  TcxCustomGridRecord* Record(int AIndex) { return view->GetTableViewData()->GetRecord(AIndex); }
  // Cell bounds are in the site's client coordinates, while a screen shot is read in screen
  // coordinates; this converts one to the other.
  TPoint At(int X, int Y) { return view->GetSite()->ClientToScreen(TPoint(X, Y)); }
  static bool Is(const TScreenShot& s, TPoint p, TColor c) { return s.At(p.X, p.Y) == ColorToRGB(c); }
  TTestItem* name = nullptr;
  TTestItem* city = nullptr;
};

TEST_F(DataCells, EachShownRecordHasACellPerItemSideBySide) {
  // Three records times two items.
  ASSERT_EQ(Records()->GetCellCount(), 6);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TcxGridTableDataCellViewInfo* left = Records()->FindCell(Record(i), name);
    TcxGridTableDataCellViewInfo* right = Records()->FindCell(Record(i), city);
    ASSERT_TRUE(left && right);
    // Adjoining cells share an edge value: the right of one is the left of the next, with neither
    // a gap nor an overlap. The same holds between records for bottom and top.
    EXPECT_EQ(left->Bounds().Right, right->Bounds().Left);
    EXPECT_EQ(left->Bounds().Top, right->Bounds().Top);
    EXPECT_EQ(right->GetText(), AnsiString(i == 0 ? "北京" : i == 1 ? "上海" : "广州"));
  }
  EXPECT_EQ(Records()->FindCell(Record(0), name)->Bounds().Bottom, Records()->FindCell(Record(1), name)->Bounds().Top);
  // A hit in a cell names its record and item.
  const TRect r = Records()->FindCell(Record(2), city)->Bounds();
  TcxCustomGridHitTest* hit = view->GetTableController()->GetViewInfo()->GetHitTest(TPoint(r.Left + 3, r.Top + 3));
  // The cast checks the kind of hit before its item and record are read; a hit on anything else
  // gives null and stops the test at the assertion.
  auto* cellHit = dynamic_cast<TcxGridRecordCellHitTest*>(hit);
  ASSERT_NE(cellHit, nullptr);
  EXPECT_EQ(cellHit->Item, city);
  EXPECT_EQ(cellHit->GetGridRecord(), Record(2));
}

TEST_F(DataCells, CellsShowTheContentStyleAndTheFocusedRecordTheSelectionBesideTheFocusedCell) {
  // The focused cell becomes record 1's name, which leaves that record's city as the one cell to
  // be painted in the selection colour.
  view->GetTableController()->SetFocusedItem(name);
  view->DataController()->ChangeFocusedRowIndex(1);
  Pump();
  // Under InvertSelect the focused cell itself keeps the content colours.
  auto inside = [&](int ARecord, TcxCustomGridTableItem* AItem) {
    const TRect r = Records()->FindCell(Record(ARecord), AItem)->Bounds();
    return At(r.Right - 3, r.Top + 2);
  };
  const TRect last = Records()->FindCell(Record(2), name)->Bounds();
  const TPoint below = At(last.Left + 5, last.Bottom + 10);
  // The condition samples one pixel for each of the three colours; the checks after it then go
  // through all six cells on the same shot.
  TScreenShot shot = ShotWhen([&](const TScreenShot& s) {
    return Is(s, inside(0, name), kCell) && Is(s, inside(1, city), kSelection) && Is(s, below, kBackground);
  });
  for (int i = 0; i < 3; ++i)
    for (TcxCustomGridTableItem* item :
         {static_cast<TcxCustomGridTableItem*>(name), static_cast<TcxCustomGridTableItem*>(city)}) {
      const TPoint p = inside(i, item);
      // Only record 1 with city expects kSelection. Record 1 with name is the focused cell and
      // expects kCell, like both cells of records 0 and 2.
      EXPECT_EQ(shot.At(p.X, p.Y), ColorToRGB(i == 1 && item == city ? kSelection : kCell))
          << "record " << i << " " << item->Index();
    }
  EXPECT_EQ(shot.At(below.X, below.Y), ColorToRGB(kBackground)) << "the background below the records";
}

}  // namespace

namespace {

// Freeing an item whose cells are shown, with the view's update held, left the cells to
// tell a freed item that they go.
TEST_F(DataCells, AFreedItemLeavesItsCellsHarmlessUntilTheAreaIsMadeAgain) {
  // Without a shown city cell beforehand, freeing the item would prove nothing.
  ASSERT_NE(Records()->FindCell(Record(0), city), nullptr);
  // The held update keeps the area from being made again while the item goes, so its cells outlive
  // it for a moment. The fixture's pointer is cleared too, as it would otherwise dangle.
  view->BeginUpdate();
  city->Free();
  city = nullptr;
  view->EndUpdate();
  view->GetTableController()->GetViewInfo()->MainCalculateInSite();
  Pump();
  // Three records times the one item left.
  EXPECT_EQ(Records()->GetCellCount(), 3);
  EXPECT_NE(Records()->FindCell(Record(0), name), nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Presses, the editor, hints, custom drawing and heights

namespace {

constexpr TColor kDrawn = 0x003050E0;  // a handler's red

// Unlike DataCells, SetUp here does not host the view: each test first sets its options or
// handlers and then calls Open. The controller is null until then, so Cell, Inside and ClickOn may
// be used only after Open.
class CellPresses : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    name = view->Add("姓名");
    city = view->Add("城市");
    name->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    city->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    // The long third city is there for the hint test, which needs a value too wide for its cell.
    FillThreeContacts(view->DataController(), "广州市天河区体育西路一百零八号");
    view->DataController()->ChangeFocusedRowIndex(0);
  }
  // Leaves the focus on record 0, set in SetUp, and on the name item, the starting point the tests
  // count on. A smaller width makes the cells narrower.
  void Open(int AWidth = 300) {
    Host(view, AWidth, 200);
    controller = view->GetTableController();
    controller->SetFocusedItem(name);
    Pump();
  }
  TcxCustomGridRecordsViewInfo* Records() { return controller->GetViewInfo()->RecordsViewInfo(); }
  TcxGridTableDataCellViewInfo* Cell(int ARecord, TcxCustomGridTableItem* AItem) {
    return Records()->FindCell(view->GetTableViewData()->GetRecord(ARecord), AItem);
  }
  // The point lies six pixels in from the left edge, at half the cell's height, in screen
  // coordinates as the mouse helpers take them.
  TPoint Inside(int ARecord, TcxCustomGridTableItem* AItem) {
    const TRect r = Cell(ARecord, AItem)->Bounds();
    return view->GetSite()->ClientToScreen(TPoint(r.Left + 6, (r.Top + r.Bottom) / 2));
  }
  // A single click, far enough from any earlier one not to make a double click.
  void ClickOn(int ARecord, TcxCustomGridTableItem* AItem, int AButton = VK_LBUTTON) {
    // One second is longer than the usual 500 ms double-click time of Windows. Tests that want a
    // double click call Click directly after ClickOn, without this wait.
    Wait(1000);
    Click(Inside(ARecord, AItem), AButton);
    Pump();
  }
  int Focused() { return view->DataController()->GetFocusedRowIndex(); }
  bool Editing(TcxCustomGridTableItem* AItem) { return AItem->IsEditing(); }
  TcxCustomGridTableController* controller = nullptr;
  TTestItem* name = nullptr;
  TTestItem* city = nullptr;
};

TEST_F(CellPresses, WithoutImmediateEditorASecondClickOpensTheEditorADoubleClickTimeLater) {
  view->TableOptionsBehavior()->SetImmediateEditor(false);
  Open();
  ClickOn(1, city);
  EXPECT_EQ(Focused(), 1);
  EXPECT_EQ(controller->FocusedItem(), city);
  EXPECT_FALSE(Editing(city)) << "the first click only focuses";
  EXPECT_EQ(controller->EditingController()->EditShowingTimer(), nullptr);
  ClickOn(1, city);
  // The record and item were already focused by the first click, so this one starts the timer, and
  // the editor stays closed until it runs out.
  ASSERT_NE(controller->EditingController()->EditShowingTimer(), nullptr);
  EXPECT_FALSE(Editing(city));
  Wait(static_cast<DWORD>(GetDblClickInterval()));
  EXPECT_TRUE(Editing(city)) << "one double-click time after the release";
  // A double click on a focused cell starts no delayed editor.
  city->SetEditing(false);
  controller->SetFocusedItem(name);
  ClickOn(2, name);
  // Follows ClickOn with no wait at the same point, so it counts as the second press of a double
  // click.
  Click(Inside(2, name));
  Pump();
  // The same wait opened the editor above, so a closed editor here means that no timer was left
  // running.
  Wait(static_cast<DWORD>(GetDblClickInterval()));
  EXPECT_FALSE(Editing(name));
}

TEST_F(CellPresses, WithImmediateEditorAPlainCellOpensAtTheReleaseAndAHotOneAtThePress) {
  Open();
  Wait(1000);
  // Press and release are separate steps in this test, so that the state between them can be
  // checked.
  MoveTo(Inside(1, city));
  Press();
  EXPECT_EQ(Focused(), 1);
  EXPECT_FALSE(Editing(city)) << "a plain text cell waits for the release";
  // The press notes here that the editor is still to be opened, and the release acts on it.
  EXPECT_TRUE(controller->EditOnMouseUp);
  Release();
  EXPECT_TRUE(Editing(city));
  city->SetEditing(false);
  // A right press focuses but never opens the editor, not even at its release.
  ClickOn(2, name, VK_RBUTTON);
  EXPECT_EQ(Focused(), 2);
  EXPECT_FALSE(Editing(name));
  // A cell whose editor shows buttons hot-tracks and opens at the press.
  name->Options()->SetShowEditButtons(isebAlways);
  Pump();
  ASSERT_TRUE(Cell(0, name)->GetHotTrack());
  Wait(1000);
  MoveTo(Inside(0, name));
  Press();
  EXPECT_EQ(Focused(), 0);
  // Checked before Release, so only the press can have opened the editor.
  EXPECT_TRUE(Editing(name)) << "at the press";
  Release();
}

TEST_F(CellPresses, AHandledDoubleClickEndsThePressAndAHandledClickOpensNothing) {
  struct THandler : TObject {
    int DblClicks = 0, Clicks = 0;
    void DblClick(TcxCustomGridTableView*, TcxCustomGridCellViewInfo*, TMouseButton, TShiftState, bool& AHandled) {
      ++DblClicks;
      AHandled = true;
    }
    void Click(TcxCustomGridTableView*, TcxCustomGridCellViewInfo*, TMouseButton, TShiftState, bool& AHandled) {
      ++Clicks;
      AHandled = true;
    }
  } handler;
  view->SetOnCellDblClick(TcxGridCellClickEvent(&handler, &THandler::DblClick));
  view->SetOnCellClick(TcxGridCellClickEvent(&handler, &THandler::Click));
  Open();
  ClickOn(1, city);
  EXPECT_EQ(handler.Clicks, 1);
  EXPECT_EQ(Focused(), 1);
  EXPECT_FALSE(Editing(city)) << "the handled click keeps the editor closed";
  ClickOn(2, city);
  EXPECT_EQ(Focused(), 2);
  EXPECT_EQ(handler.DblClicks, 0);
  // The second press of a double click goes to the handler, which ends it there.
  controller->SetFocusedItem(name);
  // The focus was moved to name just before, so a press that went on past the handler would show
  // by moving it back to city.
  Click(Inside(2, city));
  Pump();
  EXPECT_EQ(handler.DblClicks, 1);
  EXPECT_EQ(controller->FocusedItem(), name) << "the handled press focused nothing";
}

TEST_F(CellPresses, IncrementalSearchHighlightsTheTypedPrefixOfTheSearchedCellOnly) {
  view->TableOptionsBehavior()->SetIncSearch(true);
  Open();
  // Only 李四 in record 1 begins with this character, so the search moves the focus there from
  // record 0.
  Type(u8"李");
  Pump();
  ASSERT_EQ(Focused(), 1);
  auto* searched = dynamic_cast<TcxCustomTextEditViewInfo*>(Cell(1, name)->EditViewInfo());
  ASSERT_NE(searched, nullptr);
  EXPECT_EQ(searched->SelStart, 0);
  EXPECT_EQ(searched->SelLength, 2) << "one double-byte character is two bytes";
  // One pair is the searched column in another record, the other the found record in another
  // column, so a highlight spreading either way is caught.
  for (auto [record, item] : {std::pair{0, name}, std::pair{1, city}}) {
    auto* other = dynamic_cast<TcxCustomTextEditViewInfo*>(Cell(record, item)->EditViewInfo());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->SelLength, 0) << record << " " << item->Caption();
  }
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(dynamic_cast<TcxCustomTextEditViewInfo*>(Cell(1, name)->EditViewInfo())->SelLength, 0);
}

TEST_F(CellPresses, TheItemsCustomDrawingRunsBeforeTheViewsAndCanEndIt) {
  struct THandler : TObject {
    int ItemCalls = 0, ViewCalls = 0;
    bool ItemDone = true;
    void Item(TcxCustomGridTableView*, TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo, bool& ADone) {
      ++ItemCalls;
      ACanvas->Brush()->SetColor(kDrawn);
      ACanvas->Canvas()->FillRect(AViewInfo->Bounds());
      // True ends the drawing of the cell with the fill above; false, set later in the test, lets
      // it go on.
      ADone = ItemDone;
    }
    void View(TcxCustomGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo*, bool&) { ++ViewCalls; }
  } handler;
  name->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(&handler, &THandler::Item));
  view->SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent(&handler, &THandler::View));
  Open();
  const TPoint p = Inside(2, name);
  testsupport::TScreenShot shot = ShotWhen([&](const TScreenShot& s) { return s.At(p.X, p.Y) == ColorToRGB(kDrawn); });
  EXPECT_EQ(shot.At(p.X, p.Y), ColorToRGB(kDrawn));
  const TPoint q = Inside(2, city);
  EXPECT_NE(shot.At(q.X, q.Y), ColorToRGB(kDrawn)) << "the other item's cells draw themselves";
  EXPECT_GT(handler.ItemCalls, 0);

  // The view's handler may have run during the first painting, so the later count is compared with
  // this one and not with zero.
  const int viewCallsBefore = handler.ViewCalls;
  handler.ItemDone = false;
  view->GetSite()->Invalidate();
  Pump();
  ShotWhen([&](const TScreenShot&) { return handler.ViewCalls > viewCallsBefore; });
  EXPECT_GT(handler.ViewCalls, viewCallsBefore) << "an undone item drawing leaves the view its turn";
}

TEST_F(CellPresses, RecordsTakeTheHeightTheCellsAskFor) {
  Open();
  const int plain = Cell(0, name)->Bounds().Height();
  EXPECT_GT(plain, 10);
  struct THandler : TObject {
    void Height(TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem* AItem,
                TcxCustomGridCellViewInfo*, int& AHeight) {
      // Only the city cell asks for 40; the name cell leaves the height as it came. Name still
      // becomes 40 high, because both cells take the record's height.
      if (AItem->Index() == 1) AHeight = 40;
    }
  } handler;
  view->SetOnGetCellHeight(TcxGridGetCellHeightEvent(&handler, &THandler::Height));
  // The handler was set after Open had laid out the records, so they must be calculated anew for
  // it to be asked.
  controller->GetViewInfo()->MainCalculateInSite();
  EXPECT_EQ(Cell(0, name)->Bounds().Height(), 40) << "the tallest cell sets the record's height";
  EXPECT_EQ(Cell(1, name)->Bounds().Top, Cell(0, name)->Bounds().Bottom);
}

// Records of their own heights: each measured once, until the cache forgets them.
class TUnevenView : public tabletest::TTestTableView {
  BRI_CLASS(TUnevenView, tabletest::TTestTableView)
 public:
  explicit TUnevenView(TComponent* AOwner) : tabletest::TTestTableView(AOwner) {}
  bool IsEqualHeightRecords() override { return false; }
};

TEST_F(CellPresses, UnevenRecordsAreMeasuredOnceUntilTheCacheForgetsThem) {
  // This view takes the place of the one SetUp made, so the items, values and focused row are set
  // up again and the fixture's pointers now refer to the new view.
  auto* uneven = new TUnevenView(owner);
  view = uneven;
  name = view->Add("姓名");
  city = view->Add("城市");
  FillThreeContacts(view->DataController(), "广州");
  view->DataController()->ChangeFocusedRowIndex(0);
  struct THandler : TObject {
    int Calls = 0;
    void Height(TcxCustomGridTableView*, TcxCustomGridRecord* ARecord, TcxCustomGridTableItem*,
                TcxCustomGridCellViewInfo*, int& AHeight) {
      ++Calls;
      // Records 0, 1 and 2 ask for 20, 30 and 40, so a height taken from the wrong record shows.
      AHeight = 20 + 10 * ARecord->Index;
    }
  } handler;
  view->SetOnGetCellHeight(TcxGridGetCellHeightEvent(&handler, &THandler::Height));
  Open();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Cell(i, name)->Bounds().Height(), 20 + 10 * i) << i;
  // The number of calls for one layout is not fixed here; only whether it grows afterwards
  // matters.
  const int calls = handler.Calls;
  controller->GetViewInfo()->MainCalculateInSite();
  EXPECT_EQ(handler.Calls, calls) << "kept heights are not measured again";
  view->ViewInfoCache()->UnassignValues(false);
  controller->GetViewInfo()->MainCalculateInSite();
  EXPECT_GT(handler.Calls, calls) << "forgotten heights are";
}

TEST_F(CellPresses, TheFilterBoxCountsOutsideTheRecordsArea) {
  Open();
  TcxCustomGridTableViewInfo* info = controller->GetViewInfo();
  EXPECT_EQ(info->GetNonRecordsAreaHeight(false), 0) << "no part shows without a filter";
  city->DataBinding()->AddToFilter(nullptr, foEqual, Variant("北京"), "北京", true);
  // Switching the filter on and off again leaves it inactive but not empty, and the box still
  // shows.
  view->DataController()->Filter()->SetActive(true);
  view->DataController()->Filter()->SetActive(false);
  info->MainCalculateInSite();
  ASSERT_TRUE(info->FilterViewInfo()->GetVisible());
  const int box = info->FilterViewInfo()->Bounds().Height();
  EXPECT_GT(box, 0);
  EXPECT_EQ(info->GetNonRecordsAreaHeight(false), box);
  TRect area;
  info->GetRecordsAreaBounds(area);
  // The records area and the box together fill the whole height, so the box's height is taken from
  // the records exactly once.
  EXPECT_EQ(area.Height() + box, info->Bounds().Height());
}

TEST_F(CellPresses, ACutOffValueShowsAHintWithTheWholeText) {
  view->TableOptionsBehavior()->SetCellHints(true);
  Open(200);
  Wait(1000);
  MoveTo(Inside(0, city));
  EXPECT_FALSE(controller->IsHintShown()) << "a short value fits";
  MoveTo(Inside(2, city));
  ASSERT_TRUE(controller->IsHintShown());
  EXPECT_EQ(controller->HintWindow()->Caption(), AnsiString("广州市天河区体育西路一百零八号"));
  view->TableOptionsBehavior()->SetCellHints(false);
  // The mouse leaves for another cell first, so that coming back to the long value is a new entry
  // that could show a hint.
  MoveTo(Inside(0, city));
  Wait(20);
  MoveTo(Inside(2, city));
  EXPECT_FALSE(controller->IsHintShown()) << "only with CellHints";
}

TEST_F(CellPresses, AButtonOfTheCellsEditorLightsUnderTheMouseAndGoesOutWhenItLeaves) {
  static_cast<TcxTextEditProperties*>(name->Properties())->Buttons()->Add();
  name->Options()->SetShowEditButtons(isebAlways);
  Open();
  // Gives 255 when the cell does not have exactly one button, so a missing button fails the
  // comparison instead of being read out of range.
  auto buttonState = [&] {
    TcxCustomEditViewInfo* edit = Cell(1, name)->EditViewInfo();
    return edit->ButtonCount() == 1 ? edit->ButtonViewInfos[0]->State : TcxEditButtonState(255);
  };
  ASSERT_TRUE(Cell(1, name)->GetHotTrack());
  ASSERT_EQ(buttonState(), ebsNormal);
  const TRect button = Cell(1, name)->EditViewInfo()->ButtonViewInfos[0]->Bounds;
  Wait(1000);
  MoveTo(view->GetSite()->ClientToScreen(TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2)));
  EXPECT_EQ(buttonState(), ebsSelected) << "hot under the mouse";
  MoveTo(Inside(1, city));
  Wait(20);
  EXPECT_EQ(buttonState(), ebsNormal) << "cold once the mouse left the cell";
}

TEST_F(CellPresses, TheEditorOpensAPixelInsideItsCell) {
  Open();
  Key(VK_RETURN);
  Pump();
  ASSERT_TRUE(name->IsEditing());
  TcxCustomEdit* edit = controller->EditingController()->Edit();
  ASSERT_NE(edit, nullptr);
  TRect expected = Cell(0, name)->Bounds();
  // Negative amounts shrink the rectangle on all four sides: 0, 0, 100, 20 would become 1, 1, 99,
  // 19.
  InflateRect(expected, -1, -1);
  EXPECT_EQ(edit->BoundsRect(), expected);
  TRect bounds;
  Cell(0, name)->GetEditBounds(bounds);
  EXPECT_EQ(bounds, expected);
}

// Before, the controller went on with its freed self after the click's handler.
TEST_F(CellPresses, AClickHandlerThatFreesTheViewEndsTheClick) {
  struct THandler : TObject {
    TcxCustomGridTableView* View = nullptr;
    void Click(TcxCustomGridTableView*, TcxCustomGridCellViewInfo*, TMouseButton, TShiftState, bool& AHandled) {
      // The view goes while its own click is still being handled. ClickOn works out its point
      // before the click and afterwards only pumps messages, so it does not touch the freed view
      // itself.
      FreeAndNil(View);
      AHandled = true;
    }
  } handler;
  Open();
  handler.View = view;
  view->SetOnCellClick(TcxGridCellClickEvent(&handler, &THandler::Click));
  ClickOn(1, city);
  EXPECT_EQ(handler.View, nullptr);
  // The fixture's pointer would dangle otherwise. The controller belonged to the view as well and
  // must not be used from here on.
  view = nullptr;
  EXPECT_EQ(grid->Levels()->Items(0)->GridView(), nullptr) << "the level let the view go";
}

TEST_F(CellPresses, TheFocusedCellIsFramedWithoutInvertSelectAndNotWhileEditing) {
  view->TableOptionsSelection()->SetInvertSelect(false);
  Open();
  TcxGridTableDataCellViewInfo* cell = Cell(0, name);
  ASSERT_TRUE(cell->IsFocusedCell());
  EXPECT_TRUE(cell->CanDrawFocusRect());
  EXPECT_FALSE(Cell(0, city)->IsFocusedCell());
  view->TableOptionsSelection()->SetInvertSelect(true);
  EXPECT_FALSE(Cell(0, name)->CanDrawFocusRect());
  // Set back to false so that the last check can fail to draw the frame only because of the
  // editing, not because of InvertSelect.
  view->TableOptionsSelection()->SetInvertSelect(false);
  name->SetEditing(true);
  Pump();
  ASSERT_TRUE(name->IsEditing());
  EXPECT_TRUE(Cell(0, name)->IsEditingCell());
  EXPECT_FALSE(Cell(0, name)->CanDrawFocusRect());
}

}  // namespace
