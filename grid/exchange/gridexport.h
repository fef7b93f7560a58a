// Export of a data-aware grid's contents to a stream: the driver that walks what the
// selection covers (or everything), and the formats written on it: tab-separated ANSI
// and UTF-16 text, CSV, RTF and the interchange format "VCLDBIF".
#pragma once

#include "grid/base/gridlibplatform.h"
#include "grid/dbgrid/dbgrideh.h"

#include <set>
#include <vector>

class TStringList;

class TDBGridEhExport : public TObject {
  BRI_CLASS(TDBGridEhExport, TObject)
 public:
  TDBGridEhExport();
  ~TDBGridEhExport() override;

  TCustomDBGridEh* Grid() const { return grid_; }
  void SetGrid(TCustomDBGridEh* Value) { grid_ = Value; }
  TStream* Stream() const { return stream_; }
  TColumnsEhList* ExpCols() const { return expCols_; }

  // ---- The output a format writes, row by row and cell by cell, and the walk over the grid
  virtual void BeginOutput() {}
  virtual void EndOutput() {}
  virtual void OutputTitleRow(TColumnsEhList* /*ColumnsList*/) {}
  // Fills the shared cell parameters of each column as the grid's painting would and
  // hands them to OutputDataCell.
  virtual void OutputDataRow(TColumnsEhList* ColumnsList);
  virtual void OutputDataCell(TColumnEh* /*Column*/, TColCellParamsEh* /*Params*/) {}
  virtual void OutputFooterRow(TColumnsEhList* ColumnsList, int FooterNo);
  virtual void OutputFooterCell(int /*ColIndex*/, int /*FooterNo*/, const AnsiString& /*Text*/,
                                TAlignment /*Alignment*/, TColor /*Background*/, TFont* /*Font*/,
                                TColumnEh* /*Column*/) {}
  // The walk over the selection; IsExportAll exports everything whatever is selected.
  virtual void SaveToStream(TStream* AStream, bool IsExportAll);
  // Writes a new file, or replaces an existing one only once the export succeeded.
  virtual void SaveToFile(const AnsiString& FileName, bool IsExportAll);

  // The exporter's own totals of the sum and count footers over the exported records.
  void AccumulateFooterValues();
  AnsiString FormatFooterValue(int FooterNo, int ColIndex);

 protected:
  void SetStream(TStream* Value) { stream_ = Value; }
  void WriteAnsiText(const AnsiString& Text);
  void WriteWideText(const WideString& Text);
  // A footer cell's text, font, colour and alignment as the footer row computes them,
  // through the grid's OnGetFooterParams.
  void ComputeFooterCell(TColumnsEhList* ColumnsList, int ColIndex, int FooterNo, TFont* AFont, TColor& Background,
                         TAlignment& Alignment, AnsiString& Text);
  // A field of the footer's totals: the footer's own field, else the column's.
  TField* FooterField(TColumnEh* Column, int FooterNo);

 private:
  void PrepareExport(TColumnsEhList* ColumnsList);
  void WriteFooterRows();
  TColCellParamsEh* cellParams_;
  TCustomDBGridEh* grid_ = nullptr;
  TColumnsEhList* expCols_ = nullptr;
  TStream* stream_ = nullptr;
  std::vector<int64_t> footerValues_;
};

// Makes an exporter of the class, exports the grid to the stream and frees it.
void ExportGridToStream(TClass ExportClass, TCustomDBGridEh* Grid, TStream* Stream, bool IsExportAll);

// Tab-separated text in the system code page: lines separated (not ended) by CR LF. A
// cell holding a tab, a line break or a leading double quote is enclosed in double
// quotes with its quotes doubled, so that it reads back as one cell.
class TDBGridEhExportAsText : public TDBGridEhExport {
  BRI_CLASS(TDBGridEhExportAsText, TDBGridEhExport)
 public:
  TDBGridEhExportAsText() = default;
  void OutputTitleRow(TColumnsEhList* ColumnsList) override;
  void OutputDataRow(TColumnsEhList* ColumnsList) override;
  void OutputDataCell(TColumnEh* Column, TColCellParamsEh* Params) override;
  void OutputFooterRow(TColumnsEhList* ColumnsList, int FooterNo) override;
  void OutputFooterCell(int ColIndex, int FooterNo, const AnsiString& Text, TAlignment Alignment, TColor Background,
                        TFont* Font, TColumnEh* Column) override;
  void SaveToStream(TStream* AStream, bool IsExportAll) override;
  virtual void StartLine();
  virtual void StartCell();

 protected:
  // One cell's value, quoted as the format wants it.
  virtual void WriteValue(const AnsiString& Text);
  virtual void WriteSeparator();
  virtual void WriteLineBreak();
  bool FirstLinePending = true;
  bool FirstCellPending = true;
};

// The same text in UTF-16, low byte first.
class TDBGridEhExportAsUnicodeText : public TDBGridEhExportAsText {
  BRI_CLASS(TDBGridEhExportAsUnicodeText, TDBGridEhExportAsText)
 public:
  TDBGridEhExportAsUnicodeText() = default;

 protected:
  void WriteValue(const AnsiString& Text) override;
  void WriteSeparator() override;
  void WriteLineBreak() override;
};

// Semicolon-separated values, every value in double quotes with its quotes doubled.
class TDBGridEhExportAsCSV : public TDBGridEhExportAsText {
  BRI_CLASS(TDBGridEhExportAsCSV, TDBGridEhExportAsText)
 public:
  TDBGridEhExportAsCSV() = default;
  void EndOutput() override;
  char Separator = ';';

 protected:
  void WriteValue(const AnsiString& Text) override;
  void WriteSeparator() override;
};

// One Rich Text table: a row per title row, record and footer row, with each cell's
// colours, font, alignment and borders.
class TDBGridEhExportAsRTF : public TDBGridEhExport {
  BRI_CLASS(TDBGridEhExportAsRTF, TDBGridEhExport)
 public:
  TDBGridEhExportAsRTF() = default;
  void SaveToStream(TStream* AStream, bool IsExportAll) override;
  void EndOutput() override;
  void OutputTitleRow(TColumnsEhList* ColumnsList) override;
  void OutputDataRow(TColumnsEhList* ColumnsList) override;
  void OutputDataCell(TColumnEh* Column, TColCellParamsEh* Params) override;
  void OutputFooterRow(TColumnsEhList* ColumnsList, int FooterNo) override;
  void OutputFooterCell(int ColIndex, int FooterNo, const AnsiString& Text, TAlignment Alignment, TColor Background,
                        TFont* Font, TColumnEh* Column) override;

  int ColorNumber(TColor Color);
  int FontNumber(const AnsiString& FontName);
  static AnsiString AlignmentKeyword(TAlignment Alignment);
  void EmitFormattedText(TFont* Font, const AnsiString& Text, TColor Background);
  void EmitCellBorders(bool Left, bool Top, bool Bottom, bool Right);
  TColor DataCellColor(TColumnsEhList* ColumnsList, int ColIndex);
  TColor FooterCellColor(TColumnsEhList* ColumnsList, int ColIndex, int FooterNo);

 private:
  void Put(const AnsiString& Text) { WriteAnsiText(Text); }
  void PutLine(const AnsiString& Text) { WriteAnsiText(Text + "\r\n"); }
  // Row definition: borders, shading and right edge of every cell.
  void PutRowDefinition(TColumnsEhList* ColumnsList, const std::function<TColor(int)>& Shading);
  void PutCell(TAlignment Alignment, const AnsiString& Margin, TFont* Font, const AnsiString& Text, TColor Background);
  AnsiString CellMargin() const;
  int ColumnTwips(TColumnEh* Column);
  void OutputMultiTitleRows(TColumnsEhList* ColumnsList);
  TStringList* colors_ = nullptr;
  TStringList* fonts_ = nullptr;
  int pixelsPerInch_ = 96;
};

// The interchange format "VCLDBIF": a header with the column count, the typed value of
// every exported cell, and an end tag. Titles and footers add nothing.
class TDBGridEhExportAsVCLDBIF : public TDBGridEhExport {
  BRI_CLASS(TDBGridEhExportAsVCLDBIF, TDBGridEhExport)
 public:
  TDBGridEhExportAsVCLDBIF() = default;
  void BeginOutput() override;
  void OutputDataCell(TColumnEh* Column, TColCellParamsEh* Params) override;
  void EndOutput() override;
};

// The tags of a VCLDBIF cell.
enum TVCLDBIFTag : Byte {
  vdtEnd = 0,
  vdtUnassigned = 1,
  vdtNull = 2,
  vdtInteger = 3,
  vdtFloat = 4,
  vdtString = 5,
  vdtBinary = 6,
  vdtWideString = 7
};

// Replaces a file durably (TDurableFileStream) with what Write puts out; a failed write
// leaves an existing file as it was.
void WriteFileReplacing(const AnsiString& FileName, const std::function<void(TStream*)>& Write);
