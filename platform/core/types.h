// Basic types of the component framework: integers, text, points and rectangles, sets.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>

using Integer = int32_t;
using Cardinal = uint32_t;
using LongInt = int32_t;
using LongWord = uint32_t;
using SmallInt = int16_t;
using ShortInt = int8_t;
using Word = uint16_t;
using Byte = uint8_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
// Handles, object identities and references kept in integers are pointer-sized here.
using NativeInt = intptr_t;
using NativeUInt = uintptr_t;
using DWORD = uint32_t;
using Extended = long double;
using Single = float;
using TDateTime = double;
using WideChar = char16_t;
using AnsiChar = char;

// The system's text: bytes of code page 936.
using AnsiString = std::string;
// UTF-16 text.
using WideString = std::u16string;

struct TPoint {
  int X = 0, Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int x, int y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0, cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr TRect(TPoint tl, TPoint br) : Left(tl.X), Top(tl.Y), Right(br.X), Bottom(br.Y) {}
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
constexpr TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }
constexpr bool PtInRect(const TRect& r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
constexpr bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);
void OffsetRect(TRect& r, int dx, int dy);
void InflateRect(TRect& r, int dx, int dy);
// r less a border or bevel Width deep on every side. A width of half the rectangle or
// more (a form text gives any number) leaves it empty at its middle: no coordinate goes
// past the other side, none overflows.
void ShrinkRect(TRect& r, int64_t Width);
// r less Width on the sides named, with ShrinkRect's bounds: a width deeper than the
// rectangle leaves it empty, never inside out.
void InsetSides(TRect& r, int64_t Width, bool Left, bool Top, bool Right, bool Bottom);
bool EqualRect(const TRect& a, const TRect& b);

// A set of an enumeration, as the framework's "set of" types. Ordinals below N.
template <typename E, size_t N = 64>
class TSet {
 public:
  constexpr TSet() = default;
  TSet(std::initializer_list<E> items) {
    for (E e : items) bits_.set(static_cast<size_t>(e));
  }
  bool Contains(E e) const { return bits_.test(static_cast<size_t>(e)); }
  TSet& Include(E e) {
    bits_.set(static_cast<size_t>(e));
    return *this;
  }
  TSet& Exclude(E e) {
    bits_.reset(static_cast<size_t>(e));
    return *this;
  }
  bool Empty() const { return bits_.none(); }
  void Clear() { bits_.reset(); }
  size_t Count() const { return bits_.count(); }
  // Ordinal bit mask of the first 64 members (for stored and compared forms).
  // A font's style is kept as a mask and asked for as a set at every cell painted: a set
  // of up to 64 members converts whole.
  uint64_t Mask() const {
    if constexpr (N <= 64) {
      return bits_.to_ullong();
    } else {
      uint64_t m = 0;
      for (size_t i = 0; i < 64; ++i)
        if (bits_.test(i)) m |= uint64_t(1) << i;
      return m;
    }
  }
  static TSet FromMask(uint64_t m) {
    TSet s;
    if constexpr (N <= 64) {
      s.bits_ = std::bitset<N>(m);
    } else {
      for (size_t i = 0; i < 64; ++i)
        if (m & (uint64_t(1) << i)) s.bits_.set(i);
    }
    return s;
  }
  TSet operator+(const TSet& o) const {
    TSet r;
    r.bits_ = bits_ | o.bits_;
    return r;
  }
  TSet operator-(const TSet& o) const {
    TSet r;
    r.bits_ = bits_ & ~o.bits_;
    return r;
  }
  TSet operator*(const TSet& o) const {
    TSet r;
    r.bits_ = bits_ & o.bits_;
    return r;
  }
  TSet operator+(E e) const {
    TSet r = *this;
    r.Include(e);
    return r;
  }
  TSet operator-(E e) const {
    TSet r = *this;
    r.Exclude(e);
    return r;
  }
  TSet& operator+=(const TSet& o) {
    bits_ |= o.bits_;
    return *this;
  }
  TSet& operator-=(const TSet& o) {
    bits_ &= ~o.bits_;
    return *this;
  }
  TSet& operator*=(const TSet& o) {
    bits_ &= o.bits_;
    return *this;
  }
  TSet& operator+=(E e) { return Include(e); }
  TSet& operator-=(E e) { return Exclude(e); }
  // a <= b: every member of a is in b.
  bool operator<=(const TSet& o) const { return (bits_ & ~o.bits_).none(); }
  bool operator>=(const TSet& o) const { return o <= *this; }
  bool operator==(const TSet& o) const { return bits_ == o.bits_; }
  bool operator!=(const TSet& o) const { return bits_ != o.bits_; }

 private:
  std::bitset<N> bits_;
};

using TSysCharSet = TSet<unsigned char, 256>;

template <typename T>
constexpr bool InRange(T v, T lo, T hi) {
  return v >= lo && v <= hi;
}
