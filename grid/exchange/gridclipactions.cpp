// The grid's clipboard edit actions.
#include "grid/exchange/gridclipactions.h"

#include "grid/base/gridlibplatform.h"
#include "grid/base/toolctrls.h"
#include "grid/exchange/gridexport.h"
#include "grid/exchange/gridimport.h"
#include "grid/services/gridclipboard.h"

#include "platform/core/owned.h"
#include "platform/data/db.h"
#include "platform/vcl/clipbrd.h"
#include "platform/vcl/dialogs.h"

const char* const SClearSelectedCells = "Clear selected cells?";
const char* const SDeleteAllRecords = "Delete all records?";

void CopyGridSelection(TCustomDBGridEh* Grid, bool All) {
  struct TClipFormat {
    TClass Exporter;
    Word Format;
    int Terminator;  // zero bytes after the data
  };
  const TClipFormat formats[] = {
      {TDBGridEhExportAsText::StaticClass(), CF_TEXT, 1},
      {TDBGridEhExportAsUnicodeText::StaticClass(), CF_UNICODETEXT, 2},
      {TDBGridEhExportAsCSV::StaticClass(), CF_CSV, 1},
      {TDBGridEhExportAsRTF::StaticClass(), CF_RICH_TEXT_FORMAT, 1},
      {TDBGridEhExportAsVCLDBIF::StaticClass(), CF_VCLDBIF, 0},
  };
  TClipboard* clip = Clipboard();
  TDataSet* ds = Grid->DataSource()->DataSet();
  // Held open over the whole loop, so that the formats add up to one content instead of each
  // replacing the one before.
  clip->Open();
  // Each export disables and enables the controls itself. The calls nest, so this outer one keeps
  // the grid from redrawing between the passes.
  ds->DisableControls();
  auto done = Finally([&] {
    clip->Close();
    ds->EnableControls();
  });
  TOwned<TMemoryStreamEh> buffer = MakeOwned<TMemoryStreamEh>();
  buffer->SetHalfGrowthStep(65536);
  for (const TClipFormat& f : formats) {
    ExportGridToStream(f.Exporter, Grid, buffer.get(), All);
    const char zeros[2] = {0, 0};
    // CF_TEXT ends with one zero byte and CF_UNICODETEXT with a two-byte zero character; a count
    // of 0 adds nothing.
    buffer->WriteBuffer(zeros, f.Terminator);
    PutStreamOnClipboard(f.Format, buffer.get());
    buffer->Clear();
  }
}

void CutGridSelection(TCustomDBGridEh* Grid, bool All) {
  // The copy comes first because the delete removes its source. If the user declines the question,
  // the copy stays on the clipboard and the grid keeps its data.
  CopyGridSelection(Grid, All);
  DeleteGridSelection(Grid, All);
}

void PasteToGrid(TCustomDBGridEh* Grid, bool All) {
  TClipboard* clip = Clipboard();
  clip->Open();
  auto done = Finally([clip] { clip->Close(); });
  TOwned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
  // The order is the preference: the loop imports the first format the clipboard has and returns.
  const std::pair<Word, TClass> readers[] = {
      {CF_VCLDBIF, TDBGridEhImportAsVCLDBIF::StaticClass()},
      {CF_UNICODETEXT, TDBGridEhImportAsUnicodeText::StaticClass()},
      {CF_TEXT, TDBGridEhImportAsText::StaticClass()},
  };
  for (const auto& [format, importer] : readers) {
    if (!format || !clip->HasFormat(format)) continue;
    ReadClipboardToStream(format, stream.get());
    // Reading has to start at the beginning, not where filling the stream left the position.
    stream->SetPosition(0);
    ImportGridFromStream(importer, Grid, stream.get(), All);
    return;
  }
}

bool ConfirmSelectionDelete(TCustomDBGridEh* Grid, TDBGridEhSelectionType Kind) {
  AnsiString question;
  switch (Kind) {
    case gstRecordBookmarks:
      // A count of 0 or 1 gets the question in the singular.
      question = Grid->Selection()->Rows()->Count() < 2 ? SDeleteRecordQuestion : SDeleteMultipleRecordsQuestion;
      break;
    // Clearing whole columns and deleting every record are asked too: they lose most.
    case gstRectangle:
    case gstColumns: question = SClearSelectedCells; break;
    case gstAll: question = SDeleteAllRecords; break;
    default: return true;
  }
  if (!Grid->Options().Contains(dgConfirmDelete)) return true;
  return MessageDlg(question, mtConfirmation, mbOKCancel, 0) != mrCancel;
}

void ClearFieldValue(TField* Field) {
  TDataSet* ds = Field->DataSet();
  if (ds->CanModify()) ds->Edit();
  // The state is tested after Edit, since a data set that cannot be modified stays out of edit
  // state and its field is left alone. Nothing is posted here; the caller's move to another record
  // does that.
  if (ds->State() == dsEdit || ds->State() == dsInsert) Field->Clear();
}

void ClearRowCells(TCustomDBGridEh* Grid, TColumnsEhList* Columns) {
  for (int i = 0; i < Columns->Count(); ++i) {
    TColumnEh* column = Columns->Items(i);
    if (!column->CanModify(false)) continue;
    TField* field = column->Field();
    // A lookup field only shows what its key fields point to, so the keys are cleared in its
    // place.
    if (field->FieldKind() == fkLookup) {
      TFieldsArrEh keys;
      DataSetFieldsToArray(field->DataSet(), Grid, field->KeyFields(), keys);
      for (TField* key : keys) ClearFieldValue(key);
    } else {
      ClearFieldValue(field);
    }
  }
}

void DeleteGridSelection(TCustomDBGridEh* Grid, bool All) {
  TDBGridEhSelection* selection = Grid->Selection();
  // All overrides whatever is selected, so the question asked is the one for deleting every
  // record.
  const TDBGridEhSelectionType kind = All ? gstAll : selection->SelectionType();
  if (kind == gstNon || !Grid->DataSource() || !Grid->DataSource()->DataSet()) return;
  if (!ConfirmSelectionDelete(Grid, kind)) return;
  TDataSet* ds = Grid->DataSource()->DataSet();
  // Only the two cell-clearing cases return to this bookmark; the others delete records and may
  // have removed the one it marks.
  Grid->SaveBookmark();
  ds->DisableControls();
  auto done = Finally([ds] { ds->EnableControls(); });
  switch (kind) {
    case gstRecordBookmarks: {
      // The list may drop a deleted record's bookmark: walk a copy of it.
      TBookmarkListEh* rows = selection->Rows();
      std::vector<AnsiString> bookmarks;
      for (int i = 0; i < rows->Count(); ++i) bookmarks.push_back(rows->BookmarkAt(i));
      for (const AnsiString& bookmark : bookmarks) {
        ds->GotoBookmark(bookmark);
        ds->Delete();
      }
      selection->Clear();
      break;
    }
    case gstRectangle: {
      TDBGridEhSelectionRect* rect = selection->Rect();
      TOwned<TColumnsEhList> columns = MakeOwned<TColumnsEhList>();
      // Hidden columns inside the rectangle are left out, so data the user cannot see selected is
      // not cleared.
      for (int i = rect->LeftColumnIndex(); i <= rect->RightColumnIndex(); ++i)
        if (Grid->Columns()->GetColumn(i)->Visible()) columns->Add(Grid->Columns()->GetColumn(i));
      const AnsiString bottom = rect->GetBottomRow();
      ds->GotoBookmark(rect->TopRowBookmark());
      while (!ds->Eof()) {
        ClearRowCells(Grid, columns.get());
        // Compared after the clearing, so the bottom row is included and a rectangle of one row is
        // cleared once. Moving on with Next posts the row just edited.
        if (CompareDataSetBookmarks(ds, ds->Bookmark(), bottom) == 0) break;
        ds->Next();
      }
      Grid->RestoreBookmark();
      break;
    }
    case gstColumns:
      ds->First();
      while (!ds->Eof()) {
        ClearRowCells(Grid, selection->Columns());
        ds->Next();
      }
      Grid->RestoreBookmark();
      break;
    case gstAll:
      // Each Delete leaves the cursor on a neighbouring record, so the loop needs no Next and runs
      // until none is left.
      ds->First();
      while (!ds->IsEmpty()) ds->Delete();
      break;
    default: break;
  }
}

void InitGridExchangeUnit() {
  // Copy and paste go by the registered formats, so this start-up has to run before either is
  // used.
  RegisterGridClipboardFormats();
  GridClipboardActions.Copy = &CopyGridSelection;
  GridClipboardActions.Cut = &CutGridSelection;
  GridClipboardActions.Paste = &PasteToGrid;
  GridClipboardActions.Delete = &DeleteGridSelection;
}
