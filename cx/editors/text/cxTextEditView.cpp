// How a text editor's value becomes its painted state: the display text, the text
// rectangle and layout flags, the measured content size, the selection colours, and the
// drawing of the text where the inner edit does not show it.
#include "cx/editors/text/cxEditUtils.h"
#include "cx/editors/text/cxTextEdit.h"

#include "cx/base/dxThemeManager.h"
#include "platform/core/sysutils.h"

namespace {

// The text offsets inside the client rectangle by in-place state and alignment.
constexpr int kTextMargins[2][3][4] = {
    {{1, 1, 1, 3}, {1, 1, 2, 3}, {1, 1, 1, 3}},  // standalone: left, right, centre
    {{1, 1, 1, 1}, {1, 1, 2, 1}, {1, 1, 1, 1}},  // in-place
};

// An alignment other than right or centre falls to the left flag, so callers get a usable value
// for every input.
uint32_t HorzTextFlag(TAlignment AAlignment) {
  switch (AAlignment) {
    case taRightJustify: return cxtlAlignRight;
    case taCenter: return cxtlAlignCenter;
    default: return cxtlAlignLeft;
  }
}

uint32_t VertTextFlag(TcxEditVertAlignment AAlignment) {
  switch (AAlignment) {
    case taBottomJustify: return cxtlAlignBottom;
    case taVCenter: return cxtlAlignVCenter;
    default: return cxtlAlignTop;
  }
}

// The colour is resolved with ColorToRGB first, because inverting the bits of a system colour
// index would give nonsense. The mask keeps the low 24 bits: white, 0xFFFFFF, gives 0.
TColor InverseRGB(TColor AColor) { return static_cast<TColor>(~ColorToRGB(AColor) & 0xFFFFFF); }

// The height of one row of text in the canvas's font.
int RowHeightOf(TcxCanvas* ACanvas) { return ACanvas->GetTextHeight("Zg"); }

}  // namespace

// ---------------------------------------------------------------------------------
// TcxCustomTextEditViewData

TcxCustomTextEditViewData::TcxCustomTextEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                                     bool AInPlace)
    : TcxCustomEditViewData(As<TcxCustomTextEditProperties>(AProperties), AStyle, AInPlace) {}

// The base call comes first. The provider check is made once here and cached, and
// EditValueToDisplayText chooses its path from the cached flag, so a change in the properties
// shows only after this runs again.
void TcxCustomTextEditViewData::InitFromProperties() {
  TcxCustomEditViewData::InitFromProperties();
  IsValueFormattedByProvider = GetProperties()->IsDisplayFormatFromProvider(false);
}

void TcxCustomTextEditViewData::EditValueToDisplayText(const Variant& AEditValue, AnsiString& AText) {
  if (IsValueFormattedByProvider) AText = GetProperties()->TransformDisplayText(VarToStr(AEditValue));
  else AText = GetProperties()->GetDisplayTextFocused(AEditValue, false);
}

void TcxCustomTextEditViewData::GetDisplayTextForValue(const Variant& AValue, TcxCustomTextEditViewInfo* AViewInfo) {
  AViewInfo->Text = GetProperties()->TransformDisplayText(VarToStr(AValue));
}

// The text and the selection range are set together, since the range is counted in the characters
// of this text. A view info of another type is left untouched. AdjustTextHeight considers wrapping
// only when Text is filled, so the text has to be in place before Calculate for its flags to suit
// it.
void TcxCustomTextEditViewData::PrepareDisplayText(TcxCanvas* /*ACanvas*/, const Variant& ADisplayValue,
                                                   TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  if (!vi) return;
  GetDisplayTextForValue(ADisplayValue, vi);
  CalculateSelection(vi);
}

// With no editor attached the answer is false, and DrawTextEditViewInfo then paints the text
// itself.
bool TcxCustomTextEditViewData::IsLeftAlignedOnEditing() { return Edit && Edit->IsLeftAlignedOnEditing(); }

// Standalone editors in these two modes get one extra pixel beside the text. AdjustTextRect, which
// places the text, and DrawEditTextRows, which measures it, both ask here, so that the two stay in
// step.
bool TcxCustomTextEditViewData::HasFrameOffset() {
  const TcxTextEditingMode mode = EditingMode();
  return !InPlace && (mode == temFixedList || mode == temNoEdit);
}

// AlignHorz indexes the table directly, so the table's rows must keep the order of the
// enumeration. A standalone, left and top aligned editor starts from 1, 1, 1, 3; with the frame
// offset it ends at left 2, top 2, right 1, bottom 4.
void TcxCustomTextEditViewData::AdjustTextRect(TRect& AMargins) {
  const int* m = kTextMargins[InPlace ? 1 : 0][AlignHorz];
  AMargins = TRect(m[0], m[1], m[2], m[3]);
  if (HasFrameOffset()) {
    ++AMargins.Left;
    if (AlignVert == taTopJustify) {
      ++AMargins.Top;
      ++AMargins.Bottom;
    }
  }
}

// This is the single-line starting point. AdjustTextHeight and DrawEditTextRows take
// cxtlSingleLine out again where the text has to wrap.
uint32_t TcxCustomTextEditViewData::GetDrawTextFlags() {
  return HorzTextFlag(AlignHorz) | VertTextFlag(AlignVert) | cxtlSingleLine | cxtlNotAboveRect | cxtlNotLeftOfRect;
}

void TcxCustomTextEditViewData::GetEditClientExtent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo,
                                                    TRect& AExtent) {
  TcxCustomEditViewData::GetEditClientExtent(ACanvas, AViewInfo, AExtent);
  // The extra pixel at the right is for the themed standalone edit; DrawEditTextRows leaves out
  // its own extra pixel under the same theme test.
  if (!InPlace && Hook27() && IsThemeAvailable(NativeStyle, tokEdit)) ++AExtent.Right;
}

// The base call has to run first, because the text rectangle is cut from the ClientRect it leaves
// behind. AdjustTextHeight runs last, as it reads the finished TextRect.
void TcxCustomTextEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  if (!vi) return;
  vi->DrawSelectionBar = false;
  vi->EditingStyle = EditingMode();
  vi->IsInnerEditVisible = IsLeftAlignedOnEditing();
  vi->HasPopupWindow = Edit && Edit->HasPopupWindow();
  TRect margins;
  AdjustTextRect(margins);
  vi->TextRect = vi->ClientRect;
  DeflateRectByMargins(vi->TextRect, margins);
  vi->MaxLineCount = MaxLineCount;
  vi->PaintOptions = InplaceParamsFlags;
  // Rows cached for the former bounds, text or flags are dropped here; the next PrepareTextOutData
  // lays them out again. Without this the old layout would go on being painted.
  vi->TextOutData.Initialized = false;
  AdjustTextHeight(ACanvas, vi);
}

// Decides whether a single-line editor may wrap its text, and stores the final flags for painting.
// Wrapping needs both the feature bit and the in-place bit of value 2, and a text that takes more
// than one row at the available width.
void TcxCustomTextEditViewData::AdjustTextHeight(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) {
  uint32_t flags = GetDrawTextFlags();
  TcxCustomTextEditProperties* properties = GetProperties();
  if (!properties->IsMultiLine() && (properties->GetFeatureFlags() & 2) && (InplaceParamsFlags & 2) &&
      !AViewInfo->Text.empty()) {
    if (AViewInfo->Font) ACanvas->SetFont(AViewInfo->Font);
    TRect margins;
    AdjustTextRect(margins);
    // Adding the margins back to the text rectangle restores the client width, from which the
    // button and content margins are then taken. In a narrow cell the result can be zero or
    // negative, hence the lower bound of 1 on the measuring rectangle.
    int width = AViewInfo->TextRect.Width() + margins.Left + margins.Right - GetEditButtonMetrics(this).cx -
                ContentMargins.Left - ContentMargins.Right;
    if (AlignHorz == taRightJustify) ++width;
    TRect r(0, 0, std::max(width, 1), 0);
    // The counting and measuring flags go into this local copy only. They must not reach
    // DrawTextFlags, which is used for painting.
    const uint32_t layout = (flags & ~cxtlSingleLine) | cxtlWordBreak | cxtlWholeRows | cxtlCalcRowCount | cxtlCalcRect;
    const int rows = DrawTextInRect(ACanvas->Handle(), AViewInfo->Text, r, layout);
    if (rows > 1) {
      flags = (flags & ~cxtlSingleLine) | cxtlWordBreak | cxtlWholeRows;
      // A block taller than the rectangle gives up its vertical alignment: three rows of 13 make
      // 39, which does not fit a height of 30, so the vertical bits are cleared.
      if (rows * RowHeightOf(ACanvas) > AViewInfo->TextRect.Height()) flags &= ~cxtlVertMask;
    }
  }
  // The ellipsis is added after the wrapping decision, so it applies to single-line and wrapped
  // text alike.
  if (InplaceParamsFlags & 4) flags |= cxtlEndEllipsis;
  AViewInfo->DrawTextFlags = flags;
}

// Measures the text and paints nothing for the caller. A negative AWidthLimit asks for the natural
// width; otherwise the width is given and the height follows from the wrapped rows. For example, a
// limit of 100 in place leaves 98 for the text; three rows of height 13 with a maximum of two give
// 100 by 26, before the button metrics are added to the height.
void TcxCustomTextEditViewData::DrawEditTextRows(TcxCanvas* ACanvas, const AnsiString& AText, TSize& ASize,
                                                 bool AAddButtonWidth, int AMaxLineCount, int AWidthLimit,
                                                 uint32_t AFlags) {
  ACanvas->SetFont(Style->GetResolvedFont());
  const int rowHeight = RowHeightOf(ACanvas);
  const TSize metrics = GetEditButtonMetrics(this);
  const bool zeroHeightAllowed = (InplaceParamsFlags & 1) != 0;
  if (AWidthLimit < 0) {
    if (AFlags & cxtlSingleLine) {
      ASize = TSize{ACanvas->GetTextWidth(AText), rowHeight};
    } else {
      TRect r(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
      TcxTextRows rows;
      int rowCount = 0;
      const TextLayoutParams params = MakeTextParams(ACanvas->Handle(), AFlags | cxtlCalcRect);
      if (!AText.empty())
        LayoutTextRows(ACanvas->Handle(), AText.data(), static_cast<int>(AText.size()), r, AMaxLineCount, rowCount,
                       rows, params);
      if (AMaxLineCount > 0) rowCount = std::min(rowCount, AMaxLineCount);
      ASize = TSize{MaxTextRowWidth(rows, rowCount), rowHeight};
    }
    // Under the edit theme the pixel is not added, since GetEditClientExtent already widens a
    // standalone editor by one there.
    if (HasFrameOffset() && !(Hook27() && IsThemeAvailable(NativeStyle, tokEdit))) ++ASize.cx;
    if (AAddButtonWidth) ASize.cx += metrics.cx;
  } else {
    // The limit covers the whole content, so the pixels beside the text come off before wrapping.
    // A limit of 2 in place leaves nothing, and the result is then zero width with the height of
    // one row, or no height for an empty text where that is allowed.
    int available = AWidthLimit;
    if (InPlace) available -= 2;
    else if (HasFrameOffset()) available -= 1;
    if (available > 0) {
      ASize.cx = AWidthLimit;
      if (AText.empty()) {
        ASize.cy = zeroHeightAllowed ? 0 : rowHeight;
      } else {
        TRect r(0, 0, available, 0x3FFFFFFF);
        const uint32_t flags = ((AFlags & ~(cxtlSingleLine | cxtlVertMask)) | cxtlWordBreak | cxtlWholeRows |
                                cxtlCalcRowCount | cxtlCalcRect);
        int rows =
            DrawTextInRect(ACanvas->Handle(), AText, r, flags, 0, 0, clHighlight, clHighlightText, AMaxLineCount);
        if (AMaxLineCount > 0) rows = std::min(rows, AMaxLineCount);
        // At least one row is counted, so a text that is not empty keeps a visible height even if
        // the layout returns no rows.
        ASize.cy = std::max(rows, 1) * rowHeight;
      }
    } else {
      ASize.cx = 0;
      ASize.cy = AText.empty() && zeroHeightAllowed ? 0 : rowHeight;
    }
  }
  // A height of zero stays zero: adding the metrics would undo the collapse of an empty value.
  if (ASize.cy > 0) ASize.cy += metrics.cy;
}

// ASize is both input and output. A positive cx on entry is the width to wrap within; zero or less
// is turned into -1, which asks for the natural width.
void TcxCustomTextEditViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize) {
  AnsiString text;
  EditValueToDisplayText(AEditValue, text);
  const int widthLimit = ASize.cx > 0 ? ASize.cx : -1;
  DrawEditTextRows(ACanvas, text, ASize, true, MaxLineCount, widthLimit, GetDrawTextFlags());
}

// The range is copied even when it is empty, so that an old selection does not survive, while the
// colours are left alone because nothing will be drawn with them. If just one search colour is
// set, the other becomes its inverse, which keeps the two apart.
void TcxCustomTextEditViewData::CalculateSelection(TcxCustomTextEditViewInfo* AViewInfo) {
  AViewInfo->SelStart = SearchStart;
  AViewInfo->SelLength = SearchLength;
  if (SearchLength <= 0) return;
  TColor back = SearchColor, text = SearchTextColor;
  if (back == clDefault) {
    if (text != clDefault) {
      // When both colours are default the highlight pair is used, except on an editor whose own
      // colour is clHighlight: the selection would vanish there, so it becomes white on black.
      back = InverseRGB(text);
    } else if (Style->Color() == clHighlight) {
      back = static_cast<TColor>(0);
      text = clWhite;
    } else {
      back = clHighlight;
      text = clHighlightText;
    }
  } else if (text == clDefault) {
    text = InverseRGB(back);
  }
  AViewInfo->SelBackgroundColor = back;
  AViewInfo->SelTextColor = text;
}

// ---------------------------------------------------------------------------------
// TcxCustomTextEditViewInfo

void TcxCustomTextEditViewInfo::DrawContent(TcxCanvas* ACanvas) { DrawTextEditViewInfo(ACanvas, this); }

// Row positions are absolute, so a cached layout is shifted along with the rectangle instead of
// being measured again. If nothing is cached yet, moving TextRect is enough, as PrepareTextOutData
// copies it later.
void TcxCustomTextEditViewInfo::MoveRects(int DX, int DY) {
  TcxCustomEditViewInfo::MoveRects(DX, DY);
  OffsetRect(TextRect, DX, DY);
  if (!TextOutData.Initialized) return;
  OffsetRect(TextOutData.TextRect, DX, DY);
  for (TextRow& row : TextOutData.TextRows) {
    row.X += DX;
    row.Y += DY;
  }
}

// Builds the row layout on first use and keeps it until Calculate resets it. The font to draw with
// must already be selected into the canvas, because the rows are measured through its handle.
void TcxCustomTextEditViewInfo::PrepareTextOutData(TcxCanvas* ACanvas) {
  TcxTextOutData& d = TextOutData;
  if (d.Initialized) return;
  // Set before the empty checks, so an empty text or rectangle also counts as prepared. RowCount
  // stays 0 in that case, and DrawEditText stops on it.
  d.Initialized = true;
  HDC dc = ACanvas->Handle();
  d.TextParams = MakeTextParams(dc, DrawTextFlags);
  d.TextRect = TextRect;
  d.TextRows.clear();
  d.RowCount = 0;
  d.ForceEndEllipsis = false;
  if (IsRectEmpty(d.TextRect) || Text.empty()) return;
  const bool whole = LayoutTextRows(dc, Text.data(), static_cast<int>(Text.size()), d.TextRect, MaxLineCount,
                                    d.RowCount, d.TextRows, d.TextParams);
  // The row count is cut to the limit before the rows are placed, so that alignment works on the
  // rows shown. The ellipsis is forced only for wrapped whole rows where the layout did not take
  // in all the text.
  if (MaxLineCount > 0 && d.RowCount >= MaxLineCount) {
    d.RowCount = MaxLineCount;
    d.ForceEndEllipsis = !whole && (DrawTextFlags & cxtlEndEllipsis) && (DrawTextFlags & cxtlWholeRows) &&
                         !(DrawTextFlags & cxtlSingleLine);
  }
  PlaceTextRows(dc, d.TextRect, d.TextParams, d.RowCount, d.TextRows);
  const int length = static_cast<int>(Text.size());
  d.SelStart = SelStart;
  d.SelLength = SelLength;
  // The selection is clipped to the text: with five characters, start 3 and length 10 become
  // length 2, and a start of -1 or 6 selects nothing.
  if (d.SelStart < 0 || d.SelStart > length) d.SelLength = 0;
  else d.SelLength = std::min(d.SelLength, length - d.SelStart);
  d.SelBkColor = SelBackgroundColor;
  d.SelTextColor = SelTextColor;
}

void TcxCustomTextEditViewInfo::DrawEditText(TcxCanvas* ACanvas) {
  if (Text.empty()) return;
  if (Font) ACanvas->SetFont(Font);
  PrepareCanvasFont(ACanvas->Canvas());
  ACanvas->Font()->SetColor(DrawSelectionBar ? clHighlightText : TextColor);
  HDC dc = ACanvas->Handle();
  // The rows are measured in the font they are drawn in.
  ACanvas->Canvas()->Refresh();
  // The colour is set on the device context itself, because DrawTextRows receives the handle and
  // not the canvas.
  SetTextColor(dc, ColorToRGB(ACanvas->Font()->Color()));
  PrepareTextOutData(ACanvas);
  TcxTextOutData& d = TextOutData;
  if (d.RowCount == 0) return;
  // The background or selection bar is already painted and has to show between the glyphs.
  SetBkMode(dc, TRANSPARENT);
  DrawTextRows(dc, d.TextRect, d.TextParams, d.ForceEndEllipsis, d.SelTextColor, d.SelBkColor, d.SelLength, d.SelStart,
               d.RowCount, d.TextRows);
}

// Lays the text out afresh, without the ellipsis and without a row limit, so that the cached rows,
// which may already be cut, are not what is tested. A point outside the visible part of the text
// rectangle gives false.
bool TcxCustomTextEditViewInfo::IsTextTruncated(TcxCanvas* ACanvas, const TPoint& P, const TRect* AClip,
                                                TRect& ATextRect, bool& AIsMultiLine) {
  TRect area = TextRect;
  if (AClip && !IntersectRect(area, area, *AClip)) return false;
  if (!PtInRect(area, P) || Text.empty()) return false;
  if (Font) ACanvas->SetFont(Font);
  HDC dc = ACanvas->Handle();
  const uint32_t flags = DrawTextFlags & ~cxtlEndEllipsis;
  TextLayoutParams params = MakeTextParams(dc, flags);
  TcxTextRows rows;
  int rowCount = 0;
  TRect r = TextRect;
  r.Bottom = 0x3FFFFFFF;
  LayoutTextRows(dc, Text.data(), static_cast<int>(Text.size()), r, 0, rowCount, rows, params);
  PlaceTextRows(dc, r, params, rowCount, rows);
  bool truncated = false;
  for (int i = 0; i < rowCount && !truncated; ++i) {
    const TextRow& row = rows[i];
    if (row.Width > TextRect.Width() || row.Y + params.FontHeight > area.Bottom || row.X < area.Left ||
        row.X + row.Width > area.Right)
      truncated = true;
  }
  if (!truncated) return false;
  // The output arguments are written only when the text is truncated; on false the caller's values
  // stand. The rectangle is moved by the editor's own Left and Top.
  ATextRect = TextRect;
  OffsetRect(ATextRect, Left, Top);
  AIsMultiLine = !(flags & cxtlSingleLine);
  return true;
}

int TcxCustomTextEditViewInfo::GetPartHitInfo(const TPoint& /*P*/) { return 0; }

// The flag and the text are cleared first, so they are defined on a false result too; ATextRect is
// not.
bool TcxCustomTextEditViewInfo::NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                                             AnsiString& AText, int /*AMaxLineCount*/) {
  AIsMultiLine = false;
  AText.clear();
  if (!IsTextTruncated(ACanvas, P, nullptr, ATextRect, AIsMultiLine)) return false;
  AText = Text;
  return true;
}

// Paints from back to front: background and border, inner band, selection bar, text, focus
// rectangle. The background fill is left out for a transparent editor, and also under a selection
// bar, which covers the area itself.
void DrawTextEditViewInfo(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) {
  TcxCustomTextEditViewInfo* vi = AViewInfo;
  const bool fixedOrNoEdit = vi->EditingStyle == temFixedList || vi->EditingStyle == temNoEdit;
  const int focusMode = vi->IsOwnerDrawing ? (fixedOrNoEdit ? 2 : 1) : 0;
  DrawEditBackgroundAndBorder(ACanvas, vi, !(vi->Transparent || vi->DrawSelectionBar), focusMode);
  TRect r = vi->ClientRect;
  if (!vi->InPlace) {
    if (!vi->NativeStyle && !vi->Transparent && vi->EditingStyle != temNoEdit)
      ACanvas->FillFrameBands(r, vi->BackgroundColor, 1);
    // The rectangle shrinks whether or not the band was painted, so the item, the selection bar
    // and the focus rectangle keep the same place in either case.
    InflateRect(r, -1, -1);
  }
  // An owner-draw handler replaces both the bar and the text, but the focus rectangle below may
  // still be drawn over its result.
  if (vi->IsOwnerDrawing && vi->OnDrawItem) {
    vi->OnDrawItem(ACanvas, r);
  } else {
    if (vi->DrawSelectionBar) {
      ACanvas->SetBrushColor(clHighlight);
      ACanvas->Canvas()->FillRect(r);
    }
    // While the inner edit is visible it shows the text, and painting it here as well would double
    // it.
    if (!vi->IsInnerEditVisible) vi->DrawEditText(ACanvas);
  }
  if (vi->Focused && !vi->InPlace && !vi->HasPopupWindow && !vi->IsInnerEditVisible) {
    HDC dc = ACanvas->Handle();
    SetTextColor(dc, ColorToRGB(vi->DrawSelectionBar ? clHighlightText : clBtnText));
    SetBkColor(dc, ColorToRGB(vi->DrawSelectionBar ? clHighlight : vi->BackgroundColor));
    // DrawFocusRect works by XOR, so a second call on the same rectangle would erase it; it has to
    // follow a fresh background.
    DrawFocusRect(dc, &r);
  }
}
