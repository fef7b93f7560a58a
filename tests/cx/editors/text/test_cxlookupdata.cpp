// The text editor's lookup data: prefix completion keeping the item's spelling, steps
// through the items with and without wrapping, the select-item event; and the styled
// list box with its integral height.
#include "cx/editors/text/cxListBox.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/sysutils.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// Drives a text editor's lookup data directly through Locate, Go and the key setters, and reads
// the result back from CurrentKey or from the text arguments. The fixture puts the editor on the
// base class's form and pumps once before it takes the lookup pointer. Items come as a
// newline-separated list, so a key is the zero-based row in that list. One test sends real arrow
// keys instead, and the list box at the end is checked by arithmetic on its border and row height.
class CxLookupData : public TEditFormTest {
 protected:
  void SetUp() override {
    TEditFormTest::SetUp();
    edit = new TcxTextEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 21);
    Pump();
    lookup = edit->LookupData();
    ASSERT_NE(lookup, nullptr);
  }
  void Items(const char* text) { edit->Properties()->LookupItems()->SetText(text); }

  TcxTextEdit* edit = nullptr;
  TcxCustomTextEditLookupData* lookup = nullptr;
};

TEST_F(CxLookupData, APrefixTakesTheSpellingOfTheFirstItemItMatches) {
  Items("Apple\napricot\n");
  struct Case {
    const char* typed;
    bool found;
    const char* text;
    const char* tail;
    int key;
  };
  // aP meets Apple first, so the typed text is rewritten to Ap, the tail is ple and the key 0; APR
  // passes Apple by and lands on row 1. On a miss the text stays as typed, the tail is empty and
  // the key drops to -1.
  const Case cases[] = {
      {"aP", true, "Ap", "ple", 0},
      {"APR", true, "apr", "icot", 1},
      {"b", false, "b", "", -1},
  };
  for (const Case& c : cases) {
    AnsiString text = c.typed, tail;
    EXPECT_EQ(lookup->Locate(text, tail, false), c.found) << c.typed;
    EXPECT_EQ(text, c.text) << c.typed;
    EXPECT_EQ(tail, c.tail) << c.typed;
    EXPECT_EQ(lookup->CurrentKey(), c.key) << c.typed;
  }
  // Searching on from the last item finds nothing: no wrapping.
  lookup->SetCurrentKey(1);
  // Apple in row 0 also begins with a, so a search that wrapped round would answer true here.
  AnsiString text = "a", tail;
  EXPECT_FALSE(lookup->Locate(text, tail, true));
}

TEST_F(CxLookupData, StepsStopAtTheEndsUnlessTheyCycle) {
  Items("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  struct Step {
    int from, direction;
    bool cycle;
    int to;
  };
  // A page down from -1 lands on 7, eight rows on; from 5 it would pass the end and is held at 9.
  // With the cycle flag a step from one end goes to the other, 9 to 0 and 0 to 9.
  const Step steps[] = {
      {9, tedNext, false, 9},      {9, tedNext, true, 0},      {0, tedPrior, false, 0},   {0, tedPrior, true, 9},
      {-1, tedPageDown, false, 7}, {5, tedPageDown, false, 9}, {9, tedPageDown, true, 0}, {3, tedPageUp, false, 0},
      {0, tedPageUp, true, 9},     {-1, tedPageUp, false, -1}, {4, tedFirst, false, 0},   {4, tedLast, false, 9},
  };
  for (const Step& s : steps) {
    // Both the key and the list position go to the starting row, so a case does not depend on
    // where the one before it left them.
    lookup->SetCurrentKey(s.from);
    lookup->SetListItemIndex(s.from);
    lookup->Go(s.direction, s.cycle);
    EXPECT_EQ(lookup->CurrentKey(), s.to) << s.from << " " << s.direction << " " << s.cycle;
  }
  Items("a\nb\nc\n");
  lookup->SetCurrentKey(-1);
  lookup->SetListItemIndex(-1);
  lookup->Go(tedPageDown, false);
  EXPECT_EQ(lookup->CurrentKey(), 2);  // fewer items than a page
}

TEST_F(CxLookupData, TheSameKeyWithATextInAnotherCaseStillSelectsTheItem) {
  Items("One\nTwo\n");
  int selects = 0;
  lookup->SetSelectItemHandler([&](TObject*) { ++selects; });
  lookup->SetCurrentKeyValue(Variant(1));
  EXPECT_EQ(selects, 1);
  edit->SetText("Two");
  lookup->SetCurrentKeyValue(Variant(1));
  EXPECT_EQ(selects, 1);
  // The key is still 1 and only the spelling differs, TWO against the item's Two. That comparison
  // minds the case, so the event fires a second time.
  edit->SetText("TWO");
  lookup->SetCurrentKeyValue(Variant(1));
  EXPECT_EQ(selects, 2);
  // Key 5 lies past the two items and gives an empty text instead of an error.
  EXPECT_EQ(lookup->GetKeyDisplayText(Variant(5)), "");
}

TEST_F(CxLookupData, WithoutItemsArrowKeysGoToTheKeyHook) {
  std::vector<Word> hooked;
  edit->OnKeyHook = [&](TObject*, Word& Key, TShiftState) { hooked.push_back(Key); };
  EXPECT_TRUE(lookup->IsEmpty());
  edit->SetFocus();
  Pump();
  Key(VK_DOWN);
  Key(VK_UP);
  Pump();
  EXPECT_EQ(hooked, (std::vector<Word>{VK_DOWN, VK_UP}));
}

class CxListBox : public TEditFormTest {};

TEST_F(CxListBox, IntegralHeightShowsWholeRowsAndLeavesClientAlignmentAlone) {
  TcxListBox* list = new TcxListBox(form);
  list->SetParent(form);
  list->SetListStyle(lbOwnerDrawFixed);
  list->SetItemHeight(16);
  list->Items()->SetText("a\nb\nc\n");
  list->GetStyle()->SetBorderStyle(cbsSingle);
  list->SetIntegralHeight(true);
  TRect border;
  list->GetBorderExtent(border);
  const int frame = border.Top + border.Bottom;
  struct Case {
    int requested, expected;
  };
  // Inside the frame 56 holds three rows of 16 with 8 left over, so it is cut to 48, while an
  // exact 48 stays. A total height of 10 is too small for one row and is raised to a whole one.
  const Case cases[] = {{frame + 56, frame + 48}, {frame + 48, frame + 48}, {10, frame + 16}};
  for (const Case& c : cases) EXPECT_EQ(list->AdjustIntegralHeight(c.requested), c.expected) << c.requested;
  list->SetAlign(alClient);
  EXPECT_EQ(list->AdjustIntegralHeight(frame + 56), frame + 56);
}

}  // namespace
