// Exceptions of the framework. Each is a TObject (ClassName works) and a std::exception
// whose what() is the message in code page 936.
#pragma once

#include "platform/core/object.h"

#include <exception>

class Exception : public TObject, public std::exception {
  BRI_CLASS(Exception, TObject)
 public:
  explicit Exception(const AnsiString& msg = AnsiString()) : message_(msg) {}
  Exception(const Exception& o) : TObject(), std::exception(o), message_(o.message_), helpContext_(o.helpContext_) {}
  const AnsiString& Message() const { return message_; }
  void SetMessage(const AnsiString& m) { message_ = m; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int h) { helpContext_ = h; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  AnsiString message_;
  int helpContext_ = 0;
};

#define BRI_EXCEPTION(Name, Base)                                      \
  class Name : public Base {                                           \
    BRI_CLASS(Name, Base)                                              \
   public:                                                             \
    explicit Name(const AnsiString& msg = AnsiString()) : Base(msg) {} \
  };

BRI_EXCEPTION(EAbort, Exception)
BRI_EXCEPTION(EConvertError, Exception)
BRI_EXCEPTION(EListError, Exception)
BRI_EXCEPTION(EStringListError, Exception)
BRI_EXCEPTION(EInvalidOperation, Exception)
BRI_EXCEPTION(EInvalidCast, Exception)
BRI_EXCEPTION(EInvalidPointer, Exception)
BRI_EXCEPTION(EOutOfMemory, Exception)
BRI_EXCEPTION(EOutOfResources, EOutOfMemory)
BRI_EXCEPTION(EInvalidGraphic, Exception)
BRI_EXCEPTION(EInvalidGraphicOperation, Exception)
BRI_EXCEPTION(EDatabaseError, Exception)
BRI_EXCEPTION(EVariantError, Exception)
BRI_EXCEPTION(EPropertyError, Exception)
BRI_EXCEPTION(EPropertyConvertError, Exception)
BRI_EXCEPTION(EComponentError, Exception)
BRI_EXCEPTION(EClassNotFound, Exception)
BRI_EXCEPTION(EResNotFound, Exception)
BRI_EXCEPTION(EParserError, Exception)
// A stream error keeps the host's errno of the failure that caused it (0 for none), so
// that a caller can say why in its own words.
class EStreamError : public Exception {
  BRI_CLASS(EStreamError, Exception)
 public:
  explicit EStreamError(const AnsiString& msg = AnsiString(), int code = 0) : Exception(msg), ErrorCode(code) {}
  int ErrorCode;
};
#define BRI_STREAM_EXCEPTION(Name, Base)                                                   \
  class Name : public Base {                                                               \
    BRI_CLASS(Name, Base)                                                                  \
   public:                                                                                 \
    explicit Name(const AnsiString& msg = AnsiString(), int code = 0) : Base(msg, code) {} \
  };
BRI_STREAM_EXCEPTION(EFCreateError, EStreamError)
BRI_STREAM_EXCEPTION(EFOpenError, EStreamError)
// A folder that should be the user's alone is another user's, no folder, or lets others
// in: Folder names it.
class EFolderNotPrivate : public EFCreateError {
  BRI_CLASS(EFolderNotPrivate, EFCreateError)
 public:
  explicit EFolderNotPrivate(const AnsiString& msg = AnsiString(), const AnsiString& folder = AnsiString())
      : EFCreateError(msg), Folder(folder) {}
  AnsiString Folder;
};
BRI_STREAM_EXCEPTION(EFilerError, EStreamError)
BRI_STREAM_EXCEPTION(EReadError, EFilerError)
BRI_STREAM_EXCEPTION(EWriteError, EFilerError)
BRI_EXCEPTION(EIniFileException, Exception)
BRI_EXCEPTION(EMathError, Exception)
BRI_EXCEPTION(EZeroDivide, EMathError)
BRI_EXCEPTION(EOverflow, EMathError)
BRI_EXCEPTION(EInvalidOp, EMathError)
BRI_EXCEPTION(EIntError, Exception)
BRI_EXCEPTION(ERangeError, EIntError)
BRI_EXCEPTION(EIntOverflow, EIntError)
BRI_EXCEPTION(EExternalException, Exception)
BRI_EXCEPTION(EAbstractError, Exception)

// An operating-system or I/O error with its code.
class EInOutError : public Exception {
  BRI_CLASS(EInOutError, Exception)
 public:
  explicit EInOutError(const AnsiString& msg = AnsiString(), int code = 0) : Exception(msg), ErrorCode(code) {}
  int ErrorCode;
};
class EOSError : public Exception {
  BRI_CLASS(EOSError, Exception)
 public:
  explicit EOSError(const AnsiString& msg = AnsiString(), unsigned code = 0) : Exception(msg), ErrorCode(code) {}
  unsigned ErrorCode;
};

// Raises the silent exception that ends an operation without a message.
[[noreturn]] void Abort();
// Raises what a call of a method that its class left abstract raises.
[[noreturn]] void AbstractError();

template <class T, class U>
T* As(U* obj) {
  if (!obj) return nullptr;
  T* t = dynamic_cast<T*>(obj);
  if (!t) throw EInvalidCast("Invalid class typecast");
  return t;
}
