/*
 * Compares variants, tests their kind, builds variant arrays and stores variants in a binary
 * stream. Comparison of single values and of arrays call each other, so nested arrays are compared
 * element by element. In the stream a tag byte comes before the value and tells the loader which
 * reader to use; arrays recurse on both sides. Saving and loading must therefore change together,
 * in tags as well as in layouts. The StreamRead and StreamWrite functions for plain types add no
 * tag, so their callers must read values back in the order and with the types they were written.
 */
#include "cx/data/cxVariants.h"

#include "platform/core/fmtbcd.h"
#include "platform/core/sqltimst.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Tags of the variant stream.
enum : Byte {
  // These numbers are the bytes stored in the stream; renumbering one makes data already saved
  // unreadable.
  vtNull = 0,
  vtList = 1,
  vtInt8 = 2,
  vtInt16 = 3,
  vtInt32 = 4,
  vtExtended = 5,
  vtString = 6,
  vtFalse = 8,
  vtTrue = 9,
  vtLString = 12,
  vtNil = 13,
  vtSingle = 15,
  vtCurrency = 16,
  vtDate = 17,
  vtWString = 18,
};

// Arrays nest no deeper than this in a stream; deeper ones are damage.
constexpr int kMaxArrayDepth = 256;

[[noreturn]] void ReadError() { throw EReadError(SReadError); }

// Bytes left to read; a length that claims more is damage, found before allocating.
int64_t Remaining(TStream* s) { return s->Size() - s->Position(); }

// Lengths are read as signed numbers, so a damaged one can be negative and must be refused before
// it becomes a size.
void CheckAvailable(TStream* s, int64_t count) {
  if (count < 0 || count > Remaining(s)) ReadError();
}

// Values the platform could not compare: a fixed order by kind keeps sorting and binary
// searches consistent (the bare -1 in both orders made a ≺ b and b ≺ a).
int IncomparableOrder(const Variant& V1, const Variant& V2) { return cxSign(VarCompareForSort(V1, V2, false)); }

void WriteTag(TStream* s, Byte tag) { s->WriteBuffer(&tag, 1); }

// Picks the smallest of three sizes that holds the value: 100 takes one byte after its tag, 200 no
// longer fits a signed byte and takes two, 40000 takes four. Array counts use this form too, and
// LoadVariant accepts the same three tags for them.
void WriteCompactInteger(TStream* s, Integer v) {
  if (v >= -128 && v <= 127) {
    WriteTag(s, vtInt8);
    int8_t b = static_cast<int8_t>(v);
    s->WriteBuffer(&b, 1);
  } else if (v >= -32768 && v <= 32767) {
    WriteTag(s, vtInt16);
    s->WriteInt16(static_cast<int16_t>(v));
  } else {
    WriteTag(s, vtInt32);
    s->WriteInt32(v);
  }
}

// Up to 255 bytes the length fits in one byte; a string of 300 bytes gets the long tag and a
// four-byte length, the layout StreamReadString expects after the tag.
void WriteStringValue(TStream* s, const AnsiString& v) {
  if (v.size() > 255) {
    if (v.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError(SWriteError);
    WriteTag(s, vtLString);
    s->WriteInt32(static_cast<int32_t>(v.size()));
  } else {
    WriteTag(s, vtString);
    Byte n = static_cast<Byte>(v.size());
    s->WriteBuffer(&n, 1);
  }
  s->WriteAnsi(v);
}

// The 80-bit extended real of a double, and back, independent of the host's long double.
void DoubleToExtended(double d, Byte out[10]) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
  int exp = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
  uint64_t mant = 0;
  uint16_t e = 0;
  if (exp == 0x7FF) {
    e = 0x7FFF;
    // The top bit is the explicit integer bit, which a double only implies. A NaN also gets the
    // bit below it, so it stays a quiet NaN and cannot turn into an infinity.
    mant = frac ? (uint64_t(3) << 62) | (frac << 11) : uint64_t(1) << 63;
  } else if (exp != 0) {
    // Rebias the exponent and move the 52 fraction bits up to just below the integer bit. For 1.0,
    // 1023 becomes 16383 and the mantissa is 2^63, so the last three bytes are 80 FF 3F in
    // hexadecimal.
    e = static_cast<uint16_t>(exp - 1023 + 16383);
    mant = (uint64_t(1) << 63) | (frac << 11);
  } else if (frac != 0) {  // subnormal double: normal in the wider exponent
    // The value is frac * 2^-1074 and p is its highest set bit, which is shifted up to bit 63. The
    // smallest double has frac = 1 and p = 0, giving exponent 15309.
    int p = 63 - __builtin_clzll(frac);
    mant = frac << (63 - p);
    e = static_cast<uint16_t>(p - 1074 + 16383);
  }
  // Low byte first, whatever the byte order of the host.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<Byte>(mant >> (8 * i));
  uint16_t se = sign | e;
  out[8] = static_cast<Byte>(se);
  out[9] = static_cast<Byte>(se >> 8);
}

double ExtendedToDouble(const Byte in[10]) {
  uint64_t mant = 0;
  for (int i = 0; i < 8; ++i) mant |= uint64_t(in[i]) << (8 * i);
  uint16_t se = static_cast<uint16_t>(in[8] | (in[9] << 8));
  bool neg = (se & 0x8000) != 0;
  int e = se & 0x7FFF;
  double r;
  // The shift drops the integer bit, so only the fraction decides between infinity and NaN.
  if (e == 0x7FFF) r = (mant << 1) == 0 ? INFINITY : NAN;
  else if (mant == 0) r = 0;
  else r = std::ldexp(static_cast<double>(mant), e - 16383 - 63);
  // Negating at the end keeps the sign of a negative zero.
  return neg ? -r : r;
}

// Reads one tagged value; depth is the number of arrays around it. V is assigned after its value
// has been read completely, so an exception on the way leaves it unchanged.
void LoadVariant(TStream* s, Variant& V, int depth) {
  Byte tag = StreamReadByte(s);
  switch (tag) {
    case vtList: {
      if (depth >= kMaxArrayDepth) ReadError();
      Byte countTag = StreamReadByte(s);
      int64_t count;
      switch (countTag) {
        case vtInt8: count = static_cast<int8_t>(StreamReadByte(s)); break;
        case vtInt16: count = s->ReadInt16(); break;
        case vtInt32: count = s->ReadInt32(); break;
        default: ReadError();
      }
      CheckAvailable(s, count);  // every element takes at least its tag byte
      // The bounds are inclusive, so a count of 0 gives 0 to -1, an empty array.
      Variant a = VarArrayCreate({0, static_cast<int>(count) - 1}, varVariant);
      for (int i = 0; i < count; ++i) LoadVariant(s, a[i], depth + 1);
      V = std::move(a);
      break;
    }
    case vtNull: V = Null(); break;
    case vtNil: V = Unassigned(); break;
    case vtInt8: V = Variant(static_cast<signed char>(StreamReadByte(s))); break;
    case vtInt16: V = Variant(static_cast<short>(s->ReadInt16())); break;
    case vtInt32: V = Variant(static_cast<int>(s->ReadInt32())); break;
    case vtExtended: V = Variant(StreamReadExtended(s)); break;
    case vtString: {
      // A one-byte length can claim 255 bytes at most, so the check made for long strings is not
      // needed before allocating.
      Byte n = StreamReadByte(s);
      V = Variant(s->ReadAnsi(n));
      break;
    }
    case vtLString: V = Variant(StreamReadString(s)); break;
    case vtFalse: V = Variant(false); break;
    case vtTrue: V = Variant(true); break;
    case vtSingle: {
      float f;
      s->ReadBuffer(&f, 4);
      V = Variant(f);
      break;
    }
    case vtCurrency: V = Variant(StreamReadCurrency(s)); break;
    case vtDate: V = VarFromDateTime(StreamReadDateTime(s)); break;
    case vtWString: V = Variant(StreamReadWideString(s)); break;
    default: ReadError();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Comparison

int CompareVariants(const Variant& V1, const Variant& V2) {
  // Arrays leave here before the platform's comparison, which is meant for single values.
  if (V1.IsArray() || V2.IsArray()) return CompareVariantArrays(V1, V2);
  try {
    TVariantRelationship r = VarCompareValue(V1, V2);
    if (r == vrEqual) return 0;
    // A Null that is not equal to the other side sorts first. This must come before the less and
    // greater tests, since the platform may report a Null as neither.
    if (V1.IsNull()) return -1;
    if (V2.IsNull()) return 1;
    if (r == vrLessThan) return -1;
    if (r == vrGreaterThan) return 1;
  } catch (const EVariantError&) {}
  // Reached both when the comparison throws and when it finds no order between the values.
  return IncomparableOrder(V1, V2);
}

int CompareVariantArrays(const Variant& V1, const Variant& V2) {
  bool a1 = V1.IsArray(), a2 = V2.IsArray();
  // An array sorts after anything that is not one.
  if (a1 != a2) return a1 ? 1 : -1;
  // This cannot loop: CompareVariants comes back here only if one side is an array.
  if (!a1) return CompareVariants(V1, V2);
  if (VarArrayDimCount(V1) != 1 || VarArrayDimCount(V2) != 1) return IncomparableOrder(V1, V2);
  int64_t h1 = VarArrayHighBound(V1, 1), h2 = VarArrayHighBound(V2, 1);
  // The difference of the high bounds, not just its sign, as the callers have it.
  if (h1 != h2) return static_cast<int>(std::clamp<int64_t>(h1 - h2, INT_MIN, INT_MAX));
  // Elements pair up by position, so arrays whose low bound is not 0 compare too.
  int l1 = VarArrayLowBound(V1, 1), l2 = VarArrayLowBound(V2, 1);
  // Low 1 and high 3 give 2 + 1 = 3 elements. Taking the smaller count keeps both indexes inside
  // their arrays, and 64 bits keep the subtraction from overflowing.
  int64_t n = std::min<int64_t>(h1 - l1, h2 - l2) + 1;
  for (int64_t i = 0; i < n; ++i)
    if (int c = CompareVariants(V1[static_cast<int>(l1 + i)], V2[static_cast<int>(l2 + i)])) return c;
  return 0;
}

bool VariantsEqual(const Variant& V1, const Variant& V2) { return CompareVariants(V1, V2) == 0; }

// With a boolean on either side and no Null, both values are converted to strings and the texts
// compared, case included. A value that cannot be converted counts as different; other pairs are
// compared as usual.
bool VariantsEqualBoolAsText(const Variant& V1, const Variant& V2) {
  if (!V1.IsNull() && !V2.IsNull() && (VarType(V1) == varBoolean || VarType(V2) == varBoolean)) {
    try {
      return VarAsType(V1, varString) == VarAsType(V2, varString);
    } catch (const EVariantError&) {
      return false;
    }
  }
  return VariantsEqual(V1, V2);
}

// ---------------------------------------------------------------------------------
// Predicates and arrays

bool IsDateVarType(TVarType AVarType) { return AVarType == varDate || AVarType == VarSQLTimeStamp(); }
bool IsDateVariant(const Variant& V) { return IsDateVarType(VarType(V)); }
bool IsNumericVariant(const Variant& V) { return VarIsNumeric(V) || VarType(V) == VarFMTBcd(); }

// Text is not trimmed, so a single space is not empty. The last line covers string variants that
// offer neither kind of string pointer.
bool IsNullOrEmptyTextVariant(const Variant& V) {
  if (V.IsNull()) return true;
  if (const AnsiString* s = V.StrData()) return s->empty();
  if (const WideString* w = V.WideStrData()) return w->empty();
  return VarIsStr(V) && VarToStr(V).empty();
}

void MakeVariantArray1(const Variant& A, Variant& Result) { Result = VarArrayOf({A}); }

void MakeVariantPair(const Variant& A, const Variant& B, Variant& Result) { Result = VarArrayOf({A, B}); }

// Dest must already be an array. The result is rebuilt with low bound 0, whatever the old one was:
// bounds 1 to 3 give n = 3 and a new array from 0 to 3, with V at index 3.
void AppendToVariantArray(Variant& Dest, const Variant& V) {
  int low = VarArrayLowBound(Dest, 1), high = VarArrayHighBound(Dest, 1);
  int n = high - low + 1;
  Variant r = VarArrayCreate({0, n}, varVariant);
  // By position: an array whose low bound is not 0 would otherwise lose its last element.
  for (int i = 0; i < n; ++i) r[i] = Dest[low + i];
  r[n] = V;
  // Dest is replaced last, so V may refer to one of its elements while it is being read.
  Dest = std::move(r);
}

// ---------------------------------------------------------------------------------
// The variant stream

void SaveVariantToStream(TStream* AStream, const Variant& V) {
  if (V.IsArray()) {
    // The layout holds a single count for an array, so more than one dimension cannot be
    // expressed.
    if (VarArrayDimCount(V) != 1) throw EWriteError(SWriteError);
    int low = VarArrayLowBound(V, 1), high = VarArrayHighBound(V, 1);
    WriteTag(AStream, vtList);
    // The low bound is not stored: an array from 1 to 3 loads as 0 to 2.
    WriteCompactInteger(AStream, high - low + 1);
    for (int i = low; i <= high; ++i) SaveVariantToStream(AStream, V[i]);
    return;
  }
  switch (VarType(V) & varTypeMask) {
    case varEmpty: WriteTag(AStream, vtNil); break;
    case varNull: WriteTag(AStream, vtNull); break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    // The value, not the type, picks the stored size, so the type can change on the way: an
    // Integer 5 loads as a signed byte, a Byte 200 as a Smallint.
    case varByte: WriteCompactInteger(AStream, V.AsInteger()); break;
    case varSingle: {
      WriteTag(AStream, vtSingle);
      float f = static_cast<float>(V.AsDouble());
      AStream->WriteBuffer(&f, 4);
      break;
    }
    case varDouble:
      WriteTag(AStream, vtExtended);
      StreamWriteExtended(AStream, V.AsDouble());
      break;
    case varCurrency:
      WriteTag(AStream, vtCurrency);
      StreamWriteCurrency(AStream, V.AsCurrency());
      break;
    case varDate:
      WriteTag(AStream, vtDate);
      StreamWriteDateTime(AStream, V.AsDateTime());
      break;
    case varOleStr:
      WriteTag(AStream, vtWString);
      StreamWriteWideString(AStream, *V.WideStrData());
      break;
    case varBoolean: WriteTag(AStream, V.AsBoolean() ? vtTrue : vtFalse); break;
    case varString: WriteStringValue(AStream, *V.StrData()); break;
    default: {  // Word, LongWord, Int64 and custom types travel as text: they come back as strings
      AnsiString text;
      try {
        // Converted before the tag is written, so a value without a text form leaves no
        // half-written entry of its own.
        text = V.AsString();
      } catch (...) {
        throw EWriteError(SWriteError);
      }
      WriteStringValue(AStream, text);
    }
  }
}

void LoadVariantFromStream(TStream* AStream, Variant& V) { LoadVariant(AStream, V, 0); }

bool StreamReadBoolean(TStream* AStream) { return StreamReadByte(AStream) != 0; }
Byte StreamReadByte(TStream* AStream) { return AStream->ReadUInt8(); }
SmallInt StreamReadSmallInt(TStream* AStream) { return AStream->ReadInt16(); }
Word StreamReadWord(TStream* AStream) { return AStream->ReadUInt16(); }
Integer StreamReadInteger(TStream* AStream) { return AStream->ReadInt32(); }
Int64 StreamReadLargeInt(TStream* AStream) { return AStream->ReadInt64(); }
// The scaled integer is moved as it is; going through a double could lose digits of large amounts.
Currency StreamReadCurrency(TStream* AStream) { return Currency::FromRaw(AStream->ReadInt64()); }

// The eight bytes are the double as it lies in memory, so unlike the extended format this one
// follows the host's byte order.
TDateTime StreamReadDateTime(TStream* AStream) {
  double d;
  AStream->ReadBuffer(&d, 8);
  return d;
}

double StreamReadExtended(TStream* AStream) {
  Byte b[10];
  AStream->ReadBuffer(b, 10);
  return ExtendedToDouble(b);
}

AnsiString StreamReadString(TStream* AStream) {
  int32_t n = AStream->ReadInt32();
  CheckAvailable(AStream, n);
  return AStream->ReadAnsi(n);
}

WideString StreamReadWideString(TStream* AStream) {
  int32_t n = AStream->ReadInt32();
  // The length counts two-byte units. Widening before doubling keeps a huge damaged length from
  // overflowing and slipping past the check.
  CheckAvailable(AStream, static_cast<int64_t>(n) * 2);
  WideString w(static_cast<size_t>(n), u'\0');
  AStream->ReadBuffer(w.data(), n * 2);
  return w;
}

Variant StreamReadVariant(TStream* AStream) {
  Variant v;
  LoadVariantFromStream(AStream, v);
  return v;
}

void StreamWriteBoolean(TStream* AStream, bool AValue) { AStream->WriteUInt8(AValue ? 1 : 0); }
void StreamWriteByte(TStream* AStream, Byte AValue) { AStream->WriteUInt8(AValue); }
void StreamWriteSmallInt(TStream* AStream, SmallInt AValue) { AStream->WriteInt16(AValue); }
void StreamWriteWord(TStream* AStream, Word AValue) { AStream->WriteUInt16(AValue); }
void StreamWriteInteger(TStream* AStream, Integer AValue) { AStream->WriteInt32(AValue); }
void StreamWriteLargeInt(TStream* AStream, Int64 AValue) { AStream->WriteInt64(AValue); }
void StreamWriteCurrency(TStream* AStream, Currency AValue) { AStream->WriteInt64(AValue.Raw()); }
void StreamWriteDateTime(TStream* AStream, TDateTime AValue) { AStream->WriteBuffer(&AValue, 8); }

void StreamWriteExtended(TStream* AStream, double AValue) {
  Byte b[10];
  DoubleToExtended(AValue, b);
  AStream->WriteBuffer(b, 10);
}

// Writes the length and the bytes without a tag, so StreamReadString can read it back but
// LoadVariantFromStream cannot.
void StreamWriteString(TStream* AStream, const AnsiString& AValue) {
  if (AValue.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError(SWriteError);
  AStream->WriteInt32(static_cast<int32_t>(AValue.size()));
  AStream->WriteAnsi(AValue);
}

void StreamWriteWideString(TStream* AStream, const WideString& AValue) {
  // Half the 32-bit maximum, because the byte count passed below is twice the length.
  if (AValue.size() > static_cast<size_t>(INT32_MAX / 2)) throw EWriteError(SWriteError);
  AStream->WriteInt32(static_cast<int32_t>(AValue.size()));
  AStream->WriteBuffer(AValue.data(), static_cast<LongInt>(AValue.size() * 2));
}
