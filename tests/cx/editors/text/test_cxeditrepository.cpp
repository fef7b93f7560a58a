// The edit repository: items shared by editors through listeners, their streaming with
// their owners, the registry of properties classes and the editor unit's routines.
#include "cx/data/cxDataConsts.h"
#include "cx/editors/text/cxEdit.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/text/editunits.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Writes each call into a log shared by several listeners, so that a test can check the order
// between them as well as the calls.
class TListener : public TObject, public IcxRepositoryItemListener {
  BRI_CLASS(TListener, TObject)
 public:
  // The log is borrowed and must outlive the listener; the tests pass the fixture's log_, which is
  // destroyed after their local objects.
  TListener(std::vector<std::string>* ALog, const char* AName) : log_(ALog), name_(AName) {}
  TcxEditRepositoryItem* Item = nullptr;
  void ItemRemoved(TcxEditRepositoryItem* Sender) override {
    log_->push_back(name_ + " removed");
    // One listener may be attached to several items, so the reference is dropped only when its own
    // item goes. The removal of another item is just logged.
    if (Item == Sender) Item = nullptr;
  }
  void PropertiesChanged(TcxEditRepositoryItem*) override { log_->push_back(name_ + " changed"); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Stands in for a form as the owner of components. It leaves out those with a parent, because an
// item in a repository is passed on by that repository's GetChildren instead.
class TModule : public TComponent {
  BRI_CLASS(TModule, TComponent)
 public:
  explicit TModule(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  }
};

class EditRepository : public TEditUnitsTest {
 protected:
  std::vector<std::string> log_;
};

TEST_F(EditRepository, ListenersAreKeptOnceAndToldLastFirst) {
  // Declared before the repository and therefore destroyed after it, so the listeners still exist
  // when the items are destroyed and report it.
  TOwned<TListener> a(new TListener(&log_, "a")), b(new TListener(&log_, "b"));
  TOwned<TcxEditRepository> repo(new TcxEditRepository(nullptr));
  TcxEditRepositoryItem* item = repo->CreateItem(TcxEditRepositoryItem::StaticClass());
  EXPECT_EQ(item->Owner(), repo.get());
  EXPECT_EQ(item->Repository(), repo.get());
  EXPECT_EQ(repo->Count(), 1);
  item->AddListener(a.get());
  item->AddListener(b.get());
  // A repeated add neither creates a second entry nor moves a to the end: b, added last, is still
  // told first.
  item->AddListener(a.get());
  EXPECT_EQ(item->ListenerCount(), 2);
  item->Properties()->SetAutoSelect(false);
  EXPECT_EQ(log_, (std::vector<std::string>{"b changed", "a changed"}));
  item->RemoveListener(b.get());
  log_.clear();
  item->Properties()->SetAutoSelect(true);
  EXPECT_EQ(log_, (std::vector<std::string>{"a changed"}));
}

TEST_F(EditRepository, DestroyingTheRepositoryDestroysItsItemsAndTellsTheirListeners) {
  TOwned<TModule> form(new TModule(nullptr));
  TOwned<TcxEditRepository> repo(new TcxEditRepository(nullptr));
  TcxEditRepositoryItem* own = repo->CreateItem(TcxEditRepositoryItem::StaticClass());
  // The item belongs to the form but is listed in the repository, so ownership and membership lie
  // with different objects.
  TcxEditRepositoryItem* foreign = repo->CreateItemEx(TcxEditRepositoryItem::StaticClass(), form.get());
  TOwned<TListener> a(new TListener(&log_, "a")), b(new TListener(&log_, "b"));
  a->Item = own;
  b->Item = foreign;
  own->AddListener(a.get());
  foreign->AddListener(b.get());
  foreign->AddListener(a.get());
  // Three removals follow: own has one listener and foreign has two, so a is told once for each
  // item. Its Item is cleared by own's removal, b's by foreign's.
  repo.reset();
  EXPECT_EQ(log_, (std::vector<std::string>{"a removed", "b removed", "a removed"}));
  EXPECT_EQ(a->Item, nullptr);
  EXPECT_EQ(b->Item, nullptr);
  EXPECT_EQ(form->ComponentCount(), 0) << "the foreign item went with the repository";
}

TEST_F(EditRepository, AnItemLeavesItsRepositoryWhenItGoes) {
  TOwned<TModule> form(new TModule(nullptr));
  TOwned<TcxEditRepository> repo(new TcxEditRepository(nullptr));
  repo->CreateItemEx(TcxEditRepositoryItem::StaticClass(), form.get());
  // The form destroys the item it owns, and the item takes itself out of the repository's list.
  // Otherwise the repository would keep a dangling pointer and destroy the item again.
  form.reset();
  EXPECT_EQ(repo->Count(), 0);
}

TEST_F(EditRepository, ItemsAreStreamedWithTheirOwner) {
  RegisterClasses({TcxEditRepository::StaticClass(), TcxEditRepositoryItem::StaticClass()});
  TOwned<TModule> form1(new TModule(nullptr)), form2(new TModule(nullptr));
  form1->SetName("Form1");
  form2->SetName("Form2");
  // Owned by form1, which frees it. form2 is declared later and goes first, taking its item out of
  // the repository before that.
  auto* repo = new TcxEditRepository(form1.get());
  repo->SetName("Repo");
  repo->CreateItem(TcxEditRepositoryItem::StaticClass())->SetName("Mine");
  repo->CreateItemEx(TcxEditRepositoryItem::StaticClass(), form2.get())->SetName("Theirs");
  std::vector<std::string> children;
  // The second argument is the root being written, and only items owned by that root are passed
  // on. Mine belongs to the repository and Theirs to form2, so form1 gets nothing.
  repo->GetChildren([&](TComponent* c) { children.push_back(c->Name()); }, form1.get());
  EXPECT_EQ(children, (std::vector<std::string>{})) << "items owned by the repository are not the form's";
  repo->GetChildren([&](TComponent* c) { children.push_back(c->Name()); }, repo);
  EXPECT_EQ(children, (std::vector<std::string>{"Mine"}));
  children.clear();
  repo->GetChildren([&](TComponent* c) { children.push_back(c->Name()); }, form2.get());
  EXPECT_EQ(children, (std::vector<std::string>{"Theirs"}));
}

TEST_F(EditRepository, OnlyARepositoryIsAParent) {
  TOwned<TcxEditRepository> repo(new TcxEditRepository(nullptr));
  TOwned<TcxEditRepositoryItem> item(new TcxEditRepositoryItem(nullptr));
  EXPECT_FALSE(item->HasParent());
  // Setting the parent is the same as joining a repository: afterwards the item reports the
  // repository as its parent.
  item->SetParentComponent(repo.get());
  EXPECT_EQ(item->GetParentComponent(), repo.get());
  EXPECT_TRUE(item->HasParent());
  TOwned<TModule> other(new TModule(nullptr));
  // A component that is no repository is refused with an exception, and the refusal comes before
  // anything changes: the item stays where it was.
  EXPECT_NE(testsupport::ErrorOf<EInvalidCast>([&] { item->SetParentComponent(other.get()); }), "<no error>");
  EXPECT_EQ(item->Repository(), repo.get());
  // Leaving the repository does not free the item; its TOwned still does that.
  item->SetRepository(nullptr);
  EXPECT_EQ(repo->Count(), 0);
}

TEST_F(EditRepository, ProcessWideObjects) {
  TcxEditRepository* repo = GetDefaultEditRepository();
  EXPECT_EQ(GetDefaultEditRepository(), repo);
  EXPECT_EQ(repo->Owner(), nullptr);
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  EXPECT_FALSE(registry->RegisterClasses());
  registry->AddClass(TcxCustomEditProperties::StaticClass(), "Edit|The base");
  // After the classes the editor units registered at start-up.
  const int i = registry->IndexOfClass(TcxCustomEditProperties::StaticClass());
  // New classes are appended, so the base class is last, whatever number of classes the units
  // registered before it.
  EXPECT_EQ(i, registry->Count() - 1);
  EXPECT_EQ(registry->Descriptions(i), "Edit|The base");
}

TEST_F(EditRepository, TheDataLayersTextsAreTranslatedAfterStartUp) {
  // Added when the units have already started, so the text has to be looked up at the time of the
  // call and not kept from start-up.
  AddResStringReplacement("RecordIndex out of range", "记录号越界");
  auto restore = Finally([] { AddResStringReplacement("RecordIndex out of range", "RecordIndex out of range"); });
  EXPECT_EQ(cxGetResourceString(cxSDataRecordIndexError), "记录号越界");
}

// Uses no fixture, so the units are registered but not started here. That is why PropertiesList()
// is still null at the end.
TEST(EditUnit, StartsAfterTheFormatsAndDates) {
  const std::vector<std::string> names = RegisteredUnitNames();
  // Gives the unit's position, or the number of names when it is missing. The check that cxEdit is
  // present covers the others too: a missing name would get the highest position and fail against
  // its successor.
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_LT(at("cxEdit"), static_cast<long>(names.size()));
  const char* order[] = {"cxClasses",        "cxLookAndFeels", "cxStyles",  "cxEditTextUtils", "cxContainer",
                         "cxEditPaintUtils", "cxEditUtils",    "cxFormats", "cxDateUtils",     "cxEdit"};
  for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
  EXPECT_EQ(PropertiesList(), nullptr) << "made by the start-up";
}

TEST(EditRoutines, ShiftStatesAndMouseKeys) {
  EXPECT_EQ(MouseButtonToShiftState(mbRight), TShiftState{ssRight});
  EXPECT_EQ(StateCodeToShiftState(0), TShiftState{});
  EXPECT_EQ(StateCodeToShiftState(3), TShiftState{ssMiddle});
  // The values are the Windows MK_ flags and add up: Shift 4, Ctrl 8 and left button 1 give 13.
  // Alt has no such flag and contributes 0.
  const std::pair<TShiftState, WORD> keys[] = {{{ssShift}, 4},
                                               {{ssCtrl}, 8},
                                               {{ssLeft}, 1},
                                               {{ssRight}, 2},
                                               {{ssMiddle}, 16},
                                               {{ssAlt}, 0},
                                               {{ssShift, ssCtrl, ssLeft}, 13}};
  for (const auto& [shift, mk] : keys) EXPECT_EQ(ShiftStateToMouseKeys(shift), mk);
  TSize s{3, 9};
  // Works on each dimension separately and changes its first argument: width max(3, 5) = 5, height
  // max(9, 2) = 9, a size neither argument had.
  MaxSize(s, TSize{5, 2});
  EXPECT_EQ(s.cx, 5);
  EXPECT_EQ(s.cy, 9);
  EXPECT_TRUE(VariantsEqualAndSameType(Variant(1), Variant(1)));
  // Equal in value, but one is an integer and the other a float, so the types decide.
  EXPECT_FALSE(VariantsEqualAndSameType(Variant(1), Variant(1.0)));
  TcxRegion a(0, 0, 0, 0), b(2, 2, 5, 5);
  EXPECT_TRUE(IsRegionEmpty(a.Handle()));
  // The union is stored in the first region, which was empty before.
  UniteRegions(&a, &b);
  EXPECT_FALSE(IsRegionEmpty(a.Handle()));
  TOwned<TcxEditRepositoryItem> item(new TcxEditRepositoryItem(nullptr));
  // The search climbs from the buttons through the properties to the first component, the item.
  // Properties without an owner lead to none, hence the null below.
  EXPECT_EQ(GetOwnerComponent(item->Properties()->Buttons()), item.get());
  TOwned<TcxCustomEditProperties> loose(new TcxCustomEditProperties(nullptr));
  EXPECT_EQ(GetOwnerComponent(loose.get()), nullptr);
}

}  // namespace
