// Every indexed accessor of the base grid and its toolkit called with -1, its count and
// one past: the list index error, the grid's own error, or the answer its contract gives.
#include "grid/base/bmlist.h"
#include "grid/base/dbsumlist.h"
#include "grid/base/editbuttons.h"
#include "grid/base/popuplists.h"
#include "platform/core/owned.h"
#include "tests/grid/base/grid_fixture.h"
#include "tests/support/indexes.h"

namespace gridtest {
namespace {

using testsupport::CheckOutsideIndexes;
using testsupport::RaisedAt;

class GridIndexes : public GridTest {};

// The cached grid lines' batches were read past the ones in use.
TEST_F(GridIndexes, EveryAccessorRefusesAnIndexOutsideItsList) {
  NewGrid(300, 200, [](TTestGrid* g) {
    g->SetColCount(4);
    g->SetRowCount(5);
  });
  grid->SetColWidths(1, 80);
  grid->SetRowHeights(1, 30);
  grid->SetTabStops(1, false);
  grid->Repaint();
  Pump();
  TGridLinesCacheEh* lines = grid->LinesCache();
  TOwned<TBMListEh> bookmarks(new TBMListEh);
  bookmarks->AppendBookmark("a");
  TOwned<TEditButtonsEh> buttons(new TEditButtonsEh(nullptr, TEditButtonEh::StaticClass()));
  buttons->Add();
  TOwned<TDBSumListProducer> sums(new TDBSumListProducer(form));
  auto* list = new TPopupListboxEh(form);
  list->SetParent(form);
  list->SetUseItemObjects(true);
  list->Items()->Add("one");
  TOwned<TSpecRowEh> specRow(new TSpecRowEh(nullptr));
  specRow->SetCellsText("x;y");

  auto cols = [&] { return grid->ColCount(); };
  auto rows = [&] { return grid->RowCount(); };
  // The grid's own error for a width, height or tab stop set outside its lines.
  auto gridError = [](const std::function<void(int)>& ACall) {
    return [=](int i) { EXPECT_EQ(RaisedAt<EInvalidGridOperationEh>(ACall, i), "Grid index out of range"); };
  };

  CheckOutsideIndexes({
      {"lines cache Items", [&] { return lines->Count(); }, [&](int i) { lines->Items(i); }},
      // A line outside the grid has the default extent; a tab stop there is on.
      {"grid ColWidths", cols, nullptr, [&](int i) { EXPECT_EQ(grid->ColWidths(i), grid->DefaultColWidth()); }},
      {"grid RowHeights", rows, nullptr, [&](int i) { EXPECT_EQ(grid->RowHeights(i), grid->DefaultRowHeight()); }},
      {"grid TabStops", cols, nullptr, [&](int i) { EXPECT_TRUE(grid->TabStops(i)); }},
      {"grid SetColWidths", cols, nullptr, gridError([&](int i) { grid->SetColWidths(i, 10); })},
      {"grid SetRowHeights", rows, nullptr, gridError([&](int i) { grid->SetRowHeights(i, 10); })},
      {"grid SetTabStops", cols, nullptr, gridError([&](int i) { grid->SetTabStops(i, false); })},
      {"bookmarks BookmarkAt", [&] { return bookmarks->Count(); }, [&](int i) { bookmarks->BookmarkAt(i); }, {}, true},
      {"bookmarks DeleteBookmark",
       [&] { return bookmarks->Count(); },
       [&](int i) { bookmarks->DeleteBookmark(i); },
       {},
       true},
      {"edit buttons Items", [&] { return buttons->Count(); }, [&](int i) { buttons->Items(i); }},
      {"edit buttons ButtonAt", [&] { return buttons->Count(); }, [&](int i) { buttons->ButtonAt(i); }},
      {"sums Items", [&] { return sums->SumCollection()->Count(); }, [&](int i) { sums->SumCollection()->Items(i); }},
      // The list's objects and a special row's cells answer none outside them.
      {"popup list ItemObject", [&] { return list->Items()->Count(); }, nullptr,
       [&](int i) { EXPECT_EQ(list->ItemObject(i), nullptr); }},
      {"special row CellTextByIndex", [&] { return specRow->CellCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(specRow->CellTextByIndex(i), ""); }},
  });
}

}  // namespace
}  // namespace gridtest
