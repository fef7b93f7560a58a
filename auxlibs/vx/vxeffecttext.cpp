/*
 * Measuring and drawing meet in the caption object: measuring finds the box a caption needs and
 * stores in an FX caption the position where its text starts, and drawing reads that position
 * back. A turned caption therefore has to be measured before it is drawn, and again when its text,
 * font or angle changes. Drawing settles one style and one text colour from the caption and the
 * state flags, prepares the canvas, and lets TEffectPainter lay the copies over each other with
 * the text itself last.
 */
#include "auxlibs/vx/vxeffecttext.h"

#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

namespace {

// Null for a null caption as well as for a plain 3D one.
TVxFxCaption* FxOf(TVx3DCaption* Caption) { return dynamic_cast<TVxFxCaption*>(Caption); }

// The space a style's light and shadow copies take beyond the text: never negative.
int StyleMargin(TVx3DCaption* c) {
  const int l = c->LightDepth(), s = c->ShadowDepth();
  int m = 0;
  switch (c->Style()) {
    case tdSunken:
    case tdRaised: m = l / 2 - 1; break;
    case tdSunkenShadow:
    case tdRaisedShadow:
    case tdPColorSunken:
    case tdPColorRaised: m = (l + s) / 2 - 1; break;
    case tdShadow:
    case tdExtrude:
    case tdExtrudeEnh: m = s / 2 - 1; break;
    default: break;
  }
  // A shadow depth of 1 gives 1 / 2 - 1 = -1, which becomes 0; a sunken shadow with depths 3 and 5
  // gives 8 / 2 - 1 = 3.
  return std::max(m, 0);
}

// Draws the text again and again at cumulative offsets in given colours.
class TEffectPainter {
 public:
  TEffectPainter(TCanvas* Canvas, const AnsiString& Text, UINT Format, TRect Rect, bool Rotated)
      : canvas_(Canvas), text_(Text), format_(Format), rect_(Rect), rotated_(Rotated) {}
  TRect& Rect() { return rect_; }
  void Draw(int dx, int dy, TColor Colour) {
    canvas_->Font()->SetColor(Colour);
    // The shift stays in rect_, so each call starts where the last one ended: (2, 2) followed by
    // (-2, -2) is back at the start.
    OffsetRect(rect_, dx, dy);
    HDC dc = canvas_->Handle();
    // DrawText does not support turned fonts, so turned text goes out through TextOut, as a single
    // line and without the format flags.
    if (rotated_) {
      ::TextOutA(dc, rect_.Left, rect_.Top, text_.data(), static_cast<int>(text_.size()));
    } else {
      RECT r{rect_.Left, rect_.Top, rect_.Right, rect_.Bottom};
      ::DrawTextA(dc, text_.data(), static_cast<int>(text_.size()), &r, format_);
    }
  }

 private:
  TCanvas* canvas_;
  // A reference, so the text must outlive the painter.
  const AnsiString& text_;
  UINT format_;
  TRect rect_;
  bool rotated_;
};

}  // namespace

// A result of 1 or 2 guarantees that FxOf is not null; the callers use it on that ground without a
// test.
int EffectKind(TVx3DCaption* Caption) {
  TVxFxCaption* fx = FxOf(Caption);
  if (!fx) return 0;
  return fx->Angle() == 0 ? 1 : 2;
}

// Adds the full depths, since the copies of the text lie that far apart: a raised shadow with
// light 1 and shadow 3 grows the box by 4. A null caption leaves Rect alone.
void AdjustRectForEffect(TVx3DCaption* Caption, TRect& Rect) {
  if (!Caption) return;
  const int l = Caption->LightDepth(), s = Caption->ShadowDepth();
  int grow = 0;
  switch (Caption->Style()) {
    case tdSunken:
    case tdRaised: grow = l; break;
    case tdSunkenShadow:
    case tdRaisedShadow:
    case tdPColorSunken:
    case tdPColorRaised: grow = l + s; break;
    case tdShadow:
    case tdOutline:
    case tdExtrude:
    case tdExtrudeEnh: grow = s; break;
    default: break;
  }
  Rect.Right += grow;
  Rect.Bottom += grow;
}

void RotatedBounds(TRect& Rect, int Angle) {
  if (Angle == 0) return;
  const int hw = Rect.Width() / 2, hh = Rect.Height() / 2;
  const int cx = Rect.Left + hw, cy = Rect.Top + hh;
  const double a = Angle * M_PI / 180.0;
  auto round = [](double v) { return static_cast<int>(std::lrint(v)); };
  // Opposite corners mirror each other about the centre, so two turned corners, (m, u) and (o, v),
  // and their negatives give all four. A box of 100 by 20 at 90 degrees has hw = 50 and hh = 10,
  // giving m = -10, o = 10, u = v = 50, and so becomes 20 by 100.
  const int m = round(hw * std::cos(a) - hh * std::sin(a));
  const int o = round(hw * std::cos(a) + hh * std::sin(a));
  const int u = round(hw * std::sin(a) - hh * std::cos(a));
  const int v = round(hw * std::sin(a) + hh * std::cos(a));
  Rect.Left = std::min({cx - m, cx - o, cx + o, cx + m});
  Rect.Right = std::max({cx - m, cx - o, cx + o, cx + m});
  Rect.Top = std::min({cy + u, cy + v, cy - v, cy - u});
  Rect.Bottom = std::max({cy + u, cy + v, cy - v, cy - u});
  OffsetRect(Rect, -Rect.Left, -Rect.Top);
}

void DrawEffectText(TCanvas* Canvas, const AnsiString& Text, TVx3DCaption* Caption, const TRect* ClipRect, Byte State,
                    UINT Format, const TRect& TextRect) {
  if (Text.empty() || IsRectEmpty(TextRect)) return;
  if (!Caption) {
    // Without a caption the canvas's own font and colour apply, and State is not looked at: no
    // clipping and no greying.
    RECT r{TextRect.Left, TextRect.Top, TextRect.Right, TextRect.Bottom};
    ::DrawTextA(Canvas->Handle(), Text.data(), static_cast<int>(Text.size()), &r, Format);
    return;
  }
  HRGN clip = nullptr;
  if (State & vesClip) {
    const TRect& c = ClipRect ? *ClipRect : TextRect;
    // SelectClipRgn works with a copy of the region, so this handle stays ours and is deleted in
    // restore.
    clip = CreateRectRgn(c.Left, c.Top, c.Right, c.Bottom);
    SelectClipRgn(Canvas->Handle(), clip);
  }
  // The caption is drawn in its own colours and, turned, in its own font; the canvas
  // gets its font back for whatever is drawn on it next.
  TOwned<TFont> savedFont = MakeOwned<TFont>();
  savedFont->Assign(Canvas->Font());
  const TBrushStyle savedBrush = Canvas->Brush()->Style();
  const int tracing = Caption->Tracing();
  auto restore = Finally([&] {
    if (clip) {
      if (DeleteObject(clip)) SelectClipRgn(Canvas->Handle(), nullptr);
    }
    if (tracing != 0) SetTextCharacterExtra(Canvas->Handle(), 0);
    Canvas->Font()->Assign(savedFont.get());
    Canvas->Brush()->SetStyle(savedBrush);
  });

  TVxThreeDStyle style = Caption->Style();
  const bool enabled = (State & vesEnabled) != 0;
  TColor text;
  if (enabled || Caption->DisabledStyle() == dsNone) {
    // The two PColor styles take the text colour from the brush instead of the font.
    text = style == tdPColorSunken || style == tdPColorRaised ? Canvas->Brush()->Color() : Canvas->Font()->Color();
  } else {
    // Disabled text is grey, and the embossed forms replace the caption's own style by tdSunken
    // for this drawing; the caption itself is not changed.
    text = clGrayText;
    if (Caption->DisabledStyle() == ds3d || (Caption->DisabledStyle() == dsAuto && (State & vesDisabledSunken)))
      style = tdSunken;
  }

  const int kind = EffectKind(Caption);
  TRect work = TextRect;
  // The position comes from the last MeasureEffectText, which sets it to 0, 0 for an FX caption
  // that is not turned.
  if (kind >= 1) {
    TVxFxCaption* fx = FxOf(Caption);
    work.Left += fx->PosX();
    work.Top += fx->PosY();
  }
  if (kind == 2) {
    LOGFONTA lf{};
    GetObjectA(Canvas->Font()->Handle(), sizeof lf, &lf);
    // GDI counts in tenths of a degree, so 45 degrees become 450. The other font attributes are
    // carried over from the current font.
    lf.lfEscapement = lf.lfOrientation = FxOf(Caption)->Angle() * 10;
    Canvas->Font()->SetHandle(CreateFontIndirectA(&lf));
  }
  if (tracing != 0) SetTextCharacterExtra(Canvas->Handle(), tracing);

  const int d = Caption->ShadowDepth();
  int stepX = 0, stepY = 0;
  // The start is moved so that the d steps run back towards the text's final place. With d = 3 and
  // toBottomRight the text starts at (4, 4), the copies fall on 3, 2 and 1, and the text covers
  // the last one at (1, 1). With toTopLeft the copies fall on 1, 2 and 3 and the text ends at (3,
  // 3).
  if (style == tdExtrude || style == tdExtrudeEnh) {
    switch (Caption->Orientation()) {
      case toBottomLeft: OffsetRect(work, 0, d + 1), stepX = 1, stepY = -1; break;
      case toBottomRight: OffsetRect(work, d + 1, d + 1), stepX = -1, stepY = -1; break;
      case toTopLeft: stepX = 1, stepY = 1; break;
      case toTopRight: OffsetRect(work, d + 1, 0), stepX = -1, stepY = 1; break;
    }
  }
  Canvas->Brush()->SetStyle(bsClear);
  // Every copy must leave the ones beneath it visible, so no text background is filled.
  SetBkMode(Canvas->Handle(), TRANSPARENT);
  TEffectPainter p(Canvas, Text, Format, work, kind == 2);
  const int l = Caption->LightDepth(), s = Caption->ShadowDepth();
  switch (style) {
    case tdSunken:
      // The right edge is drawn in by the largest shift, here and in the cases below, so the
      // shifted copy still ends inside the text rectangle.
      p.Rect().Right -= l;
      p.Draw(l, l, Caption->LightColor());
      p.Draw(-l, -l, text);
      break;
    case tdRaised:
      p.Rect().Right -= l;
      p.Draw(0, 0, Caption->LightColor());
      p.Draw(l, l, text);
      break;
    case tdSunkenShadow:
    case tdPColorSunken:
      p.Rect().Right -= l + s;
      // With light 1 and shadow 2 the shadow lies at 0, the light at 3 and the text at 2. The
      // raised form below puts the shadow at 3, the light at 0 and the text at 1.
      p.Draw(0, 0, Caption->ShadowColor());
      p.Draw(l + s, l + s, Caption->LightColor());
      p.Draw(-l, -l, text);
      break;
    case tdRaisedShadow:
    case tdPColorRaised:
      p.Rect().Right -= l + s;
      p.Draw(l + s, l + s, Caption->ShadowColor());
      p.Draw(-(l + s), -(l + s), Caption->LightColor());
      p.Draw(l, l, text);
      break;
    case tdShadow:
      p.Rect().Right -= s;
      p.Draw(s, s, Caption->ShadowColor());
      p.Draw(-s, -s, text);
      break;
    case tdOutline: {
      Canvas->Pen()->SetStyle(psSolid);
      // Between BeginPath and EndPath the text is recorded, not drawn. StrokePath then uses the
      // pen current at that moment, so the pen is set up first; the shift by s / 2 makes room for
      // the half of the line that falls outside the glyphs.
      BeginPath(Canvas->Handle());
      p.Draw(s / 2, s / 2, text);
      EndPath(Canvas->Handle());
      Canvas->Pen()->SetColor(text);
      Canvas->Pen()->SetWidth(s);
      StrokePath(Canvas->Handle());
      break;
    }
    case tdExtrude:
      for (int i = 0; i < d; ++i) p.Draw(stepX, stepY, Caption->ShadowColor());
      p.Draw(0, 0, text);
      break;
    case tdExtrudeEnh:
      for (int i = 0; i < d; ++i)
        p.Draw(stepX, stepY, BlendColor(Caption->ShadowColor(), Caption->LightColor(), d - i - 1, d));
      p.Draw(0, 0, text);
      break;
    case tdNone: p.Draw(0, 0, text); break;
  }
}

void MeasureEffectText(TCanvas* Canvas, const AnsiString& Text, TVx3DCaption* Caption, UINT Format, int Margin,
                       bool Prefix, bool WordWrap, TFont* Font, TRect& Rect) {
  HDC screen = GetDC(nullptr);
  // The canvas is bound to the screen for the measurement and has no handle afterwards, so do not
  // pass one whose current handle is still needed. A given Font also stays assigned to it.
  Canvas->SetHandle(screen);
  auto release = Finally([&] {
    Canvas->SetHandle(nullptr);
    ReleaseDC(nullptr, screen);
  });
  if (Font) Canvas->Font()->Assign(Font);
  if (EffectKind(Caption) == 2) {
    TVxFxCaption* fx = FxOf(Caption);
    if (Caption->Tracing() != 0) SetTextCharacterExtra(Canvas->Handle(), Caption->Tracing());
    // Turned text is measured as one line; Format, Prefix, WordWrap and the incoming Rect play no
    // part.
    const int w = Canvas->TextWidth(Text), h = Canvas->TextHeight(Text);
    Rect = TRect(0, 0, w, h);
    AdjustRectForEffect(Caption, Rect);
    RotatedBounds(Rect, fx->Angle());
    const double a = fx->Angle() * M_PI / 180.0, sn = std::sin(a), cs = std::cos(a);
    const int cx = Rect.Left + Rect.Width() / 2, cy = Rect.Top + Rect.Height() / 2;
    const int hw = w / 2, hh = h / 2, m = StyleMargin(Caption);
    // Goes from the centre of the box back to the turned top left corner of the text. For 100 by
    // 20 at 90 degrees the box is 20 by 100 and its centre (10, 50), so without effect depths x =
    // 10 - 10 = 0 and y = 50 + 50 = 100: the text starts at the bottom and runs upwards.
    const long x = std::lrint(cx - cs * hw - sn * hh) - m, y = std::lrint(hw * sn + cy - hh * cs) - m;
    // A corner that rounds to just left of or above the box stays at its edge.
    fx->SetPosX(static_cast<Word>(std::max(x, 0L)));
    fx->SetPosY(static_cast<Word>(std::max(y, 0L)));
  } else {
    // Clears a position left from when the caption was turned, which would otherwise shift the
    // text.
    if (EffectKind(Caption) == 1) FxOf(Caption)->SetPosition(0, 0);
    // DT_CALCRECT computes the rectangle without drawing. With word wrap the incoming width of
    // Rect is the line width, so the caller must set it.
    UINT format = Format | DT_CALCRECT | DT_EXPANDTABS;
    if (WordWrap) format |= DT_WORDBREAK;
    if (!Prefix) format |= DT_NOPREFIX;
    // An empty text, or a lone prefix character that shows nothing, is measured as a space and so
    // keeps the height of a line.
    const AnsiString text = Text.empty() || (Prefix && Text == "&") ? AnsiString(" ") : Text;
    if (Caption && Caption->Tracing() != 0) SetTextCharacterExtra(Canvas->Handle(), Caption->Tracing());
    RECT r{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    ::DrawTextA(Canvas->Handle(), text.data(), static_cast<int>(text.size()), &r, format);
    Rect = TRect(r.Left, r.Top, r.Right, r.Bottom);
    AdjustRectForEffect(Caption, Rect);
  }
  Rect.Right += 2 * (Margin + 1);
  Rect.Bottom += 2 * (Margin + 1);
}

void MeasureEffectTextOnScreen(const AnsiString& Text, TVx3DCaption* Caption, UINT Format, int Margin, bool Prefix,
                               bool WordWrap, TFont* Font, TRect& Rect) {
  // A canvas of its own spares the caller's, but the text position is still stored in Caption.
  TOwned<TCanvas> canvas = MakeOwned<TCanvas>();
  MeasureEffectText(canvas.get(), Text, Caption, Format, Margin, Prefix, WordWrap, Font, Rect);
}

void AlignEffectText(TVxAlignment Alignment, const AnsiString& Text, TVx3DCaption* Caption, TRect& Rect, UINT Format,
                     bool Prefix, bool WordWrap, TFont* Font, const TRect& Bounds) {
  // The bounds go in as the wrap width, one pixel narrower, and come back as the measured box.
  // Even with Margin 0 that box includes 2 extra pixels each way.
  TRect measured = Bounds;
  measured.Right -= 1;
  MeasureEffectTextOnScreen(Text, Caption, Format, 0, Prefix, WordWrap, Font, measured);
  Rect = AlignRect(Alignment, measured, Bounds);
}
