// Adapters per data-set class ("data-set features"): how a grid's data set is sorted,
// filtered, searched and has its records moved. A registry maps class names to one
// adapter each; a data set is served by the adapter of its nearest registered ancestor.
#pragma once

#include "grid/services/gridcenter.h"
#include "platform/core/stringlist.h"

class TDatasetFeaturesEh : public TObject {
  BRI_CLASS(TDatasetFeaturesEh, TObject)
 public:
  TDatasetFeaturesEh() = default;

  virtual bool LocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text, Byte Options,
                          int Direction, int MatchType, int TreeFindRange);
  virtual bool MoveRecords(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, bool CheckOnly);
  virtual void ApplySorting(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen);
  virtual void ApplyFilter(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen);
  virtual void ExecuteFindDialog(IDBGridEhHost* Grid, const AnsiString& Text, const AnsiString& FieldName, bool Modal);
  virtual void FillSTFilterListValues(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items);

  TClass DataSetClass = nullptr;
};

// The registry: class names (without case) with their adapters, in registration order.
// Made empty by InitDatasetFeaturesRegistry; it owns the adapters.
extern TStringList* DatasetFeaturesRegistry;
void InitDatasetFeaturesRegistry();
void FreeDatasetFeaturesRegistry();

// Makes an adapter of FeaturesClass for DataSetClass and enters it, replacing the
// adapter of a class of the same name. With no DataSetClass the adapter goes nowhere.
void RegisterDatasetFeatures(TClass FeaturesClass, TClass DataSetClass);
TDatasetFeaturesEh* FindDatasetFeatures(TDataSet* DataSet);
TDatasetFeaturesEh* FindDatasetFeaturesForClass(TClass DataSetClass);
// Steps from DataSetClass up to the ancestor named ClassName (without case); MaxInt
// when there is none.
int ClassNameDistance(TClass DataSetClass, const AnsiString& ClassName);

// A statement property read or written by name: wide-string properties and string-list
// properties (their Text).
bool ReadStatementProperty(TObject* Object, const AnsiString& PropName, WideString& Text);
void WriteStatementProperty(TObject* Object, const AnsiString& PropName, const WideString& Text);
