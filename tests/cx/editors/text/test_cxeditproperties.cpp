// Editor properties: alignment with its provider fallback, read-only resolution,
// update brackets, assignment, validation texts, and the edit buttons they hold.
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/text/editunits.h"

#include <gtest/gtest.h>

namespace {

// Properties that publish what the tests stream.
class TTestProperties : public TcxCustomEditProperties {
  BRI_CLASS(TTestProperties, TcxCustomEditProperties)
 public:
  explicit TTestProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}
  // Returned by CanValidate. While it is false, ValidateDisplayValue leaves the error text
  // untouched, so a test turns it on to see the default text.
  bool Validating = false;
  bool CanValidate() override { return Validating; }
  bool Revertable = false;

  // The writer sees just these three entries, so the streaming test finds Horz in the text through
  // Alignment. The default given for AutoSelect matches the value a new object has.
  static void Publish(TPublisher<TTestProperties>& p) {
    p.Object("Alignment", &TcxCustomEditProperties::Alignment);
    p.Prop("AutoSelect", &TcxCustomEditProperties::AutoSelect, &TcxCustomEditProperties::SetAutoSelect).Default(1);
    p.Object("Buttons", &TcxCustomEditProperties::Buttons);
  }
};

// Gives the properties an owning component. That supplies a root for streaming, a component that
// can be set designing or destroying, and a Properties() that really is a TTestProperties, which
// the cast in the alignment test relies on.
class TTestItem : public TcxEditRepositoryItem {
  BRI_CLASS(TTestItem, TcxEditRepositoryItem)
 public:
  explicit TTestItem(TComponent* AOwner) : TcxEditRepositoryItem(AOwner) {}
  TClass GetPropertiesClass() override { return TTestProperties::StaticClass(); }
};

// A provider with settable answers.
class TTestProvider : public TcxCustomEditDefaultValuesProvider {
  BRI_CLASS(TTestProvider, TcxCustomEditDefaultValuesProvider)
 public:
  explicit TTestProvider(TPersistent* AOwner = nullptr) : TcxCustomEditDefaultValuesProvider(AOwner) {}
  // Differs from the properties' own left default, so a right answer can only have come from the
  // provider. ReadOnly below is true for the same reason.
  TAlignment Alignment = taRightJustify;
  bool ReadOnly = true;
  // Consulted by CanModifyValue only while the properties have no ReadOnly of their own and the
  // provider is not read-only.
  bool Modify = true;
  TAlignment DefaultAlignment() override { return Alignment; }
  bool DefaultReadOnly() override { return ReadOnly; }
  bool CanModify() override { return Modify; }
};

class EditProperties : public TEditUnitsTest {
 protected:
  void SetUp() override {
    TEditUnitsTest::SetUp();
    // Made after the base SetUp and freed before the base TearDown, because properties enter
    // PropertiesList(), which does not exist before the units have started.
    props_.reset(new TTestProperties(nullptr));
    // Each notification must name the properties themselves as sender. Tests reset changes_ after
    // their preparations, so that they count only the calls under test.
    props_->OnPropertiesChanged = [this](TObject* Sender) {
      EXPECT_EQ(Sender, props_.get());
      ++changes_;
    };
  }
  void TearDown() override {
    props_.reset();
    TEditUnitsTest::TearDown();
  }
  TOwned<TTestProperties> props_;
  int changes_ = 0;
};

TEST_F(EditProperties, DefaultsAndTheirBaseAnswers) {
  EXPECT_TRUE(props_->AutoSelect());
  EXPECT_FALSE(props_->BeepOnError());
  EXPECT_EQ(props_->ClickKey(), 0x400D);
  EXPECT_EQ(props_->ClearKey(), 0);
  EXPECT_TRUE(props_->AllowInplacePost());
  EXPECT_TRUE(props_->UseLeftAlignmentOnEditing());
  EXPECT_FALSE(props_->ReadOnly());
  EXPECT_EQ(props_->Alignment()->Horz(), taLeftJustify);
  EXPECT_EQ(props_->Alignment()->Vert(), taTopJustify);
  EXPECT_EQ(props_->GetFeatureFlags(), 0);
  // The flag goes from 0 to 16 although the only button is hidden: the button's presence counts,
  // not its visibility.
  props_->Buttons()->Add()->SetVisible(false);
  EXPECT_EQ(props_->GetFeatureFlags(), 16) << "any button counts, shown or not";
  EXPECT_NE(PropertiesList()->IndexOf(props_.get()), -1);

  TTestProvider provider;
  // The qualified name bypasses virtual dispatch, so this checks the base class's answer even if
  // the test provider gains an override.
  EXPECT_EQ(provider.TcxCustomEditDefaultValuesProvider::DefaultBlobKind(), 3);
  EXPECT_EQ(provider.DefaultPrecision(), 15);
  EXPECT_EQ(provider.GetInstance(), &provider);
}

TEST_F(EditProperties, AlignmentFallsBackToTheProviderAndIsNotStoredThen) {
  TOwned<TTestItem> item(new TTestItem(nullptr));
  item->SetName("Item");
  auto* props = As<TTestProperties>(item->Properties());
  TTestProvider provider;
  props->SetDefaultValuesProvider(&provider);
  EXPECT_EQ(props->Alignment()->Horz(), taRightJustify);
  // Reading Horz resolves through the provider without marking the value as assigned. The mark
  // decides whether it is streamed, which is why the text has no Horz.
  EXPECT_FALSE(props->Alignment()->IsHorzAssigned());
  std::string text = WriteComponentToText(item.get());
  EXPECT_EQ(text.find("Horz"), std::string::npos) << text;

  // Written through the resolved copy, the value is the properties' own from now on.
  props->Alignment()->SetHorz(taCenter);
  // The provider now says left while the properties hold centre. Had SetHorz failed to mark the
  // value as assigned, Horz would follow the provider here.
  provider.Alignment = taLeftJustify;
  EXPECT_EQ(props->Alignment()->Horz(), taCenter);
  text = WriteComponentToText(item.get());
  EXPECT_NE(text.find("Horz = taCenter"), std::string::npos) << text;

  // The copy has no provider, so its centre alignment and its assigned mark can only come from the
  // text read.
  TOwned<TTestItem> copy(new TTestItem(nullptr));
  ReadComponentFromText(copy.get(), text, "item");
  EXPECT_EQ(copy->Properties()->Alignment()->Horz(), taCenter);
  EXPECT_TRUE(copy->Properties()->Alignment()->IsHorzAssigned());

  provider.Alignment = taRightJustify;
  // Drops the assigned mark and not just the value, so Horz resolves through the provider again.
  // The provider was set back to right first, to tell its answer from both centre and left.
  props->RestoreDefaults();
  EXPECT_EQ(props->Alignment()->Horz(), taRightJustify) << "the provider's again";
  props->SetDefaultValuesProvider(nullptr);
}

TEST_F(EditProperties, ReadOnlyResolution) {
  TTestProvider provider;
  props_->SetDefaultValuesProvider(&provider);
  EXPECT_TRUE(props_->ReadOnly()) << "the provider's answer";
  EXPECT_FALSE(props_->CanModifyValue());
  // Stores False and also marks ReadOnly as assigned. The mark is what makes the value win over
  // the provider's True.
  props_->SetReadOnly(false);
  EXPECT_TRUE(props_->AssignedValues()->ReadOnly());
  EXPECT_FALSE(props_->ReadOnly()) << "an explicit False overrides a read-only provider";
  // An assigned ReadOnly settles the question before the provider's CanModify is asked, so this
  // False has no effect yet.
  provider.Modify = false;
  EXPECT_TRUE(props_->CanModifyValue()) << "ReadOnly assigned False allows changes outright";

  // This clears the assigned mark, not the value: AssignedValues()->ReadOnly() tells whether
  // ReadOnly was set explicitly. Resolution returns to the provider, whose CanModify, still False,
  // now counts.
  props_->AssignedValues()->SetReadOnly(false);
  provider.ReadOnly = false;
  EXPECT_FALSE(props_->CanModifyValue()) << "the provider's CanModify decides";
  props_->SetDefaultValuesProvider(nullptr);
  EXPECT_TRUE(props_->CanModifyValue());
  props_->SetReadOnly(true);
  EXPECT_FALSE(props_->CanModifyValue());
}

TEST_F(EditProperties, ADestroyedProviderLeavesNoReference) {
  TOwned<TTestProperties> other(new TTestProperties(nullptr));
  {
    TOwned<TTestProvider> provider(new TTestProvider);
    props_->SetDefaultValuesProvider(provider.get());
    // Assign hands on the provider reference too, so two properties objects now point at one
    // provider and both must let go when it is destroyed.
    other->Assign(props_.get());
    // The getter returns the interface pointer, so the object is converted to that interface
    // before the addresses are compared.
    EXPECT_EQ(other->DefaultValuesProvider(), static_cast<IcxEditDefaultValuesProvider*>(provider.get()));
  }
  EXPECT_EQ(props_->DefaultValuesProvider(), nullptr);
  EXPECT_EQ(other->DefaultValuesProvider(), nullptr);
  EXPECT_FALSE(props_->ReadOnly());
}

TEST_F(EditProperties, AnUpdateBracketNotifiesOnce) {
  props_->BeginPersistentUpdate();
  props_->BeginPersistentUpdate();
  // The values keep changing: AutoSelect alternates and ends False at i = 9, the style runs
  // through 0, 1, 2. Together with the button, ReadOnly and alignment changes below, all of it
  // must shrink to one notification.
  for (int i = 0; i < 10; ++i) {
    props_->SetAutoSelect(i % 2 == 0);
    props_->SetButtonsViewStyle(static_cast<Byte>(i % 3));
  }
  props_->Buttons()->Add();
  props_->SetReadOnly(true);
  props_->Alignment()->SetVert(taVCenter);
  // Two brackets are open, so this end only brings the depth from 2 to 1. The next one closes the
  // outer bracket and notifies.
  props_->EndPersistentUpdate();
  EXPECT_EQ(changes_, 0) << "an inner bracket does not notify";
  props_->EndPersistentUpdate();
  EXPECT_EQ(changes_, 1);
  props_->EndPersistentUpdate();
  EXPECT_EQ(changes_, 1) << "an unbalanced end changes nothing";

  changes_ = 0;
  // A change made under the lock is dropped, not postponed: releasing the lock does not report it
  // afterwards.
  props_->SetChangeLock(true);
  props_->SetAutoSelect(!props_->AutoSelect());
  props_->SetChangeLock(false);
  EXPECT_EQ(changes_, 0);
  // No bracket is open here, so this is an unmatched end, followed by a proper pair that asks for
  // no notification.
  props_->EndPersistentUpdate(nullptr, false);
  props_->BeginPersistentUpdate();
  props_->EndPersistentUpdate(nullptr, false);
  EXPECT_EQ(changes_, 0) << "an end without notification stays silent";
}

TEST_F(EditProperties, SettersReportOnlyChanges) {
  // These three calls pass the values a new object already has, so nothing may be reported.
  props_->SetAutoSelect(true);
  props_->SetButtonsViewStyle(0);
  props_->SetUseLeftAlignmentOnEditing(true);
  EXPECT_EQ(changes_, 0);
  // ReadOnly already reads False, but it goes from unassigned to assigned. The second identical
  // call finds both value and mark in place and stays silent.
  props_->SetReadOnly(false);
  EXPECT_EQ(changes_, 1) << "marking ReadOnly assigned is a change";
  props_->SetReadOnly(false);
  EXPECT_EQ(changes_, 1);
  props_->Alignment()->SetHorz(taLeftJustify);
  EXPECT_EQ(changes_, 2) << "assigning the default is a change of the mark";
  // Clears the marks of ReadOnly and Horz together: the count goes from 2 to 3, not to 4.
  props_->RestoreDefaults();
  EXPECT_EQ(changes_, 3) << "one notification for all defaults";
  EXPECT_FALSE(props_->AssignedValues()->ReadOnly());
  EXPECT_FALSE(props_->Alignment()->IsHorzAssigned());
}

TEST_F(EditProperties, NoNotificationWhileTheOwningComponentGoes) {
  TOwned<TTestItem> item(new TTestItem(nullptr));
  int heard = 0;
  item->Properties()->OnPropertiesChanged = [&](TObject*) { ++heard; };
  item->Properties()->SetAutoSelect(false);
  EXPECT_EQ(heard, 1);
  // Called directly to put the component into its destroying state while the object is still
  // alive, so that a setter can be tried on its properties. TOwned frees the item later.
  item->Destroying();
  item->Properties()->SetAutoSelect(true);
  EXPECT_EQ(heard, 1);
}

TEST_F(EditProperties, AssignCopiesSettingsAndEventsOnce) {
  TOwned<TTestProperties> src(new TTestProperties(nullptr));
  TTestProvider provider;
  src->SetDefaultValuesProvider(&provider);
  src->SetAutoSelect(false);
  src->SetBeepOnError(true);
  src->SetClearKey(46);
  src->SetImmediatePost(true);
  src->SetAllowInplacePost(false);
  src->SetValidateOnEnter(true);
  // An explicit False against the target's explicit True below: the target can end up False only
  // if the assigned value is carried over.
  src->SetReadOnly(false);
  src->Buttons()->Add()->SetKind(bkEllipsis);
  src->Alignment()->SetVert(taBottomJustify);
  int clicks = 0;
  src->OnButtonClick = [&](TObject*, int) { ++clicks; };
  props_->SetReadOnly(true);
  // SetReadOnly above has already notified; the count restarts so that only Assign is measured.
  changes_ = 0;
  props_->Assign(src.get());
  EXPECT_EQ(changes_, 1);
  EXPECT_FALSE(props_->AutoSelect());
  EXPECT_TRUE(props_->BeepOnError());
  EXPECT_EQ(props_->ClearKey(), 46);
  EXPECT_TRUE(props_->ImmediatePost());
  EXPECT_FALSE(props_->AllowInplacePost());
  EXPECT_TRUE(props_->ValidateOnEnter());
  EXPECT_FALSE(props_->ReadOnly()) << "the source's explicit False";
  ASSERT_EQ(props_->Buttons()->Count(), 1);
  EXPECT_EQ(props_->Buttons()->Items(0)->Kind(), bkEllipsis);
  EXPECT_EQ(props_->Alignment()->Vert(), taBottomJustify);
  // The source never assigned Horz, only Vert, so right is its provider's answer.
  EXPECT_EQ(props_->Alignment()->Horz(), taRightJustify) << "the source's resolved alignment";
  props_->OnButtonClick(nullptr, 0);
  EXPECT_EQ(clicks, 1);

  // A source without an explicit ReadOnly leaves it unassigned.
  TOwned<TTestProperties> plain(new TTestProperties(nullptr));
  // The target still has ReadOnly assigned and a provider from the first Assign. Both must be
  // cleared, so copying only what the source has set would not do.
  props_->Assign(plain.get());
  EXPECT_FALSE(props_->AssignedValues()->ReadOnly());
  EXPECT_EQ(props_->DefaultValuesProvider(), nullptr);
}

TEST_F(EditProperties, ValidationGivesTheDefaultErrorText) {
  Variant v = "x";
  AnsiString text;
  bool error = false;
  // The text is passed in and out: it is left alone when the properties do not validate, filled
  // with the default when empty, and kept when a message is already there.
  props_->ValidateDisplayValue(v, text, nullptr, error);
  EXPECT_EQ(text, "") << "nothing unless the properties validate";
  props_->Validating = true;
  props_->ValidateDisplayValue(v, text, nullptr, error);
  EXPECT_EQ(text, "Invalid input value. Use escape key to abandon changes");
  text = "Too long";
  props_->ValidateDisplayValue(v, text, nullptr, error);
  EXPECT_EQ(text, "Too long");
  AddResStringReplacement("Invalid input value. Use escape key to abandon changes", "输入值无效");
  // The replacement outlives the test, so the guard maps the text back to itself on leaving the
  // scope, even if an assertion ends the test early.
  auto restore = Finally([] {
    AddResStringReplacement("Invalid input value. Use escape key to abandon changes",
                            "Invalid input value. Use escape key to abandon changes");
  });
  props_->GetDefaultErrorText(text);
  EXPECT_EQ(text, "输入值无效");
}

TEST_F(EditProperties, DisplayValuesCompareAfterPreparation) {
  // An integer and a float of equal value count as equal here, unlike in VariantsEqualAndSameType.
  EXPECT_TRUE(props_->AreDisplayValuesEqual(Variant(5), Variant(5.0)));
  EXPECT_FALSE(props_->AreDisplayValuesEqual(Variant("a"), Variant("b")));
  EXPECT_TRUE(props_->AreDisplayValuesEqual(Null(), Null()));
}

// ---------------------------------------------------------------------------------
// Edit buttons

TEST_F(EditProperties, ButtonsNotifyAndKeepOneDefault) {
  TcxEditButtons* buttons = props_->Buttons();
  TcxEditButton* a = buttons->Add();
  TcxEditButton* b = buttons->Add();
  EXPECT_FALSE(a->Default()) << "not designing: no automatic default";
  changes_ = 0;
  a->SetDefault(true);
  // The default moves from a to b. Clearing a is part of the same change, so the two calls give
  // two notifications, not three.
  b->SetDefault(true);
  EXPECT_FALSE(a->Default());
  EXPECT_TRUE(b->Default());
  EXPECT_EQ(changes_, 2);
  // The first ampersand marks the accelerator and goes, the doubled one becomes a single one, and
  // the last, with no character after it, becomes an underscore. This is the third notification
  // and the glyph's width the fourth.
  b->SetCaption("&Open && go&");
  EXPECT_EQ(b->ShownCaption(), "Open & go_");
  b->Glyph()->SetWidth(8);
  EXPECT_EQ(changes_, 4) << "a glyph change reaches the properties";
  EXPECT_EQ(buttons->VisibleCount(), 2);
  a->SetVisible(false);
  EXPECT_EQ(buttons->VisibleCount(), 1);

  TcxEditButton* c = buttons->Add();
  c->Assign(b);
  EXPECT_EQ(c->Caption(), "&Open && go&");
  EXPECT_EQ(c->ShownCaption(), "Open & go_");
  EXPECT_EQ(c->Glyph()->Width(), 8);
}

TEST_F(EditProperties, ANegativeButtonWidthCountsAsAutomatic) {
  // Before, a negative width was stored and every later width was ignored.
  TcxEditButton* b = props_->Buttons()->Add();
  // The negative value is stored as 0, the automatic width, and the following 20 is then accepted
  // as usual.
  b->SetWidth(-5);
  EXPECT_EQ(b->Width(), 0);
  b->SetWidth(20);
  EXPECT_EQ(b->Width(), 20);
}

TEST_F(EditProperties, TheFirstButtonDesignedBecomesDefault) {
  TOwned<TTestItem> item(new TTestItem(nullptr));
  // Must come before the buttons are added, since the default is given in Add. The second button
  // finds one already there and does not take it over.
  item->SetDesigning(true);
  TcxEditButton* first = item->Properties()->Buttons()->Add();
  TcxEditButton* second = item->Properties()->Buttons()->Add();
  EXPECT_TRUE(first->Default());
  EXPECT_FALSE(second->Default());
}

TEST(EditUtilsText, AcceleratorsRemoved) {
  // In "x&&&y" the first two ampersands form a pair and leave one, then the third is dropped as
  // the mark of y. A lone "&" is both first and last, and the rule for a trailing one applies.
  const std::pair<const char*, const char*> cases[] = {
      {"&File", "File"}, {"a&&b", "a&b"}, {"end&", "end_"}, {"&", "_"}, {"", ""}, {"&确定", "确定"}, {"x&&&y", "x&y"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(RemoveAccelChars(in), out) << in;
}

}  // namespace
