// The face painter of edit buttons and check boxes, and its cache: every face is painted
// once per size and state into a bitmap and then copied, so the grid's many cell buttons
// and check boxes cost one copy each.
#include "grid/base/editbuttons.h"

#include "grid/base/toolctrls.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <utility>

// Fallback size, in force until InitEditButtonsUnit has measured the system's check box bitmap.
int StdCheckBoxWidth = 13;
int StdCheckBoxHeight = 13;

namespace {

// Made on first use by ButtonsBitmapCache and freed by the last DoneEditButtonsUnit.
TButtonsBitmapCache* faceCache = nullptr;
// Calls of InitEditButtonsUnit not yet matched by DoneEditButtonsUnit.
int unitUsers = 0;

using TSegments = std::vector<std::pair<TPoint, TPoint>>;

TRect Shrunk(const TRect& R, int N) { return TRect(R.Left + N, R.Top + N, R.Right - N, R.Bottom - N); }

// The longer side shrinks around the centre: the near edge by half the difference.
TRect Squared(TRect R) {
  // An odd difference is split unevenly so that the sides still come out equal: 20 x 13 gives d =
  // 7, takes 3 pixels off the left and 4 off the right, and leaves 13 x 13.
  const int d = R.Width() - R.Height();
  if (d > 0) {
    R.Left += d / 2;
    R.Right -= d - d / 2;
  } else if (d < 0) {
    R.Top += -d / 2;
    R.Bottom -= -d - (-d / 2);
  }
  return R;
}

void FillWith(TCanvas* C, const TRect& R, TColor Color) {
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color);
  C->FillRect(R);
}

void FrameWith(TCanvas* C, const TRect& R, TColor Color) {
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color);
  C->FrameRect(R);
}

// The two ends of the themed glyph gradient.
std::pair<TColor, TColor> GlyphGradient(bool Enabled) {
  if (Enabled) return {BlendColors(cl3DDkShadow, clBlack, 30), cl3DDkShadow};
  return {clGrayText, BlendColors(clGrayText, clWhite, 30)};
}

// Paints Segments (relative to the origin) in one colour, or, themed, as a gradient from
// the first to the last; disabled classic glyphs are embossed.
void PaintGlyph(TCanvas* C, TPoint Origin, const TSegments& Segs, bool Enabled, bool Themed, TColor Classic,
                bool ReverseGradient = false) {
  // The themed branch takes its colours from GlyphGradient and ignores Classic.
  if (Themed) {
    auto [a, b] = GlyphGradient(Enabled);
    if (ReverseGradient) std::swap(a, b);
    DrawGradientSegments(C, Origin, Segs, a, b);
    return;
  }
  auto paint = [&](TPoint o, TColor color) {
    C->Pen()->SetColor(color);
    for (const auto& s : Segs) {
      C->MoveTo(o.X + s.first.X, o.Y + s.first.Y);
      C->LineTo(o.X + s.second.X, o.Y + s.second.Y);
    }
  };
  if (Enabled) {
    paint(Origin, Classic);
  } else {
    // The highlight copy, one pixel down and to the right, goes first so that the shadow copy
    // covers it where the two overlap.
    paint(TPoint(Origin.X + 1, Origin.Y + 1), clBtnHighlight);
    paint(Origin, clBtnShadow);
  }
}

// Horizontal rows of a filled rectangle (w x h at x, y).
void AddBar(TSegments& Segs, int X, int Y, int W, int H) {
  // LineTo leaves out its end point, so a row that ends at X + W paints W pixels.
  for (int i = 0; i < H; ++i) Segs.push_back({TPoint(X, Y + i), TPoint(X + W, Y + i)});
}

void PaintEllipsis(TCanvas* C, const TRect& R, bool Enabled, bool Pressed, bool Themed) {
  const int w = R.Width(), h = R.Height(), p = Pressed ? 1 : 0;
  // d is the side of a dot and g the gap between dots. For w = 16 both are 2 and x is Left + 7, so
  // the dots start at 3, 7 and 11 and leave 3 free pixels on either side.
  const int d = w > 7 ? 2 : 1, g = w < 12 ? 1 : 2;
  const int x = R.Left + w / 2 + p - d / 2, y = R.Top + h / 2 + p - d / 2;
  if (Themed) {
    // Each dot is a little gradient of its own.
    for (int dx : {x - g - d, x, x + g + d}) {
      TSegments dot;
      AddBar(dot, 0, 0, d, d);
      PaintGlyph(C, TPoint(dx, y), dot, Enabled, true, clBtnText);
    }
    return;
  }
  TSegments dots;
  for (int dx : {x - g - d, x, x + g + d}) AddBar(dots, dx, y, d, d);
  PaintGlyph(C, TPoint(0, 0), dots, Enabled, false, clBtnText);
}

void PaintPlusMinus(TCanvas* C, const TRect& R, bool Plus, bool Enabled, bool Flat, bool Pressed, bool Themed) {
  const int w = R.Width(), h = R.Height(), m = std::min(w, h), p = Pressed ? 1 : 0;
  // l is the length of the bars and t their thickness. l takes the parity of m so that a bar can
  // be centred, and for a plus also the parity of t so that its arms are equal. With m = 11 and no
  // Flat, l goes from 6 to 7 and, as t is 2, on to 8.
  int l = std::max(1, m * 4 / 7);
  const int t = std::max(1, l / 3);
  if (Flat) --l;
  if (l % 2 != m % 2) ++l;
  if (Plus && l % 2 != t % 2) l += m < 12 ? 1 : -1;
  // Offset of the upright bar from the left end and of the crossbar from the top: l = 8 and t = 2
  // give 3, so the plus is 3 + 2 + 3 pixels across.
  const int k = l / 2 - t / 2;
  const int x = R.Left + (w - l) / 2 + p, y = R.Top + (h - t) / 2 + p;
  TSegments bars;
  if (Plus) {
    // Rows from top to bottom, so that a gradient runs downwards.
    for (int row = y - k; row < y - k + l; ++row) {
      if (row >= y && row < y + t) bars.push_back({TPoint(x, row), TPoint(x + l, row)});
      else bars.push_back({TPoint(x + k, row), TPoint(x + k + t, row)});
    }
  } else {
    AddBar(bars, x, y, l, t);
  }
  PaintGlyph(C, TPoint(0, 0), bars, Enabled, Themed, clBtnText);
}

// A filled triangle D wide: pointing down (wide row first) or up (tip first).
void PaintTriangle(TCanvas* C, const TRect& R, int D, bool Down, bool Enabled, bool Pressed, bool Themed) {
  // An odd D narrows by two pixels a row down to a one-pixel tip: D = 7 gives e = 4 rows of 7, 5,
  // 3 and 1 pixels. Pressed moves the whole glyph by one pixel.
  const int e = D / 2 + 1, p = Pressed ? 1 : 0;
  const TPoint o((R.Left + R.Right - D) / 2 + p, (R.Top + R.Bottom - e) / 2 + p);
  TSegments rows;
  for (int i = 0; i < e; ++i) {
    if (Down) rows.push_back({TPoint(i, i), TPoint(D - i, i)});
    else rows.push_back({TPoint(D / 2 - i, i), TPoint(D / 2 + i + 1, i)});
  }
  if (Themed) {
    // The wide row is the darker end.
    PaintGlyph(C, o, rows, Enabled, true, clWindowText, !Down);
    return;
  }
  // Unlike the glyphs of PaintGlyph, a disabled classic triangle is plain grey and not embossed.
  C->Pen()->SetColor(Enabled ? clWindowText : clGrayText);
  for (const auto& s : rows) {
    C->MoveTo(o.X + s.first.X, o.Y + s.first.Y);
    C->LineTo(o.X + s.second.X, o.Y + s.second.Y);
  }
}

// The widths are odd, as PaintTriangle needs for a one-pixel tip.
int TriangleWidth(int S, bool Themed) {
  if (S >= 19) return 9;
  if (S >= 16) return 7;
  if (S > 11 || Themed) return 5;
  return 3;
}

// Disabled wins over pressed, and pressed over hot.
int ThemeState(bool Enabled, bool Pressed, bool Hot, int Normal, int HotState, int PressedState, int Disabled) {
  if (!Enabled) return Disabled;
  if (Pressed) return PressedState;
  if (Hot) return HotState;
  return Normal;
}

// Answers false when the class has no theme data or drawing fails, which lets a caller fall back
// to the classic control.
bool DrawThemed(LPCWSTR Class, HDC DC, int Part, int State, const TRect& R) {
  HTHEME t = OpenThemeData(nullptr, Class);
  if (!t) return false;
  RECT r = R;
  const bool done = SUCCEEDED(DrawThemeBackground(t, DC, Part, State, &r, nullptr));
  CloseThemeData(t);
  return done;
}

// The drop-down and up-down kinds are system controls drawn whole, arrow included, and return
// early. The other kinds first get a button background and then a glyph inside the rectangle that
// its border leaves free.
void DrawKind(TCanvas* C, TButtonFaceKindEh Kind, TRect R, bool Enabled, bool Flat, bool Hot, bool Pressed,
              bool BottomHalf) {
  HDC dc = C->Handle();
  const bool themed = ThemesActive();
  const UINT classic = (Pressed ? DFCS_PUSHED : 0) | (Flat ? DFCS_FLAT : 0) | (Enabled ? 0 : DFCS_INACTIVE);
  switch (Kind) {
    case bfkDropDown: {
      if (themed &&
          DrawThemed(u"COMBOBOX", dc, CP_DROPDOWNBUTTON,
                     ThemeState(Enabled, Pressed, Hot, CBXS_NORMAL, CBXS_HOT, CBXS_PRESSED, CBXS_DISABLED), R))
        return;
      // Reached without themes and also when the themed drawing failed.
      RECT r = R;
      DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | classic);
      return;
    }
    case bfkUpDown: {
      if (themed && DrawThemed(u"SPIN", dc, BottomHalf ? SPNP_DOWN : SPNP_UP,
                               ThemeState(Enabled, Pressed, Hot, DNS_NORMAL, DNS_HOT, DNS_PRESSED, DNS_DISABLED), R))
        return;
      RECT r = R;
      DrawFrameControl(dc, &r, DFC_SCROLL, (BottomHalf ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | classic);
      return;
    }
    case bfkEllipsis:
    case bfkPlus:
    case bfkMinus:
    case bfkAltDropDown:
    case bfkAltUpDown: break;
    // A kind without a case here draws nothing, not even a background.
    default: return;
  }
  // Measured on the full rectangle, before the border is taken off, so the thresholds in
  // TriangleWidth refer to the outer size of the face.
  const int s = std::min(R.Width(), R.Height());
  TRect in = R;
  if (themed) {
    // A flat themed button that is enabled and not pressed gets TS_HOT whatever Hot says: true is
    // passed for the hot flag, and the normal state maps to TS_HOT as well.
    if (Flat)
      DrawThemed(u"TOOLBAR", dc, TP_BUTTON, ThemeState(Enabled, Pressed, true, TS_HOT, TS_HOT, TS_PRESSED, TS_DISABLED),
                 R);
    else
      DrawThemed(u"BUTTON", dc, BP_PUSHBUTTON,
                 ThemeState(Enabled, Pressed, Hot, PBS_NORMAL, PBS_HOT, PBS_PRESSED, PBS_DISABLED), R);
    in = Shrunk(R, 2);
  } else if (Flat) {
    FillWith(C, R, clBtnFace);
    in = Shrunk(R, 1);
  } else {
    RECT r = R;
    DrawEdge(dc, &r, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    in = Shrunk(R, 2);
    if (Kind == bfkPlus || Kind == bfkMinus) FillWith(C, in, clBtnFace);
  }
  switch (Kind) {
    case bfkEllipsis: PaintEllipsis(C, in, Enabled, Pressed, themed); break;
    case bfkPlus: PaintPlusMinus(C, in, true, Enabled, Flat, Pressed, themed); break;
    case bfkMinus: PaintPlusMinus(C, in, false, Enabled, Flat, Pressed, themed); break;
    case bfkAltDropDown: PaintTriangle(C, in, TriangleWidth(s, themed), true, Enabled, Pressed, themed); break;
    case bfkAltUpDown: PaintTriangle(C, in, TriangleWidth(s, themed), BottomHalf, Enabled, Pressed, themed); break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Faces

TButtonFaceKindEh FaceKindOfStyle(TEditButtonStyleEh Style) {
  switch (Style) {
    case ebsDropDownEh: return bfkDropDown;
    case ebsEllipsisEh: return bfkEllipsis;
    case ebsUpDownEh: return bfkUpDown;
    case ebsPlusEh: return bfkPlus;
    case ebsMinusEh: return bfkMinus;
    case ebsAltDropDownEh: return bfkAltDropDown;
    case ebsAltUpDownEh: return bfkAltUpDown;
    // This value fails the Kind < 8 test in GetFaceBitmap, so the cache does not call
    // DrawFaceOfKind for such a style.
    default: return static_cast<TButtonFaceKindEh>(8);
  }
}

void DrawFaceOfKind(TCanvas* Canvas, TButtonFaceKindEh Kind, TRect R, bool Enabled, bool Flat, bool Hot, bool Pressed,
                    bool BottomHalf) {
  const bool classicFlat = Flat && !ThemesActive();
  const bool clip = Hot && classicFlat;
  HDC dc = Canvas->Handle();
  int saved = 0;
  if (clip) {
    saved = SaveDC(dc);
    const TRect in = Shrunk(R, 1);
    // Clip regions are in device units while R is in logical ones, so the corners are converted
    // before the region is made.
    POINT pts[2] = {POINT(in.Left, in.Top), POINT(in.Right, in.Bottom)};
    LPtoDP(dc, pts, 2);
    HRGN rgn = CreateRectRgn(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
    ExtSelectClipRgn(dc, rgn, RGN_AND);
    // ExtSelectClipRgn works with a copy of the region, so the handle can be deleted at once.
    DeleteObject(rgn);
  }
  // A flat classic face is drawn larger, so that its 3D border falls outside the clip or
  // under the flat frame.
  const int grow = classicFlat ? (Hot ? 1 : 2) : 0;
  // The growth makes up for the pixel that DrawEditButtonFace takes off a flat classic button that
  // is not hot. A 15-pixel button is drawn 17 wide in both states: hot as 15 + 2, otherwise as 13
  // + 4. The glyph therefore keeps its size when the mouse enters.
  DrawKind(Canvas, Kind, Shrunk(R, -grow), Enabled, Flat, Hot, Pressed, BottomHalf);
  if (clip) {
    // The clip has to go before the edge is drawn, because the edge lies in the outer pixel that
    // the clip shut out.
    RestoreDC(dc, saved);
    RECT r = R;
    DrawEdge(dc, &r, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
}

void DrawCheckBoxFace(HDC DC, TRect R, int CheckState, bool Enabled, bool Flat, bool Pressed, bool Hot) {
  const bool themed = ThemesActive();
  const TRect sq = Squared(R);
  int saved = 0;
  if (Flat) {
    saved = SaveDC(DC);
    // Cuts off the box's own border, which the one-pixel frame at the end replaces.
    const TRect in = Shrunk(sq, themed ? 2 : 1);
    IntersectClipRect(DC, in.Left, in.Top, in.Right, in.Bottom);
  }
  bool drawn = false;
  if (themed) {
    // Relies on the theme numbering the normal, hot, pressed and disabled states of each check
    // value in a row, so that ThemeState can answer an offset from 0 to 3. Checked and disabled is
    // CBS_CHECKEDNORMAL + 3. A CheckState other than 1 and 2 counts as unchecked.
    const int base = CheckState == 1 ? CBS_CHECKEDNORMAL : CheckState == 2 ? CBS_MIXEDNORMAL : CBS_UNCHECKEDNORMAL;
    drawn = DrawThemed(u"BUTTON", DC, BP_CHECKBOX, base + ThemeState(Enabled, Pressed, Hot, 0, 1, 2, 3), R);
  }
  if (!drawn) {
    // A flat classic box of 13 pixels is drawn 15 wide and clipped to 11, which removes two pixels
    // of border on every side.
    RECT r = Flat && !themed ? Shrunk(sq, -1) : sq;
    UINT st = DFCS_BUTTONCHECK | (Pressed ? DFCS_PUSHED : 0) | (Enabled ? 0 : DFCS_INACTIVE);
    if (CheckState == 1) st |= DFCS_CHECKED;
    else if (CheckState == 2) st |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    DrawFrameControl(DC, &r, DFC_BUTTON, st);
  }
  if (Flat) {
    // Needed before the frame: with themes the frame lies one pixel outside the clipped area.
    RestoreDC(DC, saved);
    const TRect f = Shrunk(sq, 1);
    const TColor color = themed ? clBtnShadow : (Hot ? clBtnFace : clBtnShadow);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color)));
    RECT r = f;
    FrameRect(DC, &r, b);
    DeleteObject(b);
  }
}

// Draws a button or check box from cached faces and then paints with BackColor the lines that the
// faces leave open. PressedPart is 0 for none; for the two-part kinds 1 is the upper half and 2
// the lower, and for the others any nonzero value means pressed.
void DrawEditButtonFace(TCanvas* Canvas, const TRect& R, TColor BackColor, TButtonFaceKindEh Kind, int PressedPart,
                        bool Flat, bool Hot, bool Enabled, int CheckState) {
  const bool themed = ThemesActive();
  auto put = [&](const TRect& r, bool pressed, bool bottom) {
    TButtonFaceKeyEh key;
    key.Width = r.Width();
    key.Height = r.Height();
    key.Kind = Kind;
    key.Flat = Flat;
    key.Pressed = pressed;
    key.Hot = Hot;
    key.Enabled = Enabled;
    key.BottomHalf = bottom;
    // Kept at 0 for the other kinds, so that a stray CheckState does not store the same face
    // twice.
    key.CheckState = Kind == bfkCheckBox ? static_cast<Byte>(CheckState) : 0;
    TBitmap* b = ButtonsBitmapCache()->GetFaceBitmap(key);
    // An empty rectangle has nothing to copy, though the lookup above has still made an entry for
    // it.
    if (key.Width > 0 && key.Height > 0)
      BitBlt(Canvas->Handle(), r.Left, r.Top, key.Width, key.Height, b->Canvas()->Handle(), 0, 0, SRCCOPY);
  };
  TRect r = R;
  if (Kind == bfkCheckBox) {
    r = Squared(r);
    // Leaves a ring one pixel wide around the face, which is painted below: a sunken edge when
    // hot, otherwise BackColor.
    if (Flat && !themed) r = Shrunk(r, 1);
    put(r, PressedPart != 0, false);
    if (!Flat) return;
    if (!themed) {
      r = Shrunk(r, -1);
      if (Hot) {
        RECT e = r;
        DrawEdge(Canvas->Handle(), &e, BDR_SUNKENOUTER, BF_RECT);
        return;
      }
    }
    FrameWith(Canvas, r, BackColor);
    return;
  }
  // A flat classic button that is not hot shows a 1-pixel frame instead of its border.
  const bool f = Flat && !Hot && !themed;
  if (f) r = Shrunk(r, 1);
  if (Kind == bfkUpDown || Kind == bfkAltUpDown) {
    if (f) r = Shrunk(r, -1);
    // Both halves get the rounded-down height, so an odd height leaves one row between them: 17
    // gives rows 0 to 7 and 9 to 16, with row 8 free.
    const int half = r.Height() / 2;
    TRect top(r.Left, r.Top, r.Right, r.Top + half);
    TRect bottom(r.Left, r.Bottom - half, r.Right, r.Bottom);
    if (Kind == bfkAltUpDown && themed) {
      // Themed halves overlap by a row each.
      ++top.Bottom;
      --bottom.Top;
    }
    if (f) {
      top = Shrunk(top, 1);
      // Each half now has a free ring of its own; the separator and the outer frame below fill
      // these rings.
      bottom = Shrunk(bottom, 1);
    }
    put(top, PressedPart == 1, false);
    put(bottom, PressedPart == 2, true);
    if (f) r = Shrunk(r, 1);
    const bool odd = r.Height() % 2 != 0;
    if (odd || f) {
      const int mid = (r.Top + r.Bottom) / 2;
      // Fills exactly the rows left between the halves. With f and a height of 17 they cover rows
      // 1 to 6 and 10 to 15; mid is 8, and widening by one row each way gives rows 7 to 9. An even
      // height of 16 starts from an empty strip at 8 and ends with rows 7 and 8.
      TRect sep(r.Left, mid, r.Right, mid + (odd ? 1 : 0));
      if (f) {
        --sep.Top;
        ++sep.Bottom;
      }
      FillWith(Canvas, sep, BackColor);
    }
  } else {
    put(r, PressedPart != 0, false);
  }
  // In this case r is one pixel inside R on both paths, so growing it by one puts the frame on the
  // outline of R.
  if (f) FrameWith(Canvas, Shrunk(r, -1), BackColor);
}

bool SameFaceKey(const TButtonFaceKeyEh& A, const TButtonFaceKeyEh& B) { return A == B; }

// The entry owns its bitmap, so freeing an entry in Clear frees the bitmap too.
TButtonBitmapInfoBitmapEh::~TButtonBitmapInfoBitmapEh() { FreeObject(Bitmap); }

TButtonsBitmapCache::~TButtonsBitmapCache() { Clear(); }

// Bitmaps handed out earlier by GetFaceBitmap are gone after this, so a caller must not keep them
// across a flush.
void TButtonsBitmapCache::Clear() {
  for (TButtonBitmapInfoBitmapEh* e : entries_) e->Free();
  entries_.clear();
}

// The cache keeps ownership of the result. Entries stay until Clear, and the key tells nothing of
// the theme or the system colours, so a change of those needs FlushButtonFaceCache before new
// faces appear.
TBitmap* TButtonsBitmapCache::GetFaceBitmap(TButtonFaceKeyEh Key) {
  // Clamped before the search, so that negative sizes share the entry of size 0.
  Key.Width = std::max(0, Key.Width);
  Key.Height = std::max(0, Key.Height);
  for (TButtonBitmapInfoBitmapEh* e : entries_)
    if (SameFaceKey(e->Key, Key)) return e->Bitmap;
  auto* b = new TBitmap;
  b->SetSize(Key.Width, Key.Height);
  const TRect all(0, 0, Key.Width, Key.Height);
  // Gives a defined background to pixels that the face painter leaves untouched.
  FillWith(b->Canvas(), all, clWhite);
  if (Key.Kind == bfkCheckBox)
    DrawCheckBoxFace(b->Canvas()->Handle(), all, Key.CheckState, Key.Enabled, Key.Flat, Key.Pressed, Key.Hot);
  else if (Key.Kind < 8)
    DrawFaceOfKind(b->Canvas(), Key.Kind, all, Key.Enabled, Key.Flat, Key.Hot, Key.Pressed, Key.BottomHalf);
  entries_.push_back(new TButtonBitmapInfoBitmapEh(Key, b));
  return b;
}

// FreeAndNil in DoneEditButtonsUnit resets the pointer, so a later call here starts a new cache.
TButtonsBitmapCache* ButtonsBitmapCache() {
  if (!faceCache) faceCache = new TButtonsBitmapCache;
  return faceCache;
}

void FlushButtonFaceCache() {
  if (faceCache) faceCache->Clear();
}

// The box is cut to the cell when the cell is smaller. A 13 x 13 box centred in a 50 x 20 cell
// starts at 25 - 6 = 19 across and 10 - 6 = 4 down. Left and top are the defaults for the other
// alignments.
TRect AlignCheckBoxRect(const TRect& R, TAlignment Alignment, TTextLayout Layout) {
  const int w = std::min(StdCheckBoxWidth, R.Width()), h = std::min(StdCheckBoxHeight, R.Height());
  TRect b = R;
  if (R.Width() > w) {
    if (Alignment == taRightJustify) b.Left = R.Right - w;
    else if (Alignment == taCenter) b.Left = R.Left + R.Width() / 2 - w / 2;
  }
  b.Right = b.Left + w;
  if (R.Height() > h) {
    if (Layout == tlCenter) b.Top = R.Top + R.Height() / 2 - h / 2;
    else if (Layout == tlBottom) b.Top = R.Bottom - h;
  }
  b.Bottom = b.Top + h;
  return b;
}

void InitEditButtonsUnit() {
  // Calls are counted, and the measuring below is done for the first user alone.
  if (unitUsers++ > 0) return;
  FlatButtonWidth = ComputeFlatButtonWidth();
  ButtonsBitmapCache();
  if (HBITMAP bmp = LoadBitmap(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES))) {
    BITMAP info{};
    GetObjectA(bmp, sizeof info, &info);
    // The bitmap is a sheet of 4 columns and 3 rows of boxes, so a sheet of 52 x 39 gives 13 x 13.
    StdCheckBoxWidth = info.bmWidth / 4;
    StdCheckBoxHeight = info.bmHeight / 3;
    DeleteObject(bmp);
  }
}

void DoneEditButtonsUnit() {
  // A call without a matching InitEditButtonsUnit is ignored, so the count does not go below 0.
  if (unitUsers == 0 || --unitUsers > 0) return;
  FreeAndNil(faceCache);
}
