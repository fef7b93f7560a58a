// Ownership, free notification, collections and the class registry.
#include "platform/core/classes.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// An interface listed before the framework base: the object's TObject part is not where
// its allocation starts.
struct IProbe : IInterface {
  virtual int Probe() = 0;
};

// The compiler takes the TObject part's address for the allocation's and warns; the
// deallocation frees from the complete object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
class TLoggedProbe : public IProbe, public TLogged {
  BRI_CLASS(TLoggedProbe, TLogged)
 public:
  explicit TLoggedProbe(TComponent* AOwner) : TLogged(AOwner) {}
  int Probe() override { return 1; }
  void BeforeDestruction() override {
    if (g_log) g_log->push_back("before " + Name());
    TLogged::BeforeDestruction();
  }
};
#pragma GCC diagnostic pop

// The compiler pairs the class's destroying delete with no class allocation and warns;
// the object came from the global new, which the destroying delete frees it with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
class TRefusesToGo : public TObject {
  BRI_CLASS(TRefusesToGo, TObject)
 public:
  bool Refuse = true;
  void BeforeDestruction() override {
    if (Refuse) throw Exception("still in use");
  }
};
#pragma GCC diagnostic pop

// A plain delete skipped BeforeDestruction's overrides: the object left its owner and
// partners only from its base destructor, after its own parts were gone.
TEST(Component, APlainDeleteDoesWhatFreeDoes) {
  LogScope scope;
  auto* form = new TLogged(nullptr);
  form->SetName("form");
  auto* watcher = new TLogged(form);
  watcher->SetName("watcher");
  std::vector<TLoggedProbe*> made;
  for (const char* name : {"a", "b", "c", "d"}) {
    made.push_back(new TLoggedProbe(form));
    made.back()->SetName(name);
  }
  watcher->SetPartner(made[0]);
  delete made[0];  // through the class itself
  delete static_cast<TComponent*>(made[1]);
  delete static_cast<IProbe*>(made[2]);  // through the interface, at another address
  made[3]->Free();
  EXPECT_EQ(watcher->Partner, nullptr);
  EXPECT_EQ(form->ComponentCount(), 1);
  for (const char* name : {"a", "b", "c", "d"}) {
    SCOPED_TRACE(name);
    const std::string n = name;
    EXPECT_EQ(std::count(scope.log.begin(), scope.log.end(), "before " + n), 1) << "BeforeDestruction once";
    EXPECT_EQ(std::count(scope.log.begin(), scope.log.end(), "free " + n), 1);
  }
  delete form;
  EXPECT_EQ(scope.log.back(), "free form");

  // Free still hands an error from BeforeDestruction to its caller, the object kept.
  auto* stubborn = new TRefusesToGo;
  EXPECT_THROW(stubborn->Free(), Exception);
  stubborn->Refuse = false;
  stubborn->Free();
  auto* willing = new TRefusesToGo;
  willing->Refuse = false;
  delete willing;
}

// An owner that fails to take a new component (its notification throws, as when memory
// runs out) keeps none of it: the component was freed but stayed in the owner's list.
TEST(Component, AComponentWhoseOwnerFailsToTakeItIsNotKept) {
  struct TRefusing : TComponent {
    using TComponent::TComponent;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      if (Operation == opInsert) throw Exception("refused");
    }
  };
  TRefusing* owner = new TRefusing(nullptr);
  EXPECT_THROW(new TLogged(owner), Exception);
  EXPECT_EQ(owner->ComponentCount(), 0);
  owner->Free();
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

// A component that, told of one added to its owner, frees others the owner holds.
class TFreeingWhenTold : public TComponent {
  BRI_CLASS(TFreeingWhenTold, TComponent)
 public:
  explicit TFreeingWhenTold(TComponent* AOwner) : TComponent(AOwner) {}
  std::vector<TComponent*> ToFree;
  std::vector<std::string>* Told = nullptr;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opInsert || !Told) return;
    Told->push_back(Name());
    const std::vector<TComponent*> freed = std::move(ToFree);
    ToFree.clear();
    for (TComponent* c : freed) c->Free();
  }
};

// One told of a change to its owner may free others the owner holds: one freed before
// its turn is not told, and every other is told once, in the owner's order.
TEST(Component, OneToldOfAChangeMayFreeOthersTheOwnerHolds) {
  const struct {
    int freer;
    std::vector<int> freed;
    const char* told;
  } kCases[] = {
      {0, {}, "c0 c1 c2 c3 added"},        {0, {1}, "c0 c2 c3 added"}, {0, {3}, "c0 c1 c2 added"},
      {2, {0}, "c0 c1 c2 c3 added"},       {1, {2, 3}, "c0 c1 added"}, {1, {0, 3}, "c0 c1 c2 added"},
      {3, {0, 1, 2}, "c0 c1 c2 c3 added"}, {0, {1, 2, 3}, "c0 added"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> told;
    TComponent owner(nullptr);
    std::vector<TFreeingWhenTold*> held;
    for (int i = 0; i < 4; ++i) {
      held.push_back(new TFreeingWhenTold(&owner));
      held.back()->SetName("c" + IntToStr(i));
      held.back()->Told = &told;
    }
    for (int i : c.freed) held[c.freer]->ToFree.push_back(held[i]);
    auto* added = new TFreeingWhenTold(nullptr);
    added->SetName("added");
    added->Told = &told;
    told.clear();  // what the four heard of each other
    owner.InsertComponent(added);
    std::string joined;
    for (const std::string& t : told) joined += (joined.empty() ? "" : " ") + t;
    EXPECT_EQ(joined, c.told) << "c" << c.freer << " frees " << c.freed.size();
    EXPECT_EQ(owner.ComponentCount(), 5 - static_cast<int>(c.freed.size()));
  }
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

// An owner that lets its components share a name, as a class may.
class TLaxOwner : public TComponent {
  BRI_CLASS(TLaxOwner, TComponent)
 public:
  explicit TLaxOwner(TComponent* AOwner) : TComponent(AOwner) {}

 protected:
  void ValidateRename(TComponent*, const AnsiString&, const AnsiString&) override {}
};

// An owner of many components finds them through an index of their names: every way a
// name comes and goes (insert, rename, a name taken off, a component freed alone, taken
// by another owner, the owner's components freed together, a name shared) answers what
// a scan of the components would, around the size at which the index is made.
TEST(Component, NamesAreFoundAsTheyComeAndGoAtEverySize) {
  for (int n : {0, 1, 2, 31, 32, 33, 64, 200}) {
    TLaxOwner owner(nullptr);
    TComponent other(nullptr);
    std::vector<TComponent*> made;
    for (int i = 0; i < n; ++i) {
      made.push_back(new TComponent(&owner));
      made.back()->SetName("c" + IntToStr(i));
    }
    auto scan = [&owner](const AnsiString& name) -> TComponent* {
      for (int i = 0; i < owner.ComponentCount(); ++i)
        if (SameText(owner.Components(i)->Name(), name)) return owner.Components(i);
      return nullptr;
    };
    auto same = [&](const char* step) {
      for (int i = -1; i <= n + 1; ++i)
        for (const AnsiString& name : {"c" + IntToStr(i), "C" + IntToStr(i), "r" + IntToStr(i), AnsiString("x")})
          ASSERT_EQ(owner.FindComponent(name), scan(name)) << n << " components, " << step << ": " << name;
    };
    same("made");
    if (n == 0) continue;
    made[0]->SetName("r0");
    same("renamed");
    made[n - 1]->SetName("");
    same("name taken off");
    made[n - 1]->SetName("c" + IntToStr(n - 1));
    made[n / 2]->Free();
    same("one freed");
    if (n > 2) {
      owner.RemoveComponent(made[1]);
      other.InsertComponent(made[1]);
      EXPECT_EQ(other.FindComponent("c1"), made[1]);
      same("taken by another owner");
      // A shared name answers the first in the owner's order, as the scan does.
      auto* twin = new TComponent(&owner);
      twin->SetName("c2");
      auto* first = new TComponent(nullptr);
      first->SetName("c2");
      owner.InsertComponent(first);
      EXPECT_EQ(owner.FindComponent("c2"), made[2]);
      made[2]->Free();
      EXPECT_EQ(owner.FindComponent("c2"), twin);
      same("a name shared");
    }
    owner.DestroyComponents();
    same("all freed");
    auto* again = new TComponent(&owner);
    again->SetName("c0");
    EXPECT_EQ(owner.FindComponent("C0"), again) << n;
  }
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
    notes.push_back(std::string(GetEnumName(EnumInfo<TCollectionNotification>(), Action)) + " " + Item->ClassName());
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

// A virtual constructor took any object for the owner or collection its class takes.
TEST(ClassRegistry, AVirtualConstructorRefusesAnArgumentOfAnotherClass) {
  TOwned<TObject> notAnOwner(new TPersistent);
  EXPECT_THROW(TComponent::StaticClass()->NewInstance(notAnOwner.get()), EInvalidCast);
  EXPECT_THROW(TCollectionItem::StaticClass()->NewInstance(notAnOwner.get()), EInvalidCast);
  TOwned<TObject> none(TComponent::StaticClass()->NewInstance(nullptr));
  EXPECT_EQ(static_cast<TComponent*>(none.get())->Owner(), nullptr);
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
  TNotifyEvent a(&t1, &TTarget::Click), b(&t1, &TTarget::Click), c(&t2, &TTarget::Click), d(&t1, &TTarget::Other), none;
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
