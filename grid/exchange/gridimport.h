// Import into a data-aware grid: the driver that decides which records and columns
// receive values (overwritten, inserted or appended), and the readers of tab-separated
// ANSI and UTF-16 text and of the interchange format "VCLDBIF". Values are stored with
// the rules of typing into the grid; a value a field refuses asks whether to go on.
#pragma once

#include "grid/dbgrid/dbgrideh.h"

#include <string>

class TDBGridEhImport : public TObject {
  BRI_CLASS(TDBGridEhImport, TObject)
 public:
  TDBGridEhImport() = default;

  TCustomDBGridEh* Grid() const { return grid_; }
  void SetGrid(TCustomDBGridEh* Value) { grid_ = Value; }
  TStream* Stream() const { return stream_; }
  bool Eod() const { return eod_; }

  // ---- The input a format reads, row by row and cell by cell, and the walk over the grid
  virtual void ReadPrefix() {}
  virtual void FinishInput() {}
  virtual void InputDataRow(TColumnsEhList* ColumnsList);
  virtual void InputDataCell(TColumnEh* /*Column*/) {}
  // The walk; IsImportAll covers the whole grid from its first record and first
  // visible column, whatever is selected.
  virtual void LoadFromStream(TStream* AStream, bool IsImportAll);
  virtual void LoadFromFile(const AnsiString& FileName, bool IsImportAll);
  // Reads the input through before anything is stored, so that damaged input is refused
  // with no record changed; nothing in the base.
  virtual void CheckInput() {}

 protected:
  void SetEod(bool Value) { eod_ = Value; }
  // Reads every row without targets and goes back to where the input starts.
  void ReadThrough();
  // Runs Store; a value the field refuses shows the error dialog (Yes goes on, All goes
  // on without asking again, No ends the import silently).
  void StoreWithErrorDialog(const std::function<void()>& Store);
  bool IgnoreAllErrors = false;

 private:
  void InsertRows(TColumnsEhList* Targets, bool AppendMode);
  TCustomDBGridEh* grid_ = nullptr;
  TStream* stream_ = nullptr;
  bool eod_ = false;
};

// Makes an importer of the class, imports the stream into the grid and frees it.
void ImportGridFromStream(TClass ImportClass, TCustomDBGridEh* Grid, TStream* Stream, bool IsImportAll);

// Tab-separated text in the system code page, as the text export writes it: cells
// separated by tabs, lines by CR LF, a cell in double quotes read without them. The text
// ends at a zero character or at the end of the stream.
class TDBGridEhImportAsText : public TDBGridEhImport {
  BRI_CLASS(TDBGridEhImportAsText, TDBGridEhImport)
 public:
  TDBGridEhImportAsText() = default;
  // Reader states.
  static constexpr int tsValueChar = 0, tsCellEnd = 1, tsLineEnd = 2, tsDataEnd = 3;

  void ReadPrefix() override;
  void InputDataRow(TColumnsEhList* ColumnsList) override;
  void LoadFromStream(TStream* AStream, bool IsImportAll) override;
  void CheckInput() override { ReadThrough(); }
  using TDBGridEhImport::InputDataCell;
  // Stores one cell's text into the column's field.
  virtual void InputDataCell(TColumnEh* Column, const AnsiString& Text);
  // Reads the next character and classifies it (one of the states above).
  int CheckState();
  // Reads one character; false when no whole character is left.
  virtual bool ReadNextChar();
  // Reads the rest of the current cell; answers the state that ended it.
  int ReadCellText(AnsiString& Text);
  int State() const { return state_; }

 protected:
  virtual int CharSize() const { return 1; }
  virtual AnsiString TextOfChars(const std::u16string& Chars) const;
  char16_t CurChar = 0;

 private:
  int ReadQuotedCell(std::u16string& Chars);
  void StepBack(int Chars);
  int state_ = tsLineEnd;
};

// The same text in UTF-16, low byte first.
class TDBGridEhImportAsUnicodeText : public TDBGridEhImportAsText {
  BRI_CLASS(TDBGridEhImportAsUnicodeText, TDBGridEhImportAsText)
 public:
  TDBGridEhImportAsUnicodeText() = default;
  bool ReadNextChar() override;

 protected:
  int CharSize() const override { return 2; }
  AnsiString TextOfChars(const std::u16string& Chars) const override;
};

// The interchange format: cells assigned to the target columns by position.
class TDBGridEhImportAsVCLDBIF : public TDBGridEhImport {
  BRI_CLASS(TDBGridEhImportAsVCLDBIF, TDBGridEhImport)
 public:
  TDBGridEhImportAsVCLDBIF() = default;
  void LoadFromStream(TStream* AStream, bool IsImportAll) override;
  void CheckInput() override { ReadThrough(); }
  void ReadPrefix() override;
  void InputDataRow(TColumnsEhList* ColumnsList) override;
  void InputDataCell(TColumnEh* Column) override;
  void ReadNextValue();
  void AssignFieldValue(TField* Field, bool AsText);
  int ColumnCount() const { return columnCount_; }
  const Variant& CurrentValue() const { return value_; }

 private:
  [[noreturn]] void FormatError();
  void ReadExactly(void* Buffer, int64_t Count);
  int32_t ReadLength();
  Variant value_;
  int32_t columnCount_ = 0;
};

extern const char* const SInvalidTextFormat;       // "Invalid text format"
extern const char* const SInvalidVCLDBIFFormat;    // "Invalid VCLDBIF format"
extern const char* const SErrorDuringInsertValue;  // "Error during insert value:"
extern const char* const SIgnoreError;             // "Ignore error?"
extern const char* const SValueNotInList;          // "'%s' is not a value of the list of column '%s'"
