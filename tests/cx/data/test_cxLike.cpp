#include "cx/data/cxLike.h"

#include "cx/data/cxDataConsts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

bool Like(const AnsiString& text, const AnsiString& pattern, char escape = 0) {
  return LikeMatchChars(text.data(), static_cast<int>(text.size()), pattern.data(), escape, '_', '%',
                        static_cast<int>(pattern.size()));
}

// A plain table of which pattern prefix matches which text prefix, one byte a character.
bool ReferenceLike(const std::string& t, const std::string& p) {
  std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(t.size() + 1, false));
  m[0][0] = true;
  for (size_t i = 1; i <= p.size(); ++i) {
    for (size_t j = 0; j <= t.size(); ++j) {
      if (p[i - 1] == '%') m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
      else if (j > 0) m[i][j] = m[i - 1][j - 1] && (p[i - 1] == '_' || p[i - 1] == t[j - 1]);
    }
  }
  return m[p.size()][t.size()];
}

}  // namespace

TEST(LikeMatch, PatternsAndTexts) {
  struct Case {
    const char* text;
    const char* pattern;
    char escape;
    bool matches;
  };
  const Case cases[] = {
      {"abc", "a%", 0, true},
      {"abc", "a_c", 0, true},
      {"abc", "%c", 0, true},
      {"abc", "%b%", 0, true},
      {"abc", "abc", 0, true},
      {"abc", "a_", 0, false},
      {"abc", "A%", 0, false},  // case matters
      {"abc", "ab", 0, false},
      {"abc", "abcd", 0, false},
      {"abc", "___", 0, true},
      {"abc", "____", 0, false},
      {"", "%", 0, true},
      {"", "", 0, true},
      {"a", "", 0, false},
      {"", "_", 0, false},
      {"a", "a%", 0, true},
      // An any-run that is not the last pattern character also matches nothing (before,
      // "a%%" did not match "a" though "a%" did).
      {"a", "a%%", 0, true},
      {"", "%%", 0, true},
      {"ab", "a%b", 0, true},
      {"a%b", "a!%b", '!', true},
      {"axb", "a!%b", '!', false},
      {"a_b", "a!_b", '!', true},
      {"axb", "a!_b", '!', false},
      {"a!b", "a!!b", '!', true},
      {"50%", "%!%", '!', true},
      {"500", "%!%", '!', false},
      {"ab", "ab!", '!', true},  // an escape at the end escapes nothing
      {"张三", "张%", 0, true},
      {"张三", "张_", 0, true},  // the any-one wildcard takes a whole Chinese character
      {"张三", "张__", 0, false},
      {"张三丰", "%三%", 0, true},
      {"张三丰", "_三_", 0, true},
      {"李四", "张%", 0, false},
      {"塔维智能电话本", "%智能%", 0, true},
      // The second byte of 丂 (81 40) is '@': it neither matches a lone '@' nor ends a
      // character early.
      {"丂", "%@", 0, false},
      {"丂@", "%@", 0, true},
      {"癮", "%a%", 0, false},  // second byte 'a'
  };
  for (const Case& c : cases)
    EXPECT_EQ(Like(c.text, c.pattern, c.escape), c.matches) << "'" << c.text << "' LIKE '" << c.pattern << "'";
  EXPECT_TRUE(LikeMatch("abc", "a*", '*', '?'));
  EXPECT_TRUE(LikeMatch("abc", "?b?", '*', '?'));
  EXPECT_FALSE(LikeMatch("abc", "a%", '*', '?'));
}

TEST(LikeMatch, ManyWildcardsDoNotBacktrackForEver) {
  AnsiString text(60, 'a');
  EXPECT_FALSE(Like(text, "%a%a%a%a%a%a%b"));
  EXPECT_TRUE(Like(text + "b", "%a%a%a%a%a%a%b"));
  EXPECT_FALSE(Like(AnsiString(5000, 'a'), AnsiString(2000, '%') + "_%b"));
  // Every result equals that of a plain table over random patterns.
  std::mt19937 rng(7);
  const char alphabet[] = "ab%_";
  for (int i = 0; i < 3000; ++i) {
    std::string t, p;
    for (int k = rng() % 9; k > 0; --k) t += "ab"[rng() % 2];
    for (int k = rng() % 7; k > 0; --k) p += alphabet[rng() % 4];
    EXPECT_EQ(Like(t, p), ReferenceLike(t, p)) << "'" << t << "' LIKE '" << p << "'";
  }
}

TEST(LikePatterns, CollapseAndClassify) {
  AnsiString s = "%%a%%%b%";
  CollapseLikeWildcards(s, '%');
  EXPECT_EQ(s, "%a%b%");
  struct Case {
    const char* pattern;
    char wildcard;
    LikePatternKind kind;
    const char* left;
  };
  const Case cases[] = {
      {"%%abc%", '%', lpkBoth, "abc"},
      {"%", '%', lpkNone, "%"},  // shorter than two characters: as it is
      {"%%", '%', lpkNone, "%"},
      {"abc%", '%', lpkTrailing, "abc"},
      {"%abc", '%', lpkLeading, "abc"},
      {"a%c", '%', lpkNone, "a%c"},
      // With '_' as the wildcard, a Chinese character whose second byte is '_' stays whole
      // (乢 is 81 5F).
      {"_乢", '_', lpkLeading, "乢"},
      {"a乢", '_', lpkNone, "a乢"},
  };
  for (const Case& c : cases) {
    AnsiString text = c.pattern;
    EXPECT_EQ(ClassifyLikePattern(text, c.wildcard), c.kind) << c.pattern;
    EXPECT_EQ(text, c.left) << c.pattern;
  }
}

TEST(ResourceStringGetter, StoredTextsUntilALoaderIsInstalled) {
  EXPECT_EQ(cxGetResourceString(cxSDataRecordIndexError), "RecordIndex out of range");
  EXPECT_EQ(cxGetResourceString(cxSDataProviderModeError), "This operation is not supported in provider mode");
  cxDataResourceStringLoader = [](const TcxResourceString& r, AnsiString& text) {
    text = AnsiString("[") + r.Identifier + "] " + r.Text;
  };
  AnsiString t;
  GetResourceString(cxSDataItemExistError, t);
  EXPECT_EQ(t, "[cxSDataItemExistError] Item already exists");
  cxDataResourceStringLoader = nullptr;
  EXPECT_EQ(cxGetResourceString(cxSDataItemExistError), "Item already exists");
}
