// What the user sees around the edit control's text: the button strip, the areas of
// text, buttons and image, the automatic height, the control's own painting, the list of
// recently used values and the tool tip of a text too long to show.
#include "grid/editors/dbctrlseh.h"

#include "grid/base/gridlibplatform.h"
#include "platform/core/owned.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Look properties

void TCustomDBEditEh::SetAlwaysShowBorder(bool Value) {
  // An unchanged value returns early, so the border is worked out again after a real change only.
  if (alwaysShowBorder_ == Value) return;
  alwaysShowBorder_ = Value;
  UpdateBorderState();
}

void TCustomDBEditEh::SetFlat(bool Value) {
  if (flat_ == Value) return;
  flat_ = Value;
  RecreateWnd();
}

void TCustomDBEditEh::SetHighlightRequired(bool Value) {
  if (highlightRequired_ == Value) return;
  highlightRequired_ = Value;
  Invalidate();
}

// Assigning a list also switches the image on. This holds for a null list too, which is why
// TextAreaRect, PaintEditImage and RecomputeImageIndex test the list as well as the visible flag.
void TCustomDBEditEh::SetImages(TCustomImageList* Value) {
  editImage_->SetImages(Value);
  editImage_->SetVisible(true);
}

void TCustomDBEditEh::SetPasswordChar(char Value) {
  if (PasswordChar() == Value) return;
  TCustomEdit::SetPasswordChar(Value);
  RecreateWnd();
}

void TCustomDBEditEh::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  RecreateWnd();
}

// The caller's wish is kept in showHint_, apart from the inherited flag, because tooltips_ can
// hold that flag on by itself.
void TCustomDBEditEh::SetShowHint(bool Value) {
  showHint_ = Value;
  SyncShowHint();
}

void TCustomDBEditEh::SetTooltips(bool Value) {
  if (tooltips_ == Value) return;
  tooltips_ = Value;
  SyncShowHint();
}

// The inherited flag must be on for either kind of hint. CMHintShow later tells the two apart and
// suppresses the ordinary hint when only tooltips_ asked for it.
void TCustomDBEditEh::SyncShowHint() { TControl::SetShowHint(tooltips_ || showHint_); }

// ---------------------------------------------------------------------------------
// Buttons

TEditButtonControlEh* TCustomDBEditEh::ButtonControl(int Pair) const {
  // Pair 0 is the main button and pair i is extra button i - 1. An index outside the built strip
  // gives null, so callers must test the result.
  if (Pair < 0 || Pair >= ButtonPairCount()) return nullptr;
  return buttonPairs_[static_cast<size_t>(Pair)].second;
}

TShape* TCustomDBEditEh::ButtonLine(int Pair) const {
  if (Pair < 0 || Pair >= ButtonPairCount()) return nullptr;
  return buttonPairs_[static_cast<size_t>(Pair)].first;
}

// Brings buttonPairs_ in line with the main button plus the extra ones, copies each button's
// settings to its control and lays the strip out. The width found here is what the area methods
// below work from, so call this before them when a button changes.
void TCustomDBEditEh::UpdateButtonStrip() {
  const size_t n = static_cast<size_t>(editButtons_->Count()) + 1;
  // Surplus pairs go from the end, and each is taken out of the vector before it is freed, so
  // buttonPairs_ holds no pointer to a freed control.
  while (buttonPairs_.size() > n) {
    auto [line, control] = buttonPairs_.back();
    buttonPairs_.pop_back();
    control->Free();
    line->Free();
  }
  while (buttonPairs_.size() < n) {
    TEditButtonControlEh* c = NewEditButtonControl();
    c->SetParent(this);
    auto* line = new TShape(this);
    line->SetParent(this);
    buttonPairs_.emplace_back(line, c);
  }
  // This rectangle still uses the strip width of the previous pass. Only its top and height are
  // read here, and they do not depend on that width.
  const TRect area = ButtonAreaRect();
  const int h = area.Height();
  buttonHeight_ = h;
  const bool lines = flat_ && !ThemesActive();
  std::vector<int> widths(n);
  for (size_t i = 0; i < n; ++i) {
    TEditButtonEh* b = i == 0 ? editButton_ : editButtons_->Items(static_cast<int>(i) - 1);
    auto [line, c] = buttonPairs_[i];
    // The tag carries the pair index; the press and click handlers read it back to find the button
    // that was hit.
    c->SetTag(static_cast<NativeInt>(i));
    c->SetVisible(b->Visible());
    c->SetEnabled(b->Enabled());
    c->SetStyle(b->Style());
    c->SetGlyph(b->Glyph());
    c->SetNumGlyphs(b->NumGlyphs());
    c->SetHint(b->Hint());
    c->SetFlat(flat_);
    int w = 0;
    // A hidden button has width 0 and so takes no room. Otherwise a width set on the button wins
    // over the flat width or the system's scroll bar width.
    if (b->Visible()) w = b->Width() > 0 ? b->Width() : flat_ ? FlatButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
    widths[i] = w;
    if (b->Visible()) {
      // A button may be at most one and a half times as high as it is wide before its height is
      // derived from the width. With a width of 16 the limit is 24: an area 21 high is used in
      // full, one 60 high is not. The lowest candidate becomes the height of the whole strip.
      const int candidate =
          h > static_cast<int>(Round(static_cast<long double>(w) * 3 / 2)) ? ButtonHeightFromWidth(w, flat_) : h;
      buttonHeight_ = std::min(buttonHeight_, candidate);
    }
    line->SetVisible(lines && b->Visible());
    line->SetWidth(lines && b->Visible() ? 1 : 0);
    c->OnDown = TButtonDownEventEh(this, &TCustomDBEditEh::HandleButtonDown);
    c->OnClick = TNotifyEvent(this, &TCustomDBEditEh::HandleButtonClick);
    c->OnMouseMove = TMouseMoveEvent(this, &TCustomDBEditEh::HandleButtonMouseMove);
    c->OnMouseUp = TMouseEvent(this, &TCustomDBEditEh::HandleButtonMouseUp);
  }
  // The main button is innermost; the last extra button touches the edge. Each button's
  // line lies on its inner side.
  const int cw = ClientWidth();
  const bool rtl = UseRightToLeftAlignment();
  int x = rtl ? 0 : cw;
  // Works inwards from the edge. With a client width of 200, one extra button, both 17 wide and
  // lines of 1: the extra button starts at 183 and its line at 182, the main button at 165 and its
  // line at 164, so the strip is 36 wide.
  for (size_t k = n; k-- > 0;) {
    auto [line, c] = buttonPairs_[k];
    const int lw = line->Width();
    if (rtl) {
      c->SetBounds(x, area.Top, widths[k], buttonHeight_);
      x += widths[k];
      line->SetBounds(x, area.Top, lw, buttonHeight_);
      x += lw;
    } else {
      c->SetBounds(x - widths[k], area.Top, widths[k], buttonHeight_);
      x -= widths[k];
      line->SetBounds(x - lw, area.Top, lw, buttonHeight_);
      x -= lw;
    }
  }
  buttonStripWidth_ = rtl ? x : cw - x;
}

// UpdateButtonStrip copies only the button's own enabled flag, so this must run after it to add
// the state of the whole control. It also relies on buttonPairs_ matching the button collection,
// since pair i reads item i - 1.
void TCustomDBEditEh::ApplyButtonStates() {
  for (size_t i = 0; i < buttonPairs_.size(); ++i) {
    TEditButtonEh* b = i == 0 ? editButton_ : editButtons_->Items(static_cast<int>(i) - 1);
    auto [line, c] = buttonPairs_[i];
    c->SetEnabled(Enabled() && b->Enabled());
    c->SetActive(borderActive_);
    line->Pen()->SetColor(borderActive_ ? clBtnFace : Color());
  }
}

// The order matters: the strip is measured first, then the states are laid over it, and
// ApplyTextRect needs the new strip width. Without a window there is nothing to lay out yet.
void TCustomDBEditEh::ButtonChanged(TObject*) {
  if (!HandleAllocated()) return;
  UpdateButtonStrip();
  ApplyButtonStates();
  ApplyTextRect();
  Invalidate();
}

void TCustomDBEditEh::PopupButtonMenu(TPopupMenu* Menu, TEditButtonControlEh* Control) {
  TPoint p = Control->ClientToScreen(TPoint(0, Control->Height()));
  if (Menu->Alignment() == paRight) p.X += Control->Width();
  Menu->Popup(p.X, p.Y);
  // The press that opened the menu must not leave the button down.
  TakePendingClickOnControl(Control);
  Control->Perform(WM_LBUTTONUP, 0, 0);
}

// Focus moves to the edit before any handler runs. A handler that sets Handled stops the rest;
// otherwise the button's menu comes first, and only the main button goes on to the drop-down, and
// then only when it has no action attached.
void TCustomDBEditEh::HandleButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  if (HandleAllocated() && !Focused() && CanFocus()) SetFocus();
  Handled = false;
  auto* c = static_cast<TEditButtonControlEh*>(Sender);
  const int pair = static_cast<int>(c->Tag());
  if (pair == 0) {
    if (OnButtonDown) OnButtonDown(Sender, TopButton, AutoRepeat, Handled);
    if (Handled) return;
    if (editButton_->DropdownMenu()) PopupButtonMenu(editButton_->DropdownMenu(), c);
    else if (!editButton_->Action()) DropDownFromButton(!TopButton);
    return;
  }
  TEditButtonEh* b = editButtons_->Items(pair - 1);
  if (b->OnDown) b->OnDown(Sender, TopButton, AutoRepeat, Handled);
  if (!Handled && b->DropdownMenu()) PopupButtonMenu(b->DropdownMenu(), c);
}

// The button's own click runs first, and the control's OnButtonClick follows for the main button
// if that left it unhandled. An extra button's tag is checked against the collection before it is
// used as an index.
void TCustomDBEditEh::HandleButtonClick(TObject* Sender) {
  bool handled = false;
  const int pair = static_cast<int>(static_cast<TComponent*>(Sender)->Tag());
  if (pair == 0) {
    editButton_->PerformClick(Sender, handled);
    if (!handled && OnButtonClick) OnButtonClick(Sender, handled);
  } else if (pair - 1 < editButtons_->Count()) {
    editButtons_->Items(pair - 1)->PerformClick(Sender, handled);
  }
  // The click that ends the press which opened a drop-down leaves it open.
  if (!handled && droppedDown_ && !noClickCloseUp_ && pair == 0) FinishDropDown(false);
  noClickCloseUp_ = false;
}

void TCustomDBEditEh::HandleButtonMouseMove(TObject*, TShiftState, int, int) {}

// A release outside the button drops the flag here, so a later click on the button can close the
// drop-down.
void TCustomDBEditEh::HandleButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  auto* c = static_cast<TControl*>(Sender);
  if (X < 0 || X >= c->ClientWidth() || Y < 0 || Y > c->ClientHeight()) noClickCloseUp_ = false;
}

bool TCustomDBEditEh::UpDownMainButton() const {
  const TEditButtonStyleEh s = editButton_->Style();
  return s == ebsUpDownEh || s == ebsAltUpDownEh;
}

// Returns true only when the value was stepped. The mask keeps just the three modifier keys, so a
// held mouse button does not block the step. BeginEditing is tested last, so a wheel turn that
// cannot step never puts the data into edit mode.
bool TCustomDBEditEh::WheelStep(bool Up, TShiftState Shift) {
  const TShiftState keys = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
  if (!StepsValue() || !keys.Empty() || readOnly_ || !dataLink_->BeginEditing()) return false;
  StepValueBy(Up);
  return true;
}

bool TCustomDBEditEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // The inherited handler goes first; the value is stepped only if that handler did not take the
  // turn.
  return TCustomMaskEdit::DoMouseWheelDown(Shift, MousePos) || WheelStep(false, Shift);
}

bool TCustomDBEditEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return TCustomMaskEdit::DoMouseWheelUp(Shift, MousePos) || WheelStep(true, Shift);
}

// The press opens the drop-down and sets noClickCloseUp_. The click ending that press finds the
// flag, clears it and leaves the drop-down open. A second press returns early because droppedDown_
// is set, and its click then closes the drop-down without accepting.
void TCustomDBEditEh::DropDownFromButton(bool) {
  if (UpDownMainButton() || droppedDown_) return;
  OpenDropDown();
  noClickCloseUp_ = true;
}

// This level only latches the button down and closes the recently used list, so the two popups are
// not open together. A descendant adds its own window and must reach the inherited FinishDropDown
// to release the button.
void TCustomDBEditEh::OpenDropDown() {
  if (TEditButtonControlEh* c = ButtonControl(0)) c->SetLatchedDown(true);
  if (mruList_->DroppedDown) CloseMRUList(false);
}

void TCustomDBEditEh::FinishDropDown(bool) {
  if (TEditButtonControlEh* c = ButtonControl(0)) c->SetLatchedDown(false);
}

// ---------------------------------------------------------------------------------
// Geometry

TRect TCustomDBEditEh::ButtonAreaRect() {
  // With a client of 200 by 21 and a strip of 36 the area is 164 to 200. A single border without
  // 3D is drawn inside the client, so there the area becomes 163 to 199 and loses a row at the top
  // and bottom.
  const int cw = ClientWidth(), ch = ClientHeight(), s = buttonStripWidth_;
  TRect r = (!Ctl3D() && BorderStyle() == bsSingle) ? TRect(cw - s - 1, 1, cw - 1, ch - 1) : TRect(cw - s, 0, cw, ch);
  if (UseRightToLeftAlignment()) OffsetRect(r, -(cw - s), 0);
  return r;
}

TRect TCustomDBEditEh::ImageAreaRect() {
  const int cw = ClientWidth(), ch = ClientHeight();
  TRect r(0, 0, imageWidth_, ch);
  if (UseRightToLeftAlignment()) OffsetRect(r, cw - imageWidth_, 0);
  return r;
}

// One pixel stays free beside the buttons. With a client width of 200, a strip of 36 and an image
// of 18 the text runs from 18 to 163; right to left it is shifted by 36 - 18, giving 36 to 181,
// between the buttons on the left and the image on the right.
TRect TCustomDBEditEh::PaintTextRect() {
  const int cw = ClientWidth(), ch = ClientHeight(), s = buttonStripWidth_, i = imageWidth_;
  TRect r = (!Ctl3D() && BorderStyle() == bsSingle) ? TRect(i + 1, 1, cw - s - 2, ch - 1) : TRect(i, 0, cw - s - 1, ch);
  if (UseRightToLeftAlignment()) OffsetRect(r, s - i, 0);
  return r;
}

// R is output only; what the caller passes in is overwritten. The image takes room only when it is
// visible and has a list, and it sits on the side away from the buttons.
void TCustomDBEditEh::TextAreaRect(TRect& R) {
  const int cw = ClientWidth(), ch = ClientHeight(), s = buttonStripWidth_;
  const bool rtl = UseRightToLeftAlignment();
  R = rtl ? TRect(s, 0, cw, ch) : TRect(0, 0, cw - s, ch);
  if (editImage_->Visible() && editImage_->Images()) {
    if (rtl) R.Right -= imageWidth_;
    else R.Left += imageWidth_;
  }
}

// EM_SETRECTNP does not repaint, so a caller that changes the areas has to invalidate, as
// ButtonChanged does. The platform honours the message for multiline edits only.
void TCustomDBEditEh::ApplyTextRect() {
  if (!HandleAllocated()) return;
  TRect r = ClientRect();
  TextAreaRect(r);
  RECT rr = r;
  SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rr));
  SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
}

namespace {

// Text metrics of the system font and of a font on the screen.
void ScreenMetrics(TFont* Font, TEXTMETRICA& Sys, TEXTMETRICA& Mine) {
  // Measuring on the screen's device context needs no window of the control. The old font is
  // selected back before the context is released.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetricsA(dc, &Sys);
  SelectObject(dc, Font->Handle());
  GetTextMetricsA(dc, &Mine);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
}

}  // namespace

// The height is the text height plus a border allowance. With a border metric of 1, 3D on, flat
// off and a text height of 13 this gives 8 + 13 = 21. A 16 pixel image raises it to 24 when
// UseImageHeight is set; an image no higher than the text changes nothing.
void TCustomDBEditEh::FitHeightToFont() {
  TEXTMETRICA sys{}, mine{};
  ScreenMetrics(Font(), sys, mine);
  const int b = GetSystemMetrics(SM_CYBORDER) * ((Ctl3D() ? 8 : 6) - (flat_ ? 2 : 0));
  int h = b + mine.tmHeight;
  TCustomImageList* il = editImage_->Images();
  if (il && editImage_->UseImageHeight() && il->Height() > mine.tmHeight) h = b + il->Height();
  SetHeight(h);
}

// The height is tied to the font only with automatic size and a single border. In other cases the
// fixed-height mark is taken off and the present height stays.
void TCustomDBEditEh::ApplyAutoSizeStyle() {
  if (AutoSize() && BorderStyle() == bsSingle) {
    controlStyle_.Include(csFixedHeight);
    FitHeightToFont();
  } else {
    controlStyle_.Exclude(csFixedHeight);
  }
}

void TCustomDBEditEh::SetAutoSize(bool Value) {
  TCustomMaskEdit::SetAutoSize(Value);
  ApplyAutoSizeStyle();
}

// X is the edit's left margin, from the low word of EM_GETMARGINS, plus a border part; Y is the
// border part alone. SelfPaint uses X on the right side as well when the text is right aligned.
TPoint TCustomDBEditEh::TextMargins() {
  const int t = BorderStyle() == bsNone ? 0 : Ctl3D() ? 1 : 2;
  int left = 0;
  if (HandleAllocated()) left = LOWORD(static_cast<DWORD>(SendMessageA(Handle(), EM_GETMARGINS, 0, 0)));
  return TPoint(left + t, t);
}

// Measures the text without drawing it. Without wrapping it is mainly the width that decides, with
// 2 pixels held back: in an area of 150 a text 149 wide already counts as too long. With wrapping
// the lines break at the area's width, so the height tells.
bool TCustomDBEditEh::TextExceedsArea() {
  TRect r = ClientRect();
  TextAreaRect(r);
  const AnsiString s = Text();
  RECT m(0, 0, std::max(r.Width(), 1), 0);
  UINT flags = DT_CALCRECT | DT_NOPREFIX | static_cast<UINT>(DrawTextBiDiModeFlagsReadingOnly());
  if (wordWrap_) flags |= DT_WORDBREAK;
  TControlCanvas* c = EditCanvas();
  c->SetFont(Font());
  PlatformDrawText(c->Handle(), s.c_str(), static_cast<int>(s.size()), &m, flags);
  return r.Width() - 2 < m.Right - m.Left || r.Height() < m.Bottom - m.Top;
}

// ---------------------------------------------------------------------------------
// Painting

AnsiString TCustomDBEditEh::ReplicaDisplayText() {
  // A design-time control without active data shows its name. A paint copy takes the text from the
  // field, not from the edit window, so upper or lower case has to be applied here by hand.
  if (ComponentState().Contains(csDesigning) && !dataLink_->LinkIsActive()) return Name();
  if (controlState_.Contains(csPaintCopy) && Field()) {
    AnsiString s = Field()->DisplayText();
    if (CharCase() == ecUpperCase) s = PlatformAnsiUpperCase(s);
    else if (CharCase() == ecLowerCase) s = PlatformAnsiLowerCase(s);
    return s;
  }
  return EditText();
}

// Unbound, a null value or an empty text asks for the mark. Bound, the data set must be in edit or
// insert state and the field required and null. The event is asked even when the answer so far is
// no, so a handler can switch the mark on as well as off.
void TCustomDBEditEh::PaintRequiredHighlight(TCanvas* Canvas) {
  bool draw = highlightRequired_ && dataLink_->LinkIsActive();
  if (draw) {
    if (IsUnbound()) {
      draw = Value().IsNull() || Text().empty();
    } else {
      TDataSet* ds = dataLink_->DataSet();
      TField* f = Field();
      draw = ds && (ds->State() == dsEdit || ds->State() == dsInsert) && f && f->Required() && f->IsNull();
    }
  }
  if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, draw);
  if (!draw) return;
  TRect r;
  TextAreaRect(r);
  // The line lies on the last pixel row of the client, under the text area only. The pen goes back
  // to solid because the canvas is reused for other painting.
  const int y = ClientHeight() - 1;
  Canvas->Pen()->SetColor(clRed);
  Canvas->Pen()->SetStyle(psDot);
  Canvas->MoveTo(r.Left + 2, y);
  Canvas->LineTo(r.Right - 3, y);
  Canvas->Pen()->SetStyle(psSolid);
}

void TCustomDBEditEh::PaintEditImage(HDC DC) {
  TCustomImageList* il = editImage_->Images();
  if (!editImage_->Visible() || !il || editImage_->ImageIndex() < 0) return;
  TRect r = ImageAreaRect();
  InflateRect(&r, -2, -1);
  PaintImageInRect(DC, r, il, false, editImage_->ImageIndex());
}

// Draws the control without the platform's edit. The background goes first and the required mark
// last, since each step paints over the one before.
void TCustomDBEditEh::SelfPaint(HDC DC) {
  TControlCanvas* c = EditCanvas();
  PaintOnCanvas(c, DC, [&] {
    c->SetFont(Font());
    const TRect all = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(all);
    if (!Ctl3D() && BorderStyle() == bsSingle) {
      c->Brush()->SetColor(clWindowFrame);
      c->FrameRect(all);
    }
    const TRect tr = PaintTextRect();
    c->Brush()->SetColor(Color());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    AnsiString s = ReplicaDisplayText();
    // Masking replaces the text byte for byte, before the width is measured, so the alignment fits
    // what is shown.
    if (PasswordChar()) s = AnsiString(s.size(), PasswordChar());
    const TPoint m = TextMargins();
    TAlignment a = Alignment();
    // Left and right change places in a right-to-left layout. PaintWindow mirrors the alignment
    // the same way, and the two must agree.
    if (UseRightToLeftAlignment() && a != taCenter) a = a == taLeftJustify ? taRightJustify : taLeftJustify;
    const int tw = c->TextWidth(s);
    int x = m.X;
    // With a text area ending at 163, a text 40 wide and a margin of 2, right-aligned text starts
    // at 121.
    if (a == taRightJustify) x = tr.Right - tw - m.X;
    else if (a == taCenter) x = (tr.Right - tw) / 2;
    if (SysLocale.MiddleEast) c->SetTextFlags(DrawTextBiDiModeFlags(0));
    c->TextRect(tr, x, m.Y, s);
    PaintRequiredHighlight(c);
  });
}

// The platform's edit paints left-aligned, focused or wrapped text. A paint copy and a design-time
// control without active data go to SelfPaint in any case, because ReplicaDisplayText shows
// something other than the edit's own text for them.
void TCustomDBEditEh::PaintWindow(HDC DC) {
  TAlignment a = Alignment();
  if (UseRightToLeftAlignment() && a != taCenter) a = a == taLeftJustify ? taRightJustify : taLeftJustify;
  const bool copy = controlState_.Contains(csPaintCopy);
  const bool designInactive = ComponentState().Contains(csDesigning) && !dataLink_->LinkIsActive();
  if ((a == taLeftJustify || (HandleAllocated() && Focused()) || wordWrap_) && !copy && !designInactive) {
    if (SysLocale.MiddleEast && HandleAllocated() && BiDiMode() == bdRightToLeft) {
      const LONG old = GetWindowLongA(Handle(), GWL_EXSTYLE);
      // Only the three direction bits are rebuilt; the other extended styles are carried over, and
      // the window is touched only if the result differs.
      LONG ex = old & ~(WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR);
      if (UseRightToLeftReading()) ex |= WS_EX_RTLREADING;
      if (UseRightToLeftScrollBar()) ex |= WS_EX_LEFTSCROLLBAR;
      if ((a == taRightJustify && !UseRightToLeftAlignment()) || (a == taLeftJustify && UseRightToLeftAlignment()))
        ex |= WS_EX_RIGHT;
      if (ex != old) SetWindowLongA(Handle(), GWL_EXSTYLE, ex);
    }
    // The platform's edit fills its whole client when it paints, so what the control
    // adds (image, required mark) goes on top of it.
    TCustomMaskEdit::PaintWindow(DC);
    TControlCanvas* c = EditCanvas();
    PaintOnCanvas(c, DC, [&] { PaintRequiredHighlight(c); });
  } else {
    SelfPaint(DC);
  }
  PaintEditImage(DC);
}

void TCustomDBEditEh::WMPaint(TWMPaint& M) {
  // Through PaintWindow even without child controls.
  controlState_.Include(csCustomPaint);
  // The flag is taken off even when painting throws, so it lasts for this one message only.
  auto done = Finally([&] { controlState_.Exclude(csCustomPaint); });
  TCustomMaskEdit::Dispatch(M);
}

// A numeric value is itself the image index, so 2.0 selects image 2. Other types keep
// BaseImageIndex, and the event may replace either. A negative result leaves the image undrawn.
void TCustomDBEditEh::RecomputeImageIndex() {
  if (!editImage_ || !editImage_->Visible() || !editImage_->Images()) return;
  int index = BaseImageIndex();
  const Variant v = Value();
  switch (v.VType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency: index = static_cast<int>(Round(v.AsDouble())); break;
    default: break;
  }
  if (onGetImageIndex_) onGetImageIndex_(this, index);
  editImage_->SetImageIndex(index);
}

void TCustomDBEditEh::SetOnGetImageIndex(const TGetImageIndexEventEh& Value) {
  onGetImageIndex_ = Value;
  RecomputeImageIndex();
}

// ---------------------------------------------------------------------------------
// Recently used values

TPopupListboxEh* TCustomDBEditEh::NewMRUListControl() {
  auto* l = new TMRUListboxEh(this);
  l->SetVisible(false);
  l->SetCtl3D(false);
  l->SetSorted(true);
  l->SetParent(this);
  l->HandleNeeded();
  ShowWindow(l->Handle(), SW_HIDE);
  l->OnMouseUp = TMouseEvent(this, &TCustomDBEditEh::MRUListMouseUp);
  return l;
}

TPopupListboxEh* TCustomDBEditEh::MRUListControl() {
  if (!mruListControl_) mruListControl_ = NewMRUListControl();
  return mruListControl_;
}

// Needs mruListControl_ to exist already. The list is placed against the edit's formatting
// rectangle, not the whole control, and is shown without activation so that typing stays in the
// edit.
void TCustomDBEditEh::PlaceMRUList() {
  TPopupListboxEh* l = mruListControl_;
  RECT fr{};
  SendMessageA(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  const TPoint tl = ClientToScreen(TPoint(fr.Left, fr.Top));
  const TPoint br = ClientToScreen(TPoint(fr.Right, fr.Bottom));
  const TPoint p = PlaceDropDownRect(TRect(tl.X, tl.Y, br.X, br.Y), l, daLeft);
  SetWindowPos(l->Handle(), HWND_TOP, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Runs both to open the list and to filter an open one again after a change of text. The
// user-sized mark is read before the height is refitted and put back for an open list, so the
// refit does not alter it.
void TCustomDBEditEh::MRUDropDown(TObject*) {
  TPopupListboxEh* l = MRUListControl();
  const bool userSized = l->UserSized();
  if (!mruList_->CollectMatches(l->Items(), Text())) {
    // A key waiting in the queue filters again at once.
    CloseMRUList(false);
    return;
  }
  const int count = l->Items()->Count();
  // Three matches with Rows at 7 give a list of 3 rows; twenty matches give 7.
  l->FitHeightToRows(std::min(count, mruList_->Rows()));
  if (mruList_->DroppedDown) {
    PlaceMRUList();
    l->SetUserSized(userSized);
  }
  if (count == 0) {
    if (mruList_->DroppedDown) CloseMRUList(false);
    return;
  }
  if (mruList_->DroppedDown) return;
  l->SetColor(Color());
  l->SetFont(Font());
  l->SetItemHeight(l->FontTextHeight());
  l->SetItemIndex(-1);
  if (count < l->VisibleRows()) l->FitHeightToRows(count);
  RECT fr{};
  SendMessageA(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  l->SetWidth(mruList_->DropDownWidth > 0 ? mruList_->DropDownWidth : fr.Right - fr.Left);
  PlaceMRUList();
  l->SetVisible(true);
  l->SizeGrip()->SetVisible(true);
  if (auto* m = dynamic_cast<TMRUListboxEh*>(l)) m->LayoutScrollBar();
  // Until this is set, MRUDropDownResized ignores size changes, so the sizes given while opening
  // are not stored as the user's choice.
  mruList_->DroppedDown = true;
  l->SetUserSized(false);
  l->SizeGrip()->OnParentResized = TNotifyEvent(this, &TCustomDBEditEh::MRUDropDownResized);
}

void TCustomDBEditEh::CloseMRUList(bool Accept) { mruList_->NotifyCloseUp(Accept); }

void TCustomDBEditEh::MRUCloseUp(TObject*, bool Accept) {
  // A repeated request to close ends here, as the flag is already cleared.
  if (!mruList_->DroppedDown) return;
  TPopupListboxEh* l = mruListControl_;
  // The chosen entry, before the focus coming back reloads the shown value.
  const int chosen = l->ItemIndex();
  const AnsiString text = chosen >= 0 ? l->Items()->Strings(chosen) : AnsiString();
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  if (l->HandleAllocated() && GetFocus() == l->Handle()) SetFocus();
  SetWindowPos(l->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  l->SetVisible(false);
  // Cleared before PutText, so code that reacts to the new text finds the list closed.
  mruList_->DroppedDown = false;
  if (Accept && !readOnly_ && dataLink_->BeginEditing()) {
    if (chosen >= 0) {
      PutText(text);
      if (HandleAllocated() && Focused()) SelectAll();
    }
  }
}

// A left release inside the list accepts the selected entry; one outside closes the list without
// changing the text.
void TCustomDBEditEh::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !mruListControl_) return;
  const TRect cr = mruListControl_->ClientRect();
  CloseMRUList(PtInRect(&cr, POINT(X, Y)) != 0);
}

// The user's sizing is written back to the list's settings, so the next opening uses the same rows
// and width.
void TCustomDBEditEh::MRUDropDownResized(TObject*) {
  if (!mruList_->DroppedDown) return;
  mruList_->SetRows(mruListControl_->VisibleRows());
  mruList_->DropDownWidth = mruListControl_->Width();
}

// With a mask, the text of an untouched edit still holds the mask's literals, so emptiness is
// judged against the formatted blank mask. A blank text closes the list; another text opens or
// filters it, provided the edit has the focus and no other drop-down is open.
void TCustomDBEditEh::TextEditedByUser() {
  const AnsiString blank = IsMasked() ? FormatMaskText(EditMask(), "") : AnsiString();
  const AnsiString t = Text();
  if (mruList_->DroppedDown && t == blank) {
    CloseMRUList(false);
    return;
  }
  if (mruList_->Active() && Showing() && !droppedDown_ && t != blank && HandleAllocated() && Focused())
    mruList_->NotifyDropDown();
}

// Compares only the start of the entry, as long as the typed text: "ab" matches "Abacus" when case
// is ignored. An OnFilterItem handler receives that answer and can overrule it.
void TCustomDBEditEh::MatchMRUItem(const AnsiString& ItemText, bool& Accept) {
  const AnsiString t = Text();
  const AnsiString head = ItemText.substr(0, t.size());
  Accept = mruList_->CaseSensitive() ? LocaleCompareStr(head, t) == 0 : LocaleCompareText(head, t) == 0;
  if (mruList_->OnFilterItem) mruList_->OnFilterItem(this, Accept);
}

// Returns true when the key was used up and must not reach the edit. Home and End go to the list
// only with Ctrl, so on their own they still move the caret in the text.
bool TCustomDBEditEh::RouteMRUMessage(TMessage& M) {
  if (!mruList_->DroppedDown || !mruListControl_) return false;
  switch (M.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR: {
      const WPARAM c = M.WParam;
      const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
      const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
      // Character messages are left out because the key codes double as characters: VK_UP has the
      // code of '&' and VK_DOWN that of '(', and both must remain typable.
      if (M.Msg != WM_CHAR && (((c == VK_PRIOR || c == VK_NEXT || c == VK_UP || c == VK_DOWN) && !alt) ||
                               ((c == VK_END || c == VK_HOME) && ctrl))) {
        SendMessageA(mruListControl_->Handle(), M.Msg, M.WParam, M.LParam);
        return true;
      }
      if (c == VK_RETURN || c == VK_ESCAPE) {
        CloseMRUList(c == VK_RETURN);
        return true;
      }
      return false;
    }
    default: return false;
  }
}

// Walks up the parents, counting the container itself as inside. A null sender or a null container
// gives false, which CMCancelMode relies on when no drop-down is shown.
bool TCustomDBEditEh::IsInside(TControl* Sender, TWinControl* Container) {
  for (TControl* c = Sender; c; c = c->Parent())
    if (c == Container) return true;
  return false;
}

void TCustomDBEditEh::ReleaseChildCapture() {
  TControl* cap = GetCaptureControl();
  if (cap && cap != this && cap->Parent() == this) cap->Perform(WM_CANCELMODE, 0, 0);
}

// The sender is the control that was clicked. The recently used list stays for clicks in the edit
// or in itself. The drop-down stays for clicks in itself or on this control's children; a click on
// the edit proper closes it if EditorCancelCloses says so.
void TCustomDBEditEh::CMCancelMode(TCMCancelMode& M) {
  TCustomMaskEdit::Dispatch(M);
  ReleaseChildCapture();
  TControl* s = M.Sender();
  if (mruList_->DroppedDown && !IsInside(s, this) && !IsInside(s, mruListControl_)) CloseMRUList(false);
  TWinControl* d = ShownDropDown();
  const bool own = IsInside(s, d) || (IsInside(s, this) && !(s == this && EditorCancelCloses()));
  if (d && !own) FinishDropDown(false);
}

void TCustomDBEditEh::WMKillFocus(TMessage& M) {
  if (ComponentState().Contains(csDestroying)) {
    TCustomMaskEdit::Dispatch(M);
    return;
  }
  // WParam names the window that receives the focus. Moving into the drop-down or one of its
  // children keeps it open; any other target, including none, closes it without accepting. This
  // happens before the inherited handling.
  HWND to = reinterpret_cast<HWND>(M.WParam);
  if (TWinControl* d = ShownDropDown(); d && d->HandleAllocated() && to != d->Handle() && !IsChild(d->Handle(), to))
    FinishDropDown(false);
  if (mruList_->DroppedDown && (!mruListControl_->HandleAllocated() || to != mruListControl_->Handle()))
    CloseMRUList(false);
  TCustomMaskEdit::Dispatch(M);
  UpdateBorderState();
  Invalidate();
  ReleaseChildCapture();
}

// An open popup gets the wheel first and the edit only if no popup used it, so scrolling a list
// does not step the value underneath.
void TCustomDBEditEh::CMMouseWheel(TCMMouseWheel& M) {
  if (TWinControl* d = ShownDropDown(); d && d->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam) != 0) {
    M.Result = 1;
    return;
  }
  if (mruList_->DroppedDown && mruListControl_) {
    if (mruListControl_->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam) != 0) {
      M.Result = 1;
      return;
    }
  }
  TCustomMaskEdit::Dispatch(M);
}

// ---------------------------------------------------------------------------------
// Hints

void TCustomDBEditEh::CMHintShow(TMessage& M) {
  // A text too long to show takes precedence over the ordinary hint and appears below the control
  // in its font. If the text fits and no hint was asked for, the nonzero result suppresses the
  // hint that SyncShowHint had to enable for the tool tip.
  THintInfo* info = static_cast<TCMHintShow&>(M).HintInfo();
  if (tooltips_ && info && TextExceedsArea()) {
    info->HintStr = Text();
    info->HintPos = ClientToScreen(TPoint(0, Height()));
    info->HintWindowClass = TToolTipsWindow::StaticClass();
    info->HintData = Font();
    return;
  }
  if (!showHint_) {
    M.Result = 1;
    return;
  }
  TCustomMaskEdit::Dispatch(M);
}
