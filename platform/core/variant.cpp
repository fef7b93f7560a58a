/*
 * Implements a dynamically typed value: a type code plus a union, with conversion, comparison,
 * sorting, arithmetic, arrays and custom types registered at run time. Texts and custom data sit
 * in reference-counted blocks shared between copies, while an array is copied whole. Conversions
 * and arithmetic branch on the type code, have a custom value's registered handler turn it into a
 * standard type, and then work on int64_t, long double or the raw Currency count of
 * ten-thousandths. A custom type has to be registered before values of it are made, because
 * handlers are found by type code.
 */
#include "platform/core/variant.h"

#include "platform/core/encoding.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

const char* const SVarTypeCouldNotConvert = "Could not convert variant of type (%s) into type (%s)";
const char* const SVarTypeConvertOverflow = "Overflow while converting variant of type (%s) into type (%s)";
const char* const SVarArrayBounds = "Variant or safe array index out of bounds";
const char* const SVarNotArray = "Variant is not an array";
const char* const SVarArrayCreate = "Error creating variant or safe array";
const char* const SInvalidVarOp = "Invalid variant operation";
const char* const SVarBadType = "Invalid variant type";

// Copies of a string variant point to one block, so the text must not be changed in place while
// another variant may hold it.
struct Variant::StrRep {
  explicit StrRep(AnsiString v) : s(std::move(v)) {}
  // Starts at 1 for the variant that allocates the block, so the creator must not add a reference
  // of its own.
  std::atomic<int> refs{1};
  AnsiString s;
};

struct Variant::WideRep {
  explicit WideRep(WideString v) : s(std::move(v)) {}
  std::atomic<int> refs{1};
  WideString s;
};

struct Variant::CustomRep {
  std::atomic<int> refs{1};
  std::vector<unsigned char> bytes;
};

// The length of items equals the product of all element counts in bounds; FlatIndex relies on this
// when it turns checked indices into a position.
struct Variant::ArrayRep {
  TVarType elemType = varVariant;
  std::vector<TVarArrayBound> bounds;  // one per dimension
  // The first index runs fastest, so redimensioning the last dimension only grows or
  // shrinks the tail.
  std::vector<Variant> items;
};

// The free routines of this unit reach the representation through here.
class VariantAccess {
 public:
  // The scalar and text readers here pick a union member without looking at the type code, so the
  // caller must have tested VType first. Integers, raw Currency values and error codes share i64,
  // while Double and Date share d. The array readers differ: they go through Arr, which throws
  // when the value is not an array.
  static int64_t I(const Variant& v) { return v.u_.i64; }
  static double D(const Variant& v) { return v.u_.d; }
  static float F(const Variant& v) { return v.u_.f; }
  static bool B(const Variant& v) { return v.u_.b; }
  static const AnsiString& S(const Variant& v) { return v.u_.s->s; }
  static const WideString& W(const Variant& v) { return v.u_.w->s; }
  static const Variant::ArrayRep& A(const Variant& v) { return v.Arr(); }
  static bool IsCustom(const Variant& v) { return IsCustomVarType(v.type_); }
  static Variant::ArrayRep& A(Variant& v) { return v.Arr(); }
  // Sets the code and the 64-bit payload with no conversion, so it suits types kept in i64. ZeroOf
  // also uses it with 0 for the floating-point and Boolean types.
  static Variant Make(TVarType t, int64_t i) {
    Variant r;
    r.type_ = t;
    r.u_.i64 = i;
    return r;
  }
  static Variant MakeDouble(TVarType t, double d) {
    Variant r(d);
    r.type_ = t;
    return r;
  }
  // Turns one index per dimension into a position in items, with the first index running fastest.
  // For bounds 1..3 and 0..1, indices (2, 1) give offsets 1 and 1 with strides 1 and 3, so the
  // position is 1 + 3 = 4. A wrong number of indices raises the same error as an index out of
  // range.
  static size_t FlatIndex(const Variant::ArrayRep& a, std::initializer_list<int> indices) {
    if (indices.size() != a.bounds.size()) throw EVariantError(SVarArrayBounds);
    size_t flat = 0, stride = 1;
    const int* idx = indices.begin();
    for (size_t d = 0; d < a.bounds.size(); ++d) {
      // The subtraction is done in 64 bits because an index and a low bound far apart would
      // overflow int.
      int64_t off = static_cast<int64_t>(idx[d]) - a.bounds[d].LowBound;
      if (off < 0 || off >= a.bounds[d].ElementCount) throw EVariantError(SVarArrayBounds);
      flat += static_cast<size_t>(off) * stride;
      stride *= static_cast<size_t>(a.bounds[d].ElementCount);
    }
    return flat;
  }
  // Takes over the bounds and items without checking them against each other; the caller must pass
  // exactly as many items as the bounds describe, each already of the element type.
  static Variant MakeArray(TVarType elemType, std::vector<TVarArrayBound> bounds, std::vector<Variant> items) {
    auto* rep = new Variant::ArrayRep{elemType, std::move(bounds), std::move(items)};
    Variant r;
    r.type_ = static_cast<TVarType>(varArray | elemType);
    r.u_.a = rep;
    return r;
  }
};

using VA = VariantAccess;

namespace {

AnsiString Fill(const char* fmt, const AnsiString& a, const AnsiString& b) {
  AnsiString r = fmt;
  size_t p = r.find("%s");
  if (p != AnsiString::npos) {
    r.replace(p, 2, a);
    // The search resumes after the inserted text, so a "%s" inside the first name is not taken for
    // the second placeholder.
    p = r.find("%s", p + a.size());
    if (p != AnsiString::npos) r.replace(p, 2, b);
  }
  return r;
}

[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw EVariantError(Fill(SVarTypeCouldNotConvert, VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void OverflowError(TVarType from, TVarType to) {
  throw EVariantError(Fill(SVarTypeConvertOverflow, VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void InvalidOp() { throw EVariantError(SInvalidVarOp); }

// Registered custom types by code - varFirstCustom.
std::vector<const TCustomVariantType*>& CustomTypes() {
  // Being local to the function, the list is built on first use, which lets custom types defined
  // as static objects elsewhere register during start-up whatever the initialization order.
  static std::vector<const TCustomVariantType*> types;
  return types;
}

// Use this where a handler is required: it throws for a code with no registered type, where
// FindCustomVariantType returns null.
const TCustomVariantType& CustomOf(const Variant& v) {
  const TCustomVariantType* c = FindCustomVariantType(v.VType());
  if (!c) throw EVariantError(SVarBadType);
  return *c;
}

// A custom value brought to a standard type for the conversion to `to`.
Variant Standard(const Variant& v, TVarType to) {
  Variant r = CustomOf(v).CastTo(v, to);
  // A handler that answers with another custom value is refused. The converters below call
  // themselves again on this result, so the check limits that recursion to one step.
  if (IsCustomVarType(r.VType())) CastError(v.VType(), to);
  return r;
}

[[noreturn]] void ZeroDivide() { throw EZeroDivide("Floating point division by zero"); }

[[noreturn]] void FloatOverflow() { throw EOverflow("Floating point overflow"); }

bool IsIntType(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

// Covers the two text types that AnsiOf can read; varStrArg, which VarIsStr also accepts, is left
// out because no payload is read for it here.
bool IsStrType(TVarType t) { return t == varString || t == varOleStr; }

// The text of a string variant in the system's code page.
AnsiString AnsiOf(const Variant& v) { return v.VType() == varString ? VA::S(v) : WideToAnsi(VA::W(v)); }

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

template <class T>
int Cmp(T a, T b) {
  // Uses nothing but the less-than operator, so a NaN would come out equal to everything. Callers
  // with floating-point values test for NaN first, as CompareFloats and CmpFloatTotal do.
  return a < b ? -1 : b < a ? 1 : 0;
}

TVariantRelationship Rel(int c) { return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual; }

// The first value above the int64_t range. Upper limit tests against it are strict, while its
// negative is itself a valid int64_t.
constexpr long double kTwo63 = 9223372036854775808.0L;
// The Currency range in units.
constexpr long double kCurrMax = 922337203685477.5807L;
constexpr long double kCurrMin = -922337203685477.5808L;
// The largest whole number of units that still fits once multiplied by 10000.
constexpr int64_t kCurrUnitMax = 922337203685477;

int64_t RoundToInt64(long double d, TVarType from, TVarType to) {
  long double r = std::nearbyintl(d);  // ties to even, as the framework rounds
  // Written as a negated range test so that NaN, which fails both comparisons, ends in the error
  // and never reaches the cast, whose result would be undefined.
  if (!(r >= -kTwo63 && r < kTwo63)) OverflowError(from, to);
  return static_cast<int64_t>(r);
}

// raw / 10000 with halves to even.
int64_t RoundCurrRaw(int64_t raw) {
  int64_t q = raw / 10000, r = raw % 10000;
  int64_t ar = r < 0 ? -r : r;
  // The sign comes from raw and not from q, because q is 0 for amounts between -1 and 1: raw -7000
  // must become -1.
  if (ar > 5000 || (ar == 5000 && (q & 1))) q += raw < 0 ? -1 : 1;
  return q;
}

Currency FloatToCurr(long double d, TVarType from) {
  // The negated form also sends NaN to the overflow error.
  if (!(d >= kCurrMin && d <= kCurrMax)) OverflowError(from, varCurrency);
  // Scales to ten-thousandths before rounding: 1.23456 becomes 12345.6 and is stored as raw 12346.
  long double r = std::nearbyintl(d * 10000.0L);
  // Checked again after scaling, because the multiplication and rounding can land just outside
  // int64_t even when the unscaled amount passed.
  if (!(r >= -kTwo63 && r < kTwo63)) OverflowError(from, varCurrency);
  return Currency::FromRaw(static_cast<int64_t>(r));
}

Currency IntToCurr(int64_t i, TVarType from) {
  // The limit is tested before the multiplication, so i * 10000 cannot overflow: 922337203685477
  // gives 9223372036854770000, still below INT64_MAX.
  if (i > kCurrUnitMax || i < -kCurrUnitMax) OverflowError(from, varCurrency);
  return Currency::FromRaw(i * 10000);
}

int64_t StrToInt64For(const Variant& v, TVarType to) {
  AnsiString s = AnsiOf(v);
  int64_t i;
  // The integer reading is tried first so that long whole numbers keep every digit. Other numeric
  // text goes through long double and is rounded half to even, so a text read as 2.5 gives 2.
  if (TryStrToInt64(s, i)) return i;
  long double f;
  if (TryStrToFloat(s, f)) return RoundToInt64(f, v.VType(), to);
  CastError(v.VType(), to);
}

// The value as an integer for the target type `to` within lo..hi.
int64_t ToInt64(const Variant& v, TVarType to, int64_t lo, int64_t hi) {
  TVarType t = v.VType();
  int64_t r;
  if (IsIntType(t)) {
    r = VA::I(v);
  } else {
    switch (t) {
      // Returns before the range test, which is fine because every range used by the callers
      // contains 0.
      case varEmpty: return 0;
      // True counts as -1 in numeric conversions, with all bits set; ToFloat, ToCurr and ToNum
      // follow the same rule.
      case varBoolean: r = VA::B(v) ? -1 : 0; break;
      case varSingle: r = RoundToInt64(VA::F(v), t, to); break;
      case varDouble:
      case varDate: r = RoundToInt64(VA::D(v), t, to); break;
      case varCurrency: r = RoundCurrRaw(VA::I(v)); break;
      case varString:
      case varOleStr: r = StrToInt64For(v, to); break;
      default:
        if (!IsCustomVarType(t)) CastError(t, to);
        return ToInt64(Standard(v, to), to, lo, hi);
    }
  }
  if (r < lo || r > hi) OverflowError(t, to);
  return r;
}

long double StrToNumber(const Variant& v, TVarType to) {
  long double f;
  if (!TryStrToFloat(AnsiOf(v), f)) CastError(v.VType(), to);
  return f;
}

// Shared by the Double, Single and Date conversions and by mixed comparisons. The parameter to
// serves the error messages and tells a custom handler which type is wanted. Null is not accepted
// and raises the conversion error.
long double ToFloat(const Variant& v, TVarType to) {
  TVarType t = v.VType();
  if (IsIntType(t)) return static_cast<long double>(VA::I(v));
  switch (t) {
    case varEmpty: return 0;
    case varBoolean: return VA::B(v) ? -1 : 0;
    case varSingle: return VA::F(v);
    case varDouble:
    case varDate: return VA::D(v);
    case varCurrency: return static_cast<long double>(VA::I(v)) / 10000.0L;
    case varString:
    case varOleStr: {
      long double f = StrToNumber(v, to);
      // Where long double is wider than double, a text can hold a finite number that double
      // cannot. It is refused here, whereas infinity and NaN pass through.
      if (std::isfinite(f) && std::fabs(f) > DBL_MAX) OverflowError(t, to);
      return f;
    }
    default:
      if (!IsCustomVarType(t)) CastError(t, to);
      return ToFloat(Standard(v, to), to);
  }
}

Currency ToCurr(const Variant& v) {
  TVarType t = v.VType();
  // Integers and stored Currency values are handled without floating point, so they arrive
  // exactly.
  if (IsIntType(t)) return IntToCurr(VA::I(v), t);
  switch (t) {
    case varEmpty: return Currency();
    case varBoolean: return Currency(VA::B(v) ? -1 : 0);
    case varSingle: return FloatToCurr(VA::F(v), t);
    case varDouble:
    case varDate: return FloatToCurr(VA::D(v), t);
    case varCurrency: return Currency::FromRaw(VA::I(v));
    case varString:
    case varOleStr: {
      AnsiString s = AnsiOf(v);
      Currency c;
      // The Currency reading comes first to keep all the decimal digits of the text. Text it
      // rejects gets a second chance as a floating-point number, which is then range-checked and
      // rounded to four decimals.
      if (TryStrToCurr(s, c)) return c;
      long double f;
      if (TryStrToFloat(s, f)) return FloatToCurr(f, t);
      CastError(t, varCurrency);
    }
    default:
      if (!IsCustomVarType(t)) CastError(t, varCurrency);
      return ToCurr(Standard(v, varCurrency));
  }
}

bool ToBool(const Variant& v) {
  TVarType t = v.VType();
  // Any nonzero number is True, although True itself converts to -1.
  if (IsIntType(t)) return VA::I(v) != 0;
  switch (t) {
    case varEmpty: return false;
    case varBoolean: return VA::B(v);
    case varSingle: return VA::F(v) != 0;
    case varDouble:
    case varDate: return VA::D(v) != 0;
    case varCurrency: return VA::I(v) != 0;
    case varString:
    case varOleStr: {
      bool b;
      if (!TryStrToBool(AnsiOf(v), b)) CastError(t, varBoolean);
      return b;
    }
    default:
      if (!IsCustomVarType(t)) CastError(t, varBoolean);
      return ToBool(Standard(v, varBoolean));
  }
}

TDateTime ToDate(const Variant& v) {
  TVarType t = v.VType();
  // Text is parsed as a date and time, so a text holding a plain number does not go through the
  // numeric path. Other standard types become the day number through ToFloat, with Empty giving 0.
  if (IsStrType(t)) {
    TDateTime d;
    if (!TryStrToDateTime(AnsiOf(v), d)) CastError(t, varDate);
    return d;
  }
  if (IsCustomVarType(t)) return ToDate(Standard(v, varDate));
  return static_cast<TDateTime>(ToFloat(v, varDate));
}

// The parameter to is used in the error message alone; AsWideString passes varOleStr here and
// widens the result itself. Null raises the conversion error, which is why VarToStr and its
// relatives test for it first.
AnsiString ToAnsi(const Variant& v, TVarType to) {
  TVarType t = v.VType();
  if (IsIntType(t)) return IntToStr(VA::I(v));
  switch (t) {
    case varEmpty: return AnsiString();
    case varBoolean: return VA::B(v) ? TrueBoolStr : FalseBoolStr;
    // A Single shows the digits it holds, not those of its double widening.
    case varSingle: return FloatToStrF(VA::F(v), ffGeneral, 7, 0);
    case varDouble: return FloatToStr(VA::D(v));
    case varCurrency: return CurrToStr(Currency::FromRaw(VA::I(v)));
    case varDate: return DateTimeToStr(VA::D(v));
    case varString: return VA::S(v);
    case varOleStr: return WideToAnsi(VA::W(v));
    default:
      if (!IsCustomVarType(t)) CastError(t, to);
      return ToAnsi(Standard(v, varString), to);
  }
}

// The initial value for an array element. Texts need a real block, since Release and the readers
// follow the pointer, and an element of type varVariant starts as Empty.
Variant ZeroOf(TVarType t) {
  switch (t) {
    case varString: return Variant(AnsiString());
    case varOleStr: return Variant(WideString());
    case varVariant: return Variant();
    default: return VA::Make(t, 0);
  }
}

// Lists the types an array may hold. Empty, Null and custom types are refused as element types,
// though a varVariant array can carry such values in its elements.
bool IsArrayElemType(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varOleStr:
    case varError:
    case varBoolean:
    case varVariant:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varString: return true;
    default: return false;
  }
}

// Two texts, either of which may be wide. Texts that differ never compare equal, even
// when their code page 936 forms do.
int CompareTexts(const Variant& a, const Variant& b) {
  if (a.VType() == varString && b.VType() == varString) {
    const AnsiString &x = VA::S(a), &y = VA::S(b);
    // The locale order decides first; the plain comparison breaks ties between different texts
    // that the locale ranks as equal, so 0 is returned for identical texts alone.
    if (int c = Sign(AnsiCompareStr(x, y))) return c;
    return Sign(x.compare(y));
  }
  WideString wa = a.AsWideString(), wb = b.AsWideString();
  if (wa == wb) return 0;
  int c = Sign(AnsiCompareStr(WideToAnsi(wa), WideToAnsi(wb)));
  // Wide texts whose code page forms compare equal still get a fixed order here, from their code
  // units.
  return c ? c : Cmp(wa, wb);
}

TVariantRelationship CompareFloats(long double a, long double b) {
  // NaN is unequal to everything including itself, so operator== gives false and every ordering
  // operator gives false too.
  if (std::isnan(a) || std::isnan(b)) return vrNotEqual;
  return Rel(Cmp(a, b));
}

// Neither operand is Null, Empty, an array, a Boolean or an error; at most one is text.
TVariantRelationship CompareNumbers(const Variant& a, const Variant& b) {
  TVarType ta = a.VType(), tb = b.VType();
  if (IsStrType(ta) || IsStrType(tb)) {
    // The text may stand on either side; the address test further down tells which, so that the
    // result can be turned back to the order a, b.
    const Variant& s = IsStrType(ta) ? a : b;
    const Variant& n = IsStrType(ta) ? b : a;
    long double sv, nv;
    // Against a date the text must read as a date, and the two day numbers are compared.
    if (n.VType() == varDate) {
      sv = ToDate(s);
      nv = VA::D(n);
    } else {
      int64_t si;
      // Whole-number text against an integer is compared in 64 bits, without a detour through
      // floating point. Text such as "2.5" fails this reading and continues as a floating-point
      // number.
      if (IsIntType(n.VType()) && TryStrToInt64(AnsiOf(s), si)) {
        int c = Cmp(si, VA::I(n));
        return Rel(&s == &a ? c : -c);
      }
      sv = StrToNumber(s, varDouble);
      nv = ToFloat(n, varDouble);
    }
    return &s == &a ? CompareFloats(sv, nv) : CompareFloats(nv, sv);
  }
  if (IsIntType(ta) && IsIntType(tb)) return Rel(Cmp(VA::I(a), VA::I(b)));
  if (ta == varCurrency && tb == varCurrency) return Rel(Cmp(VA::I(a), VA::I(b)));
  return CompareFloats(ToFloat(a, varDouble), ToFloat(b, varDouble));
}

// ---------------------------------------------------------------------------------
// Arithmetic

enum class Op { Add, Sub, Mul, Div };

enum NumKind { nkInt, nkInt64, nkSingle, nkDouble, nkCurr, nkDate };

// An operand reduced to what Arith needs. The field i has meaning for nkInt, nkInt64 and nkCurr,
// and is 0 for the rest.
struct Num {
  NumKind k;
  int64_t i;      // integers; Currency's raw value
  long double f;  // every kind
};

// Empty, Boolean and all integer types except Int64 become nkInt, the kind whose results may be
// narrowed to Integer. Text becomes a Double. Null must be dealt with before the call, since it
// would raise the invalid operation error here.
Num ToNum(const Variant& v) {
  TVarType t = v.VType();
  if (IsIntType(t)) return {t == varInt64 ? nkInt64 : nkInt, VA::I(v), static_cast<long double>(VA::I(v))};
  switch (t) {
    case varEmpty: return {nkInt, 0, 0};
    case varBoolean: return {nkInt, VA::B(v) ? -1 : 0, VA::B(v) ? -1.0L : 0.0L};
    case varSingle: return {nkSingle, 0, VA::F(v)};
    case varDouble: return {nkDouble, 0, VA::D(v)};
    case varDate: return {nkDate, 0, VA::D(v)};
    case varCurrency: return {nkCurr, VA::I(v), static_cast<long double>(VA::I(v)) / 10000.0L};
    case varString:
    case varOleStr: return {nkDouble, 0, StrToNumber(v, varDouble)};
    default:
      if (!IsCustomVarType(t)) InvalidOp();
      return ToNum(Standard(v, CustomOf(v).NaturalType()));
  }
}

long double FloatOp(Op op, long double a, long double b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div:
      // Division by zero raises an exception instead of giving infinity or NaN, and 0 / 0 raises
      // the same one.
      if (b == 0) ZeroDivide();
      return a / b;
  }
  return 0;
}

// Currency operands are raw values; an integer operand is given in units.
Variant CurrOp(Op op, const Num& x, const Num& y) {
  using I128 = __int128;
  auto raw = [](const Num& n) -> I128 { return n.k == nkCurr ? I128(n.i) : I128(n.i) * 10000; };
  // Rounds a quotient half to even. The direction comes from the signs of p and d, since q may be
  // 0 and then carries no sign.
  auto roundDiv = [](I128 p, I128 d) {
    I128 q = p / d, r = p % d;
    I128 ar = r < 0 ? -r : r, ad = d < 0 ? -d : d;
    if (2 * ar > ad || (2 * ar == ad && (q & 1))) q += ((p < 0) != (d < 0)) ? -1 : 1;
    return q;
  };
  I128 a = raw(x), b = raw(y), r = 0;
  switch (op) {
    case Op::Add: r = a + b; break;
    case Op::Sub: r = a - b; break;
    // With an integer operand the product is exact; two Currency values carry four
    // decimals too many.
    case Op::Mul:
      // 1.5 * 2.5 is 15000 * 25000 = 375000000, divided by 10000 to give raw 37500, or 3.75. For 3
      // * 1.5 the integer stays unscaled, so 3 * 15000 = 45000 is already the raw value of 4.5.
      r = (x.k == nkCurr && y.k == nkCurr) ? roundDiv(a * b, 10000) : x.k == nkCurr ? a * y.i : x.i * b;
      break;
    case Op::Div:
      if (b == 0) ZeroDivide();
      // Both sides carry the factor 10000, which cancels out, so the dividend is scaled once more.
      // For 1 / 3 this is 100000000 / 30000, rounded to raw 3333, or 0.3333.
      r = roundDiv(a * 10000, b);
      break;
  }
  if (r > I128(INT64_MAX) || r < I128(INT64_MIN)) FloatOverflow();
  return Variant(Currency::FromRaw(static_cast<int64_t>(r)));
}

// With narrow set, a result that fits 32 bits is an Integer and a larger one an Int64: 2000000000
// + 2000000000 gives the Int64 4000000000. Without it the result stays Int64 however small.
Variant IntResult(int64_t r, bool narrow) {
  if (narrow && r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<int>(r));
  return Variant(static_cast<long long>(r));
}

// The order of the tests is the rule for the result type: arrays are refused, Null wins over
// anything else, then come text joining, Date, Currency, the floating-point types and finally
// integers. Moving a test changes the type of mixed results.
Variant Arith(Op op, const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) InvalidOp();
  TVarType ta = a.VType(), tb = b.VType();
  if (ta == varNull || tb == varNull) return Null();
  if (ta == varEmpty && tb == varEmpty) return Variant();
  // Plus joins when both sides are text, or one is text and the other Empty. With a number on one
  // side the text is read as a number, so "2" + 3 gives the Double 5.
  if (op == Op::Add && (IsStrType(ta) || IsStrType(tb)) && (IsStrType(ta) || ta == varEmpty) &&
      (IsStrType(tb) || tb == varEmpty)) {
    if (ta == varOleStr || tb == varOleStr) return Variant(a.AsWideString() + b.AsWideString());
    return Variant(a.AsString() + b.AsString());
  }
  Num x = ToNum(a), y = ToNum(b);
  if (x.k == nkDate || y.k == nkDate) {
    long double r = FloatOp(op, x.f, y.f);
    // A date plus or minus a number stays a date, while the difference of two dates is a number of
    // days. Products and quotients are plain Doubles.
    bool date = (op == Op::Add) || (op == Op::Sub && !(x.k == nkDate && y.k == nkDate));
    return date ? VarFromDateTime(static_cast<double>(r)) : Variant(static_cast<double>(r));
  }
  if (x.k == nkCurr || y.k == nkCurr) {
    // Currency with integers is computed exactly. Once a floating-point or text operand takes
    // part, the sum is done in long double, but the result is still rounded to Currency.
    bool exact = (x.k == nkCurr || x.k == nkInt || x.k == nkInt64) && (y.k == nkCurr || y.k == nkInt || y.k == nkInt64);
    if (exact) return CurrOp(op, x, y);
    return Variant(FloatToCurr(FloatOp(op, x.f, y.f), varDouble));
  }
  if (x.k == nkSingle && y.k == nkSingle) return Variant(static_cast<float>(FloatOp(op, x.f, y.f)));
  // Division ends here for integers too, so 7 / 2 gives the Double 3.5 and the integer switch
  // below never sees Op::Div.
  if (x.k == nkSingle || x.k == nkDouble || y.k == nkSingle || y.k == nkDouble || op == Op::Div)
    return Variant(static_cast<double>(FloatOp(op, x.f, y.f)));
  int64_t r;
  bool overflow = false;
  switch (op) {
    case Op::Add: overflow = __builtin_add_overflow(x.i, y.i, &r); break;
    case Op::Sub: overflow = __builtin_sub_overflow(x.i, y.i, &r); break;
    default: overflow = __builtin_mul_overflow(x.i, y.i, &r); break;
  }
  // A result beyond 64 bits is computed again in floating point and returned as a Double, losing
  // digits but not wrapping round.
  if (overflow) return Variant(static_cast<double>(FloatOp(op, x.f, y.f)));
  return IntResult(r, x.k == nkInt && y.k == nkInt);
}

// ---------------------------------------------------------------------------------
// Sorting

int SortRank(const Variant& v) {
  if (v.IsArray()) return 5;
  TVarType t = v.VType();
  if (IsCustomVarType(t)) t = CustomOf(v).NaturalType();
  if (t == varEmpty || t == varNull) return 0;
  if (t == varBoolean) return 1;
  if (IsStrType(t)) return 3;
  if (t == varError) return 4;
  return 2;
}

// NaN sorts first among the numbers so that the order stays total.
int CmpFloatTotal(long double a, long double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : na ? -1 : 1;
  return Cmp(a, b);
}

int CompareForSortScalarNumber(const Variant& a, const Variant& b) {
  TVarType ta = a.VType(), tb = b.VType();
  // The type's own comparison is used when both values share the custom type. A result of unequal
  // without an order counts as 0, because a sort needs one of three answers.
  if (ta == tb && IsCustomVarType(ta)) {
    TVariantRelationship r = CustomOf(a).Compare(a, b);
    return r == vrLessThan ? -1 : r == vrGreaterThan ? 1 : 0;
  }
  if (IsIntType(ta) && IsIntType(tb)) return Cmp(VA::I(a), VA::I(b));
  if (ta == varCurrency && tb == varCurrency) return Cmp(VA::I(a), VA::I(b));
  // Numbers of different types meet as long double, with custom values converted by their handler
  // first.
  return CmpFloatTotal(ToFloat(a, varDouble), ToFloat(b, varDouble));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Variant

Variant::Variant(char c) : type_(varString) { u_.s = new StrRep(AnsiString(1, c)); }
Variant::Variant(char16_t c) : type_(varOleStr) { u_.w = new WideRep(WideString(1, c)); }
// A null pointer is taken as an empty text, so the block always exists; the char16_t constructor
// does the same.
Variant::Variant(const char* s) : type_(varString) { u_.s = new StrRep(AnsiString(s ? s : "")); }
Variant::Variant(const AnsiString& s) : type_(varString) { u_.s = new StrRep(s); }
Variant::Variant(AnsiString&& s) : type_(varString) { u_.s = new StrRep(std::move(s)); }
Variant::Variant(const char16_t* s) : type_(varOleStr) { u_.w = new WideRep(WideString(s ? s : u"")); }
Variant::Variant(const WideString& s) : type_(varOleStr) { u_.w = new WideRep(s); }
Variant::Variant(WideString&& s) : type_(varOleStr) { u_.w = new WideRep(std::move(s)); }

// Values above INT64_MAX become a Double, since no unsigned 64-bit type is handled here, and may
// lose their low digits. The old payload is overwritten without being released, so it must not be
// a counted block or an array.
void Variant::SetUnsigned64(unsigned long long v) noexcept {
  if (v <= static_cast<unsigned long long>(INT64_MAX)) {
    type_ = varInt64;
    u_.i64 = static_cast<int64_t>(v);
  } else {
    type_ = varDouble;
    u_.d = static_cast<double>(v);
  }
}

// Gives this object its own claim on the payload after type and pointer have been copied from
// another variant. It must not run for plain scalars, because the last branch takes whatever is
// left for a custom block.
void Variant::ShareOrClone() {
  if (type_ == varString) u_.s->refs.fetch_add(1, std::memory_order_relaxed);
  else if (type_ == varOleStr) u_.w->refs.fetch_add(1, std::memory_order_relaxed);
  else if (type_ & varArray) u_.a = new ArrayRep(*u_.a);
  else u_.c->refs.fetch_add(1, std::memory_order_relaxed);
}

// Must be called for text, array and custom values alone, for the same reason as ShareOrClone. The
// type code and pointer are left as they were, so the caller has to overwrite them before the
// variant is used again.
void Variant::Release() noexcept {
  if (type_ == varString) {
    // The decrement that finds 1 belongs to the last holder. Acquire-release ordering makes other
    // threads' earlier use of the block complete before the delete, while taking a further
    // reference can be relaxed because the copier's source already holds one.
    if (u_.s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete u_.s;
  } else if (type_ == varOleStr) {
    if (u_.w->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete u_.w;
  } else if (type_ & varArray) {
    delete u_.a;
  } else {
    if (u_.c->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete u_.c;
  }
}

Variant::ArrayRep& Variant::Arr() {
  if (!IsArray()) throw EVariantError(SVarNotArray);
  return *u_.a;
}

const Variant::ArrayRep& Variant::Arr() const {
  if (!IsArray()) throw EVariantError(SVarNotArray);
  return *u_.a;
}

int Variant::AsInteger() const { return static_cast<int>(ToInt64(*this, varInteger, INT32_MIN, INT32_MAX)); }
int64_t Variant::AsInt64() const { return ToInt64(*this, varInt64, INT64_MIN, INT64_MAX); }
double Variant::AsDouble() const { return static_cast<double>(ToFloat(*this, varDouble)); }
Currency Variant::AsCurrency() const { return ToCurr(*this); }
bool Variant::AsBoolean() const { return ToBool(*this); }
AnsiString Variant::AsString() const { return ToAnsi(*this, varString); }
TDateTime Variant::AsDateTime() const { return ToDate(*this); }

WideString Variant::AsWideString() const {
  // Wide text is returned as stored; sending it through ToAnsi would lose characters that the code
  // page lacks.
  if (type_ == varOleStr) return u_.w->s;
  return AnsiToWide(ToAnsi(*this, varOleStr));
}

int32_t Variant::ErrorCode() const {
  // No other type converts to an error code, not even an integer.
  if (type_ != varError) CastError(type_, varError);
  return static_cast<int32_t>(u_.i64);
}

// Copies size bytes, so the caller keeps ownership of data. Copies and releases of the variant
// treat these bytes as plain memory, so they should not own anything that needs a destructor.
Variant Variant::MakeCustom(TVarType type, const void* data, size_t size) {
  if (!FindCustomVariantType(type)) throw EVariantError(SVarBadType);
  auto* rep = new CustomRep;
  const auto* p = static_cast<const unsigned char*>(data);
  rep->bytes.assign(p, p + size);
  Variant r;
  r.type_ = type;
  r.u_.c = rep;
  return r;
}

// Null for other types. The pointer leads into the shared block and is valid as long as some
// variant holds that block.
const void* Variant::CustomData() const noexcept { return IsCustomVarType(type_) ? u_.c->bytes.data() : nullptr; }
size_t Variant::CustomSize() const noexcept { return IsCustomVarType(type_) ? u_.c->bytes.size() : 0; }

const AnsiString* Variant::StrData() const noexcept { return type_ == varString ? &u_.s->s : nullptr; }
const WideString* Variant::WideStrData() const noexcept { return type_ == varOleStr ? &u_.w->s : nullptr; }

const Variant& Variant::operator[](int i) const {
  const ArrayRep& a = Arr();
  return a.items[VA::FlatIndex(a, {i})];
}

// The reference leads to the stored element, so assigning through it does no conversion to the
// element type, unlike PutElement. It ends with the array or when VarArrayRedim moves the items.
Variant& Variant::operator[](int i) {
  ArrayRep& a = Arr();
  return a.items[VA::FlatIndex(a, {i})];
}

// The braces select the list overload: for {i}, overload resolution prefers
// std::initializer_list<int> to int, so this does not call itself.
void Variant::PutElement(int i, const Variant& value) { PutElement({i}, value); }

Variant Variant::GetElement(std::initializer_list<int> indices) const {
  const ArrayRep& a = Arr();
  return a.items[VA::FlatIndex(a, indices)];
}

void Variant::PutElement(std::initializer_list<int> indices, const Variant& value) {
  ArrayRep& a = Arr();
  size_t k = VA::FlatIndex(a, indices);
  // A varVariant array stores the value with its own type. In other arrays the value is converted
  // first, and if that throws, the element keeps its old content.
  if (a.elemType == varVariant) a.items[k] = value;
  else a.items[k] = VarAsType(value, a.elemType);
}

// ---------------------------------------------------------------------------------
// Type tests and names

bool VarIsType(const Variant& v, std::initializer_list<TVarType> types) noexcept {
  for (TVarType t : types)
    if (v.VType() == t) return true;
  return false;
}

// Boolean counts as ordinal here and therefore as numeric in VarIsNumeric. Dates count as neither
// ordinal nor float.
bool VarIsOrdinal(const Variant& v) noexcept { return IsIntType(v.VType()) || v.VType() == varBoolean; }

bool VarIsFloat(const Variant& v) noexcept {
  TVarType t = v.VType();
  return t == varSingle || t == varDouble || t == varCurrency;
}

bool VarIsNumeric(const Variant& v) noexcept { return VarIsOrdinal(v) || VarIsFloat(v); }

bool VarIsStr(const Variant& v) noexcept {
  TVarType t = v.VType();
  return t == varString || t == varOleStr || t == varStrArg;
}

// The flags are stripped to find the base name and then put back as prefixes, so varArray with
// varInteger reads "Array Integer". A code that is neither built in nor registered is shown as "$"
// and four hex digits.
AnsiString VarTypeAsText(TVarType t) {
  const char* name = nullptr;
  switch (t & varTypeMask) {
    case varEmpty: name = "Empty"; break;
    case varNull: name = "Null"; break;
    case varSmallint: name = "Smallint"; break;
    case varInteger: name = "Integer"; break;
    case varSingle: name = "Single"; break;
    case varDouble: name = "Double"; break;
    case varCurrency: name = "Currency"; break;
    case varDate: name = "Date"; break;
    case varOleStr: name = "OleStr"; break;
    case varDispatch: name = "Dispatch"; break;
    case varError: name = "Error"; break;
    case varBoolean: name = "Boolean"; break;
    case varVariant: name = "Variant"; break;
    case varUnknown: name = "Unknown"; break;
    case varShortInt: name = "ShortInt"; break;
    case varByte: name = "Byte"; break;
    case varWord: name = "Word"; break;
    case varLongWord: name = "LongWord"; break;
    case varInt64: name = "Int64"; break;
    case varStrArg: name = "StrArg"; break;
    case varString: name = "String"; break;
    case varAny: name = "Any"; break;
    default:
      if (const TCustomVariantType* c = FindCustomVariantType(t & varTypeMask)) name = c->Name();
      break;
  }
  AnsiString r = name ? AnsiString(name) : "$" + IntToHex(t & varTypeMask, 4);
  if (t & varByRef) r = "ByRef " + r;
  if (t & varArray) r = "Array " + r;
  return r;
}

// ---------------------------------------------------------------------------------
// Conversions

AnsiString VarToStr(const Variant& v) { return v.IsNull() ? AnsiString() : v.AsString(); }
AnsiString VarToStrDef(const Variant& v, const AnsiString& def) { return v.IsNull() ? def : v.AsString(); }
WideString VarToWideStr(const Variant& v) { return v.IsNull() ? WideString() : v.AsWideString(); }
WideString VarToWideStrDef(const Variant& v, const WideString& def) { return v.IsNull() ? def : v.AsWideString(); }
TDateTime VarToDateTime(const Variant& v) { return v.AsDateTime(); }

// Null can become Empty, Null or varVariant, and raises the conversion error for other targets.
// Integer targets share ToInt64 and differ in the limits they pass.
Variant VarAsType(const Variant& v, TVarType t) {
  // Must come before the array test, so that an array can still be returned as its own type or as
  // varVariant.
  if (v.VType() == t || t == varVariant) return v;
  if (v.IsArray() || (t & varArray)) CastError(v.VType(), t);
  if (IsCustomVarType(t)) {
    const TCustomVariantType* c = FindCustomVariantType(t);
    if (!c) throw EVariantError(SVarBadType);
    // Null never reaches a custom type's handler, while Empty does.
    if (v.VType() == varNull) CastError(v.VType(), t);
    return c->CastFrom(v);
  }
  switch (t) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: return Variant(static_cast<short>(ToInt64(v, t, INT16_MIN, INT16_MAX)));
    case varInteger: return Variant(static_cast<int>(ToInt64(v, t, INT32_MIN, INT32_MAX)));
    case varShortInt: return Variant(static_cast<signed char>(ToInt64(v, t, INT8_MIN, INT8_MAX)));
    case varByte: return Variant(static_cast<unsigned char>(ToInt64(v, t, 0, UINT8_MAX)));
    case varWord: return Variant(static_cast<unsigned short>(ToInt64(v, t, 0, UINT16_MAX)));
    case varLongWord: return Variant(static_cast<unsigned>(ToInt64(v, t, 0, UINT32_MAX)));
    case varInt64: return Variant(static_cast<long long>(ToInt64(v, t, INT64_MIN, INT64_MAX)));
    case varSingle: {
      long double f = ToFloat(v, t);
      // Finite values too large for Single are refused before the cast; infinity and NaN keep
      // their meaning and pass.
      if (std::isfinite(f) && std::fabs(f) > FLT_MAX) OverflowError(v.VType(), t);
      return Variant(static_cast<float>(f));
    }
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return VarFromDateTime(v.AsDateTime());
    case varBoolean: return Variant(v.AsBoolean());
    case varString: return Variant(v.AsString());
    case varOleStr: return Variant(v.AsWideString());
    case varDispatch:
    case varError:
    case varUnknown:
    case varStrArg:
    case varAny: CastError(v.VType(), t);
    default: throw EVariantError(SVarBadType);
  }
}

// The conversion finishes before dest is assigned, so dest and source may be the same object and a
// failed conversion leaves dest as it was.
void VarCast(Variant& dest, const Variant& source, TVarType t) { dest = VarAsType(source, t); }

// ---------------------------------------------------------------------------------
// Comparison

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) InvalidOp();
  TVarType ta = a.VType(), tb = b.VType();
  // Relies on varEmpty and varNull being the two lowest codes. Null equals Null and Empty equals
  // Empty, but the two differ from each other and from all other values, with no order between
  // them.
  if (ta <= varNull || tb <= varNull) return ta == tb ? vrEqual : vrNotEqual;
  if (IsCustomVarType(ta)) return CustomOf(a).Compare(a, b);
  if (IsCustomVarType(tb)) {
    TVariantRelationship r = CustomOf(b).Compare(b, a);
    // The handler was asked with its own value first, so less and greater are swapped back to the
    // order a, b.
    return r == vrLessThan ? vrGreaterThan : r == vrGreaterThan ? vrLessThan : r;
  }
  bool sa = IsStrType(ta), sb = IsStrType(tb);
  if (sa && sb) return Rel(CompareTexts(a, b));
  if (ta == varError || tb == varError) {
    if (ta == tb) return Rel(Cmp(VA::I(a), VA::I(b)));
    if (ta == varError) CastError(ta, tb);
    CastError(tb, ta);
  }
  if (ta == varBoolean || tb == varBoolean) {
    // Two Booleans, or a Boolean and a text read as a Boolean: False before True.
    if (ta == tb || sa || sb) return Rel(Cmp(static_cast<int>(ToBool(a)), static_cast<int>(ToBool(b))));
  }
  return CompareNumbers(a, b);
}

bool VarSameValue(const Variant& a, const Variant& b) {
  TVarType ta = a.VType(), tb = b.VType();
  // Settled before VarCompareValue, so comparing Null or Empty with an array gives false instead
  // of an exception.
  if (ta <= varNull || tb <= varNull) return ta == tb;
  return VarCompareValue(a, b) == vrEqual;
}

bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }
bool operator!=(const Variant& a, const Variant& b) { return VarCompareValue(a, b) != vrEqual; }

// Null has no order, so all four ordering operators give false for it. As a result Null <= Null is
// false although Null == Null is true.
bool operator<(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return false;
  return VarCompareValue(a, b) == vrLessThan;
}

bool operator<=(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return false;
  TVariantRelationship r = VarCompareValue(a, b);
  return r == vrLessThan || r == vrEqual;
}

bool operator>(const Variant& a, const Variant& b) { return b < a; }
bool operator>=(const Variant& a, const Variant& b) { return b <= a; }

// Gives an order for any pair of groups, unlike VarCompareValue, which can answer unequal or throw
// for mixed types. Empty and Null count as equal. The flag caseInsensitive affects texts,
// including those inside arrays.
int VarCompareForSort(const Variant& a, const Variant& b, bool caseInsensitive) {
  TVarType ta = a.VType(), tb = b.VType();
  // The common case of a column of one type first.
  if (ta == tb) {
    switch (ta) {
      case varEmpty:
      case varNull: return 0;
      case varSmallint:
      case varInteger:
      case varShortInt:
      case varByte:
      case varWord:
      case varLongWord:
      case varInt64:
      case varCurrency:
      case varError: return Cmp(VA::I(a), VA::I(b));
      case varDouble:
      case varDate: return CmpFloatTotal(VA::D(a), VA::D(b));
      case varBoolean: return Cmp(static_cast<int>(VA::B(a)), static_cast<int>(VA::B(b)));
      case varString:
        return Sign(caseInsensitive ? AnsiCompareText(VA::S(a), VA::S(b)) : AnsiCompareStr(VA::S(a), VA::S(b)));
      // Same-type values with no case above, such as Single, wide text, custom values and arrays,
      // continue with the ranking below.
      default: break;
    }
  }
  int ra = SortRank(a), rb = SortRank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0: return 0;
    case 1: return Cmp(static_cast<int>(VA::B(a)), static_cast<int>(VA::B(b)));
    case 2: return CompareForSortScalarNumber(a, b);
    case 3: {
      // Ordered by the code page 936 form, as the locale comparison of wide text is.
      AnsiString x = AnsiOf(a), y = AnsiOf(b);
      return Sign(caseInsensitive ? AnsiCompareText(x, y) : AnsiCompareStr(x, y));
    }
    case 4: return Cmp(VA::I(a), VA::I(b));
    default: break;
  }
  const auto& x = VA::A(a);
  const auto& y = VA::A(b);
  // Arrays are ordered by number of dimensions, then by the first differing element in storage
  // order, then by length. The bounds themselves are not compared.
  if (x.bounds.size() != y.bounds.size()) return Cmp(x.bounds.size(), y.bounds.size());
  size_t n = std::min(x.items.size(), y.items.size());
  for (size_t i = 0; i < n; ++i)
    if (int c = VarCompareForSort(x.items[i], y.items[i], caseInsensitive)) return c;
  return Cmp(x.items.size(), y.items.size());
}

// ---------------------------------------------------------------------------------
// Arithmetic

Variant operator+(const Variant& a, const Variant& b) { return Arith(Op::Add, a, b); }
Variant operator-(const Variant& a, const Variant& b) { return Arith(Op::Sub, a, b); }
Variant operator*(const Variant& a, const Variant& b) { return Arith(Op::Mul, a, b); }
Variant operator/(const Variant& a, const Variant& b) { return Arith(Op::Div, a, b); }

Variant operator-(const Variant& a) {
  if (a.IsArray()) InvalidOp();
  TVarType t = a.VType();
  switch (t) {
    case varNull:
    case varEmpty: return a;
    case varSingle: return Variant(-VA::F(a));
    case varDouble: return Variant(-VA::D(a));
    case varDate: return VarFromDateTime(-VA::D(a));
    case varCurrency:
      // The lowest raw value has no positive counterpart in 64 bits, so negating it would
      // overflow.
      if (VA::I(a) == INT64_MIN) FloatOverflow();
      return Variant(Currency::FromRaw(-VA::I(a)));
    case varString:
    // A text is read as a number, and its negative is a Double even when the text holds a whole
    // number.
    case varOleStr: return Variant(static_cast<double>(-StrToNumber(a, varDouble)));
    default:
      if (IsCustomVarType(t)) return -Standard(a, CustomOf(a).NaturalType());
      break;
  }
  if (!IsIntType(t) && t != varBoolean) InvalidOp();
  Num n = ToNum(a);
  // Minus INT64_MIN does not fit in 64 bits, so 2 to the power 63 is returned as a Double. Other
  // results go through IntResult, which widens the negated lowest Integer to Int64.
  if (n.i == INT64_MIN) return Variant(-static_cast<double>(n.i));
  return IntResult(-n.i, n.k == nkInt);
}

// ---------------------------------------------------------------------------------
// Arrays

Variant VarArrayCreate(std::initializer_list<int> bounds, TVarType elementType) {
  if (bounds.size() == 0 || bounds.size() % 2 != 0 || !IsArrayElemType(elementType))
    throw EVariantError(SVarArrayCreate);
  std::vector<TVarArrayBound> dims;
  int64_t total = 1;
  for (const int* p = bounds.begin(); p != bounds.end(); p += 2) {
    int64_t count = static_cast<int64_t>(p[1]) - p[0] + 1;
    if (count < 0) throw EVariantError(SVarArrayCreate);
    total *= count;
    // Tested after each dimension, which keeps the next 64-bit product from overflowing.
    if (total > INT32_MAX) throw EVariantError(SVarArrayCreate);
    dims.push_back({p[0], static_cast<int>(count)});
  }
  std::vector<Variant> items(static_cast<size_t>(total), ZeroOf(elementType));
  return VA::MakeArray(elementType, std::move(dims), std::move(items));
}

// The result has one dimension starting at 0 and keeps each value's own type; no values give an
// array with no elements.
Variant VarArrayOf(std::initializer_list<Variant> values) {
  return VA::MakeArray(varVariant, {{0, static_cast<int>(values.size())}}, std::vector<Variant>(values));
}

Variant VarArrayOf(const std::vector<Variant>& values) {
  return VA::MakeArray(varVariant, {{0, static_cast<int>(values.size())}}, values);
}

int VarArrayDimCount(const Variant& v) noexcept { return v.IsArray() ? static_cast<int>(VA::A(v).bounds.size()) : 0; }

// Dimensions are numbered from 1. A value that is not an array raises an error, whereas
// VarArrayDimCount returns 0 for it.
int VarArrayLowBound(const Variant& v, int dim) {
  const auto& a = VA::A(v);
  if (dim < 1 || dim > static_cast<int>(a.bounds.size())) throw EVariantError(SVarArrayBounds);
  return a.bounds[dim - 1].LowBound;
}

int VarArrayHighBound(const Variant& v, int dim) {
  const auto& a = VA::A(v);
  if (dim < 1 || dim > static_cast<int>(a.bounds.size())) throw EVariantError(SVarArrayBounds);
  const TVarArrayBound& b = a.bounds[dim - 1];
  // An empty dimension gives the low bound less 1. The sum is done in 64 bits because it can pass
  // INT_MAX before the 1 is taken off.
  return static_cast<int>(static_cast<int64_t>(b.LowBound) + b.ElementCount - 1);
}

// Changes the last dimension in place. With the first index running fastest, existing elements
// keep their position: going from 3 by 2 to 3 by 4 keeps the first six and adds six initial
// values. Elements beyond a smaller bound are destroyed.
void VarArrayRedim(Variant& v, int highBound) {
  auto& a = VA::A(v);
  TVarArrayBound& last = a.bounds.back();
  int64_t count = static_cast<int64_t>(highBound) - last.LowBound + 1;
  if (count < 0) throw EVariantError(SVarArrayCreate);
  int64_t total = count;
  for (size_t d = 0; d + 1 < a.bounds.size(); ++d) total *= a.bounds[d].ElementCount;
  if (total > INT32_MAX) throw EVariantError(SVarArrayCreate);
  a.items.resize(static_cast<size_t>(total), ZeroOf(a.elemType));
  // Stored after resize, so if the allocation throws, the bounds still match the items.
  last.ElementCount = static_cast<int>(count);
}

// ---------------------------------------------------------------------------------
// Custom variant types

TCustomVariantType::TCustomVariantType(const char* Name) : name_(Name) {
  auto& types = CustomTypes();
  // The codes must stay within varTypeMask, or they would run into the bits that hold flags such
  // as varArray.
  if (varFirstCustom + types.size() > varTypeMask) throw EVariantError(SVarBadType);
  varType_ = static_cast<TVarType>(varFirstCustom + types.size());
  types.push_back(this);
}

const TCustomVariantType* FindCustomVariantType(TVarType t) noexcept {
  if (!IsCustomVarType(t)) return nullptr;
  const auto& types = CustomTypes();
  size_t i = t - varFirstCustom;
  return i < types.size() ? types[i] : nullptr;
}
