// What columns make of their fields' values, their settings without a grid, the sort
// markers, the multi-title header tree, the options, and the unit's small routines.
#include "tests/support/grid/dbgrid_fixture.h"

#include "grid/dbgrid/dbgridehtext.h"
#include "grid/services/gridlibado.h"
#include "tests/support/grid/grid_access.h"

#include <cmath>

namespace dbgridtest {
namespace {

// An in-memory data set with one field of each kind the grid formats.
class ColumnValues : public DBGridTest {
 protected:
  // The base SetUp must run first, since it starts the headless display and the VCL that the form
  // needs. The single row is posted before the grid is connected, and no columns are added by
  // hand, so the grid makes one for each field.
  void SetUp() override {
    DBGridTest::SetUp();
    data = new TClientDataSet(nullptr);
    // The order of these definitions is the order of the columns: i is index 0, b is 2 and s is 5.
    // EditingFollowsTheGridColumnAndFieldReadOnlyStates selects columns by those indexes.
    TFieldDefs* defs = data->FieldDefs();
    defs->Add("i", ftInteger);
    defs->Add("f", ftFloat);
    defs->Add("b", ftBoolean);
    defs->Add("d", ftDate);
    defs->Add("m", ftMemo);
    defs->Add("s", ftString, 20);
    data->CreateDataSet();
    data->Append();
    data->FieldByName("i")->SetAsInteger(42);
    data->FieldByName("f")->SetAsFloat(3.14159);
    data->FieldByName("b")->SetAsBoolean(true);
    data->FieldByName("d")->SetAsDateTime(EncodeDate(2024, 3, 9));
    data->FieldByName("m")->SetAsString("line one\nline two");
    data->FieldByName("s")->SetAsString("Yes");
    data->Post();
    memSource = new TDataSource(nullptr);
    memSource->SetDataSet(data);
    NewGrid();
    grid->SetDataSource(memSource);
  }
  // The form goes first and takes the grid with it, so the grid is gone before the source and data
  // set it reads from. Setting form to null keeps the base TearDown from freeing it twice, and
  // that call comes last because it closes the VCL down.
  void TearDown() override {
    form->Free();
    form = nullptr;
    FreeObject(memSource);
    FreeObject(data);
    DBGridTest::TearDown();
  }
  TColumnEh* Col(const char* name) { return grid->FindColumnByFieldName(name); }

  TClientDataSet* data = nullptr;
  TDataSource* memSource = nullptr;
};

TEST_F(ColumnValues, DisplayTextsOfIntegerFloatBooleanDateAndMemoFields) {
  struct Case {
    const char* field;
    const char* format;
    bool memoText;
    AnsiString expected;
  } cases[] = {
      {"i", "", false, "42"},
      {"i", "0000", false, "0042"},
      {"f", "0.00", false, "3.14"},
      {"f", "", false, FloatToStr(3.14159)},
      {"b", "", false, "True"},
      {"d", "yyyy-mm-dd", false, "2024-03-09"},
      {"d", "", false, DateToStr(EncodeDate(2024, 3, 9))},
      {"m", "", false, "(MEMO)"},
      {"m", "", true, "line one\nline two"},
      // A format on a string field shows nothing.
      {"s", "0.0", false, ""},
  };
  // DrawMemoText belongs to the whole grid, so each case sets it before reading. The format
  // belongs to the column and is cleared after the check, so that the next case on the same field
  // starts without one.
  for (const Case& c : cases) {
    TColumnEh* col = Col(c.field);
    ASSERT_NE(col, nullptr) << c.field;
    grid->SetDrawMemoText(c.memoText);
    col->SetDisplayFormat(c.format);
    EXPECT_EQ(col->GetDisplayText(), c.expected) << c.field << " " << c.format;
    col->SetDisplayFormat("");
  }
  grid->SetDrawMemoText(true);
  // The display text keeps the line feed as stored, but the editor's text has CR LF line ends.
  // EditText is read after the call because it is expected to hold that same text.
  EXPECT_EQ(Col("m")->GetEditorText(), "line one\r\nline two");
  EXPECT_EQ(grid->EditText, "line one\r\nline two");
  // A Null number shows nothing, formatted or not.
  data->Edit();
  // Clear makes the field Null, which is not zero: a zero would come out as "0.00" under this
  // format, so the empty text shows that the two are told apart.
  data->FieldByName("i")->Clear();
  data->Post();
  Col("i")->SetDisplayFormat("0.00");
  EXPECT_EQ(Col("i")->GetDisplayText(), "");
}

// The state is a number as in TCheckBoxState: 0 is unchecked, 1 checked and 2 grey.
TEST_F(ColumnValues, KeyListsShowTheirPickTextsAndCheckboxesTheirStates) {
  TColumnEh* s = Col("s");
  struct Case {
    const char* value;
    Byte state;
  };
  // A text column without keys is grey whatever it holds.
  for (const Case& c : {Case{"Y", 2}, Case{"", 2}, Case{"1", 2}}) {
    data->Edit();
    data->FieldByName("s")->SetAsString(c.value);
    data->Post();
    EXPECT_EQ(s->GetCheckboxState(), c.state) << c.value;
  }
  // The first line lists the checked values and the second the unchecked ones, split at semicolons
  // and compared without regard to case. The semicolon after "No" adds an empty item, which is why
  // "" counts as unchecked, while "maybe" is in neither line and comes out grey.
  s->KeyList()->SetText("Y;Yes\r\nN;No;\r\n");
  const Case cases[] = {{"yes", 1}, {"Y", 1}, {"N", 0}, {"", 0}, {"maybe", 2}};
  for (const Case& c : cases) {
    data->Edit();
    data->FieldByName("s")->SetAsString(c.value);
    data->Post();
    EXPECT_EQ(s->GetCheckboxState(), c.state) << c.value;
  }
  // Pick texts stand for keys; a key not in the list shows the NotInKeyListIndex item.
  s->KeyList()->SetText("A\r\nB\r\n");
  s->PickList()->SetText("Alpha\r\nBeta\r\nOther\r\n");
  // Having both lists filled makes this a key pick list. The field still holds "maybe" from the
  // last case above, which is not a key, so the next checks see the behaviour for unknown keys.
  EXPECT_EQ(s->GetColumnType(), ckKeyPickList);
  EXPECT_EQ(s->GetDisplayText(), "");
  // The index counts from 0, so 2 is "Other", the item beyond the two that pair with A and B.
  s->SetNotInKeyListIndex(2);
  EXPECT_EQ(s->GetDisplayText(), "Other");
  // With three pick items, 5 is past the end and gives an empty text, not an error.
  s->SetNotInKeyListIndex(5);
  EXPECT_EQ(s->GetDisplayText(), "");
  data->Edit();
  data->FieldByName("s")->SetAsString("B");
  data->Post();
  // "B" is the key at index 1, so the pick text at index 1 is shown.
  EXPECT_EQ(s->GetDisplayText(), "Beta");

  // A Boolean field is a check-box column; a number of 2 shows unchecked, and checking
  // it writes 1.
  EXPECT_EQ(Col("b")->GetColumnType(), ckCheckBox);
  EXPECT_EQ(Col("b")->GetCheckboxState(), 1);
  data->Edit();
  data->FieldByName("i")->SetAsInteger(2);
  EXPECT_EQ(Col("i")->GetCheckboxState(), 0);
  Col("i")->SetCheckboxState(1);
  // The new value is read before Post: the check box writes straight to the field of the record
  // being edited.
  EXPECT_EQ(data->FieldByName("i")->AsInteger(), 1);
  data->Post();
}

// A step is added to a number, so 5 with -2 gives 3, but a Null becomes 0 whatever the step. In a
// pick list the step moves through the items.
TEST_F(ColumnValues, SteppingNumbersAndPickLists) {
  TColumnEh* i = Col("i");
  struct Case {
    bool null;
    int value;
    Extended step;
    int expected;
  } cases[] = {{true, 0, 1, 0}, {true, 0, -3, 0}, {false, 5, 1, 6}, {false, 5, -2, 3}};
  for (const Case& c : cases) {
    data->Edit();
    if (c.null) data->FieldByName("i")->Clear();
    else data->FieldByName("i")->SetAsInteger(c.value);
    data->Post();
    // The record has just been posted, so StepValue has to open the edit itself. The Post at the
    // end of the loop closes it again before the next case.
    i->StepValue(c.step);
    EXPECT_EQ(data->FieldByName("i")->AsInteger(), c.expected) << c.value << " " << static_cast<double>(c.step);
    // AsInteger reads 0 for a Null as well, so only this check shows that a real 0 was stored.
    EXPECT_FALSE(data->FieldByName("i")->IsNull());
    data->Post();
  }

  TColumnEh* s = Col("s");
  s->PickList()->SetText("one\r\ntwo\r\nthree\r\n");
  int updates = 0;
  // Counts how often a step passes through the hook, leaving the value and the flags alone.
  s->OnUpdateData = [&](TObject*, AnsiString&, Variant&, bool&, bool&) { ++updates; };
  data->Edit();
  data->FieldByName("s")->SetAsString("three");
  data->Post();
  s->StepValue(1);  // wraps to the first item without the hook
  EXPECT_EQ(data->FieldByName("s")->AsString(), "one");
  EXPECT_EQ(updates, 0);
  data->Post();
  // From "one" the next item exists, so this step does not wrap and does go through the hook,
  // unlike the one before.
  s->StepValue(1);
  EXPECT_EQ(data->FieldByName("s")->AsString(), "two");
  EXPECT_EQ(updates, 1);
  data->Post();
  // A hook that handles the value keeps the field as it was.
  s->OnUpdateData = [](TObject*, AnsiString&, Variant&, bool&, bool& Handled) { Handled = true; };
  s->StepValue(1);
  EXPECT_EQ(data->FieldByName("s")->AsString(), "two");
  // Drops any edit the handled step opened, so that teardown starts from a settled record.
  data->Cancel();
}

// Takes editing away at one level at a time and gives it back before trying the next, so each
// refusal has a single cause.
TEST_F(ColumnValues, EditingFollowsTheGridColumnAndFieldReadOnlyStates) {
  TColumnEh* i = Col("i");
  EXPECT_TRUE(i->CanModify(false));
  grid->SetReadOnly(true);
  EXPECT_FALSE(i->CanModify(false));
  // The column was never made read-only itself; it answers with the grid's state.
  EXPECT_TRUE(i->ReadOnly());
  grid->SetReadOnly(false);
  // The current record already exists, so the right to insert is not enough to change it.
  grid->SetAllowedOperations({alopInsertEh});
  EXPECT_FALSE(i->CanModify(false));
  grid->SetAllowedOperations({alopInsertEh, alopUpdateEh});
  // With true, CanModify does more than answer: it puts the data set into edit state and marks the
  // link's editor as modified, as the next two checks show. The calls with false above only ask.
  EXPECT_TRUE(i->CanModify(true));
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_TRUE(grid->DataLink()->EditorModified());
  data->Cancel();
  // A check-box column is never edited as text.
  grid->SetCurrentColumnIndex(2);
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 2);
  EXPECT_FALSE(grid->EditorMayModify());
  EXPECT_EQ(grid->EditorMaxLength(), 0);
  grid->SetCurrentColumnIndex(5);
  // The limit is the size given to field s in SetUp.
  EXPECT_EQ(grid->EditorMaxLength(), 20);
}

// ---------------------------------------------------------------------------------

class Columns : public DBGridTest {};

TEST_F(Columns, AColumnWithoutGridAnswersItsOwnDefaults) {
  TDBGridColumnsEh loose(nullptr, TDBGridColumnEh::StaticClass());
  TColumnEh* c = loose.Add();
  EXPECT_EQ(c->GetGrid(), nullptr);
  EXPECT_EQ(c->Color(), clWindow);
  EXPECT_EQ(c->Width(), 64);
  EXPECT_FALSE(c->ReadOnly());
  EXPECT_EQ(c->Title()->Color(), clBtnFace);
  EXPECT_EQ(c->Title()->Alignment(), taLeftJustify);
  // MaxWidth first, then MinWidth: a minimum above the maximum wins.
  c->SetMaxWidth(50);
  c->SetMinWidth(80);
  // 100 is above the maximum and not below the minimum, so one clamp gives 50, as ClampWidth(100)
  // shows below. That 50 is itself below the minimum of 80, so clamping it gives 80.
  c->SetWidth(100);
  EXPECT_EQ(c->Width(), 80);
  // The minimum is measured against the width as given, not the clamped one.
  EXPECT_EQ(c->ClampWidth(100), 50);
  EXPECT_EQ(c->ClampWidth(30), 80);
  c->SetFieldName("NAME");
  // The name is put together from the column's index and its field name, so the lookup with index
  // 1 finds nothing even though the field matches.
  EXPECT_EQ(c->GetColumnName(), "Column_0_NAME");
  EXPECT_EQ(loose.FindColumnByName("Column_0_NAME"), c);
  EXPECT_EQ(loose.FindColumnByName("Column_1_NAME"), nullptr);
}

// Only the field name and the colour are set on the source column, yet the copy ends up with a
// whole list of values marked as assigned. Those no longer follow the defaults in the copy; the
// width still does.
TEST_F(Columns, AssignMakesDefaultsAssignedValues) {
  NewGrid();
  TColumnEh* a = grid->Columns()->Add();
  TColumnEh* b = grid->Columns()->Add();
  a->SetFieldName("x");
  a->SetColor(clRed);
  b->Assign(a);
  EXPECT_EQ(b->FieldName(), "x");
  EXPECT_EQ(b->Color(), clRed);
  for (TColumnEhValue f : {cvEndEllipsis, cvAutoDropDown, cvAlwaysShowEditButton, cvToolTips, cvDblClickNextVal,
                           cvDropDownSizing, cvDropDownShowTitles, cvLayout, cvTitleButton})
    EXPECT_TRUE(b->AssignedValues().Contains(f)) << GetEnumName(EnumInfo<TColumnEhValue>(), f);
  EXPECT_FALSE(b->AssignedValues().Contains(cvWidth));
}

TEST_F(Columns, OptionsAreCoupledAndANewGridHasItsDefaults) {
  NewGrid();
  // The indicator takes grid column 0, so data column n is grid column n + 1. Other tests here
  // count on this when they ask for ColWidths or a cell.
  EXPECT_EQ(grid->IndicatorOffset(), 1);
  EXPECT_TRUE(grid->Options().Contains(dgColumnResize));
  EXPECT_TRUE(grid->OptionsEh().Contains(dghColumnResize));
  EXPECT_TRUE(grid->OptionsEh().Contains(dghColumnMove));
  // Removing one option clears both resizing and moving in OptionsEh, and column sizing in the
  // base grid.
  grid->SetOptions(grid->Options() - dgColumnResize);
  EXPECT_FALSE(grid->OptionsEh().Contains(dghColumnResize));
  EXPECT_FALSE(grid->OptionsEh().Contains(dghColumnMove));
  // The qualified call reads the base grid's own option set, which the Options of this class
  // hides.
  EXPECT_FALSE(grid->TCustomGridEh::Options().Contains(goColSizing));
  grid->SetOptionsEh(grid->OptionsEh() + TDBGridEhOptions{dghColumnResize, dghColumnMove});
  EXPECT_TRUE(grid->Options().Contains(dgColumnResize));
  EXPECT_TRUE(grid->TCustomGridEh::Options().Contains(goColMoving));
  // Whole-row selection takes editing away.
  grid->SetOptions(grid->Options() + dgRowSelect + dgAlwaysShowEditor);
  EXPECT_FALSE(grid->Options().Contains(dgEditing));
  EXPECT_FALSE(grid->Options().Contains(dgAlwaysShowEditor));
}

TEST_F(Columns, SortMarkersKeepTheirOrder) {
  NewGrid();
  for (const char* n : {"a", "b", "c"}) grid->Columns()->Add()->SetFieldName(n);
  auto title = [&](int i) { return grid->Columns()->GetColumn(i)->Title(); };
  // Must come before the markers are set, because without it only one column can stay marked.
  grid->SetOptionsEh(grid->OptionsEh() + dghMultiSortMarking);
  // Sort indexes start at 1 and follow the order of marking; 0 means the column is not sorted.
  for (int i = 0; i < 3; ++i) title(i)->SetSortMarker(smDownEh);
  EXPECT_EQ(title(0)->SortIndex(), 1);
  EXPECT_EQ(title(2)->SortIndex(), 3);
  // Clearing the first marker closes the gap: the other two move from 2 and 3 to 1 and 2.
  title(0)->SetSortMarker(smNoneEh);
  EXPECT_EQ(title(0)->SortIndex(), 0);
  EXPECT_EQ(title(1)->SortIndex(), 1);
  EXPECT_EQ(title(2)->SortIndex(), 2);
  ASSERT_EQ(grid->SortMarkedColumns()->Count(), 2);
  EXPECT_EQ(grid->SortMarkedColumns()->Items(0), grid->Columns()->GetColumn(1));
  // The cycle with several sort columns ends at none; with one it returns to down.
  title(2)->CycleSortMarker(true);
  EXPECT_EQ(title(2)->SortMarker(), smUpEh);
  title(2)->CycleSortMarker(true);
  EXPECT_EQ(title(2)->SortMarker(), smNoneEh);
  // Switching multi-sort off keeps only the first marked column.
  title(0)->SetSortMarker(smUpEh);
  // Column 0 was marked last, so the sort order is now column 1, then column 0. The one kept is
  // first in that order, not the leftmost.
  grid->SetOptionsEh(grid->OptionsEh() - dghMultiSortMarking);
  EXPECT_EQ(title(1)->SortMarker(), smDownEh);
  EXPECT_EQ(title(0)->SortMarker(), smNoneEh);
  // In single sort, marking one column takes the marker from the other.
  title(2)->CycleSortMarker(false);
  EXPECT_EQ(title(1)->SortMarker(), smNoneEh);
  EXPECT_EQ(title(2)->SortMarker(), smDownEh);
  // Two calls go from down to up and back to down, without passing through none.
  title(2)->CycleSortMarker(false);
  title(2)->CycleSortMarker(false);
  EXPECT_EQ(title(2)->SortMarker(), smDownEh);
  EXPECT_EQ(grid->SortMarkedColumns()->Count(), 1);
}

// A title click sorts the query; closed and opened again, the titles and the rows agree,
// with a local sort whether the columns are stored or made from the fields, and with
// stored columns when the sort is written into the statement.
// (Stored columns kept the marker of a local sort the reopened query had let go of, and
// the next click sorted the other way.)
TEST_F(Columns, AfterAReopenTheSortMarkerAndTheOrderAgree) {
  InitGridLibADOUnit();
  // The names are stored as b, c, a so that the three orders differ: "bca" is unsorted, "abc" goes
  // with the down marker and "cba" with the up marker.
  const AnsiString schema =
      "CREATE TABLE book (id INTEGER PRIMARY KEY, 姓名 VARCHAR(50));"
      "INSERT INTO book (id, 姓名) VALUES (1, 'b'), (2, 'c'), (3, 'a');";
  struct TReopen {
    const char* Name;
    void (*Run)(TADOQuery*);
  };
  const TReopen reopens[] = {{"Close and Open",
                              [](TADOQuery* q) {
                                q->Close();
                                q->Open();
                              }},
                             {"Requery", [](TADOQuery* q) { q->Requery(); }}};
  // Each pair is stored columns, then local sort.
  const std::pair<bool, bool> kinds[] = {{true, true}, {false, true}, {true, false}};
  int run = 0;
  for (const auto& [stored, local] : kinds)
    for (const TReopen& reopen : reopens) {
      // The same checks run for every combination, so the trace tells which one failed.
      SCOPED_TRACE(std::string(stored ? "stored columns" : "columns of the fields") +
                   (local ? ", local sort, " : ", sorted by the statement, ") + reopen.Name);
      // A new file name for each run keeps it away from the table of the run before.
      dbFile = dir.File("sorted" + IntToStr(++run) + ".db");
      OpenContacts("select * from book", schema);
      NewGrid();
      grid->SetSortLocal(local);
      grid->SetOptionsEh(grid->OptionsEh() + dghAutoSortMarking - dghColumnMove);
      if (stored)
        for (const char* name : {"id", "姓名"}) grid->Columns()->Add()->SetFieldName(name);
      grid->SetDataSource(source);
      Pump();
      TColumnEh* names = grid->FindColumnByFieldName("姓名");
      ASSERT_TRUE(names);
      names->Title()->SetTitleButton(true);
      // Walks the query from the first row to the end and joins the names, which moves the current
      // record.
      auto rows = [&] {
        std::string r;
        for (qry->First(); !qry->Eof(); qry->Next()) r += qry->FieldByName("姓名")->AsString();
        return r;
      };
      auto clickNames = [&] {
        // Grid row 0 holds the titles, and the indicator offset turns the column's index into a
        // grid column.
        const TRect t = ScreenCell(names->Index() + grid->IndicatorOffset(), 0);
        ClickApart(TPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
      };
      // The first click sorts down and the second up, so the reopen starts from a marker that is
      // not the first of the cycle.
      clickNames();
      clickNames();
      ASSERT_EQ(names->Title()->SortMarker(), smUpEh);
      ASSERT_EQ(rows(), "cba");
      reopen.Run(qry);
      Pump();
      // Looked up again because columns made from the fields may be replaced when the query
      // reopens, leaving the old pointer stale.
      names = grid->FindColumnByFieldName("姓名");
      ASSERT_TRUE(names);
      names->Title()->SetTitleButton(true);
      const TSortMarkerEh marker = names->Title()->SortMarker();
      // The marker may survive the reopen or be dropped; what must hold is that the rows are in
      // the order it shows.
      EXPECT_EQ(rows(), marker == smUpEh ? "cba" : marker == smDownEh ? "abc" : "bca");
      EXPECT_EQ(grid->SortMarkedColumns()->Count(), marker == smNoneEh ? 0 : 1);
      // The next click goes on from what the title shows.
      clickNames();
      // From down the click leads to up and "cba"; from up or none it leads to down and "abc".
      EXPECT_EQ(rows(), marker == smDownEh ? "cba" : "abc");
      EXPECT_EQ(names->Title()->SortMarker(), marker == smDownEh ? smUpEh : smDownEh);
      // Each run builds its own form and connection, so they are released here, users before what
      // they use. The pointers are left null so that TearDown does not free them again.
      form->Free();
      form = nullptr;
      FreeAndNil(source);
      FreeAndNil(qry);
      FreeAndNil(con1);
    }
}

// The marker's room shrinks in steps with the column: 16 at width 100, 2 at width 19 and nothing
// at width 5.
TEST_F(Columns, SortMarkerWidthDropsTheTriangleAndThenTheNumber) {
  NewGrid();
  grid->Columns()->Add()->SetFieldName("a");
  TColumnEh* c = grid->Columns()->GetColumn(0);
  c->Title()->SetSortMarker(smDownEh);
  struct Case {
    int width;
    int expected;
  } cases[] = {{100, 16}, {19, 2}, {5, 0}};
  for (const Case& k : cases) {
    c->SetWidth(k.width);
    EXPECT_EQ(c->Title()->SortMarkerWidth(), k.expected) << k.width;
  }
}

TEST_F(Columns, CaptionsWithBarsBuildTheMultiTitleTree) {
  NewGrid();
  // Replaces all columns with one per caption and rebuilds the grid's own title tree, so nodes
  // taken from an earlier build should not be used after the next one.
  auto build = [&](std::initializer_list<const char*> captions) {
    grid->Columns()->Clear();
    for (const char* t : captions) {
      TColumnEh* c = grid->Columns()->Add();
      c->Title()->SetCaption(t);
    }
    THeadTreeNode* root = TDBGridEhTestAccess::TitleRoot(grid);
    root->BuildFromColumns(grid);
    return root;
  };
  // Writes out a level and the one below it, as in "A{x,y,};B;". Siblings form a ring, so each
  // walk ends on coming back to the first child, and a node without children has to be caught
  // before the loop starts.
  auto children = [](THeadTreeNode* n) {
    std::string s;
    THeadTreeNode* c = n->FirstChild;
    if (!c) return s;
    do {
      s += c->Caption + (c->FirstChild ? "{" : "");
      if (c->FirstChild) {
        THeadTreeNode* k = c->FirstChild;
        std::string inner;
        do {
          inner += k->Caption + ",";
          k = k->NextSibling;
        } while (k != c->FirstChild);
        s += inner + "}";
      }
      s += ";";
      c = c->NextSibling;
    } while (c != n->FirstChild);
    return s;
  };
  EXPECT_EQ(children(build({"A|x", "A|y", "B"})), "A{x,y,};B;");
  // Three levels deep: x and y share B, and B and z share A. The helper prints only two levels, so
  // the deepest is read from B itself.
  THeadTreeNode* root = build({"A|B|x", "A|B|y", "A|z"});
  EXPECT_EQ(children(root), "A{B,z,};");
  EXPECT_EQ(children(root->FirstChild->FirstChild), "x;y;");
  EXPECT_EQ(children(build({"A|x", "C"})), "A{x,};C;");
  // The trail byte of a double-byte character is no separator.
  const AnsiString chinese = std::string("\x81\x7C") + "ab";
  // The second byte, 7C, is also the code of "|", so a search by single bytes would split here.
  // Position 0 means there is no such word.
  EXPECT_EQ(NthWordPosition(2, chinese, "|"), 0);
  EXPECT_EQ(NthWord(1, chinese, "|"), chinese);
  // Positions count from 1: the second word of "ab|cd" starts at the fourth character.
  EXPECT_EQ(NthWordPosition(2, "ab|cd", "|"), 4);
  // A run that is not in the level is refused.
  THeadTreeNode other("x", 0, 0);
  EXPECT_THROW(root->GroupRun(&other, &other, "y", 20), Exception);

  // On the grid the header takes a line per level, and its titles centre by default.
  const int plain = TDBGridEhTestAccess::TitleRowHeight(grid);
  // No alignment was assigned, so this is the default, and it changes to centred once multi-title
  // is switched on.
  EXPECT_EQ(grid->Columns()->GetColumn(0)->Title()->Alignment(), taLeftJustify);
  build({"A|x", "A|y", "B"});
  grid->SetUseMultiTitle(true);
  EXPECT_GT(TDBGridEhTestAccess::TitleRowHeight(grid), plain);
  EXPECT_EQ(grid->RowHeights(0), TDBGridEhTestAccess::TitleRowHeight(grid));
  EXPECT_EQ(grid->Columns()->GetColumn(0)->Title()->Alignment(), taCenter);
}

TEST_F(Columns, TheColumnCollectionKeepsTheCurrentColumnVisible) {
  NewGrid();
  for (const char* n : {"a", "b", "c"}) grid->Columns()->Add()->SetFieldName(n);
  grid->SetCurrentColumnIndex(1);
  ASSERT_EQ(grid->GetCurrentColumnIndex(), 1);
  // Hiding the current column moves to the visible one before it. When column 0 is hidden too,
  // nothing is left before it, and the current column becomes 2.
  grid->Columns()->GetColumn(1)->SetVisible(false);
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 0);
  grid->Columns()->GetColumn(0)->SetVisible(false);
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 2);
  // One column's width changes exactly one base width.
  for (int i = 0; i < 3; ++i) grid->Columns()->GetColumn(i)->SetVisible(true);
  // Grid column 3 is data column 2, after the indicator.
  const int w2 = grid->ColWidths(3);
  grid->Columns()->GetColumn(0)->SetWidth(77);
  EXPECT_EQ(grid->ColWidths(1), 77);
  EXPECT_EQ(grid->ColWidths(3), w2);
}

TEST_F(Columns, TheCellTypesOfTheGrid) {
  NewGrid();
  struct Case {
    int col, row, colPart, rowPart, areaCol, areaRow;
  } cases[] = {{0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, 1, 1, 2, 0, 0}, {0, 2, 0, 4, 0, 0}};
  // Only rows 0 and 1 exist, so the last case, at row 2, asks about a row past the end.
  ASSERT_EQ(grid->RowCount(), 2);
  for (const Case& c : cases) {
    // Set to -1 so that a call that fails to fill them in cannot pass for the expected 0. The area
    // positions count from the start of each part: cell (1, 1) is at (0, 0) of its area.
    int ac = -1, ar = -1;
    TCellTypeEh t = grid->GetCellType(c.col, c.row, ac, ar);
    EXPECT_EQ(t.ColPart, c.colPart);
    EXPECT_EQ(t.RowPart, c.rowPart);
    EXPECT_EQ(ac, c.areaCol);
    EXPECT_EQ(ar, c.areaRow);
  }
}

// A column has room to wrap by its own font's line, whatever font the grid's canvas holds,
// and the canvas keeps its font.
TEST_F(Columns, RoomToWrapIsMeasuredInTheColumnsOwnFont) {
  NewGrid();
  TColumnEh* c = grid->Columns()->Add();
  // The two font heights are far apart, so measuring in the wrong one would move the limit by many
  // pixels.
  c->Font()->SetHeight(-40);
  grid->Canvas()->Font()->SetHeight(-8);
  TEXTMETRICA tm{};
  {
    // Measured on a separate bitmap so that the test does not touch the grid canvas it is
    // checking.
    TBitmap* b = new TBitmap;
    b->Canvas()->Font()->Assign(c->Font());
    GetTextMetricsA(b->Canvas()->MeasureHandle(), &tm);
    b->Free();
  }
  // The grid's margin over a title's text, 2 when flat, 4 when raised.
  const int line = (grid->Flat() ? 2 : 4) + tm.tmExternalLeading + tm.tmHeight + tm.tmInternalLeading;
  // Makes sure the large font really took effect; otherwise the limits below would prove little.
  ASSERT_GT(tm.tmHeight, 30);
  // The limit is strict: exactly one line's height is not enough, one pixel more is.
  for (const auto& [height, room] : {std::pair{line, false}, std::pair{line + 1, true}}) {
    EXPECT_EQ(c->HasRoomForWrap(height), room) << height;
    EXPECT_EQ(grid->Canvas()->Font()->Height(), -8);
    TEXTMETRICA now{};
    // Asks the device context and not only the Font object, which could still say -8 while another
    // font is selected.
    GetTextMetricsA(grid->Canvas()->MeasureHandle(), &now);
    EXPECT_LT(now.tmHeight, 20) << "the canvas's DC holds its own font again";
  }
  // The canvas holding the column's font already, as while the column's cells are painted.
  grid->Canvas()->Font()->Assign(c->Font());
  for (const auto& [height, room] : {std::pair{line, false}, std::pair{line + 1, true}}) {
    EXPECT_EQ(c->HasRoomForWrap(height), room) << height;
    TEXTMETRICA now{};
    GetTextMetricsA(grid->Canvas()->MeasureHandle(), &now);
    EXPECT_EQ(now.tmHeight, tm.tmHeight) << "the canvas's DC keeps the font it holds";
  }
}

TEST_F(Columns, AnExternalScrollBarServesOneGrid) {
  NewGrid();
  TDBGridEh* second = new TDBGridEh(form);
  second->SetParent(form);
  TScrollBar* bar = new TScrollBar(form);
  // The name matters because the error message quotes it.
  bar->SetName("bar1");
  bar->SetParent(form);
  grid->VertScrollBar()->SetExtScrollBar(bar);
  // Caught by hand so that the message can be compared as well; reaching ADD_FAILURE means nothing
  // was thrown.
  try {
    second->VertScrollBar()->SetExtScrollBar(bar);
    ADD_FAILURE() << "a bar was attached twice";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Possible bar1 already attached to the other control.");
  }
  grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowEh);
  grid->VertScrollBar()->SetVisible(true);
  // With an external bar attached the always-show mode does not last; it reads back as automatic.
  EXPECT_EQ(grid->VertScrollBar()->VisibleMode(), sbAutoShowEh);
  // Detaching gives the bar up, and only then can the second grid take it.
  grid->VertScrollBar()->SetExtScrollBar(nullptr);
  second->VertScrollBar()->SetExtScrollBar(bar);
  EXPECT_EQ(second->VertScrollBar()->ExtScrollBar(), bar);
}

// ---------------------------------------------------------------------------------

TEST(GridRoutines, ColoursAndNumbers) {
  EXPECT_EQ(TDBGridEhStyle::PaleColor(clWhite, 0x800000, true), 0xEACACA);  // RGB(202, 202, 234)
  EXPECT_EQ(MixColors(0x102030, 0xF0E0D0, 0), 0x102030);
  EXPECT_EQ(MixColors(0x000000, 0xFFFFFF, 255), 0xFFFFFF);
  // The weight runs from 0, all first colour, to 255, all second. 85 and a third is about a third
  // of the way, so the FF channels fall to AA (170) and the 00 channel rises to 55 (85).
  EXPECT_EQ(MixColors(0xFF00FF, 0x00FF00, 85.0 + 1.0 / 3), 0xAA55AA);

  auto* d = new TClientDataSet(nullptr);
  d->FieldDefs()->Add("f", ftFloat);
  d->CreateDataSet();
  d->Append();
  // 3e9 is above the largest 32-bit integer, 2147483647, so the default comes back and not a
  // wrapped number. -12 fits and is returned as it is.
  d->FieldByName("f")->SetAsFloat(3e9);
  EXPECT_EQ(FieldAsIntegerDef(d->FieldByName("f"), -7), -7);
  d->FieldByName("f")->SetAsFloat(-12);
  EXPECT_EQ(FieldAsIntegerDef(d->FieldByName("f"), -7), -12);
  d->Cancel();
  d->Free();

  EXPECT_TRUE(KeyValueListMatches("", ""));
  // Items are compared without the spaces around them and without regard to case. An empty value
  // matches only if the list is empty or has an empty item, such as the one after a final
  // semicolon.
  EXPECT_TRUE(KeyValueListMatches("N; No ;", "no"));
  EXPECT_TRUE(KeyValueListMatches("N;No;", ""));
  EXPECT_FALSE(KeyValueListMatches("N;No", ""));
  // The elements of an array are each quoted, numbers too, while a single value stays bare.
  EXPECT_EQ(VarArrayToQuotedList(VarArrayOf({Variant(1), Variant("a")})), "'1','a'");
  EXPECT_EQ(VarArrayToQuotedList(Variant(5)), "5");

  TRect r(10, 20, 40, 30);
  TransposeRect(r);
  // The top left corner stays and the sides swap: 30 wide by 10 high becomes 10 wide by 30 high.
  EXPECT_EQ(r, TRect(10, 20, 20, 50));
  // A pop without a push changes nothing.
  PopHourGlassCursor();
}

TEST_F(Columns, ShortenTextDropsOneCharacterMoreEachStep) {
  NewGrid();
  TCanvas* c = grid->Canvas();
  c->Font()->Assign(grid->Font());
  const AnsiString text = "WMWMWM";
  // A text that fits exactly is left whole.
  EXPECT_EQ(ShortenText(text, c, c->TextWidth(text)), text);
  EXPECT_EQ(ShortenText(text, c, c->TextWidth("WMWM...")), "WMWM...");
  EXPECT_EQ(ShortenText(text, c, c->TextWidth("WMW...")), "WMW...");
  // The dots are the least that is returned, even when they are wider than the room given.
  EXPECT_EQ(ShortenText(text, c, 1), "...");
  // A double-byte character is never cut in half.
  const AnsiString cn = "一二三四";
  EXPECT_EQ(ShortenText(cn, c, c->TextWidth("一二...")), "一二...");
}

TEST(GridRoutines, AVerticalFontNamedDefaultTakesThePlatformFace) {
  TFont f;
  f.SetName("Default");
  f.SetStyle({fsBold});
  HFONT h = MakeVerticalFont(&f);
  LOGFONTA lf{};
  ASSERT_TRUE(GetObjectA(h, sizeof lf, &lf));
  EXPECT_EQ(std::string(lf.lfFaceName), DefFontName);
  // Escapement is in tenths of a degree, so 900 is text turned by 90 degrees; 700 is the weight
  // for bold.
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfWeight, 700);
  // The caller owns the font handle and has to delete it.
  DeleteObject(h);
}

}  // namespace
}  // namespace dbgridtest
