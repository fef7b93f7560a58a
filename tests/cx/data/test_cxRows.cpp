/*
 * Drives the row side of a data controller: moving the focus, reading group and record rows,
 * selecting, sort keys, filtering and locating by text, bookmarks, and the details of master
 * records. The tests up to the bookmarks build a fresh TTeams with six records, so rows and
 * records are both numbered 0 to 5 and agree until something sorts, groups or filters. Notices
 * gather in the controller's log, and reading it empties it, so a test takes the log just before
 * the step whose notices it checks.
 */
#include "cx/data/cxCustomData.h"

#include "tests/cx/data/fixtures.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

using cxtest::Hooks;
using cxtest::Owned;
using cxtest::TNamedController;
using testsupport::ErrorOf;

namespace {

using Strings = std::vector<std::string>;

// Records 0, 2 and 5 are red, 1 and 3 blue, 4 green. Ann and ann differ in case alone, which shows
// where matching ignores case. c has to stay the first member: the column indexes are initialised
// after it, through it.
struct TTeams {
  Owned<TNamedController> c{TNamedController::New()};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  int team = c->AddColumn("team", TcxStringValueType::Class());
  TTeams() {
    c->Load({{Variant("Ann"), Variant("red")},
             {Variant("bob"), Variant("blue")},
             {Variant("Abe"), Variant("red")},
             {Variant("cid"), Variant("blue")},
             {Variant("ann"), Variant("green")},
             {Variant("Dan"), Variant("red")}});
    c->TakeLog();
  }
  // Takes the whole log, not just the notice asked for. A second call therefore answers for what
  // came after the first, and two notices of one step cannot be looked for with two calls.
  bool Told(const char* AWhat) {
    Strings log = c->TakeLog();
    return std::find(log.begin(), log.end(), AWhat) != log.end();
  }
};

}  // namespace

TEST(Rows, Navigation) {
  TTeams l;
  TNamedController* c = l.c.get();
  EXPECT_FALSE(c->IsBOF());  // rows, and nothing focused
  EXPECT_FALSE(c->IsEOF());
  // With no focus the next row is row 0, not row 1.
  c->GotoNext();
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  EXPECT_TRUE(c->IsBOF());
  c->GotoPrev();
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  c->GotoLast();
  EXPECT_EQ(c->GetFocusedRowIndex(), 5);
  EXPECT_TRUE(c->IsEOF());
  c->GotoNext();
  EXPECT_EQ(c->GetFocusedRowIndex(), 5);
  c->MoveBy(-3);
  EXPECT_EQ(c->GetFocusedRowIndex(), 2);
  // From row 2 this would reach -28; the move stops at row 0.
  c->MoveBy(-30);
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  c->GotoFirst();
  EXPECT_EQ(c->GetLastRecordIndex(), 5);
  c->ChangeFocusedRowIndex(-1);
  c->FocusFirstRowIfNone();
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  c->Scroll(3);  // grid mode only
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);

  TTeams empty;
  empty.c->SetRecordCount(0);
  EXPECT_TRUE(empty.c->IsBOF());
  EXPECT_TRUE(empty.c->IsEOF());
  EXPECT_EQ(empty.c->GetLastRecordIndex(), -1);
  empty.c->FocusFirstRowIfNone();
  EXPECT_EQ(empty.c->GetFocusedRowIndex(), -1);
}

TEST(Rows, GroupRowsAnswerForTheirGroupingItem) {
  TTeams l;
  TNamedController* c = l.c.get();
  // The groups come in ascending order, blue, green, red, so row 0 is the blue group.
  c->Groups()->ChangeGroupIndex(l.team, 0);
  TcxRowInfo group = c->GetRowInfo(0);
  int item = l.name;
  // item is passed by reference and changed: for a group row it goes in as name and comes back as
  // team, the item the text belongs to. That is why it is set to name again before the next call.
  EXPECT_EQ(c->GetRowDisplayText(group, item), "blue");
  EXPECT_EQ(item, l.team);
  EXPECT_EQ(VarToStr(c->GetRowValue(group, l.name)), "blue");
  c->ChangeFocusedRecordIndex(2);  // Abe: red, expanded
  TcxRowInfo record = c->GetRowInfo(c->GetFocusedRowIndex());
  item = l.name;
  EXPECT_EQ(c->GetRowDisplayText(record, item), "Abe");
  EXPECT_EQ(item, l.name);
  std::vector<int> rows;
  // The callback has no captures, so the vector reaches it through the pointer given last. With
  // false the walk takes in group rows and unselected rows; the selection test passes true.
  c->ForEachRow(
      false, [](void* d, int row, const TcxRowInfo&) { static_cast<std::vector<int>*>(d)->push_back(row); }, &rows);
  EXPECT_EQ(rows.size(), static_cast<size_t>(c->GetRowCount()));
  EXPECT_EQ(c->GetRecordListPosition(5), 5);
}

TEST(Rows, Selection) {
  TTeams l;
  TNamedController* c = l.c.get();
  // Single selection: the focused row only, while it is marked selected.
  EXPECT_EQ(c->GetSelectedCount(), 0);
  c->ChangeFocusedRowIndex(3);
  EXPECT_EQ(c->GetSelectedCount(), 1);
  EXPECT_EQ(c->GetSelectedRowIndex(0), 3);
  c->SetFocusedSelected(false);
  EXPECT_EQ(c->GetSelectedCount(), 0);
  EXPECT_FALSE(c->IsRowSelected(3));
  c->SelectRows(0, 2);  // multi-select only
  EXPECT_EQ(c->GetSelectedCount(), 0);

  c->SetMultiSelect(true);
  EXPECT_EQ(c->GetSelectedCount(), 1);  // the focused row
  c->ClearSelection();
  // The ends may come in either order: 5 and 2 select rows 2 to 5.
  c->SelectRows(5, 2);
  std::vector<int> selected;
  c->ForEachRow(
      true, [](void* d, int row, const TcxRowInfo&) { static_cast<std::vector<int>*>(d)->push_back(row); }, &selected);
  EXPECT_EQ(selected, (std::vector<int>{2, 3, 4, 5}));
  // The argument counts within the selection, not the rows: entry 1 of 2, 3, 4, 5 is row 3.
  EXPECT_TRUE(Hooks::FocusSelectedRow(c, 1));
  EXPECT_EQ(c->GetFocusedRowIndex(), 3);

  c->SetSelectionAnchor(1);
  EXPECT_TRUE(c->HasSelectionAnchor());
  // From anchor 1 to row 2 makes two rows; false drops the four selected before. The next call,
  // with true, keeps those two and adds row 0, which makes 3.
  c->SelectFromAnchor(2, false);
  EXPECT_EQ(c->GetSelectedCount(), 2);
  c->SelectFromAnchor(0, true);
  EXPECT_EQ(c->GetSelectedCount(), 3);
  EXPECT_EQ(ErrorOf([&] { c->SetSelectionAnchor(6); }), "RowIndex out of range");
  c->GetSelection();  // asking for the selection clears the anchor
  EXPECT_FALSE(c->HasSelectionAnchor());
  EXPECT_EQ(c->GetSelectionAnchorRowIndex(), -1);
  c->SelectFromAnchor(5, false);  // no anchor: nothing
  EXPECT_EQ(c->GetSelectedCount(), 3);

  c->SelectAll();
  EXPECT_EQ(c->GetSelectedCount(), 6);
  c->SyncSelectionWithFocus();
  EXPECT_EQ(c->GetSelectedCount(), 1);
  EXPECT_TRUE(c->IsRowSelected(3));
  c->SelectAll();
  c->SelectFocusedRowOnly();
  EXPECT_EQ(c->GetSelectedCount(), 1);
}

TEST(Rows, SortIndexRequests) {
  TTeams l;
  TNamedController* c = l.c.get();
  // Only sorted: -1 is taken as 0, the first sort key.
  c->ChangeSorting(l.team, soAscending);
  // A second sorted item goes behind the first: team has index 0 and name 1, until the next call
  // swaps them.
  c->ChangeSorting(l.name, soDescending);
  c->ChangeSortIndex(l.name, -1);
  EXPECT_EQ(c->GetItemSortIndex(l.name), 0);
  EXPECT_EQ(c->GetItemSortIndex(l.team), 1);
  // Grouped and ascending: -1 clears the sorting, the grouping stays (ascending).
  c->Groups()->ChangeGroupIndex(l.team, 0);
  c->ChangeSortIndex(l.team, -1);
  EXPECT_EQ(c->GetItemSortIndex(l.team), -1);
  EXPECT_EQ(c->GetItemSortOrder(l.team), soAscending);
  EXPECT_EQ(c->Groups()->GetItemGroupIndex(l.team), 0);
  // Neither sorted nor grouped: nothing.
  TTeams m;
  m.c->ChangeSortIndex(m.name, 0);
  EXPECT_EQ(m.c->GetItemSortIndex(m.name), -1);
}

TEST(Rows, IncrementalFilter) {
  TTeams l;
  TNamedController* c = l.c.get();
  // The text must stand at the start of the name and case is ignored, so Dan does not pass. The
  // result is 0 here, with Ann in front, and -1 below, where nothing passes.
  EXPECT_EQ(c->SetIncrementalFilter(l.name, "a"), 0);
  EXPECT_TRUE(c->IsIncrementalFiltering());
  EXPECT_EQ(c->GetFilteredRecordCount(), 3);  // Ann, Abe, ann
  EXPECT_TRUE(c->ChangeIncrementalFilterText("an"));
  EXPECT_FALSE(c->ChangeIncrementalFilterText("an"));
  EXPECT_EQ(c->GetIncrementalFilterText(), "an");
  EXPECT_EQ(c->GetFilteredRecordCount(), 2);
  EXPECT_EQ(c->SetIncrementalFilter(l.name, "zz"), -1);  // no record passes
  EXPECT_EQ(c->GetRowCount(), 0);
  c->ResetIncrementalFilter();
  EXPECT_FALSE(c->IsIncrementalFiltering());
  EXPECT_EQ(c->GetRowCount(), 6);
  EXPECT_FALSE(c->ChangeIncrementalFilterText("x"));  // no item any more
  EXPECT_EQ(ErrorOf([&] { c->SetIncrementalFilter(9, "x"); }), "ItemIndex out of range");
}

TEST(Rows, LocateByText) {
  TTeams l;
  TNamedController* c = l.c.get();
  // Rows are unsorted, so a position and a record index are the same number. The start is looked
  // at first: ann from 0 gives 0, from 1 gives 4. With wrapping, ab backward from 1 tries 1 and 0,
  // then 5, 4, 3 and finds Abe at 2. Starts 6 and -1 lie outside the rows and find nothing, even
  // with wrapping.
  struct Case {
    int start;
    bool forward, wrap, partial;
    const char* text;
    int record;
  } cases[] = {
      {0, true, false, false, "ann", 0},
      {1, true, false, false, "ann", 4},
      {5, true, false, false, "ann", -1},
      {5, true, true, false, "ann", 0},
      {3, false, false, true, "a", 2},
      {1, false, false, true, "ab", -1},
      {1, false, true, true, "ab", 2},
      {0, true, false, true, "", -1},
      {6, true, true, true, "a", -1},
      {-1, true, true, true, "a", -1},
      // Backward from the first position it comes round from the last: before, only the
      // first position was looked at.
      {0, false, true, false, "dan", 5},
      {0, false, false, false, "dan", -1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(c->LocateByText(k.start, l.name, k.forward, k.wrap, k.partial, k.text), k.record)
        << k.start << " " << k.forward << k.wrap << k.partial << " " << k.text;
}

TEST(Rows, Bookmark) {
  TTeams l;
  TNamedController* c = l.c.get();
  EXPECT_FALSE(c->IsBookmarkAvailable());
  c->ChangeFocusedRowIndex(3);
  l.c->TakeLog();
  c->SaveBookmark();
  EXPECT_TRUE(l.Told("Bookmark"));
  c->SaveBookmark();  // the same record: no notice
  EXPECT_FALSE(l.Told("Bookmark"));
  EXPECT_TRUE(c->IsBookmarkRow(3));
  EXPECT_FALSE(c->IsBookmarkRow(2));
  c->GotoFirst();
  c->GotoBookmark();
  EXPECT_EQ(c->GetFocusedRecordIndex(), 3);
  c->ClearBookmark();
  EXPECT_TRUE(l.Told("Bookmark"));
  c->ClearBookmark();
  EXPECT_FALSE(l.Told("Bookmark"));
  // A bookmark the filter hides, or whose record goes, is dropped.
  c->SaveBookmark();
  // The bookmark is on the focused record 3, cid, which does not start with a.
  c->SetIncrementalFilter(l.name, "a");
  EXPECT_FALSE(c->IsBookmarkAvailable());
  c->ResetIncrementalFilter();
  c->ChangeFocusedRowIndex(1);
  c->SaveBookmark();
  c->DeleteRecord(1);
  EXPECT_FALSE(c->IsBookmarkAvailable());
}

namespace {

using TMasterList = cxtest::TMasterOf<TNamedController, TNamedController>;

}  // namespace

TEST(Rows, DetailsOfMasterRecords) {
  // The templates outlive the master, whose relations let them go.
  Owned<TNamedController> p0{TNamedController::New()}, p1{TNamedController::New()};
  Owned<cxtest::TItem> orders(new cxtest::TItem("orders")), notes(new cxtest::TItem("notes"));
  Owned<TMasterList> m{TcxCustomDataController::Create<TMasterList>(nullptr)};
  m->Watch();
  m->AddColumn("name", TcxStringValueType::Class());
  m->Load({{Variant("a")}, {Variant("b")}, {Variant("c")}});
  TcxCustomDataRelation* r0 = m->GetRelations()->Add(orders.get());
  TcxCustomDataRelation* r1 = m->GetRelations()->Add(notes.get());
  EXPECT_EQ(m->GetDetailActiveRelationIndex(0), -1);  // no detail templates yet
  p0->SetMasterRelation(r0, false);
  p1->SetMasterRelation(r1, false);

  Strings events;
  // Asked before a record opens; setting allow to false for record 2 stops it. That request leaves
  // an expanding event without an expanded one.
  m->OnDetailExpanding = [&](TcxCustomDataController*, int r, bool& allow) {
    events.push_back("expanding " + std::to_string(r));
    allow = r != 2;
  };
  m->OnDetailExpanded = [&](TcxCustomDataController*, int r) { events.push_back("expanded " + std::to_string(r)); };
  m->OnDetailCollapsed = [&](TcxCustomDataController*, int r) { events.push_back("collapsed " + std::to_string(r)); };
  m->TakeLog();
  EXPECT_TRUE(m->ChangeDetailExpanding(0, true));
  // False means nothing changed. Record 0 is already open and record 7 does not exist, and neither
  // request reaches the handlers.
  EXPECT_FALSE(m->ChangeDetailExpanding(0, true));  // already
  EXPECT_FALSE(m->ChangeDetailExpanding(2, true));  // vetoed
  EXPECT_FALSE(m->ChangeDetailExpanding(7, true));
  EXPECT_TRUE(m->ChangeDetailExpanding(1, true));
  EXPECT_TRUE(m->GetDetailExpanding(0));
  EXPECT_FALSE(m->GetDetailExpanding(2));
  EXPECT_EQ(events, (Strings{"expanding 0", "expanded 0", "expanding 2", "expanding 1", "expanded 1"}));
  EXPECT_EQ(m->TakeLog(), (Strings{"Layout", "Layout"}));

  EXPECT_EQ(m->GetDetailActiveRelationIndex(0), 0);
  m->ChangeDetailActiveRelationIndex(0, 1);
  EXPECT_EQ(m->GetDetailActiveRelationIndex(0), 1);
  TcxCustomDataController* d = m->GetDetailDataControllerOf(0, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(m->HasDetailLinkObject(0, 1));
  EXPECT_FALSE(m->HasDetailLinkObject(0, 0));
  // Called for its effect, the result is not used: record 2 gets a detail though it could not be
  // expanded, and the walk below finds two.
  m->GetDetailDataControllerOf(2, 1);
  std::vector<TcxCustomDataController*> seen;
  m->ForEachDetail(
      r1,
      [](void* s, TcxCustomDataController* c) { static_cast<std::vector<TcxCustomDataController*>*>(s)->push_back(c); },
      &seen);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.front(), d);
  m->ClearDetailLinkObject(0, 1);
  EXPECT_FALSE(m->HasDetailLinkObject(0, 1));

  // Collapsing every detail tells no one.
  events.clear();
  m->TakeLog();
  m->CollapseDetails();
  EXPECT_FALSE(m->GetDetailExpanding(0));
  EXPECT_FALSE(m->GetDetailExpanding(1));
  EXPECT_FALSE(m->HasDetailLinkObject(2, -1));
  EXPECT_EQ(events, Strings{});
  EXPECT_EQ(m->TakeLog(), Strings{"Layout"});
}
