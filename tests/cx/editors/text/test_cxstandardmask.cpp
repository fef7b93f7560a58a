// The fixed-position edit mask: masks and texts checked as typed and after fitting,
// with the edit-value text of each, and the parsing of the trailing fields.
#include "cx/editors/text/cxStandardMask.h"

#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

namespace {

class StandardMask : public ::testing::Test {
 protected:
  // The mask puts the system's date and time separators in place of '/' and ':', so both are fixed
  // here. Otherwise rows such as "31/12/99" and "09:30" would depend on the machine's regional
  // settings. The old settings are saved first so that TearDown can put them back.
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings().DateSeparator = '/';
    FormatSettings().TimeSeparator = ':';
  }
  void TearDown() override { FormatSettings() = saved_; }

 private:
  TFormatSettings saved_;
};

// Text is taken by value because IsValid writes converted letters back into its argument. With the
// copy, the caller's text stays as it was for the next check.
AnsiString Verdict(const TcxStandardMask& M, AnsiString Text) { return M.IsValid(Text) ? "accepted" : "rejected"; }

struct TStandardMaskCase {
  const char* Mask;
  const char* Text;
  const char* AsTyped;   // IsValid of the text itself
  const char* Fitted;    // FitText with the rewritten characters
  const char* Fit;       // IsValid of the fitted text: "accepted", or "partial" while places are open
  const char* EditText;  // ToEditText of the fitted text
};

// Each row runs as a chain: the raw text is judged, then fitted, the fitted text is judged again,
// and the edit value is made from the fitted text and not from the raw one.
TEST_F(StandardMask, MasksAndTexts) {
  // Fitting drops what no place takes and closes the gap: "12a4" in "0000" becomes "124_". A blank
  // in the text keeps its place instead, so "1_34" stays as it is. Literals missing from the text
  // are put in, and a middle field of 0 takes them out of the edit value again: "123" in "(00)0;0"
  // is fitted to "(12)3" and saved as "123".
  static const TStandardMaskCase cases[] = {
      {"000", "", "rejected", "___", "partial", "   "},
      {"000", "123", "accepted", "123", "accepted", "123"},
      {"000", "12", "rejected", "12_", "partial", "12 "},
      {"000", "1234", "rejected", "123", "accepted", "123"},
      {"000", "12_", "rejected", "12_", "partial", "12 "},
      {"009", "12_", "accepted", "12_", "accepted", "12 "},
      {"009", "12 ", "accepted", "12_", "accepted", "12 "},
      {"0000", "12a4", "rejected", "124_", "partial", "124 "},
      {"0000", "1_34", "rejected", "1_34", "partial", "1 34"},
      {"000;0;*", "", "rejected", "***", "partial", "   "},
      {"000;0;*", "1*3", "rejected", "1*3", "partial", "1 3"},
      {"(00)0;0", "123", "rejected", "(12)3", "accepted", "123"},
      {"(00)0;1", "(12)3", "accepted", "(12)3", "accepted", "(12)3"},
      {"(00)0", "(12)3", "accepted", "(12)3", "accepted", "(12)3"},
      {">LL", "ab", "accepted", "AB", "accepted", "AB"},
      {"<LL", "AB", "accepted", "ab", "accepted", "ab"},
      {">L<L<>L", "aBc", "accepted", "Abc", "accepted", "Abc"},
      {"LL", "a1", "rejected", "a_", "partial", "a "},
      {"ll", "", "rejected", "__", "accepted", "  "},
      {"AA", "1b", "accepted", "1b", "accepted", "1b"},
      {"CC", "-+", "accepted", "-+", "accepted", "-+"},
      {"#99", "-5", "rejected", "-5_", "accepted", "-5 "},
      {"00-00", "1234", "rejected", "12-34", "accepted", "12-34"},
      {"00-00", "12-34", "accepted", "12-34", "accepted", "12-34"},
      {"!99/99/00;1;_", "311299", "rejected", "31/12/99", "accepted", "31/12/99"},
      {"!99/99/00;0;_", "31/12/99", "accepted", "31/12/99", "accepted", "311299"},
      {"00:00", "0930", "rejected", "09:30", "accepted", "09:30"},
      {"\\0\\L00", "0L12", "accepted", "0L12", "accepted", "0L12"},
      {"\\0\\L00", "12", "rejected", "0L12", "accepted", "0L12"},
      {"a;b", "x", "rejected", "x;b", "accepted", "x;b"},
      {"a;b", "", "rejected", "_;b", "accepted", " ;b"},
      {"0;00", "123", "rejected", "1;23", "accepted", "1;23"},
      {"00;1;", "12", "rejected", "12;1;", "accepted", "12;1;"},
      {"00;1;#", "1", "rejected", "1#", "partial", "1 "},
      {"00;1;;", "", "rejected", ";;", "partial", "  "},
      {"!", "123", "rejected", "", "accepted", ""},
      {"", "", "accepted", "", "accepted", ""},
      {"00\\", "12", "accepted", "12", "accepted", "12"},
      // Chinese literals are two positions; a trail byte is never a mask character.
      {"电话 000", "123", "rejected", "电话 123", "accepted", "电话 123"},
      {"稟000", "稟456", "accepted", "稟456", "accepted", "稟456"},
      // A double-byte character takes two neighbouring places whole and keeps its case.
      {">CC", "碼", "accepted", "碼", "accepted", "碼"},
      {"CC", "確", "accepted", "確", "accepted", "確"},
      {"C0C", "確1", "rejected", "1__", "partial", "1  "},
      {"CCC", "1確", "accepted", "1確", "accepted", "1確"},
  };
  for (const TStandardMaskCase& c : cases) {
    SCOPED_TRACE(std::string("mask ") + c.Mask + ", text " + c.Text);
    TcxStandardMask m;
    m.SetMask(c.Mask);
    EXPECT_EQ(Verdict(m, c.Text), c.AsTyped);
    AnsiString fitted = c.Text;
    // With true, the converted characters are written back: "ab" in ">LL" comes out as "AB".
    m.FitText(fitted, true);
    EXPECT_EQ(fitted, c.Fitted);
    // "partial" is a word of this table only. IsValid answers yes or no, so a text with required
    // places still open has to come out as "rejected". The std::string makes the comparison one of
    // characters and not of pointers.
    EXPECT_EQ(Verdict(m, fitted), std::string(c.Fit) == "partial" ? "rejected" : "accepted");
    // ToEditText changes its argument in place, turning blanks into spaces and dropping literals
    // that are not saved, so it works on a copy.
    AnsiString edit = fitted;
    m.ToEditText(edit);
    EXPECT_EQ(edit, c.EditText);
  }
}

// A tail is a field only if it has the right form. "00;1" has two positions, but "00;2" keeps ";2"
// as literals and has four. In "0;1;_0" the last part is longer than one character, so the whole
// mask is read as six positions.
TEST_F(StandardMask, EmptyTextsAndTrailingFields) {
  struct {
    const char* Mask;
    int Count;
    const char* EmptyDisplay;
    const char* EmptyEdit;
    char Blank;
    bool SaveLiterals;
  } static const cases[] = {
      {"000", 3, "___", "   ", '_', true},
      {"000;0;*", 3, "***", "   ", '*', false},
      {"(00)0;0", 5, "(__)_", "   ", '_', false},
      {"(00)0;1", 5, "(__)_", "(  ) ", '_', true},
      {"!99/99/00;1;_", 8, "__/__/__", "  /  /  ", '_', true},
      {"a;b", 3, "_;b", " ;b", '_', true},
      {"0;1;_0", 6, "_;1;__", " ;1;_ ", '_', true},
      {"00;1", 2, "__", "  ", '_', true},
      {"00;2", 4, "__;2", "  ;2", '_', true},
      {">>L<><<l", 2, "__", "  ", '_', true},
      {"!", 0, "", "", '_', true},
      {"\\", 0, "", "", '_', true},
      // The trail byte of this literal is "A": two literal positions, no place.
      {"稟000", 5, "稟___", "稟   ", '_', true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mask);
    TcxStandardMask m;
    m.SetMask(c.Mask);
    EXPECT_EQ(m.Mask(), c.Mask);
    // Literals count as positions and case marks do not: "(00)0" has five, ">>L<><<l" has two.
    EXPECT_EQ(m.Count(), c.Count);
    EXPECT_EQ(m.EmptyDisplayText(), c.EmptyDisplay);
    EXPECT_EQ(m.EmptyEditText(), c.EmptyEdit);
    EXPECT_EQ(m.BlankChar(), c.Blank);
    EXPECT_EQ(m.SaveLiterals(), c.SaveLiterals);
  }
}

// One object takes two masks in turn. The second has neither the exclamation mark nor trailing
// fields, so everything the first one set must return to its default and not linger.
TEST_F(StandardMask, SetMaskStartsAfresh) {
  TcxStandardMask m;
  m.SetMask("!00;0;*");
  EXPECT_TRUE(m.LeadingExclamation());
  m.SetMask("L");
  EXPECT_FALSE(m.LeadingExclamation());
  EXPECT_EQ(m.BlankChar(), '_');
  EXPECT_TRUE(m.SaveLiterals());
  EXPECT_EQ(m.Count(), 1);
  EXPECT_TRUE(Is<TcxStandardMaskAlphaItem>(m.Items(0)));
  EXPECT_FALSE(static_cast<TcxStandardMaskManyItem*>(m.Items(0))->Optional);
}

TEST_F(StandardMask, PlacesAndTheirCase) {
  TcxStandardMask m;
  // The ten mask characters before the backslash pair give only five places, since '>', '<' and
  // "<>" change the case for what follows and take no position. The escaped c is the sixth item, a
  // literal.
  m.SetMask(">L<a<>9#C\\c");
  // An assertion that ends the test, because the lines below read items 0 to 5 by index.
  ASSERT_EQ(m.Count(), 6);
  EXPECT_TRUE(Is<TcxStandardMaskAlphaItem>(m.Items(0)));
  EXPECT_TRUE(Is<TcxStandardMaskAlphaNumericItem>(m.Items(1)));
  EXPECT_TRUE(Is<TcxStandardMaskNumericItem>(m.Items(2)));
  EXPECT_TRUE(Is<TcxStandardMaskNumericSymbolItem>(m.Items(3)));
  EXPECT_TRUE(Is<TcxStandardMaskASCIIItem>(m.Items(4)));
  EXPECT_TRUE(m.IsLiteral(5));
  // The cast is unchecked and fits places only, so it is used for items 0 to 4 and not for the
  // literal at 5.
  auto place = [&](int i) { return static_cast<TcxStandardMaskManyItem*>(m.Items(i)); };
  EXPECT_EQ(place(0)->CaseConversion, smccUpperCase);
  EXPECT_EQ(place(1)->CaseConversion, smccLowerCase);
  EXPECT_EQ(place(2)->CaseConversion, smccNone);
  EXPECT_TRUE(place(1)->Optional);
  EXPECT_TRUE(place(3)->Optional);
  EXPECT_FALSE(place(4)->Optional);
  // The case is converted even when the class refuses the character.
  char c = 'x';
  EXPECT_FALSE(m.Items(2)->Accepts(c));
  EXPECT_EQ(c, 'x');
  c = 'q';
  EXPECT_TRUE(place(0)->Accepts(c));
  EXPECT_EQ(c, 'Q');
  // Accepts writes through its argument, so c must be set again before each new check.
  c = 'q';
  TcxStandardMaskNumericItem upper(smccUpperCase);
  EXPECT_FALSE(upper.Accepts(c));
  EXPECT_EQ(c, 'Q');
}

// Without rewriting, FitText leaves the letters as typed, even under a '>' mark. IsValid converts
// them in any case, which is why it needs a variable of its own here.
TEST_F(StandardMask, FitWithoutRewrite) {
  TcxStandardMask m;
  m.SetMask(">LL");
  AnsiString s = "ab";
  m.FitText(s, false);
  EXPECT_EQ(s, "ab");
  AnsiString v = "ab";
  EXPECT_TRUE(m.IsValid(v));
  EXPECT_EQ(v, "AB");
}

// SetMask turns '/' into the separator of that moment, here '.', and keeps it as a literal. The
// later change to '-' must not show until a mask is set again.
TEST_F(StandardMask, SeparatorsAreTakenWhenTheMaskIsSet) {
  TcxStandardMask m;
  FormatSettings().DateSeparator = '.';
  m.SetMask("00/00");
  FormatSettings().DateSeparator = '-';
  EXPECT_EQ(m.EmptyDisplayText(), "__.__");
}

}  // namespace
