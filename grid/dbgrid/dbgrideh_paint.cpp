// The grid's painting primitives: painting through an off-screen bitmap, the 3D cell
// edges, right-to-left text and button output, the indicator and filter signs, pictures
// in cells, the filter-row cell, the raised-cell and focus frame rules, the flat border
// and the selection queries.
#include "grid/base/inplaceedit.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

namespace {

using TSegmentsEh = std::vector<std::pair<TPoint, TPoint>>;

}  // namespace

// paintedGroupRows_ is emptied and the detail panel is placed before the base class paints, so
// entries left from the preceding paint are gone by the time cells are drawn.
void TCustomDBGridEh::Paint() {
  paintedGroupRows_.clear();
  // The open detail panel follows scrolling and layout.
  if (rowDetailPanel_->Visible()) UpdateRowDetailPanelBounds();
  TCustomGridEh::Paint();
}

// ---------------------------------------------------------------------------------
// Painting through a bitmap

bool TCustomDBGridEh::NeedsBufferedPaint() {
  return FixedCellsThemed() || (MemTableShowsTree() && options_.Contains(dgRowLines)) || rowPanel_->Active() ||
         useMultiTitle_;
}

void TCustomDBGridEh::WMPaint(TWMPaint& Message) {
  if (vertBarDeferred_) UpdateVertScrollBar();
  if (IsUpdateLocked()) return;
  // This method only turns bufferedPaint_ on. Once set, later paints stay buffered even if
  // NeedsBufferedPaint has become false.
  if (NeedsBufferedPaint() && !NoBufferedPaint) bufferedPaint_ = true;
  // A message that already brings a DC is painted straight into it. The buffered path below uses
  // the same convention: it puts its memory DC in WParam and dispatches to the base class.
  if (!bufferedPaint_ || Message.DC()) {
    TCustomGridEh::Dispatch(Message);
    return;
  }
  // The whole picture is drawn off screen and shown in one step: tree lines drawn over
  // row lines and cells drawn over their neighbours never flicker.
  const int w = std::max(1, ClientWidth()), h = std::max(1, ClientHeight());
  // The bitmap is made to match the screen DC, because a fresh memory DC holds a monochrome bitmap
  // and anything compatible with it would be monochrome too. A client area of zero width or height
  // still gets one pixel from the max calls above.
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  auto release = Finally([&] {
    // The old bitmap has to go back first, since GDI does not delete a bitmap that is still
    // selected into a DC.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
  });
  // BeginPaint fixes rcPaint and validates the update region, so pending invalidation has to be
  // settled before it to count in this paint.
  SettleNarrowedInvalidate();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  auto end = Finally([&] { EndPaint(Handle(), &ps); });
  // The bitmap starts with undefined pixels, so the background is erased into it before any cell
  // is drawn. The clip is set afterwards, so it does not limit this erase.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
  HRGN clip = CreateRectRgnIndirect(&ps.rcPaint);
  // SelectClipRgn works with a copy of the region, which is why the handle can be deleted at once.
  SelectClipRgn(mem, clip);
  DeleteObject(clip);
  Message.WParam = reinterpret_cast<WPARAM>(mem);
  {
    // The message must not keep the memory DC, which is deleted when this method ends, so WParam
    // is cleared even when painting throws.
    auto reset = Finally([&] { Message.WParam = 0; });
    TCustomGridEh::Dispatch(Message);
  }
  // Only the part to paint was drawn; the rest of the window keeps its pixels.
  const RECT& r = ps.rcPaint;
  BitBlt(dc, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, mem, r.Left, r.Top, SRCCOPY);
}

// ---------------------------------------------------------------------------------
// Cell edges

void TCustomDBGridEh::PaintCellEdges(const TRect& R, bool Down, bool Highlighted, bool LeftEdge, bool RightEdge) {
  TCanvas* c = Canvas();
  const TColor pen = c->Pen()->Color();
  auto restorePen = Finally([&] { c->Pen()->SetColor(pen); });
  if (!UseRightToLeftAlignment()) {
    DrawCellEdge(c, R, Down, Highlighted, LeftEdge, RightEdge);
    return;
  }
  // Edges of a mirrored grid are drawn on a normal mapping, so the logical left side is
  // the visual right one.
  POINT pts[2] = {POINT(R.Left, R.Top), POINT(R.Right, R.Bottom)};
  // The conversion needs the mirrored mapping, so it runs before SetCanvasMirrored(false).
  // Mirroring reverses x: if x maps to 200 - x, a cell from 10 to 60 arrives as 190 and 140, and
  // min and max turn that into 140 to 190.
  LPtoDP(c->Handle(), pts, 2);
  TRect r(std::min(pts[0].X, pts[1].X), pts[0].Y, std::max(pts[0].X, pts[1].X), pts[1].Y);
  const UINT edge = Down || Highlighted ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  SetCanvasMirrored(false);
  auto done = Finally([&] { SetCanvasMirrored(true); });
  HDC dc = c->Handle();
  RECT e = r;
  if (!Flat()) {
    if (LeftEdge && RightEdge) {
      DrawEdge(dc, &e, edge, BF_RECT);
    } else {
      // With one side missing, the top edge is drawn together with the visual right side and the
      // bottom edge with the visual left side, each side only if its logical counterpart was asked
      // for.
      DrawEdge(dc, &e, edge, BF_TOP | (LeftEdge ? BF_RIGHT : 0));
      e = r;
      DrawEdge(dc, &e, edge, BF_BOTTOM | (RightEdge ? BF_LEFT : 0));
    }
    return;
  }
  // In a flat grid the bottom and the visual right side are plain lines in the brush colour, and
  // only the top and the visual left side come from DrawEdge. LineTo leaves out its end point, so
  // a line to r.Right ends on pixel r.Right - 1.
  c->Pen()->SetColor(c->Brush()->Color());
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Right, r.Bottom - 1);
  if (RightEdge) {
    e = r;
    DrawEdge(dc, &e, edge, BF_LEFT);
  }
  e = r;
  DrawEdge(dc, &e, edge, BF_TOP);
  if (LeftEdge) {
    c->MoveTo(r.Right - 1, r.Top);
    c->LineTo(r.Right - 1, r.Bottom);
  }
}

// For vertical lines in the title rows of a multi-title grid, Visible, Color and Flag stay as the
// caller set them. The indicator columns and all other lines follow the base class rule.
void TCustomDBGridEh::LineVisibility(int ACol, int ARow, int Kind, bool& Visible, TColor& Color, bool& Flag) {
  if (ARow < TitleRowCount() && ACol >= indicatorOffset_ && useMultiTitle_ &&
      (Kind == LineKindVertAlt || Kind == LineKindVert))
    return;
  TCustomGridEh::LineVisibility(ACol, ARow, Kind, Visible, Color, Flag);
}

void TCustomDBGridEh::SetCanvasMirrored(bool Mirrored) {
  MapCanvasMirrored(Canvas(), Mirrored, ClientWidth(), ClientHeight());
}

// Writes a cell's text with the reading order of the column, or of the grid when Column is null. A
// mirrored grid needs ACanvas to be its own canvas, because SetCanvasMirrored changes the mapping
// of Canvas() while the text goes to ACanvas.
void TCustomDBGridEh::WriteCellText(TColumnEh* Column, TCanvas* ACanvas, const TRect& ARect, bool FillRect, int DX,
                                    int DY, const AnsiString& Text, TAlignment Alignment, TTextLayout Layout,
                                    bool MultiLine, bool EndEllipsis, int LeftMargin, int RightMargin) {
  const bool rtl = Column ? SysLocale.MiddleEast && Column->BiDiMode() != bdLeftToRight : UseRightToLeftReading();
  if (!UseRightToLeftAlignment()) {
    DrawTextInRect(ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, MultiLine, EndEllipsis, LeftMargin,
                   RightMargin, rtl);
    return;
  }
  // The canvas is mirrored while a right-to-left grid paints; text is written on a
  // normal mapping so that glyphs never come out mirrored.
  POINT pts[2] = {POINT(ARect.Left, ARect.Top), POINT(ARect.Right, ARect.Bottom)};
  LPtoDP(ACanvas->Handle(), pts, 2);
  TRect r(pts[1].X, pts[0].Y, pts[0].X, pts[1].Y);
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  TAlignment a = Alignment;
  int lm = LeftMargin, rm = RightMargin;
  // On the normal mapping the logical sides have to be exchanged by hand. Left-justified text with
  // margins 2 and 0 becomes right-justified with margins 0 and 2; centred text keeps its
  // alignment. A left-to-right column in a mirrored grid is not exchanged.
  if (rtl) {
    if (a == taLeftJustify) a = taRightJustify;
    else if (a == taRightJustify) a = taLeftJustify;
    std::swap(lm, rm);
  }
  SetCanvasMirrored(false);
  auto done = Finally([&] { SetCanvasMirrored(true); });
  DrawTextInRect(ACanvas, r, FillRect, DX, DY, Text, a, Layout, MultiLine, EndEllipsis, lm, rm, rtl);
}

// Draws a button face at the place where the mirrored canvas would show ARect, but on the normal
// mapping, so the face itself is not reversed. In a left-to-right grid ARect is used unchanged.
void TCustomDBGridEh::PaintButtonMirrored(TCanvas* ACanvas, const TRect& ARect, TColor BackColor,
                                          TButtonFaceKindEh Kind, int PressedPart, bool IsFlat, bool Hot, bool Enabled,
                                          int CheckState) {
  TRect r = ARect;
  const bool mirrored = UseRightToLeftAlignment();
  if (mirrored) {
    POINT pts[2] = {POINT(r.Left, r.Top), POINT(r.Right, r.Bottom)};
    LPtoDP(ACanvas->Handle(), pts, 2);
    r = TRect(std::min(pts[0].X, pts[1].X), pts[0].Y, std::max(pts[0].X, pts[1].X), pts[1].Y);
    SetCanvasMirrored(false);
  }
  DrawEditButtonFace(ACanvas, r, BackColor, Kind, PressedPart, IsFlat, Hot, Enabled, CheckState);
  if (mirrored) SetCanvasMirrored(true);
}

bool TCustomDBGridEh::RowSelectFocusFrame() {
  return !ComponentState().Contains(csDesigning) && options_.Contains(dgRowSelect) && DefaultDrawing() && Focused();
}

// The grid also counts as focused while its in-place editor has the focus. HandleAllocated is
// asked first in both tests because reading Handle() of a VCL control creates its window if there
// is none.
bool TCustomDBGridEh::IsGridFocused() {
  HWND f = GetFocus();
  if (!f) return false;
  if (HandleAllocated() && f == Handle()) return true;
  return InplaceEditor() && InplaceEditor()->HandleAllocated() && f == InplaceEditor()->Handle();
}

bool TCustomDBGridEh::FixedCellsThemed() { return !Flat() && ThemesActive() && optionsEh_.Contains(dghFixed3D); }

// An index out of range gives false, so callers may pass the column number of an indicator cell,
// which is negative after indicatorOffset_ is subtracted.
bool TCustomDBGridEh::ColumnHasFilterCell(int DataCol) {
  if (DataCol < 0 || DataCol >= columns_->Count()) return false;
  TColumnEh* c = columns_->GetColumn(DataCol);
  return c->Visible() && c->STFilter()->Visible() && FilterRowCount() > 0;
}

AnsiString TCustomDBGridEh::GetFilterCellText(int DataCol) {
  if (DataCol < 0 || DataCol >= columns_->Count() || columns_->GetColumn(DataCol)->FieldName().empty())
    return AnsiString();
  return columns_->GetColumn(DataCol)->STFilter()->FilterText();
}

// Decides by the first rule that matches. The filter test has to come first, or dghFixed3D would
// raise filter cells along with the titles. With an indicator offset of 1 and data starting at row
// 2, column 3 of row 1 gives a = 2 and b = -1, the filter row.
bool TCustomDBGridEh::CellIs3D(int ACol, int ARow, TGridDrawState State, const TRect&) {
  const int a = ACol - indicatorOffset_, b = ARow - GetTopDataOffset();
  const int top = GetTopDataOffset();
  if (b == -1 && FilterRowCount() > 0 && ColumnHasFilterCell(a) && columns_->GetColumn(a)->STFilter()->Visible())
    return false;
  if (State.Contains(gdFixed) && optionsEh_.Contains(dghFixed3D) && (a < 0 || b < 0)) return true;
  // Footer rows start at RowCount(). With 10 rows and data from row 2, row 10 gives b = 8, which
  // is above 7, while the last data row, 9, gives b = 7.
  const bool footerRow = footerRowCount_ > 0 && b > RowCount() - top - 1;
  if (optionsEh_.Contains(dghFooter3D) && footerRow) return true;
  if (optionsEh_.Contains(dghData3D) && !State.Contains(gdFixed) && !footerRow) return true;
  if (optionsEh_.Contains(dghFrozen3D) && a >= 0 && b >= 0 && a < frozenCols_ && b < RowCount()) return true;
  return false;
}

// Tells whether a cell is drawn as selected. Under gstAll every cell is. Otherwise an indicator
// cell follows the record bookmarks, a data cell asks the selection, and title, filter and footer
// cells light up only for selected columns. Bookmark is read for data rows only, so
// PaintFilterCell can pass an empty one.
bool TCustomDBGridEh::DataCellSelected(int ACol, int ARow, const AnsiString& Bookmark, int DataCol) {
  const TDBGridEhSelectionType kind = selection_->SelectionType();
  if (kind == gstAll) return true;
  const int top = GetTopDataOffset();
  const bool dataRow = ARow >= top && ARow < RowCount();
  if (ACol < indicatorOffset_) {
    if (!dataRow) return false;
    if (kind != gstRecordBookmarks) return false;
    int i;
    return selectedRows_->LocateBookmark(Bookmark, i);
  }
  if (dataRow) return selection_->DataCellSelected(DataCol, Bookmark);
  if (kind != gstColumns || DataCol < 0 || DataCol >= columns_->Count()) return false;
  return selection_->Columns()->IndexOf(columns_->GetColumn(DataCol)) >= 0;
}

void TCustomDBGridEh::InvalidateCellRange(const TGridRect& R) {
  if (HandleAllocated()) InvalidateGridRect(R);
}

// Repaints what the selection covers and the current row, then notes whether the grid had the
// focus at that moment. With no selection it returns early and leaves focusedForSelection_ as it
// was.
void TCustomDBGridEh::InvalidateSelection() {
  switch (selection_->SelectionType()) {
    case gstNon: return;
    case gstAll:
      if (HandleAllocated()) Invalidate();
      break;
    default: InvalidateCellRange(selection_->BoundingCells()); break;
  }
  if (HandleAllocated()) InvalidateRow(Row());
  focusedForSelection_ = IsGridFocused();
}

void TCustomDBGridEh::DrawFlatBorder() {
  if (!Flat() || BorderStyle() != bsSingle || !Ctl3D() || !HandleAllocated()) return;
  // The border lies outside the client area, so a window DC is needed. Its origin is the window's
  // corner, while GetWindowRect gives screen coordinates, so only the width and height are taken
  // from wr.
  HDC dc = GetWindowDC(Handle());
  auto done = Finally([&] { ReleaseDC(Handle(), dc); });
  TRect wr;
  GetWindowRect(Handle(), &wr);
  TRect r(0, 0, wr.Width(), wr.Height());
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  const bool both = horzScrollBar_->IsShown() && vertScrollBar_->IsShown() && !horzScrollBar_->ExtScrollBar() &&
                    !vertScrollBar_->ExtScrollBar();
  if (both) {
    // Outlines the left and top of the corner between the two scroll bars. With 17-pixel bars in a
    // 200 by 100 window, x is 182 and y is 82; the lines stop at pixel 198 across and 98 down,
    // inside the one-pixel border.
    const int x = r.Right - GetSystemMetrics(SM_CXVSCROLL) - 1;
    const int y = r.Bottom - GetSystemMetrics(SM_CYHSCROLL) - 1;
    HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x, y + GetSystemMetrics(SM_CYHSCROLL) - 1, nullptr);
    LineTo(dc, x, y);
    LineTo(dc, x + GetSystemMetrics(SM_CXVSCROLL), y);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

// Centres a row state sign in R and shifts it by DX and DY; DY comes first in the parameter list.
// With themes, kinds 0, 1 and 4 are drawn as an arrow; the rest come from GridRowStateImages, or
// are not drawn without that list.
void TCustomDBGridEh::PaintIndicatorImage(int Kind, int DY, int DX, const TRect& R) {
  const int w = GridRowStateImages ? GridRowStateImages->Width() : 6;
  const int h = GridRowStateImages ? GridRowStateImages->Height() : 11;
  const TPoint origin(DX + (R.Left + R.Right - w) / 2, DY + (R.Top + R.Bottom - h) / 2);
  if (ThemesActive() && (Kind == 0 || Kind == 1 || Kind == 4)) {
    TSegmentsEh arrow;
    // The arrow is built row by row: six rows growing from length 1 to 6, four shrinking from 5 to
    // 2, then the tip. That gives the 6 by 11 size assumed above when there is no image list.
    for (int i = 0; i <= 5; ++i) arrow.push_back({TPoint(0, i), TPoint(i + 1, i)});
    for (int i = 0; i <= 3; ++i) arrow.push_back({TPoint(0, i + 6), TPoint(5 - i, i + 6)});
    arrow.push_back({TPoint(0, 10), TPoint(0, 11)});
    TColor a, b;
    if (Kind == 0) {
      a = cl3DDkShadow;
      b = BlendColors(cl3DDkShadow, clBlack, 30);
    } else if (Kind == 1) {
      a = clWhite;
      b = BlendColors(clWhite, clBlack, 7);
    } else {
      a = b = IncSearchBackColor;
    }
    DrawGradientSegments(Canvas(), origin, arrow, a, b);
    return;
  }
  static const int imageOfKind[] = {0, 5, 1, 2, 6};
  // The range check protects the index into imageOfKind, so an unknown kind draws nothing.
  if (Kind < 0 || Kind > 4 || !GridRowStateImages) return;
  GridRowStateImages->Draw(Canvas(), origin.X, origin.Y, imageOfKind[Kind], true);
}

void TCustomDBGridEh::PaintIndicatorDropDownSign(bool Highlighted, const TRect& R) {
  if (ThemesActive()) {
    TSegmentsEh tri;
    // The four rows have lengths 7, 5, 3 and 1, a triangle pointing down.
    for (int i = 0; i <= 3; ++i) tri.push_back({TPoint(i, i), TPoint(7 - i, i)});
    const TColor a = Highlighted ? clWhite : cl3DDkShadow;
    DrawGradientSegments(Canvas(), TPoint((R.Left + R.Right - 7) / 2 + 1, (R.Top + R.Bottom - 7) / 2), tri, a,
                         BlendColors(a, clBlack, Highlighted ? 7 : 30));
    return;
  }
  if (!GridSortImages) return;
  GridSortImages->Draw(Canvas(), (R.Left + R.Right - GridSortImages->Width()) / 2,
                       (R.Top + R.Bottom - GridSortImages->Height()) / 2, 2, true);
}

void TCustomDBGridEh::PaintFilterActiveSign(const TRect& R, bool Highlighted) {
  const TSegmentsEh funnel{{TPoint(0, 0), TPoint(5, 0)}, {TPoint(1, 1), TPoint(4, 1)}, {TPoint(2, 2), TPoint(3, 2)},
                           {TPoint(2, 3), TPoint(3, 3)}, {TPoint(2, 4), TPoint(3, 4)}, {TPoint(3, 5), TPoint(3, 5)}};
  const TColor a = Highlighted ? clWhite : cl3DDkShadow;
  DrawGradientSegments(Canvas(), TPoint((R.Left + R.Right - 6) / 2 + 1, (R.Top + R.Bottom - 6) / 2), funnel, a,
                       BlendColors(a, clBlack, Highlighted ? 7 : 30));
}

void TCustomDBGridEh::PaintGraphicData(TColumnEh* Column, const TRect& R) {
  TCanvas* c = Canvas();
  TField* f = Column ? Column->Field() : nullptr;
  // With picture drawing off, the field's display text is centred in the cell instead; without a
  // field the text is empty.
  if (!drawGraphicData_) {
    const AnsiString text = f ? f->DisplayText() : AnsiString();
    c->Font()->Assign(Font());
    const int x = R.Left + (R.Width() - c->TextWidth(text)) / 2;
    const int y = R.Top + (R.Height() - c->TextHeight(text)) / 2;
    c->TextRect(R, x, y, text);
    return;
  }
  TOwned<TBitmap> pic = BitmapOfField(f);
  c->FillRect(R);
  if (pic && !pic->Empty()) {
    pic->SetIgnorePalette(true);
    const int pw = pic->Width(), ph = pic->Height();
    TRect target(R.Left, R.Top, R.Left + pw, R.Top + ph);
    // A picture that fits keeps its size. A larger one is scaled by the tighter side: 200 by 100
    // in a 50 by 50 cell gives rw = 4 and rh = 2, so it becomes 50 by 25 and is moved down by 12.
    // The max calls avoid dividing by zero in an empty cell.
    if (pw > R.Width() || ph > R.Height()) {
      const double rw = static_cast<double>(pw) / std::max(1, R.Width());
      const double rh = static_cast<double>(ph) / std::max(1, R.Height());
      target = R;
      if (rw > rh) target.Bottom = target.Top + static_cast<int>(std::lround(ph / rw));
      else target.Right = target.Left + static_cast<int>(std::lround(pw / rh));
    }
    OffsetRect(target, (R.Width() - target.Width()) / 2, (R.Height() - target.Height()) / 2);
    c->StretchDraw(target, pic.get());
  }
}

// Paints a filter-row cell with its text and button, or else the background of a title or other
// fixed cell. Result passes back what GetHighlightColors returned.
void TCustomDBGridEh::PaintFilterCell(int ACol, int ARow, bool& Result, TGridDrawState State, const TRect& R,
                                      bool TitleColumn, int DataCol) {
  TCanvas* c = Canvas();
  TColumnEh* column = DataCol >= 0 && DataCol < columns_->Count() ? columns_->GetColumn(DataCol) : nullptr;
  int areaCol, areaRow;
  const TCellTypeEh type = GetCellType(ACol, ARow, areaCol, areaRow);
  const bool filterCell = ARow == GetTopDataOffset() - 1 && stFilter_->Visible() &&
                          stFilter_->Location() == stflUnderTitleFilterEh && ACol >= indicatorOffset_ && column &&
                          ColumnHasFilterCell(DataCol) && column->STFilter()->Visible();
  if (filterCell) {
    c->Pen()->SetColor(clBlack);
    TRect text = R;
    const int w = Flat() ? FlatEditButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
    const bool button = column->STFilter()->HasDropDownButton();
    if (button) text.Right -= w + (Flat() ? 1 : 0);
    c->Font()->Assign(Font());
    c->Font()->SetColor(clBlue);
    TColor bg = MixColors(clWindow, FixedColor(), 8);
    const bool highlighted = DataCellSelected(ACol, ARow, AnsiString(), DataCol);
    Result = GetHighlightColors(ACol, ARow, type, State, highlighted, bg, c->Font());
    c->Brush()->SetColor(bg);
    // In a column narrower than the button the text area is empty or inverted, and no text is
    // written.
    if (!IsRectEmpty(text))
      WriteCellText(column, c, text, true, 2, 1, GetFilterCellText(DataCol), taLeftJustify, column->Layout(), false,
                    true, 0, 0);
    if (button) {
      // The button looks hot at design time, or when the cell is hot-tracked while no filter
      // editor is active.
      const int hot = ComponentState().Contains(csDesigning)
                          ? 30
                          : (filterEditorActive_ ? 0 : (State.Contains(gdHotTrack) ? 30 : 80));
      int left = text.Right;
      if (Flat()) {
        c->MoveTo(text.Right, R.Top);
        c->LineTo(text.Right, R.Bottom);
        left -= 1;
      }
      TRect br(left + (Flat() ? 1 : 0), R.Top, left + w + (Flat() ? 1 : 0), R.Top + editButtonHeight_);
      PaintButtonMirrored(c, br, bg, bfkDropDown, 0, Flat(), hot == 30, true, 0);
      // The button is editButtonHeight_ tall, so in a higher cell the strip below it has to be
      // filled separately.
      if (br.Bottom < R.Bottom) c->FillRect(TRect(br.Left, br.Bottom, br.Right, R.Bottom));
    }
    return;
  }
  TColor bg = TitleColumn && column ? column->Title()->Color() : FixedColor();
  const bool highlighted = DataCellSelected(ACol, ARow, AnsiString(), DataCol);
  Result = GetHighlightColors(ACol, ARow, type, State, highlighted, bg, c->Font());
  c->Brush()->SetColor(bg);
  // Themed fixed cells are not filled here, so bg reaches them only through the brush.
  if (!FixedCellsThemed()) c->FillRect(R);
}
