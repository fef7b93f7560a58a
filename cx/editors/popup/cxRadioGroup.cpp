/*
 * Paints and runs radio buttons, either standing alone or as the children of a group editor, and
 * paints a group's items without any child windows for cells. The properties translate between
 * item index and edit value in both directions, and the group keeps the index, the edit value and
 * the checked button in step. A user's click or focus change travels from the child button to
 * ButtonFocused, then to SetItemIndex; a value set from outside arrives through
 * SetInternalEditValue. Both ways end in CheckButton, which raises a flag so that its own checking
 * is not taken for a user's choice. The unthemed glyph size is measured at unit start and shared
 * by all the drawing code.
 */
#include "cx/editors/popup/cxRadioGroup.h"

#include "cx/editors/popup/cxExtEditUtils.h"

#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/vssym32.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/vclmsg.h"

#include <algorithm>

namespace {

// Holds until MeasureRadioGlyph replaces it, and stays in force when the system's bitmap gives no
// usable size.
TSize radioGlyphSize{13, 13};

// Unchecked and checked theme states by button state (disabled, hot, normal, pressed).
constexpr int kRadioThemeStates[2][4] = {
    {RBS_UNCHECKEDDISABLED, RBS_UNCHECKEDHOT, RBS_UNCHECKEDNORMAL, RBS_UNCHECKEDPRESSED},
    {RBS_CHECKEDDISABLED, RBS_CHECKEDHOT, RBS_CHECKEDNORMAL, RBS_CHECKEDPRESSED}};
// Indexed by the same button state as the columns of kRadioThemeStates, so both tables must follow
// the order of that enumeration.
constexpr TcxButtonState kRadioPainterStates[] = {cxbsDisabled, cxbsHot, cxbsNormal, cxbsPressed};

// Falls back to the measured unthemed size when there is no theme handle or the theme gives no
// size, so callers need no failure check of their own.
TSize RadioThemeGlyphSize(HDC ADC, int AState) {
  SIZE size{};
  if (HTHEME theme = GetThemeHandle(tokButton))
    if (SUCCEEDED(ThemeGetPartSizeDefault(theme, ADC, BP_RADIOBUTTON, AState, TS_TRUE, &size)))
      return TSize(size.cx, size.cy);
  return RadioGlyphSize();
}

// The button state of an item view info as the radio button's.
TcxRadioButtonState RadioStateOfButton(TcxEditButtonState AState) {
  // A selected item is drawn as hot; states not listed, the normal one among them, are drawn as
  // normal.
  switch (AState) {
    case ebsDisabled: return rbsDisabled;
    case ebsPressed: return rbsPressed;
    case ebsSelected: return rbsHot;
    default: return rbsNormal;
  }
}

// Styles without a radio look of their own are drawn in the standard one.
TcxLookAndFeelKind RadioKindOfButtonStyle(TcxEditButtonStyle AStyle) {
  switch (AStyle) {
    case btsFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

}  // namespace

TSize RadioGlyphSize() { return radioGlyphSize; }

// Finds the visible size of the system's radio button: draws its mask in a cell on a black ground,
// then counts the columns and the rows that hold at least one black pixel. A disc 12 pixels wide
// in a cell of 13 gives a width of 12.
void MeasureRadioGlyph() {
  HBITMAP system = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES));
  // Starts zeroed, so if no bitmap is loaded the cell size comes out as 0 and the early return
  // leaves the glyph size as it was.
  BITMAP info{};
  GetObjectA(system, sizeof info, &info);
  DeleteObject(system);
  // The system bitmap holds its check boxes in 4 columns and 3 rows; one of 52 by 39 pixels gives
  // cells of 13 by 13.
  const int cw = info.bmWidth / 4, ch = info.bmHeight / 3;
  if (cw <= 0 || ch <= 0) return;
  TOwned<TBitmap> cell(new TBitmap);
  cell->SetSize(cw, ch);
  cell->Canvas()->Brush()->SetColor(clBlack);
  cell->Canvas()->FillRect(TRect(0, 0, cw, ch));
  RECT r = TRect(0, 0, cw, ch);
  DrawFrameControl(cell->Canvas()->Handle(), &r, DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_CHECKED | DFCS_FLAT);
  const TColor black = ColorToRGB(clBlack);
  int columns = 0, rows = 0;
  for (int x = 0; x < cw; ++x)
    for (int y = 0; y < ch; ++y)
      if (cell->Canvas()->Pixels(x, y) == black) {
        ++columns;
        // One black pixel is enough; going on would count the same column again.
        break;
      }
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      if (cell->Canvas()->Pixels(x, y) == black) {
        ++rows;
        break;
      }
  radioGlyphSize = TSize(columns, rows);
}

// ---------------------------------------------------------------------------------
// TcxRadioButton

TcxRadioButton::TcxRadioButton(TComponent* AOwner) : TRadioButton(AOwner) {
  TControlStyle style = ControlStyle();
  // Without this style the VCL turns the second press of a double click into a plain press.
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  controlCanvas_ = new TControlCanvas;
  controlCanvas_->SetControl(this);
  // Wraps controlCanvas_ and draws through it, which is why the destructor frees this one first.
  canvas_ = new TcxCanvas(controlCanvas_);
  lookAndFeel_ = new TcxLookAndFeel(this);
  lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxRadioButton::LookAndFeelChanged);
}

// MouseMove and CM_MOUSEENTER register this button for tracking, so the tracking has to end before
// the object goes.
void TcxRadioButton::BeforeDestruction() {
  EndMouseTracking(this);
  TRadioButton::BeforeDestruction();
}

TcxRadioButton::~TcxRadioButton() {
  BeforeDestructionOnce();
  FreeObject(lookAndFeel_);
  FreeObject(canvas_);
  FreeObject(controlCanvas_);
}

void TcxRadioButton::Publish(TPublisher<TcxRadioButton>& p) {
  p.Object("LookAndFeel", &TcxRadioButton::LookAndFeel);
  p.Reference("PopupMenu", &TcxRadioButton::PopupMenu, &TcxRadioButton::SetPopupMenu);
  p.Prop("ParentBackground", &TcxRadioButton::ParentBackground, &TcxRadioButton::SetParentBackground).Default(1);
}

// The menu can belong to another owner and be freed before the button. The free notification lets
// Notification clear the pointer, and the old menu is unsubscribed so that it no longer reports
// here.
void TcxRadioButton::SetPopupMenu(TComponent* Value) {
  if (popupMenu_ == Value) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TcxRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
  TRadioButton::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

void TcxRadioButton::SetParentBackground(bool Value) {
  if (parentBackground_ == Value) return;
  parentBackground_ = Value;
  Invalidate();
}

void TcxRadioButton::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { Invalidate(); }

bool TcxRadioButton::IsNativeStyle() { return IsThemeAvailable(lookAndFeel_->NativeStyle(), tokButton); }

void TcxRadioButton::CreateParams(TCreateParams& Params) {
  TRadioButton::CreateParams(Params);
  // The button type is one value in the low bits, not a set of flags, so the old type is cleared
  // before owner drawing is put in. From then on the window is painted through CN_DRAWITEM in
  // Dispatch.
  Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TcxRadioButton::CreateWnd() {
  TRadioButton::CreateWnd();
  // A window can be created under a resting cursor without any mouse message following, so the
  // first state is worked out from the cursor's position.
  const TPoint p = ScreenToClient(GetMouseScreenPos());
  CalculateButtonState(0, GetCurrentShiftState(), p);
}

// Disabled comes first, then design time, then a captured mouse, then hovering. With the mouse
// captured, the button is pressed while the cursor is inside and hot when it is dragged out.
// Without capture it turns hot only if no mouse button or shift key is down.
void TcxRadioButton::CalculateButtonState(Byte /*AButton*/, TShiftState AShift, const TPoint& P) {
  TcxRadioButtonState state;
  const bool inside = PtInRect(ClientRect(), P);
  if (!Enabled()) state = rbsDisabled;
  else if (ComponentState().Contains(csDesigning)) state = rbsNormal;
  else if (HandleAllocated() && GetCapture() == Handle()) state = inside ? rbsPressed : rbsHot;
  else state = inside && AShift.Empty() ? rbsHot : rbsNormal;
  if (state == buttonState_) return;
  buttonState_ = state;
  if (HandleAllocated()) {
    // Only the glyph depends on the state, so only the place where it was last painted is redrawn,
    // one pixel wider on each side. A glyph at 0, 2 to 13, 15 invalidates -1, 1 to 14, 16.
    TRect r = glyphRect_;
    InflateRect(r, 1, 1);
    InvalidateControlRect(this, r, false);
  }
}

void TcxRadioButton::EnabledChanged() {
  // The point -1, -1 lies outside the client area, so without capture the result is disabled or
  // normal, never hot. The full repaint that follows is for the caption, whose colour depends on
  // Enabled too.
  CalculateButtonState(0, TShiftState(), TPoint(-1, -1));
  Invalidate();
}

void TcxRadioButton::TrackedMouseLeave() {
  CalculateButtonState(0, TShiftState(), TPoint(-1, -1));
  EndMouseTracking(this);
}

// Focus checks the button, as when arrow keys move between radio buttons. Clicks are disabled
// while the check is set so that Click runs once, from here, and not at all during loading.
void TcxRadioButton::DoEnter() {
  TRadioButton::DoEnter();
  if (Checked()) return;
  SetClicksDisabled(true);
  SetChecked(true);
  SetClicksDisabled(false);
  if (!ComponentState().Contains(csLoading)) Click();
}

void TcxRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TRadioButton::MouseDown(Button, Shift, X, Y);
  CalculateButtonState(MouseButtonToStateCode(Button), Shift, TPoint(X, Y));
}

void TcxRadioButton::MouseMove(TShiftState Shift, int X, int Y) {
  TRadioButton::MouseMove(Shift, X, Y);
  CalculateButtonState(0, Shift, TPoint(X, Y));
  BeginMouseTracking(this, ClientRect(), this);
}

void TcxRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TRadioButton::MouseUp(Button, Shift, X, Y);
  CalculateButtonState(MouseButtonToStateCode(Button), Shift, TPoint(X, Y));
}

void TcxRadioButton::ShowOwnPopup(TPoint MousePos, bool& Handled) {
  TRadioButton::DoContextPopup(MousePos, Handled);
  if (Handled) return;
  // A menu asked for by keyboard comes with -1, -1 and opens at the button's top left corner.
  const TPoint p = MousePos.X == -1 && MousePos.Y == -1 ? TPoint(0, 0) : MousePos;
  const TPoint s = ClientToScreen(p);
  Handled = ShowPopupMenuAt(this, popupMenu_, s.X, s.Y);
}

// Positions arrive in screen coordinates, except the keyboard's -1, -1, which must not be
// converted or it would no longer be recognised. A message already answered is left alone; design
// time and points outside the client area go to the inherited handling.
void TcxRadioButton::WMContextMenu(TMessage& Message) {
  auto& m = static_cast<TWMContextMenu&>(Message);
  if (m.Result != 0) return;
  const TPoint pt = m.Pos();
  TPoint local = pt;
  if (!ComponentState().Contains(csDesigning)) {
    const bool keyboard = pt.X == -1 && pt.Y == -1;
    if (!keyboard) local = ScreenToClient(pt);
    if (keyboard || PtInRect(ClientRect(), local)) {
      bool handled = false;
      ShowOwnPopup(local, handled);
      m.Result = handled ? 1 : 0;
      return;
    }
  }
  TRadioButton::Dispatch(Message);
}

void TcxRadioButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM: {
      const DRAWITEMSTRUCT* item = static_cast<TWMDrawItem&>(Message).DrawItemStruct();
      // The device context belongs to the message, so the canvas borrows it for the painting and
      // gives it up before returning.
      controlCanvas_->SetHandle(item->hDC);
      Paint(controlCanvas_);
      controlCanvas_->SetHandle(nullptr);
      Message.Result = 1;
      return;
    }
    // Paint covers the whole client area itself; erasing first would only make the button flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    case CM_ENABLEDCHANGED:
      // The inherited handling goes first in this and the following cases, so the state is worked
      // out after it has taken effect.
      TRadioButton::Dispatch(Message);
      EnabledChanged();
      return;
    case CM_MOUSEENTER:
      TRadioButton::Dispatch(Message);
      CalculateButtonState(0, GetCurrentShiftState(), ScreenToClient(GetMouseScreenPos()));
      BeginMouseTracking(this, ClientRect(), this);
      return;
    case CM_MOUSELEAVE:
      TRadioButton::Dispatch(Message);
      CalculateButtonState(0, TShiftState(), TPoint(-1, -1));
      EndMouseTracking(this);
      return;
    case BM_SETCHECK:
      TRadioButton::Dispatch(Message);
      // The glyph is painted from Checked(), so a new check shows only after a repaint.
      Invalidate();
      return;
    default: TRadioButton::Dispatch(Message);
  }
}

// Centres the glyph vertically and puts it opposite the caption: in a height of 17, a glyph of 13
// runs from 2 to 15. With the caption on the right, only an unthemed button standing alone gets
// the one-pixel gap at the left. Paint calls this before anything that reads glyphRect_.
void TcxRadioButton::CalculateGlyphRect(const TSize& AGlyphSize) {
  const int top = (Height() - AGlyphSize.cy) / 2;
  int left;
  if (Alignment() == lrRightJustify) left = (!IsNativeStyle() && !IsInplace() && !IsGroupButton()) ? 1 : 0;
  else left = Width() - AGlyphSize.cx;
  glyphRect_ = TRect(left, top, left + AGlyphSize.cx, top + AGlyphSize.cy);
}

void TcxRadioButton::AdjustTextRect(TRect& R, bool ANativeStyle) {
  // Used as four margins, not as a rectangle. A negative one widens the text area: with a top of
  // 0, a margin of -1 puts it at -1. For an unthemed button standing alone, a glyph ending at 14
  // and a left margin of 5 start the text at 19.
  TRect m;
  const bool textRight = Alignment() == lrRightJustify;
  if (IsInplace()) m = ANativeStyle ? TRect(3, 0, 0, 0) : TRect(5, 0, 1, 0);
  else if (!ANativeStyle && !WordWrap()) m = textRight ? TRect(5, -1, 0, 0) : TRect(2, -1, 1, 0);
  else if (!ANativeStyle) m = textRight ? TRect(5, -1, 2, 0) : TRect(2, -1, 6, 0);
  else if (!WordWrap()) m = textRight ? TRect(3, -1, 0, 0) : TRect(0, -1, 1, 0);
  else m = textRight ? TRect(3, -1, 0, 0) : TRect(0, -1, 3, 0);
  DeflateRectByMargins(R, m);
}

void TcxRadioButton::Paint(TCanvas* ACanvas) {
  TcxCanvas canvas(ACanvas);
  const bool native = IsNativeStyle();
  if (native) {
    const int state = kRadioThemeStates[Checked() ? 1 : 0][buttonState_];
    // The theme can give a size for each state, so the rectangle is computed anew at each
    // painting, from the state about to be drawn.
    CalculateGlyphRect(RadioThemeGlyphSize(ACanvas->Handle(), state));
    // In a cell the editor's own colour is used instead, since the parent's background is not what
    // the cell shows.
    if (parentBackground_ && !IsInplace()) {
      const RECT r = ClientRect();
      ThemeDrawParentBackground(Handle(), ACanvas->Handle(), &r);
    } else {
      ACanvas->Brush()->SetColor(Color());
      ACanvas->FillRect(ClientRect());
    }
    const RECT g = glyphRect_;
    ThemeDrawBackground(GetThemeHandle(tokButton), ACanvas->Handle(), BP_RADIOBUTTON, state, &g);
  } else {
    CalculateGlyphRect(RadioGlyphSize());
    TcxCustomLookAndFeelPainterClass painter = lookAndFeel_->GetPainterForObjectType(tokButton);
    painter->PaintRadioButton(&canvas, glyphRect_.Left, glyphRect_.Top, kRadioPainterStates[buttonState_], Checked(),
                              Focused(), Color(), ComponentState().Contains(csDesigning));
    // The glyph is already drawn, so it is cut out of the clip region while the background is
    // filled around it. The old region has to be back before the caption is drawn.
    TcxRegion* clip = canvas.GetClipRegion();
    canvas.ExcludeFromClip(glyphRect_);
    ACanvas->Brush()->SetColor(Color());
    ACanvas->FillRect(ClientRect());
    canvas.SetClipRegion(clip, roSet);
  }
  DrawCaption(&canvas, native);
}

void TcxRadioButton::DrawCaption(TcxCanvas* ACanvas, bool ANativeStyle) {
  ACanvas->SetFont(Font());
  // In a group the font colour is left as the group gave it; only a button standing alone is
  // greyed here.
  if (!Enabled() && !IsGroupButton()) ACanvas->Font()->SetColor(clBtnShadow);
  TRect r = ClientRect();
  if (Alignment() == lrRightJustify) r.Left = glyphRect_.Right;
  else r.Right = glyphRect_.Left;
  AdjustTextRect(r, ANativeStyle);
  const AnsiString text = Caption();
  TcxTextFlags flags =
      tfAlignLeft | tfAlignVCenter | tfShowPrefix | (WordWrap() ? tfWordBreak | tfDontClip : tfSingleLine);
  ACanvas->Brush()->SetStyle(bsClear);
  // A disabled themed button still passes true here, as its grey comes from the font colour set
  // above.
  const bool enabled = IsGroupButton() || ANativeStyle || Enabled();
  ACanvas->DrawText(text, r, flags, enabled);
  ACanvas->Brush()->SetStyle(bsSolid);
  if (!Focused() || text.empty()) return;
  TRect f = r;
  // Narrows the rectangle from the whole text area to the text itself, so the frame fits the
  // words. Text at 19, 2 to 60, 15 gets a frame from 18, 1 to 61, 17 before it is limited below.
  ACanvas->CalcTextBounds(text, f, flags);
  InflateRect(f, 1, 1);
  f.Bottom += 1;
  const TRect client = ClientRect();
  if (IsInplace()) {
    // In a cell the frame keeps one pixel off the top and bottom edges. Elsewhere it is cut to the
    // client area and, with the glyph on the right, ends where the glyph begins.
    f.Top = std::max(f.Top, 1);
    f.Bottom = std::min(f.Bottom, Height() - 1);
    f.Right = std::min(f.Right, Width());
  } else {
    IntersectRect(f, f, client);
    if (Alignment() == lrLeftJustify) f.Right = std::min(f.Right, glyphRect_.Left);
  }
  ACanvas->Brush()->SetColor(Color());
  ACanvas->Font()->SetColor(Font()->Color());
  ACanvas->Canvas()->DrawFocusRect(f);
}

// ---------------------------------------------------------------------------------
// In-place items

void TcxCustomRadioGroupViewInfo::DrawButton(TcxCanvas* ACanvas, int AButtonVisibleIndex) {
  // Draws one item from its view info alone, with no child button needed. ItemIndex and GlyphSize
  // must already be set, which Calculate and PrepareDisplayText take care of.
  TcxGroupBoxButtonViewInfo* b = ItemViewInfo(AButtonVisibleIndex);
  const TRect bounds = b->Bounds;
  // Set when the VCL paints a data-bound control as a copy for another record; glyph and caption
  // are then shifted by a pixel.
  const bool copy = Edit && Edit->IsDataBound() && Edit->ControlState().Contains(csPaintCopy);
  const TSize g = GlyphSize;
  // Centred in the item: with a top of 10, a height of 20 and a glyph of 13, it starts at 13.
  TRect glyph(bounds.Left, bounds.Top + (bounds.Height() - g.cy) / 2, 0, 0);
  if (copy && !b->NativeStyle) OffsetRect(glyph, 1, 0);
  glyph.Right = glyph.Left + g.cx;
  glyph.Bottom = glyph.Top + g.cy;
  TcxRegion* clip = ACanvas->GetClipRegion();
  // A glyph taller than its item would otherwise spill into the items above and below.
  if (g.cy > bounds.Height()) ACanvas->IntersectClip(bounds);
  const bool selected = AButtonVisibleIndex == ItemIndex;
  auto fill = [&] {
    ACanvas->Brush()->SetColor(BackgroundColor);
    ACanvas->Canvas()->FillRect(bounds);
  };
  if (b->NativeStyle) {
    HTHEME theme = GetThemeHandle(tokButton);
    const RECT gr = glyph;
    // A partly transparent glyph needs the background under it first. An opaque one is drawn first
    // and then cut out of the clip region, so that filling the item does not paint over it.
    if (b->PartiallyTransparent) {
      if (!Transparent) fill();
      ThemeDrawBackground(theme, ACanvas->Handle(), BP_RADIOBUTTON, b->ThemeStateId, &gr);
    } else {
      ThemeDrawBackground(theme, ACanvas->Handle(), BP_RADIOBUTTON, b->ThemeStateId, &gr);
      ACanvas->ExcludeFromClip(glyph);
      fill();
    }
  } else {
    TcxCustomLookAndFeelPainterClass painter = GetEditButtonPainterClass(false, RadioKindOfButtonStyle(b->Style));
    painter->PaintRadioButton(ACanvas, glyph.Left, glyph.Top, kRadioPainterStates[RadioStateOfButton(b->State)],
                              selected, false, BackgroundColor, (ContentFlags & cfDesigning) != 0);
    ACanvas->ExcludeFromClip(glyph);
    fill();
  }
  // Undoes both the cut-out glyph and the limit to the item's bounds, so later items are not
  // clipped by this one.
  ACanvas->SetClipRegion(clip, roSet);
  // The caption right of the glyph.
  TRect text(glyph.Right, bounds.Top, bounds.Right, bounds.Bottom);
  DeflateRectByMargins(text, b->NativeStyle ? TRect(3, -1, 0, -1) : TRect(5, 0, 1, 0));
  if (copy) OffsetRect(text, 0, -1);
  if (Font) ACanvas->SetFont(Font);
  ACanvas->Font()->SetColor(TextColor);
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->DrawText(b->Caption, text, ItemTextFlags, true);
  ACanvas->Brush()->SetStyle(bsSolid);
  // In a cell no frame is drawn round the item.
  if (!InPlace && Focused && selected) {
    TRect f = text;
    ACanvas->CalcTextBounds(b->Caption, f, ItemTextFlags);
    InflateRect(f, 1, 1);
    f.Bottom += 1;
    ACanvas->Brush()->SetColor(BackgroundColor);
    ACanvas->Canvas()->DrawFocusRect(f);
  }
}

TSize TcxCustomRadioGroupViewData::GetGlyphSize() {
  // Measured in the unchecked normal state, so checked and hot items share one size and the layout
  // does not move with the state. The screen canvas serves because nothing is drawn.
  if (NativeStyle) return RadioThemeGlyphSize(GetScreenCanvas()->Handle(), RBS_UNCHECKEDNORMAL);
  return RadioGlyphSize();
}

void TcxCustomRadioGroupViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                            TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  auto* vi = As<TcxCustomRadioGroupViewInfo>(AViewInfo);
  // The size and the index go in before the inherited calculation, so that they are ready for
  // steps such as CalculateButtonNativeState, which picks the checked state by ItemIndex. Without
  // a group editor the index set by PrepareDisplayText stands.
  vi->GlyphSize = GetGlyphSize();
  if (auto* group = dynamic_cast<TcxCustomRadioGroup*>(Edit)) vi->ItemIndex = group->ItemIndex();
  TcxButtonGroupViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  vi->BackgroundColor = Style->Color();
}

void TcxCustomRadioGroupViewData::PrepareDisplayText(TcxCanvas* /*ACanvas*/, const Variant& ADisplayValue,
                                                     TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = As<TcxCustomRadioGroupViewInfo>(AViewInfo);
  // The display value is an item index, as PrepareDisplayValue makes it; anything that is not an
  // ordinal selects no item.
  vi->ItemIndex = VarIsOrdinal(ADisplayValue) ? ADisplayValue.AsInteger() : -1;
  vi->AutoHeight = AutoHeight();
}

void TcxCustomRadioGroupViewData::GetButtonMetrics(TcxCanvas* ACanvas, TcxButtonMetrics& AMetrics) {
  const bool native = NativeStyle;
  AMetrics.HorizontalOffset = native ? 1 : 6;
  AMetrics.LayoutWidthCorrection = native ? -2 : -6;
  AMetrics.ColumnSpacing = 0;
  // Without a canvas only the three metrics above are filled in and the others keep what the
  // caller had in them, so a caller that passes none must not read them.
  if (!ACanvas) return;
  AMetrics.CaptionGap = native ? 1 : 3;
  AMetrics.AutoHeightWidthCorrection = InPlace ? -5 : -6;
  AMetrics.WidthAddition = native ? 5 : 7;
  AMetrics.AutoSizeLeftOffset = native ? 1 : 6;
  const TSize g = GetGlyphSize();
  AMetrics.GlyphWidth = g.cx;
  AMetrics.GlyphHeight = g.cy;
}

// Prepares what DrawButton needs for a themed item. A selected item under the mouse, for instance,
// gets RBS_CHECKEDHOT, and PartiallyTransparent decides whether the background is drawn before or
// after the glyph.
void TcxCustomRadioGroupViewData::CalculateButtonNativeState(TcxCustomEditViewInfo* AViewInfo,
                                                             TcxGroupBoxButtonViewInfo* AButtonViewInfo) {
  if (!AButtonViewInfo->NativeStyle) return;
  auto* vi = As<TcxCustomRadioGroupViewInfo>(AViewInfo);
  const bool selected = AButtonViewInfo->ButtonIndex == vi->ItemIndex;
  AButtonViewInfo->ThemePartId = BP_RADIOBUTTON;
  AButtonViewInfo->ThemeStateId = kRadioThemeStates[selected ? 1 : 0][RadioStateOfButton(AButtonViewInfo->State)];
  HTHEME theme = GetThemeHandle(tokButton);
  AButtonViewInfo->PartiallyTransparent =
      theme && ThemeIsBackgroundPartiallyTransparent(theme, BP_RADIOBUTTON, AButtonViewInfo->ThemeStateId);
}

// ---------------------------------------------------------------------------------
// Items and properties

void TcxRadioGroupItem::Assign(TPersistent* Source) {
  // Written straight to the field, with no notification of its own, and before the inherited part,
  // so that the new value is in place for whatever that part reports.
  if (auto* src = dynamic_cast<TcxRadioGroupItem*>(Source)) value_ = src->Value();
  TcxButtonGroupItem::Assign(Source);
}

void TcxRadioGroupItem::SetValue(const Variant& Value) {
  // The type counts too: changing the number 1 to the text 1 is a change and is reported.
  if (VariantsEqualAndSameType(value_, Value)) return;
  value_ = Value;
  DoChanged(bgicChanged);
}

void TcxRadioGroupItem::Publish(TPublisher<TcxRadioGroupItem>& p) {
  // A null value is not stored; it means that the item's caption serves as its value.
  p.Prop("Value", &TcxRadioGroupItem::Value, &TcxRadioGroupItem::SetValue).Stored([](TObject* o) {
    return !VarIsNull(static_cast<TcxRadioGroupItem*>(o)->Value());
  });
}

TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties(TPersistent* AOwner)
    : TcxCustomButtonGroupProperties(AOwner) {}

TcxButtonGroupItems* TcxCustomRadioGroupProperties::CreateItems() {
  return new TcxRadioGroupItems(this, TcxRadioGroupItem::StaticClass());
}

TClass TcxCustomRadioGroupProperties::GetEditClass() { return TcxRadioGroup::StaticClass(); }

void TcxCustomRadioGroupProperties::Assign(TPersistent* Source) {
  if (!AssignPropertiesFrom<TcxCustomRadioGroupProperties>(this, Source, [&](TcxCustomRadioGroupProperties* src) {
        TcxCustomButtonGroupProperties::Assign(Source);
        // The optional itself is copied, so a caption that was never set stays unset. Going
        // through the getter would fix the current resource text as if it had been set.
        defaultCaption_ = src->defaultCaption_;
        SetDefaultValue(src->DefaultValue());
      }))
    TcxCustomButtonGroupProperties::Assign(Source);
}

// An unset caption is read from the resources at each call, so it follows a change of the resource
// text.
WideString TcxCustomRadioGroupProperties::DefaultCaption() {
  return defaultCaption_ ? *defaultCaption_ : AnsiToWide(cxGetExtEditResString(scxSRadioGroupDefaultCaption));
}

void TcxCustomRadioGroupProperties::SetDefaultCaption(const WideString& Value) {
  if (defaultCaption_ && *defaultCaption_ == Value) return;
  defaultCaption_ = Value;
  Changed();
}

// Compares texts rather than asking whether one was set, so a caption set to the same words as the
// resource is not stored.
bool TcxCustomRadioGroupProperties::IsDefaultCaptionStored() {
  return DefaultCaption() != AnsiToWide(cxGetExtEditResString(scxSRadioGroupDefaultCaption));
}

void TcxCustomRadioGroupProperties::SetDefaultValue(const Variant& Value) {
  if (VariantsEqualAndSameType(defaultValue_, Value)) return;
  defaultValue_ = Value;
  Changed();
}

int TcxCustomRadioGroupProperties::GetColumnCount() {
  const int count = Items()->Count();
  // There are never more columns than items, and an empty group still has one: 4 columns with 3
  // items give 3, with no items 1.
  return count == 0 ? 1 : std::min(Columns(), count);
}

// Returns the first match, or -1. An item with a null value is matched by its caption, others by
// their value. With items A, without a value, and B, with the value 5, the text A gives 0 and the
// number 5 gives 1. A null or empty edit value never matches an item by caption, not even one with
// an empty caption.
int TcxCustomRadioGroupProperties::ItemIndexOfValue(const Variant& AValue) {
  TcxRadioGroupItems* items = Items();
  for (int i = 0; i < items->Count(); ++i) {
    TcxRadioGroupItem* item = items->Items(i);
    if (VarIsNull(item->Value())) {
      if (!VarIsNull(AValue) && !VarIsEmpty(AValue) && item->Caption() == VarToStr(AValue)) return i;
    } else if (VariantsEqualBoolAsText(item->Value(), AValue)) {
      return i;
    }
  }
  return -1;
}

// The way back from ItemIndexOfValue. An index outside the list, -1 included, gives DefaultValue;
// an item without a value gives its caption.
Variant TcxCustomRadioGroupProperties::EditValueOfIndex(int AIndex) {
  if (AIndex < 0 || AIndex >= Items()->Count()) return DefaultValue();
  TcxRadioGroupItem* item = Items()->Items(AIndex);
  return VarIsNull(item->Value()) ? Variant(item->Caption()) : item->Value();
}

void TcxCustomRadioGroupProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
  ADisplayValue = ItemIndexOfValue(AEditValue);
}

void TcxCustomRadioGroupProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  const int index = ItemIndexOfValue(AEditValue);
  // A value that matches no item shows DefaultCaption.
  ADisplayText = index < 0 ? WideToAnsi(DefaultCaption()) : Items()->Items(index)->Caption();
}

void TcxRadioGroupProperties::Publish(TPublisher<TcxRadioGroupProperties>& p) {
  p.Prop("Columns", &TcxCustomButtonGroupProperties::Columns, &TcxCustomButtonGroupProperties::SetColumns).Default(1);
  p.Prop("DefaultCaption", &TcxCustomRadioGroupProperties::DefaultCaption,
         &TcxCustomRadioGroupProperties::SetDefaultCaption)
      .Stored([](TObject* o) { return static_cast<TcxCustomRadioGroupProperties*>(o)->IsDefaultCaptionStored(); });
  p.Prop("DefaultValue", &TcxCustomRadioGroupProperties::DefaultValue, &TcxCustomRadioGroupProperties::SetDefaultValue)
      .Stored([](TObject* o) { return !VarIsNull(static_cast<TcxCustomRadioGroupProperties*>(o)->DefaultValue()); });
  p.Prop("ImmediatePost", &TcxCustomEditProperties::ImmediatePost, &TcxCustomEditProperties::SetImmediatePost)
      .Default(0);
  p.Object("Items", &TcxCustomRadioGroupProperties::Items);
  p.Prop("WordWrap", &TcxCustomButtonGroupProperties::WordWrap, &TcxCustomButtonGroupProperties::SetWordWrap)
      .Default(0);
  PublishEditAssignedValues(p);
  PublishEditReadOnly(p);
  PublishEditChangeEvents(p);
}

// ---------------------------------------------------------------------------------
// TcxCustomRadioGroupButton

TcxCustomRadioGroupButton::TcxCustomRadioGroupButton(TComponent* AOwner)
    : TcxRadioButton(AOwner), group_(dynamic_cast<TcxCustomRadioGroup*>(AOwner)) {
  // The owner doubles as the group. Under any other owner group_ is null and most methods below
  // fall back to a plain radio button.
  if (group_) group_->AddButton(this);
}

void TcxCustomRadioGroupButton::BeforeDestruction() {
  // Leaves the group first, so the group no longer lists the button while it is being taken down.
  if (group_) group_->RemoveButton(this);
  TcxRadioButton::BeforeDestruction();
}

bool TcxCustomRadioGroupButton::IsNativeStyle() {
  return group_ ? group_->IsNativeStyle() : TcxRadioButton::IsNativeStyle();
}
bool TcxCustomRadioGroupButton::IsInplace() { return group_ && group_->InPlace(); }

void TcxCustomRadioGroupButton::DoEnter() {
  // Skips TcxRadioButton's version on purpose: that one would check the button as soon as it got
  // focus, while here the group decides in ButtonFocused whether the selection may change.
  TRadioButton::DoEnter();
  if (!group_) return;
  group_->UpdateMouseStateAtCursor();
  group_->ButtonFocused(this);
}

void TcxCustomRadioGroupButton::DoExit() {
  TRadioButton::DoExit();
  if (group_) group_->UpdateMouseStateAtCursor();
}

void TcxCustomRadioGroupButton::KeyPress(char& Key) {
  TcxRadioButton::KeyPress(Key);
  // Blocks the keys that would change the selection when the group may not be modified. The
  // inherited handlers have seen the key by then.
  if ((Key == '\b' || Key == ' ') && group_ && !group_->CanModify()) Key = 0;
}

void TcxCustomRadioGroupButton::Click() {
  TcxRadioButton::Click();
  if (group_ && !group_->ComponentState().Contains(csLoading)) group_->GroupClick();
}

void TcxCustomRadioGroupButton::Dispatch(TMessage& Message) {
  if (Message.Msg != CN_COMMAND || !group_) {
    TcxRadioButton::Dispatch(Message);
    return;
  }
  // Handling a click can bring another command for the same button; the nested one is dropped. The
  // flag is cleared on every way out, exceptions included.
  if (inCommand_) return;
  inCommand_ = true;
  auto done = Finally([this] { inCommand_ = false; });
  const WORD code = static_cast<TWMCommand&>(Message).NotifyCode();
  if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return;
  try {
    const int index = group_->IndexOfButton(this);
    // Clicking the item already selected passes without starting an edit. Another item needs the
    // group to be modifiable and DoEditing to agree; otherwise the click is dropped and the check
    // stays where it was.
    if (index == group_->ItemIndex() || (group_->CanModify() && group_->DoEditing())) {
      TcxRadioButton::Dispatch(Message);
      // A click on the focused button that is not the selected one selects it too.
      if (Checked() && index != group_->ItemIndex()) group_->ButtonFocused(this);
    }
  } catch (Exception& e) {
    // An error raised while the edit starts or the click is handled is reported here, so it does
    // not escape into the window's message handling.
    Application->HandleException(this, &e);
  }
}

void TcxCustomRadioGroupButton::WndProc(TMessage& Message) {
  // The group sees the message before the button does, and whatever it handles goes no further.
  if (group_ && group_->ProcessInnerKey(Message)) return;
  // The arrows reach the group's key handling instead of moving the dialog focus.
  if (Message.Msg == CM_WANTSPECIALKEY && group_ &&
      (Message.WParam == VK_LEFT || Message.WParam == VK_RIGHT || Message.WParam == VK_UP ||
       Message.WParam == VK_DOWN)) {
    Message.Result = 1;
    return;
  }
  if (group_ && (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
      group_->DragMode() == dmAutomatic && !group_->IsDesigning()) {
    // Automatic dragging moves the whole group, so the press starts its drag and never reaches the
    // button, which therefore does not get checked.
    group_->BeginDrag(false);
    return;
  }
  TcxRadioButton::WndProc(Message);
  // Added after the inherited answer. In a cell the button asks for the arrows and Tab itself, as
  // a dialog would otherwise use them to move the focus.
  if (Message.Msg == WM_GETDLGCODE && IsInplace()) Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
}

// ---------------------------------------------------------------------------------
// TcxCustomRadioGroup

TcxCustomRadioGroup::TcxCustomRadioGroup(TComponent* AOwner) : TcxCustomButtonGroup(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable});
  if (InPlace()) SetParentColor(false);
}

TWinControl* TcxCustomRadioGroup::CreateButton() { return new TcxCustomRadioGroupButton(this); }

void TcxCustomRadioGroup::CheckButton(int AIndex, bool AChecked) {
  // Callers pass -1 for no selection, and Loaded leads to -2, so an index without a button is
  // simply ignored.
  if (AIndex < 0 || AIndex >= ButtonCount()) return;
  // While this is set ButtonFocused returns at once, so a check made here does not come back as a
  // new selection.
  synchronizing_ = true;
  auto done = Finally([this] { synchronizing_ = false; });
  TcxCustomRadioGroupButton* b = RadioButtons(AIndex);
  if (b->Checked() == AChecked) return;
  // The group fires its own Click; the button's check must not click again.
  const TNotifyEvent click = b->OnClick;
  b->OnClick = nullptr;
  auto restore = Finally([b, click] { b->OnClick = click; });
  b->SetChecked(AChecked);
}

void TcxCustomRadioGroup::SetItemIndex(int Value) {
  // During reading the index is only stored, unchecked; Loaded applies it once the items are
  // known.
  if (ComponentState().Contains(csReading)) {
    itemIndex_ = Value;
    return;
  }
  // With five buttons 9 becomes 4 and -7 becomes -1; with none the only possible result is -1.
  Value = std::clamp(Value, -1, ButtonCount() - 1);
  if (Value == itemIndex_) {
    // Setting the same index from code marks the editor as unmodified; during a user's edit the
    // mark is kept.
    if (!UserEditing()) SetModified(false);
    return;
  }
  // The old button is unchecked while itemIndex_ still names it. Setting the edit value next can
  // itself move the index through SetInternalEditValue, so index and check are set again after it.
  CheckButton(itemIndex_, false);
  SetEditValueIfAllowed(ActiveProperties()->EditValueOfIndex(Value));
  itemIndex_ = Value;
  CheckButton(itemIndex_, true);
}

// Makes the selection follow a value set from outside. If the value leads to the same item there
// is no click and no change event; otherwise the old button is unchecked, the new one checked and
// the view info updated before any handler runs.
void TcxCustomRadioGroup::SetInternalEditValue(const Variant& Value) {
  TcxCustomButtonGroup::SetInternalEditValue(Value);
  const int index = ActiveProperties()->ItemIndexOfValue(EditValue());
  if (index != itemIndex_) {
    CheckButton(itemIndex_, false);
    itemIndex_ = index;
    CheckButton(itemIndex_, true);
    static_cast<TcxCustomRadioGroupViewInfo*>(EditViewInfo())->ItemIndex = itemIndex_;
    // The editor's Click waits while a value is being set; this click belongs to it.
    if (itemIndex_ >= 0 && !ComponentState().Contains(csLoading)) TcxContainer::Click();
    DoChangeEvents();
  }
  UpdateMouseStateAtCursor();
}

void TcxCustomRadioGroup::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                  AnsiString& /*AErrorText*/) {
  // A display value that is not an ordinal counts as no selection and gives the default value.
  AEditValue = ActiveProperties()->EditValueOfIndex(VarIsOrdinal(ADisplayValue) ? ADisplayValue.AsInteger() : -1);
}

// Turns a button's focus or check into a selection. It does nothing for the item already selected
// or while CheckButton is at work.
void TcxCustomRadioGroup::ButtonFocused(TcxCustomRadioGroupButton* AButton) {
  const int index = IndexOfButton(AButton);
  if (index == itemIndex_ || synchronizing_) return;
  // Change events are held back until the method ends, by which time index, value and check agree.
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  const bool focused = AButton->Focused();
  // A focused button means the user is acting, so the edit has to be allowed first; if it is
  // refused the selection stays. A button checked from code skips this and does not count as user
  // editing.
  if (focused && !DoEditing()) return;
  SetUserEditing(focused);
  {
    auto clear = Finally([this] { SetUserEditing(false); });
    SetItemIndex(index);
  }
  // Posts at once only for a user's choice, and only if the value validates; it comes after the
  // user-editing mark has been cleared.
  if (focused && ActiveProperties()->ImmediatePost() && IsDataAvailable() && ValidateEditValue(false))
    PostEditValue(false);
}

void TcxCustomRadioGroup::SynchronizeButtons() {
  // The inherited part goes first because the loop takes an item for each button, so there must
  // not be more buttons than items.
  TcxCustomButtonGroup::SynchronizeButtons();
  TcxRadioGroupItems* items = ActiveProperties()->Items();
  for (int i = 0; i < ButtonCount(); ++i) {
    RadioButtons(i)->SetCaption(items->Items(i)->Caption());
    RadioButtons(i)->SetWordWrap(ActiveProperties()->WordWrap());
  }
  // If items were removed and the selected one is gone, the selection becomes none rather than
  // moving to a neighbour.
  if (itemIndex_ >= ButtonCount()) itemIndex_ = -1;
  CheckButton(itemIndex_, true);
}

void TcxCustomRadioGroup::UpdateButtonFonts() {
  TcxCustomButtonGroup::UpdateButtonFonts();
  TcxButtonGroupViewInfo* vi = GroupViewInfo();
  // The look is taken from the first item's style, so there has to be one.
  if (vi->ButtonCount() == 0) return;
  const TcxLookAndFeelKind kind = RadioKindOfButtonStyle(vi->ButtonViewInfos[0]->Style);
  for (int i = 0; i < ButtonCount(); ++i) RadioButtons(i)->LookAndFeel()->SetKind(kind);
}

void TcxCustomRadioGroup::UpdateButtonBounds() {
  TcxCustomButtonGroup::UpdateButtonBounds();
  TcxButtonGroupViewInfo* vi = GroupViewInfo();
  for (int i = 0; i < ButtonCount() && i < vi->ButtonCount(); ++i) {
    RadioButtons(i)->Column = vi->ItemViewInfo(i)->Column;
    RadioButtons(i)->Row = vi->ItemViewInfo(i)->Row;
  }
}

bool TcxCustomRadioGroup::IsButtonDC(HDC ADC) {
  for (int i = 0; i < ButtonCount(); ++i)
    if (RadioButtons(i)->HandleAllocated() && ADC == GetDC(RadioButtons(i)->Handle())) return true;
  return false;
}

void TcxCustomRadioGroup::GetTabOrderList(std::vector<TWinControl*>& List) {
  TcxCustomButtonGroup::GetTabOrderList(List);
  // Adjusts the inherited list: the group leaves it when it is no tab stop, and once an item is
  // selected the buttons still absent are added, with no duplicates. In a cell the parent is taken
  // out, so the focus does not go to the control that hosts the editor.
  if (!TabStop()) List.erase(std::remove(List.begin(), List.end(), this), List.end());
  if (itemIndex_ >= 0)
    for (int i = 0; i < ButtonCount(); ++i)
      if (std::find(List.begin(), List.end(), Buttons(i)) == List.end()) List.push_back(Buttons(i));
  if (InPlace() && Visible() && Parent()) List.erase(std::remove(List.begin(), List.end(), Parent()), List.end());
}

void TcxCustomRadioGroup::Loaded() {
  TcxCustomButtonGroup::Loaded();
  const int index = itemIndex_;
  // SetItemIndex never yields less than -1, so -2 differs from any index it can be given and its
  // early return for an unchanged index is not taken, even for -1.
  itemIndex_ = -2;  // applied again: the edit value and the checked button follow it
  SetItemIndex(index);
}

void TcxCustomRadioGroup::ParentBackgroundChanged() {
  for (int i = 0; i < ButtonCount(); ++i) RadioButtons(i)->SetParentBackground(ParentBackground());
}

bool TcxCustomRadioGroup::IsInternalControl(TControl* AControl) {
  // The buttons count as parts of the editor, not as foreign controls.
  if (auto* w = dynamic_cast<TWinControl*>(AControl); w && IndexOfButton(w) >= 0) return true;
  return TcxCustomButtonGroup::IsInternalControl(AControl);
}

void TcxCustomRadioGroup::CursorChanged() {
  TcxCustomButtonGroup::CursorChanged();
  for (int i = 0; i < ButtonCount(); ++i) RadioButtons(i)->SetCursor(Cursor());
}

void TcxCustomRadioGroup::Resize() {
  TcxCustomButtonGroup::Resize();
  // The themed background shows the parent through it, so a new size at design time needs the
  // whole area drawn again.
  if (IsDesigning() && !InPlace() && ParentBackground() && IsNativeStyle())
    InvalidateControlRect(this, ClientRect(), true);
}

void TcxCustomRadioGroup::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR: {
      auto& key = reinterpret_cast<TWMKey&>(Message);
      // The caption's accelerator goes to the first button, whichever item is selected. Its focus
      // then runs ButtonFocused, which selects that item if editing is allowed. The result of 1
      // marks the key as used.
      if (IsAccel(key.CharCode(), Caption()) && ButtonCount() > 0 && Buttons(0)->CanFocus()) {
        Buttons(0)->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_CTL3DCHANGED:
      TcxCustomButtonGroup::WndProc(Message);
      UpdateMouseStateAtCursor();
      return;
    case 0x806A: {
      // Not sent by the library itself: focuses the button of the item in WParam.
      const int index = static_cast<int>(Message.WParam);
      if (index >= 0 && index < ButtonCount() && Buttons(index)->CanFocus()) Buttons(index)->SetFocus();
      return;
    }
    default: break;
  }
  TcxCustomButtonGroup::WndProc(Message);
}

void TcxCustomRadioGroup::ActivateInPlace(TcxCustomEditData*& AEditData) {
  TcxCustomButtonGroup::ActivateInPlace(AEditData);
  FocusItemButton();
}

void TcxCustomRadioGroup::FocusInnerControl() {
  // In a cell the activation focuses the button once the edit has begun: focused earlier,
  // on the way in, it would select an item that Esc could not take back.
  if (!InPlace()) FocusItemButton();
}

void TcxCustomRadioGroup::FocusItemButton() {
  // With nothing selected the first button takes the focus, and through ButtonFocused that can
  // select it. An empty group focuses nothing.
  const int index = ItemIndex() >= 0 ? ItemIndex() : 0;
  if (index < ButtonCount() && Buttons(index)->CanFocus()) Buttons(index)->SetFocus();
}

void TcxRadioGroup::Publish(TPublisher<TcxRadioGroup>& p) {
  p.Prop("Alignment", &TcxCustomGroupBox::Alignment, &TcxCustomGroupBox::SetAlignment).Default(alTopLeft);
  p.Prop("ItemIndex", &TcxCustomRadioGroup::ItemIndex, &TcxCustomRadioGroup::SetItemIndex).Default(-1);
  p.Prop("ParentBackground", &TcxCustomGroupBox::ParentBackground, &TcxCustomGroupBox::SetParentBackground).Default(1);
  p.Object("Properties", &TcxRadioGroup::Properties);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishContainerParentColor(p, true);
  PublishContainerParentFont(p);
  PublishContainerStyles(p);
  PublishEditOnEditing(p);
}

namespace {

void InitCxRadioGroup() {
  // Measured at start-up, so RadioGlyphSize gives the system's size from then on instead of the
  // built-in 13 by 13.
  MeasureRadioGlyph();
  GetEditPropertiesRegistry()->AddClass(TcxRadioGroupProperties::StaticClass(),
                                        LoadResString(&scxSEditRadioGroupDescription));
}

int cxRadioGroupExits = 0;
void DoneCxRadioGroup() { ++cxRadioGroupExits; }

}  // namespace

BRI_REGISTER_UNIT({11, 2}, {"cxRadioGroup", &InitCxRadioGroup, &DoneCxRadioGroup});
