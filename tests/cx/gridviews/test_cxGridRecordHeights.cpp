// A table view over records whose content asks for different heights (a memo column with
// one line in some records, three in others): reaching the last record, and paging from
// it, leave the last record last with the view filled from the bottom.
#include "tests/cx/gridviews/dbtableview_fixture.h"

#include "cx/editors/text/cxMemo.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tabletest {
namespace {

// Each record as tall as its content.
class TUnevenDBView : public TDBTableView {
  BRI_CLASS(TUnevenDBView, TDBTableView)
 public:
  explicit TUnevenDBView(TComponent* AOwner) : TDBTableView(AOwner) {}
  bool IsEqualHeightRecords() override { return false; }
};

constexpr TColor kContent = 0x00C0F0F0;    // light yellow
constexpr TColor kSelection = 0x00A06020;  // dark blue

class RecordHeights : public TDBTableViewTest {
 protected:
  // A view of ARecords records whose names, a memo column, hold three lines in every third
  // record (ids 3, 6, ...).
  void OpenMemos(bool AUneven, int ARecords) {
    if (AUneven) Open<TUnevenDBView>(ARecords);
    else Open(ARecords);
    dbView->GetItem(1)->SetPropertiesClass(TcxMemoProperties::StaticClass());
    dbView->TableStyles()->SetContent(ColorStyle(kContent));
    dbView->TableStyles()->SetSelection(ColorStyle(kSelection));
    TDataSet* ds = DataSet();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
      if (ds->FieldByName("id")->AsInteger() % 3 == 0) {
        ds->Edit();
        ds->FieldByName("name")->SetAsString("第一行\r\n第二行\r\n第三行");
        ds->Post();
      }
    ds->First();
    ds->EnableControls();
    Pump();
  }
  TcxCustomGridTableController* Controller() { return dbView->GetTableController(); }
  TcxCustomGridRecordsViewInfo* Records() { return Controller()->GetViewInfo()->RecordsViewInfo(); }
  int Height(int ARecord) { return Records()->GetRecordHeight(ARecord); }
  // The grid resized so that its records area is AArea pixels high.
  void SetAreaHeight(int AArea) {
    const int outside = grid->Height() - Records()->Bounds().Height();
    grid->SetHeight(AArea + outside);
    Pump();
    Controller()->GetViewInfo()->MainCalculateInSite();
    Pump();
  }

  // The focused record is the last, shown last, and no record above the top would fit too.
  void ExpectLastAtTheBottom() {
    const int count = dbView->GetTableViewData()->GetRecordCount();
    const int top = Controller()->TopRecordIndex();
    const int shown = Controller()->GetViewInfo()->GetVisibleRecordCount();
    ASSERT_GT(count, 0);
    EXPECT_EQ(FocusedId(), count) << "the last record has the focus";
    EXPECT_EQ(top + shown, count) << "the last record is the last one shown";
    int used = 0;
    for (int i = top; i < count; ++i) used += Height(i);
    if (top > 0) {
      EXPECT_GT(used + Height(top - 1), Records()->Bounds().Height())
          << "top " << top << ": the record above would fit as well";
    }
  }
};

using TWay = std::pair<const char*, std::function<void()>>;

// Before: with a memo column the one height of the records was measured on the record at
// the top, so the pages counted at one top did not fit at the next: Ctrl+End showed the
// last record alone at the top of an otherwise empty view, and PgDn from it moved up.
TEST_F(RecordHeights, CtrlEndShowsTheLastRecordAtTheBottomOfAFullView) {
  OpenMemos(false, 20);
  SetAreaHeight(Height(0) * 3 + Height(0) / 2);
  KeyWith(VK_CONTROL, VK_END);
  Pump();
  ExpectLastAtTheBottom();
  EXPECT_EQ(Controller()->GetViewInfo()->GetVisibleRecordCount(), 3);
  Key(VK_NEXT);
  Pump();
  EXPECT_EQ(FocusedId(), 20);
  EXPECT_EQ(Controller()->TopRecordIndex(), 17);
}

// Every way to the last record and both paging keys from it, for records of one height
// and of their own heights, at areas that fit about one, two and several records, over
// data sets from empty to a few pages.
TEST_F(RecordHeights, TheLastRecordStaysLastFilledFromTheBottom) {
  const TWay ways[] = {
      {"Ctrl+End", [] { KeyWith(VK_CONTROL, VK_END); }},
      {"the controller's GoToLast", [this] { Controller()->GoToLast(false); }},
      {"the data controller's GotoLast", [this] { dbView->Data()->GotoLast(); }},
      {"the data set's Last", [this] { DataSet()->Last(); }},
      {"a Locate of the last", [this] { DataSet()->Locate("id", Variant(DataSet()->RecordCount()), {}); }},
  };
  for (bool uneven : {false, true})
    for (int records : {0, 1, 2, 3, 8, 20})
      for (int fit : {1, 2, 6})
        for (const TWay& way : ways) {
          SCOPED_TRACE(std::string(uneven ? "own heights" : "one height") + ", " + std::to_string(records) +
                       " records, an area for " + std::to_string(fit) + ", " + way.first);
          if (dbView) {
            TearDown();
            SetUp();
          }
          OpenMemos(uneven, records);
          // Three-line records are the tallest: the area fits that many of them.
          const int tall = records >= 3 ? Height(2) : Height(0);
          SetAreaHeight(tall * fit + 2);
          way.second();
          Pump();
          EXPECT_TRUE(errors.empty());
          if (records == 0) {
            EXPECT_EQ(FocusedId(), -1);
            continue;
          }
          ExpectLastAtTheBottom();
          const int top = Controller()->TopRecordIndex();
          Key(VK_NEXT);
          Pump();
          EXPECT_EQ(FocusedId(), records) << "PgDn on the last record keeps it";
          EXPECT_EQ(Controller()->TopRecordIndex(), top);
          Key(VK_PRIOR);
          Pump();
          const int newTop = Controller()->TopRecordIndex();
          EXPECT_EQ(FocusedId(), newTop + 1) << "PgUp focuses the top record";
          EXPECT_LE(newTop, top);
          if (top == records - 1 && top > 0) {
            EXPECT_LT(newTop, top) << "from the top record PgUp scrolls";
          }
          Key(VK_NEXT);
          Pump();
          EXPECT_EQ(FocusedId(), Controller()->TopRecordIndex() + Controller()->GetViewInfo()->GetVisibleRecordCount())
              << "PgDn focuses the last record shown";
          KeyWith(VK_CONTROL, VK_END);
          Pump();
          ExpectLastAtTheBottom();
          if (HasFatalFailure()) return;
        }
}

TEST_F(RecordHeights, TheLastRecordIsPaintedAtTheBottomUnderTheRecordsBeforeIt) {
  OpenMemos(false, 20);
  SetAreaHeight(Height(0) * 4 + 2);
  KeyWith(VK_CONTROL, VK_END);
  Pump();
  const TRect area = Records()->Bounds();
  // In the last column: the focused cell itself keeps the content colours.
  auto at = [&](int Y) { return dbView->GetSite()->ClientToScreen(TPoint(area.Right - 4, Y)); };
  const int rowHeight = Height(0);
  const TPoint first = at(area.Top + rowHeight / 2), last = at(area.Top + rowHeight * 3 + rowHeight / 2);
  testsupport::TScreenShot shot = testsupport::ShotWhen([&](const testsupport::TScreenShot& s) {
    return s.At(last.X, last.Y) == ColorToRGB(kSelection) && s.At(first.X, first.Y) == ColorToRGB(kContent);
  });
  EXPECT_EQ(shot.At(last.X, last.Y), ColorToRGB(kSelection)) << "the focused last record in the fourth row";
  EXPECT_EQ(shot.At(first.X, first.Y), ColorToRGB(kContent)) << "a record above it in the first row";
}

}  // namespace
}  // namespace tabletest
