/*
 * Keeps records as raw byte buffers whose layout is computed from a list of value definitions,
 * each with a value type that converts, compares, streams and frees its cells. Indexes from 0 up
 * use the ordinary definitions; negative ones reach internal records, laid out by mirror
 * definitions linked to the ordinary ones. A buffer is allocated when first needed, and a record
 * without one reads as Null throughout. Adding, removing or altering a definition also rewrites
 * the existing buffers, so old offsets must stay known until that is done. Watches are told of
 * inserts and deletes, so that walks over record indexes can follow.
 */
#include "cx/data/cxDataStorage.h"
#include "platform/core/owned.h"

#include "cx/data/cxDataUtils.h"

#include "platform/core/fmtbcd.h"
#include "platform/core/sqltimst.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Copies bytes instead of assigning through a typed pointer, because cells follow one-byte flags
// and are often unaligned: with a 1-byte header the first value sits at offset 2. T must be
// trivially copyable.
template <class T>
void Store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Built from less-than alone, so no subtraction can overflow and T needs no other operator.
template <class T>
int Cmp(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// The difference, as the Part's comparisons give it, kept within an Integer.
int Difference(int64_t a, int64_t b) {
  // The clamp keeps the sign. A difference of 3000000000 becomes 2147483647, where a bare cast to
  // a 32-bit int would give a negative number.
  int64_t d = a - b;
  return static_cast<int>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

// The zero fill is part of the contract: a zero flag byte means no value and a zero pointer means
// no text, so a new buffer reads as Null throughout. Size 0 still asks for one byte, as calloc may
// return null for 0 and that would pass for a failure.
Byte* Allocate(size_t size) {
  Byte* p = static_cast<Byte*>(std::calloc(size ? size : 1, 1));
  if (!p) throw EOutOfMemory("Out of memory");
  return p;
}

// Added bytes are not cleared; WidenRecords does that itself. When this throws, the old block is
// still allocated and the caller's slot still points to it, because the slot is assigned only
// after a successful return.
Byte* Reallocate(Byte* p, size_t size) {
  Byte* q = static_cast<Byte*>(std::realloc(p, size ? size : 1));
  if (!q) throw EOutOfMemory("Out of memory");
  return q;
}

// Bit in byte 0 of an internal record's buffer. AppendInternalRecord sets it, and reuses a slot
// whose buffer lacks it.
constexpr Byte kRecordInUse = 1;

}  // namespace

// ---------------------------------------------------------------------------------
// TcxValueType

int TcxValueType::CompareCells(const void* ACell1, const void* ACell2) const { return CompareData(ACell1, ACell2); }

// The cell is emptied before the string is deleted, so a second call finds a null pointer, and
// deleting null does nothing.
void TcxValueType::FreeTextCell(void* ATextCell) const {
  auto* s = cxReadCell<AnsiString*>(ATextCell);
  Store<AnsiString*>(ATextCell, nullptr);
  delete s;
}

void TcxValueType::CellToDisplayText(const void* ACell, AnsiString& AText) const {
  try {
    Variant v;
    CellToVariant(ACell, v);
    AText = VarToStr(v);
  } catch (const EVariantError&) {
    // A cell whose conversion fails shows as empty text instead of passing the exception on to the
    // caller.
    AText.clear();
  }
}

void TcxValueType::TextCellToString(const void* ATextCell, AnsiString& AText) const {
  const auto* s = cxReadCell<const AnsiString*>(ATextCell);
  AText = s ? *s : AnsiString();
}

void TcxValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  // Read outside the try block, so an exception from the stream itself passes through unchanged;
  // only a failed conversion into the cell becomes EReadError.
  Variant v = StreamReadVariant(AStream);
  try {
    VariantToCell(ACell, v);
  } catch (const EVariantError&) {
    throw EReadError(SReadError);  // a value of the wrong kind is damage
  }
}

void TcxValueType::ReadTextCellFromStream(void* ATextCell, TStream* AStream) const {
  StringToTextCell(ATextCell, StreamReadString(AStream));
}

// Reuses the string the cell points to, or allocates one that the cell then owns until it is
// freed. The cell must hold null or a live pointer, which is why buffers and scratch cells start
// zeroed. TcxStringValueType stores its values through this method too.
void TcxValueType::StringToTextCell(void* ATextCell, const AnsiString& AText) const {
  auto* s = cxReadCell<AnsiString*>(ATextCell);
  if (s) *s = AText;
  else Store(ATextCell, new AnsiString(AText));
}

void TcxValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  Variant v;
  // The conversion comes before the write, so a cell that cannot be converted raises EWriteError
  // with no part of its value in the stream.
  try {
    CellToVariant(ACell, v);
  } catch (const EVariantError&) {
    throw EWriteError(SWriteError);
  }
  SaveVariantToStream(AStream, v);
}

void TcxValueType::WriteTextCellToStream(const void* ATextCell, TStream* AStream) const {
  AnsiString s;
  TextCellToString(ATextCell, s);
  StreamWriteString(AStream, s);
}

// Drops a leading Tcx and the first ValueType, so TcxFloatValueType gives Float. ItemByShortName
// compares this form and returns the first match, so two registered types should not shorten to
// the same name.
AnsiString TcxValueType::ShortName() const {
  AnsiString name = ClassName();
  if (name.compare(0, 3, "Tcx") == 0) name.erase(0, 3);
  size_t p = name.find("ValueType");
  if (p != AnsiString::npos) name.erase(p, 9);
  return name;
}

int TcxValueType::CompareData(const void* AData1, const void* AData2) const {
  Variant v1, v2;
  CellToVariant(AData1, v1);
  CellToVariant(AData2, v2);
  return CompareVariants(v1, v2);
}

// Tests by doing the conversion, so on success AValue itself has been cast to the type's variant
// kind. Null, and any value for a type whose code is varVariant, is accepted unchanged.
bool TcxValueType::CanHoldVariant(Variant& AValue) const {
  if (AValue.IsNull() || VariantTypeCode() == varVariant) return true;
  try {
    VarCast(AValue, AValue, VariantTypeCode());
    return true;
  } catch (const EVariantError&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------
// Text

int TcxStringValueType::CompareCells(const void* ACell1, const void* ACell2) const {
  // The cell holds a pointer to the text, while CompareData takes the text itself, so both
  // pointers are loaded first. Either may be null.
  return CompareData(cxReadCell<const void*>(ACell1), cxReadCell<const void*>(ACell2));
}

void TcxStringValueType::FreeCellData(void* ACell) const {
  auto* s = cxReadCell<AnsiString*>(ACell);
  Store<AnsiString*>(ACell, nullptr);
  delete s;
}

void TcxStringValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  const auto* s = cxReadCell<const AnsiString*>(ACell);
  AValue = s ? Variant(*s) : Null();
}

void TcxStringValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  // Read in full before the cell is touched, so a failed read leaves the old text in place.
  AnsiString text = StreamReadString(AStream);
  StringToTextCell(ACell, text);
}

void TcxStringValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  if (const AnsiString* text = AValue.StrData()) StringToTextCell(ACell, *text);  // no copy on the way
  else StringToTextCell(ACell, AValue.AsString());
}

void TcxStringValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  const auto* s = cxReadCell<const AnsiString*>(ACell);
  // A null pointer is written as empty text and comes back as an allocated empty string.
  StreamWriteString(AStream, s ? *s : AnsiString());
}

int TcxStringValueType::CompareData(const void* AData1, const void* AData2) const {
  const auto* a = static_cast<const AnsiString*>(AData1);
  const auto* b = static_cast<const AnsiString*>(AData2);
  // A missing text sorts before an existing one, even an empty one; two missing texts are equal.
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  return cxSign(a->compare(*b));  // bytes, case-sensitive: code page 936 order for Chinese text
}

// Takes the reference that ResolveDataRef produces. AData is already the string pointer, so the
// address of a local copy serves as the cell that CellToVariant expects.
void TcxStringValueType::DataToVariant(const void* AData, Variant& AValue) const {
  const void* cell = AData;
  CellToVariant(&cell, AValue);
}

// Follows the pointer in the cell, so that GetValueDataRef hands out the string itself, the form
// that CompareData and DataToVariant work on.
void TcxStringValueType::ResolveDataRef(const void*& AData) const { AData = cxReadCell<const void*>(AData); }

// The pointer has to be deleted as the WideString it was created as; going through an AnsiString
// pointer would be undefined behaviour.
void TcxWideStringValueType::FreeCellData(void* ACell) const {
  auto* s = cxReadCell<WideString*>(ACell);
  Store<WideString*>(ACell, nullptr);
  delete s;
}

void TcxWideStringValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  const auto* s = cxReadCell<const WideString*>(ACell);
  AValue = s ? Variant(*s) : Null();
}

void TcxWideStringValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  VariantToCell(ACell, Variant(StreamReadWideString(AStream)));
}

void TcxWideStringValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  // Converted before the cell is touched, so a failed conversion leaves the old text in place.
  WideString w = AValue.AsWideString();
  auto* s = cxReadCell<WideString*>(ACell);
  if (s) *s = std::move(w);
  else Store(ACell, new WideString(std::move(w)));
}

// Written as it is: a round trip through code page 936 lost every character outside it.
void TcxWideStringValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  const auto* s = cxReadCell<const WideString*>(ACell);
  StreamWriteWideString(AStream, s ? *s : WideString());
}

int TcxWideStringValueType::CompareData(const void* AData1, const void* AData2) const {
  const auto* a = static_cast<const WideString*>(AData1);
  const auto* b = static_cast<const WideString*>(AData2);
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  if (int c = cxSign(WideCompareStr(*a, *b))) return c;
  return cxSign(a->compare(*b));  // texts the code page cannot tell apart are still different
}

// ---------------------------------------------------------------------------------
// Numbers, dates and Booleans

void TcxSmallintValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(cxReadCell<int16_t>(ACell));
}
void TcxSmallintValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  Store<int16_t>(ACell, StreamReadSmallInt(AStream));
}
void TcxSmallintValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  // The variant conversion runs first, so a value outside -32768 to 32767 meets it before the
  // static_cast could cut the number down.
  Store<int16_t>(ACell, static_cast<int16_t>(VarAsType(AValue, varSmallint).AsInteger()));
}
void TcxSmallintValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteSmallInt(AStream, cxReadCell<int16_t>(ACell));
}
int TcxSmallintValueType::CompareData(const void* AData1, const void* AData2) const {
  // Both operands are promoted to int, so the difference cannot overflow; the lowest result is
  // -32768 - 32767 = -65535.
  return cxReadCell<int16_t>(AData1) - cxReadCell<int16_t>(AData2);
}

void TcxIntegerValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(cxReadCell<int32_t>(ACell));
}
void TcxIntegerValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  Store<int32_t>(ACell, StreamReadInteger(AStream));
}
void TcxIntegerValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<int32_t>(ACell, AValue.AsInteger());
}
void TcxIntegerValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteInteger(AStream, cxReadCell<int32_t>(ACell));
}
// Three-way: the difference overflowed for operands far apart (2147483647 against -2).
int TcxIntegerValueType::CompareData(const void* AData1, const void* AData2) const {
  return Cmp(cxReadCell<int32_t>(AData1), cxReadCell<int32_t>(AData2));
}

void TcxWordValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(cxReadCell<uint16_t>(ACell));
}
void TcxWordValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  Store<uint16_t>(ACell, StreamReadWord(AStream));
}
void TcxWordValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<uint16_t>(ACell, static_cast<uint16_t>(VarAsType(AValue, varWord).AsInteger()));
}
void TcxWordValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteWord(AStream, cxReadCell<uint16_t>(ACell));
}
int TcxWordValueType::CompareData(const void* AData1, const void* AData2) const {
  // Promotion to int keeps the sign: 0 against 65535 gives -65535, where 16-bit unsigned
  // arithmetic would wrap to 1.
  return cxReadCell<uint16_t>(AData1) - cxReadCell<uint16_t>(AData2);
}

void TcxBooleanValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(cxReadCell<Byte>(ACell) != 0);
}
void TcxBooleanValueType::CellToDisplayText(const void* ACell, AnsiString& AText) const {
  AText = BoolToStr(cxReadCell<Byte>(ACell) != 0, true);
}
void TcxBooleanValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  Store<Byte>(ACell, StreamReadBoolean(AStream) ? 1 : 0);
}
void TcxBooleanValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<Byte>(ACell, AValue.AsBoolean() ? 1 : 0);
}
void TcxBooleanValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteBoolean(AStream, cxReadCell<Byte>(ACell) != 0);
}
int TcxBooleanValueType::CompareData(const void* AData1, const void* AData2) const {
  // Each byte is first reduced to 0 or 1, so stored bytes 1 and 255 compare as equal and the
  // result stays within -1 to 1.
  return (cxReadCell<Byte>(AData1) != 0) - (cxReadCell<Byte>(AData2) != 0);
}

void TcxFloatValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(cxReadCell<double>(ACell));
}
void TcxFloatValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  // The cell is a double but the stream uses the Extended form. WriteCellToStream does the same,
  // and the two have to change together.
  Store<double>(ACell, StreamReadExtended(AStream));
}
void TcxFloatValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<double>(ACell, AValue.AsDouble());
}
void TcxFloatValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteExtended(AStream, cxReadCell<double>(ACell));
}
int TcxFloatValueType::CompareData(const void* AData1, const void* AData2) const {
  return Cmp(cxReadCell<double>(AData1), cxReadCell<double>(AData2));
}

// The cell holds the currency's raw integer. Storing, streaming and comparing all work on that
// integer, so no floating-point rounding enters.
void TcxCurrencyValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(Currency::FromRaw(cxReadCell<int64_t>(ACell)));
}
void TcxCurrencyValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  Store<int64_t>(ACell, StreamReadCurrency(AStream).Raw());
}
void TcxCurrencyValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<int64_t>(ACell, AValue.AsCurrency().Raw());
}
void TcxCurrencyValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteCurrency(AStream, Currency::FromRaw(cxReadCell<int64_t>(ACell)));
}
int TcxCurrencyValueType::CompareData(const void* AData1, const void* AData2) const {
  return Cmp(cxReadCell<int64_t>(AData1), cxReadCell<int64_t>(AData2));
}

void TcxDateTimeValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = VarFromDateTime(cxReadCell<double>(ACell));
}
void TcxDateTimeValueType::CellToDisplayText(const void* ACell, AnsiString& AText) const {
  double d = cxReadCell<double>(ACell);
  try {
    AText = VarFromDateTime(d).AsString();
  } catch (const EVariantError&) {
    // Reached when the number has no date variant or that variant has no text; the same number is
    // then formatted directly.
    AText = DateTimeToStr(d);
  }
}
void TcxDateTimeValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  Store<double>(ACell, StreamReadDateTime(AStream));
}
void TcxDateTimeValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<double>(ACell, AValue.AsDateTime());
}
void TcxDateTimeValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteDateTime(AStream, cxReadCell<double>(ACell));
}
int TcxDateTimeValueType::CompareData(const void* AData1, const void* AData2) const {
  return Cmp(cxReadCell<double>(AData1), cxReadCell<double>(AData2));
}

void TcxLargeIntValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(static_cast<long long>(cxReadCell<int64_t>(ACell)));
}
void TcxLargeIntValueType::ReadCellFromStream(void* ACell, TStream* AStream) const {
  Store<int64_t>(ACell, StreamReadLargeInt(AStream));
}
void TcxLargeIntValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<int64_t>(ACell, AValue.AsInt64());
}
void TcxLargeIntValueType::WriteCellToStream(const void* ACell, TStream* AStream) const {
  StreamWriteLargeInt(AStream, cxReadCell<int64_t>(ACell));
}
int TcxLargeIntValueType::CompareData(const void* AData1, const void* AData2) const {
  return Cmp(cxReadCell<int64_t>(AData1), cxReadCell<int64_t>(AData2));
}

// The double is the value's variant and stream form, as designed: digits beyond about 15
// do not survive either.
void TcxFMTBcdValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = Variant(BcdToDouble(cxReadCell<TBcd>(ACell)));
}
void TcxFMTBcdValueType::CellToDisplayText(const void* ACell, AnsiString& AText) const {
  // Formatted from the BCD itself, not from the double that CellToVariant gives, so rounding to a
  // double does not enter the text.
  AText = BcdToStrF(cxReadCell<TBcd>(ACell), ffGeneral, 0, 0);
}
void TcxFMTBcdValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<TBcd>(ACell, VarToBcd(AValue));
}
int TcxFMTBcdValueType::CompareData(const void* AData1, const void* AData2) const {
  return BcdCompare(cxReadCell<TBcd>(AData1), cxReadCell<TBcd>(AData2));
}
TVarType TcxFMTBcdValueType::VariantTypeCode() const { return VarFMTBcd(); }

// A time stamp that is no valid date raises EVariantError. The base class turns that into empty
// text when displaying and into EWriteError when streaming.
void TcxSQLTimeStampValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  TDateTime d;
  if (!TrySQLTimeStampToDateTime(cxReadCell<TSQLTimeStamp>(ACell), d))
    throw EVariantError(Format(SVarTypeCouldNotConvert, {VarTypeAsText(VarSQLTimeStamp()), VarTypeAsText(varDate)}));
  AValue = VarFromDateTime(d);
}
void TcxSQLTimeStampValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<TSQLTimeStamp>(ACell, VarToSQLTimeStamp(AValue));
}
int TcxSQLTimeStampValueType::CompareData(const void* AData1, const void* AData2) const {
  auto a = cxReadCell<TSQLTimeStamp>(AData1), b = cxReadCell<TSQLTimeStamp>(AData2);
  // Fields are compared from the year down and the first difference decides: 2024-01-31 against
  // 2023-12-31 gives 1 from the year, and the months are not looked at. No conversion to a date
  // takes place, so stamps without a date value can be ordered as well.
  if (a.Year != b.Year) return a.Year - b.Year;
  if (a.Month != b.Month) return a.Month - b.Month;
  if (a.Day != b.Day) return a.Day - b.Day;
  if (a.Hour != b.Hour) return a.Hour - b.Hour;
  if (a.Minute != b.Minute) return a.Minute - b.Minute;
  if (a.Second != b.Second) return a.Second - b.Second;
  // The fractions go through the 64-bit difference, since subtracting them in their own type could
  // lose the sign.
  return Difference(a.Fractions, b.Fractions);
}
TVarType TcxSQLTimeStampValueType::VariantTypeCode() const { return VarSQLTimeStamp(); }

// ---------------------------------------------------------------------------------
// Variants and objects

int TcxVariantValueType::CompareCells(const void* ACell1, const void* ACell2) const {
  // As with text, the cell holds a pointer, here to a Variant on the heap, and CompareData takes
  // the Variant itself or null.
  return CompareData(cxReadCell<const void*>(ACell1), cxReadCell<const void*>(ACell2));
}

void TcxVariantValueType::FreeCellData(void* ACell) const {
  auto* v = cxReadCell<Variant*>(ACell);
  Store<Variant*>(ACell, nullptr);
  delete v;
}

void TcxVariantValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  const auto* v = cxReadCell<const Variant*>(ACell);
  AValue = v ? *v : Null();
}

void TcxVariantValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  auto* v = cxReadCell<Variant*>(ACell);
  if (v) *v = AValue;
  else Store(ACell, new Variant(AValue));
}

int TcxVariantValueType::CompareData(const void* AData1, const void* AData2) const {
  const auto* a = static_cast<const Variant*>(AData1);
  const auto* b = static_cast<const Variant*>(AData2);
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  return CompareVariants(*a, *b);
}

void TcxVariantValueType::DataToVariant(const void* AData, Variant& AValue) const {
  const void* cell = AData;
  CellToVariant(&cell, AValue);
}

void TcxVariantValueType::ResolveDataRef(const void*& AData) const { AData = cxReadCell<const void*>(AData); }

void TcxObjectValueType::FreeCellData(void* ACell) const {
  auto* o = cxReadCell<TObject*>(ACell);
  // The cell is emptied before the object is freed, so code run by its destructor no longer finds
  // the object through this cell.
  Store<TObject*>(ACell, nullptr);
  FreeObject(o);
}

void TcxObjectValueType::CellToVariant(const void* ACell, Variant& AValue) const {
  AValue = ObjectValue(cxReadCell<TObject*>(ACell));
}

void TcxObjectValueType::VariantToCell(void* ACell, const Variant& AValue) const {
  Store<TObject*>(ACell, ObjectOf(AValue));
}

// Identities are ordered, never subtracted.
int TcxObjectValueType::CompareData(const void* AData1, const void* AData2) const {
  return Cmp(reinterpret_cast<uintptr_t>(cxReadCell<TObject*>(AData1)),
             reinterpret_cast<uintptr_t>(cxReadCell<TObject*>(AData2)));
}

// Reverses ObjectValue. Null and Empty give nullptr without a conversion; other values must be an
// address that ObjectValue packed.
TObject* TcxObjectValueType::ObjectOf(const Variant& AValue) {
  if (AValue.IsNull() || AValue.IsEmpty()) return nullptr;
  return reinterpret_cast<TObject*>(static_cast<intptr_t>(AValue.AsInt64()));
}

// The object travels as its address in a 64-bit integer. The variant does not own it and is usable
// only while the object lives. A null object gives 0, not Null.
Variant TcxObjectValueType::ObjectValue(TObject* AObject) {
  return Variant(static_cast<long long>(reinterpret_cast<intptr_t>(AObject)));
}

// ---------------------------------------------------------------------------------
// Registry

void TcxValueTypeClassList::Register(TcxValueTypeClass AValueTypeClass) {
  // A second registration of the same type changes nothing. The order of the list is kept and
  // decides which type ItemByShortName finds first.
  if (std::find(items_.begin(), items_.end(), AValueTypeClass) == items_.end()) items_.push_back(AValueTypeClass);
}

void TcxValueTypeClassList::Unregister(TcxValueTypeClass AValueTypeClass) {
  items_.erase(std::remove(items_.begin(), items_.end(), AValueTypeClass), items_.end());
}

TcxValueTypeClass TcxValueTypeClassList::ItemByShortName(const AnsiString& AName) const {
  for (TcxValueTypeClass c : items_)
    if (c->ShortName() == AName) return c;
  return nullptr;
}

namespace {

TcxValueTypeClassList* gValueTypeClassList = nullptr;

const TcxValueTypeClass* RegistrationOrder(size_t& count) {
  // One table serves both start-up and shutdown, so finalization can unregister in the exact
  // reverse of the order of registration. It is built on the first call.
  static const TcxValueTypeClass order[] = {
      TcxStringValueType::Class(),   TcxWideStringValueType::Class(), TcxSmallintValueType::Class(),
      TcxIntegerValueType::Class(),  TcxWordValueType::Class(),       TcxBooleanValueType::Class(),
      TcxFloatValueType::Class(),    TcxCurrencyValueType::Class(),   TcxDateTimeValueType::Class(),
      TcxLargeIntValueType::Class(), TcxFMTBcdValueType::Class(),     TcxSQLTimeStampValueType::Class(),
      TcxVariantValueType::Class(),  TcxObjectValueType::Class(),
  };
  count = std::size(order);
  return order;
}

}  // namespace

// Creates the list on first use, so a type can be registered before this unit's own initialization
// has run.
TcxValueTypeClassList* GetValueTypeClassList() {
  if (!gValueTypeClassList) gValueTypeClassList = new TcxValueTypeClassList();
  return gValueTypeClassList;
}

void cxDataStorageInitialization() {
  size_t n;
  const TcxValueTypeClass* order = RegistrationOrder(n);
  for (size_t i = 0; i < n; ++i) GetValueTypeClassList()->Register(order[i]);
}

void cxDataStorageFinalization() {
  size_t n;
  const TcxValueTypeClass* order = RegistrationOrder(n);
  // The pointer is tested directly, because the getter would create a new list merely to empty it.
  if (gValueTypeClassList)
    for (size_t i = n; i-- > 0;) gValueTypeClassList->Unregister(order[i]);
  FreeAndNil(gValueTypeClassList);
}

// ---------------------------------------------------------------------------------
// Value definitions

TcxValueDef::TcxValueDef(TcxValueDefs* AValueDefs, TcxValueTypeClass AValueTypeClass)
    : valueDefs_(AValueDefs), valueTypeClass_(AValueTypeClass) {
  valueSize_ = AValueTypeClass ? AValueTypeClass->ValueSize() : 0;
}

// The definition leaves its list while its type, offset and size are still intact, since
// NarrowRecords needs them to free its cells in existing buffers. leaving_ stops a second removal.
// A definition whose Add failed has valueDefs_ cleared and skips this step.
void TcxValueDef::BeforeDestruction() {
  if (valueDefs_ && !leaving_) {
    leaving_ = true;
    valueDefs_->RemoveDef(this);
  }
  TObject::BeforeDestruction();
}

// The definition's own flag matters only while the storage is limited to buffered definitions;
// otherwise each definition gets bytes in the record. Changing the flag can therefore leave the
// layout as it was.
bool TcxValueDef::IsBuffered() { return buffered_ || !DataStorage()->BufferedDefsOnly(); }

void TcxValueDef::Assign(TcxValueDef* Source) {
  SetBuffered(Source->Buffered());
  SetDisplayTextStored(Source->DisplayTextStored());
}

TcxDataStorage* TcxValueDef::DataStorage() const { return valueDefs_->DataStorage(); }

void TcxValueDef::SetBuffered(bool Value) {
  if (buffered_ == Value) return;
  // The flag is set inside the callback because Relayout has to record the old layout before the
  // change and compute the new one after it.
  DataStorage()->Relayout(valueDefs_, this, [&] { buffered_ = Value; });
  valueDefs_->Changed(this, false);
}

void TcxValueDef::SetDisplayTextStored(bool Value) {
  if (displayTextStored_ == Value) return;
  TcxDataStorage* storage = DataStorage();
  storage->Relayout(valueDefs_, this, [&] { displayTextStored_ = Value; });
  // Internal records keep their own text cells, so the mirror follows the setting. A mirror is
  // linked to the ordinary definition itself. The list test ends the recursion, as a mirror
  // belongs to the internal list and has no mirror of its own.
  if (valueDefs_ == storage->ValueDefs())
    if (TcxValueDef* mirror = storage->InternalValueDefs()->FindByLinkedObject(this))
      mirror->SetDisplayTextStored(Value);
  valueDefs_->Changed(this, true);
}

TcxValueDefs::TcxValueDefs(TcxDataStorage* ADataStorage) : dataStorage_(ADataStorage) {
  // With no definitions yet, this makes the record size that of the header alone, so a buffer
  // allocated now still has room for the flag byte and the ID.
  dataStorage_->PrepareValueDefs(this);
}

TcxValueDefs::~TcxValueDefs() { FreeAll(); }

void TcxValueDefs::Changed(TcxValueDef* AValueDef, bool AResyncNeeded) {
  dataStorage_->ValueDefChanged(AValueDef, AResyncNeeded);
}

// A buffered definition takes a flag byte, its value and, if it keeps display text, a pointer.
// With a 5-byte header on a 64-bit build, a 4-byte value with text takes 1 + 4 + 8 = 13 bytes at
// offset 5, and the next definition starts at 18. An unbuffered one has size 0 and the same offset
// as its successor, so bufferSize_ must be checked before the offset is used.
void TcxValueDefs::ComputeLayout(int AStartOffset) {
  recordOffset_ = AStartOffset;
  int offset = AStartOffset;
  for (TcxValueDef* d : items_) {
    d->offset_ = offset;
    d->valueSize_ = d->valueTypeClass_ ? d->valueTypeClass_->ValueSize() : 0;
    d->bufferSize_ = d->IsBuffered() ? 1 + d->valueSize_ + (d->displayTextStored_ ? int(sizeof(void*)) : 0) : 0;
    offset += d->bufferSize_;
  }
  recordSize_ = offset;
}

TcxValueDef* TcxValueDefs::Add(TcxValueTypeClass AValueTypeClass, bool AStored, TObject* ALinkedObject,
                               bool ATextStored) {
  TcxValueDef* d = ValueDefClass()(this, AValueTypeClass);
  d->linkedObject_ = ALinkedObject;
  d->buffered_ = AStored;
  d->displayTextStored_ = ATextStored;
  d->offset_ = 0;
  // WidenRecords needs the size already. It adds the bytes at the old end of each buffer, which is
  // the offset PrepareValueDefs then gives the definition as the last in the list.
  d->bufferSize_ = d->IsBuffered() ? 1 + d->valueSize_ + (ATextStored ? int(sizeof(void*)) : 0) : 0;
  {
    // If widening throws, the definition is detached before it is freed, so that its destruction
    // does not ask the list to remove an entry that never joined.
    auto undo = OnFailure([&] {
      d->valueDefs_ = nullptr;
      d->Free();
    });
    dataStorage_->WidenRecords(this, d);
  }
  items_.push_back(d);
  dataStorage_->PrepareValueDefs(this);
  return d;
}

void TcxValueDefs::RemoveDef(TcxValueDef* AValueDef) {
  if (IndexOf(AValueDef) < 0) return;
  // Works from the present offsets and sizes, so it has to run before the entry leaves the list
  // and the layout is computed again.
  dataStorage_->NarrowRecords(this, AValueDef);
  items_.erase(std::find(items_.begin(), items_.end(), AValueDef));
  dataStorage_->PrepareValueDefs(this);
}

// While a stream order is set, the ordinary list is shown in that order, so saving and loading
// walk the sorted definitions. IndexOf and the layout keep to items_, so an index from IndexOf
// need not fit here during that time.
TcxValueDef* TcxValueDefs::Items(int Index) const {
  const std::vector<TcxValueDef*>* list = &items_;
  if (dataStorage_->streamOrder_ && this == dataStorage_->valueDefs_) list = dataStorage_->streamOrder_;
  return ListItem(*list, Index);
}

int TcxValueDefs::IndexOf(const TcxValueDef* AValueDef) const {
  auto it = std::find(items_.begin(), items_.end(), AValueDef);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TcxValueDefs::BufferedCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](TcxValueDef* d) { return d->IsBuffered(); }));
}

// Each Free leads to RemoveDef, which takes the entry out of items_ and so ends the loop. Going
// from the back, no later definition's bytes have to be moved down in the buffers.
void TcxValueDefs::FreeAll() {
  while (!items_.empty()) items_.back()->Free();
}

// The base getter is named explicitly: this class's own GetLinkedObject calls MirroredDef, so an
// unqualified call would recurse without end.
TcxValueDef* TcxInternalValueDef::MirroredDef() { return dynamic_cast<TcxValueDef*>(TcxValueDef::GetLinkedObject()); }

TObject* TcxInternalValueDef::GetLinkedObject() {
  TcxValueDef* m = MirroredDef();
  return m ? m->GetLinkedObject() : nullptr;
}

TcxValueDef* TcxInternalValueDefs::FindByLinkedObject(TObject* ALinkedObject) const {
  for (int i = Count(); i-- > 0;) {
    TcxValueDef* d = items_[static_cast<size_t>(i)];
    // Compares the stored field, not GetLinkedObject(), which for a mirror gives the object behind
    // the ordinary definition instead of the definition itself.
    if (d->linkedObject_ == ALinkedObject) return d;
  }
  return nullptr;
}

void TcxInternalValueDefs::RemoveByLinkedObject(TObject* ALinkedObject) {
  if (TcxValueDef* d = FindByLinkedObject(ALinkedObject)) d->Free();
}

// ---------------------------------------------------------------------------------
// TcxRecordWatch

TcxRecordWatch::TcxRecordWatch(TcxDataStorage* AStorage, std::vector<int> APending)
    : storage_(AStorage), outer_(AStorage->watches_), pending_(std::move(APending)) {
  // Inserted and Deleted use binary search, and Deleted drops at most one matching entry, so the
  // list must be sorted and free of duplicates: {5, 2, 5} becomes {2, 5}.
  std::sort(pending_.begin(), pending_.end());
  pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
  // Watches form a chain through outer_, which lets nested walks be told as well. They must end in
  // the reverse order of their start, because the destructor makes outer_ the head again.
  AStorage->watches_ = this;
}

TcxRecordWatch::~TcxRecordWatch() {
  // storage_ is null once the storage has been destroyed, and then there is no chain to restore.
  if (storage_) storage_->watches_ = outer_;
}

// current_ goes on following the record taken here until the next call. It is -1 when nothing is
// left or when that record has been deleted.
bool TcxRecordWatch::TakeLast() {
  current_ = -1;
  if (pending_.empty()) return false;
  current_ = pending_.back();
  pending_.pop_back();
  return true;
}

// The pending indexes stay ascending, so that a walk from the last one deleting its own
// records finds nothing above them to move.
void TcxRecordWatch::Inserted(int AIndex) {
  changed_ = true;
  // Records at AIndex and above move up by one. With current_ 4 and pending {1, 3}, an insert at 3
  // gives current_ 5 and pending {1, 4}.
  if (current_ >= AIndex) ++current_;
  for (auto i = std::lower_bound(pending_.begin(), pending_.end(), AIndex); i != pending_.end(); ++i) ++*i;
}

void TcxRecordWatch::Deleted(int AIndex) {
  changed_ = true;
  if (current_ == AIndex) current_ = -1;
  else if (current_ > AIndex) --current_;
  // Deleting 3 from pending {1, 3, 5} drops that entry and moves 5 down, giving {1, 4}. The erase
  // returns the next entry, so the loop below starts at the first one that has to move.
  auto i = std::lower_bound(pending_.begin(), pending_.end(), AIndex);
  if (i != pending_.end() && *i == AIndex) i = pending_.erase(i);
  for (; i != pending_.end(); ++i) --*i;
}

// ---------------------------------------------------------------------------------
// TcxDataStorage

TcxDataStorage::TcxDataStorage() {
  internalValueDefs_ = new TcxInternalValueDefs(this);
  valueDefs_ = new TcxValueDefs(this);
}

void TcxDataStorage::BeforeDestruction() {
  // Keeps ClearInternalRecords from calling its event handler while the storage is being torn
  // down.
  destroying_ = true;
  TObject::BeforeDestruction();
}

TcxDataStorage::~TcxDataStorage() {
  BeforeDestructionOnce();
  // A watch still under way outlives the storage only on a routine that returns at once.
  TellWatches([](TcxRecordWatch& w) { w.storage_ = nullptr; });
  watches_ = nullptr;
  // The buffers go while both definition lists still exist, because FreeBufferData reads offsets
  // and types from them to release what the cells own.
  Clear(false);
  FreeAndNil(valueDefs_);
  FreeAndNil(internalValueDefs_);
  delete streamOrder_;
}

// Definitions start after the header: byte 0 holds the in-use flag, and with record IDs the next 4
// bytes hold the ID, which makes 5.
void TcxDataStorage::PrepareValueDefs(TcxValueDefs* AValueDefs) { AValueDefs->ComputeLayout(keepRecordIDs_ ? 5 : 1); }

TcxValueDefs* TcxDataStorage::ValueDefsOf(int ARecordIndex) {
  return ARecordIndex < 0 ? static_cast<TcxValueDefs*>(internalValueDefs_) : valueDefs_;
}

// Finds the buffer slot for an index: 0 and up in records_, negative ones in internalRecords_,
// where -1 is entry 0 and -2 is entry 1. An index outside its list goes to ListIndexError. The
// reference must not be kept across adding or deleting records.
Byte*& TcxDataStorage::Slot(int ARecordIndex) {
  if (ARecordIndex >= 0) {
    if (ARecordIndex >= static_cast<int>(records_.size())) ListIndexError(ARecordIndex);
    return records_[static_cast<size_t>(ARecordIndex)];
  }
  size_t i = static_cast<size_t>(-(static_cast<int64_t>(ARecordIndex) + 1));
  if (i >= internalRecords_.size()) ListIndexError(ARecordIndex);
  return internalRecords_[i];
}

Byte* TcxDataStorage::AllocBuffer(int ARecordIndex) {
  Byte*& slot = Slot(ARecordIndex);
  if (!slot) slot = Allocate(static_cast<size_t>(ValueDefsOf(ARecordIndex)->RecordSize()));
  return slot;
}

// Releases what the cells own, not the buffer itself. A value cell is freed only when its flag is
// set, but a text cell is freed regardless, because a display text can be stored beside a Null
// value.
void TcxDataStorage::FreeBufferData(TcxValueDefs* AValueDefs, Byte* ABuffer) {
  for (TcxValueDef* d : AValueDefs->items_) {
    if (d->bufferSize_ == 0) continue;
    if (ABuffer[d->offset_]) d->valueTypeClass_->FreeCellData(ABuffer + d->offset_ + 1);
    if (d->HasTextCell()) d->valueTypeClass_->FreeTextCell(ABuffer + d->offset_ + 1 + d->valueSize_);
  }
}

void TcxDataStorage::FreeBuffer(int ARecordIndex) {
  Byte*& slot = Slot(ARecordIndex);
  if (!slot) return;
  Byte* b = slot;
  // The slot is emptied before the cells are freed, so code run by a stored object's destructor
  // already finds the record without a buffer.
  slot = nullptr;
  FreeBufferData(ValueDefsOf(ARecordIndex), b);
  std::free(b);
}

void TcxDataStorage::GiveRecordID(int ARecordIndex) {
  Byte* b = AllocBuffer(ARecordIndex);
  // Zero, the content of a fresh buffer, means no ID yet. An ID already there is kept, and then
  // the counter does not move.
  if (cxReadCell<int32_t>(b + 1) == 0) Store<int32_t>(b + 1, recordIDCounter_++);
}

// Grows and shrinks at the end, one record at a time, so that IDs are given and watches are told
// along the way. A negative count is taken as 0.
void TcxDataStorage::SetRecordCount(int Value) {
  if (Value < 0) Value = 0;
  while (RecordCount() < Value) AppendRecord();
  while (RecordCount() > Value) DeleteRecord(RecordCount() - 1);
}

int TcxDataStorage::AppendRecord() {
  records_.push_back(nullptr);
  int index = RecordCount() - 1;
  if (keepRecordIDs_) GiveRecordID(index);
  // An append shifts no existing index, so the watches only note that something changed.
  TellWatches([](TcxRecordWatch& w) { w.changed_ = true; });
  return index;
}

void TcxDataStorage::InsertRecord(int ARecordIndex) {
  // An index equal to the record count is allowed and adds the record at the end.
  if (ARecordIndex < 0 || ARecordIndex > RecordCount()) ListIndexError(ARecordIndex);
  records_.insert(records_.begin() + ARecordIndex, nullptr);
  if (keepRecordIDs_) GiveRecordID(ARecordIndex);
  TellWatches([ARecordIndex](TcxRecordWatch& w) { w.Inserted(ARecordIndex); });
}

void TcxDataStorage::DeleteRecord(int ARecordIndex) {
  // This also checks the index, so a bad one raises before the list is touched. An internal record
  // loses only its buffer: its slot stays, other negative indexes remain valid, and
  // AppendInternalRecord can use the slot again.
  FreeBuffer(ARecordIndex);
  if (ARecordIndex < 0) return;
  records_.erase(records_.begin() + ARecordIndex);
  if (records_.empty()) recordIDCounter_ = 1;
  TellWatches([ARecordIndex](TcxRecordWatch& w) { w.Deleted(ARecordIndex); });
}

int TcxDataStorage::AppendInternalRecord() {
  // Takes the first slot that has no buffer or whose in-use bit is clear, and lengthens the list
  // only when there is none. Slot i has the index -i - 1, so slot 0 is record -1.
  size_t i = 0;
  while (i < internalRecords_.size() && internalRecords_[i] && (internalRecords_[i][0] & kRecordInUse)) ++i;
  if (i == internalRecords_.size()) internalRecords_.push_back(nullptr);
  int index = -static_cast<int>(i) - 1;
  // Writing to a deleted internal record allocates a buffer without the in-use bit. Its contents
  // are freed here, so the new record starts with Null values.
  FreeBuffer(index);
  AllocBuffer(index)[0] = kRecordInUse;
  return index;
}

void TcxDataStorage::Clear(bool AKeepInternalRecords) {
  if (!AKeepInternalRecords) ClearInternalRecords();
  ClearRecords(true);
}

void TcxDataStorage::ClearInternalRecords() {
  for (size_t i = 0; i < internalRecords_.size(); ++i) FreeBuffer(-static_cast<int>(i) - 1);
  internalRecords_.clear();
  if (OnClearInternalRecords && !destroying_) OnClearInternalRecords(this);
}

// With AClearList false the records stay in the list without values, and when IDs are kept each
// gets a new one. Watches learn only that something changed; their stored indexes are left as they
// are.
void TcxDataStorage::ClearRecords(bool AClearList) {
  TellWatches([](TcxRecordWatch& w) { w.changed_ = true; });
  for (int i = 0; i < RecordCount(); ++i) FreeBuffer(i);
  if (AClearList) records_.clear();
  if (records_.empty()) recordIDCounter_ = 1;
  if (keepRecordIDs_)
    for (int i = 0; i < RecordCount(); ++i) GiveRecordID(i);
}

// Callers may pass an ordinary definition or its mirror; the result is the one whose offsets fit
// the record's buffer. It is null for a null argument or a definition without a counterpart, and
// the reading methods treat that as Null.
TcxValueDef* TcxDataStorage::MapValueDef(int ARecordIndex, TcxValueDef* AValueDef) {
  if (!AValueDef) return nullptr;
  bool internalDef = AValueDef->valueDefs_ == internalValueDefs_;
  if (ARecordIndex < 0) return internalDef ? AValueDef : internalValueDefs_->FindByLinkedObject(AValueDef);
  // An ordinary record is read through the ordinary layout.
  return internalDef ? static_cast<TcxInternalValueDef*>(AValueDef)->MirroredDef() : AValueDef;
}

bool TcxDataStorage::HasBuffer(int ARecordIndex) { return Slot(ARecordIndex) != nullptr; }

Variant TcxDataStorage::GetRecordValue(int ARecordIndex, TcxValueDef* AValueDef) {
  // Looked up first, so a bad index raises instead of reading as Null. After that a missing
  // buffer, a definition without bytes and a clear flag all give Null.
  Byte* b = Slot(ARecordIndex);
  TcxValueDef* d = MapValueDef(ARecordIndex, AValueDef);
  if (!b || !d || d->bufferSize_ == 0 || !b[d->offset_]) return Null();
  Variant v;
  d->valueTypeClass_->CellToVariant(b + d->offset_ + 1, v);
  return v;
}

void TcxDataStorage::SetRecordValue(int ARecordIndex, TcxValueDef* AValueDef, const Variant& AValue) {
  // Called for its index check alone, so a bad index raises even when the definition has no bytes
  // and nothing would be written.
  Slot(ARecordIndex);
  TcxValueDef* d = MapValueDef(ARecordIndex, AValueDef);
  if (!d || d->bufferSize_ == 0) return;
  Byte* b = AllocBuffer(ARecordIndex);
  Byte* cell = b + d->offset_ + 1;
  if (AValue.IsNull()) {
    if (b[d->offset_]) d->valueTypeClass_->FreeCellData(cell);
    // Cells that hold pointers depend on this: a leftover pointer would be taken for a live string
    // by the next StringToTextCell and written to.
    std::memset(cell, 0, static_cast<size_t>(d->valueSize_));
    b[d->offset_] = 0;
  } else {
    d->valueTypeClass_->VariantToCell(cell, AValue);
    // Set after the conversion, so one that throws leaves a Null value Null.
    b[d->offset_] = 1;
  }
}

AnsiString TcxDataStorage::GetRecordDisplayText(int ARecordIndex, TcxValueDef* AValueDef) {
  Byte* b = Slot(ARecordIndex);
  TcxValueDef* d = MapValueDef(ARecordIndex, AValueDef);
  AnsiString text;
  if (!b || !d || d->bufferSize_ == 0) return text;
  // A definition that stores display texts answers from the stored one, whether or not it has a
  // value, and gives empty text if none was set. Only the others derive the text from the value.
  if (d->displayTextStored_) d->valueTypeClass_->TextCellToString(b + d->offset_ + 1 + d->valueSize_, text);
  else if (b[d->offset_]) d->valueTypeClass_->CellToDisplayText(b + d->offset_ + 1, text);
  return text;
}

void TcxDataStorage::SetRecordDisplayText(int ARecordIndex, TcxValueDef* AValueDef, const AnsiString& AText) {
  Slot(ARecordIndex);
  TcxValueDef* d = MapValueDef(ARecordIndex, AValueDef);
  if (!d || !d->HasTextCell()) return;
  Byte* b = AllocBuffer(ARecordIndex);
  d->valueTypeClass_->StringToTextCell(b + d->offset_ + 1 + d->valueSize_, AText);
}

// Returns true for Null and then leaves AData untouched. On false, AData points into the record's
// buffer or to the data its cell refers to, so it is good only until that value is written or
// freed or the buffer is moved.
bool TcxDataStorage::GetValueDataRef(int ARecordIndex, TcxValueDef* AValueDef, const void*& AData) {
  Byte* b = Slot(ARecordIndex);
  TcxValueDef* d = MapValueDef(ARecordIndex, AValueDef);
  if (!b || !d || d->bufferSize_ == 0 || !b[d->offset_]) return true;
  AData = b + d->offset_ + 1;
  d->valueTypeClass_->ResolveDataRef(AData);
  return false;
}

int TcxDataStorage::CompareRecords(int ARecordIndex1, int ARecordIndex2, TcxValueDef* AValueDef) {
  Byte* b1 = Slot(ARecordIndex1);
  Byte* b2 = Slot(ARecordIndex2);
  // A record without a buffer sorts before one that has a buffer, even if the value there is Null.
  // Between two buffers, Null sorts before a value.
  if (!b1 || !b2) return b1 == b2 ? 0 : b1 ? 1 : -1;
  TcxValueDef* d1 = MapValueDef(ARecordIndex1, AValueDef);
  TcxValueDef* d2 = MapValueDef(ARecordIndex2, AValueDef);
  bool has1 = d1 && d1->bufferSize_ > 0 && b1[d1->offset_];
  bool has2 = d2 && d2->bufferSize_ > 0 && b2[d2->offset_];
  if (!has1 || !has2) return has1 == has2 ? 0 : has1 ? 1 : -1;
  // The two records may be of different kinds, one ordinary and one internal, so each side uses
  // its own mapped definition and offset, while the first one's type compares both cells.
  return d1->valueTypeClass_->CompareCells(b1 + d1->offset_ + 1, b2 + d2->offset_ + 1);
}

// Gives 0 when IDs are not kept, but only after the index has been checked. A record whose buffer
// is missing gets a zeroed one here and reports 0 as well.
int TcxDataStorage::RecordIDOf(int ARecordIndex) {
  Slot(ARecordIndex);
  if (!keepRecordIDs_) return 0;
  return cxReadCell<int32_t>(AllocBuffer(ARecordIndex) + 1);
}

void TcxDataStorage::AssignRecordID(int ARecordIndex, int AID) {
  Slot(ARecordIndex);
  if (keepRecordIDs_) Store<int32_t>(AllocBuffer(ARecordIndex) + 1, AID);
}

void TcxDataStorage::ReadRecordFromReader(int ARecordIndex, TcxValueDefReader* AReader, bool ASkipInternal) {
  // Gives the record a buffer even if the loop reads no definition. For an internal record the
  // reader is handed the mirror definitions.
  AllocBuffer(ARecordIndex);
  TcxValueDefs* defs = ValueDefsOf(ARecordIndex);
  for (int i = 0; i < defs->Count(); ++i) {
    TcxValueDef* d = defs->Items(i);
    if (ASkipInternal && AReader->IsInternalDef(d)) continue;
    SetRecordValue(ARecordIndex, d, AReader->ReadValue(d));
    if (d->DisplayTextStored()) SetRecordDisplayText(ARecordIndex, d, AReader->ReadDisplayText(d));
  }
}

void TcxDataStorage::ForEachValueDef(int ARecordIndex, void* AExtra, TcxValueDefProc AProc, TObject* AController,
                                     TcxValueDefReader* AReader) {
  TcxValueDefs* defs = ValueDefsOf(ARecordIndex);
  for (int i = 0; i < defs->Count(); ++i) AProc(AController, defs->Items(i), ARecordIndex, AReader, AExtra);
}

// Writes a flag for a missing buffer, the ID if kept, then for each definition a Null flag, the
// value unless Null and the display text if one is stored. LoadRecordFromStream reads the same
// sequence, so the two must change together and need the same definitions, order and ID setting.
void TcxDataStorage::SaveRecordToStream(int ARecordIndex, TStream* AStream) {
  Byte* b = Slot(ARecordIndex);
  StreamWriteBoolean(AStream, b == nullptr);
  if (!b) return;
  if (keepRecordIDs_) StreamWriteInteger(AStream, cxReadCell<int32_t>(b + 1));
  TcxValueDefs* defs = ValueDefsOf(ARecordIndex);
  for (int i = 0; i < defs->Count(); ++i) {
    TcxValueDef* d = defs->Items(i);
    // A definition without bytes is written as Null, so the stream still holds one flag for each
    // definition.
    bool isNull = d->bufferSize_ == 0 || !b[d->offset_];
    StreamWriteBoolean(AStream, isNull);
    if (!isNull) d->valueTypeClass_->WriteCellToStream(b + d->offset_ + 1, AStream);
    if (d->HasTextCell()) d->valueTypeClass_->WriteTextCellToStream(b + d->offset_ + 1 + d->valueSize_, AStream);
  }
}

void TcxDataStorage::LoadRecordFromStream(int ARecordIndex, TStream* AStream) {
  Byte*& slot = Slot(ARecordIndex);
  if (StreamReadBoolean(AStream)) {
    FreeBuffer(ARecordIndex);
    return;
  }
  TcxValueDefs* defs = ValueDefsOf(ARecordIndex);
  // Read into a fresh buffer: a stream that breaks off leaves the record as it was.
  Byte* b = Allocate(static_cast<size_t>(defs->RecordSize()));
  std::vector<Byte> scratch;
  {
    // The clean-up can handle a half-read buffer, because a value's flag is set only after its
    // cell has been read and text pointers start as null.
    auto undo = OnFailure([&] {
      FreeBufferData(defs, b);
      std::free(b);
    });
    // Byte 0 is not in the stream. Without this copy an internal record would lose its in-use bit
    // and AppendInternalRecord could hand out its slot again.
    if (slot) b[0] = slot[0];
    if (keepRecordIDs_) Store<int32_t>(b + 1, StreamReadInteger(AStream));
    for (int i = 0; i < defs->Count(); ++i) {
      TcxValueDef* d = defs->Items(i);
      bool isNull = StreamReadBoolean(AStream);
      if (d->bufferSize_ == 0) {
        if (!isNull) {  // read and dropped: the definition keeps no bytes
          // Zeroed for each value, since the types whose cells hold pointers take other content
          // for an existing object.
          scratch.assign(static_cast<size_t>(d->valueSize_), 0);
          d->valueTypeClass_->ReadCellFromStream(scratch.data(), AStream);
          d->valueTypeClass_->FreeCellData(scratch.data());
        }
        continue;
      }
      if (!isNull) {
        d->valueTypeClass_->ReadCellFromStream(b + d->offset_ + 1, AStream);
        b[d->offset_] = 1;
      }
      if (d->HasTextCell()) d->valueTypeClass_->ReadTextCellFromStream(b + d->offset_ + 1 + d->valueSize_, AStream);
    }
  }
  FreeBuffer(ARecordIndex);
  Slot(ARecordIndex) = b;
}

void TcxDataStorage::BeginStreamOrder(TcxValueDefCompare ACompare) {
  delete streamOrder_;
  // Cleared at once, so that a throw while the new list is built leaves no pointer to the deleted
  // one.
  streamOrder_ = nullptr;
  // A sorted copy of the pointers, which Items then serves; the record layout is not affected. The
  // copy does not follow later changes, so definitions must not be added or freed before
  // EndStreamOrder.
  auto* order = new std::vector<TcxValueDef*>(valueDefs_->items_);
  std::stable_sort(order->begin(), order->end(),
                   [ACompare](TcxValueDef* a, TcxValueDef* b) { return ACompare(a, b) < 0; });
  streamOrder_ = order;
}

void TcxDataStorage::EndStreamOrder() {
  delete streamOrder_;
  streamOrder_ = nullptr;
}

// The ordinary records lose their buffers while the layout changes; record IDs start
// again once it is in place (given before, they landed in the old layout).
void TcxDataStorage::SetBufferedDefsOnly(bool Value) {
  if (bufferedDefsOnly_ == Value) return;
  // Done while the old layout is still in force, because finding the strings and other data that
  // the cells own takes the old offsets.
  for (int i = 0; i < RecordCount(); ++i) FreeBuffer(i);
  bufferedDefsOnly_ = Value;
  PrepareValueDefs(valueDefs_);
  ClearRecords(false);
}

void TcxDataStorage::SetKeepRecordIDs(bool Value) {
  if (keepRecordIDs_ == Value) return;
  for (int i = 0; i < RecordCount(); ++i) FreeBuffer(i);
  // Taken before the layout changes. Switching IDs on moves the first definition from byte 1 to
  // byte 5 while the body keeps its length, so the body is copied as one block.
  int oldOffset = internalValueDefs_->RecordOffset();
  keepRecordIDs_ = Value;
  PrepareValueDefs(valueDefs_);
  PrepareValueDefs(internalValueDefs_);
  // Internal records (an edit's copy, the new-item row) move to the new header.
  int newOffset = internalValueDefs_->RecordOffset();
  size_t body = static_cast<size_t>(internalValueDefs_->RecordSize() - newOffset);
  for (Byte*& slot : internalRecords_) {
    if (!slot) continue;
    Byte* b = Allocate(static_cast<size_t>(internalValueDefs_->RecordSize()));
    b[0] = slot[0];
    std::memcpy(b + newOffset, slot + oldOffset, body);
    // Pointers in the cells went along with the bytes, so only the old block is released;
    // FreeBufferData would destroy data the new buffer now owns.
    std::free(slot);
    slot = b;
  }
  recordIDCounter_ = 1;
  ClearRecords(false);
}

void TcxDataStorage::WidenRecords(TcxValueDefs* AValueDefs, TcxValueDef* AValueDef) {
  // The mirror is added first, and its own Add comes back here to widen the internal records. It
  // is created as buffered, so an internal record can hold a value for a definition that has no
  // bytes in ordinary records.
  if (AValueDefs == valueDefs_)
    internalValueDefs_->Add(AValueDef->valueTypeClass_, true, AValueDef, AValueDef->displayTextStored_);
  if (AValueDef->bufferSize_ == 0) return;
  size_t oldSize = static_cast<size_t>(AValueDefs->recordSize_);
  size_t newSize = oldSize + static_cast<size_t>(AValueDef->bufferSize_);
  for (Byte*& slot : BuffersOf(AValueDefs)) {
    if (!slot) continue;
    slot = Reallocate(slot, newSize);
    // The added bytes have to be zero, so that existing records show Null and a null text pointer
    // for the new definition.
    std::memset(slot + oldSize, 0, newSize - oldSize);
  }
}

// A buffer always keeps its header: the record ID and an internal record's in-use flag
// outlive the last definition (freeing the whole buffer lost both).
void TcxDataStorage::NarrowRecords(TcxValueDefs* AValueDefs, TcxValueDef* AValueDef) {
  // The mirror is found by its link to this definition, so it has to go while the definition still
  // exists.
  if (AValueDefs == valueDefs_) internalValueDefs_->RemoveByLinkedObject(AValueDef);
  if (AValueDef->bufferSize_ == 0) return;
  size_t off = static_cast<size_t>(AValueDef->offset_), size = static_cast<size_t>(AValueDef->bufferSize_);
  size_t recordSize = static_cast<size_t>(AValueDefs->recordSize_);
  for (Byte*& slot : BuffersOf(AValueDefs)) {
    if (!slot) continue;
    if (slot[off]) AValueDef->valueTypeClass_->FreeCellData(slot + off + 1);
    if (AValueDef->HasTextCell()) AValueDef->valueTypeClass_->FreeTextCell(slot + off + 1 + AValueDef->valueSize_);
    // Closes the gap once the cells there have been freed. In a 30-byte record with 9 bytes
    // removed at offset 10, the 11 bytes from offset 19 move down to 10 and the buffer shrinks to
    // 21.
    std::memmove(slot + off, slot + off + size, recordSize - off - size);
    slot = Reallocate(slot, recordSize - size);
  }
}

// A definition that starts or stops being buffered, or keeping a display text, changes
// the layout of records that already exist: they move to the new layout (the value of a
// definition that stops being buffered is lost, as it has no bytes any more).
template <class F>
void TcxDataStorage::Relayout(TcxValueDefs* AValueDefs, TcxValueDef* AValueDef, F Change) {
  // A definition's place before the change. PrepareValueDefs overwrites the offsets and sizes, and
  // moving the bytes needs both layouts.
  struct Old {
    int offset, size;
  };
  std::vector<Old> old;
  for (TcxValueDef* d : AValueDefs->items_) old.push_back({d->offset_, d->bufferSize_});
  int index = AValueDefs->IndexOf(AValueDef);
  bool oldText = AValueDef->HasTextCell();
  int oldSize = AValueDef->bufferSize_;
  Change();
  // A definition that is not in the list has no bytes in the records, so changing its setting is
  // enough.
  if (index < 0) return;
  PrepareValueDefs(AValueDefs);
  // With the size and the text cell unchanged, no offset has moved. This happens when the buffered
  // flag changes while the storage gives bytes to unbuffered definitions too.
  if (AValueDef->bufferSize_ == oldSize && AValueDef->HasTextCell() == oldText) return;
  bool newText = AValueDef->HasTextCell();
  const TcxValueType* vt = AValueDef->valueTypeClass_;
  int vs = AValueDef->valueSize_;
  for (Byte*& slot : BuffersOf(AValueDefs)) {
    if (!slot) continue;
    Byte* b = Allocate(static_cast<size_t>(AValueDefs->recordSize_));
    std::memcpy(b, slot, static_cast<size_t>(AValueDefs->recordOffset_));
    for (size_t j = 0; j < old.size(); ++j) {
      TcxValueDef* d = AValueDefs->items_[j];
      Byte* from = slot + old[j].offset;
      if (static_cast<int>(j) != index) {
        // The other definitions move as raw bytes, and with them the ownership of what their
        // pointers refer to.
        std::memcpy(b + d->offset_, from, static_cast<size_t>(old[j].size));
        continue;
      }
      // If the definition has bytes before and after, its flag and value move, and its text moves
      // or is freed. If it loses its bytes, value and text are freed. If it gains them, the zeroed
      // cell stays as it is and reads as Null.
      if (oldSize > 0 && d->bufferSize_ > 0) {
        std::memcpy(b + d->offset_, from, static_cast<size_t>(1 + vs));
        if (oldText && newText) std::memcpy(b + d->offset_ + 1 + vs, from + 1 + vs, sizeof(void*));
        else if (oldText) vt->FreeTextCell(from + 1 + vs);
      } else if (oldSize > 0) {
        if (from[0]) vt->FreeCellData(from + 1);
        if (oldText) vt->FreeTextCell(from + 1 + vs);
      }
    }
    // A plain free is enough: what the old cells owned has either moved to the new buffer or been
    // released above.
    std::free(slot);
    slot = b;
  }
}

// ---------------------------------------------------------------------------------
// TcxLookupList

bool TcxLookupList::Find(const Variant& AValue, int& AIndex) const {
  // The search takes the items as sorted in CompareVariants order. Insert does not check that, so
  // its caller has to pass a position that keeps the order.
  return cxFindSorted(
      Count(), [&](int i) { return CompareVariants(items_[static_cast<size_t>(i)].Value, AValue); }, AIndex);
}

void TcxLookupList::Insert(int AIndex, const Variant& AValue, const AnsiString& ADisplayText) {
  // An index equal to Count() adds the item at the end; one beyond either limit goes to
  // ListIndexError before the list is changed.
  if (AIndex < 0 || AIndex > Count()) ListIndexError(AIndex);
  items_.insert(items_.begin() + AIndex, TcxLookupListItem{AValue, ADisplayText});
}
