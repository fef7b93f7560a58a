/*
 * Implements the popup windows shown at screen positions during a drag: a layered base window, and
 * one that paints a single image with its background keyed out. Alpha, colour key and
 * mouse-through settings meet in UpdateLayered, which does nothing until a handle exists, so
 * CreateWnd runs it again for values set earlier.
 */
#include "platform/vcl/dragwindow.h"

#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

TDragFloatWindow::TDragFloatWindow(TComponent* AOwner) : TCustomControl(AOwner) { SetVisible(false); }

void TDragFloatWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.WindowClass.style |= CS_SAVEBITS;
  if (NewStyleControls) Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (UseRightToLeftAlignment()) Params.ExStyle |= WS_EX_LAYOUTRTL;
  Params.ExStyle |= WS_EX_LAYERED | WS_EX_NOACTIVATE;
  // UpdateLayered changes only WS_EX_LAYERED, so this bit comes from the creation styles.
  if (mouseThrough_) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TDragFloatWindow::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateLayered();
}

void TDragFloatWindow::SetAlphaBlendValue(Byte v) {
  if (v == alphaBlendValue_) return;
  alphaBlendValue_ = v;
  UpdateLayered();
}

void TDragFloatWindow::SetTransparentColorValue(TColor v) {
  if (v == transparentColorValue_) return;
  transparentColorValue_ = v;
  UpdateLayered();
}

void TDragFloatWindow::UpdateLayered() {
  if (ComponentState().Contains(csDesigning) || !HandleAllocated()) return;
  HWND h = Handle();
  LONG_PTR ex = GetWindowLongA(h, GWL_EXSTYLE);
  // A window the mouse passes through stays layered: the window manager skips only
  // layered windows that say so.
  if (alphaBlendValue_ != 255 || transparentColorValue_ != 0 || mouseThrough_) {
    // The style must be set before the attributes, which Windows accepts only for a layered
    // window. A colour value of 0 means no key, so plain black cannot serve as one.
    SetWindowLongA(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    DWORD flags = (alphaBlendValue_ != 255 ? LWA_ALPHA : 0) | (transparentColorValue_ != 0 ? LWA_COLORKEY : 0);
    SetLayeredWindowAttributes(h, static_cast<COLORREF>(ColorToRGB(transparentColorValue_)), alphaBlendValue_, flags);
  } else {
    SetWindowLongA(h, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    // After the layered style is removed, the window and its children must be painted again.
    RedrawWindow(h, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

void TDragFloatWindow::ShowAtScreenRect(const TRect& R) {
  // A window of the application's, shown without a form.
  if (!ParentWindow() && !Parent() && Application) SetParentWindow(Application->Handle());
  SetBounds(R.Left, R.Top, R.Width(), R.Height());
  SetVisible(true);
  // Only the stacking order changes here: the window goes on top without taking activation.
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TDragFloatWindow::MoveToScreenPoint(const TPoint& P) { SetBounds(P.X, P.Y, Width(), Height()); }

// ---------------------------------------------------------------------------------

TDragImageWindow::TDragImageWindow(TComponent* AOwner) : TDragFloatWindow(AOwner) {
  SetMouseThrough(true);
  // The background, the transparent colour and the fill in Paint must be the same colour, or a
  // solid box would show around the image.
  SetColor(clDragImageKey);
  SetTransparentColorValue(clDragImageKey);
}

void TDragImageWindow::SetImage(TCustomImageList* Images, int Index) {
  images_ = Images;
  index_ = Index;
  // Without a list the window keeps its size, and Paint leaves only the key colour, so nothing is
  // visible.
  if (Images) SetBounds(Left(), Top(), Images->Width(), Images->Height());
  Invalidate();
}

void TDragImageWindow::Paint() {
  // The key colour first: what the image leaves unpainted is not there.
  Canvas()->Brush()->SetColor(clDragImageKey);
  Canvas()->FillRect(ClientRect());
  // An index outside the list, such as -1, draws no image.
  if (images_ && index_ >= 0 && index_ < images_->Count()) images_->Draw(Canvas(), 0, 0, index_);
}
