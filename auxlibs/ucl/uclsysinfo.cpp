/*
 * Works out which Windows release is running and keeps it, with a few machine figures, in globals.
 * ReadSystemInfo takes the figures, DetectWindowsRelease gathers the version facts, and
 * WindowsReleaseOf turns those into a release number without asking the system, with one branch
 * for the 9x family and one for NT. SetReleaseFlags stores the result as flags and as the value
 * WindowsRelease returns. The kernel version must be read before detection, which uses it.
 */
#include "auxlibs/ucl/uclsysinfo.h"

#include "auxlibs/ucl/uclfileutils.h"
#include "platform/core/sysutils.h"
#include "platform/shell/modules.h"

#include <cstring>

DWORD ProcessorCount = 0;
DWORD AllocGranularity = 0;
DWORD PageSize = 0;
bool IsWinNTPlatform = false;
DWORD KernelVersionHi = 0;
bool WindowsReleaseFlags[kWindowsReleaseCount] = {};
bool IsWinNT3 = false;

namespace {

TWindowsRelease g_release = wrUnknown;

TWindowsRelease NineRelease(const TWindowsVersionFacts& f) {
  const AnsiString& sp = f.ServiceText;
  // Both editions report a minor version below 10, so the service text tells them apart.
  if (f.MinorVersion < 10) return sp == "B" || sp == "C" ? wrWin95OSR2 : wrWin95;
  if (f.MinorVersion < 90) {
    // 0x4005A is 4 in the high word and 90 in the low word: a kernel of version 4.90 means ME even
    // when the reported minor version is lower.
    if (f.KernelProductVersion == 0x4005A) return wrWinME;
    return sp == "A" || sp == "B" ? wrWin98SE : wrWin98;
  }
  return f.MinorVersion == 90 ? wrWinME : wrUnknown;
}

TWindowsRelease NTRelease(const TWindowsVersionFacts& f) {
  // With the product type unknown this is false, so 6.0 and 6.1 then count as the server releases.
  const bool workstation = f.ProductTypeKnown && f.ProductType == VER_NT_WORKSTATION;
  switch (f.MajorVersion) {
    case 3:
      switch (f.MinorVersion) {
        case 1: return wrNT31;
        case 5: return wrNT35;
        case 51: return wrNT351;
        default: return wrUnknown;
      }
    case 4: return wrNT4;
    case 5:
      switch (f.MinorVersion) {
        case 0: return wrWin2000;
        case 1: return wrWinXP;
        case 2:
          // R2 is tested first because it shares version 5.2 with the two releases below.
          if (f.ServerR2) return wrWin2003R2;
          if (f.NativeArchitecture != PROCESSOR_ARCHITECTURE_INTEL && workstation) return wrWinXP64;
          return wrWin2003;
        default: return wrUnknown;
      }
    case 6:
      switch (f.MinorVersion) {
        case 0: return workstation ? wrWinVista : wrWinServer2008;
        case 1: return workstation ? wrWin7 : wrWinServer2008R2;
        default: return wrUnknown;
      }
    default: return wrUnknown;
  }
}

}  // namespace

TWindowsRelease WindowsReleaseOf(const TWindowsVersionFacts& Facts) {
  switch (Facts.PlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS: return NineRelease(Facts);
    case VER_PLATFORM_WIN32_NT: return NTRelease(Facts);
    default: return wrUnknown;
  }
}

bool QueryNativeSystemInfo(SYSTEM_INFO& SystemInfo) {
  using TGetNativeSystemInfo = void (*)(SYSTEM_INFO*);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto proc = kernel ? reinterpret_cast<TGetNativeSystemInfo>(GetProcAddress(kernel, "GetNativeSystemInfo")) : nullptr;
  if (!proc) return false;
  proc(&SystemInfo);
  return true;
}

TWindowsRelease DetectWindowsRelease() {
  TWindowsVersionFacts f;
  OSVERSIONINFOEXA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (GetVersionExA(&v)) {
    f.ProductTypeKnown = true;
    f.ProductType = v.wProductType;
  } else {
    // The shorter size asks for just the leading fields, which both structures share; the product
    // type then stays unknown.
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&v)) return wrUnknown;
  }
  f.PlatformId = v.dwPlatformId;
  f.MajorVersion = v.dwMajorVersion;
  f.MinorVersion = v.dwMinorVersion;
  f.ServiceText = Trim(AnsiString(v.szCSDVersion, strnlen(v.szCSDVersion, sizeof v.szCSDVersion)));
  f.KernelProductVersion = KernelVersionHi;
  f.ServerR2 = GetSystemMetrics(SM_SERVERR2) != 0;
  SYSTEM_INFO si{};
  // A 32-bit process on 64-bit Windows gets the emulated processor from GetSystemInfo, so the
  // native query comes first.
  if (!QueryNativeSystemInfo(si)) GetSystemInfo(&si);
  f.NativeArchitecture = si.wProcessorArchitecture;
  return WindowsReleaseOf(f);
}

TWindowsRelease WindowsRelease() { return g_release; }

void SetReleaseFlags(TWindowsRelease Release) {
  std::memset(WindowsReleaseFlags, 0, sizeof WindowsReleaseFlags);
  IsWinNT3 = false;
  g_release = Release;
  if (Release == wrUnknown) return;
  WindowsReleaseFlags[Release] = true;
  if (Release == wrNT31 || Release == wrNT35 || Release == wrNT351) IsWinNT3 = true;
  // 3.51 also counts as 3.5 in the flags, while WindowsRelease still returns wrNT351.
  if (Release == wrNT351) WindowsReleaseFlags[wrNT35] = true;
}

void ReadSystemInfo() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  ProcessorCount = si.dwNumberOfProcessors;
  AllocGranularity = si.dwAllocationGranularity;
  PageSize = si.dwPageSize;
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  IsWinNTPlatform = GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT;
  // Stays 0 on NT, and also when the version resource of kernel32 cannot be read.
  KernelVersionHi = 0;
  if (!IsWinNTPlatform) {
    VS_FIXEDFILEINFO info{};
    if (ReadFixedVersionInfo(ModuleFileName(GetModuleHandleA("kernel32.dll")), info))
      KernelVersionHi = info.dwProductVersionMS;
  }
  SetReleaseFlags(DetectWindowsRelease());
}
