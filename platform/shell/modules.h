// Modules of the program: the program's own instance, and the system's libraries that
// code loads by name and whose entry points it looks up at run time. A library is a
// table of entry points that the platform offers under that file name; tests register
// their own tables to stand for a library that is absent or lacks an entry point.
#pragma once

#include "platform/shell/kernel.h"

#include <string>
#include <utility>
#include <vector>

using FARPROC = void (*)();

// The program's own module, and whether this code runs inside a library module (never).
extern const HINSTANCE HInstance;
constexpr bool IsLibrary = false;

// Names compare without case, and ".dll" is added to a name without an extension.
// LoadLibraryA counts references; null with ERROR_MOD_NOT_FOUND for an unknown library.
HMODULE LoadLibraryA(LPCSTR FileName);
BOOL FreeLibrary(HMODULE Module);
// Null with ERROR_PROC_NOT_FOUND when the library has no such entry point.
FARPROC GetProcAddress(HMODULE Module, LPCSTR ProcName);
// A library that is loaded (the system's kernel and user libraries always are); null
// asks for the program's own module.
HMODULE GetModuleHandleA(LPCSTR ModuleName);
// The program's file, or the library's file in the system directory; the length copied
// (cut to Size - 1 characters when longer).
DWORD GetModuleFileNameA(HMODULE Module, LPSTR FileName, DWORD Size);

// The entry points of a library by name.
using TModuleExports = std::vector<std::pair<std::string, FARPROC>>;
// Replaces (or adds) the library of that file name; AlwaysLoaded libraries answer
// GetModuleHandleA without LoadLibraryA.
void RegisterModule(const std::string& FileName, TModuleExports Exports, bool AlwaysLoaded);
// Takes the library away: loading it fails from now on.
void UnregisterModule(const std::string& FileName);
// The platform's own libraries as they were at the start.
void ResetModules();

template <class F>
FARPROC ProcOf(F* Function) {
  return reinterpret_cast<FARPROC>(Function);
}
