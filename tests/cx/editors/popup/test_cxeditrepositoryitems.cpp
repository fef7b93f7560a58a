// The repository items of the editor kinds and the registries that name the default
// editor of a value type or a dataset field.
#include "cx/editors/popup/cxEditDBRegisteredRepositoryItems.h"
#include "cx/editors/popup/cxEditDataRegisteredRepositoryItems.h"
#include "cx/editors/popup/cxEditRepositoryItems.h"
#include "platform/core/units.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/imglist.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds nothing to its parent. It gives the value type test a class that has no registration of its
// own while its parent has one, which tells a lookup by identity from a lookup by ancestry.
class TTestDerivedBooleanValueType : public TcxBooleanValueType {
  CX_VALUE_TYPE(TTestDerivedBooleanValueType, TcxBooleanValueType)
};

// Counts the announcements the registry makes, so that a test can tell a call that took effect
// from one that was ignored. The override does not call the inherited method; the count is all
// that happens.
class TCountingRegistry : public TcxEditRegisteredRepositoryItems {
  BRI_CLASS(TCountingRegistry, TcxEditRegisteredRepositoryItems)
 public:
  void Changed() override { ++changes; }
  int changes = 0;
};

// Starts the registered units around each test and gives it one owner for the components it
// creates. TearDown runs in the reverse order of SetUp: the owner and its items go first, while
// the units are still started, and the headless base goes last.
class EditRepositoryItems : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
    owner = new TComponent(nullptr);
  }
  void TearDown() override {
    FreeAndNil(owner);
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
  // Makes an item for tests that care which object is found and not what kind it is. The owner
  // frees it in TearDown, unless the test has freed it before.
  TcxEditRepositoryItem* NewItem() { return new TcxEditRepositoryTextItem(owner); }
  // Answers the text "nil" for a missing item, so that a failed lookup shows up as a readable
  // mismatch and not as a call through null.
  static AnsiString ClassOf(TcxEditRepositoryItem* AItem) { return AItem ? AItem->ClassName() : AnsiString("nil"); }

  TComponent* owner = nullptr;
};

// Looks up each value type in the shared data registry. Types without an editor kind of their own,
// and no type at all, get the text item. The class name is compared because several types share a
// kind; the checks after the loop then make sure that a shared kind does not mean a shared item.
TEST_F(EditRepositoryItems, EachValueTypeGetsItsDefaultEditor) {
  struct Case {
    TcxValueTypeClass type;
    const char* item;
  } cases[] = {
      {TcxBooleanValueType::Class(), "TcxEditRepositoryCheckBoxItem"},
      {TcxCurrencyValueType::Class(), "TcxEditRepositoryCurrencyItem"},
      {TcxDateTimeValueType::Class(), "TcxEditRepositoryDateItem"},
      {TcxFMTBcdValueType::Class(), "TcxEditRepositoryCurrencyItem"},
      {TcxSQLTimeStampValueType::Class(), "TcxEditRepositoryDateItem"},
      {TcxStringValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxWideStringValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxSmallintValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxIntegerValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxWordValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxFloatValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxLargeIntValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxVariantValueType::Class(), "TcxEditRepositoryTextItem"},
      {TcxObjectValueType::Class(), "TcxEditRepositoryTextItem"},
      {nullptr, "TcxEditRepositoryTextItem"},
      // Keys match by identity, never by ancestry.
      {TTestDerivedBooleanValueType::Class(), "TcxEditRepositoryTextItem"},
  };
  TcxEditDataRegisteredRepositoryItems* registry = GetEditDataRegisteredRepositoryItems();
  for (const Case& c : cases) {
    TcxEditRepositoryItem* item = registry->GetItemByValueType(c.type);
    EXPECT_EQ(ClassOf(item), c.item) << (c.type ? c.type->ShortName() : AnsiString("no type"));
    // The check above does not stop the test when the item is missing, so the repository is asked
    // for only when there is an item.
    if (item) {
      EXPECT_EQ(item->Repository(), GetDefaultEditRepository());
    }
  }
  // Six items, each its own instance.
  EXPECT_NE(registry->GetItemByValueType(TcxCurrencyValueType::Class()),
            registry->GetItemByValueType(TcxFMTBcdValueType::Class()));
  // Both are date items, so the class names in the table cannot tell them apart; only the pointers
  // can.
  EXPECT_NE(registry->GetItemByValueType(TcxDateTimeValueType::Class()),
            registry->GetItemByValueType(TcxSQLTimeStampValueType::Class()));
}

TEST_F(EditRepositoryItems, EachFieldTypeGetsItsDefaultEditor) {
  const char* mask = "TcxEditRepositoryMaskItem";
  const char* blob = "TcxEditRepositoryBlobItem";
  const char* date = "TcxEditRepositoryDateItem";
  // Indexed by the numeric value of TFieldType, so the position of a row is its meaning and rows
  // must not be moved. For example rows[5] is the check box and rows[9] to rows[11] are date, time
  // and date. A field type added after ftFMTBcd needs a larger array and a row at the end; a row
  // left out would become a null pointer.
  const char* rows[ftFMTBcd + 1] = {mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    "TcxEditRepositoryCheckBoxItem",
                                    mask,
                                    mask,
                                    mask,
                                    date,
                                    "TcxEditRepositoryTimeItem",
                                    date,
                                    blob,
                                    blob,
                                    mask,
                                    blob,
                                    "TcxEditRepositoryMemoItem",
                                    "TcxEditRepositoryImageItem",
                                    blob,
                                    blob,
                                    blob,
                                    blob,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    mask,
                                    date,
                                    mask};
  TcxEditDBRegisteredRepositoryItems* registry = GetEditDBRegisteredRepositoryItems();
  // Runs over the whole enumeration, including ftUnknown, so that a type without an editor of its
  // own is also checked to get the default item.
  for (int t = ftUnknown; t <= ftFMTBcd; ++t) {
    // An editor kind not in the library yet leaves its row to the default item.
    const AnsiString expected = GetClass(rows[t]) ? AnsiString(rows[t]) : AnsiString(mask);
    EXPECT_EQ(ClassOf(registry->GetItemByFieldType(static_cast<TFieldType>(t))), expected) << "field type " << t;
  }
  // The currency item comes from a separate list and not from the rows by field type: the lookup
  // by ftCurrency answers the mask item, as its row says.
  EXPECT_EQ(ClassOf(registry->GetCurrencyItem()), "TcxEditRepositoryCurrencyItem");
  // The date rows are three separate items.
  EXPECT_NE(registry->GetItemByFieldType(ftDate), registry->GetItemByFieldType(ftDateTime));
}

// GetItemByField tries three things in turn: whether the field is a lookup, whether it holds
// currency, and last its data type. No dataset is needed; the fields are created alone and belong
// to the fixture's owner. A null field gets the default item.
TEST_F(EditRepositoryItems, FieldsAskLookupThenCurrencyThenTheirType) {
  TcxEditDBRegisteredRepositoryItems* registry = GetEditDBRegisteredRepositoryItems();
  auto* currency = new TCurrencyField(owner);
  auto* bcd = new TBCDField(owner);
  auto* bcdCurrency = new TBCDField(owner);
  // Two fields of the same class that differ in this flag alone: bcd gets the default item and
  // bcdCurrency the currency item, so the flag decides and not the class.
  bcdCurrency->SetCurrency(true);
  auto* floatCurrency = new TFloatField(owner);
  floatCurrency->SetCurrency(true);
  auto* lookupBoolean = new TBooleanField(owner);
  // A boolean field has a row of its own, so this one could be answered in two ways. It has to
  // come back as the lookup item.
  lookupBoolean->SetFieldKind(fkLookup);
  struct Case {
    TField* field;
    TcxEditRepositoryItem* item;
  } cases[] = {
      {nullptr, registry->GetDefaultItem()},
      {currency, registry->GetCurrencyItem()},  // ftCurrency's own row is empty
      {bcd, registry->GetDefaultItem()},
      {bcdCurrency, registry->GetCurrencyItem()},
      {floatCurrency, registry->GetCurrencyItem()},
      {new TFloatField(owner), registry->GetDefaultItem()},
      {new TIntegerField(owner), registry->GetDefaultItem()},
      {new TStringField(owner), registry->GetDefaultItem()},
      {new TBooleanField(owner), registry->GetItemByFieldType(ftBoolean)},
      {new TDateTimeField(owner), registry->GetItemByFieldType(ftDateTime)},
      {new TMemoField(owner), registry->GetItemByFieldType(ftMemo)},
      // The lookup test comes before the field type.
      {lookupBoolean, registry->GetLookupItem()},
  };
  // Items are compared by pointer, because two entries can hold different items of the same class
  // and a class name would hide a wrong choice.
  for (const Case& c : cases)
    EXPECT_EQ(registry->GetItemByField(c.field), c.item) << (c.field ? c.field->ClassName() : AnsiString("nil"));
  EXPECT_EQ(ClassOf(registry->GetDefaultItem()), "TcxEditRepositoryMaskItem");
  // Shows that the two answers for a boolean field differ. If both were the same item, the
  // lookupBoolean row above would pass whatever the order of the tests.
  EXPECT_NE(registry->GetItemByField(new TBooleanField(owner)), registry->GetLookupItem());
}

// Follows one registry through its whole life: order, duplicates, a missing item, the default
// entry, removals and change announcements. The steps build on each other, so the counts further
// down depend on the calls above them. The registry is released through Free by its deleter at the
// end of the body, before TearDown frees the items that are left.
TEST_F(EditRepositoryItems, EntriesKeepKeyThenPriorityOrder) {
  std::unique_ptr<TCountingRegistry, void (*)(TCountingRegistry*)> registry(new TCountingRegistry,
                                                                            [](TCountingRegistry* r) { r->Free(); });
  TcxEditRepositoryItem* low = NewItem();
  TcxEditRepositoryItem* high = NewItem();
  // Registered with the lower priority first, so that finding high at index 0 proves sorting and
  // not the order of arrival.
  registry->RegisterItem(7, -1, low);
  registry->RegisterItem(7, 5, high);
  ASSERT_EQ(registry->TypedEntries().size(), 2u);
  EXPECT_EQ(registry->TypedEntries()[0].Item, high);
  // A key with several entries answers the one with the highest priority, here 5 before -1.
  EXPECT_EQ(registry->GetItem(7), high);
  // The first registration of a pair stays and the newcomer is not listened to.
  TcxEditRepositoryItem* late = NewItem();
  registry->RegisterItem(7, 5, late);
  EXPECT_EQ(registry->TypedEntries()[0].Item, high);
  EXPECT_EQ(late->ListenerCount(), 0);
  // Two registrations took effect and were announced. The ignored duplicate must not be announced,
  // or the count would be 3.
  EXPECT_EQ(registry->changes, 2);

  // Before, registering no item crashed on listening to it; now nothing is registered.
  registry->RegisterItem(9, -1, nullptr);
  EXPECT_EQ(registry->TypedEntries().size(), 2u);

  // No default entry: an unknown key, key 0 and the default all answer nil.
  EXPECT_EQ(registry->GetItem(8), nullptr);
  // The default entry answers for keys that have no entry of their own. It lives apart from the
  // typed entries, so low is now held twice: as default and under key 7 with priority -1.
  registry->RegisterDefaultItem(-1, low);
  EXPECT_EQ(registry->GetItem(8), low);
  EXPECT_EQ(registry->GetItem(0), low);
  registry->UnregisterDefaultItem(-1);
  EXPECT_EQ(registry->GetItem(8), nullptr);
  // Removing the default leaves the typed entries alone.
  EXPECT_EQ(registry->GetItem(7), high);

  // Unregistering what is not there changes nothing.
  const int changes = registry->changes;
  // Three ways to miss: a known key with an unknown priority, an unknown key, and a default that
  // was already removed above. None may be announced.
  registry->UnregisterItem(7, 3);
  registry->UnregisterItem(9, -1);
  registry->UnregisterDefaultItem(-1);
  EXPECT_EQ(registry->changes, changes);
  EXPECT_EQ(registry->TypedEntries().size(), 2u);

  // A change of an item's settings reaches the registry.
  registry->UnregisterItem(7, 5);
  // This was the one entry that held high, so the registry has to stop listening to it.
  EXPECT_EQ(high->ListenerCount(), 0);
  // Taken after the removal above, so that the difference counts nothing but the change of the
  // settings.
  const int before = registry->changes;
  // low is still held under key 7 with priority -1, although its default entry is gone. One change
  // of its properties must arrive as one announcement, not as one for each registration it has
  // had.
  static_cast<TcxEditRepositoryTextItem*>(low)->Properties()->Changed();
  EXPECT_EQ(registry->changes, before + 1);
}

// Uses the ends of the range, where a subtraction cannot give the order. INTPTR_MAX minus -1 does
// not fit and would wrap to a negative number, which makes the largest key look smaller than -1.
// Comparing the values directly has no such case.
TEST_F(EditRepositoryItems, KeysAndPrioritiesFarApartAreAllFound) {
  // Before, keys and priorities were subtracted: far apart, the difference overflowed
  // and the search went the wrong way, so registered entries were not found.
  std::unique_ptr<TcxEditRegisteredRepositoryItems, void (*)(TcxEditRegisteredRepositoryItems*)> registry(
      new TcxEditRegisteredRepositoryItems, [](TcxEditRegisteredRepositoryItems* r) { r->Free(); });
  // Given out of order, with neighbours such as INTPTR_MAX and INTPTR_MAX - 1, and with the ends
  // of the 32-bit range to catch a key cut down to an int. The keys must differ from each other,
  // since a repeated pair is ignored and the size check below would fail.
  const NativeInt keys[] = {INTPTR_MAX, 1, INTPTR_MIN, -1, INTPTR_MAX - 1, 0x7fffffff, -0x7fffffff - 1};
  const int priorities[] = {INT_MIN, -1, 5, INT_MAX - 1};
  for (NativeInt k : keys)
    for (int p : priorities) registry->RegisterItem(k, p, NewItem());
  // A reference and not a copy: the last check of the test reads the same list after the removals.
  const auto& entries = registry->TypedEntries();
  // 7 keys with 4 priorities each make 28 entries; a smaller number means that a pair was taken
  // for a duplicate.
  ASSERT_EQ(entries.size(), std::size(keys) * std::size(priorities));
  // Keys fall, and within one key the priorities fall. Both comparisons are strict, so two equal
  // pairs would fail as well.
  for (size_t i = 1; i < entries.size(); ++i)
    EXPECT_TRUE(entries[i - 1].Key > entries[i].Key ||
                (entries[i - 1].Key == entries[i].Key && entries[i - 1].Priority > entries[i].Priority));
  // The list shrinks by four entries with each pass, so the search is tried at many sizes. With no
  // default entry registered, a key whose entries are gone has to answer null.
  for (NativeInt k : keys) {
    TcxEditRepositoryItem* item = registry->GetItem(k);
    ASSERT_NE(item, nullptr) << k;
    for (int p : priorities) registry->UnregisterItem(k, p);
    EXPECT_EQ(registry->GetItem(k), nullptr) << k;
  }
  EXPECT_TRUE(entries.empty());
}

// One item is put into five lists of two registries and then freed once; every lookup checked
// afterwards has to fall back to the built-in item. The registries are shared and outlive the
// item, so an entry left behind would point at freed memory.
TEST_F(EditRepositoryItems, AnItemThatGoesLeavesEveryListOfEveryRegistry) {
  TcxEditDBRegisteredRepositoryItems* db = GetEditDBRegisteredRepositoryItems();
  TcxEditDataRegisteredRepositoryItems* data = GetEditDataRegisteredRepositoryItems();
  TcxEditRepositoryItem* item = NewItem();
  db->RegisterDefaultItem(7, item);
  db->RegisterItemByFieldType(ftString, 7, item);
  db->RegisterCurrencyItem(7, item);
  db->RegisterLookupItem(7, item);
  data->RegisterItemByValueType(TcxStringValueType::Class(), 7, item);
  // The item has to win over the built-in one first. If it did not, the checks after Free would
  // pass without having tested anything.
  ASSERT_EQ(db->GetItemByFieldType(ftString), item);
  ASSERT_EQ(data->GetItemByValueType(TcxStringValueType::Class()), item);
  item->Free();
  EXPECT_EQ(ClassOf(db->GetItemByFieldType(ftString)), "TcxEditRepositoryMaskItem");
  EXPECT_EQ(ClassOf(db->GetCurrencyItem()), "TcxEditRepositoryCurrencyItem");
  EXPECT_EQ(ClassOf(db->GetDefaultItem()), "TcxEditRepositoryMaskItem");
  EXPECT_EQ(ClassOf(data->GetItemByValueType(TcxStringValueType::Class())), "TcxEditRepositoryTextItem");
  // The lookups above see just the best entry of a key. Walking the lists also finds a stale entry
  // that is hidden behind another one.
  for (const auto& e : db->DefaultEntries()) EXPECT_NE(e.Item, item);
  for (const auto& e : db->TypedEntries()) EXPECT_NE(e.Item, item);
}

TEST_F(EditRepositoryItems, AnItemStillRegisteredElsewhereIsStillHeard) {
  // Before, dropping one entry of an item stopped listening to it although another
  // entry held it: once the item was freed, that entry pointed at freed memory.
  std::unique_ptr<TcxEditRegisteredRepositoryItems, void (*)(TcxEditRegisteredRepositoryItems*)> registry(
      new TcxEditRegisteredRepositoryItems, [](TcxEditRegisteredRepositoryItems* r) { r->Free(); });
  // One item under two keys. The registry listens to it once, however many entries hold it, and
  // has to go on listening until the last of them is gone.
  TcxEditRepositoryItem* item = NewItem();
  registry->RegisterItem(1, -1, item);
  registry->RegisterItem(2, -1, item);
  registry->UnregisterItem(1, -1);
  // Two registrations and one removal leave exactly one listener. Zero would mean that the
  // registry went deaf, two that it had subscribed once per entry.
  EXPECT_EQ(item->ListenerCount(), 1);
  item->Free();
  // Freeing the item has to remove the entry under key 2, which no call has unregistered.
  EXPECT_TRUE(registry->TypedEntries().empty());
}

// Looks the key up again when its item goes, as an editor showing the item does.
class TLookingAgainListener : public TObject, public IcxRepositoryItemListener {
  BRI_CLASS(TLookingAgainListener, TObject)
 public:
  // Keeps a plain pointer, so the registry has to outlive the listener. The test below declares
  // the registry first, and locals are destroyed in reverse order.
  TLookingAgainListener(TcxEditRegisteredRepositoryItems* ARegistry) : registry(ARegistry) {}
  // Key 3 is fixed here and has to match the key the test registers its items under.
  void ItemRemoved(TcxEditRepositoryItem* /*Sender*/) override { found = registry->GetItem(3); }
  void PropertiesChanged(TcxEditRepositoryItem* /*Sender*/) override {}
  TcxEditRegisteredRepositoryItems* registry;
  TcxEditRepositoryItem* found = nullptr;
};

// The lookup happens inside Free, while the item is still on its way out. The registry must
// already pass over that item then and answer with the next best: the entry of lower priority, and
// after that the default.
TEST_F(EditRepositoryItems, ALookupWhileAnItemGoesAnswersAnotherItem) {
  // Before, a listener told before the registry got the item that was being freed.
  std::unique_ptr<TcxEditRegisteredRepositoryItems, void (*)(TcxEditRegisteredRepositoryItems*)> registry(
      new TcxEditRegisteredRepositoryItems, [](TcxEditRegisteredRepositoryItems* r) { r->Free(); });
  TcxEditRepositoryItem* fallback = NewItem();
  TcxEditRepositoryItem* going = NewItem();
  TcxEditRepositoryItem* byDefault = NewItem();
  registry->RegisterDefaultItem(-1, byDefault);
  registry->RegisterItem(3, 5, going);
  registry->RegisterItem(3, -1, fallback);
  TLookingAgainListener listener(registry.get());
  // The listener lives on the stack, so the item it listens to has to be freed before the test
  // ends, as the next line does.
  going->AddListener(&listener);
  going->Free();
  EXPECT_EQ(listener.found, fallback);

  // The same for the default entry.
  TLookingAgainListener other(registry.get());
  // With the fallback gone, key 3 has nothing but the default entry to answer with. Once that item
  // is being freed as well, the lookup has to give null and not the dying item.
  registry->UnregisterItem(3, -1);
  byDefault->AddListener(&other);
  byDefault->Free();
  EXPECT_EQ(other.found, nullptr);
}

// Checks for each item class that the class can be found by name, that its published Properties
// has the declared type, and that a real item agrees with the declaration. The second part covers
// what setting the properties does.
TEST_F(EditRepositoryItems, ItemsPublishTheirEditorsProperties) {
  struct Case {
    TClass item;
    TClass properties;
  } cases[] = {
      {TcxEditRepositoryTextItem::StaticClass(), TcxTextEditProperties::StaticClass()},
      {TcxEditRepositoryButtonItem::StaticClass(), TcxButtonEditProperties::StaticClass()},
      {TcxEditRepositoryComboBoxItem::StaticClass(), TcxComboBoxProperties::StaticClass()},
      {TcxEditRepositoryMaskItem::StaticClass(), TcxMaskEditProperties::StaticClass()},
      {TcxEditRepositoryPopupItem::StaticClass(), TcxPopupEditProperties::StaticClass()},
      {TcxEditRepositoryCalcItem::StaticClass(), TcxCalcEditProperties::StaticClass()},
      {TcxEditRepositoryDateItem::StaticClass(), TcxDateEditProperties::StaticClass()},
      {TcxEditRepositoryCurrencyItem::StaticClass(), TcxCurrencyEditProperties::StaticClass()},
      {TcxEditRepositorySpinItem::StaticClass(), TcxSpinEditProperties::StaticClass()},
      {TcxEditRepositoryMemoItem::StaticClass(), TcxMemoProperties::StaticClass()},
      {TcxEditRepositoryCheckBoxItem::StaticClass(), TcxCheckBoxProperties::StaticClass()},
      {TcxEditRepositoryTimeItem::StaticClass(), TcxTimeEditProperties::StaticClass()},
      {TcxEditRepositoryImageItem::StaticClass(), TcxImageProperties::StaticClass()},
      {TcxEditRepositoryImageComboBoxItem::StaticClass(), TcxImageComboBoxProperties::StaticClass()},
      {TcxEditRepositoryBlobItem::StaticClass(), TcxBlobEditProperties::StaticClass()},
      {TcxEditRepositoryMRUItem::StaticClass(), TcxMRUEditProperties::StaticClass()},
      {TcxEditRepositoryHyperLinkItem::StaticClass(), TcxHyperLinkEditProperties::StaticClass()},
      {TcxEditRepositoryRadioGroupItem::StaticClass(), TcxRadioGroupProperties::StaticClass()},
  };
  for (const Case& c : cases) {
    // Streamed forms find the class by name among the controls' classes.
    EXPECT_EQ(GetClass(c.item->ClassName()), c.item);
    EXPECT_EQ(ClassGroupOf(c.item), ClassGroupOf(TControl::StaticClass()));
    // Read from the published property information, which is what streaming goes by; a null answer
    // would mean that the class does not publish Properties.
    const TPropInfo* info = GetPropInfo(c.item, "Properties");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PropClass, c.properties) << c.item->ClassName();
    auto* item = As<TcxEditRepositoryItem>(c.item->NewInstance(owner));
    EXPECT_EQ(item->Properties()->ClassType(), c.properties);
    // Reading through the property information and calling the accessor must reach the same
    // object, or a streamed form would fill in settings that the item does not use.
    EXPECT_EQ(info->Get(item).Obj, item->Properties());
  }
  EXPECT_EQ(ClassGroupOf(TcxEditRepository::StaticClass()), ClassGroupOf(TControl::StaticClass()));

  // Setting the properties copies settings; the item keeps its own object.
  auto* item = new TcxEditRepositoryMaskItem(owner);
  TcxMaskEditProperties* own = item->Properties();
  // Has no owner, so the test frees it itself at the end.
  auto* source = new TcxMaskEditProperties(nullptr);
  source->SetEditMask("000");
  item->SetProperties(source);
  // The same pointer as before the call. An item that took over the source instead would be left
  // with a freed object after the Free below.
  EXPECT_EQ(item->Properties(), own);
  EXPECT_EQ(own->EditMask(), "000");
  source->Free();
}

// The item names two image lists that it does not own. Freeing one must clear that reference and
// leave the other, or the item would keep a pointer to freed memory.
TEST_F(EditRepositoryItems, AnImageComboBoxItemLetsGoOfAFreedImageList) {
  auto* item = new TcxEditRepositoryImageComboBoxItem(owner);
  auto* small = new TImageList(owner);
  auto* large = new TImageList(owner);
  item->Properties()->SetImages(small);
  item->Properties()->SetLargeImages(large);
  small->Free();
  EXPECT_EQ(item->Properties()->Images(), nullptr);
  EXPECT_EQ(item->Properties()->LargeImages(), large);
  // Told directly, the item drops the list it names and keeps the other.
  auto* again = new TImageList(owner);
  item->Properties()->SetImages(again);
  // The large list is still alive here, so it is the removal notice itself that clears the
  // reference.
  item->Notification(large, opRemove);
  EXPECT_EQ(item->Properties()->LargeImages(), nullptr);
  EXPECT_EQ(item->Properties()->Images(), again);
  // An insert notice about a list the item already names must not be taken for a removal.
  item->Notification(again, opInsert);
  EXPECT_EQ(item->Properties()->Images(), again);
}

}  // namespace
