// A table view with a filter and a sort of its own over a data set that the caller's code
// moves and writes: the data set stays on the record the caller went to, a write lands in
// that record, and the view focuses its row, or no row while its filter hides the record.
#include "tests/cx/gridviews/dbtableview_fixture.h"

#include "cx/gridviews/cxGridPopups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tabletest {
namespace {

const char* const kBookNames[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十", "郑一", "冯二"};
constexpr int kBookSize = 10;
// A name every filter of these tests hides, and the one a caller's write gives.
const char* const kHidden = "隐藏";
const char* const kWritten = "写入";

// The filter the view has when the caller moves: none; one that hides ids 8 to 10 and the
// hidden name; one that hid nothing when it was applied (ids 80 to 100); one that first
// hid ids 1 to 4 and was then changed to the first; the first, cleared.
enum TViewFilter { kNone, kHidesTarget, kHidNothing, kChanged, kCleared };
const char* const kViewFilterNames[] = {"no filter", "a filter hiding the target", "a filter that hid nothing",
                                        "a changed filter", "a cleared filter"};
// How the filter came: criteria in code; the filter builder's apply; the filter box (its
// activate button, its recent filters, its close button).
enum TFilterWay { kInCode, kByBuilder, kByBox };
const char* const kFilterWayNames[] = {"in code", "by the filter builder", "by the filter box"};
// Sorted by id descending (as a restored layout sorts) before the filter came, or after.
enum TViewSort { kUnsorted, kSortedBefore, kSortedAfter };
const char* const kViewSortNames[] = {"unsorted", "sorted before the filter", "sorted after it"};

class ViewFilterMoves : public TDBTableViewTest {
 protected:
  struct TBookRecord {
    int Id;
    std::string Name;
  };

  // The book of ten, named, with the data set on AFrom (an id).
  void OpenBook(int AFrom, bool AKeyed = true) {
    Open(kBookSize, 400, 300);
    if (!AKeyed) dbView->Data()->SetKeyFieldNames("");
    TDataSet* ds = DataSet();
    ds->DisableControls();
    for (int i = 0; i < kBookSize; ++i) {
      ds->SetRecNo(i + 1);
      ds->Edit();
      ds->FieldByName("name")->SetAsString(kBookNames[i]);
      ds->Post();
    }
    ds->SetRecNo(kBookSize);
    bookmark = ds->Bookmark();
    ds->SetRecNo(AFrom);
    ds->EnableControls();
    Pump();
    for (int i = 0; i < kBookSize; ++i) book.push_back({i + 1, kBookNames[i]});
  }

  // The conditions of a filter: ids outside ALow..AHigh and a name other than the hidden
  // one; with AHigh 0, ids from ALow on.
  void Conditions(TcxFilterCriteria* AFilter, int ALow, int AHigh) {
    TcxCustomGridTableItem* id = dbView->GetItem(0);
    if (AHigh == 0) {
      AFilter->Root()->AddItem(id, foGreaterEqual, Variant(ALow), IntToStr(ALow));
      return;
    }
    AFilter->Root()->AddItem(id, foNotBetween, VarArrayOf({Variant(ALow), Variant(AHigh)}),
                             IntToStr(ALow) + ";" + IntToStr(AHigh));
    AFilter->Root()->AddItem(dbView->GetItem(1), foNotEqual, Variant(kHidden), kHidden);
  }
  bool Passes(const TBookRecord& ARecord) const {
    if (ARecord.Name == kHidden && low > 0 && high > 0) return false;
    if (high == 0) return low == 0 || ARecord.Id >= low;
    return ARecord.Id < low || ARecord.Id > high;
  }

  TcxDataFilterCriteria* Filter() { return dbView->Data()->Filter(); }
  TcxGridFilterViewInfo* Box() { return dbView->GetTableController()->GetViewInfo()->FilterViewInfo(); }
  enum { kCloseButton, kActivateButton };
  void ClickBoxButton(int AIndex) {
    Pump();
    const TRect r = Box()->ButtonsViewInfo()->GetItem(AIndex)->Bounds();
    Click(dbView->GetSite()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    Pump();
  }

  // The filter ALow..AHigh given the view the way AWay says.
  void Apply(TFilterWay AWay, int ALow, int AHigh) {
    low = ALow;
    high = AHigh;
    if (AWay == kInCode) {
      Filter()->BeginUpdate();
      Filter()->Root()->ClearItems();
      Conditions(Filter(), ALow, AHigh);
      Filter()->SetActive(true);
      Filter()->EndUpdate();
    } else if (AWay == kByBuilder) {
      // What the builder's rows make, applied as its dialog applies them.
      TcxDataFilterCriteria* built = dbView->Data()->CreateFilterCriteria();
      Conditions(built, ALow, AHigh);
      ApplyByFilterBuilder(dbView, form, built);
    } else if (Filter()->IsEmpty()) {
      // Criteria switched off come into force by the box's activate button.
      Filter()->BeginUpdate();
      Conditions(Filter(), ALow, AHigh);
      Filter()->SetActive(false);
      Filter()->EndUpdate();
      ClickBoxButton(kActivateButton);
    } else {
      // Another filter is in force: the box offers this one among its recent filters.
      TcxDataFilterCriteria* wanted = dbView->Data()->CreateFilterCriteria();
      Conditions(wanted, ALow, AHigh);
      dbView->Filtering()->AddFilterToMRU(wanted);
      Script({[&] {
        TcxGridFilterMRUItemsPopup* popup = dbView->GetTableController()->GetFilterMRUItemsPopup();
        popup->ListBox()->ItemSelected(0);
      }});
      Pump();
      const TRect text = Box()->GetTextBounds();
      Click(dbView->GetSite()->ClientToScreen(TPoint((text.Left + text.Right) / 2, (text.Top + text.Bottom) / 2)));
      Pump();
    }
    ASSERT_TRUE(Filter()->Active());
    ASSERT_FALSE(Filter()->IsEmpty());
  }
  void Clear(TFilterWay AWay) {
    low = high = 0;
    if (AWay == kInCode) {
      Filter()->Clear();
    } else if (AWay == kByBuilder) {
      ApplyByFilterBuilder(dbView, form, dbView->Data()->CreateFilterCriteria());
    } else {
      ClickBoxButton(kCloseButton);
    }
    ASSERT_TRUE(Filter()->IsEmpty());
  }
  void Sort() { dbView->GetItem(0)->SetSortOrder(soDescending); }

  // The view as it must stand: the records its filter shows, in its order, and its focus
  // on the data set's record, or on none when that is hidden.
  void ExpectView(bool ASorted) {
    Pump();
    std::vector<int> shown;
    for (const TBookRecord& r : book)
      if (Passes(r)) shown.push_back(r.Id);
    if (ASorted) std::sort(shown.rbegin(), shown.rend());
    EXPECT_EQ(ShownIds(), shown);
    const int at = DataSet()->FieldByName("id")->AsInteger();
    const bool hidden = std::find(shown.begin(), shown.end(), at) == shown.end();
    EXPECT_EQ(FocusedId(), hidden ? -1 : at) << "the data set is on id " << at;
  }
  TBookRecord* Record(int AId) {
    for (TBookRecord& r : book)
      if (r.Id == AId) return &r;
    return nullptr;
  }
  std::vector<std::string> Expected() const {
    std::vector<std::string> out;
    for (const TBookRecord& r : book) out.push_back(std::to_string(r.Id) + ":" + r.Name);
    return out;
  }

  // A caller's move from id 7, on the data set and on the book; answers the id the data
  // set must stand on afterwards.
  enum TMove {
    kLocateHidden,
    kLocateShown,
    kRecNo,
    kGotoBookmark,
    kLast,
    kFirst,
    kNext,
    kPriorFromLast,
    kThereAndBack,
    kPostHidden,
    kInsert,
    kInsertOnHidden,
    kAppend,
    kDelete,
    kMoveCount
  };
  static const char* MoveName(int AMove) {
    static const char* const names[] = {"Locate of a hidden record",
                                        "Locate of a shown record",
                                        "RecNo :=",
                                        "GotoBookmark",
                                        "Last",
                                        "First",
                                        "Next",
                                        "Last and Prior",
                                        "Next, Next, Prior, Prior",
                                        "a post the filter then hides",
                                        "Insert",
                                        "Insert on a hidden record",
                                        "Append",
                                        "Delete"};
    return names[AMove];
  }
  int Move(int AMove) {
    TDataSet* ds = DataSet();
    // The new record, given its values, shows where the data set put it (in a sorted view
    // it keeps a place of its own while it is edited), then is posted.
    auto newRecord = [&](int AId, const char* AName, size_t APlace) {
      ds->FieldByName("id")->SetAsInteger(AId);
      ds->FieldByName("name")->SetAsString(AName);
      book.insert(book.begin() + static_cast<std::ptrdiff_t>(APlace), {AId, AName});
      if (!sortedView) {
        std::vector<int> shown;
        for (const TBookRecord& r : book)
          if (Passes(r) || r.Id == AId) shown.push_back(r.Id);
        Pump();
        EXPECT_EQ(ShownIds(), shown) << "while the new record is open";
      }
      ds->Post();
    };
    switch (AMove) {
      case kLocateHidden: EXPECT_TRUE(ds->Locate("id", Variant(8), {})); return 8;
      case kLocateShown: EXPECT_TRUE(ds->Locate("id", Variant(2), {})); return 2;
      case kRecNo: ds->SetRecNo(9); return 9;
      case kGotoBookmark: ds->GotoBookmark(bookmark); return 10;
      case kLast: ds->Last(); return 10;
      case kFirst: ds->First(); return 1;
      case kNext: ds->Next(); return 8;
      case kPriorFromLast:
        ds->Last();
        ds->Prior();
        return 9;
      case kThereAndBack:
        ds->Next();
        ds->Next();
        ds->Prior();
        ds->Prior();
        return 7;
      case kPostHidden:
        ds->Edit();
        ds->FieldByName("name")->SetAsString(kHidden);
        ds->Post();
        Record(7)->Name = kHidden;
        return 7;
      case kInsert:
        ds->Insert();
        newRecord(11, "新人", 6);
        return 11;
      case kInsertOnHidden:
        ds->SetRecNo(9);
        ds->Insert();
        newRecord(13, "新人", 8);
        return 13;
      case kAppend:
        ds->Append();
        newRecord(12, kHidden, book.size());
        return 12;
      case kDelete:
        ds->Delete();
        book.erase(book.begin() + 6);
        return 8;
      default: return 0;
    }
  }

  TBookmarkStr bookmark;          // of id 10, kept before the view's filter came
  std::vector<TBookRecord> book;  // the data set's records, in its order
  bool sortedView = false;        // the moves test's view is sorted
  int low = 0, high = 0;          // the filter in force, as Conditions takes it
};

class ViewFilterMovesByWay : public ViewFilterMoves, public ::testing::WithParamInterface<TFilterWay> {};

// Before: with its own filter and sorted after it, the view took the caller's Locate of a
// hidden record for a filter change: the data set went to the view's first row, and the
// caller's Post wrote into that record; a filter that hid nothing did so on the next post
// it hid, and with no row focused a new filter moved the data set.
TEST_P(ViewFilterMovesByWay, TheCallersMovesAndWritesStayTheCallers) {
  const TFilterWay way = GetParam();
  for (int filter = kNone; filter <= kCleared; ++filter)
    for (int sort = kUnsorted; sort <= kSortedAfter; ++sort)
      for (int move = 0; move < kMoveCount; ++move) {
        if (filter == kNone && way != kInCode) continue;
        SCOPED_TRACE(std::string(kViewFilterNames[filter]) + " " + kFilterWayNames[way] + ", " + kViewSortNames[sort] +
                     ": " + MoveName(move));
        TearDown();
        SetUp();
        book.clear();
        low = high = 0;
        sortedView = sort != kUnsorted;
        OpenBook(7);
        if (sort == kSortedBefore) Sort();
        switch (filter) {
          case kHidesTarget: Apply(way, 8, 10); break;
          case kHidNothing: Apply(way, 80, 100); break;
          case kChanged:
            Apply(way, 5, 0);
            ASSERT_EQ(DataSet()->FieldByName("id")->AsInteger(), 7);
            Apply(way, 8, 10);
            break;
          case kCleared:
            Apply(way, 8, 10);
            Clear(way);
            break;
          default: break;
        }
        if (HasFatalFailure()) return;
        if (sort == kSortedAfter) Sort();
        ASSERT_EQ(DataSet()->FieldByName("id")->AsInteger(), 7);
        ExpectView(sort != kUnsorted);
        const int target = Move(move);
        EXPECT_EQ(DataSet()->FieldByName("id")->AsInteger(), target);
        ExpectView(sort != kUnsorted);
        DataSet()->Edit();
        DataSet()->FieldByName("name")->SetAsString(kWritten);
        DataSet()->Post();
        Record(target)->Name = kWritten;
        EXPECT_EQ(DataSet()->FieldByName("id")->AsInteger(), target);
        EXPECT_EQ(Stored(), Expected()) << "the write lands in the record the caller moved to";
        ExpectView(sort != kUnsorted);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? AnsiString() : errors.front());
        if (HasFailure()) return;
      }
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewFilterMovesByWay, ::testing::Values(kInCode, kByBuilder, kByBox));

// Before: after the view's filter was cleared or changed, no row was focused though the
// data set's record showed again; with no row focused a new filter moved the data set to
// the view's first record; and the first press on a row could find no row to leave.
TEST_F(ViewFilterMoves, TheFocusFollowsTheDataSetsRecordThroughFilterChanges) {
  enum TChange { kShowsItAgain, kStillHidesIt, kClearsIt, kHidesTheFocusedRecord, kPressOnARow };
  const char* const changes[] = {"a change that shows the record again", "a change that still hides it",
                                 "the filter cleared", "a change that hides the focused record", "a press on a row"};
  for (int change = kShowsItAgain; change <= kPressOnARow; ++change)
    for (int way = kInCode; way <= kByBox; ++way)
      for (bool sorted : {false, true})
        for (bool keyed : {true, false})
          for (int row = 0; row < (change == kPressOnARow ? 7 : 1); ++row) {
            SCOPED_TRACE(std::string(changes[change]) + " " + kFilterWayNames[way] + (sorted ? ", sorted" : "") +
                         (keyed ? ", keyed" : ", no keys") +
                         (change == kPressOnARow ? ", row " + std::to_string(row) : ""));
            TearDown();
            SetUp();
            book.clear();
            OpenBook(7, keyed);
            if (sorted) Sort();
            Apply(static_cast<TFilterWay>(way), 8, 10);
            if (HasFatalFailure()) return;
            // The caller takes the data set to a record the filter hides: no row is focused.
            if (change != kHidesTheFocusedRecord) DataSet()->Locate("id", Variant(8), {});
            ExpectView(sorted);
            switch (change) {
              case kShowsItAgain: Apply(static_cast<TFilterWay>(way), 5, 0); break;
              case kStillHidesIt: Apply(static_cast<TFilterWay>(way), 6, 9); break;
              case kClearsIt: Clear(static_cast<TFilterWay>(way)); break;
              case kHidesTheFocusedRecord: {
                Apply(static_cast<TFilterWay>(way), 6, 9);
                // The focused record hidden, row 0 takes its place and the data set follows.
                const int first = sorted ? 10 : 1;
                EXPECT_EQ(FocusedId(), first);
                EXPECT_EQ(DataSet()->FieldByName("id")->AsInteger(), first);
                break;
              }
              case kPressOnARow: {
                TcxCustomGridRecord* record = dbView->GetTableViewData()->GetRecord(row);
                const TRect r = dbView->GetTableController()
                                    ->GetViewInfo()
                                    ->RecordsViewInfo()
                                    ->FindCell(record, dbView->GetItem(0))
                                    ->Bounds();
                const int id = ShownIds()[static_cast<size_t>(row)];
                Click(dbView->GetSite()->ClientToScreen(TPoint(r.Left + 6, (r.Top + r.Bottom) / 2)));
                Pump();
                EXPECT_EQ(DataSet()->FieldByName("id")->AsInteger(), id);
                break;
              }
              default: break;
            }
            if (HasFatalFailure()) return;
            if (change == kShowsItAgain || change == kStillHidesIt || change == kClearsIt) {
              EXPECT_EQ(DataSet()->FieldByName("id")->AsInteger(), 8) << "the data set stays where the caller left it";
            }
            ExpectView(sorted);
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? AnsiString() : errors.front());
            if (HasFailure()) return;
          }
}

}  // namespace
}  // namespace tabletest
