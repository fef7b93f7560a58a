// Sort and filter texts built from a grid's sort markers and column filters: the data
// set's own Filter expression, a WHERE text put on the statement's "/*FILTER*/" line, an
// ORDER BY line, and date literals of the SQL dialects; and the adapters of data sets
// that run a statement, which sort and filter by rewriting it.
#pragma once

#include "grid/services/datasetfeatures.h"
#include "grid/services/gridsvcobjects.h"

// The words of the operator codes in filter texts (0 to 15).
extern const char* const STFilterSQLOperatorWords[16];
extern const char* const SQLFilterMarker;      // "/*FILTER*/"
extern const char* const SNotSQLBasedDataset;  // " is not SQL based dataset"
extern const char* const
    SCanNotSortInLocalMode;  // "TSQLDatasetFeaturesEh can not sort data in dataset "%s" in local mode"

// Writes a date value as an SQL literal of the data set's dialect.
using TDateValueToSQLStringProcEh = void (*)(TDataSet* DataSet, const Variant& Value, AnsiString& Text);
// Appends one condition (operator, operand, field name) to Text.
using TFilterConditionBuilderEh = void (*)(Byte Operator, const Variant& Operand, const AnsiString& FieldName,
                                           AnsiString& Text, bool LikeSupported, TDateValueToSQLStringProcEh DateFunc,
                                           TDataSet* DataSet);

// The filter text of the whole grid: the columns' conditions joined by " AND ", ending
// with one blank; empty without a data source or data set.
void BuildGridFilterText(IDBGridEhHost* Grid, TFilterConditionBuilderEh Builder, TDateValueToSQLStringProcEh DateFunc,
                         bool UseFieldOrigin, bool LikeSupported, AnsiString& Text);
void ColumnFilterText(IColumnEhHost* Column, TFilterConditionBuilderEh Builder, TDateValueToSQLStringProcEh DateFunc,
                      bool UseFieldOrigin, bool LikeSupported, TDataSet* DataSet, AnsiString& Text);
// The field a column's filter applies to: the filter's DataField, else the key fields of
// a lookup field, else the column's field name.
AnsiString FilterFieldName(IColumnEhHost* Column);

// The data set's own Filter form ("[F] = 'v'") and the SQL form (" F = 'v'"). Text
// operands are quoted with embedded quotes doubled, so a value never changes the
// structure of the text it is put in.
void DataSetFilterCondition(Byte Operator, const Variant& Operand, const AnsiString& FieldName, AnsiString& Text,
                            bool LikeSupported, TDateValueToSQLStringProcEh DateFunc, TDataSet* DataSet);
void SQLWhereCondition(Byte Operator, const Variant& Operand, const AnsiString& FieldName, AnsiString& Text,
                       bool LikeSupported, TDateValueToSQLStringProcEh DateFunc, TDataSet* DataSet);
void DataSetFilterValueText(const Variant& Value, AnsiString& Text, TDateValueToSQLStringProcEh DateFunc,
                            TDataSet* DataSet);
void SQLValueText(const Variant& Value, AnsiString& Text, TDateValueToSQLStringProcEh DateFunc, TDataSet* DataSet);
// A text between single quotes, embedded quotes doubled.
AnsiString QuotedFilterText(const AnsiString& Value);
// A field name between brackets, an embedded "]" doubled.
AnsiString BracketedFieldName(const AnsiString& Name);

// Dialects: "STANDARD", "INTRBASE", "INFORMIX", "MSSQL", "SYBASE", "DB2" (and any other
// name) quote the date text; "ORACLE" writes TO_DATE; "MSACCESS" writes #MM/DD/YYYY#.
void FormatSQLDateLiteral(const AnsiString& Dialect, const Variant& Value, AnsiString& Text);

// Rewrites the statement property PropName of the grid's data set: its "/*FILTER*/"
// line, or its ORDER BY line (appended when there is none). The data set is closed for
// the rewrite and reopened when IsReopen.
void ApplyFilterToStatement(IDBGridEhHost* Grid, TDateValueToSQLStringProcEh DateFunc, bool IsReopen,
                            const AnsiString& PropName);
void ApplySortingToStatement(IDBGridEhHost* Grid, TDataSet* DataSet, bool UseFieldName, const AnsiString& PropName,
                             bool IsReopen);

class TSQLDatasetFeaturesEh : public TDatasetFeaturesEh {
  BRI_CLASS(TSQLDatasetFeaturesEh, TDatasetFeaturesEh)
 public:
  TSQLDatasetFeaturesEh() { SQLPropName = "SQL"; }
  void ApplySorting(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) override;
  void ApplyFilter(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) override;

  // ORDER BY names the fields when set, numbers them otherwise.
  bool SortByFieldName = false;
  AnsiString SQLPropName;
  TDateValueToSQLStringProcEh DateToSQLText = nullptr;
  // The data set's own Filter expression understands Like.
  bool LocalLikeSupported = false;
};

class TCommandTextDatasetFeaturesEh : public TSQLDatasetFeaturesEh {
  BRI_CLASS(TCommandTextDatasetFeaturesEh, TSQLDatasetFeaturesEh)
 public:
  TCommandTextDatasetFeaturesEh() { SQLPropName = "CommandText"; }
};
