// Regular-expression masks: masks and typed texts with their outcome, every compile
// error with its position, stepping back, restarting and forced literals.
#include "cx/editors/text/cxRegExpr.h"

#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

namespace {

// Keeps the separators a test changes.
class RegExpr : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = FormatSettings(); }
  void TearDown() override { FormatSettings() = saved_; }

  static void Compile(TcxRegExpr& R, const AnsiString& Mask) { R.Compile(Mask); }

  // The errors of a mask that must not compile, one display form a line.
  static AnsiString Errors(const AnsiString& Mask) {
    TcxRegExpr r;
    try {
      r.Compile(Mask);
    } catch (const EcxRegExprError& e) {
      EXPECT_EQ(e.Errors(), r.ErrorList());
      EXPECT_EQ(e.Message(), "");
      EXPECT_FALSE(r.IsCompiled());
      AnsiString s;
      for (int i = 0; i < r.ErrorList()->Count(); ++i) s += (i ? "\n" : "") + r.ErrorList()->Items(i)->DisplayText();
      return s;
    }
    return "compiled";
  }

  // Feeds the text one character at a time: "accepted" when every character is taken
  // and the text may end there, "partial" when it may not end yet, or "rejected at N"
  // (1-based character) for the first character refused.
  static std::string Outcome(TcxRegExpr& R, const AnsiString& Text) {
    R.Restart();
    int n = 0;
    for (size_t i = 0, size = 0; i < Text.size(); i += size) {
      TcxRegExprChar c = cxRegExprCharAt(Text, i, &size);
      ++n;
      if (!R.Feed(c)) return "rejected at " + std::to_string(n);
    }
    return R.InFinalState() ? "accepted" : "partial";
  }

 private:
  TFormatSettings saved_;
};

struct TMatchCase {
  const char* Mask;
  const char* Text;
  const char* Outcome;
};

TEST_F(RegExpr, MasksAndTexts) {
  static const TMatchCase cases[] = {
      {"\\d\\d", "12", "accepted"},
      {"\\d\\d", "1", "partial"},
      {"\\d\\d", "123", "rejected at 3"},
      {"\\d\\d", "1a", "rejected at 2"},
      {"\\d{2,}", "1", "partial"},
      {"\\d{2,}", "12345", "accepted"},
      {"\\d{2,4}", "123", "accepted"},
      {"\\d{2,4}", "12345", "rejected at 5"},
      {"x{1,}", "xxx", "accepted"},
      {"(a|b)c\\1", "acb", "accepted"},  // the reference repeats the pattern, not the text
      {"(a|b)c\\1", "acc", "rejected at 3"},
      {"[a-]", "-", "accepted"},
      {"[a-]", "b", "rejected at 1"},
      {"[^\\d]", "x", "accepted"},
      {"[^\\d]", "5", "rejected at 1"},
      {"[.]", ".", "accepted"},
      {"[.]", "x", "rejected at 1"},
      {"a b", "ab", "accepted"},
      {"a b", "a b", "rejected at 2"},
      {"'a b'", "a b", "accepted"},
      {"'it''s'", "it's", "accepted"},
      {"a\\", "a", "accepted"},
      {"\\x41\\t", "A\t", "accepted"},
      {"\\w\\W\\s\\S", "_# x", "accepted"},
      {"\\w", "\xB0\xA1", "rejected at 1"},
      {"\\d\\d/\\d\\d", "12-31", "accepted"},  // '/' is the locale's date separator
      {"\\d\\d/\\d\\d", "12/31", "rejected at 3"},
      {"\\d\\d\\/\\d\\d", "12/31", "accepted"},
      {"\\d\\d:\\d\\d", "12:30", "accepted"},
      {"\\d+\\p\\d\\d", "3.50", "accepted"},
      {"a+*", "aaa", "accepted"},
      {"a??", "", "accepted"},
      {"a??", "a", "accepted"},
      {"(ab)+", "abab", "accepted"},
      {"(ab)+", "aba", "partial"},
      {"(ab)+", "abb", "rejected at 3"},
      {"(a?){2}", "aa", "accepted"},
      {"(a?){2}", "aaa", "rejected at 3"},
      // Before, b(a?) never took b alone and x{0} could never be complete.
      {"b(a?)", "b", "accepted"},
      {"b(a?)", "ba", "accepted"},
      {"x{0}", "", "accepted"},
      {"x{0}", "x", "rejected at 1"},
      {"bx{0}", "b", "accepted"},
      // A reference to a group replaced by its count copies the group as written
      // (before, it reached the freed group).
      {"(ab){2}\\1", "ababab", "accepted"},
      {"(ab){2}\\1", "abababab", "rejected at 7"},
      {"((a)b){2}\\2", "ababa", "accepted"},
      // Telephone numbers and e-mail addresses.
      {"1[3-9]\\d{9}", "13812345678", "accepted"},
      {"1[3-9]\\d{9}", "1381234", "partial"},
      {"1[3-9]\\d{9}", "12", "rejected at 2"},
      {"(\\(0\\d{2,3}\\))?\\d{7,8}", "(010)62345678", "accepted"},
      {"(\\(0\\d{2,3}\\))?\\d{7,8}", "6234567", "accepted"},
      {"(\\(0\\d{2,3}\\))?\\d{7,8}", "(1", "rejected at 2"},
      {"\\w+(\\.\\w+)*@\\w+(\\.\\w+)+", "li.si@mail.cn", "accepted"},
      {"\\w+(\\.\\w+)*@\\w+(\\.\\w+)+", "li@mail", "partial"},
      {"\\w+(\\.\\w+)*@\\w+(\\.\\w+)+", "@", "rejected at 1"},
      // Chinese text: a double-byte character is one character of the mask and of the text.
      {"张三|李四", "张三", "accepted"},
      {"张三|李四", "李", "partial"},
      {"张三|李四", "张四", "rejected at 2"},
      {"好+", "好好好", "accepted"},
      {"[张李王]\\d+", "王5", "accepted"},
      {"[啊-座]+", "中文", "accepted"},
      {"[啊-座]+", "中a", "rejected at 2"},
      {"..", "张三", "accepted"},
      {"'电话：'\\d+", "电话：123", "accepted"},
      {"\\d+'年'\\d+'月'", "2024年3", "partial"},
  };
  for (const TMatchCase& c : cases) {
    TcxRegExpr r;
    r.Compile(c.Mask);
    EXPECT_EQ(Outcome(r, c.Text), c.Outcome) << "mask " << c.Mask << ", text " << c.Text;
  }
}

struct TErrorCase {
  const char* Mask;
  const char* Errors;
};

TEST_F(RegExpr, ErrorsWithTheirPositions) {
  static const TErrorCase cases[] = {
      {"", "The source stream is empty"},
      {" \t\r\n", "The source stream is empty"},
      {"(ab", "Missing ')'"},
      {"ab)", "Unnecessary ')'"},
      {")(", "Line1, Char1: Illegal ')'\nThe alternative should not be empty"},
      {"|a", "Line1, Char1: The alternative should not be empty"},
      {"a|", "The alternative should not be empty"},
      {"()", "Line1, Char2: The block should not be empty"},
      {"?a", "Line1, Char1: Illegal quantifier '?'"},
      {"a**", "Line1, Char3: The '*' quantifier cannot be applied here"},
      {"(a?)+", "Line1, Char5: The '+' quantifier cannot be applied here"},
      {"\\d{3,2}", "Line1, Char6: Incorrect parameter quantifier\nLine1, Char7: Illegal '}'"},
      {"\\d?{2}", "Line1, Char4: The parameter quantifier cannot be applied here"},
      {"{2}",
       "Line1, Char1: Incorrect parameter quantifier\nLine1, Char2: Illegal integer value\n"
       "Line1, Char3: Illegal '}'"},
      {"a{2", "Line1, Char4: Missing '}'"},
      {"a{x}", "Line1, Char3: Illegal 'x'"},
      {"a{'}", "Line1, Char3: Illegal ' ' '"},
      {"'abc", "Line1, Char5: Missing ' ' '"},
      {"[abc", "Line1, Char5: Missing ']'"},
      {"[a-", "Line1, Char4: Missing ']'"},
      {"[]", "Line1, Char2: Can't create empty enumeration"},
      {"[a-a]", "Line1, Char4: The starting character of the subrange must be less than the finishing one"},
      {"[a-b-c]", "Line1, Char5: Illegal '-'"},
      {"\\x4", "Line1, Char4: Hexadecimal number expected"},
      {"\\x4g", "Line1, Char4: Hexadecimal number expected but 'g' found"},
      {"\\ a", "Line1, Char2: The space character is not allowed after '\\'"},
      {"(a)\\2", "Line1, Char4: Too big reference number"},
      {"ab\r\nc**", "Line2, Char3: The '*' quantifier cannot be applied here"},
      // Columns count bytes: a Chinese character takes two.
      {"张三**", "Line1, Char6: The '*' quantifier cannot be applied here"},
      {"[座-啊]", "Line1, Char5: The starting character of the subrange must be less than the finishing one"},
      {"'张三", "Line1, Char6: Missing ' ' '"},
      // Before, an open count of a part that can match nothing looped the automaton, an
      // over-long count escaped as a conversion error and any count was built in full.
      {"(a?){1,}", "Line1, Char5: The parameter quantifier cannot be applied here"},
      {"a{99999999999}", "Line1, Char3: Illegal integer value\nLine1, Char14: Illegal '}'"},
      {"a{1000000}", "Line1, Char2: The regular expression is too complex"},
      {"(ab){2,1000}", "Line1, Char5: The regular expression is too complex"},
  };
  for (const TErrorCase& c : cases) EXPECT_EQ(Errors(c.Mask), c.Errors) << "mask " << c.Mask;
}

TEST_F(RegExpr, DeepOrWideMasksAreRefused) {
  // Before, nesting overflowed the stack and every optional character linked to all
  // that followed it.
  EXPECT_EQ(Errors(AnsiString(5000, '(') + "a" + AnsiString(5000, ')')),
            "Line1, Char" + IntToStr(TcxRegExpr::MaxDepth + 1) + ": The regular expression is too complex");
  AnsiString optional;
  for (int i = 0; i < 2000; ++i) optional += "a?";
  EXPECT_EQ(Errors(optional), "The regular expression is too complex");
  // References that double at every step, then counted.
  AnsiString doubling = "(a)";
  for (char k = '1'; k <= '8'; ++k) doubling += AnsiString("(\\") + k + "\\" + k + ")";
  EXPECT_EQ(Errors(doubling + "{100}"),
            "Line1, Char" + IntToStr(doubling.size() + 1) + ": The regular expression is too complex");
  EXPECT_EQ(Errors(AnsiString(TcxRegExpr::MaxStates + 1, 'a')),
            "Line1, Char" + IntToStr(TcxRegExpr::MaxStates + 1) + ": The regular expression is too complex");
}

TEST_F(RegExpr, RepeatedAlternativesDoNotMultiplyTheStates) {
  TcxRegExpr r;
  r.Compile("(a|a|a)*");
  for (int i = 0; i < 1000; ++i) {
    TcxRegExprChar c = 'a';
    ASSERT_TRUE(r.Feed(c));
    // Before, the list of current states tripled at every character.
    ASSERT_LE(r.Automat()->Current()->Count(), 3);
  }
  EXPECT_TRUE(r.InFinalState());
}

TEST_F(RegExpr, ErrorDisplayForms) {
  EXPECT_EQ(TcxRegExprError(2, 7, "x").DisplayText(), "Line2, Char7: x");
  EXPECT_EQ(TcxRegExprError(3, 0, "x").DisplayText(), "Line3: x");
  EXPECT_EQ(TcxRegExprError(0, 5, "x").DisplayText(), "x");
}

TEST_F(RegExpr, CompileStates) {
  TcxRegExpr r;
  EXPECT_FALSE(r.IsCompiled());
  EXPECT_EQ(r.CompiledSource(), nullptr);
  try {
    TcxRegExprChar c = '1';
    r.Feed(c);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Regular expression is not compiled");
  }
  EXPECT_THROW(r.Compile(static_cast<TStream*>(nullptr)), EcxRegExprError);
  ASSERT_EQ(r.ErrorList()->Count(), 1);
  EXPECT_EQ(r.ErrorList()->Items(0)->Text, "The source stream is not assigned");

  // A later compilation starts afresh.
  EXPECT_THROW(r.Compile("a**"), EcxRegExprError);
  EXPECT_EQ(r.ErrorList()->Count(), 1);
  r.Compile("\\d-\\d");
  EXPECT_TRUE(r.IsCompiled());
  EXPECT_EQ(r.ErrorList()->Count(), 0);
  ASSERT_NE(r.CompiledSource(), nullptr);

  // A copy compiles the kept source again.
  TcxRegExpr copy;
  copy.Compile(r.CompiledSource());
  EXPECT_EQ(Outcome(copy, "1-2"), "accepted");

  EXPECT_THROW(r.Compile("("), EcxRegExprError);
  EXPECT_FALSE(r.IsCompiled());
  EXPECT_EQ(r.CompiledSource(), nullptr);
  EXPECT_THROW(r.Restart(), Exception);
}

TEST_F(RegExpr, StartFinalAndStepBack) {
  TcxRegExpr r;
  r.Compile("\\d\\d");
  EXPECT_TRUE(r.InStartState());
  TcxRegExprChar c = '1';
  EXPECT_TRUE(r.Feed(c));
  EXPECT_FALSE(r.InStartState());
  EXPECT_TRUE(r.StepBack());
  EXPECT_TRUE(r.InStartState());
  EXPECT_FALSE(r.StepBack());
  for (char d : {'1', '2'}) {
    c = static_cast<TcxRegExprChar>(d);
    EXPECT_TRUE(r.Feed(c));
  }
  EXPECT_TRUE(r.InFinalState());
  c = '3';
  EXPECT_FALSE(r.Feed(c));
  EXPECT_TRUE(r.InFinalState());
  EXPECT_TRUE(r.StepBack());
  EXPECT_FALSE(r.InFinalState());
  r.Restart();
  EXPECT_TRUE(r.InStartState());
  EXPECT_FALSE(r.StepBack());
}

TEST_F(RegExpr, FeedTextSkipsRefusedCharacters) {
  TcxRegExpr r;
  r.Compile("\\d\\d");
  AnsiString accepted;
  r.FeedText("x1y2", accepted);
  EXPECT_EQ(accepted, "12");
  EXPECT_TRUE(r.InFinalState());
  r.Restart();
  r.Compile("'张'\\d");
  r.FeedText("a张b3", accepted);
  EXPECT_EQ(accepted, "张3");
}

TEST_F(RegExpr, CaseInsensitiveMatching) {
  TcxRegExpr r;
  r.Compile("ab[a-c][x]");
  TcxRegExprChar a = 'A';
  EXPECT_FALSE(r.Feed(a));
  r.SetCaseInsensitive(true);
  AnsiString typed;
  for (char ch : {'A', 'B'}) {
    TcxRegExprChar c = static_cast<TcxRegExprChar>(ch);
    ASSERT_TRUE(r.Feed(c));
    typed += static_cast<char>(c);
  }
  EXPECT_EQ(typed, "ab");  // rewritten to the mask's letter case
  TcxRegExprChar upper = 'C';
  EXPECT_FALSE(r.Feed(upper));  // subranges do not fold case
  TcxRegExprChar lower = 'c';
  EXPECT_TRUE(r.Feed(lower));
  TcxRegExprChar x = 'X';
  EXPECT_TRUE(r.Feed(x));  // a single letter in brackets does
  EXPECT_EQ(x, 'x');
}

TEST_F(RegExpr, SeparatorsOfTheLocale) {
  TcxRegExpr r;
  r.Compile("\\d/\\d:\\d\\p");
  FormatSettings().DecimalSeparator = ',';  // \p took '.' when compiled
  EXPECT_EQ(Outcome(r, "1-2:3."), "accepted");
  TcxRegExprChar c = '1';
  r.Restart();
  r.Feed(c);
  FormatSettings().DateSeparator = '/';  // a separator is read when a character is fed
  TcxRegExprChar sep = '/';
  EXPECT_TRUE(r.Feed(sep));
  FormatSettings().TimeSeparator = '.';
  EXPECT_EQ(Outcome(r, "1/2.3."), "accepted");
}

TEST_F(RegExpr, ForcedLiterals) {
  TcxRegExpr r;
  AnsiString added;
  int removed = 0;
  r.OnLiteralAdded = [&](TcxRegExprChar c) { added += cxRegExprCharToStr(c); };
  r.OnLiteralRemoved = [&] { ++removed; };
  r.Compile("\\d\\d-\\d\\d");
  r.SetAutoLiterals(true);
  for (char d : {'1', '2'}) {
    TcxRegExprChar c = static_cast<TcxRegExprChar>(d);
    ASSERT_TRUE(r.Feed(c));
  }
  EXPECT_EQ(added, "-");
  EXPECT_TRUE(r.StepBack());  // drops the forced '-' and the 2 before it
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(r.Automat()->HistoryCount(), 1);
  EXPECT_TRUE(r.StepBack());
  EXPECT_TRUE(r.InStartState());
  EXPECT_EQ(removed, 1);

  // Leading literals are filled when the expression is compiled with the flag on.
  added.clear();
  r.Compile("\\(\\d\\d\\d\\)");
  EXPECT_EQ(added, "(");
  EXPECT_FALSE(r.InStartState());

  // Nothing is forced where the text may already end, or where a character is optional.
  for (const char* mask : {"\\d\\d(:\\d\\d)?", "\\d\\d(a?)"}) {
    added.clear();
    r.Compile(mask);
    for (char d : {'1', '2'}) {
      TcxRegExprChar c = static_cast<TcxRegExprChar>(d);
      ASSERT_TRUE(r.Feed(c));
    }
    EXPECT_EQ(added, "") << mask;
  }

  // Chinese literals are forced whole.
  added.clear();
  r.Compile("\\d+'年'|\\d'月'");
  TcxRegExprChar c = '1';
  ASSERT_TRUE(r.Feed(c));
  EXPECT_EQ(added, "");
  r.Compile("\\d'年'\\d");
  c = '1';
  ASSERT_TRUE(r.Feed(c));
  EXPECT_EQ(added, "年");
}

TEST_F(RegExpr, DumpShowsTheTree) {
  auto* alts = new TcxRegExprParserAlts();
  auto* alt = new TcxRegExprParserAlt();
  alts->Add(alt);
  alt->Add(new TcxRegExprParserSimpleItem(new TcxRegExprDigit(), new TcxRegExprPlusQuantifier()));
  auto* group = new TcxRegExprParserBlockItem(new TcxRegExprQuestionQuantifier());
  group->Alts()->Add(new TcxRegExprParserAlt());
  alt->Add(group);
  EXPECT_EQ(alts->Dump(),
            "<Start_Alt>\r\nitem --> +\r\n<Start_Block>\r\n<Start_Alt>\r\n<Finish_Alt>\r\n<Finish_Block> --> ?\r\n"
            "<Finish_Alt>\r\n");
  alts->Free();
}

}  // namespace
