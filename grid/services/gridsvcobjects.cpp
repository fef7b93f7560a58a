/*
 * Holds the row detail panel in two parts: a container control that lives in the grid, and a
 * settings object that decides when the panel is open and how it looks. The settings object draws
 * nothing itself; it reports changes to its grid, which may refuse an opening or closing and is
 * then told to place the panel again. Activation comes before visibility, since a panel that is
 * not active cannot open.
 */
#include "grid/services/gridsvcobjects.h"

#include "platform/data/db.h"

// ---------------------------------------------------------------------------------
// Row detail panel

TRowDetailPanelControlEh::TRowDetailPanelControlEh(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(
      TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption, csReplicatable});
  SetBounds(Left(), Top(), 185, 41);
}

void TRowDetailPanelControlEh::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  // The border is a window style that CreateParams sets, so a new value shows only once the window
  // is made again.
  RecreateWnd();
}

void TRowDetailPanelControlEh::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
}

void TRowDetailPanelControlEh::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCHITTEST: DefaultHandler(Message); return;
    case CM_CHILDKEY: CMChildKey(Message); return;
    case CM_CTL3DCHANGED:
      // The base class handles the change first; the window is then rebuilt only when it has a
      // border.
      TCustomControl::Dispatch(Message);
      if (borderStyle_ == bsSingle) RecreateWnd();
      return;
    default: TCustomControl::Dispatch(Message);
  }
}

// Ctrl+Up from a control of the panel gives the focus back to the grid.
void TRowDetailPanelControlEh::CMChildKey(TMessage& Message) {
  // Keeps only Shift, Ctrl and Alt, so the comparison below demands Ctrl alone: Ctrl+Shift+Up goes
  // on to the base class.
  const TShiftState mods = KeyboardStateToShiftState() * TShiftState{ssShift, ssCtrl, ssAlt};
  if (Message.WParam == VK_UP && mods == TShiftState{ssCtrl} && !ComponentState().Contains(csDesigning) && Parent()) {
    Parent()->SetFocus();
    // A nonzero result marks the key as handled.
    Message.Result = 1;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TRowDetailPanelControlEh::Publish(TPublisher<TRowDetailPanelControlEh>& p) {
  // The grid places the container; its bounds are not kept in the form.
  p.Prop("Left", &TControl::Left, &TControl::SetLeft).Stored(false);
  p.Prop("Top", &TControl::Top, &TControl::SetTop).Stored(false);
  p.Prop("Width", &TControl::Width, &TControl::SetWidth).Stored(false);
  p.Prop("Height", &TControl::Height, &TControl::SetHeight).Stored(false);
}

TRowDetailPanelEh::TRowDetailPanelEh(IDBGridEhHost* AGrid) : grid_(AGrid) {
  if (grid_ && grid_->HostBaseGrid()) color_ = grid_->HostBaseGrid()->FixedColor();
}

TColor TRowDetailPanelEh::Color() const {
  // While the parent colour is followed, the grid's colour is read afresh on each call; color_
  // serves only without it or without a grid.
  if (parentColor_ && grid_ && grid_->HostBaseGrid()) return grid_->HostBaseGrid()->Color();
  return color_;
}

void TRowDetailPanelEh::SetColor(TColor Value) {
  // An equal value must still go through while the parent colour is followed, because setting a
  // colour explicitly also ends that.
  if (Value == color_ && !parentColor_) return;
  color_ = Value;
  parentColor_ = false;
  Replace();
}

void TRowDetailPanelEh::SetVisible(bool Value) {
  if (Value == visible_) return;
  if (Value) {
    TDataSet* ds = HostDataSet(grid_);
    // Opening needs an active panel and an open data set with at least one record; closing skips
    // these tests.
    if (!active_ || !ds || !ds->Active() || ds->IsEmpty()) return;
  }
  bool allowed = true;
  // The grid is asked while visible_ still holds the old state. Allowed starts true, so a grid
  // that leaves it alone agrees; a refusal ends the call with nothing changed.
  if (grid_) grid_->HostRowDetailPanelChanging(Value, allowed);
  if (!allowed) return;
  visible_ = Value;
  if (grid_) grid_->HostRowDetailPanelChanged(true);
}

void TRowDetailPanelEh::SetActive(bool Value) {
  if (Value == active_) return;
  // Stored before SetVisible is called, since SetVisible(true) reads it and would otherwise refuse
  // to open.
  active_ = Value;
  // The designer sees the panel open as soon as it is switched on.
  if (Value && grid_ && grid_->HostDesigning() && !grid_->HostLoading()) SetVisible(true);
  if (!Value) SetVisible(false);
  if (!grid_) return;
  // False says that this call reports no change of visibility; SetVisible has already reported one
  // with true if it happened.
  grid_->HostRowDetailPanelChanged(false);
  grid_->HostLayoutChanged();
}

void TRowDetailPanelEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRowDetailPanelEh*>(Source)) {
    // Going through the setter runs the same checks and grid notifications as a direct change.
    SetActive(s->Active());
    return;
  }
  TPersistent::Assign(Source);
}

void TRowDetailPanelEh::Replace() {
  if (grid_) grid_->HostRowDetailPanelChanged(false);
}

void TRowDetailPanelEh::Publish(TPublisher<TRowDetailPanelEh>& p) {
  using P = TRowDetailPanelEh;
  p.Prop("Active", &P::Active, &P::SetActive).Default(0);
  p.Prop("Width", &P::Width, &P::SetWidth).Default(0);
  p.Prop("Height", &P::Height, &P::SetHeight).Default(120);
  p.Reference("ActiveControl", &P::ActiveControl, &P::SetActiveControl);
  p.Prop("BevelEdges", &P::BevelEdges, &P::SetBevelEdges).Default(TBevelEdges{beLeft, beTop, beRight, beBottom}.Mask());
  p.Prop("BevelInner", &P::BevelInner, &P::SetBevelInner).Default(bvRaised);
  p.Prop("BevelOuter", &P::BevelOuter, &P::SetBevelOuter).Default(bvLowered);
  p.Prop("BevelKind", &P::BevelKind, &P::SetBevelKind).Default(bkNone);
  p.Prop("BevelWidth", &P::BevelWidth, &P::SetBevelWidth).Default(1);
  p.Prop("BorderStyle", &P::BorderStyle, &P::SetBorderStyle).Default(bsSingle);
  // A followed parent colour is not stored: Color would return the grid's colour, and reading that
  // back through SetColor would turn ParentColor off.
  p.Prop("Color", &P::Color, &P::SetColor).Stored([](TObject* o) { return !static_cast<P*>(o)->ParentColor(); });
  p.Prop("ParentColor", &P::ParentColor, &P::SetParentColor).Default(0);
}

// ---------------------------------------------------------------------------------

void RegisterGridServicesClasses() { RegisterClass(TRowDetailPanelControlEh::StaticClass()); }
