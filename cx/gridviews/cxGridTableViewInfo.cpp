// The table view's geometry: the records area under the view's parts, the count of
// records shown from the top record, and the shift of the records when the controller
// scrolls.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridStrs.h"
#include "platform/core/owned.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------
// Records area

// The tallest cell the record's editors ask for; the content font's line where no editor
// measures. Records of equal height are measured once a calculation, others once until the
// cache forgets them.
int TcxCustomGridRecordsViewInfo::GetRecordHeight(int ARecordIndex) {
  TcxCustomGridTableView* view = gridViewInfo_->GetGridView();
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  if (view->IsEqualHeightRecords()) {
    // One height for every record, whichever is asked first: measured on the record at the
    // top it followed the top record's content (a memo's lines), and a page counted at one
    // top no longer fit at the next, so the last record came to stand alone at the top.
    if (rowHeight_ < 0) rowHeight_ = MeasureRecordHeight(FirstRecordWithCells());
    return rowHeight_;
  }
  // An index out of range, or a view without data, leaves the record null; nothing is cached then
  // and MeasureRecordHeight answers with the plain line height.
  TcxCustomGridRecord* record =
      data && data->IsRecordIndexValid(ARecordIndex) ? data->GetRecord(ARecordIndex) : nullptr;
  TcxCustomGridTableViewInfoCacheItem* cached = nullptr;
  if (record)
    cached = dynamic_cast<TcxCustomGridTableViewInfoCacheItem*>(view->ViewInfoCache()->GetItemOrCreate(ARecordIndex));
  // The cache item may have just been created by the call above, so its Height counts only once
  // HeightAssigned is set.
  if (cached && cached->HeightAssigned) return cached->Height;
  const int height = MeasureRecordHeight(record);
  if (cached) {
    cached->Height = height;
    cached->HeightAssigned = true;
  }
  return height;
}

// The first of the view's records that shows cells (a group row shows none), among the
// first few; null without one.
TcxCustomGridRecord* TcxCustomGridRecordsViewInfo::FirstRecordWithCells() {
  TcxCustomGridTableViewData* data = gridViewInfo_->GetGridView()->GetTableViewData();
  if (!data) return nullptr;
  // Stopping after 64 records bounds the search, since asking for a record may create it. With
  // only group rows among them the result is null, and the common height falls back to one text
  // line.
  for (int i = 0; i < data->GetRecordCount() && i < 64; ++i)
    if (data->GetRecord(i)->HasCells()) return data->GetRecord(i);
  return nullptr;
}

// Builds a throwaway cell for each visible item, asks it for its height at the width it would get,
// and keeps the tallest. A null record, one without cells or a view without visible items gets the
// content font's line height plus 4.
int TcxCustomGridRecordsViewInfo::MeasureRecordHeight(TcxCustomGridRecord* ARecord) {
  TcxCustomGridTableView* view = gridViewInfo_->GetGridView();
  TcxViewParameters params;
  view->TableStyles()->GetContentParams(nullptr, nullptr, params);
  const int lineHeight = gridViewInfo_->GetFontHeight(params.Font) + 4;
  const int itemCount = view->GetVisibleItemCount();
  if (!ARecord || !ARecord->HasCells() || itemCount == 0) return lineHeight;
  TRect area;
  gridViewInfo_->GetRecordsAreaBounds(area);
  // The same even split that CreateCells makes: an area 300 wide with 4 items measures each cell
  // at 75. The lower limit of 1 keeps the width positive when there are more items than pixels.
  const int width = std::max(area.Width() / itemCount, 1);
  int height = 0;
  for (int j = 0; j < itemCount; ++j) {
    // This cell serves the measurement only: it never joins cells_ and is released at the end of
    // each pass.
    TOwned<TcxGridTableDataCellViewInfo> cell(
        new TcxGridTableDataCellViewInfo(gridViewInfo_, ARecord, view->GetVisibleItem(j)));
    height = std::max(height, cell->MeasureHeight(width));
  }
  return height > 0 ? height : lineHeight;
}

// Focuses the pressed record whatever the button, shift state or hit test. False means that there
// was no controller or no record and nothing was done.
bool TcxCustomGridRecordsViewInfo::RecordMouseDown(TcxCustomGridRecord* ARecord, TcxCustomGridHitTest* /*AHitTest*/,
                                                   TMouseButton /*AButton*/, TShiftState /*AShift*/) {
  TcxCustomGridTableController* controller = gridViewInfo_->GetController();
  if (!controller || !ARecord) return false;
  controller->FocusRecord(ARecord);
  return true;
}

bool TcxCustomGridRecordsViewInfo::HasCellBackgroundBitmap(TcxGridTableCellViewInfo* ACell) {
  return GetCellBackgroundBitmap(ACell) != nullptr;
}

TBitmap* TcxCustomGridRecordsViewInfo::GetCellBackgroundBitmap(TcxGridTableCellViewInfo* ACell) {
  // Selected cells show their colour, never the picture.
  if (ACell->GetSelected()) return nullptr;
  TcxCustomGridBackgroundBitmaps* bitmaps = gridViewInfo_->GetGridView()->BackgroundBitmaps();
  return bitmaps ? bitmaps->GetBitmap(TcxCustomGridTableBackgroundBitmaps::bbContent) : nullptr;
}

// The hint may use the whole records area, not just the cell's own rectangle.
void TcxCustomGridRecordsViewInfo::GetCellBoundsForHint(TcxGridTableCellViewInfo* /*ACell*/, TRect& R) { R = bounds_; }

// True for one cell at most in a record: the one under the item being searched, in the focused
// record. Testing ACell->Item() first keeps a cell without an item from matching a controller that
// has no searching item.
bool TcxCustomGridRecordsViewInfo::IsIncSearchCell(TcxGridTableDataCellViewInfo* ACell) {
  TcxCustomGridTableController* controller = gridViewInfo_->GetController();
  return controller && controller->GetIsIncSearching() && ACell->Item() &&
         ACell->Item() == controller->GetIncSearchingItem() && ACell->GridRecord()->IsFocused();
}

// Notes which record and item a press landed on and whether that cell already had the focus, for
// WasFocusedAtPress to ask later. The pointers are only compared there, never followed.
void TcxCustomGridRecordsViewInfo::RememberPress(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                 bool AWasFocused) {
  pressRecord_ = ARecord;
  pressItem_ = AItem;
  pressWasFocused_ = AWasFocused;
}

bool TcxCustomGridRecordsViewInfo::WasFocusedAtPress(TcxCustomGridRecord* ARecord,
                                                     TcxCustomGridTableItem* AItem) const {
  return pressWasFocused_ && ARecord == pressRecord_ && AItem == pressItem_;
}

namespace {

// A shown record's whole row: the record's change notices recalculate it, and it
// recalculates the record's data cells (their selection and colours follow the focus).
class TcxGridRecordRowCellViewInfo : public TcxGridTableCellViewInfo {
  BRI_CLASS(TcxGridRecordRowCellViewInfo, TcxGridTableCellViewInfo)
 public:
  TcxGridRecordRowCellViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo, TcxCustomGridRecord* ARecord,
                               int ARecordIndex)
      : TcxGridTableCellViewInfo(AGridViewInfo, ARecord), RecordIndex(ARecordIndex) {}
  // The row takes its own bounds first, then has its cells refresh themselves at the places
  // CreateCells gave them. This is how one notice to the record's row reaches each of its data
  // cells.
  void Calculate(int ALeftBound, int ATopBound, int AWidth = -1, int AHeight = -1) override {
    TcxGridTableCellViewInfo::Calculate(ALeftBound, ATopBound, AWidth, AHeight);
    for (TcxGridTableDataCellViewInfo* cell : Cells) cell->Recalculate();
  }
  // Borrowed pointers: the cells belong to cells_, and ClearCells frees them from there after the
  // rows are gone.
  std::vector<TcxGridTableDataCellViewInfo*> Cells;
  // Kept apart from the record pointer so that ClearCells can look up the slot without following a
  // record that may no longer exist.
  const int RecordIndex;
};

}  // namespace

// ClearCells reaches the view and its data through gridViewInfo_, so both the view info and the
// view must outlive this object.
TcxCustomGridRecordsViewInfo::~TcxCustomGridRecordsViewInfo() { ClearCells(); }

// Detaches the rows from their records and frees them, then frees the cells. Rows go first because
// each holds pointers to cells. It may be called on empty lists, as Calculate and CreateCells both
// do it in one pass.
void TcxCustomGridRecordsViewInfo::ClearCells() {
  TcxCustomGridTableViewData* data = gridViewInfo_->GetGridView()->GetTableViewData();
  for (int i = rows_.Count() - 1; i >= 0; --i) {
    auto* row = static_cast<TcxGridRecordRowCellViewInfo*>(rows_.Items(i));
    // A rebuilt record list may have freed the record: only one still listed is told. A
    // slot left empty since has none to tell; asking for its record would make one anew
    // from a data controller that may be gone (a view on a level not shown keeps its rows).
    TcxCustomGridRecord* record = data ? data->GetRecordSlot(row->RecordIndex) : nullptr;
    // The row's record pointer is compared with the listed one before anything is read through it.
    // The last test leaves a record alone if another row has since taken its ViewInfo.
    if (record && record == row->GridRecord() && record->ViewInfo == row) record->ViewInfo = nullptr;
    row->Free();
  }
  rows_.Clear();
  for (int i = cells_.Count() - 1; i >= 0; --i) GetCell(i)->Free();
  cells_.Clear();
}

// One data cell per visible item in each shown record, the record's width split evenly.
void TcxCustomGridRecordsViewInfo::CreateCells() {
  ClearCells();
  // A page calculation wants only the count of records, which Calculate has already set, so it
  // builds no cells.
  if (gridViewInfo_->IsPageCalculation()) return;
  TcxCustomGridTableView* view = gridViewInfo_->GetGridView();
  const int itemCount = view->GetVisibleItemCount();
  if (itemCount == 0) return;
  // Whole pixels only: 303 split over 4 items gives 75 each, and the 3 left at the right belong to
  // no cell. DrawRecords leaves them to the background.
  const int width = bounds_.Width() / itemCount;
  int top = bounds_.Top;
  for (int i = firstRecordIndex_; i < firstRecordIndex_ + visibleCount_; ++i) {
    TcxCustomGridRecord* record = view->GetTableViewData()->GetRecord(i);
    // The same heights that Calculate added up when it counted the records, so the rows end where
    // that count expected them to.
    const int height = GetRecordHeight(i);
    if (record && record->HasCells()) {
      auto* row = new TcxGridRecordRowCellViewInfo(gridViewInfo_, record, i);
      rows_.Add(row);
      for (int j = 0; j < itemCount; ++j) {
        auto* cell = new TcxGridTableDataCellViewInfo(gridViewInfo_, record, view->GetVisibleItem(j));
        cells_.Add(cell);
        row->Cells.push_back(cell);
        // Each cell gets its place before the row is calculated below, because the row's Calculate
        // makes its cells recalculate.
        cell->Calculate(bounds_.Left + j * width, top, width, height);
      }
      row->Calculate(bounds_.Left, top, width * itemCount, height);
      // Linked last, when the row has its bounds and all its cells, because from here on the
      // record's change notices reach it.
      record->ViewInfo = row;
    }
    // Advances for a record without cells too: a group row takes up its height although no row or
    // cell is made for it here.
    top += height;
  }
}

// Searches the cells now built, so the answer is null for a record outside the shown range, a
// hidden item, or after a page calculation.
TcxGridTableDataCellViewInfo* TcxCustomGridRecordsViewInfo::FindCell(TcxCustomGridRecord* ARecord,
                                                                     TcxCustomGridTableItem* AItem) const {
  for (int i = 0; i < cells_.Count(); ++i)
    if (GetCell(i)->GridRecord() == ARecord && GetCell(i)->Item() == AItem) return GetCell(i);
  return nullptr;
}

void TcxCustomGridRecordsViewInfo::Paint() {
  for (int i = 0; i < cells_.Count(); ++i) GetCell(i)->Paint();
}

// Rebuilds the area from nothing: drops the old cells, takes the bounds and the first record,
// counts the records that fit, then creates their cells. The client area must be settled before,
// since the bounds come from it.
void TcxCustomGridRecordsViewInfo::Calculate() {
  ClearCells();
  // A negative value marks the common height as not yet measured; the next GetRecordHeight call
  // measures it afresh, perhaps with another font or width.
  rowHeight_ = -1;
  gridViewInfo_->GetRecordsAreaBounds(bounds_);
  TcxCustomGridTableController* controller = gridViewInfo_->GetController();
  // A page calculation starts at the index set on the view info, so it can try another top without
  // moving the controller's.
  firstRecordIndex_ = gridViewInfo_->IsPageCalculation() ? gridViewInfo_->FirstRecordIndex
                                                         : (controller ? controller->TopRecordIndex() : 0);
  const int count = gridViewInfo_->GetGridView()->GetTableViewData()->GetRecordCount();
  visibleCount_ = 0;
  // With no records or a first index out of range, the count stays 0 and the old cells are already
  // gone, so nothing is shown.
  if (count == 0 || firstRecordIndex_ < 0 || firstRecordIndex_ >= count) return;
  // Whole records only, at least one: paging and keeping a record visible count on them.
  int y = bounds_.Top;
  for (int i = firstRecordIndex_; i < count; ++i) {
    // With an area 100 high and records of 40, the bottoms fall at 40, 80 and 120 below the top;
    // the third is cut, so two are shown. A single record of 150 would still count as one.
    y += GetRecordHeight(i);
    if (y > bounds_.Bottom && visibleCount_ > 0) break;
    ++visibleCount_;
  }
  CreateCells();
}

// Counts the records that fit on a page starting at ARecordIndex, without touching the shown range
// or the cells. An index out of range gives 0, a valid one at least 1.
int TcxCustomGridRecordsViewInfo::GetPageRecordCount(int ARecordIndex) {
  const int count = gridViewInfo_->GetGridView()->GetTableViewData()->GetRecordCount();
  if (count == 0 || ARecordIndex < 0 || ARecordIndex >= count) return 0;
  TRect area;
  gridViewInfo_->GetRecordsAreaBounds(area);
  // Counting upwards treats ARecordIndex as the last record of the page. From record 9 with
  // heights of 40 in an area of 100, it takes 9 and 8 and stops at 7, giving 2.
  const int step = gridViewInfo_->CalculateDown ? 1 : -1;
  int height = 0, result = 0;
  // Whole records only: a page ends before a record that would be cut.
  for (int i = ARecordIndex; i >= 0 && i < count; i += step) {
    height += GetRecordHeight(i);
    if (height > area.Height() && result > 0) break;
    ++result;
  }
  return result;
}

// Ignores the delta and lays out again from the controller's TopRecordIndex, so the controller
// must hold the new top before this is called.
void TcxCustomGridRecordsViewInfo::Offset(int /*ARecordCountDelta*/) { Calculate(); }

// The place within the shown range, or -1 outside it. With first record 5 and 3 shown, record 6 is
// at 1, while 8 gives -1.
int TcxCustomGridRecordsViewInfo::GetRecordPosition(int ARecordIndex) const {
  const int p = ARecordIndex - firstRecordIndex_;
  return p >= 0 && p < visibleCount_ ? p : -1;
}

// ---------------------------------------------------------------------------------
// View info

TcxCustomGridTableViewInfo::~TcxCustomGridTableViewInfo() {
  BeforeDestructionOnce();
  FreeAndNil(recordsViewInfo_);
  FreeAndNil(navigatorViewInfo_);
  FreeAndNil(navigatorSiteViewInfo_);
  FreeAndNil(filterViewInfo_);
}

TcxCustomGridTableController* TcxCustomGridTableViewInfo::GetController() const {
  // Null when there is no controller or it is of another kind, which is why callers test the
  // result.
  return dynamic_cast<TcxCustomGridTableController*>(TcxGridViewHandler::GetController());
}

TcxCustomGridTableView* TcxCustomGridTableViewInfo::GetGridView() const {
  return static_cast<TcxCustomGridTableView*>(TcxGridViewHandler::GetGridView());
}

void TcxCustomGridTableViewInfo::CreateViewInfos() {
  // The filter box joins the part list first: later parts stack inside it.
  filterViewInfo_ = GetFilterViewInfoClass()(this);
  TcxCustomGridViewInfo::CreateViewInfos();
  navigatorSiteViewInfo_ = GetNavigatorSiteViewInfoClass()(this);
  // On a recreation DestroyViewInfos keeps the navigator, so it is made only when absent; creating
  // it regardless would lose the kept one.
  if (!navigatorViewInfo_) navigatorViewInfo_ = GetNavigatorViewInfoClass()(this, true);
  recordsViewInfo_ = CreateRecordsViewInfo();
}

// Takes things down in the reverse order of CreateViewInfos, the filter box after the inherited
// parts.
void TcxCustomGridTableViewInfo::DestroyViewInfos(bool ARecreating) {
  FreeAndNil(recordsViewInfo_);
  if (!ARecreating) FreeAndNil(navigatorViewInfo_);
  FreeAndNil(navigatorSiteViewInfo_);
  TcxCustomGridViewInfo::DestroyViewInfos(ARecreating);
  FreeAndNil(filterViewInfo_);
}

// Asks from the most specific to the most general: the customization form, the visible parts, the
// record cells, and at last the inherited test. The first to claim the point wins.
TcxCustomGridHitTest* TcxCustomGridTableViewInfo::GetHitTest(TPoint P) {
  TcxGridSite* site = Site();
  if (TcxCustomGridHitTest* hit = GetCustomizationFormHitTest(P)) return hit;
  // Without a site there are no client bounds to check, so the point counts as inside. The
  // navigator strip is asked only for points outside them.
  if (!site || PtInRect(site->GetClientBounds(), P)) {
    for (int i = 0; i < GetPartCount(); ++i) {
      TcxCustomGridPartViewInfo* part = GetParts(i);
      if (!part->GetVisible()) continue;
      if (TcxCustomGridHitTest* hit = part->GetHitTest(P)) return hit;
    }
    if (recordsViewInfo_)
      for (int i = 0; i < recordsViewInfo_->GetCellCount(); ++i)
        if (TcxCustomGridHitTest* hit = recordsViewInfo_->GetCell(i)->GetHitTest(P)) return hit;
  } else if (navigatorSiteViewInfo_ && navigatorSiteViewInfo_->GetVisible()) {
    if (TcxCustomGridHitTest* hit = navigatorSiteViewInfo_->GetHitTest(P)) return hit;
  }
  return TcxCustomGridViewInfo::GetHitTest(P);
}

void TcxCustomGridTableViewInfo::Calculate() {
  // Heights first: every part's place and the client area depend on all of them. A part's
  // text and colours may have changed since the last calculation (the filter box's do).
  for (int i = 0; i < GetPartCount(); ++i) GetParts(i)->ResetCalculatedValues();
  for (int i = 0; i < GetPartCount(); ++i)
    GetParts(i)->Height = GetParts(i)->GetVisible() ? GetParts(i)->CalculateHeight() : 0;
  TRect client;
  GetClientBounds(client);
  // Stored now because GetPartBounds and GetRecordsAreaBounds read the cached client area, in the
  // steps that follow.
  SetClientBounds(client);
  for (int i = 0; i < GetPartCount(); ++i) {
    TcxCustomGridPartViewInfo* part = GetParts(i);
    if (part->GetVisible()) part->CalculateVisible();
    else part->CalculateInvisible();
  }
  if (recordsViewInfo_) recordsViewInfo_->Calculate();
  TcxCustomGridViewInfo::Calculate();
  if (navigatorSiteViewInfo_ && navigatorSiteViewInfo_->GetVisible()) {
    TRect r;
    // The strip's height first: the buttons' width for it widens the strip.
    NavigatorWidth = 0;
    GetNavigatorSiteBounds(r);
    NavigatorHeight = r.Height();
    if (navigatorViewInfo_) {
      // A copy, so that NavigatorHeight keeps the strip's height whatever CalculateSize does with
      // its argument.
      int height = NavigatorHeight;
      navigatorViewInfo_->CalculateSize(NavigatorWidth, height);
    }
    // Asked a second time because the strip's bounds now depend on the navigator width just found.
    GetNavigatorSiteBounds(r);
    navigatorSiteViewInfo_->CalculateByRect(r);
    if (navigatorViewInfo_) navigatorViewInfo_->Calculate();
  }
}

// Sums the parts on one side, 0 being the top. Hidden parts add nothing, as Calculate sets their
// Height to 0.
int TcxCustomGridTableViewInfo::GetPartsHeight(int AAlignment) const {
  int height = 0;
  for (int i = 0; i < GetPartCount(); ++i)
    if (GetParts(i)->GetAlignment() == AAlignment) height += GetParts(i)->Height;
  return height;
}

void TcxCustomGridTableViewInfo::GetClientBounds(TRect& R) {
  R = Bounds();
  R.Top += GetPartsTopHeight();
  R.Bottom -= GetPartsBottomHeight();
}

// Starts from the client area and grows outwards, from the last part in the list back to APart.
// With top parts of 30 and 20 and the client top at 50, the second runs from 30 to 50 and the
// first from 0 to 30.
void TcxCustomGridTableViewInfo::GetPartBounds(TcxCustomGridPartViewInfo* APart, TRect& R) {
  R = GetClientBoundsCached();
  if (APart->IsAutoWidth()) {
    R.Left = Bounds().Left;
    R.Right = Bounds().Right;
  } else {
    R.Right = R.Left + APart->CalculateWidth();
  }
  // Top parts stack from the top and bottom parts from the bottom, in list order.
  for (int i = GetPartCount() - 1; i >= 0; --i) {
    TcxCustomGridPartViewInfo* part = GetParts(i);
    if (part->GetAlignment() == 0) R.Top -= part->Height;
    else R.Bottom += part->Height;
    if (part == APart) break;
  }
  // Trims the grown rectangle to the part's own height. This also discards what parts of the
  // opposite side added to the far edge on the way.
  if (APart->GetAlignment() == 0) R.Bottom = R.Top + APart->Height;
  else R.Top = R.Bottom - APart->Height;
}

// ---------------------------------------------------------------------------------
// Parts

TcxCustomGridPartViewInfo::TcxCustomGridPartViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo), tableViewInfo_(AGridViewInfo) {
  if (IsListedPart()) tableViewInfo_->AddPart(this);
}

TcxCustomGridPartViewInfo::~TcxCustomGridPartViewInfo() {
  BeforeDestructionOnce();
  // Leaves the list on destruction, so later passes over the parts do not meet a freed one.
  tableViewInfo_->RemovePart(this);
}

void TcxCustomGridPartViewInfo::GetPartBounds(TRect& R) { tableViewInfo_->GetPartBounds(this, R); }

void TcxCustomGridPartViewInfo::CalculateInvisible() {
  Height = 0;
  Calculate(0, 0, 0, 0);
}

void TcxCustomGridPartViewInfo::CalculateVisible() {
  // Must come before GetPartBounds, which uses this Height to place the part.
  Height = CalculateHeight();
  TRect r;
  GetPartBounds(r);
  CalculateByRect(r);
}

// Once the layout is done, lets the controller correct its top record, then asks for the editor to
// be refreshed. The order matters, since a corrected top moves the cells.
void TcxCustomGridTableViewInfo::AfterCalculating() {
  TcxCustomGridViewInfo::AfterCalculating();
  TcxCustomGridTableController* controller = GetController();
  if (!controller) return;
  if (CanCheckTopRecordIndex()) {
    const int top = controller->TopRecordIndex();
    controller->CheckTopRecordIndexWithoutDataScroll();
    // A corrected top record means another layout of the records.
    if (top != controller->TopRecordIndex() && recordsViewInfo_) recordsViewInfo_->Calculate();
  }
  if (!IsSiteUpdateSuppressed()) controller->PostRefreshEditor();
}

void TcxCustomGridTableViewInfo::GetRecordsAreaBounds(TRect& R) {
  R = GetClientBoundsCached();
  // When the parts leave no client area, the whole view stands in for it, so measuring and paging
  // still have a rectangle to work with.
  if (IsRectEmpty(R)) R = Bounds();
}

bool TcxCustomGridTableViewInfo::CanCheckTopRecordIndex() {
  return !IsSiteUpdateSuppressed() && CheckTopIndexAfterCalculation;
}

bool TcxCustomGridTableViewInfo::CanOffsetRecords(int ARecordCountDelta) {
  return recordsViewInfo_ && recordsViewInfo_->CanOffset(ARecordCountDelta) != 0;
}

// Shifts the records inside matching before and after calls, the controller's outermost. When a
// shift is not possible it recalculates everything and makes none of those calls.
void TcxCustomGridTableViewInfo::DoOffset(int ARecordCountDelta, int DX, int DY) {
  TcxCustomGridTableController* controller = GetController();
  if (!CanOffset(ARecordCountDelta, DX, DY) || !recordsViewInfo_) {
    Recalculate();
    return;
  }
  if (controller) controller->BeforeOffset();
  BeforeRecordsOffset();
  // The two kinds of shift exclude each other: with a nonzero record delta, DX and DY are not
  // used.
  if (ARecordCountDelta != 0) OffsetRecords(ARecordCountDelta);
  else OffsetPixels(DX, DY);
  AfterRecordsOffset();
  if (controller) controller->AfterOffset();
}

void TcxCustomGridTableViewInfo::BeforeRecordsOffset() {
  if (recordsViewInfo_) recordsViewInfo_->BeforeOffset();
}

void TcxCustomGridTableViewInfo::AfterRecordsOffset() {
  if (recordsViewInfo_) recordsViewInfo_->AfterOffset();
}

void TcxCustomGridTableViewInfo::OffsetRecords(int ARecordCountDelta) {
  if (recordsViewInfo_) recordsViewInfo_->Offset(ARecordCountDelta);
}

void TcxCustomGridTableViewInfo::OffsetPixels(int DX, int DY) {
  if (recordsViewInfo_) recordsViewInfo_->OffsetPixels(DX, DY);
}

int TcxCustomGridTableViewInfo::GetNonRecordsAreaHeight(bool AWithScrollBar) {
  int height = GetPartsTopHeight() + GetPartsBottomHeight();
  if (AWithScrollBar) AddHScrollBarHeight(height);
  return height;
}

void TcxCustomGridTableViewInfo::GetBackgroundParams(TcxViewParameters& AParams) {
  GetGridView()->Styles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr, AParams);
}

// ---------------------------------------------------------------------------------
// Painter

void TcxCustomGridTablePainter::DrawBackground() {
  TcxCustomGridPainter::DrawBackground();
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
  // The text goes over the background the inherited call has just drawn.
  if (info && info->RecordsViewInfo() && info->RecordsViewInfo()->ShowsNoRecords()) DrawNoRecordsText();
}

void TcxCustomGridTablePainter::PaintContent() {
  TcxCustomGridPainter::PaintContent();
  DrawFilterBox();
  DrawRecords();
}

// Paints the cells, then takes their rectangles out of the background region, so a later
// background fill does not cover them.
void TcxCustomGridTablePainter::DrawRecords() {
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
  TcxCustomGridRecordsViewInfo* records = info ? info->RecordsViewInfo() : nullptr;
  if (!records) return;
  records->Paint();
  // The background fills what the cells leave.
  if (BackgroundRegion())
    for (int i = 0; i < records->GetCellCount(); ++i)
      BackgroundRegion()->CombineWith(new TcxRegion(records->GetCell(i)->Bounds()), roSubtract);
}

void TcxCustomGridTablePainter::DrawNoRecordsText() {
  auto* info = static_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
  TcxViewParameters params;
  info->GetBackgroundParams(params);
  TcxCanvas* canvas = GetCanvas();
  if (params.Font) canvas->SetFont(params.Font);
  // Set after the font is chosen, so the colour applies to the font the text is drawn with.
  canvas->Font()->SetColor(params.TextColor);
  // A clear brush keeps the text from filling a box over the background.
  canvas->Brush()->SetStyle(bsClear);
  TRect r;
  info->GetRecordsAreaBounds(r);
  // Horizontal centre 4, vertical centre 32, word break 1024.
  canvas->DrawText(GetTranslatedResString(&scxGridNoDataInfoText), r, 1060);
}

void TcxCustomGridTablePainter::PaintFocusRect(const TRect& R, bool AHideFocusRect) {
  auto* view = static_cast<TcxCustomGridTableView*>(GetGridView());
  if (view->TableOptionsView()->FocusRect()) TcxCustomGridPainter::PaintFocusRect(R, AHideFocusRect);
}

// Both shifts mark the view as changed as a whole, whatever the distance, rather than moving the
// picture already on screen.
void TcxCustomGridTablePainter::PaintOffsetRecords(int /*ARecordCountDelta*/) { GetGridView()->ViewChanged(); }
void TcxCustomGridTablePainter::PaintOffsetPixels(int /*DX*/, int /*DY*/) { GetGridView()->ViewChanged(); }

// ---------------------------------------------------------------------------------
// The view's shift of its records

bool TcxCustomGridTableView::CanOffset(int ARecordCountDelta) {
  TcxCustomGrid* grid = GetControl();
  // A locked grid refuses the shift; a view without a grid is judged by its view info alone.
  if (grid && grid->GridIsLocked()) return false;
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(ViewInfo());
  return info && info->CanOffsetRecords(ARecordCountDelta);
}

// Moves the layout first and paints after, so the painter works from the new positions. The view
// info must exist, as it is used unchecked; CanOffset returns false without one.
void TcxCustomGridTableView::DoOffset(int ARecordCountDelta, int DX, int DY) {
  auto* info = static_cast<TcxCustomGridTableViewInfo*>(ViewInfo());
  info->DoOffset(ARecordCountDelta, DX, DY);
  auto* painter = dynamic_cast<TcxCustomGridTablePainter*>(Painter());
  TcxGridSite* site = GetSite();
  if (painter && site && site->HandleAllocated() && painter->CanOffset(ARecordCountDelta, DX, DY)) {
    TcxCustomGridController* controller = Controller();
    controller->BeforePaint();
    // Runs AfterPaint when the block is left, even by an exception, so it always pairs with
    // BeforePaint.
    auto cleanup = Finally([&] { controller->AfterPaint(); });
    if (ARecordCountDelta != 0) painter->PaintOffsetRecords(ARecordCountDelta);
    else painter->PaintOffsetPixels(DX, DY);
  } else {
    ViewChanged();
  }
}

bool TcxCustomGridTableViewInfo::GetFocusedCellBounds(TcxCustomGridTableItem* AItem, TRect& R) {
  // Cleared at once, so each false return hands back an empty rectangle.
  R = TRect();
  TcxCustomGridTableController* controller = GetController();
  TcxCustomGridTableView* view = GetGridView();
  TcxCustomGridRecord* record = controller ? controller->GetFocusedRecord() : nullptr;
  if (!record || !record->HasCells() || !AItem || AItem->VisibleIndex() < 0 || !recordsViewInfo_) return false;
  // A built cell knows its exact bounds; the arithmetic below serves only a record in the shown
  // range for which no such cell exists.
  if (TcxGridTableDataCellViewInfo* cell = recordsViewInfo_->FindCell(record, AItem)) {
    R = cell->Bounds();
    return true;
  }
  const int position = recordsViewInfo_->GetRecordPosition(record->Index);
  if (position < 0) return false;
  const TRect& area = recordsViewInfo_->Bounds();
  // Adds up the heights of the records above: with first record 5, focused record 7 and heights of
  // 20 and 30 for 5 and 6, the top lies 50 below the area's.
  int top = area.Top;
  for (int i = recordsViewInfo_->FirstRecordIndex(); i < record->Index; ++i)
    top += recordsViewInfo_->GetRecordHeight(i);
  // Follows the even split of CreateCells: with an area 300 wide and 4 items, the item at visible
  // index 2 spans 150 to 225 from the left edge.
  const int width = area.Width() / std::max(view->GetVisibleItemCount(), 1);
  R = TRect{area.Left + AItem->VisibleIndex() * width, top, area.Left + (AItem->VisibleIndex() + 1) * width,
            top + recordsViewInfo_->GetRecordHeight(record->Index)};
  return true;
}
