/*
 * Shows the value of a data link as checked, unchecked or grayed and writes the user's choice back
 * through that link. Incoming data runs through ReloadState, StateFromLink and ApplyState. A
 * click, the space bar or an accelerator runs through ToggleState, which needs the link's consent
 * to edit, applies the next state and marks the link modified; the write waits until the link
 * calls CommitState. SetState, by contrast, commits at once. The native button window supplies the
 * clicks, while the painting methods draw the box and its caption.
 */
#include "grid/editors/dbcheckboxeh.h"

#include "grid/base/editbuttons.h"
#include "platform/core/owned.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

// Positions are 1-based, and a missing separator counts as one just past the end, so the last item
// needs no special case. With List "Y;Yes" the first pass compares "Y"; the second starts at 3,
// finds no separator, takes next as 6 and compares "Yes". Items are trimmed, Text is not.
bool CheckBoxListMatch(const AnsiString& List, const AnsiString& Text) {
  int pos = 1;
  const int n = static_cast<int>(List.size());
  while (pos <= n) {
    int next = PosEx(";", List, pos);
    if (next == 0) next = n + 1;
    if (AnsiSameText(Trim(Copy(List, pos, next - pos)), Text)) return true;
    pos = next + 1;
  }
  // With "N;" the loop ends at pos 3, before the empty item behind the separator is compared, so
  // that item is tested here. An empty List matches nothing.
  return Text.empty() && !List.empty() && List.back() == ';';
}

namespace {

// The first text of a list, the one that is written.
AnsiString FirstListItem(const AnsiString& List) {
  const int p = Pos(";", List);
  return Trim(p > 0 ? Copy(List, 1, p - 1) : List);
}

}  // namespace

TCustomDBCheckBoxEh::TCustomDBCheckBoxEh(TComponent* AOwner) : TButtonControl(AOwner) {
  canvas_ = new TControlCanvas;
  canvas_->SetControl(this);
  if (SysLocale.FarEast) SetImeMode(imDisable);
  SetBoundsQuiet(0, 0, 97, 17);
  SetTabStop(true);
  // The button's own notification is the click; no double clicks.
  controlStyle_ = {csSetCaption, csReplicatable};
  valueChecked_ = STextTrue;
  valueUnchecked_ = STextFalse;
  dataLink_ = new TFieldDataLinkEh;
  // Set before the handlers are attached and in agreement with the initial state_ of cbUnchecked,
  // so a new unbound box starts consistent with its link.
  dataLink_->UnboundValue = Variant(false);
  dataLink_->OwnerControl = this;
  dataLink_->OnDataChange = TNotifyEvent(this, &TCustomDBCheckBoxEh::ReloadState);
  dataLink_->OnCommitData = TNotifyEvent(this, &TCustomDBCheckBoxEh::CommitState);
}

TCustomDBCheckBoxEh::~TCustomDBCheckBoxEh() {
  BeforeDestructionOnce();
  // Leaves dataLink_ null, which Notification tests before it calls DataSource(), an accessor that
  // dereferences the link.
  FreeAndNil(dataLink_);
  FreeAndNil(canvas_);
}

bool TCustomDBCheckBoxEh::IsUnbound() { return dataLink_->Unbound; }

void TCustomDBCheckBoxEh::SetDataSource(TDataSource* Value) {
  if (!(dataLink_->DataSourceFixed() && ComponentState().Contains(csLoading))) dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TCustomDBCheckBoxEh::Notification(TComponent* AComponent, TOperation Operation) {
  TButtonControl::Notification(AComponent, Operation);
  if (Operation == opRemove && dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
}

bool TCustomDBCheckBoxEh::ExecuteAction(TBasicAction* Action) {
  if (Action && Action->HandlesTarget(this)) {
    Action->ExecuteTarget(this);
    return true;
  }
  return dataLink_->ExecuteAction(Action);
}

bool TCustomDBCheckBoxEh::UpdateAction(TBasicAction* Action) {
  if (Action && Action->HandlesTarget(this)) {
    Action->UpdateTarget(this);
    return true;
  }
  return dataLink_->UpdateAction(Action);
}

// ---------------------------------------------------------------------------------
// State and value

bool TCustomDBCheckBoxEh::UsesDefaultBooleanTexts() const {
  // The comparison is exact, case included. Once either text differs, StateFromLink judges a
  // boolean field by its text instead of its value.
  return valueChecked_ == STextTrue && valueUnchecked_ == STextFalse;
}

TCheckBoxState TCustomDBCheckBoxEh::StateFromLink() {
  if (IsUnbound()) {
    const Variant& v = dataLink_->UnboundValue;
    if (VariantValuesEqual(v, Variant(true))) return cbChecked;
    if (VariantValuesEqual(v, Variant(false))) return cbUnchecked;
    return cbGrayed;
  }
  TField* f = Field();
  if (!f) return cbUnchecked;
  if (f->InheritsFrom(TBooleanField::StaticClass()) && UsesDefaultBooleanTexts()) {
    if (f->IsNull()) return cbGrayed;
    return f->AsBoolean() ? cbChecked : cbUnchecked;
  }
  // The checked list is tried first, so a text found in both lists counts as checked. With
  // ValueChecked "Y;Yes" and ValueUnchecked "N;", "yes" gives cbChecked, an empty text cbUnchecked
  // and "X" cbGrayed.
  const AnsiString t = f->Text();
  if (CheckBoxListMatch(valueChecked_, t)) return cbChecked;
  if (CheckBoxListMatch(valueUnchecked_, t)) return cbUnchecked;
  return cbGrayed;
}

void TCustomDBCheckBoxEh::ReloadState(TObject*) {
  ApplyState(StateFromLink());
  // ApplyState sets modified_ when the state differs, but a value arriving from the link is not a
  // user's edit, so the flag is cleared afterwards.
  modified_ = false;
}

void TCustomDBCheckBoxEh::SetValueChecked(const AnsiString& Value) {
  valueChecked_ = Value;
  ReloadState(this);
}

void TCustomDBCheckBoxEh::SetValueUnchecked(const AnsiString& Value) {
  valueUnchecked_ = Value;
  ReloadState(this);
}

// An equal state returns before the click notification and the modified mark, so reloading the
// same value raises no event. The base class's Click is called by name because the override here
// would toggle again.
void TCustomDBCheckBoxEh::ApplyState(TCheckBoxState Value) {
  if (Value == state_) return;
  state_ = Value;
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
  if (!ClicksDisabled()) TButtonControl::Click();
  Invalidate();
  modified_ = true;
}

// Unlike ToggleState, this puts the dataset into edit mode itself and writes the state
// immediately. At design time a bound box ignores the call.
void TCustomDBCheckBoxEh::SetState(TCheckBoxState Value) {
  const bool bound = !IsUnbound();
  if (ComponentState().Contains(csDesigning) && bound) return;
  if (bound && DataSource() && DataSource()->DataSet()) DataSource()->DataSet()->Edit();
  ApplyState(Value);
  // A call from an OnUpdateData handler stops here; the CommitState already running writes state_
  // after the handler returns, unless the handler reports the update as handled.
  if (posting_) return;
  auto restore = Finally([&] { dataLink_->Reset(); });
  CommitState(this);
  restore.Dismiss();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it a grayed box
// still moves on to checked but cannot get back to grayed by toggling. If the link refuses
// editing, the state stays as it is.
void TCustomDBCheckBoxEh::ToggleState() {
  if (!dataLink_->BeginEditing()) return;
  switch (state_) {
    case cbUnchecked: ApplyState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: ApplyState(cbUnchecked); break;
    case cbGrayed: ApplyState(cbChecked); break;
  }
  dataLink_->MarkModified();
  Invalidate();
}

void TCustomDBCheckBoxEh::Click() {
  ToggleState();
  Changed();
}

void TCustomDBCheckBoxEh::CommitState(TObject*) {
  bool handled = false;
  {
    // Covers just the handler and is cleared even if the handler throws; otherwise later SetState
    // calls would stop committing.
    posting_ = true;
    auto done = Finally([&] { posting_ = false; });
    if (OnUpdateData) OnUpdateData(this, handled);
  }
  if (!handled) WriteStateToLink();
}

void TCustomDBCheckBoxEh::WriteStateToLink() {
  if (IsUnbound()) {
    dataLink_->WriteValue(state_ == cbGrayed ? Null() : Variant(state_ == cbChecked));
    return;
  }
  TField* f = Field();
  if (!f) return;
  // Grayed clears the field. A boolean field takes the value whatever the texts are. Other fields
  // get the first item of the list, so under ValueChecked "Y;Yes" a checked box writes "Y", even
  // where the field held "Yes" before.
  if (state_ == cbGrayed) f->Clear();
  else if (f->InheritsFrom(TBooleanField::StaticClass())) f->SetAsBoolean(state_ == cbChecked);
  else f->SetText(FirstListItem(state_ == cbChecked ? valueChecked_ : valueUnchecked_));
}

// ---------------------------------------------------------------------------------
// Keys and mouse

void TCustomDBCheckBoxEh::KeyDown(Word& Key, TShiftState Shift) {
  TButtonControl::KeyDown(Key, Shift);
  if (Key != VK_SPACE) return;
  if (!spaceHeld_) {
    spaceHeld_ = true;
    Invalidate();
  }
  // The toggle waits for the release in KeyUp, so the repeats of a held key change nothing. Zero
  // marks the key as consumed.
  Key = 0;
}

void TCustomDBCheckBoxEh::KeyUp(Word& Key, TShiftState Shift) {
  TButtonControl::KeyUp(Key, Shift);
  if (Key != VK_SPACE || !spaceHeld_) return;
  spaceHeld_ = false;
  ToggleState();
  Key = 0;
}

void TCustomDBCheckBoxEh::KeyPress(char& Key) {
  TButtonControl::KeyPress(Key);
  // The link enters edit mode on the key press, ahead of the toggle in KeyUp, while Esc resets it.
  // Dispatch claims Esc for this control as long as modified_ is set.
  if (Key == 8 || Key == ' ') dataLink_->BeginEditing();
  else if (Key == 27) dataLink_->Reset();
}

void TCustomDBCheckBoxEh::CMExit(TMessage& M) {
  {
    // The user stays in the control when its value cannot be written.
    auto keep = Finally([&] {
      if (CanFocus()) SetFocus();
    });
    dataLink_->UpdateRecord();
    keep.Dismiss();
  }
  TButtonControl::Dispatch(M);
}

void TCustomDBCheckBoxEh::CMDialogChar(TMessage& M) {
  if (!IsAccel(static_cast<WORD>(M.WParam), Caption())) {
    TButtonControl::Dispatch(M);
    return;
  }
  // Focus moves first, which gives the control being left its chance to refuse. If this box does
  // not get the focus, nothing toggles, though the accelerator still counts as handled.
  if (CanFocus()) SetFocus();
  if (HandleAllocated() && Focused()) ToggleState();
  M.Result = 1;
}

void TCustomDBCheckBoxEh::CMCancelMode(TMessage& M) {
  // A press in progress is ended with a button-up at (-1, -1), outside the client area, so the
  // button is released without counting as a click.
  if (HandleAllocated() && GetCapture() == Handle()) {
    ReleaseCapture();
    if (controlState_.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
  }
  TButtonControl::Dispatch(M);
}

void TCustomDBCheckBoxEh::CNCommand(TWMCommand& M) {
  // The window has style BS_3STATE, not BS_AUTO3STATE, so Windows reports the click but leaves
  // changing the check state to the program.
  if (M.NotifyCode() == BN_CLICKED) ToggleState();
}

// ---------------------------------------------------------------------------------
// Painting

TCanvas* TCustomDBCheckBoxEh::PaintCanvas() { return canvas_; }

void TCustomDBCheckBoxEh::PartRects(TRect& Glyph, TRect& Caption) {
  const TRect r(0, 0, Width(), Height());
  const bool rtl = UseRightToLeftReading();
  // The alignment names the side of the caption, and right-to-left reading swaps the sides. In
  // left-to-right reading lrLeftJustify therefore puts the glyph at the right edge and ends the
  // caption 5 pixels before it.
  const bool glyphRight = (alignment_ == lrLeftJustify && !rtl) || (alignment_ == lrRightJustify && rtl);
  if (glyphRight) {
    Glyph = AlignCheckBoxRect(r, taRightJustify, tlCenter);
    Caption = TRect(0, 0, Glyph.Left - 5, Height());
  } else {
    Glyph = AlignCheckBoxRect(r, taLeftJustify, tlCenter);
    Caption = TRect(Glyph.Right + 5, 0, Width(), Height());
  }
}

void TCustomDBCheckBoxEh::PaintParts(TCheckBoxState State, bool Focused, bool Pressed, bool Hot) {
  TCanvas* c = PaintCanvas();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(TRect(0, 0, Width(), Height()));
  TRect g, t;
  PartRects(g, t);
  PaintCaption(t, Focused, Pressed, Hot);
  PaintCheckGlyph(g, State, Pressed, Hot, Focused);
}

void TCustomDBCheckBoxEh::PaintCheckGlyph(const TRect& R, TCheckBoxState State, bool Pressed, bool Hot, bool Focused) {
  const bool hotLook = Hot || Focused || (alwaysShowBorder_ && !ThemesActive());
  DrawEditButtonFace(PaintCanvas(), R, Color(), bfkCheckBox, Pressed ? 1 : 0, flat_, hotLook,
                     Enabled() || ComponentState().Contains(csDesigning), static_cast<int>(State));
}

void TCustomDBCheckBoxEh::PaintCaption(const TRect& R, bool Focused, bool, bool) {
  TCanvas* c = PaintCanvas();
  c->SetFont(Font());
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsClear);
  const AnsiString s = Caption();
  RECT m = R;
  // DT_CALCRECT draws nothing and sets m to the size of the text, which is then centred by halves:
  // height 17 and text height 13 give top 8 - 6 = 2.
  DrawTextA(c->Handle(), s.c_str(), static_cast<int>(s.size()), &m, DT_CALCRECT | DT_SINGLELINE);
  const int tw = m.Right - m.Left, th = m.Bottom - m.Top;
  const int top = Height() / 2 - th / 2;
  RECT tr(R.Left, top, R.Left + tw, top + th);
  if (Enabled() || ComponentState().Contains(csDesigning)) {
    DrawTextA(c->Handle(), s.c_str(), static_cast<int>(s.size()), &tr, DT_SINGLELINE);
  } else {
    const TColor was = c->Font()->Color();
    RECT shifted(tr.Left + 1, tr.Top + 1, tr.Right + 1, tr.Bottom + 1);
    c->Font()->SetColor(clHighlightText);
    DrawTextA(c->Handle(), s.c_str(), static_cast<int>(s.size()), &shifted, DT_SINGLELINE);
    c->Font()->SetColor(clGrayText);
    DrawTextA(c->Handle(), s.c_str(), static_cast<int>(s.size()), &tr, DT_SINGLELINE);
    c->Font()->SetColor(was);
  }
  if (Focused) {
    RECT fr(tr.Left - 1, tr.Top - 1, tr.Right + 1, tr.Bottom + 2);
    const RECT all(0, 0, Width(), Height());
    IntersectRect(&fr, &fr, &all);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(TRect(fr.Left, fr.Top, fr.Right, fr.Bottom));
  }
  c->Brush()->SetStyle(bsSolid);
}

void TCustomDBCheckBoxEh::PaintControl(HDC DC) {
  PaintOnCanvas(canvas_, DC, [&] {
    if (controlState_.Contains(csPaintCopy)) {
      // A paint copy can stand for another record than the one being edited, so the state is read
      // from the link instead of state_, and focus, press and hover are left out.
      PaintParts(StateFromLink(), false, false, false);
      return;
    }
    const bool pressed = (hot_ && controlState_.Contains(csLButtonDown)) || spaceHeld_;
    PaintParts(state_, HandleAllocated() && Focused(), pressed, hot_);
  });
}

void TCustomDBCheckBoxEh::PaintWindow(HDC DC) { PaintControl(DC); }

void TCustomDBCheckBoxEh::WMPaint(TWMPaint& M) {
  // With this flag set the VCL paints through PaintWindow instead of leaving the drawing to the
  // native button.
  controlState_.Include(csCustomPaint);
  auto done = Finally([&] { controlState_.Exclude(csCustomPaint); });
  TButtonControl::Dispatch(M);
}

// ---------------------------------------------------------------------------------
// Window

void TCustomDBCheckBoxEh::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  Params.Style |= BS_3STATE;
}

void TCustomDBCheckBoxEh::CreateWnd() {
  TButtonControl::CreateWnd();
  // A newly created window starts unchecked, and RecreateWnd comes through here too, so the state
  // must be sent again.
  SendMessageA(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCustomDBCheckBoxEh::SetAlignment(TLeftRight Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  RecreateWnd();
}

void TCustomDBCheckBoxEh::SetFlat(bool Value) {
  if (flat_ == Value) return;
  flat_ = Value;
  RecreateWnd();
}

void TCustomDBCheckBoxEh::SetAlwaysShowBorder(bool Value) {
  if (alwaysShowBorder_ == Value) return;
  alwaysShowBorder_ = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT: WMPaint(static_cast<TWMPaint&>(M)); break;
    case CM_EXIT: CMExit(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case WM_CANCELMODE: CMCancelMode(M); break;
    case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(M)); break;
    case CM_GETDATALINK: M.Result = reinterpret_cast<LRESULT>(dataLink_); break;
    case CM_WANTSPECIALKEY:
      TButtonControl::Dispatch(M);
      // Esc takes back a change before a dialog sees it.
      if (M.WParam == VK_ESCAPE && modified_) M.Result = 1;
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TButtonControl::Dispatch(M);
      hot_ = M.Msg == CM_MOUSEENTER;
      Invalidate();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TButtonControl::Dispatch(M);
      Invalidate();
      break;
    case CM_CTL3DCHANGED:
      TButtonControl::Dispatch(M);
      RecreateWnd();
      break;
    case WM_ERASEBKGND:
      if (ThemesActive()) {
        // The parent's colour for static controls is the background under themes.
        HBRUSH b = reinterpret_cast<HBRUSH>(Perform(CN_CTLCOLORSTATIC, M.WParam, reinterpret_cast<LPARAM>(Handle())));
        RECT r(0, 0, Width(), Height());
        FillRect(reinterpret_cast<HDC>(M.WParam), &r, b);
        M.Result = 1;
      } else {
        TButtonControl::Dispatch(M);
      }
      break;
    default: TButtonControl::Dispatch(M);
  }
}

void TCustomDBCheckBoxEh::Publish(TPublisher<TCustomDBCheckBoxEh>& p) {
  p.Prop("Alignment", &TCustomDBCheckBoxEh::Alignment, &TCustomDBCheckBoxEh::SetAlignment).Default(lrRightJustify);
  p.Prop("AllowGrayed", &TCustomDBCheckBoxEh::AllowGrayed, &TCustomDBCheckBoxEh::SetAllowGrayed).Default(0);
  p.Prop("AlwaysShowBorder", &TCustomDBCheckBoxEh::AlwaysShowBorder, &TCustomDBCheckBoxEh::SetAlwaysShowBorder)
      .Default(0);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishControlLook(p, true);
  p.Prop("DataField", &TCustomDBCheckBoxEh::DataField, &TCustomDBCheckBoxEh::SetDataField);
  p.Reference("DataSource", &TCustomDBCheckBoxEh::DataSource, &TCustomDBCheckBoxEh::SetDataSource);
  p.Prop("Flat", &TCustomDBCheckBoxEh::Flat, &TCustomDBCheckBoxEh::SetFlat).Default(0);
  p.Prop("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDisable);
  p.Prop("ReadOnly", &TCustomDBCheckBoxEh::ReadOnly, &TCustomDBCheckBoxEh::SetReadOnly).Default(0);
  // A bound box takes its state from the field, so State is stored just for an unbound box that is
  // not unchecked.
  p.Prop("State", &TCustomDBCheckBoxEh::State, &TCustomDBCheckBoxEh::SetState).Stored([](TObject* o) {
    auto* c = static_cast<TCustomDBCheckBoxEh*>(o);
    return c->IsUnbound() && c->State() != cbUnchecked;
  });
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("ValueChecked", &TCustomDBCheckBoxEh::ValueChecked, &TCustomDBCheckBoxEh::SetValueChecked)
      .Stored([](TObject* o) { return static_cast<TCustomDBCheckBoxEh*>(o)->ValueChecked() != STextTrue; });
  p.Prop("ValueUnchecked", &TCustomDBCheckBoxEh::ValueUnchecked, &TCustomDBCheckBoxEh::SetValueUnchecked)
      .Stored([](TObject* o) { return static_cast<TCustomDBCheckBoxEh*>(o)->ValueUnchecked() != STextFalse; });
  p.Event("OnUpdateData", &TCustomDBCheckBoxEh::OnUpdateData);
}
