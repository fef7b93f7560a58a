// The in-place editor: opened over the current cell, following it, guarded and written
// back as the user types.
#include "grid_fixture.h"

#include "platform/core/encoding.h"
#include "platform/vcl/stdctrls.h"

namespace gridtest {
namespace {

// Drives the editor of an 8 by 40 grid with injected keys, text and clicks, and with messages and
// direct calls. Every test calls Make first, since that builds the grid and fills its cells. A
// test then compares the editor's window, text and selection with the grid's current cell, and
// with the fixture's texts and edits, which hold what was written back. Two option sets matter
// most: with goAlwaysShowEditor the editor is there without being opened, without it a key or a
// click must open it.
class Inplace : public GridTest {
 protected:
  void Make(TGridOptionsEh extra = {}) {
    NewGrid(400, 300, [&](TTestGrid* g) {
      g->SetColCount(8);
      g->SetRowCount(40);
      g->SetOptions(g->Options() + goEditing + extra);
      // The column is one digit, so each cell's text is its own: (2,3) holds "t23" and (1,12)
      // holds "t112". Row 0 and column 0 are given no text.
      for (int c = 1; c < 8; ++c)
        for (int r = 1; r < 40; ++r) g->texts[{c, r}] = "t" + std::to_string(c) + std::to_string(r);
    });
  }
  TInplaceEdit* Ed() { return grid->InplaceEditor(); }
  // The pointer is tested first because there may be no editor yet, so tests assert Shown() before
  // they read through Ed().
  bool Shown() { return Ed() && Ed()->IsWindowShown(); }
  TRect EditorRect() { return Ed()->BoundsRect(); }
};

TEST_F(Inplace, EnterOpensTheEditorOverTheCellAndWritesBackAsTyped) {
  Make();
  grid->SetCurrentCell(2, 3, true, true, true);
  Key(VK_RETURN);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(EditorRect(), grid->CellRect(2, 3));
  EXPECT_EQ(GetFocus(), Ed()->Handle());
  EXPECT_EQ(form->ActiveControl(), grid) << "the grid stays the form's focused control";
  EXPECT_EQ(Ed()->Text(), "t23");
  EXPECT_EQ(Ed()->SelLength(), 3) << "all text selected";
  EXPECT_TRUE(grid->edits.empty()) << "loading is no edit";
  Type("ab");
  // The first letter replaces the selected "t23" and the second is added to it. Each keystroke
  // writes the whole text back, hence "a" and then "ab".
  ASSERT_EQ(grid->edits.size(), 2u);
  EXPECT_EQ(grid->edits[0].second, "a");
  EXPECT_EQ(grid->edits[1].second, "ab");
  Key(VK_RETURN);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ((grid->texts[{2, 3}]), "ab");
  EXPECT_EQ(GetFocus(), grid->Handle());
}

TEST_F(Inplace, TypingStartsEditingWithThatCharacter) {
  Make();
  Type("q");
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Ed()->Text(), "q");
  EXPECT_EQ((grid->texts[{1, 1}]), "q");
  // Return closes the editor, so the Backspace below reaches a grid with no editor open.
  Key(VK_RETURN);
  grid->SetCurrentCell(2, 1, true, true, true);
  Key(VK_BACK);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Ed()->Text(), "") << "backspace opens the editor and deletes the selected text";
}

TEST_F(Inplace, TheEditorFollowsTheCurrentCellAndTheView) {
  Make({goAlwaysShowEditor});
  ASSERT_TRUE(Shown());
  Type("x");
  Key(VK_DOWN);
  EXPECT_EQ(grid->Current(), TGridCoord(1, 2));
  ASSERT_TRUE(Shown());
  EXPECT_EQ(EditorRect(), grid->CellRect(1, 2));
  EXPECT_EQ(Ed()->Text(), "t12");
  EXPECT_EQ((grid->texts[{1, 1}]), "x") << "the old cell was written before the new one was loaded";
  // The first step makes row 2 the top row, so cell (1,2) is still in view. The second scrolls it
  // out and hides the editor, though the cell stays current.
  KeyWith(VK_CONTROL, VK_DOWN);  // the view scrolls, the editor goes with its cell
  EXPECT_EQ(grid->TopRow(), 2);
  EXPECT_EQ(EditorRect(), grid->CellRect(1, 2));
  KeyWith(VK_CONTROL, VK_DOWN);
  EXPECT_FALSE(Shown()) << "its cell is out of view";
  grid->SetTopRow(1);
  EXPECT_TRUE(Shown());
}

TEST_F(Inplace, WithAlwaysShowEditorEnterTogglesTheSelectionAndArrowsLeaveAtTheEdges) {
  Make({goAlwaysShowEditor});
  grid->SetCurrentCell(3, 2, true, true, true);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Ed()->SelLength(), 3);
  Key(VK_RETURN);
  EXPECT_EQ(Ed()->SelLength(), 0);
  EXPECT_EQ(Ed()->SelStart(), 3);
  Key(VK_RETURN);
  EXPECT_EQ(Ed()->SelLength(), 3);
  EXPECT_TRUE(grid->EditorMode());
  // With all text selected the caret is at the end: Left first collapses the selection.
  Key(VK_LEFT);
  EXPECT_EQ(grid->Col(), 3);
  EXPECT_EQ(Ed()->SelStart(), 0);
  EXPECT_EQ(Ed()->SelLength(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(grid->Col(), 2) << "at the left edge Left moves the grid";
  // The new cell's text is all selected with the caret at its end: Right leaves at once.
  Key(VK_RIGHT);
  EXPECT_EQ(grid->Col(), 3);
  // Right arrived here with all the text selected, so the first Home only takes the caret to the
  // start of the text. The second finds it there already and moves the grid to column 1.
  Key(VK_HOME);
  EXPECT_EQ(grid->Col(), 3);
  Key(VK_HOME);
  EXPECT_EQ(grid->Col(), 1);
}

TEST_F(Inplace, WithoutAlwaysShowEditorArrowsStayInTheText) {
  Make();
  grid->SetCurrentCell(3, 2, true, true, true);
  Key(VK_F2);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Ed()->SelLength(), 0) << "F2 puts the caret at the end";
  // From the end of "t32" three presses bring the caret to 0. The fourth would move to column 2 if
  // goAlwaysShowEditor were on.
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(grid->Col(), 3);
  EXPECT_EQ(Ed()->SelStart(), 0);
}

TEST_F(Inplace, AReadOnlyCellRefusesEveryChange) {
  Make();
  grid->maxLength = -1;
  grid->SetCurrentCell(2, 2, true, true, true);
  Key(VK_RETURN);
  ASSERT_TRUE(Shown());
  EXPECT_FALSE(grid->CanEditModify());
  Type("zz");
  Key(VK_BACK);
  Key(VK_DELETE);
  KeyWith(VK_CONTROL, 'V');
  KeyWith(VK_CONTROL, 'X');
  KeyWith(VK_SHIFT, VK_INSERT);
  // These messages go straight to the editor with no key pressed, so refusing the keys alone would
  // not keep "t22" intact.
  Ed()->Perform(WM_PASTE, 0, 0);
  Ed()->Perform(WM_CUT, 0, 0);
  Ed()->Perform(WM_CLEAR, 0, 0);
  EXPECT_EQ(Ed()->Text(), "t22");
  EXPECT_TRUE(grid->edits.empty());
}

TEST_F(Inplace, RowSelectAndAnUnfocusedGridShowNoEditor) {
  Make({goRowSelect});
  Key(VK_RETURN);
  EXPECT_FALSE(Shown());
  grid->SetOptions(grid->Options() - goRowSelect);
  TEdit* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(0, 310, 80, 20);
  other->SetFocus();
  Pump();
  grid->SetEditorMode(true);
  EXPECT_FALSE(Shown()) << "not without the focus";
  // Editor mode is switched off again so that the option set next is the only thing that can show
  // the editor.
  grid->SetEditorMode(false);
  grid->SetOptions(grid->Options() + goAlwaysShowEditor);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(GetFocus(), other->Handle());
}

TEST_F(Inplace, AClickThatShowedTheEditorAndOneOnItMakeADoubleClick) {
  Make();
  int dbl = 0;
  grid->OnDblClick = [&](TObject*) { ++dbl; };
  ClickCell(1, 1);
  ASSERT_TRUE(Shown()) << "a click on the current cell of an editing grid opens the editor";
  // The first click landed on the grid and opened the editor, so the second lands on the editor.
  // The grid must still count the two as one double click.
  Tick(100);
  ClickCell(1, 1);
  EXPECT_EQ(dbl, 1);
  Tick(2000);
  ClickCell(1, 1);
  EXPECT_EQ(dbl, 1) << "too late for a double click";
}

TEST_F(Inplace, ADoubleByteCharacterTypedIntoTheGridArrivesWhole) {
  Make();
  // The cast is needed where u8 literals have the type char8_t, as they do from C++20.
  InjectText(Utf8ToWide(reinterpret_cast<const char*>(u8"中文")));
  Pump();
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Ed()->Text(), "中文");
  EXPECT_EQ((grid->texts[{1, 1}]), "中文");
}

}  // namespace
}  // namespace gridtest
