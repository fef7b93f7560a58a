// The lookup grid over a data set: columns name fields and take their caption, width and
// editor from them.
#pragma once

#include "cx/data/cxDBData.h"
#include "cx/editors/db/cxDBEdit.h"
#include "cx/editors/popup/cxLookupGrid.h"

// Declared ahead because the controller's Grid() returns it, while the grid's own definition needs
// the controller and column classes first.
class TcxCustomLookupDBGrid;

// The controller's items are the grid's columns, so an item index and a column index are the same
// number. It finds the grid through its owner.
class TcxLookupGridDBDataController : public TcxDBDataController {
  BRI_CLASS(TcxLookupGridDBDataController, TcxDBDataController)
 public:
  explicit TcxLookupGridDBDataController(TComponent* AOwner) : TcxDBDataController(AOwner) {}
  void AfterConstruction() override;
  void DataSetSynchronized() override;
  TcxCustomLookupDBGrid* Grid() const;

 protected:
  TObject* GetItem(int AIndex) override;
};

// Display formats count as defined when the controller keeps the column's texts.
class TcxLookupDBGridDefaultValuesProvider : public TcxCustomDBEditDefaultValuesProvider {
  BRI_CLASS(TcxLookupDBGridDefaultValuesProvider, TcxCustomDBEditDefaultValuesProvider)
 public:
  explicit TcxLookupDBGridDefaultValuesProvider(TPersistent* AOwner) : TcxCustomDBEditDefaultValuesProvider(AOwner) {}
  bool HasDisplayFormat(bool ACurrencyCounts) override;
};

// A column that holds no field name of its own: the name lives in the grid's data controller, and
// the field is looked up there on each call. Outside a grid the name reads as empty and the field
// as null.
class TcxLookupDBGridColumn : public TcxLookupGridColumn {
  BRI_CLASS(TcxLookupDBGridColumn, TcxLookupGridColumn)
 public:
  explicit TcxLookupDBGridColumn(TCollection* ACollection) : TcxLookupGridColumn(ACollection) {}
  void Assign(TPersistent* Source) override;

  AnsiString FieldName();
  void SetFieldName(const AnsiString& Value);
  // Nil when the name matches no field.
  TField* Field();
  TcxLookupGridDBDataController* DataController();
  // The field goes into the default-values provider, which gives the cells its settings.
  void LinkField();

  static void Publish(TPublisher<TcxLookupDBGridColumn>& p);

 protected:
  AnsiString GetDefaultCaption() override;
  int GetDefaultWidth() override;
  TcxEditRepositoryItem* GetDefaultRepositoryItem() override;
  // LinkField casts the provider to this class, so a descendant that names another one must derive
  // it from this one.
  TClass GetDefaultValuesProviderClass() override { return TcxLookupDBGridDefaultValuesProvider::StaticClass(); }
};

class TcxLookupDBGridColumns : public TcxLookupGridColumns {
  BRI_CLASS(TcxLookupDBGridColumns, TcxLookupGridColumns)
 public:
  explicit TcxLookupDBGridColumns(TPersistent* AGrid) : TcxLookupGridColumns(AGrid) {}
  TcxLookupDBGridColumn* Add() { return static_cast<TcxLookupDBGridColumn*>(TCollection::Add()); }
  // The cast is unchecked and holds because the grid's GetColumnClass names TcxLookupDBGridColumn
  // as the column class.
  TcxLookupDBGridColumn* Items(int Index) const {
    return static_cast<TcxLookupDBGridColumn*>(TCollection::Items(Index));
  }
  // Names compare ignoring letter case.
  TcxLookupDBGridColumn* FindByFieldName(const AnsiString& AFieldName);
};

// The three class getters tell the base which column, collection and controller classes to use.
// Columns() and DataController() cast without a check on the strength of them, so an override in a
// descendant must name a class derived from the one given here.
class TcxCustomLookupDBGrid : public TcxCustomLookupGrid {
  BRI_CLASS(TcxCustomLookupDBGrid, TcxCustomLookupGrid)
 public:
  explicit TcxCustomLookupDBGrid(TComponent* AOwner) : TcxCustomLookupGrid(AOwner) {}

  TClass GetColumnClass() override { return TcxLookupDBGridColumn::StaticClass(); }
  TClass GetColumnsClass() override { return TcxLookupDBGridColumns::StaticClass(); }
  TClass GetDataControllerClass() override { return TcxLookupGridDBDataController::StaticClass(); }
  void DataChanged() override;
  // Splits the text into names and passes them to the list form, which does the work. A descendant
  // that overrides just this one hides the other overload by the rules of C++.
  virtual void CreateColumnsFromFieldNames(const AnsiString& AFieldNames);
  void CreateColumnsFromFieldNames(TStrings* AFieldNames);

  TcxLookupDBGridColumns* Columns() { return static_cast<TcxLookupDBGridColumns*>(TcxCustomLookupGrid::Columns()); }
  // The columns are copied into the grid's own collection; the one passed in is not taken over.
  void SetColumns(TcxLookupDBGridColumns* Value) { Columns()->Assign(Value); }
  TcxLookupGridDBDataController* DataController() {
    return static_cast<TcxLookupGridDBDataController*>(TcxCustomLookupGrid::DataController());
  }
  // The data source and key field names are kept by the controller; the grid forwards them and
  // holds no copy.
  TDataSource* DataSource() { return DataController()->GetDataSource(); }
  void SetDataSource(TDataSource* Value) { DataController()->SetDataSource(Value); }
  AnsiString KeyFieldNames() { return DataController()->KeyFieldNames(); }
  void SetKeyFieldNames(const AnsiString& Value) { DataController()->SetKeyFieldNames(Value); }

  static void Publish(TPublisher<TcxCustomLookupDBGrid>& p);

 protected:
  // In grid mode over a sequenced data set the bar follows the record numbers.
  void CalcScrollBarsParams() override;
  void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;

 private:
  // Shared by CalcScrollBarsParams and Scroll: if one counted records and the other did not, a
  // thumb position would lead to the wrong row.
  bool ScrollsByRecordNumbers();
};

// Adds no behavior to the custom grid, just the list of control properties it publishes.
class TcxLookupDBGrid : public TcxCustomLookupDBGrid {
  BRI_CLASS(TcxLookupDBGrid, TcxCustomLookupDBGrid)
 public:
  explicit TcxLookupDBGrid(TComponent* AOwner) : TcxCustomLookupDBGrid(AOwner) {}
  static void Publish(TPublisher<TcxLookupDBGrid>& p);
};
