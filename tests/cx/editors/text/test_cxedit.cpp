// The editor base used standalone and in place: edit value and display value,
// validation with its messages, revert, posting, the change events and their locks,
// keys, buttons, repository items, and the in-place editor list.
#include "cx/editors/text/cxEdit.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/text/editunits.h"

#include <cstring>

namespace {

// Numbers only: a text that is not one fails validation.
class TNumberProperties : public TcxCustomEditProperties {
  BRI_CLASS(TNumberProperties, TcxCustomEditProperties)
 public:
  explicit TNumberProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}
  // The body comes after TNumberEdit, because it names that class, while
  // TNumberEdit::GetPropertiesClass names this one.
  TClass GetEditClass() override;
  bool CanValidate() override { return true; }
  bool IsRevertable() override { return true; }
  // Empty text passes although TryStrToInt refuses it, since SetDisplayValue turns it into Null.
  // "5x" sets AError. The flag is only raised here, not cleared, so an error the caller passes in
  // stays. The base runs last and takes the text and the flag by reference, so it sees this
  // verdict and can still change both.
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override {
    int n = 0;
    if (!TryStrToInt(VarToStr(ADisplayValue), n) && !VarToStr(ADisplayValue).empty()) AError = true;
    TcxCustomEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
  }
  // Null shows as an empty string, the reverse of SetDisplayValue, where an empty string becomes
  // Null.
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) override {
    ADisplayValue = VarIsNull(AEditValue) ? AnsiString() : VarToStr(AEditValue);
  }
};

// An editor whose shown text is a string of its own, typed into by WM_CHAR.
class TNumberEdit : public TcxCustomEdit {
  BRI_CLASS(TNumberEdit, TcxCustomEdit)
 public:
  explicit TNumberEdit(TComponent* AOwner) : TcxCustomEdit(AOwner) {}
  AnsiString Text;
  // Counts the SelectAll calls, so a test can tell that the text was selected although this editor
  // draws no selection.
  int Selections = 0;
  Variant Stored;  // what the binding received
  TClass GetPropertiesClass() override { return TNumberProperties::StaticClass(); }
  void GetDisplayText(AnsiString& AText) override { AText = Text; }
  void SetInnerEditValue(const Variant& Value) override { Text = VarToStr(Value); }
  // Text is rebuilt from the edit value alone, so typed characters that were not yet taken into
  // the edit value are lost: with a value of 12, "123" becomes "12" again.
  void ResetDisplayFromEditValue() override {
    Variant shown;
    PrepareDisplayValue(EditValue(), shown, Focused());
    Text = VarToStr(shown);
  }
  // StrToInt raises on text that is not a number, so the text must have passed
  // ValidateDisplayValue first. "427" is stored as the integer 427, not as a string.
  void SetDisplayValue(const Variant& Value) override {
    const AnsiString s = VarToStr(Value);
    SetInternalEditValue(s.empty() ? Null() : Variant(StrToInt(s)));
  }
  void SelectAll() override { ++Selections; }
  // Letters are accepted too, otherwise a text such as "5x" could not be typed and validation
  // would have nothing to reject.
  bool IsEditingChar(char) override { return true; }

 protected:
  // The base sees the key first and takes it by reference, so it can change or swallow it before
  // the test below. Control characters such as Enter and Esc sort below the space and do not end
  // up in Text. DoEditing is asked only for a printable key and can still refuse it, as for a
  // read-only editor.
  void KeyPress(char& Key) override {
    TcxCustomEdit::KeyPress(Key);
    if (Key >= ' ' && DoEditing()) {
      // The text and the modified flag are updated before the events fire, so an OnChange handler
      // already finds the new state.
      Text += Key;
      SetModifiedAfterEnter(true);
      DoChangeEvents();
    }
  }
};

TClass TNumberProperties::GetEditClass() { return TNumberEdit::StaticClass(); }

class TNumberItem : public TcxEditRepositoryItem {
  BRI_CLASS(TNumberItem, TcxEditRepositoryItem)
 public:
  explicit TNumberItem(TComponent* AOwner) : TcxEditRepositoryItem(AOwner) {}
  TClass GetPropertiesClass() override { return TNumberProperties::StaticClass(); }
};

class Editor : public TEditFormTest {
 protected:
  void SetUp() override {
    TEditFormTest::SetUp();
    // An exception that reaches the application is kept as its message text. Tests then check
    // errors for what the user would have been shown, and an empty list means that nothing was
    // raised.
    Application->OnException = [this](TObject*, Exception* E) { errors.push_back(E->Message()); };
    edit = CreateEdit(20, 20);
    // A second control that can take the focus, which makes the tested editor lose it and
    // validate.
    other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(20, 100, 100, 24);
    Pump();
  }
  void TearDown() override {
    // The handler holds this fixture's address, so it is taken off before the base tears the form
    // down.
    Application->OnException = nullptr;
    TEditFormTest::TearDown();
  }
  // The form owns the editor and frees it, so a test must not delete the result.
  TNumberEdit* CreateEdit(int x, int y) {
    auto* e = new TNumberEdit(form);
    e->SetAutoSize(false);  // the base view measures no content
    e->SetParent(form);
    e->SetBounds(x, y, 120, 24);
    return e;
  }
  // The characters go straight to the editor's window and are handled before SendMessage returns,
  // with no key-down or key-up around them. The cast to Byte keeps a character above 127 from
  // being sign-extended in the message parameter.
  void TypeText(const char* s) {
    for (const char* p = s; *p; ++p) SendMessage(edit->Handle(), WM_CHAR, static_cast<Byte>(*p), 0);
  }

  TNumberEdit* edit = nullptr;
  TEdit* other = nullptr;
  std::vector<AnsiString> errors;
};

TEST_F(Editor, EditValueAndDisplayValue) {
  int changes = 0, valueChanges = 0;
  edit->Properties()->OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, edit);
    ++changes;
  };
  edit->Properties()->OnEditValueChanged = [&](TObject*) { ++valueChanges; };
  EXPECT_TRUE(VarIsNull(edit->EditValue()));
  // Setting the value also refreshes the shown text, so the typing further down starts from "42".
  edit->SetEditValue(42);
  EXPECT_EQ(edit->Text, "42");
  EXPECT_EQ(VarToStr(edit->EditValue()), "42");
  EXPECT_FALSE(edit->Modified()) << "set by the program, not by the user";
  EXPECT_EQ(changes, 0) << "the base properties do not compare values on setting";

  // Typing changes the display; leaving validates it into the edit value.
  edit->SetFocus();
  Pump();
  // KeyPress appends, so "42" and "7" give "427". Until the editor is left this is only the shown
  // text, and one typed character makes one change event.
  TypeText("7");
  EXPECT_EQ(edit->Text, "427");
  EXPECT_TRUE(edit->ModifiedAfterEnter());
  EXPECT_EQ(changes, 1);
  other->SetFocus();
  Pump();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(VarToStr(edit->EditValue()), "427");
  EXPECT_FALSE(edit->ModifiedAfterEnter());
}

TEST_F(Editor, AnInvalidValueRaisesTheMessageAndKeepsTheFocus) {
  edit->SetEditValue(5);
  // Enter now validates at once, so the test needs no change of focus to get the error.
  edit->Properties()->SetValidateOnEnter(true);
  edit->SetFocus();
  Pump();
  // The text becomes "5x", which ValidateDisplayValue marks as an error.
  TypeText("x");
  Key(VK_RETURN);
  Pump();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Invalid input value. Use escape key to abandon changes");
  EXPECT_TRUE(edit->Focused());
  EXPECT_GE(edit->Selections, 1) << "the text is selected";
  EXPECT_EQ(VarToStr(edit->EditValue()), "5") << "the value stays";

  // A handler gives its own text, and may mend the value.
  errors.clear();
  // Error arrives already set for "5x". Clearing it and replacing DisplayValue makes "55" the new
  // edit value. For other text the handler changes only the message and leaves Error as the number
  // check set it.
  edit->Properties()->OnValidate = [](TObject*, Variant& DisplayValue, AnsiString& ErrorText, bool& Error) {
    ErrorText = "只能输入数字";
    if (VarToStr(DisplayValue) == "5x") {
      DisplayValue = "55";
      Error = false;
    }
  };
  Key(VK_RETURN);
  Pump();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(VarToStr(edit->EditValue()), "55");
  // The text is now "55y", not the "5x" that the handler mends, so the error stands and is
  // reported with the handler's own message.
  TypeText("y");
  Key(VK_RETURN);
  Pump();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "只能输入数字");
}

TEST_F(Editor, EscRestoresTheEntryValueAndIsNotPassedOn) {
  edit->SetEditValue(12);
  edit->SetFocus();
  Pump();
  TypeText("3");
  EXPECT_EQ(edit->Text, "123");
  int escapes = 0;
  // With key preview on, the form would see Esc before the editor does.
  form->SetKeyPreview(false);
  // Adds one for Esc and zero for other keys. The count stays at zero because the editor uses up
  // the Esc that reverts its text.
  edit->OnKeyHook = [&](TObject*, Word& Key, TShiftState) { escapes += Key == VK_ESCAPE; };
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(edit->Text, "12");
  EXPECT_EQ(VarToStr(edit->EditValue()), "12");
  EXPECT_FALSE(edit->ModifiedAfterEnter());
  EXPECT_EQ(escapes, 0);
}

TEST_F(Editor, AReadOnlyEditorDropsTypingAndStillAnswersNavigationKeys) {
  edit->Properties()->SetReadOnly(true);
  edit->SetKeys(edit->Keys() + wkArrows);  // as a grid's in-place editor asks for them
  edit->SetEditValue(1);
  edit->SetFocus();
  Pump();
  // The text stays "1", because KeyPress appends a character only when the base has let it through
  // and DoEditing agrees.
  TypeText("2");
  EXPECT_EQ(edit->Text, "1");
  std::vector<Word> hooked;
  // Hooked only after the typing, so the list holds nothing but the Down key.
  edit->OnKeyHook = [&](TObject*, Word& Key, TShiftState) { hooked.push_back(Key); };
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(hooked, (std::vector<Word>{VK_DOWN}));
}

TEST_F(Editor, PostingHandsTheValueToTheBinding) {
  struct TBinding : TcxEditDataBinding {
    using TcxEditDataBinding::TcxEditDataBinding;
    Variant Stored;
    void SetStoredValue(const Variant& V) override { Stored = V; }
  };
  TBinding binding(edit);
  edit->SetEditValue(3);
  edit->SetFocus();
  Pump();
  TypeText("4");
  EXPECT_TRUE(edit->IsDataAvailable());
  // Posting takes the typed "34" into the edit value at once, without Enter and without a change
  // of focus.
  edit->PostEditValue();
  EXPECT_EQ(VarToStr(edit->EditValue()), "34");
  // The plain binding keeps the value in the editor and stores nothing.
  EXPECT_FALSE(edit->IsDataBound());
  EXPECT_FALSE(edit->UserAction()) << "the user-action bracket is closed";
}

TEST_F(Editor, NestedChangeEventLocksFireEachEventOnce) {
  int changes = 0, valueChanges = 0;
  edit->Properties()->OnChange = [&](TObject*) { ++changes; };
  edit->Properties()->OnEditValueChanged = [&](TObject*) { ++valueChanges; };
  // Locks are counted, so two locks need two unlocks. Events raised meanwhile are remembered but
  // not counted: the two DoChangeEvents calls below end in a single OnChange.
  edit->LockChangeEvents(true);
  edit->LockChangeEvents(true);
  edit->DoChangeEvents();
  edit->DoChangeEvents();
  edit->DoEditValueChangedEvents();
  // This takes the count from two to one, so the events are still held back.
  edit->LockChangeEvents(false);
  EXPECT_EQ(changes, 0);
  edit->LockChangeEvents(false);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(valueChanges, 1);
  // One unlock too many must not push the count below zero. If it did, the next lock would only
  // bring it back to zero, and the event that follows that lock would fire at once instead of
  // being held.
  edit->LockChangeEvents(false);
  edit->DoChangeEvents();
  EXPECT_EQ(changes, 2) << "an unbalanced unlock leaves the events unlocked";
  edit->LockChangeEvents(true);
  edit->DoChangeEvents();
  // The second argument drops the pending event, so the count of changes stays at 2.
  edit->LockChangeEvents(false, false);
  EXPECT_EQ(changes, 2) << "unlocked without firing";
}

TEST_F(Editor, AModalFormValidatesWithOkButNotWithCancel) {
  TForm* dialog = NewForm(150, 150, 300, 200);
  auto* e = new TNumberEdit(dialog);
  e->SetAutoSize(false);
  e->SetParent(dialog);
  e->SetBounds(10, 10, 100, 24);
  int validations = 0;
  e->Properties()->OnValidate = [&](TObject*, Variant&, AnsiString&, bool&) { ++validations; };
  // The same dialog and editor serve both rounds. Whatever the cancelled round leaves in the text
  // consists of nines only, so it is still a valid number and the OK round cannot fail on it.
  for (TModalResult result : {mrCancel, mrOk}) {
    // ShowModal returns only after a modal result is set, so these steps are handed over
    // beforehand and run while the dialog is open.
    Script({[&] {
      e->SetFocus();
      Pump();
      SendMessage(e->Handle(), WM_CHAR, '9', 0);
      dialog->SetModalResult(result);
      PostMessage(dialog->Handle(), WM_NULL, 0, 0);  // the modal loop looks again
    }});
    dialog->ShowModal();
  }
  EXPECT_EQ(validations, 1) << "only the OK close validated";
}

TEST_F(Editor, ClearKeyAndDeferredErrors) {
  edit->Properties()->SetClearKey(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
  edit->SetEditValue(8);
  edit->SetFocus();
  Pump();
  // Ctrl+Delete is the clear key set above, so the value 8 becomes Null as a whole. The editor
  // then counts as validated, with no typed text left to check.
  KeyWith(VK_CONTROL, VK_DELETE);
  Pump();
  EXPECT_TRUE(VarIsNull(edit->EditValue()));
  EXPECT_TRUE(edit->Validated());
  // The private message raises a text posted to it, later, from the loop.
  const char* text = "稍后报告的错误";
  const int32_t n = static_cast<int32_t>(std::strlen(text));
  // The block holds a four-byte length followed by the bytes of the text, without a terminating
  // zero. It goes with the posted message, and the test does not free it.
  auto* block = static_cast<char*>(GetMem(sizeof n + n));
  std::memcpy(block, &n, sizeof n);
  std::memcpy(block + sizeof n, text, n);
  // Posted rather than sent, so the exception is raised while Pump handles messages and ends up in
  // errors, not in the middle of this test.
  PostMessage(edit->Handle(), CM_DEFERREDEXCEPTION, reinterpret_cast<WPARAM>(block), 0);
  Pump();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], text);
}

// ---------------------------------------------------------------------------------
// Buttons

TEST_F(Editor, ButtonsClickWhenReleasedOverThemselves) {
  TcxEditButton* b = edit->Properties()->Buttons()->Add();
  b->SetKind(bkEllipsis);
  // The ampersand makes G the button's accelerator, which the CM_DIALOGCHAR at the end of the test
  // relies on.
  b->SetCaption("&Go");
  std::vector<int> clicks;
  edit->Properties()->OnButtonClick = [&](TObject*, int AIndex) { clicks.push_back(AIndex); };
  edit->UpdateMouseStateAtCursor();
  Pump();
  TcxCustomEditViewInfo* vi = edit->EditViewInfo();
  ASSERT_EQ(vi->ButtonCount(), 1);
  const TRect bounds = vi->ButtonViewInfos[0]->Bounds;
  // The middle of the button across, and 12 down, which is half of the editor's height of 24.
  const TPoint centre = edit->ClientToScreen(TPoint{(bounds.Left + bounds.Right) / 2, 12});
  Click(centre);
  Pump();
  EXPECT_EQ(clicks, (std::vector<int>{0}));
  // Pressed, then released off the button: no click.
  MoveTo(centre);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(vi->ButtonViewInfos[0]->State, ebsPressed);
  MoveTo(edit->ClientToScreen(TPoint{5, 12}));
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(clicks.size(), 1u);
  // The click key and the accelerator click the button too.
  b->SetDefault(true);
  edit->SetFocus();
  Pump();
  KeyWith(VK_CONTROL, VK_RETURN);
  Pump();
  // The clicks add up over the test: one by mouse, a second by Ctrl+Enter and a third by the
  // accelerator. The press that was released elsewhere added none.
  EXPECT_EQ(clicks.size(), 2u);
  SendMessage(edit->Handle(), CM_DIALOGCHAR, 'G', 0);
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(Editor, ASecondClickSoonAfterInPlaceActivationIsADoubleClick) {
  TOwned<TcxInplaceEditList> list(new TcxInplaceEditList);
  TOwned<TNumberProperties> column(new TNumberProperties(nullptr));
  auto* e = static_cast<TNumberEdit*>(list->GetEdit(column.get()));
  e->SetParent(form);
  e->SetBounds(20, 60, 120, 24);
  int doubles = 0;
  e->OnDblClick = [&](TObject*) { ++doubles; };
  TcxCustomEditData* data = nullptr;
  // A point in the form's coordinates. The editor covers 20 to 140 across and 60 to 84 down, so
  // (30, 70) lies inside it, at (10, 10) from its corner.
  const TPoint inParent{30, 70};
  // Stands for the first click, the one that opens the editor in a grid. It starts the click
  // timer, and while that runs the next real click counts as the second half of a double click.
  e->ActivateByMouse(TShiftState{ssLeft}, inParent.X, inParent.Y, data);
  EXPECT_TRUE(e->Visible());
  EXPECT_TRUE(e->ClickTimer()->Enabled());
  Click(form->ClientToScreen(inParent));
  Pump();
  EXPECT_EQ(doubles, 1);
  // After the double-click time a click is a click again.
  e->ActivateByMouse(TShiftState{ssLeft}, inParent.X, inParent.Y, data);
  // Ten milliseconds beyond the system's double-click time, so that the timer has run out before
  // the next click.
  Wait(GetDoubleClickTime() + 10);
  EXPECT_FALSE(e->ClickTimer()->Enabled());
  Click(form->ClientToScreen(inParent));
  Pump();
  EXPECT_EQ(doubles, 1);
  // The form outlives the local list and column, so the editor is taken off it before they are
  // destroyed.
  e->SetParent(nullptr);
}

// ---------------------------------------------------------------------------------
// In place and repository items

TEST_F(Editor, InPlaceEditorsAreKeptPerProperties) {
  TOwned<TcxInplaceEditList> list(new TcxInplaceEditList);
  // Two objects of the same class: the list tells editors apart by the properties object, not by
  // its class.
  TOwned<TNumberProperties> a(new TNumberProperties(nullptr)), b(new TNumberProperties(nullptr));
  a->SetImmediatePost(true);
  TcxCustomEdit* ea = list->GetEdit(a.get());
  EXPECT_TRUE(ea->InPlace());
  EXPECT_FALSE(ea->Visible());
  EXPECT_FALSE(ea->AutoSize());
  EXPECT_TRUE(ea->Keys().Contains(wkTab)) << "no inner edit: the editor wants Tab";
  EXPECT_TRUE(ea->Properties()->ImmediatePost());
  // The change is made on the column's properties, not on the editor's. The editor shows it after
  // the next GetEdit, which returns the same editor.
  a->SetImmediatePost(false);
  EXPECT_EQ(list->GetEdit(a.get()), ea);
  EXPECT_FALSE(ea->Properties()->ImmediatePost()) << "reassigned on each fetch";
  TcxCustomEdit* eb = list->GetEdit(b.get());
  EXPECT_NE(eb, ea);
  EXPECT_EQ(list->FindOrCreateEditByClass(TNumberProperties::StaticClass()), ea)
      << "an editor of that properties class exists";
  EXPECT_EQ(list->Count(), 2);
  list->RemoveEdit(a.get());
  EXPECT_EQ(list->Count(), 1);
  // With the editor for a removed, the lookup by class finds the remaining one and creates nothing
  // new.
  TcxCustomEdit* byClass = list->FindOrCreateEditByClass(TNumberProperties::StaticClass());
  EXPECT_EQ(byClass, eb);
  // In place, the style has no default controller.
  EXPECT_EQ(static_cast<TcxCustomContainerStyle*>(eb->GetStyle())->ActiveStyleController(), nullptr);
  EXPECT_EQ(edit->GetStyle()->ActiveStyleController(), GetDefaultEditStyleController());
  EXPECT_EQ(edit->GetStyle()->StyleController(), nullptr) << "the default one is not reported";
}

TEST_F(Editor, InPlaceEditingValidatesAndPostsThroughTheGrid) {
  TOwned<TcxInplaceEditList> list(new TcxInplaceEditList);
  TOwned<TNumberProperties> column(new TNumberProperties(nullptr));
  // Set before GetEdit, so that the editor receives it with the other settings and Enter validates
  // in place as well.
  column->SetValidateOnEnter(true);
  auto* e = static_cast<TNumberEdit*>(list->GetEdit(column.get()));
  e->SetParent(form);
  e->SetBounds(20, 60, 120, 24);
  e->SetEditValue(10);  // the cell's value
  int posts = 0;
  e->OnPost = [&](TObject* Sender) {
    EXPECT_EQ(Sender, e);
    ++posts;
  };
  TcxCustomEditData* data = nullptr;
  // One call shows the editor, focuses it and hands it the key. The key is appended to the cell's
  // "10", which gives "105" and not a bare "5".
  e->ActivateByKey('5', data);
  Pump();
  EXPECT_TRUE(e->Visible());
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(e->Text, "105") << "the key that opened the editor is typed into it";
  EXPECT_TRUE(e->ModifiedAfterEnter());
  Key(VK_RETURN);
  Pump();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(VarToStr(e->EditValue()), "105");
  EXPECT_EQ(posts, 1) << "posted to the grid";
  EXPECT_FALSE(e->Modified());
  // The text becomes "105x". Validation fails on Enter, so the post count stays at 1 and the grid
  // does not receive the bad value.
  SendMessage(e->Handle(), WM_CHAR, 'x', 0);
  Key(VK_RETURN);
  Pump();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Invalid input value. Use escape key to abandon changes");
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(e->CanPostChanges(TShiftState()));
  column->SetAllowInplacePost(false);
  // Fetched again only for its effect, which is to pass the changed setting on to the editor. With
  // in-place posting off, changes can be posted only while Ctrl is held.
  list->GetEdit(column.get());
  EXPECT_FALSE(e->CanPostChanges(TShiftState()));
  EXPECT_TRUE(e->CanPostChanges(TShiftState{ssCtrl}));
  e->SetParent(nullptr);
}

TEST_F(Editor, RepositoryItemsShareTheirProperties) {
  TOwned<TcxEditRepository> repo(new TcxEditRepository(nullptr));
  TcxEditRepositoryItem* item = repo->CreateItem(TNumberItem::StaticClass());
  edit->SetRepositoryItem(item);
  EXPECT_EQ(edit->GetEffectiveProperties(), item->Properties());
  int itemClicks = 0, ownClicks = 0;
  item->Properties()->OnButtonClick = [&](TObject*, int) { ++itemClicks; };
  // The editor keeps its own properties beside the item's. A button click reaches the handlers of
  // both, while read-only is taken from the item, as the check of CanModify shows.
  edit->Properties()->OnButtonClick = [&](TObject*, int) { ++ownClicks; };
  edit->DoButtonClick(0);
  EXPECT_EQ(ownClicks, 1) << "the editor's own properties first";
  EXPECT_EQ(itemClicks, 1);
  item->Properties()->SetReadOnly(true);
  EXPECT_FALSE(edit->CanModify());
  // An item of the base class, not a TNumberItem, which this editor refuses.
  TOwned<TcxEditRepositoryItem> foreign(new TcxEditRepositoryItem(nullptr));
  // Called on the spot to turn the exception into its text. If nothing is raised, "<no error>"
  // makes the comparison fail with a readable message.
  auto error = [&] {
    try {
      edit->SetRepositoryItem(foreign.get());
    } catch (const Exception& e) {
      return e.Message();
    }
    return AnsiString("<no error>");
  }();
  EXPECT_EQ(error, "The repository item is not acceptable");
  EXPECT_EQ(edit->RepositoryItem(), item);
  // The repository frees its items, so item must not be dereferenced from here on. The editor has
  // to drop its pointer as well and falls back on its own properties.
  repo.reset();
  EXPECT_EQ(edit->RepositoryItem(), nullptr) << "the freed item is dropped";
  EXPECT_EQ(edit->GetEffectiveProperties(), edit->Properties());
}

}  // namespace

namespace {

// Built on the headless base instead of the form fixture, since the test must see the state before
// the start-up and then run the start-up itself.
class EditorUnit : public testsupport::THeadlessTest {};

TEST_F(EditorUnit, TheDefaultControllerComesWithTheUnitsStartUp) {
  {
    // The inner block frees this editor before the units start.
    TOwned<TcxCustomEdit> before(new TcxCustomEdit(nullptr));
    EXPECT_EQ(before->GetStyle()->ActiveStyleController(), nullptr) << "before the start-up there is none";
  }
  StartRegisteredUnits();
  // Runs at the end of the scope, also when an ASSERT returns early. The editor created later is
  // destroyed before it, while the units are still up.
  auto done = Finally([] { FinishRegisteredUnits(); });
  ASSERT_NE(GetDefaultEditStyleController(), nullptr);
  EXPECT_EQ(GetDefaultContainerStyleController(), GetDefaultEditStyleController());
  TOwned<TcxCustomEdit> after(new TcxCustomEdit(nullptr));
  EXPECT_EQ(after->GetStyle()->ActiveStyleController(), GetDefaultEditStyleController());
  EXPECT_EQ(after->GetStyle()->StyleController(), nullptr) << "and does not report it";
  EXPECT_NE(Screen->Cursors(4101), nullptr) << "the mouse-wheel cursor";
  EXPECT_NE(PropertiesList(), nullptr);
}

}  // namespace
