// Conversions between the system's code page 936 text, UTF-16 and the host's UTF-8.
#pragma once

#include "platform/core/types.h"

#include <string>

// CP936 (GBK) <-> UTF-16. Bytes that are no GBK character become U+FFFD; characters
// without a GBK form become '?', as the system's conversion does.
WideString AnsiToWide(const AnsiString& s);
AnsiString WideToAnsi(const WideString& s);

// The CP936 character at p (before end) as AnsiToWide reads it within a whole text, and
// Bytes its bytes: a lead byte takes the next where the two are a character; a byte that
// is no character is U+FFFD. From tables made once, for texts read a character at a time
// (a large copy for the desktop, a workbook's cells).
char32_t AnsiCharAt(const unsigned char* p, const unsigned char* end, size_t& Bytes);

// CP936 <-> UTF-8, used only at the host boundary (files names, fonts, SQLite, SDL).
std::string AnsiToUtf8(const AnsiString& s);
AnsiString Utf8ToAnsi(const std::string& s);

// UTF-16 <-> UTF-8.
std::string WideToUtf8(const WideString& s);
WideString Utf8ToWide(const std::string& s);

// UTF-16 -> code points (pairs combined), for text rendering.
std::u32string WideToUcs4(const WideString& s);

// Lead bytes of code page 936 are 0x81..0xFE.
inline bool IsDBCSLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// Second bytes of code page 936 are 0x40..0xFE but 0x7F; no quote, bracket or blank is one.
inline bool IsDBCSTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

enum TMbcsByteType { mbSingleByte, mbLeadByte, mbTrailByte };
// Type of the byte at 0-based index i, scanning from the start of the text.
TMbcsByteType ByteType(const AnsiString& s, size_t i);
// Number of characters (a double-byte pair counts once).
size_t AnsiCharCount(const AnsiString& s);
