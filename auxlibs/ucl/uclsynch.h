// Waitable kernel objects and critical sections in small classes, and the exception that
// turns the system's last error into a readable message.
#pragma once

#include "auxlibs/ucl/uclbase.h"
#include "platform/shell/kernel.h"

// The system's last error with its text: "Win32 error: <text> (<code>)" CR LF and the
// caller's resource text.
class EUclWin32Error : public EUclError {
  BRI_CLASS(EUclWin32Error, EUclError)
 public:
  explicit EUclWin32Error(const AnsiString& Msg = AnsiString()) : EUclError(Msg) {}
  template <class E = EUclWin32Error>
  static E CreateFromLastError(const AnsiString& ResourceText) {
    E e;
    e.FillFromLastError(ResourceText);
    return e;
  }
  DWORD LastError() const { return lastError_; }
  const AnsiString& LastErrorMsg() const { return lastErrorMsg_; }

 protected:
  void FillFromLastError(const AnsiString& ResourceText);

 private:
  DWORD lastError_ = 0;
  AnsiString lastErrorMsg_;
};

class EUclMutexError : public EUclWin32Error {
  BRI_CLASS(EUclMutexError, EUclWin32Error)
 public:
  explicit EUclMutexError(const AnsiString& Msg = AnsiString()) : EUclWin32Error(Msg) {}
};

extern const char* const RsWin32Prefix;       // "Win32 error: %s (%u)%s%s"
extern const char* const RsSynchCreateMutex;  // "Failed to create mutex"

enum class WaitOutcome { Abandoned, Failed, IoCompletion, Signaled, TimedOut };

// A waitable object of the system; its handle is closed with the object.
class TUclDispatcherObject : public TObject {
  BRI_CLASS(TUclDispatcherObject, TObject)
 public:
  ~TUclDispatcherObject() override;
  // TimeOut in milliseconds, INFINITE for no limit.
  WaitOutcome WaitSignal(DWORD TimeOut = INFINITE);
  HANDLE Handle() const { return handle_; }
  // Whether creating found a named object that existed already.
  bool Existed() const { return existed_; }
  const AnsiString& Name() const { return name_; }

 protected:
  TUclDispatcherObject() = default;
  HANDLE handle_ = nullptr;
  bool existed_ = false;
  AnsiString name_;
};

class TUclMutex : public TUclDispatcherObject {
  BRI_CLASS(TUclMutex, TUclDispatcherObject)
 public:
  // Opens the mutex of that name when one exists. Raises EUclMutexError.
  TUclMutex(const SECURITY_ATTRIBUTES* SecAttr, bool InitialOwner, const AnsiString& Name);
  // False when the calling thread does not own the mutex.
  bool ReleaseOwnership();
};

class TUclCriticalSection : public TObject {
  BRI_CLASS(TUclCriticalSection, TObject)
 public:
  TUclCriticalSection();
  ~TUclCriticalSection() override;
  void Enter();
  void Leave();

 private:
  CRITICAL_SECTION section_;
};
