// The base grid: cell geometry with fixed, frozen, scrollable and trailing ("contra")
// bands, the draw information every paint, hit test, scroll and mouse operation reads,
// the cached grid lines, scrolling by cells and pixels, row and column sizing and
// moving, the keyboard and the current cell, range selection and the in-place editor.
#pragma once

#include "platform/core/owned.h"
#include "platform/vcl/controls.h"

#include <optional>
#include <vector>

class TCustomGridEh;
class TInplaceEdit;
class TFiler;

// ---------------------------------------------------------------------------------
// Auxiliary types

// A cell: X is the column, Y the row.
struct TGridCoord {
  int X = 0, Y = 0;
  constexpr TGridCoord() = default;
  constexpr TGridCoord(int x, int y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// An inclusive range of cells.
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr TGridRect() = default;
  constexpr TGridRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
  friend constexpr bool operator==(const TGridRect&, const TGridRect&) = default;
};

TGridRect MakeGridRect(TGridCoord a, TGridCoord b);
bool CellInGridRect(TGridCoord cell, const TGridRect& r);

BRI_ENUM(TGridDrawStateFlag, gdSelected, gdFocused, gdFixed, gdHotTrack, gdCurrent)
using TGridDrawState = TSet<TGridDrawStateFlag, 8>;

using TIntegerArray = std::vector<int>;
using TPointArray = std::vector<TPoint>;
using TDWORDArray = std::vector<DWORD>;

BRI_ENUM(TGridOptionEh, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
         goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor,
         goThumbTracking, goExtendVertLines)
using TGridOptionsEh = TSet<TGridOptionEh, 16>;

BRI_ENUM(TGridStateEh, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving)

// X and Y are relative to the cell's top-left corner.
using TGridEhCellMouseEvent =
    TEvent<void(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMovedEvent = TEvent<void(TObject* Sender, int FromIndex, int ToIndex)>;

BRI_EXCEPTION(EInvalidGridOperationEh, Exception)
[[noreturn]] void RaiseGridOperationError(const AnsiString& Text);

extern const char* const SGridIndexOutOfRange;     // "Grid index out of range"
extern const char* const STooManyDeleted;          // "Too many rows or columns deleted"
extern const char* const SGridTooLarge;            // "Grid too large for operation"
extern const char* const SFixedColTooBig;          // "Fixed column count must be less than column count"
extern const char* const SFixedRowTooBig;          // "Fixed row count must be less than row count"
extern const char* const SContraColCountNegative;  // "FContraColCount can not be negative."
extern const char* const SContraRowCountNegative;  // "FContraRowCount can not be negative."

// The grid's window timer for auto-scroll while selecting or moving, and its interval.
constexpr UINT_PTR GridAutoScrollTimerId = 1;
constexpr UINT GridAutoScrollInterval = 60;
// The cell-scrolling scroll bar is a 0..127 scale.
constexpr int GridScrollBarScale = 127;
// Extent lists never hold more entries than this.
constexpr int MaxExtentListCount = 134217725;
// The line after a cell that LineVisibility is asked about: the vertical line to its right
// (asked as 3, or as 1) or the horizontal line below it.
constexpr int LineKindVert = 3, LineKindVertAlt = 1, LineKindHorz = 2;

// Extent lists: entry 0 holds the count N, entry i + 1 belongs to line i; an empty list
// means every line has the default.
void ModifyExtentList(TIntegerArray& List, int Index, int Amount, int Default);
void ResizeExtentList(TIntegerArray& List, int NewCount, int Default);
void MoveExtentEntry(TIntegerArray& List, int From, int To);
bool SameExtentLists(const TIntegerArray& A, const TIntegerArray& B);

// ---------------------------------------------------------------------------------
// Draw information

struct TGridAxisDrawInfoEh {
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;
  int GridBoundary = 0;
  int ScrollAreaEnd = 0;
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;
  int FixedCellCount = 0;
  int FirstGridCell = 0;
  int GridCellCount = 0;
  int FrozenBoundary = 0;
  int FrozenCellCount = 0;
  int ContraCellCount = 0;
  int ContraStart = 0;
  int GridExtent = 0;
  int ClientExtent = 0;
  int DrawEnd = 0;
  int FullCellCount = 0;
  int FirstCellOffset = 0;
  int ScrolledStart = 0;
  int StartIndent = 0;
  int EndIndent = 0;
  // The width (columns) or height (rows) of a line.
  const TCustomGridEh* Grid = nullptr;
  bool Rows = false;
  int GetExtent(int Index) const;
};

struct TGridDrawInfoEh {
  TGridAxisDrawInfoEh Horz, Vert;
};

// ---------------------------------------------------------------------------------
// The areas between the client edges and the cells

class TGridOutBoundaryDataEh : public TPersistent {
  BRI_CLASS(TGridOutBoundaryDataEh, TPersistent)
 public:
  explicit TGridOutBoundaryDataEh(TCustomGridEh* AGrid) : grid_(AGrid) {}
  int LeftIndent() const { return leftIndent_; }
  void SetLeftIndent(int v) { leftIndent_ = v; }
  int TopIndent() const { return topIndent_; }
  void SetTopIndent(int v);
  int RightIndent() const { return rightIndent_; }
  void SetRightIndent(int v) { rightIndent_ = v; }
  int BottomIndent() const { return bottomIndent_; }
  void SetBottomIndent(int v) { bottomIndent_ = v; }
  bool LeftOwnsTopCorner() const { return leftOwnsTopCorner_; }
  void SetLeftOwnsTopCorner(bool v) { leftOwnsTopCorner_ = v; }
  bool RightOwnsTopCorner() const { return rightOwnsTopCorner_; }
  void SetRightOwnsTopCorner(bool v) { rightOwnsTopCorner_ = v; }
  bool LeftOwnsBottomCorner() const { return leftOwnsBottomCorner_; }
  void SetLeftOwnsBottomCorner(bool v) { leftOwnsBottomCorner_ = v; }
  bool RightOwnsBottomCorner() const { return rightOwnsBottomCorner_; }
  void SetRightOwnsBottomCorner(bool v) { rightOwnsBottomCorner_ = v; }
  TCustomGridEh* Grid() const { return grid_; }
  // Side 0 top, 1 left, 2 bottom, 3 right; false when that area does not exist.
  bool SideRect(int Side, TRect& R) const;
  void InvalidateSide(int Side);

 private:
  int leftIndent_ = 0, topIndent_ = 0, rightIndent_ = 0, bottomIndent_ = 0;
  bool leftOwnsTopCorner_ = false, rightOwnsTopCorner_ = false;
  bool leftOwnsBottomCorner_ = false, rightOwnsBottomCorner_ = false;
  TCustomGridEh* grid_;
};

// ---------------------------------------------------------------------------------
// Line colours per band. Nothing sets them, so each getter answers its fallback.

class TGridLineColorsEh : public TPersistent {
  BRI_CLASS(TGridLineColorsEh, TPersistent)
 public:
  explicit TGridLineColorsEh(TCustomGridEh* AGrid) : grid_(AGrid) {}
  TCustomGridEh* Grid() const { return grid_; }
  virtual TColor DarkLineColor();
  virtual TColor LightLineColor();
  virtual TColor CellLineColor(int Col, int Row);
  virtual TColor ContraColLineColor(int Col, int Row);
  virtual TColor ContraRowLineColor(int Col, int Row);
  virtual TColor FrozenColLineColor(int Col, int Row);
  virtual TColor FrozenRowLineColor(int Col, int Row);
  // The vertical lines of multi-line titles in the data-aware grid.
  virtual TColor TitleVertLineColor();
  virtual TColor FrozenColBoundaryColor();
  virtual TColor ContraRowAreaColor();
  virtual TColor ContraColAreaColor();
  virtual TColor ContraColBoundaryColor();
  virtual TColor ContraRowBoundaryColor();

 protected:
  TColor darkLineColor_ = clDefault, lightLineColor_ = clDefault, titleVertLineColor_ = clDefault,
         frozenColBoundaryColor_ = clDefault, contraRowAreaColor_ = clDefault, contraColAreaColor_ = clDefault,
         contraColBoundaryColor_ = clDefault, contraRowBoundaryColor_ = clDefault;

 private:
  TColor Own(TColor v, TColor fallback) { return v == clDefault ? fallback : v; }
  TCustomGridEh* grid_;
};

// ---------------------------------------------------------------------------------
// Grid-line batches: the segments of one band, one batch per colour

struct TGridLinesEh {
  TColor Color = 0;
  TPointArray Points;  // two points per segment
};

class TGridLinesCacheEh : public TObject {
  BRI_CLASS(TGridLinesCacheEh, TObject)
 public:
  void Clear();
  int Count() const { return used_; }
  TGridLinesEh* Items(int i) {
    CheckListIndex(i, used_);
    return &batches_[static_cast<size_t>(i)];
  }
  TGridLinesEh* FindOrAdd(TColor Color);
  void AddLine(TColor Color, int X1, int Y1, int X2, int Y2);
  // Draws the batches in order of first use, one poly-poly-line per colour.
  void Flush(TCustomGridEh* Grid, TCanvas* Canvas);

 private:
  // Batches keep their buffers between paints; only the first used_ are live.
  std::vector<TGridLinesEh> batches_;
  int used_ = 0;
  TDWORDArray counts_;
};

// ---------------------------------------------------------------------------------
// The base grid

class TCustomGridEh : public TCustomControl {
  BRI_CLASS(TCustomGridEh, TCustomControl)
  friend class TInplaceEdit;
  friend struct TGridAxisDrawInfoEh;

 public:
  explicit TCustomGridEh(TComponent* AOwner);
  ~TCustomGridEh() override;
  void BeforeDestruction() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;
  // The grid's own request to paint everything: while the blank area right of the last
  // column and below the last row keeps its colour, only the cells are painted again.
  void Invalidate() override;

  // Model
  int ColCount() const { return colCount_; }
  void SetColCount(int Value);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int Value);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int Value);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int Value);
  int ContraColCount() const { return contraColCount_; }
  void SetContraColCount(int Value);
  int ContraRowCount() const { return contraRowCount_; }
  void SetContraRowCount(int Value);
  int FrozenColCount() const { return frozenColCount_; }
  void SetFrozenColCount(int Value);
  int FrozenRowCount() const { return frozenRowCount_; }
  int FullColCount() const { return colCount_ + contraColCount_; }
  int FullRowCount() const { return rowCount_ + contraRowCount_; }
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int Value) { defaultColWidth_ = Value; }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int Value);
  int ColWidths(int Index) const { return GetColWidths(Index); }
  void SetColWidths(int Index, int Value);
  int RowHeights(int Index) const { return GetRowHeights(Index); }
  void SetRowHeights(int Index, int Value);
  bool TabStops(int Index) const { return GetTabStops(Index); }
  void SetTabStops(int Index, bool Value) { SetColumnTabStop(Index, Value); }
  int GetColWidths(int Index) const {
    return !colWidths_.empty() && Index >= 0 && Index < FullColCount() ? colWidths_[static_cast<size_t>(Index) + 1]
                                                                       : defaultColWidth_;
  }
  int GetRowHeights(int Index) const {
    return !rowHeights_.empty() && Index >= 0 && Index < FullRowCount() ? rowHeights_[static_cast<size_t>(Index) + 1]
                                                                        : defaultRowHeight_;
  }
  bool GetTabStops(int Index) const;
  void SetColumnTabStop(int Index, bool Value);
  // The extent lists themselves (entry 0 is the count).
  const TIntegerArray& ColWidthsList() const { return colWidths_; }
  const TIntegerArray& RowHeightsList() const { return rowHeights_; }
  const TIntegerArray& TabStopsList() const { return tabStops_; }

  // Current cell, anchor and view
  int Col() const { return current_.X; }
  void SetCol(int Value);
  int Row() const { return current_.Y; }
  void SetRow(int Value);
  TGridCoord Current() const { return current_; }
  TGridCoord Anchor() const { return anchor_; }
  TGridCoord TopLeft() const { return topLeft_; }
  int LeftCol() const { return topLeft_.X; }
  void SetLeftCol(int Value);
  int TopRow() const { return topLeft_.Y; }
  void SetTopRow(int Value);
  int LeftColOffset() const { return leftColOffset_; }
  int TopRowOffset() const { return topRowOffset_; }
  TGridRect SelectionGridRect() const { return MakeGridRect(current_, anchor_); }
  void SetCurrentCell(int ACol, int ARow, bool AMoveAnchor, bool ScrollHorz, bool ScrollVert);

  // Appearance and behaviour
  TGridOptionsEh Options() const { return options_; }
  void SetOptions(TGridOptionsEh Value);
  TGridOptionsEh DesignOptionsBoost() const { return designOptionsBoost_; }
  void SetDesignOptionsBoost(TGridOptionsEh Value) { designOptionsBoost_ = Value; }
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; }
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int Value);
  TColor GridLineColor() const { return gridLineColor_; }
  bool CanEditModify() const { return canEditModify_; }
  void SetCanEditModify(bool Value) { canEditModify_ = Value; }
  bool SaveCellExtents() const { return saveCellExtents_; }
  void SetSaveCellExtents(bool Value) { saveCellExtents_ = Value; }
  bool InvalidateAllOnCountChange() const { return invalidateAllOnCountChange_; }
  void SetInvalidateAllOnCountChange(bool Value) { invalidateAllOnCountChange_ = Value; }
  TGridLineColorsEh* LineColors() const { return lineColors_.get(); }
  TGridOutBoundaryDataEh* OutBoundaryData() const { return outBoundaryData_.get(); }
  TGridLinesCacheEh* LinesCache() const { return linesCache_.get(); }

  // State
  TGridStateEh GridState() const { return gridState_; }
  TPoint HitTest() const { return hitTest_; }
  int InplaceCol() const { return inplaceCol_; }
  int InplaceRow() const { return inplaceRow_; }
  TInplaceEdit* InplaceEditor() const { return inplaceEditor_; }
  TGridCoord MouseDownCell() const { return mouseDownCell_; }
  TGridCoord HotCell() const { return hotCell_; }
  TPoint HotCellOffset() const { return hotCellOffset_; }
  int SizingIndex() const { return sizingIndex_; }
  int SizingPos() const { return sizingPos_; }
  int SizingOfs() const { return sizingOfs_; }
  int MoveIndex() const { return moveIndex_; }
  int MovePos() const { return movePos_; }
  bool MoveDropAfter() const { return moveDropAfter_; }
  int HorzExtent() const { return horzExtent_; }
  int VertExtent() const { return vertExtent_; }
  int HorzPosition() const { return horzPosition_; }
  int VertPosition() const { return vertPosition_; }
  int HorzPageExtent() const { return horzPageExtent_; }
  int VertPageExtent() const { return vertPageExtent_; }

  // Geometry
  void ComputeLayoutInfo(TGridDrawInfoEh& Info);
  TGridCoord CellAtPoint(int X, int Y, const TGridDrawInfoEh& Info);
  TGridCoord CellAtClientPoint(int X, int Y);
  TRect CellRect(int ACol, int ARow);
  TRect RangeRect(int ALeft, int ATop, int ARight, int ABottom);
  TRect BoxRect(const TGridRect& Range, bool IncludeLines);
  int VisibleColumnCount();
  int VisibleRowCount();
  int CellsAreaWidth();
  int CellsAreaHeight();

  // Invalidation and update lock
  void InvalidateGrid();
  void InvalidateGridRect(const TGridRect& Range);
  void InvalidateCell(int ACol, int ARow);
  void InvalidateColumn(int ACol);
  void InvalidateRow(int ARow);
  void BeginUpdateLock() { updateLockCount_.Begin(); }
  void EndUpdateLock() { updateLockCount_.End(); }
  bool IsUpdateLocked() const { return updateLockCount_.Locked(); }
  int UpdateLockCount() const { return updateLockCount_.Count(); }
  void NotifyDesignerModified();

  // Scrolling
  void MoveTopLeft(int ALeft, int ATop);
  void ScrollByPixels(int DeltaX, int DeltaY);
  void ScrollCellIntoView(TGridCoord Cell, bool Horz, bool Vert);
  TGridCoord CalcMaxTopLeft(TGridCoord Cell);
  TGridCoord CalcMaxTopLeftOffset(TGridCoord Cell);
  void UpdateScrollBars();
  void UpdateScrollPos();
  void RecalcHorzExtent();
  void RecalcVertExtent();
  void ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos, bool UseRightToLeft);

  // Mouse
  bool IsOverSizingLine(int X, int Y);
  void BeginColumnMoveAt(int Index, int X, int Y, const TGridDrawInfoEh& Info);

  // Keyboard, focus and editing
  bool HasInputFocus();
  void PlaceInputMethodAtCurrentCell();
  void ShowEditorWithChar(char Ch);
  bool EnsureInplaceEditor();
  void HideInplaceEditor();
  void ForceEditorRefresh();
  void InvalidateSelectionChange(const TGridRect& OldSelection);
  // Invalidates, without erasing, what lies in exactly one of two client rectangles.
  void InvalidateRectChange(const TRect& OldRect, const TRect& NewRect);

  TGridEhCellMouseEvent OnCellMouseClick;

  // ---- Moving rows and columns with the mouse: whether a move may begin, where it may
  // end, and what follows it
  virtual bool MayBeginColumnMove(int& From, int& To, TPoint MousePt);
  virtual bool MayBeginRowMove(int& From, int& To, TPoint MousePt);
  virtual bool CheckColumnMoveTarget(int& From, int& To, TPoint MousePt);
  virtual bool CheckRowMoveTarget(int& From, int& To, TPoint MousePt);
  virtual bool MayEndColumnMove(int& From, int& To, TPoint MousePt);
  virtual bool MayEndRowMove(int& From, int& To, TPoint MousePt);
  virtual void HideMoveLine();
  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual void RowMoved(int /*FromIndex*/, int /*ToIndex*/) {}

  // ---- Sizing rows and columns with the mouse
  virtual void DetectSizingLine(int X, int Y, TGridStateEh& State, int& Index, int& Pos, int& Ofs,
                                const TGridDrawInfoEh& Info);
  virtual void SizingLineRange(const TGridDrawInfoEh& Info, int& From, int& To);
  virtual void CancelMouseOperation();
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();

  // ---- Counts and extents
  virtual void ChangeLineCount(int Index, int Amount, bool Rows);
  virtual void ChangeContraCounts(int NewColCount, int NewRowCount);
  virtual void DeleteColumn(int ACol);
  virtual void DeleteRow(int ARow);
  virtual void SizeChanged(int /*OldColCount*/, int /*OldRowCount*/) {}
  virtual void BoundaryChanged();

  // ---- Scrolling: by cells or by pixels, and the step of each
  virtual int HorzScrollStep();
  virtual int VertScrollStep();
  virtual bool HorzPixelScrolling();
  virtual bool VertPixelScrolling();
  virtual void ScrollDataArea(int DX, int DY);

  // ---- Keys, clicks and the current cell
  virtual bool GridKeyAllowed(Word Key, TShiftState Shift);
  virtual bool ClickMessageAllowed(const TWMMouse& Message);
  virtual bool MayFocusCell(int ACol, int ARow);
  virtual void MoveToCell(int ACol, int ARow, bool AMoveAnchor);
  virtual void StepAnchor(int Directions);
  virtual void CellMouseClick(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void DefaultCellMouseClick(TGridCoord /*Cell*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int /*X*/,
                                     int /*Y*/) {}
  virtual bool IsHotTrackCell(int ACol, int ARow);
  virtual void TrackHotCell(int X, int Y);

  // ---- The in-place editor: whether it may show and edit, what it shows, where, and
  // where its text goes
  virtual TInplaceEdit* CreateInplaceEditor();
  virtual bool EditorMayShow();
  virtual bool EditorMayModify();
  virtual bool EditorKeyAllowed(char Key);
  virtual TRect EditorCellRect(int ACol, int ARow);
  virtual int EditorMaxLength();
  virtual AnsiString EditorMaskFor(int ACol, int ARow);
  virtual AnsiString EditorTextFor(int ACol, int ARow);
  virtual void SetEditorText(int /*ACol*/, int /*ARow*/, const AnsiString& /*Value*/) {}
  virtual void ShowEditor();
  virtual void HideEditor();
  virtual void UpdateEditor();
  virtual void CommitEditorText();
  virtual void RefreshEditorAndHotCell();

  // ---- Kept for subclasses; nothing in the grid asks it
  virtual int ReservedQuery() { return 0; }

  void DefineProperties(TFiler* Filer) override;

 protected:
  // The lines cache draws the grid lines it holds.
  friend class TGridLinesCacheEh;

  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  // Before a paint of the window: a narrowed Invalidate takes in the cells as they stand
  // and as shown, or the whole client where the colour changed (a paint that draws its own
  // way calls it before it begins).
  void SettleNarrowedInvalidate();
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void DoExit() override;

  // ---- Painting: the cells, the grid lines, the area outside the cells, and the lines
  // that follow a sizing or a move
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) = 0;
  virtual void LineVisibility(int ACol, int ARow, int Kind, bool& Visible, TColor& Color, bool& Flag);
  virtual TGridLineColorsEh* CreateGridLineColors();
  virtual void UpdateGridLineColor();
  virtual void FlatChanged() {}
  virtual void PaintOutBoundaryAreas();
  virtual void PaintOutBoundaryArea(const TRect& R);
  virtual void PaintSpareAreaA(const TRect& R);
  virtual void PaintSpareAreaB(const TRect& R);
  virtual void PaintSpareAreaC(const TRect& R);
  virtual void DrawSizingLine(const TGridDrawInfoEh& Info);
  void DrawMove(const TGridDrawInfoEh& Info);
  void DrawPolyline(const TPoint* Points, int Count);
  void DrawPolyPolyline(TPoint* Points, const DWORD* Counts, int NumPoints);
  void FillGradientStrip(TCanvas* ACanvas, const TRect& R, TColor TopColor, TColor BottomColor);
  void DrawCellEdge(TCanvas* ACanvas, const TRect& R, bool Down1, bool Down2, bool LeftSide, bool RightSide);
  void ExtendVertLines(int FromX, int ToX);

  // Extent and count changes
  void ChangeSize(int NewColCount, int NewRowCount);
  void InitializePositions();
  void MoveColumn(int FromIndex, int ToIndex);
  void MoveRow(int FromIndex, int ToIndex);
  void AdjustHorzExtent(int Index, int OldWidth, int NewWidth);
  void AdjustVertExtent(int Index, int OldHeight, int NewHeight);

  // Current cell and selection
  void MoveCurrent(int ACol, int ARow, bool AMoveAnchor, bool ScrollHorz, bool ScrollVert);
  void MoveAnchor(TGridCoord Cell, bool Show);

  // Scrolling internals
  void TopLeftMoved(TGridCoord OldTopLeft, TPoint OldOffsets);
  void ScrollDataRect(int DX, int DY);
  void ShiftTopLeftByPixels(int DX, int DY);
  // The layout for a given client size.
  void ComputeLayoutInfoFor(TGridDrawInfoEh& Info, int W, int H);
  // Whether the horizontal axis scrolls by pixels: pixel scrolling, or a single column
  // (whose hidden part could not be reached by cells).
  bool HorzScrollsByPixels();
  void RecalcPixelPositions();

  bool IsDesigning() const { return ComponentState().Contains(csDesigning); }
  // A virtual call in the base constructor reaches only the base class: constructors of
  // grids with line colours of their own call this.
  void RecreateGridLineColors();

  // Fields
  TGridCoord anchor_;
  TBorderStyle borderStyle_ = bsSingle;
  bool canEditModify_ = true;
  int colCount_ = 5;
  TIntegerArray colWidths_;
  int contraColCount_ = 0;
  int contraRowCount_ = 0;
  TGridCoord current_;
  int defaultColWidth_ = 64;
  bool defaultDrawing_ = true;
  int defaultRowHeight_ = 24;
  bool editorMode_ = false;
  TColor fixedColor_ = clBtnFace;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  bool flat_ = false;
  int frozenColCount_ = 0;
  int frozenRowCount_ = 0;
  TOwned<TGridLineColorsEh> lineColors_;
  int gridLineWidth_ = 1;
  TPoint hitTest_;
  int inplaceCol_ = -1, inplaceRow_ = -1;
  TInplaceEdit* inplaceEditor_ = nullptr;
  TGridOptionsEh options_;
  int rowCount_ = 5;
  TIntegerArray rowHeights_;
  TScrollStyle scrollBars_ = ssBoth;
  TIntegerArray tabStops_;
  TGridCoord topLeft_;
  TOwned<TGridOutBoundaryDataEh> outBoundaryData_;
  TGridOptionsEh designOptionsBoost_;
  int leftColOffset_ = 0, topRowOffset_ = 0;
  int horzPageExtent_ = 0, vertPageExtent_ = 0;
  int horzExtent_ = 0, vertExtent_ = 0;
  int horzPosition_ = 0, vertPosition_ = 0;
  TColor gridLineColor_ = clBlack;
  TGridStateEh gridState_ = gsNormal;
  TUpdateCounter updateLockCount_;
  TGridCoord mouseDownCell_{-1, -1};
  bool saveCellExtents_ = true;
  bool invalidateAllOnCountChange_ = false;
  int sizingIndex_ = 0, sizingPos_ = 0, sizingOfs_ = 0;
  TGridCoord hotCell_{-1, -1};
  TPoint hotCellOffset_{-1, -1};
  TOwned<TGridLinesCacheEh> linesCache_;
  int moveIndex_ = 0, movePos_ = 0;
  bool moveDropAfter_ = false;
  bool editorLoading_ = false;  // the editor is being loaded: its text changes are not edits

 private:
  // Painting
  void DrawBandLines(const TGridDrawInfoEh& Info, const TRect& R, int FirstCol, int FirstRow, TColor Background,
                     TColor LineColor, bool HorzOn, bool VertOn);
  void DrawBandCells(const TGridDrawInfoEh& Info, int FirstCol, int FirstRow, int X0, TGridDrawState BaseState,
                     TColor Background, int Bottom, int Right, int Y0);
  void DrawContraLines(const TGridDrawInfoEh& Info, const TRect& R, int FirstCol, int FirstRow, TColor Background,
                       TColor LineColor, bool HorzOn, bool VertOn);
  void DrawContraCells(const TGridDrawInfoEh& Info, int FirstCol, int FirstRow, int X0, TGridDrawState BaseState,
                       TColor Background, int Bottom, int Right, int Y0);
  void PaintContraBands(const TGridDrawInfoEh& Info);
  void DrawSeparator(TColor Color, int X1, int Y1, int X2, int Y2);
  // Count changes
  void ApplyCountChange(const TGridDrawInfoEh* OldInfo, int OldColCount, int OldRowCount);
  int AdjustLineCount(int Index, int Amount, int& Count, TIntegerArray& List, int Default, int& Cur);
  // Mouse
  void UpdateMove(int P, int Index, bool Cols);
  int SizingResultExtent(const TGridAxisDrawInfoEh& Axis);
  void GridTimer();
  void DoCellMouseMessage(TWMMouse& Message, TMouseButton Button, bool Double);
  void CellMouseDownMessage(TWMMouse& Message);
  // Keys
  void KeyTab(TGridCoord& NewCurrent, TShiftState& Shift);
  // Messages
  void WMChar(TWMKey& Message);
  void WMGetDlgCode(TMessage& Message);
  void CMWantSpecialKey(TMessage& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);
  void WMCommand(TWMCommand& Message);
  void CMFontChanged(TMessage& Message);
  void WMNCHitTest(TWMNCHitTest& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMTimer(TWMTimer& Message);
  void WMCancelMode(TMessage& Message);
  void CMCancelMode(TMessage& Message);
  void CMDesignHitTest(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMHScroll(TWMScroll& Message);
  void WMVScroll(TWMScroll& Message);
  void WMSize(TWMSize& Message);
  void CMShowingChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);

  TRect paintClip_;  // the canvas clip rectangle of the paint under way
  // The area the grid fills with its colour beside and below its cells.
  struct TBlankAreaEh {
    TRect Cells;  // what lies beside them
    TRect Right, Below;
    TColor Color = 0;
    bool operator==(const TBlankAreaEh&) const = default;
  };
  // False where the grid draws more than its colour there (trailing bands, indents, right
  // to left).
  bool BlankArea(TBlankAreaEh& Blank);
  void NoteBlankAreaPainted();
  TRect CellsToRepaint();
  std::optional<TBlankAreaEh> paintedBlank_;  // as on the window now, when known
  bool narrowedInvalidate_ = false;           // an Invalidate left the blank area out
  bool windowPaint_ = false;                  // the paint under way draws on the window itself
  HRGN paintRgn_ = nullptr;                   // and this is what it updates
  bool paintFocused_ = false;
  bool canvasMirrored_ = false;  // the paint has mirrored the canvas for right to left
};

inline int TGridAxisDrawInfoEh::GetExtent(int Index) const {
  return Rows ? Grid->GetRowHeights(Index) : Grid->GetColWidths(Index);
}

// Canvas clip helpers of the grid painting.
struct TClipSaveEh {
  bool Existed = false;
  HRGN Region = nullptr;
};
void MirrorCanvas(TCustomGridEh* Grid, TCanvas* ACanvas, bool On);
void SelectClipRectRegion(TCanvas* ACanvas, const TRect& R, TClipSaveEh& Save);
void SelectMirroredClipRegion(TCustomGridEh* Grid, TCanvas* ACanvas, const TRect& R, TClipSaveEh& Save);
void RestoreClipRegion(TCanvas* ACanvas, TClipSaveEh& Save);
