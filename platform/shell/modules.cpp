// The libraries the platform offers by name: the visual-styles library (the theme
// library's entry points), the kernel and user libraries with the entry points code looks
// up.
#include "platform/shell/modules.h"

#include "platform/core/sysutils.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Only the address of this byte matters: HInstance is built from it, which gives the program a
// non-null handle that no registered module can share.
char g_programModule;

struct TModule {
  std::string FileName;  // as registered
  // A list searched from the front with exact comparison, so entry-point names are case-sensitive
  // although library names are not.
  TModuleExports Exports;
  bool AlwaysLoaded = false;
  // LoadLibraryA calls not yet matched by FreeLibrary. At zero the module stays registered, and
  // only GetModuleHandleA treats it as not loaded, unless AlwaysLoaded is set.
  int References = 0;
};

struct TModules {
  // Guards both containers and the reference counts. It is not recursive, so code that holds it
  // must not call the public functions here that take it again.
  std::mutex Lock;
  // Key: the lower-cased file name. Modules are kept for the process's life, so a
  // handle stays a valid pointer even after its library is replaced.
  std::map<std::string, std::unique_ptr<TModule>> ByName;
  // Modules that were replaced or removed. They are kept only so that their addresses are never
  // reused: a new module can then never be mistaken for one that an old handle named.
  std::vector<std::unique_ptr<TModule>> Retired;
};

// Reduces a name or path to its map key by dropping the directory, lowering the case and adding
// the default extension: C:\Dir\UxTheme becomes UxTheme, then uxtheme, then uxtheme.dll. Either
// slash ends the directory part, so libraries in different directories share one key.
std::string KeyOf(std::string name) {
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Tested after the directory is gone, so a dot in a directory name does not suppress the
  // extension.
  if (name.find('.') == std::string::npos) name += ".dll";
  return name;
}

// The caller holds Lock, except during the first set-up in M, when no other thread can reach the
// table yet.
void Put(TModules& m, const std::string& fileName, TModuleExports exports, bool alwaysLoaded) {
  // The lookup creates an empty slot for a new key. It is filled before returning, because the
  // other functions dereference each slot without a null check.
  auto& slot = m.ByName[KeyOf(fileName)];
  if (slot) m.Retired.push_back(std::move(slot));
  // A replacement is a new object with a count of zero: references to the old module do not carry
  // over, and callers must load the library again.
  slot = std::make_unique<TModule>();
  slot->FileName = fileName;
  slot->Exports = std::move(exports);
  slot->AlwaysLoaded = alwaysLoaded;
}

void RegisterPlatformModules(TModules& m) {
  // The theme library's entry points in the order code binds them.
  Put(m, "UxTheme.dll",
      {{"CloseThemeData", ProcOf(&CloseThemeData)},
       {"DrawThemeBackground", ProcOf(&DrawThemeBackground)},
       {"DrawThemeEdge", ProcOf(&DrawThemeEdge)},
       {"DrawThemeIcon", ProcOf(&DrawThemeIcon)},
       {"DrawThemeParentBackground", ProcOf(&DrawThemeParentBackground)},
       {"DrawThemeText", ProcOf(&DrawThemeText)},
       {"EnableThemeDialogTexture", ProcOf(&EnableThemeDialogTexture)},
       {"GetCurrentThemeName", ProcOf(&GetCurrentThemeName)},
       {"GetThemeAppProperties", ProcOf(&GetThemeAppProperties)},
       {"GetThemeBackgroundContentRect", ProcOf(&GetThemeBackgroundContentRect)},
       {"GetThemeBackgroundRegion", ProcOf(&GetThemeBackgroundRegion)},
       {"GetThemeBackgroundExtent", ProcOf(&GetThemeBackgroundExtent)},
       {"GetThemeBool", ProcOf(&GetThemeBool)},
       {"GetThemeColor", ProcOf(&GetThemeColor)},
       {"GetThemeDocumentationProperty", ProcOf(&GetThemeDocumentationProperty)},
       {"GetThemeEnumValue", ProcOf(&GetThemeEnumValue)},
       {"GetThemeFilename", ProcOf(&GetThemeFilename)},
       {"GetThemeFont", ProcOf(&GetThemeFont)},
       {"GetThemeInt", ProcOf(&GetThemeInt)},
       {"GetThemeIntList", ProcOf(&GetThemeIntList)},
       {"GetThemeMargins", ProcOf(&GetThemeMargins)},
       {"GetThemeMetric", ProcOf(&GetThemeMetric)},
       {"GetThemePartSize", ProcOf(&GetThemePartSize)},
       {"GetThemePosition", ProcOf(&GetThemePosition)},
       {"GetThemePropertyOrigin", ProcOf(&GetThemePropertyOrigin)},
       {"GetThemeRect", ProcOf(&GetThemeRect)},
       {"GetThemeString", ProcOf(&GetThemeString)},
       {"GetThemeSysBool", ProcOf(&GetThemeSysBool)},
       {"GetThemeSysColor", ProcOf(&GetThemeSysColor)},
       {"GetThemeSysColorBrush", ProcOf(&GetThemeSysColorBrush)},
       {"GetThemeSysFont", ProcOf(&GetThemeSysFont)},
       {"GetThemeSysInt", ProcOf(&GetThemeSysInt)},
       {"GetThemeSysSize", ProcOf(&GetThemeSysSize)},
       {"GetThemeSysString", ProcOf(&GetThemeSysString)},
       {"GetThemeTextExtent", ProcOf(&GetThemeTextExtent)},
       {"GetThemeTextMetrics", ProcOf(&GetThemeTextMetrics)},
       {"GetWindowTheme", ProcOf(&GetWindowTheme)},
       {"HitTestThemeBackground", ProcOf(&HitTestThemeBackground)},
       {"IsAppThemed", ProcOf(&IsAppThemed)},
       {"IsThemeActive", ProcOf(&IsThemeActive)},
       {"IsThemePartDefined", ProcOf(&IsThemePartDefined)},
       {"IsThemeBackgroundPartiallyTransparent", ProcOf(&IsThemeBackgroundPartiallyTransparent)},
       {"IsThemeDialogTextureEnabled", ProcOf(&IsThemeDialogTextureEnabled)},
       {"OpenThemeData", ProcOf(&OpenThemeData)},
       {"SetThemeAppProperties", ProcOf(&SetThemeAppProperties)},
       {"SetWindowTheme", ProcOf(&SetWindowTheme)}},
      false);
  // Registered as always loaded, so GetModuleHandleA finds it with no earlier LoadLibraryA; the
  // theme library above has to be loaded first.
  Put(m, "kernel32.dll", {{"GetNativeSystemInfo", ProcOf(&GetNativeSystemInfo)}}, true);
  Put(m, "user32.dll",
      {{"SetLayeredWindowAttributes", ProcOf(&SetLayeredWindowAttributes)},
       {"GetScrollBarInfo", ProcOf(&GetScrollBarInfo)},
       {"MonitorFromPoint", ProcOf(&MonitorFromPoint)},
       {"GetMonitorInfoA", ProcOf(&GetMonitorInfoA)}},
      true);
}

// Builds the table on first use, which also makes it available to static initialisers in other
// files. The language runs this initialisation once even when threads race, so it needs no lock.
TModules& M() {
  static TModules* m = [] {
    auto* r = new TModules;  // lives until the process ends
    RegisterPlatformModules(*r);
    return r;
  }();
  return *m;
}

// Checks a handle by comparing addresses and never dereferences it, so a stale or arbitrary value
// is harmless. Retired modules are not searched: their handles are answered as unknown. The caller
// holds Lock.
TModule* Known(TModules& m, HMODULE h) {
  for (auto& [key, mod] : m.ByName)
    if (reinterpret_cast<HMODULE>(mod.get()) == h) return mod.get();
  return nullptr;
}

}  // namespace

const HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(&g_programModule);

HMODULE LoadLibraryA(LPCSTR FileName) {
  TModules& m = M();
  std::lock_guard<std::mutex> g(m.Lock);
  // A null name takes the same path as an unknown library.
  auto it = FileName ? m.ByName.find(KeyOf(FileName)) : m.ByName.end();
  if (it == m.ByName.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ++it->second->References;
  return reinterpret_cast<HMODULE>(it->second.get());
}

BOOL FreeLibrary(HMODULE Module) {
  TModules& m = M();
  std::lock_guard<std::mutex> g(m.Lock);
  TModule* mod = Known(m, Module);
  // A count of zero is refused, so unbalanced calls cannot drive it negative. After one load, the
  // first call succeeds and the second answers FALSE.
  if (!mod || mod->References == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  --mod->References;
  return TRUE;
}

FARPROC GetProcAddress(HMODULE Module, LPCSTR ProcName) {
  TModules& m = M();
  std::lock_guard<std::mutex> g(m.Lock);
  // The program's own HInstance is not in the table, so it ends here as an invalid handle. The
  // reference count is not consulted, so a handle from GetModuleHandleA works without a load.
  TModule* mod = Known(m, Module);
  if (!mod) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  for (const auto& [name, proc] : mod->Exports)
    if (ProcName && name == ProcName) return proc;
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR ModuleName) {
  if (!ModuleName) return HInstance;
  TModules& m = M();
  std::lock_guard<std::mutex> g(m.Lock);
  auto it = m.ByName.find(KeyOf(ModuleName));
  // Asking for a handle adds no reference, so the answer must not be balanced with FreeLibrary.
  if (it == m.ByName.end() || (!it->second->AlwaysLoaded && it->second->References == 0)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(it->second.get());
}

DWORD GetModuleFileNameA(HMODULE Module, LPSTR FileName, DWORD Size) {
  AnsiString path;
  if (!Module || Module == HInstance) {
    path = ParamStr0();
  } else {
    TModules& m = M();
    std::lock_guard<std::mutex> g(m.Lock);
    TModule* mod = Known(m, Module);
    if (!mod) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    char dir[1024];
    UINT n = GetSystemDirectoryA(dir, sizeof dir);
    // GetSystemDirectoryA answers the size needed when the buffer is too small; that is not a
    // length to copy, so the directory is then left empty. The file name appears in its
    // lower-cased key form, not as registered.
    path = AnsiString(dir, n < sizeof dir ? n : 0) + PathDelim + KeyOf(mod->FileName);
  }
  if (!FileName || Size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // One place is kept for the terminator: a path of 20 characters with Size 8 copies 7, ends the
  // text at index 7 and returns 7 with the error set. Size is at least 1 here, so the subtraction
  // cannot wrap.
  const DWORD n = static_cast<DWORD>(std::min<size_t>(path.size(), Size - 1));
  std::memcpy(FileName, path.data(), n);
  FileName[n] = '\0';
  if (n < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

void RegisterModule(const std::string& FileName, TModuleExports Exports, bool AlwaysLoaded) {
  TModules& m = M();
  std::lock_guard<std::mutex> g(m.Lock);
  Put(m, FileName, std::move(Exports), AlwaysLoaded);
}

void UnregisterModule(const std::string& FileName) {
  TModules& m = M();
  std::lock_guard<std::mutex> g(m.Lock);
  auto it = m.ByName.find(KeyOf(FileName));
  if (it == m.ByName.end()) return;
  // Handles still held stop being recognised, whatever their count. The emptied slot must be
  // erased as well, since lookups expect a module behind every key.
  m.Retired.push_back(std::move(it->second));
  m.ByName.erase(it);
}

void ResetModules() {
  TModules& m = M();
  std::lock_guard<std::mutex> g(m.Lock);
  // Everything is retired first, so libraries added by RegisterModule disappear and the platform's
  // own return as new modules with counts of zero. Handles obtained earlier must be fetched again.
  for (auto& [key, mod] : m.ByName) m.Retired.push_back(std::move(mod));
  m.ByName.clear();
  RegisterPlatformModules(m);
}
