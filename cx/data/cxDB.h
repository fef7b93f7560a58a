// What the data-set binding asks of fields and data sets: field values as variants, the
// names fields go by in filter texts, whether a field can be edited or is shown
// formatted, ';'-separated field-name lists; and the adapter lists that specialise a
// behaviour for a family of data-set classes.
#pragma once

#include "platform/core/stringlist.h"
#include "platform/data/db.h"

#include <vector>

// A field list: the data set's fields in the order named.
using TcxFieldList = std::vector<TField*>;

// A lookup field whose key fields all exist and can all be modified.
bool IsLookupKeyEditable(TField* AField);
// A name that is no valid identifier goes in square brackets, a "]" inside it doubled so
// that the name stays one name whatever it holds.
void QuoteFieldName(AnsiString& AName);
// No field: Null; one: its value; several: a variant array 0 .. n - 1 of their values.
void GetFieldValues(TDataSet* ADataSet, const TcxFieldList& AFields, Variant& AValue);
void SetFieldValues(TDataSet* ADataSet, const TcxFieldList& AFields, const Variant& AValue);
// The name a filter text uses for the field: its Origin unless that is ignored or empty
// (an origin is a schema expression and goes as written), else its quoted field name.
AnsiString GetFieldFilterName(TField* AField, bool AIgnoreOrigin);
bool SameFieldName(const AnsiString& AName1, const AnsiString& AName2);
bool CanEditField(TField* AField, bool AAllowBinary);
bool IsFieldTextFormatted(TField* AField, bool ABinaryAsFormatted);
// A wide-string field's value as a wide string; Null for a null field.
void GetFieldValue(TField* AField, Variant& AValue);
Variant GetFieldValue(TField* AField);
// A double written to a date-time field is taken as a date-time.
void SetFieldValue(TField* AField, const Variant& AValue);
bool IsMultipleFieldNames(const AnsiString& ANames);
// Every name counts, empty ones between two separators too.
int GetFieldNamesCount(const AnsiString& ANames);
// The names trimmed; the list is cleared first.
void SplitFieldNames(const AnsiString& ANames, TStrings* AList);

// ---------------------------------------------------------------------------------
// Adapters

// What one family of data sets (a data-set class and its descendants) does its own way.
// Adapter classes are made through the class registry: they have a default constructor.
class TcxDBAdapterItem : public TObject {
  BRI_CLASS(TcxDBAdapterItem, TObject)
 public:
  TcxDBAdapterItem() = default;
  TClass DataSetClass() const { return dataSetClass_; }

 private:
  friend class TcxDBAdapterList;
  TClass dataSetClass_ = nullptr;
};

// An entry for a data-set class stands after the entries of its ancestors and before
// those of its descendants, so the last entry that fits a class is the closest.
class TcxDBAdapterList : public TObject {
  BRI_CLASS(TcxDBAdapterList, TObject)
 public:
  ~TcxDBAdapterList() override { Clear(); }

  // From the last entry: true with the first entry serving the class or an ancestor;
  // otherwise AIndex is the first descendant entry met, or -1.
  virtual bool FindAdapter(TClass ADataSetClass, int& AIndex);
  // AAdapterClass: a descendant of TcxDBAdapterItem.
  virtual void RegisterAdapter(TClass ADataSetClass, TClass AAdapterClass);
  // Every entry of exactly that adapter class for exactly that data-set class.
  virtual void UnregisterAdapter(TClass ADataSetClass, TClass AAdapterClass);

  // The entry that serves the class, or null.
  TcxDBAdapterItem* FindAdapterItem(TClass ADataSetClass);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TcxDBAdapterItem* Items(int AIndex) const { return ListItem(items_, AIndex); }

 private:
  std::vector<TcxDBAdapterItem*> items_;
};

// A unit's adapter list, made once with one adapter of the class for every data set.
void cxCreateAdapterList(TcxDBAdapterList*& AList, TClass AAdapterClass);
