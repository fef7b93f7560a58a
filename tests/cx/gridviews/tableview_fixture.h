// A small concrete table view for the table layer's tests: text items whose editor
// measures its display text on the canvas, data rows that have cells, group rows that
// expand, and a contact book of 100,000 contacts in a real SQLite table loaded into the
// view's data controller.
#pragma once

#include "cx/editors/popup/cxEditDataRegisteredRepositoryItems.h"
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridLevel.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/data/adodb.h"
#include "tests/support/data/database.h"
#include "tests/support/gui/headless.h"
#include "tests/support/tempdir.h"

#include <string>
#include <vector>

namespace tabletest {

// Measures the display text with the style's font.
class TTextViewData : public TcxCustomEditViewData {
  BRI_CLASS(TTextViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  void EditValueToDisplayText(const Variant& AValue, AnsiString& AText) override { AText = VarToStr(AValue); }
  void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize) override {
    AnsiString text;
    DoGetDisplayText(AValue, text);
    ACanvas->SetFont(Style->GetResolvedFont());
    ASize = TSize{text.empty() ? 0 : ACanvas->GetTextWidth(text), ACanvas->GetTextHeight("Zg")};
  }
};

// A text editor's properties: textual values that can be filtered, searched, grouped,
// sorted by display text.
class TTextProperties : public TcxCustomEditProperties {
  BRI_CLASS(TTextProperties, TcxCustomEditProperties)
 public:
  explicit TTextProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}
  int HasTextualValue(bool) override { return 1; }
  void GetDisplayText(const Variant& AValue, AnsiString& AText) override { AText = VarToStr(AValue); }
  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TTextViewData>(); }
  int GetFeatureFlags() override { return 4 | 32 | 128; }
};

// Shows numbers as "#n": the view formats values through it.
class TNumberProperties : public TTextProperties {
  BRI_CLASS(TNumberProperties, TTextProperties)
 public:
  explicit TNumberProperties(TPersistent* AOwner) : TTextProperties(AOwner) {}
  int HasTextualValue(bool) override { return 0; }
  void GetDisplayText(const Variant& AValue, AnsiString& AText) override {
    AText = VarIsNull(AValue) ? AnsiString() : "#" + VarToStr(AValue);
  }
};

class TTextRepositoryItem : public TcxEditRepositoryItem {
  BRI_CLASS(TTextRepositoryItem, TcxEditRepositoryItem)
 public:
  explicit TTextRepositoryItem(TComponent* AOwner) : TcxEditRepositoryItem(AOwner) {}
  TClass GetPropertiesClass() override { return TTextProperties::StaticClass(); }
};

class TNumberRepositoryItem : public TcxEditRepositoryItem {
  BRI_CLASS(TNumberRepositoryItem, TcxEditRepositoryItem)
 public:
  explicit TNumberRepositoryItem(TComponent* AOwner) : TcxEditRepositoryItem(AOwner) {}
  TClass GetPropertiesClass() override { return TNumberProperties::StaticClass(); }
};

class TDataRecord : public TcxCustomGridRecord {
  BRI_CLASS(TDataRecord, TcxCustomGridRecord)
 public:
  using TcxCustomGridRecord::TcxCustomGridRecord;
  void Collapse(bool) override {}
  void Expand(bool) override {}
  bool HasCells() override { return true; }
};

class TGroupRecord : public TcxCustomGridRecord {
  BRI_CLASS(TGroupRecord, TcxCustomGridRecord)
 public:
  using TcxCustomGridRecord::TcxCustomGridRecord;
  static inline int Expands = 0, Collapses = 0;
  bool GetExpandable() override { return true; }
  bool GetExpanded() override { return Expanded; }
  void Collapse(bool) override { ++Collapses; }
  void Expand(bool) override { ++Expands; }
};

class TTestViewData : public TcxCustomGridTableViewData {
  BRI_CLASS(TTestViewData, TcxCustomGridTableViewData)
 public:
  explicit TTestViewData(TcxCustomGridView* AView) : TcxCustomGridTableViewData(AView) {}
  TcxCustomGridRecordClass GetRecordClass(const TcxRowInfo& ARowInfo) override {
    if (ARowInfo.Level < GetDataController()->Groups()->GetGroupingItemCount())
      return [](TcxCustomGridTableViewData* D, const TcxRowInfo& I, int N) -> TcxCustomGridRecord* {
        return new TGroupRecord(D, I, N);
      };
    return GetNewItemRecordClass();
  }
  TcxCustomGridRecordClass GetNewItemRecordClass() override {
    return [](TcxCustomGridTableViewData* D, const TcxRowInfo& I, int N) -> TcxCustomGridRecord* {
      return new TDataRecord(D, I, N);
    };
  }
};

class TTestItem : public TcxCustomGridTableItem {
  BRI_CLASS(TTestItem, TcxCustomGridTableItem)
 public:
  explicit TTestItem(TComponent* AOwner) : TcxCustomGridTableItem(AOwner) {}
};

// Arrow keys, Home and End as a concrete view's controller answers them.
class TTestTableController : public TcxCustomGridTableController {
  BRI_CLASS(TTestTableController, TcxCustomGridTableController)
 public:
  explicit TTestTableController(TcxCustomGridView* AView) : TcxCustomGridTableController(AView) {}
  void KeyDown(Word& Key, TShiftState Shift) override {
    TcxCustomGridTableController::KeyDown(Key, Shift);
    const bool ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
      case VK_UP: GoToPrev(false); break;
      case VK_DOWN: GoToNext(false); break;
      case VK_HOME:
        if (ctrl) GoToFirst();
        break;
      case VK_END:
        if (ctrl) GoToLast(false);
        break;
      case VK_LEFT:
      case VK_RIGHT: FocusNextItem(GetFocusedItemIndex(), Key == VK_RIGHT, false, false); break;
      default: break;
    }
  }
};

class TTestTableView : public TcxCustomGridTableView {
  BRI_CLASS(TTestTableView, TcxCustomGridTableView)
 public:
  explicit TTestTableView(TComponent* AOwner) : TcxCustomGridTableView(AOwner) {}
  using TcxCustomGridView::SetStoringName;
  TTestItem* Add(const AnsiString& ACaption, TcxValueTypeClass AType = nullptr) {
    auto* item = static_cast<TTestItem*>(CreateItem());
    item->SetCaption(ACaption);
    if (AType) item->DataBinding()->SetValueTypeClass(AType);
    return item;
  }
  TClass GetItemClass() override { return TTestItem::StaticClass(); }

 protected:
  TcxCustomGridViewDataClass GetViewDataClass() override {
    return cxClassRef<TcxCustomGridViewDataClass, TTestViewData>;
  }
  TcxCustomGridControllerClass GetControllerClass() override {
    return cxClassRef<TcxCustomGridControllerClass, TTestTableController>;
  }
};

// One stored property of one object, as a store of the library's property storage keeps it.
struct TStoredValue {
  AnsiString Object, Class, Name;
  Variant Value;
};

// Writes the view's stored properties and those of its children.
inline std::vector<TStoredValue> StoreLayout(TcxCustomGridView* AView) {
  std::vector<TStoredValue> out;
  auto take = [&out](IcxStoredObject* AObject, const AnsiString& AClass) {
    TOwned<TStringList> names(new TStringList);
    AObject->GetProperties(names.get());
    for (int i = 0; i < names->Count(); ++i) {
      Variant v;
      AObject->GetPropertyValue(names->Strings(i), v);
      out.push_back({AObject->GetObjectName(), AClass, names->Strings(i), v});
    }
  };
  take(AView, AView->ClassName());
  TOwned<TStringList> children(new TStringList);
  AView->GetChildrenNames(children.get());
  for (int i = 0; i < children->Count(); ++i)
    if (auto* child = dynamic_cast<IcxStoredObject*>(children->Objects(i)))
      take(child, children->Objects(i)->ClassName());
  return out;
}

// Reads them back: the view first, children found by their stored name or made new.
inline void RestoreLayout(TcxCustomGridView* AView, const std::vector<TStoredValue>& AValues) {
  AView->BeforeRestoring();
  try {
    for (const TStoredValue& v : AValues) {
      if (v.Object == AView->GetObjectName()) {
        AView->SetPropertyValue(v.Name, v.Value);
        continue;
      }
      IcxStoredObject* target = nullptr;
      TOwned<TStringList> children(new TStringList);
      AView->GetChildrenNames(children.get());
      for (int i = 0; i < children->Count() && !target; ++i)
        if (auto* child = dynamic_cast<IcxStoredObject*>(children->Objects(i)))
          if (child->GetObjectName() == v.Object) target = child;
      if (!target) target = dynamic_cast<IcxStoredObject*>(AView->CreateChild(v.Object, v.Class));
      if (target) target->SetPropertyValue(v.Name, v.Value);
    }
  } catch (...) {
    AView->AfterRestoring();
    throw;
  }
  AView->AfterRestoring();
}

constexpr int kContacts = 100000;
inline const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州"};

// id 1..100000; name "联系人<id>"; city kCities[id % 5]; age 18 + id % 60.
inline AnsiString ContactBookFile() {
  static testsupport::TTempDir dir;
  static const AnsiString file = [] {
    const AnsiString f = dir.File("contacts.mdb");
    testsupport::CreateDatabase(f,
                                "create table contacts (id integer primary key, name varchar(50), "
                                "city varchar(20), age integer);");
    testsupport::InsertRows(f, "insert into contacts values (?,?,?,?)", kContacts, [](int i, std::vector<Variant>& v) {
      const int id = i + 1;
      v = {Variant(id), Variant("联系人" + IntToStr(id)), Variant(kCities[id % 5]), Variant(18 + id % 60)};
    });
    return f;
  }();
  return file;
}

// A started library with a view owned by a form; the repository items are the default
// editors of strings and integers.
class TTableViewTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
    cxDataStorageInitialization();
    owner = new TComponent(nullptr);
    textItem = new TTextRepositoryItem(owner);
    numberItem = new TNumberRepositoryItem(owner);
    GetEditDataRegisteredRepositoryItems()->RegisterItemByValueType(TcxStringValueType::Class(), 0, textItem);
    GetEditDataRegisteredRepositoryItems()->RegisterItemByValueType(TcxIntegerValueType::Class(), 0, numberItem);
    view = NewView();
  }
  void TearDown() override {
    FreeAndNil(form);
    // The items leave the registry as they go.
    FreeAndNil(owner);
    cxDataStorageFinalization();
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
  TTestTableView* NewView() { return new TTestTableView(owner); }
  // The view in a grid on a shown, active form with its site focused, as a user finds it:
  // the in-place editor opens only over a focused site.
  void Host(TTestTableView* AView, int AWidth = 400, int AHeight = 300) {
    form = NewForm(100, 100, AWidth + 40, AHeight + 40);
    grid = new TcxGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 10, AWidth, AHeight);
    auto* level = new TcxGridLevel(form);
    grid->Levels()->AddLevel(level);
    level->SetGridView(AView);
    ShowActive(form);
    Pump();
    AView->GetSite()->SetFocus();
    Pump();
  }

  // A second top-level view of the hosted grid, on a level of its own (not the active
  // one): a text column over ARows records "r0", "r1", ...
  TTestTableView* AddLevelView(int ARows = 2) {
    TTestTableView* other = NewView();
    other->Add("w", TcxStringValueType::Class());
    other->DataController()->SetRecordCount(ARows);
    for (int r = 0; r < ARows; ++r) other->DataController()->SetValue(r, 0, Variant("r" + IntToStr(r)));
    auto* level = new TcxGridLevel(form);
    grid->Levels()->AddLevel(level);
    level->SetGridView(other);
    Pump();
    return other;
  }

  // A style of one colour, owned with the view.
  TcxStyle* ColorStyle(TColor AColor) {
    auto* s = new TcxStyle(owner);
    s->SetColor(AColor);
    return s;
  }

  // Name, city and age columns filled from the contacts table.
  void LoadContacts(TTestTableView* AView) {
    name = AView->Add("姓名");
    city = AView->Add("城市");
    age = AView->Add("年龄", TcxIntegerValueType::Class());
    testsupport::TOpenedQuery q =
        testsupport::OpenScratchQuery(ContactBookFile(), "", "select name, city, age from contacts order by id");
    TcxCustomDataController* data = AView->DataController();
    data->BeginUpdate();
    data->SetRecordCount(kContacts);
    int r = 0;
    for (q.Query->First(); !q.Query->Eof(); q.Query->Next(), ++r)
      for (int f = 0; f < 3; ++f) data->SetValue(r, f, q.Query->Fields()->Fields(f)->Value());
    data->EndUpdate();
    q.Source->Free();
    q.Query->Free();
    q.Connection->Free();
  }
  std::vector<AnsiString> Column(TTestTableView* AView, TTestItem* AItem, int ACount) {
    std::vector<AnsiString> out;
    for (int row = 0; row < ACount && row < AView->DataController()->GetRowCount(); ++row)
      out.push_back(AView->GetTableViewData()->GetRecord(row)->GetDisplayText(AItem->Index()));
    return out;
  }

  TComponent* owner = nullptr;
  TTextRepositoryItem* textItem = nullptr;
  TNumberRepositoryItem* numberItem = nullptr;
  TTestTableView* view = nullptr;
  TForm* form = nullptr;
  TcxGrid* grid = nullptr;
  TTestItem* name = nullptr;
  TTestItem* city = nullptr;
  TTestItem* age = nullptr;
};

}  // namespace tabletest
