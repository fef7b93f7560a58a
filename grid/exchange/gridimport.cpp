// The import driver and the tab-separated text readers.
#include "grid/exchange/gridimport.h"

#include "grid/base/gridlibplatform.h"
#include "grid/base/toolctrls.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/data/db.h"
#include "platform/vcl/dialogs.h"

const char* const SInvalidTextFormat = "Invalid text format";
const char* const SInvalidVCLDBIFFormat = "Invalid VCLDBIF format";
const char* const SErrorDuringInsertValue = "Error during insert value:";
const char* const SIgnoreError = "Ignore error?";
const char* const SValueNotInList = "'%s' is not a value of the list of column '%s'";

// ---------------------------------------------------------------------------------
// The driver

void ImportGridFromStream(TClass ImportClass, TCustomDBGridEh* Grid, TStream* Stream, bool IsImportAll) {
  // The owner frees the importer even when the load throws. ImportClass has to descend from
  // TDBGridEhImport.
  TOwned<TDBGridEhImport> importer(As<TDBGridEhImport>(ImportClass->NewInstance(nullptr)));
  importer->SetGrid(Grid);
  importer->LoadFromStream(Stream, IsImportAll);
}

void TDBGridEhImport::LoadFromFile(const AnsiString& FileName, bool IsImportAll) {
  // Others may read the file meanwhile but not write to it.
  TOwned<TFileStream> file = MakeOwned<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file.get(), IsImportAll);
}

void TDBGridEhImport::InputDataRow(TColumnsEhList* ColumnsList) {
  for (int i = 0; i < ColumnsList->Count(); ++i) InputDataCell(ColumnsList->Items(i));
}

// Runs one store and turns its failure into a question. Yes gives up this value and goes on, All
// does the same and silences later errors, and another answer aborts the import. Errors from Post
// in InsertRows do not pass through here.
void TDBGridEhImport::StoreWithErrorDialog(const std::function<void()>& Store) {
  try {
    Store();
  } catch (Exception& e) {
    if (IgnoreAllErrors) return;
    const TModalResult answer =
        MessageDlg(AnsiString(SErrorDuringInsertValue) + "\n" + e.Message() + "\n\n" + SIgnoreError, mtError,
                   TMsgDlgButtons{mbYes, mbNo, mbAll}, 0);
    if (answer == mrAll) IgnoreAllErrors = true;
    else if (answer != mrYes) Abort();
  }
}

// Adds one record per input row until the input ends. ReadPrefix must have run before, so that
// empty input has already set eod_ and adds no blank record.
void TDBGridEhImport::InsertRows(TColumnsEhList* Targets, bool AppendMode) {
  TDataSet* ds = grid_->DataSource()->DataSet();
  while (!eod_) {
    if (AppendMode) ds->Append();
    else ds->Insert();
    InputDataRow(Targets);
    ds->Post();
    // Insert places a record before the current one. Stepping past it returns to the old record,
    // so the next row lands after the one just posted and the input order is kept.
    if (!AppendMode) ds->Next();
  }
}

// A trial read that stores nothing: with no target columns the text reader consumes its cells and
// drops them, so malformed input throws before a record is changed. The stream then returns to
// where it stood, which need not be 0.
void TDBGridEhImport::ReadThrough() {
  const int64_t start = stream_->Position();
  TOwned<TColumnsEhList> none = MakeOwned<TColumnsEhList>();
  ReadPrefix();
  while (!eod_) InputDataRow(none.get());
  stream_->Seek(start, soFromBeginning);
  eod_ = false;
}

void TDBGridEhImport::LoadFromStream(TStream* AStream, bool IsImportAll) {
  stream_ = AStream;
  eod_ = false;
  CheckInput();
  TDataSet* ds = grid_->DataSource()->DataSet();
  TColumnsEhList* visible = grid_->VisibleColumns();
  // The move to the first record comes before SaveBookmark, so the restore in the gstNon case
  // returns there and not to the user's former record.
  if (IsImportAll) {
    grid_->Selection()->Clear();
    ds->First();
    if (visible->Count() > 0) grid_->SetCurrentColumnIndex(visible->Items(0)->Index());
  }
  // Both flags are taken before the cursor moves. A dataset already in insert state makes every
  // case below add records instead of overwriting the selected ones.
  bool appendMode = ds->Eof();
  bool insertMode = ds->State() == dsInsert;
  if (!insertMode) grid_->SaveBookmark();
  ds->DisableControls();
  {
    TOwned<TColumnsEhList> temporary;
    // Runs on errors and aborts too, so the controls do not stay disabled. It reads insertMode by
    // reference at the end, and the gstNon case relies on that.
    auto restore = Finally([&] {
      if (!insertMode) grid_->RestoreBookmark();
      ds->EnableControls();
    });
    TDBGridEhSelection* selection = grid_->Selection();
    switch (selection->SelectionType()) {
      case gstRecordBookmarks: {
        ReadPrefix();
        if (insertMode) {
          InsertRows(visible, appendMode);
          break;
        }
        TBookmarkListEh* rows = selection->Rows();
        // Input row i goes into the i-th marked record. Surplus input rows are ignored, and for
        // text input surplus records stay as they were.
        for (int i = 0; i < rows->Count(); ++i) {
          ds->GotoBookmark(rows->BookmarkAt(i));
          InputDataRow(visible);
        }
        break;
      }
      case gstRectangle: {
        TDBGridEhSelectionRect* rect = selection->Rect();
        temporary = MakeOwned<TColumnsEhList>();
        // The bounds count hidden columns as well; leaving those out keeps the input cells lined
        // up with what the user sees.
        for (int i = rect->LeftColumnIndex(); i <= rect->RightColumnIndex(); ++i)
          if (grid_->Columns()->GetColumn(i)->Visible()) temporary->Add(grid_->Columns()->GetColumn(i));
        ReadPrefix();
        if (insertMode) {
          InsertRows(temporary.get(), appendMode);
          break;
        }
        const AnsiString bottom = rect->GetBottomRow();
        ds->GotoBookmark(rect->TopRowBookmark());
        while (!ds->Eof()) {
          InputDataRow(temporary.get());
          // Compared after the write and before Next, so the bottom record is filled too.
          if (CompareDataSetBookmarks(ds, ds->Bookmark(), bottom) == 0) break;
          ds->Next();
        }
        break;
      }
      case gstColumns:
      case gstAll: {
        TColumnsEhList* targets = selection->SelectionType() == gstColumns ? selection->Columns() : visible;
        ReadPrefix();
        if (insertMode) {
          InsertRows(targets, appendMode);
          break;
        }
        ds->First();
        while (!ds->Eof()) {
          InputDataRow(targets);
          ds->Next();
        }
        break;
      }
      case gstNon: {
        temporary = MakeOwned<TColumnsEhList>();
        // The targets run from the current column to the right; max covers a negative index when
        // there is no current column.
        for (int i = std::max(0, grid_->GetCurrentColumnIndex()); i < grid_->Columns()->Count(); ++i)
          if (grid_->Columns()->GetColumn(i)->Visible()) temporary->Add(grid_->Columns()->GetColumn(i));
        ReadPrefix();
        if (insertMode) {
          InsertRows(temporary.get(), appendMode);
          break;
        }
        // The first line always goes into the current record, even at the data's end.
        grid_->RestoreBookmark();
        do {
          InputDataRow(temporary.get());
          ds->Next();
        } while (!ds->Eof() && !eod_);
        if (grid_->AllowedOperations().Contains(alopAppendEh)) {
          // Setting insertMode keeps the cleanup from going back to the saved record, so the
          // cursor stays where the import ended. If the input ran out in the loop above,
          // InsertRows adds nothing.
          insertMode = appendMode = true;
          InsertRows(temporary.get(), true);
        }
        break;
      }
    }
  }
  FinishInput();
}

// ---------------------------------------------------------------------------------
// Tab-separated text

void TDBGridEhImportAsText::LoadFromStream(TStream* AStream, bool IsImportAll) {
  // An answer of All holds for one import, not for the importer's next one.
  IgnoreAllErrors = false;
  TDBGridEhImport::LoadFromStream(AStream, IsImportAll);
}

bool TDBGridEhImportAsText::ReadNextChar() {
  unsigned char c;
  if (Stream()->Read(&c, 1) != 1) return false;
  CurChar = c;
  return true;
}

bool TDBGridEhImportAsUnicodeText::ReadNextChar() {
  unsigned char b[2];
  const LongInt n = Stream()->Read(b, 2);
  // A lone last byte is no character: it is put back and the read reports the end.
  if (n == 1) Stream()->Seek(-1, soFromCurrent);
  if (n != 2) return false;
  // Low byte first: 0x41, 0x04 gives 0x0441.
  CurChar = static_cast<char16_t>(b[0] | (b[1] << 8));
  return true;
}

AnsiString TDBGridEhImportAsText::TextOfChars(const std::u16string& Chars) const {
  AnsiString text;
  text.reserve(Chars.size());
  // Here each element holds one byte as ReadNextChar read it, so the narrowing loses nothing and
  // multi-byte characters come out whole.
  for (char16_t c : Chars) text.push_back(static_cast<char>(c));
  return text;
}

AnsiString TDBGridEhImportAsUnicodeText::TextOfChars(const std::u16string& Chars) const { return WideToAnsi(Chars); }

void TDBGridEhImportAsText::StepBack(int Chars) {
  const int64_t bytes = static_cast<int64_t>(Chars) * CharSize();
  if (Stream()->Position() >= bytes) Stream()->Seek(-bytes, soFromCurrent);
}

// Reads one character and classifies it, given the previous state. For "a", tab, tab, "b" the
// second tab follows tsCellEnd: it yields a zero value character and is stepped back over, then
// read again as the end of an empty cell. A zero character in the input counts as its end, and a
// lone LF as part of a value.
int TDBGridEhImportAsText::CheckState() {
  const int previous = state_;
  int result;
  if (!ReadNextChar()) {
    SetEod(true);
    result = tsDataEnd;
  } else if (CurChar == 9 || CurChar == 13) {
    const int chars = CurChar == 9 ? 1 : 2;
    if (chars == 2 && (!ReadNextChar() || CurChar != 10))
      throw Exception(ClassName() + ".CheckState: " + SInvalidTextFormat);
    // A separator right after a separator ends an empty cell: a zero character stands
    // for it and the separator is read again.
    if (previous == tsCellEnd || previous == tsLineEnd) {
      CurChar = 0;
      StepBack(chars);
      result = tsValueChar;
    } else {
      result = chars == 1 ? tsCellEnd : tsLineEnd;
    }
  } else if (CurChar == 0) {
    SetEod(true);
    result = tsDataEnd;
  } else {
    result = tsValueChar;
  }
  state_ = result;
  return result;
}

void TDBGridEhImportAsText::ReadPrefix() {
  // Acting as if a line had just ended makes a leading separator yield an empty first cell. The
  // look-ahead also sets eod_ at once for empty input.
  state_ = tsLineEnd;
  CheckState();
}

int TDBGridEhImportAsText::ReadCellText(AnsiString& Text) {
  std::u16string chars;
  int r = state_;
  // At the start of a line the first character is already in CurChar; after a separator it still
  // has to be read.
  if (r != tsValueChar) r = CheckState();
  if (r == tsValueChar && CurChar == u'"') {
    r = ReadQuotedCell(chars);
  } else {
    for (; r == tsValueChar; r = CheckState())
      if (CurChar) chars.push_back(CurChar);
  }
  Text = TextOfChars(chars);
  return r;
}

// A cell that opens with a double quote runs to the quote that a separator or the end
// follows; doubled quotes inside stand for one. Without such a closing quote the cell
// is read again as it stands.
int TDBGridEhImportAsText::ReadQuotedCell(std::u16string& Chars) {
  const int64_t start = Stream()->Position();
  // Reads past CheckState, so tabs and line breaks inside the quotes are taken as text.
  while (ReadNextChar() && CurChar != 0) {
    if (CurChar != u'"') {
      Chars.push_back(CurChar);
      continue;
    }
    if (ReadNextChar()) {
      if (CurChar == u'"') {
        Chars.push_back(u'"');
        continue;
      }
      // Gives back the character after the quote, so that CheckState can judge whether it is a
      // separator.
      StepBack(1);
    }
    state_ = tsValueChar;
    const int r = CheckState();
    if (r != tsValueChar) return r;
    break;
  }
  // Back to just after the opening quote, which is put in by hand. So "a"b in the input keeps both
  // quotes, while "a""b" before a separator has already returned a"b.
  Stream()->Seek(start, soFromBeginning);
  SetEod(false);
  Chars.assign(1, u'"');
  state_ = tsValueChar;
  int r = CheckState();
  for (; r == tsValueChar; r = CheckState())
    if (CurChar) Chars.push_back(CurChar);
  return r;
}

void TDBGridEhImportAsText::InputDataRow(TColumnsEhList* ColumnsList) {
  if (state_ == tsDataEnd) return;
  auto store = [&](int Position, const AnsiString& Text) {
    // Cells beyond the last column are read but dropped, so they cannot spill into the next row. A
    // short line leaves the remaining columns unchanged.
    if (Position < ColumnsList->Count()) InputDataCell(ColumnsList->Items(Position), Text);
  };
  int position = 0;
  AnsiString text;
  if (state_ == tsValueChar) {
    ReadCellText(text);
    store(position++, text);
  }
  while (state_ != tsLineEnd && state_ != tsDataEnd) {
    ReadCellText(text);
    store(position++, text);
  }
  // Reads the first character of the next line ahead. After a final CR LF this finds the end and
  // sets eod_, so the closing line break adds no row.
  CheckState();
}

void TDBGridEhImportAsText::InputDataCell(TColumnEh* Column, const AnsiString& Text) {
  if (!Column->CanModify(false)) return;
  TField* field = Column->Field();
  if (field->FieldKind() == fkLookup && field->KeyFields().empty()) return;
  TDataSet* ds = field->DataSet();
  if (!ds->CanModify()) return;
  ds->Edit();
  // Edit may leave the dataset in another state; the cell is then skipped without a message, as
  // for the read-only cases above.
  if (ds->State() != dsEdit && ds->State() != dsInsert) return;
  StoreWithErrorDialog([&] {
    if (field->FieldKind() == fkLookup) {
      // An empty cell clears the keys; otherwise the record named by the text, else the
      // first one whose name starts with it.
      if (Text.empty()) {
        for (TField* key : ds->GetFieldList(field->KeyFields())) key->Clear();
        return;
      }
      TDataSet* list = field->LookupDataSet();
      // The full match is tried first, so "Ann" does not pick "Anna" while an "Ann" exists. If
      // neither search succeeds the keys keep their values.
      if (list->Locate(field->LookupResultField(), Text, {loCaseInsensitive}) ||
          list->Locate(field->LookupResultField(), Text, {loCaseInsensitive, loPartialKey}))
        ds->SetFieldValues(field->KeyFields(), list->FieldValues(field->LookupKeyFields()));
    } else if (Column->GetColumnType() == ckKeyPickList) {
      TStrings* picks = Column->PickList();
      int found = -1;
      for (int i = 0; i < picks->Count() && found < 0; ++i)
        if (AnsiSameText(picks->Strings(i), Text)) found = i;
      // The key at the same position is stored, not the text: with picks "Open", "Closed" and keys
      // "1", "2", the input "closed" stores "2". A pick without a key falls through to the
      // branches below, and the exception there reaches the user through StoreWithErrorDialog.
      if (found >= 0 && found < Column->KeyList()->Count()) field->SetText(Column->KeyList()->Strings(found));
      else if (Text.empty()) field->Clear();
      else throw Exception(Format(SValueNotInList, {Text, Column->Title()->Caption()}));
    } else {
      field->SetText(Column->FilterAllowedChars(Text));
    }
  });
}
