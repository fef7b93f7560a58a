// The filter value popup: its entries, and what choosing one does to the view's filter.
#include "tableview_fixture.h"

#include "cx/gridviews/cxGridPopups.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TTableViewTest;
using tabletest::TTestItem;

// The filter button of a column header, as concrete views have one.
class TFilterButton : public TObject, public IcxGridFilterPopupOwner {
  BRI_CLASS(TFilterButton, TObject)
 public:
  // Keeps a plain pointer to the column and does not own it. The popup asks for the column through
  // GetItem, so it has to outlive the button.
  explicit TFilterButton(TcxCustomGridTableItem* AItem) : item_(AItem) {}
  bool ClosePopupWhenSetNil() override { return true; }
  // The owner is 150 - 10 = 140 pixels wide. The size test below relies on that 140 as the list's
  // least width, so the two must change together.
  void GetOwnerBounds(TRect& R) override { R = TRect(10, 10, 150, 30); }
  // Counts the calls, so that a test can tell one closing from none or from several.
  void PopupClosed() override { ++Closed; }
  TcxCustomGridTableItem* GetItem() override { return item_; }
  int Closed = 0;

 private:
  TcxCustomGridTableItem* item_;
};

// Runs the popup over the contacts' city column. Many tests never open it: TakeOwnerFont fills the
// entries, and ItemSelected on the list box stands for the click. Tests that need the open popup
// queue their steps with Script first, because Popup does not return until the list has closed.
class FilterPopup : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    LoadContacts(view);
    // One contact (a Beijing one) without a city.
    view->DataController()->SetValue(4, 1, Null());
    Host(view, 400, 300);
    button = new TFilterButton(city);
    popup = new TcxGridFilterPopup(view);
    // The owner must be set before TakeOwnerFont, because the entries come from the column that
    // the owner's GetItem returns.
    popup->SetOwner(button);
    popup->TakeOwnerFont();
  }
  // The popup goes first since it still refers to the button as its owner, and both go before the
  // base class takes down the view they work on.
  void TearDown() override {
    FreeAndNil(popup);
    FreeAndNil(button);
    TTableViewTest::TearDown();
  }
  int IndexOf(const AnsiString& AText) { return popup->DisplayTexts()->IndexOf(AText); }
  // Chooses an entry as a click on it does: the popup closes, then the entry applies.
  void Choose(const AnsiString& AText) {
    // The entry is looked up by text at each call, because an earlier choice can add recently used
    // entries at the top and shift the positions.
    const int index = IndexOf(AText);
    // A failed assertion here leaves Choose but not the calling test, whose later checks still
    // run.
    ASSERT_GE(index, 0) << AText;
    popup->ListBox()->ItemSelected(index);
    // Fills the entries again, so that the next IndexOf, SeparatorIndex or GetFocusedValueIndex
    // sees the list as the new filter leaves it.
    popup->TakeOwnerFont();
  }
  TcxDataFilterCriteria* Filter() { return view->DataController()->Filter(); }
  int MRUCount() { return view->Filtering()->MRUItems()->Count(); }
  TFilterButton* button = nullptr;
  TcxGridFilterPopup* popup = nullptr;
};

TEST_F(FilterPopup, OffersTheSpecialEntriesAndTheDistinctValues) {
  for (const char* text : {"(全部显示)", "(定制过滤...)", "(为空)", "(不为空)", "北京", "上海", "广州", "深圳", "杭州"})
    EXPECT_GE(IndexOf(text), 0) << text;
  // Texts and values run in parallel: a position found by IndexOf is used as the position of the
  // value, so both lists need the same length.
  EXPECT_EQ(popup->DisplayTexts()->Count(), popup->ValueList()->GetCount());
  EXPECT_EQ(popup->GetFocusedValueIndex(), -1) << "no condition yet";
}

TEST_F(FilterPopup, ChoosingAValueFiltersTheViewAndTheBoxSaysSo) {
  Choose("上海");
  // Shanghai keeps its full fifth of the contacts because the record that lost its city in SetUp
  // was a Beijing one.
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts / 5);
  EXPECT_TRUE(Filter()->Active());
  EXPECT_EQ(popup->GetFocusedValueIndex(), IndexOf("上海")) << "the list opens on the current value";
  EXPECT_EQ(MRUCount(), 1);
  TcxGridFilterViewInfo* box = view->GetTableController()->GetViewInfo()->FilterViewInfo();
  // Lays the view out again, so that the filter box is measured with the new condition before its
  // visibility and text are read.
  view->GetTableController()->GetViewInfo()->MainCalculateInSite();
  ASSERT_TRUE(box->GetVisible());
  EXPECT_NE(box->Text().find("上海"), AnsiString::npos) << box->Text();
  EXPECT_GE(IndexOf("上海"), 0);
  EXPECT_EQ(popup->ValueList()->GetItem(0)->Kind, fviMRU) << "the value heads the list as recently used";
  Choose("(不为空)");
  // Record 4 is the one without a city, so the non-blank entry drops one row and the blank entry
  // below finds exactly that row.
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts - 1);
  Choose("(为空)");
  EXPECT_EQ(view->DataController()->GetRowCount(), 1);
  Choose("(全部显示)");
  // Showing everything removes the condition itself. That is more than switching the filter off,
  // which would leave it there but inactive.
  EXPECT_TRUE(Filter()->IsEmpty());
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts);
}

// Before, the separator line closed the list, switched a switched-off filter back on and
// added it to the recently used filters.
TEST_F(FilterPopup, TheSeparatorLineChangesNothing) {
  // A first choice puts a value among the recently used ones, which gives the list a separator to
  // click.
  Choose("北京");
  // The condition stays but is inactive, so if the separator applied anything, the filter would
  // show up as active again.
  Filter()->SetActive(false);
  const int separator = popup->ValueList()->SeparatorIndex();
  ASSERT_GE(separator, 0);
  const int mru = MRUCount();
  // Visibility has to be noted inside the steps: by the time Popup returns, the list is closed
  // whichever entry closed it.
  bool openAtSeparator = false, openAfterSeparator = false;
  // The popup runs its own loop while open: the clicks come as its idle steps.
  Script({[&] {
            openAtSeparator = popup->Visible();
            popup->ListBox()->ItemSelected(separator);
          },
          [&] {
            openAfterSeparator = popup->Visible();
            EXPECT_EQ(button->Closed, 0);
            EXPECT_FALSE(Filter()->Active());
            EXPECT_EQ(MRUCount(), mru);
            // A real entry closes the list and tells the owner.
            popup->ListBox()->ItemSelected(IndexOf("广州"));
          }});
  // Blocks until the second step's real entry closes the list. The steps capture locals by
  // reference, which is sound because those locals are still in scope while this call runs.
  popup->Popup();
  Pump();
  EXPECT_TRUE(openAtSeparator);
  EXPECT_TRUE(openAfterSeparator) << "the list stays open";
  EXPECT_FALSE(popup->Visible());
  // One closing for the whole opening: the click on the separator did not count as one.
  EXPECT_EQ(button->Closed, 1);
  EXPECT_TRUE(Filter()->Active());
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts / 5);
  Filter()->SetActive(false);
  popup->TakeOwnerFont();
  // Skips the list box and hands the separator's position straight to the popup, so the rule is
  // checked there as well as in the click handling.
  popup->ApplyFilterValue(popup->ValueList()->SeparatorIndex());
  EXPECT_FALSE(Filter()->Active()) << "nor does applying it directly";
}

TEST_F(FilterPopup, TheCustomEntryRunsTheDialogAndLeavesTheRecentFilters) {
  int shown = 0;
  struct THandler : TObject {
    int* Count = nullptr;
    // Setting ADone reports the dialog as dealt with. The handler changes no filter, so a filter
    // or a recently used entry found afterwards would have come from the popup itself.
    void Show(TcxCustomGridTableView*, TcxCustomGridTableItem*, bool& ADone) {
      ++*Count;
      ADone = true;
    }
  } handler;
  handler.Count = &shown;
  view->SetOnItemFilterDialogShow(TcxGridItemFilterDialogShowEvent(&handler, &THandler::Show));
  Choose("(定制过滤...)");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(MRUCount(), 0);
  EXPECT_FALSE(Filter()->Active());
}

TEST_F(FilterPopup, NothingOrALostOwnerSelectsNothing) {
  // -1 is the list box's index for no selection.
  popup->ListBox()->ItemSelected(-1);
  EXPECT_TRUE(Filter()->IsEmpty());
  popup->SetOwner(nullptr);
  popup->ApplyFilterValue(IndexOf("北京"));
  EXPECT_TRUE(Filter()->IsEmpty()) << "without an owner there is no item to filter";
  popup->ApplyFilterValue(10000);
  EXPECT_TRUE(Filter()->IsEmpty());
}

// ---------------------------------------------------------------------------------
// The list: keys, mouse, drawing and size

TEST_F(FilterPopup, TheListFitsItsRowsAndTextsAndIsNeverNarrowerThanItsOwner) {
  TcxGridPopupListBox* list = popup->ListBox();
  const int entries = popup->DisplayTexts()->Count();
  // Ensures that the five-row case below really cuts the list short. The four special entries and
  // five cities already make nine.
  ASSERT_GT(entries, 8);
  struct Case {
    const char* what;
    // Zero means no limit for maxRows and, for fixedWidth, a width measured from the texts.
    int maxRows, fixedWidth;
    int rows, clientWidth;  // -1: at least the owner's width less the frame
  };
  // A list cut to five rows needs a scroll bar, and its width is added outside the client area: a
  // fixed width of 300 leaves the texts their full 300 pixels.
  const int scroll = GetSystemMetrics(SM_CXVSCROLL);
  for (const Case& c : {Case{"all rows, fixed width", 0, 300, entries, 300},
                        Case{"fewer rows add the scroll bar", 5, 300, 5, 300 + scroll},
                        Case{"a narrow fixed width takes the owner's", 0, 20, entries, -1}}) {
    SCOPED_TRACE(c.what);
    view->Filtering()->SetValuePopupMaxRowCount(c.maxRows);
    view->Filtering()->SetValuePopupWidth(c.fixedWidth);
    popup->TakeOwnerFont();
    EXPECT_EQ(list->ItemHeight(), list->GetItemHeight());
    EXPECT_EQ(list->ClientHeight(), c.rows * list->ItemHeight());
    if (c.clientWidth >= 0) EXPECT_EQ(list->ClientWidth(), c.clientWidth);
    else EXPECT_EQ(list->Width(), 140 - popup->GetHorzFrameSpace());
  }
  // Measured texts: the widest entry plus four pixels.
  view->Filtering()->SetValuePopupMaxRowCount(0);
  view->Filtering()->SetValuePopupWidth(0);
  popup->TakeOwnerFont();
  TCanvas* canvas = list->GetInnerListBox()->Canvas();
  int widest = 0;
  // Measured on the inner list's canvas, so that the font is the one the entries are drawn with.
  for (int i = 0; i < entries; ++i) widest = std::max(widest, canvas->TextWidth(popup->DisplayTexts()->Strings(i)));
  // The owner's width limits the outer width of the list, while the texts set its client width.
  // Taking off Width - ClientWidth brings both to client pixels before the larger one wins.
  EXPECT_EQ(list->ClientWidth(),
            std::max(widest + 4, 140 - popup->GetHorzFrameSpace() - (list->Width() - list->ClientWidth())));
}

TEST_F(FilterPopup, EscClosesTheOpenListWithoutApplyingAndEnterChoosesTheFocusedEntry) {
  Script({[&] { Key(VK_ESCAPE); }});
  popup->Popup();
  Pump();
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(button->Closed, 1);
  EXPECT_TRUE(Filter()->IsEmpty()) << "Esc applies nothing";
  popup->TakeOwnerFont();
  // Esc changed neither the filter nor the recent entries, so this position still holds when the
  // popup fills its list for the next opening.
  const int shanghai = IndexOf("上海");
  Script({[&] {
    popup->ListBox()->SetItemIndex(shanghai);
    Key(VK_RETURN);
  }});
  popup->Popup();
  Pump();
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts / 5);
  EXPECT_EQ(popup->ListBox()->Items()->Count(), 0) << "a closed list keeps no entries";
}

TEST_F(FilterPopup, TheMouseFocusesTheEntryUnderItAndAReleaseBelowTheEntriesChoosesNothing) {
  view->Filtering()->SetValuePopupWidth(200);
  popup->TakeOwnerFont();
  TcxGridFilterPopupListBox* list = popup->ListBox();
  const int guangzhou = IndexOf("广州");
  // Starts at -2, which is neither an entry nor the -1 of no selection, so a step that did not run
  // cannot pass for a result.
  int indexAfterMove = -2;
  bool openAfterEmptyRelease = false;
  Script({[&] {
            // Three entries only, in a list taller than they are.
            list->Items()->Clear();
            for (const char* text : {"(全部显示)", "(定制过滤...)", "(为空)"}) list->Items()->Add(text);
            TcxInnerListBox* inner = list->GetInnerListBox();
            const TRect row = inner->ItemRect(1);
            MoveTo(inner->ClientToScreen(TPoint(row.Left + 5, (row.Top + row.Bottom) / 2)));
          },
          [&] {
            // Read one step after the move, once the popup's loop has had its turn to handle the
            // mouse message.
            indexAfterMove = list->ItemIndex();
            TcxInnerListBox* inner = list->GetInnerListBox();
            const TRect last = inner->ItemRect(2);
            // Ten pixels below the third entry lies inside the list window but on no entry, as the
            // window kept the height it had for the full list.
            MoveTo(inner->ClientToScreen(TPoint(last.Left + 5, last.Bottom + 10)));
            Press();
            Release();
          },
          [&] {
            openAfterEmptyRelease = popup->Visible();
            // Back to the real entries: a release on one applies it.
            list->Items()->Assign(popup->DisplayTexts());
            TcxInnerListBox* inner = list->GetInnerListBox();
            // Scrolls first, because ItemRect depends on the top index and the click needs the row
            // where it then stands.
            inner->SetTopIndex(guangzhou);
            const TRect row = inner->ItemRect(guangzhou);
            // Queued, not pumped: the popup's own loop takes the click and ends.
            Click(inner->ClientToScreen(TPoint(row.Left + 5, (row.Top + row.Bottom) / 2)));
          }});
  popup->Popup();
  Pump();
  EXPECT_EQ(indexAfterMove, 1);
  EXPECT_TRUE(openAfterEmptyRelease) << "a release below the entries keeps the list open";
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts / 5) << "广州 chosen";
}

TEST_F(FilterPopup, TheSeparatorIsTwoShadowLinesAndTheTextsSitIndented) {
  view->Filtering()->SetValuePopupMaxRowCount(0);
  view->Filtering()->SetValuePopupWidth(200);
  Choose("北京");
  const int separator = popup->ValueList()->SeparatorIndex();
  ASSERT_GE(separator, 0);
  // An entry other than the current value 北京, so it is drawn without the focus colours and its
  // dark text can be measured.
  const int plain = IndexOf("(为空)");
  TRect row, first;
  TPoint origin;
  testsupport::TScreenShot shot;
  Script({[&] {
    TcxInnerListBox* inner = popup->ListBox()->GetInnerListBox();
    row = inner->ItemRect(separator);
    first = inner->ItemRect(plain);
    origin = inner->ClientToScreen(TPoint(0, 0));
    // Centres a figure three pixels high: a line, a gap and a line. In a row from 0 to 13 the
    // first line is at (0 + 13 - 3) / 2 = 5, the gap at 6 and the second line at 7.
    const int y = origin.Y + (row.Top + row.Bottom - 3) / 2;
    const TColor shadow = ColorToRGB(clBtnShadow);
    shot = testsupport::ShotWhen([&](const testsupport::TScreenShot& s) {
      return s.At(origin.X + row.Left + 20, y) == shadow && s.At(origin.X + row.Left + 20, y + 2) == shadow;
    });
    // Ends the popup's loop once the picture is taken. The checks then work on the saved picture
    // and coordinates, since the list itself is gone.
    Key(VK_ESCAPE);
  }});
  popup->Popup();
  Pump();
  const int y = origin.Y + (row.Top + row.Bottom - 3) / 2;
  const TColor shadow = ColorToRGB(clBtnShadow);
  // Points near both ends and in between show that the lines cross the row's whole width.
  for (int x : {row.Left + 1, row.Left + 60, row.Right - 2}) {
    EXPECT_EQ(shot.At(origin.X + x, y), shadow) << x;
    EXPECT_EQ(shot.At(origin.X + x, y + 2), shadow) << x;
    EXPECT_NE(shot.At(origin.X + x, y + 1), shadow) << x;
  }
  // An unfocused entry's text starts after the two-pixel indent.
  const TRect box =
      shot.InkBox(TRect(origin.X + first.Left, origin.Y + first.Top, origin.X + first.Right, origin.Y + first.Bottom),
                  [&](int x, int yy) { return shot.Dark(x, yy); });
  ASSERT_FALSE(IsRectEmpty(box));
  EXPECT_GE(box.Left, origin.X + first.Left + 2);
  // The upper bound leaves four pixels beyond the indent for the blank space a glyph may have on
  // its left.
  EXPECT_LE(box.Left, origin.X + first.Left + 6);
}

}  // namespace

namespace {

// Works on the column popup without opening it: TakeOwnerFont fills the check list from the view's
// items, and ItemStateChanged stands for a click on a tick.
class ItemsPopup : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    LoadContacts(view);
    Host(view, 400, 300);
    popup = new TcxCustomGridItemsCustomizationPopup(view);
  }
  void TearDown() override {
    FreeAndNil(popup);
    TTableViewTest::TearDown();
  }
  // Copies the entries into plain pairs, so that one comparison covers their order, texts and
  // ticks.
  std::vector<std::pair<AnsiString, bool>> Entries() {
    std::vector<std::pair<AnsiString, bool>> out;
    TcxCheckListBoxItems* items = popup->CheckListBox()->Items();
    for (int i = 0; i < items->Count(); ++i) out.emplace_back(items->Items(i)->Text(), items->Items(i)->Checked());
    return out;
  }
  TcxCustomGridItemsCustomizationPopup* popup = nullptr;
};

TEST_F(ItemsPopup, TicksTheVisibleItemsAndUntickingOneHidesIt) {
  age->SetVisible(false);
  popup->TakeOwnerFont();
  using E = std::vector<std::pair<AnsiString, bool>>;
  EXPECT_EQ(Entries(), (E{{"姓名", true}, {"城市", true}, {"年龄", false}}));
  // The position is that of the entry in the list: 1 is the city and 2 the age, which was hidden
  // before the list was filled.
  popup->ItemStateChanged(1, false);
  EXPECT_FALSE(city->Visible());
  popup->ItemStateChanged(2, true);
  EXPECT_TRUE(age->Visible());
  popup->ItemStateChanged(3, true);  // past the entries: nothing
  popup->TakeOwnerFont();
  EXPECT_EQ(Entries(), (E{{"姓名", true}, {"城市", false}, {"年龄", true}})) << "filled afresh at each opening";
  // Two is below the three entries, so the limit comes from the option and not from the number of
  // items.
  view->OptionsCustomize()->SetItemsPopupMaxRowCount(2);
  EXPECT_EQ(popup->GetMaxVisibleItemCount(), 2);
}

}  // namespace
