/*
 * Keeps one question per thread; each scope saves the one before it and puts it back, so scopes
 * must end in the reverse order of their making.
 */
#include "platform/core/giveup.h"

namespace {

thread_local bool (*g_asked)() = nullptr;
std::function<void()> g_probe;

}  // namespace

TGiveUpWhen::TGiveUpWhen(bool (*Asked)()) : outer_(g_asked) { g_asked = Asked; }

TGiveUpWhen::~TGiveUpWhen() { g_asked = outer_; }

bool WorkGivenUp() {
  if (!g_asked) return false;
  if (g_probe) g_probe();
  return g_asked();
}

void CheckWorkGivenUp() {
  if (WorkGivenUp()) throw EWorkGivenUp("The work was given up");
}

void SetGiveUpProbe(std::function<void()> Probe) { g_probe = std::move(Probe); }
