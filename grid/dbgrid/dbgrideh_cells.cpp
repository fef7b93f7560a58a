// The cell painters of the fixed parts of the grid: the dispatch of every cell to its
// painter, the indicator column, title cells with sort markers, images and the upper
// cells of a multi-title header, footer cells, highlight colours, backgrounds and 3D
// edges, and hot tracking.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

namespace {

// The content rectangle and text margins every painter shares.
struct TCellFrameEh {
  bool Is3D = false;
  bool Themed = false;
  TRect Content;
  int DX = 2;
  int DY = 2;
};

// Part and state numbers for the HEADER theme class, as passed to DrawThemeBackground.
constexpr int kHeaderItem = 1, kHeaderNormal = 1, kHeaderPressed = 3;

}  // namespace

// Themed is the grid's themed-drawing answer for Is3D.
static TCellFrameEh CellFrame(TCustomDBGridEh* Grid, bool Is3D, bool Themed, const TRect& R) {
  // Themed 3D content grows by one pixel on each side, flat 3D content loses only the top and left
  // pixel, and ordinary 3D content loses one on each side. A 100 by 20 cell gives 102 by 22, 99 by
  // 19 or 98 by 18.
  TCellFrameEh f;
  f.Is3D = Is3D;
  f.Themed = Themed;
  f.Content = R;
  if (Is3D) {
    if (f.Themed) {
      InflateRect(f.Content, 1, 1);
    } else if (Grid->Flat()) {
      ++f.Content.Left;
      ++f.Content.Top;
    } else {
      InflateRect(f.Content, -1, -1);
    }
  }
  // The vertical margin is one less in a flat grid: a flat 3D cell gets DX 1 and DY 0, a flat
  // plain cell DX 2 and DY 1.
  f.DX = Is3D ? 1 : 2;
  f.DY = Grid->Flat() ? f.DX - 1 : f.DX;
  return f;
}

// ---------------------------------------------------------------------------------
// Dispatch

void TCustomDBGridEh::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  int areaCol = 0, areaRow = 0;
  const TCellTypeEh type = GetCellType(ACol, ARow, areaCol, areaRow);
  TRect r = ARect;
  // Only the current row can hold the detail panel. With a cell 60 high and a record height of 20,
  // the lower 40 pixels are cleared here and the painters below receive just the upper 20.
  if (rowDetailPanel_->Visible() && ARow == Row()) {
    const int h = GetDataRowHeight(ARow - GetTopDataOffset());
    if (h < r.Height()) {
      // The detail area below the record: in the first column the tree's lines and the
      // group bands go on down to the next row.
      const TRect area(r.Left, r.Top + h, r.Right, r.Bottom);
      Canvas()->Brush()->SetColor(Color());
      Canvas()->FillRect(area);
      const bool first =
          type.RowPart == TCellTypeEh::RowPartData && !rowPanel_->Active() && IsFirstVisibleRawColumn(ACol);
      if (first && MemTableShowsTree()) {
        SelectRecordForRow(areaRow);
        // The tree lines are drawn with this row's record active, so the previous one must come
        // back before another cell is painted.
        auto done = Finally([&] { RestoreActiveRecord(); });
        DrawMemTreeIndent(this, Canvas(), area, true, true);
      }
      if (first && GroupingActive()) PaintGroupIndent(area, areaRow, dataGrouping_->ActiveGroupLevelCount() + 1);
      r.Bottom = r.Top + h;
    }
  }
  // The indicator test comes first, so that column keeps its own painter beside titles, data and
  // footers alike. The last two branches take what is left, the title and filter rows.
  // PaintFooterCell expects the footer index before the column, which is why its area arguments
  // are in the opposite order.
  if (type.ColPart == TCellTypeEh::ColPartIndicator) PaintIndicatorCell(ACol, ARow, type, AState, r, areaCol, areaRow);
  else if (type.RowPart == TCellTypeEh::RowPartFooter && rowPanel_->Active())
    PaintRowPanelFooterCell(ACol, ARow, type, AState, r, areaCol, areaRow);
  else if (type.RowPart == TCellTypeEh::RowPartFooter) PaintFooterCell(ACol, ARow, type, AState, r, areaRow, areaCol);
  else if (type.RowPart == TCellTypeEh::RowPartData && rowPanel_->Active())
    PaintRowPanelDataCell(ACol, ARow, type, AState, r, areaCol, areaRow);
  else if (type.RowPart == TCellTypeEh::RowPartData) PaintDataCell(ACol, ARow, type, AState, r, areaCol, areaRow);
  else if (rowPanel_->Active()) PaintRowPanelTitleCell(ACol, ARow, type, AState, r, areaCol, areaRow);
  else PaintTitleCell(ACol, ARow, type, AState, r, areaCol, areaRow);
}

// ---------------------------------------------------------------------------------
// Colours, backgrounds and edges

bool TCustomDBGridEh::GetHighlightColors(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                         bool Highlighted, TColor& Background, TFont* AFont) {
  // An assigned style decides alone, and none of the rules below apply. Without one, false means
  // that Background and the font were left as they came.
  if (style_) return style_->GetFixedCellColors(this, ACol, ARow, CellType, State, Highlighted, Background, AFont);
  if (!Highlighted) return false;
  // The indicator column and the rows above the data have fixed dark colours that do not depend on
  // focus. Footers use the system highlight, or the button face with an unchanged font when the
  // grid is not focused.
  if (CellType.ColPart == TCellTypeEh::ColPartIndicator || CellType.RowPart < TCellTypeEh::RowPartData) {
    Background = static_cast<TColor>(RGB(64, 64, 64));
    if (AFont) AFont->SetColor(clWhite);
  } else if (IsGridFocused()) {
    Background = clHighlight;
    if (AFont) AFont->SetColor(clHighlightText);
  } else {
    Background = clBtnFace;
  }
  return true;
}

// State is both input and output: a cell reached by row highlighting gets gdSelected added, which
// the caller sees afterwards.
bool TCustomDBGridEh::GetSelectedCellHighlight(int ACol, int ARow, int DataCol, int DataRow, TGridDrawState& State,
                                               TColor& Background, TFont* AFont) {
  if (style_) return style_->GetDataCellColors(this, ACol, ARow, DataCol, DataRow, State, Background, AFont);
  TDataSet* ds = dataLink_->DataSet();
  // The test uses the dataset's current bookmark, so the record of the painted row must be the
  // active one when this is called. The order of the conditions avoids asking for a bookmark when
  // the link is inactive or nothing is selected.
  bool selected =
      dataLink_->Active() && selection_->SelectionType() != gstNon && ds && IsCellSelected(DataCol, ds->Bookmark());
  const bool currentRow = ARow == Row();
  const bool rowSelect = options_.Contains(dgRowSelect);
  bool focusHighlight = false;
  if (!selected) {
    focusHighlight = IsGridFocused() && optionsEh_.Contains(dghHighlightFocus);
    // Row highlighting extends to the other cells of the current row, and only while there is no
    // real selection. It sets focusHighlight even in an unfocused grid, so the cell passes the
    // next test without dgAlwaysShowSelection.
    if (optionsEh_.Contains(dghRowHighlight) && currentRow && selection_->SelectionType() == gstNon && ACol != Col()) {
      focusHighlight = true;
      State.Include(gdSelected);
    }
    // While updates are locked only row selection is still shown.
    selected = (State.Contains(gdSelected) || (currentRow && rowSelect)) &&
               (options_.Contains(dgAlwaysShowSelection) || focusHighlight) && (!updateLock_.Locked() || rowSelect);
  }
  if (!selected) return false;
  // Take an unfocused grid with row highlighting but no row select, current column 5: column 2 of
  // the current row counts as selected, fails the second branch because it is not the current
  // column, and ends up with the button face colour.
  if (IsGridFocused()) {
    Background = clHighlight;
    if (AFont) AFont->SetColor(clHighlightText);
  } else if (currentRow && (ACol == Col() || rowSelect) &&
             (options_.Contains(dgAlwaysShowSelection) || focusHighlight)) {
    Background = clBtnShadow;
    if (AFont) AFont->SetColor(clHighlightText);
  } else {
    Background = clBtnFace;
  }
  return true;
}

void TCustomDBGridEh::PaintCellBackground(bool Themed, const TRect& R, bool Is3D, const TRect& Clip, bool Highlighted,
                                          bool Down) {
  // The brush colour is an input: the caller must set it first, since both the plain fill and the
  // last gradient read it.
  TCanvas* c = Canvas();
  if (Themed && Is3D) {
    if (Flat()) {
      PaintVerticalGradient(c, R, BlendColors(clBtnFace, clWhite, 10), BlendColors(clBtnFace, clBlack, 5));
      // The brush is still clear on return, so what the caller draws next does not fill over the
      // gradient unless it sets the brush again.
      c->Brush()->SetStyle(bsClear);
      return;
    }
    // The plain fill comes before the theme part, so the cell is covered even if no theme data can
    // be opened. An empty Clip means the whole of R.
    c->FillRect(IsRectEmpty(Clip) ? R : Clip);
    if (HTHEME theme = OpenThemeData(HandleAllocated() ? Handle() : nullptr, u"HEADER")) {
      RECT r = R, clip = Clip;
      // A highlighted cell borrows the pressed look of the header.
      DrawThemeBackground(theme, c->Handle(), kHeaderItem, Highlighted || Down ? kHeaderPressed : kHeaderNormal, &r,
                          IsRectEmpty(Clip) ? nullptr : &clip);
      CloseThemeData(theme);
    }
    return;
  }
  if (Flat() && ThemesActive() && Is3D) PaintVerticalGradient(c, R, clBtnHighlight, c->Brush()->Color());
  else c->FillRect(R);
}

void TCustomDBGridEh::DrawFocusFrame(TCanvas* ACanvas, const TRect& R) {
  RECT r = R;
  DrawFocusRect(ACanvas->Handle(), &r);
}

// Full edges, except that a flat grid under visual styles keeps only the top and left.
static bool FullEdges(TCustomDBGridEh* Grid) { return !(Grid->Flat() && ThemesActive()); }

// ---------------------------------------------------------------------------------
// Selection queries used by the painters

bool TCustomDBGridEh::IsCellSelected(int DataCol, const AnsiString& Bookmark) {
  return selection_->DataCellSelected(DataCol, Bookmark);
}

// Looks up the dataset's current bookmark, so PaintIndicatorCell selects the row's record before
// calling it. Rectangles and column selections do not mark the indicator.
bool TCustomDBGridEh::IndicatorRowSelected() {
  if (!options_.Contains(dgMultiSelect) || !dataLink_->Active()) return false;
  const TDBGridEhSelectionType kind = selection_->SelectionType();
  if (kind == gstAll) return true;
  if (kind != gstRecordBookmarks) return false;
  int index;
  return selectedRows_->LocateBookmark(dataLink_->DataSet()->Bookmark(), index);
}

void TCustomDBGridEh::InvalidateIndicatorRow() {
  // indicatorRow_ is remembered from the last painting and the row count may have shrunk since,
  // hence the range test.
  if (options_.Contains(dgIndicator) && HandleAllocated() && indicatorRow_ >= 0 && indicatorRow_ < RowCount())
    InvalidateCell(0, indicatorRow_);
}

void TCustomDBGridEh::InvalidateFooters() {
  if (!HandleAllocated()) return;
  // Footer rows are numbered after the normal ones: with RowCount() 10 and FullRowCount() 12 they
  // are rows 10 and 11.
  for (int r = RowCount(); r < FullRowCount(); ++r) InvalidateRow(r);
}

// ---------------------------------------------------------------------------------
// Indicator

void TCustomDBGridEh::PaintIndicatorCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                         const TRect& ARect, int /*AreaCol*/, int AreaRow) {
  TCanvas* c = Canvas();
  TColor bg = FixedColor();
  const bool is3D = CellIs3D(ACol, ARow, State, ARect);
  const TCellFrameEh f = CellFrame(this, is3D, IsThemedDrawing(is3D), ARect);
  const bool recNo = optionsEh_.Contains(dghShowRecNo);
  // The image takes a strip at the right and the number gets the rest. In a cell from 0 to 40 with
  // the indicator on, record numbers give an image from 31 to 40 and a number area from 0 to 31.
  // Without them the image goes from 28 to 39.
  const int w = options_.Contains(dgIndicator) ? (recNo ? 9 : 11) : 0;
  const int in = recNo ? 0 : 1;
  const TRect imageRect(ARect.Right - w - in, ARect.Top, ARect.Right - in, ARect.Bottom);
  const TRect numberRect(ARect.Left, ARect.Top, ARect.Right - w, ARect.Bottom);
  bool highlighted = false, down = false;
  // The number is written without a fill, so the background painted before it stays visible, and
  // in a font one size smaller than the grid's.
  auto writeNumber = [&](const AnsiString& Text) {
    if (Text.empty()) return;
    c->Font()->Assign(Font());
    c->Font()->SetSize(Font()->Size() - 1);
    WriteCellText(nullptr, c, numberRect, false, 0, 0, Text, taCenter, tlCenter, false, false, 0, 0);
  };

  if (CellType.RowPart == TCellTypeEh::RowPartTitle) {
    if (selection_->SelectionType() == gstAll)
      highlighted = GetHighlightColors(ACol, ARow, CellType, State, true, bg, c->Font());
    c->Brush()->SetColor(bg);
    down = indicatorTitle_->TitleButton() && indicatorTitleDown_;
    PaintCellBackground(f.Themed, ARect, f.Is3D, TRect(), highlighted, down);
    if (indicatorTitle_->ShowDropDownSign()) {
      const int d = down ? 2 : 0;
      PaintIndicatorDropDownSign(highlighted, TRect(ARect.Right - 12 + d, ARect.Top + d, ARect.Right, ARect.Bottom));
    }
  } else if (CellType.RowPart == TCellTypeEh::RowPartData) {
    const bool active = dataLink_->Active();
    const bool current = active && ARow == Row();
    bool selected = false;
    int recordNumber = 0;
    // Only rows that hold a record may be selected. For the others the number stays 0, which is
    // written as blank.
    if (active && AreaRow >= 0 && AreaRow < GetDataRowCount()) {
      SelectRecordForRow(AreaRow);
      auto done = Finally([&] { RestoreActiveRecord(); });
      selected = IndicatorRowSelected();
      recordNumber = dataLink_->DataSet()->RecNo();
    }
    c->Font()->Assign(Font());
    // The current row is darkened before the highlight is asked for, so a selected row can replace
    // the shade with its own colour.
    if (current && ThemesActive()) bg = BlendColors(bg, clBlack, 10);
    if (selected) highlighted = GetHighlightColors(ACol, ARow, CellType, State, true, bg, c->Font());
    c->Brush()->SetColor(bg);
    PaintCellBackground(f.Themed, ARect, f.Is3D, TRect(), highlighted, false);
    const TDataSetState st = active ? dataLink_->DataSet()->State() : dsInactive;
    if (options_.Contains(dgIndicator) && current) {
      // The image follows the dataset state, and only the current row has one. In browse state a
      // selected row takes precedence over a running incremental search. States not named here
      // keep image 0.
      int kind = 0;
      if (st == dsBrowse) kind = selected ? 1 : (incSearching_ ? 4 : 0);
      else if (st == dsEdit) kind = 2;
      else if (st == dsInsert) kind = 3;
      PaintIndicatorImage(kind, 0, 0, imageRect);
    }
    // Recorded during painting so that InvalidateIndicatorRow can later repaint this one cell.
    if (active && IsActiveRow(AreaRow)) indicatorRow_ = ARow;
    if (recNo) {
      // The row being inserted shows no number, whatever RecNo returns for it.
      const bool inserting = current && st == dsInsert;
      writeNumber(recordNumber < 1 || inserting ? AnsiString() : IntToStr(recordNumber));
    }
  } else {
    if (selection_->SelectionType() == gstAll)
      highlighted = GetHighlightColors(ACol, ARow, CellType, State, true, bg, c->Font());
    c->Brush()->SetColor(bg);
    PaintCellBackground(f.Themed, ARect, f.Is3D, TRect(), highlighted, false);
    // Only the first footer row shows the record count, and it stays blank during an insert or
    // when the count is below 1.
    if (recNo && CellType.RowPart == TCellTypeEh::RowPartFooter && AreaRow == 0 && dataLink_->Active()) {
      TDataSet* ds = dataLink_->DataSet();
      const int count = ds->RecordCount();
      writeNumber(count < 1 || ds->State() == dsInsert ? AnsiString() : IntToStr(count));
    }
  }
  if (f.Is3D && !f.Themed) {
    c->Brush()->SetColor(bg);
    PaintCellEdges(ARect, down, false, FullEdges(this), FullEdges(this));
  }
}

// ---------------------------------------------------------------------------------
// Titles

void TCustomDBGridEh::PaintTitleCellArea(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                         const TRect& ARect, int AreaCol, int AreaRow) {
  PaintTitleCell(ACol, ARow, CellType, State, ARect, AreaCol, AreaRow);
}

// Gathers the cell's look into a TDBGirdDrawTitleStateEh, which PaintTitleContent then draws, and
// finally adds the upper header cells. A column index outside the list gives just a filled cell.
void TCustomDBGridEh::PaintTitleCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State, const TRect& ARect,
                                     int AreaCol, int /*AreaRow*/) {
  TCanvas* c = Canvas();
  TColumnEh* column = AreaCol >= 0 && AreaCol < columns_->Count() ? columns_->GetColumn(AreaCol) : nullptr;
  if (!column) {
    c->Brush()->SetColor(FixedColor());
    c->FillRect(ARect);
    return;
  }
  TColumnTitleEh* title = column->Title();
  c->Font()->Assign(title->Font());
  c->Brush()->SetColor(title->Color());
  TDBGirdDrawTitleStateEh ds;
  ds.Is3D = CellIs3D(ACol, ARow, State, ARect);
  ds.Themed = IsThemedDrawing(ds.Is3D);

  // The filter row shares the title's colours but has no caption, marker or parent cells, so it is
  // finished here.
  if (CellType.RowPart == TCellTypeEh::RowPartFilter) {
    ds.Selected = DataCellSelected(ACol, ARow, AnsiString(), AreaCol);
    if (ds.Is3D && ds.Themed) PaintCellBackground(true, ARect, true, TRect(), ds.Selected, false);
    bool highlighted = false;
    PaintFilterCell(ACol, ARow, highlighted, State, ARect, true, AreaCol);
    if (ds.Is3D) {
      c->Brush()->SetColor(title->Color());
      if (!ds.Themed) PaintCellEdges(ARect, false, highlighted, FullEdges(this), FullEdges(this));
    }
    return;
  }

  TRect r = ARect;
  // In the row panel several columns can share one grid column, so the pressed data column must
  // match as well.
  ds.Down = pressedTitleCol_ == ACol && titleButtonDown_ && (!rowPanel_->Active() || pressedColumn_ == AreaCol);
  THeadTreeNode* leaf = nullptr;
  if (IsMultiTitleActive() && AreaCol < static_cast<int>(leafColumns_.size()))
    leaf = leafColumns_[static_cast<size_t>(AreaCol)].Leaf;
  if (leaf) {
    // The line is drawn only along the leaf's own height, because the part above belongs to the
    // parent cells. The content then gives up that pixel.
    if (options_.Contains(dgColLines)) {
      c->Pen()->SetColor(LineColors()->TitleVertLineColor());
      c->MoveTo(r.Right - 1, r.Bottom - leaf->Height);
      c->LineTo(r.Right - 1, r.Bottom);
      --r.Right;
    }
    ds.Caption = leaf->Caption;
    // The leaf keeps only the bottom of the cell. With a cell bottom of 60 and a leaf height of 20
    // its top is 41, one pixel below the dividing position.
    r.Top = r.Bottom - leaf->Height + 1;
  } else {
    ds.Caption = title->Caption();
  }
  // A title image replaces the caption rather than standing beside it.
  if (titleImages_ && title->ImageIndex() != -1) ds.Caption.clear();
  ds.SortMarker = title->SortMarker();
  ds.HasFilterButton = stFilter_->Visible() && stFilter_->Location() == stflInTitleFilterEh;
  TColor bg = title->Color();
  if (column->Field() && OnGetBtnParams) OnGetBtnParams(this, column, c->Font(), bg, ds.SortMarker, ds.Down);
  c->Font()->Assign(title->Font());
  if (column->Field() && OnGetBtnParams) OnGetBtnParams(this, column, c->Font(), bg, ds.SortMarker, ds.Down);
  ds.Selected = DataCellSelected(ACol, ARow, AnsiString(), AreaCol);
  // Asked after the event handler, so a highlight can override the colours that the handler chose.
  ds.Highlighted = GetHighlightColors(ACol, ARow, CellType, State, ds.Selected, bg, c->Font());
  // A themed panel title shows which of its columns is current.
  if (rowPanel_->Active() && ThemesActive() && AreaCol == GetCurrentColumnIndex()) bg = BlendColors(bg, clBlack, 10);
  ds.Color = bg;
  c->Brush()->SetColor(bg);
  // The font is copied into the state only now, when the handler and the highlight have both had
  // their turn.
  TFont* font = c->Font();
  ds.FontCharset = font->Charset();
  ds.FontColor = font->Color();
  ds.FontSize = font->Size();
  ds.FontName = font->Name();
  ds.FontStyle = font->Style();
  ds.MultiLine = useMultiTitle_ || titleHeight_ != 0 || titleLines_ != 0;
  ds.Orientation = title->Orientation();
  ds.ShowSortIndex = true;
  PaintTitleContent(column, r, ds, State);
  // Nodes directly under titleRoot_ have no visible parent, so the root itself is never drawn.
  if (leaf && leaf->ParentNode && leaf->ParentNode != titleRoot_)
    PaintTitleParents(column, leaf, r, ACol, ds.Is3D, ds.Themed);
}

void TCustomDBGridEh::PaintTitleContent(TColumnEh* Column, const TRect& ARect, TDBGirdDrawTitleStateEh& DrawState,
                                        TGridDrawState State) {
  TCanvas* c = Canvas();
  TColumnTitleEh* title = Column->Title();
  const TCellFrameEh f = CellFrame(this, DrawState.Is3D, IsThemedDrawing(DrawState.Is3D), ARect);
  const TRect inner = f.Content;
  TRect textRect = inner;
  if (DrawState.Is3D) InflateRect(textRect, -1, -1);

  // The in-title filter button takes the right end of the cell.
  TRect buttonRect;
  if (DrawState.HasFilterButton) {
    int b = Flat() ? FlatEditButtonWidth + (ThemesActive() ? 0 : 1) : GetSystemMetrics(SM_CXVSCROLL);
    // In a narrow column the button may take at most half of the text width: 20 pixels with a 17
    // pixel button leave 10 for each.
    b = std::min(b, textRect.Width() / 2);
    buttonRect = TRect(textRect.Right - b, textRect.Top, textRect.Right, textRect.Bottom);
    // A tall title keeps the button at its normal height and centres it: from 0 to 40 with a
    // height of 20 it stands from 10 to 30. The caption still gives up the full strip beside it.
    if (buttonRect.Height() > editButtonHeight_) {
      buttonRect.Top = (textRect.Top + textRect.Bottom - editButtonHeight_) / 2;
      buttonRect.Bottom = buttonRect.Top + editButtonHeight_;
    }
    textRect.Right -= b;
  }
  const int imageIndex = titleImages_ ? title->ImageIndex() : -1;
  const int imageWidth = imageIndex != -1 ? titleImages_->Width() : 0;

  int shift = 0;
  // A pressed title moves its content right and down by this amount. The caption gets it through
  // the margins, the image, marker and button through their positions.
  if (DrawState.Down) shift = DrawState.MultiLine ? 2 : 1;
  const int leftMargin = shift, rightMargin = -shift;
  textRect.Top += shift;

  // Sort marker and index: the marker goes first, then the index, before the caption is cut.
  const int markerRight = textRect.Right;
  bool drawMarker = DrawState.SortMarker != smNoneEh, drawIndex = false;
  int indexWidth = 0;
  AnsiString indexText;
  if (drawMarker) {
    // A number is useful only when at least two columns are sorted, so a single sorted column
    // shows the marker alone.
    if (DrawState.ShowSortIndex && sortMarkedColumns_->Count() >= 2 && title->SortIndex() > 0) {
      indexText = IntToStr(title->SortIndex());
      TFontDataEh saved;
      // The index is measured in the font it will be drawn in, and the caption font is put back
      // before the text is written.
      SaveFontData(c->Font(), saved);
      if (SortNumberFont) c->Font()->Assign(SortNumberFont);
      indexWidth = c->TextWidth(indexText);
      RestoreFontData(saved, c->Font());
      drawIndex = true;
    }
    // Reserves 14 pixels for the marker, 2 for the gap and the index width. With 40 pixels of
    // text, an image of 24 and an index of 6, the remaining 18 are too few. Dropping the marker
    // gives back 14, and at 32 the index can stay.
    textRect.Right -= 16 + indexWidth;
    if (textRect.Width() < imageWidth) {
      textRect.Right += 14;
      drawMarker = false;
    }
    if (drawIndex && textRect.Width() < imageWidth) {
      textRect.Right += indexWidth + 2;
      drawIndex = false;
    }
  }

  bool fill = true;
  // Themed and gradient backgrounds cover the whole cell, edges included, while the plain fill
  // covers just the inner rectangle and leaves the border to PaintCellEdges.
  if ((DrawState.Themed || (Flat() && ThemesActive())) && DrawState.Is3D) {
    PaintCellBackground(DrawState.Themed, ARect, true, TRect(), DrawState.Highlighted, DrawState.Down);
    fill = false;
  } else {
    c->FillRect(inner);
    fill = false;
  }

  if (DrawState.Orientation == tohVertical) {
    DrawVerticalText(c, textRect, fill, f.DX, f.DY, DrawState.Caption, taCenter, tlBottom, title->EndEllipsis(), false);
  } else if (!DrawState.Caption.empty()) {
    WriteCellText(Column, c, textRect, fill, f.DX, f.DY, DrawState.Caption, title->Alignment(),
                  DrawState.MultiLine ? tlCenter : tlTop, DrawState.MultiLine, title->EndEllipsis(), leftMargin,
                  rightMargin);
  }
  if (imageIndex != -1)
    DrawImageInRect(titleImages_, nullptr, c, textRect, imageIndex, shift,
                    DrawState.MultiLine ? taCenter : title->Alignment());

  // Positions count from the text's right end before it was cut. With that end at 100, images 8
  // wide, an index of 6 and no shift, the marker starts at 84 and the index at 92. Without
  // GridSortImages neither is drawn.
  if (GridSortImages && (drawMarker || drawIndex)) {
    const int imgW = GridSortImages->Width(), imgH = GridSortImages->Height();
    const int y = (inner.Top + inner.Bottom - imgH) / 2 + shift;
    if (drawMarker)
      GridSortImages->Draw(c, markerRight + shift - imgW - indexWidth - 2, y, DrawState.SortMarker == smDownEh ? 0 : 1,
                           true);
    if (drawIndex) {
      TFontDataEh saved;
      SaveFontData(c->Font(), saved);
      if (SortNumberFont) c->Font()->Assign(SortNumberFont);
      if (DrawState.Highlighted) c->Font()->SetColor(clWhite);
      c->Brush()->SetStyle(bsClear);
      const int th = c->TextHeight(indexText);
      c->TextOut(markerRight + shift - indexWidth - 2, y + (imgH - th) / 2, indexText);
      c->Brush()->SetStyle(bsSolid);
      RestoreFontData(saved, c->Font());
      if (DrawState.Highlighted) c->Font()->SetColor(clWhite);
    }
  }

  if (DrawState.HasFilterButton && !IsRectEmpty(buttonRect)) {
    // Moved only now, so the pressed shift does not affect the space already reserved for the
    // caption.
    OffsetRect(buttonRect, shift, shift);
    int alpha;
    bool hot = false;
    const TGridCoord hotCell = HotCell();
    const TRect cell = ARect;
    // The first matching case wins. An open filter list keeps its button hot wherever the mouse
    // is, and the group panel's own state comes before the grid's hot cell, since its boxes are
    // not grid cells. Otherwise the values go from 0 for a hot button over 30 for a hot cell to 80
    // for the rest.
    if (ComponentState().Contains(csDesigning)) {
      alpha = 30;
    } else if (filterListShown_ && filterListColumn_ == Column) {
      alpha = 0;
      hot = true;
    } else if (groupBoxButtonState_ >= 0) {
      // A level box of the group panel: hot by the panel's own tracking.
      hot = groupBoxButtonState_ == 1;
      alpha = hot ? 0 : State.Contains(gdHotTrack) ? 30 : 80;
    } else if (hotEditButton_ == 0 && hotCell.Y == 0 && State.Contains(gdHotTrack)) {
      alpha = 0;
      hot = true;
    } else if (State.Contains(gdHotTrack) && !hotOverUpperTitle_) {
      alpha = 30;
    } else {
      alpha = 80;
    }
    PaintCellButton(Column, c, alpha, nullptr, DrawState.Color, true, Flat(), hot, false, cell, buttonRect,
                    ebsDropDownEh);
    // An active filter is marked in the top left 6 by 6 pixels of the button, painted after it so
    // that the button does not cover the sign.
    if (!Column->STFilter()->FilterText().empty())
      PaintFilterActiveSign(TRect(buttonRect.Left, buttonRect.Top, buttonRect.Left + 6, buttonRect.Top + 6),
                            DrawState.Selected);
  }

  // The edges come last, so the fills and the button cannot paint over them.
  if (DrawState.Is3D && !DrawState.Themed) {
    c->Brush()->SetColor(DrawState.Color);
    PaintCellEdges(ARect, DrawState.Down, DrawState.Highlighted, FullEdges(this), FullEdges(this));
  }
}

// The upper cells of a multi-title header over this leaf, up to the root. Each is drawn
// clipped to the current cell, so adjacent cells draw their parts of a shared parent.
void TCustomDBGridEh::PaintTitleParents(TColumnEh* Column, THeadTreeNode* Leaf, const TRect& LeafRect, int ACol,
                                        bool Is3D, bool Themed) {
  TCanvas* c = Canvas();
  const bool rowLines = options_.Contains(dgRowLines), colLines = options_.Contains(dgColLines);
  const TRect cell = CellRect(ACol, 0);
  const bool lastColumn = ACol >= ColCount() - 1;
  THeadTreeNode* node = Leaf;
  TRect nodeRect = LeafRect;
  // Climbs one level per pass. Each parent's rectangle is worked out from its child's, so the
  // levels must be taken from the bottom up.
  while (node->ParentNode && node->ParentNode != titleRoot_) {
    THeadTreeNode* parent = node->ParentNode;
    TRect pr;
    // With row lines on, a child top of 41 and a parent height of 20 give a parent from 20 to 40,
    // and the line is then drawn at 40.
    pr.Bottom = nodeRect.Top - (rowLines ? 1 : 0);
    pr.Top = nodeRect.Top - parent->Height - (rowLines ? 1 : 0);
    int left = nodeRect.Left;
    // Steps back over the siblings before this node to find the parent's left end. From 200, with
    // earlier siblings 50 and 60 wide and column lines on, the result is 200 - 51 - 61 = 88. The
    // loop relies on the node being in its parent's child list.
    for (THeadTreeNode* s = parent->FirstChild; s != node; s = s->NextSibling) left -= s->Width + (colLines ? 1 : 0);
    pr.Left = left;
    pr.Right = left + parent->Width;
    TRect drawn = pr;
    drawn.Left = std::max(drawn.Left, cell.Left);
    // One pixel more than the cell includes the column line beside it. The last column has no
    // neighbour and stops at its own edge.
    drawn.Right = std::min(drawn.Right, cell.Right + (lastColumn ? 0 : 1));
    if (drawn.Right > drawn.Left && drawn.Bottom > drawn.Top) {
      TRect area = drawn;
      if (optionsEh_.Contains(dghFixed3D)) InflateRect(area, 0, -1);
      c->Font()->Assign(Column->Title()->Font());
      c->Brush()->SetColor(Column->Title()->Color());
      c->FillRect(area);
      TClipSaveRecEh save;
      PushClipRect(c, drawn, save);
      auto done = Finally([&] { PopClipRect(c, save); });
      // The caption is laid out over the whole parent and not over the clipped part, so the pieces
      // drawn by adjacent cells join into one centred text.
      WriteCellText(Column, c, pr, false, 2, 1, parent->Caption, taCenter, tlCenter, true,
                    Column->Title()->EndEllipsis(), 0, 0);
      if (!Themed) {
        if (Is3D) PaintCellEdges(pr, false, false, true, true);
        c->Pen()->SetColor(LineColors()->DarkLineColor());
        if (rowLines) {
          c->MoveTo(drawn.Left, pr.Bottom);
          c->LineTo(drawn.Right, pr.Bottom);
        }
        // The right line is drawn only by the cell in which the parent ends. Other cells under the
        // same parent must not cut it in two.
        if (colLines && pr.Right <= drawn.Right) {
          c->MoveTo(pr.Right, pr.Top);
          c->LineTo(pr.Right, pr.Bottom + 1);
        }
      }
    }
    node = parent;
    // The unclipped rectangle is passed on, as the next level would compute a wrong left end from
    // the clipped one.
    nodeRect = pr;
  }
}

// ---------------------------------------------------------------------------------
// Footers

void TCustomDBGridEh::PaintFooterCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                      const TRect& ARect, int FooterIndex, int DataCol) {
  TCanvas* c = Canvas();
  TColumnEh* column = DataCol >= 0 && DataCol < columns_->Count() ? columns_->GetColumn(DataCol) : nullptr;
  if (!column) {
    c->Brush()->SetColor(footerColor_);
    c->FillRect(ARect);
    return;
  }
  // Each footer row of a column has its own footer object, so the font, colour and alignment can
  // differ from row to row.
  TColumnFooterEh* footer = column->FooterForRow(FooterIndex);
  c->Font()->Assign(footer->Font());
  c->Brush()->SetColor(footer->Color());
  const bool is3D = CellIs3D(ACol, ARow, State, ARect);
  TCellFrameEh f = CellFrame(this, is3D, IsThemedDrawing(is3D), ARect);
  if (f.Themed && f.Is3D) f.DX = 3;
  // The shared cellParams_ carries the background into GetFooterParams and back, so it must be set
  // again for each cell or the colour of the previous one would remain.
  cellParams_->Background = c->Brush()->Color();
  TAlignment alignment = footer->Alignment();
  AnsiString text;
  // The value is fetched first because GetFooterParams receives the text along with the font,
  // colour and alignment.
  GetFooterValue(FooterIndex, column, text);
  GetFooterParams(DataCol, FooterIndex, column, c->Font(), cellParams_->Background, alignment, State, text);
  const bool selected = DataCellSelected(ACol, ARow, AnsiString(), DataCol);
  TColor bg = cellParams_->Background;
  const bool highlighted = GetHighlightColors(ACol, ARow, CellType, State, selected, bg, c->Font());
  c->Brush()->SetColor(bg);
  // With default drawing off, the background and text are skipped, but the edges and the
  // OnDrawFooterCell handler still follow.
  if (DefaultDrawing()) {
    bool painted = false;
    if (f.Is3D && (f.Themed || (Flat() && ThemesActive()))) {
      PaintCellBackground(f.Themed, ARect, true, TRect(), highlighted, false);
      painted = true;
    }
    // WriteCellText fills only the content rectangle, so the border around it needs its own fill
    // when the two differ.
    if (!painted && f.Content != ARect) c->FillRect(ARect);
    WriteCellText(column, c, f.Content, !painted, f.DX, f.DY, text, alignment, column->Layout(),
                  footer->WordWrap() && multiLineRows_, footer->EndEllipsis(), 0, 0);
  }
  if (f.Is3D && !f.Themed) PaintCellEdges(ARect, false, highlighted, FullEdges(this), FullEdges(this));
  // The handler runs last and can draw over everything painted before.
  if (OnDrawFooterCell) OnDrawFooterCell(this, DataCol, FooterIndex, column, ARect, State);
}

// ---------------------------------------------------------------------------------
// Hot tracking

bool TCustomDBGridEh::IsHotTrackCell(int ACol, int ARow) {
  // With dghHotTrack each valid cell is tracked. Without it, in-title filter buttons still need
  // tracking, but only in the last title row where they stand.
  if (optionsEh_.Contains(dghHotTrack)) return ACol >= 0 && ARow >= 0;
  if (stFilter_->Visible() && stFilter_->Location() == stflInTitleFilterEh) return ARow == TitleRowCount() - 1;
  return TCustomGridEh::IsHotTrackCell(ACol, ARow);
}

void TCustomDBGridEh::TrackHotCell(int X, int Y) {
  TrackGroupPanelHotLevel(X, Y);
  // The old cell must be read before the inherited call, which moves the hot cell.
  const TGridCoord old = HotCell();
  TCustomGridEh::TrackHotCell(X, Y);
  const TGridCoord hot = HotCell();
  // The mouse moved inside the same cell, so the hot cell gives no reason to repaint. The parts
  // within it, upper header and edit button, are followed here and repainted only when they
  // change.
  if (hot == old && hot.X >= indicatorOffset_ && hot.Y >= 0 && HandleAllocated()) {
    TColumnEh* column =
        RawToDataColumn(hot.X) < columns_->Count() ? columns_->GetColumn(RawToDataColumn(hot.X)) : nullptr;
    const TRect cell = CellRect(hot.X, hot.Y);
    if (IsMultiTitleActive() && hot.Y == TitleRowCount() - 1 && column) {
      const size_t i = static_cast<size_t>(RawToDataColumn(hot.X));
      const THeadTreeNode* leaf = i < leafColumns_.size() ? leafColumns_[i].Leaf : nullptr;
      // With a cell bottom of 60 and a leaf height of 20, a mouse at Y 35 is above 40 and so over
      // a parent cell. PaintTitleContent uses this flag to keep the leaf's filter button from
      // reacting.
      const bool upper = leaf && Y < cell.Bottom - leaf->Height;
      if (upper != hotOverUpperTitle_) {
        hotOverUpperTitle_ = upper;
        InvalidateCell(hot.X, hot.Y);
      }
    }
    // The position is passed relative to the cell, and -1 stands for no button.
    const int button = column ? EditButtonAtPos(hot.X, hot.Y, X - cell.Left, Y - cell.Top, column) : -1;
    if (button != hotEditButton_) {
      hotEditButton_ = button;
      if (Cursor() == crDefault) InvalidateCell(hot.X, hot.Y);
    }
  } else if (!(hot == old)) {
    // The button index belongs to the cell just left. It is found afresh at the next move inside
    // the new cell.
    hotEditButton_ = -1;
  }
  if (optionsEh_.Contains(dghHotTrack) && (optionsEh_.Contains(dghRowHighlight) || options_.Contains(dgRowSelect))) {
    // When whole rows react to the mouse, the old and the new row are both repainted. Crossing
    // between the indicator and the data columns counts as a change even within one row, and a row
    // of -1 is skipped.
    const bool sideChanged = (old.X < indicatorOffset_) != (hot.X < indicatorOffset_);
    if (old.Y != hot.Y || sideChanged) {
      if (old.Y >= 0) InvalidateRow(old.Y);
      if (hot.Y >= 0) InvalidateRow(hot.Y);
    }
  }
}
