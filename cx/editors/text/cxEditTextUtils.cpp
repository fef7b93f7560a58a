/*
 * Breaks text into rows, places them in a rectangle and draws or measures them with GDI.
 * MakeTextParams turns flags and font metrics into parameters, LayoutTextRows cuts the rows,
 * PlaceTextRows gives them positions and DrawTextRows paints them; DrawTextInRect runs the whole
 * chain. The steps must run in that order with the same font selected, since widths found in one
 * are used in the next. Rows point into the caller's text instead of copying it, so that text must
 * outlive them. Lengths and offsets are in bytes, and double-byte characters are kept whole on Far
 * East systems.
 */
#include "cx/editors/text/cxEditTextUtils.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"

#include <algorithm>
#include <cstring>
#include <optional>

const char* const cxEllipsisText = "...";

namespace {

// Must equal the byte length of cxEllipsisText; InitCxEditTextUtils sets it from the text itself.
int g_ellipsisLength = 3;

constexpr char kTab = 9, kLineFeed = 10, kCarriageReturn = 13;
// The row list grows by this many entries at a time, and LayoutTextRows trims the surplus at the
// end.
constexpr int kRowsDelta = 4;

// A lead byte in the last position has no partner and counts as a single byte, so stepping by
// CharSize cannot run past Length.
bool IsLead(const char* S, int I, int Length) {
  return SysLocale.FarEast && I + 1 < Length && IsDBCSLeadByte(static_cast<unsigned char>(S[I]));
}

// The bytes of the character at I.
int CharSize(const char* S, int I, int Length) { return IsLead(S, I, Length) ? 2 : 1; }

// Widths of texts in the DC's font, plain or tab-expanded.
class TMeasure {
 public:
  TMeasure(HDC ADC, bool AExpandTabs) : dc_(ADC), tabs_(AExpandTabs), meter_(ADC) {}

  // Tabbed text goes through the tab-aware GDI call; plain text uses the meter when it is valid,
  // else GDI. The zeroed SIZE makes a failed call give 0.
  int Width(const char* S, int N) const {
    if (N <= 0) return 0;
    if (tabs_) return LOWORD(GetTabbedTextExtentA(dc_, S, N, 0, nullptr));
    if (meter_.Valid()) return meter_.Width(S, N);
    SIZE sz{};
    GetTextExtentPoint32A(dc_, S, N, &sz);
    return sz.cx;
  }
  // Asks GDI even for plain text, because the height is needed too and the meter is used here for
  // widths alone.
  TSize Extent(const char* S, int N) const {
    if (tabs_) {
      const DWORD e = GetTabbedTextExtentA(dc_, S, N, 0, nullptr);
      return TSize{LOWORD(e), HIWORD(e)};
    }
    SIZE sz{};
    GetTextExtentPoint32A(dc_, S, N, &sz);
    return TSize{sz.cx, sz.cy};
  }

 private:
  HDC dc_;
  bool tabs_;
  TAnsiTextMeter meter_;
};

bool IsJustified(const TextLayoutParams& P) {
  return P.HorzAlignment == cxtlJustify || P.HorzAlignment == cxtlJustifyAll;
}

// Breaks one row from Pos; answers the position after it and what follows it.
int BreakRow(const TMeasure& M, const char* Text, int TextLength, int Pos, int AvailWidth, bool IsLast,
             const TextLayoutParams& P, TextRow& Row) {
  const int start = Pos;
  Row = TextRow();
  Row.Text = Text + start;
  Row.StartOffset = start;
  // Justified text wraps even without WordBreak, as there would be no rows to stretch otherwise.
  const bool wrapping = !P.SingleLine && (P.WordBreak || IsJustified(P));
  const bool charBreaking = wrapping && (P.CharBreak || SysLocale.FarEast);
  // On the last row an ellipsis scan runs on through line breaks until the width is exceeded, so
  // the row comes out too wide and DrawTextRows knows to cut it.
  const bool ellipsisScan = IsLast && P.EndEllipsis && !P.WholeRows && !P.NoClip && !IsJustified(P);
  const bool measuring = wrapping || ellipsisScan || P.SingleLine;
  int length = 0;
  int width = 0;
  int lastBreak = -1;  // the row length just after the last break character
  int breaksAtLastBreak = 0;
  int i = start;
  while (i < TextLength) {
    const char c = Text[i];
    if ((c == kCarriageReturn || c == kLineFeed) && !P.SingleLine && !ellipsisScan) {
      if (P.HorzAlignment == cxtlJustify) Row.BreakCount = 0;
      break;
    }
    const int size = CharSize(Text, i, TextLength);
    if (size == 1 && (c == P.BreakChar || c == kTab)) {
      ++Row.BreakCount;
      // The break character belongs to the row it ends: in "ab cd" the space is met at length 2,
      // so the row may end at 3.
      lastBreak = length + 1;
      breaksAtLastBreak = Row.BreakCount;
    }
    if (measuring) {
      // A tab's width depends on where it stands, so expanded text is measured again from the row
      // start; plain text just adds up character widths.
      width = P.ExpandTabs ? M.Width(Text + start, length + size) : width + M.Width(Text + i, size);
      if (width > AvailWidth) {
        if (ellipsisScan || P.SingleLine) {
          // The character that overflows is kept, which leaves the row wider than the space and so
          // triggers the ellipsis or clipping when drawing.
          length += size;
        } else if (lastBreak >= 0) {
          // With characters 10 wide and 50 available, "aaa bbb" overflows at the second b (60).
          // The row goes back to length 4, "aaa ", and the next one starts at "bbb".
          length = lastBreak;
          Row.BreakCount = breaksAtLastBreak;
        } else if (charBreaking) {
          // Without this, a space narrower than one character would give an empty row, Pos would
          // not move and the loop in LayoutTextRows would not end.
          if (length == 0) length = size;  // at least one character per row
        } else {
          // A word too long for the row, with no break before it and no character breaking, runs
          // on past the edge to its next break character or line end.
          length += size;
          i += size;
          continue;
        }
        break;
      }
    }
    length += size;
    i += size;
  }
  // What separates the row from the next one is skipped from the row's uncut end.
  int next = start + length;
  if (IsJustified(P)) {
    // Trailing breaks would take a share of the stretching and leave the right edge ragged, so
    // they are cut and BreakCount goes down with them.
    while (length > 0 && (Text[start + length - 1] == P.BreakChar || Text[start + length - 1] == kTab)) {
      --length;
      if (Row.BreakCount > 0) --Row.BreakCount;
    }
  }
  Row.Length = length;
  const TSize extent = M.Extent(Row.Text, length);
  Row.Width = extent.cx;
  Row.Height = extent.cy;
  while (next < TextLength && Text[next] == P.BreakChar) ++next;
  // After any run of break characters, at most one tab and one CR, LF or CR LF pair are skipped.
  // Blank lines therefore survive: "ab\r\n\r\ncd" gives next positions 4 and 6, with an empty row
  // between the two texts.
  if (next < TextLength && Text[next] == kTab) ++next;
  bool hardBreak = false;
  if (next < TextLength && Text[next] == kCarriageReturn) {
    ++next;
    hardBreak = true;
  }
  if (next < TextLength && Text[next] == kLineFeed) ++next;
  // The last row of a paragraph is not stretched under cxtlJustify; cxtlJustifyAll keeps its count
  // and stretches it too.
  if (P.HorzAlignment == cxtlJustify && (hardBreak || next >= TextLength)) Row.BreakCount = 0;
  return next;
}

// Saves the clip region of a DC and puts it back.
class TClipSaver {
 public:
  explicit TClipSaver(HDC ADC) : dc_(ADC), rgn_(CreateRectRgn(0, 0, 0, 0)) {
    // GetClipRgn answers 1 just when the DC has a clip region. Otherwise the handle becomes null,
    // and selecting null in the destructor removes any clipping added meanwhile.
    if (GetClipRgn(dc_, rgn_) != 1) {
      DeleteObject(rgn_);
      rgn_ = nullptr;
    }
  }
  ~TClipSaver() {
    SelectClipRgn(dc_, rgn_);
    // SelectClipRgn works with a copy, so the saved region is still ours to delete.
    if (rgn_) DeleteObject(rgn_);
  }
  // A copy would delete the same region twice.
  TClipSaver(const TClipSaver&) = delete;
  TClipSaver& operator=(const TClipSaver&) = delete;

 private:
  HDC dc_;
  HRGN rgn_;
};

void TextOutRow(HDC ADC, int X, int Y, const char* S, int N, bool AExpandTabs) {
  // The last argument makes tab stops count from X, matching widths measured from the row start.
  if (AExpandTabs) TabbedTextOutA(ADC, X, Y, S, N, 0, nullptr, X);
  else TextOutA(ADC, X, Y, S, N);
}

int HorzPosition(const TRect& R, const TextLayoutParams& P, int AWidth) {
  int x = R.Left;
  // Text wider than R goes negative here: width 140 in a rectangle from 0 to 100 starts at -20
  // when centred, which NotLeftOfRect pulls back to 0. Justified rows start at the left edge.
  if (P.HorzAlignment == cxtlAlignCenter) x = R.Left + (R.Width() - AWidth) / 2;
  else if (P.HorzAlignment == cxtlAlignRight) x = R.Right - AWidth;
  if (P.NotLeftOfRect) x = std::max(x, R.Left);
  return x;
}

void InitCxEditTextUtils() { g_ellipsisLength = static_cast<int>(std::strlen(cxEllipsisText)); }

BRI_REGISTER_UNIT({8, 0}, {"cxEditTextUtils", &InitCxEditTextUtils, nullptr});

}  // namespace

// The metrics come from the font selected in the DC, so select it before the call.
TextLayoutParams MakeTextParams(HDC ADC, uint32_t AFlags) {
  TextLayoutParams p;
  TEXTMETRICA tm{};
  GetTextMetricsA(ADC, &tm);
  p.FontHeight = tm.tmHeight;
  p.ExternalLeading = (AFlags & cxtlExternalLeading) ? tm.tmExternalLeading : 0;
  p.RowHeight = p.FontHeight + p.ExternalLeading;
  // Measured just when asked for; without the flag EllipsisWidth keeps its initial value.
  if (AFlags & cxtlEndEllipsis) {
    SIZE sz{};
    GetTextExtentPoint32A(ADC, cxEllipsisText, g_ellipsisLength, &sz);
    p.EllipsisWidth = sz.cx;
  }
  // A font that reports no break character is treated as breaking at spaces.
  p.BreakChar = tm.tmBreakChar ? static_cast<char>(tm.tmBreakChar) : ' ';
  p.HorzAlignment = static_cast<int>(AFlags & cxtlHorzMask);
  p.VertAlignment = static_cast<int>(AFlags & cxtlVertMask);
  p.NotLeftOfRect = AFlags & cxtlNotLeftOfRect;
  p.NotAboveRect = AFlags & cxtlNotAboveRect;
  p.WordBreak = AFlags & cxtlWordBreak;
  p.SingleLine = AFlags & cxtlSingleLine;
  p.ExpandTabs = AFlags & cxtlExpandTabs;
  p.EndEllipsis = AFlags & cxtlEndEllipsis;
  p.WholeRows = AFlags & cxtlWholeRows;
  p.NoClip = AFlags & cxtlNoClip;
  p.CharBreak = AFlags & cxtlCharBreak;
  p.CalcRect = AFlags & cxtlCalcRect;
  p.CalcRowCount = AFlags & cxtlCalcRowCount;
  p.MaxCharWidth = tm.tmMaxCharWidth;
  return p;
}

TextLayoutParams MakeTextParamsForCanvas(TCanvas* ACanvas, uint32_t AFlags) {
  // Asking for the handle makes it and selects the canvas font.
  return MakeTextParams(ACanvas->Handle(), AFlags);
}

// Answers false when AMaxRowCount stopped the layout with text left over. Rows cut off by the
// height of R do not count as a failure, and measuring or single-line layouts answer true.
bool LayoutTextRows(HDC ADC, const char* AText, int ATextLength, const TRect& R, int AMaxRowCount, int& ARowCount,
                    TcxTextRows& ARows, const TextLayoutParams& AParams) {
  ARowCount = 0;
  ARows.clear();
  const TMeasure m(ADC, AParams.ExpandTabs);
  // Measuring a single line needs no break scan: the whole text becomes one row, whatever the
  // width of R.
  if (AParams.CalcRect && AParams.SingleLine) {
    TextRow row;
    row.Text = AText;
    row.Length = ATextLength;
    const TSize e = m.Extent(AText, ATextLength);
    row.Width = e.cx;
    row.Height = e.cy;
    ARows.push_back(row);
    ARowCount = 1;
    return true;
  }
  int pos = 0;
  int height = 0;
  bool last = false;
  while (pos < ATextLength && !last) {
    // An AMaxRowCount of zero or less means no limit.
    if (AMaxRowCount > 0 && ARowCount >= AMaxRowCount) break;
    height += AParams.RowHeight;
    // Decides whether this row ends the layout. Measuring and text not aligned to the top stop by
    // row count alone, while top-aligned text also stops at the height of R. With rows of 16 in a
    // height of 40, WholeRows stops after two (32 + 16 > 40); otherwise the third, which crosses
    // the bottom, is the last.
    if (AParams.SingleLine) last = true;
    else if (AParams.VertAlignment != cxtlAlignTop || AParams.CalcRect)
      last = AMaxRowCount > 0 && ARowCount + 1 >= AMaxRowCount;
    else if (AParams.WholeRows && !AParams.NoClip) last = height + AParams.RowHeight > R.Height();
    else last = height > R.Height();
    // The list must grow before BreakRow gets its reference, because a resize can move the rows.
    if (ARowCount == static_cast<int>(ARows.size())) ARows.resize(ARows.size() + kRowsDelta);
    pos = BreakRow(m, AText, ATextLength, pos, R.Width(), last, AParams, ARows[ARowCount]);
    ++ARowCount;
  }
  ARows.resize(ARowCount);
  if (AParams.CalcRect || AParams.SingleLine) return true;
  return !(AMaxRowCount > 0 && ARowCount >= AMaxRowCount && pos < ATextLength);
}

bool LayoutTextRowsOnCanvas(TCanvas* ACanvas, const char* AText, int ATextLength, const TRect& R, int AMaxRowCount,
                            int& ARowCount, TcxTextRows& ARows, const TextLayoutParams& AParams) {
  return LayoutTextRows(ACanvas->Handle(), AText, ATextLength, R, AMaxRowCount, ARowCount, ARows, AParams);
}

void PlaceTextRows(HDC /*ADC*/, const TRect& R, const TextLayoutParams& AParams, int ARowCount, TcxTextRows& ARows) {
  ARowCount = std::min(ARowCount, static_cast<int>(ARows.size()));
  if (ARowCount <= 0) return;
  int step = AParams.RowHeight;
  int extra = 0;  // gaps of distributed rows that get one more pixel
  int y0 = R.Top;
  switch (AParams.VertAlignment) {
    case cxtlAlignVCenter: y0 = R.Top + (R.Height() - ARowCount * step) / 2; break;
    // The leading below the last row is not counted, so its font height ends exactly at R.Bottom.
    case cxtlAlignBottom: y0 = R.Bottom - ARowCount * step + AParams.ExternalLeading; break;
    case cxtlDistributeRows:
      if (ARowCount > 1) {
        const int free = R.Height() - AParams.FontHeight;
        // Rows are spread just when that opens them beyond the font height; otherwise they keep
        // the normal step from the top. Four rows of font height 16 in 102 leave 86 free: step 28,
        // extra 2, offsets 0, 29, 58 and 86, and 86 + 16 = 102.
        if (free > AParams.FontHeight * (ARowCount - 1)) {
          step = free / (ARowCount - 1);
          extra = free % (ARowCount - 1);
        }
      }
      break;
    default: break;
  }
  // A centred or bottom-aligned block taller than R would start above it; this lets the excess run
  // out at the bottom instead.
  if (AParams.NotAboveRect) y0 = std::max(y0, R.Top);
  for (int i = 0; i < ARowCount; ++i) {
    TextRow& row = ARows[i];
    row.Y = y0 + i * step + std::min(i, extra);
    row.X = HorzPosition(R, AParams, row.Width);
  }
}

// Needs rows already placed by PlaceTextRows. A row shortened for an ellipsis is changed in ARows
// itself, so the caller sees the cut length and width afterwards.
void DrawTextRows(HDC ADC, const TRect& R, const TextLayoutParams& AParams, bool AForceEllipsis, TColor ASelTextColor,
                  TColor ASelBkColor, int ASelLength, int ASelStart, int ARowCount, TcxTextRows& ARows) {
  ARowCount = std::min(ARowCount, static_cast<int>(ARows.size()));
  const int oldMode = SetBkMode(ADC, TRANSPARENT);
  const TMeasure m(ADC, AParams.ExpandTabs);
  for (int i = 0; i < ARowCount; ++i) {
    TextRow& row = ARows[i];
    const bool lastRow = i == ARowCount - 1;
    const TRect band(R.Left, row.Y, R.Right, row.Y + AParams.RowHeight);
    // An empty last row can still need an ellipsis, when text after it was left out.
    if (row.Length == 0) {
      if (lastRow && AForceEllipsis && AParams.EndEllipsis) {
        TClipSaver clip(ADC);
        if (!AParams.NoClip) IntersectClipRect(ADC, band.Left, band.Top, band.Right, band.Bottom);
        TextOutA(ADC, R.Left, row.Y, cxEllipsisText, g_ellipsisLength);
      }
      continue;
    }
    const bool ellipsis = AParams.EndEllipsis && lastRow && (AForceEllipsis || row.Width > R.Width());
    // A row cut for an ellipsis is not stretched, and a zero BreakCount marks rows that must keep
    // their natural width.
    const bool justify = IsJustified(AParams) && !ellipsis && row.BreakCount > 0 && R.Width() > row.Width;
    if (justify) SetTextJustification(ADC, R.Width() - row.Width, row.BreakCount);
    std::optional<TClipSaver> clip;
    if (!AParams.NoClip && (row.Width > R.Width() || band.Top < R.Top || band.Bottom > R.Bottom)) {
      clip.emplace(ADC);
      TRect r;
      IntersectRect(r, band, R);
      IntersectClipRect(ADC, r.Left, r.Top, r.Right, r.Bottom);
    }
    if (ellipsis) {
      // The characters that fit before "...", whole double-byte characters, at least one.
      const int avail = std::max(0, R.Width() - AParams.EllipsisWidth);
      // With characters 10 wide, R 60 wide and an ellipsis of 15, 45 is available: four characters
      // take 40 and a fifth would make 50, so fit ends at 4.
      int fit = 0;
      while (fit < row.Length) {
        const int size = CharSize(row.Text, fit, row.Length);
        if (fit > 0 && m.Width(row.Text, fit + size) > avail) break;
        fit += size;
        // Reached with the first character when even that is too wide; it is kept all the same.
        if (m.Width(row.Text, fit) > avail) break;
      }
      row.Length = fit;
      const TSize e = m.Extent(row.Text, fit);
      row.Width = e.cx;
      row.Height = e.cy;
      // The cut row and its "..." are aligned as one text; placed by the uncut width,
      // a centred or right-aligned row would have its ellipsis drawn over it.
      if (AParams.HorzAlignment == cxtlAlignCenter || AParams.HorzAlignment == cxtlAlignRight)
        row.X = HorzPosition(R, AParams, row.Width + AParams.EllipsisWidth);
    }
    TextOutRow(ADC, row.X, row.Y, row.Text, row.Length, AParams.ExpandTabs);
    // The selection: the part of the row inside it, drawn again over its background.
    const int selEnd = ASelStart + ASelLength;
    // Taken after any ellipsis cut, so the selection covers just the characters that are still
    // shown.
    const int rowEnd = row.StartOffset + row.Length;
    // Both ranges exclude their end. For a row at offset 10 with length 5 and a selection of 10
    // from 12, from is 2 and to is 5.
    if (ASelLength > 0 && ASelStart < rowEnd && selEnd > row.StartOffset) {
      const int from = std::max(ASelStart, row.StartOffset) - row.StartOffset;
      const int to = std::min(selEnd, rowEnd) - row.StartOffset;
      const int left = row.X + m.Width(row.Text, from);
      const TRect sel(left, band.Top, left + m.Width(row.Text + from, to - from), band.Bottom);
      if (!IsRectEmpty(sel)) {
        // The entire row is drawn again under a clip, not just the selected piece, so the
        // characters land exactly where the first pass put them.
        TClipSaver selClip(ADC);
        IntersectClipRect(ADC, sel.Left, sel.Top, sel.Right, sel.Bottom);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(ASelBkColor)));
        FillRect(ADC, &sel, brush);
        DeleteObject(brush);
        const COLORREF oldColor = SetTextColor(ADC, static_cast<COLORREF>(ColorToRGB(ASelTextColor)));
        TextOutRow(ADC, row.X, row.Y, row.Text, row.Length, AParams.ExpandTabs);
        SetTextColor(ADC, oldColor);
      }
    }
    if (ellipsis) {
      // Centred and right-aligned rows were placed with their ellipsis as one text, so it follows
      // the row's own X; the others start from the left edge.
      const int x = (AParams.HorzAlignment == cxtlAlignCenter || AParams.HorzAlignment == cxtlAlignRight)
                        ? row.X + row.Width
                        : R.Left + row.Width;
      if (x < band.Right) {
        std::optional<TClipSaver> ellipsisClip;
        if (!AParams.NoClip && x + AParams.EllipsisWidth > band.Right) {
          ellipsisClip.emplace(ADC);
          IntersectClipRect(ADC, band.Left, band.Top, band.Right, band.Bottom);
        }
        TextOutA(ADC, x, row.Y, cxEllipsisText, g_ellipsisLength);
      }
    }
    clip.reset();
    // The stretching stays in force in the DC, so it must be cleared before other text is drawn.
    if (justify) SetTextJustification(ADC, 0, 0);
  }
  SetBkMode(ADC, oldMode);
}

int MaxTextRowWidth(const TcxTextRows& ARows, int ACount) {
  ACount = std::min(ACount, static_cast<int>(ARows.size()));
  int result = 0;
  for (int i = 0; i < ACount; ++i) result = std::max(result, ARows[i].Width);
  return result;
}

// Measures or draws, depending on CalcRect; R is changed just when measuring. Answers the text
// height, or the row count when CalcRowCount is set.
int DrawTextInRect(HDC ADC, const AnsiString& AText, TRect& R, uint32_t AFlags, int ASelStart, int ASelLength,
                   TColor ASelBkColor, TColor ASelTextColor, int AMaxRowCount, int ALeftIndent, int ARightIndent) {
  if (AText.empty()) return 0;
  const TextLayoutParams p = MakeTextParams(ADC, AFlags);
  TRect textRect(R.Left + ALeftIndent, R.Top, R.Right - ARightIndent, R.Bottom);
  const int length = static_cast<int>(AText.size());
  const char* text = AText.data();
  TcxTextRows rows;
  int rowCount = 0;
  // Measuring needs a width alone, as the height is what it finds out; drawing needs a rectangle
  // with both.
  const bool usable = p.CalcRect ? textRect.Width() > 0 : !IsRectEmpty(textRect);
  if (usable) {
    const bool whole = LayoutTextRows(ADC, text, length, textRect, AMaxRowCount, rowCount, rows, p);
    if (p.CalcRect) {
      if (AMaxRowCount > 0) rowCount = std::min(rowCount, AMaxRowCount);
      textRect.Right = textRect.Left + MaxTextRowWidth(rows, rowCount);
      // The rectangle has shrunk to the widest row, so the rows are laid out again to fit the
      // width that will be reported.
      if (!p.SingleLine) LayoutTextRows(ADC, text, length, textRect, AMaxRowCount, rowCount, rows, p);
      PlaceTextRows(ADC, textRect, p, rowCount, rows);
      if (rowCount > 0) textRect.Bottom = rows[rowCount - 1].Y + p.FontHeight;
      // The indents were taken off before the layout and are put back, so R covers text and
      // margins.
      R = TRect(textRect.Left - ALeftIndent, textRect.Top, textRect.Right + ARightIndent, textRect.Bottom);
    } else {
      bool forceEllipsis = false;
      if (AMaxRowCount > 0 && rowCount >= AMaxRowCount) {
        rowCount = AMaxRowCount;
        // A row limit that leaves text over can end on a row that fits its width, which would show
        // no ellipsis by itself.
        forceEllipsis = !whole && p.EndEllipsis && p.WholeRows && !p.SingleLine;
      }
      PlaceTextRows(ADC, textRect, p, rowCount, rows);
      // A start outside the text drops the selection, and one running past the end is shortened:
      // start 7 and length 5 in 10 bytes leaves 3.
      if (ASelStart < 0 || ASelStart > length) ASelLength = 0;
      else ASelLength = std::min(ASelLength, length - ASelStart);
      DrawTextRows(ADC, textRect, p, forceEllipsis, ASelTextColor, ASelBkColor, ASelLength, ASelStart, rowCount, rows);
    }
  }
  // Reaches from the top of the text rectangle to the bottom of the last row, so the offset of
  // centred or bottom-aligned text is included.
  const int height = rowCount > 0 ? rows[rowCount - 1].Y + p.FontHeight - textRect.Top : 0;
  if (p.CalcRowCount || height == 0) return rowCount;
  return height;
}

int DrawTextInRectOnCanvas(TCanvas* ACanvas, const AnsiString& AText, TRect& R, uint32_t AFlags, int ASelStart,
                           int ASelLength, TColor ASelBkColor, TColor ASelTextColor, int AMaxRowCount, int ALeftIndent,
                           int ARightIndent) {
  return DrawTextInRect(ACanvas->Handle(), AText, R, AFlags, ASelStart, ASelLength, ASelBkColor, ASelTextColor,
                        AMaxRowCount, ALeftIndent, ARightIndent);
}

// The selection length is 0, so the two colours passed on are never used for drawing.
int DrawTextInRectDefaultColor(TCanvas* ACanvas, const AnsiString& AText, TRect& R, uint32_t AFlags, int AMaxRowCount,
                               int ALeftIndent, int ARightIndent) {
  return DrawTextInRectOnCanvas(ACanvas, AText, R, AFlags, 0, 0, ACanvas->Font()->Color(), clBlack, AMaxRowCount,
                                ALeftIndent, ARightIndent);
}
