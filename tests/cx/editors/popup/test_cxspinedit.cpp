// The spin editor's number side: steps at and past the bounds in each bounds behaviour,
// the whole-number conversions and the texts it takes for numbers.
#include "cx/editors/popup/cxSpinEdit.h"

#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct SpinCase {
  TcxSpinEditValueType type;
  double min, max, increment;
  bool circular;
  double from;
  int kind;
  bool moves;
  double to;
};

TEST(SpinSteps, AtAndPastTheBounds) {
  const SpinCase cases[] = {
      // No range while Max is not above Min.
      {vtFloat, 0, 0, 1, false, 5, sbkUp, true, 6},
      {vtFloat, 3, 3, 1, false, 5, sbkFastDown, true, -5},
      // Whole numbers round the increment half to even: 0.5 gives 0, 1.5 gives 2.
      {vtInt, 0, 0, 0.5, false, 5, sbkUp, true, 5},
      {vtInt, 0, 0, 1.5, false, 5, sbkDown, true, 3},
      // Stopping at a bound.
      {vtFloat, 0, 10, 1, false, 9.5, sbkUp, true, 10},
      {vtFloat, 0, 10, 1, false, 10, sbkUp, true, 10},
      {vtFloat, 0, 10, 1, false, 0.5, sbkFastDown, true, 0},
      {vtFloat, 0, 10, 1, false, 5, sbkFastUp, true, 10},
      // A value outside the range comes back to the bound it is stepped towards.
      {vtFloat, 0, 10, 1, false, -5, sbkUp, true, 0},
      {vtFloat, 0, 10, 1, false, -5, sbkDown, false, 0},
      {vtFloat, 0, 10, 1, false, 15, sbkDown, true, 10},
      {vtFloat, 0, 10, 1, false, 15, sbkUp, false, 0},
      {vtFloat, 0, 10, 1, true, -5, sbkDown, true, 10},
      {vtFloat, 0, 10, 1, true, 15, sbkUp, true, 0},
      // Wrapping round a ring of Max - Min + Increment.
      {vtInt, 0, 10, 1, true, 10, sbkUp, true, 0},
      {vtInt, 0, 10, 1, true, 0, sbkDown, true, 10},
      {vtInt, 0, 10, 3, true, 0, sbkDown, true, 10},
      {vtInt, 0, 10, 3, true, 9, sbkDown, true, 6},
      // Once 11 and -1: a wrapped value outside the range.
      {vtInt, 0, 10, 3, true, 1, sbkDown, true, 10},
      {vtInt, 0, 10, 3, true, 9, sbkUp, true, 0},
      // The fast buttons wrap by the small increment.
      {vtInt, 0, 100, 1, true, 95, sbkFastUp, true, 4},
  };
  for (const auto& c : cases) {
    TcxSpinEditProperties p(nullptr);
    p.SetValueType(c.type);
    p.SetMinValue(c.min);
    p.SetMaxValue(c.max);
    p.SetIncrement(c.increment);
    p.SetCircular(c.circular);
    Variant from = p.CastToValueType(c.from);
    Variant to;
    const bool moved = p.CalculateSpinValue(from, c.kind, p.GetSpinIncrement(c.kind), to);
    const std::string what = "from " + std::to_string(c.from) + " kind " + std::to_string(c.kind) + " in " +
                             std::to_string(c.min) + ".." + std::to_string(c.max) + " by " +
                             std::to_string(c.increment) + (c.circular ? " circular" : "");
    ASSERT_EQ(moved, c.moves) << what;
    if (!moved) continue;
    EXPECT_DOUBLE_EQ(to.AsDouble(), c.to) << what;
    EXPECT_EQ(to.VType(), c.type == vtInt ? varInt64 : varDouble) << what;
  }
}

TEST(SpinValues, WholeNumberBoundsSaturateAndRangesHold) {
  TcxSpinEditProperties p(nullptr);
  p.SetValueType(vtInt);
  // Beyond 64 bits a bound once came out as the smallest integer, turning the range over.
  p.SetMinValue(-1e19);
  p.SetMaxValue(1e19);
  EXPECT_EQ(p.GetMaxValueOfType().AsInt64(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(p.GetMinValueOfType().AsInt64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(p.DoubleToValueType(2.5).AsInt64(), 2);
  EXPECT_EQ(p.DoubleToValueType(3.5).AsInt64(), 4);
  EXPECT_TRUE(p.IsInValueTypeRange(-9223372036854775808.0L));
  EXPECT_FALSE(p.IsInValueTypeRange(1e19L));
  p.SetValueType(vtFloat);
  EXPECT_TRUE(p.IsInValueTypeRange(1.7e308L));
  EXPECT_FALSE(p.IsInValueTypeRange(1.8e308L));
  EXPECT_EQ(p.ConvertToValueType(Variant("x")).AsString(), "x");  // anything not numeric stays
}

TEST(SpinValues, TextsAsNumbers) {
  TcxSpinEditProperties p(nullptr);
  struct Case {
    TcxSpinEditValueType type;
    const char* text;
    bool ok;
    double value;
    const char* error;
  } cases[] = {
      {vtFloat, "12.5", true, 12.5, ""},
      {vtFloat, "-1e3", true, -1000, ""},
      {vtInt, "12.5", true, 12, ""},
      {vtFloat, "abc", false, 0, "Invalid numeric value"},
      {vtFloat, "1e400", false, 0, "Value out of bounds"},
      {vtInt, "1e19", false, 0, "Value out of bounds"},
  };
  for (const auto& c : cases) {
    p.SetValueType(c.type);
    Variant v;
    AnsiString error;
    EXPECT_EQ(p.TextToNumber(c.text, v, error), c.ok) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v.AsDouble(), c.value) << c.text;
    }
  }
  // A displayed number outside the bounds is rewritten in the value type and stays valid.
  p.SetValueType(vtInt);
  p.SetMinValue(0);
  p.SetMaxValue(10);
  Variant text("12.7");
  EXPECT_TRUE(p.IsDisplayTextValid(text, true));
  EXPECT_EQ(text.AsString(), "13");
  Variant bad("1x");
  EXPECT_FALSE(p.IsDisplayTextValid(bad, true));
  Variant empty("");
  EXPECT_TRUE(p.IsDisplayTextValid(empty, true));
  // Edit values: numbers and number texts of the range, null, dates; nothing else.
  EXPECT_TRUE(p.IsEditValueValid(Variant(5)));
  EXPECT_TRUE(p.IsEditValueValid(Variant("7")));
  EXPECT_TRUE(p.IsEditValueValid(Null()));
  EXPECT_FALSE(p.IsEditValueValid(Variant("seven")));
  EXPECT_FALSE(p.IsEditValueValid(true));
}

TEST(SpinButtons, FastButtonsComeAndGoAndIncrementsTakeTheirSign) {
  TcxSpinEditProperties p(nullptr);
  EXPECT_EQ(p.Buttons()->Count(), 2);
  TcxEditButton* down = p.Buttons()->Items(0);
  p.SpinButtons()->SetShowFastButtons(true);
  EXPECT_EQ(p.Buttons()->Count(), 4);
  p.SpinButtons()->SetShowFastButtons(false);
  ASSERT_EQ(p.Buttons()->Count(), 2);
  EXPECT_EQ(p.Buttons()->Items(0), down);  // exactly the fast ones went
  p.SetIncrement(2);
  p.SetLargeIncrement(20);
  EXPECT_EQ(p.GetSpinIncrement(sbkDown), -2);
  EXPECT_EQ(p.GetSpinIncrement(sbkUp), 2);
  EXPECT_EQ(p.GetSpinIncrement(sbkFastDown), -20);
  EXPECT_EQ(p.GetSpinIncrement(sbkFastUp), 20);
  // Copied settings: the fast buttons and the value type only when assigned.
  TcxSpinEditProperties q(nullptr);
  p.SpinButtons()->SetShowFastButtons(true);
  p.SpinButtons()->SetPosition(sbpHorzRight);
  q.Assign(&p);
  EXPECT_EQ(q.Buttons()->Count(), 4);
  EXPECT_EQ(q.SpinButtons()->Position(), sbpHorzRight);
  EXPECT_FALSE(q.AssignedValues()->ValueType());
  p.SetValueType(vtInt);
  q.Assign(&p);
  EXPECT_EQ(q.ValueType(), vtInt);
  EXPECT_EQ(q.LargeIncrement(), 20);
}

}  // namespace
