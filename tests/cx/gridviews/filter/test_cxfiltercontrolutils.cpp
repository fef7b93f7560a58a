// The builder's operator vocabulary, the helpers' operator sets, the registry of helpers
// and the validation of entered values.
#include "cx/gridviews/filter/cxFilterControlUtils.h"

#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

namespace {

struct FilterUnits : testsupport::THeadlessTest {
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
  }
  void TearDown() override {
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
};

TEST(FilterControlOperators, CaptionsKindsAndTheWayBack) {
  struct Case {
    int op;
    const char* caption;
    FilterOperatorKind kind;
  };
  const Case cases[] = {{1, "等于", foEqual},        {2, "不等于", foNotEqual},       {3, "小于", foLess},
                        {6, "大于等于", foGreaterEqual}, {7, "相似", foLike},           {8, "不相似", foNotLike},
                        {9, "为空", foEqual},        {10, "不为空", foNotEqual},      {11, "在...之间", foBetween},
                        {12, "不在...之间", foNotBetween}, {13, "包含", foInList},      {14, "不包含", foNotInList},
                        {15, "昨天", foYesterday},   {16, "今天", foToday},           {20, "前一年", foLastYear},
                        {23, "本年", foThisYear},    {26, "下一年", foNextYear}};
  for (const Case& c : cases) {
    AnsiString s;
    GetFilterControlOperatorText(c.op, s);
    EXPECT_EQ(s, c.caption) << c.op;
    EXPECT_EQ(FilterControlOperatorToKind(c.op), c.kind) << c.op;
    if (c.op != 9 && c.op != 10) {
      EXPECT_EQ(FilterOperatorKindToControlOperator(c.kind, false), c.op) << c.op;
    }
  }
  AnsiString s = "x";
  GetFilterControlOperatorText(0, s);
  EXPECT_EQ(s, "");
  GetFilterControlOperatorText(27, s);
  EXPECT_EQ(s, "");
  GetFilterControlOperatorText(128 + 7, s);
  EXPECT_EQ(s, "相似") << "only the low seven bits count";
  EXPECT_EQ(FilterControlOperatorToKind(0), foEqual);

  EXPECT_EQ(FilterOperatorKindToControlOperator(foNotEqual, true), fcoNonBlanks);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foEqual, true), fcoBlanks);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foNotEqual, false), fcoNotEqual);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foBetween, true), fcoBetween);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foNull, false), fcoBlanks);
  EXPECT_EQ(FilterOperatorKindToControlOperator(foNotNull, false), fcoNonBlanks);

  const char* groups[] = {"并且", "或者", "非并且", "非或者", ""};
  for (int k = 0; k < 5; ++k) {
    GetFilterBoolOperatorText(k, s);
    EXPECT_EQ(s, groups[k]);
  }
}

TcxFilterControlOperators Ops(std::initializer_list<int> AOps) {
  TcxFilterControlOperators r = 0;
  for (int op : AOps) r |= 1u << op;
  return r;
}

TEST(FilterEditHelpers, OperatorsOfferedPerEditorKind) {
  TcxValueTypeClass str = TcxStringValueType::Class(), num = TcxIntegerValueType::Class();
  const TcxFilterControlOperators compare = Ops({1, 2, 3, 4, 5, 6, 9, 10}), ranges = Ops({11, 12, 13, 14});
  TcxFilterControlOperators dates = 0;
  for (int op = 15; op <= 26; ++op) dates |= 1u << op;
  struct Case {
    TcxCustomFilterEditHelperClass helper;
    TcxValueTypeClass type;
    bool extended;
    TcxFilterControlOperators expected;
  };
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
  EXPECT_EQ(r->GetHelperClass(TcxCustomEditProperties::StaticClass()), nullptr);
  EXPECT_EQ(r->GetHelperClass(TObject::StaticClass()), nullptr);
}

TEST_F(FilterUnits, HelpersPrepareTheValueEditorsProperties) {
  TOwned<TcxCurrencyEditProperties> source(new TcxCurrencyEditProperties(nullptr)), target(new TcxCurrencyEditProperties(nullptr));
  source->SetMinValue(10);
  source->SetMaxValue(20);
  source->SetReadOnly(true);
  source->SetNullString("无");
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
  EXPECT_TRUE(TcxFilterTextEditHelper::Class()->KeepsEditButtons(spin.get()));
  EXPECT_FALSE(TcxFilterMRUEditHelper::Class()->KeepsEditButtons(spin.get()));
  EXPECT_FALSE(TcxFilterTextEditHelper::Class()->KeepsEditButtons(target.get()));
}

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
  try {
    ValidateFilterValue(v, fcoEqual, h, num);
    ADD_FAILURE() << "a word is no number";
  } catch (const EcxFilterControlError& e) {
    EXPECT_EQ(e.Message(), "输入值非法");
  }
  v = Variant(AnsiString("a%c"));
  EXPECT_NO_THROW(ValidateFilterValue(v, fcoLike, h, num)) << "patterns are free text";
  v = Variant(AnsiString("abc"));
  EXPECT_NO_THROW(ValidateFilterValue(v, fcoEqual, h, nullptr)) << "nothing is tested without a type";
  EXPECT_NO_THROW(ValidateFilterValue(v, fcoEqual, TcxFilterLookupComboBoxHelper::Class(), num))
      << "a lookup key is taken as it is";
}

}  // namespace
