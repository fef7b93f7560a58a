#include "platform/host/x11_errors.h"

#include <X11/Xlib.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct TRoute {
  uint64_t Id;
  Display* D;
  TX11ErrorHandler Errors;
  TX11LossHandler Loss;
};

std::mutex g_lock;
std::vector<TRoute> g_routes;  // in the order named: the latest of a connection first asked
uint64_t g_lastId = 0;
TX11ErrorHandler g_defaultErrors;
TX11LossHandler g_defaultLoss;
// Xlib's own, as the dispatcher found them.
XErrorHandler g_xlibErrors = nullptr;
XIOErrorHandler g_xlibLosses = nullptr;
// A handler found at the first setting that hands errors back to the dispatcher (a
// library's restarted after it) must not loop.
thread_local int t_depth = 0;

int DispatchError(Display* d, XErrorEvent* e) {
  const TX11Error error{e->error_code, e->request_code, e->minor_code, e->resourceid, e->serial};
  std::vector<TX11ErrorHandler> handlers;
  {
    std::lock_guard<std::mutex> g(g_lock);
    for (auto r = g_routes.rbegin(); r != g_routes.rend(); ++r)
      if (r->D == d && r->Errors) handlers.push_back(r->Errors);
    if (g_defaultErrors) handlers.push_back(g_defaultErrors);
  }
  // Called outside the lock: a handler may name or drop handlers of its own.
  for (const TX11ErrorHandler& h : handlers)
    if (h(d, error)) return 0;
  if (t_depth > 0 || !g_xlibErrors) return 0;
  ++t_depth;
  g_xlibErrors(d, e);
  --t_depth;
  return 0;
}

int DispatchLoss(Display* d) {
  TX11LossHandler loss;
  {
    std::lock_guard<std::mutex> g(g_lock);
    for (auto r = g_routes.rbegin(); r != g_routes.rend() && !loss; ++r)
      if (r->D == d && r->Loss) loss = r->Loss;
    if (!loss) loss = g_defaultLoss;
  }
  if (loss) loss(d);
  else if (t_depth == 0 && g_xlibLosses) {
    ++t_depth;
    g_xlibLosses(d);
    --t_depth;
  }
  return 0;
}

}  // namespace

void RouteX11Errors() {
  static std::once_flag once;
  std::call_once(once, [] {
    // As SDL's start does: before any other call of Xlib, where this is the first.
    XInitThreads();
    const XErrorHandler errors = XSetErrorHandler(DispatchError);
    const XIOErrorHandler losses = XSetIOErrorHandler(DispatchLoss);
    std::lock_guard<std::mutex> g(g_lock);
    g_xlibErrors = errors != DispatchError ? errors : nullptr;
    g_xlibLosses = losses != DispatchLoss ? losses : nullptr;
  });
}

void TakeBackX11Errors() {
  RouteX11Errors();
  XSetErrorHandler(DispatchError);
  XSetIOErrorHandler(DispatchLoss);
}

void SetDefaultX11Handlers(TX11ErrorHandler Errors, TX11LossHandler Loss) {
  RouteX11Errors();
  std::lock_guard<std::mutex> g(g_lock);
  g_defaultErrors = std::move(Errors);
  g_defaultLoss = std::move(Loss);
}

TX11ErrorRoute::TX11ErrorRoute(void* Display, TX11ErrorHandler Errors, TX11LossHandler Loss) {
  RouteX11Errors();
  std::lock_guard<std::mutex> g(g_lock);
  id_ = ++g_lastId;
  g_routes.push_back(TRoute{id_, static_cast<::Display*>(Display), std::move(Errors), std::move(Loss)});
}

TX11ErrorRoute& TX11ErrorRoute::operator=(TX11ErrorRoute&& Other) noexcept {
  if (this != &Other) {
    Reset();
    id_ = std::exchange(Other.id_, 0);
  }
  return *this;
}

void TX11ErrorRoute::Reset() {
  if (!id_) return;
  std::lock_guard<std::mutex> g(g_lock);
  for (size_t i = 0; i < g_routes.size(); ++i)
    if (g_routes[i].Id == id_) {
      g_routes.erase(g_routes.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  id_ = 0;
}
