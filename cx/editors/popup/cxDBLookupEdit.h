// The lookup editor over a list data set: keys are the key fields' values, texts come
// from the list field, and an editor bound to a lookup field takes the whole list
// definition from it. In grid mode the texts of keys are cached and searches locate in
// the data set.
#pragma once

#include "cx/data/cxDBData.h"
#include "cx/data/cxDataStorage.h"
#include "cx/editors/popup/cxLookupEdit.h"

BRI_RESOURCESTRING(cxSEditPropertyDefinedByLookup, "Property already defined by lookup field")
BRI_RESOURCESTRING(cxSEditCircularDataLink, "Circular datalinks are not allowed")

class TcxCustomDBLookupEditProperties : public TcxCustomLookupEditProperties {
  BRI_CLASS(TcxCustomDBLookupEditProperties, TcxCustomLookupEditProperties)
 public:
  explicit TcxCustomDBLookupEditProperties(TPersistent* AOwner) : TcxCustomLookupEditProperties(AOwner) {}
  void BeforeDestruction() override;
  ~TcxCustomDBLookupEditProperties() override;
  void Assign(TPersistent* Source) override;

  AnsiString KeyFieldNames();
  void SetKeyFieldNames(const AnsiString& Value);
  AnsiString ListFieldNames();
  void SetListFieldNames(const AnsiString& Value);
  bool GridMode() const { return lookupCache_ != nullptr; }
  void SetGridMode(bool Value);
  TcxLookupList* LookupCache() const { return lookupCache_; }
  TField* BoundLookupField() const { return boundLookupField_; }

  // The field of the editor's data binding, or nil.
  TField* GetBoundField();
  // The field of the list column at the list index, or nil.
  TField* GetListField();

  // Column hooks that descendants fill.
  virtual void BeginListColumnsUpdate() {}
  virtual void EnsureListColumn(const AnsiString& /*AFieldName*/) {}
  virtual void SetListColumnFieldNames(const AnsiString& /*AFieldNames*/) {}
  virtual void EndListColumnsUpdate() {}
  virtual TField* GetListColumnField(int /*AIndex*/) { return nullptr; }
  virtual AnsiString GetListColumnFieldName(int /*AIndex*/) { return AnsiString(); }
  virtual int FindListColumnIndex(const AnsiString& /*AFieldName*/) { return -1; }
  virtual TcxDBDataController* GetListDBDataController() { return nullptr; }
  virtual void CheckLookupField();
  virtual void UpdateListFieldFromLookup();

  void Changed() override;
  bool IsLookupFieldBound() override { return boundLookupField_ != nullptr; }
  bool IsDefinedByLookupField() override { return boundLookupField_ != nullptr; }
  int HasTextualValue(bool AFocused) override;
  bool IsKeyListField() override;
  int GetListFieldIndex() override;
  void SetListFieldIndex(int Value) override;
  void BeginListLookup() override;
  void EndListLookup() override;
  int FindRowByText(int AItemIndex, const AnsiString& AText, bool APartial) override;
  AnsiString GetDisplayTextByKey(const Variant& AKey) override;
  void ListDataChanged(TObject* Sender) override;
  bool GetIncrementalFiltering() override;
  Variant GetNullKey() override;
  TAlignment GetDefaultHorzAlignment() override;
  int GetDefaultMaxLength() override;
  TClass GetEditClass() override;
  TClass GetLookupDataClass() override;

  static void Publish(TPublisher<TcxCustomDBLookupEditProperties>& p);

 protected:
  // Raises when a lookup field defines the list and the properties are not copying it.
  void CheckDefinedByLookup();
  bool DefiningByLookup() const { return definingByLookup_; }
  // Whether the data set ADataSet reaches ATarget: itself, or through master sources.
  static bool IsDataSetLinked(TDataSet* ADataSet, TDataSet* ATarget);

 private:
  void BindLookupField(TField* AField);
  void CheckCircularLink();
  // The list's data set while a caller edits or inserts in it: a lookup's locate would
  // end that edit.
  TDataSet* EditedListDataSet();

  TcxLookupList* lookupCache_ = nullptr;
  TField* boundLookupField_ = nullptr;
  TDataSource* lookupSource_ = nullptr;
  TUpdateCounter providerLocateCount_;
  bool definingByLookup_ = false;
};

class TcxCustomDBLookupEditLookupData : public TcxCustomLookupEditLookupData {
  BRI_CLASS(TcxCustomDBLookupEditLookupData, TcxCustomLookupEditLookupData)
 public:
  explicit TcxCustomDBLookupEditLookupData(TPersistent* AOwner) : TcxCustomLookupEditLookupData(AOwner) {}
  TcxCustomDBLookupEditProperties* DBProperties() const;
  void SetKeyFromRecord(int ARecordIndex) override;
  void FocusKeyRecord() override;
};

class TcxCustomDBLookupEdit : public TcxCustomLookupEdit {
  BRI_CLASS(TcxCustomDBLookupEdit, TcxCustomLookupEdit)
 public:
  explicit TcxCustomDBLookupEdit(TComponent* AOwner) : TcxCustomLookupEdit(AOwner) {}
  TClass GetPropertiesClass() override { return TcxCustomDBLookupEditProperties::StaticClass(); }
  bool IsValidChar(char AChar) override;
  void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) override { AEditValue = AKey; }
};
