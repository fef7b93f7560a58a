// Ownership, free notification, collections and the class registry.
#include "platform/core/classes.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_log = nullptr;

class TLogged : public TComponent {
  BRI_CLASS(TLogged, TComponent)
 public:
  explicit TLogged(TComponent* AOwner) : TComponent(AOwner) {}
  ~TLogged() override {
    if (g_log) g_log->push_back("free " + Name());
  }
  TComponent* Partner = nullptr;
  void SetPartner(TComponent* p) {
    if (Partner) Partner->RemoveFreeNotification(this);
    Partner = p;
    if (p) p->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Partner) Partner = nullptr;
    if (g_log && Operation == opRemove) g_log->push_back(Name() + " told " + AComponent->Name());
  }
};

struct LogScope {
  std::vector<std::string> log;
  LogScope() { g_log = &log; }
  ~LogScope() { g_log = nullptr; }
};

TEST(Component, FreeingTheOwnerFreesWhatItOwnsAndTellsTheOwnerWhileWhole) {
  LogScope scope;
  auto* form = new TLogged(nullptr);
  form->SetName("form");
  auto* a = new TLogged(form);
  a->SetName("a");
  auto* b = new TLogged(form);
  b->SetName("b");
  auto* inner = new TLogged(a);
  inner->SetName("inner");
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->FindComponent("B"), b);  // names are found without case
  EXPECT_EQ(a->Owner(), form);
  form->Free();
  // Owned components go last-first, each freeing what it owns; nothing is left over.
  std::vector<std::string> frees;
  for (auto& l : scope.log)
    if (l.rfind("free ", 0) == 0) frees.push_back(l);
  EXPECT_EQ(frees, (std::vector<std::string>{"free b", "free inner", "free a", "free form"}));
}

TEST(Component, FreeNotificationClearsReferencesBothWays) {
  LogScope scope;
  auto* grid = new TLogged(nullptr);
  grid->SetName("grid");
  auto* source = new TLogged(nullptr);
  source->SetName("source");
  grid->SetPartner(source);
  source->Free();
  EXPECT_EQ(grid->Partner, nullptr);
  // The partner that goes first must not leave a dangling entry behind.
  auto* source2 = new TLogged(nullptr);
  source2->SetName("source2");
  grid->SetPartner(source2);
  grid->Free();
  source2->Free();
  SUCCEED();
}

TEST(Component, SiblingsHearOfEachOtherThroughTheOwner) {
  auto* form = new TLogged(nullptr);
  auto* grid = new TLogged(form);
  auto* source = new TLogged(form);
  grid->Partner = source;  // no free notification: the owner's broadcast must reach it
  source->Free();
  EXPECT_EQ(grid->Partner, nullptr);
  form->Free();
}

TEST(Component, NamesAreCheckedAndUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("edt");
  auto* b = new TComponent(&owner);
  EXPECT_THROW(b->SetName("EDT"), EComponentError);
  EXPECT_THROW(b->SetName("1abc"), EComponentError);
  b->SetName("edt2");
  a->SetName("Edt");  // a new case of its own name is no clash
  EXPECT_EQ(owner.FindComponent("edt2"), b);
}

class TNamedItem : public TCollectionItem {
  BRI_CLASS(TNamedItem, TCollectionItem)
 public:
  explicit TNamedItem(TCollection* c) : TCollectionItem(c) {}
  AnsiString Caption;
  void Assign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TNamedItem*>(Source)) Caption = s->Caption;
    else TCollectionItem::Assign(Source);
  }
};

class TCountingCollection : public TCollection {
  BRI_CLASS(TCountingCollection, TCollection)
 public:
  TCountingCollection() : TCollection(TNamedItem::StaticClass()) {}
  int updates = 0;
  std::vector<std::string> notes;

 protected:
  void Update(TCollectionItem*) override { ++updates; }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // The item must be whole when the collection hears of it.
    notes.push_back(std::string(GetEnumName(EnumInfo<TCollectionNotification>(), Action)) + " " +
                    Item->ClassName());
  }
};

TEST(Collection, AddNotifiesOnceWithAWholeItemAndUpdatesAreBracketed) {
  TCountingCollection c;
  c.Add();
  EXPECT_EQ(c.notes, (std::vector<std::string>{"cnAdded TNamedItem"}));
  EXPECT_EQ(c.updates, 1);
  c.BeginUpdate();
  c.Add();
  c.Add();
  c.Delete(0);
  EXPECT_EQ(c.updates, 1);
  c.EndUpdate();
  EXPECT_EQ(c.updates, 2);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_THROW(c.Items(5), EListError);
  c.Items(1)->SetIndex(0);
  EXPECT_EQ(c.Items(0)->ID(), 2);
}

TEST(Collection, AssignCopiesItemsOfTheSameClass) {
  TCountingCollection a, b;
  static_cast<TNamedItem*>(a.Add())->Caption = "姓名";
  static_cast<TNamedItem*>(a.Add())->Caption = "号码";
  b.Add();
  b.Assign(&a);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(static_cast<TNamedItem*>(b.Items(1))->Caption, "号码");
}

TEST(List, IndexErrorsCarryTheFrameworkText) {
  TList l;
  int x = 1;
  l.Add(&x);
  try {
    l.Items(3);
    FAIL();
  } catch (EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
  TObjectList owning;
  owning.Add(new TComponent(nullptr));
  owning.Delete(0);  // freed, or the leak checker complains
  EXPECT_EQ(owning.Count(), 0);
}

TEST(ClassRegistry, FindsClassesByNameAndBuildsThemThroughTheirVirtualConstructor) {
  RegisterClass(TLogged::StaticClass());
  TClass c = FindClass("tlogged");
  ASSERT_EQ(c, TLogged::StaticClass());
  EXPECT_TRUE(c->InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(TComponent::StaticClass()->InheritsFrom(c));
  TComponent owner(nullptr);
  TObject* o = c->NewInstance(&owner);
  EXPECT_EQ(o->ClassName(), "TLogged");
  EXPECT_EQ(static_cast<TComponent*>(o)->Owner(), &owner);
  EXPECT_THROW(FindClass("TNoSuchClass"), EClassNotFound);
}

TEST(Persistent, AssignBetweenUnrelatedClassesSaysWhichClasses) {
  TCountingCollection c;
  TComponent comp(nullptr);
  try {
    c.Assign(&comp);
    FAIL();
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TComponent to a TCountingCollection");
  }
}

TEST(Event, MethodPointersCompareByObjectAndMethod) {
  struct TTarget : TObject {
    int hits = 0;
    void Click(TObject*) { ++hits; }
    void Other(TObject*) {}
  } t1, t2;
  TNotifyEvent a(&t1, &TTarget::Click), b(&t1, &TTarget::Click), c(&t2, &TTarget::Click),
      d(&t1, &TTarget::Other), none;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(a == d);
  EXPECT_FALSE(Assigned(none));
  a(nullptr);
  EXPECT_EQ(t1.hits, 1);
  TNotifyEvent l = [](TObject*) {};
  TNotifyEvent copy = l;
  EXPECT_TRUE(l == copy);
  EXPECT_FALSE(l == TNotifyEvent([](TObject*) {}));
}

}  // namespace

TEST(Ownership, OwnedObjectsAreFreedThroughFreeAndGuardsRunOnEveryExit) {
  LogScope scope;
  {
    TOwned<TLogged> owned = MakeOwned<TLogged>(nullptr);
    owned->SetName("a");
  }
  EXPECT_EQ(scope.log, (std::vector<std::string>{"free a"}));

  std::vector<std::string> steps;
  EXPECT_THROW(
      {
        auto done = Finally([&] { steps.push_back("end"); });
        steps.push_back("begin");
        throw Exception("stop");
      },
      Exception);
  {
    auto kept = Finally([&] { steps.push_back("never"); });
    kept.Dismiss();
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"begin", "end"}));

  // A second error while the first unwinds does not end the process; the first wins.
  try {
    auto failing = Finally([] { throw Exception("second"); });
    throw Exception("first");
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), "first");
  }

  // An undo runs only when the scope fails.
  steps.clear();
  {
    auto undo = OnFailure([&] { steps.push_back("undo ok"); });
  }
  try {
    auto undo = OnFailure([&] { steps.push_back("undo failed"); });
    throw Exception("third");
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), "third");
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"undo failed"}));
}
