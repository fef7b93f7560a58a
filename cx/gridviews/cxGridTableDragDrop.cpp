// The table controller's side of drag and drop: scrolling while a drag hovers at the
// first or last shown record, the data-scroll timer of drag-and-drop objects, delayed
// expansion through the grid's drag-open service, the highlighted record, focusing on
// drag-over or drop, and the drag image with the dragged record's text.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

namespace {

// The record is kept by pointer and row: a rebuilt record list frees its records, so the
// pointer is trusted only while the row still holds it.
TcxCustomGridRecord* LiveDragRecord(TcxCustomGridTableViewData* AData, int AIndex, TcxCustomGridRecord* ARecord,
                                    int AGeneration) {
  // ARecord is only compared and never read through, so it may point to a freed record. The row is
  // checked first because the slot is looked up by it.
  if (!ARecord || !AData || !AData->IsRecordIndexValid(AIndex)) return nullptr;
  // Records made anew may take a freed one's address: the generation tells them apart.
  if (AData->RecordsGeneration() != AGeneration) return nullptr;
  return AData->GetRecordSlot(AIndex) == ARecord ? ARecord : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxGridDragOpenInfoExpand

TcxGridDragOpenInfoExpand::TcxGridDragOpenInfoExpand(TcxCustomGridRecord* ARecord)
    : GridRecord(ARecord),
      viewData_(ARecord ? ARecord->ViewData : nullptr),
      recordIndex_(ARecord ? ARecord->Index : -1),
      recordsGeneration_(viewData_ ? viewData_->RecordsGeneration() : -1) {}

bool TcxGridDragOpenInfoExpand::Equals(TcxCustomGridDragOpenInfo* AInfo) {
  // The inherited test goes first, as the cast below relies on it having accepted AInfo.
  if (!TcxCustomGridDragOpenInfo::Equals(AInfo)) return false;
  auto* other = static_cast<TcxGridDragOpenInfoExpand*>(AInfo);
  // The generation takes part, so an expansion waiting from before a rebuild does not count as the
  // same one, even if row and address agree.
  return other->GridRecord == GridRecord && other->viewData_ == viewData_ && other->recordIndex_ == recordIndex_ &&
         other->recordsGeneration_ == recordsGeneration_;
}

void TcxGridDragOpenInfoExpand::Run() {
  // The delay may have outlived the record (the data changed meanwhile): nothing opens.
  TcxCustomGridRecord* record = LiveDragRecord(viewData_, recordIndex_, GridRecord, recordsGeneration_);
  // A record that cannot expand by the time the delay is over is left alone.
  if (record && record->GetExpandable()) record->Expand(false);
}

// ---------------------------------------------------------------------------------
// Highlighting and focusing

TcxCustomGridRecord* TcxCustomGridTableController::DragHighlightedRecord() const {
  return LiveDragRecord(GetViewData(), dragHighlightedIndex_, dragHighlightedRecord_, dragHighlightedGeneration_);
}

void TcxCustomGridTableController::SetDragHighlightedRecord(TcxCustomGridRecord* Value) {
  TcxCustomGridRecord* prev = DragHighlightedRecord();
  // Comparing pointers alone is not enough. If the stored record was freed and Value is a new one
  // at the same address, prev is null, and the row and generation have to be stored again.
  if (Value == dragHighlightedRecord_ && prev == dragHighlightedRecord_) return;
  dragHighlightedRecord_ = Value;
  dragHighlightedIndex_ = Value ? Value->Index : -1;
  dragHighlightedGeneration_ = Value ? Value->ViewData->RecordsGeneration() : -1;
  // Only the checked record is repainted; a highlighted record that has been freed meanwhile gives
  // null here and is skipped.
  if (prev) prev->Invalidate();
  if (Value) Value->Invalidate();
}

// A record under the point gets the focus. Elsewhere, a hit in another view of the grid moves the
// focus to that view.
void TcxCustomGridTableController::FocusObjectAt(int X, int Y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTestAt(X, Y);
  if (auto* recordHit = dynamic_cast<TcxGridRecordHitTest*>(hitTest)) {
    if (TcxCustomGridRecord* record = recordHit->GetGridRecord()) record->SetFocused(true);
  } else if (auto* viewHit = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest)) {
    if (viewHit->GridView && viewHit->GridView != GetGridView())
      if (TcxCustomGrid* grid = GetControl()) grid->SetFocusedView(viewHit->GridView);
  }
}

// ---------------------------------------------------------------------------------
// Drag scrolling

int TcxCustomGridTableController::GetDragScrollDirection(int X, int Y) {
  // Returns 1 or 2 for the first or last shown record when records scroll horizontally, 3 or 4
  // when vertically, and 0 elsewhere. When a single record is both first and last, the first one
  // wins and the result is 1 or 3.
  auto* hit = dynamic_cast<TcxGridRecordHitTest*>(GetViewInfo()->GetHitTestAt(X, Y));
  TcxCustomGridRecord* record = hit ? hit->GetGridRecord() : nullptr;
  if (!record) return 0;
  if (IsFirstVisibleRecord(record)) return IsRecordsScrollHorizontal() ? 1 : 3;
  if (IsLastVisibleRecord(record)) return IsRecordsScrollHorizontal() ? 2 : 4;
  return 0;
}

void TcxCustomGridTableController::StartDragScrollTimer(int ADirection) {
  // The direction is stored even while the timer runs, so a drag that goes from one end to the
  // other turns round at the next tick without a second timer.
  dragScrollDirection_ = ADirection;
  if (dragScrollTimer_) return;
  FreeReleasedDragTimers();
  dragScrollTimer_ = new TTimer(nullptr);
  dragScrollTimer_->SetInterval(static_cast<unsigned>(GetDragScrollInterval()));
  dragScrollTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::DragScrollTimerHandler));
}

void TcxCustomGridTableController::StopDragScrollTimer() { ReleaseDragTimer(dragScrollTimer_); }

void TcxCustomGridTableController::DragScrollTimerHandler(TObject* /*Sender*/) {
  // Scrolling can lead back to a stop of this very timer. The count makes ReleaseDragTimer set the
  // timer aside instead of freeing it inside its own handler.
  dragTimerTicking_.Begin();
  auto done = Finally([this] { dragTimerTicking_.End(); });
  if (TcxGridSite* site = GetSite()) {
    site->ScrollByWheel(dragScrollDirection_);
    site->Update();
  }
}

// ---------------------------------------------------------------------------------
// Data scrolling of drag-and-drop objects

void TcxCustomGridTableController::SetScrollDirection(int ADirection) {
  // Calls with an unchanged direction leave the timer running, so repeated mouse moves do not keep
  // starting its interval over.
  if (ADirection == scrollDirection_) return;
  // The old timer has to go first, since starting overwrites the pointer to it. The direction is
  // stored before the start because the interval depends on it.
  StopScrollDataTimer();
  scrollDirection_ = ADirection;
  if (ADirection != 0) StartScrollDataTimer();
}

void TcxCustomGridTableController::StartScrollDataTimer() {
  FreeReleasedDragTimers();
  scrollDataTimer_ = new TTimer(nullptr);
  scrollDataTimer_->SetInterval(static_cast<unsigned>(GetScrollDataTimeInterval(scrollDirection_)));
  scrollDataTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::ScrollDataTimerHandler));
}

void TcxCustomGridTableController::StopScrollDataTimer() { ReleaseDragTimer(scrollDataTimer_); }

void TcxCustomGridTableController::ScrollDataTimerHandler(TObject* /*Sender*/) {
  // At the end of the data the tick does nothing but the timer stays, so scrolling resumes if it
  // becomes possible again.
  if (!CanScrollData(scrollDirection_)) return;
  dragTimerTicking_.Begin();
  auto done = Finally([this] { dragTimerTicking_.End(); });
  // The before- and after-scroll hooks belong to concrete drag-and-drop objects.
  ScrollData(scrollDirection_);
  TcxGridSite* site = GetSite();
  // The scroll may have ended the drag, and then there is no object left to tell about the mouse.
  if (!site || !IsDragAndDropInProcess() || !GetDragAndDropObject()) return;
  site->Update();
  POINT c;
  GetCursorPos(&c);
  const TPoint p = site->ScreenToClient(TPoint(c.X, c.Y));
  // The pointer has not moved but the content below it has. A mouse move at the current position
  // makes the drag object look again at what it is over.
  site->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(p.X, p.Y));
}

// Frees the timer, or during a tick only disables it and puts it on a list. In both cases the
// caller's pointer becomes null, so a new timer can be started at once.
void TcxCustomGridTableController::ReleaseDragTimer(TTimer*& ATimer) {
  if (!ATimer) return;
  if (dragTimerTicking_.Locked()) {
    ATimer->SetEnabled(false);
    releasedDragTimers_.push_back(ATimer);
    ATimer = nullptr;
  } else {
    FreeAndNil(ATimer);
  }
}

void TcxCustomGridTableController::FreeReleasedDragTimers() {
  // Inside a tick the list may hold the timer that is ticking now. It stays there until a timer is
  // started outside any tick.
  if (dragTimerTicking_.Locked()) return;
  for (TTimer* timer : releasedDragTimers_) timer->Free();
  releasedDragTimers_.clear();
}

// ---------------------------------------------------------------------------------
// Drag opening

TcxCustomGridDragOpenInfo* TcxCustomGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* AHitTest) {
  // 108 is the expand button of concrete views' records.
  auto* hit = dynamic_cast<TcxGridRecordHitTest*>(AHitTest);
  // Returns a new object that the caller has to hand on or free, or null when there is nothing to
  // expand under the mouse.
  if (!hit || AHitTest->GetHitTestCode() != 108) return nullptr;
  TcxCustomGridRecord* record = hit->GetGridRecord();
  return record ? new TcxGridDragOpenInfoExpand(record) : nullptr;
}

bool TcxCustomGridTableController::FindDragOpenInfo(TcxCustomGridHitTest* AHitTest, TcxCustomGridDragOpenInfo*& AInfo) {
  AInfo = GetDragOpenInfo(AHitTest);
  return AInfo != nullptr;
}

// ---------------------------------------------------------------------------------
// The platform's drag and drop

void TcxCustomGridTableController::BeginDragAndDrop() {
  EditingController()->HideEdit(true);
  TcxCustomGridController::BeginDragAndDrop();
}

void TcxCustomGridTableController::DragAndDropEnd(bool Accepted) {
  // The scroll timer stops before the inherited end, so no tick can come in while the drag is
  // being taken down.
  SetScrollDirection(0);
  TcxCustomGridController::DragAndDropEnd(Accepted);
  RefreshEditor();
}

// Settles a running edit before the drag starts: a modified record is posted, an untouched one
// cancelled.
void TcxCustomGridTableController::BeforeStartDrag() {
  TcxCustomGridController::BeforeStartDrag();
  TcxCustomDataController* data = GetDataController();
  if (!data->IsEditing()) return;
  // Edit state 8: the edited record was modified.
  if (data->GetEditState() & dceModified) data->PostEditing();
  else data->Cancel();
}

bool TcxCustomGridTableController::AllowAutoDragAt(int X, int Y) {
  if (!TcxCustomGridController::AllowAutoDragAt(X, Y)) return false;
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTestAt(X, Y);
  return Is<TcxGridRecordHitTest>(hitTest) && TcxGridRecordHitTest::IsRecordHitTestClass(hitTest->ClassType());
}

void TcxCustomGridTableController::DragDrop(TObject* Source, int X, int Y) {
  // Done before the inherited drop, so that whatever runs there already finds the record under the
  // pointer focused.
  if (GetTableView()->TableOptionsBehavior()->DragFocusing() == dfDragDrop) FocusObjectAt(X, Y);
  TcxCustomGridController::DragDrop(Source, X, Y);
}

// Each option is handled by itself and none of them looks at Accept, so scrolling, opening and
// highlighting work over a target that refuses the drop. Leaving the site undoes all three.
void TcxCustomGridTableController::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TcxCustomGridController::DragOver(Source, X, Y, State, Accept);
  TcxCustomGridTableOptionsBehavior* options = GetTableView()->TableOptionsBehavior();
  const bool leaving = State == dsDragLeave;
  if (options->DragScrolling()) {
    const int direction = GetDragScrollDirection(X, Y);
    if (direction != 0 && !leaving) StartDragScrollTimer(direction);
    else StopDragScrollTimer();
  }
  if (options->DragOpening()) {
    TcxCustomGrid* grid = GetControl();
    TcxCustomGridDragOpenInfo* info = nullptr;
    if (!leaving && FindDragOpenInfo(GetViewInfo()->GetHitTestAt(X, Y), info)) {
      // With a grid the info is handed over and not used here again; without one it has to be
      // freed on the spot.
      if (grid) grid->GridSetDragOpenInfo(info);
      else info->Free();
    } else if (grid) {
      grid->GridFinishDragOpen();
    }
  }
  if (options->DragHighlighting()) {
    // Stays null on leaving and over anything that is not a record, which clears the old
    // highlight.
    TcxCustomGridRecord* record = nullptr;
    if (!leaving)
      if (auto* hit = dynamic_cast<TcxGridRecordHitTest*>(GetViewInfo()->GetHitTestAt(X, Y)))
        record = hit->GetGridRecord();
    SetDragHighlightedRecord(record);
  }
  if (!leaving && options->DragFocusing() == dfDragOver) FocusObjectAt(X, Y);
}

void TcxCustomGridTableController::GetDragImageStyle(TcxViewParameters& AParams) {
  GetTableView()->TableStyles()->GetContentParams(nullptr, nullptr, AParams);
}

void TcxCustomGridTableController::PaintDragImage(TcxCanvas* ACanvas, const TRect& R) {
  if (dragText_.empty()) return;
  TcxViewParameters params;
  GetDragImageStyle(params);
  TRect r = R;
  ACanvas->SetBrushColor(params.Color);
  ACanvas->Canvas()->FillRect(r);
  r.Left += 25;
  // Draws three frames, each one pixel inside the last. With R starting at 0 their left edges are
  // 25, 26 and 27, and the text begins at 30.
  for (int i = 0; i < 3; ++i) {
    ACanvas->Canvas()->DrawFocusRect(r);
    InflateRect(r, -1, -1);
  }
  r = TRect(R.Left + 25 + 5, R.Top + 5, R.Right - 5, R.Bottom - 5);
  if (params.Font) ACanvas->SetFont(params.Font);
  ACanvas->Font()->SetColor(params.TextColor);
  // The clear brush keeps the text from painting its own background. Solid is set again afterwards
  // for the next user of the canvas.
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->DrawText(dragText_, r, 0);
  ACanvas->Brush()->SetStyle(bsSolid);
}

void TcxCustomGridTableController::EndDrag(TObject* Target, int X, int Y) {
  // Highlight, pending expansion and scroll timer are cleared before the inherited end, since no
  // leaving drag-over needs to have come before it.
  SetDragHighlightedRecord(nullptr);
  if (TcxCustomGrid* grid = GetControl()) grid->GridFinishDragOpen();
  StopDragScrollTimer();
  TcxCustomGridController::EndDrag(Target, X, Y);
}

TSize TcxCustomGridTableController::GetDragImagesSize() {
  if (dragText_.empty()) return TSize();
  TcxViewParameters params;
  GetDragImageStyle(params);
  TcxCanvas* canvas = GetViewInfo()->GetCanvas();
  if (params.Font) canvas->SetFont(params.Font);
  const TSize text = canvas->GetTextSize(dragText_);
  // The sums match PaintDragImage: 25 before the frame plus 5 on either side of the text, and 5
  // above and below. A text of 100 by 13 gives 135 by 23, which leaves exactly 100 by 13 to draw
  // in.
  return TSize{text.cx + 35, text.cy + 10};
}

void TcxCustomGridTableController::StartDrag(TDragObject*& ADragObject) {
  TcxCustomGridController::StartDrag(ADragObject);
  // Dragging with no record selected shows the single-record cursor, the same as with one.
  GetSite()->SetDragCursor(GetSelectedRecordCount() <= 1 ? crcxGridDrag : crcxGridMultiDrag);
  GetDragDropText(dragText_);
}

void TcxCustomGridTableController::GetDragDropText(AnsiString& AText) {
  // Cleared first, so with the option off the text is empty. GetDragImagesSize then returns an
  // empty size and PaintDragImage draws nothing.
  AText.clear();
  if (!GetTableView()->TableOptionsBehavior()->DragDropText()) return;
  AText = GetTableView()->DoGetDragDropText(GetFocusedRecord(), FocusedItem());
}
