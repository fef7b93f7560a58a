// The cells of a record: the table cell with its cached selection and its press, and the
// data cell that shows an item's value through the item's editor view info, hot-tracks,
// shows hints and opens the in-place editor.
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "platform/core/owned.h"

#include <algorithm>

namespace {

// Paints a data cell in layers: the background bitmap if there is one, the item's editor view info
// over it, and the focus rectangle last, so that nothing the cell draws covers the rectangle.
class TcxGridTableDataCellPainter : public TcxCustomGridCellPainter {
  BRI_CLASS(TcxGridTableDataCellPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;

 protected:
  // The cast is unchecked. It holds because the data cell's own GetPainterClass names this
  // painter.
  TcxGridTableDataCellViewInfo* Cell() const { return static_cast<TcxGridTableDataCellViewInfo*>(ViewInfo()); }
  void DrawContent() override {
    TcxGridTableDataCellViewInfo* cell = Cell();
    // The bitmap has to come first. CalculateEditViewInfo makes the edit transparent under the
    // same HasBackgroundBitmap test, so the picture shows through behind the value.
    if (cell->HasBackgroundBitmap() && cell->GetBackgroundBitmap())
      DrawBackgroundBitmap(Canvas(), cell->GetContentBounds());
    if (TcxCustomEditViewInfo* edit = cell->EditViewInfo()) edit->Paint(Canvas());
  }
  void PaintContent() override {
    TcxCustomGridCellPainter::PaintContent();
    PaintFocusRect();
  }
  virtual void PaintFocusRect() {
    TcxGridTableDataCellViewInfo* cell = Cell();
    // A focused cell still gets no rectangle when InvertSelect is on or while its in-place editor
    // is open; CanDrawFocusRect rules out both.
    if (!cell->IsFocusedCell() || !cell->CanDrawFocusRect()) return;
    TcxCustomGridTableView* view = cell->TableViewInfo()->GetGridView();
    if (TcxCustomGridPainter* painter = view->Painter())
      painter->PaintFocusRect(cell->GetContentBounds(), view->TableOptionsSelection()->HideFocusRectOnExit());
  }
};

// A press or release with Shift or Ctrl held does not open the editor; both mouse handlers of the
// data cell ask this.
bool DataCellShiftOrCtrl(TShiftState AShift) { return AShift.Contains(ssShift) || AShift.Contains(ssCtrl); }

}  // namespace

// ---------------------------------------------------------------------------------
// Table cell

TcxGridTableCellViewInfo::TcxGridTableCellViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo,
                                                   TcxCustomGridRecord* ARecord)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo), tableViewInfo_(AGridViewInfo), record_(ARecord) {}

void TcxGridTableCellViewInfo::Calculate(int ALeftBound, int ATopBound, int AWidth, int AHeight) {
  // The cached selection is dropped before the inherited layout, so that whatever asks GetSelected
  // during the calculation gets a fresh answer and not the one from the last layout.
  selectedCalculated_ = false;
  TcxCustomGridViewCellViewInfo::Calculate(ALeftBound, ATopBound, AWidth, AHeight);
}

TClass TcxGridTableCellViewInfo::GetHitTestClass() { return TcxGridRecordHitTest::StaticClass(); }

// The cast relies on GetHitTestClass: an override there has to return a descendant of
// TcxGridRecordHitTest, or this writes the record into the wrong kind of object.
void TcxGridTableCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
  TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
  static_cast<TcxGridRecordHitTest*>(AHitTest)->SetGridRecord(record_);
}

// The null item asks about the record as a whole. The data cell overrides this and passes its own
// item.
bool TcxGridTableCellViewInfo::CalculateSelected() {
  return tableViewInfo_->GetGridView()->DrawCellSelected(record_, nullptr, this, true);
}

// Works the selection out on the first call and then repeats it until the next Calculate clears
// the flag. A selection change therefore shows only after the cell has been calculated again.
bool TcxGridTableCellViewInfo::GetSelected() {
  if (!selectedCalculated_) {
    selected_ = CalculateSelected();
    selectedCalculated_ = true;
  }
  return selected_;
}

bool TcxGridTableCellViewInfo::HasBackgroundBitmap() {
  TcxCustomGridRecordsViewInfo* records = tableViewInfo_->RecordsViewInfo();
  return records && records->HasCellBackgroundBitmap(this);
}

TBitmap* TcxGridTableCellViewInfo::GetBackgroundBitmap() {
  TcxCustomGridRecordsViewInfo* records = tableViewInfo_->RecordsViewInfo();
  return records ? records->GetCellBackgroundBitmap(this) : nullptr;
}

// Lets the records view info handle the press first, which may focus the record and so free this
// cell or even the view. The inherited press runs only if the records accepted it and the cell is
// still registered.
bool TcxGridTableCellViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) {
  // Kept in a local because the member cannot be read once the cell has been freed.
  TcxCustomGridTableViewInfo* info = tableViewInfo_;
  TcxGridViewGuard guard(info->GetGridView());
  // Registered, the cell can tell afterwards whether focusing the record rebuilt it.
  info->AddCellViewInfo(this);
  bool result = false;
  {
    // Covers only the way out by exception; the normal path unregisters the cell below. With the
    // view gone, its view info is not touched.
    auto undo = OnFailure([&] {
      if (guard.Alive()) info->RemoveCellViewInfo(this);
    });
    TcxCustomGridRecordsViewInfo* records = info->RecordsViewInfo();
    result = records && records->RecordMouseDown(record_, AHitTest, AButton, AShift);
    // The order of the tests matters: the view must be known to live before its view info is asked
    // about the cell, and the cell must be known to live before the inherited method runs on it.
    if (guard.Alive() && result && info->HasCellViewInfo(this))
      TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
  }
  // A press that took the view away counts as not handled, and nothing of the view or the cell is
  // read any more.
  if (!guard.Alive()) return false;
  info->RemoveCellViewInfo(this);
  return result;
}

// ---------------------------------------------------------------------------------
// Data cell

TcxGridTableDataCellViewInfo::TcxGridTableDataCellViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo,
                                                           TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem)
    : TcxGridTableCellViewInfo(AGridViewInfo, ARecord), item_(AItem) {
  item_->AddCellViewInfo(this);
  // The properties are chosen per record, so two cells of one item may use different editors. They
  // must be set before CreateEditViewInfo, which takes the view info class from them.
  properties_ = item_->GetPropertiesForRecord(ARecord);
  editViewInfo_ = CreateEditViewInfo();
}

// Sets the flag that a running MouseDown or MouseUp left in freedFlag_, so that the handler can
// tell that its cell is gone. The item is null here if ItemGone came first, and then there is
// nothing to unregister from.
TcxGridTableDataCellViewInfo::~TcxGridTableDataCellViewInfo() {
  BeforeDestructionOnce();
  if (freedFlag_) *freedFlag_ = true;
  if (item_) item_->RemoveCellViewInfo(this);
  FreeAndNil(editViewInfo_);
}

// Makes a new view info that belongs to the caller: the constructor keeps one for the cell's life,
// UpdateEditHotTrack makes another just to compare. Without properties the result is null.
TcxCustomEditViewInfo* TcxGridTableDataCellViewInfo::CreateEditViewInfo() {
  return properties_ ? As<TcxCustomEditViewInfo>(properties_->GetViewInfoClass()->NewInstance(nullptr)) : nullptr;
}

// Leaves the cell alive but inert: with no item it has empty text, height 0, no focus and no
// editor. Item and properties are cleared together, and GetDisplayValue relies on that when it
// checks only the properties.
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

bool TcxGridTableDataCellViewInfo::CanCellsWrap() {
  TcxCustomGridRecordsViewInfo* records = TableViewInfo()->RecordsViewInfo();
  return records && records->CanCellsWrap(GridRecord());
}

AnsiString TcxGridTableDataCellViewInfo::GetText() {
  if (!item_) return AnsiString();
  // The display value, as a text view info shows it; known before the view info is.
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

// Editors with a textual value show the record's display text; the others, and cells without
// properties, get the raw value.
void TcxGridTableDataCellViewInfo::GetDisplayValue(Variant& AValue) {
  if (properties_ && properties_->HasTextualValue(false))
    AValue = Variant(GridRecord()->GetDisplayText(item_->Index()));
  else GetValue(AValue);
}

// Item, record and view must all be focused. The item is shared by the cells of many records, so
// its focus alone would match a whole column.
bool TcxGridTableDataCellViewInfo::IsFocusedCell() {
  TcxCustomGridTableController* controller = TableViewInfo()->GetController();
  return controller && item_ && item_->IsFocused() && GridRecord()->IsFocused() &&
         TableViewInfo()->GetGridView()->IsFocusedView();
}

// The item only knows that it is being edited, not in which record. The focus test narrows that
// down to the one cell that holds the editor.
bool TcxGridTableDataCellViewInfo::IsEditingCell() { return item_ && item_->IsEditing() && IsFocusedCell(); }

bool TcxGridTableDataCellViewInfo::CanDrawFocusRect() {
  return !TableViewInfo()->GetGridView()->TableOptionsSelection()->InvertSelect() && !IsEditingCell();
}

bool TcxGridTableDataCellViewInfo::IsIncSearchCell() {
  TcxCustomGridRecordsViewInfo* records = TableViewInfo()->RecordsViewInfo();
  return records && records->IsIncSearchCell(this);
}

TPoint TcxGridTableDataCellViewInfo::GetMousePos() { return TableViewInfo()->MousePos(); }

bool TcxGridTableDataCellViewInfo::HasEditButtons() { return item_ && item_->ShowButtons(GridRecord()->IsFocused()); }

// Visible edit buttons are enough to make the cell track the mouse. Otherwise the properties must
// have feature bit 1, and the cell must be focused unless ImmediateEditor is on.
bool TcxGridTableDataCellViewInfo::GetHotTrack() {
  if (!item_ || !properties_) return false;
  if (HasEditButtons()) return true;
  return (properties_->GetFeatureFlags() & 1) &&
         (TableViewInfo()->GetGridView()->TableOptionsBehavior()->ImmediateEditor() || IsFocusedCell());
}

// Decides whether the editor opens already on the press. If not, MouseDown leaves the matter to
// MouseUp through EditOnMouseUp.
bool TcxGridTableDataCellViewInfo::ShowEditOnPress() {
  return CanShowEdit() && (GetHotTrack() || TableViewInfo()->GetGridView()->TableOptionsBehavior()->AlwaysShowEditor());
}

void TcxGridTableDataCellViewInfo::InitStyle(TcxCustomEditStyle* AStyle) {
  if (item_) item_->InitStyle(AStyle, Params(), GridRecord()->IsFocused());
}

void TcxGridTableDataCellViewInfo::GetViewParams(TcxGridCellViewParams& AParams) {
  if (item_) TableViewInfo()->GetGridView()->TableStyles()->GetDataCellParams(GridRecord(), item_, this, true, AParams);
}

TcxCustomGridCellPainterClass TcxGridTableDataCellViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxGridTableDataCellPainter>;
}

// Takes one pixel off each side and then cuts right and bottom to the scrollable area. Bounds of
// 0,0,100,20 become 1,1,99,19, and with an area ending at 60 the right edge becomes 60. Left and
// top are not cut, and an empty area means no limit.
void TcxGridTableDataCellViewInfo::GetEditBounds(TRect& R) {
  GetEditViewInfoBounds(R);
  InflateRect(R, -1, -1);
  TRect area;
  TableViewInfo()->GetScrollableAreaBoundsForEdit(area);
  if (IsRectEmpty(area)) return;
  R.Right = std::min(R.Right, area.Right);
  R.Bottom = std::min(R.Bottom, area.Bottom);
}

void TcxGridTableDataCellViewInfo::Calculate(int ALeftBound, int ATopBound, int AWidth, int AHeight) {
  // While this is set, Refresh returns at once, so a state change during the layout cannot start
  // another one. The flag is cleared also when the calculation throws.
  calculating_ = true;
  auto done = Finally([this] { calculating_ = false; });
  TcxGridTableCellViewInfo::Calculate(ALeftBound, ATopBound, AWidth, AHeight);
  // Comes after the inherited call because the edit is laid out inside the bounds which that call
  // sets.
  if (editViewInfo_) CalculateEditViewInfo(editViewInfo_, GetMousePos());
  PlaceEditIfEditing();
}

void TcxGridTableDataCellViewInfo::PlaceEditIfEditing() {
  // A layout made under suppressed site updates or for a page calculation must not move the live
  // editor.
  if (TableViewInfo()->IsSiteUpdateSuppressed() || TableViewInfo()->IsPageCalculation() || !IsEditingCell()) return;
  TRect r;
  GetEditBounds(r);
  TableViewInfo()->GetController()->EditingController()->PlaceEdit(r);
}

// Fills the given view info as if the mouse were at AMousePos. Calculate passes the cell's own
// one, UpdateEditHotTrack a temporary one, so nothing here may assume that it is editViewInfo_.
void TcxGridTableDataCellViewInfo::CalculateEditViewInfo(TcxCustomEditViewInfo* AEditViewInfo, TPoint AMousePos) {
  if (!item_) return;
  TcxCustomEditViewData* data = item_->CreateCellViewData(properties_);
  if (!data) return;
  // The view data goes back to the item also when the calculation fails.
  auto release = Finally([this, data] { item_->ReleaseCellViewData(data); });
  InitStyle(data->Style);
  // The flags are built from zero: 2 for a cell that wraps or is multi-line, 4 for the end
  // ellipsis, so a cell with both gets 6. The line limit is set only together with the 2.
  data->InplaceParamsFlags = 0;
  GetEditViewDataContentOffsets(data->ContentMargins);
  if (CanCellsWrap() || GetMultiLine()) {
    data->InplaceParamsFlags |= 2;
    data->MaxLineCount = GetMaxLineCount();
  }
  if (GetShowEndEllipsis()) data->InplaceParamsFlags |= 4;
  data->Selected = GetSelected();
  AEditViewInfo->Transparent = HasBackgroundBitmap();
  CalculateIncSearchHighlight(data);
  data->Data = GridRecord();
  Variant value;
  GetDisplayValue(value);
  data->PrepareDisplayText(GetCanvas(), value, AEditViewInfo);
  TRect r;
  GetEditViewInfoBounds(r);
  data->Calculate(GetCanvas(), r, AMousePos, 0, TShiftState(), AEditViewInfo, false);
}

void TcxGridTableDataCellViewInfo::CalculateIncSearchHighlight(TcxCustomEditViewData* AViewData) {
  // Cleared first, so that a cell outside the incremental search, which leaves just below, passes
  // on no highlight. For the searched cell the start stays 0, as the match is a prefix.
  AViewData->SearchStart = 0;
  AViewData->SearchLength = 0;
  if (!IsIncSearchCell()) return;
  TcxCustomGridTableView* view = TableViewInfo()->GetGridView();
  // The typed prefix in bytes: a double-byte character counts two.
  AViewData->SearchLength = static_cast<int>(view->GetTableController()->GetIncSearchingText().size());
  TcxViewParameters params;
  view->Styles()->GetViewParams(TcxCustomGridTableViewStyles::vsIncSearch, nullptr, nullptr, params);
  AViewData->SearchColor = params.Color;
  AViewData->SearchTextColor = params.TextColor;
}

// Measures the content itself only for properties with feature bit 2; the others take the item's
// default height for the cell's font. Either way the view's DoGetCellHeight is called before the
// height is returned.
int TcxGridTableDataCellViewInfo::CalculateHeight() {
  if (!item_) return 0;
  CalculateParamsIfNeeded();
  int height = 0;
  if (properties_ && (properties_->GetFeatureFlags() & 2)) {
    TcxCustomEditViewData* data = item_->CreateCellViewData(properties_);
    auto release = Finally([this, data] { item_->ReleaseCellViewData(data); });
    InitStyle(data->Style);
    data->ContentMargins = TRect();
    data->InplaceParamsFlags = 1;
    data->MaxLineCount = GetMaxLineCount();
    TRect text;
    GetTextAreaBounds(text);
    // The width goes in two pixels wider than the text area, and a height other than zero gets two
    // pixels on top. An area 98 wide is measured as 100, a content height of 13 becomes 15, and 0
    // stays 0.
    TSize size{text.Width() + 2, 0};
    Variant value;
    GetDisplayValue(value);
    data->GetEditContentSize(GetCanvas(), value, size);
    height = size.cy;
    if (height != 0) height += 2;
  } else {
    height = item_->CalculateDefaultCellHeight(GetCanvas(), Params().Font);
  }
  TableViewInfo()->GetGridView()->DoGetCellHeight(GridRecord(), item_, this, height);
  return height;
}

// Gives the height the cell would have at a certain width, without a full layout. It overwrites
// bounds_ with a rectangle at 0,0, so the cell has to be calculated before its position is used
// again.
int TcxGridTableDataCellViewInfo::MeasureHeight(int AWidth) {
  bounds_ = ::Bounds(0, 0, AWidth, 0);
  CalculateParamsIfNeeded();
  // Set a second time because CalculateHeight takes its text width from the bounds and must find
  // AWidth there, whatever the step for the params did.
  bounds_ = ::Bounds(0, 0, AWidth, 0);
  return CalculateHeight();
}

void TcxGridTableDataCellViewInfo::Offset(int DX, int DY) {
  TcxGridTableCellViewInfo::Offset(DX, DY);
  // The edit view info holds rectangles of its own. Without this it would go on drawing at the old
  // place after a scroll.
  if (editViewInfo_) editViewInfo_->MoveRects(DX, DY);
}

void TcxGridTableDataCellViewInfo::ResetCalculatedValues() {
  // The mouse position is renewed first, because the next Calculate passes it to the edit view
  // info to find the hot part.
  TableViewInfo()->UpdateMousePos();
  TcxGridTableCellViewInfo::ResetCalculatedValues();
}

// ---------------------------------------------------------------------------------
// Params and custom drawing

void TcxGridTableDataCellViewInfo::SaveParams(TcxGridCellViewParams& AParams) {
  TcxGridTableCellViewInfo::SaveParams(AParams);
  if (!editViewInfo_) return;
  // The edit view info draws with its own copies of the colours and the font.
  AParams.Color = editViewInfo_->BackgroundColor;
  // Only text editors have their font and text colour taken from the edit; for the others the
  // inherited values filled in above remain.
  if (dynamic_cast<TcxCustomTextEditViewInfo*>(editViewInfo_)) {
    AParams.Font = editViewInfo_->Font;
    AParams.TextColor = editViewInfo_->TextColor;
  }
}

// Mirrors SaveParams, but with an edit view info it writes only to the edit's copies and leaves
// the cell's own params alone.
void TcxGridTableDataCellViewInfo::RestoreParams(const TcxGridCellViewParams& AParams) {
  if (!editViewInfo_) {
    TcxGridTableCellViewInfo::RestoreParams(AParams);
    return;
  }
  editViewInfo_->BackgroundColor = AParams.Color;
  if (dynamic_cast<TcxCustomTextEditViewInfo*>(editViewInfo_)) {
    editViewInfo_->Font = AParams.Font;
    editViewInfo_->TextColor = AParams.TextColor;
  }
}

bool TcxGridTableDataCellViewInfo::HasCustomDraw() {
  return (item_ && item_->OnCustomDrawCell()) || TableViewInfo()->GetGridView()->OnCustomDrawCell();
}

// Asks the inherited drawing first, then the item's handler, then the view's. The first one to
// report the cell as done ends the chain, so an item's handler can keep the view's from running.
bool TcxGridTableDataCellViewInfo::CustomDraw(TcxCanvas* ACanvas) {
  bool done = TcxGridTableCellViewInfo::CustomDraw(ACanvas);
  if (done) return true;
  TcxCustomGridTableView* view = TableViewInfo()->GetGridView();
  if (item_ && item_->OnCustomDrawCell()) item_->OnCustomDrawCell()(view, ACanvas, this, done);
  if (!done) view->DoCustomDrawCell(ACanvas, this, done);
  return done;
}

// Loads the canvas with the edit's colours and font, so that a handler starts from what the cell
// would use. AfterCustomDraw reads the canvas back, which is how a handler's changes reach the
// default drawing.
void TcxGridTableDataCellViewInfo::BeforeCustomDraw(TcxCanvas* ACanvas) {
  if (!editViewInfo_) {
    TcxGridTableCellViewInfo::BeforeCustomDraw(ACanvas);
    return;
  }
  ACanvas->Brush()->SetColor(editViewInfo_->BackgroundColor);
  if (dynamic_cast<TcxCustomTextEditViewInfo*>(editViewInfo_)) {
    if (editViewInfo_->Font) ACanvas->SetFont(editViewInfo_->Font);
    // Set after the font, since a font carries a colour of its own that would replace this one.
    ACanvas->Font()->SetColor(editViewInfo_->TextColor);
  }
}

void TcxGridTableDataCellViewInfo::AfterCustomDraw(TcxCanvas* ACanvas) {
  if (!editViewInfo_) {
    TcxGridTableCellViewInfo::AfterCustomDraw(ACanvas);
    return;
  }
  editViewInfo_->BackgroundColor = ACanvas->Brush()->Color();
  if (dynamic_cast<TcxCustomTextEditViewInfo*>(editViewInfo_)) {
    // The edit now points at the canvas's own font. RestoreParams is what puts a saved font back
    // in its place.
    editViewInfo_->Font = ACanvas->Font();
    editViewInfo_->TextColor = ACanvas->Font()->Color();
  }
}

// ---------------------------------------------------------------------------------
// Hot tracking and hints

void TcxGridTableDataCellViewInfo::Refresh(bool ARecalculate) {
  if (calculating_) return;
  if (ARecalculate) Recalculate();
  Invalidate();
}

// A recalculation may place the editor anew and so disturb its pending-update flag. The flag is
// read before the refresh and put back to the same state after it.
void TcxGridTableDataCellViewInfo::RefreshKeepingEditState() {
  TcxGridEditingController* editing = TableViewInfo()->GetController()->EditingController();
  const bool updateNeeded = editing->EditUpdateNeeded();
  Refresh(true);
  if (updateNeeded) editing->MarkEditUpdateNeeded();
  else editing->ClearEditUpdateNeeded();
}

// Lays out a temporary view info for the point P and compares it with the shown one. The cell is
// recalculated only when the two differ, so moving the mouse within one button costs no repaint.
void TcxGridTableDataCellViewInfo::UpdateEditHotTrack(TPoint P) {
  if (!editViewInfo_ || !TableViewInfo()->GetGridView()->GetVisible()) return;
  TOwned<TcxCustomEditViewInfo> probe(CreateEditViewInfo());
  if (!probe) return;
  CalculateEditViewInfo(probe.get(), P);
  if (probe->InvalidateChanges(TableViewInfo()->Site(), editViewInfo_, nullptr)) RefreshKeepingEditState();
}

bool TcxGridTableDataCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
  const bool result = TcxGridTableCellViewInfo::MouseMove(AHitTest, AShift);
  if (GetHotTrack()) UpdateEditHotTrack(AHitTest ? AHitTest->Pos : GetMousePos());
  return result;
}

void TcxGridTableDataCellViewInfo::MouseLeave() {
  TcxGridTableCellViewInfo::MouseLeave();
  // The bottom-right corner lies outside the cell.
  if (GetHotTrack()) UpdateEditHotTrack(Bounds().BottomRight());
}

void TcxGridTableDataCellViewInfo::StateChanged() {
  TcxGridTableCellViewInfo::StateChanged();
  // A cell on its way out can still change state; recalculating it then would work on an object
  // half taken down.
  if (!Destroying()) RefreshKeepingEditState();
}

bool TcxGridTableDataCellViewInfo::HasHint() {
  return TableViewInfo()->GetGridView()->TableOptionsBehavior()->CellHints();
}

void TcxGridTableDataCellViewInfo::GetCellBoundsForHint(TRect& R) {
  R = TRect();
  if (TcxCustomGridRecordsViewInfo* records = TableViewInfo()->RecordsViewInfo())
    records->GetCellBoundsForHint(this, R);
}

bool TcxGridTableDataCellViewInfo::NeedShowHint(TPoint AMousePos, AnsiString& AHintText, TRect& ATextRect,
                                                bool& AIsMultiLine) {
  // With UseCellHint the inherited hint is shown; otherwise the edit decides, as it knows whether
  // its text fits.
  if (UseCellHint()) return TcxGridTableCellViewInfo::NeedShowHint(AMousePos, AHintText, ATextRect, AIsMultiLine);
  AHintText.clear();
  if (!editViewInfo_) return false;
  TRect limit;
  GetCellBoundsForHint(limit);
  // An empty limit means no limit. Otherwise a mouse position outside it, for example over a part
  // of the cell that is not shown, gives no hint.
  if (!IsRectEmpty(limit) && !PtInRect(limit, AMousePos)) return false;
  TcxCanvas* canvas = GetCanvas();
  // The text is measured on this canvas, so the cell's font has to be selected first.
  if (Params().Font) canvas->SetFont(Params().Font);
  return editViewInfo_->NeedShowHint(canvas, AMousePos, ATextRect, AIsMultiLine, AHintText, GetMaxLineCount());
}

// ---------------------------------------------------------------------------------
// Presses and the editor

bool TcxGridTableDataCellViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) {
  TcxCustomGridTableViewInfo* info = TableViewInfo();
  TcxCustomGridTableView* view = info->GetGridView();
  TcxCustomGridTableController* controller = view->GetTableController();
  TcxCustomGridTableItem* item = item_;
  TcxCustomGridRecord* record = GridRecord();
  const TPoint p = AHitTest ? AHitTest->Pos : GetMousePos();
  if (!item || !controller) return TcxGridTableCellViewInfo::MouseDown(AHitTest, AButton, AShift);
  // Has to be read before the inherited press moves the focus. MouseUp uses it to tell a click on
  // an already focused cell from the click that focused it.
  wasFocusedAtPress_ = IsFocusedCell();
  // The records view info keeps the same fact outside the cell, so it is still there for the
  // release when focusing has made the cells anew.
  if (TcxCustomGridRecordsViewInfo* records = info->RecordsViewInfo())
    records->RememberPress(record, item, wasFocusedAtPress_);
  controller->EditOnMouseUp = false;
  TcxGridViewGuard guard(view);
  bool freed = false;
  // The destructor writes through this pointer to a local variable. The cleanup below must
  // therefore reset it before the method returns, unless the cell itself is gone.
  freedFlag_ = &freed;
  view->SetDataCellPressed(true);
  auto done = Finally([&] {
    if (!freed) freedFlag_ = nullptr;
    if (guard.Alive()) view->SetDataCellPressed(false);
  });
  if (AShift.Contains(ssDouble) && view->DoCellDblClick(this, AButton, AShift)) return true;
  if (!guard.Alive() || freed) return false;
  const bool result = TcxGridTableCellViewInfo::MouseDown(AHitTest, AButton, AShift);
  if (!guard.Alive() || !result) return result && guard.Alive();
  // The old editor could not be left because of an error, so the focus stays where it is and no
  // new editor opens.
  if (controller->EditingController()->ErrorOnEditExit()) return result;
  item->Focus();
  if (!guard.Alive()) return false;
  // Focusing may have made the record's cells anew: the rest belongs to the one shown now.
  TcxGridTableDataCellViewInfo* cell = this;
  if (freed) {
    TcxCustomGridRecordsViewInfo* records = info->RecordsViewInfo();
    cell = records ? records->FindCell(record, item) : nullptr;
  }
  // A plain left press on a cell that hot-tracks or always shows its editor opens it here. With
  // another button, Shift or Ctrl, or when no current cell is found, only the flag for MouseUp is
  // set.
  if (AButton != mbLeft || DataCellShiftOrCtrl(AShift) || !cell || !cell->ShowEditOnPress())
    controller->EditOnMouseUp = true;
  else controller->EditingController()->ShowEditByMouse(item, AShift, p.X, p.Y);
  return result;
}

// Finishes the click: runs the inherited release and the view's click event, then opens the editor
// if the press did not. A click event that reports itself handled stops the rest.
bool TcxGridTableDataCellViewInfo::MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) {
  TcxCustomGridTableView* view = TableViewInfo()->GetGridView();
  TcxCustomGridTableController* controller = view->GetTableController();
  TcxGridViewGuard guard(view);
  bool freed = false;
  freedFlag_ = &freed;
  auto done = Finally([&] {
    if (!freed) freedFlag_ = nullptr;
  });
  bool result = TcxGridTableCellViewInfo::MouseUp(AHitTest, AButton, AShift);
  if (!guard.Alive() || freed) return result;
  if (view->DoCellClick(this, AButton, AShift)) return true;
  if (!guard.Alive() || freed || !controller || !item_) return result;
  if (AButton != mbLeft || DataCellShiftOrCtrl(AShift)) return result;
  // The focus may have gone elsewhere since the press, and some cells allow no editor; both end
  // here with the inherited result.
  if (!IsFocusedCell() || !CanShowEdit()) return result;
  if (IsEditingCell()) return true;
  TcxCustomGridRecordsViewInfo* records = TableViewInfo()->RecordsViewInfo();
  // Either source will do: the cell's own flag is lost when the press replaced the cell, and then
  // the records view info still remembers.
  const bool wasFocused = wasFocusedAtPress_ || (records && records->WasFocusedAtPress(GridRecord(), item_));
  TcxCustomGridTableItem* item = item_;
  const TPoint p = AHitTest ? AHitTest->Pos : GetMousePos();
  if (!view->TableOptionsBehavior()->ImmediateEditor()) {
    // Without ImmediateEditor, the first click on a cell only focuses it and a later one starts
    // the timer. A double click does not start it.
    if (wasFocused && !controller->DoubleClick()) controller->EditingController()->StartEditShowingTimer(item);
  } else if (controller->EditOnMouseUp) {
    // Opening the editor counts as part of the press, so the view is marked as pressed for that
    // time and unmarked even if it fails, provided that the view still exists.
    view->SetDataCellPressed(true);
    auto unpress = Finally([&] {
      if (guard.Alive()) view->SetDataCellPressed(false);
    });
    controller->EditingController()->ShowEditByMouse(item, AShift, p.X, p.Y);
  }
  return result;
}
