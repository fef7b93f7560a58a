// Text at the boundary between the data sets (code page 936) and SQLite (UTF-8), and the
// pinyin collation that orders text as the system's code page does.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <string>

struct sqlite3;

// Code page 936 -> UTF-8 and back, through tables built once; ASCII passes unchanged.
std::string GbkToUtf8(const AnsiString& s);
AnsiString Utf8ToGbk(const char* s, size_t n);
void AppendUtf8AsGbk(AnsiString& out, const char* s, size_t n);
// The width of a UTF-8 text as AppendUtf8AsGbk converts it: its characters' Advance (by
// code: a single byte as itself, a pair as lead << 8 | trail) and Extra for each. -1 when
// it holds a control character, or a character without an advance (negative: its code
// is then set in Lacking, 0x10000 bits, when given).
int Utf8WidthAsGbk(const char* s, size_t n, const int16_t* Advance, int Extra, uint64_t* Lacking);
inline AnsiString Utf8ToGbk(const std::string& s) { return Utf8ToGbk(s.data(), s.size()); }
// Builds the tables now (on a thread that has the time); else the first conversion does.
void PrepareTextTables();

// Orders UTF-8 texts as CompareCollatedText (db.h) orders them in the code page;
// characters the code page lacks come after all others, by code point.
int CompareUtf8AsGbk(const char* a, size_t an, const char* b, size_t bn);
// Appends the bytes whose plain byte order (a prefix first) is the order of
// CompareUtf8AsGbk: two bytes a character (four for characters the code page lacks),
// after the ranks of the characters when ranks are set.
void AppendPinyinSortKey(std::string& Key, const char* s, size_t n);
// The first eight bytes of Tag followed by that key, the first the highest, as zeros
// where the key ends before them: the key's characters past them are not read.
uint64_t PinyinSortKeyHead(char Tag, const char* s, size_t n);

// The collation name the translated statements use in ORDER BY.
constexpr const char* PinyinCollation = "PINYIN";
// Registers PINYIN on a connection (any program that reads our statements needs it).
void RegisterPinyinCollation(sqlite3* db);
