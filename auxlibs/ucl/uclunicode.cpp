/*
 * Compares wide text without regard to case through a function pointer that StartUclUnicode sets
 * for the platform. NT compares the wide text directly; otherwise both texts are first converted
 * to the locale's ANSI code page. The loading lock lives from StartUclUnicode to FinishUclUnicode.
 */
#include "auxlibs/ucl/uclunicode.h"

#include "platform/core/sysutils.h"

TUclCriticalSection* UnicodeLoadLock = nullptr;

namespace {

using TCompareWide = int (*)(const WideString&, const WideString&, LCID);
// Set from the beginning, so a comparison before StartUclUnicode works as on NT.
TCompareWide g_compare = &CompareWideTextNT;

// The text in the code page: the length query sizes the buffer, so a double-byte code
// page never cuts a character off.
AnsiString ToCodePage(const WideString& W, UINT CodePage) {
  // The conversion fails for a length of 0, so an empty text is answered here.
  if (W.empty()) return AnsiString();
  const int n = static_cast<int>(W.size());
  const int need = WideCharToMultiByte(CodePage, 0, W.data(), n, nullptr, 0, nullptr, nullptr);
  AnsiString r(static_cast<size_t>(need > 0 ? need : 0), '\0');
  if (need > 0) WideCharToMultiByte(CodePage, 0, W.data(), n, r.data(), need, nullptr, nullptr);
  return r;
}

}  // namespace

int CompareWideText(const WideString& A, const WideString& B, LCID Locale) { return g_compare(A, B, Locale); }

int CompareWideTextNT(const WideString& A, const WideString& B, LCID Locale) {
  // CompareStringW answers 1, 2 or 3 for less, equal or greater; taking 2 away gives -1, 0 or 1.
  return CompareStringW(Locale, NORM_IGNORECASE, A.data(), static_cast<int>(A.size()), B.data(),
                        static_cast<int>(B.size())) -
         2;
}

int CompareWideTextAnsi(const WideString& A, const WideString& B, LCID Locale) {
  const UINT cp = LocaleAnsiCodePage(Locale);
  const AnsiString a = ToCodePage(A, cp), b = ToCodePage(B, cp);
  return CompareStringA(Locale, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) -
         2;
}

UINT LocaleAnsiCodePage(LCID Locale) {
  char buffer[6] = {};
  if (GetLocaleInfoA(Locale, LOCALE_IDEFAULTANSICODEPAGE, buffer, sizeof buffer) > 0) {
    int cp = 0;
    // A locale without an ANSI code page gives "0", which falls through to the system's; "1252"
    // gives 1252.
    if (TryStrToInt(buffer, cp) && cp > 0) return static_cast<UINT>(cp);
  }
  return GetACP();
}

void StartUclUnicode() {
  UnicodeLoadLock = new TUclCriticalSection;
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  const bool nt = GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT;
  g_compare = nt ? &CompareWideTextNT : &CompareWideTextAnsi;
}

void FinishUclUnicode() { FreeAndNil(UnicodeLoadLock); }
