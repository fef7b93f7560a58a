// Ownership of framework objects and paired calls, the C++ form of try/finally.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/object.h"

// Frees a framework object through Free, so BeforeDestruction runs while it is whole.
struct TFreeObject {
  void operator()(TObject* Obj) const { FreeObject(Obj); }
};

// A framework object owned by one scope or one field: freed with Free when the owner
// goes. Release() hands it on (to an owner component, a list, a caller).
template <class T>
using TOwned = std::unique_ptr<T, TFreeObject>;

// Creates an object owned by the caller: MakeOwned<TStringList>().
template <class T, class... A>
TOwned<T> MakeOwned(A&&... Args) {
  return TOwned<T>(new T(std::forward<A>(Args)...));
}

// Runs its action when the scope ends, normally or by an exception: the second half of
// a paired call (BeginUpdate/EndUpdate, DisableControls/EnableControls, a saved state
// put back). Dismiss() keeps it from running.
template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F Action) : FAction(std::move(Action)) {}
  TScopeExit(TScopeExit&& Other) noexcept
      : FAction(std::move(Other.FAction)), FActive(std::exchange(Other.FActive, false)) {}
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  TScopeExit& operator=(TScopeExit&&) = delete;
  // An action that raises while an exception is already unwinding would end the
  // process; the first error is the one the caller must see.
  ~TScopeExit() noexcept(false) {
    if (!FActive) return;
    if (std::uncaught_exceptions() > FExceptions) {
      try {
        FAction();
      } catch (...) {}
    } else {
      FAction();
    }
  }
  void Dismiss() { FActive = false; }

 private:
  F FAction;
  bool FActive = true;
  int FExceptions = std::uncaught_exceptions();
};

// auto done = Finally([&] { List->EndUpdate(); });
template <class F>
[[nodiscard]] TScopeExit<std::decay_t<F>> Finally(F&& Action) {
  return TScopeExit<std::decay_t<F>>(std::forward<F>(Action));
}

// Runs its action only when the scope is left by an exception: the undo of a change that
// must not stay half made when a later step fails. The exception goes on to the caller.
template <class F>
class TScopeFail {
 public:
  explicit TScopeFail(F Action) : FAction(std::move(Action)) {}
  TScopeFail(TScopeFail&& Other) noexcept
      : FAction(std::move(Other.FAction)), FActive(std::exchange(Other.FActive, false)) {}
  TScopeFail(const TScopeFail&) = delete;
  TScopeFail& operator=(const TScopeFail&) = delete;
  TScopeFail& operator=(TScopeFail&&) = delete;
  // The undo's own error is dropped: the first error is the one the caller must see.
  ~TScopeFail() {
    if (!FActive || std::uncaught_exceptions() <= FExceptions) return;
    try {
      FAction();
    } catch (...) {}
  }

 private:
  F FAction;
  bool FActive = true;
  int FExceptions = std::uncaught_exceptions();
};

// auto undo = OnFailure([&] { Value = Old; });
template <class F>
[[nodiscard]] TScopeFail<std::decay_t<F>> OnFailure(F&& Action) {
  return TScopeFail<std::decay_t<F>>(std::forward<F>(Action));
}
