/*
 * Turns changes of bounds, theme, image list, effect settings and background into events and
 * repaints for three layers of windowless controls. Image list and effect changes end in the
 * virtual RefreshView, so its override decides how they show: the base invalidates, while the
 * graphic control goes through UpdateView and may paint at once. Both stay quiet while an update
 * is open or the control is loading or being destroyed. The change link and the effect object
 * belong to the control; the image list does not, so Notification drops it when it is removed.
 */
#include "auxlibs/vx/vxcontrol.h"

#include "platform/core/formres.h"

// ---------------------------------------------------------------------------------
// TVxControl

TVxControl::TVxControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

// The old bounds are taken first and compared with what the inherited call really set, so a
// request that leaves them as they were reports nothing. Moving and resizing in one call gives 2 |
// 1 = 3. No notification goes out during loading.
void TVxControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TRect old = BoundsRect();
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  Byte kind = 0;
  if (Left() != old.Left || Top() != old.Top) kind |= 2;
  if (Width() != old.Width() || Height() != old.Height()) kind |= 1;
  if (kind != 0 && !ComponentState().Contains(csLoading)) BoundsChanged(kind);
}

// Mouse messages get their inherited handling first, so the events fire after it, and not at
// design time. A theme change ends here and is not passed on.
void TVxControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      TGraphicControl::Dispatch(Message);
      if (!Designing()) MouseEntered();
      break;
    case CM_MOUSELEAVE:
      TGraphicControl::Dispatch(Message);
      if (!Designing()) MouseLeft();
      break;
    case VXM_THEMECHANGED: ThemeChanged(); break;
    default: TGraphicControl::Dispatch(Message);
  }
}

void TVxControl::ThemeChanged() {
  if (UsesThemes()) Invalidate();
}

void TVxControl::BoundsChanged(Byte Kind) {
  if (OnBoundsChanged) OnBoundsChanged(this, Kind);
}

void TVxControl::MouseEntered() {
  if (Enabled() && OnMouseEnter) OnMouseEnter(this);
}

void TVxControl::MouseLeft() {
  if (Enabled() && OnMouseExit) OnMouseExit(this);
}

void TVxControl::RefreshView() {
  const TComponentState s = ComponentState();
  if (update_.Locked() || s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying)) return;
  Invalidate();
}

// RefreshView is virtual, so closing the last update repaints in the derived class's own way.
void TVxControl::EndUpdate() {
  if (update_.End()) RefreshView();
}

TBitmap* TVxControl::BackgroundBitmap() { return ParentBackgroundBitmap(this); }

bool TVxControl::HasBackgroundBitmap() { return ParentHasBackgroundBitmap(this); }

bool TVxControl::PaintBackgroundPart(TCanvas* Canvas, const TRect& Rect, TPoint Origin, int) {
  TBitmap* bitmap = BackgroundBitmap();
  if (!bitmap) return false;
  // Origin is translated into the bitmap's coordinates, and the part is copied at its own size,
  // without stretching.
  TPoint at;
  BackgroundOffset(Origin, at);
  Canvas->CopyRect(Rect, bitmap->Canvas(), Bounds(at.X, at.Y, Rect.Width(), Rect.Height()));
  return true;
}

void TVxControl::BackgroundOffset(TPoint Point, TPoint& Result) {
  if (HasBackgroundBitmap()) ParentBackgroundOffset(this, Point, Result);
  else Result = Point;
}

void TVxControl::SetThemeMode(Byte Value) {
  if (Value == themeMode_) return;
  themeMode_ = Value;
  ThemeChanged();
}

void TVxControl::DrawDesignFrame() {
  TCanvas* c = Canvas();
  c->Pen()->SetColor(clBlack);
  // GDI draws dashes only with a pen of width 1; the clear brush below keeps the rectangle from
  // covering its inside.
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psDash);
  c->Pen()->SetMode(pmCopy);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(0, 0, Width(), Height());
}

void TVxControl::FillBackground() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->Pen()->SetStyle(psClear);
  c->FillRect(ClientRect());
}

void TVxControl::Publish(TPublisher<TVxControl>& p) {
  p.Event("OnMouseEnter", &TVxControl::OnMouseEnter);
  p.Event("OnMouseExit", &TVxControl::OnMouseExit);
}

// ---------------------------------------------------------------------------------
// TVxBaseControl

TVxBaseControl::TVxBaseControl(TComponent* AOwner)
    : TVxControl(AOwner), link_(new TVxChangeLink), effect_(new TVxBitmapEffectObject) {
  link_->OnChange = TNotifyEvent(this, &TVxBaseControl::ImageListChanged);
  effect_->OnChange = [this](TObject*) { RefreshView(); };
}

TVxBaseControl::~TVxBaseControl() {
  BeforeDestructionOnce();
  // Both callbacks are cut before their objects are freed, so neither can ask for a repaint of a
  // control that is half destroyed.
  link_->OnChange = nullptr;
  effect_->OnChange = nullptr;
  FreeAndNil(effect_);
  FreeAndNil(link_);
}

// The old list gives up the link before the new one takes it. FreeNotification makes the list
// report its own destruction to Notification, which then assigns null here; null is valid and
// leaves the control without a list.
void TVxBaseControl::AssignImageList(TVxCustomImageList* List) {
  if (imageList_) imageList_->UnregisterChanges(link_);
  imageList_ = List;
  if (List) {
    List->RegisterChanges(link_);
    List->FreeNotification(this);
  }
  ImageListChanged(nullptr);
}

void TVxBaseControl::ImageListChanged(TObject*) { RefreshView(); }

void TVxBaseControl::BackgroundChanged() {
  if (!Visible()) return;
  // Loading holds back just the repaint; the effect's buffer is invalidated in either case.
  if (!ComponentState().Contains(csLoading) && UsesParentBackground()) RefreshView();
  effect_->InvalidateBuffer();
}

void TVxBaseControl::Notification(TComponent* AComponent, TOperation Operation) {
  TVxControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !Is<TVxCustomImageList>(AComponent)) return;
  // One list may serve both the control and its alpha blend settings, so the two references are
  // checked independently.
  if (AComponent == imageList_) AssignImageList(nullptr);
  if (!ComponentState().Contains(csDestroying) && AComponent == effect_->AlphaBlend()->ImageList())
    effect_->AlphaBlend()->SetImageList(nullptr);
}

void TVxBaseControl::DefineProperties(TFiler* Filer) {
  TVxControl::DefineProperties(Filer);
  // Reading goes through AssignImageList, so a list named in the form resource is linked like one
  // set in code.
  Filer->DefineProperty(
      "Internal", [this](TReader* r) { AssignImageList(ReadListReference(r)); },
      [this](TWriter* w) { WriteListReference(w, imageList_); }, IsGlobalList(imageList_));
}

// ---------------------------------------------------------------------------------
// TVxBaseGraphicControl

TVxBaseGraphicControl::TVxBaseGraphicControl(TComponent* AOwner) : TVxBaseControl(AOwner) {
  // Matches transparent_, which starts true; SetTransparent keeps csOpaque its opposite.
  controlStyle_.Exclude(csOpaque);
  controlStyle_.Include(csReplicatable);
  SetBounds(Left(), Top(), 30, 30);
}

void TVxBaseGraphicControl::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  if (Value) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  // Must be set before the message goes out: Perform runs the handler at once, and UpdateView
  // chooses its way of repainting by this value.
  transparent_ = Value;
  Perform(VXM_TRANSPARENTCHANGED, 0, 0);
}

void TVxBaseGraphicControl::UpdateView() {
  if (IsUpdating()) return;
  const TComponentState s = ComponentState();
  if (s.Contains(csLoading) || s.Contains(csDestroying)) return;
  if (transparent_) {
    Invalidate();
    return;
  }
  // A windowless control draws on its parent's window, so there is nothing to paint on until that
  // has a handle.
  if (!Parent() || !Parent()->HandleAllocated() || !Visible()) return;
  Paint();
  // This paint happens outside the paint message, so the device context is given back straight
  // away.
  if (auto* canvas = dynamic_cast<TControlCanvas*>(Canvas())) canvas->FreeHandle();
}

void TVxBaseGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == VXM_TRANSPARENTCHANGED) {
    if (Visible()) UpdateView();
    return;
  }
  TVxBaseControl::Dispatch(Message);
}

void TVxBaseGraphicControl::Paint() {
  if (Designing()) DrawDesignFrame();
}
