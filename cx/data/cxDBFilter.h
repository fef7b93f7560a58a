// The Null tests a query understands: "为 NULL" and "不是 NULL" in place of an equality
// with NULL, swapped in by the filter-operator adapter when the filtered data set is a
// query.
#pragma once

#include "cx/data/cxDB.h"
#include "cx/data/cxFilter.h"

class TcxFilterSQLNullOperator : public TcxFilterNullOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterSQLNullOperator, TcxFilterNullOperator)
  AnsiString GetOperatorWord() override { return "为"; }
};

class TcxFilterSQLNotNullOperator : public TcxFilterNotNullOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterSQLNotNullOperator, TcxFilterNotNullOperator)
  AnsiString GetOperatorWord() override { return "不是"; }
};

class TcxDBFilterOperatorAdapter : public TcxDBAdapterItem {
  BRI_CLASS(TcxDBFilterOperatorAdapter, TcxDBAdapterItem)
 public:
  // A Null or NotNull operator (or a descendant) on a data set whose class name holds
  // "Query" in any letter case becomes the SQL one.
  virtual void AdaptOperatorClass(TDataSet* ADataSet, TcxFilterOperatorClass& AOperatorClass);
};

// The adapter for the data set's class; nil for nil or when none serves it.
TcxDBFilterOperatorAdapter* GetFilterOperatorAdapter(TDataSet* ADataSet);
// The unit's list, made at start-up with the adapter for TDataSet, freed at exit.
TcxDBAdapterList* FilterOperatorAdapters();
void cxDBFilterInitialization();
void cxDBFilterFinalization();
