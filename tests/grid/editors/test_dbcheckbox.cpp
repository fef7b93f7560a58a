// The check box over a text field, a Boolean field and unbound: the lists of texts, the
// states a click cycles through, what is written, and the parts' places.
#include "editors_fixture.h"

namespace editorstest {
namespace {

using CheckBox = EditorsTest;

// Each item between semicolons is trimmed and compared without case, so " Yes " matches "yes".
// "N;No;" has a third, empty item after its last ';', and that is what an empty text matches;
// "Y;Yes" has none.
TEST(CheckBoxList, ItemsMatchTrimmedWithoutCaseAndATrailingSeparatorMatchesEmpty) {
  EXPECT_TRUE(CheckBoxListMatch("Y; Yes ;1", "yes"));
  EXPECT_TRUE(CheckBoxListMatch("Y;Yes", "y"));
  EXPECT_FALSE(CheckBoxListMatch("Y;Yes", ""));
  EXPECT_TRUE(CheckBoxListMatch("N;No;", ""));
  EXPECT_FALSE(CheckBoxListMatch("N;No;", "x"));
}

TEST_F(CheckBox, ATextFieldShowsItsListsAndStoresTheFirstText) {
  // The table has to be open before Editor runs, because Editor binds the control to source, which
  // is null until OpenStaff sets it.
  OpenStaff();
  auto* c = Editor<TDBCheckBoxEh>("标记");
  c->SetValueChecked("Y;Yes");
  c->SetValueUnchecked("N;No;");
  EXPECT_EQ(c->State(), cbChecked);
  qry->Next();
  EXPECT_EQ(c->State(), cbUnchecked) << "'n' in another letter case";
  qry->Next();
  EXPECT_EQ(c->State(), cbGrayed) << "neither list";
  qry->Edit();
  qry->FieldByName("标记")->SetAsString("");
  EXPECT_EQ(c->State(), cbUnchecked) << "the unchecked list ends with ';'";
  qry->Cancel();

  // Back from record 3 to record 2, whose 'n' shows unchecked, so one click is enough to reach
  // checked.
  qry->Prior();
  Click(CentreOf(c));
  Pump();
  EXPECT_EQ(c->State(), cbChecked);
  Focus(Elsewhere());
  EXPECT_EQ(qry->FieldByName("标记")->AsString(), "Y") << "the first text of the list";
  // Leaving the control has changed only the field. Stored reads the table with a query of its
  // own, so the record must be posted first.
  qry->Post();
  EXPECT_EQ(Stored("标记", 2).AsString(), "Y");

  // Esc after a change shows the field's state again.
  Focus(c);
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(c->State(), cbUnchecked);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(c->State(), cbChecked);
  qry->Cancel();
}

TEST_F(CheckBox, ClicksCycleThroughTheStatesTheyMay) {
  ShowForm();
  auto* c = Editor<TDBCheckBoxEh>();
  EXPECT_EQ(c->State(), cbUnchecked);
  // An unbound box starts at False, not at Null, which would stand for grayed.
  EXPECT_EQ(c->DataLink()->UnboundValue.AsBoolean(), false);
  std::vector<TCheckBoxState> seen;
  for (int i = 0; i < 3; ++i) {
    Click(CentreOf(c));
    Pump();
    seen.push_back(c->State());
  }
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked}));
  Focus(Elsewhere());
  EXPECT_TRUE(c->DataLink()->UnboundValue.AsBoolean());

  c->SetAllowGrayed(true);
  seen.clear();
  // The clicks above ended on checked, so the longer cycle is entered there: unchecked, grayed,
  // then checked again.
  Focus(c);
  for (int i = 0; i < 3; ++i) {
    Key(VK_SPACE);
    Pump();
    seen.push_back(c->State());
  }
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbUnchecked, cbGrayed, cbChecked}));
  Key(VK_SPACE);
  Pump();
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(c->State(), cbGrayed);
  Focus(Elsewhere());
  EXPECT_TRUE(c->DataLink()->UnboundValue.IsNull()) << "grayed is Null";
}

TEST_F(CheckBox, ABooleanFieldWritesItsBooleanWhateverTheLists) {
  OpenStaff();
  auto* c = Editor<TDBCheckBoxEh>("在职");
  EXPECT_EQ(c->State(), cbChecked);
  qry->Next();
  EXPECT_EQ(c->State(), cbUnchecked);
  qry->Next();
  EXPECT_EQ(c->State(), cbGrayed) << "Null";
  // The write reaches the field at once, without the focus having to leave the box.
  c->SetChecked(true);
  EXPECT_TRUE(qry->FieldByName("在职")->AsBoolean());
  qry->Post();
  EXPECT_EQ(Stored("在职", 3).AsBoolean(), true);

  // Other lists match the field's text, but a write is still the Boolean.
  c->SetValueChecked("False");
  c->SetValueUnchecked("True");
  // The posted True now has its text in the unchecked list, so the same value shows the opposite
  // state.
  EXPECT_EQ(c->State(), cbUnchecked);
  c->SetState(cbChecked);
  EXPECT_TRUE(qry->FieldByName("在职")->AsBoolean());
  qry->Cancel();
}

TEST_F(CheckBox, TheGlyphStandsOnTheSideAlignmentGivesIt) {
  ShowForm();
  auto* c = Editor<TDBCheckBoxEh>(nullptr, 10, 10, 120, 20);
  c->SetCaption("Caption");
  TRect g, t;
  c->PartRects(g, t);
  EXPECT_EQ(g.Left, 0);
  EXPECT_EQ(t.Left, g.Right + 5);
  c->SetAlignment(lrLeftJustify);
  c->PartRects(g, t);
  EXPECT_EQ(g.Right, 120) << "at the right edge";
  // The gap of 5 pixels between glyph and text is kept when the two change sides.
  EXPECT_EQ(t.Right, g.Left - 5);
  EXPECT_EQ(t.Left, 0);
}

}  // namespace
}  // namespace editorstest
