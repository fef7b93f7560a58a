// The framed panel and the group box.
#include "framed/rzpanel.h"

#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"

#include <algorithm>

namespace {

void Fill(TCanvas* c, const TRect& r, TColor color) {
  c->Brush()->SetColor(color);
  // Set on each call because caption drawing leaves the brush at bsClear, with which FillRect
  // would paint nothing.
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
}

void Line(TCanvas* c, TColor color, int x1, int y1, int x2, int y2) {
  c->Pen()->SetColor(color);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->MoveTo(x1, y1);
  // LineTo leaves out the end point, so x2 or y2 is exclusive: from x 2 to x 98 the pixels 2 to 97
  // are set. Callers pass Right and Bottom, or values counted back from them, on that basis.
  c->LineTo(x2, y2);
}

// The extent of Text in Font, measured on the screen.
TSize ScreenTextExtent(TFont* Font, const AnsiString& Text) {
  // A screen canvas needs no window of the control, so layout can measure text before the handle
  // exists.
  TRzScreenCanvas canvas;
  canvas->SetFont(Font);
  return canvas->TextExtent(Text);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TRzCustomPanel

TRzCustomPanel::TRzCustomPanel(TComponent* AOwner) : TRzLayeredBorder(AOwner) {
  borderOuter_ = fsRaised;
  // Without csSetCaption the caption does not take on the control's name.
  controlStyle_.Exclude(csSetCaption);
  controlStyle_.Include(csOpaque);
  SetBevelOuter(bvNone);
  // EnableChildControls writes to this list, so it has to exist before a CM_ENABLEDCHANGED is
  // handled.
  savedEnabledStates_ = new TStringList;
}

TRzCustomPanel::~TRzCustomPanel() {
  BeforeDestructionOnce();
  savedEnabledStates_->Free();
}

void TRzPanel::Publish(TPublisher<TRzPanel>& p) { PublishPanel<TRzCustomPanel>(p); }

void TRzCustomPanel::DefineProperties(TFiler* Filer) {
  TRzLayeredBorder::DefineProperties(Filer);
  // These names are read but not written: there is no writer and the last argument is false.
  // Registering them lets a form that still holds such a value load instead of failing on an
  // unknown property.
  Filer->DefineProperty("FrameSides", &TRzOldPropReader::ReadOldSetProp, nullptr, false);
  Filer->DefineProperty("ThemeAware", &TRzOldPropReader::ReadOldBooleanProp, nullptr, false);
  // True becomes vsGradient; false is read off the stream and leaves the visual style alone.
  Filer->DefineProperty(
      "UseGradients",
      [this](TReader* r) {
        if (r->ReadBoolean()) SetVisualStyle(vsGradient);
      },
      nullptr, false);
}

// Shared body of the simple setters: an equal value returns early without a repaint. Realign is
// for values that change the room left for children. The parameter hides the method of the same
// name, hence this->Realign().
template <class T>
void TRzCustomPanel::Store(T& field, T v, bool Realign) {
  if (field == v) return;
  field = v;
  if (Realign) this->Realign();
  Invalidate();
}

void TRzCustomPanel::BorderChanged(bool Layout) {
  if (Layout) Realign();
  Invalidate();
}

void TRzCustomPanel::SetVisualStyle(TRzVisualStyle v) { Store(visualStyle_, v, false); }
void TRzCustomPanel::SetGradientColorStyle(TRzGradientColorStyle v) { Store(gradientColorStyle_, v, false); }
void TRzCustomPanel::SetAlignmentVertical(TAlignmentVertical v) { Store(alignmentVertical_, v, false); }
void TRzCustomPanel::SetTextMargin(int v) { Store(textMargin_, v, false); }
void TRzCustomPanel::SetTextMarginY(int v) { Store(textMarginY_, v, false); }
void TRzCustomPanel::SetWrapCaption(bool v) { Store(wrapCaption_, v, false); }
void TRzCustomPanel::SetFillClientArea(bool v) { Store(fillClientArea_, v, false); }
void TRzCustomPanel::SetDotGridVisible(bool v) { Store(dotGridVisible_, v, false); }
void TRzCustomPanel::SetDotGridColor(TColor v) { Store(dotGridColor_, v, false); }
void TRzCustomPanel::SetDotGridStyle(Byte v) { Store(dotGridStyle_, v, false); }
void TRzCustomPanel::SetDotGridSpacingX(Word v) { Store(dotGridSpacingX_, v, false); }
void TRzCustomPanel::SetDotGridSpacingY(Word v) { Store(dotGridSpacingY_, v, false); }

// A gradient shows through transparent children, so they repaint too.
void TRzCustomPanel::SetGradientColorStart(TColor v) {
  // Store tests for equality too but does not report the outcome, so the test is repeated to spare
  // the children a needless repaint.
  if (gradientColorStart_ == v) return;
  Store(gradientColorStart_, v, false);
  InvalidateTransparentChildren(this);
}

void TRzCustomPanel::SetGradientColorStop(TColor v) {
  if (gradientColorStop_ == v) return;
  Store(gradientColorStop_, v, false);
  InvalidateTransparentChildren(this);
}

void TRzCustomPanel::SetGradientDirection(TGradientDirection v) {
  if (gradientDirection_ == v) return;
  Store(gradientDirection_, v, false);
  InvalidateTransparentChildren(this);
}

void TRzCustomPanel::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  // csOpaque promises that the control paints its whole area. A transparent panel cannot keep that
  // promise, so the flag has to follow the property.
  if (v) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
}

// Takes over just the parts selected in FrameControllerNotifications. Without a controller, or
// while its frame is hidden, the panel keeps its own settings.
void TRzCustomPanel::FrameControllerChanged() {
  TRzFrameController* fc = FrameController();
  if (!fc || !fc->FrameVisible()) return;
  TRzFrameControllerNotifications n = FrameControllerNotifications();
  if (n.Contains(fcpFrameStyle)) borderOuter_ = fc->FrameStyle();
  if (n.Contains(fcpFrameSides)) borderSides_ = fc->FrameSides();
  if (n.Contains(fcpFrameColor)) {
    flatColor_ = fc->FrameColor();
    flatColorAdjustment_ = 0;
  }
  if (n.Contains(fcpColor)) SetColor(fc->Color());
  if (n.Contains(fcpParentColor)) SetParentColor(fc->ParentColor());
  // Comes after SetColor and SetParentColor, as both can change Color(): highlight and shadow are
  // derived from the color that finally holds.
  if (n.Contains(fcpColor)) {
    borderHighlight_ = TintColor(Color(), 100);
    borderShadow_ = ShadeColor(Color(), 50);
  }
  Invalidate();
}

// ---------------------------------------------------------------------------------
// Geometry

void TRzCustomPanel::AdjustRectForBorders(TRect& Rect, bool IncludeBorderWidth) {
  // The client area methods pass false here; WMWindowPosChanged passes true to get the area inside
  // the whole frame.
  if (IncludeBorderWidth) ShrinkRect(Rect, BorderWidth());
  InsetByBorders(Rect, BevelWidth());
}

TRect TRzCustomPanel::GetClientRect() {
  TRect r = TRzLayeredBorder::GetClientRect();
  // The borders come off in one of two places. A plain panel reduces its client rectangle here; a
  // dock site keeps the full one and leaves the reduction to AdjustClientRect. Doing both would
  // inset the children twice.
  if (!DockSite()) AdjustRectForBorders(r, false);
  return r;
}

void TRzCustomPanel::AdjustClientRect(TRect& Rect) {
  TRzLayeredBorder::AdjustClientRect(Rect);
  if (DockSite()) AdjustRectForBorders(Rect, false);
}

void TRzCustomPanel::SetDockCaptionsShown(bool v) { Store(dockCaptionsShown_, v, false); }

void TRzCustomPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // A panel at the bottom or right keeps that edge when it changes size.
  if (Align() == alBottom && AHeight != Height()) ATop = Top() + Height() - AHeight;
  // With Left 300 and Width 100, a new width of 150 gives a Left of 250, so the right edge stays
  // at 400.
  if (Align() == alRight && AWidth != Width()) ALeft = Left() + Width() - AWidth;
  TRzLayeredBorder::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TPoint TRzCustomPanel::GetCursorClientPos() { return ScreenToClient(Mouse->CursorPos()); }

TColor TRzCustomPanel::ParentColorValue() { return Parent() ? Parent()->Color() : clBtnFace; }

void TRzCustomPanel::GetGradientColors(TColor& Start, TColor& Stop) {
  if (gradientColorStyle_ == gcsCustom) {
    Start = gradientColorStart_;
    Stop = gradientColorStop_;
  } else {
    SchemeGradientColors(gradientColorStyle_, Start, Stop);
  }
}

void TRzCustomPanel::GetFrameColors(TColor& Flat, int& Adjustment) {
  // A gradient in one of the schemes brings its own frame color, used unadjusted. Custom gradients
  // and the other visual styles keep the panel's flat color.
  if (visualStyle_ == vsGradient && gradientColorStyle_ != gcsCustom) {
    Flat = SchemeDarkColor(gradientColorStyle_);
    Adjustment = 0;
  } else {
    Flat = flatColor_;
    Adjustment = flatColorAdjustment_;
  }
}

// ---------------------------------------------------------------------------------
// Children

void TRzCustomPanel::EnableChildControls(bool Enable) {
  if (!Enable) {
    // All states are written down before the first child is disabled. An entry pairs "1" or "0"
    // with the child as its object, which is how the enabling pass finds it again.
    savedEnabledStates_->Clear();
    for (int i = 0; i < ControlCount(); ++i)
      savedEnabledStates_->AddObject(Controls(i)->Enabled() ? "1" : "0", Controls(i));
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(false);
    return;
  }
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    int at = savedEnabledStates_->IndexOfObject(c);
    // A child recorded as disabled stays disabled; one added since is enabled.
    if (at < 0 || savedEnabledStates_->Strings(at) == "1") c->SetEnabled(true);
  }
}

// ---------------------------------------------------------------------------------
// Painting

void TRzCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = GetFullRect();
  TColor flat;
  int adjustment;
  GetFrameColors(flat, adjustment);
  PaintLayeredBorder(c, r, borderOuter_, borderInner_, BorderWidth(), borderSides_, BevelWidth(), borderColor_,
                     borderHighlight_, borderShadow_, flat, adjustment, Color(), ParentColorValue(), transparent_,
                     false, r);
  if (!transparent_ && fillClientArea_) {
    // True when a rounded frame is the innermost one: the outer frame with nothing inside it, or
    // the inner frame.
    bool cut = (borderOuter_ == fsFlatRounded && borderInner_ == fsNone && BorderWidth() == 0) ||
               borderInner_ == fsFlatRounded;
    TRect f = r;
    if (cut) {
      // The fill reaches under the cut corners.
      if (borderSides_.Contains(sdLeft)) --f.Left;
      if (borderSides_.Contains(sdTop)) --f.Top;
      if (borderSides_.Contains(sdRight)) ++f.Right;
      if (borderSides_.Contains(sdBottom)) ++f.Bottom;
    }
    if (visualStyle_ == vsGradient) {
      TColor start, stop;
      GetGradientColors(start, stop);
      DrawGradient(c, f, gradientDirection_, start, stop, 1);
    } else {
      Fill(c, f, Color());
    }
    if (cut) {
      TColor corner = ShiftColorLightness(flat, adjustment);
      // A corner pixel belongs to the frame only where both of its sides are drawn. The pixels go
      // on after the fill, which reaches over them. Right and Bottom are exclusive, hence the - 1
      // in the calls.
      auto at = [&](TSide a, TSide b, int x, int y) {
        if (borderSides_.Contains(a) && borderSides_.Contains(b)) c->SetPixels(x, y, corner);
      };
      at(sdLeft, sdTop, f.Left, f.Top);
      at(sdTop, sdRight, f.Right - 1, f.Top);
      at(sdRight, sdBottom, f.Right - 1, f.Bottom - 1);
      at(sdLeft, sdBottom, f.Left, f.Bottom - 1);
    }
  }
  if (dotGridVisible_) DrawDotGrid(r);
  c->Brush()->SetStyle(bsClear);
  DrawCaption(r);
  // Put back to solid so that an OnPaint handler does not start with the clear brush.
  c->Brush()->SetStyle(bsSolid);
  if (OnPaint) OnPaint(this);
}

void TRzCustomPanel::DrawDotGrid(const TRect& R) {
  int sx = dotGridSpacingX_, sy = dotGridSpacingY_;
  // A spacing of zero gives no columns or rows instead of a division by zero. A width of 100 with
  // a spacing of 8 gives 12 columns, the last at offset 95.
  int cols = sx ? R.Width() / sx : 0, rows = sy ? R.Height() / sy : 0;
  TCanvas* c = Canvas();
  c->Pen()->SetColor(dotGridColor_);
  switch (dotGridStyle_) {
    case 0:
      for (int i = 1; i <= cols; ++i)
        for (int j = 1; j <= rows; ++j) c->SetPixels(R.Left + i * sx - 1, R.Top + j * sy - 1, dotGridColor_);
      break;
    case 1:
      for (int i = 1; i <= cols; ++i)
        for (int y = R.Top + 1; y < R.Bottom; y += 2) c->SetPixels(R.Left + i * sx - 1, y, dotGridColor_);
      for (int j = 1; j <= rows; ++j)
        for (int x = R.Left + 1; x < R.Right; x += 2) c->SetPixels(x, R.Top + j * sy - 1, dotGridColor_);
      break;
    case 2:
      for (int i = 1; i <= cols; ++i) Line(c, dotGridColor_, R.Left + i * sx - 1, R.Top, R.Left + i * sx - 1, R.Bottom);
      for (int j = 1; j <= rows; ++j) Line(c, dotGridColor_, R.Left, R.Top + j * sy - 1, R.Right, R.Top + j * sy - 1);
      break;
    default: break;
  }
}

void TRzCustomPanel::DrawCaption(TRect R) {
  // Indexed by the alignment, whose order is left, right, center.
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  AnsiString text = Caption();
  if (text.empty()) return;
  TCanvas* c = Canvas();
  c->SetFont(Font());
  R = TRect(R.Left + textMargin_, R.Top + textMarginY_, R.Right - textMargin_, R.Bottom - textMarginY_);
  UINT flags = DT_EXPANDTABS | DT_VCENTER | (wrapCaption_ ? DT_WORDBREAK : 0) | kAlign[Alignment()];
  TRect calc = R;
  // DT_CALCRECT draws nothing and sets calc to the size the text needs, wrapped lines included. It
  // works on a copy because R is still needed for the placing that follows.
  DrawTextString(c, text, calc, flags | DT_CALCRECT);
  int t = calc.Height();
  switch (alignmentVertical_) {
    case avTop: R.Bottom = std::min(R.Bottom, R.Top + t); break;
    case avCenter:
      // With Top 0, Bottom 100 and a text height of 20, R becomes 40 to 60. Text 120 high gets a
      // Top of -10 while Bottom stays at 100.
      R.Top = (R.Top + R.Bottom - t) / 2;
      R.Bottom = std::min(R.Bottom, R.Top + t);
      break;
    // One pixel stays free under the text: Bottom 100 and height 20 give a Top of 79. Text that
    // does not fit starts at the old Top.
    case avBottom: R.Top = std::max(R.Top, R.Bottom - t - 1); break;
  }
  c->Brush()->SetStyle(bsClear);
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  DrawTextString(c, text, R, flags);
}

// ---------------------------------------------------------------------------------
// Messages

void TRzCustomPanel::CMEnabledChanged(TMessage& M) {
  TRzLayeredBorder::Dispatch(M);
  Invalidate();
  // Windows does not gray the children of a disabled window, so they are switched here and their
  // states brought back later.
  EnableChildControls(Enabled());
}

void TRzCustomPanel::CMMouseEnter(TMessage& M) {
  if (ComponentState().Contains(csDesigning)) return;
  TRzLayeredBorder::Dispatch(M);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TRzCustomPanel::CMMouseLeave(TMessage& M) {
  TRzLayeredBorder::Dispatch(M);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TRzCustomPanel::WMEraseBkgnd(TMessage& M) {
  // The parent's picture serves as the background; the result of 1 tells Windows that the erasing
  // is done.
  if (transparent_ && fillClientArea_) {
    PaintParentImage(this, reinterpret_cast<HDC>(M.WParam));
    M.Result = 1;
    return;
  }
  TRzLayeredBorder::Dispatch(M);
}

void TRzCustomPanel::WMWindowPosChanged(TMessage& M) {
  // Runs before the inherited handler, so Width() and Height() still give the old size to compare
  // with the new one in wp.
  auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
  // The caption is placed by the panel's size and can move with it, so then the whole panel
  // repaints.
  if (FullRepaint() || !Caption().empty()) {
    Invalidate();
  } else if (wp && HandleAllocated()) {
    // Only the strip where the right or bottom border moves.
    TRect inner = GetFullRect();
    AdjustRectForBorders(inner, true);
    TPoint m = GetInvalidateMargin();
    if (wp->cx != Width()) {
      RECT r(inner.Right - m.X, 0, Width(), Height());
      InvalidateRect(handle_, &r, TRUE);
    }
    if (wp->cy != Height()) {
      RECT r(0, inner.Bottom - m.Y, Width(), Height());
      InvalidateRect(handle_, &r, TRUE);
    }
  }
  TRzLayeredBorder::Dispatch(M);
}

void TRzCustomPanel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    case WM_ERASEBKGND: WMEraseBkgnd(M); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); break;
    case WM_THEMECHANGED:
      TRzLayeredBorder::Dispatch(M);
      // Detected again because the user may switch themes while the program runs.
      XpColorScheme = DetectXpColorScheme();
      break;
    default: TRzLayeredBorder::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TRzCustomGroupBox

TRzCustomGroupBox::TRzCustomGroupBox(TComponent* AOwner) : TRzCustomPanel(AOwner) {
  // Unlike the plain panel, the group box takes its name as the default caption and receives
  // double-clicks.
  controlStyle_ += {csSetCaption, csDoubleClicks};
  SetBorderOuter(fsNone);
  SetBorderInner(fsNone);
  SetAlignment(taLeftJustify);
  SetAlignmentVertical(avTop);
  SetBoundsQuiet(Left(), Top(), Width(), 105);
  captionFont_ = new TFont;
  captionFont_->Assign(Font());
  // Hooked up after the first Assign, so that copying the control's font does not count as
  // customizing the caption font.
  captionFont_->OnChange = TNotifyEvent(this, &TRzCustomGroupBox::CaptionFontChanged);
}

TRzCustomGroupBox::~TRzCustomGroupBox() {
  BeforeDestructionOnce();
  captionFont_->Free();
}

void TRzGroupBox::Publish(TPublisher<TRzGroupBox>& p) { PublishGroupBox<TRzCustomGroupBox>(p); }

void TRzCustomGroupBox::CreateWnd() {
  TRzCustomPanel::CreateWnd();
  // WM_UPDATEUISTATE came with Windows 2000. It needs the window, so it follows the inherited
  // CreateWnd.
  if (OsVersionAtLeast(osrWin2000))
    SendMessageA(handle_, WM_UPDATEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void TRzCustomGroupBox::SetGroupStyle(TRzGroupBoxStyle v) {
  if (groupStyle_ == v) return;
  groupStyle_ = v;
  // The style decides how much AdjustClientRect takes off at the top, so the children are laid out
  // again.
  Realign();
  Invalidate();
}

// Zero means automatic: the banner height then follows the height of the text.
void TRzCustomGroupBox::SetBannerHeight(int v) {
  if (bannerHeight_ == v) return;
  bannerHeight_ = v;
  Realign();
  Invalidate();
}

// Copies v, so the caller keeps its font object. The change notice this sets off marks the caption
// font as customized.
void TRzCustomGroupBox::SetCaptionFont(TFont* v) { captionFont_->Assign(v); }

void TRzCustomGroupBox::CaptionFontChanged(TObject*) {
  // Once this is set, font changes of the control no longer reach the caption. Copies made by
  // CopyFontToCaptionFont are told apart by copyingFont_.
  if (!copyingFont_) captionFontCustomized_ = true;
  Invalidate();
}

void TRzCustomGroupBox::CopyFontToCaptionFont() {
  copyingFont_ = true;
  // Reset even if Assign throws; a flag left set would make later changes of the caption font pass
  // for copies.
  auto done = Finally([this] { copyingFont_ = false; });
  captionFont_->Assign(Font());
}

void TRzCustomGroupBox::ChangeScale(int M, int D) {
  TRzCustomPanel::ChangeScale(M, D);
  // A caption font that is not customized follows Font through CM_FONTCHANGED, so only a
  // customized one is scaled here. A size of 8 scaled by 120 / 96 becomes 10.
  if (captionFontCustomized_) captionFont_->SetSize(MulDiv(captionFont_->Size(), M, D));
}

void TRzCustomGroupBox::FrameControllerChanged() {
  if (groupStyle_ == gsCustom) TRzCustomPanel::FrameControllerChanged();
}

void TRzCustomGroupBox::CheckBoxClick() {
  if (OnCheckBoxClick) OnCheckBoxClick(this);
}

void TRzCustomGroupBox::SetCheckBoxChecked(bool v) {
  if (checkBoxChecked_ == v) return;
  checkBoxChecked_ = v;
  // The children are switched before OnCheckBoxClick fires, so a handler finds them in their new
  // state. The event fires for changes made from code too.
  if (checkBoxVisible_ && checkBoxEnablesChildren_) EnableChildControls(v);
  Invalidate();
  CheckBoxClick();
}

void TRzCustomGroupBox::SetCheckBoxEnablesChildren(bool v) {
  if (checkBoxEnablesChildren_ == v) return;
  checkBoxEnablesChildren_ = v;
  if (v && checkBoxVisible_) EnableChildControls(checkBoxChecked_);
}

void TRzCustomGroupBox::SetCheckBoxVisible(bool v) {
  if (checkBoxVisible_ == v) return;
  checkBoxVisible_ = v;
  // The group box is a tab stop only while it has a check box to work with the keyboard.
  SetTabStop(v);
  if (v && checkBoxEnablesChildren_ && !checkBoxChecked_) EnableChildControls(false);
  Invalidate();
}

int TRzCustomGroupBox::FontTextHeight() { return ScreenTextExtent(Font(), "Yy").cy; }

void TRzCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TRzCustomPanel::AdjustClientRect(Rect);
  int h = FontTextHeight();
  auto shrink = [&](int n) { Rect = TRect(Rect.Left + n, Rect.Top + n, Rect.Right - n, Rect.Bottom - n); };
  switch (groupStyle_) {
    case gsCustom:
      if (!Caption().empty()) Rect.Top += h;
      shrink(2);
      break;
    case gsTopLine: Rect.Top += h; break;
    // With bannerHeight_ 0 and h 13 the children start 21 pixels down. ComputeCaptionRect adds 6
    // to the text height, so the same height gives a banner of 19 and a gap of 2.
    case gsBanner: Rect.Top += bannerHeight_ ? bannerHeight_ : h + 8; break;
    // With h 13 this is 17. For the same text height the caption ends at 15, where PaintFrame
    // draws the line.
    case gsUnderline: Rect.Top += h + 4; break;
    case gsStandard:
    case gsFlat: {
      // With h 13, g is 5: a border width of 0 moves Top down by 13, one of 6 moves it by 5. The
      // shrink that follows comes on top of that.
      int g = h / 2 - 1;
      Rect.Top += g < BorderWidth() ? g : h - BorderWidth();
      shrink(groupStyle_ == gsStandard ? 2 : 1);
      break;
    }
  }
}

// Measures with the canvas font when not themed, so the caller has to select it first. Without a
// caption, or in gsCustom, the rectangle is empty and the check box can be neither drawn nor
// clicked.
TRect TRzCustomGroupBox::ComputeCaptionRect(bool Themed) {
  AnsiString text = Caption();
  if (text.empty() || groupStyle_ == gsCustom) return TRect();
  TCanvas* c = Canvas();
  TSize size;
  if (Themed) {
    RECT ext{};
    HTHEME t = OpenThemeData(handle_, u"BUTTON");
    GetThemeTextExtent(t, c->Handle(), BP_GROUPBOX, GBS_NORMAL, AnsiToWide(text).c_str(), -1, DT_SINGLELINE, nullptr,
                       &ext);
    CloseThemeData(t);
    size = TSize(ext.Right - ext.Left, ext.Bottom - ext.Top);
  } else {
    size = c->TextExtent(StripAccelerators(text));
  }
  // The 4 is the gap between box and text; textRect in Paint skips the same amount.
  if (checkBoxVisible_) size.cx += checkBoxSize_ + 4;
  int w = Width();
  bool rtl = UseRightToLeftAlignment();
  switch (groupStyle_) {
    case gsStandard:
    // A control 200 wide with a caption 50 wide gives 8 to 58, or 142 to 192 when the layout runs
    // right to left.
    case gsFlat: return rtl ? TRect(w - size.cx - 8, 0, w - 8, size.cy) : TRect(8, 0, 8 + size.cx, size.cy);
    case gsTopLine: return rtl ? TRect(w - size.cx - 4, 0, w, size.cy) : TRect(0, 0, size.cx + 4, size.cy);
    case gsBanner: return TRect(0, 0, w, bannerHeight_ ? bannerHeight_ : size.cy + 6);
    case gsUnderline: return TRect(0, 0, w, size.cy + 2);
    default: return TRect();
  }
}

void TRzCustomGroupBox::PaintFrame(TCanvas* c, const TRect& B) {
  TColor l = ShiftColorLightness(FlatColor(), FlatColorAdjustment());
  TFrameStyleEx outer = BorderOuter();
  switch (groupStyle_) {
    case gsStandard:
      // With no outer border set, which is how the constructor leaves it, the style falls back to
      // a groove and still shows a frame.
      if (outer == fsNone) PaintBorderSides(c, B, fsGroove, sdAllSides);
      else if (outer == fsFlat) PaintBox(c, B, l);
      else if (outer == fsFlatBold) PaintBevel(c, B, l, l, 2, sdAllSides);
      else PaintBorderSides(c, B, outer, sdAllSides);
      break;
    case gsTopLine:
      if (outer == fsNone) {
        PaintBorderSides(c, B, fsGroove, TSides{sdTop});
      } else if (outer == fsFlat || outer == fsFlatBold) {
        Line(c, l, B.Left + 2, B.Top, B.Right - 2, B.Top);
        if (outer == fsFlatBold) Line(c, l, B.Left + 2, B.Top + 1, B.Right - 2, B.Top + 1);
      } else {
        PaintBorderSides(c, B, outer, TSides{sdTop});
      }
      break;
    case gsFlat:
      // Four sides two pixels short of each corner, and a pixel inside each corner.
      Line(c, l, B.Left, B.Top + 2, B.Left, B.Bottom - 2);
      Line(c, l, B.Right - 1, B.Top + 2, B.Right - 1, B.Bottom - 2);
      Line(c, l, B.Left + 2, B.Top, B.Right - 2, B.Top);
      Line(c, l, B.Left + 2, B.Bottom - 1, B.Right - 2, B.Bottom - 1);
      c->SetPixels(B.Left + 1, B.Top + 1, l);
      c->SetPixels(B.Right - 2, B.Top + 1, l);
      c->SetPixels(B.Right - 2, B.Bottom - 2, l);
      c->SetPixels(B.Left + 1, B.Bottom - 2, l);
      break;
    case gsBanner: {
      TColor start, stop, line = l;
      if (GradientColorStyle() == gcsCustom) {
        start = GradientColorStart();
        stop = GradientColorStop();
      } else {
        // The scheme replaces line as well; with custom colors it keeps the flat color l.
        SchemeGroupColors(GradientColorStyle(), stop, start, line);
      }
      TRect r = captionRect_;
      // The four sides leave out the corner pixels, which makes the banner look slightly rounded.
      // The gradient then fills the area inside them.
      Line(c, line, r.Left, r.Top + 1, r.Left, r.Bottom - 1);
      Line(c, line, r.Right - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      Line(c, line, r.Left + 1, r.Top, r.Right - 1, r.Top);
      Line(c, line, r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
      DrawGradient(c, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), gdHorizontalEnd, start, stop, 1);
      break;
    }
    case gsUnderline:
      // Bottom is exclusive, so the line lies just under the caption rectangle and outside the
      // area that Paint clips away.
      Line(c, l, captionRect_.Left, captionRect_.Bottom, captionRect_.Right, captionRect_.Bottom);
      break;
    default: break;
  }
}

void TRzCustomGroupBox::PaintCheckBox(TCanvas* c, const TRect& Caption, bool Themed) {
  int s = checkBoxSize_;
  int x = UseRightToLeftAlignment() ? Caption.Right - s : Caption.Left;
  // A box of 13 in a caption 19 high starts 3 pixels down.
  int y = Caption.Top + (Caption.Height() - s) / 2;
  RECT r(x, y, x + s, y + s);
  if (Themed) {
    // The theme numbers the states in a row: normal, hot, pressed, disabled. A checked box under
    // the mouse gives CBS_CHECKEDNORMAL + 1. Disabled wins over pressed, and pressed over hot.
    int state = (checkBoxChecked_ ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL) + (!Enabled()              ? 3
                                                                                : checkBoxDrawnPressed_ ? 2
                                                                                : checkBoxHot_          ? 1
                                                                                                        : 0);
    HTHEME t = OpenThemeData(handle_, u"BUTTON");
    DrawThemeBackground(t, c->Handle(), BP_CHECKBOX, state, &r, nullptr);
    CloseThemeData(t);
  } else {
    UINT state = DFCS_BUTTONCHECK;
    if (checkBoxChecked_) state |= DFCS_CHECKED;
    if (checkBoxDrawnPressed_) state |= DFCS_PUSHED;
    if (!Enabled()) state |= DFCS_INACTIVE;
    DrawFrameControl(c->Handle(), &r, DFC_BUTTON, state);
  }
}

void TRzCustomGroupBox::Paint() {
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* c = Canvas();
  // Comes before any measuring, as both h and ComputeCaptionRect depend on the canvas font.
  c->SetFont(captionFont_);
  int h = c->TextHeight("Pp");
  bool themes = ThemesEnabled();
  bool themed = VisualStyle() == vsWinXP && themes && (groupStyle_ == gsStandard || groupStyle_ == gsFlat);
  // Kept in a field because MouseMove tests against it: the mouse reacts to the caption as it was
  // last painted.
  captionRect_ = ComputeCaptionRect(themed);
  // Lowers the top of the frame to about the middle of the caption text: h 13 gives 5.
  int f = h / 2 - 1;
  TRect B(0, f, Width(), Height());
  AnsiString text = Caption();
  HDC dc = c->Handle();
  // In a right-to-left layout left and right change places; center stays.
  UINT align = kAlign[UseRightToLeftAlignment() ? (Alignment() == taLeftJustify    ? taRightJustify
                                                   : Alignment() == taRightJustify ? taLeftJustify
                                                                                   : taCenter)
                                                : Alignment()];
  auto textRect = [&](TRect r) {
    if (!checkBoxVisible_) return r;
    if (UseRightToLeftAlignment()) r.Right -= checkBoxSize_ + 4;
    else r.Left += checkBoxSize_ + 4;
    return r;
  };
  if (!themed) {
    if (groupStyle_ == gsCustom) {
      TRzCustomPanel::Paint();
      c->SetFont(Font());
      return;
    }
    // An opaque box draws its frame right across and later fills the caption area over it. A
    // transparent one cannot fill, so the caption area is clipped out while the frame is drawn.
    // The banner is exempt, as its frame lies in that very area.
    if (!Transparent()) Fill(c, TRect(0, 0, Width(), Height()), Color());
    else if (groupStyle_ != gsBanner)
      ExcludeClipRect(dc, captionRect_.Left, captionRect_.Top, captionRect_.Right, captionRect_.Bottom);
    PaintFrame(c, B);
    // A null region lifts the clipping; otherwise the caption would be cut out as well.
    SelectClipRgn(dc, nullptr);
    if (!text.empty()) {
      TRect r = captionRect_;
      if (!Transparent() && groupStyle_ != gsBanner) Fill(c, r, Color());
      if (groupStyle_ == gsBanner) r = TRect(r.Left + 4, r.Top + 1, r.Right - 4, r.Bottom - 1);
      c->Brush()->SetStyle(bsClear);
      c->SetFont(captionFont_);
      if (!Enabled()) c->Font()->SetColor(clGrayText);
      else if (VisualStyle() == vsWinXP && themes) c->Font()->SetColor(ThemedPartColor(6));
      // Passes themes, not themed: the box takes the system look even when the frame is drawn by
      // hand.
      if (checkBoxVisible_) PaintCheckBox(c, r, themes);
      TRect t = textRect(r);
      DrawTextString(c, text, t, align | DT_SINGLELINE | DT_VCENTER);
      c->Brush()->SetStyle(bsSolid);
    }
  } else {
    if (!Transparent()) PaintParentImage(this, c, false);
    // The theme would draw the frame line through the caption, so that area is taken out until the
    // background is done.
    ExcludeClipRect(dc, captionRect_.Left, captionRect_.Top, captionRect_.Right, captionRect_.Bottom);
    HTHEME theme = OpenThemeData(handle_, u"BUTTON");
    RECT br = B;
    DrawThemeBackground(theme, dc, BP_GROUPBOX, Enabled() ? GBS_NORMAL : GBS_DISABLED, &br, nullptr);
    SelectClipRgn(dc, nullptr);
    if (!text.empty()) {
      if (checkBoxVisible_) PaintCheckBox(c, captionRect_, true);
      TRect t = textRect(captionRect_);
      RECT tr = t;
      c->SetFont(captionFont_);
      DrawThemeText(theme, c->Handle(), BP_GROUPBOX, Enabled() ? GBS_NORMAL : GBS_DISABLED, AnsiToWide(text).c_str(),
                    -1, align | DT_SINGLELINE | DT_VCENTER, 0, &tr);
      if (checkBoxVisible_ && !UiStateHides(handle_, UISF_HIDEFOCUS) && Focused()) PaintFocusDots(c, t);
    }
    CloseThemeData(theme);
  }
  c->SetFont(Font());
}

// ---------------------------------------------------------------------------------
// The caption check box: mouse and keys

void TRzCustomGroupBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TRzCustomPanel::MouseDown(Button, Shift, X, Y);
  // checkBoxHot_ comes from MouseMove, so a press counts anywhere on the caption, text included.
  if (!checkBoxVisible_ || Button != mbLeft || !Enabled() || !checkBoxHot_) return;
  SetFocus();
  // The focus can be refused, and then no press begins.
  if (!Focused()) return;
  checkBoxDrawnPressed_ = true;
  checkBoxTracking_ = true;
  Invalidate();
}

void TRzCustomGroupBox::MouseMove(TShiftState Shift, int X, int Y) {
  TRzCustomPanel::MouseMove(Shift, X, Y);
  if (!checkBoxVisible_) return;
  bool hot = PtInRect(captionRect_, TPoint(X, Y));
  if (hot != checkBoxHot_) {
    checkBoxHot_ = hot;
    Invalidate();
  }
  // While the button is held, the pressed look follows the pointer in and out of the control.
  // Whether the box toggles is decided in MouseUp by checkBoxHot_.
  if (checkBoxTracking_) {
    bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    if (inside != checkBoxDrawnPressed_) {
      checkBoxDrawnPressed_ = inside;
      Invalidate();
    }
  }
}

void TRzCustomGroupBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TRzCustomPanel::MouseUp(Button, Shift, X, Y);
  if (!checkBoxVisible_ || !checkBoxTracking_) return;
  // Tracking ends whether or not the box toggles, so letting go away from the caption cancels the
  // click.
  checkBoxTracking_ = false;
  checkBoxDrawnPressed_ = false;
  if (checkBoxHot_) ToggleCheckBox();
  Invalidate();
}

void TRzCustomGroupBox::KeyDown(Word& Key, TShiftState Shift) {
  if (checkBoxVisible_ && Key == VK_SPACE) {
    // A held Space repeats KeyDown; setting the flags again changes nothing, as the toggle waits
    // for KeyUp.
    checkBoxSpacePressed_ = true;
    checkBoxDrawnPressed_ = true;
    Invalidate();
  }
  TRzCustomPanel::KeyDown(Key, Shift);
}

void TRzCustomGroupBox::KeyUp(Word& Key, TShiftState Shift) {
  if (checkBoxVisible_ && Key == VK_SPACE) {
    checkBoxDrawnPressed_ = false;
    // Only a Space that went down here toggles.
    bool toggle = checkBoxSpacePressed_;
    // Cleared before ToggleCheckBox, so that whatever the toggling sets off finds no press
    // pending.
    checkBoxSpacePressed_ = false;
    if (toggle) ToggleCheckBox();
    Invalidate();
  }
  TRzCustomPanel::KeyUp(Key, Shift);
}

void TRzCustomGroupBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_FONTCHANGED:
      TRzCustomPanel::Dispatch(M);
      if (!captionFontCustomized_) CopyFontToCaptionFont();
      // The room for the caption is worked out from the height of Font, so the children have to
      // move with it.
      Realign();
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      // The caption acts as a label for the children: its accelerator moves the focus to the first
      // child in tab order. The key counts as handled even if no child is found.
      if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && CanFocus()) {
        TWinControl* first = FindNextControl(nullptr, true, true, false);
        if (first) first->SetFocus();
        M.Result = 1;
        return;
      }
      TRzCustomPanel::Dispatch(M);
      break;
    case CM_MOUSELEAVE:
      TRzCustomPanel::Dispatch(M);
      // No MouseMove tells of the pointer leaving the control, so the hot state is dropped here.
      checkBoxHot_ = false;
      Invalidate();
      break;
    case WM_KILLFOCUS:
      TRzCustomPanel::Dispatch(M);
      // The release of a held Space goes to the window that has the focus by then, so the pending
      // press is dropped.
      checkBoxSpacePressed_ = false;
      checkBoxDrawnPressed_ = false;
      Invalidate();
      break;
    case WM_SETFOCUS:
      TRzCustomPanel::Dispatch(M);
      Invalidate();
      break;
    default: TRzCustomPanel::Dispatch(M);
  }
}
