/*
 * Shares named memory blocks within the process and with other processes. AcquireSharedMemory
 * looks the name up in the process's list, then tries to open the block, then creates it;
 * ReleaseSharedMemory counts down and unmaps at the last holder. Both take the list lock through a
 * TUclLockReference, whose destructor leaves the section when an exception is raised as well.
 */
#include "auxlibs/ucl/uclsysutils.h"

#include "auxlibs/ucl/uclsysinfo.h"
#include "platform/core/sysutils.h"

#include <atomic>

const char* const RsInvalidMMFName = "Invalid MMF name \"%s\"";
const char* const RsInvalidMMFEmpty = "The MMF named \"%s\" cannot be created empty";

TUclIntfCriticalSection::TUclIntfCriticalSection() { InitializeCriticalSection(&section_); }
TUclIntfCriticalSection::~TUclIntfCriticalSection() { DeleteCriticalSection(&section_); }

int TUclIntfCriticalSection::_AddRef() {
  EnterCriticalSection(&section_);
  return 0;
}

int TUclIntfCriticalSection::_Release() {
  LeaveCriticalSection(&section_);
  return 0;
}

namespace {

std::atomic<TUclIntfCriticalSection*> g_listLock{nullptr};
std::atomic<bool> g_finalizing{false};

// The process's shared-memory blocks, newest first.
struct TMMFEntry {
  AnsiString Name;
  HANDLE Mapping;
  void* View;
  int References;
  TMMFEntry* Next;
};
TMMFEntry* g_mmfList = nullptr;

[[noreturn]] void RaiseLastError() { RaiseLastOSError(); }

}  // namespace

TUclLockReference SharedListLock() {
  if (!g_listLock.load() && !g_finalizing.load()) {
    auto* fresh = new TUclIntfCriticalSection;
    TUclIntfCriticalSection* expected = nullptr;
    // Two threads may both get here; the exchange lets one section in and the loser frees its own.
    if (!g_listLock.compare_exchange_strong(expected, fresh)) fresh->Free();
  }
  return TUclLockReference(g_listLock.load());
}

void StartSharedListLock() { g_finalizing = false; }

void FinishSharedListLock() {
  g_finalizing = true;
  if (TUclIntfCriticalSection* lock = g_listLock.exchange(nullptr)) lock->Free();
}

void* AcquireSharedMemory(const AnsiString& Name, DWORD Size, DWORD Access, DWORD& ResultCode) {
  ResultCode = 0;
  // Relies on the order of the release numbers: wrUnknown (0), the 9x family and NT up to 4 are
  // held to the stricter name rule.
  if (WindowsRelease() <= wrNT4 && (Name.empty() || Name.find('\\') != AnsiString::npos))
    throw ESharedMemError(Format(RsInvalidMMFName, {Name}));
  TUclLockReference lock = SharedListLock();
  for (TMMFEntry* e = g_mmfList; e; e = e->Next)
    if (SameText(e->Name, Name)) {
      ++e->References;
      ResultCode = ERROR_ALREADY_EXISTS;
      return e->View;
    }
  HANDLE mapping = OpenFileMappingA(Access, FALSE, Name.c_str());
  if (mapping) {
    ResultCode = ERROR_ALREADY_EXISTS;
  } else {
    if (Size == 0) throw ESharedMemError(Format(RsInvalidMMFEmpty, {Name}));
    OSVERSIONINFOA v{};
    v.dwOSVersionInfoSize = sizeof v;
    const bool nine = GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    const DWORD protect = nine && Access == FILE_MAP_COPY ? PAGE_WRITECOPY : PAGE_READWRITE;
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protect, 0, Size, Name.c_str());
    // Another process may create the block between the failed open and this call, so existence is
    // checked again.
    if (GetLastError() == ERROR_ALREADY_EXISTS) ResultCode = ERROR_ALREADY_EXISTS;
    else if (!mapping) RaiseLastError();
  }
  // A Size of 0, possible only for a block that was opened, maps the whole block.
  void* view = MapViewOfFile(mapping, Access, 0, 0, Size);
  if (!view) {
    // CloseHandle may change the last error, which RaiseLastError reports, so it is saved and put
    // back.
    const DWORD error = GetLastError();
    CloseHandle(mapping);
    SetLastError(error);
    RaiseLastError();
  }
  g_mmfList = new TMMFEntry{Name, mapping, view, 1, g_mmfList};
  return view;
}

bool ReleaseSharedMemory(void*& View) {
  if (!View) return true;
  TUclLockReference lock = SharedListLock();
  // link addresses the pointer that leads to e, so the head and later entries are unlinked the
  // same way.
  TMMFEntry** link = &g_mmfList;
  for (TMMFEntry* e = g_mmfList; e; link = &e->Next, e = e->Next) {
    if (e->View != View) continue;
    if (e->References < 2) {
      UnmapViewOfFile(e->View);
      CloseHandle(e->Mapping);
      *link = e->Next;
      delete e;
    } else {
      // After two acquisitions the first release goes from 2 to 1 and keeps the mapping; the
      // second unmaps it.
      --e->References;
    }
    View = nullptr;
    return true;
  }
  return false;
}
