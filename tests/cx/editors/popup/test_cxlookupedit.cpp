// The lookup editor over a list of rows: typing finds and filters rows, navigation keys
// step through them, and a typed text turns back into the key of its row.
#include "cx/data/cxData.h"
#include "cx/editors/popup/cxLookupEdit.h"
#include "platform/win/winuser.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the lookup editor over an in-memory data controller whose record indexes serve as keys.
// The tests build their editor through NewEdit, which loads the rows first and then places the
// editor on the form. The properties reach the rows and the column count through two globals that
// the fixture sets and clears, so both must be in place before the editor asks for its list. The
// tests then work on the properties and the lookup data, and check keys, filters, focus and lock
// counts.
class TLookupRowsItem : public TObject {
  BRI_CLASS(TLookupRowsItem, TObject)
};

// Rows of text columns.
class TLookupRows : public TcxDataController {
  BRI_CLASS(TLookupRows, TcxDataController)
 public:
  explicit TLookupRows(TComponent* AOwner = nullptr) : TcxDataController(AOwner) {}
  ~TLookupRows() override {
    // Load creates these items and nothing else here frees them. This body runs before the base
    // destructor, so the controller is still whole while they go.
    for (TLookupRowsItem* i : items) i->Free();
  }
  TObject* GetItem(int AIndex) override { return items.at(static_cast<size_t>(AIndex)); }
  // Expects a controller without items: the value type is set by c counted from 0, so a second
  // call would retype the earlier columns instead of the new ones.
  void Load(int AColumns, const std::vector<std::vector<const char*>>& ARows) {
    for (int c = 0; c < AColumns; ++c) {
      items.push_back(new TLookupRowsItem);
      AddItem(items.back());
      ChangeValueTypeClass(c, TcxStringValueType::Class());
    }
    BeginUpdate();
    // The records must exist before SetValue can address them by index.
    SetRecordCount(static_cast<int>(ARows.size()));
    for (size_t r = 0; r < ARows.size(); ++r)
      for (size_t c = 0; c < ARows[r].size(); ++c)
        SetValue(static_cast<int>(r), static_cast<int>(c), Variant(AnsiString(ARows[r][c])));
    EndUpdate();
  }
  std::vector<TLookupRowsItem*> items;
};

// The editor is given only the class of its properties, so there is no constructor through which a
// test could pass the rows. Both globals are reset after each test.
TLookupRows* g_lookupRows = nullptr;
int g_lookupColumns = 0;

// The keys are record indexes; the list shows the rows' texts.
class TTestLookupProperties : public TcxCustomLookupEditProperties {
  BRI_CLASS(TTestLookupProperties, TcxCustomLookupEditProperties)
 public:
  explicit TTestLookupProperties(TPersistent* AOwner) : TcxCustomLookupEditProperties(AOwner) {}
  // Read afresh on each call, so a test can add or remove columns by changing the global, without
  // loading rows again.
  int GetListColumnCount() override { return g_lookupColumns; }
  TcxCustomDataController* GetListDataController() override { return g_lookupRows; }
  int GetListHeightForRows(int ARows) override { return ARows * 20; }
  // A key is a record index, so with two rows key 1 gives the second row's text, while 2 and -1
  // give an empty text. So do a Null key and a list without columns.
  AnsiString GetDisplayTextByKey(const Variant& AKey) override {
    if (!g_lookupRows || VarIsNull(AKey) || GetListIndex() < 0) return AnsiString();
    const int record = AKey.AsInteger();
    if (record < 0 || record >= g_lookupRows->GetRecordCount()) return AnsiString();
    return g_lookupRows->GetDisplayText(record, GetListIndex());
  }
};

class TTestLookupEdit : public TcxCustomLookupEdit {
  BRI_CLASS(TTestLookupEdit, TcxCustomLookupEdit)
 public:
  explicit TTestLookupEdit(TComponent* AOwner) : TcxCustomLookupEdit(AOwner) {}
  TClass GetPropertiesClass() override { return TTestLookupProperties::StaticClass(); }
};

class LookupEdit : public popuptest::TEditorsTest {
 protected:
  void SetUp() override {
    TEditorsTest::SetUp();
    rows = new TLookupRows(nullptr);
    // A plain new runs constructors only, so this step is called by hand once the whole object
    // exists.
    rows->AfterConstruction();
    g_lookupRows = rows;
  }
  // The editor goes first, while the rows and globals its properties read are still there. The
  // pointer is cleared before the rows are freed, so it never dangles, and the base fixture comes
  // last.
  void TearDown() override {
    FreeAndNil(edit);
    g_lookupRows = nullptr;
    g_lookupColumns = 0;
    FreeAndNil(rows);
    TEditorsTest::TearDown();
  }
  // Call it once per test: a second call would load the columns again and lose the pointer to the
  // first editor.
  TTestLookupEdit* NewEdit(int AColumns, const std::vector<std::vector<const char*>>& ARows) {
    g_lookupColumns = AColumns;
    rows->Load(AColumns, ARows);
    edit = new TTestLookupEdit(form);
    edit->SetParent(form);
    edit->SetBounds(20, 20, 150, 21);
    Pump();
    return edit;
  }
  TcxCustomLookupEditLookupData* Data() { return edit->GetLookupEditLookupData(); }
  // The cast relies on GetPropertiesClass naming TTestLookupProperties.
  TTestLookupProperties* Props() { return static_cast<TTestLookupProperties*>(edit->ActiveProperties()); }

  TLookupRows* rows = nullptr;
  TTestLookupEdit* edit = nullptr;
};

TEST_F(LookupEdit, WithoutListColumnsNothingIsFound) {
  NewEdit(0, {});
  EXPECT_EQ(Props()->GetListIndex(), -1);
  EXPECT_FALSE(Data()->HasText(""));
  AnsiString text = "a", tail;
  EXPECT_FALSE(Data()->IncrementalLocate(text, tail, false));
  EXPECT_FALSE(Data()->LocateExactText("a"));
  EXPECT_TRUE(Data()->IsListEmpty());
}

// The index is held within 0 and the last column: 5 over three columns is stored as 2, and -2 as
// 0. Without columns it is stored as 0, although GetListIndex reports -1 for such a list.
TEST_F(LookupEdit, ListFieldIndexStaysWithinTheColumns) {
  struct Case {
    int columns, set, stored;
  } cases[] = {{3, 5, 2}, {0, 5, 0}, {3, -2, 0}, {3, 1, 1}};
  NewEdit(0, {});
  for (const Case& c : cases) {
    g_lookupColumns = c.columns;
    Props()->SetListFieldIndex(c.set);
    EXPECT_EQ(Props()->GetListFieldIndex(), c.stored) << c.columns << " columns, " << c.set;
  }
  // Columns removed below the stored index pull it back.
  g_lookupColumns = 3;
  Props()->SetListFieldIndex(2);
  g_lookupColumns = 2;
  // The index in use already fits the two columns before the clamp is called.
  EXPECT_EQ(Props()->GetListIndex(), 1);
  Props()->ClampListFieldIndex();
  EXPECT_EQ(Props()->GetListFieldIndex(), 1);
}

TEST_F(LookupEdit, SettingsOfANewEditorAndTheirCopy) {
  NewEdit(2, {{"a", "b"}});
  TTestLookupProperties* p = Props();
  EXPECT_TRUE(p->IncrementalFiltering());
  EXPECT_EQ(p->DropDownListStyle(), lsEditFixedList);
  EXPECT_FALSE(p->DropDownAutoSize());
  EXPECT_FALSE(p->DropDownSizeable());
  EXPECT_EQ(p->DropDownHeight(), 0);
  EXPECT_EQ(p->DropDownWidth(), 0);
  EXPECT_EQ(edit->Width(), 150);
  // 150 above comes from NewEdit's SetBounds; an editor never sized has 145.
  EXPECT_EQ(TTestLookupEdit(nullptr).Width(), 145);
  // The value is a key, not a text.
  EXPECT_NE(p->GetFeatureFlags() & 256, 0);

  TTestLookupProperties copy(nullptr);
  // Both values differ from those of new properties, so only Assign can bring them to the copy.
  p->SetListFieldIndex(1);
  p->SetIncrementalFiltering(false);
  copy.Assign(p);
  EXPECT_EQ(copy.GetListFieldIndex(), 1);
  EXPECT_FALSE(copy.IncrementalFiltering());
}

// Up, Down and the page keys navigate when pressed alone, and Alt takes that from Down and Page
// Down. Home and End navigate only with Ctrl.
TEST_F(LookupEdit, NavigationKeys) {
  NewEdit(1, {{"a"}});
  struct Case {
    WORD key;
    TShiftState shift;
    bool navigation;
  } cases[] = {
      {VK_NEXT, {}, true},       {VK_NEXT, {ssAlt}, false}, {VK_PRIOR, {}, true}, {VK_UP, {}, true},
      {VK_DOWN, {ssAlt}, false}, {VK_DOWN, {}, true},       {VK_END, {}, false},  {VK_END, {ssCtrl}, true},
      {VK_HOME, {ssCtrl}, true}, {VK_HOME, {}, false},      {VK_LEFT, {}, false}, {'A', {ssCtrl}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Props()->IsLookupNavigationKey(c.key, c.shift), c.navigation) << c.key;
}

TEST_F(LookupEdit, TypingCompletesInTheListsLetterCase) {
  NewEdit(1, {{"Apple"}, {"apricot"}, {"Banana"}});
  // The typed text is rewritten in the row's spelling and the rest comes back as the tail: "APR"
  // gives "apr" and "icot". "ap" fits rows 0 and 1, and the first wins. A miss leaves the text as
  // typed, with an empty tail.
  struct Case {
    const char* typed;
    bool found;
    const char* text;
    const char* tail;
    int key;
  } cases[] = {
      {"ap", true, "Ap", "ple", 0},
      {"APR", true, "apr", "icot", 1},
      {"b", true, "B", "anana", 2},
      {"x", false, "x", "", -1},
  };
  for (const Case& c : cases) {
    AnsiString text = c.typed, tail;
    EXPECT_EQ(Data()->IncrementalLocate(text, tail, false), c.found) << c.typed;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(tail, c.tail);
    if (c.found) {
      EXPECT_EQ(Data()->GetCurrentKeyValue().AsInteger(), c.key);
      EXPECT_TRUE(Data()->IsFocusedRowSelected());
    } else {
      EXPECT_FALSE(Data()->IsFocusedRowSelected());
    }
  }
  // Hits and misses alike must release the locks they take.
  EXPECT_EQ(Props()->LookupLockCount(), 0);
}

TEST_F(LookupEdit, FilteringOutEveryRowKeepsThePreviousFilterInAFixedList) {
  // "b" leaves Banana and Berry. Adding "z" fits no row: the fixed list stays at "b" with two
  // rows, while the free list takes "bz" and shows none.
  struct Case {
    TcxEditDropDownListStyle style;
    const char* filterAfter;
    int rowsAfter;
  } cases[] = {{lsEditFixedList, "b", 2}, {lsEditList, "bz", 0}};
  for (const Case& c : cases) {
    // The second case reuses the editor, since loading again would add the columns twice.
    if (!edit) NewEdit(1, {{"Apple"}, {"Banana"}, {"Berry"}});
    Props()->SetDropDownListStyle(c.style);
    Data()->OpenList();
    AnsiString text = "b", tail;
    ASSERT_TRUE(Data()->IncrementalLocate(text, tail, false));
    const Variant key = Data()->GetCurrentKeyValue();
    EXPECT_EQ(rows->GetRowCount(), 2);
    text = "bz";
    EXPECT_FALSE(Data()->IncrementalLocate(text, tail, false));
    EXPECT_EQ(rows->GetIncrementalFilterText(), c.filterAfter);
    EXPECT_EQ(rows->GetRowCount(), c.rowsAfter);
    // A miss keeps the key found for "b", even where the list is now empty.
    EXPECT_EQ(Data()->GetCurrentKeyValue().AsInteger(), key.AsInteger());
    Data()->CloseList();
    // Closing the list ends the filter and the lookup that opening began.
    EXPECT_EQ(rows->GetRowCount(), 3);
    EXPECT_FALSE(rows->IsClientLocked());
  }
}

TEST_F(LookupEdit, MoveFocusWrapsOnlyWhenCircular) {
  NewEdit(1, {{"a"}, {"b"}, {"c"}});
  popuptest::TNotifyCounter selected;
  Data()->SetSelectItemHandler(selected.Event());
  // With three rows, a step past key 2 wraps to 0 or stays at 2. A page step reaches the end of so
  // short a list.
  struct Case {
    int fromKey, direction;
    bool circular;
    int key;
  } cases[] = {
      {2, tedNext, true, 0},      {2, tedNext, false, 2},   {0, tedPrior, true, 2},
      {0, tedPrior, false, 0},    {1, tedFirst, false, 0},  {0, tedLast, false, 2},
      {0, tedPageDown, false, 2}, {2, tedPageUp, false, 0}, {0, tedNext, false, 1},
  };
  for (const Case& c : cases) {
    Data()->SetCurrentKeyValue(Variant(c.fromKey));
    // Read after the starting key is set, so only notifications from MoveFocus count.
    const int before = selected.count;
    Data()->MoveFocus(c.direction, c.circular);
    EXPECT_EQ(Data()->GetCurrentKeyValue().AsInteger(), c.key)
        << "from " << c.fromKey << " direction " << c.direction << (c.circular ? " circular" : "");
    // One notification per move, even when the key stays the same, as for Next from 2 without
    // wrapping.
    EXPECT_EQ(selected.count, before + 1);
  }
  EXPECT_FALSE(rows->IsClientLocked());
  EXPECT_EQ(Props()->LookupLockCount(), 0);
}

TEST_F(LookupEdit, ADisplayTextTurnsIntoTheKeyOfItsRow) {
  NewEdit(1, {{"Apple"}, {"Pear"}, {"Apple"}});
  struct Case {
    int currentKey;
    const char* display;
    Variant key;
  } cases[] = {
      // The current key keeps its row although row 0 shows the same text.
      {2, "Apple", Variant(2)},
      {2, "pear", Variant(1)},
      {0, "apple", Variant(0)},
      {1, "Plum", Null()},
  };
  for (const Case& c : cases) {
    Data()->SetCurrentKeyValue(Variant(c.currentKey));
    Variant value;
    AnsiString error;
    edit->DisplayValueToEditValue(Variant(AnsiString(c.display)), value, error);
    // Nullness is compared separately, so a Null cannot pass for another value however
    // VariantsEqual treats it.
    EXPECT_TRUE(VariantsEqual(value, c.key) && VarIsNull(value) == VarIsNull(c.key)) << c.display;
  }
}

// Either lock alone holds the notification back, and unlocking does not deliver it later: the
// count stays at 1.
TEST_F(LookupEdit, ListDataChangesReachThePropertiesOnlyWhenNotLocked) {
  NewEdit(1, {{"a"}, {"b"}});
  popuptest::TNotifyCounter changes;
  Props()->OnPropertiesChanged = changes.Event();
  Props()->ListDataChanged(rows);
  EXPECT_EQ(changes.count, 1);
  Props()->LockLookup();
  Props()->ListDataChanged(rows);
  Props()->UnlockLookup();
  EXPECT_EQ(changes.count, 1);
  rows->LockForClient();
  Props()->ListDataChanged(rows);
  rows->UnlockForClient();
  EXPECT_EQ(changes.count, 1);
  // The counter is a local that dies before TearDown frees the editor, so the handler must not
  // outlive it.
  Props()->OnPropertiesChanged = TNotifyEvent();
}

}  // namespace

namespace {

TEST_F(LookupEdit, AKeyThatIsNoRowFocusesNothing) {
  // Before, a Null key, a text or a record gone raised as the list opened.
  NewEdit(1, {{"a"}, {"b"}});
  // No value, past the end, below zero and not a number: four ways for a key to miss both rows.
  for (const Variant& key : {Null(), Variant(99), Variant(-3), Variant(AnsiString("b"))}) {
    EXPECT_NO_THROW(Data()->SetCurrentKeyValue(key));
    EXPECT_NO_THROW(Data()->OpenList());
    EXPECT_EQ(Data()->FocusedRecordIndex(), -1);
    Data()->CloseList();
  }
  // A good key after the bad ones still finds its row.
  Data()->SetCurrentKeyValue(Variant(1));
  EXPECT_EQ(Data()->FocusedRecordIndex(), 1);
}

}  // namespace
