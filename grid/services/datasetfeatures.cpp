/*
 * Keeps one adapter per data set class name and picks the one closest to a given data set's class.
 * RegisterDatasetFeatures creates the list on first use and fills it; the Find functions only read
 * it and return null when nothing fits. The base adapter supplies default searching, find dialog,
 * filter values and record moving, and leaves sorting and filtering to derived adapters. Two
 * helpers read and write a statement property by name through the property information of the
 * object's class.
 */
#include "grid/services/datasetfeatures.h"

#include "grid/base/bmlist.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"

#include <climits>

TStringList* DatasetFeaturesRegistry = nullptr;

void InitDatasetFeaturesRegistry() {
  if (DatasetFeaturesRegistry) return;
  DatasetFeaturesRegistry = new TStringList;
  DatasetFeaturesRegistry->SetDuplicates(dupError);
  DatasetFeaturesRegistry->SetCaseSensitive(false);
}

void FreeDatasetFeaturesRegistry() {
  if (!DatasetFeaturesRegistry) return;
  // The adapters are freed one by one here, each before its entry goes, and the list itself last.
  while (DatasetFeaturesRegistry->Count() > 0) {
    FreeObject(DatasetFeaturesRegistry->Objects(0));
    DatasetFeaturesRegistry->Delete(0);
  }
  FreeAndNil(DatasetFeaturesRegistry);
}

void RegisterDatasetFeatures(TClass FeaturesClass, TClass DataSetClass) {
  // A class that makes no adapter is refused before anything of it is made.
  if (!FeaturesClass || !FeaturesClass->InheritsFrom(TDatasetFeaturesEh::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  auto* features = static_cast<TDatasetFeaturesEh*>(FeaturesClass->NewInstance(nullptr));
  features->DataSetClass = DataSetClass;
  if (!DataSetClass) {
    // Entered nowhere: nothing would ever find or free it.
    features->Free();
    return;
  }
  int i;
  {
    // Until the list holds the adapter, an exception would leave it without an owner, so the guard
    // frees it on failure.
    auto undo = OnFailure([&] { features->Free(); });
    InitDatasetFeaturesRegistry();
    i = DatasetFeaturesRegistry->IndexOf(DataSetClass->ClassName());
    if (i < 0) {
      DatasetFeaturesRegistry->AddObject(DataSetClass->ClassName(), features);
      return;
    }
  }
  // The new adapter enters the slot before the old one is freed, so the list at no time holds a
  // freed pointer.
  TObject* replaced = DatasetFeaturesRegistry->Objects(i);
  DatasetFeaturesRegistry->SetObjects(i, features);
  FreeObject(replaced);
}

// The class itself gives 0 and its direct parent 1, so a smaller result means a closer relative.
// Comparing the result with INT_MAX also serves as a test for descent by class name.
int ClassNameDistance(TClass DataSetClass, const AnsiString& ClassName) {
  const AnsiString wanted = UpperCase(ClassName);
  int d = 0;
  for (TClass c = DataSetClass; c; c = c->Parent, ++d)
    if (UpperCase(c->ClassName()) == wanted) return d;
  return INT_MAX;
}

TDatasetFeaturesEh* FindDatasetFeaturesForClass(TClass DataSetClass) {
  if (!DatasetFeaturesRegistry || !DataSetClass) return nullptr;
  int best = INT_MAX;
  TDatasetFeaturesEh* result = nullptr;
  for (int i = 0; i < DatasetFeaturesRegistry->Count(); ++i) {
    auto* f = static_cast<TDatasetFeaturesEh*>(DatasetFeaturesRegistry->Objects(i));
    if (!f || !f->DataSetClass || !DataSetClass->InheritsFrom(f->DataSetClass)) continue;
    int d = ClassNameDistance(DataSetClass, f->DataSetClass->ClassName());
    // For a class C derived from B, itself derived from A, the adapters of A and B score 2 and 1,
    // so B's wins whatever the order of registration. The strict comparison keeps the earlier
    // entry on a tie.
    if (d < best) {
      best = d;
      result = f;
    }
  }
  return result;
}

TDatasetFeaturesEh* FindDatasetFeatures(TDataSet* DataSet) {
  return DataSet ? FindDatasetFeaturesForClass(DataSet->ClassType()) : nullptr;
}

// Returns false and leaves Text alone when the property is missing, has no getter or is of another
// kind, so a caller can tell that from an empty statement.
bool ReadStatementProperty(TObject* Object, const AnsiString& PropName, WideString& Text) {
  const TPropInfo* pi = Object ? GetPropInfo(Object->ClassType(), PropName) : nullptr;
  if (!pi || !pi->Get) return false;
  switch (pi->Kind) {
    case tkString: Text = AnsiToWide(pi->Get(Object).Str); return true;
    case tkWString: Text = pi->Get(Object).WStr; return true;
    case tkClass: {
      TObject* o = pi->Get(Object).Obj;
      // Only a string list holds a statement; any other object is no statement, so the
      // data set is not treated as one that runs SQL.
      auto* strings = dynamic_cast<TStrings*>(o);
      if (!strings) return false;
      Text = AnsiToWide(strings->Text());
      return true;
    }
    default: return false;
  }
}

void WriteStatementProperty(TObject* Object, const AnsiString& PropName, const WideString& Text) {
  const TPropInfo* pi = Object ? GetPropInfo(Object->ClassType(), PropName) : nullptr;
  if (!pi) return;
  TPropValue v;
  v.Kind = pi->Kind;
  switch (pi->Kind) {
    case tkString:
      if (!pi->Set) return;
      v.Str = WideToAnsi(Text);
      pi->Set(Object, v);
      break;
    case tkWString:
      if (!pi->Set) return;
      v.WStr = Text;
      pi->Set(Object, v);
      break;
    case tkClass:
      // The list object is changed in place, so this kind needs no setter.
      if (auto* strings = dynamic_cast<TStrings*>(pi->Get(Object).Obj)) strings->SetText(WideToAnsi(Text));
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// The base adapter

bool TDatasetFeaturesEh::LocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text,
                                    Byte Options, int Direction, int MatchType, int TreeFindRange) {
  return LocateTextInGrid(Grid, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
}

// With the base adapter, sorting and filtering leave the data set as it is; a derived adapter
// overrides these two.
void TDatasetFeaturesEh::ApplySorting(IDBGridEhHost*, TDataSet*, bool) {}
void TDatasetFeaturesEh::ApplyFilter(IDBGridEhHost*, TDataSet*, bool) {}
// The values a column's list source offers; a data set without an in-memory table has
// no other source of them.
void TDatasetFeaturesEh::FillSTFilterListValues(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items) {
  if (Grid && Grid->HostCenter()) Grid->HostCenter()->DefaultFillFilterValueList(Grid, Column, Items);
}

void TDatasetFeaturesEh::ExecuteFindDialog(IDBGridEhHost* Grid, const AnsiString& Text, const AnsiString&, bool Modal) {
  auto* obj = Grid ? dynamic_cast<TObject*>(Grid) : nullptr;
  // The grid is recognised by an ancestor's class name, and nothing opens while no dialog
  // procedure is set.
  if (obj && ClassNameDistance(obj->ClassType(), "TDBGridEh") != INT_MAX && GridFindDialogProc)
    GridFindDialogProc(Grid->HostDBGrid(), Text, "", nullptr, Modal);
}

// Moves the bookmarked records by copying their field values, deleting them and inserting new
// records with those values at ToRecNo. With CheckOnly set it changes nothing and just tells
// whether the data set can be modified.
bool TDatasetFeaturesEh::MoveRecords(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, bool CheckOnly) {
  if (!Sender || ClassNameDistance(Sender->ClassType(), "TDBGridEh") == INT_MAX) return false;
  auto* grid = Supports<IDBGridEhHost>(Sender);
  TDataSet* ds = grid ? HostDataSet(grid) : nullptr;
  if (!ds) return false;
  const bool result = ds->CanModify();
  if (CheckOnly || !result) return result;

  TBMListEh* selected = grid->HostSelectedRows();
  ds->DisableControls();
  auto enable = Finally([&] { ds->EnableControls(); });
  auto copy = MakeOwned<TBMListEh>();
  // Filled back to front: bookmarks A, B, C become C, B, A. The insert loop runs from the last
  // entry down, so the records return in the order A, B, C.
  for (int i = 0; i < BookmarkList->Count(); ++i) copy->InsertBookmark(0, BookmarkList->BookmarkAt(i));
  const int n = copy->Count();
  // Decided before the deletes lower the record count. With 10 records, a target of 10 or more
  // appends.
  const bool appendMode = ds->RecordCount() <= ToRecNo;
  std::vector<std::vector<Variant>> values(static_cast<size_t>(n));
  std::vector<bool> wasSelected(static_cast<size_t>(n), false);
  // All values are read before the first delete, so an error while reading loses no record.
  for (int i = 0; i < n; ++i) {
    ds->GotoBookmark(copy->BookmarkAt(i));
    auto& row = values[static_cast<size_t>(i)];
    for (int f = 0; f < ds->FieldCount(); ++f) row.push_back(ds->Fields()->Fields(f)->AsVariant());
    if (i > 0 && ds->RecNo() < ToRecNo) --ToRecNo;
    if (selected) {
      wasSelected[static_cast<size_t>(i)] = selected->IsCurrentRowSelected();
      selected->SelectCurrentRow(false);
    }
  }
  for (int i = 0; i < n; ++i) {
    ds->GotoBookmark(copy->BookmarkAt(i));
    ds->Delete();
  }
  auto putValues = [&](int i) {
    const auto& row = values[static_cast<size_t>(i)];
    for (int f = 0; f < ds->FieldCount() && f < static_cast<int>(row.size()); ++f) {
      TField* field = ds->Fields()->Fields(f);
      if (field->CanModify()) field->SetAsVariant(row[static_cast<size_t>(f)]);
    }
  };
  // Declared outside the loop so that the failure handler sees which records are still to be put
  // back.
  int i = n - 1;
  auto undo = OnFailure([&] {
    // The moved records are deleted already: put back those not yet re-inserted, at
    // the end, before the error goes on, so that a failed move loses no record.
    if (IsEditState(ds->State())) ds->Cancel();
    for (; i >= 0; --i) {
      try {
        ds->Append();
        putValues(i);
        ds->Post();
      } catch (...) {
        if (IsEditState(ds->State())) ds->Cancel();
      }
    }
  });
  for (; i >= 0; --i) {
    if (appendMode) {
      ds->Append();
    } else {
      // Insert places a record before the current one. After the first Post the new record is
      // current, so Next steps past it and the following record lands behind it, not in front.
      if (i == n - 1) ds->SetRecNo(ToRecNo);
      else ds->Next();
      ds->Insert();
    }
    putValues(i);
    ds->Post();
    if (selected) selected->SelectCurrentRow(wasSelected[static_cast<size_t>(i)]);
  }
  return result;
}
