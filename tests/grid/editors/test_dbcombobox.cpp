// The combo box in key mode (keys behind display texts) and in text mode (suggestions
// that complete the typing), with its drop-down list, on the staff table.
#include "editors_fixture.h"

#include "platform/win/clock.h"

namespace editorstest {
namespace {

using ComboBox = EditorsTest;

void Fill(TStrings* s, std::initializer_list<const char*> texts) {
  s->Clear();
  for (const char* t : texts) s->Add(t);
}

TEST_F(ComboBox, KeyModeStoresTheKeyOfTheChosenText) {
  OpenStaff();
  auto* c = Editor<TDBComboBoxEh>("部门");
  Fill(c->Items(), {"One", "Two", "Three"});
  Fill(c->KeyItems(), {"1", "2"});
  EXPECT_TRUE(c->KeyBased());
  EXPECT_EQ(c->ItemsCount(), 2) << "only items with a key can be chosen";
  EXPECT_EQ(c->EditText(), "Two");
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_EQ(c->Value().AsString(), "2");
  qry->Next();
  EXPECT_EQ(c->EditText(), "One");
  qry->Next();
  EXPECT_EQ(c->EditText(), "") << "no key, no item";
  EXPECT_EQ(c->ItemIndex(), -1);

  // Typing selects the item it begins; the completed part stays selected.
  Focus(c);
  EXPECT_TRUE(c->InnerReadOnly()) << "a key-mode text is not typed into";
  Type(u8"t");
  Pump();
  EXPECT_EQ(c->EditText(), "Two");
  EXPECT_EQ(c->SelStart(), 1);
  EXPECT_EQ(c->SelLength(), 2);
  Type(u8"x");
  Pump();
  EXPECT_EQ(c->EditText(), "Two") << "a character no item continues with changes nothing";
  Focus(Elsewhere());
  qry->Post();
  EXPECT_EQ(Stored("部门", 3).AsInteger(), 2);

  // Delete clears the value of a field that is not required.
  Focus(c);
  Key(VK_DELETE);
  Pump();
  EXPECT_TRUE(c->Value().IsNull());
  EXPECT_EQ(c->EditText(), "");
  Focus(Elsewhere());
  qry->Post();
  EXPECT_TRUE(Stored("部门", 3).IsNull());

  // Value writes show the text of the key; a key without an item shows nothing.
  c->SetValue(Variant("1"));
  EXPECT_EQ(c->EditText(), "One");
  EXPECT_EQ(qry->FieldByName("部门")->AsInteger(), 1);
  c->SetValue(Variant("9"));
  EXPECT_EQ(c->EditText(), "");
  EXPECT_EQ(c->ItemIndex(), -1);
  c->SetValue(Null());
  EXPECT_EQ(c->EditText(), "");
  qry->Cancel();
}

TEST_F(ComboBox, TextModeCompletesTypingFromTheItems) {
  OpenStaff();
  auto* c = Editor<TDBComboBoxEh>("状态");
  Fill(c->Items(), {"Apple", "Banana", "Cherry"});
  EXPECT_EQ(c->ItemIndex(), 0);
  qry->Next();
  Focus(c);
  c->SelectAll();
  Type(u8"a");
  Pump();
  EXPECT_EQ(c->EditText(), "Apple");
  EXPECT_EQ(c->SelStart(), 1);
  EXPECT_EQ(c->SelLength(), 4) << "the completed part is selected";
  Type(u8"x");
  Pump();
  EXPECT_EQ(c->EditText(), "Ax") << "a text that is no item stays as typed";
  EXPECT_EQ(c->ItemIndex(), -1);

  // Leaving with a text that is not an item tells OnNotInList, which may add it.
  struct TAdd : TObject {
    TCustomDBComboBoxEh* box = nullptr;
    void NotInList(TObject*, AnsiString Text, bool&) { box->Items()->Add(Text); }
  } add;
  add.box = c;
  c->OnNotInList = TNotInListEventEh(&add, &TAdd::NotInList);
  Focus(Elsewhere());
  EXPECT_EQ(c->Items()->IndexOf("Ax"), 3);
  qry->Post();
  EXPECT_EQ(Stored("状态", 2).AsString(), "Ax");
}

TEST_F(ComboBox, UpAndDownStepThroughTheItems) {
  ShowForm();
  auto* c = Editor<TDBComboBoxEh>();
  Fill(c->Items(), {"One", "Two", "Three"});
  Focus(c);
  Key(VK_UP);
  Pump();
  EXPECT_EQ(c->ItemIndex(), 2) << "Up with nothing chosen takes the last item";
  EXPECT_EQ(c->SelLength(), 5);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(c->ItemIndex(), 2) << "nothing below the last";
  c->Clear();
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(c->ItemIndex(), 0) << "Down with nothing chosen takes the first";
  EXPECT_EQ(c->Text(), "One");
}

TEST_F(ComboBox, TheListDropsDownSizedToItsItemsAndKeepsAUsersSize) {
  ShowForm();
  auto* c = Editor<TDBComboBoxEh>(nullptr, 10, 10, 60, 21);
  Fill(c->Items(), {"One", "A rather long item text", "Three"});
  c->DropDownBox()->SetWidth(-1);
  c->DropDownBox()->SetSizable(true);
  Focus(c);
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  ASSERT_TRUE(c->ListVisible());
  TPopupListboxEh* l = c->PopupList();
  EXPECT_EQ(l->ClientWidth(), c->WidestItemWidth());
  EXPECT_GT(l->Width(), c->Width());
  EXPECT_EQ(l->VisibleRows(), 3) << "fewer items than rows: fitted to the items";
  const TRect lr = testsupport::ScreenRect(l), cr = testsupport::ScreenRect(c);
  EXPECT_EQ(lr.Top, cr.Bottom) << "under the editor";
  EXPECT_EQ(lr.Left, cr.Left);
  // Keys move in the list while the editor keeps the focus; Enter takes the item.
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(l->ItemIndex(), 1);
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Text(), "A rather long item text");

  // A list the user resized keeps its size for the next drop-down.
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  l->SetBounds(l->Left(), l->Top(), 150, l->Height());
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(c->DropDownBox()->Width(), 150);
  EXPECT_EQ(c->Text(), "A rather long item text") << "Esc takes nothing";
}

TEST_F(ComboBox, AClickIntoAKeyModeTextOpensTheListAndASecondClosesIt) {
  ShowForm();
  auto* c = Editor<TDBComboBoxEh>();
  Fill(c->Items(), {"One", "Two"});
  Fill(c->KeyItems(), {"1", "2"});
  c->SetValue(Variant("2"));
  Click(c->ClientToScreen(TPoint(10, 8)));
  Pump();
  EXPECT_TRUE(c->ListVisible());
  EXPECT_TRUE(c->Focused());
  AdvanceClock(1000);  // not a double click
  Click(c->ClientToScreen(TPoint(10, 8)));
  Pump();
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Value().AsString(), "2");
  // A click on an item of the list chooses it.
  AdvanceClock(1000);
  Click(c->ClientToScreen(TPoint(10, 8)));
  Pump();
  TPopupListboxEh* l = c->PopupList();
  const TRect first = l->ItemRect(0);
  Click(l->ClientToScreen(TPoint(first.Left + 5, (first.Top + first.Bottom) / 2)));
  Pump();
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Value().AsString(), "1");
  EXPECT_EQ(c->Text(), "One");
}

TEST_F(ComboBox, AnItemIndexWrittenWhilePostingIsNotCommittedAgain) {
  OpenStaff();
  auto* c = Editor<TDBComboBoxEh>("状态");
  Fill(c->Items(), {"Apple", "Banana"});
  struct THandler : TObject {
    TCustomDBComboBoxEh* box = nullptr;
    int calls = 0;
    void Update(TObject*, bool& Handled) {
      ++calls;
      box->SetItemIndex(1);
      Handled = true;
    }
  } h;
  h.box = c;
  c->OnUpdateData = TUpdateDataEventEh(&h, &THandler::Update);
  c->SetItemIndex(0);
  EXPECT_EQ(h.calls, 1);
  EXPECT_EQ(c->Text(), "Banana");
  qry->Cancel();
}

}  // namespace
}  // namespace editorstest
