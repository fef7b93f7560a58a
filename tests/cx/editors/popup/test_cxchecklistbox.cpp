// The check list box keeping its item states in step with its edit value in every
// format, toggled by keys and the mouse, sized and drawn.
#include "cx/editors/popup/cxCheckListBox.h"

#include "platform/core/owned.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

using popuptest::TEditorsTest;

// TEST_F builds a fresh fixture for each test, so the counters and lists that the handlers fill
// start empty every time. A test binds only the handlers it wants to observe, and results from one
// test cannot leak into the next.
class CheckListBox : public TEditorsTest {
 protected:
  // An image list of one red 12 x 12 square.
  static TImageList* RedSquareImages(TComponent* AOwner) {
    // The images belong to AOwner, and the tests do not free them. A test that passes the list box
    // itself ties them to that list box's lifetime.
    auto* images = new TImageList(AOwner);
    images->SetWidth(12);
    images->SetHeight(12);
    // The bitmap is released when this function returns, so the image list may use the raw pointer
    // only during the Add call.
    TOwned<TBitmap> red(new TBitmap);
    red->SetSize(12, 12);
    red->Canvas()->Brush()->SetColor(clRed);
    red->Canvas()->FillRect(TRect(0, 0, 12, 12));
    images->Add(red.get(), nullptr);
    return images;
  }
  // Every list is placed at the same spot on the form, so a test that makes several frees them
  // between passes or reads only their states. The messages are pumped before returning, so
  // callers start with the pending ones handled.
  TcxCheckListBox* NewList(std::initializer_list<const char*> texts = {"A", "B", "C"}) {
    auto* list = AddEdit<TcxCheckListBox>(form, 20, 20, 200, 150);
    list->GetStyle()->LookAndFeel()->SetKind(lfStandard);
    for (const char* t : texts) list->Items()->Add()->SetText(t);
    Pump();
    return list;
  }
  // Reads the states from the items themselves and not by decoding the edit value. A test that
  // compares both therefore checks the two sides independently.
  static TcxCheckStates StatesOf(TcxCheckListBox* list) {
    TcxCheckStates s;
    for (int i = 0; i < list->Items()->Count(); ++i) s.push_back(list->Items()->Items(i)->State());
    return s;
  }
  // A screen point inside item i: on its check box or on its text.
  static TPoint OnCheck(TcxCheckListBox* list, int i) {
    // CheckRect is in the inner list's client coordinates, while Click takes screen points, hence
    // the conversion through the inner control and not through the outer list box.
    const TRect r = list->InnerCheckListBox()->CheckRect(i);
    return list->InnerCheckListBox()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  static TPoint OnText(TcxCheckListBox* list, int i) {
    // The point lies 20 pixels in from the row's right edge and need not hit a letter, as the row
    // beside the check box counts as text. It suits left-to-right lists only, because in a
    // mirrored one the check box is near that edge.
    const TRect r = list->InnerCheckListBox()->ItemRect(i);
    return list->InnerCheckListBox()->ClientToScreen(TPoint(r.Right - 20, (r.Top + r.Bottom) / 2));
  }

 public:
  // The handlers are public because each TEST_F body is a derived class, and C++ does not let it
  // form a pointer to a protected member through the base class name.
  void ValueChanged(TObject*) { ++valueChanges; }
  void ClickCheck(TObject*, int AIndex, TcxCheckBoxState APrev, TcxCheckBoxState ANew) {
    // Entries are kept in firing order, so a test can check the sequence of toggles as well as
    // their number.
    checks.push_back({AIndex, APrev, ANew});
  }
  // Answers with one state whatever the value or the item count, so any list with more than one
  // item gets an array that is too short.
  void TooFewStates(TObject*, const Variant&, TcxCheckStates& AStates) { AStates = {cbsChecked}; }
  void ItemDrawn(TWinControl*, int AIndex, TRect ARect, TOwnerDrawState) {
    // Each paint of item 0 overwrites the rectangle, so what remains is the latest one. Other rows
    // are ignored.
    if (AIndex == 0) drawnRect = ARect;
  }
  TRect drawnRect;
  struct TCheck {
    int index;
    TcxCheckBoxState prev, next;
  };
  int valueChanges = 0;
  std::vector<TCheck> checks;
};

TEST_F(CheckListBox, NewListAndTheIntegerFormat) {
  TcxCheckListBox* list = NewList();
  // The value is a 64-bit integer even before anything is checked: a new list starts in the
  // integer format with 0, not with Null.
  EXPECT_EQ(VarType(list->EditValue()), varInt64);
  EXPECT_EQ(list->EditValue().AsInteger(), 0);
  EXPECT_EQ(StatesOf(list), (TcxCheckStates{cbsUnchecked, cbsUnchecked, cbsUnchecked}));
  list->OnEditValueChanged = TNotifyEvent(this, &CheckListBox::ValueChanged);
  list->Items()->Items(0)->SetChecked(true);
  list->Items()->Items(2)->SetChecked(true);
  // Item i stands for bit i, so items 0 and 2 give 1 + 4 = 5. Each of the two checks raised its
  // own change event.
  EXPECT_EQ(list->EditValue().AsInteger(), 5);
  EXPECT_EQ(valueChanges, 2);
  list->SetEditValue(2);
  EXPECT_EQ(StatesOf(list), (TcxCheckStates{cbsUnchecked, cbsChecked, cbsUnchecked}));
  // Going from 5 to 2 changes all three items, yet the event fires once, because it reports the
  // value and not the single states.
  EXPECT_EQ(valueChanges, 3);
  // A value the format cannot read leaves every item unchecked.
  list->SetEditValue("no number");
  EXPECT_EQ(StatesOf(list), (TcxCheckStates{cbsUnchecked, cbsUnchecked, cbsUnchecked}));
}

// Every format carries the states there and back, grayed where the format can hold it.
TEST_F(CheckListBox, StatesAndValueInEveryFormat) {
  for (TcxCheckStatesValueFormat f : {cvfCaptions, cvfIndices, cvfInteger, cvfStatesString}) {
    TcxCheckListBox* from = NewList({"Red", "Green", "Blue", "Grey"});
    // One list encodes and a second one with the same captions decodes, so the states can reach
    // the second only through the edit value.
    TcxCheckListBox* to = NewList({"Red", "Green", "Blue", "Grey"});
    from->SetEditValueFormat(f);
    to->SetEditValueFormat(f);
    from->Items()->Items(0)->SetState(cbsChecked);
    from->Items()->Items(2)->SetState(cbsGrayed);
    from->Items()->Items(3)->SetState(cbsChecked);
    const TcxCheckStates sent = StatesOf(from);
    // Bits have no room for a third state, so in the integer format the grayed item is already
    // unchecked in the sending list, before anything is encoded.
    EXPECT_EQ(sent[2], f == cvfInteger ? cbsUnchecked : cbsGrayed) << static_cast<int>(f);
    to->SetEditValue(from->EditValue());
    EXPECT_EQ(StatesOf(to), sent) << static_cast<int>(f);
    // The value was set from outside, so it and not the states is the master side.
    // AddingItemsKeepsTheMasterSide shows what depends on this.
    EXPECT_FALSE(to->StatesAreMaster());
    from->Free();
    to->Free();
  }
}

TEST_F(CheckListBox, IntegerFormatIgnoresAllowGrayed) {
  TcxCheckListBox* list = NewList();
  list->SetAllowGrayed(true);
  TcxCustomInnerCheckListBox* inner = list->InnerCheckListBox();
  std::vector<TcxCheckBoxState> seen;
  // With grayed allowed, a three-state cycle would show up within these toggles. The integer
  // format keeps it to two states: checked, unchecked, checked.
  for (int i = 0; i < 3; ++i) {
    inner->ToggleItemState(0);
    seen.push_back(list->Items()->Items(0)->State());
  }
  EXPECT_EQ(seen, (std::vector<TcxCheckBoxState>{cbsChecked, cbsUnchecked, cbsChecked}));
  // Another format lets the grayed state in; going back to integers drops it.
  list->SetEditValueFormat(cvfStatesString);
  // AllowGrayed is still on from the start and takes effect once the format can hold it. The cycle
  // then runs unchecked, grayed, checked and back to unchecked.
  list->Items()->Items(0)->SetState(cbsUnchecked);
  inner->ToggleItemState(0);
  EXPECT_EQ(list->Items()->Items(0)->State(), cbsGrayed);
  inner->ToggleItemState(0);
  EXPECT_EQ(list->Items()->Items(0)->State(), cbsChecked);
  inner->ToggleItemState(0);
  // Two toggles from checked pass through unchecked and end on grayed, which leaves a state for
  // the format change below to drop.
  inner->ToggleItemState(0);
  EXPECT_EQ(list->Items()->Items(0)->State(), cbsGrayed);
  list->SetEditValueFormat(cvfInteger);
  EXPECT_EQ(list->Items()->Items(0)->State(), cbsUnchecked);
  EXPECT_EQ(list->EditValue().AsInteger(), 0);
}

TEST_F(CheckListBox, AddingItemsKeepsTheMasterSide) {
  // Set from outside: the value keeps its meaning and the new third item is decoded.
  TcxCheckListBox* list = NewList({"A", "B"});
  // 5 is binary 101, but the list has items for bits 0 and 1 only. Bit 2 stays in the value
  // without an item to show it, and the item added next picks it up as checked.
  list->SetEditValue(5);
  EXPECT_EQ(StatesOf(list), (TcxCheckStates{cbsChecked, cbsUnchecked}));
  list->Items()->Add()->SetText("C");
  EXPECT_EQ(StatesOf(list), (TcxCheckStates{cbsChecked, cbsUnchecked, cbsChecked}));
  EXPECT_EQ(list->EditValue().AsInteger(), 5);
  // Changed by checks: the states are encoded again.
  TcxCheckListBox* user = NewList({"A", "B"});
  user->SetEditValue(5);
  // A check makes the states the master side, so the value is encoded anew from the two items: 1 +
  // 2 = 3. The bit 2 of the earlier 5, which had no item, is lost.
  user->Items()->Items(1)->SetChecked(true);
  EXPECT_EQ(user->EditValue().AsInteger(), 3);
  user->Items()->Add()->SetText("C");
  EXPECT_EQ(user->EditValue().AsInteger(), 3);
  // The new item starts unchecked, as the old value is no longer decoded for it.
  EXPECT_EQ(user->Items()->Items(2)->State(), cbsUnchecked);
  // Deleting A moves B from index 1 to index 0, so its check now counts as bit 0 and the value
  // falls from 3 to 1.
  user->Items()->Delete(0);
  EXPECT_EQ(user->EditValue().AsInteger(), 1);
}

TEST_F(CheckListBox, HandlerGivingTooFewStatesLeavesTheRestUnchecked) {
  // Before, the missing states were read from past the end of the array.
  TcxCheckListBox* list = NewList({"A", "B", "C"});
  list->OnEditValueToCheckStates = TcxEditValueToCheckStatesEvent(this, &CheckListBox::TooFewStates);
  // The last item is checked beforehand, so a state merely left over from before would show up in
  // the comparison.
  list->Items()->Items(2)->SetChecked(true);
  // Without the handler, 7 would check all three items. With it, only the one state it supplies
  // counts, and the other two items are unchecked.
  list->SetEditValue(7);
  EXPECT_EQ(StatesOf(list), (TcxCheckStates{cbsChecked, cbsUnchecked, cbsUnchecked}));
}

TEST_F(CheckListBox, MouseAndKeysToggle) {
  TcxCheckListBox* list = NewList();
  list->SetOnClickCheck(TcxClickCheckEvent(this, &CheckListBox::ClickCheck));
  list->Items()->Items(1)->SetEnabled(false);
  // A click on a check box toggles; a click on the text selects only.
  Wait(1000);
  Click(OnCheck(list, 0));
  Pump();
  EXPECT_EQ(list->Items()->Items(0)->State(), cbsChecked);
  // The pause keeps the next click from being paired with the previous one as a double click,
  // which would toggle on the text.
  Wait(1000);
  Click(OnText(list, 2));
  Pump();
  EXPECT_EQ(list->Items()->Items(2)->State(), cbsUnchecked);
  EXPECT_EQ(list->ItemIndex(), 2);
  // Space toggles the selected item.
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(list->Items()->Items(2)->State(), cbsChecked);
  // A double click on a check box toggles once (the click), on the text once (the double click).
  Wait(1000);
  Click(OnCheck(list, 0));
  // There is no pause here, so this click arrives as the second half of a double click. The first
  // click has already unchecked item 0, and a second toggle would check it again.
  Click(OnCheck(list, 0));
  Pump();
  EXPECT_EQ(list->Items()->Items(0)->State(), cbsUnchecked);
  Wait(1000);
  Click(OnText(list, 0));
  // The first click only selects the row and the double click toggles it, so item 0 goes from
  // unchecked to checked once.
  Click(OnText(list, 0));
  Pump();
  EXPECT_EQ(list->Items()->Items(0)->State(), cbsChecked);
  // A disabled item ignores all of it.
  Wait(1000);
  Click(OnCheck(list, 1));
  Pump();
  Wait(1000);
  Click(OnText(list, 1));
  Click(OnText(list, 1));
  Pump();
  // The disabled item is selected from code, so that the space key is aimed at it and has to be
  // refused.
  list->SetItemIndex(1);
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(list->Items()->Items(1)->State(), cbsUnchecked);
  // The four toggles are the click on item 0, space on item 2, and one for each double click on
  // item 0. The disabled item adds none, and the size is asserted first because the entries are
  // indexed below.
  ASSERT_EQ(checks.size(), 4u);
  EXPECT_EQ(checks[0].index, 0);
  EXPECT_EQ(checks[0].prev, cbsUnchecked);
  EXPECT_EQ(checks[0].next, cbsChecked);
  EXPECT_EQ(checks[3].index, 0);
  // Items 0 and 2 end up checked: 1 + 4 = 5.
  EXPECT_EQ(list->EditValue().AsInteger(), 5);
}

TEST_F(CheckListBox, SortedByText) {
  TcxCheckListBox* list = NewList({"pear", "Apple", "fig"});
  list->Items()->Items(0)->SetChecked(true);
  // Sorting moves whole items, so the check travels with "pear" from index 0 to index 2. The value
  // is encoded by the new positions and becomes 4 instead of 1.
  list->SetSorted(true);
  EXPECT_EQ(list->Items()->Items(0)->Text(), "Apple");
  EXPECT_EQ(list->Items()->Items(1)->Text(), "fig");
  EXPECT_EQ(list->Items()->Items(2)->Text(), "pear");
  EXPECT_EQ(list->Items()->Items(2)->State(), cbsChecked);
  EXPECT_EQ(list->EditValue().AsInteger(), 4);
  // A changed text is sorted in again at once: "Apple" leaves the front as "zucchini" and goes
  // last, so "fig" moves up to index 0. The search below also ignores case.
  list->Items()->Items(0)->SetText("zucchini");
  EXPECT_EQ(list->Items()->Items(2)->Text(), "zucchini");
  EXPECT_EQ(list->Items()->IndexOf("FIG"), 0);
}

TEST_F(CheckListBox, IntegralHeight) {
  TcxCheckListBox* list = NewList({"A", "B", "C", "D", "E", "F"});
  const int item = list->ItemHeight();
  TRect borders;
  list->GetBorderExtent(borders);
  list->SetIntegralHeight(true);
  // The height asks for three and a half rows, and the half is cut off. With rows of 16 and
  // borders of 2 and 2, a height of 60 becomes 52.
  list->SetHeight(3 * item + borders.Top + borders.Bottom + item / 2);
  EXPECT_EQ(list->Height(), 3 * item + borders.Top + borders.Bottom);
  // An aligned list must fill the form, so here the form's height wins over whole rows, although
  // IntegralHeight is still on.
  list->SetAlign(alClient);
  Pump();
  EXPECT_EQ(list->Height(), form->ClientHeight());
  EXPECT_EQ(list->GetHeightForItemCount(2), 2 * item + borders.Top + borders.Bottom);
}

TEST_F(CheckListBox, ListMessagesReachTheInnerList) {
  TcxCheckListBox* list = NewList({"A", "B", "C"});
  // The message goes to the outer window, which holds no rows of its own, so the answer shows that
  // it was passed to the inner list.
  EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), 3);
  list->SetItemIndex(2);
  EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCURSEL, 0, 0), 2);
}

TEST_F(CheckListBox, NumericEditValues) {
  TcxCheckListBox* list = NewList();
  struct Case {
    Variant v;
    bool acceptEmpty, numeric;
  } cases[] = {{Null(), true, true},          {Null(), false, false},       {Variant(), true, true},
               {Variant(3), false, true},     {Variant(2.5), false, true},  {Variant("12"), false, true},
               {Variant("1.5"), false, true}, {Variant("x"), false, false}, {Variant(true), false, false}};
  for (const auto& c : cases) EXPECT_EQ(list->IsNumericEditValue(c.v, c.acceptEmpty), c.numeric) << VarToStr(c.v);
}

// The image stands before the check box and the text after both; a disabled item's text
// takes the disabled colour.
TEST_F(CheckListBox, ItemPicture) {
  TcxCheckListBox* list = NewList({"WWWW", "WWWW"});
  list->SetImages(RedSquareImages(form));
  list->Items()->Items(0)->SetImageIndex(0);
  list->Items()->Items(0)->SetChecked(true);
  list->Items()->Items(1)->SetEnabled(false);
  list->GetStyleDisabled()->SetTextColor(clLime);
  // The image, the normal text and the disabled text each get a colour of their own, so each can
  // be found in the screen shot by exact pixel colour alone.
  list->GetStyle()->SetTextColor(clBlue);
  TcxCustomInnerCheckListBox* inner = list->InnerCheckListBox();
  Pump();
  const TRect row = inner->ItemRect(0);
  const TPoint o = inner->ClientToScreen(TPoint(0, 0));
  const TRect check = inner->CheckRect(0);
  auto ready = [&](const testsupport::TScreenShot& s) {
    TRect r0 = row;
    // Screen shots are addressed in screen coordinates, so the client rectangles are shifted by
    // the inner list's origin before they are searched.
    OffsetRect(r0, o.X, o.Y);
    TRect r1 = inner->ItemRect(1);
    OffsetRect(r1, o.X, o.Y);
    return !IsRectEmpty(s.InkBox(r0, [&](int x, int y) { return s.At(x, y) == ColorToRGB(clRed); })) &&
           !IsRectEmpty(s.InkBox(r0, [&](int x, int y) { return s.At(x, y) == ColorToRGB(clBlue); })) &&
           !IsRectEmpty(s.InkBox(r1, [&](int x, int y) { return s.At(x, y) == ColorToRGB(clLime); }));
  };
  auto shot = ShotWhen(ready);
  // Checking the returned shot again stops the test if a colour was never drawn. Otherwise the
  // edge checks below would work on empty rectangles.
  ASSERT_TRUE(ready(shot));
  TRect r0 = row;
  OffsetRect(r0, o.X, o.Y);
  const TRect image = shot.InkBox(r0, [&](int x, int y) { return shot.At(x, y) == ColorToRGB(clRed); });
  const TRect text = shot.InkBox(r0, [&](int x, int y) { return shot.At(x, y) == ColorToRGB(clBlue); });
  EXPECT_EQ(image.Left - o.X, 1);
  EXPECT_LE(image.Right - o.X, check.Left);
  EXPECT_GE(text.Left - o.X, check.Right);
}

TEST_F(CheckListBox, AFocusedListIsFreed) {
  TcxCheckListBox* list = NewList();
  list->SetItemIndex(1);
  list->InnerCheckListBox()->SetFocus();
  Pump();
  // This must hold before the list is freed, as without the focus the test would not reach the
  // case it is about.
  ASSERT_EQ(GetFocus(), list->InnerCheckListBox()->Handle());
  // Before, the list drew its focused item through the control it had already left.
  list->Free();
  Pump();
  EXPECT_NE(GetFocus(), nullptr);
}

// The system's middle-eastern reading switched on while it lives.
struct TMiddleEastForTest {
  TMiddleEastForTest() { SysLocale.MiddleEast = true; }
  // The destructor also runs when a failed ASSERT leaves the test early, so the setting does not
  // reach later tests. It sets the flag to false and does not restore an earlier value, so the
  // flag has to be off beforehand.
  ~TMiddleEastForTest() { SysLocale.MiddleEast = false; }
};

TEST_F(CheckListBox, RightToLeftMirrorsCheckImageAndText) {
  TMiddleEastForTest middleEast;
  struct Case {
    TBiDiMode mode;
    bool mirrored;
  } cases[] = {{bdLeftToRight, false}, {bdRightToLeft, true}, {bdRightToLeftNoAlign, true}};
  for (const Case& c : cases) {
    TcxCheckListBox* list = NewList({"WWWW", "WWWW"});
    // The list box owns its images here, so each pass gets its own set, which goes away with that
    // list.
    list->SetImages(RedSquareImages(list));
    list->Items()->Items(0)->SetImageIndex(0);
    list->GetStyle()->SetTextColor(clBlue);
    list->SetBiDiMode(c.mode);
    list->OnDrawItem = TDrawItemEvent(this, &CheckListBox::ItemDrawn);
    // Cleared for each pass, so a rectangle from the previous mode cannot satisfy the checks if
    // nothing is drawn.
    drawnRect = TRect();
    TcxCustomInnerCheckListBox* inner = list->InnerCheckListBox();
    Pump();
    const TRect row = inner->ItemRect(0);
    // The check is measured from the edge where reading starts. In a row from 0 to 180 its left
    // side is at 15 when reading left to right, and its right side is at 165 when mirrored.
    const TRect check = inner->CheckRect(0);
    // Before, the check stayed on the left whatever the reading order.
    if (c.mirrored) EXPECT_EQ(check.Right, row.Right - 1 - 14) << c.mode;
    else EXPECT_EQ(check.Left, row.Left + 1 + 14) << c.mode;
    const TPoint o = inner->ClientToScreen(TPoint(0, 0));
    TRect r0 = row;
    OffsetRect(r0, o.X, o.Y);
    auto redInk = [&](const testsupport::TScreenShot& s) {
      return s.InkBox(r0, [&](int x, int y) { return s.At(x, y) == ColorToRGB(clRed); });
    };
    auto blueInk = [&](const testsupport::TScreenShot& s) {
      return s.InkBox(r0, [&](int x, int y) { return s.At(x, y) == ColorToRGB(clBlue); });
    };
    // Finding both colours is not enough, since the previous pass drew the same ones in the same
    // place. The image must also stand at the edge that belongs to this mode.
    auto ready = [&](const testsupport::TScreenShot& s) {
      const TRect image = redInk(s), text = blueInk(s);
      if (IsRectEmpty(image) || IsRectEmpty(text)) return false;
      return c.mirrored ? image.Right - o.X == row.Right - 1 : image.Left - o.X == row.Left + 1;
    };
    auto shot = ShotWhen(ready);
    ASSERT_TRUE(ready(shot)) << c.mode;
    const TRect image = redInk(shot), text = blueInk(shot);
    // The owner-draw handler's rectangle reaches past the text towards the check.
    const int area = inner->GetCheckAreaWidth();
    // The two directions use different formulas: the mirrored edge is counted from the check's
    // width, the other from the row's height. Neither follows from the other by swapping sides.
    if (c.mirrored) EXPECT_EQ(drawnRect.Right, row.Right - area + 2 * (check.Width() + 2) + 8) << c.mode;
    else EXPECT_EQ(drawnRect.Left, row.Left + area - (row.Height() + 2)) << c.mode;
    if (c.mirrored) {
      // Image at the right edge, the check before it, the text after both, flush with them.
      EXPECT_GE(image.Left - o.X, check.Right) << c.mode;
      EXPECT_LE(text.Right - o.X, check.Left) << c.mode;
      // The text has to lie wholly in the right half, which tells real right alignment from text
      // that merely avoids the check box.
      EXPECT_GT(text.Left - o.X, row.Width() / 2) << c.mode;
    } else {
      EXPECT_LE(image.Right - o.X, check.Left) << c.mode;
      EXPECT_GE(text.Left - o.X, check.Right) << c.mode;
      EXPECT_LT(text.Right - o.X, row.Width() / 2) << c.mode;
    }
    // Hit testing follows the glyph: a click on its mirror image does nothing.
    const TPoint mirror =
        inner->ClientToScreen(TPoint(row.Right - 1 - (check.Right - row.Left), (check.Top + check.Bottom) / 2));
    // The mirrored point falls on the empty far side: a check from 15 to 28 in a row from 0 to 180
    // gives x = 151. A single click there may select the row but must not toggle it.
    Wait(1000);
    Click(mirror);
    Pump();
    EXPECT_EQ(list->Items()->Items(0)->State(), cbsUnchecked) << c.mode;
    Wait(1000);
    Click(OnCheck(list, 0));
    Pump();
    EXPECT_EQ(list->Items()->Items(0)->State(), cbsChecked) << c.mode;
    // The next pass puts its list in the same place, so this one has to be gone from the screen
    // first.
    list->Free();
    Pump();
  }
}

}  // namespace
