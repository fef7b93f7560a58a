// One order of variant values for the data layer, a few predicates and array builders,
// and the compact tagged form of variants and scalars on a stream.
//
// The tagged form (one tag byte, then the payload, little-endian):
//   0 Null; 13 Unassigned; 8 / 9 False / True;
//   2 / 3 / 4 integer in 1 / 2 / 4 bytes (the smallest that holds it);
//   5 double as a 10-byte extended; 15 single; 16 currency (64-bit, scaled by 10,000);
//   17 date-time (8-byte double);
//   6 string of at most 255 bytes (1-byte length); 12 longer string (4-byte length);
//   18 wide string (4-byte count of UTF-16 units);
//   1 array: a compact integer count, then each element as a whole value.
// Every other variant type is written as its text. Streams are read from untrusted
// bytes: a damaged stream raises EReadError "Stream read error" and never allocates more
// than the stream holds.
#pragma once

#include "platform/core/streams.h"
#include "platform/core/variant.h"

// Three-way order: Null before every other value, arrays after scalars. Values that the
// platform cannot compare are ordered by their kind (numbers, then text, then arrays),
// so that the order stays consistent for sorting and binary searches.
int CompareVariants(const Variant& V1, const Variant& V2);
// -1, 0 or 1 by the sign of a difference or comparison result.
inline int cxSign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
int CompareVariantArrays(const Variant& V1, const Variant& V2);
bool VariantsEqual(const Variant& V1, const Variant& V2);
// Where one side is a Boolean and neither is Null, both sides compare as texts.
bool VariantsEqualBoolAsText(const Variant& V1, const Variant& V2);

bool IsDateVarType(TVarType AVarType);
bool IsDateVariant(const Variant& V);
bool IsNumericVariant(const Variant& V);
bool IsNullOrEmptyTextVariant(const Variant& V);

void MakeVariantArray1(const Variant& A, Variant& Result);
void MakeVariantPair(const Variant& A, const Variant& B, Variant& Result);
// Dest must be an array; V goes behind its last element, the bounds become 0..N.
void AppendToVariantArray(Variant& Dest, const Variant& V);

void SaveVariantToStream(TStream* AStream, const Variant& V);
void LoadVariantFromStream(TStream* AStream, Variant& V);

// Fixed-width scalars without a tag.
bool StreamReadBoolean(TStream* AStream);
Byte StreamReadByte(TStream* AStream);
SmallInt StreamReadSmallInt(TStream* AStream);
Word StreamReadWord(TStream* AStream);
Integer StreamReadInteger(TStream* AStream);
Int64 StreamReadLargeInt(TStream* AStream);
Currency StreamReadCurrency(TStream* AStream);
TDateTime StreamReadDateTime(TStream* AStream);
double StreamReadExtended(TStream* AStream);
AnsiString StreamReadString(TStream* AStream);
WideString StreamReadWideString(TStream* AStream);
Variant StreamReadVariant(TStream* AStream);
void StreamWriteBoolean(TStream* AStream, bool AValue);
void StreamWriteByte(TStream* AStream, Byte AValue);
void StreamWriteSmallInt(TStream* AStream, SmallInt AValue);
void StreamWriteWord(TStream* AStream, Word AValue);
void StreamWriteInteger(TStream* AStream, Integer AValue);
void StreamWriteLargeInt(TStream* AStream, Int64 AValue);
void StreamWriteCurrency(TStream* AStream, Currency AValue);
void StreamWriteDateTime(TStream* AStream, TDateTime AValue);
void StreamWriteExtended(TStream* AStream, double AValue);
void StreamWriteString(TStream* AStream, const AnsiString& AValue);
void StreamWriteWideString(TStream* AStream, const WideString& AValue);

// Thin wrappers over a stream they do not own, for the data controller's stream.
class TcxFiler : public TObject {
  BRI_CLASS(TcxFiler, TObject)
 public:
  explicit TcxFiler(TStream* AStream) : stream_(AStream) {}
  TStream* Stream() const { return stream_; }

 private:
  TStream* stream_;
};

class TcxReader : public TcxFiler {
  BRI_CLASS(TcxReader, TcxFiler)
 public:
  using TcxFiler::TcxFiler;
  Integer ReadInteger() { return StreamReadInteger(Stream()); }
  AnsiString ReadString() { return StreamReadString(Stream()); }
};

class TcxWriter : public TcxFiler {
  BRI_CLASS(TcxWriter, TcxFiler)
 public:
  using TcxFiler::TcxFiler;
  void WriteInteger(Integer Value) { StreamWriteInteger(Stream(), Value); }
  void WriteString(const AnsiString& Value) { StreamWriteString(Stream(), Value); }
};
