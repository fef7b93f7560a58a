// Drawing of the filter builder: everything into the view info's bitmap, then one copy.
#include "cx/gridviews/filter/cxFilterControl.h"

#include "cx/base/cxLookAndFeels.h"

#include "platform/core/units.h"

namespace {

// The 8 x 8 checker of the level lines: black where x and y are both even or both odd.
TBitmap* filterCheckerBitmap = nullptr;
// Counts Init calls not yet matched by Done. The checker bitmap is built on the step from 0 to 1
// and freed on the step from 1 to 0.
int filterControlUnitCounter = 0;

void InitCxFilterControl() {
  if (filterControlUnitCounter++ != 0) return;
  filterCheckerBitmap = new TBitmap();
  filterCheckerBitmap->SetWidth(8);
  filterCheckerBitmap->SetHeight(8);
  // Because 8 is even, copies of the tile join without a break in the pattern.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) filterCheckerBitmap->Canvas()->SetPixels(x, y, (x + y) % 2 == 0 ? clBlack : clWhite);
}

void DoneCxFilterControl() {
  if (--filterControlUnitCounter != 0) return;
  // The pointer becomes null again, and PaintLevelLine then falls back to its formula.
  FreeAndNil(filterCheckerBitmap);
}

BRI_REGISTER_UNIT({12, 2}, {"cxFilterControl", &InitCxFilterControl, &DoneCxFilterControl});

}  // namespace

TcxCanvas* TcxFilterControlPainter::Canvas() const { return control_->ViewInfo()->Canvas(); }

// Asked for on each call, so a changed look and feel shows at the next paint.
const TcxCustomLookAndFeelPainter* TcxFilterControlPainter::LookAndFeelPainter() const {
  return control_->LookAndFeel()->GetPainter();
}

// ACanvas is touched only by the final copy, which avoids flicker. The order sets what lies on
// top: background, rows, add-condition button, focus frame, then the border over anything reaching
// the edge.
void TcxFilterControlViewInfo::Paint(TCanvas* ACanvas) {
  TcxCanvas* c = canvas_;
  const TRect client = control_->ClientRect();
  c->SetBrushColor(control_->Color());
  c->Canvas()->FillRect(client);
  // A negative TopRow starts at row 0. The loop relies on rows being ordered from top to bottom:
  // the first one starting at or below the client's bottom ends it, while a partly visible row is
  // still drawn.
  for (int i = std::max(0, control_->TopRow()); i < control_->RowCount(); ++i) {
    TcxCustomRowViewInfo* row = control_->Rows(i);
    if (row->Bounds().Top >= client.Bottom) break;
    painter_->PaintRow(row);
  }
  // The rows leave their own brush and fonts selected, so both are set again for the button.
  c->SetBrushColor(control_->Color());
  c->SetFont(control_->Font());
  painter_->LookAndFeelPainterButton(addConditionRect_, AddConditionCaption(), addConditionState_);
  if (!IsRectEmpty(focusRect_) && control_->Focused()) c->PaintFocusFrame(focusRect_);
  painter_->PaintBorder();
  ACanvas->CopyRect(TRect{0, 0, bitmap_->Width(), bitmap_->Height()}, bitmap_->Canvas(),
                    TRect{0, 0, bitmap_->Width(), bitmap_->Height()});
}

void TcxFilterControlPainter::LookAndFeelPainterButton(const TRect& R, const AnsiString& ACaption,
                                                       TcxButtonState AState) {
  LookAndFeelPainter()->PaintButton(Canvas(), R, ACaption, AState, true, clDefault, clDefault);
}

void TcxFilterControlPainter::PaintBorder() {
  LookAndFeelPainter()->PaintControlBorder(Canvas(), TRect{0, 0, control_->Width(), control_->Height()});
}

// Disabled text is drawn twice for an engraved look: at (10, 5) the highlight copy goes to (11, 6)
// and the shadow copy to (10, 5) over it. The clear brush keeps the second copy from wiping out
// the first.
void TcxFilterControlPainter::DrawTextAt(int X, int Y, const AnsiString& AText) {
  TCanvas* c = Canvas()->Canvas();
  if (!control_->ViewInfo()->Enabled()) {
    c->Brush()->SetStyle(bsClear);
    const TColor colour = c->Font()->Color();
    c->Font()->SetColor(clBtnHighlight);
    c->TextOut(X + 1, Y + 1, AText);
    c->Font()->SetColor(clBtnShadow);
    (void)colour;
  }
  c->TextOut(X, Y, AText);
}

// R excludes its right and bottom edges, so a line one pixel wide needs Right = Left + 1. Every
// other pixel is dark: at x = 10, y = 20 the tile pixel (2, 4) is black and gives the control's
// colour, while y = 21 reads (2, 5), white, and gives the dark one. Anchoring at the origin lets
// segments drawn for different rows meet without a jump in the dots.
void TcxFilterControlPainter::PaintLevelLine(const TRect& R) {
  TCanvas* c = Canvas()->Canvas();
  const TColor dark = ColorToRGB(cl3DDkShadow), light = ColorToRGB(control_->Color());
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) {
      // The checker anchored at the canvas origin, as a pattern brush is.
      const bool black =
          filterCheckerBitmap ? filterCheckerBitmap->Canvas()->Pixels(x & 7, y & 7) == clBlack : ((x + y) % 2 == 0);
      c->SetPixels(x, y, black ? light : dark);
    }
}

void TcxFilterControlPainter::PaintRow(TcxCustomRowViewInfo* ARow) {
  TcxCanvas* c = Canvas();
  c->SetBrushColor(control_->Color());
  // Painting a group or condition leaves the brush clear, so it must be solid again before the row
  // is filled.
  c->Canvas()->Brush()->SetStyle(bsSolid);
  c->Canvas()->FillRect(ARow->Bounds());
  c->SetFont(control_->Font());
  LookAndFeelPainterButton(ARow->ButtonRect(), ARow->ButtonCaption(), ARow->ButtonState());
  if (auto* g = dynamic_cast<TcxGroupViewInfo*>(ARow)) PaintGroup(g);
  else if (auto* cond = dynamic_cast<TcxConditionViewInfo*>(ARow)) PaintCondition(cond);
  // A row without a parent is the root and has no line leading to it.
  if (!control_->ShowLevelLines() || !ARow->Parent()) return;
  const TRect& b = ARow->Bounds();
  const int w = ARow->ButtonRect().Width();
  // The vertical line runs through the middle of the parent's button. With Left 10 and width 16, x
  // is 18.
  const int x = ARow->Parent()->ButtonRect().Left + w / 2;
  const int h = control_->ViewInfo()->RowHeight() / 2;
  const int t = b.Top;
  PaintLevelLine(TRect{x, t, x + 1, t + h});
  // The upper half always links to the parent; the lower half is drawn only if a sibling follows.
  // The extra pixel covers odd heights: for 21, h is 10 and 10 + 10 + 1 reaches the full row.
  if (!ARow->IsLastInGroup()) PaintLevelLine(TRect{x, t + h, x + 1, t + h + h + 1});
  PaintLevelLine(TRect{x, t + h, ARow->ButtonRect().Left - 3, t + h + 1});
  // Ancestors with later siblings need their line carried through this row at full height, in the
  // column of their own parent's button. The walk stops at the root. This row's w is reused, so
  // buttons are taken to be equally wide.
  for (TcxCustomRowViewInfo* a = ARow->Parent(); a && a->Parent(); a = a->Parent())
    if (!a->IsLastInGroup()) {
      const int xa = a->Parent()->ButtonRect().Left + w / 2;
      PaintLevelLine(TRect{xa, b.Top, xa + 1, b.Bottom});
    }
}

void TcxFilterControlPainter::PaintGroup(TcxGroupViewInfo* ARow) {
  TCanvas* c = Canvas()->Canvas();
  c->Brush()->SetStyle(bsClear);
  // The caption uses the font PaintRow selected, so it must come before the switch to the operator
  // font.
  if (!ARow->Caption().empty()) DrawTextAt(ARow->CaptionRect().Left, ARow->CaptionRect().Top + 1, ARow->Caption());
  Canvas()->SetFont(control_->FontBoolOperator());
  if (!ARow->BoolOperatorText().empty())
    DrawTextAt(ARow->BoolOperatorRect().Left + 1, ARow->BoolOperatorRect().Top + 1, ARow->BoolOperatorText());
}

void TcxFilterControlPainter::PaintCondition(TcxConditionViewInfo* ARow) {
  TCanvas* c = Canvas()->Canvas();
  c->Brush()->SetStyle(bsClear);
  Canvas()->SetFont(control_->FontItem());
  if (!ARow->ItemText().empty()) DrawTextAt(ARow->ItemRect().Left + 1, ARow->ItemRect().Top + 1, ARow->ItemText());
  Canvas()->SetFont(control_->FontCondition());
  const AnsiString op = ARow->OperatorText();
  if (!op.empty()) DrawTextAt(ARow->OperatorRect().Left + 1, ARow->OperatorRect().Top + 1, op);
  PaintValues(ARow);
}

// Editors are drawn first, then the text between and around them. Operators that are neither range
// nor list get the editors alone.
void TcxFilterControlPainter::PaintValues(TcxConditionViewInfo* ARow) {
  if (!ARow->HasValues()) return;
  TCanvas* c = Canvas()->Canvas();
  TcxValuesViewInfo* values = ARow->Values();
  const int op = ARow->Operator();
  for (int i = 0; i < values->Count(); ++i)
    if (TcxCustomEditViewInfo* edit = values->Values(i)->EditViewInfo) edit->Paint(Canvas());
  Canvas()->SetFont(control_->FontValue());
  // With no values there is no separator, bracket or add button, and the index Count() - 1 below
  // stays valid.
  if (values->Count() == 0) return;
  if (OperatorIsRange(op)) {
    Canvas()->SetFont(control_->FontCondition());
    c->Brush()->SetColor(control_->Color());
    // One separator fewer than values: two bounds get a single one, 4 pixels right of the first.
    for (int i = 0; i + 1 < values->Count(); ++i)
      DrawTextAt(values->Values(i)->ValueRect.Right + 4, values->Values(i)->ValueRect.Top + 1, values->Separator());
  } else if (OperatorIsList(op)) {
    c->Brush()->SetColor(control_->Color());
    for (int i = 0; i + 1 < values->Count(); ++i)
      DrawTextAt(values->Values(i)->ValueRect.Right + 2, values->Values(i)->ValueRect.Top + 1, values->Separator());
    // The opening bracket hangs on the operator and the closing one on the last value, so a last
    // value ending at 200 puts ")" at 203.
    DrawTextAt(ARow->OperatorRect().Right + 4, ARow->OperatorRect().Top, "(");
    const TRect& last = values->Values(values->Count() - 1)->ValueRect;
    DrawTextAt(last.Right + 3, last.Top + 1, ")");
    LookAndFeelPainterButton(values->AddButtonRect(), "+", values->AddButtonState());
  }
}
