// Tabs drawn as push buttons and as flat buttons.
#include "cx/base/cxPCPainters.h"

#include <algorithm>

namespace {

// Two one-pixel bevels: the outer ring, then the ring inside it.
void ButtonsPainterBevel(TcxCanvas* ACanvas, const TRect& R, TColor AOuterTopLeft, TColor AOuterBottomRight,
                         TColor AInnerTopLeft, TColor AInnerBottomRight) {
  // Drawing stays within two pixels of R's edge, so a caller that wants the face inside both rings
  // insets its own rectangle by 2 afterwards.
  ACanvas->FillBorderSides(R, AOuterTopLeft, AOuterBottomRight, cxBordersAll);
  TRect inner = R;
  InflateRect(inner, -1, -1);
  ACanvas->FillBorderSides(inner, AInnerTopLeft, AInnerBottomRight, cxBordersAll);
}

}  // namespace

// The function-local static gives the same address on each call, which the registry's comparison
// of class pointers depends on.
TcxPCPainterClass TcxPCButtonedPainter::Class() {
  static const TMeta meta;
  return &meta;
}

TcxPCPainterClass TcxPCButtonsPainter::Class() {
  static const TMeta meta;
  return &meta;
}

TcxPCPainterClass TcxPCFlatButtonsPainter::Class() {
  static const TMeta meta;
  return &meta;
}

// ---------------------------------------------------------------------------------
// TcxPCButtonedPainter

TColor TcxPCButtonedPainter::GetTabColor(int AVisibleIndex) {
  // A highlighted tab keeps clHighlight even when it is also the current tab, because that test
  // comes first.
  TcxTab* tab = Control()->VisibleTabs(AVisibleIndex);
  if (tab->Highlighted()) return clHighlight;
  return tab->Index() == Control()->TabIndex() ? clBtnHighlight : clBtnFace;
}

// The focused tab is ruled out before the other tests, so it counts as inactive even while pressed
// or selected. FocusedTab and PressedTab are compared as visible indexes, TabIndex with the tab's
// own Index; the two numberings must not be mixed.
bool TcxPCButtonedPainter::IsTabActive(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  if (AVisibleIndex == c->FocusedTab()) return false;
  TcxTab* tab = c->VisibleTabs(AVisibleIndex);
  return AVisibleIndex == c->PressedTab() || tab->Selected() || tab->Index() == c->TabIndex();
}

// Narrows the standard rectangle by 2 pixels on each side that has tab rows, then by 2 all round
// for a frame. With one top row, horizontal tabs and a frame, the top edge moves down 4 and the
// other edges move in 2.
void TcxPCButtonedPainter::GetPageFrameRect(TRect& ARect) {
  TcxPCStandardPainter::GetPageFrameRect(ARect);
  TcxCustomTabControl* c = Control();
  if (!c->HideTabs()) {
    const bool vertical = TabsAreVertical();
    // The conditional yields the chosen edge itself, not a copy, so the addition changes ARect.
    if (c->TopRowCount() > 0) (vertical ? ARect.Left : ARect.Top) += 2;
    if (c->RowCount() > c->TopRowCount()) (vertical ? ARect.Right : ARect.Bottom) -= 2;
  }
  if (c->ShowFrame()) InflateRect(ARect, -2, -2);
}

void TcxPCButtonedPainter::DrawPageFrame() {
  if (Control()->ShowFrame()) TcxPCStandardPainter::DrawPageFrame();
}

TRect TcxPCButtonedPainter::TabFrameRect(int AVisibleIndex) {
  TRect r;
  bool intersect;
  GetTabDrawRect(AVisibleIndex, r, intersect);
  return r;
}

// ---------------------------------------------------------------------------------
// TcxPCButtonsPainter

bool TcxPCButtonsPainter::IsTabActive(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TcxTab* tab = c->VisibleTabs(AVisibleIndex);
  return AVisibleIndex == c->FocusedTab() || AVisibleIndex == c->PressedTab() || tab->Selected() ||
         tab->Index() == c->TabIndex();
}

void TcxPCButtonsPainter::GetTextMargins(int, TPoint& AMargins) {
  AMargins = Control()->ImageList()->GetImageSize().cx > 0 ? TPoint(2, 3) : TPoint(3, 3);
}

void TcxPCButtonsPainter::DrawTabFrame(int AVisibleIndex) {
  TRect r = TabFrameRect(AVisibleIndex);
  TcxCanvas* canvas = Canvas();
  // The active tab has its dark colours at the top left and looks pressed in; the other order
  // makes it stand out.
  if (IsTabActive(AVisibleIndex)) ButtonsPainterBevel(canvas, r, cl3DDkShadow, clBtnHighlight, clBtnShadow, cl3DLight);
  else ButtonsPainterBevel(canvas, r, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow);
  // The inset skips both bevel rings, so the fill does not paint over them.
  InflateRect(r, -2, -2);
  canvas->SetBrushColor(GetTabColor(AVisibleIndex));
  canvas->Canvas()->FillRect(r);
  DrawTabFocusRect(AVisibleIndex, r);
}

// ---------------------------------------------------------------------------------
// TcxPCFlatButtonsPainter

void TcxPCFlatButtonsPainter::DrawTabFrame(int AVisibleIndex) {
  TcxCustomTabControl* c = Control();
  TRect r = TabFrameRect(AVisibleIndex);
  TcxCanvas* canvas = Canvas();
  // An active tab gets two sunken rings and a hot or focused one a single raised ring, while the
  // rest get none. The rectangle shrinks by the width of the rings drawn, so the shared fill below
  // covers just what is left.
  if (IsTabActive(AVisibleIndex)) {
    ButtonsPainterBevel(canvas, r, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight);
    InflateRect(r, -2, -2);
  } else if (AVisibleIndex == c->HotTab() || AVisibleIndex == c->FocusedTab()) {
    canvas->FillBorderSides(r, clBtnHighlight, clBtnShadow, cxBordersAll);
    InflateRect(r, -1, -1);
  }
  canvas->SetBrushColor(GetTabColor(AVisibleIndex));
  canvas->Canvas()->FillRect(r);
  DrawTabFocusRect(AVisibleIndex, r);
}

void TcxPCFlatButtonsPainter::DrawTabs() {
  TcxPCButtonedPainter::DrawTabs();
  TcxCustomTabControl* c = Control();
  const bool vertical = TabsAreVertical();
  TcxCanvas* canvas = Canvas();
  // A separator of two lines in the middle of the gap between two button rectangles,
  // along (AAcrossRows false) or across the line.
  auto separate = [&](const TRect& A, const TRect& B, bool AAcrossRows) {
    // Tabs side by side in a horizontal line, or rows of vertical tabs, are separated along X; the
    // other two cases along Y.
    const bool horizontalGap = vertical == AAcrossRows;  // the gap runs along X
    int lowA = horizontalGap ? A.Left : A.Top, highA = horizontalGap ? A.Right : A.Bottom;
    int lowB = horizontalGap ? B.Left : B.Top, highB = horizontalGap ? B.Right : B.Bottom;
    // Works with A on either side of B. If they overlap, the end falls before the start and the
    // width test below rejects the pair.
    int gapStart = highA <= lowB ? highA : highB;
    int gapEnd = highA <= lowB ? lowB : lowA;
    if (gapEnd - gapStart < 2) return;
    // For a gap from 50 to 60 this gives 54, so the dark line lies at 54 and the light one at 55.
    int first = gapStart + (gapEnd - gapStart) / 2 - 1;
    int spanStart = (horizontalGap ? A.Top : A.Left) + 1;
    int spanEnd = (horizontalGap ? A.Bottom : A.Right) - 1;
    for (int k = 0; k < 2; ++k) {
      TRect line = horizontalGap ? TRect(first + k, spanStart, first + k + 1, spanEnd)
                                 : TRect(spanStart, first + k, spanEnd, first + k + 1);
      canvas->SetBrushColor(k == 0 ? clBtnShadow : clBtnHighlight);
      canvas->Canvas()->FillRect(line);
      // Taking the line out of the clip keeps later painting on this canvas from covering it.
      canvas->ExcludeFromClip(line);
    }
  };
  if (!c->MultiLine()) {
    // A negative first index means no tab to start from and ends the loop at once; stopping before
    // the last visible tab keeps i + 1 in range.
    for (int i = c->FirstVisibleTab(); i >= 0 && i < c->LastVisibleTab(); ++i)
      separate(c->VisibleTabs(i)->FullRect(), c->VisibleTabs(i + 1)->FullRect(), false);
  } else if (c->Rotate()) {
    // Pairs each tab with the one at the same place in the next row. Testing for Row() + 1 in one
    // direction draws each separator once.
    for (int i = 0; i < c->VisibleTabCount(); ++i)
      for (int j = 0; j < c->VisibleTabCount(); ++j) {
        TcxTab* a = c->VisibleTabs(i);
        TcxTab* b = c->VisibleTabs(j);
        TPoint pa = a->Position(), pb = b->Position();
        if (b->Row() == a->Row() + 1 && (vertical ? pa.Y == pb.Y : pa.X == pb.X))
          separate(a->FullRect(), b->FullRect(), true);
      }
  }
}
