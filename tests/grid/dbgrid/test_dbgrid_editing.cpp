// Editing cells as a user does, on a real SQLite table: typing and Enter, Escape, text
// from the input method, pick and key lists, the calendar and the calculator, the value
// of the record above, the edit actions, and values the database refuses.
#include "tests/support/grid/dbgrid_fixture.h"

#include "grid/dbgrid/dbgridinplace.h"
#include "grid/exchange/gridclipactions.h"
#include "platform/core/owned.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdactns.h"
#include "tests/support/grid/grid_access.h"

#include <cstring>

namespace dbgridtest {
namespace {

const char* const kStaffSchema =
    "CREATE TABLE staff (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(20) NOT NULL UNIQUE, qty INTEGER,"
    " price FLOAT, born DATE, grp VARCHAR(10), kind INTEGER);"
    "INSERT INTO staff (name, qty, price, born, grp, kind) VALUES"
    " ('张三', 5, 1.5, '2020-01-02', '同事', 1), ('李四', 7, 2.5, '2021-03-04', '朋友', 2),"
    " ('Tom', 9, 3.5, NULL, '', NULL);";

class CellEditing : public DBGridTest {
 protected:
  void SetUp() override {
    DBGridTest::SetUp();
    SetMessageBoxHandler([this](const AnsiString& Text, const AnsiString&, UINT) {
      errors.push_back(Text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(nullptr);
    DBGridTest::TearDown();
  }
  // The staff table in a shown, focused, editable grid on the first record.
  void Open(TDBGridOptions extra = {}) {
    OpenContacts("SELECT * FROM staff ORDER BY id", kStaffSchema);
    NewGrid(600, 300);
    grid->SetOptions(grid->Options() + dgEditing + extra);
    grid->SetDataSource(source);
    SetActiveWindow(form->Handle());
    form->SetActiveControl(grid);
    grid->SetFocus();
    Pump();
  }
  void Goto(const char* column) {
    grid->SetCurrentColumnIndex(grid->FindColumnByFieldName(column)->Index());
    Pump();
  }
  TColumnEh* Col(const char* name) { return grid->FindColumnByFieldName(name); }
  TDBGridInplaceEdit* Editor() { return dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor()); }
  bool EditorShown() { return Editor() && Editor()->IsWindowShown(); }
  AnsiString Field(const char* name) { return qry->FieldByName(name)->AsString(); }
  // A value as the database holds it now, read through a query of its own.
  AnsiString Stored(const char* column, int id) {
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(con1);
    q->SQL()->SetText(AnsiString("SELECT ") + column + " FROM staff WHERE id=" + IntToStr(id));
    q->Open();
    return q->Fields()->Fields(0)->AsString();
  }
  static void Typed(const char8_t* text) {
    Type(text);
    Pump();
  }
  // Alt+Down, the drop-down key.
  static void AltDown() { PressWith(VK_MENU, VK_DOWN); }

  std::vector<AnsiString> errors;
};

TEST_F(CellEditing, TypingAndEnterStoreTheValueAndEscapePutsItBack) {
  Open();
  Goto("name");
  Typed(u8"Ann");
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ("Ann", Editor()->Text());
  Press(VK_RETURN);
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ("Ann", Field("name"));
  Press(VK_DOWN);
  EXPECT_EQ(dsBrowse, qry->State());
  EXPECT_EQ("Ann", Stored("name", 1));

  // Escape gives the editor the field's text back and writes nothing.
  Typed(u8"Bob");
  ASSERT_TRUE(EditorShown());
  Press(VK_ESCAPE);
  EXPECT_EQ("李四", Editor()->Text());
  Press(VK_ESCAPE);
  EXPECT_EQ(dsBrowse, qry->State());
  EXPECT_EQ("李四", Stored("name", 2));
  EXPECT_TRUE(errors.empty());
}

TEST_F(CellEditing, InputMethodTextArrivesWholeAndIsNeverSplit) {
  Open();
  Goto("name");
  // Composed text reaches the grid before its editor shows: the first character's two
  // bytes must stay together.
  Typed(u8"王小明");
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ("王小明", Editor()->Text());
  Press(VK_RETURN);
  Press(VK_DOWN);
  EXPECT_EQ("王小明", Stored("name", 1));

  // Eleven characters into a field of twenty bytes: ten arrive, none halved.
  Typed(u8"一二三四五六七八九十百");
  Press(VK_RETURN);
  EXPECT_EQ("一二三四五六七八九十", Field("name"));
  Press(VK_UP);
  EXPECT_EQ("一二三四五六七八九十", Stored("name", 2));

  // A number column takes no Chinese characters at all.
  Goto("qty");
  Press(VK_F2);
  const int beeps = GetMessageBeepCount();
  Typed(u8"五");
  EXPECT_EQ("5", Editor()->Text());
  EXPECT_GT(GetMessageBeepCount(), beeps);
}

TEST_F(CellEditing, APickListDropsDownAndStoresTheChosenEntry) {
  Open();
  Col("grp")->PickList()->SetText("同事\r\n朋友\r\n家人");
  Goto("grp");
  Press(VK_F2);
  ASSERT_EQ(2, Editor()->EditStyle());
  AltDown();
  ASSERT_TRUE(Editor()->ListVisible());
  TPopupListboxEh* list = Editor()->PickListBox();
  EXPECT_EQ(3, list->Items()->Count());
  EXPECT_EQ(0, list->ItemIndex());
  Press(VK_DOWN);
  EXPECT_EQ("朋友", Editor()->Text());
  Press(VK_DOWN);
  Press(VK_ESCAPE);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ("同事", Editor()->Text());

  AltDown();
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ("家人", Field("grp"));

  // A click on an entry chooses it as well.
  Press(VK_F2);
  AltDown();
  const TRect r = list->ItemRect(1);
  Click(list->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  Pump();
  EXPECT_FALSE(Editor()->ListVisible());
  Press(VK_RETURN);
  Press(VK_DOWN);
  EXPECT_EQ("朋友", Stored("grp", 1));
}

TEST_F(CellEditing, TypingInAPickListColumnCompletesToTheFirstEntry) {
  Open();
  Col("grp")->PickList()->SetText("同事\r\n朋友\r\nfamily");
  Goto("grp");
  Typed(u8"F");
  EXPECT_EQ("family", Editor()->Text());
  EXPECT_EQ(1, Editor()->SelStart());
  EXPECT_EQ(5, Editor()->SelLength());
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  Typed(u8"朋");
  EXPECT_EQ("朋友", Editor()->Text());
  EXPECT_EQ(2, Editor()->SelStart());
  // A character that starts no entry is typed as it is in a plain pick list.
  Typed(u8"x");
  EXPECT_EQ("朋x", Editor()->Text());
}

TEST_F(CellEditing, AKeyListShowsTextsAndStoresKeys) {
  Open();
  TColumnEh* kind = Col("kind");
  kind->PickList()->SetText("普通\r\n重要");
  kind->KeyList()->SetText("1\r\n2");
  Goto("kind");
  Press(VK_F2);
  EXPECT_EQ("普通", Editor()->Text());
  // Typing picks the entry that starts with the text; other characters go nowhere.
  Editor()->SelectAll();
  Typed(u8"重");
  EXPECT_EQ("重要", Editor()->Text());
  Typed(u8"x");
  EXPECT_EQ("重要", Editor()->Text());
  Press(VK_RETURN);
  EXPECT_EQ("2", Field("kind"));
  Press(VK_DOWN);
  EXPECT_EQ("2", Stored("kind", 1));

  // The list drops down with the texts; Delete with all selected empties the key.
  Press(VK_F2);
  AltDown();
  ASSERT_TRUE(Editor()->ListVisible());
  EXPECT_EQ(1, Editor()->PickListBox()->ItemIndex());
  Press(VK_UP);
  Press(VK_RETURN);
  EXPECT_EQ("1", Field("kind"));
  Press(VK_F2);
  Editor()->SelectAll();
  Press(VK_DELETE);
  EXPECT_EQ("", Editor()->Text());
  Press(VK_RETURN);
  EXPECT_TRUE(qry->FieldByName("kind")->IsNull());
}

TEST_F(CellEditing, ADateColumnTakesTheDayChosenInTheCalendar) {
  Open();
  Goto("born");
  Press(VK_F2);
  ASSERT_EQ(4, Editor()->EditStyle());
  AltDown();
  ASSERT_TRUE(Editor()->ListVisible());
  TPopupMonthCalendarEh* cal = Editor()->CalendarPopup();
  EXPECT_EQ(EncodeDate(2020, 1, 2), cal->Date());
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  EXPECT_EQ(EncodeDate(2020, 1, 4), cal->Date());
  Press(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ(EncodeDate(2020, 1, 4), qry->FieldByName("born")->AsDateTime());
  Press(VK_DOWN);
  qry->First();
  EXPECT_EQ(EncodeDate(2020, 1, 4), qry->FieldByName("born")->AsDateTime());
  EXPECT_EQ(0, static_cast<int>(StrToDateTime(Stored("born", 1)) - EncodeDate(2020, 1, 4)));
}

TEST_F(CellEditing, ANumberColumnComputesInTheCalculator) {
  Open();
  Col("qty")->SetButtonStyle(cbsDropDown);
  Goto("qty");
  Press(VK_F2);
  ASSERT_EQ(6, Editor()->EditStyle());
  AltDown();
  ASSERT_TRUE(Editor()->ListVisible());
  ASSERT_EQ(Editor()->CalculatorPopup(), Editor()->ActiveDropDown());
  Typed(u8"*6");
  Press(VK_RETURN);
  EXPECT_TRUE(Editor()->ListVisible());
  Press(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ("30", Editor()->Text());
  Press(VK_RETURN);
  EXPECT_EQ("30", Field("qty"));
  // Escape leaves the calculator without touching the value.
  Press(VK_F2);
  AltDown();
  Typed(u8"+1");
  Press(VK_ESCAPE);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ("30", Editor()->Text());
  EXPECT_EQ(dsEdit, qry->State());
}

TEST_F(CellEditing, CtrlQuoteCopiesTheValueOfTheRecordAbove) {
  Open();
  Goto("grp");
  // On the first record there is nothing above.
  PressWith(VK_CONTROL, 222);
  EXPECT_EQ(dsBrowse, qry->State());
  Press(VK_DOWN);
  PressWith(VK_CONTROL, 222);
  EXPECT_EQ("同事", Field("grp"));
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ("同事", Editor()->Text());
  EXPECT_EQ(static_cast<int>(Editor()->Text().size()), Editor()->SelLength());
  Press(VK_DOWN);
  EXPECT_EQ("同事", Stored("grp", 2));
}

TEST_F(CellEditing, RefusedValuesKeepTheRowInEditWithNothingWritten) {
  Open();
  // Text that is no integer.
  Goto("qty");
  Typed(u8"1-2");
  Press(VK_RETURN);
  ASSERT_EQ(1u, errors.size());
  EXPECT_NE(AnsiString::npos, errors[0].find("1-2"));
  EXPECT_EQ(dsEdit, qry->State());
  EXPECT_EQ("5", Field("qty"));
  EXPECT_EQ("5", Stored("qty", 1));
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  EXPECT_EQ(dsBrowse, qry->State());

  // A name the unique column already holds, with a second changed field.
  Press(VK_DOWN);
  Goto("qty");
  Typed(u8"70");
  Press(VK_RETURN);
  Goto("name");
  Typed(u8"张三");
  Press(VK_RETURN);
  Press(VK_DOWN);
  ASSERT_EQ(2u, errors.size());
  EXPECT_EQ(dsEdit, qry->State());
  EXPECT_EQ("李四", Stored("name", 2));
  EXPECT_EQ("7", Stored("qty", 2));
  EXPECT_EQ("张三", Field("name"));
  // Escape gives the record back as stored.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  EXPECT_EQ(dsBrowse, qry->State());
  EXPECT_EQ("李四", Field("name"));
  EXPECT_EQ("7", Field("qty"));
}

// ---------------------------------------------------------------------------------
// Edit actions

class EditActions : public CellEditing {
 protected:
  void Actions() {
    InitGridExchangeUnit();
    Open(TDBGridOptions{dgMultiSelect});
    grid->SetEditActions({geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh});
    list = new TActionList(form);
    copy = Add<TEditCopy>();
    cut = Add<TEditCut>();
    paste = Add<TEditPaste>();
    del = Add<TEditDelete>();
    all = Add<TEditSelectAll>();
  }
  template <class A>
  A* Add() {
    auto* a = new A(form);
    a->SetActionList(list);
    return a;
  }
  AnsiString Clipboard() {
    AnsiString t;
    if (!OpenClipboard(nullptr)) return t;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      t = static_cast<const char*>(GlobalLock(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return t;
  }
  static void PutTextForTest(const char* Text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t n = std::strlen(Text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), Text, n);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
  }
  int Rows() {
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(con1);
    q->SQL()->SetText("SELECT COUNT(*) FROM staff");
    q->Open();
    return q->Fields()->Fields(0)->AsInteger();
  }
  TActionList* list = nullptr;
  TEditCopy* copy = nullptr;
  TEditCut* cut = nullptr;
  TEditPaste* paste = nullptr;
  TEditDelete* del = nullptr;
  TEditSelectAll* all = nullptr;
};

TEST_F(EditActions, CopyPasteDeleteCutAndSelectAllWorkOnTheGrid) {
  Actions();
  for (int i = grid->Columns()->Count() - 1; i >= 0; --i) {
    TColumnEh* c = grid->Columns()->GetColumn(i);
    c->SetVisible(c->FieldName() == "grp" || c->FieldName() == "qty");
  }
  // Two records selected with Shift+Down (no rectangles, so the keys select records).
  grid->SetAllowedSelections({gstRecordBookmarks, gstColumns, gstAll});
  Pump();
  PressWith(VK_SHIFT, VK_DOWN);
  ASSERT_EQ(2, grid->SelectedRows()->Count());
  all->Update();
  EXPECT_TRUE(all->Enabled());
  EXPECT_TRUE(copy->Execute());
  EXPECT_EQ("qty\tgrp\r\n5\t同事\r\n7\t朋友", Clipboard());

  // Pasting writes the copied record from the current record and column on.
  grid->ClearSelection();
  qry->First();
  grid->SelectedRows()->SelectCurrentRow(true);
  ASSERT_TRUE(copy->Execute());
  grid->ClearSelection();
  qry->Last();
  Goto("qty");
  ASSERT_TRUE(paste->Execute());
  EXPECT_EQ("5", Stored("qty", 3));
  EXPECT_EQ("同事", Stored("grp", 3));

  // Delete removes the selected records, after the confirmation.
  int asked = 0;
  SetMessageDlgHandler([&](const AnsiString&, TMsgDlgType, TMsgDlgButtons, int) {
    ++asked;
    return mrOk;
  });
  grid->SetOptions(grid->Options() + dgConfirmDelete);
  qry->First();
  grid->SelectedRows()->SelectCurrentRow(true);
  del->Update();
  EXPECT_TRUE(del->Enabled());
  ASSERT_TRUE(del->Execute());
  EXPECT_EQ(1, asked);
  EXPECT_EQ(2, Rows());

  // Cut copies the selection, then deletes it.
  qry->First();
  grid->SelectedRows()->SelectCurrentRow(true);
  ASSERT_TRUE(cut->Execute());
  EXPECT_EQ("qty\tgrp\r\n7\t朋友", Clipboard());
  EXPECT_EQ(1, Rows());

  // Select all takes every record; nothing acts when another control has the focus.
  ASSERT_TRUE(all->Execute());
  EXPECT_EQ(gstAll, grid->Selection()->SelectionType());
  auto* other = Add<TEditDelete>();
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(0, 310, 100, 20);
  edit->SetFocus();
  Pump();
  EXPECT_FALSE(other->Execute());
  EXPECT_EQ(1, Rows());
  SetMessageDlgHandler(nullptr);
}

TEST_F(EditActions, TheChecksFollowPermissionsAndTheSelectionKind) {
  Actions();
  EXPECT_TRUE(grid->CheckCopyAction());
  EXPECT_FALSE(grid->CheckDeleteAction());  // nothing is selected
  grid->SelectedRows()->SelectCurrentRow(true);
  EXPECT_TRUE(grid->CheckDeleteAction());
  grid->SetAllowedOperations(grid->AllowedOperations() - alopDeleteEh);
  EXPECT_FALSE(grid->CheckDeleteAction());
  EXPECT_FALSE(grid->CheckCutAction());
  // A rectangle is cleared, which needs the right to change records.
  grid->Selection()->Rect()->SelectCell(0, qry->Bookmark(), false);
  grid->Selection()->Rect()->SelectCell(1, qry->Bookmark(), true);
  ASSERT_EQ(gstRectangle, grid->Selection()->SelectionType());
  EXPECT_TRUE(grid->CheckDeleteAction());
  grid->SetAllowedOperations(grid->AllowedOperations() - alopUpdateEh);
  EXPECT_FALSE(grid->CheckDeleteAction());
  // Pasting needs text on the clipboard and, outside an insert, the right to change.
  PutTextForTest("x");
  EXPECT_FALSE(grid->CheckPasteAction());
  qry->Insert();
  EXPECT_TRUE(grid->CheckPasteAction());
  qry->Cancel();
  grid->SetReadOnly(true);
  EXPECT_FALSE(grid->CheckPasteAction());
}

}  // namespace
}  // namespace dbgridtest

namespace dbgridtest {
namespace {

// ---------------------------------------------------------------------------------
// Write-back by column kind, on an in-memory data set

class WriteBack : public DBGridTest {
 protected:
  void SetUp() override {
    DBGridTest::SetUp();
    MemData({{"kind", ftInteger, 0},
             {"note", ftMemo, 0},
             {"qty", ftInteger, 0},
             {"name", ftString, 20},
             {"price", ftFloat, 0}});
    AddRow({Variant(1), Variant("a\nb"), Variant(5), Variant("x"), Variant(1.5)});
    mem->First();
    NewGrid();
    grid->SetOptions(grid->Options() + dgEditing);
    grid->SetDrawMemoText(true);
    grid->SetDataSource(memSrc);
    kind = grid->FindColumnByFieldName("kind");
    kind->PickList()->SetText("A\r\nB");
    kind->KeyList()->SetText("1\r\n2");
    SetActiveWindow(form->Handle());
    form->SetActiveControl(grid);
    grid->SetFocus();
    Pump();
  }
  // The text as the editor reports it, written back as the data link does.
  void WriteText(const AnsiString& Text) {
    mem->Edit();
    grid->EditText = Text;
    TDBGridEhTestAccess::WriteBackEditText(grid);
  }
  TColumnEh* kind = nullptr;
};

TEST_F(WriteBack, AKeyListWritesTheKeyOfItsText) {
  grid->SetCurrentColumnIndex(kind->Index());
  WriteText("B");
  EXPECT_EQ(2, mem->FieldByName("kind")->AsInteger());
  // A text outside the list without a handler keeps the record's key.
  grid->EditValue = Null();
  WriteText("C");
  EXPECT_EQ(2, mem->FieldByName("kind")->AsInteger());
  WriteText("");
  EXPECT_TRUE(mem->FieldByName("kind")->IsNull());
  // A handler that adds the text to the lists gets its key written.
  struct TAdder : TObject {
    TColumnEh* column;
    void NotInList(TObject*, AnsiString Text, bool& Recheck) {
      column->PickList()->Add(Text);
      column->KeyList()->Add("7");
      Recheck = true;
    }
  } adder;
  adder.column = kind;
  kind->OnNotInList = TNotInListEventEh(&adder, &TAdder::NotInList);
  WriteText("G");
  EXPECT_EQ(7, mem->FieldByName("kind")->AsInteger());
}

TEST_F(WriteBack, TheEditorReloadsOnlyForAChangeOfItsOwnField) {
  const int note = grid->FindColumnByFieldName("note")->Index();
  grid->SetCurrentColumnIndex(note);
  Key(VK_F2);
  Pump();
  ASSERT_TRUE(grid->InplaceEditor()->IsWindowShown());
  // The memo's bare line feeds match the editor's CR LF: no reload.
  EXPECT_EQ("a\r\nb", grid->EditText);
  grid->InplaceEditor()->SetSelStart(1);
  TDBGridEhTestAccess::FieldValueChanged(grid, mem->FieldByName("note"));
  EXPECT_EQ(1, grid->InplaceEditor()->SelStart());
  // Another field changing repaints the row but leaves the editor alone.
  mem->Edit();
  mem->FieldByName("qty")->SetAsInteger(6);
  EXPECT_EQ(1, grid->InplaceEditor()->SelStart());
  mem->FieldByName("note")->SetAsString("c");
  EXPECT_EQ("c", grid->InplaceEditor()->Text());
}

TEST_F(WriteBack, PastingIntoANumberKeepsOnlyItsCharacters) {
  grid->SetCurrentColumnIndex(grid->FindColumnByFieldName("qty")->Index());
  Key(VK_F2);
  Pump();
  TInplaceEdit* e = grid->InplaceEditor();
  e->SelectAll();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const char text[] = "12ab3张";
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(h), text, sizeof text);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  SendMessageA(e->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ("123", e->Text());
  EXPECT_EQ("123", grid->EditText);
  // The second byte of 丒 is an "E", which a number would take: the character goes whole.
  TColumnEh* price = grid->FindColumnByFieldName("price");
  EXPECT_EQ("12", price->FilterAllowedChars("1丒2"));
  EXPECT_EQ("1E2", price->FilterAllowedChars("1E2"));
}

TEST_F(WriteBack, TheUpDownButtonStepsNumbersUpAndPickListsBack) {
  TColumnEh* qty = grid->FindColumnByFieldName("qty");
  qty->SetButtonStyle(cbsUpDown);
  qty->SetIncrement(10);
  grid->SetCurrentColumnIndex(qty->Index());
  Key(VK_F2);
  Pump();
  auto* e = dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor());
  ASSERT_EQ(5, e->EditStyle());
  TEditButtonControlEh* b = e->ButtonControl(0);
  ASSERT_TRUE(b->Visible());
  Click(b->ClientToScreen(TPoint(b->Width() / 2, 2)));
  Pump();
  EXPECT_EQ(15, mem->FieldByName("qty")->AsInteger());
  Click(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() - 2)));
  Pump();
  EXPECT_EQ(5, mem->FieldByName("qty")->AsInteger());

  kind->SetButtonStyle(cbsUpDown);
  grid->SetCurrentColumnIndex(kind->Index());
  Pump();
  Key(VK_F2);
  Pump();
  ASSERT_EQ("A", e->Text());
  b = e->ButtonControl(0);
  Click(b->ClientToScreen(TPoint(b->Width() / 2, 2)));
  Pump();
  // The up half goes back in the list, from the first entry round to the last.
  EXPECT_EQ(2, mem->FieldByName("kind")->AsInteger());
}

TEST_F(WriteBack, TheRecentlyUsedListOffersMatchingTextsWhileTyping) {
  TColumnEh* name = grid->FindColumnByFieldName("name");
  name->MRUList()->SetActive(true);
  name->MRUList()->Items()->SetText("apple\r\napricot\r\nbanana");
  grid->SetCurrentColumnIndex(name->Index());
  Pump();
  Type(u8"ap");
  Pump();
  auto* e = dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor());
  ASSERT_TRUE(e->MRUListVisible());
  EXPECT_EQ(2, e->MRUListBox()->Items()->Count());
  Key(VK_DOWN);
  Pump();
  Pump();
  Key(VK_DOWN);
  Pump();
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(e->MRUListVisible());
  EXPECT_EQ("apricot", e->Text());
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ("apricot", mem->FieldByName("name")->AsString());
  // Emptying the text closes the list.
  Key(VK_F2);
  Pump();
  e->SelectAll();
  Type(u8"b");
  Pump();
  EXPECT_TRUE(e->MRUListVisible());
  Key(VK_BACK);
  Pump();
  EXPECT_FALSE(e->MRUListVisible());
}

TEST_F(WriteBack, TheIndicatorTitleTogglesSelectAllOrShowsOnlyAMenuWithItems) {
  grid->SetOptions(grid->Options() + dgMultiSelect);
  AddRow({Variant(2), Variant(""), Variant(1), Variant("y"), Variant(2.5)});
  Pump();
  const TRect r = grid->CellRect(0, 0);
  const TPoint corner = grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  Click(corner);
  Pump();
  EXPECT_EQ(gstAll, grid->Selection()->SelectionType());
  AdvanceClock(1000);
  Click(corner);
  Pump();
  EXPECT_EQ(gstNon, grid->Selection()->SelectionType());
  // With the title as a button, a menu without items pops nothing up.
  grid->IndicatorTitle()->SetTitleButton(true);
  int built = 0;
  struct TBuilder : TObject {
    int* count;
    void Build(TCustomDBGridEh*, TPopupMenu*& Menu) {
      ++*count;
      Menu = new TPopupMenu(nullptr);
    }
  } builder;
  builder.count = &built;
  grid->OnBuildIndicatorTitleMenu = TDBGridEhBuildIndicatorTitleMenu(&builder, &TBuilder::Build);
  AdvanceClock(1000);
  Click(corner);
  Pump();
  EXPECT_EQ(1, built);
  EXPECT_FALSE(grid->IndicatorTitle()->Pressed());
  EXPECT_EQ(gstNon, grid->Selection()->SelectionType());
}

}  // namespace
}  // namespace dbgridtest
