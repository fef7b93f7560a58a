// The link of a data-aware editor to one field (or several) of a data set. Without a
// data source and a field name the link is unbound and keeps the editor's value itself,
// so one editor works with or without data.
#pragma once

#include "platform/core/variant.h"
#include "platform/data/db.h"

#include <vector>

class TFieldDataLinkEh : public TDataLink {
  BRI_CLASS(TFieldDataLinkEh, TDataLink)
 public:
  TFieldDataLinkEh();

  // Asks for editing: an unbound link starts editing itself, a bound one puts the data
  // set into edit state. Answers LinkEditing.
  bool BeginEditing();
  bool LinkIsActive() const;
  bool CanModifyValue() const;
  void MarkModified() { LinkModified = true; }
  void WriteText(const AnsiString& Text);
  void WriteValue(const Variant& Value);
  // Asks the owner to show the value again.
  void Reset() { RecordChanged(nullptr); }

  TField* Field() const { return fields_.empty() ? nullptr : fields_[0]; }
  int FieldsCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int Index) const;
  bool HasField(TField* F) const;

  void SetDataSource(TDataSource* Value);
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& Value);

  TComponent* OwnerControl = nullptr;
  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnCommitData;
  TNotifyEvent OnActiveChange;
  bool MultiFieldMode = false;
  bool Unbound = true;
  bool LinkEditing = false;
  bool LinkModified = false;
  Variant UnboundValue = Null();

  // ---- The fields the link names, and whether it is bound to any
  virtual void ResolveFields();
  virtual bool ComputeUnbound();

 protected:
  void ActiveChanged() override;
  void DataEvent(TDataEvent Event, NativeInt Info) override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void AssignFieldList(const std::vector<TField*>& List);
  void UpdateUnboundState();
  void ApplyEditingState(bool Value);
  void SyncReadingOrder();

  std::vector<TField*> fields_;
  AnsiString fieldName_;
};
