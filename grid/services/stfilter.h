// The title filter's settings: each grid column owns a TSTColumnFilterEh with its filter
// text and parsed expression, the source of its drop-down values and the key lookup that
// lets a lookup column be filtered by what it shows; each grid owns one
// TSTDBGridEhFilter with the options of the filter row as a whole.
#pragma once

#include "grid/services/filterexpr.h"
#include "grid/services/gridcenter.h"
#include "platform/core/classes.h"

#include <vector>

class TDataSource;
class TFieldDataLink;
class TDatasetFieldValueListEh;
struct IMemTableDataFieldValueListEh;

BRI_ENUM(TSTFilterLocationEh, stflUnderTitleFilterEh, stflInTitleFilterEh)

class TSTColumnFilterEh : public TPersistent {
  BRI_CLASS(TSTColumnFilterEh, TPersistent)
 public:
  explicit TSTColumnFilterEh(IColumnEhHost* AColumn);
  ~TSTColumnFilterEh() override;
  // Copies the settings of another column filter (DataField, Visible, KeyField, ListField,
  // ListSource), never its text.
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return owner_; }
  // The column's persistent self, for the form writer's names.
  void SetOwnerPersistent(TPersistent* Owner) { owner_ = Owner; }

  IColumnEhHost* ColumnHost() const { return column_; }
  TColumnEh* Column() const { return column_ ? column_->HostColumn() : nullptr; }
  IDBGridEhHost* ColumnGrid() const { return column_ ? column_->HostGrid() : nullptr; }

  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  const AnsiString& DataField() const { return dataField_; }
  void SetDataField(const AnsiString& Value) { dataField_ = Value; }
  const AnsiString& KeyField() const { return keyField_; }
  void SetKeyField(const AnsiString& Value) { keyField_ = Value; }
  const AnsiString& ListField() const { return listField_; }
  void SetListField(const AnsiString& Value) { listField_ = Value; }
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* Value);
  TDataSource* GetListSource() const { return ListSource(); }

  // The filter text last set; not empty means the column is filtered.
  const AnsiString& FilterText() const { return filterText_; }
  // Sets the text, repaints the grid and re-places its shown filter editor. A text the
  // filter language rejects raises, and text and expression stay as they were.
  void SetFilterText(const AnsiString& Text);
  void ClearFilter();
  TSTFilterExpressionEh CopyExpression() const { return Expression; }
  // The filter has a drop-down list button in its cell.
  bool HasDropDownButton() const { return true; }

  // The lookup that maps what a lookup column shows to the key it filters by: the key
  // field, the list field and their data set (own settings, else the lookup field's).
  AnsiString GetKeyFieldText();
  AnsiString GetListFieldText();
  TDataSet* GetLookupDataSet();
  bool HasKeyLookup();
  // The sorted distinct values of ListSource's list field (the column's field when
  // ListField is empty), or null when the list source or the grid's data is not open.
  IMemTableDataFieldValueListEh* BuildListSourceValueList();
  // The column's value list for the drop-down (the column keeps it); null when there is
  // none.
  IMemTableDataFieldValueListEh* GetValueList();
  void ListSourceChanged(TObject* Sender);

  // Marks in CheckedStates the data entries of a filled drop-down that the expression
  // selects; turns the checked entries back into a filter text.
  void MarkCheckedValues(TStrings* Items);
  void CheckedValuesToText(TStrings* Items);

  // ---- virtual operations in slot order
  virtual AnsiString GetExpressionAsText();
  virtual bool CanApplyList() { return true; }
  virtual void SetExpressionText(const AnsiString& Text);
  virtual void MapPickTextsToKeys(TSTFilterExpressionEh& Expr);
  virtual AnsiString GetFilterFieldName();
  virtual Variant GetOperand1();
  virtual Variant GetOperand2();

  // The expression parsed from the filter text; the text builders read it.
  TSTFilterExpressionEh Expression;
  Variant FilterKeyValue = Null();
  int ListWidth = 0;
  int ListRows = 15;
  // The drop-down's state: the pressed data entry, the checks of its entries, a check
  // being toggled (the list must stay open) and a toggle that keeps the other checks.
  int PressedItemIndex = -1;
  std::vector<bool> CheckedStates;
  bool ToggleInProgress = false;
  bool MultiCheck = false;

  static void Publish(TPublisher<TSTColumnFilterEh>& p);

 private:
  // Parses into a copy and maps pick texts and lookup displays to keys; the result.
  TSTFilterExpressionEh ParseText(const AnsiString& Text);
  Variant LookupValue(const Variant& Value, bool ToKey);
  IColumnEhHost* column_;
  TPersistent* owner_ = nullptr;
  bool visible_ = true;
  AnsiString dataField_, keyField_, listField_, filterText_;
  TFieldDataLink* listSourceLink_;
};

class TSTDBGridEhFilter : public TPersistent {
  BRI_CLASS(TSTDBGridEhFilter, TPersistent)
 public:
  explicit TSTDBGridEhFilter(IDBGridEhHost* AGrid) : grid_(AGrid) {}
  // Copies Visible and Local of another grid filter; Location and InstantApply stay.
  void Assign(TPersistent* Source) override;

  IDBGridEhHost* Grid() const { return grid_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  bool Local() const { return local_; }
  void SetLocal(bool Value) { local_ = Value; }
  // Follows Local until it is set.
  bool InstantApply() const { return instantApplySet_ ? instantApply_ : local_; }
  void SetInstantApply(bool Value) {
    instantApply_ = Value;
    instantApplySet_ = true;
  }
  TSTFilterLocationEh Location() const { return location_; }
  void SetLocation(TSTFilterLocationEh Value);
  // While above 0 the grid neither hides nor re-places its filter editor.
  int UpdateCount() const { return update_.Count(); }
  void LockUpdate() { update_.Begin(); }
  void UnlockUpdate() { update_.End(); }

  static void Publish(TPublisher<TSTDBGridEhFilter>& p);

 private:
  IDBGridEhHost* grid_;
  TUpdateCounter update_;
  bool visible_ = false, local_ = false, instantApply_ = false, instantApplySet_ = false;
  TSTFilterLocationEh location_ = stflUnderTitleFilterEh;
};

// A variant array as text, each value in single quotes (embedded quotes doubled),
// separated by ","; a single value as one quoted text.
AnsiString VarArrayToQuotedList(const Variant& Value);
