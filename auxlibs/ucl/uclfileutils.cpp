/*
 * Asks Windows for a module's path and for the fixed record of a file's version resource;
 * ReadSystemInfo chains the two to learn the version of kernel32.
 */
#include "auxlibs/ucl/uclfileutils.h"

#include "platform/shell/modules.h"

#include <cstring>
#include <vector>

const char* const VersionKeyNames[12] = {"Comments",     "CompanyName",    "FileDescription", "FileVersion",
                                         "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                                         "ProductName",  "ProductVersion", "SpecialBuild",    "PrivateBuild"};

AnsiString ModuleFileName(HMODULE Module) {
  char buffer[261];
  const DWORD n = GetModuleFileNameA(Module, buffer, sizeof buffer);
  // Built from the returned length, so a failed call (0) gives an empty string and no terminator
  // is needed.
  return AnsiString(buffer, n);
}

bool ReadFixedVersionInfo(const AnsiString& FileName, VS_FIXEDFILEINFO& Info) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(FileName.c_str(), &handle);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(FileName.c_str(), handle, size, block.data())) return false;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", &fixed, &length) || length != sizeof(VS_FIXEDFILEINFO)) return false;
  // fixed points into block, which is freed on return, so the record is copied out.
  std::memcpy(&Info, fixed, sizeof Info);
  return true;
}
