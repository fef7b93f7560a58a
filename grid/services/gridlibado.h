// The data-set features of the ADO data sets: a grid that sorts locally sets the data
// set's Sort text from its sort markers; otherwise the statement is rewritten. Filters
// follow the SQL adapters with Access date literals.
#pragma once

#include "grid/services/sqlfeatures.h"

class TCustomADODataSet;

class TADOSQLDatasetFeaturesEh : public TSQLDatasetFeaturesEh {
  BRI_CLASS(TADOSQLDatasetFeaturesEh, TSQLDatasetFeaturesEh)
 public:
  TADOSQLDatasetFeaturesEh();
  void ApplySorting(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) override;
};

class TADOCommandTextDatasetFeaturesEh : public TCommandTextDatasetFeaturesEh {
  BRI_CLASS(TADOCommandTextDatasetFeaturesEh, TCommandTextDatasetFeaturesEh)
 public:
  TADOCommandTextDatasetFeaturesEh();
  void ApplySorting(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) override;
};

// The Sort text of the sort-marked columns in sort order: "[Name] DESC, [Phone]".
AnsiString BuildADOSortText(IDBGridEhHost* Grid);
void ApplyADOLocalSort(IDBGridEhHost* Grid, TCustomADODataSet* DataSet);
void ADODateToSQLText(TDataSet* DataSet, const Variant& Value, AnsiString& Text);
// "MSACCESS" for every data set.
AnsiString GetSQLDialect(TDataSet* DataSet);

// The unit's start-up: the adapters of TADOQuery and of the other ADO data sets.
void InitGridLibADOUnit();
