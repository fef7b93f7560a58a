// Variant properties in form resources: each value keeps its type through writing and
// reading back, Null and Unassigned are left out unless the class stores them, and a
// value that is no variant gets an error naming the line and property.
#include "platform/core/formres.h"
#include "platform/core/sysutils.h"
#include "platform/core/variant.h"

#include <gtest/gtest.h>

namespace {

// Value follows the default rule, so it is written only when it holds something other than Null or
// Unassigned; Key is always written. The start values differ too: Value begins Unassigned and Key
// begins Null, which lets a test tell a property that was read from one that was never touched.
class TVariantHolder : public TComponent {
  BRI_CLASS(TVariantHolder, TComponent)
 public:
  explicit TVariantHolder(TComponent* AOwner) : TComponent(AOwner) {}
  Variant Value() { return value_; }
  void SetValue(const Variant& v) {
    value_ = v;
    ++sets;
  }
  Variant Key() { return key_; }
  void SetKey(const Variant& v) { key_ = v; }
  // Counts SetValue calls only, so a test can see whether reading reached the setter of Value and
  // how often.
  int sets = 0;
  static void Publish(TPublisher<TVariantHolder>& p) {
    p.Prop("Value", &TVariantHolder::Value, &TVariantHolder::SetValue);
    // This class stores its key even when Null.
    p.Prop("Key", &TVariantHolder::Key, &TVariantHolder::SetKey).Stored(true);
  }

 private:
  Variant value_;
  Variant key_ = Null();
};

// Meant to be a function-local static, so the class is registered on first use. ReadBack and two
// of the tests each hold their own, so RegisterClass has to accept the same class more than once
// in one run.
struct RegisteredHolder {
  RegisteredHolder() { RegisterClass(TVariantHolder::StaticClass()); }
};

// Writes v through one holder and reads the text into a second, new one. The second starts with
// Value Unassigned, so a value that was not written comes back empty and cannot be mistaken for
// the original. The optional text argument receives the written form.
Variant ReadBack(const Variant& v, std::string* text = nullptr) {
  static RegisteredHolder reg;
  auto* src = new TVariantHolder(nullptr);
  src->SetValue(v);
  std::string t = WriteComponentToText(src);
  src->Free();
  auto* dst = new TVariantHolder(nullptr);
  ReadComponentFromText(dst, t, "variant.form");
  Variant r = dst->Value();
  dst->Free();
  if (text) *text = t;
  return r;
}

TEST(FormResourceVariant, ValuesKeepTheirTypeThroughTheText) {
  const TDateTime when = EncodeDate(2026, 12, 13) + EncodeTime(1, 2, 3, 456);
  struct Case {
    Variant value;
    TVarType type;
    // A piece of text the output must contain; nullptr skips that check. The closing line break
    // matters: "Value = 3.0\n" would not match if a type suffix followed the number. Plain numbers
    // are Integer, Int64 or Double, while s marks Single, c Currency and d a date. Currency counts
    // in ten-thousandths, so raw 123456789 is written as 12345.6789c.
    const char* written;
  } cases[] = {
      {Variant(42), varInteger, "Value = 42\n"},
      {Variant(-7), varInteger, "Value = -7\n"},
      {Variant(static_cast<long long>(1) << 40), varInt64, "Value = 1099511627776\n"},
      {Variant(INT64_MIN), varInt64, "Value = -9223372036854775808\n"},
      {Variant(2.5), varDouble, "Value = 2.5\n"},
      {Variant(0.1), varDouble, "Value = 0.10000000000000001\n"},
      {Variant(3.0), varDouble, "Value = 3.0\n"},
      {Variant(1.25f), varSingle, "Value = 1.25s\n"},
      {Variant(0.1f), varSingle, nullptr},
      {Variant(Currency::FromRaw(123456789)), varCurrency, "Value = 12345.6789c\n"},
      {Variant(Currency::FromRaw(-5)), varCurrency, "Value = -0.0005c\n"},
      {Variant(Currency::FromRaw(INT64_MAX)), varCurrency, "Value = 922337203685477.5807c\n"},
      {Variant(Currency(7)), varCurrency, "Value = 7.0c\n"},
      {VarFromDateTime(when), varDate, nullptr},
      {VarFromDateTime(0), varDate, "Value = 0.0d\n"},
      {Variant(true), varBoolean, "Value = True\n"},
      {Variant(false), varBoolean, "Value = False\n"},
      {Variant("张三 'quoted'"), varString, "'"},
      {Variant(""), varString, "Value = ''\n"},
      {Variant(u"\ud55c\uae00"), varOleStr, nullptr},  // characters code page 936 lacks
  };
  for (const Case& c : cases) {
    std::string text;
    Variant r = ReadBack(c.value, &text);
    EXPECT_EQ(VarType(r), c.type) << text;
    EXPECT_TRUE(VarSameValue(r, c.value)) << text;
    if (c.written) {
      EXPECT_NE(text.find(c.written), std::string::npos) << text;
    }
  }
  // Exact, not merely equal after rounding.
  EXPECT_EQ(ReadBack(Variant(0.1)).AsDouble(), 0.1);
  // 0.1f widened to double is about 0.10000000149, not 0.1, so this fails if the text was
  // shortened to 0.1 and then read as a Double.
  EXPECT_EQ(ReadBack(Variant(0.1f)).AsDouble(), static_cast<double>(0.1f));
  EXPECT_EQ(ReadBack(VarFromDateTime(when)).AsDateTime(), when);
  // The lowest raw value has no positive counterpart in 64 bits, so reading the digits first and
  // negating afterwards would overflow.
  EXPECT_EQ(ReadBack(Variant(Currency::FromRaw(INT64_MIN))).AsCurrency().Raw(), INT64_MIN);
  // Narrower integers come back as Integer with their value.
  Variant small = ReadBack(Variant(static_cast<short>(-3)));
  EXPECT_EQ(VarType(small), varInteger);
  EXPECT_EQ(small.AsInteger(), -3);
  // A one-dimensional array comes back element by element with their types.
  Variant arr = ReadBack(VarArrayOf({Variant(1), Variant("a"), Null(), Variant(Currency(2))}));
  // These two are ASSERTs because the indexing below needs an array with elements 0 to 3. A Null
  // inside an array is kept, unlike a Null that is the whole value of the property.
  ASSERT_TRUE(VarIsArray(arr));
  ASSERT_EQ(VarArrayHighBound(arr, 1), 3);
  EXPECT_EQ(VarType(arr[1]), varString);
  EXPECT_TRUE(VarIsNull(arr[2]));
  EXPECT_EQ(VarType(arr[3]), varCurrency);
}

TEST(FormResourceVariant, NullAndUnassignedAreStoredOnlyWhenTheClassSaysSo) {
  static RegisteredHolder reg;
  auto* h = new TVariantHolder(nullptr);
  h->SetValue(Null());
  std::string text = WriteComponentToText(h);
  EXPECT_EQ(text.find("Value"), std::string::npos) << text;
  EXPECT_NE(text.find("Key = Null"), std::string::npos) << text;
  h->SetKey(Unassigned());
  text = WriteComponentToText(h);
  EXPECT_NE(text.find("Key = Unassigned"), std::string::npos) << text;
  h->Free();

  // Null in the text is still assigned, although the writer would have left it out: the setter
  // runs once and Value changes from Unassigned to Null. Key goes the other way, from its initial
  // Null to Unassigned.
  auto* r = new TVariantHolder(nullptr);
  ReadComponentFromText(r, "object h: TVariantHolder\n  Key = Unassigned\n  Value = Null\nend\n", "v.form");
  EXPECT_TRUE(VarIsEmpty(r->Key()));
  EXPECT_TRUE(VarIsNull(r->Value()));
  EXPECT_EQ(r->sets, 1);
  r->Free();
}

TEST(FormResourceVariant, ValuesThatAreNoVariantRaiseTheReadError) {
  static RegisteredHolder reg;
  const char* cases[] = {
      "object h: TVariantHolder\n  Value = Nonsense\nend\n",
      "object h: TVariantHolder\n  Value = [a, b]\nend\n",
      "object h: TVariantHolder\n  Value = 99999999999999999999c\nend\n",
      "object h: TVariantHolder\n  Value = 1e300c\nend\n",
      "object h: TVariantHolder\n  Value = 922337203685477.5808c\nend\n",
      "object h: TVariantHolder\n  Value = {00FF}\nend\n",
      "object h: TVariantHolder\n  Value = 1e300s\nend\n",
      "object h: TVariantHolder\n  Value = 1e400\nend\n",
  };
  for (const char* text : cases) {
    auto* h = new TVariantHolder(nullptr);
    try {
      ReadComponentFromText(h, text, "bad.form");
      // ADD_FAILURE records the failure without leaving the function, so the holder is still freed
      // and the remaining cases still run.
      ADD_FAILURE() << "no error for: " << text;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.Message()).find("bad.form', line 2"), std::string::npos) << e.Message();
    }
    // A failed read must leave the property as it was, with no partly converted value assigned.
    EXPECT_TRUE(VarIsEmpty(h->Value()));
    h->Free();
  }
  // A value the text cannot hold is refused when writing, not written wrong.
  auto* h = new TVariantHolder(nullptr);
  h->SetValue(VarAsError(-1));
  EXPECT_THROW(WriteComponentToText(h), EWriteError);
  h->SetValue(Variant(std::nan("")));
  EXPECT_THROW(WriteComponentToText(h), EWriteError);
  h->Free();
}

TEST(FormResourceVariant, ReaderReadsVariantsOfDefinedProperties) {
  TResObject parsed = ParseFormText("object h: TVariantHolder\n  V = (1.2345c Null 5d 'x')\nend\n", "v.form");
  TReader r(parsed.Props[0].Value, nullptr, "v.form");
  // Uses the reader directly on a parsed list, without any component, so V need not be a published
  // property and no class is registered. The reads must follow the order of the list; 1.2345c
  // gives raw 12345 and 5d the date 5.0.
  r.ReadListBegin();
  Variant c = r.ReadVariant();
  EXPECT_EQ(VarType(c), varCurrency);
  EXPECT_EQ(c.AsCurrency().Raw(), 12345);
  EXPECT_TRUE(VarIsNull(r.ReadVariant()));
  Variant d = r.ReadVariant();
  EXPECT_EQ(VarType(d), varDate);
  EXPECT_EQ(d.AsDateTime(), 5.0);
  EXPECT_EQ(r.ReadVariant().AsString(), "x");
  r.ReadListEnd();
}

}  // namespace
