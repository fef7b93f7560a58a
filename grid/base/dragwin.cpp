/*
 * Places floating windows over a grid from points given in a control's client coordinates, which
 * are turned into screen coordinates before the window moves. The move indicator adds a fixed
 * offset to the point, so that its line rather than its window corner marks it. It holds fourteen
 * small shapes for both orientations and shows those of the current one. One box and one indicator
 * are shared through two file-level pointers, which are filled on first use and cleared when the
 * window dies.
 */
#include "grid/base/dragwin.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

namespace {

TGridDragBoxEh* g_dragBox = nullptr;
TGridMoveLineEh* g_moveLine = nullptr;

struct TArrowShape {
  const char* Name;
  int L, T, W, H;
  TAnchors Anchors;
  bool Vertical;
};

// Bounds inside a 7 by 7 window, seven shapes for each orientation. Bars of 7, 5 and 3 pixels form
// a head at each end, both pointing inwards, with a one-pixel line between them. The anchors hold
// each head at its end and stretch the line when the window grows.
const TArrowShape kShapes[14] = {
    {"sHigh7", 0, 0, 7, 1, {akLeft, akTop}, true},          {"sHigh5", 1, 1, 5, 1, {akLeft, akTop}, true},
    {"sHigh3", 2, 2, 3, 1, {akLeft, akTop}, true},          {"sLine", 3, 3, 1, 1, {akLeft, akTop, akBottom}, true},
    {"sLow3", 2, 4, 3, 1, {akLeft, akBottom}, true},        {"sLow5", 1, 5, 5, 1, {akLeft, akBottom}, true},
    {"sLow7", 0, 6, 7, 1, {akLeft, akBottom}, true},        {"hLeft7", 0, 0, 1, 7, {akLeft, akTop}, false},
    {"hLeft5", 1, 1, 1, 5, {akLeft, akTop}, false},         {"hLeft3", 2, 2, 1, 3, {akLeft, akTop}, false},
    {"hLine", 3, 3, 1, 1, {akLeft, akTop, akRight}, false}, {"hRight3", 4, 2, 1, 3, {akTop, akRight}, false},
    {"hRight5", 5, 1, 1, 5, {akTop, akRight}, false},       {"hRight7", 6, 0, 1, 7, {akTop, akRight}, false},
};

}  // namespace

TGridDragWinEh::TGridDragWinEh(TComponent* AOwner) : TDragFloatWindow(AOwner) {
  SetColor(cl3DDkShadow);
  SetBorderWidth(0);
  SetAlphaBlendValue(200);
}

TGridDragWinEh::~TGridDragWinEh() {
  BeforeDestructionOnce();
  // The shared windows die with the application object that owns them.
  if (g_dragBox == this) g_dragBox = nullptr;
  // Clearing the pointer makes the next request build a new window instead of returning a
  // destroyed one.
  if (g_moveLine == this) g_moveLine = nullptr;
}

void TGridDragWinEh::MoveToClientPoint(TControl* Control, TPoint Pt) { MoveToScreenPoint(Control->ClientToScreen(Pt)); }

void TGridDragWinEh::PlaceAtClientPoint(TControl* Control, TPoint Pt, int AWidth, int AHeight) {
  TPoint p = Control->ClientToScreen(Pt);
  SetBounds(p.X, p.Y, AWidth, AHeight);
}

void TGridDragWinEh::ShowAtClientPoint(TControl* Control, TPoint Pt, int AWidth, int AHeight) {
  PlaceAtClientPoint(Control, Pt, AWidth, AHeight);
  ShowAtScreenRect(BoundsRect());
}

void TGridDragWinEh::ShowAtClientPointSized(TControl* Control, TPoint Pt, int AHeight) {
  ShowAtClientPoint(Control, Pt, Width(), AHeight);
}

// ---------------------------------------------------------------------------------

TGridMoveLineEh::TGridMoveLineEh(TComponent* AOwner) : TGridDragWinEh(AOwner) {
  SetColor(clWhite);
  // The window must be 7 by 7 before the shapes are added, because their anchors keep the
  // distances to the edges that the table assumes.
  SetBounds(Left(), Top(), 7, 7);
  SetAlphaBlendValue(255);
  // The same white as the background above, so the two must change together.
  SetTransparentColorValue(clWhite);
  for (int i = 0; i < 14; ++i) {
    const TArrowShape& d = kShapes[i];
    TShape* s = new TShape(this);
    s->SetName(d.Name);
    s->SetParent(this);
    s->SetBounds(d.L, d.T, d.W, d.H);
    s->SetAnchors(d.Anchors);
    s->Pen()->SetColor(clRed);
    shapes_[i] = s;
  }
  UpdateArrows();
}

// Changing vertical_ alone leaves the old shapes showing until this runs.
void TGridMoveLineEh::UpdateArrows() {
  for (int i = 0; i < 14; ++i) shapes_[i]->SetVisible(kShapes[i].Vertical == vertical_);
}

void TGridMoveLineEh::MoveToClientPoint(TControl* Control, TPoint Pt) {
  // The same offset as in ShowMoveLine, so the indicator does not jump between showing and moving.
  TGridDragWinEh::MoveToClientPoint(Control, TPoint(Pt.X - 3, Pt.Y - 4));
}

void TGridMoveLineEh::ShowMoveLine(TControl* Control, TPoint Pt, int Length, bool AVertical) {
  vertical_ = AVertical;
  UpdateArrows();
  // The line sits in column or row 3 of the window. A vertical line of length 100 at y = 50 gives
  // a window from 46 with height 108, where the heads take three rows at each end and the line
  // covers rows 49 to 150.
  TPoint p(Pt.X - 3, Pt.Y - 4);
  if (AVertical) ShowAtClientPoint(Control, p, 7, Length + 8);
  else ShowAtClientPoint(Control, p, Length + 8, 7);
}

// ---------------------------------------------------------------------------------

TGridDragBoxEh* SharedGridDragBox() {
  if (!g_dragBox) {
    g_dragBox = new TGridDragBoxEh(Application);
    g_dragBox->SetParentWindow(Application->Handle());
  }
  return g_dragBox;
}

TGridMoveLineEh* SharedGridMoveLine() {
  if (!g_moveLine) {
    g_moveLine = new TGridMoveLineEh(Application);
    g_moveLine->SetParentWindow(Application->Handle());
  }
  return g_moveLine;
}
