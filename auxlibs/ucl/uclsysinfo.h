// What the utility library knows of the machine: the Windows release the platform
// reports, and basic system figures, read once at start-up of UclSysInfo.
#pragma once

#include "platform/shell/kernel.h"

// Release numbers.
enum TWindowsRelease : int {
  wrUnknown = 0,
  wrWin95,
  wrWin95OSR2,
  wrWin98,
  wrWin98SE,
  wrWinME,
  wrNT31,
  wrNT35,
  wrNT351,
  wrNT4,
  wrWin2000,
  wrWinXP,
  wrWin2003,
  wrWinXP64,
  wrWin2003R2,
  wrWinVista,
  wrWinServer2008,
  wrWin7,
  wrWinServer2008R2
};
constexpr int kWindowsReleaseCount = 19;

// What the release is told from.
struct TWindowsVersionFacts {
  DWORD PlatformId = 0;
  DWORD MajorVersion = 0;
  DWORD MinorVersion = 0;
  AnsiString ServiceText;          // the service-pack text, trimmed
  DWORD KernelProductVersion = 0;  // most significant half of kernel32's product version
  bool ServerR2 = false;           // system metric SM_SERVERR2 not 0
  WORD NativeArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  bool ProductTypeKnown = false;  // the extended version query answered
  BYTE ProductType = 0;
};

TWindowsRelease WindowsReleaseOf(const TWindowsVersionFacts& Facts);
// The release of the running system, asked of the platform now.
TWindowsRelease DetectWindowsRelease();

// True when GetNativeSystemInfo was found (by name, in the kernel library) and called.
bool QueryNativeSystemInfo(SYSTEM_INFO& SystemInfo);

// What ReadSystemInfo took; all zero / false before it runs.
extern DWORD ProcessorCount;
extern DWORD AllocGranularity;
extern DWORD PageSize;
extern bool IsWinNTPlatform;
extern DWORD KernelVersionHi;
// One flag per release number 1 to 18 (index 0 unused), and the group of NT 3.x.
extern bool WindowsReleaseFlags[kWindowsReleaseCount];
extern bool IsWinNT3;
// The release whose flag ReadSystemInfo set (wrUnknown before).
TWindowsRelease WindowsRelease();

// Start-up of UclSysInfo: the figures, the kernel's product version on the 9x family and
// the release flags. SetReleaseFlags sets the flags of one release (clearing the others).
void ReadSystemInfo();
void SetReleaseFlags(TWindowsRelease Release);
