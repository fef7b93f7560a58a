// The lookup combo box: the lookup editor over a list data set whose drop-down is a
// lookup grid of that data set.
#pragma once

#include "cx/editors/popup/cxDBLookupEdit.h"
#include "cx/editors/popup/cxLookupDBGrid.h"

// The part before the bar is the short name, the part after it the description.
BRI_RESOURCESTRING(scxSEditLookupComboBoxDescription, "LookupComboBox|Represents a lookup combo box control")

class TcxLookupComboBoxProperties : public TcxCustomDBLookupEditProperties {
  BRI_CLASS(TcxLookupComboBoxProperties, TcxCustomDBLookupEditProperties)
 public:
  explicit TcxLookupComboBoxProperties(TPersistent* AOwner);
  void BeforeDestruction() override;
  ~TcxLookupComboBoxProperties() override;
  void Assign(TPersistent* Source) override;

  // The grid belongs to the properties; callers must not free it.
  TcxLookupDBGrid* Grid() const { return grid_; }
  TcxLookupDBGridColumns* ListColumns() const { return grid_->Columns(); }
  void SetListColumns(TcxLookupDBGridColumns* Value);
  TcxLookupGridOptions* ListOptions() const { return grid_->Options(); }
  // Copies the values into the grid's own options object. The grid's change event then reaches
  // Changed through ListOptionsChanged.
  void SetListOptions(TcxLookupGridOptions* Value) { grid_->Options()->Assign(Value); }
  // Null while a lookup field defines the list, even though the grid has a source.
  TDataSource* ListSource();
  // Raises a database error when a lookup field defines the list, or when the new source leads
  // back to the data set being edited.
  void SetListSource(TDataSource* Value);
  // The handler is kept in the grid's data controller, so there is no second copy here to keep in
  // step.
  TNotifyEvent OnSortingChanged() const { return grid_->DataController()->OnSortingChanged; }
  void SetOnSortingChanged(const TNotifyEvent& Value) { grid_->DataController()->OnSortingChanged = Value; }

  // Hooks of the lookup editor
  int GetListColumnCount() override { return ListColumns()->Count(); }
  TWinControl* GetLookupGrid() override { return grid_; }
  // The two controller hooks allow for a missing grid, and their callers test for null. The other
  // hooks use grid_ directly and need it to exist.
  TcxCustomDataController* GetListDataController() override { return grid_ ? grid_->DataController() : nullptr; }
  TcxDBDataController* GetListDBDataController() override { return grid_ ? grid_->DataController() : nullptr; }
  int GetListColumnsWidth() override;
  int GetListHeightForHeight(int AHeight) override { return grid_->GetHeightForHeight(AHeight); }
  int GetListHeightForRows(int ARows) override { return grid_->GetHeightForRows(ARows); }
  bool IsPointOverListRow(const TPoint& P) override { return grid_->IsPointOverRow(P); }
  void SetListEvents(const TcxLookupListCloseUpEvent& ACloseUp, const TNotifyEvent& AFocusedRowChanged,
                     const TNotifyEvent& AClick) override;
  void SetListStyle(TcxLookAndFeel* ALookAndFeel, TColor AColor, TFont* AFont) override;
  // Stays in force until UnlockListMouse is called.
  void LockListMouseMove() override { grid_->SetPopupMouseMoveLocked(true); }
  void MakeFocusedRowVisible() override { grid_->MakeFocusedRowVisible(); }
  void UnlockListMouse() override;
  // Each call needs a matching EndListColumnsUpdate; SetListFieldNames ensures this with a scope
  // guard.
  void BeginListColumnsUpdate() override { grid_->BeginUpdate(); }
  void EndListColumnsUpdate() override { grid_->EndUpdate(); }
  void EnsureListColumn(const AnsiString& AFieldName) override;
  void SetListColumnFieldNames(const AnsiString& AFieldNames) override {
    grid_->CreateColumnsFromFieldNames(AFieldNames);
  }
  // AIndex must name an existing column. GetListField filters out -1 before it calls this.
  TField* GetListColumnField(int AIndex) override { return ListColumns()->Items(AIndex)->Field(); }
  AnsiString GetListColumnFieldName(int AIndex) override { return ListColumns()->Items(AIndex)->FieldName(); }
  int FindListColumnIndex(const AnsiString& AFieldName) override;
  TClass GetEditClass() override;

  static void Publish(TPublisher<TcxLookupComboBoxProperties>& p);

 private:
  // A changed grid option counts as a change of the properties, so the lookup cache is cleared and
  // the binding checked again.
  void ListOptionsChanged(TObject* /*Sender*/) { Changed(); }

  // Owned; set in the constructor and freed in the destructor.
  TcxLookupDBGrid* grid_ = nullptr;
};

// Pairs the lookup editor with the grid-based properties by naming their class in
// GetPropertiesClass; the typed accessors rest on that choice.
class TcxCustomLookupComboBox : public TcxCustomDBLookupEdit {
  BRI_CLASS(TcxCustomLookupComboBox, TcxCustomDBLookupEdit)
 public:
  explicit TcxCustomLookupComboBox(TComponent* AOwner) : TcxCustomDBLookupEdit(AOwner) {}
  TClass GetPropertiesClass() override { return TcxLookupComboBoxProperties::StaticClass(); }
  TcxLookupComboBoxProperties* Properties() {
    // An unchecked cast: a descendant that overrides GetPropertiesClass must return this
    // properties class or one derived from it.
    return static_cast<TcxLookupComboBoxProperties*>(TcxCustomEdit::Properties());
  }
  TcxLookupComboBoxProperties* ActiveProperties() {
    return static_cast<TcxLookupComboBoxProperties*>(GetEffectiveProperties());
  }
  // Copies the settings; the object passed in stays with the caller.
  void SetProperties(TcxLookupComboBoxProperties* Value) { Properties()->Assign(Value); }
};

// Adds nothing but the published properties to its base class.
class TcxLookupComboBox : public TcxCustomLookupComboBox {
  BRI_CLASS(TcxLookupComboBox, TcxCustomLookupComboBox)
 public:
  explicit TcxLookupComboBox(TComponent* AOwner) : TcxCustomLookupComboBox(AOwner) {}
  static void Publish(TPublisher<TcxLookupComboBox>& p);
};
