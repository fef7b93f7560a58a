// The export driver and the delimited-text formats.
#include "grid/exchange/gridexport.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/data/db.h"

// ---------------------------------------------------------------------------------
// The driver

TDBGridEhExport::TDBGridEhExport() : cellParams_(new TColCellParamsEh()) {}

TDBGridEhExport::~TDBGridEhExport() { FreeObject(cellParams_); }

// A fresh exporter serves each call, so totals and line flags of one export cannot reach the next.
void ExportGridToStream(TClass ExportClass, TCustomDBGridEh* Grid, TStream* Stream, bool IsExportAll) {
  TOwned<TDBGridEhExport> exporter(As<TDBGridEhExport>(ExportClass->NewInstance(nullptr)));
  exporter->SetGrid(Grid);
  exporter->SaveToStream(Stream, IsExportAll);
}

void WriteFileReplacing(const AnsiString& FileName, const std::function<void(TStream*)>& Write) {
  TDurableFileStream file(FileName);
  Write(&file);
  // Reached only when Write returns; an exception in the export passes Commit by.
  file.Commit();
}

void TDBGridEhExport::SaveToFile(const AnsiString& FileName, bool IsExportAll) {
  WriteFileReplacing(FileName, [&](TStream* Stream) { SaveToStream(Stream, IsExportAll); });
}

void TDBGridEhExport::WriteAnsiText(const AnsiString& Text) {
  if (!Text.empty()) stream_->WriteBuffer(Text.data(), static_cast<LongInt>(Text.size()));
}

void TDBGridEhExport::WriteWideText(const WideString& Text) {
  std::string bytes;
  bytes.reserve(Text.size() * 2);
  // Low byte first, as in UTF-16LE: 'A' (0x0041) goes out as 41 00. A character beyond 16 bits is
  // already two units and is written as such, and no byte order mark is added.
  for (char16_t c : Text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  WriteAnsiText(bytes);
}

void TDBGridEhExport::PrepareExport(TColumnsEhList* ColumnsList) {
  expCols_ = ColumnsList;
  // One total for each footer row and column, row after row: with 3 columns, row 1 column 2 is
  // entry 1 * 3 + 2 = 5. Filling with zeros restarts the totals for each export. It relies on the
  // column list staying the same until the footers are written.
  footerValues_.assign(static_cast<size_t>(grid_->FooterRowCount()) * static_cast<size_t>(ColumnsList->Count()), 0);
  BeginOutput();
  if (grid_->Options().Contains(dgTitles)) OutputTitleRow(ColumnsList);
}

void TDBGridEhExport::WriteFooterRows() {
  for (int i = 0; i < grid_->FooterRowCount(); ++i) OutputFooterRow(expCols_, i);
}

// Picks columns and records by the kind of selection and passes them to the Output methods that
// the formats supply. For all kinds but the single cell the order is PrepareExport, the data rows
// with their totals, then the footer rows, which need the finished totals.
void TDBGridEhExport::SaveToStream(TStream* AStream, bool IsExportAll) {
  stream_ = AStream;
  TDBGridEhSelection* selection = grid_->Selection();
  const TDBGridEhSelectionType kind = IsExportAll ? gstAll : selection->SelectionType();
  TDataSet* ds = grid_->DataSource()->DataSet();
  ds->DisableControls();
  grid_->SaveBookmark();
  {
    // Declared outside the switch because expCols_ points to it until the last row is written.
    TOwned<TColumnsEhList> temporary;
    auto restore = Finally([&] {
      // The cursor goes back before the controls return, so the grid does not show the records the
      // export walked through.
      grid_->RestoreBookmark();
      ds->EnableControls();
    });
    // Records from the current one to the end, or to a last one.
    auto exportRecords = [&](const AnsiString& Last) {
      while (!ds->Eof()) {
        OutputDataRow(expCols_);
        AccumulateFooterValues();
        // The test follows the output, so Last itself is exported; a rectangle whose top and
        // bottom row are the same gives one row. An empty Last lets the loop run to the end.
        if (!Last.empty() && CompareDataSetBookmarks(ds, ds->Bookmark(), Last) == 0) break;
        ds->Next();
      }
    };
    switch (kind) {
      case gstRecordBookmarks: {
        PrepareExport(grid_->VisibleColumns());
        TBookmarkListEh* rows = selection->Rows();
        // Records come out in the order of the bookmark list, each reached by a jump.
        for (int i = 0; i < rows->Count(); ++i) {
          ds->GotoBookmark(rows->BookmarkAt(i));
          AccumulateFooterValues();
          OutputDataRow(expCols_);
        }
        WriteFooterRows();
        break;
      }
      case gstRectangle: {
        TDBGridEhSelectionRect* rect = selection->Rect();
        temporary = MakeOwned<TColumnsEhList>();
        for (int i = rect->LeftColumnIndex(); i <= rect->RightColumnIndex(); ++i) {
          TColumnEh* column = grid_->Columns()->GetColumn(i);
          // Hidden columns between the edges of the rectangle are not exported.
          if (column->Visible()) temporary->Add(column);
        }
        PrepareExport(temporary.get());
        ds->GotoBookmark(rect->TopRowBookmark());
        exportRecords(rect->GetBottomRow());
        WriteFooterRows();
        break;
      }
      case gstColumns:
      case gstAll:
        PrepareExport(kind == gstColumns ? selection->Columns() : grid_->VisibleColumns());
        ds->First();
        exportRecords(AnsiString());
        WriteFooterRows();
        break;
      case gstNon: {
        // The current cell alone, also in a detail grid.
        temporary = MakeOwned<TColumnsEhList>();
        const int current = grid_->GetCurrentColumnIndex();
        // Without a valid current column the list stays empty and the row has no cells.
        if (current >= 0 && current < grid_->Columns()->Count()) temporary->Add(grid_->Columns()->GetColumn(current));
        // PrepareExport is skipped, so there is neither title nor footer. footerValues_ is not
        // sized for this list either, so totals must not be accumulated in this branch.
        expCols_ = temporary.get();
        BeginOutput();
        OutputDataRow(expCols_);
        break;
      }
    }
    expCols_ = nullptr;
  }
  // Runs after the block has restored the cursor and enabled the controls. An override must not
  // use expCols_, which is null by now, nor count on the last exported record being current.
  EndOutput();
}

void TDBGridEhExport::OutputDataRow(TColumnsEhList* ColumnsList) {
  TOwned<TFont> font = MakeOwned<TFont>();
  for (int i = 0; i < ColumnsList->Count(); ++i) {
    TColumnEh* column = ColumnsList->Items(i);
    // A handler may change the font for one cell. It works on this copy, which is refilled for
    // each column, so neither the column's own font nor the next cell is affected.
    font->Assign(column->Font());
    TColCellParamsEh* p = cellParams_;
    // No cell of the grid is being drawn, so there is no position to give.
    p->Col = -1;
    p->Row = -1;
    p->State = TGridDrawState();
    p->Font = font.get();
    p->Background = column->Color();
    p->Alignment = column->Alignment();
    p->ImageIndex = column->GetImageIndex();
    p->Text = column->GetDisplayText();
    p->CheckboxState = column->GetCheckboxState();
    // The grid's colour wins over one the column's own event sets.
    TColor background = p->Background;
    if (grid_->OnGetCellParams) grid_->OnGetCellParams(grid_, column, font.get(), background, TGridDrawState());
    // Called once the parameters are filled, so the column's event can still replace text,
    // alignment or image; OutputDataCell gets the result.
    column->GetCellParams(false, p);
    p->Background = background;
    OutputDataCell(column, p);
  }
}

void TDBGridEhExport::ComputeFooterCell(TColumnsEhList* ColumnsList, int ColIndex, int FooterNo, TFont* AFont,
                                        TColor& Background, TAlignment& Alignment, AnsiString& Text) {
  TColumnEh* column = ColumnsList->Items(ColIndex);
  TColumnFooterEh* footer = column->FooterForRow(FooterNo);
  AFont->Assign(footer->Font());
  Background = footer->Color();
  Alignment = footer->Alignment();
  // Sums and counts come from the totals of this export and so cover just the exported records,
  // while the grid supplies the other kinds. The event below comes last and may change any of it.
  if (footer->ValueType() == fvtSum || footer->ValueType() == fvtCount) Text = FormatFooterValue(FooterNo, ColIndex);
  else grid_->GetFooterValue(FooterNo, column, Text);
  if (grid_->OnGetFooterParams)
    grid_->OnGetFooterParams(grid_, column->Index(), FooterNo, column, AFont, Background, Alignment, TGridDrawState(),
                             Text);
}

void TDBGridEhExport::OutputFooterRow(TColumnsEhList* ColumnsList, int FooterNo) {
  TOwned<TFont> font = MakeOwned<TFont>();
  for (int i = 0; i < ColumnsList->Count(); ++i) {
    TColor background;
    TAlignment alignment;
    AnsiString text;
    ComputeFooterCell(ColumnsList, i, FooterNo, font.get(), background, alignment, text);
    OutputFooterCell(i, FooterNo, text, alignment, background, font.get(), ColumnsList->Items(i));
  }
}

TField* TDBGridEhExport::FooterField(TColumnEh* Column, int FooterNo) {
  TColumnFooterEh* footer = Column->FooterForRow(FooterNo);
  TDataSet* ds = grid_->DataSource()->DataSet();
  // The footer's own field name goes before the column's. An unknown name gives null, which both
  // callers check.
  return ds->FindField(footer->FieldName().empty() ? Column->FieldName() : footer->FieldName());
}

// Adds the current record to the totals, so it has to run once for each exported record while the
// cursor is on it.
void TDBGridEhExport::AccumulateFooterValues() {
  const int n = expCols_->Count();
  for (int f = 0; f < grid_->FooterRowCount(); ++f)
    for (int i = 0; i < n; ++i) {
      TColumnEh* column = expCols_->Items(i);
      TField* field = FooterField(column, f);
      // Without a field the entry stays 0, for a count too.
      if (!field) continue;
      int64_t& entry = footerValues_[static_cast<size_t>(f * n + i)];
      switch (column->FooterForRow(f)->ValueType()) {
        case fvtSum:
          // Totals are whole ten-thousandths: 12.5 makes 125000, and a following 0.25 adds 2500 to
          // give 127500. Decimals past the fourth are rounded at each record, and a null value
          // leaves the sum as it is.
          if (!field->IsNull()) entry = Round(static_cast<long double>(field->AsFloat()) * 10000 + entry);
          break;
        // A count uses the same scale, 10000 a record, and includes records whose field is null.
        case fvtCount: entry += 10000; break;
        default: break;
      }
    }
}

AnsiString TDBGridEhExport::FormatFooterValue(int FooterNo, int ColIndex) {
  TColumnEh* column = expCols_->Items(ColIndex);
  const int64_t entry = footerValues_[static_cast<size_t>(FooterNo * expCols_->Count() + ColIndex)];
  const TFooterValueType kind = column->FooterForRow(FooterNo)->ValueType();
  // Undoes the scale: an entry of 30000 is shown as 3.
  if (kind == fvtCount) return FloatToStrF(static_cast<long double>(entry) / 10000, ffGeneral, 15, 0);
  if (kind != fvtSum) return AnsiString();
  TField* field = FooterField(column, FooterNo);
  if (!field) return AnsiString();
  // Summed by the field's type and display format; a field that is no number has none.
  if (!Is<TNumericField>(field)) return AnsiString();
  // Currency also holds ten-thousandths, so the entry passes unscaled: raw 127500 is 12.75.
  return AggregateText(field, AnsiString(), Currency::FromRaw(entry));
}

// ---------------------------------------------------------------------------------
// Delimited text

namespace {

// Encloses Text in double quotes with every inner quote doubled; the trail byte of a
// double-byte character is never taken for a quote.
AnsiString Quoted(const AnsiString& Text) {
  AnsiString r;
  r.reserve(Text.size() + 2);
  r.push_back('"');
  for (size_t i = 0; i < Text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    // A lead byte at the very end has no partner and is copied as an ordinary character, which
    // keeps the read of the next byte inside the text.
    if (IsDBCSLeadByte(c) && i + 1 < Text.size()) {
      r.push_back(Text[i]);
      r.push_back(Text[++i]);
      continue;
    }
    if (c == '"') r.push_back('"');
    r.push_back(Text[i]);
  }
  r.push_back('"');
  return r;
}

// A cell the tab-separated reader would split or unquote is quoted; others stand as
// they are, as other programs write and read such text.
AnsiString TabCellText(const AnsiString& Text) {
  // Only a quote at the start matters: 5" pipe stays as it is, while "x" becomes """x""".
  if (Text.find_first_of("\t\r\n") == AnsiString::npos && (Text.empty() || Text[0] != '"')) return Text;
  return Quoted(Text);
}

}  // namespace

void TDBGridEhExportAsText::SaveToStream(TStream* AStream, bool IsExportAll) {
  // Set before the base class writes anything, so an exporter used twice does not begin its second
  // output with a line break.
  FirstLinePending = true;
  TDBGridEhExport::SaveToStream(AStream, IsExportAll);
}

// The break is written before every line but the first, so the output does not end with one.
void TDBGridEhExportAsText::StartLine() {
  if (FirstLinePending) FirstLinePending = false;
  else WriteLineBreak();
}

// Works like StartLine, within a row. Each row method has to set FirstCellPending again, or its
// first cell would get a separator in front.
void TDBGridEhExportAsText::StartCell() {
  if (FirstCellPending) FirstCellPending = false;
  else WriteSeparator();
}

// Lines and cells are laid out through this and the two methods below; the Unicode format replaces
// all three, CSV this one and the separator.
void TDBGridEhExportAsText::WriteValue(const AnsiString& Text) { WriteAnsiText(TabCellText(Text)); }
void TDBGridEhExportAsText::WriteSeparator() { WriteAnsiText("\t"); }
void TDBGridEhExportAsText::WriteLineBreak() { WriteAnsiText("\r\n"); }

void TDBGridEhExportAsText::OutputTitleRow(TColumnsEhList* ColumnsList) {
  StartLine();
  FirstCellPending = true;
  for (int i = 0; i < ColumnsList->Count(); ++i) {
    StartCell();
    WriteValue(ColumnsList->Items(i)->Title()->Caption());
  }
}

void TDBGridEhExportAsText::OutputDataRow(TColumnsEhList* ColumnsList) {
  StartLine();
  FirstCellPending = true;
  // The base class works out each cell and calls OutputDataCell, which takes just the text; fonts
  // and colours have no place in plain text.
  TDBGridEhExport::OutputDataRow(ColumnsList);
}

void TDBGridEhExportAsText::OutputDataCell(TColumnEh*, TColCellParamsEh* Params) {
  StartCell();
  WriteValue(Params->Text);
}

void TDBGridEhExportAsText::OutputFooterRow(TColumnsEhList* ColumnsList, int FooterNo) {
  StartLine();
  FirstCellPending = true;
  TDBGridEhExport::OutputFooterRow(ColumnsList, FooterNo);
}

void TDBGridEhExportAsText::OutputFooterCell(int, int, const AnsiString& Text, TAlignment, TColor, TFont*, TColumnEh*) {
  StartCell();
  WriteValue(Text);
}

// Quoting is done on the ANSI text, where Quoted knows the double-byte characters, and the result
// is widened afterwards.
void TDBGridEhExportAsUnicodeText::WriteValue(const AnsiString& Text) { WriteWideText(AnsiToWide(TabCellText(Text))); }
void TDBGridEhExportAsUnicodeText::WriteSeparator() { WriteWideText(u"\t"); }
void TDBGridEhExportAsUnicodeText::WriteLineBreak() { WriteWideText(u"\r\n"); }

// Every cell is quoted, even an empty one, so a separator or line break inside the text needs no
// test.
void TDBGridEhExportAsCSV::WriteValue(const AnsiString& Text) { WriteAnsiText(Quoted(Text)); }
void TDBGridEhExportAsCSV::WriteSeparator() { WriteAnsiText(AnsiString(1, Separator)); }

void TDBGridEhExportAsCSV::EndOutput() {
  TDBGridEhExportAsText::EndOutput();
  // Back to the semicolon after each finished export: another separator has to be set again before
  // the next one.
  Separator = ';';
}
