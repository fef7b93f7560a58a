/*
 * Turns a memory stream into prefixed hexadecimal text and back, and reads Boolean words; input
 * that cannot be converted raises an exception.
 */
#include "cx/base/cxStorage.h"

#include "platform/core/sysutils.h"

#include <vector>

AnsiString StreamToHexText(TMemoryStream* AStream) {
  if (!AStream || AStream->Size() == 0) return AnsiString();
  static const char kDigits[] = "0123456789ABCDEF";
  std::vector<unsigned char> bytes(static_cast<size_t>(AStream->Size()));
  AStream->SetPosition(0);
  AStream->ReadBuffer(bytes.data(), static_cast<LongInt>(bytes.size()));
  AnsiString r = "Hex:";
  r.reserve(4 + 2 * bytes.size());
  for (unsigned char b : bytes) {
    // The high half of the byte picks the first digit and the low half the second: 171 gives 10
    // and 11, so "AB".
    r += kDigits[b >> 4];
    r += kDigits[b & 15];
  }
  return r;
}

void HexTextToStream(const AnsiString& AText, TMemoryStream* AStream) {
  if (!AStream || AText.size() <= 5) return;
  // The first four characters are taken for the prefix unseen, and an unpaired last digit
  // is dropped: stored texts were read that way.
  std::vector<unsigned char> bytes;
  bytes.reserve((AText.size() - 4) / 2);
  // Starts behind the prefix and takes whole pairs. The bytes are gathered first and written in
  // one go, since HexDigitValue may raise halfway through.
  for (size_t i = 4; i + 1 < AText.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(HexDigitValue(AText[i]) * 16 + HexDigitValue(AText[i + 1])));
  if (!bytes.empty()) AStream->WriteBuffer(bytes.data(), static_cast<LongInt>(bytes.size()));
}

int HexDigitValue(char AChar) {
  if (AChar >= '0' && AChar <= '9') return AChar - '0';
  if (AChar >= 'A' && AChar <= 'F') return AChar - 'A' + 10;
  if (AChar >= 'a' && AChar <= 'f') return AChar - 'a' + 10;
  throw EcxHexStringConvertError();
}

bool TextToBoolean(const AnsiString& AText) {
  AnsiString t = AnsiUpperCase(AText);
  if (t == "TRUE") return true;
  if (t == "FALSE") return false;
  throw EPropertyConvertError();
}
