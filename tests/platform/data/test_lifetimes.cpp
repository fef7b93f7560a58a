// Data sets, sources, links and connections as automatic and member objects: a scope's
// end or the end of the object holding them frees them as Free does.
#include "platform/data/adodb.h"
#include "platform/data/db.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A component that watches a data set go, as a form's field would.
class TWatcher : public TComponent {
  BRI_CLASS(TWatcher, TComponent)
 public:
  explicit TWatcher(TComponent* AOwner) : TComponent(AOwner) {}
  void Watch(TComponent* c) {
    Watched = c;
    c->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Watched) {
      Watched = nullptr;
      ++Told;
    }
  }
  TComponent* Watched = nullptr;
  int Told = 0;
};

class TLinkLog : public TDataLink {
 public:
  std::vector<std::string> Log;

 protected:
  void ActiveChanged() override { Log.push_back(Active() ? "active" : "inactive"); }
};

void DefineAndFill(TClientDataSet& ds, int records) {
  ds.FieldDefs()->Add("f", ftFloat);
  ds.FieldDefs()->Add("s", ftString, 20);
  ds.CreateDataSet();
  for (int i = 0; i < records; ++i) {
    ds.Append();
    ds.FieldByName("f")->SetAsFloat(i + 0.5);
    ds.FieldByName("s")->SetAsString("r" + std::to_string(i));
    ds.Post();
  }
}

// A data set at the end of its scope freed its own lists first, then its fields, which
// reached back into those lists (SIGSEGV in TFields::Remove); a source, a link, a
// persistent field of another owner and a watching partner must be let go as by Free.
TEST(AutomaticDataSets, AMemoryDataSetEndsWithItsScopeInEveryState) {
  using TPrepare = std::function<void(TClientDataSet&, TComponent * Form)>;
  const std::vector<std::pair<const char*, TPrepare>> states = {
      {"never opened", [](TClientDataSet&, TComponent*) {}},
      {"defined, closed",
       [](TClientDataSet& ds, TComponent*) {
         DefineAndFill(ds, 0);
         ds.Close();
       }},
      {"open, no record", [](TClientDataSet& ds, TComponent*) { DefineAndFill(ds, 0); }},
      {"one record", [](TClientDataSet& ds, TComponent*) { DefineAndFill(ds, 1); }},
      {"three records", [](TClientDataSet& ds, TComponent*) { DefineAndFill(ds, 3); }},
      {"editing",
       [](TClientDataSet& ds, TComponent*) {
         DefineAndFill(ds, 2);
         ds.Edit();
         ds.FieldByName("f")->SetAsFloat(9);
       }},
      {"inserting",
       [](TClientDataSet& ds, TComponent*) {
         DefineAndFill(ds, 2);
         ds.Append();
       }},
      // Fields that a form owns outlive the data set they were put in.
      {"persistent fields of a form",
       [](TClientDataSet& ds, TComponent* Form) {
         auto* f = new TFloatField(Form);
         f->SetFieldName("f");
         f->SetDataSet(&ds);
         auto* s = new TStringField(Form);
         s->SetFieldName("s");
         s->SetSize(20);
         s->SetDataSet(&ds);
         ds.CreateDataSet();
         ds.Append();
         f->SetAsFloat(1);
         ds.Post();
       }},
  };
  for (const auto& [name, prepare] : states) {
    SCOPED_TRACE(name);
    TWatcher* form = new TWatcher(nullptr);
    TDataSource* source = new TDataSource(form);
    TLinkLog link;
    link.SetDataSource(source);
    {
      TClientDataSet ds(nullptr);
      source->SetDataSet(&ds);
      form->Watch(&ds);
      prepare(ds, form);
    }
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(form->Watched, nullptr);
    EXPECT_EQ(form->Told, 1);
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (auto* f = dynamic_cast<TField*>(form->Components(i))) {
        EXPECT_EQ(f->DataSet(), nullptr) << f->FieldName();
      }
    }
    link.SetDataSource(nullptr);
    form->Free();
  }
}

// Members go in the reverse order of their declaration: the data set before its source
// in one holder, after it in the other.
struct TSourceFirst {
  TDataSource Source{nullptr};
  TClientDataSet Data{nullptr};
};
struct TDataFirst {
  TClientDataSet Data{nullptr};
  TDataSource Source{nullptr};
};

template <class THolder>
void HoldAndEnd() {
  TLinkLog link;
  {
    THolder h;
    h.Source.SetDataSet(&h.Data);
    link.SetDataSource(&h.Source);
    DefineAndFill(h.Data, 3);
    h.Data.Edit();
    EXPECT_TRUE(link.Active());
  }
  EXPECT_EQ(link.DataSource(), nullptr);
  EXPECT_FALSE(link.Active());
}

TEST(AutomaticDataSets, MemberDataSetsAndSourcesEndInEitherOrder) {
  HoldAndEnd<TSourceFirst>();
  HoldAndEnd<TDataFirst>();
}

// A connection and its open query on a real file, declared in both orders: the one that
// goes first lets the other go.
TEST(AutomaticDataSets, AConnectionAndItsOpenQueryEndInEitherOrder) {
  testsupport::TTempDir dir;
  const AnsiString file = dir.File("lifetimes.mdb");
  testsupport::CreateDatabase(file,
                              "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20));"
                              "INSERT INTO t (name) VALUES ('a');INSERT INTO t (name) VALUES ('b');"
                              "INSERT INTO t (name) VALUES ('c')");
  auto open = [&](TADOConnection& c, TADOQuery& q, TDataSource& s) {
    c.SetLoginPrompt(false);
    c.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";");
    c.Open();
    q.SetConnection(&c);
    q.SQL()->SetText("select * from t");
    s.SetDataSet(&q);
    q.Open();
    q.Next();
    q.Edit();
    q.FieldByName("name")->SetAsString("x");
    ASSERT_EQ(q.RecordCount(), 3);
  };
  for (bool connectionFirst : {true, false}) {
    SCOPED_TRACE(connectionFirst ? "connection declared first" : "query declared first");
    TLinkLog link;
    if (connectionFirst) {
      TADOConnection c(nullptr);
      TADOQuery q(nullptr);
      TDataSource s(nullptr);
      link.SetDataSource(&s);
      open(c, q, s);
    } else {
      TDataSource s(nullptr);
      TADOQuery q(nullptr);
      TADOConnection c(nullptr);
      link.SetDataSource(&s);
      open(c, q, s);
    }
    EXPECT_EQ(link.DataSource(), nullptr);
  }
}

}  // namespace
