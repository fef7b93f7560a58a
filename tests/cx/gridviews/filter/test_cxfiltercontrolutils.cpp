// The builder's operator vocabulary, the helpers' operator sets, the registry of helpers
// and the validation of entered values.
#include "cx/gridviews/filter/cxFilterControlUtils.h"

#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxMRUEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

namespace {

// Checks the filter builder's operator tables and the helper classes that stand between an item's
// editor properties and the editor in which its filter value is entered. A helper is found from a
// properties class through the controller; it then names the editor class, prepares the editor's
// properties, and writes and reads the value. Operator sets are bit masks with one bit per
// operator code. Tests that look up helpers or create editors and properties use this fixture,
// because the controller exists only while the registered units are started. The tables and the
// value validation need no units and run as plain tests.
struct FilterUnits : testsupport::THeadlessTest {
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
  }
  void TearDown() override {
    // Reverse of SetUp: the units finish while the headless environment they were started in still
    // stands.
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
};

// Goes from operator code to caption and kind, then from kind back to code. The later checks cover
// what the table cannot show: codes out of range, the null flag, and the captions of the group
// operators.
TEST(FilterControlOperators, CaptionsKindsAndTheWayBack) {
  struct Case {
    int op;
    const char* caption;
    FilterOperatorKind kind;
  };
  const Case cases[] = {{1, "等于", foEqual},         {2, "不等于", foNotEqual},
                        {3, "小于", foLess},          {6, "大于等于", foGreaterEqual},
                        {7, "相似", foLike},          {8, "不相似", foNotLike},
                        {9, "为空", foEqual},         {10, "不为空", foNotEqual},
                        {11, "在...之间", foBetween}, {12, "不在...之间", foNotBetween},
                        {13, "包含", foInList},       {14, "不包含", foNotInList},
                        {15, "昨天", foYesterday},    {16, "今天", foToday},
                        {20, "前一年", foLastYear},   {23, "本年", foThisYear},
                        {26, "下一年", foNextYear}};
  for (const Case& c : cases) {
    AnsiString s;
    GetFilterControlOperatorText(c.op, s);
    EXPECT_EQ(s, c.caption) << c.op;
    EXPECT_EQ(FilterControlOperatorToKind(c.op), c.kind) << c.op;
    // Codes 9 and 10 share the kinds foEqual and foNotEqual with 1 and 2. With the flag false the
    // way back gives 1 and 2, so the blank operators cannot make the round trip here.
    if (c.op != 9 && c.op != 10) {
      EXPECT_EQ(FilterOperatorKindToControlOperator(c.kind, false), c.op) << c.op;
    }
  }
  // The string starts filled, so the check fails if an unknown code leaves the argument untouched
  // instead of emptying it.
  AnsiString s = "x";
  GetFilterControlOperatorText(0, s);
  EXPECT_EQ(s, "");
  // The codes end at 26, so 27 is the first one past the end.
  GetFilterControlOperatorText(27, s);
  EXPECT_EQ(s, "");
  // 128 + 7 is 135; its low seven bits are 7, the code of the first pattern operator.
  GetFilterControlOperatorText(128 + 7, s);
  EXPECT_EQ(s, "相似") << "only the low seven bits count";
  // Code 0 has no caption but still maps to a kind, so a caller cannot tell from the kind that no
  // operator was set.
  EXPECT_EQ(FilterControlOperatorToKind(0), foEqual);

  // The second argument says that the value is null. It turns equal and not equal into the blank
  // operators and leaves foBetween alone, while foNull and foNotNull mean blanks even when it is
  // false.
  EXPECT_EQ(FilterOperatorKindToControlOperator(foNotEqual, true), fcoNonBlanks);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foEqual, true), fcoBlanks);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foNotEqual, false), fcoNotEqual);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foBetween, true), fcoBetween);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foNull, false), fcoBlanks);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foNotNull, false), fcoNonBlanks);

  const char* groups[] = {"并且", "或者", "非并且", "非或者", ""};
  // Index 4 is one past the four group operators. The string still holds the caption of index 3 at
  // that point, so the empty result shows that it was cleared.
  for (int k = 0; k < 5; ++k) {
    GetFilterBoolOperatorText(k, s);
    EXPECT_EQ(s, groups[k]);
  }
}

// Builds an operator set in which code n is bit n: Ops({1, 2, 9, 10}) is 2 + 4 + 512 + 1024 =
// 1542. The highest code, 26, fits in the 32 bits of the unsigned 1 that is shifted.
TcxFilterControlOperators Ops(std::initializer_list<int> AOps) {
  TcxFilterControlOperators r = 0;
  for (int op : AOps) r |= 1u << op;
  return r;
}

// The set depends on helper, value type and the extended flag together. A text helper adds the
// patterns 7 and 8 only for the string type and the codes 11 to 14 only when extended; the memo,
// check box and lookup helpers stay with their short lists although extended is true.
TEST(FilterEditHelpers, OperatorsOfferedPerEditorKind) {
  TcxValueTypeClass str = TcxStringValueType::Class(), num = TcxIntegerValueType::Class();
  const TcxFilterControlOperators compare = Ops({1, 2, 3, 4, 5, 6, 9, 10}), ranges = Ops({11, 12, 13, 14});
  TcxFilterControlOperators dates = 0;
  // The relative date operators are the unbroken run 15 to 26, twelve bits, expected only of the
  // date helper when extended.
  for (int op = 15; op <= 26; ++op) dates |= 1u << op;
  struct Case {
    TcxCustomFilterEditHelperClass helper;
    TcxValueTypeClass type;
    bool extended;
    TcxFilterControlOperators expected;
  };
  // Sets are compared whole, so an operator offered too many fails just like a missing one. The
  // image combo box gets the list operators 13 and 14 but not the ranges 11 and 12.
  const Case cases[] = {
      {TcxFilterTextEditHelper::Class(), str, false, compare | Ops({7, 8})},
      {TcxFilterTextEditHelper::Class(), num, false, compare},
      {TcxFilterTextEditHelper::Class(), nullptr, true, compare | ranges},
      {TcxFilterMRUEditHelper::Class(), str, true, compare | Ops({7, 8}) | ranges},
      {TcxFilterMemoHelper::Class(), str, true, Ops({7, 8, 9, 10})},
      {TcxFilterCheckBoxHelper::Class(), str, true, Ops({1, 2, 9, 10})},
      {TcxFilterLookupComboBoxHelper::Class(), str, true, Ops({1, 2, 9, 10})},
      {TcxFilterSpinEditHelper::Class(), num, true, compare | ranges},
      {TcxFilterCurrencyEditHelper::Class(), num, false, compare},
      {TcxFilterDateEditHelper::Class(), num, false, compare},
      {TcxFilterDateEditHelper::Class(), num, true, compare | ranges | dates},
      {TcxFilterImageComboBoxHelper::Class(), str, true, Ops({1, 2, 9, 10, 13, 14})},
      {TcxFilterRadioGroupHelper::Class(), str, false, Ops({1, 2, 9, 10})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.helper->GetSupportedOperators(nullptr, c.type, c.extended), c.expected) << c.helper->ClassName();
  EXPECT_FALSE(OperatorInSet(TcxFilterMemoHelper::Class()->GetSupportedOperators(nullptr, str, true), fcoEqual))
      << "a memo never offers Equal";
}

TEST_F(FilterUnits, HelpersFollowTheParentOfThePropertiesClass) {
  TcxFilterEditsController* r = FilterEditsController();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetHelperClass(TcxTextEditProperties::StaticClass()), TcxFilterTextEditHelper::Class());
  EXPECT_EQ(r->GetHelperClass(TcxMemoProperties::StaticClass()), TcxFilterMemoHelper::Class());
  // Keyed by the parent: the memo's own parent class reaches the text helper.
  EXPECT_EQ(r->GetHelperClass(TcxCustomMemoProperties::StaticClass()), TcxFilterTextEditHelper::Class());
  EXPECT_EQ(r->GetHelperClass(TcxCheckBoxProperties::StaticClass()), TcxFilterCheckBoxHelper::Class());
  EXPECT_EQ(r->GetHelperClass(TcxCurrencyEditProperties::StaticClass()), TcxFilterCurrencyEditHelper::Class());
  EXPECT_EQ(r->GetHelperClass(TcxSpinEditProperties::StaticClass()), TcxFilterSpinEditHelper::Class());
  EXPECT_EQ(r->GetHelperClass(TcxTimeEditProperties::StaticClass()), TcxFilterTimeEditHelper::Class());
  // The time editor's own parent class is keyed by the spin editor's pair.
  EXPECT_EQ(r->GetHelperClass(TcxCustomTimeEditProperties::StaticClass()), TcxFilterSpinEditHelper::Class());
  // Without a fitting pair the answer is null, not a default helper, so callers have to expect it.
  // TObject is the case of a class that has no parent to look up.
  EXPECT_EQ(r->GetHelperClass(TcxCustomEditProperties::StaticClass()), nullptr);
  EXPECT_EQ(r->GetHelperClass(TObject::StaticClass()), nullptr);
  // Every editor kind on hand gets its own helper and its own value editor.
  struct Case {
    TClass properties;
    TcxCustomFilterEditHelperClass helper;
    // Class of the editor the value is entered in, which need not be the item's own kind: memo and
    // MRU items use a plain text editor, check boxes and radio groups a combo box.
    TClass edit;
  };
  const Case cases[] = {
      {TcxTextEditProperties::StaticClass(), TcxFilterTextEditHelper::Class(), TcxTextEdit::StaticClass()},
      {TcxMemoProperties::StaticClass(), TcxFilterMemoHelper::Class(), TcxTextEdit::StaticClass()},
      {TcxMaskEditProperties::StaticClass(), TcxFilterMaskEditHelper::Class(), TcxMaskEdit::StaticClass()},
      {TcxComboBoxProperties::StaticClass(), TcxFilterComboBoxHelper::Class(), TcxComboBox::StaticClass()},
      {TcxCheckBoxProperties::StaticClass(), TcxFilterCheckBoxHelper::Class(), TcxComboBox::StaticClass()},
      {TcxCalcEditProperties::StaticClass(), TcxFilterCalcEditHelper::Class(), TcxCalcEdit::StaticClass()},
      {TcxDateEditProperties::StaticClass(), TcxFilterDateEditHelper::Class(), TcxDateEdit::StaticClass()},
      {TcxCurrencyEditProperties::StaticClass(), TcxFilterCurrencyEditHelper::Class(), TcxCurrencyEdit::StaticClass()},
      {TcxSpinEditProperties::StaticClass(), TcxFilterSpinEditHelper::Class(), TcxSpinEdit::StaticClass()},
      {TcxTimeEditProperties::StaticClass(), TcxFilterTimeEditHelper::Class(), TcxTimeEdit::StaticClass()},
      {TcxImageComboBoxProperties::StaticClass(), TcxFilterImageComboBoxHelper::Class(),
       TcxImageComboBox::StaticClass()},
      {TcxRadioGroupProperties::StaticClass(), TcxFilterRadioGroupHelper::Class(), TcxComboBox::StaticClass()},
      {TcxHyperLinkEditProperties::StaticClass(), TcxFilterHyperLinkEditHelper::Class(),
       TcxHyperLinkEdit::StaticClass()},
      {TcxMRUEditProperties::StaticClass(), TcxFilterMRUEditHelper::Class(), TcxTextEdit::StaticClass()},
      {TcxLookupComboBoxProperties::StaticClass(), TcxFilterLookupComboBoxHelper::Class(),
       TcxLookupComboBox::StaticClass()},
      // An unregistered class below the mask editor's gets the mask helper.
      {TcxCustomComboBoxProperties::StaticClass(), TcxFilterMaskEditHelper::Class(), TcxMaskEdit::StaticClass()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r->GetHelperClass(c.properties), c.helper) << c.properties->Name;
    EXPECT_EQ(c.helper->GetFilterEditClass(), c.edit) << c.properties->Name;
  }
}

// A value written into a value list editor selects an entry; reading it back gives the
// value and text that entry stands for.
struct TChoiceCase {
  Variant written;
  // Entry expected to be selected, or -1 when no entry stands for the written value.
  int index;
  // Can differ from what was written: in the radio group 99 matches no item and reads back as the
  // default value -1.
  Variant read;
  AnsiString text;
};

// Runs its cases one after another on the same combo box, so a case expecting -1 also proves that
// the selection of the case before it was cleared.
void ExpectChoicesRoundTrip(TcxCustomFilterEditHelperClass AHelper, TcxComboBox* ACombo,
                            TcxCustomEditProperties* ASource, std::initializer_list<TChoiceCase> ACases) {
  for (const TChoiceCase& c : ACases) {
    AHelper->WriteFilterValue(ACombo, ASource, c.written);
    EXPECT_EQ(ACombo->ItemIndex(), c.index) << VarToStr(c.written);
    // Both results start with values that no case expects, so a read that leaves one of them
    // untouched is caught.
    Variant v = 1;
    AnsiString text = "x";
    AHelper->ReadFilterValue(ACombo, ASource, v, text);
    // Nullness is compared on its own because VarToStr gives an empty text for Null, which would
    // make Null and "" look alike. The values are then compared as texts, so 10 and "10" count as
    // equal.
    EXPECT_EQ(VarIsNull(v), VarIsNull(c.read)) << VarToStr(c.written);
    if (!VarIsNull(c.read)) {
      EXPECT_EQ(VarToStr(v), VarToStr(c.read)) << VarToStr(c.written);
    }
    EXPECT_EQ(text, c.text);
  }
}

// Stored values and display texts differ on purpose: the list shows the display texts, while
// reading must give back the stored value along with them.
TEST_F(FilterUnits, CheckBoxItemsAreChosenFromTheirTwoTexts) {
  TOwned<TcxCheckBoxProperties> source(new TcxCheckBoxProperties(nullptr));
  source->SetValueChecked("是");
  source->SetValueUnchecked("否");
  source->SetDisplayChecked(u"已婚");
  source->SetDisplayUnchecked(u"未婚");
  // The test owns the created editor. Being declared after the source it is destroyed first, while
  // the properties it was made from still exist.
  TOwned<TcxCustomEdit> edit(CreateFilterEdit(TcxFilterCheckBoxHelper::Class(), source.get()));
  auto* combo = dynamic_cast<TcxComboBox*>(edit.get());
  ASSERT_NE(combo, nullptr);
  // Stops the test here if the list is short, since the entries are read by index next.
  ASSERT_EQ(combo->Properties()->Items()->Count(), 2);
  EXPECT_EQ(combo->Properties()->Items()->Strings(0), "已婚") << "the checked text comes first";
  EXPECT_EQ(combo->Properties()->Items()->Strings(1), "未婚");
  EXPECT_EQ(combo->Properties()->DropDownListStyle(), lsFixedList);
  // With nothing selected a check box reads Null and an empty text, unlike the radio group, which
  // has a default value and caption.
  ExpectChoicesRoundTrip(TcxFilterCheckBoxHelper::Class(), combo, source.get(),
                         {{"是", 0, "是", "已婚"}, {"否", 1, "否", "未婚"}, {Null(), -1, Null(), ""}});
}

TEST_F(FilterUnits, RadioGroupItemsAreChosenByTheirCaptions) {
  TOwned<TcxRadioGroupProperties> source(new TcxRadioGroupProperties(nullptr));
  const char* captions[] = {"家人", "朋友", "同事"};
  for (int i = 0; i < 3; ++i) {
    TcxRadioGroupItem* item = source->Items()->Add();
    item->SetCaption(captions[i]);
    // The values 0, 10 and 20 differ from the indexes 0, 1 and 2, so a mix-up of the two shows:
    // writing 10 must select entry 1.
    item->SetValue(i * 10);
  }
  // Default value and caption are what a read gives when no item is selected, whether an unknown
  // value or Null was written.
  source->SetDefaultValue(-1);
  source->SetDefaultCaption(u"无");
  TOwned<TcxCustomEdit> edit(CreateFilterEdit(TcxFilterRadioGroupHelper::Class(), source.get()));
  auto* combo = dynamic_cast<TcxComboBox*>(edit.get());
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->Properties()->Items()->Count(), 3);
  EXPECT_EQ(combo->Properties()->Items()->Strings(2), "同事");
  EXPECT_EQ(combo->Properties()->DropDownListStyle(), lsFixedList);
  ExpectChoicesRoundTrip(TcxFilterRadioGroupHelper::Class(), combo, source.get(),
                         {{10, 1, 10, "朋友"}, {20, 2, 20, "同事"}, {99, -1, -1, "无"}, {Null(), -1, -1, "无"}});
  EXPECT_TRUE(TcxFilterRadioGroupHelper::Class()->ShowsValueText());
}

TEST_F(FilterUnits, ImageComboBoxItemsAreAFixedListWithDescriptions) {
  TOwned<TcxImageComboBoxProperties> source(new TcxImageComboBoxProperties(nullptr));
  // The source is set against the expected result, so the checks below pass only if the helper
  // overrides it.
  source->SetShowDescriptions(false);
  source->SetDropDownListStyle(lsEditList);
  TOwned<TcxCustomEdit> edit(CreateFilterEdit(TcxFilterImageComboBoxHelper::Class(), source.get()));
  auto* image = dynamic_cast<TcxImageComboBox*>(edit.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Properties()->DropDownListStyle(), lsFixedList);
  // The combo box preparation alone leaves this false, as the test of the prepared properties
  // shows, so the image helper has to set it after that step and not before.
  EXPECT_TRUE(image->Properties()->ImmediateDropDown());
  EXPECT_TRUE(image->Properties()->ShowDescriptions());
  EXPECT_EQ(image->Properties()->DropDownRows(), 7) << "the combo box preparation runs first";
}

TEST_F(FilterUnits, LookupValuesAreChosenFromAFixedSizeableList) {
  TOwned<TcxLookupComboBoxProperties> source(new TcxLookupComboBoxProperties(nullptr));
  // List style and incremental filtering start out opposite to what is expected, so merely copying
  // the source would fail.
  source->SetDropDownListStyle(lsEditList);
  source->SetIncrementalFiltering(false);
  TOwned<TcxCustomEdit> edit(CreateFilterEdit(TcxFilterLookupComboBoxHelper::Class(), source.get()));
  auto* lookup = dynamic_cast<TcxLookupComboBox*>(edit.get());
  ASSERT_NE(lookup, nullptr);
  auto* p = dynamic_cast<TcxLookupComboBoxProperties*>(lookup->ActiveProperties());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->DropDownListStyle(), lsFixedList);
  EXPECT_TRUE(p->DropDownAutoSize());
  EXPECT_TRUE(p->PopupSizeable());
  EXPECT_TRUE(p->IncrementalFiltering());
  EXPECT_FALSE(TcxFilterLookupComboBoxHelper::Class()->KeepsDefaultValuesProvider(source.get()))
      << "no lookup field defines the list";
}

// A mask fixes what can be typed, which leaves no room for a wildcard such as the % in "a%c". Both
// properties are asked with the same type and flag, so the mask is the only difference.
TEST_F(FilterUnits, MaskedItemsOfferNoPatterns) {
  TOwned<TcxMaskEditProperties> masked(new TcxMaskEditProperties(nullptr)), plain(new TcxMaskEditProperties(nullptr));
  masked->SetEditMask("000");
  TcxValueTypeClass str = TcxStringValueType::Class();
  EXPECT_FALSE(
      OperatorInSet(TcxFilterMaskEditHelper::Class()->GetSupportedOperators(masked.get(), str, true), fcoLike));
  EXPECT_TRUE(OperatorInSet(TcxFilterMaskEditHelper::Class()->GetSupportedOperators(plain.get(), str, true), fcoLike));
  // The value type still counts without a mask: a number gets no pattern operators from the combo
  // box helper either.
  EXPECT_FALSE(OperatorInSet(
      TcxFilterComboBoxHelper::Class()->GetSupportedOperators(plain.get(), TcxIntegerValueType::Class(), false),
      fcoNotLike));
  EXPECT_TRUE(
      OperatorInSet(TcxFilterComboBoxHelper::Class()->GetSupportedOperators(plain.get(), str, true), fcoInList));
}

// Fills a source with settings that suit editing a record but would hamper entering a filter
// value, prepares a target from it, and checks which settings are reset and which are carried
// over.
TEST_F(FilterUnits, HelpersPrepareTheValueEditorsProperties) {
  TOwned<TcxCurrencyEditProperties> source(new TcxCurrencyEditProperties(nullptr)),
      target(new TcxCurrencyEditProperties(nullptr));
  // With limits of 10 to 20 carried over, a filter such as "less than 5" would be outside the
  // item's range; the target must end with 0 for both.
  source->SetMinValue(10);
  source->SetMaxValue(20);
  source->SetReadOnly(true);
  source->SetNullString("无");
  // An event needs an object and a method to point at. The method does nothing, as the check asks
  // only whether the handler was carried over.
  struct TSink : TObject {
    void Changed(TObject*) {}
  } sink;
  source->OnChange = TNotifyEvent(&sink, &TSink::Changed);
  TcxFilterCurrencyEditHelper::Class()->InitializeProperties(target.get(), source.get(), true);
  EXPECT_EQ(target->MinValue(), 0);
  EXPECT_EQ(target->MaxValue(), 0);
  EXPECT_FALSE(target->ReadOnly());
  EXPECT_TRUE(target->Nullable());
  EXPECT_EQ(target->NullString(), "");
  EXPECT_TRUE(target->ValidateOnEnter());
  EXPECT_FALSE(target->OnChange) << "the item's handlers are not the filter's";
  EXPECT_TRUE(target->AutoSelect());
  TOwned<TcxSpinEditProperties> spin(new TcxSpinEditProperties(nullptr));
  // Whether buttons stay depends on helper and properties together: the text helper keeps them for
  // spin and drop-down properties but not for the currency properties at the end, and the MRU
  // helper refuses them even for the same spin properties.
  EXPECT_TRUE(TcxFilterTextEditHelper::Class()->KeepsEditButtons(spin.get()));
  TOwned<TcxComboBoxProperties> combo(new TcxComboBoxProperties(nullptr)),
      comboSource(new TcxComboBoxProperties(nullptr));
  EXPECT_TRUE(TcxFilterTextEditHelper::Class()->KeepsEditButtons(combo.get())) << "drop-down properties keep them";
  // These settings differ from the expected ones, which shows that the helper replaces them; the
  // entries alone are checked to come through from the source.
  comboSource->SetDropDownListStyle(lsFixedList);
  comboSource->SetDropDownRows(20);
  comboSource->SetImmediateDropDown(true);
  comboSource->SetRevertable(true);
  comboSource->Items()->Add("同事");
  TcxFilterComboBoxHelper::Class()->InitializeProperties(combo.get(), comboSource.get(), true);
  EXPECT_EQ(combo->DropDownListStyle(), lsEditList) << "a value may be typed";
  EXPECT_EQ(combo->DropDownRows(), 7);
  EXPECT_FALSE(combo->ImmediateDropDown());
  EXPECT_FALSE(combo->Revertable());
  EXPECT_EQ(combo->Items()->Count(), 1) << "the item's own entries stay";
  TOwned<TcxDateEditProperties> date(new TcxDateEditProperties(nullptr)),
      dateSource(new TcxDateEditProperties(nullptr));
  // Carried over, deToday would put today's date in place of a wrong entry and filter by a date
  // nobody typed; deNull gives no value instead.
  dateSource->SetDateOnError(deToday);
  TcxFilterDateEditHelper::Class()->InitializeProperties(date.get(), dateSource.get(), true);
  EXPECT_EQ(date->DateOnError(), deNull);
  EXPECT_EQ(date->InputKind(), ikRegExpr);
  EXPECT_TRUE(date->SaveTime());
  EXPECT_TRUE(date->DateButtons().Contains(btnClear) && date->DateButtons().Contains(btnToday));
  EXPECT_FALSE(date->DateButtons().Contains(btnNow));
  EXPECT_FALSE(TcxFilterMRUEditHelper::Class()->KeepsEditButtons(spin.get()));
  EXPECT_FALSE(TcxFilterTextEditHelper::Class()->KeepsEditButtons(target.get()));
}

// The value is checked and changed in place. An empty text becomes Null unless the type is text;
// other values are cast to the type or refused with an exception. A pattern operator, a missing
// type or the lookup helper each switches that test off.
TEST(FilterValueValidation, EmptyTextBecomesNullPatternsPassAndWrongValuesAreRefused) {
  TcxCustomFilterEditHelperClass h = TcxFilterTextEditHelper::Class();
  TcxValueTypeClass num = TcxIntegerValueType::Class(), str = TcxStringValueType::Class();
  Variant v = Variant(AnsiString(""));
  ValidateFilterValue(v, fcoEqual, h, num);
  EXPECT_TRUE(VarIsNull(v)) << "an empty text for a number is no value";
  v = Variant(AnsiString(""));
  ValidateFilterValue(v, fcoEqual, h, str);
  EXPECT_TRUE(VarIsStr(v)) << "but for a text it is one";
  v = Variant(AnsiString("12"));
  ValidateFilterValue(v, fcoGreater, h, num);
  EXPECT_EQ(v.AsInteger(), 12) << "cast to the item's type";
  v = Variant(AnsiString("abc"));
  // Caught by hand instead of with EXPECT_THROW because the message is checked too; the failure
  // line is reached only if nothing was thrown.
  try {
    ValidateFilterValue(v, fcoEqual, h, num);
    ADD_FAILURE() << "a word is no number";
  } catch (const EcxFilterControlError& e) {
    EXPECT_EQ(e.Message(), "输入值非法");
  }
  // The type is still the number type, so it is the operator alone that lets this text through.
  v = Variant(AnsiString("a%c"));
  EXPECT_NO_THROW(ValidateFilterValue(v, fcoLike, h, num)) << "patterns are free text";
  v = Variant(AnsiString("abc"));
  EXPECT_NO_THROW(ValidateFilterValue(v, fcoEqual, h, nullptr)) << "nothing is tested without a type";
  // The value is still "abc" and the type a number, the pair refused above with the text helper.
  EXPECT_NO_THROW(ValidateFilterValue(v, fcoEqual, TcxFilterLookupComboBoxHelper::Class(), num))
      << "a lookup key is taken as it is";
}

}  // namespace
