// How the built-in style paints its parts, with plain GDI in the colours of the table.
#include "platform/uxtheme/themetable.h"

#include <algorithm>

namespace uxtheme {

namespace {

// The base of nearly all painting here: kNone leaves the area untouched, an empty rectangle is
// skipped, and the brush lives only for this call. Callers can thus pass optional colours and
// shrunken rectangles without testing them.
void Fill(HDC dc, const RECT& r, COLORREF c) {
  if (c == kNone || r.Width() <= 0 || r.Height() <= 0) return;
  HBRUSH b = CreateSolidBrush(Resolve(c));
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void Frame(HDC dc, const RECT& r, COLORREF c) {
  if (c == kNone || r.Width() <= 0 || r.Height() <= 0) return;
  HBRUSH b = CreateSolidBrush(Resolve(c));
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

// A face shading from top to bottom, one line at a time; flat without a second colour.
void Shade(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  if (bottom == kNone) return Fill(dc, r, top);
  if (top == kNone) return;
  // Resolved before mixing, because a system colour holds an index in its low byte rather than
  // red, green and blue.
  const COLORREF t = Resolve(top), b = Resolve(bottom);
  const int h = r.Height();
  for (int y = 0; y < h; ++y) {
    // Dividing by h - 1 makes the last line exactly the bottom colour: with h = 5, a channel going
    // from 0 to 100 takes 0, 25, 50, 75, 100. A single line divides by 1 and shows the top colour.
    auto mix = [&](int a, int z) { return a + (z - a) * y / (h > 1 ? h - 1 : 1); };
    Fill(dc, RECT(r.Left, r.Top + y, r.Right, r.Top + y + 1),
         RGB(mix(GetRValue(t), GetRValue(b)), mix(GetGValue(t), GetGValue(b)), mix(GetBValue(t), GetBValue(b))));
  }
}

RECT Inset(const RECT& r, int n) { return RECT(r.Left + n, r.Top + n, r.Right - n, r.Bottom - n); }

// A filled triangle of four rows pointing the way given, centred in r.
void Arrow(HDC dc, const RECT& r, COLORREF c, TGlyph dir) {
  const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  for (int i = 0; i < 4; ++i) {
    switch (dir) {
      // The rows shrink by one pixel at each end, 7, 5, 3 and 1 wide, from cy - 2 down to the tip
      // at cy + 1.
      case TGlyph::Down: Fill(dc, RECT(cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i), c); break;
      case TGlyph::Up: Fill(dc, RECT(cx - 3 + i, cy + 1 - i, cx + 4 - i, cy + 2 - i), c); break;
      case TGlyph::Right: Fill(dc, RECT(cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i), c); break;
      // Left, and whatever else is passed, with its tip at cx - 2.
      default: Fill(dc, RECT(cx + 1 - i, cy - 3 + i, cx + 2 - i, cy + 4 - i), c); break;
    }
  }
}

// Two chevrons, one above the other, pointing up or down.
void Chevrons(HDC dc, const RECT& r, COLORREF c, bool up) {
  const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  for (int k = 0; k < 2; ++k) {
    // Each chevron is three rows high; the step of four leaves one clear row between them, at cy -
    // 1.
    const int top = cy - 4 + k * 4;
    for (int i = 0; i < 3; ++i) {
      const int y = up ? top + i : top + 2 - i;
      Fill(dc, RECT(cx - 3 + i, y, cx - 1 + i, y + 1), c);
      Fill(dc, RECT(cx + 2 - i, y, cx + 4 - i, y + 1), c);
    }
  }
}

void Glyph(HDC dc, const RECT& r, COLORREF c, TGlyph g, int variant) {
  if (c == kNone || g == TGlyph::None) return;
  const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  // Half the size of the scalable glyphs: a quarter of the shorter side but at least 2, so 13 x 13
  // gives 3 and 21 x 21 gives 5.
  const int s = std::max(2, std::min(r.Width(), r.Height()) / 4);
  switch (g) {
    case TGlyph::Up:
    case TGlyph::Down:
    case TGlyph::Left:
    case TGlyph::Right: Arrow(dc, r, c, g); break;
    case TGlyph::ByVariant: {
      static constexpr TGlyph kDirs[] = {TGlyph::Up, TGlyph::Down, TGlyph::Left, TGlyph::Right};
      // The order of kDirs is that of the variants LookOf counts out, so scroll arrows and sort
      // arrows depend on it. The clamp keeps an odd state number inside the array.
      Arrow(dc, r, c, kDirs[std::clamp(variant, 0, 3)]);
      break;
    }
    case TGlyph::PlusMinus:
      Fill(dc, RECT(r.Left + 2, cy, r.Right - 2, cy + 1), c);
      // Variant 0, the closed tree item, gets the upright stroke that turns the minus into a plus.
      if (variant == 0) Fill(dc, RECT(cx, r.Top + 2, cx + 1, r.Bottom - 2), c);
      break;
    case TGlyph::Cross:
      for (int i = -s; i <= s; ++i) {
        Fill(dc, RECT(cx + i, cy + i, cx + i + 2, cy + i + 1), c);
        Fill(dc, RECT(cx + i, cy - i, cx + i + 2, cy - i + 1), c);
      }
      break;
    case TGlyph::ChevronsUp:
    case TGlyph::ChevronsDown: Chevrons(dc, r, c, g == TGlyph::ChevronsUp); break;
    case TGlyph::Chevron:
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
          const int x = cx - 3 + k * 4 + i;
          Fill(dc, RECT(x, cy - 3 + i, x + 1, cy - 1 + i), c);
          Fill(dc, RECT(x, cy + 2 - i, x + 1, cy + 4 - i), c);
        }
      break;
    case TGlyph::Pin:
      Frame(dc, RECT(cx - 2, cy - 4, cx + 3, cy + 1), c);
      Fill(dc, RECT(cx - 4, cy + 1, cx + 5, cy + 2), c);
      Fill(dc, RECT(cx, cy + 2, cx + 1, cy + 5), c);
      break;
    case TGlyph::Grip:
      for (int y = cy - 3; y <= cy + 3; y += 2) Fill(dc, RECT(cx - s, y, cx + s, y + 1), c);
      break;
    case TGlyph::GripVert:
      for (int x = cx - 3; x <= cx + 3; x += 2) Fill(dc, RECT(x, cy - s, x + 1, cy + s), c);
      break;
    case TGlyph::SizeGrip:
      // Dots in the lower right corner, in a triangle.
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3 - row; ++col) {
          const int x = r.Right - 3 - col * 4, y = r.Bottom - 3 - row * 4;
          Fill(dc, RECT(x, y, x + 2, y + 2), c);
        }
      break;
    case TGlyph::Minimize: Fill(dc, RECT(cx - s, cy + s - 1, cx + s, cy + s + 1), c); break;
    case TGlyph::Maximize:
      Frame(dc, RECT(cx - s, cy - s, cx + s + 1, cy + s + 1), c);
      Fill(dc, RECT(cx - s, cy - s, cx + s + 1, cy - s + 2), c);
      break;
    case TGlyph::Restore:
      Frame(dc, RECT(cx - s + 2, cy - s, cx + s + 1, cy + s - 1), c);
      // The front window is drawn second, over the lower left of the outlined one behind it.
      Fill(dc, RECT(cx - s, cy - s + 3, cx + s - 1, cy + s + 1), c);
      break;
    case TGlyph::Help:
      Frame(dc, RECT(cx - 2, cy - 4, cx + 3, cy), c);
      Fill(dc, RECT(cx, cy, cx + 1, cy + 2), c);
      Fill(dc, RECT(cx, cy + 3, cx + 1, cy + 4), c);
      break;
    case TGlyph::None: break;
  }
}

void PushButton(HDC dc, const RECT& r, const TLook& k) {
  const RECT face = Inset(r, 1);
  Shade(dc, face, k.Fill, k.Fill2);
  // The outline leaves the corner pixels out: the parent shows through them.
  Fill(dc, RECT(r.Left + 1, r.Top, r.Right - 1, r.Top + 1), k.Border);
  Fill(dc, RECT(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom), k.Border);
  Fill(dc, RECT(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), k.Border);
  Fill(dc, RECT(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), k.Border);
  if (k.Accent != kNone) {
    // Two nested frames make a rim two pixels thick just inside the outline.
    Frame(dc, face, k.Accent);
    Frame(dc, Inset(face, 1), k.Accent);
  }
}

void Ellipse(HDC dc, const RECT& r, COLORREF fill, COLORREF line) {
  // Stock objects stand in for a missing fill or line; they belong to the system, so only the ones
  // created here are deleted below.
  HBRUSH b = fill == kNone ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(Resolve(fill));
  HPEN pen = line == kNone ? static_cast<HPEN>(GetStockObject(NULL_PEN)) : CreatePen(PS_SOLID, 1, Resolve(line));
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, pen);
  ::Ellipse(dc, r.Left, r.Top, r.Right, r.Bottom);
  // The old objects go back first: a brush or pen must not be deleted while it is selected in a
  // device context.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  if (fill != kNone) DeleteObject(b);
  if (line != kNone) DeleteObject(pen);
}

void SmallButton(HDC dc, const RECT& r, const TPartDef& p, const TLook& k, int variant) {
  if (p.Shape == TShape::Ellipse) {
    Ellipse(dc, r, k.Fill, k.Border);
  } else {
    Shade(dc, r, k.Fill, k.Fill2);
    Frame(dc, r, k.Border);
  }
  Glyph(dc, r, k.Glyph, p.Glyph, variant);
}

void CheckBox(HDC dc, const RECT& box, const TLook& k, int variant) {
  const RECT face = Inset(box, 1);
  Shade(dc, face, k.Fill, k.Fill2);
  // The accent covers all but a ring two pixels wide, which leaves the shaded face showing as a
  // coloured rim in the hot look.
  Fill(dc, Inset(face, 2), k.Accent);
  Frame(dc, box, k.Border);
  // A 13 x 13 box has n = 11. Variant 2 then fills a 7 x 7 square, and variant 1 draws the tick
  // from column 2 to column 8 of the face.
  const int n = face.Right - face.Left;
  if (variant == 2) {
    Fill(dc, RECT(face.Left + n / 4, face.Top + n / 4, face.Right - n / 4, face.Bottom - n / 4), k.Glyph);
  } else if (variant == 1) {
    // A tick three pixels thick: down to the lowest point, then up to the right.
    const int x0 = face.Left + n / 5, low = face.Top + n * 3 / 5, x1 = face.Left + n * 2 / 5;
    // With n = 11 the top of the stroke goes through rows 4, 5, 6 and back through 5, 4, 3, 2.
    for (int x = x0; x < face.Right - n / 5; ++x) {
      const int y = x <= x1 ? low - (x1 - x) : low - (x - x1);
      Fill(dc, RECT(x, y, x + 1, y + 3), k.Glyph);
    }
  }
}

// The 13 x 13 circle of a radio button with its dot.
void RadioButton(HDC dc, const RECT& r, const TLook& k, int variant) {
  Ellipse(dc, RECT(r.Left, r.Top, r.Left + 13, r.Top + 13), k.Fill, k.Border);
  if (variant == 1) {
    // A 3 x 5 and a 5 x 3 rectangle cross to form a dot with cut corners, centred in the 13 pixel
    // circle.
    Fill(dc, RECT(r.Left + 5, r.Top + 4, r.Left + 8, r.Top + 9), k.Glyph);
    Fill(dc, RECT(r.Left + 4, r.Top + 5, r.Left + 9, r.Top + 8), k.Glyph);
  }
}

// A frame with rounded corners.
void GroupBox(HDC dc, const RECT& r, const TLook& k) {
  const COLORREF line = k.Border;
  // The edges stop two pixels short of each corner, and one pixel set diagonally inwards joins
  // them. The inside is left unpainted.
  Fill(dc, RECT(r.Left + 2, r.Top, r.Right - 2, r.Top + 1), line);
  Fill(dc, RECT(r.Left + 2, r.Bottom - 1, r.Right - 2, r.Bottom), line);
  Fill(dc, RECT(r.Left, r.Top + 2, r.Left + 1, r.Bottom - 2), line);
  Fill(dc, RECT(r.Right - 1, r.Top + 2, r.Right, r.Bottom - 2), line);
  for (POINT p : {POINT(r.Left + 1, r.Top + 1), POINT(r.Right - 2, r.Top + 1), POINT(r.Left + 1, r.Bottom - 2),
                  POINT(r.Right - 2, r.Bottom - 2)})
    Fill(dc, RECT(p.X, p.Y, p.X + 1, p.Y + 1), line);
}

void FramePart(HDC dc, const RECT& r, const TPartDef& p, const TLook& k) {
  if (p.Shape == TShape::Ellipse) return Ellipse(dc, r, k.Fill, k.Border);
  Shade(dc, Inset(r, 1), k.Fill, k.Fill2);
  // Shape decides the outline: an ellipse is done above, a rectangle gets a full frame, the others
  // lose their corner pixels.
  if (p.Shape == TShape::Rect) return Frame(dc, r, k.Border);
  Fill(dc, RECT(r.Left + 1, r.Top, r.Right - 1, r.Top + 1), k.Border);
  Fill(dc, RECT(r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom), k.Border);
  Fill(dc, RECT(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), k.Border);
  Fill(dc, RECT(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), k.Border);
}

void Header(HDC dc, const RECT& r, const TLook& k) {
  Shade(dc, r, k.Fill, k.Fill2);
  Fill(dc, RECT(r.Right - 1, r.Top + 3, r.Right, r.Bottom - 3), k.Border);
  // max keeps the three-pixel band inside a header lower than that.
  if (k.Accent != kNone) Fill(dc, RECT(r.Left, std::max(r.Top, r.Bottom - 3), r.Right, r.Bottom), k.Accent);
  else Fill(dc, RECT(r.Left, r.Bottom - 1, r.Right, r.Bottom), k.Border);
}

// A tab open at its bottom, where it meets the pane.
void Tab(HDC dc, const RECT& r, const TLook& k) {
  const int band = k.Accent != kNone ? 2 : 1;  // the top line, or the Accent band in its place
  // min keeps a very low tab from being painted past its bottom edge.
  Shade(dc, RECT(r.Left + 1, std::min(r.Bottom, r.Top + band), r.Right - 1, r.Bottom), k.Fill, k.Fill2);
  Fill(dc, RECT(r.Left + 1, r.Top, r.Right - 1, std::min(r.Bottom, r.Top + band)),
       k.Accent != kNone ? k.Accent : k.Border);
  Fill(dc, RECT(r.Left, r.Top + 1, r.Left + 1, r.Bottom), k.Border);
  Fill(dc, RECT(r.Right - 1, r.Top + 1, r.Right, r.Bottom), k.Border);
}

void ToolButton(HDC dc, const RECT& r, const TPartDef& p, const TLook& k, int variant) {
  // A look without a fill draws no frame either, only its glyph.
  if (k.Fill != kNone) {
    Shade(dc, r, k.Fill, k.Fill2);
    Frame(dc, r, k.Border);
  }
  Glyph(dc, r, k.Glyph, p.Glyph, variant);
}

void Separator(HDC dc, const RECT& r, const TLook& k) {
  // The longer side gives the direction, and a square counts as lying flat: 6 x 22 gives an
  // upright line at column 3.
  if (r.Width() >= r.Height()) {
    const int y = r.Top + r.Height() / 2;
    Fill(dc, RECT(r.Left, y, r.Right, y + 1), k.Border);
  } else {
    const int x = r.Left + r.Width() / 2;
    Fill(dc, RECT(x, r.Top, x + 1, r.Bottom), k.Border);
  }
}

}  // namespace

// Painting takes three steps: LookOf turns the state into colours and a variant, DrawnRect gives
// the rectangle really used, and the part's Paint picks the routine. ShapeRegion starts from the
// same DrawnRect, so painting and region agree in place.
void PaintPart(HDC DC, const TPartDef& Part, int State, const RECT& Rect) {
  int variant = 0;
  const TLook& k = LookOf(Part, State, &variant);
  const RECT r = DrawnRect(Part, Rect);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  switch (Part.Paint) {
    case TPaint::None: break;
    case TPaint::Fill: Shade(DC, r, k.Fill, k.Fill2); break;
    case TPaint::Frame: FramePart(DC, r, Part, k); break;
    case TPaint::PushButton: PushButton(DC, r, k); break;
    case TPaint::SmallButton: SmallButton(DC, r, Part, k, variant); break;
    case TPaint::CheckBox: CheckBox(DC, r, k, variant); break;
    case TPaint::RadioButton: RadioButton(DC, r, k, variant); break;
    case TPaint::GroupBox: GroupBox(DC, r, k); break;
    case TPaint::ToolButton: ToolButton(DC, r, Part, k, variant); break;
    case TPaint::Header: Header(DC, r, k); break;
    case TPaint::Tab: Tab(DC, r, k); break;
    case TPaint::Glyph: Glyph(DC, r, k.Glyph, Part.Glyph, variant); break;
    case TPaint::Separator: Separator(DC, r, k); break;
  }
}

}  // namespace uxtheme
