// The title filter language: a table of typed texts with what they parse to or the
// error they raise, the bare-operand rules of the default operators, the text form read
// back to the same expression, and an expression that a failed parse leaves alone.
#include "grid/services/filterexpr.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An operand as a short text: 'text', f<number>, d<date>, null, [a,b].
std::string Render(const Variant& V) {
  // Null is tested before anything is converted, so a missing operand and the operand of a Null
  // test both render as null, as in "0 null" and "11 null".
  if (VarIsNull(V)) return "null";
  if (VarIsArray(V)) {
    std::string s = "[";
    // The comma is chosen by index, so the rendering counts on a low bound of zero. Elements go
    // back through Render and keep their own type marks, which is how two numbers come out as
    // [f1,f2].
    for (int i = VarArrayLowBound(V, 1); i <= VarArrayHighBound(V, 1); ++i) s += (i > 0 ? "," : "") + Render(V[i]);
    return s + "]";
  }
  // FloatToStr follows the global format settings, so a changed decimal separator shows up in the
  // rendered number too.
  if (VarIsFloat(V)) return "f" + FloatToStr(V.AsDouble());
  // The mask drops the flag bits of the type code before the comparison. The fixed pattern pads
  // month and day, so 2020-1-5 renders as d2020-01-05.
  if ((VarType(V) & varTypeMask) == varDate) return "d" + FormatDateTime("yyyy-mm-dd", V.AsDateTime());
  // Whatever is left renders as text, and inner quotes are not doubled: O'Brien gives 'O'Brien'.
  // The word now in a date column lands here as well, because the parser keeps it as text.
  return "'" + VarToStr(V) + "'";
}

// The whole expression: "op operand" or "op operand conj op operand".
std::string Render(const TSTFilterExpressionEh& E) {
  std::string s = std::to_string(E.FirstOperator) + " " + Render(E.FirstOperand);
  // A zero conjunction means a single condition. A conjunction with nothing after it is still
  // rendered, with operator 0 and null for the second half.
  if (E.Conjunction != 0)
    s += " " + std::to_string(E.Conjunction) + " " + std::to_string(E.SecondOperator) + " " + Render(E.SecondOperand);
  return s;
}

// Parses and renders, or gives "error: " and the message.
std::string Parse(const AnsiString& Text, Byte Kind, int DefaultOperator = 0) {
  TSTFilterExpressionEh e;
  // The kind has to be set before parsing, because it decides how operands are converted and
  // whether a comma splits a bare operand.
  e.ValueKind = Kind;
  try {
    ParseFilterExpressionText(Text, e, DefaultOperator);
  } catch (const Exception& x) {
    return "error: " + x.Message();
  }
  // Reached only after a successful parse. A mismatch is recorded as a failure, but the rendering
  // is still returned to the caller.
  EXPECT_EQ(e.ValueKind, Kind) << "the parser never changes the value kind";
  return Render(e);
}

// These agree with what FieldTypeValueKind answers for text, number and date fields. The tests
// pass 4 for Boolean and 0 for untyped columns as plain numbers.
constexpr Byte kText = 1, kNumber = 2, kDate = 3;

struct Case {
  const char* text;
  Byte kind;
  // Left null in the round-trip table, where the first parse supplies the value to compare with.
  const char* expected;
};

TEST(FilterLanguage, TypedTextsParseOrRaiseTheirMessage) {
  // Operators render as 1 =, 2 <>, 3 >, 4 <, 5 >=, 6 <=, 7 like, 8 not like, 9 in, 10 not in, 11
  // Null, 12 not Null; 13 is AND and 14 is OR. So "> 5 AND < 10" gives "3 f5 13 4 f10". A comma
  // makes a list only in a bare operand or inside In: "a,b" is a list, while "= a,b" is one text.
  // A list of one collapses to the plain value, as "In (7)" shows.
  const Case cases[] = {
      // bare operands
      {"abc", kText, "7 'abc'"},
      {"5", kNumber, "1 f5"},
      {"a,b", kText, "9 ['a','b']"},
      {"New York", kText, "7 'New York'"},
      {"O'Brien", kText, "7 'O'Brien'"},
      {"  padded  ", kText, "7 'padded'"},
      // comparison operators and Null
      {"= New York", kText, "1 'New York'"},
      {"= a,b", kText, "1 'a,b'"},
      {"> 1,5", kNumber, "error: '1,5' is not a valid floating point value"},
      {"<= .5e443", kNumber, "error: '.5e443' is not a valid floating point value"},
      {"<> 3", kNumber, "2 f3"},
      {">=2.5", kNumber, "5 f2.5"},
      {"<= -4", kNumber, "6 f-4"},
      {"< 1e3", kNumber, "4 f1000"},
      {"=Null", kText, "11 null"},
      {"<>Null", kText, "12 null"},
      {"!=Null", kNumber, "12 null"},
      {"= null", kDate, "11 null"},
      {"= 'Null'", kText, "1 'Null'"},
      // like, lists
      {"~ 'Li%'", kText, "7 'Li%'"},
      {"!~ 'x%'", kText, "8 'x%'"},
      {"Like abc", kText, "7 'abc'"},
      {"NOT LIKE 'a%'", kText, "8 'a%'"},
      {"In ('a','b')", kText, "9 ['a','b']"},
      {"In ('a', 'b')", kText, "9 ['a','b']"},
      {"in (a, b)", kText, "9 ['a',' b']"},
      {"NOT In (1,2)", kNumber, "10 [f1,f2]"},
      {"!In (1,2)", kNumber, "10 [f1,f2]"},
      {"In (7)", kNumber, "9 f7"},
      {"In ('x,y','z')", kText, "9 ['x,y','z']"},
      // two conditions
      {"> 5 AND < 10", kNumber, "3 f5 13 4 f10"},
      {"> 1 & < 5", kNumber, "3 f1 13 4 f5"},
      {"~ 'Li%' or ~ 'Wa%'", kText, "7 'Li%' 14 7 'Wa%'"},
      {"= 1 | = 2", kNumber, "1 f1 14 1 f2"},
      {"New York AND Boston", kText, "7 'New York' 13 7 'Boston'"},
      {"=Null OR = x", kText, "11 null 14 1 'x'"},
      {"> 1 AND In (3,4)", kNumber, "3 f1 13 9 [f3,f4]"},
      // quotes
      {"'it''s'", kText, "7 'it's'"},
      {"= ''", kText, "1 ''"},
      {"= 'a AND b'", kText, "1 'a AND b'"},
      // Chinese text
      {"张三", kText, "7 '张三'"},
      {"~ '张%'", kText, "7 '张%'"},
      {"张三,李四", kText, "9 ['张三','李四']"},
      {"= 张三 OR = 李四", kText, "1 '张三' 14 1 '李四'"},
      {"In ('北京','上海')", kText, "9 ['北京','上海']"},
      // the second bytes of 硚 and 磡 are "~" and "|"
      {"= 硚口 OR = 磡头", kText, "1 '硚口' 14 1 '磡头'"},
      {"硚 AND 磡", kText, "7 '硚' 13 7 '磡'"},
      // a lead byte without its second byte is read as "?" and keeps the quote after it
      {"= 'a\xB1' OR = b", kText, "1 'a?' 14 1 'b'"},
      // dates
      {"> 2020-1-5", kDate, "3 d2020-01-05"},
      {"= now", kDate, "1 'now'"},
      // malformed input
      {">Null", kText, "error: Unexpected expression before Null: >Null"},
      {"In (Null)", kText, "error: Unexpected expression before Null: In (Null)"},
      {"In 1,2", kNumber, "error: '(' expected: In 1,2"},
      {"In (1,2", kNumber, "error: ')' expected: In (1,2"},
      {"'abc", kText, "error: Quote is absent: 'abc"},
      {"= 'a' AND = 'b", kText, "error: Quote is absent: = 'a' AND = 'b"},
      {"(1)", kText, "error: Error in expression: (1)"},
      {"AND 5", kNumber, "error: Error in expression: AND 5"},
      {"=", kText, "error: Unexpected expression after operator: ="},
      {"Null", kText, "error: Unexpected expression after operator: Null"},
      {"= AND", kText, "error: Unexpected expression after operator: = AND"},
      {"> 5 > 6", kNumber, "error: Unexpected AND or OR: > 5 > 6"},
      {"'a' 'b'", kText, "error: Unexpected AND or OR: 'a' 'b'"},
      {"=5 (", kText, "error: Incorrect expression: =5 ("},
      {"'a' NOT", kText, "error: Incorrect expression: 'a' NOT"},
      // a conjunction at the end stands alone; anything else after it, or after the
      // second condition, is refused
      {"> 5 OR", kNumber, "3 f5 14 0 null"},
      {"> 5 AND   ", kNumber, "3 f5 13 0 null"},
      {"> 5 OR (", kNumber, "error: Incorrect expression: > 5 OR ("},
      {"> 5 OR < 3 (", kNumber, "error: Incorrect expression: > 5 OR < 3 ("},
      {"In (1) AND In (2) x", kNumber, "error: Incorrect expression: In (1) AND In (2) x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text, c.kind), c.expected) << c.text;
}

TEST(FilterLanguage, OperandsConvertByValueKind) {
  // A number operand that does not convert raises the platform's conversion error.
  EXPECT_NE(Parse("> 5 XOR 3", kNumber).find("5 XOR 3"), std::string::npos);
  // XOR is no conjunction, so everything after the operator is one operand: a text column keeps
  // it, while a number column fails to convert it.
  EXPECT_EQ(Parse("> 5 XOR 3", kText), "3 '5 XOR 3'");
  // Seven characters cover just the "error: " prefix, so the test asks for a failure without
  // fixing the wording of the conversion message.
  EXPECT_EQ(Parse("~ abc", kNumber).substr(0, 7), "error: ");
  EXPECT_EQ(Parse("= maybe", kDate).substr(0, 7), "error: ");
  // Boolean and untyped columns keep text.
  EXPECT_EQ(Parse("= True", 4), "1 'True'");
  // A bare operand takes = here, as in a number column; only text columns default to like.
  EXPECT_EQ(Parse("5", 0), "1 '5'");
  // Empty text is no error: it yields an expression without a condition.
  EXPECT_EQ(Parse("", kText), "0 null");

  // With "," as the decimal separator a number column reads "1,5" as one number.
  TFormatSettings& fs = FormatSettings();
  // The settings are shared by the whole process, so the old separator is put back at the end for
  // the tests that read "2.5".
  const char saved = fs.DecimalSeparator;
  fs.DecimalSeparator = ',';
  EXPECT_EQ(Parse("1,5", kNumber), "1 f1,5");
  // A text column still splits at the comma, whatever the decimal separator is.
  EXPECT_EQ(Parse("1,5", kText), "9 ['1','5']");
  fs.DecimalSeparator = saved;
}

TEST(FilterLanguage, DefaultOperatorsGiveBareOperandsTheirMeaning) {
  // From 11 on, a default has its own meaning, unlike the same number in a result: 11 and 12 add a
  // trailing %, 13 and 14 a leading one, 15 and 16 both, with the even ones negated. An operand
  // that already holds a % is left alone, a list turns into In or not In, and the second operand
  // of "x OR y" gets plain like without a pattern.
  const struct {
    int def;
    const char* text;
    const char* expected;
  } cases[] = {
      {1, "abc", "1 'abc'"},      {2, "abc", "2 'abc'"},
      {5, "3", "5 '3'"},          {11, "abc", "7 'abc%'"},
      {12, "abc", "8 'abc%'"},    {13, "abc", "7 '%abc'"},
      {14, "abc", "8 '%abc'"},    {15, "abc", "7 '%abc%'"},
      {16, "abc", "8 '%abc%'"},   {15, "%abc", "7 '%abc'"},
      {9, "abc", "9 'abc'"},      {2, "a,b", "10 ['a','b']"},
      {15, "a,b", "9 ['a','b']"}, {11, "x OR y", "7 'x%' 14 7 'y'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text, kText, c.def), c.expected) << c.def << " " << c.text;
}

TEST(FilterLanguage, TheTextFormReadsBackToTheSameExpression) {
  const Case cases[] = {
      {"= 'it''s'", kText, nullptr},
      {"~ '50%_off'", kText, nullptr},
      {"!~ 'a AND b%'", kText, nullptr},
      {"In ('x,y','O''Brien')", kText, nullptr},
      {"!In ('张三','李四')", kText, nullptr},
      {"> 1.5", kNumber, nullptr},
      {"<= -3", kNumber, nullptr},
      {"=Null", kText, nullptr},
      {"<>Null", kNumber, nullptr},
      {"In (1,2,3)", kNumber, nullptr},
      {"= ' lead'", kText, nullptr},
      {"> 2021-3-4", kDate, nullptr},
  };
  // Expressions are compared rather than texts, since the written form may differ from the typed
  // one. The operand ' lead' depends on its quotes being written, because a bare operand is
  // trimmed.
  for (const Case& c : cases) {
    TSTFilterExpressionEh e;
    e.ValueKind = c.kind;
    ParseFilterExpressionText(c.text, e, 0);
    AnsiString text;
    ConditionDisplayText(e.FirstOperator, e.FirstOperand, text);
    EXPECT_EQ(Parse(text, c.kind), Render(e)) << c.text << " -> " << text;
  }
  AnsiString text;
  ConditionDisplayText(9, VarArrayOf({Variant("a"), Variant("b")}), text);
  EXPECT_EQ(text, "In ('a','b')");
  // For a Null test the operator code alone decides the text, and no blank is written before Null.
  ConditionDisplayText(12, Null(), text);
  EXPECT_EQ(text, "<>Null");
  ConditionDisplayText(3, Variant(5.0), text);
  EXPECT_EQ(text, "> 5");
  // The quote inside the text is doubled, which the parser undoes when it reads the operand back.
  OperandDisplayText(Variant("O'Brien"), text);
  EXPECT_EQ(text, "'O''Brien'");
  // A conjunction standing alone is written as typed and read back the same.
  TSTFilterExpressionEh alone;
  alone.ValueKind = kNumber;
  ParseFilterExpressionText("> 5 OR", alone, 0);
  EXPECT_EQ(Parse(ExpressionDisplayText(alone), kNumber), "3 f5 14 0 null");
}

TEST(FilterLanguage, AFailedParseLeavesTheExpressionAsItWas) {
  TSTFilterExpressionEh e;
  e.ValueKind = kNumber;
  ParseFilterExpressionText("> 1 AND < 9", e, 0);
  // Each text fails at a different stage: after the conjunction, inside a list, and while
  // converting the second operand. By the last one the parser has already read a valid first
  // condition of 2, which must not replace the stored 1.
  for (const char* bad : {"> 2 OR (", "In (3,4", "> 2 AND < x"}) {
    EXPECT_THROW(ParseFilterExpressionText(bad, e, 0), Exception) << bad;
    EXPECT_EQ(Render(e), "3 f1 13 4 f9") << bad;
  }
  // A reset clears the conditions but keeps the value kind, which belongs to the column and not to
  // the typed text.
  ResetFilterExpression(e);
  EXPECT_EQ(Render(e), "0 null");
  EXPECT_EQ(e.ValueKind, kNumber);
}

TEST(FilterLanguage, ValueKindsOfFieldTypes) {
  const struct {
    TFieldType type;
    Byte kind;
  } cases[] = {{ftString, 1},    {ftWideString, 1}, {ftMemo, 1},     {ftGuid, 1},    {ftInteger, 2},
               {ftFloat, 2},     {ftAutoInc, 2},    {ftLargeint, 2}, {ftDate, 3},    {ftDateTime, 3},
               {ftTimeStamp, 3}, {ftBoolean, 4},    {ftBlob, 0},     {ftUnknown, 0}, {ftVariant, 0}};
  for (const auto& c : cases) EXPECT_EQ(FieldTypeValueKind(c.type), c.kind) << static_cast<int>(c.type);
}

TEST(FilterLanguage, TheLexerReadsOperatorsWordsAndOperands) {
  const struct {
    const char* text;
    int token;
    // Positions count from 1, and blanks after an operator are consumed: in "<= 5" the next
    // position is 4, where the 5 stands. A bracket gives token 0 and is not consumed, so the
    // position stays at 1.
    int next;  // position after the token
  } cases[] = {{"<= 5", 6, 4}, {"<>x", 2, 3},   {"!= 1", 2, 4},  {"~x", 7, 2},     {"NOT ~ x", 8, 7},
               {"& 1", 13, 3}, {"or 1", 14, 4}, {"NULL", 11, 5}, {"abc d", 15, 6}, {"(", 0, 1}};
  for (const auto& c : cases) {
    int pos = 1, token = -1;
    Variant operand;
    ReadFilterToken(c.text, pos, token, operand, true);
    EXPECT_EQ(token, c.token) << c.text;
    EXPECT_EQ(pos, c.next) << c.text;
  }
  int pos = 10, token = -1;
  Variant operand;
  // Starting beyond the end of the text gives token 0 and an empty operand instead of reading
  // outside the string.
  ReadFilterToken("abc", pos, token, operand, true);
  EXPECT_EQ(token, 0);
  EXPECT_EQ(VarToStr(operand), "");
}

}  // namespace
