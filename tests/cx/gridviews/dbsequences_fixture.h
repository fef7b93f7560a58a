// The table views of the sequences hosts: a view of every field of the sequences' data set
// over its source, in a grid of its own, read back as the values of its records.
#pragma once

#include "tests/cx/gridviews/dbtableview_fixture.h"
#include "tests/support/sequences/datasetsubject.h"

#include <string>
#include <vector>

namespace tabletest {

using TSeqRows = std::vector<std::vector<Variant>>;

// A view of every field of AData over ASource, in a grid on AForm at ABounds. Clicks focus
// records; no editor opens on the data set.
inline TDBTableView* NewSeqView(TComponent* AOwner, TForm* AForm, testsupport::TSeqData AData, TDataSource* ASource,
                                const TRect& ABounds) {
  auto* view = new TDBTableView(AOwner);
  for (const testsupport::TSeqField& f : testsupport::SeqFields(AData)) {
    TTestItem* item = view->Add(f.Name);
    view->Data()->ChangeFieldName(item->Index(), f.Name);
  }
  view->TableOptionsData()->SetEditing(false);
  view->Data()->SetDataSource(ASource);
  auto* grid = new TcxGrid(AForm);
  grid->SetParent(AForm);
  grid->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  auto* level = new TcxGridLevel(AForm);
  grid->Levels()->AddLevel(level);
  level->SetGridView(view);
  return view;
}

// The values of each record the view shows, in its order.
inline TSeqRows SeqViewRecords(TDBTableView* AView) {
  TSeqRows rows;
  TcxCustomGridTableViewData* data = AView->GetTableViewData();
  for (int i = 0; i < data->GetRecordCount(); ++i) {
    std::vector<Variant> values;
    for (int item = 0; item < AView->GetItemCount(); ++item) values.push_back(data->GetRecord(i)->GetValue(item));
    rows.push_back(std::move(values));
  }
  return rows;
}

inline int SeqViewFocusedIndex(TDBTableView* AView) {
  TcxCustomGridRecord* focused = AView->GetTableController()->GetFocusedRecord();
  return focused ? focused->Index : -1;
}

// The first value of ARows that differs from the row of AWant it stands for (AWant[AFrom +
// r] for row r), as " (row r's field: expected x, found y)"; empty when none does.
inline std::string FirstDifferentValue(const TSeqRows& ARows, const TSeqRows& AWant, size_t AFrom,
                                       testsupport::TSeqData AData) {
  for (size_t r = 0; r < ARows.size(); ++r)
    for (size_t f = 0; f < ARows[r].size(); ++f) {
      const Variant& expected = AWant[AFrom + r][f];
      if (!testsupport::SameSeqValue(ARows[r][f], expected))
        return " (row " + std::to_string(r) + "'s " + std::string(testsupport::SeqFields(AData)[f].Name) +
               ": expected " + testsupport::SeqValueText(expected) + ", found " +
               testsupport::SeqValueText(ARows[r][f]) + ")";
    }
  return {};
}

// Painted as the user sees it.
inline void PaintSeqView(TDBTableView* AView) {
  TWinControl* site = AView->GetSite();
  InvalidateRect(site->Handle(), nullptr, TRUE);
  UpdateWindow(site->Handle());
}

}  // namespace tabletest
