// SQL LIKE matching with an any-run wildcard, an any-one wildcard and an optional escape
// character, and the classification of a pattern for display.
//
// Text and pattern are code page 936: a double-byte character is one character, so the
// any-one wildcard takes a whole Chinese character, and the second byte of one never
// matches a single-byte pattern character or acts as a wildcard or escape. Matching is
// case-sensitive by bytes; callers upper-case both sides for the other case. A run of
// any-run wildcards also matches nothing. The time taken is at most the product of the
// two lengths, whatever the pattern.
#pragma once

#include "platform/core/types.h"

enum LikePatternKind : int {
  lpkNone = 0,      // no leading or trailing wildcard
  lpkTrailing = 1,  // trailing only: "begins with"
  lpkLeading = 2,   // leading only: "ends with"
  lpkBoth = 3,      // "contains"
};

// The whole text against the whole pattern, without an escape character.
bool LikeMatch(const AnsiString& AText, const AnsiString& APattern, char AAnyRun, char AAnyOne);
// The matcher; an escape character 0 means none. An escape character that ends the
// pattern escapes nothing.
bool LikeMatchChars(const char* AText, int ATextLength, const char* APattern, char AEscape, char AAnyOne, char AAnyRun,
                    int APatternLength);
// Every run of the wildcard becomes one.
void CollapseLikeWildcards(AnsiString& AText, char AWildcard);
// Collapses, then removes a leading and a trailing wildcard and says which were there; a
// text shorter than two characters stays as it is and gives lpkNone.
LikePatternKind ClassifyLikePattern(AnsiString& AText, char AWildcard);
