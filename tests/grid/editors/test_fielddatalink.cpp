// The field link of the editors, bound and unbound, on the staff table.
#include "editors_fixture.h"

#include "platform/core/owned.h"
#include "platform/dbctrls/dbctrls.h"

#include <functional>
#include <sstream>
#include <string>

namespace editorstest {
namespace {

// Counts what the link tells its owner.
struct TLinkSpy : TObject {
  int data = 0, editing = 0, commits = 0, active = 0;
  void Data(TObject*) { ++data; }
  void Editing(TObject*) { ++editing; }
  void Commit(TObject*) { ++commits; }
  void Active(TObject*) { ++active; }
  void Bind(TFieldDataLinkEh* l) {
    l->OnDataChange = TNotifyEvent(this, &TLinkSpy::Data);
    l->OnEditingChange = TNotifyEvent(this, &TLinkSpy::Editing);
    l->OnCommitData = TNotifyEvent(this, &TLinkSpy::Commit);
    l->OnActiveChange = TNotifyEvent(this, &TLinkSpy::Active);
  }
};

using FieldLink = EditorsTest;

TEST_F(FieldLink, UnboundUntilBothSourceAndNameAreGone) {
  OpenStaff();
  auto link = MakeOwned<TFieldDataLinkEh>();
  TLinkSpy spy;
  spy.Bind(link.get());
  EXPECT_TRUE(link->Unbound);
  EXPECT_TRUE(link->LinkIsActive());
  EXPECT_TRUE(link->CanModifyValue());
  EXPECT_TRUE(link->UnboundValue.IsNull());

  link->WriteValue(Variant(5));
  EXPECT_EQ(link->UnboundValue.AsInteger(), 5);
  // A source without a field name: bound, but nothing to show.
  link->SetDataSource(source);
  EXPECT_FALSE(link->Unbound);
  EXPECT_FALSE(link->LinkIsActive());
  EXPECT_EQ(link->Field(), nullptr);
  link->SetDataSource(nullptr);
  EXPECT_TRUE(link->Unbound);
  EXPECT_TRUE(link->UnboundValue.IsNull()) << "going unbound starts from Null";

  link->SetDataSource(source);
  link->SetFieldName("姓名");
  ASSERT_NE(link->Field(), nullptr);
  EXPECT_TRUE(link->LinkIsActive());
  int loads = spy.data;
  link->SetFieldName("姓名");
  EXPECT_EQ(spy.data, loads) << "the same name is not resolved again";

  // A change of another field of the record does not reload the owner.
  qry->Edit();
  loads = spy.data;
  qry->FieldByName("工资")->SetAsFloat(1);
  EXPECT_EQ(spy.data, loads);
  qry->FieldByName("姓名")->SetAsString("王五");
  EXPECT_EQ(spy.data, loads + 1);
  qry->Cancel();

  // Controls disabled: no field until they are enabled again.
  qry->DisableControls();
  EXPECT_EQ(link->Field(), nullptr);
  EXPECT_FALSE(link->LinkIsActive());
  qry->EnableControls();
  EXPECT_NE(link->Field(), nullptr);
}

TEST_F(FieldLink, EditingAndCommitting) {
  OpenStaff();
  auto link = MakeOwned<TFieldDataLinkEh>();
  TLinkSpy spy;
  spy.Bind(link.get());
  link->SetReadOnly(true);
  EXPECT_FALSE(link->BeginEditing()) << "a read-only unbound link does not edit";
  EXPECT_EQ(spy.editing, 0);
  link->SetReadOnly(false);
  EXPECT_TRUE(link->BeginEditing());
  EXPECT_EQ(spy.editing, 1);
  link->WriteText("abc");
  EXPECT_EQ(link->UnboundValue.AsString(), "abc");

  link->SetDataSource(source);
  link->SetFieldName("姓名");
  EXPECT_TRUE(link->BeginEditing());
  EXPECT_EQ(qry->State(), dsEdit);
  // Nothing modified: the data set's post does not ask for the value.
  const int commits = spy.commits;
  qry->Post();
  EXPECT_EQ(spy.commits, commits);
  EXPECT_TRUE(link->BeginEditing());
  link->MarkModified();
  qry->Post();
  EXPECT_EQ(spy.commits, commits + 1);
  EXPECT_FALSE(link->LinkModified);

  // A name the data set does not hold raises the field error and keeps the field.
  TField* before = link->Field();
  EXPECT_THROW(link->SetFieldName("没有"), EDatabaseError);
  EXPECT_EQ(link->Field(), before);
}

TEST_F(FieldLink, SeveralFieldsTakeAnArrayOrNull) {
  OpenStaff();
  auto link = MakeOwned<TFieldDataLinkEh>();
  link->MultiFieldMode = true;
  link->SetDataSource(source);
  link->SetFieldName("姓名;状态");
  ASSERT_EQ(link->FieldsCount(), 2);
  qry->Edit();
  link->WriteValue(VarArrayOf({Variant("王五"), Variant("Cherry")}));
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "王五");
  EXPECT_EQ(qry->FieldByName("状态")->AsString(), "Cherry");
  link->WriteValue(Null());
  EXPECT_TRUE(qry->FieldByName("姓名")->IsNull());
  EXPECT_TRUE(qry->FieldByName("状态")->IsNull());
  qry->Cancel();
}

class HeldClose : public EditorsTest {
 public:
  using EditorsTest::Editor;
};

// An editor of each kind on a field, and what it shows.
struct TEditorKind {
  const char* Name;
  const char* Field;
  std::function<TControl*(HeldClose&)> Make;
  std::function<std::string(TControl*)> Shown;
  std::string Empty;  // what it shows with no field
};

template <class C>
TEditorKind TextEditor(const char* Name, const char* Field) {
  return {Name, Field, [Field](HeldClose& t) -> TControl* { return t.Editor<C>(Field); },
          [](TControl* c) { return std::string(As<C>(c)->Text()); }, ""};
}

// A caller's steps on a data set, named in order ("Close Open Next").
void RunSteps(TDataSet* d, const std::string& Steps) {
  std::istringstream in(Steps);
  for (std::string step; in >> step;) {
    if (step == "Close") d->Close();
    else if (step == "Open") d->Open();
    else if (step == "Next") d->Next();
    else if (step == "Edit") d->Edit();
    else if (step == "Insert") d->Insert();
    else if (step == "Disable") d->DisableControls();
    else if (step == "Enable") d->EnableControls();
    else FAIL() << "no step " << step;
  }
}

// A section with the controls held that closes the data set: the editors of the library,
// and the platform's own beside them, end showing what an editor bound afresh shows, and
// follow the data set after it. (EnableControls raised "Field '...' not found" for the
// library's editors, which then went on showing the values of the closed data set.)
TEST_F(HeldClose, EditorsOfAClosedSectionShowWhatTheDataSetHolds) {
  const TEditorKind kinds[] = {
      TextEditor<TDBEditEh>("TDBEditEh", "姓名"),
      TextEditor<TDBNumberEditEh>("TDBNumberEditEh", "工资"),
      {"TDBCheckBoxEh", "在职", [](HeldClose& t) -> TControl* { return t.Editor<TDBCheckBoxEh>("在职"); },
       [](TControl* c) { return std::to_string(static_cast<int>(As<TDBCheckBoxEh>(c)->State())); },
       std::to_string(static_cast<int>(cbUnchecked))},
      TextEditor<TDBEdit>("TDBEdit", "姓名"),
      TextEditor<TDBMemo>("TDBMemo", "状态"),
  };
  // Between DisableControls and EnableControls; held twice, the inner release tells
  // nothing.
  const char* const orders[] = {"Close",        "Close Open Close", "Next Close",      "Edit Close",
                                "Insert Close", "Close Open",       "Close Open Next", "Disable Close Enable"};
  OpenStaff();
  for (const TEditorKind& kind : kinds)
    for (const char* order : orders) {
      SCOPED_TRACE(std::string(kind.Name) + ", " + order);
      if (!qry->Active()) qry->Open();
      qry->First();
      TControl* editor = kind.Make(*this);
      qry->DisableControls();
      RunSteps(qry, order);
      EXPECT_NO_THROW(qry->EnableControls());
      EXPECT_EQ(kind.Shown(editor), kind.Shown(kind.Make(*this)));
      if (!qry->Active()) {
        EXPECT_EQ(kind.Shown(editor), kind.Empty);
      }
      // The data set's next steps show.
      if (!qry->Active()) qry->Open();
      qry->Last();
      EXPECT_EQ(kind.Shown(editor), kind.Shown(kind.Make(*this)));
      form->Free();
      form = nullptr;
      other = nullptr;
    }
}

}  // namespace
}  // namespace editorstest
