// Cells: their calculation, text measuring, mouse states and hints, and their painter.
#include "cx/gridviews/cxGridCustomView.h"

#include "platform/core/owned.h"

#include <algorithm>

namespace {

// Narrows [AStart, AEnd) to ASize at its start (0), its end (1) or its centre (2).
void AlignTextSpan(int& AStart, int& AEnd, int ASize, int AKind) {
  if (AKind == 1) {
    // Text larger than the span sticks out past its start here. With centring it sticks out on
    // both sides: [10, 20) narrowed to 20 becomes [5, 25).
    AStart = AEnd - ASize;
    return;
  }
  // Half of the spare room goes before the text: [10, 50) narrowed to 20 starts at (10 + 50 - 20)
  // / 2 = 20 and ends at 40.
  if (AKind == 2) AStart = (AStart + AEnd - ASize) / 2;
  AEnd = AStart + ASize;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxCustomGridCellViewInfo

void TcxCustomGridCellViewInfo::BeforeDestruction() {
  // Set before the state changes below, because SetState can reach Update, and the view cell's
  // Update returns at once for a cell being destroyed.
  destroying_ = true;
  SetMouseCapture(false);
  SetState(gcsNormal);
  // SetState does nothing for a cell that is already normal, so the tracking is ended explicitly
  // as well.
  EndMouseTracking(static_cast<IcxMouseTrackingAreaTest*>(this));
  TObject::BeforeDestruction();
}

// A press cut short this way does not click: MouseUp calls Click only when it finds the cell still
// pressed.
void TcxCustomGridCellViewInfo::MouseCaptureLost() { SetState(gcsNormal); }

// A cell holding the capture keeps its state, so a press can be dragged out and back. A pressed
// check cell keeps its state too, since just the hot state is dropped.
void TcxCustomGridCellViewInfo::MouseLeave() {
  if (!HasMouseCapture() && state_ == gcsHot) SetState(gcsNormal);
}

void TcxCustomGridCellViewInfo::CalculateParamsIfNeeded() {
  // The second flag stops recursion: CalculateParams calls CalculateWidth, and measuring helpers
  // such as MeasureTextHeight come back here.
  if (paramsCalculated_ || calculatingParams_) return;
  calculatingParams_ = true;
  // Runs on leaving the scope even if CalculateParams throws, so the flag can't stay set; the
  // parameters then count as calculated until ResetCalculatedValues.
  auto done = Finally([this] {
    calculatingParams_ = false;
    paramsCalculated_ = true;
  });
  CalculateParams();
}

void TcxCustomGridCellViewInfo::CalculateParams() {
  alignmentHorz_ = GetAlignmentHorz();
  alignmentVert_ = GetAlignmentVert();
  GetViewParams(params_);
  borders_ = GetBorders();
  text_ = GetText();
  multiLine_ = GetMultiLine();
  multiLinePainting_ = GetMultiLinePainting();
  // Comes last because measuring needs the values above: GetTextWidth reads text_ and the font in
  // params_ without loading them itself.
  SetWidth(CalculateWidth());
}

// A width or height of -1 asks the cell for its own size. The parameters are loaded first, since
// the size may depend on font, text and borders.
void TcxCustomGridCellViewInfo::Calculate(int ALeftBound, int ATopBound, int AWidth, int AHeight) {
  CalculateParamsIfNeeded();
  if (AWidth == -1) AWidth = CalculateWidth();
  if (AHeight == -1) AHeight = CalculateHeight();
  bounds_ = ::Bounds(ALeftBound, ATopBound, AWidth, AHeight);
  // Content bounds measured for other bounds would be stale.
  contentBounds_ = TRect();
  // Runs once bounds_ is set and the old content bounds are dropped, so an override that asks for
  // geometry gets the new one. bounds_ goes by reference and may still be adjusted.
  AfterCalculateBounds(bounds_);
  calculated_ = true;
}

void TcxCustomGridCellViewInfo::CalculateByRect(const TRect& ABounds) {
  // Clamping keeps an inverted rectangle from being read as a request for automatic size: Left 10
  // and Right 9 give a width of -1, which is passed on as 0.
  Calculate(ABounds.Left, ABounds.Top, std::max(0, ABounds.Width()), std::max(0, ABounds.Height()));
}

// Leaves bounds_ alone; the parameters are loaded again at the next CalculateParamsIfNeeded and
// the content bounds at the next GetContentBounds.
void TcxCustomGridCellViewInfo::ResetCalculatedValues() {
  paramsCalculated_ = false;
  contentBounds_ = TRect();
}

void TcxCustomGridCellViewInfo::Recalculate() {
  ResetCalculatedValues();
  // Passing the member itself works because CalculateByRect takes its four numbers by value before
  // Calculate assigns bounds_.
  CalculateByRect(bounds_);
}

void TcxCustomGridCellViewInfo::Offset(int DX, int DY) {
  OffsetRect(bounds_, DX, DY);
  // Empty content bounds mean "not computed yet"; the next GetContentBounds derives them from the
  // moved bounds_.
  if (!IsRectEmpty(contentBounds_)) OffsetRect(contentBounds_, DX, DY);
}

// Computed on first use and cached. A cell with no room inside its borders has an empty result,
// which is simply worked out again at each call.
const TRect& TcxCustomGridCellViewInfo::GetContentBounds() {
  if (IsRectEmpty(contentBounds_)) CalculateContentBounds(contentBounds_);
  return contentBounds_;
}

void TcxCustomGridCellViewInfo::CalculateContentBounds(TRect& R) {
  R = bounds_;
  if (borders_.Contains(bLeft)) R.Left += GetBorderWidth(bLeft);
  if (borders_.Contains(bTop)) R.Top += GetBorderWidth(bTop);
  if (borders_.Contains(bRight)) R.Right -= GetBorderWidth(bRight);
  if (borders_.Contains(bBottom)) R.Bottom -= GetBorderWidth(bBottom);
}

// Builds the strip outwards from the content edge. With bounds (0, 0, 100, 20) and four borders of
// width 1, the content is (1, 1, 99, 19), the left strip (0, 0, 1, 20) and the top strip (1, 0,
// 99, 1).
void TcxCustomGridCellViewInfo::GetBorderBounds(TcxBorder ASide, TRect& R) {
  R = GetContentBounds();
  switch (ASide) {
    case bLeft:
      R.Right = R.Left;
      R.Left -= GetBorderWidth(bLeft);
      break;
    case bTop:
      R.Bottom = R.Top;
      R.Top -= GetBorderWidth(bTop);
      break;
    case bRight:
      R.Left = R.Right;
      R.Right += GetBorderWidth(bRight);
      break;
    case bBottom:
      R.Top = R.Bottom;
      R.Bottom += GetBorderWidth(bBottom);
      break;
  }
  // The vertical strips take the corners, so the horizontal ones span just the content width and
  // no two strips overlap.
  if (ASide == bLeft || ASide == bRight) {
    if (borders_.Contains(bTop)) R.Top -= GetBorderWidth(bTop);
    if (borders_.Contains(bBottom)) R.Bottom += GetBorderWidth(bBottom);
  }
}

void TcxCustomGridCellViewInfo::GetTextAreaBounds(TRect& R) {
  R = GetContentBounds();
  InflateRect(R, -2, -2);
}

TcxTextFlags TcxCustomGridCellViewInfo::GetTextFlags(bool AForPainting) {
  TcxTextFlags flags = 0;
  switch (alignmentHorz_) {
    case taLeftJustify: flags |= tfAlignLeft; break;
    case taRightJustify: flags |= tfAlignRight; break;
    case taCenter: flags |= tfAlignHCenter; break;
  }
  switch (alignmentVert_) {
    case vaTop: flags |= tfAlignTop; break;
    case vaBottom: flags |= tfAlignBottom; break;
    case vaCenter: flags |= tfAlignVCenter; break;
  }
  // Measuring and painting have separate multi-line settings, so a cell may be measured as one
  // line and still be painted wrapped.
  flags |= (AForPainting ? multiLinePainting_ : multiLine_) ? tfWordBreak : tfSingleLine;
  if (GetShowEndEllipsis()) flags |= tfShowEndEllipsis;
  return flags;
}

int TcxCustomGridCellViewInfo::MeasureTextHeight(bool AForPainting) {
  CalculateParamsIfNeeded();
  TRect r;
  // The text is measured within the current text area, so for wrapped text the height depends on
  // the width the cell has at this moment.
  GetTextAreaBounds(r);
  TcxCanvas* canvas = GetCanvas();
  if (params_.Font) canvas->SetFont(params_.Font);
  TcxTextFlags flags = GetTextFlags(AForPainting);
  // Vertical alignment is for placing text, not measuring it, so bottom and centre are replaced by
  // top. Painting asks GetTextFlags afresh and keeps them.
  flags = static_cast<TcxTextFlags>((flags & ~(tfAlignBottom | tfAlignVCenter)) | tfAlignTop);
  canvas->CalcTextBounds(text_, r, flags);
  return r.Height();
}

// Expects the parameters to be loaded already; unlike MeasureTextHeight it does not load them.
int TcxCustomGridCellViewInfo::GetTextWidth() {
  TcxCanvas* canvas = GetCanvas();
  if (params_.Font) canvas->SetFont(params_.Font);
  return canvas->GetTextWidth(text_);
}

int TcxCustomGridCellViewInfo::GetTextCellHeight() {
  // Just the height of the result is used, so the zero width is a placeholder; GetTextCellWidth
  // does the same the other way round.
  TSize size{0, GetTextHeight()};
  GetCellTextAreaSize(size);
  return size.cy;
}

int TcxCustomGridCellViewInfo::GetTextCellWidth() {
  TSize size{GetTextWidth(), 0};
  GetCellTextAreaSize(size);
  return size.cx;
}

TRect TcxCustomGridCellViewInfo::GetTextBounds() {
  TRect r;
  GetTextAreaBounds(r);
  const int w = GetTextWidth();
  // Text too wide for the area is wrapped when painted, so it is taken to fill the whole area.
  // Otherwise a 40 wide text centred in 2..98 gets 30..70.
  if (multiLinePainting_ && r.Width() < w) return r;
  // Both alignments count start 0, end 1, centre 2.
  AlignTextSpan(r.Left, r.Right, w, alignmentHorz_);
  AlignTextSpan(r.Top, r.Bottom, GetTextHeight(), alignmentVert_);
  return r;
}

int TcxCustomGridCellViewInfo::GetLineHeight(TcxCustomGridViewInfo* AViewInfo, bool AFlag) {
  CalculateParamsIfNeeded();
  // Single-line cells take the height of the font whatever their text; multi-line cells have their
  // actual text measured.
  const int h = multiLine_ ? MeasureTextHeight(false) : AViewInfo->GetFontHeight(params_.Font);
  return GetCellHeight(h, AFlag);
}

TcxCustomGridHitTest* TcxCustomGridCellViewInfo::GetHitTest(TPoint P) {
  if (!CanBeHitTested() || !PtInCell(P)) return nullptr;
  TClass hitTestClass = GetHitTestClass();
  if (!hitTestClass) return nullptr;
  TcxCustomGridHitTest* hitTest = GetGridHitTest(hitTestClass, P);
  InitHitTest(hitTest);
  return hitTest;
}

bool TcxCustomGridCellViewInfo::PtInCell(TPoint P) { return PtInRect(bounds_, P); }

bool TcxCustomGridCellViewInfo::MatchesHitTest(TcxCustomGridHitTest* AHitTest) {
  // Compares the kind of hit test, not the position, so another cell with the same hit test class
  // matches too unless an override narrows it.
  return AHitTest && AHitTest->InheritsFrom(GetHitTestClass());
}

void TcxCustomGridCellViewInfo::Invalidate() {
  if (TcxControl* control = GetControl()) control->InvalidateArea(bounds_, false);
}

bool TcxCustomGridCellViewInfo::HasMouseCapture() {
  TcxControl* control = GetControl();
  return control && control->MouseCaptureObject() == static_cast<TObject*>(this);
}

void TcxCustomGridCellViewInfo::SetMouseCapture(bool Value) {
  TcxControl* control = GetControl();
  // The equality test also protects other holders: releasing does nothing unless this very cell
  // has the capture.
  if (!control || Value == HasMouseCapture()) return;
  control->SetMouseCaptureObject(Value ? this : nullptr);
}

void TcxCustomGridCellViewInfo::BeforeCustomDraw(TcxCanvas* ACanvas) {
  ACanvas->Brush()->SetColor(params_.Color);
  if (params_.Font) ACanvas->SetFont(params_.Font);
  // Follows SetFont because a font brings its own colour, which would replace this one.
  ACanvas->Font()->SetColor(params_.TextColor);
}

// These changes last for the current painting; PaintContent puts the saved parameters back
// afterwards.
void TcxCustomGridCellViewInfo::AfterCustomDraw(TcxCanvas* ACanvas) {
  params_.Color = ACanvas->Brush()->Color();
  params_.Font = ACanvas->Font();
  params_.TextColor = ACanvas->Font()->Color();
}

bool TcxCustomGridCellViewInfo::RunCustomDraw(TcxCanvas* ACanvas,
                                              bool (TcxCustomGridCellViewInfo::*ADraw)(TcxCanvas*)) {
  BeforeCustomDraw(ACanvas);
  const bool done = (this->*ADraw)(ACanvas);
  // What a handler left on the canvas without drawing is what the cell draws with.
  if (!done) AfterCustomDraw(ACanvas);
  return done;
}

bool TcxCustomGridCellViewInfo::DoCustomDraw(TcxCanvas* ACanvas) {
  // Without a handler the canvas and the parameters stay untouched, and false tells the painter to
  // draw the cell itself.
  return HasCustomDraw() && RunCustomDraw(ACanvas, &TcxCustomGridCellViewInfo::CustomDraw);
}

bool TcxCustomGridCellViewInfo::DoCustomDrawBackground(TcxCanvas* ACanvas) {
  return HasCustomDrawBackground() && RunCustomDraw(ACanvas, &TcxCustomGridCellViewInfo::CustomDrawBackground);
}

TcxCustomGridCellPainterClass TcxCustomGridCellViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxCustomGridCellPainter>;
}

void TcxCustomGridCellViewInfo::Paint(TcxCanvas* ACanvas) {
  if (!CanDraw()) return;
  TcxCustomGridCellPainterClass painterClass = GetPainterClass();
  if (!painterClass) return;
  // A null canvas means the cell's own one. The painter lives for this one call and is freed on
  // return.
  TOwned<TcxCustomGridCellPainter> painter(painterClass(ACanvas ? ACanvas : GetCanvas(), this));
  painter->Paint();
}

// BeforeStateChange still sees the old state, StateChanged the new one. Setting the same state
// again triggers neither repainting nor tracking.
void TcxCustomGridCellViewInfo::SetState(TcxGridCellState Value) {
  if (state_ == Value) return;
  BeforeStateChange();
  state_ = Value;
  StateChanged();
}

void TcxCustomGridCellViewInfo::StateChanged() {
  if (InvalidateOnStateChange()) Update();
  switch (state_) {
    case gcsNormal: EndMouseTracking(static_cast<IcxMouseTrackingAreaTest*>(this)); break;
    case gcsHot:
      if (TcxControl* control = GetControl())
        BeginMouseTracking(control, bounds_, static_cast<IcxMouseTrackingAreaTest*>(this));
      break;
    case gcsPressed:
      // With the capture the cell keeps receiving the mouse after it leaves the bounds, which
      // MouseMove and MouseUp rely on for a drag out of the cell.
      if (CaptureMouseOnPress()) SetMouseCapture(true);
      break;
  }
  AfterStateChanged();
}

bool TcxCustomGridCellViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                          TShiftState /*AShift*/) {
  if (AButton != mbLeft || !GetHotTrack() || !MatchesHitTest(AHitTest)) return false;
  // A plain cell is pressed from whatever state it is in. A check cell toggles between hot and
  // pressed with each click; from normal it stays as it is, yet the click still counts as handled.
  if (!GetIsCheck() || state_ == gcsHot) SetState(gcsPressed);
  else if (state_ == gcsPressed) SetState(gcsHot);
  return true;
}

bool TcxCustomGridCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState /*AShift*/) {
  if (!GetHotTrack()) return false;
  const bool over = MatchesHitTest(AHitTest);
  if (GetIsCheck()) {
    if (state_ == gcsPressed) return false;
    SetState(over ? gcsHot : gcsNormal);
  } else if (over) {
    // While captured, a plain cell shows pressed over itself and hot outside. Pressing, dragging
    // out and releasing therefore ends in hot, and MouseUp makes no click of it.
    SetState(HasMouseCapture() ? gcsPressed : gcsHot);
  } else {
    SetState(HasMouseCapture() ? gcsHot : gcsNormal);
  }
  return true;
}

bool TcxCustomGridCellViewInfo::MouseUp(TcxCustomGridHitTest* /*AHitTest*/, TMouseButton AButton,
                                        TShiftState /*AShift*/) {
  if (AButton != mbLeft || GetIsCheck()) return false;
  // Remembered before SetState clears it. Click comes last, after the cell is back to normal, and
  // nothing of the cell is read once it returns.
  const bool wasPressed = state_ == gcsPressed;
  SetState(gcsNormal);
  if (!wasPressed) return false;
  Click();
  return true;
}

// ---------------------------------------------------------------------------------
// TcxCustomGridViewCellViewInfo

TcxCustomGridViewCellViewInfo::~TcxCustomGridViewCellViewInfo() {
  // Run here, while this class's overrides still work; in the base destructor the virtual calls
  // for the control would no longer reach them. gridViewInfo_ has to outlive the cell.
  BeforeDestructionOnce();
  gridViewInfo_->RemoveCellViewInfo(this, true);
}

TcxCustomGridView* TcxCustomGridViewCellViewInfo::GetGridView() const { return gridViewInfo_->GetGridView(); }

TcxCustomGridController* TcxCustomGridViewCellViewInfo::GetController() const { return GetGridView()->Controller(); }

TcxCustomLookAndFeelPainterClass TcxCustomGridViewCellViewInfo::GetLookAndFeelPainter() const {
  return gridViewInfo_->GetLookAndFeelPainter();
}

void TcxCustomGridViewCellViewInfo::Invalidate() { GetGridView()->InvalidateRect(bounds_); }

TcxCanvas* TcxCustomGridViewCellViewInfo::GetCanvas() { return gridViewInfo_->GetCanvas(); }

TcxControl* TcxCustomGridViewCellViewInfo::GetControl() { return gridViewInfo_->Site(); }

void TcxCustomGridViewCellViewInfo::Update() {
  if (Destroying()) return;
  CalculateParamsIfNeeded();
  TcxCustomGridCellViewInfo::Update();
}

bool TcxCustomGridViewCellViewInfo::MatchesHitTest(TcxCustomGridHitTest* AHitTest) {
  auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(AHitTest);
  // The view must match too, so a hit on the same kind of cell in another view does not affect
  // this one.
  return TcxCustomGridCellViewInfo::MatchesHitTest(AHitTest) && viewHitTest && viewHitTest->GridView == GetGridView();
}

void TcxCustomGridViewCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
  TcxCustomGridCellViewInfo::InitHitTest(AHitTest);
  gridViewInfo_->InitHitTest(AHitTest);
}

void TcxCustomGridViewCellViewInfo::AfterCalculateBounds(TRect& ABounds) {
  TcxCustomGridCellViewInfo::AfterCalculateBounds(ABounds);
  const TPoint mouse = gridViewInfo_->MousePos();
  // A cell laid out under a resting mouse turns hot right away: a mouse move is simulated at the
  // last known position instead of waiting for a real one.
  if (!UpdatesHotTrackOnCalculate() || !GetHotTrack() || !PtInRect(ABounds, mouse)) return;
  TcxCustomGridHitTest* hitTest = GetGridHitTest(GetHitTestClass(), mouse);
  InitHitTest(hitTest);
  MouseMove(hitTest, TShiftState());
}

bool TcxCustomGridViewCellViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
  const bool result = TcxCustomGridCellViewInfo::MouseMove(AHitTest, AShift);
  // The hint is checked whatever the base call returned. CheckHint reads the position from the hit
  // test, so a visible cell with hints must not be given null.
  if (GetVisible() && HasHint()) CheckHint(AHitTest);
  return result;
}

void TcxCustomGridViewCellViewInfo::CheckHint(TcxCustomGridHitTest* AHitTest) {
  AnsiString text;
  TRect textRect;
  bool multiLine = false;
  if (!NeedShowHint(AHitTest->Pos, text, textRect, multiLine)) {
    GetController()->HideHint();
    return;
  }
  TRect cellBounds, limited;
  GetCellBoundsForHint(cellBounds);
  // Intersecting into a separate rectangle keeps textRect as it was when the two don't overlap.
  // Empty cell bounds mean no limit.
  if (!IsRectEmpty(cellBounds) && IntersectRect(limited, textRect, cellBounds)) textRect = limited;
  TRect area;
  GetHintAreaBounds(area);
  if (!IsRectEmpty(cellBounds)) IntersectRect(area, area, cellBounds);
  GetController()->ShowHint(area, textRect, Params().Font, multiLine, text);
}

bool TcxCustomGridViewCellViewInfo::NeedShowHint(TPoint AMousePos, AnsiString& AHintText, TRect& ATextRect,
                                                 bool& AIsMultiLine) {
  if (Text().empty()) return false;
  TRect area;
  GetHintAreaBounds(area);
  if (!PtInRect(area, AMousePos)) return false;
  TRect r;
  GetTextAreaBounds(r);
  // The text counts as cut if it is too high, or too wide while painted on one line: 120 wide in a
  // 96 wide area needs a hint.
  bool cut = MeasureTextHeight(true) > r.Height() || (!MultiLinePainting() && GetTextWidth() > r.Width());
  if (!cut) {
    // Text that fits its own area can still reach outside the hint area, so its aligned position
    // is checked as well.
    const TRect text = GetTextBounds();
    cut = text.Left < area.Left || text.Top < area.Top || text.Right > area.Right || text.Bottom > area.Bottom;
  }
  if (!cut) return false;
  AHintText = Text();
  AIsMultiLine = MultiLinePainting();
  ATextRect = r;
  return true;
}

// ---------------------------------------------------------------------------------
// TcxCustomGridCellPainter

void TcxCustomGridCellPainter::Paint() {
  if (!IsBoundsVisible()) return;
  BeforePaint();
  PaintContent();
  DrawFocusRect();
  // Has to come last: once the bounds are out of the clip region, nothing more can be drawn on the
  // cell, the focus frame included.
  if (ExcludeFromClipRect()) ExcludeFromClipping();
}

void TcxCustomGridCellPainter::PaintContent() {
  {
    TcxGridCellViewParams saved;
    viewInfo_->SaveParams(saved);
    // Undoes what custom drawing left in the parameters, also on an exception. The borders are
    // drawn after this scope, so they appear even on a custom-drawn cell.
    auto restore = Finally([this, saved] { viewInfo_->RestoreParams(saved); });
    if (!viewInfo_->DoCustomDraw(canvas_)) DrawContent();
  }
  DrawBorders();
}

void TcxCustomGridCellPainter::DrawContent() {
  // A background handler that returns false may still have changed colours or font, and DrawText
  // then uses them. The text is drawn in both cases.
  if (!viewInfo_->DoCustomDrawBackground(canvas_)) DrawBackground();
  DrawText();
}

void TcxCustomGridCellPainter::DrawBackground() {
  const TRect& r = viewInfo_->GetContentBounds();
  if (viewInfo_->HasBackgroundBitmap()) {
    DrawBackgroundBitmap(canvas_, r);
    return;
  }
  canvas_->Brush()->SetColor(viewInfo_->Params().Color);
  canvas_->FillAreaOrTile(r);
}

bool TcxCustomGridCellPainter::DrawBackgroundBitmap(TcxCanvas* ACanvas, const TRect& R) {
  TBitmap* bitmap = viewInfo_->GetBackgroundBitmap();
  if (!bitmap) return false;
  ACanvas->FillAreaOrTile(R, bitmap);
  return true;
}

void TcxCustomGridCellPainter::DrawBorder(TcxBorder ABorder) {
  canvas_->Brush()->SetColor(viewInfo_->GetBorderColor(ABorder));
  TRect r;
  viewInfo_->GetBorderBounds(ABorder, r);
  canvas_->Canvas()->FillRect(r);
}

void TcxCustomGridCellPainter::DrawBorders() {
  for (TcxBorder side : {bLeft, bTop, bRight, bBottom})
    if (viewInfo_->Borders().Contains(side)) DrawBorder(side);
}

// False when Paint was given a different canvas, which keeps the focus frame out of such output.
bool TcxCustomGridCellPainter::IsMainCanvas() { return canvas_ == viewInfo_->GetCanvas(); }

void TcxCustomGridCellPainter::DrawFocusRect() {
  if (viewInfo_->GetShowFocusRect() && IsMainCanvas()) DoDrawFocusRect();
}

void TcxCustomGridCellPainter::DoDrawFocusRect() {
  TRect r = viewInfo_->Bounds();
  // Two nested frames make the focus thicker: for bounds (0, 0, 100, 20) they are (1, 1, 99, 19)
  // and (2, 2, 98, 18).
  InflateRect(r, -1, -1);
  canvas_->PaintFocusFrame(r);
  InflateRect(r, -1, -1);
  canvas_->PaintFocusFrame(r);
}

void TcxCustomGridCellPainter::DrawText() {
  const AnsiString& text = viewInfo_->Text();
  if (text.empty()) return;
  TRect r;
  viewInfo_->GetTextAreaBounds(r);
  const TcxGridCellViewParams& params = viewInfo_->Params();
  if (params.Font) canvas_->SetFont(params.Font);
  canvas_->Font()->SetColor(params.TextColor);
  // A clear brush lets the background show through behind the letters; the solid style is put back
  // at the end for the fills that follow.
  canvas_->Brush()->SetStyle(bsClear);
  PrepareCanvasForDrawText();
  TcxControl* control = viewInfo_->GetControl();
  // A cell without a control is drawn as enabled.
  canvas_->DrawText(text, r, viewInfo_->GetTextFlags(true), !control || control->Enabled());
  UnprepareCanvasForDrawText();
  canvas_->Brush()->SetStyle(bsSolid);
}

// Whatever is painted later in the same pass, such as a background behind the cells, then leaves
// this cell intact.
void TcxCustomGridCellPainter::ExcludeFromClipping() { canvas_->ExcludeFromClip(viewInfo_->Bounds()); }

bool TcxCustomGridCellPainter::IsBoundsVisible() {
  TRect r;
  viewInfo_->GetPaintBounds(r);
  return canvas_->IsRectVisible(r);
}
