/*
 * Matches text against wildcard patterns and tells where a pattern's outer wildcards stand. The
 * matcher first turns the pattern into tokens, which settles escapes and character widths once,
 * then walks the text against them. Classification collapses wildcard runs first and then strips
 * the caller's string in place.
 */
#include "cx/data/cxLike.h"

#include "platform/core/encoding.h"

#include <vector>

namespace {

// Byte length of the character at p (of n bytes left): two for a lead byte with a byte
// after it.
int CharLength(const char* p, int n) { return (n >= 2 && IsDBCSLeadByte(static_cast<unsigned char>(p[0]))) ? 2 : 1; }

enum TokenKind { tkAnyRun, tkAnyOne, tkLiteral };

struct Token {
  TokenKind kind;
  // Points into the caller's pattern, which must outlive the token.
  const char* chars;  // a literal's bytes
  int length;
};

// Lengths are compared first, so a single-byte literal cannot match half of a double-byte
// character.
bool SameChar(const Token& t, const char* p, int length) {
  return t.length == length && (length == 1 ? t.chars[0] == p[0] : t.chars[0] == p[0] && t.chars[1] == p[1]);
}

}  // namespace

bool LikeMatchChars(const char* AText, int ATextLength, const char* APattern, char AEscape, char AAnyOne, char AAnyRun,
                    int APatternLength) {
  std::vector<Token> tokens;
  tokens.reserve(static_cast<size_t>(APatternLength > 0 ? APatternLength : 0));
  bool escaped = false;
  for (int i = 0; i < APatternLength;) {
    int len = CharLength(APattern + i, APatternLength - i);
    const char* c = APattern + i;
    i += len;
    // An escape yields no token itself: with escape '!', the pattern "!%" gives one literal '%',
    // and "!!" gives a literal '!'.
    if (len == 1 && !escaped && AEscape != 0 && *c == AEscape) {
      escaped = true;
      continue;
    }
    if (len == 1 && !escaped && *c == AAnyRun) {
      if (tokens.empty() || tokens.back().kind != tkAnyRun) tokens.push_back({tkAnyRun, c, 1});
    } else if (len == 1 && !escaped && *c == AAnyOne) {
      // Deliberately a whole character, double-byte ones too, not a byte: "张_" matches "张三".
      tokens.push_back({tkAnyOne, c, 1});
    } else {
      tokens.push_back({tkLiteral, c, len});
    }
    escaped = false;
  }

  // Greedy matching that returns only to the last any-run wildcard: enough, since an
  // any-run matches whatever an earlier one would have taken.
  const size_t n = tokens.size();
  size_t p = 0, star = SIZE_MAX;
  int t = 0, resume = 0;
  while (t < ATextLength) {
    int len = CharLength(AText + t, ATextLength - t);
    if (p < n && (tokens[p].kind == tkAnyOne || (tokens[p].kind == tkLiteral && SameChar(tokens[p], AText + t, len)))) {
      t += len;
      ++p;
    } else if (p < n && tokens[p].kind == tkAnyRun) {
      star = p++;
      resume = t;
    } else if (star != SIZE_MAX) {
      // Let the run take one more character and retry. For "aab" against "%ab", 'b' fails on the
      // second 'a', so matching restarts at t = 1 and succeeds.
      p = star + 1;
      resume += CharLength(AText + resume, ATextLength - resume);
      t = resume;
    } else {
      return false;
    }
  }
  while (p < n && tokens[p].kind == tkAnyRun) ++p;
  return p == n;
}

bool LikeMatch(const AnsiString& AText, const AnsiString& APattern, char AAnyRun, char AAnyOne) {
  return LikeMatchChars(AText.data(), static_cast<int>(AText.size()), APattern.data(), 0, AAnyOne, AAnyRun,
                        static_cast<int>(APattern.size()));
}

void CollapseLikeWildcards(AnsiString& AText, char AWildcard) {
  AnsiString r;
  r.reserve(AText.size());
  bool lastWasWildcard = false;
  const int n = static_cast<int>(AText.size());
  for (int i = 0; i < n;) {
    int len = CharLength(AText.data() + i, n - i);
    bool wildcard = len == 1 && AText[i] == AWildcard;
    if (!(wildcard && lastWasWildcard)) r.append(AText, i, len);
    lastWasWildcard = wildcard;
    i += len;
  }
  AText = std::move(r);
}

LikePatternKind ClassifyLikePattern(AnsiString& AText, char AWildcard) {
  CollapseLikeWildcards(AText, AWildcard);
  // Collapsing came first, so "%%" is one character here: it stays as "%" and gives lpkNone.
  if (AnsiCharCount(AText) < 2) return lpkNone;
  int kind = lpkNone;
  if (AText[0] == AWildcard) {
    AText.erase(0, 1);
    kind = lpkLeading;
  }
  // The byte-type test protects a double-byte character whose second byte equals the wildcard.
  if (!AText.empty() && AText.back() == AWildcard && ByteType(AText, AText.size() - 1) == mbSingleByte) {
    AText.pop_back();
    // Adding 1 turns lpkNone into lpkTrailing and lpkLeading into lpkBoth: "%ab%" becomes "ab"
    // with 2 + 1 = 3.
    kind += 1;
  }
  return static_cast<LikePatternKind>(kind);
}
