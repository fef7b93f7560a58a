// The lookup combo box over a list of contacts: typing finds rows, the drop-down grid
// sorts by a header click and gives the key of the chosen row, a stored key shows its
// row's text.
#include "cx/editors/db/cxDBEdit.h"
#include "cx/editors/popup/cxDBEditRepository.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxEditDBRegisteredRepositoryItems.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/owned.h"
#include "platform/data/db.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/dataaware/endings.h"
#include "tests/support/gui/popupendings.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the locates the lookups run.
class TCountingDataSet : public TClientDataSet {
  BRI_CLASS(TCountingDataSet, TClientDataSet)
 public:
  explicit TCountingDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {}
  bool Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override {
    ++locates;
    return TClientDataSet::Locate(KeyFields, KeyValues, Options);
  }
  int locates = 0;
};

class LookupComboBox : public popuptest::TEditorsTest {
 protected:
  void SetUp() override {
    TEditorsTest::SetUp();
    data = new TCountingDataSet(nullptr);
    data->FieldDefs()->Add("ID", ftInteger, 0);
    data->FieldDefs()->Add("Name", ftString, 20);
    data->CreateDataSet();
    const struct {
      int id;
      const char* name;
    } rows[] = {{1, "Bob"}, {2, "李四"}, {3, "Alice"}, {4, "李明"}, {5, "Albert"}};
    for (const auto& r : rows) {
      data->Append();
      data->FieldByName("ID")->SetValue(Variant(r.id));
      data->FieldByName("Name")->SetValue(Variant(AnsiString(r.name)));
      data->Post();
    }
    source = new TDataSource(nullptr);
    source->SetDataSet(data);
  }
  void TearDown() override {
    FreeAndNil(edit);
    properties.clear();
    bindings.clear();
    FreeAndNil(people);
    FreeAndNil(source);
    FreeAndNil(data);
    TEditorsTest::TearDown();
  }
  // Contacts whose group is a lookup field over the list's names by the key gid, with a
  // nick and an amount shown as "0.00"; two rows, in groups 1 and 3.
  TClientDataSet* NewPeople() {
    people = new TClientDataSet(nullptr);
    for (const auto& [name, type] : {std::pair{"gid", ftInteger}, {"nick", ftString}, {"amount", ftFloat}}) {
      TFieldDef* def = people->FieldDefs()->AddFieldDef();
      def->SetName(name);
      def->SetDataType(type);
      if (type == ftString) def->SetSize(20);
      def->CreateField(people)->SetDataSet(people);
    }
    auto* group = new TStringField(people);
    group->SetFieldName("group");
    group->SetFieldKind(fkLookup);
    group->SetKeyFields("gid");
    group->SetLookupDataSet(data);
    group->SetLookupKeyFields("ID");
    group->SetLookupResultField("Name");
    group->SetDataSet(people);
    people->CreateDataSet();
    static_cast<TNumericField*>(people->FieldByName("amount"))->SetDisplayFormat("0.00");
    for (int gid : {1, 3}) {
      people->Append();
      people->FieldByName("gid")->SetValue(Variant(gid));
      people->FieldByName("nick")->SetValue(Variant("n" + IntToStr(gid)));
      people->FieldByName("amount")->SetValue(Variant(gid * 1.5));
      people->Post();
    }
    people->First();
    return people;
  }
  // Properties that take their defaults from a field, as a data-aware editor's do.
  template <class P>
  P* BoundProperties(TField* AField) {
    auto* binding = new TcxCustomDBEditDefaultValuesProvider(nullptr);
    bindings.emplace_back(binding);
    binding->SetField(AField);
    auto* p = new P(nullptr);
    properties.emplace_back(p);
    p->SetDefaultValuesProvider(binding);
    p->Changed();
    return p;
  }
  TcxLookupComboBox* NewEdit() {
    edit = new TcxLookupComboBox(form);
    edit->SetParent(form);
    edit->SetBounds(20, 20, 200, 21);
    Props()->SetListSource(source);
    Props()->SetKeyFieldNames("ID");
    Props()->SetListFieldNames("Name");
    Pump();
    return edit;
  }
  // The drop-down opened on the focused editor; its grid.
  TcxLookupDBGrid* OpenList() {
    edit->SetFocus();
    Pump();
    edit->DropDown();
    Pump();
    EXPECT_TRUE(edit->DroppedDown());
    return Props()->Grid();
  }
  TcxLookupComboBoxProperties* Props() { return edit->Properties(); }
  TcxCustomLookupEditLookupData* Data() { return edit->GetLookupEditLookupData(); }

  // The list's rows anew, in this order, by id and name (null: no name).
  struct TRow {
    int id;
    const char* name;
  };
  void FillList(const std::vector<TRow>& ARows) {
    data->EmptyDataSet();
    for (const TRow& r : ARows) {
      data->Append();
      data->FieldByName("ID")->SetAsInteger(r.id);
      if (r.name) data->FieldByName("Name")->SetAsString(r.name);
      data->Post();
    }
  }

  // A way the user chooses a row of the list, and the row it chooses of a list of ACount
  // rows (a page of the list shows kPage) when the box stood on row AStart; -1: none,
  // the key stays.
  static constexpr int kPage = 8;
  struct TChoice {
    const char* way;
    std::function<void()> choose;
    std::function<int(int AStart, int ACount)> row;
  };
  // ATyped is typed over the text shown, and finds ATypedRow.
  std::vector<TChoice> Choices(const char16_t* ATyped, int ATypedRow) {
    const auto none = [](int AStart, int ACount, int ARow) { return AStart < 0 || ACount == 0 ? -1 : ARow; };
    const auto next = [none](int AStart, int ACount) { return none(AStart, ACount, std::min(AStart + 1, ACount - 1)); };
    const auto previous = [none](int AStart, int ACount) { return none(AStart, ACount, std::max(AStart - 1, 0)); };
    const auto openList = [this] {
      Key(VK_F4);
      Pump();
      return Props()->Grid();
    };
    return {
        {"Down on the closed box", [] { Key(VK_DOWN); }, next},
        {"Up on the closed box", [] { Key(VK_UP); }, previous},
        {"PageDown on the closed box", [] { Key(VK_NEXT); },
         [none](int AStart, int ACount) { return none(AStart, ACount, std::min(AStart + kPage, ACount - 1)); }},
        {"the list opened by F4, Down and Enter",
         [openList] {
           openList();
           Key(VK_DOWN);
           Key(VK_RETURN);
         },
         next},
        {"the list opened by F4, Up and Enter",
         [openList] {
           openList();
           Key(VK_UP);
           Key(VK_RETURN);
         },
         previous},
        {"a click on the open list's last row shown",
         [openList] {
           TcxLookupDBGrid* grid = openList();
           // An empty list has no row to click: the click goes where the first would be.
           TcxLookupGridViewInfo* vi = grid->ViewInfo();
           const int shown = vi->VisibleRowCount();
           const TRect row = shown == 0 ? grid->ClientRect() : vi->Rows().at(static_cast<size_t>(shown - 1)).Bounds;
           const TPoint onRow = At(grid, row.Left + 5, row.Top + std::min(row.Height() / 2, 8));
           MoveTo(TPoint(onRow.X + 1, onRow.Y));  // the first move after opening only unlocks the mouse
           MoveTo(onRow);
           Press();
           Release();
         },
         [](int, int ACount) { return ACount == 0 ? -1 : std::min(ACount, kPage) - 1; }},
        // Over the text shown, selected as a Tab into the box selects it.
        {"typed and taken by Enter",
         [this, ATyped] {
           edit->SelectAll();
           InjectText(ATyped);
           Key(VK_RETURN);
         },
         [ATypedRow](int, int) { return ATypedRow; }},
    };
  }
  // The box on the key of the row AStart of the list (none: -1), focused, its list
  // refreshed when ARefresh; then the user's choice and a Tab: the chosen row's key stays,
  // and the name of the first row with that key, the row a key names.
  void ExpectChosen(const TChoice& AChoice, const std::vector<TRow>& ARows, int AStart, bool AGridMode, bool ARefresh) {
    SCOPED_TRACE(std::string(AChoice.way) + ", " + std::to_string(ARows.size()) + " rows from row " +
                 std::to_string(AStart) + (AGridMode ? ", grid mode" : "") + (ARefresh ? ", after a refresh" : ""));
    TearDown();
    SetUp();
    FillList(ARows);
    NewEdit();
    auto* other = new TButton(form);
    other->SetParent(form);
    other->SetBounds(20, 60, 80, 25);
    Props()->SetGridMode(AGridMode);
    const auto keyOf = [&](int ARow) { return ARow < 0 ? Null() : Variant(ARows.at(ARow).id); };
    const auto keyed = [&](int ARow) {
      for (int r = 0; r < ARow; ++r)
        if (ARows[r].id == ARows.at(ARow).id) return r;
      return ARow;
    };
    const auto nameOf = [&](int ARow) { return AnsiString(ARow < 0 ? "" : ARows.at(keyed(ARow)).name); };
    edit->SetEditValue(keyOf(AStart));
    edit->SetFocus();
    Pump();
    if (ARefresh) data->Refresh();
    Pump();
    ASSERT_EQ(edit->Text(), nameOf(AStart));
    AChoice.choose();
    Pump();
    Key(VK_TAB);
    Pump();
    EXPECT_TRUE(other->Focused());
    // The box stands on the row its key names, and its keys and clicks go from there.
    const int chosen = AChoice.row(AStart < 0 ? -1 : keyed(AStart), static_cast<int>(ARows.size()));
    const Variant key = edit->EditValue();
    if (chosen < 0) EXPECT_TRUE(VarIsNull(key)) << "the key went to " << VarToStr(key);
    else EXPECT_TRUE(!VarIsNull(key) && key.AsInteger() == ARows.at(chosen).id) << "the key went to " << VarToStr(key);
    EXPECT_EQ(edit->Text(), nameOf(chosen));
  }

  TCountingDataSet* data = nullptr;
  TDataSource* source = nullptr;
  TcxLookupComboBox* edit = nullptr;
  TClientDataSet* people = nullptr;
  // Freed in this order, the properties before their bindings.
  std::vector<TOwned<TcxCustomDBEditDefaultValuesProvider>> bindings;
  std::vector<TOwned<TcxCustomEditProperties>> properties;
};

// A data-set controller whose items are edited as their editor properties say, as a table
// view's data controller asks them.
class TEditorsDBController : public TcxDBDataController {
  BRI_CLASS(TEditorsDBController, TcxDBDataController)
 public:
  explicit TEditorsDBController(TComponent* AOwner = nullptr) : TcxDBDataController(AOwner) {}
  ~TEditorsDBController() override {
    for (TObject* i : items) i->Free();
  }
  TObject* GetItem(int AIndex) override { return items.at(static_cast<size_t>(AIndex)); }
  int GetItemID(TObject* AItem) override {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == AItem) return static_cast<int>(i);
    return -1;
  }
  int IsItemEditable(int AItemIndex) override {
    return editors.at(static_cast<size_t>(AItemIndex))->HasTextualValue(true);
  }
  int AddColumn(const char* AFieldName, TcxCustomEditProperties* AEditor) {
    items.push_back(new TObject);
    editors.push_back(AEditor);
    AddItem(items.back());
    const int index = static_cast<int>(items.size()) - 1;
    ChangeFieldName(index, AFieldName);
    return index;
  }
  std::vector<TObject*> items;
  std::vector<TcxCustomEditProperties*> editors;
};

// A combo box owned by Owner on Parent over the names of Source, showing the second.
TcxLookupComboBox* NewComboOver(TDataSource* Source, TComponent* Owner, TWinControl* Parent) {
  auto* e = new TcxLookupComboBox(Owner);
  e->SetParent(Parent);
  e->SetBounds(10, 10, 200, 21);
  e->Properties()->SetListSource(Source);
  e->Properties()->SetKeyFieldNames("ID");
  e->Properties()->SetListFieldNames("Name");
  e->SetEditValue(Variant(2));
  return e;
}

// The list's record browsed, edited or inserted while the combo box ends, by each way a
// control ends.
TEST_F(LookupComboBox, EndsInEveryStateOfItsListsRecord) {
  testsupport::SweepEndings(
      source, "Name",
      {{"lookup combo box", "ID",
        [](TForm* Form, TDataSource* Source) -> TWinControl* { return NewComboOver(Source, Form, Form); }, nullptr}});
}

// With its list open, focused or not, by every way a control ends.
TEST_F(LookupComboBox, EndsWithItsListOpen) {
  form->Hide();
  TDataSource* list = source;
  testsupport::SweepPopupEndings(
      {{"lookup combo box",
        [list](TComponent* Owner, TWinControl* Parent) -> TWinControl* { return NewComboOver(list, Owner, Parent); },
        [](TWinControl* c) {
          auto* e = As<TcxLookupComboBox>(c);
          e->SetDroppedDown(true);
          Application->ProcessMessages();
          return e->DroppedDown();
        }}});
  EXPECT_EQ(data->RecordCount(), 5) << "the list's data stays whole";
}

TEST_F(LookupComboBox, AStoredKeyShowsItsRowsText) {
  NewEdit();
  struct Case {
    Variant key;
    const char* text;
  } cases[] = {{Variant(2), "李四"}, {Variant(5), "Albert"}, {Variant(99), ""}, {Null(), ""}};
  for (const Case& c : cases) {
    edit->SetEditValue(c.key);
    EXPECT_EQ(edit->Text(), c.text);
  }
}

TEST_F(LookupComboBox, TypingFindsTheFirstMatchingRow) {
  NewEdit();
  struct Case {
    const char16_t* typed;
    const char* text;
    int key;
  } cases[] = {
      {u"al", "Alice", 3},  // the first row in list order, completed in the list's case
      {u"alb", "Albert", 5}, {u"李", "李四", 2}, {u"李明", "李明", 4}, {u"b", "Bob", 1},
  };
  for (const Case& c : cases) {
    edit->SetEditValue(Null());
    edit->SetFocus();
    Pump();
    InjectText(c.typed);
    Pump();
    EXPECT_EQ(edit->Text(), c.text);
    EXPECT_EQ(Data()->GetCurrentKeyValue().AsInteger(), c.key) << c.text;
    edit->CloseUp(false);
    Pump();
  }
}

TEST_F(LookupComboBox, TheDropDownSortsByAHeaderAndGivesTheChosenKey) {
  NewEdit();
  TcxLookupDBGrid* grid = OpenList();
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  ASSERT_EQ(vi->Columns().size(), 1u);
  const TRect header = vi->Columns()[0].Bounds;
  const TPoint onHeader = At(grid, header.Left + 5, header.Top + 3);
  MoveTo(onHeader);  // the first move after opening only unlocks the mouse
  MoveTo(TPoint(onHeader.X + 1, onHeader.Y));
  Press();
  Release();
  EXPECT_EQ(grid->Columns()->Items(0)->SortOrder(), soAscending);
  ASSERT_TRUE(edit->DroppedDown());  // a header click keeps the list open

  const TRect first = vi->Rows().at(0).Bounds;
  const TPoint onFirst = At(grid, first.Left + 5, first.Top + first.Height() / 2);
  MoveTo(onFirst);
  Press();
  Release();
  EXPECT_FALSE(edit->DroppedDown());
  EXPECT_EQ(edit->EditValue().AsInteger(), 5);  // Albert sorts first
  EXPECT_EQ(edit->Text(), "Albert");
}

TEST_F(LookupComboBox, TheOpenListIsPainted) {
  NewEdit();
  edit->SetEditValue(Variant(3));
  TcxLookupDBGrid* grid = OpenList();
  TcxLookupGridViewInfo* vi = grid->ViewInfo();
  ASSERT_EQ(vi->Rows().size(), 5u);
  // The key's row (Alice, third in the list) is focused and drawn highlighted.
  const TRect focused = vi->Rows()[2].Cells[0].ContentBounds;
  const TPoint inFocused = At(grid, focused.Left + 1, focused.Bottom - 2);
  const TRect other = vi->Rows()[0].Cells[0].ContentBounds;
  const TPoint inOther = At(grid, other.Left + 1, other.Bottom - 2);
  const TRect header = vi->Columns()[0].Bounds;
  const TPoint inHeader = At(grid, header.Left + 3, header.Top + 3);
  auto shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.At(inFocused.X, inFocused.Y) == ColorToRGB(clHighlight); });
  EXPECT_EQ(shot.At(inFocused.X, inFocused.Y), ColorToRGB(clHighlight));
  EXPECT_EQ(shot.At(inOther.X, inOther.Y), ColorToRGB(grid->Color()));
  EXPECT_EQ(shot.At(inHeader.X, inHeader.Y), ColorToRGB(clBtnFace));
  // The row's text leaves ink on the highlight, inside the focus frame.
  const TPoint textTopLeft = At(grid, focused.Left + 2, focused.Top + 2);
  const TRect textOnScreen(textTopLeft.X, textTopLeft.Y, textTopLeft.X + focused.Width() - 4,
                           textTopLeft.Y + focused.Height() - 4);
  EXPECT_NE(shot.InkBox(textOnScreen, [&](int x, int y) { return shot.At(x, y) != ColorToRGB(clHighlight); }), TRect());
}

TEST_F(LookupComboBox, ListSettings) {
  edit = new TcxLookupComboBox(form);
  // No list columns: the stored index reads 0, the effective one is -1 and nothing is found.
  EXPECT_EQ(Props()->ListFieldIndex(), 0);
  EXPECT_EQ(Props()->GetListIndex(), -1);
  EXPECT_EQ(Props()->GetDisplayTextByKey(Variant(1)), "");

  Props()->SetListSource(source);
  Props()->SetListFieldNames("Name");
  ASSERT_EQ(Props()->ListColumns()->Count(), 1);
  EXPECT_EQ(Props()->ListColumns()->Items(0)->FieldName(), "Name");
  // The same names again rebuild the columns without a change notification.
  popuptest::TNotifyCounter changes;
  Props()->OnPropertiesChanged = changes.Event();
  Props()->SetListFieldNames("Name");
  EXPECT_EQ(changes.count, 0);
  Props()->OnPropertiesChanged = TNotifyEvent();

  // Several key fields: no row gives an array of Nulls.
  Props()->SetKeyFieldNames("ID;Name");
  const Variant nullKey = Props()->GetNullKey();
  ASSERT_TRUE(VarIsArray(nullKey));
  EXPECT_EQ(VarArrayHighBound(nullKey, 1) - VarArrayLowBound(nullKey, 1) + 1, 2);
  EXPECT_TRUE(VarIsNull(nullKey[VarArrayLowBound(nullKey, 1)]));

  // Columns from field names, in order, replacing the earlier ones; found without case.
  Props()->Grid()->CreateColumnsFromFieldNames("ID;Name");
  ASSERT_EQ(Props()->ListColumns()->Count(), 2);
  EXPECT_EQ(Props()->ListColumns()->Items(0)->FieldName(), "ID");
  EXPECT_EQ(Props()->FindListColumnIndex("NAME"), 1);
  EXPECT_EQ(Props()->ListColumns()->Items(1)->Caption(), "Name");
  // A column without a field: its name as caption, the default width.
  TcxLookupDBGridColumn* lost = Props()->ListColumns()->Add();
  lost->SetFieldName("Phone");
  EXPECT_EQ(lost->Caption(), "Phone");
  EXPECT_EQ(lost->Width(), 64);
}

TEST_F(LookupComboBox, GridModeLooksAMissingKeyUpOnce) {
  NewEdit();
  Props()->SetGridMode(true);
  EXPECT_EQ(Props()->GetDisplayTextByKey(Variant(4)), "李明");
  const int before = data->locates;
  EXPECT_EQ(Props()->GetDisplayTextByKey(Variant(42)), "");
  EXPECT_EQ(Props()->GetDisplayTextByKey(Variant(42)), "");
  EXPECT_EQ(data->locates, before + 1);
  EXPECT_FALSE(Props()->GetIncrementalFiltering());
}

// Before: the combo box kept showing a row's old text after the list's record was renamed
// and posted, or deleted, though a lookup of its key already gave the new one.
TEST_F(LookupComboBox, TheShownTextFollowsTheList) {
  struct Case {
    const char* name;
    int key;                                // the combo box's key before the change
    std::function<void(TDataSet*)> change;  // on the list, as a caller's code makes it
    const char* text;                       // the text shown after it
  };
  // The list's record AId renamed ANewName by a caller's edit, posted or cancelled.
  const auto rename = [](int AId, const char* ANewName, bool APost) {
    return [=](TDataSet* ds) {
      ASSERT_TRUE(ds->Locate("ID", Variant(AId), {}));
      ds->Edit();
      ASSERT_EQ(ds->State(), dsEdit) << "the caller's edit stays open";
      ds->FieldByName("Name")->SetAsString(ANewName);
      if (APost) ds->Post();
      else ds->Cancel();
    };
  };
  const Case cases[] = {
      {"renamed and posted", 2, rename(2, "zz", true), "zz"},
      {"renamed to empty", 2, rename(2, "", true), ""},
      {"renamed, cancelled", 2, rename(2, "zz", false), "李四"},
      {"another row renamed", 2, rename(1, "zz", true), "李四"},
      {"deleted", 2,
       [](TDataSet* ds) {
         ASSERT_TRUE(ds->Locate("ID", Variant(2), {}));
         ds->Delete();
       },
       ""},
      {"the missing key inserted", 7,
       [](TDataSet* ds) {
         ds->Append();
         ASSERT_EQ(ds->State(), dsInsert) << "the caller's insert stays open";
         ds->FieldByName("ID")->SetAsInteger(7);
         ds->FieldByName("Name")->SetAsString("新");
         ds->Post();
       },
       "新"},
      {"closed", 2, [](TDataSet* ds) { ds->Close(); }, ""},
      // The list keeps no records over a close: they are given again.
      {"closed, opened and filled again", 2,
       [](TDataSet* ds) {
         ds->Close();
         ds->Open();
         ds->Append();
         ds->FieldByName("ID")->SetAsInteger(2);
         ds->FieldByName("Name")->SetAsString("再");
         ds->Post();
       },
       "再"},
      {"filtered out", 2,
       [](TDataSet* ds) {
         ds->SetFilter("ID <> 2");
         ds->SetFiltered(true);
       },
       ""},
      {"renamed while the controls are held", 2,
       [](TDataSet* ds) {
         ds->DisableControls();
         ASSERT_TRUE(ds->Locate("ID", Variant(2), {}));
         ds->Edit();
         ds->FieldByName("Name")->SetAsString("zz");
         ds->Post();
         ds->EnableControls();
       },
       "zz"},
  };
  for (bool gridMode : {false, true})
    for (bool focused : {false, true})
      for (const Case& c : cases) {
        // In grid mode the texts are read by locates in the list, which leave its cursor on
        // the shown key's record, as the design has it: a caller's move is not kept there.
        if (gridMode && std::string(c.name) == "another row renamed") continue;
        SCOPED_TRACE(std::string(c.name) + (gridMode ? ", grid mode" : "") + (focused ? ", focused" : ""));
        TearDown();
        SetUp();
        NewEdit();
        Props()->SetGridMode(gridMode);
        edit->SetEditValue(Variant(c.key));
        if (focused) edit->SetFocus();
        Pump();
        ASSERT_EQ(edit->Text(), c.key == 2 ? "李四" : "");
        c.change(data);
        Pump();
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(edit->EditValue().AsInteger(), c.key) << "the key stays";
      }
}

// Before: a list change gave the combo box the key of the list's first row whose text was
// like the one it showed (1 "Amy" for 5 "amy", 2 for its twin 4, the nameless 3 for a
// Null key or one the list lacks), and the form stored that key.
TEST_F(LookupComboBox, AChangeOfTheListKeepsTheKey) {
  // A text like an earlier row's in case only, twins, and a row without a name.
  const std::vector<TRow> rows = {{1, "Amy"}, {2, "张三"}, {3, nullptr}, {4, "张三"}, {5, "amy"}};
  const struct {
    const char* what;
    Variant key;
  } keys[] = {
      {"amy", Variant(5)}, {"the second 张三", Variant(4)}, {"Null", Null()}, {"one the list lacks", Variant(99)}};
  // The text of the key as the list holds it now, read without moving it.
  const auto nameOf = [](TDataSet* ds, const Variant& key) {
    return VarIsNull(key) ? AnsiString() : VarToStr(ds->Lookup("ID", key, "Name"));
  };
  // The list's record with ID, when it has one, renamed by a caller's edit.
  const auto rename = [](TDataSet* ds, const Variant& id, const AnsiString& name) {
    if (VarIsNull(id) || !ds->Locate("ID", id, {})) return;
    ds->Edit();
    ds->FieldByName("Name")->SetAsString(name);
    ds->Post();
  };
  using TChange = std::function<void(TDataSet*, TcxLookupComboBox*, const Variant&)>;
  const std::pair<const char*, TChange> changes[] = {
      {"refreshed", [](TDataSet* ds, TcxLookupComboBox*, const Variant&) { ds->Refresh(); }},
      {"filtered",
       [](TDataSet* ds, TcxLookupComboBox*, const Variant&) {
         ds->SetFilter("ID <> 2");
         ds->SetFiltered(true);
       }},
      {"filtered to the first rows",
       [](TDataSet* ds, TcxLookupComboBox*, const Variant&) {
         ds->SetFilter("ID < 4");
         ds->SetFiltered(true);
       }},
      {"closed and opened",
       [](TDataSet* ds, TcxLookupComboBox*, const Variant&) {
         ds->Close();
         ds->Open();
       }},
      {"its row renamed as the first",
       [&](TDataSet* ds, TcxLookupComboBox*, const Variant& key) { rename(ds, key, "Amy"); }},
      {"the first row renamed as it",
       [&](TDataSet* ds, TcxLookupComboBox*, const Variant& key) { rename(ds, Variant(1), nameOf(ds, key)); }},
      {"the first row deleted",
       [](TDataSet* ds, TcxLookupComboBox*, const Variant&) {
         if (ds->Locate("ID", Variant(1), {})) ds->Delete();
       }},
      {"its row deleted",
       [](TDataSet* ds, TcxLookupComboBox*, const Variant& key) {
         if (!VarIsNull(key) && ds->Locate("ID", key, {})) ds->Delete();
       }},
      {"a row like it inserted first",
       [&](TDataSet* ds, TcxLookupComboBox*, const Variant& key) {
         const AnsiString name = nameOf(ds, key);
         ds->First();
         ds->Insert();
         ds->FieldByName("ID")->SetAsInteger(6);
         if (!name.empty()) ds->FieldByName("Name")->SetAsString(name);
         ds->Post();
       }},
      {"its list opened and closed",
       [](TDataSet*, TcxLookupComboBox* e, const Variant&) {
         e->SetDroppedDown(true);
         Application->ProcessMessages();
         e->SetDroppedDown(false);
       }},
  };
  for (bool gridMode : {false, true})
    for (bool focused : {false, true})
      for (const auto& k : keys)
        for (const auto& [change, act] : changes) {
          SCOPED_TRACE(std::string("key ") + k.what + ", the list " + change + (gridMode ? ", grid mode" : "") +
                       (focused ? ", focused" : ""));
          TearDown();
          SetUp();
          FillList(rows);
          NewEdit();
          auto* other = new TButton(form);
          other->SetParent(form);
          other->SetBounds(20, 60, 80, 25);
          Props()->SetGridMode(gridMode);
          edit->SetEditValue(k.key);
          if (focused) edit->SetFocus();
          Pump();
          ASSERT_EQ(edit->Text(), nameOf(data, k.key));
          act(data, edit, k.key);
          Pump();
          const auto expectKeyAndText = [&](const char* when) {
            const Variant value = edit->EditValue();
            EXPECT_TRUE(VarIsNull(k.key) ? VarIsNull(value)
                                         : !VarIsNull(value) && value.AsInteger() == k.key.AsInteger())
                << when << ": the key went to " << VarToStr(value);
            EXPECT_EQ(edit->Text(), nameOf(data, k.key)) << when;
          };
          expectKeyAndText("after the change");
          // Entered and left without a change by the user, it still holds its key.
          if (!focused) edit->SetFocus();
          Pump();
          other->SetFocus();
          Pump();
          expectKeyAndText("entered and left");
        }
}

// After a change of the list the user's choice still takes its row's key, by each way the
// user chooses, and leaving the box by Tab keeps it.
TEST_F(LookupComboBox, TheUserStillChoosesAfterAChangeOfTheList) {
  // The rows of SetUp; the box on 李四, "al" finds Alice.
  const std::vector<TRow> rows = {{1, "Bob"}, {2, "李四"}, {3, "Alice"}, {4, "李明"}, {5, "Albert"}};
  for (bool gridMode : {false, true})
    for (const TChoice& c : Choices(u"al", 2)) ExpectChosen(c, rows, 1, gridMode, true);
}

// Before, in grid mode the keys, the open list's keys and a click on its rows left the key as
// it was: the list's focus, asked while the editor held its list lookup, waited for its end
// and then took the list's cursor back. Of records that share a key the box showed the name
// of whichever the list's cursor had passed last.
TEST_F(LookupComboBox, EveryWayOfChoosingStoresTheChosenRowsKey) {
  // Ids that are no row numbers, names whose first characters differ.
  const std::vector<TRow> contacts = {{31, "张三"}, {42, "李四"}, {53, "王五"}, {64, "赵六"},  {75, "钱七"},
                                      {86, "孙八"}, {97, "周九"}, {18, "吴十"}, {29, "郑十一"}};
  // The first character of each name, as typed.
  const char16_t* initials[] = {u"张", u"李", u"王", u"赵", u"钱", u"孙", u"周", u"吴", u"郑"};
  for (bool gridMode : {false, true})
    for (int count : {0, 1, 2, 3, kPage, kPage + 1}) {
      const std::vector<TRow> rows(contacts.begin(), contacts.begin() + count);
      // The box stands in the list's middle, and typing finds its last row.
      const int start = count == 0 ? -1 : (count - 1) / 2;
      const int last = count - 1;
      for (const TChoice& c : Choices(initials[std::max(last, 0)], last)) {
        ExpectChosen(c, rows, start, gridMode, false);
        if (HasFatalFailure()) return;
      }
    }
  // Two keys each shared by two contacts: from 王五 every way lands on the later record of
  // a key, and typing finds 张伟; the box keeps the key and shows its first record's name.
  const std::vector<TRow> shared = {{31, "张三"}, {42, "李四"}, {31, "张伟"}, {53, "王五"}, {42, "李明"}};
  for (bool gridMode : {false, true})
    for (const TChoice& c : Choices(u"张伟", 2)) {
      ExpectChosen(c, shared, 3, gridMode, false);
      if (HasFatalFailure()) return;
    }
}

// Contacts whose group is a lookup field over the list of names.
TEST_F(LookupComboBox, ALookupFieldDefinesTheList) {
  TField* group = NewPeople()->FieldByName("group");
  auto* props = BoundProperties<TcxLookupComboBoxProperties>(group);
  auto* binding = static_cast<TcxCustomDBEditDefaultValuesProvider*>(bindings.back().get());
  // The field's definition, set without raising.
  EXPECT_EQ(props->ListFieldNames(), "Name");
  EXPECT_EQ(props->KeyFieldNames(), "ID");
  EXPECT_EQ(props->GetListIndex(), 0);
  EXPECT_EQ(props->ListSource(), nullptr);
  EXPECT_EQ(props->GetDisplayTextByKey(Variant(2)), "李四");
  // Edited by its keys, shown by its text: unfocused the text shows as it is, focused the
  // key is looked up.
  EXPECT_EQ(props->HasTextualValue(true), 2);
  EXPECT_EQ(props->HasTextualValue(false), 1);
  Variant shown;
  props->PrepareDisplayValue(Variant("张三"), shown, false);
  EXPECT_EQ(shown.AsString(), "张三");
  props->PrepareDisplayValue(Variant(2), shown, true);
  EXPECT_EQ(shown.AsString(), "李四");
  // Set by hand it raises.
  EXPECT_THROW(props->SetKeyFieldNames("Name"), EDatabaseError);
  EXPECT_THROW(props->SetListFieldIndex(0), EDatabaseError);
  EXPECT_THROW(props->SetListSource(source), EDatabaseError);
  EXPECT_EQ(props->KeyFieldNames(), "ID");
  props->SetDefaultValuesProvider(nullptr);
  props->Changed();
  EXPECT_FALSE(props->IsDefinedByLookupField());

  // An editor of the list data set itself: a circular link.
  props->SetListSource(source);
  binding->SetField(data->FieldByName("Name"));
  props->SetDefaultValuesProvider(binding);
  try {
    props->Changed();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(AnsiString(e.Message()), "Circular datalinks are not allowed");
  }
  props->SetDefaultValuesProvider(nullptr);
}

// Before, a data-set controller let any editor edit a lookup field: the answer of the
// editor's properties was a flag, and the field's check never saw the lookup editor's mode.
TEST_F(LookupComboBox, ALookupFieldIsEditedOnlyByItsKeys) {
  NewPeople();
  auto* lookup = BoundProperties<TcxLookupComboBoxProperties>(people->FieldByName("group"));
  auto* text = BoundProperties<TcxTextEditProperties>(people->FieldByName("nick"));
  auto* image = BoundProperties<TcxImageProperties>(people->FieldByName("nick"));
  TOwned<TDataSource> peopleSource(new TDataSource(nullptr));
  peopleSource->SetDataSet(people);
  TOwned<TEditorsDBController> c(TEditorsDBController::Create<TEditorsDBController>(nullptr));
  const struct {
    const char* Field;
    TcxCustomEditProperties* Editor;
    bool Editable;
  } cases[] = {
      {"group", lookup, true},  // mode 2: the key fields
      {"group", text, false},   // mode 1: a lookup field has no text of its own to write
      {"group", image, false},  // mode 0
      {"nick", text, true},    {"nick", lookup, true}, {"nick", image, true},
  };
  for (const auto& k : cases) c->AddColumn(k.Field, k.Editor);
  c->SetDataSource(peopleSource.get());
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].Field << " in mode " << cases[i].Editor->HasTextualValue(true));
    EXPECT_EQ(c->StartItemEditing(i), cases[i].Editable);
    c->Cancel();
  }
  // The lookup editor's key goes into the key field and the field shows its group.
  const auto keys = static_cast<TcxDataEditValueSource>(lookup->HasTextualValue(true));
  ASSERT_TRUE(c->SetEditValue(0, Variant(2), keys));
  c->PostEditing();
  EXPECT_EQ(people->FieldByName("gid")->AsInteger(), 2);
  EXPECT_EQ(people->FieldByName("group")->AsString(), "李四");
  EXPECT_FALSE(c->SetEditValue(1, Variant("Alice"), evsText));
  EXPECT_EQ(people->FieldByName("gid")->AsInteger(), 2);
}

// The answer is the mode the value is edited in, 2 for a lookup field's key; whoever asks
// only whether the value is text hears what it heard before.
TEST_F(LookupComboBox, WhetherAValueIsTextAnswersAsBefore) {
  NewPeople();
  auto* unbound = new TcxLookupComboBoxProperties(nullptr);
  properties.emplace_back(unbound);
  unbound->SetListSource(source);
  unbound->SetKeyFieldNames("ID");
  unbound->SetListFieldNames("Name");
  const struct {
    const char* Name;
    TcxCustomEditProperties* Editor;
    int Focused, Unfocused;
    bool ProviderFormat, DrawsFromValue, KeyValueFlag;
  } cases[] = {
      {"text", BoundProperties<TcxTextEditProperties>(people->FieldByName("nick")), 1, 1, false, false, false},
      // Formatted by the field while not focused.
      {"spin", BoundProperties<TcxSpinEditProperties>(people->FieldByName("amount")), 0, 1, true, false, false},
      {"image", BoundProperties<TcxImageProperties>(people->FieldByName("nick")), 0, 0, false, true, false},
      {"lookup field", BoundProperties<TcxLookupComboBoxProperties>(people->FieldByName("group")), 2, 1, false, false,
       false},
      {"lookup by key", unbound, 0, 0, false, true, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    EXPECT_EQ(k.Editor->HasTextualValue(true), k.Focused);
    EXPECT_EQ(k.Editor->HasTextualValue(false), k.Unfocused);
    EXPECT_EQ(k.Editor->UsesProviderDisplayFormat(), k.ProviderFormat);
    TOwned<TcxCustomEditViewData> view(k.Editor->CreateViewData(nullptr, true));
    EXPECT_EQ(view->DrawsFromValue, k.DrawsFromValue);
    EXPECT_EQ((k.Editor->GetFeatureFlags() & 256) != 0, k.KeyValueFlag);
  }
}

class TScrolledLookupDBGrid : public TcxLookupDBGrid {
  BRI_CLASS(TScrolledLookupDBGrid, TcxLookupDBGrid)
 public:
  explicit TScrolledLookupDBGrid(TComponent* AOwner) : TcxLookupDBGrid(AOwner) {}
  int ScrollBy(TScrollCode ACode, int APos) {
    Scroll(sbVertical, ACode, APos);
    return APos;
  }
};

// In grid mode the scroll bar stands for the data set's record numbers.
TEST_F(LookupComboBox, GridModeScrollsByRecordNumbers) {
  auto* grid = new TScrolledLookupDBGrid(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 200, 80);
  grid->SetDataSource(source);
  grid->SetKeyFieldNames("ID");
  grid->CreateColumnsFromFieldNames("Name");
  grid->DataController()->DataModeController()->SetGridMode(true);
  Pump();
  ASSERT_TRUE(data->IsSequenced());
  struct Step {
    TScrollCode code;
    int pos;
    int recNo;
  } steps[] = {{scPosition, 3, 4}, {scLineDown, 0, 5}, {scLineUp, 0, 4}, {scPosition, 0, 1}};
  for (const Step& s : steps) {
    EXPECT_EQ(grid->ScrollBy(s.code, s.pos), s.recNo - 1);
    EXPECT_EQ(data->RecNo(), s.recNo);
  }
}

// Each column's cells take the editor its field's type calls for.
TEST_F(LookupComboBox, ColumnsTakeTheEditorsOfTheirFields) {
  TOwned<TClientDataSet> kinds(new TClientDataSet(nullptr));
  kinds->FieldDefs()->Add("Flag", ftBoolean, 0);
  kinds->FieldDefs()->Add("Note", ftMemo, 0);
  kinds->FieldDefs()->Add("Born", ftDate, 0);
  kinds->FieldDefs()->Add("Name", ftString, 10);
  kinds->CreateDataSet();
  TOwned<TDataSource> kindsSource(new TDataSource(nullptr));
  kindsSource->SetDataSet(kinds.get());
  auto* grid = new TcxLookupDBGrid(form);
  grid->SetDataSource(kindsSource.get());
  grid->CreateColumnsFromFieldNames("Flag;Note;Born;Name");
  const TClass expected[] = {TcxEditRepositoryCheckBoxItem::StaticClass(), TcxEditRepositoryMemoItem::StaticClass(),
                             TcxEditRepositoryDateItem::StaticClass(), TcxEditRepositoryMaskItem::StaticClass()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid->Columns()->Items(i)->GetRepositoryItem()->ClassType(), expected[i]) << i;
  grid->Free();
}

TEST_F(LookupComboBox, FieldsOfLookupKindTakeTheLookupItem) {
  TcxEditRepositoryItem* item = GetEditDBRegisteredRepositoryItems()->GetLookupItem();
  auto* lookup = dynamic_cast<TcxEditRepositoryLookupComboBoxItem*>(item);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->Properties()->ListOptions()->GridLines(), glNone);
  EXPECT_FALSE(lookup->Properties()->ListOptions()->ShowHeader());
  EXPECT_EQ(lookup->Properties()->DropDownListStyle(), lsEditFixedList);
}

}  // namespace

namespace {

// Before, a form resource could not set the editor's AutoSize, ParentColor or ParentFont.
TEST(LookupComboBoxPublished, TheControlPropertiesAFormSets) {
  const struct {
    const char* name;
    std::optional<int64_t> def;
  } cases[] = {{"Properties", {}},      {"AutoSize", 1},       {"BeepOnEnter", 1},    {"ParentColor", 0},
               {"ParentFont", 1},       {"ParentShowHint", 1}, {"Anchors", {}},       {"Constraints", {}},
               {"DragCursor", -12},     {"Enabled", 1},        {"Visible", 1},        {"TabOrder", -1},
               {"ImeMode", imDontCare}, {"ImeName", {}},       {"PopupMenu", {}},     {"Style", {}},
               {"StyleDisabled", {}},   {"StyleFocused", {}},  {"StyleHot", {}},      {"OnEditing", {}},
               {"OnEnter", {}},         {"OnKeyDown", {}},     {"OnContextPopup", {}}};
  for (const auto& c : cases) {
    const TPropInfo* info = GetPropInfo(TcxLookupComboBox::StaticClass(), c.name);
    ASSERT_NE(info, nullptr) << c.name;
    if (c.def) {
      EXPECT_EQ(info->Default, c.def) << c.name;
    }
  }
}

// A data set whose master is the source it is given.
class TDetailOfSource : public TClientDataSet {
  BRI_CLASS(TDetailOfSource, TClientDataSet)
 public:
  explicit TDetailOfSource(TComponent* AOwner) : TClientDataSet(AOwner) {}
  TDataSource* DataSource() const override { return master; }
  TDataSource* master = nullptr;
};

TEST_F(LookupComboBox, AListNestedInTheEditedDataSetIsCircular) {
  // Before, a list data set nested in the edited record's data set was accepted.
  // Two data sets with a name and a nested data set of calls each.
  auto newOwner = [] {
    auto* ds = new TClientDataSet(nullptr);
    ds->FieldDefs()->Add("Name", ftString, 20);
    ds->FieldDefs()->Add("Calls", ftDataSet, 0);
    ds->CreateDataSet();
    return ds;
  };
  TOwned<TClientDataSet> edited(newOwner()), other(newOwner());
  auto* inData = As<TDataSetField>(edited->FieldByName("Calls"));
  auto* inOther = As<TDataSetField>(other->FieldByName("Calls"));
  const struct {
    const char* what;
    TDataSetField* nestedIn;
    bool throughMaster;
    bool circular;
  } cases[] = {
      {"nested in the edited data set", inData, false, true},
      {"detail of a data set nested in it", inData, true, true},
      {"nested in another data set", inOther, false, false},
      {"detail of one nested in another", inOther, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TOwned<TClientDataSet> nested(new TClientDataSet(nullptr));
    nested->SetDataSetField(c.nestedIn);
    EXPECT_EQ(c.nestedIn->NestedDataSet(), nested.get());
    TOwned<TDataSource> nestedSource(new TDataSource(nullptr));
    nestedSource->SetDataSet(nested.get());
    TOwned<TDetailOfSource> detail(new TDetailOfSource(nullptr));
    detail->master = nestedSource.get();
    TOwned<TDataSource> list(new TDataSource(nullptr));
    list->SetDataSet(c.throughMaster ? static_cast<TDataSet*>(detail.get()) : nested.get());

    TOwned<TcxLookupComboBoxProperties> props(new TcxLookupComboBoxProperties(nullptr));
    TOwned<TcxCustomDBEditDefaultValuesProvider> binding(new TcxCustomDBEditDefaultValuesProvider(nullptr));
    binding->SetField(edited->FieldByName("Name"));
    props->SetDefaultValuesProvider(binding.get());
    if (c.circular) {
      try {
        props->SetListSource(list.get());
        ADD_FAILURE() << "no error";
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(AnsiString(e.Message()), "Circular datalinks are not allowed");
      }
      EXPECT_EQ(props->ListSource(), nullptr);
    } else {
      props->SetListSource(list.get());
      EXPECT_EQ(props->ListSource(), list.get());
      props->SetListSource(nullptr);
    }
    props->SetDefaultValuesProvider(nullptr);
  }
  // Either side going unlinks the other.
  TClientDataSet* nested = new TClientDataSet(nullptr);
  nested->SetDataSetField(inOther);
  nested->Free();
  EXPECT_EQ(inOther->NestedDataSet(), nullptr);
  TOwned<TClientDataSet> kept(new TClientDataSet(nullptr));
  auto* loose = new TDataSetField(nullptr);
  kept->SetDataSetField(loose);
  loose->Free();
  EXPECT_EQ(kept->DataSetField(), nullptr);
}

}  // namespace
