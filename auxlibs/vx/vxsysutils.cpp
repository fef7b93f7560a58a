/*
 * Asks the platform afresh on each call and keeps only the version flags, which
 * DetectPlatformFlags fills from the version routines here. Failed queries come back as 0, an
 * empty string or the unknown-user text. PathForPrefix picks a directory and passes it through the
 * add or remove routine, both of which rest on IsBlank.
 */
#include "auxlibs/vx/vxsysutils.h"

#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/kernel.h"

#include <cstring>

const char* const SVxUnknownUser = "(Unknown)";

bool IsWin9x = false;
bool IsWin98OrLater = false;
bool IsWinMe = false;
bool WindowsExtensionPresent = false;
bool IsWinNT = false;
bool IsWin2000 = false;
bool IsWin2000Suite2 = false;
bool IsWinXP = false;
bool IsWinXPSuite3 = false;
bool IsWinXPNotSuite3 = false;
bool IsWinXPSuite2 = false;

Byte ScreenColorDepth() {
  HDC dc = CreateDCA("Display", nullptr, nullptr, nullptr);
  if (!dc) return 0;
  // One plane of 32 bits gives 32; the product has to stay below 256 to fit the Byte returned.
  const int depth = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  DeleteDC(dc);
  return static_cast<Byte>(depth);
}

int WindowsVersionField(Byte Selector) {
  OSVERSIONINFOEXA v{};
  // The size field tells GetVersionExA which record layout it is given, so it is set before the
  // call.
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v)) return 0;
  switch (Selector) {
    case 0: return static_cast<int>(v.dwMajorVersion);
    case 1: return static_cast<int>(v.dwMinorVersion);
    case 2: return static_cast<int>(v.dwPlatformId);
    case 3: return static_cast<int>(v.dwBuildNumber);
    case 4: return v.wServicePackMajor;
    case 5: return v.wServicePackMinor;
    case 6: return v.wSuiteMask;
    case 7: return v.wProductType;
    default: return 0;
  }
}

namespace {

bool PlainVersion(OSVERSIONINFOA& v) {
  v = OSVERSIONINFOA{};
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExA(&v) != FALSE;
}

}  // namespace

Word WindowsMajorVersion() {
  OSVERSIONINFOA v;
  return PlainVersion(v) ? static_cast<Word>(v.dwMajorVersion & 0xFFFF) : 0;
}

Word WindowsMinorVersion() {
  OSVERSIONINFOA v;
  return PlainVersion(v) ? static_cast<Word>(v.dwMinorVersion & 0xFFFF) : 0;
}

int WindowsSuiteMask() { return WindowsVersionField(6); }

AnsiString CurrentUserName() {
  char buffer[64] = {};
  // On success size counts the terminating zero: "Ann" gives 4, and 3 characters are kept. A name
  // over 62 characters does not fit, so the call fails and the unknown-user text is returned.
  DWORD size = 63;
  if (!GetUserNameA(buffer, &size)) return SVxUnknownUser;
  return AnsiString(buffer, size > 0 ? size - 1 : 0);
}

bool IsBlank(const AnsiString& Text) { return Text.find_first_not_of(' ') == AnsiString::npos; }

AnsiString TrimmedText(const AnsiString& Text) { return Trim(Text); }

AnsiString AddTrailingBackslash(const AnsiString& Text) {
  // The blank test comes first because back() needs a non-empty string.
  if (IsBlank(Text) || Text.back() != PathDelim) return Text + PathDelim;
  return Text;
}

AnsiString RemoveTrailingBackslash(const AnsiString& Text) {
  if (IsBlank(Text) || Text.back() != PathDelim) return Text;
  return Text.substr(0, Text.size() - 1);
}

AnsiString AppDirectory() { return ExtractFilePath(ParamStr0()); }

namespace {

AnsiString DirectoryOf(UINT (*query)(LPSTR, UINT)) {
  char buffer[260];
  const UINT n = query(buffer, sizeof buffer);
  // The query returns the length without the terminator, or the size needed when the buffer is too
  // small. So 10 gives 10 characters, while 0 (a failure) and 260 or more give an empty string.
  return n < sizeof buffer ? AnsiString(buffer, n) : AnsiString();
}

}  // namespace

AnsiString SystemDirectoryPath() { return DirectoryOf(&GetSystemDirectoryA); }
AnsiString WindowsDirectoryPath() { return DirectoryOf(&GetWindowsDirectoryA); }

AnsiString PathForPrefix(TVxPathPrefix Prefix, bool WithBackslash) {
  AnsiString path;
  switch (Prefix) {
    case ppWindows: path = WindowsDirectoryPath(); break;
    case ppSystem: path = SystemDirectoryPath(); break;
    case ppProgram: path = AppDirectory(); break;
    default: return AnsiString();
  }
  return WithBackslash ? AddTrailingBackslash(path) : RemoveTrailingBackslash(path);
}

void DetectPlatformFlags() {
  OSVERSIONINFOA v;
  // A failed query counts as platform 0, which matches neither constant below, so IsWin9x and
  // IsWinNT both end up false.
  const DWORD platform = PlainVersion(v) ? v.dwPlatformId : 0;
  IsWin9x = platform == VER_PLATFORM_WIN32_WINDOWS;
  if (IsWin9x) {
    // Windows 98 reports 4.10 and Windows Me 4.90, so Me sets both flags and Windows 95, with 4.0,
    // sets neither.
    IsWin98OrLater = WindowsMinorVersion() >= 10;
    IsWinMe = WindowsMajorVersion() >= 4 && WindowsMinorVersion() >= 90;
    constexpr UINT SPI_GETWINDOWSEXTENSION = 92;
    WindowsExtensionPresent = SystemParametersInfoA(SPI_GETWINDOWSEXTENSION, 1, nullptr, 0) != FALSE;
    return;
  }
  IsWinNT = platform == VER_PLATFORM_WIN32_NT;
  IsWin2000 = WindowsMajorVersion() == 5 && WindowsMinorVersion() == 0;
  IsWin2000Suite2 = IsWin2000 && WindowsSuiteMask() == 2;
  IsWinXP = WindowsMajorVersion() == 5 && WindowsMinorVersion() == 1;
  IsWinXPSuite3 = IsWinXP && WindowsSuiteMask() == 3;
  // Version 5.1 with suite mask 2 sets this flag and IsWinXPSuite2 together; mask 3 sets
  // IsWinXPSuite3 and neither of those.
  IsWinXPNotSuite3 = IsWinXP && WindowsSuiteMask() != 3;
  IsWinXPSuite2 = WindowsMajorVersion() == 5 && WindowsMinorVersion() == 1 && WindowsSuiteMask() == 2;
  WindowsExtensionPresent = true;
}
