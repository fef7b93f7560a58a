// The process-wide objects of the grid unit that every data-aware grid shares: images of
// the indicator and the sort markers, the font of sort index numbers, the selection
// cursors, the incremental-search keys and colours, the shared cell parameters and the
// items of the title filter drop-down.
#pragma once

#include "grid/dbgrid/dbgrideh.h"
#include "grid/services/filteritems.h"

class TImageList;

extern TFont* SortNumberFont;
extern HCURSOR ColumnSelectCursor;
extern HCURSOR RowSelectCursor;
extern HCURSOR MirroredRowSelectCursor;
extern int TitleSelectStripHeight;
extern int IncSearchStartShortCut;
extern int IncSearchNextShortCut;
extern int IncSearchPriorShortCut;
extern int CopyFromAboveShortCut;
extern int FindDialogShortCut;
extern int FilterListShortCut;
extern int IncSearchTimeOutDefault;
extern TColor IncSearchBackColor;
extern TColor IncSearchTextColor;
// 6 x 11 row-state images: 0 current, 1 editing, 2 inserting, 5 current and selected,
// 6 current while an incremental search runs (3 and 4 keep their places).
extern TImageList* GridRowStateImages;
// 10 x 9 images: 0 and 1 the markers of smDownEh and smUpEh, 2 the drop-down sign,
// 3 and 4 the markers of the filter list's sort items.
extern TImageList* GridSortImages;
extern TColCellParamsEh* SharedColCellParams;
extern bool NoBufferedPaint;

void BuildGridImageLists();
// The shared off-screen bitmap of see-through cell buttons; it only ever grows.
TBitmap* GetGridBufferBitmap(int Width, int Height);
void FreeGridBufferBitmap();
// The side of the square check-box glyph in cells.
int CheckBoxGlyphSize();
void BuildIncSearchArrowImage();
