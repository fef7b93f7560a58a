// The separator.
#include "framed/rzbckgnd.h"

#include "platform/core/owned.h"

TRzSeparator::TRzSeparator(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBoundsQuiet(Left(), Top(), 200, 2);
  SetColor(clWindow);
  SetParentColor(true);
  // Set only at design time, and cleared in Loaded so that a bar read from a form keeps its stored
  // size.
  newlyPlaced_ = ComponentState().Contains(csDesigning);
  UpdateGradient();
}

void TRzSeparator::Publish(TPublisher<TRzSeparator>& p) {
  using C = TRzSeparator;
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clWindow).StoredUnlessDefault([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Prop("HighlightColor", &C::HighlightColor, &C::SetHighlightColor).Default(clHighlight);
  p.Prop("HighlightLocation", &C::HighlightLocation, &C::SetHighlightLocation).Default(hlCenter);
  p.Prop("Orientation", &C::Orientation, &C::SetOrientation).Default(orHorizontal);
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(1);
  p.Prop("ShowGradient", &C::ShowGradient, &C::SetShowGradient).Default(1);
}

// Works out in advance what Paint needs and does not repaint, so callers invalidate afterwards. A
// vertical bar with hlUpperLeft, for example, gets gdHorizontalEnd running from the highlight at
// the top to the bar's colour at the bottom.
void TRzSeparator::UpdateGradient() {
  bool horizontal = orientation_ == orHorizontal;
  // Along a horizontal bar the colour runs left to right, along a vertical one top down.
  TGradientDirection centre = horizontal ? gdVerticalCenter : gdHorizontalCenter;
  TGradientDirection end = horizontal ? gdVerticalEnd : gdHorizontalEnd;
  switch (highlightLocation_) {
    case hlCenter:
      gradientKind_ = centre;
      gradientStart_ = Color();
      gradientStop_ = highlightColor_;
      break;
    case hlUpperLeft:
      gradientKind_ = end;
      gradientStart_ = highlightColor_;
      gradientStop_ = Color();
      break;
    case hlLowerRight:
      gradientKind_ = end;
      gradientStart_ = Color();
      gradientStop_ = highlightColor_;
      break;
  }
}

void TRzSeparator::SetOrientation(TOrientation v) {
  if (orientation_ == v) return;
  orientation_ = v;
  // The stored width and height already fit the stored orientation; swapping them here would turn
  // the bar over. Loaded brings the gradient up to date.
  if (ComponentState().Contains(csLoading)) return;
  // Width and height change places: 200 x 2 becomes 2 x 200.
  SetBounds(Left(), Top(), Height(), Width());
  UpdateGradient();
  Invalidate();
}

void TRzSeparator::SetHighlightColor(TColor v) {
  if (highlightColor_ == v) return;
  highlightColor_ = v;
  UpdateGradient();
  Invalidate();
}

void TRzSeparator::SetHighlightLocation(TRzHighlightLocation v) {
  if (highlightLocation_ == v) return;
  highlightLocation_ = v;
  UpdateGradient();
  Invalidate();
}

void TRzSeparator::SetShowGradient(bool v) {
  if (showGradient_ == v) return;
  showGradient_ = v;
  Invalidate();
}

void TRzSeparator::Loaded() {
  TGraphicControl::Loaded();
  newlyPlaced_ = false;
  UpdateGradient();
}

void TRzSeparator::Resize() {
  // Dropped on a form at design time it takes the default size on its first resize.
  if (newlyPlaced_) {
    // Cleared before SetBounds, which can lead back into Resize.
    newlyPlaced_ = false;
    SetBounds(Left(), Top(), 200, 2);
  }
  TGraphicControl::Resize();
}

void TRzSeparator::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  if (!showGradient_) {
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    return;
  }
  if (!FullColorDisplay) {
    // Without full colour the bar is plain: in the highlight colour for hlCenter and hlLowerRight,
    // in its own for hlUpperLeft.
    c->Brush()->SetColor(gradientStop_);
    c->FillRect(r);
    return;
  }
  if (Width() <= 0) SetWidth(1);
  if (Height() <= 0) SetHeight(1);
  // Drawn off screen and copied in one step, so the gradient is not seen building up.
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(Width(), Height());
  TRect all(0, 0, Width(), Height());
  DrawGradient(bmp->Canvas(), all, gradientKind_, gradientStart_, gradientStop_, 1);
  c->SetCopyMode(cmSrcCopy);
  c->CopyRect(all, bmp->Canvas(), all);
}

void TRzSeparator::Dispatch(TMessage& M) {
  TGraphicControl::Dispatch(M);
  // The colour belongs to the base class, and so no setter here sees it change; this message is
  // where the gradient learns of it.
  if (M.Msg == CM_COLORCHANGED) {
    UpdateGradient();
    Invalidate();
  }
}
