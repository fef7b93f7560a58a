// The process's list of named shared-memory blocks, guarded by an interfaced critical
// section, and the utility library's small system routines.
#pragma once

#include "auxlibs/ucl/uclbase.h"
#include "platform/shell/kernel.h"

BRI_EXCEPTION(ESharedMemError, EUclError)

extern const char* const RsInvalidMMFName;   // "Invalid MMF name \"%s\""
extern const char* const RsInvalidMMFEmpty;  // "The MMF named \"%s\" cannot be created empty"

// A critical section taken through an interface reference: adding the reference enters
// it, releasing the reference leaves it. Not reference counted; freed explicitly.
class TUclIntfCriticalSection : public TObject, public IInterface {
  BRI_CLASS(TUclIntfCriticalSection, TObject)
 public:
  TUclIntfCriticalSection();
  ~TUclIntfCriticalSection() override;
  int _AddRef();
  int _Release();

 private:
  CRITICAL_SECTION section_;
};

// A held reference to a TUclIntfCriticalSection: the section is held while it lives.
// Empty (holding nothing) when there is no lock.
class TUclLockReference {
 public:
  TUclLockReference() = default;
  explicit TUclLockReference(TUclIntfCriticalSection* Lock) : lock_(Lock) {
    if (lock_) lock_->_AddRef();
  }
  ~TUclLockReference() {
    if (lock_) lock_->_Release();
  }
  TUclLockReference(TUclLockReference&& o) noexcept : lock_(o.lock_) { o.lock_ = nullptr; }
  TUclLockReference(const TUclLockReference&) = delete;
  TUclLockReference& operator=(const TUclLockReference&) = delete;
  TUclLockReference& operator=(TUclLockReference&&) = delete;
  explicit operator bool() const { return lock_ != nullptr; }

 private:
  TUclIntfCriticalSection* lock_ = nullptr;
};

// The lock of the shared-memory list, created race-free on first use; empty once the
// unit is finalising.
TUclLockReference SharedListLock();

// Maps the named block (opened when the process or another holder has it, else created
// with Size bytes) and answers its view; ResultCode is ERROR_ALREADY_EXISTS (183) when
// the block existed, else 0. A name the process holds already is counted again and
// answers the same view. Raises ESharedMemError or EOSError.
void* AcquireSharedMemory(const AnsiString& Name, DWORD Size, DWORD Access, DWORD& ResultCode);
// Unmaps the view once its last acquisition is released and clears View. False for a
// view this process did not acquire.
bool ReleaseSharedMemory(void*& View);

// Start-up and exit of the unit UclSysUtils: the list lock may be created again, and at
// exit it is freed and no new one made.
void StartSharedListLock();
void FinishSharedListLock();
