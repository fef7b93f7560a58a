// The data cell painter: cell parameters and the cell events, highlight, text, images,
// check boxes and pictures, repeated values hidden, in-cell buttons drawn through the
// shared buffer bitmap when they are see-through, the required-field mark and the
// application's drawing events.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/dbgridinplace.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

#include <cmath>

namespace {

TBitmap* gridBufferBitmap = nullptr;

// Bits of a cell's run of repeated values.
constexpr Byte kContinuing = 1, kContinued = 2;

}  // namespace

// Enlarges each side on its own and never shrinks: requests for 300 by 20 and then 100 by 50 leave
// a bitmap of 300 by 50. The result may be larger than asked for and still hold pixels of an
// earlier use, so a caller has to fill the part it draws on. The bitmap stays owned here.
TBitmap* GetGridBufferBitmap(int Width, int Height) {
  if (!gridBufferBitmap) gridBufferBitmap = new TBitmap;
  if (gridBufferBitmap->Width() < Width) gridBufferBitmap->SetWidth(Width);
  if (gridBufferBitmap->Height() < Height) gridBufferBitmap->SetHeight(Height);
  return gridBufferBitmap;
}

void FreeGridBufferBitmap() { FreeAndNil(gridBufferBitmap); }

int CheckBoxGlyphSize() { return StdCheckBoxWidth; }

// ---------------------------------------------------------------------------------
// Buttons in cells

int TCustomDBGridEh::ColumnButtonKind(TColumnEh* Column) {
  // The result is a code: 0 means that the column has no button of its own, and StyleOfButtonKind
  // turns the others into a face.
  TField* f = Column->Field();
  const bool dateField = f && (f->DataType() == ftDate || f->DataType() == ftDateTime || f->DataType() == ftTimeStamp);
  switch (Column->ButtonStyle()) {
    case cbsAuto: {
      // Picking a lookup value changes the key fields, so the button depends on those being
      // modifiable and on a writable grid and data link. The column's ReadOnly counts here only
      // when it was assigned explicitly. A failed test does not end the case: the pick list and
      // date tests below still get their turn.
      if (f && f->FieldKind() == fkLookup && !(Column->AssignedValues().Contains(cvReadOnly) && Column->ReadOnly()) &&
          !readOnly_ && dataLink_->Active() && !dataLink_->ReadOnly()) {
        TDataSet* ds = f->DataSet();
        if (ds && !f->KeyFields().empty()) {
          TList keys;
          ds->GetFieldList(&keys, f->KeyFields());
          if (keys.Count() > 0 && AllFieldsModifiable(&keys)) return 3;
        }
      }
      if (Column->HasPickList() && Column->PickList()->Count() > 0 && !Column->ReadOnly()) return 2;
      if (dateField && !Column->ReadOnly()) return 4;
      return 0;
    }
    case cbsEllipsis: return 1;
    case cbsNone: return 0;
    case cbsUpDown: return 5;
    case cbsDropDown: return 6;
    case cbsAltUpDown: return 7;
    case cbsAltDropDown: return dateField ? 9 : 8;
  }
  return 0;
}

bool TCustomDBGridEh::CellEditButtonsShown(TColumnEh* Column, int ARow, TGridDrawState State) {
  if (!Column->AlwaysShowEditButton()) return false;
  const TEditButtonsShowOptionsEh o = editButtonsShowOptions_;
  // Row and column are accepted as well, so the current cell keeps its buttons when its state
  // lacks gdFocused.
  if (o.Contains(sebShowOnlyForCurCellEh) &&
      !(State.Contains(gdFocused) || (ARow == Row() && Column->Index() == GetCurrentColumnIndex())))
    return false;
  if (o.Contains(sebShowOnlyForCurRowEh) && ARow != Row()) return false;
  if (o.Contains(sebShowOnlyWhenGridActiveEh) && !IsGridFocused()) return false;
  if (o.Contains(sebShowOnlyWhenDataEditingEh)) {
    TDataSet* ds = dataLink_->DataSet();
    if (!ds || !IsEditState(ds->State())) return false;
  }
  return true;
}

TEditButtonStyleEh StyleOfButtonKind(int Kind) {
  switch (Kind) {
    case 1: return ebsEllipsisEh;
    case 5: return ebsUpDownEh;
    case 7: return ebsAltUpDownEh;
    case 8:
    case 9: return ebsAltDropDownEh;
    default: return ebsDropDownEh;
  }
}

// The extra pixel is the dividing line that PaintCellButton draws at the left of a flat button
// without themes: a button width of 17 takes 18 pixels.
int OwnButtonWidth(TCustomDBGridEh* Grid) {
  return Grid->EditButtonWidth() + (Grid->Flat() && !ThemesActive() ? 1 : 0);
}

// X and Y count from the cell's top left corner. The result is -1 for no button, 0 for the title's
// filter button or the column's own button, and i + 1 for item i of EditButtons.
int TCustomDBGridEh::EditButtonAtPos(int ACol, int ARow, int X, int Y, TColumnEh* Column) {
  if (!Column) return -1;
  const TRect cell = CellRect(ACol, ARow);
  if (ARow < TitleRowCount()) {
    if (!(stFilter_->Visible() && stFilter_->Location() == stflInTitleFilterEh)) return -1;
    const int b = Column->Title()->GetFilterButtonWidth();
    return X >= cell.Width() - b && X < cell.Width() ? 0 : -1;
  }
  if (ARow < GetTopDataOffset() || ARow >= RowCount()) return -1;
  const int total = Column->EditButtonsWidth();
  if (total <= 0) return -1;
  // The buttons are packed against the right edge: with a cell of 100 and a total of 34 they start
  // at 66. They hang from the top, so in a tall row a point at or below editButtonHeight_ misses
  // them.
  const int left = cell.Width() - total;
  if (X < left || Y >= editButtonHeight_) return -1;
  int x = left;
  if (ColumnButtonKind(Column) != 0) {
    x += OwnButtonWidth(this);
    if (X < x) return 0;
  }
  TEditButtonsEh* buttons = Column->EditButtons();
  for (int i = 0; i < buttons->Count(); ++i) {
    TEditButtonEh* b = buttons->Items(i);
    // A hidden button takes no room but keeps its number: with item 0 hidden, a hit on item 1
    // still gives 2, the number PaintCellButtons compares with hotEditButton_.
    if (!b->Visible()) continue;
    x += (b->Width() != 0 ? b->Width() : editButtonWidth_) + (Flat() ? 1 : 0);
    if (X < x) return i + 1;
  }
  return -1;
}

// A glyph button: a raised face (a framed flat face in the classic flat look) with the
// glyph centred. Every other style is a face of the shared painter.
static void DrawGlyphButton(TCanvas* C, const TRect& R, bool IsFlat, bool Pressed, TBitmap* Glyph, TColor Color) {
  RECT r = R;
  if (IsFlat && !ThemesActive()) {
    C->Brush()->SetColor(Color);
    C->FrameRect(R);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1));
  } else {
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    DrawEdge(C->Handle(), &r, Pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT);
  }
  if (Glyph && !Glyph->Empty())
    C->Draw((R.Left + R.Right - Glyph->Width()) / 2, (R.Top + R.Bottom - Glyph->Height()) / 2, Glyph);
}

// Alpha is the transparency in percent. At 0 the button goes straight to ACanvas; above 0 it is
// drawn opaque into the shared buffer, at the same coordinates, and then blended over a cell first
// filled with its plain colour, so that no earlier picture of the button shows through.
void TCustomDBGridEh::PaintCellButton(TColumnEh* Column, TCanvas* ACanvas, int Alpha, TBitmap* Glyph, TColor Color,
                                      bool Active, bool IsFlat, bool Hot, bool Pressed, const TRect& ClipRect,
                                      const TRect& ButtonRect, TEditButtonStyleEh Style) {
  TRect covered;
  IntersectRect(covered, ButtonRect, ClipRect);
  TCanvas* target = ACanvas;
  TBitmap* buffer = nullptr;
  if (Alpha > 0) {
    buffer =
        GetGridBufferBitmap(std::max(ClientWidth(), ButtonRect.Right), std::max(ClientHeight(), ButtonRect.Bottom));
    const TColor saved = ACanvas->Brush()->Color();
    ACanvas->Brush()->SetColor(Color);
    ACanvas->FillRect(covered);
    ACanvas->Brush()->SetColor(saved);
    target = buffer->Canvas();
    target->Font()->Assign(ACanvas->Font());
    // The buffer still holds whatever was last drawn on it, so the button's area is cleared before
    // the face goes on.
    target->Brush()->SetColor(Color);
    target->FillRect(ButtonRect);
  }
  const bool clip = !(ButtonRect.Left >= ClipRect.Left && ButtonRect.Top >= ClipRect.Top &&
                      ButtonRect.Right <= ClipRect.Right && ButtonRect.Bottom <= ClipRect.Bottom);
  TClipSaveRecEh save;
  if (clip) PushClipRect(target, ClipRect, save);
  {
    // Restores the clipping at the end of this inner block, before the blend and also when drawing
    // throws. The buffer's canvas outlives this call, so a clip left on it would cut off a later
    // button.
    auto done = Finally([&] {
      if (clip) PopClipRect(target, save);
    });
    TRect r = ButtonRect;
    // In the classic flat look the leftmost pixel column is the dividing line and the face starts
    // one pixel further right. A right-to-left column leaves the line out but gives up the pixel
    // all the same.
    if (IsFlat && !ThemesActive()) {
      const bool columnRtl = Column && Column->UseRightToLeftAlignment();
      if (!columnRtl) {
        target->Brush()->SetColor(Hot ? clBtnFace : Color);
        target->FrameRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
      }
      ++r.Left;
    }
    if (Style == ebsGlyphEh) DrawGlyphButton(target, r, IsFlat, Pressed, Glyph, Color);
    else DrawEditButtonFace(target, r, Color, FaceKindOfStyle(Style), Pressed ? 1 : 0, IsFlat, Hot, Active, 0);
  }
  if (buffer && !IsRectEmpty(covered)) {
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    // Turns transparency into the opacity AlphaBlend expects, from 0 to 255: Alpha 80 gives 20 *
    // 2.55, which is 51.
    blend.SourceConstantAlpha = static_cast<BYTE>(std::lround((100 - Alpha) * 2.55));
    AlphaBlend(ACanvas->Handle(), covered.Left, covered.Top, covered.Width(), covered.Height(),
               buffer->Canvas()->Handle(), covered.Left, covered.Top, covered.Width(), covered.Height(), blend);
  }
}

void TCustomDBGridEh::PaintCellButtons(TColumnEh* Column, const TRect& Strip, int ACol, int ARow, TGridDrawState State,
                                       bool Is3D, TColor CellColor) {
  TCanvas* c = Canvas();
  int alpha;
  // Design mode comes first and gives 30. The focused cell, or the whole current row under
  // dghRowHighlight, gets solid buttons, but not while filterEditorActive_ is set. What remains is
  // drawn faintly at 80, or more clearly at 30 when hot-tracked.
  if (ComponentState().Contains(csDesigning)) alpha = 30;
  else if (!filterEditorActive_ &&
           (State.Contains(gdFocused) || (optionsEh_.Contains(dghRowHighlight) && ARow == Row())))
    alpha = 0;
  else alpha = State.Contains(gdHotTrack) ? 30 : 80;
  const bool hotCell = HotCell() == TGridCoord(ACol, ARow);
  const int height = std::min(editButtonHeight_, Strip.Height());
  int x = Strip.Left, bottom = Strip.Top;
  const int kind = ColumnButtonKind(Column);
  if (kind != 0) {
    const int w = OwnButtonWidth(this);
    TRect br(x, Strip.Top, x + w, Strip.Top + height);
    // The shift leaves x alone, so the buttons that follow keep their places. What sticks out of
    // the strip is clipped off by PaintCellButton.
    if (Is3D) OffsetRect(br, 1, -1);
    PaintCellButton(Column, c, alpha, nullptr, CellColor, true, Flat(), hotCell && hotEditButton_ == 0, false, Strip,
                    br, StyleOfButtonKind(kind));
    x += w;
    bottom = std::max(bottom, br.Bottom);
  }
  TEditButtonsEh* buttons = Column->EditButtons();
  for (int i = 0; i < buttons->Count(); ++i) {
    TEditButtonEh* b = buttons->Items(i);
    if (!b->Visible()) continue;
    const int w = (b->Width() != 0 ? b->Width() : editButtonWidth_) + (Flat() && !ThemesActive() ? 1 : 0);
    const TRect br(x, Strip.Top, x + w, Strip.Top + height);
    PaintCellButton(Column, c, alpha, nullptr, CellColor, b->Enabled(), Flat(), hotCell && hotEditButton_ == i + 1,
                    false, Strip, br, b->Style());
    x += w;
    bottom = std::max(bottom, br.Bottom);
  }
  // The cell's text area ends where the strip begins, so the space under the buttons is filled
  // here. With a strip from 0 to 40 and buttons 17 high, pixel rows 17 to 39 are filled; with no
  // button drawn, bottom is still Strip.Top and the whole strip is.
  if (bottom < Strip.Bottom) {
    c->Brush()->SetColor(CellColor);
    c->FillRect(TRect(Strip.Left, bottom, Strip.Right, Strip.Bottom));
  }
}

// ---------------------------------------------------------------------------------
// Data cells

AnsiString TCustomDBGridEh::CellTextForCompare(TColumnEh* Column, int ACol, int ARow) {
  // Builds the text through the same grid and column steps as the painting, so values are compared
  // as they are shown. It reads whichever record is active, which the caller has to select first.
  // Font changes go to workFont_, so the canvas keeps its own font.
  TColCellParamsEh local;
  TColCellParamsEh* p = SharedColCellParams ? SharedColCellParams : &local;
  Column->FillColCellParams(p);
  p->Col = ACol;
  p->Row = ARow;
  workFont_->Assign(Column->Font());
  p->Font = workFont_;
  GetCellParams(Column, workFont_, p->Background, p->State);
  Column->GetCellParams(false, p);
  return p->Text;
}

void TCustomDBGridEh::PaintDataCell(int ACol, int ARow, TCellTypeEh /*CellType*/, TGridDrawState State,
                                    const TRect& ARect, int AreaCol, int AreaRow) {
  TCanvas* c = Canvas();
  TColumnEh* column = AreaCol >= 0 && AreaCol < columns_->Count() ? columns_->GetColumn(AreaCol) : nullptr;
  if (!column) {
    c->Brush()->SetColor(Color());
    c->FillRect(ARect);
    return;
  }
  c->Font()->Assign(column->Font());
  c->Brush()->SetColor(column->Color());
  TDataSet* ds = dataLink_->DataSet();
  // Rows without a record get the column's colour and nothing else. An empty dataset is let
  // through, so its blank row is still painted as a cell.
  if (!dataLink_->Active() || AreaRow < 0 || (AreaRow >= GetDataRowCount() && ds && !ds->IsEmpty())) {
    c->FillRect(ARect);
    return;
  }
  // Everything below reads the column's values from the active record, so the row's record is made
  // active first. The Finally object undoes this on each way out, the early return for a group row
  // included.
  SelectRecordForRow(AreaRow);
  auto done = Finally([&] { RestoreActiveRecord(); });
  TGroupDataTreeNodeEh* groupNode = GroupingActive() ? drawingGroupNode_ : nullptr;
  if (groupNode && groupNode->IsGroup()) {
    PaintGroupRow(column, ARow, ARect, State, AreaRow);
    return;
  }
  TColor bg = column->Color();
  // A column with a colour of its own keeps it instead of the stripes. The record number decides,
  // not the screen row, so a record keeps its stripe while scrolling: record 7 gets OddRowColor,
  // record 8 EvenRowColor. A number of 0 or less leaves the column's colour.
  if (column->Color() == Color() && OddRowColor() != EvenRowColor() && ds->IsSequenced()) {
    const int n = ds->RecNo();
    if (n > 0) bg = n % 2 == 1 ? OddRowColor() : EvenRowColor();
  }
  c->Brush()->SetColor(bg);
  // One parameter object serves the cells in turn, so its fields are set afresh, or a change made
  // for the previous cell would show up in this one. Font points at the canvas font itself:
  // altering it alters the font the text is drawn with.
  TColCellParamsEh* p = cellParams_;
  p->State = State;
  p->Font = c->Font();
  p->Alignment = column->Alignment();
  p->Background = bg;
  p->KeepBackground = false;
  p->Text = column->GetDisplayText();
  p->ImageIndex = column->GetImageIndex();
  p->CheckboxState = column->GetCheckboxState();
  p->DrawAsFixed = false;
  p->ReadOnly = !column->CanModify(false);
  p->Col = ACol;
  p->Row = ARow;
  p->CellRect = ARect;
  p->TextEditing = column->TextEditing();
  GetCellParams(column, c->Font(), p->Background, State);
  column->GetCellParams(false, p);

  TRect r = ARect;
  // Group indent, tree area and row detail area stand in the first visible column, and each moves
  // r.Left further right. The limit at r.Right stops the rectangle turning inside out: an indent
  // of 40 in a cell 30 wide leaves an empty r.
  if (IsFirstVisibleColumn(column)) {
    // A panel paints the indent once for the whole record.
    if (groupNode && groupIndent_ > 0 && !rowPanel_->Active()) {
      PaintGroupIndent(ARect, AreaRow, groupNode->Level());
      r.Left = std::min(r.Right, r.Left + groupIndent_);
    }
    if (MemTableShowsTree()) {
      PaintTreeNodeArea(AreaCol, AreaRow, r, State);
      r.Left = std::min(r.Right, r.Left + GetTreeIndent());
    }
    r.Left = std::min(r.Right, r.Left + PaintRowDetailArea(ARow, r, State));
  }

  bool processed = false;
  if (OnAdvDrawDataCell)
    OnAdvDrawDataCell(this, TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), column, r, p, processed);
  if (!processed && column->OnAdvDrawDataCell)
    column->OnAdvDrawDataCell(this, TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), column, r, p, processed);
  if (!processed) PaintDataCellContent(column, ACol, ARow, AreaCol, AreaRow, r, p);

  // This also runs for a cell that an event has painted. It looks at p->State, which a handler may
  // have changed, and not at the State passed in.
  if (DefaultDrawing() && p->State.Contains(gdFocused) && IsGridFocused() && !ComponentState().Contains(csDesigning) &&
      !options_.Contains(dgRowSelect) && !updateLock_.Locked() && GetParentForm() &&
      GetParentForm()->ActiveControl() == this && style_ && style_->ShowFocusFrame())
    DrawFocusFrame(c, r);
}

// Returns whether the background is done; on false the caller still has to fill it. The brush must
// already hold the cell's colour, because the fills here use it.
bool TCustomDBGridEh::PaintDataCellBackground(bool Themed, bool Is3D, const TRect& R, TGridDrawState State, int ARow) {
  TCanvas* c = Canvas();
  const bool themes = ThemesActive();
  const bool rowHighlight = optionsEh_.Contains(dghRowHighlight);
  const bool ownFill = (themes && rowHighlight && ARow == Row() && !State.Contains(gdCurrent)) ||
                       (themes && (State.Contains(gdHotTrack) || (rowHighlight && ARow == HotCell().Y)));
  if (ownFill) {
    if (State.Contains(gdFocused)) c->FillRect(R);
    else PaintVerticalGradient(c, R, MixColors(c->Brush()->Color(), clBtnHighlight, 85), c->Brush()->Color());
    return true;
  }
  if (Is3D && !State.Contains(gdSelected) && (Themed || (Flat() && themes))) {
    PaintCellBackground(Themed, R, Is3D, TRect(), false, false);
    return true;
  }
  return false;
}

void TCustomDBGridEh::PaintDataCellContent(TColumnEh* Column, int ACol, int ARow, int AreaCol, int AreaRow,
                                           const TRect& ARect, TColCellParamsEh* Params) {
  TCanvas* c = Canvas();
  bool is3D = CellIs3D(ACol, ARow, Params->State, ARect);
  if (Params->DrawAsFixed && !is3D) is3D = optionsEh_.Contains(dghFixed3D);
  const bool themed = IsThemedDrawing(is3D);
  TRect content = ARect;
  // For a raised cell of 0, 0, 100, 20, content becomes -1, -1, 101, 21 with themes, 1, 1, 100, 20
  // in the flat look and 1, 1, 99, 19 otherwise. With themes textRect still keeps to ARect.
  if (is3D) {
    if (themed) InflateRect(content, 1, 1);
    else if (Flat()) {
      ++content.Left;
      ++content.Top;
    } else InflateRect(content, -1, -1);
  }
  const int dx = is3D ? 1 : 2;
  const int dy = Flat() ? dx - 1 : dx;
  TRect textRect = themed ? ARect : content;
  const bool overdrawn = OnDrawColumnCell || (OnDrawDataCell && !columns_->IsCustomized());

  const bool buttons = !Params->DrawAsFixed && CellEditButtonsShown(Column, ARow, Params->State);
  TRect strip;
  if (buttons) {
    // Limited to the cell's width: 34 pixels of buttons in a cell of 20 take all 20, and the empty
    // textRect then skips the text.
    const int bw = std::min(Column->EditButtonsWidth(), std::max(0, textRect.Width()));
    strip = TRect(textRect.Right - bw, textRect.Top, textRect.Right, textRect.Bottom);
    textRect.Right -= bw;
  }

  if (Params->DrawAsFixed && !Params->KeepBackground) Params->Background = FixedColor();
  // KeepBackground protects the current cell alone, or the current row under dgRowSelect; other
  // cells can still be highlighted as selected.
  const bool currentCell = ARow == Row() && (ACol == Col() || options_.Contains(dgRowSelect));
  if (!(Params->KeepBackground && currentCell)) {
    if (GetSelectedCellHighlight(ACol, ARow, AreaCol, AreaRow, Params->State, Params->Background, c->Font()))
      Params->State.Include(gdSelected);
  }
  c->Brush()->SetColor(Params->Background);

  // Repeated values: a run of equal texts shows its value once.
  Byte run = 0;
  if (Column->HideDuplicates() && !Params->DrawAsFixed) {
    // For the texts A, A, B the first row shows A and is marked kContinued, the second is blanked
    // and marked kContinuing, and the third shows B. Neighbours are looked up among the data
    // link's records only, so its first record shows its value even if the one before it in the
    // dataset is equal.
    const int active = dataLink_->ActiveRecord();
    auto neighbourText = [&](int Row) {
      dataLink_->SetActiveRecord(Row);
      auto done = Finally([&] { dataLink_->SetActiveRecord(active); });
      return CellTextForCompare(Column, ACol, ARow);
    };
    if (active > 0 && neighbourText(active - 1) == Params->Text) {
      Params->Text.clear();
      Params->ImageIndex = -1;
      run |= kContinuing;
    }
    // Params->Text may have been cleared just above, so the cell's own text is built anew for this
    // comparison.
    if (active + 1 < dataLink_->RecordCount() && neighbourText(active + 1) == CellTextForCompare(Column, ACol, ARow))
      run |= kContinued;
  }

  if (!Params->DrawAsFixed && DefaultDrawing() && !IsRectEmpty(textRect)) {
    const bool painted = PaintDataCellBackground(themed, is3D, textRect, Params->State, ARow);
    if (!painted && textRect != ARect && !themed) {
      // The margin left by a raised cell belongs to the cell's colour too.
      c->FillRect(ARect);
    }
    TCustomImageList* images = Column->ImageList();
    // The image area is the image width plus 4: for 16 pixels from 0 it ends at 20 and the text
    // starts at 21. It is reserved without an image too, so texts line up, and it keeps the
    // column's colour in a highlighted cell.
    if (images && Column->ShowImageAndText()) {
      const TRect area(textRect.Left, textRect.Top, std::min(textRect.Right, textRect.Left + images->Width() + 4),
                       textRect.Bottom);
      const TColor saved = c->Brush()->Color();
      c->Brush()->SetColor(Column->Color());
      c->FillRect(area);
      c->Brush()->SetColor(saved);
      if (Params->ImageIndex >= 0) DrawImageInRect(images, nullptr, c, area, Params->ImageIndex, 0, taCenter);
      textRect.Left = area.Right + 1;
    }
    switch (Column->GetColumnType()) {
      case ckImageList:
        if (!painted) c->FillRect(textRect);
        if (images && Params->ImageIndex >= 0)
          DrawImageInRect(images, nullptr, c, textRect, Params->ImageIndex, 0, taCenter);
        break;
      case ckCheckBox: {
        if (!painted) c->FillRect(textRect);
        const int gw = CheckBoxGlyphSize(), gh = StdCheckBoxHeight;
        // Centres the box: 13 pixels in a width of 100 start at 43. In a width of 9 the sum gives
        // -2, and the limit moves the box back to the left edge.
        TRect box(std::max(textRect.Left, (textRect.Left + textRect.Right - gw) / 2),
                  std::max(textRect.Top, (textRect.Top + textRect.Bottom - gh) / 2), 0, 0);
        box.Right = box.Left + gw;
        box.Bottom = box.Top + gh;
        PaintButtonMirrored(c, box, c->Brush()->Color(), bfkCheckBox, 0, Flat(), false, true, Params->CheckboxState);
        break;
      }
      case ckGraphic: PaintGraphicData(Column, textRect); break;
      default: {
        // Held back while a handler may paint the cell over (a search's highlight does),
        // and drawn by whatever else is drawn next, or at the end of the cell.
        c->HoldTexts(overdrawn);
        auto unheld = Finally([&] { c->HoldTexts(false); });
        WriteCellText(Column, c, textRect, !painted, dx, dy, Params->Text, Params->Alignment, Column->Layout(),
                      Column->WordWrap() && Column->HasRoomForWrap(textRect.Height()), Column->EndEllipsis(), 0, 0);
        break;
      }
    }
  } else if (Params->DrawAsFixed && DefaultDrawing()) {
    // A cell drawn as fixed shows its text on the fixed background, raised like a fixed cell.
    PaintCellBackground(themed, ARect, is3D, TRect(), false, false);
    WriteCellText(Column, c, content, false, dx, dy, Params->Text, Params->Alignment, Column->Layout(),
                  Column->WordWrap() && Column->HasRoomForWrap(content.Height()), Column->EndEllipsis(), 0, 0);
    if (is3D && !themed) PaintCellEdges(ARect, false, false, true, true);
  }

  if (buttons && !IsRectEmpty(strip))
    PaintCellButtons(Column, strip, ACol, ARow, Params->State, is3D, Params->Background);

  if (!Params->DrawAsFixed && ARow == Row()) {
    TDataSet* ds = dataLink_->DataSet();
    TField* f = Column->Field();
    bool draw = Column->HighlightRequired() && ds && IsEditState(ds->State()) && f && f->Required() && f->IsNull();
    // The handler receives the grid's own finding in draw and can turn the mark on as well as off.
    if (Column->OnCheckDrawRequiredState) Column->OnCheckDrawRequiredState(Column, Params->Text, draw);
    if (draw) {
      const TPenStyle style = c->Pen()->Style();
      const TColor color = c->Pen()->Color();
      c->Pen()->SetColor(static_cast<TColor>(RGB(255, 0, 0)));
      c->Pen()->SetStyle(psDot);
      c->MoveTo(ARect.Left + 2, ARect.Bottom - 1);
      c->LineTo(ARect.Right - 3, ARect.Bottom - 1);
      c->Pen()->SetStyle(style);
      c->Pen()->SetColor(color);
    }
  }

  if (!columns_->IsCustomized()) DrawDataCell(ARect, Column->Field(), Params->State);
  DrawColumnCell(ARect, AreaCol, Column, Params->State);
  c->FlushDeferredFill();
  // The search mark follows the drawing events, so they cannot paint over it.
  if (incSearching_ && ARow == Row() && AreaCol == GetCurrentColumnIndex() && !Params->DrawAsFixed)
    PaintIncSearchMark(Column, textRect, dx, dy, Params->Text, Params->Alignment);

  // Repaints the row lines inside a run in the column's colour, so equal cells look like one. The
  // line above lies at ARect.Top - 1 and the one below at ARect.Bottom, both outside the cell. Two
  // neighbours share a line and both repaint it, so the order in which they are painted does not
  // matter.
  if (run != 0 && options_.Contains(dgRowLines)) {
    const TColor saved = c->Pen()->Color();
    c->Pen()->SetColor(Column->Color());
    if (run & kContinuing) {
      c->MoveTo(ARect.Left, ARect.Top - 1);
      c->LineTo(ARect.Right, ARect.Top - 1);
    }
    if (run & kContinued) {
      c->MoveTo(ARect.Left, ARect.Bottom);
      c->LineTo(ARect.Right, ARect.Bottom);
    }
    c->Pen()->SetColor(saved);
  }
}
