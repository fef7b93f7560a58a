// The control library's core classes: the class registries, the auto-width distributor,
// weak object links, free notification, the most-recently-used list and the translating
// resource-string loader.
#include "cx/base/cxClasses.h"
#include "platform/core/owned.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------
// Registered class list

class TKeyA : public TObject {
  BRI_CLASS(TKeyA, TObject)
};
class TKeyB : public TKeyA {
  BRI_CLASS(TKeyB, TKeyA)
};
class TKeyC : public TKeyB {
  BRI_CLASS(TKeyC, TKeyB)
};
// Shares no ancestor with the A, B, C chain except TObject, so a lookup among those keys must
// miss.
class TKeyOther : public TObject {
  BRI_CLASS(TKeyOther, TObject)
};
class TReg1 : public TObject {
  BRI_CLASS(TReg1, TObject)
};
class TReg2 : public TObject {
  BRI_CLASS(TReg2, TObject)
};
class TReg3 : public TObject {
  BRI_CLASS(TReg3, TObject)
};

// Reads the keys in list order, so a test can compare the order itself and not just the lookups.
std::vector<TClass> Keys(const TcxRegisteredClassList& l) {
  std::vector<TClass> k;
  for (int i = 0; i < l.Count(); ++i) k.push_back(l.Items(i).KeyClass);
  return k;
}

TEST(RegisteredClassList, EntriesStandAfterTheirAncestorsAndBeforeTheirDescendantsInAnyOrder) {
  const TClass a = TKeyA::StaticClass(), b = TKeyB::StaticClass(), c = TKeyC::StaticClass();
  const TClass r1 = TReg1::StaticClass(), r2 = TReg2::StaticClass(), r3 = TReg3::StaticClass();
  struct Case {
    std::vector<std::pair<TClass, TClass>> pairs;
  };
  // Four of the six possible orders. The sorted order a, b, c is left out, since it would pass
  // even if the list merely appended.
  const Case cases[] = {
      {{{b, r2}, {a, r1}, {c, r3}}},
      {{{c, r3}, {b, r2}, {a, r1}}},
      {{{c, r3}, {a, r1}, {b, r2}}},
      {{{a, r1}, {c, r3}, {b, r2}}},
  };
  for (const Case& cs : cases) {
    TcxRegisteredClassList list;
    for (auto [key, reg] : cs.pairs) list.RegisterPair(key, reg);
    EXPECT_EQ(Keys(list), (std::vector<TClass>{a, b, c}));
    EXPECT_EQ(list.LookupRegisteredClass(c), r3);
    EXPECT_EQ(list.LookupRegisteredClass(b), r2);
    EXPECT_EQ(list.LookupRegisteredClass(a), r1);
    EXPECT_EQ(list.LookupRegisteredClass(TKeyOther::StaticClass()), nullptr);
  }
}

TEST(RegisteredClassList, TheMostSpecificEntryAnswersAndUnregisteringRemovesEveryEqualPair) {
  TcxRegisteredClassList list;
  // B goes in before its ancestor A, so the lookup of C below would give A's class if the nearest
  // key did not win.
  list.RegisterPair(TKeyB::StaticClass(), TReg2::StaticClass());
  list.RegisterPair(TKeyA::StaticClass(), TReg1::StaticClass());
  // A descendant of B with no entry of its own gets B's registered class.
  EXPECT_EQ(list.LookupRegisteredClass(TKeyC::StaticClass()), TReg2::StaticClass());
  list.RegisterPair(TKeyB::StaticClass(), TReg2::StaticClass());
  EXPECT_EQ(list.Count(), 3) << "the same pair twice keeps both";
  // Two pairs of B with TReg2 are already in; among equal keys the pair registered last answers.
  list.RegisterPair(TKeyB::StaticClass(), TReg3::StaticClass());
  EXPECT_EQ(list.LookupRegisteredClass(TKeyB::StaticClass()), TReg3::StaticClass());
  // The count falls from 4 to 2 in one call: both B and TReg2 pairs go, while B with TReg3 and A
  // with TReg1 stay.
  list.UnregisterPair(TKeyB::StaticClass(), TReg2::StaticClass());
  EXPECT_EQ(list.Count(), 2);
  // This was the last entry for B, so C now falls back to its remoter ancestor A.
  list.UnregisterPair(TKeyB::StaticClass(), TReg3::StaticClass());
  EXPECT_EQ(list.LookupRegisteredClass(TKeyC::StaticClass()), TReg1::StaticClass());
  EXPECT_THROW(list.Items(5), EListError);
}

// ---------------------------------------------------------------------------------
// Described class list

class TcxTestProperties : public TPersistent {
  BRI_CLASS(TcxTestProperties, TPersistent)
};

TEST(RegisteredClasses, AddsAClassOnceFindsItByItsExactNameAndRegistersItWhenAsked) {
  TcxRegisteredClasses quiet(false);
  quiet.AddClass(TKeyA::StaticClass(), "A|first");
  // The second add of a class is ignored as a whole: the count stays 1 and the first description
  // is kept.
  quiet.AddClass(TKeyA::StaticClass(), "A|again");
  ASSERT_EQ(quiet.Count(), 1);
  EXPECT_EQ(quiet.Descriptions(0), "A|first");
  EXPECT_EQ(quiet.FindByClassName("TKeyA"), TKeyA::StaticClass());
  EXPECT_EQ(quiet.FindByClassName("tkeya"), nullptr) << "names compare with case";
  EXPECT_EQ(quiet.IndexOfClass(TKeyB::StaticClass()), -1);

  // Shows that the class is unknown beforehand, so finding it later must come from the list built
  // with true.
  EXPECT_EQ(GetClass("TcxTestProperties"), nullptr);
  TcxRegisteredClasses streaming(true);
  streaming.AddClass(TcxTestProperties::StaticClass(), "Test|Properties");
  EXPECT_EQ(GetClass("TcxTestProperties"), TcxTestProperties::StaticClass());
  // The registry behind GetClass outlives this test's lists. Without this line the check for
  // nullptr above would fail when the test is repeated in one process.
  UnRegisterClass(TcxTestProperties::StaticClass());
}

// ---------------------------------------------------------------------------------
// Auto width

struct AutoWidthCase {
  const char* name;
  int available;
  // The three vectors run in parallel, one element per item. The loop takes its count from widths,
  // so the others must be at least as long.
  std::vector<int> widths, minWidths;
  std::vector<bool> fixed;
  std::vector<int> expected;
};

TEST(AutoWidth, SharesTheAvailableWidthInProportionKeepingFixedItemsAndMinimums) {
  // In the first case the running ends 100.33, 200.67 and 301 round to 100, 201 and 301, whose
  // differences are 100, 101 and 100. In the second, the share of 20 out of 220 is about 18, below
  // the minimum of 50, so that item takes 50 and the other two halve the remaining 150. With one
  // fixed item of 100, the other 200 is split evenly. Fixed items keep their widths even when 30
  // and 40 exceed the 10 available.
  const AutoWidthCase cases[] = {
      {"cumulative rounding adds up exactly", 301, {100, 100, 100}, {0, 0, 0}, {false, false, false}, {100, 101, 100}},
      {"a clamped item takes its minimum, the rest share what is left",
       200,
       {100, 100, 20},
       {0, 0, 50},
       {false, false, false},
       {75, 75, 50}},
      {"fixed items keep their width", 300, {100, 50, 50}, {0, 0, 0}, {true, false, false}, {100, 100, 100}},
      {"all fixed", 10, {30, 40}, {0, 0}, {true, true}, {30, 40}},
      {"zero widths get their minimum", 100, {0, 0}, {5, 0}, {false, false}, {5, 0}},
  };
  for (const AutoWidthCase& c : cases) {
    TcxAutoWidthObject o(static_cast<int>(c.widths.size()));
    o.AvailableWidth = c.available;
    for (size_t i = 0; i < c.widths.size(); ++i) {
      TcxAutoWidthItem* item = o.NewItem();
      // Until Calculate runs the result is -1, which cannot be mistaken for a computed width of 0.
      EXPECT_EQ(item->AutoWidth, -1);
      item->Width = c.widths[i];
      item->MinWidth = c.minWidths[i];
      item->Fixed = c.fixed[i];
    }
    // Runs after the items are filled in, because a share depends on the widths, minimums and
    // fixed flags of the others.
    o.Calculate();
    std::vector<int> got;
    for (int i = 0; i < o.Count(); ++i) got.push_back(o.Items(i)->AutoWidth);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// ---------------------------------------------------------------------------------
// Object links and free notification

TEST(ObjectLinks, ALinkDiesWithItsObjectAndTheControllerWithTheLastLink) {
  // The counts below are absolute, so a link left over from an earlier test stops this one here.
  ASSERT_EQ(ObjectLinkCount(), 0);
  TcxComponent* c = new TcxComponent(nullptr);
  TcxObjectLink* first = CreateObjectLink(c);
  TcxObjectLink* second = CreateObjectLink(c);
  // A plain object that outlives the component, to show that the component's death clears just its
  // own links.
  TOwned<TObject> other(new TObject);
  TcxObjectLink* third = CreateObjectLink(other.get());
  EXPECT_EQ(first->Ref, c);
  c->Free();  // the component clears its links as it goes
  EXPECT_EQ(first->Ref, nullptr);
  EXPECT_EQ(second->Ref, nullptr);
  EXPECT_EQ(third->Ref, other.get());
  ReleaseObjectLink(first);  // dead: only freed and counted down
  ReleaseObjectLink(third);
  // The second link still counts although its object is gone: a cleared link has to be released by
  // its holder all the same.
  EXPECT_EQ(ObjectLinkCount(), 1);
  ReleaseObjectLink(second);
  EXPECT_EQ(ObjectLinkCount(), 0);
}

struct FreedLog : TObject {
  std::vector<TComponent*> freed;
  void Heard(TObject*, TComponent* c) { freed.push_back(c); }
};

TEST(FreeNotificator, ReportsTheDeathOfTheComponentsItSubscribedTo) {
  // Declared before the notificator and so destroyed after it, which keeps the handler's target
  // alive as long as the handler.
  FreedLog log;
  TOwned<TcxFreeNotificator> n(new TcxFreeNotificator(nullptr));
  n->OnFreeNotification = TcxFreeNotificationEvent(&log, &FreedLog::Heard);
  TComponent* a = new TComponent(nullptr);
  TComponent* b = new TComponent(nullptr);
  SubscribeFreeNotification(n.get(), a);
  SubscribeFreeNotification(n.get(), b);
  SubscribeFreeNotification(n.get(), nullptr);  // nothing to hear of
  UnsubscribeFreeNotification(n.get(), b);
  a->Free();
  b->Free();
  // Both components are gone by now. The logged pointer is compared by address and must not be
  // followed.
  EXPECT_EQ(log.freed, std::vector<TComponent*>{a});
}

// ---------------------------------------------------------------------------------
// Most-recently-used list

int g_liveEntries = 0;

// An entry that counts its living instances, so a test can tell whether the list freed what it was
// given.
class TTextEntry : public TcxMRUItem {
  BRI_CLASS(TTextEntry, TcxMRUItem)
 public:
  explicit TTextEntry(const char* AText = "") : Text(AText) { ++g_liveEntries; }
  ~TTextEntry() override { --g_liveEntries; }
  // The cast is unchecked, so a list holding these entries must hold no other kind.
  bool SameAs(TcxMRUItem* AItem) override { return static_cast<TTextEntry*>(AItem)->Text == Text; }
  std::string Text;
};

std::string Texts(const TcxMRUItems& l) {
  std::string s;
  for (int i = 0; i < l.Count(); ++i) s += static_cast<TTextEntry*>(l.Items(i))->Text;
  return s;
}

TEST(MRUItems, NewestFirstEqualEntriesMoveAndTheMaximumTrimsTheTail) {
  {
    // Lives in an inner block, so that the list and the probe are both destroyed before the final
    // count of live entries.
    TcxMRUItems l;
    for (const char* t : {"a", "b", "c", "d"}) l.AddItem(new TTextEntry(t));
    EXPECT_EQ(Texts(l), "dcba");
    // Equal to the third entry: it moves first, the count stays, the given one is freed.
    l.AddItem(new TTextEntry("b"));
    EXPECT_EQ(Texts(l), "bdca");
    // Five entries were created and one was freed as a duplicate, which leaves 4.
    EXPECT_EQ(g_liveEntries, 4);

    l.SetMaxCount(-5);
    EXPECT_EQ(l.MaxCount(), 0) << "a negative maximum means no limit";
    for (const char* t : {"e", "f", "g", "h", "i", "j"}) l.AddItem(new TTextEntry(t));
    // The six additions brought the count to 10, so a maximum of exactly 10 trims nothing.
    l.SetMaxCount(10);
    EXPECT_EQ(l.Count(), 10);
    l.SetMaxCount(3);
    EXPECT_EQ(Texts(l), "jih");
    EXPECT_EQ(g_liveEntries, 3);
    // The list is full at 3, so the new first entry pushes h off the tail.
    l.AddItem(new TTextEntry("k"));
    EXPECT_EQ(Texts(l), "kji");
    l.DeleteItem(1);
    EXPECT_EQ(Texts(l), "ki");
    // A separate object with equal text, found through SameAs. It sits on the stack, so it must
    // never be added to a list that frees its entries.
    TTextEntry probe("i");
    EXPECT_EQ(l.IndexOf(&probe), 1);
  }
  EXPECT_EQ(g_liveEntries, 0) << "the list frees its entries";
}

TEST(MRUItems, AnEntryAddedAgainOnlyMovesFirst) {
  TcxMRUItems l;
  auto* a = new TTextEntry("a");
  l.AddItem(a);
  l.AddItem(new TTextEntry("b"));
  // Before, the entry was freed while the list still held it.
  l.AddItem(a);
  EXPECT_EQ(Texts(l), "ab");
  // Compares pointers, not texts: the very same object has to be first, neither freed nor
  // replaced.
  EXPECT_EQ(l.Items(0), a);
  ReleaseObjectLink(nullptr);  // nothing to release
}

TEST(MRUItems, AnEntryClassWithoutItsOwnComparisonRaisesTheAbstractError) {
  TcxMRUItems l;
  // The list is still empty, so there is no entry to compare this one with.
  l.AddItem(new TcxMRUItem);
  TOwned<TcxMRUItem> other(new TcxMRUItem);
  // The probe is a different object, so the search has to ask for the comparison that the base
  // class lacks.
  EXPECT_THROW(l.IndexOf(other.get()), EAbstractError);
}

// ---------------------------------------------------------------------------------
// Functions

TEST(MemoryStreams, EqualWhenSizesAndBytesAreEqual) {
  TMemoryStream a, b;
  EXPECT_TRUE(MemoryStreamsEqual(&a, &b));
  a.Write("abc", 3);
  b.Write("abd", 3);
  EXPECT_FALSE(MemoryStreamsEqual(&a, &b));
  // Cuts b back to "ab"; the next write then makes it "abc", equal to a.
  b.SetSize(2);
  b.Write("c", 1);
  EXPECT_TRUE(MemoryStreamsEqual(&a, &b));
  // One more byte makes b 4 long against 3, so the sizes alone decide.
  b.Write("", 1);
  EXPECT_FALSE(MemoryStreamsEqual(&a, &b));
  TPoint p;
  // The first number is the return value, and both go into the point.
  EXPECT_EQ(MakeIntPair(3, 4, p), 3);
  EXPECT_EQ(p, TPoint(3, 4));
}

BRI_RESOURCESTRING(scxTestToday, "today")
BRI_RESOURCESTRING(scxTestNow, "now")

TEST(TranslatedResStrings, ThePlatformLoaderFirstThenTheReplacementLists) {
  // Has to run before the replacements are added, since the same record gives another text
  // afterwards.
  EXPECT_EQ(GetTranslatedResString(&scxTestToday), "today") << "no lists: the resource text unchanged";
  // A program's loader answers by identity; the library's lists replace by text.
  TResStringLoader previous = SetResStringLoader([](PResStringRec Rec, AnsiString& Text) {
    // Returning false declines the record, and its own text is used: scxTestToday still reaches
    // the lists as "today".
    if (std::strcmp(Rec->Identifier, "scxTestNow") != 0) return false;
    Text = "NOW";
    return true;
  });
  // The loader is shared state, so the previous one is put back however the test leaves this
  // scope.
  auto restore = Finally([&] { SetResStringLoader(previous); });
  AddResStringReplacement("today", "今天");
  // Keyed by the loader's answer "NOW", not by the resource text "now", so the translation below
  // appears only if the loader runs first and the lists work on its result.
  AddResStringReplacement("NOW", "现在");
  EXPECT_EQ(GetTranslatedResString(&scxTestToday), "今天");
  EXPECT_EQ(GetTranslatedResString(&scxTestNow), "现在");
  AnsiString r;
  // With no matching replacement, the source text itself is put into the result.
  ReplaceByTranslation("tomorrow", r);
  EXPECT_EQ(r, "tomorrow");
}

}  // namespace
