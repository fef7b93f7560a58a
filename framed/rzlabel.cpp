// Labels and the hyperlink label.
#include "framed/rzlabel.h"

#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

#include <cmath>
#include <numbers>

// Draws a label's text straight, tilted or along an arc, and builds a clickable link on top of
// that. Property writers store a value, resize the label where needed and invalidate it; Paint
// then draws the border and hands over to the text routine that rotation_ selects. Each routine
// gives DrawStyledText a small output function, and that decides the offsets and colours of the
// raised, recessed or shadowed copies. The colour drawn is currentColor_: font changes reach it
// through CM_FONTCHANGED, while RZ_BLINK switches it directly. TRzURLLabel shows a visited link
// through the font colour, so it takes the first path.
const char* const SRzNoProgramForLink = "No program is set up to open \"%s\".";

namespace {

constexpr double kPi = std::numbers::pi;

// One character of code page 936 text at i: one byte, or a lead and a trail byte.
size_t CharLength(const AnsiString& s, size_t i) {
  // A lead byte at the very end has no partner and counts as one character, so a caller stepping
  // by this length never runs past the text.
  return IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Draws Text with a font handle at (X, Y) under the text alignment, clipped to Clip.
void TextOutWithFont(HDC dc, HFONT font, UINT align, int x, int y, const TRect& clip, TColor color,
                     const AnsiString& text) {
  // The old font, alignment, colour and mode go back at the end because the context belongs to the
  // canvas. The font must also be out of the context before the callers delete it, since GDI does
  // not free a selected font.
  HGDIOBJ old = SelectObject(dc, font);
  UINT oldAlign = SetTextAlign(dc, align);
  COLORREF oldColor = SetTextColor(dc, ColorToRGB(color));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT r = clip;
  ExtTextOutA(dc, x, y, ETO_CLIPPED, &r, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  SetTextAlign(dc, oldAlign);
  SelectObject(dc, old);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TRzLabel

TRzLabel::TRzLabel(TComponent* AOwner) : TRzLayeredBorder(AOwner) {
  controlStyle_.Include(csOpaque);
  // One list serves all labels; the first label to be built creates it.
  if (!BlinkingControls) BlinkingControls = new TRzBlinkingControlsList;
  BlinkingControls->Add(this);
  // The colour of this moment is the label's own, not its parent's.
  settingColor_ = true;
  // The flag stays up until the constructor is left, so it covers SetParentColor(true) too:
  // Dispatch drops CM_PARENTCOLORCHANGED meanwhile, and the label keeps clBtnFace although
  // ParentColor is already set.
  auto done = Finally([this] { settingColor_ = false; });
  SetColor(clBtnFace);
  SetParentColor(true);
  // fontColor_ is the idle colour, currentColor_ the one drawn now, savedColor_ the one restored
  // after hovering. They start equal, so ending a hover or a blink that never began changes
  // nothing.
  fontColor_ = currentColor_ = savedColor_ = Font()->Color();
}

TRzLabel::~TRzLabel() {
  BeforeDestructionOnce();
  // The label leaves the list before it goes, so the list keeps no pointer to a dead object.
  if (BlinkingControls) BlinkingControls->Remove(this);
  FreeBlinkingListIfEmpty();
}

void TRzLabel::Publish(TPublisher<TRzLabel>& p) { PublishLabel<TRzLabel>(p); }

void TRzLabel::DefineProperties(TFiler* Filer) {
  TRzLayeredBorder::DefineProperties(Filer);
  // The old property name is still accepted when a form is read; without a writer it is not
  // written back.
  Filer->DefineProperty("FrameSides", &TRzOldPropReader::ReadOldSetProp, nullptr, false);
}

void TRzLabel::Loaded() {
  TRzLayeredBorder::Loaded();
  // SetAngle and SetRotation leave the font alone during loading, when its name may still be to
  // come, so the check for a TrueType font is made up for here.
  if (angle_ != 0 && rotation_ == roNone) rotation_ = roFlat;
  if (rotation_ != roNone) SwitchToTrueTypeFont();
  // CM_FONTCHANGED is ignored for the colours while loading; this picks up the font colour the
  // form gave.
  fontColor_ = currentColor_ = Font()->Color();
}

void TRzLabel::SwitchToTrueTypeFont() {
  // Bitmap fonts cannot be turned by GDI, so turned text needs a TrueType face. A font that
  // already is one stays as chosen.
  if (!FontIsTrueType(Font())) Font()->SetName("Verdana");
}

void TRzLabel::FrameControllerChanged() {
  TRzFrameController* fc = FrameController();
  // While the controller's frame is hidden nothing is taken from it, its colours included.
  if (!fc || !fc->FrameVisible()) return;
  TRzFrameControllerNotifications n = FrameControllerNotifications();
  if (n.Contains(fcpFrameStyle)) SetBorderOuter(fc->FrameStyle());
  if (n.Contains(fcpFrameSides)) SetBorderSides(fc->FrameSides());
  if (n.Contains(fcpFrameColor)) {
    SetFlatColor(fc->FrameColor());
    SetFlatColorAdjustment(0);
  }
  if (n.Contains(fcpColor)) SetColor(fc->Color());
  if (n.Contains(fcpParentColor)) SetParentColor(fc->ParentColor());
  // Done after ParentColor, which may replace the colour just set: the two edges have to be
  // derived from the colour the label ends up with.
  if (n.Contains(fcpColor)) {
    SetBorderHighlight(TintColor(Color(), 100));
    SetBorderShadow(ShadeColor(Color(), 50));
  }
  Invalidate();
}

// ---------------------------------------------------------------------------------
// Property writers

template <class T>
void TRzLabel::Store(T& field, T v, bool Resize) {
  // An unchanged value costs neither a resize nor a repaint. Only the border and bevel widths ask
  // for the resize, and AdjustBounds still does nothing unless AutoSize is on.
  if (field == v) return;
  field = v;
  if (Resize) AdjustBounds();
  Invalidate();
}

void TRzLabel::SetCenterPoint(TCenterPoint v) { Store(centerPoint_, v, false); }
void TRzLabel::SetTextStyle(TTextStyle v) { Store(textStyle_, v, false); }
void TRzLabel::SetLightTextStyle(bool v) { Store(lightTextStyle_, v, false); }
void TRzLabel::SetHighlightColor(TColor v) { Store(highlightColor_, v, false); }
void TRzLabel::SetShadowColor(TColor v) { Store(shadowColor_, v, false); }
void TRzLabel::SetShadowDepth(int v) { Store(shadowDepth_, v, false); }
void TRzLabel::SetTextMargin(int v) { Store(textMargin_, v, false); }
void TRzLabel::SetFlyByColor(TColor v) { Store(flyByColor_, v, false); }
void TRzLabel::SetBlinkColor(TColor v) { Store(blinkColor_, v, false); }
void TRzLabel::SetBorderWidth(int v) { Store(borderWidth_, v, true); }
void TRzLabel::SetBevelWidth(int v) { Store(bevelWidth_, v, true); }

void TRzLabel::BorderChanged(bool Layout) {
  if (Layout) AdjustBounds();
  Invalidate();
}

void TRzLabel::SetAngle(int v) {
  if (angle_ == v) return;
  // Brings the angle back into one turn: -90 becomes 270, and 450 becomes 90.
  angle_ = v < 0 ? 360 + v : v % 360;
  if (!ComponentState().Contains(csLoading) && angle_ != 0) SwitchToTrueTypeFont();
  // The field is written directly because SetRotation(roFlat) would reset the angle to 0. A later
  // SetRotation(roFlat) finds the value unchanged and returns, so the angle survives that as well.
  if (angle_ != 0 && rotation_ == roNone) rotation_ = roFlat;
  AdjustBounds();
  Invalidate();
}

void TRzLabel::SetRotation(TRotation v) {
  if (rotation_ == v) return;
  if (v != roNone && !ComponentState().Contains(csLoading)) SwitchToTrueTypeFont();
  rotation_ = v;
  if (v == roNone) angle_ = 0;
  // Changing to roFlat starts level and centred, so an angle has to be set afterwards: a curved
  // label at 30 degrees goes to 0 here.
  if (v == roFlat) {
    angle_ = 0;
    centerPoint_ = cpCenter;
  }
  Invalidate();
}

void TRzLabel::SetCondenseCaption(TRzCondenseCaption v) {
  condenseCaption_ = v;
  // An auto-sized label would grow to fit its whole text and leave nothing to shorten.
  if (v != ccNone) SetAutoSize(false);
  Invalidate();
}

void TRzLabel::SetFlyByEnabled(bool v) {
  if (flyByEnabled_ == v) return;
  flyByEnabled_ = v;
  // The label may be under the mouse now, with the fly-by colour in its font; this puts back the
  // colour saved on entry.
  if (!v) Font()->SetColor(savedColor_);
}

void TRzLabel::SetBlinking(bool v) {
  blinking_ = v;
  if (v) return;
  // Blinking can stop in the lit phase, so phase and colour are set back here. Switching it on
  // changes nothing until the next RZ_BLINK arrives.
  blinkOn_ = false;
  currentColor_ = fontColor_;
  Invalidate();
}

Word TRzLabel::GetBlinkIntervalOn() { return BlinkingControls ? BlinkingControls->IntervalOn() : 500; }
Word TRzLabel::GetBlinkIntervalOff() { return BlinkingControls ? BlinkingControls->IntervalOff() : 500; }

// The intervals belong to the shared list: a value written through one label holds for the others
// too.
void TRzLabel::SetBlinkIntervalOn(Word v) {
  if (BlinkingControls) BlinkingControls->SetIntervalOn(v);
}

void TRzLabel::SetBlinkIntervalOff(Word v) {
  if (BlinkingControls) BlinkingControls->SetIntervalOff(v);
}

void TRzLabel::SetBlinkState(bool On) {
  blinkOn_ = On;
  // The font itself is not touched, so no CM_FONTCHANGED follows and fontColor_ keeps the colour
  // needed for the off phase.
  currentColor_ = On ? blinkColor_ : fontColor_;
  Invalidate();
}

// ---------------------------------------------------------------------------------
// Borders and size

void TRzLabel::GrowByBorders(TRect& Rect) {
  // Turns a measured text size into the size of the control. The margin counts on both sides, the
  // border only on the sides in borderSides_; the sum is then widened for a shadow or replaced by
  // the box of the turned text.
  int per = FrameStyleWidth(borderOuter_, bevelWidth_) + FrameStyleWidth(borderInner_, bevelWidth_) + borderWidth_;
  int w = Rect.Width() + 2 * textMargin_, h = Rect.Height() + 2 * textMargin_;
  for (TSide s : {sdLeft, sdRight})
    if (borderSides_.Contains(s)) w += per;
  for (TSide s : {sdTop, sdBottom})
    if (borderSides_.Contains(s)) h += per;
  if (rotation_ == roNone && textStyle_ == tsShadow) {
    w += shadowDepth_;
    h += shadowDepth_;
  } else if (rotation_ == roFlat && angle_ != 0 && angle_ != 180) {
    if (textStyle_ == tsShadow) {
      w += shadowDepth_ / 2;
      h += shadowDepth_ / 2;
    }
    double t = (angle_ % 90) * kPi / 180;
    // At 90 and 270 degrees the remainder is 0, which would be taken for level text. The added
    // quarter turn makes sine 1 and cosine 0, so width and height change places: 100 by 20 becomes
    // 20 by 100.
    if (angle_ == 90 || angle_ == 270) t += kPi / 2;
    // The box around a turned rectangle: 100 by 20 at 30 degrees gives 10 + 86.6, rounded to 97
    // wide, and 17.3 + 50, rounded to 67 high.
    int nw = static_cast<int>(std::lround(h * std::sin(t) + w * std::cos(t)));
    int nh = static_cast<int>(std::lround(h * std::cos(t) + w * std::sin(t)));
    w = nw;
    h = nh;
  }
  Rect.Right = Rect.Left + w;
  Rect.Bottom = Rect.Top + h;
}

void TRzLabel::ShrinkByBorders(TRect& Rect, bool IncludeBorderWidth) {
  if (IncludeBorderWidth) InflateRect(Rect, -borderWidth_, -borderWidth_);
  InsetByBorders(Rect, bevelWidth_);
}

UINT TRzLabel::CondenseFlag() {
  switch (condenseCaption_) {
    case ccAtEnd: return DT_END_ELLIPSIS;
    case ccWithinPath: return DT_PATH_ELLIPSIS;
    default: return 0;
  }
}

UINT TRzLabel::TextFlags() {
  // Indexed by the alignment value, so the order has to stay that of TAlignment: left, right,
  // centre.
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  UINT flags = kAlign[Alignment()] | DT_EXPANDTABS;
  if (UseRightToLeftReading()) flags |= DT_RTLREADING;
  if (WordWrap()) flags |= DT_WORDBREAK;
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  return flags;
}

void TRzLabel::AdjustBounds() {
  // While a form is being read the properties are incomplete, and measuring now would overwrite
  // the bounds it stores.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !AutoSize()) return;
  TRect r = ClientRect();
  ShrinkByBorders(r, true);
  // The width inside the borders is kept as the limit for word wrap. Moving the rectangle to the
  // origin makes its Right and Bottom plain sizes, which the lines below rely on.
  r = TRect(0, 0, r.Width(), r.Height());
  HDC dc = GetDC(nullptr);
  TCanvas* c = Canvas();
  c->Lock();
  // Runs on every way out, exceptions included. The canvas lets go of the context before it is
  // released, and is unlocked only once it holds no handle.
  auto release = Finally([&] {
    c->SetHandle(nullptr);
    c->Unlock();
    ReleaseDC(nullptr, dc);
  });
  c->SetHandle(dc);
  DoDrawText(r, DT_CALCRECT | DT_EXPANDTABS | (WordWrap() ? DT_WORDBREAK : 0) | CondenseFlag());
  GrowByBorders(r);
  int x = Left();
  bool right = Alignment() == taRightJustify;
  if (UseRightToLeftAlignment()) right = Alignment() == taLeftJustify;
  // Right-aligned text keeps its right edge: at Left 10, a label shrinking from 100 to 80 wide
  // moves to 30, and the edge stays at 110. Right-to-left alignment swaps which setting counts as
  // right.
  if (right) x += Width() - r.Right;
  SetBounds(x, Top(), r.Right, r.Bottom);
}

// ---------------------------------------------------------------------------------
// Painting

void TRzLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r;
  // The last argument brings back the area inside the borders, and only that is filled below.
  PaintLayeredBorder(c, TRect(0, 0, Width(), Height()), borderOuter_, borderInner_, borderWidth_, borderSides_,
                     bevelWidth_, borderColor_, borderHighlight_, borderShadow_, flatColor_, flatColorAdjustment_,
                     Color(), Parent() ? Parent()->Color() : clBtnFace, Transparent(), false, r);
  if (!Transparent()) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  if (rotation_ == roCurve) DrawArcText(c);
  else if (rotation_ == roFlat) DrawAngledText(c);
  else DrawStraightText(c);
}

// Calls Out from back to front, so the text in currentColor_ lies over its edges or shadow. The
// callers decide what drawing at an offset means, which lets straight, angled and curved text
// share these rules.
void TRzLabel::DrawStyledText(const std::function<void(int, int, TColor)>& Out, int ShadowOffset, int TextOffset) {
  if (textStyle_ == tsRaised || textStyle_ == tsRecessed) {
    // The dark edge below right and the light edge above left, or the other way round.
    bool raised = textStyle_ == tsRaised;
    TColor a = raised ? shadowColor_ : highlightColor_, b = raised ? highlightColor_ : shadowColor_;
    // With lightTextStyle_ the shadow-coloured edge is left out, whichever side it is on, and just
    // the highlight edge remains beside the text.
    if (!(raised && lightTextStyle_)) Out(1, 1, a);
    if (!(!raised && lightTextStyle_)) Out(-1, -1, b);
  } else if (textStyle_ == tsShadow) {
    Out(ShadowOffset, ShadowOffset, shadowColor_);
  }
  Out(TextOffset, TextOffset, currentColor_);
}

void TRzLabel::DrawStraightText(TCanvas* C) {
  TRect r = ClientRect();
  ShrinkByBorders(r, true);
  InflateRect(r, -textMargin_, -textMargin_);
  UINT flags = TextFlags() | CondenseFlag();
  C->SetFont(Font());
  AnsiString text = GetLabelText();
  // The text is measured on a copy first, then the drawing rectangle is moved by the spare height:
  // 40 high with 16 of text leaves 24, so centred text moves down 12 and bottom text 24.
  if (Layout() != tlTop) {
    TRect calc = r;
    DrawTextString(C, text, calc, flags | DT_CALCRECT);
    int free = r.Height() - calc.Height();
    OffsetRect(r, 0, Layout() == tlBottom ? free : free / 2);
  }
  // The shadow falls to the lower right, so text held at the right or bottom edge moves back by
  // its depth; otherwise the shadow would be cut off.
  if (textStyle_ == tsShadow) {
    if (flags & DT_RIGHT) OffsetRect(r, -shadowDepth_, 0);
    if (Layout() == tlBottom) OffsetRect(r, 0, -shadowDepth_);
  }
  auto drawAt = [&](int dx, int dy, TColor color) {
    TRect t = r;
    OffsetRect(t, dx, dy);
    C->Font()->SetColor(color);
    DrawTextString(C, text, t, flags);
  };
  if (Enabled()) DrawStyledText(drawAt, shadowDepth_, 0);
  else drawAt(0, 0, clGrayText);
}

void TRzLabel::DrawAngledText(TCanvas* C) {
  TRect r = ClientRect();
  ShrinkByBorders(r, true);
  InflateRect(r, -textMargin_, -textMargin_);
  C->SetFont(Font());
  AnsiString text = GetLabelText();
  int x = Width() / 2, y = Height() / 2;
  // A quarter turn past the text angle, the direction across the line. The baseline is shifted a
  // quarter of the text height that way to centre the glyphs: at 90 degrees and height 16, q is 4,
  // qc is -4 and x lands 4 right of the middle.
  double t = angle_ * kPi / 180 + kPi / 2;
  int hp = C->TextHeight("Pp");
  double q = hp / 4.0;
  int e = textStyle_ == tsShadow ? shadowDepth_ / 2 : 0;
  int tw = C->TextWidth(text);
  int w = tw + e, h = hp + e;
  UINT align = TA_LEFT | TA_TOP;
  TAlignment a = Alignment();
  int qc = static_cast<int>(std::lround(q * std::cos(t)));
  switch (angle_) {
    case 0:
      if (a == taCenter) align = TA_CENTER;
      else if (a == taRightJustify) x = r.Right - tw - 2 * e;
      else x = r.Left + e;
      y -= h / 2;
      break;
    case 90:
      x -= qc;
      // The text runs upwards from y, so left-justified text starts at the bottom. Centred text 60
      // long with a bottom of 100 starts at 80 and ends at 20.
      y = a == taCenter ? r.Bottom - (r.Bottom - w) / 2 : a == taRightJustify ? r.Top + w + e : r.Bottom - e;
      align = TA_BASELINE;
      break;
    case 180:
      // Upside down, the text runs to the left of x, so left-justified text is anchored at the
      // right edge.
      x = a == taCenter ? r.Right - (r.Right - w) / 2 : a == taRightJustify ? r.Left + w : r.Right - e;
      y -= h / 4;
      align = TA_BASELINE;
      break;
    case 270:
      x -= qc;
      // Here the text runs downwards, so left-justified text starts at the top.
      y = a == taCenter ? (r.Bottom - w) / 2 : a == taRightJustify ? r.Bottom - w - e : r.Top + e;
      align = TA_BASELINE;
      break;
    // Other angles ignore the alignment and centre the text in the label.
    default:
      x -= qc;
      y += static_cast<int>(std::lround(q * std::sin(t)));
      align = TA_CENTER | TA_BASELINE;
  }
  HFONT font = CreateAngledFont(Font(), angle_);
  auto done = Finally([font] { DeleteObject(font); });
  HDC dc = C->Handle();
  auto out = [&](int dx, int dy, TColor color) { TextOutWithFont(dc, font, align, x + dx, y + dy, r, color, text); };
  // Shadow and text move half the depth each, in opposite directions, so the pair stays centred: a
  // depth of 4 puts the shadow at +2 and the text at -2.
  if (Enabled()) DrawStyledText(out, e, textStyle_ == tsShadow ? -e : 0);
  else out(0, 0, clGrayText);
}

void TRzLabel::DrawArcText(TCanvas* C) {
  int b = borderWidth_, a = 2 * b, w = Width(), h = Height();
  TPoint centre;
  switch (centerPoint_) {
    case cpUpperLeft: centre = TPoint(b, b); break;
    case cpUpperCenter: centre = TPoint(w / 2, b); break;
    case cpUpperRight: centre = TPoint(w - b, b); break;
    case cpLeftCenter: centre = TPoint(b, h / 2); break;
    case cpCenter: centre = TPoint(w / 2, h / 2); break;
    case cpRightCenter: centre = TPoint(w - b, h / 2); break;
    case cpLowerLeft: centre = TPoint(b, h - b); break;
    case cpLowerCenter: centre = TPoint(w / 2, h - b); break;
    case cpLowerRight: centre = TPoint(w - b, h - b); break;
  }
  double rx, ry;
  // A radius is halved in each direction where the centre lies in the middle of the label. For 200
  // by 100 and a border width of 2, cpCenter gives 96 and 46, a corner 196 and 96.
  switch (centerPoint_) {
    case cpUpperCenter:
    case cpLowerCenter:
      rx = w / 2 - a;
      ry = h - a;
      break;
    case cpLeftCenter:
    case cpRightCenter:
      rx = w - a;
      ry = h / 2 - a;
      break;
    case cpCenter:
      rx = w / 2 - a;
      ry = h / 2 - a;
      break;
    default: rx = w - a; ry = h - a;
  }
  // The angle step below divides by rx, so a label too narrow for an arc draws no text.
  if (rx <= 0) return;
  C->SetFont(Font());
  double t = angle_ * kPi / 180;
  LOGFONTA lf{};
  GetObjectA(Font()->Handle(), sizeof lf, &lf);
  HDC dc = C->Handle();
  TRect clip(0, 0, w, h);
  int textHeight = C->TextHeight("Yy");
  // Characters all advance by the same amount, the width of "w" plus 2, whatever their own width.
  int step = C->TextWidth("w") + 2;
  AnsiString text = GetLabelText();
  for (size_t i = 0; i < text.size();) {
    // A double-byte character is drawn whole.
    size_t n = CharLength(text, i);
    AnsiString ch = text.substr(i, n);
    i += n;
    // Angle 0 is straight above the centre and larger angles go to the left. The baseline lies one
    // text height inside the ellipse, which leaves the characters room to point outwards.
    int x = centre.X - static_cast<int>(std::lround(std::sin(t) * (rx - textHeight)));
    int y = centre.Y - static_cast<int>(std::lround(std::cos(t) * (ry - textHeight)));
    // GDI counts the escapement in tenths of a degree: a quarter turn is 900.
    lf.lfEscapement = static_cast<LONG>(std::lround(t * 1800 / kPi));
    HFONT font = CreateFontIndirectA(&lf);
    auto done = Finally([font] { DeleteObject(font); });
    auto out = [&](int dx, int dy, TColor color) {
      TextOutWithFont(dc, font, TA_CENTER | TA_BASELINE, x + dx, y + dy, clip, color, ch);
    };
    if (Enabled()) {
      DrawStyledText(out, shadowDepth_, 0);
    } else {
      // Disabled text looks engraved: a light copy one pixel to the lower right, then the grey
      // text over it.
      out(1, 1, clBtnHighlight);
      out(0, 0, clBtnShadow);
    }
    // Going down in angle moves clockwise, so text over the centre reads left to right. With a
    // step of 10 and rx of 100 each character turns by 0.1 radian, about 5.7 degrees.
    t -= step / rx;
  }
}

// ---------------------------------------------------------------------------------
// Messages

void TRzLabel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_MOUSEENTER:
      if (ComponentState().Contains(csDesigning)) return;
      if (flyByEnabled_) {
        // The colour is saved before the font takes the fly-by colour; the other way round,
        // leaving would restore the fly-by colour.
        savedColor_ = Font()->Color();
        Font()->SetColor(flyByColor_);
      }
      TRzLayeredBorder::Dispatch(M);
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (flyByEnabled_) Font()->SetColor(savedColor_);
      TRzLayeredBorder::Dispatch(M);
      if (OnMouseLeave) OnMouseLeave(this);
      break;
    case CM_FONTCHANGED:
      TRzLayeredBorder::Dispatch(M);
      if (!ComponentState().Contains(csLoading)) {
        // Carries a new font colour into the colour that is drawn, the hover and link colours
        // included. During blinking currentColor_ is left to SetBlinkState.
        if (!blinking_) fontColor_ = currentColor_ = Font()->Color();
        // A font that cannot be turned takes the angle with it. SwitchToTrueTypeFont avoids this
        // by choosing a TrueType face.
        if (angle_ != 0 && !FontIsTrueType(Font())) angle_ = 0;
      }
      break;
    case CM_TEXTCHANGED:
      TRzLayeredBorder::Dispatch(M);
      Invalidate();
      break;
    case CM_PARENTCOLORCHANGED:
      if (!settingColor_) TRzLayeredBorder::Dispatch(M);
      break;
    case RZ_ISBLINKING: M.Result = blinking_ ? 1 : 0; break;
    case RZ_BLINK:
      // Only the low byte of WParam tells on from off, and a label that is not blinking ignores
      // the message.
      if (blinking_) SetBlinkState((M.WParam & 0xFF) != 0);
      break;
    default: TRzLayeredBorder::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TRzURLLabel

TRzURLLabel::TRzURLLabel(TComponent* AOwner) : TRzLabel(AOwner) {
  HCURSOR hand = OsVersionIs(osrWin95) || OsVersionIs(osrWinNT4) ? LoadCursorA(nullptr, "RZCOMMON_HANDCURSOR")
                                                                 : LoadCursorA(nullptr, IDC_HAND);
  Screen->SetCursors(crRzHandPoint, hand);
  SetCursor(crRzHandPoint);
  SetTextStyle(tsNormal);
  Font()->SetColor(clHighlight);
  Font()->SetStyle(TFontStyles{fsUnderline});
}

void TRzURLLabel::Publish(TPublisher<TRzURLLabel>& p) {
  using C = TRzURLLabel;
  // These defaults differ from the plain label's and have to match what the constructor sets: a
  // value equal to its default is left out of the form, and loading then relies on the
  // constructor.
  p.Prop("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crRzHandPoint);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(0);
  p.Prop("UnvisitedColor", &C::UnvisitedColor, &C::SetUnvisitedColor).Default(clHighlight);
  p.Prop("URL", &C::URL, &C::SetURL);
  p.Prop("Visited", &C::Visited, &C::SetVisited).Default(0);
  p.Prop("VisitedColor", &C::VisitedColor, &C::SetVisitedColor).Default(0x800080);
}

void TRzURLLabel::ApplyLinkColor() { Font()->SetColor(visited_ ? visitedColor_ : unvisitedColor_); }

// Each generated writer applies the link colour again, so changing VisitedColor shows at once on a
// visited link. ApplyLinkColor reads the fields, hence the store comes first.
#define RZ_URL_WRITER(Name, Type, field) \
  void TRzURLLabel::Set##Name(Type v) {  \
    if (field == v) return;              \
    field = v;                           \
    ApplyLinkColor();                    \
    Invalidate();                        \
  }
RZ_URL_WRITER(Visited, bool, visited_)
RZ_URL_WRITER(VisitedColor, TColor, visitedColor_)
RZ_URL_WRITER(UnvisitedColor, TColor, unvisitedColor_)
#undef RZ_URL_WRITER

void TRzURLLabel::Click() {
  // The inherited click goes first, so a URL or caption changed during it is the one used below.
  TRzLabel::Click();
  // A URL of blanks counts as missing, and the caption serves as the target; if that is blank too,
  // the click opens nothing and shows no message.
  AnsiString target = Trim(url_).empty() ? Caption() : url_;
  if (Trim(target).empty()) return;
  // The shell is not asked for the process: nothing here would wait for it or close it.
  SHELLEXECUTEINFOA info;
  info.fMask = 0;
  info.lpVerb = "Open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExA(&info)) {
    SetVisited(true);
    return;
  }
  // A web page may still open through the Open With dialog.
  if (UpperCase(ExtractFileExt(target)) == ".HTM" &&
      WinExec("RunDLL32.exe Shell32.dll,OpenAs_RunDLL *.htm", SW_SHOWNORMAL) > 31)
    return;
  Application->MessageBox(Format(SRzNoProgramForLink, {target}), Application->Title(), MB_OK | MB_ICONWARNING);
}
