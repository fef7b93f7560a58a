// Characters of code page 936 text, and small relatives of the window functions.
#include "platform/win/internal.h"

#include "platform/core/encoding.h"

#include <cstring>

namespace {

// Steps through and changes the case of double-byte text, and provides simple forms of a few
// window and version calls. Case changes go through MapBuffer, which applies Upper or Lower to
// single bytes and skips double-byte pairs, while CharPrevA finds its answer by repeating
// CharNextA. The window calls check the handle and then hand over to ShowWindow.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Only single-byte letters have case; the bytes of a double-byte character stay as they are.
template <class F>
DWORD MapBuffer(LPSTR s, DWORD length, F f) {
  for (DWORD i = 0; i < length; ++i) {
    // A trail byte can have the value of a letter: in the pair 0xB0 0x61 the second byte equals
    // 'a' and must not become 'A'. A lead byte that ends the buffer has no partner and goes
    // through f, which leaves it unchanged.
    if (IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < length) {
      ++i;
      continue;
    }
    s[i] = f(s[i]);
  }
  return length;
}

}  // namespace

LPSTR CharNextA(LPCSTR p) {
  if (!p || !*p) return const_cast<LPSTR>(p);
  // The check of p[1] keeps a lead byte cut off by the terminator from carrying the pointer past
  // the end of the string.
  if (IsDBCSLeadByte(static_cast<unsigned char>(*p)) && p[1]) return const_cast<LPSTR>(p + 2);
  return const_cast<LPSTR>(p + 1);
}

LPSTR CharPrevA(LPCSTR start, LPCSTR p) {
  if (!start || !p || p <= start) return const_cast<LPSTR>(start);
  // Walks forward from start, because looking back one byte cannot tell a trail byte from a
  // single-byte character. The cost grows with the distance from start.
  LPCSTR q = start, prev = start;
  while (q < p) {
    prev = q;
    q = CharNextA(q);
  }
  return const_cast<LPSTR>(prev);
}

LPSTR CharUpperA(LPSTR s) {
  // A value that fits in 16 bits is a character, not a pointer, and the converted character is
  // returned in the same form.
  if (IS_INTRESOURCE(s))
    return reinterpret_cast<LPSTR>(
        static_cast<uintptr_t>(static_cast<unsigned char>(Upper(static_cast<char>(reinterpret_cast<uintptr_t>(s))))));
  MapBuffer(s, static_cast<DWORD>(std::strlen(s)), Upper);
  return s;
}

LPSTR CharLowerA(LPSTR s) {
  if (IS_INTRESOURCE(s))
    return reinterpret_cast<LPSTR>(
        static_cast<uintptr_t>(static_cast<unsigned char>(Lower(static_cast<char>(reinterpret_cast<uintptr_t>(s))))));
  MapBuffer(s, static_cast<DWORD>(std::strlen(s)), Lower);
  return s;
}

DWORD CharUpperBuffA(LPSTR s, DWORD length) { return s ? MapBuffer(s, length, Upper) : 0; }
DWORD CharLowerBuffA(LPSTR s, DWORD length) { return s ? MapBuffer(s, length, Lower) : 0; }
BOOL IsCharUpperA(char c) { return c >= 'A' && c <= 'Z'; }
BOOL IsCharLowerA(char c) { return c >= 'a' && c <= 'z'; }
BOOL IsCharAlphaA(char c) { return IsCharUpperA(c) || IsCharLowerA(c); }
BOOL IsCharAlphaNumericA(char c) { return IsCharAlphaA(c) || (c >= '0' && c <= '9'); }

BOOL ShowWindowAsync(HWND hwnd, int cmd) {
  if (!IsWindow(hwnd)) return FALSE;
  ShowWindow(hwnd, cmd);
  return TRUE;
}

BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
  if (!IsWindow(hwnd)) return FALSE;
  // No animation runs; the window goes straight to its final state, and it is activated just when
  // AW_ACTIVATE is given.
  if (flags & AW_HIDE) ShowWindow(hwnd, SW_HIDE);
  else ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}

BOOL ReplyMessage(LRESULT) { return FALSE; }

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  // The size field tells which structure the caller passed, and the extra fields are written for
  // the longer one alone.
  const bool extended = info && info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA);
  if (!info || (!extended && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  if (extended) {
    auto* ex = static_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}
