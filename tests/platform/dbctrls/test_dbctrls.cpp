// Data-aware edits: showing the current record, editing it, writing back on leaving or
// before a post, Esc, and records that cannot be edited.
#include "platform/core/variant.h"
#include "platform/data/db.h"
#include "platform/dbctrls/dbctrls.h"
#include "platform/vcl/stdctrls.h"
#include "tests/support/dataaware/endings.h"
#include "tests/support/gui/combolists.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/popupendings.h"

namespace {

// Drives edit, memo and combo box controls bound to a two-record data set with keys, focus moves
// and record moves, comparing what a control shows with what the field holds. Make comes first,
// because Bound and Field use the pointers it sets; Bound then attaches a control to one field.
// Typed text stays in the control until focus moves on, often to the plain button, or until the
// data set posts. The later tests cover how the data link and the control end, and sweep endings
// with data sets kept apart from the fixture's form.
class DBTest : public testsupport::THeadlessTest {
 public:
  void SetUp() override {
    THeadlessTest::SetUp();
    RegisterDBCtrlsClasses();
  }
  TForm* form = nullptr;
  TClientDataSet* ds = nullptr;
  TDataSource* src = nullptr;
  TButton* other = nullptr;
  // Two contacts' names, phones, kinds and notes.
  static void Fill(TClientDataSet* d) {
    d->FieldDefs()->Add("name", ftString, 10);
    d->FieldDefs()->Add("phone", ftString, 20);
    d->FieldDefs()->Add("kind", ftString, 10);
    d->FieldDefs()->Add("notes", ftMemo);
    d->CreateDataSet();
    d->AppendRecord({Variant(AnsiString("张三")), Variant(AnsiString("123")), Variant(AnsiString("home")),
                     Variant(AnsiString("first"))});
    d->AppendRecord({Variant(AnsiString("李四")), Variant(AnsiString("456")), Variant(AnsiString("work")),
                     Variant(AnsiString("second"))});
    // Appending leaves the cursor on the last record, while the tests expect to start on the
    // first.
    d->First();
  }
  void Make() {
    form = NewForm();
    // The form owns the data set and the data source, so they go when it does.
    ds = new TClientDataSet(form);
    Fill(ds);
    src = new TDataSource(form);
    src->SetDataSet(ds);
    other = Add<TButton>(form, 10, 200, 75, 25);
  }
  template <class C>
  C* Bound(const char* field, int y) {
    C* c = Add<C>(form, 10, y, 150, 21);
    c->SetDataSource(src);
    c->SetDataField(field);
    return c;
  }
  // Reads the data set's value and not the control's text, which is how a test tells typed text
  // from written text.
  AnsiString Field(const char* name) { return ds->FieldByName(name)->AsString(); }
};

TEST_F(DBTest, DBEditShowsEditsAndWritesBackOnLeaving) {
  Make();
  auto* name = Bound<TDBEdit>("name", 10);
  ShowActive(form);
  EXPECT_EQ(name->Text(), "张三");
  EXPECT_EQ(name->MaxLength(), 10) << "the string field's size";
  EXPECT_EQ(ds->State(), dsBrowse);
  name->SetFocus();
  // End puts the caret behind the existing text, so the character is appended and replaces no
  // selection.
  Key(VK_END);
  Type(u8"丰");
  Pump();
  EXPECT_EQ(ds->State(), dsEdit) << "typing edits the record";
  EXPECT_EQ(Field("name"), "张三") << "not yet written";
  other->SetFocus();
  Pump();
  EXPECT_EQ(Field("name"), "张三丰");
  // Leaving the edit only filled the record being edited; the post stores it, so that the name is
  // still there after Next and First.
  ds->Post();
  ds->Next();
  EXPECT_EQ(name->Text(), "李四") << "the edit follows the record";
  ds->First();
  EXPECT_EQ(name->Text(), "张三丰");
  // Typing past the field's size is refused by the byte limit.
  name->SetFocus();
  Key(VK_END);
  Type(u8"abcdef");
  Pump();
  // The limit of 10 counts bytes, two for each Chinese character: 3 x 2 + 4 letters = 10, so e and
  // f are refused.
  EXPECT_EQ(name->Text(), "张三丰abcd");
}

TEST_F(DBTest, PostWritesTheFocusedEditsTextAndEscTakesItBack) {
  Make();
  auto* phone = Bound<TDBEdit>("phone", 10);
  ShowActive(form);
  phone->SetFocus();
  Key(VK_END);
  Type(u8"9");
  Pump();
  // The phone edit still has the focus, so only the post itself can have moved the 9 into the
  // field.
  ds->Post();
  EXPECT_EQ(Field("phone"), "1239") << "the post took the text still being edited";
  EXPECT_EQ(ds->State(), dsBrowse);
  // Focus and caret have not moved since the post, so this starts a second edit at the end: 1239
  // becomes 12398.
  Type(u8"8");
  Pump();
  EXPECT_EQ(phone->Text(), "12398");
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(phone->Text(), "1239");
  // Leaving after Esc must not bring the dropped 8 back into the field.
  other->SetFocus();
  Pump();
  EXPECT_EQ(Field("phone"), "1239");
}

TEST_F(DBTest, AReadOnlyLinkOrDataSetTakesNoTyping) {
  Make();
  auto* name = Bound<TDBEdit>("name", 10);
  name->SetReadOnly(true);
  ShowActive(form);
  name->SetFocus();
  Type(u8"x");
  Pump();
  EXPECT_EQ(name->Text(), "张三");
  EXPECT_EQ(ds->State(), dsBrowse);
  // The control's own flag is lifted before the data set's is set, so the second half shows that
  // the data set's flag is enough to refuse typing.
  name->SetReadOnly(false);
  ds->SetReadOnly(true);
  Type(u8"y");
  Pump();
  EXPECT_EQ(name->Text(), "张三");
}

TEST_F(DBTest, FieldEditMaskAppliesToTheEdit) {
  Make();
  // The 1 in the middle part of the mask keeps the literal hyphen in the stored text, which is why
  // the field ends as 765-4 and not 7654.
  ds->FieldByName("phone")->SetEditMask("000-0;1;_");
  auto* phone = Bound<TDBEdit>("phone", 10);
  ShowActive(form);
  EXPECT_EQ(phone->EditMask(), "000-0;1;_");
  phone->SetFocus();
  Key(VK_HOME);
  // Typed from the start, 7, 6 and 5 replace 1, 2 and 3, and the 4 lands behind the hyphen.
  Type(u8"7654");
  Pump();
  EXPECT_EQ(phone->EditText(), "765-4");
  other->SetFocus();
  Pump();
  EXPECT_EQ(Field("phone"), "765-4");
}

TEST_F(DBTest, DBMemoAndDBComboBox) {
  Make();
  auto* notes = Bound<TDBMemo>("notes", 10);
  auto* kind = Bound<TDBComboBox>("kind", 100);
  kind->SetStyle(csDropDownList);
  for (const char* s : {"home", "mobile", "work"}) kind->Items()->Add(s);
  ShowActive(form);
  EXPECT_EQ(notes->Text(), "first");
  EXPECT_EQ(kind->ItemIndex(), 0);
  notes->SetFocus();
  Key(VK_END);
  Key(VK_RETURN);
  Type(u8"line");
  Pump();
  // This focus move does two things: it makes the memo write its text, and it readies the combo
  // box for the Down key.
  kind->SetFocus();
  Pump();
  EXPECT_EQ(Field("notes"), "first\r\nline");
  // One step down from home, item 0, is mobile, item 1.
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(kind->Text(), "mobile");
  other->SetFocus();
  Pump();
  EXPECT_EQ(Field("kind"), "mobile");
  // Both fields were written into the same unposted edit, so one Cancel takes back the memo's text
  // and the combo box's choice together.
  ds->Cancel();
  EXPECT_EQ(kind->Text(), "home") << "cancelled, the controls show the record again";
  EXPECT_EQ(notes->Text(), "first");
  ds->Next();
  EXPECT_EQ(kind->Text(), "work");
}

// What each of the data-aware controls has of its data link: the link on CM_GETDATALINK, the
// link's read-only state, a data source that is freed or a control that is freed while
// the data set moves on.
template <class C>
void LinkOfTheControl(DBTest& t, const char* field) {
  SCOPED_TRACE(C::StaticClass()->Name);
  C* c = t.template Bound<C>(field, 10);
  EXPECT_EQ(c->Perform(CM_GETDATALINK, 0, 0), reinterpret_cast<LRESULT>(c->DataLink()));
  EXPECT_EQ(c->Field(), t.ds->FieldByName(field));
  EXPECT_EQ(c->DataField(), field);
  c->SetReadOnly(true);
  EXPECT_TRUE(c->DataLink()->ReadOnly());
  EXPECT_FALSE(c->DataLink()->CanModify());
  c->SetReadOnly(false);
  // A freed data source is let go of.
  t.src->Free();
  // Bound reads this pointer, so it must not keep the freed source. The replacement made below
  // stays in place for the next control's call.
  t.src = nullptr;
  EXPECT_EQ(c->DataSource(), nullptr);
  EXPECT_EQ(c->Field(), nullptr);
  // A control freed while its data set moves on is told nothing more.
  t.src = new TDataSource(t.form);
  t.src->SetDataSet(t.ds);
  c->SetDataSource(t.src);
  EXPECT_EQ(c->Field(), t.ds->FieldByName(field));
  c->Free();
  // With two records both moves really change the current one, so a link left behind by the freed
  // control would be notified here.
  t.ds->Next();
  t.ds->First();
  EXPECT_EQ(t.ds->FieldByName("name")->AsString(), "张三");
}

TEST_F(DBTest, EachControlsDataLinkFollowsItsDataSourceAndItsOwnLife) {
  // The layer that holds the link is no class of its own: the classes' parents are the
  // controls they make data-aware.
  EXPECT_EQ(TDBEdit::StaticClass()->Parent, TCustomMaskEdit::StaticClass());
  EXPECT_EQ(TDBMemo::StaticClass()->Parent, TCustomMemo::StaticClass());
  EXPECT_EQ(TDBComboBox::StaticClass()->Parent, TCustomComboBox::StaticClass());
  Make();
  LinkOfTheControl<TDBEdit>(*this, "name");
  LinkOfTheControl<TDBMemo>(*this, "notes");
  LinkOfTheControl<TDBComboBox>(*this, "kind");
}

template <class C>
testsupport::TEndingCase Ending(const char* Field, std::function<void()> Type) {
  // The check takes the concrete class C because it reaches the link through that class's
  // DataLink.
  return testsupport::FieldCase<C>(C::StaticClass()->Name, Field, std::move(Type),
                                   [](C* c) { return c->DataLink()->IsModified(); });
}

TEST_F(DBTest, EveryControlEndsInEveryStateOfItsRecord) {
  // Apart from the form: its Free is one of the endings.
  TClientDataSet data(nullptr);
  Fill(&data);
  // Declared after the data set and so destroyed before it: the source never points at a data set
  // that is gone.
  TDataSource source(nullptr);
  source.SetDataSet(&data);
  auto type = [] { Type(u8"x"); };
  testsupport::SweepEndings(
      &source, "phone",
      {Ending<TDBEdit>("name", type), Ending<TDBMemo>("notes", type), Ending<TDBComboBox>("kind", type)});
}

// Before: an owner-drawn data-aware combo box drew nothing of its open list.
TEST_F(DBTest, AnOwnerDrawnDBComboBoxDrawsItsOpenList) {
  Make();
  auto* kind = Bound<TDBComboBox>("kind", 10);
  ShowActive(form);
  for (TComboBoxStyle style : {csOwnerDrawFixed, csOwnerDrawVariable}) {
    SCOPED_TRACE(style);
    // The style changes while the form is already showing, so the second pass also covers going
    // from one owner-drawn style to the other.
    kind->SetStyle(style);
    const testsupport::TOpenListDrawing d = testsupport::DrawOpenList(kind);
    EXPECT_EQ(d.Drawn, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(d.Shown, 3) << "the list shows what OnDrawItem painted";
  }
}

TEST_F(DBTest, ADBComboBoxEndsWithItsListOpenWhileItsRecordIsEdited) {
  TClientDataSet data(nullptr);
  Fill(&data);
  TDataSource source(nullptr);
  source.SetDataSet(&data);
  // The edit starts before any control exists, so the state checked after the sweep is not one
  // that a control brought about.
  data.Edit();
  testsupport::SweepPopupEndings({{"data-aware combo box",
                                   [&source](TComponent* Owner, TWinControl* Parent) {
                                     auto* c = new TDBComboBox(Owner);
                                     c->SetParent(Parent);
                                     c->SetBounds(10, 10, 150, 21);
                                     for (const char* s : {"home", "work"}) c->Items()->Add(s);
                                     c->SetDataSource(&source);
                                     c->SetDataField("kind");
                                     return c;
                                   },
                                   [](TWinControl* c) {
                                     auto* cb = As<TDBComboBox>(c);
                                     cb->SetDroppedDown(true);
                                     // Pending messages run before the answer is given, so it
                                     // tells whether the list is still open once they are handled.
                                     Application->ProcessMessages();
                                     return cb->DroppedDown();
                                   }}});
  // However a control ended, it must have neither posted nor cancelled the edit, nor changed the
  // field.
  EXPECT_EQ(data.State(), dsEdit);
  EXPECT_EQ(data.FieldByName("kind")->AsString(), "home");
  data.Cancel();
}

}  // namespace
