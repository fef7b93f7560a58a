// Variants: the framework's dynamically typed values (numbers, text, dates, Null, Empty and
// arrays of variants), their conversions, comparison and arithmetic.
//
// A Variant is 16 bytes: a type code and an 8-byte payload. Text lives out of line in a
// shared, immutable buffer so that copies of string values cost a reference count; arrays
// are copied whole on assignment, as the framework's variants are.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"
#include "platform/core/types.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

using TVarType = Word;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varStrArg = 0x0048;
constexpr TVarType varString = 0x0100;
constexpr TVarType varAny = 0x0101;
// Codes from here up to varTypeMask belong to custom variant types (TCustomVariantType).
constexpr TVarType varFirstCustom = 0x010F;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

struct TVarArrayBound {
  int LowBound = 0;
  int ElementCount = 0;
};

// Messages of the variant errors.
extern const char* const SVarTypeCouldNotConvert;  // "Could not convert variant of type (%s) into type (%s)"
extern const char* const SVarTypeConvertOverflow;  // "Overflow while converting variant of type (%s) into type (%s)"
extern const char* const SVarArrayBounds;          // "Variant or safe array index out of bounds"
extern const char* const SVarNotArray;             // "Variant is not an array"
extern const char* const SVarArrayCreate;          // "Error creating variant or safe array"
extern const char* const SInvalidVarOp;            // "Invalid variant operation"
extern const char* const SVarBadType;              // "Invalid variant type"

class Variant {
 public:
  Variant() noexcept { u_.i64 = 0; }
  Variant(bool v) noexcept : type_(varBoolean) {
    u_.i64 = 0;
    u_.b = v;
  }
  Variant(signed char v) noexcept : type_(varShortInt) { u_.i64 = v; }
  Variant(unsigned char v) noexcept : type_(varByte) { u_.i64 = v; }
  Variant(short v) noexcept : type_(varSmallint) { u_.i64 = v; }
  Variant(unsigned short v) noexcept : type_(varWord) { u_.i64 = v; }
  Variant(int v) noexcept : type_(varInteger) { u_.i64 = v; }
  Variant(unsigned v) noexcept : type_(varLongWord) { u_.i64 = v; }
  Variant(long v) noexcept : type_(varInt64) { u_.i64 = v; }
  Variant(long long v) noexcept : type_(varInt64) { u_.i64 = v; }
  // Above the Int64 range the value is kept as a Double rather than wrapped.
  Variant(unsigned long v) noexcept { SetUnsigned64(v); }
  Variant(unsigned long long v) noexcept { SetUnsigned64(v); }
  Variant(float v) noexcept : type_(varSingle) {
    u_.i64 = 0;
    u_.f = v;
  }
  Variant(double v) noexcept : type_(varDouble) { u_.d = v; }
  Variant(long double v) noexcept : type_(varDouble) { u_.d = static_cast<double>(v); }
  Variant(Currency v) noexcept : type_(varCurrency) { u_.i64 = v.Raw(); }
  // A character of the system's text is a one-character string, as in the framework.
  Variant(char c);
  Variant(char16_t c);
  Variant(const char* s);
  Variant(char* s) : Variant(static_cast<const char*>(s)) {}
  Variant(const AnsiString& s);
  Variant(AnsiString&& s);
  Variant(const char16_t* s);
  Variant(const WideString& s);
  Variant(WideString&& s);
  // Any other pointer would silently become a Boolean.
  template <class T>
  Variant(T*) = delete;

  Variant(const Variant& o) : type_(o.type_), u_(o.u_) {
    if (OwnsData()) ShareOrClone();
  }
  Variant(Variant&& o) noexcept : type_(o.type_), u_(o.u_) {
    o.type_ = varEmpty;
    o.u_.i64 = 0;
  }
  Variant& operator=(const Variant& o) {
    if (this != &o) {
      Variant t(o);
      Swap(t);
    }
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) {
      Variant t(static_cast<Variant&&>(o));
      Swap(t);
    }
    return *this;
  }
  ~Variant() {
    if (OwnsData()) Release();
  }
  void Swap(Variant& o) noexcept {
    TVarType t = type_;
    type_ = o.type_;
    o.type_ = t;
    Data d = u_;
    u_ = o.u_;
    o.u_ = d;
  }

  static Variant MakeNull() noexcept {
    Variant v;
    v.type_ = varNull;
    return v;
  }
  static Variant MakeDate(TDateTime d) noexcept {
    Variant v(d);
    v.type_ = varDate;
    return v;
  }
  static Variant MakeError(int32_t code) noexcept {
    Variant v(code);
    v.type_ = varError;
    return v;
  }
  // A value of a registered custom variant type: Size bytes that the type interprets.
  static Variant MakeCustom(TVarType type, const void* data, size_t size);

  // The type code, with varArray for arrays.
  TVarType VType() const noexcept { return type_; }
  bool IsNull() const noexcept { return type_ == varNull; }
  bool IsEmpty() const noexcept { return type_ == varEmpty; }
  bool IsArray() const noexcept { return (type_ & varArray) != 0; }

  // Conversions with the framework's rules; a value that does not convert raises
  // EVariantError (Null never converts; Empty is 0, "" or False).
  int AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  AnsiString AsString() const;
  WideString AsWideString() const;
  TDateTime AsDateTime() const;
  // The code of a varError value.
  int32_t ErrorCode() const;

  // Direct access to the text of a varString / varOleStr value, nullptr for other types.
  const AnsiString* StrData() const noexcept;
  const WideString* WideStrData() const noexcept;
  // The bytes of a custom variant type's value, nullptr for other types.
  const void* CustomData() const noexcept;
  size_t CustomSize() const noexcept;

  // Elements of an array. v[i] addresses one-dimensional arrays; writing through the
  // reference stores the value as it is, PutElement converts it to a typed array's
  // element type.
  const Variant& operator[](int i) const;
  Variant& operator[](int i);
  Variant GetElement(int i) const { return (*this)[i]; }
  void PutElement(int i, const Variant& value);
  Variant GetElement(std::initializer_list<int> indices) const;
  void PutElement(std::initializer_list<int> indices, const Variant& value);

  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b);
  friend bool operator<(const Variant& a, const Variant& b);
  friend bool operator<=(const Variant& a, const Variant& b);
  friend bool operator>(const Variant& a, const Variant& b);
  friend bool operator>=(const Variant& a, const Variant& b);

  friend Variant operator+(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a, const Variant& b);
  friend Variant operator*(const Variant& a, const Variant& b);
  friend Variant operator/(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a);
  Variant& operator+=(const Variant& o) { return *this = *this + o; }
  Variant& operator-=(const Variant& o) { return *this = *this - o; }
  Variant& operator*=(const Variant& o) { return *this = *this * o; }
  Variant& operator/=(const Variant& o) { return *this = *this / o; }

 private:
  struct StrRep;
  struct WideRep;
  struct ArrayRep;
  struct CustomRep;
  union Data {
    int64_t i64;  // every integer type, sign- or zero-extended; Currency's raw value
    double d;     // Double and Date
    float f;
    bool b;
    StrRep* s;
    WideRep* w;
    ArrayRep* a;
    CustomRep* c;
  };

  bool OwnsData() const noexcept {
    return type_ == varString || type_ == varOleStr || (type_ & varArray) != 0 || type_ >= varFirstCustom;
  }
  void SetUnsigned64(unsigned long long v) noexcept;
  void ShareOrClone();
  void Release() noexcept;
  ArrayRep& Arr();
  const ArrayRep& Arr() const;

  TVarType type_ = varEmpty;
  Data u_;

  friend class VariantAccess;
};

static_assert(sizeof(Variant) == 16);

// A variant type of a library's own (the FMTBcd number, the SQL time stamp). Its values
// are immutable blocks of bytes that the type reads; every other type reaches them through
// the conversions below, so Variant's conversions, comparisons and arithmetic take them.
// A type registers itself when constructed and stays registered for the whole run.
class TCustomVariantType {
 public:
  explicit TCustomVariantType(const char* Name);
  virtual ~TCustomVariantType() = default;
  TCustomVariantType(const TCustomVariantType&) = delete;
  TCustomVariantType& operator=(const TCustomVariantType&) = delete;

  TVarType VarType() const { return varType_; }
  const char* Name() const { return name_; }
  // A value of this type as a value of a standard type, ideally AVarType; the caller
  // converts the result further. Raises EVariantError when it does not convert.
  virtual Variant CastTo(const Variant& Source, TVarType AVarType) const = 0;
  // A value of a standard type (or another custom type) as a value of this type.
  virtual Variant CastFrom(const Variant& Source) const = 0;
  // Left is of this type, Right of any type but Null and Empty; EVariantError when the
  // two cannot be compared.
  virtual TVariantRelationship Compare(const Variant& Left, const Variant& Right) const = 0;
  // The standard type the value stands for in arithmetic and in the sorting ranks.
  virtual TVarType NaturalType() const = 0;

 private:
  const char* name_;
  TVarType varType_;
};

// The registered type of a code, nullptr when none.
const TCustomVariantType* FindCustomVariantType(TVarType t) noexcept;

// The value of a custom variant as the record its type keeps (zero where it is shorter).
template <class T>
T VarCustomRecord(const Variant& V) {
  T t{};
  if (const void* p = V.CustomData()) std::memcpy(&t, p, V.CustomSize() < sizeof t ? V.CustomSize() : sizeof t);
  return t;
}
inline bool IsCustomVarType(TVarType t) noexcept { return t >= varFirstCustom && t <= varTypeMask; }

inline Variant Null() noexcept { return Variant::MakeNull(); }
inline Variant Unassigned() noexcept { return Variant(); }
inline Variant VarFromDateTime(TDateTime d) noexcept { return Variant::MakeDate(d); }
inline Variant VarAsError(int32_t code) noexcept { return Variant::MakeError(code); }

inline TVarType VarType(const Variant& v) noexcept { return v.VType(); }
inline bool VarIsNull(const Variant& v) noexcept { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) noexcept { return v.IsEmpty(); }
inline bool VarIsClear(const Variant& v) noexcept { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) noexcept { return v.IsArray(); }
inline bool VarIsType(const Variant& v, TVarType t) noexcept { return v.VType() == t; }
bool VarIsType(const Variant& v, std::initializer_list<TVarType> types) noexcept;
// Smallint, Integer, Boolean, ShortInt, Byte, Word, LongWord, Int64.
bool VarIsOrdinal(const Variant& v) noexcept;
// Single, Double, Currency (a date is not).
bool VarIsFloat(const Variant& v) noexcept;
bool VarIsNumeric(const Variant& v) noexcept;
bool VarIsStr(const Variant& v) noexcept;

// Name of a type code: "Integer", "String", "Array Variant", "$0064" for unknown codes.
AnsiString VarTypeAsText(TVarType t);

AnsiString VarToStr(const Variant& v);                            // Null gives ""
AnsiString VarToStrDef(const Variant& v, const AnsiString& def);  // Null gives def
WideString VarToWideStr(const Variant& v);
WideString VarToWideStrDef(const Variant& v, const WideString& def);
TDateTime VarToDateTime(const Variant& v);
// The value converted to the type code (varEmpty and varNull included).
Variant VarAsType(const Variant& v, TVarType t);
void VarCast(Variant& dest, const Variant& source, TVarType t);

// Null or Empty against anything else is vrNotEqual; Null = Null and Empty = Empty.
// Values that cannot be brought to a common type raise EVariantError.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);
// A total order for sorting that never raises: Null and Empty, then numbers (Boolean and
// dates included), then text, then errors, then arrays. Text is never converted to a
// number here, so the order stays transitive over mixed columns.
int VarCompareForSort(const Variant& a, const Variant& b, bool caseInsensitive);

// Arrays. Bounds are pairs of low and high bound, one pair per dimension.
Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType);
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const std::vector<Variant>& values);
int VarArrayDimCount(const Variant& v) noexcept;  // 0 for a non-array
int VarArrayLowBound(const Variant& v, int dim);  // dimensions count from 1
int VarArrayHighBound(const Variant& v, int dim);
// Changes the high bound of the last dimension, keeping the elements that remain.
void VarArrayRedim(Variant& v, int highBound);
