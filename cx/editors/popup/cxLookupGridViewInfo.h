// The lookup grid's geometry: header cells, rows and cells, the empty areas, how many rows
// show, and a top row that leaves no empty band under the last row.
#pragma once

#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/data/cxCustomData.h"
#include "cx/editors/text/cxEdit.h"
#include "platform/core/owned.h"

#include <memory>
#include <vector>

class TcxCustomLookupGrid;
class TcxLookupGridColumn;
class TcxLookupGridPainter;

struct TcxLookupGridColumnViewInfo {
  TRect Bounds;
  TRect ContentBounds;
  TAlignment HeaderAlignment = taLeftJustify;
  TcxNeighbors Neighbors;
  TcxBorders Borders;
  TcxDataSortOrder SortOrder = soNone;
  AnsiString Text;
  // The cells' colours and font; made per column so a cell's colours can change alone.
  TOwned<TcxCustomEditStyle> EditStyle;
  // Lives between BeginCellPaint and EndCellPaint.
  TOwned<TcxCustomEditViewData> ViewData;
};

struct TcxLookupGridCellViewInfo {
  TRect Bounds;
  TRect ContentBounds;
  int ColumnIndex = -1;
  bool Focused = false;
  TcxBorders Borders;
  TOwned<TcxCustomEditViewInfo> EditViewInfo;
};

struct TcxLookupGridRowViewInfo {
  TRect Bounds;
  TRect ContentBounds;
  TcxBorders Borders;
  int RowIndex = -1;
  int RecordIndex = -1;
  bool Focused = false;
  std::vector<TcxLookupGridCellViewInfo> Cells;
};

BRI_ENUM(TcxLookupGridTopRowCalc, tcNone, tcForward, tcBackward)

class TcxLookupGridViewInfo : public TObject {
  BRI_CLASS(TcxLookupGridViewInfo, TObject)
 public:
  // The grid, as the class reference's constructor passes it.
  explicit TcxLookupGridViewInfo(TComponent* AGrid);

  virtual int GetHeaderHeight();
  virtual void CalcHeaders();
  virtual void CalcEmptyAreas();
  virtual void CalcColumns();
  virtual void CalcRows();
  virtual void Calculate();
  virtual int CalcTopRowIndex(int AIndex);

  virtual void InitColumnStyle(TcxLookupGridColumnViewInfo& AViewInfo, TcxLookupGridColumn* AColumn);
  virtual TcxCustomEditViewData* BeginCellPaint(TcxLookupGridColumnViewInfo& AViewInfo, TcxLookupGridColumn* AColumn);
  virtual void EndCellPaint(TcxLookupGridColumnViewInfo& AViewInfo, TcxLookupGridColumn* AColumn);

  virtual TColor GetContentColor();
  virtual TFont* GetContentFont();
  virtual TColor GetContentTextColor();
  virtual TColor GetGridLineColor() { return clBtnFace; }
  virtual int GetGridLineWidth() { return 1; }
  virtual TColor GetHeaderColor();
  virtual TFont* GetHeaderFont();
  virtual TColor GetHeaderTextColor();
  virtual TColor GetSelectionColor();
  virtual TColor GetSelectionTextColor();

  int GetRowStep();
  int GetRowMinHeight() const { return rowMinHeight_; }
  int CalcRowMinHeight();
  int GetColumnRowHeight(TcxLookupGridColumn* AColumn);
  int GetTopRowIndex();
  TRect GetBounds();
  TRect GetClientBounds();
  TcxCanvas* GetCanvas();
  void CalcRowCells(TcxLookupGridRowViewInfo& ARow);
  void GetCellColors(const TcxLookupGridRowViewInfo& ARow, const TcxLookupGridCellViewInfo& ACell, TColor& AColor,
                     TColor& ATextColor);

  TcxCustomLookupGrid* Grid() const { return grid_; }
  const std::vector<TcxLookupGridColumnViewInfo>& Columns() const { return columns_; }
  const std::vector<TcxLookupGridRowViewInfo>& Rows() const { return rows_; }
  std::vector<TcxLookupGridRowViewInfo>& Rows() { return rows_; }
  const TRect& HeaderRect() const { return headerRect_; }
  const TRect& RowsRect() const { return rowsRect_; }
  const TRect& VisibleRowsRect() const { return visibleRowsRect_; }
  const TRect& RightEmptyRect() const { return rightEmptyRect_; }
  const TRect& BottomEmptyRect() const { return bottomEmptyRect_; }
  int BorderSize() const { return borderSize_; }
  int VisibleRowCount() const { return visibleRowCount_; }
  int PartVisibleRowCount() const { return partVisibleRowCount_; }

 private:
  TcxCustomLookAndFeelPainterClass Painter();
  // Lays one row out at Y; Y moves to its bottom.
  void AddRow(int ARowIndex, int& Y, bool ALastRow);

  TcxCustomLookupGrid* grid_;
  std::vector<TcxLookupGridColumnViewInfo> columns_;
  std::vector<TcxLookupGridRowViewInfo> rows_;
  TRect headerRect_, rowsRect_, visibleRowsRect_, rightEmptyRect_, bottomEmptyRect_;
  int borderSize_ = 0;
  int rowMinHeight_ = 0;
  int visibleRowCount_ = 0;
  int partVisibleRowCount_ = 0;
  TcxLookupGridTopRowCalc topRowCalc_ = tcNone;
  int calcTopRowIndex_ = 0;
};

// Draws the grid from its view info; the look and feel gives borders, headers, sort
// marks and default colours.
class TcxLookupGridPainter : public TObject {
  BRI_CLASS(TcxLookupGridPainter, TObject)
 public:
  // The grid, as the class reference's constructor passes it.
  explicit TcxLookupGridPainter(TComponent* AGrid);
  ~TcxLookupGridPainter() override;

  virtual void DrawBorder();
  virtual void DrawCell(TcxLookupGridCellViewInfo& ACell);
  virtual void DrawContent();
  virtual void DrawEmptyAreas();
  virtual void DrawHeaders();
  virtual void DrawRow(TcxLookupGridRowViewInfo& ARow);
  virtual void DrawRows();

  void Paint();
  void Invalidate();
  // The grid's canvas once it has a window; a screen canvas of the painter's own before.
  TcxCanvas* GetCanvas();
  TcxCustomLookAndFeelPainterClass LookAndFeelPainter() const { return lookAndFeelPainter_; }
  void SetLookAndFeelPainter(TcxCustomLookAndFeelPainterClass Value) { lookAndFeelPainter_ = Value; }
  TcxCustomLookupGrid* Grid() const { return grid_; }

 private:
  TcxLookupGridViewInfo* ViewInfo();
  TcxCustomLookupGrid* grid_;
  TcxCustomLookAndFeelPainterClass lookAndFeelPainter_ = nullptr;
  TcxCanvas* screenCanvas_ = nullptr;
};
