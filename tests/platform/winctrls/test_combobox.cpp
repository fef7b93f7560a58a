// The combo box: the drop-down list's opening and closing with their notifications, the
// wheel, the drop-down's size and place, the edit part.
#include "ctl_fixture.h"

#include <algorithm>

using namespace ctltest;

namespace {

// Drives combo box windows through messages and injected keys, clicks and wheel turns, then
// compares the notifications, selection and geometry that follow. Each test makes its box with
// NewCombo, which gives it control id 9, and Notes reads back the codes logged for that id. The
// log is shared by a whole test, so a test clears it right before the step whose notifications it
// compares. The list and the edit part are windows of their own, and Info supplies their handles.
class ComboTest : public CtlTest {
 protected:
  // The log is cleared last, after the pending messages are handled, so what creation and filling
  // cause never counts in a test. The items go in by CB_ADDSTRING, so under CBS_SORT an item's
  // index need not be its place in the argument list.
  HWND NewCombo(DWORD style, std::initializer_list<const char*> items, RECT r = Bounds(20, 20, 150, 200)) {
    HWND cb = Create("ComboBox", "", style | WS_VSCROLL | WS_TABSTOP, r, 9);
    for (const char* s : items) SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    Pump();
    Log().commands.clear();
    return cb;
  }
  // cbSize must be filled in before the call. The check is an EXPECT because a function that
  // returns a value cannot use ASSERT: a failure is recorded and the test goes on with what ci
  // then holds.
  static COMBOBOXINFO Info(HWND cb) {
    COMBOBOXINFO ci{};
    ci.cbSize = sizeof ci;
    EXPECT_TRUE(GetComboBoxInfo(cb, &ci));
    return ci;
  }
  static std::vector<int> Notes() { return Codes(9); }
};

TEST_F(ComboTest, AltDownOpensAndEnterOrEscapeClosesInTheNotificationOrder) {
  HWND cb = NewCombo(CBS_DROPDOWNLIST, {"one", "two", "three"});
  // Starting on item 0 lets the single Down below land on item 1, which tells an accepted move
  // from no move at all.
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  SetFocus(cb);
  Pump();
  // Taking the focus is announced too, as CBN_SETFOCUS, so the log is emptied before the list
  // opens.
  Log().commands.clear();
  KeyWith(VK_MENU, VK_DOWN);
  HWND list = Info(cb).hwndList;
  ASSERT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(IsWindowVisible(list));
  // The capture is how the list gets to see a click made outside it, so it has to be held for as
  // long as the list is open and given up on closing.
  EXPECT_EQ(GetCapture(), list);
  EXPECT_EQ(GetFocus(), cb);  // the list never takes the focus
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_DROPDOWN}));
  Key(VK_DOWN);  // moving while open is a change of selection at once
  Key(VK_RETURN);
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(cb), "two");

  Log().commands.clear();
  // Nothing is moved between opening and Escape, so there is no selection to put back and no
  // CBN_SELCHANGE on either side of the close.
  Key(VK_F4);
  Key(VK_ESCAPE);
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
}

// Before, Escape closed the list on the item the arrows had chosen in it.
TEST_F(ComboTest, EscapePutsBackWhatTheBoxShowedBeforeTheListOpened) {
  // The three cases cover a box without an edit, an edit whose text is an item, and an edit whose
  // text matches no item as a whole.
  struct Case {
    DWORD style;
    const char* shown;  // the item, or a text of the edit that is none
    // The index expected after Escape; -1 is CB_ERR and LB_ERR, no selection.
    int selected;
  } cases[] = {{CBS_DROPDOWNLIST, "one", 0}, {CBS_DROPDOWN, "one", 0}, {CBS_DROPDOWN, "t", -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.shown);
    HWND cb = NewCombo(k.style, {"one", "two", "three"});
    // In a drop-down list this selects the item of that text; in the box with an edit it writes
    // the text, which need not be an item.
    SetWindowTextA(cb, k.shown);
    SetFocus(cb);
    Pump();
    Log().commands.clear();
    Key(VK_F4);
    // From item 0 the two steps go to 1 and 2, and from no selection both steps are changes as
    // well, hence two CBN_SELCHANGE before the close in each case.
    Key(VK_DOWN);
    Key(VK_DOWN);
    // Without this guard the test would pass on a box whose arrows did nothing, as there would be
    // nothing for Escape to restore.
    ASSERT_NE(Text(cb), k.shown);
    Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    // The box and its list are asked separately, since both must agree again on the selection from
    // before the opening.
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), k.selected);
    EXPECT_EQ(SendMessageA(Info(cb).hwndList, LB_GETCURSEL, 0, 0), k.selected);
    EXPECT_EQ(Text(cb), k.shown);
    // The way back is a change of selection as well, told once the list is closed.
    EXPECT_EQ(Notes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP,
                                         CBN_SELCHANGE}));
    DestroyWindow(cb);
  }
}

// A click is accepted on the list's item under the mouse and cancelled elsewhere. The first half
// takes item 2, the second opens the list again, hovers over another item and clicks on the host,
// so the box must still be on 2.
TEST_F(ComboTest, ClickingAnItemAcceptsItAndClickingOutsideCancels) {
  HWND cb = NewCombo(CBS_DROPDOWNLIST, {"one", "two", "three"});
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  // The button's rectangle is in the box's client coordinates, and the list window already exists
  // while closed, so one query serves the whole test.
  COMBOBOXINFO ci = Info(cb);
  ClickAt(cb, ci.rcButton.Left + 3, ci.rcButton.Top + 3);   // press and release on the button
  ASSERT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));  // stays open
  RECT item;
  SendMessageA(ci.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  MoveTo(ci.hwndList, item.Left + 4, item.Top + 2);
  EXPECT_EQ(SendMessageA(ci.hwndList, LB_GETCURSEL, 0, 0), 2);  // the list follows the mouse
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);           // the choice is not made yet
  Log().commands.clear();
  Press(true);
  Press(false);
  // With the mouse the change of selection is told last, after the close; with the arrow keys it
  // is told at the move, ahead of CBN_SELENDOK.
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);

  ClickAt(cb, ci.rcButton.Left + 3, ci.rcButton.Top + 3);
  // Height 2 lies in the top row, so the list is on another item than the box when the outside
  // click comes, and cancelling has something to discard.
  MoveTo(ci.hwndList, item.Left + 4, 2);
  Log().commands.clear();
  ClickAt(host, 400, 350);
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(Log().clicks.empty());  // the closing click goes no further
}

// The list opens on the press, not on the release, so one held stroke can go from the button to an
// item. Where the release falls decides: over the button the list stays open, as in the test
// before, and over an item that item is taken.
TEST_F(ComboTest, PressDragAndReleaseOnAnItemChoosesIt) {
  HWND cb = NewCombo(CBS_DROPDOWNLIST, {"one", "two", "three"});
  COMBOBOXINFO ci = Info(cb);
  MoveTo(cb, ci.rcButton.Left + 3, ci.rcButton.Top + 3);
  Press(true);
  RECT item;
  SendMessageA(ci.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  MoveTo(ci.hwndList, item.Left + 4, item.Top + 2);
  Press(false);
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboTest, TheWheelChangesTheSelectionWhileClosed) {
  HWND cb = NewCombo(CBS_DROPDOWNLIST, {"a", "b", "c"});
  SetFocus(cb);
  Pump();
  Log().commands.clear();
  // The box starts without a selection, so the first notch down goes from -1 to item 0.
  InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  // Two notches in one turn move two items, 0 to 2, but count as a single change.
  InjectMouseWheel(-2 * WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
  InjectMouseWheel(-WHEEL_DELTA);  // at the end already
  Pump();
  InjectMouseWheel(WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  // Four turns give three notifications: to 0, to 2, none at the end of the list, and back to 1.
  EXPECT_EQ(CountCode(9, CBN_SELCHANGE), 3);
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboTest, TheDropDownTakesItsSizeFromTheWindowAndTheDroppedWidth) {
  // A height of 0 leaves no room for a drop-down, and the box still takes the height its selection
  // field needs, six pixels more than the field.
  HWND cb = NewCombo(CBS_DROPDOWNLIST, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, Bounds(20, 20, 150, 0));
  RECT wr;
  GetWindowRect(cb, &wr);
  int itemH = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_EQ(wr.Height(), SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 6);
  // a taller size is the room of the drop-down: four items here
  SetWindowPos(cb, nullptr, 0, 0, 150, wr.Height() + 2 + 4 * itemH, SWP_NOMOVE | SWP_NOZORDER);
  RECT now;
  GetWindowRect(cb, &now);
  // The window never grows by the height it was given: what exceeds the closed box is kept as the
  // list's room.
  EXPECT_EQ(now.Height(), wr.Height());
  EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDWIDTH, 0, 0), 150);
  EXPECT_EQ(SendMessageA(cb, CB_SETDROPPEDWIDTH, 260, 0), 260);
  SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
  RECT lr;
  GetWindowRect(Info(cb).hwndList, &lr);
  EXPECT_EQ(lr.Width(), 260);
  // The 2 is the list's border, one pixel above and one below: with items 16 high, four of them
  // give 66.
  EXPECT_EQ(lr.Height(), 4 * itemH + 2);
  EXPECT_EQ(lr.Top, now.Bottom);
  EXPECT_EQ(lr.Left, now.Left);
  EXPECT_TRUE(GetWindowLongPtrA(Info(cb).hwndList, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessageA(cb, CB_SETMINVISIBLE, 2, 0);
  // A dropped width below the box's own has no effect, so the list is 150 wide, the larger of 10
  // and 150; the 260 set earlier was larger and won.
  SendMessageA(cb, CB_SETDROPPEDWIDTH, 10, 0);
  // near the bottom of the work area the list opens above the box
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfoA(MonitorFromWindow(host, MONITOR_DEFAULTTOPRIMARY), &mi);
  // The host's top goes 60 pixels above the end of the work area and the box sits 20 below that,
  // so at most 40 pixels remain, the box's own height included. Two items and the border do not
  // fit under it.
  SetWindowPos(host, nullptr, 100, mi.rcWork.Bottom - 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
  // Both rectangles are read again because the box has moved with its host.
  GetWindowRect(cb, &now);
  GetWindowRect(Info(cb).hwndList, &lr);
  EXPECT_EQ(lr.Bottom, now.Top);
  EXPECT_EQ(lr.Height(), 2 * itemH + 2);
  EXPECT_EQ(lr.Width(), 150);
}

TEST_F(ComboTest, TheEditPartTypesAndFollowsTheSelection) {
  HWND cb = NewCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL, {"alpha", "beta", "gamma"});
  COMBOBOXINFO ci = Info(cb);
  // The rest of the test speaks to the edit directly, so it stops here if the box has no edit of
  // its own.
  ASSERT_NE(ci.hwndItem, cb);
  EXPECT_EQ(GetParent(ci.hwndItem), cb);
  SetFocus(cb);
  Pump();
  // Focus given to the box is passed on to its edit, and the parent hears of it once, as the box's
  // CBN_SETFOCUS.
  EXPECT_EQ(GetFocus(), ci.hwndItem);
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SETFOCUS}));
  Log().commands.clear();
  Type(u"be");
  EXPECT_EQ(Text(cb), "be");
  // Each typed character brings its own pair, so two letters give four codes.
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  Log().commands.clear();
  SendMessageA(cb, CB_SETCURSEL, 2, 0);  // the program's change is not an edit
  EXPECT_EQ(Text(cb), "gamma");
  EXPECT_TRUE(Notes().empty());
  Key(VK_UP);  // arrows in the edit move through the list
  EXPECT_EQ(Text(cb), "beta");
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_SELCHANGE}));
  // A selection made by the arrows leaves the whole new text selected: start 0 in the low word,
  // end 4 in the high word for the four letters of beta.
  EXPECT_EQ(SendMessageA(cb, CB_GETEDITSEL, 0, 0), MAKELRESULT(0, 4));
  // Setting packs both ends into lParam, start low and end high, the same way the answer of
  // CB_GETEDITSEL is packed.
  SendMessageA(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 2));
  EXPECT_EQ(SendMessageA(cb, CB_GETEDITSEL, 0, 0), MAKELRESULT(1, 2));
  SendMessageA(cb, CB_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageA(ci.hwndItem, EM_GETLIMITTEXT, 0, 0), 3);
  Log().commands.clear();
  SetFocus(host);
  Pump();
  EXPECT_EQ(Notes(), (std::vector<int>{CBN_KILLFOCUS}));
}

TEST_F(ComboTest, OwnerDrawnComboMeasuresTheFieldAndDrawsTheFace) {
  // The height must be in place before the box is created, since the parent is asked for it during
  // creation.
  Log().measureHeight = 24;
  HWND cb = NewCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {"x", "y"});
  // The selection field is asked for first, as item -1, then the list as item 0. With
  // CBS_OWNERDRAWFIXED one answer serves all rows, so two items still make only one question.
  EXPECT_EQ(Log().measured, (std::vector<UINT>{static_cast<UINT>(-1), 0}));
  EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 24);
  EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, 0, 0), 24);
  SendMessageA(cb, CB_SETCURSEL, 1, 0);
  Log().drawn.clear();
  Paint();
  ASSERT_FALSE(Log().drawn.empty());
  // The face is looked for in the last item drawn: it shows the selected item 1 and carries
  // ODS_COMBOBOXEDIT, which tells it from a row of the list.
  EXPECT_EQ(Log().drawn.back().itemID, 1u);
  EXPECT_TRUE(Log().drawn.back().state & ODS_COMBOBOXEDIT);
  char buf[8];
  // CBS_HASSTRINGS keeps the strings in an owner-drawn box, so the text can be fetched; the result
  // is its length without the closing null.
  EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 1);
  EXPECT_STREQ(buf, "y");
}

// What an owner-draw message names, as the combo box's parent saw it.
struct TOwnerItemMessage {
  UINT msg;
  UINT ctlType;
  UINT ctlId;
  HWND window;  // hwndItem; none in WM_MEASUREITEM
  // -1 stands for the selection field when measuring, and for no item when drawing.
  UINT itemId;
  // Filled from WM_DRAWITEM only; the other messages carry no state and store 0.
  UINT itemState;
};

// Before: the list of a combo box named its own window in the structures, so the parent
// found no control for it and the open list of an owner-drawn combo box drew nothing.
TEST_F(ComboTest, AListsOwnerDrawMessagesNameTheComboBoxToItsParent) {
  const struct {
    const char* name;
    DWORD style;
  } styles[] = {
      {"drop-down list, fixed", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED},
      {"drop-down list, variable", CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE},
      {"drop-down, fixed", CBS_DROPDOWN | CBS_OWNERDRAWFIXED},
      {"drop-down, variable", CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE},
      {"simple, fixed", CBS_SIMPLE | CBS_OWNERDRAWFIXED},
      {"simple, variable", CBS_SIMPLE | CBS_OWNERDRAWVARIABLE},
  };
  std::vector<TOwnerItemMessage> seen;
  // Plays the parent. Returning true means the message is answered with r, and false leaves all
  // other messages to the host's usual handling.
  Log().hook = [&seen](UINT m, WPARAM, LPARAM l, LRESULT& r) {
    switch (m) {
      case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        seen.push_back({m, d->CtlType, d->CtlID, d->hwndItem, d->itemID, d->itemState});
        r = TRUE;
        return true;
      }
      case WM_MEASUREITEM: {
        auto* d = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        seen.push_back({m, d->CtlType, d->CtlID, nullptr, d->itemID, 0});
        d->itemHeight = 18;
        r = TRUE;
        return true;
      }
      case WM_DELETEITEM: {
        auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(l);
        seen.push_back({m, d->CtlType, d->CtlID, d->hwndItem, d->itemID, 0});
        r = TRUE;
        return true;
      }
      case WM_COMPAREITEM: {
        auto* d = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
        seen.push_back({m, d->CtlType, d->CtlID, d->hwndItem, d->itemID1, 0});
        // The sign gives the order: 30 against 10 answers 1, so 30 goes after 10, and equal data
        // answers 0.
        r = d->itemData1 < d->itemData2 ? -1 : d->itemData1 > d->itemData2 ? 1 : 0;
        return true;
      }
    }
    return false;
  };
  for (const auto& st : styles) {
    SCOPED_TRACE(st.name);
    seen.clear();
    // Items without strings, kept in order by their data: the list asks the parent to
    // compare them.
    HWND cb = NewCombo(st.style | CBS_SORT, {}, Bounds(20, 20, 150, 200));
    // Without strings lParam is the item's data itself. The list ends as 10, 20, 30, and placing
    // the second and the third item takes at least one comparison each, which is where the 2 below
    // comes from.
    for (LPARAM data : {30, 10, 20}) SendMessageA(cb, CB_ADDSTRING, 0, data);
    SendMessageA(cb, CB_SETCURSEL, 0, 0);
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    Paint();
    COMBOBOXINFO ci = Info(cb);
    // Draws the list's rows within the call, so they are in seen before an item is deleted.
    RedrawWindow(ci.hwndList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageA(cb, CB_DELETESTRING, 1, 0);
    Pump();
    int lists = 0, deletes = 0, compares = 0;
    for (const TOwnerItemMessage& m : seen) {
      EXPECT_EQ(m.ctlType, static_cast<UINT>(ODT_COMBOBOX)) << m.msg;
      EXPECT_EQ(m.ctlId, 9u) << m.msg;
      // MEASUREITEMSTRUCT has no window member, so only the type and the id can be checked for it.
      if (m.msg != WM_MEASUREITEM) {
        EXPECT_EQ(m.window, cb) << m.msg << " names the combo box";
      }
      // Counts rows of the list only: the face is left out by its ODS_COMBOBOXEDIT state and a
      // drawing for no item by its id of -1.
      lists += m.msg == WM_DRAWITEM && !(m.itemState & ODS_COMBOBOXEDIT) && m.itemId != static_cast<UINT>(-1);
      deletes += m.msg == WM_DELETEITEM && m.itemId == 1;
      compares += m.msg == WM_COMPAREITEM;
    }
    EXPECT_GE(lists, 2) << "the open list's items are drawn by the parent";
    EXPECT_EQ(deletes, 1);
    EXPECT_GE(compares, 2);
    // Variable height asks for every item, so three items give at least three questions besides
    // the one for the field.
    if (st.style & CBS_OWNERDRAWVARIABLE) {
      EXPECT_GE(std::count_if(seen.begin(), seen.end(),
                              [](const TOwnerItemMessage& m) {
                                return m.msg == WM_MEASUREITEM && m.itemId != static_cast<UINT>(-1);
                              }),
                3)
          << "each item is measured";
    }
    DestroyWindow(cb);
  }
}

// Sorted, the items are apple 0, banana 1, pear 2, plum 3, and the indices below refer to that
// order.
TEST_F(ComboTest, DropDownListTypeAheadAndSetText) {
  HWND cb = NewCombo(CBS_DROPDOWNLIST | CBS_SORT, {"pear", "apple", "plum", "banana"});
  SetFocus(cb);
  Pump();
  Type(u"p");
  EXPECT_EQ(Text(cb), "pear");
  // The letters typed so far are searched together: "p" finds pear, then "pl" finds plum. On its
  // own "l" would match no item.
  Type(u"l");
  EXPECT_EQ(Text(cb), "plum");
  // The whole text must match an item but not its case, so "Apple" selects item 0 and "kiwi" is
  // refused with CB_ERR.
  EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Apple")), TRUE);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("kiwi")), CB_ERR);
  // -1 starts the search at the top, and here a beginning is enough: "ba" finds banana at 1.
  EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ba")), 1);
  // The answer is the number of items left. Deleting apple moves the selected banana from 1 to 0,
  // and the selection follows it.
  EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  SendMessageA(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(cb), "");
}

TEST_F(ComboTest, SimpleComboKeepsItsListOpenBelowTheEdit) {
  HWND cb = NewCombo(CBS_SIMPLE, {"red", "green", "blue"}, Bounds(20, 20, 150, 120));
  COMBOBOXINFO ci = Info(cb);
  // The list comes before the edit among the box's children, and unlike a drop-down's list it is a
  // child of the box.
  EXPECT_EQ(GetWindow(cb, GW_CHILD), ci.hwndList);
  EXPECT_EQ(GetWindow(ci.hwndList, GW_HWNDNEXT), ci.hwndItem);
  EXPECT_TRUE(IsWindowVisible(ci.hwndList));
  EXPECT_EQ(GetParent(ci.hwndList), cb);
  RECT item;
  SendMessageA(ci.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  ClickAt(ci.hwndList, item.Left + 3, item.Top + 2);
  EXPECT_EQ(Text(cb), "green");
  EXPECT_EQ(GetFocus(), ci.hwndItem);  // the list leaves the focus with the edit
  EXPECT_EQ(CountCode(9, CBN_SELCHANGE), 1);
  SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
  // The list of a simple box cannot be dropped, so the request changes nothing and the state stays
  // false even though the list is visible.
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
}

}  // namespace
