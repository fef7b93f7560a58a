/*
 * Wraps Windows mutexes and critical sections in objects whose destructors give the system
 * resource back. A wait result becomes a WaitOutcome, and a failed mutex creation becomes an
 * exception carrying the last error's code and text.
 */
#include "auxlibs/ucl/uclsynch.h"

#include "platform/core/sysutils.h"

const char* const RsWin32Prefix = "Win32 error: %s (%u)%s%s";
const char* const RsSynchCreateMutex = "Failed to create mutex";

void EUclWin32Error::FillFromLastError(const AnsiString& ResourceText) {
  // Read first, since later calls may replace the thread's last error.
  lastError_ = GetLastError();
  lastErrorMsg_ = SysErrorMessage(lastError_);
  SetMessage(Format(RsWin32Prefix, {lastErrorMsg_, lastError_, AnsiString("\r\n"), ResourceText}));
}

TUclDispatcherObject::~TUclDispatcherObject() {
  if (handle_) CloseHandle(handle_);
}

WaitOutcome TUclDispatcherObject::WaitSignal(DWORD TimeOut) {
  switch (WaitForSingleObject(handle_, TimeOut)) {
    case WAIT_OBJECT_0: return WaitOutcome::Signaled;
    // The owning thread ended without releasing the mutex; the caller owns it now.
    case WAIT_ABANDONED: return WaitOutcome::Abandoned;
    case WAIT_IO_COMPLETION: return WaitOutcome::IoCompletion;
    case WAIT_TIMEOUT: return WaitOutcome::TimedOut;
    default: return WaitOutcome::Failed;
  }
}

TUclMutex::TUclMutex(const SECURITY_ATTRIBUTES* SecAttr, bool InitialOwner, const AnsiString& Name) {
  name_ = Name;
  handle_ = CreateMutexA(SecAttr, InitialOwner, Name.empty() ? nullptr : Name.c_str());
  if (!handle_) throw EUclWin32Error::CreateFromLastError<EUclMutexError>(RsSynchCreateMutex);
  // CreateMutexA succeeds for an existing name too and tells it only through the last error;
  // InitialOwner is then ignored, so the caller does not own the mutex.
  existed_ = GetLastError() == ERROR_ALREADY_EXISTS;
}

bool TUclMutex::ReleaseOwnership() { return ReleaseMutex(handle_) != FALSE; }

TUclCriticalSection::TUclCriticalSection() { InitializeCriticalSection(&section_); }
TUclCriticalSection::~TUclCriticalSection() { DeleteCriticalSection(&section_); }
void TUclCriticalSection::Enter() { EnterCriticalSection(&section_); }
void TUclCriticalSection::Leave() { LeaveCriticalSection(&section_); }
