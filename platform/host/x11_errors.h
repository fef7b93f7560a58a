// Xlib keeps one error handler and one handler of a lost connection for the whole process:
// every connection's errors meet whichever was set last. A library that sets its own for a
// while and puts back what it found (SDL does, at its start and end, and around a few of
// its calls) takes away what another thread set meanwhile. So the process has one
// dispatcher, set once, and each connection names its own handlers to it; the errors of
// the others go to the process's default. Reached without Xlib's headers (its names clash
// with the window manager's): a display is opaque.
#pragma once

#include <cstdint>
#include <functional>

// An X error as the server told it.
struct TX11Error {
  int Code = 0;     // BadWindow, BadLength ...
  int Request = 0;  // the request's major code (X_ChangeProperty ...) and its minor one
  int Minor = 0;
  unsigned long Resource = 0;
  unsigned long Serial = 0;
};

// Answers whether it took the error. One that did not passes it to the handler named
// before it for the same connection, then to the default.
using TX11ErrorHandler = std::function<bool(void* Display, const TX11Error& Error)>;
// The connection lost. Xlib then calls the connection's exit handler, which decides
// whether the program goes on.
using TX11LossHandler = std::function<void(void* Display)>;

// Makes Xlib ready for threads and the dispatcher its handler of errors and of losses,
// once, before any connection: SDL's start keeps the handler it finds and its end puts
// that back.
void RouteX11Errors();
// Makes it Xlib's handler again after a library put back another one (SDL's end, where
// SDL started before the dispatcher). Only where no such library is in a call of its own.
void TakeBackX11Errors();

// The errors and losses of the connections that named no handlers of their own (SDL's,
// the program's): until set, Xlib's own, which end the program.
void SetDefaultX11Handlers(TX11ErrorHandler Errors, TX11LossHandler Loss);

// A connection's own handlers for as long as the object lives. It goes after the
// connection's close, whose last round trip may still bring an error of the connection's
// (the one sent just before): that is still the connection's.
class TX11ErrorRoute {
 public:
  TX11ErrorRoute() = default;
  TX11ErrorRoute(void* Display, TX11ErrorHandler Errors, TX11LossHandler Loss = nullptr);
  ~TX11ErrorRoute() { Reset(); }
  TX11ErrorRoute(TX11ErrorRoute&& Other) noexcept : id_(Other.id_) { Other.id_ = 0; }
  TX11ErrorRoute& operator=(TX11ErrorRoute&& Other) noexcept;
  TX11ErrorRoute(const TX11ErrorRoute&) = delete;
  TX11ErrorRoute& operator=(const TX11ErrorRoute&) = delete;
  void Reset();

 private:
  uint64_t id_ = 0;
};
