// The basic types of the platform's C interface, shared by the window manager and the
// painting layer. Handles are pointer-sized.
#pragma once

#include "platform/core/types.h"

using BOOL = int;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using POINT = TPoint;
using RECT = TRect;
using SIZE = TSize;
using LPRECT = TRect*;
using LPPOINT = TPoint*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Opaque handles. Each kind is a distinct pointer type so that they cannot be mixed up.
#define BRI_DECLARE_HANDLE(name) \
  struct name##__;               \
  using name = name##__*
BRI_DECLARE_HANDLE(HWND);
BRI_DECLARE_HANDLE(HDC);
BRI_DECLARE_HANDLE(HMENU);
BRI_DECLARE_HANDLE(HICON);
BRI_DECLARE_HANDLE(HINSTANCE);
BRI_DECLARE_HANDLE(HHOOK);
BRI_DECLARE_HANDLE(HMONITOR);
BRI_DECLARE_HANDLE(HGLOBAL);
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
// GDI objects share one handle family so that SelectObject/DeleteObject take any kind;
// the painting layer derives its objects from these.
struct HGDIOBJ__ {
  virtual ~HGDIOBJ__() = default;

 protected:
  HGDIOBJ__() = default;
};
using HGDIOBJ = HGDIOBJ__*;
#define BRI_GDI_KIND(name)  \
  struct name : HGDIOBJ__ { \
   protected:               \
    name() = default;       \
  }
BRI_GDI_KIND(HPEN__);
BRI_GDI_KIND(HBRUSH__);
BRI_GDI_KIND(HFONT__);
BRI_GDI_KIND(HBITMAP__);
BRI_GDI_KIND(HRGN__);
BRI_GDI_KIND(HPALETTE__);
#undef BRI_GDI_KIND
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HPALETTE = HPALETTE__*;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr short GET_X_LPARAM(LPARAM l) { return static_cast<short>(l & 0xFFFF); }
constexpr short GET_Y_LPARAM(LPARAM l) { return static_cast<short>((l >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr LRESULT MAKELRESULT(int lo, int hi) { return static_cast<LRESULT>(MAKELPARAM(lo, hi)); }
constexpr int32_t MAKELONG(int lo, int hi) { return static_cast<int32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }

// Results of the system's COM-style calls: negative values are failures.
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0, S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001), E_POINTER = static_cast<HRESULT>(0x80004003),
                  E_FAIL = static_cast<HRESULT>(0x80004005), E_HANDLE = static_cast<HRESULT>(0x80070006),
                  E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E), E_INVALIDARG = static_cast<HRESULT>(0x80070057),
                  E_PROP_ID_UNSUPPORTED = static_cast<HRESULT>(0x80070490);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
