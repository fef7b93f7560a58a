/*
 * Gives the modules of one process a shared list of the unit version records each of them holds.
 * RecordUnitVersion and ForgetModuleVersions both fetch the registry through UnitVersionRegistry,
 * which finds or creates it under a named mutex and passes its address on in a shared-memory slot.
 * Closing sets a flag that makes the fetch answer null, so late calls do nothing until
 * ReopenUnitVersionRegistry clears it.
 */
#include "auxlibs/ucl/uclunitversioning.h"

#include "auxlibs/ucl/uclsysutils.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <cstring>

// The list owns the TUnitVersion wrappers it is given, but a wrapper merely points at its
// TUnitVersionInfo, so that record must outlive the entry.
TUnitVersioningModule::TUnitVersioningModule(HINSTANCE Instance) : instance_(Instance), items_(new TObjectList(true)) {}

TUnitVersioningModule::~TUnitVersioningModule() { items_->Free(); }

TUnitVersion* TUnitVersioningModule::Items(int Index) const { return static_cast<TUnitVersion*>(items_->Items(Index)); }

int TUnitVersioningModule::FindVersion(const TUnitVersionInfo* Info) const {
  for (int i = 0; i < items_->Count(); ++i)
    if (Items(i)->Info() == Info) return i;
  return -1;
}

void TUnitVersioningModule::Add(const TUnitVersionInfo* Info) {
  if (FindVersion(Info) < 0) items_->Add(new TUnitVersion(Info));
}

TUnitVersioning::TUnitVersioning() : modules_(new TObjectList(true)), providers_(new TObjectList(true)) {}

TUnitVersioning::~TUnitVersioning() {
  providers_->Free();
  modules_->Free();
}

TUnitVersioningModule* TUnitVersioning::Modules(int Index) const {
  return static_cast<TUnitVersioningModule*>(modules_->Items(Index));
}

void TUnitVersioning::AddVersion(HINSTANCE Instance, const TUnitVersionInfo* Info) {
  for (int i = 0; i < modules_->Count(); ++i)
    if (Modules(i)->Instance() == Instance) {
      Modules(i)->Add(Info);
      return;
    }
  auto* module = new TUnitVersioningModule(Instance);
  // Listed before its first record goes in, so the owning list already has the module if Add
  // throws.
  modules_->Add(module);
  module->Add(Info);
}

void TUnitVersioning::RemoveModule(HINSTANCE Instance) {
  for (int i = modules_->Count() - 1; i >= 0; --i)
    if (Modules(i)->Instance() == Instance) {
      modules_->Delete(i);
      break;
    }
  // Reached whether or not an entry was found, and after that entry has been freed by its owning
  // list.
  for (int i = 0; i < providers_->Count(); ++i)
    static_cast<TUnitVersioningProvider*>(providers_->Items(i))->ReleaseModuleVersions(Instance);
}

void TUnitVersioning::RegisterProvider(TUnitVersioningProvider* Provider) { providers_->Add(Provider); }

// ---------------------------------------------------------------------------------

const char* const UnitVersioningMutexName = "MutexNPA_UnitVersioning_";
const char* const UnitVersioningShmName = "ShmNPA_UnitVersioning_";

namespace {

bool g_finalized = false;
TUnitVersioning* g_registry = nullptr;
// True when this module created the registry and so has to free it.
bool g_owned = false;
TUclMutex* g_mutex = nullptr;
void* g_slot = nullptr;  // holds the registry's address

TUnitVersioning* ReadSlot() {
  TUnitVersioning* r;
  std::memcpy(&r, g_slot, sizeof r);
  return r;
}

void WriteSlot(TUnitVersioning* r) { std::memcpy(g_slot, &r, sizeof r); }

AnsiString ProcessKeyed(const char* Prefix) { return Prefix + IntToStr(GetCurrentProcessId()); }

}  // namespace

TUnitVersioning* UnitVersionRegistry() {
  if (g_finalized) return nullptr;
  // The names are keyed by this process, so that no other process shares them; one that
  // another user of the machine took first is refused, and the registry is then this
  // module's own (where the design raises, the program could not start at all).
  if (!g_mutex && !g_registry) {
    try {
      g_mutex = new TUclMutex(nullptr, false, ProcessKeyed(UnitVersioningMutexName));
    } catch (const EUclMutexError&) {
      g_registry = new TUnitVersioning;
      g_owned = true;
    }
  }
  if (!g_mutex) return g_registry;
  if (!g_registry) {
    // Held across both the look into the slot and the write, so two modules cannot each find it
    // empty and publish a registry.
    g_mutex->WaitSignal(INFINITE);
    auto release = Finally([] { g_mutex->ReleaseOwnership(); });
    if (!g_slot) {
      DWORD code = 0;
      try {
        g_slot = AcquireSharedMemory(ProcessKeyed(UnitVersioningShmName), sizeof(TUnitVersioning*), FILE_MAP_ALL_ACCESS,
                                     code);
      } catch (const Exception&) {
        g_slot = nullptr;
      }
    }
    if (g_slot) {
      g_registry = ReadSlot();
      // A null slot means that nobody has published yet, or that a close has withdrawn the
      // address.
      if (!g_registry) {
        g_registry = new TUnitVersioning;
        WriteSlot(g_registry);
        g_owned = true;
      }
    } else {
      g_registry = new TUnitVersioning;
      g_owned = true;
    }
  } else if (g_slot) {
    // Read again on later calls, because another module may have closed the registry since. This
    // call then returns null, and the next one takes the branch above and makes a new registry.
    g_mutex->WaitSignal(INFINITE);
    auto release = Finally([] { g_mutex->ReleaseOwnership(); });
    g_registry = ReadSlot();
  }
  return g_registry;
}

void RecordUnitVersion(HINSTANCE Instance, const TUnitVersionInfo* Info) {
  if (TUnitVersioning* r = UnitVersionRegistry()) r->AddVersion(Instance, Info);
}

void ForgetModuleVersions(HINSTANCE Instance) {
  if (TUnitVersioning* r = UnitVersionRegistry()) r->RemoveModule(Instance);
}

void CloseUnitVersionRegistry() {
  g_finalized = true;
  // The exit of the program must go on whatever the registry's state.
  try {
    if (g_slot) {
      g_mutex->WaitSignal(INFINITE);
      auto release = Finally([] { g_mutex->ReleaseOwnership(); });
      // Cleared before the registry is freed below, so a module that looks next finds null and not
      // a dangling address.
      WriteSlot(nullptr);
      ReleaseSharedMemory(g_slot);
      g_slot = nullptr;
    }
    if (g_registry && g_owned) g_registry->Free();
    g_registry = nullptr;
    g_owned = false;
  } catch (...) {
    g_registry = nullptr;
  }
  // Last, because the block above still waits on it.
  FreeAndNil(g_mutex);
}

void ReopenUnitVersionRegistry() { g_finalized = false; }
