// An editor's defaults taken from the data-set field it is bound to.
#include "cx/editors/db/cxDBEdit.h"

#include "platform/core/owned.h"

#include <gtest/gtest.h>

namespace {

// Holds an open data set, the provider under test and a base provider that shows the answers to
// expect when no field has a say. Members are destroyed in reverse order, so the provider goes
// before the data set whose fields it may point to.
struct DBEditDefaults : ::testing::Test {
  TOwned<TClientDataSet> ds{new TClientDataSet(nullptr)};
  TOwned<TcxCustomDBEditDefaultValuesProvider> p{new TcxCustomDBEditDefaultValuesProvider(nullptr)};
  TcxCustomEditDefaultValuesProvider base{nullptr};

  // The field definitions have to be in place before CreateDataSet, which builds and opens the
  // data set from them.
  void SetUp() override {
    ds->FieldDefs()->Add("name", ftString, 24);
    ds->FieldDefs()->Add("pay", ftFloat);
    ds->FieldDefs()->Add("qty", ftInteger);
    ds->FieldDefs()->Add("memo", ftMemo);
    ds->FieldDefs()->Add("photo", ftGraphic);
    ds->FieldDefs()->Add("born", ftDateTime);
    ds->CreateDataSet();
  }
  TField* F(const char* n) { return ds->FieldByName(n); }
  // Every answer that a field can change, as text for one comparison.
  std::string Answers(TcxCustomEditDefaultValuesProvider* x) {
    // The precision is left out on purpose: it still comes from the field after the data set
    // closes, so the tests compare it separately.
    return std::to_string(x->DefaultAlignment()) + "|" + std::to_string(x->DefaultBlobKind()) + "|" +
           x->DefaultDisplayFormat() + "|" + x->DefaultEditFormat() + "|" + x->DefaultEditMask() + "|" +
           std::to_string(x->DefaultIsFloatValue()) + "|" + std::to_string(x->DefaultMaxLength()) + "|" +
           std::to_string(x->DefaultMaxValue()) + "|" + std::to_string(x->DefaultMinValue()) + "|" +
           std::to_string(x->DefaultReadOnly()) + "|" + std::to_string(x->DefaultRequired()) + "|" +
           std::to_string(x->DefaultIsCurrency()) + "|" + std::to_string(x->HasDisplayFormat(true)) + "|" +
           std::to_string(x->HasEmptyDisplayFormat()) + "|" + std::to_string(x->IsValidChar('x'));
  }
};

TEST_F(DBEditDefaults, WithoutAFieldTheBaseAnswers) {
  EXPECT_EQ(Answers(p.get()), Answers(&base));
  EXPECT_EQ(p->DefaultPrecision(), base.DefaultPrecision());
  // Being data-aware belongs to the provider itself and does not depend on a bound field.
  EXPECT_TRUE(p->IsDataAware());
  EXPECT_FALSE(p->CanModify());
  EXPECT_FALSE(p->IsBlob());
  EXPECT_FALSE(p->IsFieldDataSetActive());
}

TEST_F(DBEditDefaults, TheFieldAnswersWhileItsDataSetIsOpen) {
  auto* pay = static_cast<TFloatField*>(F("pay"));
  pay->SetMaxValue(1.2345);
  pay->SetMinValue(-0.98765);
  pay->SetPrecision(3);
  pay->SetCurrency(true);
  pay->SetDisplayFormat("0.00");
  p->SetField(pay);
  EXPECT_TRUE(p->IsFieldDataSetActive());
  // The limits are rounded to the field's precision, counted in significant digits and not in
  // decimals: with 3 digits 1.2345 becomes 1.23, while -0.98765 becomes -0.988.
  EXPECT_DOUBLE_EQ(p->DefaultMaxValue(), 1.23);
  EXPECT_DOUBLE_EQ(p->DefaultMinValue(), -0.988);
  EXPECT_EQ(p->DefaultPrecision(), 3);
  EXPECT_TRUE(p->DefaultIsFloatValue());
  EXPECT_TRUE(p->DefaultIsCurrency());
  EXPECT_EQ(p->DefaultDisplayFormat(), "0.00");
  EXPECT_TRUE(p->HasDisplayFormat(false));
  EXPECT_FALSE(p->HasEmptyDisplayFormat());
  EXPECT_EQ(p->DefaultAlignment(), taRightJustify);
  EXPECT_TRUE(p->CanModify());

  p->SetField(F("name"));
  EXPECT_EQ(p->DefaultMaxLength(), 24);
  EXPECT_FALSE(p->HasDisplayFormat(true));
  // The field is already bound when its properties change here and below, so the provider has to
  // ask it at each call; values copied in SetField would be out of date.
  F("name")->SetEditMask("000");
  EXPECT_EQ(p->DefaultEditMask(), "000");
  F("name")->SetReadOnly(true);
  EXPECT_TRUE(p->DefaultReadOnly());
  EXPECT_FALSE(p->CanModify());
  F("name")->SetRequired(true);
  EXPECT_TRUE(p->DefaultRequired());

  p->SetField(F("qty"));
  static_cast<TIntegerField*>(F("qty"))->SetMaxValue(99);
  EXPECT_DOUBLE_EQ(p->DefaultMaxValue(), 99);
  EXPECT_FALSE(p->IsValidChar('x'));
  EXPECT_TRUE(p->IsValidChar('7'));
  // With a handler supplying the text, the characters are no longer limited to those of a number.
  // The same field now accepts 'x' and reports a display format, though none was set.
  F("qty")->OnGetText = [](TField*, AnsiString&, bool) {};
  EXPECT_TRUE(p->IsValidChar('x'));
  EXPECT_TRUE(p->HasDisplayFormat(false));
  EXPECT_TRUE(p->HasEmptyDisplayFormat());

  struct Blob {
    const char* name;
    int kind;
  };
  // One provider is bound to three fields in turn, so each answer has to come from the field set
  // last.
  for (Blob b : {Blob{"memo", 3}, Blob{"photo", 2}, Blob{"name", 0}}) {
    p->SetField(F(b.name));
    EXPECT_EQ(p->DefaultBlobKind(), b.kind) << b.name;
  }
  p->SetField(F("memo"));
  EXPECT_TRUE(p->IsBlob());
  p->SetField(F("born"));
  EXPECT_FALSE(p->HasDisplayFormat(true));
  static_cast<TDateTimeField*>(F("born"))->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_TRUE(p->HasDisplayFormat(false));
}

TEST_F(DBEditDefaults, AClosedDataSetLeavesOnlyThePrecision) {
  // A persistent field stays when its data set closes.
  TOwned<TClientDataSet> other(new TClientDataSet(nullptr));
  // The data set owns this field. No field definitions are added, so CreateDataSet takes its
  // column from the field, which must be named and attached first.
  auto* pay = new TFloatField(other.get());
  pay->SetFieldName("pay");
  pay->SetDataSet(other.get());
  pay->SetPrecision(5);
  pay->SetMaxValue(10);
  pay->SetCurrency(true);
  other->CreateDataSet();
  p->SetField(pay);
  // Shows that the field answers while the data set is open, so the change after Close can only
  // come from closing.
  EXPECT_TRUE(p->DefaultIsCurrency());
  other->Close();
  // Closing does not unlink the field. Its maximum of 10 and its currency flag are still set, yet
  // the provider gives the base answers until the data set is open again.
  EXPECT_EQ(p->Field(), pay);
  EXPECT_EQ(Answers(p.get()), Answers(&base));
  EXPECT_FALSE(p->CanModify());
  EXPECT_EQ(p->DefaultPrecision(), 5);
}

TEST_F(DBEditDefaults, AFieldThatGoesIsUnlinked) {
  TOwned<TClientDataSet> other(new TClientDataSet(nullptr));
  auto* f = new TFloatField(other.get());
  f->SetFieldName("x");
  f->SetDataSet(other.get());
  f->SetPrecision(4);
  other->CreateDataSet();
  p->SetField(f);
  EXPECT_EQ(p->DefaultPrecision(), 4);
  other.reset();  // the data set frees its persistent field with itself
  // The provider has to notice that the field is destroyed and clear its pointer; otherwise the
  // calls below would go through a dangling one.
  EXPECT_EQ(p->Field(), nullptr);
  EXPECT_EQ(Answers(p.get()), Answers(&base));
  // Unlike with a closed data set, no field is left to ask, so the precision falls back to the
  // base as well.
  EXPECT_EQ(p->DefaultPrecision(), base.DefaultPrecision());
}

}  // namespace
