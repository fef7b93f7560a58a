/*
 * Keeps the settings of the buttons shown on editors and runs the control that draws and presses
 * them. Setters that report a change share one path: to an attached handler, or else to the owning
 * collection, which passes it on to its own listener. An action link feeds enabled state, hint,
 * shortcut and visibility from an action through those setters. On the control, a mouse press goes
 * through the base speed button first, because the pressed half, the down event, the auto-repeat
 * and the painted face all depend on the state it sets.
 */
#include "grid/base/editbuttons.h"

#include "grid/base/toolctrls.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

#include <algorithm>

int FlatButtonWidth = 11;

// Takes two thirds of the height of the screen DC's font, adjusts it to the parity the drawing
// style wants, then caps it at the scroll bar width. A height of 16 gives 10.67, rounded to 11:
// classic drawing keeps 11, themed drawing takes 12. The cap comes last, so a capped result can
// have either parity.
int ComputeFlatButtonWidth() {
  HDC dc = GetDC(nullptr);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  ReleaseDC(nullptr, dc);
  int x = static_cast<int>(Round(static_cast<long double>(tm.tmHeight) / 3 * 2));
  // Themed buttons are even, classic ones odd.
  if (ThemesActive() ? (x % 2 != 0) : (x % 2 == 0)) ++x;
  return std::min(x, GetSystemMetrics(SM_CXVSCROLL));
}

// With ties going to even, a flat width of 11 gives 16.5 and so 16, while 13 gives 19.5 and so 20.
// A button that is not flat is square.
int ButtonHeightFromWidth(int Width, bool Flat) {
  return Flat ? static_cast<int>(Round(static_cast<long double>(Width) * 3 / 2)) : Width;
}

// ---------------------------------------------------------------------------------
// TEditButtonActionLinkEh

TEditButtonActionLinkEh::TEditButtonActionLinkEh(TObject* AClient)
    : TActionLink(AClient), client_(dynamic_cast<TEditButtonEh*>(AClient)) {}

// Null when the action is not a custom action, which makes all four linked tests below answer
// false.
TCustomAction* TEditButtonActionLinkEh::CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }

// Compares current values and keeps no flag, so a button whose own value has drifted from the
// action's stops taking that property through this link's setter, and counts as linked again once
// the two agree.
bool TEditButtonActionLinkEh::IsEnabledLinked() const {
  TCustomAction* a = CustomAction();
  return a && client_ && a->Enabled() == client_->Enabled();
}
bool TEditButtonActionLinkEh::IsHintLinked() const {
  TCustomAction* a = CustomAction();
  return a && client_ && a->Hint() == client_->Hint();
}
bool TEditButtonActionLinkEh::IsShortCutLinked() const {
  TCustomAction* a = CustomAction();
  return a && client_ && a->ShortCut() == client_->ShortCut();
}
bool TEditButtonActionLinkEh::IsVisibleLinked() const {
  TCustomAction* a = CustomAction();
  return a && client_ && a->Visible() == client_->Visible();
}
void TEditButtonActionLinkEh::SetEnabled(bool Value) {
  if (IsEnabledLinked()) client_->SetEnabled(Value);
}
void TEditButtonActionLinkEh::SetHint(const AnsiString& Value) {
  if (IsHintLinked()) client_->SetHint(Value);
}
void TEditButtonActionLinkEh::SetShortCut(int Value) {
  if (IsShortCutLinked()) client_->SetShortCut(Value);
}
void TEditButtonActionLinkEh::SetVisible(bool Value) {
  if (IsVisibleLinked()) client_->SetVisible(Value);
}

// ---------------------------------------------------------------------------------
// TEditButtonEh

TEditButtonEh::TEditButtonEh(TCollection* ACollection) : TCollectionItem(nullptr) {
  if (ACollection) {
    // The base constructor got no collection, so that joining it happens inside this bracket.
    // Notifications are held back until Init has made glyph_, and EndUpdate runs even if something
    // in between throws.
    ACollection->BeginUpdate();
    auto done = Finally([&] { ACollection->EndUpdate(); });
    SetCollection(ACollection);
    Init();
  } else {
    Init();
  }
}

TEditButtonEh::TEditButtonEh(TWinControl* AEditControl) : TCollectionItem(nullptr), ownerEdit_(AEditControl) { Init(); }

void TEditButtonEh::Init() {
  enabled_ = true;
  glyph_ = new TBitmap;
  glyph_->SetTransparent(true);
  // Hooked after the transparent flag is set, so setting up the new bitmap does not report a
  // change.
  glyph_->OnChange = TNotifyEvent(this, &TEditButtonEh::GlyphChanged);
  shortCut_ = 0;
  numGlyphs_ = 1;
}

TEditButtonEh::~TEditButtonEh() {
  BeforeDestructionOnce();
  // The button owns its action link and its glyph. The drop-down menu is merely referenced and is
  // not freed here.
  FreeAndNil(actionLink_);
  FreeAndNil(glyph_);
}

void TEditButtonEh::GlyphChanged(TObject*) { ReportChange(); }

// A button with neither a handler nor a collection changes silently. Changed(false) reports this
// one item rather than the collection as a whole.
void TEditButtonEh::ReportChange() {
  if (ChangeNotify) ChangeNotify(this);
  else if (Collection()) Changed(false);
}

void TEditButtonEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TEditButtonEh*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The action goes first because attaching it copies its values into the button. The setters
  // after it then put the source's own values on top. Each setter reports for itself, so one
  // Assign can raise several notifications.
  SetAction(s->Action());
  SetDropdownMenu(s->DropdownMenu());
  SetEnabled(s->Enabled());
  SetGlyph(s->Glyph());
  SetHint(s->Hint());
  SetNumGlyphs(s->NumGlyphs());
  SetShortCut(s->ShortCut());
  SetStyle(s->Style());
  SetVisible(s->Visible());
  SetWidth(s->Width());
  OnClick = s->OnClick;
  OnDown = s->OnDown;
}

TBasicAction* TEditButtonEh::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

// Clearing the action drops the link but leaves the values already copied from it in place.
// Otherwise the link is made once and reused for later actions.
void TEditButtonEh::SetAction(TBasicAction* Value) {
  if (!Value) {
    FreeAndNil(actionLink_);
    return;
  }
  if (!actionLink_) {
    // A descendant can supply its own link class, but that class must derive from
    // TEditButtonActionLinkEh, since the new instance is cast to it unchecked.
    TClass cls = GetActionLinkClass();
    actionLink_ = cls == TEditButtonActionLinkEh::StaticClass()
                      ? new TEditButtonActionLinkEh(this)
                      : static_cast<TEditButtonActionLinkEh*>(cls->NewInstance(this));
  }
  actionLink_->SetAction(Value);
  actionLink_->OnChange = TNotifyEvent(this, &TEditButtonEh::DoActionChange);
  // While the action is still being loaded, its values give way to settings the button already
  // holds. In other cases they replace them.
  ActionChange(Value, Value->ComponentState().Contains(csLoading));
}

TClass TEditButtonEh::GetActionLinkClass() { return TEditButtonActionLinkEh::StaticClass(); }

void TEditButtonEh::DoActionChange(TObject* Sender) {
  // A notification from an action other than the current one is ignored.
  if (Sender == Action()) ActionChange(Sender, false);
}

// Without CheckDefaults all four values are overwritten. With it, a value is taken only where the
// button is enabled, has an empty hint, has shortcut 0 or is visible, each judged on its own. A
// button disabled by its own settings stays disabled, yet still picks up the action's hint if it
// has none.
void TEditButtonEh::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(a->Hint());
  if (!CheckDefaults || ShortCut() == 0) SetShortCut(a->ShortCut());
  if (!CheckDefaults || Visible()) SetVisible(a->Visible());
}

void TEditButtonEh::RefreshFromAction() {
  if (actionLink_ && Action()) ActionChange(Action(), false);
}

// An action that is not a custom action supplies no values, so the button's own are still stored
// in that case.
bool TEditButtonEh::TakenFromAction() const { return actionLink_ && Is<TCustomAction>(Action()); }

void TEditButtonEh::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  ReportChange();
}

// Copies into the existing bitmap instead of replacing the object, so the OnChange hook set in
// Init stays attached and reports the change through GlyphChanged.
void TEditButtonEh::SetGlyph(TBitmap* Value) { glyph_->Assign(Value); }

void TEditButtonEh::SetHint(const AnsiString& Value) {
  if (hint_ == Value) return;
  hint_ = Value;
  ReportChange();
}

void TEditButtonEh::SetNumGlyphs(int Value) {
  // Limits the count to 1 through 4 before comparing: -2 becomes 1 and 7 becomes 4, so passing 7
  // to a button that already has 4 reports nothing.
  Value = Value <= 0 ? 1 : std::min(Value, 4);
  if (numGlyphs_ == Value) return;
  numGlyphs_ = Value;
  ReportChange();
}

void TEditButtonEh::SetStyle(TEditButtonStyleEh Value) {
  if (style_ == Value) return;
  style_ = Value;
  ReportChange();
}

void TEditButtonEh::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  ReportChange();
}

void TEditButtonEh::SetWidth(int Value) {
  if (width_ == Value) return;
  width_ = Value;
  ReportChange();
}

TEditButtonControlEh* TEditButtonEh::MakeButtonControl() {
  auto* b = new TEditButtonControlEh(ownerEdit_);
  b->SetControlStyle(b->ControlStyle() + csReplicatable);
  b->SetBounds(0, 0, 10, 17);
  b->SetVisible(true);
  b->SetTransparent(false);
  // The parent is set last, so the style, size and visibility are in place before the control
  // joins the editor.
  b->SetParent(ownerEdit_);
  return b;
}

// An OnClick handler takes precedence over the action and decides Handled itself. With neither
// handler nor action, Handled keeps the caller's value.
void TEditButtonEh::PerformClick(TObject* Sender, bool& Handled) {
  if (OnClick) {
    OnClick(Sender, Handled);
    return;
  }
  TBasicAction* a = Action();
  if (!a) return;
  // The action's target is the edit control if there is one. A button made for a collection has
  // none, so the collection's owner stands in when it is a component, and failing that the action
  // runs without a target.
  if (ownerEdit_) a->ExecuteTarget(ownerEdit_);
  else if (auto* owner = dynamic_cast<TComponent*>(Collection() ? Collection()->GetOwner() : nullptr))
    a->ExecuteTarget(owner);
  else a->Execute();
  Handled = true;
}

void TEditButtonEh::Publish(TPublisher<TEditButtonEh>& p) {
  // Values that come from a custom action are not stored, because attaching the action supplies
  // them again.
  auto notFromAction = [](TObject* o) { return !static_cast<TEditButtonEh*>(o)->TakenFromAction(); };
  p.Reference("Action", &TEditButtonEh::Action, &TEditButtonEh::SetAction);
  p.Reference("DropdownMenu", &TEditButtonEh::DropdownMenu, &TEditButtonEh::SetDropdownMenu);
  p.Prop("Enabled", &TEditButtonEh::Enabled, &TEditButtonEh::SetEnabled).Default(1).StoredUnlessDefault(notFromAction);
  p.Object("Glyph", &TEditButtonEh::Glyph);
  p.Prop("Hint", &TEditButtonEh::Hint, &TEditButtonEh::SetHint).StoredUnlessDefault(notFromAction);
  p.Prop("NumGlyphs", &TEditButtonEh::NumGlyphs, &TEditButtonEh::SetNumGlyphs).Default(1);
  p.Prop("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut)
      .Default(0)
      .StoredUnlessDefault(notFromAction);
  p.Prop("Style", &TEditButtonEh::Style, &TEditButtonEh::SetStyle).Default(ebsDropDownEh);
  p.Prop("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible).Default(0).StoredUnlessDefault(notFromAction);
  p.Prop("Width", &TEditButtonEh::Width, &TEditButtonEh::SetWidth).Default(0);
  p.Event("OnClick", &TEditButtonEh::OnClick);
  p.Event("OnDown", &TEditButtonEh::OnDown);
}

void TDropDownEditButtonEh::Publish(TPublisher<TDropDownEditButtonEh>& p) {
  // The default has to match what the constructors set. With the inherited default of 0, a
  // shortcut cleared to 0 would not be stored, and the button would come back with Alt+Down.
  p.Prop("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut)
      .Default(DropDownButtonShortCut)
      .StoredUnlessDefault([](TObject* o) { return !static_cast<TEditButtonEh*>(o)->TakenFromAction(); });
}

void TVisibleEditButtonEh::Publish(TPublisher<TVisibleEditButtonEh>& p) {
  auto notFromAction = [](TObject* o) { return !static_cast<TEditButtonEh*>(o)->TakenFromAction(); };
  p.Prop("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut)
      .Default(DropDownButtonShortCut)
      .StoredUnlessDefault(notFromAction);
  // The constructors make this button visible, so the default is 1 here and a hidden button is the
  // case that gets stored.
  p.Prop("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible).Default(1).StoredUnlessDefault(notFromAction);
}

void TEditButtonsEh::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (ItemChangeNotify) ItemChangeNotify(Item);
}

// ---------------------------------------------------------------------------------
// TEditButtonControlEh

TEditButtonControlEh::TEditButtonControlEh(TComponent* AOwner) : TSpeedButton(AOwner) {}

void TEditButtonControlEh::SetStyle(TEditButtonStyleEh Value) {
  if (style_ == Value) return;
  style_ = Value;
  Invalidate();
}

void TEditButtonControlEh::SetActive(bool Value) {
  if (active_ == Value) return;
  active_ = Value;
  Invalidate();
}

void TEditButtonControlEh::SetLatchedDown(bool Value) {
  if (latchedDown_ == Value) return;
  latchedDown_ = Value;
  if (Value) {
    // The order matters. A speed button refuses to stay down with group index 0, so the group is
    // set first, and AllowAllUp is cleared last so that a click cannot release the latch.
    SetGroupIndex(1);
    SetDown(true);
    SetAllowAllUp(false);
    pressedPart_ = 1;
  } else {
    // Undone in reverse: while AllowAllUp is false the button refuses to come up, so it is allowed
    // before SetDown(false), and the group goes last.
    SetAllowAllUp(true);
    SetDown(false);
    SetGroupIndex(0);
    pressedPart_ = 0;
  }
  Invalidate();
}

// Reads State, so the base class must have handled the mouse event first. A latched button counts
// as pressed through bsExclusive.
void TEditButtonControlEh::UpdatePressedPart(int /*X*/, int Y) {
  int part;
  if (State() != bsDown && State() != bsExclusive) {
    part = 0;
  } else if (UpDownStyle()) {
    const int h = Height();
    // The middle belongs to neither half. With a height of 17, rows 0 to 7 are the top, rows from
    // 10 on are the bottom, and 8 and 9 give 0.
    part = Y < h / 2 ? 1 : Y > h - h / 2 ? 2 : 0;
  } else {
    part = 1;
  }
  if (part == pressedPart_) return;
  pressedPart_ = part;
  Invalidate();
}

void TEditButtonControlEh::StartRepeat(unsigned Interval) {
  if (!repeatTimer_) {
    repeatTimer_ = new TTimer(this);
    // Switched off before the handler is attached, so the timer cannot tick until an interval has
    // been set below.
    repeatTimer_->SetEnabled(false);
    repeatTimer_->SetOnTimer(TNotifyEvent(this, &TEditButtonControlEh::RepeatTick));
  }
  if (repeatTimer_->Enabled() && repeatTimer_->Interval() == Interval) return;
  repeatTimer_->SetEnabled(false);
  repeatTimer_->SetInterval(Interval);
  repeatTimer_->SetEnabled(true);
}

void TEditButtonControlEh::StopRepeat() {
  if (repeatTimer_) repeatTimer_->SetEnabled(false);
}

void TEditButtonControlEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Passed to OnDown by reference, so the handler can switch repeating off for an up-down button
  // or on for another style.
  bool autoRepeat = UpDownStyle();
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  UpdatePressedPart(X, Y);
  // Nothing is fired when the press landed between the halves or the base class did not take the
  // button down.
  if (pressedPart_ < 1) return;
  bool handled = false;
  if (OnDown) OnDown(this, pressedPart_ == 1, autoRepeat, handled);
  if (autoRepeat) StartRepeat(400);
}

// The base call puts the button down again whenever the pointer is inside it, and this step then
// lifts it if the pointer is over the other half. pressedPart_ is left alone, so moving back to
// the first half resumes the press, and the repeat timer, which is still running, fires again.
void TEditButtonControlEh::MouseMove(TShiftState Shift, int X, int Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  if (!MouseCapture() || !UpDownStyle() || State() != bsDown) return;
  const int h = Height();
  // Leaving the pressed half releases the button.
  if ((pressedPart_ == 2 && Y < h / 2) || (pressedPart_ == 1 && Y > h - h / 2)) {
    SetState(bsUp);
    Invalidate();
  }
}

void TEditButtonControlEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The pointer may have moved to the other half, which lifted the button. The base class would
  // still click because the pointer is inside the bounds, so Click is muted for this one call.
  if (UpDownStyle() && State() != bsDown) {
    suppressClick_ = true;
    auto done = Finally([&] { suppressClick_ = false; });
    TSpeedButton::MouseUp(Button, Shift, X, Y);
  } else {
    TSpeedButton::MouseUp(Button, Shift, X, Y);
  }
  // Runs after the base class has updated State, so a released button ends with pressedPart_ 0.
  UpdatePressedPart(X, Y);
  StopRepeat();
}

// Needs the timer made by StartRepeat. While the button is lifted the tick does nothing, but the
// timer keeps running. The first wait is 400 ms and later ones 100 ms, so a button held for 700 ms
// fires OnDown at about 0, 400, 500, 600 and 700 ms.
void TEditButtonControlEh::RepeatTick(TObject*) {
  bool autoRepeat = UpDownStyle();
  if (State() != bsDown) return;
  if (repeatTimer_->Interval() == 400) repeatTimer_->SetInterval(100);
  bool handled = false;
  if (OnDown) OnDown(this, pressedPart_ == 1, autoRepeat, handled);
  if (!autoRepeat) StopRepeat();
}

void TEditButtonControlEh::Click() {
  if (!suppressClick_) TSpeedButton::Click();
}

bool TEditButtonControlEh::IsHot() { return ThemesActive() ? MouseInControl() : active_; }

void TEditButtonControlEh::Paint() {
  TCanvas* c = Canvas();
  const bool down = State() == bsDown || State() == bsExclusive;
  const TColor parentColor = Parent() ? Parent()->Color() : clBtnFace;
  const TRect all(0, 0, Width(), Height());
  if (style_ != ebsGlyphEh) {
    // pressedPart_ can outlast the press while the pointer is off the pressed half, so it is
    // passed on only while the button is down.
    DrawEditButtonFace(c, all, parentColor, FaceKindOfStyle(style_), down ? pressedPart_ : 0, Flat(), IsHot(),
                       Enabled(), 0);
    return;
  }
  const bool themed = ThemesActive();
  if (!themed && Flat()) {
    // The base painting is clipped by one pixel on each side to leave room for the border drawn
    // below. GetClipRgn answers 1 only if a clip region was set. Otherwise selecting null
    // afterwards removes the clipping again.
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(c->Handle(), saved) == 1;
    IntersectClipRect(c->Handle(), 1, 1, Width() - 1, Height() - 1);
    TSpeedButton::Paint();
    SelectClipRgn(c->Handle(), hadClip ? saved : nullptr);
    DeleteObject(saved);
    RECT r = all;
    if (active_) {
      DrawEdge(c->Handle(), &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
      c->Brush()->SetColor(parentColor);
      c->FrameRect(all);
    }
    return;
  }
  const bool noGlyph = !Glyph() || Glyph()->Empty();
  // An idle themed flat button without a glyph shows a group-box outline and its caption on the
  // parent's colour. If the theme cannot be opened, the outline is left out and the caption is
  // still drawn.
  if (themed && Flat() && !IsHot() && Enabled() && !down && noGlyph) {
    c->Brush()->SetColor(parentColor);
    c->FillRect(all);
    if (HTHEME t = OpenThemeData(nullptr, u"BUTTON")) {
      RECT r = all;
      DrawThemeBackground(t, c->Handle(), BP_GROUPBOX, GBS_NORMAL, &r, nullptr);
      CloseThemeData(t);
    }
    DrawCaptionText(Caption(), static_cast<UINT>(DrawTextBiDiModeFlags(0)), State(), all);
    return;
  }
  TSpeedButton::Paint();
}

void TEditButtonControlEh::DrawCaptionText(const AnsiString& Text, UINT BiDiFlags, TButtonState State, TRect R) {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  TRect calc = R;
  RECT m = calc;
  DrawTextA(c->Handle(), Text.c_str(), static_cast<int>(Text.size()), &m, DT_CALCRECT | BiDiFlags);
  const int h = m.Bottom - m.Top;
  R.Top = (R.Top + R.Bottom - h + 1) / 2;
  // Keeps the text from filling its background over the face. The brush goes back to solid at the
  // end for later painting on the same canvas.
  c->Brush()->SetStyle(bsClear);
  const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | BiDiFlags;
  if (State == bsDisabled) {
    // Disabled text is drawn twice: a highlight copy one pixel down and to the right, then the
    // shadow-coloured text over it, which looks engraved.
    RECT shifted(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
    c->Font()->SetColor(clBtnHighlight);
    DrawTextA(c->Handle(), Text.c_str(), static_cast<int>(Text.size()), &shifted, flags);
    c->Font()->SetColor(clBtnShadow);
  }
  RECT r = R;
  DrawTextA(c->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, flags);
  c->Brush()->SetStyle(bsSolid);
}

void TEditButtonControlEh::Publish(TPublisher<TEditButtonControlEh>&) {}

void TSpeedButtonEh::Publish(TPublisher<TSpeedButtonEh>& p) {
  p.Prop("Active", &TEditButtonControlEh::Active, &TEditButtonControlEh::SetActive);
  p.Prop("Style", &TEditButtonControlEh::Style, &TEditButtonControlEh::SetStyle).Default(ebsDropDownEh);
}
