// Radio groups: the layout of the item buttons, selection by mouse, arrow keys and program,
// the changing event's veto, read-only mode and the item font.
#include "framed_fixture.h"

#include "framed/rzpanel.h"
#include "framed/rzradchk.h"
#include "framed/rzradgrp.h"
#include "platform/core/stringlist.h"

namespace framedtest {
namespace {

// The form is both owner and parent. No item is selected here, so a new group starts with
// ItemIndex -1, which the veto test relies on.
TRzRadioGroup* NewRadioGroup(TForm* f, std::initializer_list<const char*> items, int columns = 1) {
  auto* g = new TRzRadioGroup(f);
  g->SetParent(f);
  g->SetBounds(10, 10, 300, 140);
  g->SetCaption("Group");
  g->SetColumns(columns);
  for (const char* s : items) g->Items()->Add(s);
  return g;
}

// Measures with the group's current item font on a scratch bitmap, so the expected widths hold for
// whatever font is in use.
int ItemTextWidth(TRzRadioGroup* g, const char* text) {
  auto bmp = MakeOwned<TBitmap>();
  bmp->Canvas()->SetFont(g->ItemFont());
  return bmp->Canvas()->TextWidth(text);
}

TEST_F(FramedTest, RadioGroupLaysItsButtonsOutInColumns) {
  TForm* f = NewForm();
  auto* g = NewRadioGroup(f, {"One", "Two", "Three", "Four", "Five"}, 2);
  ASSERT_EQ(g->ButtonCount(), 5);
  // Five items in two columns make three rows, so the first column holds One, Two and Three. The
  // widest caption plus 25 is the column's width.
  int w0 = std::max({ItemTextWidth(g, "One"), ItemTextWidth(g, "Two"), ItemTextWidth(g, "Three")}) + 25;
  for (int i = 0; i < 5; ++i) {
    TRzGroupButton* b = g->Buttons(i);
    // Items run down a column before moving to the next: item 4 lands in column 1, row 1.
    int col = i / 3, row = i % 3;
    EXPECT_EQ(b->Left(), 8 + (col ? w0 : 0)) << i;
    // A button is 4 narrower than its column. If the widest first-column caption measured 30, the
    // column would be 55, its buttons 51, and the second column would start at 63.
    EXPECT_EQ(b->Width(), (col ? std::max(ItemTextWidth(g, "Four"), ItemTextWidth(g, "Five")) + 25 : w0) - 4) << i;
    EXPECT_EQ(b->Height(), g->ItemHeight());
    // Tops are compared with the first button of the same column, so the test does not depend on
    // where the rows begin below the group's caption.
    EXPECT_EQ(b->Top() - g->Buttons(col * 3)->Top(), row * (g->ItemHeight() + 3)) << i;
  }
  // An invisible button leaves no gap.
  g->Buttons(1)->SetVisible(false);
  g->ArrangeButtons();
  EXPECT_EQ(g->Buttons(2)->Top(), g->Buttons(0)->Top() + g->ItemHeight() + 3);
  // The column count is held within 1 to 16.
  g->SetColumns(0);
  EXPECT_EQ(g->Columns(), 1);
  g->SetColumns(20);
  EXPECT_EQ(g->Columns(), 16);
}

TEST_F(FramedTest, RadioGroupSelectsByMouseArrowsAndProgram) {
  TForm* f = NewForm();
  auto* g = NewRadioGroup(f, {"a", "b", "c", "d"});
  std::vector<int> seen;
  // Records the index as the handler sees it, which shows that the selection has already changed
  // when the event fires.
  g->OnClick = [&](TObject*) { seen.push_back(g->ItemIndex()); };
  ShowActive(f);
  Click(CentreOf(g->Buttons(1)));
  Pump();
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_TRUE(g->Buttons(1)->Checked());
  // Arrows move the check, skipping an invisible button and wrapping at the ends.
  g->Buttons(2)->SetVisible(false);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 3);
  Key(VK_RIGHT);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 0);
  Key(VK_UP);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 3);
  // Selecting from the program fires OnClick as well, which is the last 0 in the expected list.
  g->SetItemIndex(0);
  EXPECT_TRUE(g->Buttons(0)->Checked());
  EXPECT_FALSE(g->Buttons(3)->Checked());
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 0, 3, 0}));
  // Deleting the items below the selection lowers it to the new last item.
  g->SetItemIndex(3);
  // Deleting from the end keeps each index valid: the selection goes from 3 to 2, then to 1.
  g->Items()->Delete(3);
  g->Items()->Delete(2);
  EXPECT_EQ(g->ButtonCount(), 2);
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_TRUE(g->Buttons(1)->Checked());
}

TEST_F(FramedTest, RadioGroupChangingEventRefusesFromEveryRoute) {
  TForm* f = NewForm();
  auto* g = NewRadioGroup(f, {"a", "b", "c"});
  bool allow = false;
  std::vector<int> asked;
  // The handler receives the proposed index, not the current one. It reads allow by reference, so
  // the test can switch the answer between steps.
  g->OnChanging = [&](TObject*, int index, bool& ok) {
    asked.push_back(index);
    ok = allow;
  };
  ShowActive(f);
  Click(CentreOf(g->Buttons(1)));
  Pump();
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_FALSE(g->Buttons(1)->Checked()) << "with nothing selected the clicked item stays unchecked";
  // One selection is let through so that the next refusal has an old item to return to.
  allow = true;
  g->SetItemIndex(0);
  allow = false;
  Click(CentreOf(g->Buttons(2)));
  Pump();
  EXPECT_EQ(g->ItemIndex(), 0);
  EXPECT_TRUE(g->Buttons(0)->Checked()) << "the old item is checked again";
  EXPECT_FALSE(g->Buttons(2)->Checked());
  g->SetItemIndex(2);
  EXPECT_EQ(g->ItemIndex(), 0) << "a refusal holds for the program too";
  EXPECT_TRUE(g->Buttons(0)->Checked());
  // Each attempt asks once, refused or not. Putting the check back on the old item adds no further
  // question.
  EXPECT_EQ(asked, (std::vector<int>{1, 0, 2, 2}));
}

TEST_F(FramedTest, RadioGroupReadOnlyIgnoresClicksSpaceAndArrows) {
  TForm* f = NewForm();
  auto* g = NewRadioGroup(f, {"a", "b", "c"});
  g->SetItemIndex(0);
  g->SetReadOnly(true);
  ShowActive(f);
  Click(CentreOf(g->Buttons(1)));
  Key(VK_DOWN);
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 0);
  EXPECT_TRUE(g->Buttons(0)->Checked());
  EXPECT_TRUE(g->Buttons(2)->ReadOnly());
}

TEST_F(FramedTest, RadioGroupItemFontFollowsTheFontUntilSetOnItsOwn) {
  TForm* f = NewForm();
  auto* g = NewRadioGroup(f, {"a", "b"});
  g->Font()->SetSize(12);
  EXPECT_EQ(g->ItemFont()->Size(), 12);
  EXPECT_EQ(g->Buttons(0)->Font()->Size(), 12);
  EXPECT_EQ(g->ItemHeight(), FontLineHeight(g->ItemFont()));
  EXPECT_FALSE(g->ItemFontChanged());
  // Changing the font object directly is enough to cut the link; from then on size 14 on the group
  // no longer reaches the items.
  g->ItemFont()->SetSize(9);
  EXPECT_TRUE(g->ItemFontChanged());
  g->Font()->SetSize(14);
  EXPECT_EQ(g->ItemFont()->Size(), 9);
  EXPECT_EQ(g->Buttons(1)->Font()->Size(), 9);
}

// A form mirrored with all its levels: the radio group moves to the other side, a panel's
// children swap sides, and the group's items stay where they were, glyph first.
TEST_F(FramedTest, AMirroredFormLeavesTheRadioGroupsItemsInPlace) {
  TForm* f = NewForm(100, 100, 420, 200);
  auto* g = NewRadioGroup(f, {"One", "Two"});
  g->SetBounds(10, 10, 180, 100);
  auto* p = new TRzPanel(f);
  p->SetParent(f);
  p->SetBounds(220, 10, 160, 100);
  auto* box = new TRzCheckBox(f);
  box->SetParent(p);
  box->SetCaption("Box");
  box->SetLeft(6);
  ShowActive(f);
  // These are read before the flip because the expected places derive from them: new left is
  // client width less old left less own width. With a client width of 400, the group would go from
  // 10 to 210 and the panel from 220 to 20.
  const int width = f->ClientWidth();
  const int itemLeft = g->Buttons(0)->Left();
  const int boxWidth = box->Width();
  f->FlipChildren(true);
  Pump();
  EXPECT_EQ(g->Left(), width - 10 - 180);
  EXPECT_EQ(p->Left(), width - 220 - 160);
  EXPECT_EQ(box->Left(), p->ClientWidth() - 6 - boxWidth) << "a panel's children are mirrored";
  EXPECT_EQ(g->Buttons(0)->Left(), itemLeft) << "the group's items are not";
  // Flipping the group itself must not move its items either.
  g->FlipChildren(false);
  EXPECT_EQ(g->Buttons(0)->Left(), itemLeft);

  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("radiogroup_mirrored.png")));
  TShot shot;
  // The first item's glyph is drawn at its own left edge, its caption right of it...
  const TRect item = ScreenRect(g->Buttons(0));
  // The glyph's rectangle is relative to its button, so the button's screen corner is added before
  // pixels are counted.
  const TRect glyph = g->Buttons(0)->GlyphRect();
  const TRect onScreen(item.Left + glyph.Left, item.Top + glyph.Top, item.Left + glyph.Right, item.Top + glyph.Bottom);
  EXPECT_GT(shot.DarkCount(onScreen), 8) << "the glyph";
  EXPECT_GT(shot.DarkCount(TRect(onScreen.Right + 2, item.Top, item.Right, item.Bottom)), 4) << "the caption";
  // ...and nothing stands where a mirrored glyph would be.
  const TRect group = ScreenRect(g);
  // Reflects the glyph within the group: its distance from the left edge becomes the distance from
  // the right. For a group spanning 10 to 190, a glyph at 18 to 31 would reflect to 169 to 182.
  // The edges swap roles so that left stays below right.
  const TRect mirrored(group.Right - (onScreen.Right - group.Left), onScreen.Top,
                       group.Right - (onScreen.Left - group.Left), onScreen.Bottom);
  EXPECT_EQ(shot.DarkCount(mirrored), 0);
}

}  // namespace
}  // namespace framedtest
