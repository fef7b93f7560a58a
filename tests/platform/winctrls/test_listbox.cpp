// The list box: searching, type-ahead, selection by keys and mouse, owner-drawn items.
#include "ctl_fixture.h"
#include "tests/support/rooms.h"

using namespace ctltest;

namespace {

// Drives a list box through window messages and injected keys, clicks and wheel turns, then checks
// the message results, the notifications sent to the parent and the items drawn. Tests make their
// list with NewList, which gives it control ID 5, the number the notification checks pass to Codes
// and CountCode. The bar test creates its own lists instead. Log() gathers commands, measurements
// and draws, so a test clears the part it is about to check just before it acts. Posted input has
// to be pumped before the results are read.
class ListBoxTest : public CtlTest {
 protected:
  // Adds a vertical scroll bar and a client edge to whatever style is asked for. The commands and
  // draws caused by creation and filling are dropped after the pump, so tests count from empty
  // logs. Log().measured is kept, and the owner-draw test relies on that.
  HWND NewList(DWORD style, std::initializer_list<const char*> items, RECT r = Bounds(10, 10, 150, 100)) {
    HWND lb = Create("ListBox", "", style | WS_VSCROLL, r, 5, WS_EX_CLIENTEDGE);
    for (const char* s : items) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    Pump();
    Log().commands.clear();
    Log().drawn.clear();
    return lb;
  }
  // The rectangle is in client coordinates and moves as the list scrolls, so fetch it again after
  // anything that may scroll.
  static RECT ItemRect(HWND lb, int i) {
    RECT r{};
    SendMessageA(lb, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Aims at the middle of the item's height, so the item has to be in view for the click to land
  // on it.
  void ClickItem(HWND lb, int i) {
    RECT r = ItemRect(lb, i);
    ClickAt(lb, r.Left + 5, (r.Top + r.Bottom) / 2);
  }
};

// The start index names the item before the first one searched, and the search wraps: "BAN" from 2
// tries 3, 4, 5, 0 and then finds "Banana" at 1. Both -1 and 65535 are expected to work as "from
// the top".
TEST_F(ListBoxTest, FindAndSelectStringMatchPrefixesWithoutCaseAndWrap) {
  HWND lb = NewList(LBS_NOTIFY, {"apple", "Banana", "banana split", "cherry", "中文", "中国"});
  auto find = [&](UINT msg, int start, const char* s) {
    return SendMessageA(lb, msg, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s));
  };
  struct TCase {
    UINT msg;
    int start;
    const char* text;
    LRESULT expected;
  } cases[] = {
      {LB_FINDSTRING, -1, "ban", 1},
      {LB_FINDSTRING, 1, "ban", 2},
      {LB_FINDSTRING, 2, "BAN", 1},
      {LB_FINDSTRING, 65535, "c", 3},
      {LB_FINDSTRING, -1, "中", 4},
      {LB_FINDSTRING, 4, "中", 5},
      {LB_FINDSTRING, -1, "grape", LB_ERR},
      {LB_FINDSTRINGEXACT, -1, "BANANA", 1},
      {LB_FINDSTRINGEXACT, -1, "banan", LB_ERR},
  };
  for (const TCase& c : cases) EXPECT_EQ(find(c.msg, c.start, c.text), c.expected) << c.text << " after " << c.start;
  EXPECT_EQ(find(LB_SELECTSTRING, 65535, "CH"), 3);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
  // A failed select must leave the old selection alone, hence the second check for 3.
  EXPECT_EQ(find(LB_SELECTSTRING, -1, "zzz"), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
  EXPECT_TRUE(Log().commands.empty());  // messages are not the user's doing
}

TEST_F(ListBoxTest, TypeAheadSelectsByPrefixAndStepsOnTheSameLetter) {
  HWND lb = NewList(LBS_NOTIFY, {"apple", "Banana", "banana split", "berry", "cherry"});
  SetFocus(lb);
  Pump();
  Log().commands.clear();
  Type(u"b");
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  Type(u"b");
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
  Type(u"e");  // "bbe" is no prefix; the repeated letter still steps
  // Lets the typed prefix expire, so that "be" starts a new search and lands on "berry" rather
  // than extending "bbe".
  AdvanceClock(2000);
  Type(u"be");
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
  AdvanceClock(2000);
  Type(u"CH");
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 4);
  // Four changes are certain, to items 1, 2, 3 and 4. The bound is a minimum because single
  // letters on the way to a longer prefix may also move the selection.
  EXPECT_GE(CountCode(5, LBN_SELCHANGE), 4);
}

TEST_F(ListBoxTest, KeysAndClicksNotifySelectionChanges) {
  HWND lb = NewList(LBS_NOTIFY, {"zero", "one", "two", "three"});
  SetFocus(lb);
  Pump();
  EXPECT_EQ(Codes(5), (std::vector<int>{LBN_SETFOCUS}));
  Log().commands.clear();
  Key(VK_DOWN);  // nothing selected yet: the first key selects the caret item
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
  Key(VK_DOWN);
  Key(VK_END);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
  Key(VK_DOWN);  // already at the end: no change, no notification
  // The three changes are to items 0, 1 and 3.
  EXPECT_EQ(CountCode(5, LBN_SELCHANGE), 3);
  Log().commands.clear();
  RECT r = ItemRect(lb, 1);
  MoveTo(lb, 5, r.Top + 2);
  Press(true);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Log().commands.empty());  // the choice is announced on release
  Press(false);
  EXPECT_EQ(Codes(5), (std::vector<int>{LBN_SELCHANGE}));
  Log().commands.clear();
  ClickItem(lb, 2);
  ClickItem(lb, 2);
  // The clock does not advance between the two clicks, so the second counts as a double click. Its
  // release still sends LBN_SELCHANGE although item 2 was already selected.
  EXPECT_EQ(Codes(5), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK, LBN_SELCHANGE}));

  // Without LBS_NOTIFY the list must stay silent. It shares ID 5 with the first list, whose loss
  // of focus may be logged under the same number, so a lone LBN_KILLFOCUS is accepted.
  HWND quiet = NewList(0, {"a", "b"}, Bounds(200, 10, 100, 60));
  SetFocus(quiet);
  Key(VK_DOWN);
  ClickItem(quiet, 1);
  EXPECT_TRUE(Codes(5).empty() || Codes(5) == std::vector<int>{LBN_KILLFOCUS});
}

// The plain click sets the anchor at 1, the Shift click extends the range to 1..3, and the Control
// click adds 0 without clearing the rest, which makes four. The caret ends on 0, so the later Down
// key moves to 1 and leaves that item alone selected.
TEST_F(ListBoxTest, ExtendedSelectionTakesShiftAndControlClicks) {
  HWND lb = NewList(LBS_NOTIFY | LBS_EXTENDEDSEL, {"a", "b", "c", "d", "e"});
  ClickItem(lb, 1);
  InjectKey(VK_SHIFT, true);
  ClickItem(lb, 3);
  InjectKey(VK_SHIFT, false);
  InjectKey(VK_CONTROL, true);
  ClickItem(lb, 0);
  InjectKey(VK_CONTROL, false);
  Pump();
  int sel[8] = {};
  ASSERT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 4);
  ASSERT_EQ(SendMessageA(lb, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(sel)), 4);
  EXPECT_EQ(std::vector<int>(sel, sel + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(SendMessageA(lb, LB_GETCARETINDEX, 0, 0), 0);
  // LB_SETCURSEL is for single-selection lists and fails here.
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 1, 0), LB_ERR);
  Key(VK_DOWN);  // a plain key selects only the new caret item
  EXPECT_EQ(SendMessageA(lb, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETSEL, 1, 0), 1);
}

TEST_F(ListBoxTest, DraggingBelowTheListScrollsItOnTheClock) {
  std::initializer_list<const char*> items = {"0", "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                              "9", "10", "11", "12", "13", "14", "15", "16", "17"};
  // LBS_NOINTEGRALHEIGHT keeps the height from being rounded to whole rows, so a partial row may
  // show at the bottom.
  HWND lb = NewList(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, items, Bounds(10, 10, 120, 80));
  RECT r = ItemRect(lb, 0);
  MoveTo(lb, 5, r.Top + 2);
  Press(true);
  RECT rc;
  GetClientRect(lb, &rc);
  MoveTo(lb, 5, rc.Bottom + 20);
  int before = static_cast<int>(SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
  // Each advance of 60 is pumped separately and must scroll one row, giving five rows in all.
  for (int i = 0; i < 5; ++i) {
    AdvanceClock(60);
    Pump();
  }
  int top = static_cast<int>(SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(top, before + 5);
  int cur = static_cast<int>(SendMessageA(lb, LB_GETCURSEL, 0, 0));
  RECT last = ItemRect(lb, cur);
  EXPECT_LE(last.Bottom, rc.Bottom);  // the selection follows to the last item in view
  // One more row would pass the client's bottom, so together with the line above this pins the
  // last row wholly in view.
  EXPECT_GT(last.Bottom + last.Height(), rc.Bottom);
  Press(false);
  // Releasing the button must end the scrolling, however far the clock then runs.
  AdvanceClock(500);
  Pump();
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), top);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredAndDrawnWithTheirStates) {
  // Must be set before the list is created, because creation already asks for a measurement.
  Log().measureHeight = 20;  // item 1 gets 30
  HWND lb = NewList(LBS_NOTIFY | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, {});
  for (const char* s : {"a", "b", "c"}) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(Log().measured, (std::vector<UINT>{0, 0, 1, 2}));  // creation, then each item
  RECT r1 = ItemRect(lb, 1), r2 = ItemRect(lb, 2);
  EXPECT_EQ(r1.Height(), 30);
  EXPECT_EQ(r2.Top, r1.Bottom);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 1, 0), 30);

  SendMessageA(lb, LB_SETCURSEL, 0, 0);
  SetFocus(lb);
  Paint();
  // Drops the first paint, so the three entries expected below come from the forced repaint alone.
  Log().drawn.clear();
  InvalidateRect(lb, nullptr, TRUE);
  Paint();
  ASSERT_EQ(Log().drawn.size(), 3u);
  EXPECT_EQ(Log().drawn[0].action, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(Log().drawn[0].state, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(Log().drawn[1].state, 0u);
  EXPECT_EQ(Log().drawn[1].rc, r1);

  Log().drawn.clear();
  Key(VK_DOWN);
  // the focus rectangle leaves the old item and comes to the new one, then both redraw
  struct TStep {
    UINT item, action, state;
  } steps[] = {{0, ODA_FOCUS, ODS_SELECTED},
               {1, ODA_FOCUS, ODS_FOCUS},
               {0, ODA_SELECT, 0},
               {1, ODA_SELECT, ODS_SELECTED | ODS_FOCUS}};
  ASSERT_EQ(Log().drawn.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Log().drawn[i].itemID, steps[i].item) << i;
    EXPECT_EQ(Log().drawn[i].action, steps[i].action) << i;
    EXPECT_EQ(Log().drawn[i].state, steps[i].state) << i;
  }
}

// Sorting gives apple, melon, pear. Inserting "banana" at 1 moves pear from 2 to 3, and deleting
// apple moves it back to 2; selection and item data travel with it. LB_DELETESTRING returns the
// count left. Deleting pear itself clears the selection.
TEST_F(ListBoxTest, SortedInsertAndDeleteKeepTheSelectionOnItsItem) {
  HWND lb = NewList(LBS_SORT, {"pear", "apple", "melon"});
  char buf[16];
  SendMessageA(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "apple");
  SendMessageA(lb, LB_SETCURSEL, 2, 0);  // pear
  SendMessageA(lb, LB_SETITEMDATA, 2, 42);
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("banana")), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 3, 0), 42);
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 2, 0), 2);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // Two items remain, so indexes 9 and 5 are both out of range.
  EXPECT_EQ(SendMessageA(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 5, 0), LB_ERR);
}

// With LBS_NODATA there are no strings to store, so adding one fails. Index 99999 does not fit in
// 16 bits, so this also catches a truncated index, and selecting it must scroll it into view.
TEST_F(ListBoxTest, VirtualListHoldsOnlyACount) {
  HWND lb = NewList(LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT, {});
  EXPECT_EQ(SendMessageA(lb, LB_SETCOUNT, 100000, 0), LB_OKAY);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 100000);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 99999, 0), 99999);
  EXPECT_GT(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 99000);
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("no")), LB_ERR);
}

TEST_F(ListBoxTest, TheWheelScrollsThreeLinesANotch) {
  std::initializer_list<const char*> items = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                              "8", "9", "10", "11", "12", "13", "14", "15"};
  HWND lb = NewList(LBS_NOINTEGRALHEIGHT, items, Bounds(10, 10, 120, 120));
  SetFocus(lb);
  InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 3);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(lb, SB_VERT, &si);
  // The bar's position is counted in items, so it equals the top index.
  EXPECT_EQ(si.nPos, 3);
}

// Around the fit boundary both bars take room the other counts on: n items in room for p
// rows, with a horizontal extent a pixel below, at and above the width left with and
// without the vertical bar. Each bar shows exactly when its side does not fit in what
// the other leaves, as the list is made (cold) and as it is sized over them (warm).
TEST_F(ListBoxTest, EachBarShowsExactlyWhenItsSideDoesNotFit) {
  // Rows higher than the horizontal bar, so that a row of room keeps a client under it.
  const int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL), w = 120, ih = sh + 4;
  for (int n = 0; n <= 12; ++n) {
    // The extents straddle both limits: w - sw is the width left beside a vertical bar, w the
    // width without one.
    for (const int extent : {0, w - sw - 1, w - sw, w - sw + 1, w, w + 1}) {
      HWND lb = nullptr;
      auto check = [&](int p, const char* how) {
        SCOPED_TRACE(std::to_string(n) + " items, room for " + std::to_string(p) + " rows, extent " +
                     std::to_string(extent) + ", " + how);
        // What fits: the rows counted as the list counts them, at least one.
        bool v = false, h = false;
        // Each bar can force the other, so the answer is found by repetition, starting with no
        // bars. With n = 3, p = 3 and extent w + 1, the rows fit at first, but the horizontal bar
        // leaves room for 2 and brings in the vertical one. With extent w, neither shows; having
        // both would also be consistent, so starting from none matters.
        for (int i = 0; i < 3; ++i) {
          v = n > std::max(1, (p * ih - (h ? sh : 0)) / ih);
          h = extent > w - (v ? sw : 0);
        }
        const LONG_PTR style = GetWindowLongA(lb, GWL_STYLE);
        EXPECT_EQ((style & WS_VSCROLL) != 0, v);
        EXPECT_EQ((style & WS_HSCROLL) != 0, h);
        RECT c;
        GetClientRect(lb, &c);
        EXPECT_EQ(c.Width(), w - (v ? sw : 0));
        EXPECT_EQ(c.Height(), p * ih - (h ? sh : 0));
      };
      auto sizeTo = [&](int p) { SetWindowPos(lb, nullptr, 0, 0, w, p * ih, SWP_NOMOVE | SWP_NOZORDER); };
      auto make = [&](int p) {
        if (lb) DestroyWindow(lb);
        // Created without the client edge NewList adds, so the client size is the window size less
        // the bars, as check computes it.
        lb = Create("ListBox", "", LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL, Bounds(10, 10, w, p * ih), 5);
        SendMessageA(lb, LB_SETITEMHEIGHT, 0, ih);
        for (int i = 0; i < n; ++i) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
        SendMessageA(lb, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
        Pump();
      };
      testsupport::WalkRoomsAround(n, make, sizeTo, check);
      DestroyWindow(lb);
      // Stops at the first failing combination instead of repeating similar failures for the rest.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
