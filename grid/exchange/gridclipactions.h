// The clipboard edit actions of a data-aware grid: copy in five formats at once, cut,
// paste of the richest format offered, and delete of the selection after a question.
#pragma once

#include "grid/dbgrid/dbgrideh.h"

class TCustomMemoryStream;

// The selection, or everything with All, on the clipboard as CF_TEXT, CF_UNICODETEXT,
// "Csv", "Rich Text Format" and "VCLDBIF", as one clipboard content.
void CopyGridSelection(TCustomDBGridEh* Grid, bool All);
void CutGridSelection(TCustomDBGridEh* Grid, bool All);
// Imports "VCLDBIF", else Unicode text, else ANSI text; nothing when none is offered.
void PasteToGrid(TCustomDBGridEh* Grid, bool All);
// Deletes the selected records, or clears the selected cells, once confirmed.
void DeleteGridSelection(TCustomDBGridEh* Grid, bool All);

// The question before a delete of that kind of selection; true without dgConfirmDelete.
bool ConfirmSelectionDelete(TCustomDBGridEh* Grid, TDBGridEhSelectionType Kind);
// Clears the cells of the current record in the columns that may be changed.
void ClearRowCells(TCustomDBGridEh* Grid, TColumnsEhList* Columns);
void ClearFieldValue(TField* Field);

// The exchange unit's start-up: registers the clipboard formats and hands the actions
// above to the grid.
void InitGridExchangeUnit();

extern const char* const SClearSelectedCells;  // "Clear selected cells?"
extern const char* const SDeleteAllRecords;    // "Delete all records?"
