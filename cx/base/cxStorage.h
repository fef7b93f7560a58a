// Byte blobs as text and back, for text-based stores (a view's stored filter), and the
// Boolean words of property texts.
//
// Hex text: "Hex:" and two upper-case hexadecimal digits per byte, the most significant
// first (the bytes 0, 171, 16 are "Hex:00AB10"); nothing at all for no bytes.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/streams.h"

// A character that is no hexadecimal digit; the message is empty.
BRI_EXCEPTION(EcxHexStringConvertError, Exception)

// The whole stream from its start (its position is left at the end); "" for nil or empty.
AnsiString StreamToHexText(TMemoryStream* AStream);
// Writes the bytes of the text at the stream's position. Nothing for a nil stream or a
// text of five characters or fewer. A bad digit raises before anything is written.
void HexTextToStream(const AnsiString& AText, TMemoryStream* AStream);
// 0..15 for "0".."9", "A".."F", "a".."f"; EcxHexStringConvertError otherwise.
int HexDigitValue(char AChar);
// "TRUE" or "FALSE" in any letter case; EPropertyConvertError otherwise.
bool TextToBoolean(const AnsiString& AText);
