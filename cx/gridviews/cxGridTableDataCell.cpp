// The cells of a record: the table cell with its cached selection and the data cell that
// shows an item's value through the item's editor view info.
#include "cx/gridviews/cxGridCustomTableView.h"

namespace {

class TcxGridTableDataCellPainter : public TcxCustomGridCellPainter {
  BRI_CLASS(TcxGridTableDataCellPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;

 protected:
  void DrawContent() override {
    auto* cell = static_cast<TcxGridTableDataCellViewInfo*>(ViewInfo());
    if (TcxCustomEditViewInfo* edit = cell->EditViewInfo()) edit->Paint(Canvas());
  }
};

}  // namespace

// ---------------------------------------------------------------------------------
// Table cell

TcxGridTableCellViewInfo::TcxGridTableCellViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo,
                                                   TcxCustomGridRecord* ARecord)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo), tableViewInfo_(AGridViewInfo), record_(ARecord) {}

void TcxGridTableCellViewInfo::Calculate(int ALeftBound, int ATopBound, int AWidth, int AHeight) {
  selectedCalculated_ = false;
  TcxCustomGridViewCellViewInfo::Calculate(ALeftBound, ATopBound, AWidth, AHeight);
}

TClass TcxGridTableCellViewInfo::GetHitTestClass() { return TcxGridRecordHitTest::StaticClass(); }

void TcxGridTableCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
  static_cast<TcxGridRecordHitTest*>(AHitTest)->SetGridRecord(record_);
}

bool TcxGridTableCellViewInfo::CalculateSelected() {
  return tableViewInfo_->GetGridView()->DrawCellSelected(record_, nullptr, this, true);
}

bool TcxGridTableCellViewInfo::GetSelected() {
  if (!selectedCalculated_) {
    selected_ = CalculateSelected();
    selectedCalculated_ = true;
  }
  return selected_;
}

// ---------------------------------------------------------------------------------
// Data cell

TcxGridTableDataCellViewInfo::TcxGridTableDataCellViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo,
                                                           TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem)
    : TcxGridTableCellViewInfo(AGridViewInfo, ARecord), item_(AItem) {
  item_->AddCellViewInfo(this);
  properties_ = item_->GetPropertiesForRecord(ARecord);
  if (properties_) editViewInfo_ = As<TcxCustomEditViewInfo>(properties_->GetViewInfoClass()->NewInstance(nullptr));
}

TcxGridTableDataCellViewInfo::~TcxGridTableDataCellViewInfo() {
  if (item_) item_->RemoveCellViewInfo(this);
  FreeAndNil(editViewInfo_);
}

void TcxGridTableDataCellViewInfo::ItemGone() {
  item_ = nullptr;
  properties_ = nullptr;
  FreeAndNil(editViewInfo_);
}

TClass TcxGridTableDataCellViewInfo::GetHitTestClass() { return TcxGridRecordCellHitTest::StaticClass(); }

void TcxGridTableDataCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
  TcxGridTableCellViewInfo::InitHitTest(AHitTest);
  static_cast<TcxGridRecordCellHitTest*>(AHitTest)->Item = item_;
}

bool TcxGridTableDataCellViewInfo::GetMultiLine() { return item_ && item_->GetCellMultiLine(); }

bool TcxGridTableDataCellViewInfo::GetShowEndEllipsis() {
  return TableViewInfo()->GetGridView()->TableOptionsView()->CellEndEllipsis();
}

int TcxGridTableDataCellViewInfo::GetMaxLineCount() {
  return TableViewInfo()->GetGridView()->TableOptionsView()->CellTextMaxLineCount();
}

AnsiString TcxGridTableDataCellViewInfo::GetText() {
  if (!item_) return AnsiString();
  Variant value;
  GetDisplayValue(value);
  return VarIsNull(value) ? AnsiString() : VarToStr(value);
}

bool TcxGridTableDataCellViewInfo::CalculateSelected() {
  if (!item_) return false;
  return TableViewInfo()->GetGridView()->DrawCellSelected(GridRecord(), item_, this, true);
}

void TcxGridTableDataCellViewInfo::GetValue(Variant& AValue) {
  AValue = item_ ? GridRecord()->GetValue(item_->Index()) : Variant();
}

void TcxGridTableDataCellViewInfo::GetDisplayValue(Variant& AValue) {
  if (properties_ && properties_->HasTextualValue(false)) AValue = Variant(GridRecord()->GetDisplayText(item_->Index()));
  else GetValue(AValue);
}

bool TcxGridTableDataCellViewInfo::IsFocusedCell() {
  TcxCustomGridTableController* controller = TableViewInfo()->GetController();
  return controller && item_ && item_->IsFocused() && GridRecord()->IsFocused() && TableViewInfo()->GetGridView()->IsFocusedView();
}

void TcxGridTableDataCellViewInfo::GetViewParams(TcxGridCellViewParams& AParams) {
  if (item_) TableViewInfo()->GetGridView()->TableStyles()->GetDataCellParams(GridRecord(), item_, this, true, AParams);
}

TcxCustomGridCellPainterClass TcxGridTableDataCellViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxGridTableDataCellPainter>;
}

void TcxGridTableDataCellViewInfo::Calculate(int ALeftBound, int ATopBound, int AWidth, int AHeight) {
  calculating_ = true;
  auto done = Finally([this] { calculating_ = false; });
  TcxGridTableCellViewInfo::Calculate(ALeftBound, ATopBound, AWidth, AHeight);
  if (editViewInfo_) CalculateEditViewInfo(editViewInfo_, TPoint(-1, -1));
}

void TcxGridTableDataCellViewInfo::CalculateEditViewInfo(TcxCustomEditViewInfo* AEditViewInfo, TPoint AMousePos) {
  if (!item_) return;
  TcxCustomEditViewData* data = item_->CreateCellViewData(properties_);
  if (!data) return;
  // The view data goes back to the item also when the calculation fails.
  auto release = Finally([this, data] { item_->ReleaseCellViewData(data); });
  data->InplaceParamsFlags = 0;
  GetEditViewDataContentOffsets(data->ContentMargins);
  if (GetMultiLine()) {
    data->InplaceParamsFlags |= 2;
    data->MaxLineCount = GetMaxLineCount();
  }
  if (GetShowEndEllipsis()) data->InplaceParamsFlags |= 4;
  data->Selected = GetSelected();
  data->Data = GridRecord();
  // The item's edit style takes the cell's colours and font.
  item_->InitStyle(data->Style, Params(), GridRecord()->IsFocused());
  TRect r;
  GetEditViewInfoBounds(r);
  data->Calculate(GetCanvas(), r, AMousePos, 0, TShiftState(), AEditViewInfo, false);
}

void TcxGridTableDataCellViewInfo::Offset(int DX, int DY) {
  TcxGridTableCellViewInfo::Offset(DX, DY);
  // The edit view info has no shift of its own: it follows the cell's new bounds.
  if (editViewInfo_) CalculateEditViewInfo(editViewInfo_, TPoint(-1, -1));
}
